/*
 * Checks how raw log records become log entries and how the event numbers are named, grouped and
 * switched on or off. DecodeLog runs the library's decoder on hex bytes with facts from
 * PanelTestUtil.h, since the panel version decides the record layout. Below 900 moment and reader
 * share five packed bytes; from 900 they are separate fields with a registration number behind.
 * Much of the work is on edges: impossible dates, readers the panel does not have, and records
 * that end early.
 */
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"

#include <gtest/gtest.h>

using TLogLib = TPDeviceLib::TLogLib;

namespace {
TLogLib::TLog DecodeLog(const TBytes& b, const TPDeviceLib::TReadDeviceCapacity& facts)
{
    TLogLib::TLog log;
    TLogLib::Decode(b, facts, log);
    return log;
}
}

TEST(TLogRecord, PackedMomentBelow900)
{
    // After the eight card bytes, five bytes hold the moment from the top bit down: year 7 bits,
    // month 4, day 5, hour 5, minute 6, second 6, then the reader index. 2C 6A gives 22, 3 and 10;
    // 63 BB 83 gives 12, 29, 55 and index 3, which is reader 4. The last byte, 0x12, is event 18.
    const TBytes b = Hex("0000000000000042 2C 6A 63 BB 83 12");
    const TLogLib::TLog four = DecodeLog(b, Facts(795, 4));
    EXPECT_EQ(four.Card_Info, 0x42u);
    EXPECT_DOUBLE_EQ(four.Time, Dt(2022, 3, 10, 12, 29, 55));
    EXPECT_EQ(four.Reader, 4);
    EXPECT_EQ(four.Log_Event, TLogLib::pleCapacityIsFull);
    EXPECT_EQ(four.Registration_Number, 0);
    EXPECT_TRUE(four.IsValid());
    EXPECT_EQ(DecodeLog(b, Facts(795, 2)).Reader, 3); // raw index kept when it is no reader of the panel

    TBytes noReader = b;
    // Byte 12 is the last packed one. Its top bit still belongs to the seconds, so 0x88 changes
    // just the reader index, from 3 to 8.
    noReader[12] = 0x88; // raw index 8
    EXPECT_EQ(DecodeLog(noReader, Facts(795, 16)).Reader, TLogLib::NoReader);
    EXPECT_FALSE(DecodeLog(noReader, Facts(795, 16)).IsValid());
}

TEST(TLogRecord, ImpossiblePackedDateGivesPanelBase)
{
    // Some of these have a field out of range. 30 February has each field in range and is still no
    // date, so the date as a whole must be checked.
    for (const char* moment : {"2C 0A 63 BB 83" /* month 0 */, "2C 40 63 BB 83" /* day 0 */,
                               "2C 5E 63 BB 83" /* 30 Feb */, "2D A1 63 BB 83" /* month 13 */,
                               "2C 6A C3 BB 83" /* hour 24 */}) {
        TBytes b = Hex("0000000000000001");
        const TBytes m = Hex(moment);
        b.insert(b.end(), m.begin(), m.end());
        b.push_back(0);
        const TLogLib::TLog log = DecodeLog(b, Facts(790));
        EXPECT_DOUBLE_EQ(log.Time, Dt(2000, 1, 1)) << moment;
        EXPECT_EQ(log.Reader, 4) << moment; // other fields still decoded
    }
}

TEST(TLogRecord, From900TimeIsLittleEndianSeconds)
{
    struct Case { const char* time; TDateTime expect; };
    // 80 51 01 00 read low byte first is 0x00015180, or 86400 seconds: exactly one day after 1
    // January 2000.
    for (const Case& c : {Case{"00 00 00 00", Dt(2000, 1, 1)}, Case{"80 51 01 00", Dt(2000, 1, 2)},
                          Case{"01 00 00 00", Dt(2000, 1, 1, 0, 0, 1)}}) {
        // From 900 a record is 19 bytes: card 8, reader 1, event 1, time 4, registration 5. The
        // registration number is high byte first, unlike the time. Reader byte 1 means reader 2.
        TBytes b = Hex("0000000000000005 01 00");
        const TBytes t = Hex(c.time);
        b.insert(b.end(), t.begin(), t.end());
        const TBytes reg = Hex("0102030405");
        b.insert(b.end(), reg.begin(), reg.end());
        const TLogLib::TLog log = DecodeLog(b, Facts(1002, 4));
        EXPECT_DOUBLE_EQ(log.Time, c.expect) << c.time;
        EXPECT_EQ(log.Reader, 2);
        EXPECT_EQ(log.Registration_Number, 0x0102030405);
    }
}

TEST(TLogRecord, CardAndReaderEdges)
{
    struct Case { const char* card; uint8_t reader; uint64_t expCard; int32_t expReader; bool valid; };
    // A card with its top bit set is read as NoCard and the log is still valid, while card 0 makes
    // it invalid. On this panel of four, reader bytes 0 to 3 become readers 1 to 4; 4 and 7 give
    // NoReader, and 255 is kept as it is.
    const Case cases[] = {
        {"FFFFFFFFFFFFFFFF", 0, TLogLib::NoCard, 1, true},
        {"8000000000000001", 0, TLogLib::NoCard, 1, true},
        {"0000000000000000", 0, 0, 1, false},
        {"0000000000000009", 255, 9, 255, true},
        {"0000000000000009", 7, 9, TLogLib::NoReader, false},
        {"0000000000000009", 4, 9, TLogLib::NoReader, false},
        {"0000000000000009", 3, 9, 4, true},
    };
    for (const Case& c : cases) {
        TBytes b = Hex(c.card);
        b.push_back(c.reader);
        b.push_back(0);
        b.resize(19, 0);
        const TLogLib::TLog log = DecodeLog(b, Facts(950, 4));
        EXPECT_EQ(log.Card_Info, c.expCard) << c.card;
        EXPECT_EQ(log.Reader, c.expReader) << int(c.reader);
        EXPECT_EQ(log.IsValid(), c.valid) << c.card << " " << int(c.reader);
    }
    // The record stops after the time, with no registration number. 0x33 is event 51, one past the
    // last known event.
    TBytes b = Hex("0000000000000009 00 33 00000000");
    EXPECT_FALSE(DecodeLog(b, Facts(950, 4)).IsValid()); // event 51
    EXPECT_EQ(TLogLib::TLog::EventToString(TLogLib::TLogEvent(51)), "");
}

TEST(TLogRecord, ShortRecordReadsNothingPastItsEnd)
{
    const TBytes b = Hex("00000000000000 07");
    // Three bytes do not make a whole card, so the card stays 0 and the time falls back to the
    // panel's base date.
    const TLogLib::TLog log = DecodeLog(TBytes(b.begin(), b.begin() + 3), Facts(1002, 4));
    EXPECT_EQ(log.Card_Info, 0u);
    EXPECT_DOUBLE_EQ(log.Time, Dt(2000, 1, 1));
}

TEST(TLogEvents, TextsAndGroups)
{
    using L = TLogLib;
    EXPECT_EQ(L::TLog::EventToString(L::pleAccessSuccessful), QString::fromUtf8("İzin verildi"));
    EXPECT_EQ(L::TLog::EventToString(L::pleFinishedAccessToLifetime),
              QString::fromUtf8("İzin verilmedi (Kapıyı kullanım süresi içindeki geçiş hakkı bitti)"));
    EXPECT_EQ(L::TLog::EventToString(L::plePassedWithPassword), QString::fromUtf8("İzin verildi (Şifre ile geçti)"));
    EXPECT_EQ(L::TLog::EventToString(L::pleTamperSensor), QString::fromUtf8("Pano kapağı açıldı"));

    struct Case { L::TLogEvent e; bool success, reader, device, deviceOnly; };
    const Case cases[] = {
        {L::pleAccessSuccessful, true, true, false, false},
        {L::pleUnauthorizedAccess, false, true, false, false},
        {L::pleDoorOpenRemained, false, true, true, false},
        {L::pleDoorExitButton, true, true, true, false},
        {L::pleEmergencyExitButton, false, false, true, true},
        {L::pleGDMNoTransition, false, true, true, false},
        {L::pleSystemStart, false, false, true, true},
        {L::pleCounterSensorExitOut, true, true, false, false},
        {L::pleRTCError, false, false, true, true},
        {L::TLogEvent(60), false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L::TLog::IsSuccessEvent(c.e), c.success) << int(c.e);
        EXPECT_EQ(L::TLog::IsReaderEvent(c.e), c.reader) << int(c.e);
        // The second argument narrows the answer to events that belong to the device alone.
        // pleDoorOpenRemained is both a reader and a device event, so it passes with false and
        // fails with true.
        EXPECT_EQ(L::TLog::IsDeviceEvent(c.e, false), c.device) << int(c.e);
        EXPECT_EQ(L::TLog::IsDeviceEvent(c.e, true), c.deviceOnly) << int(c.e);
    }
    for (int e = 0; e <= L::LastEvent; ++e)
        EXPECT_FALSE(L::TLog::EventToString(L::TLogEvent(e)).isEmpty()) << e;
}

TEST(TLogEventOptions, MaskAndList)
{
    TLogLib::TLogEventOptions o;
    EXPECT_TRUE(o.Get_Option(TLogLib::plePassedWithPassword));
    o.Set_Option(TLogLib::pleCapacityIsFull, false);
    // The event number is the bit number: event 18 off clears bit 18, which turns the F at that
    // place into B.
    EXPECT_EQ(o.Encode(), 0xFFFFFFFFFFFBFFFFull);
    o.Set_Option(TLogLib::pleCapacityIsFull, true);
    EXPECT_EQ(o.Encode(), ~0ull);

    struct Items : TLogLib::TEventListItems
    {
        struct Item { QString pos, text; int data; bool checked; };
        std::vector<Item> items;
        void Clear() override { items.clear(); }
        void Add(const QString& p, const QString& t, int d, bool c) override { items.push_back({p, t, d, c}); }
        int Count() const override { return int(items.size()); }
        bool Checked(int i) const override { return items[size_t(i)].checked; }
    } list;
    // A row left from before; the count of 51 below holds only if the list is cleared first.
    list.Add("stale", "", 0, false);
    o.Set_Option(TLogLib::pleUserInside, false);
    TLogLib::TLog::EventsToList(&list, &o);
    ASSERT_EQ(list.items.size(), 51u);
    // The position shown starts at 1, while data holds the event number itself, starting at 0.
    EXPECT_EQ(list.items[1].pos, "2.");
    EXPECT_EQ(list.items[1].data, 1);
    EXPECT_FALSE(list.items[1].checked);
    EXPECT_TRUE(list.items[50].checked);

    list.items[50].checked = false;
    list.items[1].checked = true;
    TLogLib::TLogEventOptions back;
    TLogLib::TLog::EventsFromList(&list, &back);
    // Bits 51 to 63 have no row in the list and stay set; bit 50 is the one cleared by its
    // unchecked row.
    EXPECT_EQ(back.Encode(), ~0ull & ~(1ull << 50));
    TLogLib::TLog::EventsToList(nullptr, &o); // nothing to fill
}
