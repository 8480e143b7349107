#pragma once
// A relay on loopback between the station and the PostgreSQL test server: what the server
// sends reaches the station Delay later (a server farther away on the network), and the
// statements the station sends are counted. One thread serves every connection.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

class PgProxy
{
public:
    using TClock = std::chrono::steady_clock;

    PgProxy(uint16_t Server_Port, std::chrono::microseconds Delay) : FServer_Port(Server_Port), FDelay(Delay)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(FListen, 1024) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        FTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        FStop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (FEpoll < 0 || FTimer < 0 || FStop < 0)
            return;
        for (int fd : {FListen, FTimer, FStop})
            watch(fd);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Run(); });
    }

    ~PgProxy()
    {
        if (FThread.joinable()) {
            const uint64_t one = 1;
            (void)!::write(FStop, &one, sizeof one);
            FThread.join();
        }
        for (auto& [fd, link] : FLinks)
            if (fd == link->Client)
                close(*link);
        for (int fd : {FListen, FEpoll, FTimer, FStop})
            if (fd >= 0)
                ::close(fd);
    }
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    // 0 when it could not listen.
    uint16_t Port() const { return FPort; }
    // Statements sent so far (simple queries and executions of the extended protocol).
    int64_t Statements() const { return FStatements; }

private:
    struct TLink
    {
        int Client = -1, Server = -1;
        bool Closed = false;
        bool Server_Gone = false;
        int Held = 0; // the server's chunks not yet passed on
        // The station's side as messages: the head being read, the bytes left of the
        // message, and whether the start-up message has gone (typed messages follow).
        std::string Head;
        int64_t Left = 0;
        bool Started = false;
    };

    static sockaddr_in loopback(uint16_t Port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(Port);
        return a;
    }

    void watch(int Fd)
    {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = Fd;
        ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &e);
    }

    // The whole of Data, waiting while the socket is full.
    static bool send(int Fd, const char* Data, size_t Size)
    {
        while (Size > 0) {
            const ssize_t n = ::send(Fd, Data, Size, MSG_NOSIGNAL);
            if (n > 0) {
                Data += n;
                Size -= size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{Fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return false;
            }
        }
        return true;
    }

    void close(TLink& L)
    {
        if (L.Closed)
            return;
        L.Closed = true;
        for (int fd : {L.Client, L.Server}) {
            ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, fd, nullptr);
            ::close(fd);
        }
    }

    void drop(const std::shared_ptr<TLink>& L)
    {
        FLinks.erase(L->Client);
        FLinks.erase(L->Server);
        close(*L);
    }

    void accept()
    {
        for (;;) {
            const int client = ::accept4(FListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in a = loopback(FServer_Port);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
            const int on = 1;
            for (int fd : {client, server})
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto link = std::make_shared<TLink>();
            link->Client = client;
            link->Server = server;
            FLinks[client] = link;
            FLinks[server] = link;
            watch(client);
            watch(server);
        }
    }

    static uint32_t be32(const char* P)
    {
        return uint32_t(uint8_t(P[0])) << 24 | uint32_t(uint8_t(P[1])) << 16 | uint32_t(uint8_t(P[2])) << 8 |
               uint32_t(uint8_t(P[3]));
    }

    // Walks the station's bytes message by message, counting the statements.
    void count(TLink& L, const char* P, size_t N)
    {
        while (N > 0) {
            if (L.Left > 0) {
                const size_t k = std::min<size_t>(N, size_t(L.Left));
                P += k;
                N -= k;
                L.Left -= int64_t(k);
                continue;
            }
            const size_t need = L.Started ? 5 : 8;
            const size_t k = std::min(N, need - L.Head.size());
            L.Head.append(P, k);
            P += k;
            N -= k;
            if (L.Head.size() < need)
                return;
            if (L.Started) {
                if (L.Head[0] == 'Q' || L.Head[0] == 'E')
                    ++FStatements;
                L.Left = int64_t(be32(L.Head.data() + 1)) - 4;
            } else {
                // an SSL or encryption request first, then the start-up message
                L.Started = be32(L.Head.data() + 4) == 196608;
                L.Left = int64_t(be32(L.Head.data())) - 8;
            }
            L.Head.clear();
        }
    }

    void arm()
    {
        itimerspec t{};
        if (!FHeld.empty()) {
            const auto left = std::max(FHeld.front().Due - TClock::now(), TClock::duration(1));
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            t.it_value.tv_sec = time_t(ns / 1000000000);
            t.it_value.tv_nsec = long(ns % 1000000000);
        }
        ::timerfd_settime(FTimer, 0, &t, nullptr);
    }

    // The server's chunks that are due, in the order they came.
    void release()
    {
        uint64_t fired = 0;
        (void)!::read(FTimer, &fired, sizeof fired);
        const auto now = TClock::now();
        while (!FHeld.empty() && FHeld.front().Due <= now) {
            const THeld h = std::move(FHeld.front());
            FHeld.pop_front();
            --h.Link->Held;
            if (h.Link->Closed)
                continue;
            if (!send(h.Link->Client, h.Data.data(), h.Data.size()) || (h.Link->Server_Gone && h.Link->Held == 0))
                drop(h.Link);
        }
        arm();
    }

    void pass(int Fd)
    {
        const auto it = FLinks.find(Fd);
        if (it == FLinks.end())
            return;
        const std::shared_ptr<TLink> link = it->second;
        char buffer[65536];
        const ssize_t n = ::recv(Fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            // The server's last words still reach the station before it is cut off.
            if (Fd == link->Server && link->Held > 0) {
                link->Server_Gone = true;
                ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, Fd, nullptr);
            } else {
                drop(link);
            }
            return;
        }
        if (Fd == link->Client) {
            count(*link, buffer, size_t(n));
            if (!send(link->Server, buffer, size_t(n)))
                drop(link);
        } else if (FDelay.count() == 0) {
            if (!send(link->Client, buffer, size_t(n)))
                drop(link);
        } else {
            const bool first = FHeld.empty();
            FHeld.push_back({TClock::now() + FDelay, link, std::string(buffer, size_t(n))});
            ++link->Held;
            if (first)
                arm();
        }
    }

    void Run()
    {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(FEpoll, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == FStop)
                    return;
                if (fd == FListen)
                    accept();
                else if (fd == FTimer)
                    release();
                else
                    pass(fd);
            }
        }
    }

    struct THeld
    {
        TClock::time_point Due;
        std::shared_ptr<TLink> Link;
        std::string Data;
    };

    const uint16_t FServer_Port;
    const std::chrono::microseconds FDelay;
    int FListen = -1, FEpoll = -1, FTimer = -1, FStop = -1;
    uint16_t FPort = 0;
    std::atomic<int64_t> FStatements{0};
    std::map<int, std::shared_ptr<TLink>> FLinks;
    std::deque<THeld> FHeld; // every link's, in the order they came: the order they are due
    std::thread FThread;
};
