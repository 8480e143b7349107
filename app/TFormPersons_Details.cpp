// The persons page's details of a person or vehicle group: cards, special groups, pictures,
// vehicles, passages, and saving with the card check.

#include "app/TFormPersons.h"

void TFormPersons::Build_Details() {}

void TFormPersons::Show_Node(TTreeNode*) {}

void TFormPersons::Save_If_Changed(TTreeNode*) {}

void TFormPersons::Btn_Save_PersonClick() {}

bool TFormPersons::Kart_Kontrol(TMainClass&, QWidget*, TPersoneller::TPersonel*, TPersoneller::TAracBilgisi*)
{
    return false;
}

void TFormPersons::Load_Special_Groups() {}

void TFormPersons::Apply_Edit_Rights(bool) {}
