/*
 * Tests a list view whose cells are edited in place with shared editors: a text box, a masked edit
 * and a combo box. The owner's event picks the editor for each cell. F2, Enter or a double click
 * opens it, and Enter, an arrow key or loss of focus writes the text back into the row and reports
 * a change. The fixture supplies four rows and lets a test choose editors through Types and read
 * the reports from Changes. The remaining tests cover selection, dragging rows, scrolling and
 * tooltips for cut text.
 */
#include "controls/TWexoListView.h"
#include "core/tarnStr.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using LV = TWexoListView;

// Counts its own destruction.
struct Tracked {
    // The counter must outlive every Tracked that points to it. The drop test clears the view
    // before its local counter goes out of scope.
    int* Gone;
    explicit Tracked(int* G) : Gone(G) {}
    ~Tracked() { ++*Gone; }
};

struct ListFixture : ::testing::Test {
    TTestWindow Window{QSize(420, 300)};
    LV* View = nullptr;
    // Indexed by sub-item, which is one less than the column, as column 0 shows the caption. By
    // default only sub-item 1, in column 2, can be edited.
    std::vector<LV::TDataType> Types{LV::dtNone, LV::dtTextBox, LV::dtNone};
    // Pairs of row index and the cell's text after the change.
    std::vector<std::pair<int, QString>> Changes;

    void SetUp() override
    {
        View = new LV(&Window);
        View->setGeometry(0, 0, 420, 300);
        // the last sub-item has no column of its own
        View->SetColumns({{"Ad", 100}, {"Kart", 100}, {"Not", 100}});
        for (int i = 0; i < 4; ++i) {
            TListItem* it = View->Add();
            it->Caption = QString("satır %1").arg(i);
            it->SubItems = {QString("k%1").arg(i), QString("n%1").arg(i), QString("g%1").arg(i)};
        }
        View->OnBeforeShowDataControl = [this](QObject*, LV::TSubItem& s, bool&) {
            // A sub-item beyond the end of Types gets no editor. A negative index is covered as
            // well, since it turns into a huge size_t.
            s.DataType = size_t(s.SubIndex) < Types.size() ? Types[size_t(s.SubIndex)] : LV::dtNone;
        };
        View->OnDataChanged = [this](QObject*, LV::TSubItem& s) {
            // Reads the text from the row and not from the editor, so a recorded entry also proves
            // that the write came before the event.
            Changes.emplace_back(s.ItemIndex, s.ListItem->SubItems[s.SubIndex]);
        };
        ASSERT_TRUE(Window.ShowActive());
        ASSERT_TRUE(TTestWindow::Focus(View));
    }
    QLineEdit* TextBox() const { return View->InputControl().TextBox; }
};
}

TEST_F(ListFixture, SelectClampsAndReportsThePriorIndex)
{
    std::vector<std::pair<int64_t, int64_t>> changes;
    View->OnItemIndexChanged = [&](QObject*, TListItem*, int64_t p, int64_t i) { changes.emplace_back(p, i); };
    // An index past the end selects the last row and a negative one the first. Only Deselect, or
    // emptying the list, brings ItemIndex to -1.
    EXPECT_EQ(View->Select(10, false, false), View->Items()[3]);
    EXPECT_EQ(View->ItemIndex(), 3);
    EXPECT_EQ(View->Select(-2, false, true), View->Items()[0]);
    EXPECT_EQ(View->SelCount(), 1);
    EXPECT_EQ(changes, (std::vector<std::pair<int64_t, int64_t>>{{-1, 3}, {3, 0}}));
    View->Clear();
    EXPECT_EQ(View->Select(1, false, false), nullptr);
    View->Add()->SubItems = {"a"};
    View->Select(0, false, false);
    // Clear has reset the index, so the new row is reported with prior -1 and not with the 0 that
    // was selected before.
    EXPECT_EQ(changes.back(), std::make_pair(int64_t(-1), int64_t(0)));
    View->Deselect();
    EXPECT_EQ(View->ItemIndex(), -1);
    EXPECT_EQ(View->SelCount(), 0);
}

TEST_F(ListFixture, F2OpensTheNextEditableCellAndEnterWritesIt)
{
    View->Select(1, false, true);
    // The search starts at sub-item 0, which has no editor here, and goes on to sub-item 1.
    QTest::keyClick(View, Qt::Key_F2);
    ASSERT_EQ(View->ShownEditor(), TextBox());
    EXPECT_EQ(View->InputControl().Item.SubIndex, 1);
    EXPECT_EQ(TextBox()->text(), "n1");
    EXPECT_TRUE(TextBox()->hasFocus());
    // Column 2 holds sub-item 1. The editor sits exactly on the cell, one pixel lower.
    EXPECT_EQ(TextBox()->geometry(), View->CellRect(1, 2).translated(0, 1));
    TextBox()->setText("yeni");
    QTest::keyClick(TextBox(), Qt::Key_Return);
    // the third cell has no editor: nothing further opens
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_EQ(View->Items()[1]->SubItems[1], "yeni");
    EXPECT_EQ(Changes, (std::vector<std::pair<int, QString>>{{1, "yeni"}}));
    EXPECT_TRUE(View->hasFocus());
}

TEST_F(ListFixture, EnterMovesOnToTheNextCellAndUpClosesTheTextBox)
{
    Types = {LV::dtTextBox, LV::dtTextBox, LV::dtTextBox};
    View->Select(2, false, true);
    QTest::keyClick(View, Qt::Key_Return);
    ASSERT_EQ(View->InputControl().Item.SubIndex, 0);
    // Enter commits and opens the next cell of the same row. The text is still the one the cell
    // had, so nothing is reported.
    QTest::keyClick(TextBox(), Qt::Key_Return);  // unchanged: written back, no event
    ASSERT_EQ(View->ShownEditor(), TextBox());
    EXPECT_EQ(View->InputControl().Item.SubIndex, 1);
    EXPECT_TRUE(Changes.empty());
    TextBox()->setText("x");
    // Up in a text box commits and closes without opening another cell. The next cell to edit goes
    // back to sub-item 0.
    QTest::keyClick(TextBox(), Qt::Key_Up);
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_EQ(View->Items()[2]->SubItems[1], "x");
    EXPECT_EQ(View->InputControl().NextSubIndex.SubIndex, 0);
}

TEST_F(ListFixture, EscapeAndLeavingCloseTheEditor)
{
    View->Select(0, false, true);
    QTest::keyClick(View, Qt::Key_F2);
    TextBox()->setText("vazgeç");
    QTest::keyClick(TextBox(), Qt::Key_Escape);
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_EQ(View->Items()[0]->SubItems[1], "n0");
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(View->InputControl().NextSubIndex.ItemIndex, 0);
    // Escape also resets where editing continues, so the F2 below searches from sub-item 0 and
    // finds sub-item 1 again.
    EXPECT_EQ(View->InputControl().NextSubIndex.SubIndex, 0);

    // losing the focus writes
    QTest::keyClick(View, Qt::Key_F2);
    TextBox()->setText("bitti");
    QWidget other(&Window);
    // Without a focus policy that accepts focus the widget would be a poor rival for the editor;
    // taking the focus is what makes the editor commit.
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    ASSERT_TRUE(TTestWindow::Focus(&other));
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_EQ(View->Items()[0]->SubItems[1], "bitti");
    EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(ListFixture, MaskedCellsTypeByTheirFormatAndAreCompletedBeforeTheyAreWritten)
{
    View->OnBeforeShowDataControl = [](QObject*, LV::TSubItem& s, bool&) {
        if (s.SubIndex == 0) {
            s.DataType = LV::dtOrderEdit;
            s.InputFormat = efTimeHrMinSec;
        }
    };
    // An empty cell lets the mask start blank, so the digits typed below fill it from the left.
    View->Items()[0]->SubItems[0] = QString();
    View->Select(0, false, true);
    QTest::keyClick(View, Qt::Key_F2);
    TOrderEdit* edit = View->InputControl().TimeEdit;
    ASSERT_EQ(View->ShownEditor(), edit);
    EXPECT_EQ(edit->EditType().InputFormat, efTimeHrMinSec);
    // Four digits fill hours and minutes. The mask supplies the colons and leaves the seconds as
    // two spaces.
    QTest::keyClicks(edit, "0930");
    ASSERT_EQ(edit->text(), "09:30:  ");
    // The expected text comes from the same completion function the edit uses. The check below
    // makes sure that it really alters the half-filled text, as otherwise the test could not tell
    // a completed write from a raw one.
    const QString completed = TOrderEdit::CompleteOnExit("09:30:  ", efTimeHrMinSec);
    ASSERT_NE(completed, "09:30:  ");

    QWidget other(&Window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    ASSERT_TRUE(TTestWindow::Focus(&other));
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_EQ(View->Items()[0]->SubItems[0], completed);
    EXPECT_EQ(Changes, (std::vector<std::pair<int, QString>>{{0, completed}}));
}

TEST_F(ListFixture, ComboKeepsItsArrowsAndDoubleClickOpensTheCell)
{
    Types = {LV::dtComboBox, LV::dtNone, LV::dtNone};
    View->OnAfterShowDataControl = [](QObject*, LV::TSubItem& s) {
        // The cast holds because Types gives an editor to sub-item 0 only, and that editor is the
        // combo box.
        auto* combo = static_cast<QComboBox*>(s.DataControl);
        combo->clear();
        // Adding to an emptied combo makes its first entry current. That is k0, the cell's own
        // text, so one press of Down leads to the second entry.
        combo->addItems({"k0", "Yönetim", "Misafir"});
    };
    const QPoint cell = View->CellRect(0, 1).center();
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, cell);
    QComboBox* combo = View->InputControl().ComboBox;
    ASSERT_EQ(View->ShownEditor(), combo);
    // Down picks the next entry here. In the combo the arrows belong to the list of choices and do
    // not close the editor, as Up does in the text box.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(View->ShownEditor(), combo);
    EXPECT_EQ(combo->currentText(), "Yönetim");
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(View->Items()[0]->SubItems[0], "Yönetim");
    // the first column has no sub-item: a double click there opens nothing
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, View->CellRect(0, 0).center());
    EXPECT_EQ(View->ShownEditor(), nullptr);
}

TEST_F(ListFixture, NoEditorWithoutTheOwnersEventOrWhenCancelled)
{
    // Without this handler no cell has a type, so F2, Enter and a double click all leave the view
    // without an editor.
    View->OnBeforeShowDataControl = nullptr;
    View->Select(0, false, true);
    QTest::keyClick(View, Qt::Key_F2);
    QTest::keyClick(View, Qt::Key_Return);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, View->CellRect(0, 2).center());
    EXPECT_EQ(View->ShownEditor(), nullptr);
    View->OnBeforeShowDataControl = [](QObject*, LV::TSubItem& s, bool& Cancel) {
        s.DataType = LV::dtTextBox;
        Cancel = true;
    };
    // True does not mean that an editor is open, as the owner cancelled it. False is returned for
    // a cell that does not exist: sub-item 3 of three, or row 9 of four.
    EXPECT_TRUE(View->ShowDataControl(0, 1));
    EXPECT_EQ(View->ShownEditor(), nullptr);
    EXPECT_FALSE(View->ShowDataControl(0, 3));  // past the sub-items
    EXPECT_FALSE(View->ShowDataControl(9, 0));
}

TEST_F(ListFixture, DroppedRowsMoveWithTheirObjects)
{
    int gone = 0;
    View->Clear();
    for (const char* c : {"a", "b", "c", "d"})
        View->Add(new Tracked(&gone))->Caption = c;
    View->MultiSelect = true;
    View->Items()[0]->SetSelected(true);
    View->Items()[2]->SetSelected(true);
    std::vector<std::pair<int, int>> moves;
    View->OnMoveItem = [&](QObject*, int s, int d) { moves.emplace_back(s, d); };
    bool ownerDropped = false;
    View->OnDragDrop = [&](QObject*, QObject*, int, int) { ownerDropped = true; };
    View->SetDragItems(true);
    // The view accepts only itself as the drag source.
    EXPECT_TRUE(View->DragOver(View, 10, 10));
    QObject stranger;
    EXPECT_FALSE(View->DragOver(&stranger, 10, 10));
    // Both selected rows go to the end, one after the other. Moving a from 0 to 3 gives b, c, d,
    // a. That puts c at index 1, so the second move is 1 to 3 and gives b, d, a, c.
    View->DragDrop(View, 10, 280);  // empty space below the rows
    QStringList order;
    for (int i = 0; i < View->Items().Count(); ++i)
        order << View->Items()[i]->Caption;
    EXPECT_EQ(order, (QStringList{"b", "d", "a", "c"}));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
    EXPECT_EQ(gone, 0);  // moved rows keep their objects
    // The selection travels with the rows: a and c are still selected at their new places, 2 and
    // 3.
    EXPECT_TRUE(View->Items()[2]->Selected());
    EXPECT_TRUE(View->Items()[3]->Selected());
    EXPECT_FALSE(ownerDropped);
    View->SetDragItems(false);
    // With row dragging switched off the same drop goes to the owner's handler and moves nothing
    // by itself.
    View->DragDrop(View, 10, 10);
    EXPECT_TRUE(ownerDropped);

    // rows free their objects when they go, not only with the view
    View->Items().Delete(0);
    EXPECT_EQ(gone, 1);
    View->Clear();
    EXPECT_EQ(gone, 4);
}

TEST_F(ListFixture, ScrollsCanBeStoppedByTheOwner)
{
    // With the fixture's four this makes 44 rows, more than the 300 pixel high view can show, so
    // the bar has a range to scroll.
    for (int i = 0; i < 40; ++i)
        View->Add()->Caption = QString::number(i);
    TTestWindow::Pump();
    int vertical = 0;
    bool stop = true;
    View->OnScrollVertical = [&](QObject*, bool&) { ++vertical; };
    View->OnScroll = [&](QObject*, TScrollBarKind k, bool& Cancel) {
        EXPECT_EQ(k, sbVertical);
        Cancel = stop;
    };
    QScrollBar* bar = View->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 0);
    stop = false;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 1);
    // OnScrollVertical came for both attempts, the stopped one included, so it is no proof that
    // the view moved.
    EXPECT_EQ(vertical, 2);
}

namespace {
TEST_F(ListFixture, TheMaskedEditKeepsTheCellsLimits)
{
    // Created before any typing so that it can record the beeps.
    TRecordingSink sink;
    View->OnBeforeShowDataControl = [&](QObject*, LV::TSubItem& s, bool&) {
        s.DataType = s.SubIndex == 1 ? LV::dtOrderEdit : LV::dtNone;
        s.InputFormat = efNumber;
        s.MaxValue = 99;
    };
    auto* edit = qobject_cast<TOrderEdit*>(View->InputControl().TimeEdit);
    // Confirms that the shared edit really is a TOrderEdit before its pointer is used.
    ASSERT_NE(edit, nullptr);

    View->Items()[0]->SubItems[1] = "";
    View->Select(0, false, true);
    QTest::keyClick(View, Qt::Key_F2);
    ASSERT_EQ(View->ShownEditor(), edit);
    // 1 and 12 stay within 99, but 123 does not. The last key is refused with a single beep and
    // the edit keeps 12.
    QTest::keyClicks(edit, "123");  // the third digit breaks the limit
    EXPECT_EQ(sink.Beeps, std::vector<unsigned>{0});
    QTest::keyClick(edit, Qt::Key_Return);
    // Trimmed, so that blanks around the number in the stored text do not matter.
    EXPECT_EQ(tarnStr::Trim(View->Items()[0]->SubItems[1]), "12");
}
}  // namespace

// A cell too narrow for its text shows it cut with "…" and whole as the tooltip; one that
// fits shows no tooltip of its own.
TEST_F(ListFixture, ACutCellShowsItsWholeTextAsTooltip)
{
    View->Items()[1]->SubItems[0] = "<Bilinmiyor> PNL-1616 uzun model adı";
    TTestWindow::Grab(View->viewport()); // paints
    // Sends the tooltip request straight to the viewport, without waiting for a resting mouse. The
    // text is read before hiding, and the wait until the tooltip is gone keeps one hover from
    // being mistaken for the next. An empty result means none appeared within a second.
    auto hover = [&](int Row, int Col) {
        const QPoint at = View->CellRect(Row, Col).center();
        QHelpEvent help(QEvent::ToolTip, at, View->viewport()->mapToGlobal(at));
        QApplication::sendEvent(View->viewport(), &help);
        const bool shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1000);
        const QString text = shown ? QToolTip::text() : QString();
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        return text;
    };
    // The whole text must come back unchanged, angle brackets included.
    EXPECT_EQ(hover(1, 1), "<Bilinmiyor> PNL-1616 uzun model adı");
    // This cell holds k2, which fits its 100 pixel column.
    EXPECT_EQ(hover(2, 1), "");
    TTestWindow::SavePng(&Window, "TWexoListView_CutCell");
}
