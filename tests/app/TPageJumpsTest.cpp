// The jumps between the doors page and the devices page, with the real pages on both
// sides: a door's "Cihaza Git" shows its panel's row and reader, a reader's "Kapıya Git"
// selects its door.

#include "app/TFormDevices.h"
#include "app/TFormDoors.h"
#include "app/TFormPanelDevice.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TWexoListMenu.h"
#include "model/TDoors.h"
#include "tests/support/TStationFixture.h"

#include <QAction>
#include <QTabWidget>

// Panels "Panel A" and "Panel B" (16 readers each); region "Bina" holds door "Ön Kapı"
// on reader 3 of panel B.
class TPageJumpsTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"Panel A", "Panel B"})
            Seed_Device(QString::fromUtf8(name), name[6] == 'A' ? "10.0.0.1" : "10.0.0.2", 5000,
                        [](TDevice& D) { D.FReader_Count = 4; });
        Panel_B = Scalar("SELECT Code FROM Devices WHERE Device_Name = 'Panel B'");
        TDoors doors(&DB());
        TDoors::TDoor* plan = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan");
        TDoors::TDoor* region = Add_Door(doors, plan, TDoors::gtDoorGroup, "Bina");
        Door = Add_Door(doors, region, TDoors::gtDoor, QString::fromUtf8("Ön Kapı"), Panel_B, 3)->Code;

        TFormMain& f = Main();
        Panel = new TFormPanelDevice(&f);
        Devices = new TFormDevices(MainClass->Devices(), &f, &f);
        f.Pages[TFormMain::pkDevices] = Devices;
        Panel->Attach(Devices);
        Doors = new TFormDoors(*MainClass, &f, &f);
        f.Pages[TFormMain::pkDoors] = Doors;
        Show_Main();
    }

    TTreeNode* Door_Node() const
    {
        TDoors::TDoor* d = MainClass->Doors().Find_Door({}, Door);
        return d ? d->Tree_Node : nullptr;
    }

    int64_t Panel_B = 0;
    int64_t Door = 0;
    TFormPanelDevice* Panel = nullptr;
    TFormDevices* Devices = nullptr;
    TFormDoors* Doors = nullptr;
};

TEST_P(TPageJumpsTest, ADoorGoesToItsPanelReaderAndTheReaderBackToItsDoor)
{
    Form->Btn_DoorsClick();
    TTestWindow::Pump();
    EXPECT_EQ(Form->ListMenu_Kapi_Tanimlari->SelectIndex(), 0);
    ASSERT_TRUE(Door_Node());
    Doors->Tree_Door_List->Select(Door_Node());
    TTestWindow::Pump();
    Doors->Update_Door_Menu(Doors->Tree_Door_List->Selected());
    Doors->MenuItem_Cihaza_Git->trigger();
    TTestWindow::Pump();

    EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDevices);
    const TDevice* shown = Devices->Device_Of_Row(Devices->Grid_DeviceList->Row());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Code, Panel_B);
    EXPECT_EQ(Panel->PageControl->currentWidget(), Panel->TabSheet_Readers);
    EXPECT_EQ(Panel->Grid_Readers->Row(), 3);
    // the side menu marks the page shown, and only it
    EXPECT_EQ(Form->ListMenu_Cihaz_Tanimlari->SelectIndex(), 0);
    EXPECT_EQ(Form->ListMenu_Kapi_Tanimlari->SelectIndex(), -1);

    // and back: the reader's door is selected on the doors page
    Doors->Tree_Door_List->Select(Doors->Tree_Door_List->Items().GetFirstNode());
    Panel->MenuItem_Go_To_Door->trigger();
    TTestWindow::Pump();
    EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDoors);
    EXPECT_EQ(Doors->Tree_Door_List->Selected(), Door_Node());
    EXPECT_EQ(Form->ListMenu_Kapi_Tanimlari->SelectIndex(), 0);
    EXPECT_EQ(Form->ListMenu_Cihaz_Tanimlari->SelectIndex(), -1);
    TTestWindow::SavePng(Form.get(), "PageJumps_Doors");
}

PORTAVO_DB_TEST_SUITE(TPageJumpsTest);
