/* The run's mark, found again through /proc/<pid>/environ: a process's environment as
 * it was when it started its program, which it inherited from its parent. */
#define _GNU_SOURCE

#include "descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static const char MARK_NAME[] = "RUNPIPE_RUN=";
enum { MARK_NAME_LENGTH = sizeof MARK_NAME - 1, ENVIRON_LIMIT = 1 << 20, PASSES = 64 };

static atomic_long mark_serial;

int runpipe_mark_make(runpipe_mark *mark)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    snprintf(mark->token, sizeof mark->token, "%ld-%ld-%lld.%09ld", (long)getpid(),
             (long)atomic_fetch_add(&mark_serial, 1) + 1, (long long)now.tv_sec, now.tv_nsec);

    size_t count = 0;
    const char *enclosing = NULL;
    for (char **entry = environ; entry != NULL && *entry != NULL; ++entry, ++count)
        if (strncmp(*entry, MARK_NAME, MARK_NAME_LENGTH) == 0)
            enclosing = *entry + MARK_NAME_LENGTH;

    /* The marks of runs this process itself belongs to stay, so that their sweeps
     * still reach what this run starts. */
    const size_t size = MARK_NAME_LENGTH + (enclosing ? strlen(enclosing) + 1 : 0)
                        + strlen(mark->token) + 1;
    mark->entry = malloc(size);
    mark->environment = malloc((count + 2) * sizeof *mark->environment);
    if (mark->entry == NULL || mark->environment == NULL) {
        free(mark->entry);
        free(mark->environment);
        return -1;
    }
    snprintf(mark->entry, size, "%s%s%s%s", MARK_NAME, enclosing ? enclosing : "",
             enclosing ? ":" : "", mark->token);
    size_t kept = 0;
    for (char **entry = environ; entry != NULL && *entry != NULL; ++entry)
        if (strncmp(*entry, MARK_NAME, MARK_NAME_LENGTH) != 0)
            mark->environment[kept++] = *entry;
    mark->environment[kept++] = mark->entry;
    mark->environment[kept] = NULL;
    return 0;
}

void runpipe_mark_free(runpipe_mark *mark)
{
    free(mark->entry);
    free(mark->environment);
    mark->entry = NULL;
    mark->environment = NULL;
}

/* Whether the value of a RUNPIPE_RUN entry lists the token. */
static int lists_token(const char *value, const char *end, const char *token)
{
    const size_t length = strlen(token);
    while (value < end) {
        const char *colon = memchr(value, ':', (size_t)(end - value));
        const char *stop = colon ? colon : end;
        if ((size_t)(stop - value) == length && memcmp(value, token, length) == 0)
            return 1;
        value = stop + 1;
    }
    return 0;
}

static int carries_mark(pid_t pid, const char *token, char *buffer)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/environ", (long)pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t filled = 0;
    ssize_t got;
    while (filled < ENVIRON_LIMIT && (got = read(fd, buffer + filled, ENVIRON_LIMIT - filled)) > 0)
        filled += (size_t)got;
    close(fd);
    for (size_t at = 0; at < filled;) {
        const char *entry = buffer + at;
        const char *nul = memchr(entry, '\0', filled - at);
        const char *end = nul ? nul : buffer + filled;
        if ((size_t)(end - entry) > MARK_NAME_LENGTH
            && memcmp(entry, MARK_NAME, MARK_NAME_LENGTH) == 0)
            return lists_token(entry + MARK_NAME_LENGTH, end, token);
        at = (size_t)(end - buffer) + 1;
    }
    return 0;
}

static long read_number(const char *path)
{
    FILE *file = fopen(path, "re");
    long value = -1;
    if (file != NULL) {
        if (fscanf(file, "%ld", &value) != 1)
            value = -1;
        fclose(file);
    }
    return value;
}

/* Whether `pid` was handed out after `child`, by the pids the system gave since:
 * they count up from the child's and wrap at pid_max. Where that cannot be read,
 * every pid may be one. */
typedef struct {
    long child, last, max;
} pid_window;

static pid_window window_since(pid_t child)
{
    pid_window window = {child, read_number("/proc/sys/kernel/ns_last_pid"),
                         read_number("/proc/sys/kernel/pid_max")};
    return window;
}

static int in_window(const pid_window *window, long pid)
{
    if (window->last < 0 || window->max <= 0 || pid >= window->max)
        return 1;
    const long span = (window->last - window->child + window->max) % window->max;
    return (pid - window->child + window->max) % window->max <= span;
}

/* The pids this sweep has signalled: a process killed a moment ago is still there on
 * the next pass, and must not count as new. */
typedef struct {
    pid_t pids[256];
    int count;
} signalled_set;

static int seen_before(signalled_set *set, pid_t pid)
{
    for (int i = 0; i < set->count; ++i)
        if (set->pids[i] == pid)
            return 1;
    if (set->count < (int)(sizeof set->pids / sizeof set->pids[0]))
        set->pids[set->count++] = pid;
    return 0;
}

static int sweep(const runpipe_mark *mark, int signal_number, pid_t child, signalled_set *set)
{
    DIR *proc = opendir("/proc");
    if (proc == NULL)
        return 0;
    char *buffer = malloc(ENVIRON_LIMIT);
    if (buffer == NULL) {
        closedir(proc);
        return 0;
    }
    const pid_window window = window_since(child);
    const pid_t self = getpid();
    int found = 0;
    for (struct dirent *entry; (entry = readdir(proc)) != NULL;) {
        char *end;
        const long pid = strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self || pid == child || !in_window(&window, pid))
            continue;
        if (carries_mark((pid_t)pid, mark->token, buffer) && kill((pid_t)pid, signal_number) == 0
            && !seen_before(set, (pid_t)pid))
            ++found;
    }
    free(buffer);
    closedir(proc);
    return found;
}

int runpipe_signal_marked(const runpipe_mark *mark, int signal_number, pid_t child)
{
    signalled_set set = {{0}, 0};
    return sweep(mark, signal_number, child, &set);
}

void runpipe_end_marked(const runpipe_mark *mark, pid_t child)
{
    signalled_set set = {{0}, 0};
    /* What a marked process starts while the sweep runs is found on the next pass. */
    for (int pass = 0; pass < PASSES && sweep(mark, SIGKILL, child, &set) > 0; ++pass) {
    }
}
