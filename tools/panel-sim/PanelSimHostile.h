#pragma once
// The stand-in's hostile replies: what a panel could send to make the station decode
// more than it asked for, on words the panel itself gave.
#include <QByteArray>
#include <cstdint>

class QCommandLineParser;
struct PanelSimFacts;
struct PanelSimFaults;

// Rewrites the data block of a reply to Command as the faults' hostile modes say.
void PanelSimHostile(const PanelSimFaults& Faults, uint8_t Command, const PanelSimFacts& Facts, QByteArray& Data);

// The program's options for these modes.
void PanelSimHostileOptions(QCommandLineParser& Parser);
void PanelSimHostileFaults(const QCommandLineParser& Parser, PanelSimFaults& Faults);
