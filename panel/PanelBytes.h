#pragma once
// Integers of the panel's records read from and written to byte buffers in place, with
// the rules of tarnBytes::Veri_Sayisal and Sayisal_Veri but no temporary arrays: records
// are decoded where they lie in a reply and frames are built into one buffer.
#include "core/Types.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace PanelBytes {

using TView = std::span<const uint8_t>;

// Size bytes at Pos; only the bytes inside Data count, as a shorter number (a record cut
// short reads what it holds, and nothing past its end).
inline uint64_t Get(TView Data, size_t Pos, unsigned Size, bool Little_Endian)
{
    if (Pos >= Data.size())
        return 0;
    const size_t n = Size < Data.size() - Pos ? Size : Data.size() - Pos;
    const uint8_t* p = Data.data() + Pos;
    uint64_t v = 0;
    if (Little_Endian)
        for (size_t k = n; k-- > 0;)
            v = (v << 8) | p[k];
    else
        for (size_t k = 0; k < n; ++k)
            v = (v << 8) | p[k];
    return v;
}

// Appends the Size low bytes of Value (at most 8).
inline void Put(TBytes& Out, uint64_t Value, unsigned Size, bool Little_Endian)
{
    const size_t at = Out.size();
    Out.resize(at + Size);
    uint8_t* p = Out.data() + at;
    for (unsigned k = 0; k < Size; ++k)
        p[Little_Endian ? k : Size - 1 - k] = uint8_t(Value >> (8 * k));
}

// Reads fields one after another from a position that moves on.
class TReader
{
public:
    TReader(TView Data, size_t& Pos) : FData(Data), FPos(Pos) {}
    uint64_t BE(unsigned Size) { return Next(Size, false); }
    uint64_t LE(unsigned Size) { return Next(Size, true); }
    // Up to Size bytes in place (fewer at the end of the data), skipping Size.
    TView Bytes(size_t Size)
    {
        const size_t at = FPos < FData.size() ? FPos : FData.size();
        FPos += Size;
        return FData.subspan(at, Size < FData.size() - at ? Size : FData.size() - at);
    }

private:
    uint64_t Next(unsigned Size, bool Little_Endian)
    {
        const uint64_t v = Get(FData, FPos, Size, Little_Endian);
        FPos += Size;
        return v;
    }
    TView FData;
    size_t& FPos;
};

} // namespace PanelBytes
