// The persons page's access group and door rights of a person or vehicle group.

#include "app/TFormPersons.h"

void TFormPersons::Build_Door_Rights() {}

void TFormPersons::Load_Access_Group_Combo() {}

void TFormPersons::Show_Access_Group(TPersoneller::TPersonel*) {}
