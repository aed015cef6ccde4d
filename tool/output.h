// Everything the tool prints goes straight to the descriptors, unbuffered, so that a
// reader of the pipe sees each line the moment it is complete.
#pragma once

#include <string>

namespace garvo {

void PrintOut(const std::string &text);
void PrintErr(const std::string &text);
// True when standard error is not a terminal but the same pipe or file as standard
// output, so that whatever it says becomes part of the output a caller parses.
bool ErrorJoinsParsedOutput();

} // namespace garvo
