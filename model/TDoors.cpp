/*
 * Keeps the door tree in step with table Doors and hands out copies of the parts that concern one
 * panel. TModelTree and TTreeStore do the general tree and table work, while the code here
 * supplies the door columns, the SQL and the rules. Loading, saving, renumbering, adding, removing
 * and deleting mark the panel index as stale, and the next Device_Entry call rebuilds it in one
 * walk of the live tree. Copy_Device_Regions and Share_Device_Regions read that index and copy
 * from it inside one Synchronize call, since the index has no lock of its own.
 */
#include "model/TDoors.h"

#include "core/TMainThread.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"
#include "model/TTreeStore.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

using TDoor = TDoors::TDoor;
using TDoorList = TDoors::TDoorList;

// Children are kept below plans, folders and regions.
bool doorHasChildren(uint8_t Type) { return Type <= TDoors::gtDoorGroup; }

// A visitor returns true to end the walk, as the searches do once they have a match, and false to
// go on to the next node.
template <class F>
bool walk(const TDoorList& List, F&& Visit)
{
    return TModelTree::Walk(List, std::forward<F>(Visit));
}

// The parent region's code and the region number are parameters because TTreeStore::Insert
// supplies them through its callback, while an update passes the node's own. Id and Code are not
// among the columns.
TModelSQL::TColumnValues doorColumns(const TDoor& N, int64_t Parent_Group, int32_t Group_Id)
{
    TModelSQL::TColumnValues v;
    v.Add("Code_Devices", qlonglong(N.Code_Devices));
    v.Add("Code_Parent", qlonglong(N.Code_Parent));
    v.Add("Code_Parent_Group", qlonglong(Parent_Group));
    v.Add("Code_Linked_Door", qlonglong(N.Code_Linked_Door));
    v.Add("Deleted", N.Deleted);
    v.Add("Item_No", N.Item_No);
    v.Add("Group_Type", int(N.Group_Type));
    v.Add("Door_Group_Id", Group_Id);
    v.Add("Door_Group_Limit", N.Access_Zone.Capacity_Item.Value);
    // The count goes out with every save, so Save_Door stores whatever count the node holds at
    // that moment.
    v.Add("Door_Group_AccessCount", N.Access_Zone.Full_Item.Value);
    v.Add("Display_Name", N.Display_Name);
    v.Add("Direction", int(N.Direction));
    v.Add("Device_IP", N.Device_IP);
    v.Add("Device_Name", N.Device_Name);
    v.Add("Reader_Name", N.Reader_Name);
    v.Add("Reader_Num", N.Reader_Num);
    v.Add("Relay_Count", N.Relay_Count);
    v.Add("Linked_Door_Name", N.Linked_Door_Name);
    v.Add("Linked_Door_Group_Id", N.Linked_Door_Group_Id);
    v.Add("Description", N.Description);
    v.Add("Door_Sensors", N.Door_Sensors);
    // Derived from the name for sorting: Load_Doors orders by this column, so it has to be written
    // whenever Display_Name is.
    v.Add("Index_Display_Name", TMainClass::Tools::Index_Text(N.Display_Name, 30, false, ' '));
    // 10 windows x 7 days x 2 times x 4 bytes make the 560 bytes of this blob.
    v.Add("Door_Opening_Times", TModelSQL::Blob(N.Opening_Times.To_Bytes()));
    v.Add("Door_Info", TModelSQL::Blob(N.Door_Info_To_Bytes()));
    return v;
}

} // namespace

TDoors::TDoors(TVeritabani* Database) : FDatabase(Database) {}

TDoors::~TDoors() = default;

// The index keeps raw pointers, so freeing an indexed node has to be noticed before they are
// followed again. If the index was built at a count of 5 and one of its nodes is freed, the count
// becomes 6 and the next Device_Entry rebuilds. Copies never raise the count by being copied,
// because Assign leaves FIndexed out.
TDoors::TDoor::~TDoor()
{
    if (FIndexed)
        FIndexed_Ends.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- node

void TDoors::TDoor::Assign(const TDoor& S)
{
    if (&S == this)
        return;
    // A poll's copies are written over every poll: texts the copy already shares are left
    // alone, and so are holiday lists that are the same.
    Id = S.Id;
    Code = S.Code;
    Code_Devices = S.Code_Devices;
    Code_Parent = S.Code_Parent;
    Code_Parent_Group = S.Code_Parent_Group;
    Code_Linked_Door = S.Code_Linked_Door;
    Deleted = S.Deleted;
    Item_No = S.Item_No;
    Group_Type = S.Group_Type;
    Access_Zone.Assign(S.Access_Zone);
    tarnStr::Assign(Display_Name, S.Display_Name);
    Direction = S.Direction;
    tarnStr::Assign(Device_IP, S.Device_IP);
    tarnStr::Assign(Device_Name, S.Device_Name);
    tarnStr::Assign(Reader_Name, S.Reader_Name);
    Reader_Num = S.Reader_Num;
    Relay_Count = S.Relay_Count;
    tarnStr::Assign(Linked_Door_Name, S.Linked_Door_Name);
    Linked_Door_Group_Id = S.Linked_Door_Group_Id;
    tarnStr::Assign(Description, S.Description);
    Door_Sensors = S.Door_Sensors;
    // by value: the windows as they stand, not corrected
    Opening_Times.Zone_No = S.Opening_Times.Zone_No;
    Opening_Times.Days = S.Opening_Times.Days;
    Opening_Times.Holiday.Periods = S.Opening_Times.Holiday.Periods;
    const auto& days = S.Opening_Times.Holiday.Holiday_Days;
    auto& own = Opening_Times.Holiday.Holiday_Days;
    // Counts are compared first, so the loop cannot read past the end of the copy's own list. The
    // same days in another order count as a change.
    bool same = own.Count() == days.Count();
    for (int i = 0; same && i < days.Count(); ++i)
        same = own[i]->Month == days[i]->Month && own[i]->Day == days[i]->Day;
    if (!same)
        own.Assign(days);
    Checked = S.Checked;
    Held_Open = S.Held_Open;
    Modified = S.Modified;
    // These pointers still lead to the source's surroundings. Code that builds a separate tree
    // must set Parent and Copied_From after calling Assign, not before.
    Parent = S.Parent;
    Copied_From = S.Copied_From;
    Tree_Node = S.Tree_Node;
}

// ---------------------------------------------------------------- load, save, delete

void TDoors::Read_Row(TADOQuery& Q, TDoor& N) const
{
    N.Id = Q.FieldByName("Id").AsLargeInt();
    N.Code = Q.FieldByName("Code").AsLargeInt();
    N.Code_Devices = Q.FieldByName("Code_Devices").AsLargeInt();
    N.Code_Parent = Q.FieldByName("Code_Parent").AsLargeInt();
    N.Code_Parent_Group = Q.FieldByName("Code_Parent_Group").AsLargeInt();
    N.Code_Linked_Door = Q.FieldByName("Code_Linked_Door").AsLargeInt();
    N.Deleted = Q.FieldByName("Deleted").AsInteger();
    N.Item_No = Q.FieldByName("Item_No").AsInteger();
    N.Group_Type = uint8_t(Q.FieldByName("Group_Type").AsInteger());
    N.Access_Zone.Door_Group_Id = Q.FieldByName("Door_Group_Id").AsInteger();
    N.Access_Zone.Capacity_Item.Value = Q.FieldByName("Door_Group_Limit").AsInteger();
    N.Access_Zone.Full_Item.Value = Q.FieldByName("Door_Group_AccessCount").AsInteger();
    N.Display_Name = tarnStr::Trim(Q.FieldByName("Display_Name").AsString());
    N.Direction = uint8_t(Q.FieldByName("Direction").AsInteger());
    N.Device_IP = tarnStr::Trim(Q.FieldByName("Device_IP").AsString());
    N.Device_Name = tarnStr::Trim(Q.FieldByName("Device_Name").AsString());
    N.Reader_Name = tarnStr::Trim(Q.FieldByName("Reader_Name").AsString());
    N.Reader_Num = Q.FieldByName("Reader_Num").AsInteger();
    N.Relay_Count = Q.FieldByName("Relay_Count").AsInteger();
    N.Linked_Door_Name = tarnStr::Trim(Q.FieldByName("Linked_Door_Name").AsString());
    N.Linked_Door_Group_Id = Q.FieldByName("Linked_Door_Group_Id").AsInteger();
    N.Description = tarnStr::Trim(Q.FieldByName("Description").AsString());
    N.Door_Sensors = Q.FieldByName("Door_Sensors").AsInteger();
    N.Opening_Times.From_Bytes(Q.FieldByName("Door_Opening_Times").AsBytes());
    N.Door_Info_From_Bytes(Q.FieldByName("Door_Info").AsBytes());
}

// Only a Parent_Code of 0 empties the target first; with any other code, what the list already
// holds is not cleared here. The index is dropped even when a separate list is loaded, which costs
// no more than one rebuild.
void TDoors::Load_Doors(TDoorList* List, const QString& Door_Codes, int64_t Parent_Code)
{
    TDoorList* list = List ? List : &Doors;
    FIndex_Valid = false;
    if (Parent_Code == 0)
        list->Clear();
    QString where = QStringLiteral("WHERE Deleted = 0");
    // Blank text puts no limit on doors, unlike text without numbers, which drops them all. With
    // codes 12 and 15, plans, folders and regions still pass through Group_Type <> 3, while a door
    // (type 3) must be 12 or 15.
    if (!tarnStr::Trim(Door_Codes).isEmpty()) {
        // The list is rebuilt from the numbers in it; a list of no numbers allows no door.
        const std::vector<int64_t> allowed = TModelSQL::Parse_Codes(Door_Codes);
        where += allowed.empty() ? QStringLiteral(" AND Group_Type <> 3")
                                 : " AND (Group_Type <> 3 OR Code IN (" + TModelSQL::Code_List(allowed) + "))";
    }
    // Item_No comes first so that the stored order wins; the other columns settle nodes with equal
    // numbers, with Code as the last resort.
    TTreeStore::Load<TDoor>(*FDatabase, "Doors", where,
                            "Item_No, Direction, Code_Devices, Reader_Num, Index_Display_Name, Code", Doors, *list,
                            Parent_Code, [this](TADOQuery& Q, TDoor& N) { Read_Row(Q, N); }, doorHasChildren);
}

// A Code of 1 or more updates the row, anything lower inserts one. The update and all the rows
// that repeat the name share one transaction, and the result is false for a null node or when no
// row was written.
bool TDoors::Save_Door(TDoor* Node)
{
    if (!Node)
        return false;
    FIndex_Valid = false;
    bool result = false;
    if (Node->Code >= 1) {
        // An empty std::function throws when called, so the hook itself is part of the test, next
        // to the kind and the panel.
        const bool reader = Node->Group_Type == gtDoor && Node->Code_Devices > 0 && Rename_Reader;
        bool renamed = false;
        FDatabase->InTransaction([&] {
            result = TModelSQL::Update(*FDatabase, "Doors",
                                       doorColumns(*Node, Node->Code_Parent_Group, Node->Access_Zone.Door_Group_Id),
                                       "Code", Node->Code) > 0;
            // No row has this code, so the other tables are left alone.
            if (!result)
                return;
            const qlonglong code = Node->Code;
            const QString& name = Node->Display_Name;
            // Only table rows change here. Linked doors already loaded get the new name from
            // Update_Linked_Doors.
            TModelSQL::Exec(
                *FDatabase,
                {"UPDATE Doors SET", "Linked_Door_Name = :Linked_Door_Name", "WHERE Code_Linked_Door = :Code;"},
                {{"Linked_Door_Name", name}, {"Code", code}});
            // Logs repeat two names: the door's beside Code_Doors and the region's beside
            // Code_Doors_Group. Both updates run whatever the node's kind; the column that holds
            // its code decides which rows change.
            TModelSQL::Exec(*FDatabase, {"UPDATE Logs SET", "Door_Name = :Door_Name", "WHERE Code_Doors = :Code;"},
                            {{"Door_Name", name}, {"Code", code}});
            TModelSQL::Exec(
                *FDatabase,
                {"UPDATE Logs SET", "Door_Group_Name = :Door_Group_Name", "WHERE Code_Doors_Group = :Code;"},
                {{"Door_Group_Name", name}, {"Code", code}});
            // The pieces are joined into one statement. Each assignment here ends in a comma, so
            // Door_Name, which has none, must stay the last one before WHERE.
            QStringList sets{"UPDATE Access_Groups SET", "Code_Devices = :Code_Devices,", "Reader_Num = :Reader_Num,",
                             "Relay_Count = :Relay_Count,"};
            std::vector<std::pair<QString, QVariant>> params{{"Code_Devices", qlonglong(Node->Code_Devices)},
                                                             {"Reader_Num", Node->Reader_Num},
                                                             {"Relay_Count", Node->Relay_Count}};
            // Display_Name is set only for a real door; for other kinds the statement leaves that
            // column as it is.
            if (Node->Group_Type == gtDoor) {
                sets << "Display_Name = :Display_Name,";
                params.emplace_back("Display_Name", name);
            }
            sets << "Door_Name = :Door_Name" << "WHERE Code_Doors = :Code;";
            params.emplace_back("Door_Name", name);
            params.emplace_back("Code", code);
            TModelSQL::Exec(*FDatabase, sets, params);
            // A door and its reader are one name: the door's is the one the operator gave.
            renamed = reader && Rename_Reader(Node->Code_Devices, Node->Reader_Num, name);
            // The first update wrote the old Reader_Name, so a successful rename needs this second
            // one, unless both names were equal already.
            if (renamed && Node->Reader_Name != name)
                TModelSQL::Exec(*FDatabase, {"UPDATE Doors SET", "Reader_Name = :Reader_Name", "WHERE Code = :Code;"},
                                {{"Reader_Name", name}, {"Code", code}});
        });
        // The node in memory takes the name after the transaction call has returned, to match the
        // row.
        if (renamed)
            Node->Reader_Name = Node->Display_Name;
    } else {
        // The search for the enclosing region starts at the parent, so a new region cannot be
        // found as its own. The columns are built in the callback because they need the parent
        // group and region number that Insert passes in.
        result = TTreeStore::Insert(*FDatabase, {"Doors", gtFolder, gtDoor, gtDoorGroup, "Door_Group_Id", 65534}, *Node,
                                    Door_Group_Of(Node->Parent), Node->Access_Zone.Door_Group_Id,
                                    [&](int64_t Parent_Group, int32_t Group_Id) {
                                        return doorColumns(*Node, Parent_Group, Group_Id);
                                    });
    }
    // After a failed save Modified keeps its value, so a changed node still counts as unsaved.
    if (result)
        Node->Modified = false;
    return result;
}

void TDoors::Save_Item_No(TDoor* Node)
{
    // The index follows tree order, and a new number can come with a move, so it is dropped here
    // too, even for a null node.
    FIndex_Valid = false;
    if (Node)
        TTreeStore::Save_Item_No(*FDatabase, "Doors", Node->Code, Node->Item_No);
}

// Log and access group rows refer to doors by code, so they are deleted before the doors
// themselves.
bool TDoors::Delete_Doors(TDoor* Node)
{
    FIndex_Valid = false;
    return TTreeStore::Delete(*FDatabase, Node,
                              {"DELETE FROM Logs WHERE Code_Doors IN (%1);",
                               "DELETE FROM Access_Groups WHERE Code_Doors IN (%1);",
                               "DELETE FROM Doors WHERE Code IN (%1);"});
}

int32_t TDoors::Add_Node(TDoor* Parent, TDoor*& Node, TDoorList* List)
{
    // The count of freed nodes cannot reveal an added one, so the flag has to be cleared here.
    FIndex_Valid = false;
    return TModelTree::Add_Node(Parent, Node, List, Doors);
}

bool TDoors::Remove_Node(TDoor* Node)
{
    FIndex_Valid = false;
    return TModelTree::Remove_Node(Node, Doors);
}

// ---------------------------------------------------------------- lookups

void TDoors::Get_Node_List(const TDoorList* Source, TDoorList* Dest, const TGroupTypes& Types, int64_t Code,
                           int64_t Device_Code)
{
    if (!Source || !Dest)
        return;
    TModelTree::Copy_Below<TDoor>(
        *Source, *Dest, Code,
        [&](const TDoor& n) {
            // A Device_Code of 0 or less accepts every panel. With types {3} and panel 7, only the
            // doors bound to panel 7 pass.
            return TModelTree::Type_In(Types, n.Group_Type) && (Device_Code <= 0 || n.Code_Devices == Device_Code);
        },
        doorHasChildren);
}

// Both code and kind must match, so a code that belongs to another kind gives null. The result is
// a node of the searched list, not a copy, and lives no longer than that list keeps it.
TDoors::TDoor* TDoors::Find_Door(const TGroupTypes& Types, int64_t Code, const TDoorList* List) const
{
    TDoor* found = nullptr;
    walk(List ? *List : Doors, [&](TDoor* n) {
        if (n->Code == Code && TModelTree::Type_In(Types, n->Group_Type))
            found = n;
        return found != nullptr;
    });
    return found;
}

// Reader numbers repeat from panel to panel, so a reader is identified only by its number together
// with the panel's code.
TDoors::TDoor* TDoors::Find_Reader_Door(int32_t Reader_Num, int64_t Device_Code, const TDoorList* List) const
{
    TDoor* found = nullptr;
    walk(List ? *List : Doors, [&](TDoor* n) {
        if (n->Group_Type == gtDoor && n->Code_Devices == Device_Code && n->Reader_Num == Reader_Num)
            found = n;
        return found != nullptr;
    });
    return found;
}

// On false, Door is left untouched. The copy has no children from the source, and its Parent still
// points into the searched tree.
bool TDoors::Get_Reader_Door(int32_t Reader_Num, TDoor* Door, int64_t Device_Code, const TDoorList* List) const
{
    TDoor* found = Find_Reader_Door(Reader_Num, Device_Code, List);
    if (!found || !Door)
        return false;
    Door->Assign(*found);
    // Replaces the Copied_From that Assign brought along: when List itself holds copies, this
    // leads to the copy found there, not to the live node.
    Door->Copied_From = found;
    return true;
}

namespace {

// Every door of a region (below it, but not inside a region nested in it), regions in
// tree order, a region's doors one after another.
void forEachRegionDoor(const TDoorList& Source, const std::function<void(TDoor* Region, TDoor* Door)>& Visit)
{
    // Goes down through folders and plans but stops at a nested region, whose doors are reported
    // under that region instead.
    std::function<void(const TDoorList&, TDoor*)> doorsOf = [&](const TDoorList& L, TDoor* Region) {
        for (TDoor* n : L) {
            if (!n)
                continue;
            if (n->Group_Type == TDoors::gtDoor)
                Visit(Region, n);
            else if (n->Group_Type != TDoors::gtDoorGroup)
                doorsOf(n->Children, Region);
        }
    };
    // A region's own doors come before the regions nested in it. If region A holds door 1, a
    // folder with door 2 and a region B with door 3, the visits are (A,1), (A,2), (B,3). Doors
    // outside any region are not visited.
    std::function<void(const TDoorList&)> regions = [&](const TDoorList& L) {
        for (TDoor* n : L) {
            if (!n || !doorHasChildren(n->Group_Type))
                continue;
            if (n->Group_Type == TDoors::gtDoorGroup)
                doorsOf(n->Children, n);
            regions(n->Children);
        }
    };
    regions(Source);
}

// A copy of Region in Dest; the copies make a tree of their own: nothing reaches the live one.
TDoor* copyRegion(TDoorList& Dest, TDoor* Region)
{
    TDoor* copy = Dest.Add(new TDoor);
    // Assign copies the live Parent and Copied_From, so both are set after it.
    copy->Assign(*Region);
    copy->Copied_From = Region;
    copy->Parent = nullptr;
    return copy;
}

// Parent leads to the region's copy, so climbing from a copied door stays among the copies.
void copyDoor(TDoor& Region_Copy, TDoor* Door)
{
    auto* d = Region_Copy.Children.Add(new TDoor);
    d->Assign(*Door);
    d->Copied_From = Door;
    d->Parent = &Region_Copy;
}

} // namespace

// A region is copied at its first matching door, so regions without one are left out. For panel 7,
// with region A on panels 7 and 9 and region B on 9 alone, Dest gets A with one door. Dest is
// cleared first and so must not be Source.
void TDoors::Get_Device_Doors(const TDoorList* Source, TDoorList* Dest, int64_t Device_Code)
{
    if (!Source || !Dest)
        return;
    Dest->Clear();
    TDoor* region = nullptr;
    TDoor* copy = nullptr;
    forEachRegionDoor(*Source, [&](TDoor* Region, TDoor* Door) {
        if (Device_Code != 0 && Door->Code_Devices != Device_Code)
            return;
        // Remembering only the last region is enough, because a region's doors arrive one after
        // another.
        if (Region != region) {
            region = Region;
            copy = copyRegion(*Dest, Region);
        }
        copyDoor(*copy, Door);
    });
}

// Finds the panel's entry, checks it, and rebuilds the whole index when it is stale. It must run
// on the main thread, as it reads the live tree and changes the index unlocked. The pointer
// returned is good only until the next rebuild, which empties the map.
TDoors::TDeviceRegions* TDoors::Device_Entry(int64_t Code_Devices) const
{
    // The stored pointers are followed only if no indexed node was freed since the build;
    // otherwise the lookup is skipped and the rebuild below takes over.
    auto found = FIndex_Valid && FIndex_Ends == FIndexed_Ends ? FDevice_Regions.find(Code_Devices)
                                                                : FDevice_Regions.end();
    // A door bound to another panel without a renewal is caught here too.
    if (found != FDevice_Regions.end())
        for (const TRegionDoors& r : found->second.Regions)
            for (const TDoor* d : r.Doors)
                if (d->Code_Devices != Code_Devices || d->Group_Type != gtDoor)
                    FIndex_Valid = false;
    // The check above sees only doors already filed under this panel. A door newly bound to it is
    // picked up once the flag is cleared, which is what Device_Doors_Changed is for.
    if (!FIndex_Valid || FIndex_Ends != FIndexed_Ends) {
        // This drops the kept copies too; a poll still holding some keeps them alive through its
        // own shared_ptr.
        FDevice_Regions.clear();
        FIndex_Ends = FIndexed_Ends;
        forEachRegionDoor(Doors, [&](TDoor* Region, TDoor* Door) {
            std::vector<TRegionDoors>& regions = FDevice_Regions[Door->Code_Devices].Regions;
            // Comparing with the last region suffices, as the doors of one region come in a row.
            if (regions.empty() || regions.back().Region != Region)
                regions.push_back({Region, {}});
            regions.back().Doors.push_back(Door);
            // Both pointers are stored, so freeing either node must be counted. The mark is never
            // taken back: a node no longer indexed still causes a rebuild when freed.
            Region->FIndexed = Door->FIndexed = true;
        });
        FIndex_Valid = true;
        // Clearing the map invalidated the earlier iterator, so the panel is looked up again.
        found = FDevice_Regions.find(Code_Devices);
    }
    return found == FDevice_Regions.end() ? nullptr : &found->second;
}

const std::vector<TDoors::TRegionDoors>& TDoors::Device_Regions(int64_t Code_Devices) const
{
    // Returned by reference for a panel without doors, so it has to outlive the call.
    static const std::vector<TRegionDoors> none;
    const TDeviceRegions* entry = Device_Entry(Code_Devices);
    return entry ? entry->Regions : none;
}

std::unique_ptr<TDoors::TDoorList> TDoors::Copy_Device_Regions(int64_t Code_Devices) const
{
    auto copies = std::make_unique<TDoorList>();
    TMainThread::Synchronize([&] {
        // 0 stands for every panel: a walk
        if (Code_Devices == 0) {
            // The index files doors bound to no panel under 0, so it cannot answer for every panel
            // at once.
            Get_Device_Doors(&Doors, copies.get(), 0);
            return;
        }
        for (const TRegionDoors& r : Device_Regions(Code_Devices)) {
            TDoor* copy = copyRegion(*copies, r.Region);
            for (TDoor* d : r.Doors)
                copyDoor(*copy, d);
        }
    });
    return copies;
}

// While a poll holds the copies, use_count is 2 or more and a new list is made. Once the poll lets
// go it falls to 1, and the next call writes over the same nodes instead of allocating them again.
std::shared_ptr<TDoors::TDoorList> TDoors::Share_Device_Regions(int64_t Code_Devices) const
{
    std::shared_ptr<TDoorList> copies;
    TMainThread::Synchronize([&] {
        TDeviceRegions* entry = Code_Devices == 0 ? nullptr : Device_Entry(Code_Devices);
        // A panel without doors gets an empty list, so the caller is not handed a null pointer.
        if (!entry) {
            copies = std::make_shared<TDoorList>();
            if (Code_Devices == 0)
                Get_Device_Doors(&Doors, copies.get(), 0);
            return;
        }
        // Held by a poll yet (or another command of the panel): those stay its own.
        if (!entry->Kept || entry->Kept.use_count() > 1)
            entry->Kept = std::make_shared<TDoorList>();
        else
            std::atomic_thread_fence(std::memory_order_acquire); // what its poll wrote is seen
        // The sources are live nodes, so the copying is finished here, before the worker gets the
        // list.
        Copy_Over(*entry->Kept, entry->Regions);
        copies = entry->Kept;
    });
    return copies;
}

// With three old region copies and two regions now, the third is deleted and the first two are
// written over; with one old copy and three regions, one is written over and two are added.
void TDoors::Copy_Over(TDoorList& Copies, const std::vector<TRegionDoors>& Regions)
{
    // The nodes already there are written over; only what is missing is made, and only
    // what is left over freed.
    const auto refresh = [](TDoorList& List, int Index, TDoor& Source, TDoor* Parent) {
        // Index rises from 0 one at a time, so it is at most the count, and an added node lands
        // exactly at Index.
        TDoor* copy = Index < List.Count() ? List[Index] : List.Add(new TDoor);
        copy->Assign(Source);
        copy->Copied_From = &Source;
        copy->Parent = Parent;
        return copy;
    };
    const auto trim = [](TDoorList& List, int Count) {
        while (List.Count() > Count)
            List.Delete(List.Count() - 1);
    };
    trim(Copies, int(Regions.size()));
    for (size_t i = 0; i < Regions.size(); ++i) {
        TDoor* copy = refresh(Copies, int(i), *Regions[i].Region, nullptr);
        const std::vector<TDoor*>& doors = Regions[i].Doors;
        trim(copy->Children, int(doors.size()));
        // Assign does not touch Children, and a worker may have changed its copies, so whatever
        // hangs below a reused door copy is removed.
        for (size_t k = 0; k < doors.size(); ++k)
            trim(refresh(copy->Children, int(k), *doors[k], copy)->Children, 0);
    }
}

// Expects the shape the copying calls make: regions at the top and only doors as their children,
// neither of which is checked. A region numbered 4 with readers 1 and 2 gives one group 4 with two
// doors, each paired with its linked door's region number.
TDevicesMan::TDeviceDoors TDoors::Reader_Door_Groups(const TDoorList& Regions)
{
    TDevicesMan::TDeviceDoors groups;
    for (const TDoor* region : Regions) {
        TDevicesMan::TReaderDoorGroup g;
        g.Door_Group_Id = uint32_t(region->Access_Zone.Door_Group_Id);
        for (const TDoor* door : region->Children)
            g.Doors.push_back({door->Reader_Num, uint32_t(door->Linked_Door_Group_Id)});
        groups.push_back(std::move(g));
    }
    return groups;
}

TDoors::TDoor* TDoors::Door_Group_Of(TDoor* Node) { return TTreeStore::Up_To(Node, gtDoorGroup); }

// Without an enclosing region Text keeps what it had, so the caller's default stands.
void TDoors::Door_Group_Name(TDoor* Node, QString& Text)
{
    if (TDoor* g = Door_Group_Of(Node))
        Text = g->Display_Name;
}

// Any other direction leaves Text unchanged.
void TDoors::Direction_Text(int Direction, QString& Text)
{
    switch (Direction) {
    case 0:
        Text = QStringLiteral("Giriş-Çıkış");
        break;
    case 1:
        Text = QStringLiteral("Giriş");
        break;
    case 2:
        Text = QStringLiteral("Çıkış");
        break;
    default:
        break;
    }
}

// Unlike the two methods above, this one clears Text first, so a null door or one bound to no
// panel gives an empty text.
void TDoors::Reader_Text(const TDoor* Door, QString& Text)
{
    Text.clear();
    if (Door && Door->Code_Devices > 0)
        Text = "(" + Door->Device_Name + " | " + tarnStr::Saga_Yanastir(qint64(Door->Reader_Num), 2, ' ') + ".Okuyucu)";
}

void TDoors::Update_Linked_Doors(TDoor* Door)
{
    // Doors without a link can hold 0 in Code_Linked_Door, so an unsaved door with code 0 would
    // match them all.
    if (!Door || Door->Code <= 0)
        return;
    walk(Doors, [&](TDoor* n) {
        if (n->Code_Linked_Door == Door->Code) {
            n->Linked_Door_Name = Door->Display_Name;
            n->Linked_Door_Group_Id = Door->Access_Zone.Door_Group_Id;
        }
        // Several doors may link to the same one, so the walk goes on to the end.
        return false;
    });
}

// The caller waits until Work has run, so Work may use the caller's local variables by reference.
void TDoors::Set_Live(const std::function<void(TDoors&)>& Work)
{
    TMainThread::Synchronize([&] { Work(*this); });
}
