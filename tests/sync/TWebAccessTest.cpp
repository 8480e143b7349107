// The web-mode message: its four request forms, field decoders, the session-id test,
// the reply and both ciphers, checked against the stand-in terminal's own codecs.

#include "sync/TWebAccess.h"

#include "core/Ansi.h"
#include "core/tarnZaman.h"
#include "sync/TTarnHTTPFormData.h"
#include "tests/core/FakeClock.h"
#include "tools/web-terminal/WebTerminal.h"

#include <gtest/gtest.h>

namespace {

using WebTerminal::TTerminal;

// The length is passed along with the pointer, so bytes after a NUL survive the conversion; the
// cipher tests send text that holds one.
QByteArray q(const std::string& S) { return QByteArray(S.data(), qsizetype(S.size())); }
std::string s(const TBytes& B) { return std::string(B.begin(), B.end()); }

QByteArray multipart(const std::vector<std::pair<std::string, std::string>>& Parts)
{
    return q(TTerminal::Multipart(Parts, "XyZ-boundary"));
}

// A null Body stands for a request that came without one, and that alone can change which form is
// read. Key and Encrypted default to plain mode, so a test passes them just for the enciphered
// forms.
TWebAccess parsed(const QString& Method, const TWebAccess::TParams& Params, const QByteArray* Body,
                  const QString& Key = {}, bool Encrypted = false)
{
    TWebAccess w(Key, Encrypted);
    w.Parse(Method, Params, Body);
    return w;
}

} // namespace

// Sends one request per table row through Parse and compares the fields. The rows also settle
// which source wins when two are present, and that an unreadable number gives 0 while the other
// fields are still read.
TEST(WebAccess, EachRequestFormFillsTheFieldsItCarries)
{
    const std::string block = "Session_Id=5&Message_Type=2&Reader_Count=3&Card_Id=-12";
    struct TCase
    {
        const char* Name;
        QString Method;
        TWebAccess::TParams Params;
        // Empty optional means no body at all, which differs from a body that holds no parts: in
        // the last row the body is there, so the Session_Id among the parameters is not used as a
        // fallback.
        std::optional<QByteArray> Body;
        QString Session;
        int Message_Type;
        int Reader_Count;
        int64_t Card;
    };
    // Expected values follow the member order: session, message type, reader count, card. " post "
    // shows that the method is trimmed and its case ignored. In "GET b" the block's Session_Id 5
    // beats the separate parameter 1, and without b or Session_Id a GET leaves even Message_Type
    // at 0.
    const TCase cases[] = {
        {"short keys", "POST", {}, multipart({{"SA", "77"}, {"mt", "3"}, {"RC", "4"}}), "77", 3, 4, 0},
        {"b part wins over short keys", " post ", {},
         multipart({{"SA", "77"}, {"B", block}, {"MT", "3"}}), "5", 2, 3, -12},
        {"b_urlencoded", "POST", {{"b_urlencoded", q(block)}}, std::nullopt, "5", 2, 3, -12},
        {"long names", "POST", {{"session_id", "9"}, {"Message_Type", "2"}, {"Card_Id", " 44 "}}, std::nullopt, "9",
         2, 0, 44},
        {"GET b", "GET", {{"b", q(block)}, {"Session_Id", "1"}}, std::nullopt, "5", 2, 3, -12},
        {"GET long names", "GET", {{"Session_Id", "8"}, {"Reader_Count", "x"}}, std::nullopt, "8", 0, 0, 0},
        {"GET without either", "GET", {{"Message_Type", "2"}}, std::nullopt, "", 0, 0, 0},
        {"POST body without parts", "POST", {{"Session_Id", "8"}}, QByteArray("not a form"), "", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWebAccess w = parsed(c.Method, c.Params, c.Body ? &*c.Body : nullptr);
        EXPECT_EQ(w.Http_Params.Session_Id, c.Session);
        EXPECT_EQ(w.Http_Params.Message_Type, c.Message_Type);
        EXPECT_EQ(w.Http_Params.Reader_Count, c.Reader_Count);
        EXPECT_EQ(w.Http_Params.Card_Id, c.Card);
        // None of the rows sends Process_Id, so it has to keep its zero.
        EXPECT_EQ(w.Http_Params.Process_Id, 0);
    }
}

// The same block travels as a b part, as b_urlencoded and as a GET parameter, and must read alike
// in all three once deciphered. The short keys come first because there the values are sealed one
// by one.
TEST(WebAccess, EncipheredFormsAreReadWithTheKey)
{
    const std::string key = "s3cr3t";
    const uint64_t k = TTerminal::Key_Of(key);
    const std::string block = "Session_Id=5&Message_Type=3&Reader_Num=2&Data_Count=3&Data=abcdef";
    // The salt is fixed at 0x77, so the sealed text is the same on every run.
    const auto seal = [&](const std::string& Plain) { return TTerminal::Encrypt_Request(Plain, k, 0x77); };

    // Part names stay plain and just the values are sealed. No Data_Count is sent here, and both
    // bytes of the data are kept.
    const QByteArray shortKeys = multipart({{"SA", seal("5")}, {"MT", seal("3")}, {"DT", seal("\x01\x02")}});
    TWebAccess w = parsed("POST", {}, &shortKeys, QString::fromStdString(key), true);
    EXPECT_EQ(w.Http_Params.Session_Id, "5");
    EXPECT_EQ(w.Http_Params.Message_Type, 3);
    EXPECT_EQ(w.Http_Params.Data, (TBytes{1, 2}));

    const QByteArray bPart = multipart({{"b", seal(block)}});
    // The casts give the two null bodies the same type as &bPart; a bare nullptr would make tuples
    // of different types, and the braced list could not be deduced.
    for (const auto& [method, params, body] :
         {std::tuple{"POST", TWebAccess::TParams{}, &bPart},
          std::tuple{"POST", TWebAccess::TParams{{"b_urlencoded", q(seal(block))}}, (const QByteArray*)nullptr},
          std::tuple{"GET", TWebAccess::TParams{{"b", q(seal(block))}}, (const QByteArray*)nullptr}}) {
        SCOPED_TRACE(method);
        w = parsed(method, params, body, QString::fromStdString(key), true);
        EXPECT_EQ(w.Http_Params.Session_Id, "5");
        EXPECT_EQ(w.Http_Params.Reader_Num, 2);
        // Data_Count=3 cuts the six characters of "abcdef" down to "abc".
        EXPECT_EQ(w.Http_Params.Data, (TBytes{'a', 'b', 'c'}));
    }
    // The wrong key reads nothing sensible; a block that is not hex reads nothing at all.
    w = parsed("GET", {{"b", q(seal(block))}}, nullptr, "other", true);
    EXPECT_NE(w.Http_Params.Session_Id, "5");
    // The plain block is sent while the cipher is on: it is not hex, so nothing is deciphered and
    // the fields keep their defaults.
    w = parsed("GET", {{"b", q(block)}}, nullptr, QString::fromStdString(key), true);
    EXPECT_EQ(w.Http_Params.Session_Id, "");
    EXPECT_EQ(w.Http_Params.Message_Type, 0);
}

// Eight parameters go in and three stay as extras. Session_Id, B and message_TYPE are known names
// whatever their case, the blank name is dropped, and LANG repeats Lang, so the first spelling and
// its value remain.
TEST(WebAccess, ParametersNamingNoFieldAreKeptOnce)
{
    const TWebAccess w = parsed("GET",
                                {{"Session_Id", "1"},
                                 {"Lang", "tr"},
                                 {"b_urlencoded", "x"},
                                 {"LANG", "en"},
                                 {"  ", "blank"},
                                 {"B", "zz"},
                                 {"message_TYPE", "2"},
                                 {"Ş", "\xfe"}},
                                nullptr);
    const auto& e = w.Http_Params.Extra_Params;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], (std::pair<QByteArray, QByteArray>{"Lang", "tr"}));
    EXPECT_EQ(e[1].first, "b_urlencoded");
    // Name and value are kept as raw bytes: 0xFE is not valid UTF-8 and would be lost if the value
    // went through a text conversion.
    EXPECT_EQ(e[2], (std::pair<QByteArray, QByteArray>{"Ş", "\xfe"}));
}

// Runs the GET and POST forms at Max_Params and at one more. Over the limit the whole message is
// dropped, the session id included, although it comes first and could have been read.
TEST(WebAccess, MoreParametersThanAnyMessageHasAreReadAsNothingInEveryForm)
{
    // Session_Id 5, then distinct names up to Count parameters in all.
    const auto pairs = [](size_t Count) {
        std::vector<std::pair<std::string, std::string>> p{{"Session_Id", "5"}};
        for (size_t i = 1; i < Count; ++i)
            p.emplace_back("Extra" + std::to_string(i), "1");
        return p;
    };
    // Joins the pairs as Session_Id=5&Extra1=1&Extra2=1 and so on. Nothing needs escaping, since
    // the names and values hold just letters, digits and an underscore.
    const auto block = [&](size_t Count) {
        std::string b;
        for (const auto& [name, value] : pairs(Count))
            b += (b.empty() ? "" : "&") + name + "=" + value;
        return b;
    };
    for (const size_t count : {TWebAccess::Max_Params, TWebAccess::Max_Params + 1}) {
        const bool read = count <= TWebAccess::Max_Params;
        SCOPED_TRACE(count);
        TWebAccess::TParams params;
        for (const auto& [name, value] : pairs(count))
            params.emplace_back(q(name), q(value));
        const TWebAccess longNames = parsed("GET", params, nullptr);
        EXPECT_EQ(longNames.Http_Params.Session_Id, read ? "5" : "");
        // Session_Id fills a field, so a message of count parameters leaves count - 1 extras.
        EXPECT_EQ(longNames.Http_Params.Extra_Params.size(), read ? count - 1 : 0u);

        auto shortKeys = pairs(count);
        // The short-key form knows the session id as SA; with the long name the part would not
        // fill the field and the test would fail for the wrong reason.
        shortKeys.front().first = "SA";
        const QByteArray parts = multipart(shortKeys), bPart = multipart({{"b", block(count)}});
        // In "b part" the multipart body has a single part, so it is the parameters inside the
        // block that reach the limit, not the parts around it. The table points at parts and
        // bPart, which must outlive it.
        const struct
        {
            const char* Name;
            QString Method;
            TWebAccess::TParams Params;
            const QByteArray* Body;
        } forms[] = {
            {"GET b", "GET", {{"b", q(block(count))}}, nullptr},
            {"b_urlencoded", "POST", {{"b_urlencoded", q(block(count))}}, nullptr},
            {"short keys", "POST", {}, &parts},
            {"b part", "POST", {}, &bPart},
        };
        for (const auto& f : forms)
            EXPECT_EQ(parsed(f.Method, f.Params, f.Body).Http_Params.Session_Id, read ? "5" : "") << f.Name;
    }
}

// A value outside its field's range, or with a stray character, reads as 0 instead of being cut to
// fit. Message_Type 258 would come out as 2 if its low byte were taken, and 2147483648 is one more
// than a signed 32-bit number holds.
TEST(WebAccess, NumbersThatDoNotFitTheirFieldReadZero)
{
    const TWebAccess w = parsed("GET",
                                {{"Session_Id", "1"},
                                 {"Message_Type", "258"},
                                 {"Reader_Num", "2147483648"},
                                 {"Device_Id", "-2147483648"},
                                 {"Card_Id", "-9223372036854775808"},
                                 {"User_Count", "18446744073709551615"},
                                 {"Log_Count", "-1"},
                                 {"Password", "12a"},
                                 {"Data_Count", "2"},
                                 {"Data", "\xff\x01\x02"}},
                                nullptr);
    const THttpParams& p = w.Http_Params;
    EXPECT_EQ(p.Message_Type, 0);
    EXPECT_EQ(p.Reader_Num, 0);
    // The lowest values of the signed types and the highest unsigned one still fit, so the range
    // check must not refuse the limits themselves.
    EXPECT_EQ(p.Device_Id, INT32_MIN);
    EXPECT_EQ(p.Card_Id, INT64_MIN);
    EXPECT_EQ(p.User_Count, UINT64_MAX);
    EXPECT_EQ(p.Log_Count, 0u);
    EXPECT_EQ(p.Password, 0);
    // Data_Count 2 keeps the first two of the three bytes sent.
    EXPECT_EQ(p.Data, (TBytes{0xff, 0x01}));
}

// Digits are gathered run by run and whatever stands between them is skipped, so the separators do
// not matter and a seventh run is ignored.
TEST(WebAccess, LogTimeIsSixRunsOfDigits)
{
    // "2023.7" lacks its last four runs: the day becomes 1 and the time midnight. A date or hour
    // that does not exist, such as 30 February or 24:00:00, is not moved to a neighbour; the whole
    // value falls back to 1 January 2000, as does a run too long for a number.
    const struct
    {
        const char* Text;
        TDateTime Expected;
    } cases[] = {
        {"2023-07-05 14:03:09", tarnZaman::EncodeDateTime(2023, 7, 5, 14, 3, 9)},
        {"x2023/7/5T14h3m9s garbage 77", tarnZaman::EncodeDateTime(2023, 7, 5, 14, 3, 9)},
        {"2023.7", tarnZaman::EncodeDateTime(2023, 7, 1)},
        {"", tarnZaman::EncodeDateTime(2000, 1, 1)},
        {"2023-02-30 10:00:00", tarnZaman::EncodeDateTime(2000, 1, 1)},
        {"2023-07-05 24:00:00", tarnZaman::EncodeDateTime(2000, 1, 1)},
        {"99999999999999999999-1-1", tarnZaman::EncodeDateTime(2000, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWebAccess::Decode_Log_Time(c.Text), c.Expected) << c.Text;
}

// The first item switches the zones on and the rest are taken in threes: group, capacity, count.
// Here 7,10,3 fills zone 0, 8,x,5 fills zone 1 and the lone 9 starts zone 2. The unreadable x
// becomes 0 but keeps its place, otherwise 5 would slide into the capacity.
TEST(WebAccess, ZoneListFillsZonesInOrderAndLeavesTheRestZero)
{
    TGroupAccessZones z;
    TWebAccess::Decode_Group_Access_Zones("1, 7,10,3 ,8,x,5,9", z);
    EXPECT_TRUE(z.Enable);
    EXPECT_EQ(z.Get_Zone(0).Group_Id, 7u);
    EXPECT_EQ(z.Get_Zone(0).Capacity, 10u);
    EXPECT_EQ(z.Get_Zone(0).AccessCount, 3u);
    EXPECT_EQ(z.Get_Zone(1).Group_Id, 8u);
    EXPECT_EQ(z.Get_Zone(1).Capacity, 0u);
    EXPECT_EQ(z.Get_Zone(1).AccessCount, 5u);
    EXPECT_EQ(z.Get_Zone(2).Group_Id, 9u);
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(z.Get_Zone(i).Group_Id + z.Get_Zone(i).Capacity + z.Get_Zone(i).AccessCount, 0u);
    // The same object is decoded into again, which shows that old zones are cleared and not left
    // over from the longer list.
    TWebAccess::Decode_Group_Access_Zones("0", z);
    EXPECT_FALSE(z.Enable);
    EXPECT_EQ(z.Get_Zone(0).Group_Id, 0u);
}

TEST(WebAccess, SensorBitsFillThePanelAndTheCountedReaders)
{
    // Fire, ExtraSensor2; reader 1 Sensor1 (bit 57), reader 2 Exit (bit 52),
    // reader 3 Sensor2 (bit 50), reader 16 Sensor1 (bit 12).
    const uint64_t bits = (1ull << 62) | (1ull << 58) | (1ull << 57) | (1ull << 52) | (1ull << 50) | (1ull << 12);
    TSensorSignals s;
    // Readers take three bits apiece going down from bit 57, in the order Sensor1, Sensor2, Exit.
    // Reader n starts at 57 - 3 * (n - 1), which gives 54 for reader 2, so its Exit is bit 52, and
    // 12 for reader 16.
    TWebAccess::Decode_Sensors(int64_t(bits), 2, s);
    EXPECT_FALSE(s.EmergencyExit);
    EXPECT_TRUE(s.Fire);
    EXPECT_FALSE(s.Alarm);
    EXPECT_TRUE(s.ExtraSensor2);
    EXPECT_TRUE(s.Readers[0].Sensor1);
    EXPECT_FALSE(s.Readers[0].Exit);
    EXPECT_TRUE(s.Readers[1].Exit);
    EXPECT_FALSE(s.Readers[2].Sensor2) << "reader 3 is beyond Reader_Count";
    // A count above sixteen still reads up to reader 16, whose Sensor1 sits at bit 12.
    TWebAccess::Decode_Sensors(int64_t(bits), 40, s);
    EXPECT_TRUE(s.Readers[2].Sensor2);
    EXPECT_TRUE(s.Readers[15].Sensor1);
    // Read in the table's order: Reader_Count before Sensors, wherever it stands.
    const TWebAccess w = parsed("GET", {{"Sensors", QByteArray::number(qlonglong(bits))}, {"Session_Id", "1"},
                                        {"Reader_Count", "40"}}, nullptr);
    EXPECT_TRUE(w.Http_Params.Sensors.Readers[15].Sensor1);
}

// An id carries its own check: ids made from four numbers pass, and the same ids with one of their
// 64 bits flipped do not.
TEST(WebAccess, SessionIdPassesOnlyWithItsCheck)
{
    TWebAccess w("", false);
    EXPECT_FALSE(w.CheckSessionId(0));
    for (uint32_t n : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        const uint64_t id = TTerminal::Make_Session_Id(n);
        EXPECT_TRUE(w.CheckSessionId(id)) << n;
        for (int bit = 0; bit < 64; ++bit)
            EXPECT_FALSE(w.CheckSessionId(id ^ (1ull << bit))) << n << " bit " << bit;
    }
    // Text that is no number, or is one above the 64-bit maximum, becomes 0. CheckSessionId
    // refuses 0, so an unreadable id ends up refused as well.
    EXPECT_EQ(TWebAccess::Session_Number(" 18446744073709551615 "), UINT64_MAX);
    EXPECT_EQ(TWebAccess::Session_Number("18446744073709551616"), 0u);
    EXPECT_EQ(TWebAccess::Session_Number("12x"), 0u);
}

// Added lines go between braces, separated by CRLF, with none after the closing brace. When
// cancelled, the lines are left out and the cancel line with the session id takes their place;
// text is replaced on each call, not added to.
TEST(WebAccess, ReplyLinesAndCancel)
{
    TWebAccess w("", false);
    w.Http_Params.Session_Id = "123";
    w.Add_Line("\"A\": \"1\",");
    w.Add_Line("\"B\": \"2\",");
    QString text;
    w.BuildReply(false, text);
    EXPECT_EQ(text, "<Session_Id>123</>\r\n{\r\n\"A\": \"1\",\r\n\"B\": \"2\",\r\n}");
    w.BuildReply(true, text);
    EXPECT_EQ(text, "<Session_Id>123</>\r\n<Cancel_Process>123</>");
}

// The plain reply is 40 bytes (17, a CRLF, then 21); with the salt byte that makes 41, or 82 hex
// digits. The clock is set up first because the salt is taken from its milliseconds.
TEST(WebAccess, EncipheredReplyIsUpperHexOneByteLongerWithTheClocksSalt)
{
    FakeClock clock(tarnZaman::EncodeDateTime(2024, 3, 5, 14, 7, 59, 250));
    TWebAccess w("anahtar", true);
    w.Http_Params.Session_Id = "42";
    QString text;
    w.BuildReply(true, text);
    const std::string plain = "<Session_Id>42</>\r\n<Cancel_Process>42</>";
    EXPECT_EQ(text.size(), qsizetype(2 * (plain.size() + 1)));
    EXPECT_EQ(text, text.toUpper());
    std::string back;
    ASSERT_TRUE(TTerminal::Decrypt_Reply(text.toStdString(), TTerminal::Key_Of("anahtar"), back));
    EXPECT_EQ(back, plain);
    // 250 % 224 is 26 and 16 more gives 42; the formula keeps the salt between 0x10 and 0xEF.
    EXPECT_EQ(TWebAccess::Reply_Salt(), 0x10 + 250 % 0xE0);
}

// Requests are sealed by the terminal's code and opened by the station's, replies the other way
// round. An error made in one codec alone therefore shows, which a round trip through a single
// codec could hide.
TEST(WebAccess, BothCiphersAgreeWithTheTerminalForEveryKeyLength)
{
    std::string plain = "Session_Id=5&Message_Type=2&";
    // The length 4 is needed: the literal begins with a NUL, and without a count the string would
    // be empty.
    plain += std::string("\x00\xff\x80 ", 4);
    plain += "ş";
    // Key lengths run from none to more than eight bytes, and the last key has blanks at both
    // ends. The station and the terminal must derive the same number from all of them.
    for (const std::string key : {"", "a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdefg", "abcdefgh",
                                   "abcdefghXYZ", "  pad  "}) {
        SCOPED_TRACE(key);
        const uint64_t k = TTerminal::Key_Of(key);
        EXPECT_EQ(TWebAccess(QString::fromStdString(key), false).Key(), k);
        for (size_t len : {size_t(0), size_t(1), size_t(2), size_t(7), plain.size()}) {
            const std::string p = plain.substr(0, len);
            for (uint8_t salt : {uint8_t(0), uint8_t(0x10), uint8_t(0xEF), uint8_t(0xFF)}) {
                const std::string hex = TTerminal::Encrypt_Request(p, k, salt);
                EXPECT_EQ(s(TWebAccess::Decrypt_Request(q(hex), k)), len == 0 ? "" : p);
            }
            // Encrypt_Reply returns raw bytes, one more than the plain text, so the test turns
            // them into upper-case hex before handing them to the terminal.
            const TBytes sealed = TWebAccess::Encrypt_Reply(TBytes(p.begin(), p.end()), k, 0x33);
            ASSERT_EQ(sealed.size(), len + 1);
            std::string back;
            ASSERT_TRUE(TTerminal::Decrypt_Reply(
                q(std::string(sealed.begin(), sealed.end())).toHex().toUpper().toStdString(), k, back));
            EXPECT_EQ(back, p);
        }
    }
}

TEST(WebAccess, RequestHexThatCannotBeReadYieldsNothing)
{
    const uint64_t k = TTerminal::Key_Of("k");
    // Some are too short to hold a message, others have a G or blanks among the digits. They yield
    // an empty result, not the part that could be read.
    for (const char* hex : {"", "A", "AB", "ABC", "ABCG", "12 34 56"})
        EXPECT_TRUE(TWebAccess::Decrypt_Request(hex, k).empty()) << hex;
    // An odd count of digits gets a leading zero.
    for (uint8_t salt = 0;; ++salt) {
        // Tries salts until the text starts with a 0 digit. Dropping that digit leaves an odd
        // count, and the leading zero put back by the reader restores the same bytes.
        const std::string hex = TTerminal::Encrypt_Request("xyz", k, salt);
        if (hex[0] != '0')
            continue;
        EXPECT_EQ(s(TWebAccess::Decrypt_Request(q(hex.substr(1)), k)), "xyz");
        break;
    }
}

// The reader is given just the body, so the boundary comes from its first line, and both boundary
// and part names match in either case. The CRLF before a boundary belongs to the boundary, while
// the one between line1 and line2 is part of the value.
TEST(WebAccess, MultipartReaderFindsPartsByNameIgnoringCase)
{
    const QByteArray body = "--bnd\r\n"
                            "content-disposition: form-data; NAME=\"First\"\r\n\r\nline1\r\nline2\r\n"
                            "--BND\r\n"
                            "Content-Disposition: form-data; name=\"second\"\r\nContent-Type: x\r\n\r\n\r\n"
                            "--bnd\r\n"
                            "Content-Disposition: form-data; name=\"first\"\r\n\r\nagain\r\n"
                            "--bnd--\r\n";
    const TTarnHTTPFormData f(body);
    ASSERT_EQ(f.Parts().size(), 3u);
    // Two parts are called first; both are counted among the three, but Value returns the earlier
    // one and not "again".
    EXPECT_EQ(f.Value("FIRST"), "line1\r\nline2");
    EXPECT_TRUE(f.Has("Second"));
    // An empty part and a missing one both give an empty value, so Has is what tells them apart.
    EXPECT_EQ(f.Value("second"), "");
    EXPECT_FALSE(f.Has("third"));
    EXPECT_EQ(f.Value("third"), "");
    // Bodies cut off at various points: a missing header, an unclosed quote or no final boundary
    // must end the reading with at most one part.
    for (const QByteArray& odd : {QByteArray(), QByteArray("\r\n"), QByteArray("--b"), QByteArray("--b\r\n--b"),
                                  QByteArray("--b\r\nContent-Disposition name=\"x"),
                                  QByteArray("--b\r\nContent-Disposition; name=\"x\"\r\n\r\nunended")}) {
        const TTarnHTTPFormData g(odd);
        EXPECT_LE(g.Parts().size(), 1u);
    }
    // Without a closing boundary the value runs to the end of the body.
    EXPECT_EQ(TTarnHTTPFormData("--b\r\nContent-Disposition; name=\"x\"\r\n\r\nunended").Value("x"), "unended");
}

TEST(WebAccess, AMultipartBodyOverTheLimitIsSplitNoFurtherThanTheLimit)
{
    // a megabyte of tiny parts: the reader keeps the limit's worth and stops at the next
    std::string many;
    for (int i = 0; i < 31759; ++i)
        many += "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n";
    many += "--b--\r\n";
    const QByteArray body = q(many);
    const TTarnHTTPFormData capped(body, TWebAccess::Max_Params);
    EXPECT_TRUE(capped.Over_Limit());
    EXPECT_EQ(capped.Parts().size(), TWebAccess::Max_Params);
    // Parse refuses the whole form once the reader reports it over the limit; it does not go on
    // with the parts kept so far.
    EXPECT_EQ(parsed("POST", {}, &body).Http_Params.Session_Id, "");

    // exactly at the limit the form is read
    std::string fits = "--b\r\nContent-Disposition: form-data; name=\"SA\"\r\n\r\n5\r\n";
    // The SA part counts as one, so the loop adds Max_Params - 1 more. Parts that repeat a name
    // count as well, since all of these are called x.
    for (size_t i = 1; i < TWebAccess::Max_Params; ++i)
        fits += "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n";
    const QByteArray atLimit = q(fits + "--b--\r\n");
    EXPECT_FALSE(TTarnHTTPFormData(atLimit, TWebAccess::Max_Params).Over_Limit());
    EXPECT_EQ(parsed("POST", {}, &atLimit).Http_Params.Session_Id, "5");
}
