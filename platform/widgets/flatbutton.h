#pragma once
// A flat button with its picture above its caption, as the main window's six are. A
// caption too wide for one line wraps at a blank onto a second one instead of being
// cut, so that longer translations stay readable. Enter and Return press it as Space
// does, and it shows a frame while it has the keyboard focus.
#include <QToolButton>

class TFlatButton : public QToolButton {
    Q_OBJECT
public:
    explicit TFlatButton(QWidget *parent = nullptr);

    // Where the picture and the caption go; the caption's rectangle is the one its
    // wrapped lines take.
    QRect PictureRect() const;
    QRect CaptionRect() const;
    // The frame drawn while the button has the focus.
    QRect FocusRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect Content() const;
    QRect CaptionArea() const;
};
