/*
 * Pairs library calls with the command byte each is expected to fail on, so that a test can walk
 * the table, spoil one command at a time and look at the result. The constructor fills the lists
 * to be sent, and the calls read from and write into the fields of the same object. Each call
 * takes the library and the port from the test and addresses device 1 at Local. Several rows share
 * a field, so a result has to be looked at before the next call that uses it, and the object has
 * to outlive every call made through it.
 */
#pragma once
// Every command of the panel library, each called with outputs and lists of its own and
// named with the command byte of the exchange it ends on when that exchange fails (for
// the stop exchange, command 0). Tables over the whole library run it.
#include "panel/PanelProtocol.h"
#include "panel/TPDeviceLib.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/panel/PanelTestUtil.h"

#include <cstdint>
#include <functional>
#include <vector>

// Outputs, lists and table live in one object because the calls refer to its fields by address. A
// test that needs untouched values makes a new object instead of resetting single fields.
class TEveryCommand
{
public:
    using Lib = TPDeviceLib;
    using P = PanelProtocol;
    using A = TPDeviceLib::TAccessLib;
    using L = TPDeviceLib::TLogLib;
    using U = TPDeviceLib::TUserLib;
    // One row of the table. Neither the command byte nor the call is unique: two rows may share a
    // byte, as the kept and the deleting log read do, and several rows may share a call, as the
    // access rows do. Name is what tells rows apart in a failure message.
    struct TCall
    {
        // Points at a string literal, so nothing has to own it or free it.
        const char* Name;
        // A call may run more than one exchange. This is the byte to spoil for the row, and the
        // exchange on which the call should then end.
        uint8_t Command;
        // Returns the library's own result. The port is an argument because the simulator's port
        // is known only when the test is running, after this table has been built.
        std::function<bool(TPDeviceLib&, uint16_t)> Call;
    };

    // Runs after the table has been initialised, which is harmless: the calls refer to the lists
    // and look into them when they are made, not when they are stored.
    TEveryCommand()
    {
        // Cards 0x5001 to 0x5005. Counting from 1 gives five different numbers, so no user is a
        // duplicate of another.
        for (uint64_t card = 1; card <= 5; ++card)
            users.Add(0x5000 + card);
        // A code with one zone filled in, from minute 60 to minute 120, which is 01:00 to 02:00.
        codes.Add()->HourZone(1)->FromMinutes(60, 120, 3);
        // A group by itself holds no day, so one is added to it and given a month.
        holidays.Add()->HolidayDays.Add()->Month = 2;
        // Two levels again: the outer Add makes the zone and the inner one the door inside it.
        doors.Add()->Add()->Door_Num = 2;
        times.Add()->Set_TimeZoneCode(0, 0);
        groups.Add(7);
    }
    // A copied table would still hold calls that refer to the fields of the first object. They
    // would fill the wrong outputs, or use freed memory once the first object is gone, so copying
    // is ruled out.
    TEveryCommand(const TEveryCommand&) = delete;
    TEveryCommand& operator=(const TEveryCommand&) = delete;

    // Shared by the alarm duration, baud rate and mifare reads; it holds the result of whichever
    // ran last.
    uint32_t u32 = 0;
    // Shared by both counts, both card reads and the card mask read, with the same effect.
    uint64_t u64 = 0;
    // The mifare read gets this one variable for its last two outputs, so what is left in it
    // cannot tell the two apart. The row is good for judging success or failure, not the values.
    uint8_t u8 = 0;
    bool flag = false;
    QString text;
    // Filled by the date row and by the time row, which make the same library call and differ in
    // the command that is expected to fail.
    TDateTime at = 0;
    TPDeviceLib::TReadDeviceCapacity facts;
    // The read row fills this and the write row sends it. Walked in table order, the write sends
    // back what was just read; called alone, it sends a default object. The event options, relays,
    // readers, local sensors and group zones work the same way.
    TPDeviceLib::TDeviceOptions options;
    L::TLogEventOptions events;
    L::TLogs logs;
    U::TUsers users; // five to upload
    // Kept apart from the upload list, so that a user read cannot change what the upload and
    // update rows send.
    U::TUsers read;
    TPDeviceLib::TRelayLib::TRelays relays;
    TPDeviceLib::TReaders readers;
    TPDeviceLib::TLocalSensorSettings sensors;
    TPDeviceLib::TSensorSignals live;
    TPDeviceLib::TGroupAccessZones zones;
    // one item in each access list, so that every block is sent
    A::TTimeZoneCodes codes;
    A::THolidayGroups holidays;
    A::TDoorZones doors;
    A::TTimeZones times;
    A::TAccessGroups groups;
    // One library call stands behind six rows, the erase and the five lists, and each row names a
    // different command of it to fail on. It has to be declared before Calls: members are
    // initialised in the order of declaration, and the table copies this function while it is
    // being built.
    const std::function<bool(TPDeviceLib&, uint16_t)> Access = [&](Lib& l, uint16_t port) {
        return l.Write_Access_Groups(Local, port, 1, &codes, &holidays, &doors, &times, &groups);
    };

    // Each lambda captures the object through this, so a new row can use any field without further
    // wiring. A new row that writes to a field already in use overwrites the earlier result.
    const std::vector<TCall> Calls = {
        {"facts", P::Cmd_Read_Device_Capacity,
         [&](Lib& l, uint16_t port) { return l.Read_Device_Capacity(Local, port, 1, facts); }},
        {"device check", P::Cmd_Device_Check,
         [&](Lib& l, uint16_t port) { return l.Device_Control(Local, port, 1, 0, true); }},
        {"stop", P::Cmd_Stop, [&](Lib& l, uint16_t port) { return l.Stop_Process(Local, port, 1); }},
        {"user count", P::Cmd_Read_User_Count,
         [&](Lib& l, uint16_t port) { return l.Read_User_Count(Local, port, 1, u64); }},
        {"user erase", P::Cmd_Erase_All_Users,
         [&](Lib& l, uint16_t port) { return l.Erase_All_Users(Local, port, 1); }},
        {"user read", P::Cmd_Read_Users, [&](Lib& l, uint16_t port) { return l.Read_Users(Local, port, 1, &read); }},
        {"user upload", P::Cmd_Write_Users,
         [&](Lib& l, uint16_t port) { return l.Write_Users(Local, port, 1, &users, false); }},
        {"user update", P::Cmd_Write_Users,
         [&](Lib& l, uint16_t port) {
             // Uses the same list and ends on the same command byte as the upload row, so a
             // failure seen on that byte does not say which of the two calls was made.
             return l.Update_Users(Local, port, 1, &users, false, true, true, true, true, true, true);
         }},
        {"log count", P::Cmd_Read_Log_Count,
         [&](Lib& l, uint16_t port) { return l.Read_Log_Count(Local, port, 1, u64); }},
        {"kept log read", P::Cmd_Read_Logs,
         [&](Lib& l, uint16_t port) { return l.Read_Logs(Local, port, 1, false, &logs, false, -1); }},
        {"deleting log read", P::Cmd_Read_Logs,
         [&](Lib& l, uint16_t port) { return l.Read_Logs(Local, port, 1, true, &logs, false, -1); }},
        {"limited log read", P::Cmd_Read_Logs_Limited,
         [&](Lib& l, uint16_t port) { return l.Read_Logs_Limited(Local, port, 1, 10, &logs, false, -1); }},
        {"log roll-back", P::Cmd_Log_Rollback,
         [&](Lib& l, uint16_t port) { return l.Log_Rollback(Local, port, 1, 3); }},
        {"log erase", P::Cmd_Erase_All_Logs, [&](Lib& l, uint16_t port) { return l.Erase_All_Logs(Local, port, 1); }},
        {"alarm duration read", P::Cmd_Read_Alarm_Relay_Duration,
         [&](Lib& l, uint16_t port) { return l.Read_Alarm_Relay_Duration_of_Readers(Local, port, 1, u32); }},
        {"alarm duration write", P::Cmd_Write_Alarm_Relay_Duration,
         [&](Lib& l, uint16_t port) { return l.Write_Alarm_Relay_Duration_of_Readers(Local, port, 1, 5); }},
        {"baud read", P::Cmd_Read_Baudrate,
         [&](Lib& l, uint16_t port) { return l.Read_Baudrate(Local, port, 1, u32); }},
        {"baud write", P::Cmd_Write_Baudrate,
         [&](Lib& l, uint16_t port) { return l.Write_Baudrate(Local, port, 1, 9600); }},
        {"presentation card read", P::Cmd_Read_Presentation_Card,
         [&](Lib& l, uint16_t port) { return l.Read_Presentation_Card(Local, port, 1, u64); }},
        {"presentation card write", P::Cmd_Write_Presentation_Card,
         [&](Lib& l, uint16_t port) { return l.Write_Presentation_Card(Local, port, 1, 7); }},
        {"deleting card read", P::Cmd_Read_Deleting_Card,
         [&](Lib& l, uint16_t port) { return l.Read_Deleting_Card(Local, port, 1, u64); }},
        {"deleting card write", P::Cmd_Write_Deleting_Card,
         [&](Lib& l, uint16_t port) { return l.Write_Deleting_Card(Local, port, 1, 7); }},
        {"card mask read", P::Cmd_Read_Card_Mask_Value,
         [&](Lib& l, uint16_t port) { return l.Read_Card_Mask_Value(Local, port, 1, u64); }},
        {"card mask write", P::Cmd_Write_Card_Mask_Value,
         [&](Lib& l, uint16_t port) { return l.Write_Card_Mask_Value(Local, port, 1, 7); }},
        {"event options read", P::Cmd_Read_Log_Event_Options,
         [&](Lib& l, uint16_t port) { return l.Read_Log_Event_Options(Local, port, 1, &events); }},
        {"event options write", P::Cmd_Write_Log_Event_Options,
         [&](Lib& l, uint16_t port) { return l.Write_Log_Event_Options(Local, port, 1, &events); }},
        {"date read", P::Cmd_Read_Date, [&](Lib& l, uint16_t port) { return l.Read_Date_Time(Local, port, 1, at); }},
        {"date write", P::Cmd_Write_Date,
         [&](Lib& l, uint16_t port) { return l.Write_Date_Time(Local, port, 1, Dt(2026, 1, 1)); }},
        {"time read", P::Cmd_Read_Time, [&](Lib& l, uint16_t port) { return l.Read_Date_Time(Local, port, 1, at); }},
        {"time write", P::Cmd_Write_Time,
         [&](Lib& l, uint16_t port) { return l.Write_Date_Time(Local, port, 1, Dt(2026, 1, 1)); }},
        {"type", P::Cmd_Read_Device_Type,
         [&](Lib& l, uint16_t port) { return l.Read_Device_Type(Local, port, 1, text); }},
        {"version", P::Cmd_Read_Device_Version,
         [&](Lib& l, uint16_t port) { return l.Read_Device_Version(Local, port, 1, text); }},
        {"serial number", P::Cmd_Read_Device_Serial_Number,
         [&](Lib& l, uint16_t port) { return l.Read_Device_Serial_Number(Local, port, 1, text); }},
        {"summer time read", P::Cmd_Read_Daylight_Saving_Time,
         [&](Lib& l, uint16_t port) { return l.Read_Daylight_Saving_Time(Local, port, 1, flag); }},
        {"summer time write", P::Cmd_Write_Daylight_Saving_Time,
         [&](Lib& l, uint16_t port) { return l.Write_Daylight_Saving_Time(Local, port, 1, true); }},
        {"time sync read", P::Cmd_Read_TimeSync_Mode,
         [&](Lib& l, uint16_t port) { return l.Read_TimeSync_Mode(Local, port, 1, flag); }},
        {"time sync write", P::Cmd_Write_TimeSync_Mode,
         [&](Lib& l, uint16_t port) { return l.Write_TimeSync_Mode(Local, port, 1, true); }},
        {"options read", P::Cmd_Read_Device_Options,
         [&](Lib& l, uint16_t port) { return l.Read_Device_Options(Local, port, 1, options); }},
        {"options write", P::Cmd_Write_Device_Options,
         [&](Lib& l, uint16_t port) { return l.Write_Device_Options(Local, port, 1, options); }},
        {"mifare read", P::Cmd_Read_Mifare_Card_Settings,
         [&](Lib& l, uint16_t port) { return l.Read_Mifare_Card_Settings(Local, port, 1, u32, u8, u8); }},
        {"mifare write", P::Cmd_Write_Mifare_Card_Settings,
         [&](Lib& l, uint16_t port) { return l.Write_Mifare_Card_Settings(Local, port, 1, 1, 2, 3); }},
        {"password", P::Cmd_Change_Password,
         [&](Lib& l, uint16_t port) { return l.Change_Password(Local, port, 1, 1, 2); }},
        {"card key", P::Cmd_Write_Default_Key,
         [&](Lib& l, uint16_t port) { return l.Write_Default_Key(Local, port, 1, TBytes(6, 1)); }},
        {"all relays on", P::Cmd_Trigger_All_Relays,
         [&](Lib& l, uint16_t port) { return l.Trigger_All_Relays(Local, port, 1); }},
        {"all relays off", P::Cmd_Stop_All_Relays,
         [&](Lib& l, uint16_t port) { return l.Stop_All_Relays(Local, port, 1); }},
        {"relay trigger", P::Cmd_Trigger_Relay,
         [&](Lib& l, uint16_t port) { return l.Trigger_Relay(Local, port, 1, 1, true, 1000, 1000); }},
        {"relay program read", P::Cmd_Read_Relay_Program,
         [&](Lib& l, uint16_t port) { return l.Read_Relays(Local, port, 1, 1, &relays); }},
        {"relay program write", P::Cmd_Write_Relay_Program,
         [&](Lib& l, uint16_t port) { return l.Write_Relays(Local, port, 1, 1, &relays); }},
        {"access erase", P::Cmd_Erase_All_Access_Conf, Access},
        {"time-zone codes", P::Cmd_Write_Time_Zone_Codes, Access},
        {"holiday groups", P::Cmd_Write_Holiday_Groups, Access},
        {"door zones", P::Cmd_Write_Door_Zones, Access},
        {"time zones", P::Cmd_Write_Time_Zones, Access},
        {"access groups", P::Cmd_Write_Access_Groups, Access},
        {"group zones read", P::Cmd_Read_Group_Access_Zones,
         [&](Lib& l, uint16_t port) { return l.Read_Group_Access_Zones(Local, port, 1, &zones); }},
        {"group zones write", P::Cmd_Write_Group_Access_Zones,
         [&](Lib& l, uint16_t port) { return l.Write_Group_Access_Zones(Local, port, 1, &zones); }},
        {"readers read", P::Cmd_Read_Readers,
         [&](Lib& l, uint16_t port) { return l.Read_Readers(Local, port, 1, &readers); }},
        {"readers write", P::Cmd_Write_Readers,
         [&](Lib& l, uint16_t port) { return l.Write_Readers(Local, port, 1, &readers); }},
        {"local sensors read", P::Cmd_Read_Local_Sensor_Settings,
         [&](Lib& l, uint16_t port) { return l.Read_Local_Sensor_Settings(Local, port, 1, sensors); }},
        {"local sensors write", P::Cmd_Write_Local_Sensor_Settings,
         [&](Lib& l, uint16_t port) { return l.Write_Local_Sensor_Settings(Local, port, 1, sensors); }},
        {"live sensors", P::Cmd_Read_Sensors,
         [&](Lib& l, uint16_t port) { return l.Read_Sensors(Local, port, 1, &live); }},
    };
};
