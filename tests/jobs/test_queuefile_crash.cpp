// The saved queue where the disk fails under it: a save that does not fit, and saves
// killed at any point, in a process of their own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTest>
#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/plainfile.h"
#include "queuejobs.h"
#include "tests/support/testenv.h"
#include "jobs/u_queuefile.h"
#include "tests/support/writefailure.h"

using namespace QueueJobs;

// Runs TQueueKeeper::Save against a real folder and judges it by the bytes left on disk, compared
// with QueueFile::Encode of the queues involved. One test lets the save run out of room, the other
// kills a forked child in the midst of repeated saves. Both first write a known queue straight to
// the file, so anything but a whole old or new queue shows up as a difference. The folder and the
// recorded dialogs come from env_, made before and cleared after each test row.
class TestQueueFileCrash : public QObject {
    Q_OBJECT

    TQueueFolder env_;

    QString Saved() const { return env_.Saved(); }

private slots:
    void init() { env_.Make(); }
    void cleanup() { env_.Clear(); }

    void fullDiskKeepsTheQueue_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("count");
        QTest::newRow("no room, a short queue") << qint64(0) << 3;
        QTest::newRow("no room, a full queue") << qint64(0) << MaxJobs;
        // With no room a save can fail before any job is written; 8192 bytes let a full queue get
        // partly written first, so the failure comes in mid-file.
        QTest::newRow("room for part of the file") << qint64(8192) << MaxJobs;
    }

    // A save that does not fit keeps the queue saved before and says why, and leaves
    // no temporary file behind.
    void fullDiskKeepsTheQueue()
    {
        QFETCH(qint64, room);
        QFETCH(int, count);
        const QByteArray before = QueueFile::Encode(Numbered(2));
        // The result has three states: null when no full file system could be set up, empty when
        // all checks passed, otherwise the text of the first check that failed.
        const auto result = TestEnv::InFullFolder(
            env_.folder->Folder(), room, [&] { return TestEnv::WriteAll(Saved(), before); },
            [&]() -> QByteArray {
                TJobHost host(nullptr);
                TQueueKeeper keeper(host);
                Fill(host, Numbered(count));
                if (keeper.Save())
                    return "the save claimed success";
                if (TestEnv::ReadAll(Saved()) != before)
                    return "the saved queue changed: " + TestEnv::ReadAll(Saved()).left(80);
                if (QFileInfo::exists(PlainFile::TemporaryName(Saved())))
                    return "a temporary file was left";
                const QString told = QStringLiteral("The job queue could not be saved:\r")
                    + QDir::toNativeSeparators(Saved())
                    + QStringLiteral("\rNo space left on device");
                // Exactly one dialog is accepted, so a failure told twice fails here as well as
                // one not told.
                if (env_.dialogs->Records().size() != 1 || env_.dialogs->Records()[0].text != told)
                    return "not told: "
                        + (env_.dialogs->Records().isEmpty() ? QByteArray("nothing")
                                                         : env_.dialogs->Records()[0].text.toUtf8());
                return {};
            });
        // Only an ordinary user may be skipped for want of a mount; for root the missing result
        // fails the test below.
        if (!result && ::geteuid() != 0)
            QSKIP("no file system of its own can be mounted here");
        QVERIFY2(result, "no full file system could be made");
        QVERIFY2(result->isEmpty(), result->constData());
    }

    // Saves killed at any point leave the old queue or the new one, whole, and at most
    // the one temporary file that the next save takes over.
    void killedSavesLeaveAWholeQueue()
    {
        const QList<TTesk_Job> small = Numbered(3);
        QList<TTesk_Job> large = Numbered(MaxJobs);
        large[7] = AwkwardJob();
        const QByteArray a = QueueFile::Encode(small);
        const QByteArray b = QueueFile::Encode(large);
        const QStringList allowed = {QStringLiteral("garvo_gui.queue"),
                                     QStringLiteral("garvo_gui.queue.saving")};
        for (int round = 0; round < 400; ++round) {
            // Only the queue itself is reset; a temporary file left by the last killed child
            // stays, so this round's saves have to cope with it.
            QVERIFY(TestEnv::WriteAll(Saved(), a));
            int started[2];
            QCOMPARE(::pipe(started), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                TJobHost host(nullptr);
                TQueueKeeper keeper(host);
                // Even passes save the large queue and odd ones the small, so each save changes
                // the file's content: pass 0 replaces a with b, pass 1 puts a back. The loop has
                // no end, and the child must not fall through into the parent's checks.
                for (int i = 0;; ++i) {
                    Fill(host, i % 2 ? small : large);
                    keeper.Save();
                    if (i == 0 && ::write(started[1], "s", 1) != 1)
                        ::_exit(1);
                }
            }
            // Killed while it saves, not while it starts.
            char byte = 0;
            QCOMPARE(::read(started[0], &byte, 1), ssize_t(1));
            ::close(started[0]);
            ::close(started[1]);
            ::usleep(useconds_t((round * 397) % 2000));
            ::kill(child, SIGKILL);
            // The wait before the kill steps through different moments of a save: 397 µs in round
            // 1, 1985 in round 5, 382 in round 6. Reaping the child before the file is read makes
            // sure that it can write no more.
            int status = 0;
            ::waitpid(child, &status, 0);
            const QByteArray left = TestEnv::ReadAll(Saved());
            QVERIFY2(left == a || left == b,
                     qPrintable(QStringLiteral("round %1 left %2 bytes").arg(round).arg(left.size())));
            // The wildcard also catches temporary files under unexpected names, which a check for
            // the one known name would miss.
            const QStringList files = QDir(env_.folder->Folder())
                .entryList({QStringLiteral("garvo_gui.queue*")}, QDir::AllEntries | QDir::Hidden);
            for (const QString &name : files)
                QVERIFY2(allowed.contains(name), qPrintable(QStringLiteral("round %1 left %2").arg(round).arg(name)));
        }
        // The last kill may have left a temporary file; an undisturbed save must still succeed and
        // leave the queue file alone in the folder.
        TJobHost host(nullptr);
        TQueueKeeper keeper(host);
        Fill(host, small);
        QVERIFY(keeper.Save());
        QCOMPARE(TestEnv::ReadAll(Saved()), a);
        QCOMPARE(QDir(env_.folder->Folder()).entryList({QStringLiteral("garvo_gui.queue*")},
                                                   QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("garvo_gui.queue")});
    }
};

QTEST_MAIN(TestQueueFileCrash)
#include "test_queuefile_crash.moc"
