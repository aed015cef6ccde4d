/*
 * Keeps simulated consoles, disks and drives as folders under one root, where the files are the
 * shared state: Load reads settings into an object, setters change only that object, and Save
 * writes it back. For a new image NewId picks the file stem, and Commit later writes the metadata
 * that ForEachImage looks for. Images, Find and UsedMb all rest on ForEachImage, so they read the
 * folder anew on each call. The methods that change images do not take a DiskLock themselves; that
 * is left to their callers.
 */
#include "sim.h"

#include <algorithm>
#include <cstdlib>

#include "copier.h"
#include "status.h"
#include "system.h"
#include "textfile.h"

namespace garvo {
namespace {

fs::path KindFolder(TargetKind kind)
{
    switch (kind) {
    case TargetKind::Console: return "consoles";
    case TargetKind::Disk: return "disks";
    case TargetKind::Drive: return "drives";
    }
    return "drives";
}

fs::path FolderOf(const Target &target) { return SimRoot() / KindFolder(target.kind) / target.id; }

void MakeFolder(const fs::path &dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        throw ToolError(kUnknown, "cannot create " + dir.string() + ": " + error.message());
}

// Number of a "hddN"/"cdN" folder name, for ordering.
int NumberOf(const std::string &id)
{
    // Skips to the first digit, so "hdd12" gives 12 and sorts after "hdd2", which plain text order
    // would reverse. A name without digits gives 0.
    size_t i = 0;
    while (i < id.size() && (id[i] < '0' || id[i] > '9'))
        ++i;
    return i < id.size() ? std::atoi(id.c_str() + i) : 0;
}

bool ParseFlagDigits(const std::string &text)
{
    // Empty text passes, so an image may carry no flags; 0, 9 and anything else outside 1 to 8
    // fails.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '8'; });
}

} // namespace

fs::path SimRoot()
{
    // An empty GARVO_SIM counts as unset. The variable is read on each call; nothing is cached.
    if (const char *env = std::getenv("GARVO_SIM"); env && *env)
        return fs::path(env);
    const fs::path exe = ExecutablePath();
    if (exe.empty())
        return fs::current_path() / "sim";
    return exe.parent_path() / "sim";
}

std::optional<Disk> Disk::Load(const Target &target)
{
    Disk disk(target, FolderOf(target));
    const fs::path conf = disk.dir_ / "disk.conf";
    std::error_code error;
    if (!fs::is_regular_file(conf, error))
        return std::nullopt;
    KeyValues values = ReadKeyValues(conf);
    // Only the exact words count: anything but "yes" is unformatted, and anything but "off" is
    // powered on, which suits attached disks, for which Save writes no power value.
    disk.formatted_ = values["formatted"] == "yes";
    disk.powered_ = values["power"] != "off";
    unsigned long long mb = 0;
    // A capacity that does not parse becomes 0, and FreeMb then reports no room.
    disk.capacityMb_ = ParseUnsigned(values["capacity_mb"], mb) ? mb : 0;
    return disk;
}

Disk Disk::Create(const Target &target, bool formatted, uint64_t capacityMb)
{
    Disk disk(target, FolderOf(target));
    // Making the images folder makes the disk's own folder on the way, which Save needs. Images
    // already there stay, while the settings are replaced without reading the old ones.
    MakeFolder(disk.ImagesDir());
    disk.formatted_ = formatted;
    disk.capacityMb_ = capacityMb;
    disk.powered_ = true;
    disk.Save();
    return disk;
}

Disk Disk::OpenReachable(const Target &target)
{
    std::optional<Disk> disk = Load(target);
    if (!disk)
        throw ToolError(kUnknownDevice, Label(target) + "no such " +
                                            (target.kind == TargetKind::Console ? "console" : "disk"));
    if (!disk->powered_)
        throw ToolError(kServerError, Label(target) + "the console is powered off");
    return *disk;
}

Disk Disk::OpenFormatted(const Target &target)
{
    Disk disk = OpenReachable(target);
    if (!disk.formatted_)
        throw ToolError(kNotPs2Hdd, Label(target) + "not a PlayStation 2 HDD");
    return disk;
}

void Disk::Save() const
{
    KeyValues values;
    values["formatted"] = formatted_ ? "yes" : "no";
    values["capacity_mb"] = std::to_string(capacityMb_);
    if (console())
        values["power"] = powered_ ? "on" : "off";
    WriteKeyValues(dir_ / "disk.conf", values);
}

void Disk::ForEachImage(const std::function<void(const ImageRecord &)> &visit) const
{
    // Only the file stems are gathered and sorted; each record is read when its turn comes.
    std::vector<std::string> ids;
    // A missing images folder sets error and skips the loop, so the disk shows no images.
    std::error_code error;
    for (fs::directory_iterator it(ImagesDir(), error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        if (path.extension() == ".meta")
            ids.push_back(path.stem().string());
    }
    // Text order is also number order while the stems have the six digits NewId pads to.
    std::sort(ids.begin(), ids.end());
    for (const std::string &id : ids) {
        KeyValues values = ReadKeyValues(MetaPath(id));
        ImageRecord record;
        record.id = id;
        unsigned long long bytes = 0;
        if (!HexDecode(values["name"], record.name) || record.name.empty() ||
            !ParseUnsigned(values["bytes"], bytes) || !ParseFlagDigits(values["flags"]))
            continue; // not one of ours (or gone since the folder was read): ignore it
        record.bytes = bytes;
        record.media = values["media"] == "DVD" ? "DVD" : "CD";
        record.startup = values["startup"];
        record.flags = values["flags"];
        visit(record);
    }
}

std::vector<ImageRecord> Disk::Images() const
{
    std::vector<ImageRecord> images;
    ForEachImage([&images](const ImageRecord &record) { images.push_back(record); });
    return images;
}

std::optional<ImageRecord> Disk::Find(const std::string &name) const
{
    for (ImageRecord &record : Images())
        if (record.name == name)
            return record;
    return std::nullopt;
}

uint64_t Disk::UsedMb() const
{
    // Each image is rounded up before adding: two of 1.5 MiB count as 4, not 3.
    uint64_t used = 0;
    for (const ImageRecord &record : Images())
        used += record.Megabytes();
    return used;
}

uint64_t Disk::FreeMb() const { return FreeMb(UsedMb()); }

// The values are unsigned: 100 minus 120 would wrap to a huge number, so an overfull disk gives 0.
uint64_t Disk::FreeMb(uint64_t usedMb) const { return usedMb >= capacityMb_ ? 0 : capacityMb_ - usedMb; }

std::string Disk::NewId() const
{
    unsigned long long highest = 0;
    std::error_code error;
    // Looks at files of any extension, not only .meta, so the number of an unfinished .part is not
    // given out again: with 000007.part as the highest, the result is 000008. Nothing is reserved;
    // until a file with the new stem exists, a second call returns the same id.
    for (fs::directory_iterator it(ImagesDir(), error), end; !error && it != end; it.increment(error)) {
        unsigned long long n = 0;
        std::string stem = it->path().filename().string();
        stem = stem.substr(0, stem.find('.'));
        if (ParseUnsigned(stem, n))
            highest = std::max(highest, n);
    }
    std::string id = std::to_string(highest + 1);
    return std::string(id.size() < 6 ? 6 - id.size() : 0, '0') + id;
}

fs::path Disk::DataPath(const std::string &id) const { return ImagesDir() / (id + ".iso"); }
fs::path Disk::TempPath(const std::string &id) const { return ImagesDir() / (id + ".part"); }
fs::path Disk::MetaPath(const std::string &id) const { return ImagesDir() / (id + ".meta"); }

void Disk::Commit(const ImageRecord &record) const
{
    // The data has to be at DataPath before this runs, since the image is listed from here on. The
    // name is stored in hex, which ForEachImage decodes, so that its bytes cannot disturb the text
    // of the file.
    KeyValues values;
    values["name"] = HexEncode(record.name);
    values["media"] = record.media;
    values["startup"] = record.startup;
    values["flags"] = record.flags;
    values["bytes"] = std::to_string(record.bytes);
    WriteKeyValues(MetaPath(record.id), values);
}

void Disk::Remove(const ImageRecord &record) const
{
    std::error_code error;
    // The metadata goes first: without it the data file is no image any more.
    fs::remove(MetaPath(record.id), error);
    if (error)
        throw ToolError(kUnknown, "cannot delete the image: " + error.message());
    // A failure here is not reported: the image is already gone from the listing, and
    // RemoveLeftovers deletes an .iso without metadata later.
    fs::remove(DataPath(record.id), error);
}

void Disk::EraseImages() const
{
    std::error_code error;
    fs::remove_all(ImagesDir(), error);
    if (error)
        throw ToolError(kUnknown, "cannot erase the disk: " + error.message());
    MakeFolder(ImagesDir());
}

void Disk::RemoveLeftovers() const
{
    // Run this under the disk's lock: a copy in progress has just such a .part, or an .iso whose
    // metadata is still to come.
    std::error_code error;
    // The paths are gathered first, because it is unspecified whether a directory iterator still
    // shows entries deleted during the walk.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(ImagesDir(), error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        const std::string ext = path.extension().string();
        std::error_code ignored;
        if (ext == ".part" || ext.rfind(".tmp", 0) == 0 ||
            (ext == ".iso" && !fs::exists(MetaPath(path.stem().string()), ignored)))
            stale.push_back(path);
    }
    for (const fs::path &path : stale)
        fs::remove(path, error);
}

DiskLock::DiskLock(const Disk &disk)
{
    std::string why;
    // The lock file sits outside the images folder, so EraseImages does not delete it while it is
    // held. The lock lasts as long as file_ stays open, which is as long as this object lives.
    file_ = File::OpenForLock(disk.folder() / "lock", &why);
    if (!file_.IsOpen())
        throw ToolError(kUnknown, "cannot lock " + disk.target().text + ": " + why);
    // Another copy onto the same disk holds the lock; a request to stop ends the wait.
    if (!file_.LockExclusive()) {
        // Throws for a request to stop; coming back from it means the system refused the lock.
        ThrowIfInterrupted();
        throw ToolError(kUnknown, "cannot lock " + disk.target().text);
    }
}

std::optional<Drive> Drive::Load(const Target &target)
{
    Drive drive(target, FolderOf(target));
    std::error_code error;
    if (!fs::is_regular_file(drive.dir_ / "drive.conf", error))
        return std::nullopt;
    drive.disc_ = ReadKeyValues(drive.dir_ / "drive.conf")["disc"];
    return drive;
}

Drive Drive::Create(const Target &target)
{
    Drive drive(target, FolderOf(target));
    MakeFolder(drive.dir_);
    drive.Save();
    return drive;
}

std::vector<Drive> Drive::All()
{
    std::vector<Drive> drives;
    std::error_code error;
    for (fs::directory_iterator it(SimRoot() / "drives", error), end; !error && it != end;
         it.increment(error)) {
        // Folder names lack the colon that ParseDriveName expects, so it is added; names it
        // rejects are passed over.
        if (auto target = ParseDriveName(it->path().filename().string() + ":"))
            if (auto drive = Load(*target))
                drives.push_back(*drive);
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive &a, const Drive &b) { return NumberOf(a.target().id) < NumberOf(b.target().id); });
    return drives;
}

void Drive::Save() const
{
    KeyValues values;
    values["disc"] = disc_;
    WriteKeyValues(dir_ / "drive.conf", values);
}

std::vector<Disk> AttachedDisks()
{
    std::vector<Disk> disks;
    std::error_code error;
    for (fs::directory_iterator it(SimRoot() / "disks", error), end; !error && it != end;
         it.increment(error)) {
        const std::string id = it->path().filename().string();
        if (!IsHddStem(id))
            continue;
        if (auto disk = Disk::Load(Target{TargetKind::Disk, id, id + ":"}))
            disks.push_back(*disk);
    }
    std::sort(disks.begin(), disks.end(), [](const Disk &a, const Disk &b) {
        return NumberOf(a.target().id) < NumberOf(b.target().id);
    });
    return disks;
}

uint64_t CopyRate()
{
    unsigned long long rate = 0;
    return ParseUnsigned(ReadKeyValues(SimRoot() / "settings.conf")["rate"], rate) ? rate : 0;
}

void SetCopyRate(uint64_t bytesPerSecond)
{
    MakeFolder(SimRoot());
    // Starts from the values already stored, so that setting the rate keeps the others.
    KeyValues values = ReadKeyValues(SimRoot() / "settings.conf");
    values["rate"] = std::to_string(bytesPerSecond);
    WriteKeyValues(SimRoot() / "settings.conf", values);
}

bool InsideSim(const fs::path &path)
{
    std::error_code error;
    // weakly_canonical resolves links and dots in the part that exists, so a link leading into the
    // folder is recognised too.
    const fs::path root = fs::weakly_canonical(fs::absolute(SimRoot(), error), error);
    const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
    auto r = root.begin(), t = target.begin();
    // Compares whole components: with the root /a/sim, /a/sim/x is inside and /a/simple is not.
    // The root itself counts as inside, while a shorter path such as /a runs out first and is
    // outside.
    for (; r != root.end(); ++r, ++t) {
        if (r->empty() && std::next(r) == root.end())
            break; // trailing separator
        if (t == target.end() || *r != *t)
            return false;
    }
    return true;
}

fs::path CheckedOutputPath(const std::string &text)
{
    if (text.empty())
        throw ToolError(kFileNotFound, "no file named");
    const fs::path path(text);
    if (InsideSim(path))
        throw ToolError(kNotAllowed, text + ": lies inside the simulated devices' folder");
    std::error_code error;
    // status follows links, so a link to a folder is refused as a folder. A path that does not
    // exist yet passes.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        throw ToolError(kUnsupported, text + ": is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw ToolError(kUnsupported, text + ": is not a plain file");
    return path;
}

} // namespace garvo
