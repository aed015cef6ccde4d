#include "taborder.h"

#include <QEvent>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>

namespace {

struct TPlaced {
    QWidget *widget;
    QRect rect;  // in the window's coordinates
};

bool TakesTab(const QWidget *widget, const QWidget *window)
{
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus)
        && !widget->focusProxy();
}

// Lines of controls that overlap in height, top to bottom, each sorted left to right.
QList<QWidget *> ReadingOrder(QList<TPlaced> placed)
{
    std::stable_sort(placed.begin(), placed.end(), [](const TPlaced &a, const TPlaced &b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    QList<QWidget *> order;
    qsizetype start = 0;
    while (start < placed.size()) {
        // A line: the controls that stand level with it, a tall one beside two short
        // ones taking both into its line; read left to right, a column top down.
        int top = placed[start].rect.top();
        int bottom = placed[start].rect.bottom();
        qsizetype end = start + 1;
        const auto level = [&](const QRect &next) {
            return next.center().y() <= bottom || next.top() <= (top + bottom) / 2;
        };
        while (end < placed.size() && level(placed[end].rect)) {
            top = std::min(top, placed[end].rect.top());
            bottom = std::max(bottom, placed[end].rect.bottom());
            ++end;
        }
        std::stable_sort(placed.begin() + start, placed.begin() + end,
                         [](const TPlaced &a, const TPlaced &b) {
                             if (a.rect.x() != b.rect.x())
                                 return a.rect.x() < b.rect.x();
                             return a.rect.y() < b.rect.y();
                         });
        for (qsizetype i = start; i < end; ++i)
            order << placed[i].widget;
        start = end;
    }
    return order;
}

class TOrderKeeper : public QObject {
public:
    explicit TOrderKeeper(QWidget *window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("readingOrder"));
        window->installEventFilter(this);
        for (QStackedWidget *pages : window->findChildren<QStackedWidget *>())
            connect(pages, &QStackedWidget::currentChanged, this, &TOrderKeeper::Later);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            Later();
        return QObject::eventFilter(watched, event);
    }

private:
    // The window's own showing may still resize and fill it: read the places after.
    void Later()
    {
        QMetaObject::invokeMethod(this, [this] { SortTabOrder(window_); }, Qt::QueuedConnection);
    }

public:

private:
    QWidget *window_;
};

} // namespace

void SortTabOrder(QWidget *window)
{
    if (!window)
        return;
    QList<TPlaced> shown;
    QList<QWidget *> hidden;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!TakesTab(widget, window))
            continue;
        // Only what stands on screen has a place to read; the rest follows as it was.
        if (widget->isVisibleTo(window))
            shown.append({widget, QRect(widget->mapTo(window, QPoint()), widget->size())});
        else
            hidden << widget;
    }
    const QList<QWidget *> order = ReadingOrder(shown) + hidden;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void KeepReadingOrder(QWidget *window)
{
    // Once per window, however often the windows are wired.
    if (window && !window->findChild<QObject *>(QStringLiteral("readingOrder"),
                                                Qt::FindDirectChildrenOnly))
        new TOrderKeeper(window);
}
