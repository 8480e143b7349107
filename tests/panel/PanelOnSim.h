#pragma once
// A stand-in panel on a free local TCP port and a library to talk to it.
#include "panel/TPDeviceLib.h"
#include "panel/TPHaberlesme.h"
#include "tools/panel-sim/PanelSim.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

inline const QString Local = QStringLiteral("127.0.0.1");

struct Panel
{
    explicit Panel(uint32_t version) : Sim(version)
    {
        EXPECT_TRUE(Sim.ListenTcp());
        Port = Sim.TcpPort();
    }
    PanelSimStores& Stores() { return Sim.Stores(); }
    QList<PanelSimRequest> Requests(uint8_t command) const
    {
        QList<PanelSimRequest> out;
        for (const PanelSimRequest& r : Sim.Requests())
            if (r.Command == command)
                out << r;
        return out;
    }
    // Payload of the last request with this command; empty when none came.
    QByteArray Last(uint8_t command) const
    {
        const auto r = Requests(command);
        return r.isEmpty() ? QByteArray() : r.last().Payload;
    }
    // The commands of every request, in order.
    QList<int> Commands() const
    {
        QList<int> out;
        for (const PanelSimRequest& r : Sim.Requests())
            out << r.Command;
        return out;
    }
    PanelSim Sim;
    uint16_t Port = 0;
    TPDeviceLib Lib;
};

// Every exchange's deadline comes after Grace_Ms (and the time its bytes took) while
// this lives, so that a test of a trickled reply does not wait the real one out.
struct TShortDeadline
{
    explicit TShortDeadline(int Grace_Ms) { TPHaberlesme::Set_Deadline_Grace(Grace_Ms); }
    ~TShortDeadline() { TPHaberlesme::Set_Deadline_Grace(-1); }
    TShortDeadline(const TShortDeadline&) = delete;
    TShortDeadline& operator=(const TShortDeadline&) = delete;
};

// While this lives, once Limit_Ms have passed the stand-in drops its links every half
// second: a command that forgot the bound of its reply fails its test on what it got
// instead of holding it for hours.
class TCutLoose
{
public:
    TCutLoose(PanelSim& Sim, int Limit_Ms)
        : FWatch([this, &Sim, Limit_Ms] {
              std::unique_lock g(FLock);
              if (FWake.wait_for(g, std::chrono::milliseconds(Limit_Ms), [&] { return FDone; }))
                  return;
              while (!FWake.wait_for(g, std::chrono::milliseconds(500), [&] { return FDone; }))
                  Sim.DropConnections();
          })
    {
    }
    ~TCutLoose()
    {
        {
            std::lock_guard g(FLock);
            FDone = true;
        }
        FWake.notify_all();
        FWatch.join();
    }
    TCutLoose(const TCutLoose&) = delete;
    TCutLoose& operator=(const TCutLoose&) = delete;

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FWatch; // last: started once the rest is made
};

// Waits until the stand-in has taken at least Accepted connections and the station has let
// go of every one: all the station sent has been read by then, and what the stand-in
// streamed is what it got out before the station closed.
inline bool StationClosed(const PanelSim& Sim, int Accepted = 0)
{
    const QDeadlineTimer deadline(30000);
    // counted first: the stand-in opens a connection before it counts it
    const auto done = [&] { return Sim.ConnectionsAccepted() >= Accepted && Sim.OpenConnections() == 0; };
    while (!done() && !deadline.hasExpired())
        QThread::msleep(5);
    return done();
}

// The stand-in program's next output line that is not a request trace; empty when none came
// in time.
inline QByteArray NextAnswer(QProcess& p)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (!line.startsWith("request "))
                return line;
        }
        p.waitForReadyRead(200);
    }
    return {};
}
