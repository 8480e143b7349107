#include "sync/TSynchronizeCycle.h"

#include "core/Exception.h"
#include "core/TVeritabani.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TAccessPeriodsManagement.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TLogs.h"
#include "model/TMainClass.h"
#include "model/TPersoneller.h"
#include "sync/TSynchronizeCommand.h"

#include <algorithm>
#include <memory>

namespace {

using Q = TDeviceCommandProccess;
using TDoor = TDoors::TDoor;
using TDoorList = TDoors::TDoorList;

// The first firmware version with capacity zones.
constexpr uint32_t Zones_From_Version = 900;

// One cycle: the device's panel address, the queue's panel library and the door copies.
class TCycle
{
public:
    TCycle(const TSynchronizeCycle::TModel& Model, TDeviceCommandProccess& Queue, TDevice& Device,
           std::shared_ptr<TDoorList> Prepared)
        : M(Model), Queue(Queue), D(Device), Lib(*Queue.Drivers().DeviceLib), Ip(Device.IP_Addr),
          Port(uint32_t(Device.Port)), Num(uint32_t(Device.Device_Num)), Regions(std::move(Prepared))
    {
    }

    uint8_t Run(const TBytes& Data);

    // Persons a write left out of the user list.
    QStringList Skipped;

private:
    uint8_t Sensors();
    uint8_t Trigger_Relays();
    uint8_t Monitor();
    // The batch's valid records stored now or before go to the device's counters, as
    // part of the cycle's reading. Added: the rows the batch put into table Logs (none
    // for records stored before).
    uint8_t Store_Logs(const TPDeviceLib::TLogLib::TLogs& Logs, bool Handed_Out, int64_t* Added = nullptr);
    // The device's pending roll-back, in memory and in its row; False when not stored.
    // Durable: on stable storage when it returns (the panel drops records next).
    bool Save_Rollback_Count(int64_t Count, bool Durable = false);
    // The most records one read asks for; a fuller panel is read again at once while its
    // batches bring passages not stored before, up to what it counted as the cycle began.
    static constexpr uint64_t Log_Batch = 1000;
    uint8_t Write();
    uint8_t Write_Settings();
    uint8_t Write_Relay_Plans();
    uint8_t Write_Access_Groups_And_Users();

    const TSynchronizeCycle::TModel& M;
    TDeviceCommandProccess& Queue;
    TDevice& D;
    TPDeviceLib& Lib;
    const QString Ip;
    const uint32_t Port;
    const uint32_t Num;
    TSynchronizeCommand Param;
    std::shared_ptr<TDoorList> Regions;
    // The records this cycle's batches loaded so far: the batches are one reading.
    int64_t Loaded = 0;
};

uint8_t TCycle::Run(const TBytes& Data)
{
    // The worker's own connection; one that cannot be opened raises here.
    M.Database->Connection();
    // The door tree as it stands now, for every step below and the log writer, taken with
    // the device copy; a worker cut loose from a station going down gets none and stops here.
    if (!Regions && (!Queue.Main_Thread_Call([&] { Regions = M.Doors->Copy_Device_Regions(D.Code); }) || !Regions))
        return Q::csUnknown_Error;

    if (!Lib.Device_Control(Ip, Port, Num, -1, false) || !Lib.Read_Device_Capacity(Ip, Port, Num, D.Capacity))
        return Q::csNo_Connection;
    if (const uint8_t s = Sensors(); s != Q::csDone)
        return s;
    Param.Decode(Data);
    if (Param.Param == TDevice::dcSynchronize_Trigger_Relay)
        return Trigger_Relays();
    if (Param.Read_Logs)
        return Monitor();
    return Write();
}

uint8_t TCycle::Sensors()
{
    TPDeviceLib::TSensorSignals states;
    if (!Lib.Read_Sensors(Ip, Port, Num, &states))
        return Q::csSensors_Not_Read;
    const int local = states.Encode_Local_Sensors();
    if (local != D.Device_Sensors) {
        D.Device_Sensors = local;
        M.Devices->Save_Device_Sensors(D);
    }
    for (int reader = 1; reader <= 16; ++reader)
        if (TDoor* door = M.Doors->Find_Reader_Door(reader, D.Code, Regions.get()))
            // stored (row and live door) only when it changed
            M.Doors->Set_Door_Sensors(door, states.Encode_Reader_Sensors(reader));
    return Q::csDone;
}

uint8_t TCycle::Trigger_Relays()
{
    for (const TRelayTrigger& t : Param.Relay_Triggers.Items) {
        if (t.Relay_Num == 0)
            continue;
        if (!Lib.Trigger_Relay(Ip, Port, Num, t.Relay_Num, t.Trigger, t.Duration, t.Duration))
            return Q::csUnknown_Error;
    }
    return Q::csDone;
}

uint8_t TCycle::Monitor()
{
    // Panels before 900 keep no capacity zones: there is nothing to read, and their
    // logs are collected all the same.
    if (D.Capacity.Device_Version >= Zones_From_Version) {
        TPDeviceLib::TGroupAccessZones zones;
        if (!Lib.Read_Group_Access_Zones(Ip, Port, Num, &zones))
            return Q::csZones_Not_Read;
        M.Doors->Save_Group_Access_Counts(zones);
    }

    // Records handed out earlier that never reached table Logs (a reply lost or spoilt,
    // a refused roll-back, a station stopped in between) go back to the panel first. A
    // refused roll-back keeps its count for the next cycle.
    if (D.Log_Rollback_Count > 0) {
        if (!Lib.Log_Rollback(Ip, Port, Num, uint64_t(D.Log_Rollback_Count)))
            return Q::csRollback_Failed;
        Save_Rollback_Count(0);
    }

    // Facts whose log record size contradicts the version: the library asks for nothing,
    // so nothing is handed out and nothing may be owed for it.
    if (TPDeviceLib::TLogLib::LogSize(D.Capacity) < TPDeviceLib::TLogLib::LayoutSize(D.Capacity))
        return Q::csLogs_Not_Read;

    if (!Param.Delete_After_Reading && Param.Log_Count <= 0) {
        // A read that keeps the records on the panel hands nothing out.
        TPDeviceLib::TLogLib::TLogs logs;
        if (!Lib.Read_Logs(Ip, Port, Num, false, &logs, false, -1))
            return Q::csLogs_Not_Read;
        return logs.Count() == 0 ? uint8_t(Q::csDone) : Store_Logs(logs, false);
    }

    // Batches back to back while records wait, each at most as large as the waiting
    // count said, so the panel never hands out more than the count stored for it. The loop
    // goes round only on progress, at most over the records first counted: a batch shorter
    // than asked, or one that adds no row to table Logs (every record stored before,
    // invalid or refused), leaves the rest, and what came meanwhile, to the next poll. So
    // a panel whose count never falls costs one batch a poll, and so does one that hands
    // the same records out again and again. A count past what any panel holds is refused
    // by the library, and nothing is handed out on it. A stop of the worker ends the loop
    // before the next exchange.
    uint64_t budget = 0;
    for (bool first = true;; first = false) {
        if (Queue.Stopping())
            return Q::csDone;
        uint64_t waiting = 0;
        if (!Lib.Read_Log_Count(Ip, Port, Num, waiting))
            return Q::csLogs_Not_Read;
        if (waiting == 0)
            return Q::csDone;
        if (first)
            budget = waiting;
        uint64_t limit = std::min({waiting, budget, Log_Batch});
        if (Param.Log_Count > 0)
            limit = std::min<uint64_t>(limit, uint64_t(Param.Log_Count));
        if (Queue.Stopping())
            return Q::csDone;

        // Stored before the request goes out, on stable storage: whatever becomes of the
        // reply, or of the station and its machine, the next cycle rolls the panel back
        // by this much. The batch's commit that clears it need not be: losing it only
        // rolls the panel back once more, and the unique key of Logs drops what comes twice.
        if (!Save_Rollback_Count(int64_t(limit), true)) {
            D.Log_Rollback_Count = 0;
            return Q::csLogs_Not_Read;
        }
        // Every record, invalid ones included: the writer skips those and counts them, so
        // what it reports stored matches the panel's count and a roll-back is exact.
        TPDeviceLib::TLogLib::TLogs logs;
        if (!Lib.Read_Logs_Limited(Ip, Port, Num, uint32_t(limit), &logs, false, -1))
            return Q::csLogs_Not_Read;
        int64_t added = 0;
        const uint8_t state = Store_Logs(logs, true, &added);
        budget -= limit;
        if (state != Q::csDone || Param.Log_Count > 0 || uint64_t(logs.Count()) < limit || waiting <= limit ||
            budget == 0 || added == 0)
            return state;
    }
}

bool TCycle::Save_Rollback_Count(int64_t Count, bool Durable)
{
    D.Log_Rollback_Count = Count;
    // A count of 0 that is not stored rolls the panel back once more after a restart:
    // the records come again and the unique key of Logs leaves them out.
    try {
        bool saved = false;
        const auto save = [&] { saved = M.Devices->Save_Log_Rollback_Count(D); };
        if (Durable)
            M.Database->Durably(save);
        else
            save();
        return saved;
    } catch (...) {
        return false;
    }
}

uint8_t TCycle::Store_Logs(const TPDeviceLib::TLogLib::TLogs& Logs, bool Handed_Out, int64_t* Added)
{
    const int64_t count = Logs.Count();
    int64_t stored = 0;
    TLogs::TSaved saved;
    try {
        // The count still owed to the panel is committed with the rows: a batch is
        // either stored with its roll-back count cleared, or not at all.
        stored = count > 0 ? TLogs::Save(*M.Database, Logs, D, Regions.get(), Handed_Out, &saved) : 0;
        if (count > 0 && Handed_Out)
            D.Log_Rollback_Count = count - stored;
        if (count == 0 && Handed_Out)
            Save_Rollback_Count(0);
    } catch (...) {
        // The batch's transaction is gone: none of it is stored, all of it goes back,
        // as the count stored before the read says.
        stored = 0;
        saved = {};
        if (Handed_Out)
            D.Log_Rollback_Count = count;
    }
    if (Added)
        *Added = saved.Added;
    // What the reading loaded: the valid records stored now or before, so a panel that
    // hands records out again is shown them again; a batch that brought nothing leaves
    // the counters alone.
    if (count > 0) {
        Loaded += saved.Loaded;
        D.Stored_Log_Count = Loaded;
        D.Log_Count += saved.Loaded;
    }
    if (Handed_Out && D.Log_Rollback_Count > 0) {
        // Refused: the count stays stored and the next cycle tries again.
        if (!Lib.Log_Rollback(Ip, Port, Num, uint64_t(D.Log_Rollback_Count)))
            return Q::csRollback_Failed;
        Save_Rollback_Count(0);
    }
    if (count == 0)
        return Q::csDone;
    // Not one record stored: the one at the head would come back first every time.
    return stored == 0 ? Q::csLogs_Not_Read : Q::csDone;
}

uint8_t TCycle::Write()
{
    // Door groups: zone i for region i, and the work groups of the readers.
    TPDeviceLib::TGroupAccessZones zones;
    zones.Enable = Regions->Count() > 0;
    for (int i = 0; i < Regions->Count() && i < zones.Count(); ++i) {
        const TDoor& region = *(*Regions)[i];
        TPDeviceLib::TGroupAccessZone& z = *zones.Zones(i);
        z.Group_Id = uint32_t(region.Access_Zone.Door_Group_Id);
        z.Capacity = uint32_t(region.Access_Zone.Capacity_Item.Value);
        z.AccessCount = uint32_t(region.Access_Zone.Full_Item.Value);
    }
    const TDevicesMan::TDeviceDoors groups = TDoors::Reader_Door_Groups(*Regions);
    TDevicesMan::Set_Reader_Work_Groups(D, groups);

    // Over-writing keeps the panel's own count of a zone that is still the same region.
    if (Param.Update && Regions->Count() > 0) {
        TPDeviceLib::TGroupAccessZones panel;
        if (!Lib.Read_Group_Access_Zones(Ip, Port, Num, &panel))
            return Q::csZones_Not_Read;
        for (int i = 0; i < zones.Count() && i < panel.Count(); ++i)
            if (zones.Zones(i)->Group_Id > 0 && zones.Zones(i)->Group_Id == panel.Zones(i)->Group_Id)
                zones.Zones(i)->AccessCount = panel.Zones(i)->AccessCount;
    }

    // The device row belongs to the main thread. Reader names given since the run took
    // its copy (a door renamed in the door tree) are the stored ones.
    Queue.Main_Thread_Call([&] {
        M.Devices->Load_Reader_Names(D);
        M.Devices->Save_Device(D, &groups);
    });

    if (const uint8_t s = Write_Settings(); s != Q::csDone)
        return s;
    if (!Lib.Write_Group_Access_Zones(Ip, Port, Num, &zones))
        return Q::csZones_Not_Written;
    if (const uint8_t s = Write_Relay_Plans(); s != Q::csDone)
        return s;
    return Write_Access_Groups_And_Users();
}

uint8_t TCycle::Write_Settings()
{
    const TPanelDeviceInfo& s = D.Device_Info.Panel_Info;
    if (D.Capacity.Device_Version >= 997) {
        TPDeviceLib::TDeviceOptions options;
        if (!Lib.Read_Device_Options(Ip, Port, Num, options))
            return Q::csWrite_Failed;
        options.Daylight_Saving_Time = s.Daylight_Saving_Time;
        options.TimeSync_Mode = s.TimeSync_Mode;
        options.Web_Request = s.Web_Request;
        options.Restart_Time = TDateTime(s.Restart_Time) / 1440.0;
        options.Access_Control = s.Access_Control;
        options.Crypto_Web_Request = s.Crypto_Web_Request;
        options.Card_Data_Read_Enable = s.Card_Data_Read_Enable;
        // Crypto_Comm stays as the panel has it: changing it here would cut the link.
        if (!Lib.Write_Device_Options(Ip, Port, Num, options) ||
            !Lib.Write_Mifare_Card_Settings(Ip, Port, Num, s.App_Id, s.File_No, s.Sector_No))
            return Q::csWrite_Failed;
    }
    const bool ok = Lib.Write_Date_Time(Ip, Port, Num, tarnZaman::Now()) &&
                    Lib.Write_Baudrate(Ip, Port, Num, s.Baudrate) &&
                    Lib.Write_Presentation_Card(Ip, Port, Num, s.Presentation_Card) &&
                    Lib.Write_Deleting_Card(Ip, Port, Num, s.Deleting_Card) &&
                    Lib.Write_Log_Event_Options(Ip, Port, Num, &s.Log_Event_Options) &&
                    Lib.Write_Local_Sensor_Settings(Ip, Port, Num, s.Local_Sensors) &&
                    Lib.Write_Alarm_Relay_Duration_of_Readers(Ip, Port, Num, s.Alarm_Relay_Duration) &&
                    Lib.Write_Card_Mask_Value(Ip, Port, Num, s.Card_Mask_Value) &&
                    Lib.Write_Readers(Ip, Port, Num, &s.Readers);
    return ok ? Q::csDone : Q::csWrite_Failed;
}

uint8_t TCycle::Write_Relay_Plans()
{
    const TPDeviceLib::TReaders& readers = D.Device_Info.Panel_Info.Readers;
    TPDeviceLib::TRelayLib::TRelays plan;
    for (uint8_t day = 1; day <= 7; ++day) {
        plan.Clear();
        for (const TDoor* region : *Regions)
            for (const TDoor* door : region->Children) {
                // A reader number outside the panel's 16 names no reader and no relay.
                if (door->Reader_Num < 1 || door->Reader_Num > 16)
                    continue;
                const TPDeviceLib::TReader* reader =
                    door->Reader_Num <= readers.Count() ? readers[door->Reader_Num - 1] : nullptr;
                const bool assigned = reader && reader->Relays.Encode() != 0;
                for (const auto& p : door->Opening_Times.Days[size_t(day - 1)]) {
                    if (p.Begin == p.End || p.Begin < 0 || p.Begin >= 1440 || p.End < 1 || p.End > 1440)
                        continue;
                    auto add = [&](int Relay) {
                        TPDeviceLib::TRelayLib::TRelayInfo* w = plan.Add();
                        w->Hour1 = p.Begin / 60;
                        w->Min1 = p.Begin % 60;
                        w->Hour2 = p.End / 60;
                        w->Min2 = p.End % 60;
                        w->Relay = Relay;
                    };
                    if (!assigned) {
                        add(door->Reader_Num);
                        continue;
                    }
                    // Relay 16 has no place in a window.
                    for (int relay = 1; relay <= 15; ++relay)
                        if (reader->Relays.Get_Items(relay))
                            add(relay);
                }
            }
        plan.Sort();
        if (!Lib.Write_Relays(Ip, Port, Num, day, &plan))
            return Q::csRelays_Not_Written;
    }
    return Q::csDone;
}

uint8_t TCycle::Write_Access_Groups_And_Users()
{
    TAccessGroups::TAccessGroupList groups;
    M.Access_Groups->Load_Device_Groups(&groups, D.Code);
    TAccessPeriodsManagement::TAccessPeriods periods;
    for (const TAccessGroups::TAccessGroup* group : groups)
        for (const TAccessGroups::TAccessGroup* entry : group->Children)
            periods.Week_List.Add()->Assign(entry->Info.Week_Periods);
    periods.Build();
    if (!Lib.Write_Access_Groups(Ip, Port, Num, &periods.Code_List, &periods.Holiday_Group_List, nullptr,
                                 &periods.Time_Zone_List, &periods.Access_Group_List))
        return Q::csAccess_Groups_Not_Written;

    TPDeviceLib::TUserLib::TUsers users;
    users.Reader_Count = D.Capacity.Reader_Count;
    M.Personeller->Build_Device_Users(&groups, &users, true, 0, &Skipped);
    const bool ok = Param.Update
                        ? Lib.Update_Users(Ip, Port, Num, &users, false, true, true, true, true, true, true)
                        : Lib.Write_Users(Ip, Port, Num, &users, true);
    return ok ? Q::csDone : Q::csUsers_Not_Written;
}

} // namespace

void TSynchronizeCycle::Register(TMainClass& Main)
{
    TModel model;
    model.Database = &Main.Database();
    model.Devices = &Main.Devices();
    model.Doors = &Main.Doors();
    model.Access_Groups = &Main.Access_Groups();
    model.Personeller = &Main.Personeller();
    Register(model);
}

void TSynchronizeCycle::Register(const TModel& Model)
{
    TDeviceCommandProccess::Set_Executor(
        1, [Model](TDeviceCommandProccess& Queue, TDeviceCommandProccess::TDeviceCommandInfo& Command,
                   TDevice* Device) { return Execute(Model, Queue, Command, Device); });
    TDeviceCommandProccess::Set_Preparer(1, [Model](TDevice& Copy) -> std::shared_ptr<void> {
        return Model.Doors->Share_Device_Regions(Copy.Code);
    });
}

uint8_t TSynchronizeCycle::Execute(const TModel& Model, TDeviceCommandProccess& Queue,
                                   TDeviceCommandProccess::TDeviceCommandInfo& Command, TDevice* Device)
{
    if (!Device)
        return Q::csUnknown_Error;
    uint8_t state = Q::csUnknown_Error;
    QString note;
    try {
        TCycle cycle(Model, Queue, *Device, std::static_pointer_cast<TDoorList>(Command.Prepared));
        state = cycle.Run(Command.Data);
        note = Skipped_Note(cycle.Skipped);
    } catch (...) {
        state = Q::csUnknown_Error;
    }
    // Whatever the outcome; the queue hands the copy back to the caller's device.
    Device->Status = uint8_t(Q::State_Index(state));
    Device->Description = Q::State_Text(state) + note;
    return state;
}

namespace {
const QString Skipped_Mark = QStringLiteral("Geçiş hakkı okunamayan kişiler atlandı: ");
}

QString TSynchronizeCycle::Skipped_Note(const QStringList& Names)
{
    return Names.isEmpty() ? QString() : QStringLiteral(" - ") + Skipped_Mark + Names.join(QStringLiteral(", "));
}

QString TSynchronizeCycle::Skipped_Note_Of(const QString& Status_Text)
{
    const qsizetype at = Status_Text.indexOf(Skipped_Mark);
    return at < 0 ? QString() : Status_Text.mid(at);
}
