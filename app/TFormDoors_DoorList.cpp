// The doors page's door list and the weekly opening times of a door.

#include "app/TFormDoors.h"

#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"

#include <QToolButton>

void TFormDoors::Build_Door_List() {}

void TFormDoors::Show_Door_Node(TTreeNode*) {}

bool TFormDoors::Apply_Door_Changes()
{
    // The doors edited since the last save; one that fails stays marked.
    bool ok = true;
    bool saved = false;
    TModelTree::Walk(FMain.Doors().Doors, [&](TDoors::TDoor* d) {
        if (d->Modified) {
            bool done = false;
            try {
                done = FMain.Doors().Save_Door(d);
            } catch (...) {
            }
            saved = saved || done;
            ok = ok && done;
        }
        return false;
    });
    Doors_Changed = Doors_Changed || saved;
    return ok;
}

void TFormDoors::MenuItem_Saatleri_YapistirClick()
{
    // the clipboard door's opening times, saved with the next save
    TDoors::TDoor* from = Door_Of(Door_Clipboard);
    TDoors::TDoor* to = Door_Of(Tree_Door_List->Selected());
    if (!Door_Right() || !from || !to || !Node_Alive(Tree_Door_List, Door_Clipboard))
        return;
    to->Opening_Times.From_Bytes(from->Opening_Times.To_Bytes());
    to->Modified = true;
    Btn_Save_Door->setEnabled(true);
}
