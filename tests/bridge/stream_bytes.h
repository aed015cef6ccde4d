/* The byte sequence that runpipe_child's "stream" writes and the tests check: it does
 * not repeat within any size a test uses, so a lost, doubled or swapped chunk shows. */
#ifndef RUNPIPE_STREAM_BYTES_H
#define RUNPIPE_STREAM_BYTES_H

#include <stdint.h>

#define RUNPIPE_STREAM_SEED 20260101u

static inline char runpipe_stream_byte(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return (char)(*state >> 24);
}

#endif
