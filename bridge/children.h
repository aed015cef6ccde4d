/* The table of children that exec_cli runs right now, shared by every thread of the
 * process so that exec_cli_stop reaches them all. Internal to the library.
 *
 * A few fixed slots, written only with lock-free atomics: asking may happen inside
 * a signal handler, which can take no lock and allocate nothing. */
#ifndef RUNPIPE_CHILDREN_H
#define RUNPIPE_CHILDREN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { RUNPIPE_CHILD_SLOTS = 64 };

/* Enters a running child (whatever the backend's asker needs to reach it, never 0)
 * and the run's wake-up token. Returns the slot, or -1 when every slot is taken: that run still works but
 * cannot be stopped. */
int runpipe_children_enter(intptr_t child, intptr_t wake);

/* Takes the child out of its slot. Once this returns, no asker is still using the
 * child or the token, so the run may reap the child and close what they name. */
void runpipe_children_leave(int slot);

/* Calls `ask` once for every child entered now and returns how many it called for. */
int32_t runpipe_children_ask(void (*ask)(intptr_t child, intptr_t wake));

#ifdef __cplusplus
}
#endif

#endif
