#include "controls/TEdit.h"
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TOrderEdit.h"
#include "controls/TTarnGrid.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Columns 1..6: text, number, hex, none, date box, combo box.
class GridEditing : public ::testing::Test {
protected:
    TTestWindow Window{QSize(700, 300)};
    TTarnGrid* Grid = new TTarnGrid(&Window);
    QWidget* Outside = new QWidget(&Window);
    TRecordingSink Sink;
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
        Grid->AddControls();
        for (int r = 1; r < 4; ++r) {
            Grid->Set_Cell(1, r, "abc");
            Grid->Set_Cell(2, r, "42");
            Grid->Set_Cell(3, r, "0F");
            Grid->Set_Cell(4, r, "fixed");
        }
        Grid->OnGridChanged = [this](QObject*, QWidget*, int, int, QString& Value) { Changed.push_back(Value); };
        Grid->OnGridChangedApply = [this](QObject*, int) { ++Applied; };
        ASSERT_TRUE(Window.ShowActive());
        ASSERT_TRUE(TTestWindow::Focus(Grid));
    }

    QWidget* Editor(int Col) const { return Grid->GridColumns()[Col].Properties.CellProperties.Control(); }
    void Key(Qt::Key K) { QTest::keyClick(QApplication::focusWidget(), K); TTestWindow::Pump(); }
    void Type(const QString& S) { QTest::keyClicks(QApplication::focusWidget(), S); TTestWindow::Pump(); }
    void GoTo(int Col, int Row)
    {
        Grid->SetRow(Row);
        Grid->SetCol(Col);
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
    Key(Qt::Key_Return);
    ASSERT_TRUE(Editor(1)->hasFocus());
    Type("xy");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(1, 1), "abcxy");
    EXPECT_EQ(Changed, std::vector<QString>{"abcxy"});
    EXPECT_FALSE(Editor(1)->isVisible());
    EXPECT_TRUE(Grid->hasFocus());
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_TRUE(Grid->CellChanged());

    // the last column wraps to the first of the next row; the row change applies once
    GoTo(6, 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 2);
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
    Grid->SetRow(2);
    EXPECT_EQ(Applied, 0);

    // an edit started by typing emptied the cell: Escape leaves it empty
    GoTo(1, 2);
    Type("q");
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
    EXPECT_EQ(number->text().trimmed(), "7");
    Key(Qt::Key_Escape);
    GoTo(2, 2);
    Type("x");  // not a digit: the old text stays
    ASSERT_TRUE(number->isVisible());
    EXPECT_EQ(number->text().trimmed(), "42");
    // leaving the grid for another control writes the value back and applies the row
    Type("5");
    ASSERT_TRUE(TTestWindow::Focus(Outside));
    EXPECT_EQ(Grid->Cells(2, 2), "425");
    EXPECT_FALSE(number->isVisible());
    EXPECT_EQ(Applied, 1);
}

TEST_F(GridEditing, HexCellsTakeTwoDigits)
{
    GoTo(3, 1);
    Type("a");
    auto* hex = qobject_cast<QLineEdit*>(Editor(3));
    ASSERT_TRUE(hex->isVisible());
    EXPECT_EQ(hex->text(), "A");
    Type("g");  // not a hex digit
    EXPECT_EQ(hex->text(), "A");
    Type("b");
    EXPECT_FALSE(hex->isVisible());
    EXPECT_EQ(Grid->Cells(3, 1), "AB");
    EXPECT_EQ(Grid->Col(), 4);

    GoTo(3, 2);
    Key(Qt::Key_F2);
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
    EXPECT_EQ(Sink.Beeps, std::vector<unsigned>{0});
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Col(), 5);

    GoTo(1, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->Cells(1, 1), "");
    EXPECT_EQ(Changed, std::vector<QString>{""});
    EXPECT_TRUE(Grid->CellChanged());
}

TEST_F(GridEditing, ShowVetoAndNotEditableGridOpenNothing)
{
    Grid->OnGridShowControl = [](QObject*, QWidget*, int, int, bool& Show) { Show = false; };
    GoTo(1, 1);
    Key(Qt::Key_F2);
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_FALSE(Editor(1)->isVisible());
    Grid->OnGridShowControl = nullptr;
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
    Type("16");
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(5, 1), "16.03.2024");

    auto* combo = qobject_cast<TGridComboBox*>(Editor(6));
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
    Key(Qt::Key_Down);
    EXPECT_EQ(selects, 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid->Cells(6, 1), "Var");
}

}  // namespace
