/* A Windows child for the runpipe.dll check. Its arguments are commands, done in
 * order:
 *   stream N   write N bytes of the sequence runpipe_stream_byte gives
 *   sleep MS   sleep MS milliseconds
 *   exit N     exit with status N
 *   args       print every argument after "args" as the C runtime split them, one
 *              per line, and exit 0
 * With no command left it exits 0. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "../stream_bytes.h"

static void put(const char *bytes, DWORD length)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (length > 0) {
        DWORD done = 0;
        if (!WriteFile(out, bytes, length, &done, NULL) || done == 0)
            ExitProcess(90);
        bytes += done;
        length -= done;
    }
}

static void stream(long long count)
{
    static char block[65536];
    uint32_t state = RUNPIPE_STREAM_SEED;
    while (count > 0) {
        DWORD size = count < (long long)sizeof block ? (DWORD)count : (DWORD)sizeof block;
        for (DWORD i = 0; i < size; ++i)
            block[i] = runpipe_stream_byte(&state);
        put(block, size);
        count -= size;
    }
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *command = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "0";
        if (strcmp(command, "stream") == 0) {
            stream(atoll(value));
            ++i;
        } else if (strcmp(command, "sleep") == 0) {
            Sleep((DWORD)atol(value));
            ++i;
        } else if (strcmp(command, "exit") == 0) {
            ExitProcess((UINT)atol(value));
        } else if (strcmp(command, "args") == 0) {
            for (int a = i + 1; a < argc; ++a) {
                put(argv[a], (DWORD)strlen(argv[a]));
                put("\n", 1);
            }
            ExitProcess(0);
        } else {
            ExitProcess(99);
        }
    }
    return 0;
}
