// Writes small ISO 9660 images of one root folder: what the demo world's game discs need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace garvo {

struct IsoFile {
    std::string name;     // ISO 9660 name without version: capitals, digits, "_" and one "."
    std::string data;     // the file's first bytes
    uint64_t zeros = 0;   // then this many zero bytes, left as a hole where the disk allows
};

struct IsoLayout {
    std::string volumeId;    // up to 32 bytes
    std::string volumeSetId; // up to 128 bytes
    std::vector<IsoFile> files;
};

// Writes the image to path (replacing a file there); throws 1 when it cannot.
void WriteIso(const IsoLayout &layout, const std::filesystem::path &path);
// The size of the image WriteIso writes for layout.
uint64_t IsoBytes(const IsoLayout &layout);

} // namespace garvo
