/*
 * Gathers standard output in one string shared by the functions here and writes it once a block
 * has built up, or earlier when a progress line, an error message or the caller demands it.
 */
#include "output.h"

#include "system.h"

namespace garvo {

namespace {

// Written once this much is held back.
constexpr size_t kBlock = 64 * 1024;

// Built on first use, so it exists whichever function prints first.
std::string &Pending()
{
    static std::string pending;
    return pending;
}

} // namespace

void PrintOut(const std::string &text)
{
    std::string &pending = Pending();
    pending += text;
    if (pending.size() >= kBlock)
        FlushOut();
}

void PrintProgress(const std::string &text)
{
    PrintOut(text);
    FlushOut();
}

void PrintErr(const std::string &text)
{
    FlushOut();
    WriteStderr(text);
}

void FlushOut()
{
    std::string &pending = Pending();
    if (pending.empty())
        return;
    WriteStdout(pending);
    pending.clear();
}

bool ErrorJoinsParsedOutput() { return StderrJoinsStdout(); }

} // namespace garvo
