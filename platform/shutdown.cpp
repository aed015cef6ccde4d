#include "shutdown.h"

#include "shutdown_os.h"

#include <QtGlobal>

namespace Shutdown {

namespace {
Recorder *active = nullptr;
}

Recorder::Recorder() : previous_(active)
{
    active = this;
}

Recorder::~Recorder()
{
    if (active == this)
        active = previous_;
}

bool PowerOffPc()
{
    if (active) {
        ++active->calls_;
        return true;
    }
    // The test runner sets this so that nothing under test can ever reach the real call.
    if (qEnvironmentVariableIsSet("GARVO_NO_POWEROFF"))
        return false;
    return Os::RequestPowerOff();
}

} // namespace Shutdown
