/*
 * Gives a person's four special groups their widgets and carries values between those widgets and
 * a node. Build makes the rows, Fill loads titles and items, then Show and Read move one node's
 * codes in and out. Each item carries a pointer to its group entry, which Show and Read follow, so
 * the entries must outlive the items and Fill must come before Show.
 */
#include "app/TSpecialGroupCombos.h"

#include "controls/TMyComboBox.h"
#include "core/TStringList.h"
#include "model/TDepartmanlar.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

using TPersonel = TPersoneller::TPersonel;

// The code of group N (0 to 3) of the node; const or not, as the node is.
template <class TNode>
auto& Group_Code(TNode* P, int N)
{
    // decltype makes these pointers to const for a const node, so Show and Read share one
    // template. N is not range checked.
    decltype(&P->Code_Ozel_Grup1) codes[4] = {&P->Code_Ozel_Grup1, &P->Code_Ozel_Grup2, &P->Code_Ozel_Grup3,
                                              &P->Code_Ozel_Grup4};
    return *codes[N];
}
QString& Group_Text(TPersonel* P, int N)
{
    QString* texts[4] = {&P->Ozel_Grup1_Text, &P->Ozel_Grup2_Text, &P->Ozel_Grup3_Text, &P->Ozel_Grup4_Text};
    return *texts[N];
}

// Null for index -1 and for an item whose stored pointer is null, so callers treat both as no
// group.
TDepartmanlar::TOzelGrup* Entry_Of(const TMyComboBox* Combo, int Index)
{
    return Index < 0 ? nullptr : static_cast<TDepartmanlar::TOzelGrup*>(Combo->itemData(Index).value<void*>());
}

} // namespace

QGridLayout* TSpecialGroupCombos::Build(QWidget* Parent, int Combo_Width, QLabel* (&Labels)[4],
                                        TMyComboBox* (&Combos)[4], QToolButton* (&Buttons)[4])
{
    auto* groups = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        Labels[i] = new QLabel(QStringLiteral("Özel Grup") + n, Parent);
        Labels[i]->setObjectName(QStringLiteral("Label_Ozel_Grup") + n);
        Combos[i] = new TMyComboBox(Parent);
        Combos[i]->setObjectName(QStringLiteral("Combo_Ozel_Grup") + n);
        Combos[i]->setMaxVisibleItems(20);
        Combos[i]->setMinimumWidth(Combo_Width);
        Buttons[i] = new QToolButton(Parent);
        Buttons[i]->setObjectName(QStringLiteral("Btn_Ozel_Grup") + n);
        Buttons[i]->setText(QStringLiteral("..."));
        // Group i takes rows 2i and 2i + 1: the last one (i = 3) fills rows 6 and 7, leaving row 8
        // to absorb spare height.
        groups->addWidget(Labels[i], 2 * i, 0, 1, 2);
        groups->addWidget(Combos[i], 2 * i + 1, 0);
        groups->addWidget(Buttons[i], 2 * i + 1, 1);
    }
    groups->setRowStretch(8, 1);
    return groups;
}

void TSpecialGroupCombos::Fill(TDepartmanlar& Groups, QLabel* const (&Labels)[4], TMyComboBox* const (&Combos)[4])
{
    for (int i = 0; i < 4; ++i) {
        Labels[i]->setText(Groups.Baslik(i));
        TStringList entries;
        Groups.Fill_Control({i}, entries);
        TMyComboBox* c = Combos[i];
        c->clear();
        for (int j = 0; j < entries.Count(); ++j)
            c->addItem(entries.Strings(j), QVariant::fromValue(entries.Objects(j)));
        c->SetItemIndex(-1);
    }
}

void TSpecialGroupCombos::Show(TMyComboBox* const (&Combos)[4], const TPersonel* Node)
{
    for (int i = 0; i < 4; ++i) {
        TMyComboBox* c = Combos[i];
        const int64_t code = Group_Code(Node, i);
        // Stays -1 when no entry has the code; a Read after that stores 0 and an empty name.
        int found = -1;
        for (int j = 0; j < c->count() && found < 0; ++j)
            if (const TDepartmanlar::TOzelGrup* g = Entry_Of(c, j); g && g->Code == code)
                found = j;
        c->SetItemIndex(found);
    }
}

void TSpecialGroupCombos::Read(TMyComboBox* const (&Combos)[4], TPersonel* Node)
{
    for (int i = 0; i < 4; ++i) {
        const TDepartmanlar::TOzelGrup* g = Entry_Of(Combos[i], Combos[i]->ItemIndex());
        Group_Code(Node, i) = g ? g->Code : 0;
        Group_Text(Node, i) = g ? g->Grup_Adi : QString();
    }
}
