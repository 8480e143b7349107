/*
 * Builds frames and runs the payload cipher in both directions. Each Seal method has an Open
 * method that undoes its steps in reverse order, with the same key and the same bit order table,
 * so a change to one side must be mirrored in the other. Both Open methods recompute a 32-bit sum
 * and return false when it differs from the stored one. Numbers go through PutBE and GetBE, most
 * significant byte first.
 */
#include "tools/panel-sim/PanelSimCodec.h"

#include "panel/PanelProtocol.h"

void PanelSimCodec::PutBE(QByteArray& out, uint64_t value, int size)
{
    for (int k = size - 1; k >= 0; --k)
        out.append(char((value >> (8 * k)) & 0xFF));
}

// Stops at the end of the array without shifting for absent bytes: reading 4 bytes where only 0x12
// is left gives 0x12, not 0x12000000.
uint64_t PanelSimCodec::GetBE(const QByteArray& in, int pos, int size)
{
    uint64_t v = 0;
    for (int k = 0; k < size && pos + k < in.size(); ++k)
        v = (v << 8) | uint8_t(in[pos + k]);
    return v;
}

uint8_t PanelSimCodec::Sum8(const QByteArray& bytes, int count)
{
    unsigned s = 0;
    for (int i = 0; i < count && i < bytes.size(); ++i)
        s += uint8_t(bytes[i]);
    return uint8_t(s);
}

uint32_t PanelSimCodec::Sum32(const QByteArray& bytes)
{
    uint32_t s = 0;
    for (char c : bytes)
        s += uint8_t(c);
    return s;
}

// The length field holds the data size plus the frame overhead. The closing Sum8 runs over what
// has been appended so far, start code included, so it has to be computed last.
QByteArray PanelSimCodec::Frame(uint8_t code, uint16_t device, const QByteArray& data, uint16_t reserved)
{
    QByteArray f;
    f.reserve(data.size() + PanelProtocol::Frame_Overhead);
    PutBE(f, PanelProtocol::Start_Code, 2);
    PutBE(f, uint32_t(data.size() + PanelProtocol::Frame_Overhead), 4);
    PutBE(f, reserved, 2);
    PutBE(f, device, 2);
    f.append(char(code));
    f.append(data);
    f.append(char(Sum8(f, int(f.size()))));
    return f;
}

// Takes the key from its lowest byte up and starts again after eight, so payload bytes 0 and 8
// meet the same key byte.
static uint8_t keyByte(uint64_t key, int i) { return uint8_t(key >> (8 * (i % 8))); }

namespace {
// The request's byte step undone (complement, then the bit order), one table look-up.
struct RequestBytes
{
    uint8_t Plain[256];
    constexpr RequestBytes() : Plain()
    {
        for (int b = 0; b < 256; ++b)
            Plain[b] = PanelProtocol::Unpermute(uint8_t(~uint8_t(b)), PanelProtocol::Request_Bit_Order);
    }
};
constexpr RequestBytes requestBytes;
}

bool PanelSimCodec::OpenRequest(const QByteArray& payload, uint64_t key, QByteArray& out)
{
    const int n = int(payload.size());
    if (n < PanelProtocol::Request_Cipher_Extra)
        return false;
    const auto* in = reinterpret_cast<const uint8_t*>(payload.constData());
    auto plain = [&](int i) { return uint8_t(requestBytes.Plain[in[i]] ^ keyByte(key, i)); };
    // The trailing sum first, read in place: most payloads are plain and end here.
    uint32_t sum = 0;
    // The sum covers the salt byte too, since SealRequest appends the salt before summing.
    for (int i = 0; i < n - 4; ++i)
        sum += plain(i);
    uint32_t stored = 0;
    for (int i = n - 4; i < n; ++i)
        stored = (stored << 8) | plain(i);
    if (sum != stored)
        return false;
    const uint8_t salt = plain(n - 5);
    // the sender folded each byte with its right-hand neighbour
    const int m = n - 5;
    QByteArray body(m, Qt::Uninitialized);
    auto* b = reinterpret_cast<uint8_t*>(body.data());
    uint8_t next = 0;
    // Runs from the end because the last byte was folded with nothing. With the salt off, 3 1 3
    // opens as 3, then 1^3=2, then 3^2=1, giving 1 2 3.
    for (int i = m - 1; i >= 0; --i)
        next = b[i] = uint8_t(plain(i) ^ salt ^ next);
    if (uint32_t(GetBE(body, m - 4, 4)) != PanelProtocol::Cipher_Marker)
        return false;
    body.chop(4);
    out = body;
    return true;
}

QByteArray PanelSimCodec::SealRequest(const QByteArray& plain, uint64_t key, uint8_t salt)
{
    QByteArray b = plain;
    PutBE(b, PanelProtocol::Cipher_Marker, 4);
    // Must run upwards, so that each byte meets its neighbour's still unfolded value: 1 2 3
    // becomes 3 1 3.
    for (int i = 0; i + 1 < b.size(); ++i)
        b[i] = char(uint8_t(b[i]) ^ uint8_t(b[i + 1]));
    salt |= PanelProtocol::Salt_Mask;
    for (auto& c : b)
        c = char(uint8_t(c) ^ salt);
    b.append(char(salt));
    PutBE(b, Sum32(b), 4);
    for (int i = 0; i < b.size(); ++i) {
        uint8_t x = uint8_t(b[i]) ^ keyByte(key, i);
        b[i] = char(uint8_t(~PanelProtocol::Permute(x, PanelProtocol::Request_Bit_Order)));
    }
    return b;
}

// Appends 15 bytes: the unchecked word, the sum of the unsalted data, the salt and six fixed
// bytes. The salt covers the data alone, so OpenReply can read sum and salt before removing it.
QByteArray PanelSimCodec::SealReply(const QByteArray& plain, uint64_t key, uint8_t salt, uint32_t unchecked)
{
    QByteArray d;
    for (char c : plain)
        d.append(char(uint8_t(c) ^ salt));
    PutBE(d, unchecked, 4);
    PutBE(d, Sum32(plain), 4);
    d.append(char(salt));
    d.append(QByteArray("\x5A\xA5\x00\xFF\x11\xEE", 6));
    uint8_t prev = 0;
    for (int i = 0; i < d.size(); ++i) {
        uint8_t c = uint8_t(d[i]) ^ prev; // the receiver unfolds c[i] ^ c[i-1]
        prev = c;
        uint8_t x = c ^ keyByte(key, i);
        d[i] = char(PanelProtocol::Unpermute(uint8_t(~x), PanelProtocol::Reply_Bit_Order));
    }
    return d;
}

bool PanelSimCodec::OpenReply(const QByteArray& data, uint64_t key, QByteArray& out)
{
    const int m = int(data.size());
    if (m < PanelProtocol::Reply_Trailer_Size)
        return false;
    QByteArray c(m, 0);
    for (int i = 0; i < m; ++i)
        c[i] = char(uint8_t(~PanelProtocol::Permute(uint8_t(data[i]), PanelProtocol::Reply_Bit_Order)) ^ keyByte(key, i));
    QByteArray d(m, 0);
    for (int i = 0; i < m; ++i)
        d[i] = char(uint8_t(c[i]) ^ (i ? uint8_t(c[i - 1]) : 0));
    const int n = m - PanelProtocol::Reply_Trailer_Size;
    const uint32_t sum = uint32_t(GetBE(d, n + 4, 4));
    const uint8_t salt = uint8_t(d[n + 8]);
    QByteArray plain = d.left(n);
    for (auto& ch : plain)
        ch = char(uint8_t(ch) ^ salt);
    if (Sum32(plain) != sum)
        return false;
    out = plain;
    return true;
}

// Up to eight characters fill the key from the top, with zeros after them: "AB" gives
// 0x4142000000000000. As keyByte counts from the low end, the first character meets payload byte
// 7.
uint64_t PanelSimCodec::KeyFromText(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && t.front().unicode() <= 32)
        t.remove(0, 1);
    while (!t.isEmpty() && t.back().unicode() <= 32)
        t.chop(1);
    const QByteArray b = t.left(8).toLatin1();
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | (i < b.size() ? uint8_t(b[i]) : 0);
    return v;
}
