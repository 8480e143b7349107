// libFuzzer target: the log and user record decoders on any bytes and any panel facts.
#include "panel/TPDeviceLib.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the log, user and relay decoders under a panel description drawn from
// the same input. The first six bytes pick that description and the rest form one record shared by
// the decoders; the decoded user and week are then encoded again. No result is compared, so a
// failure shows as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    // The first bytes choose the facts: version, readers, options and sizes.
    static const uint32_t versions[] = {785, 790, 800, 864, 900, 950, 960, 989, 990, 1000, 1002};
    TPDeviceLib::TReadDeviceCapacity f;
    f.Device_Version = versions[data[0] % 11];
    f.Reader_Count = data[1] % 40;
    f.System_Properties.Bits = data[2] & 0x1F;
    f.UserReader_Size = data[3];
    f.UserReaders_Size = f.UserReader_Size * f.Reader_Count;
    f.Log_Size = data[4];
    f.User_Size = uint32_t(data[5]) * 4;
    const TBytes rec(data + 6, data + size);

    TPDeviceLib::TLogLib::TLog log;
    TPDeviceLib::TLogLib::Decode(rec, f, log);
    (void)log.IsValid();
    (void)TPDeviceLib::TLogLib::TLog::EventToString(log.Log_Event);

    TPDeviceLib::TUserLib::TUsers users;
    TPDeviceLib::TUserLib::TUser* u = users.Add(uint64_t(1));
    // The start offset, 0 to 15, can lie past the end of a short record.
    size_t pos = rec.empty() ? 0 : rec[0] % 16;
    TPDeviceLib::TUserLib::Kullanici_Bilgisi_Al(pos, rec, f, *u);
    (void)u->AntiPassbackStatusToString();
    TBytes again;
    TPDeviceLib::TUserLib::Kullanici_Bilgisi_Hazirla(*u, f, again);

    TPDeviceLib::TRelayLib::TRelaysWeekList week;
    week.Decode(rec);
    (void)week.Encode();
    TPDeviceLib::TRelayLib::TRelays day;
    day.Decode_Day(rec);
    return 0;
}
