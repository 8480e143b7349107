#pragma once
// One ICMP echo request before a panel check. Uses an unprivileged ICMP
// datagram socket, or a raw socket when the process may open one; without
// either, Ping fails.
#include <QString>
#include <cstdint>

struct TWexoICMPReply
{
    uint32_t Status = 0;
    QString ToIpAddress;
    QString FromIpAddress;
    QString Msg;
    uint16_t BytesReceived = 0;
    uint32_t RoundTripTime = 0;
};

class TWexoICMPClient
{
public:
    bool Ping(const QString& Msg);

    QString Host() const { return FHost; }
    void SetHost(const QString& v) { FHost = v; }
    uint32_t PacketSize() const { return FPacketSize; }
    void SetPacketSize(uint32_t v) { FPacketSize = v; }
    uint16_t ReceiveTimeout() const { return FReceiveTimeout; }
    void SetReceiveTimeout(uint16_t v) { FReceiveTimeout = v; }
    const TWexoICMPReply& ICMPReply() const { return FICMPReply; }
    // The data bytes the next Ping(Msg) would send (the message padded with NULs).
    QByteArray EchoData(const QString& Msg) const;

private:
    QString FHost;
    uint32_t FPacketSize = 32;
    uint16_t FReceiveTimeout = 5000;
    TWexoICMPReply FICMPReply;
};
