// The wait for the right disc before a queued install from a drive, with the stand-in
// tool's simulated drive.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/support/jobkit.h"

namespace {

// The numbers of the window messages that reach one object.
class TMessageLog : public QObject {
public:
    explicit TMessageLog(QObject &watched) : watched_(watched) { watched.installEventFilter(this); }
    ~TMessageLog() override { watched_.removeEventFilter(this); }
    QList<int> Numbers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const int number = static_cast<int>(event->type());
        if (watched == &watched_ && number >= Msg::WM_USER && number <= Msg::WM_STARTQUEUE)
            Numbers << number;
        return false;
    }

private:
    QObject &watched_;
};

} // namespace

class TestWait : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;
    QString imageA_;       // startup ID SLUS_200.01
    QString imageLower_;   // slus_200.01: differs in letter case only
    QString imageOther_;   // another game

    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }
    TfWait &Wait() { return fx_.windows->wait; }

    void Insert(const QString &image)
    {
        JobKit::Tool(*fx_.folder, {"sim_eject", "cd0:"});  // an empty drive may refuse
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_insert", "cd0:", image}));
    }
    void QueueDiscInstall()
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Game A",
                             "SLUS_200.01", QStringLiteral("Install Game A"));
    }
    void RunQueue()
    {
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();
    }
    void PrepareCheck()
    {
        Status().CurrentSource = "cd0:";
        Status().CurrentTool = TTesk::Create(JobKit::ConsoleIp, true, &Status(),
                                             Msg::WM_TRANSFER, fx_.folder->Folder(), &Status());
    }
    void Abort() { QTest::mouseClick(Wait().pb_waitabort, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(TestEnv::StandIn()), "the stand-in tool is not built");
        // The runs here hide the main window, as a desktop with a tray lets them.
        TTrayIcon::SetTrayAvailable(true);
    }
    void cleanupTestCase() { TTrayIcon::SetTrayAvailable(std::nullopt); }
    void init()
    {
        fx_.OpenFolder();
        const QString world = JobKit::MakeConsoleWithDrive(*fx_.folder);
        QVERIFY2(world.isEmpty(), qPrintable(world));
        imageA_ = JobKit::MakeImage(*fx_.folder, "a.iso", "SLUS_200.01", "GAME_A");
        imageLower_ = JobKit::MakeImage(*fx_.folder, "lower.iso", "slus_200.01", "GAME_A");
        imageOther_ = JobKit::MakeImage(*fx_.folder, "other.iso", "SLES_300.02", "OTHER");
        QVERIFY(!imageA_.isEmpty() && !imageLower_.isEmpty() && !imageOther_.isEmpty());
        fx_.OpenWindows();
    }
    void cleanup()
    {
        fx_.Close();
        ToolOutput.clear();
    }

    void rightDiscAlreadyInTheDrive()
    {
        Insert(imageA_);
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        const int beeps = Msg::BeepCount();
        RunQueue();

        QCOMPARE(script.Shown, 0);
        QCOMPARE(Msg::BeepCount(), beeps);
        QVERIFY(fx_.dialogs->Records().isEmpty());
        QCOMPARE(Status().JobLines(), QStringList{"(1/1) Install Game A"});
        QVERIFY(Status().SawProgress());
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
    }

    void abortSkipsTheJob()
    {
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        script.Actions << [this] { Abort(); };
        const int beeps = Msg::BeepCount();
        RunQueue();

        QCOMPARE(script.Shown, 1);
        QCOMPARE(script.FirstLines, QStringList{"Waiting for CD-ROM/DVD-ROM in drive cd0:"});
        QCOMPARE(script.SecondLines, QStringList{"Startup: SLUS_200.01  Name: Game A"});
        QCOMPARE(Msg::BeepCount(), beeps + 2);
        QVERIFY(!Wait().isVisible());
        QVERIFY(!Status().WaitingForDisc);
        QVERIFY(Status().ExpectedStartup.isEmpty());
        QVERIFY(Status().JobLines().isEmpty());
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(!JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
        // The empty drive's failed probe raises no box: the wait window is the message.
        QVERIFY(fx_.dialogs->Records().isEmpty());
    }

    // A job whose wait was aborted did not run: the run's word counts it as skipped, in
    // the window, its notice and the signal the main window keeps the result from. Jobs:
    // d a disc install whose wait is aborted, i an install from an image file, f one the
    // tool refuses (the name is taken).
    void skippedJobsAreCounted_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("full");
        QTest::newRow("the only job") << "d" << "Job skipped" << false;
        QTest::newRow("both jobs") << "dd" << "2 jobs skipped" << false;
        QTest::newRow("one done, one skipped") << "di" << "1 job done, 1 skipped" << false;
        QTest::newRow("two done, one skipped") << "idi" << "2 jobs done, 1 skipped" << false;
        QTest::newRow("one failed, one done, one skipped")
            << "fdi" << "1 of 2 jobs failed, 1 skipped" << false;
        QTest::newRow("nothing skipped") << "ii" << "Job done" << true;
    }
    void skippedJobsAreCounted()
    {
        QFETCH(QString, jobs);
        QFETCH(QString, result);
        QFETCH(bool, full);
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"inject_cd", QString::fromLatin1(JobKit::ConsoleIp),
                                             "Taken", imageOther_}));
        JobKit::TWaitScript &script = fx_.windows->waits;
        int images = 0;
        for (const QChar kind : jobs) {
            if (kind == QLatin1Char('d')) {
                QueueDiscInstall();
                script.Actions << [this] { Abort(); };
                continue;
            }
            const QByteArray name = kind == QLatin1Char('f')
                ? QByteArray("Taken") : "Image " + QByteArray::number(++images);
            JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true,
                                 JobKit::ImageSource(imageOther_), name, QByteArray(),
                                 QStringLiteral("Install ") + QString::fromLatin1(name));
        }
        Status().ResultHoldMs = 600000;
        QStringList ended;
        connect(&Status(), &TfStatus::RunEnded, this, [&](const QString &text) { ended << text; });
        RunQueue();

        QCOMPARE(script.Shown, int(jobs.count(QLatin1Char('d'))));
        QCOMPARE(ended, QStringList{result});
        QCOMPARE(Status().p_status->Caption(), result);
        QCOMPARE(Status().p_status->Value(), full ? 100 : 0);
        QCOMPARE(fx_.windows->main.tray->LastBalloon().title, QStringLiteral("Job Status"));
        QCOMPARE(fx_.windows->main.tray->LastBalloon().text, result);
        // The skip is as before: the job has left the queue and installed nothing.
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(!JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
        QCOMPARE(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).size(), 1 + images);
    }

    // Closing the wait window any other way than its button (its close box, Alt+F4: the
    // window system's close request) asks as Stop does. Yes stops the queue and keeps the
    // awaited job and the one after it; No keeps the wait, which the button still ends.
    void closingTheWaitWindowAsksToStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("Yes stops the queue") << true;
        QTest::newRow("No keeps waiting") << false;
    }
    void closingTheWaitWindowAsksToStop()
    {
        QFETCH(bool, stop);
        QueueDiscInstall();
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true,
                             JobKit::ImageSource(imageOther_), "Next", QByteArray(),
                             QStringLiteral("Install Next"));
        JobKit::TWaitScript &script = fx_.windows->waits;
        bool visibleAfterNo = false;
        script.Actions << [&] {
            if (!stop)
                fx_.dialogs->AnswerNext(Dialogs::Answer::No);
            QCloseEvent request;
            QCoreApplication::sendEvent(Wait().windowHandle(), &request);
            if (!stop) {
                visibleAfterNo = Wait().isVisible() && Status().WaitingForDisc;
                Abort();
            }
        };
        RunQueue();

        QCOMPARE(script.Shown, 1);
        QCOMPARE(fx_.dialogs->Records().size(), 1);
        QCOMPARE(fx_.dialogs->Records().first().text, QStringLiteral("Stop the job queue?"));
        QVERIFY(!Wait().isVisible());
        QVERIFY(!Status().WaitingForDisc);
        const QStringList console = JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp);
        QVERIFY(!console.contains("Game A"));
        if (stop) {
            QCOMPARE(Status().JobCount, 2);
            QCOMPARE(Status().Jobs[1].ImageName, QByteArray("Game A"));
            QCOMPARE(Status().Jobs[2].ImageName, QByteArray("Next"));
            QVERIFY(!console.contains("Next"));
        } else {
            QVERIFY(visibleAfterNo);
            QCOMPARE(Status().JobLines(), QStringList{"(2/2) Install Next"});
            QVERIFY(console.contains("Next"));
        }
    }

    // The disc's answer is read by the check, never taken as progress: a title holding
    // "%" passes like any other, before the wait and when the disc arrives.
    void titleWithPercentPassesTheCheck()
    {
        const QString percent = JobKit::MakeImage(*fx_.folder, "percent.iso", "SLUS_200.01",
                                                  "100% GAME");
        QVERIFY(!percent.isEmpty());
        QVERIFY(JobKit::Tool(*fx_.folder, {"cdvd_info", percent}).contains("100% GAME"));

        // Already in the drive: no wait at all.
        Insert(percent);
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        RunQueue();
        QCOMPARE(script.Shown, 0);
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));

        // Arriving during the wait: the wait ends.
        JobKit::Tool(*fx_.folder, {"sim_eject", "cd0:"});
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Game B",
                             "SLUS_200.01", QStringLiteral("Install Game B"));
        bool ended = false;
        script.Actions << [&] {
            Insert(percent);
            Status().ID_CDEventsAfterArrival();
            ended = !Status().WaitingForDisc;
        };
        RunQueue();
        QCOMPARE(script.Shown, 1);
        QVERIFY(ended);
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game B"));
        QVERIFY(fx_.dialogs->Records().isEmpty());
    }

    // Only a disc with exactly the awaited startup ID ends the wait; others keep it going
    // without a word.
    void onlyTheRightDiscEndsTheWait()
    {
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        QList<bool> waiting;
        QList<bool> shown;
        script.Actions << [&] {
            for (const QString &image : {imageOther_, imageLower_, imageA_}) {
                Insert(image);
                Status().ID_CDEventsAfterArrival();
                waiting << Status().WaitingForDisc;
                shown << Wait().isVisible();
            }
        };
        const int beeps = Msg::BeepCount();
        fx_.dialogs->Clear();
        RunQueue();

        QCOMPARE(waiting, (QList<bool>{true, true, false}));
        QCOMPARE(shown, (QList<bool>{true, true, false}));
        // Each disc was given the drive's half second to settle before it was read.
        QCOMPARE(fx_.clock->Pauses(), (QList<int>{500, 500, 500}));
        QCOMPARE(Msg::BeepCount(), beeps + 2);
        QVERIFY(Status().ExpectedStartup.isEmpty());
        QCOMPARE(Status().JobLines(), QStringList{"(1/1) Install Game A"});
        QVERIFY(Status().SawProgress());
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
    }

    // After the aborted wait of job 2 the runner starts job 3 afresh: its own disc check,
    // its own wait, and an arriving disc lets it run.
    void abortedJobLeavesTheNextWaitItsOwn()
    {
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true,
                             JobKit::ImageSource(imageOther_), "First", QByteArray(),
                             QStringLiteral("Install First"));
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Second",
                             "SCUS_999.99", QStringLiteral("Install Second"));
        JobKit::QueueInstall(Status(), *fx_.folder, JobKit::ConsoleIp, true, "cd0:", "Third",
                             "SLUS_200.01", QStringLiteral("Install Third"));
        JobKit::TWaitScript &script = fx_.windows->waits;
        script.Actions << [this] { Abort(); } << [this] {
            Insert(imageA_);
            Status().ID_CDEventsAfterArrival();
        };
        const int beeps = Msg::BeepCount();
        RunQueue();

        QCOMPARE(script.SecondLines, (QStringList{"Startup: SCUS_999.99  Name: Second",
                                                  "Startup: SLUS_200.01  Name: Third"}));
        QCOMPARE(Msg::BeepCount(), beeps + 4);
        QCOMPARE(Status().JobLines(), (QStringList{"(1/3) Install First", "(3/3) Install Third"}));
        const QStringList console = JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp);
        QVERIFY(console.contains("First"));
        QVERIFY(!console.contains("Second"));
        QVERIFY(console.contains("Third"));
        QVERIFY(!Status().JobAborted);
    }

    // While the first job waits for its disc the status window already stands, with the
    // text it had at the start and "Start Job" as its progress line, and the wait window
    // stands in the middle of the screen.
    void statusWindowDuringTheFirstWait()
    {
        QueueDiscInstall();
        Status().StatusText = QStringLiteral("Earlier text");
        JobKit::TWaitScript &script = fx_.windows->waits;
        bool statusShown = false;
        bool mainShown = true;
        QString jobLine;
        QString progress;
        QPoint waitCentre;
        script.Actions << [&] {
            statusShown = Status().isVisible();
            mainShown = fx_.windows->main.isVisible();
            jobLine = Status().p_statustext->Caption();
            progress = Status().p_status->Caption();
            waitCentre = Wait().geometry().center();
            Abort();
        };
        RunQueue();

        QCOMPARE(script.Shown, 1);
        QVERIFY(statusShown);
        QVERIFY(!mainShown);
        // The waiting job's own line, not the one a run before it left.
        QCOMPARE(jobLine, QStringLiteral("(1/1) Install Game A"));
        QCOMPARE(progress, QStringLiteral("Start Job"));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QCOMPARE(waitCentre, screenCentre);
    }

    // The abort button ends the wait, marks the job as skipped and posts the wake-up
    // message to the status window, which a wait blocked for the next message needs.
    void abortPostsTheWakeUp()
    {
        PrepareCheck();
        Status().WaitingForDisc = true;
        fx_.windows->waits.Actions << [] {};  // the test clicks itself
        Wait().show();
        TMessageLog log(Status());

        Wait().pb_waitabortClick();

        QVERIFY(!Status().WaitingForDisc);
        QVERIFY(Status().JobAborted);
        QVERIFY(!Wait().isVisible());
        QVERIFY(log.Numbers.isEmpty());  // posted, not sent
        QCoreApplication::sendPostedEvents(&Status());
        QCOMPARE(log.Numbers, QList<int>{Msg::WM_USER});
    }

    // Both small windows as they stand before their first showing: borderless, above all
    // others, hidden, with their bars, captions and colours.
    void windowDesigns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<int>("top");
        const QColor navy(QStringLiteral("navy"));
        const QColor skyBlue(QStringLiteral("skyblue"));
        const QColor green(QStringLiteral("green"));
        QTest::newRow("status: job line") << "status" << "Garvo Status" << QSize(367, 55)
            << "p_statustext" << "No Status" << 100 << navy << skyBlue << 0;
        QTest::newRow("status: progress line") << "status" << "Garvo Status" << QSize(367, 55)
            << "p_status" << "0%" << 0 << skyBlue << green << 30;
        QTest::newRow("wait: first line") << "wait" << "Garvo is waiting" << QSize(447, 69)
            << "p_status" << "Waiting for CD/DVD" << 100 << skyBlue << green << 0;
        QTest::newRow("wait: second line") << "wait" << "Garvo is waiting" << QSize(447, 69)
            << "p_waitingfor" << "Startup: %s  Name: %s" << 100 << navy << skyBlue << 25;
    }

    void windowDesigns()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QString, bar);
        QFETCH(QString, caption);
        QFETCH(int, fill);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(int, top);
        QWidget *form = window == QLatin1String("status") ? static_cast<QWidget *>(&Status())
                                                          : static_cast<QWidget *>(&Wait());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->size(), size);
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto *line = form->findChild<TProgressFill *>(bar, Qt::FindDirectChildrenOnly);
        QVERIFY(line);
        QCOMPARE(line->Caption(), caption);
        QCOMPARE(line->Value(), fill);
        QCOMPARE(line->MaxValue(), 100);
        QCOMPARE(line->GradientFrom(), from);
        QCOMPARE(line->GradientTo(), to);
        QCOMPARE(line->y(), top);
        if (window == QLatin1String("status")) {
            // The Stop button stands at the right of the job's line, inside the window.
            const QRect stop = Status().pb_stop->geometry();
            QCOMPARE(line->width(), stop.x());
            QCOMPARE(stop.right(), size.width() - 1);
            QCOMPARE(stop.top(), 0);
            QCOMPARE(Status().pb_stop->text(), QStringLiteral("Stop"));
            QVERIFY(!Status().pb_stop->isEnabled());
        } else {
            QCOMPARE(line->width(), size.width());
        }
        if (window == QLatin1String("wait")) {
            QCOMPARE(Wait().pb_waitabort->objectName(), QStringLiteral("pb_waitabort"));
            QCOMPARE(Wait().pb_waitabort->text(), QStringLiteral("Click here to abort this Job"));
            QCOMPARE(Wait().pb_waitabort->geometry().bottom(), size.height() - 1);
        }
    }

    void arrivalWhileNotWaitingDoesNothing()
    {
        PrepareCheck();
        ToolOutput = "untouched";
        Status().ID_CDEventsAfterArrival();
        QCOMPARE(ToolOutput, QByteArray("untouched"));
        QVERIFY(!Status().WaitingForDisc);
    }

    void noStartupIdNeedsNoDisc()
    {
        PrepareCheck();
        ToolOutput = "untouched";
        JobKit::TWaitScript &script = fx_.windows->waits;
        QVERIFY(Status().CheckStartup(QByteArray(), "Game A"));
        QCOMPARE(script.Shown, 0);
        QCOMPARE(ToolOutput, QByteArray("untouched"));  // no disc query ran
    }

    void waitTexts_data()
    {
        QTest::addColumn<QByteArray>("common");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Without the keys the drive is not named: the built-in text has no placeholder.
        QTest::newRow("built-in texts") << QByteArray()
            << "Waiting for CD-ROM/DVD-ROM" << "Startup: SLUS_200.01  Name: Game A";
        QTest::newRow("shipped English file") << QByteArray("shipped")
            << "Waiting for CD-ROM/DVD-ROM in drive cd0:" << "Startup: SLUS_200.01  Name: Game A";
        QTest::newRow("the drive named")
            << QByteArray("S_WAITING=Put the disc into %s\nS_WAITINGFOR=%s (%s)\n")
            << "Put the disc into cd0:" << "SLUS_200.01 (Game A)";
        QTest::newRow("more placeholders than values")
            << QByteArray("S_WAITING=Drive %s, %s\nS_WAITINGFOR=%s %s %s!\n")
            << "Drive cd0:, " << "SLUS_200.01 Game A !";
        QTest::newRow("fewer placeholders than values")
            << QByteArray("S_WAITING=Waiting\nS_WAITINGFOR=Insert %s\n")
            << "Waiting" << "Insert SLUS_200.01";
        QTest::newRow("other percent signs mean nothing")
            << QByteArray("S_WAITING=100% %d %n\nS_WAITINGFOR=%1 %s %%s\n")
            << "100% %d %n" << "%1 SLUS_200.01 %Game A";
    }

    void waitTexts()
    {
        QFETCH(QByteArray, common);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const bool own = !common.isEmpty() && common != "shipped";
        if (common.isEmpty())
            fx_.windows->language.holder.LanguageFile = fx_.folder->Path("MISSING.TESK");
        if (own) {
            fx_.windows->language.holder.LanguageFile = JobKit::WriteLanguage(
                *fx_.folder, "WAIT.TESK", "[BUTTONS]\npb_waitabort=Skip it\n[COMMON]\n" + common);
        }
        PrepareCheck();
        JobKit::TWaitScript &script = fx_.windows->waits;
        QString button;
        script.Actions << [&] {
            button = Wait().pb_waitabort->text();
            Abort();
        };
        const int beeps = Msg::BeepCount();

        QVERIFY(!Status().CheckStartup("SLUS_200.01", "Game A"));

        QCOMPARE(script.FirstLines, QStringList{first});
        QCOMPARE(script.SecondLines, QStringList{second});
        QCOMPARE(button, own ? QStringLiteral("Skip it")
                             : QStringLiteral("Click here to abort this Job"));
        QCOMPARE(Msg::BeepCount(), beeps + 2);
        QVERIFY(Status().JobAborted);
        QVERIFY(!Status().WaitingForDisc);
    }

    // Every showing starts again from the templates, not from the last filled captions.
    void secondWaitStartsFromTheTemplates()
    {
        PrepareCheck();
        JobKit::TWaitScript &script = fx_.windows->waits;
        script.Actions << [this] { Abort(); } << [this] { Abort(); };
        QVERIFY(!Status().CheckStartup("SLUS_200.01", "Game A"));
        Status().JobAborted = false;
        QVERIFY(!Status().CheckStartup("SLES_300.02", "Other"));
        QCOMPARE(script.SecondLines, (QStringList{"Startup: SLUS_200.01  Name: Game A",
                                                  "Startup: SLES_300.02  Name: Other"}));
    }
};

QTEST_MAIN(TestWait)
#include "test_wait.moc"
