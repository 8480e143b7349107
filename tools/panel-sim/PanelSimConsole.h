#pragma once
// The stand-in panel's console: one command line in, one answer line out, so that a
// passage can be made while the station watches.
#include <QByteArray>

class PanelSim;

// pass <card> [reader] [event]: a passage at the present time (card in decimal or 0x hex,
//   reader from 1, default 1; event code, default 0: access granted).
// users: how many users the panel holds.
// help: these lines.
QByteArray PanelSimConsole(PanelSim& sim, const QByteArray& line);
