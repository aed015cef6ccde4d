// What the user does to the status window while a run lasts: stop it (the Stop button,
// the tray's "Stop Job", Escape), close it or the program, and drag the frameless window.
#include "f_Status.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <utility>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "f_wait.h"
#include "platform/messages.h"
#include "client/u_commands.h"
#include "client/u_toolrun.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/progressfill.h"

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
}

QString TfStatus::ResultText(bool stopped, const TRunOutcome &outcome, bool queued) const
{
    const auto text = [](const char *key, const char *english, const QList<int> &numbers) {
        QStringList values;
        for (const int number : numbers)
            values << QString::number(number);
        return FillPlaceholders(CommonMessage(QLatin1String(key), QLatin1String(english)), values);
    };
    const int ran = outcome.ran;
    const int failed = outcome.failed;
    const int skipped = outcome.skipped;
    if (stopped)
        return text("S_JOBSTOPPED", "Job stopped", {});
    // A job whose disc wait was aborted did not run: it is neither done nor failed.
    if (skipped > 0 && ran == 0)
        return skipped == 1 ? text("S_JOBSKIPPED", "Job skipped", {})
                            : text("S_JOBSSKIPPED", "%s jobs skipped", {skipped});
    if (skipped > 0 && failed > 0)
        return text("S_JOBSFAILEDSKIPPED", "%s of %s jobs failed, %s skipped",
                    {failed, ran, skipped});
    if (skipped > 0)
        return ran == 1 ? text("S_JOBDONESKIPPED", "%s job done, %s skipped", {ran, skipped})
                        : text("S_JOBSDONESKIPPED", "%s jobs done, %s skipped", {ran, skipped});
    if (failed > 0 && queued && ran > 1)
        return text("S_JOBSFAILED", "%s of %s jobs failed", {failed, ran});
    if (failed > 0)
        return text("S_JOBFAILED", "Job failed", {});
    return text("S_JOBDONE", "Job done", {});
}

void TfStatus::ShowResult(const QString &result, bool failed, bool done)
{
    // A program about to close, or no time to show it: the window hides as the run ends.
    const bool hold = ResultHoldMs > 0 && !quitAfterRun_;
    if (!hold)
        HideResult();
    if (JobNotices)
        JobNotices->Notify(failed ? 2 : 1, QStringLiteral("Job Status"), result, 3000);
    if (!hold)
        return;
    showingResult_ = true;
    p_statustext->SetCaption(StatusText);
    p_status->SetCaption(result);
    // A full bar for a run that did all it was asked to.
    p_status->SetValue(done ? 100 : 0);
    if (isVisible())
        raise();
    resultTimer_->Start(ResultHoldMs);
}

void TfStatus::HideResult()
{
    resultTimer_->Stop();
    showingResult_ = false;
    p_statustext->SetCaption(QStringLiteral("No Status"));
    p_status->SetValue(0);
    p_status->SetCaption(QStringLiteral("0%"));
    close();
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
    if (event->key() == Qt::Key_Escape && showingResult_) {
        HideResult();
        return;
    }
    // Shown from the tray while nothing runs, Escape puts it away again.
    if (event->key() == Qt::Key_Escape) {
        close();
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
        dragged_ = false;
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
        dragged_ = true;
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TfStatus::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        // A click on a result on show has read it: the window goes.
        if (showingResult_ && !dragged_)
            HideResult();
    }
    QWidget::mouseReleaseEvent(event);
}
