#include "tools/panel-sim/PanelSimConsole.h"
#include "tools/panel-sim/PanelSim.h"

#include <QDateTime>
#include <QList>

namespace {
const QByteArray Help = "commands: pass <card> [reader] [event] | users | help";

bool Number(const QByteArray& text, uint64_t& v)
{
    bool ok = false;
    v = text.startsWith("0x") || text.startsWith("0X") ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    return ok;
}
}

QByteArray PanelSimConsole(PanelSim& sim, const QByteArray& line)
{
    const QList<QByteArray> w = line.simplified().split(' ');
    const QByteArray& cmd = w[0];
    if (cmd.isEmpty())
        return {};
    if (cmd == "users" && w.size() == 1)
        return "users " + QByteArray::number(sim.Stores().UserCount());
    if (cmd == "pass" && w.size() >= 2 && w.size() <= 4) {
        const uint32_t readers = std::max<uint32_t>(sim.Facts().Reader_Count, 1);
        uint64_t card = 0, reader = 1, event = 0;
        if (!Number(w[1], card) || card == 0 || card >> 63)
            return "error: card must be a number from 1";
        if (w.size() >= 3 && (!Number(w[2], reader) || reader < 1 || reader > readers))
            return "error: reader must be 1 to " + QByteArray::number(readers);
        if (w.size() == 4 && (!Number(w[3], event) || event > 255))
            return "error: event must be 0 to 255";
        const QDateTime now = QDateTime::currentDateTime();
        const PanelSimLog l =
            sim.Stores().AddPassage(card, uint8_t(reader - 1), uint8_t(event), PanelSimStores::PanelSeconds(now));
        return "log " + QByteArray::number(l.Registration) + " card=" + QByteArray::number(card) +
               " reader=" + QByteArray::number(reader) + " event=" + QByteArray::number(event) + " time=" +
               now.toString("yyyy-MM-dd HH:mm:ss").toLatin1();
    }
    if (cmd == "help")
        return Help;
    return "error: " + Help;
}
