/*
 * Exercises the search box together with its drop-down panel: placeholder, delayed search, keys,
 * right button and focus. SearchFixture supplies a box, a second edit to take the focus away and a
 * panel with a result list, and it collects the searched texts in Searched. Typing starts a timer
 * and opens the panel; Enter, Escape or a change of focus then ends one or both. The last two
 * tests work without the fixture, one placing the panel by itself and one putting the box into a
 * dialog.
 */
#include "controls/TTarnSearchBox.h"
#include "core/TTarnDialog.h"
#include "platform/TKeyAdapter.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
struct SearchFixture : ::testing::Test {
    TTestWindow Window{QSize(400, 300)};
    TTarnSearchBox* Box = nullptr;
    QLineEdit* Other = nullptr;
    TTarnPopupControl* Panel = nullptr;
    QListWidget* Results = nullptr;
    QStringList Searched;

    void SetUp() override
    {
        Box = new TTarnSearchBox(&Window);
        Box->setGeometry(20, 10, 200, 24);
        // long enough that a slow machine never lets it pass between two typed letters
        Box->SetSearchInterval(1000);
        Box->SearchPopup_Width = 150;
        Other = new QLineEdit(&Window);
        Other->setGeometry(20, 250, 100, 24);
        Panel = new TTarnPopupControl(&Window);
        Results = new QListWidget(Panel);
        Results->setGeometry(0, 0, 150, 100);
        Box->SetSearchDropDownMenu(Panel);
        Box->OnInvokeSearch = [this](QObject*, const QString& S) { Searched << S; };
        ASSERT_TRUE(Window.ShowActive());
        // Each test starts with the focus elsewhere, so the box is idle and shows its placeholder.
        ASSERT_TRUE(TTestWindow::Focus(Other));
    }
};
}

TEST_F(SearchFixture, PlaceholderComesAndGoesWithTheFocus)
{
    EXPECT_EQ(Box->text(), QStringLiteral("<Aranan kelimeyi giriniz>"));
    EXPECT_EQ(Box->FontColor(), 0xC0C0C0u);
    EXPECT_EQ(Box->RightButtonImageIndex(), 0);
    ASSERT_TRUE(TTestWindow::Focus(Box));
    EXPECT_EQ(Box->text(), QString());
    EXPECT_EQ(Box->FontColor(), clWindowText);
    EXPECT_EQ(Box->RightButtonImageIndex(), 2);
    EXPECT_EQ(Box->RightButtonPressedImageIndex(), 3);
    ASSERT_TRUE(TTestWindow::Focus(Other));
    EXPECT_EQ(Box->text(), QStringLiteral("<Aranan kelimeyi giriniz>"));
    EXPECT_EQ(Box->FontColor(), 0xC0C0C0u);
    // Swapping the placeholder in and out changes the text too, but must not count as typing and
    // lead to a search.
    TTestWindow::Pump();
    EXPECT_TRUE(Searched.isEmpty());
}

TEST_F(SearchFixture, QuickTypingSearchesOnceAfterTheLastLetter)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    QTest::keyClicks(Box, QStringLiteral("ali"));
    EXPECT_TRUE(Searched.isEmpty());
    EXPECT_TRUE(Box->SearchTimer().isActive());
    // The wait is far longer than the interval of one second; it returns as soon as the search has
    // come.
    QTRY_COMPARE_WITH_TIMEOUT(Searched.size(), 1, 20000);
    EXPECT_EQ(Searched[0], QStringLiteral("ali"));
    EXPECT_FALSE(Box->SearchTimer().isActive());
    // typing drops the results panel down below the box
    EXPECT_TRUE(Panel->ShowPopup());
    // Left edge as the box, top one pixel below it (10 + 24 + 1 = 35), and width from
    // SearchPopup_Width.
    EXPECT_EQ(Panel->geometry(), QRect(20, 10 + 24 + 1, 150, 100));
}

TEST_F(SearchFixture, EnterSearchesAtOnceAndEscapeClears)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    QTest::keyClicks(Box, QStringLiteral("kapi"));
    QTest::keyClick(Box, Qt::Key_Return);
    ASSERT_EQ(Searched, QStringList{QStringLiteral("kapi")});
    // Enter must also stop the timer, or the same text would be searched a second time.
    EXPECT_FALSE(Box->SearchTimer().isActive());
    EXPECT_TRUE(Panel->isVisible());
    QTest::keyClick(Box, Qt::Key_Escape);
    EXPECT_EQ(Box->text(), QString());
    EXPECT_FALSE(Panel->isVisible());
    EXPECT_FALSE(Box->SearchTimer().isActive());
}

TEST_F(SearchFixture, ThePlaceholderItselfIsNeverSearched)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    // Other letter case and a doubled space: the text is still taken for the placeholder, so
    // neither the timer nor Enter may search it.
    QTest::keyClicks(Box, QStringLiteral("<ARANAN kelimeyi  GIRINIZ>"));
    EXPECT_FALSE(Box->SearchTimer().isActive());
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_TRUE(Searched.isEmpty());
}

TEST_F(SearchFixture, ResultsPanelKeepsItsPlaceWhileItHasTheFocus)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    QTest::keyClicks(Box, QStringLiteral("a"));
    // Down hands the focus to the result list. The box loses it, yet the panel must stay because
    // the focus is now inside it.
    QTest::keyClick(Box, Qt::Key_Down);
    EXPECT_TRUE(Panel->isVisible());
    EXPECT_TRUE(Results->hasFocus());
    EXPECT_TRUE(Panel->Focused());
    // the focus moves on from the results elsewhere: the panel goes
    ASSERT_TRUE(TTestWindow::Focus(Other));
    EXPECT_FALSE(Panel->isVisible());
    EXPECT_FALSE(Panel->ShowPopup());
}

TEST_F(SearchFixture, RightButtonFindsWhileIdleAndCancelsWhileFocused)
{
    int found = 0, cancelled = 0, clicks = 0;
    Box->OnSearchFind = [&](QObject*) { ++found; };
    Box->OnSearchCancel = [&](QObject*) { ++cancelled; };
    Box->OnRightButtonClick = [&](QObject*) { ++clicks; };
    // The first click finds and also brings the focus into the box, which turns the button into
    // cancel for the second click. OnRightButtonClick comes with both, hence two clicks in the
    // end.
    QTest::mouseClick(Box->RightButton(), Qt::LeftButton);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(Box->hasFocus());
    EXPECT_EQ(Box->RightButtonImageIndex(), 2);
    QTest::keyClicks(Box, QStringLiteral("x"));
    QTest::mouseClick(Box->RightButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Box->text(), QString());
    EXPECT_FALSE(Panel->isVisible());
}

TEST(TTarnPopupControl, DropsIntoTheFormAndStaysInsideItsRightMargin)
{
    TTestWindow w(QSize(300, 200));
    auto* holder = new QWidget(&w);
    holder->setGeometry(40, 30, 250, 100);
    auto* owner = new QLineEdit(holder);
    owner->setGeometry(200, 5, 40, 20);
    // Popup() moves the panel into the window. Being declared after the window it is destroyed
    // first, so the window does not delete it a second time.
    TTarnPopupControl panel(owner);
    panel.resize(120, 60);
    panel.Popup();
    EXPECT_EQ(panel.parentWidget(), &w);
    // 240 + 120 passes 300 - 3: moved to end one pixel before the margin
    EXPECT_EQ(panel.geometry(), QRect(300 - 3 - 120 - 1, 30 + 5 + 20 + 1, 120, 60));
    // A negative left position is pulled to 0, while the 7 from the top is used as given.
    panel.Popup(-15, 7);
    EXPECT_EQ(panel.pos(), QPoint(0, 7));
    EXPECT_TRUE(panel.ShowPopup());
    // Passing true closes the panel instead of opening it.
    panel.Popup(true);
    EXPECT_FALSE(panel.ShowPopup());
    EXPECT_TRUE(panel.isHidden());
}

TEST(TTarnSearchBox, ShownResultsTakeTheFirstEscOfItsDialog)
{
    // a dialog over a main window, as the station's dialogs are
    TTestWindow owner(QSize(500, 400));
    TTarnDialog dialog(&owner);
    dialog.resize(300, 200);
    auto* box = new TTarnSearchBox(&dialog);
    box->setGeometry(10, 10, 200, 24);
    auto* panel = new TTarnPopupControl(&dialog);
    new QListWidget(panel);
    box->SetSearchDropDownMenu(panel);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(TTestWindow::Focus(box));

    QTest::keyClicks(box, QStringLiteral("ali"));
    ASSERT_TRUE(panel->ShowPopup());
    // the results drop into the dialog itself, not into the window behind it
    EXPECT_EQ(panel->parentWidget(), &dialog);
    EXPECT_TRUE(panel->isVisible());
    // While this is true Esc belongs to the box: it closes the results and the dialog stays open.
    EXPECT_TRUE(box->EscapeKeyInUse());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(panel->ShowPopup());
    EXPECT_FALSE(box->EscapeKeyInUse());

    // With the results closed the next Esc closes the dialog.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
