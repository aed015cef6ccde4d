#pragma once
// Paints a window's client area with a square gradient in a number of steps.
#include <QColor>
#include <QWidget>

class TFormFill : public QWidget {
    Q_OBJECT
public:
    // Fills its parent's client area behind every other control.
    explicit TFormFill(QWidget *parent);
    void SetGradient(const QColor &from, const QColor &to, int steps);
    QColor From() const { return from_; }
    QColor To() const { return to_; }
    int Steps() const { return steps_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor from_;
    QColor to_;
    int steps_ = 72;
};
