/*
 * Converts users and their access rights between objects and the byte records of a panel, with the
 * layout chosen by the panel's version and properties. Kullanici_Bilgisi_Hazirla appends a whole
 * record and Kullanici_Bilgisi_Al reads one back from just after the card number; both pass the
 * reader part to shared helpers built on the small Encode and Decode pairs. Field widths, order
 * and version tests must agree between writer, reader and size functions, or the fields that
 * follow shift. TUsers keeps users sorted by card number, and a reader that is not held counts as
 * a new one.
 */
#include "panel/TPDeviceLib.h"
#include "core/tarnZaman.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnBytes.h"
#include "core/Ansi.h"
#include "panel/PanelBytes.h"

#include <QStringList>

#include <algorithm>
#include <limits>

using U = TPDeviceLib::TUserLib;

namespace {
QString Join(const QStringList& l)
{
    return l.join(QLatin1String(", "));
}

// A second form of an empty slot besides 0. Sort treats both alike and rewrites this one as 0.
constexpr uint64_t PgmEmptyMark = 0x7FFFFFFFFFFFFFFFull;

TDateTime DefaultPanelDate()
{
    // 31622400 seconds is 366 whole days on the panel's count. The static works it out once, since
    // each new reader takes it for three dates.
    static const TDateTime d = tarnZaman::SecondToDateTime(31622400, true);
    return d;
}

// Minutes of the day of a period's times. 24:00 is held as 00:00 of a later day than the
// begin, so a period that ends at midnight keeps its end through a read and a write.
int BeginMin(TDateTime b)
{
    return int(tarnZaman::TimeToMin(b));
}

int EndMin(TDateTime b, TDateTime e)
{
    // The date settles what 00:00 means: on a later day than the begin it is 1440, on the same day
    // it is 0. Without this, 22:00 to 24:00 would become 1320 to 0 and CheckPeriod would swap it.
    const int m = int(tarnZaman::TimeToMin(e));
    return m == 0 && tarnZaman::DateOf(e) > tarnZaman::DateOf(b) ? 1440 : m;
}

TDateTime PeriodTime(uint32_t Min)
{
    // Adding one day puts 1440 at 00:00 of the next day, where EndMin finds the later date and
    // gives 1440 again.
    return Min == 1440 ? tarnZaman::MinToTime(0) + 1.0 : tarnZaman::MinToTime(Min);
}
}

// ---- access flags

uint8_t U::TAccessInfo::Encode() const
{
    // The place in this array is the bit number, so Forbidden with Rezerved2 gives 1 + 4 = 5.
    // Decode lists the members in the same order, and the two must change together.
    const bool b[8] = {Forbidden, Rezerved1, Rezerved2, Rezerved3, Rezerved4, Rezerved5, Rezerved6, Rezerved7};
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint8_t(b[i] << i);
    return v;
}

void U::TAccessInfo::Decode(uint8_t v)
{
    bool* b[8] = {&Forbidden, &Rezerved1, &Rezerved2, &Rezerved3, &Rezerved4, &Rezerved5, &Rezerved6, &Rezerved7};
    for (int i = 0; i < 8; ++i)
        *b[i] = (v >> i) & 1;
}

QString U::TAccessInfo::ToString() const
{
    const uint8_t v = Encode();
    QStringList l;
    for (int i = 0; i < 8; ++i)
        if ((v >> i) & 1)
            l << (i == 0 ? QStringLiteral("Forbidden") : QStringLiteral("Rezerved%1").arg(i));
    return Join(l);
}

// ---- partner cards

namespace {
void AppendPGM(const U::TUserPGMInfo& p, TBytes& out)
{
    // One byte of capacity and five cards of 8 bytes make 41. The cards go low byte first, unlike
    // the user's own card number in the record.
    out.push_back(uint8_t(p.AccessCapacity));
    for (uint64_t c : p.UserList)
        PanelBytes::Put(out, c, 8, true);
}

void DecodePGM(PanelBytes::TView v, U::TUserPGMInfo& p)
{
    p.AccessCapacity = uint32_t(PanelBytes::Get(v, 0, 1, false));
    // Card i starts at 1 + 8 * i, so the five begin at 1, 9, 17, 25 and 33.
    for (size_t i = 0; i < 5; ++i)
        p.UserList[i] = PanelBytes::Get(v, 1 + i * 8, 8, true);
}
}

TBytes U::TUserPGMInfo::Encode() const
{
    TBytes out;
    out.reserve(41);
    AppendPGM(*this, out);
    return out;
}

void U::TUserPGMInfo::Decode(const TBytes& Value) { DecodePGM(Value, *this); }

// Closes the gaps by pulling the next card forward into each empty slot, which keeps the cards in
// their order: 0, A, mark, B, 0 becomes A, B, 0, 0, 0.
void U::TUserPGMInfo::Sort()
{
    auto empty = [](uint64_t c) { return c == 0 || c == PgmEmptyMark; };
    for (size_t i = 0; i < 5; ++i) {
        if (!empty(UserList[i]))
            continue;
        UserList[i] = 0;
        for (size_t j = i + 1; j < 5; ++j)
            if (!empty(UserList[j])) {
                UserList[i] = UserList[j];
                UserList[j] = 0;
                break;
            }
    }
}

void U::TUserPGMInfo::Clear()
{
    AccessCapacity = 0;
    UserList.fill(0);
}

QString U::TUserPGMInfo::ToString() const
{
    QString s = QStringLiteral("MaxAccessCount: %1").arg(AccessCapacity);
    // The number shown is the place in the list, so with slot 1 empty the first card appears as
    // User2.
    for (size_t i = 0; i < 5; ++i)
        if (UserList[i] != 0)
            s += QStringLiteral(", User%1: %2").arg(i + 1).arg(tarnMath::ToHex(UserList[i], true));
    return s;
}

// ---- days

uint8_t U::TAccessDays::Encode() const
{
    // Monday is bit 0 and Holidays bit 7, so Monday to Friday gives 31. Decode and the name table
    // in ToString follow the same order.
    const bool b[8] = {Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, Holidays};
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint8_t(b[i] << i);
    return v;
}

void U::TAccessDays::Decode(uint8_t v)
{
    bool* b[8] = {&Monday, &Tuesday, &Wednesday, &Thursday, &Friday, &Saturday, &Sunday, &Holidays};
    for (int i = 0; i < 8; ++i)
        *b[i] = (v >> i) & 1;
}

QString U::TAccessDays::ToString(bool Long_Names, bool English, bool With_Holidays) const
{
    static const char* names[4][8] = {
        {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Holidays"},
        {"Mon", "Tue", "Wed", "Thr", "Fri", "Sat", "Sun", "Hol"},
        {"Pazartesi", "Salı", "Çarsamba", "Perşembe", "Cuma", "Cumartesi", "Pazar", "Özel Günler"},
        {"Pzt", "Sal", "Çar", "Per", "Cum", "Cts", "Paz", "Özel Günler"},
    };
    // Rows 0 and 1 hold the long and short English names, 2 and 3 the Turkish ones; short Turkish
    // is 2 + 1 = 3.
    const int set = (English ? 0 : 2) + (Long_Names ? 0 : 1);
    const uint8_t v = Encode();
    QStringList l;
    for (int i = 0; i < 7; ++i)
        if ((v >> i) & 1)
            l << QString::fromUtf8(names[set][i]);
    // The loop stops before bit 7, so holidays need both the flag and the caller's wish.
    if (With_Holidays && Holidays)
        l << QString::fromUtf8(names[set][7]);
    return Join(l);
}

// ---- hour periods

void U::TUserHourPeriod::CheckPeriod()
{
    // Puts the hours in rising order: 18:00 to 08:00 becomes 08:00 to 18:00. A period therefore
    // cannot run across midnight. An end at 24:00 counts as 1440 and stays where it is.
    if (EndMin(BeginHour, EndHour) < BeginMin(BeginHour))
        std::swap(BeginHour, EndHour);
}

bool U::TUserHourPeriod::operator==(const TUserHourPeriod& o) const
{
    // Compares what the panel can hold, whole minutes, so the dates behind the times matter only
    // in telling 24:00 from 00:00.
    return BeginMin(BeginHour) == BeginMin(o.BeginHour) && EndMin(BeginHour, EndHour) == EndMin(o.BeginHour, o.EndHour) &&
           AccessLimit == o.AccessLimit;
}

bool U::TUserHourPeriod::IsUnused() const
{
    // Equal minutes mark a free slot, whatever AccessLimit says. 00:00 to 24:00 is 0 against 1440
    // and so counts as used.
    return BeginMin(BeginHour) == EndMin(BeginHour, EndHour);
}

// Packs begin into bits 0 to 10, end into 11 to 21 and the limit into 22 to 31. 08:00 to 17:00
// with limit 3 is 480 + 1020 * 2048 + 3 * 4194304 = 14672352. Not const, because hours in the
// wrong order are swapped in the object too.
uint32_t U::TUserHourPeriod::Encode()
{
    if (BeginHour == 0 && EndHour == 0) // unused, as most are: 00:00 to 00:00
        return (AccessLimit & 0x3FF) << 22;
    // CheckPeriod with the minutes it works out kept for the word
    int b = BeginMin(BeginHour), e = EndMin(BeginHour, EndHour);
    if (e < b) {
        std::swap(BeginHour, EndHour);
        b = BeginMin(BeginHour);
        e = EndMin(BeginHour, EndHour);
    }
    return uint32_t(b & 0x7FF) | uint32_t(e & 0x7FF) << 11 | (AccessLimit & 0x3FF) << 22;
}

void U::TUserHourPeriod::Decode(uint32_t Value)
{
    BeginHour = PeriodTime(Value & 0x7FF);
    EndHour = PeriodTime((Value >> 11) & 0x7FF);
    AccessLimit = Value >> 22;
}

bool U::TUserTimeZones::AddPeriod(TDateTime ABeginHour, TDateTime AEndHour, uint32_t AAccessLimit)
{
    // An empty period is refused because, once stored, it would look like a free slot and be
    // overwritten by the next call.
    if (BeginMin(ABeginHour) == EndMin(ABeginHour, AEndHour))
        return false;
    for (TUserHourPeriod& p : FPeriods)
        if (p.IsUnused()) {
            p.BeginHour = ABeginHour;
            p.EndHour = AEndHour;
            p.AccessLimit = AAccessLimit;
            p.CheckPeriod();
            return true;
        }
    // No slot was free; the periods already held are unchanged.
    return false;
}

// ---- one reader's rights

U::TUserReader::TUserLifetime::TUserLifetime()
    : FBeginTime(DefaultPanelDate()), FEndTime(DefaultPanelDate())
{
}

namespace {
// The panel's count of a date, kept for the value last asked: a user's reader blocks
// mostly carry the same dates.
struct TPanelCount
{
    int64_t (*Count)(TDateTime, bool);
    // NaN equals nothing, so the first call does the count whatever date it gets.
    TDateTime Value = std::numeric_limits<double>::quiet_NaN();
    int64_t Result = 0;
    int64_t operator()(TDateTime v)
    {
        if (!(v == Value)) {
            Value = v;
            Result = Count(v, true);
        }
        return Result;
    }
};

struct TReaderDates
{
    // Each date has its own cache, since begin and end alternate from reader to reader and would
    // push each other out of a shared one. Last counts seconds, the others minutes.
    TPanelCount Begin{tarnZaman::DateTimeToMin}, End{tarnZaman::DateTimeToMin}, Last{tarnZaman::DateTimeToSecond};
};

void AppendLifetime(const U::TUserReader::TUserLifetime& l, TBytes& out, TReaderDates& d)
{
    using u128 = unsigned __int128;
    // 26 + 26 + 10 + 10 bits make 72, or 9 bytes, too many for a 64-bit word: the count starts at
    // bit 62 and crosses its end. 26 bits of minutes reach about 127 years; the masks keep a
    // larger value from spilling into its neighbour.
    const u128 v = u128(l.FAccessCount & 0x3FF) << 62 | u128(l.FAccessLimit & 0x3FF) << 52 |
                   u128(uint64_t(d.End(l.FEndTime)) & 0x3FFFFFF) << 26 |
                   u128(uint64_t(d.Begin(l.FBeginTime)) & 0x3FFFFFF);
    for (int i = 0; i < 9; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void DecodeLifetime(PanelBytes::TView Data, size_t Pos, U::TUserReader::TUserLifetime& l)
{
    using u128 = unsigned __int128;
    u128 v = 0;
    // Bytes missing at the end of Data count as zero, so a short block is not read past its end.
    for (size_t i = 0; i < 9 && Pos + i < Data.size(); ++i)
        v |= u128(Data[Pos + i]) << (8 * i);
    l.FBeginTime = tarnZaman::MinToDateTime(int64_t(v & 0x3FFFFFF), true);
    l.FEndTime = tarnZaman::MinToDateTime(int64_t((v >> 26) & 0x3FFFFFF), true);
    l.FAccessLimit = uint32_t((v >> 52) & 0x3FF);
    l.FAccessCount = uint32_t((v >> 62) & 0x3FF);
}
}

TBytes U::TUserReader::TUserLifetime::Encode() const
{
    TBytes out;
    out.reserve(9);
    TReaderDates dates;
    AppendLifetime(*this, out, dates);
    return out;
}

void U::TUserReader::TUserLifetime::Decode(const TBytes& Data, size_t Pos) { DecodeLifetime(Data, Pos, *this); }

U::TUserReader::TUserReader() : Last_Access_Time(DefaultPanelDate()) {}

uint32_t U::TUserReader::BlockSize(const TReadDeviceCapacity& r)
{
    const uint32_t V = r.Device_Version;
    // Must equal what AppendReader writes. The 3 bytes more from version 960 are a second status
    // byte and 2 for relays, and 20 more from 990 hold the hour periods. Version 990 with
    // lifetimes gives 14 + 20 + 9 = 43.
    return (V < 960 ? 11 : 14) + (V >= 990 ? 20 : 0) + (r.System_Properties.Has(TSystemProperty::spLifetime) ? 9 : 0);
}

namespace {
// The order of the fields is the format, and DecodeReader has to follow it step by step. The
// reader is not const because encoding a period may swap its hours.
void AppendReader(U::TUserReader& u, const TPDeviceLib::TReadDeviceCapacity& r, TBytes& out, TReaderDates& d)
{
    const uint32_t V = r.Device_Version;
    if (V >= 990)
        for (U::TUserHourPeriod& p : u.Time_Zones.FPeriods)
            PanelBytes::Put(out, p.Encode(), 4, false);
    if (r.System_Properties.Has(TPDeviceLib::TSystemProperty::spLifetime))
        AppendLifetime(u.Lifetime, out, d);
    out.push_back(u.Daily_Access_Number.AccessLimit);
    out.push_back(u.Daily_Access_Number.AccessCount);
    PanelBytes::Put(out, uint32_t(u.Access_Group), 2, false);
    out.push_back(u.Access_Days.Encode());
    const U::TUserReaderStatus& st = u.Status;
    const uint32_t status = (st.Reader_Direction & 3) | (st.Anti_Passback_Status & 3) << 2 |
                            uint32_t(st.Disable) << 4 | uint32_t(st.Reserved) << 5 | uint32_t(st.Admin) << 6 |
                            uint32_t(st.Credit) << 7 | uint32_t(st.ParentGroup_Inside) << 8 |
                            uint32_t(st.Two_Man_Rule_Use_Type) << 9;
    // Before version 960 one byte is written, so ParentGroup_Inside and Two_Man_Rule_Use_Type, at
    // bit 8 and up, are dropped.
    PanelBytes::Put(out, status, V >= 960 ? 2 : 1, false);
    out.push_back(uint8_t(u.Time_Limit));
    PanelBytes::Put(out, uint64_t(d.Last(u.Last_Access_Time)), 4, false);
    if (V >= 960)
        PanelBytes::Put(out, u.Relays.Encode(), 2, false);
}

void DecodeReader(PanelBytes::TView Value, size_t p, const TPDeviceLib::TReadDeviceCapacity& r, U::TUserReader& u)
{
    const uint32_t V = r.Device_Version;
    PanelBytes::TReader in(Value, p);
    if (V >= 990)
        for (U::TUserHourPeriod& hp : u.Time_Zones.FPeriods)
            hp.Decode(uint32_t(in.BE(4)));
    if (r.System_Properties.Has(TPDeviceLib::TSystemProperty::spLifetime)) {
        // The reader object and this function share p, so p already stands behind the periods
        // here, and adding 9 moves the reader past the lifetime.
        DecodeLifetime(Value, p, u.Lifetime);
        p += 9;
    }
    u.Daily_Access_Number.AccessLimit = uint8_t(in.BE(1));
    u.Daily_Access_Number.AccessCount = uint8_t(in.BE(1));
    // The cast to int16_t brings back negative groups: -1 is written as FF FF and reads as -1
    // again.
    u.Access_Group = int16_t(in.BE(2));
    u.Access_Days.Decode(uint8_t(in.BE(1)));
    const uint32_t s = uint32_t(in.BE(V >= 960 ? 2 : 1));
    U::TUserReaderStatus& st = u.Status;
    st.Reader_Direction = U::TReaderDirection(s & 3);
    st.Anti_Passback_Status = U::TAntiPassbackStatus((s >> 2) & 3);
    st.Disable = (s >> 4) & 1;
    st.Reserved = (s >> 5) & 1;
    st.Admin = (s >> 6) & 1;
    st.Credit = (s >> 7) & 1;
    st.ParentGroup_Inside = (s >> 8) & 1;
    st.Two_Man_Rule_Use_Type = U::TTwoManRuleUseType((s >> 9) & 7);
    u.Time_Limit = uint32_t(in.BE(1));
    u.Last_Access_Time = tarnZaman::SecondToDateTime(int64_t(in.BE(4)), true);
    if (V >= 960)
        u.Relays.Decode(uint32_t(in.BE(2)));
}

int PanelReaders(const TPDeviceLib::TReadDeviceCapacity& r)
{
    // A panel may report more readers than a user can hold, so the count is capped and the loops
    // stay inside the list.
    return int(std::min<uint32_t>(r.Reader_Count, uint32_t(U::TUserReaders::Count())));
}

void AppendReaders(U::TUserReaders& u, const TPDeviceLib::TReadDeviceCapacity& r, TBytes& out)
{
    TReaderDates dates;
    const int n = PanelReaders(r);
    const int held = std::min(n, int(u.Items.size()));
    for (int i = 0; i < held; ++i)
        AppendReader(u.Items[size_t(i)], r, out, dates);
    if (held < n) {
        // One new reader stands in for those not held, so the record has all n blocks without the
        // user's list growing.
        U::TUserReader fresh; // the readers not held
        for (int i = held; i < n; ++i)
            AppendReader(fresh, r, out, dates);
    }
}

void DecodeReaders(PanelBytes::TView Value, const TPDeviceLib::TReadDeviceCapacity& r, U::TUserReaders& u)
{
    const int n = PanelReaders(r);
    u.Hold(n);
    // Steps by the block size the panel reported, not by BlockSize, so extra bytes at the end of a
    // block are skipped.
    for (int i = 0; i < n; ++i)
        DecodeReader(Value, size_t(i) * r.UserReader_Size, r, u.Items[size_t(i)]);
}
}

TBytes U::TUserReader::Encode(const TReadDeviceCapacity& r)
{
    TBytes out;
    out.reserve(BlockSize(r));
    TReaderDates dates;
    AppendReader(*this, r, out, dates);
    return out;
}

void U::TUserReader::Decode(const TBytes& Value, size_t p, const TReadDeviceCapacity& r)
{
    DecodeReader(Value, p, r, *this);
}

TBytes U::TUserReaders::Encode(const TReadDeviceCapacity& r)
{
    TBytes out;
    out.reserve(size_t(PanelReaders(r)) * TUserReader::BlockSize(r));
    AppendReaders(*this, r, out);
    return out;
}

void U::TUserReaders::Decode(const TBytes& Value, const TReadDeviceCapacity& r) { DecodeReaders(Value, r, *this); }

void U::TUserReaders::Hold(int n)
{
    // The list grows but does not shrink, so readers beyond n keep their data.
    if (n <= int(Items.size()))
        return;
    Items.reserve(size_t(n));
    Items.resize(size_t(n));
}

// Reader numbers start at 1, and n must not be below that. Asking for a reader not yet held
// creates it, which may move the list and invalidate references taken earlier.
U::TUserReader& U::TUserReaders::Reader(int n)
{
    if (n > int(Items.size())) {
        // once one reader more is asked for, the rest will likely follow: one move at most
        Items.reserve(size_t(std::max(n, Count())));
        Items.resize(size_t(n));
    }
    return Items[size_t(n - 1)];
}

const U::TUserReader& U::TUserReaders::Reader(int n) const
{
    // One shared new reader answers for those not held, so reading does not grow the list.
    static const TUserReader fresh;
    return n <= int(Items.size()) ? Items[size_t(n - 1)] : fresh;
}

bool U::TUserReaders::operator==(const TUserReaders& o) const
{
    // Runs to the longer list, so one with an extra reader that is still as new equals one without
    // it.
    const int n = int(std::max(Items.size(), o.Items.size()));
    for (int i = 1; i <= n; ++i)
        if (!(Reader(i) == o.Reader(i)))
            return false;
    return true;
}

// ---- user

QString U::TUser::ToHex_CardInfo() const
{
    return tarnMath::ToHex(Card_Info, true);
}

QString U::TUser::AntiPassbackStatusToString() const
{
    QStringList l;
    // Lists every reader a user can have, held or not; a status other than outside or inside shows
    // the default word.
    for (int n = 1; n <= TUserReaders::Count(); ++n) {
        const char* t = "Bilinmiyor";
        switch (Readers.Reader(n).Status.Anti_Passback_Status) {
        case papsOutside: t = "Dışarıda"; break;
        case papsInside: t = "İçeride"; break;
        default: break;
        }
        l << QStringLiteral("Reader%1 (%2)").arg(n).arg(QString::fromUtf8(t));
    }
    return Join(l);
}

// Keeps the list sorted by card, which the search below depends on. A card already present gives
// back its existing user, and card 0 gives a null pointer.
U::TUser* U::TUsers::Add(uint64_t Card)
{
    if (Card == 0)
        return nullptr;
    auto make = [&](int64_t at) {
        TUser* u = new TUser();
        u->Card_Info = Card;
        // Makes room for the panel's readers up front, so filling them in later need not move the
        // list.
        u->Readers.Hold(int(std::min<uint32_t>(Reader_Count, uint32_t(TUserReaders::Count()))));
        return at >= Count() ? TList<TUser>::Add(u) : Insert(at, u);
    };
    if (Count() == 0)
        return make(0);
    if (Card < Get_Item(0)->Card_Info)
        return make(0);
    if (Card == Get_Item(0)->Card_Info)
        return Get_Item(0);
    if (Card == Get_Item(Count() - 1)->Card_Info)
        return Get_Item(Count() - 1);
    // Cards arriving in rising order are appended here without a search. A list of one item has
    // returned by this point, so lo and hi below are different items.
    if (Card > Get_Item(Count() - 1)->Card_Info)
        return make(Count());
    // With 10, 20, 30, 40 and card 25, mid 1 moves lo to 1, mid 2 moves hi to 2, and the new user
    // goes in at 2, before 30.
    int64_t lo = 0, hi = Count() - 1; // Card lies strictly between items lo and hi
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        const uint64_t c = Get_Item(mid)->Card_Info;
        if (c == Card)
            return Get_Item(mid);
        (c < Card ? lo : hi) = mid;
    }
    return make(hi);
}

// ---- record forms

uint32_t U::UserSize(const TReadDeviceCapacity& r)
{
    // Before version 800 the record has a fixed 17 bytes: 8 card, 1 access, 2 password, 2 credit,
    // 2 group and 2 reader states.
    return r.Device_Version < 800 ? 17 : r.User_Size;
}

uint64_t U::LayoutSize(const TReadDeviceCapacity& r)
{
    const uint32_t V = r.Device_Version;
    if (V < 800)
        return 17;
    const bool names = V >= 990 && r.System_Properties.Has(TSystemProperty::spUserName);
    // The terms follow the order of the record. Version 864 gives 8 + 1 + 2 + 2 + 2 + 2 + 5 + 4 +
    // 41 = 67. The product is taken in 64 bits so that large reported sizes cannot wrap around.
    return 8 + (names ? 21 : 0) + 1 + (V < 900 ? 2 : V < 990 ? 4 : 8) + 2 + 2 + (V < 900 ? 2 : 0) + 5 +
           (V < 900 ? 4 : 2) + (V >= 864 ? 41 : 0) + (V >= 900 ? uint64_t(r.UserReader_Size) * r.Reader_Count : 0);
}

bool U::FitsLayout(const TReadDeviceCapacity& r)
{
    // Reader blocks smaller than BlockSize would overlap when decoded, so such a panel is turned
    // down even if its total size looks large enough.
    if (r.Device_Version >= 900 && r.Reader_Count > 0 && r.UserReader_Size < TUserReader::BlockSize(r))
        return false;
    return UserSize(r) >= LayoutSize(r);
}

uint32_t U::BatchSize(const TReadDeviceCapacity& r)
{
    if (r.Device_Version >= 792)
        return r.Adding_User_Count;
    if (r.Device_Version >= 790)
        return 100;
    const uint32_t R = UserSize(r);
    // As many whole records as fit in 500 bytes; at 17 bytes each that is 29.
    return R ? 500 / R : 0;
}

void U::Kullanici_Bilgisi_Hazirla(TUser& u, const TReadDeviceCapacity& r, TBytes& b)
{
    const uint32_t V = r.Device_Version;
    const bool names = V >= 990 && r.System_Properties.Has(TSystemProperty::spUserName);
    PanelBytes::Put(b, u.Card_Info, 8, false);
    // Before version 900 the byte means allowed, so the flag is inverted: 0 is forbidden and 1 is
    // not.
    b.push_back(V < 900 ? (u.Access_Info.Forbidden ? 0 : 1) : u.Access_Info.Encode());
    if (names) {
        // Cut to 20 characters so that the 21-byte field keeps a closing zero.
        const QString name = tarnStr::Trim(tarnStr::Bas_Harfleri_Buyut(tarnStr::Trim(u.User_Name))).left(20);
        const TBytes n = Ansi::Encode(tarnStr::Sola_Yanastir(name, 21, QChar(0)));
        // Always 21 bytes: a character outside the code page's plane (two UTF-16 units)
        // encodes to one byte and would otherwise shift the rest of the record.
        const size_t at = b.size();
        b.insert(b.end(), n.begin(), n.begin() + long(std::min<size_t>(n.size(), 21)));
        b.resize(at + 21, 0);
    }
    PanelBytes::Put(b, V < 900 ? 0 : u.Password, V < 900 ? 2 : V < 990 ? 4 : 8, false);
    uint32_t credit = 0;
    // A flag bit tells a credit of 0 from none at all. Credit 100 goes out as 0x8064 before
    // version 900 and as 201 from then on; a negative credit goes out as 0 and reads back as -1.
    if (u.Credit >= 0)
        credit = V < 900 ? ((uint32_t(u.Credit) & 0xFFFF) | 0x8000) : (((uint32_t(u.Credit) & 0x7FFF) << 1) | 1);
    PanelBytes::Put(b, credit, 2, false);
    PanelBytes::Put(b, uint32_t(u.Access_Group), 2, false);
    if (V < 900) {
        const TUserReaders& readers = u.Readers;
        uint32_t w = 0;
        for (int n = 1; n <= 8; ++n)
            w |= uint32_t(readers.Reader(n).Status.Anti_Passback_Status & 3) << (16 - 2 * n);
        PanelBytes::Put(b, w, 2, false);
    }
    if (V >= 800) {
        PanelBytes::Put(b, uint64_t(u.Registration_Number), 5, false);
        if (V < 900)
            PanelBytes::Put(b, u.Relays.Encode(), 4, false);
        else
            PanelBytes::Put(b, u.Relays.Encode(), 2, true);
    }
    if (V >= 864) {
        // Closes gaps first so the cards fill the leading slots. This changes the caller's user.
        u.PGM_Info.Sort();
        AppendPGM(u.PGM_Info, b);
    }
    if (V >= 900)
        AppendReaders(u.Readers, r, b);
}

void U::Kullanici_Bilgisi_Al(size_t& Pos, const TBytes& d, const TReadDeviceCapacity& r, TUser& u)
{
    Kullanici_Bilgisi_Al(Pos, std::span<const uint8_t>(d), r, u);
}

// Pos must stand just after the 8-byte card number, which is not read here, so Card_Info is left
// to the caller. Pos moves along with the fields as they are read.
void U::Kullanici_Bilgisi_Al(size_t& Pos, std::span<const uint8_t> d, const TReadDeviceCapacity& r, TUser& u)
{
    const uint32_t V = r.Device_Version;
    PanelBytes::TReader in(d, Pos);
    if (V >= 990 && r.System_Properties.Has(TSystemProperty::spUserName)) {
        const PanelBytes::TView n = in.Bytes(21);
        const auto nul = std::find(n.begin(), n.end(), 0);
        u.User_Name = tarnStr::Trim(Ansi::Decode(n.data(), size_t(nul - n.begin())));
    }
    const uint8_t access = uint8_t(in.BE(1));
    // The low three bits all clear means forbidden, the reverse of the byte written for these
    // versions.
    if (V < 900)
        u.Access_Info.Forbidden = (access & 7) == 0;
    else
        u.Access_Info.Decode(access);
    u.Password = in.BE(V < 900 ? 2 : V < 990 ? 4 : 8);
    const uint32_t credit = uint32_t(in.BE(2));
    if (V < 900)
        u.Credit = (credit & 0x8000) ? int32_t(credit & 0x7FFF) : -1;
    else
        u.Credit = (credit & 1) ? int32_t(credit >> 1) : -1;
    u.Access_Group = int16_t(in.BE(2));
    if (V < 900) {
        const uint32_t w = uint32_t(in.BE(2));
        auto status = [w](int n) { return TAntiPassbackStatus((w >> (2 * n - 2)) & 3); };
        // a reader not held reads as new: one at papsNone needs no place
        int last = int(u.Readers.Items.size());
        for (int n = 8; n > last; --n)
            if (status(n) != papsNone)
                last = n;
        // The word covers eight readers, so any held beyond the eighth keep the status they had.
        last = std::min(last, 8);
        u.Readers.Hold(last);
        for (int n = 1; n <= last; ++n)
            u.Readers.Items[size_t(n - 1)].Status.Anti_Passback_Status = status(n);
    }
    if (V >= 800) {
        u.Registration_Number = int64_t(in.BE(5));
        u.Relays.Decode(uint32_t(V < 900 ? in.BE(4) : in.LE(2)));
    }
    if (V >= 864)
        DecodePGM(in.Bytes(41), u.PGM_Info);
    if (V >= 900)
        DecodeReaders(in.Bytes(r.UserReaders_Size), r, u.Readers);
}
