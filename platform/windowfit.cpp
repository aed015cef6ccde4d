#include "windowfit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

QSize NeededSize(QWidget *window, const QSize &design)
{
    // New captions reach the window's minimum one nested layout at a time; let each
    // level take its turn before the minimum is read.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    return design.expandedTo(window->minimumSizeHint());
}

} // namespace

void FitToContents(QWidget *window, const QSize &design)
{
    if (window)
        window->resize(NeededSize(window, design));
}

void GrowToContents(QWidget *window, const QSize &design)
{
    if (!window)
        return;
    const QSize needed = NeededSize(window, design);
    window->resize(window->isVisible() ? needed.expandedTo(window->size()) : needed);
}
