/*
 * Checks the byte layouts and list rules of relay masks, timed relay windows, weekly schedules,
 * relay triggers and group access zones. Most tests fill an object, encode it, compare the bytes
 * with a written-out hex string and decode them into a second object. Windows sit in a day and
 * days in a week of seven, and the two levels have different encodings: four packed bytes per
 * window on the wire, 20 bytes per window in the stored week. Some calls reorder or refill what
 * they are called on, so the order of steps inside a test matters.
 */
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"
#include "panel/TRelayTriggers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using TRelayLib = TPDeviceLib::TRelayLib;

TEST(TRelays, MaskPutsRelayNInBitNMinusOne)
{
    // Relay n is bit n - 1 of a 16-bit mask: relay 1 gives 0x0001 and relay 16 gives 0x8000,
    // together 0x8001.
    TPDeviceLib::TRelays r;
    r.Set_Items(1, true);
    r.Set_Items(16, true);
    EXPECT_EQ(r.Encode(), 0x8001u);
    TPDeviceLib::TRelays d;
    d.Decode(0x8001);
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(d.Get_Items(n), n == 1 || n == 16) << n;
    // relays outside 1..16 neither read nor write memory
    d.Set_Items(0, true);
    d.Set_Items(17, true);
    EXPECT_FALSE(d.Get_Items(17));
    EXPECT_EQ(d.Encode(), 0x8001u);
}

TEST(TRelays, ToStringListsSetRelays)
{
    TPDeviceLib::TRelays r;
    r.Set_Items(1, true);
    r.Set_Items(3, true);
    r.Set_Items(16, true);
    // The first argument is the highest relay to list, so 4 leaves out relay 16. Both 0 and 99
    // fall outside 1..16 and leave nothing out.
    EXPECT_EQ(r.ToString(4, QString::fromUtf8("Röle")), QString::fromUtf8("Röle1, Röle3"));
    EXPECT_EQ(r.ToString(0, "R"), "R1, R3, R16");
    EXPECT_EQ(r.ToString(99, "R"), "R1, R3, R16");
}

TEST(TRelayInfo, WireWindowRoundTrip)
{
    TRelayLib::TRelayInfo w;
    // The hours sit in the low bits of their bytes: 0x48 is 0x40 + 8 and 0x91 is 0x80 + 17. The
    // extra 0x40 and 0x80 come from relay 5; 1E and 2D are the minutes 30 and 45.
    w.Hour1 = 8, w.Min1 = 30, w.Hour2 = 17, w.Min2 = 45, w.Relay = 5;
    TBytes b;
    w.EncodeWire(b);
    EXPECT_EQ(b, Hex("48 1E 91 2D"));
    TRelayLib::TRelayInfo r;
    r.DecodeWire(b.data());
    EXPECT_EQ(r.BeginTime_ToString(), "08:30");
    EXPECT_EQ(r.EndTime_ToString(), "17:45");
    EXPECT_EQ(r.Relay, 5);

    TBytes cleared;
    TRelayLib::TRelayInfo().EncodeWire(cleared);
    EXPECT_EQ(cleared, Hex("FF FF FF FF"));
}

TEST(TRelayInfo, TimeTexts)
{
    TRelayLib::TRelayInfo w;
    // A new window holds hour 255, which shows as 25: the text of an unused window is not a time.
    EXPECT_EQ(w.BeginTime_ToString(), "25:25");
    w.BeginTime_FromString("7");
    EXPECT_EQ(w.BeginTime_ToString(), "07:00");
    // Parts that are not numbers become 0 instead of leaving the old value in place.
    w.EndTime_FromString("x:y");
    EXPECT_EQ(w.EndTime_ToString(), "00:00");
    // 17 is still accepted from text although the wire has four bits for the relay; 18 turns into
    // 0, which means no relay.
    w.Relay_Num_FromString("17");
    EXPECT_EQ(w.Relay, 17);
    w.Relay_Num_FromString("18");
    EXPECT_EQ(w.Relay, 0);
}

TEST(TRelayInfo, IsCorrectSwapsReversedWindow)
{
    TRelayLib::TRelayInfo w;
    // IsCorrect is a check with a side effect: 18:00-07:00 is turned into 07:00-18:00 before it is
    // judged.
    w.Hour1 = 18, w.Min1 = 0, w.Hour2 = 7, w.Min2 = 0, w.Relay = 1;
    EXPECT_TRUE(w.IsCorrect());
    EXPECT_EQ(w.BeginTime_ToString(), "07:00");
    // The swap left 18:00 as the end, so the end is set back to 07:00 to get a window of no
    // length.
    w.Hour2 = 7, w.Min2 = 0;
    EXPECT_FALSE(w.IsCorrect()); // begin == end
    w.Hour2 = 9, w.Relay = 0;
    EXPECT_FALSE(w.IsCorrect());
}

namespace {
// Adds a window to the day and sets its fields raw, with no swap or range check, so tests can
// place reversed windows and ones without a relay.
TRelayLib::TRelayInfo* RelayWindow(TRelayLib::TRelays& d, int h1, int m1, int h2, int m2, int relay)
{
    auto* w = d.Add();
    w->Hour1 = h1, w->Min1 = m1, w->Hour2 = h2, w->Min2 = m2, w->Relay = relay;
    return w;
}
}

TEST(TRelayLibRelays, SortMovesValidWindowsForwardInTimeOrder)
{
    TRelayLib::TRelays d;
    RelayWindow(d, 10, 0, 11, 0, 2);
    d.Add();
    RelayWindow(d, 9, 0, 12, 0, 1);
    RelayWindow(d, 9, 0, 12, 0, 0);
    // The valid windows come first by time, 09:00 before 10:00. The unused window and the one with
    // relay 0 follow in the order they were added.
    d.Sort();
    ASSERT_EQ(d.Count(), 4);
    EXPECT_EQ(d[0]->BeginTime_ToString() + d[0]->EndTime_ToString(), "09:0012:00");
    EXPECT_EQ(d[0]->Relay, 1);
    EXPECT_EQ(d[1]->BeginTime_ToString(), "10:00");
    EXPECT_EQ(d[1]->Relay, 2);
    EXPECT_EQ(d[2]->Hour1, 255);
    EXPECT_EQ(d[3]->Relay, 0);
    EXPECT_EQ(d[3]->Hour1, 9);
}

TEST(TRelayLibRelays, DayOnTheWireDropsUnusedWindows)
{
    TRelayLib::TRelays d;
    RelayWindow(d, 8, 30, 17, 45, 5);
    RelayWindow(d, 6, 0, 7, 0, 16); // only four bits travel: relay 16 reads back as 0
    // 401 bytes are 100 windows of 4 bytes plus the day number at the end. The day is not sorted
    // here: the 08:30 window stays ahead of the 06:00 one.
    const TBytes b = d.Encode_Day(3);
    ASSERT_EQ(b.size(), 401u);
    EXPECT_EQ(b[400], 3);
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 4), Hex("48 1E 91 2D"));
    EXPECT_EQ(b[8], 0xFF);

    TRelayLib::TRelays r;
    // The day byte is cut off first, as Decode_Day is given the 400 window bytes alone. FF windows
    // are dropped, but the window whose relay came back as 0 stays because its hours are set.
    r.Decode_Day(TBytes(b.begin(), b.begin() + 400));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[0]->Relay, 5);
    EXPECT_EQ(r[1]->Relay, 0);
}

// A day's windows share their memory, yet each window is still the list's own object:
// taken out, kept past the day, moved to another day or freed on another thread.
TEST(TRelayLibRelays, WindowsOfADayLiveAndGoOneByOne)
{
    std::unique_ptr<TRelayLib::TRelayInfo> kept;
    TRelayLib::TRelayInfo* moved = nullptr;
    TRelayLib::TRelays other;
    {
        TRelayLib::TRelays d;
        d.FillUpTo(100);
        ASSERT_EQ(d.Count(), 100);
        for (int i = 0; i < d.Count(); ++i)
            ASSERT_TRUE(d[i]->Hour1 == 255 && d[i]->Relay == 0) << i;
        RelayWindow(d, 8, 0, 9, 0, 4); // a window of its own among the block's
        // The day already holds 101 windows, and filling up to 100 never removes one.
        d.FillUpTo(100);
        EXPECT_EQ(d.Count(), 101);

        // Delete_NoFree unlinks without freeing, so the pointer must have a new owner: kept here,
        // and the other day for the window at 40.
        kept.reset(d[5]);
        d.Delete_NoFree(5);
        moved = d[40];
        d.Delete_NoFree(40);
        other.Add(moved);
        d.Delete(0);
        d.Delete(d.Count() - 1);
        // 101 less two unlinked and two freed windows. The last one freed is the window added
        // singly after the fill.
        EXPECT_EQ(d.Count(), 97);

        TRelayLib::TRelays copy;
        copy.Assign(d); // both grow to 100 again
        ASSERT_EQ(d.Count(), 100);
        ASSERT_EQ(copy.Count(), 100);
        for (int i = 0; i < copy.Count(); ++i)
            EXPECT_TRUE(copy[i] != d[i] && copy[i]->Hour1 == d[i]->Hour1 && copy[i]->Relay == d[i]->Relay) << i;
    }
    // the day and its copy are gone; its windows that went elsewhere are whole
    kept->Hour1 = 7;
    moved->Relay = 3;
    EXPECT_EQ(kept->Hour1 + moved->Relay, 10);
    // The join ends the other thread's free before Clear frees the moved window.
    std::thread([&] { kept.reset(); }).join();
    other.Clear();
    EXPECT_EQ(other.Count(), 0);
}

TEST(TRelaysWeekList, StoredFormRoundTrip)
{
    TRelayLib::TRelaysWeekList week;
    ASSERT_EQ(week.Count(), 7);
    TRelayLib::TRelays& mon = *week[0];
    RelayWindow(mon, 17, 0, 8, 0, 3); // swapped when stored
    RelayWindow(mon, 9, 0, 10, 0, 1);
    RelayWindow(mon, 12, 0, 13, 0, 17);
    const TBytes b = week.Encode();
    // day 1: day byte, count 3, block length 60 and 60 bytes; days 2-7: 9 bytes each
    ASSERT_EQ(b.size(), 1 + 4 + 4 + 60 + 6 * 9u);
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 9), Hex("01 00000003 0000003C"));
    // Five big-endian 32-bit numbers: 8, 0, 17, 0 and relay 3, the reversed window after its swap.
    EXPECT_EQ(TBytes(b.begin() + 9, b.begin() + 29), Hex("00000008 00000000 00000011 00000000 00000003"));

    TRelayLib::TRelaysWeekList back;
    back.Decode(b);
    for (int d = 0; d < 7; ++d)
        ASSERT_EQ(back[d]->Count(), 100) << d;
    EXPECT_EQ(back[0]->Get_Item(0)->BeginTime_ToString(), "08:00");
    EXPECT_EQ(back[0]->Get_Item(1)->BeginTime_ToString(), "09:00");
    // Relay 17 survives because the stored form gives it a whole 32-bit number.
    EXPECT_EQ(back[0]->Get_Item(2)->Relay, 17);
    EXPECT_EQ(back[0]->Get_Item(3)->Hour1, 255);
}

TEST(TRelaysWeekList, EncodedGivesEncodesBytesAndLeavesTheDaysAsTheyAre)
{
    TRelayLib::TRelaysWeekList week;
    TRelayLib::TRelays& mon = *week[0];
    RelayWindow(mon, 17, 0, 8, 0, 3); // swapped by Encode
    mon.Add();                        // an unused slot between used ones
    RelayWindow(mon, 9, 0, 10, 0, 1);
    RelayWindow(mon, 9, 0, 10, 0, 1); // the same window twice
    RelayWindow(mon, 9, 0, 12, 0, 0); // no relay: not stored
    RelayWindow(mon, 12, 0, 13, 0, 17);
    RelayWindow(*week[6], 23, 59, 0, 0, 2);
    TRelayLib::TRelaysWeekList copy;
    copy.Assign(week); // fills both to 100 windows a day
    const int sunday = week[6]->Count();

    // Encoded must run on the untouched week while Encode works on the copy: Encode sorts and
    // swaps in place, so calling it on week would spoil the checks below.
    const TBytes encoded = week.Encoded();
    EXPECT_EQ(encoded, copy.Encode());
    ASSERT_EQ(mon.Count(), 100);
    EXPECT_EQ(mon[0]->Hour1, 17);
    EXPECT_EQ(mon[0]->Hour2, 8);
    EXPECT_EQ(mon[1]->Hour1, 255);
    EXPECT_EQ(mon[2]->Hour1, 9);
    EXPECT_EQ(week[6]->Count(), sunday);
    EXPECT_EQ(week[6]->Get_Item(0)->Hour1, 23);
    // on a sorted week both give the same, and Encode has sorted it
    EXPECT_EQ(copy.Encoded(), encoded);
    EXPECT_EQ(copy[0]->Get_Item(0)->Hour1, 8);
}

TEST(TRelaysWeekList, DayByteOutOfStepLeavesRestEmpty)
{
    TRelayLib::TRelaysWeekList week;
    RelayWindow(*week[0], 9, 0, 10, 0, 1);
    RelayWindow(*week[2], 9, 0, 10, 0, 2);
    TBytes b = week.Encode();
    // Day 1 takes 9 header bytes and one 20-byte window, so day 2 starts at offset 29. Day 3 also
    // had a window, yet it stays empty since reading stops at the mismatch.
    b[9 + 20] = 5; // day 2's byte
    TRelayLib::TRelaysWeekList back;
    back.Decode(b);
    EXPECT_TRUE(back[0]->Get_Item(0)->IsCorrect());
    for (int d = 1; d < 7; ++d)
        EXPECT_FALSE(back[d]->Get_Item(0)->IsCorrect()) << d;
    // Empty input also clears the window that the previous Decode left in day 1.
    back.Decode(TBytes{});
    EXPECT_FALSE(back[0]->Get_Item(0)->IsCorrect());
}

TEST(TRelayTriggers, Layout)
{
    TRelayTriggers t;
    t.Items[0] = {true, 3, 5000};
    // An item is 6 bytes with the duration big-endian, 5000 being 0x1388; 16 items make 96 bytes.
    TBytes expect = Hex("01 03 00 00 13 88");
    expect.resize(96, 0);
    EXPECT_EQ(t.Encode(), expect);
    TRelayTriggers back;
    expect[6] = 7; // any non-zero trigger byte is True
    back.Decode(expect);
    EXPECT_TRUE(back.Items[0].Trigger);
    EXPECT_EQ(back.Items[0].Duration, 5000u);
    EXPECT_TRUE(back.Items[1].Trigger);
    EXPECT_FALSE(back.Items[2].Trigger);
}

TEST(TGroupAccessZones, Layout)
{
    TPDeviceLib::TGroupAccessZone z;
    z.Group_Id = 2, z.Capacity = 50, z.AccessCount = 7;
    EXPECT_EQ(z.Encode(), Hex("00000002 00000032 00000007"));
    // The capacity comes first and the count second, and a full zone counts as overflowed. A
    // capacity of 0 is full from the start, not unlimited.
    EXPECT_TRUE(TPDeviceLib::TGroupAccessZone::IsOverflowed(50, 50));
    EXPECT_TRUE(TPDeviceLib::TGroupAccessZone::IsOverflowed(0, 0));
    EXPECT_FALSE(TPDeviceLib::TGroupAccessZone::IsOverflowed(50, 49));

    TPDeviceLib::TGroupAccessZones zones;
    ASSERT_EQ(zones.Count(), 16);
    EXPECT_FALSE(zones.Enable);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zones.Zones(i)->Encode(), TBytes(12, 0));
    zones.Enable = true;
    *zones.Zones(15) = z;
    const TBytes block = zones.Encode();
    ASSERT_EQ(block.size(), 193u);
    EXPECT_EQ(block[0], 1);
    // The last zone starts at 1 + 15 * 12 = 181, after the enable byte.
    EXPECT_EQ(TBytes(block.begin() + 181, block.end()), z.Encode());
}

TEST(TGroupAccessZones, ReadsWiderZonesAndRefusesShortBlocks)
{
    auto facts = Facts(900);
    facts.Group_Access_Zone_Size = 16;
    facts.Group_Access_Zones_Size = 1 + 16 * 16;
    // The filler 0xEE shows up in the results if a zone is read at the wrong stride: 12 bytes are
    // used out of each 16.
    TBytes reply(facts.Group_Access_Zones_Size, 0xEE);
    reply[0] = 0;
    for (int n = 0; n < 16; ++n) {
        const TBytes z = Hex("00000009 00000005 00000001");
        std::copy(z.begin(), z.end(), reply.begin() + 1 + 16 * n);
    }
    TPDeviceLib::TGroupAccessZones zones;
    ASSERT_TRUE(zones.Decode(reply, facts));
    EXPECT_FALSE(zones.Enable);
    EXPECT_EQ(zones.Zones(15)->Group_Id, 9u);
    EXPECT_EQ(zones.Zones(15)->AccessCount, 1u);

    reply.pop_back();
    EXPECT_FALSE(zones.Decode(reply, facts));
    // With sizes of 0 in the facts, even a block of the usual 193 bytes is refused.
    facts.Group_Access_Zone_Size = 0;
    facts.Group_Access_Zones_Size = 0;
    EXPECT_FALSE(zones.Decode(TBytes(193, 0), facts));
}
