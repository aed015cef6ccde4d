#pragma once
// The status window: runs the job started at once or the pending list, shows the name of
// the running job and the tool's progress line, and waits for the right disc before a
// queued install from a drive.
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "u_jobs.h"
#include "u_queueprogress.h"

class QCloseEvent;
class QEvent;
class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QPushButton;
class QShowEvent;
class TClockTimer;
class TProgressFill;
class TTesk;
class TTrayIcon;
class TfWait;

class TLanguageHolder;
class TfStatus : public QWidget, public TJobHost {
    Q_OBJECT
public:
    explicit TfStatus(QWidget *parent = nullptr);
    ~TfStatus() override;

    // The main window that a run hides and may close, and its tray icon with the menu
    // items a run disables.
    void SetMainWindow(QWidget *main, TTrayIcon *tray);
    void SetWaitWindow(TfWait *wait);
    TfWait *WaitWindow() const;

    TProgressFill *const p_status;
    TProgressFill *const p_statustext;
    // Stops the running job, or the queue, after asking; enabled only while a run lasts.
    QPushButton *const pb_stop;
    // Opens the tool's log at the running job.
    QPushButton *const pb_log;
    // While a queue runs, below the job's own progress: where the queue stands, "Job 2 of
    // 5 · 14.2 of 31.0 GB · about 12 min left", filled by the part of its bytes done.
    TProgressFill *const p_queue;

    bool QueueMode = false;
    bool WaitingForDisc = false;
    bool JobAborted = false;
    QByteArray ExpectedStartup;
    QByteArray CurrentSource;
    std::unique_ptr<TTesk> CurrentTool;

    void FormCreate();
    void StartJob();
    void StartQueue();
    void WMTransfer();
    // True when the job may run, false when the user aborted the wait.
    bool CheckStartup(const QByteArray &StartupId, const QByteArray &ImageName);
    void ID_CDEventsAfterArrival();
    // A disc arrived while the PC window was hidden: looked at while this window is shown
    // and a disc is awaited; while the user has hidden it, arrivals are not passed on.
    void DiscArrived();

    // A run (a job or the queue) is in progress.
    bool Running() const { return running_; }
    // The Stop button, the tray's "Stop Job" and Escape: asks, then stops the run.
    void pb_stopClick();
    // Asks whether to stop the run ("Stop the job queue?" in queue mode); on Yes stops
    // it. True when the run is being stopped.
    bool AskStop();
    // Stops the run without asking: the tool is asked to end, a disc wait ends, no
    // further job starts and the end-of-run power-offs are not carried out. Every job
    // that had not finished stays pending.
    void StopRun();
    // For a window that closes the program: true when nothing runs. During a run it asks
    // as Stop does; on Yes the run is stopped and the main window is closed once it has
    // ended. False then, and on No.
    bool MayQuit();
    // MayQuit was answered with Yes: the program closes once the run has ended.
    bool QuitsAfterRun() const { return quitAfterRun_; }
    // How long the window shows a run's result before it hides (a click hides it at
    // once); 0 hides it as the run ends. The hold is timed on the clock (platform/clock.h).
    int ResultHoldMs;
    // The result of a run is on show.
    bool ShowingResult() const { return showingResult_; }

signals:
    // A run has ended, with its result in words ("Job done", "Job stopped", ...).
    void RunEnded(const QString &result);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // How a run went: the jobs it had, those that ran to their end and failed among them,
    // those skipped by an aborted disc wait, the first that had not finished when it was
    // stopped (0: none).
    struct TRunOutcome {
        int jobs = 0;
        int ran = 0;
        int failed = 0;
        int skipped = 0;
        int unfinished = 0;
    };
    // The steps of a run: the window and the tray take the running state, the queue or
    // the job started at once runs, and the run ends with its power-offs and result.
    void BeginRun();
    TRunOutcome RunQueue();
    TRunOutcome RunImmediate(const QByteArray &arguments);
    void EndRun(const TRunOutcome &outcome, bool queued);
    // The console and the PC as the run's settings ask, at the end of a run not stopped.
    void PowerOffAtEnd();
    void SetTrayRunning(bool running);
    // A balloon that found no tray and no desktop notices.
    void ShowNotice(const QString &title, const QString &text);
    void PlaceBottomRight();
    void ApplyLanguage();
    // Reads the disc in CurrentSource: no progress, no error box (the wait window is the
    // message); ToolOutput empty afterwards.
    bool ProbeDisc(QByteArray &startup);
    // Queued job k is over, whatever its outcome: the saved queue drops it now, the
    // list shown keeps it until the run ends.
    void FinishJob(int k);
    // After a stopped queue: the jobs from first on move to the front of the list.
    void KeepPendingFrom(int first, int last);
    void EndStoppedRun();
    // The run's result in words, from how it ended.
    QString ResultText(bool stopped, const TRunOutcome &outcome, bool queued) const;
    // Shows the result, tells it by a notice and hides the window after ResultHoldMs.
    void ShowResult(const QString &result, bool failed, bool done);
    void HideResult();
    // Takes each complete line of ToolOutput once and keeps only the unfinished last one.
    void ShowProgress();
    // The queue's line (f_Status_queue.cpp): shown for a queue's run, its bar and the tray's
    // hint following each job and each progress line, gone when the run ends.
    void ShowQueueBar(bool shown);
    void BeginQueueLine(int jobs);
    void QueueJobReached(int k);
    void QueueJobStarts(int k);
    void QueueJobEnds(bool copied);
    void QueueJobSkipped(int k);
    void QueueJobPercent(int percent);
    void ShowQueueLine();
    void EndQueueLine();
    TQueueProgress queue_;
    bool queueLine_ = false;
    QString trayHint_;

    QPointer<QWidget> main_;
    QPointer<TTrayIcon> tray_;
    QPointer<TfWait> wait_;
    bool running_ = false;
    bool startDeferred_ = false;
    bool queueDeferred_ = false;
    bool probing_ = false;
    bool stopAsked_ = false;
    bool quitAfterRun_ = false;
    bool asking_ = false;
    // Once the user has dragged the window, it keeps that place for the session.
    bool placedByUser_ = false;
    bool dragging_ = false;
    bool dragged_ = false;
    QPoint dragOffset_;
    bool showingResult_ = false;
    TClockTimer *const resultTimer_;

public:
    // The language in use: the main window, handed over when the windows are made.
    void SetLanguage(TLanguageHolder *language);
    // The last run's result in words, in the language in use now; empty before any run.
    QString LastResultText() const;

private:
    // Shown while nothing runs ("Show Status" in the tray): that nothing runs, and what
    // waits in the queue.
    void ShowIdle();

    TLanguageHolder *language_ = nullptr;
    // How the last run ended, put into words on demand.
    std::function<QString()> resultWords_;
};
