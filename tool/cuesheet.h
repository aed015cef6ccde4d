// The first track of a cue sheet: its data file, mode and where its data starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace garvo {

struct CueTrack {
    std::string bin;        // path of its data file, relative names taken from the sheet's folder
    std::string mode;       // "MODE1/2048", "MODE2/2352", "AUDIO", ... in capitals
    uint64_t startFrame = 0; // INDEX 01 of the track, in sectors from the file's start
};

// Empty when the file is no cue sheet with a track (or cannot be read).
std::optional<CueTrack> ReadCueSheet(const std::string &cuePath);

} // namespace garvo
