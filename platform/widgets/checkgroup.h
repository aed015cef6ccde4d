#pragma once
// A titled group of check boxes laid out in columns, filled down each column first.
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QGroupBox;

class TCheckGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    explicit TCheckGroup(QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);

    QStringList Items() const { return items_; }
    // Replaces every item; the old boxes go with their ticks, the new ones start unticked.
    void SetItems(const QStringList &items);
    void AddItem(const QString &item);
    void Clear() { SetItems({}); }
    int ItemCount() const { return int(items_.size()); }

    int Columns() const { return columns_; }
    void SetColumns(int columns); // at least 1

    // Out-of-range indexes read as unticked and are ignored when set.
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

    // The box of one item, for tests and focus; null when out of range.
    QCheckBox *Box(int index) const;

signals:
    void ItemChecked(int index, bool checked);

private:
    void Rebuild();
    void RebuildKeepingTicks();

    QGroupBox *const group_;
    QGridLayout *grid_ = nullptr;
    QStringList items_;
    QList<QCheckBox *> boxes_;
    int columns_ = 1;
};
