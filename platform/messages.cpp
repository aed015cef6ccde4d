#include "messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace Msg {

namespace {
std::atomic<int> beeps{0};
void (*beep)() = nullptr;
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
    // Only a window closes; a queued call is dropped when its window is destroyed first.
    if (!window || !window->isWidgetType())
        return;
    QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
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
    if (beep)
        beep();
}

void SetBeeper(void (*beeper)())
{
    beep = beeper;
}

int BeepCount()
{
    return beeps.load();
}

} // namespace Msg
