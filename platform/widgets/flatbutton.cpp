#include "flatbutton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPen>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr int Margin = 3;
constexpr int Gap = 2;
constexpr int FocusWidth = 2;
constexpr int CaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap
    | Qt::TextShowMnemonic;

} // namespace

TFlatButton::TFlatButton(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
}

void TFlatButton::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && others == 0
        && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

QRect TFlatButton::Content() const
{
    // Within the focus frame, so that the frame never covers a letter of the caption.
    const QRect inside = FocusRect().adjusted(FocusWidth / 2, 0, -FocusWidth / 2, 0);
    return QRect(inside.left(), Margin, inside.width(), height() - 2 * Margin);
}

QRect TFlatButton::PictureRect() const
{
    const QRect content = Content();
    const QSize size = iconSize();
    const int left = content.left() + (content.width() - size.width()) / 2;
    // Without a caption the picture stands in the middle.
    const int top = text().isEmpty() ? content.top() + (content.height() - size.height()) / 2
                                     : content.top() + 1;
    return QRect(QPoint(left, top), size);
}

QRect TFlatButton::CaptionArea() const
{
    const QRect content = Content();
    const int top = PictureRect().bottom() + 1 + Gap;
    return QRect(content.left(), top, content.width(), content.bottom() + 1 - top);
}

QRect TFlatButton::CaptionRect() const
{
    if (text().isEmpty())
        return QRect();
    return fontMetrics().boundingRect(CaptionArea(), CaptionFlags, text());
}

void TFlatButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // The style draws the flat panel (raised under the mouse, sunken when pressed); the
    // picture and the wrapped caption are ours.
    QStyleOptionToolButton panel;
    initStyleOption(&panel);
    panel.text.clear();
    panel.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, panel);

    const bool pressed = isDown() || isChecked();
    const int shift = pressed ? 1 : 0;
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled
        : underMouse()                     ? QIcon::Active
                                           : QIcon::Normal;
    icon().paint(&painter, PictureRect().translated(shift, shift), Qt::AlignCenter, mode);
    if (!text().isEmpty())
        painter.drawItemText(CaptionArea().translated(shift, shift), CaptionFlags, palette(),
                             isEnabled(), text(), QPalette::ButtonText);
    if (hasFocus()) {
        // The style's dotted focus line is lost on the window's gradient.
        QPen pen(palette().color(QPalette::Highlight), FocusWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(FocusRect());
    }
}

QRect TFlatButton::FocusRect() const
{
    // The pen is centred on the outline: this keeps the whole frame inside the button.
    const int inset = FocusWidth / 2 + 1;
    return rect().adjusted(inset, inset, -inset - 1, -inset - 1);
}
