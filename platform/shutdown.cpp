#include "shutdown.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QtGlobal>

namespace Shutdown {

namespace {

// The answer reaches the caller through its event loop, as the real one does.
void Refuse(QObject *context, const std::function<void(const QString &)> &refused,
            const QString &reason)
{
    if (!context || !refused)
        return;
    QMetaObject::invokeMethod(context, [refused, reason] { refused(reason); },
                              Qt::QueuedConnection);
}

} // namespace

void PowerOffPc(QObject *context, std::function<void(const QString &reason)> refused)
{
    if (Recorder *active = Recorder::Active()) {
        ++active->calls_;
        if (!active->refusal_.isEmpty())
            Refuse(context, refused, active->refusal_);
        return;
    }
    // The test runner sets this so that nothing under test can ever reach the real call.
    if (qEnvironmentVariableIsSet("GARVO_NO_POWEROFF")) {
        Refuse(context, refused,
               QStringLiteral("Powering off is switched off here (GARVO_NO_POWEROFF is set)."));
        return;
    }
    // The request can block on the system bus or on an authorisation prompt: never on
    // the GUI thread.
    const QPointer<QObject> target(context);
    QThread *request = QThread::create([target, refused] {
        QString reason;
        if (!Os::RequestPowerOff(reason))
            Refuse(target.data(), refused, reason);
    });
    QObject::connect(request, &QThread::finished, request, &QObject::deleteLater);
    request->start();
}

} // namespace Shutdown
