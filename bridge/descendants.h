/* Every process a run starts, and whatever those start, inherits the run's mark in its
 * environment (RUNPIPE_RUN); when the run ends or is stopped, the processes carrying the
 * mark are ended, also those that left the process group. Internal to the library. */
#ifndef RUNPIPE_DESCENDANTS_H
#define RUNPIPE_DESCENDANTS_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    char token[64];  /* unique to the run: this process, a serial, the time */
    char *entry;     /* "RUNPIPE_RUN=<marks of enclosing runs>:<token>" */
    char **environment; /* this process's environment with the entry in it */
} runpipe_mark;

/* Makes a new mark and the environment for the run's child. Returns 0, or -1 when
 * memory ran out (then nothing needs freeing). */
int runpipe_mark_make(runpipe_mark *mark);
void runpipe_mark_free(runpipe_mark *mark);

/* Sends `signal_number` to every process of this user that carries the mark, and
 * returns how many of them it had not signalled before in this sweep; `child` is the
 * run's own process, skipped (the run reaps it), and no process started before it can
 * carry the mark. */
int runpipe_signal_marked(const runpipe_mark *mark, int signal_number, pid_t child);

/* Ends every process that carries the mark, looking again until no new one turns up. */
void runpipe_end_marked(const runpipe_mark *mark, pid_t child);

#ifdef __cplusplus
}
#endif

#endif
