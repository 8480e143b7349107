#pragma once
// Where the station lives: the program folder (read-only resources next to the
// executable) and the station folder (settings, macros, report layouts, data).

#include <QString>
#include <cstdint>
#include <functional>

class TGlobals
{
public:
    // Folder of the running program, ending in "/".
    static QString ProgramFolder();
    // $PORTAVO_HOME when set, else ~/.local/share/Portavo; ends in "/".
    static QString SettingsFolder();
    static QString DataFolder();
    static QString SettingsFileName();
    static QString MacroFileName();
    static QString ReportsFileName();
};
