/*
 * Finds the first track of a cue sheet by walking its lines once. ReadCueSheet keeps the name from
 * the latest FILE line, turns the first TRACK line into a result starting at sector 0, and lets
 * that track's INDEX 01 replace the start. Reading ends at that index, at a second TRACK line or
 * at the end of the text, so later tracks are not looked at.
 */
#include "cuesheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "textfile.h"

namespace garvo {
namespace {

// A cue sheet lists a few lines per track; anything larger is not one.
constexpr size_t kLargestCueSheet = 64 * 1024;

// Also strips '\r', because std::getline splits at '\n' only and leaves it on each line of a CRLF
// sheet.
std::string Trim(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return text.substr(b, e - b);
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// "FILE "name" BINARY" or "FILE name BINARY": the name.
std::string FileName(const std::string &line)
{
    // Needs a line of at least four characters; the caller has already matched its first word as
    // FILE.
    const std::string rest = Trim(line.substr(4));
    if (!rest.empty() && rest[0] == '"') {
        const size_t close = rest.find('"', 1);
        return close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    }
    // Cutting at the last space keeps spaces inside the name: "a b.bin BINARY" gives "a b.bin".
    return rest.substr(0, rest.rfind(' ')); // the file type follows the name
}

// "mm:ss:ff" as a count of sectors (75 a second).
std::optional<uint64_t> Frames(const std::string &time)
{
    unsigned long long m = 0, s = 0, f = 0;
    const size_t a = time.find(':'), b = time.find(':', a == std::string::npos ? a : a + 1);
    // The colon tests come first because the substr calls depend on both positions. The limit on m
    // also keeps the product below small.
    if (a == std::string::npos || b == std::string::npos || !ParseUnsigned(time.substr(0, a), m) ||
        !ParseUnsigned(time.substr(a + 1, b - a - 1), s) || !ParseUnsigned(time.substr(b + 1), f) || s > 59 ||
        f > 74 || m > 999)
        return std::nullopt;
    // For example, "00:02:00" gives (0 * 60 + 2) * 75 + 0 = 150.
    return (m * 60 + s) * 75 + f;
}

} // namespace

std::optional<CueTrack> ReadCueSheet(const std::string &cuePath)
{
    const std::optional<std::string> text = ReadTextFile(cuePath, kLargestCueSheet);
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::string line, file;
    std::optional<CueTrack> track;
    while (std::getline(in, line)) {
        line = Trim(line);
        const std::string word = Upper(line.substr(0, line.find(' ')));
        if (word == "FILE" && !track) {
            file = FileName(line);
        } else if (word == "TRACK") {
            if (track)
                return track; // the first track's INDEX 01 was not given: it starts the file
            if (file.empty())
                return std::nullopt;
            std::istringstream fields(line);
            std::string keyword, number, mode;
            fields >> keyword >> number >> mode;
            std::filesystem::path bin(file);
            if (bin.is_relative())
                bin = std::filesystem::path(cuePath).parent_path() / bin;
            track = CueTrack{bin.string(), Upper(mode), 0};
        } else if (word == "INDEX" && track) {
            std::istringstream fields(line);
            std::string keyword, number, time;
            fields >> keyword >> number >> time;
            // Other indexes, such as INDEX 00, are passed over and the loop goes on.
            if (number == "01" || number == "1") {
                const std::optional<uint64_t> frames = Frames(time);
                // A malformed time rejects the whole sheet instead of falling back to sector 0.
                if (!frames)
                    return std::nullopt;
                track->startFrame = *frames;
                return track;
            }
        }
    }
    return track;
}

} // namespace garvo
