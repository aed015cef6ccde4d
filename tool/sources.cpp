/*
 * Turns a SOURCE text into an opened disc: text that is no drive name is an image path, simulated
 * drives are tried first, and real ones come last.
 */
#include "sources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "sim.h"
#include "status.h"
#include "target.h"

namespace garvo {

std::vector<RealDrive> RealDrives()
{
    std::vector<RealDrive> drives;
    if (const char *env = std::getenv("GARVO_REAL_DRIVES"); env && std::string(env) == "0")
        return drives;
    for (int n = 0; n <= 9; ++n) {
        const std::string device = "/dev/sr" + std::to_string(n);
        std::error_code error;
        // A gap in the numbers is skipped, not taken as the end, so sr2 is found without sr1.
        if (!std::filesystem::exists(device, error))
            continue;
        const std::string name = "cd" + std::to_string(9 - n) + ":";
        if (Drive::Load(*ParseDriveName(name)))
            continue;
        drives.push_back({name, device});
    }
    return drives;
}

std::unique_ptr<Disc> OpenSource(const std::string &source)
{
    const std::optional<Target> driveName = ParseDriveName(source);
    if (!driveName)
        return Disc::OpenImage(source);
    if (std::optional<Drive> drive = Drive::Load(*driveName)) {
        // A simulated drive without a disc stops here instead of falling through to a real drive
        // of the same name.
        if (drive->disc().empty())
            throw ToolError(kNotPs2Disc, source + " no disc in the drive");
        return Disc::OpenImage(drive->disc());
    }
    for (const RealDrive &real : RealDrives())
        if (real.name == source)
            return Disc::OpenDevice(real.device);
    throw ToolError(kUnknownDevice, source + " no such drive");
}

} // namespace garvo
