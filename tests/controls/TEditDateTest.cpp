#include "controls/TEditDate.h"
#include "core/tarnZaman.h"
#include "tests/core/FakeClock.h"
#include "tests/support/TTestWindow.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DateBox : public ::testing::Test {
protected:
    FakeClock Clock{tarnZaman::EncodeDateTime(2024, 3, 5, 14, 7, 59)};
    TTestWindow Window;
    TEditDate* Box = new TEditDate(&Window);
    QWidget* Other = new QWidget(&Window);
    TEditTarih* Edit = Box->Edit();
    int Changes = 0;

    void SetUp() override
    {
        Box->move(10, 10);
        Other->setGeometry(10, 60, 20, 20);
        Other->setFocusPolicy(Qt::StrongFocus);
        Box->OnChange = [this](QObject* Sender) {
            EXPECT_EQ(Sender, Box);
            ++Changes;
        };
        ASSERT_TRUE(Window.ShowActive());
        ASSERT_TRUE(TTestWindow::Focus(Other));
    }
};

TEST_F(DateBox, DigitsOverwriteInPlaceAndTheCaretJumpsSeparators)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->text(), "  .  .    ");
    const int carets[] = {1, 3, 4, 6, 7, 8, 9, 0};
    const QString digits = "15032024";
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClicks(Edit, digits.mid(i, 1));
        EXPECT_EQ(Edit->cursorPosition(), carets[i]) << i;
        QTest::keyClicks(Edit, "a-");  // refused
    }
    EXPECT_EQ(Edit->text(), "15.03.2024");
    EXPECT_EQ(Changes, 8);
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Box->Date(), tarnZaman::EncodeDateTime(2024, 3, 15));
    // a digit typed just before a separator belongs after it
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClick(Edit, Qt::Key_Right);
    QTest::keyClick(Edit, Qt::Key_Right);
    QTest::keyClicks(Edit, "1");
    EXPECT_EQ(Edit->text(), "15.13.2024");
    EXPECT_EQ(Edit->cursorPosition(), 4);
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClicks(Edit, "9");  // past the year: nowhere to put it
    EXPECT_EQ(Edit->text(), "15.13.2024");

    Box->SetAyirac(u'/');
    EXPECT_EQ(Edit->text(), "15/13/2024");
    Changes = 0;
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_EQ(Edit->text(), "  /  /    ");
    EXPECT_EQ(Box->Value(), "");
    EXPECT_EQ(Changes, 1);
}

// Select-all, then the digits: the whole date is written from its first place, wherever
// the caret was.
TEST_F(DateBox, SelectAllThenDigitsWritesTheWholeDate)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 15));
    ASSERT_TRUE(TTestWindow::Focus(Box));
    for (Qt::Key caret : {Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(Edit, caret);
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Edit->selectedText(), Edit->text());
        QTest::keyClicks(Edit, "01012022");
        EXPECT_EQ(Edit->text(), "01.01.2022");
        EXPECT_EQ(Box->Date(), tarnZaman::EncodeDateTime(2022, 1, 1));
        Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 15));
    }
}

TEST_F(DateBox, LeavingNormalisesOrClears)
{
    struct Case {
        QString Keys;
        QString Left;
    };
    const Case cases[] = {{"31022024", ""}, {"15", ""}, {"01032024", "01.03.2024"}, {"0103", "01.03.2000"}};
    for (const Case& c : cases) {
        Box->SetDate(0);
        ASSERT_TRUE(TTestWindow::Focus(Edit));
        QTest::keyClicks(Edit, c.Keys);
        ASSERT_TRUE(TTestWindow::Focus(Other));
        EXPECT_EQ(Edit->text(), c.Left) << c.Keys.toStdString();
        EXPECT_EQ(Box->Value(), c.Left);
    }
    Changes = 0;
    Box->SetValue("7.4.2023");
    EXPECT_EQ(Edit->text(), "07.04.2023");
    EXPECT_EQ(Changes, 1);
    Box->SetDateTime(tarnZaman::EncodeDateTime(2023, 4, 8, 6, 30));
    EXPECT_EQ(Box->DateTime(), tarnZaman::EncodeDateTime(2023, 4, 8, 6, 30));
}

TEST_F(DateBox, EmptyDatePointsThePickerAtToday)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2020, 1, 2));
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2020, 1, 2));
    Changes = 0;
    Box->SetDate(0);
    EXPECT_EQ(Edit->text(), "");
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2024, 3, 5));
    EXPECT_EQ(Changes, 0);
    Box->Picker()->SetDate(tarnZaman::EncodeDateTime(2019, 1, 1));
    ASSERT_TRUE(TTestWindow::Focus(Edit));
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2024, 3, 5));
}

TEST_F(DateBox, ChoosingInTheCalendarWritesTheTextOnceAndReturnsFocus)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 1));
    Changes = 0;
    QTest::mouseClick(Box->Picker(), Qt::LeftButton);
    QCalendarWidget* calendar = Box->Picker()->Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
    calendar->setSelectedDate(QDate(2024, 3, 15));
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    TTestWindow::Pump();
    EXPECT_EQ(Box->Picker()->Calendar(), nullptr);
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Changes, 1);
    // the offscreen platform leaves no window active after a popup; the desktop's manager does
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit->hasFocus(); }, 5000));

    // closing without a choice changes nothing
    Box->Picker()->DropDown();
    Box->Picker()->Calendar()->close();
    TTestWindow::Pump();
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Changes, 1);
}

TEST_F(DateBox, WidthFollowsTheFont)
{
    auto expected = [&] { return QFontMetrics(Edit->font()).horizontalAdvance("000.00.0000") + 5 + 19; };
    EXPECT_EQ(Box->width(), expected());
    int sizes = 0;
    Box->OnSize = [&](QObject*) { ++sizes; };
    QFont f = Box->font();
    f.setPointSize(f.pointSize() + 6);
    Box->setFont(f);
    EXPECT_EQ(Box->width(), expected());
    EXPECT_EQ(Box->Picker()->x(), Edit->width() - 1);
    EXPECT_GE(sizes, 1);
    // in a row of a layout it takes its own width: no empty box beside the picker
    QWidget row;
    auto* l = new QHBoxLayout(&row);
    auto* inRow = new TEditDate(&row);
    l->addWidget(inRow);
    l->addStretch(1);
    row.resize(600, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(inRow->width(), inRow->Edit()->width() + 19);
    EXPECT_EQ(inRow->width(), inRow->sizeHint().width());
}

}  // namespace
