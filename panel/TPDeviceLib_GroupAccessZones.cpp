/*
 * Turns the group zones and their enable flag into one block for a panel and reads such a block
 * back. Writing uses 12 bytes a zone, while reading steps by the zone size in the panel facts. The
 * constructor creates the zones up front, because both directions work on the items present and
 * add none.
 */
#include "panel/TPDeviceLib.h"
#include "core/tarnBytes.h"

TBytes TPDeviceLib::TGroupAccessZone::Encode() const
{
    TBytes out;
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(Group_Id), 4, false));
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(Capacity), 4, false));
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(AccessCount), 4, false));
    return out;
}

void TPDeviceLib::TGroupAccessZone::Decode(const TBytes& Buffer)
{
    Group_Id = uint32_t(uint64_t(tarnBytes::Veri_Sayisal(Buffer, int(0), 4, false)));
    Capacity = uint32_t(uint64_t(tarnBytes::Veri_Sayisal(Buffer, int(4), 4, false)));
    AccessCount = uint32_t(uint64_t(tarnBytes::Veri_Sayisal(Buffer, int(8), 4, false)));
}

TPDeviceLib::TGroupAccessZones::TGroupAccessZones()
{
    for (uint32_t i = 0; i < Zone_Count; ++i)
        Add();
}

TBytes TPDeviceLib::TGroupAccessZones::Encode() const
{
    TBytes out{uint8_t(Enable ? 1 : 0)};
    for (int64_t i = 0; i < Zone_Count && i < Count(); ++i) {
        const TBytes z = Get_Item(i)->Encode();
        out.insert(out.end(), z.begin(), z.end());
    }
    return out;
}

bool TPDeviceLib::TGroupAccessZones::Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec)
{
    const size_t zoneSize = Device_Rec.Group_Access_Zone_Size;
    // Rejected before anything is stored, so Enable and the zones keep their values.
    if (Reply.empty() || Reply.size() < Device_Rec.Group_Access_Zones_Size || zoneSize == 0)
        return false;
    Enable = Reply[0] != 0;
    for (int64_t n = 0; n < Zone_Count && n < Count(); ++n) {
        // The enable byte comes first: with 16-byte zones, zone 2 starts at 1 + 2 * 16 = 33.
        const size_t o = 1 + size_t(n) * zoneSize;
        TBytes z;
        if (o < Reply.size())
            z.assign(Reply.begin() + long(o), Reply.begin() + long(std::min(Reply.size(), o + zoneSize)));
        Get_Item(n)->Decode(z);
    }
    return true;
}
