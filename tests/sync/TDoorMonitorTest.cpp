#include "app/TFormMain.h"
#include "app/TProgram.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "model/TDevice.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "platform/TMessageSink.h"
#include "platform/TScreens.h"
#include "sync/TFormCapacityForm.h"
#include "sync/TFormDBMonitoring.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TTestWindow.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimConsole.h"
#include "panel/TPDeviceLib.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using TUserInfo = TProgramUser::TUserInfo;
using TDoor = TDoors::TDoor;

// An operator who watches but fetches nothing: starting the monitor starts no polling.
// Every right, and the three doors of the station.
TUserInfo Monitor_All_Rights()
{
    TUserInfo r;
    r.Doors.Door_Codes = "5,7,8";
    return r;
}

TUserInfo Monitor_Watch_Only()
{
    TUserInfo r = Monitor_All_Rights();
    r.Monitor_Kayit_Cekebilir = false;
    return r;
}

PanelSimTrigger Held(uint8_t Relay, bool Trigger)
{
    return {Relay, Trigger, TFormDBMonitoring::Door_Open_Duration, TFormDBMonitoring::Door_Open_Duration};
}

// The live monitor page inside a real main window, over two simulated panels A and B:
// plan "Tesis" holds region "Bina" (limit 5) with door "Ön Kapı" on reader 3 of A and
// door "Arka Kapı" on reader 1 of B, and region "Depo" (limit 2) with door "Depo Kapısı"
// on reader 2 of A.
class TDoorMonitorTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"Panel A", "Panel B"}) {
            PanelSim& sim = Sim();
            TDevice d;
            d.Device_Name = name;
            d.IP_Addr = "127.0.0.1";
            d.Port = sim.TcpPort();
            d.Device_Num = 1;
            ASSERT_TRUE(MainClass->Devices().Save_Device(d));
            Codes.push_back(d.Code);
        }
        Door_Row(10, TDoors::gtPlan, "Tesis", 0, 0, 0, 0);
        Door_Row(50, TDoors::gtDoorGroup, "Bina", 10, 0, 0, 1, 5);
        Door_Row(5, TDoors::gtDoor, "Ön Kapı", 50, Codes[0], 3, 1);
        Door_Row(7, TDoors::gtDoor, "Arka Kapı", 50, Codes[1], 1, 2);
        Door_Row(60, TDoors::gtDoorGroup, "Depo", 10, 0, 0, 2, 2);
        Door_Row(8, TDoors::gtDoor, "Depo Kapısı", 60, Codes[0], 2, 1);
    }

    // The synchronisation panel's run ends before the workers and the window go.
    void Before_Teardown() override
    {
        delete Panel;
        Panel = nullptr;
    }

    void Door_Row(int64_t Code, int Type, const char* Name, int64_t Parent, int64_t Device, int Reader, int Number,
                  int Limit = 0)
    {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Group_Type", Type);
        v.Add("Display_Name", QString::fromUtf8(Name));
        v.Add("Code_Parent", qlonglong(Parent));
        v.Add("Code_Parent_Group", qlonglong(Type == TDoors::gtDoor ? Parent : 0));
        v.Add("Code_Devices", qlonglong(Device));
        v.Add("Reader_Num", Reader);
        v.Add("Direction", Type == TDoors::gtDoor ? Number : 0);
        v.Add("Door_Group_Id", Type == TDoors::gtDoorGroup ? Number : 0);
        v.Add("Door_Group_Limit", Limit);
        v.Add("Door_Group_AccessCount", 0);
        v.Add("Deleted", 0);
        v.Add("Item_No", int(Code));
        ASSERT_EQ(TModelSQL::Insert(DB(), "Doors", v), 1);
    }

    void Exec(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }

    void Start_Station(const TUserInfo& Rights = Monitor_Watch_Only())
    {
        Login(Rights);
        // the station's door tree, which the workers take their door copies from
        MainClass->Doors().Load_Doors(nullptr, QString(), 0);
        TFormMain& f = Main();
        auto* logFilter = new TFormMonitoringLogFilter(&f);
        auto* doorFilter = new TFormMonitoringDoorFilter(MainClass->Doors(), &f);
        Page = new TFormDBMonitoring(*MainClass);
        Page->setParent(&f, Page->windowFlags());
        Page->Log_Filter = logFilter;
        Page->Door_Filter = doorFilter;
        Page->Slave_Screen = new TFormMonitoringSlave(&f);
        Zones = new TFormMonitoringDoorZones(&f);
        Page->Door_Zones_Screen = Zones;
        Panel = new TFormDeviceSendProcess(*MainClass);
        Panel->setParent(&f, Panel->windowFlags());
        f.Set_Sync_Panel(Panel);
        TProgram::Connect_Monitor_Page(&f, Page, Panel);
        Show_Main();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        ASSERT_TRUE(f.Sayfa_Goster(TFormMain::pkMonitor));
        TTestWindow::Pump();
        Tree = Page->Tree_Door_List;
        Grid = Page->Grid_Door_List;
    }

    void Start_Monitoring()
    {
        QTest::mouseClick(Form->Image_Monitor_Start, Qt::LeftButton);
        ASSERT_TRUE(Page->Is_DB_Monitoring());
        ASSERT_TRUE(Eventually([&] { return Page->Monitor().Is_Active(); }));
    }

    void Stop_Monitoring()
    {
        QTest::mouseClick(Form->Image_Monitor_Stop, Qt::LeftButton);
        EXPECT_TRUE(Eventually([&] { return !Page->Is_DB_Monitoring(); }));
    }

    TTreeNode* Node(const QString& Text)
    {
        TTreeNode* found = nullptr;
        Tree->Items().ForEach([&](TTreeNode* t) {
            if (t->Text == Text)
                found = t;
        });
        EXPECT_TRUE(found) << Text.toStdString();
        return found;
    }

    TDoor* Door(const QString& Text)
    {
        TTreeNode* t = Node(Text);
        return t ? static_cast<TDoor*>(t->Data) : nullptr;
    }

    // A right click on the node's label; the door menu's caption, empty when it did not open.
    QString Right_Click(const QString& Text)
    {
        TTreeNode* t = Node(Text);
        if (!t)
            return {};
        const QRect r = Tree->NodeRect(t);
        int x = r.left();
        while (x < r.right() && !(Tree->GetHitTestInfoAt(x, r.center().y()) & htOnLabel))
            ++x;
        Clicked = QPoint(x + 4, r.center().y());
        QTest::mouseClick(Tree->viewport(), Qt::RightButton, {}, Clicked);
        TTestWindow::Pump();
        return Page->Popup_Door->isVisible() ? Page->MenuItem_Door->text() : QString();
    }

    // The door menu on a node, its item chosen with the mouse; returns the caption.
    QString Switch(const QString& Text, const QString& Png = QString())
    {
        const QString caption = Right_Click(Text);
        if (caption.isEmpty())
            return caption;
        QMenu* menu = Page->Popup_Door;
        if (!Png.isEmpty()) {
            // the window with the menu over it at the mouse, where the operator sees it (the
            // off-screen desktop is too small for the window and moves the menu)
            QImage shot = TTestWindow::Shot(Form.get());
            QPainter p(&shot);
            p.drawImage(Tree->viewport()->mapTo(Form.get(), Clicked), TTestWindow::Grab(menu));
            p.end();
            EXPECT_FALSE(TTestWindow::SavePng(shot, Png).isEmpty());
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Page->MenuItem_Door).center());
        TTestWindow::Pump();
        return caption;
    }

    std::vector<PanelSimTrigger> Triggers(int I) { return Sims[size_t(I)]->Settings().Triggers; }

    // The capacity row of a region.
    int Row(const QString& Name)
    {
        for (int r = Grid->FirstDataRow(); r < Grid->RowCount(); ++r)
            if (Grid->Cells(TFormDBMonitoring::dcRegion, r) == Name)
                return r;
        ADD_FAILURE() << "no capacity row " << Name.toStdString();
        return Grid->FirstDataRow();
    }

    QStringList Figures(const QString& Name)
    {
        const int r = Row(Name);
        return {Grid->Cells(2, r), Grid->Cells(3, r), Grid->Cells(4, r)};
    }

    // The text colours painted in a cell of the capacity grid: red, dark grey.
    std::pair<bool, bool> Cell_Colours(int Col, int Row)
    {
        Page->PageControl->setCurrentIndex(1);
        TTestWindow::Pump();
        const QImage image = TTestWindow::Grab(Grid->viewport());
        const QRect cell = Grid->CellRect(Col, Row).intersected(image.rect());
        bool red = false, grey = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
                grey = grey || (std::abs(c.red() - 0x2D) < 12 && std::abs(c.green() - 0x2D) < 12 &&
                                std::abs(c.blue() - 0x2D) < 12);
            }
        return {red, grey};
    }

    std::vector<int64_t> Codes;
    TFormDBMonitoring* Page = nullptr;
    TFormDeviceSendProcess* Panel = nullptr;
    TFormMonitoringDoorZones* Zones = nullptr;
    TTarnTreeView* Tree = nullptr;
    TTarnGrid* Grid = nullptr;
    QPoint Clicked;
};

TEST_P(TDoorMonitorTest, CapacityFiguresFollowTheDatabaseAndTurnRedWhenFull)
{
    TScreens::TOverride screens({{"A", QRect(0, 0, 1366, 768), true, nullptr}});
    Start_Station();
    Start_Monitoring();
    EXPECT_EQ(Figures("Bina"), (QStringList{"5", "0", "5"}));
    EXPECT_EQ(Figures("Depo"), (QStringList{"2", "0", "2"}));
    // the door-zone screen on the only monitor, for the region of the current row
    Grid->SetColRow(1, Row("Bina"));
    QTest::mouseClick(Page->Btn_Door_Zones, Qt::LeftButton);
    ASSERT_TRUE(Zones->isVisible());

    struct Case
    {
        int Limit, Count;
        const char* Free;
        bool Full, Red;
    };
    // a region without a limit counts as full for the screen, yet is not drawn as one
    for (const Case& c : {Case{5, 3, "2", false, false}, Case{5, 5, "0", true, true}, Case{5, 7, "0", true, true},
                          Case{0, 0, "0", true, false}, Case{5, 4, "1", false, false}}) {
        SCOPED_TRACE(QString("%1/%2").arg(c.Count).arg(c.Limit).toStdString());
        Exec(QString("UPDATE Doors SET Door_Group_Limit = %1, Door_Group_AccessCount = %2 WHERE Code = 50")
                 .arg(c.Limit)
                 .arg(c.Count));
        const QStringList expected{QString::number(c.Limit), QString::number(c.Count), c.Free};
        ASSERT_TRUE(Eventually([&] { return Figures("Bina") == expected; })) << Figures("Bina").join(" ").toStdString();
        const auto [red, grey] = Cell_Colours(TFormDBMonitoring::dcInside, Row("Bina"));
        EXPECT_EQ(red, c.Red);
        EXPECT_EQ(grey, !c.Red);
        // the screen shows the full sign, or the counters of the region
        EXPECT_EQ(Zones->Panel_Full->isVisibleTo(Zones), c.Full);
        EXPECT_EQ(Zones->Panel_Normal->isVisibleTo(Zones), !c.Full);
        EXPECT_EQ(Zones->Label_Full_Value->text(), QString::number(c.Count));
        EXPECT_EQ(Zones->Label_Free_Value->text(), c.Free);
        if (c.Count == 7) {
            TTestWindow::SavePng(Zones, "door_zone_screen_full");
            TTestWindow::SavePng(Form.get(), "door_monitor_capacity_full");
        }
        if (c.Count == 4)
            TTestWindow::SavePng(Zones, "door_zone_screen");
    }
    // the other region kept its figures and its dark text
    EXPECT_EQ(Figures("Depo"), (QStringList{"2", "0", "2"}));
    TTestWindow::SavePng(Form.get(), "door_monitor_capacity_tab");
    // the button closes the screen again
    QTest::mouseClick(Page->Btn_Door_Zones, Qt::LeftButton);
    EXPECT_FALSE(Zones->Is_Active());
    Stop_Monitoring();
}

TEST_P(TDoorMonitorTest, DoorMenuWithoutARunTriggersThePanelsThemselves)
{
    Start_Station();
    // a door of reader 3: relay 3 of its panel, nothing else anywhere
    EXPECT_EQ(Switch("Ön Kapı", "door_menu"), "Kapıyı Aç");
    EXPECT_EQ(Triggers(0), std::vector<PanelSimTrigger>{Held(3, true)});
    EXPECT_TRUE(Triggers(1).empty());
    EXPECT_TRUE(Door("Ön Kapı")->Held_Open);
    EXPECT_TRUE(Tree->isEnabled());
    EXPECT_EQ(Tree->Selected(), Node("Ön Kapı"));
    EXPECT_EQ(Right_Click("Ön Kapı"), "Kapıyı Kapat");
    Page->Popup_Door->close();

    // a region with doors on both panels: each panel its own table
    EXPECT_EQ(Switch("Bina"), "Kapıları Aç");
    EXPECT_EQ(Triggers(0), (std::vector<PanelSimTrigger>{Held(3, true), Held(3, true)}));
    EXPECT_EQ(Triggers(1), std::vector<PanelSimTrigger>{Held(1, true)});
    EXPECT_EQ(Right_Click("Bina"), "Kapıları Kapat");
    Page->Popup_Door->close();
    EXPECT_EQ(Right_Click("Arka Kapı"), "Kapıyı Kapat");
    Page->Popup_Door->close();
    EXPECT_EQ(Right_Click("Depo Kapısı"), "Kapıyı Aç");
    Page->Popup_Door->close();
    // and closes them again
    EXPECT_EQ(Switch("Bina"), "Kapıları Kapat");
    EXPECT_EQ(Triggers(1), (std::vector<PanelSimTrigger>{Held(1, true), Held(1, false)}));
    EXPECT_EQ(Triggers(0).back(), Held(3, false));
    EXPECT_FALSE(Door("Ön Kapı")->Held_Open);
    EXPECT_EQ(Right_Click("Bina"), "Kapıları Aç");
    Page->Popup_Door->close();
}

TEST_P(TDoorMonitorTest, ASilentPanelKeepsItsDoorsClosed)
{
    Start_Station();
    PanelSimFaults silent;
    silent.Silent = true;
    Sims[1]->SetFaults(silent);
    EXPECT_EQ(Switch("Arka Kapı"), "Kapıyı Aç");
    EXPECT_FALSE(Door("Arka Kapı")->Held_Open);
    EXPECT_EQ(Right_Click("Arka Kapı"), "Kapıyı Aç");
    Page->Popup_Door->close();
    // the region: A opens its door, B's door keeps its flag
    EXPECT_EQ(Switch("Bina"), "Kapıları Aç");
    EXPECT_EQ(Triggers(0), std::vector<PanelSimTrigger>{Held(3, true)});
    EXPECT_TRUE(Triggers(1).empty());
    EXPECT_TRUE(Door("Ön Kapı")->Held_Open);
    EXPECT_FALSE(Door("Arka Kapı")->Held_Open);
    EXPECT_TRUE(Door("Bina")->Held_Open);
}

TEST_P(TDoorMonitorTest, RightsGateTheDoorMenuAndTheCapacityDialog)
{
    TUserInfo rights = Monitor_Watch_Only();
    rights.Monitor_Kapi_Acabilir = false;
    rights.Kapi_Degisiklik = false;
    Start_Station(rights);
    EXPECT_EQ(Right_Click("Ön Kapı"), "");
    // a choice reached otherwise is refused too
    Page->MenuItem_Door->trigger();
    TTestWindow::Pump();
    EXPECT_EQ(Sims[0]->RequestCount(), 0);
    EXPECT_FALSE(Door("Ön Kapı")->Held_Open);

    Page->PageControl->setCurrentIndex(1);
    bool shown = false;
    TModalRunner::Hook() = [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    };
    const int r = Row("Bina");
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, r).center());
    TModalRunner::Hook() = nullptr;
    EXPECT_FALSE(shown);
}

TEST_P(TDoorMonitorTest, CapacityDialogStoresTheFiguresAndTextsOrWarns)
{
    Start_Station();
    Page->PageControl->setCurrentIndex(1);
    TTestWindow::Pump();
    auto edit = [&](int Shown, const QString& Limit, const QString& Inside, bool Empty_Texts) {
        const int r = Row("Bina");
        return DriveModal<TFormCapacityForm>(
            [&] { QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(1, r).center()); },
            [&](TFormCapacityForm& d) {
                EXPECT_EQ(d.Edit_Capacity->Value(), Shown);
                for (auto [box, text] : {std::pair{d.Edit_Capacity, Limit}, std::pair{d.Edit_Inside, Inside}}) {
                    ASSERT_TRUE(TTestWindow::Focus(box));
                    box->selectAll();
                    QTest::keyClick(box, Qt::Key_Backspace);
                    QTest::keyClicks(box, text);
                }
                if (Empty_Texts) {
                    d.PageControl->setCurrentIndex(1);
                    for (QLineEdit* t : d.Edit_Texts) {
                        ASSERT_TRUE(TTestWindow::Focus(t));
                        t->selectAll();
                        QTest::keyClicks(t, "   ");
                    }
                    TTestWindow::SavePng(&d, "door_monitor_capacity_dialog");
                }
                QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
            });
    };
    ASSERT_EQ(edit(5, "12", "4", true), QDialog::Accepted);
    EXPECT_EQ(Figures("Bina"), (QStringList{"12", "4", "8"}));
    // stored with the stream of the screen texts, the emptied ones as their defaults
    TDoors stored(&DB());
    TDoors::TDoorList list;
    stored.Load_Doors(&list, QString(), 0);
    const TDoor* region = stored.Find_Door({TDoors::gtDoorGroup}, 50, &list);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->Access_Zone.Capacity_Item.Value, 12);
    EXPECT_EQ(region->Access_Zone.Full_Item.Value, 4);
    EXPECT_EQ((QStringList{region->Access_Zone.Capacity_Item.Text, region->Access_Zone.Full_Item.Text,
                           region->Access_Zone.Free_Item.Text, region->Access_Zone.Welcome_Item.Text}),
              (QStringList{"Kapasite", "Dolu", "Boş", "HOŞ GELDİNİZ"}));

    // a table that takes no change: the warning, and the stored figures stay
    if (IsPostgres()) {
        Exec("CREATE FUNCTION doors_locked() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
             "LANGUAGE plpgsql");
        Exec("CREATE TRIGGER doors_locked BEFORE UPDATE ON Doors FOR EACH ROW EXECUTE FUNCTION doors_locked()");
    } else {
        Exec("CREATE TRIGGER doors_locked BEFORE UPDATE ON Doors BEGIN SELECT RAISE(ABORT, 'locked'); END");
    }
    TRecordingSink sink;
    ASSERT_EQ(edit(12, "99", "1", false), QDialog::Accepted);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    EXPECT_EQ(Figures("Bina"), (QStringList{"12", "4", "8"}));
    EXPECT_EQ(Door("Bina")->Access_Zone.Capacity_Item.Value, 12);
}

// Polling runs: the sensors reach the tree through the database, and a door opened from
// the menu goes to its panel through the run.
TEST_P(TDoorMonitorTest, SensorsAndTriggersGoThroughThePollingRun)
{
    Start_Device_Workers(true);
    Start_Station(Monitor_All_Rights());
    Panel->Load_Devices();
    Start_Monitoring();
    ASSERT_TRUE(Panel->Is_Device_Run());
    TTreeNode* front = Node("Ön Kapı");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->ImageIndex, TDoors::Image_Index(TDoors::gtDoor, 1));

    PanelSimReaders readers = Sims[0]->Readers();
    readers.LiveState.Readers[2] = 0x04; // sensor 1 of reader 3
    Sims[0]->SetReaders(readers);
    ASSERT_TRUE(Eventually([&] { return Node("Ön Kapı")->ImageIndex == TFormDBMonitoring::Door_Open_Image; }, 20000));
    front = Node("Ön Kapı");
    EXPECT_EQ(front->SelectedIndex, TFormDBMonitoring::Door_Open_Image);
    EXPECT_EQ(front->ExpandedImageIndex, TFormDBMonitoring::Door_Open_Image);
    EXPECT_EQ(front->StateIndex, -1);
    EXPECT_EQ(Node("Depo Kapısı")->ImageIndex, TDoors::Image_Index(TDoors::gtDoor, 1));
    TTestWindow::SavePng(Form.get(), "door_monitor_sensor");
    readers.LiveState.Readers[2] = 0;
    Sims[0]->SetReaders(readers);
    ASSERT_TRUE(Eventually([&] { return Node("Ön Kapı")->ImageIndex == TDoors::Image_Index(TDoors::gtDoor, 1); },
                           20000));

    // the menu's table goes to panel B's worker
    EXPECT_EQ(Switch("Arka Kapı"), "Kapıyı Aç");
    ASSERT_TRUE(Eventually([&] { return !Triggers(1).empty(); }, 20000));
    EXPECT_EQ(Triggers(1), std::vector<PanelSimTrigger>{Held(1, true)});
    EXPECT_TRUE(Triggers(0).empty());
    EXPECT_TRUE(Door("Arka Kapı")->Held_Open);
    Stop_Monitoring();
}

// The stand-in's console changes a door sensor and a zone count as a panel would see
// them change; both reach the monitor through the polling run.
TEST_P(TDoorMonitorTest, TheStandInsConsoleReachesTheDoorMonitorAndTheCapacityFigures)
{
    // the capacity zone of "Bina" as the station sends it to panel A
    QByteArray zones(193, 0);
    zones[1 + 3] = 1;  // group 1
    zones[1 + 7] = 5;  // capacity 5
    Sims[0]->Stores().SetGroupZones(zones);
    Start_Device_Workers(true);
    Start_Station(Monitor_All_Rights());
    Panel->Load_Devices();
    Start_Monitoring();
    ASSERT_TRUE(Panel->Is_Device_Run());
    const int closed = TDoors::Image_Index(TDoors::gtDoor, 1);
    EXPECT_EQ(Node("Ön Kapı")->ImageIndex, closed);

    EXPECT_EQ(PanelSimConsole(*Sims[0], "door 3 forced"), "door 3 forced");
    ASSERT_TRUE(Eventually([&] { return Node("Ön Kapı")->ImageIndex == TFormDBMonitoring::Door_Open_Image; }, 20000));
    EXPECT_EQ(Node("Depo Kapısı")->ImageIndex, closed);
    EXPECT_EQ(Sims[0]->Readers().LiveState.Last[2][0], TPDeviceLib::TLogLib::pleDoorForciblyOpened);
    TTestWindow::SavePng(Form.get(), "door_monitor_console_forced");
    EXPECT_EQ(PanelSimConsole(*Sims[0], "door 3 closed"), "door 3 closed");
    ASSERT_TRUE(Eventually([&] { return Node("Ön Kapı")->ImageIndex == closed; }, 20000));
    EXPECT_EQ(Sims[0]->Readers().LiveState.Last[2][0], TPDeviceLib::TLogLib::pleClosedTheForciblyOpenedDoor);
    EXPECT_TRUE(PanelSimConsole(*Sims[0], "door 17 open").startsWith("error:"));
    EXPECT_TRUE(PanelSimConsole(*Sims[0], "door 3 ajar").startsWith("error:"));

    EXPECT_EQ(PanelSimConsole(*Sims[0], "zone 1 3"), "zone 1 count=3 capacity=5");
    ASSERT_TRUE(Eventually([&] { return Figures("Bina") == QStringList({"5", "3", "2"}); }, 20000))
        << Figures("Bina").join(" ").toStdString();
    EXPECT_TRUE(PanelSimConsole(*Sims[0], "zone 2 1").startsWith("error:")) << "panel A keeps no zone of group 2";
    Stop_Monitoring();
}

} // namespace

PORTAVO_DB_TEST_SUITE(TDoorMonitorTest);
