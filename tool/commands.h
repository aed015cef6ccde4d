// The tool's commands. Each gets the whole argument list (the command word first) and
// either returns having done its work or throws a ToolError.
#pragma once

#include <string>
#include <vector>

namespace garvo {

using Args = std::vector<std::string>;

// Console work (console_commands.cpp).
void Inject(const Args &args); // inject_cd, inject_dvd
void Extract(const Args &args);
void Dump(const Args &args);
void Delete(const Args &args);
void Initialize(const Args &args);
void PowerOff(const Args &args);

// Listings (listings.cpp).
void TeskToc(const Args &args);
void Query(const Args &args);
void CdvdInfo(const Args &args);

// Setting up the simulated world (sim_commands.cpp).
void SimConsole(const Args &args);
void SimDisk(const Args &args);
void SimDrive(const Args &args);
void SimInsert(const Args &args);
void SimEject(const Args &args);
void SimRate(const Args &args);
// A small PS2 game image file (sim_commands.cpp).
void SimImage(const Args &args);
// The demo world (demo_world.cpp).
void SimDemo(const Args &args);

// Throws the usage error for a command called with the wrong arguments.
[[noreturn]] void Usage(const std::string &synopsis);

} // namespace garvo
