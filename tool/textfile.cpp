/*
 * Loads and saves small key=value files and converts text to and from hex and decimal. Reading
 * takes one size-bounded pass over the file and then splits the text into a sorted map, so a
 * failed read just looks like no pairs. Writing instead reports failure by throwing ToolError,
 * after trying to remove its temporary file.
 */
#include "textfile.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "status.h"
#include "system.h"

namespace garvo {

std::optional<std::string> ReadTextFile(const std::filesystem::path &path, size_t limit)
{
    File file = File::OpenRead(path, nullptr, nullptr);
    if (!file.IsOpen())
        return std::nullopt;
    // The sim's files are a few lines: room for those first, more only when they fill it.
    // A regular file reads short only at its end, which spares a read that finds nothing.
    std::string text;
    size_t done = 0;
    while (done < limit) {
        // The buffer's target size is 4096 bytes, then twice what has been read, capped at limit:
        // 4096, 8192, 16384 and so on.
        const size_t room = std::min(limit, std::max<size_t>(4096, 2 * done)) - done;
        text.resize(done + room);
        const long long n = file.ReadAt(done, text.data() + done, room, nullptr);
        if (n < 0)
            return std::nullopt;
        done += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < room)
            break;
    }
    text.resize(done);
    return text;
}

KeyValues ReadKeyValues(const std::filesystem::path &path)
{
    KeyValues values;
    std::istringstream in(ReadTextFile(path, kLargestTextFile).value_or(std::string()));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the first '=' splits, so "a=b=c" stores "b=c" under "a". Lines without one are
        // skipped, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

void WriteKeyValues(const std::filesystem::path &path, const KeyValues &values)
{
    // The process id keeps two processes from writing the same temporary file. The inner block
    // closes the stream before the rename, which Windows can refuse for an open file.
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(ProcessId());
    {
        std::ofstream out(temp, std::ios::trunc | std::ios::binary);
        for (const auto &[key, value] : values)
            out << key << '=' << value << '\n';
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw ToolError(kUnknown, "cannot write " + path.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        throw ToolError(kUnknown, "cannot write " + path.string());
    }
}

std::string HexEncode(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would index outside digits.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool HexDecode(const std::string &hex, std::string &bytes)
{
    // Takes lower case only, as HexEncode writes it; "4A" is refused.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            bytes.clear();
            return false;
        }
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ParseUnsigned(const std::string &text, unsigned long long &value)
{
    // Nineteen digits always fit in 64 bits, so the loop needs no overflow check; longer text is
    // refused, even with leading zeros.
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (char c : text) {
        // By now value may hold a partial number: "12x" leaves 12.
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return true;
}

} // namespace garvo
