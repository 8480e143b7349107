/*
 * Splits a command line into words, picks the command by its name and word count, and answers with
 * one line of text. Arguments are checked before anything is changed, so an error answer leaves
 * the panel as it was. Zone counts and reader states are edited in a local copy and handed back
 * through SetGroupZones or SetReaders; without that last call the change is lost. A granted
 * passage is logged first and then counted into a zone.
 */
#include "tools/panel-sim/PanelSimConsole.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"

#include <QDateTime>
#include <QList>

#include <algorithm>

namespace {
// The panel's own event codes this console uses.
enum : uint8_t {
    Access_Granted = 0, Door_Forced_Open = 17, Door_Sensor_Active = 19, Door_Sensor_Passive = 20,
    Forced_Door_Closed = 44
};

const QByteArray Help =
    "commands: pass <card> [reader] [event] | door <reader> open|closed|forced | zone <group> <count> | users | "
    "refuse-user-writes on|off | help";

// The group access zone block: the enable byte, then 16 zones of group, capacity and
// count (4 bytes each, most significant first).
constexpr int Zone_Count = 16, Zone_Size = 12;

// The whole word has to be a number: "0x1F" gives 31, while "12a" fails. On failure v is
// overwritten with 0, so callers must look at the result before using it.
bool Number(const QByteArray& text, uint64_t& v)
{
    bool ok = false;
    v = text.startsWith("0x") || text.startsWith("0X") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok;
}

// The offset of the zone of group in the block, -1 when the panel keeps none for it.
int ZoneAt(const QByteArray& zones, uint64_t group)
{
    // Group 0 never matches, which keeps unused zones with a zero group from being found. Zone 1
    // starts at 1 + 12 = 13, and a zone cut off by the end of the block is passed over.
    for (int n = 0; group > 0 && n < Zone_Count; ++n) {
        const int at = 1 + n * Zone_Size;
        if (at + Zone_Size <= zones.size() && PanelSimCodec::GetBE(zones, at, 4) == group)
            return at;
    }
    return -1;
}

// Overwrites four bytes with four, so the offsets of the later zones hold. Only the low 32 bits of
// count are stored, which is why Zone refuses larger values.
void PutCount(QByteArray& zones, int at, uint64_t count)
{
    QByteArray v;
    PanelSimCodec::PutBE(v, count, 4);
    zones.replace(at + 8, 4, v);
}

QByteArray ZoneText(const QByteArray& zones, int at)
{
    return "zone " + QByteArray::number(PanelSimCodec::GetBE(zones, at, 4)) +
           " count=" + QByteArray::number(PanelSimCodec::GetBE(zones, at + 8, 4)) +
           " capacity=" + QByteArray::number(PanelSimCodec::GetBE(zones, at + 4, 4));
}

// A granted passage counts the card's user into the zone of the reader's work group at
// an entry point and out of it at an exit; other readers count nothing. The answer's
// zone part, empty when nothing was counted.
QByteArray CountPassage(PanelSim& sim, uint64_t card, int reader)
{
    PanelSimUser u;
    if (!sim.Stores().User(card, u))
        return {};
    const uint8_t direction = PanelSimStores::ReaderDirection(u, reader, sim.Facts());
    if (direction == 0)
        return {};
    // A reader without a kept record has no work group to look up, so its passage is logged but
    // not counted.
    const PanelSimReaders readers = sim.Readers();
    if (size_t(reader) >= readers.Records.size())
        return {};
    QByteArray zones = sim.Stores().GroupZones();
    const int at = ZoneAt(zones, PanelSimReaders::WorkGroup(readers.Records[size_t(reader)]));
    if (at < 0)
        return {};
    const uint64_t count = PanelSimCodec::GetBE(zones, at + 8, 4);
    // Direction 1 adds one, other non-zero directions take one away. An exit from a zone at 0
    // leaves it at 0 instead of wrapping, and an entry is not held against the capacity.
    PutCount(zones, at, direction == 1 ? count + 1 : count > 0 ? count - 1 : 0);
    sim.Stores().SetGroupZones(zones);
    return " " + ZoneText(zones, at);
}

QByteArray Pass(PanelSim& sim, const QList<QByteArray>& w)
{
    // A panel whose facts give no readers still accepts reader 1, the default.
    const uint32_t readers = std::max<uint32_t>(sim.Facts().Reader_Count, 1);
    uint64_t card = 0, reader = 1, event = 0;
    // Refuses 0 and numbers with the top bit set, so a card fits in 63 bits.
    if (!Number(w[1], card) || card == 0 || card >> 63)
        return "error: card must be a number from 1";
    if (w.size() >= 3 && (!Number(w[2], reader) || reader < 1 || reader > readers))
        return "error: reader must be 1 to " + QByteArray::number(readers);
    if (w.size() == 4 && (!Number(w[3], event) || event > 255))
        return "error: event must be 0 to 255";
    // Taken once, so that the logged time and the answered time come from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // Readers count from 1 on the console and from 0 in the stores, hence the minus one here and
    // in CountPassage.
    const PanelSimLog l =
        sim.Stores().AddPassage(card, uint8_t(reader - 1), uint8_t(event), PanelSimStores::PanelSeconds(now));
    const QByteArray zone = event == Access_Granted ? CountPassage(sim, card, int(reader - 1))
                                                                             : QByteArray();
    return "log " + QByteArray::number(int(sim.Stores().Logs().size()) - 1) + " card=" + QByteArray::number(card) +
           " reader=" + QByteArray::number(reader) + " event=" + QByteArray::number(event) +
           " registration=" + QByteArray::number(l.Registration) + " time=" +
           now.toString("yyyy-MM-dd HH:mm:ss").toLatin1() + zone;
}

// Sensor 1 is the door's sensor: on while the door stands open; its last event says
// how it came to be so.
QByteArray Door(PanelSim& sim, const QList<QByteArray>& w)
{
    // The live state is sent with 16 reader slots, so the limit stays within them even when the
    // facts name more readers.
    const uint32_t count = std::clamp<uint32_t>(sim.Facts().Reader_Count, 1, 16);
    uint64_t reader = 0;
    if (!Number(w[1], reader) || reader < 1 || reader > count)
        return "error: reader must be 1 to " + QByteArray::number(count);
    const QByteArray& state = w[2];
    if (state != "open" && state != "closed" && state != "forced")
        return "error: door state must be open, closed or forced";
    PanelSimReaders readers = sim.Readers();
    uint8_t& bits = readers.LiveState.Readers[size_t(reader - 1)];
    uint8_t& last = readers.LiveState.Last[size_t(reader - 1)][0];
    constexpr uint8_t Sensor1 = 4;
    if (state == "closed") {
        // The closing event depends on the last one: after a forced opening (17) it is 44,
        // otherwise 20. Closing a second time therefore turns 44 into 20.
        last = last == Door_Forced_Open ? Forced_Door_Closed : Door_Sensor_Passive;
        // Clears the one sensor bit and keeps the reader's other bits.
        bits &= uint8_t(~Sensor1);
    } else {
        last = state == "forced" ? Door_Forced_Open : Door_Sensor_Active;
        bits |= Sensor1;
    }
    sim.SetReaders(readers);
    return "door " + QByteArray::number(reader) + " " + state;
}

QByteArray Zone(PanelSim& sim, const QList<QByteArray>& w)
{
    uint64_t group = 0, count = 0;
    if (!Number(w[1], group) || !Number(w[2], count) || count > 0xFFFFFFFFu)
        return "error: zone <group> <count>, both numbers";
    QByteArray zones = sim.Stores().GroupZones();
    const int at = ZoneAt(zones, group);
    if (at < 0)
        return "error: no capacity zone of group " + QByteArray::number(group);
    PutCount(zones, at, count);
    sim.Stores().SetGroupZones(zones);
    return ZoneText(zones, at);
}
}

QByteArray PanelSimConsole(PanelSim& sim, const QByteArray& line)
{
    // simplified() folds runs of blanks, so words never come out empty in between. Splitting an
    // empty line still yields one empty word, which makes w[0] valid.
    const QList<QByteArray> w = line.simplified().split(' ');
    const QByteArray& cmd = w[0];
    if (cmd.isEmpty())
        return {};
    if (cmd == "users" && w.size() == 1)
        return "users " + QByteArray::number(sim.Stores().UserCount());
    if (cmd == "pass" && w.size() >= 2 && w.size() <= 4)
        return Pass(sim, w);
    if (cmd == "door" && w.size() == 3)
        return Door(sim, w);
    if (cmd == "zone" && w.size() == 3)
        return Zone(sim, w);
    if (cmd == "refuse-user-writes" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        sim.SetRefuseUserWrites(w[1] == "on");
        return "refuse-user-writes " + w[1];
    }
    if (cmd == "help")
        return Help;
    // Reached by unknown commands and by known ones with a wrong number of words.
    return "error: " + Help;
}
