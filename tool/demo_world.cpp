// The demo world of garvo_gui --demo, made by the tool itself so that neither a shell nor
// an image maker is needed: a console at 192.168.0.10 with three games, a console disk
// hdd1: with one, a plain PC disk hdd0:, drive cd0: holding a game disc, an empty cd1:,
// and demo images (ISO, BIN/CUE, NRG) in demo/.
#include <filesystem>
#include <fstream>
#include <string>

#include "commands.h"
#include "gameimage.h"
#include "sim.h"
#include "status.h"
#include "system.h"
#include "target.h"

namespace garvo {
namespace {

// Big enough that a copy at the demo's rate can be watched.
constexpr uint64_t kGameMb = 6;
// About three seconds for one image.
constexpr uint64_t kDemoRate = 2 * kMiB;

struct Game {
    const char *startup;
    const char *title;
    bool dvd;
};

void WriteGame(const Game &game, const fs::path &path)
{
    WriteGameImage({game.startup, game.title, game.dvd, kGameMb}, path);
}

void Install(const Disk &disk, const Game &game, const std::string &name, const std::string &flags)
{
    ImageRecord record;
    record.id = disk.NewId();
    record.name = name;
    record.media = game.dvd ? "DVD" : "CD";
    record.startup = game.startup;
    record.flags = flags;
    WriteGame(game, disk.DataPath(record.id));
    std::error_code error;
    record.bytes = fs::file_size(disk.DataPath(record.id), error);
    if (error)
        throw ToolError(kUnknown, "cannot read back " + disk.DataPath(record.id).string());
    disk.Commit(record);
}

void WriteFile(const fs::path &path, const std::string &bytes)
{
    File file = File::CreateNew(path, nullptr, nullptr);
    std::string why;
    if (!file.IsOpen() || !file.WriteAll(bytes.data(), bytes.size(), &why) || !file.Close(&why))
        throw ToolError(kUnknown, "cannot write " + path.string() + ": " + why);
}

std::string BigEndian32(uint64_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (8 * (3 - i)) & 0xff);
    return out;
}

// The ISO as a Nero image of one 2048-byte track-at-once track, appended to the ISO's
// own bytes: ETNF, SINF and END! chunks and the "NERO" footer pointing at them.
void AppendNrgFooter(const fs::path &path)
{
    std::error_code error;
    const uint64_t size = fs::file_size(path, error);
    const std::string tail = "ETNF" + BigEndian32(20) + BigEndian32(0) + BigEndian32(size) + BigEndian32(0) +
                             BigEndian32(0) + BigEndian32(0) + "SINF" + BigEndian32(4) + BigEndian32(1) + "END!" +
                             BigEndian32(0) + "NERO" + BigEndian32(size);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << tail;
    out.close();
    if (error || out.fail())
        throw ToolError(kUnknown, "cannot write " + path.string());
}

void MakeDemoImages(const fs::path &demo)
{
    WriteGame({"SLES_520.01", "ISLAND DEMO", true}, demo / "Island Demo.iso");
    WriteGame({"SLUS_210.02", "CASTLE DEMO", false}, demo / "Castle Demo.bin");
    WriteFile(demo / "Castle Demo.cue",
              "FILE \"Castle Demo.bin\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n");
    WriteGame({"SCUS_970.03", "KARTS DEMO", false}, demo / "Karts Demo.nrg");
    AppendNrgFooter(demo / "Karts Demo.nrg");
    WriteGame({"SLES_530.04", "DRIVE DEMO", true}, demo / "Drive Demo.iso");
}

} // namespace

void SimDemo(const Args &args)
{
    if (args.size() != 1)
        Usage("sim_demo");
    const fs::path root = SimRoot();
    std::error_code error;
    if (fs::exists(root, error) && !fs::is_empty(root, error))
        throw ToolError(kUnknown, root.string() + " is not empty; the demo world needs a fresh folder");
    const fs::path demo = root / "demo";
    fs::create_directories(demo, error);
    if (error)
        throw ToolError(kUnknown, "cannot create " + demo.string() + ": " + error.message());

    const Disk console = Disk::Create(ParseDiskTarget("192.168.0.10"), true, 40960);
    Install(console, {"SLES_501.23", "DEMO RACER", false}, "Demo Racer", "1");
    Install(console, {"SLUS_203.45", "SPACE DEMO", true}, "Space Demo", "13");
    Install(console, {"SCES_512.34", "PUZZLE DEMO", false}, "Puzzle Demo", "");
    const Disk attached = Disk::Create(ParseDiskTarget("hdd1:"), true, 8000);
    Install(attached, {"SLPM_650.01", "ARCADE DEMO", false}, "Arcade Demo", "2");
    Disk::Create(ParseDiskTarget("hdd0:"), false, 250000);

    MakeDemoImages(demo);
    Drive full = Drive::Create(*ParseDriveName("cd0:"));
    full.SetDisc(fs::absolute(demo / "Drive Demo.iso").string());
    full.Save();
    Drive::Create(*ParseDriveName("cd1:"));
    SetCopyRate(kDemoRate);
}

} // namespace garvo
