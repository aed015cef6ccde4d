/*
 * Keeps one radio button for each item text and the chosen index in step with the button that is
 * down. User clicks and checks made by code both reach Choose through idToggled, and Choose alone
 * changes the index and reports it, once per real change. New items and a new layout go through
 * Rebuild, which deletes the buttons, so a pointer got from Button must not be kept across it.
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget *parent) : TItemGroup(parent), buttons_(new QButtonGroup(this))
{
    buttons_->setExclusive(true);
    // Moving from item 1 to item 2 toggles two buttons. Only the one going down counts, so
    // listeners see 2 and no -1 in between.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Choose(id);
    });
    Rebuild();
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

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= radios_.size()) {
        // QButtonGroup keeps one button down while exclusive; lift it to choose none.
        buttons_->setExclusive(false);
        for (QRadioButton *radio : radios_)
            radio->setChecked(false);
        buttons_->setExclusive(true);
        // The toggle handler ignores buttons going up, so the empty choice is set here.
        Choose(-1);
        return;
    }
    radios_[index]->setChecked(true);
    // When the check above toggled the button, the index is already set and this call does
    // nothing.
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
    // index_ keeps its value during the rebuild, so checking the same index again emits nothing.
    const int kept = index_;
    for (QRadioButton *radio : std::as_const(radios_))
        buttons_->removeButton(radio);
    qDeleteAll(radios_);
    radios_.clear();
    QList<QWidget *> widgets;
    const int count = int(items_.size());
    for (int i = 0; i < count; ++i) {
        auto *radio = new QRadioButton(items_[i], Frame());
        buttons_->addButton(radio, i);
        radios_.append(radio);
        widgets.append(radio);
    }
    Lay(widgets);
    // The choice survives when its item still exists; then nothing has changed to report.
    if (kept >= 0 && kept < count)
        radios_[kept]->setChecked(true);
    else
        Choose(-1);
}
