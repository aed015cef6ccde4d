/* A child for the runner's tests. Its arguments are commands, done in order:
 *   burst N      write N bytes ('a'..'z' repeating) in one write
 *   stream N     write N bytes of the sequence runpipe_stream_byte gives, 64 KiB a write
 *   text WORD    write WORD to standard output
 *   err WORD     write WORD to standard error
 *   nul          write the five bytes 'a' 0 'b' CR LF
 *   sleep MS     sleep MS milliseconds
 *   exit N       exit with status N
 *   signal N     end by signal N
 *   args         print every argument, argv[0] included, one per line, and exit 0
 *   fds          print the open descriptors, blank-separated, and a line end
 *   cwd          print the current folder and a line end
 *   stdin        read standard input and print "eof", "data" or "error"
 *   mark PATH    create the file PATH
 *   linger       leave a grandchild holding standard output and error, print its pid
 *   detach       the same, but the grandchild leaves the process group (setsid)
 *   loose        leave a grandchild that lets go of the pipe and lives on, print its pid
 *   loosedetach  the same, and the grandchild leaves the process group
 *   later WORD   leave a grandchild that writes WORD once this process has ended
 *   ignore       stop here and exit 0 (the rest only pads the command line)
 *   deaf         ignore SIGTERM from here on
 *   onterm N     on SIGTERM write "bye" and exit with status N
 * With no command left it exits 0. Writes are unbuffered so that their order in the
 * pipe is the order above. A child that a lost test leaves behind ends by SIGALRM
 * after two minutes. */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "stream_bytes.h"

static void put(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t done = write(fd, bytes, length);
        if (done <= 0)
            _exit(90);
        bytes += done;
        length -= (size_t)done;
    }
}

static void put_text(int fd, const char *text)
{
    put(fd, text, strlen(text));
}

static void put_number(long number)
{
    char text[32];
    snprintf(text, sizeof text, "%ld", number);
    put_text(STDOUT_FILENO, text);
}

static long number_argument(int argc, char **argv, int i)
{
    if (i >= argc) {
        put_text(STDERR_FILENO, "runpipe_child: missing number\n");
        _exit(98);
    }
    return strtol(argv[i], NULL, 10);
}

static void sleep_ms(long ms)
{
    struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static void burst(long count)
{
    char *bytes = malloc((size_t)count + 1);
    if (bytes == NULL)
        _exit(91);
    for (long i = 0; i < count; ++i)
        bytes[i] = (char)('a' + i % 26);
    /* One write: up to the pipe's atomic size it lands in the pipe all at once. */
    if (write(STDOUT_FILENO, bytes, (size_t)count) != (ssize_t)count)
        _exit(92);
    free(bytes);
}

static void stream(long count)
{
    static char block[65536];
    uint32_t state = RUNPIPE_STREAM_SEED;
    while (count > 0) {
        size_t size = count < (long)sizeof block ? (size_t)count : sizeof block;
        for (size_t i = 0; i < size; ++i)
            block[i] = runpipe_stream_byte(&state);
        put(STDOUT_FILENO, block, size);
        count -= (long)size;
    }
}

static int term_status;

static void exit_on_term(int signal_number)
{
    (void)signal_number;
    put(STDOUT_FILENO, "bye", 3);
    _exit(term_status);
}

/* Descriptors as fcntl sees them; no directory listing, which would open one. */
static void print_descriptors(void)
{
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536)
        limit = 65536;
    const char *separator = "";
    for (int fd = 0; fd < limit; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            put_text(STDOUT_FILENO, separator);
            put_number(fd);
            separator = " ";
        }
    }
    put_text(STDOUT_FILENO, "\n");
}

static void print_cwd(void)
{
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == NULL)
        _exit(93);
    put_text(STDOUT_FILENO, folder);
    put_text(STDOUT_FILENO, "\n");
}

static void report_stdin(void)
{
    char byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    put_text(STDOUT_FILENO, got == 0 ? "eof\n" : got > 0 ? "data\n" : "error\n");
}

static void leave_grandchild(int own_session, int keep_pipe)
{
    pid_t pid = fork();
    if (pid < 0)
        _exit(94);
    if (pid == 0) {
        if (own_session)
            setsid();
        if (!keep_pipe) {
            int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0)
                _exit(97);
        }
        /* Holds the pipe until the test ends it; never outlives a lost test for long. */
        alarm(60);
        for (;;)
            pause();
    }
    put_number(pid);
    put_text(STDOUT_FILENO, "\n");
}

/* The grandchild notices its parent's end by being handed to another parent. */
static void write_after_exit(const char *word)
{
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        _exit(94);
    if (pid == 0) {
        alarm(60);
        while (getppid() == parent)
            sleep_ms(1);
        put_text(STDOUT_FILENO, word);
        _exit(0);
    }
}

int main(int argc, char **argv)
{
    alarm(120);
    for (int i = 1; i < argc; ++i) {
        const char *command = argv[i];
        if (strcmp(command, "burst") == 0) {
            burst(number_argument(argc, argv, ++i));
        } else if (strcmp(command, "stream") == 0) {
            stream(number_argument(argc, argv, ++i));
        } else if (strcmp(command, "deaf") == 0) {
            signal(SIGTERM, SIG_IGN);
        } else if (strcmp(command, "onterm") == 0) {
            term_status = (int)number_argument(argc, argv, ++i);
            signal(SIGTERM, exit_on_term);
        } else if (strcmp(command, "text") == 0 || strcmp(command, "err") == 0) {
            if (++i >= argc)
                _exit(98);
            put_text(command[0] == 't' ? STDOUT_FILENO : STDERR_FILENO, argv[i]);
        } else if (strcmp(command, "nul") == 0) {
            put(STDOUT_FILENO, "a\0b\r\n", 5);
        } else if (strcmp(command, "sleep") == 0) {
            sleep_ms(number_argument(argc, argv, ++i));
        } else if (strcmp(command, "exit") == 0) {
            _exit((int)number_argument(argc, argv, ++i));
        } else if (strcmp(command, "signal") == 0) {
            int signal_number = (int)number_argument(argc, argv, ++i);
            signal(signal_number, SIG_DFL);
            raise(signal_number);
            _exit(95);
        } else if (strcmp(command, "args") == 0) {
            for (int a = 0; a < argc; ++a) {
                put_text(STDOUT_FILENO, argv[a]);
                put_text(STDOUT_FILENO, "\n");
            }
            _exit(0);
        } else if (strcmp(command, "fds") == 0) {
            print_descriptors();
        } else if (strcmp(command, "cwd") == 0) {
            print_cwd();
        } else if (strcmp(command, "stdin") == 0) {
            report_stdin();
        } else if (strcmp(command, "mark") == 0) {
            if (++i >= argc)
                _exit(98);
            int fd = open(argv[i], O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                _exit(96);
            close(fd);
        } else if (strcmp(command, "linger") == 0 || strcmp(command, "detach") == 0) {
            leave_grandchild(command[0] == 'd', 1);
        } else if (strcmp(command, "loose") == 0 || strcmp(command, "loosedetach") == 0) {
            leave_grandchild(command[5] == 'd', 0);
        } else if (strcmp(command, "later") == 0) {
            if (++i >= argc)
                _exit(98);
            write_after_exit(argv[i]);
        } else if (strcmp(command, "ignore") == 0) {
            _exit(0);
        } else {
            put_text(STDERR_FILENO, "runpipe_child: unknown command\n");
            _exit(99);
        }
    }
    return 0;
}
