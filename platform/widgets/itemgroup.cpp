/*
 * Keeps a group's items in one titled frame and places them column by column. The count set
 * through SetColumns is stored before Relay runs, because Lay reads it when it builds the grid.
 * Cell and Lay share Rows, so positions and row stretches agree.
 */
#include "itemgroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

int Rows(int count, int columns)
{
    return count <= 0 ? 0 : (count + columns - 1) / columns;
}

} // namespace

TItemGroup::TItemGroup(QWidget *parent) : QWidget(parent), group_(new QGroupBox(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group_);
}

QString TItemGroup::Caption() const
{
    return group_->title();
}

void TItemGroup::SetCaption(const QString &caption)
{
    group_->setTitle(caption);
}

void TItemGroup::SetColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    Relay();
}

QPoint TItemGroup::Cell(int index, int count, int columns)
{
    // 7 items in 3 columns need 3 rows, so item 5 lands in column 1, row 2.
    const int rows = Rows(count, qMax(1, columns));
    return rows == 0 ? QPoint() : QPoint(index / rows, index % rows);
}

QWidget *TItemGroup::Frame() const
{
    return group_;
}

void TItemGroup::Lay(const QList<QWidget *> &widgets)
{
    // A widget holds one layout at a time, so the old one goes first; deleting it leaves the item
    // widgets alive.
    delete grid_;
    grid_ = new QGridLayout(group_);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(4);
    const int count = int(widgets.size());
    for (int i = 0; i < count; ++i) {
        const QPoint cell = Cell(i, count, columns_);
        grid_->addWidget(widgets[i], cell.y(), cell.x());
    }
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
    for (int r = 0; r < Rows(count, columns_); ++r)
        grid_->setRowStretch(r, 1);
}
