#pragma once
// What the job tests share: a stand-in for the main window with its tray icon and menu,
// a status window that records what each output notice showed, the three job windows
// wired as the program wires them, the set-up each window test stands on, and helpers
// around the stand-in tool.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "jobs/f_Status.h"
#include "platform/clock.h"
#include "client/u_toollog.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "tests/support/simworld.h"
#include "tests/support/testenv.h"
#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "settings/u_language.h"
#include "client/u_listings.h"
#include "client/u_tesk.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/progressfill.h"

namespace JobKit {

inline const QByteArray ConsoleIp = "192.168.0.10";

// The main window as far as a run touches it: hidden and shown through its tray icon,
// closed at the end of a run that powers the console off.
class TMainStandIn : public QWidget {
public:
    TMainStandIn() : tray(new TTrayIcon(this, this)), menu(new QMenu(this))
    {
        const QList<QPair<const char *, const char *>> items = {
            {"PO_Restore", "Restore"},         {"PO_Status", "Show Status"},
            {"PO_Stop", "Stop Job"},           {"PO_JobQueue", "Open Job Queue"},
            {"PO_Config", "Preferences"},      {"PO_Close", "Close"}};
        for (const auto &[name, caption] : items)
            menu->addAction(QLatin1String(caption))->setObjectName(QLatin1String(name));
        tray->SetPopupMenu(menu);
    }

    TTrayIcon *const tray;
    QMenu *const menu;
    int Closes = 0;

    bool ItemEnabled(const char *name) const
    {
        return tray->MenuItem(QLatin1String(name))->isEnabled();
    }
    QString ItemText(const char *name) const
    {
        return tray->MenuItem(QLatin1String(name))->text();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++Closes;
        QWidget::closeEvent(event);
    }
};

// What the program showed while one chunk of output was handled.
struct TTransferSeen {
    QString StatusText;     // caption of p_statustext
    QString Progress;       // caption of p_status
    int Fill = 0;
    bool MainVisible = false;
    bool MainEnabled = true;
    bool StatusVisible = false;
    QPoint StatusPos;
    bool JobQueueEnabled = true;
    bool ConfigEnabled = true;
    bool CloseEnabled = true;
    bool StopVisible = false;
    QString StatusItem;
    QString Queue;          // caption of p_queue, when it is shown
    QString TrayHint;
    QSize Size;
};

class TRecordingStatus : public TfStatus {
public:
    // Handed the program's log, as the shell hands it to the status window.
    TRecordingStatus() { Log = &TToolLog::Session(); }

    TMainStandIn *Main = nullptr;
    QList<TTransferSeen> Seen;
    // Runs after each output notice has been handled, inside the tool's run.
    std::function<void()> OnTransfer;

    // The captions of p_statustext in the order they were seen, repeats folded.
    QStringList StatusLines() const
    {
        QStringList lines;
        for (const TTransferSeen &seen : Seen) {
            if (lines.isEmpty() || lines.last() != seen.StatusText)
                lines << seen.StatusText;
        }
        return lines;
    }
    // The job lines only: those that begin with the job's number.
    QStringList JobLines() const
    {
        QStringList lines;
        for (const QString &line : StatusLines()) {
            if (line.startsWith(QLatin1Char('(')))
                lines << line;
        }
        return lines;
    }
    bool SawProgress() const
    {
        for (const TTransferSeen &seen : Seen) {
            if (seen.Progress.contains(QLatin1Char('%')))
                return true;
        }
        return false;
    }

protected:
    bool event(QEvent *e) override
    {
        const bool transfer = Msg::Is(e, Msg::WM_TRANSFER);
        const bool handled = TfStatus::event(e);
        if (transfer) {
            TTransferSeen seen;
            seen.StatusText = p_statustext->Caption();
            seen.Progress = p_status->Caption();
            seen.Fill = p_status->Value();
            seen.StatusVisible = isVisible();
            seen.StatusPos = pos();
            seen.Size = size();
            if (p_queue->isVisible())
                seen.Queue = p_queue->Caption();
            if (Main) {
                seen.MainVisible = Main->isVisible();
                seen.MainEnabled = Main->isEnabled();
                seen.JobQueueEnabled = Main->ItemEnabled("PO_JobQueue");
                seen.ConfigEnabled = Main->ItemEnabled("PO_Config");
                seen.CloseEnabled = Main->ItemEnabled("PO_Close");
                seen.StopVisible = Main->tray->MenuItem(QStringLiteral("PO_Stop"))->isVisible();
                seen.StatusItem = Main->ItemText("PO_Status");
                seen.TrayHint = Main->tray->Hint();
            }
            Seen << seen;
            if (OnTransfer)
                OnTransfer();
        }
        return handled;
    }
};

// Acts once each time the wait window is shown: the action runs inside the disc wait's
// own message loop, as a click of the user or an arriving disc would. A wait that no
// action was given for is aborted, so that a test never hangs in it.
class TWaitScript : public QObject {
public:
    explicit TWaitScript(TfWait &wait) : wait_(wait) { wait.installEventFilter(this); }
    ~TWaitScript() override { wait_.removeEventFilter(this); }

    QList<std::function<void()>> Actions;
    int Shown = 0;
    QStringList FirstLines;   // p_status of the wait window, as the action found it
    QStringList SecondLines;  // p_waitingfor

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &wait_ && event->type() == QEvent::Show) {
            ++Shown;
            std::function<void()> action = Actions.isEmpty() ? nullptr : Actions.takeFirst();
            QTimer::singleShot(0, this, [this, action] {
                FirstLines << wait_.p_status->Caption();
                SecondLines << wait_.p_waitingfor->Caption();
                if (action)
                    action();
                else
                    wait_.pb_waitabort->click();
            });
        }
        return false;
    }

private:
    TfWait &wait_;
};

// The language holder must stand before the windows, whose creation applies the file.
struct TLanguage {
    explicit TLanguage(const QString &file) { holder.LanguageFile = file; }
    TLanguageHolder holder;
};

// The windows of a run, created in the program's order and wired as its window table
// wires them.
struct TJobWindows {
    explicit TJobWindows(const QString &languageFile)
        : language(languageFile), wait(&status), queue(&status, &main), waits(wait)
    {
        status.Main = &main;
        // The result hides as a run ends; tests of its hold give it one of their own.
        status.ResultHoldMs = 0;
        status.SetMainWindow(&main, main.tray);
        status.SetWaitWindow(&wait);
        status.SetLanguage(&language.holder);
        wait.SetLanguage(&language.holder);
        queue.SetLanguage(&language.holder);
        JobNotices = TVisibleOutput::Create(main.tray, languageFile);
        main.show();
    }
    ~TJobWindows()
    {
        JobNotices->CloseLanguage();
        JobNotices = nullptr;
    }
    TJobWindows(const TJobWindows &) = delete;
    TJobWindows &operator=(const TJobWindows &) = delete;

    TLanguage language;
    TMainStandIn main;
    TRecordingStatus status;
    TfWait wait;
    TfJobQueue queue;
    TWaitScript waits;
};

// What each window test stands on: the recorders that keep power-offs and message boxes
// off the desktop, the program folder, then the windows; taken down in reverse.
struct TJobFixture {
    // Time the windows wait for passes when the test moves it on.
    std::unique_ptr<TTestClock> clock;
    std::unique_ptr<Shutdown::Recorder> shutdown;
    std::unique_ptr<Dialogs::Recorder> dialogs;
    std::unique_ptr<TestEnv::ProgramFolder> folder;
    std::unique_ptr<TJobWindows> windows;

    // All but the windows, so that a test can prepare the folder before they read it.
    void OpenFolder(bool withTool = true)
    {
        clock = std::make_unique<TTestClock>();
        shutdown = std::make_unique<Shutdown::Recorder>();
        dialogs = std::make_unique<Dialogs::Recorder>();
        folder = std::make_unique<TestEnv::ProgramFolder>(withTool);
    }
    void OpenWindows() { windows = std::make_unique<TJobWindows>(folder->Path("ENGLISH.TESK")); }
    void Close()
    {
        windows.reset();
        folder.reset();
        dialogs.reset();
        shutdown.reset();
        clock.reset();
    }
};

using SimWorld::MakeImage;
using SimWorld::Tool;
using SimWorld::ToolOk;
using SimWorld::ToolStatus;

// The world most runner tests start from: a console over the LAN and an empty drive cd0:.
// Empty on success, else what failed.
inline QString MakeConsoleWithDrive(const TestEnv::ProgramFolder &folder)
{
    return SimWorld::TBuilder(folder)
        .Console(QString::fromLatin1(ConsoleIp))
        .Drive(QStringLiteral("cd0:"))
        .Failure();
}

// The names of the images on a simulated console disk, as the tool lists them.
inline QStringList ConsoleImages(const TestEnv::ProgramFolder &folder, const QByteArray &target)
{
    const QByteArray output =
        Tool(folder, {QStringLiteral("tesk_toc"), QString::fromLocal8Bit(target)});
    QList<TTesk_Toc> table;
    int32_t count = 0;
    TDiskTotals totals;
    ParseToc(output, table, count, totals, QLocale::c());
    QStringList names;
    for (int i = 0; i < count && i < table.size(); ++i)
        names << table[i].ImageName;
    return names;
}

// Queues one install the way the PC window does: the name into the next slot, then the
// tool object forms the job.
inline void QueueInstall(TfStatus &status, const TestEnv::ProgramFolder &folder,
                         const QByteArray &target, bool lan, const QByteArray &source,
                         const QByteArray &imageName, const QByteArray &startupId,
                         const QString &jobName)
{
    status.Jobs[status.JobCount + 1].JobName = jobName;
    auto tool = TTesk::Create(target, lan, &status, Msg::WM_TRANSFER, folder.Folder(), &status);
    tool->InjectDisc(0, source, imageName, startupId, 0, true);
}

inline QByteArray ImageSource(const QString &path)
{
    return QuoteArgument(path.toLocal8Bit());
}

// Hands every posted message out, which runs a posted WM_STARTJOB to its end.
inline void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A language file of the test's own in the program folder.
inline QString WriteLanguage(const TestEnv::ProgramFolder &folder, const QString &name,
                             const QByteArray &text)
{
    const QString path = folder.Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text);
    return path;
}

} // namespace JobKit
