// A stand-in for the tool whose behaviour the tests choose through its arguments:
//   exit N      ends with status N, printing nothing
//   signal N    ends by signal N, where the system has signals
//   zero        writes "x", a zero byte, "y" and a line feed
//   bytes N     writes N bytes of the pattern "0123456789" in one burst
//   sleep MS    prints nothing for MS milliseconds, then ends with 0
//   started MS  writes "started" and a line feed at once, then as sleep MS
//   waitfor F   prints nothing until the file F exists, then ends with 0; after a minute
//               without it, ends with 3
//   lines N     writes the lines "line 1" to "line N", each ended by a line feed
//   say N TEXT  writes TEXT, with \r and \n turned into CR and LF, and ends with status N
//   anything else: writes every argument, each ended by a zero byte, and ends with 0
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "binary_stdout.h"

int main(int argc, char **argv)
{
    BinaryStdout();
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "signal") == 0) {
        const int number = std::atoi(argv[2]);
        std::signal(number, SIG_DFL);
        std::raise(number);
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "zero") == 0) {
        std::fwrite("x\0y\n", 1, 4, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "bytes") == 0) {
        const long count = std::atol(argv[2]);
        for (long i = 0; i < count; ++i)
            std::fputc('0' + int(i % 10), stdout);
        return 0;
    }
    if (argc == 3 && (std::strcmp(argv[1], "sleep") == 0 || std::strcmp(argv[1], "started") == 0)) {
        if (argv[1][1] == 't') {
            std::fputs("started\n", stdout);
            std::fflush(stdout);
        }
        const long ms = std::atol(argv[2]);
        timespec pause{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "waitfor") == 0) {
        for (int tries = 0; tries < 12000; ++tries) {
            if (std::FILE *file = std::fopen(argv[2], "rb")) {
                std::fclose(file);
                return 0;
            }
            timespec pause{0, 5000000L};
            nanosleep(&pause, nullptr);
        }
        return 3;
    }
    if (argc == 3 && std::strcmp(argv[1], "lines") == 0) {
        const long count = std::atol(argv[2]);
        for (long i = 1; i <= count; ++i)
            std::printf("line %ld\n", i);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "say") == 0) {
        for (const char *c = argv[3]; *c; ++c) {
            if (c[0] == '\\' && (c[1] == 'r' || c[1] == 'n')) {
                std::fputc(c[1] == 'r' ? '\r' : '\n', stdout);
                ++c;
            } else {
                std::fputc(*c, stdout);
            }
        }
        return std::atoi(argv[2]);
    }
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
    return 0;
}
