// Commands that change what a console disk holds, or copy images off it.
#include <filesystem>
#include <optional>

#include "commands.h"
#include "copier.h"
#include "disc.h"
#include "names.h"
#include "sim.h"
#include "sources.h"
#include "status.h"
#include "target.h"

namespace garvo {
namespace {

// Writes the image's data from source onto the disk and records it; on any failure the
// disk holds nothing of it.
void StoreImage(const Disk &disk, ImageRecord record, const ByteSource &source)
{
    // The data file gets its final name before the record is written, so a record is not stored
    // ahead of its data. The record is a copy, which lets Extract pass one that still has the
    // source image's id.
    record.id = disk.NewId();
    PendingFile data(disk.DataPath(record.id), disk.TempPath(record.id));
    CopyData(source, record.bytes, data.file(), CopyRate());
    data.Commit();
    // Once data is committed, its destructor no longer deletes anything, so a failing record has
    // to take the file away here. The ignored error code keeps a failed removal from replacing the
    // first exception.
    try {
        disk.Commit(record);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(disk.DataPath(record.id), ignored);
        throw;
    }
}

// Compares whole megabytes, and an exact fit passes: 700 needed with 700 free is accepted, 701 is
// refused. Callers run it before the copy starts.
void CheckFits(const Disk &disk, const ImageRecord &record)
{
    if (record.Megabytes() > disk.FreeMb())
        throw ToolError(kNoSpace, Label(disk.target()) + "not enough free space (" +
                                      std::to_string(record.Megabytes()) + "MB needed, " +
                                      std::to_string(disk.FreeMb()) + "MB free)");
}

// With no temporary path given, PendingFile makes one beside the target. A file already at path
// stays as it was until Commit, even if the copy fails.
void CopyToFile(const ByteSource &source, uint64_t bytes, const std::filesystem::path &path)
{
    PendingFile file(path);
    CopyData(source, bytes, file.file(), CopyRate());
    file.Commit();
}

} // namespace

void Inject(const Args &args)
{
    // The count includes the command word. Usage does not return, so the indexes up to 3 exist
    // below this check.
    if (args.size() < 4 || args.size() > 6)
        Usage(args[0] + " TARGET \"NAME\" SOURCE [STARTUP] [+FLAGS]");
    const Target target = ParseDiskTarget(args[1]);
    const std::string &name = args[2];
    CheckImageName(name);
    // An empty startup ID or flag text vanishes when the line is split into arguments,
    // so what follows the source is told apart by its form.
    std::optional<std::string> startup, flags;
    for (size_t i = 4; i < args.size(); ++i) {
        // The two optional arguments may come in either order. A second one of the same kind finds
        // its slot filled and is a usage error.
        std::optional<std::string> &slot = LooksLikeFlags(args[i]) ? flags : startup;
        if (slot)
            Usage(args[0] + " TARGET \"NAME\" SOURCE [STARTUP] [+FLAGS]");
        slot = args[i];
    }
    if (startup)
        CheckStartupId(*startup);
    ImageRecord record;
    record.flags = flags ? ParseFlags(*flags) : "";
    // The command word has no other effect than this, apart from the usage text.
    record.media = args[0] == "inject_dvd" ? "DVD" : "CD";
    record.name = name;

    const Disk disk = Disk::OpenFormatted(target);
    // Held until the function ends, so the name check, the space check and the store happen under
    // one lock.
    DiskLock lock(disk);
    // Comes before CheckFits, so that free space is measured after the clean-up.
    disk.RemoveLeftovers();
    if (disk.Find(name))
        throw ToolError(kNameExists, Label(target) + "an image named \"" + name + "\" exists");
    const std::unique_ptr<Disc> disc = OpenSource(args[3]);
    // The second argument is true just when no startup ID was given, the one case in which
    // info.startup is used.
    const GameInfo info = ReadGameInfo(*disc, !startup);
    record.startup = startup ? *startup : info.startup;
    record.bytes = disc->Bytes();
    CheckFits(disk, record);
    StoreImage(disk, record, *disc);
}

void Extract(const Args &args)
{
    if (args.size() != 4)
        Usage("extract TARGET \"NAME\" \"FILE\"");
    const Target target = ParseDiskTarget(args[1]);
    const Disk source = Disk::OpenFormatted(target);
    const std::optional<ImageRecord> image = source.Find(args[2]);
    if (!image)
        throw ToolError(kNoSuchImage, Label(target) + "no image named \"" + args[2] + "\"");
    const FileSource data(source.DataPath(image->id).string());

    // A console destination means a copy from disk to disk; anything that does not parse as one is
    // taken as a file path further down.
    if (const std::optional<ConsoleDestination> dest = ParseConsoleDestination(args[3])) {
        CheckImageName(dest->name);
        const Disk second = Disk::OpenFormatted(dest->target);
        DiskLock lock(second);
        second.RemoveLeftovers();
        if (second.Find(dest->name))
            throw ToolError(kNameExists,
                            Label(dest->target) + "an image named \"" + dest->name + "\" exists");
        // Startup ID, flags, media and size carry over from the source image. The name changes
        // here, the id in StoreImage.
        ImageRecord copy = *image;
        copy.name = dest->name;
        CheckFits(second, copy);
        StoreImage(second, copy, data);
        return;
    }
    // The path is checked while the arguments are evaluated, so a refused one throws before a
    // temporary file exists.
    CopyToFile(data, image->bytes, CheckedOutputPath(args[3]));
}

void Dump(const Args &args)
{
    if (args.size() != 3)
        Usage("dump SOURCE \"FILE\"");
    const std::unique_ptr<Disc> disc = OpenSource(args[1]);
    CopyToFile(*disc, disc->Bytes(), CheckedOutputPath(args[2]));
}

void Delete(const Args &args)
{
    if (args.size() != 3)
        Usage("delete TARGET \"NAME\"");
    const Target target = ParseDiskTarget(args[1]);
    const Disk disk = Disk::OpenFormatted(target);
    // Taken before the search, so that the record found is still the current one when it is
    // removed.
    DiskLock lock(disk);
    const std::optional<ImageRecord> image = disk.Find(args[2]);
    if (!image)
        throw ToolError(kNoSuchImage, Label(target) + "no image named \"" + args[2] + "\"");
    disk.Remove(*image);
}

void Initialize(const Args &args)
{
    if (args.size() != 2)
        Usage("initialize DEVICE");
    // OpenReachable rather than OpenFormatted, since a disk without a format is a valid target
    // here. Save comes last, after the images are erased and the mark is set.
    Disk disk = Disk::OpenReachable(ParseDiskTarget(args[1]));
    DiskLock lock(disk);
    disk.EraseImages();
    disk.SetFormatted(true);
    disk.Save();
}

void PowerOff(const Args &args)
{
    if (args.size() != 2)
        Usage("poweroff TARGET");
    const Target target = ParseDiskTarget(args[1]);
    // Tested before the disk is opened, so a target of another kind gets this error whether or not
    // it can be reached.
    if (target.kind != TargetKind::Console)
        throw ToolError(kNotAllowed, Label(target) + "only a console on the network can be powered off");
    Disk console = Disk::OpenReachable(target);
    console.SetPowered(false);
    console.Save();
}

} // namespace garvo
