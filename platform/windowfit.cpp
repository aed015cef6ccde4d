#include "windowfit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

void FitToContents(QWidget *window, const QSize &design)
{
    if (!window)
        return;
    // New captions reach the window's minimum one nested layout at a time; let each
    // level take its turn before the minimum is read.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    window->resize(design.expandedTo(window->minimumSizeHint()));
}
