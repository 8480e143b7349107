#pragma once
// Constants shared by the panel link and the panel records.
#include "core/Types.h"

#include <array>
#include <cstdint>

struct PDevice_Const
{
    static constexpr uint32_t Command_TimeOut = 5000; // ms; also the TCP connect time-out
    static constexpr uint16_t Reserved_Frame_Word = 0;
    // 1 Jan 2001 00:00: the panel date base 1 Jan 2000 plus 31 622 400 seconds
    static constexpr int64_t Lifetime_Base_Seconds = 31622400;
    static constexpr TDateTime Lifetime_Base_Date = 36892.0;
    // where each month's 32 day positions begin in the 384-position holiday map
    static constexpr std::array<int, 12> Holiday_Month_Offsets = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352};
    // The most users and logs any panel is believed to hold, whatever its memory size says.
    static constexpr uint64_t Max_Panel_Users = 200000;
    static constexpr uint64_t Max_Panel_Logs = 1000000;
    // Records a panel may log between its count and the read that follows it: sixteen
    // readers at a passage a second each through the read's ten seconds of silence, and
    // more besides. A read without a count of its own is taken for its count and these.
    static constexpr uint64_t Log_Read_Margin = 256;
};
