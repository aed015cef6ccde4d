/*
 * Routes each notice call to the installed hook, or to the platform's half while the hook's show
 * is empty.
 */
#include "notices.h"

namespace DesktopNotices {

namespace {

Hook &Installed()
{
    static Hook hook;
    return hook;
}

} // namespace

void SetHook(const Hook &hook)
{
    Installed() = hook;
}

bool Show(Icon icon, const QString &title, const QString &text, int timeout)
{
    if (Installed().show)
        return Installed().show(icon, title, text, timeout);
    return Os::Show(icon, title, text, timeout);
}

void Close()
{
    // The test is on show, not close: a hook without close still keeps the call from Os::Close.
    if (Installed().show) {
        if (Installed().close)
            Installed().close();
        return;
    }
    Os::Close();
}

} // namespace DesktopNotices
