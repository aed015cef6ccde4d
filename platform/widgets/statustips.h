#pragma once
// A window's status line that also tells the status tip of the control under the mouse:
// the tip while the mouse is over the control, the line's own text again once it leaves.
// Disabled controls tell theirs too, which is where a tip saying why is most wanted.
#include <QString>

class QLabel;
class QWidget;

namespace StatusTips {

// Routes the status tips of window's controls into line, a label of that window.
void ShowIn(QWidget *window, QLabel *line);

// A control's tooltip and status tip at once: the reason it is as it is. An empty
// reason gives the control its own tooltip back and no status tip.
void SetReason(QWidget *control, const QString &reason);

} // namespace StatusTips
