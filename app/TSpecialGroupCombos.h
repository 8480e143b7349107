#pragma once
// The four special-group combos of a person, as the persons page and the live monitor's
// person dialog show them: the titles on the labels, an empty first line then the group's
// entries (each carrying its entry), the node's choice selected and read back.

#include "model/TPersoneller.h"

class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class TDepartmanlar;
class TMyComboBox;

class TSpecialGroupCombos
{
public:
    // The four rows of a title over its combo and "..." button, in a new grid of Parent.
    static QGridLayout* Build(QWidget* Parent, int Combo_Width, QLabel* (&Labels)[4], TMyComboBox* (&Combos)[4],
                              QToolButton* (&Buttons)[4]);
    // Titles and entries; no entry is selected.
    static void Fill(TDepartmanlar& Groups, QLabel* const (&Labels)[4], TMyComboBox* const (&Combos)[4]);
    // Each combo selects the entry of the node's code for its group; none when no entry has it.
    static void Show(TMyComboBox* const (&Combos)[4], const TPersoneller::TPersonel* Node);
    // The selected entries' codes and names into the node; 0 and empty without one.
    static void Read(TMyComboBox* const (&Combos)[4], TPersoneller::TPersonel* Node);
};
