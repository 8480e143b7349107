/*
 * Tests cell editing and key movement in a grid whose columns each own one editor widget, chosen
 * by the column's data type. A key, a click or a call opens the editor over the current cell.
 * Leaving it writes the text back through OnGridChanged, and Escape drops the text. A written
 * change stays pending until the row or the grid is left, when OnGridChangedApply runs once. The
 * GridEditing fixture covers editors and their handlers, and KeyGrid covers movement around a Jump
 * column. In both, column types have to be set before AddControls, which creates the editors.
 */
#include "controls/TEdit.h"
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TOrderEdit.h"
#include "controls/TTarnGrid.h"
#include "core/TTarnDialog.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Columns 1..6: text, number, hex, none, date box, combo box.
class GridEditing : public ::testing::Test {
protected:
    // Declared before the grid and the outside widget, which take it as parent and are deleted by
    // it.
    TTestWindow Window{QSize(700, 300)};
    TTarnGrid* Grid = new TTarnGrid(&Window);
    // Somewhere outside the grid for the focus to go. A plain QWidget takes no focus by default,
    // so SetUp gives it a focus policy.
    QWidget* Outside = new QWidget(&Window);
    // Records the beeps, so that a refused edit can be checked.
    TRecordingSink Sink;
    // Each value handed to OnGridChanged, in order; Applied counts the rows applied. Together they
    // show a change reported twice or a row applied too early.
    std::vector<QString> Changed;
    int Applied = 0;

    void SetUp() override
    {
        Grid->setGeometry(0, 0, 700, 250);
        Outside->setGeometry(0, 260, 20, 20);
        Outside->setFocusPolicy(Qt::StrongFocus);
        Grid->SetColCount(7);
        Grid->SetRowCount(4);
        Grid->Loaded();
        const TColumnCellDataType types[] = {cdtText, cdtNumber, cdtHex, cdtNone, cdtEditDate, cdtComboBox};
        for (int c = 1; c <= 6; ++c) {
            Grid->GridColumns()[c].Properties.CellProperties.SetDataType(types[c - 1]);
            Grid->SetColWidths(c, 90);
        }
        // Creates the editors from the data types just set; a type changed later needs another
        // call.
        Grid->AddControls();
        for (int r = 1; r < 4; ++r) {
            Grid->Set_Cell(1, r, "abc");
            Grid->Set_Cell(2, r, "42");
            Grid->Set_Cell(3, r, "0F");
            Grid->Set_Cell(4, r, "fixed");
        }
        // Connected after the cells are filled, so nothing in the setup can reach the counters.
        Grid->OnGridChanged = [this](QObject*, QWidget*, int, int, QString& Value) { Changed.push_back(Value); };
        Grid->OnGridChangedApply = [this](QObject*, int) { ++Applied; };
        ASSERT_TRUE(Window.ShowActive());
        ASSERT_TRUE(TTestWindow::Focus(Grid));
    }

    // Null for a column of type cdtNone, which has no editor.
    QWidget* Editor(int Col) const { return Grid->GridColumns()[Col].Properties.CellProperties.Control(); }
    // Sent to whatever has the focus, so the same helper drives the grid before an editor opens
    // and the editor afterwards. The pump lets posted events run before the test looks at the
    // result.
    void Key(Qt::Key K) { QTest::keyClick(QApplication::focusWidget(), K); TTestWindow::Pump(); }
    void Type(const QString& S) { QTest::keyClicks(QApplication::focusWidget(), S); TTestWindow::Pump(); }
    void GoTo(int Col, int Row)
    {
        Grid->SetRow(Row);
        Grid->SetCol(Col);
        // A failure here leaves only the helper; the test itself goes on from the wrong cell.
        ASSERT_EQ(Grid->Col(), Col);
    }
};

TEST_F(GridEditing, EachColumnGetsTheEditorOfItsDataType)
{
    EXPECT_TRUE(qobject_cast<TEdit*>(Editor(1)));
    EXPECT_TRUE(qobject_cast<TOrderEdit*>(Editor(2)));
    EXPECT_TRUE(qobject_cast<TEdit*>(Editor(3)));
    EXPECT_EQ(Editor(4), nullptr);
    EXPECT_TRUE(qobject_cast<TEditDate*>(Editor(5)));
    EXPECT_TRUE(qobject_cast<TGridComboBox*>(Editor(6)));
    // The editors exist from AddControls on but stay hidden until a cell is opened.
    for (int c : {1, 2, 3, 5, 6})
        EXPECT_FALSE(Editor(c)->isVisible()) << c;

    GoTo(2, 1);
    Key(Qt::Key_F2);
    auto* number = qobject_cast<TOrderEdit*>(Editor(2));
    ASSERT_TRUE(number->isVisible());
    EXPECT_EQ(number->EditType().InputFormat, efNumber);
    EXPECT_TRUE(Grid->CellEditing());
}

TEST_F(GridEditing, EnterCommitsOnceAndMovesOnWrappingRows)
{
    GoTo(1, 1);
    // The first Return opens the editor, the second one commits. The typed "xy" lands behind
    // "abc", so opening this way keeps the text and puts the caret at its end.
    Key(Qt::Key_Return);
    ASSERT_TRUE(Editor(1)->hasFocus());
    Type("xy");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(1, 1), "abcxy");
    // The whole list is compared, because hiding the editor also takes its focus away and must not
    // commit a second time.
    EXPECT_EQ(Changed, std::vector<QString>{"abcxy"});
    EXPECT_FALSE(Editor(1)->isVisible());
    EXPECT_TRUE(Grid->hasFocus());
    EXPECT_EQ(Grid->Col(), 2);
    // The value is written but the row has not been left, so the change is still pending.
    EXPECT_TRUE(Grid->CellChanged());

    // the last column wraps to the first of the next row; the row change applies once
    GoTo(6, 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 2);
    // Moving within row 1 applied nothing; only the wrap to row 2 left the changed row.
    EXPECT_EQ(Applied, 1);
    GoTo(6, 3);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Row(), 1);  // after the last row: the first data row
}

TEST_F(GridEditing, EscapeKeepsTheCellAndRaisesNoChange)
{
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Type("zz");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(1, 1), "abc");
    EXPECT_TRUE(Changed.empty());
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_TRUE(Grid->hasFocus());
    // Leaving the row shows that the escaped edit left no change pending.
    Grid->SetRow(2);
    EXPECT_EQ(Applied, 0);

    // an edit started by typing emptied the cell: Escape leaves it empty
    GoTo(1, 2);
    Type("q");
    // Typing replaces the text where F2 keeps it: the editor starts with "q" and not with "abcq".
    EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(1))->text(), "q");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(1, 2), "");
}

TEST_F(GridEditing, TypingStartsTheEditorByKind)
{
    auto* number = qobject_cast<TOrderEdit*>(Editor(2));
    GoTo(2, 1);
    Type("7");
    ASSERT_TRUE(number->isVisible());
    // Trimmed because a number may be padded in its edit.
    EXPECT_EQ(number->text().trimmed(), "7");
    Key(Qt::Key_Escape);
    GoTo(2, 2);
    Type("x");  // not a digit: the old text stays
    ASSERT_TRUE(number->isVisible());
    EXPECT_EQ(number->text().trimmed(), "42");
    // leaving the grid for another control writes the value back and applies the row
    Type("5");
    ASSERT_TRUE(TTestWindow::Focus(Outside));
    // The 5 goes behind the 42 that the refused "x" had left in place.
    EXPECT_EQ(Grid->Cells(2, 2), "425");
    EXPECT_FALSE(number->isVisible());
    // One in total: the edit escaped in row 1 was not applied when that row was left.
    EXPECT_EQ(Applied, 1);
}

TEST_F(GridEditing, HexCellsTakeTwoDigits)
{
    GoTo(3, 1);
    Type("a");
    auto* hex = qobject_cast<QLineEdit*>(Editor(3));
    ASSERT_TRUE(hex->isVisible());
    // Hex digits are turned into capitals as they are typed.
    EXPECT_EQ(hex->text(), "A");
    Type("g");  // not a hex digit
    EXPECT_EQ(hex->text(), "A");
    Type("b");
    // The second digit completes the value, so the editor commits and moves on without Return.
    EXPECT_FALSE(hex->isVisible());
    EXPECT_EQ(Grid->Cells(3, 1), "AB");
    EXPECT_EQ(Grid->Col(), 4);

    GoTo(3, 2);
    Key(Qt::Key_F2);
    // Set directly and not typed, so one digit can be committed; it is filled up to "05".
    hex->setText("5");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(3, 2), "05");
}

TEST_F(GridEditing, ColumnsThatCannotBeEditedKeepTheirCells)
{
    GoTo(4, 1);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Grid->Cells(4, 1), "fixed");
    EXPECT_TRUE(Changed.empty());
    Key(Qt::Key_F2);
    // One beep in total, from F2: Delete and Backspace are ignored without a sound in a column
    // that has no editor.
    EXPECT_EQ(Sink.Beeps, std::vector<unsigned>{0});
    // With no editor to open, a single Return moves on at once.
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Col(), 5);

    GoTo(1, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->Cells(1, 1), "");
    // Delete empties an editable cell at once and reports the empty text as a change, with no
    // Return to confirm it.
    EXPECT_EQ(Changed, std::vector<QString>{""});
    EXPECT_TRUE(Grid->CellChanged());
}

TEST_F(GridEditing, ShowVetoAndNotEditableGridOpenNothing)
{
    // The handler refuses through its reference argument, and the grid must ask it before it
    // touches the cell.
    Grid->OnGridShowControl = [](QObject*, QWidget*, int, int, bool& Show) { Show = false; };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_FALSE(Editor(1)->isVisible());
    Type("q");  // a refused edit does not empty the cell either
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_EQ(Grid->Cells(1, 1), "abc");
    Grid->OnGridShowControl = nullptr;
    // A column of -1 leaves the current column where it is.
    Grid->Set_Editable(false, -1);
    Key(Qt::Key_F2);
    EXPECT_FALSE(Editor(1)->isVisible());
    Type("z");
    EXPECT_EQ(Grid->Cells(1, 1), "abc");
}

TEST_F(GridEditing, DateBoxAndComboEditorsWriteBack)
{
    auto* box = qobject_cast<TEditDate*>(Editor(5));
    Grid->Set_Cell(5, 1, "15.03.2024");
    GoTo(5, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->Value(), "15.03.2024");
    // The box is typed over from its start: 16 replaces the day and the rest of the date stays.
    Type("16");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(5, 1), "16.03.2024");

    auto* combo = qobject_cast<TGridComboBox*>(Editor(6));
    // The entries are added to the editor itself, so they can come after AddControls.
    combo->addItems({"Yok", "Var"});
    int selects = 0;
    Grid->OnGridComboSelect = [&](QObject*, QWidget* Control, int, int) {
        EXPECT_EQ(Control, combo);
        ++selects;
    };
    Grid->Set_Cell(6, 1, "Yok");
    GoTo(6, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentText(), "Yok");
    // While the combo box is open, Down belongs to it and picks the next entry instead of moving
    // the grid's row.
    Key(Qt::Key_Down);
    // Opening the editor with "Yok" selected nothing by hand and so is not counted.
    EXPECT_EQ(selects, 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(6, 1), "Var");
}

TEST_F(GridEditing, ChangedHandlerRewritesTheValueAndApplyFollowsTheRow)
{
    Grid->OnGridChanged = [this](QObject*, QWidget*, int, int, QString& Value) {
        Changed.push_back(Value);
        // The argument is a reference: the handler sees "abcd", and the cell gets what the handler
        // leaves in it, "ABCD".
        Value = Value.toUpper();
    };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Type("d");
    ASSERT_TRUE(TTestWindow::Focus(Grid));  // leaving the editor commits it
    EXPECT_EQ(Grid->Cells(1, 1), "ABCD");
    EXPECT_EQ(Changed, std::vector<QString>{"abcd"});
    EXPECT_TRUE(Grid->CellChanged());
    // A commit alone applies nothing; the row has to be left, as Down does next.
    EXPECT_EQ(Applied, 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(Applied, 1);
    EXPECT_FALSE(Grid->CellChanged());
    Key(Qt::Key_Down);
    EXPECT_EQ(Applied, 1);  // nothing changed on the second row

    // a failing handler neither keeps the editor open nor reaches the caller
    Grid->OnGridChanged = [](QObject*, QWidget*, int, int, QString&) { throw std::runtime_error("handler"); };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Type("e");
    Key(Qt::Key_Return);
    EXPECT_FALSE(Editor(1)->isVisible());
    EXPECT_EQ(Grid->Cells(1, 1), "ABCDe");
}

TEST_F(GridEditing, EachKeyShowsTheValueBeforeItToTheChangeHandler)
{
    std::vector<QString> seen;
    // OnGridChange runs for each key while typing, unlike OnGridChanged, which runs on the commit.
    Grid->OnGridChange = [&](QObject*, QWidget*, int, int, QString& Value) {
        seen.push_back(Value);
        if (Value == "abc")
            Value = "x";  // put back into the editor before the key lands
    };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Type("de");
    // The d finds "abc", which the handler turns into "x", so the text becomes "xd". That is what
    // the e finds, and the cell ends as "xde".
    EXPECT_EQ(seen, (std::vector<QString>{"abc", "xd"}));
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(1, 1), "xde");
}

TEST_F(GridEditing, TheHideHandlerMayKeepTheEditorOpen)
{
    std::vector<bool> escapes;
    bool allow = false;
    // Asked before the editor is hidden; Hide decides, and WithEscape tells an Escape from other
    // ways of closing.
    Grid->OnGridHideControl = [&](QObject*, QWidget*, int, int, bool WithEscape, bool& Hide) {
        escapes.push_back(WithEscape);
        Hide = allow;
    };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Grid->HideColumnControl(1, 1);
    EXPECT_TRUE(Editor(1)->isVisible());
    // A refused hide keeps only the widget on screen: the grid no longer counts the cell as being
    // edited, so the two states have to be read separately.
    EXPECT_FALSE(Grid->CellEditing());
    allow = true;
    Grid->HideColumnControl(1, 1);
    EXPECT_FALSE(Editor(1)->isVisible());
    Key(Qt::Key_F2);
    Key(Qt::Key_Escape);
    // One question for each attempt: the two direct calls, the refused one included, and then the
    // Escape key.
    EXPECT_EQ(escapes, (std::vector<bool>{false, false, true}));
}

TEST_F(GridEditing, ScrollingClosesTheEditorAndWritesItBack)
{
    // More rows than the grid can show, so that there is something to scroll.
    Grid->SetRowCount(30);
    GoTo(1, 1);
    Key(Qt::Key_F2);
    Type("z");
    const QPointF at = Grid->CellRect(2, 2).center();
    // A delta of -120 is one wheel notch downwards.
    QWheelEvent wheel(at, Grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid->viewport(), &wheel);
    // Row 1 has scrolled out of sight, so its editor could no longer cover it. The text is written
    // to row 1, which also stays the current row.
    EXPECT_EQ(Grid->TopRow(), 4);
    EXPECT_FALSE(Editor(1)->isVisible());
    EXPECT_EQ(Grid->Cells(1, 1), "abcz");
    EXPECT_EQ(Grid->Row(), 1);
}

// Every data type gets its editor; the masked one gets the type's input format, and
// the editor covers the cell (narrowed by the margin for the edits).
TEST(GridEditors, ChosenByTheColumnsDataType)
{
    struct Case {
        TColumnCellDataType Type;
        const char* Class;
        TEditFormat Format;  // masked edits only
    };
    // One entry for each column, in column order. The two date types cdtDateHrMinSec and
    // cdtDateHrMinSecSl share an input format, while the matching time types have one each.
    const Case cases[] = {
        {cdtText, "TEdit", efNone},
        {cdtRealNumber, "TOrderEdit", efRealNumber},
        {cdtNumber, "TOrderEdit", efNumber},
        {cdtCurrency, "TOrderEdit", efCurrency},
        {cdtHex, "TEdit", efNone},
        {cdtDate, "TOrderEdit", efDateddmmyy},
        {cdtDateHrMn, "TOrderEdit", efDateTimeddmmyyHrMin},
        {cdtDateHrMn2, "TOrderEdit", efDateTimeddmmyyHrMin2},
        {cdtDateHrMinSec, "TOrderEdit", efDateTimeddmmyyHrMinSec},
        {cdtDateHrMinSec2, "TOrderEdit", efDateTimeddmmyyHrMinSec2},
        {cdtDateHrMinSecSl, "TOrderEdit", efDateTimeddmmyyHrMinSec},
        {cdtTimeHrMn, "TOrderEdit", efTimeHrMin},
        {cdtTimeHrMn2, "TOrderEdit", efTimeHrMin2},
        {cdtTimeHrMinSec, "TOrderEdit", efTimeHrMinSec},
        {cdtTimeHrMinSec2, "TOrderEdit", efTimeHrMinSec2},
        {cdtTimeHrMinSecSl, "TOrderEdit", efTimeHrMinSecSl},
        {cdtComboBox, "TGridComboBox", efNone},
        {cdtDateTimePicker, "TEditDate", efNone},
        {cdtEditDate, "TEditDate", efNone},
        {cdtButton, "QPushButton", efNone},
        {cdtComboBoxEx, "TGridComboBoxEx", efNone},
    };
    // Wide enough for 21 columns of 100 pixels next to the caption column and the last one, so no
    // column has to be scrolled into view, which would close an open editor.
    TTestWindow window(QSize(2300, 200));
    auto* grid = new TTarnGrid(&window);
    grid->setGeometry(0, 0, 2300, 200);
    // Two more than the cases: column 0 holds captions, and the last column has type cdtNone.
    grid->SetColCount(int(std::size(cases)) + 2);
    grid->SetRowCount(3);
    grid->Loaded();
    for (size_t i = 0; i < std::size(cases); ++i) {
        grid->GridColumns()[int(i) + 1].Properties.CellProperties.SetDataType(cases[i].Type);
        grid->SetColWidths(int(i) + 1, 100);
    }
    grid->GridColumns()[int(std::size(cases)) + 1].Properties.CellProperties.SetDataType(cdtNone);
    grid->AddControls();
    ASSERT_TRUE(window.ShowActive());
    EXPECT_EQ(grid->GridColumns()[int(std::size(cases)) + 1].Properties.CellProperties.Control(), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int col = int(i) + 1;
        QWidget* editor = grid->GridColumns()[col].Properties.CellProperties.Control();
        ASSERT_NE(editor, nullptr) << i;
        // The exact class name is compared, because a cast would also accept a derived class.
        EXPECT_STREQ(editor->metaObject()->className(), cases[i].Class) << i;
        EXPECT_FALSE(editor->isVisible()) << i;
        grid->ShowColumnControl(col, 1, QString());
        ASSERT_TRUE(editor->isVisible()) << i;
        if (auto* masked = qobject_cast<TOrderEdit*>(editor)) {
            EXPECT_EQ(masked->EditType().InputFormat, cases[i].Format) << i;
        }
        const QRect cell = grid->CellRect(col, 1);
        const QRect at = editor->geometry();
        // Relies on the order of the enumeration: the types before cdtComboBox are the edits,
        // which leave a margin on the left. A new type has to be put on the matching side.
        if (cases[i].Type < cdtComboBox) {
            EXPECT_EQ(at.left(), cell.left() + 6) << i;  // the column's margin
            EXPECT_EQ(at.right(), cell.right()) << i;
            EXPECT_GT(at.top(), cell.top()) << i;
        } else {
            // The other editors start in the corner of the cell and are as high as it is; their
            // width is not checked.
            EXPECT_EQ(at.topLeft(), cell.topLeft()) << i;
            EXPECT_EQ(at.height(), cell.height()) << i;
        }
        grid->HideColumnControl(col, 1);
        EXPECT_FALSE(editor->isVisible()) << i;
    }
}

// Five data columns, the third a Jump column, three data rows.
struct KeyGrid {
    // First member, since the grid is created as its child.
    TTestWindow Window{QSize(500, 200)};
    TTarnGrid* Grid = new TTarnGrid(&Window);
    std::vector<std::pair<int, int>> Selected;
    // Sets up the grid without showing it, so a test can still change columns and handlers before
    // it calls Show.
    KeyGrid()
    {
        Grid->setGeometry(0, 0, 500, 200);
        Grid->SetColCount(6);
        Grid->SetRowCount(4);
        Grid->Loaded();
        Grid->GridColumns()[3].Properties.VisualProperties.Jump = true;
        Grid->AddControls();
        // Records each selected cell and leaves the bool alone, so no selection is refused.
        Grid->OnGridSelectCell = [this](QObject*, int c, int r, bool&) { Selected.push_back({c, r}); };
    }
    // Returns the outcome instead of asserting, so that the ASSERT_TRUE around the call ends the
    // test itself.
    bool Show() { return Window.ShowActive() && TTestWindow::Focus(Grid); }
};

TEST(GridKeys, ArrowsHomeAndEndSkipJumpColumnsAndWrap)
{
    struct Case {
        int Col, Row;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        bool JumpUpDown;
        int ToCol, ToRow;
        bool PassedOn;  // the key reaches the form's handler (moves of the base grid)
    };
    // Column 3 is the Jump column, so Right from 2 lands on 4 and Left from 4 on 2. Past either
    // end the move wraps by one row, and from the last cell, (5, 3), to (1, 1). With jumps by Up
    // and Down, Up in row 1 goes to the last row of the column before, and Down in row 3 to the
    // first row of the next one.
    const Case cases[] = {
        {2, 1, Qt::Key_Right, {}, false, 4, 1, false},
        {5, 1, Qt::Key_Right, {}, false, 1, 2, false},
        {5, 3, Qt::Key_Right, {}, false, 1, 1, false},
        {4, 2, Qt::Key_Left, {}, false, 2, 2, false},
        {1, 2, Qt::Key_Left, {}, false, 5, 1, false},
        {1, 1, Qt::Key_Left, {}, false, 5, 3, false},
        {4, 2, Qt::Key_Home, {}, false, 1, 2, false},
        {4, 2, Qt::Key_Home, Qt::ControlModifier, false, 1, 1, false},
        {1, 2, Qt::Key_End, {}, false, 5, 2, false},
        {1, 2, Qt::Key_End, Qt::ControlModifier, false, 5, 3, false},
        {2, 1, Qt::Key_Up, {}, true, 1, 3, false},
        {4, 3, Qt::Key_Down, {}, true, 5, 1, false},
        {5, 3, Qt::Key_Down, {}, true, 1, 1, false},
        {2, 2, Qt::Key_Down, {}, true, 2, 3, true},
        {2, 3, Qt::Key_Down, {}, false, 2, 3, true},
    };
    KeyGrid k;
    ASSERT_TRUE(k.Show());
    std::vector<uint16_t> formKeys;
    k.Grid->OnKeyDown = [&](QObject*, uint16_t& Key, TShiftState) { formKeys.push_back(Key); };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.Col) + "," + std::to_string(c.Row) + " key " + std::to_string(c.Key);
        k.Grid->SetGridJumpWithKeyUpDown(c.JumpUpDown);
        k.Grid->SetColRow(c.Col, c.Row);
        ASSERT_EQ(k.Grid->Col(), c.Col) << name;
        // Emptied after the starting cell is set, so only what the key causes is recorded.
        k.Selected.clear();
        formKeys.clear();
        QTest::keyClick(k.Grid, c.Key, c.Mods);
        EXPECT_EQ(k.Grid->Col(), c.ToCol) << name;
        EXPECT_EQ(k.Grid->Row(), c.ToRow) << name;
        EXPECT_FALSE(k.Grid->CellEditing()) << name;  // moving never opens an editor
        // A key that does not move may select nothing, and back() on an empty list is undefined.
        if (c.ToCol != c.Col || c.ToRow != c.Row) {
            EXPECT_EQ(k.Selected.back(), std::make_pair(c.ToCol, c.ToRow)) << name;
        }
        ASSERT_FALSE(formKeys.empty()) << name;
        // A key the grid has used up reaches the handler as 0; one left to the base grid keeps its
        // virtual key code.
        EXPECT_EQ(formKeys.back(), c.PassedOn ? TKeyAdapter::VirtualKey(QKeyEvent(QEvent::KeyPress, c.Key, c.Mods)) : 0)
            << name;
    }
}

TEST(GridKeys, EnterMovesInTheGridsDirection)
{
    KeyGrid k;
    k.Grid->SetGridCellDirection(cdDown);
    ASSERT_TRUE(k.Show());
    QWidget* editor = k.Grid->GridColumns()[2].Properties.CellProperties.Control();
    k.Grid->SetColRow(2, 1);
    QTest::keyClick(k.Grid, Qt::Key_F2);
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    TTestWindow::Pump();
    EXPECT_EQ(k.Grid->Cells(2, 1), "x");
    EXPECT_EQ(k.Grid->Col(), 2);
    // The direction is down, so Return commits and goes to the next row of the same column instead
    // of the next column.
    EXPECT_EQ(k.Grid->Row(), 2);

    // on the last row, with jumps by Up and Down: the first row of the next column
    k.Grid->SetGridJumpWithKeyUpDown(true);
    k.Grid->SetColRow(2, 3);
    // This Return only opens the editor; the next one, sent to the editor, makes the move.
    QTest::keyClick(k.Grid, Qt::Key_Return);
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Return);
    TTestWindow::Pump();
    // Column 3 is stepped over here too, so the column after 2 is 4.
    EXPECT_EQ(k.Grid->Col(), 4);
    EXPECT_EQ(k.Grid->Row(), 1);
}

TEST(GridKeys, SetEditableSwitchesRowSelectAndPicksAColumn)
{
    struct Case {
        bool Editable;
        int Col;
        int FromCol;
        int ToCol;
    };
    const Case cases[] = {
        {true, 4, 2, 4},
        {true, 3, 4, 1},  // a Jump column: the first column that is not one
        {true, 9, 2, 2},  // outside the grid: the column stays
        {true, 0, 2, 2},  // the caption column
        {false, -1, 4, 4},
    };
    KeyGrid k;
    ASSERT_TRUE(k.Show());
    for (const Case& c : cases) {
        // Each case starts from a known column with editing on, so the cases do not depend on
        // their order.
        k.Grid->Set_Editable(true, c.FromCol);
        ASSERT_EQ(k.Grid->Col(), c.FromCol);
        k.Grid->Set_Editable(c.Editable, c.Col);
        EXPECT_EQ(k.Grid->Col(), c.ToCol) << c.Col;
        EXPECT_EQ(k.Grid->Editable(), c.Editable) << c.Col;
        // Row selection is the opposite of editing: a grid that cannot be edited marks whole rows.
        EXPECT_EQ(bool(k.Grid->Options() & TDrawGrid::goRowSelect), !c.Editable) << c.Col;
    }

    // switching editing on closes an open editor and keeps its value
    k.Grid->Set_Editable(true, 2);
    QTest::keyClick(k.Grid, Qt::Key_F2);
    QWidget* editor = k.Grid->GridColumns()[2].Properties.CellProperties.Control();
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "v");
    k.Grid->Set_Editable(true, 4);
    EXPECT_FALSE(editor->isVisible());
    // The text goes to column 2, where it was typed, although the call already names column 4.
    EXPECT_EQ(k.Grid->Cells(2, 1), "v");
    EXPECT_EQ(k.Grid->Col(), 4);
}

TEST(GridKeys, ClickOnAJumpColumnMovesOnlyTheRow)
{
    KeyGrid k;
    ASSERT_TRUE(k.Show());
    std::vector<std::pair<int, int>> rows;
    k.Grid->OnGridSelectRow = [&](QObject*, int OldRow, int NowRow) { rows.push_back({OldRow, NowRow}); };
    k.Grid->SetColRow(2, 1);
    // Setting the start cell may report a row as well, so the list is emptied before the click.
    rows.clear();
    QTest::mouseClick(k.Grid->viewport(), Qt::LeftButton, {}, k.Grid->CellRect(3, 3).center());
    EXPECT_EQ(k.Grid->Col(), 2);
    EXPECT_EQ(k.Grid->Row(), 3);
    // One report with the old and the new row; the click in column 3 changes the row although the
    // column stays at 2.
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST(GridKeys, ButtonColumnsShowTheirButtonOnEntry)
{
    KeyGrid k;
    k.Grid->GridColumns()[4].Properties.CellProperties.SetDataType(cdtButton);
    // The constructor has already created editors for the earlier types, so they are built again
    // to get the button.
    k.Grid->AddControls();
    ASSERT_TRUE(k.Show());
    std::vector<std::pair<int, int>> clicks;
    k.Grid->OnGridControlClick = [&](QObject*, QWidget*, int c, int r) { clicks.push_back({c, r}); };
    k.Grid->Set_Cell(4, 2, " Seç ");
    k.Grid->SetColRow(2, 2);
    QTest::keyClick(k.Grid, Qt::Key_Right);  // a key move shows nothing
    auto* button = qobject_cast<QPushButton*>(k.Grid->GridColumns()[4].Properties.CellProperties.Control());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    // Back to column 2 first, because SetCol must really enter the cell for the button to appear.
    k.Grid->SetColRow(2, 2);
    k.Grid->SetCol(4);  // entering the cell does
    ASSERT_TRUE(button->isVisible());
    // The caption is the cell text without its surrounding blanks, while the cell itself keeps
    // them.
    EXPECT_EQ(button->text(), "Seç");
    QTest::mouseClick(button, Qt::LeftButton);
    TTestWindow::Pump();
    // The click is reported with the button's own cell, (4, 2), although the grid moves on to
    // column 5.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{4, 2}}));
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(k.Grid->Col(), 5);  // the click moves on as Enter does
    EXPECT_EQ(k.Grid->Cells(4, 2), " Seç ");  // a button writes nothing back
}

// Esc in a dialog first closes the open cell editor, and only then the dialog.
TEST(GridKeys, EscInADialogGoesToTheEditorFirst)
{
    // The second pass, without an editor, shows that a single Escape is enough when nothing is
    // being edited.
    for (bool editing : {true, false}) {
        TTarnDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* grid = new TTarnGrid(&dialog);
        layout->addWidget(grid);
        grid->SetColCount(3);
        grid->SetRowCount(3);
        grid->Loaded();
        grid->Set_Cell(1, 1, "eski");
        dialog.resize(300, 200);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(TTestWindow::Focus(grid));
        // Read again below with the editor open, where the answer turns to false: that is how the
        // grid keeps Escape for itself.
        EXPECT_TRUE(TTarnDialog::Form_Kapansin(&dialog));
        if (editing) {
            QTest::keyClick(grid, Qt::Key_F2);
            QWidget* editor = grid->GridColumns()[1].Properties.CellProperties.Control();
            ASSERT_TRUE(editor->hasFocus());
            EXPECT_TRUE(grid->EscapeKeyInUse());
            EXPECT_FALSE(TTarnDialog::Form_Kapansin(&dialog));
            QTest::keyClicks(editor, "yeni");
            // Sent to the editor, which closes and drops "yeni"; the dialog must not react to this
            // same key.
            QTest::keyClick(editor, Qt::Key_Escape);
            TTestWindow::Pump();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(grid->CellEditing());
            EXPECT_EQ(grid->Cells(1, 1), "eski");
            // The focus has to be back on the grid, or the next Escape would not come from where
            // the user is.
            ASSERT_TRUE(grid->hasFocus());
        }
        // No editor is open in either pass by now, so this Escape closes the dialog.
        QTest::keyClick(grid, Qt::Key_Escape);
        TTestWindow::Pump();
        EXPECT_FALSE(dialog.isVisible()) << editing;
    }
}

}  // namespace
