// Nero images (NRG): the footer, the chunk framing and the first track's place. Every
// offset and count in the file is checked against the file before it is used.
#pragma once

#include <cstdint>

#include "system.h"

namespace garvo {

enum class NrgCheck { NotNrg, Sound, Damaged };

// Where the first track's data lies, as the track table tells it.
struct NrgTrack {
    uint64_t offset = 0; // bytes into the file
    uint64_t length = 0; // bytes
    bool audio = false;
};

// NotNrg when the file ends in neither footer ("NERO" or "NER5"); Damaged when a chunk
// reaches outside the file, a track table points past the data, "END!" is missing or no
// track is listed. On Sound, first holds the first track.
NrgCheck CheckNrg(const File &file, NrgTrack *first);

} // namespace garvo
