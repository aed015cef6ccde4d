/*
 * Encodes text in the local 8-bit encoding and flushes stdout at once.
 */
#include "console.h"

#include <cstdio>

namespace Console {

void Print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace Console
