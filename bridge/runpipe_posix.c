/* POSIX backend of exec_cli: the same passes as the Win32 one, with posix_spawn in
 * place of CreateProcess, FIONREAD in place of PeekNamedPipe and waitpid(WNOHANG) in
 * place of the exit-code query. */
#define _GNU_SOURCE /* posix_spawn_file_actions_addchdir_np, _addclosefrom_np, pipe2 */

#include "runpipe.h"

#include "cmdline.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { CHUNK_SIZE = 1024, PASS_MS = 20 };

static void sleep_one_pass(void)
{
    struct timespec left = {0, PASS_MS * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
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

static int open_pipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0)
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
    /* Reads never wait, even if another reader took bytes since FIONREAD. */
    int flags = fcntl(ends[0], F_GETFL);
    if (flags >= 0)
        fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    return 0;
}

/* Starts the child with stdin on the null device, stdout and stderr on the pipe,
 * no other descriptor, default signal handling and the given folder. No shell and
 * no search path: posix_spawn runs exactly `application` and reports a failed
 * chdir or exec as its result. */
static int start_child(pid_t *pid, const char *application, char **argv,
                       const char *working_folder, int write_end)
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
    if (posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0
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

    if (posix_spawn(pid, application, &actions, &attributes, argv, environ) == 0)
        result = 0;

free_attributes:
    posix_spawnattr_destroy(&attributes);
free_actions:
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

/* Takes the child's status without waiting. Returns 1 while it runs; once it has
 * ended (or the query fails) returns 0 and keeps the last status it learned. */
static int child_running(pid_t pid, int *reaped, int32_t *status)
{
    if (*reaped)
        return 0;
    int wait_status = 0;
    pid_t r;
    do
        r = waitpid(pid, &wait_status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return 1;
    *reaped = 1;
    if (r == pid) {
        if (WIFEXITED(wait_status))
            *status = WEXITSTATUS(wait_status);
        else if (WIFSIGNALED(wait_status))
            *status = 128 + WTERMSIG(wait_status);
    }
    return 0;
}

/* Gathers what the pipe reports waiting, at most CHUNK_SIZE bytes, never waiting. */
static int32_t drain(int read_end, char *chunk)
{
    int32_t room = CHUNK_SIZE;
    char *write_position = chunk;
    for (;;) {
        int waiting = 0;
        if (ioctl(read_end, FIONREAD, &waiting) != 0 || waiting <= 0)
            break;
        ssize_t got = read(read_end, write_position, (size_t)(waiting < room ? waiting : room));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        write_position += got;
        room -= (int32_t)got;
        if (room == 0)
            break;
    }
    return CHUNK_SIZE - room;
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

    int ends[2];
    if (open_pipe(ends) != 0)
        return -1;

    pid_t pid;
    if (start_child(&pid, application, argv, working_folder, ends[1]) == 0) {
        char chunk[CHUNK_SIZE];
        int reaped = 0;
        int running;
        int32_t gathered;
        do {
            sleep_one_pass();
            running = child_running(pid, &reaped, &status);
            gathered = drain(ends[0], chunk);
            if (gathered > 0 && output != NULL)
                output(chunk, gathered);
        } while (running || gathered > 0);
    }

    close(ends[0]);
    close(ends[1]);
    return status;
}
