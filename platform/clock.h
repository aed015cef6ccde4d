#pragma once
// The program's own waits go through one clock, so that a test moves time on instead of
// waiting for it: a timer on the clock, and a pause while messages go on being handled.
// Without a test clock both take the real time.
#include <QList>
#include <QObject>
#include <QTimer>

#include "scopedoverride.h"

class TTestClock;

// A single-shot timer on the clock.
class TClockTimer : public QObject {
    Q_OBJECT
public:
    explicit TClockTimer(QObject *parent = nullptr);
    ~TClockTimer() override;

    // Timeout comes once, ms from now on the clock in use; a timer that runs starts anew.
    void Start(int ms);
    void Stop();
    bool IsActive() const;

signals:
    void Timeout();

private:
    friend class TTestClock;
    QTimer real_;
    TTestClock *test_ = nullptr; // the test clock it waits on
    qint64 due_ = 0;
};

namespace Clock {

// Milliseconds of a steady clock, only differences meaning anything; on a test clock, its
// time.
qint64 NowMs();

// Pauses ms while messages go on being handled (Msg::Pause); on a test clock, handles
// what is pending once and moves its time on by ms.
void Pause(int ms);

} // namespace Clock

// While one lives, no time passes by itself for the clock's timers and pauses: the test
// moves it on. Timers still waiting when it goes are stopped.
class TTestClock : public TScopedOverride<TTestClock> {
public:
    TTestClock() = default;
    ~TTestClock();

    qint64 Now() const { return now_; }
    // Moves time on by ms: every timer that falls due meanwhile times out, the earliest
    // first, at its own time.
    void Advance(qint64 ms);
    // The pauses asked for, in order.
    const QList<int> &Pauses() const { return pauses_; }

private:
    friend class TClockTimer;
    friend void Clock::Pause(int);
    void Wait(TClockTimer *timer, int ms);
    void Forget(TClockTimer *timer);

    qint64 now_ = 0;
    QList<TClockTimer *> waiting_;
    QList<int> pauses_;
};
