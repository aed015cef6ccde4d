/* Prints, as name=value lines, each figure next to what it is measured against, and
 * the target after a '#':
 *   exit_overhead_ms  median wall time of exec_cli on `true` (50 runs)
 *   direct_spawn_ms   the same child through posix_spawn and a blocking waitpid
 *   throughput_mb_s   MB/s of a child writing 100 MB through exec_cli (median of 3)
 *   cat_mb_s          the same child piped into `cat > /dev/null`
 *   devnull_mb_s      the same child writing straight into /dev/null: the ceiling
 *   wait_cpu_pct      CPU time of this process while exec_cli waits on a child that
 *                     sleeps 2 s, as a percentage of the wall time
 * Targets: exit_overhead_ms <= direct_spawn_ms + 2, throughput_mb_s >= 0.5 * cat_mb_s,
 * wait_cpu_pct <= 0.5; targets_met says whether all three hold. Each side and its
 * baseline take turns run by run, so a slow moment of the machine falls on both.
 * "bench_exec_cli --short" runs each part briefly, only to show that it still works.
 * Run as "bench_exec_cli write N" or "bench_exec_cli sleep MS" it is the child itself. */
#define _GNU_SOURCE

#include "bridge/runpipe.h"

#include <fcntl.h>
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

enum { RUNS = 50, SHORT_RUNS = 5, STREAM_RUNS = 3 };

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

static int write_bytes(long long count)
{
    static char block[65536];
    memset(block, 'x', sizeof block);
    while (count > 0) {
        size_t size = count < (long long)sizeof block ? (size_t)count : sizeof block;
        ssize_t done = write(STDOUT_FILENO, block, size);
        if (done <= 0)
            return 1;
        count -= done;
    }
    return 0;
}

static int spawn_and_wait(const char *program, char **child_argv)
{
    pid_t pid;
    int status;
    return posix_spawn(&pid, program, NULL, NULL, child_argv, environ) == 0
                   && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
                   && WEXITSTATUS(status) == 0
               ? 0
               : -1;
}

/* The writer straight into /dev/null: what a shell's `writer > /dev/null` does.
 * Returns the wall time or -1. */
static double into_devnull(const char *self, const char *count)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *writer_argv[] = {(char *)self, "write", (char *)count, NULL};
    double start = now_ms();
    pid_t writer = -1;
    int status = 0;
    int ok = posix_spawn(&writer, self, &actions, NULL, writer_argv, environ) == 0
             && waitpid(writer, &status, 0) == writer && WIFEXITED(status)
             && WEXITSTATUS(status) == 0;
    double wall = now_ms() - start;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? wall : -1;
}

/* The writer's output through a pipe into cat, whose output goes to /dev/null:
 * what a shell's `writer | cat > /dev/null` does. Returns the wall time or -1. */
static double through_cat(const char *self, const char *count)
{
    const char *cat = access("/usr/bin/cat", X_OK) == 0 ? "/usr/bin/cat" : "/bin/cat";
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    double start = now_ms();
    posix_spawn_file_actions_t writer_actions, cat_actions;
    posix_spawn_file_actions_init(&writer_actions);
    posix_spawn_file_actions_adddup2(&writer_actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_init(&cat_actions);
    posix_spawn_file_actions_adddup2(&cat_actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&cat_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char *writer_argv[] = {(char *)self, "write", (char *)count, NULL};
    char *cat_argv[] = {(char *)cat, NULL};
    pid_t writer = -1, reader = -1;
    int ok = posix_spawn(&writer, self, &writer_actions, NULL, writer_argv, environ) == 0
             && posix_spawn(&reader, cat, &cat_actions, NULL, cat_argv, environ) == 0;
    close(ends[0]);
    close(ends[1]);
    int status;
    if (writer > 0)
        waitpid(writer, &status, 0);
    if (reader > 0)
        waitpid(reader, &status, 0);
    posix_spawn_file_actions_destroy(&writer_actions);
    posix_spawn_file_actions_destroy(&cat_actions);
    return ok ? now_ms() - start : -1;
}

static long long delivered;

static int RUNPIPE_CALL count_output(const char *bytes, int32_t length)
{
    (void)bytes;
    delivered += length;
    return 0;
}

static int fail(const char *what)
{
    fprintf(stderr, "bench_exec_cli: %s\n", what);
    return 1;
}

/* Median times of exec_cli and of a plain spawn on `true`, taking turns. */
static int exit_overhead(int runs, double *through_exec_cli, double *direct)
{
    const char *true_program = access("/usr/bin/true", X_OK) == 0 ? "/usr/bin/true" : "/bin/true";
    char *true_argv[] = {(char *)true_program, NULL};
    double exec_times[RUNS], direct_times[RUNS];
    for (int i = 0; i < runs; ++i) {
        double start = now_ms();
        if (exec_cli(true_program, "", NULL, ignore_output) != 0)
            return fail("exec_cli failed on true");
        exec_times[i] = now_ms() - start;
        start = now_ms();
        if (spawn_and_wait(true_program, true_argv) != 0)
            return fail("posix_spawn failed on true");
        direct_times[i] = now_ms() - start;
    }
    *through_exec_cli = median(exec_times, runs);
    *direct = median(direct_times, runs);
    return 0;
}

/* Median rates in MB/s of the writer through exec_cli, into cat and into /dev/null,
 * taking turns. */
static int throughput(const char *self, double bytes, double rates[3])
{
    char count[32];
    snprintf(count, sizeof count, "%.0f", bytes);
    char arguments[64];
    snprintf(arguments, sizeof arguments, "write %s", count);
    double piped[STREAM_RUNS], cat[STREAM_RUNS], devnull[STREAM_RUNS];
    for (int i = 0; i < STREAM_RUNS; ++i) {
        delivered = 0;
        double start = now_ms();
        if (exec_cli(self, arguments, NULL, count_output) != 0 || delivered != (long long)bytes)
            return fail("exec_cli lost output of the writer");
        piped[i] = bytes / 1e6 / ((now_ms() - start) / 1e3);
        double wall = through_cat(self, count);
        if (wall <= 0)
            return fail("the writer into cat failed");
        cat[i] = bytes / 1e6 / (wall / 1e3);
        wall = into_devnull(self, count);
        if (wall <= 0)
            return fail("the writer into /dev/null failed");
        devnull[i] = bytes / 1e6 / (wall / 1e3);
    }
    rates[0] = median(piped, STREAM_RUNS);
    rates[1] = median(cat, STREAM_RUNS);
    rates[2] = median(devnull, STREAM_RUNS);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 2 && strcmp(argv[1], "write") == 0)
        return write_bytes(atoll(argv[2]));
    if (argc > 2 && strcmp(argv[1], "sleep") == 0) {
        long ms = atol(argv[2]);
        struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&pause, NULL);
        return 0;
    }
    const int brief = argc > 1 && strcmp(argv[1], "--short") == 0;

    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return fail("cannot find its own program file");
    self[length] = '\0';

    double exit_ms, direct_ms;
    if (exit_overhead(brief ? SHORT_RUNS : RUNS, &exit_ms, &direct_ms) != 0)
        return 1;
    printf("exit_overhead_ms=%.2f # target <= direct_spawn_ms + 2 = %.2f\n", exit_ms,
           direct_ms + 2);
    printf("direct_spawn_ms=%.2f # baseline\n", direct_ms);

    double rates[3];
    if (throughput(self, brief ? 10e6 : 100e6, rates) != 0)
        return 1;
    printf("throughput_mb_s=%.1f # target >= 0.5 * cat_mb_s = %.1f\n", rates[0], 0.5 * rates[1]);
    printf("cat_mb_s=%.1f # baseline\n", rates[1]);
    printf("devnull_mb_s=%.1f # baseline: no pipe at all\n", rates[2]);

    double wall = now_ms(), cpu = cpu_ms();
    if (exec_cli(self, brief ? "sleep 200" : "sleep 2000", NULL, ignore_output) != 0)
        return fail("exec_cli failed on the sleeping child");
    wall = now_ms() - wall;
    cpu = cpu_ms() - cpu;
    const double wait_cpu = 100.0 * cpu / wall;
    printf("wait_cpu_pct=%.3f # target <= 0.5\n", wait_cpu);

    const int met = exit_ms <= direct_ms + 2 && rates[0] >= 0.5 * rates[1] && wait_cpu <= 0.5;
    printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
