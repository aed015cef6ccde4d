// A small PS2 game image: what the demo world and the tests' discs are made of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace garvo {

struct GameImage {
    std::string startup; // startup ID, also the program file's name
    std::string title;   // the volume label
    bool dvd = false;    // marked as a DVD by its volume set ID
    uint64_t sizeMb = 0; // padded with zeros to exactly this size; 0 for none
};

// Writes the image to path, replacing a file there; throws a ToolError when it cannot.
// SYSTEM.CNF boots the program file; the padding is a zero-filled DATA.BIN.
void WriteGameImage(const GameImage &game, const std::filesystem::path &path);

} // namespace garvo
