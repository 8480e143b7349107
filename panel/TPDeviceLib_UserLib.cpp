#include "panel/TPDeviceLib.h"
#include "core/tarnZaman.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnBytes.h"
#include "core/Ansi.h"

#include <QStringList>

using U = TPDeviceLib::TUserLib;

namespace {
QString Join(const QStringList& l)
{
    return l.join(QLatin1String(", "));
}

constexpr uint64_t PgmEmptyMark = 0x7FFFFFFFFFFFFFFFull;

TDateTime DefaultPanelDate()
{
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
    const int m = int(tarnZaman::TimeToMin(e));
    return m == 0 && tarnZaman::DateOf(e) > tarnZaman::DateOf(b) ? 1440 : m;
}

TDateTime PeriodTime(uint32_t Min)
{
    return Min == 1440 ? tarnZaman::MinToTime(0) + 1.0 : tarnZaman::MinToTime(Min);
}
}

// ---- access flags

uint8_t U::TAccessInfo::Encode() const
{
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

TBytes U::TUserPGMInfo::Encode() const
{
    TBytes out{uint8_t(AccessCapacity)};
    for (uint64_t c : UserList)
        tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(c), 8, true));
    return out;
}

void U::TUserPGMInfo::Decode(const TBytes& Value)
{
    AccessCapacity = uint32_t(uint64_t(tarnBytes::Veri_Sayisal(Value, int(0), 1, false)));
    for (size_t i = 0; i < 5; ++i)
        UserList[i] = uint64_t(tarnBytes::Veri_Sayisal(Value, int(1 + i * 8), 8, true));
}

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
    for (size_t i = 0; i < 5; ++i)
        if (UserList[i] != 0)
            s += QStringLiteral(", User%1: %2").arg(i + 1).arg(tarnMath::ToHex(UserList[i], true));
    return s;
}

// ---- days

uint8_t U::TAccessDays::Encode() const
{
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
    const int set = (English ? 0 : 2) + (Long_Names ? 0 : 1);
    const uint8_t v = Encode();
    QStringList l;
    for (int i = 0; i < 7; ++i)
        if ((v >> i) & 1)
            l << QString::fromUtf8(names[set][i]);
    if (With_Holidays && Holidays)
        l << QString::fromUtf8(names[set][7]);
    return Join(l);
}

// ---- hour periods

void U::TUserHourPeriod::CheckPeriod()
{
    if (EndMin(BeginHour, EndHour) < BeginMin(BeginHour))
        std::swap(BeginHour, EndHour);
}

bool U::TUserHourPeriod::operator==(const TUserHourPeriod& o) const
{
    return BeginMin(BeginHour) == BeginMin(o.BeginHour) && EndMin(BeginHour, EndHour) == EndMin(o.BeginHour, o.EndHour) &&
           AccessLimit == o.AccessLimit;
}

bool U::TUserHourPeriod::IsUnused() const
{
    return BeginMin(BeginHour) == EndMin(BeginHour, EndHour);
}

uint32_t U::TUserHourPeriod::Encode()
{
    CheckPeriod();
    return uint32_t(BeginMin(BeginHour) & 0x7FF) | uint32_t(EndMin(BeginHour, EndHour) & 0x7FF) << 11 |
           (AccessLimit & 0x3FF) << 22;
}

void U::TUserHourPeriod::Decode(uint32_t Value)
{
    BeginHour = PeriodTime(Value & 0x7FF);
    EndHour = PeriodTime((Value >> 11) & 0x7FF);
    AccessLimit = Value >> 22;
}

bool U::TUserTimeZones::AddPeriod(TDateTime ABeginHour, TDateTime AEndHour, uint32_t AAccessLimit)
{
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
    return false;
}

// ---- one reader's rights

U::TUserReader::TUserLifetime::TUserLifetime()
    : FBeginTime(DefaultPanelDate()), FEndTime(DefaultPanelDate())
{
}

TBytes U::TUserReader::TUserLifetime::Encode() const
{
    using u128 = unsigned __int128;
    const u128 v = u128(FAccessCount & 0x3FF) << 62 | u128(FAccessLimit & 0x3FF) << 52 |
                   u128(uint64_t(tarnZaman::DateTimeToMin(FEndTime, true)) & 0x3FFFFFF) << 26 |
                   u128(uint64_t(tarnZaman::DateTimeToMin(FBeginTime, true)) & 0x3FFFFFF);
    TBytes out(9);
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = uint8_t(v >> (8 * i));
    return out;
}

void U::TUserReader::TUserLifetime::Decode(const TBytes& Data, size_t Pos)
{
    using u128 = unsigned __int128;
    u128 v = 0;
    for (size_t i = 0; i < 9 && Pos + i < Data.size(); ++i)
        v |= u128(Data[Pos + i]) << (8 * i);
    FBeginTime = tarnZaman::MinToDateTime(int64_t(v & 0x3FFFFFF), true);
    FEndTime = tarnZaman::MinToDateTime(int64_t((v >> 26) & 0x3FFFFFF), true);
    FAccessLimit = uint32_t((v >> 52) & 0x3FF);
    FAccessCount = uint32_t((v >> 62) & 0x3FF);
}

U::TUserReader::TUserReader() : Last_Access_Time(DefaultPanelDate()) {}

uint32_t U::TUserReader::BlockSize(const TReadDeviceCapacity& r)
{
    const uint32_t V = r.Device_Version;
    return (V < 960 ? 11 : 14) + (V >= 990 ? 20 : 0) + (r.System_Properties.Has(TSystemProperty::spLifetime) ? 9 : 0);
}

TBytes U::TUserReader::Encode(const TReadDeviceCapacity& r)
{
    const uint32_t V = r.Device_Version;
    TBytes out;
    out.reserve(BlockSize(r));
    if (V >= 990)
        for (TUserHourPeriod& p : Time_Zones.FPeriods)
            tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(p.Encode()), 4, false));
    if (r.System_Properties.Has(TSystemProperty::spLifetime)) {
        const TBytes l = Lifetime.Encode();
        out.insert(out.end(), l.begin(), l.end());
    }
    out.push_back(Daily_Access_Number.AccessLimit);
    out.push_back(Daily_Access_Number.AccessCount);
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(uint32_t(Access_Group)), 2, false));
    out.push_back(Access_Days.Encode());
    const uint32_t status = (Status.Reader_Direction & 3) | (Status.Anti_Passback_Status & 3) << 2 |
                            uint32_t(Status.Disable) << 4 | uint32_t(Status.Reserved) << 5 |
                            uint32_t(Status.Admin) << 6 | uint32_t(Status.Credit) << 7 |
                            uint32_t(Status.ParentGroup_Inside) << 8 | uint32_t(Status.Two_Man_Rule_Use_Type) << 9;
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(status), V >= 960 ? 2 : 1, false));
    out.push_back(uint8_t(Time_Limit));
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(uint64_t(tarnZaman::DateTimeToSecond(Last_Access_Time, true))), 4, false));
    if (V >= 960)
        tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(Relays.Encode()), 2, false));
    return out;
}

void U::TUserReader::Decode(const TBytes& Value, size_t p, const TReadDeviceCapacity& r)
{
    const uint32_t V = r.Device_Version;
    auto get = [&](int n) {
        const uint64_t v = uint64_t(tarnBytes::Veri_Sayisal(Value, int(p), n, false));
        p += size_t(n);
        return v;
    };
    if (V >= 990)
        for (TUserHourPeriod& hp : Time_Zones.FPeriods)
            hp.Decode(uint32_t(get(4)));
    if (r.System_Properties.Has(TSystemProperty::spLifetime)) {
        Lifetime.Decode(Value, p);
        p += 9;
    }
    Daily_Access_Number.AccessLimit = uint8_t(get(1));
    Daily_Access_Number.AccessCount = uint8_t(get(1));
    Access_Group = int16_t(get(2));
    Access_Days.Decode(uint8_t(get(1)));
    const uint32_t s = uint32_t(get(V >= 960 ? 2 : 1));
    Status.Reader_Direction = TReaderDirection(s & 3);
    Status.Anti_Passback_Status = TAntiPassbackStatus((s >> 2) & 3);
    Status.Disable = (s >> 4) & 1;
    Status.Reserved = (s >> 5) & 1;
    Status.Admin = (s >> 6) & 1;
    Status.Credit = (s >> 7) & 1;
    Status.ParentGroup_Inside = (s >> 8) & 1;
    Status.Two_Man_Rule_Use_Type = TTwoManRuleUseType((s >> 9) & 7);
    Time_Limit = uint32_t(get(1));
    Last_Access_Time = tarnZaman::SecondToDateTime(int64_t(get(4)), true);
    if (V >= 960)
        Relays.Decode(uint32_t(get(2)));
}

TBytes U::TUserReaders::Encode(const TReadDeviceCapacity& r)
{
    TBytes out;
    for (uint32_t n = 1; n <= r.Reader_Count && n <= 16; ++n) {
        const TBytes b = Items[n - 1].Encode(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

void U::TUserReaders::Decode(const TBytes& Value, const TReadDeviceCapacity& r)
{
    for (uint32_t n = 1; n <= r.Reader_Count && n <= 16; ++n)
        Items[n - 1].Decode(Value, size_t(n - 1) * r.UserReader_Size, r);
}

// ---- user

QString U::TUser::ToHex_CardInfo() const
{
    return tarnMath::ToHex(Card_Info, true);
}

QString U::TUser::AntiPassbackStatusToString() const
{
    QStringList l;
    for (int n = 1; n <= 16; ++n) {
        const char* t = "Bilinmiyor";
        switch (Readers.Items[size_t(n - 1)].Status.Anti_Passback_Status) {
        case papsOutside: t = "Dışarıda"; break;
        case papsInside: t = "İçeride"; break;
        default: break;
        }
        l << QStringLiteral("Reader%1 (%2)").arg(n).arg(QString::fromUtf8(t));
    }
    return Join(l);
}

U::TUser* U::TUsers::Add(uint64_t Card)
{
    if (Card == 0)
        return nullptr;
    auto make = [&](int64_t at) {
        TUser* u = new TUser();
        u->Card_Info = Card;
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
    if (Card > Get_Item(Count() - 1)->Card_Info)
        return make(Count());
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
    return r.Device_Version < 800 ? 17 : r.User_Size;
}

uint32_t U::BatchSize(const TReadDeviceCapacity& r)
{
    if (r.Device_Version >= 792)
        return r.Adding_User_Count;
    if (r.Device_Version >= 790)
        return 100;
    const uint32_t R = UserSize(r);
    return R ? 500 / R : 0;
}

void U::Kullanici_Bilgisi_Hazirla(TUser& u, const TReadDeviceCapacity& r, TBytes& b)
{
    const uint32_t V = r.Device_Version;
    tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(u.Card_Info), 8, false));
    b.push_back(V < 900 ? (u.Access_Info.Forbidden ? 0 : 1) : u.Access_Info.Encode());
    if (V >= 990 && r.System_Properties.Has(TSystemProperty::spUserName)) {
        const QString name = tarnStr::Trim(tarnStr::Bas_Harfleri_Buyut(tarnStr::Trim(u.User_Name))).left(20);
        const TBytes n = Ansi::Encode(tarnStr::Sola_Yanastir(name, 21, QChar(0)));
        b.insert(b.end(), n.begin(), n.end());
    }
    tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(V < 900 ? 0 : u.Password), V < 900 ? 2 : V < 990 ? 4 : 8, false));
    uint32_t credit = 0;
    if (u.Credit >= 0)
        credit = V < 900 ? ((uint32_t(u.Credit) & 0xFFFF) | 0x8000) : (((uint32_t(u.Credit) & 0x7FFF) << 1) | 1);
    tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(credit), 2, false));
    tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(uint32_t(u.Access_Group)), 2, false));
    if (V < 900) {
        uint32_t w = 0;
        for (int n = 1; n <= 8; ++n)
            w |= uint32_t(u.Readers.Items[size_t(n - 1)].Status.Anti_Passback_Status & 3) << (16 - 2 * n);
        tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(w), 2, false));
    }
    if (V >= 800) {
        tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(uint64_t(u.Registration_Number)), 5, false));
        if (V < 900)
            tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(u.Relays.Encode()), 4, false));
        else
            tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(int64_t(u.Relays.Encode()), 2, true));
    }
    if (V >= 864) {
        u.PGM_Info.Sort();
        const TBytes p = u.PGM_Info.Encode();
        b.insert(b.end(), p.begin(), p.end());
    }
    if (V >= 900) {
        const TBytes rd = u.Readers.Encode(r);
        b.insert(b.end(), rd.begin(), rd.end());
    }
}

void U::Kullanici_Bilgisi_Al(size_t& Pos, const TBytes& d, const TReadDeviceCapacity& r, TUser& u)
{
    const uint32_t V = r.Device_Version;
    auto get = [&](int n, bool le = false) {
        const uint64_t v = uint64_t(tarnBytes::Veri_Sayisal(d, int(Pos), uint8_t(n), le));
        Pos += size_t(n);
        return v;
    };
    auto bytes = [&](size_t n) {
        const TBytes out = Pos < d.size() ? tarnBytes::GetBytes(d, int(Pos), int(n)) : TBytes();
        Pos += n;
        return out;
    };
    if (V >= 990 && r.System_Properties.Has(TSystemProperty::spUserName)) {
        TBytes n = bytes(21);
        const auto nul = std::find(n.begin(), n.end(), 0);
        n.erase(nul, n.end());
        u.User_Name = tarnStr::Trim(Ansi::Decode(n));
    }
    const uint8_t access = uint8_t(get(1));
    if (V < 900)
        u.Access_Info.Forbidden = (access & 7) == 0;
    else
        u.Access_Info.Decode(access);
    u.Password = get(V < 900 ? 2 : V < 990 ? 4 : 8);
    const uint32_t credit = uint32_t(get(2));
    if (V < 900)
        u.Credit = (credit & 0x8000) ? int32_t(credit & 0x7FFF) : -1;
    else
        u.Credit = (credit & 1) ? int32_t(credit >> 1) : -1;
    u.Access_Group = int16_t(get(2));
    if (V < 900) {
        const uint32_t w = uint32_t(get(2));
        for (int n = 1; n <= 8; ++n)
            u.Readers.Items[size_t(n - 1)].Status.Anti_Passback_Status =
                TAntiPassbackStatus((w >> (2 * n - 2)) & 3);
    }
    if (V >= 800) {
        u.Registration_Number = int64_t(get(5));
        u.Relays.Decode(uint32_t(V < 900 ? get(4) : get(2, true)));
    }
    if (V >= 864)
        u.PGM_Info.Decode(bytes(41));
    if (V >= 900)
        u.Readers.Decode(bytes(r.UserReaders_Size), r);
}
