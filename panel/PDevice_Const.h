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

    // Ceilings of the panel facts: a fact beyond its ceiling is no panel's, and the facts
    // are refused as a lying reply is (see TReadDeviceCapacity::Within_Ceilings).
    // Bytes a record or block may carry beyond its layout at the panel's version: firmware
    // pads records for alignment and may add fields at their end. The largest step a
    // version made to one record was 21 bytes (the user name); this covers it three times
    // over, with padding to a 32-byte boundary besides.
    static constexpr uint32_t Record_Margin = 64;
    // Reader ports: the reader list's count item is one byte.
    static constexpr uint32_t Max_Panel_Readers = 255;
    // The memory of the largest panel believed to exist: the most users (Max_Panel_Users)
    // in the largest record of the largest model the station knows (16 readers at version
    // 1002 with names and lifetimes, 778 bytes: 156 MB) and the most logs
    // (Max_Panel_Logs) of 19 bytes (19 MB), rounded up. It also stands for the memory of a
    // panel whose facts give none.
    static constexpr uint64_t Max_Memory_Size = 256ull << 20;
};
