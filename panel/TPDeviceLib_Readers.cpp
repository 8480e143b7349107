/*
 * Converts reader settings, local sensor settings and sensor signals between their objects and the
 * panel's byte layouts, and gives some of them a text form. The layout depends on Device_Version,
 * so the device facts have to be known before anything is encoded or decoded. TReaders writes a
 * count byte followed by fixed-width records from TReader::Encode, but reads a reply made of
 * length-prefixed items through TItemCursor. A change to a field's place, width or version
 * threshold therefore has to be made in both directions, and in the size functions. Settings that
 * a version does not carry mostly keep their earlier value on decoding.
 */
#include "panel/TPDeviceLib.h"
#include "core/Ansi.h"
#include "core/tarnBytes.h"
#include "core/tarnStr.h"

#include <QStringList>
#include <algorithm>
#include <utility>

using TReader = TPDeviceLib::TReader;
using TReaders = TPDeviceLib::TReaders;
using TLocalSensorSettings = TPDeviceLib::TLocalSensorSettings;
using TSensorSignals = TPDeviceLib::TSensorSignals;

namespace
{
// Appends v in exactly width bytes. Only the relay and interlock masks of a reader pass true for
// the byte order; they must be read back through take with the same flag.
void put(TBytes& out, uint64_t v, uint8_t width, bool littleEndian = false)
{
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(v), width, littleEndian));
}

uint64_t take(const TBytes& b, int pos, uint8_t width, bool littleEndian = false)
{
    return uint64_t(tarnBytes::Veri_Sayisal(b, pos, width, littleEndian));
}

QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Reads the reply of command 79: each item a length byte and that many bytes. An item
// the reply cuts short gives what is there; past the end items are empty.
class TItemCursor
{
public:
    // The cursor keeps a reference, not a copy, so Data has to outlive it.
    explicit TItemCursor(const TBytes& Data) : FData(Data) {}
    TBytes Next()
    {
        // The end is tested before the length byte is read, so a caller may go on asking for items
        // after the reply has run out.
        if (FPos >= FData.size())
            return {};
        const size_t len = FData[FPos++];
        // Cuts the item to what is left. With the bytes 2, 65, 66, 5, 67 the first item is 65, 66;
        // the second announces five bytes but only one remains, so it is just 67, and the third is
        // empty.
        const size_t n = std::min(len, FData.size() - FPos);
        TBytes item(FData.begin() + ptrdiff_t(FPos), FData.begin() + ptrdiff_t(FPos + n));
        FPos += n;
        return item;
    }

private:
    const TBytes& FData;
    size_t FPos = 0;
};
} // namespace

// ---- TInterlockReaders

uint16_t TPDeviceLib::TInterlockReaders::Encode() const
{
    // Bit i stands for reader i + 1: readers 1 and 3 give 1 + 4 = 5.
    uint16_t v = 0;
    for (int i = 0; i < 16; ++i)
        if (FReaders[size_t(i)])
            v = uint16_t(v | (1u << i));
    return v;
}

// Writes all 16 entries, so a reader whose bit is 0 is cleared rather than left as it was.
void TPDeviceLib::TInterlockReaders::Decode(uint16_t Value)
{
    for (int i = 0; i < 16; ++i)
        FReaders[size_t(i)] = (Value >> i) & 1;
}

// Readers are numbered from 1 while the array starts at 0. A number outside 1 to 16 reads as
// false, and Set_Items ignores it.
bool TPDeviceLib::TInterlockReaders::Get_Items(int Reader) const
{
    return Reader >= 1 && Reader <= 16 && FReaders[size_t(Reader - 1)];
}

void TPDeviceLib::TInterlockReaders::Set_Items(int Reader, bool Value)
{
    if (Reader >= 1 && Reader <= 16)
        FReaders[size_t(Reader - 1)] = Value;
}

QString TPDeviceLib::TInterlockReaders::ToString() const
{
    QStringList items;
    for (int r = 1; r <= 16; ++r)
        if (FReaders[size_t(r - 1)])
            items << QStringLiteral("Reader%1").arg(r);
    return items.join(QStringLiteral(", "));
}

// ---- TReader's records

QString TReader::TReaderWorkGroup::ToString() const
{
    return QString::number(Parent_Group_Id) + "-" + QString::number(Group_Id);
}

namespace
{
// Wiegand flags in field order, with the bit each takes (63 down to 52).
template <class W>
auto wiegandFlags(W& w)
{
    // The one table behind Encode, Decode and ToString. The position in it decides the bit, so
    // reordering or inserting an entry changes what is sent to the panel. It is a template so that
    // it serves const and non-const objects; the pointers lead into w and are valid only as long
    // as w is.
    return std::array<std::pair<const char*, decltype(&w.W24Bit)>, 12>{{
        {"W24Bit", &w.W24Bit},
        {"W26Bit", &w.W26Bit},
        {"W32Bit", &w.W32Bit},
        {"W34Bit", &w.W34Bit},
        {"W35Bit", &w.W35Bit},
        {"W37Bit", &w.W37Bit},
        {"W40Bit", &w.W40Bit},
        {"W42Bit", &w.W42Bit},
        {"W48Bit", &w.W48Bit},
        {"W56Bit", &w.W56Bit},
        {"W58Bit", &w.W58Bit},
        {"Card_Invert_Bits", &w.Card_Invert_Bits},
    }};
}
} // namespace

uint64_t TReader::TWiegandInvert::Encode() const
{
    // W26Bit, second in the table, takes bit 62; Card_Invert_Bits, the twelfth, takes bit 52. The
    // bits below 52 stay 0.
    uint64_t v = 0;
    int bit = 63;
    for (const auto& f : wiegandFlags(*this))
    {
        if (*f.second)
            v |= uint64_t(1) << bit;
        // Steps down for a cleared flag too, otherwise the later flags would slide into the wrong
        // bits.
        --bit;
    }
    return v;
}

void TReader::TWiegandInvert::Decode(uint64_t Value)
{
    int bit = 63;
    for (const auto& f : wiegandFlags(*this))
        *f.second = (Value >> bit--) & 1;
}

QString TReader::TWiegandInvert::ToString() const
{
    QStringList items;
    for (const auto& f : wiegandFlags(*this))
        items << QString::fromLatin1(f.first) + ": " + boolText(*f.second);
    return items.join(QStringLiteral(", "));
}

void TReader::TReaderSensor::Assign(const TReaderSensor& A)
{
    TaskState = A.TaskState;
    ActiveSignal = A.ActiveSignal;
    NoLog = A.NoLog;
}

void TReader::TReaderSensors::Assign(const TReaderSensors& A)
{
    Sensor1.Assign(A.Sensor1);
    Sensor2.Assign(A.Sensor2);
    SensorE.Assign(A.SensorE);
}

TBytes TReader::TReaderSensors::Encode_NoLogs() const
{
    // One byte: bit 0 for Sensor1, bit 1 for Sensor2, bit 2 for SensorE. With Sensor1 and SensorE
    // set it is 1 + 4 = 5.
    return {uint8_t((Sensor1.NoLog ? 1 : 0) | (Sensor2.NoLog ? 2 : 0) | (SensorE.NoLog ? 4 : 0))};
}

void TReader::TReaderSensors::Decode_NoLogs(uint32_t NoLogs_Value)
{
    Sensor1.NoLog = NoLogs_Value & 1;
    Sensor2.NoLog = NoLogs_Value & 2;
    SensorE.NoLog = NoLogs_Value & 4;
}

namespace
{
template <class D>
auto serviceDays(D& d)
{
    // The order fixes the bits, from Monday in bit 0 to Sunday in bit 6, for Encode and Decode
    // alike. The names serve only ToString.
    return std::array<std::pair<const char*, decltype(&d.Monday)>, 7>{{
        {"Pazartesi", &d.Monday},
        {"Salı", &d.Tuesday},
        {"Çarsamba", &d.Wednesday},
        {"Perşembe", &d.Thursday},
        {"Cuma", &d.Friday},
        {"Cumartesi", &d.Saturday},
        {"Pazar", &d.Sunday},
    }};
}
} // namespace

uint8_t TReader::TServiceDays::Encode() const
{
    // Monday and Friday give 1 + 16 = 17. Bit 7 is never set here, and Decode does not look at it.
    uint8_t v = 0;
    int bit = 0;
    for (const auto& d : serviceDays(*this))
        v = uint8_t(v | ((*d.second ? 1 : 0) << bit++));
    return v;
}

void TReader::TServiceDays::Decode(uint8_t Value)
{
    int bit = 0;
    for (const auto& d : serviceDays(*this))
        *d.second = (Value >> bit++) & 1;
}

QString TReader::TServiceDays::ToString() const
{
    QStringList items;
    // Only the days that are set are listed. The names contain letters outside ASCII, so they are
    // decoded as UTF-8, unlike the Wiegand names.
    for (const auto& d : serviceDays(*this))
        if (*d.second)
            items << QString::fromUtf8(d.first);
    return items.join(QStringLiteral(", "));
}

// ---- TReader

TReader::TReader(TReaderPortNum AReaderNum) : Reader_Num(AReaderNum)
{
    // A new reader starts with the relay of its own number switched on.
    Relays.Set_Items(AReaderNum, true);
    // An empty name asks for the default one, which is built from Reader_Num; that is already set
    // by the initializer above.
    Set_Reader_Name(QString());
}

// Keeps the rule that a reader's name is trimmed and never empty: a blank name for reader 3
// becomes "Okuyucu-3". Reader_Num must be right before the call.
void TReader::Set_Reader_Name(const QString& Value)
{
    FReader_Name = tarnStr::Trim(Value);
    if (FReader_Name.isEmpty())
        FReader_Name = QStringLiteral("Okuyucu-") + QString::number(Reader_Num);
}

// Copies the settings but not Reader_Num, so the target keeps its own number. A new setting has to
// be added here too, or TReaders::Assign will not carry it over.
void TReader::Assign(const TReader& A)
{
    // Already trimmed and never empty: taken as it is (a device copy per poll).
    tarnStr::Assign(FReader_Name, A.FReader_Name);
    Relay_Duration.Assign(A.Relay_Duration);
    Card_Read_Rate = A.Card_Read_Rate;
    Repeated_Card_Duration = A.Repeated_Card_Duration;
    Work_Group.Assign(A.Work_Group);
    Relays = A.Relays;
    Interlock_Readers.Assign(A.Interlock_Readers);
    Access_Forbidden = A.Access_Forbidden;
    Common_Working = A.Common_Working;
    Common_Inclusion = A.Common_Inclusion;
    Use_Credit = A.Use_Credit;
    Two_Man_Rule = A.Two_Man_Rule;
    Password_Usage = A.Password_Usage;
    Work_Mode = A.Work_Mode;
    Card_Byte_Direction = A.Card_Byte_Direction;
    Wiegand_Invert.Assign(A.Wiegand_Invert);
    Sensors.Assign(A.Sensors);
    GDM.Assign(A.GDM);
    Led2_Signals = A.Led2_Signals;
    Led2_Relay_Num = A.Led2_Relay_Num;
    Service_Days = A.Service_Days;
    Time_Counter_Mode = A.Time_Counter_Mode;
    Door_Open_Remained_Duration = A.Door_Open_Remained_Duration;
}

// Length of one record written by Encode, which reserves its buffer by it. Below 865 that is 30
// for the name, 4 for the relay duration, 3 single bytes and 2 for the group, 39 in all. The
// limits must follow the version tests in Encode.
int TReader::Encoded_Size(uint32_t V)
{
    if (V < 865)
        return 39;
    if (V < 867)
        return 43;
    if (V < 900)
        return 45;
    if (V < 910)
        return 64;
    if (V < 950)
        return 66;
    if (V < 962)
        return 68;
    if (V < 990)
        return 76;
    if (V < 1000)
        return 77;
    return 79;
}

// Fields follow each other without length bytes, so each must have its exact width: one byte too
// many or too few would shift everything after it, and the following readers as well.
TBytes TReader::Encode(const TReadDeviceCapacity& Device_Rec) const
{
    const uint32_t V = Device_Rec.Device_Version;
    TBytes out;
    out.reserve(size_t(Encoded_Size(V)));

    TBytes name = Ansi::Encode(tarnStr::Trim(FReader_Name));
    // The width counts encoded bytes, not characters: a shorter name is filled up with spaces and
    // a longer one is cut at 30. Decode loses the filling again when Set_Reader_Name trims.
    name.resize(30, 0x20);
    tarnBytes::AddBytes(out, name);
    put(out, Relay_Duration.Relay, 4);
    if (V >= 900)
        put(out, Relay_Duration.Led_Ok, 2);
    else
    {
        // Below 900 the exit sensor is only in use or not; which task it has is not sent.
        out.push_back(Sensors.SensorE.TaskState != rssDisable ? 1 : 0);
        uint8_t flags = Access_Forbidden ? 1 : 0;
        // From 865 the interlock mode shares the byte with the forbidden flag, starting at bit 1:
        // mode 2 on a forbidden reader gives 4 + 1 = 5. Decode takes it back as (5 >> 1) & 3 = 2.
        if (V >= 865)
            flags = uint8_t(flags | (GDM.Interlock << 1));
        out.push_back(flags);
        out.push_back(GDM.Enable ? 1 : 0);
    }
    put(out, Work_Group.Group_Id, 2);
    if (V >= 900)
        put(out, Work_Group.Parent_Group_Id, 2);
    if (V >= 865)
    {
        put(out, Card_Read_Rate, 2);
        put(out, Repeated_Card_Duration, 2);
    }
    // Two bytes wide here, but a single byte in the block written from 900 on.
    if (V >= 867 && V < 900)
        put(out, GDM.Duration, 2);
    // The older layouts end here; everything below belongs to 900 and later.
    if (V < 900)
        return out;

    put(out, Relays.Encode(), 2, true);
    if (V >= 910)
        put(out, Interlock_Readers.Encode(), 2, true);
    // The order of this list is the layout: Decode reads the same fields as byte(0) to byte(14) of
    // one item. The no-log bits, credit and two-man flags follow as bytes 15 to 17.
    for (uint8_t b : {uint8_t(Access_Forbidden), uint8_t(Sensors.Sensor1.TaskState),
                      uint8_t(Sensors.Sensor2.TaskState), uint8_t(Sensors.SensorE.TaskState),
                      Sensors.Sensor1.ActiveSignal, Sensors.Sensor2.ActiveSignal, Sensors.SensorE.ActiveSignal,
                      uint8_t(Password_Usage), uint8_t(Card_Byte_Direction), uint8_t(Work_Mode),
                      uint8_t(GDM.Enable), GDM.Duration, uint8_t(Common_Working), uint8_t(GDM.Interlock),
                      uint8_t(Common_Inclusion)})
        out.push_back(b);
    tarnBytes::AddBytes(out, Sensors.Encode_NoLogs());
    out.push_back(Use_Credit ? 1 : 0);
    out.push_back(Two_Man_Rule ? 1 : 0);
    // These two are bytes 18 and 19 of the settings item that Decode reads, and the Wiegand flags
    // are bytes 20 to 27.
    if (V >= 950)
    {
        out.push_back(uint8_t(Encode_Led2_Signals()));
        out.push_back(uint8_t(Led2_Relay_Num));
    }
    if (V >= 962)
        put(out, Wiegand_Invert.Encode(), 8);
    if (V >= 990)
        out.push_back(Service_Days.Encode());
    if (V >= 1000)
    {
        // The door duration goes out as one byte, so only values from 0 to 255 come back
        // unchanged.
        out.push_back(Time_Counter_Mode ? 1 : 0);
        out.push_back(uint8_t(Door_Open_Remained_Duration));
    }
    return out;
}

// ---- TReaders

TReaders::TReaders()
{
    // Index i holds reader i + 1. Decode numbers the readers by the same rule.
    for (int n = 1; n <= 16; ++n)
        Add(new TReader(n));
}

// Copies only as many readers as both lists have. The length of this list does not change, and
// readers beyond the shorter one keep their settings.
void TReaders::Assign(const TReaders& A)
{
    // A device copy per poll mostly finds its readers as they were: read, not written again.
    // The readers lie apart on the heap, mostly out of the cache by the next poll: all of
    // them are asked for at once rather than one after the other.
    const int64_t n = std::min<int64_t>(Count(), A.Count());
    // Only a hint to the processor, in steps of 64 bytes over each object itself; it changes no
    // value and does not reach data the object merely points to.
    for (int64_t i = 0; i < n; ++i)
        for (const TReader* r : {Get_Item(i), A[i]})
            for (size_t at = 0; at < sizeof(TReader); at += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(r) + at);
    for (int64_t i = 0; i < n; ++i)
        if (!(*Get_Item(i) == *A[i]))
            Get_Item(i)->Assign(*A[i]);
}

bool TReaders::operator==(const TReaders& A) const
{
    if (Count() != A.Count())
        return false;
    for (int64_t i = 0; i < Count(); ++i)
        if (!(*Get_Item(i) == *A[i]))
            return false;
    return true;
}

// Below 900 the panel's Reader_Count is not consulted and 8 is taken. Either number is capped by
// the readers in the list: a panel reporting 32 gets 16 from a list of 16.
int TReaders::Write_Count(const TReadDeviceCapacity& Device_Rec) const
{
    const uint32_t n = Device_Rec.Device_Version < 900 ? 8 : Device_Rec.Reader_Count;
    return int(std::min<uint32_t>(n, uint32_t(Count())));
}

// The count byte comes from the same n as the loop, so the two agree. For version 900 and 4
// readers the result is 1 + 4 * 64 = 257 bytes.
TBytes TReaders::Encode(const TReadDeviceCapacity& Device_Rec) const
{
    const int n = Write_Count(Device_Rec);
    TBytes out{uint8_t(n)};
    for (int i = 0; i < n; ++i)
        tarnBytes::AddBytes(out, Get_Item(i)->Encode(Device_Rec));
    return out;
}

// Walks the reply strictly in order: each Next moves on by one item, so a field read under the
// wrong version test would misplace all that follow. Readers past the reported count keep their
// settings.
void TReaders::Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec)
{
    const uint32_t V = Device_Rec.Device_Version;
    TItemCursor items(Reply);
    const int n = std::min<int>(int(take(items.Next(), 0, 1)), Count());
    for (int i = 0; i < n; ++i)
    {
        TReader& r = *Get_Item(i);
        // Set before the name, since a blank name falls back on this number.
        r.Reader_Num = i + 1;

        const TBytes name = items.Next();
        // The name ends at the first zero byte; without one, find gives the end and the whole item
        // is used.
        const auto nul = std::find(name.begin(), name.end(), uint8_t(0));
        r.Set_Reader_Name(Ansi::Decode(name.data(), size_t(nul - name.begin())));

        r.Relay_Duration.Relay = uint32_t(take(items.Next(), 0, 4));
        if (V >= 900)
            r.Relay_Duration.Led_Ok = uint32_t(take(items.Next(), 0, 2));
        else
        {
            // These versions send no separate duration for Led_Ok, so it takes the relay's.
            r.Relay_Duration.Led_Ok = r.Relay_Duration.Relay;
            // Read in the sense it is written: 1 for an exit sensor in use.
            r.Sensors.SensorE.TaskState = take(items.Next(), 0, 1) != 0 ? rssDefault : rssDisable;
            // Below 865 the reply is read without a flags item, so the forbidden flag and the
            // interlock mode stay as they were.
            if (V >= 865)
            {
                const uint8_t flags = uint8_t(take(items.Next(), 0, 1));
                r.Access_Forbidden = flags & 1;
                r.GDM.Interlock = TGDMInterlock((flags >> 1) & 3);
            }
            r.GDM.Enable = take(items.Next(), 0, 1) != 0;
        }

        // From 900 one item holds both numbers, the group in the first two bytes and its parent in
        // the next two. Below 900 the parent is set to 0.
        const TBytes group = items.Next();
        r.Work_Group.Group_Id = uint32_t(take(group, 0, 2));
        r.Work_Group.Parent_Group_Id = V >= 900 ? uint32_t(take(group, 2, 2)) : 0;
        if (V >= 865)
        {
            r.Card_Read_Rate = uint32_t(take(items.Next(), 0, 2));
            r.Repeated_Card_Duration = uint32_t(take(items.Next(), 0, 2));
        }
        if (V >= 867 && V < 900)
            r.GDM.Duration = uint8_t(take(items.Next(), 0, 2));
        // The items of an older reader end here, so the next Next already belongs to the following
        // reader. The settings below keep their values.
        if (V < 900)
            continue;

        r.Relays.Decode(uint32_t(take(items.Next(), 0, 2, true)));
        if (V >= 910)
            r.Interlock_Readers.Decode(uint16_t(take(items.Next(), 0, 2, true)));
        // From here many settings lie in one item and are addressed by position, not by further
        // Next calls. The positions are those of Encode: up to 17 from version 900, 19 from 950
        // and 27 from 962.
        const TBytes s = items.Next();
        const auto byte = [&](int pos) { return uint8_t(take(s, pos, 1)); };
        r.Access_Forbidden = byte(0) != 0;
        r.Sensors.Sensor1.TaskState = TReaderSensorTaskState(byte(1));
        r.Sensors.Sensor2.TaskState = TReaderSensorTaskState(byte(2));
        r.Sensors.SensorE.TaskState = TReaderSensorTaskState(byte(3));
        r.Sensors.Sensor1.ActiveSignal = byte(4);
        r.Sensors.Sensor2.ActiveSignal = byte(5);
        r.Sensors.SensorE.ActiveSignal = byte(6);
        r.Password_Usage = TReaderPasswordUsageState(byte(7));
        r.Card_Byte_Direction = TCardByteDirection(byte(8));
        r.Work_Mode = TWorkMode(byte(9));
        r.GDM.Enable = byte(10) != 0;
        r.GDM.Duration = byte(11);
        r.Common_Working = TReaderCommonWorking(byte(12));
        r.GDM.Interlock = TGDMInterlock(byte(13));
        r.Common_Inclusion = byte(14) != 0;
        r.Sensors.Decode_NoLogs(byte(15));
        r.Use_Credit = byte(16) != 0;
        r.Two_Man_Rule = byte(17) != 0;
        if (V >= 950)
        {
            r.Decode_Led2_Signals(byte(18));
            r.Led2_Relay_Num = byte(19);
        }
        // Without Wiegand flags in the reply the old ones are cleared, so that flags from an
        // earlier decode do not linger.
        if (V >= 962)
            r.Wiegand_Invert.Decode(take(s, 20, 8));
        else
            r.Wiegand_Invert.Clear();
        // Back to separate items: the service days, and from 1000 the two values after them, are
        // not part of the settings item.
        if (V >= 990)
            r.Service_Days.Decode(uint8_t(take(items.Next(), 0, 1)));
        if (V >= 1000)
        {
            r.Time_Counter_Mode = take(items.Next(), 0, 1) != 0;
            r.Door_Open_Remained_Duration = uint32_t(take(items.Next(), 0, 1));
        }
    }
}

// ---- TLocalSensorSettings

TLocalSensorSettings::TLocalSensorRelay::TLocalSensorRelay(bool AEnabled, uint32_t ARelays,
                                                           uint32_t ARelay_Duration)
    : Enabled(AEnabled), Relay_Duration(ARelay_Duration)
{
    Relays.Decode(ARelays);
}

QString TLocalSensorSettings::TLocalSensorRelay::ToString() const
{
    return "Enabled: " + boolText(Enabled) + ", " + Relays.ToString(16, QString::fromUtf8("Röle")) +
           ", Relay_Duration: " + QString::number(Relay_Duration);
}

void TLocalSensorSettings::Assign(const TLocalSensorSettings& A)
{
    // Plain values throughout: a field-wise copy is what Decode(A.Encode()) gives.
    *this = A;
}

TBytes TLocalSensorSettings::Encode() const
{
    // Six tasks, then six active signals in the same sensor order, so the signal of the sensor at
    // position k is at k + 6. Decode relies on these positions.
    return {uint8_t(EmergencyExitSensor_Task), uint8_t(FireSensor_Task), uint8_t(AlarmSensor_Task),
            uint8_t(TamperSensor_Task),        uint8_t(Sensor1_Task),    uint8_t(Sensor2_Task),
            EmergencyExit_ActiveSignal,        FireSensor_ActiveSignal,  AlarmSensor_ActiveSignal,
            TamperSensor_ActiveSignal,         Sensor1_ActiveSignal,     Sensor2_ActiveSignal};
}

void TLocalSensorSettings::Decode(const TBytes& Value)
{
    const auto byte = [&](int pos) { return uint8_t(take(Value, pos, 1)); };
    EmergencyExitSensor_Task = TEmergencyExitSensorWorkingTask(byte(0));
    FireSensor_Task = TFireSensorWorkingTask(byte(1));
    AlarmSensor_Task = TLocalSensorWorkingTask(byte(2));
    TamperSensor_Task = TTamperSensorWorkingTask(byte(3));
    Sensor1_Task = TLocalSensorWorkingTask(byte(4));
    Sensor2_Task = TLocalSensorWorkingTask(byte(5));
    EmergencyExit_ActiveSignal = byte(6);
    FireSensor_ActiveSignal = byte(7);
    AlarmSensor_ActiveSignal = byte(8);
    TamperSensor_ActiveSignal = byte(9);
    Sensor1_ActiveSignal = byte(10);
    Sensor2_ActiveSignal = byte(11);
}

int TLocalSensorSettings::Relay_Block_Size(uint32_t Version)
{
    // Version 1000 has three 2-byte masks and three 4-byte durations, 6 + 12 = 18. Later versions
    // have three records of 1 + 2 + 4 bytes, 21 in all.
    return Version < 1000 ? 0 : Version == 1000 ? 18 : 21;
}

TBytes TLocalSensorSettings::Encode_Relay_Block(const TReadDeviceCapacity& Device_Rec) const
{
    const uint32_t V = Device_Rec.Device_Version;
    const TLocalSensorRelays& t = Triggered_Relays;
    TBytes out;
    // Version 1000 groups by field, all masks before all durations, with Fire first, and does not
    // send Enabled. Later versions write one record per sensor with Emergency first. Below 1000
    // the block is empty.
    if (V == 1000)
    {
        for (const TLocalSensorRelay* r : {&t.Fire, &t.Emergency, &t.Alarm})
            put(out, r->Relays.Encode(), 2);
        for (const TLocalSensorRelay* r : {&t.Fire, &t.Emergency, &t.Alarm})
            put(out, r->Relay_Duration, 4);
    }
    else if (V > 1000)
        for (const TLocalSensorRelay* r : {&t.Emergency, &t.Fire, &t.Alarm})
        {
            out.push_back(r->Enabled ? 1 : 0);
            put(out, r->Relays.Encode(), 2);
            put(out, r->Relay_Duration, 4);
        }
    return out;
}

// The relay block goes before the 12 bytes of Encode, giving 12 bytes below version 1000, 30 at
// 1000 and 33 above.
TBytes TLocalSensorSettings::Encode_Write(const TReadDeviceCapacity& Device_Rec) const
{
    TBytes out = Encode_Relay_Block(Device_Rec);
    tarnBytes::AddBytes(out, Encode());
    return out;
}

void TLocalSensorSettings::Decode_Reply(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec)
{
    const uint32_t V = Device_Rec.Device_Version;
    TLocalSensorRelays& t = Triggered_Relays;
    if (V == 1000)
    {
        // Each exchange hands out the current position and then advances it: the masks are read at
        // 0, 2 and 4, the durations at 6, 10 and 14. Enabled is not in this layout and keeps its
        // value.
        int pos = 0;
        for (TLocalSensorRelay* r : {&t.Fire, &t.Emergency, &t.Alarm})
            r->Relays.Decode(uint32_t(take(Reply, std::exchange(pos, pos + 2), 2)));
        for (TLocalSensorRelay* r : {&t.Fire, &t.Emergency, &t.Alarm})
            r->Relay_Duration = uint32_t(take(Reply, std::exchange(pos, pos + 4), 4));
    }
    else if (V > 1000)
    {
        // The records start at 0, 7 and 14; within each, the mask is at offset 1 and the duration
        // at offset 3.
        int pos = 0;
        for (TLocalSensorRelay* r : {&t.Emergency, &t.Fire, &t.Alarm})
        {
            r->Enabled = take(Reply, pos, 1) != 0;
            r->Relays.Decode(uint32_t(take(Reply, pos + 1, 2)));
            r->Relay_Duration = uint32_t(take(Reply, pos + 3, 4));
            pos += 7;
        }
    }
    // Steps over the relay block to the tasks and signals. The limit keeps the start within a
    // reply shorter than the block, in which case Decode gets an empty array.
    const int skip = std::min<int>(Relay_Block_Size(V), int(Reply.size()));
    Decode(TBytes(Reply.begin() + skip, Reply.end()));
}

// ---- TSensorSignals

int TSensorSignals::Encode_Local_Sensors() const
{
    // The sensors run from bit 5 down to bit 0 in the order Decode reads them from the panel's
    // word. Fire and ExtraSensor2 together give 16 + 1 = 17.
    return (EmergencyExit ? 32 : 0) | (Fire ? 16 : 0) | (Alarm ? 8 : 0) | (TamperSwitch ? 4 : 0) |
           (ExtraSensor1 ? 2 : 0) | (ExtraSensor2 ? 1 : 0);
}

int TSensorSignals::Encode_Reader_Sensors(int Reader_Num) const
{
    // A number outside 1 to 16 gives 0, the same as a reader with no active signal.
    if (Reader_Num < 1 || Reader_Num > 16)
        return 0;
    const TReaderSensorSignals& r = Readers[size_t(Reader_Num - 1)];
    return (r.Sensor1 ? 4 : 0) | (r.Sensor2 ? 2 : 0) | (r.Exit ? 1 : 0);
}

// The reverse of Encode_Reader_Sensors: 5 sets Sensor1 and Exit. Higher bits are ignored, and the
// last events are not taken from the value.
TSensorSignals::TReaderSensorSignals TSensorSignals::Decode_Reader_Sensors(int Sensor_Value)
{
    TReaderSensorSignals r;
    r.Sensor1 = Sensor_Value & 4;
    r.Sensor2 = Sensor_Value & 2;
    r.Exit = Sensor_Value & 1;
    return r;
}

// Clears the signals only; the last events of the readers remain.
void TSensorSignals::Clear_Reader_Sensors()
{
    for (TReaderSensorSignals& r : Readers)
        r.Sensor1 = r.Sensor2 = r.Exit = false;
}

int TSensorSignals::Reply_Size(uint32_t Version)
{
    // From 1002 the 8-byte word is followed by three event bytes for each of 16 readers: 8 + 48 =
    // 56.
    return Version < 900 ? 4 : Version < 1002 ? 8 : 56;
}

bool TSensorSignals::Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec)
{
    const uint32_t V = Device_Rec.Device_Version;
    const size_t need = size_t(Reply_Size(V));
    // Checked before any field is written, so a refused reply leaves the object unchanged. Below
    // 900 the size must match exactly; from 900 a longer reply is accepted and its extra bytes are
    // not read.
    if (V < 900 ? Reply.size() != need : Reply.size() < need)
        return false;

    // Below 900 a 32-bit word whose top local bit is 29; from 900 a 64-bit one from bit 63.
    const uint64_t w = take(Reply, 0, V < 900 ? 4 : 8);
    const int top = V < 900 ? 29 : 63;
    const auto bit = [&](int b) { return ((w >> b) & 1) != 0; };
    EmergencyExit = bit(top);
    Fire = bit(top - 1);
    Alarm = bit(top - 2);
    TamperSwitch = bit(top - 3);
    ExtraSensor1 = bit(top - 4);
    ExtraSensor2 = bit(top - 5);
    // Below 900 only readers 1 to 8 are updated; the others keep their earlier signals.
    const int readers = V < 900 ? 8 : 16;
    for (int n = 1; n <= readers; ++n)
    {
        TReaderSensorSignals& r = Readers[size_t(n - 1)];
        // Each reader takes three bits, directly below the six local ones. With top 63, reader 1
        // has bits 57 to 55 and reader 16 ends at bit 10; with top 29, reader 8 ends at bit 0.
        const int low = top - 5 - 3 * n; // Exit bit of reader n
        r.Sensor1 = bit(low + 2);
        r.Sensor2 = bit(low + 1);
        r.Exit = bit(low);
        if (V >= 1002)
        {
            // Reader 1 has bytes 8 to 10 and reader 16 bytes 53 to 55, the last of the 56 bytes.
            // The direct indexing depends on the size check at the top.
            const size_t o = 8 + 3 * size_t(n - 1);
            r.Sensor1_Last_Event = TLogLib::TLogEvent(Reply[o]);
            r.Sensor2_Last_Event = TLogLib::TLogEvent(Reply[o + 1]);
            r.Exit_Last_Event = TLogLib::TLogEvent(Reply[o + 2]);
        }
    }
    return true;
}
