#pragma once
// A person's four special groups on screen, shared by the persons page and the person
// dialog of the live monitor: a titled combo per group whose items point at the group's
// entries, with a blank item for "none".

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
    // Loads the titles and each group's items; nothing stays chosen.
    static void Fill(TDepartmanlar& Groups, QLabel* const (&Labels)[4], TMyComboBox* const (&Combos)[4]);
    // Puts each combo on the node's entry; a code of an entry that is gone leaves it blank.
    static void Show(TMyComboBox* const (&Combos)[4], const TPersoneller::TPersonel* Node);
    // Writes the chosen entries' codes and names back into the node (0 and empty for blank).
    static void Read(TMyComboBox* const (&Combos)[4], TPersoneller::TPersonel* Node);
};
