// Reader, local sensor and live sensor commands of the command library.
#include "panel/TPDeviceLib.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "core/tarnBytes.h"

#include <algorithm>

using P = PanelProtocol;

namespace {
TBytes Tag(uint32_t Tag) { return tarnBytes::Sayisal_Veri(Tag, 4, false); }

// The most the reader list of command 79 holds: the count item, then each reader's items
// (12 at most, from version 1000), each a length byte and up to 255 bytes; as many readers
// as the panel has ports, counted as at least the list's 16 and at most the 255 its count
// byte can say.
constexpr uint64_t Reader_Items = 12;
constexpr uint64_t Item_Most = 256;
// A panel reporting 4 readers is counted as 16, giving 256 * (1 + 16 * 12) = 49408 bytes.
uint64_t Readers_Bound(const TPDeviceLib::TReadDeviceCapacity& f)
{
    const uint64_t readers = std::clamp<uint64_t>(f.Reader_Count, 16, PDevice_Const::Max_Panel_Readers);
    return Item_Most * (1 + readers * Reader_Items);
}

// Tag of the local-sensor commands: one for version 1000, another from 1001.
TBytes Sensor_Tag(uint32_t Version)
{
    // Below version 1000 the tag is empty, so the payload starts directly with whatever the caller
    // appends.
    return Version < 1000 ? TBytes() : Tag(Version == 1000 ? P::Format_Tag_1000 : P::Format_Tag_1001);
}
}

bool TPDeviceLib::Read_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, TReaders* Readers)
{
    // Tested before anything is sent, so a null list costs no exchange with the panel.
    if (!Readers)
        return false;
    TReadDeviceCapacity facts;
    // The request carries the same tag for every version. An empty reply counts as failure too,
    // and since Decode comes last, a failed read leaves the list as it was.
    if (!Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Readers,
                           [](const TReadDeviceCapacity&, TBytes& b) {
                               b = Tag(P::Format_Tag_1002);
                               return true;
                           },
                           Readers_Bound, &facts) ||
        ResponseSize() == 0)
        return false;
    // The facts filled in during the command go along, because the layout of the reply depends on
    // the panel's version.
    Readers->Decode(ResponseData(), facts);
    return true;
}

bool TPDeviceLib::Write_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num, const TReaders* Readers)
{
    if (!Readers)
        return false;
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Write_Readers,
                             [&](const TReadDeviceCapacity& f, TBytes& b) {
                                 // The payload is built inside the callback because the panel's
                                 // version is first available there. The tag is sent from version
                                 // 962 on; older panels get the count byte first.
                                 b = f.Device_Version >= 962 ? Tag(P::Format_Tag_1002) : TBytes();
                                 tarnBytes::AddBytes(b, Readers->Encode(f));
                                 return true;
                             },
                             Fixed(P::Status_Size));
}

bool TPDeviceLib::Read_Local_Sensor_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                             TLocalSensorSettings& Sensors)
{
    TReadDeviceCapacity facts;
    // The same tag choice serves the read and the write, so both speak of one format for a given
    // version. Sensors is changed only after a reply with content has arrived.
    if (!Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Local_Sensor_Settings,
                           [](const TReadDeviceCapacity& f, TBytes& b) {
                               b = Sensor_Tag(f.Device_Version);
                               return true;
                           },
                           Fixed(P::Setting_Size), &facts) ||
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
                                 // The tag must come first: AddBytes then appends the relay block,
                                 // if the version has one, and the 12 setting bytes.
                                 b = Sensor_Tag(f.Device_Version);
                                 tarnBytes::AddBytes(b, Sensors.Encode_Write(f));
                                 return true;
                             },
                             Fixed(P::Status_Size));
}

bool TPDeviceLib::Read_Sensors(const QString& Source, uint32_t Port, uint32_t Device_Num,
                               TSensorSignals* SensorSignals)
{
    if (!SensorSignals)
        return false;
    // Cleared before the command runs, so a failed read leaves no old door states that look live.
    // The panel's own inputs, such as Fire, are not cleared here and keep their earlier values.
    SensorSignals->Clear_Reader_Sensors();
    TReadDeviceCapacity facts;
    // Decode runs only after the command has succeeded, when facts is filled. There is no separate
    // test for an empty reply, since Decode checks the size against the version and returns false
    // itself.
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Sensors,
                             [](const TReadDeviceCapacity& f, TBytes& b) {
                                 // Panels below version 1002 get an empty payload.
                                 b = f.Device_Version >= 1002 ? Tag(P::Format_Tag_1000) : TBytes();
                                 return true;
                             },
                             Fixed(P::Setting_Size), &facts) &&
           SensorSignals->Decode(ResponseData(), facts);
}
