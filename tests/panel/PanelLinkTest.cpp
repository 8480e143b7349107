// One exchange at a time against the stand-in panel, over loopback TCP and a
// pseudo-terminal.
#include "panel/PanelProtocol.h"
#include "panel/TMyTCPClient.h"
#include "panel/TPHaberlesme.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/panel/PanelTestSupport.h"
#include "tests/support/TDeadPort.h"
#include "tools/panel-sim/PanelSim.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString LinkHost = QStringLiteral("127.0.0.1");

struct TcpLink : ::testing::Test
{
    PanelSim sim;
    TPHaberlesme link;
    void SetUp() override { ASSERT_TRUE(sim.ListenTcp()); }
    bool Send(uint8_t cmd, uint32_t timeout, const TBytes& payload = {})
    {
        return link.Gonder(LinkHost, sim.TcpPort(), 1, cmd, payload, timeout, true);
    }
    // The panel closes the first connection without answering; the link's reconnect
    // inside the wait is cut at once, so the attempt fails without a time-out and the
    // whole frame goes out again on a fresh connection. Counts the link's connects.
    void DropTheFirstConnection(int& Connects)
    {
        PanelSimFaults drop;
        drop.DropConnection = true;
        sim.SetFaults(drop);
        link.Network()->OnConnect = [this, &Connects](TMyTCPClient* c) {
            if (++Connects == 2) {
                sim.SetFaults(PanelSimFaults());
                c->Disconnect();
            }
        };
    }
};

} // namespace

TEST_F(TcpLink, AnswersAndKeepsTheConnection)
{
    ASSERT_TRUE(Send(70, 5000));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_EQ(link.FYanit_Verisi.size(), 76u);
    ASSERT_TRUE(Send(41, 5000));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_TRUE(link.FYanit_Verisi.empty());
    EXPECT_EQ(sim.ConnectionsAccepted(), 1);

    // another port of the same host reconnects
    PanelSim other;
    ASSERT_TRUE(other.ListenTcp());
    ASSERT_TRUE(link.Gonder(LinkHost, other.TcpPort(), 1, 41, {}, 5000, true));
    EXPECT_EQ(other.ConnectionsAccepted(), 1);

    const auto reqs = sim.Requests();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].Command, 70);
    EXPECT_EQ(reqs[0].Device_Num, 1);
    EXPECT_EQ(reqs[0].Reserved, 0);
    EXPECT_TRUE(reqs[0].ChecksumOk);
}

TEST_F(TcpLink, TimeOutZeroSendsAndJudgesNothing)
{
    link.FYanit_Komutu = 42;
    link.FYanit_Verisi = {1, 2};
    EXPECT_TRUE(Send(41, 0));
    EXPECT_EQ(link.FYanit_Komutu, 42);
    EXPECT_EQ(link.FYanit_Verisi, (TBytes{1, 2}));
    EXPECT_TRUE(sim.WaitForRequests(1));
}

TEST_F(TcpLink, FaultKnobs)
{
    struct Case
    {
        const char* name;
        PanelSimFaults faults;
        uint32_t timeout;
        bool result;
        uint8_t status;
        int connects = 1; // the link's own
    };
    auto f = [](auto set) {
        PanelSimFaults x;
        set(x);
        return x;
    };
    const Case cases[] = {
        {"silent", f([](auto& x) { x.Silent = true; }), 100, false, 3},
        {"delay", f([](auto& x) { x.DelayMs = 50; }), 2000, true, 0},
        // 12 bytes 100 ms apart outlast a 1 s time-out: every arrival restarts it; a late
        // byte on a busy machine still has 900 ms
        {"one byte at a time", f([](auto& x) { x.OneByteAtATime = true; x.ByteGapMs = 100; }), 1000, true, 0},
        {"bad checksum", f([](auto& x) { x.BadChecksum = true; }), 2000, true, 6},
        // refused on its header as soon as it comes; the wait only has to outlast a stall
        {"stray before", f([](auto& x) { x.StrayBefore = "\xFF\xEE"; }), 2000, false, 6},
        {"stray after", f([](auto& x) { x.StrayAfter = QByteArray(1, '\x01'); }), 2000, true, 6},
        {"split", f([](auto& x) { x.SplitAt = 5; x.SplitPauseMs = 50; }), 2000, true, 0},
        // the link reconnects, the request is lost, the wait runs out; it is made to run out
        // on the reconnect, so a stall before that cannot end it first
        {"dropped", f([](auto& x) { x.DropConnection = true; }), 10000, false, 3, 2},
    };
    int connects = 0;
    for (const Case& c : cases) {
        sim.SetFaults(c.faults);
        sim.ClearRequests();
        const int before = connects;
        {
            std::optional<TShortDeadline> runOut;
            TPHaberlesme fresh;
            fresh.Network()->OnConnect = [&](TMyTCPClient*) {
                if (++connects - before == 2)
                    runOut.emplace(0);
            };
            EXPECT_EQ(fresh.Gonder(LinkHost, sim.TcpPort(), 1, 41, {}, c.timeout, true), c.result) << c.name;
            EXPECT_EQ(fresh.FYanit_Komutu, c.status) << c.name;
        }
        EXPECT_EQ(connects - before, c.connects) << c.name;
        // a request the link gave up on may not have been taken yet
        ASSERT_TRUE(StationClosed(sim, connects)) << c.name;
        EXPECT_EQ(sim.RequestCount(), 1) << c.name << ": no retry after a reply or a time-out";
    }
    EXPECT_EQ(sim.ConnectionsAccepted(), connects);
}

TEST_F(TcpLink, RefusedConnectionIsStatus5)
{
    const TDeadPort closed;
    const uint16_t port = closed.Port();
    link.FYanit_Verisi = {1};
    EXPECT_FALSE(link.Gonder(LinkHost, port, 1, 41, {}, 1000, true));
    EXPECT_EQ(link.FYanit_Komutu, 5);
    EXPECT_TRUE(link.FYanit_Verisi.empty());
}

TEST_F(TcpLink, FailedAttemptIsRetriedOnceWithTheFrameSentAgain)
{
    int connects = 0;
    DropTheFirstConnection(connects);
    EXPECT_TRUE(Send(41, 3000));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_EQ(sim.RequestCount(), 2);
    EXPECT_EQ(connects, 3);
}

// Work handed to the link runs once the request is out and before its reply is taken,
// once even when the frame is sent again, and never when nothing could be sent; either
// way the next exchange does not run it.
TEST_F(TcpLink, WorkWhileWaitingRunsOnceBetweenRequestAndReply)
{
    int runs = 0;
    uint8_t replyInWork = 0;
    link.FYanit_Komutu = 42;
    link.While_Waiting = [&] {
        ++runs;
        replyInWork = link.FYanit_Komutu;
    };
    ASSERT_TRUE(Send(41, 5000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(replyInWork, 42);
    EXPECT_EQ(link.FYanit_Komutu, 0);
    ASSERT_TRUE(Send(41, 5000));
    EXPECT_EQ(runs, 1);

    // the first attempt is cut after the send and the frame goes out again
    link.Network()->Disconnect();
    int connects = 0;
    DropTheFirstConnection(connects);
    link.While_Waiting = [&] { ++runs; };
    EXPECT_TRUE(Send(41, 3000));
    EXPECT_EQ(runs, 2);
    link.Network()->OnConnect = nullptr;

    const TDeadPort closed;
    const uint16_t port = closed.Port();
    link.While_Waiting = [&] { ++runs; };
    EXPECT_FALSE(link.Gonder(LinkHost, port, 1, 41, {}, 1000, true));
    EXPECT_FALSE(link.While_Waiting);
    ASSERT_TRUE(Send(41, 5000));
    EXPECT_EQ(runs, 2);
}

TEST_F(TcpLink, LateReplyIsNeverTakenForTheNextOne)
{
    PanelSimFaults late;
    late.Spoil = PanelSimFaults::Spoil_Held;
    late.SpoilCommand = 70;
    sim.SetFaults(late);
    EXPECT_FALSE(Send(70, 50));
    EXPECT_EQ(link.FYanit_Komutu, 3);
    // only now, the link having given up, does the 76-byte answer to 70 go out: it reaches
    // a connection kept open before the next request does
    ASSERT_TRUE(sim.WaitForRequests(1));
    sim.ReleaseHeldReplies();
    ASSERT_TRUE(Send(41, 5000));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_TRUE(link.FYanit_Verisi.empty()) << "took the stale answer to command 70";
    EXPECT_EQ(sim.ConnectionsAccepted(), 2) << "the next request goes out on a new connection";
}

// A reply late, spoilt or cut: the panel may still be sending, so the link connects
// anew; every later exchange gets its own reply, also while the late one is under way.
TEST_F(TcpLink, AfterAFailedReplyEveryNextExchangeGetsItsOwn)
{
    struct Case
    {
        const char* name;
        PanelSimFaults::TSpoil spoil;
        uint32_t timeout;
        bool result;
        uint8_t status;
    };
    const Case cases[] = {
        {"late", PanelSimFaults::Spoil_Held, 100, false, 3},
        {"bad checksum", PanelSimFaults::Spoil_Bad_Checksum, 2000, true, 6},
        // twelve bytes or more that never make the frame: judged, and the sum fails
        {"cut halfway", PanelSimFaults::Spoil_Cut, 300, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelSimFaults f;
        f.Spoil = c.spoil;
        f.SpoilCommand = 70;
        sim.SetFaults(f);
        sim.ClearRequests();
        TPHaberlesme fresh;
        EXPECT_EQ(fresh.Gonder(LinkHost, sim.TcpPort(), 1, 70, {}, c.timeout, true), c.result);
        EXPECT_EQ(fresh.FYanit_Komutu, c.status);
        ASSERT_TRUE(sim.WaitForRequests(1));
        const int connections = sim.ConnectionsAccepted();
        // back to back, the late reply (76 bytes of data) going out after the first one
        for (int exchanges = 0; exchanges < 5; ++exchanges) {
            if (exchanges == 1)
                sim.ReleaseHeldReplies();
            ASSERT_TRUE(fresh.Gonder(LinkHost, sim.TcpPort(), 1, 41, {}, 2000, true)) << exchanges;
            ASSERT_EQ(fresh.FYanit_Komutu, 0) << exchanges;
            ASSERT_TRUE(fresh.FYanit_Verisi.empty()) << exchanges << ": took the answer to command 70";
        }
        EXPECT_EQ(sim.ConnectionsAccepted(), connections + 1);
    }
}

TEST_F(TcpLink, StopEndsTheWait)
{
    PanelSimFaults silent;
    silent.Silent = true;
    sim.SetFaults(silent);
    WhenWaiting(link, [&] { link.Dur = true; });
    EXPECT_FALSE(Send(41, 10000));
    EXPECT_EQ(link.FYanit_Komutu, 8); // stopped, not timed out
    EXPECT_FALSE(link.Dur);
    EXPECT_FALSE(link.Dongu_Icinde);
}

TEST_F(TcpLink, StopExchange)
{
    const TBytes text(PanelProtocol::Stop_Text, PanelProtocol::Stop_Text + PanelProtocol::Stop_Text_Length);
    // a stop request during the stop exchange changes nothing
    QTimer::singleShot(0, [&] { link.Dur = true; });
    ASSERT_TRUE(link.Gonder_For_Stop_Process(LinkHost, sim.TcpPort(), 1, 0, text, 5000, true));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_EQ(link.FYanit_Verisi, text);
    EXPECT_TRUE(link.Dur);
    ASSERT_EQ(sim.RequestCount(), 1);
    EXPECT_EQ(sim.Requests()[0].Payload, QByteArray(PanelProtocol::Stop_Text));
    EXPECT_TRUE(sim.WaitForReplies(1));
    // the stop exchange never keeps its connection
    for (int i = 0; i < 200 && sim.OpenConnections() > 0; ++i)
        sim.WaitForRequests(99, 5);
    EXPECT_EQ(sim.OpenConnections(), 0);

    // stray bytes in front of the reply are dropped as they come
    PanelSimFaults stray;
    stray.StrayBefore = "junk";
    sim.SetFaults(stray);
    ASSERT_TRUE(link.Gonder_For_Stop_Process(LinkHost, sim.TcpPort(), 1, 0, text, 5000, true));
    EXPECT_EQ(link.FYanit_Komutu, 0);
}

TEST(TcpClient, ReusesOnlyTheSameHostTextAndPort)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp(0, "any"));
    TMyTCPClient c;
    EXPECT_EQ(c.Receive_Count(), 0); // not connected: what Buffer holds
    c.Buffer = {1, 2, 3};
    EXPECT_EQ(c.Receive_Count(), 3);
    ASSERT_TRUE(c.Connect(false, "localhost", sim.TcpPort(), 5000, false));
    ASSERT_TRUE(c.Connect(false, "localhost", sim.TcpPort(), 5000, false));
    EXPECT_TRUE(c.Connected());
    ASSERT_TRUE(sim.WaitForRequests(0));
    EXPECT_EQ(c.Send({}), 0);
    ASSERT_TRUE(c.Connect(false, "LOCALHOST", sim.TcpPort(), 5000, false));
    for (int i = 0; i < 400 && sim.ConnectionsAccepted() < 2; ++i)
        sim.WaitForRequests(99, 5);
    EXPECT_EQ(sim.ConnectionsAccepted(), 2);
    EXPECT_TRUE(c.Disconnect());
    EXPECT_FALSE(c.Connected());
}

TEST(SerialLine, AddressRules)
{
    struct { const char* text; bool serial; } kinds[] = {
        {"com3", true}, {"COM12", true}, {"telecom", true},
        {"192.168.1.20", false}, {"COM.example", false}, {"\\\\.\\COM3", false}, {"panel-1", false},
    };
    for (auto& k : kinds)
        EXPECT_EQ(TPHaberlesme::COM_Port_mu(k.text), k.serial) << k.text;

    struct { const char* text; const char* port; } names[] = {
        {"com3", "COM3"}, {"COM03", "COM3"}, {"COM16", "COM16"}, {"COM17", "COM1"}, {"COMX", "COM1"}, {"telecom", "COM1"},
    };
    TPHaberlesme link;
    EXPECT_EQ(link.PortName(), "COM1");
    EXPECT_EQ(link.BaudRate(), 115200);
    for (auto& n : names) {
        link.Set_Port(n.text, 9600);
        EXPECT_EQ(link.PortName(), n.port) << n.text;
    }
    for (int b : {110, 14400, 56000, 128000, 256000})
        EXPECT_EQ(TPHaberlesme::To_Baudrate(b), b);
    for (int b : {0, 12345, 230400})
        EXPECT_EQ(TPHaberlesme::To_Baudrate(b), 115200);
    EXPECT_EQ(TPHaberlesme::Com_Port_Device(4), "/dev/ttyS3");
}

namespace {

struct SerialLink : ::testing::Test
{
    PanelSim sim;
    TPHaberlesme link;
    void SetUp() override
    {
        ASSERT_TRUE(sim.OpenSerial());
        TPHaberlesme::Set_Com_Port_Device(9, sim.SerialPath());
    }
    void TearDown() override { TPHaberlesme::Set_Com_Port_Device(9, QString()); }
};

} // namespace

TEST_F(SerialLink, AfterASpoiltOrCutReplyTheLineIsDrained)
{
    for (PanelSimFaults::TSpoil spoil : {PanelSimFaults::Spoil_Bad_Checksum, PanelSimFaults::Spoil_Cut}) {
        SCOPED_TRACE(int(spoil));
        PanelSimFaults f;
        f.Spoil = spoil;
        f.SpoilCommand = 70;
        f.StrayAfter = QByteArray(40, '\x05'); // more of the bad reply behind it
        sim.SetFaults(f);
        link.Gonder("com9", 115200, 1, 70, {}, 300, true);
        EXPECT_NE(link.FYanit_Komutu, 0);
        sim.SetFaults({});
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(link.Gonder("com9", 115200, 1, 41, {}, 2000, true)) << i;
            EXPECT_EQ(link.FYanit_Komutu, 0) << i;
            EXPECT_TRUE(link.FYanit_Verisi.empty()) << i;
        }
    }
}

// The reply time-out restarts on every byte (as in FaultKnobs, where the same reply gets
// through); the exchange as a whole still ends at its deadline, and the next one runs.
TEST_F(SerialLink, ATrickledReplyEndsAtTheDeadline)
{
    TShortDeadline deadline(300);
    PanelSimFaults f;
    f.Spoil = PanelSimFaults::Spoil_Trickle;
    f.SpoilCommand = 41;
    f.ByteGapMs = 60;
    sim.SetFaults(f);
    EXPECT_FALSE(link.Gonder("COM9", 115200, 1, 41, {}, 250, true));
    EXPECT_NE(link.FYanit_Komutu, 0);
    // the panel goes on sending into the line until its reply is out
    ASSERT_TRUE(sim.WaitForReplies(1));
    sim.SetFaults({});
    ASSERT_TRUE(link.Gonder("COM9", 115200, 1, 41, {}, 2000, true));
    EXPECT_EQ(link.FYanit_Komutu, 0);
}

TEST_F(SerialLink, ExchangesAtTheMappedRate)
{
    ASSERT_TRUE(link.Gonder("com9", 9600, 5, 70, {}, 5000, true));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_EQ(link.FYanit_Verisi.size(), 76u);
    ASSERT_TRUE(link.Gonder("COM09", 12345, 5, 41, {}, 5000, true));
    const auto reqs = sim.Requests();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].Baud, 9600);
    EXPECT_EQ(reqs[1].Baud, 115200);
    EXPECT_EQ(reqs[0].Device_Num, 5);
}

TEST_F(SerialLink, FaultKnobs)
{
    // 12 bytes 100 ms apart outlast a 1 s time-out: every arrival restarts it; a late
    // byte on a busy machine still has 900 ms
    PanelSimFaults f;
    f.OneByteAtATime = true;
    f.ByteGapMs = 100;
    sim.SetFaults(f);
    EXPECT_TRUE(link.Gonder("COM9", 115200, 1, 41, {}, 1000, true));
    EXPECT_EQ(link.FYanit_Komutu, 0);
    ASSERT_TRUE(sim.WaitForReplies(1));

    f = PanelSimFaults();
    f.BadChecksum = true;
    f.SplitAt = 4;
    sim.SetFaults(f);
    EXPECT_TRUE(link.Gonder("COM9", 115200, 1, 41, {}, 2000, true));
    EXPECT_EQ(link.FYanit_Komutu, 6);

    f = PanelSimFaults();
    f.Silent = true;
    sim.SetFaults(f);
    EXPECT_FALSE(link.Gonder("COM9", 115200, 1, 41, {}, 100, true));
    EXPECT_EQ(link.FYanit_Komutu, 3);
}

TEST_F(SerialLink, StopTextAloneEndsTheStopExchange)
{
    // the text arrives, in lower case between other bytes, long before the frame
    PanelSimFaults f;
    f.StrayBefore = "xx-stopped_process-yy";
    f.SplitAt = int(f.StrayBefore.size());
    f.SplitPauseMs = 3000;
    sim.SetFaults(f);
    EXPECT_TRUE(link.Gonder_For_Stop_Process("COM9", 115200, 1, 0, {}, 5000, true));
    EXPECT_EQ(sim.RepliesSent(), 0);
    EXPECT_EQ(link.FYanit_Komutu, 6); // the bytes are no frame
}

TEST(SerialLink2, MissingDeviceIsStatus5)
{
    TPHaberlesme::Set_Com_Port_Device(16, "/nonexistent/tty");
    TPHaberlesme link;
    EXPECT_FALSE(link.Gonder("COM16", 9600, 1, 41, {}, 100, true));
    EXPECT_EQ(link.FYanit_Komutu, 5);
    TPHaberlesme::Set_Com_Port_Device(16, QString());
}
