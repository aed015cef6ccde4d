#pragma once
// The operating system's own power-off request, one source file per platform.
#include <QString>

namespace Shutdown::Os {

// An ordinary, not forced, request to power the PC off; it may block until the system
// answers. False when it was refused, with the system's reason.
bool RequestPowerOff(QString &reason);

} // namespace Shutdown::Os
