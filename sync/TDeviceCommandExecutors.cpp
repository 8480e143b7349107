/*
 * Supplies the functions behind the queue's one-off panel commands and enters them into its
 * executor table. The queue's Execute looks a function up by command code and passes it the queue,
 * the command record and a copy of the device. The function calls the panel library through TPanel
 * and returns an end state. Answers travel back in the command's data, in the object it carries,
 * or in the device copy. End_Command writes that copy back to the caller's device even after a
 * failure, so a failed read must not spoil it. Execute sets the link key and cancel hook first, so
 * run these functions through it.
 */
#include "sync/TDeviceCommandExecutors.h"

#include "core/TFIFOMini.h"
#include "core/TVeritabani.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "model/TAccessPeriodsManagement.h"
#include "model/TDevicesMan.h"
#include "sync/TDeviceCommandProccess.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using TQueue = TDeviceCommandProccess;
using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;
using TPanelLogs = TPDeviceLib::TLogLib::TLogs;
using TUsers = TPDeviceLib::TUserLib::TUsers;
using TAccessPeriods = TAccessPeriodsManagement::TAccessPeriods;

// One panel call of the command's device: the library, address text, port and number.
using TPanelCall = std::function<bool(TPDeviceLib& Lib, const QString& Source, uint32_t Port, uint32_t Num)>;

// The command's device as the panel calls take it.
struct TPanel
{
    // Both members refer to things owned elsewhere, the queue's library and the command's device
    // copy, so a TPanel must not outlive the executor call that makes it.
    TPDeviceLib& Lib;
    const TDevice& Device;

    bool operator()(const TPanelCall& Call) const
    {
        return Call(Lib, Device.IP_Addr, uint32_t(Device.Port), uint32_t(Device.Device_Num));
    }
    bool Control() const
    {
        return Lib.Device_Control(Device.IP_Addr, uint32_t(Device.Port), uint32_t(Device.Device_Num), -1, false);
    }
    // The panel facts into Target's, which keeps its own when the read fails.
    bool Read_Facts(TDevice& Target) const
    {
        // The read fills a local first, so Target receives the facts as a whole or not at all. The
        // settings commands compare the version taken from here right afterwards.
        TPDeviceLib::TReadDeviceCapacity facts;
        if (!Lib.Read_Device_Capacity(Device.IP_Addr, uint32_t(Device.Port), uint32_t(Device.Device_Num), facts))
            return false;
        Target.Capacity = facts;
        return true;
    }
};

// Every device of the station is a door-controller panel; one without a device is not served.
bool Served(const TDevice* Device) { return Device && TDeviceInfo::Is_Panel_Device(Device->Device_Model); }

// The state ends in the device's status index and text.
uint8_t Report(TDevice& Device, uint8_t State)
{
    // No lock is needed, since an executor gets the command's copy. Assign_Back later moves the
    // status to the caller's device under its run-state lock. State 3, for example, is stored as
    // index 2, the text for a failed connection.
    Device.Status = uint8_t(TQueue::State_Index(State));
    Device.Description = TQueue::State_Text(State);
    return State;
}

// The last argument must match the one Int64_Bytes uses when the queue packs a count or a time, or
// the two ends would disagree on the byte order.
int64_t Data_Int64(const TCommand& Command) { return tarnBytes::Veri_Sayisal(Command.Data, 0, 8, false); }

// Byte Index of the data as a switch; a byte the data lacks reads as off.
bool Data_Flag(const TCommand& Command, size_t Index)
{
    // The length test comes first, so a command queued with short or empty data is never read past
    // its end.
    return Index < Command.Data.size() && Command.Data[Index] != 0;
}

// A read that keeps its target as it was when the panel call fails (the library
// clears its outputs first, and a half-read device must not lose what it held).
template <class T, class F> bool Read_Into(T& Target, F Read)
{
    // The working value starts as a copy of the target, so T must be copyable, and Read must take
    // exactly T by reference.
    T value = Target;
    if (!Read(value))
        return false;
    Target = value;
    return true;
}

// The checked frame: the panel must answer first (state 3), then one call decides
// between 1 and the executor's failure state; the state goes into the device's status.
uint8_t Checked(TQueue& Queue, TDevice* Device, uint8_t Failure, const TPanelCall& Call)
{
    // Returning csRunning skips Report, so the status stays as it was. Execute turns the leftover
    // csRunning into csUnknown_Error.
    if (!Served(Device))
        return TQueue::csRunning;
    const TPanel panel{*Queue.Drivers().DeviceLib, *Device};
    // The state starts as the failed connection, so Call is not made at all when Control gets no
    // answer. That keeps an unreachable panel apart from one that refused the call.
    uint8_t state = TQueue::csNo_Connection;
    if (panel.Control())
        state = panel(Call) ? uint8_t(TQueue::csDone) : Failure;
    return Report(*Device, state);
}

// The plain frame: one call, 1 on success, else still running (the queue makes it 14);
// the device's status stays.
uint8_t Plain(TQueue& Queue, TDevice* Device, const TPanelCall& Call)
{
    // Without a prior Control, a panel that does not answer and one that refuses the call end the
    // same way.
    if (!Device)
        return TQueue::csRunning;
    const TPanel panel{*Queue.Drivers().DeviceLib, *Device};
    return panel(Call) ? TQueue::csDone : TQueue::csRunning;
}

// The steps in order, up to the first that fails.
template <size_t Count> bool All(const TPanel& Panel, const TPanelCall (&Steps)[Count])
{
    // Steps already done are not undone when a later one fails, so their order decides what a
    // half-finished command leaves on the panel or in the device.
    for (const TPanelCall& step : Steps)
        if (!Panel(step))
            return false;
    return true;
}

// Reads of the initialise and read-settings sequences into the device.
TPanelCall Serial_Into(TDevice& Device)
{
    // The returned call holds Device by reference and runs later, when All reaches it, so it must
    // be used while the device copy still exists.
    return [&Device](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
        return Read_Into(Device.Device_Serial_No, [&](QString& V) { return L.Read_Device_Serial_Number(S, P, N, V); });
    };
}

TPanelCall User_Count_Into(TDevice& Device)
{
    return [&Device](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
        // The library counts in an unsigned 64-bit value while the device field is signed. The
        // local bridges the two and keeps the old count when the read fails.
        uint64_t count = 0;
        if (!L.Read_User_Count(S, P, N, count))
            return false;
        Device.User_Count = int64_t(count);
        return true;
    };
}

TPanelCall Log_Count_Into(TDevice& Device)
{
    return [&Device](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
        uint64_t count = 0;
        if (!L.Read_Log_Count(S, P, N, count))
            return false;
        Device.Log_Count = int64_t(count);
        return true;
    };
}

// ---------------------------------------------------------------- code 2

uint8_t Initialize_Device(TQueue& Queue, TCommand& Command, TDevice* Device)
{
    // Device is null when the command was queued without one, because Execute still runs the
    // executor in that case.
    if (!Served(Device))
        return TQueue::csRunning;
    const TPanel panel{*Queue.Drivers().DeviceLib, *Device};
    if (!panel.Control())
        return Report(*Device, TQueue::csNo_Connection);

    // Empty data means that neither password nor key is to change, and the command goes straight
    // to the clock and the reads.
    if (!Command.Data.empty()) {
        // The pack is read strictly in sequence: a switch, then the old and new passwords if it is
        // set, then a second switch, then the key if that is set. With the first switch off, the
        // second follows it directly, so whoever builds the pack must leave the passwords out.
        TFIFOMini pack(Command.Data);
        if (pack.Pop_Bool()) {
            const uint64_t password = pack.Pop_UInt64();
            const uint64_t new_password = pack.Pop_UInt64();
            // A refused password ends the command before the key is tried. A change that succeeds
            // stays on the panel even if a later step fails.
            if (!panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                    return L.Change_Password(S, P, N, password, new_password);
                }))
                return Report(*Device, TQueue::csPassword_Not_Changed);
        }
        if (pack.Pop_Bool()) {
            TBytes key;
            pack.Pop(key);
            // A card key the panel refused is no success: nothing more of the command runs.
            if (!panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                    return L.Write_Default_Key(S, P, N, key);
                }))
                return Report(*Device, TQueue::csWrite_Failed);
        }
    }

    // One reading of the clock serves both the device's date and time and the panel's clock, so
    // the two agree to the same instant.
    const TDateTime now = tarnZaman::Now();
    Device->Device_Date = tarnZaman::DateOf(now);
    Device->Device_Time = tarnZaman::TimeOf(now);

    QString type;
    const TPanelCall steps[] = {
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Write_Date_Time(S, P, N, now); },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Read_Device_Type(S, P, N, type); },
        Serial_Into(*Device),
        User_Count_Into(*Device),
        Log_Count_Into(*Device),
        [&](TPDeviceLib&, const QString&, uint32_t, uint32_t) { return panel.Read_Facts(*Device); },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            // A negative count is raised to 0 before the cast. Without that, -5 would become
            // 18446744073709551611. Unlike in Write_Settings, a roll-back that fails here fails
            // the whole command.
            return L.Log_Rollback(S, P, N, uint64_t(std::max<int64_t>(Device->Log_Rollback_Count, 0)));
        },
    };
    if (!All(panel, steps))
        return Report(*Device, TQueue::csUnknown_Error);

    // Reached when all steps have passed, so the pending count is still there for another attempt
    // after a failure, and the model is set from a type that was really read.
    Device->Log_Rollback_Count = 0;
    Device->Set_Model_Of_Panel(type);
    return Report(*Device, TQueue::csDone);
}

// ---------------------------------------------------------------- code 3

uint8_t Write_Settings(TQueue& Queue, TDevice* Device, TVeritabani* Database, TDevicesMan* Devices)
{
    if (!Served(Device))
        return TQueue::csRunning;
    const TPanel panel{*Queue.Drivers().DeviceLib, *Device};
    TPanelDeviceInfo& info = Device->Device_Info.Panel_Info;

    // The cleared roll-back count is stored on this thread's connection: without one the
    // command ends (14) before the panel is touched, never after its pointer moved.
    const bool store_rollback = Device->Log_Rollback_Count > 0 && Database && Devices;
    // The result is not used; the call is here for its failure. An exception leaves this function
    // and is caught in Execute, which ends the command in csUnknown_Error.
    if (store_rollback)
        Database->Connection();

    if (!panel.Control() || !panel.Read_Facts(*Device))
        return Report(*Device, TQueue::csNo_Connection);

    // Read_Facts has just refreshed the capacity, so this compares the version the panel reports
    // now, not one remembered from an earlier connection.
    if (Device->Capacity.Device_Version >= 997) {
        TPDeviceLib::TDeviceOptions options;
        // The chain stops at the first refusal. A failed read of the options therefore prevents
        // their write, which would otherwise send default values for the fields not set below.
        const bool written =
            panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                return L.Read_Device_Options(S, P, N, options);
            }) &&
            panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                // the panel's cipher switch stays as it was read
                options.Daylight_Saving_Time = info.Daylight_Saving_Time;
                options.TimeSync_Mode = info.TimeSync_Mode;
                options.Web_Request = info.Web_Request;
                // The device holds the restart time in minutes, the options hold it as a time.
                // Read_Settings converts back with TimeToMin, so the two places must change
                // together.
                options.Restart_Time = tarnZaman::MinToTime(info.Restart_Time);
                options.Access_Control = info.Access_Control;
                options.Crypto_Web_Request = info.Crypto_Web_Request;
                options.Card_Data_Read_Enable = info.Card_Data_Read_Enable;
                return L.Write_Device_Options(S, P, N, options);
            }) &&
            panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                return L.Write_Mifare_Card_Settings(S, P, N, info.App_Id, info.File_No, info.Sector_No);
            });
        if (!written)
            return Report(*Device, TQueue::csWrite_Failed);
    }

    // Daylight saving and time sync were already part of the options above, but panels with a
    // version below 997 get them from these steps alone.
    const TPanelCall steps[] = {
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            // The clock is read when the step runs, not when the array is built, so time spent on
            // earlier calls does not make the panel's clock late.
            return L.Write_Date_Time(S, P, N, tarnZaman::Now());
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Write_Baudrate(S, P, N, info.Baudrate); },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Presentation_Card(S, P, N, info.Presentation_Card);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Deleting_Card(S, P, N, info.Deleting_Card);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Log_Event_Options(S, P, N, &info.Log_Event_Options);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Local_Sensor_Settings(S, P, N, info.Local_Sensors);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Daylight_Saving_Time(S, P, N, info.Daylight_Saving_Time);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_TimeSync_Mode(S, P, N, info.TimeSync_Mode);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Alarm_Relay_Duration_of_Readers(S, P, N, info.Alarm_Relay_Duration);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Write_Card_Mask_Value(S, P, N, info.Card_Mask_Value);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Write_Readers(S, P, N, &info.Readers); },
    };
    if (!All(panel, steps))
        return Report(*Device, TQueue::csWrite_Failed);

    // A roll-back that fails here is not reported; the count stays for the next time.
    if (Device->Log_Rollback_Count > 0 && panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            // The count was tested to be above 0 just before, so the cast to unsigned cannot wrap.
            return L.Log_Rollback(S, P, N, uint64_t(Device->Log_Rollback_Count));
        })) {
        // The count is cleared before saving because Save_Log_Rollback_Count gets the device
        // itself. If the old count stayed stored, a later settings write could move the panel's
        // log pointer a second time.
        Device->Log_Rollback_Count = 0;
        if (store_rollback)
            Devices->Save_Log_Rollback_Count(*Device);
    }

    // Days run from 1 to 7 for the panel and from 0 to 6 in the list, so day 7 uses entry 6. If
    // day 4 fails, days 1 to 3 and all the settings above are already on the panel.
    for (uint8_t day = 1; day <= 7; ++day) {
        TPDeviceLib::TRelayLib::TRelays* plan = info.Relays_Week_List[day - 1];
        if (!panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                return L.Write_Relays(S, P, N, day, plan);
            }))
            return Report(*Device, TQueue::csRelays_Not_Written);
    }
    return Report(*Device, TQueue::csDone);
}

// ---------------------------------------------------------------- code 4

uint8_t Read_Settings(TQueue& Queue, TDevice* Device)
{
    if (!Served(Device))
        return TQueue::csRunning;
    const TPanel panel{*Queue.Drivers().DeviceLib, *Device};
    TPanelDeviceInfo& info = Device->Device_Info.Panel_Info;

    if (!panel.Control() || !panel.Read_Facts(*Device))
        return Report(*Device, TQueue::csNo_Connection);

    if (Device->Capacity.Device_Version >= 997) {
        TPDeviceLib::TDeviceOptions options;
        if (!panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                return L.Read_Device_Options(S, P, N, options);
            }))
            return Report(*Device, TQueue::csRead_Failed);
        // The fields are copied after the read has succeeded, so a failed read leaves the device's
        // own settings as they were.
        info.Daylight_Saving_Time = options.Daylight_Saving_Time;
        info.TimeSync_Mode = options.TimeSync_Mode;
        info.Web_Request = options.Web_Request;
        info.Restart_Time = uint32_t(tarnZaman::TimeToMin(options.Restart_Time));
        info.Access_Control = options.Access_Control;
        info.Crypto_Web_Request = options.Crypto_Web_Request;
        info.Card_Data_Read_Enable = options.Card_Data_Read_Enable;
        // the card settings are read when the panel gives them; the command goes on without
        panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Read_Mifare_Card_Settings(S, P, N, info.App_Id, info.File_No, info.Sector_No);
        });
    }

    QString type;
    // Values go into the device as the steps pass. After a failure it holds new values up to that
    // step and its old ones for the steps not reached.
    const TPanelCall steps[] = {
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            // The clock goes into a local, so the device keeps its date and time when the panel
            // does not give them.
            TDateTime clock = 0;
            if (!L.Read_Date_Time(S, P, N, clock))
                return false;
            Device->Device_Date = tarnZaman::DateOf(clock);
            Device->Device_Time = tarnZaman::TimeOf(clock);
            return true;
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Read_Device_Type(S, P, N, type); },
        Serial_Into(*Device),
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(Device->Device_Version, [&](QString& V) { return L.Read_Device_Version(S, P, N, V); });
        },
        User_Count_Into(*Device),
        Log_Count_Into(*Device),
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            // The lambda's parameter must have the field's own type, since Read_Into passes its
            // copy by reference. Changing the type of the field means changing it here too.
            return Read_Into(info.Baudrate, [&](uint32_t& V) { return L.Read_Baudrate(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.Presentation_Card, [&](uint64_t& V) { return L.Read_Presentation_Card(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.Deleting_Card, [&](uint64_t& V) { return L.Read_Deleting_Card(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Read_Log_Event_Options(S, P, N, &info.Log_Event_Options);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return L.Read_Local_Sensor_Settings(S, P, N, info.Local_Sensors);
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.Daylight_Saving_Time, [&](bool& V) { return L.Read_Daylight_Saving_Time(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.TimeSync_Mode, [&](bool& V) { return L.Read_TimeSync_Mode(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.Alarm_Relay_Duration,
                             [&](uint32_t& V) { return L.Read_Alarm_Relay_Duration_of_Readers(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
            return Read_Into(info.Card_Mask_Value, [&](uint64_t& V) { return L.Read_Card_Mask_Value(S, P, N, V); });
        },
        [&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) { return L.Read_Readers(S, P, N, &info.Readers); },
    };
    if (!All(panel, steps))
        return Report(*Device, TQueue::csRead_Failed);

    // The type is applied once the whole sequence has passed, so a failed command does not change
    // the model.
    Device->Set_Model_Of_Panel(type);

    for (uint8_t day = 1; day <= 7; ++day) {
        // a failed read empties its list: the day's plan is taken only when it came
        TPDeviceLib::TRelayLib::TRelays plan;
        if (!panel([&](TPDeviceLib& L, const QString& S, uint32_t P, uint32_t N) {
                return L.Read_Relays(S, P, N, day, &plan);
            }))
            return Report(*Device, TQueue::csRelays_Not_Read);
        // The plan is a local that ends with this turn of the loop, so its contents are assigned
        // to the day's existing list rather than its address being kept. If day 3 fails, days 1
        // and 2 are already replaced and the others keep their old plans.
        info.Relays_Week_List[day - 1]->Assign(plan);
    }
    return Report(*Device, TQueue::csDone);
}

} // namespace

// Database and Devices are captured as bare pointers. A running command holds its own copy of the
// executor, so both must live until the last settings write has ended, even after Unregister.
void TDeviceCommandExecutors::Register(TVeritabani* Database, TDevicesMan* Devices)
{
    using L = TPDeviceLib;
    using P = const QString&;
    // Set_Executor also clears the code's preparer, so a preparer for one of these codes has to be
    // set after this call.
    TQueue::Set_Executor(2, [](TQueue& Q, TCommand& C, TDevice* D) { return Initialize_Device(Q, C, D); });
    TQueue::Set_Executor(3, [Database, Devices](TQueue& Q, TCommand&, TDevice* D) {
        return Write_Settings(Q, D, Database, Devices);
    });
    TQueue::Set_Executor(4, [](TQueue& Q, TCommand&, TDevice* D) { return Read_Settings(Q, D); });

    // Plain: clock and relays.
    TQueue::Set_Executor(5, [](TQueue& Q, TCommand& C, TDevice* D) {
        const TDateTime clock = tarnZaman::SecondToDateTime(Data_Int64(C), false);
        return Plain(Q, D, [&](L& Lib, P S, uint32_t Pt, uint32_t N) { return Lib.Write_Date_Time(S, Pt, N, clock); });
    });
    TQueue::Set_Executor(6, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Plain(Q, D, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            TDateTime clock = 0;
            if (!Lib.Read_Date_Time(S, Pt, N, clock))
                return false;
            // The answer replaces the command's data in the form the queue's Read_Date_Time
            // unpacks. The end state is set after the executor returns, so a waiter that sees
            // csDone finds the data in place.
            C.Data = tarnBytes::Sayisal_Veri(tarnZaman::DateTimeToSecond(clock, false), 8, false);
            return true;
        });
    });
    TQueue::Set_Executor(7, [](TQueue& Q, TCommand& C, TDevice* D) {
        // Bit 0 is the switch and the bits above it are the relay number. Flags of 7 switch relay
        // 3 on with both times at 4294967295; flags of 6 switch the same relay off with both times
        // at 0.
        const uint32_t flags = uint32_t(C.Flags());
        const bool trigger = flags & 1;
        const uint8_t relay = uint8_t(flags >> 1);
        const uint32_t time = trigger ? std::numeric_limits<uint32_t>::max() : 0;
        return Plain(Q, D, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            return Lib.Trigger_Relay(S, Pt, N, relay, trigger, time, time);
        });
    });
    TQueue::Set_Executor(8, [](TQueue& Q, TCommand& C, TDevice* D) {
        const bool trigger = C.Flags() & 1;
        return Plain(Q, D, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            return trigger ? Lib.Trigger_All_Relays(S, Pt, N) : Lib.Stop_All_Relays(S, Pt, N);
        });
    });

    // Checked: logs.
    TQueue::Set_Executor(9, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csLogs_Not_Read, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            // Byte 0 asks for deletion after reading and byte 1 for valid records alone, in the
            // order the queue's Read_Logs packs them.
            return Lib.Read_Logs(S, Pt, N, Data_Flag(C, 0), C.Object<TPanelLogs>(), Data_Flag(C, 1), -1);
        });
    });
    TQueue::Set_Executor(10, [](TQueue& Q, TCommand& C, TDevice* D) {
        // the library takes a 32-bit count: a larger one reads everything it can
        const uint32_t count = uint32_t(std::clamp<int64_t>(Data_Int64(C), 0, std::numeric_limits<uint32_t>::max()));
        return Checked(Q, D, TQueue::csLogs_Not_Read, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            // The switch sits at byte 8, right after the eight bytes of the count.
            return Lib.Read_Logs_Limited(S, Pt, N, count, C.Object<TPanelLogs>(), Data_Flag(C, 8), -1);
        });
    });
    TQueue::Set_Executor(11, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csUnknown_Error, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            uint64_t count = 0;
            if (!Lib.Read_Log_Count(S, Pt, N, count))
                return false;
            // The queue's Read_Log_Count takes these eight bytes out again once the command is
            // done. On failure the data stays as queued.
            C.Data = tarnBytes::Sayisal_Veri(int64_t(count), 8, false);
            return true;
        });
    });
    TQueue::Set_Executor(12, [](TQueue& Q, TCommand& C, TDevice* D) {
        const uint64_t count = uint64_t(Data_Int64(C));
        return Checked(Q, D, TQueue::csUnknown_Error,
                       [&](L& Lib, P S, uint32_t Pt, uint32_t N) { return Lib.Log_Rollback(S, Pt, N, count); });
    });
    TQueue::Set_Executor(13, [](TQueue& Q, TCommand&, TDevice* D) {
        return Checked(Q, D, TQueue::csUnknown_Error,
                       [](L& Lib, P S, uint32_t Pt, uint32_t N) { return Lib.Erase_All_Logs(S, Pt, N); });
    });

    // Checked: access groups and users.
    TQueue::Set_Executor(16, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csAccess_Groups_Not_Written, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            // A missing object is noticed after the panel has answered, so it ends in the write
            // failure state and not as a lost connection.
            TAccessPeriods* periods = C.Object<TAccessPeriods>();
            if (!periods)
                return false;
            // The lists passed below are members of this object, so Build has to run before their
            // addresses go to the library. It works on the caller's object, not on a copy.
            periods->Build();
            return Lib.Write_Access_Groups(S, Pt, N, &periods->Code_List, &periods->Holiday_Group_List, nullptr,
                                           &periods->Time_Zone_List, &periods->Access_Group_List);
        });
    });
    TQueue::Set_Executor(17, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csUsers_Not_Written, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            return Lib.Write_Users(S, Pt, N, C.Object<TUsers>(), Data_Flag(C, 0));
        });
    });
    TQueue::Set_Executor(18, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csUsers_Not_Written, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            // Bytes 0 to 6 are seven separate switches, passed in order. Data of three bytes sets
            // the first three and leaves the other four off.
            return Lib.Update_Users(S, Pt, N, C.Object<TUsers>(), Data_Flag(C, 0), Data_Flag(C, 1), Data_Flag(C, 2),
                                    Data_Flag(C, 3), Data_Flag(C, 4), Data_Flag(C, 5), Data_Flag(C, 6));
        });
    });
    TQueue::Set_Executor(19, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csUsers_Not_Read, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            // The users land in the object the caller handed over when queuing, so they do not
            // pass through the device copy or the command's data.
            return Lib.Read_Users(S, Pt, N, C.Object<TUsers>());
        });
    });
    TQueue::Set_Executor(20, [](TQueue& Q, TCommand& C, TDevice* D) {
        return Checked(Q, D, TQueue::csUnknown_Error, [&](L& Lib, P S, uint32_t Pt, uint32_t N) {
            uint64_t count = 0;
            if (!Lib.Read_User_Count(S, Pt, N, count))
                return false;
            C.Data = tarnBytes::Sayisal_Veri(int64_t(count), 8, false);
            return true;
        });
    });
    TQueue::Set_Executor(21, [](TQueue& Q, TCommand&, TDevice* D) {
        return Checked(Q, D, TQueue::csUnknown_Error,
                       [](L& Lib, P S, uint32_t Pt, uint32_t N) { return Lib.Erase_All_Users(S, Pt, N); });
    });
}

void TDeviceCommandExecutors::Unregister()
{
    // Code 1 is left alone because it is not registered here. A command still queued for an
    // emptied code ends in csUnknown_Error, since Execute finds nothing to run.
    for (uint8_t code = 2; code <= TQueue::Last_Code; ++code)
        TQueue::Set_Executor(code, {});
}
