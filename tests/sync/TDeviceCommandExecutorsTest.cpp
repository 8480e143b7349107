/*
 * Sends device commands through a worker's queue to a simulated panel on the loopback address, and
 * checks the state each command ends in, what the panel was asked and what is left in the device
 * object and the database. The fixture registers the executors with the database and the device
 * manager, then takes one worker from the registry. A test sets up the simulator, runs a command
 * that waits for its end, and reads the simulator's requests, settings and stores. Faults and
 * recorded requests stay in the simulator until replaced or cleared, so loops reset them before
 * each run.
 */
#include "SyncTestSupport.h"

#include "sync/TDeviceCommandExecutors.h"

#include "core/TFIFOMini.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "model/TDevicesMan.h"
#include "panel/PanelProtocol.h"
#include "tests/support/DbFixture.h"
#include "tools/panel-sim/PanelSim.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;
using TQueue = TDeviceCommandProccess;
using P = PanelProtocol;
using TRelays = TPDeviceLib::TRelayLib::TRelays;

// The pack of the initialise command, as the devices window builds it.
TBytes Pack(bool Password, uint64_t Old, uint64_t New, bool Key, const TBytes& Key_Bytes)
{
    // Each flag comes before its values, and the values are pushed only when the flag is set; a
    // reader has to take them in the same order.
    TFIFOMini f;
    f.Push_Bool(Password);
    if (Password) {
        // The old password goes first, then the new one.
        f.Push_UInt64(Old);
        f.Push_UInt64(New);
    }
    f.Push_Bool(Key);
    if (Key)
        f.Push(Key_Bytes);
    return f.Buffer;
}

// A day plan with one window that tells the day apart.
void Fill_Plan(TRelays& Plan, int Day)
{
    // Emptied first, so a plan that already holds windows ends up with exactly one.
    Plan.Clear();
    auto* w = Plan.Add();
    w->Hour1 = 8;
    // The day number goes into the start minute and the relay: day 3 opens at 08:03 on relay 3, so
    // two days' plans cannot be mistaken for each other.
    w->Min1 = Day;
    w->Hour2 = 17;
    w->Min2 = 0;
    w->Relay = Day;
}

QByteArray Plan_Bytes(int Day)
{
    // The bytes the simulator should hold for a day, made by the same encoder, so tests compare
    // whole plans instead of single fields.
    TRelays plan;
    Fill_Plan(plan, Day);
    const TBytes b = plan.Encode_Day(uint8_t(Day));
    // Copies 400 bytes out of the local vector, so Encode_Day has to give at least that many.
    return QByteArray(reinterpret_cast<const char*>(b.data()), 400);
}

} // namespace

// Fixture with one simulated panel, one stored device pointing at it and one worker. Commands run
// on the worker's thread; the tests wait for them before they read the shared device.
class TExecutorsTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Without a database there is nothing to register the executors with, and TearDown copes
        // with what was not made.
        if (IsSkipped() || HasFailure())
            return;
        // The port is known only after this, and Prepare copies it into the device.
        ASSERT_TRUE(Sim.ListenTcp());
        // The facts are taken, changed in one place and set back, so the others stay as they were.
        PanelSimFacts f = Sim.Facts();
        f.Device_Model = 132; // a type byte the station knows: model 10
        Sim.SetFacts(f);
        Devices = std::make_unique<TDevicesMan>(&DB());
        Prepare(Device, "Panel");
        // Stores the device's row, which the roll-back and link key tests later read back.
        ASSERT_TRUE(Devices->Save_Device(Device));
        // The executors are given the manager's address, so it has to exist by now and has to stay
        // until they are unregistered.
        TDeviceCommandExecutors::Register(&DB(), Devices.get());
        Worker = Registry.Add_Thread(0, {}, {}, {});
    }

    void TearDown() override
    {
        // The order matters: the workers end first, since a running executor uses the database and
        // the manager; then the executors go, then the manager, then the database.
        EXPECT_TRUE(Registry.Shutdown(kBound));
        TDeviceCommandExecutors::Unregister();
        Devices.reset();
        DbFixture::TearDown();
    }

    void Prepare(TDevice& D, const QString& Name)
    {
        // Points a device at the simulator. Tests use it for further devices that share the one
        // panel.
        D.Device_Name = Name;
        D.IP_Addr = "127.0.0.1";
        D.Port = Sim.TcpPort();
        D.Device_Num = 1;
    }

    TQueue& Queue() { return Worker->Commands(); }

    void Refuse(uint8_t Command, int Nth = 0)
    {
        // Builds a fresh set of faults, so a call replaces whatever was set before: refusing one
        // command lets the one refused earlier through again. With Nth 3 the third such request is
        // refused and the two before it pass.
        PanelSimFaults f;
        f.RefuseCommand = Command;
        f.RefuseOnNth = Nth;
        Sim.SetFaults(f);
    }

    QList<int> Commands() const
    {
        // Command codes in order of arrival since the last ClearRequests, which is how tests check
        // both order and absence.
        QList<int> out;
        for (const PanelSimRequest& r : Sim.Requests())
            out << r.Command;
        return out;
    }

    QList<QByteArray> Payloads(uint8_t Command) const
    {
        // The payloads of one command only; a refused request is in the list too.
        QList<QByteArray> out;
        for (const PanelSimRequest& r : Sim.Requests())
            if (r.Command == Command)
                out << r.Payload;
        return out;
    }

    int64_t Stored_Rollback_Count()
    {
        // A new manager loads from the database, so the result shows what was stored and not what
        // the fixture's manager has in memory.
        TDevicesMan man(&DB());
        man.Load_Devices(nullptr, 0);
        // -1 when there is not exactly one device, which no expected count equals.
        return man.Devices.Count() == 1 ? man.Devices[0]->Log_Rollback_Count : -1;
    }

    static void Expect_Status(const TDevice& D, uint8_t State, const char* Text)
    {
        // The status holds the index of the state, not the state itself, so the expected state is
        // converted first.
        EXPECT_EQ(D.Status, TQueue::State_Index(State));
        EXPECT_EQ(D.Description, QString::fromUtf8(Text));
    }
    // As the table below leaves it before each run.
    static void Expect_Unchanged(const TDevice& D)
    {
        EXPECT_EQ(D.Status, 9);
        EXPECT_EQ(D.Description, "önceki");
    }

    // The number is the panel's version; a device reads it back as 1002 and shows it as 10.0.2.
    PanelSim Sim{1002};
    std::unique_ptr<TDevicesMan> Devices;
    TDevice Device;
    TFakeExecutors Cleared; // every code without an executor once the test is over
    TDeviceThreads Registry;
    // Belongs to the registry and is gone once Shutdown has ended it.
    TDeviceThread* Worker = nullptr;
};

TEST_P(TExecutorsTest, InitializeStopsAtARefusedPasswordOrCardKey)
{
    struct
    {
        // The panel command to refuse, then the state and the text the initialise command must end
        // with.
        uint8_t Refused;
        uint8_t State;
        const char* Text;
    } const rows[] = {
        {P::Cmd_Change_Password, TQueue::csPassword_Not_Changed, "Cihaz şifresi değiştirilemedi!"},
        // the card key the panel refused is not reported as written
        {P::Cmd_Write_Default_Key, TQueue::csWrite_Failed, "Cihaza yazma başarısız!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.Refused));
        // Starts the request list again, so the last command checked below belongs to this run.
        Sim.ClearRequests();
        Refuse(row.Refused);
        // A roll-back is due, and the count must still be 5 afterwards because the sequence stops
        // before it gets there. The serial number set next serves the same purpose.
        Device.Log_Rollback_Count = 5;
        Device.Device_Serial_No = "önceki";
        // Both parts are asked for: in the second run the password change goes through and the key
        // write is the one refused.
        const TCommand* c =
            Queue().Initialize_Device(&Device, Pack(true, 0x31323334, 0x35363738, true, {1, 2, 3, 4, 5, 6}), true);
        EXPECT_EQ(c->State, row.State);
        Expect_Status(Device, row.State, row.Text);
        // nothing of the command follows the refusal
        ASSERT_FALSE(Commands().isEmpty());
        // The refused request is the last one the panel got, so no later step of the sequence was
        // tried.
        EXPECT_EQ(Commands().last(), row.Refused);
        EXPECT_EQ(Device.Log_Rollback_Count, 5);
        EXPECT_EQ(Device.Device_Serial_No, "önceki");
    }
    // The first run ended before the key and the second was refused at it, so the panel's key is
    // unchanged.
    EXPECT_EQ(Sim.Settings().Default_Key, QByteArray::fromHex("FFFFFFFFFFFF"));
}

TEST_P(TExecutorsTest, InitializeWithPasswordAndKeyWritesBothThenTheClock)
{
    const TCommand* c =
        Queue().Initialize_Device(&Device, Pack(true, 0x31323334, 0x35363738, true, {1, 2, 3, 4, 5, 6}), true);
    EXPECT_EQ(c->State, TQueue::csDone);
    // The six key bytes from the pack have arrived in the same order.
    EXPECT_EQ(Sim.Settings().Default_Key, QByteArray::fromHex("010203040506"));
    EXPECT_EQ(Sim.Settings().Password_Blocks.size(), 32);
    // The first position of each command gives the order of the steps.
    const QList<int> commands = Commands();
    EXPECT_LT(commands.indexOf(P::Cmd_Change_Password), commands.indexOf(P::Cmd_Write_Default_Key));
    EXPECT_LT(commands.indexOf(P::Cmd_Write_Default_Key), commands.indexOf(P::Cmd_Write_Date));
}

TEST_P(TExecutorsTest, InitializeWithAnEmptyPackSetsTheClockReadsTheFactsAndRollsBack)
{
    // With the wall clock fixed, the bytes written to the panel can be compared exactly.
    const TPinnedWallClock clock(tarnZaman::EncodeDateTime(2026, 3, 5, 10, 20, 30));
    // Four logs and three users give the counts something to find that is not 0, and the two
    // cannot be swapped unseen.
    Sim.Stores().SeedLogs(4);
    Sim.Stores().SeedUsers(3, Sim.Facts());
    Device.Log_Rollback_Count = 2;
    // An empty pack stands for neither password nor key.
    const TCommand* c = Queue().Initialize_Device(&Device, {}, true);
    ASSERT_EQ(c->State, TQueue::csDone);
    Expect_Status(Device, TQueue::csDone, "Bağlantı kuruldu");

    // What the sequence may send. The password and key commands are not in the set, so writing
    // either would fail the loop below.
    const std::set<int> allowed{P::Cmd_Device_Check,     P::Cmd_Read_Device_Capacity, P::Cmd_Write_Date,
                                P::Cmd_Write_Time,       P::Cmd_Read_Device_Type,     P::Cmd_Read_Device_Serial_Number,
                                P::Cmd_Read_User_Count,  P::Cmd_Read_Log_Count,       P::Cmd_Log_Rollback};
    for (int command : Commands())
        EXPECT_TRUE(allowed.count(command)) << "unexpected command " << command;
    // Day, month and year of two digits, one byte each: 5, 3 and 26 become 05, 03 and 1A. The time
    // follows as hour, minute and second: 10, 20 and 30 become 0A, 14 and 1E.
    EXPECT_EQ(Sim.Settings().Date, QByteArray::fromHex("05031A"));
    EXPECT_EQ(Sim.Settings().Time, QByteArray::fromHex("0A141E"));
    // One request only, with the count 2 in eight bytes, highest first.
    EXPECT_EQ(Payloads(P::Cmd_Log_Rollback), QList<QByteArray>{QByteArray::fromHex("0000000000000002")});

    // Date and time are kept apart in the device: this one holds the day at midnight, the next
    // only the part within the day.
    EXPECT_EQ(Device.Device_Date, tarnZaman::EncodeDateTime(2026, 3, 5, 0, 0, 0));
    EXPECT_DOUBLE_EQ(Device.Device_Time, tarnZaman::TimeOf(tarnZaman::EncodeDateTime(2026, 3, 5, 10, 20, 30)));
    EXPECT_EQ(Device.Device_Serial_No, "SN0042");
    EXPECT_EQ(Device.User_Count, 3);
    EXPECT_EQ(Device.Log_Count, 4);
    EXPECT_EQ(Device.Capacity.Device_Version, 1002u);
    EXPECT_EQ(Device.Device_Model, 10);
    EXPECT_EQ(Device.Last_Relay_Count, Device.FRelay_Count);
    EXPECT_EQ(Device.Device_Version, "10.0.2");
    // The roll-back was carried out, so none is due any more.
    EXPECT_EQ(Device.Log_Rollback_Count, 0);
}

TEST_P(TExecutorsTest, WriteSettingsWithDayThreeRefusedHasWrittenDaysOneAndTwo)
{
    // The list counts from 0 and the days from 1, so day 1 sits at index 0.
    for (int day = 1; day <= 3; ++day)
        Fill_Plan(*Device.Device_Info.Panel_Info.Relays_Week_List[day - 1], day);
    // The plans go out day by day, so the third request is that of day 3.
    Refuse(P::Cmd_Write_Relay_Program, 3);
    const TCommand* c = Queue().Write_Settings(&Device, true);
    EXPECT_EQ(c->State, TQueue::csRelays_Not_Written);
    Expect_Status(Device, TQueue::csRelays_Not_Written, "Röle programları cihaza yazılamadı!");
    // Three requests including the refused one: days 4 to 7 were not tried.
    EXPECT_EQ(Payloads(P::Cmd_Write_Relay_Program).size(), 3);
    // Days written before the refusal stay in the panel; nothing is taken back.
    EXPECT_EQ(Sim.Stores().RelayDay(1), Plan_Bytes(1));
    EXPECT_EQ(Sim.Stores().RelayDay(2), Plan_Bytes(2));
    EXPECT_NE(Sim.Stores().RelayDay(3), Plan_Bytes(3));
}

// What code 3 writes, code 4 reads back into another device; the device options and
// card settings only travel from version 997 on.
TEST_P(TExecutorsTest, SettingsWrittenAreReadBackAndOptionsTravelFrom997On)
{
    // The last version without the options and the first with them.
    for (const uint32_t version : {996u, 997u}) {
        SCOPED_TRACE(version);
        Sim.SetVersion(version);
        // The type byte is put in again after the version change, so model 10 is expected in both
        // rounds.
        PanelSimFacts f = Sim.Facts();
        f.Device_Model = 132;
        Sim.SetFacts(f);
        Sim.ClearRequests();
        TDevice source;
        Prepare(source, "A");
        // Has the code of the stored device, so it stands for the same row.
        source.Code = Device.Code;
        TPanelDeviceInfo& a = source.Device_Info.Panel_Info;
        a.Baudrate = 9600;
        a.Presentation_Card = 1234567;
        a.Deleting_Card = 7654321;
        a.Alarm_Relay_Duration = 7000;
        a.Card_Mask_Value = 0xFFFFFFFF;
        a.Daylight_Saving_Time = true;
        a.TimeSync_Mode = true;
        a.Web_Request = true;
        a.Restart_Time = 90;
        a.Access_Control = false;
        a.Card_Data_Read_Enable = true;
        a.App_Id = 0x123456;
        a.File_No = 7;
        a.Sector_No = 9;
        a.Log_Event_Options.Decode(0x00F0F0F0F0F0F0F0ull);
        for (int day = 1; day <= 7; ++day)
            Fill_Plan(*a.Relays_Week_List[day - 1], day);
        // Sends the options and the card settings only in the round with 997.
        ASSERT_EQ(Queue().Write_Settings(&source, true)->State, TQueue::csDone);
        // Shows that at 996 the commands are left out altogether, not sent and refused.
        EXPECT_EQ(Payloads(P::Cmd_Write_Device_Options).size(), version >= 997 ? 1 : 0);
        EXPECT_EQ(Payloads(P::Cmd_Write_Mifare_Card_Settings).size(), version >= 997 ? 1 : 0);

        // A separate, fresh device: whatever it holds after the read can only have come from the
        // panel or from its own defaults.
        TDevice target;
        Prepare(target, "B");
        const TCommand* c = Queue().Read_Settings(&target, true);
        ASSERT_EQ(c->State, TQueue::csDone);
        Expect_Status(target, TQueue::csDone, "Bağlantı kuruldu");
        const TPanelDeviceInfo& b = target.Device_Info.Panel_Info;
        // At 996 the options are not transferred, so the target must still have the values of an
        // untouched object.
        const TPanelDeviceInfo defaults;
        const bool options = version >= 997;
        EXPECT_EQ(b.Baudrate, 9600u);
        EXPECT_EQ(b.Presentation_Card, 1234567u);
        EXPECT_EQ(b.Deleting_Card, 7654321u);
        EXPECT_EQ(b.Alarm_Relay_Duration, 7000u);
        EXPECT_EQ(b.Card_Mask_Value, 0xFFFFFFFFu);
        EXPECT_TRUE(b.Daylight_Saving_Time);
        EXPECT_TRUE(b.TimeSync_Mode);
        EXPECT_EQ(b.Log_Event_Options.Encode(), 0x00F0F0F0F0F0F0F0ull);
        // From here to Sector_No the expected value depends on the version: the written one at
        // 997, the default at 996.
        EXPECT_EQ(b.Web_Request, options ? true : defaults.Web_Request);
        EXPECT_EQ(b.Restart_Time, options ? 90u : defaults.Restart_Time);
        EXPECT_EQ(b.Access_Control, options ? false : defaults.Access_Control);
        EXPECT_EQ(b.Card_Data_Read_Enable, options ? true : defaults.Card_Data_Read_Enable);
        EXPECT_EQ(b.App_Id, options ? 0x123456u : defaults.App_Id);
        EXPECT_EQ(b.File_No, options ? 7 : defaults.File_No);
        EXPECT_EQ(b.Sector_No, options ? 9 : defaults.Sector_No);
        for (int day = 1; day <= 7; ++day) {
            TRelays plan;
            // The plan is copied and encoded, so it can be compared byte by byte with what the
            // source was given.
            plan.Assign(*target.Device_Info.Panel_Info.Relays_Week_List[day - 1]);
            const TBytes got = plan.Encode_Day(uint8_t(day));
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.data()), 400), Plan_Bytes(day)) << "day " << day;
        }
        EXPECT_EQ(target.Device_Serial_No, "SN0042");
        EXPECT_EQ(target.Device_Model, 10);
        EXPECT_EQ(target.Capacity.Device_Version, version);
    }
}

// A read the panel refuses leaves the device's value as it was: the devices window stores
// the device after a read, whatever its outcome.
TEST_P(TExecutorsTest, ReadSettingsKeepsWhatARefusedReadDidNotBring)
{
    TPanelDeviceInfo& info = Device.Device_Info.Panel_Info;
    info.Baudrate = 19200; // the panel holds 115200
    Fill_Plan(*info.Relays_Week_List[0], 1);
    // Encodes the plan as it stands at each call, in the form Plan_Bytes returns.
    auto day_one = [&] {
        TRelays plan;
        plan.Assign(*info.Relays_Week_List[0]);
        const TBytes day = plan.Encode_Day(1);
        return QByteArray(reinterpret_cast<const char*>(day.data()), 400);
    };

    // The device and the panel hold different rates, so an overwritten value would show as
    // something other than 19200.
    Refuse(P::Cmd_Read_Baudrate);
    EXPECT_EQ(Queue().Read_Settings(&Device, true)->State, TQueue::csRead_Failed);
    EXPECT_EQ(info.Baudrate, 19200u);

    // Replaces the earlier fault, so this time the baud rate is read and becomes 115200, while the
    // plan of day 1 stays as the device had it.
    Refuse(P::Cmd_Read_Relay_Program);
    EXPECT_EQ(Queue().Read_Settings(&Device, true)->State, TQueue::csRelays_Not_Read);
    EXPECT_EQ(info.Baudrate, 115200u);
    EXPECT_EQ(day_one(), Plan_Bytes(1));
}

TEST_P(TExecutorsTest, WriteSettingsRollsTheLogPointerBackAndStoresTheClearedCount)
{
    Device.Log_Rollback_Count = 3;
    // The count goes into the database first, so the 0 found there afterwards must have been
    // written by the command.
    ASSERT_TRUE(Devices->Save_Log_Rollback_Count(Device));
    ASSERT_EQ(Queue().Write_Settings(&Device, true)->State, TQueue::csDone);
    // The count 3 travels as eight bytes, highest first.
    EXPECT_EQ(Payloads(P::Cmd_Log_Rollback), QList<QByteArray>{QByteArray::fromHex("0000000000000003")});
    EXPECT_EQ(Device.Log_Rollback_Count, 0);
    EXPECT_EQ(Stored_Rollback_Count(), 0);

    // a roll-back the panel refuses is not reported, and the count stays
    Device.Log_Rollback_Count = 4;
    ASSERT_TRUE(Devices->Save_Log_Rollback_Count(Device));
    Refuse(P::Cmd_Log_Rollback);
    // The command still ends as done; the refusal shows only in the count, which is left at 4 in
    // the object and in the database, so the roll-back remains due.
    EXPECT_EQ(Queue().Write_Settings(&Device, true)->State, TQueue::csDone);
    EXPECT_EQ(Device.Log_Rollback_Count, 4);
    EXPECT_EQ(Stored_Rollback_Count(), 4);
}

TEST_P(TExecutorsTest, TheDevicesLinkKeySealsEveryExchangeWithItsPanel)
{
    // a panel whose communication password is set takes only what is sealed with it
    Sim.SetCipher(true);
    Sim.SetPassword("Anahtar1");
    // The same text as the panel's password; the two have to match for the panel to accept
    // anything sealed.
    Device.Device_Info.Panel_Info.Link_Key = "Anahtar1";
    ASSERT_TRUE(Devices->Save_Device(Device));
    // the key is stored with the device
    TDevicesMan stored(&DB());
    // Loaded by a second manager, so the key comes from the database.
    stored.Load_Devices(nullptr, 0);
    ASSERT_EQ(stored.Devices.Count(), 1);
    // A reference into the manager's list, so that manager has to outlive the commands run on the
    // device.
    TDevice& reloaded = *stored.Devices[0];
    EXPECT_EQ(reloaded.Device_Info.Panel_Info.Link_Key, "Anahtar1");

    // Drops requests from before, so the loop looks only at those of the read below.
    Sim.ClearRequests();
    const TCommand* c = Queue().Read_Settings(&reloaded, true);
    EXPECT_EQ(c->State, TQueue::csDone);
    ASSERT_GT(Sim.RequestCount(), 1);
    for (const PanelSimRequest& r : Sim.Requests())
        if (r.Command != P::Cmd_Read_Device_Capacity) {
            // The capacity request is exempt; every other one must have arrived sealed.
            EXPECT_TRUE(r.Enciphered) << int(r.Command);
        }

    // another key, or none, is refused
    for (const char* key : {"Baska123", ""}) {
        SCOPED_TRACE(key);
        reloaded.Device_Info.Panel_Info.Link_Key = key;
        const TCommand* refused = Queue().Read_Settings(&reloaded, true);
        // The exact state is left open; it only must not count as done.
        EXPECT_NE(refused->State, TQueue::csDone);
    }
    // and the right one again on the same worker
    reloaded.Device_Info.Panel_Info.Link_Key = "Anahtar1";
    // The refused attempts must leave nothing behind in the worker that spoils the next one.
    EXPECT_EQ(Queue().Read_Settings(&reloaded, true)->State, TQueue::csDone);
}

TEST_P(TExecutorsTest, AWorkerWithoutADatabaseConnectionEndsIn14BeforeThePanelIsTouched)
{
    Device.Log_Rollback_Count = 3;
    Device.Description = "önceki";
    // The worker is left without a connection for its command.
    DB().CloseAllConnections();
    const TCommand* c = Queue().Write_Settings(&Device, true);
    EXPECT_EQ(c->State, TQueue::csUnknown_Error);
    // The connection is checked before the first request goes out, so the panel is not left half
    // written.
    EXPECT_EQ(Sim.RequestCount(), 0);
    // The roll-back is still due and the description is untouched: the command ended before it
    // changed the device.
    EXPECT_EQ(Device.Log_Rollback_Count, 3);
    EXPECT_EQ(Device.Description, "önceki");
}

TEST_P(TExecutorsTest, TriggerRelayTakesTheRelayAndTheSwitchFromTheParameter)
{
    struct
    {
        // The lowest bit is the switch and the rest the relay's number: 0x07 is 3 × 2 + 1, relay 3
        // on; 0x21 is 16 × 2 + 1, relay 16 on. The panel counts from 0, so 3 is sent as 02 and 16
        // as 0F, and relay n is bit n - 1 of Relays_On, giving 0x0004 and 0x8000.
        int32_t Param;
        const char* Sent;
        uint32_t On;
    } const rows[] = {
        {0x07, "0201FFFFFFFFFFFFFFFF", 0x0004}, // relay 3 on for 4294967295 ms
        {0x06, "02000000000000000000", 0x0000}, // relay 3 off
        {0x21, "0F01FFFFFFFFFFFFFFFF", 0x8000}, // relay 16 on
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Param);
        // The wait below looks for any trigger request, so those of the run before have to go.
        Sim.ClearRequests();
        const TCommand* c = Queue().Enqueue(7, &Device, row.Param, {}, true, kBound);
        EXPECT_EQ(c->State, TQueue::csDone);
        // the library does not wait for the panel's answer
        ASSERT_TRUE(Eventually([&] { return !Payloads(P::Cmd_Trigger_Relay).isEmpty(); }));
        EXPECT_EQ(Payloads(P::Cmd_Trigger_Relay), QList<QByteArray>{QByteArray::fromHex(row.Sent)});
        // The runs build on each other: the second turns off what the first turned on, so the
        // third shows relay 16 alone.
        EXPECT_EQ(Sim.Settings().Relays_On, row.On);
    }
}

TEST_P(TExecutorsTest, RelayCommandsOnASilentPanelEndIn14AndLeaveTheStatus)
{
    // The panel accepts the request and gives no answer, unlike a refusal or a closed port.
    PanelSimFaults f;
    f.Silent = true;
    Sim.SetFaults(f);
    TDevice other;
    Prepare(other, "B");
    for (TDevice* d : {&Device, &other}) {
        // Known values to compare with; both relay commands must leave them alone.
        d->Status = 4;
        d->Description = "önceki";
    }
    // One queue runs its commands one after another, so a second worker is needed for the two
    // waits to overlap.
    TDeviceThread* second = Registry.Add_Thread(0, {}, {}, {});
    // both at once: each waits for the silent panel
    const TCommand* relay = Queue().Enqueue(7, &Device, int32_t(0x07), {}, false, 0);
    // Put in the queue without waiting, like the one before it; the results are collected by the
    // two waits that follow.
    const TCommand* all = second->Commands().Trigger_All_Relays(&other, true, false);
    EXPECT_TRUE(Queue().Wait_Command(*relay, kBound));
    EXPECT_TRUE(second->Commands().Wait_Command(*all, kBound));
    EXPECT_EQ(relay->State, TQueue::csUnknown_Error);
    EXPECT_EQ(all->State, TQueue::csUnknown_Error);
    for (TDevice* d : {&Device, &other}) {
        EXPECT_EQ(d->Status, 4);
        EXPECT_EQ(d->Description, "önceki");
    }
}

TEST_P(TExecutorsTest, LogAndUserCountsComeBackToTheCaller)
{
    Sim.Stores().SeedLogs(5);
    Sim.Stores().SeedUsers(3, Sim.Facts());
    // Filled through a reference on the worker's thread; the command is waited for, so the value
    // is there when it is compared and the variable outlives the call.
    uint64_t logs = 0;
    uint64_t users = 0;
    EXPECT_EQ(Queue().Read_Log_Count(&Device, logs, true)->State, TQueue::csDone);
    EXPECT_EQ(Queue().Read_User_Count(&Device, users, true)->State, TQueue::csDone);
    EXPECT_EQ(logs, 5u);
    EXPECT_EQ(users, 3u);
    Expect_Status(Device, TQueue::csDone, "Bağlantı kuruldu");
}

// Each command once with the panel answering, once with its panel command refused.
// Checked commands leave their state in the device's status; plain ones leave it alone.
TEST_P(TExecutorsTest, EveryCommandEndsInItsSuccessAndFailureStates)
{
    // The rows below share one panel and run in order, so each finds what the earlier ones left:
    // the logs seeded here are read by codes 9 and 10 and erased by 13.
    Sim.Stores().SeedLogs(4);
    // Lists are handed over as shared pointers, so the test and the command hold the same object
    // and the results appear here.
    auto logs = std::make_shared<TPDeviceLib::TLogLib::TLogs>();
    auto users = std::make_shared<TPDeviceLib::TUserLib::TUsers>();
    auto periods = std::make_shared<TAccessPeriodsManagement::TAccessPeriods>();
    TDateTime date = 0, time = 0;
    uint64_t count = 0;
    // One command and how to fail it. Run is called twice, first with the panel answering and then
    // with Refused set as a fault.
    struct TRow
    {
        int Code;
        uint8_t Refused;
        // The state expected from the refused run.
        uint8_t Failure;
        // True where the command writes its state into the device's status, false where it must
        // leave the status alone.
        bool Checked;
        std::function<const TCommand*()> Run;
        std::function<void()> Done = {}; // what a success left behind
    };
    const std::vector<TRow> rows = {
        {3, P::Cmd_Write_Baudrate, TQueue::csWrite_Failed, true, [&] { return Queue().Write_Settings(&Device, true); }},
        {4, P::Cmd_Read_Device_Type, TQueue::csRead_Failed, true, [&] { return Queue().Read_Settings(&Device, true); }},
        {5, P::Cmd_Write_Date, TQueue::csUnknown_Error, false,
         [&] {
             // The day is taken from the first value and the time from the second, whose own date
             // of 1900 must not reach the panel.
             return Queue().Write_Date_Time(&Device, true, tarnZaman::EncodeDateTime(2027, 1, 2, 0, 0, 0),
                                            tarnZaman::EncodeDateTime(1900, 1, 1, 3, 4, 5));
         },
         [&] {
             // 2 January 2027 as day, month and year: 02, 01 and 1B for 27.
             EXPECT_EQ(Sim.Settings().Date, QByteArray::fromHex("02011B"));
             EXPECT_EQ(Sim.Settings().Time, QByteArray::fromHex("030405"));
         }},
        {6, P::Cmd_Read_Date, TQueue::csUnknown_Error, false,
         [&] { return Queue().Read_Date_Time(&Device, date, time, true); },
         [&] {
             // Reads back what the successful run of code 5 set; the refused run after it changed
             // nothing.
             EXPECT_EQ(date, tarnZaman::EncodeDateTime(2027, 1, 2, 0, 0, 0));
             EXPECT_DOUBLE_EQ(time, tarnZaman::TimeOf(tarnZaman::EncodeDateTime(2000, 1, 1, 3, 4, 5)));
         }},
        {8, P::Cmd_Trigger_All_Relays, TQueue::csUnknown_Error, false,
         [&] { return Queue().Trigger_All_Relays(&Device, true, true); },
         [&] { EXPECT_EQ(Sim.Settings().Relays_On, 0xFFFFu); }},
        {8, P::Cmd_Stop_All_Relays, TQueue::csUnknown_Error, false,
         [&] { return Queue().Trigger_All_Relays(&Device, false, true); },
         [&] { EXPECT_EQ(Sim.Settings().Relays_On, 0u); }},
        {9, P::Cmd_Read_Logs, TQueue::csLogs_Not_Read, true,
         [&] {
             // The list serves both runs and the next row, so it is emptied before each.
             logs->Clear();
             return Queue().Read_Logs(&Device, false, true, logs, true);
         },
         [&] { EXPECT_EQ(logs->Count(), 4); }},
        {10, P::Cmd_Read_Logs_Limited, TQueue::csLogs_Not_Read, true,
         [&] {
             logs->Clear();
             // Asks for 2 of the 4 logs, and exactly 2 must arrive.
             return Queue().Read_Logs_Limited(&Device, false, 2, logs, true);
         },
         [&] { EXPECT_EQ(logs->Count(), 2); }},
        {11, P::Cmd_Read_Log_Count, TQueue::csUnknown_Error, true,
         [&] { return Queue().Read_Log_Count(&Device, count, true); }},
        {12, P::Cmd_Log_Rollback, TQueue::csUnknown_Error, true,
         [&] { return Queue().Log_Rollback(&Device, true, 2); },
         [&] { EXPECT_EQ(Payloads(P::Cmd_Log_Rollback).last(), QByteArray::fromHex("0000000000000002")); }},
        {13, P::Cmd_Erase_All_Logs, TQueue::csUnknown_Error, true, [&] { return Queue().Erase_All_Logs(&Device, true); },
         [&] { EXPECT_EQ(Sim.Stores().WaitingLogs(), 0); }},
        {16, P::Cmd_Erase_All_Access_Conf, TQueue::csAccess_Groups_Not_Written, true,
         [&] { return Queue().Write_Access_Groups(&Device, periods, true); }},
        {17, P::Cmd_Write_Users, TQueue::csUsers_Not_Written, true,
         [&] {
             // One user, with a card number that differs from the one code 18 writes, so the later
             // read tells which write is in the panel.
             users->Clear();
             users->Add(0x4242);
             return Queue().Enqueue(17, &Device, users, {1}, true, kBound);
         },
         [&] { EXPECT_EQ(Sim.Stores().UserCount(), 1); }},
        {18, P::Cmd_Write_Users, TQueue::csUsers_Not_Written, true,
         [&] {
             users->Clear();
             users->Add(0x4343);
             return Queue().Enqueue(18, &Device, users, {0, 1, 1, 1, 1, 1, 1}, true, kBound);
         },
         // the refused write above had already erased the panel's users
         [&] { EXPECT_EQ(Sim.Stores().UserCount(), 1); }},
        {19, P::Cmd_Read_Users, TQueue::csUsers_Not_Read, true,
         [&] {
             users->Clear();
             return Queue().Read_Users(&Device, users, true);
         },
         [&] {
             ASSERT_EQ(users->Count(), 1);
             // The card written by the first run of code 18; its refused second run must have left
             // it in place.
             EXPECT_EQ((*users)[0]->Card_Info, 0x4343u);
         }},
        {20, P::Cmd_Read_User_Count, TQueue::csUnknown_Error, true,
         [&] { return Queue().Read_User_Count(&Device, count, true); }},
        {21, P::Cmd_Erase_All_Users, TQueue::csUnknown_Error, true, [&] { return Queue().Erase_All_Users(&Device, true); },
         [&] { EXPECT_EQ(Sim.Stores().UserCount(), 0); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Code);
        // Takes away the refusal set for the row before.
        Sim.SetFaults({});
        // Set before both runs, so a status the command writes can be told from one it leaves
        // alone.
        Device.Status = 9;
        Device.Description = "önceki";
        const TCommand* c = row.Run();
        ASSERT_EQ(c->Code, row.Code);
        EXPECT_EQ(c->State, TQueue::csDone);
        // Checked before the refused run, which could change the panel again.
        if (row.Done)
            row.Done();
        if (row.Checked)
            Expect_Status(Device, TQueue::csDone, "Bağlantı kuruldu");
        else
            Expect_Unchanged(Device);

        // The same command once more, now with its own panel command refused.
        Refuse(row.Refused);
        Device.Status = 9;
        Device.Description = "önceki";
        EXPECT_EQ(row.Run()->State, row.Failure);
        // The expected text comes from the state table itself; the temporary holding its bytes
        // lives until the call has returned.
        if (row.Checked)
            Expect_Status(Device, row.Failure, TQueue::State_Text(row.Failure).toUtf8().constData());
        else
            Expect_Unchanged(Device);
    }
}

// The checked commands and the sequences first see whether the panel is there.
TEST_P(TExecutorsTest, CheckedCommandsEndIn3WhenThePanelIsNotThere)
{
    // Nobody listens there any more, and the device is then pointed at a dead port.
    Sim.Close();
    const TDeadPort gone;
    Device.Port = gone.Port();
    auto logs = std::make_shared<TPDeviceLib::TLogLib::TLogs>();
    auto users = std::make_shared<TPDeviceLib::TUserLib::TUsers>();
    uint64_t count = 0;
    // Codes 5 to 8, the date, time and relay commands, are not in this list: they are plain ones,
    // which do not write the device's status.
    const std::vector<std::function<const TCommand*()>> runs = {
        [&] { return Queue().Initialize_Device(&Device, {}, true); },
        [&] { return Queue().Write_Settings(&Device, true); },
        [&] { return Queue().Read_Settings(&Device, true); },
        [&] { return Queue().Read_Logs(&Device, false, true, logs, true); },
        [&] { return Queue().Read_Logs_Limited(&Device, true, 3, logs, true); },
        [&] { return Queue().Read_Log_Count(&Device, count, true); },
        [&] { return Queue().Log_Rollback(&Device, true, 1); },
        [&] { return Queue().Erase_All_Logs(&Device, true); },
        [&] {
            return Queue().Write_Access_Groups(&Device, std::make_shared<TAccessPeriodsManagement::TAccessPeriods>(),
                                               true);
        },
        [&] { return Queue().Enqueue(17, &Device, users, {0}, true, kBound); },
        [&] { return Queue().Enqueue(18, &Device, users, {}, true, kBound); },
        [&] { return Queue().Read_Users(&Device, users, true); },
        [&] { return Queue().Read_User_Count(&Device, count, true); },
        [&] { return Queue().Erase_All_Users(&Device, true); },
    };
    for (const auto& run : runs) {
        // Cleared each time, so a status left by the run before cannot pass for this one's.
        Device.Status = 0;
        Device.Description.clear();
        const TCommand* c = run();
        // Set after the run, because the code is known only from the finished command.
        SCOPED_TRACE(int(c->Code));
        EXPECT_EQ(c->State, TQueue::csNo_Connection);
        // All of them report the missing connection the same way, whatever state a refusal would
        // have given them.
        Expect_Status(Device, TQueue::csNo_Connection, "Bağlantı kurulamadı!");
    }
}

PORTAVO_DB_TEST_SUITE(TExecutorsTest);
