// The whole road of queued jobs: formed by the tool object, listed and started in the job
// queue window, run by the status window through the real runner and the stand-in tool
// on a simulated console.
#include <QTest>
#include <QTreeWidget>

#include "tests/jobs/comparejobs.h"
#include "tests/support/jobkit.h"
#include "jobs/u_queuefile.h"

// Each test queues jobs, starts them through StartFromTheQueueWindow() and then checks the
// captions the run showed, the names now on the simulated console and the idle state of the
// windows. Nothing is shared between tests, as init() builds folder, console, images and windows
// anew. Jobs in the status window count from 1, rows in the queue window from 0.
class TestQueueEndToEnd : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;
    QStringList images_;  // a.iso, b.iso, c.iso

    // Refers into fx_.windows, so this and Queue() may be used only between OpenWindows() in
    // init() and Close() in cleanup().
    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }
    TfJobQueue &Queue() { return fx_.windows->queue; }
    QStringList Console() { return JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp); }

    // The name is used twice: as the install name, looked for on the console later, and in the
    // caption "Install ...", which the run shows after its "(1/3)".
    void QueueImage(int i, const QByteArray &name)
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true,
                             JobKit::ImageSource(images_[i]), name, QByteArray(),
                             QStringLiteral("Install ") + QString::fromLatin1(name));
    }
    // The user opens the queue window and presses "Start Queue"; the run begins when the
    // message loop takes up the posted start.
    void StartFromTheQueueWindow()
    {
        // Fills the list from the jobs queued so far, so it has to come after the last
        // QueueImage().
        Queue().BuildJobWindow();
        Queue().show();
        QVERIFY(Queue().pb_jobgo->isEnabled());
        QTest::mouseClick(Queue().pb_jobgo, Qt::LeftButton);
        // The click hides the window but does not yet run anything. DeliverPosted() carries the
        // run through, so callers can check the results as soon as this function returns.
        QVERIFY(!Queue().isVisible());
        JobKit::DeliverPosted();
    }
    // The run must leave no job behind, hide the status window and give the menu items back. A
    // failed check leaves just this function and the calling test goes on, though it is counted as
    // failed.
    void CheckIdle()
    {
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(!Status().isVisible());
        QVERIFY(fx_.windows->main.ItemEnabled("PO_JobQueue"));
        QVERIFY(fx_.windows->main.ItemEnabled("PO_Config"));
        QVERIFY(fx_.windows->main.ItemEnabled("PO_Close"));
        QCOMPARE(fx_.windows->main.ItemText("PO_Status"), QStringLiteral("Show Status"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(TestEnv::StandIn()), "the stand-in tool is not built");
    }
    void init()
    {
        // The order matters: the console and the images are made inside the folder, and the
        // windows open last, on a finished world.
        fx_.OpenFolder();
        const QString world = JobKit::MakeConsoleWithDrive(*fx_.folder);
        // An empty string means success; otherwise it holds the reason, which is printed with the
        // failure.
        QVERIFY2(world.isEmpty(), qPrintable(world));
        images_.clear();
        const QStringList ids = {"SLUS_200.01", "SLES_300.02", "SCES_400.03"};
        for (int i = 0; i < 3; ++i) {
            // For i = 0 this gives a.iso with SLUS_200.01 and GAME_A. That title differs from the
            // "Game A" the tests queue, so finding "Game A" on the console proves that the queued
            // name was used.
            images_ << JobKit::MakeImage(*fx_.folder, QStringLiteral("%1.iso").arg(QChar('a' + i)),
                                         ids[i], QStringLiteral("GAME_%1").arg(QChar('A' + i)));
            QVERIFY(!images_.last().isEmpty());
        }
        fx_.OpenWindows();
    }
    void cleanup()
    {
        fx_.Close();
        // ToolOutput does not belong to the fixture, so Close() is followed by clearing it, or one
        // test's output would reach the next.
        ToolOutput.clear();
    }

    void threeJobsRunInOrder()
    {
        QueueImage(0, "Game A");
        QueueImage(1, "Game B");
        QueueImage(2, "Game C");
        QCOMPARE(Status().JobCount, 3);
        QCOMPARE(fx_.windows->main.tray->LastBalloon().title, QStringLiteral("Job Status"));

        StartFromTheQueueWindow();

        QCOMPARE(Status().JobLines(), (QStringList{"(1/3) Install Game A", "(2/3) Install Game B",
                                                   "(3/3) Install Game C"}));
        QVERIFY(Status().SawProgress());
        QVERIFY(fx_.dialogs->Records().isEmpty());
        const QStringList console = Console();
        for (const char *name : {"Game A", "Game B", "Game C"})
            QVERIFY2(console.contains(QLatin1String(name)), name);
        CheckIdle();
        QVERIFY(fx_.windows->main.isVisible());
        // Neither shutdown box was ticked, so the end of the run must not ask for a power-off.
        QCOMPARE(fx_.shutdown->Calls(), 0);
    }

    void savedQueueDropsEachFinishedJob_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("job 1 done") << false;
        QTest::newRow("job 1 failed") << true;
    }
    // A crash mid-run must not offer back the installs already done: once job 1 is over,
    // however it ended, the file holds jobs 2 and 3 whole while the list shown holds all
    // three.
    void savedQueueDropsEachFinishedJob()
    {
        QFETCH(bool, firstFails);
        TQueueKeeper keeper(Status());
        // Called while the folder is new and no job is listed, so there is nothing to bring back
        // and no question to answer.
        keeper.Restore();
        if (firstFails) {
            // Puts "Game A" on the console in a run of its own, so that job 1 of the real queue
            // fails on the name that exists.
            QueueImage(0, "Game A");
            StartFromTheQueueWindow();
            QVERIFY(Console().contains("Game A"));
        }
        QueueImage(0, "Game A");  // with firstFails the name exists now
        QueueImage(1, "Game B");
        QueueImage(2, "Game C");
        // Copied before the start because the run empties the list. Counting from 1, these are
        // Game B and Game C.
        const QList<TTesk_Job> rest = {Status().Jobs[2], Status().Jobs[3]};
        QVERIFY(QFile::exists(QueueFile::Path()));

        bool read = false;
        bool decoded = false;
        int listed = 0;
        QList<TTesk_Job> saved;
        Status().OnTransfer = [&] {
            // Waits for the first tool output under the caption "(2/3)": job 1 is over by then and
            // job 2 is at work. Later calls return at once, so the values taken at that moment
            // stay.
            if (read || !Status().p_statustext->Caption().startsWith(QLatin1String("(2/3)")))
                return;
            read = true;
            listed = Status().JobCount;
            // The file has to be read here, in the middle of the run, since it is gone once the
            // queue has emptied.
            decoded = QueueFile::Decode(TestEnv::ReadAll(QueueFile::Path()), saved);
        };
        StartFromTheQueueWindow();
        // The callback holds references to locals of this test and must not outlive them.
        Status().OnTransfer = nullptr;

        QVERIFY(read);
        QCOMPARE(listed, 3);
        QVERIFY(decoded);
        QCOMPARE(saved.size(), 2);
        for (int i = 0; i < 2; ++i)
            CompareJobs(saved[i], rest[i]);
        QCOMPARE(fx_.dialogs->Records().size(), firstFails ? 1 : 0);
        QVERIFY(Console().contains("Game C"));
        QVERIFY(!QFile::exists(QueueFile::Path()));
        CheckIdle();
    }

    void abortedDiscWaitSkipsOnlyThatJob()
    {
        QueueImage(0, "Game A");
        // This job reads from cd0:, where no disc lies, so the run has to stop at job 2 and wait
        // for one.
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Game B",
                             "SLES_300.02", QStringLiteral("Install Game B"));
        QueueImage(2, "Game C");
        JobKit::TWaitScript &script = fx_.windows->waits;
        // The action must be in place before the start: the run goes on inside
        // StartFromTheQueueWindow(), and the test gets no other chance to press the button.
        script.Actions << [this] {
            QTest::mouseClick(fx_.windows->wait.pb_waitabort, Qt::LeftButton);
        };

        StartFromTheQueueWindow();

        QCOMPARE(script.Shown, 1);
        QCOMPARE(script.SecondLines, QStringList{"Startup: SLES_300.02  Name: Game B"});
        // The skipped job shows no caption, yet the count is not closed up: Game C remains 3 of 3.
        QCOMPARE(Status().JobLines(),
                 (QStringList{"(1/3) Install Game A", "(3/3) Install Game C"}));
        const QStringList console = Console();
        QVERIFY(console.contains("Game A"));
        QVERIFY(!console.contains("Game B"));
        QVERIFY(console.contains("Game C"));
        CheckIdle();
    }

    void discArrivingDuringTheQueueRunsTheJob()
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Game A",
                             "SLUS_200.01", QStringLiteral("Install Game A"));
        QueueImage(1, "Game B");
        JobKit::TWaitScript &script = fx_.windows->waits;
        script.Actions << [this] {
            // The disc goes into the drive before its arrival is announced, because the
            // announcement makes the program look for it. If the insert fails, QVERIFY leaves the
            // lambda and nothing is announced.
            QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_insert", "cd0:", images_[0]}));
            Status().ID_CDEventsAfterArrival();
        };

        StartFromTheQueueWindow();

        QCOMPARE(script.Shown, 1);
        // Job 1 shows its caption this time, as the wait ended with a disc and not with an abort.
        QCOMPARE(Status().JobLines(),
                 (QStringList{"(1/2) Install Game A", "(2/2) Install Game B"}));
        QVERIFY(Console().contains("Game A"));
        QVERIFY(Console().contains("Game B"));
        CheckIdle();
    }

    // Reordered and thinned in the queue window, the jobs run in the new order.
    void reorderedQueueRunsInTheNewOrder()
    {
        QueueImage(0, "Game A");
        QueueImage(1, "Game B");
        QueueImage(2, "Game C");
        Queue().BuildJobWindow();
        Queue().lv_job->setCurrentItem(Queue().lv_job->topLevelItem(2));
        Queue().PO_MoveUp->trigger();
        // From A, B, C the first move gives A, C, B and the second C, A, B.
        Queue().PO_MoveUp->trigger();  // the selection follows the moved job
        QCOMPARE(Queue().lv_job->topLevelItem(0)->text(1), QStringLiteral("Install Game C"));
        // After the moves the last row holds Game B, so deleting it leaves C, A.
        Queue().lv_job->setCurrentItem(Queue().lv_job->topLevelItem(2));
        Queue().PO_Delete->trigger();  // Game B

        StartFromTheQueueWindow();

        QCOMPARE(Status().JobLines(),
                 (QStringList{"(1/2) Install Game C", "(2/2) Install Game A"}));
        const QStringList console = Console();
        QVERIFY(console.contains("Game C"));
        QVERIFY(console.contains("Game A"));
        QVERIFY(!console.contains("Game B"));
        CheckIdle();
    }

    void changedExecuteStringReachesTheTool()
    {
        QueueImage(0, "Game A");
        QueueImage(1, "Game B");
        Queue().BuildJobWindow();
        Queue().lv_job->setCurrentItem(Queue().lv_job->topLevelItem(0));
        QByteArray changed = Status().Jobs[1].ExecuteString;
        changed.replace("\"Game A\"", "\"Renamed A\"");
        // Makes sure the quoted name was found in the command; a replace without a match would
        // leave it unchanged and the test would prove nothing.
        QVERIFY(changed != Status().Jobs[1].ExecuteString);
        // The answer is laid ready first, since PO_ChangeJobClick() asks for the text during the
        // call.
        fx_.dialogs->InputNext(true, QString::fromLocal8Bit(changed));
        Queue().PO_ChangeJobClick();

        // Closing and opening the window again shows the same jobs.
        Queue().BuildJobWindow();
        QCOMPARE(Queue().lv_job->topLevelItemCount(), 2);
        // Only the command was edited, so the caption in the list still bears the old name while
        // the console will get the new one.
        QCOMPARE(Queue().lv_job->topLevelItem(0)->text(1), QStringLiteral("Install Game A"));

        StartFromTheQueueWindow();

        const QStringList console = Console();
        QVERIFY(console.contains("Renamed A"));
        QVERIFY(!console.contains("Game A"));
        QVERIFY(console.contains("Game B"));
    }

    void failingJobIsReportedAndTheQueueGoesOn()
    {
        // A first run of its own puts Game B on the console, which makes job 2 of the next queue
        // fail.
        QueueImage(1, "Game B");
        StartFromTheQueueWindow();
        QVERIFY(Console().contains("Game B"));

        QueueImage(0, "Game A");
        QueueImage(1, "Game B");  // the name exists now
        QueueImage(2, "Game C");
        // Forgets what was seen of the first run, so that the captions checked below belong to the
        // second.
        Status().Seen.clear();
        StartFromTheQueueWindow();

        // One box for the one failed job; jobs 1 and 3 add none.
        QCOMPARE(fx_.dialogs->Records().size(), 1);
        QCOMPARE(fx_.dialogs->Records().first().kind, Dialogs::Kind::Error);
        QCOMPARE(fx_.dialogs->Records().first().text,
                 QStringLiteral("Garvo Client reports an error:\r\r"
                                "192.168.0.10: partition with such name already exists."));
        // Caption 3 of 3 appears only if the run went past the failed job 2.
        QVERIFY(Status().JobLines().contains("(3/3) Install Game C"));
        QVERIFY(Console().contains("Game A"));
        QVERIFY(Console().contains("Game C"));
        CheckIdle();
    }

    void endOfRunPowersOff_data()
    {
        // The console box is ticked in both rows; this column adds the PC box.
        QTest::addColumn<bool>("pc");
        QTest::newRow("console only: the program closes") << false;
        QTest::newRow("console and PC: the PC goes off instead") << true;
    }

    void endOfRunPowersOff()
    {
        QFETCH(bool, pc);
        QueueImage(0, "Game A");
        Queue().cb_shutdown_ps2->setChecked(true);
        Queue().cb_shutdown_pc_ps2->setChecked(pc);

        StartFromTheQueueWindow();
        // The start has already delivered one round of messages; this one takes up whatever the
        // run posted in its turn.
        JobKit::DeliverPosted();

        QVERIFY(fx_.dialogs->Records().isEmpty());
        // A powered-off console answers nothing any more.
        QCOMPARE(JobKit::ToolStatus(*fx_.folder, {"tesk_toc", JobKit::ConsoleIp}), 117);
        // Exactly one of the two happens: without the PC box the main window closes once, with it
        // the PC shutdown is called once and the window is not closed.
        QCOMPARE(fx_.windows->main.Closes, pc ? 0 : 1);
        QCOMPARE(fx_.shutdown->Calls(), pc ? 1 : 0);
        // Both wishes are dropped after the run, or the next queue would power off without being
        // asked to.
        QVERIFY(!Status().PowerOffConsole);
        QVERIFY(!Status().ShutdownPc);
        CheckIdle();
    }

    void localDiskRunPowersNothingOff()
    {
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_disk", "hdd1:", "ps2"}));
        // The target is a disk of this PC, so the flag that is true beside ConsoleIp elsewhere is
        // false here.
        JobKit::QueueInstall(Status(), *fx_.folder, "hdd1:", false, JobKit::ImageSource(images_[0]),
                             "Game A", QByteArray(), QStringLiteral("Install Game A"));
        // Ticked on purpose: a run that never touched the console must ignore it.
        Queue().cb_shutdown_ps2->setChecked(true);

        StartFromTheQueueWindow();
        JobKit::DeliverPosted();

        QVERIFY(fx_.dialogs->Records().isEmpty());
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, "hdd1:").contains("Game A"));
        // Status 0 shows that the console still answers; after a power-off the same command gives
        // 117.
        QCOMPARE(JobKit::ToolStatus(*fx_.folder, {"tesk_toc", JobKit::ConsoleIp}), 0);
        QCOMPARE(fx_.windows->main.Closes, 0);
        QVERIFY(fx_.windows->main.isVisible());
        QCOMPARE(fx_.shutdown->Calls(), 0);
        CheckIdle();
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
QTEST_MAIN(TestQueueEndToEnd)
#include "test_queue_e2e.moc"
