// The simulated world: consoles on the "network", disks attached to the PC and optical
// drives, each a folder under the sim root whose name comes from a validated target.
// Images are stored under generated file names; their names live in metadata files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system.h"
#include "target.h"

namespace garvo {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1024 * 1024;

// $GARVO_SIM, else sim/ beside the executable.
fs::path SimRoot();

struct ImageRecord {
    std::string id;      // file stem in the images folder
    std::string name;    // any bytes but CR and LF, up to 32
    std::string media;   // "CD" or "DVD"
    std::string startup; // startup ID
    std::string flags;   // the mode digits, ascending, e.g. "13"
    uint64_t bytes = 0;

    // Space the image takes on the disk: whole MiB.
    uint64_t Megabytes() const { return (bytes + kMiB - 1) / kMiB; }
};

// A console's disk or a disk attached to the PC.
class Disk {
public:
    // The disk of the target, or empty when the sim has none of that name.
    static std::optional<Disk> Load(const Target &target);
    // Makes the folder if needed and writes the settings.
    static Disk Create(const Target &target, bool formatted, uint64_t capacityMb);

    // Loads the disk for work on its images: 105 when absent, 117 when its console is
    // powered off, 101 when it is not console-formatted.
    static Disk OpenFormatted(const Target &target);
    // Like OpenFormatted, but an unformatted disk is fine (initialize).
    static Disk OpenReachable(const Target &target);

    const Target &target() const { return target_; }
    bool console() const { return target_.kind == TargetKind::Console; }
    bool formatted() const { return formatted_; }
    uint64_t capacityMb() const { return capacityMb_; }

    void SetFormatted(bool formatted) { formatted_ = formatted; }
    void SetPowered(bool powered) { powered_ = powered; }
    void SetCapacityMb(uint64_t mb) { capacityMb_ = mb; }
    void Save() const;

    std::vector<ImageRecord> Images() const;
    // The images in the order Images() gives, each read once and handed on at once, so
    // a listing needs no room for all of them.
    void ForEachImage(const std::function<void(const ImageRecord &)> &visit) const;
    std::optional<ImageRecord> Find(const std::string &name) const;
    uint64_t UsedMb() const;
    uint64_t FreeMb() const;
    // The free space when the images take usedMb.
    uint64_t FreeMb(uint64_t usedMb) const;

    // A fresh file stem for a new image.
    std::string NewId() const;
    fs::path DataPath(const std::string &id) const;
    fs::path TempPath(const std::string &id) const;
    // Writing the metadata is the moment the image comes into being.
    void Commit(const ImageRecord &record) const;
    void Remove(const ImageRecord &record) const;
    void EraseImages() const;
    // Removes what an interrupted writer that could not clean up (killed) left behind.
    void RemoveLeftovers() const;

    fs::path folder() const { return dir_; }

private:
    Disk(Target target, fs::path dir) : target_(std::move(target)), dir_(std::move(dir)) {}
    fs::path ImagesDir() const { return dir_ / "images"; }
    fs::path MetaPath(const std::string &id) const;

    Target target_;
    fs::path dir_;
    bool formatted_ = false;
    bool powered_ = true;
    uint64_t capacityMb_ = 0;
};

// Holds an exclusive lock on one disk while images are added or removed.
class DiskLock {
public:
    explicit DiskLock(const Disk &disk);

private:
    File file_;
};

// A simulated optical drive: empty, or holding the path of an image file.
class Drive {
public:
    static std::optional<Drive> Load(const Target &target);
    static Drive Create(const Target &target);
    // Every simulated drive, ordered by number.
    static std::vector<Drive> All();

    const Target &target() const { return target_; }
    const std::string &disc() const { return disc_; }
    void SetDisc(const std::string &path) { disc_ = path; }
    void Save() const;

private:
    Drive(Target target, fs::path dir) : target_(std::move(target)), dir_(std::move(dir)) {}
    Target target_;
    fs::path dir_;
    std::string disc_;
};

// Every simulated disk attached to the PC, ordered by number.
std::vector<Disk> AttachedDisks();

// Bytes per second for copies; 0 is unthrottled.
uint64_t CopyRate();
void SetCopyRate(uint64_t bytesPerSecond);

// True when path (which need not exist yet) would lie inside the sim folder.
bool InsideSim(const fs::path &path);
// An image file a command writes: never inside the sim folder (115), never a folder, and
// never a device, pipe or socket (114), which the finished file would replace by a plain
// file; an empty text is 120.
fs::path CheckedOutputPath(const std::string &text);

} // namespace garvo
