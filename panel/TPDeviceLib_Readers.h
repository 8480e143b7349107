// Reader ports with their sensors, the panel's local sensors and the live input
// states, with the reader blocks of the panel and the local-sensor blocks.
// Part of the class body of TPDeviceLib: included only by panel/TPDeviceLib.h.
// Enumerations hold what the panel or a stored form sends, also outside their names.

using TReaderPortNum = int; // 1..16
using TSensorSignal = uint8_t; // 0 normally open, 1 normally closed

enum TReaderCommonWorking : uint8_t { rcwDisable, rcwEnable, rcwClient, rcwBoth };
enum TReaderPasswordUsageState : uint8_t { rpsNoUsage, rpsPasswordOnly, rpsCardAndPassword, rpsCardOrPassword };
enum TWorkMode : uint8_t { rwmNone, rwmOffline, rwmOnline, rwmOnOffline, rwmTicket, rwmLog, rwmLogRelay };
enum TCardByteDirection : uint8_t { cbdLittleEndian, cbdBigEndian, cbdLittleEndianBits, cbdBigEndianBits };
enum TGDMInterlock : uint8_t { ilInterlock, ilInterlock_Half, ilInterlock_Group };
enum TReaderSensorTaskState : uint8_t { rssDisable, rssDefault, rssInCounter, rssOutCounter, rssReadCard };
enum TEmergencyExitSensorWorkingTask : uint8_t { eswmDisable, eswmContinuousTrigger, eswmTriggerWithSignal };
enum TFireSensorWorkingTask : uint8_t { fswmDisable, fswmContinuousTrigger, fswmTriggerWithSignal };
enum TLocalSensorWorkingTask : uint8_t { swmDisable, swmEnable };
enum TTamperSensorWorkingTask : uint8_t {
    tswmDisable, tswmTamperSwitch, tswmContinuousBlock, tswmBlockWithSignal, tswmRotativeSignal
};

// Readers 1 to 16 interlocked with a reader; mask form: reader n in bit n - 1.
class TInterlockReaders
{
public:
    TInterlockReaders() { Clear(); }
    void Clear() { FReaders.fill(false); }
    void Assign(const TInterlockReaders& A) { FReaders = A.FReaders; }
    uint16_t Encode() const;
    void Decode(uint16_t Value);
    // Readers outside 1..16 read as not set and are not written.
    bool Get_Items(int Reader) const;
    void Set_Items(int Reader, bool Value);
    QString ToString() const;
    bool operator==(const TInterlockReaders&) const = default;

    std::array<bool, 16> FReaders;
};

// One reader port.
class TReader
{
public:
    class TReaderRelayDuration
    {
    public:
        void Assign(const TReaderRelayDuration& A) { *this = A; }
        bool operator==(const TReaderRelayDuration&) const = default;
        uint32_t Relay = 1000;
        uint32_t Led_Ok = 3000;
    };

    class TReaderWorkGroup
    {
    public:
        void Clear() { Group_Id = Parent_Group_Id = 0; }
        void Assign(const TReaderWorkGroup& A) { *this = A; }
        bool operator==(const TReaderWorkGroup&) const = default;
        QString ToString() const;
        uint32_t Group_Id = 0;
        uint32_t Parent_Group_Id = 0;
    };

    class TWiegandInvert
    {
    public:
        void Clear() { *this = TWiegandInvert(); }
        void Assign(const TWiegandInvert& A) { *this = A; }
        bool operator==(const TWiegandInvert&) const = default;
        // W24Bit in bit 63 down to Card_Invert_Bits in bit 52.
        uint64_t Encode() const;
        void Decode(uint64_t Value);
        QString ToString() const;

        bool W24Bit = false;
        bool W26Bit = false;
        bool W32Bit = false;
        bool W34Bit = false;
        bool W35Bit = false;
        bool W37Bit = false;
        bool W40Bit = false;
        bool W42Bit = false;
        bool W48Bit = false;
        bool W56Bit = false;
        bool W58Bit = false;
        bool Card_Invert_Bits = false;
    };

    // Sensor 1 is the door sensor, 2 the door alarm sensor, 3 (E) the door exit sensor.
    class TReaderSensor
    {
    public:
        explicit TReaderSensor(int ASensor_Num = 1) : SensorNum(ASensor_Num) {}
        void Assign(const TReaderSensor& A);
        bool operator==(const TReaderSensor&) const = default;
        int SensorNum;
        TReaderSensorTaskState TaskState = rssDefault;
        TSensorSignal ActiveSignal = 0;
        bool NoLog = false;
    };

    class TReaderSensors
    {
    public:
        void Assign(const TReaderSensors& A);
        bool operator==(const TReaderSensors&) const = default;
        // One byte: bit 0 Sensor1, bit 1 Sensor2, bit 2 SensorE.
        TBytes Encode_NoLogs() const;
        void Decode_NoLogs(uint32_t NoLogs_Value);
        TReaderSensor Sensor1{1};
        TReaderSensor Sensor2{2};
        TReaderSensor SensorE{3};
    };

    class TGDM
    {
    public:
        void Assign(const TGDM& A) { *this = A; }
        bool operator==(const TGDM&) const = default;
        bool Enable = false;
        uint8_t Duration = 5;
        TGDMInterlock Interlock = ilInterlock;
    };

    // Events shown on the second LED, by their wire bits.
    enum TReaderSignal : uint8_t { rsDoorForcedOpen, rsDoorHeldOpen, rsUnauthorizedAccess };
    class TReaderSignals
    {
    public:
        bool Has(TReaderSignal s) const { return (Bits >> s) & 1; }
        void Include(TReaderSignal s) { Bits = uint8_t(Bits | (1u << s)); }
        void Exclude(TReaderSignal s) { Bits = uint8_t(Bits & ~(1u << s)); }
        bool operator==(const TReaderSignals&) const = default;
        uint8_t Bits = 7;
    };

    class TServiceDays
    {
    public:
        // Bit 0 Monday ... bit 6 Sunday.
        uint8_t Encode() const;
        void Decode(uint8_t Value);
        QString ToString() const;
        bool operator==(const TServiceDays&) const = default;
        bool Monday = true;
        bool Tuesday = true;
        bool Wednesday = true;
        bool Thursday = true;
        bool Friday = true;
        bool Saturday = true;
        bool Sunday = true;
    };

    explicit TReader(TReaderPortNum AReaderNum = 1);
    // Every setting except the number.
    void Assign(const TReader& AReader);
    // Every setting and the number: any field added is compared too.
    bool operator==(const TReader&) const = default;

    const QString& Name() const { return FReader_Name; }
    // Trimmed; empty gives "Reader-" and the number.
    void Set_Reader_Name(const QString& Value);
    int Encode_Led2_Signals() const { return Led2_Signals.Bits & 7; }
    void Decode_Led2_Signals(int Value) { Led2_Signals.Bits = uint8_t(Value & 7); }

    // Block of this reader in the write of command 71, by the panel's version.
    TBytes Encode(const TReadDeviceCapacity& Device_Rec) const;
    static int Encoded_Size(uint32_t Version);

    TReaderPortNum Reader_Num;
    TReaderRelayDuration Relay_Duration;
    uint32_t Card_Read_Rate = 1;
    uint32_t Repeated_Card_Duration = 750;
    TReaderWorkGroup Work_Group;
    TRelays Relays;
    TInterlockReaders Interlock_Readers;
    bool Access_Forbidden = false;
    TReaderCommonWorking Common_Working = rcwDisable;
    bool Common_Inclusion = false;
    bool Use_Credit = false;
    bool Two_Man_Rule = false;
    TReaderPasswordUsageState Password_Usage = rpsCardOrPassword;
    TWorkMode Work_Mode = rwmOffline;
    TCardByteDirection Card_Byte_Direction = cbdBigEndian;
    TWiegandInvert Wiegand_Invert;
    TReaderSensors Sensors;
    TGDM GDM;
    TReaderSignals Led2_Signals;
    int Led2_Relay_Num = 0;
    TServiceDays Service_Days;
    bool Time_Counter_Mode = false;
    uint32_t Door_Open_Remained_Duration = 30;

private:
    QString FReader_Name;
};

// The 16 reader ports of a panel, item 0 for reader 1.
class TReaders : public TList<TReader>
{
public:
    TReaders();
    // Reader by reader at equal positions.
    void Assign(const TReaders& AReaders);
    bool operator==(const TReaders& AReaders) const;
    // Reader N (1..16), as Reader1 ... Reader16.
    TReader* Reader(int N) const { return Get_Item(N - 1); }

    // Readers a write of command 71 carries: 8 below version 900, else the panel's
    // Reader_Count, never more than the list holds.
    int Write_Count(const TReadDeviceCapacity& Device_Rec) const;
    // Payload of command 71 after the format tag: the count byte, then the blocks.
    TBytes Encode(const TReadDeviceCapacity& Device_Rec) const;
    // Reply of command 79: length-prefixed items, the first the reader count. Readers
    // the reply does not reach keep their settings.
    void Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec);
};

class TLocalSensorSettings
{
public:
    class TLocalSensorRelay
    {
    public:
        TLocalSensorRelay(bool AEnabled = true, uint32_t ARelays = 0, uint32_t ARelay_Duration = 0);
        void Assign(const TLocalSensorRelay& A) { *this = A; }
        QString ToString() const;
        bool Enabled;
        TRelays Relays;
        uint32_t Relay_Duration;
    };

    class TLocalSensorRelays
    {
    public:
        void Assign(const TLocalSensorRelays& A) { *this = A; }
        TLocalSensorRelay Emergency{true, 0xFFFF, 300000};
        TLocalSensorRelay Fire{true, 0xFFFF, 300000};
        TLocalSensorRelay Alarm{true, 0, 60000};
    };

    void Assign(const TLocalSensorSettings& A);
    // The 12 setting bytes: the six tasks, then the six signal levels.
    TBytes Encode() const;
    void Decode(const TBytes& Value);

    // Triggered relays as they travel from version 1000 (none below it).
    TBytes Encode_Relay_Block(const TReadDeviceCapacity& Device_Rec) const;
    static int Relay_Block_Size(uint32_t Version);
    // Payload of command 83 after the format tag: relay block and setting bytes.
    TBytes Encode_Write(const TReadDeviceCapacity& Device_Rec) const;
    // Reply of command 82: relay block, then the setting bytes.
    void Decode_Reply(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec);

    TEmergencyExitSensorWorkingTask EmergencyExitSensor_Task = eswmContinuousTrigger;
    TFireSensorWorkingTask FireSensor_Task = fswmContinuousTrigger;
    TLocalSensorWorkingTask AlarmSensor_Task = swmEnable;
    TTamperSensorWorkingTask TamperSensor_Task = tswmTamperSwitch;
    TLocalSensorWorkingTask Sensor1_Task = swmDisable;
    TLocalSensorWorkingTask Sensor2_Task = swmDisable;
    uint8_t EmergencyExit_ActiveSignal = 0;
    uint8_t FireSensor_ActiveSignal = 0;
    uint8_t AlarmSensor_ActiveSignal = 0;
    uint8_t TamperSensor_ActiveSignal = 0;
    uint8_t Sensor1_ActiveSignal = 0;
    uint8_t Sensor2_ActiveSignal = 0;
    TLocalSensorRelays Triggered_Relays;
};

// Live input states of a panel (command 27).
class TSensorSignals
{
public:
    struct TReaderSensorSignals
    {
        bool Sensor1 = false;
        bool Sensor2 = false;
        bool Exit = false;
        TLogLib::TLogEvent Sensor1_Last_Event = TLogLib::TLogEvent(0);
        TLogLib::TLogEvent Sensor2_Last_Event = TLogLib::TLogEvent(0);
        TLogLib::TLogEvent Exit_Last_Event = TLogLib::TLogEvent(0);
    };

    // Bit 5 EmergencyExit down to bit 0 ExtraSensor2.
    int Encode_Local_Sensors() const;
    // Bit 2 Sensor1, bit 1 Sensor2, bit 0 Exit; 0 for a number outside 1..16.
    int Encode_Reader_Sensors(int Reader_Num) const;
    static TReaderSensorSignals Decode_Reader_Sensors(int Sensor_Value);

    // Sensor1, Sensor2 and Exit of every reader to False (before a read).
    void Clear_Reader_Sensors();
    // Reply of command 27; false, decoding nothing, when its size does not fit the version.
    bool Decode(const TBytes& Reply, const TReadDeviceCapacity& Device_Rec);
    // Least reply size the version needs (below 900 the size must be exactly this).
    static int Reply_Size(uint32_t Version);

    bool EmergencyExit = false;
    bool Fire = false;
    bool Alarm = false;
    bool TamperSwitch = false;
    bool ExtraSensor1 = false;
    bool ExtraSensor2 = false;
    std::array<TReaderSensorSignals, 16> Readers{}; // Readers[n - 1] is reader n
};
