// Where a running queue stands: the job's number, the bytes of the jobs of known size,
// and the time left at the rate measured so far, read on a clock the test moves.
#include <QLocale>
#include <QTest>

#include "platform/clock.h"
#include "client/u_sizes.h"
#include "jobs/u_queueprogress.h"

namespace {

constexpr qint64 MiB = Sizes::MiB;
constexpr qint64 GiB = Sizes::GiB;

} // namespace

class TestQueueProgress : public QObject {
    Q_OBJECT


    QString Line(const TQueueProgress &progress)
    {
        return QueueLine(progress, TQueueTexts(), QLocale::c());
    }

private slots:

    // 31 GB in five jobs, one of unknown size. Two minutes into the run 2 GB are done;
    // the rest follows at that rate; neither the unknown job's time nor a skipped job
    // counts towards it.
    void aRunOfFiveJobs()
    {
        TTestClock clock;
        TQueueProgress progress;
        progress.Begin({4 * GiB, 10 * GiB, -1, 8 * GiB, 9 * GiB});
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 5 · 0.0 of 31.0 GB"));

        progress.StartJob(1);
        clock.Advance(60000);
        progress.Percent(25);
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 5 · 1.0 of 31.0 GB · about 30 min left"));
        clock.Advance(60000);
        progress.Percent(50);
        // 2 GB in 2 minutes: 29 GB take 29 minutes.
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 5 · 2.0 of 31.0 GB · about 29 min left"));
        clock.Advance(120000);
        progress.EndJob(true);

        // Its disc wait aborted, job 2 is skipped: its bytes are behind, none copied.
        progress.SkipJob(2);
        QCOMPARE(progress.DoneBytes(), 14 * GiB);

        // The job of unknown size: its hour changes neither the bytes nor the rate.
        progress.StartJob(3);
        clock.Advance(3600000);
        progress.Percent(90);
        QCOMPARE(Line(progress),
                 QStringLiteral("Job 3 of 5 · 14.0 of 31.0 GB · about 17 min left"));
        progress.EndJob(true);

        // A job that fails halfway leaves the rest of its bytes behind, uncopied.
        progress.StartJob(4);
        clock.Advance(120000);
        progress.Percent(50);
        progress.EndJob(false);
        QCOMPARE(progress.DoneBytes(), 22 * GiB);
        // 8 GB copied in 6 minutes: the 9 GB left take 6.75 minutes.
        QCOMPARE(Line(progress), QStringLiteral("Job 4 of 5 · 22.0 of 31.0 GB · about 7 min left"));
    }

    // Until two seconds have been measured, and while nothing is copied, no time is told.
    void noRateYet()
    {
        TTestClock clock;
        TQueueProgress progress;
        progress.Begin({400 * MiB});
        progress.StartJob(1);
        clock.Advance(1999);
        progress.Percent(3);
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 1 · 12 of 400 MB"));
        clock.Advance(1);
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 1 · 12 of 400 MB · about 1 min left"));
        progress.Percent(100);
        QCOMPARE(Line(progress), QStringLiteral("Job 1 of 1 · 400 of 400 MB"));
    }

    // A queue of jobs none of whose sizes is known counts jobs only.
    void sizesUnknown()
    {
        TTestClock clock;
        TQueueProgress progress;
        progress.Begin({-1, -1});
        progress.StartJob(2);
        clock.Advance(60000);
        progress.Percent(50);
        QCOMPARE(Line(progress), QStringLiteral("Job 2 of 2"));
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(59) << "less than a minute left";
        QTest::newRow("one minute") << qint64(60) << "about 1 min left";
        QTest::newRow("rounded") << qint64(12 * 60 + 29) << "about 12 min left";
        QTest::newRow("rounded up") << qint64(12 * 60 + 30) << "about 13 min left";
        QTest::newRow("an hour") << qint64(59 * 60 + 30) << "about 1 h 0 min left";
        QTest::newRow("hours") << qint64(2 * 3600 + 5 * 60) << "about 2 h 5 min left";
    }
    void timeLeft()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(TimeLeftText(seconds, TQueueTexts()), text);
    }
};

QTEST_GUILESS_MAIN(TestQueueProgress)
#include "test_queueprogress.moc"
