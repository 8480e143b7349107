/*
 * Checks how a user record, its readers and the sorted user list behave and how they are laid out
 * for panels of different versions. The facts passed to each conversion carry the version, reader
 * count and property flags, and these decide which fields travel and how wide they are. There are
 * two record forms: the write form starts with the card number, while the read form has no card
 * and puts the name ahead of the access byte. Tests therefore set the card themselves before
 * reading, or skip the first 8 bytes of a written record.
 */
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelTestUtil.h"
#include "core/Ansi.h"
#include "core/tarnZaman.h"

#include <gtest/gtest.h>

using U = TPDeviceLib::TUserLib;

namespace {
TBytes UserWriteForm(U::TUser& u, const TPDeviceLib::TReadDeviceCapacity& f)
{
    TBytes b;
    U::Kullanici_Bilgisi_Hazirla(u, f, b);
    return b;
}

// Reads from offset 0 of a record without a card number. The position is dropped, so callers judge
// the result by the fields of u alone.
void ReadForm(const TBytes& b, const TPDeviceLib::TReadDeviceCapacity& f, U::TUser& u)
{
    size_t pos = 0;
    U::Kullanici_Bilgisi_Al(pos, b, f, u);
}
}

TEST(TUserRecord, Version790Layout)
{
    U::TUser u;
    u.SetCardInfo(0x0102030405060708);
    u.Access_Group = 3;
    u.Password = 1234; // not carried below 900
    // After the card come the access byte, a two-byte password place left at 0, credit, group and
    // a word with two bits for each of eight readers. AAAA is the pair 10, papsNone, eight times.
    EXPECT_EQ(UserWriteForm(u, Facts(790)), Hex("0102030405060708 01 0000 0000 0003 AAAA"));
    // At this version the access byte is 1 for a user who may pass, so Forbidden clears it.
    u.Access_Info.Forbidden = true;
    EXPECT_EQ(UserWriteForm(u, Facts(790))[8], 0);
}

TEST(TUserRecord, WriteFormSizePerVersion)
{
    struct Case { uint32_t v; uint32_t props; size_t size; };
    // The term times 4 is the reader block. It grows from 11 to 14 bytes at 960 (a second status
    // byte and two relay bytes), to 34 at 990 (five periods of 4 bytes) and to 43 with the 9-byte
    // lifetime. The fixed part grows from 65 to 69 as the password widens from 4 to 8 bytes, and a
    // name adds 21.
    const Case cases[] = {
        {785, 0, 17},  {800, 0, 26},  {864, 0, 67},  {900, 0, 65 + 4 * 11},
        {960, 0, 65 + 4 * 14}, {990, 0, 69 + 4 * 34},
        {990, uint32_t(TPDeviceLib::TSystemProperty::spUserName), 90 + 4 * 34},
        {1002, uint32_t(TPDeviceLib::TSystemProperty::spUserName) | uint32_t(TPDeviceLib::TSystemProperty::spLifetime), 90 + 4 * 43},
        {1002, uint32_t(TPDeviceLib::TSystemProperty::spLifetime), 69 + 4 * 43},
    };
    for (const Case& c : cases) {
        U::TUser u;
        u.SetCardInfo(1);
        EXPECT_EQ(UserWriteForm(u, Facts(c.v, 4, c.props)).size(), c.size) << c.v << "/" << c.props;
    }
}

TEST(TUserRecord, CreditWord)
{
    struct Case { uint32_t v; int32_t credit; const char* word; };
    // Below 900 the top bit marks a credit in use: 5 gives 8005. From 900 the value moves up one
    // bit and bit 0 is the mark: 5 gives 5 * 2 + 1 = 000B. A credit of 0 keeps the mark, unlike
    // -1. 40000 gives 80001, or 0x13881, of which the low 16 bits 3881 are sent.
    for (const Case& c : {Case{790, 5, "8005"}, Case{900, 5, "000B"}, Case{790, -1, "0000"}, Case{1002, -1, "0000"},
                          Case{900, 0, "0001"}, Case{900, 40000, "3881"}}) {
        U::TUser u;
        u.SetCardInfo(1);
        u.Credit = c.credit;
        const TBytes b = UserWriteForm(u, Facts(c.v));
        // Card, access byte and a password of 2, 4 or 8 bytes stand before the credit word.
        const size_t at = 8 + 1 + (c.v < 900 ? 2 : c.v < 990 ? 4 : 8);
        EXPECT_EQ(TBytes(b.begin() + long(at), b.begin() + long(at) + 2), Hex(c.word)) << c.v << " " << c.credit;
    }
    // read form: access, password (4 bytes at 900), credit word
    U::TUser u;
    // 000A has the mark clear, so its upper bits are ignored and the credit is -1. The same user
    // is read again and again, so each read must replace the credit of the one before.
    ReadForm(Hex("01 00000000 000A 0000"), Facts(900, 0), u);
    EXPECT_EQ(u.Credit, -1);
    ReadForm(Hex("01 00000000 000B 0000"), Facts(900, 0), u);
    EXPECT_EQ(u.Credit, 5);
    ReadForm(Hex("01 0000 8005 0000 0000"), Facts(790), u);
    EXPECT_EQ(u.Credit, 5);
    ReadForm(Hex("01 0000 0005 0000 0000"), Facts(790), u);
    EXPECT_EQ(u.Credit, -1);
}

TEST(TUserRecord, NameIsCapitalisedCutAndNulFilled)
{
    const auto f = Facts(990, 0, uint32_t(TPDeviceLib::TSystemProperty::spUserName));
    U::TUser u;
    u.SetCardInfo(1);
    u.User_Name = QString::fromUtf8("  ışık yılmaz-öztürk abcdefg ");
    const TBytes b = UserWriteForm(u, f);
    const TBytes name(b.begin() + 9, b.begin() + 30);
    // Trimming comes before the cut, or the two leading blanks would use up places. Twenty
    // characters are left, ending at the A of the last word, and the NUL makes 21 bytes. Words
    // start with a capital after a blank and after a hyphen, and ı becomes I.
    TBytes expect = Ansi::Encode(QString::fromUtf8("Işık Yılmaz-Öztürk A"));
    expect.push_back(0);
    EXPECT_EQ(name, expect);

    TBytes read = Ansi::Encode(QString::fromUtf8(" Ali Veli "));
    read.push_back(0);
    read.push_back('X'); // after the NUL: ignored
    read.resize(21, 0);
    // Access byte, 8-byte password, credit and group. The read form has these after the name, so
    // the zero access value checked below shows that exactly 21 name bytes were consumed.
    const TBytes rest = Hex("00 0000000000000000 0000 0000");
    read.insert(read.end(), rest.begin(), rest.end());
    ReadForm(read, f, u);
    EXPECT_EQ(u.User_Name, "Ali Veli");
    EXPECT_TRUE(u.Access_Info.Encode() == 0);
}

TEST(TUserRecord, NameTrimsOnlyCharactersUpToBlankAtBothEnds)
{
    // The station's trim drops codes 32 and below; a no-break space (A0 in the panel's
    // code page) and other Unicode spaces are part of the name.
    const auto f = Facts(990, 0, uint32_t(TPDeviceLib::TSystemProperty::spUserName));
    // The no-break space has a code in the panel's code page and comes back unchanged. The em
    // space has none and becomes '?', at both ends of the name, which also shields the line break
    // before it from the trim.
    const QChar nbsp(0x00A0), emsp(0x2003);
    const struct
    {
        QString Typed;
        QString Sent;   // as the panel's code page has it
        QString ReadBack;
    } rows[] = {
        {"\tAli Veli\t", "Ali Veli", "Ali Veli"},
        {QString(" Ali Veli") + nbsp, QString("Ali Veli") + nbsp, QString("Ali Veli") + nbsp},
        {nbsp + QString("Ali") + nbsp, nbsp + QString("Ali") + nbsp, nbsp + QString("Ali") + nbsp},
        {emsp + QString("Ali\r\n") + emsp + "\t", "?Ali\r\n?", "?Ali\r\n?"},
        {QString("\x01\x1f Ali \x1f"), "Ali", "Ali"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed.toStdString());
        U::TUser u;
        u.SetCardInfo(1);
        u.User_Name = row.Typed;
        const TBytes b = UserWriteForm(u, f);
        TBytes expect = Ansi::Encode(row.Sent);
        expect.resize(21, 0);
        const TBytes name(b.begin() + 9, b.begin() + 30);
        EXPECT_EQ(name, expect);

        // the panel sends the typed name back with its blanks and controls
        TBytes read = Ansi::Encode(row.Typed);
        read.resize(21, 0);
        const TBytes rest = Hex("00 0000000000000000 0000 0000");
        read.insert(read.end(), rest.begin(), rest.end());
        U::TUser back;
        // The read form carries no card number, so it has to be set here.
        back.SetCardInfo(0x55);
        ReadForm(read, f, back);
        EXPECT_EQ(back.User_Name, row.ReadBack);
    }
}

TEST(TUserRecord, NameOutsideTheCodePageKeepsTheRecordLength)
{
    // A character beyond the code page's plane is two UTF-16 units but one '?' byte: the
    // name field stays 21 bytes and the fields after it stay in place.
    const auto f = Facts(990, 0, uint32_t(TPDeviceLib::TSystemProperty::spUserName));
    U::TUser u;
    u.SetCardInfo(1);
    u.Password = 0x0102030405060708;
    u.User_Name = QString::fromUtf8("Ali \U0001F600 Veli Uzunadlı Kişi");
    const TBytes b = UserWriteForm(u, f);
    U::TUser plain;
    plain.SetCardInfo(1);
    EXPECT_EQ(b.size(), UserWriteForm(plain, f).size());
    EXPECT_EQ(TBytes(b.begin() + 30, b.begin() + 38), Hex("0102030405060708"));
    U::TUser back;
    // Skips the card of the write form. The access byte and the name stand in the other order in
    // the read form, but together they take 22 bytes in both, so the password is still found. The
    // name itself would be read shifted and is not compared.
    size_t pos = 8;
    U::Kullanici_Bilgisi_Al(pos, b, f, back);
    EXPECT_EQ(back.Password, u.Password);
}

TEST(TUserRecord, AntiPassbackWordOrderDiffersByDirection)
{
    U::TUser u;
    u.SetCardInfo(1);
    // Inside is the pair 01 and outside the pair 00, so eight readers inside give 5555.
    for (int n = 1; n <= 8; ++n)
        u.Readers.Reader(n).Status.Anti_Passback_Status = U::papsInside;
    TBytes b = UserWriteForm(u, Facts(790));
    EXPECT_EQ(TBytes(b.begin() + 15, b.end()), Hex("5555"));
    for (int n = 2; n <= 8; ++n)
        u.Readers.Reader(n).Status.Anti_Passback_Status = U::papsOutside;
    // Reader 1 is written in the top two bits: it alone is inside, which gives 4000.
    b = UserWriteForm(u, Facts(790));
    EXPECT_EQ(TBytes(b.begin() + 15, b.end()), Hex("4000"));

    U::TUser r;
    // On reading, reader 1 is in the lowest two bits, so the same 4000 means reader 8. Using one
    // order for both directions would mirror the readers.
    ReadForm(Hex("01 0000 0000 0000 4000"), Facts(790), r);
    EXPECT_EQ(r.Readers.Reader(8).Status.Anti_Passback_Status, U::papsInside);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(r.Readers.Reader(n).Status.Anti_Passback_Status, U::papsOutside) << n;
    ReadForm(Hex("01 0000 0000 0000 0003"), Facts(790), r); // the unnamed value 3 is kept
    EXPECT_EQ(int(r.Readers.Reader(1).Status.Anti_Passback_Status), 3);
    EXPECT_TRUE(r.AntiPassbackStatusToString().startsWith(QString::fromUtf8("Reader1 (Bilinmiyor), Reader2 (Dışarıda)")));
}

TEST(TUserRecord, LifetimeBlock)
{
    U::TUserReader::TUserLifetime l;
    // 72 bits, lowest first: begin and end take 26 bits each, limit and count 10 each. Times are
    // minutes since the start of 2000; the default of 1 January 2001 is 366 * 1440 = 527040, or
    // 0x80AC0.
    EXPECT_EQ(l.Encode(), Hex("C0 0A 08 00 2B 20 00 00 00"));
    l.FBeginTime = Dt(2001, 1, 2, 0, 1);
    l.FAccessLimit = 1023;
    l.FAccessCount = 5 + 1024; // cut to 10 bits
    const TBytes b = l.Encode();
    // The begin is 1441 minutes later than the default, 0x81061. The limit fills bits 52 to 61 and
    // the count 5 starts at bit 62, so it is split between the last two bytes.
    EXPECT_EQ(b, Hex("61 10 08 00 2B 20 F0 7F 01"));
    U::TUserReader::TUserLifetime back;
    back.Decode(b, 0);
    EXPECT_DOUBLE_EQ(back.FBeginTime, Dt(2001, 1, 2, 0, 1));
    EXPECT_DOUBLE_EQ(back.FEndTime, Dt(2001, 1, 1));
    EXPECT_EQ(back.FAccessLimit, 1023u);
    EXPECT_EQ(back.FAccessCount, 5u);
}

TEST(TUserRecord, ReaderBlockLayout)
{
    U::TUserReader r;
    r.Daily_Access_Number = {3, 1};
    r.Access_Group = 2;
    r.Access_Days.Decode(0x41);
    r.Status.Reader_Direction = U::rdInPoint;
    r.Status.Anti_Passback_Status = U::papsInside;
    r.Status.Admin = true;
    r.Status.ParentGroup_Inside = true;
    r.Status.Two_Man_Rule_Use_Type = U::twomanDependentOnOne;
    r.Time_Limit = 300;
    r.Last_Access_Time = Dt(2000, 1, 2);
    r.Relays.Decode(5);
    // The time limit is sent as one byte, 300 - 256 = 44 or 2C. The last access is in seconds
    // since the start of 2000, one day being 86400 or 0x15180. Before 960 the low status byte
    // travels alone and the relays are left out.
    EXPECT_EQ(r.Encode(Facts(960)), Hex("03 01 0002 41 0545 2C 00015180 0005"));
    EXPECT_EQ(r.Encode(Facts(959)), Hex("03 01 0002 41 45 2C 00015180"));

    const auto f = Facts(990, 4, uint32_t(TPDeviceLib::TSystemProperty::spLifetime));
    // 08:00-24:00, the end held as 00:00 of the next day
    ASSERT_TRUE(r.Time_Zones.AddPeriod(tarnZaman::MinToTime(480), tarnZaman::MinToTime(0) + 1.0, 7));
    const TBytes b = r.Encode(f);
    // 20 bytes of periods come first, then the 14 bytes of the 960 layout and 9 of lifetime.
    ASSERT_EQ(b.size(), 43u);
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 4), Hex("01 ED 01 E0")); // 480 | 1440<<11 | 7<<22
    U::TUserReader back;
    back.Decode(b, 0, f);
    // The record brought back 44 for the limit of 300, so r gets the cut value before the
    // comparison.
    r.Time_Limit = 44;
    EXPECT_TRUE(back == r);
    EXPECT_EQ(back.Time_Zones.Periods(1).Encode(), 0x01ED01E0u);
    EXPECT_EQ(back.Encode(f), b);
}

TEST(TUserRecord, HourPeriods)
{
    U::TUserTimeZones z;
    // 30 December 1899 is day zero of the date type, so these values are plain times of day. A
    // period of no length is refused, and a reversed one is swapped and kept.
    EXPECT_FALSE(z.AddPeriod(Dt(1899, 12, 30, 8), Dt(1899, 12, 30, 8), 1));
    EXPECT_TRUE(z.AddPeriod(Dt(1899, 12, 30, 17), Dt(1899, 12, 30, 8), 1));
    EXPECT_DOUBLE_EQ(z.Periods(1).BeginHour, Dt(1899, 12, 30, 8));
    EXPECT_DOUBLE_EQ(z.Periods(1).EndHour, Dt(1899, 12, 30, 17));
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(z.AddPeriod(Dt(1899, 12, 30, i), Dt(1899, 12, 30, i + 1), 0));
    // Five periods is the limit: one from the swap above and four from the loop, so the sixth is
    // refused.
    EXPECT_FALSE(z.AddPeriod(Dt(1899, 12, 30, 20), Dt(1899, 12, 30, 21), 0));
}

TEST(TUserRecord, PartnerCards)
{
    U::TUserPGMInfo p;
    p.AccessCapacity = 0x102;
    p.UserList = {0, 0xA, 0, 0x7FFFFFFFFFFFFFFF, 0xB};
    // Sorting moves used cards to the front in ascending order and zeros to the back;
    // 0x7FFFFFFFFFFFFFFF is treated as an empty place and becomes 0.
    p.Sort();
    EXPECT_EQ(p.UserList, (U::TPGMUsers{0xA, 0xB, 0, 0, 0}));
    const TBytes b = p.Encode();
    ASSERT_EQ(b.size(), 41u);
    // One capacity byte and five 8-byte cards, low byte first, unlike the card of the user record.
    // 0x102 loses its high byte, so 258 in the text below is 2 after the round trip.
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 10), Hex("02 0A00000000000000 0B"));
    EXPECT_EQ(p.ToString(), "MaxAccessCount: 258, User1: 0A, User2: 0B");
    U::TUserPGMInfo back;
    back.Decode(b);
    EXPECT_EQ(back.UserList, p.UserList);
    EXPECT_EQ(back.AccessCapacity, 2u);
}

TEST(TUserRecord, WriteFieldOrderFrom900)
{
    U::TUser u;
    u.SetCardInfo(0x11);
    u.Access_Info.Rezerved2 = true;
    u.Password = 0x1122334455667788;
    u.Credit = 1;
    u.Access_Group = -1;
    u.Registration_Number = 0x99AABBCCDDEE;
    u.Relays.Decode(0x0102);
    const TBytes b = UserWriteForm(u, Facts(900, 0));
    // Values are cut to their field: the password to its low 4 bytes, the registration number to
    // its low 5. Relays 0x0102 go out low byte first here, whereas the reader block sends them
    // high byte first.
    EXPECT_EQ(TBytes(b.begin(), b.begin() + 24),
              Hex("0000000000000011 04 55667788 0003 FFFF AABBCCDDEE 0201"));
    U::TUser r;
    r.SetCardInfo(0x11);
    TBytes readForm(b.begin() + 8, b.end()); // no name: same order as the write form from 900
    ReadForm(readForm, Facts(900, 0), r);
    EXPECT_EQ(r.Access_Group, -1);
    EXPECT_EQ(r.Password, 0x55667788u);
    EXPECT_EQ(r.Registration_Number, 0xAABBCCDDEE);
    EXPECT_EQ(r.Relays.Encode(), 0x0102u);
    EXPECT_TRUE(r.Access_Info == u.Access_Info);
}

TEST(TUsers, AddKeepsUnsignedCardOrder)
{
    U::TUsers users;
    // Card 0 is no card, so nothing is added.
    EXPECT_EQ(users.Add(uint64_t(0)), nullptr);
    // 0x8000000000000000 would be negative as a signed number and sort first; it must end up last,
    // at index 7.
    for (uint64_t c : {5ull, 1ull, 0x8000000000000000ull, 3ull, 4ull, 2ull, 7ull, 6ull})
        ASSERT_EQ(users.Add(c)->Card_Info, c);
    // Adding a card that is already listed returns its user and leaves the count at 8.
    U::TUser* three = users.Add(3ull);
    EXPECT_EQ(users.Add(3ull), three);
    EXPECT_EQ(users.Add(7ull), users[6]);
    ASSERT_EQ(users.Count(), 8);
    for (int64_t i = 1; i < users.Count(); ++i)
        EXPECT_LT(users[i - 1]->Card_Info, users[i]->Card_Info);
    EXPECT_EQ(users[7]->ToHex_CardInfo(), "8000000000000000");
}

TEST(TUserRecord, DayNames)
{
    U::TAccessDays d;
    // Bit 0 is Monday, bit 6 Sunday and bit 7 the holidays. The second argument picks English; the
    // other two switch on long names and the holidays.
    d.Decode(0x41 | 0x80);
    EXPECT_EQ(d.ToString(false, false, false), "Pzt, Paz");
    EXPECT_EQ(d.ToString(true, true, true), "Monday, Sunday, Holidays");
    EXPECT_EQ(d.ToString(true, false, true), QString::fromUtf8("Pazartesi, Pazar, Özel Günler"));
}

TEST(TUserRecord, SizesAndBatches)
{
    struct Case { uint32_t v, userSize, adding; uint32_t R, B; };
    // Up to 792 the record size is 17 whatever the panel reports. At 790 the batch is 100 in spite
    // of the reported 250, while 792 follows the report. At 1000 both come from the facts, and
    // zeros are passed on as 0.
    for (const Case& c : {Case{785, 60, 250, 17, 29}, Case{790, 60, 250, 17, 100}, Case{791, 0, 0, 17, 100},
                          Case{792, 0, 250, 17, 250}, Case{1000, 262, 250, 262, 250}, Case{1000, 0, 0, 0, 0}}) {
        auto f = Facts(c.v);
        f.User_Size = c.userSize;
        f.Adding_User_Count = c.adding;
        EXPECT_EQ(U::UserSize(f), c.R) << c.v;
        EXPECT_EQ(U::BatchSize(f), c.B) << c.v;
    }
}

// A user holds the readers of its panel only; whatever it holds, the wire sees all the
// panel's readers and a reader not held travels as a new one.
TEST(TUserReaders, AUserHoldsItsPanelsReadersAndTravelsAsBefore)
{
    const uint32_t props =
        uint32_t(TPDeviceLib::TSystemProperty::spLifetime) | uint32_t(TPDeviceLib::TSystemProperty::spUserName);
    // Derives the sizes from the layout functions, so the facts agree with the records built here
    // for any reader count.
    auto facts = [&](uint32_t Readers) {
        auto f = Facts(1002, Readers, props);
        f.UserReader_Size = U::TUserReader::BlockSize(f);
        f.UserReaders_Size = f.UserReader_Size * Readers;
        f.User_Size = uint32_t(U::LayoutSize(f));
        return f;
    };
    // The values depend on n, so a reader stored in another one's place breaks the comparisons.
    auto fill = [](U::TUserReader& r, int n) {
        r.Daily_Access_Number = {uint8_t(n), uint8_t(n + 1)};
        r.Access_Group = n;
        r.Status.Disable = n % 2;
        r.Status.Anti_Passback_Status = U::papsInside;
        r.Lifetime.FAccessLimit = uint32_t(100 + n);
        r.Time_Zones.AddPeriod(Dt(1899, 12, 30, 8), Dt(1899, 12, 30, 9, n), uint32_t(n));
    };
    for (const uint32_t readers : {1u, 4u, 16u}) {
        SCOPED_TRACE(readers);
        U::TUsers users;
        // Has to be set before Add, which gives the new user this many readers.
        users.Reader_Count = readers;
        U::TUser& u = *users.Add(0x55);
        ASSERT_EQ(u.Readers.Items.size(), readers);
        U::TUser all; // every reader held, as a user always did
        all.SetCardInfo(0x55);
        for (int n = 1; n <= int(readers); ++n) {
            fill(u.Readers.Reader(n), n);
            fill(all.Readers.Reader(n), n);
        }
        // Adds the remaining readers as new ones. Equality must still hold, as readers not held
        // compare like new ones.
        all.Readers.Hold(16);
        EXPECT_TRUE(u.Readers == all.Readers);

        // the same bytes at the panel's count and at more readers than the user holds
        for (const uint32_t panel : {readers, 16u}) {
            const TBytes b = UserWriteForm(u, facts(panel));
            EXPECT_EQ(b, UserWriteForm(all, facts(panel))) << panel;
            ASSERT_EQ(b.size(), U::LayoutSize(facts(panel))) << panel;
        }

        // read back: the readers of the record, no more
        const auto f = facts(readers);
        const TBytes b = UserWriteForm(u, f);
        U::TUser back;
        back.SetCardInfo(0x55);
        // The written record minus its card serves as the read form although the name is in it: no
        // name or access flag is set, so the 22 bytes that the two forms order differently are
        // zero.
        ReadForm(TBytes(b.begin() + 8, b.end()), f, back);
        EXPECT_EQ(back.Readers.Items.size(), readers);
        EXPECT_TRUE(back.Readers == u.Readers);
        EXPECT_EQ(UserWriteForm(back, f), b);

        // a reader beyond those held reads as new, and is kept once written
        const U::TUser& seen = back;
        EXPECT_EQ(seen.Readers.Reader(16) == U::TUserReader(), readers < 16);
        EXPECT_EQ(back.Readers.Items.size(), readers);
        back.Readers.Reader(16).Access_Group = 77;
        EXPECT_EQ(back.Readers.Items.size(), 16u);
        EXPECT_EQ(back.Readers.Reader(1).Access_Group, 1);
        EXPECT_EQ(back.Readers.Reader(16).Access_Group, 77);
        EXPECT_FALSE(back.Readers == u.Readers);

        // copies between users of other counts take every reader, held or not
        U::TUsers other;
        // A count different from the source's, so the assignment has to change how many readers
        // are held.
        other.Reader_Count = readers == 16 ? 2 : 16;
        U::TUser& to = *other.Add(0x55);
        to = back;
        EXPECT_TRUE(to.Readers == back.Readers);
        EXPECT_EQ(UserWriteForm(to, facts(16)), UserWriteForm(back, facts(16)));
        to = U::TUser();
        U::TUser fresh;
        fresh.Readers.Hold(16);
        EXPECT_TRUE(to.Readers == fresh.Readers);
        EXPECT_EQ(UserWriteForm(to, facts(16)), UserWriteForm(fresh, facts(16)));
    }
}

// Below 900 the status of eight readers travels whatever the panel's count; a reader
// at papsNone, as a new one is, takes no place.
TEST(TUserReaders, AnOldPanelsWordHoldsOnlyTheReadersItSets)
{
    const struct
    {
        uint32_t Word;
        size_t Held;
    } cases[] = {{0xAAAA, 0}, {0xAAA9, 1}, {0xA8AA, 5}, {0x0000, 8}, {0x2AAA, 8}};
    // Reader n has bits 2n - 2 and 2n - 1. In A8AA the one pair that is not 10 belongs to reader
    // 5, so five readers are held: the list must reach the last one set.
    for (const auto& c : cases) {
        U::TUser u;
        ReadForm(Hex(qPrintable(QString("01 0000 0000 0000 %1").arg(c.Word, 4, 16, QChar('0')))), Facts(790, 2), u);
        EXPECT_EQ(u.Readers.Items.size(), c.Held) << c.Word;
        // Read through const so that looking at readers not held does not add them; they supply
        // the pair 10 and the word comes out whole.
        const U::TUser& seen = u;
        uint32_t word = 0;
        for (int n = 1; n <= 8; ++n)
            word |= uint32_t(seen.Readers.Reader(n).Status.Anti_Passback_Status) << (2 * n - 2);
        EXPECT_EQ(word, c.Word);
    }
}
