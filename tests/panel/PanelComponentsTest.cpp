// The periodic worker and the ping component.
#include "panel/TWexoICMPClient.h"
#include "panel/TWexoThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

// The handler runs on the interface thread, so it fires only while the loop below pumps events.
// Setting terminate on the third call ends the thread, and the ten-second limit keeps a thread
// that never ends from hanging the test.
TEST(WexoThread, RunsOnTheInterfaceThreadUntilTheHandlerEndsIt)
{
    TWexoThread w;
    w.SetInterval(5);
    int calls = 0;
    bool onMain = true;
    w.SetOnExecute([&](TWexoThread* sender, bool& terminate) {
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread() && sender == &w;
        terminate = ++calls == 3;
    });
    EXPECT_TRUE(w.Stopped());
    ASSERT_TRUE(w.Start());
    EXPECT_FALSE(w.Start()) << "already running";
    EXPECT_FALSE(w.Stopped());
    QElapsedTimer t;
    t.start();
    while (!w.Stopped() && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_TRUE(w.Stopped());
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(onMain);
}

TEST(WexoThread, PauseHoldsTheHandlerAndStopEndsTheThread)
{
    TWexoThread w;
    w.SetInterval(2);
    std::atomic<int> calls{0};
    w.SetOnExecute([&](TWexoThread*, bool&) { ++calls; });
    w.Play();
    QElapsedTimer t;
    t.start();
    while (calls < 2 && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    // Proves the handler was running before the stop, otherwise the unchanged count checked below
    // would mean nothing.
    ASSERT_GE(calls, 2);
    EXPECT_TRUE(w.Stop(0));
    EXPECT_TRUE(w.Stopped());
    EXPECT_FALSE(w.Stop(0)) << "already stopped";
    const int after = calls;
    // Keeps pumping events after the stop, so a call still queued for this thread would be
    // delivered and raise the count.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(calls, after);
}

TEST(WexoICMPClient, EchoDataAndBadHosts)
{
    TWexoICMPClient p;
    EXPECT_EQ(p.PacketSize(), 32u);
    EXPECT_EQ(p.ReceiveTimeout(), 5000);
    // Empty text still gives four zero bytes of data, while other text goes out unchanged.
    EXPECT_EQ(p.EchoData(QString()), QByteArray(4, '\0'));
    EXPECT_EQ(p.EchoData("abcdefgh"), QByteArray("abcdefgh"));
    // An empty host, a bare name, an address with three parts and an IPv6 address must each make
    // Ping fail.
    for (const char* host : {"", "panel-1", "192.168.1", "::1"}) {
        p.SetHost(host);
        EXPECT_FALSE(p.Ping(QString())) << host;
    }
}
