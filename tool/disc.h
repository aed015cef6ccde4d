// A disc to read: an image file (ISO, BIN/CUE, NRG) or a real optical drive. Only the
// 2048-byte user data of its data track is seen; raw sector layouts stay inside.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "iso9660.h"
#include "system.h"

namespace garvo {

// CD images never exceed 80 minutes of 2048-byte sectors; larger ones must be DVDs.
constexpr uint64_t kLargestCdSectors = 360000;
// Volume set ID by which a small image marks itself as a DVD (sim_image --dvd).
constexpr const char *kDvdVolumeSetMark = "PS2DVD";

// Bytes to copy: a disc's data or an image file stored in the sim.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads len bytes at offset (a multiple of 2048, except for plain files); 111 on a
    // read error or when the data ends early.
    virtual void Read(uint64_t offset, void *buffer, size_t len) const = 0;
    // The file to copy the bytes from directly (offsets as in Read), or none.
    virtual const File *Plain() const { return nullptr; }
};

// A plain file read as it is.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string &path); // 120 when it cannot be opened
    void Read(uint64_t offset, void *buffer, size_t len) const override;
    const File *Plain() const override { return &file_; }

private:
    File file_;
};

// Where the 2048-byte sectors of a data track lie in a file.
struct TrackLayout {
    uint64_t start = 0;     // byte offset of sector 0
    uint32_t stride = 2048; // bytes per sector in the file
    uint32_t data = 0;      // offset of the user data in a sector
    bool Plain() const { return start == 0 && stride == kSector; }
};

class Disc final : public ByteSource, public SectorReader {
public:
    // An image file: 120 when missing, 114 for a GI image or anything but a regular file,
    // 111 when no ISO 9660 file system can be read from it.
    static std::unique_ptr<Disc> OpenImage(const std::string &path);
    // A real drive's device, opened read-only: 112 when it holds no data disc.
    static std::unique_ptr<Disc> OpenDevice(const std::string &device);

    // what names the disc in messages; bytes is the data's size as an image file.
    Disc(File file, TrackLayout layout, uint64_t bytes, const std::string &what);

    // Size of the disc's data as stored in an image file, in bytes.
    uint64_t Bytes() const { return bytes_; }
    bool IsDvd() const;
    // The volume label, trailing blanks removed.
    const std::string &VolumeId() const { return volume_.volumeId; }
    // A file of the root folder, or nothing when there is none; 111 when unreadable.
    std::optional<std::string> ReadRootFile(const std::string &name) const;

    void Read(uint64_t offset, void *buffer, size_t len) const override;
    const File *Plain() const override { return layout_.Plain() ? &file_ : nullptr; }
    void ReadSectors(uint64_t lsn, size_t count, char *out) const override;

private:
    File file_;
    TrackLayout layout_;
    uint64_t bytes_;
    Volume volume_;
};

struct GameInfo {
    std::string startup; // empty when not asked for and SYSTEM.CNF has no BOOT2 line
    std::string title;
    bool dvd = false;
};

// The startup ID of a SYSTEM.CNF text: the file named by its BOOT2 line, without folder
// and version ("BOOT2 = cdrom0:\SLES_123.45;1" gives "SLES_123.45").
std::optional<std::string> StartupFromSystemCnf(const std::string &text);

// Reads what makes a PS2 disc: 112 without SYSTEM.CNF; 113 when needStartup and its
// BOOT2 line is missing or unreadable.
GameInfo ReadGameInfo(const Disc &disc, bool needStartup);

} // namespace garvo
