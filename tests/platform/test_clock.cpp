// The clock of the program's own waits: under a test clock time passes only when the
// test moves it on; without one, the real time.
#include <QSignalSpy>
#include <QTest>

#include "platform/clock.h"

class TestClock : public QObject {
    Q_OBJECT

private slots:
    // What is measured by the clock, a queue's rate, measures the test clock's time.
    void theTimeIsTheTestClocksWhileOneLives()
    {
        TTestClock clock;
        const qint64 start = Clock::NowMs();
        clock.Advance(90000);
        QCOMPARE(Clock::NowMs() - start, qint64(90000));
    }

    void timersFallDueAsTimeMovesOn()
    {
        TTestClock clock;
        TClockTimer late;
        TClockTimer early;
        QList<QPair<QString, qint64>> seen;
        connect(&late, &TClockTimer::Timeout, this, [&] { seen.append({"late", clock.Now()}); });
        connect(&early, &TClockTimer::Timeout, this, [&] { seen.append({"early", clock.Now()}); });
        late.Start(4000);
        early.Start(500);
        clock.Advance(499);
        QVERIFY(seen.isEmpty());
        QVERIFY(early.IsActive());
        // Each at its own time, the earliest first, once.
        clock.Advance(4000);
        QCOMPARE(seen, (QList<QPair<QString, qint64>>{{"early", 500}, {"late", 4000}}));
        QCOMPARE(clock.Now(), 4499);
        QVERIFY(!late.IsActive());
        clock.Advance(10000);
        QCOMPARE(seen.size(), 2);
    }

    void stoppedOrStartedAnew()
    {
        TTestClock clock;
        TClockTimer timer;
        QSignalSpy timeouts(&timer, &TClockTimer::Timeout);
        timer.Start(100);
        timer.Stop();
        clock.Advance(200);
        QCOMPARE(timeouts.count(), 0);
        // A timer started again counts from then.
        timer.Start(100);
        clock.Advance(60);
        timer.Start(100);
        clock.Advance(60);
        QCOMPARE(timeouts.count(), 0);
        clock.Advance(40);
        QCOMPARE(timeouts.count(), 1);
    }

    void aHandlersTimerIsReachedToo()
    {
        TTestClock clock;
        TClockTimer first;
        TClockTimer second;
        qint64 secondAt = -1;
        connect(&first, &TClockTimer::Timeout, this, [&] { second.Start(300); });
        connect(&second, &TClockTimer::Timeout, this, [&] { secondAt = clock.Now(); });
        first.Start(200);
        clock.Advance(1000);
        QCOMPARE(secondAt, 500);
    }

    void pausesMoveTimeOnAndKeepMessagesGoing()
    {
        TTestClock clock;
        TClockTimer timer;
        QSignalSpy timeouts(&timer, &TClockTimer::Timeout);
        timer.Start(500);
        bool handled = false;
        QObject receiver;
        QMetaObject::invokeMethod(
            &receiver, [&] { handled = true; }, Qt::QueuedConnection);
        Clock::Pause(500);
        QVERIFY(handled);
        QCOMPARE(timeouts.count(), 1);
        QCOMPARE(clock.Pauses(), QList<int>{500});
        QCOMPARE(clock.Now(), 500);
    }

    void aClockThatGoesStopsItsTimers()
    {
        TClockTimer timer;
        QSignalSpy timeouts(&timer, &TClockTimer::Timeout);
        {
            TTestClock clock;
            timer.Start(100);
        }
        QVERIFY(!timer.IsActive());
        // Without a test clock the real time counts.
        timer.Start(0);
        QVERIFY(timer.IsActive());
        QTRY_COMPARE(timeouts.count(), 1);
    }

    void aTimerThatGoesLeavesTheClock()
    {
        TTestClock clock;
        {
            TClockTimer timer;
            timer.Start(100);
        }
        clock.Advance(200); // nothing left to time out, and nothing dangling
        QCOMPARE(clock.Now(), 200);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
