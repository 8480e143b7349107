// The command library against the stand-in panel: panel facts of every firmware
// profile, reachability check, busy and stop handling.
#include "panel/TDeviceDrivers.h"
#include "panel/TPDeviceLib.h"
#include "panel/TPHaberlesme.h"
#include "tests/panel/PanelTestSupport.h"
#include "tests/support/TDeadPort.h"
#include "tests/support/TJoinedThread.h"
#include "tools/panel-sim/PanelSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString DeviceLibHost = QStringLiteral("127.0.0.1");

// Uses EXPECT, so one wrong field does not hide the others: every mismatch of a profile shows in a
// single run. Two of the fields are products of facts and not facts themselves: UserReaders_Size
// is the size for one reader times Reader_Count, and TimeCode_Record_Size is five items.
void expectFacts(const TPDeviceLib::TReadDeviceCapacity& r, const PanelSimFacts& f)
{
    EXPECT_EQ(r.Device_Id, f.Device_Id);
    EXPECT_EQ(r.Device_Version, f.Device_Version);
    EXPECT_EQ(r.Adding_User_Count, f.Adding_User_Count);
    EXPECT_EQ(r.User_Size, f.User_Size);
    EXPECT_EQ(r.SizeOf_TUser, f.SizeOf_TUser);
    EXPECT_EQ(r.Log_Size, f.Log_Size);
    EXPECT_EQ(r.Reader_Count, f.Reader_Count);
    // The library is expected to keep the low five bits of the properties word, so the simulator's
    // word is masked before the comparison. A word of 0x25, for example, has to come back as 0x05.
    EXPECT_EQ(r.System_Properties.Bits, f.System_Properties & 0x1F);
    EXPECT_EQ(r.Memory_Size, f.Memory_Size);
    EXPECT_EQ(r.SizeOf_TReader, f.SizeOf_TReader);
    EXPECT_EQ(r.SizeOf_TUserReader, f.SizeOf_TUserReader);
    EXPECT_EQ(r.UserReader_Size, f.UserReader_Size);
    EXPECT_EQ(r.UserReaders_Size, f.UserReader_Size * f.Reader_Count);
    EXPECT_EQ(r.Group_Access_Zones_Count, f.Group_Access_Zones_Count);
    EXPECT_EQ(r.Group_Access_Zone_Size, f.Group_Access_Zone_Size);
    EXPECT_EQ(r.Group_Access_Zones_Size, f.Group_Access_Zones_Size);
    EXPECT_EQ(r.Device_Model, f.Device_Model);
    EXPECT_EQ(r.TimeCode_Item_Size, f.TimeCode_Item_Size);
    EXPECT_EQ(r.TimeCode_Record_Size, f.TimeCode_Item_Size * 5);
    EXPECT_EQ(r.Device_Options.Encode(), f.OptionsWord());
}

// Polls from the calling thread and gives up after 10 s. Events are processed on every round, so
// work queued for this thread still runs while it waits, and the 1 ms sleep leaves time to other
// threads. The condition is tested before the clock, so one that already holds succeeds at once.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

} // namespace

TEST(DeviceLib, ReadsTheFactsOfEveryProfileOverTcpAndSerialWithAndWithoutCipher)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    ASSERT_TRUE(sim.OpenSerial());
    // The port table is static and outlives this test, so COM8 is mapped to the pseudo-terminal
    // here and given back its empty entry at the end.
    TPHaberlesme::Set_Com_Port_Device(8, sim.SerialPath());
    sim.SetPassword("Qx7-key");
    for (uint32_t version : {790u, 900u, 990u, 1002u}) {
        for (bool serial : {false, true}) {
            for (bool cipher : {false, true}) {
                SCOPED_TRACE(testing::Message() << version << (serial ? " serial" : " tcp") << (cipher ? " cipher" : ""));
                sim.SetVersion(version);
                sim.SetCipher(cipher);
                sim.ClearRequests();
                // A new set of drivers for each of the 16 combinations, so that a cipher switch
                // set by the last round's facts cannot leak into this one. The first command 70
                // therefore goes out before the link has learnt what the panel uses.
                TDeviceDrivers drivers;
                TPDeviceLib& lib = *drivers.DeviceLib;
                lib.SetPassword("Qx7-key");
                const QString source = serial ? "COM8" : DeviceLibHost;
                const uint32_t port = serial ? 115200 : sim.TcpPort();
                TPDeviceLib::TReadDeviceCapacity r;
                ASSERT_TRUE(lib.Read_Device_Capacity(source, port, 3, r));
                expectFacts(r, sim.Facts());
                // Reading the facts has a side effect: the options word in the reply sets the
                // link's cipher switch, which the exchanges after it then follow.
                EXPECT_EQ(lib.Haberlesme()->Options.Crypto_Enabled, cipher);
                // the check runs command 70 again, enciphered now, then 41
                ASSERT_TRUE(lib.Device_Control(source, port, 3, 0, false));
                const auto reqs = sim.Requests();
                // One request from the facts read and two from the check. A fourth would mean that
                // something was retried.
                ASSERT_EQ(reqs.size(), 3);
                EXPECT_EQ(reqs[2].Command, 41);
                EXPECT_EQ(reqs[1].Enciphered, cipher);
                EXPECT_EQ(reqs[2].Enciphered, cipher);
                EXPECT_EQ(reqs[2].Device_Num, 3);
            }
        }
    }
    TPHaberlesme::Set_Com_Port_Device(8, QString());
}

TEST(DeviceLib, PartialFactsFollowTheLengthRules)
{
    PanelSim sim(1002);
    ASSERT_TRUE(sim.ListenTcp());
    sim.SetCipher(true);
    TPDeviceLib lib;
    PanelSimFaults f;

    f.FactsLength = 30;
    sim.SetFaults(f);
    lib.Haberlesme()->Options.Crypto_Enabled = true;
    TPDeviceLib::TReadDeviceCapacity r;
    // A value that the short reply does not carry, set beforehand so that the zero expected below
    // proves that the read clears old contents.
    r.Memory_Size = 99;
    ASSERT_TRUE(lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, r));
    EXPECT_EQ(r.Reader_Count, sim.Facts().Reader_Count);
    // the properties word is cut to its first two bytes
    EXPECT_EQ(r.System_Properties.Bits, (sim.Facts().System_Properties >> 16) & 0x1F);
    EXPECT_EQ(r.Memory_Size, 0u);
    EXPECT_EQ(r.Device_Model, 0u);
    EXPECT_EQ(r.UserReaders_Size, 0u);
    EXPECT_TRUE(lib.Haberlesme()->Options.Crypto_Enabled) << "a short reply leaves the switch alone";

    // 73 bytes reach the options word: its first byte alone holds no bit 19
    f.FactsLength = 73;
    // A full reply has 76 bytes and the options word fills the last four. With one of them the
    // value stays below 256, far under bit 19 (524288), so the cipher is switched off; at 30 bytes
    // no part of the word came and the switch was left as it was.
    sim.SetFaults(f);
    ASSERT_TRUE(lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, r));
    EXPECT_FALSE(lib.Haberlesme()->Options.Crypto_Enabled);

    f.FactsLength = 0;
    sim.SetFaults(f);
    ASSERT_TRUE(lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, r));
    EXPECT_EQ(r.Device_Id, 0u);

    f.FactsLength = -1;
    sim.SetFaults(f);
    // The caller may pass no output at all; the reply is still evaluated, which shows in the
    // cipher switch coming back on.
    EXPECT_TRUE(lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, nullptr));
    EXPECT_TRUE(lib.Haberlesme()->Options.Crypto_Enabled);
}

TEST(DeviceLib, OptionsWord)
{
    TPDeviceLib::TDeviceOptions o;
    // The time is a fraction of a day and is stored as whole minutes from bit 6 up. 1439 is the
    // last minute of a day and so the largest value, and a conversion that lost a fraction would
    // give 1438.
    o.Restart_Time = 1439.0 / 1440.0; // 23:59
    EXPECT_EQ(o.Encode(), 1439u << 6);
    o.Crypto_Comm = true;
    o.Daylight_Saving_Time = true;
    o.Card_Data_Read_Enable = true;
    const uint32_t w = o.Encode();
    EXPECT_EQ(w, (1439u << 6) | (1u << 19) | (1u << 1) | (1u << 20));
    TPDeviceLib::TDeviceOptions back;
    // Bits 0 and 21 belong to no option, so decoding and encoding again has to give w without
    // them.
    back.Decode(w | 1u | (1u << 21)); // unused bits are ignored
    EXPECT_EQ(back.Encode(), w);
    back.Clear();
    EXPECT_EQ(back.Encode(), 0u);
}

TEST(DeviceLib, BusyLibrarySendsNothing)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    TPDeviceLib lib;
    // Set by hand, with no exchange running, so the refusals below come from the flag alone and
    // not from a link in use.
    lib.Haberlesme()->Mesgul = true;
    EXPECT_TRUE(lib.IsBusy());
    EXPECT_FALSE(lib.Device_Control(DeviceLibHost, sim.TcpPort(), 1, 0, false));
    TPDeviceLib::TReadDeviceCapacity r;
    EXPECT_FALSE(lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, r));
    EXPECT_EQ(sim.RequestCount(), 0);

    // asked to try anyway, it stops the panel's work and checks on a new link
    EXPECT_TRUE(lib.Device_Control(DeviceLibHost, sim.TcpPort(), 1, 0, true));
    const auto reqs = sim.Requests();
    ASSERT_EQ(reqs.size(), 3);
    EXPECT_EQ(reqs[0].Command, 0);
    EXPECT_EQ(reqs[1].Command, 70);
    EXPECT_EQ(reqs[2].Command, 41);
}

TEST(DeviceLib, PingBeforeTheCheck)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    TPDeviceLib lib;
    std::vector<int> pinged;
    // The callback captures this by reference, so changing it later changes what the installed
    // ping answers.
    bool answer = true;
    lib.OnPing = [&](const QString&, uint16_t t) {
        pinged.push_back(t);
        return answer;
    };
    EXPECT_TRUE(lib.Device_Control(DeviceLibHost, sim.TcpPort(), 1, 0, false));
    EXPECT_TRUE(pinged.empty());
    // 70000 does not fit into 16 bits and arrives as 70000 - 65536 = 4464. A time-out of 0, as in
    // the call before, skips the ping altogether.
    EXPECT_TRUE(lib.Device_Control(DeviceLibHost, sim.TcpPort(), 1, 70000, false));
    EXPECT_EQ(pinged, std::vector<int>{4464}); // the time-out travels in 16 bits
    answer = false;
    sim.ClearRequests();
    // An unanswered ping ends the check before anything is sent to the panel.
    EXPECT_FALSE(lib.Device_Control(DeviceLibHost, sim.TcpPort(), 1, 100, false));
    EXPECT_EQ(sim.RequestCount(), 0);
}

TEST(DeviceLib, FailedCheckIsRetriedOnANewLink)
{
    const TDeadPort closed;
    const uint16_t port = closed.Port();
    TPDeviceLib lib;
    lib.SetPassword("AB");
    EXPECT_EQ(lib.Password(), "AB");
    // Holding the old link keeps its memory in use, so the new one cannot get the same address and
    // make the comparison below meaningless.
    auto before = lib.Haberlesme();
    EXPECT_FALSE(lib.Device_Control(DeviceLibHost, port, 1, 0, true));
    EXPECT_NE(lib.Haberlesme(), before);
    // the new link starts with the cipher off until the panel says otherwise, but keeps
    // the device's key: a replaced link must not fall back to key 0
    EXPECT_FALSE(lib.Haberlesme()->Options.Crypto_Enabled);
    EXPECT_EQ(lib.Password(), "AB");
    EXPECT_EQ(lib.ResponseCmd(), 5);
}

TEST(DeviceLib, StopProcessSendsTheStopCommandOnlyWithAnAddress)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    TPDeviceLib lib;
    // A blank source, port 0 and device 0 each suppress the sending, but the call still succeeds
    // and still replaces the link. Only the last case is a complete address.
    struct Case { QString source; uint32_t port, device; bool sends; } cases[] = {
        {"  ", sim.TcpPort(), 1, false},
        {DeviceLibHost, 0, 1, false},
        {DeviceLibHost, sim.TcpPort(), 0, false},
        {DeviceLibHost, sim.TcpPort(), 2, true},
    };
    for (const auto& c : cases) {
        sim.ClearRequests();
        auto before = lib.Haberlesme();
        EXPECT_TRUE(lib.Stop_Process(c.source, c.port, c.device));
        EXPECT_NE(lib.Haberlesme(), before);
        EXPECT_EQ(sim.RequestCount(), c.sends ? 1 : 0);
    }
    // The list is cleared at the start of each round, so entry 0 belongs to the last case, the one
    // that sends.
    const auto r = sim.Requests().at(0);
    EXPECT_EQ(r.Command, 0);
    EXPECT_EQ(r.Payload, QByteArray("STOPPED_PROCESS"));
    EXPECT_FALSE(lib.IsBusy());
}

TEST(DeviceLib, LinkReplacedInsideAWaitStaysAliveUntilTheWaitReturns)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    PanelSimFaults silent;
    silent.Silent = true;
    sim.SetFaults(silent);
    TPDeviceLib lib;
    // A bare pointer on purpose: a shared one held here would keep the old link alive and hide a
    // library that lets go of it during the wait. It is compared and not dereferenced.
    auto first = lib.Haberlesme().get();
    WhenWaiting(*lib.Haberlesme(), [&] { lib.StopProcess(true); });
    EXPECT_FALSE(lib.Send_Bytes(DeviceLibHost, sim.TcpPort(), 1, 41, {}, 10000, true));
    EXPECT_NE(lib.Haberlesme().get(), first);
}

TEST(DeviceLib, WorkerExchangeAndStopFromTheInterfaceThread)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    TPDeviceLib lib;
    // The starting values are the opposite of what is expected, so a worker that never got that
    // far fails the test. The worker writes them and this thread reads them after Wait has
    // succeeded, so they need no lock.
    bool factsOk = false;
    bool sendOk = true;
    uint8_t status = 0;
    // An ASSERT below can leave the test while the worker still uses these locals, so the thread
    // is also given a function that ends its send.
    TJoinedThread worker(
        [&] {
            TPDeviceLib::TReadDeviceCapacity r;
            factsOk = lib.Read_Device_Capacity(DeviceLibHost, sim.TcpPort(), 1, r) && r.Device_Version == 1002;
            PanelSimFaults silent;
            silent.Silent = true;
            sim.SetFaults(silent);
            sendOk = lib.Send_Bytes(DeviceLibHost, sim.TcpPort(), 1, 41, {}, 20000, true);
            status = lib.ResponseCmd();
        },
        [&] { lib.StopProcess(false); });
    // the second request is waiting once the panel has it and the loop runs
    ASSERT_TRUE(waitFor([&] { return sim.RequestCount() >= 2 && lib.Haberlesme()->Dongu_Icinde.load(); }));
    EXPECT_TRUE(lib.StopProcess(false));
    // the stop ends the send at once, long before its own 20 s
    ASSERT_TRUE(worker.Wait(10000));
    EXPECT_TRUE(factsOk);
    EXPECT_FALSE(sendOk);
    // Status 8 means stopped; a send that ran out of time would leave 3.
    EXPECT_EQ(status, 8);
    EXPECT_FALSE(lib.IsBusy());
}
