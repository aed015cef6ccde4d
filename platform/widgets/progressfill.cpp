/*
 * Paints a bar whose gradient fill grows with a value and whose caption changes colour where the
 * fill passes under it. The setters store what they are given and ask for a repaint. The limits
 * and the geometry are worked out in paintEvent, so value and maximum may be set in either order.
 */
#include "progressfill.h"

#include "look.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Black or white, whichever stands out more against the colour.
QColor ContrastTo(const QColor &colour)
{
    const double luminance = 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF();
    // On the default gradient the middle colour is (67, 167, 117), with a luminance of about 0.52,
    // so the caption over the fill is white.
    return luminance > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor Mix(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

TProgressFill::TProgressFill(QWidget *parent)
    : QWidget(parent), from_(Look::SkyBlue()), to_(Look::Green())
{
    setMinimumHeight(fontMetrics().height() + 4);
    resize(369, 25);
}

void TProgressFill::SetCaption(const QString &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void TProgressFill::SetValue(int value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void TProgressFill::SetMaxValue(int max)
{
    if (max_ == max)
        return;
    max_ = max;
    update();
}

void TProgressFill::SetGradient(const QColor &from, const QColor &to)
{
    from_ = from;
    to_ = to;
    update();
}

void TProgressFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().base());

    // Values outside the scale paint as empty or full; a scale of 0 or less as empty.
    const int value = max_ > 0 ? std::clamp(value_, 0, max_) : 0;
    // Worked out in 64 bits, since 369 pixels times a value of 10,000,000 no longer fits an int;
    // the division rounds down.
    const int filled = max_ > 0 ? static_cast<int>(static_cast<qint64>(area.width()) * value / max_) : 0;
    const QRect fill(area.left(), area.top(), filled, area.height());
    if (filled > 0) {
        QLinearGradient gradient(area.topLeft(), area.topRight());
        gradient.setColorAt(0.0, from_);
        gradient.setColorAt(1.0, to_);
        painter.fillRect(fill, gradient);
    }

    // The caption in two colours, each readable on the part it stands over.
    const int lines = caption_.contains(QLatin1Char('\n')) ? 0 : Qt::TextSingleLine;
    const QRect empty(area.left() + filled, area.top(), area.width() - filled, area.height());
    // Both texts are laid out in the same full area and differ by clip and pen, so a letter on the
    // border is split between the two colours.
    painter.save();
    painter.setClipRect(empty);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignCenter | lines, caption_);
    painter.restore();
    if (filled > 0) {
        painter.setClipRect(fill);
        painter.setPen(ContrastTo(Mix(from_, to_)));
        painter.drawText(area, Qt::AlignCenter | lines, caption_);
    }
}
