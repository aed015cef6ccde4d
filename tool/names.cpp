/*
 * Checks image names and startup IDs and converts flag text to and from its stored digits. The
 * checks return nothing on success and throw kInvalid otherwise. ParseFlags and FlagText are
 * inverses for sorted digits without repeats, the form ParseFlags produces.
 */
#include "names.h"

#include <algorithm>

#include "status.h"

namespace garvo {

size_t NameCharacters(const std::string &name)
{
    size_t count = 0;
    // count grows once per character while i jumps by its bytes: C3 A9 31 is three bytes but two
    // characters.
    for (size_t i = 0; i < name.size(); ++count) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The first byte gives the sequence's length. Zero marks a byte that can't start one, such
        // as a stray continuation byte, C0, C1 or anything above F4.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2
                              : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
        if (length == 0 || i + length > name.size())
            return name.size();
        // Continuation bytes have 10 as their top bits. One bad sequence makes the whole name
        // count as bytes.
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80)
                return name.size();
        i += length;
    }
    return count;
}

void CheckImageName(const std::string &name)
{
    if (name.empty())
        throw ToolError(kInvalid, "the image name is empty");
    // The limit counts characters, so 32 two-byte letters pass with 64 bytes.
    if (NameCharacters(name) > kMaxNameCharacters)
        throw ToolError(kInvalid, "the image name is longer than 32 characters");
    if (name.find_first_of("\r\n") != std::string::npos)
        throw ToolError(kInvalid, "the image name holds a line break");
}

void CheckStartupId(const std::string &startup)
{
    const bool ok = !startup.empty() && startup.size() <= kMaxStartupBytes &&
                    std::all_of(startup.begin(), startup.end(), [](char ch) {
                        const auto c = static_cast<unsigned char>(ch);
                        // A double quote is refused because cdvd_info prints the ID between
                        // quotes.
                        return c > 0x20 && c < 0x7f && c != '"';
                    });
    if (!ok)
        throw ToolError(kInvalid, "\"" + startup + "\" is not a startup ID");
}

bool LooksLikeFlags(const std::string &text) { return !text.empty() && text[0] == '+'; }

std::string ParseFlags(const std::string &text)
{
    std::string digits;
    // Reads pairs of "+" and a digit from 1 to 8. "+3+1+3" collects "31" and sorts it to "13";
    // "+1+" fails at the lone plus. Empty text gives empty digits.
    for (size_t i = 0; i < text.size(); i += 2) {
        if (text[i] != '+' || i + 1 >= text.size() || text[i + 1] < '1' || text[i + 1] > '8')
            throw ToolError(kInvalid, "\"" + text + "\" is not flag text such as +1+3");
        if (digits.find(text[i + 1]) == std::string::npos)
            digits += text[i + 1];
    }
    std::sort(digits.begin(), digits.end());
    return digits;
}

std::string FlagText(const std::string &digits)
{
    std::string text;
    for (char d : digits) {
        text += '+';
        text += d;
    }
    return text;
}

} // namespace garvo
