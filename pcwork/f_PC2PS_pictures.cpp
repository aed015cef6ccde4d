/*
 * Paints small pictures in code, so that one drawing serves whatever size is asked for. An icon
 * hands its sizes to the drawing function, which sets up a painter scaled from a 32 by 32 grid and
 * lets the shape helpers paint in grid units. One picture bypasses this and comes from the shared
 * glyphs. The helpers share the painter and its state, so each sets the pen and brush it needs,
 * and a later shape covers an earlier one.
 */
#include "f_PC2PS_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/widgets/look.h"
#include "platform/widgets/pictures.h"

namespace PcPictures {

namespace {

const QColor Ink(30, 45, 80);
const QColor DiscFace(215, 225, 240);
const QColor FilePaper(250, 250, 245);
const QColor Console(60, 70, 90);
const QColor Arrow(40, 150, 60);

// Drawing happens on a 32 by 32 grid, scaled to the size asked for.
void Disc(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(DiscFace);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius / 3.5, radius / 3.5);
}

void File(QPainter &p, const QRectF &r)
{
    QPainterPath page;
    // A page 13 wide at (2, 6) folds by 4.33: the slanted edge runs from (10.67, 6) to (15,
    // 10.33), and the text keeps below the fold.
    const qreal fold = r.width() / 3;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(FilePaper);
    p.drawPath(page);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    p.setFont(Look::Font(Look::Face::Tahoma, 5, true));
    p.drawText(r.adjusted(1, fold, -1, -1), Qt::AlignCenter, QStringLiteral("ISO"));
}

void Box(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Console);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(QPen(QColor(120, 190, 255), 1.5));
    p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
}

void ArrowRight(QPainter &p, qreal x1, qreal x2, qreal y)
{
    p.setPen(QPen(Arrow, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops 2 short of the tip, since its round cap adds 1.25: for x2 = 23 it ends at
    // 22.25, within the head's length.
    p.drawLine(QPointF(x1, y), QPointF(x2 - 2, y));
    QPainterPath head;
    head.moveTo(x2, y);
    head.lineTo(x2 - 5, y - 4);
    head.lineTo(x2 - 5, y + 4);
    head.closeSubpath();
    // Without an outline the head keeps its exact size; this pen stays set for whatever is drawn
    // next.
    p.setPen(Qt::NoPen);
    p.setBrush(Arrow);
    p.drawPath(head);
}

void HardDisk(QPainter &p)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(170, 180, 195));
    p.drawRoundedRect(QRectF(4, 9, 24, 15), 2, 2);
    p.setBrush(QColor(70, 200, 90));
    p.drawEllipse(QPointF(24, 20), 1.6, 1.6);
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(7, 20), QPointF(18, 20));
}

void Stations(QPainter &p)
{
    p.setPen(QPen(Ink, 1.5));
    p.drawLine(QPointF(16, 9), QPointF(7, 23));
    p.drawLine(QPointF(16, 9), QPointF(25, 23));
    p.drawLine(QPointF(7, 23), QPointF(25, 23));
    // The circles come after the lines and hide their ends.
    p.setBrush(QColor(120, 190, 255));
    for (const QPointF &at : {QPointF(16, 9), QPointF(7, 23), QPointF(25, 23)})
        p.drawEllipse(at, 4, 4);
}

void ListWithPlus(QPainter &p)
{
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {8.0, 15.0, 22.0})
        p.drawLine(QPointF(4, y), QPointF(17, y));
    p.setPen(QPen(Arrow, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 14), QPointF(24, 28));
    p.drawLine(QPointF(17, 21), QPointF(31, 21));
}

void Triangle(QPainter &p)
{
    QPainterPath play;
    play.moveTo(8, 4);
    play.lineTo(28, 16);
    play.lineTo(8, 28);
    play.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Arrow);
    p.drawPath(play);
}

} // namespace

QPixmap Draw(Picture picture, int size)
{
    if (picture == Picture::DiscToConsole)
        return Pictures::Draw(Pictures::Glyph::PcToPs2, size);
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 32.0 keeps the fraction: size 48 scales by 1.5, where whole numbers would give
    // 1.
    p.scale(size / 32.0, size / 32.0);
    switch (picture) {
    case Picture::ImageToConsole:
        File(p, QRectF(2, 6, 13, 18));
        ArrowRight(p, 15, 23, 15);
        Box(p, QRectF(23, 9, 8, 13));
        break;
    case Picture::DiscToImage:
        Disc(p, QPointF(9, 15), 8);
        ArrowRight(p, 17, 23, 15);
        // Painted after the arrow, the page covers its last 2 units, from 21 to 23.
        File(p, QRectF(21, 6, 10, 18));
        break;
    case Picture::LocalDisk:
        HardDisk(p);
        break;
    case Picture::Network:
        Stations(p);
        break;
    case Picture::AddToQueue:
        ListWithPlus(p);
        break;
    case Picture::StartJob:
        Triangle(p);
        break;
    // Already returned above; listed so that the switch names every picture.
    case Picture::DiscToConsole:
        break;
    }
    return pixmap;
}

QIcon Icon(Picture picture)
{
    // The picture is captured by value, so the function does not depend on this call's parameter
    // still existing.
    return Pictures::DrawnIcon([picture](int size) { return Draw(picture, size); });
}

} // namespace PcPictures
