// Reader, local sensor and live sensor commands against the stand-in panel over TCP.
#include "core/tarnBytes.h"
#include "panel/PanelProtocol.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/panel/PanelTestUtil.h"

namespace {
using P = PanelProtocol;
using Lib = TPDeviceLib;

// Spaces are stripped first, so expected payloads can be written in groups that show the fields of
// a layout.
QByteArray ReaderHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
QByteArray ReaderBytes(const TBytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// Every setting of reader n made different from a new reader's.
void Change(Lib::TReader& r, int n)
{
    // The reader's number goes into the name and several values below, so a block that lands on
    // the wrong reader shows up: reader 3 gets a relay time of 3007 and a led time of 403. The
    // Turkish letters put the text encoding to the test as well.
    r.Set_Reader_Name(QStringLiteral("Kapı %1 giriş").arg(n));
    r.Relay_Duration.Relay = 1000u * uint32_t(n) + 7;
    r.Relay_Duration.Led_Ok = 400u + uint32_t(n);
    r.Card_Read_Rate = 3;
    r.Repeated_Card_Duration = 1200;
    r.Work_Group.Group_Id = 40u + uint32_t(n);
    r.Work_Group.Parent_Group_Id = 9;
    // Cleared first so that a single relay stays set. The numbers run backwards, relay 16 for
    // reader 1 and relay 1 for reader 16, so a mix-up of reader and relay numbers does not pass
    // unseen.
    r.Relays.Clear();
    r.Relays.Set_Items(17 - n, true);
    // Points at the next reader and wraps at the end (1 to 2, 16 to 1), so no reader is
    // interlocked with itself.
    r.Interlock_Readers.Set_Items(n % 16 + 1, true);
    r.Access_Forbidden = true;
    r.Common_Working = Lib::rcwBoth;
    r.Common_Inclusion = true;
    r.Use_Credit = true;
    r.Two_Man_Rule = true;
    r.Password_Usage = Lib::rpsPasswordOnly;
    r.Work_Mode = Lib::rwmOnline;
    r.Card_Byte_Direction = Lib::cbdLittleEndianBits;
    r.Wiegand_Invert.W26Bit = true;
    r.Sensors.Sensor1.TaskState = Lib::rssInCounter;
    r.Sensors.Sensor2.ActiveSignal = 1;
    r.Sensors.SensorE.TaskState = Lib::rssDisable;
    r.Sensors.Sensor2.NoLog = true;
    r.GDM.Enable = true;
    r.GDM.Duration = 9;
    r.GDM.Interlock = Lib::ilInterlock_Group;
    r.Decode_Led2_Signals(2);
    r.Led2_Relay_Num = 4;
    r.Service_Days.Sunday = false;
    r.Time_Counter_Mode = true;
    r.Door_Open_Remained_Duration = 45;
}
} // namespace

// Written through one version's layout and read back through the panel's own codec,
// every setting the version carries survives.
TEST(PanelReaderCommands, ReadersRoundTripThroughEveryLayout)
{
    struct Case
    {
        uint32_t Version;
        int Block; // bytes of one reader in the write
    };
    for (const Case& c : std::vector<Case>{
             {800, 39}, {865, 43}, {867, 45}, {900, 64}, {910, 66}, {950, 68}, {962, 76}, {990, 77}, {1002, 79}}) {
        SCOPED_TRACE(c.Version);
        Panel p(c.Version);
        // Six is fewer than the list's sixteen, which shows whether the station follows the
        // panel's count. It has to be set before the capacity is read, because f steers the Encode
        // calls below.
        PanelSimFacts facts = p.Sim.Facts();
        facts.Reader_Count = 6;
        p.Sim.SetFacts(facts);
        Lib::TReadDeviceCapacity f;
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, f));

        Lib::TReaders readers;
        for (int n = 1; n <= 16; ++n)
            Change(*readers.Reader(n), n);
        ASSERT_TRUE(p.Lib.Write_Readers(Local, p.Port, 1, &readers));
        const QByteArray sent = p.Last(P::Cmd_Write_Readers);
        const bool tag = c.Version >= 962;
        // Below 900 eight blocks go out although the panel reports six readers; from 900 on the
        // reported number counts.
        const int count = c.Version < 900 ? 8 : 6;
        // The count byte comes first, or right after the four tag bytes: version 962 starts with
        // 2019100206, version 800 with 08.
        EXPECT_EQ(sent.left(tag ? 5 : 1).toHex(), (tag ? ReaderHex("20191002") : QByteArray()).toHex() + QByteArray(1, char(count)).toHex());
        // For version 962 this is 4 + 1 + 6 * 76 = 461 bytes, for version 800 it is 1 + 8 * 39 =
        // 313.
        EXPECT_EQ(sent.size(), (tag ? 4 : 0) + 1 + count * c.Block);
        EXPECT_EQ(sent.mid(tag ? 4 : 0), ReaderBytes(readers.Encode(f)));

        Lib::TReaders back;
        ASSERT_TRUE(p.Lib.Read_Readers(Local, p.Port, 1, &back));
        // The read request carries the tag on all the versions listed, also on those below 962
        // whose write goes without it.
        EXPECT_EQ(p.Last(P::Cmd_Read_Readers), ReaderHex("20191002"));
        // Both sides are encoded again with the same f, so a setting that this version's layout
        // leaves out cannot fail the comparison.
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(n);
            if (c.Version < 865) // that reply carries no flags byte
                back.Reader(n)->Access_Forbidden = readers.Reader(n)->Access_Forbidden;
            // what this layout carries comes back as written
            EXPECT_EQ(ReaderBytes(back.Reader(n)->Encode(f)), ReaderBytes(readers.Reader(n)->Encode(f)));
            EXPECT_EQ(back.Reader(n)->Reader_Num, n);
        }
        // readers the panel does not have keep what they held
        EXPECT_EQ(back.Reader(count + 1)->Name(), QStringLiteral("Okuyucu-%1").arg(count + 1));
    }
}

// A panel with more ports than the station lists: the station writes and reads its 16.
TEST(PanelReaderCommands, MoreReaderPortsThanTheListHoldsStopAtSixteen)
{
    Panel p(1002);
    PanelSimFacts facts = p.Sim.Facts();
    // Four more than the list holds. Reader 16 is the last that fits, so it is the one changed and
    // checked.
    facts.Reader_Count = 20;
    p.Sim.SetFacts(facts);
    Lib::TReaders readers;
    Change(*readers.Reader(16), 16);
    ASSERT_TRUE(p.Lib.Write_Readers(Local, p.Port, 1, &readers));
    // Index 4 is the count byte, behind the four tag bytes.
    EXPECT_EQ(uint8_t(p.Last(P::Cmd_Write_Readers)[4]), 16);

    Lib::TReaders back;
    ASSERT_TRUE(p.Lib.Read_Readers(Local, p.Port, 1, &back));
    EXPECT_EQ(back.Count(), 16);
    EXPECT_EQ(back.Reader(16)->Name(), readers.Reader(16)->Name());
}

TEST(PanelSensorCommands, LocalSensorSettingsCarryTheVersionsTagAndBlock)
{
    struct Case
    {
        // The tag opens the write and is also the whole payload of the read request.
        uint32_t Version;
        const char* Tag;
        const char* NewBlock; // triggered relays of new settings as the version sends them
    };
    // 000493E0 is 300000 and 0000EA60 is 60000. Version 1000 groups three relay masks and then
    // three durations, 18 bytes; version 1001 keeps mask and duration together behind a leading
    // byte, 3 * 7 = 21 bytes. Version 990 sends no such block.
    const std::vector<Case> cases = {
        {990, "", ""},
        {1000, "20191000", "FFFF FFFF 0000 000493E0 000493E0 0000EA60"},
        {1001, "20191001", "01FFFF000493E0 01FFFF000493E0 0100000000EA60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        Panel p(c.Version);
        Lib::TLocalSensorSettings fresh;
        ASSERT_TRUE(p.Lib.Write_Local_Sensor_Settings(Local, p.Port, 1, fresh));
        // The last twelve bytes are the same for all three versions, so the write is 12, 34 or 37
        // bytes long.
        EXPECT_EQ(p.Last(P::Cmd_Write_Local_Sensor_Settings).toHex(),
                  (ReaderHex(c.Tag) + ReaderHex(c.NewBlock) + ReaderHex("010101010000 000000000000")).toHex());

        Lib::TLocalSensorSettings s;
        s.FireSensor_Task = Lib::fswmTriggerWithSignal;
        s.TamperSensor_Task = Lib::tswmRotativeSignal;
        s.Sensor2_Task = Lib::swmEnable;
        s.AlarmSensor_ActiveSignal = 1;
        s.Triggered_Relays.Fire.Relays.Decode(0x0102);
        s.Triggered_Relays.Fire.Relay_Duration = 1234;
        s.Triggered_Relays.Alarm.Enabled = false;
        ASSERT_TRUE(p.Lib.Write_Local_Sensor_Settings(Local, p.Port, 1, s));

        Lib::TLocalSensorSettings back;
        ASSERT_TRUE(p.Lib.Read_Local_Sensor_Settings(Local, p.Port, 1, back));
        EXPECT_EQ(p.Last(P::Cmd_Read_Local_Sensor_Settings), ReaderHex(c.Tag));
        EXPECT_EQ(ReaderBytes(back.Encode()), ReaderBytes(s.Encode()));
        // The version is the one fact filled in here; the relay block is encoded for it on both
        // sides.
        Lib::TReadDeviceCapacity capacity;
        capacity.Device_Version = c.Version;
        EXPECT_EQ(ReaderBytes(back.Encode_Relay_Block(capacity)), ReaderBytes(s.Encode_Relay_Block(capacity)));
        // Version 990 has no relay block to carry the 1234, so the freshly made settings keep
        // their initial 300000.
        EXPECT_EQ(back.Triggered_Relays.Fire.Relay_Duration, c.Version >= 1000 ? 1234u : 300000u);
    }
}

TEST(PanelSensorCommands, LiveStatesFollowTheVersionsReply)
{
    for (uint32_t version : {800u, 950u, 1002u}) {
        SCOPED_TRACE(version);
        Panel p(version);
        PanelSimReaders r = p.Sim.Readers();
        // The local states are one bit mask, the readers one mask per slot counted from 0: slot 7
        // is reader 8.
        r.LiveState.Local = 0x11;       // fire and extra sensor 2
        r.LiveState.Readers[0] = 0x4;   // reader 1: sensor 1
        r.LiveState.Readers[7] = 0x1;   // reader 8: exit
        r.LiveState.Readers[15] = 0x2;  // reader 16: sensor 2 (not below 900)
        r.LiveState.Last[2] = {3, 21, 50};
        p.Sim.SetReaders(r);

        Lib::TSensorSignals s;
        // Slot 4 is reader 5, which the panel reports as quiet.
        s.Readers[4].Sensor1 = true; // stale: cleared by the read
        ASSERT_TRUE(p.Lib.Read_Sensors(Local, p.Port, 1, &s));
        // Only the newest of the three versions gets a tag; the other two are asked with an empty
        // payload.
        EXPECT_EQ(p.Last(P::Cmd_Read_Sensors), version >= 1002 ? ReaderHex("20191000") : QByteArray());
        EXPECT_EQ(s.Encode_Local_Sensors(), 0x11);
        EXPECT_EQ(s.Encode_Reader_Sensors(1), 4);
        EXPECT_EQ(s.Encode_Reader_Sensors(8), 1);
        EXPECT_EQ(s.Encode_Reader_Sensors(5), 0);
        EXPECT_EQ(s.Encode_Reader_Sensors(16), version >= 900 ? 2 : 0);
        // Slot 2 was given {3, 21, 50}. The 21 arrives on version 1002, while the older replies
        // leave the field at 0.
        EXPECT_EQ(int(s.Readers[2].Sensor2_Last_Event), version >= 1002 ? 21 : 0);

        // a refused read still drops the stale reader flags, and keeps the local ones
        PanelSimFaults refuse;
        // The same signals object is used again, so it still holds the flags of the good read when
        // the refusal comes.
        refuse.RefuseCommand = P::Cmd_Read_Sensors;
        p.Sim.SetFaults(refuse);
        EXPECT_FALSE(p.Lib.Read_Sensors(Local, p.Port, 1, &s));
        EXPECT_EQ(s.Encode_Reader_Sensors(1), 0);
        EXPECT_EQ(s.Encode_Local_Sensors(), 0x11);
    }
}
