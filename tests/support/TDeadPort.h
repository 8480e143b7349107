#pragma once
// A loopback port that refuses every connection while this lives.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// Bound, never listening, and without address reuse, so no other socket can take it
// meanwhile. A closed listener's port is free at once: a stand-in panel of a test running
// beside this one can take it and answer for the panel that should be gone, and then
// count the stray request as its own.
class TDeadPort
{
public:
    TDeadPort()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        EXPECT_TRUE(FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &size) == 0);
        FPort = ntohs(a.sin_port);
    }
    ~TDeadPort()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TDeadPort(const TDeadPort&) = delete;
    TDeadPort& operator=(const TDeadPort&) = delete;
    uint16_t Port() const { return FPort; }

private:
    int FSocket = -1;
    uint16_t FPort = 0;
};
