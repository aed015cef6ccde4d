#pragma once
// The platform's half of the desktop notices (see notices.h).
#include "notices.h"

namespace DesktopNotices::Os {

bool Show(Icon icon, const QString &title, const QString &text, int timeout);
void Close();

} // namespace DesktopNotices::Os
