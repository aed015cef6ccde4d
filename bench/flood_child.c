/* The tool of the status-window benchmark: small, so that its start costs both sides of
 * a comparison the same little.
 *   flood_child lines BYTES [FILE]  progress lines as fast as the pipe (or FILE) takes
 *                                   them, BYTES in all, the last one "100%, ..."
 *   flood_child ticks COUNT MS      COUNT progress lines, one every MS ms, each with the
 *                                   moment it was written ("t=" and the monotonic clock
 *                                   in ns), from "0%" to "100%"
 * Output is buffered and written in blocks; a tick is flushed as it is written. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif
#include "monotonic.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

static int lines(long long total, const char *path)
{
    FILE *out = path ? fopen(path, "wb") : stdout;
    if (!out)
        return 2;
    static char buffer[65536];
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    long long written = 0;
    long long block = 0;
    char line[160];
    while (written < total) {
        const long long left = total - written;
        int n;
        if (left <= 128) {
            /* The last line says the copy is complete, padded to end exactly at total. */
            n = (int)left;
            memset(line, ' ', (size_t)n);
            memcpy(line, "100%", n < 4 ? (size_t)n : 4);
            line[n - 1] = '\n';
        } else {
            const int percent = (int)(written * 100 / total);
            n = snprintf(line, sizeof line, "%d%%, block %lld of the image\n", percent, block++);
        }
        if (fwrite(line, 1, (size_t)n, out) != (size_t)n)
            return 1;
        written += n;
    }
    return fclose(out) == 0 ? 0 : 1;
}

static int ticks(int count, int ms)
{
    for (int k = 0; k < count; ++k) {
        const int percent = count > 1 ? k * 100 / (count - 1) : 100;
        printf("%d%% tick %d t=%lld\n", percent, k, (long long)MonotonicNs());
        fflush(stdout);
        if (k + 1 < count)
            SleepMs(ms);
    }
    return 0;
}

int main(int argc, char **argv)
{
#if defined(_WIN32)
    /* Bytes as written: no line ends turned into CR LF. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc >= 3 && strcmp(argv[1], "lines") == 0)
        return lines(atoll(argv[2]), argc > 3 ? argv[3] : NULL);
    if (argc == 4 && strcmp(argv[1], "ticks") == 0)
        return ticks(atoi(argv[2]), atoi(argv[3]));
    fputs("usage: flood_child lines BYTES [FILE] | ticks COUNT MS\n", stderr);
    return 2;
}
