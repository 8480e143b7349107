// What a panel sends is bounded by what was asked, from the first bytes of its reply: the
// stand-in lies in its header, streams, counts and facts, over real TCP (and a serial line).
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPDeviceLib.h"
#include "panel/TPHaberlesme.h"
#include "tests/panel/PanelEveryCommand.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/support/PeakMemory.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {
using P = PanelProtocol;
using U = TPDeviceLib::TUserLib;
using L = TPDeviceLib::TLogLib;
}

// A header announcing more than the request can bring ends the exchange at once: the
// station closes the link after the first bytes, and grows by little more than them.
TEST(PanelBoundedReplies, AHeaderAnnouncingTooMuchIsRefused)
{
    constexpr double Bound_MiB = 8;
    constexpr uint32_t Announced = 48u << 20; // above every limit here, below the overall cap
    constexpr qint64 Bound_Sent = 8 << 20;
    struct TCase
    {
        const char* Name;
        uint8_t Lie_Command;
        std::function<bool(Panel&)> Call;
    };
    const TCase cases[] = {
        {"facts", P::Cmd_Read_Device_Capacity,
         [](Panel& p) {
             TPDeviceLib::TReadDeviceCapacity facts;
             return p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts);
         }},
        {"count", P::Cmd_Read_Log_Count,
         [](Panel& p) {
             uint64_t n = 0;
             return p.Lib.Read_Log_Count(Local, p.Port, 1, n);
         }},
        {"limited read", P::Cmd_Read_Logs_Limited,
         [](Panel& p) {
             L::TLogs logs;
             return p.Lib.Read_Logs_Limited(Local, p.Port, 1, 1000, &logs, true, -1);
         }},
        {"limited read of none", P::Cmd_Read_Logs_Limited,
         [](Panel& p) {
             L::TLogs logs;
             return p.Lib.Read_Logs_Limited(Local, p.Port, 1, 0, &logs, true, -1);
         }},
        {"unlimited read", P::Cmd_Read_Logs,
         [](Panel& p) {
             L::TLogs logs;
             return p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, true, -1);
         }},
        {"setting", P::Cmd_Read_Device_Type,
         [](Panel& p) {
             QString type;
             return p.Lib.Read_Device_Type(Local, p.Port, 1, type);
         }},
        {"user read", P::Cmd_Read_Users,
         [](Panel& p) {
             U::TUsers users;
             return p.Lib.Read_Users(Local, p.Port, 1, &users);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel p(1002);
        p.Stores().SeedLogs(200);
        p.Stores().SeedUsers(50, p.Sim.Facts());
        PanelSimFaults f;
        f.Lie_Command = c.Lie_Command;
        f.Announce_Length = Announced;
        p.Sim.SetFaults(f);
        bool ok = true;
        const double grown = PeakGrowthMiB([&] { ok = c.Call(p); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
        EXPECT_LT(grown, Bound_MiB);
        ASSERT_TRUE(StationClosed(p.Sim));
        EXPECT_LT(p.Sim.StreamedBytes(), Bound_Sent);
        EXPECT_EQ(p.Requests(c.Lie_Command).size(), 1) << "refused, not asked again";
        ::testing::Test::RecordProperty(std::string("grown_kib_") + c.Name, int(grown * 1024));
        ::testing::Test::RecordProperty(std::string("sent_bytes_") + c.Name, int(p.Sim.StreamedBytes()));
    }
}

// Every command, the stop and the relay trigger among them, bounds the reply it asks for:
// a panel answering it with a 64 MiB header streamed at 600 bytes a second is refused from
// that header, long before the stream or the exchange's grace could run out. A command
// that forgot its bound would hold the test for hours: after the limit the stand-in drops
// its links until the command returns, and the row fails on its time.
TEST(PanelBoundedReplies, EveryCommandEndsOnAHugeHeaderStreamedSlowly)
{
    constexpr uint32_t Announced = 64u << 20;
    constexpr int Rate = 600;
    constexpr qint64 Limit_Ms = 30000;
    constexpr double Bound_MiB = 8;
    TEveryCommand every;
    Panel p(1002);
    p.Stores().SeedLogs(50);
    p.Stores().SeedUsers(20, p.Sim.Facts());
    for (const TEveryCommand::TCall& c : every.Calls) {
        SCOPED_TRACE(c.Name);
        PanelSimFaults f;
        f.Lie_Command = c.Command;
        f.Lie_Stop = c.Command == P::Cmd_Stop;
        f.Announce_Length = Announced;
        f.Stream_Rate = Rate;
        p.Sim.SetFaults(f);
        p.Sim.ClearRequests();
        QElapsedTimer took;
        took.start();
        double grown = 0;
        {
            const TCutLoose watchdog(p.Sim, int(Limit_Ms));
            grown = PeakGrowthMiB([&] { c.Call(p.Lib, p.Port); });
        }
        const qint64 ms = took.elapsed();
        EXPECT_LT(ms, Limit_Ms);
        EXPECT_LT(grown, Bound_MiB);
        EXPECT_GE(p.Requests(c.Command).size(), 1) << "the lying command was asked";
        EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply) << "refused from its header";
        ASSERT_TRUE(StationClosed(p.Sim));
        ::testing::Test::RecordProperty(std::string("ms_") + c.Name, int(ms));
    }
}

// A steady stream ends at the deadline its header's length gives at the link's speed,
// before the stream is out, however fast the bytes keep coming: on TCP (counted at 9600
// bit/s) at 600 bytes a second, on a 128000 baud line at 10 000.
TEST(PanelBoundedReplies, AStreamEndsAtTheDeadlineOfItsAnnouncedLength)
{
    TShortDeadline grace(100);
    const auto streaming = [](uint32_t Announced, int Rate) {
        return PanelSimFaults::Lying_Header(P::Cmd_Device_Check, Announced, Rate);
    };
    {
        SCOPED_TRACE("TCP at 600 B/s");
        // 100 ms + 3000 bytes at 960 B/s: 3.2 s; the stream would take 5 s
        constexpr uint32_t Announced = 3000;
        PanelSim sim;
        ASSERT_TRUE(sim.ListenTcp());
        sim.SetFaults(streaming(Announced, 600));
        TPHaberlesme link;
        EXPECT_FALSE(link.Gonder(Local, sim.TcpPort(), 1, P::Cmd_Device_Check, {}, 2000, true));
        EXPECT_NE(link.FYanit_Komutu, 0);
        ASSERT_TRUE(StationClosed(sim));
        EXPECT_GT(link.Yanit().size(), size_t(P::Frame_Overhead)) << "the stream was taken until then";
        EXPECT_LT(sim.StreamedBytes(), qint64(Announced) - 1) << "closed before the stream was out";
    }
    {
        SCOPED_TRACE("serial at 10 kB/s");
        // 100 ms + 50 000 bytes at 12 800 B/s: 4.0 s; the stream would take 5 s
        constexpr uint32_t Announced = 50000;
        PanelSim sim;
        ASSERT_TRUE(sim.OpenSerial());
        TPHaberlesme::Set_Com_Port_Device(9, sim.SerialPath());
        sim.SetFaults(streaming(Announced, 10000));
        TPHaberlesme link;
        EXPECT_FALSE(link.Gonder("COM9", 128000, 1, P::Cmd_Device_Check, {}, 2000, true));
        EXPECT_NE(link.FYanit_Komutu, 0);
        EXPECT_GT(link.Yanit().size(), size_t(P::Frame_Overhead));
        EXPECT_LT(link.Yanit().size(), size_t(Announced) - 1) << "given up before the stream was out";
        TPHaberlesme::Set_Com_Port_Device(9, QString());
    }
}

// A count above what the panel can hold (its memory over the record size, or the ceiling
// whatever its memory says) is a fault of the link: the read is never sent.
TEST(PanelBoundedReplies, ACountAboveThePanelsCapacityIsRefusedBeforeTheRead)
{
    struct TCase
    {
        const char* Name;
        bool Users;
        uint64_t Memory_Records; // the memory size, in records of the kind read; 0: the largest panel's
        uint64_t Claim;
    };
    const TCase cases[] = {
        {"users above the memory", true, 1000, 1001},
        {"users above the ceiling", true, 0, PDevice_Const::Max_Panel_Users + 1},
        {"logs above the memory", false, 1000, 1001},
        {"logs above the ceiling", false, 0, PDevice_Const::Max_Panel_Logs + 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel p(1002);
        PanelSimFacts facts = p.Sim.Facts();
        const uint64_t size = c.Users ? facts.User_Size : facts.Log_Size;
        facts.Memory_Size = c.Memory_Records ? c.Memory_Records * size : PDevice_Const::Max_Memory_Size;
        p.Sim.SetFacts(facts);
        PanelSimFaults f;
        f.Claim_Count = c.Claim;
        p.Sim.SetFaults(f);
        if (c.Users) {
            U::TUsers users;
            EXPECT_FALSE(p.Lib.Read_Users(Local, p.Port, 1, &users));
            EXPECT_EQ(p.Requests(P::Cmd_Read_Users).size(), 0);
        } else {
            L::TLogs logs;
            EXPECT_FALSE(p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, false, -1));
            EXPECT_EQ(p.Requests(P::Cmd_Read_Logs).size(), 0);
            // the count alone: past the ceiling it is a faulty reply whatever reads it
            uint64_t counted = 1;
            const bool beyond = c.Claim > PDevice_Const::Max_Panel_Logs;
            EXPECT_EQ(p.Lib.Read_Log_Count(Local, p.Port, 1, counted), !beyond);
            EXPECT_EQ(counted, beyond ? 0 : c.Claim);
            if (beyond) {
                EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
            }
        }
        // one short of it is asked
        f.Claim_Count = c.Claim - 1;
        p.Sim.SetFaults(f);
        p.Sim.ClearRequests();
        if (c.Users) {
            U::TUsers users;
            p.Lib.Read_Users(Local, p.Port, 1, &users);
            EXPECT_EQ(p.Requests(P::Cmd_Read_Users).size(), 1);
        } else {
            L::TLogs logs;
            p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, false, -1);
            EXPECT_EQ(p.Requests(P::Cmd_Read_Logs).size(), 1);
            uint64_t counted = 0;
            EXPECT_TRUE(p.Lib.Read_Log_Count(Local, p.Port, 1, counted));
            EXPECT_EQ(counted, c.Claim - 1);
        }
    }
}

// Facts an upload could not be written by are refused before the erase, as a read of the
// table refuses them: a batch size no frame the panel accepts could carry, a reader count
// whose user-reader blocks no record holds, a record size of 0. The panel keeps its users,
// and the call answers false instead of throwing.
TEST(PanelBoundedReplies, AnUploadOnLyingFactsLeavesThePanelsUsers)
{
    struct TCase
    {
        const char* Name;
        bool Layout; // a read of the table refuses these facts too
        std::function<void(PanelSimFacts&, PanelSimFaults&)> Lie;
    };
    const TCase cases[] = {
        {"batch of 2^24", false, [](PanelSimFacts&, PanelSimFaults& f) { f.Claim_Batch_Size = 0x01000000u; }},
        {"batch of 2^28", false, [](PanelSimFacts&, PanelSimFaults& f) { f.Claim_Batch_Size = 0x10000000u; }},
        {"255 readers", true, [](PanelSimFacts& facts, PanelSimFaults&) { facts.Reader_Count = 255; }},
        {"user size 0", true, [](PanelSimFacts& facts, PanelSimFaults&) { facts.User_Size = 0; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel p(1002);
        p.Stores().SeedUsers(105, p.Sim.Facts());
        PanelSimFacts facts = p.Sim.Facts();
        PanelSimFaults f;
        c.Lie(facts, f);
        p.Sim.SetFacts(facts);
        p.Sim.SetFaults(f);
        if (c.Layout) {
            U::TUsers read;
            EXPECT_FALSE(p.Lib.Read_Users(Local, p.Port, 1, &read));
            EXPECT_EQ(p.Requests(P::Cmd_Read_Users).size(), 0);
        }
        U::TUsers users;
        for (uint64_t card = 1; card <= 10; ++card)
            users.Add(0x5000 + card);
        EXPECT_FALSE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));
        EXPECT_EQ(p.Requests(P::Cmd_Erase_All_Users).size(), 0);
        EXPECT_EQ(p.Requests(P::Cmd_Write_Users).size(), 0);
        EXPECT_EQ(p.Stores().UserCount(), 105);
    }
}

// A read with deletion takes every whole record the panel sent, those it logged after its
// count included, however many more than a kept read would take: the panel has dropped
// them all, and each is kept once.
TEST(PanelBoundedReplies, ADeletingReadKeepsThePassagesLoggedAfterTheCount)
{
    constexpr int Later = int(PDevice_Const::Log_Read_Margin) + 10;
    Panel p(1002);
    p.Stores().SeedLogs(50);
    bool logged = false;
    p.Sim.SetHook([&](uint8_t Command, bool Carried_Out) {
        if (Command == P::Cmd_Read_Logs && !Carried_Out && !logged) {
            logged = true;
            for (int i = 0; i < Later; ++i)
                p.Stores().AddPassage(0x10000 + uint32_t(i), 1, 0, 700000100u + uint32_t(i));
        }
        return true;
    });
    L::TLogs logs;
    ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, false, -1));
    ASSERT_TRUE(logged);
    EXPECT_EQ(p.Stores().WaitingLogs(), 0);
    ASSERT_EQ(logs.Count(), 50 + Later);
    std::set<uint64_t> seen;
    for (int i = 0; i < logs.Count(); ++i)
        EXPECT_TRUE(seen.insert(uint64_t(logs[i]->Registration_Number) << 32 ^ uint64_t(logs[i]->Card_Info)).second)
            << i;
    EXPECT_EQ(logs[50]->Card_Info, 0x10000u);
    EXPECT_EQ(logs[50 + Later - 1]->Card_Info, 0x10000u + uint32_t(Later - 1));
    p.Sim.SetHook({});
}

// A card the panel holds twice is two records of its count, read into one user.
TEST(PanelBoundedReplies, ARepeatedCardIsReadAsThePanelCountsIt)
{
    Panel p(1002);
    p.Stores().SeedUsers(20, p.Sim.Facts());
    PanelSimFaults f;
    f.Repeat_Card = true;
    p.Sim.SetFaults(f);
    U::TUsers users;
    ASSERT_TRUE(p.Lib.Read_Users(Local, p.Port, 1, &users));
    EXPECT_EQ(users.Count(), 20);
}

namespace {
// One fact of the panel and the command built on it: its ceiling from an honest panel's
// facts (every option on), a value far past it, and what a full read at the ceiling gives.
struct TFactRow
{
    const char* Field;
    const char* Command_Name;
    uint8_t Command;
    std::function<uint64_t(const TPDeviceLib::TReadDeviceCapacity&)> Ceiling;
    uint64_t Far;
    std::function<bool(Panel&)> Call;
    std::function<void(Panel&)> Expect_Full; // after the call at the ceiling
    bool Fit = false;                        // the user record made to hold the readers
};

constexpr int Seeded_Logs = 50;
constexpr int Seeded_Users = 20;

void Seed_Stores(Panel& p)
{
    p.Stores().SeedLogs(Seeded_Logs);
    p.Stores().SeedUsers(Seeded_Users, p.Sim.Facts());
    TPDeviceLib::TGroupAccessZones zones;
    zones.Enable = true;
    zones.Zones(3)->Group_Id = 2;
    zones.Zones(3)->Capacity = 50;
    zones.Zones(3)->AccessCount = 7;
    const TBytes block = zones.Encode();
    p.Stores().SetGroupZones(QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
}

void Set_Fact(Panel& p, const TFactRow& Row, uint64_t Value)
{
    PanelSimFacts facts = p.Sim.Facts();
    ASSERT_TRUE(facts.Set(Row.Field, Value));
    if (Row.Fit)
        PanelSimStores::FitSizes(facts);
    p.Sim.SetFacts(facts);
}

// 64 MiB announced for the row's command, streamed at 600 bytes a second.
void Lie_Slowly(Panel& p, uint8_t Command)
{
    p.Sim.SetFaults(PanelSimFaults::Lying_Header(Command, 64u << 20, 600));
}

std::vector<TFactRow> Fact_Rows()
{
    using C = PDevice_Const;
    using F = TPDeviceLib::TReadDeviceCapacity;
    using Z = TPDeviceLib::TGroupAccessZone;
    const auto zones = [](Panel& p) {
        TPDeviceLib::TGroupAccessZones z;
        return p.Lib.Read_Group_Access_Zones(Local, p.Port, 1, &z) && z.Enable && z.Zones(3)->Group_Id == 2 &&
               z.Zones(3)->Capacity == 50 && z.Zones(3)->AccessCount == 7;
    };
    const auto kept = [](Panel& p) {
        L::TLogs logs;
        return p.Lib.Read_Logs(Local, p.Port, 1, false, &logs, false, -1) && logs.Count() == Seeded_Logs;
    };
    const auto users = [](Panel& p) {
        U::TUsers read;
        return p.Lib.Read_Users(Local, p.Port, 1, &read) && read.Count() == Seeded_Users;
    };
    const auto user_record = [](const F& f) {
        F widest = f;
        widest.UserReader_Size = U::TUserReader::BlockSize(f) + C::Record_Margin;
        widest.Reader_Count = std::max<uint32_t>(f.Reader_Count, 16);
        return U::LayoutSize(widest) + C::Record_Margin;
    };
    const auto none = [](Panel&) {};
    return {
        {"Group_Access_Zones_Size", "zone read", P::Cmd_Read_Group_Access_Zones,
         [](const F& f) { return 1 + 16 * uint64_t(std::max(f.Group_Access_Zone_Size, Z::Size)) + C::Record_Margin; },
         0xFFFFFFFFu, zones, none},
        {"Group_Access_Zone_Size", "zone read", P::Cmd_Read_Group_Access_Zones,
         [](const F&) { return uint64_t(Z::Size) + C::Record_Margin; }, 4u << 20, zones, none},
        {"Log_Size", "kept log read", P::Cmd_Read_Logs, [](const F& f) { return L::LayoutSize(f) + C::Record_Margin; },
         262144, kept, none},
        {"Log_Size", "hand-out read", P::Cmd_Read_Logs_Limited,
         [](const F& f) { return L::LayoutSize(f) + C::Record_Margin; }, 67109,
         [](Panel& p) {
             L::TLogs logs;
             return p.Lib.Read_Logs_Limited(Local, p.Port, 1, 1000, &logs, false, -1) && logs.Count() == Seeded_Logs;
         },
         none},
        {"Memory_Size", "kept log read", P::Cmd_Read_Logs, [](const F&) { return C::Max_Memory_Size; }, 1ull << 30,
         kept, none},
        {"User_Size", "user read", P::Cmd_Read_Users, user_record, 1u << 24, users, none},
        {"UserReader_Size", "user read", P::Cmd_Read_Users,
         [](const F& f) { return uint64_t(U::TUserReader::BlockSize(f)) + C::Record_Margin; }, 1u << 20, users, none,
         true},
        {"Reader_Count", "user read", P::Cmd_Read_Users, [](const F&) { return uint64_t(C::Max_Panel_Readers); },
         65535, users, none, true},
        {"Adding_User_Count", "upload", P::Cmd_Write_Users,
         [](const F& f) {
             const uint64_t room = P::Max_Frame_Length - P::Frame_Overhead - P::Request_Cipher_Extra - 5;
             return std::min({f.Memory_Size / f.User_Size, C::Max_Panel_Users, room / f.User_Size});
         },
         1u << 28,
         [](Panel& p) {
             U::TUsers upload;
             for (uint64_t card = 1; card <= 5; ++card)
                 upload.Add(0x5000 + card);
             return p.Lib.Write_Users(Local, p.Port, 1, &upload, true);
         },
         [](Panel& p) { EXPECT_EQ(p.Stores().UserCount(), 5); }},
        {"TimeCode_Item_Size", "access write", P::Cmd_Erase_All_Access_Conf,
         [](const F& f) { return TPDeviceLib::TAccessLib::TTimeZoneCode().Encode(f).size() + C::Record_Margin; },
         0xFFFFFFFFu,
         [](Panel& p) {
             TEveryCommand every;
             return every.Access(p.Lib, p.Port);
         },
         [](Panel& p) { EXPECT_FALSE(p.Stores().AccessFrames(P::Cmd_Write_Time_Zone_Codes).empty()); }},
    };
}
} // namespace

// A fact past what the largest panel of its version can have is refused when it is read,
// as a lying reply is: the command built on it never goes out, so a 64 MiB header streamed
// slowly behind it is never waited for, nothing is erased and nothing handed out.
TEST(PanelBoundedReplies, AFactPastItsCeilingIsRefusedWithTheFacts)
{
    TPDeviceLib::TReadDeviceCapacity honest;
    {
        Panel p(1002);
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, honest));
    }
    for (const TFactRow& row : Fact_Rows()) {
        for (const uint64_t value : {row.Ceiling(honest) + 1, row.Far}) {
            SCOPED_TRACE(std::string(row.Field) + " " + std::to_string(value) + ", " + row.Command_Name);
            Panel p(1002);
            Seed_Stores(p);
            Set_Fact(p, row, value);
            Lie_Slowly(p, row.Command);
            {
                const TCutLoose watchdog(p.Sim, 30000);
                EXPECT_FALSE(row.Call(p));
            }
            EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
            for (const int command : p.Commands())
                EXPECT_EQ(command, P::Cmd_Read_Device_Capacity) << "nothing asked beyond the facts";
            EXPECT_EQ(p.Stores().WaitingLogs(), Seeded_Logs);
            EXPECT_EQ(p.Stores().UserCount(), Seeded_Users);
            EXPECT_EQ(p.Sim.StreamedBytes(), 0);
        }
    }
}

// At its ceiling a fact is believed and its command read in full; the reply it bounds is
// still far below a 64 MiB header, which is refused from its first bytes.
TEST(PanelBoundedReplies, AFactAtItsCeilingIsReadInFullAndBoundsItsReply)
{
    TPDeviceLib::TReadDeviceCapacity honest;
    {
        Panel p(1002);
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, honest));
    }
    for (const TFactRow& row : Fact_Rows()) {
        const uint64_t ceiling = row.Ceiling(honest);
        SCOPED_TRACE(std::string(row.Field) + " " + std::to_string(ceiling) + ", " + row.Command_Name);
        Panel p(1002);
        Seed_Stores(p);
        Set_Fact(p, row, ceiling);
        TPDeviceLib::TReadDeviceCapacity facts;
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, facts));
        EXPECT_TRUE(row.Call(p));
        row.Expect_Full(p);

        Lie_Slowly(p, row.Command);
        p.Sim.ClearRequests();
        {
            const TCutLoose watchdog(p.Sim, 30000);
            EXPECT_FALSE(row.Call(p));
        }
        EXPECT_EQ(p.Lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
        EXPECT_EQ(p.Requests(row.Command).size(), 1);
        ASSERT_TRUE(StationClosed(p.Sim));
        EXPECT_LT(p.Sim.StreamedBytes(), 1 << 20) << "closed on the header, long before the stream was out";
    }
}

// The stand-in's facts at every version whose layouts differ are believed, with the
// options on and off, its records padded or not.
TEST(PanelBoundedReplies, HonestFactsOfEveryVersionAreBelieved)
{
    for (const uint32_t version : {790u, 792u, 800u, 864u, 865u, 867u, 900u, 910u, 950u, 960u, 962u, 990u, 991u,
                                   1000u, 1001u, 1002u}) {
        for (const uint32_t options : {0u, 0x1Fu}) {
            SCOPED_TRACE(std::to_string(version) + " options " + std::to_string(options));
            Panel p(version);
            PanelSimFacts facts = p.Sim.Facts();
            facts.System_Properties = options;
            PanelSimStores::FitSizes(facts);
            p.Sim.SetFacts(facts);
            TPDeviceLib::TReadDeviceCapacity read;
            EXPECT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, read));
            EXPECT_EQ(read.Device_Version, version);
        }
    }
}
