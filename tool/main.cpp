// garvo: the stand-in console tool. It works on simulated consoles, disks and drives kept
// in a folder and opens no connection of any kind; see README.md beside this file.
#include <cstring>
#include <map>
#include <new>

#include "commands.h"
#include "output.h"
#include "status.h"
#include "system.h"

namespace garvo {

// Ends the calling command by exception; main prints the text and returns kUnknown.
[[noreturn]] void Usage(const std::string &synopsis)
{
    throw ToolError(kUnknown, "usage: garvo " + synopsis);
}

namespace {

using Command = void (*)(const Args &);

const std::map<std::string, Command> &Commands()
{
    static const std::map<std::string, Command> commands = {
        {"inject_cd", Inject},       {"inject_dvd", Inject},   {"extract", Extract},
        {"dump", Dump},              {"delete", Delete},       {"initialize", Initialize},
        {"poweroff", PowerOff},      {"tesk_toc", TeskToc},    {"query", Query},
        {"cdvd_info", CdvdInfo},     {"sim_console", SimConsole}, {"sim_disk", SimDisk},
        {"sim_drive", SimDrive},     {"sim_insert", SimInsert}, {"sim_eject", SimEject},
        {"sim_rate", SimRate},       {"sim_demo", SimDemo},    {"sim_image", SimImage},
    };
    return commands;
}

const char kHelp[] =
    "usage: garvo COMMAND ARGUMENTS\n"
    "  inject_cd|inject_dvd TARGET \"NAME\" SOURCE [STARTUP] [+FLAGS]\n"
    "  extract TARGET \"NAME\" \"FILE\"     dump SOURCE \"FILE\"\n"
    "  delete TARGET \"NAME\"   initialize DEVICE   poweroff TARGET\n"
    "  tesk_toc TARGET   query   cdvd_info SOURCE\n"
    "  sim_console IP [MB]   sim_disk hddN: ps2|pc [MB]   sim_drive cdN:\n"
    "  sim_insert cdN: IMAGEFILE   sim_eject cdN:   sim_rate BYTES_PER_SECOND\n"
    "  sim_demo   sim_image OUT STARTUP_ID TITLE [--dvd] [--size-mb N]\n";

} // namespace
} // namespace garvo

// Runs one command per process. A handler reports failure only by throwing: a normal return
// becomes kOk, and the catch blocks turn exceptions into the exit status.
int main(int argc, char **argv)
{
    using namespace garvo;
    // Declared before the other locals and outside the try block, so it is destroyed last and
    // writes pending output on each return below, after a caught error too.
    const FlushAtEnd flush;
    Args args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "help") {
        PrintOut(kHelp);
        // Help that was asked for is a success; a call without arguments prints the same text but
        // counts as an error.
        return args.empty() ? kUnknown : kOk;
    }
    // A failed disc query must not print a line that could pass for its answer.
    const bool quietErrors = args[0] == "cdvd_info" && ErrorJoinsParsedOutput();
    InstallStopHandlers(kBadIsoFs, quietErrors);
    try {
        const auto found = Commands().find(args[0]);
        if (found == Commands().end())
            throw ToolError(kUnknown, "unknown command \"" + args[0] + "\"; garvo --help lists them");
        // The command's name stays at index 0, so a handler finds its first real argument at
        // args[1].
        found->second(args);
        return kOk;
    } catch (const ToolError &error) {
        // Only the message is withheld; the exit status still tells the caller what went wrong.
        if (!quietErrors)
            PrintErr("garvo: " + std::string(error.what()) + "\n");
        return error.status();
    } catch (const std::bad_alloc &) {
        // This handler must stand ahead of the one for std::exception, the base class, which would
        // otherwise take the error and return kUnknown.
        if (!quietErrors)
            PrintErr("garvo: out of memory\n");
        return kOutOfMemory;
    } catch (const std::exception &error) {
        if (!quietErrors)
            PrintErr("garvo: " + std::string(error.what()) + "\n");
        return kUnknown;
    }
}
