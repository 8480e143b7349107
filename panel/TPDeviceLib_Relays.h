// Relay flag sets, weekly relay programs and the relay trigger table.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.

// The set of relays 1 to 16; mask form: relay n in bit n - 1.
class TRelays
{
public:
    TRelays() { Clear(); }
    void Clear() { FRelays.fill(false); }
    uint32_t Encode() const;
    void Decode(uint32_t Value);
    // Relays outside 1..16 read as not set and are not written.
    bool Get_Items(int Relay) const;
    void Set_Items(int Relay, bool Value);
    QString ToString(uint32_t Relay_Count, const QString& S) const;
    bool operator==(const TRelays& o) const { return FRelays == o.FRelays; }

    std::array<bool, 16> FRelays;
};

class TRelayLib
{
public:
    // One window of a day program.
    class TRelayInfo final
    {
    public:
        // A day program holds at least 100 windows and every device copy copies seven
        // days, so a day's windows come in one block (New_Windows). Each window is
        // still created and freed on its own, with new and delete, from any thread;
        // its block is released with the last of its windows.
        static void* operator new(size_t Size);
        static void operator delete(void* Window) noexcept;
        // Count cleared windows sharing one block.
        static std::vector<std::unique_ptr<TRelayInfo>> New_Windows(int64_t Count);

        void Clear() { Hour1 = Min1 = Hour2 = Min2 = 255, Relay = 0; }
        void Assign(const TRelayInfo& o) { *this = o; }
        QString BeginTime_ToString() const;
        void BeginTime_FromString(const QString& Value);
        QString EndTime_ToString() const;
        void EndTime_FromString(const QString& Value);
        void Relay_Num_FromString(const QString& Value);
        // May swap begin and end of a window whose end lies before its begin.
        bool IsCorrect();

        // Wire form of commands 67 and 68: only the low four bits of the relay travel.
        void EncodeWire(TBytes& Buffer) const;
        void DecodeWire(const uint8_t* Bytes);

        int Hour1 = 255;
        int Min1 = 255;
        int Hour2 = 255;
        int Min2 = 255;
        int Relay = 0; // 0..17, 0 = none
    };

    // A day program.
    class TRelays : public TList<TRelayInfo>
    {
    public:
        void Assign(TRelays& ARelays); // both lists grow to at least 100 windows
        void Clear_Relays();
        void Sort();
        void FillUpTo(int64_t N);
        // The 401-byte request of command 67: the first 100 windows and the day number.
        TBytes Encode_Day(uint8_t Day);
        // Reply of command 68: every window whose begin hour is below 24.
        void Decode_Day(const TBytes& Reply);
    };

    // Seven day programs, item 0 for day 1. A device copy shares its original's days
    // (Share) until either side reaches a day through a non-const list: that side gets
    // days of its own first, so a day pointer taken before a Share is not to be written.
    class TRelaysWeekList
    {
    public:
        TRelaysWeekList() = default;
        TRelaysWeekList(const TRelaysWeekList&) = delete;
        TRelaysWeekList& operator=(const TRelaysWeekList&) = delete;
        // Days of its own with the windows of the source's (both grow to at least 100).
        void Assign(const TRelaysWeekList& ARelaysWeekList);
        // The source's days, shared until either side writes.
        void Share(const TRelaysWeekList& ARelaysWeekList) { FDays = ARelaysWeekList.FDays; }
        bool Shares(const TRelaysWeekList& Other) const { return FDays.Shares(Other.FDays); }

        int Count() const { return FDays.Read().Count(); }
        const TRelays* Get_Item(int64_t Day) const { return FDays.Read().Get_Item(Day); }
        TRelays* Get_Item(int64_t Day) { return FDays.Write().Get_Item(Day); }
        const TRelays* operator[](int64_t Day) const { return Get_Item(Day); }
        TRelays* operator[](int64_t Day) { return Get_Item(Day); }

        TBytes Encode(); // sorts the days as well
        // What Encode gives, leaving the days as they are.
        TBytes Encoded() const;
        void Decode(const TBytes& Decoded_Buffer);

    private:
        class TDays : public TList<TRelays>
        {
        public:
            TDays();
            // Days with the source's windows, each day in one block of at least 100.
            TDays(const TDays& Source);
        };
        // Assign fills short days of its source, as a day's Assign does.
        mutable TShared<TDays> FDays;
    };
};
