/*
 * Finds out what a panel is and whether it answers, and manages the replaceable link that requests
 * travel on. Device_Control optionally pings, then has Read_Device_Capacity fetch the panel facts
 * and a second command confirm a good reply; Send_Bytes passes each request to the link, and the
 * Response methods read the outcome back from it. The facts must pass Within_Ceilings before they
 * are kept or the link's cipher switch is set from them. FLinkLock guards the link pointer and the
 * stored key, while each exchange holds its own reference, so a link can be replaced while another
 * call still waits on the old one.
 */
#include "panel/TPDeviceLib.h"

#include "core/Ansi.h"
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnZaman.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "panel/TWexoICMPClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- records

void TPDeviceLib::TDeviceOptions::Clear()
{
    *this = TDeviceOptions();
    Restart_Time = tarnZaman::ConvertToTime(QStringLiteral("00:00"));
}

uint32_t TPDeviceLib::TDeviceOptions::Encode() const
{
    uint32_t w = 0;
    if (Daylight_Saving_Time) w |= 1u << 1;
    if (TimeSync_Mode) w |= 1u << 2;
    if (Web_Request) w |= 1u << 5;
    // The restart time travels as an 11-bit number of minutes in bits 6 to 16, and the last minute
    // of a day, 1439, fits below the limit of 2047. For 390 minutes the field adds 390 * 64 =
    // 24960 to the word, and Decode gets 390 back by shifting right 6 and masking.
    w |= (uint32_t(tarnZaman::TimeToMin(Restart_Time)) & 0x7FFu) << 6;
    if (Access_Control) w |= 1u << 17;
    if (Crypto_Web_Request) w |= 1u << 18;
    if (Crypto_Comm) w |= 1u << 19;
    if (Card_Data_Read_Enable) w |= 1u << 20;
    return w;
}

// Bits 0, 3, 4 and those above 20 are neither read here nor written by Encode, so a word that is
// decoded and encoded again loses them. Both methods must keep the same bit positions.
void TPDeviceLib::TDeviceOptions::Decode(uint32_t Word)
{
    Daylight_Saving_Time = Word & (1u << 1);
    TimeSync_Mode = Word & (1u << 2);
    Web_Request = Word & (1u << 5);
    Restart_Time = tarnZaman::MinToTime((Word >> 6) & 0x7FFu);
    Access_Control = Word & (1u << 17);
    Crypto_Web_Request = Word & (1u << 18);
    Crypto_Comm = Word & (1u << 19);
    Card_Data_Read_Enable = Word & (1u << 20);
}

void TPDeviceLib::TReadDeviceCapacity::Clear()
{
    *this = TReadDeviceCapacity();
    Device_Options.Clear();
}

// Divides the memory by the record size and caps the result: 1,000,000 bytes in records of 100
// give 10,000, or 5,000 under a Ceiling of 5,000. Unreported memory counts as the largest panel's,
// and a Size of 0 returns Ceiling instead of dividing by zero.
uint64_t TPDeviceLib::Capacity(const TReadDeviceCapacity& Facts, uint32_t Size, uint64_t Ceiling)
{
    const uint64_t memory = Facts.Memory_Size > 0 ? Facts.Memory_Size : PDevice_Const::Max_Memory_Size;
    return Size > 0 ? std::min(Ceiling, memory / Size) : Ceiling;
}

uint64_t TPDeviceLib::Frame_Users(uint64_t Size)
{
    using P = PanelProtocol;
    // the frame carries the tag, the flag byte and, enciphered, the cipher's bytes besides
    const uint64_t room = P::Max_Frame_Length - P::Frame_Overhead - P::Request_Cipher_Extra - 5;
    // Rounds down, so a record that would fit only in part is not counted. A Size of 0 is taken as
    // 1 to keep the division valid.
    return room / std::max<uint64_t>(Size, 1);
}

bool TPDeviceLib::TReadDeviceCapacity::Within_Ceilings() const
{
    using C = PDevice_Const;
    const uint32_t V = Device_Version;
    if (Memory_Size > C::Max_Memory_Size || Reader_Count > C::Max_Panel_Readers)
        return false;
    // The layouts of the largest panel of this version: every option on, each user-reader
    // block at its ceiling, and the blocks of 16 readers (the largest model the station
    // knows) even on a panel with fewer ports, since its firmware may size the user record
    // for every model. A short reply leaves the block size 0, and the record is still real.
    TReadDeviceCapacity widest = *this;
    // Bits 0 to 4 are the values 1, 2, 4, 8 and 16, the whole of TSystemProperty. They are set
    // before BlockSize is asked, since it is given this record to size the block from.
    for (uint32_t bit = 0; bit < 5; ++bit)
        widest.System_Properties.Include(TSystemProperty(1u << bit));
    widest.UserReader_Size = TUserLib::TUserReader::BlockSize(widest) + C::Record_Margin;
    widest.Reader_Count = std::max(Reader_Count, uint32_t(TUserLib::TUserReaders::Count()));
    // one time-zone code as written, the widest reading of the item
    if (TimeCode_Item_Size > TAccessLib::TTimeZoneCode().Encode(widest).size() + C::Record_Margin)
        return false;
    // From version 900 the reader block and the zone sizes are checked too. Record_Margin is
    // already inside widest.UserReader_Size, so that comparison adds none. The zone block is
    // bounded by the larger of the reported zone size and the known layout, so a panel reporting a
    // small zone size is not refused for a block of full-size zones.
    if (V >= 900) {
        const uint64_t zone = std::max(Group_Access_Zone_Size, TGroupAccessZone::Size);
        if (UserReader_Size > widest.UserReader_Size ||
            Group_Access_Zone_Size > TGroupAccessZone::Size + C::Record_Margin ||
            Group_Access_Zones_Size > 1 + TGroupAccessZones::Zone_Count * zone + C::Record_Margin)
            return false;
    }
    if (V >= 800 && (User_Size > TUserLib::LayoutSize(widest) + C::Record_Margin ||
                     Log_Size > TLogLib::LayoutSize(*this) + C::Record_Margin))
        return false;
    // The batch size is checked from version 792, and only when a user record size is known. The
    // tighter limit wins: with room for 5,000 users in memory but 40 in a frame, a batch of 41 is
    // refused.
    const uint32_t R = TUserLib::UserSize(*this);
    return V < 792 || R == 0 ||
           Adding_User_Count <= std::min(Capacity(*this, R, C::Max_Panel_Users), Frame_Users(R));
}

// ---------------------------------------------------------------- library

TPDeviceLib::TPDeviceLib() : FHaberlesme(std::make_shared<TPHaberlesme>())
{
    OnPing = [](const QString& host, uint16_t timeout) {
        TWexoICMPClient icmp;
        icmp.SetHost(host);
        icmp.SetReceiveTimeout(timeout);
        return icmp.Ping(QString()) && icmp.ICMPReply().Status == 0;
    };
}

TPDeviceLib::~TPDeviceLib() = default;

std::shared_ptr<TPHaberlesme> TPDeviceLib::Haberlesme() const
{
    std::lock_guard g(FLinkLock);
    return FHaberlesme;
}

// Gives the library a new link that keeps the key and shares the old link's Halt state, so a
// halted library stays halted. The cipher switch is not carried over; Read_Device_Capacity sets it
// again from the panel's options.
void TPDeviceLib::Replace_Link()
{
    auto fresh = std::make_shared<TPHaberlesme>();
    // Declared outside the locked block so that, if this is the last reference, the old link is
    // destroyed after FLinkLock is released.
    std::shared_ptr<TPHaberlesme> old;
    {
        std::lock_guard g(FLinkLock);
        fresh->Options.Password = FPassword;
        fresh->Halt = FHaberlesme->Halt;
        old = std::exchange(FHaberlesme, fresh);
    }
    // an exchange still waiting on the old link holds its own reference
}

QString TPDeviceLib::Password() const { return tarnCrypto::Convert_UInt64_To_ASCII(Haberlesme()->Options.Password); }

void TPDeviceLib::SetPassword(const QString& Value)
{
    const uint64_t key = tarnCrypto::Convert_ASCII_To_UInt64(Value);
    // The stored key and the current link's key change under one lock. Otherwise Replace_Link
    // could run between the two and leave the new link with the old key.
    std::lock_guard g(FLinkLock);
    FPassword = key;
    FHaberlesme->Options.Password = key;
}

bool TPDeviceLib::IsBusy() const { return Haberlesme()->Mesgul; }

bool TPDeviceLib::Send_Bytes(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                             const TBytes& Veri, uint32_t TimeOut, bool Veri_Al)
{
    return Send_Bytes(Source, Port, Device_Num, Komut, Veri, TimeOut, Veri_Al, nullptr, UINT64_MAX);
}

bool TPDeviceLib::Send_Bytes(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Komut,
                             const TBytes& Veri, uint32_t TimeOut, bool Veri_Al, std::function<void()> While_Waiting,
                             uint64_t Most)
{
    auto link = Haberlesme();
    // A cancelled request clears the previous reply and sets Status_NotSent, so a caller looking
    // at the response does not mistake an earlier answer for this one.
    if (Cancelled && Cancelled()) {
        link->FYanit_Komutu = TPHaberlesme::Status_NotSent;
        link->FYanit_Verisi.clear();
        return false;
    }
    link->Mesgul = true;
    link->While_Waiting = std::move(While_Waiting);
    bool ok = false;
    // Exceptions from the link become a plain failure, which also makes sure that Mesgul is
    // cleared; left set, it would make IsBusy report true and Read_Device_Capacity refuse to run
    // on this link.
    try {
        ok = link->Gonder(Ansi::Decode(Ansi::Encode(Source)), Port, Device_Num, Komut, Veri, TimeOut, Veri_Al, Most);
    } catch (...) {
        ok = false;
    }
    link->Mesgul = false;
    return ok;
}

bool TPDeviceLib::Send_Bytes_For_Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                              uint8_t Komut, const TBytes& Veri, uint32_t TimeOut, bool Veri_Al,
                                              uint64_t Most)
{
    auto link = Haberlesme();
    link->Dur = true;
    link->Mesgul = true;
    QCoreApplication::processEvents();
    bool ok = false;
    try {
        ok = link->Gonder_For_Stop_Process(Ansi::Decode(Ansi::Encode(Source)), Port, Device_Num, Komut, Veri,
                                           TimeOut, Veri_Al, Most);
    } catch (...) {
        ok = false;
    }
    link->Mesgul = false;
    return ok;
}

// These three read whichever link is current, not the one the request used. Take the reply before
// anything calls Replace_Link, or the answer comes from the new link.
uint8_t TPDeviceLib::ResponseCmd() const { return Haberlesme()->FYanit_Komutu; }
TBytes TPDeviceLib::ResponseData() const { return Haberlesme()->FYanit_Verisi; }
uint32_t TPDeviceLib::ResponseSize() const { return uint32_t(Haberlesme()->FYanit_Verisi.size()); }

void TPDeviceLib::Stop_Received() { Haberlesme()->Dur = true; }

void TPDeviceLib::Halt()
{
    const auto link = Haberlesme();
    {
        // Raising the flag under Sending makes Halt wait for a sender that holds the same mutex.
        // Dur is raised afterwards to end a wait already in progress; Stop_Received does only
        // that, and so leaves later requests possible.
        std::lock_guard g(link->Halt->Sending);
        link->Halt->Set = true;
    }
    link->Dur = true;
}

// The link is captured here, on the creating thread, so run keeps working on the link that was
// current then, even if the library replaces it.
TPDeviceLib::TDeviceThread::TDeviceThread(TPDeviceLib* d) : Device(d), FLink(d->Haberlesme())
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TPDeviceLib::TDeviceThread::run()
{
    FLink->Dur = true;
    Device->FThreadTerminated = false;
    if (FLink->Dongu_Icinde) {
        QElapsedTimer t;
        t.start();
        // the wait loop clears Dur as it ends
        while (FLink->Dur && t.elapsed() < 8000)
            QThread::msleep(1);
    }
    // This must stay the last use of Device in this thread: StopProcess returns as soon as it sees
    // the flag, and nothing after that keeps the library alive for the thread.
    Device->FThreadTerminated = true;
}

// With DoFree the running exchange is told to stop and its link is given up for a new one. Without
// it the link is kept, and the call waits for the wait loop to end, for about 8 seconds at most.
// The result is true on either path, including when that time runs out.
bool TPDeviceLib::StopProcess(bool DoFree)
{
    auto link = Haberlesme();
    if (DoFree) {
        link->Dur = true;
        tarnZaman::Bekle(10);
        Replace_Link();
        return true;
    }
    if (link->Dongu_Icinde) {
        link->Mesgul = true;
        QCoreApplication::processEvents();
        link->Dur = true;
        tarnZaman::Bekle(10);
        // Cleared before the thread starts, because the flag is true at rest and the loop below
        // would otherwise end before the thread had run.
        FThreadTerminated = false;
        auto* t = new TDeviceThread(this);
        t->start();
        while (!FThreadTerminated) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        link->Mesgul = false;
    }
    return true;
}

// StopProcess(true) has already put a new link in place, so the stop command travels on that one.
// The trimmed text only tells whether the address is blank; Source itself is sent. The outcome of
// the stop command does not affect the result.
bool TPDeviceLib::Stop_Process(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    const bool r = StopProcess(true);
    QString trimmed;
    for (QChar c : Source)
        if (c.unicode() > 32)
            trimmed.append(c);
    if (!trimmed.isEmpty() && Port > 0 && Device_Num > 0)
        Send_Bytes_For_Stop_Process(Source, Port, Device_Num, PanelProtocol::Cmd_Stop,
                                    Ansi::Encode(QString::fromLatin1(PanelProtocol::Stop_Text)),
                                    PDevice_Const::Command_TimeOut, true, PanelProtocol::Stop_Text_Length);
    return r;
}

bool TPDeviceLib::Read_Device_Capacity(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                       PReadDeviceCapacity Device_Rec)
{
    TReadDeviceCapacity own;
    return Read_Device_Capacity(Source, Port, Device_Num, Device_Rec ? *Device_Rec : own);
}

bool TPDeviceLib::Read_Device_Capacity(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                       TReadDeviceCapacity& R)
{
    // Cleared before the first possible failure, so a caller that gets false finds default facts
    // and not those of an earlier panel.
    R.Clear();
    if (IsBusy())
        return false;
    if (!Send_Bytes(Source, Port, Device_Num, PanelProtocol::Cmd_Read_Device_Capacity, TBytes(),
                    PDevice_Const::Command_TimeOut, true, nullptr, PanelProtocol::Facts_Size) ||
        ResponseCmd() != PanelProtocol::Reply_Ok)
        return false;
    const TBytes d = ResponseData();
    const size_t n = d.size();
    // a field is read only when the block reaches past its offset; a field the
    // block cuts short is taken from the bytes that are there
    auto field = [&](size_t offset, uint8_t size) -> uint64_t {
        // A 48-byte reply fills the fields up to offset 44 and leaves UserReader_Size, at offset
        // 48, and those after it at 0.
        return n > offset ? uint64_t(tarnBytes::Veri_Sayisal(d, int(offset), size, false)) : 0;
    };
    R.Device_Id = uint32_t(field(0, 4));
    R.Device_Version = uint32_t(field(4, 4));
    R.Adding_User_Count = uint32_t(field(8, 4));
    R.User_Size = uint32_t(field(12, 4));
    R.SizeOf_TUser = uint32_t(field(16, 4));
    R.Log_Size = uint32_t(field(20, 4));
    R.Reader_Count = uint32_t(field(24, 4));
    const uint32_t props = uint32_t(field(28, 4));
    // Only the five known bits are taken over: a value of 0x2A sets spLifetime (2) and spUserName
    // (8), and its bit 5 is dropped.
    for (uint32_t bit = 0; bit < 5; ++bit)
        if (props & (1u << bit))
            R.System_Properties.Include(TSystemProperty(1u << bit));
    R.Memory_Size = field(32, 8);
    R.SizeOf_TReader = uint32_t(field(40, 4));
    R.SizeOf_TUserReader = uint32_t(field(44, 4));
    R.UserReader_Size = uint32_t(field(48, 4));
    R.Group_Access_Zones_Count = uint32_t(field(52, 4));
    R.Group_Access_Zone_Size = uint32_t(field(56, 4));
    R.Group_Access_Zones_Size = uint32_t(field(60, 4));
    R.Device_Model = uint32_t(field(64, 4));
    R.TimeCode_Item_Size = uint32_t(field(68, 4));
    // Facts no panel can have are refused as a lying reply is: nothing of them is kept,
    // the cipher switch included, and no command built on them goes out.
    if (!R.Within_Ceilings()) {
        Refuse_Reply();
        R.Clear();
        return false;
    }
    // Only a reply that reaches the options word changes the link's cipher switch; a shorter one
    // leaves it as it was. The switch applies to the link itself, so it affects the commands that
    // follow.
    if (n > 72) {
        R.Device_Options.Decode(uint32_t(field(72, 4)));
        Haberlesme()->Options.Crypto_Enabled = R.Device_Options.Crypto_Comm;
    }
    R.UserReaders_Size = R.UserReader_Size * R.Reader_Count;
    R.TimeCode_Record_Size = R.TimeCode_Item_Size * 5;
    return true;
}

// Replaces the reply code on the link, so that ResponseCmd reports a bad reply where the panel
// itself had answered with success.
void TPDeviceLib::Refuse_Reply()
{
    const auto link = Haberlesme();
    link->FYanit_Komutu = TPHaberlesme::Status_BadReply;
    link->FYanit_Verisi.clear();
}

// The capacity read comes first because it also sets the link's cipher switch, which the check
// command then goes out with.
bool TPDeviceLib::Device_Check(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    TReadDeviceCapacity own;
    return Read_Device_Capacity(Source, Port, Device_Num, own) &&
           Send_Bytes(Source, Port, Device_Num, PanelProtocol::Cmd_Device_Check, TBytes(),
                      PDevice_Const::Command_TimeOut, true, nullptr, PanelProtocol::Status_Size) &&
           ResponseCmd() == PanelProtocol::Reply_Ok;
}

// A PingTimeOut below 1 skips the ping; otherwise a missing or failed ping ends the call before
// anything is sent to the panel port. An idle link gets one check and, with TryDeviceControl, a
// second on a new link. A busy link is left alone unless TryDeviceControl allows it to be stopped.
bool TPDeviceLib::Device_Control(const QString& Source, uint32_t Port, uint32_t Device_Num, int PingTimeOut,
                                 bool TryDeviceControl)
{
    if (PingTimeOut >= 1 && !(OnPing && OnPing(Source, uint16_t(PingTimeOut))))
        return false;
    if (!IsBusy()) {
        if (Device_Check(Source, Port, Device_Num))
            return true;
        if (!TryDeviceControl)
            return false;
        Replace_Link();
        return Device_Check(Source, Port, Device_Num);
    }
    if (!TryDeviceControl)
        return false;
    Stop_Process(Source, Port, Device_Num);
    // Stop_Process has used its new link for the stop command, so another one is made and the
    // check starts without any state left from that exchange.
    Replace_Link();
    return Device_Check(Source, Port, Device_Num);
}
