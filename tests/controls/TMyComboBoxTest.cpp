/*
 * Drives three kinds of combo box with real key, wheel and focus events, then compares the index
 * and text they end with and the handlers that ran. The handlers write to locals of the test, so a
 * list of strings or a counter shows which calls came and in what order. Keys reach a box only
 * once its window is shown and the box has the focus, so those tests assert both first. The text
 * matching and automatic item tests call the box directly and need no window.
 */
#include "controls/TMyComboBox.h"
#include "platform/TKeyAdapter.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The first Down goes from item 0 to 1 but reports -1 as the prior item, as filling the list is no
// choice by the user. The second goes from 1 to 2 and reports 1. After the event the stored prior
// has moved on to 2, the item just chosen.
TEST(MyComboBox, SelectionReportsThePriorItemAndSetValueIsExact)
{
    TTestWindow w;
    auto* box = new TMyComboBox(&w);
    box->addItems({"A", "B", "C"});
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(box));
    std::vector<std::string> calls;
    box->OnSelect = [&](QObject*) { calls.push_back("select " + std::to_string(box->ItemIndex())); };
    box->OnSelected = [&](QObject*, int Prior) { calls.push_back("selected prior " + std::to_string(Prior)); };

    ASSERT_EQ(box->ItemIndex(), 0);
    QTest::keyClick(box, Qt::Key_Down);  // B
    EXPECT_EQ(calls, (std::vector<std::string>{"select 1", "selected prior -1"}));
    calls.clear();
    QTest::keyClick(box, Qt::Key_Down);  // C
    EXPECT_EQ(calls, (std::vector<std::string>{"select 2", "selected prior 1"}));
    EXPECT_EQ(box->PriorItemIndex(), 2);

    calls.clear();
    // SetValue returns the index it found; on a miss it returns -1 and the selection stays at 2.
    EXPECT_EQ(box->SetValue("b"), -1);  // exact comparison
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->SetValue("A"), 0);
    EXPECT_EQ(box->TextValue(), "A");
    box->SetTextValue("nothing");
    EXPECT_EQ(box->TextValue(), "A");
    EXPECT_TRUE(calls.empty());  // program choices raise no selection events
}

TEST(WexoComboBox, TextMatchesWithTurkishCasingAndBlanksIgnored)
{
    TWexoComboBox box;
    box.addItems({"İSTANBUL", "Izmir", "Ankara Merkez", "Yok"});
    struct Case {
        QString Text;
        int Index;  // 3: not matched, the selection stays
    };
    const Case cases[] = {
        {"istanbul", 0}, {"ızmir", 1}, {"ankaramerkez", 2}, {" ANKARA  merkez ", 2},
        {"izmir", 3},  // dotted i upper-cases to İ
        {"ISTANBUL", 3},
    };
    for (const Case& c : cases) {
        // Item 3 is selected anew before each case, so a text that matches nothing shows up as 3
        // and not as the result of the case before.
        box.setCurrentIndex(3);
        box.SetText(c.Text);
        EXPECT_EQ(box.ItemIndex(), c.Index) << c.Text.toStdString();
    }
    // Texts without a match add no item here, since the automatic text is not switched on.
    EXPECT_EQ(box.count(), 4);
}

TEST(WexoComboBox, AutomaticTextKeepsAnUnknownTextAsItsOwnItem)
{
    TWexoComboBox box;
    box.addItems({"50", "100"});
    box.AutomaticText().Enabled = true;
    box.SetText("75");
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "75");
    EXPECT_EQ(box.ItemIndex(), 2);
    // A second unknown text overwrites the automatic item instead of adding a fourth. A text that
    // matches an ordinary item, such as "100", only moves the selection and leaves "80" in the
    // list.
    box.SetText("80");
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "80");
    box.SetText("100");
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.itemText(2), "80");

    TWexoComboBox at;
    at.addItems({"50", "100"});
    at.AutomaticText().Enabled = true;
    // Positions below -1 are held at -1.
    at.AutomaticText().SetPosition(-7);
    EXPECT_EQ(at.AutomaticText().Position(), -1);
    at.AutomaticText().SetPosition(0);
    at.SetText("25");
    EXPECT_EQ(at.itemText(0), "25");
    EXPECT_EQ(at.ItemIndex(), 0);
    at.AutomaticText().SetPosition(9);
    at.SetText("30");  // the automatic item is replaced in place
    EXPECT_EQ(at.itemText(0), "30");
    EXPECT_EQ(at.count(), 3);
}

TEST(WexoComboBox, ReadOnlyCallsTheKeyHandlersButKeepsItsSelection)
{
    TTestWindow w;
    auto* box = new TWexoComboBox(&w);
    box->addItems({"a", "b", "c"});
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(box));
    box->SetReadOnly(true);
    int downs = 0, presses = 0;
    box->OnKeyDown = [&](QObject*, uint16_t&, TShiftState) { ++downs; };
    box->OnKeyPress = [&](QObject*, QChar&) { ++presses; };
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClicks(box, "b");
    EXPECT_EQ(box->ItemIndex(), 0);
    // Both keys reach OnKeyDown, but only "b" gives a character for OnKeyPress.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(presses, 1);
    box->SetReadOnly(false);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 1);
}

TEST(GridComboBox, WheelNeverChangesTheSelection)
{
    TTestWindow w;
    auto* grid = new TGridComboBox(&w);
    auto* wexo = new TWexoComboBox(&w);
    wexo->move(0, 40);
    for (QComboBox* b : {static_cast<QComboBox*>(grid), static_cast<QComboBox*>(wexo)}) {
        b->addItems({"a", "b", "c"});
        // The middle item is selected so that a wheel step in either direction would show.
        b->setCurrentIndex(1);
    }
    wexo->SetMouseWheel(false);
    int wheels = 0;
    wexo->OnMouseWheel = [&](QObject*, TShiftState, int, QPoint, bool&) { ++wheels; };
    ASSERT_TRUE(w.ShowActive());
    for (QComboBox* b : {static_cast<QComboBox*>(grid), static_cast<QComboBox*>(wexo)}) {
        ASSERT_TRUE(TTestWindow::Focus(b));
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        // An angle of -120 is one wheel notch, which moves a plain QComboBox to its next item.
        QWheelEvent ev(at, b->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(b, &ev);
        EXPECT_EQ(b->currentIndex(), 1);
    }
    // Only the TWexoComboBox has a handler, and it still runs with the wheel switched off.
    EXPECT_EQ(wheels, 1);
}

TEST(GridComboBox, KeyPressAndExitGoToTheGridsSlots)
{
    TTestWindow w;
    auto* box = new TGridComboBox(&w);
    auto* other = new QWidget(&w);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(0, 50, 20, 20);
    box->addItems({"a", "b"});
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(box));
    std::vector<int> keys;
    int exits = 0;
    box->OnKeyPress = [&](QObject*, QChar& Key) {
        // The key is recorded before it is set to null, so Escape is in the list although the
        // handler swallows it.
        keys.push_back(Key.unicode());
        if (Key == QChar(27))
            Key = QChar();
    };
    box->OnExit = [&](QObject*) { ++exits; };
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(keys, (std::vector<int>{27, 13}));
    ASSERT_TRUE(TTestWindow::Focus(other));
    EXPECT_EQ(exits, 1);
}

}  // namespace
