#include "formfill.h"

#include "look.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TFormFill::TFormFill(QWidget *parent)
    : QWidget(parent), from_(Look::FillFrom()), to_(palette().color(QPalette::ToolTipBase))
{
    // A background only: clicks go to what lies on top of it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    lower();
}

void TFormFill::SetGradient(const QColor &from, const QColor &to, int steps)
{
    from_ = from;
    to_ = to;
    steps_ = std::max(1, steps);
    update();
}

bool TFormFill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            lower();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormFill::paintEvent(QPaintEvent *)
{
    // Square gradient: nested rectangles from the edge (first colour) to the middle
    // (second colour), one per step.
    QPainter painter(this);
    const QRect area = rect();
    const int steps = std::max(1, steps_);
    for (int i = 0; i < steps; ++i) {
        const double t = steps == 1 ? 0.0 : static_cast<double>(i) / (steps - 1);
        const QColor colour = QColor::fromRgbF(
            static_cast<float>(from_.redF() + (to_.redF() - from_.redF()) * t),
            static_cast<float>(from_.greenF() + (to_.greenF() - from_.greenF()) * t),
            static_cast<float>(from_.blueF() + (to_.blueF() - from_.blueF()) * t));
        const int dx = static_cast<int>(static_cast<qint64>(area.width()) * i / (2 * steps));
        const int dy = static_cast<int>(static_cast<qint64>(area.height()) * i / (2 * steps));
        const QRect band = area.adjusted(dx, dy, -dx, -dy);
        if (band.isEmpty())
            break;
        // Only the ring this step leaves visible: the next step covers the rest, and
        // filling each band whole costs the first picture most of its time.
        const int nx = static_cast<int>(static_cast<qint64>(area.width()) * (i + 1) / (2 * steps));
        const int ny = static_cast<int>(static_cast<qint64>(area.height()) * (i + 1) / (2 * steps));
        const QRect inner = i + 1 < steps ? area.adjusted(nx, ny, -nx, -ny) : QRect();
        if (inner.isEmpty()) {
            painter.fillRect(band, colour);
            continue;
        }
        painter.fillRect(QRect(band.left(), band.top(), band.width(), inner.top() - band.top()), colour);
        painter.fillRect(QRect(band.left(), inner.bottom() + 1, band.width(),
                               band.bottom() - inner.bottom()), colour);
        painter.fillRect(QRect(band.left(), inner.top(), inner.left() - band.left(), inner.height()),
                         colour);
        painter.fillRect(QRect(inner.right() + 1, inner.top(), band.right() - inner.right(),
                               inner.height()), colour);
    }
}
