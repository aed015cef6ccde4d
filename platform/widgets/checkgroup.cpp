/*
 * Keeps one check box per item, its position being the item's index. Both ways of changing the
 * items end in Rebuild, which deletes the boxes and makes new ones, so a pointer from Box does not
 * outlive such a change; Relay wraps Rebuild to carry ticks over by index.
 */
#include "checkgroup.h"

#include <QCheckBox>

TCheckGroup::TCheckGroup(QWidget *parent) : TItemGroup(parent)
{
    Rebuild();
}

void TCheckGroup::SetItems(const QStringList &items)
{
    items_ = items;
    Rebuild();
}

void TCheckGroup::AddItem(const QString &item)
{
    items_.append(item);
    Relay();
}

bool TCheckGroup::Checked(int index) const
{
    const QCheckBox *box = Box(index);
    return box && box->isChecked();
}

void TCheckGroup::SetChecked(int index, bool checked)
{
    if (QCheckBox *box = Box(index))
        box->setChecked(checked);
}

QCheckBox *TCheckGroup::Box(int index) const
{
    return index >= 0 && index < boxes_.size() ? boxes_[index] : nullptr;
}

// A new layout keeps the ticks already made; only new items start unticked.
void TCheckGroup::Relay()
{
    // Ticks are read before Rebuild deletes the boxes; after AddItem there is one box more than
    // ticks, and it stays unticked.
    QList<bool> ticks;
    for (QCheckBox *box : std::as_const(boxes_))
        ticks.append(box->isChecked());
    Rebuild();
    for (int i = 0; i < ticks.size() && i < boxes_.size(); ++i)
        boxes_[i]->setChecked(ticks[i]);
}

void TCheckGroup::Rebuild()
{
    qDeleteAll(boxes_);
    boxes_.clear();
    QList<QWidget *> widgets;
    for (int i = 0; i < items_.size(); ++i) {
        auto *box = new QCheckBox(items_[i], Frame());
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { emit ItemChecked(i, on); });
        boxes_.append(box);
        widgets.append(box);
    }
    Lay(widgets);
}
