#include "children.h"

#include <stdatomic.h>

typedef struct {
    atomic_int taken;      /* 1 while a run owns the slot */
    atomic_intptr_t child; /* 0 while there is nothing to ask */
    atomic_intptr_t wake;
    atomic_int askers;     /* askers reading child and wake right now */
} child_slot;

static child_slot slots[RUNPIPE_CHILD_SLOTS];

int runpipe_children_enter(intptr_t child, intptr_t wake)
{
    for (int i = 0; i < RUNPIPE_CHILD_SLOTS; ++i) {
        int free_slot = 0;
        if (atomic_compare_exchange_strong(&slots[i].taken, &free_slot, 1)) {
            atomic_store(&slots[i].wake, wake);
            atomic_store(&slots[i].child, child);
            return i;
        }
    }
    return -1;
}

void runpipe_children_leave(int slot)
{
    if (slot < 0)
        return;
    /* Both sides use sequentially consistent operations: either an asker sees the
     * child gone, or this sees the asker and waits for it, which only takes as long
     * as one kill or TerminateProcess. */
    atomic_store(&slots[slot].child, 0);
    while (atomic_load(&slots[slot].askers) != 0) {
    }
    atomic_store(&slots[slot].wake, 0);
    atomic_store(&slots[slot].taken, 0);
}

int32_t runpipe_children_ask(void (*ask)(intptr_t child, intptr_t wake))
{
    int32_t asked = 0;
    for (int i = 0; i < RUNPIPE_CHILD_SLOTS; ++i) {
        atomic_fetch_add(&slots[i].askers, 1);
        intptr_t child = atomic_load(&slots[i].child);
        if (child != 0) {
            ask(child, atomic_load(&slots[i].wake));
            ++asked;
        }
        atomic_fetch_sub(&slots[i].askers, 1);
    }
    return asked;
}
