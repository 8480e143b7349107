/*
 * Unpacks a panel's access log records and sorts log events into groups. One table, indexed by
 * event code, supplies both the text and the group bits that the event tests and the option lists
 * rely on. Decode chooses between two layouts by panel version: below 900 the time is packed into
 * bit fields that share a byte with the reader, from 900 it is a count of seconds.
 */
#include "panel/TPDeviceLib.h"
#include "core/tarnZaman.h"
#include "panel/PanelBytes.h"


namespace {
using L = TPDeviceLib::TLogLib;

// Bits that can be combined in Groups: S answers IsSuccessEvent, R IsReaderEvent, D IsDeviceEvent,
// and DO IsDeviceEvent with Device_Only set.
enum : uint8_t { S = 1, R = 2, D = 4, DO = 8 };

struct EventInfo
{
    const char* Text;
    uint8_t Groups;
};

// The row number is the event code, so a row put in the middle would shift the text and groups of
// those after it. A missing row at the end would still compile and leave a null text.
const EventInfo Events[L::LastEvent + 1] = {
    {"İzin verildi", S | R},
    {"İzin verildi (Giriş yaptı)", S | R},
    {"İzin verildi (Çıkış yaptı)", S | R},
    {"İzin verilmedi (Kişi tanımlı değil)", R},
    {"Giriş engellendi (Kişi tanımlı değil)", R},
    {"Çıkış engellendi (Kişi tanımlı değil)", R},
    {"İzin verilmedi (Zaman dilimi dışında)", R},
    {"İzin verilmedi (Zaman kısıtlaması)", R},
    {"Kontör bitti", R},
    {"İzin verilmedi (Hatalı şifre girişi)", R},
    {"İzin verildi (Giriş)", S | R},
    {"İzin verildi (Çıkış)", S | R},
    {"Çıkış isteği engellendi (Giriş yapmadan çıkmaya çalıştı)", R},
    {"Giriş isteği engellendi (Çıkış yapmadan girmeye çalıştı)", R},
    {"İzin verilmedi (Kapı hizmet dışı)", R},
    {"Kapı açık kaldı", R | D},
    {"İzin verilmedi (Ana kapıdan geçmemiş)", R},
    {"Kapı zorla açıldı", R | D},
    {"Erişim bölgesine giriş limiti dolmuş", R},
    {"Kapı açıldı", R | D},
    {"Kapı kapandı", R | D},
    {"Buton ile geçiş", S | R | D},
    {"Acil durum butonuna basılmış", D | DO},
    {"Yangın sensörü aktif", D | DO},
    {"Alarm sensörü aktif", D | DO},
    {"Pano kapağı açıldı", D | DO},
    {"Ekstra Sensör 1 aktif", D | DO},
    {"Ekstra Sensör 2 aktif", D | DO},
    {"Geçiş yapmadı (Uygun olmayan geçiş kontrolü)", R | D},
    {"Bağlantı koptu", D | DO},
    {"Yeniden bağlandı", D | DO},
    {"Cihaz açıldı", D | DO},
    {"İzin verilmedi (Kişinin grup limiti doldu)", R},
    {"İzin verilmedi (Kişinin bugün geçiş izni yok)", R},
    {"İzin verilmedi (Zaman dilimindeki geçiş hakkı bitti)", R},
    {"İzin verilmedi (Günlük geçiş hakkı bitti)", R},
    {"İzin verilmedi (Kapıyı kullanım süresi bitti)", R},
    {"İzin verilmedi (Kapıyı kullanım süresi içindeki geçiş hakkı bitti)", R},
    {"Kapının 1.sensöründen giriş sinyali alındı", S | R},
    {"Kapının 1.sensöründen çıkış sinyali alındı", S | R},
    {"Kapının 2.sensöründen giriş sinyali alındı", S | R},
    {"Kapının 2.sensöründen çıkış sinyali alındı", S | R},
    {"Kapının exit sensöründen giriş sinyali alındı", S | R},
    {"Kapının exit sensöründen çıkış sinyali alındı", S | R},
    {"Kapı kapatıldı (Zorla açılmıştı)", R | D},
    {"Kapı kapatıldı (Açık unutulmuştu)", R | D},
    {"Kapı alarm sensörü aktif", R | D},
    {"Kapı alarm sensörü pasif", R | D},
    {"Cihaz saatinde sorun var", D | DO},
    {"İzin verildi (Kart ve şifre ile geçti)", S | R},
    {"İzin verildi (Şifre ile geçti)", S | R},
};

bool InGroup(L::TLogEvent e, uint8_t g)
{
    // The code can come straight from a record byte, so the range test has to precede the table
    // access.
    return e <= L::LastEvent && (Events[e].Groups & g) != 0;
}


uint64_t At(PanelBytes::TView d, size_t pos, unsigned size = 1, bool le = false)
{
    return PanelBytes::Get(d, pos, size, le);
}
}

void TPDeviceLib::TLogLib::TLogEventOptions::Set_Option(TLogEvent E, bool Value)
{
    // The options are bits of a 64-bit mask, and a shift by 64 or more is undefined.
    if (E >= 64)
        return;
    FOptions &= ~(1ull << E);
    if (Value)
        FOptions |= 1ull << E;
}

TPDeviceLib::TLogLib::TLog::TLog() : Time(tarnZaman::Now()) {}

bool TPDeviceLib::TLogLib::TLog::IsValid() const
{
    // NoCard itself passes, so a record without a card is valid if its event and reader are.
    return Log_Event <= LastEvent && Card_Info != 0 && Card_Info <= NoCard && Reader != NoReader;
}

QString TPDeviceLib::TLogLib::TLog::EventToString(TLogEvent E)
{
    return E <= LastEvent ? QString::fromUtf8(Events[E].Text) : QString();
}

bool TPDeviceLib::TLogLib::TLog::IsSuccessEvent(TLogEvent E)
{
    return InGroup(E, S);
}

bool TPDeviceLib::TLogLib::TLog::IsReaderEvent(TLogEvent E)
{
    return InGroup(E, R);
}

bool TPDeviceLib::TLogLib::TLog::IsDeviceEvent(TLogEvent E, bool Device_Only)
{
    return InGroup(E, Device_Only ? DO : D);
}

// Rows are added in event order without gaps, so the row position equals the event code, and
// EventsFromList depends on this. The number shown is one higher: event 0 appears as "1.". With
// null Options the rows are unchecked.
void TPDeviceLib::TLogLib::TLog::EventsToList(TEventListItems* List, const TLogEventOptions* Options)
{
    if (!List)
        return;
    List->Clear();
    for (int e = 0; e <= LastEvent; ++e)
        List->Add(QString::number(e + 1) + ".", EventToString(TLogEvent(e)), e,
                  Options && Options->Get_Option(TLogEvent(e)));
}

void TPDeviceLib::TLogLib::TLog::EventsFromList(const TEventListItems* List, TLogEventOptions* Options)
{
    if (!List || !Options)
        return;
    // If the list is shorter than the table, the options of the remaining events stay as they
    // were.
    for (int e = 0; e <= LastEvent && e < List->Count(); ++e)
        Options->Set_Option(TLogEvent(e), List->Checked(e));
}

uint32_t TPDeviceLib::TLogLib::LogSize(const TReadDeviceCapacity& Device_Rec)
{
    return Device_Rec.Device_Version < 800 ? 14 : Device_Rec.Log_Size;
}

// The bytes Decode reads, which from version 800 is separate from the record size the panel
// reports in LogSize: 14, plus 5 for the registration number.
uint32_t TPDeviceLib::TLogLib::LayoutSize(const TReadDeviceCapacity& Device_Rec)
{
    // card, time, reader and event; the registration number from 800
    return Device_Rec.Device_Version < 800 ? 14 : 19;
}

void TPDeviceLib::TLogLib::Decode(const TBytes& d, const TReadDeviceCapacity& Device_Rec, TLog& Log)
{
    Decode(std::span<const uint8_t>(d), Device_Rec, Log);
}

void TPDeviceLib::TLogLib::Decode(std::span<const uint8_t> d, const TReadDeviceCapacity& Device_Rec, TLog& Log)
{
    const uint32_t V = Device_Rec.Device_Version;
    const uint64_t card = At(d, 0, 8);
    // A card value with the top bit set stands for no card.
    Log.Card_Info = (card >> 63) ? NoCard : card;
    uint32_t r;
    if (V < 900) {
        const uint8_t b8 = uint8_t(At(d, 8)), b9 = uint8_t(At(d, 9)), b10 = uint8_t(At(d, 10)), b11 = uint8_t(At(d, 11)),
                      b12 = uint8_t(At(d, 12));
        // The fields run across byte borders: 7 bits of year, 4 of month, 5 of day, 5 of hour, 6
        // of minute and 6 of second. Bytes 0x30 0x6F 0x74 0x6A with a clear top bit in b12 give
        // 2024-03-15 14:35:20.
        const int year = 2000 + (b8 >> 1);
        const int month = ((b8 & 1) << 3) | (b9 >> 5);
        const int day = b9 & 0x1F;
        const int hour = b10 >> 3;
        const int minute = ((b10 & 7) << 3) | (b11 >> 5);
        const int second = ((b11 & 0x1F) << 1) | (b12 >> 7);
        // The bits can hold impossible dates such as month 0 or 15, which are replaced by 1
        // January 2000.
        if (!tarnZaman::TryEncodeDateTime(year, month, day, hour, minute, second, 0, Log.Time))
            Log.Time = tarnZaman::EncodeDateTime(2000, 1, 1);
        // The top bit belongs to the seconds, so only the lower seven give the reader.
        r = b12 & 0x7F;
        Log.Log_Event = TLogEvent(uint8_t(At(d, 13)));
        Log.Reader = r >= 8 ? NoReader : r < Device_Rec.Reader_Count ? int32_t(r + 1) : int32_t(r);
    } else {
        r = uint8_t(At(d, 8));
        Log.Log_Event = TLogEvent(uint8_t(At(d, 9)));
        Log.Time = tarnZaman::SecondToDateTime(int64_t(At(d, 10, 4, true)), true);
        // Readers the panel has are numbered from 1, so 0 becomes 1. 255 is kept as it is, and
        // other numbers beyond the count become NoReader.
        Log.Reader = r < Device_Rec.Reader_Count ? int32_t(r + 1) : r == 255 ? 255 : NoReader;
    }
    // Both layouts end at byte 14, so one read serves them. Below version 800 the field in Log is
    // left unchanged.
    if (V >= 800)
        Log.Registration_Number = int64_t(At(d, 14, 5));
}
