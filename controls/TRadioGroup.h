#pragma once
// A titled group of radio buttons with one index: the checked item, -1 when none. A
// program may clear the choice (-1), which plain exclusive buttons do not allow.
#include "platform/Events.h"

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
public:
    explicit TRadioGroup(const QString& Caption, QWidget* Parent = nullptr);

    void SetItems(const QStringList& Items);
    int Count() const { return int(FButtons.size()); }
    QRadioButton* Button(int Index) const { return FButtons.at(size_t(Index)); }
    // The checked item; -1 when none.
    int ItemIndex() const;
    // Checks item Index; an index outside the items leaves none checked.
    void SetItemIndex(int Index);

    // The operator checked an item.
    TNotifyEvent OnClick;

private:
    QButtonGroup* FGroup;
    std::vector<QRadioButton*> FButtons;
};
