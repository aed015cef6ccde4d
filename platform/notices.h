#pragma once
// Notices through the desktop's own notification service, for desktops that show no
// tray to hang a balloon on. On Linux that is org.freedesktop.Notifications on the
// session bus, never a bus reached over the network.
#include <QString>
#include <functional>

namespace DesktopNotices {

enum class Icon { None, Information, Warning, Error };

// Shows the notice, replacing the one this program showed before; false when the desktop
// has no notification service.
bool Show(Icon icon, const QString &title, const QString &text, int timeout);
// Takes the notice shown last away, if it is still up.
void Close();

// Tests stand in for the desktop: show answers whether a service took the notice, close
// is told when it is taken away. Empty functions restore the desktop.
struct Hook {
    std::function<bool(Icon, const QString &, const QString &, int)> show;
    std::function<void()> close;
};
void SetHook(const Hook &hook);

// The platform's half, one source file per platform; only Show and Close call it.
namespace Os {
bool Show(Icon icon, const QString &title, const QString &text, int timeout);
void Close();
} // namespace Os

} // namespace DesktopNotices
