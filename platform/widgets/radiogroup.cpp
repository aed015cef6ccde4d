#include "radiogroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "groupgrid.h"

TRadioGroup::TRadioGroup(QWidget *parent)
    : QWidget(parent), group_(new QGroupBox(this)), buttons_(new QButtonGroup(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group_);
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Choose(id);
    });
    Rebuild();
}

QString TRadioGroup::Caption() const
{
    return group_->title();
}

void TRadioGroup::SetCaption(const QString &caption)
{
    group_->setTitle(caption);
}

void TRadioGroup::SetItems(const QStringList &items)
{
    items_ = items;
    Rebuild();
}

void TRadioGroup::SetItem(int index, const QString &text)
{
    if (index < 0 || index >= items_.size())
        return;
    items_[index] = text;
    radios_[index]->setText(text);
}

void TRadioGroup::SetColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    Rebuild();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= radios_.size()) {
        // QButtonGroup keeps one button down while exclusive; lift it to choose none.
        buttons_->setExclusive(false);
        for (QRadioButton *radio : radios_)
            radio->setChecked(false);
        buttons_->setExclusive(true);
        Choose(-1);
        return;
    }
    radios_[index]->setChecked(true);
    Choose(index);
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return index >= 0 && index < radios_.size() ? radios_[index] : nullptr;
}

void TRadioGroup::Choose(int index)
{
    if (index == index_)
        return;
    index_ = index;
    emit ItemIndexChanged(index_);
}

void TRadioGroup::Rebuild()
{
    const int kept = index_;
    for (QRadioButton *radio : radios_)
        buttons_->removeButton(radio);
    qDeleteAll(radios_);
    radios_.clear();
    grid_ = GroupGrid::NewGrid(group_, grid_);
    const int count = int(items_.size());
    for (int i = 0; i < count; ++i) {
        auto *radio = new QRadioButton(items_[i], group_);
        const QPoint cell = GroupGrid::Cell(i, count, columns_);
        grid_->addWidget(radio, cell.y(), cell.x());
        buttons_->addButton(radio, i);
        radios_.append(radio);
    }
    GroupGrid::Spread(grid_, count, columns_);
    // The choice survives when its item still exists; then nothing has changed to report.
    if (kept >= 0 && kept < count)
        radios_[kept]->setChecked(true);
    else
        Choose(-1);
}
