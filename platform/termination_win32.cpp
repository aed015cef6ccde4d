#include "termination.h"

namespace Termination {

// A Windows program without a console gets no such request; closing it is the way.
void QuitOnRequest() {}

int EndingSignal(int /*exitStatus*/)
{
    return 0;
}

} // namespace Termination
