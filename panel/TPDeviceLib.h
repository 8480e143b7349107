#pragma once
// The station's door to the panels: one method per panel command. Every command
// takes the panel's address text, port and device number first and returns
// true when the panel answered with reply code 0.
#include "core/TList.h"
#include "core/TShared.h"
#include "core/Types.h"

#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class TPHaberlesme;

class TPDeviceLib
{
public:
    enum class TSystemProperty : uint32_t
    {
        sp1 = 1,
        spLifetime = 2,
        sp4 = 4,
        spUserName = 8,
        spHourZoneRelay = 16,
    };

    // Set of the five capacity options, held as their wire bits.
    struct TSystemProperties
    {
        uint32_t Bits = 0;
        bool Has(TSystemProperty p) const { return (Bits & uint32_t(p)) != 0; }
        void Include(TSystemProperty p) { Bits |= uint32_t(p); }
        bool operator==(const TSystemProperties&) const = default;
    };

    struct TDeviceOptions
    {
        bool Daylight_Saving_Time = false;
        bool TimeSync_Mode = false;
        bool Web_Request = false;
        TDateTime Restart_Time = 0; // time of day
        bool Access_Control = false;
        bool Crypto_Web_Request = false;
        bool Crypto_Comm = false;
        bool Card_Data_Read_Enable = false;

        void Clear();
        uint32_t Encode() const;
        void Decode(uint32_t Word);
    };

    struct TReadDeviceCapacity
    {
        uint32_t Device_Model = 0;
        uint32_t Device_Id = 0;
        uint32_t Device_Version = 0;
        uint32_t Adding_User_Count = 0;
        uint32_t User_Size = 0;
        uint32_t SizeOf_TUser = 0;
        uint32_t Log_Size = 0;
        uint32_t Reader_Count = 0;
        TSystemProperties System_Properties;
        uint64_t Memory_Size = 0;
        uint32_t SizeOf_TReader = 0;
        uint32_t SizeOf_TUserReader = 0;
        uint32_t UserReader_Size = 0;
        uint32_t UserReaders_Size = 0;
        uint32_t Group_Access_Zones_Count = 0;
        uint32_t Group_Access_Zone_Size = 0;
        uint32_t Group_Access_Zones_Size = 0;
        uint32_t TimeCode_Item_Size = 0;
        uint32_t TimeCode_Record_Size = 0;
        TDeviceOptions Device_Options;

        void Clear();
        // Every size and count at most what the largest panel of its version can have:
        // a record or block its layout at the version (every option on) and
        // PDevice_Const::Record_Margin, the memory and reader ports their ceilings, the
        // users per upload frame what the panel can hold and one frame it accepts can
        // carry. A field the version does not use is not looked at. Facts beyond are
        // refused by Read_Device_Capacity.
        bool Within_Ceilings() const;
    };
    using PReadDeviceCapacity = TReadDeviceCapacity*;

    // Panel records, each group in its own file.
#include "panel/TPDeviceLib_Relays.h"
#include "panel/TPDeviceLib_GroupAccessZones.h"
#include "panel/TPDeviceLib_LogLib.h"
#include "panel/TPDeviceLib_UserLib.h"
#include "panel/TPDeviceLib_AccessLib.h"
#include "panel/TPDeviceLib_Readers.h"

    // Waits for a running wait loop of the library's link to end.
    class TDeviceThread : public QThread
    {
    public:
        explicit TDeviceThread(TPDeviceLib* Device);
        TPDeviceLib* Device;

    protected:
        void run() override;

    private:
        std::shared_ptr<TPHaberlesme> FLink;
    };

    TPDeviceLib();
    ~TPDeviceLib();
    TPDeviceLib(const TPDeviceLib&) = delete;
    TPDeviceLib& operator=(const TPDeviceLib&) = delete;

    // The key of the panel link from its text (up to 8 characters); kept for every
    // later link of this library until set again.
    QString Password() const;
    void SetPassword(const QString& Value);

    bool IsBusy() const;
    // A raw exchange of the caller's own: its reply is held only to the link's overall cap.
    // The commands below never use it; each bounds the reply it asks for.
    bool Send_Bytes(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut, const TBytes& Veri,
                    uint32_t TimeOut, bool Veri_Al);
    // The same, running While_Waiting once the request is sent (see TPHaberlesme::While_Waiting);
    // a reply of more than Most data bytes is refused from its header.
    bool Send_Bytes(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut, const TBytes& Veri,
                    uint32_t TimeOut, bool Veri_Al, std::function<void()> While_Waiting, uint64_t Most);
    bool Send_Bytes_For_Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                                     const TBytes& Veri, uint32_t TimeOut, bool Veri_Al, uint64_t Most);
    uint8_t ResponseCmd() const;
    TBytes ResponseData() const;
    uint32_t ResponseSize() const;

    void Stop_Received();
    // Ends the exchange under way and sends nothing more on this library, on any later
    // link too: the owner is going away. Once it returns, no request of it leaves.
    void Halt();
    bool StopProcess(bool DoFree);
    bool Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num);

    bool Device_Control(const QString& Source, uint32_t Port, uint32_t Device_Num, int PingTimeOut,
                        bool TryDeviceControl);
    bool Read_Device_Capacity(const QString& Source, uint32_t Port, uint32_t Device_Num,
                              TReadDeviceCapacity& Device_Rec);
    bool Read_Device_Capacity(const QString& Source, uint32_t Port, uint32_t Device_Num,
                              PReadDeviceCapacity Device_Rec);

    // Users (a user table of the panel, uploaded in frames of the panel's batch size).
    bool Read_User_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Count);
    bool Erase_All_Users(const QString& Source, uint32_t Port, uint32_t Device_Num);
    bool Read_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users);
    bool Write_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users,
                     bool EraseAllUsersInDevice);
    bool Update_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users,
                      bool EraseAllUsersInDevice, bool Protect_Anti_Passback_Status, bool Protect_Credit,
                      bool Protect_Daily_Access_Count, bool Protect_TimePeriod_Access_Info,
                      bool Protect_LifeTime_Access_Count, bool Protect_Last_Access_Time);
    bool Kullanicilari_Gonder(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users,
                              bool EraseAllUsersInDevice, bool Protect_Anti_Passback_Status, bool Protect_Credit,
                              bool Protect_Daily_Access_Count, bool Protect_TimePeriod_Access_Info,
                              bool Protect_LifeTime_Access_Count, bool Protect_Last_Access_Time);
    static int Kullanicilari_Gonder_Timeout_Suresi(uint8_t Kayit_Tipi);

    // Logs. A negative time-out waits 10 000 ms; a time-out of 0 reads nothing and sends nothing.
    // A count above Max_Panel_Logs is refused as a bad reply (false, Count 0).
    bool Read_Log_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Count);
    bool Read_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Delete_After_Reading,
                   TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut);
    bool Read_Logs_Limited(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t Count,
                           TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut);
    bool Log_Rollback(const QString& Source, uint64_t Port, uint64_t Device_Num, uint64_t Rollback_Record_Count);
    bool Erase_All_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num);
    static bool Log_Bilgisi_Al(const QString& Source, uint32_t Port, uint32_t Device_Num, const TBytes& Log_Bilgisi,
                               TLogLib::TLog* Log, const TReadDeviceCapacity& Device_Rec, bool Valid_Recods_Only);
    // The same, in place over a record inside a larger reply.
    static bool Log_Bilgisi_Al(const QString& Source, uint32_t Port, uint32_t Device_Num,
                               std::span<const uint8_t> Log_Bilgisi, TLogLib::TLog* Log,
                               const TReadDeviceCapacity& Device_Rec, bool Valid_Recods_Only);

    // Panel settings. Reads clear their outputs first; values are big-endian.
    bool Read_Alarm_Relay_Duration_of_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                              uint32_t& Relay_Duration);
    bool Write_Alarm_Relay_Duration_of_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                               uint32_t Relay_Duration);
    bool Read_Baudrate(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t& Baudrate);
    bool Write_Baudrate(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t Baudrate);
    // Card numbers: 0 and anything above MaxInt64 travel as MaxInt64 (no card); MaxInt64
    // or more reads as 0.
    bool Read_Presentation_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Card_Num);
    bool Write_Presentation_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Card_Num);
    bool Read_Deleting_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Card_Num);
    bool Write_Deleting_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Card_Num);
    bool Read_Card_Mask_Value(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Mask_Value);
    bool Write_Card_Mask_Value(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Mask_Value);
    bool Read_Log_Event_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                TLogLib::TLogEventOptions* Log_Event_Options);
    bool Write_Log_Event_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                 const TLogLib::TLogEventOptions* Log_Event_Options);
    bool Read_Date(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& Date);
    bool Write_Date(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime Date);
    bool Read_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& Time);
    bool Write_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime Time);
    bool Read_Date_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& ADateTime);
    bool Write_Date_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime ADateTime);
    bool Read_Device_Type(const QString& Source, uint32_t Port, uint32_t Device_Num, QString& Device_Type);
    bool Read_Device_Version(const QString& Source, uint32_t Port, uint32_t Device_Num, QString& Version);
    bool Read_Device_Serial_Number(const QString& Source, uint32_t Port, uint32_t Device_Num, QString& Serial_Number);
    bool Read_Daylight_Saving_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, bool& Enable);
    bool Write_Daylight_Saving_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Enable);
    bool Read_TimeSync_Mode(const QString& Source, uint32_t Port, uint32_t Device_Num, bool& Enable);
    bool Write_TimeSync_Mode(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Enable);
    // False, with Options untouched, for a reply under 4 bytes.
    bool Read_Device_Options(const QString& Source, uint32_t Port, uint32_t Device_Num, TDeviceOptions& Options);
    bool Write_Device_Options(const QString& Source, uint32_t Port, uint32_t Device_Num, const TDeviceOptions& Options);
    // False, with the outputs untouched, for a reply under 8 bytes.
    bool Read_Mifare_Card_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t& App_Id,
                                   uint8_t& File_No, uint8_t& Sector_No);
    bool Write_Mifare_Card_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t App_Id,
                                    uint8_t File_No, uint8_t Sector_No);
    bool Change_Password(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Password,
                         uint64_t New_Password);
    // A 6-byte key goes as it is; a shorter one gets leading zero bytes up to 6.
    bool Write_Default_Key(const QString& Source, uint32_t Port, uint32_t Device_Num, const TBytes& Key);
    // The 16-byte password block of Change_Password, read at the clock's current time.
    static TBytes Password_Block(uint64_t Password);

    // Relays. Trigger_Relay waits only briefly: a panel that answers in time with a
    // refusal fails it, silence counts as done.
    bool Trigger_All_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num);
    bool Stop_All_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num);
    bool Trigger_Relay(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Relay_Num, bool Trigger,
                       uint32_t Relay_Milliseconds, uint32_t Led_Ok_Milliseconds);
    // Day programs 1 to 7. Read_Relays empties the list even when the exchange fails;
    // Write_Relays pads the caller's list to 100 windows.
    bool Read_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Day,
                     TRelayLib::TRelays* Relays);
    bool Write_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Day,
                      TRelayLib::TRelays* Relays);

    // Access configuration: erased, then written block by block; a nil list is skipped.
    bool Erase_All_Access_Conf(const QString& Source, uint32_t Port, uint32_t Device_Num);
    bool Write_Access_Groups(const QString& Source, uint32_t Port, uint32_t Device_Num,
                             const TAccessLib::TTimeZoneCodes* Time_Zone_Codes,
                             const TAccessLib::THolidayGroups* Holiday_Groups, const TAccessLib::TDoorZones* Door_Zones,
                             const TAccessLib::TTimeZones* Time_Zones, const TAccessLib::TAccessGroups* Access_Groups);
    // Group capacity counters, from version 900.
    bool Read_Group_Access_Zones(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                 TGroupAccessZones* Group_Zones);
    bool Write_Group_Access_Zones(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                  const TGroupAccessZones* Group_Zones);

    // Readers and sensors. Write_Readers sends 8 readers below version 900, else the
    // panel's Reader_Count, at most the 16 of the list; Read_Readers fills at most 16.
    bool Read_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, TReaders* Readers);
    bool Write_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, const TReaders* Readers);
    bool Read_Local_Sensor_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                    TLocalSensorSettings& Sensors);
    bool Write_Local_Sensor_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                     const TLocalSensorSettings& Sensors);
    // The reader flags are cleared first, also when the read fails.
    bool Read_Sensors(const QString& Source, uint32_t Port, uint32_t Device_Num, TSensorSignals* SensorSignals);

    // The current link. Callers that wait on it keep their own reference, so a
    // link replaced meanwhile lives until they return.
    std::shared_ptr<TPHaberlesme> Haberlesme() const;

    // Ping hook for Device_Control: (host, time-out ms) -> replied with status 0.
    // Tests replace it; the default sends one ICMP echo.
    std::function<bool(const QString& Host, uint16_t TimeOut)> OnPing;

    // Asked before each request goes out (by the thread using the library): True sends
    // nothing more, and the command fails as a request that never left. The exchange under
    // way is not cut short.
    std::function<bool()> Cancelled;

private:
    // The most data bytes a command's reply can hold, from the panel facts.
    using TReplyBound = std::function<uint64_t(const TReadDeviceCapacity&)>;
    // A bound the facts do not change.
    static TReplyBound Fixed(uint64_t Most);
    // Command 70, then Command with Payload; true when the panel answered with code 0. A
    // reply of more than Most data bytes is refused from its header: every command states
    // the bound of its own reply.
    bool Run_Command(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                     const TBytes& Payload, uint64_t Most, TReadDeviceCapacity* Facts = nullptr);
    // The most records of Size bytes the panel can hold: its memory (the largest panel's
    // when the facts give none) over the record size, never above Ceiling.
    static uint64_t Capacity(const TReadDeviceCapacity& Facts, uint32_t Size, uint64_t Ceiling);
    // The most users one frame the panel accepts can carry in records of Size bytes.
    static uint64_t Frame_Users(uint64_t Size);
    // The most users one upload frame the panel accepts can carry.
    static uint32_t Max_Batch(const TReadDeviceCapacity& Facts, TUserLib::TUsers* Users);
    // The reply just taken says what no panel can: it is marked a bad reply and its data
    // is dropped.
    void Refuse_Reply();
    // A count reply: 4 or 8 bytes little-endian, 0 for any other non-empty block.
    bool Read_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint64_t& Count);
    // Most records at most, or without Most as many as the panel counts waiting just
    // before (a count above what it can hold is refused before the read). A reply of more
    // than Most, or than the count and the records logged meanwhile, is refused whole;
    // beyond the count, the records are left for the next read when the panel Keeps what
    // it sends, and kept when it dropped them.
    bool Read_Log_Records(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                          const TBytes& Payload, std::optional<uint64_t> Most, bool Keeps, TLogLib::TLogs* Logs,
                          bool Valid_Recods_Only, int MilliSeconds_TimeOut);
    // Run_Command whose payload and bound follow the panel facts; Build returns false to
    // send nothing (the command fails).
    bool Run_Built_Command(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                           const std::function<bool(const TReadDeviceCapacity&, TBytes&)>& Build,
                           const TReplyBound& Most, TReadDeviceCapacity* Facts = nullptr);
    // Run_Command that also needs a non-empty data block, handed out in Data.
    bool Read_Block(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, const TBytes& Payload,
                    TBytes& Data, uint64_t Most, TReadDeviceCapacity* Facts = nullptr);
    // The first Size bytes of a read block (fewer when it is shorter), big-endian.
    bool Read_Number(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint8_t Size,
                     uint64_t& Value);
    bool Write_Number(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint64_t Value,
                      uint8_t Size);
    bool Read_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint64_t& Card_Num);
    bool Read_Text(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, QString& Text);
    bool Read_Flag(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, bool& Enable);
    // One access block: items in frames of Batch, the tag (when given) heading the first.
    template <typename TItems, typename TEncode>
    bool Send_Access_Block(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                           const TItems* Items, uint32_t Batch, const TBytes& Tag, TEncode Encode);
    void Replace_Link();
    bool Device_Check(const QString& Source, uint32_t Port, uint32_t Device_Num);

    mutable std::mutex FLinkLock; // guards only the pointer swap, never held while waiting
    std::shared_ptr<TPHaberlesme> FHaberlesme;
    // The link key as set; every new link takes it, so a replaced link still speaks
    // the device's key.
    uint64_t FPassword = 0;
    std::atomic<bool> FThreadTerminated{true};
};
