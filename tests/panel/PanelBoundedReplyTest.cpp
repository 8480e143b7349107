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
        std::mutex lock;
        std::condition_variable wake;
        bool done = false;
        // a command without its bound would hold the link for hours: cut it loose
        std::thread watchdog([&] {
            std::unique_lock g(lock);
            if (wake.wait_for(g, std::chrono::milliseconds(Limit_Ms), [&] { return done; }))
                return;
            while (!wake.wait_for(g, std::chrono::milliseconds(500), [&] { return done; }))
                p.Sim.DropConnections();
        });
        QElapsedTimer took;
        took.start();
        const double grown = PeakGrowthMiB([&] { c.Call(p.Lib, p.Port); });
        const qint64 ms = took.elapsed();
        {
            std::lock_guard g(lock);
            done = true;
        }
        wake.notify_all();
        watchdog.join();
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
        PanelSimFaults f;
        f.Lie_Command = P::Cmd_Device_Check;
        f.Announce_Length = Announced;
        f.Stream_Rate = Rate;
        return f;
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
        uint64_t Memory_Records; // the memory size, in records of the kind read; 0: huge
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
        facts.Memory_Size = c.Memory_Records ? c.Memory_Records * size : uint64_t(1) << 50;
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
