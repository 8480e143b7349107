#pragma once
// The door-controller panels of the installation and the only writer of table Devices:
// load, store (with the reader names carried into the door and access-group rows),
// delete with everything that points to a device, the three run-time columns, the
// reader work groups from the door tree, and listing in a grid or a list view. Also
// owns the clipboard the device windows copy settings through.

#include "core/TList.h"
#include "model/TDevice.h"
#include "platform/Events.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QObject;
class TTarnGrid;
class TVeritabani;

class TDeviceList : public TList<TDevice>
{
public:
    // Empties the list, then appends a copy (TDevice::Assign) of each device of Source.
    void Assign(const TDeviceList& Source);
};

// The clipboard of the device windows: one of each kind of settings, kept for the run.
class TCopyMan
{
public:
    TCopyMan() : Reader(1) {}
    TCopyMan(const TCopyMan&) = delete;
    TCopyMan& operator=(const TCopyMan&) = delete;

    void Copy_Text(const QString& AText) { Text = AText; }
    QString Paste_Text() const { return Text; }
    void Copy_Device_Info(const TDevice& ADevice);
    void Paste_Device_Info(TDevice& ADevice) const;
    void Copy_Local_Sensors(const TDevice& ADevice);
    void Paste_Local_Sensors(TDevice& ADevice) const;
    void Copy_Reader(const TDevice& ADevice, const TPDeviceLib::TReader& AReader);
    // The target keeps its number and its name.
    void Paste_Reader(const TDevice& ADevice, TPDeviceLib::TReader& AReader) const;
    void Copy_Reader_Sensors(const TDevice& ADevice, const TPDeviceLib::TReader::TReaderSensors& Sensors);
    void Paste_Reader_Sensors(const TDevice& ADevice, TPDeviceLib::TReader::TReaderSensors& Sensors) const;
    // The relay windows of week day Day (1..7); other days do nothing.
    void Copy_Relays(TDevice& ADevice, uint8_t Day);
    void Cut_Relays(TDevice& ADevice, uint8_t Day);
    void Paste_Relays(TDevice& ADevice, uint8_t Day);
    // Ctrl+C copies the current cell's text; Ctrl+V writes it into the current cell and
    // moves one row down, from the last row back to the first.
    void Grid_Key_Down(TTarnGrid& Grid, uint16_t& Key, TShiftState Shift);

    TDevice Device;
    TPDeviceLib::TLocalSensorSettings Local_Sensors;
    TPDeviceLib::TReader Reader;
    TPDeviceLib::TReader::TReaderSensors Reader_Sensors;
    TPDeviceLib::TRelayLib::TRelays Relays;
    QString Text;
};

class TDevicesMan
{
public:
    // A door of a panel reader inside its door group, as the work groups need it.
    struct TReaderDoor
    {
        int32_t Reader_Num = 0;
        uint32_t Linked_Door_Group_Id = 0;
    };
    // A door group (door-tree node of kind 2) with the doors of one panel below it.
    struct TReaderDoorGroup
    {
        uint32_t Door_Group_Id = 0;
        std::vector<TReaderDoor> Doors;
    };
    using TDeviceDoors = std::vector<TReaderDoorGroup>;

    explicit TDevicesMan(TVeritabani* Database);
    TDevicesMan(const TDevicesMan&) = delete;
    TDevicesMan& operator=(const TDevicesMan&) = delete;

    TDevice* Find_Device(int64_t Code) const;
    // Fills List (the own Devices when null) with the rows whose Deleted is the given value.
    void Load_Devices(TDeviceList* List, int Deleted);
    // Insert or update with the reader names, in one transaction; the device takes its
    // Code only once its insert has held. False when no row changed (Changed stays).
    // The work groups come from Groups when given (a worker's copies of the door tree),
    // else from the door tree.
    bool Save_Device(TDevice& Device, const TDeviceDoors* Groups = nullptr);
    // The row, then its logs, access-group and door bindings, in one transaction: all or
    // nothing, and no passage stored meanwhile outlives it. False for a code below 1 or
    // a device that is not there.
    bool Delete_Device(int64_t Code);
    // The stored passages of a device, which its deletion takes with it.
    int64_t Log_Count(int64_t Code);

    // The door groups holding doors of a device code, copied out of the door tree. The
    // door tree plugs in here; unset, no door belongs to any panel.
    std::function<TDeviceDoors(int64_t Device_Code)> Get_Device_Doors;
    // Work groups of the 16 readers from the door tree; off the main thread the door
    // groups are copied there.
    void Set_Reader_Work_Groups(TDevice& Device);
    // The same from door groups the caller already holds.
    static void Set_Reader_Work_Groups(TDevice& Device, const TDeviceDoors& Groups);

    // A door renamed in the door tree renames its reader: the stored settings of the
    // device (inside the caller's transaction when there is one) and the listed device.
    // False when the stored device has no such reader.
    bool Rename_Reader(int64_t Device_Code, int32_t Reader_Num, const QString& Name);
    // The reader names of the stored row into Device: a copy taken before a rename then
    // keeps the operator's names when it is stored.
    void Load_Reader_Names(TDevice& Device);

    bool Save_Status(const TDevice& Device);
    bool Save_Log_Rollback_Count(const TDevice& Device);
    bool Save_Device_Sensors(const TDevice& Device);

    // A TTarnGrid (3 or more columns) or a TWexoListView; anything else is left alone.
    void Fill_Control(QObject* Control, TDeviceList* List);

    // Declared in this order so that the clipboard goes first.
    TDeviceList Devices;
    TCopyMan Copy_Man;

private:
    // One update of the device's row; False without a stored code or a changed row.
    bool Save_Columns(const TDevice& Device, const std::vector<std::pair<const char*, QVariant>>& Columns);
    void Save_Reader_Texts(const TDevice& Device, int64_t Code);

    TVeritabani* FDatabase;
};
