// A web-mode heartbeat's round trip through the station's server (request thread,
// device lookup on the main thread, message, reply) against a bare cpp-httplib
// handler answering the same bytes, both posted by the stand-in terminal over
// loopback with keep-alive, in the same run.

#include "bench/BenchDatabase.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "sync/TQenHTTPServer.h"
#include "sync/TWebProcess.h"
#include "tools/web-terminal/WebTerminal.h"

#include <httplib.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using WebTerminal::TMessage;
using WebTerminal::TTerminal;

const uint64_t kSession = TTerminal::Make_Session_Id(1);

// One post on a thread of its own, timed there, while the main thread serves events.
void timedPost(benchmark::State& State, TTerminal& Terminal, const TMessage& Message)
{
    std::atomic<bool> done{false};
    double seconds = 0;
    bool answered = false;
    std::thread client([&] {
        const auto start = std::chrono::steady_clock::now();
        answered = !Terminal.Post(Message, WebTerminal::TForm::Short_Keys).Body.empty();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    client.join();
    if (!answered)
        State.SkipWithError("no reply");
    State.SetIterationTime(seconds);
}

void station(benchmark::State& state)
{
    TBenchDatabase& b = BenchDatabase<>(TDBDialect::deSQLite, [](TBenchDatabase&, TDBDialect::TEngine) {});
    if (!b.Usable(state))
        return;
    TDevicesMan devices(b.Db.get());
    TDoors doors(b.Db.get());
    TDevice* d = devices.Devices.Add(new TDevice);
    d->Code = 1;
    d->IP_Addr = "127.0.0.2";
    d->Port = 4001;
    TWebProcess web(*b.Db, devices, doors, "", nullptr, false);
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    web.Attach(server);
    if (!server.Start(0)) {
        state.SkipWithError(server.Last_Error().toStdString().c_str());
        return;
    }
    TTerminal terminal("127.0.0.1", server.Port(), "127.0.0.2", "", false);
    const TMessage heartbeat = TMessage::Heartbeat(kSession);
    for (auto _ : state)
        timedPost(state, terminal, heartbeat);
    server.Stop();
}

void bareHandler(benchmark::State& state)
{
    const std::string reply = "<Session_Id>" + std::to_string(kSession) +
                              "</>\r\n{\r\n\"Device_Time\": \"2024-03-05 09:07:05\",\r\n\"I_Am_Here_Duration\": "
                              "\"60\",\r\n}";
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply, "text/file; charset=ISO-8859-9");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    TTerminal terminal("127.0.0.1", port, "127.0.0.2", "", false);
    const TMessage heartbeat = TMessage::Heartbeat(kSession);
    for (auto _ : state)
        timedPost(state, terminal, heartbeat);
    server.stop();
    listener.join();
}

} // namespace

BENCHMARK(station)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
