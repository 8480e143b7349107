/*
 * Loads, edits and saves a tree of access groups whose nodes carry admission rules: relays, hour
 * periods, days and limits. A row of Access_Groups becomes a node through Read_Row and goes back
 * through groupColumns, so a change of column has to be made in both. TTreeStore does the tree's
 * database work and TModelTree the work in memory. Find_Group and Groups_Of_Door search Groups, so
 * they find only what Load_Tree or Add_Node has put there. TAccessGroupDoor and its list are a
 * flat second form that carries a node's code, type and rules as bytes with a format number in
 * front.
 */
#include "model/TAccessGroups.h"

#include "controls/TListItems.h"
#include "core/Exception.h"
#include "core/TFIFOBytes.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TDevice.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"
#include "model/TTreeStore.h"

#include <QRegularExpression>

namespace {

using TAG = TAccessGroups;
using TGroupNode = TAccessGroups::TAccessGroup;
using TGroupNodeList = TAccessGroups::TAccessGroupList;

// 100 heads a door list and is also the lowest format an entry may have. Entries are written as
// 101, which adds the access days at the end.
constexpr int32_t StreamFormat = 100;
constexpr int32_t EntryFormat = 101;
// One below the largest int32_t, the type that holds Access_Group_Code.
constexpr int64_t Max_Access_Group_Code = 2147483646;

// Decides for both loading and copying whether a node of this type can have nodes below it.
bool groupHasChildren(uint8_t Type) { return Type <= TAG::gtAccessGroup || Type == TAG::gtPersons; }

// Parent_Group and Access_Group_Code are parameters because an insert supplies them through its
// callback, while an update passes the node's own values. Code is not among the columns, since it
// is the key of the update.
TModelSQL::TColumnValues groupColumns(const TGroupNode& N, int64_t Parent_Group, int32_t Access_Group_Code)
{
    const TAG::TAccessGroupInfo& I = N.Info;
    TModelSQL::TColumnValues v;
    v.Add("Code_Devices", qlonglong(N.Code_Devices));
    v.Add("Code_Doors", qlonglong(N.Code_Doors));
    v.Add("Code_Parent", qlonglong(N.Code_Parent));
    v.Add("Code_Parent_Group", qlonglong(Parent_Group));
    v.Add("Deleted", N.Deleted);
    v.Add("Item_No", N.Item_No);
    v.Add("Group_Type", int(N.Group_Type));
    v.Add("Reader_Num", N.Reader_Num);
    v.Add("Relay_Count", N.Relay_Count);
    v.Add("Access_Group_Code", Access_Group_Code);
    v.Add("Display_Name", I.Display_Name);
    v.Add("Door_Using_Type", int(I.Door_Using_Type));
    v.Add("Door_Name", I.Door_Name);
    v.Add("Daily_Access_Number", I.Daily_Access_Number);
    v.Add("Time_Limited", I.Time_Limited);
    v.Add("LifeTime_Begin", I.LifeTime_Begin);
    v.Add("LifeTime_End", I.LifeTime_End);
    v.Add("LifeTime_Access_Number", I.LifeTime_Access_Number);
    v.Add("Using_Relays", I.Using_Relays);
    // Derived from Display_Name at each save. The default order of Load_Tree sorts on it, so a
    // display name written by another route would leave the sort text behind.
    v.Add("Index_Display_Name", TMainClass::Tools::Index_Text(I.Display_Name, 30, false, ' '));
    v.Add("Time_Zones", TModelSQL::Blob(I.Day_Periods.To_Bytes()));
    v.Add("Daily_Time_Zones", TModelSQL::Blob(I.Week_Periods.To_Bytes()));
    v.Add("Access_Days", int(I.Access_Days.Encode()));
    return v;
}

// Column names, each optionally followed by ASC or DESC, joined by ",".
bool isOrderList(const QString& Text)
{
    // The order goes into the statement as SQL text, so only plain column names get through.
    // "Item_No DESC, Code" matches; "Item_No; Code", a dotted name or an empty text does not.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[A-Za-z_]\\w*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_]\\w*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(Text).hasMatch();
}

} // namespace

// ---------------------------------------------------------------- rules

void TAG::TAccessGroupInfo::Assign(const TAccessGroupInfo& S)
{
    if (&S == this)
        return;
    Display_Name = S.Display_Name;
    Door_Name = S.Door_Name;
    Door_Using_Type = S.Door_Using_Type;
    Daily_Access_Number = S.Daily_Access_Number;
    Time_Limited = S.Time_Limited;
    LifeTime_Begin = S.LifeTime_Begin;
    LifeTime_End = S.LifeTime_End;
    LifeTime_Access_Number = S.LifeTime_Access_Number;
    Using_Relays = S.Using_Relays;
    Day_Periods.Assign(S.Day_Periods);
    Week_Periods.Assign(S.Week_Periods);
    Access_Days.Assign(S.Access_Days);
}

// Item i of the list stands for bit i of Using_Relays. Bits beyond the end of the list keep their
// value: with Using_Relays 10 (binary 1010) and two items, the first checked and the second not,
// the result is 9 (binary 1001).
void TAG::TAccessGroupInfo::Read_Relays(const TListItems* Items)
{
    if (!Items)
        return;
    for (int i = 0; i < Items->Count() && i < 32; ++i) {
        // Unsigned, so that bit 31 can be formed. The loop stops before 32 because a shift by the
        // full width is undefined.
        const uint32_t bit = 1u << i;
        if (Items->Item(i)->Checked())
            Using_Relays = int32_t(uint32_t(Using_Relays) | bit);
        else
            Using_Relays = int32_t(uint32_t(Using_Relays) & ~bit);
    }
}

// Fills the list in bit order, which lets Read_Relays take the checks back by index, and sets Text
// to the names of the chosen relays. Names A, B, C with Using_Relays 5 give "A, C". Without a
// device Text is empty and the list stays as it was.
void TAG::TAccessGroupInfo::Show_Relays(int32_t Relay_Count, TListItems* Items, QString& Text,
                                       const TDevice* Device) const
{
    Text.clear();
    if (!Device)
        return;
    const auto& names = Device->Device_Info.Panel_Info.Relay_Names.Names;
    // Relay_Count may exceed the names the panel holds or be negative, so it is clamped before it
    // indexes them. Set bits at or above count are not shown, yet they remain in Using_Relays.
    const int count = std::clamp<int>(Relay_Count, 0, int(names.size()));
    if (Items)
        Items->Clear();
    QStringList chosen;
    for (int i = 0; i < count; ++i) {
        const bool on = (uint32_t(Using_Relays) >> i) & 1u;
        if (Items) {
            TListItem* item = Items->Add();
            item->Caption = names[size_t(i)];
            item->SetChecked(on);
        }
        if (on)
            chosen << names[size_t(i)];
    }
    Text = chosen.join(", ");
}

QString TAG::TAccessGroupInfo::Door_Using_Text(int Door_Using_Type)
{
    switch (Door_Using_Type) {
    case 1:
        return QStringLiteral("Yönetici");
    case 2:
        return QStringLiteral("Anti-Passback Giriş");
    case 3:
        return QStringLiteral("Anti-Passback Çıkış");
    case 4:
        return QStringLiteral("Anti-Passback Serbest Çıkış");
    default:
        return QStringLiteral("Giriş-Çıkış");
    }
}

// Turns a door's direction into a code that Door_Using_Text can name: 1 becomes 2 (anti-passback
// entry), 2 becomes 3 (anti-passback exit), and other values become 0, the plain entry and exit.
uint8_t TAG::TAccessGroupInfo::Door_Using_Of_Direction(int Direction)
{
    return Direction == 1 ? 2 : Direction == 2 ? 3 : 0;
}

// ---------------------------------------------------------------- nodes

void TAG::TAccessGroup::Assign(const TAccessGroup& S)
{
    if (&S == this)
        return;
    Id = S.Id;
    Code = S.Code;
    Code_Devices = S.Code_Devices;
    Code_Doors = S.Code_Doors;
    Code_Parent = S.Code_Parent;
    Code_Parent_Group = S.Code_Parent_Group;
    Deleted = S.Deleted;
    Item_No = S.Item_No;
    Group_Type = S.Group_Type;
    Reader_Num = S.Reader_Num;
    Relay_Count = S.Relay_Count;
    Access_Group_Code = S.Access_Group_Code;
    Info.Assign(S.Info);
    Modified = S.Modified;
    // The parent pointer is copied as it stands, so the copy names the same parent without being
    // among its children. The source's own Children are not copied.
    Parent = S.Parent;
    Copied_From = S.Copied_From;
    Tree_Node = S.Tree_Node;
}

void TAG::TAccessGroup::Assign(const TDoors::TDoor& Door)
{
    Code_Devices = Door.Code_Devices;
    // The door's code goes into Code_Doors, not into the node's own Code. A node not yet saved
    // therefore still has no code of its own, and Save_Group will insert it.
    Code_Doors = Door.Code;
    Reader_Num = Door.Reader_Num;
    Relay_Count = Door.Relay_Count;
    Info.Display_Name = Door.Display_Name;
    Info.Door_Name = Door.Display_Name;
    // The number is taken over unchanged, so both enumerations must agree up to gtDoor. For a
    // higher type the node keeps the one it had.
    if (Door.Group_Type <= TDoors::gtDoor)
        Group_Type = Door.Group_Type;
    Info.Door_Using_Type = TAccessGroupInfo::Door_Using_Of_Direction(Door.Direction);
}

void TAG::TAccessGroupDoor::Assign(const TAccessGroupDoor& S)
{
    if (&S == this)
        return;
    Code = S.Code;
    Group_Type = S.Group_Type;
    Info.Assign(S.Info);
    Modified = S.Modified;
}

// Flattens a tree node to what an entry keeps; parent, device and reader data are dropped. Code
// stays the code of the node, not that of the door.
void TAG::TAccessGroupDoor::Assign(const TAccessGroup& S)
{
    Code = S.Code;
    Group_Type = S.Group_Type;
    Modified = S.Modified;
    Info.Assign(S.Info);
}

// The order of the fields is the format and has to match From_Bytes. A new field belongs at the
// end under a higher EntryFormat, as was done for the access days. The display name, door name and
// Modified are not written.
TBytes TAG::TAccessGroupDoor::To_Bytes() const
{
    TFIFOBytes f;
    f.AddInt32(EntryFormat);
    f.AddInt64(Code);
    f.AddInt32(Group_Type);
    f.AddInt32(Info.Door_Using_Type);
    f.AddInt32(Info.Daily_Access_Number);
    f.AddInt32(Info.Time_Limited);
    f.AddInt32(Info.LifeTime_Begin);
    f.AddInt32(Info.LifeTime_End);
    f.AddInt32(Info.LifeTime_Access_Number);
    f.AddInt32(Info.Using_Relays);
    f.AddBytes(Info.Day_Periods.To_Bytes());
    f.AddBytes(Info.Week_Periods.To_Bytes());
    f.AddInt32(Info.Access_Days.Encode());
    return f.ToBytes();
}

void TAG::TAccessGroupDoor::From_Bytes(const TBytes& Bytes)
{
    TFIFOBytes f;
    f.WriteBuffer(Bytes);
    const int32_t format = f.GetInt32();
    // An entry with a lower format is left untouched. Fields that the bytes do not carry, such as
    // the names, also keep their values.
    if (format < StreamFormat)
        return;
    Code = f.GetInt64();
    Group_Type = uint8_t(f.GetInt32());
    Info.Door_Using_Type = uint8_t(f.GetInt32());
    Info.Daily_Access_Number = f.GetInt32();
    Info.Time_Limited = f.GetInt32();
    Info.LifeTime_Begin = f.GetInt32();
    Info.LifeTime_End = f.GetInt32();
    Info.LifeTime_Access_Number = f.GetInt32();
    Info.Using_Relays = f.GetInt32();
    Info.Day_Periods.From_Bytes(f.GetBytes());
    Info.Week_Periods.From_Bytes(f.GetBytes());
    // Entries of format 100 end before the access days. These are reset to their default, so that
    // a reused object does not keep the days of its former content.
    if (format >= EntryFormat)
        Info.Access_Days.Decode(uint8_t(f.GetInt32()));
    else
        Info.Access_Days = TPDeviceLib::TUserLib::TAccessDays();
}

void TAG::TAccessGroupDoorList::Assign(const TAccessGroupDoorList& Source)
{
    // Clear would otherwise empty the source before it is copied.
    if (&Source == this)
        return;
    Clear();
    for (const TAccessGroupDoor* d : Source)
        if (d)
            Add()->Assign(*d);
}

// No count is written: after the header come the entries, each as one byte block, and the reader
// goes on until the buffer is used up. Null entries are skipped.
TBytes TAG::TAccessGroupDoorList::To_Bytes() const
{
    TFIFOBytes f;
    f.AddInt32(StreamFormat);
    for (const TAccessGroupDoor* d : *this)
        if (d)
            f.AddBytes(d->To_Bytes());
    return f.ToBytes();
}

// The list is cleared first, so input that is too short for the four-byte header, or has a format
// below 100, leaves an empty list and not the former one.
void TAG::TAccessGroupDoorList::From_Bytes(const TBytes& Bytes)
{
    Clear();
    if (Bytes.size() < 4)
        return;
    TFIFOBytes f;
    f.WriteBuffer(Bytes);
    if (f.GetInt32() < StreamFormat)
        return;
    while (f.Size() > 0)
        Add()->From_Bytes(f.GetBytes());
}

// Keeps each code once, in the order of first arrival. Adding 5, 8, 5 leaves 5, 8.
void TAG::TAccessGroupFindList::Add(int64_t Code)
{
    if (std::find(Codes.begin(), Codes.end(), Code) == Codes.end())
        Codes.push_back(Code);
}

// ---------------------------------------------------------------- manager

TAccessGroups::TAccessGroups(TVeritabani* Database) : FDatabase(Database) {}

TAccessGroups::~TAccessGroups() = default;

// Fills the node's own fields only; linking it to Parent and Children is left to the caller.
void TAccessGroups::Read_Row(TADOQuery& Q, TAccessGroup& N) const
{
    N.Id = Q.FieldByName("Id").AsLargeInt();
    N.Code = Q.FieldByName("Code").AsLargeInt();
    N.Code_Devices = Q.FieldByName("Code_Devices").AsLargeInt();
    N.Code_Doors = Q.FieldByName("Code_Doors").AsLargeInt();
    N.Code_Parent = Q.FieldByName("Code_Parent").AsLargeInt();
    N.Code_Parent_Group = Q.FieldByName("Code_Parent_Group").AsLargeInt();
    N.Deleted = Q.FieldByName("Deleted").AsInteger();
    N.Item_No = Q.FieldByName("Item_No").AsInteger();
    N.Group_Type = uint8_t(Q.FieldByName("Group_Type").AsInteger());
    N.Reader_Num = Q.FieldByName("Reader_Num").AsInteger();
    N.Relay_Count = Q.FieldByName("Relay_Count").AsInteger();
    N.Access_Group_Code = Q.FieldByName("Access_Group_Code").AsInteger();
    TAccessGroupInfo& I = N.Info;
    I.Display_Name = tarnStr::Trim(Q.FieldByName("Display_Name").AsString());
    I.Door_Using_Type = uint8_t(Q.FieldByName("Door_Using_Type").AsInteger());
    I.Door_Name = tarnStr::Trim(Q.FieldByName("Door_Name").AsString());
    I.Daily_Access_Number = Q.FieldByName("Daily_Access_Number").AsInteger();
    I.Time_Limited = Q.FieldByName("Time_Limited").AsInteger();
    I.LifeTime_Begin = Q.FieldByName("LifeTime_Begin").AsInteger();
    I.LifeTime_End = Q.FieldByName("LifeTime_End").AsInteger();
    I.LifeTime_Access_Number = Q.FieldByName("LifeTime_Access_Number").AsInteger();
    I.Using_Relays = Q.FieldByName("Using_Relays").AsInteger();
    // The column names run crosswise to the fields: Time_Zones holds Day_Periods and
    // Daily_Time_Zones holds Week_Periods. groupColumns writes them the same way.
    I.Day_Periods.From_Bytes(Q.FieldByName("Time_Zones").AsBytes());
    I.Week_Periods.From_Bytes(Q.FieldByName("Daily_Time_Zones").AsBytes());
    I.Access_Days.Decode(uint8_t(Q.FieldByName("Access_Days").AsInteger()));
    // Set after From_Bytes, so the zone number follows the row's Access_Group_Code whatever the
    // bytes contained.
    I.Week_Periods.Zone_No = N.Access_Group_Code;
}

void TAccessGroups::Load_Tree(const QString& Order_By, TAccessGroupList* List, int64_t Parent_Code)
{
    TAccessGroupList* list = List ? List : &Groups;
    // Only a load from the root empties the list; with another Parent_Code the nodes already there
    // are kept.
    if (Parent_Code == 0)
        list->Clear();
    QString order = tarnStr::Trim(Order_By);
    // A blank order selects the default. Any other text must pass isOrderList or the load ends
    // with EDatabaseError.
    if (order.isEmpty())
        order = QStringLiteral("Item_No, Code_Devices, Reader_Num, Index_Display_Name, Code");
    else if (!isOrderList(order))
        throw EDatabaseError(QStringLiteral("Invalid sort order"));
    TTreeStore::Load<TAccessGroup>(*FDatabase, "Access_Groups", "WHERE Deleted = 0", order, Groups, *list, Parent_Code,
                                   [this](TADOQuery& Q, TAccessGroup& N) { Read_Row(Q, N); }, groupHasChildren);
}

// Builds a two-level list of the groups that have doors on one device, without touching Groups. It
// reads all groups, hangs the device's doors under them, then drops the groups left empty. With
// groups 5, 6 and 7 and doors whose parent groups are 5, 5 and 9, only group 5 remains, with two
// doors.
void TAccessGroups::Load_Device_Groups(TAccessGroupList* List, int64_t Device_Code)
{
    if (!List)
        return;
    List->Clear();
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Access_Groups");
    q->SQL.Add("WHERE Group_Type = 2 AND Deleted = 0");
    q->SQL.Add("ORDER BY Code;");
    q->Open();
    // Holds plain pointers to nodes of List, so no group may be removed until the doors have been
    // placed.
    QHash<int64_t, TAccessGroup*> byCode;
    while (!q->Eof()) {
        TAccessGroup* g = List->Add(new TAccessGroup);
        Read_Row(*q, *g);
        byCode.insert(g->Code, g);
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
    if (List->Count() == 0)
        return;
    q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Access_Groups");
    q->SQL.Add("WHERE Code_Devices = :Code_Devices AND Group_Type = 3 AND Deleted = 0");
    q->SQL.Add("ORDER BY Reader_Num, Code;");
    tarnDB::AddParam(q, "Code_Devices", qlonglong(Device_Code), true);
    q->Open();
    while (!q->Eof()) {
        // A door whose group was not read, for instance because that group is marked deleted, is
        // freed here at the end of the pass. Otherwise release hands it to the group's Children.
        auto e = std::make_unique<TAccessGroup>();
        Read_Row(*q, *e);
        if (TAccessGroup* g = byCode.value(e->Code_Parent_Group)) {
            e->Parent = g;
            g->Children.Add(e.release());
        }
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
    // Runs backwards, so a deletion does not shift the items still to be visited.
    for (int64_t i = List->Count() - 1; i >= 0; --i)
        if (List->Items(i)->Children.Count() == 0)
            List->Delete(i);
}

// A Code of 1 or more means the row exists and is updated; otherwise the node is inserted. A null
// node gives false.
bool TAccessGroups::Save_Group(TAccessGroup* Node)
{
    if (!Node)
        return false;
    bool result = false;
    if (Node->Code >= 1) {
        result = TModelSQL::Update(*FDatabase, "Access_Groups",
                                   groupColumns(*Node, Node->Code_Parent_Group, Node->Access_Group_Code), "Code",
                                   Node->Code) > 0;
    } else {
        // The enclosing group is looked up from the parent in the tree, not taken from
        // Code_Parent_Group. The columns are built inside the callback because only there are the
        // group and access group codes to be written known.
        result = TTreeStore::Insert(*FDatabase,
                                    {"Access_Groups", gtFolder, gtDoor, gtDoor, "Access_Group_Code", Max_Access_Group_Code},
                                    *Node, Group_Of(Node->Parent), Node->Access_Group_Code,
                                    [&](int64_t Parent_Group, int32_t Access_Group_Code) {
                                        return groupColumns(*Node, Parent_Group, Access_Group_Code);
                                    });
    }
    // Cleared on success only, so a node whose save failed still counts as changed.
    if (result)
        Node->Modified = false;
    return result;
}

// Passes on the position alone. Other edits of the node stay unsaved, and Modified is not cleared.
void TAccessGroups::Save_Item_No(TAccessGroup* Node)
{
    if (Node)
        TTreeStore::Save_Item_No(*FDatabase, "Access_Groups", Node->Code, Node->Item_No);
}

// Persons are set to 0 so that none keeps the code of a removed group. The group rows are removed
// outright, not marked in the Deleted column that the loads filter on.
bool TAccessGroups::Delete_Groups(TAccessGroup* Node)
{
    return TTreeStore::Delete(*FDatabase, Node,
                              {"UPDATE Persons SET Code_Access_Groups = 0 WHERE Code_Access_Groups IN (%1);",
                               "DELETE FROM Access_Groups WHERE Code IN (%1);"});
}

int32_t TAccessGroups::Add_Node(TAccessGroup* Parent, TAccessGroup*& Node, TAccessGroupList* List)
{
    TModelTree::Add_Node(Parent, Node, List, Groups);
    // a new plan admits the whole day, every day
    for (int d = 0; d <= 7; ++d) {
        // A reference, so the values land in the node itself. Only the first period of each of the
        // eight entries is set; 1439 is 23 * 60 + 59, the last minute of the day.
        TAccessPeriodsManagement::THourPeriod& w = (*Node->Info.Week_Periods.Get_Day(d))[0];
        w.Begin = 0;
        w.End = 1439;
    }
    return Node->Item_No;
}

bool TAccessGroups::Remove_Node(TAccessGroup* Node) { return TModelTree::Remove_Node(Node, Groups); }

TAccessGroups::TAccessGroup* TAccessGroups::Group_Of(TAccessGroup* Node)
{
    return TTreeStore::Up_To(Node, gtAccessGroup);
}

// The type is compared too, so a folder or door with this code is not returned. The result points
// into the loaded tree, or is null when nothing matches.
TAccessGroups::TAccessGroup* TAccessGroups::Find_Group(int64_t Code) const
{
    TAccessGroup* found = nullptr;
    TModelTree::Walk(Groups, [&](TAccessGroup* n) {
        if (n->Group_Type == gtAccessGroup && n->Code == Code)
            found = n;
        return found != nullptr;
    });
    return found;
}

void TAccessGroups::Get_Node_List(const TAccessGroupList* Source, TAccessGroupList* Dest, const TGroupTypes& Types,
                                  int64_t Code)
{
    if (!Source || !Dest)
        return;
    TModelTree::Copy_Below<TAccessGroup>(
        *Source, *Dest, Code, [&](const TAccessGroup& n) { return TModelTree::Type_In(Types, n.Group_Type); }, groupHasChildren);
}

// Door_Code is compared with Code_Doors, not with the node's own code. The callback returns false
// throughout so that the walk covers the whole tree, as a door can stand in several groups. A door
// found twice under group 5 and once under group 8 gives 5 and 8.
TAccessGroups::TAccessGroupFindList TAccessGroups::Groups_Of_Door(int64_t Door_Code) const
{
    TAccessGroupFindList found;
    TModelTree::Walk(Groups, [&](TAccessGroup* n) {
        if (n->Group_Type == gtDoor && n->Code_Doors == Door_Code)
            found.Add(n->Code_Parent_Group);
        return false;
    });
    return found;
}

// Code is the entry's own code, which for entries made from a tree node is that node's code. The
// first match is returned and still belongs to the list.
TAccessGroups::TAccessGroupDoor* TAccessGroups::Find_Group_Door(const TAccessGroupDoorList* Door_List, int64_t Code)
{
    if (!Door_List)
        return nullptr;
    for (TAccessGroupDoor* d : *Door_List)
        if (d && d->Code == Code)
            return d;
    return nullptr;
}
