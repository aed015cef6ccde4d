// What the user does to the status window while a run lasts: stop it (the Stop button,
// the tray's "Stop Job", Escape), close it or the program, and drag the frameless window.
#include "f_Status.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

#include "dialogs.h"
#include "f_wait.h"
#include "messages.h"
#include "u_toolrun.h"
#include "u_visibleoutput.h"
#include "widgets/progressfill.h"

void TfStatus::FinishJob(int k)
{
    FinishedInRun = k;
    JobsChanged();
}

void TfStatus::KeepPendingFrom(int first, int last)
{
    int slot = 1;
    for (int k = first; k <= last; ++k, ++slot) {
        if (slot != k)
            Jobs[slot] = std::move(Jobs[k]);
    }
    for (int k = slot; k <= last; ++k)
        Jobs[k] = TTesk_Job{};
    JobCount = slot - 1;
}

void TfStatus::EndStoppedRun()
{
    // The end-of-run power-offs belonged to a run that did not end as planned.
    PowerOffConsole = false;
    ShutdownPc = false;
    const QString text = CommonMessage(QStringLiteral("S_JOBSTOPPED"), QStringLiteral("Job stopped"));
    p_status->SetCaption(text);
    if (JobNotices)
        JobNotices->Notify(1, QStringLiteral("Job Status"), text, 3000);
}

bool TfStatus::AskStop()
{
    if (!running_ || asking_)
        return false;
    if (stopAsked_)
        return true;
    asking_ = true;
    const QString question = QueueMode
        ? CommonMessage(QStringLiteral("S_QSTOPQUEUE"), QStringLiteral("Stop the job queue?"))
        : CommonMessage(QStringLiteral("S_QSTOPJOB"), QStringLiteral("Stop the running job?"));
    const bool yes = Dialogs::AskYesNo(question);
    asking_ = false;
    // The run may have ended while the question was open; then there is nothing to stop.
    if (yes && running_)
        StopRun();
    return yes && running_;
}

void TfStatus::pb_stopClick()
{
    AskStop();
}

void TfStatus::StopRun()
{
    if (!running_)
        return;
    stopAsked_ = true;
    ToolRun::Stop();
    if (WaitingForDisc) {
        // Ends the disc wait the way its own abort does.
        WaitingForDisc = false;
        JobAborted = true;
        Msg::PostMessage(this, Msg::WM_USER);
        if (wait_)
            wait_->close();
    }
}

bool TfStatus::MayQuit()
{
    if (!running_)
        return true;
    if (AskStop())
        quitAfterRun_ = true;
    return false;
}

void TfStatus::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && running_) {
        AskStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfStatus::closeEvent(QCloseEvent *event)
{
    // The user closing the window during a run is asked as for the main window; closing
    // it from here (the end of a run) only hides it.
    if (running_ && event->spontaneous()) {
        event->ignore();
        MayQuit();
        return;
    }
    QWidget::closeEvent(event);
}

void TfStatus::mousePressEvent(QMouseEvent *event)
{
    // The window has no frame: its body is what the user drags it by.
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TfStatus::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        placedByUser_ = true;
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TfStatus::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}
