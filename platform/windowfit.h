#pragma once
// Window sizes that follow the language's texts.
#include <QSize>

class QWidget;

// Brings a laid-out window to its designed size, or larger where its contents need it
// now: a window widened for a longer language comes back for a shorter one. For a showing.
void FitToContents(QWidget *window, const QSize &design);
// As FitToContents for texts that change: a window on screen grows where its contents
// need it but never shrinks, so nothing moves from under the mouse.
void GrowToContents(QWidget *window, const QSize &design);
