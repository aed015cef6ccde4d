/* runpipe: start a console program with its standard output and standard error
 * piped back, and hand that output to the caller in chunks while it runs.
 *
 * The whole run happens inside one call on the caller's thread; the library starts
 * no threads. The only state it keeps is the table of the children its runs have
 * running right now, so that exec_cli_stop can reach them from any thread. */
#ifndef RUNPIPE_H
#define RUNPIPE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(RUNPIPE_BUILDING)
#    define RUNPIPE_API __declspec(dllexport)
#  else
#    define RUNPIPE_API __declspec(dllimport)
#  endif
/* exec_cli and its callback use __stdcall, the convention of the Windows API and of
 * the callers built with it. x64 has only one convention, so there it changes nothing;
 * on 32-bit x86 it would decorate the symbol (_exec_cli@16), and runpipe.def keeps the
 * exported names undecorated: "exec_cli" at ordinal 1, "exec_cli_stop" at 2. */
#  define RUNPIPE_CALL __stdcall
#else
#  define RUNPIPE_API __attribute__((visibility("default")))
#  define RUNPIPE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives one chunk of 1 to 1024 bytes, exactly as the child wrote them (not
 * zero-terminated, zero bytes included). The bytes are valid only during the call.
 * The result is ignored. */
typedef int (RUNPIPE_CALL *runpipe_output_fn)(const char *bytes, int32_t length);

/* How long, in milliseconds, exec_cli goes on delivering after the child has ended
 * while something the child started still holds the output pipe open. */
#define RUNPIPE_DRAIN_MS 2000

/* Runs `application` (a full path; no search path is used) with `arguments`, the text
 * that follows the program's name on its command line, in the folder `working_folder`
 * (NULL or "" for the caller's current folder). The child's standard input is the null
 * device; its standard output and error both reach `output` in chunks of at most 1024
 * bytes, in the order written. `output` is called on the caller's thread only.
 *
 * The child runs as the head of what it starts: on Windows a job object; on POSIX a
 * process group of its own, and every process of the run carries the run's mark in
 * its environment (RUNPIPE_RUN, a list of the runs it belongs to), so that what left
 * the group (setsid) is still known as the run's. Blocks until the child has ended
 * and the output pipe has closed, so what the child's own children write is delivered
 * too. If the pipe is still open RUNPIPE_DRAIN_MS after the child ended (a program it
 * started lives on and keeps the pipe), what the pipe holds is delivered and the call
 * returns. Either way, when the call returns nothing the run started is left running:
 * the job is ended on Windows; on POSIX the group and every process that carries the
 * mark get SIGKILL, also those that closed the pipe or left the group. (Only what
 * removed the mark from its environment, or runs as another user, escapes that.)
 *
 * The call sleeps until output arrives, the child ends or a stop comes, and hands over
 * everything waiting at once. (On a POSIX system without process descriptors,
 * pidfd_open, it looks for the child's end every 20 ms instead.)
 *
 * Returns the child's exit status (on POSIX 128 plus the signal number for a child
 * ended by a signal), or -1 when nothing was started: the pipe or the child could not
 * be created, or the composed command line `"application" arguments` is longer than
 * 511 characters, or `application` is empty or holds a double quote (its surrounding
 * quotes cannot carry one). The callback is never called when -1 comes back that way. */
RUNPIPE_API int32_t RUNPIPE_CALL exec_cli(const char *application, const char *arguments,
                                          const char *working_folder,
                                          runpipe_output_fn output);

/* Asks every child that exec_cli is running in this process, on any thread, to end,
 * together with everything it started, and returns how many runs it asked: 0 when
 * none runs. Callable from any thread and from a signal handler; it never waits. Each
 * exec_cli concerned then returns as usual, after the remaining output, with the
 * child's status. A run that has not yet started its child when the call comes is not
 * reached; ask again if it matters. The table holds 64 runs at a time; a run beyond
 * that works but cannot be stopped.
 *
 * POSIX: the child's process group gets SIGTERM, and SIGKILL if the child has not
 * ended and the pipe closed 5 s later; once the stopped child has ended, whatever is
 * left in its group gets SIGKILL. The status is usually 143 (128 + SIGTERM) or 137
 * (128 + SIGKILL) unless the child handles SIGTERM and exits with a status of its own.
 * A program that left the group (setsid) gets the same SIGTERM through its mark, from
 * the run's loop, and SIGKILL with the rest.
 *
 * Windows: the child's job object is ended at once with TerminateJobObject and status
 * 143. A console program there gets no gentler signal from us, so it cannot tidy up:
 * the tool may leave a temporary file behind, which its next run removes. */
RUNPIPE_API int32_t RUNPIPE_CALL exec_cli_stop(void);

#ifdef __cplusplus
}
#endif

#endif
