// Copying image data with progress lines, an optional rate limit, and interruption by
// SIGINT/SIGTERM/SIGHUP that leaves no half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "disc.h"
#include "system.h"

namespace garvo {

// Throws 109 once a request to stop has arrived (SIGINT, SIGTERM, SIGHUP; Ctrl+C or the
// console closing on Windows).
void ThrowIfInterrupted();

// A file written under a temporary name beside its final one; the destructor removes
// the temporary file unless Commit() renamed it into place.
class PendingFile {
public:
    // temp names the temporary file; empty picks a hidden name beside final.
    PendingFile(std::filesystem::path final, std::filesystem::path temp = {});
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    File &file() { return file_; }
    void Commit();

private:
    std::filesystem::path final_;
    std::filesystem::path temp_;
    File file_;
    bool committed_ = false;
};

// One progress line: "37%, 21.4 MB/s, 00:12 left".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);

// Copies bytes [0, bytes) of source into out, printing progress lines at most ten times
// a second and throttled to bytesPerSecond (0: as fast as possible).
void CopyData(const ByteSource &source, uint64_t bytes, File &out, uint64_t bytesPerSecond);

} // namespace garvo
