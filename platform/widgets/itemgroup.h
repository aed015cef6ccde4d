#pragma once
// What the check and radio groups share: a titled frame whose items stand in columns,
// filled down each column first, columns sharing the width and rows the height evenly.
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QGroupBox;

class TItemGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    QString Caption() const;
    void SetCaption(const QString &caption);

    QStringList Items() const { return items_; }
    int ItemCount() const { return int(items_.size()); }

    int Columns() const { return columns_; }
    void SetColumns(int columns); // at least 1

    // Where item i of that many goes: x = column, y = row.
    static QPoint Cell(int index, int count, int columns);

protected:
    explicit TItemGroup(QWidget *parent);
    QWidget *Frame() const;
    // Places the item widgets (children of Frame) in a fresh grid.
    void Lay(const QList<QWidget *> &widgets);
    // The columns changed: lay the items out again.
    virtual void Relay() = 0;

    QStringList items_;

private:
    QGroupBox *const group_;
    QGridLayout *grid_ = nullptr;
    int columns_ = 1;
};
