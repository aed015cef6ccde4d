// Stands in for the console tool where a test needs to know exactly which command lines a
// run gave it: appends its arguments, tab-separated, as one line to "argv.log" in its
// working folder. A disc query answers GARVO_FAKE_DISC when set; a power-off prints
// nothing; every other command prints one progress line. All end with GARVO_FAKE_EXIT
// (default 0), the disc query with 0. GARVO_FAKE_SILENCE_MS makes every other command
// wait that long, silent, before it prints.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char **argv)
{
    if (FILE *log = std::fopen("argv.log", "ab")) {
        for (int i = 1; i < argc; ++i)
            std::fprintf(log, i > 1 ? "\t%s" : "%s", argv[i]);
        std::fputc('\n', log);
        std::fclose(log);
    }
    if (argc > 1 && std::strcmp(argv[1], "cdvd_info") == 0) {
        if (const char *answer = std::getenv("GARVO_FAKE_DISC"))
            std::puts(answer);
        return 0;
    }
    if (const char *silence = std::getenv("GARVO_FAKE_SILENCE_MS")) {
        const long ms = std::atol(silence);
        timespec pause{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "poweroff") != 0)
        std::puts("50%, 1.0 MB/s, 00:01 left");
    const char *status = std::getenv("GARVO_FAKE_EXIT");
    return status ? std::atoi(status) : 0;
}
