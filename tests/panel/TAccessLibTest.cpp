/*
 * Checks the access tables the panel library builds before sending them: hour windows, time codes,
 * holidays, doors, time zones and access groups. Most tests fill an object, encode it and compare
 * the bytes as hex text, with facts from PanelTestUtil.h choosing the panel version. The layouts
 * change at versions 800, 900 and 991, so the tests take a version on either side of each step.
 * The collecting lists are tested for the index they return, since an equal entry must give back
 * the index of the first one.
 */
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"

#include <gtest/gtest.h>

using TAccessLib = TPDeviceLib::TAccessLib;

namespace
{
struct THourWindow
{
    // Plain ints, so the expected values can be written without casts and compared with the zone's
    // byte fields.
    int H1, M1, H2, M2;
};

THourWindow times(const TAccessLib::THourZone& z) { return {z.Hour1, z.Min1, z.Hour2, z.Min2}; }

bool operator==(const THourWindow& a, const THourWindow& b)
{
    return a.H1 == b.H1 && a.M1 == b.M1 && a.H2 == b.H2 && a.M2 == b.M2;
}
} // namespace

TEST(THourZone, FromMinutes)
{
    // Minutes are counted from midnight: 480 to 1020 is 08:00 to 17:00, and 1440 is allowed as an
    // end. A limit above 255 is cut to 255. An empty or out-of-range window becomes four times 255
    // with limit 0, whatever limit was passed.
    struct Case
    {
        int Begin, End, Limit;
        THourWindow Want;
        int WantLimit;
    } cases[] = {
        {480, 1020, 300, {8, 0, 17, 0}, 255},
        {0, 1440, 1, {0, 0, 24, 0}, 1},
        {615, 616, 255, {10, 15, 10, 16}, 255},
        {600, 600, 1, {255, 255, 255, 255}, 0},
        {0, 0, 1, {255, 255, 255, 255}, 0},
        {1440, 1441, 1, {255, 255, 255, 255}, 0},
        {-1, 60, 1, {255, 255, 255, 255}, 0},
    };
    for (const Case& c : cases)
    {
        TAccessLib::THourZone z;
        z.FromMinutes(c.Begin, c.End, c.Limit);
        EXPECT_TRUE(times(z) == c.Want) << c.Begin << "-" << c.End;
        EXPECT_EQ(z.AccessLimit, c.WantLimit) << c.Begin << "-" << c.End;
    }
}

TEST(THourZone, AssignCorrectsTheWindow)
{
    struct Case
    {
        THourWindow In, Want;
    } cases[] = {
        {{18, 0, 7, 0}, {7, 0, 18, 0}},          // end before begin: swapped
        {{9, 0, 0, 0}, {9, 0, 24, 0}},           // midnight end is the day's end
        {{9, 30, 9, 30}, {255, 255, 255, 255}},  // empty window
        {{24, 0, 10, 0}, {255, 255, 255, 255}},  // begin hour out of range
        {{8, 60, 10, 0}, {255, 255, 255, 255}},
        {{8, 0, 24, 0}, {8, 0, 24, 0}},
    };
    for (const Case& c : cases)
    {
        TAccessLib::THourZone src;
        src.Hour1 = uint8_t(c.In.H1), src.Min1 = uint8_t(c.In.M1), src.Hour2 = uint8_t(c.In.H2),
        src.Min2 = uint8_t(c.In.M2);
        src.AccessLimit = 3;
        src.Relays.Set_Items(2, true);
        TAccessLib::THourZone z;
        z.Assign(src);
        EXPECT_TRUE(times(z) == c.Want) << c.In.H1 << ":" << c.In.M1 << "-" << c.In.H2 << ":" << c.In.M2;
        // Relay numbers start at 1 and relay n is bit n - 1, so relay 2 encodes as 2. Correcting
        // the window leaves the relays as they were.
        EXPECT_EQ(z.Relays.Encode(), 2u);
    }
}

TEST(TTimeZoneCodes, AddCollectsEqualCodesOnce)
{
    TAccessLib::TTimeZoneCodes codes;
    TAccessLib::TTimeZoneCode empty;
    EXPECT_EQ(codes.Add(empty), -1);
    // A code has five hour windows, 0 to 4; an index past them gives null.
    EXPECT_EQ(empty.HourZone(5), nullptr);

    TAccessLib::TTimeZoneCode a, b;
    a.HourZone(0)->FromMinutes(480, 1020, 2);
    b.HourZone(1)->FromMinutes(480, 1020, 2);
    EXPECT_EQ(codes.Add(a), 0);
    EXPECT_EQ(codes.Add(b), 1); // same window in another slot is another code
    // relays are not part of equality; the later copy replaces the entry
    a.HourZone(0)->Relays.Set_Items(5, true);
    // Since a still equals the stored entry, its index 0 comes back and the count stays at 2,
    // while the new relay 5, bit 4 or 0x10, is found in the stored copy.
    EXPECT_EQ(codes.Add(a), 0);
    EXPECT_EQ(codes.Count(), 2);
    EXPECT_EQ(codes[0]->HourZone(0)->Relays.Encode(), 0x10u);
}

TEST(TTimeZoneCode, PanelItemPerVersion)
{
    TAccessLib::TTimeZoneCode c;
    c.HourZone(0)->FromMinutes(480, 1020, 7);
    c.HourZone(0)->Relays.Set_Items(1, true);
    c.HourZone(0)->Relays.Set_Items(10, true);
    const uint32_t relayOption = uint32_t(TPDeviceLib::TSystemProperty::spHourZoneRelay);
    // Below 800 a window is four bytes, five windows making 20. An unused window is filled with
    // FF.
    EXPECT_EQ(ToHexText(c.Encode(Facts(799))),
              "08 00 11 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    // From 800 the access limit follows each window, giving 25 bytes. An unused window carries
    // limit 0, not FF.
    EXPECT_EQ(ToHexText(c.Encode(Facts(800))),
              "08 00 11 00 07 FF FF FF FF 00 FF FF FF FF 00 FF FF FF FF 00 FF FF FF FF 00");
    // the relay option matters only from 991
    EXPECT_EQ(c.Encode(Facts(990, 4, relayOption)).size(), 25u);
    EXPECT_EQ(c.Encode(Facts(991)).size(), 25u);
    // With the option, two relay bytes follow the limit, 35 bytes in all. Relays 1 and 10 are bits
    // 0 and 9, so 0x0201, sent high byte first.
    EXPECT_EQ(ToHexText(c.Encode(Facts(991, 4, relayOption))),
              "08 00 11 00 07 02 01 FF FF FF FF 00 00 00 FF FF FF FF 00 00 00 FF FF FF FF 00 00 00 "
              "FF FF FF FF 00 00 00");
}

TEST(THolidayDays, EncodeAndDecode)
{
    TAccessLib::THolidayDays days;
    days.Decode(Hex("01 01 04 17 0C")); // a trailing odd byte is no day
    ASSERT_EQ(days.Count(), 2);
    EXPECT_EQ(days[1]->Month, 4);
    EXPECT_EQ(days[1]->Day, 23);
    EXPECT_EQ(ToHexText(days.Encode()), "01 01 04 17");
    days.Decode(TBytes{});
    EXPECT_EQ(days.Count(), 0);
}

TEST(THolidayGroup, DayMap)
{
    TAccessLib::THolidayGroup g;
    g.TimeZoneCodeId = 3;
    g.HolidayDays.Decode(Hex("01 01 0C 1F 02 1D 00 05 0D 01 03 00 03 20"));
    const TBytes item = g.Encode();
    // Two bytes of time code, high byte first, then 48 bytes of map: 32 bits for each of 12
    // months. The bit is (month - 1) * 32 + day - 1, counted from the top bit of the first byte.
    // For 29 February that is 32 + 28 = 60: byte 7, mask 0x80 >> 4 = 0x08.
    ASSERT_EQ(item.size(), 50u);
    TBytes want(50, 0);
    want[1] = 3;
    want[2] = 0x80;              // 1 January: bit 0
    want[2 + 4 + 3] = 0x08;      // 29 February: bit 60
    want[2 + 47] = 0x02;         // 31 December: bit 382
    EXPECT_EQ(ToHexText(item), ToHexText(want)); // month 0 or 13, day 0 or 32 are left out
}

TEST(THolidayGroups, AddCollectsEqualGroupsOnce)
{
    TAccessLib::THolidayGroups groups;
    TAccessLib::THolidayGroup a, b, c;
    a.TimeZoneCodeId = 2;
    a.HolidayDays.Decode(Hex("01 01 04 17"));
    b.Assign(a);
    b.TimeZoneCodeId = 3;
    c.Assign(a);
    c.HolidayDays.Decode(Hex("04 17 01 01")); // same days in another order
    EXPECT_EQ(groups.Add(a), 0);
    EXPECT_EQ(groups.Add(b), 1);
    // Day order counts in equality, so the same two days the other way round make a third group.
    EXPECT_EQ(groups.Add(c), 2);
    TAccessLib::THolidayGroup again;
    again.Assign(a);
    EXPECT_EQ(groups.Add(again), 0);
    EXPECT_EQ(groups.Count(), 3);
}

TEST(TDoorZone, LeavesOutDoorsBeyondThePanelsReaders)
{
    TAccessLib::TDoorZone zone;
    for (uint8_t n : {1, 8, 9})
    {
        TAccessLib::TDoor* d = zone.Add();
        d->Door_Num = n;
        d->AntiPassback = 2;
        d->Time_Limitation = 0x0102;
        d->Credit_Usage = n == 8;
    }
    // A count byte, then five bytes for each door: number, anti-passback, time limit high byte
    // first, credit. At 899 door 9 is left out although 16 readers are given; from 900 the reader
    // count alone decides.
    EXPECT_EQ(ToHexText(zone.Encode(Facts(899, 16))), "02 01 02 01 02 00 08 02 01 02 01");
    EXPECT_EQ(ToHexText(zone.Encode(Facts(900, 4))), "01 01 02 01 02 00");
    EXPECT_EQ(zone.Encode(Facts(900, 16)).size(), 16u);
}

TEST(TTimeZones, ItemAndCollecting)
{
    TAccessLib::TTimeZone t;
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(uint16_t(t.Get_TimeZoneCode(8)), 65535);
    t.Set_TimeZoneCode(8, 4); // no door-zone id through the code index
    EXPECT_TRUE(t.IsEmpty());
    t.Set_TimeZoneCode(0, 1);
    t.Holiday_TimeZoneCode() = 0x0203;
    t.Sunday_DoorZoneCode() = 5;
    // Eight time codes, then eight door-zone codes, two bytes each with the high byte first. The
    // holiday is the last of its eight and Sunday the one before it. Codes not set go out as FF
    // FF.
    EXPECT_EQ(ToHexText(t.Encode()), "00 01 FF FF FF FF FF FF FF FF FF FF FF FF 02 03 "
                                     "FF FF FF FF FF FF FF FF FF FF FF FF 00 05 FF FF");

    TAccessLib::TTimeZones zones;
    EXPECT_EQ(zones.Add(TAccessLib::TTimeZone{}), -1);
    EXPECT_EQ(zones.Add(t), 0);
    TAccessLib::TTimeZone u = t;
    u.Sunday_DoorZoneCode() = 6; // door zones count in equality
    EXPECT_EQ(zones.Add(u), 1);
    EXPECT_EQ(zones.Add(t), 0);
}

TEST(TAccessGroups, AddKeepsCodeOrder)
{
    TAccessLib::TAccessGroups groups;
    EXPECT_EQ(groups.Add(-1), nullptr);
    // The codes come in mixed order, so new ones have to be placed in front, in the middle and at
    // the end.
    for (int code : {7, 3, 5, 9, 4, 6, 8})
        ASSERT_NE(groups.Add(code), nullptr);
    TAccessLib::TAccessGroup* five = groups.Add(5);
    EXPECT_EQ(five->GroupCode, 5);
    EXPECT_EQ(groups.Add(5), five);
    EXPECT_EQ(groups.Add(3), groups.First());
    EXPECT_EQ(groups.Add(9), groups.Last());
    std::vector<int> order;
    for (int i = 0; i < groups.Count(); ++i)
        order.push_back(groups[i]->GroupCode);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(five->AccessMethod, TAccessLib::pamContinuous);
    EXPECT_EQ(five->Get_TimeZone(7), -1);
}

TEST(TAccessGroup, PanelItemPerVersion)
{
    TAccessLib::TAccessGroup g;
    g.GroupCode = 0x01020304;
    g.AccessMethod = TAccessLib::pamForbidden;
    g.Set_TimeZone(0, 2);
    g.Set_TimeZone(8, 9); // out of range, ignored
    // The method byte and eight two-byte time zones make 17 bytes. From 900 the four-byte group
    // code goes in front, making 21.
    EXPECT_EQ(ToHexText(g.Encode(Facts(899))), "01 00 02 FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    EXPECT_EQ(ToHexText(g.Encode(Facts(900))), "01 02 03 04 01 00 02 FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
}
