// Exit statuses of the tool and the error that carries one up to main().
#pragma once

#include <stdexcept>
#include <string>

namespace garvo {

enum Status : int {
    kOk = 0,
    kUnknown = 1,
    kOutOfMemory = 2,
    kNotPs2Hdd = 101,
    kNoSuchImage = 103,
    kBadDeviceName = 104,
    kUnknownDevice = 105,
    kNoSpace = 106,
    kInterrupted = 109,
    kNameExists = 110,
    kBadIsoFs = 111,
    kNotPs2Disc = 112,
    kBadSystemCnf = 113,
    kUnsupported = 114,
    kNotAllowed = 115,
    kInvalid = 116,
    kServerError = 117,
    kFileNotFound = 120,
};

// Thrown wherever a command cannot go on; main() prints the message and exits with status.
class ToolError : public std::runtime_error {
public:
    ToolError(int status, const std::string &message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

} // namespace garvo
