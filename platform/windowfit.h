#pragma once
// Window sizes that follow the language's texts.
#include <QSize>

class QWidget;

// Brings a laid-out window to its designed size, or larger where its contents need it
// now: a window widened for a longer language comes back for a shorter one.
void FitToContents(QWidget *window, const QSize &design);
