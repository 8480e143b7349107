#pragma once
// The station's door to the panels: one method per panel command. Every command
// takes the panel's address text, port and device number first and returns
// true when the panel answered with reply code 0.
#include "core/Types.h"

#include <QString>
#include <QThread>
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

    // The current link. Callers that wait on it keep their own reference, so a
    // link replaced meanwhile lives until they return.
    std::shared_ptr<TPHaberlesme> Haberlesme() const;

    // Ping hook for Device_Control: (host, time-out ms) -> replied with status 0.
    // Tests replace it; the default sends one ICMP echo.
    std::function<bool(const QString& Host, uint16_t TimeOut)> OnPing;

private:
    void Replace_Link();
    bool Device_Check(const QString& Source, uint32_t Port, uint32_t Device_Num);

    mutable std::mutex FLinkLock; // guards only the pointer swap, never held while waiting
    std::shared_ptr<TPHaberlesme> FHaberlesme;
    std::atomic<bool> FThreadTerminated{true};
};
