#pragma once
// A fake tool's standard output in binary: Windows' text mode would put a CR before every
// LF it writes, and the tests compare bytes.
#if defined(_WIN32)
#include <cstdio>
#include <fcntl.h>
#include <io.h>
inline void BinaryStdout()
{
    _setmode(_fileno(stdout), _O_BINARY);
}
#else
inline void BinaryStdout() {}
#endif
