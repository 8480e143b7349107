// The reports page in the main window: the report menu mirrors the page's list and
// selects its reports; the change flags reload organisations, doors and special groups.
#include "app/TCategoryPanel.h"
#include "app/TFormMain.h"
#include "app/TProgram.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TWexoListMenu.h"
#include "controls/TWexoListView.h"
#include "model/TMainClass.h"
#include "reports/TFormAyrintiliGecisRaporu.h"
#include "reports/TReportFilter.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Brings up the main window with a real reports page on a test database and checks the links
// between the two. Main() and MainClass come from the base fixture, and each test drives the
// window and then reads the page's controls.
class TReportsPageLinksTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        // The maker is a static hook, set ahead of the base SetUp so that whatever that call
        // builds already finds it.
        TMainClass::Macro_Holder_Maker() = &TReportFilter::Make_Macro_Holder;
        TStationFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that call, so it has
        // to be asked about here before MainClass and Main() are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Page = new TFormAyrintiliGecisRaporu(*MainClass);
        // The flags are passed because the one-argument setParent would reset them. The parent
        // also takes ownership, so the window deletes the page.
        Page->setParent(&Main(), Page->windowFlags());
        TProgram::Connect_Reports_Page(&Main(), Page);
        Show_Main();
    }

    void TearDown() override
    {
        // The base takes its objects down while the hook is still set. The hook outlives the
        // fixture, so it is cleared last and does not reach later tests.
        TStationFixture::TearDown();
        TMainClass::Macro_Holder_Maker() = nullptr;
    }

    TFormAyrintiliGecisRaporu* Page = nullptr;
};

TEST_P(TReportsPageLinksTest, TheReportMenuSelectsTheSameReport)
{
    TWexoListMenu* menu = Main().ListMenu_Raporlar;
    // Menu and combo are linked by index alone, so equal counts are a precondition for the loop
    // below.
    ASSERT_EQ(menu->MenuItems().Count(), Page->Combo_Makrolar->count());
    // the menu's group shows every item
    EXPECT_GE(Main().CategoryPanel_Raporlar->height(), menu->height() + TCategoryPanel::HeaderHeight);
    // ... right under its header: the room the group keeps is below the last item
    EXPECT_EQ(menu->mapTo(Main().CategoryPanel_Raporlar, QPoint()).y(), TCategoryPanel::HeaderHeight);
    // The order jumps forward, back to the first and forward again, so a selection left from the
    // previous pass cannot match. It needs at least eight reports.
    for (int i : {3, 0, 7}) {
        SCOPED_TRACE(i);
        Main().ListMenu_Action(menu, i);
        EXPECT_EQ(Main().Visible_Page(), TFormMain::pkReports);
        EXPECT_EQ(Page->Combo_Makrolar->ItemIndex(), i);
        EXPECT_EQ(Page->Label_Report_Caption->text(), menu->MenuItems().Items(i)->Caption);
    }
    TTestWindow::SavePng(&Main(), QString("TFormMain_Raporlar") + (IsPostgres() ? "_pg" : "_sqlite"));
}

TEST_P(TReportsPageLinksTest, ChangeFlagsReloadOrganisationsDoorsAndSpecialGroups)
{
    EXPECT_EQ(Page->Combo_Organizasyon->count(), 1);
    EXPECT_EQ(Page->Tree_Door_List->Items().Count(), 0);
    // The row goes straight into the table, past the model. The combo growing from 1 to 2 entries
    // is therefore the reload asked for by the flag.
    Exec("INSERT INTO Persons (Code, Code_Parent, Group_Type, Display_Name, Index_Ad_Soyad, Item_No, Deleted) "
         "VALUES (100, 0, 0, 'Merkez', 'merkez', 1, 0)");
    Main().Degisiklik_Bildir(nullptr, TFormMain::cfPersons, nullptr);
    ASSERT_EQ(Page->Combo_Organizasyon->count(), 2);
    EXPECT_EQ(Page->Combo_Organizasyon->itemText(1), "Merkez");

    TDoors::TDoor* plan = nullptr;
    // Add_Node hands the new node back through its second argument. The first is the parent: null
    // here for a top node, the plan for the region below.
    MainClass->Doors().Add_Node(nullptr, plan, nullptr);
    plan->Group_Type = TDoors::gtPlan;
    plan->Display_Name = "Yerleşke";
    ASSERT_TRUE(MainClass->Doors().Save_Door(plan));
    Main().Degisiklik_Bildir(nullptr, TFormMain::cfDoors, nullptr);
    EXPECT_EQ(Page->Tree_Door_List->Items().Count(), 1);
    TDoors::TDoor* region = nullptr;
    MainClass->Doors().Add_Node(plan, region, nullptr);
    region->Group_Type = TDoors::gtDoorGroup;
    region->Display_Name = "Bina";
    ASSERT_TRUE(MainClass->Doors().Save_Door(region));
    // A different flag from the one used for the plan: cfDevices has to reload the door tree as
    // well, taking it from 1 node to 2.
    Main().Degisiklik_Bildir(nullptr, TFormMain::cfDevices, nullptr);
    EXPECT_EQ(Page->Tree_Door_List->Items().Count(), 2);

    auto* g = MainClass->Departmanlar().Gruplar.Add();
    g->Grup_Adi = "Gece";
    // The group type is also the index of the list, label and heading that belong to it, hence 3
    // in all the checks below.
    g->Grup_Turu = 3;
    ASSERT_TRUE(MainClass->Departmanlar().Save_Ozel_Grup(*g));
    MainClass->Departmanlar().Basliklar[3] = "Vardiya";
    Main().Degisiklik_Bildir(nullptr, TFormMain::cfSpecialGroups, nullptr);
    EXPECT_EQ(Page->ListView_Ozel_Grup[3]->Items().Count(), 1);
    EXPECT_EQ(Page->Label_Ozel_Grup[3]->text(), "Vardiya");
}

PORTAVO_DB_TEST_SUITE(TReportsPageLinksTest);
