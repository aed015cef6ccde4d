// The saved queue: every field of every job comes back byte for byte, a file that is cut
// or foreign is refused, and the keeper follows the list and offers it back at start-up.
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>
#include <memory>

#include "comparejobs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "queuejobs.h"
#include "tests/support/testenv.h"
#include "jobs/u_queuefile.h"

using namespace QueueJobs;

// Checks the text form of the queue and the keeper that ties it to the job list. Encode() output
// is changed or cut as plain bytes and given to Decode(), which takes a whole file or nothing, or
// to Salvage(), which also returns the jobs still readable in a damaged one. The keeper tests work
// on files in the folder of env_, where dialogs are recorded and answered rather than shown. Their
// order matters: the saved file is written first, then host and keeper are made, then Restore()
// runs, and from then on announced changes are saved.
class TestQueueFile : public QObject {
    Q_OBJECT

    TQueueFolder env_;

    QString Saved() const { return env_.Saved(); }
    QString SetAside() const { return env_.folder->Path(QStringLiteral("garvo_gui.queue.bad")); }

private slots:
    // Qt Test calls a _data function before init(), so data rows must not use env_. The tests
    // count dialogs and look for files, which works because each row gets its own environment.
    void init() { env_.Make(); }
    void cleanup() { env_.Clear(); }

    void roundTrip_data()
    {
        QTest::addColumn<QList<TTesk_Job>>("jobs");
        QTest::newRow("one plain job") << Numbered(1);
        // The awkward job stands between two plain ones, so a misread end of it would also show in
        // the job that follows.
        QTest::newRow("CR, LF, NUL, percent, 8-bit bytes, trailing blanks")
            << QList<TTesk_Job>{PlainJob(1), AwkwardJob(), PlainJob(3)};
        // Empty fields must still get their lines, since a missing line makes the file unreadable.
        QTest::newRow("every field empty") << QList<TTesk_Job>{TTesk_Job{}};
        QTest::newRow("a full queue") << Numbered(MaxJobs);
    }

    void roundTrip()
    {
        QFETCH(QList<TTesk_Job>, jobs);
        const QByteArray text = QueueFile::Encode(jobs);
        // The header carries the format version; foreignFilesAreRefused() expects any text with a
        // 2 there to be turned down.
        QVERIFY(text.startsWith("GARVO_GUI_QUEUE 1\n"));
        // One job field per line: no byte of a field may start a line of its own.
        QCOMPARE(text.count('\n'), 3 + 8 * jobs.size());
        // CR and NUL inside a field have to be written as escapes, so a raw one can never be part
        // of a value.
        QVERIFY(!text.contains('\r'));
        QVERIFY(!text.contains('\0'));

        QList<TTesk_Job> read;
        QString reason;
        QVERIFY2(QueueFile::Decode(text, read, &reason), qPrintable(reason));
        QCOMPARE(read.size(), jobs.size());
        for (qsizetype k = 0; k < jobs.size(); ++k)
            CompareJobs(read[k], jobs[k]);

        // An editor that rewrote the line ends as CR LF changes nothing.
        QByteArray crlf = text;
        // The text holds no raw CR of its own, as checked above. Each CR in this copy therefore
        // belongs to a line end and can be dropped without touching a field.
        crlf.replace("\n", "\r\n");
        QVERIFY(QueueFile::Decode(crlf, read));
        CompareJobs(read.last(), jobs.last());
    }

    // However the file is cut, in the middle of a line or between two, it is refused.
    void everyCutIsRefused()
    {
        const QByteArray text = QueueFile::Encode({PlainJob(1), AwkwardJob(), PlainJob(3)});
        // The longest cut takes away nothing but the line end after END, and even that one must be
        // refused.
        for (qsizetype size = 0; size < text.size(); ++size) {
            QList<TTesk_Job> read;
            QVERIFY2(!QueueFile::Decode(text.left(size), read),
                     qPrintable(QStringLiteral("cut after %1 bytes").arg(size)));
            // A refusal must not leave the jobs read before the cut in the list.
            QVERIFY(read.isEmpty());
        }
    }

    void foreignFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = QueueFile::Encode(Numbered(2));
        // Replaces every occurrence, in both jobs if both have it. A pattern that no longer fits
        // the format leaves the text valid; Decode() then accepts it and the row fails instead of
        // passing unnoticed.
        const auto changed = [&good](const QByteArray &from, const QByteArray &to) {
            QByteArray text = good;
            text.replace(from, to);
            return text;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a settings file") << QByteArray("[COMMON]\nIP=192.168.0.10\n");
        QTest::newRow("a newer version") << changed("GARVO_GUI_QUEUE 1", "GARVO_GUI_QUEUE 2");
        QTest::newRow("more jobs than the list holds") << changed("JOBS 2", "JOBS 100");
        QTest::newRow("no jobs") << QByteArray("GARVO_GUI_QUEUE 1\nJOBS 0\nEND\n");
        QTest::newRow("a count that is no number") << changed("JOBS 2", "JOBS two");
        QTest::newRow("fewer jobs than counted") << changed("JOBS 2", "JOBS 3");
        // The second JOB line now stands where END is expected.
        QTest::newRow("more jobs than counted") << changed("JOBS 2", "JOBS 1");
        QTest::newRow("jobs out of order") << changed("JOB 2\n", "JOB 3\n");
        // Job 1 has Lan 1, so the pattern fits job 2 alone and takes away its Target line.
        QTest::newRow("a field missing") << changed("Target 192.168.0.10\nLan 0", "Lan 0");
        QTest::newRow("fields swapped") << changed("ImageName Game 1\nSource", "Source");
        QTest::newRow("a LAN flag that is no flag") << changed("Lan 1", "Lan yes");
        // The pattern ends in a quote and so hits the name inside the command. G is no hex digit.
        QTest::newRow("a broken escape") << changed("Game 1\"", "Game 1%G\"");
        // The line ends after one of the two hex digits.
        QTest::newRow("an escape cut short") << changed("Source \"/isos/game 2.iso\"", "Source %4");
        QTest::newRow("a raw control character") << changed("Game 1\"", "Game\x01 1\"");
        QTest::newRow("something after the end") << good + "JOB 3\n";
        // Blank lines are not skipped: a line is either the expected one or an error.
        QTest::newRow("an empty line") << changed("JOB 2\n", "\nJOB 2\n");
        // What reaches the tool would be cut at a zero byte or split at a line end.
        const QList<QByteArray> fields = {"ExecuteString inject_dvd 192.168.0.10",
                                          "Target 192.168.0.10", "StartupId ",
                                          "ImageName Game 1", "Source \"/isos"};
        for (const QByteArray &field : fields) {
            // The last entry has its hex digits in lower case, so the refusal must not depend on
            // how the escape is spelled.
            for (const char *escape : {"%00", "%0D", "%0A", "%0d%0a"}) {
                // The row is named after the first word of the pattern, as in "%00 in Target". The
                // escape goes right behind the pattern, which for StartupId is the start of the
                // value and for ExecuteString the middle of it.
                QTest::addRow("%s in %s", escape, field.split(' ').first().constData())
                    << changed(field, field + escape);
            }
        }
    }

    void foreignFilesAreRefused()
    {
        QFETCH(QByteArray, text);
        QList<TTesk_Job> read;
        QString reason;
        QVERIFY(!QueueFile::Decode(text, read, &reason));
        // A refusal has to come with a reason.
        QVERIFY(!reason.isEmpty());
        QVERIFY(read.isEmpty());
    }

    // Every change the list announces rewrites the file; the empty list removes it.
    void keeperFollowsTheList()
    {
        TJobHost host(nullptr);
        // Declared after the host it works on, so it is destroyed before it.
        TQueueKeeper keeper(host);
        keeper.Restore();  // nothing saved: nothing asked
        QVERIFY(env_.dialogs->Records().isEmpty());
        // Shows that the keeper's own path lies in the test folder; the file checks below would
        // otherwise look in the wrong place.
        QCOMPARE(QueueFile::Path(), Saved());

        Fill(host, Numbered(3));
        // Filling the list is followed by an explicit announcement. MoveJobs() and RemoveJobs()
        // below need none, as they announce the change themselves.
        host.JobsChanged();
        QList<TTesk_Job> read;
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(Saved()), read));
        QCOMPARE(read.size(), 3);

        // Positions in the host count from 1, indexes in the decoded list from 0. Moving the third
        // job up by one gives the order 1, 3, 2, so read[1] is job 3.
        host.MoveJobs({3}, -1);
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(Saved()), read));
        CompareJobs(read[1], PlainJob(3));
        CompareJobs(read[2], PlainJob(2));

        // Takes out jobs 1 and 3, which stand first and second after the move.
        host.RemoveJobs({1, 2});
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(Saved()), read));
        // The list still held three jobs from the last reading, so a size of 1 also shows that
        // Decode() replaces its content and does not add to it.
        QCOMPARE(read.size(), 1);
        CompareJobs(read[0], PlainJob(2));

        host.RemoveJobs({1});
        // A file with JOBS 0 would be refused at the next start, so an empty queue must leave no
        // file.
        QVERIFY(!QFile::exists(Saved()));
        // No temporary file is left behind either.
        QCOMPARE(QDir(env_.folder->Folder()).entryList({QStringLiteral("garvo_gui.queue*")},
                                                   QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QVERIFY(env_.dialogs->Records().isEmpty());
    }

    void restoreAsks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::newRow("five, Yes") << 5 << true
                                   << QStringLiteral("Restore the 5 jobs of the last queue?");
        QTest::newRow("five, No") << 5 << false
                                  << QStringLiteral("Restore the 5 jobs of the last queue?");
        QTest::newRow("one, Yes") << 1 << true
                                  << QStringLiteral("Restore the job of the last queue?");
    }

    void restoreAsks()
    {
        QFETCH(int, count);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        const QList<TTesk_Job> jobs = {AwkwardJob()};
        QList<TTesk_Job> saved = Numbered(count);
        // An awkward job goes first, so the way through file and host is tested with its bytes
        // too, and with a count of 1 it is the whole queue.
        saved[0] = AwkwardJob();
        QVERIFY(TestEnv::WriteAll(Saved(), QueueFile::Encode(saved)));

        TJobHost host(nullptr);
        TQueueKeeper keeper(host);
        // Changes before the question must not overwrite what the user is asked about.
        host.JobsChanged();
        QVERIFY(QFile::exists(Saved()));
        // The answer has to be waiting before Restore(), which asks and acts on it within the one
        // call.
        env_.dialogs->AnswerNext(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        keeper.Restore();

        QCOMPARE(env_.dialogs->Records().size(), 1);
        QCOMPARE(env_.dialogs->Records().first().kind, Dialogs::Kind::Question);
        QCOMPARE(env_.dialogs->Records().first().buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(env_.dialogs->Records().first().text, question);
        if (yes) {
            QCOMPARE(host.JobCount, count);
            // The host's array is used from 1, the saved list from 0.
            for (int k = 1; k <= count; ++k)
                CompareJobs(host.Jobs[size_t(k)], saved[k - 1]);
            // After Yes the file is still there with the same bytes, so the restored queue would
            // survive another restart.
            QCOMPARE(TestEnv::ReadAll(Saved()), QueueFile::Encode(saved));
            // A fresh program knows where to start the tool for them.
            QCOMPARE(host.ToolFolder, Paths::ShortPathName(
                                          QDir::toNativeSeparators(env_.folder->Folder()).toLocal8Bit()));
        } else {
            QCOMPARE(host.JobCount, 0);
            // No gives the queue up: the file is deleted and, as checked below, not kept aside.
            QVERIFY(!QFile::exists(Saved()));
        }
        QVERIFY(!QFile::exists(SetAside()));
    }

    // What is no queue at all, or holds no job that can be read, is set aside with nothing
    // offered; the jobs whose names could still be read are named.
    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("lost");
        const QByteArray good = QueueFile::Encode(Numbered(4));
        // The length is given because the text ends in zero bytes; without it the array would stop
        // at the first of them, after 8 bytes.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << QString();
        // Well formed but without a job, and treated like garbage. There is no job to name, so
        // nothing is added to the message.
        QTest::newRow("no job at all") << QByteArray("GARVO_GUI_QUEUE 1\nJOBS 0\nEND\n")
                                       << QString();
        QByteArray cut = good;
        // Hits the command of all four jobs. Their JobName lines are intact, which is where the
        // names in the message come from.
        cut.replace("ExecuteString inject_dvd", "ExecuteString inject_dvd%00format");
        QTest::newRow("every command cut by a zero byte")
            << cut
            << QStringLiteral("\r\rThese jobs could not be read and were left out:\r"
                              "Job 1: Transfer Game 1 to PS2\rJob 2: Transfer Game 2 to PS2\r"
                              "Job 3: Transfer Game 3 to PS2\rJob 4: Transfer Game 4 to PS2");
    }

    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, lost);
        QVERIFY(TestEnv::WriteAll(Saved(), text));
        // A file set aside earlier is in the way. The comparison with the new text at the end
        // shows that it gets replaced.
        QVERIFY(TestEnv::WriteAll(SetAside(), "an older one"));
        TJobHost host(nullptr);
        TQueueKeeper keeper(host);
        keeper.Restore();

        QCOMPARE(host.JobCount, 0);
        // One box means the warning alone: with no job to bring back, the restore question must
        // not follow.
        QCOMPARE(env_.dialogs->Records().size(), 1);
        const Dialogs::Record &box = env_.dialogs->Records().first();
        QCOMPARE(box.kind, Dialogs::Kind::Warning);
        QCOMPARE(box.text, QStringLiteral("The saved job queue could not be read. It was set "
                                          "aside as:\r")
                               + QDir::toNativeSeparators(SetAside()) + lost);
        QVERIFY(!QFile::exists(Saved()));
        QCOMPARE(TestEnv::ReadAll(SetAside()), text);

        // The keeper works on: the next change is saved again.
        Fill(host, Numbered(1));
        host.JobsChanged();
        QList<TTesk_Job> read;
        QVERIFY(QueueFile::Decode(TestEnv::ReadAll(Saved()), read));
    }

    // One damaged job does not cost the others: every job read whole comes back in its
    // order, those that could not be read are named by number and the name their lines
    // still give.
    void damagedJobsAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("whole");      // the jobs of Numbered(4) read back
        QTest::addColumn<QString>("lost");          // "number:name" of each job left out
        const QByteArray good = QueueFile::Encode(Numbered(4));
        // The patterns below carry a job's number or name, so that they damage that one job and
        // leave its neighbours whole.
        const auto changed = [&good](const QByteArray &from, const QByteArray &to) {
            QByteArray text = good;
            text.replace(from, to);
            return text;
        };
        // Changes the ImageName line alone; the JobName line still tells what to call the lost
        // job.
        QTest::newRow("a line break in a name")
            << changed("ImageName Game 2\n", "ImageName Game%0A2\n") << QList<int>{1, 3, 4}
            << "2:Transfer Game 2 to PS2";
        QTest::newRow("a zero byte in a command")
            << changed("ExecuteString inject_dvd 192.168.0.10 \"Game 3\"",
                       "ExecuteString inject_dvd%00 192.168.0.10 \"Game 3\"")
            << QList<int>{1, 2, 4} << "3:Transfer Game 3 to PS2";
        QTest::newRow("a field missing") << changed("Target 192.168.0.10\nLan 1\nJobName "
                                                    "Transfer Game 1",
                                                    "Lan 1\nJobName Transfer Game 1")
                                         << QList<int>{2, 3, 4} << "1:Transfer Game 1 to PS2";
        QTest::newRow("a flag that is no flag")
            << changed("Lan 0\nJobName Transfer Game 4", "Lan no\nJobName Transfer Game 4")
            << QList<int>{1, 2, 3} << "4:Transfer Game 4 to PS2";
        const qsizetype third = good.indexOf("JOB 3\n");
        // Adding 5 keeps the line end and "Sour", so job 3 breaks off in its last field, after its
        // name. Job 4 is gone altogether and known from the JOBS count alone, hence "4:" with no
        // name.
        QTest::newRow("cut in the middle of job 3")
            << good.left(good.indexOf("\nSource", third) + 5) << QList<int>{1, 2}
            << "3:Transfer Game 3 to PS2|4:";
        QTest::newRow("cut after job 2") << good.left(third) << QList<int>{1, 2} << "3:|4:";
        // Takes off the four bytes of END and its line end. All the jobs are whole, yet the file
        // still has to count as damaged.
        QTest::newRow("no END") << good.left(good.size() - 4) << QList<int>{1, 2, 3, 4}
                                << QString();
        // changed() returns a copy, so the second replacement can follow on it without altering
        // the text the other rows start from.
        QTest::newRow("two damaged")
            << changed("ImageName Game 1\n", "ImageName Game 1%0D\n")
                   .replace("Source \"/isos/game 4.iso\"", "Source \"/isos/game 4.iso%0A\"")
            << QList<int>{2, 3} << "1:Transfer Game 1 to PS2|4:Transfer Game 4 to PS2";
    }

    void damagedJobsAreLeftOut()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, whole);
        QFETCH(QString, lost);
        QueueFile::TSalvage salvage;
        QString reason;
        QVERIFY(QueueFile::Salvage(text, salvage, &reason));
        // Salvage() succeeds on a damaged text, so a caller learns from this flag, not from the
        // return value, that something was wrong.
        QVERIFY(salvage.Damaged);
        QVERIFY(!reason.isEmpty());
        // Ends the test on a mismatch, which keeps the loop below within the list.
        QCOMPARE(salvage.Jobs.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            CompareJobs(salvage.Jobs[i], PlainJob(whole[i]));
        QStringList leftOut;
        for (const QueueFile::TLeftOut &job : salvage.LeftOut)
            leftOut << QString::number(job.Number) + QLatin1Char(':') + job.Name;
        QCOMPARE(leftOut.join(QLatin1Char('|')), lost);
        // Only a whole file passes as one.
        QList<TTesk_Job> read;
        QVERIFY(!QueueFile::Decode(text, read));
    }

    // At start-up: the damaged file is kept aside, the box names the jobs left out, and
    // the question offers back the whole ones, which Yes restores and saves anew.
    void damagedQueueRestoresTheWholeJobs()
    {
        QByteArray text = QueueFile::Encode(Numbered(3));
        text.replace("ImageName Game 2\n", "ImageName Game%0A2\n");
        QVERIFY(TestEnv::WriteAll(Saved(), text));
        TJobHost host(nullptr);
        TQueueKeeper keeper(host);
        // No answer was prepared, so the restore checked below rests on the reply the test dialogs
        // give by default.
        keeper.Restore();

        const QList<Dialogs::Record> &boxes = env_.dialogs->Records();
        // The order counts as well: first the warning with what was lost, then the question about
        // the rest.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].kind, Dialogs::Kind::Warning);
        QCOMPARE(boxes[0].text, QStringLiteral("The saved job queue was damaged. It was kept as:\r")
                                    + QDir::toNativeSeparators(SetAside())
                                    + QStringLiteral("\r\rThese jobs could not be read and were "
                                                     "left out:\rJob 2: Transfer Game 2 to PS2"));
        QCOMPARE(boxes[1].kind, Dialogs::Kind::Question);
        QCOMPARE(boxes[1].text, QStringLiteral("Restore the 2 jobs of the last queue?"));
        QCOMPARE(host.JobCount, 2);
        CompareJobs(host.Jobs[1], PlainJob(1));
        // The whole jobs close up: job 3 of the file becomes the second in the list.
        CompareJobs(host.Jobs[2], PlainJob(3));
        // The damaged bytes are kept unchanged, while the saved file is written anew with the two
        // whole jobs, numbered 1 and 2.
        QCOMPARE(TestEnv::ReadAll(SetAside()), text);
        QCOMPARE(TestEnv::ReadAll(Saved()), QueueFile::Encode({PlainJob(1), PlainJob(3)}));
    }

    // A folder where the file should be cannot be replaced: the user hears of it once,
    // not at every change, and again after a save has worked in between.
    void saveFailureIsToldOnce()
    {
        TJobHost host(nullptr);
        TQueueKeeper keeper(host);
        // With nothing saved this asks nothing, but it has to run before the keeper saves any
        // change.
        keeper.Restore();
        QVERIFY(QDir(env_.folder->Folder()).mkdir(QStringLiteral("garvo_gui.queue")));
        Fill(host, Numbered(2));
        host.JobsChanged();
        host.MoveJobs({2}, -1);
        // Two changes were announced and neither could be saved, yet there is one box.
        QCOMPARE(env_.dialogs->Records().size(), 1);
        QCOMPARE(env_.dialogs->Records().first().kind, Dialogs::Kind::Warning);
        const QString told = QStringLiteral("The job queue could not be saved:\r")
            + QDir::toNativeSeparators(Saved()) + QLatin1Char('\r');
        QVERIFY(env_.dialogs->Records().first().text.startsWith(told));
        // The system's own words for the cause, whatever they are there.
        const QString cause = env_.dialogs->Records().first().text.mid(told.size());
#if defined(_WIN32)
        // Windows words the cause in its own language, so the test asks just for some text without
        // a line break in it.
        QVERIFY2(!cause.trimmed().isEmpty() && !cause.contains(QLatin1Char('\r')), qPrintable(cause));
#else
        QCOMPARE(cause, QStringLiteral("Is a directory"));
#endif
        // The failed save must not have removed or replaced the folder.
        QVERIFY(QFileInfo(Saved()).isDir());

        // rmdir() works on an empty folder only, so it also shows that the failed saves put
        // nothing inside.
        QVERIFY(QDir(env_.folder->Folder()).rmdir(QStringLiteral("garvo_gui.queue")));
        // This save works, which must make the keeper ready to report the next failure.
        host.JobsChanged();
        QVERIFY(QFileInfo(Saved()).isFile());
        // Moves the good file out of the way so that a folder can take its name again.
        QVERIFY(QDir(env_.folder->Folder()).rename(QStringLiteral("garvo_gui.queue"),
                                               QStringLiteral("moved")));
        QVERIFY(QDir(env_.folder->Folder()).mkdir(QStringLiteral("garvo_gui.queue")));
        host.JobsChanged();
        // One box from the first two failures and one from the failure after the save that worked.
        QCOMPARE(env_.dialogs->Records().size(), 2);
    }
};

QTEST_MAIN(TestQueueFile)
#include "test_queuefile.moc"
