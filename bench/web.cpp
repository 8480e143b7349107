// Web-mode round trips through the station's server (request thread, device copy,
// message, reply; a passage stored in the database) against a bare
// libmicrohttpd server answering the same bytes, both posted by the stand-in terminal
// over loopback with keep-alive, alternately in the same run. The counter "ratio" is
// the station's mean round trip over the bare server's.
//
// hostile_body: the station's time for a url-encoded body of 1 MiB of distinct names
// (split by the server, handled by the request thread as far as each gets) against a
// passage posted under short keys, in turn; "ratio" is the hostile body's mean over the
// passage's, "whole_split_us" the time to split the whole body, as before it was bounded.

#include "bench/BenchDatabase.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "sync/TQenHTTPServer.h"
#include "sync/TWebAccess.h"
#include "sync/TWebProcess.h"
#include "tools/web-terminal/WebTerminal.h"

#include <microhttpd.h>

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <thread>

namespace {

using WebTerminal::TMessage;
using WebTerminal::TTerminal;

const uint64_t kSession = TTerminal::Make_Session_Id(1);

// One post on a thread of its own, timed there, while the main thread serves events;
// seconds, or a negative number when no reply came.
double timedPost(TTerminal& Terminal, const TMessage& Message)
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
    return answered ? seconds : -1;
}

// The bare server: every request answered with Reply at once, on its one thread.
class TEcho
{
public:
    explicit TEcho(std::string Reply) : FReply(std::move(Reply))
    {
        FDaemon = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &Handle, this,
                                   MHD_OPTION_SOCK_ADDR, &Address(), MHD_OPTION_END);
        if (const MHD_DaemonInfo* info = FDaemon ? MHD_get_daemon_info(FDaemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr)
            Port = info->port;
    }
    ~TEcho()
    {
        if (FDaemon)
            MHD_stop_daemon(FDaemon);
    }
    uint16_t Port = 0;

private:
    static const sockaddr_in& Address()
    {
        static sockaddr_in a = [] {
            sockaddr_in r{};
            r.sin_family = AF_INET;
            r.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return r;
        }();
        return a;
    }

    static MHD_Result Handle(void* Cls, MHD_Connection* Connection, const char*, const char*, const char*,
                             const char*, size_t* Upload_Size, void** Context)
    {
        if (!*Context) {
            *Context = Connection;
            return MHD_YES;
        }
        if (*Upload_Size) {
            *Upload_Size = 0;
            return MHD_YES;
        }
        const std::string& reply = static_cast<TEcho*>(Cls)->FReply;
        MHD_Response* r = MHD_create_response_from_buffer(reply.size(), const_cast<char*>(reply.data()),
                                                          MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/file; charset=ISO-8859-9");
        const MHD_Result queued = MHD_queue_response(Connection, MHD_HTTP_OK, r);
        MHD_destroy_response(r);
        return queued;
    }

    std::string FReply;
    MHD_Daemon* FDaemon = nullptr;
};

// The station's web handler with one terminal, at 127.0.0.2.
struct TStation
{
    explicit TStation(TBenchDatabase& B) : Devices(B.Db.get()), Doors(B.Db.get())
    {
        TDevice* d = Devices.Devices.Add(new TDevice);
        d->Code = 1;
        d->IP_Addr = "127.0.0.2";
        d->Port = 4001;
        Web = std::make_unique<TWebProcess>(*B.Db, Devices, Doors, "", nullptr, false);
    }
    TDevicesMan Devices;
    TDoors Doors;
    std::unique_ptr<TWebProcess> Web;
};

// Station and bare server in turn, Message made anew for every round trip.
void roundTrips(benchmark::State& state, const std::function<TMessage(int64_t)>& Message, const std::string& Reply)
{
    TBenchDatabase& b = BenchDatabase<>(TDBDialect::deSQLite, [](TBenchDatabase&, TDBDialect::TEngine) {});
    if (!b.Usable(state))
        return;
    TStation home(b);
    TWebProcess& web = *home.Web;
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    web.Attach(server);
    TEcho echo(Reply);
    if (!server.Start(0) || !echo.Port) {
        state.SkipWithError("no server");
        return;
    }
    TTerminal station("127.0.0.1", server.Port(), "127.0.0.2", "", false);
    TTerminal bare("127.0.0.1", echo.Port, "127.0.0.2", "", false);
    static int64_t serial = 0;
    double stationTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const TMessage m = Message(++serial);
        const double s = timedPost(station, m);
        const double e = timedPost(bare, m);
        if (s < 0 || e < 0) {
            state.SkipWithError("no reply");
            break;
        }
        stationTotal += s;
        bareTotal += e;
        state.SetIterationTime(s);
    }
    if (bareTotal > 0)
        state.counters["ratio"] = stationTotal / bareTotal;
    state.counters["bare_us"] = benchmark::Counter(bareTotal * 1e6 / double(std::max<int64_t>(state.iterations(), 1)));
    server.Stop();
}

void heartbeat(benchmark::State& state)
{
    const std::string reply = "<Session_Id>" + std::to_string(kSession) +
                              "</>\r\n{\r\n\"Device_Time\": \"2024-03-05 09:07:05\",\r\n\"I_Am_Here_Duration\": "
                              "\"60\",\r\n}";
    roundTrips(state, [](int64_t) { return TMessage::Heartbeat(kSession); }, reply);
}

// lazy: the passage's row committed without the sync that comes before the answer
void passage(benchmark::State& state, bool durable)
{
    TVeritabani::Set_Durable_Commits(durable);
    const struct TRestore
    {
        ~TRestore() { TVeritabani::Set_Durable_Commits(true); }
    } restore;
    const std::string reply = "<Session_Id>" + std::to_string(kSession) + "</>\r\n{\r\n}";
    // a new card every time: each passage is a new row
    roundTrips(
        state, [](int64_t N) { return TMessage::Passage(kSession, 1000000 + N, 1, "2024-03-05 08:00:00"); }, reply);
}

void hostile_body(benchmark::State& state)
{
    TBenchDatabase& b = BenchDatabase<>(TDBDialect::deSQLite, [](TBenchDatabase&, TDBDialect::TEngine) {});
    if (!b.Usable(state))
        return;
    TStation home(b);
    TWebProcess& web = *home.Web;
    web.Update_Peers();

    std::string names;
    for (int i = 0; names.size() + 16 < TQenHTTPServer::Default_Max_Body; ++i)
        names.append(1, 'n').append(std::to_string(i)).append("=&");
    const TQenHTTPServer::TRequest bare{
        .Method = "POST", .Path = "/", .Params = {}, .Has_Body = false, .Body = {}, .Peer_IP = "127.0.0.2"};
    // the whole body split, as the server did without a bound
    TQenHTTPServer::TRequest whole = bare;
    const auto splitStart = std::chrono::steady_clock::now();
    TQenHTTPServer::Parse_Query(names, whole.Params);
    const double split = std::chrono::duration<double>(std::chrono::steady_clock::now() - splitStart).count();

    // What the station's threads do with a request: the server splits a url-encoded body
    // as far as a message may go, the request thread handles what is handed on.
    const auto handled = [&](TQenHTTPServer::TRequest Request, const std::string& Form, bool& Answered) {
        TQenHTTPServer::TResponse response;
        const auto start = std::chrono::steady_clock::now();
        if (TQenHTTPServer::Parse_Query(Form, Request.Params, TWebAccess::Max_Params))
            web.Process(Request, response);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Answered = response.Has_Content;
        return seconds;
    };
    static int64_t serial = 0;
    double hostileTotal = 0, passageTotal = 0;
    for (auto _ : state) {
        TQenHTTPServer::TRequest passage = bare;
        passage.Has_Body = true;
        std::vector<std::pair<std::string, std::string>> parts;
        for (const auto& [name, value] :
             TMessage::Passage(kSession, 2000000 + ++serial, 1, "2024-03-05 08:00:00").Fields)
            parts.emplace_back(TTerminal::Short_Key(name), value);
        passage.Body = TTerminal::Multipart(parts, "portavo-bench");
        bool stored = false, answered = true;
        const double p = handled(passage, "", stored);
        const double h = handled(bare, names, answered);
        // what the request thread posts to the main thread
        QCoreApplication::processEvents();
        if (!stored || answered) {
            state.SkipWithError("the passage was not stored or the hostile body was answered");
            break;
        }
        passageTotal += p;
        hostileTotal += h;
        state.SetIterationTime(h);
    }
    if (passageTotal > 0)
        state.counters["ratio"] = hostileTotal / passageTotal;
    state.counters["passage_us"] =
        benchmark::Counter(passageTotal * 1e6 / double(std::max<int64_t>(state.iterations(), 1)));
    state.counters["whole_split_us"] = benchmark::Counter(split * 1e6);
    state.counters["names"] = benchmark::Counter(double(whole.Params.size()));
}

} // namespace

BENCHMARK(heartbeat)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(passage, durable, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(passage, lazy, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(hostile_body)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
