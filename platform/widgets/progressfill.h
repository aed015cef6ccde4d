#pragma once
// A bar with a caption over a gradient fill that grows from 0 to its full scale. A caption
// with a line feed stands on two lines, both centred.
#include <QColor>
#include <QString>
#include <QWidget>

class TProgressFill : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    explicit TProgressFill(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    int Value() const { return value_; }
    void SetValue(int value);             // kept within 0..MaxValue for painting
    int MaxValue() const { return max_; }
    void SetMaxValue(int max);
    void SetGradient(const QColor &from, const QColor &to);
    QColor GradientFrom() const { return from_; }
    QColor GradientTo() const { return to_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    int value_ = 0;
    int max_ = 100;
    QColor from_;
    QColor to_;
};
