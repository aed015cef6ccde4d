#pragma once
// The status window: runs the job started at once or the pending list, shows the name of
// the running job and the tool's progress line, and waits for the right disc before a
// queued install from a drive.
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "u_jobs.h"

class QEvent;
class QPushButton;
class TProgressFill;
class TTesk;
class TTrayIcon;
class TfWait;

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
    // Opens the tool's log at the running job.
    QPushButton *const pb_log;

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

protected:
    bool event(QEvent *event) override;

private:
    void SetTrayRunning(bool running);
    // A balloon that found no tray and no desktop notices.
    void ShowNotice(const QString &title, const QString &text);
    void PlaceBottomRight();

    QPointer<QWidget> main_;
    QPointer<TTrayIcon> tray_;
    QPointer<TfWait> wait_;
    bool running_ = false;
    bool startDeferred_ = false;
};
