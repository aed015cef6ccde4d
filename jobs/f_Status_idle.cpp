// The status window while nothing runs: shown from the tray, it says so and tells what
// waits in the queue; the last run's result can be put into words again, as a language
// switch asks.
#include "f_Status.h"

#include <QAction>
#include <QHideEvent>
#include <QShowEvent>

#include "platform/trayicon.h"
#include "client/u_commands.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/progressfill.h"

QString TfStatus::LastResultText() const
{
    return resultWords_ ? resultWords_() : QString();
}

void TfStatus::ShowIdle()
{
    p_statustext->SetCaption(CommonMessage(QStringLiteral("S_IDLE"), QStringLiteral("No job is running")));
    p_status->SetValue(0);
    p_status->SetCaption(
        JobCount > 0 ? FillPlaceholders(CommonMessage(QStringLiteral("S_IDLEQUEUE"),
                                                      QStringLiteral("Jobs waiting in the queue: %s")),
                                        {QString::number(JobCount)})
                     : CommonMessage(QStringLiteral("S_IDLEEMPTY"), QStringLiteral("The job queue is empty")));
    PlaceBottomRight();
    // The user asked for the window: it takes the keys, so that Escape puts it away.
    activateWindow();
}

void TfStatus::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !running_ && !showingResult_)
        ShowIdle();
}

void TfStatus::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Put away by itself (Escape, the end of a result), the tray's entry offers it again.
    if (!running_ && tray_) {
        if (QAction *item = tray_->MenuItem(QStringLiteral("PO_Status")))
            item->setText(QStringLiteral("Show Status"));
    }
}
