#include "shutdown.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace Shutdown::Os {

bool RequestPowerOff(QString &reason)
{
    // A connection of this thread's own: the request runs off the GUI thread.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus,
                                                        QStringLiteral("garvo-poweroff"));
    if (!bus.isConnected()) {
        reason = QStringLiteral("The system bus cannot be reached: ") + bus.lastError().message();
        QDBusConnection::disconnectFromBus(QStringLiteral("garvo-poweroff"));
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // interactive: the desktop may ask the user to authorise; inhibitors are honoured.
    call << true;
    // An authorisation prompt may stand for a while before the user answers.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5 * 60 * 1000);
    const bool taken = reply.type() == QDBusMessage::ReplyMessage;
    if (!taken)
        reason = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    QDBusConnection::disconnectFromBus(QStringLiteral("garvo-poweroff"));
    return taken;
}

} // namespace Shutdown::Os
