#include "app/TFormDevices.h"
#include "app/TFormMain.h"
#include "app/TProgram.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TListItems.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoGifImage.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/tarnZaman.h"
#include "model/TLogs.h"
#include "model/TMainClass.h"
#include "panel/PanelProtocol.h"
#include "panel/TPDeviceLib.h"
#include "platform/TMessageSink.h"
#include "sync/TDBMonitoring.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TFormDBMonitoring.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "sync/TQenHTTPServer.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"
#include "tests/sync/SyncTestSupport.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/web-terminal/WebTerminal.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <future>

// Monitoring is one state the operator sees: whatever else he does while it runs, a
// passage made on the stand-in panel afterwards is stored and shown, and the top bar
// goes on showing the stop picture. The live monitor, the synchronisation panel and the
// devices page inside a real main window, over one stand-in panel on loopback TCP.
class TMonitoringGoesOnTest : public TStationFixture
{
protected:

    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Start_Device_Workers(true);
        PanelSim& sim = Sim();
        Seed_Device(QStringLiteral("Panel A"), QStringLiteral("127.0.0.1"), sim.TcpPort());
    }

    // The synchronisation panel's run ends before the workers and the window go.
    void Before_Teardown() override
    {
        delete Panel;
        Panel = nullptr;
        TFormBackupDelete::EventText() = nullptr;
    }

    void Start_Station()
    {
        // the events of the deletion dialog named as the station names them
        TFormBackupDelete::EventText() = [](int Event) {
            return TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event));
        };
        TFormMain& f = Main();
        Page = new TFormDBMonitoring(*MainClass);
        Page->setParent(&f, Page->windowFlags());
        Page->Log_Filter = new TFormMonitoringLogFilter(&f);
        Page->Door_Filter = new TFormMonitoringDoorFilter(MainClass->Doors(), &f);
        Page->Slave_Screen = new TFormMonitoringSlave(&f);
        Panel = new TFormDeviceSendProcess(*MainClass);
        Panel->setParent(&f, Panel->windowFlags());
        f.Set_Sync_Panel(Panel);
        TProgram::Connect_Monitor_Page(&f, Page, Panel);
        Devices = new TFormDevices(MainClass->Devices(), &f, &f);
        f.Pages[TFormMain::pkDevices] = Devices;
        Show_Main();
        ASSERT_TRUE(f.Sayfa_Goster(TFormMain::pkMonitor));
        TTestWindow::Pump();
    }

    void Start_Monitoring()
    {
        Click(Form->Image_Monitor_Start);
        ASSERT_TRUE(Eventually([&] { return Page->Is_DB_Monitoring() && Page->Monitor().Is_Active(); }));
        ASSERT_TRUE(Shows_Running());
    }

    // The top bar's stop picture (■) in place of the start picture (▶).
    bool Shows_Running() const
    {
        return Form->Image_Monitor_Stop->isVisibleTo(Form.get()) && !Form->Image_Monitor_Start->isVisibleTo(Form.get());
    }

    // The live monitor watches, its monitor not on its way out.
    bool Watching() const
    {
        return Page->Is_DB_Monitoring() && Page->Monitor().Is_Active() && !Page->Monitor().Is_Stopping();
    }

    // Whether the live monitor's list holds a passage of that card.
    bool Listed(uint64_t Card) const
    {
        TTarnGrid* g = Page->Grid_Logs;
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
            for (int c = 1; c < g->ColCount(); ++c)
                if (g->RowObject(r) && g->Cells(c, r) == QString::number(Card))
                    return true;
        return false;
    }

    // A passage made on the stand-in (the first one unless told) now: it reaches table Logs
    // once and the live monitor's list.
    void Passage_Arrives(PanelSim* On = nullptr)
    {
        const uint64_t card = ++Card;
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        (On ? *On : *Sims[0]).Stores().AddLog({card, 0, 1, seconds, 0});
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Card_Id = %1").arg(card);
        EXPECT_TRUE(Eventually([&] { return Scalar(stored) >= 1; })) << "card " << card << " not stored";
        EXPECT_EQ(Scalar(stored), 1);
        EXPECT_TRUE(Eventually([&] { return Listed(card); })) << "card " << card << " not listed";
    }

    // Polling and watching go on, and the window says so.
    void Monitoring_Goes_On(PanelSim* On = nullptr)
    {
        EXPECT_TRUE(Shows_Running());
        EXPECT_TRUE(Panel->Is_Device_Run());
        EXPECT_TRUE(Panel->Current_Run());
        EXPECT_TRUE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
        EXPECT_TRUE(Panel->Btn_Monitor_Working_Mode->isHidden());
        EXPECT_TRUE(Watching());
        Passage_Arrives(On);
    }

    void Stop_Monitoring()
    {
        Click(Form->Image_Monitor_Stop);
        EXPECT_TRUE(Eventually([&] { return !Page->Is_DB_Monitoring(); }));
        EXPECT_FALSE(Panel->Is_Working());
    }

    int Requests(uint8_t Command) const { return Asked(*Sims[0], Command); }
    static int Asked(const PanelSim& Sim, uint8_t Command)
    {
        int n = 0;
        for (const PanelSimRequest& r : Sim.Requests())
            n += r.Command == Command;
        return n;
    }

    // The devices page shown, its row of the device with that name current.
    void Select_Device(const QString& Name)
    {
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
        TTestWindow::Pump();
        for (int r = 1; r < Devices->Grid_DeviceList->RowCount(); ++r)
            if (TDevice* d = Devices->Device_Of_Row(r); d && d->Device_Name == Name) {
                Devices->Grid_DeviceList->SetRow(r);
                TTestWindow::Pump();
                return;
            }
        FAIL() << Name.toStdString();
    }
    // The current row's cell edited and the row saved, then back to the live monitor (the
    // devices page hidden tells the other pages) unless told to stay.
    enum TAfterSave { Leave, Stay };
    void Save_Cells(const std::vector<std::pair<int, QString>>& Cells, TAfterSave After = Leave)
    {
        for (const auto& [col, text] : Cells)
            Edit_Grid_Cell(Devices->Grid_DeviceList, col, text);
        ASSERT_TRUE(Devices->Btn_Save_Device->isEnabled());
        Click(Devices->Btn_Save_Device);
        EXPECT_TRUE(Shows_Running());
        if (After == Stay)
            return;
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkMonitor));
        TTestWindow::Pump();
    }
    // The two status columns of every row of the synchronisation panel as the operator sees
    // them: texts and icons.
    std::string Statuses() const
    {
        QString out;
        for (int i = 0; i < Panel->ListView_Devices->Items().Count(); ++i) {
            const TListItem& row = *Panel->ListView_Devices->Items()[i];
            out += row.SubItems.value(1) + QStringLiteral(": ");
            for (int column : {TFormDeviceSendProcess::Column_Read, TFormDeviceSendProcess::Column_Write})
                out += QStringLiteral("%1 [%2]; ").arg(row.SubItems.value(column)).arg(row.SubItemImage(column));
            out += QStringLiteral("\n");
        }
        return out.toStdString();
    }

    TRecordingSink Sink;
    TFormDBMonitoring* Page = nullptr;
    TFormDeviceSendProcess* Panel = nullptr;
    TFormDevices* Devices = nullptr;
    uint64_t Card = 9000;
};

// Dosya → Veritabanı İşlemleri → Kayıt Sil during monitoring: Sil says why it refuses at
// once and stops nothing; stopped, the same dialog deletes.
TEST_P(TMonitoringGoesOnTest, DeletingRecordsRefusesWhileMonitoringAndStopsNothing)
{
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    Passage_Arrives();
    TDeviceProcessThread* run = Panel->Current_Run();

    const auto delete_today = [&](const char* Png) {
        return DriveModal<TFormBackupDelete>([&] { Form->MenuItem_Kayit_Sil->trigger(); },
                                             [&](TFormBackupDelete& f) {
                                                 TWexoListView& list = *f.ListView_Olaylar;
                                                 QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                                                                   list.CheckboxRect(0).center());
                                                 ASSERT_EQ(f.EventsFromList(), 1u);
                                                 Click(f.Btn_Delete);
                                                 TTestWindow::SavePng(&f, Png);
                                                 Click(f.Btn_Cancel);
                                             });
    };
    delete_today("MonitoringDeleteRefused");
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "Veritabanı ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!");
    EXPECT_EQ(Sink.Messages[0].Caption, "Uyarı");
    // the same run goes on: nothing was stopped, nothing waited for
    EXPECT_EQ(Panel->Current_Run(), run);
    Monitoring_Goes_On();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 2);
    TTestWindow::SavePng(Form.get(), "MonitoringAfterDeleteRefused");

    // stopped by the operator, the deletion goes ahead
    Stop_Monitoring();
    EXPECT_FALSE(Shows_Running());
    Sink.Messages.clear();
    delete_today("MonitoringStoppedDelete");
    ASSERT_EQ(Sink.Messages.size(), 2u);
    EXPECT_EQ(Sink.Messages[1].Text, "2 kayıt silindi.   ");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
}

// The devices page's relay switch during monitoring: polling gives the panel way for the
// command and goes on after it, the live monitor watching throughout.
TEST_P(TMonitoringGoesOnTest, SwitchingAllRelaysKeepsMonitoringRunning)
{
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    Passage_Arrives();
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    TTestWindow::Pump();
    ASSERT_TRUE(Devices->Grid_DeviceList->RowCount() > 1);
    Devices->Grid_DeviceList->SetRow(1);
    TTestWindow::Pump();

    for (const uint32_t relays : {0xFFFFu, 0u}) {
        SCOPED_TRACE(relays);
        Click(Devices->Btn_Trigger_All_Relays);
        EXPECT_EQ(Sims[0]->Settings().Relays_On, relays);
        EXPECT_TRUE(Sink.Messages.empty());
        Monitoring_Goes_On();
        if (relays)
            TTestWindow::SavePng(Form.get(), "MonitoringAfterRelays");
    }
    Stop_Monitoring();
    EXPECT_FALSE(Shows_Running());
    EXPECT_EQ(Panel->Current_Run(), nullptr);
}

// A panel whose count never falls (5000 waiting, none held) beside an honest one: it is
// read once a poll, the honest panel's passages are stored and shown all along, and the
// stop picture ends it all, neither stand-in asked anything after the run's end.
TEST_P(TMonitoringGoesOnTest, APanelWhoseCountNeverFallsIsReadOnceAPollAndStopEndsAll)
{
    PanelSim& stuck = Sim();
    Seed_Device(QStringLiteral("Panel B"), QStringLiteral("127.0.0.1"), stuck.TcpPort());
    PanelSimFaults claim;
    claim.Claim_Count = 5000;
    stuck.SetFaults(claim);
    const auto asked = [&](uint8_t Command) {
        int n = 0;
        for (const PanelSimRequest& r : stuck.Requests())
            n += r.Command == Command;
        return n;
    };
    // the sensors are read once a cycle
    const auto polls = [&] { return asked(PanelProtocol::Cmd_Read_Sensors); };
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    for (int round = 0; round < 3; ++round) {
        const int before = polls();
        Passage_Arrives();
        ASSERT_TRUE(Eventually([&] { return polls() >= before + 2; })) << "the stuck panel's cycles end";
    }
    EXPECT_GE(asked(PanelProtocol::Cmd_Read_Logs_Limited), 1);
    EXPECT_LE(asked(PanelProtocol::Cmd_Read_Logs_Limited), polls()) << "one short batch a poll";
    Panel->Open();
    TTestWindow::Pump();
    TTestWindow::SavePng(Form.get(), "MonitoringBesideAStuckCount");

    Stop_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() == nullptr; }));
    EXPECT_FALSE(Shows_Running());
    const int honest = Sims[0]->RequestCount();
    const int lying = stuck.RequestCount();
    ASSERT_TRUE(Eventually([&] { return DeviceThreads->Count() == 0; }));
    EXPECT_EQ(Sims[0]->RequestCount(), honest);
    EXPECT_EQ(stuck.RequestCount(), lying);
}

// In web mode the relay switch has nothing in its way: the web server listens on, and a
// terminal's passage after the command is stored and shown.
TEST_P(TMonitoringGoesOnTest, SwitchingAllRelaysInWebModeKeepsListening)
{
    Seed_Device(QStringLiteral("Terminal"), QStringLiteral("127.0.0.2"), 4001);
    MainClass->Settings.prm6 = true;
    MainClass->Settings.prm7 = Free_Port();
    Start_Station();
    Start_Monitoring();
    // Another process's connection may take the picked port before the station listens.
    for (int attempt = 0; attempt < 5 && !Panel->Is_Web_Listening(); ++attempt) {
        Sink.Messages.clear();
        MainClass->Settings.prm7 = Free_Port();
        Panel->Set_Web_Listening(true);
    }
    ASSERT_TRUE(Panel->Is_Web_Listening());
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    Devices->Grid_DeviceList->SetRow(1); // the stand-in panel, first by its address
    TTestWindow::Pump();

    Click(Devices->Btn_Trigger_All_Relays);
    EXPECT_EQ(Sims[0]->Settings().Relays_On, 0xFFFFu);
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_TRUE(Shows_Running());
    EXPECT_TRUE(Panel->Is_Web_Listening());
    EXPECT_TRUE(Panel->Web_Listen().Active());
    EXPECT_TRUE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    EXPECT_TRUE(Watching());

    WebTerminal::TTerminal t("127.0.0.1", MainClass->Settings.prm7, "127.0.0.2", "", false);
    const std::string when = tarnZaman::ToQDateTime(tarnZaman::Now()).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    const uint64_t card = ++Card;
    auto reply = std::async(std::launch::async, [&] {
        return t.Post(WebTerminal::TMessage::Passage(WebTerminal::TTerminal::Make_Session_Id(1), int64_t(card), 1, when),
                      WebTerminal::TForm::Short_Keys);
    });
    EXPECT_TRUE(Eventually([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(reply.get().Sent);
    EXPECT_TRUE(Eventually([&] { return Listed(card); }));
    Stop_Monitoring();
    EXPECT_FALSE(Panel->Web_Listen().Active());
}

// A write of "Cihaza Yaz" still owed to a panel that refuses it holds nothing back: the
// relay switch reaches every panel, the refusing one too, the owed write is sent again
// after it until the panel takes it, its row saying so meanwhile, and passages go on.
TEST_P(TMonitoringGoesOnTest, SwitchingAllRelaysGoesThroughWhileAWriteIsOwed)
{
    PanelSim& refusing = Sim();
    Seed_Device(QStringLiteral("Panel B"), QStringLiteral("127.0.0.1"), refusing.TcpPort());
    PanelSim& honest = Sim();
    Seed_Device(QStringLiteral("Panel C"), QStringLiteral("127.0.0.1"), honest.TcpPort());
    const auto asked = [](PanelSim& S, uint8_t Command) {
        int n = 0;
        for (const PanelSimRequest& r : S.Requests())
            n += r.Command == Command;
        return n;
    };
    // the write column of a panel's row: text and icon
    const auto write_shown = [&](const QString& Name) {
        for (int i = 0; i < Panel->ListView_Devices->Items().Count(); ++i) {
            const TListItem& row = *Panel->ListView_Devices->Items()[i];
            if (const auto* d = static_cast<const TDevice*>(row.Data); d && d->Device_Name == Name)
                return QStringLiteral("%1 [%2]")
                    .arg(row.SubItems.value(TFormDeviceSendProcess::Column_Write))
                    .arg(row.SubItemImage(TFormDeviceSendProcess::Column_Write))
                    .toStdString();
        }
        return std::string("no row");
    };
    const std::string owed = "Kişiler cihaza gönderilemedi! [20]", written = "Kişiler cihaza gönderildi. [19]";
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    PanelSimFaults refuse;
    refuse.RefuseCommand = PanelProtocol::Cmd_Write_Date;
    refusing.SetFaults(refuse);
    Panel->MenuItem_Send_Device_Update->trigger();
    ASSERT_TRUE(Eventually([&] {
        return write_shown("Panel A") == written && write_shown("Panel C") == written &&
               write_shown("Panel B") == owed && asked(refusing, PanelProtocol::Cmd_Write_Date) >= 2;
    })) << write_shown("Panel B");

    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    TTestWindow::Pump();
    ASSERT_EQ(Devices->Grid_DeviceList->RowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        TDevice* device = Devices->Device_Of_Row(row);
        ASSERT_TRUE(device);
        SCOPED_TRACE(device->Device_Name.toStdString());
        PanelSim& sim = device->Device_Name == QStringLiteral("Panel A") ? *Sims[0]
                        : device->Device_Name == QStringLiteral("Panel B") ? refusing
                                                                            : honest;
        Devices->Grid_DeviceList->SetRow(row);
        TTestWindow::Pump();
        Click(Devices->Btn_Trigger_All_Relays);
        EXPECT_EQ(asked(sim, PanelProtocol::Cmd_Trigger_All_Relays), 1);
        EXPECT_EQ(sim.Settings().Relays_On, 0xFFFFu);
        EXPECT_TRUE(Sink.Messages.empty());
        EXPECT_EQ(write_shown("Panel B"), owed);
        Monitoring_Goes_On();
    }
    // the owed write is sent again in the run started after the switch
    const int tried = asked(refusing, PanelProtocol::Cmd_Write_Date);
    EXPECT_TRUE(Eventually([&] { return asked(refusing, PanelProtocol::Cmd_Write_Date) > tried; }));
    EXPECT_EQ(write_shown("Panel B"), owed);
    EXPECT_TRUE(Panel->Btn_Send_Devices->isHidden());
    Panel->Open();
    TTestWindow::Pump();
    TTestWindow::SavePng(Form.get(), "MonitoringRelaysWhileWriteOwed");

    // taken once the panel accepts it; polling and watching went on throughout
    refusing.SetFaults(PanelSimFaults());
    EXPECT_TRUE(Eventually([&] { return write_shown("Panel B") == written; })) << write_shown("Panel B");
    EXPECT_TRUE(Eventually([&] { return !Panel->Btn_Send_Devices->isHidden(); }));
    EXPECT_EQ(write_shown("Panel A"), written);
    EXPECT_EQ(write_shown("Panel C"), written);
    Monitoring_Goes_On();
    Stop_Monitoring();
}

// A write during monitoring, then the relay switch: polling started again after the
// command goes on from the statuses the operator saw, its later reads counting on from
// them.
TEST_P(TMonitoringGoesOnTest, SwitchingAllRelaysKeepsTheStatusesShown)
{
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    Passage_Arrives();
    Panel->MenuItem_Send_Device_Update->trigger();
    const auto text = [&](int Column) {
        return Panel->ListView_Devices->Items()[0]->SubItems.value(Column);
    };
    const QString written = QStringLiteral("Kişiler cihaza gönderildi.");
    const QString read = QStringLiteral("Toplam 1 kayıt başarıyla yüklendi.");
    ASSERT_TRUE(Eventually([&] {
        return text(TFormDeviceSendProcess::Column_Write) == written && text(TFormDeviceSendProcess::Column_Read) == read;
    }));
    // the two status columns as the operator sees them: text and icon
    const auto shown = [&] {
        const TListItem& row = *Panel->ListView_Devices->Items()[0];
        QString out;
        for (int column : {TFormDeviceSendProcess::Column_Read, TFormDeviceSendProcess::Column_Write})
            out += QStringLiteral("%1 [%2]; ").arg(row.SubItems.value(column)).arg(row.SubItemImage(column));
        return out.toStdString();
    };
    const std::string before = shown();
    EXPECT_EQ(before, "Toplam 1 kayıt başarıyla yüklendi. [19]; Kişiler cihaza gönderildi. [19]; ");

    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    Devices->Grid_DeviceList->SetRow(1);
    TTestWindow::Pump();
    Click(Devices->Btn_Trigger_All_Relays);
    EXPECT_EQ(Sims[0]->Settings().Relays_On, 0xFFFFu);
    EXPECT_TRUE(Sink.Messages.empty());
    ASSERT_NE(Panel->Current_Run(), nullptr);
    EXPECT_EQ(shown(), before);
    // a whole poll of the new run later, with nothing new on the panel: its counts go on
    const int polls = Requests(PanelProtocol::Cmd_Read_Group_Access_Zones);
    ASSERT_TRUE(Eventually([&] { return Requests(PanelProtocol::Cmd_Read_Group_Access_Zones) >= polls + 2; }));
    EXPECT_EQ(shown(), before);
    Panel->Open();
    TTestWindow::Pump();
    TTestWindow::SavePng(Form.get(), "MonitoringStatusesAfterRelays");
    Monitoring_Goes_On();
    EXPECT_TRUE(Eventually(
        [&] { return text(TFormDeviceSendProcess::Column_Read) == QStringLiteral("Toplam 2 kayıt başarıyla yüklendi."); }));
    EXPECT_EQ(text(TFormDeviceSendProcess::Column_Write), written);
    Stop_Monitoring();
}

// "Cihaza Yaz" by an operator who watches without polling: the live monitor stops for the
// writes and watches again once they are back.
TEST_P(TMonitoringGoesOnTest, WritingToPanelsWhileOnlyWatchingWatchesAgainAfterTheWrites)
{
    TUserInfo rights;
    rights.Set_All(false);
    rights.Monitor = rights.Monitor_Izleyebilir = rights.Monitor_Gonderebilir = true;
    rights.Doors.Door_Codes = "1"; // without doors an operator sees no passage
    Login(rights);
    Start_Station();
    Start_Monitoring();
    EXPECT_FALSE(Panel->Is_Working());

    Panel->MenuItem_Send_Device_Update->trigger();
    EXPECT_TRUE(Eventually([&] { return Requests(PanelProtocol::Cmd_Write_Date) >= 1 && !Panel->Is_Working(); }));
    EXPECT_TRUE(Eventually([&] { return Watching(); }));
    EXPECT_TRUE(Shows_Running());

    // a passage stored now is shown
    TPDeviceLib::TLogLib::TLogs batch;
    auto* r = batch.Add(new TPDeviceLib::TLogLib::TLog(tarnZaman::Now()));
    r->Source = "127.0.0.1";
    r->Card_Info = ++Card;
    r->Reader = 1;
    const std::unique_ptr<TDevice> device = Stored_Device(QStringLiteral("Panel A"));
    ASSERT_EQ(TLogs::Save(DB(), batch, *device, nullptr), 1);
    EXPECT_TRUE(Eventually([&] { return Listed(Card); }));
    TTestWindow::SavePng(Form.get(), "MonitoringWatchesAfterWrites");
    Stop_Monitoring();
}

// A polled panel deleted on the devices page leaves the run at once: its stand-in is asked
// nothing more, also by a later "Cihaza Yaz", the write it still owed holds nothing back, its
// passages go with it, and the other panel is polled on without a gap while the top bar
// keeps showing the stop picture.
TEST_P(TMonitoringGoesOnTest, ADeviceDeletedDuringMonitoringIsAskedNothingMoreAndTheOthersGoOn)
{
    PanelSim& gone = Sim();
    Seed_Device(QStringLiteral("Panel B"), QStringLiteral("127.0.0.1"), gone.TcpPort());
    const auto asked = [&](uint8_t Command) {
        int n = 0;
        for (const PanelSimRequest& r : gone.Requests())
            n += r.Command == Command;
        return n;
    };
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    TDeviceProcessThread* run = Panel->Current_Run();
    // a passage of the panel to go is read before it goes
    const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
    gone.Stores().AddLog({++Card, 0, 1, seconds, 0});
    const int64_t code = Stored_Device(QStringLiteral("Panel B"))->Code;
    const QString its_logs = QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(code);
    ASSERT_TRUE(Eventually([&] { return Scalar(its_logs) == 1; }));
    // a write it refuses is owed to it, and sent again and again
    PanelSimFaults refuse;
    refuse.RefuseCommand = PanelProtocol::Cmd_Write_Date;
    gone.SetFaults(refuse);
    Panel->MenuItem_Send_Device_Update->trigger();
    ASSERT_TRUE(Eventually([&] { return asked(PanelProtocol::Cmd_Write_Date) >= 2 && Panel->Btn_Send_Devices->isHidden(); }));

    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    TTestWindow::Pump();
    int row = 0;
    for (int r = 1; r < Devices->Grid_DeviceList->RowCount(); ++r)
        if (TDevice* d = Devices->Device_Of_Row(r); d && d->Device_Name == QStringLiteral("Panel B"))
            row = r;
    ASSERT_GT(row, 0);
    Devices->Grid_DeviceList->SetRow(row);
    TTestWindow::Pump();
    Sink.Answers = {IDYES};
    Click(Devices->Btn_Del_Device);
    const int requests = gone.RequestCount();
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "\"Panel B\" cihazı, 1 geçiş kaydıyla birlikte silinsin mi?");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Devices WHERE Code = %1").arg(code)), 0);
    EXPECT_EQ(Scalar(its_logs), 0);
    EXPECT_EQ(Panel->Current_Run(), run);
    // the send is over with the panel it was owed to
    EXPECT_FALSE(Panel->Btn_Send_Devices->isHidden());

    // a passage on it now is never read, while the other panel is polled on
    gone.Stores().AddLog({++Card, 0, 1, seconds, 0});
    const auto polled = [&](int More) {
        const int before = Requests(PanelProtocol::Cmd_Read_Log_Count);
        return Eventually([&] { return Requests(PanelProtocol::Cmd_Read_Log_Count) >= before + More; });
    };
    EXPECT_TRUE(polled(3));
    Monitoring_Goes_On();
    EXPECT_EQ(gone.RequestCount(), requests);
    TTestWindow::SavePng(Form.get(), "MonitoringAfterDeviceDeleted");

    // "Cihaza Yaz" again writes the panel left and nothing to the one deleted
    const int written = Requests(PanelProtocol::Cmd_Write_Date);
    Panel->MenuItem_Send_Device_Update->trigger();
    EXPECT_TRUE(Eventually([&] {
        return Requests(PanelProtocol::Cmd_Write_Date) > written && !Panel->Btn_Send_Devices->isHidden();
    }));
    EXPECT_TRUE(polled(3));
    EXPECT_EQ(gone.RequestCount(), requests);
    EXPECT_EQ(asked(PanelProtocol::Cmd_Write_Users), 0);
    EXPECT_EQ(Panel->Current_Run(), run);
    Monitoring_Goes_On();

    // nothing owed to the deleted panel holds the relay switch back
    ASSERT_GT(Devices->Grid_DeviceList->RowCount(), 1);
    Devices->Grid_DeviceList->SetRow(1);
    TTestWindow::Pump();
    Sink.Messages.clear();
    Click(Devices->Btn_Trigger_All_Relays);
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_EQ(Sims[0]->Settings().Relays_On, 0xFFFFu);
    Monitoring_Goes_On();
    EXPECT_EQ(gone.RequestCount(), requests);
    Stop_Monitoring();
}

// A panel stored on the devices page during monitoring joins the polling at its save, the
// operator staying on the page and the top bar showing the stop picture throughout: its passages
// are stored and shown. A panel whose port is changed to another stand-in is polled there from
// then on, and the old one is asked nothing more once the change is taken. Leaving the page
// later changes none of it.
TEST_P(TMonitoringGoesOnTest, ADeviceAddedOrChangedDuringMonitoringIsPolledWithItsNewSettings)
{
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    TDeviceProcessThread* run = Panel->Current_Run();
    PanelSim& added = Sim();
    PanelSim& moved = Sim();
    const auto on_devices_page = [&] { return Form->Visible_Page() == TFormMain::pkDevices; };

    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    TTestWindow::Pump();
    Click(Devices->Btn_Add_Device);
    Save_Cells({{1, QStringLiteral("Panel C")}, {2, QStringLiteral("127.0.0.1")}, {3, QString::number(added.TcpPort())}},
               Stay);
    const int64_t code = Stored_Device(QStringLiteral("Panel C"))->Code;
    ASSERT_GT(code, 0);
    EXPECT_EQ(Panel->Current_Run(), run);
    ASSERT_EQ(Panel->ListView_Devices->Items().Count(), 2);
    Monitoring_Goes_On(&added);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(code)), 1);
    Monitoring_Goes_On();
    EXPECT_TRUE(on_devices_page());

    Select_Device(QStringLiteral("Panel A"));
    Save_Cells({{3, QString::number(moved.TcpPort())}}, Stay);
    EXPECT_EQ(Stored_Device(QStringLiteral("Panel A"))->Port, int(moved.TcpPort()));
    // taken between two of its commands: the new stand-in is asked from then on
    ASSERT_TRUE(Eventually([&] { return moved.RequestCount() > 0; }));
    const int old = Sims[0]->RequestCount();
    const int polls = Asked(moved, PanelProtocol::Cmd_Read_Log_Count);
    EXPECT_TRUE(Eventually([&] { return Asked(moved, PanelProtocol::Cmd_Read_Log_Count) >= polls + 3; }));
    Monitoring_Goes_On(&moved);
    Monitoring_Goes_On(&added);
    EXPECT_TRUE(on_devices_page());
    EXPECT_EQ(Sims[0]->RequestCount(), old);
    EXPECT_EQ(Panel->Current_Run(), run);

    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkMonitor));
    TTestWindow::Pump();
    Monitoring_Goes_On(&moved);
    Monitoring_Goes_On(&added);
    EXPECT_EQ(Sims[0]->RequestCount(), old);
    EXPECT_EQ(Panel->Current_Run(), run);
    Panel->Open();
    TTestWindow::Pump();
    TTestWindow::SavePng(Form.get(), "MonitoringAfterDeviceAddedAndMoved");
    Stop_Monitoring();
    EXPECT_FALSE(Shows_Running());
}

// "Cihaza Yaz" during monitoring, then saves on the devices page: every row of the
// synchronisation panel keeps the read and write statuses it showed, icons too; a panel
// stored meanwhile gets a row of its own, owed none of that write.
TEST_P(TMonitoringGoesOnTest, SavesOnTheDevicesPageKeepTheStatusesShown)
{
    PanelSim& second = Sim();
    Seed_Device(QStringLiteral("Panel B"), QStringLiteral("127.0.0.1"), second.TcpPort());
    Start_Station();
    Start_Monitoring();
    ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() != nullptr; }));
    Passage_Arrives();
    Panel->MenuItem_Send_Device_Update->trigger();
    const QString written = QStringLiteral("Kişiler cihaza gönderildi.");
    const auto text = [&](int Row, int Column) { return Panel->ListView_Devices->Items()[Row]->SubItems.value(Column); };
    ASSERT_EQ(Panel->ListView_Devices->Items().Count(), 2);
    ASSERT_TRUE(Eventually([&] {
        for (int row : {0, 1})
            if (text(row, TFormDeviceSendProcess::Column_Write) != written || text(row, TFormDeviceSendProcess::Column_Read).isEmpty())
                return false;
        return !Panel->Btn_Send_Devices->isHidden();
    }));
    const std::string before = Statuses();
    EXPECT_NE(before.find("Panel A: Toplam 1 kayıt başarıyla yüklendi. [19]; Kişiler cihaza gönderildi. [19];"),
              std::string::npos) << before;

    // a panel renamed
    Select_Device(QStringLiteral("Panel B"));
    Save_Cells({{1, QStringLiteral("Panel B2")}});
    QString renamed = QString::fromStdString(before);
    renamed.replace(QStringLiteral("Panel B:"), QStringLiteral("Panel B2:"));
    EXPECT_EQ(Statuses(), renamed.toStdString());

    // a panel stored now: a row of its own, its write column blank for good
    PanelSim& third = Sim();
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    TTestWindow::Pump();
    Click(Devices->Btn_Add_Device);
    Save_Cells({{1, QStringLiteral("Panel C")}, {2, QStringLiteral("127.0.0.1")}, {3, QString::number(third.TcpPort())}});
    ASSERT_EQ(Panel->ListView_Devices->Items().Count(), 3);
    Passage_Arrives(&third);
    EXPECT_TRUE(Eventually([&] {
        return Statuses().find("Panel C: Toplam 1 kayıt başarıyla yüklendi. [19];  [-1];") != std::string::npos;
    })) << Statuses();
    EXPECT_TRUE(Statuses().find("Panel A: Toplam 1 kayıt başarıyla yüklendi. [19]; Kişiler cihaza gönderildi. [19];") !=
                std::string::npos)
        << Statuses();
    EXPECT_EQ(Asked(third, PanelProtocol::Cmd_Write_Date), 0);
    Panel->Open();
    TTestWindow::Pump();
    TTestWindow::SavePng(Form.get(), "MonitoringStatusesAfterDeviceSaves");
    Monitoring_Goes_On();
    Stop_Monitoring();
}

// "Cihaza Yaz" to a slow panel, and the panel deleted ("Evet") while its reply to the
// relay plan is still out: while the deletion waits for that exchange the window answers
// (another button is handled; the same deletion is not started twice). Deleted, the panel
// gets nothing after that exchange; a deletion that fails gives the write back, and the
// panel is written.
TEST_P(TMonitoringGoesOnTest, ADeviceDeletedDuringItsWriteGetsNothingMoreWhileTheWindowAnswers)
{
    Start_Station();
    const int64_t code = Stored_Device(QStringLiteral("Panel A"))->Code;
    struct TCase
    {
        const char* Name;
        bool Fails;
    };
    for (const TCase& c : {TCase{"the deletion failing", true}, TCase{"deleted", false}}) {
        SCOPED_TRACE(c.Name);
        PanelSimFaults slow;
        slow.DelayMs = 10;
        slow.SpoilCommand = PanelProtocol::Cmd_Write_Relay_Program;
        slow.Spoil = PanelSimFaults::Spoil_Held;
        Sims[0]->SetFaults(slow);
        const int plans = Requests(PanelProtocol::Cmd_Write_Relay_Program);
        Panel->MenuItem_Send_Device_Update->trigger();
        ASSERT_TRUE(Eventually([&] { return Requests(PanelProtocol::Cmd_Write_Relay_Program) == plans + 1; }));
        ASSERT_TRUE(Panel->Current_Run());
        if (c.Fails) {
            // a door bound to the panel, which cannot be let go (set once the write has
            // stored the device's reader names)
            QStringList refuse{QStringLiteral("INSERT INTO Doors (Code, Code_Devices, Reader_Num) VALUES (990, %1, 1)").arg(code)};
            if (IsPostgres())
                refuse << "CREATE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                          "END $$ LANGUAGE plpgsql"
                       << "CREATE TRIGGER t_refuse BEFORE UPDATE ON Doors FOR EACH ROW EXECUTE FUNCTION f_refuse()";
            else
                refuse << "CREATE TRIGGER t_refuse BEFORE UPDATE ON Doors BEGIN SELECT RAISE(ABORT, 'refused'); END";
            QString error;
            ASSERT_TRUE(Test->Raw(refuse, &error))
                << error.toStdString();
        }

        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
        for (int r = 1; r < Devices->Grid_DeviceList->RowCount(); ++r)
            if (TDevice* d = Devices->Device_Of_Row(r); d && d->Code == code)
                Devices->Grid_DeviceList->SetRow(r);
        TTestWindow::Pump();
        const size_t messages = Sink.Messages.size();
        const int listed = MainClass->Devices().Devices.Count();
        // What the window does once the run has let the device go, before the deletion returns.
        int sent = -1;
        bool enabled = false, added = false, once = false;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            TDeviceProcessThread* run = Panel->Current_Run();
            if (sent >= 0 || !run)
                return;
            const std::vector<int64_t> codes = run->Device_Codes();
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                return;
            sent = Sims[0]->RequestCount();
            enabled = Form->findChild<QWidget*>(QStringLiteral("Panel_MainForm"))->isEnabled() &&
                      run->Device_Running(code);
            const int rows = Devices->Grid_DeviceList->RowCount();
            Click(Devices->Btn_Add_Device);
            added = Devices->Grid_DeviceList->RowCount() == rows + 1;
            const size_t beeps = Sink.Beeps.size();
            Devices->MenuItem_Device_Delete->trigger();
            once = Sink.Beeps.size() == beeps + 1 && Sink.Messages.size() == messages + 1;
            Sims[0]->ReleaseHeldReplies();
        });
        probe.start();
        Sink.Answers = {IDYES};
        Click(Devices->Btn_Del_Device);
        probe.stop();
        ASSERT_GE(sent, 0) << "the deletion did not wait for the exchange in flight";
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(added);
        EXPECT_TRUE(once);
        ASSERT_EQ(Sink.Messages.size(), messages + (c.Fails ? 2 : 1));
        EXPECT_EQ(Sink.Messages[messages].Text, "Bu cihazı gerçekten silmek istiyor musunuz?");
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Devices WHERE Code = %1").arg(code)), c.Fails ? 1 : 0);
        // the device added meanwhile stays, the deleted one leaves the page
        EXPECT_EQ(MainClass->Devices().Devices.Count(), listed + (c.Fails ? 1 : 0));
        EXPECT_EQ(MainClass->Devices().Find_Device(code) != nullptr, c.Fails);

        if (c.Fails) {
            EXPECT_EQ(Sink.Messages.back().Text, "Cihaz silinemedi!");
            ASSERT_TRUE(Test->Raw({IsPostgres() ? "DROP TRIGGER t_refuse ON Doors" : "DROP TRIGGER t_refuse"}));
            // the write it lost comes back and is taken: its whole relay week this time
            EXPECT_TRUE(Eventually([&] {
                return Panel->Current_Run() == nullptr && Requests(PanelProtocol::Cmd_Write_Relay_Program) == plans + 1 + 7;
            }));
            // its row, wherever the device added meanwhile (stored as the grid left its row) puts it
            const TListItem* item = nullptr;
            for (int i = 0; i < Panel->ListView_Devices->Items().Count(); ++i)
                if (const auto* d = static_cast<const TDevice*>(Panel->ListView_Devices->Items()[i]->Data); d && d->Code == code)
                    item = Panel->ListView_Devices->Items()[i];
            ASSERT_TRUE(item);
            const QStringList& row = item->SubItems;
            ASSERT_GT(row.size(), TFormDeviceSendProcess::Column_Write);
            EXPECT_EQ(row[TFormDeviceSendProcess::Column_Write], QStringLiteral("Kişiler cihaza gönderildi."));
        } else {
            // the send is over: nothing went to the panel after the exchange in flight
            ASSERT_TRUE(Eventually([&] { return Panel->Current_Run() == nullptr; }));
            EXPECT_EQ(Sims[0]->RequestCount(), sent);
            TTestWindow::SavePng(Form.get(), "DeviceDeletedDuringItsWrite");
        }
        EXPECT_FALSE(Panel->Btn_Send_Devices->isHidden());
        EXPECT_FALSE(Panel->Is_Working());

        // the device added meanwhile goes again before it is ever stored (the next send
        // would store it first)
        for (int r = 1; r < Devices->Grid_DeviceList->RowCount(); ++r)
            if (TDevice* d = Devices->Device_Of_Row(r); d && d->Code == 0)
                Devices->Grid_DeviceList->SetRow(r);
        Sink.Answers = {IDYES};
        Click(Devices->Btn_Del_Device);
        EXPECT_EQ(MainClass->Devices().Devices.Count(), listed - (c.Fails ? 0 : 1));
    }
}

PORTAVO_DB_TEST_SUITE(TMonitoringGoesOnTest);
