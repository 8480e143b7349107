// The doors page's access-group tree: adding, renaming, deleting, door use, cut, copy,
// paste and drag and drop of access groups and their door entries.

#include "app/TFormDoors.h"

#include "controls/TTarnTreeView.h"
#include "model/TAccessGroups.h"

#include <QAction>

void TFormDoors::Build_Access_Tree() {}

void TFormDoors::Update_Access_Menu(TTreeNode* Node)
{
    auto* g = static_cast<TAccessGroups::TAccessGroup*>(Node ? Node->Data : nullptr);
    MenuItem_Access_Kullanildigi_Yerler->setVisible(g && g->Group_Type == TAccessGroups::gtDoor);
}

void TFormDoors::Tree_Access_Groups_ListKeyDown(uint16_t&, TShiftState) {}
