#pragma once
// Powering the PC off at the end of a run: an ordinary, not forced, request to the
// operating system. Tests install a recorder first, so no test can reach the real call.
#include <QString>

#include <functional>

#include "scopedoverride.h"

class QObject;

namespace Shutdown {

// Asks the system to power the PC off and returns at once: the request itself may wait
// for the system (or for the user to authorise it). When the system refuses, refused is
// called on context's thread with the reason; nothing is called when context is gone by
// then. While GARVO_NO_POWEROFF is set (the test runner sets it) the request is never
// made and reads as refused. With a recorder installed, only the recorder is told.
void PowerOffPc(QObject *context, std::function<void(const QString &reason)> refused);

// Replaces the real request for as long as the recorder lives. Only the newest recorder
// counts; an older one takes over again when the newer one is destroyed.
class Recorder : public TScopedOverride<Recorder> {
public:
    int Calls() const { return calls_; }
    // Every later call is refused with this reason (empty: taken, the default).
    void RefuseWith(const QString &reason) { refusal_ = reason; }

private:
    friend void PowerOffPc(QObject *, std::function<void(const QString &)>);
    int calls_ = 0;
    QString refusal_;
};

namespace Os {

// The operating system's own request, one source file per platform: ordinary, not forced;
// it may block until the system answers. False when it was refused, with the system's
// reason. Only PowerOffPc calls it.
bool RequestPowerOff(QString &reason);

} // namespace Os

} // namespace Shutdown
