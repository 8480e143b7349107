/*
 * Packs single bits into a fixed byte array. Stack names the next free bit: Push writes there and
 * then advances, while Pop steps back first and then reads. PushBits and PopUInt64 are loops over
 * these two.
 */
#include "core/TFIFOBits.h"

TFIFOBits::TFIFOBits(int Buf_Size)
{
    FBMInfo.Size = Buf_Size < 0 ? 0 : uint32_t(Buf_Size);
    Clear();
}

void TFIFOBits::Clear()
{
    FBMInfo.Buffer.assign(FBMInfo.Size, 0);
    FBMInfo.Stack = TBMBitInfo{};
}

void TFIFOBits::Push(uint64_t ABit)
{
    TBMBitInfo& s = FBMInfo.Stack;
    if (uint64_t(s.BitCount) >= 8ull * FBMInfo.Size)
        throw EFIFOBitsError(QStringLiteral("FIFO bellek taştı!"));
    uint8_t mask = uint8_t(1u << s.BitPointer);
    uint8_t& b = FBMInfo.Buffer[s.BytePointer];
    b = ABit ? uint8_t(b | mask) : uint8_t(b & ~mask);
    ++s.BitCount;
    if (s.BitPointer == 0) {
        ++s.BytePointer;
        s.BitPointer = 7;
    } else {
        --s.BitPointer;
    }
}

uint8_t TFIFOBits::Pop()
{
    TBMBitInfo& s = FBMInfo.Stack;
    if (s.BitCount == 0)
        throw EFIFOBitsError(QStringLiteral("FIFO bellek boş!"));
    if (s.BitPointer == 7) {
        --s.BytePointer;
        s.BitPointer = 0;
    } else {
        ++s.BitPointer;
    }
    --s.BitCount;
    return uint8_t((FBMInfo.Buffer[s.BytePointer] >> s.BitPointer) & 1);
}

void TFIFOBits::PushBits(uint64_t Value, uint32_t StartBit, uint32_t StopBit)
{
    if (StartBit > StopBit)
        return;
    // The highest bit goes in first, so PopUInt64 of the same width restores the number: 6 is
    // pushed as 1, 1, 0 and popped as 0, 1, 1. The 64-bit counter keeps StopBit + 1 from wrapping,
    // and positions from 64 up push 0.
    for (uint64_t i = StopBit + 1ull; i-- > StartBit;)
        Push(i < 64 ? (Value >> i) & 1 : 0);
}

uint64_t TFIFOBits::PopUInt64(uint32_t PopBitSize)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < PopBitSize && i < 64; ++i)
        v |= uint64_t(Pop()) << i;
    return v;
}

void TFIFOBits::WriteBuffer(const TBytes& B)
{
    FBMInfo.Buffer = B;
    // The capacity becomes the length of B.
    FBMInfo.Size = uint32_t(B.size());
    FBMInfo.Stack.BytePointer = uint32_t(B.size());
    FBMInfo.Stack.BitPointer = 7;
    FBMInfo.Stack.BitCount = 8 * uint32_t(B.size());
}

void TFIFOBits::ReadBuffer(TBytes& B) const
{
    B = FBMInfo.Buffer;
}
