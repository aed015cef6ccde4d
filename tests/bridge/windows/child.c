/* A Windows child for the runpipe.dll check. Its arguments are commands, done in
 * order:
 *   stream N   write N bytes of the sequence runpipe_stream_byte gives
 *   fill N     write N bytes of 'x', 64 KiB a write
 *   text WORD  write WORD
 *   linger     leave a grandchild holding the output (it sleeps a minute), print its pid
 *   later WORD leave a grandchild that writes WORD once this process has ended
 *   waitfor ID wait until the process ID has ended
 *   sleep MS   sleep MS milliseconds
 *   exit N     exit with status N
 *   args       print every argument after "args" as the C runtime split them, one
 *              per line, and exit 0
 *   squat ID   as a hostile process of the same user: take the pipe names that runs of
 *              the process ID could have had by a counter, set the event
 *              runpipe-squat-ID, then connect to every runpipe pipe it sees and to
 *              the counted names, and write into them, until ended
 * With no command left it exits 0. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/bridge/stream_bytes.h"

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

static void fill(long long count)
{
    static char block[65536];
    memset(block, 'x', sizeof block);
    while (count > 0) {
        DWORD size = count < (long long)sizeof block ? (DWORD)count : (DWORD)sizeof block;
        put(block, size);
        count -= size;
    }
}

/* Starts this program again with `commands`, sharing the standard handles. */
static DWORD start_copy(const char *commands)
{
    char self[MAX_PATH];
    char line[MAX_PATH + 128];
    if (GetModuleFileNameA(NULL, self, sizeof self) == 0)
        ExitProcess(91);
    snprintf(line, sizeof line, "\"%s\" %s", self, commands);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child;
    if (!CreateProcessA(self, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child))
        ExitProcess(92);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return child.dwProcessId;
}

static void wait_for(DWORD id)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process != NULL) {
        WaitForSingleObject(process, 60000);
        CloseHandle(process);
    }
}
static void write_into(const char *name)
{
    HANDLE pipe = CreateFileA(name, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (pipe == INVALID_HANDLE_VALUE)
        return;
    DWORD done = 0;
    WriteFile(pipe, "SQUAT", 5, &done, NULL);
    CloseHandle(pipe);
}

static void squat(DWORD id)
{
    enum { COUNTED = 256 };
    for (int n = 1; n <= COUNTED; ++n) {
        char name[96];
        snprintf(name, sizeof name, "\\\\.\\pipe\\runpipe.%lu.%d", (unsigned long)id, n);
        CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE, 1, 4096, 4096, 0, NULL);
    }
    char event_name[64];
    snprintf(event_name, sizeof event_name, "runpipe-squat-%lu", (unsigned long)id);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, event_name);
    if (ready != NULL)
        SetEvent(ready);
    for (;;) {
        WIN32_FIND_DATAA found;
        HANDLE list = FindFirstFileA("\\\\.\\pipe\\*", &found);
        if (list != INVALID_HANDLE_VALUE) {
            do {
                if (strncmp(found.cFileName, "runpipe", 7) == 0) {
                    char name[MAX_PATH + 16];
                    snprintf(name, sizeof name, "\\\\.\\pipe\\%s", found.cFileName);
                    write_into(name);
                }
            } while (FindNextFileA(list, &found));
            FindClose(list);
        }
        for (int n = COUNTED + 1; n <= 4 * COUNTED; ++n) {
            char name[96];
            snprintf(name, sizeof name, "\\\\.\\pipe\\runpipe.%lu.%d", (unsigned long)id, n);
            write_into(name);
        }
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
        } else if (strcmp(command, "fill") == 0) {
            fill(atoll(value));
            ++i;
        } else if (strcmp(command, "text") == 0) {
            put(value, (DWORD)strlen(value));
            ++i;
        } else if (strcmp(command, "linger") == 0) {
            char pid[32];
            snprintf(pid, sizeof pid, "%lu\n", (unsigned long)start_copy("sleep 60000"));
            put(pid, (DWORD)strlen(pid));
        } else if (strcmp(command, "later") == 0) {
            char commands[128];
            snprintf(commands, sizeof commands, "waitfor %lu text %s",
                     (unsigned long)GetCurrentProcessId(), value);
            start_copy(commands);
            ++i;
        } else if (strcmp(command, "waitfor") == 0) {
            wait_for((DWORD)atol(value));
            ++i;
        } else if (strcmp(command, "sleep") == 0) {
            Sleep((DWORD)atol(value));
            ++i;
        } else if (strcmp(command, "exit") == 0) {
            ExitProcess((UINT)atol(value));
        } else if (strcmp(command, "squat") == 0) {
            squat((DWORD)atol(value));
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
