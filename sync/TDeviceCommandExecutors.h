#pragma once
// The executors of device commands 2 to 21: the operator's one-off panel actions
// (initialise a panel, write or read all its settings, its clock, relays, logs, access
// groups and users). Each runs on the device's worker on the command's own copy of the
// device and talks to the panel through the queue's library.
//
// The checked ones first see whether the panel answers (state 3 when not) and leave
// their state in the device's status; the plain ones make their call directly and end
// in 14 when it fails, leaving the status as it was.

#include <cstdint>

class TDevicesMan;
class TVeritabani;

class TDeviceCommandExecutors
{
public:
    TDeviceCommandExecutors() = delete;

    // Fills the queue's table for codes 2 to 21 (14 and 15 stay empty). A settings write
    // that rolled the panel's log pointer back stores the cleared count through Devices,
    // on the worker's own connection of Database; either may be null (nothing is stored).
    static void Register(TVeritabani* Database, TDevicesMan* Devices);
    // Takes the executors of codes 2 to 21 out again.
    static void Unregister();
};
