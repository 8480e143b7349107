/*
 * Drives a shown grid with synthetic keys, clicks, wheel turns and a paint, then compares its
 * current cell, top row and cell rectangles with fixed numbers. The tests build a ShownGrid each,
 * so no cell, option or handler passes from one to the next. The expected numbers follow from the
 * sizes set there: cells of 40 by 20 stand 41 and 21 pixels apart. Within a test the steps build
 * on each other, so their order is part of the expectation.
 */
#include "platform/TDrawGrid.h"
#include "platform/TKeyAdapter.h"

#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// A shown grid of 10 columns 40 wide and 20 data rows 20 high with one fixed row and
// column: the viewport shows exactly 5 data rows.
struct ShownGrid {
    // Must stay before g: members are initialised in this order, and the grid takes the window as
    // its parent.
    TTestWindow w;
    TDrawGrid* g = new TDrawGrid(&w);
    ShownGrid()
    {
        g->setFrameShape(QFrame::NoFrame);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->SetColCount(10);
        g->SetRowCount(21);
        g->SetDefaultColWidth(40);
        g->SetDefaultRowHeight(20);
        // One pixel of line follows each cell, so 41 * 4 = 164 holds the fixed column and 3 data
        // columns, and 21 * 6 = 126 the fixed row and 5 data rows. A frame or a scroll bar would
        // take some of this and shift the expected numbers.
        g->setGeometry(0, 0, 41 * 4, 21 * 6);
        // EXPECT, because the ASSERT forms return from the function and do not compile in a
        // constructor.
        EXPECT_TRUE(w.ShowActive());
        EXPECT_TRUE(TTestWindow::Focus(g));
    }
    QPoint CellCentre(int c, int r) const { return g->CellRect(c, r).center(); }
};

TEST(TDrawGrid, GeometryAndVisibleCounts)
{
    ShownGrid s;
    EXPECT_EQ(s.g->VisibleRowCount(), 5);
    EXPECT_EQ(s.g->VisibleColCount(), 3);
    EXPECT_EQ(s.g->CellRect(0, 0), QRect(0, 0, 40, 20));
    EXPECT_EQ(s.g->CellRect(2, 3), QRect(82, 63, 40, 20));
    s.g->SetTopRow(4);
    // Row 3 has scrolled out above row 4, and a cell out of view answers with a null rectangle.
    EXPECT_TRUE(s.g->CellRect(2, 3).isNull());
    EXPECT_EQ(s.g->CellRect(2, 4), QRect(82, 21, 40, 20));
    int c = -2, r = -2;
    // Column 2 starts at x = 82 and row 4, now right below the fixed row, at y = 21, so this point
    // is just inside that cell.
    s.g->MouseToCell(83, 22, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 4);
    s.g->SetTopRow(100);
    EXPECT_EQ(s.g->TopRow(), 16);  // the last row sits at the bottom
}

TEST(TDrawGrid, KeysMoveTheCurrentCellAndKeepItInView)
{
    ShownGrid s;
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; int col; int row; int top; };
    // One walk on one grid, starting at cell (1, 1): each entry goes on from where the one before
    // ended. PageDown moves row and top by the 5 visible rows, 2 to 7 and 1 to 6. Up from row 20
    // to 19 leaves the top at 16, since 19 is still in view. The last two entries stop at the
    // fixed row and column.
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 2, 1},
        {Qt::Key_Right, Qt::NoModifier, 2, 2, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2, 7, 6},
        {Qt::Key_PageUp, Qt::NoModifier, 2, 2, 1},
        {Qt::Key_End, Qt::NoModifier, 9, 2, 1},
        {Qt::Key_Home, Qt::NoModifier, 1, 2, 1},
        {Qt::Key_End, Qt::ControlModifier, 9, 20, 16},
        {Qt::Key_Up, Qt::NoModifier, 9, 19, 16},
        {Qt::Key_Home, Qt::ControlModifier, 1, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, 1, 1, 1},
        {Qt::Key_Left, Qt::NoModifier, 1, 1, 1},
    };
    for (const Case& c : cases) {
        QTest::keyClick(s.g, c.key, c.mods);
        EXPECT_EQ(s.g->Col(), c.col) << c.key;
        EXPECT_EQ(s.g->Row(), c.row) << c.key;
        EXPECT_EQ(s.g->TopRow(), c.top) << c.key;
    }
}

TEST(TDrawGrid, RowSelectModeMovesRowsWithEveryArrow)
{
    ShownGrid s;
    s.g->SetOptions(TDrawGrid::goRowSelect);
    // With whole rows selected, Right acts as Down, and End and Home go to the last and first data
    // row while the column stays 1.
    QTest::keyClick(s.g, Qt::Key_Right);
    EXPECT_EQ(s.g->Row(), 2);
    QTest::keyClick(s.g, Qt::Key_End);
    EXPECT_EQ(s.g->Row(), 20);
    QTest::keyClick(s.g, Qt::Key_Home);
    EXPECT_EQ(s.g->Row(), 1);
    EXPECT_EQ(s.g->Col(), 1);
}

TEST(TDrawGrid, SelectVetoKeepsTheCellAndKeyDownHandlerCanSwallow)
{
    ShownGrid s;
    std::vector<std::pair<int, int>> asked;
    s.g->OnSelectCell = [&](QObject*, int c, int r, bool& can) {
        asked.push_back({c, r});
        // The move to row 2 is allowed and the one to row 3 refused; the handler is asked in both
        // cases, before the row changes.
        can = r != 3;
    };
    QTest::keyClick(s.g, Qt::Key_Down);
    QTest::keyClick(s.g, Qt::Key_Down);
    EXPECT_EQ(s.g->Row(), 2);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}}));
    QChar pressed;
    s.g->OnKeyDown = [](QObject*, uint16_t& key, TShiftState) {
        if (key == VK_DOWN)
            key = 0;
    };
    s.g->OnKeyPress = [&](QObject*, QChar& ch) { pressed = ch; };
    QTest::keyClick(s.g, Qt::Key_Down);
    EXPECT_EQ(s.g->Row(), 2);
    QTest::keyClick(s.g, Qt::Key_A);
    EXPECT_EQ(pressed, QChar('a'));
}

TEST(TDrawGrid, MouseClickSelectsDataCellsOnlyAndRaisesClickEvents)
{
    ShownGrid s;
    int clicks = 0, dbl = 0;
    s.g->OnClick = [&](QObject*) { ++clicks; };
    s.g->OnDblClick = [&](QObject*) { ++dbl; };
    QTest::mouseClick(s.g->viewport(), Qt::LeftButton, {}, s.CellCentre(2, 3));
    EXPECT_EQ(s.g->Col(), 2);
    EXPECT_EQ(s.g->Row(), 3);
    // A click in the fixed column leaves the current row at 3 but still counts as a click, hence 2
    // below.
    QTest::mouseClick(s.g->viewport(), Qt::LeftButton, {}, s.CellCentre(0, 4));
    EXPECT_EQ(s.g->Row(), 3);
    EXPECT_EQ(clicks, 2);
    QTest::mouseDClick(s.g->viewport(), Qt::LeftButton, {}, s.CellCentre(1, 2));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(s.g->Row(), 2);
}

TEST(TDrawGrid, WheelMovesTheRowUnlessAHandlerTakesIt)
{
    ShownGrid s;
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), s.g->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.g->viewport(), &e);
    };
    // A wheel notch is 120 units, so -240 is two rows down, from 1 to 3.
    wheel(-240);
    EXPECT_EQ(s.g->Row(), 3);
    // Half a notch moves nothing by itself; the grid adds the two up to 120 and goes one row up.
    wheel(60);
    wheel(60);
    EXPECT_EQ(s.g->Row(), 2);
    int downs = 0;
    s.g->OnMouseWheelDown = [&](QObject*, TShiftState, QPoint, bool& handled) {
        ++downs;
        handled = true;
    };
    wheel(-120);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(s.g->Row(), 2);
}

TEST(TDrawGrid, PaintAsksOnlyForVisibleCellsFixedFirst)
{
    ShownGrid s;
    s.g->SetRowCount(100000);
    std::vector<std::pair<int, int>> drawn;
    std::set<int> fixedStates;
    s.g->OnDrawCell = [&](QObject*, int c, int r, QRect, TDrawGrid::TGridDrawState st) {
        drawn.push_back({c, r});
        if (st & TDrawGrid::gdFixed)
            fixedStates.insert(c * 1000 + r);
    };
    s.g->SetTopRow(50000);
    // Renders the widget at once, so the handler has run when the next line reads what was drawn.
    s.g->grab();
    // 6 rows on screen (fixed + 5) by 4 columns, partly shown ones included
    EXPECT_LE(drawn.size(), size_t(7 * 5));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), std::make_pair(0, 0));
    for (auto [c, r] : drawn)
        EXPECT_TRUE(r == 0 || (r >= 50000 && r < 50007)) << r;
    // every fixed cell comes before the first data cell
    size_t firstData = 0;
    // Finds the first cell outside column 0 and row 0; from there on a fixed cell would be out of
    // order.
    while (firstData < drawn.size() && (drawn[firstData].first == 0 || drawn[firstData].second == 0))
        ++firstData;
    for (size_t i = firstData; i < drawn.size(); ++i)
        EXPECT_TRUE(drawn[i].first > 0 && drawn[i].second > 0);
}

TEST(TDrawGrid, ShrinkingKeepsTheCurrentCellInside)
{
    ShownGrid s;
    s.g->SetRow(15);
    s.g->SetCol(9);
    // Row 15 falls back to the last row, index 3, and column 9 to index 2 below; the three data
    // rows then fit in view, so the top returns to 1.
    s.g->SetRowCount(4);
    s.g->SetColCount(3);
    EXPECT_EQ(s.g->Row(), 3);
    EXPECT_EQ(s.g->Col(), 2);
    EXPECT_EQ(s.g->TopRow(), 1);
    // Fixed rows are held to one less than the row count, 4 - 1 = 3, which leaves a data row.
    s.g->SetFixedRows(5);
    EXPECT_EQ(s.g->FixedRows(), 3);
}

}  // namespace
