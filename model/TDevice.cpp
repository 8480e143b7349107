/*
 * Holds the data of one device and works out its model, from which the reader and relay counts
 * follow. A model comes from a type byte, a name or a number of readers, and each route ends in
 * Take_Model, which sets model and counts together. The model also decides which part of the
 * device information is turned into bytes. Copying is split into stored data and run state, and
 * pending synchronize commands wait in a fixed ring of slots.
 */
#include "model/TDevice.h"

#include "core/TFIFOBytes.h"
#include "core/TGlobals.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

namespace {

// 1 Jan 2000, the panel date base.
constexpr TDateTime PanelDateBase = 36526.0;

// Display names of model codes 1 to 22; entry 0 is the unknown model.
const std::array<const char*, TDevice::Last_Model + 1> ModelNames = {
    "<Bilinmiyor>", "PNL-101", "PNL-202",  "PNL-202S", "PNL-404", "PNL-808",  "PNL-1616", "PNL-108",
    "PNL-112",      "PNL-116", "TRM-100",  "TRM-110",  "TRM-120", "TRM-130",  "TRM-140",  "TRM-150",
    "TRM-160",      "TRM-170", "TRM-180",  "TRM-190",  "TRM-200", "PNL-808E", "PNL-808W"};

} // namespace

TBytes TAccessDeviceInfo::To_Bytes() const
{
    TFIFOBytes f;
    f.AddInt32(Format);
    return f.ToBytes();
}

// With_Readers matters only for the panel part; the access part is copied either way.
void TDeviceInfo::Assign(const TDeviceInfo& Source, bool With_Readers)
{
    Access_Info.Assign(Source.Access_Info);
    Panel_Info.Assign(Source.Panel_Info, With_Readers);
}

// The bytes do not say which kind they hold, so From_Bytes must be given the same model. A model
// that is neither kind gives no bytes, and From_Bytes then changes nothing.
TBytes TDeviceInfo::To_Bytes(uint8_t Model) const
{
    if (Is_Access_Device(Model))
        return Access_Info.To_Bytes();
    if (Is_Panel_Device(Model))
        return Panel_Info.ToBytes();
    return {};
}

void TDeviceInfo::From_Bytes(uint8_t Model, const TBytes& Data)
{
    if (Is_Access_Device(Model))
        Access_Info.From_Bytes(Data);
    else if (Is_Panel_Device(Model))
        Panel_Info.FromBytes(Data);
}

// Equal positions mean an empty ring, so one slot always stays free and at most Slots - 1 commands
// can wait. When the ring is full the new command is dropped without notice and the waiting ones
// stay.
void TDevice::TDeviceSynchronizeCommandParamList::Push(TDeviceSynchronizeCommandParams Params)
{
    int32_t next = Write_Pos + 1;
    if (next == Read_Pos)
        return;
    // At the end of the array the next position is 0. If Read_Pos is 0 as well, wrapping would
    // make the full ring look empty.
    if (next >= Slots) {
        if (Read_Pos == 0)
            return;
        next = 0;
    }
    Items[size_t(Write_Pos)] = Params;
    Write_Pos = next;
}

// Returns the oldest command. An empty ring gives default parameters, so the result alone does not
// tell it from a pushed default command.
TDevice::TDeviceSynchronizeCommandParams TDevice::TDeviceSynchronizeCommandParamList::Pop()
{
    if (Write_Pos == Read_Pos)
        return {};
    const TDeviceSynchronizeCommandParams params = Items[size_t(Read_Pos)];
    Read_Pos = Read_Pos + 1 >= Slots ? 0 : Read_Pos + 1;
    return params;
}

TDevice::TDevice() : Device_Date(PanelDateBase), Device_Time(PanelDateBase)
{
    Capacity.Clear();
    Relay_Triggers.Clear();
}

// Without With_Run_State the target keeps its own queue, relay triggers, Skip, Done and Status. A
// new field has to be added here or in Assign_Run_State, or copies will lack it.
void TDevice::Assign(const TDevice& Source, bool With_Readers, bool With_Run_State)
{
    Id = Source.Id;
    Code = Source.Code;
    Deleted = Source.Deleted;
    tarnStr::Assign(Device_Name, Source.Device_Name);
    tarnStr::Assign(IP_Addr, Source.IP_Addr);
    Port = Source.Port;
    Device_Num = Source.Device_Num;
    Device_Id = Source.Device_Id;
    Device_Model = Source.Device_Model;
    tarnStr::Assign(Device_Version, Source.Device_Version);
    tarnStr::Assign(Device_Serial_No, Source.Device_Serial_No);
    FReader_Count = Source.FReader_Count;
    FRelay_Count = Source.FRelay_Count;
    tarnStr::Assign(Description, Source.Description);
    Log_Rollback_Count = Source.Log_Rollback_Count;
    Commands = Source.Commands;
    Device_Info.Assign(Source.Device_Info, With_Readers);
    Device_Sensors = Source.Device_Sensors;
    Device_Date = Source.Device_Date;
    Device_Time = Source.Device_Time;
    Changed = Source.Changed;
    User_Count = Source.User_Count;
    Log_Count = Source.Log_Count;
    Stored_Log_Count = Source.Stored_Log_Count;
    Last_Reader_Count = Source.Last_Reader_Count;
    Last_Relay_Count = Source.Last_Relay_Count;
    Capacity = Source.Capacity;
    if (With_Run_State)
        Assign_Run_State(Source);
}

void TDevice::Assign_Run_State(const TDevice& Source)
{
    Sync_Commands.Assign(Source.Sync_Commands);
    Relay_Triggers.Assign(Source.Relay_Triggers);
    Skip = Source.Skip;
    Done = Source.Done;
    Status = Source.Status;
}

// A type byte other than 0 decides alone: if it is unknown the model becomes 0, even when the name
// would match.
void TDevice::Set_Model(uint32_t Type_Byte, const QString& Model_Name, bool Remember)
{
    Take_Model(Type_Byte != 0 ? Model_Of_Type(Type_Byte) : Model_Of_Name(Model_Name), Remember);
}

// Tries the sources in turn: the type in Capacity, the type text, the stored model, and last the
// reader count. Capacity must be filled before the call. A type of 85 gives model 5 at once; with
// no type, no matching text and no stored model, 8 readers also give 5.
void TDevice::Set_Model_Of_Panel(const QString& Type_Text)
{
    // A stored code above Last_Model counts as unknown, so the reader count gets its chance.
    const uint8_t stored = Device_Model <= Last_Model ? Device_Model : 0;
    uint8_t model = Capacity.Device_Model != 0 ? Model_Of_Type(Capacity.Device_Model) : 0;
    if (model == 0)
        model = Model_Of_Name(Type_Text);
    if (model == 0)
        model = stored != 0 ? stored : Model_Of_Readers(Capacity.Reader_Count);
    Take_Model(model, true);
}

// Several models share a reader count, so this picks one for each: 2 readers give model 2, never
// 3.
uint8_t TDevice::Model_Of_Readers(uint32_t Readers)
{
    switch (Readers) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    case 8: return 5;
    case 16: return 6;
    default: return 0;
    }
}

// The counts are set from the model each time so that the three fields agree. Remember also copies
// them to the Last_ counts, which otherwise keep their earlier values.
void TDevice::Take_Model(uint8_t Model, bool Remember)
{
    Device_Model = Model;
    FReader_Count = Model_Reader_Count(Device_Model);
    FRelay_Count = Model_Relay_Count(Device_Model);
    if (Remember) {
        Last_Reader_Count = FReader_Count;
        Last_Relay_Count = FRelay_Count;
    }
    // Without panel facts there is no version to show: keep the stored one.
    if (Capacity.Device_Version > 0)
        Device_Version = TGlobals::VersionText(2, Capacity.Device_Version);
}

uint8_t TDevice::Model_Of_Type(uint32_t Type_Byte)
{
    // Only the low byte is compared, so higher bits of the value have no influence.
    const uint8_t b = uint8_t(Type_Byte & 0xFF);
    switch (b) {
    case 82: case 142: case 143: return 1;
    case 83: case 101: case 144: case 145: case 146: return 2;
    case 84: case 138: case 139: return 4;
    case 85: case 103: case 140: case 141: return 5;
    case 86: return 6;
    case 110: return 7;
    case 111: return 8;
    case 112: return 9;
    case 132: return 10;
    case 133: case 134: case 135: case 136: case 137: return 11;
    case 113: return 12;
    case 114: case 115: case 116: return 13;
    case 117: return 14;
    case 118: case 119: return 15;
    case 120: case 121: case 122: case 123: return 16;
    case 124: case 125: return 17;
    case 128: return 18;
    case 129: case 130: case 131: return 19;
    case 126: case 127: return 20;
    case 104: return 21;
    case 105: return 22;
    default: return 0;
    }
}

// Entry 0, the name of the unknown model, is not among the codes tried; 0 comes back only when
// nothing matches.
uint8_t TDevice::Model_Of_Name(const QString& Name)
{
    static const uint8_t order[] = {1, 2, 3, 4, 5, 21, 22, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (uint8_t code : order)
        if (TGlobals::SameTextNormalized(Name, Model_Name(code)))
            return code;
    return 0;
}

QString TDevice::Model_Name(uint8_t Code)
{
    return QString::fromUtf8(ModelNames[Code <= Last_Model ? Code : 0]);
}

// The result is a power of two, not a number of readers: 3 stands for 1 << 3 = 8. Models not
// listed give 0, which means one reader.
uint8_t TDevice::Model_Reader_Count(uint8_t Code)
{
    switch (Code) {
    case 2: case 3: return 1;
    case 4: return 2;
    case 5: case 21: case 22: return 3;
    case 6: return 4;
    default: return 0;
    }
}

// Unlike the reader code, this is the plain number of relays. Models 10 to 20 have 2; whatever is
// left, the unknown model included, gets 1.
int32_t TDevice::Model_Relay_Count(uint8_t Code)
{
    switch (Code) {
    case 2: case 3: return 2;
    case 4: return 4;
    case 5: case 21: case 22: case 7: return 8;
    case 6: case 9: return 16;
    case 8: return 12;
    default: return Code >= 10 && Code <= 20 ? 2 : 1;
    }
}

QString TDevice::Reader_Count_Text(uint8_t Code)
{
    return Code <= 3 ? QString::number(1 << Code) : QStringLiteral("16");
}

// Turns the stored code into a number: 0..3 give 1, 2, 4 and 8, and anything above gives 16.
int TDevice::Reader_Count() const { return FReader_Count <= 3 ? 1 << FReader_Count : 16; }

int TDevice::Relay_Count() const { return FRelay_Count > 16 ? 16 : FRelay_Count; }

QString TDevice::Name_Index() const { return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Bosluk_At(Device_Name)); }

QString TDevice::Make_IP_Index(const QString& Address, int Port)
{
    QString result;
    for (const QString& part : tarnStr::Explode(QStringLiteral("."), tarnStr::Bosluk_At(Address), true))
        result += tarnStr::Saga_Yanastir(qint64(tarnMath::Str_Int(part, 0)), 3, u'0');
    return result + tarnStr::Saga_Yanastir(Port, 5, u'0');
}

// Each of the four lowest bits stands for one command: 5 is 1 + 4 and gives dcMonitoring and
// dcSynchronize_Update. Higher bits are ignored, and 0 gives an empty set.
TDevice::TDeviceSynchronizeCommandParams TDevice::Commands_Of_Int(int64_t Value)
{
    TDeviceSynchronizeCommandParams p;
    if (Value & 1)
        p.Include(dcMonitoring);
    if (Value & 2)
        p.Include(dcSynchronize);
    if (Value & 4)
        p.Include(dcSynchronize_Update);
    if (Value & 8)
        p.Include(dcSynchronize_Trigger_Relay);
    return p;
}
