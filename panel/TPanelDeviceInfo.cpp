/*
 * Converts a panel's settings between the object, a versioned byte form, and the texts and grid
 * rows of the settings window. ToBytes writes the fields in one fixed order behind a format
 * number, and FromBytes walks the same order, using that number to decide which fields are
 * present, so the two have to change together. The relay names travel inside that form as a single
 * text. The task converters further down share lists in which an entry's position is the numeric
 * value of its enum, so reordering a list changes what stored settings mean.
 */
#include "panel/TPanelDeviceInfo.h"
#include "core/Ansi.h"
#include "core/TFIFOBytes.h"
#include "core/TGlobals.h"
#include "core/TIniFile.h"
#include "core/tarnCrypto.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <algorithm>
#include <type_traits>

using TReader = TPDeviceLib::TReader;
using TLocalSensorSettings = TPDeviceLib::TLocalSensorSettings;

namespace
{
QString relayName(int n)
{
    return QString::fromUtf8("Röle-") + QString::number(n);
}
} // namespace

// ---- TRelayNames

TRelayNames::TRelayNames()
{
    // Relays are numbered from 1 and the array from 0, so relay n is Names[n - 1] throughout;
    // relay 16 is Names[15].
    for (int n = 1; n <= 16; ++n)
        Names[size_t(n - 1)] = relayName(n);
}

void TRelayNames::Assign(const TRelayNames& Other)
{
    for (size_t i = 0; i < Names.size(); ++i)
        tarnStr::Assign(Names[i], Other.Names[i]);
}

// Shows the first Count names, one row each, with the number in column 1 and the name in column 2.
// Count is limited to 0..16, so 40 shows 16 rows and a negative count leaves only the fixed rows.
void TRelayNames::ToGrid(TNameGrid& Grid, int Count) const
{
    Count = std::clamp(Count, 0, 16);
    Grid.BeginUpdate();
    // The loop below writes from row 1, which lines up with this row count when the grid has one
    // fixed row.
    Grid.SetRowCount(Grid.FixedRows() + Count);
    Grid.ClearCells();
    for (int n = 1; n <= Count; ++n)
    {
        Grid.SetCells(1, n, QString::number(n));
        Grid.SetCells(2, n, Names[size_t(n - 1)]);
    }
    Grid.EndUpdate();
}

// Takes back the names ToGrid laid out, using the same column. Names beyond Count keep their
// values, so a panel with fewer relays does not lose the others.
void TRelayNames::FromGrid(const TNameGrid& Grid, int Count)
{
    Count = std::clamp(Count, 0, 16);
    for (int n = 1; n <= Count; ++n)
    {
        const QString name = tarnStr::Trim(Grid.Cells(2, n));
        // A relay is not left nameless here: a blank cell in row 3 brings back the default name
        // "Röle-3".
        Names[size_t(n - 1)] = name.isEmpty() ? relayName(n) : name;
    }
}

// Joins the 16 trimmed names with a carriage return, the separator FromText splits at. A blank
// name still takes its place between two separators, which keeps the later names at their
// positions.
QString TRelayNames::ToText() const
{
    QStringList names;
    for (const QString& n : Names)
        names << tarnStr::Trim(n);
    return names.join(QChar(13));
}

// Pieces go to the names by position: a text of 5 pieces sets relays 1 to 5 and leaves 6 to 16
// alone, and pieces after the 16th are ignored. Unlike FromGrid, a blank piece is stored blank.
// Splitting an empty text still gives one empty piece, so it blanks the first name.
void TRelayNames::FromText(const QString& Text)
{
    const QStringList pieces = Text.split(QChar(13));
    for (int n = 0; n < 16 && n < pieces.size(); ++n)
        Names[size_t(n)] = tarnStr::Trim(pieces[n]);
}

// ---- TPanelDeviceInfo

TPanelDeviceInfo::TPanelDeviceInfo() : Default_Key(Default_Card_Key()) {}

// Reads the settings file at each call; only the fallback is kept in a static. The constructor
// calls this, so a changed setting reaches objects created afterwards, not those that exist. A
// setting that is blank after trimming counts as absent.
QString TPanelDeviceInfo::Default_Card_Key()
{
    static const QString builtIn = QStringLiteral("3A9C51E7B20D");
    const QString key =
        tarnStr::Trim(TIniFile(TGlobals::SettingsFileName()).ReadString("Panel", "Default_Card_Key", builtIn));
    return key.isEmpty() ? builtIn : key;
}

// Copies field by field, so a new setting has to be added here as well as in ToBytes and
// FromBytes. With_Readers false leaves this object's own readers untouched while the rest is taken
// over.
void TPanelDeviceInfo::Assign(const TPanelDeviceInfo& S, bool With_Readers)
{
    if (With_Readers)
        Readers.Assign(S.Readers);
    Local_Sensors.Assign(S.Local_Sensors);
    Spare_Byte = S.Spare_Byte;
    tarnStr::Assign(Default_Key, S.Default_Key);
    tarnStr::Assign(Link_Key, S.Link_Key);
    App_Id = S.App_Id;
    File_No = S.File_No;
    Sector_No = S.Sector_No;
    Spare_Flag1 = S.Spare_Flag1;
    Daylight_Saving_Time = S.Daylight_Saving_Time;
    TimeSync_Mode = S.TimeSync_Mode;
    Auto_Card_Detect = S.Auto_Card_Detect;
    Spare_Flag2 = S.Spare_Flag2;
    Web_Request = S.Web_Request;
    Restart_Time = S.Restart_Time;
    Access_Control = S.Access_Control;
    Crypto_Web_Request = S.Crypto_Web_Request;
    Crypto_Comm = S.Crypto_Comm;
    Card_Data_Read_Enable = S.Card_Data_Read_Enable;
    Presentation_Card = S.Presentation_Card;
    Deleting_Card = S.Deleting_Card;
    Baudrate = S.Baudrate;
    Alarm_Relay_Duration = S.Alarm_Relay_Duration;
    Card_Mask_Value = S.Card_Mask_Value;
    Relays_Week_List.Share(S.Relays_Week_List);
    Relay_Names.Assign(S.Relay_Names);
    Log_Event_Options.Assign(S.Log_Event_Options);
    Spare_Int64 = S.Spare_Int64;
}

// The form carries no field names: a value is known only by its place and width. A field added,
// moved or widened here needs a new format number and a matching branch in FromBytes, or forms
// already stored would be read out of step.
TBytes TPanelDeviceInfo::ToBytes() const
{
    TFIFOBytes out;
    out.AddInt32(Format);
    out.AddInt32(Spare_Byte);
    out.AddBytes(tarnCrypto::Encode_Buffer(Ansi::Encode(Default_Key), true));
    // The order inside these braces is the order in the form.
    for (bool b : {Spare_Flag1, Daylight_Saving_Time, TimeSync_Mode, Auto_Card_Detect, Spare_Flag2, Web_Request})
        out.AddBool(b);
    out.AddUInt32(Restart_Time);
    for (bool b : {Access_Control, Crypto_Web_Request, Crypto_Comm, Card_Data_Read_Enable})
        out.AddBool(b);
    out.AddInt64(int64_t(Presentation_Card));
    out.AddInt64(int64_t(Deleting_Card));
    out.AddInt32(int32_t(Baudrate));
    out.AddInt32(int32_t(Alarm_Relay_Duration));
    out.AddInt64(int64_t(Card_Mask_Value));
    out.AddInt64(Spare_Int64);
    out.AddInt32(int32_t(App_Id));
    out.AddInt32(File_No);
    out.AddInt32(Sector_No);

    // Twelve bytes are taken from the encoded sensors, the first six written unsigned and the last
    // six signed. Encode has to return at least twelve, and FromBytes uses the same split.
    const TBytes sensors = Local_Sensors.Encode();
    for (size_t i = 0; i < 6; ++i)
        out.AddByte(sensors[i]);
    for (size_t i = 6; i < 12; ++i)
        out.AddInt8(int8_t(sensors[i]));
    const auto& t = Local_Sensors.Triggered_Relays;
    for (const TLocalSensorSettings::TLocalSensorRelay* r : {&t.Emergency, &t.Fire, &t.Alarm})
    {
        out.AddBool(r->Enabled);
        out.AddUInt32(r->Relays.Encode());
        out.AddUInt32(r->Relay_Duration);
    }

    // The number of readers is not written. FromBytes walks its own list, so both objects need the
    // same number of readers for the fields behind them to be found.
    for (const TReader* r : Readers)
    {
        out.AddInt8(int8_t(r->Reader_Num));
        out.AddString(r->Name());
        out.AddInt32(int32_t(r->Card_Read_Rate));
        out.AddInt32(int32_t(r->Repeated_Card_Duration));
        // The reader's relay mask takes a 64-bit place, while the masks of the triggered relays
        // above take 32 bits; FromBytes repeats this difference.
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
        out.AddBool(r->Time_Counter_Mode);
        out.AddUInt32(r->Door_Open_Remained_Duration);
        for (const TReader::TReaderSensor* s : {&r->Sensors.Sensor1, &r->Sensors.Sensor2, &r->Sensors.SensorE})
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
        out.AddInt16(r->Service_Days.Encode());
    }

    out.AddBytes(Relays_Week_List.Encoded());
    out.AddBytes(Ansi::Encode(Relay_Names.ToText()));
    out.AddInt64(int64_t(Log_Event_Options.Encode()));
    // The last field, which FromBytes expects only from format 107 on.
    out.AddBytes(tarnCrypto::Encode_Buffer(Ansi::Encode(Link_Key), true));
    return out.ToBytes();
}

// Fills the object from a form of format 100 or later. Input of 4 bytes or fewer, or a lower
// format number, changes nothing, and the caller gets no sign of it. A format above 107 is read as
// 107 is, and bytes left over at the end are ignored.
void TPanelDeviceInfo::FromBytes(const TBytes& Bytes)
{
    if (Bytes.size() <= 4)
        return;
    TFIFOBytes in;
    in.WriteBuffer(Bytes);
    const int32_t f = in.GetInt32();
    if (f < 100)
        return;

    // Every take passes the value held as its default: a form cut short keeps the rest.
    const auto getBool = [&](bool& v) { v = in.GetBool(v); };
    // The casts to signed and back keep all 32 bits: a held 4000000000 goes in as -294967296 and
    // comes out as 4000000000 again.
    const auto getU32 = [&](uint32_t& v) { v = uint32_t(in.GetInt32(int32_t(v))); };
    const auto getU64 = [&](uint64_t& v) { v = uint64_t(in.GetInt64(int64_t(v))); };
    // Serves small fields of differing types: the value is cut to its low 8 bits, then cast to the
    // field's own type. A stored 259 becomes 3. Nothing checks that the result is a known enum
    // value.
    const auto getU8 = [&](auto& v) { v = std::remove_reference_t<decltype(v)>(uint8_t(in.GetInt32(int32_t(v)))); };

    Spare_Byte = uint8_t(in.GetInt32(Spare_Byte));
    // GetBytes is given no held value to fall back on, so the check for remaining bytes is what
    // keeps the present key when the form ends here. The other byte blocks are guarded the same
    // way.
    if (in.Size() > 0)
        Default_Key = Ansi::Decode(tarnCrypto::Decode_Buffer(in.GetBytes(), true));
    getBool(Spare_Flag1);
    getBool(Daylight_Saving_Time);
    getBool(TimeSync_Mode);
    getBool(Auto_Card_Detect);
    if (f == 100)
    {
        // Format 100 has two 32-bit values where later formats have the block below. They are read
        // only to move past them, and the fields of that block keep what they held.
        in.GetInt32();
        in.GetInt32();
    }
    else
    {
        getBool(Spare_Flag2);
        getBool(Web_Request);
        getU32(Restart_Time);
        getBool(Access_Control);
        getBool(Crypto_Web_Request);
        getBool(Crypto_Comm);
        if (f >= 104)
            getBool(Card_Data_Read_Enable);
        // Only format 101 has one more flag at this place, which is taken and dropped. Formats 102
        // and 103 have neither this flag nor Card_Data_Read_Enable.
        if (f == 101)
            in.GetBool();
    }
    getU64(Presentation_Card);
    getU64(Deleting_Card);
    getU32(Baudrate);
    getU32(Alarm_Relay_Duration);
    getU64(Card_Mask_Value);
    if (f >= 104)
    {
        Spare_Int64 = in.GetInt64(Spare_Int64);
        getU32(App_Id);
        File_No = uint8_t(in.GetInt32(File_No));
        Sector_No = uint8_t(in.GetInt32(Sector_No));
    }

    // The present settings are encoded first so that each byte has its held value as default; a
    // form that ends after the fourth byte changes four and decodes the other eight as they were.
    TBytes sensors = Local_Sensors.Encode();
    for (size_t i = 0; i < 6; ++i)
        sensors[i] = in.GetByte(sensors[i]);
    for (size_t i = 6; i < 12; ++i)
        sensors[i] = uint8_t(in.GetInt8(int8_t(sensors[i])));
    Local_Sensors.Decode(sensors);
    auto& t = Local_Sensors.Triggered_Relays;
    if (f >= 105)
        for (TLocalSensorSettings::TLocalSensorRelay* r : {&t.Emergency, &t.Fire, &t.Alarm})
        {
            // Format 105 has the relays and the duration but no Enabled flag, so the flag keeps
            // its held value.
            if (f >= 106)
                getBool(r->Enabled);
            r->Relays.Decode(in.GetUInt32(r->Relays.Encode()));
            getU32(r->Relay_Duration);
        }

    for (TReader* r : Readers)
    {
        in.GetInt8(); // the number is the reader's place in the list
        r->Set_Reader_Name(in.GetString(r->Name()));
        getU32(r->Card_Read_Rate);
        getU32(r->Repeated_Card_Duration);
        r->Relays.Decode(uint32_t(in.GetInt64(r->Relays.Encode())));
        // Stored as 64 bits, but only the low 16 are used; the relay mask above keeps its low 32.
        r->Interlock_Readers.Decode(uint16_t(in.GetInt64(r->Interlock_Readers.Encode())));
        getU8(r->Card_Byte_Direction);
        getU32(r->Relay_Duration.Relay);
        getU32(r->Relay_Duration.Led_Ok);
        getU32(r->Work_Group.Parent_Group_Id);
        getU32(r->Work_Group.Group_Id);
        getBool(r->Access_Forbidden);
        getU8(r->Common_Working);
        getBool(r->Common_Inclusion);
        getBool(r->Use_Credit);
        getBool(r->Two_Man_Rule);
        getU8(r->Password_Usage);
        getU8(r->Work_Mode);
        // Without this check a form of format 104 or lower would lose its place here, and the
        // sensor fields and all that follow would be read from the wrong bytes.
        if (f >= 105)
        {
            getBool(r->Time_Counter_Mode);
            getU32(r->Door_Open_Remained_Duration);
        }
        for (TReader::TReaderSensor* s : {&r->Sensors.Sensor1, &r->Sensors.Sensor2, &r->Sensors.SensorE})
        {
            getU8(s->TaskState);
            getU8(s->ActiveSignal);
            getBool(s->NoLog);
        }
        getBool(r->GDM.Enable);
        getU8(r->GDM.Duration);
        getU8(r->GDM.Interlock);
        r->Decode_Led2_Signals(in.GetInt32(r->Encode_Led2_Signals()));
        r->Led2_Relay_Num = in.GetInt32(r->Led2_Relay_Num);
        r->Wiegand_Invert.Decode(uint64_t(in.GetInt64(int64_t(r->Wiegand_Invert.Encode()))));
        if (f >= 103)
            r->Service_Days.Decode(uint8_t(in.GetInt16(r->Service_Days.Encode())));
    }

    if (in.Size() > 0)
        Relays_Week_List.Decode(in.GetBytes());
    if (in.Size() > 0)
        Relay_Names.FromText(Ansi::Decode(in.GetBytes()));
    Log_Event_Options.Decode(uint64_t(in.GetInt64(int64_t(Log_Event_Options.Encode()))));
    // Older forms leave the held Link_Key in place rather than clearing it.
    if (f >= 107 && in.Size() > 0)
        Link_Key = Ansi::Decode(tarnCrypto::Decode_Buffer(in.GetBytes(), true));
}

int TPanelDeviceInfo::Digits_To_Int(const QString& Text)
{
    return int(tarnMath::Str_Int(tarnMath::Rakamlari_Al(Text), 0));
}

// ---- texts of the settings window

namespace
{
// Reads the literal's bytes as UTF-8, so this source has to stay saved in that encoding for the
// Turkish letters to come out right.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The first entry of each task list below. As indexOf returns 0 when nothing matches, a text
// unknown to such a list is read as disabled.
const QString& disabledText()
{
    static const QString t = u("Devre Dışı");
    return t;
}

// Index of the first entry matching Text, 0 when none does.
int indexOf(const QStringList& Texts, const QString& Text)
{
    for (int i = 0; i < Texts.size(); ++i)
        if (TGlobals::SameTextNormalized(Texts[i], Text))
            return i;
    return 0;
}

// The range check matters because FromBytes stores task values unchecked: a task state of 9 gives
// an empty text instead of an access past the list.
QString textAt(const QStringList& Texts, int Index)
{
    return Index >= 0 && Index < Texts.size() ? Texts[Index] : QString();
}
} // namespace

// Built once and returned by reference. The position is the value: the third text stands for the
// task with value 2, so new entries belong at the end.
const QStringList& TPanelDeviceInfo::Emergency_Exit_Task_Texts()
{
    static const QStringList t{disabledText(), u("Sinyal Gelince Röleleri Sürekli Tetikle"),
                               u("Sinyal Oldukça Röleleri Tetikle")};
    return t;
}

const QStringList& TPanelDeviceInfo::Fire_Sensor_Task_Texts()
{
    static const QStringList t{disabledText(), u("Röleleri Sürekli Tetikle"), u("Sinyal Oldukça Röleleri Tetikle")};
    return t;
}

const QStringList& TPanelDeviceInfo::Tamper_Sensor_Task_Texts()
{
    static const QStringList t{disabledText(), u("Sabotaj Anahtarı"), u("Sinyal Gelince Geçişleri Engelle"),
                               u("Sinyal Oldukça Geçişleri Engelle"), u("Dönüşümlü")};
    return t;
}

const QStringList& TPanelDeviceInfo::Alarm_Sensor_Task_Texts()
{
    static const QStringList t{disabledText(), u("Alarm Sensörü")};
    return t;
}

const QStringList& TPanelDeviceInfo::Local_Sensor1_Task_Texts()
{
    static const QStringList t{disabledText(), u("Lokal Sensör1")};
    return t;
}

const QStringList& TPanelDeviceInfo::Local_Sensor2_Task_Texts()
{
    static const QStringList t{disabledText(), u("Lokal Sensör2")};
    return t;
}

// Returned by value because the second entry depends on the sensor: SensorNum 2 puts "Kapı Alarm
// Sensörü" there. A number outside 1 to 3 leaves that entry empty, and the others keep their
// positions.
QStringList TPanelDeviceInfo::Reader_Sensor_Task_Texts(const TReader::TReaderSensor& Sensor)
{
    static const QStringList own{u("Kapı Sensörü"), u("Kapı Alarm Sensörü"), u("Kapı Exit Sensörü")};
    return {disabledText(), textAt(own, Sensor.SensorNum - 1), u("Girişleri Say"), u("Çıkışları Say"),
            u("Sinyal Varsa Kart Oku")};
}

// Stores each text with its index, which is the task state, so a chosen item can be turned into a
// state without comparing texts. Clearing first keeps a repeated call from doubling the entries.
void TPanelDeviceInfo::Reader_Sensor_Task_Items(const TReader::TReaderSensor& Sensor, TTextItems& Items)
{
    Items.Clear();
    const QStringList texts = Reader_Sensor_Task_Texts(Sensor);
    for (int i = 0; i < texts.size(); ++i)
        Items.AddObject(texts[i], i);
}

QString TPanelDeviceInfo::Reader_Sensor_Task_ToString(const TReader::TReaderSensor& Sensor)
{
    return textAt(Reader_Sensor_Task_Texts(Sensor), Sensor.TaskState);
}

// Needs no sensor, because the one entry that differs between sensors is never compared; the
// sensor built below only supplies the list. So "Kapı Exit Sensörü" gives rssDefault, and so does
// an empty or unknown text, where the other task converters give their entry 0.
TPDeviceLib::TReaderSensorTaskState TPanelDeviceInfo::Reader_Sensor_Task_FromString(const QString& Text)
{
    // The second entry is the sensor's own name: any text that is none of the others.
    const QStringList texts = Reader_Sensor_Task_Texts(TReader::TReaderSensor(1));
    for (int i : {0, 2, 3, 4})
        if (TGlobals::SameTextNormalized(texts[i], Text))
            return TPDeviceLib::TReaderSensorTaskState(i);
    return TPDeviceLib::rssDefault;
}

QString TPanelDeviceInfo::Emergency_Exit_Task_ToString(TPDeviceLib::TEmergencyExitSensorWorkingTask Value)
{
    return textAt(Emergency_Exit_Task_Texts(), Value);
}

// The index found is the enum value, the reverse of the lookup in Emergency_Exit_Task_ToString.
// The converters below work in the same way, each pair on its own list.
TPDeviceLib::TEmergencyExitSensorWorkingTask TPanelDeviceInfo::Emergency_Exit_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TEmergencyExitSensorWorkingTask(indexOf(Emergency_Exit_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Fire_Sensor_Task_ToString(TPDeviceLib::TFireSensorWorkingTask Value)
{
    return textAt(Fire_Sensor_Task_Texts(), Value);
}

TPDeviceLib::TFireSensorWorkingTask TPanelDeviceInfo::Fire_Sensor_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TFireSensorWorkingTask(indexOf(Fire_Sensor_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Tamper_Sensor_Task_ToString(TPDeviceLib::TTamperSensorWorkingTask Value)
{
    return textAt(Tamper_Sensor_Task_Texts(), Value);
}

// For example, "Sinyal Oldukça Geçişleri Engelle" is found at index 3 and becomes the task with
// value 3.
TPDeviceLib::TTamperSensorWorkingTask TPanelDeviceInfo::Tamper_Sensor_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TTamperSensorWorkingTask(indexOf(Tamper_Sensor_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Alarm_Sensor_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value)
{
    return textAt(Alarm_Sensor_Task_Texts(), Value);
}

TPDeviceLib::TLocalSensorWorkingTask TPanelDeviceInfo::Alarm_Sensor_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TLocalSensorWorkingTask(indexOf(Alarm_Sensor_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Local_Sensor1_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value)
{
    return textAt(Local_Sensor1_Task_Texts(), Value);
}

// The alarm sensor and both local sensors share one enum but not one list, so a text has to go
// back through the converter of its own sensor: "Lokal Sensör2" is not in this list and would give
// 0.
TPDeviceLib::TLocalSensorWorkingTask TPanelDeviceInfo::Local_Sensor1_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TLocalSensorWorkingTask(indexOf(Local_Sensor1_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Local_Sensor2_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value)
{
    return textAt(Local_Sensor2_Task_Texts(), Value);
}

TPDeviceLib::TLocalSensorWorkingTask TPanelDeviceInfo::Local_Sensor2_Task_FromString(const QString& Text)
{
    return TPDeviceLib::TLocalSensorWorkingTask(indexOf(Local_Sensor2_Task_Texts(), Text));
}

QString TPanelDeviceInfo::Relay_Contact_ToString(bool Value)
{
    return Value ? u("Normal Kapalı (NC)") : u("Normal Açık    (NO)");
}

// Compares with the text Relay_Contact_ToString gives for false, so the wording has one source.
// Any other text, an empty one included, gives true.
bool TPanelDeviceInfo::Relay_Contact_FromString(const QString& Text)
{
    return !TGlobals::SameTextNormalized(Text, Relay_Contact_ToString(false));
}

QString TPanelDeviceInfo::Enabled_ToString(bool Value)
{
    return Value ? u("Etkin") : disabledText();
}

// Only the disabled text gives false; an empty or unknown text counts as enabled, the opposite of
// the task converters that fall back to entry 0.
bool TPanelDeviceInfo::Enabled_FromString(const QString& Text)
{
    return !TGlobals::SameTextNormalized(Text, disabledText());
}
