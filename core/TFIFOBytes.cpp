/*
 * Writes typed values one after another into FBuffer and reads them back from FHead. Every append
 * ends in addInt or add, every take in takeInt or take. No type marks are stored, so a reader has
 * to take the fields in the order and widths in which they were written.
 */
#include "core/TFIFOBytes.h"

#include "core/Ansi.h"
#include "core/tarnBytes.h"

void TFIFOBytes::clear()
{
    FBuffer.clear();
    FHead = 0;
}

// Erases only when at least half of the array has been taken, which keeps the moving cheap: with
// 10 bytes held, FHead 5 shifts the other 5 down, while FHead 4 leaves everything in place.
void TFIFOBytes::compact()
{
    // Drop what was taken before the array grows again.
    if (FHead > 0 && FHead * 2 >= FBuffer.size()) {
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + ptrdiff_t(FHead));
        FHead = 0;
    }
}

void TFIFOBytes::add(const TBytes& b)
{
    compact();
    tarnBytes::AddBytes(FBuffer, b);
}

// The bytes tarnBytes::Sayisal_Veri(v, W, false) gives, without an array of their own:
// a structured value is written one field at a time.
void TFIFOBytes::addInt(uint64_t v, int W)
{
    compact();
    // Only the low W bytes are written. A negative number arrives sign-extended and keeps its
    // two's complement form: AddInt16(-2) stores FF FE, which GetInt16 turns back into -2 through
    // uint16_t.
    for (int k = W - 1; k >= 0; --k)
        FBuffer.push_back(uint8_t(v >> (8 * k)));
}

// n must not exceed Size(), as nothing is checked here; the callers limit it with std::min.
TBytes TFIFOBytes::take(size_t n)
{
    TBytes out(FBuffer.begin() + ptrdiff_t(FHead), FBuffer.begin() + ptrdiff_t(FHead + n));
    FHead += n;
    if (FHead == FBuffer.size())
        clear();
    return out;
}

bool TFIFOBytes::takeInt(int W, uint64_t& v)
{
    if (Size() < W) {
        // Dropping the remainder makes the following takes give defaults too, instead of reading
        // from the middle of a broken field.
        clear();
        return false;
    }
    v = 0;
    for (int k = 0; k < W; ++k)
        v = (v << 8) | FBuffer[FHead + size_t(k)];
    FHead += size_t(W);
    if (FHead == FBuffer.size())
        clear();
    return true;
}

void TFIFOBytes::AddByte(uint8_t AValue) { addInt(AValue, 1); }
void TFIFOBytes::AddBool(bool AValue) { addInt(AValue ? 1 : 0, 1); }
void TFIFOBytes::AddInt8(int8_t AValue) { addInt(uint64_t(int64_t(AValue)), 1); }
void TFIFOBytes::AddInt16(int16_t AValue) { addInt(uint64_t(int64_t(AValue)), 2); }
void TFIFOBytes::AddInt32(int32_t AValue) { addInt(uint64_t(int64_t(AValue)), 4); }
void TFIFOBytes::AddUInt32(uint32_t AValue) { addInt(AValue, 4); }
void TFIFOBytes::AddInt64(int64_t AValue) { addInt(uint64_t(AValue), 8); }

void TFIFOBytes::AddString(const QString& AValue)
{
    AddBytes(Ansi::Encode(AValue));
}

void TFIFOBytes::AddBytes(const TBytes& AValue)
{
    AddInt32(int32_t(AValue.size()));
    add(AValue);
}

uint8_t TFIFOBytes::GetByte(uint8_t Default)
{
    uint64_t v;
    return takeInt(1, v) ? uint8_t(v) : Default;
}

int8_t TFIFOBytes::GetInt8(int8_t Default)
{
    uint64_t v;
    return takeInt(1, v) ? int8_t(uint8_t(v)) : Default;
}

bool TFIFOBytes::GetBool(bool Default)
{
    uint64_t v;
    return takeInt(1, v) ? v != 0 : Default;
}

int16_t TFIFOBytes::GetInt16(int16_t Default)
{
    uint64_t v;
    return takeInt(2, v) ? int16_t(uint16_t(v)) : Default;
}

int32_t TFIFOBytes::GetInt32(int32_t Default)
{
    uint64_t v;
    return takeInt(4, v) ? int32_t(uint32_t(v)) : Default;
}

uint32_t TFIFOBytes::GetUInt32(uint32_t Default)
{
    uint64_t v;
    return takeInt(4, v) ? uint32_t(v) : Default;
}

int64_t TFIFOBytes::GetInt64(int64_t Default)
{
    uint64_t v;
    return takeInt(8, v) ? int64_t(v) : Default;
}

QString TFIFOBytes::GetString(const QString& Default)
{
    // A missing, zero or negative length gives Default. A length beyond the end is cut to what is
    // left: 10 announced with 4 bytes held decodes those 4.
    int32_t n = GetInt32(0);
    if (n < 1)
        return Default;
    return Ansi::Decode(take(std::min(size_t(n), size_t(Size()))));
}

TBytes TFIFOBytes::GetBytes()
{
    int32_t n = GetInt32(0);
    if (n < 1)
        return {};
    return take(std::min(size_t(n), size_t(Size())));
}

TBytes TFIFOBytes::GetBytes(int Bytes_Count)
{
    if (Bytes_Count < 1)
        return {};
    return take(std::min(size_t(Bytes_Count), size_t(Size())));
}

TBytes TFIFOBytes::ToBytes() const
{
    // Copies the unread part only and leaves the queue as it is.
    return TBytes(FBuffer.begin() + ptrdiff_t(FHead), FBuffer.end());
}

QString TFIFOBytes::ToString(bool Hex, const QString& Ayirici) const
{
    return tarnBytes::ToString(ToBytes(), Hex, Ayirici, false);
}

void TFIFOBytes::WriteBuffer(const TBytes& ABytes)
{
    FBuffer = ABytes;
    // FHead belongs to the old array, so it must restart with the new one.
    FHead = 0;
}

void TFIFOBytes::FromBytes(const TBytes& ABytes, int ABytes_Pos, int Count)
{
    FBuffer = tarnBytes::GetBytes(ABytes, ABytes_Pos, Count);
    FHead = 0;
}
