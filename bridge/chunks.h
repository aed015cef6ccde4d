/* Handing output on in chunks, shared by both backends. Internal to the library. */
#ifndef RUNPIPE_CHUNKS_H
#define RUNPIPE_CHUNKS_H

#include <stddef.h>
#include <stdint.h>

#include "runpipe.h"

enum { RUNPIPE_CHUNK_SIZE = 1024 };

/* Calls `output` (if any) for `length` bytes in order, at most RUNPIPE_CHUNK_SIZE a call. */
static inline void runpipe_hand_on(const char *bytes, int64_t length, runpipe_output_fn output)
{
    if (output == NULL)
        return;
    for (int64_t at = 0; at < length; at += RUNPIPE_CHUNK_SIZE)
        output(bytes + at, (int32_t)(length - at < RUNPIPE_CHUNK_SIZE ? length - at
                                                                       : RUNPIPE_CHUNK_SIZE));
}

#endif
