#include "core/TFIFOBits.h"
#include "tests/core/TestBytes.h"

#include <gtest/gtest.h>

namespace {

// Runs f and gives the message of the EFIFOBitsError it throws ("" when none).
template <class F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const EFIFOBitsError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(TFIFOBits, PushFillsFromTheMostSignificantBit)
{
    TFIFOBits bits(3);
    bits.PushBits(0b101, 0, 2);
    TBytes b;
    bits.ReadBuffer(b);
    EXPECT_EQ(b, B({0xA0, 0, 0}));

    bits.PushBits(0x1FF, 0, 8); // crosses into the next byte
    bits.ReadBuffer(b);
    EXPECT_EQ(b, B({0xBF, 0xF0, 0}));

    bits.Clear();
    bits.Push(5); // any nonzero value is a 1
    bits.Push(0);
    bits.ReadBuffer(b);
    EXPECT_EQ(b, B({0x80, 0, 0}));
}

TEST(TFIFOBits, PopsInReverseOrder)
{
    TFIFOBits bits(4);
    bits.Push(1);
    bits.Push(0);
    bits.Push(1);
    bits.Push(1);
    EXPECT_EQ(bits.Pop(), 1);
    EXPECT_EQ(bits.Pop(), 1);
    EXPECT_EQ(bits.Pop(), 0);
    EXPECT_EQ(bits.Pop(), 1);

    struct Case { uint64_t value; uint32_t width; };
    const Case cases[] = {{0b101, 3}, {0xABCD, 16}, {0x123456789ABCDEF0ull, 64}, {0x1FFFF, 17}, {0, 5}};
    for (const Case& c : cases) {
        TFIFOBits s(8);
        s.PushBits(c.value, 0, c.width - 1);
        uint64_t mask = c.width == 64 ? ~0ull : (1ull << c.width) - 1;
        EXPECT_EQ(s.PopUInt64(c.width), c.value & mask) << c.width;
    }
    // Only the low n bits come back.
    TFIFOBits s(2);
    s.PushBits(0xFF, 0, 3);
    EXPECT_EQ(s.PopUInt64(4), 0xFu);
    EXPECT_EQ(s.PopUInt64(0), 0u);
    s.PushBits(0xFF, 3, 1); // start above stop: nothing
    EXPECT_EQ(errorOf([&] { s.Pop(); }), QStringLiteral("FIFO bellek boş!"));
}

TEST(TFIFOBits, WriteBufferPopsFromTheLastByte)
{
    TFIFOBits bits(0);
    bits.WriteBuffer(B({0x80, 0x03}));
    // bit 0 of the last byte first, then its bits 1..7, then the byte before
    EXPECT_EQ(bits.PopUInt64(8), 0x03u);
    EXPECT_EQ(bits.Pop(), 0);
    EXPECT_EQ(bits.PopUInt64(7), 0x40u);
    EXPECT_EQ(errorOf([&] { bits.Pop(); }), QStringLiteral("FIFO bellek boş!"));
}

TEST(TFIFOBits, OverflowAndUnderflowErrors)
{
    TFIFOBits bits(1);
    for (int i = 0; i < 8; ++i)
        bits.Push(1);
    EXPECT_EQ(errorOf([&] { bits.Push(1); }), QStringLiteral("FIFO bellek taştı!"));
    TBytes b;
    bits.ReadBuffer(b);
    EXPECT_EQ(b, B({0xFF})); // the failed push changed nothing
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bits.Pop(), 1);
    EXPECT_EQ(errorOf([&] { bits.Pop(); }), QStringLiteral("FIFO bellek boş!"));

    TFIFOBits none(0);
    EXPECT_EQ(errorOf([&] { none.Push(0); }), QStringLiteral("FIFO bellek taştı!"));
    TFIFOBits negative(-4);
    EXPECT_EQ(errorOf([&] { negative.Push(0); }), QStringLiteral("FIFO bellek taştı!"));
}
