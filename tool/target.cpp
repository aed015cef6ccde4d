/*
 * Recognises device names and splits them into a kind, a folder id and the text shown to the user.
 * IsIpv4 and IsHddStem decide what a text is, and the parsers for disks and console destinations
 * build on them. ParseDiskTarget throws on a mismatch, while the other two parsers return empty so
 * that the caller can read the text in another way.
 */
#include "target.h"

#include "status.h"

namespace garvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const std::string &text, size_t from, size_t count)
{
    if (count == 0 || from + count != text.size())
        return false;
    for (size_t i = from; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

} // namespace

// A text that already ends in a colon only gets a space, so "hdd1:" does not turn into "hdd1:: ".
std::string Label(const Target &target)
{
    return target.text + (!target.text.empty() && target.text.back() == ':' ? " " : ": ");
}

bool IsIpv4(const std::string &text)
{
    int octets = 0;
    size_t i = 0;
    while (true) {
        size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        size_t len = i - start;
        // Three digits at most also keep std::stoi within range; 256 to 999 are refused below.
        if (len == 0 || len > 3)
            return false;
        if (len > 1 && text[start] == '0')
            return false; // "010" could be read as octal elsewhere: refuse it
        if (std::stoi(text.substr(start, len)) > 255)
            return false;
        ++octets;
        if (i == text.size())
            return octets == 4;
        // Refuses a fifth part or a final dot after four octets. "1.2.3." passes here and fails in
        // the next round, where len is 0.
        if (text[i] != '.' || octets == 4)
            return false;
        ++i;
    }
}

bool IsHddStem(const std::string &text)
{
    // No leading zero: "hdd01:" and "hdd1:" must not be two names of one disk.
    return text.size() >= 4 && text.size() <= 5 && text.compare(0, 3, "hdd") == 0 &&
           AllDigits(text, 3, text.size() - 3) && !(text.size() == 5 && text[3] == '0');
}

Target ParseDiskTarget(const std::string &text)
{
    if (IsIpv4(text))
        return {TargetKind::Console, text, text};
    if (!text.empty() && text.back() == ':' && IsHddStem(text.substr(0, text.size() - 1)))
        return {TargetKind::Disk, text.substr(0, text.size() - 1), text};
    throw ToolError(kBadDeviceName, "\"" + text + "\" is neither an IP address nor hddN:");
}

std::optional<Target> ParseDriveName(const std::string &text)
{
    if (text.size() == 4 && text.compare(0, 2, "cd") == 0 && IsDigit(text[2]) && text[3] == ':')
        return Target{TargetKind::Drive, text.substr(0, 3), text};
    return std::nullopt;
}

std::optional<ConsoleDestination> ParseConsoleDestination(const std::string &text)
{
    // Only the first colon counts: "C:\a.iso" has the stem "C", which matches neither form, so it
    // stays a file path.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string stem = text.substr(0, colon);
    size_t rest;
    Target target;
    if (IsIpv4(stem)) {
        target = {TargetKind::Console, stem, stem};
        rest = colon + 1;
    } else if (IsHddStem(stem)) {
        target = {TargetKind::Disk, stem, stem + ":"};
        rest = colon + 1;
        // The program joins the target (which ends in ":") and the name with one more ":".
        if (rest < text.size() && text[rest] == ':')
            ++rest;
    } else {
        return std::nullopt;
    }
    // "hdd1::game.iso" has its colon at 4 and rest at 6, which gives the name "game". The name may
    // be empty, as for "hdd1:".
    std::string name = text.substr(rest);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".iso") == 0)
        name.resize(name.size() - 4);
    return ConsoleDestination{target, name};
}

} // namespace garvo
