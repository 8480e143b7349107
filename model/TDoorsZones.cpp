// Capacity zones of door regions, the door streams, and the counters and sensor
// states the panels report.

#include "model/TDoors.h"

#include "core/TFIFOBytes.h"
#include "core/TMainThread.h"
#include "core/TVeritabani.h"
#include "core/tarnBytes.h"
#include "core/tarnStr.h"
#include "core/tarnDB.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"

#include <algorithm>
#include <array>

namespace {

// Written at the head of each zone stream and the lowest number accepted on reading. Higher
// numbers are read with the same layout, so new fields can only go at the end.
constexpr int32_t ZonesFormatNumber = 100;

void setItem(TDoors::TDoor::TDoorGroupAccessZoneItem& Item, const QString& Text, int Size, TColor Color)
{
    Item.Text = Text;
    Item.Font.Name = QStringLiteral("Tahoma");
    Item.Font.Size = Size;
    Item.Font.Color = Color;
    Item.Font.Style = fsBold;
}

// The four items in stored order.
template <class Zone>
auto itemsOf(Zone& Z)
{
    // Both the zone stream and Assign follow this order. Changing it would make stored streams
    // load their texts and fonts into the wrong items.
    return std::array{&Z.Capacity_Item, &Z.Full_Item, &Z.Free_Item, &Z.Welcome_Item};
}

// Returns the number of rows changed, 0 when no door has the code. Column is built into the
// statement text, because a column name cannot be a bound parameter, and it names the parameter
// too: Door_Sensors gives "Door_Sensors = :Door_Sensors". Callers pass fixed names.
int updateRow(TVeritabani& Db, const QString& Column, int32_t Value, int64_t Code)
{
    auto q = Db.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("UPDATE Doors SET");
    q->SQL.Add(Column + " = :" + Column);
    q->SQL.Add("WHERE Code = :Code;");
    tarnDB::AddParam(q, Column, Value, true);
    tarnDB::AddParam(q, "Code", qlonglong(Code), false);
    const int rows = q->ExecSQL();
    tarnDB::DestroyDataSet(q);
    return rows;
}

} // namespace

TDoors::TDoor::TDoorGroupAccessZone::TDoorGroupAccessZone()
{
    // TColor holds blue in the high byte and red in the low one, so 0x000080FF is orange and
    // 0x0000FFFF yellow.
    setItem(Capacity_Item, QStringLiteral("Kapasite"), 100, 0x000080FF);
    setItem(Full_Item, QStringLiteral("Dolu"), 100, 0x0000FFFF);
    setItem(Free_Item, QStringLiteral("Boş"), 100, 0x00FFFFFF);
    setItem(Welcome_Item, QStringLiteral("HOŞ GELDİNİZ"), 80, 0x0000FF00);
}

void TDoors::TDoor::TDoorGroupAccessZoneItem::Assign(const TDoorGroupAccessZoneItem& Source)
{
    Value = Source.Value;
    tarnStr::Assign(Text, Source.Text);
    if (!(Font == Source.Font))
        Font = Source.Font;
    Reserved = Source.Reserved;
}

void TDoors::TDoor::TDoorGroupAccessZone::Assign(const TDoorGroupAccessZone& Source)
{
    Door_Group_Id = Source.Door_Group_Id;
    Monitor_No = Source.Monitor_No;
    tarnStr::Assign(Monitor_IP, Source.Monitor_IP);
    const auto items = itemsOf(*this);
    const auto sources = itemsOf(Source);
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->Assign(*sources[i]);
}

// Door_Info_From_Bytes reads the fields back in exactly this order, so the two must change
// together. Item values and Door_Group_Id are not part of the stream. Of the font style just the
// bold bit is kept.
TBytes TDoors::TDoor::Door_Info_To_Bytes() const
{
    const TDoorGroupAccessZone& zone = Access_Zone;
    TFIFOBytes f;
    f.AddInt32(ZonesFormatNumber);
    f.AddInt32(zone.Monitor_No);
    f.AddString(zone.Monitor_IP);
    for (const TDoorGroupAccessZoneItem* item : itemsOf(zone)) {
        f.AddString(item->Text);
        f.AddUInt32(item->Reserved);
        // the family asked for ("Tahoma"), never the one the platform draws with
        f.AddString(item->Font.Name);
        f.AddUInt32(uint32_t(item->Font.Size));
        f.AddUInt32(item->Font.Color);
        f.AddBool((item->Font.Style & fsBold) != 0);
    }
    return f.ToBytes();
}

void TDoors::TDoor::Door_Info_From_Bytes(const TBytes& Bytes)
{
    // Too few bytes for the format number, as with an empty field, leave the zone with the values
    // it had. So does a number below the accepted one.
    if (Bytes.size() < 4)
        return;
    TFIFOBytes f;
    f.WriteBuffer(Bytes);
    if (f.GetInt32() < ZonesFormatNumber)
        return;
    Access_Zone.Monitor_No = f.GetInt32();
    Access_Zone.Monitor_IP = f.GetString();
    for (TDoorGroupAccessZoneItem* item : itemsOf(Access_Zone)) {
        item->Text = f.GetString();
        item->Reserved = f.GetUInt32();
        item->Font.Name = f.GetString();
        item->Font.Size = int(f.GetUInt32());
        item->Font.Color = f.GetUInt32();
        item->Font.Style = f.GetBool() ? fsBold : 0;
    }
}

// ---------------------------------------------------------------- opening times

TBytes TDoors::TDoorOpeningTimes::To_Bytes() const
{
    // The period is the outer loop and the day the inner one, so the seven days of period 0 come
    // first. At 8 bytes a pair, period 1 of day 2 starts at (1 * 7 + 2) * 8 = 72. From_Bytes steps
    // through the same order.
    TFIFOBytes f;
    for (int k = 0; k < TAccessPeriodsManagement::Max_Hour_Periods(); ++k)
        for (int d = 0; d <= 6; ++d) {
            const auto& p = Days[size_t(d)][size_t(k)];
            f.AddInt32(p.Begin);
            f.AddInt32(p.End);
        }
    return f.ToBytes();
}

void TDoors::TDoorOpeningTimes::From_Bytes(const TBytes& Bytes)
{
    int at = 0;
    // The offset advances in the inner loop and is not reset between periods, which keeps it in
    // step with To_Bytes.
    for (int k = 0; k < TAccessPeriodsManagement::Max_Hour_Periods(); ++k)
        for (int d = 0; d <= 6; ++d, at += 8) {
            auto& p = Days[size_t(d)][size_t(k)];
            p.Begin = int32_t(tarnBytes::Veri_Sayisal(Bytes, at, 4, false));
            p.End = int32_t(tarnBytes::Veri_Sayisal(Bytes, at + 4, 4, false));
        }
}

// ---------------------------------------------------------------- reported states

bool TDoors::Save_Door_Sensors(TDoor* Door)
{
    if (!Door || Door->Code < 1)
        return false;
    // Code and value are copied out because Door may be a copy and not the live node. The row is
    // written first; if none was changed, the live tree keeps its old value.
    const int64_t code = Door->Code;
    const int32_t value = Door->Door_Sensors;
    if (updateRow(*FDatabase, "Door_Sensors", value, code) < 1)
        return false;
    Set_Live([code, value](TDoors& D) {
        // The live tree is searched by code, and a door no longer in it is passed over.
        if (TDoor* live = D.Find_Door({gtDoor}, code))
            live->Door_Sensors = value;
    });
    return true;
}

bool TDoors::Set_Door_Sensors(TDoor* Door, int32_t Value)
{
    // False means "nothing stored", which covers an unchanged value as well as a failed save.
    // After a failed save Door already holds the new value, so a caller that wants a retry must
    // put the old one back, as Save_Sensor_Signals does.
    if (!Door || Door->Door_Sensors == Value)
        return false;
    Door->Door_Sensors = Value;
    return Save_Door_Sensors(Door);
}

bool TDoors::Save_Group_Access_Counts(const TPDeviceLib::TGroupAccessZones& Zones)
{
    // Zones without a region's number store nothing, and need no copy of the regions
    // (a panel polled without zones costs the main thread no call here).
    bool any = false;
    for (int i = 0; i < Zones.Count() && !any; ++i)
        any = Zones.Zones(i) && Zones.Zones(i)->Group_Id != 0;
    if (!any)
        return true;
    // Copies of the regions that hold doors, taken where the live tree lives.
    TDoorList regions;
    // The list is filled through a reference and read right below, so Set_Live has to have run the
    // function by the time it returns.
    Set_Live([&regions](TDoors& D) { Get_Device_Doors(&D.Doors, &regions, 0); });
    bool result = true;
    std::vector<std::pair<int64_t, int32_t>> counts;
    for (int i = 0; i < Zones.Count(); ++i) {
        const TPDeviceLib::TGroupAccessZone* zone = Zones.Zones(i);
        // 0 is an unused slot of the panel, never a region's number
        if (!zone || zone->Group_Id == 0)
            continue;
        TDoor* region = nullptr;
        // Panels know a region by its Door_Group_Id, not by its database code. The first match is
        // taken, and a zone that matches no region is skipped without making the result false.
        for (TDoor* r : regions)
            if (int64_t(r->Access_Zone.Door_Group_Id) == int64_t(zone->Group_Id)) {
                region = r;
                break;
            }
        if (!region)
            continue;
        const int32_t count = int32_t(zone->AccessCount);
        region->Access_Zone.Full_Item.Value = count;
        counts.emplace_back(region->Code, count);
        if (updateRow(*FDatabase, "Door_Group_AccessCount", count, region->Code) < 1) {
            result = false;
            // The first failed write ends the loop, so later zones are not stored; counts gathered
            // so far still go to the live tree.
            break;
        }
    }
    // The counts go over in one call instead of one for each zone.
    if (!counts.empty())
        Set_Live([&counts](TDoors& D) {
            for (const auto& [code, count] : counts)
                if (TDoor* live = D.Find_Door({gtDoorGroup}, code))
                    live->Access_Zone.Full_Item.Value = count;
        });
    return result;
}

bool TDoors::Apply_Group_Access_Zones(const THttpParams& Web_Access)
{
    const TGroupAccessZones& reported = Web_Access.Group_Access_Zones;
    // A message without a zone number stores nothing, and needs no copy of the regions.
    if (std::none_of(reported.Zones.begin(), reported.Zones.end(), [](const auto& z) { return z.Group_Id != 0; }))
        return true;
    TPDeviceLib::TGroupAccessZones zones;
    zones.Enable = reported.Enable;
    // Bounded by both arrays, as the reported zones and the panel library's zones are separate
    // types with their own counts.
    for (int i = 0; i < TGroupAccessZones::Count && i < zones.Count(); ++i) {
        TPDeviceLib::TGroupAccessZone* zone = zones.Get_Zone(i);
        zone->Group_Id = reported.Get_Zone(i).Group_Id;
        zone->Capacity = reported.Get_Zone(i).Capacity;
        zone->AccessCount = reported.Get_Zone(i).AccessCount;
    }
    return Save_Group_Access_Counts(zones);
}

void TDoors::Save_Sensor_Signals(TDevice& Device, const THttpParams& Web_Access, const TDoorList* List)
{
    const TSensorSignals& reported = Web_Access.Sensors;
    TPDeviceLib::TSensorSignals states;
    states.EmergencyExit = reported.EmergencyExit;
    states.Fire = reported.Fire;
    states.Alarm = reported.Alarm;
    states.TamperSwitch = reported.TamperSwitch;
    states.ExtraSensor1 = reported.ExtraSensor1;
    states.ExtraSensor2 = reported.ExtraSensor2;
    for (size_t r = 0; r < states.Readers.size(); ++r) {
        states.Readers[r].Sensor1 = reported.Readers[r].Sensor1;
        states.Readers[r].Sensor2 = reported.Readers[r].Sensor2;
        states.Readers[r].Exit = reported.Readers[r].Exit;
    }
    const int local = states.Encode_Local_Sensors();
    // The device is saved just when its encoded state differs from the last one, so repeated
    // messages with the same signals cause no write.
    if (local != Device.Device_Sensors) {
        Device.Device_Sensors = local;
        TDevicesMan(FDatabase).Save_Device_Sensors(Device);
    }
    for (int r = 1; r <= 16; ++r)
        if (TDoor* door = Find_Reader_Door(r, Device.Code, List)) {
            // A door keeps the value stored: one that was not stored is taken again
            // from the next message (copies live on from message to message).
            const int32_t stored = door->Door_Sensors;
            // Suppose 0 is stored, 3 is reported and the update changes no row: the door goes back
            // to 0, so the next message with 3 differs again and is retried. When the value was
            // unchanged, putting it back does nothing.
            try {
                if (!Set_Door_Sensors(door, states.Encode_Reader_Sensors(r)))
                    door->Door_Sensors = stored;
            } catch (...) {
                door->Door_Sensors = stored;
                throw;
            }
        }
}
