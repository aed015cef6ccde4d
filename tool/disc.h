// A disc to read: an image file (ISO, BIN/CUE, NRG) or a real optical drive, read through
// libcdio and libiso9660. Only 2048-byte user data is seen; raw sector layouts stay inside.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace garvo {

// CD images never exceed 80 minutes of 2048-byte sectors; larger ones must be DVDs.
constexpr uint64_t kLargestCdSectors = 360000;
// Volume set ID by which a small image marks itself as a DVD (make-ps2-image --dvd).
constexpr const char *kDvdVolumeSetMark = "PS2DVD";

// Bytes to copy: a disc's data or an image file stored in the sim.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads len bytes at offset (a multiple of 2048, except for plain files); 111 on a
    // read error or when the data ends early.
    virtual void Read(uint64_t offset, void *buffer, size_t len) const = 0;
    // A descriptor to copy the bytes from directly (offsets as in Read), or -1.
    virtual int Fd() const { return -1; }
};

// A plain file read as it is.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string &path); // 120 when it cannot be opened
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;
    void Read(uint64_t offset, void *buffer, size_t len) const override;
    int Fd() const override { return fd_; }

private:
    int fd_;
};

class Disc : public ByteSource {
public:

    // An image file: 120 when missing, 114 for a GI image or anything but a regular file,
    // 111 when no ISO 9660 file system can be read from it.
    static std::unique_ptr<Disc> OpenImage(const std::string &path);
    // A real drive's device node, opened read-only: 112 when it holds no data disc.
    static std::unique_ptr<Disc> OpenDevice(const std::string &device);

    // Size of the disc's data as stored in an image file, in bytes.
    virtual uint64_t Bytes() const = 0;
    virtual bool IsDvd() const = 0;
    // The volume label, trailing blanks removed.
    virtual std::string VolumeId() const = 0;
    // A file of the root folder, or nothing when there is none; 111 when unreadable.
    virtual std::optional<std::string> ReadRootFile(const std::string &name) const = 0;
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

// Keeps libcdio's own warnings off our output, whose shapes are parsed.
void SilenceCdioLog();

} // namespace garvo
