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

/* Runs `application` (a full path; no search path is used) with `arguments`, the text
 * that follows the program's name on its command line, in the folder `working_folder`
 * (NULL or "" for the caller's current folder). The child's standard input is the null
 * device; its standard output and error both reach `output` in chunks of at most 1024
 * bytes, in the order written. Blocks until the child has ended and everything it
 * wrote has been delivered; a grandchild that goes on writing into the inherited pipe
 * keeps the call delivering for as long as it does.
 *
 * On POSIX the call wakes as soon as output arrives or the child ends (where the
 * system offers no process descriptor, pidfd_open, it looks every 20 ms instead) and
 * hands over everything waiting at once. On Windows it looks every 20 ms, or at once
 * when the child ends, and hands over all that the pipe holds.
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
 * and returns how many it asked: 0 when none runs. Callable from any thread and from
 * a signal handler; it never waits. Each exec_cli concerned then returns as usual,
 * after the child's remaining output, with the child's status. A run that has not yet
 * started its child when the call comes is not reached; ask again if it matters. The
 * table holds 64 runs at a time; a run beyond that works but cannot be stopped.
 *
 * POSIX: the child gets SIGTERM, and SIGKILL if it has not ended 5 s later, so its
 * status is usually 143 (128 + SIGTERM) or 137 (128 + SIGKILL) unless it handles
 * SIGTERM and exits with a status of its own. Only the child is signalled, not
 * programs it started.
 *
 * Windows: the child is ended at once with TerminateProcess and status 143. A console
 * program there gets no gentler signal from us, so it cannot tidy up: the tool may
 * leave a temporary file behind, which its next run removes. */
RUNPIPE_API int32_t RUNPIPE_CALL exec_cli_stop(void);

#ifdef __cplusplus
}
#endif

#endif
