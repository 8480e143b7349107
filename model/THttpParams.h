#pragma once
// What one web-mode request of an access terminal carries, read by TWebAccess
// (sync/TWebAccess.h). The capacity zones and sensor states are the message's own
// records, not the panel library's classes of the same names; the door model stores
// them (TDoors::Apply_Group_Access_Zones, TDoors::Save_Sensor_Signals).

#include "core/Types.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TGroupAccessZone
{
public:
    uint32_t Group_Id = 0;
    uint32_t Capacity = 0;
    uint32_t AccessCount = 0;
};

class TGroupAccessZones
{
public:
    static constexpr int Count = 16;

    TGroupAccessZone& Get_Zone(int Index) { return Zones.at(size_t(Index)); }
    const TGroupAccessZone& Get_Zone(int Index) const { return Zones.at(size_t(Index)); }

    bool Enable = false;
    std::array<TGroupAccessZone, Count> Zones{};
};

class TSensorSignals
{
public:
    struct TReaderSignals
    {
        bool Sensor1 = false;
        bool Sensor2 = false;
        bool Exit = false;
    };

    bool EmergencyExit = false;
    bool Fire = false;
    bool Alarm = false;
    bool TamperSwitch = false;
    bool ExtraSensor1 = false;
    bool ExtraSensor2 = false;
    std::array<TReaderSignals, 16> Readers{}; // Readers[r - 1] is reader r
};

class THttpParams
{
public:
    QString Session_Id;
    uint8_t Message_Type = 0;
    uint8_t Completed_Type = 0;
    int32_t Process_Id = 0;
    int32_t Device_Id = 0;
    int32_t Reader_Num = 0;
    int32_t Reader_Count = 0;
    int64_t Card_Id = 0;
    int64_t Password = 0;
    int64_t Registration_Number = 0;
    uint64_t User_Count = 0;
    uint64_t Log_Count = 0;
    uint8_t Log_Event = 0;
    TDateTime Log_Time = 0;
    int32_t Data_Count = 0;
    TBytes Data;
    TGroupAccessZones Group_Access_Zones;
    TSensorSignals Sensors;
    uint8_t Screen_Model = 0;
    int32_t Screen_Width = 0;
    int32_t Screen_Height = 0;

    // Request parameters that name no field, each name once (its first value), as the
    // request's bytes.
    std::vector<std::pair<QByteArray, QByteArray>> Extra_Params;
};
