#include "f_Status.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <climits>

#include "dialogs.h"
#include "f_wait.h"
#include "messages.h"
#include "shutdown.h"
#include "trayicon.h"
#include "u_functions.h"
#include "u_toollog.h"
#include "widgets/progressfill.h"

namespace {

constexpr int ClientWidth = 367;
constexpr int ClientHeight = 55;
constexpr int BarHeight = 25;
constexpr int LogButtonWidth = 40;

const QColor Navy(0x00, 0x00, 0x80);
const QColor SkyBlue(0x87, 0xCE, 0xEB);
const QColor Green(0x00, 0x80, 0x00);

int ToFill(long long number)
{
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

} // namespace

TfStatus::TfStatus(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      TJobHost(this),
      p_status(new TProgressFill(this)),
      p_statustext(new TProgressFill(this)),
      pb_log(new QPushButton(this))
{
    setObjectName(QStringLiteral("fStatus"));
    setWindowTitle(QStringLiteral("Garvo Status"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(ClientWidth, ClientHeight);

    // Both bars are aligned to their edge, so they take the client area's width.
    p_statustext->setObjectName(QStringLiteral("p_statustext"));
    p_statustext->setGeometry(0, 0, ClientWidth, BarHeight);
    p_statustext->SetCaption(QStringLiteral("No Status"));
    p_statustext->SetGradient(Navy, SkyBlue);
    p_statustext->SetValue(100);

    p_status->setObjectName(QStringLiteral("p_status"));
    p_status->setGeometry(0, ClientHeight - BarHeight, ClientWidth, BarHeight);
    p_status->SetCaption(QStringLiteral("0%"));
    p_status->SetGradient(SkyBlue, Green);
    p_status->SetValue(0);

    pb_log->setObjectName(QStringLiteral("pb_log"));
    pb_log->setText(QStringLiteral("Log"));
    // Over the right end of the job's bar, which keeps its full width.
    pb_log->setGeometry(ClientWidth - LogButtonWidth, 0, LogButtonWidth, BarHeight);
    pb_log->raise();
    pb_log->setFocusPolicy(Qt::NoFocus);
    connect(pb_log, &QPushButton::clicked, this, [] { TToolLog::Session().RequestShow(0); });

    FormCreate();
}

TfStatus::~TfStatus() = default;

void TfStatus::SetMainWindow(QWidget *main, TTrayIcon *tray)
{
    main_ = main;
    tray_ = tray;
    if (tray)
        connect(tray, &TTrayIcon::BalloonUnshown, this, &TfStatus::ShowNotice);
}

void TfStatus::ShowNotice(const QString &title, const QString &text)
{
    // With neither a tray nor desktop notices, the running job's line carries the news.
    if (!isVisible())
        return;
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    p_statustext->SetCaption(title.isEmpty() ? line : title + QStringLiteral(": ") + line);
}

void TfStatus::SetWaitWindow(TfWait *wait)
{
    wait_ = wait;
}

TfWait *TfStatus::WaitWindow() const
{
    return wait_;
}

void TfStatus::FormCreate()
{
    QueueMode = false;
    JobCount = 0;
}

bool TfStatus::event(QEvent *e)
{
    if (Msg::Is(e, Msg::WM_TRANSFER)) {
        WMTransfer();
        return true;
    }
    if (Msg::Is(e, Msg::WM_STARTJOB)) {
        StartJob();
        return true;
    }
    if (Msg::Is(e, Msg::WM_STARTQUEUE)) {
        StartQueue();
        return true;
    }
    if (Msg::Is(e, Msg::WM_USER))
        return true;  // only wakes the disc wait
    return QWidget::event(e);
}

void TfStatus::StartQueue()
{
    QueueMode = true;
    Msg::PostMessage(this, Msg::WM_STARTJOB);
}

void TfStatus::SetTrayRunning(bool running)
{
    if (!tray_)
        return;
    if (QAction *item = tray_->MenuItem(QStringLiteral("PO_Status")))
        item->setText(running ? QStringLiteral("Hide Status") : QStringLiteral("Show Status"));
    for (const char *name : {"PO_JobQueue", "PO_Config", "PO_Close"}) {
        if (QAction *item = tray_->MenuItem(QLatin1String(name)))
            item->setEnabled(!running);
    }
}

void TfStatus::PlaceBottomRight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + area.width() - width(), area.y() + area.height() - height());
}

void TfStatus::StartJob()
{
    // A start that reaches us while a run is going would free the tool object whose run
    // is still on the stack; it is taken up once this run has ended.
    if (running_) {
        startDeferred_ = true;
        return;
    }
    running_ = true;

    WaitingForDisc = false;
    JobAborted = false;
    if (tray_)
        tray_->SetJobRunning(true);
    SetTrayRunning(true);
    PlaceBottomRight();
    p_statustext->SetCaption(StatusText);
    p_status->SetCaption(QStringLiteral("Start Job"));
    show();
    raise();
    Msg::ProcessMessages();

    const bool queued = QueueMode;
    if (queued) {
        const int n = std::clamp(JobCount, 0, MaxJobs);
        for (int k = 1; k <= n; ++k) {
            const TTesk_Job &job = Jobs[k];
            WaitingForDisc = false;
            JobAborted = false;
            CurrentSource = job.Source;
            CurrentTool = TTesk::Create(job.Target, job.Lan, this, Msg::WM_TRANSFER,
                                        QString::fromLocal8Bit(ToolFolder));
            CurrentTool->Subject = SourceSubject(job.Source);
            if (!CheckStartup(job.StartupId, job.ImageName))
                continue;
            StatusText = QLatin1Char('(') + QString::number(k) + QLatin1Char('/')
                + QString::number(JobCount) + QStringLiteral(") ") + job.JobName;
            CurrentTool->Run(job.ExecuteString);
        }
    } else {
        CurrentTool = TTesk::Create(Target, Lan, this, Msg::WM_TRANSFER,
                                    QString::fromLocal8Bit(ToolFolder));
        CurrentTool->Subject = ImmediateSubject;
        CurrentTool->Run(ImmediateJob);
    }

    QueueMode = false;
    // Only a queue run empties the list: a job started at once must not discard the jobs
    // that wait for the queue.
    if (queued) {
        JobCount = 0;
        JobsChanged();
    }

    if (tray_)
        tray_->SetJobRunning(false);
    SetTrayRunning(false);
    p_statustext->SetCaption(QStringLiteral("No Status"));
    p_status->SetValue(0);
    p_status->SetCaption(QStringLiteral("0%"));

    if (CurrentTool && CurrentTool->Lan && PowerOffConsole) {
        CurrentTool->PowerOff();
        if (!ShutdownPc)
            Msg::PostClose(main_);
    }
    PowerOffConsole = false;
    if (ShutdownPc) {
        ShutdownPc = false;
        // The system answers later; a refusal must not pass for a PC going down.
        Shutdown::PowerOffPc(this, [](const QString &reason) {
            Dialogs::Error(CommonMessage(QStringLiteral("PCOFFFAILED"),
                                         QStringLiteral("The computer could not be powered off."))
                           + QLatin1Char('\r') + reason);
        });
    }
    close();

    running_ = false;
    if (startDeferred_) {
        startDeferred_ = false;
        Msg::PostMessage(this, Msg::WM_STARTJOB);
    }
}

void TfStatus::WMTransfer()
{
    Msg::ProcessMessages();
    const QList<QByteArray> lines = OutputLines(ToolOutput);
    p_statustext->SetCaption(StatusText);
    if (!lines.isEmpty()) {
        const QByteArray &first = lines.first();
        const qsizetype percent = first.indexOf('%');
        if (percent >= 0) {
            p_status->SetCaption(QString::fromLocal8Bit(first));
            p_status->SetValue(ToFill(ReadNumber(first.left(percent))));
            ToolOutput.clear();
        }
    }
    if (isVisible())
        raise();
}

bool TfStatus::CheckStartup(const QByteArray &StartupId, const QByteArray &ImageName)
{
    if (StartupId.isEmpty())
        return true;

    QByteArray startup;
    QByteArray title;
    ToolOutput.clear();
    const bool known = CurrentTool && CurrentTool->DiscInfo(CurrentSource, startup, title);
    // The probe's answer must not stand in front of the job's own progress lines.
    ToolOutput.clear();
    if (known && startup == StartupId)
        return true;

    WaitingForDisc = true;
    ExpectedStartup = StartupId;
    Msg::MessageBeep();
    if (wait_) {
        wait_->show();
        wait_->p_waitingfor->SetCaption(FillPlaceholders(
            wait_->p_waitingfor->Caption(),
            {QString::fromLocal8Bit(StartupId), QString::fromLocal8Bit(ImageName)}));
        wait_->p_status->SetCaption(FillPlaceholders(wait_->p_status->Caption(),
                                                     {QString::fromLocal8Bit(CurrentSource)}));
    }
    for (;;) {
        Msg::ProcessMessages();
        if (!WaitingForDisc)
            break;
        Msg::WaitForMessages();
    }
    Msg::MessageBeep();
    ExpectedStartup.clear();
    return !JobAborted;
}

void TfStatus::ID_CDEventsAfterArrival()
{
    if (!WaitingForDisc)
        return;
    Msg::Sleep(500);  // the drive settles
    ToolOutput.clear();
    QByteArray startup;
    QByteArray title;
    const bool known = CurrentTool && CurrentTool->DiscInfo(CurrentSource, startup, title);
    if (known && startup == ExpectedStartup) {
        WaitingForDisc = false;
        ToolOutput.clear();
        if (wait_)
            wait_->close();
    }
}
