#include "messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace Msg {

namespace {
std::atomic<int> beeps{0};
}

void SendMessage(QObject *window, int number)
{
    if (!window || number == 0)
        return;
    TMessage message(number);
    QCoreApplication::sendEvent(window, &message);
}

void PostMessage(QObject *window, int number)
{
    if (!window || number == 0)
        return;
    QCoreApplication::postEvent(window, new TMessage(number));
}

void PostClose(QObject *window)
{
    auto *widget = qobject_cast<QWidget *>(window);
    if (!widget)
        return;
    // The widget is the context: a window destroyed before the loop gets here is skipped.
    QMetaObject::invokeMethod(widget, [widget] { widget->close(); }, Qt::QueuedConnection);
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

void WaitForMessages()
{
    // Some event dispatchers return from the wait once woken without delivering what
    // woke them; the second pass hands out whatever is pending by then.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

void Sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void MessageBeep()
{
    ++beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int BeepCount()
{
    return beeps.load();
}

} // namespace Msg
