#pragma once
// A titled group of radio buttons laid out in columns, filled down each column first.
// At most one item is chosen; ItemIndex is -1 while none is.
#include <QList>

#include "itemgroup.h"

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public TItemGroup {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex NOTIFY ItemIndexChanged)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    // Replaces every item. The choice stays when its index still exists, else none is chosen.
    void SetItems(const QStringList &items);
    // Replaces one item's text; the choice is untouched. Out of range: ignored.
    void SetItem(int index, const QString &text);

    int ItemIndex() const { return index_; }
    // -1 or an index outside the items chooses none.
    void SetItemIndex(int index);

    QRadioButton *Button(int index) const;

signals:
    void ItemIndexChanged(int index);

protected:
    void Relay() override { Rebuild(); }

private:
    void Rebuild();
    void Choose(int index);

    QButtonGroup *const buttons_;
    QList<QRadioButton *> radios_;
    int index_ = -1;
};
