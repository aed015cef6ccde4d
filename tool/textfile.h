// Small file helpers of the sim folder: key=value files, atomic replacement, hex text.
#pragma once

#include <filesystem>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace garvo {

using KeyValues = std::map<std::string, std::string>;

// The sim's own text files are a few lines; what lies past this is never read.
constexpr size_t kLargestTextFile = 64 * 1024;

// At most limit bytes from the start of a file; empty when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path &path, size_t limit);

// Reads "key=value" lines from the first kLargestTextFile bytes; a missing or unreadable
// file gives an empty map.
KeyValues ReadKeyValues(const std::filesystem::path &path);

// Writes the pairs to a temporary file beside path and renames it over path, so that
// readers see either the old or the new file, never half of one.
void WriteKeyValues(const std::filesystem::path &path, const KeyValues &values);

std::string HexEncode(const std::string &bytes);
// Empty result and false for text that is not an even run of hex digits.
bool HexDecode(const std::string &hex, std::string &bytes);

// Whole unsigned decimal number, digits only, no overflow.
bool ParseUnsigned(const std::string &text, unsigned long long &value);

} // namespace garvo
