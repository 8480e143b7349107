/*
 * Keeps the simulated panel's users, event log, relay programs, access tables and group zones, and
 * translates them to and from the panel's wire records. The record layouts depend on the version,
 * property bits and sizes in the facts, so the size functions, encoders and decoder have to change
 * together. Answer takes the lock once and dispatches; Upload and ZoneBlock run under that lock
 * and take none themselves. The remaining accessors lock for themselves and hand out copies. Log
 * records stay stored after being read, and a pointer separates those handed out from those still
 * waiting.
 */
#include "tools/panel-sim/PanelSimStores.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"
#include "panel/PanelProtocol.h"

#include <QDateTime>
#include <algorithm>

namespace {
// Leads a user upload from 990 on, and is the whole payload of a user read at every version.
constexpr uint32_t Format_Tag = 0x20191001;

bool HasLifetime(const PanelSimFacts& f) { return f.System_Properties & 2; }
bool HasNames(const PanelSimFacts& f) { return f.Device_Version >= 990 && (f.System_Properties & 8); }
// Used by the size calculation, the encoder and the decoder alike, which keeps the fields after
// the password aligned.
int PasswordSize(uint32_t v) { return v < 900 ? 2 : v < 990 ? 4 : 8; }
// Below 900 a user record has no reader blocks; the anti-passback states travel in one 16-bit word
// instead.
int Readers(const PanelSimFacts& f) { return f.Device_Version >= 900 ? int(f.Reader_Count) : 0; }

// Low byte first, unlike PutBE: 0x1234 in two bytes goes out as 34 12.
void PutLE(QByteArray& out, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char(uint8_t(v >> (8 * i))));
}

// Walks from the last byte down to rebuild a low-byte-first number. The range is not checked here,
// so the caller must have made sure that the bytes are there.
uint64_t GetLE(const QByteArray& in, int pos, int size)
{
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(in[pos + i]);
    return v;
}

uint32_t BatchLimit(const PanelSimFacts& f)
{
    if (f.Device_Version >= 792)
        return f.Adding_User_Count;
    if (f.Device_Version >= 790)
        return 100;
    // 17 is the user write size below 800, so this gives 29 records, or 493 bytes.
    return 500 / 17;
}

// Offsets inside one reader's rights block.
struct ReaderLayout
{
    // From 990 with lifetime data this is 20 + 9 = 29, which puts the status at 35 and the last
    // access at 37 to 40 in a block of 43 bytes. At 900 without lifetime data the three are 0, 5
    // and 7, in 11 bytes.
    int L = 0;      // daily limit; the count follows
    int Status = 0; // its low byte
    int Last = 0;
    bool Periods = false, Lifetime = false;
    explicit ReaderLayout(const PanelSimFacts& f)
    {
        Periods = f.Device_Version >= 990;
        Lifetime = HasLifetime(f);
        L = (Periods ? 20 : 0) + (Lifetime ? 9 : 0);
        // The field in front of the status grows from one byte to two at 960, which moves the
        // status and everything after it.
        const int s = f.Device_Version >= 960 ? 2 : 1;
        Status = L + 4 + s;
        Last = L + 5 + s + 1;
    }
};

// Needs a version of 900 or more, because the block size is 0 below that. Both callers loop up to
// Readers(f), which is 0 for those versions, so they never get here with one.
QByteArray NewReaderBlock(const PanelSimFacts& f)
{
    QByteArray b(PanelSimStores::ReaderBlockSize(f), 0);
    const ReaderLayout at(f);
    b[at.L + 2] = char(0xFF);
    b[at.L + 3] = char(0xFF);
    b[at.L + 4] = char(0xFF);
    // Bits 2 and 3 hold the anti-passback state and bits 0 and 1 the direction, which starts at 0.
    b[at.Status] = char(2 << 2); // anti-passback unknown
    // Stored high byte first, as 01 E2 85 00, unlike the low-byte-first relay mask of the user
    // record.
    for (int i = 0; i < 4; ++i)
        b[at.Last + i] = char(uint8_t(31622400u >> (24 - 8 * i)));
    return b;
}
}

// Must agree with the offsets in ReaderLayout. Up to the end of the last access a block needs 11
// bytes below 960 and 12 from there on, where two more bytes follow.
int PanelSimStores::ReaderBlockSize(const PanelSimFacts& f)
{
    const uint32_t v = f.Device_Version;
    if (v < 900)
        return 0;
    return (v < 960 ? 11 : 14) + (v >= 990 ? 20 : 0) + (HasLifetime(f) ? 9 : 0);
}

// Exact length of one uploaded user, and DecodeUser has to consume the same fields. Version 790
// gives 8 + 1 + 2 + 4 + 2 = 17. Version 990 with names, lifetime data and 16 readers gives 90 + 16
// * 43 = 778.
int PanelSimStores::UserWriteSize(const PanelSimFacts& f)
{
    const uint32_t v = f.Device_Version;
    return 8 + 1 + (HasNames(f) ? 21 : 0) + PasswordSize(v) + 4 + (v < 900 ? 2 : 0) + (v >= 800 ? (v < 900 ? 9 : 7) : 0) +
           (v >= 864 ? 41 : 0) + Readers(f) * ReaderBlockSize(f);
}

// Counts the record without its eight card bytes, which FitSizes adds back. Each reader block is
// exchanged for a slot of the reported size, which may be larger than the block.
int PanelSimStores::UserReadSize(const PanelSimFacts& f)
{
    return UserWriteSize(f) - 8 - Readers(f) * ReaderBlockSize(f) + Readers(f) * int(f.UserReader_Size);
}

int PanelSimStores::LogRecordSize(const PanelSimFacts& f)
{
    // The card, time, reader and event take 14 bytes in either time format, and the registration
    // number adds five from 800 on.
    return f.Device_Version < 800 ? 14 : std::max<int>(19, int(f.Log_Size));
}

void PanelSimStores::FitSizes(PanelSimFacts& f)
{
    // The reader size is raised first because UserReadSize uses it for the user size below. Sizes
    // are only raised, so a larger reported size survives and shows up as zero padding in the
    // records. Without this step EncodeUser could cut off the end of a record.
    f.UserReader_Size = std::max<uint32_t>(f.UserReader_Size, uint32_t(ReaderBlockSize(f)));
    f.User_Size = std::max<uint32_t>(f.User_Size, uint32_t(8 + UserReadSize(f)));
    f.Log_Size = std::max<uint32_t>(f.Log_Size, 19);
    f.Group_Access_Zone_Size = 12;
    // One enable byte and 16 zones of 12 bytes: 1 + 16 * 12 = 193.
    f.Group_Access_Zones_Size = 193;
}

// ---------------------------------------------------------------- codecs

QByteArray PanelSimStores::EncodeLog(const PanelSimLog& l, const PanelSimFacts& f)
{
    QByteArray out;
    PanelSimCodec::PutBE(out, l.Card, 8);
    if (f.Device_Version < 900) {
        // Seconds count from the start of 2000. UTC keeps daylight-saving changes out of the sum.
        const QDateTime t = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).addSecs(l.Seconds);
        const int y = t.date().year() - 2000, mo = t.date().month(), d = t.date().day();
        const int h = t.time().hour(), mi = t.time().minute(), s = t.time().second();
        // Packs seven bits of year, four of month, five of day, five of hour, six of minute and
        // six of second across byte borders. 15 June 2025, 12:30:00 becomes 32 CF 63 C0.
        out.append(char(uint8_t(y << 1 | mo >> 3)));
        out.append(char(uint8_t((mo & 7) << 5 | d)));
        out.append(char(uint8_t(h << 3 | mi >> 3)));
        out.append(char(uint8_t((mi & 7) << 5 | s >> 1)));
        // The lowest bit of the second did not fit before and sits above the reader number, so
        // reader 3 at an odd second gives 0x83.
        out.append(char(uint8_t((s & 1) << 7 | (l.Reader & 0x7F))));
        out.append(char(l.Event));
    } else {
        out.append(char(l.Reader));
        out.append(char(l.Event));
        PutLE(out, l.Seconds, 4);
    }
    if (f.Device_Version >= 800)
        PanelSimCodec::PutBE(out, l.Registration, 5);
    // Never negative, since LogRecordSize is at least the 14 or 19 bytes written so far. A larger
    // reported log size is filled with zeros.
    out.append(QByteArray(LogRecordSize(f) - out.size(), 0));
    return out;
}

QByteArray PanelSimStores::EncodeUser(const PanelSimUser& u, const PanelSimFacts& f)
{
    // The read record is not the write record: here the name comes before the access byte, and in
    // an upload after it.
    const uint32_t v = f.Device_Version;
    QByteArray out;
    PanelSimCodec::PutBE(out, u.Card, 8);
    if (HasNames(f))
        out.append(u.Name.leftJustified(21, '\0', true));
    out.append(char(u.Access));
    PanelSimCodec::PutBE(out, u.Password, PasswordSize(v));
    PanelSimCodec::PutBE(out, u.CreditWord, 2);
    PanelSimCodec::PutBE(out, u.Group, 2);
    if (v < 900) {
        // With reader 1 at state 2 and the others at 0, the word sent is 0x0002; the same states
        // arrive in an upload as 0x8000.
        uint32_t w = 0; // the panel sends reader 1 in the low bits
        for (int n = 0; n < 8; ++n)
            w |= uint32_t(u.AntiPassback[size_t(n)] & 3) << (2 * n);
        PanelSimCodec::PutBE(out, w, 2);
    }
    if (v >= 800) {
        PanelSimCodec::PutBE(out, u.Registration, 5);
        if (v < 900)
            PanelSimCodec::PutBE(out, u.Relays, 4);
        else
            PutLE(out, u.Relays, 2);
    }
    if (v >= 864)
        out.append(u.Pgm.leftJustified(41, '\0', true));
    // Each reader gets a slot of exactly the reported size. A user with fewer blocks than the
    // panel has readers is filled up with fresh ones, and a block of another length is cut or
    // padded with zeros, so the next slot still starts where the station expects it.
    const int size = int(f.UserReader_Size);
    for (int n = 0; n < Readers(f); ++n) {
        const int at = int(out.size());
        if (n < u.ReaderCount())
            out.append(u.Block(n), std::min(u.ReaderBlock, size));
        else
            out.append(NewReaderBlock(f).left(size));
        out.append(at + size - int(out.size()), '\0');
    }
    // Every record leaves with the same length. That length also cuts, so the reported user size
    // must be at least what was encoded, which FitSizes sees to.
    const int R = v < 800 ? 17 : int(f.User_Size);
    return out.leftJustified(R, '\0', true);
}

bool PanelSimStores::DecodeUser(const QByteArray& in, int pos, const PanelSimFacts& f, PanelSimUser& u)
{
    const uint32_t v = f.Device_Version;
    // The one length test covers all the reads below, and u is left untouched when it fails.
    if (pos < 0 || in.size() - pos < UserWriteSize(f))
        return false;
    // Reads high byte first and moves pos on, so the order of the statements below is the wire
    // layout.
    auto be = [&](int n) {
        const uint64_t x = PanelSimCodec::GetBE(in, pos, n);
        pos += n;
        return x;
    };
    u = PanelSimUser();
    u.Card = be(8);
    u.Access = uint8_t(be(1));
    if (HasNames(f)) {
        u.Name = in.mid(pos, 21);
        pos += 21;
    }
    u.Password = be(PasswordSize(v));
    u.CreditWord = uint16_t(be(2));
    u.Group = uint16_t(be(2));
    if (v < 900) {
        const uint32_t w = uint32_t(be(2)); // the station sends reader 1 in the high bits
        // Reader 1 is at shift 14 and reader 8 at shift 0, so 0x8000 gives state 2 to reader 1
        // alone.
        for (int n = 0; n < 8; ++n)
            u.AntiPassback[size_t(n)] = uint8_t((w >> (14 - 2 * n)) & 3);
    }
    if (v >= 800) {
        u.Registration = be(5);
        if (v < 900) {
            u.Relays = uint32_t(be(4));
        } else {
            // From 900 the relay mask shrinks to two bytes, low byte first, so it covers 16
            // relays.
            u.Relays = uint32_t(GetLE(in, pos, 2));
            pos += 2;
        }
    }
    if (v >= 864) {
        u.Pgm = in.mid(pos, 41);
        pos += 41;
    }
    // every block in one buffer, taken where it lies
    u.ReaderBlock = ReaderBlockSize(f);
    u.Readers = in.mid(pos, Readers(f) * u.ReaderBlock);
    pos += Readers(f) * u.ReaderBlock;
    return true;
}

// ---------------------------------------------------------------- commands

bool PanelSimStores::Upload(const QByteArray& p, const PanelSimFacts& f)
{
    int pos = 0;
    if (f.Device_Version >= 990) {
        if (p.size() < 4 || PanelSimCodec::GetBE(p, 0, 4) != Format_Tag)
            return false;
        pos = 4;
    }
    if (pos >= p.size())
        return false;
    const uint8_t flags = uint8_t(p[pos++]);
    const int size = UserWriteSize(f);
    // The remainder is tested as well as the count, so stray bytes refuse the whole upload. All
    // checks come before the first store, which means that a refused batch changes no user.
    const int n = (p.size() - pos) / size;
    if (n == 0 || (p.size() - pos) % size != 0 || uint32_t(n) > BatchLimit(f))
        return false;
    const ReaderLayout at(f);
    for (int i = 0; i < n; ++i) {
        PanelSimUser u;
        // The result needs no test, because the payload was just found to hold n whole records.
        DecodeUser(p, pos + i * size, f, u);
        auto old = FUsers.find(u.Card);
        // The keep flags matter only for a card already stored, and only from 900 on. A card that
        // occurs twice in one batch meets its own earlier record here, and the later one wins.
        if (old != FUsers.end() && f.Device_Version >= 900) {
            const PanelSimUser& o = old->second;
            if (flags & Keep_Credit)
                u.CreditWord = o.CreditWord;
            // Bounded by the shorter of the two records, as the stored one may have fewer reader
            // blocks.
            for (int r = 0; r < u.ReaderCount() && r < o.ReaderCount(); ++r) {
                char* b = u.Block(r);
                const char* ob = o.Block(r);
                // Only bits 2 and 3 come from the old record: new 0x09 with old 0x04 gives 0x05,
                // so the new direction stays.
                if (flags & Keep_Anti_Passback)
                    b[at.Status] = char((uint8_t(b[at.Status]) & ~0x0C) | (uint8_t(ob[at.Status]) & 0x0C));
                if (flags & Keep_Daily_Count)
                    b[at.L + 1] = ob[at.L + 1];
                if (flags & Keep_Last_Access)
                    for (int k = 0; k < 4; ++k)
                        b[at.Last + k] = ob[at.Last + k];
                // Each of the five periods takes four bytes. Ten bits are carried over, the whole
                // first byte and the top two bits of the second, while the low six bits stay as
                // uploaded: 0x15 with an old 0xC0 becomes 0xD5.
                if ((flags & Keep_Period_Info) && at.Periods)
                    for (int k = 0; k < 5; ++k) {
                        b[k * 4] = ob[k * 4];
                        b[k * 4 + 1] = char((uint8_t(b[k * 4 + 1]) & 0x3F) | (uint8_t(ob[k * 4 + 1]) & 0xC0));
                    }
                if ((flags & Keep_Lifetime_Count) && at.Lifetime) {
                    // The nine lifetime bytes follow the 20 period bytes when there are any. Again
                    // ten bits are kept: the last byte and the top two bits of the one before it.
                    const int lt = at.Periods ? 20 : 0;
                    b[lt + 8] = ob[lt + 8];
                    b[lt + 7] = char((uint8_t(b[lt + 7]) & 0x3F) | (uint8_t(ob[lt + 7]) & 0xC0));
                }
            }
        }
        // Comes after the merge, because it overwrites the record that o refers to.
        FUsers.insert_or_assign(u.Card, std::move(u));
    }
    return true;
}

bool PanelSimStores::Answer(uint8_t command, const QByteArray& payload, const PanelSimFacts& f, uint8_t& code,
                            QByteArray& data)
{
    using P = PanelProtocol;
    std::lock_guard g(FLock);
    code = P::Reply_Ok;
    // Both the user count and the log count use this width, low byte first.
    const int countSize = f.Device_Version >= 990 ? 8 : 4;
    switch (command) {
    case P::Cmd_Read_User_Count:
        PutLE(data, FUsers.size(), countSize);
        return true;
    case P::Cmd_Erase_All_Users:
        FUsers.clear();
        return true;
    case P::Cmd_Write_Users:
        if (!Upload(payload, f))
            code = P::Reply_Bad_Payload;
        return true;
    case P::Cmd_Read_Users:
        if (payload.size() != 4 || PanelSimCodec::GetBE(payload, 0, 4) != Format_Tag) {
            code = P::Reply_Bad_Payload;
            return true;
        }
        for (const auto& [card, u] : FUsers)
            data.append(EncodeUser(u, f));
        return true;
    case P::Cmd_Read_Log_Count:
        // Counts only the records not yet handed out. The subtraction is unsigned and relies on
        // the pointer never passing the end of the log.
        PutLE(data, FLogs.size() - FLogPointer, countSize);
        return true;
    case P::Cmd_Erase_All_Logs:
        FLogs.clear();
        // The pointer has to go back together with the log, or the waiting count would wrap around
        // to a huge number.
        FLogPointer = 0;
        return true;
    case P::Cmd_Read_Logs:
    case P::Cmd_Read_Logs_Limited: {
        size_t n = FLogs.size() - FLogPointer;
        if (command == P::Cmd_Read_Logs_Limited) {
            if (payload.size() != 4) {
                code = P::Reply_Bad_Payload;
                return true;
            }
            // Asking for more than is waiting gives what there is.
            n = std::min<size_t>(n, PanelSimCodec::GetBE(payload, 0, 4));
        } else if (payload.size() != 1) {
            // The plain read needs its one byte, which is looked at further down: 1 moves the
            // pointer on, any other value leaves the records waiting.
            code = P::Reply_Bad_Payload;
            return true;
        }
        data.reserve(int(n) * LogRecordSize(f));
        for (size_t i = 0; i < n; ++i)
            data.append(EncodeLog(FLogs[FLogPointer + i], f));
        // The limited read hands its records out as a read with deletion does: the
        // station takes them back with a roll-back when they did not arrive.
        if (command == P::Cmd_Read_Logs_Limited || payload[0] == 1)
            FLogPointer += n;
        return true;
    }
    case P::Cmd_Log_Rollback:
        if (payload.size() != 8) {
            code = P::Reply_Bad_Payload;
            return true;
        }
        // Stops at the start of the log: with the pointer at 5, rolling back 8 gives 0. This works
        // because reading moves the pointer and removes nothing.
        FLogPointer -= std::min<uint64_t>(FLogPointer, PanelSimCodec::GetBE(payload, 0, 8));
        return true;
    case P::Cmd_Write_Relay_Program:
        // The day comes last, after the 400 program bytes, and must be 1 to 7 since it indexes the
        // table directly. The length is tested first so that payload[400] exists.
        if (payload.size() != 401 || uint8_t(payload[400]) < 1 || uint8_t(payload[400]) > 7)
            code = P::Reply_Bad_Payload;
        else
            FRelayDays[uint8_t(payload[400])] = payload.left(400);
        return true;
    case P::Cmd_Read_Relay_Program:
        if (payload.size() != 1 || uint8_t(payload[0]) < 1 || uint8_t(payload[0]) > 7)
            code = P::Reply_Bad_Payload;
        else
            data = FRelayDays[uint8_t(payload[0])].isEmpty() ? QByteArray(400, char(0xFF))
                                                              : FRelayDays[uint8_t(payload[0])];
        return true;
    case P::Cmd_Erase_All_Access_Conf:
        FAccess.clear();
        return true;
    case P::Cmd_Write_Time_Zone_Codes:
    case P::Cmd_Write_Holiday_Groups:
    case P::Cmd_Write_Door_Zones:
    case P::Cmd_Write_Time_Zones:
    case P::Cmd_Write_Access_Groups: {
        // Frames pile up per command in order of arrival until the access configuration is erased.
        // After that the first time-zone code frame needs its tag again.
        std::vector<QByteArray>& frames = FAccess[command];
        QByteArray items = payload;
        // from 991 the first frame of time-zone codes says which layout follows
        if (command == P::Cmd_Write_Time_Zone_Codes && frames.empty() && f.Device_Version >= 991) {
            if (payload.size() < 4 || PanelSimCodec::GetBE(payload, 0, 4) != P::Format_Tag_1002) {
                code = P::Reply_Bad_Payload;
                return true;
            }
            // The tag is stripped, so the stored frames hold items only. Later frames carry no tag
            // and are kept whole.
            items = payload.mid(4);
        }
        frames.push_back(items);
        return true;
    }
    case P::Cmd_Read_Group_Access_Zones:
        data = ZoneBlock(f);
        return true;
    case P::Cmd_Write_Group_Access_Zones:
        if (payload.size() != 193)
            code = P::Reply_Bad_Payload;
        else
            FZones = payload;
        return true;
    }
    return false;
}

QByteArray PanelSimStores::ZoneBlock(const PanelSimFacts& f) const
{
    // the enable byte, each zone in a slot of the panel's zone size, the block to its size
    const int zone = int(std::min<uint32_t>(f.Group_Access_Zone_Size, 1u << 16));
    QByteArray out = FZones.left(1);
    for (int n = 0; n < 16; ++n)
        out.append(FZones.mid(1 + 12 * n, 12).leftJustified(zone, '\0', true));
    const int block = int(std::min<uint32_t>(f.Group_Access_Zones_Size, 1u << 20));
    // A block size smaller than the zones does not cut them. With zones of 16 bytes the content is
    // 1 + 16 * 16 = 257 bytes, so a block size of 300 pads it and 193 leaves it at 257.
    return out.size() < block ? out.leftJustified(block, '\0') : out;
}

// ---------------------------------------------------------------- tables

std::vector<QByteArray> PanelSimStores::AccessFrames(uint8_t command) const
{
    std::lock_guard g(FLock);
    const auto it = FAccess.find(command);
    return it == FAccess.end() ? std::vector<QByteArray>() : it->second;
}

std::vector<PanelSimUser> PanelSimStores::Users() const
{
    std::lock_guard g(FLock);
    std::vector<PanelSimUser> out;
    for (const auto& [card, u] : FUsers)
        out.push_back(u);
    return out;
}

void PanelSimStores::PutUser(const PanelSimUser& u)
{
    std::lock_guard g(FLock);
    // Replaces the whole record; the keep flags of an upload play no part here.
    FUsers[u.Card] = u;
}

void PanelSimStores::SeedUsers(int n, const PanelSimFacts& f)
{
    std::lock_guard g(FLock);
    for (int i = 0; i < n; ++i) {
        PanelSimUser u;
        // Card numbers start at the same value each time, so seeding again overwrites the earlier
        // users.
        u.Card = 0x1000 + uint64_t(i);
        u.Name = QByteArray("User ") + QByteArray::number(i);
        u.Password = 1000 + uint64_t(i);
        // The credit word changes form at 900: before, 10 sits in the low bits with bit 15 set,
        // giving 0x800A; from then on 10 is shifted up by one with bit 0 set, giving 21.
        u.CreditWord = f.Device_Version < 900 ? uint16_t(0x8000 | 10) : uint16_t(10 << 1 | 1);
        u.Group = uint16_t(i % 16);
        u.Registration = uint64_t(i);
        u.Relays = 1u << (i % 4);
        // Must be the length of each block appended below, since blocks are found by it. The
        // blocks fit the layout of the facts passed in.
        u.ReaderBlock = ReaderBlockSize(f);
        for (int r = 0; r < Readers(f); ++r)
            u.Readers.append(NewReaderBlock(f));
        FUsers[u.Card] = u;
    }
}

void PanelSimStores::ClearUsers()
{
    std::lock_guard g(FLock);
    FUsers.clear();
}

int PanelSimStores::UserCount() const
{
    std::lock_guard g(FLock);
    return int(FUsers.size());
}

void PanelSimStores::AddLog(const PanelSimLog& l)
{
    std::lock_guard g(FLock);
    // The pointer stays where it is, so a new record counts as waiting at once.
    FLogs.push_back(l);
}

void PanelSimStores::SeedLogs(int n, int invalidEvery, uint32_t firstSeconds, uint32_t stepSeconds)
{
    std::lock_guard g(FLock);
    for (int i = 0; i < n; ++i) {
        // With invalidEvery at 10 the records at i = 9, 19 and so on get card 0; zero or a
        // negative value makes none invalid.
        const bool invalid = invalidEvery > 0 && (i + 1) % invalidEvery == 0;
        // Cards repeat after 500 records, from 0x100 to 0x2F3, while the registration is the
        // running index.
        FLogs.push_back({invalid ? 0 : 0x100 + uint64_t(i % 500), uint8_t(i % 51), uint8_t(i % 4),
                         firstSeconds + uint32_t(i) * stepSeconds, uint64_t(i)});
    }
}

PanelSimLog PanelSimStores::AddPassage(uint64_t card, uint8_t reader, uint8_t event, uint32_t seconds)
{
    std::lock_guard g(FLock);
    const auto u = FUsers.find(card);
    // The user lookup and the append share one lock, so the registration matches the user as
    // stored at that moment. An unknown card is logged with registration 0.
    FLogs.push_back({card, event, reader, seconds, u == FUsers.end() ? 0 : u->second.Registration});
    return FLogs.back();
}

bool PanelSimStores::User(uint64_t card, PanelSimUser& u) const
{
    std::lock_guard g(FLock);
    const auto it = FUsers.find(card);
    // An unknown card leaves the caller's record as it was.
    if (it == FUsers.end())
        return false;
    u = it->second;
    return true;
}

uint8_t PanelSimStores::ReaderDirection(const PanelSimUser& u, int reader, const PanelSimFacts& f)
{
    const ReaderLayout at(f);
    // The offset comes from the facts and the block length from the user, so a record made for a
    // shorter layout is caught here. The 0 returned then is also a possible direction.
    if (reader < 0 || reader >= u.ReaderCount() || at.Status >= u.ReaderBlock)
        return 0;
    return uint8_t(u.Block(reader)[at.Status]) & 3;
}

uint32_t PanelSimStores::PanelSeconds(const QDateTime& wallClock)
{
    // the panel keeps local wall-clock time, so both ends are read as if in UTC
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime t(wallClock.date(), wallClock.time(), Qt::UTC);
    // A time before 2000 gives 0, because a negative count would wrap in the unsigned result.
    return uint32_t(std::max<qint64>(0, epoch.secsTo(t)));
}

std::vector<PanelSimLog> PanelSimStores::Logs() const
{
    std::lock_guard g(FLock);
    // Includes the records already handed out; the log pointer tells where the waiting ones begin.
    return FLogs;
}

int PanelSimStores::LogPointer() const
{
    std::lock_guard g(FLock);
    return int(FLogPointer);
}

int PanelSimStores::WaitingLogs() const
{
    std::lock_guard g(FLock);
    return int(FLogs.size() - FLogPointer);
}

QByteArray PanelSimStores::GroupZones() const
{
    std::lock_guard g(FLock);
    return FZones;
}

void PanelSimStores::SetGroupZones(const QByteArray& block)
{
    std::lock_guard g(FLock);
    // Takes a block of any length by cutting or zero-filling it to 193 bytes, whereas the write
    // command refuses other lengths.
    FZones = block.leftJustified(193, '\0', true);
}

QByteArray PanelSimStores::RelayDay(int day) const
{
    std::lock_guard g(FLock);
    // A day outside 1 to 7 reads like one that was never written, as 400 bytes of 0xFF.
    return day >= 1 && day <= 7 && !FRelayDays[size_t(day)].isEmpty() ? FRelayDays[size_t(day)]
                                                                       : QByteArray(400, char(0xFF));
}
