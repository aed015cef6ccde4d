// Commands whose output the program parses by column and marker: keep every shape exact.
#include <memory>

#include "commands.h"
#include "disc.h"
#include "names.h"
#include "output.h"
#include "sim.h"
#include "sources.h"
#include "status.h"
#include "target.h"

namespace garvo {
namespace {

// Text that is already wide enough comes back uncut, so a caller with a strict column must shorten
// it first.
std::string PadRight(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string PadLeft(const std::string &text, size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Rounds up, so a disc with a single byte counts as 1MB, not 0.
uint64_t Megabytes(uint64_t bytes) { return (bytes + kMiB - 1) / kMiB; }

// "[DVD 12MB] SLES_123.45 "Title"" for a drive's disc; always holds "MB".
std::string DiscDescription(const std::string &source)
{
    try {
        const std::unique_ptr<Disc> disc = OpenSource(source);
        std::string text = std::string("[") + (disc->IsDvd() ? "DVD " : "CD ") +
                           std::to_string(Megabytes(disc->Bytes())) + "MB] ";
        // The inner try keeps the size already in text: a disc that opens but holds no game is
        // still listed with its kind and megabytes.
        try {
            const GameInfo info = ReadGameInfo(*disc, true);
            return text + info.startup + " \"" + info.title + "\"";
        } catch (const ToolError &) {
            return text + "not a PlayStation 2 disc";
        }
    } catch (const ToolError &error) {
        // Errors from ReadGameInfo are caught above, so the status here comes from opening the
        // source or asking for its kind or size.
        if (error.status() == kNotPs2Disc)
            return "no disc";
        return "[0MB] unreadable disc";
    }
}

} // namespace

void TeskToc(const Args &args)
{
    if (args.size() != 2)
        Usage("tesk_toc TARGET");
    const Disk disk = Disk::OpenFormatted(ParseDiskTarget(args[1]));
    // One pass over the records, printed as they come: a long list neither waits for its
    // end nor is held whole.
    PrintOut("type     size flags           startup      name\n");
    uint64_t usedMb = 0;
    std::string out;
    disk.ForEachImage([&](const ImageRecord &image) {
        // Columns: type 1-3, size ending at 13, flags 15-30, startup 31-41, name from 44.
        out.clear();
        out += image.media == "DVD" ? "DVD" : "CD ";
        out += ' ';
        out += PadLeft(std::to_string((image.bytes + 1023) / 1024) + "KB", 9);
        out += ' ';
        out += PadRight(FlagText(image.flags), 16);
        out += PadRight(image.startup.substr(0, kStartupColumns), kStartupColumns);
        out += "  ";
        out += image.name;
        out += '\n';
        usedMb += image.Megabytes();
        PrintOut(out);
    });
    out.clear();
    out += "total " + std::to_string(disk.capacityMb()) + "MB, used " + std::to_string(usedMb) +
           "MB, available " + std::to_string(disk.FreeMb(usedMb)) + "MB\n";
    PrintOut(out);
}

void Query(const Args &args)
{
    if (args.size() != 1)
        Usage("query");
    // The whole answer is gathered and printed once at the end, so an error on the way leaves no
    // partial list in the output.
    std::string out;
    for (const Disk &disk : AttachedDisks()) {
        const std::string size = "[" + std::to_string(disk.capacityMb()) + "MB]";
        if (disk.formatted()) {
            const std::vector<ImageRecord> images = disk.Images();
            uint64_t usedMb = 0;
            for (const ImageRecord &image : images)
                usedMb += image.Megabytes();
            out += "\t" + disk.target().text + "  " + size + ", formatted Playstation 2 HDD, " +
                   std::to_string(images.size()) + (images.size() == 1 ? " image, " : " images, ") +
                   std::to_string(disk.FreeMb(usedMb)) + "MB free\n";
        } else {
            out += "\t" + disk.target().text + "  " + size + " PC disk, not formatted for Playstation 2\n";
        }
    }
    // An empty simulated drive is known from its own record and isn't opened; a real drive has to
    // be tried.
    for (const Drive &drive : Drive::All())
        out += "\t" + drive.target().text + "  " +
               (drive.disc().empty() ? std::string("no disc") : DiscDescription(drive.target().text)) + "\n";
    for (const RealDrive &drive : RealDrives())
        out += "\t" + drive.name + "  " + DiscDescription(drive.name) + " (" + drive.device + ")\n";
    PrintOut(out);
}

void CdvdInfo(const Args &args)
{
    if (args.size() < 2)
        Usage("cdvd_info SOURCE");
    // The program passes a file path unquoted, so a path with blanks arrives in pieces.
    std::string source = args[1];
    for (size_t i = 2; i < args.size(); ++i)
        source += " " + args[i];
    const std::unique_ptr<Disc> disc = OpenSource(source);
    const GameInfo info = ReadGameInfo(*disc, true);
    std::string answer = "\"" + info.startup + "\" \"" + info.title + "\"";
    // A disc in a drive tells its size too, which nothing else can find out; an image
    // file's size is the file's own.
    if (ParseDriveName(source))
        answer += " " + std::to_string((disc->Bytes() + 1023) / 1024) + "KB";
    PrintOut(answer + "\n");
}

} // namespace garvo
