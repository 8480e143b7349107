// Panel settings commands against the stand-in panel over TCP.
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnZaman.h"
#include "panel/PanelProtocol.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/panel/PanelTestUtil.h"

#include <QElapsedTimer>
#include <functional>

namespace {
using P = PanelProtocol;
using Lib = TPDeviceLib;

// Wire bytes are written as hex text in these tests. Blanks are dropped first, so "0011 67C4" can
// be grouped for reading and still gives the four bytes 00 11 67 C4.
QByteArray SettingsHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// One round trip: Write sends a value, Sent is the hex payload the panel must have received under
// Command, and Read must then give ReadBack. ReadBack is kept apart from the written value because
// the two can differ: a card above MaxInt64 reads back as 0.
struct NumberCase
{
    const char* Name;
    uint8_t Command;
    // The value to write is fixed inside the lambda, so setters taking bool, 32-bit and 64-bit
    // arguments share one signature.
    std::function<bool(Lib&, uint16_t)> Write;
    const char* Sent;
    std::function<bool(Lib&, uint16_t, uint64_t&)> Read;
    uint64_t ReadBack;
};

// Wraps a library getter so that all of them fit one table. T is deduced from the getter's output
// parameter, and the result is widened to uint64_t, so a bool arrives as 0 or 1.
template <typename T>
std::function<bool(Lib&, uint16_t, uint64_t&)> Reader(bool (Lib::*f)(const QString&, uint32_t, uint32_t, T&))
{
    return [f](Lib& l, uint16_t port, uint64_t& out) {
        T v{};
        const bool ok = (l.*f)(Local, port, 1, v);
        // Assigned even when the getter fails, so callers must check the returned bool before
        // trusting the value.
        out = uint64_t(v);
        return ok;
    };
}
} // namespace

// Each value goes out in its wire form and reads back through the panel as the
// station must see it (MaxInt64 standing for no card).
TEST(PanelSettingsCommands, NumbersTravelInTheirWireFormAndReadBack)
{
    // 2^63 + 1, which has the top bit set and so lies above MaxInt64. As a compile-time constant
    // used only by value, it needs no capture in the lambdas below.
    constexpr uint64_t big = 0x8000000000000001ull;
    // Numbers travel high byte first: 57600 is 0xE100 and goes out as 0000E100. Cards and masks
    // share the wire rule that 0 and anything above MaxInt64 become 7FFFFFFFFFFFFFFF, but they
    // read back differently: a card gives 0, a mask gives MaxInt64 itself. Order matters for the
    // switches, since the checks after the loop see whatever the last write of each left behind.
    const std::vector<NumberCase> cases = {
        {"alarm relay", P::Cmd_Write_Alarm_Relay_Duration,
         [](Lib& l, uint16_t p) { return l.Write_Alarm_Relay_Duration_of_Readers(Local, p, 1, 0x01020304); },
         "01020304", Reader(&Lib::Read_Alarm_Relay_Duration_of_Readers), 0x01020304},
        {"baud", P::Cmd_Write_Baudrate, [](Lib& l, uint16_t p) { return l.Write_Baudrate(Local, p, 1, 57600); },
         "0000E100", Reader(&Lib::Read_Baudrate), 57600},
        {"presentation 0", P::Cmd_Write_Presentation_Card,
         [](Lib& l, uint16_t p) { return l.Write_Presentation_Card(Local, p, 1, 0); }, "7FFFFFFFFFFFFFFF",
         Reader(&Lib::Read_Presentation_Card), 0},
        {"presentation above MaxInt64", P::Cmd_Write_Presentation_Card,
         [](Lib& l, uint16_t p) { return l.Write_Presentation_Card(Local, p, 1, big); }, "7FFFFFFFFFFFFFFF",
         Reader(&Lib::Read_Presentation_Card), 0},
        {"presentation card", P::Cmd_Write_Presentation_Card,
         [](Lib& l, uint16_t p) { return l.Write_Presentation_Card(Local, p, 1, 0x7FFFFFFFFFFFFFFEull); },
         "7FFFFFFFFFFFFFFE", Reader(&Lib::Read_Presentation_Card), 0x7FFFFFFFFFFFFFFEull},
        {"deleting card", P::Cmd_Write_Deleting_Card,
         [](Lib& l, uint16_t p) { return l.Write_Deleting_Card(Local, p, 1, 0x1234); }, "0000000000001234",
         Reader(&Lib::Read_Deleting_Card), 0x1234},
        {"deleting 0", P::Cmd_Write_Deleting_Card, [](Lib& l, uint16_t p) { return l.Write_Deleting_Card(Local, p, 1, 0); },
         "7FFFFFFFFFFFFFFF", Reader(&Lib::Read_Deleting_Card), 0},
        {"mask 0", P::Cmd_Write_Card_Mask_Value, [](Lib& l, uint16_t p) { return l.Write_Card_Mask_Value(Local, p, 1, 0); },
         "7FFFFFFFFFFFFFFF", Reader(&Lib::Read_Card_Mask_Value), 0x7FFFFFFFFFFFFFFFull},
        {"mask above MaxInt64", P::Cmd_Write_Card_Mask_Value,
         [](Lib& l, uint16_t p) { return l.Write_Card_Mask_Value(Local, p, 1, ~0ull); }, "7FFFFFFFFFFFFFFF",
         Reader(&Lib::Read_Card_Mask_Value), 0x7FFFFFFFFFFFFFFFull},
        {"mask", P::Cmd_Write_Card_Mask_Value,
         [](Lib& l, uint16_t p) { return l.Write_Card_Mask_Value(Local, p, 1, 0xFFFFFFFFull); }, "00000000FFFFFFFF",
         Reader(&Lib::Read_Card_Mask_Value), 0xFFFFFFFFull},
        {"daylight saving", P::Cmd_Write_Daylight_Saving_Time,
         [](Lib& l, uint16_t p) { return l.Write_Daylight_Saving_Time(Local, p, 1, true); }, "01",
         Reader(&Lib::Read_Daylight_Saving_Time), 1},
        {"time sync", P::Cmd_Write_TimeSync_Mode, [](Lib& l, uint16_t p) { return l.Write_TimeSync_Mode(Local, p, 1, true); },
         "01", Reader(&Lib::Read_TimeSync_Mode), 1},
        {"time sync off", P::Cmd_Write_TimeSync_Mode,
         [](Lib& l, uint16_t p) { return l.Write_TimeSync_Mode(Local, p, 1, false); }, "00",
         Reader(&Lib::Read_TimeSync_Mode), 0},
    };
    // One panel serves every case, so settings written by one case are still there in the next.
    Panel p(1002);
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stops the test on failure, since the payload and the value read next would say nothing
        // about this write.
        ASSERT_TRUE(c.Write(p.Lib, p.Port));
        EXPECT_EQ(p.Last(c.Command).toHex(), SettingsHex(c.Sent).toHex());
        // No case expects 0xDEAD, so a Read that left v alone could not pass for an expected 0.
        uint64_t v = 0xDEAD;
        ASSERT_TRUE(c.Read(p.Lib, p.Port, v));
        EXPECT_EQ(v, c.ReadBack);
    }
    // the switches are the panel's option bits too
    EXPECT_TRUE(p.Sim.Facts().Daylight_Saving_Time);
    // False because "time sync off" is the last time sync case; moving it ahead of "time sync"
    // would break this check.
    EXPECT_FALSE(p.Sim.Facts().TimeSync_Mode);
}

// Checks only the decoding: the panel is made to answer with chosen bytes, including lengths and
// values that the write cases above do not produce.
TEST(PanelSettingsCommands, ReadsTakeTheirBytesAsTheyCome)
{
    struct Case
    {
        const char* Name;
        uint8_t Command;
        const char* Reply;
        std::function<bool(Lib&, uint16_t, uint64_t&)> Read;
        uint64_t Expected;
    };
    // A short number is taken as its low bytes, so 0102 is 0x0102. A long one is cut after the
    // bytes its type needs: 0001C200FF gives 0x0001C200, 115200, and the FF is ignored. A flag is
    // true for any non-zero byte, here 80.
    const std::vector<Case> cases = {
        {"card above MaxInt64", P::Cmd_Read_Presentation_Card, "FFFFFFFFFFFFFFFF", Reader(&Lib::Read_Presentation_Card), 0},
        {"mask MaxInt64", P::Cmd_Read_Card_Mask_Value, "7FFFFFFFFFFFFFFF", Reader(&Lib::Read_Card_Mask_Value),
         0x7FFFFFFFFFFFFFFFull},
        {"short card", P::Cmd_Read_Deleting_Card, "0102", Reader(&Lib::Read_Deleting_Card), 0x0102},
        {"long baud", P::Cmd_Read_Baudrate, "0001C200FF", Reader(&Lib::Read_Baudrate), 115200},
        {"flag any non-zero", P::Cmd_Read_Daylight_Saving_Time, "80", Reader(&Lib::Read_Daylight_Saving_Time), 1},
    };
    Panel p(1002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Works on a copy of the current settings, so that only the override changes when it is
        // set back.
        PanelSimSettings s = p.Sim.Settings();
        s.Override_Command = c.Command;
        s.Override_Data = SettingsHex(c.Reply);
        p.Sim.SetSettings(s);
        uint64_t v = 0xDEAD;
        ASSERT_TRUE(c.Read(p.Lib, p.Port, v));
        EXPECT_EQ(v, c.Expected);
    }
}

TEST(PanelSettingsCommands, IdentityTextsEndAtTheFirstZeroAndAreTrimmed)
{
    Panel p(1002);
    QString type, version, serial;
    ASSERT_TRUE(p.Lib.Read_Device_Type(Local, p.Port, 1, type));
    ASSERT_TRUE(p.Lib.Read_Device_Serial_Number(Local, p.Port, 1, serial));
    EXPECT_EQ(type, QStringLiteral("PNL-1616"));
    EXPECT_EQ(serial, QStringLiteral("SN0042"));

    // 312E3000FF stops at the 00, so the FF never reaches the text. In the second reply the
    // leading blank and tab and the trailing blank are trimmed, and D0 must become Ğ as in the
    // Turkish code page; Latin-1 would give Ð. The 00 reply comes last, when version still holds
    // the previous text, so it also shows that old text is replaced.
    for (const auto& [reply, text] : std::vector<std::pair<const char*, QString>>{
             {"312E3000FF", QStringLiteral("1.0")}, {"2009 56 D0 20", QStringLiteral("VĞ")}, {"00", QString()}}) {
        PanelSimSettings s = p.Sim.Settings();
        s.Override_Command = P::Cmd_Read_Device_Version;
        s.Override_Data = SettingsHex(reply);
        p.Sim.SetSettings(s);
        ASSERT_TRUE(p.Lib.Read_Device_Version(Local, p.Port, 1, version));
        EXPECT_EQ(version, text) << reply;
    }
}

TEST(PanelSettingsCommands, ClockGoesInItsWriteFormAndReadsMerged)
{
    Panel p(1002);
    ASSERT_TRUE(p.Lib.Write_Date(Local, p.Port, 1, Dt(2025, 1, 5, 13, 14, 15)));
    // The bytes are day, month, year less 2000 and weekday: 5, 1, 25 (0x19), 0.
    EXPECT_EQ(p.Last(P::Cmd_Write_Date), SettingsHex("05011900")); // Sunday is 0
    ASSERT_TRUE(p.Lib.Write_Time(Local, p.Port, 1, Dt(2025, 1, 5, 13, 14, 15)));
    EXPECT_EQ(p.Last(P::Cmd_Write_Time), SettingsHex("0D0E0F"));

    // Forgets the earlier single writes, so that the list below holds only what the combined call
    // sends.
    p.Sim.ClearRequests();
    ASSERT_TRUE(p.Lib.Write_Date_Time(Local, p.Port, 1, Dt(2026, 12, 14, 9, 8, 7)));
    // The whole sequence is compared in order, so an added, dropped or reordered request fails
    // here.
    EXPECT_EQ(p.Commands(), (QList<int>{70, 70, 48, 70, 50}));
    EXPECT_EQ(p.Last(P::Cmd_Write_Date), SettingsHex("0E0C1A01"));
    EXPECT_EQ(p.Last(P::Cmd_Write_Time), SettingsHex("090807"));

    p.Sim.ClearRequests();
    TDateTime at = 0, date = 0, time = 0;
    ASSERT_TRUE(p.Lib.Read_Date_Time(Local, p.Port, 1, at));
    EXPECT_EQ(p.Commands(), (QList<int>{70, 70, 49, 70, 51}));
    EXPECT_DOUBLE_EQ(at, Dt(2026, 12, 14, 9, 8, 7));
    ASSERT_TRUE(p.Lib.Read_Date(Local, p.Port, 1, date));
    ASSERT_TRUE(p.Lib.Read_Time(Local, p.Port, 1, time));
    EXPECT_DOUBLE_EQ(date, Dt(2026, 12, 14));
    // A time read alone sits on 30 December 1899, day zero of TDateTime, so it is a bare fraction
    // of a day.
    EXPECT_DOUBLE_EQ(time, Dt(1899, 12, 30, 9, 8, 7));

    // a clock the panel lost gives no date rather than an exception
    PanelSimSettings s = p.Sim.Settings();
    s.Override_Command = P::Cmd_Read_Date;
    // Taken in the order of the write form, this is day 0, month 0, year 25, which is no calendar
    // date.
    s.Override_Data = SettingsHex("000019");
    p.Sim.SetSettings(s);
    EXPECT_FALSE(p.Lib.Read_Date(Local, p.Port, 1, date));
    // date held 14 December 2026 from the read above, so 0 shows that the failed read cleared it.
    EXPECT_EQ(date, 0);
    // Only the date reply is overridden, yet the combined read fails as a whole and does not
    // return the time alone.
    EXPECT_FALSE(p.Lib.Read_Date_Time(Local, p.Port, 1, at));
    EXPECT_EQ(at, 0);
}

TEST(PanelSettingsCommands, OptionsWordAndCardLayoutNeedTheirWholeReply)
{
    Panel p(1002);
    Lib::TDeviceOptions o;
    o.Clear();
    o.TimeSync_Mode = true;
    o.Restart_Time = tarnZaman::MinToTime(1439);
    o.Card_Data_Read_Enable = true;
    ASSERT_TRUE(p.Lib.Write_Device_Options(Local, p.Port, 1, o));
    // 1439 minutes (23:59) shifted left by six is 0x167C0; with bits 2 and 20 set, 0x100004, the
    // word is 0x001167C4.
    EXPECT_EQ(p.Last(P::Cmd_Write_Device_Options), SettingsHex("0011 67C4"));
    Lib::TDeviceOptions back;
    back.Clear();
    ASSERT_TRUE(p.Lib.Read_Device_Options(Local, p.Port, 1, back));
    EXPECT_EQ(back.Encode(), o.Encode());

    ASSERT_TRUE(p.Lib.Write_Mifare_Card_Settings(Local, p.Port, 1, 0xAB123456, 7, 9));
    // Only the low 24 bits of the application number travel, so the AB is dropped. The file and
    // sector bytes follow, then three zero bytes that fill the block to eight.
    EXPECT_EQ(p.Last(P::Cmd_Write_Mifare_Card_Settings), SettingsHex("1234560709000000"));
    uint32_t app = 0;
    uint8_t file = 0, sector = 0;
    ASSERT_TRUE(p.Lib.Read_Mifare_Card_Settings(Local, p.Port, 1, app, file, sector));
    EXPECT_EQ(app, 0x123456u);
    EXPECT_EQ(file, 7);
    EXPECT_EQ(sector, 9);

    Lib::TDeviceOptions kept = back;
    PanelSimSettings s = p.Sim.Settings();
    s.Override_Command = P::Cmd_Read_Device_Options;
    // Three bytes where the word needs four. Unlike the plain numbers, which accept short replies,
    // this read must fail and, unlike the date, leave its output as it was. With all bits set, a
    // partly decoded reply would show up in the comparison.
    s.Override_Data = SettingsHex("FFFFFF");
    p.Sim.SetSettings(s);
    EXPECT_FALSE(p.Lib.Read_Device_Options(Local, p.Port, 1, back));
    EXPECT_EQ(back.Encode(), kept.Encode());
    s.Override_Command = P::Cmd_Read_Mifare_Card_Settings;
    // One byte short of the eight-byte layout. Setting it replaces the options override, as the
    // settings hold one override at a time.
    s.Override_Data = SettingsHex("FFFFFFFFFFFFFF");
    p.Sim.SetSettings(s);
    EXPECT_FALSE(p.Lib.Read_Mifare_Card_Settings(Local, p.Port, 1, app, file, sector));
    EXPECT_EQ(app, 0x123456u);
    EXPECT_EQ(sector, 9);
}

TEST(PanelSettingsCommands, EventRecordingMaskTravelsAsEightBytes)
{
    Panel p(1002);
    TPDeviceLib::TLogLib::TLogEventOptions o;
    o.Set_Option(TPDeviceLib::TLogLib::pleAccessSuccessful, false);
    o.Set_Option(TPDeviceLib::TLogLib::plePassedWithPassword, false);
    ASSERT_TRUE(p.Lib.Write_Log_Event_Options(Local, p.Port, 1, &o));
    // A new options object has every event on, and switching two off clears bits 0 and 50: the
    // last byte becomes FE and the second FB.
    EXPECT_EQ(p.Last(P::Cmd_Write_Log_Event_Options), SettingsHex("FFFBFFFFFFFFFFFE"));
    // Starts with every event on, so a read that changed nothing would not match o.
    TPDeviceLib::TLogLib::TLogEventOptions back;
    ASSERT_TRUE(p.Lib.Read_Log_Event_Options(Local, p.Port, 1, &back));
    EXPECT_EQ(back.Encode(), o.Encode());
}

TEST(PanelSettingsCommands, DefaultKeyIsPaddedToSixBytes)
{
    // Short keys are filled with zero bytes in front, so ABCD gets four of them. A key longer than
    // six bytes is sent whole, not cut.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ABCD", "00000000ABCD"}, {"", "000000000000"}, {"A0A1A2A3A4A5", "A0A1A2A3A4A5"},
        {"0102030405060708", "0102030405060708"}};
    Panel p(1002);
    for (const auto& [key, sent] : cases) {
        // Held in a variable because begin and end must come from the same array.
        const QByteArray k = SettingsHex(key);
        ASSERT_TRUE(p.Lib.Write_Default_Key(Local, p.Port, 1, TBytes(k.begin(), k.end()))) << key;
        EXPECT_EQ(p.Last(P::Cmd_Write_Default_Key).toHex(), SettingsHex(sent).toHex()) << key;
    }
}

TEST(PanelSettingsCommands, PasswordBlocksCarryThePasswordsWithTheClock)
{
    // wall clock fixed, steady clock real: the link's waits must still run out
    QElapsedTimer steady;
    steady.start();
    const TDateTime now = tarnZaman::EncodeDateTime(2026, 12, 14, 8, 30, 0, 250);
    tarnZaman::SetClock([now] { return now; }, [&steady] { return steady.elapsed() + 1000; });
    struct Restore
    {
        // Runs on an early return from an ASSERT too. Being declared after steady and before the
        // panel, it is destroyed after the panel and before steady, so the clock lambda never
        // outlives the timer it refers to.
        ~Restore() { tarnZaman::SetClock({}, {}); }
    } restore;

    Panel p(1002);
    ASSERT_TRUE(p.Lib.Change_Password(Local, p.Port, 1, 0x1111, 0x2222));
    const QByteArray sent = p.Last(P::Cmd_Change_Password);
    // Must be an ASSERT: the loop slices up to byte 32 and would run past the end of a shorter
    // payload.
    ASSERT_EQ(sent.size(), 32);
    const uint64_t ms = uint64_t(tarnZaman::DateTimeToMilliSecond(now, false));
    // Each password has its own 16-byte block, the first at offset 0 and the second at 16, and
    // both are paired with the same clock value.
    for (const auto& [offset, password] : {std::pair{0, 0x1111ull}, std::pair{16, 0x2222ull}}) {
        uint64_t a = password, b = ms;
        tarnCrypto::Crypto(a, b);
        TBytes expected = tarnBytes::Sayisal_Veri(int64_t(a), 8, false);
        tarnBytes::AddBytes(expected, tarnBytes::Sayisal_Veri(int64_t(b), 8, false));
        EXPECT_EQ(ToHexText(TBytes(sent.begin() + offset, sent.begin() + offset + 16)), ToHexText(expected));
    }
    EXPECT_EQ(p.Sim.Settings().Password_Blocks, sent);
}

// A panel that turns a command away fails it, and a read leaves its output cleared.
TEST(PanelSettingsCommands, RefusedCommandsFailAndClearTheirOutputs)
{
    Panel p(1002);
    p.Sim.SetCipher(true);
    p.Sim.SetKey(0x5555); // the station holds key 0: every enciphered request is refused
    // The outputs start with values other than their cleared ones, so a read that left them
    // untouched is caught below.
    uint32_t baud = 7;
    uint64_t card = 7;
    bool flag = true;
    QString text = QStringLiteral("x");
    TDateTime date = 7;
    EXPECT_FALSE(p.Lib.Read_Baudrate(Local, p.Port, 1, baud));
    EXPECT_FALSE(p.Lib.Read_Presentation_Card(Local, p.Port, 1, card));
    EXPECT_FALSE(p.Lib.Read_TimeSync_Mode(Local, p.Port, 1, flag));
    EXPECT_FALSE(p.Lib.Read_Device_Type(Local, p.Port, 1, text));
    EXPECT_FALSE(p.Lib.Read_Date(Local, p.Port, 1, date));
    EXPECT_EQ(baud, 0u);
    EXPECT_EQ(card, 0u);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(date, 0);
    EXPECT_FALSE(p.Lib.Write_Baudrate(Local, p.Port, 1, 9600));
    // Must directly follow the refused write, as a later command would bring its own reply.
    EXPECT_EQ(p.Lib.ResponseCmd(), P::Reply_Cipher_Required);
    // The refused write did not reach the setting.
    EXPECT_EQ(p.Sim.Settings().Baudrate, 115200u);

    // with the key agreed the same commands go through enciphered
    p.Lib.SetPassword(QString());
    p.Sim.SetKey(0);
    ASSERT_TRUE(p.Lib.Write_Baudrate(Local, p.Port, 1, 9600));
    // Success alone would not show that the request went out enciphered.
    EXPECT_TRUE(p.Requests(P::Cmd_Write_Baudrate).last().Enciphered);
    ASSERT_TRUE(p.Lib.Read_Baudrate(Local, p.Port, 1, baud));
    EXPECT_EQ(baud, 9600u);
}
