// The wait for the right disc before a queued install from a drive, with the stand-in
// tool's simulated drive.
#include <QPushButton>
#include <QTest>

#include "jobkit.h"

// Checks whether a queued install from a drive runs at once, waits for its disc or is skipped. For
// each test, init makes a folder, a simulated console, a drive cd0: with no disc in it and three
// images, then opens the windows; cleanup closes them and clears the shared ToolOutput. The tests
// have two ways in: QueueDiscInstall and RunQueue drive a whole queue, while PrepareCheck sets
// just enough state to call the status window directly. What the user does during a wait is put
// into the wait script beforehand, because the call that starts the wait returns only after it has
// ended.
class TestWait : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;
    QString imageA_;       // startup ID SLUS_200.01
    QString imageLower_;   // slus_200.01: differs in letter case only
    QString imageOther_;   // another game

    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }
    TfWait &Wait() { return fx_.windows->wait; }

    // Changes the disc in cd0:. The eject result is ignored, the insert has to succeed. A failed
    // QVERIFY leaves only this helper: the test is marked as failed, but its caller runs on.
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
    // Starts the queue and then delivers the posted messages, so that the checks after this call
    // see the finished run.
    void RunQueue()
    {
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();
    }
    // Sets by hand the source drive and the tool that a running job would have, for tests that
    // call the status window without a queue.
    void PrepareCheck()
    {
        Status().CurrentSource = "cd0:";
        Status().CurrentTool = TTesk::Create(JobKit::ConsoleIp, true, &Status(),
                                             Msg::WM_TRANSFER, fx_.folder->Folder());
    }
    void Abort() { QTest::mouseClick(Wait().pb_waitabort, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(TestEnv::BundleDir() + "/garvo"), "the stand-in tool is not built");
    }
    void init()
    {
        fx_.OpenFolder();
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_console", JobKit::ConsoleIp}));
        QVERIFY(JobKit::ToolOk(*fx_.folder, {"sim_drive", "cd0:"}));
        // The tool commands and the images need the folder opened above; the windows come last,
        // when the simulated world is complete.
        imageA_ = JobKit::MakeImage(*fx_.folder, "a.iso", "SLUS_200.01", "GAME_A");
        imageLower_ = JobKit::MakeImage(*fx_.folder, "lower.iso", "slus_200.01", "GAME_A");
        imageOther_ = JobKit::MakeImage(*fx_.folder, "other.iso", "SLES_300.02", "OTHER");
        QVERIFY(!imageA_.isEmpty() && !imageLower_.isEmpty() && !imageOther_.isEmpty());
        fx_.OpenWindows();
    }
    void cleanup()
    {
        fx_.Close();
        // ToolOutput outlives a single test, so a text left here could be taken for the output of
        // the next one.
        ToolOutput.clear();
    }

    void rightDiscAlreadyInTheDrive()
    {
        Insert(imageA_);
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        // Beeps are compared as a difference from this count, so earlier ones do not matter.
        const int beeps = Msg::BeepCount();
        RunQueue();

        // The disc is found before any wait: no window, no beep, no message box.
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
        // No disc is put in, so the job has to wait; this click is the only thing that ends it.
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
        // The skipped job leaves no job line, yet it is taken off the count, so the queue ends
        // empty.
        QVERIFY(Status().JobLines().isEmpty());
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(!JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
    }

    // Only a disc with exactly the awaited startup ID ends the wait; others keep it going
    // without a word.
    void onlyTheRightDiscEndsTheWait()
    {
        QueueDiscInstall();
        JobKit::TWaitScript &script = fx_.windows->waits;
        QList<bool> waiting;
        QList<bool> shown;
        // Runs inside RunQueue while the wait is showing, so the locals it captures by reference
        // are still alive.
        script.Actions << [&] {
            // The right disc comes last because it ends the wait. The first two leave both flags
            // true: another game, and the same ID in small letters. The third turns both false.
            for (const QString &image : {imageOther_, imageLower_, imageA_}) {
                Insert(image);
                // No drive event is raised here; the handler is called directly after each change
                // of disc.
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
        QCOMPARE(Msg::BeepCount(), beeps + 2);
        QVERIFY(Status().ExpectedStartup.isEmpty());
        QCOMPARE(Status().JobLines(), QStringList{"(1/1) Install Game A"});
        QVERIFY(Status().SawProgress());
        QVERIFY(JobKit::ConsoleImages(*fx_.folder, JobKit::ConsoleIp).contains("Game A"));
    }

    void arrivalWhileNotWaitingDoesNothing()
    {
        PrepareCheck();
        // A marker: a disc query would replace this text, so finding it unchanged shows that the
        // tool did not run.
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
        // With an empty ID, CheckStartup agrees at once, although cd0: holds no disc.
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
        // A placeholder without a value becomes empty text: the third %s vanishes and leaves
        // "SLUS_200.01 Game A !".
        QTest::newRow("more placeholders than values")
            << QByteArray("S_WAITING=Drive %s, %s\nS_WAITINGFOR=%s %s %s!\n")
            << "Drive cd0:, " << "SLUS_200.01 Game A !";
        QTest::newRow("fewer placeholders than values")
            << QByteArray("S_WAITING=Waiting\nS_WAITINGFOR=Insert %s\n")
            << "Waiting" << "Insert SLUS_200.01";
        // Only %s is filled. In "%%s" the first percent sign stays as text and the %s after it
        // takes the second value, giving "%Game A".
        QTest::newRow("other percent signs mean nothing")
            << QByteArray("S_WAITING=100% %d %n\nS_WAITINGFOR=%1 %s %%s\n")
            << "100% %d %n" << "%1 SLUS_200.01 %Game A";
    }

    void waitTexts()
    {
        QFETCH(QByteArray, common);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // An empty value means a missing language file and "shipped" leaves the fixture's file in
        // place; any other value is the content of a file of the test's own.
        const bool own = !common.isEmpty() && common != "shipped";
        if (common.isEmpty())
            fx_.windows->language.holder.LanguageFile = fx_.folder->Path("MISSING.TESK");
        if (own) {
            // The row's lines go last so that they fall into the [COMMON] section, behind the
            // button caption.
            fx_.windows->language.holder.LanguageFile = JobKit::WriteLanguage(
                *fx_.folder, "WAIT.TESK", "[BUTTONS]\npb_waitabort=Skip it\n[COMMON]\n" + common);
        }
        PrepareCheck();
        JobKit::TWaitScript &script = fx_.windows->waits;
        QString button;
        script.Actions << [&] {
            // The caption is read while the window is up, before the click ends the wait.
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
        // One action for each of the two showings.
        script.Actions << [this] { Abort(); } << [this] { Abort(); };
        QVERIFY(!Status().CheckStartup("SLUS_200.01", "Game A"));
        // The first abort leaves this flag set, so it is cleared before the next check.
        Status().JobAborted = false;
        QVERIFY(!Status().CheckStartup("SLES_300.02", "Other"));
        // Had the filled caption been used again, it would hold no %s any more and the second line
        // would still name SLUS_200.01.
        QCOMPARE(script.SecondLines, (QStringList{"Startup: SLUS_200.01  Name: Game A",
                                                  "Startup: SLES_300.02  Name: Other"}));
    }
};

// QTEST_MAIN supplies main() with the application object that the windows need. The moc file is
// included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWait)
#include "tst_wait.moc"
