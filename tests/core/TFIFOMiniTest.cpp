/*
 * Checks a queue of records, each a two-byte big-endian length followed by that many bytes. Pops
 * move Pos forward over Buffer, so Pos shows what a pop consumed. A typed pop wants a record of
 * exactly its own width and otherwise returns the caller's default.
 */
#include "core/TFIFOMini.h"
#include "tests/core/TestBytes.h"

#include <gtest/gtest.h>

TEST(TFIFOMini, RecordLayouts)
{
    TFIFOMini m;
    m.Push(B({0xAA, 0xBB}));
    m.Push_UInt64(0x0102030405060708ull);
    m.Push_Bool(true);
    m.Push(B({}));
    EXPECT_EQ(m.Buffer, B({0, 2, 0xAA, 0xBB, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 1, 0, 0}));
    // Four records with two length bytes each: 4 + 10 + 3 + 2 = 19.
    EXPECT_EQ(m.Size(), 19u);

    TBytes b;
    EXPECT_EQ(m.Pop(b), 2);
    EXPECT_EQ(b, B({0xAA, 0xBB}));
    EXPECT_EQ(m.Pop_UInt64(), 0x0102030405060708ull);
    EXPECT_TRUE(m.Pop_Bool(false));
    EXPECT_EQ(m.Pop(b), 0); // empty record
    EXPECT_EQ(m.Pos, 19u);
    EXPECT_EQ(m.Pop_UInt8(5), 5); // nothing left
}

TEST(TFIFOMini, ShortData)
{
    TBytes b = B({9});
    TFIFOMini one(B({0x00}), true);
    // One byte cannot hold a length, so Pos stays put, yet the old content of b is still cleared.
    EXPECT_EQ(one.Pop(b), 0);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(one.Pos, 0u);

    // Length 5 with two bytes behind it: those two.
    TFIFOMini cut(B({0, 5, 1, 2}), false);
    EXPECT_EQ(cut.Pop(b), 2);
    EXPECT_EQ(b, B({1, 2}));
    EXPECT_EQ(cut.Pos, 4u);

    TFIFOMini empty(TBytes{}, true);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.Pop_UInt32(77), 77u);
}

TEST(TFIFOMini, TypedPopOfWrongLengthConsumesTheRecord)
{
    TFIFOMini m;
    m.Push_UInt64(42);
    m.Push(B({0, 0, 0, 9}));
    m.Push(B({3}));
    m.Push(B({0, 0}));
    EXPECT_EQ(m.Pop_UInt32(7), 7u); // record of 8
    // The mismatched record is skipped whole, 2 + 8 bytes, so the next pop starts on a length.
    EXPECT_EQ(m.Pos, 10u);
    EXPECT_EQ(m.Pop_UInt32(7), 9u);
    EXPECT_EQ(m.Pop_UInt8(0), 3);
    EXPECT_TRUE(m.Pop_Bool(true)); // record of 2: default
    EXPECT_EQ(m.Pos, m.Size());
}

TEST(TFIFOMini, CopyKeepsItsOwnBuffer)
{
    TBytes src = B({0, 1, 7});
    TFIFOMini m(src, true);
    src[2] = 8;
    EXPECT_EQ(m.Pop_UInt8(), 7);
}

TEST(TFIFOMini, OverlongRecordIsCutAtTheLengthFieldsLimit)
{
    // The later records stay readable.
    TFIFOMini m;
    m.Push(TBytes(70000, 0x11));
    m.Push_Bool(true);
    TBytes b;
    // The 4465 bytes over the limit are dropped at the push, so the Bool record starts at 65537.
    EXPECT_EQ(m.Pop(b), 65535);
    EXPECT_EQ(b, TBytes(65535, 0x11));
    EXPECT_TRUE(m.Pop_Bool(false));
}
