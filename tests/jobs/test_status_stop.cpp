// Stopping a run of the status window with the real stand-in tool, throttled so that a copy
// can be caught in the middle: nothing half-written is left, the image lists stay as they
// were, a stopped queue keeps its unfinished jobs, and the next job can start at once.
#include <QDirIterator>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "comparejobs.h"
#include "tests/support/jobkit.h"
#include "client/u_toolrun.h"

namespace {

const QByteArray SecondIp = "192.168.0.11";

} // namespace

class TestStatusStop : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;
    QString image_;

    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }
    JobKit::TMainStandIn &Main() { return fx_.windows->main; }

    std::unique_ptr<TTesk> Tool(const QByteArray &target = JobKit::ConsoleIp)
    {
        return TTesk::Create(target, true, &Status(), Msg::WM_TRANSFER, fx_.folder->Folder(),
                             &Status());
    }
    QByteArray PcFile(const QString &name) const
    {
        return fx_.folder->Path(name).toLocal8Bit();
    }
    // Every file a copy writes before it is complete, anywhere in the program folder.
    QStringList PartFiles() const
    {
        QStringList found;
        QDirIterator it(fx_.folder->Folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral(".part")))
                found << path;
        }
        return found;
    }
    QStringList Questions() const
    {
        QStringList asked;
        for (const Dialogs::Record &record : fx_.dialogs->Records()) {
            if (record.kind == Dialogs::Kind::Question)
                asked << record.text;
        }
        return asked;
    }
    int ErrorBoxes() const
    {
        int boxes = 0;
        for (const Dialogs::Record &record : fx_.dialogs->Records())
            boxes += record.kind == Dialogs::Kind::Error;
        return boxes;
    }
    void Throttle(int bytesPerSecond)
    {
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_rate", QString::number(bytesPerSecond)}));
    }
    // Clicks Stop at the first progress line of the run.
    void StopAtFirstProgress(bool &clicked)
    {
        Status().OnTransfer = [this, &clicked] {
            if (!clicked && Status().SawProgress()) {
                clicked = true;
                Status().pb_stop->click();
            }
        };
    }
    QString Boxes() const { return TestEnv::BoxTexts(*fx_.dialogs).join(QStringLiteral(" | ")); }
    void CheckStopped()
    {
        QVERIFY2(ErrorBoxes() == 0, qPrintable(Boxes()));
        QCOMPARE(Main().tray->LastBalloon().text, QStringLiteral("Job stopped"));
        QVERIFY(!Status().isVisible());
        QVERIFY(!Status().Running());
        QVERIFY(Main().isVisible());
        QVERIFY(!Status().pb_stop->isEnabled());
        QCOMPARE(fx_.shutdown->Calls(), 0);
        QVERIFY(!Status().PowerOffConsole);
        QVERIFY(!Status().ShutdownPc);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(TestEnv::StandIn()), "the stand-in tool is not built");
    }
    void init()
    {
        fx_.OpenFolder();
        const QString world = JobKit::MakeConsoleWithDrive(*fx_.folder);
        QVERIFY2(world.isEmpty(), qPrintable(world));
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_console", QString::fromLatin1(SecondIp)}));
        image_ = JobKit::MakeImage(*fx_.folder, "game.iso", "SLUS_200.01", "GAME", {"--size-mb", "6"});
        QVERIFY(!image_.isEmpty());
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"inject_cd", QString::fromLatin1(JobKit::ConsoleIp),
                                             "Game", image_}));
        fx_.OpenWindows();
    }
    void cleanup()
    {
        fx_.Close();
        ToolOutput.clear();
        qunsetenv("GARVO_FAKE_SILENCE_MS");
    }

    // Stop in the middle of each of the four copies: no image on either console, no file
    // on the PC, no temporary file anywhere, the lists as they were; the next job runs.
    void stopMidCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("install from an image file") << "install";
        QTest::newRow("copy to the PC") << "extract";
        QTest::newRow("copy onto a second console disk") << "console";
        QTest::newRow("disc to image") << "dump";
    }
    void stopMidCopy()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("dump"))
            QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_insert", "cd0:", image_}));
        const QStringList first = JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp);
        const QStringList second = JobKit::ConsoleImages(*fx_.folder, SecondIp);
        QCOMPARE(first, QStringList{"Game"});
        Throttle(1000000);

        bool clicked = false;
        StopAtFirstProgress(clicked);
        Status().StatusText = QStringLiteral("Copy");
        Status().PowerOffConsole = true;
        Status().ShutdownPc = true;
        auto tool = Tool();
        if (kind == QLatin1String("install"))
            tool->InjectDisc(0, JobKit::ImageSource(image_), "New", "SLUS_200.01", 0, false);
        else if (kind == QLatin1String("extract"))
            tool->Extract("Game", PcFile("out.iso"), false);
        else if (kind == QLatin1String("console"))
            tool->Extract("Game", SecondIp + ":Game.iso", false);
        else
            tool->DumpDisc("cd0:", PcFile("disc.iso"));
        JobKit::DeliverPosted();

        // A copy that ran to its end would leave its image or file behind (checked below).
        QVERIFY2(clicked, qPrintable(Boxes()));
        QCOMPARE(Questions(), QStringList{"Stop the running job?"});
        CheckStopped();
        QCOMPARE(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp), first);
        QCOMPARE(JobKit::ConsoleImages(*fx_.folder, SecondIp), second);
        QVERIFY(!QFile::exists(fx_.folder->Path("out.iso")));
        QVERIFY(!QFile::exists(fx_.folder->Path("disc.iso")));
        QCOMPARE(PartFiles(), QStringList());
        QVERIFY(!JobKit::Tool(*fx_.folder, {"tesk_toc", "192.168.0.10"}).isEmpty());

        // The next job starts at once and runs to its end.
        Throttle(0);
        Status().OnTransfer = nullptr;
        Status().StatusText = QStringLiteral("Again");
        Tool()->Extract("Game", PcFile("after.iso"), false);
        JobKit::DeliverPosted();
        QCOMPARE(ErrorBoxes(), 0);
        QCOMPARE(TestEnv::ReadAll(fx_.folder->Path("after.iso")), TestEnv::ReadAll(image_));
        QCOMPARE(Status().p_status->Caption(), QStringLiteral("0%"));
    }

    // Stop while the tool has printed nothing yet: it is ended all the same, with no box.
    void stopBeforeAnyOutput()
    {
        const QString fake = fx_.folder->Path("garvo");
        QFile::remove(fake);
        QVERIFY(QFile::copy(QStringLiteral(ARGV_TOOL), fake));
        QFile(fake).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("GARVO_FAKE_SILENCE_MS", "20000");
        // Clicks Stop once the run stands, however long the machine takes to get there.
        QTimer clicker;
        clicker.setInterval(50);
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (Status().Running() && Status().pb_stop->isEnabled()) {
                clicker.stop();
                Status().pb_stop->click();
            }
        });
        clicker.start();
        Status().StatusText = QStringLiteral("Silent");
        Tool()->Extract("Game", PcFile("out.iso"), false);
        JobKit::DeliverPosted();

        QCOMPARE(Questions(), QStringList{"Stop the running job?"});
        QVERIFY(Status().Seen.isEmpty());  // the tool never printed
        QVERIFY(CurrentToolStopped());
        CheckStopped();
    }

    // No keeps the run going to its end as if nothing had been asked.
    void answeringNoKeepsRunning()
    {
        Throttle(3000000);
        bool clicked = false;
        StopAtFirstProgress(clicked);
        fx_.dialogs->AnswerNext(Dialogs::Answer::No);
        Status().StatusText = QStringLiteral("Copy");
        Tool()->Extract("Game", PcFile("out.iso"), false);
        JobKit::DeliverPosted();

        QVERIFY(clicked);
        QCOMPARE(Questions(), QStringList{"Stop the running job?"});
        QCOMPARE(ErrorBoxes(), 0);
        QCOMPARE(TestEnv::ReadAll(fx_.folder->Path("out.iso")), TestEnv::ReadAll(image_));
        QCOMPARE(Status().p_status->Caption(), QStringLiteral("0%"));
    }

    // Stop in job 2 of 3: job 1 is done, jobs 2 and 3 stay pending in order with every
    // field, nothing is powered off, and "Start Queue" runs them again.
    void stopInTheMiddleOfAQueue()
    {
        const auto queue = [&](const QByteArray &image, const QString &file) {
            Status().Jobs[Status().JobCount + 1].JobName = QStringLiteral("Copy ") + file;
            Tool()->Extract(image, PcFile(file), true);
        };
        queue("Game", QStringLiteral("one.iso"));
        queue("Game", QStringLiteral("two.iso"));
        queue("Game", QStringLiteral("three.iso"));
        QCOMPARE(Status().JobCount, 3);
        const TTesk_Job second = Status().Jobs[2];
        const TTesk_Job third = Status().Jobs[3];
        Throttle(1500000);

        bool clicked = false;
        Status().OnTransfer = [&] {
            if (!clicked && Status().p_statustext->Caption().startsWith(QStringLiteral("(2/3)"))
                && Status().SawProgress()) {
                clicked = true;
                Status().pb_stop->click();
            }
        };
        Status().PowerOffConsole = true;
        Status().ShutdownPc = true;
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();

        QVERIFY(clicked);
        QCOMPARE(Questions(), QStringList{"Stop the job queue?"});
        CheckStopped();
        QVERIFY(!Status().QueueMode);
        QVERIFY(QFile::exists(fx_.folder->Path("one.iso")));
        QVERIFY(!QFile::exists(fx_.folder->Path("two.iso")));
        QVERIFY(!QFile::exists(fx_.folder->Path("three.iso")));
        QCOMPARE(PartFiles(), QStringList());
        // The console was not powered off.
        QCOMPARE(JobKit::ToolStatus(*fx_.folder, {"tesk_toc", "192.168.0.10"}), 0);
        QCOMPARE(Status().JobCount, 2);
        for (const auto &[kept, was] : {std::pair{Status().Jobs[1], second},
                                        std::pair{Status().Jobs[2], third}}) {
            CompareJobs(kept, was);
            if (QTest::currentTestFailed())
                return;
        }

        // Started again, the queue runs the two jobs that were left.
        Throttle(0);
        Status().OnTransfer = nullptr;
        Status().Seen.clear();
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();
        QCOMPARE(Status().JobLines(), (QStringList{"(1/2) Copy two.iso", "(2/2) Copy three.iso"}));
        QVERIFY(QFile::exists(fx_.folder->Path("two.iso")));
        QVERIFY(QFile::exists(fx_.folder->Path("three.iso")));
        QCOMPARE(Status().JobCount, 0);
    }

    // The job ends while the stop question stands open: it is done, and Yes stops only
    // the jobs after it. Nothing is powered off, as after any stop that was asked for.
    void jobEndingDuringTheQuestionIsDone_data()
    {
        QTest::addColumn<int>("jobs");       // 0: one job started at once
        QTest::addColumn<int>("stoppedIn");  // the job whose run the question stands over
        QTest::addColumn<QString>("result");
        QTest::newRow("a job started at once") << 0 << 1 << "Job done";
        QTest::newRow("the last job of the queue") << 2 << 2 << "Job done";
        QTest::newRow("job 2 of 3") << 3 << 2 << "Job stopped";
    }
    void jobEndingDuringTheQuestionIsDone()
    {
        QFETCH(int, jobs);
        QFETCH(int, stoppedIn);
        QFETCH(QString, result);
        const QStringList files = {"one.iso", "two.iso", "three.iso"};
        for (int k = 0; k < jobs; ++k) {
            Status().Jobs[Status().JobCount + 1].JobName = QStringLiteral("Copy ") + files[k];
            Tool()->Extract("Game", PcFile(files[k]), true);
        }
        const TTesk_Job third = Status().Jobs[3];
        Throttle(6000000);
        bool clicked = false;
        bool endedWhileAsked = false;
        const QString line = jobs ? QStringLiteral("(%1/%2)").arg(stoppedIn).arg(jobs) : QString();
        Status().OnTransfer = [&] {
            if (clicked || !Status().SawProgress()
                || !Status().p_statustext->Caption().startsWith(line))
                return;
            clicked = true;
            fx_.dialogs->WhileOpen([&](const Dialogs::Record &) {
                QTRY_VERIFY_WITH_TIMEOUT(ToolRun::ToolEnded(), 60000);
                endedWhileAsked = true;
            });
            QTest::mouseClick(Status().pb_stop, Qt::LeftButton);
        };
        QStringList ended;
        connect(&Status(), &TfStatus::RunEnded, this, [&](const QString &text) { ended << text; });
        Status().PowerOffConsole = true;
        Status().ShutdownPc = true;
        if (jobs) {
            Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        } else {
            Status().StatusText = QStringLiteral("Copy");
            Tool()->Extract("Game", PcFile(files[0]), false);
        }
        JobKit::DeliverPosted();

        QVERIFY(clicked);
        QVERIFY(endedWhileAsked);
        QCOMPARE(Questions().size(), 1);
        QCOMPARE(ended, QStringList{result});
        QCOMPARE(Main().tray->LastBalloon().text, result);
        QVERIFY2(ErrorBoxes() == 0, qPrintable(Boxes()));
        QVERIFY(!CurrentToolStopped());
        // The job the question stood over ran to its end, and so did every job before it.
        for (int k = 1; k <= std::max(jobs, 1); ++k) {
            const QString file = fx_.folder->Path(files[k - 1]);
            if (k <= stoppedIn)
                QCOMPARE(TestEnv::ReadAll(file), TestEnv::ReadAll(image_));
            else
                QVERIFY(!QFile::exists(file));
        }
        QCOMPARE(PartFiles(), QStringList());
        QCOMPARE(fx_.shutdown->Calls(), 0);
        QCOMPARE(JobKit::ToolStatus(*fx_.folder, {"tesk_toc", "192.168.0.10"}), 0);
        QVERIFY(!Status().PowerOffConsole);
        QVERIFY(!Status().ShutdownPc);
        // Only the jobs after it stay in the queue.
        QCOMPARE(Status().JobCount, std::max(jobs - stoppedIn, 0));
        if (Status().JobCount == 1)
            CompareJobs(Status().Jobs[1], third);
    }

    // Stop while the queue waits for a disc: the wait ends as its abort would, and the
    // waiting job and those after it stay pending. Escape does the same as the button.
    void stopDuringTheDiscWait()
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Disc Game",
                             "SLUS_200.01", QStringLiteral("Install Disc Game"));
        Status().Jobs[2].JobName = QStringLiteral("Copy after");
        Tool()->Extract("Game", PcFile("after.iso"), true);
        JobKit::TWaitScript &script = fx_.windows->waits;
        script.Actions << [this] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&Status(), &escape);
        };
        const int beeps = Msg::BeepCount();
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();

        QCOMPARE(script.Shown, 1);
        QCOMPARE(Questions(), QStringList{"Stop the job queue?"});
        QCOMPARE(Msg::BeepCount(), beeps + 2);
        QVERIFY(!fx_.windows->wait.isVisible());
        QVERIFY(!Status().WaitingForDisc);
        CheckStopped();
        QCOMPARE(Status().JobCount, 2);
        QCOMPARE(Status().Jobs[1].ImageName, QByteArray("Disc Game"));
        QCOMPARE(Status().Jobs[2].JobName, QStringLiteral("Copy after"));
        QVERIFY(!QFile::exists(fx_.folder->Path("after.iso")));
    }

private:
    bool CurrentToolStopped() { return Status().CurrentTool && Status().CurrentTool->Stopped; }
};

QTEST_MAIN(TestStatusStop)
#include "test_status_stop.moc"
