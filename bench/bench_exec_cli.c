/* Prints, as name=value lines:
 *   exit_overhead_ms  median wall time of exec_cli on a child that exits at once (50 runs)
 *   direct_spawn_ms   the same child through posix_spawn and a blocking waitpid
 *   wait_cpu_pct      CPU time of this process while exec_cli waits on a child that
 *                     sleeps 2 s, as a percentage of the wall time
 * Targets: exit_overhead_ms <= 25, wait_cpu_pct <= 0.5.
 * Run as "bench_exec_cli exit" or "bench_exec_cli sleep" it is the child itself. */
#define _GNU_SOURCE

#include "runpipe.h"

#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { RUNS = 50 };

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static double cpu_ms(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *values, int count)
{
    qsort(values, (size_t)count, sizeof *values, by_value);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

static int RUNPIPE_CALL ignore_output(const char *bytes, int32_t length)
{
    (void)bytes;
    (void)length;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "exit") == 0)
        return 0;
    if (argc > 1 && strcmp(argv[1], "sleep") == 0) {
        struct timespec two_seconds = {2, 0};
        nanosleep(&two_seconds, NULL);
        return 0;
    }

    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        fprintf(stderr, "bench_exec_cli: cannot find its own program file\n");
        return 1;
    }
    self[length] = '\0';

    double times[RUNS];
    for (int i = 0; i < RUNS; ++i) {
        double start = now_ms();
        if (exec_cli(self, "exit", NULL, ignore_output) != 0) {
            fprintf(stderr, "bench_exec_cli: exec_cli failed\n");
            return 1;
        }
        times[i] = now_ms() - start;
    }
    printf("exit_overhead_ms=%.2f\n", median(times, RUNS));

    char *child_argv[] = {self, "exit", NULL};
    for (int i = 0; i < RUNS; ++i) {
        double start = now_ms();
        pid_t pid;
        int status;
        if (posix_spawn(&pid, self, NULL, NULL, child_argv, environ) != 0
            || waitpid(pid, &status, 0) != pid) {
            fprintf(stderr, "bench_exec_cli: posix_spawn failed\n");
            return 1;
        }
        times[i] = now_ms() - start;
    }
    printf("direct_spawn_ms=%.2f\n", median(times, RUNS));

    double wall = now_ms(), cpu = cpu_ms();
    if (exec_cli(self, "sleep", NULL, ignore_output) != 0) {
        fprintf(stderr, "bench_exec_cli: exec_cli failed\n");
        return 1;
    }
    wall = now_ms() - wall;
    cpu = cpu_ms() - cpu;
    printf("wait_cpu_pct=%.3f\n", 100.0 * cpu / wall);
    return 0;
}
