/*
 * Keeps reader settings in one fixed record layout and translates them to and from the wire layout
 * of the panel's device version. Answer picks the work by command: writes go through TakeBlock and
 * LocalFromWire, reads through ReaderItems, LocalToWire and LiveToWire. The two directions differ
 * for readers: a write carries bare fields one after another, a read puts a length byte before
 * each item. A field added for some version needs the same version limits on both sides.
 */
#include "tools/panel-sim/PanelSimReaders.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"
#include "panel/PanelProtocol.h"

namespace {
using P = PanelProtocol;

// Offsets in the kept record.
constexpr int kName = 0, kRelay = 30, kLedOk = 34, kGroup = 36, kParent = 38, kRate = 40, kRepeat = 42,
              kRelays = 44, kInterlock = 46, kBlock = 48, kLed2 = 66, kWiegand = 68, kService = 76, kCounter = 77,
              kDoorOpen = 78, kExit = 79;
// Inside the 18-byte block.
constexpr int bForbidden = 0, bGdmEnable = 10, bGdmDuration = 11, bGdmInterlock = 13;

// The length is a single byte, so an item can hold at most 255 bytes. The two bytes 02 EE go out
// as 02 02 EE.
QByteArray Item(const QByteArray& bytes) { return QByteArray(1, char(bytes.size())) + bytes; }

// The tag a reader or sensor request carries at this version, empty for none.
QByteArray SensorTag(uint32_t v)
{
    // Version 1000 has a tag of its own, and later ones share the 1001 tag.
    QByteArray t;
    if (v >= 1000)
        PanelSimCodec::PutBE(t, v == 1000 ? P::Format_Tag_1000 : P::Format_Tag_1001, 4);
    return t;
}
}

QByteArray PanelSimReaders::NewRecord(int reader)
{
    QByteArray r(Record_Size, 0);
    const QByteArray name = QByteArray("Reader-") + QByteArray::number(reader);
    r.replace(kName, 30, name.leftJustified(30, ' '));
    // Six bytes fill two neighbouring fields: 1000 in the four at kRelay and 3000 in the two at
    // kLedOk.
    r.replace(kRelay, 6, QByteArray::fromHex("000003E80BB8"));
    r[kRate + 1] = 1;
    r.replace(kRepeat, 2, QByteArray::fromHex("02EE"));
    // One bit for the reader's own relay, stored low byte first: reader 3 gives 04 00 and reader 9
    // gives 00 01. The mask has 16 bits, so readers beyond 16 get none.
    const uint16_t own = reader >= 1 && reader <= 16 ? uint16_t(1u << (reader - 1)) : 0;
    r[kRelays] = char(own & 0xFF);
    r[kRelays + 1] = char(own >> 8);
    r.replace(kBlock + 1, 3, QByteArray::fromHex("010101"));
    r.replace(kBlock + 7, 3, QByteArray::fromHex("030101"));
    r[kBlock + bGdmDuration] = 5;
    r[kLed2] = 7;
    r[kService] = 0x7F;
    r[kDoorOpen] = 30;
    return r;
}

uint16_t PanelSimReaders::WorkGroup(const QByteArray& record)
{
    // A record too short to hold the field gives group 0.
    return record.size() >= kGroup + 2 ? uint16_t(PanelSimCodec::GetBE(record, kGroup, 2)) : 0;
}

// Reads one reader's fields from pos on and moves pos past them. On false, r may already be partly
// filled, so the caller has to drop it. From version 1000 the block is the first 79 bytes of the
// record in order; below 865 it is 39 bytes.
bool PanelSimReaders::TakeBlock(const QByteArray& in, int& pos, uint32_t v, QByteArray& r)
{
    // A negative offset skips bytes without storing them. Once one take fails, the ok chain stops
    // the later ones, so nothing is read from a wrong position.
    auto take = [&](int at, int size) {
        if (pos + size > in.size())
            return false;
        if (at >= 0)
            r.replace(at, size, in.mid(pos, size));
        pos += size;
        return true;
    };
    bool ok = take(kName, 30) && take(kRelay, 4);
    if (v >= 900)
        ok = ok && take(kLedOk, 2);
    if (v < 900) {
        ok = ok && take(kExit, 1);
        if (ok && pos + 2 <= in.size()) {
            // Bit 0 is the forbidden flag, and from 865 bits 1 and 2 hold the interlock: 5 gives
            // forbidden 1 and interlock 2. ReaderItems packs them back as 1 | 2 << 1 = 5.
            const uint8_t flags = uint8_t(in[pos]);
            r[kBlock + bForbidden] = char(flags & 1);
            if (v >= 865)
                r[kBlock + bGdmInterlock] = char((flags >> 1) & 3);
            r[kBlock + bGdmEnable] = in[pos + 1];
        }
        ok = ok && take(-1, 2);
    }
    ok = ok && take(kGroup, 2);
    if (v >= 900)
        ok = ok && take(kParent, 2);
    if (v >= 865)
        ok = ok && take(kRate, 2) && take(kRepeat, 2);
    if (v >= 867 && v < 900) {
        // Only the low byte of the two is kept; ReaderItems sends a zero in place of the high one.
        if (ok && pos + 2 <= in.size())
            r[kBlock + bGdmDuration] = in[pos + 1];
        ok = ok && take(-1, 2);
    }
    if (v >= 900)
        ok = ok && take(kRelays, 2);
    if (v >= 910)
        ok = ok && take(kInterlock, 2);
    if (v >= 900)
        ok = ok && take(kBlock, 18);
    if (v >= 950)
        ok = ok && take(kLed2, 2);
    if (v >= 962)
        ok = ok && take(kWiegand, 8);
    if (v >= 990)
        ok = ok && take(kService, 1);
    if (v >= 1000)
        ok = ok && take(kCounter, 1) && take(kDoorOpen, 1);
    return ok;
}

QByteArray PanelSimReaders::ReaderItems(const QByteArray& r, uint32_t v)
{
    QByteArray out;
    QByteArray name = r.mid(kName, 30);
    // The padding is dropped and a zero byte ends the text, so "Reader-1" becomes an item of 9
    // bytes and a blank name one of 1.
    while (name.endsWith(' '))
        name.chop(1);
    out += Item(name + QByteArray(1, 0));
    out += Item(r.mid(kRelay, 4));
    if (v >= 900)
        out += Item(r.mid(kLedOk, 2));
    if (v < 900)
        out += Item(r.mid(kExit, 1));
    if (v >= 865 && v < 900)
        out += Item(QByteArray(1, char(uint8_t(r[kBlock + bForbidden]) | uint8_t(r[kBlock + bGdmInterlock]) << 1)));
    if (v < 900)
        out += Item(r.mid(kBlock + bGdmEnable, 1));
    // Group and parent are neighbours in the record and from version 900 travel as one item.
    out += Item(v >= 900 ? r.mid(kGroup, 4) : r.mid(kGroup, 2));
    if (v >= 865) {
        out += Item(r.mid(kRate, 2));
        out += Item(r.mid(kRepeat, 2));
    }
    if (v >= 867 && v < 900)
        out += Item(QByteArray(1, 0) + r.mid(kBlock + bGdmDuration, 1));
    if (v >= 900)
        out += Item(r.mid(kRelays, 2));
    if (v >= 910)
        out += Item(r.mid(kInterlock, 2));
    // One item that grows with the version: 18 bytes, 20 from 950, 28 from 962.
    if (v >= 900)
        out += Item(r.mid(kBlock, 18) + (v >= 950 ? r.mid(kLed2, 2) : QByteArray()) +
                    (v >= 962 ? r.mid(kWiegand, 8) : QByteArray()));
    if (v >= 990)
        out += Item(r.mid(kService, 1));
    if (v >= 1000) {
        out += Item(r.mid(kCounter, 1));
        out += Item(r.mid(kDoorOpen, 1));
    }
    return out;
}

// The kept settings are three groups of 7 bytes followed by 12 more. Below 1000 only those 12 are
// sent, at 1000 it is 18 + 12 = 30 bytes, and above that all 33.
QByteArray PanelSimReaders::LocalToWire(const QByteArray& k, uint32_t v)
{
    QByteArray out;
    if (v == 1000) {
        // masks of fire, emergency, alarm, then their durations
        for (int s : {1, 0, 2})
            out += k.mid(7 * s + 1, 2);
        for (int s : {1, 0, 2})
            out += k.mid(7 * s + 3, 4);
    } else if (v > 1000) {
        out = k.left(21);
    }
    return out + k.mid(21, 12);
}

bool PanelSimReaders::LocalFromWire(const QByteArray& w, uint32_t v, QByteArray& k)
{
    const int block = v < 1000 ? 0 : v == 1000 ? 18 : 21;
    // Checked before anything is stored, so a block of the wrong length leaves k unchanged.
    if (w.size() != block + 12)
        return false;
    if (v == 1000) {
        const int order[3] = {1, 0, 2};
        // The inverse of LocalToWire: for i = 0 wire bytes 0-1 go to offset 8 and wire bytes 6-9
        // to offset 10. The first byte of each group is not on the wire at this version and keeps
        // its value.
        for (int i = 0; i < 3; ++i) {
            k.replace(7 * order[i] + 1, 2, w.mid(2 * i, 2));
            k.replace(7 * order[i] + 3, 4, w.mid(6 + 4 * i, 4));
        }
    } else if (v > 1000) {
        k.replace(0, 21, w.left(21));
    }
    k.replace(21, 12, w.mid(block, 12));
    return true;
}

QByteArray PanelSimReaders::LiveToWire(const Live& l, uint32_t v)
{
    QByteArray out;
    if (v < 900) {
        uint32_t w = uint32_t(l.Local & 0x3F) << 24;
        // Three bits a reader, reader 1 highest: it is shifted by 21 and reader 8 by 0, just below
        // the six local bits.
        for (int n = 1; n <= 8; ++n)
            w |= uint32_t(l.Readers[size_t(n - 1)] & 7) << (3 * (8 - n));
        PanelSimCodec::PutBE(out, w, 4);
        return out;
    }
    uint64_t w = uint64_t(l.Local & 0x3F) << 58;
    // The same order in 64 bits: reader 1 is shifted by 55 and reader 16 by 10, which leaves the
    // lowest ten bits zero.
    for (int n = 1; n <= 16; ++n)
        w |= uint64_t(l.Readers[size_t(n - 1)] & 7) << (58 - 3 * n);
    PanelSimCodec::PutBE(out, w, 8);
    if (v >= 1002)
        for (const auto& last : l.Last)
            out += QByteArray(reinterpret_cast<const char*>(last.data()), 3);
    return out;
}

// Returns false only for commands not handled here. A refused payload still returns true, with the
// reason in code.
bool PanelSimReaders::Answer(uint8_t command, const QByteArray& payload, const PanelSimFacts& f, uint8_t& code,
                             QByteArray& data)
{
    const uint32_t v = f.Device_Version;
    code = P::Reply_Ok;
    // True when the tag is present exactly if this version needs it; otherwise it also sets the
    // error code. An unneeded tag is refused as well.
    auto tagged = [&](uint32_t tag, bool needed) {
        const bool has = payload.size() >= 4 && PanelSimCodec::GetBE(payload, 0, 4) == tag;
        if (has != needed)
            code = P::Reply_Bad_Payload;
        return has == needed;
    };
    switch (command) {
    case P::Cmd_Write_Readers: {
        if (!tagged(P::Format_Tag_1002, v >= 962))
            return true;
        int pos = v >= 962 ? 4 : 0;
        // A missing count byte gives -1 and is refused, whereas a count of 0 is accepted if
        // nothing follows it.
        const int n = pos < payload.size() ? uint8_t(payload[pos++]) : -1;
        if (n < 0 || n > 16) {
            code = P::Reply_Bad_Payload;
            return true;
        }
        std::vector<QByteArray> taken;
        for (int i = 0; i < n; ++i) {
            // Starts from the kept record, so fields that this version does not send survive the
            // write.
            QByteArray r = size_t(i) < Records.size() ? Records[size_t(i)] : NewRecord(i + 1);
            if (!TakeBlock(payload, pos, v, r)) {
                code = P::Reply_Bad_Payload;
                return true;
            }
            taken.push_back(r);
        }
        if (pos != payload.size()) {
            code = P::Reply_Bad_Payload;
            return true;
        }
        // Stored only after the whole payload has parsed, so a bad block changes no reader.
        // Records beyond the count sent stay as they are.
        for (size_t i = 0; i < taken.size(); ++i) {
            if (Records.size() <= i)
                Records.push_back(taken[i]);
            else
                Records[i] = taken[i];
        }
        return true;
    }
    case P::Cmd_Read_Readers: {
        if (!tagged(P::Format_Tag_1002, true) || payload.size() != 4) {
            code = P::Reply_Bad_Payload;
            return true;
        }
        // as many as the panel has ports, which may be more than a station lists
        const int n = v < 900 ? 8 : int(std::min<uint32_t>(f.Reader_Count, 255));
        data = Item(QByteArray(1, char(n)));
        // Ports without a kept record are answered with the defaults, which are not stored.
        for (int i = 0; i < n; ++i)
            data += ReaderItems(size_t(i) < Records.size() ? Records[size_t(i)] : NewRecord(i + 1), v);
        return true;
    }
    case P::Cmd_Read_Local_Sensor_Settings:
        if (payload != SensorTag(v))
            code = P::Reply_Bad_Payload;
        else
            data = LocalToWire(Local, v);
        return true;
    case P::Cmd_Write_Local_Sensor_Settings: {
        const QByteArray tag = SensorTag(v);
        // Below version 1000 the tag is empty and matches any payload, so the length check in
        // LocalFromWire decides alone.
        if (!payload.startsWith(tag) || !LocalFromWire(payload.mid(tag.size()), v, Local))
            code = P::Reply_Bad_Payload;
        return true;
    }
    case P::Cmd_Read_Sensors:
        if (!tagged(P::Format_Tag_1000, v >= 1002) || payload.size() != (v >= 1002 ? 4 : 0))
            code = P::Reply_Bad_Payload;
        else
            data = LiveToWire(LiveState, v);
        return true;
    }
    return false;
}
