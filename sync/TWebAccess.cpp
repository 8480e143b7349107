/*
 * Turns one terminal request into Http_Params and later turns the handler's lines into the reply
 * text. Parse picks the form the request came in: a multipart body with one part per field, a
 * block of name=value pairs, or plain parameters. Each of these ends in Set_Field, which converts
 * a value by its position in kFields. A caller runs Parse first, then CheckSessionId on the number
 * of the session text, then adds lines and calls BuildReply, which echoes the session id Parse
 * stored. Input that cannot be read ends as zero, empty or default fields, not as an error.
 */
#include "sync/TWebAccess.h"

#include "core/Ansi.h"
#include "core/tarnCrypto.h"
#include "core/tarnZaman.h"
#include "sync/TTarnHTTPFormData.h"
#include "sync/WebProtocol.h"

#include <QSet>

#include <array>
#include <limits>

namespace {

// Long names the field among request parameters and inside a block; Short names it as a part of a
// multipart form.
struct TWebField
{
    const char* Long;
    const char* Short;
};

// In this order: Reader_Count is known before Sensors, Data_Count before Data.
constexpr std::array<TWebField, 21> kFields = {{
    {"Session_Id", "SA"},         {"Message_Type", "MT"},   {"Completed_Type", "CT"},
    {"Process_Id", "PI"},         {"Device_Id", "DI"},      {"Reader_Num", "RN"},
    {"Reader_Count", "RC"},       {"Card_Id", "CI"},        {"Password", "PW"},
    {"Registration_Number", "RG"}, {"User_Count", "UC"},    {"Log_Count", "LC"},
    {"Log_Event", "LE"},          {"Log_Time", "LT"},       {"Data_Count", "DC"},
    {"Data", "DT"},               {"Group_Access_Zones", "GA"}, {"Sensors", "SN"},
    {"Screen_Model", "SM"},       {"Screen_Width", "SW"},   {"Screen_Height", "SH"},
}};

// Positions in kFields: Set_Field gets the loop index over that table and switches on these
// values, so an entry added or moved there needs the same change here.
enum {
    fSession_Id, fMessage_Type, fCompleted_Type, fProcess_Id, fDevice_Id, fReader_Num, fReader_Count, fCard_Id,
    fPassword, fRegistration_Number, fUser_Count, fLog_Count, fLog_Event, fLog_Time, fData_Count, fData,
    fGroup_Access_Zones, fSensors, fScreen_Model, fScreen_Width, fScreen_Height
};

// Characters of code 32 or less off both ends.
QByteArray trimmed(const QByteArray& S)
{
    qsizetype from = 0, to = S.size();
    // The cast matters where char is signed: a letter such as 0xFE would otherwise be negative,
    // count as below 32 and be cut off.
    while (from < to && uint8_t(S[from]) <= 32)
        ++from;
    while (to > from && uint8_t(S[to - 1]) <= 32)
        --to;
    return S.mid(from, to - from);
}

bool isDigit(char C) { return C >= '0' && C <= '9'; }

// Digits only, into Value; false on anything else or above Max.
bool readDigits(const QByteArray& S, qsizetype From, uint64_t Max, uint64_t& Value)
{
    if (From >= S.size())
        return false;
    Value = 0;
    for (qsizetype i = From; i < S.size(); ++i) {
        if (!isDigit(S[i]))
            return false;
        const uint64_t d = uint64_t(S[i] - '0');
        // Tested before multiplying, so that Value can neither pass Max nor wrap. With Max 255, 25
        // followed by 5 passes because (255 - 5) / 10 is 25, while 25 followed by 6 fails against
        // 24.
        if (Value > (Max - d) / 10)
            return false;
        Value = Value * 10 + d;
    }
    return true;
}

// Moves bit i of B to position Bits[i]: if Bits[0] is 3, 0x01 becomes 0x08. Bits has to hold each
// of 0 to 7 once, or two bits land on one place and the byte cannot be restored.
uint8_t permute(uint8_t B, const std::array<uint8_t, 8>& Bits)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (B & (1u << i))
            r |= uint8_t(1u << Bits[size_t(i)]);
    return r;
}

// Repeats the key every eight bytes, lowest byte first: for 0x1122334455667788 index 0 gives 0x88
// and index 9 gives 0x77.
uint8_t keyByte(uint64_t Key, size_t I) { return uint8_t(Key >> (8 * (I % 8))); }

int hexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// The first match wins when a name is repeated. The result points into Params, so it holds only
// while Params lives unchanged.
const QByteArray* findParam(const TWebAccess::TParams& Params, const QByteArray& Name)
{
    for (const auto& [name, value] : Params)
        if (TTarnHTTPFormData::SameName(trimmed(name), Name))
            return &value;
    return nullptr;
}

} // namespace

TWebAccess::TWebAccess(const QString& Key, bool Encrypted)
    : FKey(tarnCrypto::Convert_ASCII_To_UInt64(Key)), FEncrypted(Encrypted)
{
}

// ---------------------------------------------------------------- numbers and fields

int64_t TWebAccess::Read_Signed(const QByteArray& Text, int64_t Min, int64_t Max)
{
    const QByteArray s = trimmed(Text);
    const bool negative = s.startsWith('-');
    const qsizetype from = s.startsWith('-') || s.startsWith('+') ? 1 : 0;
    uint64_t v = 0;
    // The largest magnitude accepted. Min + 1 is negated instead of Min because -INT64_MIN does
    // not fit an int64_t; for INT32_MIN this gives 2147483647 + 1 = 2147483648.
    const uint64_t limit = negative ? uint64_t(-(Min + 1)) + 1 : uint64_t(Max);
    if ((negative && Min >= 0) || !readDigits(s, from, limit, v))
        return 0;
    // Negated in unsigned arithmetic, which reaches INT64_MIN without a signed overflow.
    return negative ? int64_t(0 - v) : int64_t(v);
}

uint64_t TWebAccess::Read_Unsigned(const QByteArray& Text, uint64_t Max)
{
    const QByteArray s = trimmed(Text);
    uint64_t v = 0;
    // Only a plus sign is skipped, so "-5" fails on its first character and reads 0. With Max 255,
    // "256" also reads 0 instead of being cut to its low byte.
    return readDigits(s, s.startsWith('+') ? 1 : 0, Max, v) ? v : 0;
}

uint64_t TWebAccess::Session_Number(const QString& Session_Id)
{
    // The whole 64-bit range is allowed because the upper half carries the check value that
    // CheckSessionId compares.
    return Read_Unsigned(QByteArray(Session_Id.toLatin1()), std::numeric_limits<uint64_t>::max());
}

TDateTime TWebAccess::Decode_Log_Time(const QByteArray& Text)
{
    std::array<int, 6> parts = {2000, 1, 1, 0, 0, 0};
    size_t n = 0;
    bool valid = true;
    // Whatever is not a digit only separates the numbers. "2024-3-5 14:07" fills 2024, 3, 5, 14
    // and 7 and leaves the seconds at 0; text after the sixth number is ignored.
    for (qsizetype i = 0; i < Text.size() && n < parts.size();) {
        if (!isDigit(Text[i])) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < Text.size() && isDigit(Text[j]))
            ++j;
        uint64_t v = 0;
        // A run above 99999, such as an undivided 20240305, makes the whole text invalid, and the
        // result falls back to 1 Jan 2000.
        if (!readDigits(Text.mid(i, j - i), 0, 99999, v))
            valid = false;
        parts[n++] = int(v);
        i = j;
    }
    TDateTime r = 0;
    if (valid && tarnZaman::TryEncodeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0, r))
        return r;
    return tarnZaman::EncodeDateTime(2000, 1, 1);
}

void TWebAccess::Decode_Group_Access_Zones(const QByteArray& Text, TGroupAccessZones& Zones)
{
    Zones = TGroupAccessZones();
    const QList<QByteArray> items = Text.split(',');
    const auto number = [&](qsizetype I) -> uint32_t {
        return I < items.size() ? uint32_t(Read_Unsigned(items[I], 0xFFFFFFFFu)) : 0;
    };
    Zones.Enable = !items.isEmpty() && Read_Unsigned(items[0], std::numeric_limits<uint64_t>::max()) != 0;
    for (int z = 0; z < TGroupAccessZones::Count; ++z) {
        TGroupAccessZone& zone = Zones.Get_Zone(z);
        // Item 0 is the flag, so zone z starts at item 1 + 3 * z. "1,7,50,12" enables the zones
        // and gives zone 0 group 7, capacity 50 and count 12; the others stay 0.
        zone.Group_Id = number(1 + 3 * z);
        zone.Capacity = number(2 + 3 * z);
        zone.AccessCount = number(3 + 3 * z);
    }
}

void TWebAccess::Decode_Sensors(int64_t Value, int32_t Reader_Count, TSensorSignals& Signals)
{
    // The number arrives as signed decimal, so a message with bit 63 set is a negative one. The
    // unsigned copy turns the shifts into plain bit picks.
    const uint64_t v = uint64_t(Value);
    const auto bit = [v](int B) { return ((v >> B) & 1u) != 0; };
    Signals = TSensorSignals();
    Signals.EmergencyExit = bit(63);
    Signals.Fire = bit(62);
    Signals.Alarm = bit(61);
    Signals.TamperSwitch = bit(60);
    Signals.ExtraSensor1 = bit(59);
    Signals.ExtraSensor2 = bit(58);
    // Reader 1 takes bits 57, 56 and 55, reader 16 bits 12, 11 and 10. The clamp keeps shifts and
    // indexes within that range and reads a negative count as no readers.
    const int readers = std::clamp<int32_t>(Reader_Count, 0, 16);
    for (int r = 1; r <= readers; ++r) {
        auto& reader = Signals.Readers[size_t(r - 1)];
        reader.Sensor1 = bit(60 - 3 * r);
        reader.Sensor2 = bit(59 - 3 * r);
        reader.Exit = bit(58 - 3 * r);
    }
}

void TWebAccess::Set_Field(int Index, const QByteArray& Value, bool Short_Form)
{
    THttpParams& p = Http_Params;
    const auto i32 = [&] { return int32_t(Read_Signed(Value, INT32_MIN, INT32_MAX)); };
    const auto i64 = [&] { return Read_Signed(Value, INT64_MIN, INT64_MAX); };
    const auto u8 = [&] { return uint8_t(Read_Unsigned(Value, 0xFF)); };
    const auto u64 = [&] { return Read_Unsigned(Value, std::numeric_limits<uint64_t>::max()); };
    switch (Index) {
    case fSession_Id: p.Session_Id = Ansi::Decode(Value); break;
    case fMessage_Type: p.Message_Type = u8(); break;
    case fCompleted_Type: p.Completed_Type = u8(); break;
    case fProcess_Id: p.Process_Id = i32(); break;
    case fDevice_Id: p.Device_Id = i32(); break;
    case fReader_Num: p.Reader_Num = i32(); break;
    case fReader_Count: p.Reader_Count = i32(); break;
    case fCard_Id: p.Card_Id = i64(); break;
    case fPassword: p.Password = i64(); break;
    case fRegistration_Number: p.Registration_Number = i64(); break;
    case fUser_Count: p.User_Count = u64(); break;
    case fLog_Count: p.Log_Count = u64(); break;
    case fLog_Event: p.Log_Event = u8(); break;
    case fLog_Time: p.Log_Time = Decode_Log_Time(Value); break;
    case fData_Count: p.Data_Count = i32(); break;
    case fData:
        // A multipart value has its own end, so all its bytes are kept. In the other forms
        // Data_Count, set earlier in the same pass, decides, bounded by what arrived: 10 announced
        // with 4 present keeps 4, and a negative count keeps none.
        if (Short_Form)
            p.Data.assign(Value.begin(), Value.end());
        else
            p.Data.assign(Value.begin(), Value.begin() + std::clamp<qsizetype>(p.Data_Count, 0, Value.size()));
        break;
    case fGroup_Access_Zones: Decode_Group_Access_Zones(Value, p.Group_Access_Zones); break;
    case fSensors: Decode_Sensors(i64(), p.Reader_Count, p.Sensors); break;
    case fScreen_Model: p.Screen_Model = u8(); break;
    case fScreen_Width: p.Screen_Width = i32(); break;
    case fScreen_Height: p.Screen_Height = i32(); break;
    default: break;
    }
}

// ---------------------------------------------------------------- reading a request

void TWebAccess::Collect_Extras(const TParams& Params)
{
    // Names compare without regard to case: each is kept lower-cased, once.
    QSet<QByteArray> seen;
    seen.reserve(qsizetype(kFields.size() + Params.size() + 1));
    seen.insert("b");
    for (const TWebField& f : kFields)
        seen.insert(QByteArray(f.Long).toLower());
    auto& extras = Http_Params.Extra_Params;
    for (const auto& [rawName, value] : Params) {
        const QByteArray name = trimmed(rawName);
        if (name.isEmpty())
            continue;
        const qsizetype before = seen.size();
        seen.insert(name.toLower());
        // The set grows only for a new name, so known long names, "b" and repeats are left out,
        // and a repeated name keeps its first value.
        if (seen.size() > before)
            extras.emplace_back(name, value);
    }
}

void TWebAccess::Read_Long_Names(const TParams& Params)
{
    // Every field is read, a missing one as empty: a passage without its time is dated
    // 1 Jan 2000 as in the short-key form.
    static const QByteArray none;
    for (size_t i = 0; i < kFields.size(); ++i) {
        const QByteArray* v = findParam(Params, kFields[i].Long);
        Set_Field(int(i), v ? *v : none, false);
    }
}

void TWebAccess::Read_Block(QByteArray Block, bool Decipher)
{
    if (Decipher && FEncrypted) {
        // A block that cannot be deciphered becomes empty: the loop below finds no pair, each
        // field is set from an empty value, and the session test then fails.
        const TBytes plain = Decrypt_Request(Block, FKey);
        Block = QByteArray(reinterpret_cast<const char*>(plain.data()), qsizetype(plain.size()));
    }
    TParams pairs;
    for (qsizetype from = 0; from <= Block.size();) {
        qsizetype to = Block.indexOf('&', from);
        if (to < 0)
            to = Block.size();
        const QByteArray piece = Block.mid(from, to - from);
        from = to + 1;
        // Only the first equals sign divides, so "Data=a=b" has the value "a=b". A piece without
        // one is a name with an empty value.
        const qsizetype eq = piece.indexOf('=');
        const QByteArray name = trimmed(eq < 0 ? piece : piece.left(eq));
        if (name.isEmpty())
            continue;
        // Leaves before any field is set, so a block with too many pairs is not read in part.
        if (pairs.size() == Max_Params)
            return;
        pairs.emplace_back(name, eq < 0 ? QByteArray() : piece.mid(eq + 1));
    }
    Read_Long_Names(pairs);
}

void TWebAccess::Parse(const QString& Method, const TParams& Params, const QByteArray* Post_Stream)
{
    // Starts from a blank record, so that the early returns below leave nothing of a previous
    // request behind.
    Http_Params = THttpParams();
    if (Params.size() > Max_Params)
        return;
    Collect_Extras(Params);
    const QByteArray method = trimmed(Method.toLatin1()).toUpper();
    // With the cipher on, only enciphered forms are read: plain long names are left
    // unread, so their empty session id is refused.
    if (method == "POST") {
        if (!Post_Stream) {
            // Without a body stream the form is already among Params, and its block goes by this
            // name instead of "b".
            if (const QByteArray* block = findParam(Params, "b_urlencoded"))
                Read_Block(*block, true);
            else if (!FEncrypted)
                Read_Long_Names(Params);
            return;
        }
        const TTarnHTTPFormData form(*Post_Stream, Max_Params);
        if (form.Over_Limit())
            return;
        if (form.Has("b")) {
            Read_Block(form.Value("b"), true);
            return;
        }
        for (size_t i = 0; i < kFields.size(); ++i) {
            QByteArray v = form.Value(kFields[i].Short);
            // Each part is enciphered on its own. A missing part deciphers to nothing and sets its
            // field from an empty value, so the session id cannot be left out.
            if (FEncrypted) {
                const TBytes plain = Decrypt_Request(v, FKey);
                v = QByteArray(reinterpret_cast<const char*>(plain.data()), qsizetype(plain.size()));
            }
            Set_Field(int(i), v, true);
        }
        return;
    }
    if (const QByteArray* block = findParam(Params, "b"))
        Read_Block(*block, true);
    else if (findParam(Params, "Session_Id") && !FEncrypted)
        Read_Long_Names(Params);
}

// ---------------------------------------------------------------- session id and reply

bool TWebAccess::CheckSessionId(uint64_t Id) const
{
    // Session_Number gives 0 for text that is no number, so 0 is refused before the check is
    // worked out.
    if (Id == 0)
        return false;
    uint32_t check = 0;
    for (int k = 0; k < 4; ++k) {
        // Check byte k is byte k of the lower half XOR the next one, the last wrapping round to
        // the first, XOR the mask. Lower bytes 01 02 03 04, lowest first, give 03 01 07 05 before
        // the mask.
        const uint8_t b = uint8_t(Id >> (8 * k)) ^ uint8_t(Id >> (8 * ((k + 1) % 4))) ^ WebProtocol::Session_Mask[size_t(k)];
        check |= uint32_t(b) << (8 * k);
    }
    return check == uint32_t(Id >> 32);
}

void TWebAccess::BuildReply(bool Cancel, QString& Text) const
{
    const QString& id = Http_Params.Session_Id;
    QStringList lines{"<Session_Id>" + id + "</>"};
    // A cancelled reply drops the lines collected by Add_Line and carries only the session id,
    // twice.
    if (Cancel)
        lines << "<Cancel_Process>" + id + "</>";
    else
        lines << "{" << FLines << "}";
    Text = lines.join(QString::fromLatin1(WebProtocol::Line_Break));
    if (FEncrypted) {
        const TBytes sealed = Encrypt_Reply(Ansi::Encode(Text), FKey, Reply_Salt());
        // Hex digits pass unchanged through the caller's later conversion of Text to ANSI, which
        // raw enciphered bytes need not.
        Text = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(sealed.data()), qsizetype(sealed.size())).toHex().toUpper());
    }
}

// ---------------------------------------------------------------- ciphers

TBytes TWebAccess::Decrypt_Request(const QByteArray& Hex, uint64_t Key)
{
    QByteArray hex = trimmed(Hex);
    // The salt is read from b[0] further down, so Request_Min_Hex has to stay above zero.
    if (hex.size() < WebProtocol::Request_Min_Hex)
        return {};
    // An odd count is taken as a lost leading zero: "ABC" is read as 0A BC.
    if (hex.size() % 2)
        hex.prepend('0');
    TBytes b(size_t(hex.size() / 2));
    for (size_t i = 0; i < b.size(); ++i) {
        const int hi = hexDigit(hex[qsizetype(2 * i)]), lo = hexDigit(hex[qsizetype(2 * i + 1)]);
        if (hi < 0 || lo < 0)
            return {};
        b[i] = uint8_t(hi * 16 + lo);
    }
    // The bit order and the complement cover the salt byte too, so they come off before the salt
    // can be read.
    for (uint8_t& x : b)
        x = uint8_t(~permute(x, WebProtocol::Request_Bits));
    const uint8_t salt = b[0];
    TBytes out(b.begin() + 1, b.end());
    for (uint8_t& x : out)
        x ^= salt;
    // Runs from the end because each byte needs its already restored neighbour: 1, 2, 4 becomes 7,
    // 6, 4. Going upwards would combine neighbouring pairs only.
    for (size_t i = out.size(); i-- > 1;)
        out[i - 1] ^= out[i];
    for (size_t i = 0; i < out.size(); ++i)
        out[i] ^= keyByte(Key, i);
    // Swaps the odd bits of the first byte of a pair with the even bits of the second: FF 00
    // becomes 55 55. It follows the key step, since moved bits would meet the wrong key bits; a
    // last byte without a partner stays as it is.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        const uint8_t a = out[i], c = out[i + 1];
        out[i] = uint8_t((a & 0x55) | ((c & 0x55) << 1));
        out[i + 1] = uint8_t((c & 0xAA) | ((a & 0xAA) >> 1));
    }
    return out;
}

TBytes TWebAccess::Encrypt_Reply(const TBytes& Plain, uint64_t Key, uint8_t Salt)
{
    TBytes out(Plain.size() + 1);
    out[0] = Salt;
    // The key index counts plain bytes, not output bytes, so the salt in front does not shift the
    // key. An empty text still gives one byte.
    for (size_t i = 0; i < Plain.size(); ++i)
        out[i + 1] = uint8_t(Plain[i] ^ keyByte(Key, i) ^ WebProtocol::Reply_Fixed_Byte ^ Salt);
    // Covers the salt as well, so the receiver undoes this step first and then finds the salt in
    // byte 0.
    for (uint8_t& x : out)
        x = uint8_t(~permute(x, WebProtocol::Reply_Bits));
    return out;
}

uint8_t TWebAccess::Reply_Salt()
{
    int y, mo, d, h, mi, s, ms;
    tarnZaman::DecodeDateTime(tarnZaman::Now(), y, mo, d, h, mi, s, ms);
    // The remainder runs from 0 to Salt_Span - 1, so Salt_Min + Salt_Span - 1 has to fit a byte or
    // the cast wraps it.
    return uint8_t(WebProtocol::Salt_Min + ms % WebProtocol::Salt_Span);
}

// ---------------------------------------------------------------- trace

void TWebAccess::Dump(QStringList& Lines) const
{
    const THttpParams& p = Http_Params;
    Lines << "Session_Id=" + p.Session_Id << "Message_Type=" + QString::number(p.Message_Type)
          << "Completed_Type=" + QString::number(p.Completed_Type) << "Process_Id=" + QString::number(p.Process_Id)
          << "Device_Id=" + QString::number(p.Device_Id) << "Reader_Num=" + QString::number(p.Reader_Num)
          << "Reader_Count=" + QString::number(p.Reader_Count) << "Card_Id=" + QString::number(p.Card_Id)
          << QStringLiteral("Password=****")
          << "Registration_Number=" + QString::number(p.Registration_Number)
          << "User_Count=" + QString::number(p.User_Count) << "Log_Count=" + QString::number(p.Log_Count)
          << "Log_Event=" + QString::number(p.Log_Event)
          << "Log_Time=" + tarnZaman::ToQDateTime(p.Log_Time).toString("yyyy-MM-dd HH:mm:ss")
          << "Data_Count=" + QString::number(p.Data_Count)
          << "Data=" + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p.Data.data()),
                                                      qsizetype(p.Data.size())).toHex());
    QString zones = "Group_Access_Zones=" + QString::number(p.Group_Access_Zones.Enable ? 1 : 0);
    for (const TGroupAccessZone& z : p.Group_Access_Zones.Zones)
        zones += QString(",%1/%2/%3").arg(z.Group_Id).arg(z.Capacity).arg(z.AccessCount);
    Lines << zones;
    const TSensorSignals& s = p.Sensors;
    // One digit per flag in the order of bits 63 to 58, so a fire signal alone prints 010000. A
    // group of three follows for each entry of Readers, not just for the Reader_Count reported.
    QString sensors = QString("Sensors=%1%2%3%4%5%6")
                          .arg(int(s.EmergencyExit)).arg(int(s.Fire)).arg(int(s.Alarm))
                          .arg(int(s.TamperSwitch)).arg(int(s.ExtraSensor1)).arg(int(s.ExtraSensor2));
    for (const auto& r : s.Readers)
        sensors += QString(" %1%2%3").arg(int(r.Sensor1)).arg(int(r.Sensor2)).arg(int(r.Exit));
    Lines << sensors << "Screen_Model=" + QString::number(p.Screen_Model)
          << "Screen_Width=" + QString::number(p.Screen_Width) << "Screen_Height=" + QString::number(p.Screen_Height);
    for (const auto& [name, value] : p.Extra_Params)
        Lines << Ansi::Decode(name) + "=" + Ansi::Decode(value);
}
