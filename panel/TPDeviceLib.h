#pragma once
// The station's door to the panels: one method per panel command. Every command
// takes the panel's address text, port and device number first and returns
// true when the panel answered with reply code 0.
#include "core/TList.h"
#include "core/Types.h"

#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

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

    QString Password() const;
    void SetPassword(const QString& Value);

    bool IsBusy() const;
    bool Send_Bytes(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut, const TBytes& Veri,
                    uint32_t TimeOut, bool Veri_Al);
    bool Send_Bytes_For_Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                                     const TBytes& Veri, uint32_t TimeOut, bool Veri_Al);
    uint8_t ResponseCmd() const;
    TBytes ResponseData() const;
    uint32_t ResponseSize() const;

    void Stop_Received();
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
    bool Read_Log_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Count);
    bool Read_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Delete_After_Reading,
                   TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut);
    bool Read_Logs_Limited(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t Count,
                           TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut);
    bool Log_Rollback(const QString& Source, uint64_t Port, uint64_t Device_Num, uint64_t Rollback_Record_Count);
    bool Erase_All_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num);
    static bool Log_Bilgisi_Al(const QString& Source, uint32_t Port, uint32_t Device_Num, const TBytes& Log_Bilgisi,
                               TLogLib::TLog* Log, const TReadDeviceCapacity& Device_Rec, bool Valid_Recods_Only);

    // The current link. Callers that wait on it keep their own reference, so a
    // link replaced meanwhile lives until they return.
    std::shared_ptr<TPHaberlesme> Haberlesme() const;

    // Ping hook for Device_Control: (host, time-out ms) -> replied with status 0.
    // Tests replace it; the default sends one ICMP echo.
    std::function<bool(const QString& Host, uint16_t TimeOut)> OnPing;

private:
    // Command 70, then Command with Payload; true when the panel answered with code 0.
    bool Run_Command(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                     const TBytes& Payload, TReadDeviceCapacity* Facts = nullptr);
    // A count reply: 4 or 8 bytes little-endian, 0 for any other non-empty block.
    bool Read_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint64_t& Count);
    bool Read_Log_Records(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                          const TBytes& Payload, TLogLib::TLogs* Logs, bool Valid_Recods_Only,
                          int MilliSeconds_TimeOut);
    void Replace_Link();
    bool Device_Check(const QString& Source, uint32_t Port, uint32_t Device_Num);

    mutable std::mutex FLinkLock; // guards only the pointer swap, never held while waiting
    std::shared_ptr<TPHaberlesme> FHaberlesme;
    std::atomic<bool> FThreadTerminated{true};
};
