// The persons page's organisation tree: adds, renames, deletes, cut, copy, paste, drag and
// drop, refresh and search.

#include "app/TFormPersons.h"

void TFormPersons::Build_Tree() {}

void TFormPersons::Btn_RefreshClick() {}

void TFormPersons::Tree_PersonsSelected(TTreeNode*, TTreeNode*) {}

void TFormPersons::Select_Node(int64_t, uint8_t) {}

void TFormPersons::Show_Counts() {}
