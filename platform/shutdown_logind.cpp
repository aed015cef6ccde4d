#include "shutdown_os.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace Shutdown::Os {

bool RequestPowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // interactive: the desktop may ask the user to authorise; inhibitors are honoured.
    call << true;
    const QDBusMessage reply = bus.call(call, QDBus::Block);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace Shutdown::Os
