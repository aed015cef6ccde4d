#include "clock.h"

#include <QElapsedTimer>

#include "messages.h"

TClockTimer::TClockTimer(QObject *parent) : QObject(parent)
{
    real_.setSingleShot(true);
    connect(&real_, &QTimer::timeout, this, &TClockTimer::Timeout);
}

TClockTimer::~TClockTimer()
{
    Stop();
}

void TClockTimer::Start(int ms)
{
    Stop();
    if (TTestClock *clock = TTestClock::Active())
        clock->Wait(this, ms);
    else
        real_.start(ms);
}

void TClockTimer::Stop()
{
    real_.stop();
    if (test_)
        test_->Forget(this);
}

bool TClockTimer::IsActive() const
{
    return real_.isActive() || test_;
}

namespace Clock {

qint64 NowMs()
{
    if (const TTestClock *clock = TTestClock::Active())
        return clock->Now();
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

void Pause(int ms)
{
    TTestClock *clock = TTestClock::Active();
    if (!clock) {
        Msg::Pause(ms);
        return;
    }
    clock->pauses_.append(ms);
    // The windows stay alive during a pause, however short the test makes it.
    Msg::ProcessMessages();
    clock->Advance(ms);
}

} // namespace Clock

TTestClock::~TTestClock()
{
    while (!waiting_.isEmpty())
        Forget(waiting_.first());
}

void TTestClock::Wait(TClockTimer *timer, int ms)
{
    timer->test_ = this;
    timer->due_ = now_ + qMax(0, ms);
    waiting_.append(timer);
}

void TTestClock::Forget(TClockTimer *timer)
{
    waiting_.removeAll(timer);
    timer->test_ = nullptr;
}

void TTestClock::Advance(qint64 ms)
{
    const qint64 until = now_ + qMax<qint64>(0, ms);
    for (;;) {
        TClockTimer *next = nullptr;
        for (TClockTimer *timer : waiting_) {
            // Of timers due at the same time, the one started first.
            if (timer->due_ <= until && (!next || timer->due_ < next->due_))
                next = timer;
        }
        if (!next)
            break;
        now_ = next->due_;
        Forget(next);
        // The handler may start timers of its own, which this advance reaches too.
        emit next->Timeout();
    }
    now_ = until;
}
