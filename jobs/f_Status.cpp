#include "f_Status.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "f_wait.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/shutdown.h"
#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "client/u_disklistings.h"
#include "settings/u_language.h"
#include "client/u_tesk.h"
#include "client/u_toollog.h"
#include "client/u_toolrun.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/look.h"
#include "platform/widgets/progressfill.h"

namespace {

constexpr int ClientWidth = 367;
constexpr int ClientHeight = 55;
constexpr int BarHeight = 25;
// Between the two bars, and above the queue's bar below them.
constexpr int BarGap = ClientHeight - 2 * BarHeight;
// Two lines: the job's number and the bytes, then the time left.
constexpr int QueueBarHeight = 34;
// The Stop button stands at the right of the job's line; the bars leave it room.
constexpr int ButtonWidth = 56;
constexpr int BarWidth = ClientWidth - ButtonWidth;
// How long a start waits for another window's tool run to end before it looks again.
constexpr int BusyRetryMs = 50;
// How long a run's result stays on show by default.
constexpr int DefaultResultHoldMs = 4000;
// A progress line is short; an unfinished line is kept no longer than this, so that a
// tool printing one endless line costs no more per chunk than any other.
constexpr qsizetype MaxPendingLine = 4096;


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
      pb_stop(new QPushButton(this)),
      pb_log(new QPushButton(this)),
      p_queue(new TProgressFill(this)),
      ResultHoldMs(DefaultResultHoldMs),
      resultTimer_(new TClockTimer(this))
{
    setObjectName(QStringLiteral("fStatus"));
    setWindowTitle(QStringLiteral("Garvo Status"));
    setFont(Look::PlainWindowFont());
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(ClientWidth, ClientHeight);

    // Both bars are aligned to their edge, so they take the client area's width.
    p_statustext->setObjectName(QStringLiteral("p_statustext"));
    p_statustext->setGeometry(0, 0, BarWidth, BarHeight);
    p_statustext->SetCaption(QStringLiteral("No Status"));
    p_statustext->SetGradient(Look::Navy(), Look::SkyBlue());
    p_statustext->SetValue(100);

    p_status->setObjectName(QStringLiteral("p_status"));
    p_status->setGeometry(0, ClientHeight - BarHeight, BarWidth, BarHeight);
    p_status->SetCaption(QStringLiteral("0%"));
    p_status->SetGradient(Look::SkyBlue(), Look::Green());
    p_status->SetValue(0);

    pb_log->setObjectName(QStringLiteral("pb_log"));
    pb_log->setText(QStringLiteral("Log"));
    // Below Stop, at the right of the progress line.
    pb_log->setGeometry(BarWidth, ClientHeight - BarHeight, ButtonWidth, BarHeight);
    pb_log->setFocusPolicy(Qt::NoFocus);
    connect(pb_log, &QPushButton::clicked, this, [this] {
        if (Log)
            Log->RequestShow(0);
    });

    pb_stop->setObjectName(QStringLiteral("pb_stop"));
    pb_stop->setGeometry(BarWidth, 0, ButtonWidth, BarHeight);
    pb_stop->setText(QStringLiteral("Stop"));
    pb_stop->setEnabled(false);
    pb_stop->setFocusPolicy(Qt::NoFocus);
    connect(pb_stop, &QPushButton::clicked, this, &TfStatus::pb_stopClick);

    p_queue->setObjectName(QStringLiteral("p_queue"));
    // Room for its two lines in whatever font the system gives.
    p_queue->setGeometry(0, ClientHeight + BarGap, ClientWidth,
                         std::max(QueueBarHeight, 2 * p_queue->fontMetrics().lineSpacing() + 4));
    p_queue->SetGradient(Look::Navy(), Look::Green());
    p_queue->hide();

    connect(resultTimer_, &TClockTimer::Timeout, this, &TfStatus::HideResult);

    // Leaving the program stops the run first: no job starts after it and no tool is
    // left behind.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (running_)
                StopRun();
        });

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
    // Queue mode belongs to the next run; the one in progress clears it when it ends.
    if (running_)
        queueDeferred_ = true;
    else
        QueueMode = true;
    Msg::PostMessage(this, Msg::WM_STARTJOB);
}

void TfStatus::SetTrayRunning(bool running)
{
    if (!tray_)
        return;
    if (QAction *item = tray_->MenuItem(QStringLiteral("PO_Status")))
        item->setText(running ? QStringLiteral("Hide Status") : QStringLiteral("Show Status"));
    for (const char *name : {"PO_JobQueue", "PO_Config"}) {
        if (QAction *item = tray_->MenuItem(QLatin1String(name)))
            item->setEnabled(!running);
    }
    // "Close" stays: during a run it asks whether to stop the run, as closing the main
    // window does.
    if (QAction *item = tray_->MenuItem(QStringLiteral("PO_Stop"))) {
        item->setText(CommonMessage(QStringLiteral("S_STOPJOBITEM"), QStringLiteral("Stop Job")));
        item->setVisible(running);
        item->setEnabled(running);
    }
}

void TfStatus::ApplyLanguage()
{
    const TIniText language = LanguageTextOf(language_);
    ApplySection(this, language, QStringLiteral("BUTTONS"));
}

void TfStatus::PlaceBottomRight()
{
    if (placedByUser_)
        return;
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
    // Another window's tool run is still on the stack; look again once it may be over.
    if (ToolRun::InProgress()) {
        QTimer::singleShot(BusyRetryMs, this, [this] { Msg::PostMessage(this, Msg::WM_STARTJOB); });
        return;
    }
    const bool queued = QueueMode;
    // A job started at once runs once: a later start without a new one has nothing to run.
    const QByteArray immediate = std::exchange(ImmediateJob, QByteArray());
    if (!queued && immediate.isEmpty())
        return;
    BeginRun();
    const TRunOutcome outcome = queued ? RunQueue() : RunImmediate(immediate);
    EndRun(outcome, queued);
}

void TfStatus::BeginRun()
{
    running_ = true;
    stopAsked_ = false;
    resultTimer_->Stop();
    showingResult_ = false;

    WaitingForDisc = false;
    JobAborted = false;
    if (tray_)
        tray_->SetJobRunning(true);
    SetTrayRunning(true);
    ShowQueueBar(QueueMode);
    PlaceBottomRight();
    ApplyLanguage();
    p_statustext->SetCaption(StatusText);
    p_status->SetCaption(QStringLiteral("Start Job"));
    pb_stop->setEnabled(true);
    show();
    raise();
    Msg::ProcessMessages();
}

TfStatus::TRunOutcome TfStatus::RunQueue()
{
    TRunOutcome outcome;
    outcome.jobs = std::clamp(JobCount, 0, MaxJobs);
    BeginQueueLine(outcome.jobs);
    for (int k = 1; k <= outcome.jobs; ++k) {
        if (stopAsked_) {
            outcome.unfinished = k;
            break;
        }
        const TTesk_Job &job = Jobs[k];
        QueueJobReached(k);
        WaitingForDisc = false;
        JobAborted = false;
        CurrentSource = job.Source;
        CurrentTool = TTesk::Create(job.Target, job.Lan, this, Msg::WM_TRANSFER,
                                    QString::fromLocal8Bit(ToolFolder), this);
        CurrentTool->Subject = SourceSubject(job.Source);
        // The job's own line stands while its disc is awaited.
        StatusText = QLatin1Char('(') + QString::number(k) + QLatin1Char('/')
            + QString::number(JobCount) + QStringLiteral(") ") + job.JobName;
        p_statustext->SetCaption(StatusText);
        if (!CheckStartup(job.StartupId, job.ImageName)) {
            if (stopAsked_) {
                outcome.unfinished = k;
                break;
            }
            ++outcome.skipped;
            QueueJobSkipped(k);
            FinishJob(k);
            continue;
        }
        QueueJobStarts(k);
        CurrentTool->Run(job.ExecuteString);
        QueueJobEnds(!CurrentTool->Reported());
        if (CurrentTool->Stopped) {
            outcome.unfinished = k;
            break;
        }
        ++outcome.ran;
        outcome.failed += CurrentTool->Reported() ? 1 : 0;
        FinishJob(k);
    }
    return outcome;
}

TfStatus::TRunOutcome TfStatus::RunImmediate(const QByteArray &arguments)
{
    CurrentTool = TTesk::Create(Target, Lan, this, Msg::WM_TRANSFER,
                                QString::fromLocal8Bit(ToolFolder), this);
    CurrentTool->Subject = ImmediateSubject;
    CurrentTool->Run(arguments);
    TRunOutcome outcome;
    outcome.ran = 1;
    outcome.failed = CurrentTool->Reported() ? 1 : 0;
    return outcome;
}

void TfStatus::EndRun(const TRunOutcome &outcome, bool queued)
{
    // A job that ended before the stop reached it is done: the stop is for the jobs after
    // it. A stop asked for at all still keeps the run's end actions from happening.
    const bool stopped = outcome.unfinished > 0 || (CurrentTool && CurrentTool->Stopped);
    const bool halted = stopped || stopAsked_;

    QueueMode = false;
    FinishedInRun = 0;
    // The jobs may have changed any disk: the next check lists it again.
    DiskListings::ForgetAll();
    // Only a queue run empties the list: a job started at once must not discard the jobs
    // that wait for the queue. A stopped queue keeps every job that had not finished.
    if (queued) {
        if (outcome.unfinished > 0)
            KeepPendingFrom(outcome.unfinished, outcome.jobs);
        else
            JobCount = 0;
        JobsChanged();
    }

    if (tray_)
        tray_->SetJobRunning(false);
    SetTrayRunning(false);
    EndQueueLine();
    pb_stop->setEnabled(false);
    p_statustext->SetCaption(QStringLiteral("No Status"));
    p_status->SetValue(0);
    p_status->SetCaption(QStringLiteral("0%"));

    resultWords_ = [this, stopped, outcome, queued] { return ResultText(stopped, outcome, queued); };
    const QString result = resultWords_();
    if (halted)
        EndStoppedRun();
    else
        PowerOffAtEnd();
    running_ = false;
    ShowResult(result, outcome.failed > 0 && !stopped,
               outcome.failed == 0 && outcome.skipped == 0 && !stopped);
    emit RunEnded(result);
    if (quitAfterRun_) {
        quitAfterRun_ = false;
        startDeferred_ = queueDeferred_ = false;
        Msg::PostClose(main_);
        return;
    }
    if (queueDeferred_) {
        queueDeferred_ = false;
        QueueMode = true;
    }
    if (startDeferred_) {
        startDeferred_ = false;
        Msg::PostMessage(this, Msg::WM_STARTJOB);
    }
}

void TfStatus::PowerOffAtEnd()
{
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
}

void TfStatus::WMTransfer()
{
    // No turn of the event loop here and no raise: the run's own loop takes up events
    // between batches of output, and the window was raised when the run began.
    p_statustext->SetCaption(StatusText);
    // A disc probe's answer is read by its parser, never shown as progress.
    if (!probing_)
        ShowProgress();
}

void TfStatus::ShowProgress()
{
    // Only the last progress line of a chunk is shown; it is copied into room that the
    // lines before it have made, so a chunk of many lines costs one allocation at most.
    QByteArray progress;
    ToolOutputText::TakeCompleteLines(MaxPendingLine, [&progress](QByteArrayView line) {
        if (!line.contains('%'))
            return;
        progress.resize(line.size());
        std::memcpy(progress.data(), line.data(), size_t(line.size()));
    });
    // The unfinished last line: shown when it already holds its "%", else kept for the
    // chunks that complete it.
    if (const QByteArrayView rest = ToolOutputText::UnfinishedLine(); rest.contains('%')) {
        progress = rest.toByteArray();
        ToolOutputText::Clear();
    }
    if (progress.isEmpty())
        return;
    const qsizetype percent = progress.indexOf('%');
    p_status->SetCaption(QString::fromLocal8Bit(progress));
    p_status->SetValue(ToFill(ReadNumber(progress.left(percent))));
    QueueJobPercent(p_status->Value());
}

bool TfStatus::ProbeDisc(QByteArray &startup)
{
    if (!CurrentTool)
        return false;
    QByteArray title;
    probing_ = true;
    CurrentTool->ReportErrors = false;
    ToolOutputText::Clear();
    const bool known = CurrentTool->DiscInfo(CurrentSource, startup, title);
    CurrentTool->ReportErrors = true;
    probing_ = false;
    // The probe's answer must not stand in front of the job's own progress lines.
    ToolOutputText::Clear();
    return known;
}

bool TfStatus::CheckStartup(const QByteArray &StartupId, const QByteArray &ImageName)
{
    if (StartupId.isEmpty())
        return true;

    QByteArray startup;
    const bool known = ProbeDisc(startup);
    if (known && startup == StartupId)
        return true;
    // Stopped while the probe ran: no wait begins.
    if (stopAsked_)
        return false;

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

void TfStatus::DiscArrived()
{
    if (WaitingForDisc && isVisible())
        ID_CDEventsAfterArrival();
}

void TfStatus::ID_CDEventsAfterArrival()
{
    // One arrival is looked at at a time; another that comes while its probe runs
    // finds the same drive.
    if (!WaitingForDisc || probing_)
        return;
    // A disc just put in is not readable at once: the drive takes half a second to
    // settle, while the windows stay alive.
    probing_ = true;
    Clock::Pause(500);
    probing_ = false;
    if (!WaitingForDisc)
        return;
    QByteArray startup;
    const bool known = ProbeDisc(startup);
    if (WaitingForDisc && known && startup == ExpectedStartup) {
        WaitingForDisc = false;
        ToolOutputText::Clear();
        if (wait_)
            wait_->close();
    }
}

void TfStatus::SetLanguage(TLanguageHolder *language)
{
    language_ = language;
}
