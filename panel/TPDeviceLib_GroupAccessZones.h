// The 16 group access zones a panel counts.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.

class TGroupAccessZone
{
public:
    // 12 bytes: Group_Id, Capacity, AccessCount.
    static constexpr uint32_t Size = 12;
    TBytes Encode() const;
    void Decode(const TBytes& Buffer);
    static bool IsOverflowed(uint32_t Capacity, uint32_t AccessCount) { return Capacity <= AccessCount; }

    uint32_t Group_Id = 0;
    uint32_t Capacity = 0;
    uint32_t AccessCount = 0;
};

class TGroupAccessZones : public TList<TGroupAccessZone>
{
public:
    TGroupAccessZones();
    TGroupAccessZone* Get_Zone(int64_t Index) const { return Get_Item(Index); }
    TGroupAccessZone* Zones(int64_t Index) const { return Get_Item(Index); }

    // Command 89: Enable and zones 0 to 15, 193 bytes.
    static constexpr uint32_t Zone_Count = 16;
    TBytes Encode() const;
    // Reply of command 88; False when it is shorter than the facts' block size or the
    // facts give a zone size that cannot hold a zone.
    bool Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec);

    bool Enable = false;
};

