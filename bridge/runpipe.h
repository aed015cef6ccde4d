/* runpipe: start a console program with its standard output and standard error
 * piped back, and hand that output to the caller in chunks while it runs.
 *
 * The whole run happens inside one call on the caller's thread; the library keeps
 * no state between calls and starts no threads. */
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
 * exported name undecorated: "exec_cli", ordinal 1. */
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
 * device; its standard output and error both reach `output`, at most one chunk of at
 * most 1024 bytes per 20 ms pass. Blocks until the child has ended and everything it
 * wrote has been delivered.
 *
 * Returns the child's exit status (on POSIX 128 plus the signal number for a child
 * ended by a signal), or -1 when nothing was started: the pipe or the child could not
 * be created, or the composed command line `"application" arguments` is longer than
 * 511 characters, or `application` is empty or holds a double quote (its surrounding
 * quotes cannot carry one). The callback is never called when -1 comes back that way. */
RUNPIPE_API int32_t RUNPIPE_CALL exec_cli(const char *application, const char *arguments,
                                          const char *working_folder,
                                          runpipe_output_fn output);

#ifdef __cplusplus
}
#endif

#endif
