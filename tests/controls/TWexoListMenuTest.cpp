/*
 * Checks a vertical list menu of fixed-height items: which item a point hits, how a press selects
 * and acts, which colours are painted and how buttons inside an item behave. The fixture shows a
 * menu of five items and records two events: the question asked before the selection changes,
 * answered by Allow, and the action that follows. Presses go through real mouse events, with a
 * move first, and colours are read from a freshly painted page. The last test works on a menu
 * without a window.
 */
#include "controls/TWexoListMenu.h"
#include "core/TGraphic.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
struct MenuFixture : ::testing::Test {
    TTestWindow Window{QSize(300, 300)};
    TWexoListMenu* Menu = nullptr;
    std::vector<int> Actions, Asked;
    // The answer given to each question. Setting it to false makes the handler veto a change of
    // selection.
    bool Allow = true;

    void SetUp() override
    {
        Menu = new TWexoListMenu(&Window);
        Menu->move(0, 0);
        Menu->resize(200, 250);
        Menu->BeginUpdate();
        for (const char* c : {"Cihazlar", "Kapılar", "Kişiler", "Raporlar", "İzleme"})
            Menu->MenuItems().Add(QString::fromUtf8(c), nullptr);
        Menu->EndUpdate();
        Menu->OnMenuAction = [this](QObject*, int i) { Actions.push_back(i); };
        Menu->OnMenuChaning = [this](QObject*, int i, bool& Change) {
            Asked.push_back(i);
            Change = Allow;
        };
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // window that was not shown.
        ASSERT_TRUE(Window.ShowActive());
    }
    // Item i's middle; moves the mouse there first, as a hand would.
    QPoint Item(int i) const { return QPoint(100, Menu->Get_Top(i) + 18); }
    void Press(QPoint p)
    {
        QTest::mouseMove(Menu, p);
        QTest::mousePress(Menu, Qt::LeftButton, {}, p);
        QTest::mouseRelease(Menu, Qt::LeftButton, {}, p);
    }
    // Paints anew on every call, so the pixel shows the hover and selection state of that moment.
    QRgb At(QPoint p) const { return Menu->PaintPage().pixel(p); }
};
}

// Items start every 39 pixels and the row at top plus 36 still hits, so item 4 answers from 156 to
// 192. The item's QRect is one row shorter: it covers 78 to 113 for item 2, while 114 hits as
// well.
TEST_F(MenuFixture, ItemsAndGapsHitByRow)
{
    // 36 high, 3 apart: item 2 spans 78..114
    const std::pair<int, int> cases[] = {{0, 0}, {-1, -1}, {78, 2}, {114, 2}, {115, -1}, {116, -1},
                                         {117, 3}, {192, 4}, {193, -1}, {1000, -1}};
    for (auto [y, hit] : cases)
        EXPECT_EQ(Menu->Get_Active_Index(50, y), hit) << y;
    EXPECT_EQ(Menu->Get_Item_Info(2), QRect(0, 78, 200, 36));
}

TEST_F(MenuFixture, SelectIndexIsClampedWithoutEvents)
{
    // Too large an index becomes the last item, 4, and any negative one becomes -1, meaning no
    // selection. In an empty menu the last index is itself -1, so 3 ends there too.
    const std::pair<int, int> cases[] = {{7, 4}, {2, 2}, {-3, -1}, {4, 4}};
    for (auto [set, got] : cases) {
        Menu->SetSelectIndex(set);
        EXPECT_EQ(Menu->SelectIndex(), got);
    }
    EXPECT_TRUE(Actions.empty());
    TWexoListMenu empty;
    empty.SetSelectIndex(3);
    EXPECT_EQ(empty.SelectIndex(), -1);
}

TEST_F(MenuFixture, PressAsksSelectsAndActsAndVetoKeepsEverything)
{
    Press(Item(1));
    EXPECT_EQ(Asked, std::vector<int>{1});
    EXPECT_EQ(Actions, std::vector<int>{1});
    EXPECT_EQ(Menu->SelectIndex(), 1);
    // the selected item again: acts again without asking
    Press(Item(1));
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Actions, (std::vector<int>{1, 1}));
    Allow = false;
    const QImage before = Menu->PaintPage();
    Press(Item(3));
    // The vetoed press was asked about, but neither the action nor the selection followed.
    EXPECT_EQ(Asked, (std::vector<int>{1, 3}));
    EXPECT_EQ(Actions.size(), 2u);
    EXPECT_EQ(Menu->SelectIndex(), 1);
    Allow = true;
    // a press between two items chooses nothing and reports nothing
    Press(QPoint(100, Menu->Get_Bottom(0) + 2));
    EXPECT_EQ(Menu->SelectIndex(), 1);
    EXPECT_EQ(Actions.size(), 2u);
    (void)before;
}

TEST_F(MenuFixture, HoverSelectedAndPlainItemsTakeTheirColours)
{
    // a point just inside the border, where the gradient starts
    auto start = [&](int i) { return QColor(At(QPoint(2, Menu->Get_Top(i) + 10))); };
    // Allows a difference of up to 3 per channel, because the gradient has already moved a little
    // from its start colour at x 2.
    auto near = [](QColor a, TColor b) {
        const QColor q = ColorToQColor(b);
        return std::abs(a.red() - q.red()) < 4 && std::abs(a.green() - q.green()) < 4 && std::abs(a.blue() - q.blue()) < 4;
    };
    const TMenuSettings& s = Menu->Menu_Settings();
    EXPECT_TRUE(near(start(0), s.Begin_Default_Color()));
    QTest::mouseMove(Menu, Item(2));
    EXPECT_EQ(Menu->ActiveIndex(), 2);
    EXPECT_TRUE(near(start(2), s.Begin_MouseEnter_Color()));
    // The colour depends on two states together: selected and hovered gives the mouse-down colour,
    // selected alone the selected colour, hovered alone the mouse-enter colour.
    Press(Item(2));
    EXPECT_TRUE(near(start(2), s.Begin_MouseDown_Color()));  // selected and under the mouse
    QTest::mouseMove(Menu, Item(0));
    EXPECT_TRUE(near(start(2), s.Begin_Selected_Color()));
    EXPECT_TRUE(near(start(0), s.Begin_MouseEnter_Color()));
    // the border and the gaps
    EXPECT_EQ(QColor(At(QPoint(0, Menu->Get_Top(1)))), ColorToQColor(s.PenColor()));
    EXPECT_EQ(QColor(At(QPoint(50, Menu->Get_Bottom(1) + 1))), ColorToQColor(clWhite));
    // Delivered directly and handled before sendEvent returns, so the hover must be gone on the
    // next line.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Menu, &leave);
    EXPECT_EQ(Menu->ActiveIndex(), -1);
}

TEST_F(MenuFixture, DoubleClickActsOnceAndReportsOnce)
{
    int dbl = 0;
    Menu->OnDblClick = [&](QObject*) { ++dbl; };
    // as the platform delivers it: press, release, double click, release
    QTest::mouseMove(Menu, Item(4));
    QTest::mouseClick(Menu, Qt::LeftButton, {}, Item(4));
    // A second press on a selected item normally acts again. The double click must not count as
    // such a press, nor may the release after it, so Actions holds 4 just once.
    QTest::mouseDClick(Menu, Qt::LeftButton, {}, Item(4));
    QTest::mouseRelease(Menu, Qt::LeftButton, {}, Item(4));
    EXPECT_EQ(Actions, std::vector<int>{4});
    EXPECT_EQ(dbl, 1);
}

TEST_F(MenuFixture, ItemButtonsToggleAndMayLeaveTheSelectionAlone)
{
    TImageList images(16, 16);
    for (int i = 0; i < 3; ++i) {
        QImage pm(16, 16, QImage::Format_ARGB32);
        pm.fill(QColor::fromHsv(i * 100, 255, 255));
        images.Add(pm);
    }
    Menu->SetImages(&images);
    auto* b = Menu->MenuItems()[2]->Buttons().Add();
    // The rectangle is relative to the item. The point used below is 178 across and 18 below the
    // item's top, which is 8 pixels into the button both ways.
    b->Rect = QRect(170, 10, 16, 16);
    b->UpImageIndex = 0;
    b->DownImageIndex = 1;
    std::vector<std::pair<int, int>> clicks;
    b->OnClick = [&](QObject*, int m, int bi) { clicks.emplace_back(m, bi); };
    // With this off, a press on the button raises only the button's own click: the item is neither
    // selected nor acted on.
    Menu->Menu_Settings().CallMenuActionBeforeImageButtonClick = false;
    const QPoint on(178, Menu->Get_Top(2) + 18);
    QTest::mouseMove(Menu, on);
    EXPECT_EQ(Menu->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Menu->Get_Button_Index(2, on.x(), on.y()), 0);
    Press(on);
    EXPECT_TRUE(Actions.empty());
    EXPECT_EQ(Menu->SelectIndex(), -1);
    EXPECT_EQ(b->Status, TWexoListMenu::mibsPressed);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}}));
    // The pressed button shows its DownImageIndex picture, so its middle pixel must match the
    // middle of image 1.
    EXPECT_EQ(QColor(At(QPoint(178, Menu->Get_Top(2) + 18))), images.Get(1).pixelColor(8, 8));
    Menu->Menu_Settings().CallMenuActionBeforeImageButtonClick = true;
    // The second press toggles the button back to mibsNone, and now the item's action runs as
    // well.
    Press(on);
    EXPECT_EQ(Actions, std::vector<int>{2});
    EXPECT_EQ(b->Status, TWexoListMenu::mibsNone);
    QTest::mouseMove(Menu, Item(0));
    EXPECT_NE(Menu->cursor().shape(), Qt::PointingHandCursor);
}

TEST(TWexoListMenu, AutoSizeAndCaptionsAndSettingsCopy)
{
    TWexoListMenu menu;
    menu.SetMenu_Captions({"A", "B", "C", "D"});
    // Loaded turns the captions into items, each with its own position as ImageIndex.
    menu.Loaded();
    ASSERT_EQ(menu.MenuItems().Count(), 4);
    EXPECT_EQ(menu.MenuItems()[3]->ImageIndex, 3);
    menu.Menu_Settings().SetItemHeight(25);
    menu.Menu_Settings().SetSatirlar_Arasi_Bosluk(0);
    menu.SetMenuAutoSize(true);
    // Four items of 25 without gaps make 100.
    EXPECT_EQ(menu.height(), 100);
    menu.Menu_Settings().SetItemHeight(36);
    menu.Menu_Settings().SetSatirlar_Arasi_Bosluk(3);
    // Fits the height to the changed settings: four items of 36 and three gaps of 3 make 144 + 9 =
    // 153. There is no gap after the last item.
    menu.SetSize();
    EXPECT_EQ(menu.height(), 153);
    menu.SetSelectIndex(3);
    // Clearing the items empties the captions too but leaves the selected index at 3. Painting
    // must cope with an index that has no item.
    menu.MenuItems().Clear();
    EXPECT_TRUE(menu.Menu_Captions().isEmpty());
    EXPECT_EQ(menu.SelectIndex(), 3);  // stale, highlights nothing
    menu.PaintPage();

    TMenuSettings other;
    other.SetItemHeight(20);
    other.SetPenColor(clRed);
    other.SetBegin_MouseDown_Color(clRed);
    other.SetBegin_Default_Color(clLime);
    // Not everything is taken over: item height and default colour are copied, while the pen
    // colour and the mouse-down colour keep the menu's own values.
    menu.SetMenu_Settings(other);
    EXPECT_EQ(menu.Menu_Settings().ItemHeight(), 20);
    EXPECT_EQ(menu.Menu_Settings().Begin_Default_Color(), clLime);
    EXPECT_EQ(menu.Menu_Settings().PenColor(), clNavy);
    EXPECT_EQ(menu.Menu_Settings().Begin_MouseDown_Color(), 0x1D9AEFu);
}
