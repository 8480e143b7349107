// The doors page's access grid (the door entries of a group), the weekly access times of
// an entry and the persons of a group.

#include "app/TFormDoors.h"

#include "controls/TTarnTreeView.h"

void TFormDoors::Build_Access_Grid() {}

void TFormDoors::Show_Access_Node(TTreeNode*) {}

bool TFormDoors::Apply_Access_Changes() { return true; }
