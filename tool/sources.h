// What a SOURCE argument names: a simulated drive, a real optical drive of this machine,
// or an image file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disc.h"

namespace garvo {

// A real optical drive, named for the tool: /dev/sr0 is "cd9:", /dev/sr1 "cd8:" and so on,
// so that they stay clear of the simulated drives, which count up from cd0:. A simulated
// drive of the same name hides the real one. GARVO_REAL_DRIVES=0 hides them all.
struct RealDrive {
    std::string name;   // "cd9:"
    std::string device; // "/dev/sr0"
};
std::vector<RealDrive> RealDrives();

// Opens a drive's disc (105 for an unknown drive, 112 for an empty one) or an image file.
std::unique_ptr<Disc> OpenSource(const std::string &source);

} // namespace garvo
