#pragma once
// The link creates this server object with every TCP client but never starts it.
#include "core/Types.h"

#include <QTcpServer>
#include <memory>
#include <mutex>
#include <vector>

class TNetworkServer
{
public:
    struct TNetworkConnection
    {
        void* Context = nullptr;
        TBytes Buffer;
    };

    TNetworkServer() = default;

    std::unique_ptr<QTcpServer> FTCP; // never created
    std::vector<std::unique_ptr<TNetworkConnection>> Connections;
    TBytes Buffer;
    TBytes BytesBuffer;
    std::mutex RTLSection;
};
