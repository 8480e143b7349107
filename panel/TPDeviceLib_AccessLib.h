// Access groups, their weekly time zones, time-zone codes with hour windows, door
// zones and holiday groups, as the station collects them for a panel.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.
// Each item's Encode gives its bytes in the panel's list for the given panel facts.

class TAccessLib
{
public:
    // One hour window of a day; 255 in the four time fields marks it unused.
    class THourZone
    {
    public:
        void Assign(const THourZone& AHourZone);
        bool IsCorrect() const;
        bool DoCorrect();
        void FromMinutes(int BeginTime, int EndTime, int AccessLimit);
        void SetUnused();
        bool SameTimes(const THourZone& o) const;

        uint8_t Hour1 = 255;
        uint8_t Min1 = 255;
        uint8_t Hour2 = 255;
        uint8_t Min2 = 255;
        uint8_t AccessLimit = 0;
        TRelays Relays;
    };

    class TTimeZoneCode
    {
    public:
        void Assign(const TTimeZoneCode& ATimeZoneCode);
        static int Hour_Zone_Capacity() { return 5; }
        bool IsEqual(const TTimeZoneCode& ATimeZoneCode) const;
        bool IsEmpty() const;
        // Null for an index of 5 or more.
        THourZone* Get_HourZone(uint8_t Index) const;
        THourZone* HourZone(uint8_t Index) const { return Get_HourZone(Index); }

        TBytes Encode(const TReadDeviceCapacity& Device_Rec) const;

    private:
        mutable std::array<THourZone, 5> FHourZones;
    };

    class TTimeZoneCodes : public TList<TTimeZoneCode>
    {
    public:
        using TList<TTimeZoneCode>::Add;
        // Position of the code in the list (an equal one is overwritten); -1 for an empty code.
        int Add(const TTimeZoneCode& ATimeZoneCode);
    };

    class THolidayDay
    {
    public:
        void Assign(const THolidayDay& AHolidayDay) { *this = AHolidayDay; }
        uint8_t Month = 0;
        uint8_t Day = 0;
    };

    class THolidayDays : public TList<THolidayDay>
    {
    public:
        void Assign(const THolidayDays& AHolidayDays);
        // Two big-endian bytes a day: month, day.
        TBytes Encode() const;
        void Decode(const TBytes& AValue);
    };

    class THolidayGroup
    {
    public:
        void Assign(const THolidayGroup& AHolidayGroup);
        bool IsEqual(const THolidayGroup& AHolidayGroup) const;
        // TimeZoneCodeId, then the 48-byte day map (bit (month-1)*32 + day-1, high bit first).
        TBytes Encode() const;

        THolidayDays HolidayDays;
        int16_t TimeZoneCodeId = -1;
    };

    class THolidayGroups : public TList<THolidayGroup>
    {
    public:
        using TList<THolidayGroup>::Add;
        int Add(const THolidayGroup& AHolidayGroup);
    };

    class TDoor
    {
    public:
        uint8_t Door_Num = 0;
        uint8_t AntiPassback = 0;
        uint16_t Time_Limitation = 0;
        bool Credit_Usage = false;
    };

    class TDoorZone : public TList<TDoor>
    {
    public:
        // Count byte, then the doors the panel has readers for.
        TBytes Encode(const TReadDeviceCapacity& Device_Rec) const;
    };

    class TDoorZones : public TList<TDoorZone>
    {
    };

    // Weekly plan: time-zone code ids Monday..Sunday and holidays, then door zone ids
    // in the same order.
    class TTimeZone
    {
    public:
        void Assign(const TTimeZone& ATimeZone) { *this = ATimeZone; }
        bool IsEmpty() const;
        bool IsEqual(const TTimeZone& ATimeZone) const { return Ids == ATimeZone.Ids; }
        // Index 0 (Monday) to 7 (holidays); another index reads 65535 and writes nothing.
        int16_t Get_TimeZoneCode(int Index) const;
        void Set_TimeZoneCode(int Index, int16_t Value);
        TBytes Encode() const;

        int16_t& Monday_TimeZoneCode() { return Ids[0]; }
        int16_t& Tuesday_TimeZoneCode() { return Ids[1]; }
        int16_t& Wednesday_TimeZoneCode() { return Ids[2]; }
        int16_t& Thursday_TimeZoneCode() { return Ids[3]; }
        int16_t& Friday_TimeZoneCode() { return Ids[4]; }
        int16_t& Saturday_TimeZoneCode() { return Ids[5]; }
        int16_t& Sunday_TimeZoneCode() { return Ids[6]; }
        int16_t& Holiday_TimeZoneCode() { return Ids[7]; }
        int16_t& Monday_DoorZoneCode() { return Ids[8]; }
        int16_t& Tuesday_DoorZoneCode() { return Ids[9]; }
        int16_t& Wednesday_DoorZoneCode() { return Ids[10]; }
        int16_t& Thursday_DoorZoneCode() { return Ids[11]; }
        int16_t& Friday_DoorZoneCode() { return Ids[12]; }
        int16_t& Saturday_DoorZoneCode() { return Ids[13]; }
        int16_t& Sunday_DoorZoneCode() { return Ids[14]; }
        int16_t& Holiday_DoorZoneCode() { return Ids[15]; }

        std::array<int16_t, 16> Ids = filled();

    private:
        static std::array<int16_t, 16> filled()
        {
            std::array<int16_t, 16> a;
            a.fill(-1);
            return a;
        }
    };

    class TTimeZones : public TList<TTimeZone>
    {
    public:
        using TList<TTimeZone>::Add;
        int Add(const TTimeZone& ATimeZone);
    };

    enum TAccessMethod : uint8_t
    {
        pamContinuous,
        pamForbidden
    };

    class TAccessGroup
    {
    public:
        TAccessGroup() { FZaman_Bolgesi_Id.fill(-1); }
        static int TimeZoneCapacity() { return 8; }
        // Outside 0..7 reads -1 and writes nothing.
        int16_t Get_TimeZone(int Index) const;
        void Set_TimeZone(int Index, int16_t Value);
        // From version 900 the group code first.
        TBytes Encode(const TReadDeviceCapacity& Device_Rec) const;

        int32_t GroupCode = -1;
        TAccessMethod AccessMethod = pamContinuous;

    private:
        std::array<int16_t, 8> FZaman_Bolgesi_Id;
    };

    // Held in ascending order of GroupCode.
    class TAccessGroups : public TList<TAccessGroup>
    {
    public:
        using TList<TAccessGroup>::Add;
        // The group with this code, created in order when missing; null for a negative code.
        TAccessGroup* Add(int GroupCode);
    };
};
