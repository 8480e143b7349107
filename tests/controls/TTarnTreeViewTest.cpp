/*
 * Exercises a tree view through its public calls, simulated mouse and keyboard input and one pixel
 * read from a painted image. Every test starts from the same six-node tree, built afresh by the
 * fixture, and selection reports collect in Reports as pairs of new node and prior node. The tests
 * then change the selection, copy or drop nodes, or edit a label, and compare both the tree and
 * the recorded events. Tests that need focus or painting show the window first, and several build
 * a second tree to check what happens across trees.
 */
#include "controls/TTarnTreeView.h"
#include "core/Exception.h"
#include "platform/TKeyAdapter.h"
#include "tests/support/TTestWindow.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// root0 (a (a1), b, c), root1
struct TreeFixture : ::testing::Test {
    TTestWindow Window{QSize(300, 300)};
    TTarnTreeView* Tree = nullptr;
    // Set in SetUp in depth-first order, so the absolute indexes are Root0 0, A 1, A1 2, B 3, C 4
    // and Root1 5.
    TTreeNode *Root0, *A, *A1, *B, *C, *Root1;
    std::vector<std::pair<TTreeNode*, TTreeNode*>> Reports;

    void SetUp() override
    {
        Tree = new TTarnTreeView(&Window);
        Tree->setGeometry(0, 0, 300, 300);
        Root0 = Tree->AddObject(nullptr, "root0", nullptr);
        // The Data values are mere tags, compared but never dereferenced. They let a test see
        // whether a copy carries its source's Data along.
        A = Tree->AddObject(Root0, "a", reinterpret_cast<void*>(1));
        A1 = Tree->AddObject(A, "a1", nullptr);
        B = Tree->AddObject(Root0, "b", reinterpret_cast<void*>(2));
        C = Tree->AddObject(Root0, "c", nullptr);
        Root1 = Tree->AddObject(nullptr, "root1", nullptr);
        Root0->Expand(true);
        Tree->Loaded();
        // Hooked up last, so that nothing raised while the tree is built can land in Reports.
        Tree->OnSelected = [this](QObject*, TTreeNode* n, TTreeNode* p) { Reports.emplace_back(n, p); };
    }
    // Collects the captions of the direct children only, in sibling order. Deeper levels need
    // another call with the child as Parent.
    QStringList Texts(TTreeNode* Parent) const
    {
        QStringList l;
        for (TTreeNode* n = Parent->getFirstChild(); n; n = n->getNextSibling())
            l << n->Text;
        return l;
    }
};
}

TEST_F(TreeFixture, TrackerReportsChangesWithThePriorNode)
{
    Tree->Select(B);
    // Selecting the node that is already selected adds no report, so the count stays at 1.
    Tree->Select(B);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0], std::make_pair(B, static_cast<TTreeNode*>(nullptr)));
    Tree->Select(C);
    EXPECT_EQ(Reports.back(), std::make_pair(C, B));
    EXPECT_EQ(Tree->PriorSelected, B);
    // With this flag set a repeated selection is reported too, and the node then counts as its own
    // prior: (C, C) is the third report.
    Tree->TriggerSelectedEventOnSelectedNode = true;
    Tree->Select(C);
    EXPECT_EQ(Reports.back(), std::make_pair(C, C));
    EXPECT_EQ(Reports.size(), 3u);
    // deleting the tracked nodes forgets them
    C->Delete();
    EXPECT_EQ(Tree->PriorSelected, nullptr);
    EXPECT_EQ(Tree->Selected(), nullptr);
    // The cast names the pointer overload, since Select also takes an int64_t index. Selecting
    // null while nothing is selected reports nothing.
    Tree->Select(static_cast<TTreeNode*>(nullptr));
    EXPECT_EQ(Reports.size(), 3u);
}

TEST_F(TreeFixture, AbsoluteIndexesAreDepthFirst)
{
    // The int64_t makes this the index overload. Index 3 is B, because a1 is counted before its
    // parent's next sibling.
    Tree->Select(int64_t(3));
    EXPECT_EQ(Tree->Selected(), B);
    // The last valid index is 5. One past it is ignored and B stays selected; the index is not
    // clamped to Root1.
    Tree->Select(int64_t(6));
    EXPECT_EQ(Tree->Selected(), B);
    EXPECT_EQ(TTarnTreeView::Get_Node_Index(Tree->Items(), Root1), 5);
    EXPECT_EQ(TTarnTreeView::Get_Node_Index(Tree->Items(), A1), 2);
    TTarnTreeView other;
    TTreeNode* stranger = other.AddObject(nullptr, "x", nullptr);
    // Looking up a node of another tree gives -1 and does not throw, unlike the calls that would
    // link or select such a node.
    EXPECT_EQ(TTarnTreeView::Get_Node_Index(Tree->Items(), stranger), -1);
    EXPECT_TRUE(TTarnTreeView::Dest_In_Source(A, A1));
    // A node counts as inside itself, which is why CopyTo also refuses a node as its own
    // destination.
    EXPECT_TRUE(TTarnTreeView::Dest_In_Source(A, A));
    EXPECT_FALSE(TTarnTreeView::Dest_In_Source(A, B));
    EXPECT_FALSE(TTarnTreeView::Dest_In_Source(A, nullptr));
    // Null in null is true, although null in a real node is false. Callers passing two nulls get a
    // match.
    EXPECT_TRUE(TTarnTreeView::Dest_In_Source(nullptr, nullptr));
}

TEST_F(TreeFixture, CopyRefusesItsOwnSubtreeAndHonoursVetoes)
{
    int events = 0;
    // Counts events only to show that a refused copy is turned down before the owner is asked
    // about any node.
    Tree->OnMovingItem = [&](QObject*, TTreeNode*, TTreeNode*, TTreeNode*, TTreeNode*, bool&) { ++events; };
    EXPECT_EQ(Tree->CopyTo(Root0, A1, naAddChild), nullptr);
    EXPECT_EQ(Tree->CopyTo(Root0, Root0, naAddChild), nullptr);
    EXPECT_EQ(events, 0);

    // The first two nodes stay the top source and top destination for the whole copy, while the
    // third is the node now being copied. Cancelling for B leaves out just that node: a, with its
    // a1, and c are still copied.
    Tree->OnMovingItem = [&](QObject*, TTreeNode* fs, TTreeNode* fd, TTreeNode* s, TTreeNode*, bool& Cancel) {
        EXPECT_EQ(fs, Root0);
        EXPECT_EQ(fd, Root1);
        Cancel = s == B;
    };
    TTreeNode* copy = Tree->CopyTo(Root0, Root1, naAddChild);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), Root1);
    EXPECT_EQ(Texts(copy), (QStringList{"a", "c"}));
    EXPECT_EQ(Texts(copy->getFirstChild()), QStringList{"a1"});
    EXPECT_EQ(copy->getFirstChild()->Data, reinterpret_cast<void*>(1));

    // a veto after the copy: the top node goes away, a child only with its subtree
    Tree->OnMovingItem = nullptr;
    Tree->OnMovedItem = [&](QObject*, TTreeNode*, TTreeNode*, TTreeNode* s, TTreeNode*, bool& Cancel) { Cancel = s == A; };
    // Ten nodes here: the six of the fixture plus root0, a, a1 and c from the first copy. The
    // vetoed copy of A must bring the count back to this.
    const int before = Tree->Items().Count();
    EXPECT_EQ(Tree->CopyTo(A, Root1, naAdd), nullptr);
    EXPECT_EQ(Tree->Items().Count(), before);
    // naInsert places the copy as a sibling right before Root1. The handler still vetoes A, so the
    // copied a goes together with its a1, and b and c remain.
    TTreeNode* second = Tree->CopyTo(Root0, Root1, naInsert);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getNextSibling(), Root1);
    EXPECT_EQ(Texts(second), (QStringList{"b", "c"}));

    // an owner error keeps what was copied so far, the node it was raised for too
    Tree->OnMovedItem = [&](QObject*, TTreeNode*, TTreeNode*, TTreeNode* s, TTreeNode*, bool&) {
        if (s == B)
            throw std::runtime_error("stop");
    };
    // The exception does not leave CopyTo, which returns the partial top node. The handler throws
    // after b is in place, so c is never reached. A null destination with naAdd gives a new root.
    TTreeNode* partial = Tree->CopyTo(Root0, nullptr, naAdd);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->Parent(), nullptr);
    EXPECT_EQ(Texts(partial), (QStringList{"a", "b"}));
}

// Each mode is checked in a fresh tree, so one case's copy cannot shift the positions of the next.
TEST_F(TreeFixture, AttachModesPlaceTheCopy)
{
    struct Case {
        TNodeAttachMode Mode;
        QStringList Root0Children;
    };
    const Case cases[] = {
        {naAdd, {"a", "b", "c", "root1"}},
        {naAddFirst, {"root1", "a", "b", "c"}},
        {naInsert, {"a", "root1", "b", "c"}},
    };
    for (const Case& c : cases) {
        TTarnTreeView t;
        TTreeNode* r0 = t.AddObject(nullptr, "root0", nullptr);
        t.AddObject(r0, "a", nullptr);
        TTreeNode* b = t.AddObject(r0, "b", nullptr);
        t.AddObject(r0, "c", nullptr);
        TTreeNode* r1 = t.AddObject(nullptr, "root1", nullptr);
        // Copies root1 relative to b, the middle child: naAdd goes after the last sibling,
        // naAddFirst before the first, naInsert directly before b.
        ASSERT_NE(t.CopyTo(r1, b, c.Mode), nullptr);
        EXPECT_EQ(Texts(r0), c.Root0Children) << c.Mode;
    }
    TTarnTreeView t;
    TTreeNode* r0 = t.AddObject(nullptr, "r", nullptr);
    t.AddObject(r0, "x", nullptr);
    TTreeNode* y = t.AddObject(nullptr, "y", nullptr);
    // The child modes treat r0 as the parent. Starting from x, the first call gives y, x and the
    // second y, x, y.
    t.CopyTo(y, r0, naAddChildFirst);
    t.CopyTo(y, r0, naAddChild);
    EXPECT_EQ(Texts(r0), (QStringList{"y", "x", "y"}));
}

TEST_F(TreeFixture, DropHandsBothTreesAndNodesToTheOwner)
{
    TTarnTreeView source;
    TTreeNode* s = source.AddObject(nullptr, "kapı", nullptr);
    // The node reported as the drop's source is the one selected in the source tree, so one must
    // be selected beforehand.
    source.SetSelected(s);
    struct Drop {
        TTarnTreeView *Src, *Dst;
        TTreeNode *SrcNode, *DstNode;
        THitTests Hit;
    };
    std::vector<Drop> drops;
    int plain = 0;
    Tree->OnDrop = [&](QObject*, TTarnTreeView* src, TTarnTreeView* dst, TTreeNode* sn, TTreeNode* dn, THitTests h, int, int) {
        drops.push_back({src, dst, sn, dn, h});
    };
    Tree->OnDragDrop = [&](QObject*, QObject*, int, int) { ++plain; };
    ASSERT_TRUE(Window.ShowActive());
    const QRect r = Tree->NodeRect(Root0);
    Tree->DragDrop(&source, 40, r.center().y());
    // This drop still reports Root0 as destination, but with htNowhere. A handler has to look at
    // the hit flags and not rely on the node alone.
    Tree->DragDrop(&source, 40, 280);  // below the last node
    QObject notATree;
    Tree->DragDrop(&notATree, 40, 10);
    // Only the two drops from a tree raise OnDrop, while OnDragDrop is raised for all three, the
    // plain QObject included.
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].Src, &source);
    EXPECT_EQ(drops[0].Dst, Tree);
    EXPECT_EQ(drops[0].SrcNode, s);
    EXPECT_EQ(drops[0].DstNode, Root0);
    EXPECT_TRUE(drops[0].Hit & htOnLabel);
    EXPECT_EQ(drops[1].DstNode, Root0);
    EXPECT_TRUE(drops[1].Hit & htNowhere);
    EXPECT_EQ(plain, 3);
}

TEST_F(TreeFixture, MouseAndKeysRunTheTrackerAtTheirPoints)
{
    std::vector<THitTests> hits;
    int downs = 0, clicks = 0, enters = 0;
    std::vector<uint16_t> ups;
    // The handlers are set before the window is shown and focused, so the OnEnter caused by that
    // focus is counted.
    Tree->OnHitTests = [&](QObject*, TMouseButton, TShiftState, int, int, THitTests h) { hits.push_back(h); };
    Tree->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    Tree->OnClick = [&](QObject*) { ++clicks; };
    Tree->OnEnter = [&](QObject*) { ++enters; };
    Tree->OnKeyUp = [&](QObject*, uint16_t& k, TShiftState) { ups.push_back(k); };
    ASSERT_TRUE(Window.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(Tree));
    // entering selects the first node and reports it
    EXPECT_EQ(enters, 1);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].first, Root0);

    // The subtraction only replaces the x coordinate: the result is x 30 at the row's middle
    // height.
    const QPoint onRoot1 = Tree->NodeRect(Root1).center() - QPoint(Tree->NodeRect(Root1).center().x() - 30, 0);
    QTest::mousePress(Tree->viewport(), Qt::LeftButton, {}, onRoot1);
    EXPECT_EQ(Reports.size(), 1u);  // a press does not report
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0] & htOnItem);
    EXPECT_EQ(downs, 1);
    QTest::mouseRelease(Tree->viewport(), Qt::LeftButton, {}, onRoot1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Reports.back(), std::make_pair(Root1, Root0));

    // Puts the selection back on Root0 and then drops the report this caused, so that only the
    // keys below can fill Reports.
    Tree->Select(Root0);
    Reports.clear();
    QTest::keyPress(Tree, Qt::Key_Down);  // root0 is open: the next row is a
    // The key press has moved the selection but reported nothing. Releasing Tab or Return leaves
    // it unreported as well, and only the release of Down brings the report. OnKeyUp is raised for
    // all three releases.
    QTest::keyRelease(Tree, Qt::Key_Tab);
    QTest::keyRelease(Tree, Qt::Key_Return);
    EXPECT_TRUE(Reports.empty());
    QTest::keyRelease(Tree, Qt::Key_Down);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].first, A);
    EXPECT_EQ(ups, (std::vector<uint16_t>{VK_TAB, VK_RETURN, VK_DOWN}));
}

TEST_F(TreeFixture, LevelStylesAndTheOwnerDecideHowItemsDraw)
{
    TFont bold;
    bold.Style = fsBold;
    // Levels count from 0 at the roots, so this styles a, b and c. The style has no effect until
    // SetActive.
    Tree->Level(1).SetFont(bold);
    Tree->Level(1).SetColor(clYellow);
    EXPECT_EQ(Tree->ItemCanvas(A).Font.Style, 0u);  // not active yet
    Tree->Level(1).SetActive(true);
    EXPECT_EQ(Tree->ItemCanvas(A).Font.Style, fsBold);
    EXPECT_EQ(Tree->ItemCanvas(A).BrushColor, clYellow);
    EXPECT_EQ(Tree->ItemCanvas(Root0).BrushColor, clNone);
    // The owner's handler writes to the tree's own canvas and wins over the level style: b is on
    // the yellow level, yet comes out red.
    Tree->OnAdvancedCustomDrawItem = [&](QObject*, TTreeNode* n, TCustomDrawState, TCustomDrawStage, bool&, bool&) {
        if (n == B)
            Tree->Canvas().BrushColor = clRed;
    };
    EXPECT_EQ(Tree->ItemCanvas(B).BrushColor, clRed);
    ASSERT_TRUE(Window.ShowActive());
    const QRect r = Tree->NodeRect(A);
    const QImage img = TTestWindow::Grab(Tree->viewport());
    // Reads the pixel at x 39, just under the top edge of a's row, to show that the level colour
    // reaches the screen and not only ItemCanvas.
    EXPECT_EQ(img.pixelColor(2 * 19 + 1, r.top() + 1), ColorToQColor(clYellow));
}

TEST_F(TreeFixture, F2EditsTheSelectedLabel)
{
    ASSERT_TRUE(Window.ShowActive());
    // Showing the window may have selected a node, so the selection is cleared before the empty
    // case is tried.
    Tree->Deselect_All();
    Tree->Set_Editing_Mode();  // nothing selected: nothing happens
    EXPECT_FALSE(Tree->IsEditing());
    Tree->Select(B);
    ASSERT_TRUE(TTestWindow::Focus(Tree));
    Tree->Set_Editing_Mode();
    ASSERT_TRUE(Tree->IsEditing());
    Tree->Editor()->setText("Bahçe");
    QTest::keyClick(Tree->Editor(), Qt::Key_Return);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(B->Text, QStringLiteral("Bahçe"));
    // B is still selected after Return, so editing opens on it again. Escape throws the typed x
    // away and keeps the text committed before.
    Tree->Set_Editing_Mode();
    Tree->Editor()->setText("x");
    QTest::keyClick(Tree->Editor(), Qt::Key_Escape);
    EXPECT_EQ(B->Text, QStringLiteral("Bahçe"));
}

// A node of another tree is never linked in nor selected: the other tree's deletions would
// never reach this one.
TEST_F(TreeFixture, NodesOfAnotherTreeAreRefused)
{
    TTarnTreeView other;
    TTreeNode* stranger = other.AddObject(nullptr, "x", nullptr);
    Tree->Select(B);
    // Each of these calls takes a node as its reference point and must throw EListError before
    // changing anything.
    EXPECT_THROW(Tree->AddObject(stranger, "y", nullptr), EListError);
    EXPECT_THROW(Tree->Items().Add(stranger, "y"), EListError);
    EXPECT_THROW(Tree->Items().AddFirst(stranger, "y"), EListError);
    EXPECT_THROW(Tree->Items().AddChildFirst(stranger, "y"), EListError);
    EXPECT_THROW(Tree->Items().Insert(stranger, "y"), EListError);
    EXPECT_THROW(Tree->Items().Delete(stranger), EListError);
    EXPECT_THROW(Tree->Select(stranger), EListError);
    // A refused call leaves no trace: the selection, both node counts and the foreign node itself
    // are as before.
    EXPECT_EQ(Tree->Selected(), B);
    EXPECT_EQ(Tree->Items().Count(), 6);
    EXPECT_EQ(other.Items().Count(), 1);
    EXPECT_FALSE(stranger->HasChildren());
    EXPECT_FALSE(stranger->Selected());
}
