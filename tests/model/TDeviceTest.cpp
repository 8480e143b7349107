/*
 * Checks TDevice in memory, with no database or window. A type byte, a model name or the facts
 * read from a panel choose a model code, which then sets the reader and relay fields. Readers are
 * stored as a code (0 to 4 for 1, 2, 4, 8 and 16), relays as the number itself. Later tests cover
 * the search indexes, the ring of pending command sets, copying and the byte form of the settings.
 */
#include "model/TDevice.h"

#include <gtest/gtest.h>

using P = TDevice::TDeviceSynchronizeCommandParams;

TEST(TDeviceTest, TypeByteGivesModelAndModelGivesCounts)
{
    struct Case
    {
        uint32_t Type;
        uint8_t Model;
        int Readers, Relays;
    };
    const Case cases[] = {
        {81, 0, 1, 1},     {82, 1, 1, 1},      {137, 11, 1, 2},  {146, 2, 2, 2},   {147, 0, 1, 1},
        {0x100 + 86, 6, 16, 16}, // only the low byte counts
        {104, 21, 8, 8},   {105, 22, 8, 8},    {110, 7, 1, 8},   {111, 8, 1, 12},  {112, 9, 1, 16},
        {138, 4, 4, 4},    {103, 5, 8, 8},     {126, 20, 1, 2},  {128, 18, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        TDevice d;
        d.Set_Model(c.Type, QString(), false);
        EXPECT_EQ(d.Device_Model, c.Model);
        EXPECT_EQ(d.Reader_Count(), c.Readers);
        EXPECT_EQ(d.Relay_Count(), c.Relays);
    }
    // Model 3 can be picked by name, as the next test does, but no type byte may lead to it, so
    // all 256 values are tried.
    for (uint32_t t = 0; t < 256; ++t)
        EXPECT_NE(TDevice::Model_Of_Type(t), 3) << t;
}

TEST(TDeviceTest, ModelByNameNeverMatchesTheUnknownEntry)
{
    TDevice d;
    d.Set_Model(0, TDevice::Model_Name(3), false);
    EXPECT_EQ(d.Device_Model, 3);
    EXPECT_EQ(d.Reader_Count(), 2);
    EXPECT_EQ(d.Relay_Count(), 2);
    // blanks and case do not count
    EXPECT_EQ(TDevice::Model_Of_Name(" " + TDevice::Model_Name(21).toLower() + " "), 21);
    // Model_Name gives this text for codes without a model. The device was model 3 with 2 and 2
    // before, so 0 with 1 and 1 shows that an unmatched name resets the model instead of keeping
    // the old one.
    d.Set_Model(0, "<Bilinmiyor>", false);
    EXPECT_EQ(d.Device_Model, 0);
    EXPECT_EQ(d.Reader_Count(), 1);
    EXPECT_EQ(d.Relay_Count(), 1);
    // every name leads back to its own code
    for (uint8_t code = 1; code <= TDevice::Last_Model; ++code)
        EXPECT_EQ(TDevice::Model_Of_Name(TDevice::Model_Name(code)), code);
    EXPECT_EQ(TDevice::Model_Name(0), "<Bilinmiyor>");
    EXPECT_EQ(TDevice::Model_Name(23), "<Bilinmiyor>");
    EXPECT_EQ(TDevice::Model_Name(200), "<Bilinmiyor>");
}

TEST(TDeviceTest, StoredCountsOutsideTheTableReadAsSixteen)
{
    TDevice d;
    // 200 is no reader code and reads as 16; 20 relays are capped at 16. Code 3 below means 8
    // readers, not 3.
    d.FReader_Count = 200;
    d.FRelay_Count = 20;
    EXPECT_EQ(d.Reader_Count(), 16);
    EXPECT_EQ(d.Relay_Count(), 16);
    d.FReader_Count = 3;
    EXPECT_EQ(d.Reader_Count(), 8);
    EXPECT_EQ(TDevice::Reader_Count_Text(0), "1");
    EXPECT_EQ(TDevice::Reader_Count_Text(3), "8");
    EXPECT_EQ(TDevice::Reader_Count_Text(4), "16");
    EXPECT_EQ(TDevice::Reader_Count_Text(9), "16");
}

TEST(TDeviceTest, SetModelTakesTheVersionOnlyFromReadFacts)
{
    TDevice d;
    d.Device_Version = "9.9.0";
    // With false the Last_ counts stay as well: they keep a new device's reader code 4 and 16
    // relays, although model 4 itself has code 2 and 4 relays.
    d.Set_Model(0, TDevice::Model_Name(4), false);
    EXPECT_EQ(d.Device_Version, "9.9.0") << "a model picked by name keeps the stored version";
    EXPECT_EQ(d.Last_Reader_Count, 4);
    EXPECT_EQ(d.Last_Relay_Count, 16);

    // With true the number becomes text: 1002 gives 10, 0 and 2, the last two digits being the
    // second and third parts.
    d.Capacity.Device_Version = 1002;
    d.Set_Model(84, QString(), true);
    EXPECT_EQ(d.Device_Model, 4);
    EXPECT_EQ(d.Device_Version, "10.0.2");
    EXPECT_EQ(d.Last_Reader_Count, 2);
    EXPECT_EQ(d.Last_Relay_Count, 4);
}

TEST(TDeviceTest, ModelOfAPanelNeverFallsBackToUnknownWhileAFactNamesOne)
{
    // The rows walk through the facts. A type byte with a model beats the stored model; if the
    // byte names none, the type text is tried; if neither helps, a known stored model stays, and a
    // stored 0 lets the reader count decide. In the second row the panel reports 16 readers, yet
    // byte 132 gives model 10 with reader code 0: the reported count does not override the model.
    const struct
    {
        const char* What;
        uint8_t Stored;
        uint32_t Type_Byte, Readers;
        const char* Type_Text;
        uint8_t Model, Reader_Code;
        int32_t Relays;
    } cases[] = {
        {"the type byte", 0, 86, 16, "", 6, 4, 16},
        {"the type byte over a stored model", 5, 132, 16, "", 10, 0, 2},
        {"the type text", 0, 0, 4, "PNL-404", 4, 2, 4},
        {"unknown byte, the text", 0, 4, 16, "PNL-808", 5, 3, 8},
        {"unknown facts keep a known model", 21, 4, 16, "PDX-16", 21, 3, 8},
        {"unknown facts, unknown model: the reader count", 0, 4, 16, "PDX-16", 6, 4, 16},
        {"the reader count of a two-reader panel", 0, 0, 2, "", 2, 1, 2},
        {"nothing known at all", 0, 4, 6, "", 0, 0, 1},
    };
    for (const auto& c : cases) {
        TDevice d;
        d.Device_Model = c.Stored;
        d.Capacity.Device_Model = c.Type_Byte;
        d.Capacity.Reader_Count = c.Readers;
        d.Capacity.Device_Version = 1002;
        d.Set_Model_Of_Panel(c.Type_Text);
        EXPECT_EQ(d.Device_Model, c.Model) << c.What;
        EXPECT_EQ(d.FReader_Count, c.Reader_Code) << c.What;
        EXPECT_EQ(d.FRelay_Count, c.Relays) << c.What;
        EXPECT_EQ(d.Last_Reader_Count, c.Reader_Code) << c.What;
        EXPECT_EQ(d.Device_Version, "10.0.2") << c.What;
    }
}

TEST(TDeviceTest, IPIndexPadsEveryPartAndThePort)
{
    // Each address part is padded to three digits and the port to five, so text order follows the
    // numbers: 007 sorts before 020. A part without a number, such as COM3, becomes 000; an empty
    // address leaves just the port.
    EXPECT_EQ(TDevice::Make_IP_Index(" 10.0.0.7 \t", 80), "010000000007" "00080");
    EXPECT_EQ(TDevice::Make_IP_Index("10.0.0", 1), "010000000" "00001");
    EXPECT_EQ(TDevice::Make_IP_Index("192.168.1.5", 5000), "192168001005" "05000");
    EXPECT_EQ(TDevice::Make_IP_Index("COM3", 7), "000" "00007");
    EXPECT_EQ(TDevice::Make_IP_Index("", 7), "00007");
    TDevice d;
    // The blank inside the first part is dropped, giving 10.1.2.3. The name index below also turns
    // the dotless ı into i.
    d.IP_Addr = "1 0.1.2.3";
    d.Port = 4001;
    EXPECT_EQ(d.IP_Index(), "010001002003" "04001");
    d.Device_Name = " Ana  Kapı\tPanel ";
    EXPECT_EQ(d.Name_Index(), "anakapipanel");
}

TEST(TDeviceTest, RingKeepsNinePendingSetsInOrder)
{
    // P(i) puts i straight into Bits, used here as a tag. With nine sets pending, the tenth push
    // is dropped and overwrites nothing; a pop from the empty ring returns Bits 0.
    TDevice::TDeviceSynchronizeCommandParamList ring;
    EXPECT_TRUE(ring.Is_Empty());
    for (uint8_t i = 1; i <= 10; ++i)
        ring.Push(P(i));
    for (uint8_t i = 1; i <= 9; ++i)
        EXPECT_EQ(ring.Pop().Bits, i);
    EXPECT_TRUE(ring.Is_Empty());
    EXPECT_EQ(ring.Pop().Bits, 0);

    // across the end of the slots: after one pop a tenth push is taken
    for (uint8_t i = 1; i <= 9; ++i)
        ring.Push(P(i));
    ring.Pop();
    ring.Push(P(50));
    ring.Push(P(51)); // full again
    for (uint8_t i = 2; i <= 9; ++i)
        EXPECT_EQ(ring.Pop().Bits, i);
    EXPECT_EQ(ring.Pop().Bits, 50);
    EXPECT_TRUE(ring.Is_Empty());
}

TEST(TDeviceTest, CommandSets)
{
    EXPECT_FALSE(TDevice::TDeviceSynchronizeCommandParamList::Has_Command(P()));
    EXPECT_FALSE(TDevice::TDeviceSynchronizeCommandParamList::Has_Command(P{TDevice::dcNone}));
    EXPECT_TRUE(TDevice::TDeviceSynchronizeCommandParamList::Has_Command(P{TDevice::dcSynchronize_Trigger_Relay}));
    EXPECT_EQ(P({TDevice::dcMonitoring, TDevice::dcSynchronize_Update}).Bits, 2 | 8);
    // The integer form uses its low four bits; 0xF0 is ignored. Its bits are not those of Bits:
    // monitoring with update is 2 | 8 above but 1 | 4 as an integer.
    EXPECT_EQ(TDevice::Commands_Of_Int(0xF0 | 1 | 8),
              P({TDevice::dcMonitoring, TDevice::dcSynchronize_Trigger_Relay}));
    EXPECT_EQ(TDevice::Commands_Of_Int(2 | 4), P({TDevice::dcSynchronize, TDevice::dcSynchronize_Update}));
}

TEST(TDeviceTest, AssignCopiesEverythingButThePendingRequests)
{
    TDevice s;
    s.Id = 3;
    s.Code = 77;
    s.Device_Name = "Giriş";
    s.IP_Addr = "10.1.1.1";
    s.Device_Model = 5;
    s.FReader_Count = 3;
    s.Skip = s.Done = s.Changed = true;
    s.Log_Count = 12;
    s.Last_Relay_Count = 8;
    s.Capacity.Device_Version = 990;
    s.Relay_Triggers.Items[2].Trigger = true;
    s.Device_Info.Panel_Info.Relay_Names.Names[0] = "Kapı";
    s.Device_Info.Panel_Info.Readers.Reader(2)->Set_Reader_Name("Çıkış");
    s.Sync_Commands.Push(P{TDevice::dcSynchronize});
    s.Device_Date = 40000.0;

    TDevice c;
    c.Assign(s);
    EXPECT_TRUE(c.Sync_Commands.Is_Empty());
    // The slot contents are copied although the copy's ring is empty, so Items must not be read as
    // a list of pending sets.
    EXPECT_EQ(c.Sync_Commands.Items[0], P{TDevice::dcSynchronize});
    EXPECT_EQ(c.Id, 3);
    EXPECT_EQ(c.Code, 77);
    EXPECT_EQ(c.Device_Name, "Giriş");
    EXPECT_EQ(c.Device_Model, 5);
    EXPECT_EQ(c.FReader_Count, 3);
    EXPECT_TRUE(c.Skip && c.Done && c.Changed);
    EXPECT_EQ(c.Log_Count, 12);
    EXPECT_EQ(c.Last_Relay_Count, 8);
    EXPECT_EQ(c.Capacity.Device_Version, 990u);
    EXPECT_TRUE(c.Relay_Triggers.Items[2].Trigger);
    EXPECT_EQ(c.Device_Date, 40000.0);
    EXPECT_EQ(c.Device_Info_Bytes(), s.Device_Info_Bytes());
    EXPECT_EQ(c.Device_Info.Panel_Info.Readers.Reader(2)->Name(), "Çıkış");
}

TEST(TDeviceTest, NewDeviceAndSettingsForms)
{
    TDevice d;
    EXPECT_EQ(d.Device_Model, 6);
    EXPECT_EQ(d.Reader_Count(), 16);
    EXPECT_EQ(d.Relay_Count(), 16);
    EXPECT_EQ(d.Device_Date, 36526.0); // 1 Jan 2000
    EXPECT_TRUE(d.Sync_Commands.Is_Empty());
    EXPECT_EQ(TAccessDeviceInfo().To_Bytes(), (TBytes{0, 0, 0, 100}));

    d.Device_Info.Panel_Info.Relay_Names.Names[15] = "Son Röle";
    d.Device_Info.Panel_Info.Baudrate = 9600;
    TDevice e;
    // From_Bytes takes the model code besides the bytes. Name 15 is the last of the 16 relay
    // names, so the round trip reaches the end of that table.
    e.Device_Info.From_Bytes(e.Device_Model, d.Device_Info_Bytes());
    EXPECT_EQ(e.Device_Info.Panel_Info.Relay_Names.Names[15], "Son Röle");
    EXPECT_EQ(e.Device_Info.Panel_Info.Baudrate, 9600u);
    EXPECT_EQ(e.Device_Info_Bytes(), d.Device_Info_Bytes());
}
