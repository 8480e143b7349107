#include "app/TFormMain.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TGradPanel.h"
#include "controls/TNumberEdit.h"
#include "controls/TWexoGifImage.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TIniFileEx.h"
#include "core/tarnZaman.h"
#include "core/TThreadSanitizer.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "platform/TMessageSink.h"
#include "sync/TDeviceCommandExecutors.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TQenHTTPServer.h"
#include "sync/TSynchronizeCycle.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"
#include "tests/sync/SyncTestSupport.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/web-terminal/WebTerminal.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QTest>
#include <QToolButton>

#include <future>

namespace {

using TPanel = TFormDeviceSendProcess;
using TUserInfo = TProgramUser::TUserInfo;

const QString kLoaded12 = QStringLiteral("Toplam 12 kayıt başarıyla yüklendi.");
const QString kNoLogs = QStringLiteral("Cihazda kayıt bulunamadı.");
const QString kReadFailed = QStringLiteral("Kayıt çekme işlemi başarısız!");
const QString kWritten = QStringLiteral("Kişiler cihaza gönderildi.");
const QString kNotWritten = QStringLiteral("Kişiler cihaza gönderilemedi!");

// Under ThreadSanitizer nothing is painted: Qt paints and converts pictures on pool
// threads of its own that the sanitizer cannot follow. The windows then take their
// events without being on screen, and the popup's choice is triggered directly.
#if defined(PORTAVO_THREAD_SANITIZER)
constexpr bool kOnScreen = false;
#else
constexpr bool kOnScreen = true;
#endif

} // namespace

// The station's main window with the panel in it, simulated panels on loopback ports,
// and the station's own executors over the test database.
class TFormDeviceSendProcessTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Start_Device_Workers(true);

        TFormMain& f = Main();
        Panel = new TPanel(*MainClass);
        f.Set_Sync_Panel(Panel);
        Panel->Monitor_Hooks.Start_DB_Monitoring = [this] { Hooks << "start db"; };
        Panel->Monitor_Hooks.Stop_DB_Monitoring = [this] { Hooks << "stop db"; };
        Panel->Monitor_Hooks.Set_Busy = [this](bool Busy) { Hooks << (Busy ? "busy" : "idle"); };
        f.setAttribute(Qt::WA_DontShowOnScreen, !kOnScreen);
        f.show();
        if (kOnScreen) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        }
        TTestWindow::Pump();
    }

    // The panel's run ends before the workers and the window go.
    void Before_Teardown() override
    {
        delete Panel;
        Panel = nullptr;
    }

    // Panels served by simulators, saved in table Devices in this order; the panel
    // shows their rows.
    void Add_Panels(int Count)
    {
        for (int i = 0; i < Count; ++i) {
            auto sim = std::make_unique<PanelSim>(1002);
            ASSERT_TRUE(sim->ListenTcp());
            TDevice d;
            d.Device_Name = QStringLiteral("Panel %1").arg(i + 1);
            d.IP_Addr = QStringLiteral("127.0.0.1");
            d.Port = sim->TcpPort();
            d.Device_Num = 1;
            ASSERT_TRUE(MainClass->Devices().Save_Device(d));
            Codes.push_back(d.Code);
            Sims.push_back(std::move(sim));
        }
        Panel->Load_Devices();
        Panel->Load_Web_Settings();
        ASSERT_EQ(Panel->ListView_Devices->Items().Count(), Count);
    }

    // Two persons in an access group with a door on reader 1 of every panel.
    void Add_Persons()
    {
        TDoors& doors = MainClass->Doors();
        TDoors::TDoor* plan = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan");
        TDoors::TDoor* region = Add_Door(doors, plan, TDoors::gtDoorGroup, "Bina");
        TAccessGroups& groups = MainClass->Access_Groups();
        TAccessGroups::TAccessGroup* group = nullptr;
        groups.Add_Node(nullptr, group, nullptr);
        group->Group_Type = TAccessGroups::gtAccessGroup;
        ASSERT_TRUE(groups.Save_Group(group));
        for (size_t i = 0; i < Codes.size(); ++i) {
            TDoors::TDoor* door =
                Add_Door(doors, region, TDoors::gtDoor, QStringLiteral("Kapı %1").arg(i + 1), Codes[i], 1);
            TAccessGroups::TAccessGroup* entry = nullptr;
            groups.Add_Node(group, entry, nullptr);
            entry->Assign(*door);
            entry->Info.Week_Periods.Days[0][0].Begin = 480;
            entry->Info.Week_Periods.Days[0][0].End = 960;
            ASSERT_TRUE(groups.Save_Group(entry));
        }
        TPersoneller& persons = MainClass->Personeller();
        TPersoneller::TPersonel* org = nullptr;
        persons.Add_Node(nullptr, org, nullptr);
        org->Display_Name = "Org";
        ASSERT_TRUE(persons.Save_Person(org, true));
        for (int64_t card : {7001, 7002}) {
            TPersoneller::TPersonel* p = nullptr;
            persons.Add_Node(org, p, nullptr);
            p->Group_Type = TPersoneller::gtPerson;
            p->Ad = QStringLiteral("Kişi %1").arg(card);
            p->Code_Access_Groups = group->Code;
            p->Kart_No1 = card;
            ASSERT_TRUE(persons.Save_Person(p, true));
        }
    }

    // The row of simulated panel I (the rows follow the panel's own device list).
    // A click on a check box's own mark.
    static void Tick(QCheckBox* Box) { QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2)); }

    TListItem* Row(int I)
    {
        TDeviceList& list = Panel->Device_List();
        for (int k = 0; k < list.Count(); ++k)
            if (list[k]->Code == Codes[size_t(I)])
                return Panel->ListView_Devices->Items()[k];
        ADD_FAILURE() << "no row for panel " << I;
        return Panel->ListView_Devices->Items()[0];
    }
    // Status column Column is the row's sub-item of that index.
    QString Text(int I, int Column)
    {
        const QStringList& s = Row(I)->SubItems;
        return Column < s.size() ? s[Column] : QString();
    }
    // The status column's text and icon; a run that goes on may have set the row icon
    // to "at work" again already.
    bool Row_Is(int I, int Column, const QString& Expected, int Icon)
    {
        return Text(I, Column) == Expected && Row(I)->SubItemImage(Column) == Icon &&
               (Row(I)->ImageIndex == Icon || Row(I)->ImageIndex == TPanel::Icon_Working);
    }
    // The row as it stands, for failure messages.
    std::string Show(int I)
    {
        const TListItem* r = Row(I);
        return QStringLiteral("icon %1, read \"%2\" (%3), write \"%4\" (%5)")
            .arg(r->ImageIndex)
            .arg(Text(I, TPanel::Column_Read))
            .arg(r->SubItemImage(TPanel::Column_Read))
            .arg(Text(I, TPanel::Column_Write))
            .arg(r->SubItemImage(TPanel::Column_Write))
            .toStdString();
    }

    // "Cihaza Yaz" and a choice from its popup, as the operator clicks them.
    void Send(QAction* Choice)
    {
        Panel->Open();
        if (!kOnScreen) {
            Choice->trigger();
            return;
        }
        QTest::mouseClick(Panel->Btn_Send_Devices, Qt::LeftButton);
        QMenu* menu = Panel->Popup_Send_Devices;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Choice).center());
    }

    std::vector<int64_t> Held_Cards(int I)
    {
        std::vector<int64_t> cards;
        for (const PanelSimUser& u : Sims[size_t(I)]->Stores().Users())
            cards.push_back(int64_t(u.Card));
        return cards;
    }

    int Requests(int I, uint8_t Command)
    {
        int n = 0;
        for (const PanelSimRequest& r : Sims[size_t(I)]->Requests())
            n += r.Command == Command;
        return n;
    }

    TRecordingSink Sink;
    TPanel* Panel = nullptr;
    std::vector<int64_t> Codes;
    QStringList Hooks;
};

TEST_P(TFormDeviceSendProcessTest, PollingShowsEachPanelsLastReadingUntilStopped)
{
    Add_Panels(3);
    Sims[0]->Stores().SeedLogs(12);
    PanelSimFaults silent;
    silent.Silent = true;
    Sims[2]->SetFaults(silent);

    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    ASSERT_TRUE(Panel->Is_Open());
    Panel->Start_Polling(true);
    ASSERT_TRUE(Panel->Current_Run());
    EXPECT_TRUE(Panel->Is_Device_Run());
    EXPECT_TRUE(Panel->Is_Working());
    EXPECT_TRUE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    EXPECT_TRUE(Panel->Btn_Monitor_Working_Mode->isHidden());
    EXPECT_EQ(Hooks, QStringList{"start db"});

    // the silent panel stays at work while it is waited for
    EXPECT_TRUE(Eventually([&] { return Row(2)->ImageIndex == TPanel::Icon_Working; }));
    EXPECT_TRUE(Eventually([&] { return Row_Is(0, TPanel::Column_Read, kLoaded12, TPanel::Icon_Success); })) << Show(0);
    EXPECT_TRUE(Eventually([&] { return Row_Is(1, TPanel::Column_Read, kNoLogs, TPanel::Icon_Success); })) << Show(1);
    EXPECT_TRUE(Eventually([&] { return Row_Is(2, TPanel::Column_Read, kReadFailed, TPanel::Icon_Failure); })) << Show(2);
    EXPECT_EQ(Text(0, TPanel::Column_Write), QString());
    if (kOnScreen)
        TTestWindow::SavePng(Form.get(), "SyncPanelPolling");

    // a database command of the main menu waits for the run
    Form->MenuItem_Bakim->trigger();
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, QStringLiteral("Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!"));

    // the stop comes back once the run has finished
    Hooks.clear();
    Panel->Stop_All();
    EXPECT_EQ(Panel->Current_Run(), nullptr);
    EXPECT_FALSE(Panel->Is_Working());
    EXPECT_EQ(Hooks, (QStringList{"idle", "stop db"}));
    EXPECT_FALSE(Panel->Btn_Monitor_Working_Mode->isHidden());
    EXPECT_FALSE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    EXPECT_FALSE(TFormBackupDelete::Is_Working()());
}

// The read column shows what a panel's reading loaded, as the writer counts it. A reading
// of two batches, passages and then records the writer passes over, says its passages
// were loaded; a panel handing the same full batch out at every read shows its total
// rising, its records stored once.
TEST_P(TFormDeviceSendProcessTest, TheReadColumnShowsWhatEachReadingLoaded)
{
    Add_Panels(2);
    Sims[0]->Stores().SeedLogs(1000);
    for (uint32_t i = 0; i < 5; ++i)
        Sims[0]->Stores().AddLog({0, 0, 0, 710000000u + i, 0}); // card 0: passed over
    PanelSimFaults same;
    same.Claim_Count = PDevice_Const::Max_Panel_Logs;
    same.Extra_Records = 1000;
    Sims[1]->SetFaults(same);

    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    Panel->Start_Polling(true);
    ASSERT_TRUE(Panel->Current_Run());
    const QString loaded = QStringLiteral("Toplam 1000 kayıt başarıyla yüklendi.");
    EXPECT_TRUE(Eventually([&] { return Row_Is(0, TPanel::Column_Read, loaded, TPanel::Icon_Success); })) << Show(0);
    // the total the row shows: "Toplam N kayıt başarıyla yüklendi."
    const auto total = [&] {
        const QString text = Text(1, TPanel::Column_Read);
        const QString head = QStringLiteral("Toplam "), tail = QStringLiteral(" kayıt başarıyla yüklendi.");
        return text.startsWith(head) && text.endsWith(tail)
                   ? text.mid(head.size(), text.size() - head.size() - tail.size()).toLongLong()
                   : -1;
    };
    EXPECT_TRUE(Eventually([&] { return total() >= 4000; })) << Show(1);
    if (kOnScreen)
        TTestWindow::SavePng(Form.get(), "SyncPanelLoadedCounts");
    Panel->Stop_All();
    EXPECT_EQ(Row(0)->SubItemImage(TPanel::Column_Read), TPanel::Icon_Success);
    EXPECT_EQ(Text(0, TPanel::Column_Read).toStdString(), loaded.toStdString());
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(Codes[0])), 1000);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(Codes[1])), 1000);
}

TEST_P(TFormDeviceSendProcessTest, WritingFromThePopupRetriesARefusingPanelUntilItTakesTheWrite)
{
    Add_Panels(3);
    Add_Persons();
    const struct
    {
        const char* Name;
        bool Clean;
    } cases[] = {{"Üzerine Yaz", false}, {"Temizle Yaz", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (auto& sim : Sims) {
            sim->Stores().ClearUsers();
            sim->ClearRequests();
        }
        Sims[0]->Stores().SeedUsers(3, Sims[0]->Facts()); // gone only with a clean write
        PanelSimFaults refuse;
        refuse.RefuseCommand = PanelProtocol::Cmd_Write_Users;
        Sims[2]->SetFaults(refuse);

        Send(c.Clean ? Panel->MenuItem_Send_Device_New : Panel->MenuItem_Send_Device_Update);
        ASSERT_TRUE(Panel->Current_Run());
        EXPECT_EQ(Panel->SplitView_Device->cursor().shape(), Qt::WaitCursor);
        for (int i : {0, 1})
            EXPECT_TRUE(Eventually([&] { return Row_Is(i, TPanel::Column_Write, kWritten, TPanel::Icon_Success); })) << Show(i);
        EXPECT_TRUE(Eventually([&] { return Row_Is(2, TPanel::Column_Write, kNotWritten, TPanel::Icon_Failure); })) << Show(2);
        if (!c.Clean) {
            // the failure is read whole: the write column takes the room the side view has left
            TWexoListView* list = Panel->ListView_Devices;
            const QRect cell = list->CellRect(2, TPanel::Column_Write + 1);
            EXPECT_GE(cell.width(), list->SmallImages->Width + 2 + 8 +
                                        QFontMetrics(list->Font.ToQFont()).horizontalAdvance(kNotWritten));
            EXPECT_GE(cell.right() + 1, list->viewport()->width());
            TTestWindow::SavePng(Panel->SplitView_Device, "SyncPanelNotWritten");
        }
        // written again on the next passes
        const int asked = Sims[2]->RequestCount();
        EXPECT_TRUE(Eventually([&] { return Sims[2]->RequestCount() > asked + 10; }));
        EXPECT_TRUE(Panel->Is_Device_Run());

        Sims[2]->SetFaults(PanelSimFaults());
        EXPECT_TRUE(Eventually([&] { return Row_Is(2, TPanel::Column_Write, kWritten, TPanel::Icon_Success); })) << Show(2);
        EXPECT_TRUE(Eventually([&] { return !Panel->Is_Working(); }));
        EXPECT_EQ(Panel->Current_Run(), nullptr);
        EXPECT_FALSE(Panel->Btn_Send_Devices->isHidden());
        EXPECT_EQ(Panel->SplitView_Device->cursor().shape(), Qt::ArrowCursor);
        EXPECT_GE(Requests(2, PanelProtocol::Cmd_Write_Users), 2); // refused, then taken
        const std::vector<int64_t> two{7001, 7002};
        for (int i : {1, 2})
            EXPECT_EQ(Held_Cards(i), two) << i;
        if (c.Clean) {
            EXPECT_EQ(Held_Cards(0), two);
        } else {
            EXPECT_EQ(Held_Cards(0).size(), 5u);
        }
    }
}

TEST_P(TFormDeviceSendProcessTest, AWriteDuringPollingJoinsTheRunningRunAndPollingGoesOn)
{
    Add_Panels(2);
    Add_Persons();
    Sims[0]->Stores().SeedLogs(12);
    Panel->Start_Polling(true);
    TDeviceProcessThread* run = Panel->Current_Run();
    ASSERT_TRUE(run);
    ASSERT_TRUE(Eventually([&] { return Text(0, TPanel::Column_Read) == kLoaded12; }));

    // Passages typed on both panels reach table Logs, each once, and leave the panels.
    uint64_t card = 9000;
    auto passages_arrive = [&](int Per_Panel) {
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (auto& sim : Sims)
            for (int k = 0; k < Per_Panel; ++k)
                sim->Stores().AddLog({card++, 0, 1, seconds, 0});
        const int64_t typed = int64_t(card - 9000);
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Card_Id >= 9000");
        EXPECT_TRUE(Eventually([&] { return Scalar(stored) >= typed; }, Wait_Bound))
            << Scalar(stored) << " of " << typed << " stored";
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT Card_Id) FROM Logs WHERE Card_Id >= 9000")), typed);
        for (auto& sim : Sims)
            EXPECT_EQ(sim->Stores().WaitingLogs(), 0);
    };
    passages_arrive(2);

    const struct
    {
        const char* Name;
        bool Clean;
    } cases[] = {{"Temizle Yaz", true}, {"Üzerine Yaz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Send(c.Clean ? Panel->MenuItem_Send_Device_New : Panel->MenuItem_Send_Device_Update);
        EXPECT_EQ(Panel->Current_Run(), run);
        // the columns are blanked first
        EXPECT_NE(Text(0, TPanel::Column_Write), kWritten);
        for (int i : {0, 1})
            EXPECT_TRUE(Eventually([&] { return Row_Is(i, TPanel::Column_Write, kWritten, TPanel::Icon_Success); }))
                << Show(i);
        EXPECT_EQ(Held_Cards(0), (std::vector<int64_t>{7001, 7002}));
        // the polling run goes on and takes the database monitor up again
        EXPECT_TRUE(Panel->Is_Device_Run());
        EXPECT_TRUE(Hooks.contains("start db"));
        Hooks.clear();
        // passages made after the write arrive as before it
        const int asked = Sims[1]->RequestCount();
        passages_arrive(3);
        EXPECT_TRUE(Eventually([&] { return Sims[1]->RequestCount() > asked + 10; }));
        if (kOnScreen && c.Clean)
            TTestWindow::SavePng(Form.get(), "SyncPanelPollingAfterWrite");
    }
    Panel->Stop_All();
    EXPECT_EQ(Panel->Current_Run(), nullptr);
}

TEST_P(TFormDeviceSendProcessTest, PollingGivesWayToACommandAndComesBackUnlessStoppedMeanwhile)
{
    Add_Panels(1);
    Panel->Start_Polling(true);
    ASSERT_TRUE(Panel->Current_Run());
    Hooks.clear();
    int ran = 0;
    Panel->Without_Run([&] {
        ++ran;
        // the panel is the command's; to the operator monitoring goes on
        EXPECT_EQ(Panel->Current_Run(), nullptr);
        EXPECT_TRUE(Panel->Is_Device_Run());
        EXPECT_TRUE(Panel->Btn_Monitor_Working_Mode->isHidden());
        EXPECT_TRUE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    });
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(Panel->Current_Run());
    EXPECT_TRUE(Panel->Current_Run()->Continuous());
    EXPECT_TRUE(Panel->Is_Device_Run());
    EXPECT_TRUE(Panel->Btn_Monitor_Working_Mode->isHidden());
    EXPECT_TRUE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    // the live monitor's database monitor was left alone
    EXPECT_TRUE(Hooks.isEmpty()) << Hooks.join(", ").toStdString();
    const int asked = Sims[0]->RequestCount();
    EXPECT_TRUE(Eventually([&] { return Sims[0]->RequestCount() > asked + 2; }));

    // stopped while the command runs, it stays stopped
    Panel->Without_Run([&] { Panel->Stop_All(); });
    EXPECT_EQ(Panel->Current_Run(), nullptr);
    EXPECT_FALSE(Panel->Is_Working());
    EXPECT_FALSE(Panel->Btn_Monitor_Working_Mode->isHidden());
    EXPECT_FALSE(Form->GifImage_Monitor->isVisibleTo(Form.get()));
    EXPECT_EQ(Hooks, (QStringList{"idle", "stop db"}));

    // without a run the command runs as it is
    Panel->Without_Run([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(Panel->Current_Run(), nullptr);
}

// "Cihaza Yaz" without monitoring, one panel refusing: a one-off command gets the panels,
// and the run comes back with the write still owed, sent to that panel alone until taken.
TEST_P(TFormDeviceSendProcessTest, AnOwedWriteOfASendGivesWayToACommandAndIsSentAgainAfterIt)
{
    Add_Panels(2);
    PanelSimFaults refuse;
    refuse.RefuseCommand = PanelProtocol::Cmd_Write_Date;
    Sims[1]->SetFaults(refuse);
    Send(Panel->MenuItem_Send_Device_Update);
    ASSERT_TRUE(Panel->Current_Run());
    EXPECT_TRUE(Eventually([&] { return Row_Is(0, TPanel::Column_Write, kWritten, TPanel::Icon_Success); })) << Show(0);
    EXPECT_TRUE(Eventually([&] { return Row_Is(1, TPanel::Column_Write, kNotWritten, TPanel::Icon_Failure); })) << Show(1);
    const int taken = Requests(0, PanelProtocol::Cmd_Write_Date);

    int ran = 0;
    int refused = 0;
    Panel->Without_Run([&] {
        ++ran;
        EXPECT_EQ(Panel->Current_Run(), nullptr);
        EXPECT_TRUE(Panel->Is_Device_Run());
        refused = Requests(1, PanelProtocol::Cmd_Write_Date);
    });
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(Panel->Current_Run());
    EXPECT_FALSE(Panel->Current_Run()->Continuous());
    EXPECT_TRUE(Panel->Is_Device_Run());
    EXPECT_TRUE(Row_Is(1, TPanel::Column_Write, kNotWritten, TPanel::Icon_Failure)) << Show(1);
    EXPECT_TRUE(Eventually([&] { return Requests(1, PanelProtocol::Cmd_Write_Date) > refused + 1; }));
    EXPECT_TRUE(Panel->Is_Device_Run());

    Sims[1]->SetFaults(PanelSimFaults());
    EXPECT_TRUE(Eventually([&] { return Row_Is(1, TPanel::Column_Write, kWritten, TPanel::Icon_Success); })) << Show(1);
    EXPECT_TRUE(Eventually([&] { return !Panel->Is_Working(); }));
    EXPECT_EQ(Panel->Current_Run(), nullptr);
    EXPECT_FALSE(Panel->Btn_Send_Devices->isHidden());
    // the panel that had taken it was not written again
    EXPECT_EQ(Requests(0, PanelProtocol::Cmd_Write_Date), taken);
    EXPECT_TRUE(Row_Is(0, TPanel::Column_Write, kWritten, TPanel::Icon_Success)) << Show(0);
}

// Polling restarted around a one-off command while a deletion waited takes the device
// from its row anew: once deleted, the device leaves that run too and is asked nothing
// more, while the other panel is polled on.
TEST_P(TFormDeviceSendProcessTest, ADeviceDeletedLeavesARunStartedAgainWhileItsDeletionWaited)
{
    Add_Panels(2);
    Panel->Start_Polling(true);
    TDeviceProcessThread* first = Panel->Current_Run();
    ASSERT_TRUE(first);
    const int64_t gone = Codes[0];
    const auto listed = [&](int64_t Code) {
        const std::vector<int64_t> codes = Panel->Current_Run()->Device_Codes();
        return std::find(codes.begin(), codes.end(), Code) != codes.end();
    };
    EXPECT_TRUE(Panel->Delete_Device(gone, [&] {
        Panel->Without_Run([] {});
        EXPECT_NE(Panel->Current_Run(), nullptr);
        EXPECT_TRUE(listed(gone));
        return MainClass->Devices().Delete_Device(gone);
    }));
    ASSERT_TRUE(Panel->Current_Run());
    EXPECT_FALSE(listed(gone));
    EXPECT_TRUE(listed(Codes[1]));
    const int asked = Sims[0]->RequestCount();
    const int other = Sims[1]->RequestCount();
    EXPECT_TRUE(Eventually([&] { return Sims[1]->RequestCount() > other + 6; }));
    EXPECT_EQ(Sims[0]->RequestCount(), asked);
    Panel->Stop_All();
}

TEST_P(TFormDeviceSendProcessTest, ASendWithoutPanelsOrDuringAnotherSendStartsNothing)
{
    // no panels: nothing starts and the panel stays idle
    Send(Panel->MenuItem_Send_Device_Update);
    EXPECT_EQ(Panel->Current_Run(), nullptr);
    EXPECT_FALSE(Panel->Is_Working());
    EXPECT_FALSE(Panel->Btn_Send_Devices->isHidden());
    EXPECT_FALSE(Form->GifImage_Monitor->isVisibleTo(Form.get()));

    // a click that arrives while a send is being set up only beeps
    Add_Panels(1);
    int nested = 0;
    Panel->Monitor_Hooks.Stop_DB_Monitoring = [&] {
        if (nested++ == 0)
            Panel->MenuItem_Send_Device_New->trigger();
    };
    Send(Panel->MenuItem_Send_Device_Update);
    EXPECT_EQ(Sink.Beeps.size(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(Panel->Current_Run());
    EXPECT_TRUE(Eventually([&] { return !Panel->Is_Working(); }));
    EXPECT_EQ(Sims[0]->Stores().UserCount(), 0);
    EXPECT_EQ(Requests(0, PanelProtocol::Cmd_Erase_All_Users), 0); // the clean write never ran
}

TEST_P(TFormDeviceSendProcessTest, RightsDecideWhatThePanelOffersAndDoes)
{
    Add_Panels(1);
    const struct
    {
        const char* Name;
        bool TUserInfo::*Off;
        bool Send_Shown, Mode_Shown, Polls;
    } cases[] = {
        {"no send right", &TUserInfo::Monitor_Gonderebilir, false, true, true},
        {"no reading right", &TUserInfo::Monitor_Kayit_Cekebilir, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUserInfo r;
        r.*c.Off = false;
        MainClass->Operator().User_Type = 1;
        MainClass->Operator().UserInfo() = r;
        Form->Apply_Rights();
        EXPECT_EQ(!Panel->Btn_Send_Devices->isHidden(), c.Send_Shown);
        EXPECT_EQ(!Panel->Btn_Monitor_Working_Mode->isHidden(), c.Mode_Shown);
        // the handlers check the rights too, not only the buttons
        Panel->MenuItem_Send_Device_Update->trigger();
        EXPECT_EQ(Panel->Current_Run() != nullptr, c.Send_Shown);
        EXPECT_TRUE(Eventually([&] { return !Panel->Is_Working(); }));
        Hooks.clear();
        Panel->Start_Polling(true);
        EXPECT_EQ(Panel->Is_Device_Run(), c.Polls);
        EXPECT_TRUE(Hooks.contains("start db"));
        Panel->Stop_All();
        Panel->Set_Web_Listening(true);
        EXPECT_EQ(Panel->Is_Web_Listening(), c.Polls);
        Panel->Stop_All();
    }

    // without M the side view leaves the main window
    TUserInfo none;
    none.Monitor_Izleyebilir = false;
    MainClass->Operator().UserInfo() = none;
    Form->Apply_Rights();
    EXPECT_EQ(Panel->SplitView_Device->parentWidget(), nullptr);
    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    EXPECT_FALSE(Panel->Is_Open());
}

TEST_P(TFormDeviceSendProcessTest, WebSettingsAreEnabledByWebModeAndKeptInTheSettingsFile)
{
    if (!kOnScreen)
        GTEST_SKIP() << "keys need the focus of a window on screen; no thread is involved";
    Panel->Open();
    QTest::mouseClick(Panel->Btn_Monitor_Working_Mode, Qt::LeftButton);
    ASSERT_TRUE(Panel->Panel_Monitor_Working_Mode->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{Panel->Edit_Port, Panel->Edit_Crypto_Key, Panel->Check_Crypto_Response})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    Tick(Panel->Check_Server_Mod);
    ASSERT_TRUE(Panel->Check_Server_Mod->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{Panel->Edit_Port, Panel->Edit_Crypto_Key, Panel->Check_Crypto_Response})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    Panel->Edit_Port->selectAll();
    ASSERT_TRUE(TTestWindow::Focus(Panel->Edit_Port));
    QTest::keyClicks(Panel->Edit_Port, "8081");
    Tick(Panel->Check_Crypto_Response);
    ASSERT_TRUE(TTestWindow::Focus(Panel->Edit_Crypto_Key));
    // a blank, a Turkish letter and anything past eight characters are refused
    QTest::keyClicks(Panel->Edit_Crypto_Key, "Ab c");
    QKeyEvent turkish(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u011f"));
    QApplication::sendEvent(Panel->Edit_Crypto_Key, &turkish);
    QTest::keyClicks(Panel->Edit_Crypto_Key, "1!~xyz");
    QTest::keyClick(Panel->Edit_Crypto_Key, Qt::Key_Backspace);
    EXPECT_EQ(Panel->Edit_Crypto_Key->text(), QStringLiteral("Abc1!~x"));
    EXPECT_EQ(Panel->Edit_Crypto_Key->echoMode(), QLineEdit::Password);
    EXPECT_GE(Sink.Beeps.size(), 2u);

    // what the file holds comes back on the next start, the key not in the clear
    const TMainClass::TSettings saved = MainClass->Settings;
    EXPECT_TRUE(saved.prm6);
    EXPECT_EQ(saved.prm7, 8081);
    EXPECT_EQ(saved.prm8, QStringLiteral("Abc1!~x"));
    EXPECT_TRUE(saved.prm9);
    MainClass->Settings = TMainClass::TSettings();
    MainClass->Load_Settings();
    EXPECT_EQ(MainClass->Settings, saved);
    QFile ini(MainClass->Globals().SettingsFileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Abc1!~x"));

    // Esc closes the settings
    QTest::keyClick(Panel->Edit_Crypto_Key, Qt::Key_Escape);
    EXPECT_FALSE(Panel->Panel_Monitor_Working_Mode->isVisible());

    // shown settings are not written back while the controls are filled
    MainClass->Settings.prm6 = false;
    MainClass->Settings.prm7 = 81;
    Panel->Load_Web_Settings();
    EXPECT_FALSE(Panel->Check_Server_Mod->isChecked());
    EXPECT_EQ(Panel->Edit_Port->Value(), 81);
    EXPECT_FALSE(Panel->Edit_Port->isEnabled());
    MainClass->Load_Settings();
    EXPECT_EQ(MainClass->Settings, saved);

    // a press on the panel's top bar closes them too
    QTest::mouseClick(Panel->Btn_Monitor_Working_Mode, Qt::LeftButton);
    ASSERT_TRUE(Panel->Panel_Monitor_Working_Mode->isVisible());
    QTest::mouseClick(Panel->Panel_Top, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(Panel->Panel_Monitor_Working_Mode->isVisible());
}

TEST_P(TFormDeviceSendProcessTest, WebListeningShowsPassagesAndWarnsOfAPortItCannotHave)
{
    TDevice terminal;
    terminal.Device_Name = "Terminal";
    terminal.IP_Addr = "127.0.0.2";
    terminal.Port = 4001;
    ASSERT_TRUE(MainClass->Devices().Save_Device(terminal));
    Codes.push_back(terminal.Code);
    MainClass->Devices().Load_Devices(nullptr, 0);
    Panel->Load_Devices();
    Panel->Load_Web_Settings();

    // Another process's connection may take the picked port before the station listens.
    for (int attempt = 0; attempt < 5 && !Panel->Is_Web_Listening(); ++attempt) {
        Sink.Messages.clear();
        MainClass->Settings.prm7 = Free_Port();
        Panel->Set_Web_Listening(true);
    }
    ASSERT_TRUE(Panel->Is_Web_Listening());
    EXPECT_TRUE(Panel->Is_Working());
    EXPECT_TRUE(Panel->Btn_Monitor_Working_Mode->isHidden());
    {
        WebTerminal::TTerminal t("127.0.0.1", MainClass->Settings.prm7, "127.0.0.2", "", false);
        const auto message = WebTerminal::TMessage::Passage(WebTerminal::TTerminal::Make_Session_Id(3), 7001, 1,
                                                            "2024-03-05 08:00:00");
        auto reply = std::async(std::launch::async, [&] { return t.Post(message, WebTerminal::TForm::Short_Keys); });
        EXPECT_TRUE(Eventually([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_TRUE(reply.get().Sent);
    }
    EXPECT_TRUE(Eventually([&] {
        return Row_Is(0, TPanel::Column_Read, QStringLiteral("Toplam 1 kayıt başarıyla yüklendi."), TPanel::Icon_Success);
    }));
    Panel->Stop_All();
    EXPECT_FALSE(Panel->Is_Web_Listening());
    EXPECT_FALSE(Panel->Web_Listen().Active());
    EXPECT_FALSE(Panel->Btn_Monitor_Working_Mode->isHidden());

    // a port held by another socket
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    MainClass->Settings.prm7 = holder.serverPort();
    Panel->Set_Web_Listening(true);
    EXPECT_FALSE(Panel->Is_Web_Listening());
    EXPECT_FALSE(Panel->Btn_Monitor_Working_Mode->isHidden());
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text,
              QStringLiteral("Web modu başlatılamadı!\r%1 numaralı port dinlenemiyor.").arg(holder.serverPort()));
    EXPECT_EQ(Sink.Messages[0].Caption, QStringLiteral("Uyarı"));
}

TEST_P(TFormDeviceSendProcessTest, TheSideViewOpensFromTheTopBarAndClosesOnAPressOutside)
{
    Add_Panels(2);
    EXPECT_FALSE(Panel->Is_Open());
    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    ASSERT_TRUE(Panel->Is_Open());
    EXPECT_EQ(Form->Btn_Device_Split_View->toolTip(), QStringLiteral("   Cihaz İşlemleri Menüsünü Gizle   "));
    EXPECT_EQ(Panel->SplitView_Device->width(), TPanel::Open_Width);
    EXPECT_EQ(Panel->SplitView_Device->geometry().right(), Form->Panel_MainForm->geometry().right());
    TTestWindow::Pump();
    if (kOnScreen)
        TTestWindow::SavePng(Form.get(), "SyncPanelOpen");

    QTest::mouseClick(Form->Panel_Layer, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Panel->Is_Open());
    EXPECT_TRUE(Panel->SplitView_Device->isHidden());
    EXPECT_EQ(Form->Btn_Device_Split_View->toolTip(), QStringLiteral("   Cihaz İşlemleri Menüsünü Göster   "));

    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    QTest::mouseClick(Form->Btn_Device_Split_View, Qt::LeftButton);
    EXPECT_FALSE(Panel->Is_Open());
}

PORTAVO_DB_TEST_SUITE(TFormDeviceSendProcessTest);
