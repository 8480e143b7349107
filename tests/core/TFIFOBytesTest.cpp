/*
 * Checks the byte queue from both ends: the exact bytes the Add calls append, then what the Get
 * calls return for complete, short and empty data. Numbers are stored big-endian, and strings and
 * byte arrays carry a four-byte length in front. Takes consume from the front, so they have to
 * follow the order of the appends. WriteBuffer and FromBytes replace the contents with raw bytes,
 * which lets the tests feed input that no Add call would produce.
 */
#include "core/TFIFOBytes.h"

#include "tests/core/TestBytes.h"

#include <gtest/gtest.h>

#include <functional>

TEST(TFIFOBytes, WrittenLayouts)
{
    struct Case { const char* name; std::function<void(TFIFOBytes&)> add; TBytes bytes; };
    // Lengths count encoded bytes: the two Turkish letters take one byte each, so their length is
    // 2. Negative numbers are two's complement. In the Int64 row, inverting the final 07 08 gives
    // F8 F7, and adding 1 turns the F7 into a second F8.
    const Case cases[] = {
        {"Int32 -2", [](TFIFOBytes& q) { q.AddInt32(-2); }, B({0xFF, 0xFF, 0xFF, 0xFE})},
        {"Int16 258", [](TFIFOBytes& q) { q.AddInt16(258); }, B({0x01, 0x02})},
        {"String AB", [](TFIFOBytes& q) { q.AddString("AB"); }, B({0, 0, 0, 2, 0x41, 0x42})},
        {"String empty", [](TFIFOBytes& q) { q.AddString(""); }, B({0, 0, 0, 0})},
        {"String Turkish", [](TFIFOBytes& q) { q.AddString(QStringLiteral("ığ")); }, B({0, 0, 0, 2, 0xFD, 0xF0})},
        {"Bytes", [](TFIFOBytes& q) { q.AddBytes(B({9, 8, 7})); }, B({0, 0, 0, 3, 9, 8, 7})},
        {"Byte Bool Int8", [](TFIFOBytes& q) { q.AddByte(0xAB); q.AddBool(true); q.AddBool(false); q.AddInt8(-1); }, B({0xAB, 1, 0, 0xFF})},
        {"UInt32", [](TFIFOBytes& q) { q.AddUInt32(0x80000001u); }, B({0x80, 0, 0, 1})},
        {"Int64", [](TFIFOBytes& q) { q.AddInt64(-0x0102030405060708LL); }, B({0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF8})},
    };
    for (const Case& c : cases) {
        TFIFOBytes q;
        c.add(q);
        EXPECT_EQ(q.ToBytes(), c.bytes) << c.name;
        EXPECT_EQ(q.Size(), int(c.bytes.size())) << c.name;
    }
}

TEST(TFIFOBytes, RoundTripInOrder)
{
    TFIFOBytes q;
    q.AddInt32(100);
    q.AddByte(7);
    q.AddInt16(-2);
    q.AddString(QStringLiteral("Kapı Şube"));
    q.AddInt64(INT64_MIN);
    q.AddBytes(B({1, 2}));
    q.AddUInt32(0xFFFFFFFFu);
    q.AddBool(true);
    q.AddInt8(-128);

    // Reading through a second queue shows that the bytes alone carry everything. The extreme
    // values, such as INT64_MIN and -128, would expose a lost or wrongly extended sign bit.
    TFIFOBytes r;
    r.WriteBuffer(q.ToBytes());
    EXPECT_EQ(r.GetInt32(), 100);
    EXPECT_EQ(r.GetByte(), 7);
    EXPECT_EQ(r.GetInt16(), -2);
    EXPECT_EQ(r.GetString(), QStringLiteral("Kapı Şube"));
    EXPECT_EQ(r.GetInt64(), INT64_MIN);
    EXPECT_EQ(r.GetBytes(), B({1, 2}));
    EXPECT_EQ(r.GetUInt32(), 0xFFFFFFFFu);
    EXPECT_TRUE(r.GetBool());
    EXPECT_EQ(r.GetInt8(), -128);
    EXPECT_EQ(r.Size(), 0);
}

TEST(TFIFOBytes, ShortMultiByteTakeReturnsDefaultAndEmpties)
{
    struct Case { const char* name; std::function<bool(TFIFOBytes&)> take; };
    // A single 0xFF cannot fill any of these types, nor the four length bytes of a string or
    // array. The defaults differ from -1 and 255, so a value built from the lone byte could not
    // pass for one.
    const Case cases[] = {
        {"Int16", [](TFIFOBytes& q) { return q.GetInt16(-7) == -7; }},
        {"Int32", [](TFIFOBytes& q) { return q.GetInt32(7) == 7; }},
        {"UInt32", [](TFIFOBytes& q) { return q.GetUInt32(7) == 7u; }},
        {"Int64", [](TFIFOBytes& q) { return q.GetInt64(7) == 7; }},
        {"String", [](TFIFOBytes& q) { return q.GetString("D") == "D"; }},
        {"Bytes", [](TFIFOBytes& q) { return q.GetBytes().empty(); }},
    };
    for (const Case& c : cases) {
        TFIFOBytes q;
        q.WriteBuffer(B({0xFF}));
        EXPECT_TRUE(c.take(q)) << c.name;
        EXPECT_EQ(q.Size(), 0) << c.name;
    }
    // Three bytes against an Int32 (and an Int64 against seven)
    TFIFOBytes q;
    // Both inputs are one byte short of the width, the closest case that must still fail and drop
    // what is there.
    q.WriteBuffer(B({1, 2, 3}));
    EXPECT_EQ(q.GetInt32(7), 7);
    EXPECT_EQ(q.Size(), 0);
    q.WriteBuffer(B({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(q.GetInt64(7), 7);
    EXPECT_EQ(q.Size(), 0);
}

TEST(TFIFOBytes, OneByteTakesOnEmptyQueue)
{
    TFIFOBytes q;
    EXPECT_EQ(q.GetByte(9), 9);
    EXPECT_EQ(q.GetInt8(-9), -9);
    EXPECT_TRUE(q.GetBool(true));
    q.AddByte(0);
    // The stored 0 must win over the default of true, which applies only when the queue is empty.
    EXPECT_TRUE(q.GetBool(true) == false);
}

TEST(TFIFOBytes, LengthPrefixedTakes)
{
    TFIFOBytes q;
    q.AddString("");
    q.AddByte(0x55);
    EXPECT_EQ(q.GetString("X"), "X"); // the four length bytes are consumed
    EXPECT_EQ(q.Size(), 1);
    EXPECT_EQ(q.GetByte(), 0x55);

    // A length of 10 with only 3 bytes behind it
    q.WriteBuffer(B({0, 0, 0, 10, 'a', 'b', 'c'}));
    // The length is cut to what is left, so 10 becomes 3 and the text is still returned.
    EXPECT_EQ(q.GetString(), "abc");
    EXPECT_EQ(q.Size(), 0);
    q.WriteBuffer(B({0, 0, 0, 10, 'a', 'b', 'c'}));
    EXPECT_EQ(q.GetBytes(), B({'a', 'b', 'c'}));

    // A negative length gives the default and removes only the length
    q.WriteBuffer(B({0xFF, 0xFF, 0xFF, 0xFE, 'z'}));
    // 0xFFFFFFFE reads as -2. Of the five bytes only the four of the length go, which leaves the
    // z.
    EXPECT_EQ(q.GetString("D"), "D");
    EXPECT_EQ(q.Size(), 1);

    q.WriteBuffer(B({1, 2, 3}));
    // An explicit count reads no length prefix. Zero takes nothing, and a count beyond the end
    // takes the rest, so 5 yields the one byte left.
    EXPECT_EQ(q.GetBytes(0), B({}));
    EXPECT_EQ(q.Size(), 3);
    EXPECT_EQ(q.GetBytes(2), B({1, 2}));
    EXPECT_EQ(q.GetBytes(5), B({3}));
    EXPECT_EQ(q.Size(), 0);
}

TEST(TFIFOBytes, GetInt16OfFFFE)
{
    TFIFOBytes q;
    q.WriteBuffer(B({0xFF, 0xFE}));
    EXPECT_EQ(q.GetInt16(), -2);
}

TEST(TFIFOBytes, BufferAccess)
{
    TFIFOBytes q;
    q.FromBytes(B({1, 2, 3, 4}), 1, 2);
    EXPECT_EQ(q.ToBytes(), B({2, 3}));
    // A count of 0 means everything from the start index on, here index 2 to the end.
    q.FromBytes(B({1, 2, 3, 4}), 2, 0);
    EXPECT_EQ(q.ToBytes(), B({3, 4}));
    EXPECT_EQ(q.ToString(true, " "), "03 04");
    q.WriteBuffer(B({0x41, 0x42}));
    EXPECT_EQ(q.ToString(false, "-"), "A-B");
    EXPECT_EQ(q.ToBytes(), B({0x41, 0x42})); // not consumed

    // Takes and appends interleave in order across the internal compaction.
    TFIFOBytes r;
    for (int i = 0; i < 1000; ++i) {
        r.AddInt32(i);
        r.AddInt32(i + 1);
        // The default -1 is never among the stored values, so an early empty queue cannot look
        // like a correct take.
        ASSERT_EQ(r.GetInt32(-1), i);
        ASSERT_EQ(r.GetInt32(-1), i + 1);
    }
    EXPECT_EQ(r.Size(), 0);
    // ... and with values still unread while the held bytes move
    TFIFOBytes s;
    const auto addPair = [&s](int i) { s.AddInt32(-i); s.AddByte(uint8_t(i)); };
    for (int i = 0; i < 10; ++i)
        addPair(i);
    for (int i = 0; i < 1000; ++i) {
        // One pair goes in and one comes out, so ten pairs stay unread throughout. The byte wraps
        // at 256 on both sides of the comparison.
        addPair(i + 10);
        ASSERT_EQ(s.GetInt32(1), -i);
        ASSERT_EQ(s.GetByte(), uint8_t(i));
    }
    EXPECT_EQ(s.Size(), 10 * 5);
}
