// What the tool prints. Standard output is buffered and written in blocks, because a
// write costs much under Wine; a progress line is written at once, as is everything
// pending before a message to standard error (which may share the same pipe) and when
// the tool ends, so that a reader still sees progress live and the output in order.
#pragma once

#include <string>

namespace garvo {

void PrintOut(const std::string &text);
// A progress line: written at once, with everything before it.
void PrintProgress(const std::string &text);
void PrintErr(const std::string &text);
// Writes what standard output holds back.
void FlushOut();
// Flushes standard output when it goes out of scope: the tool's end.
struct FlushAtEnd {
    FlushAtEnd() = default;
    FlushAtEnd(const FlushAtEnd &) = delete;
    FlushAtEnd &operator=(const FlushAtEnd &) = delete;
    ~FlushAtEnd() { FlushOut(); }
};
// True when standard error is not a terminal but the same pipe or file as standard
// output, so that whatever it says becomes part of the output a caller parses.
bool ErrorJoinsParsedOutput();

} // namespace garvo
