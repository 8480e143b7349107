/*
 * Builds the lists of an access configuration and turns each item into the bytes sent to a panel.
 * Time-zone codes, time zones and holiday groups are stored once: adding an equal item gives back
 * the position of the one already held. Hour windows are normalised as they are copied, so a code
 * stored in the list holds corrected windows even when its source does not. Encoding comes last
 * and, where the layout depends on the panel, takes the panel facts to choose the fields.
 */
#include "panel/TPDeviceLib.h"
#include "core/TFIFOBytes.h"

#include <algorithm>

using TAccessLib = TPDeviceLib::TAccessLib;

namespace
{
// Reader numbers a door zone may name on this panel.
uint32_t readerLimit(const TPDeviceLib::TReadDeviceCapacity& Device_Rec)
{
    // Below version 900 the limit is 8 whatever reader count the facts carry.
    return Device_Rec.Device_Version < 900 ? 8 : Device_Rec.Reader_Count;
}
} // namespace

// ---- THourZone

void TAccessLib::THourZone::SetUnused()
{
    // 255 fails the bounds in IsCorrect, so such a window also counts as empty in
    // TTimeZoneCode::IsEmpty. Relays keeps its value.
    Hour1 = Min1 = Hour2 = Min2 = 255;
    AccessLimit = 0;
}

// Relays is left out of the comparison, so two windows that differ only there are equal.
bool TAccessLib::THourZone::SameTimes(const THourZone& o) const
{
    return Hour1 == o.Hour1 && Min1 == o.Min1 && Hour2 == o.Hour2 && Min2 == o.Min2 &&
           AccessLimit == o.AccessLimit;
}

bool TAccessLib::THourZone::IsCorrect() const
{
    // Hour2 may be 24 so that a window can run to the end of the day. The order of begin and end
    // is not judged here; DoCorrect handles it.
    return Hour1 < 24 && Hour2 < 25 && Min1 < 60 && Min2 < 60;
}

bool TAccessLib::THourZone::DoCorrect()
{
    if (!IsCorrect())
    {
        SetUnused();
        return false;
    }
    // An end of 00:00 is taken as 24:00 and must be changed before the comparisons: 22:00-00:00
    // becomes 1320 to 1440 minutes instead of being swapped, and 00:00-00:00 becomes the whole day
    // instead of an empty window.
    if (Hour2 == 0 && Min2 == 0)
        Hour2 = 24;
    const int b = Hour1 * 60 + Min1;
    const int e = Hour2 * 60 + Min2;
    if (e == b)
    {
        SetUnused();
        return false;
    }
    // A reversed window is turned round, not split over midnight: 18:00-08:00 becomes 08:00-18:00.
    if (e < b)
    {
        std::swap(Hour1, Hour2);
        std::swap(Min1, Min2);
    }
    return true;
}

void TAccessLib::THourZone::Assign(const THourZone& AHourZone)
{
    Hour1 = AHourZone.Hour1;
    Min1 = AHourZone.Min1;
    Hour2 = AHourZone.Hour2;
    Min2 = AHourZone.Min2;
    AccessLimit = AHourZone.AccessLimit;
    Relays = AHourZone.Relays;
    // Only the copy is corrected; the source keeps its values.
    DoCorrect();
}

void TAccessLib::THourZone::FromMinutes(int BeginTime, int EndTime, int AccessLimit_)
{
    // The end may be 1440, the begin at most 1439: 510 and 1440 give 08:30-24:00. A begin later
    // than the end is accepted here and swapped only when the window goes through DoCorrect.
    if (BeginTime == EndTime || BeginTime < 0 || BeginTime > 1439 || EndTime < 1 || EndTime > 1440)
    {
        SetUnused();
        return;
    }
    Hour1 = uint8_t(BeginTime / 60);
    Min1 = uint8_t(BeginTime % 60);
    Hour2 = uint8_t(EndTime / 60);
    Min2 = uint8_t(EndTime % 60);
    // The limit is held within one byte: 300 becomes 255 and -5 becomes 0.
    AccessLimit = AccessLimit_ >= 256 ? 255 : uint8_t(std::max(AccessLimit_, 0));
}

// ---- TTimeZoneCode

void TAccessLib::TTimeZoneCode::Assign(const TTimeZoneCode& ATimeZoneCode)
{
    for (size_t i = 0; i < FHourZones.size(); ++i)
        FHourZones[i].Assign(ATimeZoneCode.FHourZones[i]);
}

// The pointer leads into this object's own array, so writing through it changes the code even when
// the code is const, and it is valid only while the code lives.
TAccessLib::THourZone* TAccessLib::TTimeZoneCode::Get_HourZone(uint8_t Index) const
{
    return Index < FHourZones.size() ? &FHourZones[Index] : nullptr;
}

bool TAccessLib::TTimeZoneCode::IsEqual(const TTimeZoneCode& ATimeZoneCode) const
{
    for (size_t i = 0; i < FHourZones.size(); ++i)
        if (!FHourZones[i].SameTimes(ATimeZoneCode.FHourZones[i]))
            return false;
    return true;
}

bool TAccessLib::TTimeZoneCode::IsEmpty() const
{
    for (const auto& z : FHourZones)
        if (z.IsCorrect())
            return false;
    return true;
}

TBytes TAccessLib::TTimeZoneCode::Encode(const TReadDeviceCapacity& Device_Rec) const
{
    const uint32_t v = Device_Rec.Device_Version;
    // A window takes 4 bytes below version 800, 5 from 800, and 7 when a panel from 991 also has
    // the relay property. The five windows thus make 20, 25 or 35 bytes.
    const bool relays = v >= 991 && Device_Rec.System_Properties.Has(TSystemProperty::spHourZoneRelay);
    TFIFOBytes f;
    for (const auto& z : FHourZones)
    {
        f.AddByte(z.Hour1);
        f.AddByte(z.Min1);
        f.AddByte(z.Hour2);
        f.AddByte(z.Min2);
        if (v >= 800)
            f.AddByte(z.AccessLimit);
        if (relays)
            f.AddInt16(int16_t(z.Relays.Encode()));
    }
    return f.ToBytes();
}

int TAccessLib::TTimeZoneCodes::Add(const TTimeZoneCode& ATimeZoneCode)
{
    // The -1 matches the value an unset id has in TTimeZone.
    if (ATimeZoneCode.IsEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (Get_Item(i)->IsEqual(ATimeZoneCode))
        {
            // Equality ignores the relays, so this copy brings the stored entry's relays up to
            // date. The last code added decides them.
            Get_Item(i)->Assign(ATimeZoneCode);
            return i;
        }
    Add()->Assign(ATimeZoneCode);
    return Count() - 1;
}

// ---- Holidays

void TAccessLib::THolidayDays::Assign(const THolidayDays& AHolidayDays)
{
    Clear();
    for (int i = 0; i < AHolidayDays.Count(); ++i)
        Add()->Assign(*AHolidayDays.Get_Item(i));
}

TBytes TAccessLib::THolidayDays::Encode() const
{
    TBytes b;
    b.reserve(size_t(Count()) * 2);
    for (int i = 0; i < Count(); ++i)
    {
        b.push_back(Get_Item(i)->Month);
        b.push_back(Get_Item(i)->Day);
    }
    return b;
}

void TAccessLib::THolidayDays::Decode(const TBytes& AValue)
{
    Clear();
    // An odd last byte is dropped: 5 bytes give two days.
    for (size_t i = 0; i + 1 < AValue.size(); i += 2)
    {
        THolidayDay* d = Add();
        d->Month = AValue[i];
        d->Day = AValue[i + 1];
    }
}

void TAccessLib::THolidayGroup::Assign(const THolidayGroup& AHolidayGroup)
{
    HolidayDays.Assign(AHolidayGroup.HolidayDays);
    TimeZoneCodeId = AHolidayGroup.TimeZoneCodeId;
}

bool TAccessLib::THolidayGroup::IsEqual(const THolidayGroup& AHolidayGroup) const
{
    // The encoded lists are compared, so the same days in another order make a different group.
    return TimeZoneCodeId == AHolidayGroup.TimeZoneCodeId &&
           HolidayDays.Encode() == AHolidayGroup.HolidayDays.Encode();
}

TBytes TAccessLib::THolidayGroup::Encode() const
{
    TFIFOBytes f;
    f.AddInt16(TimeZoneCodeId);
    TBytes b = f.ToBytes();
    TBytes map(48, 0);
    for (int i = 0; i < HolidayDays.Count(); ++i)
    {
        const THolidayDay* d = HolidayDays.Get_Item(i);
        // This check also keeps the index inside the map: the highest bit, for 31 December, is 11
        // * 32 + 30 = 382 of 384.
        if (d->Month < 1 || d->Month > 12 || d->Day < 1 || d->Day > 31)
            continue;
        // 23 April gives 3 * 32 + 22 = 118, which is byte 14 and mask 0x80 >> 6 = 0x02.
        const int bit = (d->Month - 1) * 32 + (d->Day - 1);
        map[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
    }
    b.insert(b.end(), map.begin(), map.end());
    return b;
}

int TAccessLib::THolidayGroups::Add(const THolidayGroup& AHolidayGroup)
{
    for (int i = 0; i < Count(); ++i)
        if (Get_Item(i)->IsEqual(AHolidayGroup))
            return i;
    Add()->Assign(AHolidayGroup);
    return Count() - 1;
}

// ---- Door zones

TBytes TAccessLib::TDoorZone::Encode(const TReadDeviceCapacity& Device_Rec) const
{
    const uint32_t limit = readerLimit(Device_Rec);
    TFIFOBytes f;
    uint8_t n = 0;
    for (int i = 0; i < Count(); ++i)
    {
        const TDoor* d = Get_Item(i);
        // Skipped doors are not counted in n, so the count byte written in front agrees with the
        // doors that follow.
        if (d->Door_Num > limit)
            continue;
        f.AddByte(d->Door_Num);
        f.AddByte(d->AntiPassback);
        f.AddInt16(int16_t(d->Time_Limitation));
        f.AddBool(d->Credit_Usage);
        ++n;
    }
    TBytes b{n};
    TBytes doors = f.ToBytes();
    b.insert(b.end(), doors.begin(), doors.end());
    return b;
}

// ---- Time zones

bool TAccessLib::TTimeZone::IsEmpty() const
{
    // Door zone ids count too: a plan with only a door zone set is not empty.
    return std::all_of(Ids.begin(), Ids.end(), [](int16_t v) { return v < 0; });
}

int16_t TAccessLib::TTimeZone::Get_TimeZoneCode(int Index) const
{
    return Index >= 0 && Index < 8 ? Ids[size_t(Index)] : int16_t(-1); // 65535 as a Word
}

void TAccessLib::TTimeZone::Set_TimeZoneCode(int Index, int16_t Value)
{
    if (Index >= 0 && Index < 8)
        Ids[size_t(Index)] = Value;
}

TBytes TAccessLib::TTimeZone::Encode() const
{
    TFIFOBytes f;
    for (int16_t v : Ids)
        f.AddInt16(v);
    return f.ToBytes();
}

int TAccessLib::TTimeZones::Add(const TTimeZone& ATimeZone)
{
    if (ATimeZone.IsEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (Get_Item(i)->IsEqual(ATimeZone))
            return i;
    Add()->Assign(ATimeZone);
    return Count() - 1;
}

// ---- Access groups

int16_t TAccessLib::TAccessGroup::Get_TimeZone(int Index) const
{
    return Index >= 0 && Index < 8 ? FZaman_Bolgesi_Id[size_t(Index)] : int16_t(-1);
}

void TAccessLib::TAccessGroup::Set_TimeZone(int Index, int16_t Value)
{
    if (Index >= 0 && Index < 8)
        FZaman_Bolgesi_Id[size_t(Index)] = Value;
}

TBytes TAccessLib::TAccessGroup::Encode(const TReadDeviceCapacity& Device_Rec) const
{
    TFIFOBytes f;
    // The group code adds 4 bytes to the 17 of the method and eight ids, making 21.
    if (Device_Rec.Device_Version >= 900)
        f.AddInt32(GroupCode);
    f.AddByte(uint8_t(AccessMethod));
    for (int16_t v : FZaman_Bolgesi_Id)
        f.AddInt16(v);
    return f.ToBytes();
}

TAccessLib::TAccessGroup* TAccessLib::TAccessGroups::Add(int GroupCode)
{
    if (GroupCode < 0)
        return nullptr;
    auto make = [&](int64_t at) {
        auto* g = new TAccessGroup;
        g->GroupCode = GroupCode;
        return at >= Count() ? TList::Add(g) : Insert(at, g);
    };
    if (GroupCode == 0 || Count() == 0)
        return make(Count());
    if (GroupCode < First()->GroupCode)
        return make(0);
    // Both ends are checked before the search, so codes that arrive in rising order are appended
    // without one.
    if (GroupCode == First()->GroupCode)
        return First();
    if (GroupCode == Last()->GroupCode)
        return Last();
    if (GroupCode > Last()->GroupCode)
        return make(Count());
    // Groups before lo have smaller codes and groups after hi larger ones, so lo ends as the place
    // to insert. For 30 in 10, 20, 40: mid 1 moves lo to 2, mid 2 moves hi to 1, and the new group
    // goes in at 2. The list must be sorted for this to hold.
    int64_t lo = 0, hi = Count() - 1;
    while (lo <= hi)
    {
        const int64_t mid = (lo + hi) / 2;
        const int c = Get_Item(mid)->GroupCode;
        if (c == GroupCode)
            return Get_Item(mid);
        if (c < GroupCode)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return make(lo);
}
