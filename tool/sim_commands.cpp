// Set-up commands that build the simulated world for tests and the demo.
#include <cctype>
#include <filesystem>
#include <optional>

#include "commands.h"
#include "gameimage.h"
#include "sim.h"
#include "status.h"
#include "target.h"
#include "textfile.h"

namespace garvo {
namespace {

constexpr uint64_t kDefaultCapacityMb = 40960;
constexpr uint64_t kLargestCapacityMb = 16ull * 1024 * 1024; // 16 TiB
// ISO 9660 keeps a file's size in 32 bits: the padding file stays below 4 GiB.
constexpr unsigned long long kLargestImageMb = 4096;

uint64_t CapacityArg(const Args &args, size_t index)
{
    // 0 stands for "not given", which is why a typed 0 is refused below.
    if (args.size() <= index)
        return 0;
    unsigned long long mb = 0;
    if (!ParseUnsigned(args[index], mb) || mb == 0 || mb > kLargestCapacityMb)
        throw ToolError(kInvalid, "\"" + args[index] + "\" is not a capacity in MB (1.." +
                                      std::to_string(kLargestCapacityMb) + ")");
    return mb;
}

void Resize(Disk &disk, uint64_t mb)
{
    // Changes the object only; the caller has to Save. 0 keeps the present capacity. With images
    // taking 700 MB, 700 is accepted and 699 is not.
    if (mb == 0)
        return;
    if (mb < disk.UsedMb())
        throw ToolError(kNoSpace, Label(disk.target()) + "the images take " +
                                      std::to_string(disk.UsedMb()) + "MB");
    disk.SetCapacityMb(mb);
}

Drive LoadDrive(const std::string &text)
{
    const std::optional<Target> target = ParseDriveName(text);
    if (!target)
        throw ToolError(kBadDeviceName, "\"" + text + "\" is not a drive name such as cd0:");
    std::optional<Drive> drive = Drive::Load(*target);
    if (!drive)
        throw ToolError(kUnknownDevice, text + " no such drive");
    return *drive;
}

// The program file's name: an ISO 9660 file name of letters, digits and "_" with at
// most one ".", not one of the image's other files.
void CheckStartupFileName(const std::string &startup)
{
    // find and rfind agree when there is one dot or none (both npos); "A.B.C" gives 1 and 3 and
    // fails.
    const bool fits = !startup.empty() && startup.size() <= 30 &&
                      startup.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.") ==
                          std::string::npos &&
                      startup.find('.') == startup.rfind('.');
    if (!fits)
        throw ToolError(kInvalid, "\"" + startup + "\" is not a startup ID such as SLES_123.45 "
                                                   "(letters, digits, \"_\", at most one \".\")");
    // Compared in upper case, so "data.bin" is refused as well; the startup text itself is not
    // changed.
    std::string upper = startup;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "SYSTEM.CNF" || upper == "DATA.BIN")
        throw ToolError(kInvalid, "\"" + startup + "\" is a file the image holds already");
}

} // namespace

void SimConsole(const Args &args)
{
    // args[0] is the command word. The lines below read args[1] without another check, so they
    // rely on Usage not returning.
    if (args.size() < 2 || args.size() > 3)
        Usage("sim_console IP [capacity_mb]");
    const Target target = ParseDiskTarget(args[1]);
    if (target.kind != TargetKind::Console)
        throw ToolError(kBadDeviceName, "\"" + args[1] + "\" is not an IP address");
    const uint64_t mb = CapacityArg(args, 2);
    std::optional<Disk> console = Disk::Load(target);
    // A new console is formatted from the start, so OpenFormatted accepts it at once; a capacity
    // of 0 becomes the default here.
    if (!console) {
        Disk::Create(target, true, mb ? mb : kDefaultCapacityMb);
        return;
    }
    // An existing console is switched on again with its images kept.
    Resize(*console, mb);
    // Resize comes first because it can throw; a refused capacity then leaves the stored settings
    // untouched.
    console->SetPowered(true);
    console->Save();
}

void SimDisk(const Args &args)
{
    if (args.size() < 3 || args.size() > 4 || (args[2] != "ps2" && args[2] != "pc"))
        Usage("sim_disk hddN: ps2|pc [capacity_mb]");
    const Target target = ParseDiskTarget(args[1]);
    if (target.kind != TargetKind::Disk)
        throw ToolError(kBadDeviceName, "\"" + args[1] + "\" is not a disk name such as hdd1:");
    const bool ps2 = args[2] == "ps2";
    const uint64_t mb = CapacityArg(args, 3);
    std::optional<Disk> disk = Disk::Load(target);
    // Only this case keeps images: the disk exists, is console-formatted and is asked to stay so.
    // A change to pc, an unformatted disk or a new one goes on to the erasing path below.
    if (disk && disk->formatted() && ps2) {
        Resize(*disk, mb); // stays a console disk: its images stay too
        disk->Save();
        return;
    }
    // A given capacity wins, then the old disk's, then the default: an 80000 MB disk remade
    // without one stays at 80000. It is not compared with the space in use, because the images are
    // erased anyway.
    const uint64_t capacity = mb ? mb : (disk ? disk->capacityMb() : kDefaultCapacityMb);
    Disk fresh = Disk::Create(target, ps2, capacity);
    fresh.EraseImages();
}

void SimDrive(const Args &args)
{
    if (args.size() != 2)
        Usage("sim_drive cdN:");
    const std::optional<Target> target = ParseDriveName(args[1]);
    if (!target)
        throw ToolError(kBadDeviceName, "\"" + args[1] + "\" is not a drive name such as cd0:");
    Drive::Create(*target); // an existing drive is emptied
}

void SimInsert(const Args &args)
{
    if (args.size() != 3)
        Usage("sim_insert cdN: IMAGEFILE");
    Drive drive = LoadDrive(args[1]);
    // drive.conf keeps the path on one line: a line break would split it into two.
    if (args[2].find_first_of("\r\n") != std::string::npos)
        throw ToolError(kInvalid, "the image path holds a line break");
    std::error_code error;
    // canonical fails for a missing file and yields an absolute path, so the stored disc can be
    // found later from another working folder.
    const std::filesystem::path image = std::filesystem::canonical(args[2], error);
    if (error)
        throw ToolError(kFileNotFound, args[2] + ": no such file");
    if (!std::filesystem::is_regular_file(image, error))
        throw ToolError(kUnsupported, args[2] + ": not an image file");
    drive.SetDisc(image.string());
    drive.Save();
}

void SimEject(const Args &args)
{
    if (args.size() != 2)
        Usage("sim_eject cdN:");
    Drive drive = LoadDrive(args[1]);
    // An empty path is the mark of an empty drive, which OpenSource reports as no disc. Ejecting
    // from an empty drive succeeds too.
    drive.SetDisc("");
    drive.Save();
}

void SimRate(const Args &args)
{
    unsigned long long rate = 0;
    if (args.size() != 2)
        Usage("sim_rate BYTES_PER_SECOND");
    if (!ParseUnsigned(args[1], rate))
        throw ToolError(kInvalid, "\"" + args[1] + "\" is not a number of bytes per second");
    SetCopyRate(rate);
}

void SimImage(const Args &args)
{
    const char synopsis[] = "sim_image OUT STARTUP_ID TITLE [--dvd] [--size-mb N]";
    if (args.size() < 4)
        Usage(synopsis);
    GameImage game;
    game.startup = args[2];
    game.title = args[3];
    // Options follow the three fixed arguments in any order, and a repeated --size-mb overrides
    // the earlier one.
    for (size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "--dvd") {
            game.dvd = true;
        } else if (args[i] == "--size-mb" && i + 1 < args.size()) {
            unsigned long long mb = 0;
            // ++i steps onto the option's value, so args[i] in the message is that value and the
            // loop goes on behind it. A --size-mb with nothing after it fails the test above and
            // ends in Usage.
            if (!ParseUnsigned(args[++i], mb) || mb > kLargestImageMb)
                throw ToolError(kInvalid, "\"" + args[i] + "\" is not a size in MB (0.." +
                                              std::to_string(kLargestImageMb) + ")");
            game.sizeMb = mb;
        } else {
            Usage(synopsis);
        }
    }
    CheckStartupFileName(game.startup);
    // Counts bytes, not characters, so a title with multibyte letters reaches the limit sooner.
    if (game.title.size() > 32)
        throw ToolError(kInvalid, "the title \"" + game.title + "\" is longer than a volume label's 32 bytes");
    // The output path is checked before WriteGameImage is entered, so a refused path leaves
    // nothing written.
    WriteGameImage(game, CheckedOutputPath(args[1]));
}

} // namespace garvo
