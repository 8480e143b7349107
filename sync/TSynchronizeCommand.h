#pragma once
// The parameter of device command 1, carried in the command's data as 108 bytes.

#include "core/Types.h"
#include "model/TDevice.h"
#include "panel/TRelayTriggers.h"

#include <cstdint>

class TSynchronizeCommand
{
public:
    static constexpr int Size = 108;

    bool Update = false;
    bool Read_Logs = false;
    bool Delete_After_Reading = false;
    int64_t Log_Count = 0;
    TDevice::TDeviceSynchronizeCommandParam Param = TDevice::dcNone;
    TRelayTriggers Relay_Triggers;

    TBytes Encode() const;
    // A shorter form reads as zero where it ends.
    void Decode(const TBytes& Data);
};
