// Desktop notices over org.freedesktop.Notifications on the session bus.
#include "notices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace DesktopNotices::Os {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// The id the service gave the notice shown last; 0 while there is none.
uint lastId = 0;

// A session bus reached over TCP would carry the notice off the machine.
bool LocalBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return !address.contains("tcp:");
}

QString IconName(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QStringLiteral("dialog-information");
    case Icon::Warning: return QStringLiteral("dialog-warning");
    case Icon::Error: return QStringLiteral("dialog-error");
    case Icon::None: break;
    }
    return QString();
}

} // namespace

bool Show(Icon icon, const QString &title, const QString &text, int timeout)
{
    // A program drawn off screen has no desktop to tell.
    if (!LocalBus() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(Service).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service,
                                                       QStringLiteral("Notify"));
    // Very short balloon times are meant for the tray's own minimum; let the desktop
    // choose its usual time for those.
    const int expire = timeout >= 1000 ? timeout : -1;
    call << QCoreApplication::applicationName() << lastId << IconName(icon) << title << text
         << QStringList() << QVariantMap() << expire;
    // Never wait on the desktop: the answer only tells which notice to replace next.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [](QDBusPendingCallWatcher *done) {
                         const QDBusPendingReply<uint> reply = *done;
                         if (!reply.isError())
                             lastId = reply.value();
                         done->deleteLater();
                     });
    return true;
}

void Close()
{
    if (lastId == 0 || !LocalBus())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service,
                                                       QStringLiteral("CloseNotification"));
    call << lastId;
    bus.asyncCall(call);
    lastId = 0;
}

} // namespace DesktopNotices::Os
