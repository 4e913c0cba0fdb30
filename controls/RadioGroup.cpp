#include "controls/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , group(new QButtonGroup(this))
{
    setLayout(new QGridLayout);
}

void TRadioGroup::setItems(const QStringList& items)
{
    captions = items;
    rebuild();
}

void TRadioGroup::setColumns(int columns)
{
    columnCount = qMax(1, columns);
    rebuild();
}

int TRadioGroup::itemIndex() const
{
    return group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* chosen = group->button(index)) {
        chosen->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; it must let go to show no choice.
    if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(group->button(index));
}

void TRadioGroup::rebuild()
{
    const int chosen = itemIndex();
    for (QAbstractButton* old : group->buttons()) {
        group->removeButton(old);
        delete old;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    const int rows = (int(captions.size()) + columnCount - 1) / columnCount;
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], this);
        group->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows, Qt::AlignLeft | Qt::AlignVCenter);
    }
    setItemIndex(chosen);
}
