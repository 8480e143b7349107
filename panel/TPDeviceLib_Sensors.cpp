// Reader, local sensor and live sensor commands of the command library.
#include "panel/TPDeviceLib.h"
#include "panel/PanelProtocol.h"
#include "core/tarnBytes.h"

using P = PanelProtocol;

namespace {
TBytes Tag(uint32_t Tag) { return tarnBytes::Sayisal_Veri(Tag, 4, false); }

// Tag of the local-sensor commands: one for version 1000, another from 1001.
TBytes Sensor_Tag(uint32_t Version)
{
    return Version < 1000 ? TBytes() : Tag(Version == 1000 ? P::Format_Tag_1000 : P::Format_Tag_1001);
}
}

bool TPDeviceLib::Read_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, TReaders* Readers)
{
    if (!Readers)
        return false;
    TReadDeviceCapacity facts;
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, P::Cmd_Read_Readers, Tag(P::Format_Tag_1002), d, &facts))
        return false;
    Readers->Decode(d, facts);
    return true;
}

bool TPDeviceLib::Write_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, const TReaders* Readers)
{
    if (!Readers)
        return false;
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Write_Readers,
                             [&](const TReadDeviceCapacity& f, TBytes& b) {
                                 b = f.Device_Version >= 962 ? Tag(P::Format_Tag_1002) : TBytes();
                                 tarnBytes::AddBytes(b, Readers->Encode(f));
                                 return true;
                             });
}

bool TPDeviceLib::Read_Local_Sensor_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                             TLocalSensorSettings& Sensors)
{
    TReadDeviceCapacity facts;
    if (!Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Local_Sensor_Settings,
                           [](const TReadDeviceCapacity& f, TBytes& b) {
                               b = Sensor_Tag(f.Device_Version);
                               return true;
                           },
                           &facts) ||
        ResponseSize() == 0)
        return false;
    Sensors.Decode_Reply(ResponseData(), facts);
    return true;
}

bool TPDeviceLib::Write_Local_Sensor_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                              const TLocalSensorSettings& Sensors)
{
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Write_Local_Sensor_Settings,
                             [&](const TReadDeviceCapacity& f, TBytes& b) {
                                 b = Sensor_Tag(f.Device_Version);
                                 tarnBytes::AddBytes(b, Sensors.Encode_Write(f));
                                 return true;
                             });
}

bool TPDeviceLib::Read_Sensors(const QString& Source, uint32_t Port, uint32_t Device_Num,
                               TSensorSignals* SensorSignals)
{
    if (!SensorSignals)
        return false;
    SensorSignals->Clear_Reader_Sensors();
    TReadDeviceCapacity facts;
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Sensors,
                             [](const TReadDeviceCapacity& f, TBytes& b) {
                                 b = f.Device_Version >= 1002 ? Tag(P::Format_Tag_1000) : TBytes();
                                 return true;
                             },
                             &facts) &&
           SensorSignals->Decode(ResponseData(), facts);
}
