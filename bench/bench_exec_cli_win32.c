/* Windows throughput of runpipe.dll. Prints, as name=value lines, each figure next to
 * what it is measured against:
 *   pipe_ms          median wall time of exec_cli on a child writing the bytes, which
 *                    all reach the callback
 *   file_ms          the same child writing the same bytes into a file, waited for
 *   pipe_file_ratio  pipe_ms / file_ms
 *   bytes            how much the child writes (100 MB; 4 MB in the short mode)
 * Target: pipe_file_ratio <= 2; targets_met says whether it holds. The two sides take
 * turns run by run, so a slow moment of the machine falls on both.
 * Usage: bench_exec_cli.exe [full|short]; run as "bench_exec_cli.exe fill N" it is the
 * child itself. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bridge/runpipe.h"

enum { RUNS = 3 };

static int fill(long long count)
{
    static char block[65536];
    memset(block, 'x', sizeof block);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD size = count < (long long)sizeof block ? (DWORD)count : (DWORD)sizeof block;
        DWORD done = 0;
        if (!WriteFile(out, block, size, &done, NULL) || done == 0)
            return 1;
        count -= done;
    }
    return 0;
}

static double now_ms(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

static long long delivered;

static int RUNPIPE_CALL count_output(const char *bytes, int32_t length)
{
    (void)bytes;
    delivered += length;
    return 0;
}

static double through_pipe(const char *self, const char *arguments, long long size)
{
    delivered = 0;
    const double start = now_ms();
    if (exec_cli(self, arguments, NULL, count_output) != 0 || delivered != size)
        return -1;
    return now_ms() - start;
}

static double into_file(const char *self, const char *arguments, const char *path)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    char line[MAX_PATH + 64];
    snprintf(line, sizeof line, "\"%s\" %s", self, arguments);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION child;
    const double start = now_ms();
    BOOL created = CreateProcessA(self, line, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL, NULL,
                                  &startup, &child);
    CloseHandle(file);
    if (!created)
        return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    const double took = now_ms() - start;
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    DeleteFileA(path);
    return code == 0 ? took : -1;
}

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
    if (argc > 2 && strcmp(argv[1], "fill") == 0)
        return fill(atoll(argv[2]));
    const int full = !(argc > 1 && strcmp(argv[1], "short") == 0);
    const long long size = full ? 100LL * 1000 * 1000 : 4LL * 1000 * 1000;

    char self[MAX_PATH], path[MAX_PATH], folder[MAX_PATH];
    if (GetModuleFileNameA(NULL, self, sizeof self) == 0 || GetTempPathA(sizeof folder, folder) == 0
        || GetTempFileNameA(folder, "rpb", 0, path) == 0) {
        fprintf(stderr, "bench_exec_cli: cannot find its own file or a temporary file\n");
        return 1;
    }
    char arguments[64];
    snprintf(arguments, sizeof arguments, "fill %lld", size);
    double pipe[RUNS], file[RUNS];
    for (int i = 0; i < RUNS; ++i) {
        pipe[i] = through_pipe(self, arguments, size);
        file[i] = into_file(self, arguments, path);
        if (pipe[i] < 0 || file[i] < 0) {
            fprintf(stderr, "bench_exec_cli: the writer failed (%s)\n",
                    pipe[i] < 0 ? "through exec_cli" : "into a file");
            DeleteFileA(path);
            return 1;
        }
    }
    DeleteFileA(path);
    qsort(pipe, RUNS, sizeof pipe[0], by_value);
    qsort(file, RUNS, sizeof file[0], by_value);
    const double ratio = pipe[RUNS / 2] / (file[RUNS / 2] > 0.001 ? file[RUNS / 2] : 0.001);
    printf("bytes=%lld\n", size);
    printf("pipe_ms=%.1f\n", pipe[RUNS / 2]);
    printf("file_ms=%.1f\n", file[RUNS / 2]);
    printf("pipe_file_ratio=%.2f # target <= 2\n", ratio);
    printf("targets_met=%s\n", ratio <= 2 ? "yes" : "no");
    return 0;
}
