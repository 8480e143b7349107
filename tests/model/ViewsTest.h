#pragma once
// Tree views and grids as the windows make them, read back for the model's view tests.

#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"

#include <QStringList>

namespace ViewsTest {

// A grid of Cols data columns made in code.
inline void Prepare(TTarnGrid& Grid, int Cols)
{
    Grid.SetColCount(Cols + 1);
    Grid.SetRowCount(2);
    Grid.Loaded();
}

// Cells First..Last of a row.
inline QStringList Row(const TTarnGrid& Grid, int R, int First, int Last)
{
    QStringList l;
    for (int c = First; c <= Last; ++c)
        l << Grid.Cells(c, R);
    return l;
}

// Captions of the view, depth first, indented by level.
inline QStringList Shape(const TTarnTreeView& Tree)
{
    QStringList l;
    Tree.Items().ForEach([&](TTreeNode* t) { l << QString(t->Level() * 2, u' ') + t->Text; });
    return l;
}

} // namespace ViewsTest
