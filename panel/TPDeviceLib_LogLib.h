// Panel log records, the panel events and the mask of events a panel records.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.

class TLogLib
{
public:
    enum TLogEvent : uint8_t {
        pleAccessSuccessful, pleUserInside, pleUserOutside, pleUnauthorizedAccess, pleUnauthorizedEntry,
        pleUnauthorizedExit, pleOutOfTimeZone, pleTimeLimited, pleCreditDone, plePasswordError,
        pleAntiPassbackEntry, pleAntiPassbackExit, pleTryingExitWithoutEntry, pleTryingEntryWithoutExit,
        pleForbiddenDoor, pleDoorOpenRemained, pleUnauthorizedAccessToSubgroup, pleDoorForciblyOpened,
        pleCapacityIsFull, pleDoorSensorActive, pleDoorSensorPassive, pleDoorExitButton,
        pleEmergencyExitButton, pleFireSensor, pleAlarmSensor, pleTamperSensor, pleExtraSensor1,
        pleExtraSensor2, pleGDMNoTransition, pleDisconnect, pleConnect, pleSystemStart, plePGMLimited,
        pleForbiddenDay, pleFinishedAccessToTimePeriod, pleFinishedToDailyAccess, pleLifetimeExpired,
        pleFinishedAccessToLifetime, pleCounterSensor1In, pleCounterSensor1Out, pleCounterSensor2In,
        pleCounterSensor2Out, pleCounterSensorExitIn, pleCounterSensorExitOut,
        pleClosedTheForciblyOpenedDoor, pleClosedTheOpenRemainedDoor, pleDoorAlarmSensorActive,
        pleDoorAlarmSensorPassive, pleRTCError, plePassedWithCardAndPassword, plePassedWithPassword
    };
    static constexpr int LastEvent = plePassedWithPassword;
    static constexpr uint64_t NoCard = 0x7FFFFFFFFFFFFFFFull;
    static constexpr int32_t NoReader = 0x7FFFFFFF;

    class TLogEventOptions
    {
    public:
        void Assign(const TLogEventOptions& A) { FOptions = A.FOptions; }
        uint64_t Encode() const { return FOptions; }
        void Decode(uint64_t Value) { FOptions = Value; }
        bool Get_Option(TLogEvent E) const { return E < 64 && ((FOptions >> E) & 1); }
        void Set_Option(TLogEvent E, bool Value);

        uint64_t FOptions = ~0ull;
    };

    // The item collection of a list view that shows the events with check boxes.
    class TEventListItems
    {
    public:
        virtual ~TEventListItems() = default;
        virtual void Clear() = 0;
        virtual void Add(const QString& Position, const QString& Text, int Data, bool Checked) = 0;
        virtual int Count() const = 0;
        virtual bool Checked(int Index) const = 0;
    };

    class TLog
    {
    public:
        TLog();
        // A record whose time is known: no reading of the clock.
        explicit TLog(TDateTime ATime) : Time(ATime) {}
        bool IsValid() const;

        static QString EventToString(TLogEvent ALog_Event);
        static bool IsSuccessEvent(TLogEvent AEvent);
        static bool IsReaderEvent(TLogEvent AEvent);
        static bool IsDeviceEvent(TLogEvent AEvent, bool Device_Only);
        // A nil list is left alone; options may be nil (no check marks set).
        static void EventsToList(TEventListItems* ALog_Event_List, const TLogEventOptions* ALogEventWriteOptions);
        static void EventsFromList(const TEventListItems* ALog_Event_List, TLogEventOptions* ALogEventWriteOptions);

        QString Source;
        uint32_t Device_Num = 0;
        uint64_t Card_Info = NoCard;
        TLogEvent Log_Event = pleAccessSuccessful;
        int32_t Reader = 0;
        TDateTime Time = 0;
        QString Reader_Name;
        QString Personel_Name;
        int64_t Registration_Number = 0;
    };

    class TLogs : public TList<TLog>
    {
    };

    // Record size of the panel: 14 bytes below version 800, else the facts' Log_Size.
    static uint32_t LogSize(const TReadDeviceCapacity& Device_Rec);
    // Bytes of the fields the version's layout reads: a smaller LogSize contradicts the
    // version, and the panel's records are not read.
    static uint32_t LayoutSize(const TReadDeviceCapacity& Device_Rec);
    // Decodes one record; a record shorter than the layout reads 0 for what is missing.
    static void Decode(const TBytes& Data, const TReadDeviceCapacity& Device_Rec, TLog& Log);
    static void Decode(std::span<const uint8_t> Data, const TReadDeviceCapacity& Device_Rec, TLog& Log);
};

