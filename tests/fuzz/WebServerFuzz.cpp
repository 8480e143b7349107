// libFuzzer target: any bytes sent to the web-mode HTTP server over loopback, then the
// sender's end closed. Every whole request is read as a message and answered from a
// thread of its own, as the station's request thread does; the server must neither
// fault nor keep memory of what it refused.
#include "sync/TQenHTTPServer.h"
#include "sync/TWebAccess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

TQenHTTPServer* server = nullptr;

// The requests waiting for the answering thread; never freed, since that thread still
// waits on them when the fuzzer exits.
struct TJob
{
    TQenHTTPServer::TRequest Request;
    TQenHTTPServer::TAnswer Answer;
};
struct TQueue
{
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TJob> Jobs;
};
TQueue* queue = nullptr;

TQenHTTPServer::TResponse reply(const TQenHTTPServer::TRequest& Request)
{
    TWebAccess::TParams params;
    for (const auto& [name, value] : Request.Params)
        params.emplace_back(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    const QByteArray body = QByteArray::fromStdString(Request.Body);
    TWebAccess access("k", false);
    access.Parse(QString::fromStdString(Request.Method), params, Request.Has_Body ? &body : nullptr);
    TQenHTTPServer::TResponse response;
    QString text;
    access.BuildReply(false, text);
    response.Has_Content = true;
    response.Content = text.toStdString();
    return response;
}

void answerAll()
{
    for (;;) {
        std::unique_lock hold(queue->Lock);
        queue->Changed.wait(hold, [] { return !queue->Jobs.empty(); });
        TJob job = std::move(queue->Jobs.front());
        queue->Jobs.pop_front();
        hold.unlock();
        job.Answer(reply(job.Request));
    }
}

void start()
{
    server = new TQenHTTPServer;
    server->Binding_IP = "127.0.0.1";
    server->Max_Body = 64 << 10;
    server->Max_Params = TWebAccess::Max_Params;
    // An unfinished request whose sender has half-closed waits for the sweep: cut it
    // well inside the guard below, loaded machine or not.
    server->Request_Timeout = 2;
    server->Keep_Alive_Timeout = 2;
    server->OnCommandGet = [](const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer) {
        {
            std::lock_guard hold(queue->Lock);
            queue->Jobs.push_back({Request, std::move(Answer)});
        }
        queue->Changed.notify_one();
    };
    queue = new TQueue;
    std::thread(answerAll).detach();
    if (!server->Start(0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!server)
        start();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server->Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        std::abort();
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(s, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    ::shutdown(s, SHUT_WR);
    // The server answers what it can and closes: its end must come within the guard,
    // counted from the half-close on the steady clock. A poll or read a signal cut short
    // is no end of the server's and no time out.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(guard - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            std::fprintf(stderr, "web_server_fuzz: the connection is still open 20 s after the sender's end\n");
            std::abort();
        }
        pollfd p{s, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno != EINTR)
            std::abort();
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    ::close(s);
    return 0;
}
