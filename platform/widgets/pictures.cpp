/*
 * Paints small pictures on a grid of 64 units and hands them out as pixmaps or icons. Paint64
 * makes the transparent square pixmap and scales the painter, so the drawing functions work in
 * grid units whatever size is wanted. An icon holds a DrawnIconEngine with a function that paints
 * one size; when Qt asks for a new size, the engine calls that function and keeps the result.
 * Shapes painted later cover earlier ones, and pen and brush mostly stay as the last shape left
 * them, so the order of calls matters.
 */
#include "pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

#include <map>

namespace Pictures {

namespace {

// Every glyph is drawn on a 64 by 64 grid and scaled to the size asked for.
constexpr qreal Grid = 64.0;

const QColor Outline(0x1E, 0x2A, 0x3C);

// A shiny disc: the highlight sits a third of the radius up and left of the centre. The far rim
// lies about 1.47 radii from it, past the gradient's 1.4, and simply keeps the last colour.
void DrawDisc(QPainter &p, const QPointF &centre, qreal radius)
{
    QRadialGradient shine(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    shine.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    shine.setColorAt(0.45, QColor(0xC8, 0xD4, 0xE4));
    shine.setColorAt(0.75, QColor(0xE8, 0xC8, 0xF0));
    shine.setColorAt(1.0, QColor(0x90, 0xA8, 0xC8));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(shine);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(0xF4, 0xF6, 0xFA));
    p.drawEllipse(centre, radius * 0.32, radius * 0.32);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.12, radius * 0.12);
}

// A flat black console lying on its side, with its blue power light.
void DrawConsole(QPainter &p, const QRectF &box)
{
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0.0, QColor(0x50, 0x54, 0x5C));
    body.setColorAt(1.0, QColor(0x14, 0x16, 0x1A));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(body);
    p.drawRoundedRect(box, 2.5, 2.5);
    const qreal slot = box.top() + box.height() * 0.42;
    p.setPen(QPen(QColor(0x8A, 0x90, 0x9A), 1.2));
    p.drawLine(QPointF(box.left() + 4, slot), QPointF(box.right() - 12, slot));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x9C, 0xFF));
    p.drawEllipse(QPointF(box.right() - 6, box.center().y()), 2.4, 2.4);
}

// A monitor on its foot: the PC.
void DrawMonitor(QPainter &p, const QRectF &screen)
{
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(0xD8, 0xDC, 0xE2));
    p.drawRoundedRect(screen, 2, 2);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, QColor(0x7C, 0xC4, 0xFF));
    glass.setColorAt(1.0, QColor(0x1C, 0x5C, 0xB8));
    p.setBrush(glass);
    p.drawRect(screen.adjusted(3, 3, -3, -3));
    // Neck and foot hang below the rectangle passed in, 7.5 units in all, so the caller leaves
    // that room: a screen ending at 52 reaches down to 59.5.
    const qreal foot = screen.center().x();
    p.setBrush(QColor(0xB0, 0xB6, 0xC0));
    p.drawRect(QRectF(foot - 3, screen.bottom(), 6, 4));
    p.drawRoundedRect(QRectF(foot - 10, screen.bottom() + 4, 20, 3.5), 1.5, 1.5);
}

// A thick arrow from one point to another.
void DrawArrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &colour)
{
    // The arrow is built lying along the x axis with its tip at the full length, then turned. The
    // head takes the last 10 units, so the two points must be more than 10 apart: from (28, 34) to
    // (46, 44) is about 20.6, which leaves a shaft of 10.6.
    const qreal angle = qAtan2(to.y() - from.y(), to.x() - from.x());
    const qreal length = qHypot(to.x() - from.x(), to.y() - from.y());
    QPainterPath arrow;
    arrow.moveTo(0, -3.5);
    arrow.lineTo(length - 10, -3.5);
    arrow.lineTo(length - 10, -8.5);
    arrow.lineTo(length, 0);
    arrow.lineTo(length - 10, 8.5);
    arrow.lineTo(length - 10, 3.5);
    arrow.lineTo(0, 3.5);
    arrow.closeSubpath();
    p.save();
    // Qt applies the later transform to the points first, so the arrow turns about its own tail
    // and is then moved to the start; swapped, it would swing about the grid's origin.
    p.translate(from);
    p.rotate(qRadiansToDegrees(angle));
    p.setPen(QPen(colour.darker(170), 1.5));
    p.setBrush(colour);
    p.drawPath(arrow);
    p.restore();
}

void DrawPcToPs2(QPainter &p)
{
    DrawDisc(p, QPointF(20, 20), 16);
    DrawArrow(p, QPointF(28, 34), QPointF(46, 44), QColor(0x38, 0xB8, 0x48));
    DrawConsole(p, QRectF(14, 46, 46, 13));
}

void DrawPs2ToPc(QPainter &p)
{
    DrawConsole(p, QRectF(4, 6, 44, 13));
    DrawArrow(p, QPointF(18, 22), QPointF(32, 38), QColor(0xF0, 0x98, 0x20));
    DrawMonitor(p, QRectF(30, 30, 30, 22));
}

void DrawJobQueue(QPainter &p)
{
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(12, 8, 40, 50), 3, 3);
    p.setBrush(QColor(0x9C, 0xA4, 0xB0));
    p.drawRoundedRect(QRectF(24, 4, 16, 8), 2, 2);
    const QColor bullets[] = {QColor(0x38, 0xB8, 0x48), QColor(0xF0, 0x98, 0x20),
                              QColor(0x3C, 0x7C, 0xE0)};
    for (int row = 0; row < 3; ++row) {
        const qreal y = 22 + row * 11;
        p.setPen(Qt::NoPen);
        p.setBrush(bullets[row]);
        p.drawEllipse(QPointF(20, y), 3, 3);
        p.setPen(QPen(QColor(0x40, 0x48, 0x58), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(27, y), QPointF(row == 2 ? 38 : 45, y));
    }
}

void DrawConfig(QPainter &p)
{
    const QPointF centre(32, 32);
    QPainterPath gear;
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Each tooth is a plateau on the outer circle, each gap one on the inner circle.
        const qreal radius = (i % 2 == 0) ? 27.0 : 20.0;
        // Sixteen plateaus of 22.5 degrees go round, each centred on i times 22.5: the first tooth
        // runs from -11.25 to 11.25 degrees. One plateau ends at the angle where the next begins,
        // so the line joining them runs straight along the radius and forms the side of a tooth.
        const qreal from = (i - 0.5) * M_PI / teeth;
        const qreal to = (i + 0.5) * M_PI / teeth;
        const QPointF a = centre + QPointF(radius * qCos(from), radius * qSin(from));
        const QPointF b = centre + QPointF(radius * qCos(to), radius * qSin(to));
        if (i == 0)
            gear.moveTo(a);
        else
            gear.lineTo(a);
        gear.lineTo(b);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 8, 8);  // the hole, cut out by the odd-even fill
    QLinearGradient metal(QPointF(8, 8), QPointF(56, 56));
    metal.setColorAt(0.0, QColor(0xE4, 0xE8, 0xEE));
    metal.setColorAt(1.0, QColor(0x70, 0x7C, 0x8C));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(metal);
    p.drawPath(gear);
}

void DrawAbout(QPainter &p)
{
    QRadialGradient ball(QPointF(24, 22), 36);
    ball.setColorAt(0.0, QColor(0x8C, 0xC8, 0xFF));
    ball.setColorAt(1.0, QColor(0x14, 0x50, 0xB4));
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(ball);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 18), 4.5, 4.5);
    p.drawRoundedRect(QRectF(27.5, 26, 9, 24), 2, 2);
}

// The signs of the message boxes: a red disc with a cross, a yellow triangle with "!",
// the blue "i" of the about button, a blue disc with "?".
void DrawSignDisc(QPainter &p, const QColor &light, const QColor &dark)
{
    // The same ball as in DrawAbout, with the colours left to the caller. The outline pen and the
    // ball brush are still set on return, so a sign sets its own before drawing on.
    QRadialGradient ball(QPointF(24, 22), 36);
    ball.setColorAt(0.0, light);
    ball.setColorAt(1.0, dark);
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(ball);
    p.drawEllipse(QPointF(32, 32), 27, 27);
}

void DrawError(QPainter &p)
{
    DrawSignDisc(p, QColor(0xFF, 0x8C, 0x80), QColor(0xB4, 0x14, 0x14));
    QPen cross(Qt::white, 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(22, 22), QPointF(42, 42));
    p.drawLine(QPointF(42, 22), QPointF(22, 42));
}

void DrawWarning(QPainter &p)
{
    QPainterPath triangle;
    triangle.moveTo(32, 5);
    triangle.lineTo(60, 56);
    triangle.lineTo(4, 56);
    triangle.closeSubpath();
    QLinearGradient sun(QPointF(0, 5), QPointF(0, 56));
    sun.setColorAt(0.0, QColor(0xFF, 0xE8, 0x70));
    sun.setColorAt(1.0, QColor(0xF0, 0xB0, 0x10));
    p.setPen(QPen(Outline, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(sun);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(28.5, 20, 7, 22), 2, 2);
    p.drawEllipse(QPointF(32, 49), 3.8, 3.8);
}

void DrawQuestion(QPainter &p)
{
    DrawSignDisc(p, QColor(0x8C, 0xC8, 0xFF), QColor(0x14, 0x50, 0xB4));
    QPainterPath hook;
    hook.moveTo(23, 24);
    hook.cubicTo(23, 12, 41, 12, 41, 24);
    hook.cubicTo(41, 31, 32, 31, 32, 38);
    p.setPen(QPen(Qt::white, 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The hook is an open path, and drawPath would fill it with the ball's brush still set by
    // DrawSignDisc.
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 48), 4, 4);
}

void DrawClose(QPainter &p)
{
    // The frame, the dark room behind it, and the door swung open towards us.
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(QColor(0x2A, 0x2E, 0x38));
    p.drawRect(QRectF(18, 6, 28, 52));
    QPainterPath door;
    // The door hangs on the frame's left side; its free edge runs from 12 to 62, lower than the
    // hinge side at 6 to 58, which makes it seem to lean out of the opening.
    door.moveTo(18, 6);
    door.lineTo(34, 12);
    door.lineTo(34, 62);
    door.lineTo(18, 58);
    door.closeSubpath();
    QLinearGradient wood(QPointF(18, 0), QPointF(34, 0));
    wood.setColorAt(0.0, QColor(0xC8, 0x7A, 0x3C));
    wood.setColorAt(1.0, QColor(0x8A, 0x4A, 0x1C));
    p.setBrush(wood);
    p.drawPath(door);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF8, 0xD8, 0x40));
    p.drawEllipse(QPointF(30, 36), 2, 2);
    DrawArrow(p, QPointF(38, 32), QPointF(62, 32), QColor(0xE0, 0x40, 0x30));
}

void DrawGlyph(QPainter &p, Glyph glyph)
{
    // There is no default case, so a compiler with that warning on reports a glyph added without a
    // drawing; at run time such a value would leave the picture empty.
    switch (glyph) {
    case Glyph::PcToPs2: DrawPcToPs2(p); break;
    case Glyph::Ps2ToPc: DrawPs2ToPc(p); break;
    case Glyph::JobQueue: DrawJobQueue(p); break;
    case Glyph::Config: DrawConfig(p); break;
    case Glyph::About: DrawAbout(p); break;
    case Glyph::Close: DrawClose(p); break;
    }
}

template <typename Paint>
QPixmap Paint64(int size, Paint paint)
{
    // A size of 0 or less gives a picture of one pixel, since a painter cannot work on an empty
    // pixmap.
    QPixmap pixmap(qMax(size, 1), qMax(size, 1));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 0.5, and pen widths shrink with it: an outline of 1.5 units is 0.75
    // pixels wide.
    p.scale(pixmap.width() / Grid, pixmap.height() / Grid);
    paint(p);
    return pixmap;
}

// Draws each size once, when a button, menu or tray first asks for it.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(std::function<QPixmap(int)> draw) : draw_(std::move(draw)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn for the device's pixels: a picture of the logical size, scaled up on a
        // screen of twice the density, comes out blurred.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        // A rectangle of 24 on a screen with ratio 2 asks for 48 pixels. Setting the ratio below
        // changes this copy alone, since QPixmap copies on write; the cached picture keeps its
        // own.
        QPixmap drawn = pixmap(QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)),
                               mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    // The picture is square with the smaller edge asked for: 40 by 24 gives 24 by 24. Plain
    // pictures are cached by that edge; disabled and selected ones are made from them at each
    // call, so they follow the current style and palette. The state plays no part.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        QPixmap &drawn = drawn_[side];
        if (drawn.isNull())
            drawn = draw_(side);
        // Style and palette belong to QApplication; under a plainer application object the other
        // modes get the normal picture.
        if (mode == QIcon::Normal || mode == QIcon::Active || !qobject_cast<QApplication *>(qApp))
            return drawn;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    // Must keep to the same rule as pixmap, or callers would reserve a size that is not drawn.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }

    // The copy takes over the pictures drawn so far; the pixel data is shared until one side
    // changes it.
    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }

private:
    std::function<QPixmap(int)> draw_;
    std::map<int, QPixmap> drawn_;
};

} // namespace

QPixmap Draw(Glyph glyph, int size)
{
    return Paint64(size, [glyph](QPainter &p) { DrawGlyph(p, glyph); });
}

// The icon takes ownership of the engine, so nothing here deletes it.
QIcon DrawnIcon(std::function<QPixmap(int size)> draw)
{
    return QIcon(new DrawnIconEngine(std::move(draw)));
}

QIcon Icon(Glyph glyph)
{
    return DrawnIcon([glyph](int size) { return Draw(glyph, size); });
}

// The disc comes second: it reaches down to 44 and covers the console's upper edge at 40.
QPixmap ProgramPicture(int size)
{
    return Paint64(size, [](QPainter &p) {
        DrawConsole(p, QRectF(4, 40, 56, 18));
        DrawDisc(p, QPointF(32, 24), 20);
    });
}

QIcon TrayIcon()
{
    return DrawnIcon([](int size) { return ProgramPicture(size); });
}

QPixmap DrawSign(Sign sign, int size)
{
    return Paint64(size, [sign](QPainter &p) {
        switch (sign) {
        case Sign::Error: DrawError(p); break;
        case Sign::Warning: DrawWarning(p); break;
        case Sign::Information: DrawAbout(p); break;
        case Sign::Question: DrawQuestion(p); break;
        }
    });
}

QIcon SignIcon(Sign sign)
{
    return DrawnIcon([sign](int size) { return DrawSign(sign, size); });
}

} // namespace Pictures
