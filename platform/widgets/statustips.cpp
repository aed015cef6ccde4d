/*
 * Shows status tips in a label through an event filter on the window, and lets a reason stand in
 * for a control's tooltip. Qt passes a status tip event up from the control to its window, so one
 * filter there is enough. A tip with text is shown; an empty one brings the old text back.
 */
#include "platform/widgets/statustips.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusTipEvent>
#include <QVariant>

namespace StatusTips {

namespace {

class TTipRouter : public QObject {
public:
    TTipRouter(QWidget *window, QLabel *line) : QObject(window), line_(line) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::StatusTip || !line_)
            return QObject::eventFilter(watched, event);
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (!tip.isEmpty()) {
            // What the line said before the first tip comes back when the mouse leaves.
            if (!showing_)
                kept_ = line_->text();
            showing_ = true;
            line_->setText(tip);
        } else if (showing_) {
            showing_ = false;
            line_->setText(kept_);
        }
        return true;
    }

private:
    // Becomes null when the label is destroyed, and tips then pass by unhandled.
    QPointer<QLabel> line_;
    QString kept_;
    bool showing_ = false;
};

} // namespace

void ShowIn(QWidget *window, QLabel *line)
{
    window->installEventFilter(new TTipRouter(window, line));
}

void SetReason(QWidget *control, const QString &reason)
{
    // The control's own tooltip, kept while a reason stands in its place.
    static const char *const OwnTip = "garvoOwnToolTip";
    const QVariant own = control->property(OwnTip);
    if (reason.isEmpty()) {
        if (own.isValid()) {
            control->setToolTip(own.toString());
            control->setProperty(OwnTip, QVariant());
        }
    } else {
        // Just the first reason saves the tooltip; a second one in a row would otherwise save the
        // first reason as the control's own.
        if (!own.isValid())
            control->setProperty(OwnTip, control->toolTip());
        control->setToolTip(reason);
    }
    control->setStatusTip(reason);
}

} // namespace StatusTips
