// Frames, buffer judging and the payload cipher, checked against fixed bytes and
// against the stand-in panel's own codecs.
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "tools/panel-sim/PanelSimCodec.h"

#include <gtest/gtest.h>

namespace {

// Takes int so that literals such as 0xAD and computed sums can stand in a braced list without a
// narrowing error. Each value is cut to its low eight bits.
TBytes B(std::initializer_list<int> v)
{
    TBytes r;
    for (int x : v)
        r.push_back(uint8_t(x));
    return r;
}

TBytes fromQ(const QByteArray& q) { return TBytes(q.begin(), q.end()); }
QByteArray toQ(const TBytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); }

} // namespace

// A frame is the start code 05 AD, a four-byte length with the high byte first, two zero bytes,
// the device number, the command, the payload and a sum. The length counts the whole frame, so an
// empty payload gives 12. The sum keeps its low byte: 05 + AD + 0C + 01 + 46 is 0x105, sent as 05.
TEST(PanelFrame, RequestFrames)
{
    TPHaberlesme link;
    // command 70 to device 1 without cipher
    EXPECT_EQ(link.Paket_Hazirla(1, 70, {}), B({0x05, 0xAD, 0, 0, 0, 0x0C, 0, 0, 0, 1, 0x46, 0x05}));
    // only the low 16 bits of the device number travel
    TBytes f = link.Paket_Hazirla(0x12345, 41, B({0xAA, 0xBB}));
    // Two payload bytes make the length 14 (0x0E), and device 0x12345 is cut to 0x2345. The bytes
    // add up to 0x2B6, so the last one is B6.
    EXPECT_EQ(f, B({0x05, 0xAD, 0, 0, 0, 0x0E, 0, 0, 0x23, 0x45, 41, 0xAA, 0xBB,
                    (0x05 + 0xAD + 0x0E + 0x23 + 0x45 + 41 + 0xAA + 0xBB) & 0xFF}));
    // the stand-in panel builds the same bytes
    EXPECT_EQ(toQ(f), PanelSimCodec::Frame(41, 0x2345, QByteArray("\xAA\xBB", 2)));
}

TEST(PanelFrame, ChecksumAndBufferRules)
{
    EXPECT_EQ(TPHaberlesme::Checksum_Hesapla(B({1, 2, 3}), 2), 3);
    EXPECT_EQ(TPHaberlesme::Checksum_Hesapla(B({1, 2, 3}), 0), 0);
    // The second argument is the number of bytes to add. Here it is larger than the buffer, and
    // the two bytes there give 0x1FE, cut to FE.
    EXPECT_EQ(TPHaberlesme::Checksum_Hesapla(B({0xFF, 0xFF}), 9), 0xFE); // never past the end

    using A = TPHaberlesme::TAkis;
    EXPECT_EQ(A::Baslangic_Kodu_Poz(B({0, 5, 0xAD})), 1);
    EXPECT_EQ(A::Baslangic_Kodu_Poz(B({5})), -1);
    EXPECT_EQ(A::Baslangic_Kodu_Poz({}), -1);

    // Bytes before the start code are dropped, and a buffer without one is emptied. An incomplete
    // frame is kept, since the rest may still come.
    struct Case { TBytes in, out; } cases[] = {
        {B({0xFF, 5, 0xAD, 0}), B({5, 0xAD, 0})},
        {B({0xFF, 0xFF}), {}},
        {B({5, 0xAD, 1}), B({5, 0xAD, 1})},
        {{}, {}},
    };
    for (auto& c : cases) {
        TBytes b = c.in;
        A::En_Bastaki_Gecersiz_Baytlari_Sil(b);
        EXPECT_EQ(b, c.out);
    }

    EXPECT_FALSE(A::Tum_Veriler_Geldi(B({5, 0xAD, 0, 0, 0})));                 // 5 bytes
    EXPECT_FALSE(A::Tum_Veriler_Geldi(B({5, 0xAD, 0, 0, 0, 0, 1, 2})));        // announces 0
    EXPECT_TRUE(A::Tum_Veriler_Geldi(B({5, 0xAD, 0, 0, 0, 6})));               // exactly there
    EXPECT_TRUE(A::Tum_Veriler_Geldi(B({0xEE, 0xEE, 0, 0, 0, 3, 9})));         // no start code needed
    // The length has to be compared as an unsigned number. Read as signed it would be -1, and
    // these seven bytes would pass for a complete frame.
    EXPECT_FALSE(A::Tum_Veriler_Geldi(B({5, 0xAD, 0xFF, 0xFF, 0xFF, 0xFF, 0}))); // huge length
    EXPECT_EQ(A::Gelecek_Miktar(B({5, 0xAD, 1, 2, 3, 4})), 0x01020304u);
}

TEST(PanelFrame, ReplyJudging)
{
    const QByteArray ok12 = PanelSimCodec::Frame(0, 1, {});
    const QByteArray code7 = PanelSimCodec::Frame(7, 1, QByteArray("\x01\x02\x03", 3));
    struct Case
    {
        const char* name;
        QByteArray buffer;
        bool timedOut;
        // 8 stands for a reply still incomplete, 3 for one incomplete at the time-out and 6 for a
        // wrong sum. Otherwise the status is the reply's own command byte, as with 7 here.
        uint8_t status;
        TBytes data;
    } cases[] = {
        {"short", ok12.left(11), false, 8, {}},
        {"short after time-out", ok12.left(11), true, 3, {}},
        {"exact 12 bytes", ok12, false, 0, {}},
        {"code kept, data taken", code7, false, 7, B({1, 2, 3})},
        {"wrong sum", ok12.left(11) + char(0x77), false, 6, {}},
        {"stray byte after", ok12 + char(0x42), false, 6, {}},
        // the stray byte happens to be the sum of all before it
        {"stray byte equal to sum", ok12 + char(PanelSimCodec::Sum8(ok12, int(ok12.size()))), false, 0, B({ok12.back()})},
    };
    // The sum is taken over everything but the last byte, whatever length the header announces.
    // That is why a stray byte equal to that sum passes, and why the real checksum then counts as
    // data.
    for (auto& c : cases) {
        TPHaberlesme link;
        // Old data is put in first, so that the cases expecting none prove that it is cleared.
        link.FYanit_Verisi = B({9, 9});
        link.FYanit = fromQ(c.buffer);
        link.Yanit_Islemleri(41, c.timedOut, true);
        EXPECT_EQ(link.FYanit_Komutu, c.status) << c.name;
        EXPECT_EQ(link.FYanit_Verisi, c.data) << c.name;
    }
}

TEST(PanelCipher, RequestsOpenOnThePanelSide)
{
    for (uint64_t key : {uint64_t(0), uint64_t(0x0123456789ABCDEFull)}) {
        for (const TBytes& plain : {TBytes(), B({0}), B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF})}) {
            TBytes b = plain;
            ASSERT_TRUE(TPHaberlesme::Encrypt_Payload(b, key, 517));
            // Sealing adds nine bytes whatever the payload, so an empty one becomes 9 and the
            // 13-byte one 22. The salt is the low byte of the third argument: 517 gives 5.
            EXPECT_EQ(b.size(), plain.size() + 9);
            QByteArray opened;
            ASSERT_TRUE(PanelSimCodec::OpenRequest(toQ(b), key, opened));
            EXPECT_EQ(opened, toQ(plain));
            // the panel's own sealing gives the same bytes for the same salt
            EXPECT_EQ(toQ(b), PanelSimCodec::SealRequest(toQ(plain), key, uint8_t(517 & 0xFF)));
        }
    }
    TBytes a = B({1, 2, 3}), b = a;
    TPHaberlesme::Encrypt_Payload(a, 7, 0);
    TPHaberlesme::Encrypt_Payload(b, 7, 2); // another millisecond, another salt
    EXPECT_NE(a, b);
    QByteArray wrong;
    EXPECT_FALSE(PanelSimCodec::OpenRequest(toQ(a), 8, wrong));
}

TEST(PanelCipher, RepliesOpenOnTheStationSide)
{
    for (uint64_t key : {uint64_t(0), uint64_t(0xFEDCBA9876543210ull)}) {
        for (const QByteArray& plain : {QByteArray(), QByteArray("x"), QByteArray(100, '\x5A')}) {
            TBytes d = fromQ(PanelSimCodec::SealReply(plain, key, 0x63, 0xDEADBEEF));
            EXPECT_EQ(d.size(), size_t(plain.size() + 15));
            EXPECT_TRUE(TPHaberlesme::Decrypt_Payload(d, key));
            EXPECT_EQ(toQ(d), plain);
        }
    }
    // Sealing a reply adds 15 bytes, so 14 cannot hold even an empty one and must be refused
    // before it is opened.
    TBytes tooShort(14, 0);
    EXPECT_FALSE(TPHaberlesme::Decrypt_Payload(tooShort, 0));
    TBytes wrongKey = fromQ(PanelSimCodec::SealReply("abcdef", 0x11, 0x63, 0));
    EXPECT_FALSE(TPHaberlesme::Decrypt_Payload(wrongKey, 0x22));
}

TEST(PanelCipher, FramesFollowTheSwitch)
{
    TPHaberlesme link;
    link.Options.Crypto_Enabled = true;
    link.Options.Password = 0x4142;
    const TBytes f = link.Paket_Hazirla(3, 70, {});
    ASSERT_EQ(f.size(), 21u); // an empty payload grows by 9
    EXPECT_EQ(f[5], 21);
    QByteArray opened;
    // The header takes 11 bytes and the checksum is the last of the 21, which leaves the nine
    // sealed bytes from offset 11.
    EXPECT_TRUE(PanelSimCodec::OpenRequest(toQ(f).mid(11, 9), 0x4142, opened));
    EXPECT_TRUE(opened.isEmpty());

    // the reply to command 70 is always plain; others are opened
    const QByteArray facts("plain facts!", 12);
    link.FYanit = fromQ(PanelSimCodec::Frame(0, 3, facts));
    link.Yanit_Islemleri(70, false, true);
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_EQ(toQ(link.FYanit_Verisi), facts);

    link.FYanit = fromQ(PanelSimCodec::Frame(0, 3, PanelSimCodec::SealReply({}, 0x4142, 0x40, 1)));
    link.Yanit_Islemleri(41, false, true);
    EXPECT_EQ(link.FYanit_Komutu, 0);
    EXPECT_TRUE(link.FYanit_Verisi.empty());

    link.FYanit = fromQ(PanelSimCodec::Frame(0, 3, QByteArray("not sealed")));
    // The frame and its sum are right, but the payload is not a sealed one: its ten bytes are
    // fewer than the 15 that sealing adds. The failure to open it is reported with the same status
    // as a wrong sum.
    link.Yanit_Islemleri(41, false, true);
    EXPECT_EQ(link.FYanit_Komutu, 6);
}
