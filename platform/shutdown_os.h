#pragma once
// The operating system's own power-off request, one source file per platform.

namespace Shutdown::Os {

// An ordinary, not forced, request to power the PC off. False when it was refused.
bool RequestPowerOff();

} // namespace Shutdown::Os
