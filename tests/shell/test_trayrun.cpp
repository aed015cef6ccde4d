// The tray during and after a run of the real stand-in tool, started through the
// status window's own messages: what the menu offers while the tool works, what the
// tray icon's double-click and "Show Status" do then, and how the main window and the
// program come back or end when the run is over.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>

#include <unistd.h>

#include "jobs/f_Status.h"
#include "jobs/f_wait.h"
#include "platform/messages.h"
#include "platform/notices.h"
#include "tests/support/shellkit.h"
#include "tests/support/simworld.h"
#include "platform/trayicon.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/progressfill.h"

using ShellKit::TProgram;

namespace {

const QByteArray ConsoleIp = "192.168.0.10";

// What the tray offered while one chunk of the tool's output was handled, and what the
// user's clicks on it did at that moment.
struct TDuringRun {
    int Transfers = 0;
    bool CloseEnabled = false;
    bool StopShown = false;
    bool JobQueueEnabled = true;
    bool ConfigEnabled = true;
    bool MainVisible = true;
    QString StatusCaption;
    // After a double-click on the tray icon.
    bool StatusShownByDblClick = false;
    bool MainShownByDblClick = true;
    QString CaptionAfterDblClick;
    // After "Restore", twice.
    bool MainShownByRestore = true;
    bool StatusShownByRestore = false;
    // After "Show Status"/"Hide Status" once.
    bool StatusHiddenByItem = false;
    QString CaptionAfterItem;
    // After choosing "Close" and answering No to the question it asks.
    bool ClosedByMenu = true;
    bool StillRunning = false;
};

// Watches the status window's output messages: on the first, looks at the tray and
// clicks it as a user would.
class TTrayWatcher : public QObject {
public:
    TTrayWatcher(QSignalSpy &closed, Dialogs::Recorder &dialogs) : closed_(closed), dialogs_(dialogs)
    {
        fStatus->installEventFilter(this);
    }
    TDuringRun Seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == fStatus && Msg::Is(event, Msg::WM_TRANSFER) && Seen.Transfers++ == 0) {
            Seen.CloseEnabled = fMain->PO_Close->isEnabled();
            Seen.StopShown = fMain->PO_Stop->isVisible() && fMain->PO_Stop->isEnabled();
            Seen.JobQueueEnabled = fMain->PO_JobQueue->isEnabled();
            Seen.ConfigEnabled = fMain->PO_Config->isEnabled();
            Seen.MainVisible = fMain->isVisible();
            Seen.StatusCaption = fMain->PO_Status->text();

            fStatus->hide();
            fMain->o_TrayIcon->DoubleClick();
            Seen.StatusShownByDblClick = fStatus->isVisible();
            Seen.MainShownByDblClick = fMain->isVisible();
            Seen.CaptionAfterDblClick = fMain->PO_Status->text();

            // "Restore" shows the status window too; the main window stays hidden.
            for (int click = 0; click < 2; ++click)
                fMain->PO_Restore->trigger();
            Seen.MainShownByRestore = fMain->isVisible();
            Seen.StatusShownByRestore = fStatus->isVisible();

            fMain->PO_Status->trigger();
            Seen.StatusHiddenByItem = !fStatus->isVisible();
            Seen.CaptionAfterItem = fMain->PO_Status->text();
            fMain->PO_Status->trigger();  // shown again for the rest of the run

            const int before = int(closed_.count());
            dialogs_.AnswerNext(Dialogs::Answer::No);
            fMain->PO_Close->trigger();
            QCoreApplication::sendPostedEvents();
            Seen.ClosedByMenu = closed_.count() != before || !fMain->Notices;
            Seen.StillRunning = fStatus->Running();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSignalSpy &closed_;
    Dialogs::Recorder &dialogs_;
};

// Runs the action at each output notice of the status window, inside the tool's run.
class TTransferHook : public QObject {
public:
    explicit TTransferHook(std::function<void()> action) : action_(std::move(action))
    {
        fStatus->installEventFilter(this);
    }
    ~TTransferHook() override
    {
        if (fStatus)
            fStatus->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == fStatus && Msg::Is(event, Msg::WM_TRANSFER))
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

class TRunProgram : public TProgram {
public:
    TRunProgram() : TProgram(true)
    {
        QProcess setUp;
        setUp.start(folder.Path(QStringLiteral("garvo")),
                    {QStringLiteral("sim_console"), QString::fromLatin1(ConsoleIp)});
        QVERIFY(setUp.waitForFinished());
        QCOMPARE(setUp.exitCode(), 0);
        StartAndGreet();
        fStatus->ToolFolder = folder.Folder().toLocal8Bit();
    }

    QByteArray ConsoleConfig() const
    {
        QFile file(folder.Path(QStringLiteral("sim/consoles/192.168.0.10/disk.conf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void StartImmediateJob(const QByteArray &arguments)
{
    fStatus->Target = ConsoleIp;
    fStatus->Lan = true;
    fStatus->StatusText = QStringLiteral("Reading the list");
    fStatus->ImmediateJob = arguments;
    Msg::PostMessage(fStatus, Msg::WM_STARTJOB);
}

void StartQueueOfTwo()
{
    for (int k = 1; k <= 2; ++k) {
        TTesk_Job &job = fStatus->Jobs[k];
        job.ExecuteString = "tesk_toc " + ConsoleIp;
        job.Target = ConsoleIp;
        job.Lan = true;
        job.JobName = QStringLiteral("List %1").arg(k);
    }
    fStatus->JobCount = 2;
    Msg::SendMessage(fStatus, Msg::WM_STARTQUEUE);
}

// The processes this one has started that still exist (zombies included).
QList<qint64> ChildPids()
{
    QList<qint64> pids;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, the fields after it do not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            pids << entry.toLongLong();
    }
    return pids;
}

} // namespace

class TestTrayRun : public QObject {
    Q_OBJECT

private slots:
    // A desktop with a tray; the test without one says so.
    void initTestCase() { TTrayIcon::SetTrayAvailable(true); }
    void cleanupTestCase() { TTrayIcon::SetTrayAvailable(std::nullopt); }
    void withoutATray_data();
    void withoutATray();
    void skippedJobInTheResultLine();
    void trayDuringAndAfterRun_data();
    void trayDuringAndAfterRun();
    void endOfRunPowersOff_data();
    void endOfRunPowersOff();
    void quitDuringRun_data();
    void quitDuringRun();
};

void TestTrayRun::trayDuringAndAfterRun_data()
{
    QTest::addColumn<bool>("queue");
    QTest::newRow("job started at once") << false;
    QTest::newRow("queue of two") << true;
}

void TestTrayRun::trayDuringAndAfterRun()
{
    QFETCH(bool, queue);
    TRunProgram program;
    if (QTest::currentTestFailed())
        return;
    QSignalSpy closed(fMain, &TfMain::Closed);
    TTrayWatcher watcher(closed, program.dialogs);

    if (queue)
        StartQueueOfTwo();
    else
        StartImmediateJob("tesk_toc " + ConsoleIp);
    QTRY_VERIFY(watcher.Seen.Transfers > 0 && !fStatus->Running());

    const TDuringRun &seen = watcher.Seen;
    // "Close" asks whether to stop the run; No leaves it running.
    QVERIFY(seen.CloseEnabled);
    QVERIFY(seen.StillRunning);
    QVERIFY(seen.StopShown);
    QVERIFY(!fMain->PO_Stop->isVisible());
    QVERIFY(!seen.JobQueueEnabled);
    QVERIFY(!seen.ConfigEnabled);
    QVERIFY(!seen.MainVisible);
    QCOMPARE(seen.StatusCaption, QStringLiteral("Hide Status"));
    QVERIFY(seen.StatusShownByDblClick);
    QVERIFY(!seen.MainShownByDblClick);
    QCOMPARE(seen.CaptionAfterDblClick, QStringLiteral("Hide Status"));
    QVERIFY(!seen.MainShownByRestore);
    QVERIFY(seen.StatusShownByRestore);
    QVERIFY(seen.StatusHiddenByItem);
    QCOMPARE(seen.CaptionAfterItem, QStringLiteral("Show Status"));
    QVERIFY(!seen.ClosedByMenu);

    // Over: every entry back, the main window back, the status window gone.
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records()[0].kind, Dialogs::Kind::Question);
    QCOMPARE(program.dialogs.Records()[0].text,
             queue ? QStringLiteral("Stop the job queue?") : QStringLiteral("Stop the running job?"));
    QCOMPARE(closed.count(), 0);
    QVERIFY(fMain->PO_JobQueue->isEnabled());
    QVERIFY(fMain->PO_Config->isEnabled());
    QCOMPARE(fMain->PO_Status->text(), QStringLiteral("Show Status"));
    QVERIFY(fMain->isVisible());
    QVERIFY(!fStatus->isVisible());

    // The tray's double-click restores the main window again.
    fMain->o_TrayIcon->HideMainWindow();
    fMain->o_TrayIcon->DoubleClick();
    QVERIFY(fMain->isVisible());
    QVERIFY(!fStatus->isVisible());
}

void TestTrayRun::withoutATray_data()
{
    QTest::addColumn<bool>("desktopNotices");
    QTest::newRow("desktop notices") << true;
    QTest::newRow("no notices at all") << false;
}

// No tray: the main window stays on screen, disabled while the tool works, and the
// greeting and the tool's notices go to the desktop's notices or, without those, to the
// status window's line.
void TestTrayRun::withoutATray()
{
    QFETCH(bool, desktopNotices);
    QList<QString> noticed;
    int closedNotices = 0;
    if (desktopNotices) {
        DesktopNotices::SetHook({[&](DesktopNotices::Icon, const QString &title,
                                     const QString &text, int) {
                                     noticed << title + QLatin1Char('|') + text;
                                     return true;
                                 },
                                 [&] { ++closedNotices; }});
    } else {
        DesktopNotices::SetHook({[](DesktopNotices::Icon, const QString &, const QString &,
                                    int) { return false; },
                                 {}});
    }
    TTrayIcon::SetTrayAvailable(false);
    {
        TRunProgram program;
        TTrayIcon::SetTrayAvailable(true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!fMain->o_TrayIcon->HasSystemTray());
        if (desktopNotices) {
            QCOMPARE(noticed.value(0), QStringLiteral("Welcome|Welcome to Morvane's Garvo GUI"));
        }

        bool mainVisible = false;
        bool mainEnabled = true;
        QString line;
        int transfers = 0;
        TTransferHook hook([&] {
            if (transfers++ > 0)
                return;
            mainVisible = fMain->isVisible();
            mainEnabled = fMain->isEnabled();
            fMain->Notices->Notify(2, QStringLiteral("Garvo is working"),
                                   QStringLiteral("Reading the list"), 1000);
            line = fStatus->p_statustext->Caption();
            fMain->Notices->RefreshTrayIcon();
        });
        StartImmediateJob("tesk_toc " + ConsoleIp);
        QTRY_VERIFY(transfers > 0 && !fStatus->isVisible());

        QVERIFY(mainVisible);
        QVERIFY(!mainEnabled);
        if (desktopNotices) {
            // The run's result is told last, by the desktop, and the window needs no line.
            QCOMPARE(noticed.mid(noticed.size() - 2),
                     (QStringList{"Garvo is working|Reading the list", "Job Status|Job done"}));
            QCOMPARE(closedNotices, 1);
            QCOMPARE(line, QStringLiteral("Reading the list"));
            QVERIFY(!fMain->l_lastresult->isVisible());
        } else {
            QCOMPARE(line, QStringLiteral("Garvo is working: Reading the list"));
            // Nothing else could tell the result: the main window keeps it at its foot.
            QVERIFY(fMain->l_lastresult->isVisible());
            QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("Job done"));
            QVERIFY(fMain->rect().contains(fMain->l_lastresult->geometry()));
        }
        QVERIFY(fMain->isVisible());
        QVERIFY(fMain->isEnabled());
        QVERIFY(program.dialogs.Records().isEmpty());

        // Minimizing leaves the window where it can be restored from: the task bar.
        fMain->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(fMain->isVisible());
    }
    DesktopNotices::SetHook({});
}

// A queue whose disc wait the user aborts: the main window's last-result line, where
// nothing else can tell the result, counts the job as skipped, not done.
void TestTrayRun::skippedJobInTheResultLine()
{
    DesktopNotices::SetHook({[](DesktopNotices::Icon, const QString &, const QString &, int) {
                                 return false;
                             },
                             {}});
    TTrayIcon::SetTrayAvailable(false);
    {
        TRunProgram program;
        TTrayIcon::SetTrayAvailable(true);
        if (QTest::currentTestFailed())
            return;
        QProcess drive;
        drive.start(program.folder.Path(QStringLiteral("garvo")),
                    {QStringLiteral("sim_drive"), QStringLiteral("cd0:")});
        QVERIFY(drive.waitForFinished());
        QCOMPARE(drive.exitCode(), 0);
        // An install from the empty drive, then a listing.
        TTesk_Job &disc = fStatus->Jobs[1];
        disc.ExecuteString = "inject_cd " + ConsoleIp + " \"Disc Game\" cd0: SLUS_200.01 ";
        disc.Target = ConsoleIp;
        disc.Lan = true;
        disc.StartupId = "SLUS_200.01";
        disc.ImageName = "Disc Game";
        disc.Source = "cd0:";
        disc.JobName = QStringLiteral("Install Disc Game");
        TTesk_Job &list = fStatus->Jobs[2];
        list.ExecuteString = "tesk_toc " + ConsoleIp;
        list.Target = ConsoleIp;
        list.Lan = true;
        list.JobName = QStringLiteral("List");
        fStatus->JobCount = 2;
        Msg::SendMessage(fStatus, Msg::WM_STARTQUEUE);
        int aborts = 0;
        QTimer clicker;
        clicker.setInterval(20);
        connect(&clicker, &QTimer::timeout, &clicker, [&] {
            if (fWait->isVisible() && aborts == 0) {
                ++aborts;
                QTest::mouseClick(fWait->pb_waitabort, Qt::LeftButton);
            }
        });
        clicker.start();
        QTRY_VERIFY(aborts == 1 && !fStatus->Running());
        QTRY_VERIFY(fMain->l_lastresult->isVisible());
        QCOMPARE(fMain->l_lastresult->text(), QStringLiteral("1 job done, 1 skipped"));
        QCOMPARE(fStatus->JobCount, 0);
        QVERIFY(program.dialogs.Records().isEmpty());
    }
    DesktopNotices::SetHook({});
}

void TestTrayRun::endOfRunPowersOff_data()
{
    QTest::addColumn<bool>("shutdownPc");
    QTest::newRow("console only: the program ends") << false;
    QTest::newRow("console and PC: the PC is powered off") << true;
}

void TestTrayRun::endOfRunPowersOff()
{
    QFETCH(bool, shutdownPc);
    TRunProgram program;
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!program.ConsoleConfig().contains("power=off"));
    QSignalSpy closed(fMain, &TfMain::Closed);

    fStatus->PowerOffConsole = true;
    fStatus->ShutdownPc = shutdownPc;
    StartImmediateJob("tesk_toc " + ConsoleIp);
    QTRY_VERIFY(program.ConsoleConfig().contains("power=off") && !fStatus->isVisible());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(program.shutdown.Calls(), shutdownPc ? 1 : 0);
    QCOMPARE(closed.count(), shutdownPc ? 0 : 1);
    QCOMPARE(fMain->isVisible(), shutdownPc);
    QCOMPARE(!fMain->Notices, !shutdownPc);
    QVERIFY(program.dialogs.Records().isEmpty());
}

void TestTrayRun::quitDuringRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("closing the main window") << "main";
    QTest::newRow("Close in the tray menu") << "tray";
    QTest::newRow("closing the status window") << "status";
    QTest::newRow("a desktop log-out") << "logout";
}

// Every way of ending the program during a run asks first; Yes stops the tool, waits for
// it, and only then does the program end, leaving no tool process behind.
void TestTrayRun::quitDuringRun()
{
    QFETCH(QString, how);
    TRunProgram program;
    if (QTest::currentTestFailed())
        return;
    const QString image = SimWorld::MakeImage(program.folder, QStringLiteral("game.iso"), QStringLiteral("SLUS_200.01"),
                                              QStringLiteral("GAME"), {QStringLiteral("--size-mb"), QStringLiteral("6")});
    QVERIFY(!image.isEmpty());
    QProcess tool;
    tool.setWorkingDirectory(program.folder.Folder());
    tool.start(program.folder.Path(QStringLiteral("garvo")), {QStringLiteral("sim_rate"), QStringLiteral("1000000")});
    QVERIFY(tool.waitForFinished() && tool.exitCode() == 0);

    QSignalSpy closed(fMain, &TfMain::Closed);
    QList<qint64> childrenDuring;
    bool runningAtClose = true;
    QList<qint64> childrenAtClose = {-1};
    connect(fMain, &TfMain::Closed, fMain, [&] {
        runningAtClose = fStatus->Running();
        childrenAtClose = ChildPids();
    });
    bool asked = false;
    bool logoutAllowed = false;
    class TOnTransfer : public QObject {
    public:
        std::function<void()> act;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (Msg::Is(event, Msg::WM_TRANSFER) && act) {
                auto once = std::move(act);
                act = nullptr;
                once();
            }
            return false;
        }
    } watcher;
    watcher.act = [&] {
        childrenDuring = ChildPids();
        asked = true;
        if (how == QLatin1String("main")) {
            fMain->close();
        } else if (how == QLatin1String("tray")) {
            fMain->PO_Close->trigger();
        } else if (how == QLatin1String("status")) {
            // As the window system delivers it (Alt+F4, a close box).
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QCoreApplication::instance()->notify(fStatus, &close);  // sendEvent clears the mark
        } else {
            logoutAllowed = fMain->CommitData(true);
        }
    };
    fStatus->installEventFilter(&watcher);

    fStatus->Target = ConsoleIp;
    fStatus->Lan = true;
    fStatus->StatusText = QStringLiteral("Copy");
    fStatus->ImmediateJob = "extract " + ConsoleIp + " \"Game\" \""
        + program.folder.Path(QStringLiteral("out.iso")).toLocal8Bit() + '"';
    QVERIFY(ChildPids().isEmpty());
    // The console first gets the image to copy back.
    tool.start(program.folder.Path(QStringLiteral("garvo")), {QStringLiteral("sim_rate"), QStringLiteral("0")});
    QVERIFY(tool.waitForFinished());
    tool.start(program.folder.Path(QStringLiteral("garvo")),
               {QStringLiteral("inject_cd"), QString::fromLatin1(ConsoleIp), QStringLiteral("Game"), image});
    QVERIFY(tool.waitForFinished() && tool.exitCode() == 0);
    tool.start(program.folder.Path(QStringLiteral("garvo")), {QStringLiteral("sim_rate"), QStringLiteral("1000000")});
    QVERIFY(tool.waitForFinished());
    Msg::PostMessage(fStatus, Msg::WM_STARTJOB);
    QTRY_VERIFY_WITH_TIMEOUT(asked && !fStatus->Running(), 20000);
    QTRY_COMPARE(closed.count(), 1);

    QCOMPARE(childrenDuring.size(), 1);
    QVERIFY(!runningAtClose);
    QCOMPARE(childrenAtClose, QList<qint64>());
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(childrenDuring.first())));
    QVERIFY(!QFile::exists(program.folder.Path(QStringLiteral("out.iso"))));
    if (how == QLatin1String("logout"))
        QVERIFY(logoutAllowed);
    QCOMPARE(program.dialogs.Records().size(), 1);
    QCOMPARE(program.dialogs.Records()[0].text, QStringLiteral("Stop the running job?"));
}

QTEST_MAIN(TestTrayRun)
#include "test_trayrun.moc"
