// Adding installs and copies to the pending list: the fields of each slot, the notice
// that announces it, and the refusal once the list is full.
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs.h"
#include "tests/jobs/comparejobs.h"
#include "tests/support/teskkit.h"
#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "client/u_tesk.h"
#include "client/u_visibleoutput.h"

namespace {

// Rows and expected strings repeat this address literally, so the two have to be changed together.
const QByteArray kIp = "192.168.0.10";

// A language file of our own, so that the expected texts do not follow the shipped wording.
bool WriteLanguage(const QString &path, bool withQueueFull)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The expected notices show what becomes of this entry: #LF# turns into a carriage return and
    // %s into the number of waiting jobs.
    file.write("[COMMON]\n"
               "JOBADDED=Added.#LF#Waiting: %s\n");
    // Written after JOBADDED so that it falls in the same [COMMON] section. Leaving it out lets a
    // test reach the built-in wording.
    if (withQueueFull)
        file.write("QUEUEFULL=Queue full.#LF#Start it first.\n");
    return true;
}

// Serves as the leftover content of a slot. Its values differ from those the tests add, so a field
// that was not overwritten shows up in the comparison.
TTesk_Job DiscJob()
{
    TTesk_Job job;
    job.ExecuteString = "inject_cd 192.168.0.10 \"Old\" cd0: SLUS_000.01 ";
    job.Target = kIp;
    job.Lan = true;
    job.JobName = QStringLiteral("Old job");
    job.StartupId = "SLUS_000.01";
    job.ImageName = "Old";
    job.Source = "cd0:";
    return job;
}

} // namespace

// Each test adds jobs through a TTesk and then looks in three places: the slots of its TJobHost,
// the last balloon of the tray icon and the recorded message boxes. Slots are numbered from 1, so
// JobCount is both the number of waiting jobs and the index of the last one. JobNotices is global,
// so it is set up and taken down around each test.
class TestCommandsQueue : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    TTrayIcon *tray_ = nullptr;

    // Called only by tests that expect a notice or a translated warning. The others run with
    // JobNotices null.
    void UseLanguage(bool withQueueFull)
    {
        const QString path = dir_.filePath(QStringLiteral("TEST.TESK"));
        QVERIFY(WriteLanguage(path, withQueueFull));
        JobNotices = TVisibleOutput::Create(tray_, path);
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        tray_ = new TTrayIcon(nullptr);
    }

    // The notices were created with a pointer to the tray icon, so they are closed and dropped
    // before the icon is deleted. Clearing both pointers lets the next test start without notices.
    void cleanup()
    {
        if (JobNotices)
            JobNotices->CloseLanguage();
        JobNotices = nullptr;
        delete tray_;
        tray_ = nullptr;
    }

    void threeJobsInOrderWithNotices()
    {
        UseLanguage(true);
        MessageCounter window;
        TJobHost host(&window);
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);

        // The name is put into the slot before the job is added, and the expected job below
        // carries it too: adding fills the other fields and leaves this one alone.
        host.Jobs[1].JobName = QStringLiteral("first");
        tesk->InjectDisc(1, "cd0:", "Game One", "SLES_123.45", 0x5, true);
        QCOMPARE(host.JobCount, 1);
        TTrayIcon::Balloon balloon = tray_->LastBalloon();
        // The serial number rises by one with each balloon, which lets the tests tell a new notice
        // from an old one with the same text.
        QCOMPARE(balloon.serial, 1);
        QCOMPARE(balloon.icon, TTrayIcon::BalloonIcon::Information);
        QCOMPARE(balloon.title, QStringLiteral("Job Status"));
        QCOMPARE(balloon.text, QStringLiteral("Added.\rWaiting: 1"));
        QCOMPARE(balloon.timeout, 5000);

        host.Jobs[2].JobName = QStringLiteral("second");
        // A second tool on the same host, with another target. Each slot has to take Target and
        // Lan from the tool that added it, so slot 2 gets hdd1: and false between two network
        // jobs.
        auto local = TTesk::Create("hdd1:", false, nullptr, 0, QString(), &host);
        local->Extract("Game One", "/home/u/one.iso", true);
        QCOMPARE(host.JobCount, 2);
        QCOMPARE(tray_->LastBalloon().serial, 2);
        QCOMPARE(tray_->LastBalloon().text, QStringLiteral("Added.\rWaiting: 2"));

        host.Jobs[3].JobName = QStringLiteral("third");
        tesk->InjectDisc(0, QuoteArgument("/home/u/two.iso"), "Game Two", "SLUS_200.02", 0, true);
        QCOMPARE(host.JobCount, 3);
        QCOMPARE(tray_->LastBalloon().text, QStringLiteral("Added.\rWaiting: 3"));

        TTesk_Job one;
        one.ExecuteString = "inject_dvd 192.168.0.10 \"Game One\" cd0: SLES_123.45 +1+3";
        one.Target = kIp;
        one.Lan = true;
        one.JobName = QStringLiteral("first");
        one.StartupId = "SLES_123.45";
        one.ImageName = "Game One";
        one.Source = "cd0:";
        CompareJobs(host.Jobs[1], one);

        // StartupId and Source stay at their defaults, since a copy from the disk needs no disc.
        TTesk_Job two;
        two.ExecuteString = "extract hdd1: \"Game One\" \"/home/u/one.iso\"";
        two.Target = "hdd1:";
        two.Lan = false;
        two.JobName = QStringLiteral("second");
        two.ImageName = "Game One";
        CompareJobs(host.Jobs[2], two);

        // The startup ID given to InjectDisc appears only inside the command. The StartupId field
        // stays empty because the source is an image file, and Source keeps the quotes it came
        // with.
        TTesk_Job three;
        three.ExecuteString = "inject_cd 192.168.0.10 \"Game Two\" \"/home/u/two.iso\" SLUS_200.02 ";
        three.Target = kIp;
        three.Lan = true;
        three.JobName = QStringLiteral("third");
        three.ImageName = "Game Two";
        three.Source = "\"/home/u/two.iso\"";
        CompareJobs(host.Jobs[3], three);

        // Queued jobs wait for the job queue window: nothing is posted or started.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.counts.value(Msg::WM_STARTJOB), 0);
        QCOMPARE(host.ImmediateJob, QByteArray());
    }

    // The slot's StartupId is filled only when the source is a drive: lower-case "cd", a number
    // and a colon. Source itself is stored unchanged in every row.
    void startupIdOnlyForADrive_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("startupId");

        QTest::newRow("drive") << QByteArray("cd0:") << QByteArray("SLES_123.45");
        QTest::newRow("second drive") << QByteArray("cd12:") << QByteArray("SLES_123.45");
        QTest::newRow("upper case") << QByteArray("CD0:") << QByteArray();
        // The file name starts with "cd", but the source starts with a quote, so it must not be
        // taken for a drive.
        QTest::newRow("quoted image") << QByteArray("\"cd.iso\"") << QByteArray();
        // Shorter than the drive prefix itself, so the check has to cope with a source that ends
        // early; the empty row goes one step further.
        QTest::newRow("one character") << QByteArray("c") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    // A slot that held a disc job keeps nothing of its startup ID.
    void startupIdOnlyForADrive()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, startupId);

        MessageCounter window;
        TJobHost host(&window);
        // JobCount is still 0, so slot 1 is the next to be filled. Where the rows expect no ID,
        // the old SLUS_000.01 would show if the field were merely skipped.
        host.Jobs[1] = DiscJob();  // left from an earlier run
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);
        tesk->InjectDisc(0, source, "New", "SLES_123.45", 0, true);
        QCOMPARE(host.JobCount, 1);
        QCOMPARE(host.Jobs[1].StartupId, startupId);
        QCOMPARE(host.Jobs[1].Source, source);
        QCOMPARE(host.Jobs[1].ImageName, QByteArray("New"));
    }

    // Two hosts alive at once (the status window and a second program window's): each
    // tool's jobs and run settings go to the host it was made with, never the newer one.
    void jobsGoToTheHostTheToolWasMadeWith()
    {
        MessageCounter windowA, windowB;
        TJobHost a(&windowA);
        TJobHost b(&windowB);
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &a);
        // Creating the tool already writes its target and network flag to its host, before any job
        // is added.
        QCOMPARE(a.Target, kIp);
        QVERIFY(a.Lan);
        QVERIFY(b.Target.isEmpty());

        // One call queues and the next starts at once, so both ways of handing over a job are
        // checked against the right host.
        tesk->InjectDisc(0, "cd0:", "Game", "SLES_123.45", 0, true);
        tesk->Extract("Game", "/home/u/game.iso", false);
        QCOMPARE(a.JobCount, 1);
        QCOMPARE(b.JobCount, 0);
        QCOMPARE(a.ImmediateJob,
                 QByteArray("extract 192.168.0.10 \"Game\" \"/home/u/game.iso\""));
        QVERIFY(b.ImmediateJob.isEmpty());
        // Runs the event loop until the message arrives or the time limit passes. A message
        // wrongly posted to the other window would be delivered meanwhile, so the check after this
        // one means something.
        QTRY_COMPARE(windowA.counts.value(Msg::WM_STARTJOB), 1);
        QCOMPARE(windowB.counts.value(Msg::WM_STARTJOB), 0);

        // A tool made without a host has no list to queue into.
        auto alone = TTesk::Create(kIp, true, nullptr, 0, QString());
        // Without a host the call must simply do nothing, and neither of the two existing hosts
        // may receive the job.
        alone->InjectDisc(0, "cd0:", "Other", "SLES_123.45", 0, true);
        QCOMPARE(a.JobCount, 1);
        QCOMPARE(b.JobCount, 0);
    }

    void copyJobNeverWaitsForADisc()
    {
        MessageCounter window;
        TJobHost host(&window);
        // The slot starts with a startup ID, so the empty one expected below proves that Extract
        // clears the field.
        host.Jobs[1] = DiscJob();
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);
        tesk->Extract("Game", "/home/u/game.iso", true);
        QCOMPARE(host.JobCount, 1);
        QCOMPARE(host.Jobs[1].StartupId, QByteArray());
        QCOMPARE(host.Jobs[1].ExecuteString,
                 QByteArray("extract 192.168.0.10 \"Game\" \"/home/u/game.iso\""));
    }

    void fullListRefusesTheHundredth_data()
    {
        QTest::addColumn<bool>("withQueueFull");
        QTest::addColumn<bool>("install");
        QTest::addColumn<QString>("warning");

        const QString own = QStringLiteral("Queue full.\rStart it first.");
        QTest::newRow("install") << true << true << own;
        QTest::newRow("copy") << true << false << own;
        // Without a QUEUEFULL entry the warning falls back to a built-in English text that names
        // the limit.
        QTest::newRow("no text in the language file") << false << true
                                                       << QStringLiteral("The job queue is full: 99 jobs are waiting.");
    }

    void fullListRefusesTheHundredth()
    {
        QFETCH(bool, withQueueFull);
        QFETCH(bool, install);
        QFETCH(QString, warning);

        UseLanguage(withQueueFull);
        MessageCounter window;
        TJobHost host(&window);
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);
        const auto add = [&] {
            if (install)
                tesk->InjectDisc(1, "cd0:", "Game", "SLES_123.45", 0, true);
            else
                tesk->Extract("Game", "/home/u/game.iso", true);
        };

        // Sets the count directly instead of adding 98 jobs. The next job goes into slot 99, the
        // last one, which is why the list needs an index equal to MaxJobs.
        host.JobCount = MaxJobs - 1;
        add();
        QCOMPARE(host.JobCount, MaxJobs);
        QCOMPARE(host.Jobs[MaxJobs].ImageName, QByteArray("Game"));
        QCOMPARE(tray_->LastBalloon().text, QStringLiteral("Added.\rWaiting: 99"));
        QCOMPARE(recorder.Records().size(), 0);

        // A copy, not a reference, so that a refused job written over the last slot would differ
        // from it.
        const TTesk_Job last = host.Jobs[MaxJobs];
        const int balloons = tray_->LastBalloon().serial;
        add();
        QCOMPARE(host.JobCount, MaxJobs);
        CompareJobs(host.Jobs[MaxJobs], last);
        // The serial is unchanged, so the refusal showed no balloon: the user gets the warning box
        // in its place.
        QCOMPARE(tray_->LastBalloon().serial, balloons);
        QCOMPARE(recorder.Records().size(), 1);
        QCOMPARE(recorder.Records().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(recorder.Records().first().buttons, Dialogs::Buttons::Ok);
        QCOMPARE(recorder.Records().first().text, warning);
    }

    // JobNotices is null here, so a job has to be added without a balloon, and a full list still
    // has to be reported in a box.
    void withoutNoticesQueueingStillWorks()
    {
        MessageCounter window;
        TJobHost host(&window);
        Dialogs::Recorder recorder;
        auto tesk = TTesk::Create(kIp, true, nullptr, 0, QString(), &host);
        tesk->InjectDisc(1, "cd0:", "Game", "SLES_123.45", 0, true);
        QCOMPARE(host.JobCount, 1);
        QCOMPARE(tray_->LastBalloon().serial, 0);

        host.JobCount = MaxJobs;
        tesk->Extract("Game", "/home/u/game.iso", true);
        QCOMPARE(host.JobCount, MaxJobs);
        QCOMPARE(recorder.Records().size(), 1);
        // Only the presence of a text is checked, since the wording without a language file is not
        // what this test is about.
        QVERIFY(!recorder.Records().first().text.isEmpty());
    }
};

QTEST_MAIN(TestCommandsQueue)
#include "test_commands_queue.moc"
