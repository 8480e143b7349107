// Log and user commands against the stand-in panel over TCP.
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"
#include "tests/panel/PanelOnSim.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "core/tarnZaman.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using U = TPDeviceLib::TUserLib;
using L = TPDeviceLib::TLogLib;
// A user with every field set from n, so that two users differ everywhere.
void FillRecordUser(U::TUser& u, int n)
{
    // Letters outside ASCII make the name depend on the text encoding, not just on its length.
    u.User_Name = QStringLiteral("kişi %1 çağlar").arg(n);
    u.Access_Info.Decode(uint8_t(n % 2 ? 0x01 : 0x84));
    // Eight different byte positions are in play, so a swapped byte order in the 64-bit value
    // shows; n ends up in the lowest byte while it is small.
    u.Password = 0x0102030405060700ull + uint64_t(n);
    // Every third user gets -1 here and every fifth one gets it as access group, so both the
    // negative value and ordinary numbers pass through the codec.
    u.Credit = n % 3 ? n : -1;
    u.Access_Group = n % 5 ? n % 500 : -1;
    u.Registration_Number = 1000000 + n;
    // The shift binds tighter than the or: n = 1 gives 0x8001 | 0x0008 = 0x8009. The first and
    // last of the sixteen bits are set for every user, and the mask drops what a large n shifts
    // beyond them.
    u.Relays.Decode(uint32_t(0x8001 | n << 3) & 0xFFFF);
    u.PGM_Info.AccessCapacity = uint32_t(n % 7);
    // Zeros stand between the entries, so a codec that closes the gaps or stops at the first zero
    // is caught.
    u.PGM_Info.UserList = {uint64_t(n) + 1, 0, uint64_t(n) + 3, 0, 0};
    for (int r = 1; r <= 16; ++r) {
        // Values depend on r, and some on n too, so that blocks of two readers or of two users
        // cannot be exchanged without notice.
        U::TUserReader& rd = u.Readers.Reader(r);
        rd.Daily_Access_Number = {uint8_t(n + r), uint8_t(r)};
        rd.Access_Group = r % 3 ? r : -1;
        // Clears the bits of r from a full seven-bit mask: reader 1 gets 0x7E, reader 16 gets
        // 0x6F.
        rd.Access_Days.Decode(uint8_t(0x7F ^ r));
        rd.Time_Limit = uint32_t(r * 3);
        rd.Last_Access_Time = Dt(2023, 5, r, 10, n % 60, r);
        // The remainders walk through the enum values from 0, four of them here and three each for
        // the two other casts below.
        rd.Status.Reader_Direction = U::TReaderDirection(r % 4);
        rd.Status.Anti_Passback_Status = U::TAntiPassbackStatus(r % 3);
        rd.Status.Admin = r % 2;
        rd.Status.ParentGroup_Inside = n % 2;
        rd.Status.Two_Man_Rule_Use_Type = U::TTwoManRuleUseType(r % 3);
        rd.Lifetime.FBeginTime = Dt(2024, 1, 1 + r % 28, 8);
        rd.Lifetime.FEndTime = Dt(2025, 12, 31, 18, 30);
        rd.Lifetime.FAccessLimit = uint32_t(100 + r);
        rd.Lifetime.FAccessCount = uint32_t(r);
        // One bit per reader, from 0x0001 for reader 1 to 0x8000 for reader 16.
        rd.Relays.Decode(uint32_t(1 << (r - 1)));
        // Runs from 08:00 to r minutes past 12:00, so each reader's period has its own end.
        rd.Time_Zones.AddPeriod(Dt(1899, 12, 30, 8), Dt(1899, 12, 30, 12, r), uint32_t(r));
    }
}

// Users are compared through the bytes a write would send for layout f. Fields that a version does
// not carry therefore do not count as differences.
TBytes RecordWriteForm(U::TUser& u, const TPDeviceLib::TReadDeviceCapacity& f)
{
    TBytes b;
    U::Kullanici_Bilgisi_Hazirla(u, f, b);
    return b;
}
} // namespace

TEST(PanelLogCommands, InjectedLogsAreReadDeletedRolledBackAndErased)
{
    for (uint32_t version : {790u, 900u, 1002u}) {
        SCOPED_TRACE(version);
        Panel p(version);
        const uint32_t t0 = 8 * 86400 * 365 + 3600; // some moment in 2007
        // The third value is the reader counted from 0 and the last one the registration number.
        // The three records differ in card, event and time, so their order can be checked too.
        p.Stores().AddLog({0x10, L::pleAccessSuccessful, 0, t0, 77});
        p.Stores().AddLog({0x11, L::pleDoorForciblyOpened, 1, t0 + 61, 78});
        p.Stores().AddLog({0x12, L::plePassedWithPassword, 1, t0 + 3599, 79});

        uint64_t count = 0;
        ASSERT_TRUE(p.Lib.Read_Log_Count(Local, p.Port, 1, count));
        EXPECT_EQ(count, 3u);

        L::TLogs logs;
        // The fifth argument asks for deletion. It is false here, which is why all three records
        // still wait on the panel afterwards.
        ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, true, -1));
        ASSERT_EQ(logs.Count(), 3);
        EXPECT_EQ(logs[1]->Card_Info, 0x11u);
        // Stored as 1 on the panel and reported as 2, since the station counts readers from 1.
        EXPECT_EQ(logs[1]->Reader, 2);
        EXPECT_EQ(logs[1]->Source, Local);
        EXPECT_EQ(logs[1]->Device_Num, 1u);
        EXPECT_EQ(L::TLog::EventToString(logs[1]->Log_Event), QString::fromUtf8("Kapı zorla açıldı"));
        EXPECT_EQ(L::TLog::EventToString(logs[2]->Log_Event), QString::fromUtf8("İzin verildi (Şifre ile geçti)"));
        EXPECT_DOUBLE_EQ(logs[2]->Time, tarnZaman::SecondToDateTime(t0 + 3599, true));
        // The record of version 790 brings no registration number, so the field reads 0 there.
        EXPECT_EQ(logs[2]->Registration_Number, version >= 800 ? 79 : 0);
        EXPECT_EQ(p.Stores().WaitingLogs(), 3);

        // The list still holds three records from the read before. A count of 3 and not 6 shows
        // that a read replaces the contents.
        ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1));
        EXPECT_EQ(logs.Count(), 3);
        ASSERT_TRUE(p.Lib.Read_Log_Count(Local, p.Port, 1, count));
        EXPECT_EQ(count, 0u);

        // Moves the panel's read position back by two, so 0x11 and 0x12 wait again and 0x10 stays
        // read.
        ASSERT_TRUE(p.Lib.Log_Rollback(Local, p.Port, 1, 2));
        // The rollback count travels as eight bytes with the highest first, the limit of the read
        // below as four.
        EXPECT_EQ(p.Requests(PanelProtocol::Cmd_Log_Rollback).last().Payload, QByteArray::fromHex("0000000000000002"));
        ASSERT_TRUE(p.Lib.Read_Logs_Limited(Local, p.Port, 1, 1, &logs, true, -1));
        EXPECT_EQ(p.Requests(PanelProtocol::Cmd_Read_Logs_Limited).last().Payload, QByteArray::fromHex("00000001"));
        ASSERT_EQ(logs.Count(), 1);
        // The older of the two records that were rolled back comes first.
        EXPECT_EQ(logs[0]->Card_Info, 0x11u);
        // the limited read handed that one out: the rest follows
        ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1));
        ASSERT_EQ(logs.Count(), 1);
        EXPECT_EQ(logs[0]->Log_Event, L::plePassedWithPassword);

        // Gives the erase a record that has not been read yet, next to those already handed out.
        p.Stores().AddLog({0x13, L::pleSystemStart, 2, t0, 0});
        ASSERT_TRUE(p.Lib.Erase_All_Logs(Local, p.Port, 1));
        ASSERT_TRUE(p.Lib.Read_Log_Count(Local, p.Port, 1, count));
        EXPECT_EQ(count, 0u);
        // Looks at the store itself: a waiting count of 0 would also be true of records that were
        // merely read.
        EXPECT_TRUE(p.Stores().Logs().empty());
    }
}

TEST(PanelLogCommands, InvalidRecordsDroppedOnlyWhenAsked)
{
    Panel p(1002);
    // A complete record with card 0x10 on reader index 0; it must survive the filter.
    p.Stores().AddLog({0x10, 0, 0, 0, 0});
    p.Stores().AddLog({0, 0, 0, 0, 0});       // no card
    p.Stores().AddLog({0x11, 0, 200, 0, 0});  // no such reader
    p.Stores().AddLog({0x12, 0, 255, 0, 0});  // reader 255 is kept
    L::TLogs logs;
    ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, true, -1));
    // Cards 0x10 and 0x12 are left. Index 255 is reported as 255, without the step of one that
    // other reader indexes get.
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs[1]->Reader, 255);
    // With the sixth argument false nothing is filtered, and all four records come through.
    ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, false, -1));
    EXPECT_EQ(logs.Count(), 4);
}

TEST(PanelLogCommands, NothingIsAskedOfAPanelThatCannotBeRead)
{
    Panel p(1002);
    p.Stores().SeedLogs(5);
    L::TLogs logs;
    // One entry put in beforehand shows that a refused read leaves the caller's list as it was.
    logs.Add();
    // time-out 0: no wait for a reply, so no request that would drop records
    EXPECT_FALSE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, 0));
    EXPECT_FALSE(p.Lib.Read_Logs_Limited(Local, p.Port, 1, 5, &logs, true, 0));
    EXPECT_EQ(logs.Count(), 1);
    EXPECT_TRUE(p.Requests(PanelProtocol::Cmd_Read_Logs).isEmpty());

    // a record size of 0 would never step through the reply
    PanelSimFacts f = p.Sim.Facts();
    // The facts in f are changed step by step and keep the earlier changes, so the cases below run
    // with this size of 0 as well.
    f.Log_Size = 0;
    p.Sim.SetFacts(f);
    EXPECT_FALSE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1));
    EXPECT_TRUE(p.Requests(PanelProtocol::Cmd_Read_Logs).isEmpty());
    // Both refused reads had asked for deletion, yet the five records still wait.
    EXPECT_EQ(p.Stores().WaitingLogs(), 5);

    f.User_Size = 0;
    p.Sim.SetFacts(f);
    U::TUsers users;
    EXPECT_FALSE(p.Lib.Read_Users(Local, p.Port, 1, &users));
    EXPECT_TRUE(p.Requests(PanelProtocol::Cmd_Read_Users).isEmpty());

    // no users per frame: the upload fails before it erases anything
    f.Adding_User_Count = 0;
    p.Sim.SetFacts(f);
    p.Stores().SeedUsers(3, f);
    // The list needs a user in it, because an empty one would send no frame in any case.
    users.Add(uint64_t(5));
    // Erasing is asked for, so a failure noticed too late would cost the panel its three users.
    EXPECT_FALSE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));
    EXPECT_TRUE(p.Requests(PanelProtocol::Cmd_Erase_All_Users).isEmpty());
    EXPECT_EQ(p.Stores().UserCount(), 3);
}

TEST(PanelLogCommands, DroppedReadLosesNothingReportedAsRead)
{
    Panel p(1002);
    p.Stores().SeedLogs(200);
    uint64_t waiting = 0;
    // Taken before the fault is set: this is the number that the rollback further down gives back.
    ASSERT_TRUE(p.Lib.Read_Log_Count(Local, p.Port, 1, waiting));
    PanelSimFaults f;
    f.DropOnCommand = PanelProtocol::Cmd_Read_Logs;
    f.DropAfter = 500;
    p.Sim.SetFaults(f);
    L::TLogs logs;
    EXPECT_FALSE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, 2000));
    // Records that arrived before the link broke are not handed over, so the caller cannot take
    // part of a reply for the whole.
    EXPECT_EQ(logs.Count(), 0);
    // the panel counted them as sent; the station reported none, so it rolls back
    p.Sim.SetFaults(PanelSimFaults());
    ASSERT_TRUE(p.Lib.Log_Rollback(Local, p.Port, 1, waiting));
    ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1));
    EXPECT_EQ(logs.Count(), 200);
}

TEST(PanelUserCommands, UploadInBatchesReadsBackEqualOnEveryProfile)
{
    for (uint32_t version : {785u, 790u, 864u, 900u, 960u, 990u, 1002u}) {
        SCOPED_TRACE(version);
        Panel p(version);
        // Four users are there beforehand. The upload asks for an erase, so the count at the end
        // must be n and not n + 4.
        p.Stores().SeedUsers(4, p.Sim.Facts());
        TPDeviceLib::TReadDeviceCapacity facts;
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
        const uint32_t B = U::BatchSize(facts);
        // Two full frames and a half one: with a batch of 10 that is 25 users, sent as 10, 10 and
        // 5.
        const int n = int(B * 2 + B / 2);
        U::TUsers users;
        // The card numbers rise with i, so the list that is read back can be compared index by
        // index.
        for (int i = 0; i < n; ++i)
            FillRecordUser(*users.Add(uint64_t(0x5000 + i * 7)), i);

        ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));
        const auto frames = p.Requests(PanelProtocol::Cmd_Write_Users);
        ASSERT_EQ(frames.size(), 3);
        for (const PanelSimRequest& r : frames) {
            // From 990 on a four-byte tag stands before the flag byte, below that the flag byte
            // comes first. Its value is 01 in all three frames, not just in the first one after
            // the erase.
            const QByteArray head = version >= 990 ? QByteArray::fromHex("2019100101") : QByteArray::fromHex("01");
            EXPECT_TRUE(r.Payload.startsWith(head)) << r.Payload.left(6).toHex().constData();
        }
        EXPECT_EQ(p.Stores().UserCount(), n);

        uint64_t count = 0;
        ASSERT_TRUE(p.Lib.Read_User_Count(Local, p.Port, 1, count));
        EXPECT_EQ(count, uint64_t(n));
        U::TUsers back;
        ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &back));
        ASSERT_EQ(back.Count(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(RecordWriteForm(*back[i], facts), RecordWriteForm(*users[i], facts)) << i;
    }
}

// Each frame is made while the panel stores the one before: every user goes out once, in
// order, whether the list ends on a frame's edge or inside one.
TEST(PanelUserCommands, FramesHoldEveryUserOnceAtEveryListLength)
{
    Panel p(1002);
    TPDeviceLib::TReadDeviceCapacity facts;
    ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
    const int B = int(U::BatchSize(facts));
    struct Case { int users; int frames; };
    // The lengths lie on both sides of a frame's edge. With a batch of 10 they are 1, 9, 10, 11,
    // 20 and 31 users, in 1, 1, 1, 2, 2 and 4 frames.
    for (const Case& c : {Case{1, 1}, Case{B - 1, 1}, Case{B, 1}, Case{B + 1, 2}, Case{2 * B, 2}, Case{3 * B + 1, 4}}) {
        SCOPED_TRACE(c.users);
        // One panel serves all the lengths, so the requests of the previous round must not be
        // counted again. The users of that round go with the erase in the upload.
        p.Sim.ClearRequests();
        U::TUsers users;
        for (int i = 0; i < c.users; ++i)
            FillRecordUser(*users.Add(uint64_t(0x9000 + i)), i);
        ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));
        const auto frames = p.Requests(PanelProtocol::Cmd_Write_Users);
        ASSERT_EQ(frames.size(), c.frames);
        // The frames are joined without their heads and compared with the users encoded one by
        // one. A user left out, sent twice or out of place changes the joined bytes.
        QByteArray sent;
        for (const PanelSimRequest& r : frames)
            sent += r.Payload.mid(5); // after the format tag and the flag byte
        QByteArray expected;
        for (int i = 0; i < c.users; ++i) {
            TBytes one;
            U::Kullanici_Bilgisi_Hazirla(*users[i], facts, one);
            expected += QByteArray(reinterpret_cast<const char*>(one.data()), qsizetype(one.size()));
        }
        // Compared inside EXPECT_TRUE, so a mismatch does not print both buffers.
        EXPECT_TRUE(sent == expected);
        EXPECT_EQ(p.Stores().UserCount(), c.users);
    }
}

TEST(PanelUserCommands, ProtectedCountersSurviveAnUpdate)
{
    Panel p(1002);
    TPDeviceLib::TReadDeviceCapacity facts;
    ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
    U::TUsers users;
    FillRecordUser(*users.Add(uint64_t(0x77)), 1);
    ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));

    // the panel counts passes on its own
    U::TUsers counted;
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &counted));
    U::TUser& c = *counted[0];
    // These are the values the panel is to hold when the update arrives; each differs from what
    // the station will send.
    c.Credit = 3;
    c.Readers.Reader(1).Daily_Access_Number.AccessCount = 9;
    c.Readers.Reader(1).Status.Anti_Passback_Status = U::papsInside;
    c.Readers.Reader(1).Last_Access_Time = Dt(2026, 12, 1, 9);
    c.Readers.Reader(1).Lifetime.FAccessCount = 55;
    {
        PanelSimUser su;
        const TBytes w = RecordWriteForm(c, facts);
        ASSERT_TRUE(PanelSimStores::DecodeUser(QByteArray(reinterpret_cast<const char*>(w.data()), qsizetype(w.size())),
                                               0, p.Sim.Facts(), su));
        p.Stores().PutUser(su);
    }

    // the station changes what it owns and asks to keep the counters
    U::TUser& u = *users[0];
    u.Credit = 100;
    u.Access_Group = 42;
    // The braces hold the limit and then the count, so the station sends a limit of 20 with a
    // count of 0.
    u.Readers.Reader(1).Daily_Access_Number = {20, 0};
    u.Readers.Reader(1).Status.Anti_Passback_Status = U::papsOutside;
    u.Readers.Reader(1).Lifetime.FAccessLimit = 500;
    u.Readers.Reader(1).Lifetime.FAccessCount = 0;
    // No erase, and all six protections asked for.
    ASSERT_TRUE(p.Lib.Update_Users(Local, p.Port, 1, &users, false, true, true, true, true, true, true));
    // 0xFC has the upper six bits set, the protections. Bit 0 is clear because the panel already
    // holds users.
    EXPECT_EQ(uint8_t(p.Requests(PanelProtocol::Cmd_Write_Users).last().Payload[4]), 0xFC);

    U::TUsers back;
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &back));
    const U::TUser& b = *back[0];
    // The counters come from the panel (credit 3, 9 passes, 55 uses) and the settings from the
    // station (group 42, limits 20 and 500), even where both share one block.
    EXPECT_EQ(b.Credit, 3);
    EXPECT_EQ(b.Access_Group, 42);
    EXPECT_EQ(b.Readers.Items[0].Daily_Access_Number.AccessLimit, 20);
    EXPECT_EQ(b.Readers.Items[0].Daily_Access_Number.AccessCount, 9);
    EXPECT_EQ(b.Readers.Items[0].Status.Anti_Passback_Status, U::papsInside);
    EXPECT_DOUBLE_EQ(b.Readers.Items[0].Last_Access_Time, Dt(2026, 12, 1, 9));
    EXPECT_EQ(b.Readers.Items[0].Lifetime.FAccessLimit, 500u);
    EXPECT_EQ(b.Readers.Items[0].Lifetime.FAccessCount, 55u);

    // without the protect bits the station's values win
    ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, false));
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &back));
    // The same list is sent again, so its credit of 100 and use count of 0 now replace the 3 and
    // 55.
    EXPECT_EQ(back[0]->Credit, 100);
    EXPECT_EQ(back[0]->Readers.Items[0].Lifetime.FAccessCount, 0u);
}

TEST(PanelUserCommands, FlagByteFollowsThePanelsTable)
{
    // Bit 0 is set when the panel has no users at the time of the write, either because none were
    // there or because the erase came first. The six protection bits go to version 1002 alone: 860
    // gets 0x00 or 0x01 although the same protections are asked for.
    struct Case { uint32_t version; int seeded; bool erase; uint8_t flag; };
    for (const Case& c : {Case{1002, 2, false, 0xFC}, Case{1002, 0, false, 0xFD}, Case{1002, 2, true, 0xFD},
                          Case{860, 2, false, 0x00}, Case{860, 0, false, 0x01}}) {
        Panel p(c.version);
        p.Stores().SeedUsers(c.seeded, p.Sim.Facts());
        U::TUsers users;
        users.Add(uint64_t(9));
        ASSERT_TRUE(p.Lib.Update_Users(Local, p.Port, 1, &users, c.erase, true, true, true, true, true, true));
        const QByteArray payload = p.Requests(PanelProtocol::Cmd_Write_Users).last().Payload;
        // The flag byte sits behind the four-byte tag from 990 on, and at the start below that.
        EXPECT_EQ(uint8_t(payload[c.version >= 990 ? 4 : 0]), c.flag) << c.version << " " << c.seeded;
    }
    // an empty list sends nothing after the erase
    Panel p(1002);
    U::TUsers none;
    // Success is expected although no user is written, since the erase is all there was to do.
    ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &none, true));
    EXPECT_EQ(p.Requests(PanelProtocol::Cmd_Erase_All_Users).size(), 1);
    EXPECT_TRUE(p.Requests(PanelProtocol::Cmd_Write_Users).isEmpty());
}

TEST(PanelUserCommands, DroppedUploadKeepsEarlierFramesAndReportsFailure)
{
    Panel p(1002);
    TPDeviceLib::TReadDeviceCapacity facts;
    ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
    const int B = int(U::BatchSize(facts));
    U::TUsers users;
    // Four full frames, so that one is still unsent when the third fails.
    for (int i = 0; i < 4 * B; ++i)
        FillRecordUser(*users.Add(uint64_t(100 + i)), i);
    PanelSimFaults f;
    f.DropOnCommand = PanelProtocol::Cmd_Write_Users;
    // Counts the write commands, so the first two frames go through and the third loses its link.
    f.DropOnNth = 3;
    p.Sim.SetFaults(f);
    EXPECT_FALSE(p.Lib.Write_Users(Local, p.Port, 1, &users, false));
    // The third frame reached the panel and was recorded; the fourth was not sent.
    EXPECT_EQ(p.Requests(PanelProtocol::Cmd_Write_Users).size(), 3);
    // the frames the panel took are kept; nothing after the failed one was sent
    EXPECT_GE(p.Stores().UserCount(), 2 * B);
    // Whether the panel stored the third frame before the link went is left open, hence a range
    // and not a single number.
    EXPECT_LE(p.Stores().UserCount(), 3 * B);
    p.Sim.SetFaults(PanelSimFaults());
    ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, false));
    // The second upload sends all the users again without an erase. Those already stored are
    // replaced by card number, so the total is 4 * B with no doubles.
    EXPECT_EQ(p.Stores().UserCount(), 4 * B);
}

// A hostile reply is refused before the station builds anything on the panel's word: the
// process grows by about the reply's own bytes (under 1 MiB here), where building on it
// would take hundreds of MiB. The bound leaves room for the sanitizers' own bookkeeping.
TEST(PanelHostileReplies, AreRefusedWithoutTakingMemory)
{
    constexpr double Bound_MiB = 48;
    Panel p(1002);
    p.Stores().SeedLogs(40000);
    p.Stores().SeedUsers(1000, p.Sim.Facts());
    const PanelSimFacts honest = p.Sim.Facts();
    // A case spoils the reply through the faults, or what the panel says of itself through the
    // facts. Asked tells the two outcomes apart: false means the sizes alone give the panel away
    // and the record read is not sent, true means that the reply itself is refused.
    struct TCase
    {
        const char* Name;
        std::function<void(PanelSimFaults&, PanelSimFacts&)> Set;
        uint8_t Command; // the record read
        bool Asked;      // whether it is sent at all
        // Used by the limited reads; the other cases leave it at 0.
        uint32_t Count = 0; // logs asked for
    };
    const TCase cases[] = {
        {"logs beyond the count asked", [](PanelSimFaults& f, PanelSimFacts&) { f.Extra_Records = 20000; },
         PanelProtocol::Cmd_Read_Logs_Limited, true, 100},
        {"logs beyond what the panel can hold, read with deletion",
         [](PanelSimFaults& f, PanelSimFacts& x) {
             // The memory is set to hold 50000 records. The 40000 seeded and 20000 extra ones make
             // 60000, more than such a panel could have.
             f.Extra_Records = 20000;
             x.Memory_Size = 50000 * uint64_t(x.Log_Size);
         },
         PanelProtocol::Cmd_Read_Logs, true},
        {"log size 1", [](PanelSimFaults& f, PanelSimFacts&) { f.Claim_Log_Size = 1; },
         PanelProtocol::Cmd_Read_Logs_Limited, false, 40000},
        {"log size one short of the layout", [](PanelSimFaults& f, PanelSimFacts&) { f.Claim_Log_Size = 18; },
         PanelProtocol::Cmd_Read_Logs_Limited, false, 40000},
        {"user size 8", [](PanelSimFaults& f, PanelSimFacts&) { f.Claim_User_Size = 8; },
         PanelProtocol::Cmd_Read_Users, false},
        {"reader blocks below the layout", [](PanelSimFaults&, PanelSimFacts& x) { x.UserReader_Size = 10; },
         PanelProtocol::Cmd_Read_Users, false},
        {"users beyond the count", [](PanelSimFaults& f, PanelSimFacts&) { f.Extra_Records = 300; },
         PanelProtocol::Cmd_Read_Users, true},
        {"users fewer than the count", [](PanelSimFaults& f, PanelSimFacts&) { f.Extra_Records = -1; },
         PanelProtocol::Cmd_Read_Users, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PanelSimFaults f;
        // Starts from the honest facts each time, so one case's changes do not reach the next.
        PanelSimFacts facts = honest;
        c.Set(f, facts);
        p.Sim.SetFacts(facts);
        p.Sim.SetFaults(f);
        p.Sim.ClearRequests();
        // Noted before the read, since a refused reply may still have moved the panel's read
        // position.
        const int waiting = p.Stores().WaitingLogs();
        L::TLogs logs;
        U::TUsers users;
        // Starts as true, so the check below passes only if the call itself returned false.
        bool ok = true;
        const double grown = PeakGrowthMiB([&] {
            switch (c.Command) {
            case PanelProtocol::Cmd_Read_Users:
                ok = p.Lib.Read_Users(Local, p.Port, 1, &users);
                break;
            case PanelProtocol::Cmd_Read_Logs:
                ok = p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1);
                break;
            default:
                ok = p.Lib.Read_Logs_Limited(Local, p.Port, 1, c.Count, &logs, true, -1);
            }
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(logs.Count(), 0);
        EXPECT_EQ(users.Count(), 0);
        EXPECT_LT(grown, Bound_MiB);
        EXPECT_EQ(p.Requests(c.Command).size(), c.Asked ? 1 : 0);
        // what the panel handed out is owed back, as after any failed read
        if (c.Command != PanelProtocol::Cmd_Read_Users) {
            // The fault goes first, so that the rollback gets an honest reply.
            p.Sim.SetFaults({});
            // The difference is what the panel counts as sent, and it is 0 in the cases where no
            // read went out. The rollback has to succeed with 0 too.
            ASSERT_TRUE(p.Lib.Log_Rollback(Local, p.Port, 1, uint64_t(waiting - p.Stores().WaitingLogs())));
            EXPECT_EQ(p.Stores().WaitingLogs(), waiting);
        }
    }
    // With honest facts the same panel and the same library object read normally, so the refusals
    // left nothing behind that blocks later reads.
    p.Sim.SetFacts(honest);
    p.Sim.SetFaults({});
    L::TLogs logs;
    ASSERT_TRUE(p.Lib.Read_Logs_Limited(Local, p.Port, 1, 100, &logs, true, -1));
    EXPECT_EQ(logs.Count(), 100);
    U::TUsers users;
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &users));
    EXPECT_EQ(users.Count(), 1000);
}

TEST(PanelUserCommands, UsersInDescendingOrderReadAsInCardOrder)
{
    Panel p(1002);
    p.Stores().SeedUsers(300, p.Sim.Facts());
    TPDeviceLib::TReadDeviceCapacity facts;
    ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
    U::TUsers ascending, descending;
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &ascending));
    PanelSimFaults f;
    f.Descending_Users = true;
    p.Sim.SetFaults(f);
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &descending));
    ASSERT_EQ(ascending.Count(), 300);
    ASSERT_EQ(descending.Count(), 300);
    for (int i = 0; i < 300; ++i) {
        if (i > 0) {
            // Strictly rising card numbers also rule out a user that appears twice.
            ASSERT_LT(descending[i - 1]->Card_Info, descending[i]->Card_Info);
        }
        ASSERT_EQ(RecordWriteForm(*descending[i], facts), RecordWriteForm(*ascending[i], facts)) << i;
    }
}

// A read that leaves the records on the panel takes as many as it counted waiting: the
// rest (passages logged in between) waits for the next read, and nothing is built for
// them. A flood beyond what a panel may log meanwhile is refused from its header: nothing
// is taken, and the panel keeps every record.
TEST(PanelLogCommands, AKeptReadTakesNoMoreThanThePanelCounted)
{
    constexpr double Bound_MiB = 48;
    struct TCase
    {
        const char* Name;
        // Records the reply holds beyond the 50 that were counted.
        int Extra;
        bool Taken;
    };
    // The first case lies exactly on the margin, the largest surplus still accepted; the second is
    // far beyond it.
    const TCase cases[] = {
        {"logged meanwhile", int(PDevice_Const::Log_Read_Margin), true},
        {"a flood", 20000, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel p(1002);
        p.Stores().SeedLogs(50);
        PanelSimFaults f;
        f.Extra_Records = c.Extra;
        p.Sim.SetFaults(f);
        L::TLogs logs;
        bool ok = false;
        // Neither deletion nor filtering is asked for, so the number of records depends on the
        // count alone.
        const double grown =
            PeakGrowthMiB([&] { ok = p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, false, -1); });
        EXPECT_LT(grown, Bound_MiB);
        EXPECT_EQ(p.Stores().WaitingLogs(), 50);
        // The limit comes from one count request made by the read itself, before the records.
        EXPECT_EQ(p.Requests(PanelProtocol::Cmd_Read_Log_Count).size(), 1);
        if (!c.Taken) {
            EXPECT_FALSE(ok);
            // Reported as a bad reply, which sets it apart from a panel that refuses the command.
            EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
            EXPECT_EQ(logs.Count(), 0);
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(logs.Count(), 50);
        // The seeded records are numbered from 0, so number 49 is the fiftieth and last honest
        // one.
        EXPECT_EQ(logs[49]->Registration_Number, 49) << "the honest records, the ones after them left";
    }
}

// The reply time-out restarts on every byte; the exchange as a whole still ends.
TEST(PanelLogCommands, ATrickledReplyEndsAtTheDeadlineAndTheNextReadRuns)
{
    Panel p(1002);
    p.Stores().SeedLogs(50);
    // Holds until the end of the test, so the good reads below run under the short deadline too.
    // The destructor then sets the grace back for later tests.
    TShortDeadline deadline(300);
    PanelSimFaults f;
    f.Spoil = PanelSimFaults::Spoil_Trickle;
    f.SpoilCommand = PanelProtocol::Cmd_Read_Logs_Limited;
    // Fifty records of 19 bytes are 950 bytes. With 20 ms between bytes the reply would need about
    // 19 seconds, while no single gap comes near the reply time-out.
    f.ByteGapMs = 20;
    p.Sim.SetFaults(f);
    L::TLogs logs;
    EXPECT_FALSE(p.Lib.Read_Logs_Limited(Local, p.Port, 1, 50, &logs, true, -1));
    EXPECT_NE(p.Lib.ResponseCmd(), PanelProtocol::Reply_Ok);
    // The records that had trickled in by then are not handed over.
    EXPECT_EQ(logs.Count(), 0);
    // Kept for the last check: a higher number afterwards means that a new link was made.
    const int connections = p.Sim.ConnectionsAccepted();

    p.Sim.SetFaults({});
    // The panel counts the fifty records as sent, so they must be given back before they can be
    // read again.
    ASSERT_TRUE(p.Lib.Log_Rollback(Local, p.Port, 1, 50));
    ASSERT_TRUE(p.Lib.Read_Logs_Limited(Local, p.Port, 1, 50, &logs, true, -1));
    EXPECT_EQ(logs.Count(), 50);
    EXPECT_GT(p.Sim.ConnectionsAccepted(), connections) << "the link was closed and opened again";
}
