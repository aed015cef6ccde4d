#include "checkgroup.h"

#include <QCheckBox>
#include <QGridLayout>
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
    // Keep the ticks already made: rebuilding would drop them.
    QList<bool> ticks;
    for (QCheckBox *box : boxes_)
        ticks.append(box->isChecked());
    items_.append(item);
    Rebuild();
    for (int i = 0; i < ticks.size(); ++i)
        boxes_[i]->setChecked(ticks[i]);
}

void TCheckGroup::SetColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == columns_)
        return;
    QList<bool> ticks;
    for (QCheckBox *box : boxes_)
        ticks.append(box->isChecked());
    columns_ = columns;
    Rebuild();
    for (int i = 0; i < ticks.size(); ++i)
        boxes_[i]->setChecked(ticks[i]);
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

void TCheckGroup::Rebuild()
{
    qDeleteAll(boxes_);
    boxes_.clear();
    delete grid_;
    grid_ = new QGridLayout(group_);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(4);
    const int count = int(items_.size());
    for (int i = 0; i < count; ++i) {
        auto *box = new QCheckBox(items_[i], group_);
        const QPoint cell = GroupGrid::Cell(i, count, columns_);
        grid_->addWidget(box, cell.y(), cell.x());
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { emit ItemChecked(i, on); });
        boxes_.append(box);
    }
    // Columns share the width and rows the height evenly, as the form designer placed them.
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
    for (int r = 0; r < GroupGrid::Rows(count, columns_); ++r)
        grid_->setRowStretch(r, 1);
}
