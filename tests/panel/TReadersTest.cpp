/*
 * Pins down, byte by byte, how readers, local sensor settings and live sensor signals are written
 * to and read from the panel at different versions. The version passed in through Facts picks the
 * layout, so most tests repeat one setup around a version where that layout changes. Readers are
 * written as fixed-size blocks, but their replies arrive as items with a length byte in front,
 * which Items builds; the two directions therefore need separate expected bytes. Local sensor
 * settings use the same bytes both ways and can be tested by a round trip. No state is shared
 * between tests.
 */
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"

#include <gtest/gtest.h>

using TReader = TPDeviceLib::TReader;
using TReaders = TPDeviceLib::TReaders;
using TLocalSensorSettings = TPDeviceLib::TLocalSensorSettings;
using TSensorSignals = TPDeviceLib::TSensorSignals;

namespace
{
// A reply of command 79: each item its length byte and its bytes.
TBytes Items(std::initializer_list<const char*> hexItems)
{
    TBytes out;
    for (const char* h : hexItems)
    {
        const TBytes b = Hex(h);
        // The length is one byte, so an item must stay within 255 bytes. An empty string still
        // adds its zero length: {"01", ""} becomes 01 01 00.
        out.push_back(uint8_t(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Names are padded with 0x20 to a 30-byte field, so callers pass 30 minus the encoded length: 21
// for the nine bytes of "Okuyucu-3".
TBytes Blanks(int n)
{
    return TBytes(size_t(n), 0x20);
}

TBytes Cat(std::initializer_list<TBytes> parts)
{
    TBytes out;
    for (const TBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(TReader, NewReaderBlockAtVersion1000)
{
    // Number 3 shows up twice in the block: in the default name and in the default relay mask,
    // where relay 3 is bit 2 and is sent low byte first as 04 00. The times before it are high
    // byte first, such as 03 E8 for 1000.
    const TReader r(3);
    // the default name "Okuyucu-3", filled with blanks to its 30 places
    const TBytes expected = Cat({Hex("4F 6B 75 79 75 63 75 2D 33"), Blanks(21),
                                 Hex("00 00 03 E8 0B B8 00 00 00 00 00 01 02 EE 04 00 00 00"
                                     "00 01 01 01 00 00 00 03 01 01 00 05 00 00 00 00 00 00 07 00"
                                     "00 00 00 00 00 00 00 00 7F 00 1E")});
    EXPECT_EQ(ToHexText(r.Encode(Facts(1000))), ToHexText(expected));
}

TEST(TReader, FieldsLandInTheirPlaces)
{
    TReader r(1);
    r.Set_Reader_Name("R1");
    r.Relay_Duration.Relay = 100;
    // The two halves of these words differ, so swapped bytes or exchanged neighbouring fields
    // would change the expected text.
    r.Relay_Duration.Led_Ok = 0x0102;
    r.Work_Group.Group_Id = 0x0304;
    r.Work_Group.Parent_Group_Id = 0x0506;
    r.Card_Read_Rate = 7;
    r.Repeated_Card_Duration = 0x0809;
    // Adds to the default mask instead of replacing it: reader 1 starts with bit 0, item 10 adds
    // bit 9, and 0x0201 goes out low byte first as the 01 02 that ends head.
    r.Relays.Set_Items(10, true);
    r.Interlock_Readers.Decode(0x8002);
    r.Access_Forbidden = true;
    r.Sensors.Sensor1.TaskState = TPDeviceLib::rssInCounter;
    r.Sensors.Sensor2.TaskState = TPDeviceLib::rssReadCard;
    r.Sensors.SensorE.TaskState = TPDeviceLib::rssDisable;
    r.Sensors.Sensor1.ActiveSignal = r.Sensors.SensorE.ActiveSignal = 1;
    r.Password_Usage = TPDeviceLib::rpsNoUsage;
    r.Card_Byte_Direction = TPDeviceLib::cbdLittleEndian;
    r.Work_Mode = TPDeviceLib::rwmTicket;
    r.GDM.Enable = true;
    r.GDM.Duration = 12;
    r.Common_Working = TPDeviceLib::rcwClient;
    r.GDM.Interlock = TPDeviceLib::ilInterlock_Half;
    r.Common_Inclusion = true;
    r.Sensors.Sensor1.NoLog = true;
    r.Two_Man_Rule = true;
    r.Decode_Led2_Signals(3);
    r.Led2_Relay_Num = 16;
    r.Wiegand_Invert.W24Bit = true;
    const TBytes head = Cat({Hex("52 31"), Blanks(28), Hex("00 00 00 64 01 02 03 04 05 06 00 07 08 09 01 02")});
    const TBytes status = Hex("01 02 04 00 01 00 01 00 00 04 01 0C 02 01 01 01 00 01");
    // Version 900 has neither the interlock mask nor the tail. By 962 the mask 0x8002 sits between
    // head and status as 02 80, and the second LED's two bytes and the eight Wiegand bytes follow
    // status.
    EXPECT_EQ(ToHexText(r.Encode(Facts(900))), ToHexText(Cat({head, status})));
    EXPECT_EQ(ToHexText(r.Encode(Facts(962))),
              ToHexText(Cat({head, Hex("02 80"), status, Hex("03 10 80 00 00 00 00 00 00 00")})));
}

TEST(TReader, BlockSizeFollowsVersion)
{
    const TReader r(16);
    const struct
    {
        // Versions are paired around each size step, so a limit that is off by one fails. The
        // steps come from added fields: 865 adds read rate and repeat time (4 bytes), 867 the GDM
        // duration (2), 910 the interlock mask (2), 950 the second LED's signals and relay (2),
        // 962 the Wiegand flags (8), and 990 and 1000 together the last three bytes.
        uint32_t Version;
        int Size;
    } cases[] = {{790, 39}, {864, 39}, {865, 43}, {866, 43}, {867, 45}, {899, 45}, {900, 64}, {909, 64},
                 {910, 66}, {949, 66}, {950, 68}, {961, 68}, {962, 76}, {989, 76}, {990, 77}, {999, 77},
                 {1000, 79}, {1002, 79}};
    for (const auto& c : cases)
    {
        // The static size and the length of a real block are checked separately, since a field
        // added to one and not the other would shift the blocks that follow in a list.
        EXPECT_EQ(TReader::Encoded_Size(c.Version), c.Size) << c.Version;
        EXPECT_EQ(int(r.Encode(Facts(c.Version)).size()), c.Size) << c.Version;
    }
}

TEST(TReader, OlderBlocksCarryFlagsAndGdm)
{
    TReader r(1);
    // The setter trims the outer blanks, and the dotless ı takes the single byte FD, so the name
    // fills 4 places and needs 26 blanks. In UTF-8 it would take two bytes.
    r.Set_Reader_Name("  Kapı  ");
    r.Relay_Duration.Relay = 0x01020304;
    r.Access_Forbidden = true;
    // From 865 the interlock kind shares the flags byte, shifted above the forbidden bit: group is
    // 2, so 1 + (2 << 1) gives 05.
    r.GDM.Interlock = TPDeviceLib::ilInterlock_Group;
    r.GDM.Enable = true;
    r.GDM.Duration = 9;
    r.Work_Group.Group_Id = 0x0A0B;
    r.Work_Group.Parent_Group_Id = 7; // not carried below 900
    r.Card_Read_Rate = 2;
    r.Repeated_Card_Duration = 500;
    const TBytes name = Cat({Hex("4B 61 70 FD"), Blanks(26)});
    // Below 865 the flags byte holds only the forbidden bit.
    EXPECT_EQ(ToHexText(r.Encode(Facts(800))), ToHexText(Cat({name, Hex("01 02 03 04 01 01 01 0A 0B")})));
    EXPECT_EQ(ToHexText(r.Encode(Facts(865))),
              ToHexText(Cat({name, Hex("01 02 03 04 01 05 01 0A 0B 00 02 01 F4")})));
    // Below 900 the exit sensor is a single byte after the relay time: 01 for the default state
    // above, 00 once disabled.
    r.Sensors.SensorE.TaskState = TPDeviceLib::rssDisable;
    EXPECT_EQ(ToHexText(r.Encode(Facts(880))),
              ToHexText(Cat({name, Hex("01 02 03 04 00 05 01 0A 0B 00 02 01 F4 00 09")})));
}

TEST(TReader, LongNameIsCutTo30Bytes)
{
    TReader r(2);
    r.Set_Reader_Name(QString(40, QChar('x')));
    const TBytes b = r.Encode(Facts(1000));
    // The 31st byte is the high byte of the default relay time 1000 (00 00 03 E8). Finding 00
    // there shows that the long name did not spill into the next field.
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 31), Cat({TBytes(30, 'x'), Hex("00")}));
}

TEST(TReader, NameSetterTrimsAndFallsBack)
{
    TReader r(5);
    EXPECT_EQ(r.Name(), "Okuyucu-5");
    r.Set_Reader_Name("\t Giriş \r\n");
    EXPECT_EQ(r.Name(), QString::fromUtf8("Giriş"));
    // A name of blanks is empty after trimming, so the setter goes back to the default built from
    // the reader's number.
    r.Set_Reader_Name("   ");
    EXPECT_EQ(r.Name(), "Okuyucu-5");
}

TEST(TReader, AssignKeepsOwnNumber)
{
    TReader a(2), b(7);
    a.Set_Reader_Name("Ana kapı");
    a.Sensors.Sensor2.NoLog = true;
    a.Wiegand_Invert.W34Bit = true;
    a.Service_Days.Decode(0x15);
    a.Interlock_Readers.Set_Items(9, true);
    b.Assign(a);
    EXPECT_EQ(b.Reader_Num, 7);
    EXPECT_EQ(b.Sensors.SensorE.SensorNum, 3);
    // Equal blocks mean the relay mask was copied too: reader 7 takes over the default bit of
    // reader 2, although its own number stays 7.
    EXPECT_EQ(b.Encode(Facts(1000)), a.Encode(Facts(1000)));
}

TEST(TReader, FlagSetForms)
{
    TReader::TWiegandInvert w;
    w.W26Bit = true;
    w.Card_Invert_Bits = true;
    // Flags fill the 64-bit word from the top in the order ToString lists them: W24Bit is bit 63,
    // W26Bit bit 62, and the twelfth, Card_Invert_Bits, bit 52.
    EXPECT_EQ(w.Encode(), 0x4010000000000000ull);
    TReader::TWiegandInvert d;
    // The low bits 0xFFF belong to no flag, and decoding must ignore them.
    d.Decode(0x8000000000000000ull | 0x4010000000000000ull | 0xFFF);
    EXPECT_EQ(d.ToString(), "W24Bit: True, W26Bit: True, W32Bit: False, W34Bit: False, W35Bit: False, "
                            "W37Bit: False, W40Bit: False, W42Bit: False, W48Bit: False, W56Bit: False, "
                            "W58Bit: False, Card_Invert_Bits: True");

    TReader::TServiceDays days;
    EXPECT_EQ(days.Encode(), 0x7F);
    // Bit 0 is Monday, so 0x03 gives Monday and Tuesday, and 0x7C (bits 2 to 6) gives the other
    // five days. A new set holds the whole week, 0x7F.
    days.Decode(0x03);
    EXPECT_EQ(days.ToString(), QString::fromUtf8("Pazartesi, Salı"));
    days.Decode(0x7C);
    EXPECT_EQ(days.ToString(), QString::fromUtf8("Çarsamba, Perşembe, Cuma, Cumartesi, Pazar"));

    TPDeviceLib::TInterlockReaders il;
    il.Decode(0x8005);
    EXPECT_EQ(il.ToString(), "Reader1, Reader3, Reader16");
    EXPECT_EQ(il.Encode(), 0x8005);

    TReader r(1);
    EXPECT_EQ(r.Encode_Led2_Signals(), 7);
    // Decoding replaces the default 7 instead of adding to it, so bit 0 is cleared and bit 1 stays
    // set.
    r.Decode_Led2_Signals(2);
    EXPECT_FALSE(r.Led2_Signals.Has(TReader::rsDoorForcedOpen));
    EXPECT_TRUE(r.Led2_Signals.Has(TReader::rsDoorHeldOpen));
    r.Sensors.Decode_NoLogs(5);
    EXPECT_EQ(r.Sensors.Encode_NoLogs(), Hex("05"));
    r.Work_Group.Group_Id = 4;
    r.Work_Group.Parent_Group_Id = 12;
    // The parent group comes first in the text, the reverse of the order in the written block.
    EXPECT_EQ(r.Work_Group.ToString(), "12-4");
}

TEST(TReaders, WriteCountFollowsVersionAndList)
{
    const TReaders readers;
    const struct
    {
        uint32_t Version, Reader_Count;
        // At 880 the block count is fixed at 8 whatever the panel reports. At 950 it follows the
        // reported count, capped at the 16 readers of the list, and zero readers leave just the
        // count byte.
        int Count;
    } cases[] = {{880, 4, 8}, {880, 40, 8}, {950, 4, 4}, {950, 16, 16}, {950, 40, 16}, {950, 0, 0}};
    for (const auto& c : cases)
    {
        const TBytes b = readers.Encode(Facts(c.Version, c.Reader_Count));
        EXPECT_EQ(readers.Write_Count(Facts(c.Version, c.Reader_Count)), c.Count) << c.Version;
        ASSERT_EQ(int(b.size()), 1 + c.Count * TReader::Encoded_Size(c.Version)) << c.Version;
        EXPECT_EQ(b[0], c.Count);
    }
}

TEST(TReaders, ReplyAtVersion1000)
{
    TReaders readers;
    readers.Reader(2)->Set_Reader_Name("kept");
    // The first item is the number of readers. The name ends at its zero byte, so 43 is dropped.
    // Group and parent share one item, and so do the status bytes, the second LED's bytes and the
    // Wiegand flags. Both masks are low byte first: 05 80 reads as 0x8005.
    readers.Decode(Items({"01", "41 42 00 43", "00 00 07 D0", "01 F4", "00 03 00 02", "00 04", "03 20",
                          "05 80", "02 00",
                          "01 00 04 02 01 00 01 02 03 00 07 0A 03 02 01 06 01 01 05 09 "
                          "40 10 00 00 00 00 00 00 FF",
                          "41", "01", "3C"}),
                   Facts(1000));
    const TReader& r = *readers.Reader(1);
    EXPECT_EQ(r.Name(), "AB");
    EXPECT_EQ(r.Relay_Duration.Relay, 2000u);
    EXPECT_EQ(r.Relay_Duration.Led_Ok, 500u);
    EXPECT_EQ(r.Work_Group.Group_Id, 3u);
    EXPECT_EQ(r.Work_Group.Parent_Group_Id, 2u);
    EXPECT_EQ(r.Card_Read_Rate, 4u);
    EXPECT_EQ(r.Repeated_Card_Duration, 800u);
    EXPECT_EQ(r.Relays.Encode(), 0x8005u);
    EXPECT_EQ(r.Interlock_Readers.Encode(), 0x0002);
    EXPECT_TRUE(r.Access_Forbidden);
    EXPECT_EQ(r.Sensors.Sensor1.TaskState, TPDeviceLib::rssDisable);
    EXPECT_EQ(r.Sensors.Sensor2.TaskState, TPDeviceLib::rssReadCard);
    EXPECT_EQ(r.Sensors.SensorE.TaskState, TPDeviceLib::rssInCounter);
    EXPECT_EQ(r.Sensors.Sensor1.ActiveSignal, 1);
    EXPECT_EQ(r.Sensors.SensorE.ActiveSignal, 1);
    EXPECT_EQ(r.Password_Usage, TPDeviceLib::rpsCardAndPassword);
    EXPECT_EQ(r.Card_Byte_Direction, TPDeviceLib::cbdBigEndianBits);
    EXPECT_EQ(r.Work_Mode, TPDeviceLib::rwmNone);
    // The switch byte in the reply is 07, so a nonzero value other than 1 also counts as on.
    EXPECT_TRUE(r.GDM.Enable);
    EXPECT_EQ(r.GDM.Duration, 10);
    EXPECT_EQ(r.Common_Working, TPDeviceLib::rcwBoth);
    EXPECT_EQ(r.GDM.Interlock, TPDeviceLib::ilInterlock_Group);
    EXPECT_TRUE(r.Common_Inclusion);
    EXPECT_TRUE(r.Sensors.Sensor2.NoLog && r.Sensors.SensorE.NoLog && !r.Sensors.Sensor1.NoLog);
    EXPECT_TRUE(r.Use_Credit && r.Two_Man_Rule);
    EXPECT_EQ(r.Encode_Led2_Signals(), 5);
    EXPECT_EQ(r.Led2_Relay_Num, 9);
    EXPECT_EQ(r.Wiegand_Invert.Encode(), 0x4010000000000000ull); // surplus byte of the item ignored
    EXPECT_EQ(r.Service_Days.Encode(), 0x41);
    EXPECT_TRUE(r.Time_Counter_Mode);
    EXPECT_EQ(r.Door_Open_Remained_Duration, 60u);
    // a reply of one reader leaves the others alone
    EXPECT_EQ(readers.Reader(2)->Name(), "kept");
}

TEST(TReaders, ReplyBelowVersion900)
{
    TReaders readers;
    // Set beforehand to tell fields that decoding resets from those it leaves alone: the parent
    // group must become 0, while the Wiegand flag must survive.
    readers.Reader(1)->Work_Group.Parent_Group_Id = 9;
    readers.Reader(1)->Wiegand_Invert.W24Bit = true;
    readers.Decode(Items({"02", "4B 61 70 FD 20 20", "00 00 01 F4", "01", "05", "01", "00 0C", "00 03", "02 BC",
                          "01 07", "", "00 00 00 00", "00", "00", "00", "00 00"}),
                   Facts(880));
    const TReader& r = *readers.Reader(1);
    EXPECT_EQ(r.Name(), QString::fromUtf8("Kapı"));
    EXPECT_EQ(r.Relay_Duration.Relay, 500u);
    // This layout has a single relay time, and decoding copies it to Led_Ok as well.
    EXPECT_EQ(r.Relay_Duration.Led_Ok, 500u);
    EXPECT_EQ(r.Sensors.SensorE.TaskState, TPDeviceLib::rssDefault);
    EXPECT_TRUE(r.Access_Forbidden);
    EXPECT_EQ(r.GDM.Interlock, TPDeviceLib::ilInterlock_Group);
    EXPECT_TRUE(r.GDM.Enable);
    EXPECT_EQ(r.Work_Group.Group_Id, 12u);
    EXPECT_EQ(r.Work_Group.Parent_Group_Id, 0u);
    EXPECT_EQ(r.Card_Read_Rate, 3u);
    EXPECT_EQ(r.Repeated_Card_Duration, 700u);
    EXPECT_EQ(r.GDM.Duration, 7); // low byte of the two
    EXPECT_TRUE(r.Wiegand_Invert.W24Bit); // not in this layout
    const TReader& second = *readers.Reader(2);
    // The second reader's name item is empty, which gives the default name for its number.
    EXPECT_EQ(second.Name(), "Okuyucu-2");
    EXPECT_EQ(second.Sensors.SensorE.TaskState, TPDeviceLib::rssDisable);
}

// Loading readers from a panel and writing them back must not flip the exit sensor.
TEST(TReaders, ExitSensorSurvivesReadAndWriteBelow900)
{
    for (auto state : {TPDeviceLib::rssDisable, TPDeviceLib::rssDefault})
    {
        TReader r(1);
        r.Sensors.SensorE.TaskState = state;
        const TBytes block = r.Encode(Facts(880));
        // The exit byte follows the 30 name bytes and the 4 relay time bytes. It picks the reply
        // item below, so it must be 0 or 1.
        const uint8_t exitByte = block[34];
        TReaders readers;
        readers.Decode(Items({"01", "", "00 00 03 E8", std::vector<const char*>{"00", "01"}[exitByte], "00", "00",
                              "00 00", "00 01", "02 EE", "00 05"}),
                       Facts(880));
        // The other reply items repeat the defaults of a new reader 1, with an empty name for the
        // default one, so a difference here points to the exit sensor.
        EXPECT_EQ(readers.Reader(1)->Encode(Facts(880)), block) << int(state);
    }
}

TEST(TReaders, ReplyOfMoreThan16ReadersFillsTheList)
{
    // version 800: name, relay time, exit sensor, GDM switch and group of each reader
    TBytes reply = Items({"14"});
    // The count item 14 is hexadecimal for 20, four more than the list holds. The surplus readers
    // must be dropped without growing the list.
    for (uint8_t n = 1; n <= 20; ++n)
        reply = Cat({reply, Items({"", "00 00 00 01", "01", "00", "00 00"})});
    TReaders readers;
    // A value other than the reply's 1 shows that the last place in the list really was filled.
    readers.Reader(16)->Relay_Duration.Relay = 7;
    readers.Decode(reply, Facts(800));
    ASSERT_EQ(readers.Count(), 16);
    EXPECT_EQ(readers.Reader(16)->Relay_Duration.Relay, 1u);
    EXPECT_EQ(readers.Reader(16)->Reader_Num, 16);
}

TEST(TLocalSensorSettings, BlocksByVersion)
{
    const TLocalSensorSettings s;
    EXPECT_EQ(ToHexText(s.Encode()), "01 01 01 01 00 00 00 00 00 00 00 00");
    // Seven bytes per group, in the order fire, emergency, alarm: switch, relay mask, and duration
    // in four bytes. 00 04 93 E0 is 300000 and 00 00 EA 60 is 60000.
    EXPECT_EQ(ToHexText(s.Encode_Relay_Block(Facts(1001))),
              "01 FF FF 00 04 93 E0 01 FF FF 00 04 93 E0 01 00 00 00 00 EA 60");
    EXPECT_TRUE(s.Encode_Relay_Block(Facts(999)).empty());

    TLocalSensorSettings t;
    // Unlike a reader's relay mask, this one is sent high byte first, so 0x0003 appears as 00 03.
    t.Triggered_Relays.Fire.Relays.Decode(0x0003);
    t.Triggered_Relays.Fire.Relay_Duration = 1000;
    t.Triggered_Relays.Alarm.Enabled = false;
    t.Sensor2_ActiveSignal = 1;
    t.TamperSensor_Task = TPDeviceLib::tswmRotativeSignal;
    // version 1000: masks fire, emergency, alarm, then their durations; no switches
    EXPECT_EQ(ToHexText(t.Encode_Write(Facts(1000))),
              "00 03 FF FF 00 00 00 00 03 E8 00 04 93 E0 00 00 EA 60 01 01 01 04 00 00 00 00 00 00 00 01");
    EXPECT_EQ(ToHexText(t.Encode_Write(Facts(990))), "01 01 01 04 00 00 00 00 00 00 00 01");
}

TEST(TLocalSensorSettings, ReplyReadsBackWhatWasWritten)
{
    TLocalSensorSettings w;
    w.EmergencyExitSensor_Task = TPDeviceLib::eswmTriggerWithSignal;
    w.FireSensor_Task = TPDeviceLib::fswmDisable;
    w.Sensor1_Task = TPDeviceLib::swmEnable;
    w.FireSensor_ActiveSignal = 1;
    w.Triggered_Relays.Emergency.Enabled = false;
    w.Triggered_Relays.Emergency.Relays.Decode(0x00F0);
    w.Triggered_Relays.Alarm.Relay_Duration = 12345;
    for (uint32_t v : {990u, 1000u, 1001u, 1002u})
    {
        TLocalSensorSettings r;
        // Decodes into a new object, so whatever a version does not carry must still hold its
        // default afterwards.
        r.Decode_Reply(w.Encode_Write(Facts(v)), Facts(v));
        EXPECT_EQ(r.Encode(), w.Encode()) << v;
        const bool relaysTravel = v >= 1000;
        // Below 1000 no relay settings are sent, so the default mask of all 16 relays remains.
        EXPECT_EQ(r.Triggered_Relays.Emergency.Relays.Encode(), relaysTravel ? 0x00F0u : 0xFFFFu) << v;
        EXPECT_EQ(r.Triggered_Relays.Alarm.Relay_Duration, relaysTravel ? 12345u : 60000u) << v;
        EXPECT_EQ(r.Triggered_Relays.Emergency.Enabled, v < 1001) << v; // the switch travels from 1001
    }
    TLocalSensorSettings copy;
    copy.Assign(w);
    EXPECT_EQ(copy.Encode_Write(Facts(1001)), w.Encode_Write(Facts(1001)));
    EXPECT_EQ(w.Triggered_Relays.Emergency.ToString(),
              QString::fromUtf8("Enabled: False, Röle5, Röle6, Röle7, Röle8, Relay_Duration: 300000"));
}

TEST(TSensorSignals, BitForms)
{
    TSensorSignals s;
    s.Fire = s.ExtraSensor2 = true;
    EXPECT_EQ(s.Encode_Local_Sensors(), 17);
    // Readers is indexed from 0 but Encode_Reader_Sensors takes the number from 1, so index 3 is
    // reader 4. Value 5 sets bit 0 (Sensor1) and bit 2 (Exit).
    s.Readers[3] = TSensorSignals::Decode_Reader_Sensors(5);
    EXPECT_TRUE(s.Readers[3].Sensor1 && !s.Readers[3].Sensor2 && s.Readers[3].Exit);
    EXPECT_EQ(s.Encode_Reader_Sensors(4), 5);
    // A number past the 16 readers gives 0 instead of reading beyond the array.
    EXPECT_EQ(s.Encode_Reader_Sensors(17), 0);
}

TEST(TSensorSignals, LiveStatesByVersion)
{
    // From 1002 the 8 bytes of states are followed by 48 event bytes, three per reader in the
    // order Sensor1, Sensor2, Exit. Index 0 is thus reader 1's Sensor1, and index 47 reader 16's
    // Exit.
    TBytes full = Hex("82 00 00 00 00 00 00 00");
    for (int i = 0; i < 48; ++i)
        full.push_back(uint8_t(i == 0 ? 51 : i == 47 ? 19 : 0));
    const struct
    {
        uint32_t Version;
        TBytes Reply;
        bool Ok;
        int Local;                 // Encode_Local_Sensors after the decode
        // At 800 the local sensors are the low six bits of the first byte, and the next three
        // bytes hold eight readers at three bits each. At 950 the bits run on from the top: 82 is
        // 1000 0010, so the first six give 32 and the next three, reaching into the following
        // byte, give 4 for reader 1. The last ten bits are unused, which is why 03 FF sets
        // nothing.
        std::vector<int> Readers;  // Encode_Reader_Sensors of readers 1..16
    } cases[] = {
        {800, Hex("00 80 00 01"), true, 0, {4, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {800, Hex("3F 00 00 00"), true, 63, std::vector<int>(16, 0)},
        {800, Hex("00 80 00 01 00"), false, 0, std::vector<int>(16, 0)},
        {950, Hex("82 00 00 00 00 00 00 00"), true, 32, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {950, Hex("00 00 00 00 00 00 1C 00 FF"), true, 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
        {950, Hex("00 00 00 00 00 00 03 FF"), true, 0, std::vector<int>(16, 0)},
        {950, Hex("82 00 00 00 00 00 00"), false, 0, std::vector<int>(16, 0)},
        {1002, Hex("82 00 00 00 00 00 00 00"), false, 0, std::vector<int>(16, 0)},
        {1002, full, true, 32, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        TSensorSignals s;
        s.Clear_Reader_Sensors();
        // Length rules differ: 800 rejects a fifth byte, while 950 accepts a ninth and rejects
        // seven. A rejected reply must leave the states at zero.
        EXPECT_EQ(s.Decode(c.Reply, Facts(c.Version)), c.Ok) << c.Version << " " << ToHexText(c.Reply).toStdString();
        EXPECT_EQ(s.Encode_Local_Sensors(), c.Local) << c.Version;
        for (int n = 1; n <= 16; ++n)
            EXPECT_EQ(s.Encode_Reader_Sensors(n), c.Readers[size_t(n - 1)]) << c.Version << " reader " << n;
    }
    TSensorSignals s;
    ASSERT_TRUE(s.Decode(full, Facts(1002)));
    EXPECT_EQ(int(s.Readers[0].Sensor1_Last_Event), 51); // kept as it comes
    EXPECT_EQ(s.Readers[15].Exit_Last_Event, TPDeviceLib::TLogLib::pleDoorSensorActive);
    EXPECT_EQ(int(s.Readers[15].Sensor1_Last_Event), 0);
}

TEST(TReaders, ReplyBefore962ClearsWiegandFlags)
{
    for (uint32_t v : {910u, 950u})
    {
        TReaders readers;
        // The reference is taken before Decode and read after it, so decoding must fill the
        // existing reader and not replace it.
        TReader& r = *readers.Reader(1);
        r.Wiegand_Invert.W40Bit = true;
        r.Led2_Relay_Num = 4;
        // The same reply serves both versions. Its status item ends in 02 09, which 950 reads as
        // the second LED's signals and relay; 910 ignores them, so relay 4 and signals 7 stay.
        readers.Decode(Items({"01", "", "00 00 00 01", "00 01", "00 00 00 00", "00 01", "00 01", "01 00", "00 00",
                              "00 01 01 01 00 00 00 03 01 01 00 05 00 00 00 00 00 00 02 09"}),
                       Facts(v));
        // These layouts carry no Wiegand flags either, yet here decoding clears them, unlike the
        // replies below 900, which leave them as they were.
        EXPECT_FALSE(r.Wiegand_Invert.W40Bit) << v;
        EXPECT_EQ(r.Led2_Relay_Num, v >= 950 ? 9 : 4) << v;
        EXPECT_EQ(r.Encode_Led2_Signals(), v >= 950 ? 2 : 7) << v;
    }
}
