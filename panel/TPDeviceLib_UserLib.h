// Panel user records: the in-memory form of a card holder and its two wire forms.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.

class TUserLib
{
public:
    class TAccessInfo
    {
    public:
        uint8_t Encode() const;
        void Decode(uint8_t Value);
        QString ToString() const;
        bool operator==(const TAccessInfo& o) const { return Encode() == o.Encode(); }

        bool Forbidden = false;
        bool Rezerved1 = false, Rezerved2 = false, Rezerved3 = false, Rezerved4 = false, Rezerved5 = false,
             Rezerved6 = false, Rezerved7 = false;
    };

    using TPGMUsers = std::array<uint64_t, 5>; // slot 1 at index 0; 0 = empty

    class TUserPGMInfo
    {
    public:
        TBytes Encode() const; // 41 bytes
        void Decode(const TBytes& Value);
        void Sort();
        void Clear();
        static constexpr int UserCapacity() { return 5; }
        QString ToString() const;
        bool operator==(const TUserPGMInfo& o) const = default;

        uint32_t AccessCapacity = 0;
        TPGMUsers UserList{};
    };

    enum TReaderDirection : uint8_t { rdNone, rdInPoint, rdOutPoint, rdFreeOutPoint };
    // Panels may send the unnamed value 3; it is kept as read.
    enum TAntiPassbackStatus : uint8_t { papsOutside, papsInside, papsNone };
    enum TTwoManRuleUseType : uint8_t { twomanDependentOnReader, twomanTwoManRule, twomanDependentOnOne };

    struct TDailyAccessNumber
    {
        uint8_t AccessLimit = 0;
        uint8_t AccessCount = 0;
        bool operator==(const TDailyAccessNumber&) const = default;
    };

    struct TAccessDays
    {
        bool Monday = true, Tuesday = true, Wednesday = true, Thursday = true, Friday = true, Saturday = true,
             Sunday = true, Holidays = true;
        uint8_t Encode() const;
        void Decode(uint8_t Value);
        void Assign(const TAccessDays& Other) { Decode(Other.Encode()); }
        QString ToString(bool Long_Names, bool English, bool With_Holidays) const;
        bool operator==(const TAccessDays&) const = default;
    };

    struct TUserReaderStatus
    {
        TReaderDirection Reader_Direction = rdNone;
        TAntiPassbackStatus Anti_Passback_Status = papsNone;
        bool Disable = false, Reserved = false, Admin = false, Credit = false, ParentGroup_Inside = false;
        TTwoManRuleUseType Two_Man_Rule_Use_Type = twomanDependentOnReader;
        bool operator==(const TUserReaderStatus&) const = default;
    };

    // Times of day; an end of 24:00 is 00:00 of a day later than the begin.
    class TUserHourPeriod
    {
    public:
        uint32_t Encode();
        void Decode(uint32_t Value);
        void CheckPeriod();
        bool IsUnused() const;
        // Same minutes and limit.
        bool operator==(const TUserHourPeriod&) const;

        TDateTime BeginHour = 0;
        TDateTime EndHour = 0;
        uint32_t AccessLimit = 0;
    };

    class TUserTimeZones
    {
    public:
        bool AddPeriod(TDateTime ABeginHour, TDateTime AEndHour, uint32_t AAccessLimit);
        TUserHourPeriod& Periods(int i) { return FPeriods[size_t(i - 1)]; } // 1..5
        bool operator==(const TUserTimeZones&) const = default;

        std::array<TUserHourPeriod, 5> FPeriods;
    };

    class TUserReader
    {
    public:
        class TUserLifetime
        {
        public:
            TUserLifetime();
            TBytes Encode() const; // 9 bytes, least significant first
            void Decode(const TBytes& Data, size_t Pos);
            bool operator==(const TUserLifetime&) const = default;

            TDateTime FBeginTime;
            TDateTime FEndTime;
            uint32_t FAccessLimit = 0;
            uint32_t FAccessCount = 0;
        };

        TUserReader();
        TBytes Encode(const TReadDeviceCapacity& Device_Rec);
        void Decode(const TBytes& Value, size_t BufPos, const TReadDeviceCapacity& Device_Rec);
        // Bytes of one block in the layout of the facts.
        static uint32_t BlockSize(const TReadDeviceCapacity& Device_Rec);
        bool operator==(const TUserReader&) const = default;

        TDailyAccessNumber Daily_Access_Number;
        int32_t Access_Group = -1;
        TAccessDays Access_Days;
        uint32_t Time_Limit = 0;
        TDateTime Last_Access_Time;
        TUserReaderStatus Status;
        TUserLifetime Lifetime;
        TRelays Relays;
        TUserTimeZones Time_Zones;
    };

    // A user's rights on readers 1..16. Only the readers in Items are held; the others read
    // as new readers, so a user costs the readers of its panel, not sixteen.
    class TUserReaders
    {
    public:
        // Readers 1 to Reader_Count (at most 16).
        TBytes Encode(const TReadDeviceCapacity& Device_Rec);
        // Holds readers 1 to Reader_Count (at most 16) and decodes them.
        void Decode(const TBytes& Value, const TReadDeviceCapacity& Device_Rec);
        static constexpr int Count() { return 16; }
        // 1..16. A reader not held yet is made here (with those before it), which may move
        // the readers held.
        TUserReader& Reader(int n);
        // 1..16; a new reader's values for one not held.
        const TUserReader& Reader(int n) const;
        // Holds readers 1 to n at least (n at most 16), reserving no more.
        void Hold(int n);
        // Reader by reader, those not held as new ones.
        bool operator==(const TUserReaders&) const;

        std::vector<TUserReader> Items;
    };

    class TUser
    {
    public:
        void SetCardInfo(uint64_t Card_Id)
        {
            if (Card_Id != 0)
                Card_Info = Card_Id;
        }
        QString ToHex_CardInfo() const;
        QString AntiPassbackStatusToString() const;

        int64_t Registration_Number = 0;
        uint64_t Card_Info = 0;
        QString User_Name;
        TAccessInfo Access_Info;
        uint64_t Password = 0;
        int32_t Credit = -1;
        int32_t Access_Group = -1;
        TRelays Relays;
        TUserPGMInfo PGM_Info;
        TUserReaders Readers;
    };

    // Held in ascending order of Card_Info.
    class TUsers : public TList<TUser>
    {
    public:
        // nil for 0; the user with that card, or a new one at its sorted place holding
        // Reader_Count readers.
        TUser* Add(uint64_t Card_Info);
        using TList<TUser>::Add;

        // Readers of the panel the list is made for (at most 16 are held).
        uint32_t Reader_Count = 16;
    };

    // Record size R: 17 below version 800, else User_Size.
    static uint32_t UserSize(const TReadDeviceCapacity& Device_Rec);
    // Bytes of the fields the version's read form holds (card number included); facts
    // that give less, in UserSize or in UserReader_Size, contradict the version.
    static uint64_t LayoutSize(const TReadDeviceCapacity& Device_Rec);
    static bool FitsLayout(const TReadDeviceCapacity& Device_Rec);
    // Users per upload frame B; 0 when the facts give none.
    static uint32_t BatchSize(const TReadDeviceCapacity& Device_Rec);

    // Appends the write form of one user to an upload batch.
    static void Kullanici_Bilgisi_Hazirla(TUser& User, const TReadDeviceCapacity& Device_Rec, TBytes& Buffer);
    // Decodes the read form of one user from Data, starting at Pos (after the card number);
    // Pos ends after the fields read. Bytes past the end of Data read as 0.
    static void Kullanici_Bilgisi_Al(size_t& Pos, const TBytes& Data, const TReadDeviceCapacity& Device_Rec,
                                     TUser& User);
    // The same, in place over a record inside a larger reply.
    static void Kullanici_Bilgisi_Al(size_t& Pos, std::span<const uint8_t> Data,
                                     const TReadDeviceCapacity& Device_Rec, TUser& User);
};

