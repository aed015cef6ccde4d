// Runs of the status window against a tool that records its command lines: what runs,
// in which order, what the windows show meanwhile, and what a run does at its end.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "tests/support/jobkit.h"
#include "client/u_toolpath.h"

namespace {

// One job of an endOfRun row. Lan goes to TTesk::Create beside the target, and the rows turn on
// whether the last job's Lan is set.
struct TJobTarget {
    QByteArray Target;
    bool Lan = false;
};

// The captions a progress line was drawn with, in order: what the user saw of it.
class TDrawnCaptions : public QObject {
public:
    // The filter has to be in place before the run starts, since a paint that came earlier would
    // go unrecorded.
    explicit TDrawnCaptions(TProgressFill *fill) : fill_(fill) { fill->installEventFilter(this); }
    QStringList Drawn;

protected:
    // A filter sees the event before the widget does, so the caption read here is the one this
    // paint is about to draw.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == fill_ && event->type() == QEvent::Paint)
            Drawn << fill_->Caption();
        // False passes the event on. Returning true would swallow the paint, and the line would
        // never be drawn.
        return false;
    }

private:
    TProgressFill *const fill_;
};

} // namespace

// Lets a list of targets be a test data column: endOfRun_data adds it and endOfRun fetches it. The
// macro has to stand at global scope.
Q_DECLARE_METATYPE(QList<TJobTarget>)

class TestStatusRun : public QObject {
    Q_OBJECT

    JobKit::TJobFixture fx_;

    // Looked up through the fixture on each call, because withoutATrayTheMainWindowStays destroys
    // the windows and opens new ones. A reference kept across that would dangle.
    JobKit::TRecordingStatus &Status() { return fx_.windows->status; }
    JobKit::TMainStandIn &Main() { return fx_.windows->main; }

    // The command lines the tool was given, one per run, arguments tab-separated.
    QStringList Log() const
    {
        QFile file(fx_.folder->Path("argv.log"));
        // No file yet means that no run has been logged, so an empty list is the right answer and
        // Log().isEmpty() can be checked before the first run.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the one after the final newline, so the size of the list is
        // the number of runs.
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Adds an extract job to the pending list, or with queue false has it started at once. In the
    // second case jobName is ignored, and the caption comes from StatusText, which the caller sets
    // first.
    void QueueExtract(const QByteArray &target, bool lan, const QByteArray &image,
                      const QString &jobName, bool queue = true)
    {
        // Jobs counts from 1, so the next free slot is JobCount + 1: with two jobs pending, the
        // name goes into slot 3. It must be written before Extract, which takes that slot and
        // raises the count.
        if (queue)
            Status().Jobs[Status().JobCount + 1].JobName = jobName;
        auto tool = TTesk::Create(target, lan, &Status(), Msg::WM_TRANSFER, fx_.folder->Folder(),
                                  &Status());
        tool->Extract(image, fx_.folder->Path(QString::fromLatin1(image) + ".iso").toLocal8Bit(),
                      queue);
    }
    // The log line expected for a job from QueueExtract, so the .iso path must be built the same
    // way in both. The three values are filled in by one arg() call, which leaves a percent sign
    // inside a path alone.
    QString ExtractLine(const QByteArray &target, const QByteArray &image) const
    {
        return QStringLiteral("extract\t%1\t%2\t%3")
            .arg(QString::fromLatin1(target), QString::fromLatin1(image),
                 fx_.folder->Path(QString::fromLatin1(image) + ".iso"));
    }

    // The state each run must leave behind. Whether the main window shows is left to the callers,
    // as a run that ends by closing it differs there. A failed check returns from this helper
    // only: the test is marked failed, but its caller goes on.
    void CheckIdle()
    {
        QVERIFY(!Status().isVisible());
        QCOMPARE(Main().ItemText("PO_Status"), QStringLiteral("Show Status"));
        QVERIFY(Main().ItemEnabled("PO_JobQueue"));
        QVERIFY(Main().ItemEnabled("PO_Config"));
        QVERIFY(Main().ItemEnabled("PO_Close"));
        QVERIFY(!Main().tray->MenuItem(QStringLiteral("PO_Stop"))->isVisible());
        QVERIFY(!Status().pb_stop->isEnabled());
        QCOMPARE(Status().p_statustext->Caption(), QStringLiteral("No Status"));
        QCOMPARE(Status().p_status->Caption(), QStringLiteral("0%"));
        QCOMPARE(Status().p_status->Value(), 0);
        QVERIFY(!Status().QueueMode);
        // Both power-off wishes hold for one run. If they stayed set, the next run would switch
        // something off unasked.
        QVERIFY(!Status().PowerOffConsole);
        QVERIFY(!Status().ShutdownPc);
    }

private slots:
    // A desktop with a tray unless a test says otherwise.
    void initTestCase() { TTrayIcon::SetTrayAvailable(true); }
    void cleanupTestCase() { TTrayIcon::SetTrayAvailable(std::nullopt); }
    void init()
    {
        // The order counts: the folder comes first, then the recording tool under the name the
        // program looks for, then the windows that will run it.
        fx_.OpenFolder(false);
        const QString tool = fx_.folder->Path(ToolPath::FileName());
        // QFile::copy does not overwrite, so this also fails if the folder already holds a file of
        // that name.
        QVERIFY(QFile::copy(QStringLiteral(ARGV_TOOL), tool));
        // Gives the owner the right to execute, so the copy can be started whatever mode its
        // source had.
        QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fx_.OpenWindows();
    }
    // Runs after a failed test as well, which is why the variables are cleared here and not at the
    // end of the tests. They belong to the whole process, and every tool started later would
    // inherit them.
    void cleanup()
    {
        fx_.Close();
        qunsetenv("GARVO_FAKE_EXIT");
        qunsetenv("GARVO_FAKE_DISC");
        qunsetenv("GARVO_FAKE_SILENCE_MS");
        ToolOutput.clear();
    }

    void jobAtOnceRunsAndLeavesThePendingList()
    {
        QueueExtract("192.168.0.10", true, "Pending A", QStringLiteral("Copy Pending A"));
        QueueExtract("192.168.0.10", true, "Pending B", QStringLiteral("Copy Pending B"));
        // A copy, not a reference: the slot is compared with it after the run, and a reference
        // would only compare the slot with itself.
        const TTesk_Job second = Status().Jobs[2];
        Status().StatusText = QStringLiteral("Copy Now");
        QueueExtract("192.168.0.11", true, "Now", QString(), false);

        // The run takes place inside this call. Up to here the job has only been handed over.
        JobKit::DeliverPosted();

        // One line only: the job started at once ran, and the two pending ones did not.
        QCOMPARE(Log(), QStringList{ExtractLine("192.168.0.11", "Now")});
        QVERIFY(fx_.dialogs->Records().isEmpty());
        QCOMPARE(Status().JobCount, 2);
        QCOMPARE(Status().Jobs[2].ExecuteString, second.ExecuteString);
        QCOMPARE(Status().Jobs[2].JobName, second.JobName);

        // While it ran: the job's line and progress, the main window hidden, the tray
        // entries that start other work disabled, the window at the bottom right.
        QVERIFY(!Status().Seen.isEmpty());
        // By now the window is idle again, so what it showed during the run can only be read from
        // the snapshots recorded while the tool was printing.
        const JobKit::TTransferSeen &seen = Status().Seen.first();
        QCOMPARE(seen.StatusText, QStringLiteral("Copy Now"));
        QCOMPARE(seen.Progress, QStringLiteral("50%, 1.0 MB/s, 00:01 left"));
        QCOMPARE(seen.Fill, 50);
        QVERIFY(!seen.MainVisible);
        QVERIFY(seen.MainEnabled);
        QVERIFY(seen.StatusVisible);
        QCOMPARE(seen.StatusItem, QStringLiteral("Hide Status"));
        QVERIFY(!seen.JobQueueEnabled);
        QVERIFY(!seen.ConfigEnabled);
        QVERIFY(seen.CloseEnabled);  // it asks whether to stop the run
        QVERIFY(seen.StopVisible);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Measured from the available area, which leaves out panels and task bars. With an area of
        // 1920 x 1040 at 0,0 the window stands at 1553,985.
        QCOMPARE(seen.StatusPos, QPoint(area.x() + area.width() - 367,
                                        area.y() + area.height() - 55));

        CheckIdle();
        QVERIFY(Main().isVisible());
        QCOMPARE(Main().Closes, 0);
    }

    // The tool's last progress line, written just before it ends, is drawn before the
    // run's end puts "0%" in its place.
    void theLastProgressIsDrawnBeforeTheRunEnds()
    {
        const TDrawnCaptions captions(Status().p_status);
        Status().StatusText = QStringLiteral("Copy Now");
        QueueExtract("192.168.0.10", true, "Now", QString(), false);

        JobKit::DeliverPosted();

        QVERIFY(fx_.dialogs->Records().isEmpty());
        // Asks only that the text was among those drawn, because how often the line is painted,
        // and with what in between, is not fixed.
        QVERIFY2(captions.Drawn.contains(QStringLiteral("50%, 1.0 MB/s, 00:01 left")),
                 qPrintable(captions.Drawn.join(QStringLiteral(" | "))));
        CheckIdle();
    }

    void queueRunsInOrderAndEmptiesTheList()
    {
        // The middle job goes to a local disk, so the queue has to change between LAN and local
        // targets from one job to the next.
        QueueExtract("192.168.0.10", true, "A", QStringLiteral("Copy A"));
        QueueExtract("hdd1:", false, "B", QStringLiteral("Copy B"));
        QueueExtract("192.168.0.12", true, "C", QStringLiteral("Copy C"));
        const int beeps = Msg::BeepCount();
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        QVERIFY(Log().isEmpty());  // the start is posted, not run inside the sender
        JobKit::DeliverPosted();

        // Jobs without a startup ID run without any disc query.
        QCOMPARE(Log(), (QStringList{ExtractLine("192.168.0.10", "A"),
                                     ExtractLine("hdd1:", "B"),
                                     ExtractLine("192.168.0.12", "C")}));
        // The total is fixed at the start: it stays 3 while the jobs are taken off the list.
        QCOMPARE(Status().JobLines(),
                 (QStringList{"(1/3) Copy A", "(2/3) Copy B", "(3/3) Copy C"}));
        QCOMPARE(Msg::BeepCount(), beeps);
        QCOMPARE(Status().JobCount, 0);
        QVERIFY(fx_.dialogs->Records().isEmpty());
        CheckIdle();
        QVERIFY(Main().isVisible());
    }

    // Without a tray the main window could not come back from hiding: it stays on
    // screen, disabled while the job runs; balloons without desktop notices show in the
    // job's line.
    void withoutATrayTheMainWindowStays()
    {
        // The old windows go first, because the new ones must be built while the tray counts as
        // missing.
        fx_.windows.reset();
        TTrayIcon::SetTrayAvailable(false);
        fx_.OpenWindows();
        // Put back at once, so that a check failing below cannot leave later tests without a tray.
        // The next line shows that the windows keep the answer they were built with.
        TTrayIcon::SetTrayAvailable(true);
        QVERIFY(!Main().tray->HasSystemTray());
        Main().show();
        QString lineWithNotice;
        Status().OnTransfer = [&] {
            // The hook runs at every transfer message. This limits the balloon to the first one.
            if (!lineWithNotice.isEmpty())
                return;
            Main().tray->SetBalloonTitle(QStringLiteral("Garvo is working"));
            Main().tray->SetBalloonText(QStringLiteral("Reading\rthe list"));
            Main().tray->ShowBalloon();
            lineWithNotice = Status().p_statustext->Caption();
        };
        Status().StatusText = QStringLiteral("Copy Now");
        QueueExtract("192.168.0.10", true, "Now", QString(), false);
        JobKit::DeliverPosted();

        QVERIFY(!Status().Seen.isEmpty());
        const JobKit::TTransferSeen &seen = Status().Seen.first();
        QVERIFY(seen.MainVisible);
        QVERIFY(!seen.MainEnabled);
        QVERIFY(seen.StatusVisible);
        QCOMPARE(Main().tray->LastBalloon().shown, TTrayIcon::Shown::Window);
        // Title and text are joined by a colon and a space, and the line break inside the text
        // becomes a space, since the job's line is a single row.
        QCOMPARE(lineWithNotice, QStringLiteral("Garvo is working: Reading the list"));
        CheckIdle();
        QVERIFY(Main().isVisible());
        QVERIFY(Main().isEnabled());
    }

    void failingJobsAreReportedAndTheQueueGoesOn()
    {
        // Inherited by every tool started in this test, so both jobs fail. The two log lines below
        // show that the first failure did not keep the second job from starting.
        qputenv("GARVO_FAKE_EXIT", "110");
        QueueExtract("192.168.0.10", true, "A", QStringLiteral("Copy A"));
        QueueExtract("hdd2:", false, "B", QStringLiteral("Copy B"));
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();

        QCOMPARE(Log().size(), 2);
        QCOMPARE(fx_.dialogs->Records().size(), 2);
        QCOMPARE(fx_.dialogs->Records()[0].kind, Dialogs::Kind::Error);
        QCOMPARE(fx_.dialogs->Records()[0].text,
                 QStringLiteral("Garvo Client reports an error:\r\r"
                                "192.168.0.10: partition with such name already exists."));
        // The double colon is expected: the target hdd2: ends in one, and the message puts its own
        // after the target.
        QCOMPARE(fx_.dialogs->Records()[1].text,
                 QStringLiteral("Garvo Client reports an error:\r\r"
                                "hdd2:: partition with such name already exists."));
        QCOMPARE(Status().JobLines(), (QStringList{"(1/2) Copy A", "(2/2) Copy B"}));
        CheckIdle();
    }

    // At its end a run's result stays on show until the window is clicked or its time
    // is over: done, failed, or how many of the queue's jobs failed.
    void theResultStaysOnShow_data()
    {
        QTest::addColumn<QByteArray>("exitStatus");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<QString>("result");
        // The icon travels as an int, so the enum need not be registered as a metatype.
        QTest::addColumn<int>("balloonIcon");
        const int info = int(TTrayIcon::BalloonIcon::Information);
        const int warning = int(TTrayIcon::BalloonIcon::Warning);
        QTest::newRow("done") << QByteArray("0") << false << "Job done" << info;
        QTest::newRow("failed") << QByteArray("110") << false << "Job failed" << warning;
        // The status here is that of the first job, which must succeed. The test itself makes the
        // second one fail.
        QTest::newRow("one of two failed") << QByteArray("0") << true << "1 of 2 jobs failed"
                                           << warning;
    }
    void theResultStaysOnShow()
    {
        QFETCH(QByteArray, exitStatus);
        QFETCH(bool, queue);
        QFETCH(QString, result);
        QFETCH(int, balloonIcon);
        qputenv("GARVO_FAKE_EXIT", exitStatus);
        // Ten minutes on a clock that this test never advances, so nothing but the click at the
        // end can take the result away.
        Status().ResultHoldMs = 600000;
        QStringList ended;
        connect(&Status(), &TfStatus::RunEnded, this, [&](const QString &text) { ended << text; });
        // A process gets its environment when it starts. Changing the variable while job 1 is
        // printing leaves that job alone and reaches job 2.
        if (queue) {
            // The second job fails.
            Status().OnTransfer = [] { qputenv("GARVO_FAKE_EXIT", "110"); };
            QueueExtract("192.168.0.10", true, "A", QStringLiteral("Copy A"));
            QueueExtract("192.168.0.10", true, "B", QStringLiteral("Copy B"));
            Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        } else {
            Status().StatusText = QStringLiteral("Copy Now");
            QueueExtract("192.168.0.10", true, "Now", QString(), false);
        }
        JobKit::DeliverPosted();

        QCOMPARE(ended, QStringList{result});
        QVERIFY(!Status().Running());
        QVERIFY(Status().isVisible());
        QCOMPARE(Status().p_status->Caption(), result);
        // A full bar stands for complete success only. The queue row also has status 0, but one of
        // its jobs failed, so its bar is empty.
        QCOMPARE(Status().p_status->Value(), exitStatus == "0" && !queue ? 100 : 0);
        QCOMPARE(Status().p_statustext->Caption(),
                 queue ? QStringLiteral("(2/2) Copy B") : QStringLiteral("Copy Now"));
        QVERIFY(!Status().pb_stop->isEnabled());
        QCOMPARE(Main().tray->LastBalloon().title, QStringLiteral("Job Status"));
        QCOMPARE(Main().tray->LastBalloon().text, result);
        QCOMPARE(int(Main().tray->LastBalloon().icon), balloonIcon);
        // The rest of the program is back while the result shows.
        QVERIFY(Main().isVisible());
        QVERIFY(Main().ItemEnabled("PO_JobQueue"));

        // The click lands on the window itself and must bring back the same idle state that a run
        // without a result leaves.
        QTest::mouseClick(&Status(), Qt::LeftButton, {}, QPoint(100, 10));
        CheckIdle();
    }

    // Left alone, the result goes by itself when its time is over; a new run takes the
    // window over at once.
    void theResultGoesByItself()
    {
        Status().ResultHoldMs = 4000;
        Status().StatusText = QStringLiteral("First");
        QueueExtract("192.168.0.10", true, "One", QString(), false);
        JobKit::DeliverPosted();
        QVERIFY(Status().ShowingResult());
        // Checks the limit exactly: after 3999 of 4000 ms the result still shows, and one more
        // millisecond takes it away.
        fx_.clock->Advance(3999);
        QVERIFY(Status().isVisible());
        fx_.clock->Advance(1);
        QVERIFY(!Status().isVisible());
        CheckIdle();

        Status().ResultHoldMs = 600000;
        QueueExtract("192.168.0.10", true, "Two", QString(), false);
        JobKit::DeliverPosted();
        QVERIFY(Status().ShowingResult());
        Status().StatusText = QStringLiteral("Third");
        QueueExtract("192.168.0.10", true, "Three", QString(), false);
        JobKit::DeliverPosted();
        // The snapshots of all three runs pile up in Seen, so the third run is read from the last
        // entry, not the first.
        QCOMPARE(Status().Seen.last().StatusText, QStringLiteral("Third"));
        // A percentage here means that the new run's progress has replaced the words of the old
        // result.
        QVERIFY(Status().Seen.last().Progress.contains(QLatin1Char('%')));
        QCOMPARE(Log().size(), 3);
        Status().close();
    }

    // A bad image blames the image file, not the console the job was for; queued or
    // started at once, from a file or a drive.
    void badImageNamesTheFile()
    {
        qputenv("GARVO_FAKE_EXIT", "111");
        // Spaces and quotation marks in the name check that the path comes through unchanged into
        // the message.
        const QString path = fx_.folder->Path("my \"bad\" game.iso");
        JobKit::QueueInstall(Status(), *fx_.folder, "192.168.0.10", true,
                             JobKit::ImageSource(path), "A", QByteArray(),
                             QStringLiteral("Install A"));
        Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();
        {
            auto tool = TTesk::Create("192.168.0.10", true, &Status(), Msg::WM_TRANSFER,
                                      fx_.folder->Folder(), &Status());
            // The last argument, false, starts the job at once. The scope ends the tool object
            // before the messages are delivered, so the run cannot lean on it.
            tool->InjectDisc(1, JobKit::ImageSource(path), "B", "SLES_100.01", 0, false);
        }
        JobKit::DeliverPosted();
        {
            auto tool = TTesk::Create("192.168.0.10", true, &Status(), Msg::WM_TRANSFER,
                                      fx_.folder->Folder(), &Status());
            tool->InjectDisc(1, "cd0:", "C", "SLES_100.01", 0, false);
        }
        JobKit::DeliverPosted();

        QCOMPARE(Log().size(), 3);
        const QString heading = QStringLiteral("Garvo Client reports an error:\r\r");
        QCOMPARE(fx_.dialogs->Records().size(), 3);
        QCOMPARE(fx_.dialogs->Records()[0].text, heading + path + QStringLiteral(": bad ISOFS."));
        QCOMPARE(fx_.dialogs->Records()[1].text, heading + path + QStringLiteral(": bad ISOFS."));
        // One colon, unlike the hdd2:: case: the drive's name already ends in one and no second is
        // added, while a file path gets its own.
        QCOMPARE(fx_.dialogs->Records()[2].text, heading + QStringLiteral("cd0: bad ISOFS."));
        // A copy out of the console keeps the console's name.
        fx_.dialogs->Clear();
        // The exit status is still 111, so the other name in the box comes from the kind of job
        // and not from the error.
        QueueExtract("192.168.0.10", true, "D", QString(), false);
        JobKit::DeliverPosted();
        QCOMPARE(fx_.dialogs->Records().size(), 1);
        QCOMPARE(fx_.dialogs->Records()[0].text, heading + QStringLiteral("192.168.0.10: bad ISOFS."));
    }

    void endOfRun_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QList<TJobTarget>>("jobs");
        QTest::addColumn<bool>("ps2");
        QTest::addColumn<bool>("pc");
        QTest::addColumn<QString>("powerOff");
        QTest::addColumn<int>("closes");
        QTest::addColumn<int>("pcOff");

        // The last job of a row decides. If it went over LAN, its console can be switched off, and
        // the main window then closes, unless the PC is to go off too: in that case the shutdown
        // is called and the window is not closed.
        const TJobTarget lan{"192.168.0.77", true};
        const TJobTarget local{"hdd1:", false};
        const QString off = QStringLiteral("poweroff\t192.168.0.77");
        QTest::newRow("queue, last over LAN, console off")
            << true << QList<TJobTarget>{local, lan} << true << false << off << 1 << 0;
        QTest::newRow("queue, last over LAN, both off")
            << true << QList<TJobTarget>{local, lan} << true << true << off << 0 << 1;
        QTest::newRow("queue, last over LAN, PC off")
            << true << QList<TJobTarget>{lan} << false << true << QString() << 0 << 1;
        QTest::newRow("queue, last over LAN, nothing")
            << true << QList<TJobTarget>{lan} << false << false << QString() << 0 << 0;
        // The LAN job before it does not count: with a local job last, no poweroff line is logged
        // and the main window stays open.
        QTest::newRow("queue, last local, console off")
            << true << QList<TJobTarget>{lan, local} << true << false << QString() << 0 << 0;
        QTest::newRow("queue, last local, both off")
            << true << QList<TJobTarget>{lan, local} << true << true << QString() << 0 << 1;
        QTest::newRow("at once over LAN, console off")
            << false << QList<TJobTarget>{lan} << true << false << off << 1 << 0;
        QTest::newRow("at once over LAN, both off")
            << false << QList<TJobTarget>{lan} << true << true << off << 0 << 1;
        QTest::newRow("at once local, console off")
            << false << QList<TJobTarget>{local} << true << false << QString() << 0 << 0;
    }

    void endOfRun()
    {
        QFETCH(bool, queued);
        QFETCH(QList<TJobTarget>, jobs);
        QFETCH(bool, ps2);
        QFETCH(bool, pc);
        QFETCH(QString, powerOff);
        QFETCH(int, closes);
        QFETCH(int, pcOff);

        for (int i = 0; i < jobs.size(); ++i) {
            QueueExtract(jobs[i].Target, jobs[i].Lan, "Game" + QByteArray::number(i),
                         QStringLiteral("Copy %1").arg(i), queued);
        }
        // Set after the jobs are handed over and before any message is delivered, so the wishes
        // are in place when the run starts.
        Status().PowerOffConsole = ps2;
        Status().ShutdownPc = pc;
        // Jobs started at once need no message here, as Extract has already asked for their start.
        if (queued)
            Msg::SendMessage(&Status(), Msg::WM_STARTQUEUE);
        JobKit::DeliverPosted();

        const QStringList log = Log();
        // A poweroff is a run of the tool too and gets a line of its own. The first row expects 2
        // jobs + 1 = 3 lines, with the poweroff last.
        QCOMPARE(log.size(), jobs.size() + (powerOff.isEmpty() ? 0 : 1));
        if (!powerOff.isEmpty())
            QCOMPARE(log.last(), powerOff);
        for (const QString &line : log.mid(0, jobs.size()))
            QVERIFY2(line.startsWith(QStringLiteral("extract\t")), qPrintable(line));
        QCOMPARE(Main().Closes, closes);
        QCOMPARE(Main().isVisible(), closes == 0);
        QCOMPARE(fx_.shutdown->Calls(), pcOff);
        QVERIFY(fx_.dialogs->Records().isEmpty());
        CheckIdle();
    }

    // The system's answer to a PC power-off comes after the run has ended; a refusal is
    // told, not taken for a PC going down.
    void refusedPcPowerOffIsTold()
    {
        fx_.shutdown->RefuseWith(QStringLiteral("Interactive authentication required."));
        QueueExtract("192.168.0.10", true, "Game", QStringLiteral("Copy"), false);
        Status().ShutdownPc = true;
        // Sent and not posted, so the run is over when this returns. That leaves a moment to check
        // the state before the system's answer: the call was made, no box is up, and the main
        // window is back.
        Msg::SendMessage(&Status(), Msg::WM_STARTJOB);
        QCOMPARE(fx_.shutdown->Calls(), 1);
        QVERIFY(fx_.dialogs->Records().isEmpty());
        QVERIFY(!Status().isVisible());
        QVERIFY(Main().isVisible());

        // Waits with the event loop running, because the refusal can only arrive through it.
        QTRY_COMPARE(fx_.dialogs->Records().size(), 1);
        QCOMPARE(fx_.dialogs->Records()[0].kind, Dialogs::Kind::Error);
        QCOMPARE(fx_.dialogs->Records()[0].text,
                 QStringLiteral("The computer could not be powered off.\r"
                                "Interactive authentication required."));
        QCOMPARE(Main().Closes, 0);
        CheckIdle();
    }

    // A second start that arrives while a run is going waits for that run to end
    // instead of replacing the tool object that is still running.
    void startDuringARunWaitsForItsEnd()
    {
        Status().StatusText = QStringLiteral("First");
        QueueExtract("192.168.0.10", true, "First", QString(), false);
        QStringList logInside;
        Status().OnTransfer = [&] {
            // The second run calls this hook as well. Without the check it would ask for a third
            // job, and so on.
            if (!logInside.isEmpty())
                return;
            Status().StatusText = QStringLiteral("Second");
            Status().ImmediateJob = "extract 192.168.0.10 \"Second\" \"second.iso\"";
            // Returns while the first tool is still running. The log read next must therefore hold
            // the first job alone.
            Msg::SendMessage(&Status(), Msg::WM_STARTJOB);
            logInside = Log();
        };
        JobKit::DeliverPosted();
        // Another round for the start that was put off until the first run had ended.
        JobKit::DeliverPosted();

        QCOMPARE(logInside, QStringList{ExtractLine("192.168.0.10", "First")});
        QCOMPARE(Log().size(), 2);
        // The quotation marks of the command line only group its words, so the tool receives the
        // names without them.
        QCOMPARE(Log().last(), QStringLiteral("extract\t192.168.0.10\tSecond\tsecond.iso"));
        QCOMPARE(Status().StatusLines(), (QStringList{"First", "Second"}));
        CheckIdle();
    }

    // A start that arrives during a run with nothing new to run (no new job started at
    // once, no queue) runs nothing afterwards: the job that just ran never runs twice.
    void deferredStartDoesNotRunTheSameJobAgain()
    {
        Status().StatusText = QStringLiteral("Only");
        QueueExtract("192.168.0.10", true, "Only", QString(), false);
        bool posted = false;
        Status().OnTransfer = [&] {
            if (posted)
                return;
            posted = true;
            // Posts a bare start and leaves the job text alone, unlike the test before, which also
            // sets a new one.
            Msg::PostMessage(&Status(), Msg::WM_STARTJOB);
        };
        JobKit::DeliverPosted();
        JobKit::DeliverPosted();
        // Several rounds give a repeated run time to show up in the log before it is checked.
        JobKit::DeliverPosted();

        // Without this the test would also pass if the start had never been posted.
        QVERIFY(posted);
        QCOMPARE(Log(), QStringList{ExtractLine("192.168.0.10", "Only")});
        CheckIdle();
    }

    // A start that arrives while another window's tool run is going (a listing, a query)
    // waits for that run to end instead of starting inside it.
    void startDuringAnotherWindowsRunWaits()
    {
        Status().StatusText = QStringLiteral("Later");
        // The timer's context: if a check fails and the test returns early, its destruction
        // cancels a call that is still due.
        QObject guard;
        QTimer::singleShot(100, &guard, [this] {
            QueueExtract("192.168.0.10", true, "Later", QString(), false);
        });
        // The listing stays silent for 700 ms, so the timer at 100 ms fires in the middle of it.
        qputenv("GARVO_FAKE_SILENCE_MS", "700");
        auto listing = TTesk::Create("192.168.0.10", true, nullptr, 0, fx_.folder->Folder());
        // Run returns when the tool has ended but keeps events going meanwhile. That is how the
        // timer can hand over its job inside the listing.
        QVERIFY(listing->Run("tesk_toc 192.168.0.10"));
        // The job that was put off starts after this, so the delay must be gone by then.
        qunsetenv("GARVO_FAKE_SILENCE_MS");
        QCOMPARE(Log(), QStringList{"tesk_toc\t192.168.0.10"});
        QVERIFY(!Status().Running());

        QTRY_COMPARE(Log().size(), 2);
        QCOMPARE(Log().last(), ExtractLine("192.168.0.10", "Later"));
        QTRY_VERIFY(!Status().Running());
        QVERIFY(fx_.dialogs->Records().isEmpty());
    }

    // The frameless window is dragged by its body and keeps that place for the session:
    // the next run shows it where the user put it.
    void dragByTheBodyKeepsThePlace()
    {
        TfStatus &status = Status();
        status.show();
        const QPoint start = status.pos();
        // The drag starts on the text line, a child widget, because that is where a user's press
        // would land.
        const QPoint grab = status.p_statustext->mapToGlobal(QPoint(20, 10));
        // The window moves under the pointer, so the local position is worked out anew from the
        // global one for each event. A move names no button of its own and reports the held one in
        // buttons.
        const auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
            QWidget *target = status.p_statustext;
            QMouseEvent event(type, target->mapFromGlobal(global), global,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
        send(QEvent::MouseMove, grab - QPoint(150, 100), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, grab - QPoint(150, 100), Qt::NoButton);
        QCOMPARE(status.pos(), start - QPoint(150, 100));
        // Hidden so that the run below has to show the window itself, and could put it back in the
        // corner.
        status.hide();

        Status().StatusText = QStringLiteral("Copy Now");
        QueueExtract("192.168.0.10", true, "Now", QString(), false);
        JobKit::DeliverPosted();
        QVERIFY(!Status().Seen.isEmpty());
        QCOMPARE(Status().Seen.first().StatusPos, start - QPoint(150, 100));
    }
};

// The main function that runs the private slots as tests. The moc file is included after it
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestStatusRun)
#include "test_status_run.moc"
