#pragma once
// Window messages: the numbers the windows exchange, carried as QEvent types with
// exactly those numbers. Send delivers at once and waits; Post queues.
#include <QEvent>

class QObject;

namespace Msg {

constexpr int WM_USER = 0x0400;         // wakes the disc wait; otherwise unused
constexpr int WM_PROGRESS = 0x0464;
constexpr int WM_TRANSFER = 0x0465;
constexpr int WM_AFTERCREATE = 0x04C8;
constexpr int WM_STARTJOB = 0x05F4;
constexpr int WM_STARTQUEUE = 0x05F5;

static_assert(WM_USER > QEvent::User && WM_STARTQUEUE < QEvent::MaxUser);

// The event a message arrives as; both message parameters are always 0.
class TMessage : public QEvent {
public:
    explicit TMessage(int number) : QEvent(static_cast<QEvent::Type>(number)) {}
    int Number() const { return static_cast<int>(type()); }
};

inline bool Is(const QEvent *event, int number) { return static_cast<int>(event->type()) == number; }

// Both do nothing for a null window or a message number of 0.
void SendMessage(QObject *window, int number);
void PostMessage(QObject *window, int number);
// Asks a window to close once the message loop takes it up (the platform's WM_CLOSE).
void PostClose(QObject *window);

// Lets the platform handle every pending message once.
void ProcessMessages();
// Blocks until at least one message has arrived, then handles what is pending.
void WaitForMessages();
// Pauses without handling messages.
void Sleep(int milliseconds);
// Pauses while messages go on being handled.
void Pause(int milliseconds);
// The system's default beep; tests count the beeps.
void MessageBeep();
int BeepCount();
// Who sounds the beep; the window system installs its own, without one it is only counted.
void SetBeeper(void (*beeper)());

} // namespace Msg
