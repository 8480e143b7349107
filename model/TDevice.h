#pragma once
// One door-controller panel as stored in table Devices, with what the running station
// learns about it (panel facts, counts, clock) and what synchronisation keeps per device
// (a ring of pending request sets, run flags, relay triggers). Its panel settings live
// in a TDeviceInfo, whose byte form is column Device_Info.

#include "core/Types.h"
#include "panel/TPDeviceLib.h"
#include "panel/TPanelDeviceInfo.h"
#include "panel/TRelayTriggers.h"

#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

// The placeholder settings of access terminals: nothing but its format number.
class TAccessDeviceInfo
{
public:
    static constexpr int32_t Format = 100;

    void Assign(const TAccessDeviceInfo&) {}
    // The four bytes 00 00 00 64.
    TBytes To_Bytes() const;
    // Reads nothing.
    bool From_Bytes(const TBytes&) { return false; }
};

// The settings of a device. Every model code is a panel, so Panel_Info is what counts.
class TDeviceInfo
{
public:
    TDeviceInfo() = default;
    TDeviceInfo(const TDeviceInfo&) = delete;
    TDeviceInfo& operator=(const TDeviceInfo&) = delete;

    void Assign(const TDeviceInfo& Source, bool With_Readers = true);
    TBytes To_Bytes(uint8_t Model) const;
    void From_Bytes(uint8_t Model, const TBytes& Data);

    static bool Is_Access_Device(uint8_t) { return false; }
    static bool Is_Panel_Device(uint8_t) { return true; }

    TAccessDeviceInfo Access_Info;
    TPanelDeviceInfo Panel_Info;
};

class TDevice
{
public:
    enum TDeviceSynchronizeCommandParam : uint8_t {
        dcNone,
        dcMonitoring,
        dcSynchronize,
        dcSynchronize_Update,
        dcSynchronize_Trigger_Relay
    };

    // A set of request kinds in one byte: bit n stands for the kind of ordinal n.
    struct TDeviceSynchronizeCommandParams
    {
        uint8_t Bits = 0;

        TDeviceSynchronizeCommandParams() = default;
        constexpr explicit TDeviceSynchronizeCommandParams(uint8_t Value) : Bits(Value) {}
        constexpr TDeviceSynchronizeCommandParams(std::initializer_list<TDeviceSynchronizeCommandParam> Kinds)
        {
            for (auto k : Kinds)
                Bits |= uint8_t(1u << k);
        }
        bool Contains(TDeviceSynchronizeCommandParam Kind) const { return Bits & (1u << Kind); }
        void Include(TDeviceSynchronizeCommandParam Kind) { Bits |= uint8_t(1u << Kind); }
        void Exclude(TDeviceSynchronizeCommandParam Kind) { Bits &= uint8_t(~(1u << Kind)); }
        bool Empty() const { return Bits == 0; }
        bool operator==(const TDeviceSynchronizeCommandParams&) const = default;
    };

    // Ring of pending request sets: 10 slots, at most 9 pending; a push into a full ring
    // is dropped. No lock: whoever shares it across threads guards it.
    class TDeviceSynchronizeCommandParamList
    {
    public:
        static constexpr int Slots = 10;

        // Both positions to 0; the slots keep their bytes.
        void Clear() { Write_Pos = Read_Pos = 0; }
        void Push(TDeviceSynchronizeCommandParams Params);
        // The oldest pending set; the empty set when none is pending.
        TDeviceSynchronizeCommandParams Pop();
        bool Is_Empty() const { return Read_Pos == Write_Pos; }
        // The slots only: a copy starts with nothing pending.
        void Assign(const TDeviceSynchronizeCommandParamList& Source) { Items = Source.Items; }
        // Holds a monitoring, synchronise, update or relay-trigger request.
        static bool Has_Command(TDeviceSynchronizeCommandParams Params) { return Params.Bits & 0x1E; }

        std::array<TDeviceSynchronizeCommandParams, Slots> Items{};
        int32_t Write_Pos = 0;
        int32_t Read_Pos = 0;
    };

    // The highest model code with a name.
    static constexpr uint8_t Last_Model = 22;

    TDevice();
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    // Every field, run-time ones included; of the ring only the slots, so a new copy
    // has nothing pending. Without readers the panel's reader settings stay as they are;
    // without the run state (Assign_Run_State) that part stays as it is.
    void Assign(const TDevice& Source, bool With_Readers = true, bool With_Run_State = true);
    // What a run's dispatcher reads or writes under Run_State_Lock: the ring's slots, the
    // relay triggers, the run marks and the status.
    void Assign_Run_State(const TDevice& Source);
    // The device's own lock for its run state. A device's lock, not the run's: the main
    // thread's copy before a command and its status after one never wait while the
    // dispatcher serves the other devices. Taken after TDeviceCommandProccess::Request_Lock
    // where both are held.
    std::mutex& Run_State_Lock() const { return FRun_State_Lock; }

    // Model from the type byte (when not 0) or else from the name; reader and relay
    // counts from the model; the firmware version text from the panel facts when
    // facts were read.
    void Set_Model(uint32_t Type_Byte, const QString& Model_Name, bool Remember);
    // Set_Model from what a panel reported: the facts' type byte, else its type text.
    // When neither names a model the station knows, a known model of the device stays;
    // an unknown one becomes the model with the facts' reader count, so the panel's
    // readers can carry doors.
    void Set_Model_Of_Panel(const QString& Type_Text);

    static uint8_t Model_Of_Type(uint32_t Type_Byte);
    static uint8_t Model_Of_Name(const QString& Name);
    // The panel model with that many readers (1, 2, 4, 8, 16); 0 for another count.
    static uint8_t Model_Of_Readers(uint32_t Readers);
    // "<Bilinmiyor>" for 0 and for every code above the named ones.
    static QString Model_Name(uint8_t Code);
    // Reader-count code and relay count of a model code.
    static uint8_t Model_Reader_Count(uint8_t Code);
    static int32_t Model_Relay_Count(uint8_t Code);
    static QString Reader_Count_Text(uint8_t Code);
    int Reader_Count() const;
    int Relay_Count() const;

    QString Name_Index() const;
    QString IP_Index() const { return Make_IP_Index(IP_Addr, Port); }
    static QString Make_IP_Index(const QString& Address, int Port);
    TBytes Device_Info_Bytes() const { return Device_Info.To_Bytes(Device_Model); }
    static TDeviceSynchronizeCommandParams Commands_Of_Int(int64_t Value);

    // Stored columns
    int64_t Id = 0;
    int64_t Code = 0;
    int32_t Deleted = 0;
    QString Device_Name;
    QString IP_Addr;
    int32_t Port = 0;
    int32_t Device_Num = 0;
    int64_t Device_Id = 0;
    uint8_t Device_Model = 6;
    QString Device_Version;
    QString Device_Serial_No;
    uint8_t FReader_Count = 4; // code 0..4: 1, 2, 4, 8, 16 readers
    int32_t FRelay_Count = 16;
    uint8_t Status = 0;
    QString Description;
    int64_t Log_Rollback_Count = 0;
    TDeviceSynchronizeCommandParams Commands;
    TDeviceSynchronizeCommandParamList Sync_Commands;
    TDeviceInfo Device_Info;
    int32_t Device_Sensors = 0;

    // Run-time fields
    bool Skip = false;
    bool Done = false;
    TDateTime Device_Date;
    TDateTime Device_Time;
    bool Changed = false;
    int64_t User_Count = 0;
    int64_t Log_Count = 0;
    int64_t Stored_Log_Count = 0;
    uint8_t Last_Reader_Count = 4;
    int32_t Last_Relay_Count = 16;
    TPDeviceLib::TReadDeviceCapacity Capacity;
    TRelayTriggers Relay_Triggers;

private:
    mutable std::mutex FRun_State_Lock;
    // The model code with its counts and the version text (the steps of Set_Model).
    void Take_Model(uint8_t Model, bool Remember);
};
