/* POSIX backend of exec_cli: posix_spawn in place of CreateProcess, the child leading
 * a process group of its own and carrying the run's mark, and a loop that sleeps in
 * poll() on the pipe, a process descriptor of the child and a wake-up pipe of
 * exec_cli_stop, so it reacts to output, the child's end and a stop at once. */
#define _GNU_SOURCE /* posix_spawn_file_actions_addchdir_np, _addclosefrom_np, pipe2 */

#include "runpipe.h"

#include "children.h"
#include "chunks.h"
#include "cmdline.h"
#include "descendants.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
    PASS_MS = 20,      /* how often to look when there is no process descriptor */
    GRACE_MS = 5000,   /* from SIGTERM to SIGKILL */
    READ_SIZE = 16384,
    DRAIN_MS = RUNPIPE_DRAIN_MS, /* from the child's end to the pipe's, at most */
    PASS_LIMIT = 1 << 20 /* bytes per pass, so a flood cannot hide a stop */
};

static int64_t now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Keeps a pipe end off 0, 1 and 2 so that wiring the child's standard descriptors
 * never closes or duplicates the wrong one when the caller runs with one closed. */
static int lift_above_standard(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    int lifted = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return lifted;
}

/* Both ends close-on-exec and off the standard descriptors; `flags` may add
 * O_NONBLOCK to both. */
static int open_pipe(int ends[2], int flags)
{
    if (pipe2(ends, O_CLOEXEC | flags) != 0)
        return -1;
    ends[0] = lift_above_standard(ends[0]);
    ends[1] = lift_above_standard(ends[1]);
    if (ends[0] < 0 || ends[1] < 0) {
        if (ends[0] >= 0)
            close(ends[0]);
        if (ends[1] >= 0)
            close(ends[1]);
        return -1;
    }
    return 0;
}

/* The output pipe: only the read end never waits; the child's write end blocks as
 * usual when the pipe is full. */
static int open_output_pipe(int ends[2])
{
    if (open_pipe(ends, 0) != 0)
        return -1;
    int flags = fcntl(ends[0], F_GETFL);
    if (flags >= 0)
        fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    return 0;
}

/* A descriptor that polls readable once the child has ended, or -1 where the
 * system has none; the loop then looks every PASS_MS instead. */
static int open_process_descriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    int fd = (int)syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : lift_above_standard(fd);
#else
    (void)pid;
    return -1;
#endif
}

/* Starts the child with stdin on the null device, stdout and stderr on the pipe,
 * no other descriptor, default signal handling, the given folder, and a process group
 * of its own, so that a stop reaches whatever it starts. No shell and no search path:
 * posix_spawn runs exactly `application` and reports a failed chdir or exec as its
 * result. */
static int start_child(pid_t *pid, const char *application, char **argv,
                       const char *working_folder, int write_end, char **environment)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int result = -1;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0)
        goto free_actions;

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                                  | POSIX_SPAWN_SETPGROUP) != 0
        || posix_spawnattr_setpgroup(&attributes, 0) != 0
        || posix_spawnattr_setsigmask(&attributes, &none) != 0
        || posix_spawnattr_setsigdefault(&attributes, &all) != 0)
        goto free_attributes;

    if (posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0
        || posix_spawn_file_actions_adddup2(&actions, write_end, STDOUT_FILENO) != 0
        || posix_spawn_file_actions_adddup2(&actions, write_end, STDERR_FILENO) != 0
        || posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) != 0)
        goto free_attributes;
    if (working_folder != NULL && working_folder[0] != '\0'
        && posix_spawn_file_actions_addchdir_np(&actions, working_folder) != 0)
        goto free_attributes;

    if (posix_spawn(pid, application, &actions, &attributes, argv, environment) == 0)
        result = 0;

free_attributes:
    posix_spawnattr_destroy(&attributes);
free_actions:
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

/* Whether the child has ended, without reaping it: as long as it is not reaped its
 * pid cannot be reused, and neither can its process group's, so a signal to the
 * group always reaches the run's own processes. A failed query counts as ended. */
static int child_ended(pid_t pid, int *reapable)
{
    siginfo_t info;
    info.si_pid = 0;
    int r;
    do
        r = waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT);
    while (r != 0 && errno == EINTR);
    *reapable = r == 0 && info.si_pid != 0;
    return r != 0 || info.si_pid != 0;
}

static int32_t reap(pid_t pid)
{
    int wait_status = 0;
    pid_t r;
    do
        r = waitpid(pid, &wait_status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid)
        return -1;
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

/* Hands on what the pipe holds, in chunks, until it is empty or `limit` bytes have
 * gone (limit < 0: until empty). Never waits. Returns 1 once every writer has closed
 * the pipe and all it held is delivered. */
static int deliver(int read_end, runpipe_output_fn output, int64_t limit)
{
    char bytes[READ_SIZE];
    int64_t delivered = 0;
    while (limit < 0 || delivered < limit) {
        ssize_t got = read(read_end, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return 1;
        if (got < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
        delivered += got;
        runpipe_hand_on(bytes, got, output);
    }
    return 0;
}

/* What exec_cli_stop does for each run: SIGTERM to the child's process group, then a
 * byte into the run's wake-up pipe so its loop starts the grace period. Both calls
 * are safe in a signal handler. */
static void ask_to_end(intptr_t child, intptr_t wake)
{
    kill(-(pid_t)child, SIGTERM);
    const char byte = 's';
    ssize_t written = write((int)wake, &byte, 1);
    (void)written; /* a full pipe already holds a wake-up */
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli_stop(void)
{
    return runpipe_children_ask(ask_to_end);
}

static int wake_requested(int wake_end)
{
    char bytes[64];
    int requested = 0;
    while (read(wake_end, bytes, sizeof bytes) > 0)
        requested = 1;
    return requested;
}

/* One run as its loop sees it. The deadlines are -1 while they do not apply. */
typedef struct {
    pid_t pid;
    const runpipe_mark *mark;
    struct pollfd watched[3]; /* the pipe, the wake-up pipe, the process descriptor */
    int64_t kill_at;  /* a stop's grace ends: SIGKILL to the group */
    int64_t drain_until; /* the child has ended: the pipe may stay open until then */
    int ended;
    int pipe_closed;
    int stopped;
    int reapable;
} run_state;

/* The time poll may sleep: up to the nearer deadline, or a pass without a process
 * descriptor while the child runs, or for ever. */
static int poll_timeout(const run_state *run)
{
    int64_t timeout = -1;
    if (!run->ended && run->watched[2].fd < 0)
        timeout = PASS_MS;
    const int64_t now = now_ms();
    const int64_t deadlines[2] = {run->kill_at, run->drain_until};
    for (int i = 0; i < 2; ++i) {
        if (deadlines[i] < 0)
            continue;
        const int64_t left = deadlines[i] > now ? deadlines[i] - now : 0;
        if (timeout < 0 || left < timeout)
            timeout = left;
    }
    return (int)timeout;
}

/* Ends what is left of the run: its process group, while the unreaped child still
 * holds the group's number, and every process that carries its mark. */
static void kill_group(run_state *run)
{
    if (!run->ended || run->reapable)
        kill(-run->pid, SIGKILL);
    runpipe_end_marked(run->mark, run->pid);
    run->kill_at = -1;
}

/* One turn: a stop, the child's end, output, and the deadlines. Returns 1 when the run
 * is over. */
static int follow_turn(run_state *run, runpipe_output_fn output)
{
    if (wake_requested(run->watched[1].fd) && !run->stopped) {
        run->stopped = 1;
        run->kill_at = now_ms() + GRACE_MS;
        /* exec_cli_stop reached the group; what left it gets the same word from here. */
        runpipe_signal_marked(run->mark, SIGTERM, run->pid);
    }
    /* The status comes before the drain: whatever the child wrote before it ended is
     * in the pipe by then. */
    if (!run->ended && child_ended(run->pid, &run->reapable)) {
        run->ended = 1;
        run->drain_until = now_ms() + DRAIN_MS;
        run->watched[2].fd = -1;
    }
    if (!run->pipe_closed
        && deliver(run->watched[0].fd, output, run->ended ? -1 : PASS_LIMIT)) {
        run->pipe_closed = 1;
        run->watched[0].fd = -1; /* at its end it would poll readable for ever */
    }
    if (run->ended && run->pipe_closed)
        return 1;
    const int64_t now = now_ms();
    if (run->kill_at >= 0 && now >= run->kill_at)
        kill_group(run);
    if (run->drain_until >= 0 && now >= run->drain_until) {
        /* Something the child started holds the pipe open: it goes with the group. */
        kill_group(run);
        if (!run->pipe_closed)
            deliver(run->watched[0].fd, output, -1);
        return 1;
    }
    return 0;
}

/* Waits for output, the child's end or a stop, and hands on output, until the child
 * has ended and the pipe has closed, or DRAIN_MS after the child's end. Returns whether
 * the child is there to be reaped (not when the status query failed). */
static int follow_child(pid_t pid, const runpipe_mark *mark, int read_end, int wake_end,
                        runpipe_output_fn output)
{
    run_state run = {pid, mark,
                     {{read_end, POLLIN, 0}, {wake_end, POLLIN, 0},
                      {open_process_descriptor(pid), POLLIN, 0}},
                     -1, -1, 0, 0, 0, 0};
    const int process = run.watched[2].fd;
    do {
        if (poll(run.watched, 3, poll_timeout(&run)) < 0 && errno != EINTR) {
            /* Not expected; look again a pass later rather than spin. */
            struct timespec pass = {0, PASS_MS * 1000000L};
            nanosleep(&pass, NULL);
        }
    } while (!follow_turn(&run, output));
    /* A run leaves nothing of its own behind, as a job object's end on Windows: not what
     * closed the pipe and lives on, nor what ignored SIGTERM or left the group. */
    kill_group(&run);
    if (process >= 0)
        close(process);
    return run.reapable;
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli(const char *application, const char *arguments,
                                          const char *working_folder,
                                          runpipe_output_fn output)
{
    int32_t status = -1;
    char line[RUNPIPE_CMDLINE_SIZE];
    char storage[RUNPIPE_CMDLINE_SIZE];
    char *argv[RUNPIPE_CMDLINE_SIZE / 2 + 2];
    if (runpipe_compose(line, application, arguments) != 0)
        return -1;
    runpipe_split(line, storage, argv);

    runpipe_mark mark;
    if (runpipe_mark_make(&mark) != 0)
        return -1;
    int ends[2];
    int wake[2];
    if (open_output_pipe(ends) != 0) {
        runpipe_mark_free(&mark);
        return -1;
    }
    if (open_pipe(wake, O_NONBLOCK) != 0) {
        close(ends[0]);
        close(ends[1]);
        runpipe_mark_free(&mark);
        return -1;
    }

    pid_t pid;
    const int started = start_child(&pid, application, argv, working_folder, ends[1],
                                    mark.environment);
    /* Only the child's copies remain, so the pipe closes once all they reached are done. */
    close(ends[1]);
    if (started == 0) {
        const int slot = runpipe_children_enter(pid, wake[1]);
        const int reapable = follow_child(pid, &mark, ends[0], wake[0], output);
        runpipe_children_leave(slot);
        if (reapable)
            status = reap(pid);
    }

    close(ends[0]);
    close(wake[0]);
    close(wake[1]);
    runpipe_mark_free(&mark);
    return status;
}
