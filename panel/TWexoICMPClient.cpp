/*
 * Sends one ICMP echo request to a numeric IPv4 address and waits for the matching answer or the
 * end of the receive timeout. Ping puts an 8-byte header before the bytes of EchoData, adds the
 * checksum from inetSum, and then sifts incoming packets by type, sequence number and sender. The
 * reply record is written only on success, so after a failure it still holds the earlier result.
 */
#include "panel/TWexoICMPClient.h"

#include "core/Ansi.h"

#include <QElapsedTimer>
#include <QHostAddress>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Internet checksum over big-endian 16-bit words; an odd last byte counts as the high half of a
// word. Bytes 08 00 00 01 add up to 0x0801 and give 0xF7FE.
uint16_t inetSum(const uint8_t* p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        s += uint32_t(p[i] << 8 | p[i + 1]);
    if (n & 1)
        s += uint32_t(p[n - 1] << 8);
    while (s >> 16)
        s = (s & 0xFFFF) + (s >> 16);
    return uint16_t(~s);
}

} // namespace

QByteArray TWexoICMPClient::EchoData(const QString& Msg) const
{
    QByteArray data = Ansi::EncodeQ(Msg);
    // 28 is the 20-byte IP header plus the 8-byte ICMP header, so a packet size of 32 pads a
    // 1-byte message to 4 bytes; a longer message is not cut.
    if (uint32_t(data.size()) + 28 < FPacketSize)
        data.append(QByteArray(int(FPacketSize - 28 - uint32_t(data.size())), '\0'));
    return data;
}

bool TWexoICMPClient::Ping(const QString& Msg)
{
    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0)
        return false;
    struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};

    in_addr addr{};
    if (::inet_pton(AF_INET, FHost.toLatin1().constData(), &addr) != 1)
        return false;

    const QByteArray data = EchoData(Msg);
    const uint16_t ident = uint16_t(::getpid() ^ uintptr_t(this));
    static std::atomic<uint16_t> seqCounter{1};
    const uint16_t seq = seqCounter++;
    QByteArray pkt(8, '\0');
    pkt[0] = char(ICMP_ECHO);
    pkt[4] = char(ident >> 8);
    pkt[5] = char(ident & 0xFF);
    pkt[6] = char(seq >> 8);
    pkt[7] = char(seq & 0xFF);
    pkt.append(data);
    // The checksum is taken while its own two bytes are still zero.
    const uint16_t sum = inetSum(reinterpret_cast<const uint8_t*>(pkt.constData()), size_t(pkt.size()));
    pkt[2] = char(sum >> 8);
    pkt[3] = char(sum & 0xFF);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = addr;
    QElapsedTimer t;
    t.start();
    if (::sendto(fd, pkt.constData(), size_t(pkt.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return false;

    QByteArray in(65536, '\0');
    for (;;) {
        // The remaining time is worked out anew each round, so foreign packets cannot stretch the
        // wait.
        const qint64 left = qint64(FReceiveTimeout) - t.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            return false;
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd, in.data(), size_t(in.size()), 0, reinterpret_cast<sockaddr*>(&from), &fl);
        if (n <= 0)
            continue;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(in.constData());
        size_t off = 0;
        if (raw) {
            // A raw socket delivers the IP header too; its low nibble counts 4-byte words, so 5
            // puts the ICMP part at offset 20.
            off = size_t(b[0] & 0x0F) * 4;
            if (size_t(n) < off + 8)
                continue;
        } else if (n < 8) {
            continue;
        }
        const uint8_t type = b[off];
        const uint16_t rseq = uint16_t(b[off + 6] << 8 | b[off + 7]);
        if (type != ICMP_ECHOREPLY || rseq != seq)
            continue;
        // On a datagram socket Linux replaces the identifier with its own, so only raw replies are
        // compared.
        if (raw && uint16_t(b[off + 4] << 8 | b[off + 5]) != ident)
            continue;
        if (from.sin_addr.s_addr != addr.s_addr)
            continue;
        FICMPReply.Status = 0;
        FICMPReply.ToIpAddress = FHost;
        FICMPReply.FromIpAddress = QHostAddress(ntohl(from.sin_addr.s_addr)).toString();
        const QByteArray payload = in.mid(int(off + 8), int(size_t(n) - off - 8));
        FICMPReply.Msg = Ansi::Decode(payload);
        FICMPReply.BytesReceived = uint16_t(payload.size());
        FICMPReply.RoundTripTime = uint32_t(t.elapsed());
        return true;
    }
}
