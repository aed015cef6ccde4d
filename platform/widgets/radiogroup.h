#pragma once
// A titled group of radio buttons laid out in columns, filled down each column first.
// At most one item is chosen; ItemIndex is -1 while none is.
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QRadioButton;

class TRadioGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);

    QStringList Items() const { return items_; }
    // Replaces every item. The choice stays when its index still exists, else none is chosen.
    void SetItems(const QStringList &items);
    // Replaces one item's text; the choice is untouched. Out of range: ignored.
    void SetItem(int index, const QString &text);
    int ItemCount() const { return int(items_.size()); }

    int Columns() const { return columns_; }
    void SetColumns(int columns); // at least 1

    int ItemIndex() const { return index_; }
    // -1 or an index outside the items chooses none.
    void SetItemIndex(int index);

    QRadioButton *Button(int index) const;

signals:
    void ItemIndexChanged(int index);

private:
    void Rebuild();
    void Choose(int index);

    QGroupBox *const group_;
    QGridLayout *grid_ = nullptr;
    QButtonGroup *const buttons_;
    QStringList items_;
    QList<QRadioButton *> radios_;
    int columns_ = 1;
    int index_ = -1;
};
