#pragma once
// Device command 1: one synchronisation cycle of a panel. By its parameter it polls the
// panel (facts, sensors, capacity counters, a pending roll-back, then the logs into table
// Logs), triggers relays, or writes the station's definitions into it (settings, zones,
// relay week plans, access groups, users). It stops at the first step that fails and
// leaves the state reached in the device's Status and Description.
//
// It runs on the device's worker: database work goes through the worker's own
// connection, the door tree is read from copies taken on the main thread as the cycle
// starts, and the device row is saved there. Access groups and persons come from the
// database.

#include "sync/TDeviceCommandProccess.h"

#include <QString>
#include <QStringList>

class TVeritabani;
class TDevicesMan;
class TDoors;
class TAccessGroups;
class TPersoneller;
class TMainClass;

class TSynchronizeCycle
{
public:
    TSynchronizeCycle() = delete;

    // What a cycle works with; the managers of the station (the main thread owns them).
    struct TModel
    {
        TVeritabani* Database = nullptr;
        TDevicesMan* Devices = nullptr;
        TDoors* Doors = nullptr;
        TAccessGroups* Access_Groups = nullptr;
        TPersoneller* Personeller = nullptr;
    };

    // Makes the cycle the executor of code 1 for every queue (before workers run).
    static void Register(TMainClass& Main);
    static void Register(const TModel& Model);

    // What a write adds to the device's status text when persons were left out of the
    // user list (an entry of theirs could not be read), and the part of a status text
    // that says so (empty for none).
    static QString Skipped_Note(const QStringList& Names);
    static QString Skipped_Note_Of(const QString& Status_Text);

    // The cycle on the worker's thread; its end state.
    static uint8_t Execute(const TModel& Model, TDeviceCommandProccess& Queue,
                           TDeviceCommandProccess::TDeviceCommandInfo& Command, TDevice* Device);
};
