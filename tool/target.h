// The device names the tool accepts: an IPv4 address for a console on the network,
// "hddN:" for a disk attached to the PC, "cdN:" for an optical drive. Parsing is pure
// text work; nothing here touches the file system.
#pragma once

#include <optional>
#include <string>

namespace garvo {

enum class TargetKind { Console, Disk, Drive };

struct Target {
    TargetKind kind;
    std::string id;   // folder name in the sim: "192.168.0.10", "hdd1", "cd0"
    std::string text; // as the user names it: "192.168.0.10", "hdd1:", "cd0:"
};

// The target as messages start with it: "192.168.0.10: ", "hdd1: ".
std::string Label(const Target &target);

// Four decimal octets 0..255, no leading zeros, nothing else.
bool IsIpv4(const std::string &text);

// "hdd" + 1..2 digits, without the colon.
bool IsHddStem(const std::string &text);

// Parses a console or disk target (an IP address or "hddN:"); throws 104 otherwise.
Target ParseDiskTarget(const std::string &text);

// Parses "cdN:" (one digit); empty when the text is not a drive name.
std::optional<Target> ParseDriveName(const std::string &text);

// A destination of extract that names a second console: the text before its first ":"
// is an IPv4 address or hddN. The stored name is what follows the separator ":" after
// the target, without a final ".iso". Empty when the destination is a file path.
struct ConsoleDestination {
    Target target;
    std::string name;
};
std::optional<ConsoleDestination> ParseConsoleDestination(const std::string &text);

} // namespace garvo
