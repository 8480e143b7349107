#pragma once
// The link to one panel: builds request frames, sends them over TCP or a serial
// port, waits for the reply and judges it into a status byte and a data block.
#include "core/Types.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSerialPort;
class TMyTCPClient;
class TNetworkServer;

class TPHaberlesme
{
public:
    struct TOptions
    {
        bool Crypto_Enabled = false;
        uint64_t Password = 0;
    };

    class TBroadcast
    {
    public:
        struct TCihaz
        {
            TBytes Cihaz_Id;
            TBytes Cihaz_No;
        };
        explicit TBroadcast(TPHaberlesme* h) : Haberlesme(h) {}
        std::vector<TCihaz> Cihazlar;
        TPHaberlesme* Haberlesme;
    };

    // Operations on a receive buffer.
    class TAkis
    {
    public:
        static int Baslangic_Kodu_Poz(const TBytes& B);
        static void En_Bastaki_Gecersiz_Baytlari_Sil(TBytes& Akis);
        static uint32_t Gelecek_Miktar(const TBytes& Akis);
        static bool Tum_Veriler_Geldi(const TBytes& Akis);
    };

    // Link status values of our own (the rest of the byte is the panel's reply code).
    static constexpr uint8_t Status_TimedOut = 3;
    static constexpr uint8_t Status_NotSent = 5;
    static constexpr uint8_t Status_BadReply = 6;
    static constexpr uint8_t Status_NoReply = 8;

    // The halt of a link's owner: once set, nothing more goes out on this link or on any
    // link that shares it, and a wait under way ends. Unlike Dur, no exchange clears it.
    // Set under Sending, which every request holds from its check to its last byte, so
    // no request leaves once Set has returned.
    struct THalt
    {
        std::atomic<bool> Set{false};
        std::mutex Sending;
    };

    TPHaberlesme();
    ~TPHaberlesme();
    TPHaberlesme(const TPHaberlesme&) = delete;
    TPHaberlesme& operator=(const TPHaberlesme&) = delete;

    // The grace of every exchange's deadline, for tests that would not wait it out; below
    // 0 (the default), twice the reply time-out, or twice the command time-out if longer.
    static void Set_Deadline_Grace(int Milliseconds);

    // frame and reply
    TBytes Paket_Hazirla(uint32_t Device_Num, uint8_t Komut, const TBytes& Veri);
    static uint8_t Checksum_Hesapla(const TBytes& Veri, int Uzunluk);
    bool Checksum_Dogru() const;
    // The receive buffer is exactly one frame with a right byte sum.
    bool Yanit_Temiz() const;
    void Yanit_Islemleri(uint8_t Komut, bool Sure_Doldu, bool Veri_Al);

    // payload cipher
    static bool Encrypt_Payload(TBytes& Bytes, uint64_t Key);
    static bool Encrypt_Payload(TBytes& Bytes, uint64_t Key, int Millisecond);
    static bool Decrypt_Payload(TBytes& Bytes, uint64_t Key);

    // transports
    static bool COM_Port_mu(const QString& Kaynak);
    bool Set_Port(const QString& Port_Name, int Baud);
    static int To_Baudrate(int Baud_Rate);
    bool Com_Port_Ac();
    // COMn opens the device path set here (default /dev/ttyS(n-1)).
    static void Set_Com_Port_Device(int n, const QString& path);
    static QString Com_Port_Device(int n);
    QString PortName() const { return FPortName; }
    int BaudRate() const { return FBaud; }

    // Most: the most data bytes the reply can hold for this request (by default, for a raw
    // exchange, only the 64 MiB cap; the command library passes every command's own); a
    // header announcing more ends the exchange. The stop exchange is bounded the same way.
    bool Gonder(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut, const TBytes& Veri,
                uint32_t TimeOut, bool Veri_Al, uint64_t Most = UINT64_MAX);
    bool Gonder_For_Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                                 const TBytes& Veri, uint32_t TimeOut, bool Veri_Al, uint64_t Most = UINT64_MAX);

    TMyTCPClient* Network() { return FNetwork.get(); }
    const TBytes& Yanit() const { return FYanit; }

    TBytes FYanit;
    uint8_t FYanit_Komutu = Status_NoReply;
    TBytes FYanit_Verisi;
    std::unique_ptr<TBroadcast> Broadcast;
    std::atomic<bool> Dur{false};
    std::atomic<bool> Dongu_Icinde{false};
    std::atomic<bool> Mesgul{false};
    TOptions Options;
    // Shared by the links of one command library.
    std::shared_ptr<THalt> Halt = std::make_shared<THalt>();
    // Runs once, on the calling thread, as soon as the next request is on its way and
    // before its reply is awaited: work that needs no answer is done while the panel works.
    // Cleared by that call whether it ran or not.
    std::function<void()> While_Waiting;

private:
    bool Gonder_Comport(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket, uint32_t TimeOut,
                        bool Veri_Al, bool Stop);
    bool Gonder_Network(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket, uint32_t TimeOut,
                        bool Veri_Al);
    bool Gonder_Network_For_Stop_Process(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket,
                                         uint32_t TimeOut, bool Veri_Al);
    bool Network_Attempt(const QString& Source, uint32_t Port, uint8_t Komut, const TBytes& Paket, uint32_t TimeOut,
                         bool Veri_Al, bool Stop, bool& Stop_Mark);
    // The longest frame the reply to Komut may be, from the most data bytes it can hold.
    uint64_t Frame_Limit(uint8_t Komut) const;
    void Run_While_Waiting();
    // Runs Write, the sending of a request, unless the link is halted; False when halted.
    bool Send_Unless_Halted(const std::function<bool()>& Write);
    bool Halted() const { return Halt->Set; }
    void Not_Sent();
    // Milliseconds an exchange may wait for its reply once Received bytes of it came: the
    // grace, and the time at Bit_Rate (ten bits a byte) of twice those bytes, but never of
    // more than the Announced length of the reply.
    static int64_t Deadline(uint32_t TimeOut, uint64_t Received, uint64_t Announced, int Bit_Rate);
    // The wait loop; Stop selects the loop of the stop exchange.
    bool Bekle_Yanit(bool Tcp, const QString& Source, uint32_t Port, uint8_t Komut, uint32_t TimeOut, bool Veri_Al,
                     bool Stop, bool& Stop_Mark);
    void Com_Port_Kapat();
    void EnsureSerial();
    // Serial line: drops what arrives until the line is silent for a frame's time.
    void Hatti_Bosalt();
    static int Sessizlik_Suresi(int Baud);

    std::unique_ptr<QSerialPort> FComPort;
    std::unique_ptr<TMyTCPClient> FNetwork;
    std::unique_ptr<TNetworkServer> FTCPServer;
    QString FPortName;
    int FBaud = 115200;
    // The last serial exchange went wrong: the panel may still be sending.
    bool FHat_Kirli = false;
    // The most data bytes of the running exchange's reply.
    uint64_t FEn_Fazla = UINT64_MAX;
    // The last judged reply was one whole frame with a right sum and nothing behind it.
    bool FTemiz = false;
};
