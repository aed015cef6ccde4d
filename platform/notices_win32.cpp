// Windows always has its notification area; notices go there as balloons.
#include "notices.h"

namespace DesktopNotices::Os {

bool Show(Icon, const QString &, const QString &, int)
{
    return false;
}

void Close() {}

} // namespace DesktopNotices::Os
