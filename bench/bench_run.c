/* Times programs as a user's program meets them: started with their output on a pipe that
 * is read as they write, until they end or until a line holding MARK has come. Programs
 * given together take turns, round by round, so a slow moment of the machine falls on
 * all of them; one round goes first, unmeasured, so that none pays for a cold cache alone.
 * Usage: bench_run ROUNDS MARK PROGRAM [ARGUMENTS...] [-- PROGRAM [ARGUMENTS...]]...
 *   MARK "-" waits for the end; a program that reaches its MARK is ended there.
 * Prints for each program, in order, "run<N>_ms=" the median wall time and exits 0; 1 when
 * a program could not be started, ended with a status other than 0 (without a mark), or
 * ended without its mark. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif
#include "monotonic.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

enum { MAX_PROGRAMS = 4, MAX_ROUNDS = 101 };

struct program {
    char **argv; /* ends with NULL */
    double ms[MAX_ROUNDS];
};

/* Reads what has come and says whether the mark is among it; the tail of the last read is
 * kept, so that a mark cut in two by the pipe is found. */
struct reader {
    const char *mark;
    char seen[8192];
    size_t used;
};

static int took_mark(struct reader *r, const char *bytes, size_t n)
{
    if (!r->mark)
        return 0;
    const size_t keep = strlen(r->mark);
    for (size_t i = 0; i < n; ++i) {
        if (r->used == sizeof r->seen) {
            memmove(r->seen, r->seen + r->used - keep, keep);
            r->used = keep;
        }
        r->seen[r->used++] = bytes[i];
    }
    r->seen[r->used < sizeof r->seen ? r->used : sizeof r->seen - 1] = '\0';
    /* The output holds no zero bytes that matter here; the search stops at one. */
    for (size_t at = 0; at + keep <= r->used; ++at)
        if (memcmp(r->seen + at, r->mark, keep) == 0)
            return 1;
    return 0;
}

#if defined(_WIN32)
/* The command line as the C runtime splits it again: each argument quoted. */
static void command_line(char **argv, char *line, size_t size)
{
    size_t used = 0;
    for (char **a = argv; *a; ++a) {
        used += (size_t)snprintf(line + used, size - used, "%s\"%s\"", a == argv ? "" : " ", *a);
        if (used >= size)
            break;
    }
}

static double run_once(char **argv, const char *mark)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return -1;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = INVALID_HANDLE_VALUE;
    start.hStdOutput = write_end;
    start.hStdError = write_end;
    PROCESS_INFORMATION child;
    static char line[32768];
    command_line(argv, line, sizeof line);
    const int64_t begun = MonotonicNs();
    if (!CreateProcessA(NULL, line, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL, &start, &child)) {
        CloseHandle(read_end);
        CloseHandle(write_end);
        return -1;
    }
    CloseHandle(write_end);
    struct reader reader = {mark, {0}, 0};
    int marked = 0;
    char buffer[65536];
    DWORD n = 0;
    while (!marked && ReadFile(read_end, buffer, sizeof buffer, &n, NULL) && n > 0)
        marked = took_mark(&reader, buffer, n);
    double ms = 0;
    if (marked) {
        ms = (double)(MonotonicNs() - begun) / 1e6;
        TerminateProcess(child.hProcess, 0);
        WaitForSingleObject(child.hProcess, INFINITE);
    } else {
        WaitForSingleObject(child.hProcess, INFINITE);
        ms = (double)(MonotonicNs() - begun) / 1e6;
        DWORD status = 1;
        GetExitCodeProcess(child.hProcess, &status);
        if (mark || status != 0)
            ms = -1;
    }
    CloseHandle(read_end);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return ms;
}
#else
static double run_once(char **argv, const char *mark)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int64_t begun = MonotonicNs();
    const int rc = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    struct reader reader = {mark, {0}, 0};
    int marked = 0;
    char buffer[65536];
    ssize_t n = 0;
    while (!marked && (n = read(out[0], buffer, sizeof buffer)) > 0)
        marked = took_mark(&reader, buffer, (size_t)n);
    double ms = 0;
    int status = 0;
    if (marked) {
        ms = (double)(MonotonicNs() - begun) / 1e6;
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    } else {
        waitpid(pid, &status, 0);
        ms = (double)(MonotonicNs() - begun) / 1e6;
        if (mark || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ms = -1;
    }
    close(out[0]);
    return ms;
}
#endif

static int by_value(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fputs("usage: bench_run ROUNDS MARK PROGRAM [ARGUMENTS...] [-- PROGRAM ...]\n", stderr);
        return 2;
    }
    int rounds = atoi(argv[1]);
    if (rounds < 1 || rounds > MAX_ROUNDS)
        rounds = 1;
    const char *mark = strcmp(argv[2], "-") == 0 ? NULL : argv[2];
    struct program programs[MAX_PROGRAMS];
    int count = 0;
    for (int i = 3; i < argc && count < MAX_PROGRAMS;) {
        programs[count].argv = argv + i;
        while (i < argc && strcmp(argv[i], "--") != 0)
            ++i;
        if (i < argc)
            argv[i++] = NULL; /* ends this program's arguments */
        ++count;
    }
    for (int round = -1; round < rounds; ++round) {
        for (int p = 0; p < count; ++p) {
            const double ms = run_once(programs[p].argv, mark);
            if (ms < 0) {
                fprintf(stderr, "bench_run: %s failed\n", programs[p].argv[0]);
                return 1;
            }
            if (round >= 0)
                programs[p].ms[round] = ms;
        }
    }
    for (int p = 0; p < count; ++p) {
        qsort(programs[p].ms, (size_t)rounds, sizeof(double), by_value);
        printf("run%d_ms=%.1f\n", p + 1, programs[p].ms[rounds / 2]);
    }
    return 0;
}
