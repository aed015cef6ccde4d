#pragma once
// A titled group of check boxes laid out in columns, filled down each column first.
#include <QList>

#include "itemgroup.h"

class QCheckBox;

class TCheckGroup : public TItemGroup {
    Q_OBJECT
public:
    explicit TCheckGroup(QWidget *parent = nullptr);

    // Replaces every item; the old boxes go with their ticks, the new ones start unticked.
    void SetItems(const QStringList &items);
    // Adds one unticked item; the ticks already made stay.
    void AddItem(const QString &item);
    void Clear() { SetItems({}); }

    // Out-of-range indexes read as unticked and are ignored when set.
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

    // The box of one item, for tests and focus; null when out of range.
    QCheckBox *Box(int index) const;

signals:
    void ItemChecked(int index, bool checked);

protected:
    void Relay() override;

private:
    void Rebuild();

    QList<QCheckBox *> boxes_;
};
