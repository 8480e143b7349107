#pragma once
// The stand-in panel's console: one command line in, one answer line out, so that a
// passage, a door or a zone count can be changed while the station watches.
#include <QByteArray>

class PanelSim;

// pass <card> [reader] [event]: a passage at the present time (card in decimal or 0x hex,
//   reader from 1, default 1; event code, default 0: access granted). The log carries the
//   registration number stored with the card's user; a granted passage counts the user in
//   (or out of) the capacity zone of the reader's work group, as the user's rights at that
//   reader say.
// door <reader> open|closed|forced: the door sensor of that reader, as the station reads it.
// zone <group> <count>: the count inside the capacity zone of that group.
// users: how many users the panel holds.
// refuse-user-writes on|off: refuse every user write (upload or erase) until switched off.
// help: these lines.
QByteArray PanelSimConsole(PanelSim& sim, const QByteArray& line);
