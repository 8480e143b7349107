/*
 * Checks the settings object of a panel: its stored byte form, the reading of older formats, and
 * the texts shown for its choices. FillDeviceInfo gives the object recognisable values; these go
 * through ToBytes and FromBytes, or through OldForm, which writes formats 100 to 105 by hand. A
 * stored form starts with its format number, and its fields have no names, so the order of writing
 * is the format. The last tests work without stored bytes, on the task texts and on the relay
 * names with a small grid in memory.
 */
#include "panel/TPanelDeviceInfo.h"
#include "core/Ansi.h"
#include "core/TFIFOBytes.h"
#include "core/TGlobals.h"
#include "core/TIniFile.h"
#include "core/tarnCrypto.h"
#include "tests/panel/PanelTestUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using TReader = TPDeviceLib::TReader;

namespace
{
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Each test reads the card key setting from its own empty station folder.
class PanelDeviceInfo : public ::testing::Test
{
protected:
    // A new fixture is built for each test, so the folder is new each time. It must be set before
    // a TPanelDeviceInfo is made, because the constructor already takes the card key from the
    // settings.
    void SetUp() override { qputenv("PORTAVO_HOME", FHome.path().toUtf8()); }
    QTemporaryDir FHome;
};

// A settings object with every field away from its new value.
void FillDeviceInfo(TPanelDeviceInfo& d)
{
    d.Spare_Byte = 9;
    d.Default_Key = "00112233AABB";
    d.App_Id = 0x00ABCDEF;
    d.File_No = 7;
    d.Sector_No = 12;
    d.Spare_Flag1 = d.Daylight_Saving_Time = d.TimeSync_Mode = true;
    d.Auto_Card_Detect = false;
    d.Spare_Flag2 = d.Web_Request = true;
    d.Restart_Time = 1439;
    d.Access_Control = false;
    d.Crypto_Web_Request = d.Crypto_Comm = d.Card_Data_Read_Enable = true;
    // The top bit is set, so the value turns negative when stored as a signed 64-bit number and
    // must come back unchanged.
    d.Presentation_Card = 0x8000000000000001ull;
    d.Deleting_Card = 1234567890123ull;
    d.Baudrate = 9600;
    d.Alarm_Relay_Duration = 7000;
    d.Card_Mask_Value = 0xFFFFFFFFull;
    d.Spare_Int64 = -5;
    d.Local_Sensors.EmergencyExitSensor_Task = TPDeviceLib::eswmTriggerWithSignal;
    d.Local_Sensors.TamperSensor_Task = TPDeviceLib::tswmRotativeSignal;
    d.Local_Sensors.Sensor2_Task = TPDeviceLib::swmEnable;
    d.Local_Sensors.FireSensor_ActiveSignal = 1;
    d.Local_Sensors.Sensor2_ActiveSignal = 1;
    d.Local_Sensors.Triggered_Relays.Emergency.Enabled = false;
    d.Local_Sensors.Triggered_Relays.Fire.Relays.Decode(0x0101);
    d.Local_Sensors.Triggered_Relays.Alarm.Relay_Duration = 42;
    for (int n = 1; n <= 16; ++n)
    {
        // Several values depend on n, so readers stored in the wrong order or mixed up with each
        // other would show. Reader 1 gets relay mask 0x7FFF and interlock with 16; reader 16 gets
        // an empty mask and interlock with 1.
        TReader& r = *d.Readers.Reader(n);
        r.Set_Reader_Name(u("Kapı ") + QString::number(n));
        r.Relay_Duration.Relay = 100u * uint32_t(n);
        r.Relay_Duration.Led_Ok = 7u * uint32_t(n);
        r.Card_Read_Rate = 3;
        r.Repeated_Card_Duration = 900;
        r.Work_Group.Group_Id = uint32_t(n);
        r.Work_Group.Parent_Group_Id = 20;
        r.Relays.Decode(0xFFFFu >> n);
        r.Interlock_Readers.Set_Items(17 - n, true);
        r.Access_Forbidden = n % 2;
        r.Common_Working = TPDeviceLib::rcwClient;
        r.Common_Inclusion = r.Use_Credit = r.Two_Man_Rule = true;
        r.Password_Usage = TPDeviceLib::rpsPasswordOnly;
        r.Work_Mode = TPDeviceLib::rwmLogRelay;
        r.Card_Byte_Direction = TPDeviceLib::cbdLittleEndianBits;
        r.Wiegand_Invert.W58Bit = true;
        r.Sensors.Sensor1.TaskState = TPDeviceLib::rssOutCounter;
        r.Sensors.Sensor2.ActiveSignal = 1;
        r.Sensors.SensorE.NoLog = true;
        r.GDM.Enable = true;
        r.GDM.Duration = 11;
        r.GDM.Interlock = TPDeviceLib::ilInterlock_Half;
        r.Decode_Led2_Signals(4);
        r.Led2_Relay_Num = 15;
        r.Service_Days.Decode(0x1F);
        r.Time_Counter_Mode = true;
        r.Door_Open_Remained_Duration = 90;
    }
    auto* monday = d.Relays_Week_List[0]->Add();
    monday->BeginTime_FromString("08:00");
    monday->EndTime_FromString("12:30");
    monday->Relay = 2;
    // Two names of sixteen, parted by a carriage return; the others are left to their default
    // names.
    d.Relay_Names.FromText(u("Ana giriş\rOtopark"));
    d.Log_Event_Options.Decode(0x0F0F);
}

// The stored form of an earlier format, written as the station wrote it then.
TBytes OldForm(int f, TPanelDeviceInfo& d)
{
    TFIFOBytes out;
    // The format number comes first, as the reader needs it to know which of the following fields
    // are present. From here on a line moved or left out shifts the fields behind it.
    out.AddInt32(f);
    out.AddInt32(d.Spare_Byte);
    out.AddBytes(tarnCrypto::Encode_Buffer(Ansi::Encode(d.Default_Key), true));
    for (bool b : {d.Spare_Flag1, d.Daylight_Saving_Time, d.TimeSync_Mode, d.Auto_Card_Detect})
        out.AddBool(b);
    if (f == 100)
    {
        // Format 100 has two numbers here instead of the flags and the restart time. The test
        // expects the defaults for those fields after reading it.
        out.AddInt32(-1);
        out.AddInt32(-1);
    }
    else
    {
        out.AddBool(d.Spare_Flag2);
        out.AddBool(d.Web_Request);
        out.AddUInt32(d.Restart_Time);
        for (bool b : {d.Access_Control, d.Crypto_Web_Request, d.Crypto_Comm})
            out.AddBool(b);
        if (f >= 104)
            out.AddBool(d.Card_Data_Read_Enable);
        // Format 101 alone has one more flag at this place. It stands for no field of the object,
        // but has to be there for the following fields to line up.
        if (f == 101)
            out.AddBool(true);
    }
    // Stored as signed 64-bit numbers; the cast keeps the bits, so a card with its top bit set
    // survives.
    out.AddInt64(int64_t(d.Presentation_Card));
    out.AddInt64(int64_t(d.Deleting_Card));
    out.AddInt32(int32_t(d.Baudrate));
    out.AddInt32(int32_t(d.Alarm_Relay_Duration));
    out.AddInt64(int64_t(d.Card_Mask_Value));
    if (f >= 104)
    {
        out.AddInt64(d.Spare_Int64);
        out.AddInt32(int32_t(d.App_Id));
        out.AddInt32(d.File_No);
        out.AddInt32(d.Sector_No);
    }
    const TBytes s = d.Local_Sensors.Encode();
    // The first 12 bytes of the encoded local sensors are written. The relays they trigger follow
    // separately, and not before format 105.
    for (size_t i = 0; i < 12; ++i)
        out.AddByte(s[i]);
    const auto& t = d.Local_Sensors.Triggered_Relays;
    // Relays and duration are written, but not the Enabled switch, which these formats do not
    // have.
    if (f >= 105)
        for (const auto* r : {&t.Emergency, &t.Fire, &t.Alarm})
        {
            out.AddUInt32(r->Relays.Encode());
            out.AddUInt32(r->Relay_Duration);
        }
    for (const TReader* r : d.Readers)
    {
        // Each reader carries its own number in front of its fields.
        out.AddInt8(int8_t(r->Reader_Num));
        out.AddString(r->Name());
        out.AddInt32(int32_t(r->Card_Read_Rate));
        out.AddInt32(int32_t(r->Repeated_Card_Duration));
        out.AddInt64(r->Relays.Encode());
        out.AddInt64(r->Interlock_Readers.Encode());
        out.AddInt32(r->Card_Byte_Direction);
        out.AddInt32(int32_t(r->Relay_Duration.Relay));
        out.AddInt32(int32_t(r->Relay_Duration.Led_Ok));
        out.AddInt32(int32_t(r->Work_Group.Parent_Group_Id));
        out.AddInt32(int32_t(r->Work_Group.Group_Id));
        out.AddBool(r->Access_Forbidden);
        out.AddInt32(r->Common_Working);
        out.AddBool(r->Common_Inclusion);
        out.AddBool(r->Use_Credit);
        out.AddBool(r->Two_Man_Rule);
        out.AddInt32(r->Password_Usage);
        out.AddInt32(r->Work_Mode);
        // These two fields sit in the middle of a reader's block, so a wrong format check here
        // would shift the rest of this reader and the readers after it.
        if (f >= 105)
        {
            out.AddBool(r->Time_Counter_Mode);
            out.AddUInt32(r->Door_Open_Remained_Duration);
        }
        for (const auto* s : {&r->Sensors.Sensor1, &r->Sensors.Sensor2, &r->Sensors.SensorE})
        {
            out.AddInt32(s->TaskState);
            out.AddInt32(s->ActiveSignal);
            out.AddBool(s->NoLog);
        }
        out.AddBool(r->GDM.Enable);
        out.AddInt32(r->GDM.Duration);
        out.AddInt32(r->GDM.Interlock);
        out.AddInt32(r->Encode_Led2_Signals());
        out.AddInt32(r->Led2_Relay_Num);
        out.AddInt64(int64_t(r->Wiegand_Invert.Encode()));
        if (f >= 103)
            out.AddInt16(r->Service_Days.Encode());
    }
    out.AddBytes(d.Relays_Week_List.Encode());
    out.AddBytes(Ansi::Encode(d.Relay_Names.ToText()));
    // The event mask ends these older forms; no link key follows it.
    out.AddInt64(int64_t(d.Log_Event_Options.Encode()));
    return out.ToBytes();
}
} // namespace

TEST_F(PanelDeviceInfo, NewObjectStoredForm)
{
    const TPanelDeviceInfo d;
    EXPECT_EQ(d.Default_Key, "3A9C51E7B20D");
    const TBytes key = tarnCrypto::Encode_Buffer(Ansi::Encode("3A9C51E7B20D"), true);
    // Format number 0x6B, which is 107, then the spare value 0, then the length 12 of the encoded
    // key that follows.
    TBytes head = Hex("00 00 00 6B 00 00 00 00 00 00 00 0C");
    head.insert(head.end(), key.begin(), key.end());
    // In order: fourteen bytes of switches and restart time, with card detection and access
    // control on; two empty cards; baud rate 0x1C200, which is 115200; alarm duration 0x1388,
    // which is 5000; the card mask; the spare number; then application, file and sector.
    for (const TBytes& b : {Hex("00 00 00 01 00 00 00 00 00 00 01 00 00 00"), TBytes(16, 0),
                            Hex("00 01 C2 00 00 00 13 88 7F FF FF FF FF FF FF FF"), TBytes(8, 0),
                            Hex("00 20 17 03 00 00 00 05 00 00 00 03")})
        head.insert(head.end(), b.begin(), b.end());
    const TBytes form = d.ToBytes();
    // Stops the test when the form is too short, as the slice below would otherwise run past its
    // end.
    ASSERT_GT(form.size(), head.size());
    EXPECT_EQ(ToHexText(TBytes(form.begin(), form.begin() + ptrdiff_t(head.size()))), ToHexText(head));
}

TEST_F(PanelDeviceInfo, StoredFormRoundTrips)
{
    TPanelDeviceInfo a;
    FillDeviceInfo(a);
    const TBytes form = a.ToBytes();
    TPanelDeviceInfo b;
    b.FromBytes(form);
    // Comparing the two byte forms covers the stored fields in one step. The lines below look at
    // single values, so that text, list and mask are also seen to arrive in the right members.
    EXPECT_EQ(ToHexText(b.ToBytes()), ToHexText(form));
    EXPECT_EQ(b.Readers.Reader(16)->Name(), u("Kapı 16"));
    EXPECT_EQ(b.Relay_Names.Names[1], "Otopark");
    // The third name was never given, so it shows the default made from its position: index 2 is
    // relay 3.
    EXPECT_EQ(b.Relay_Names.Names[2], u("Röle-3"));
    EXPECT_EQ((*b.Relays_Week_List[0])[0]->BeginTime_ToString(), "08:00");
    EXPECT_EQ(b.Log_Event_Options.Encode(), 0x0F0Fu);
    EXPECT_FALSE(b.Local_Sensors.Triggered_Relays.Emergency.Enabled);

    TPanelDeviceInfo c;
    c.Assign(a);
    EXPECT_EQ(c.ToBytes(), form);
}

TEST_F(PanelDeviceInfo, LinkKeyIsStoredEncodedWithTheDevice)
{
    TPanelDeviceInfo a;
    FillDeviceInfo(a);
    EXPECT_EQ(a.Link_Key, "") << "no built-in key";
    a.Link_Key = "Gizli-42";
    const TBytes form = a.ToBytes();
    // The search runs over the whole raw form, so the key would be found wherever it was written
    // as plain text.
    const QByteArray raw(reinterpret_cast<const char*>(form.data()), qsizetype(form.size()));
    EXPECT_FALSE(raw.contains("Gizli-42")) << "never in the clear";
    TPanelDeviceInfo b;
    b.FromBytes(form);
    EXPECT_EQ(b.Link_Key, "Gizli-42");
    TPanelDeviceInfo c;
    c.Assign(a);
    EXPECT_EQ(c.Link_Key, "Gizli-42");
    // a form of the format before keeps the key it had
    TPanelDeviceInfo old;
    old.Link_Key = "eski";
    // Format 105 ends before the link key, and reading it must leave the key already in the object
    // as it is.
    old.FromBytes(OldForm(105, a));
    EXPECT_EQ(old.Link_Key, "eski");
}

TEST_F(PanelDeviceInfo, OlderFormatsReadWithDefaults)
{
    for (int f : {100, 101, 102, 103, 104, 105})
    {
        // The source has values away from the defaults. A field the format lacks must therefore
        // show the default in d, never the value in src.
        TPanelDeviceInfo src;
        FillDeviceInfo(src);
        TPanelDeviceInfo d;
        d.FromBytes(OldForm(f, src));
        const TReader& r = *d.Readers.Reader(5);
        const auto& t = d.Local_Sensors.Triggered_Relays;
        SCOPED_TRACE(f);
        // always there
        EXPECT_EQ(d.Default_Key, "00112233AABB");
        EXPECT_FALSE(d.Auto_Card_Detect);
        EXPECT_EQ(d.Card_Mask_Value, 0xFFFFFFFFull);
        EXPECT_EQ(d.Local_Sensors.TamperSensor_Task, TPDeviceLib::tswmRotativeSignal);
        EXPECT_EQ(r.Name(), u("Kapı 5"));
        EXPECT_EQ(r.Work_Mode, TPDeviceLib::rwmLogRelay);
        EXPECT_EQ(r.Led2_Relay_Num, 15);
        EXPECT_TRUE(r.Wiegand_Invert.W58Bit);
        EXPECT_EQ(d.Relay_Names.Names[0], u("Ana giriş"));
        EXPECT_EQ(d.Log_Event_Options.Encode(), 0x0F0Fu);
        EXPECT_EQ((*d.Relays_Week_List[0])[0]->EndTime_ToString(), "12:30");
        // by format
        EXPECT_EQ(d.Web_Request, f >= 101);
        EXPECT_EQ(d.Restart_Time, f >= 101 ? 1439u : 0u);
        // The source has access control off. Format 100 does not store it, so the default, on,
        // appears there and nowhere else.
        EXPECT_EQ(d.Access_Control, f < 101);
        EXPECT_EQ(d.Card_Data_Read_Enable, f >= 104);
        // The default 0x7F has seven bits set, one for each day of the week; the source has 0x1F,
        // five of them.
        EXPECT_EQ(r.Service_Days.Encode(), f >= 103 ? 0x1F : 0x7F);
        EXPECT_EQ(d.App_Id, f >= 104 ? 0xABCDEFu : 0x201703u);
        EXPECT_EQ(d.Spare_Int64, f >= 104 ? -5 : 0);
        EXPECT_EQ(t.Fire.Relays.Encode(), f >= 105 ? 0x0101u : 0xFFFFu);
        EXPECT_EQ(t.Alarm.Relay_Duration, f >= 105 ? 42u : 60000u);
        EXPECT_TRUE(t.Emergency.Enabled); // the switch is stored from 106
        EXPECT_EQ(r.Time_Counter_Mode, f >= 105);
        EXPECT_EQ(r.Door_Open_Remained_Duration, f >= 105 ? 90u : 30u);
    }
}

TEST_F(PanelDeviceInfo, UnreadableFormsChangeNothing)
{
    TPanelDeviceInfo full;
    FillDeviceInfo(full);
    const TBytes form = full.ToBytes();
    // the event mask is missing, and the link key after it
    const ptrdiff_t keyBlock = 4 + ptrdiff_t(tarnCrypto::Encode_Buffer(Ansi::Encode(full.Link_Key), true).size());
    const TBytes cut(form.begin(), form.end() - 8 - keyBlock);
    const struct
    {
        const char* Name;
        TBytes Form;
    } cases[] = {
        {"empty", {}},
        {"four bytes", Hex("00 00 00 6A")},
        {"format 99", Hex("00 00 00 63 00 00 00 09 00 00 00 00 01 01 01 01")},
        {"cut short", cut},
    };
    for (const auto& c : cases)
    {
        TPanelDeviceInfo d;
        // Neither value is a default, so falling back to the defaults would be noticed as well as
        // reading something wrong.
        d.Log_Event_Options.Decode(0x3);
        d.Baudrate = 19200;
        d.FromBytes(c.Form);
        EXPECT_EQ(d.Log_Event_Options.Encode(), 0x3u) << c.Name;
        // Fields are taken over one by one as they are read. The cut form still holds the baud
        // rate, so 9600 arrives, while the missing event mask keeps its earlier value. The other
        // three forms give up before the first field.
        EXPECT_EQ(d.Baudrate, std::string(c.Name) == "cut short" ? 9600u : 19200u) << c.Name;
    }
}

TEST_F(PanelDeviceInfo, CardKeyComesFromTheStationSettings)
{
    EXPECT_EQ(TPanelDeviceInfo::Default_Card_Key(), "3A9C51E7B20D");
    // The blanks around the value are there to be trimmed when the setting is read. The new object
    // below picks the key up in its constructor.
    TIniFile(TGlobals::SettingsFileName()).WriteString("Panel", "Default_Card_Key", " 0A0B0C0D0E0F ");
    EXPECT_EQ(TPanelDeviceInfo().Default_Key, "0A0B0C0D0E0F");
    TIniFile(TGlobals::SettingsFileName()).WriteString("Panel", "Default_Card_Key", "");
    EXPECT_EQ(TPanelDeviceInfo().Default_Key, "3A9C51E7B20D");
}

TEST(PanelDeviceInfoTexts, TaskTextsGoBothWays)
{
    using P = TPanelDeviceInfo;
    // Each row pairs a list of texts with its two conversions, wrapped to work on plain ints so
    // that six lists over different enums share one loop.
    const struct
    {
        const QStringList& Texts;
        std::function<QString(int)> ToText;
        std::function<int(const QString&)> FromText;
    } tables[] = {
        {P::Emergency_Exit_Task_Texts(), [](int i) { return P::Emergency_Exit_Task_ToString(TPDeviceLib::TEmergencyExitSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Emergency_Exit_Task_FromString(s)); }},
        {P::Fire_Sensor_Task_Texts(), [](int i) { return P::Fire_Sensor_Task_ToString(TPDeviceLib::TFireSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Fire_Sensor_Task_FromString(s)); }},
        {P::Tamper_Sensor_Task_Texts(), [](int i) { return P::Tamper_Sensor_Task_ToString(TPDeviceLib::TTamperSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Tamper_Sensor_Task_FromString(s)); }},
        {P::Alarm_Sensor_Task_Texts(), [](int i) { return P::Alarm_Sensor_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Alarm_Sensor_Task_FromString(s)); }},
        {P::Local_Sensor1_Task_Texts(), [](int i) { return P::Local_Sensor1_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Local_Sensor1_Task_FromString(s)); }},
        {P::Local_Sensor2_Task_Texts(), [](int i) { return P::Local_Sensor2_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask(i)); },
         [](const QString& s) { return int(P::Local_Sensor2_Task_FromString(s)); }},
    };
    for (const auto& t : tables)
    {
        for (int i = 0; i < t.Texts.size(); ++i)
        {
            // The place of a text in its list is the number of the enum value, so reordering a
            // list changes what a chosen text means.
            EXPECT_EQ(t.ToText(i), t.Texts[i]);
            EXPECT_EQ(t.FromText(t.Texts[i]), i) << t.Texts[i].toStdString();
        }
        // A text not in the list gives the first entry, number 0, and no error.
        EXPECT_EQ(t.FromText("unknown"), 0);
    }
    EXPECT_EQ(P::Tamper_Sensor_Task_Texts()[4], u("Dönüşümlü"));
    EXPECT_EQ(P::Emergency_Exit_Task_Texts()[1], u("Sinyal Gelince Röleleri Sürekli Tetikle"));
    // blanks and English case do not matter
    EXPECT_EQ(P::Fire_Sensor_Task_FromString(u(" röleleri sürekli  tetikle")), TPDeviceLib::fswmContinuousTrigger);
}

TEST(PanelDeviceInfoTexts, ReaderSensorTexts)
{
    struct Items : TPanelDeviceInfo::TTextItems
    {
        void Clear() override { List.clear(); }
        void AddObject(const QString& S, int Object) override { List.emplace_back(S, Object); }
        // Starts with an old entry, which must be gone once the items have been filled in.
        std::vector<std::pair<QString, int>> List{{"stale", 9}};
    } items;
    // The sensor number picks the text of the default task: sensor 2 is called an alarm sensor,
    // sensor 3 an exit sensor. The texts of the other tasks do not depend on it.
    TReader::TReaderSensor alarm(2);
    TPanelDeviceInfo::Reader_Sensor_Task_Items(alarm, items);
    const std::vector<std::pair<QString, int>> expected{
        {u("Devre Dışı"), 0}, {u("Kapı Alarm Sensörü"), 1}, {u("Girişleri Say"), 2},
        {u("Çıkışları Say"), 3}, {u("Sinyal Varsa Kart Oku"), 4}};
    EXPECT_EQ(items.List, expected);

    TReader::TReaderSensor exit(3);
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_ToString(exit), u("Kapı Exit Sensörü"));
    exit.TaskState = TPDeviceLib::rssReadCard;
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_ToString(exit), u("Sinyal Varsa Kart Oku"));
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_FromString(u("Çıkışları Say")), TPDeviceLib::rssOutCounter);
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_FromString(u("Devre Dışı")), TPDeviceLib::rssDisable);
    // The conversion back is not told which sensor is meant, so a text that names none of the
    // other tasks becomes rssDefault.
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_FromString(u("Kapı Sensörü")), TPDeviceLib::rssDefault);
    EXPECT_EQ(TPanelDeviceInfo::Reader_Sensor_Task_FromString("anything"), TPDeviceLib::rssDefault);
}

TEST(PanelDeviceInfoTexts, SwitchTextsAndDigits)
{
    EXPECT_EQ(TPanelDeviceInfo::Relay_Contact_ToString(false), u("Normal Açık    (NO)"));
    EXPECT_TRUE(TPanelDeviceInfo::Relay_Contact_FromString(u("Normal Kapalı (NC)")));
    // An unknown text counts as normally closed; the exact text for normally open is what gives
    // false. Enabled_FromString leans the same way, towards true.
    EXPECT_TRUE(TPanelDeviceInfo::Relay_Contact_FromString("x"));
    EXPECT_FALSE(TPanelDeviceInfo::Relay_Contact_FromString(TPanelDeviceInfo::Relay_Contact_ToString(false)));
    EXPECT_EQ(TPanelDeviceInfo::Enabled_ToString(true), "Etkin");
    EXPECT_FALSE(TPanelDeviceInfo::Enabled_FromString(TPanelDeviceInfo::Enabled_ToString(false)));
    EXPECT_TRUE(TPanelDeviceInfo::Enabled_FromString(""));
    // Digits are collected across blanks and units, so "5 000 ms" gives 5000. With no digit at all
    // the result is 0.
    EXPECT_EQ(TPanelDeviceInfo::Digits_To_Int("5 000 ms"), 5000);
    EXPECT_EQ(TPanelDeviceInfo::Digits_To_Int(" ms"), 0);
}

TEST(TRelayNames, TextAndGridForms)
{
    TRelayNames names;
    names.FromText("A\r B \rC");
    EXPECT_EQ(names.Names[1], "B");
    EXPECT_EQ(names.Names[3], u("Röle-4"));
    // All sixteen names are written, default ones included, with no separator after the last.
    EXPECT_EQ(names.ToText().split(QChar(13)).size(), 16);

    struct Grid : TRelayNames::TNameGrid
    {
        int FixedRows() const override { return 1; }
        void SetRowCount(int Value) override { Rows = Value; }
        void ClearCells() override { Cell.clear(); }
        void BeginUpdate() override { ++Depth; }
        void EndUpdate() override { --Depth; }
        QString Cells(int c, int r) const override
        {
            auto it = Cell.find({c, r});
            return it == Cell.end() ? QString() : it->second;
        }
        void SetCells(int c, int r, const QString& v) override
        {
            // Cells may be written just between one BeginUpdate and its EndUpdate; this fails for
            // a write outside them or inside a nested pair.
            EXPECT_EQ(Depth, 1);
            Cell[{c, r}] = v;
        }
        int Rows = 0, Depth = 0;
        std::map<std::pair<int, int>, QString> Cell{{{2, 9}, "stale"}};
    } grid;
    names.ToGrid(grid, 4);
    // One fixed heading row and four relays make five rows. Column 1 holds the relay number and
    // column 2 its name.
    EXPECT_EQ(grid.Rows, 5);
    EXPECT_EQ(grid.Depth, 0);
    EXPECT_EQ(grid.Cells(1, 4), "4");
    EXPECT_EQ(grid.Cells(2, 3), "C");
    EXPECT_EQ(grid.Cells(2, 9), "");
    // The test now writes cells itself, so it sets the depth by hand to satisfy the check in
    // SetCells.
    grid.Depth = 1;
    grid.SetCells(2, 2, "  ");
    grid.SetCells(2, 1, " Kapı ");
    // Row 1 is relay 1, just below the heading. Names are trimmed, and one made of blanks goes
    // back to the default: row 2 becomes "Röle-2".
    names.FromGrid(grid, 2);
    EXPECT_EQ(names.Names[0], u("Kapı"));
    EXPECT_EQ(names.Names[1], u("Röle-2"));
}
