/*
 * Turns a short description of a game into an ISO layout of a boot text, a small program file and
 * optional padding, and hands it to WriteIso.
 */
#include "gameimage.h"

#include <algorithm>
#include <cctype>

#include "isowriter.h"
#include "sim.h"

namespace garvo {

void WriteGameImage(const GameImage &game, const std::filesystem::path &path)
{
    IsoLayout layout;
    layout.volumeId = game.title;
    layout.volumeSetId = game.dvd ? "PS2DVD" : "";
    layout.files.push_back({"SYSTEM.CNF",
                          "BOOT2 = cdrom0:\\" + game.startup + ";1\r\nVER = 1.00\r\nVMODE = PAL\r\n", 0});
    // ISO 9660 names are capitals; SYSTEM.CNF keeps the startup ID as given.
    std::string file = game.startup;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    layout.files.push_back({file, "stand-in program of " + game.title + "\n", 0});
    const uint64_t bytes = game.sizeMb * kMiB;
    // IsoBytes already counts the fixed sectors and both files, so the padding fills exactly what
    // is left; a size of 0 or one already reached adds none.
    if (bytes > IsoBytes(layout))
        layout.files.push_back({"DATA.BIN", "", bytes - IsoBytes(layout)});
    WriteIso(layout, path);
}

} // namespace garvo
