#pragma once
// The model trees in the views: tree views whose nodes carry model nodes as data (and
// the model nodes remember their tree nodes), and grids whose rows carry tree nodes.

#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"

#include <cstdint>

class TModelViews
{
public:
    TModelViews() = delete;

    // Image, selected and expanded image; no state image.
    static void Set_Image(TTreeNode* Node, int Image);
    // The grid's data row carrying Object; -1 when none does.
    static int Find_Row(const TTarnGrid& Grid, const void* Object);

    // A tree view's update bracket that also closes when the filling throws.
    class TTreeUpdate
    {
    public:
        explicit TTreeUpdate(TTarnTreeView& Tree) : FNodes(Tree.Items()) { FNodes.BeginUpdate(); }
        ~TTreeUpdate() { FNodes.EndUpdate(); }
        TTreeUpdate(const TTreeUpdate&) = delete;
        TTreeUpdate& operator=(const TTreeUpdate&) = delete;

    private:
        TTreeNodes& FNodes;
    };

    // Fill_Tree under the view's last node, inside an update bracket: the tree is not
    // cleared first.
    template <class List, class CaptionFn, class ImageFn, class ChildrenFn>
    static void Append_Tree(TTarnTreeView* Tree, const List& L, CaptionFn Caption, ImageFn Set_Image,
                            ChildrenFn Has_Children)
    {
        if (!Tree)
            return;
        TTreeUpdate update(*Tree);
        Fill_Tree(*Tree, Tree->Items().GetLastNode(), L, Caption, Set_Image, Has_Children);
    }

    // Adds the nodes of L under Parent (at the top when null): each captioned by
    // Caption, carrying its node, with Tree_Node set and Set_Image called; the children
    // of the kinds Has_Children allows follow below it.
    template <class List, class CaptionFn, class ImageFn, class ChildrenFn>
    static void Fill_Tree(TTarnTreeView& Tree, TTreeNode* Parent, const List& L, CaptionFn& Caption,
                          ImageFn& Set_Image, ChildrenFn& Has_Children)
    {
        for (auto* n : L) {
            if (!n)
                continue;
            TTreeNode* t = Tree.AddObject(Parent, Caption(*n), n);
            n->Tree_Node = t;
            Set_Image(t, *n);
            if (Has_Children(n->Group_Type))
                Fill_Tree(Tree, t, n->Children, Caption, Set_Image, Has_Children);
        }
    }

    // Lists the live nodes of kind Type below Tree_Node into Grid, one row each carrying
    // its tree node (Write_Row fills the row); deleted nodes are left out with what lies
    // below them. A Tree_Node of kind Type only makes its row current when it has one;
    // without one its parent is listed and then its row made current.
    template <class Node, class WriteFn>
    static void Fill_Grid(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Type, WriteFn Write_Row)
    {
        if (!Tree_Node || !Grid)
            return;
        TUpdate update(*Grid);
        TTreeNode* current = nullptr;
        if (auto* n = static_cast<Node*>(Tree_Node->Data); n && n->Group_Type == Type) {
            const int row = Find_Row(*Grid, Tree_Node);
            if (row >= 0) {
                Grid->SetRow(row);
                return;
            }
            current = Tree_Node;
            Tree_Node = Tree_Node->Parent();
            if (!Tree_Node)
                return;
        }
        Grid->FastClear();
        List_Below<Node>(Tree_Node, Grid, Type, Write_Row);
        if (current)
            if (const int row = Find_Row(*Grid, current); row >= 0)
                Grid->SetRow(row);
    }

    // A grid's update bracket that also closes when the filling throws.
    class TUpdate
    {
    public:
        explicit TUpdate(TTarnGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(true); }
        ~TUpdate() { FGrid.EndUpdate(true); }
        TUpdate(const TUpdate&) = delete;
        TUpdate& operator=(const TUpdate&) = delete;

    private:
        TTarnGrid& FGrid;
    };

private:
    template <class Node, class WriteFn>
    static void List_Below(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Type, WriteFn& Write_Row)
    {
        for (int i = 0; i < Tree_Node->Count(); ++i) {
            TTreeNode* t = Tree_Node->Item(i);
            auto* n = static_cast<Node*>(t->Data);
            if (!n || n->Deleted != 0)
                continue;
            if (n->Group_Type == Type)
                Write_Row(Grid->AddRow(t, true), *n);
            else
                List_Below<Node>(t, Grid, Type, Write_Row);
        }
    }
};
