#include "tools/panel-sim/PanelSimHostile.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"
#include "panel/PanelProtocol.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {


// Offsets of the batch and record sizes in the command-70 block.
constexpr int Claimed_Batch_Size_At = 8;
constexpr int Claimed_User_Size_At = 12;
constexpr int Claimed_Log_Size_At = 20;

// Zero means that no claim was asked for. A block too short for the field stays as it is: offset
// 20 needs at least 24 bytes.
void ClaimSize(QByteArray& Data, int At, uint32_t Value)
{
    if (Value == 0 || Data.size() < At + 4)
        return;
    QByteArray b;
    PanelSimCodec::PutBE(b, Value, 4);
    Data.replace(At, 4, b);
}

// Counts go least significant byte first, unlike the sizes ClaimSize writes: 5 in four bytes is 05
// 00 00 00.
QByteArray CountLE(uint64_t Value, int Size)
{
    QByteArray b;
    for (int i = 0; i < Size; ++i)
        b.append(char(uint8_t(Value >> (8 * i))));
    return b;
}

// The reverse of CountLE. It reads at most eight bytes, starting from the highest, and an empty
// block counts as 0.
uint64_t CountOf(const QByteArray& Data)
{
    uint64_t v = 0;
    for (qsizetype i = std::min<qsizetype>(Data.size(), 8); i-- > 0;)
        v = v << 8 | uint8_t(Data[i]);
    return v;
}

// Records of Size bytes in reverse order; bytes after the last whole one stay behind.
void ReverseRecords(QByteArray& Data, int Size)
{
    if (Size <= 0)
        return;
    // With 35 bytes and a size of 17, n is 2: record 1 goes out first, then record 0, then the one
    // byte left over.
    const qsizetype n = Data.size() / Size;
    QByteArray out;
    out.reserve(Data.size());
    for (qsizetype i = n; i-- > 0;)
        out.append(Data.constData() + i * Size, Size);
    out.append(Data.mid(n * Size));
    Data = out;
}
}

void PanelSimHostile(const PanelSimFaults& f, uint8_t Command, const PanelSimFacts& Facts, QByteArray& Data)
{
    switch (Command) {
    case PanelProtocol::Cmd_Read_Device_Capacity:
        // Only the announced sizes change. Facts is const, so the records are still encoded with
        // the real ones.
        ClaimSize(Data, Claimed_User_Size_At, f.Claim_User_Size);
        ClaimSize(Data, Claimed_Log_Size_At, f.Claim_Log_Size);
        ClaimSize(Data, Claimed_Batch_Size_At, f.Claim_Batch_Size);
        break;
    case PanelProtocol::Cmd_Read_User_Count:
    case PanelProtocol::Cmd_Read_Log_Count:
        // A claimed count replaces the real one and takes precedence over repeat-card. Otherwise
        // repeat-card raises the user count by one for the record sent twice, and keeps the width
        // of the reply.
        if (f.Claim_Count > 0)
            Data = CountLE(f.Claim_Count, 8);
        else if (f.Repeat_Card && Command == PanelProtocol::Cmd_Read_User_Count)
            Data = CountLE(CountOf(Data) + 1, int(Data.size()));
        break;
    case PanelProtocol::Cmd_Read_Users: {
        // Below version 800 a user record is 17 bytes whatever the facts say.
        const int size = Facts.Device_Version < 800 ? 17 : int(Facts.User_Size);
        // The order of these steps matters: the repeated record is the first one after reversing,
        // and with -1 extra records the chop takes that copy off again.
        if (f.Descending_Users)
            ReverseRecords(Data, size);
        if (f.Repeat_Card && Data.size() >= size)
            Data.append(Data.left(size));
        // Bounded by the block's size: -2 with 17-byte records removes 34 bytes, or the whole
        // block if it is shorter.
        if (f.Extra_Records < 0) // fewer than counted
            Data.chop(std::min<qsizetype>(Data.size(), qsizetype(-f.Extra_Records) * size));
        PanelSimUser u;
        for (int i = 0; i < f.Extra_Records; ++i) {
            u.Card = 0x7E000000u + uint64_t(i);
            Data.append(PanelSimStores::EncodeUser(u, Facts));
        }
        break;
    }
    // Extra_Records below zero shortens user reads only; here the loop simply does not run.
    case PanelProtocol::Cmd_Read_Logs:
    case PanelProtocol::Cmd_Read_Logs_Limited:
        // numbered far above any the panel keeps, each its own passage, none of them
        // handed out: every read brings the same ones again
        for (int i = 0; i < f.Extra_Records; ++i)
            Data.append(PanelSimStores::EncodeLog(
                {0x7E, 0, 0, 700000000u + uint32_t(i), 900000000u + uint64_t(i)}, Facts));
        break;
    default:
        break;
    }
}

void PanelSimHostileOptions(QCommandLineParser& p)
{
    p.addOptions({
        {"extra-records", "Hostile: send <n> records more than asked for (or counted waiting) in each log\n"
                          "read, and than counted in each user read (below 0: that many users fewer).", "n"},
        {"claim-log-size", "Hostile: say <n> as Log_Size in the facts; log records stay as they are.", "n"},
        {"claim-user-size", "Hostile: say <n> as User_Size in the facts; user records stay as they are.", "n"},
        {"descending-users", "Send the user table in descending card order."},
        {"trickle", "Hostile: send the answer to each request of command <c> one byte every <ms>.", "c:ms"},
        {"announce", "Hostile: the answer to command <c> announces <n> bytes in its header and sends\n"
                     "filler behind its own bytes, <r> a second (0 or none: as fast as they go),\n"
                     "up to one byte short of that.", "c:n[:r]"},
        {"announce-stop", "Hostile: the answer to the stop (command 0) announces <n> bytes and streams\n"
                          "filler in place of the stop text, <r> a second (0 or none: as fast as they go).",
         "n[:r]"},
        {"claim-count", "Hostile: say <n> in every user and log count.", "n"},
        {"claim-batch-size", "Hostile: say <n> as Adding_User_Count in the facts.", "n"},
        {"repeat-card", "Send the user table with its first record twice, and count it so."},
    });
}

// An absent option or one that is not a number reads as 0, which switches its mode off. These
// fields are overwritten on each call, while those of announce, announce-stop and trickle keep
// their earlier values unless the option is given.
void PanelSimHostileFaults(const QCommandLineParser& p, PanelSimFaults& f)
{
    f.Extra_Records = p.value("extra-records").toInt();
    f.Claim_Log_Size = p.value("claim-log-size").toUInt();
    f.Claim_User_Size = p.value("claim-user-size").toUInt();
    f.Descending_Users = p.isSet("descending-users");
    if (p.isSet("announce")) {
        const QString v = p.value("announce");
        // "70:5000:100" gives command 70, length 5000 and rate 100. A left-out rate is an empty
        // section and becomes 0.
        f.Lie_Command = uint8_t(v.section(':', 0, 0).toUInt());
        f.Announce_Length = v.section(':', 1, 1).toUInt();
        f.Stream_Rate = v.section(':', 2, 2).toInt();
    }
    // Shares the length and rate fields with announce, so when both options are given these values
    // win.
    if (p.isSet("announce-stop")) {
        const QString v = p.value("announce-stop");
        f.Lie_Stop = true;
        f.Announce_Length = v.section(':', 0, 0).toUInt();
        f.Stream_Rate = v.section(':', 1, 1).toInt();
    }
    f.Claim_Count = p.value("claim-count").toULongLong();
    f.Claim_Batch_Size = p.value("claim-batch-size").toUInt();
    f.Repeat_Card = p.isSet("repeat-card");
    if (p.isSet("trickle")) {
        f.Spoil = PanelSimFaults::Spoil_Trickle;
        f.SpoilCommand = uint8_t(p.value("trickle").section(':', 0, 0).toUInt());
        f.SpoilOnNth = 0;
        f.ByteGapMs = p.value("trickle").section(':', 1, 1).toInt();
    }
}
