/*
 * Drives the monitoring dialogs and display screens as real widgets, with simulated clicks and
 * keys, and checks what they store, show and write. A modal test hands DriveModal two callbacks:
 * one opens the form through TModalRunner::Execute, the other acts on it while it is open and ends
 * it with OK, Return or cancel. The door filter tests share a fixture that builds a small door
 * tree in memory and points PORTAVO_HOME at a temporary directory, so the filter file stays out of
 * the real home. Tests that depend on monitors replace the screen list with TScreens::TOverride
 * before they create the form.
 */
#include "controls/TFormResourcesImage.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TWexoListView.h"
#include "core/TModalRunner.h"
#include "platform/TScreens.h"
#include "sync/TFormCapacityForm.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TTestWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using TDoor = TDoors::TDoor;
using TLogLib = TPDeviceLib::TLogLib;

// The second screen starts at x 1920, where the first ends, so they lie side by side without
// overlap. Their sizes differ, which lets the monitor combo box texts be told apart.
TScreens::TScreenList Two_Screens()
{
    return {{QStringLiteral("A"), QRect(0, 0, 1920, 1080), true, nullptr},
            {QStringLiteral("B"), QRect(1920, 0, 1280, 1024), false, nullptr}};
}

TScreens::TScreenList One_Screen() { return {{QStringLiteral("A"), QRect(0, 0, 1920, 1080), true, nullptr}}; }

// Clicks the check box of a list view row.
void Click_Check(TWexoListView* View, int Index)
{
    // The event is sent to the viewport, so CheckboxRect must give its rectangle in viewport
    // coordinates.
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->CheckboxRect(Index).center());
}

} // namespace

// One form object goes through three modal runs, so a later run starts from what the earlier ones
// left behind.
TEST(TFormMonitoringLogFilterTest, OkTakesTheChecksAndCancelForgetsThem)
{
    TFormMonitoringLogFilter f;
    // Event numbers run from 0 to LastEvent inclusive, which is why the list must hold LastEvent +
    // 1 rows.
    for (int e = 0; e <= TLogLib::LastEvent; ++e)
        EXPECT_TRUE(f.Event_Allowed(uint8_t(e))) << e;
    EXPECT_TRUE(f.Check_Tum_Loglar->isChecked());

    // untick event 3, OK
    EXPECT_EQ(DriveModal<TFormMonitoringLogFilter>([&] { TModalRunner::Execute(f); },
                                                   [&](TFormMonitoringLogFilter& d) {
                                                       // Rows stand in event order from 0, so row 3 is
                                                       // event 3. A failed ASSERT_EQ leaves only this
                                                       // lambda, not the whole test.
                                                       ASSERT_EQ(d.ListView_Loglar->Items().Count(), TLogLib::LastEvent + 1);
                                                       Click_Check(d.ListView_Loglar, 3);
                                                       EXPECT_FALSE(d.ListView_Loglar->Items()[3]->Checked());
                                                       TTestWindow::SavePng(&d, "monitor_log_filter");
                                                       // Return goes to the dialog and not to a button, so
                                                       // the Accepted result depends on the dialog's own
                                                       // key handling.
                                                       QTest::keyClick(&d, Qt::Key_Return);
                                                   }),
              QDialog::Accepted);
    EXPECT_FALSE(f.Event_Allowed(3));
    EXPECT_TRUE(f.Event_Allowed(4));

    // untick event 5, İptal: the earlier choice stays and the list shows it again
    EXPECT_EQ(DriveModal<TFormMonitoringLogFilter>([&] { TModalRunner::Execute(f); },
                                                   [&](TFormMonitoringLogFilter& d) {
                                                       EXPECT_FALSE(d.ListView_Loglar->Items()[3]->Checked());
                                                       Click_Check(d.ListView_Loglar, 5);
                                                       QTest::mouseClick(d.Btn_Iptal, Qt::LeftButton);
                                                   }),
              QDialog::Rejected);
    EXPECT_TRUE(f.Event_Allowed(5));
    EXPECT_FALSE(f.Event_Allowed(3));
    DriveModal<TFormMonitoringLogFilter>([&] { TModalRunner::Execute(f); }, [&](TFormMonitoringLogFilter& d) {
        // Row 5 was left unticked when the previous run was cancelled; seeing it ticked shows that
        // the list is set again from the accepted choice.
        EXPECT_TRUE(d.ListView_Loglar->Items()[5]->Checked());
        // "Tüm Loglar" off unticks every event
        QTest::mouseClick(d.Check_Tum_Loglar, Qt::LeftButton);
        QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
    });
    for (int e = 0; e <= TLogLib::LastEvent; ++e)
        EXPECT_FALSE(f.Event_Allowed(uint8_t(e))) << e;
}

// In memory: P plan; R1 region with D1 and D2; R2 region with D3.
class TDoorFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // The variable belongs to the whole process, so TearDown has to unset it or later tests
        // would inherit a path to a deleted directory.
        qputenv("PORTAVO_HOME", Home.path().toUtf8());
        // Parents come first because Add needs their pointers. The codes are distinct across plan,
        // regions and doors, since a line of the filter file names its node by code alone.
        P = Add(nullptr, TDoors::gtPlan, "Plan", 1);
        R1 = Add(P, TDoors::gtDoorGroup, "Bölge 1", 2);
        D1 = Add(R1, TDoors::gtDoor, "Ana Giriş", 3);
        D2 = Add(R1, TDoors::gtDoor, "Arka Çıkış", 5);
        R2 = Add(P, TDoors::gtDoorGroup, "Bölge 2", 7);
        D3 = Add(R2, TDoors::gtDoor, "Otopark", 8);
        Filter = std::make_unique<TFormMonitoringDoorFilter>(Doors);
        // Filling must follow the Add calls, because the tree is built from the nodes that Doors
        // holds at that moment.
        Filter->Fill_Tree(&Doors.Doors);
    }
    void TearDown() override
    {
        // The filter goes first, while PORTAVO_HOME is still set and the Doors it was built on
        // still exists.
        Filter.reset();
        qunsetenv("PORTAVO_HOME");
    }

    TDoor* Add(TDoor* Parent, uint8_t Type, const QString& Name, int64_t Code)
    {
        TDoor* n = nullptr;
        // Add_Node hands the new node back through n, which is null on entry and dereferenced
        // right after the call.
        Doors.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code = Code;
        return n;
    }

    void Write_File(const QByteArray& Text)
    {
        // WriteOnly truncates, so nothing of an earlier text remains. The file closes when f
        // leaves scope, which puts the text on disk before Load_Filter reads it.
        QFile f(TFormMonitoringDoorFilter::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }

    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same to the caller.
    QByteArray Read_File()
    {
        QFile f(TFormMonitoringDoorFilter::FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Presses the mouse on the icon of a node.
    void Click_Icon(TTarnTreeView* Tree, TDoor* Door)
    {
        // Finds the icon by probing: x moves right from 0 along the middle of the row until the
        // hit test reports the icon. No indent or icon size is assumed, so nodes at different
        // depths work alike.
        const QRect r = Tree->NodeRect(Door->Tree_Node);
        for (int x = 0; x < r.right(); ++x)
            if (Tree->GetHitTestInfoAt(x, r.center().y()) & htOnIcon) {
                // The first hit is the icon's left edge; two pixels further in keeps the click off
                // the border.
                QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, QPoint(x + 2, r.center().y()));
                return;
            }
        ADD_FAILURE() << "no icon for " << Door->Display_Name.toStdString();
    }

    // Members are destroyed in reverse order, so the directory is removed last, after the filter
    // and the doors.
    QTemporaryDir Home;
    TDoors Doors{nullptr};
    TDoor *P, *R1, *D1, *D2, *R2, *D3;
    std::unique_ptr<TFormMonitoringDoorFilter> Filter;
};

TEST_F(TDoorFilterTest, FileLinesCheckTheirNodes)
{
    struct Case
    {
        const char* File;
        std::vector<int64_t> Allowed;
        bool Active;
    };
    // The first character of a line is the state and the rest is the code: "13" checks code 3, D1.
    // "1 5" shrinks to "15" and checks code 5, D2, and its bare line feed is accepted like the CR
    // LF endings.
    const std::vector<Case> cases = {
        {"", {}, false},                           // no door checked: inactive
        {"13\r\n05\r\n", {3}, true},               // "1"+code checks, "0"+code unchecks
        {"1\r\n18\r\n", {8}, true},                // "1" alone is skipped
        {"xx\r\n1abc\r\n1 5\n", {5}, true},         // junk matches nothing; blanks are removed
        {"12\r\n", {}, false},                     // a checked region is no checked door
        {"08\r\n18\r\n", {}, false},               // the first line of a code decides
    };
    for (const Case& c : cases) {
        Write_File(c.File);
        // The same filter object is reloaded for each case, so checks from the last file must be
        // dropped: after door 3 in the second case, the third allows only door 8.
        Filter->Load_Filter();
        EXPECT_EQ(Filter->Filter_Active(), c.Active) << c.File;
        for (TDoor* d : {D1, D2, D3})
            EXPECT_EQ(Filter->Door_Allowed(d->Code),
                      std::find(c.Allowed.begin(), c.Allowed.end(), d->Code) != c.Allowed.end())
                << c.File << " door " << d->Code;
    }
    EXPECT_FALSE(Filter->Door_Allowed(2)) << "a region is not a door";
    QFile::remove(TFormMonitoringDoorFilter::FileName());
    Filter->Load_Filter();
    EXPECT_FALSE(Filter->Filter_Active());
}

TEST_F(TDoorFilterTest, TickingByIconThenOkActivatesAndWritesTheTree)
{
    // The temporary home is new for this test and holds no filter file yet, so loading must leave
    // the filter inactive.
    Filter->Load_Filter();
    ASSERT_FALSE(Filter->Filter_Active());
    EXPECT_EQ(DriveModal<TFormMonitoringDoorFilter>([&] { TModalRunner::Execute(*Filter); },
                                                    [&](TFormMonitoringDoorFilter& d) {
                                                        Click_Icon(d.TreeView_Kapilar, D3);
                                                        // The click changes the node at once, before OK is
                                                        // pressed.
                                                        EXPECT_EQ(D3->Checked, 1);
                                                        TTestWindow::SavePng(&d, "monitor_door_filter");
                                                        QTest::keyClick(&d, Qt::Key_Return);
                                                    }),
              QDialog::Accepted);
    EXPECT_TRUE(Filter->Filter_Active());
    EXPECT_TRUE(Filter->Door_Allowed(8));
    EXPECT_FALSE(Filter->Door_Allowed(3));
    // The file lists the unchecked nodes too, in tree order with parents before children. Only
    // door 8 has a leading 1; its region 7 and the plan keep 0 although the region's single door
    // is checked.
    EXPECT_EQ(Read_File(), QByteArray("01\r\n02\r\n03\r\n05\r\n07\r\n18\r\n"));

    // a region's icon ticks its doors; unticking everything leaves no filter
    DriveModal<TFormMonitoringDoorFilter>([&] { TModalRunner::Execute(*Filter); }, [&](TFormMonitoringDoorFilter& d) {
        // Door 8 is still checked from the first run, so after this click the three doors are all
        // checked.
        Click_Icon(d.TreeView_Kapilar, R1);
        EXPECT_EQ(D1->Checked, 1);
        EXPECT_EQ(D2->Checked, 1);
        QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_TRUE(Filter->Door_Allowed(3));
    DriveModal<TFormMonitoringDoorFilter>([&] { TModalRunner::Execute(*Filter); }, [&](TFormMonitoringDoorFilter& d) {
        Click_Icon(d.TreeView_Kapilar, P);
        Click_Icon(d.TreeView_Kapilar, P);
        QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_FALSE(Filter->Filter_Active());
    // An inactive filter still writes its six lines, now with state 0, instead of removing the
    // file.
    EXPECT_EQ(Read_File(), QByteArray("01\r\n02\r\n03\r\n05\r\n07\r\n08\r\n"));
}

TEST(TMonitoringScreenTest, PersonDisplayHidesOnAKeyOnlyOnOneMonitor)
{
    for (bool two : {false, true}) {
        // Declared before the form, so the replaced screen list is in force when the form is built
        // and until it is destroyed.
        TScreens::TOverride screens(two ? Two_Screens() : One_Screen());
        TFormMonitoringSlave f;
        EXPECT_TRUE(f.Label_Name->text().isEmpty());
        f.resize(1024, 600);
        f.Show_Screen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QTest::keyClick(&f, Qt::Key_A);
        EXPECT_EQ(f.isVisible(), two);
        EXPECT_EQ(f.Is_Active(), two);
        // hidden by the close timer on one monitor it stays active
        f.Show_Screen();
        // The expectation is the reverse of the one after the key press: with one monitor
        // Hide_Screen(false) keeps the form active, with two it ends the active state.
        f.Hide_Screen(false);
        EXPECT_EQ(f.Is_Active(), !two);
        if (two) {
            f.Label_Name->setText(QStringLiteral("Ayşe Yılmaz\n\nMuhasebe"));
            f.Panel_Status->show();
            f.Show_Screen();
            TTestWindow::SavePng(&f, "monitor_person_display");
        }
    }
}

TEST(TMonitoringScreenTest, DoorZoneScreenLaysOutOnItsGeometry)
{
    TScreens::TOverride screens(One_Screen());
    TFormMonitoringDoorZones f;
    for (QLabel* l : {f.Label_Capacity_Value, f.Label_Full_Value, f.Label_Free_Value})
        EXPECT_EQ(l->text(), "0");
    // Two sizes prove that positions follow the form's size and are not fixed.
    for (QSize size : {QSize(1600, 900), QSize(1024, 768)}) {
        f.resize(size);
        f.Show_Screen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // The widest caption sets the column width shared by the three rows, so captions and
        // values line up.
        const int w = std::max({f.Label_Capacity->width(), f.Label_Full->width(), f.Label_Free->width()});
        for (auto [caption, value] : {std::pair{f.Label_Capacity, f.Label_Capacity_Value},
                                      std::pair{f.Label_Full, f.Label_Full_Value}, std::pair{f.Label_Free, f.Label_Free_Value}}) {
            EXPECT_EQ(caption->x(), size.width() / 2 - w);
            // The width w cancels out, leaving half the form width plus 200: values start at 1000
            // on a 1600 wide form and at 712 on a 1024 wide one.
            EXPECT_EQ(value->x(), caption->x() + w + 200);
        }
        EXPECT_LT(f.Label_Capacity->y(), f.Label_Full->y());
        EXPECT_LT(f.Label_Full->y(), f.Label_Free->y());
        // With a height of 900, a cross 200 high and a text 50 high, the top is 450 - 100 - 50 -
        // 30 = 270. The first text then starts at 270 + 200 + 100 = 570 and the second at 570 + 50
        // + 15 = 635.
        const int crossTop = size.height() / 2 - f.Image_Cross->height() / 2 - f.Label_Full_Text1->height() - 30;
        EXPECT_EQ(f.Image_Cross->y(), crossTop);
        EXPECT_EQ(f.Shape_Cross->geometry(), f.Image_Cross->geometry());
        EXPECT_EQ(f.Image_Cross->x() + f.Image_Cross->width() / 2, size.width() / 2);
        EXPECT_EQ(f.Label_Full_Text1->y(), crossTop + f.Image_Cross->height() + 100);
        EXPECT_EQ(f.Label_Full_Text2->y(), f.Label_Full_Text1->y() + f.Label_Full_Text1->height() + 15);
        // Halving odd widths drops a fraction, so the centre may be off by one pixel.
        EXPECT_NEAR(f.Label_Full_Text2->x() + f.Label_Full_Text2->width() / 2, size.width() / 2, 1);
    }
    f.Label_Capacity_Value->setText("40");
    f.Label_Full_Value->setText("12");
    f.Label_Free_Value->setText("28");
    // The labels were changed directly, so the layout is run by hand before the picture is taken.
    f.Layout_Screen();
    TTestWindow::SavePng(&f, "monitor_door_zones");
    f.Panel_Normal->hide();
    f.Panel_Full->show();
    f.Layout_Screen();
    TTestWindow::SavePng(&f, "monitor_door_zones_full");
    // any key hides it for good
    QTest::keyClick(&f, Qt::Key_Space);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Is_Active());
}

TEST(TFormCapacityFormTest, MonitorsFromTheScreensAndDefaultTexts)
{
    TScreens::TOverride screens(Two_Screens());
    TFormCapacityForm f;
    ASSERT_EQ(f.Combo_Monitor->count(), 2);
    // The size in the text comes from the screen rectangle, and the second entry is numbered from
    // 1, so index 1 reads "2.".
    EXPECT_EQ(f.Combo_Monitor->itemText(0), "Birincil Monitör (1920 x 1080)");
    EXPECT_EQ(f.Combo_Monitor->itemText(1), "2. Monitör (1280 x 1024)");
    EXPECT_EQ(f.Combo_Monitor->currentIndex(), 0);

    f.Zone().Capacity_Item.Value = 40;
    f.Zone().Full_Item.Value = 12;
    // Monitor_No counts from 0 and matches the combo box index, so 1 selects the second monitor.
    f.Zone().Monitor_No = 1;
    f.Zone().Monitor_IP = "10.0.0.9";
    // Empty text and text of only spaces or tabs count as unset and are replaced by the default
    // captions, while "Serbest" must come through as given.
    f.Zone().Capacity_Item.Text = " \t";
    f.Zone().Full_Item.Text = "";
    f.Zone().Free_Item.Text = "Serbest";
    f.Zone().Welcome_Item.Text = " ";
    DriveModal<TFormCapacityForm>([&] { TModalRunner::Execute(f); }, [&](TFormCapacityForm& d) {
        EXPECT_EQ(d.Edit_Capacity->Value(), 40);
        EXPECT_EQ(d.Edit_Inside->Value(), 12);
        EXPECT_EQ(d.Edit_Monitor_IP->text(), "10.0.0.9");
        EXPECT_EQ(d.Combo_Monitor->currentIndex(), 1);
        EXPECT_FALSE(d.Combo_Monitor->isVisible());
        EXPECT_FALSE(d.Edit_Monitor_IP->isVisible());
        EXPECT_EQ(d.Label_Monitor_IP->text(), "Monitör IP"); // hidden with its box
        EXPECT_FALSE(d.Label_Monitor_IP->isVisible());
        // The edit boxes follow the order capacity, full, free, welcome.
        const char* texts[4] = {"Kapasite", "Dolu", "Serbest", "HOŞ GELDİNİZ"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.Edit_Texts[i]->text(), QString::fromUtf8(texts[i])) << i;
        TTestWindow::SavePng(&d, "monitor_capacity_numbers");
        d.PageControl->setCurrentIndex(1);
        TTestWindow::SavePng(&d, "monitor_capacity_settings");
        QTest::mouseClick(d.Btn_Iptal, Qt::LeftButton);
    });
    // The default text is in the zone even though the dialog was cancelled, so filling in defaults
    // does not depend on OK.
    EXPECT_EQ(f.Zone().Full_Item.Text, "Dolu");
    EXPECT_EQ(f.result(), QDialog::Rejected);
}
