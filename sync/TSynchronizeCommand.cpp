/*
 * Turns the command's fields into a flat byte string and back; Encode's append order fixes the
 * offsets Decode reads, so both must change together.
 */
#include "sync/TSynchronizeCommand.h"

#include "core/tarnBytes.h"

TBytes TSynchronizeCommand::Encode() const
{
    TBytes r;
    r.reserve(Size);
    r.push_back(Update ? 1 : 0);
    r.push_back(Read_Logs ? 1 : 0);
    r.push_back(Delete_After_Reading ? 1 : 0);
    tarnBytes::AddBytes(r, tarnBytes::Sayisal_Veri(Log_Count, 8, false));
    r.push_back(uint8_t(Param));
    tarnBytes::AddBytes(r, Relay_Triggers.Encode());
    return r;
}

void TSynchronizeCommand::Decode(const TBytes& Data)
{
    auto byteAt = [&](size_t i) { return i < Data.size() ? Data[i] : uint8_t(0); };
    Update = byteAt(0) != 0;
    Read_Logs = byteAt(1) != 0;
    Delete_After_Reading = byteAt(2) != 0;
    Log_Count = tarnBytes::Veri_Sayisal(Data, 3, 8, false);
    Param = TDevice::TDeviceSynchronizeCommandParam(byteAt(11));
    // Triggers start after 3 flag bytes, 8 count bytes and 1 Param byte; with 12 bytes or fewer
    // the range is empty, never past the end.
    Relay_Triggers.Decode(TBytes(Data.size() > 12 ? Data.begin() + 12 : Data.end(), Data.end()));
}
