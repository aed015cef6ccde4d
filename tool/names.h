// Checks of what a command line says about an image, before any of it is stored.
#pragma once

#include <string>

namespace garvo {

constexpr size_t kMaxNameCharacters = 32;
constexpr size_t kMaxStartupBytes = 64;
// Columns of a table-of-contents line that hold the startup ID.
constexpr size_t kStartupColumns = 11;

// The characters of a name: its UTF-8 characters when it is well-formed UTF-8 (the
// program's 8-bit text on Linux), otherwise its bytes.
size_t NameCharacters(const std::string &name);
// 1..32 characters of anything but CR and LF (which would split a listing line); 116
// otherwise.
void CheckImageName(const std::string &name);
// Printable ASCII without blanks or double quotes, 1..64 bytes; 116 otherwise.
void CheckStartupId(const std::string &startup);
// True for an argument that is meant as flag text ("+1+3").
bool LooksLikeFlags(const std::string &text);
// "+1+3" -> "13": the mode digits, ascending, each once; 116 for anything else.
std::string ParseFlags(const std::string &text);
// "13" -> "+1+3".
std::string FlagText(const std::string &digits);

} // namespace garvo
