/*
 * Appends length-prefixed records to Buffer and reads them back in order. Push adds at the end
 * whatever Pos is, and Pop only moves Pos, so records stay in Buffer after they are read. The
 * typed pops are built on Pop and compare the delivered length with the width they expect.
 */
#include "core/TFIFOMini.h"

#include "core/tarnBytes.h"

#include <algorithm>

TFIFOMini::TFIFOMini(TBytes ABuffer, bool Copy) : Buffer(std::move(ABuffer))
{
}

void TFIFOMini::Push(const TBytes& Value)
{
    // The length field holds at most 65535; a longer record is cut there so the
    // form stays readable instead of desynchronising every record after it.
    size_t n = std::min<size_t>(Value.size(), 0xFFFF);
    tarnBytes::AddBytes(Buffer, tarnBytes::Sayisal_Veri(int64_t(n), 2, false));
    Buffer.insert(Buffer.end(), Value.begin(), Value.begin() + ptrdiff_t(n));
}

void TFIFOMini::Push_UInt64(uint64_t Value)
{
    Push(tarnBytes::Sayisal_Veri(int64_t(Value), 8, false));
}

void TFIFOMini::Push_Bool(bool Value)
{
    Push(tarnBytes::Mantiksal_Veri(Value));
}

uint16_t TFIFOMini::Pop(TBytes& Bytes)
{
    Bytes.clear();
    // Both length bytes must be present; a single leftover byte gives 0 and Pos stays put. The
    // 64-bit sum cannot wrap.
    if (Size() <= uint64_t(Pos) + 1)
        return 0;
    uint32_t n = uint32_t(tarnBytes::Veri_Sayisal(Buffer, int(Pos), 2, false));
    Pos += 2;
    if (n == 0)
        return 0;
    // A record cut off at the end delivers what remains: length 8 with 3 bytes left returns 3, so
    // Pop_UInt64 falls back to its default.
    if (uint64_t(Pos) + n > Size())
        n = Size() - Pos;
    Bytes.assign(Buffer.begin() + ptrdiff_t(Pos), Buffer.begin() + ptrdiff_t(Pos + n));
    Pos += n;
    return uint16_t(n);
}

uint64_t TFIFOMini::popInt(unsigned width, uint64_t Default_Value)
{
    TBytes b;
    if (Pop(b) != width)
        return Default_Value;
    return uint64_t(tarnBytes::Veri_Sayisal(b, 0, uint8_t(width), false));
}

uint64_t TFIFOMini::Pop_UInt64(uint64_t Default_Value) { return popInt(8, Default_Value); }
uint32_t TFIFOMini::Pop_UInt32(uint32_t Default_Value) { return uint32_t(popInt(4, Default_Value)); }
uint8_t TFIFOMini::Pop_UInt8(uint8_t Default_Value) { return uint8_t(popInt(1, Default_Value)); }

bool TFIFOMini::Pop_Bool(bool Default_Value)
{
    TBytes b;
    if (Pop(b) != 1)
        return Default_Value;
    return b[0] != 0;
}
