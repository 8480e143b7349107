/*
 * Carries one request to a panel and collects its reply, over a serial line or a TCP connection.
 * Gonder builds the frame, picks the link by the form of Source, sends unless a halt is set, and
 * waits in Bekle_Yanit until a frame is complete, time runs out, the reply is too long or a stop
 * comes. Yanit_Islemleri then turns the receive buffer FYanit into a status in FYanit_Komutu and
 * data in FYanit_Verisi. Replies carry no request number, so FTemiz and FHat_Kirli record whether
 * the link may still hold old bytes; such a link is drained or dropped before its next use.
 */
#include "panel/TPHaberlesme.h"

#include "core/TMainThread.h"
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnZaman.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelBytes.h"
#include "panel/PanelProtocol.h"
#include "panel/TMyTCPClient.h"
#include "panel/TNetworkServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace {

// Replies beyond this size are not waited for: a panel announcing a huge length
// and streaming bytes must not grow the buffer without end. Exchanges that know the most
// their reply can hold are bounded by that instead.
constexpr uint64_t Max_Reply_Size = 64u << 20;

// The rate a TCP link is counted at for its deadline: the slowest serial line a panel
// answers through a network converter.
constexpr int Tcp_Deadline_Bit_Rate = 9600;

// Extra milliseconds Deadline grants to every exchange in the process. A negative value means none
// is set and the base comes from the time-out instead.
std::atomic<int> deadlineGrace{-1};


void appendBE(TBytes& out, uint64_t value, uint8_t size)
{
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(value), size, false));
}

uint64_t readBE(const TBytes& in, int pos, uint8_t size) { return uint64_t(tarnBytes::Veri_Sayisal(in, pos, size, false)); }

// The key repeats every eight bytes, lowest byte first: positions 0 and 8 both use bits 0 to 7.
uint8_t keyByte(uint64_t key, size_t i) { return uint8_t(key >> (8 * (i % 8))); }

// Finds the text at any offset, whatever the case of its ASCII letters, since it may stand inside
// a frame or among other bytes.
bool containsStopText(const TBytes& b)
{
    static constexpr char text[] = "stopped_process";
    // The closing null of the literal is not part of what the panel sends, so it is left out of
    // the length.
    const size_t n = sizeof text - 1;
    // Written as i + n <= size because size - n would wrap round for a buffer shorter than the
    // text.
    for (size_t i = 0; i + n <= b.size(); ++i) {
        size_t k = 0;
        while (k < n) {
            uint8_t c = b[i + k];
            if (c >= 'A' && c <= 'Z')
                c = uint8_t(c + 32);
            if (c != uint8_t(text[k]))
                break;
            ++k;
        }
        if (k == n)
            return true;
    }
    return false;
}

// The table is shared by all instances of the class and may be read while another thread sets a
// path, so both accessors take this lock.
std::mutex comDevicesLock;
std::array<QString, 16> comDevices;

} // namespace

// ---------------------------------------------------------------- buffer rules

int TPHaberlesme::TAkis::Baslangic_Kodu_Poz(const TBytes& B)
{
    // The bound p + 2 keeps B[p + 1] inside the buffer; an empty or one-byte buffer gives -1.
    for (size_t p = 0; p + 2 <= B.size(); ++p)
        if (B[p] == (PanelProtocol::Start_Code >> 8) && B[p + 1] == (PanelProtocol::Start_Code & 0xFF))
            return int(p);
    return -1;
}

void TPHaberlesme::TAkis::En_Bastaki_Gecersiz_Baytlari_Sil(TBytes& Akis)
{
    if (Akis.empty())
        return;
    const int p = Baslangic_Kodu_Poz(Akis);
    if (p < 0)
        Akis.clear();
    else if (p > 0)
        Akis.erase(Akis.begin(), Akis.begin() + p);
}

// The length field lies right after the two-byte start code, so the buffer must hold at least 6
// bytes and begin at a frame start.
uint32_t TPHaberlesme::TAkis::Gelecek_Miktar(const TBytes& Akis) { return uint32_t(readBE(Akis, 2, 4)); }

bool TPHaberlesme::TAkis::Tum_Veriler_Geldi(const TBytes& Akis)
{
    if (Akis.size() < 6)
        return false;
    const uint32_t n = Gelecek_Miktar(Akis);
    // A length of 0 never counts as complete. More bytes than announced still do; Yanit_Temiz is
    // the stricter test that refuses a surplus.
    return n > 0 && n <= Akis.size();
}

// True when the receive buffer holds one whole frame with its byte sum right and
// nothing behind it: the panel has said all it is going to say about this request.
bool TPHaberlesme::Yanit_Temiz() const
{
    return FYanit.size() >= size_t(PanelProtocol::Frame_Overhead) && TAkis::Gelecek_Miktar(FYanit) == FYanit.size() &&
           Checksum_Dogru();
}

// ---------------------------------------------------------------- deadline

void TPHaberlesme::Set_Deadline_Grace(int Milliseconds) { deadlineGrace = Milliseconds; }

// Longest total time in milliseconds for an exchange: a fixed base plus line time for twice the
// bytes received, capped at the announced length. At 9600 bit/s with 480 bytes in and 2000
// announced, that adds 960 * 10 * 1000 / 9600 = 1000 ms.
int64_t TPHaberlesme::Deadline(uint32_t TimeOut, uint64_t Received, uint64_t Announced, int Bit_Rate)
{
    // Read once, so the test and the use below see the same value even if another thread changes
    // it between them.
    const int grace = deadlineGrace;
    const int64_t base = grace >= 0 ? grace : 2 * int64_t(std::max(TimeOut, PDevice_Const::Command_TimeOut));
    // Ten bits a byte covers the start and stop bits of a serial line. The lower bound of 1 on the
    // rate prevents a division by zero.
    return base + int64_t(std::min(2 * Received, Announced) * 10 * 1000 / uint64_t(std::max(Bit_Rate, 1)));
}

uint64_t TPHaberlesme::Frame_Limit(uint8_t Komut) const
{
    // FEn_Fazla is UINT64_MAX when the caller gave no bound; returning here keeps the sum below
    // from overflowing.
    if (FEn_Fazla >= Max_Reply_Size)
        return Max_Reply_Size;
    // Enciphered replies are longer than their data by the trailer. The reply to the capacity
    // command comes in plain form, as Yanit_Islemleri also assumes; the two conditions must stay
    // alike.
    const bool sealed = Options.Crypto_Enabled && Komut != PanelProtocol::Cmd_Read_Device_Capacity;
    return std::min(Max_Reply_Size,
                    FEn_Fazla + PanelProtocol::Frame_Overhead + (sealed ? PanelProtocol::Reply_Trailer_Size : 0));
}

// ---------------------------------------------------------------- frame

TPHaberlesme::TPHaberlesme()
    : Broadcast(std::make_unique<TBroadcast>(this)),
      FNetwork(std::make_unique<TMyTCPClient>()),
      FTCPServer(std::make_unique<TNetworkServer>())
{
    // Gives FPortName and FBaud valid values from the start, which Com_Port_Ac and the timing code
    // rely on.
    Set_Port(QStringLiteral("COM1"), 115200);
}

TPHaberlesme::~TPHaberlesme()
{
    // Broadcast was built with a pointer to this object, so it goes while the other members still
    // exist.
    Broadcast.reset();
    Com_Port_Kapat();
    // A serial port belongs to the thread that made it. If that thread still runs, its event loop
    // must do the deletion; otherwise the reset below deletes the port here.
    if (FComPort && FComPort->thread() != QThread::currentThread() && !FComPort->thread()->isFinished())
        FComPort.release()->deleteLater();
    FComPort.reset();
    FNetwork.reset();
    FTCPServer.reset();
}

// Sum of the first Uzunluk bytes modulo 256, so FF 02 gives 01. A length past the end is cut to
// the buffer.
uint8_t TPHaberlesme::Checksum_Hesapla(const TBytes& Veri, int Uzunluk)
{
    if (Uzunluk < 1)
        return 0;
    unsigned s = 0;
    const size_t n = std::min(size_t(Uzunluk), Veri.size());
    for (size_t i = 0; i < n; ++i)
        s += Veri[i];
    return uint8_t(s);
}

bool TPHaberlesme::Checksum_Dogru() const
{
    if (FYanit.empty())
        return false;
    return Checksum_Hesapla(FYanit, int(FYanit.size() - 1)) == FYanit.back();
}

// Lays out start code at offset 0, length at 2, reserved word at 6, device number at 8, command at
// 10, then payload and checksum. The length counts the whole frame, start code and checksum
// included; the receiving side compares it directly with the buffer size.
TBytes TPHaberlesme::Paket_Hazirla(uint32_t Device_Num, uint8_t Komut, const TBytes& Veri)
{
    // The frame is built in one buffer of its final size; only an enciphered payload,
    // which grows, is worked on in a copy first.
    const bool seal = Options.Crypto_Enabled;
    TBytes sealed;
    if (seal) {
        // Room for the bytes the cipher appends, so that enciphering in place does not reallocate.
        sealed.reserve(Veri.size() + PanelProtocol::Request_Cipher_Extra);
        sealed = Veri;
        Encrypt_Payload(sealed, Options.Password);
    }
    const TBytes& payload = seal ? sealed : Veri;
    TBytes f;
    f.reserve(payload.size() + PanelProtocol::Frame_Overhead);
    PanelBytes::Put(f, PanelProtocol::Start_Code, 2, false);
    PanelBytes::Put(f, payload.size() + PanelProtocol::Frame_Overhead, 4, false);
    PanelBytes::Put(f, PDevice_Const::Reserved_Frame_Word, 2, false);
    PanelBytes::Put(f, Device_Num, 2, false);
    f.push_back(Komut);
    f.insert(f.end(), payload.begin(), payload.end());
    // The sum covers everything already in the frame, so it has to be the last byte added.
    f.push_back(Checksum_Hesapla(f, int(f.size())));
    return f;
}

// Judges whatever FYanit holds when the wait ends, after failures too. FYanit_Komutu is first a
// time-out or no-reply status, then becomes bad reply or the panel's own command byte as the
// checks go on; the data stays empty unless the checksum is right.
void TPHaberlesme::Yanit_Islemleri(uint8_t Komut, bool Sure_Doldu, bool Veri_Al)
{
    FYanit_Verisi.clear();
    FYanit_Komutu = Sure_Doldu ? Status_TimedOut : Status_NoReply;
    // Must be worked out before the data is cut out, because that empties FYanit.
    FTemiz = Yanit_Temiz();
    if (FYanit.size() < size_t(PanelProtocol::Frame_Overhead))
        return;
    // the whole buffer is summed, bytes after a complete frame included
    if (!Checksum_Dogru()) {
        FYanit_Komutu = Status_BadReply;
        return;
    }
    FYanit_Komutu = FYanit[10];
    if (Veri_Al && FYanit.size() > size_t(PanelProtocol::Frame_Overhead)) {
        // the data block is cut out of the frame where it lies, not copied
        FYanit_Verisi = std::move(FYanit);
        FYanit.clear();
        // Drops the checksum from the end, then the header from the front, leaving the payload.
        FYanit_Verisi.pop_back();
        FYanit_Verisi.erase(FYanit_Verisi.begin(), FYanit_Verisi.begin() + PanelProtocol::Header_Size);
        if (Options.Crypto_Enabled && Komut != PanelProtocol::Cmd_Read_Device_Capacity &&
            !Decrypt_Payload(FYanit_Verisi, Options.Password))
            FYanit_Komutu = Status_BadReply;
    }
}

// ---------------------------------------------------------------- cipher

bool TPHaberlesme::Encrypt_Payload(TBytes& Bytes, uint64_t Key)
{
    // The millisecond of the clock varies the salt, so the same payload need not give the same
    // bytes twice. The overload taking the value gives repeatable output.
    return Encrypt_Payload(Bytes, Key, QTime::currentTime().msec());
}

// Works in place and in fixed order: marker, chaining, salt, checksum, then key and bit order. The
// vector grows by nine bytes: four of marker, one of salt and four of checksum.
bool TPHaberlesme::Encrypt_Payload(TBytes& B, uint64_t Key, int Millisecond)
{
    try {
        appendBE(B, PanelProtocol::Cipher_Marker, 4);
        // Going upwards, each byte is mixed with its neighbour's original value, as that one has
        // not been changed yet. The last byte has no neighbour and stays, which gives the undoing
        // side its starting point.
        for (size_t i = 0; i + 1 < B.size(); ++i)
            B[i] ^= B[i + 1];
        const uint8_t s = uint8_t((Millisecond & 0xFF) | PanelProtocol::Salt_Mask);
        for (auto& b : B)
            b ^= s;
        // The salt is added after the salting loop, or it would be XORed with itself to 0. The
        // checksum that follows covers it.
        B.push_back(s);
        appendBE(B, tarnCrypto::Checksum(B), 4);
        for (size_t i = 0; i < B.size(); ++i)
            B[i] = uint8_t(~PanelProtocol::Permute(uint8_t(B[i] ^ keyByte(Key, i)), PanelProtocol::Request_Bit_Order));
        return true;
    } catch (...) {
        return false;
    }
}

// Replies have their own bit order, chaining direction and trailer, so this does not undo
// Encrypt_Payload. It returns false for data shorter than the trailer or with a wrong checksum; in
// the second case the buffer has already been changed.
bool TPHaberlesme::Decrypt_Payload(TBytes& D, uint64_t Key)
{
    const size_t m = D.size();
    if (m < size_t(PanelProtocol::Reply_Trailer_Size))
        return false;
    for (size_t i = 0; i < m; ++i)
        D[i] = uint8_t(~PanelProtocol::Permute(D[i], PanelProtocol::Reply_Bit_Order)) ^ keyByte(Key, i);
    // Goes downwards so that D[i - 1] is still the chained value when it is used; upwards would
    // mix in bytes already undone.
    for (size_t i = m - 1; i >= 1; --i)
        D[i] ^= D[i - 1];
    const size_t n = m - PanelProtocol::Reply_Trailer_Size;
    // Checksum and salt lie behind the data, so both are read before the resize cuts them off.
    const uint32_t sum = uint32_t(readBE(D, int(n + 4), 4));
    const uint8_t salt = D[n + 8];
    D.resize(n);
    for (auto& b : D)
        b ^= salt;
    // The checksum is over the data after the salt is removed, unlike in requests, where it is
    // taken over salted bytes.
    return tarnCrypto::Checksum(D) == sum;
}

// ---------------------------------------------------------------- serial line

bool TPHaberlesme::COM_Port_mu(const QString& Kaynak)
{
    // The dot tells a host name ending in .com from a port: com3 is serial, a dotted name or
    // numeric address is network.
    const QString u = Kaynak.toUpper();
    return u.contains(QStringLiteral("COM")) && !u.contains(QLatin1Char('.'));
}

// Rates outside the list become 115200, so a caller's odd or zero value never reaches the port.
int TPHaberlesme::To_Baudrate(int Baud_Rate)
{
    switch (Baud_Rate) {
    case 110: case 300: case 600: case 1200: case 2400: case 4800: case 9600: case 14400: case 19200:
    case 38400: case 56000: case 57600: case 115200: case 128000: case 256000:
        return Baud_Rate;
    default:
        return 115200;
    }
}

void TPHaberlesme::Set_Com_Port_Device(int n, const QString& path)
{
    if (n < 1 || n > 16)
        return;
    // Paths are set for ports 1 to 16, stored at index 0 to 15; other numbers are ignored.
    std::lock_guard g(comDevicesLock);
    comDevices[size_t(n - 1)] = path;
}

QString TPHaberlesme::Com_Port_Device(int n)
{
    if (n < 1 || n > 16)
        n = 1;
    std::lock_guard g(comDevicesLock);
    const QString& p = comDevices[size_t(n - 1)];
    // Without a path set, COM1 maps to /dev/ttyS0 and COM16 to /dev/ttyS15. The result is a copy,
    // so it stays valid once the lock is released.
    return p.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : p;
}

// Takes the name with or without the COM prefix, in any case. A number that cannot be read or lies
// outside 1 to 16 becomes 1, so COM17 selects COM1.
bool TPHaberlesme::Set_Port(const QString& Port_Name, int Baud)
{
    try {
        QString rest = Port_Name;
        if (rest.left(3).compare(QStringLiteral("COM"), Qt::CaseInsensitive) == 0)
            rest = rest.mid(3);
        bool ok = false;
        int n = rest.toInt(&ok, 10);
        if (!ok || n < 1 || n > 16)
            n = 1;
        FPortName = QStringLiteral("COM%1").arg(n);
        FBaud = To_Baudrate(Baud);
        return true;
    } catch (...) {
        return false;
    }
}

// Makes sure FComPort belongs to the calling thread, since a QSerialPort may be used only in its
// own. A port of another running thread is handed to that thread for deletion; one whose thread
// has finished is deleted by the assignment.
void TPHaberlesme::EnsureSerial()
{
    if (FComPort && FComPort->thread() == QThread::currentThread())
        return;
    if (FComPort && !FComPort->thread()->isFinished())
        FComPort.release()->deleteLater();
    FComPort = std::make_unique<QSerialPort>();
}

bool TPHaberlesme::Com_Port_Ac()
{
    EnsureSerial();
    FComPort->close();
    FComPort->setPortName(Com_Port_Device(FPortName.mid(3).toInt()));
    FComPort->setBaudRate(FBaud);
    FComPort->setDataBits(QSerialPort::Data8);
    FComPort->setParity(QSerialPort::NoParity);
    FComPort->setStopBits(QSerialPort::OneStop);
    FComPort->setFlowControl(QSerialPort::NoFlowControl);
    // The device may be briefly held by another user, so opening is tried ten times with 200 ms
    // between tries, at most 1.8 s of pauses.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            tarnZaman::Bekle(200);
        if (FComPort->open(QIODevice::ReadWrite)) {
            FComPort->clear(QSerialPort::AllDirections);
            return true;
        }
    }
    return false;
}

void TPHaberlesme::Com_Port_Kapat()
{
    // A port made by another thread is left alone, as closing it from here would break Qt's thread
    // rule.
    if (FComPort && FComPort->thread() == QThread::currentThread() && FComPort->isOpen())
        FComPort->close();
}

// ---------------------------------------------------------------- exchanges

bool TPHaberlesme::Gonder(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                          const TBytes& Veri, uint32_t TimeOut, bool Veri_Al, uint64_t Most)
{
    // Mesgul, FEn_Fazla and While_Waiting hold for one exchange and are reset at the end on every
    // path, exceptions included. A callback that never ran must not fire during the next request.
    Mesgul = true;
    FEn_Fazla = Most;
    bool ok = false;
    try {
        const TBytes paket = Paket_Hazirla(Device_Num, Komut, Veri);
        if (Halted())
            Not_Sent();
        else if (COM_Port_mu(Source))
            ok = Gonder_Comport(Source, Port, Komut, paket, TimeOut, Veri_Al, false);
        else
            ok = Gonder_Network(Source, Port, Komut, paket, TimeOut, Veri_Al);
    } catch (...) {
        ok = false;
    }
    While_Waiting = nullptr;
    FEn_Fazla = UINT64_MAX;
    Mesgul = false;
    return ok;
}

// Clears old data and sets a status of its own, so that the answer to an earlier request cannot be
// taken for this one's.
void TPHaberlesme::Not_Sent()
{
    FYanit_Verisi.clear();
    FYanit_Komutu = Status_NotSent;
}

bool TPHaberlesme::Send_Unless_Halted(const std::function<bool()>& Write)
{
    // The flag is tested and the request written under one lock, so whoever sets the flag under
    // that lock knows the write is either finished or will not happen.
    std::lock_guard g(Halt->Sending);
    return !Halt->Set && Write();
}

void TPHaberlesme::Run_While_Waiting()
{
    // The callback is taken out before it runs, so it runs at most once even when a second network
    // attempt gets this far.
    if (While_Waiting)
        std::exchange(While_Waiting, nullptr)();
}

// Same path as Gonder but with Stop set, so the stop text also ends the wait. It leaves Mesgul and
// While_Waiting as they are.
bool TPHaberlesme::Gonder_For_Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                           uint8_t Komut, const TBytes& Veri, uint32_t TimeOut, bool Veri_Al,
                                           uint64_t Most)
{
    FEn_Fazla = Most;
    bool ok = false;
    try {
        const TBytes paket = Paket_Hazirla(Device_Num, Komut, Veri);
        if (Halted())
            Not_Sent();
        else if (COM_Port_mu(Source))
            ok = Gonder_Comport(Source, Port, Komut, paket, TimeOut, Veri_Al, true);
        else
            ok = Gonder_Network_For_Stop_Process(Source, Port, Komut, paket, TimeOut, Veri_Al);
    } catch (...) {
        ok = false;
    }
    FEn_Fazla = UINT64_MAX;
    return ok;
}

bool TPHaberlesme::Gonder_Comport(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket,
                                  uint32_t TimeOut, bool Veri_Al, bool Stop)
{
    bool mark = false;
    bool ok = false;
    try {
        FYanit.clear();
        // For a serial source, Port carries the baud rate.
        Set_Port(Source, int(Port));
        bool sent = Com_Port_Ac();
        // What the panel still sent after the last exchange went wrong is no answer to
        // this request.
        if (sent && FHat_Kirli)
            Hatti_Bosalt();
        if (sent)
            sent = Send_Unless_Halted([&] {
                const qint64 n = FComPort->write(reinterpret_cast<const char*>(Paket.data()), qint64(Paket.size()));
                while (FComPort->bytesToWrite() > 0 &&
                       FComPort->waitForBytesWritten(int(PDevice_Const::Command_TimeOut)))
                    ;
                // A partly written frame counts as not sent, and no reply is waited for.
                return n == qint64(Paket.size()) && FComPort->bytesToWrite() == 0;
            });
        // Runs before the wait starts its timers, so the callback's own time is not charged to the
        // panel.
        if (sent)
            Run_While_Waiting();
        if (!sent) {
            Not_Sent();
            ok = false;
        } else if (TimeOut == 0) {
            ok = true;
        } else {
            ok = Bekle_Yanit(false, Source, Port, Komut, TimeOut, Veri_Al, Stop, mark);
        }
        // The line counts as clean only after a clean, awaited reply without a stop mark. A
        // request sent with TimeOut 0 leaves it dirty, because its answer may still come.
        FHat_Kirli = !(sent && ok && !mark && TimeOut > 0 && FTemiz);
        if (FHat_Kirli && sent)
            Hatti_Bosalt();
    } catch (...) {
        ok = false;
        FHat_Kirli = true;
    }
    Com_Port_Kapat();
    // The mark outranks ok: a complete frame that came along with a stop is still reported as a
    // failure.
    return mark ? false : ok;
}

// Reads and drops bytes until the line has been silent for the time a frame takes at
// the line's rate, or the command time-out has run out.
void TPHaberlesme::Hatti_Bosalt()
{
    const qint64 quiet = Sessizlik_Suresi(FBaud);
    QElapsedTimer all;
    all.start();
    QElapsedTimer silent;
    silent.start();
    while (silent.elapsed() < quiet && all.elapsed() < qint64(PDevice_Const::Command_TimeOut)) {
        if (FComPort->bytesAvailable() == 0)
            FComPort->waitForReadyRead(1);
        if (FComPort->bytesAvailable() > 0) {
            FComPort->readAll();
            silent.restart();
        }
    }
}

int TPHaberlesme::Sessizlik_Suresi(int Baud)
{
    // ten bits a byte, a frame of up to 256 bytes, never below 20 ms
    constexpr int64_t bits = 256 * 10;
    // Rounded up to whole milliseconds: 2560 bits take 267 ms at 9600 and 23 ms at 115200, while
    // 256000 would give 10 and is raised to 20.
    return int(std::max<int64_t>(20, (bits * 1000 + Baud - 1) / std::max(Baud, 1)));
}

// One connect, send and wait. A false result with Stop_Mark clear lets the caller try again; with
// the mark set it must not.
bool TPHaberlesme::Network_Attempt(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket,
                                   uint32_t TimeOut, bool Veri_Al, bool Stop, bool& Stop_Mark)
{
    try {
        Stop_Mark = false;
        FYanit.clear();
        FNetwork->Connect(false, Source, int(Port), int(PDevice_Const::Command_TimeOut), false, QString(), 0);
        bool sent = FNetwork->Connected();
        if (sent) {
            // Drops what is waiting on the connection before the request goes out, so that it is
            // not read as the reply.
            FNetwork->Drain();
            sent = Send_Unless_Halted([&] { return FNetwork->Send(Paket) >= int(Paket.size()); });
        }
        if (!sent) {
            Not_Sent();
            return false;
        }
        Run_While_Waiting();
        if (TimeOut == 0)
            return true;
        return Bekle_Yanit(true, Source, Port, Komut, TimeOut, Veri_Al, Stop, Stop_Mark);
    } catch (...) {
        return false;
    }
}

bool TPHaberlesme::Gonder_Network(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket,
                                  uint32_t TimeOut, bool Veri_Al)
{
    try {
        FNetwork->Clear();
        bool mark = false;
        bool ok = Network_Attempt(Source, Port, Komut, Paket, TimeOut, Veri_Al, false, mark);
        // A time-out sets the mark, so a request the panel may already have carried out is not
        // sent a second time.
        if (!ok && !mark && !Halted()) {
            // only a failed connect or write gets here: try once more on a fresh connection
            FNetwork->Disconnect();
            ok = Network_Attempt(Source, Port, Komut, Paket, TimeOut, Veri_Al, false, mark);
            if (!ok)
                FNetwork->Disconnect();
        }
        // A reply carries nothing that ties it to its request: after a time-out, a stop,
        // a spoilt or cut reply, or a request sent without waiting, whatever the panel
        // still sends would pass for the answer to the next request. The next one goes
        // out on a new connection instead.
        if (!(ok && !mark && TimeOut > 0 && FTemiz))
            FNetwork->Disconnect();
        return mark ? false : ok;
    } catch (...) {
        FNetwork->Disconnect();
        return false;
    }
}

bool TPHaberlesme::Gonder_Network_For_Stop_Process(const QString& Source, uint32_t Port, uint8_t Komut,
                                                   const TBytes& Paket, uint32_t TimeOut, bool Veri_Al)
{
    try {
        FNetwork->Clear();
        bool mark = false;
        bool ok = Network_Attempt(Source, Port, Komut, Paket, TimeOut, Veri_Al, true, mark);
        // The connection is closed after each attempt whatever the result, so no late bytes of a
        // stop exchange can reach a later request.
        FNetwork->Disconnect();
        if (!ok && !mark && !Halted()) {
            ok = Network_Attempt(Source, Port, Komut, Paket, TimeOut, Veri_Al, true, mark);
            FNetwork->Disconnect();
        }
        return mark ? false : ok;
    } catch (...) {
        return false;
    }
}

// True means that a frame of the announced length came, or the stop text when Stop is set. It does
// not vouch for the contents: a bad checksum or cipher shows only in FYanit_Komutu.
bool TPHaberlesme::Bekle_Yanit(bool Tcp, const QString& Source, uint32_t Port, uint8_t Komut, uint32_t TimeOut,
                               bool Veri_Al, bool Stop, bool& Stop_Mark)
{
    // The time-out restarts on every byte (a slow line needs it); the whole exchange also
    // has a deadline that grows with the bytes that came, so a panel that trickles its reply
    // cannot hold the link for ever, and never beyond the time the length its header
    // announced takes, so one that streams cannot either. A header announcing more than
    // the request can be answered with ends the exchange at once.
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer total;
    total.start();
    const int bitRate = Tcp ? Tcp_Deadline_Bit_Rate : FBaud;
    const uint64_t limit = Frame_Limit(Komut);
    uint64_t received = 0;
    uint64_t announced = limit;
    bool sized = false;
    bool refused = false;
    bool ranOut = false;
    bool ok = false;
    // An ordinary exchange starts with Dur clear and ends once something sets it. A stop exchange
    // sets Dur itself and does not test it in its own loop.
    Dur = Stop;
    const bool main = TMainThread::IsCurrent();
    for (;;) {
        if (timer.elapsed() >= qint64(TimeOut) || total.elapsed() >= Deadline(TimeOut, received, announced, bitRate)) {
            ranOut = true;
            break;
        }
        if ((!Stop && Dur) || Halted())
            break;
        if (!Stop)
            Dongu_Icinde = true;
        // Only the main thread handles events here. Their handlers can run in the middle of an
        // exchange and may set Dur, which the next turn sees.
        if (main)
            QCoreApplication::processEvents();
        // sleep until bytes arrive, at most 10 ms, so a stop is seen soon
        if (Tcp) {
            FNetwork->WaitReadable(10);
            if (FNetwork->Receive_Count() > 0) {
                timer.restart();
                const size_t had = FYanit.size();
                FNetwork->ReadBuffer(FYanit);
                received += FYanit.size() - had;
            }
            if (Stop)
                TAkis::En_Bastaki_Gecersiz_Baytlari_Sil(FYanit);
        } else {
            if (FComPort->bytesAvailable() == 0)
                FComPort->waitForReadyRead(10);
            if (FComPort->bytesAvailable() > 0) {
                timer.restart();
                const QByteArray b = FComPort->readAll();
                FYanit.insert(FYanit.end(), b.begin(), b.end());
                received += uint64_t(b.size());
            }
        }
        if (Stop && (!Tcp || !FYanit.empty()) && containsStopText(FYanit)) {
            ok = true;
            break;
        }
        if (!sized && FYanit.size() >= 6) {
            // The length is judged once, as soon as its bytes are in. From then on it replaces the
            // limit as the cap in Deadline; an announced 0 leaves only the base time.
            sized = true;
            announced = TAkis::Gelecek_Miktar(FYanit);
            if (announced > limit) {
                refused = true;
                break;
            }
        }
        if (TAkis::Tum_Veriler_Geldi(FYanit)) {
            ok = true;
            break;
        }
        // Bounds the buffer when the announced length is 0, which passes the check above but never
        // completes a frame.
        if (FYanit.size() > limit) {
            refused = true;
            break;
        }
        if (Tcp && !FNetwork->Connected()) {
            FNetwork->Connect(false, Source, int(Port), int(PDevice_Const::Command_TimeOut), false, QString(), 0);
            // Leaving here sets neither ranOut nor refused, so the mark stays clear unless a stop
            // or halt has come.
            if (!FNetwork->Connected())
                break;
        }
    }
    if (Stop) {
        Stop_Mark = ranOut || refused || Halted();
    } else {
        Stop_Mark = Dur || ranOut || refused || Halted();
        Dongu_Icinde = false;
        // Cleared after the mark has taken its value, so the stop does not carry over into the
        // next exchange.
        Dur = false;
    }
    Yanit_Islemleri(Komut, ranOut, Veri_Al);
    // Set after Yanit_Islemleri, which would report a refused reply still shorter than a frame as
    // no reply.
    if (refused)
        FYanit_Komutu = Status_BadReply;
    return ok;
}
