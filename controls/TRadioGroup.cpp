/*
 * Shows a list of texts as radio buttons whose group ids equal their positions in FButtons, so the
 * checked id is the item index itself.
 */
#include "controls/TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& Caption, QWidget* Parent) : QGroupBox(Caption, Parent)
{
    FGroup = new QButtonGroup(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(2);
    // idClicked answers to clicks, not to setChecked, so SetItemIndex does not raise OnClick.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick)
            OnClick(this);
    });
}

void TRadioGroup::SetItems(const QStringList& Items)
{
    // A deleted button leaves its group and layout by itself, so the new ids can start at 0 again.
    for (QRadioButton* b : FButtons)
        delete b;
    FButtons.clear();
    for (const QString& s : Items) {
        auto* b = new QRadioButton(s, this);
        FGroup->addButton(b, int(FButtons.size()));
        layout()->addWidget(b);
        FButtons.push_back(b);
    }
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < Count()) {
        FButtons[size_t(Index)]->setChecked(true);
        return;
    }
    // an exclusive group keeps one button checked: let go of it for the moment
    FGroup->setExclusive(false);
    for (QRadioButton* b : FButtons)
        b->setChecked(false);
    FGroup->setExclusive(true);
}
