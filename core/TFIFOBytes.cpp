#include "core/TFIFOBytes.h"

#include "core/Ansi.h"
#include "core/tarnBytes.h"

void TFIFOBytes::clear()
{
    FBuffer.clear();
    FHead = 0;
}

void TFIFOBytes::add(const TBytes& b)
{
    // Drop what was taken before the array grows again.
    if (FHead > 0 && FHead * 2 >= FBuffer.size()) {
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + ptrdiff_t(FHead));
        FHead = 0;
    }
    tarnBytes::AddBytes(FBuffer, b);
}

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
        clear();
        return false;
    }
    v = uint64_t(tarnBytes::Veri_Sayisal(take(size_t(W)), 0, uint8_t(W), false));
    return true;
}

void TFIFOBytes::AddByte(uint8_t AValue) { add({AValue}); }
void TFIFOBytes::AddBool(bool AValue) { add(tarnBytes::Mantiksal_Veri(AValue)); }
void TFIFOBytes::AddInt8(int8_t AValue) { add(tarnBytes::Sayisal_Veri(AValue, 1, false)); }
void TFIFOBytes::AddInt16(int16_t AValue) { add(tarnBytes::Sayisal_Veri(AValue, 2, false)); }
void TFIFOBytes::AddInt32(int32_t AValue) { add(tarnBytes::Sayisal_Veri(AValue, 4, false)); }
void TFIFOBytes::AddUInt32(uint32_t AValue) { add(tarnBytes::Sayisal_Veri(AValue, 4, false)); }
void TFIFOBytes::AddInt64(int64_t AValue) { add(tarnBytes::Sayisal_Veri(AValue, 8, false)); }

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
    return Size() < 1 ? Default : take(1)[0];
}

int8_t TFIFOBytes::GetInt8(int8_t Default)
{
    return Size() < 1 ? Default : int8_t(take(1)[0]);
}

bool TFIFOBytes::GetBool(bool Default)
{
    return Size() < 1 ? Default : take(1)[0] != 0;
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
    return TBytes(FBuffer.begin() + ptrdiff_t(FHead), FBuffer.end());
}

QString TFIFOBytes::ToString(bool Hex, const QString& Ayirici) const
{
    return tarnBytes::ToString(ToBytes(), Hex, Ayirici, false);
}

void TFIFOBytes::WriteBuffer(const TBytes& ABytes)
{
    FBuffer = ABytes;
    FHead = 0;
}

void TFIFOBytes::FromBytes(const TBytes& ABytes, int ABytes_Pos, int Count)
{
    FBuffer = tarnBytes::GetBytes(ABytes, ABytes_Pos, Count);
    FHead = 0;
}
