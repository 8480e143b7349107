#pragma once
// The access-group tree of table Access_Groups: plans, folders, access groups, their
// door entries (one door each, with the rules that apply there) and persons folders;
// and a person's own copies of door entries, kept in Persons.Access_Doors.

#include "core/TList.h"
#include "core/Types.h"
#include "model/TAccessPeriodsManagement.h"
#include "model/TDoors.h"
#include "panel/TPDeviceLib.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class TVeritabani;
class TTreeNode;
class TTarnTreeView;
class TTarnGrid;
class TStringList;
class TListItems;
class TADOQuery;
class TDevice;

class TAccessGroups
{
public:
    // Node kinds; any kind when empty.
    using TGroupTypes = std::set<uint8_t>;
    enum : uint8_t { gtPlan = 0, gtFolder = 1, gtAccessGroup = 2, gtDoor = 3, gtPersons = 4, gtReserved = 5 };

    // The rules of a node (meaningful for door entries).
    class TAccessGroupInfo
    {
    public:
        // Minutes from 1 Jan of year 0 just before 1 Jan 1900: shown as no date.
        static constexpr int32_t No_LifeTime = 999303839;

        QString Display_Name;
        QString Door_Name;
        uint8_t Door_Using_Type = 0;
        int32_t Daily_Access_Number = 0;
        int32_t Time_Limited = 0;
        int32_t LifeTime_Begin = No_LifeTime;
        int32_t LifeTime_End = No_LifeTime;
        int32_t LifeTime_Access_Number = 0;
        int32_t Using_Relays = 0;
        TAccessPeriodsManagement::TDayPeriodList Day_Periods;
        TAccessPeriodsManagement::TWeekPeriods Week_Periods;
        TPDeviceLib::TUserLib::TAccessDays Access_Days;

        TAccessGroupInfo() = default;
        TAccessGroupInfo(const TAccessGroupInfo&) = delete;
        TAccessGroupInfo& operator=(const TAccessGroupInfo&) = delete;
        void Assign(const TAccessGroupInfo& Source);
        // Bit i of Using_Relays := item i's check mark.
        void Read_Relays(const TListItems* Items);
        // Without Device nothing happens but Text emptied. Items (when given) get one
        // item per relay, up to Relay_Count and the panel's 16, captioned with the
        // panel's relay names and checked by Using_Relays; Text the checked names
        // joined by ", ".
        void Show_Relays(int32_t Relay_Count, TListItems* Items, QString& Text, const TDevice* Device) const;

        static QString Door_Using_Text(int Door_Using_Type);
        // The door use a door's direction gives an entry: none 0, in 2, out 3.
        static uint8_t Door_Using_Of_Direction(int Direction);
    };

    class TAccessGroup
    {
    public:
        class TAccessGroupList : public TList<TAccessGroup>
        {
        };

        TAccessGroup() = default;
        TAccessGroup(const TAccessGroup&) = delete;
        TAccessGroup& operator=(const TAccessGroup&) = delete;

        int64_t Id = 0;
        int64_t Code = 0;
        int64_t Code_Devices = 0;
        int64_t Code_Doors = 0;
        int64_t Code_Parent = 0;
        int64_t Code_Parent_Group = 0;
        int32_t Deleted = 0;
        int32_t Item_No = 0;
        uint8_t Group_Type = gtAccessGroup;
        int32_t Reader_Num = 0;
        int32_t Relay_Count = 0;
        int32_t Access_Group_Code = 0;
        TAccessGroupInfo Info;
        bool Modified = false;
        TAccessGroupList Children;
        TAccessGroup* Parent = nullptr;
        TAccessGroup* Copied_From = nullptr;
        TTreeNode* Tree_Node = nullptr;

        // Every field but Children; Parent, Copied_From and Tree_Node are shared.
        void Assign(const TAccessGroup& Source);
        // An entry for a door: its panel, code, reader, relays, name, kind and door use.
        void Assign(const TDoors::TDoor& Door);
    };

    using TAccessGroupList = TAccessGroup::TAccessGroupList;

    // A person's own copy of a group's door entry.
    class TAccessGroupDoor
    {
    public:
        TAccessGroupDoor() = default;
        TAccessGroupDoor(const TAccessGroupDoor&) = delete;
        TAccessGroupDoor& operator=(const TAccessGroupDoor&) = delete;

        int64_t Code = 0;
        uint8_t Group_Type = gtDoor;
        TAccessGroupInfo Info;
        bool Modified = false;

        void Assign(const TAccessGroupDoor& Source);
        void Assign(const TAccessGroup& Source);
        // One entry record (format 101).
        TBytes To_Bytes() const;
        void From_Bytes(const TBytes& Bytes);
    };

    class TAccessGroupDoorList : public TList<TAccessGroupDoor>
    {
    public:
        void Assign(const TAccessGroupDoorList& Source);
        // The door-rights stream of Persons.Access_Doors.
        TBytes To_Bytes() const;
        void From_Bytes(const TBytes& Bytes);
    };

    // Codes without repeats, in the order added.
    class TAccessGroupFindList
    {
    public:
        void Add(int64_t Code);
        int Count() const { return int(Codes.size()); }
        int64_t operator[](int Index) const { return Codes[size_t(Index)]; }
        std::vector<int64_t> Codes;
    };

    explicit TAccessGroups(TVeritabani* Database);
    ~TAccessGroups();
    TAccessGroups(const TAccessGroups&) = delete;
    TAccessGroups& operator=(const TAccessGroups&) = delete;

    TAccessGroupList Groups;

    // Order_By: column names with ASC or DESC, joined by ","; empty for the default order.
    void Load_Tree(const QString& Order_By, TAccessGroupList* List, int64_t Parent_Code);
    // The access groups with door entries on the panel, each holding only those entries.
    // Reads the database only, so a worker may call it.
    void Load_Device_Groups(TAccessGroupList* List, int64_t Device_Code);
    bool Save_Group(TAccessGroup* Node);
    void Save_Item_No(TAccessGroup* Node);
    bool Delete_Groups(TAccessGroup* Node);
    int32_t Add_Node(TAccessGroup* Parent, TAccessGroup*& Node, TAccessGroupList* List);
    bool Remove_Node(TAccessGroup* Node);

    static TAccessGroup* Group_Of(TAccessGroup* Node);
    TAccessGroup* Find_Group(int64_t Code) const;
    static void Get_Node_List(const TAccessGroupList* Source, TAccessGroupList* Dest, const TGroupTypes& Types,
                              int64_t Code);
    TAccessGroupFindList Groups_Of_Door(int64_t Door_Code) const;
    static TAccessGroupDoor* Find_Group_Door(const TAccessGroupDoorList* Door_List, int64_t Code);

    // ---- the tree in views (tree-view nodes carry access-group nodes as data)

    // Plan 0, folder 3, group 2, door entry by door use (1 → 5, 2 → 7, 3 → 8, 4 → 9,
    // other 6), persons folder 10, kind 5 → 11; 0 for any other kind.
    static int Image_Index(uint8_t Group_Type, uint8_t Door_Using_Type);
    static void Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type, uint8_t Door_Using_Type);
    // Adds List (null: the tree) under the view's last node, without clearing it.
    void Fill_Tree(TTarnTreeView* Tree, TAccessGroupList* List);
    // The entries below a tree node with the ten door-rights columns; rows carry tree nodes.
    void Fill_Grid(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Group_Type);
    // The live nodes of a kind below List (null: the tree): names with their nodes; the
    // door-rights grid (rows carry the nodes), where a person's Door_List shows its own
    // rules over the group's and gains the entries it lacks; or copies.
    void Fill_Door_Rights(TStringList* Control, uint8_t Group_Type, TAccessGroupDoorList* Door_List,
                          TAccessGroupList* List);
    void Fill_Door_Rights(TTarnGrid* Control, uint8_t Group_Type, TAccessGroupDoorList* Door_List,
                          TAccessGroupList* List);
    void Fill_Door_Rights(TAccessGroupList* Control, uint8_t Group_Type, TAccessGroupDoorList* Door_List,
                          TAccessGroupList* List);
    // After a door was renamed: the entries of that door in the tree view and in the
    // grid filled by Fill_Grid take its name.
    static void Refresh_Names(const TDoors::TDoor* Door, TTarnTreeView* Tree, TTarnGrid* Grid);
    // Selects the node with First_Code, else (Second_Code not negative) the node with
    // Second_Code, expanded.
    static void Select_Node(TTarnTreeView* Tree, int64_t Second_Code, int64_t First_Code);

    using TVetoEvent = std::function<void(TAccessGroup* Source, TAccessGroup* Target, bool& Cancel)>;
    using TCreatedEvent = std::function<void(TAccessGroup* Source, TAccessGroup* New_Node, bool Move)>;
    using TRenumberedEvent = std::function<void(TAccessGroup* Node, bool Move)>;
    // Moves or copies Source next to or into Target by the tree view's attach mode
    // (0 last sibling, 1 first sibling, 2 last child, 3 first child, 4 before Target);
    // Tree_Node is the view's copy made beforehand. Veto may refuse the subtree or any
    // child. The destination list is numbered from 1, persons folders and kind 5
    // taking 0. Returns the new node (null when nothing was done); an error stops the
    // work quietly, leaving its message in Error for the caller to roll back.
    TAccessGroup* Move_Node(TTreeNode* Tree_Node, TAccessGroup* Source, TAccessGroup* Target, int Mode, bool Move,
                            const TVetoEvent& Veto, const TCreatedEvent& Created, const TRenumberedEvent& Renumbered,
                            QString* Error = nullptr);

private:
    void Read_Row(TADOQuery& Q, TAccessGroup& Node) const;

    TVeritabani* FDatabase;
};
