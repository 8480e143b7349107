/*
 * Gives a tree node one picture in all its states and repaints its view, and finds a grid row by
 * comparing object pointers, as Fill_Grid needs.
 */
#include "model/TModelViews.h"

void TModelViews::Set_Image(TTreeNode* Node, int Image)
{
    if (!Node)
        return;
    Node->ImageIndex = Image;
    Node->SelectedIndex = Image;
    Node->ExpandedImageIndex = Image;
    Node->StateIndex = -1;
    if (TTarnTreeView* view = Node->Owner()->Owner())
        view->viewport()->update();
}

int TModelViews::Find_Row(const TTarnGrid& Grid, const void* Object)
{
    for (int r = Grid.FirstDataRow(); r < Grid.RowCount(); ++r)
        if (Grid.RowObject(r) == Object)
            return r;
    return -1;
}
