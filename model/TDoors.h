#pragma once
// The door tree of table Doors: plans, folders, door regions (capacity zones) and
// doors bound to a reader of a panel, with the regions' capacity-screen settings, the
// doors' weekly opening times and the counters and sensor states the panels report.
//
// The live tree belongs to the main thread. Workers look doors up in copies taken on
// the main thread (the lookups take an optional list), and the stores of reported
// counters and sensor states may be called from a worker: they take their copies in
// one synchronous call, write on the worker's own connection and set the live nodes'
// figures on the main thread.

#include "core/TList.h"
#include "core/Types.h"
#include "model/TAccessPeriodsManagement.h"
#include "model/TDevicesMan.h"
#include "model/THttpParams.h"
#include "panel/TPDeviceLib.h"
#include "platform/TFont.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <atomic>
#include <set>
#include <unordered_map>
#include <vector>

class TVeritabani;
class TTreeNode;
class TTreeNodes;
class TTarnTreeView;
class TTarnGrid;
class TStringList;
class TAccessGroups;
class TADOQuery;
class TDevice;

class TDoors
{
public:
    // Node kinds; any kind when empty.
    using TGroupTypes = std::set<uint8_t>;
    enum : uint8_t { gtPlan = 0, gtFolder = 1, gtDoorGroup = 2, gtDoor = 3 };

    // A door's weekly opening windows; only Monday .. Sunday's times are stored.
    class TDoorOpeningTimes : public TAccessPeriodsManagement::TWeekPeriods
    {
    public:
        // 560 bytes: for window 0..9, for day 0..6, Begin and End as big-endian Int32.
        TBytes To_Bytes() const;
        // Missing bytes read as 0; allowances are left alone and nothing is normalised.
        void From_Bytes(const TBytes& Bytes);
    };

    class TDoor
    {
    public:
        class TDoorGroupAccessZoneItem
        {
        public:
            int32_t Value = 0;
            QString Text;
            TFont Font;
            uint32_t Reserved = 0;

            // Texts and font already the source's are left as they are (copies written over).
            void Assign(const TDoorGroupAccessZoneItem& Source);
        };

        // The capacity zone of a door region.
        class TDoorGroupAccessZone
        {
        public:
            TDoorGroupAccessZone();

            int32_t Door_Group_Id = 0;
            int32_t Monitor_No = 0;
            QString Monitor_IP;
            TDoorGroupAccessZoneItem Capacity_Item; // Value: the limit
            TDoorGroupAccessZoneItem Full_Item;     // Value: the count inside
            TDoorGroupAccessZoneItem Free_Item;
            TDoorGroupAccessZoneItem Welcome_Item;

            void Assign(const TDoorGroupAccessZone& Source);
        };

        class TDoorList : public TList<TDoor>
        {
        };

        TDoor() = default;
        ~TDoor();
        TDoor(const TDoor&) = delete;
        TDoor& operator=(const TDoor&) = delete;

        int64_t Id = 0;
        int64_t Code = 0;
        int64_t Code_Devices = 0;
        int64_t Code_Parent = 0;
        int64_t Code_Parent_Group = 0;
        int64_t Code_Linked_Door = 0;
        int32_t Deleted = 0;
        int32_t Item_No = 0;
        uint8_t Group_Type = gtDoorGroup;
        TDoorGroupAccessZone Access_Zone;
        QString Display_Name;
        uint8_t Direction = 0;
        QString Device_IP;
        QString Device_Name;
        QString Reader_Name;
        int32_t Reader_Num = 1;
        int32_t Relay_Count = 0;
        QString Linked_Door_Name;
        int32_t Linked_Door_Group_Id = 0;
        QString Description;
        int32_t Door_Sensors = 0;
        TDoorOpeningTimes Opening_Times;
        int32_t Checked = 0;
        bool Held_Open = false;
        bool Modified = false;
        TDoorList Children;
        TDoor* Parent = nullptr;
        TDoor* Copied_From = nullptr;
        TTreeNode* Tree_Node = nullptr;

        // Every field but Children; Parent, Copied_From and Tree_Node are shared.
        void Assign(const TDoor& Source);
        TBytes Door_Info_To_Bytes() const;
        // A stream below format 100 (or empty) leaves texts and fonts as they are.
        void Door_Info_From_Bytes(const TBytes& Bytes);

    private:
        friend class TDoors;
        bool FIndexed = false; // in a device index: freeing it renews the index
    };

    using TDoorList = TDoor::TDoorList;

    explicit TDoors(TVeritabani* Database);
    ~TDoors();
    TDoors(const TDoors&) = delete;
    TDoors& operator=(const TDoors&) = delete;

    TDoorList Doors;

    // List null: the root list, cleared when Parent_Code is 0. Door_Codes (the
    // operator's door rights) keeps every other node but only the doors it lists.
    void Load_Doors(TDoorList* List, const QString& Door_Codes, int64_t Parent_Code);
    // Insert (Code below 1) or update with the name carried to the rows that repeat it;
    // a door bound to a reader gives the reader its name too (Rename_Reader), in the
    // same transaction.
    bool Save_Door(TDoor* Node);
    // The device manager plugs in here (True when the device has that reader); unset,
    // readers keep their names.
    std::function<bool(int64_t Device_Code, int32_t Reader_Num, const QString& Name)> Rename_Reader;
    void Save_Item_No(TDoor* Node);
    bool Delete_Doors(TDoor* Node);
    int32_t Add_Node(TDoor* Parent, TDoor*& Node, TDoorList* List);
    bool Remove_Node(TDoor* Node);

    // Reported states and counters (safe from a worker; see above).
    bool Save_Door_Sensors(TDoor* Door);
    // Takes a newly reported sensor value: stored only when it differs from the door's.
    bool Set_Door_Sensors(TDoor* Door, int32_t Value);
    bool Save_Group_Access_Counts(const TPDeviceLib::TGroupAccessZones& Zones);
    // The counters a web-mode terminal reported, stored as Save_Group_Access_Counts does.
    bool Apply_Group_Access_Zones(const THttpParams& Web_Access);
    // The sensor states a web-mode terminal reported: the panel's own into Device
    // (stored when they changed; the caller carries them to the live device), each
    // reader's into its door. List: copies of the panel's doors (null: the live tree).
    void Save_Sensor_Signals(TDevice& Device, const THttpParams& Web_Access, const TDoorList* List = nullptr);

    // Lookups; List null means the live tree (main thread only).
    void Get_Node_List(const TDoorList* Source, TDoorList* Dest, const TGroupTypes& Types, int64_t Code,
                       int64_t Device_Code);
    TDoor* Find_Door(const TGroupTypes& Types, int64_t Code, const TDoorList* List = nullptr) const;
    TDoor* Find_Reader_Door(int32_t Reader_Num, int64_t Device_Code, const TDoorList* List = nullptr) const;
    bool Get_Reader_Door(int32_t Reader_Num, TDoor* Door, int64_t Device_Code, const TDoorList* List = nullptr) const;
    // For every region below Source holding doors of the panel (every panel for 0): a copy
    // of the region whose children are copies of those doors, their Parent the copy.
    static void Get_Device_Doors(const TDoorList* Source, TDoorList* Dest, int64_t Device_Code);
    // The same copies of the live tree for one panel, taken on the main thread in one
    // synchronous call: a worker's snapshot, its own to read and change. The panel's
    // doors come from an index of the live tree, renewed after the tree's own changes
    // here (load, save, add, remove, move, delete) and after Device_Doors_Changed.
    std::unique_ptr<TDoorList> Copy_Device_Regions(int64_t Code_Devices) const;
    // The same for a panel's polls: the copies its last poll had, written over in place
    // once nobody holds them any more (new ones while they are held). Kept with the index,
    // they go with its renewal.
    std::shared_ptr<TDoorList> Share_Device_Regions(int64_t Code_Devices) const;
    // A live door's panel or reader changed, or nodes moved, outside the calls above.
    void Device_Doors_Changed() { FIndex_Valid = false; }
    // The readers' work groups of such region copies: each region's number with its doors.
    static TDevicesMan::TDeviceDoors Reader_Door_Groups(const TDoorList& Regions);
    static TDoor* Door_Group_Of(TDoor* Node);
    static void Door_Group_Name(TDoor* Node, QString& Text);
    static void Direction_Text(int Direction, QString& Text);
    static void Reader_Text(const TDoor* Door, QString& Text);
    void Update_Linked_Doors(TDoor* Door);

    // ---- the tree in views (tree-view nodes carry doors as data)

    // The plain picture of a kind: plan 0, folder 3, region 1, door by direction
    // (1 in 7, 2 out 8, other 6); 0 for any other kind.
    static int Image_Index(uint8_t Group_Type, int Direction);
    // The plain picture; with Flag, 87 for a door bound to no panel or reader.
    static void Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type, const TDoor* Door, bool Flag, int Direction);
    // Adds List (null: the tree) under the view's last node, without clearing it. A
    // Door_Image or Region_Image of 0 or more replaces the pictures of that kind.
    void Fill_Tree(TTarnTreeView* Tree, TDoorList* List, int Door_Image, int Region_Image, bool Flag);
    // The doors below a tree node, six columns; rows carry tree nodes.
    void Fill_Grid(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Group_Type);
    // The nodes of a kind below List (null: the tree): names with their nodes, the
    // capacity grid (rows carry the nodes), or copies.
    void Fill_Control(TStringList* Control, uint8_t Group_Type, TDoorList* List);
    void Fill_Control(TTarnGrid* Control, uint8_t Group_Type, TDoorList* List);
    void Fill_Control(TDoorList* Control, uint8_t Group_Type, TDoorList* List);

    // Check marks of the choice trees.
    static void Get_Checked_Codes(const TTreeNodes& Tree_Nodes, QString& Text);
    // The access groups holding an entry for a ticked door, each once; Groups null
    // means the station's.
    static void Get_Checked_Door_Codes(const TTreeNodes& Tree_Nodes, QString& Text,
                                       const TAccessGroups* Groups = nullptr);
    static void Set_Checked_Codes(const TTreeNodes& Tree_Nodes, const QString& Text);
    static void Set_Node_Checked(const TTreeNodes& Tree_Nodes, TTreeNode* Tree_Node, bool Checked);
    static void Set_Tree_Images(const TTreeNodes& Tree_Nodes);

    using TCreatedEvent = std::function<void(TDoor* Source, TDoor* New_Node, bool Move)>;
    using TRenumberedEvent = std::function<void(TDoor* Node, bool Move)>;
    // Moves or copies Source next to or into Target by the tree view's attach mode
    // (0 last sibling, 1 first sibling, 2 last child, 3 first child, 4 before Target);
    // Tree_Node is the view's copy made beforehand. The destination list is numbered
    // from 0. Returns the new node (null when nothing was done); an error stops the work
    // quietly, leaving its message in Error for the caller to roll back.
    TDoor* Move_Node(TTreeNode* Tree_Node, TDoor* Source, TDoor* Target, int Mode, bool Move,
                     const TCreatedEvent& Created, const TRenumberedEvent& Renumbered, QString* Error = nullptr);

private:
    struct TRegionDoors
    {
        TDoor* Region;
        std::vector<TDoor*> Doors;
    };
    struct TDeviceRegions
    {
        std::vector<TRegionDoors> Regions;
        std::shared_ptr<TDoorList> Kept; // Share_Device_Regions's
    };
    // The live regions holding the panel's doors, with those doors, in tree order.
    const std::vector<TRegionDoors>& Device_Regions(int64_t Code_Devices) const;
    // Its entry of the index, renewed first when due; null for a panel without doors.
    TDeviceRegions* Device_Entry(int64_t Code_Devices) const;
    // Copies of Regions and their doors over the nodes of Copies.
    static void Copy_Over(TDoorList& Copies, const std::vector<TRegionDoors>& Regions);

    void Read_Row(TADOQuery& Q, TDoor& Node) const;
    // Sets the live nodes' figures on the main thread, finding them by code.
    void Set_Live(const std::function<void(TDoors&)>& Work);

    TVeritabani* FDatabase;
    mutable std::unordered_map<int64_t, TDeviceRegions> FDevice_Regions;
    mutable bool FIndex_Valid = false;
    mutable uint64_t FIndex_Ends = 0;
    // Indexed doors freed so far (anywhere: a freed door leaves every index).
    static inline std::atomic<uint64_t> FIndexed_Ends{0};
};
