#include "checkgroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "groupgrid.h"

TCheckGroup::TCheckGroup(QWidget *parent) : QWidget(parent), group_(new QGroupBox(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group_);
    Rebuild();
}

QString TCheckGroup::Caption() const
{
    return group_->title();
}

void TCheckGroup::SetCaption(const QString &caption)
{
    group_->setTitle(caption);
}

void TCheckGroup::SetItems(const QStringList &items)
{
    items_ = items;
    Rebuild();
}

void TCheckGroup::AddItem(const QString &item)
{
    items_.append(item);
    RebuildKeepingTicks();
}

void TCheckGroup::SetColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    RebuildKeepingTicks();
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

// Adding an item or changing the columns keeps the ticks already made; only new items
// start unticked.
void TCheckGroup::RebuildKeepingTicks()
{
    QList<bool> ticks;
    for (QCheckBox *box : boxes_)
        ticks.append(box->isChecked());
    Rebuild();
    for (int i = 0; i < ticks.size() && i < boxes_.size(); ++i)
        boxes_[i]->setChecked(ticks[i]);
}

void TCheckGroup::Rebuild()
{
    qDeleteAll(boxes_);
    boxes_.clear();
    grid_ = GroupGrid::NewGrid(group_, grid_);
    const int count = int(items_.size());
    for (int i = 0; i < count; ++i) {
        auto *box = new QCheckBox(items_[i], group_);
        const QPoint cell = GroupGrid::Cell(i, count, columns_);
        grid_->addWidget(box, cell.y(), cell.x());
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { emit ItemChecked(i, on); });
        boxes_.append(box);
    }
    GroupGrid::Spread(grid_, count, columns_);
}
