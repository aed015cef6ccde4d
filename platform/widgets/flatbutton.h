#pragma once
// A flat button with its picture above its caption, as the main window's six are. A
// caption too wide for one line wraps at a blank onto a second one instead of being
// cut, so that longer translations stay readable.
#include <QToolButton>

class TFlatButton : public QToolButton {
    Q_OBJECT
public:
    explicit TFlatButton(QWidget *parent = nullptr);

    // Where the picture and the caption go; the caption's rectangle is the one its
    // wrapped lines take.
    QRect PictureRect() const;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect Content() const;
    QRect CaptionArea() const;
};
