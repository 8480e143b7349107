/*
 * Keeps the Persons tree of organisations, folders, persons and vehicle groups in step with the
 * database and turns its rows into user records for door panels. Load_Tree reads the rows level by
 * level; Save_Person and Delete_Nodes change the tables, while Move_Node and Remove_Node change
 * the tree in memory, so a caller needs both kinds of call. Logs rows repeat names and group
 * texts, so updates rewrite them there too. Build_Device_Users reads the tables afresh instead of
 * the tree and passes cards through Person_To_Device_User and Door_Entry_To_Reader.
 */
#include "model/TPersoneller.h"
#include "model/TPersonellerEntrySkip.h"

#include "controls/TTreeNodes.h"
#include "core/TGraphic.h"
#include "core/TStringList.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnGoruntu.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"

#include <algorithm>
#include <unordered_map>

namespace {

using TP = TPersoneller;
using TPersonNode = TPersoneller::TPersonel;
using TPersonNodeList = TPersoneller::TPersonelListesi;
using TUserLib = TPDeviceLib::TUserLib;

// How many codes from below the node go into one IN list of Delete_Code_Lists; the node's own code
// comes on top, so a full list holds 1001.
constexpr int Delete_Batch = 1000;

// The kinds whose Children are loaded and searched. A vehicle group is not among them: its
// vehicles are records in Cars, not nodes of the tree.
bool personHasChildren(uint8_t Type) { return Type == TP::gtOrganizasyon || Type == TP::gtFolder; }
// The kinds whose Access_Doors column is decoded; for the others the stored bytes are left alone
// when reading.
bool ownsDoors(uint8_t Type) { return Type == TP::gtPerson || Type == TP::gtVehicleGroup; }

// The picture columns Resim and Resim_Big are left out, so loading a tree does not fetch them. The
// order by Code decides which vehicles stay when Read_Cars stops at Max_Cars: those with the
// lowest codes.
const QString Cars_Select = QStringLiteral(
    "SELECT Code, Code_Persons, Code_Persons_User, Kisi_Adi, Sicil_No, Plaka_No, Kart_No, Kapasite, Marka_Model, "
    "Renk, Yakit_Turu, Aciklama FROM Cars WHERE Code_Persons = :Code_Persons ORDER BY Code");

// Every column of Persons after Code, in table order.
TModelSQL::TColumnValues personColumns(const TPersonNode& N, const QString& Index_Text)
{
    // Insert_Person and Update_Person share this list, so a new column of Persons has to be added
    // here, in Read_Person and in TPersonel::Assign. Code is missing because an insert puts its
    // drawn one in front and an update uses it to find the row. The search text comes from the
    // caller, as the node has no field for it.
    TModelSQL::TColumnValues v;
    v.Add("Code_Person_Images", qlonglong(N.Code_Person_Images));
    v.Add("Code_Access_Groups", qlonglong(N.Code_Access_Groups));
    v.Add("Code_Organizasyon", qlonglong(N.Code_Organizasyon));
    v.Add("Code_Ozel_Grup1", qlonglong(N.Code_Ozel_Grup1));
    v.Add("Code_Ozel_Grup2", qlonglong(N.Code_Ozel_Grup2));
    v.Add("Code_Ozel_Grup3", qlonglong(N.Code_Ozel_Grup3));
    v.Add("Code_Ozel_Grup4", qlonglong(N.Code_Ozel_Grup4));
    v.Add("Code_Parent_Organizasyon", qlonglong(N.Code_Parent_Organizasyon));
    v.Add("Code_Parent", qlonglong(N.Code_Parent));
    v.Add("Deleted", N.Deleted);
    v.Add("Item_No", N.Item_No);
    v.Add("Group_Type", int(N.Group_Type));
    v.Add("Display_Name", N.Display_Name);
    v.Add("Kayit_Tarihi", N.Kayit_Tarihi);
    v.Add("Organizasyon_Text", N.Organizasyon_Text);
    v.Add("Ozel_Grup1_Text", N.Ozel_Grup1_Text);
    v.Add("Ozel_Grup2_Text", N.Ozel_Grup2_Text);
    v.Add("Ozel_Grup3_Text", N.Ozel_Grup3_Text);
    v.Add("Ozel_Grup4_Text", N.Ozel_Grup4_Text);
    v.Add("Sicil_No", qlonglong(N.Sicil_No));
    v.Add("Kimlik_No", qlonglong(N.Kimlik_No));
    v.Add("Ad", N.Ad);
    v.Add("Soyad", N.Soyad);
    v.Add("Cinsiyet", int(N.Cinsiyet));
    v.Add("Sifre", qlonglong(N.Sifre));
    v.Add("Kart_No1", qlonglong(N.Kart_No1));
    v.Add("Kart_No2", qlonglong(N.Kart_No2));
    v.Add("EPosta", N.EPosta);
    v.Add("Telefon1", N.Telefon1);
    v.Add("Telefon2", N.Telefon2);
    v.Add("Kontor", N.Kontor);
    v.Add("Yasakla", int(N.Yasakla));
    v.Add("Index_Ad_Soyad", Index_Text);
    v.Add("Access_Doors", TModelSQL::Blob(N.Access_Door_List.To_Bytes()));
    return v;
}

// The columns of Cars that Insert_Car and Update_Car write. Code is handled by the callers, and
// the pictures are absent because Save_Car_Pictures and Clear_Car_Picture write them on their own.
TModelSQL::TColumnValues carColumns(const TP::TAracBilgisi& C)
{
    TModelSQL::TColumnValues v;
    v.Add("Code_Persons", qlonglong(C.Code_Persons));
    v.Add("Code_Persons_User", qlonglong(C.Code_Persons_User));
    v.Add("Kisi_Adi", C.Kisi_Adi);
    v.Add("Sicil_No", qlonglong(C.Sicil_No));
    v.Add("Plaka_No", C.Plaka_No);
    v.Add("Kart_No", qlonglong(C.Kart_No));
    v.Add("Kapasite", C.Kapasite);
    v.Add("Marka_Model", C.Marka_Model);
    v.Add("Renk", C.Renk);
    v.Add("Yakit_Turu", int(C.Yakit_Turu));
    v.Add("Aciklama", C.Aciklama);
    return v;
}

// Replaces the value of a column already in the list, so that a drawn number can take the place of
// the record's own without the column being named twice. A name that is not in the list changes
// nothing.
void setColumn(TModelSQL::TColumnValues& V, const QString& Column, const QVariant& Value)
{
    for (auto& [name, value] : V.Items)
        if (name == Column)
            value = Value;
}

// The stored picture form: JPEG of quality 100, 24-bit colour; empty for no picture.
TBytes jpegBytes(const TGraphic* Picture, TJPEGImage& Jpeg)
{
    // Empty bytes stand for a missing picture, an empty one and one that ToJPEG could not convert
    // alike. Jpeg is the caller's work object, used again for the second picture of a pair.
    TBytes bytes;
    if (!Picture || Picture->Empty())
        return bytes;
    if (!tarnGoruntu::ToJPEG(Picture, &Jpeg, jf24Bit, false, 100))
        return bytes;
    tarnGoruntu::GraphToBytes(&Jpeg, bytes);
    return bytes;
}

// Adds Delta to the count that fits the node's kind: 1 when a row is loaded, -1 when a node is
// removed. Organisations and folders change neither count.
void countNode(const TPersonNode& N, TPersonNodeList& L, int Delta)
{
    if (N.Group_Type == TP::gtPerson)
        L.Person_Count += Delta;
    else if (N.Group_Type == TP::gtVehicleGroup)
        L.Vehicle_Group_Count += Delta;
}

} // namespace

// ---------------------------------------------------------------- records

void TP::TAracBilgisi::Assign(const TAracBilgisi& S)
{
    // Copying a record onto itself has nothing to do.
    if (&S == this)
        return;
    Code = S.Code;
    Code_Persons = S.Code_Persons;
    Code_Persons_User = S.Code_Persons_User;
    Kisi_Adi = S.Kisi_Adi;
    Sicil_No = S.Sicil_No;
    Plaka_No = S.Plaka_No;
    Kart_No = S.Kart_No;
    Kapasite = S.Kapasite;
    Marka_Model = S.Marka_Model;
    Renk = S.Renk;
    Yakit_Turu = S.Yakit_Turu;
    Aciklama = S.Aciklama;
}

void TP::TAracListesi::Assign(const TAracListesi& Source)
{
    // Without this test a list assigned to itself would be emptied by Clear before its vehicles
    // could be copied.
    if (&Source == this)
        return;
    // The old vehicles go and new records are made, so the two lists share no vehicle. Null
    // entries are passed over, which can make the copy shorter than the source.
    Clear();
    for (const TAracBilgisi* c : Source)
        if (c)
            Add()->Assign(*c);
}

// Gives the index of the first vehicle with this card, or -1. Null entries are passed over but
// still count as places, so the index fits Items.
int64_t TP::TAracListesi::Find_Card(int64_t Card) const
{
    for (int64_t i = 0; i < Count(); ++i)
        if (Items(i) && Items(i)->Kart_No == Card)
            return i;
    return -1;
}

// Copies the values, the door list and the vehicles, but not the child nodes. Whoever wants the
// subtree has to copy the children too, as Move_Node does.
void TPersonNode::Assign(const TPersonel& S)
{
    if (&S == this)
        return;
    Id = S.Id;
    Code = S.Code;
    Code_Person_Images = S.Code_Person_Images;
    Code_Access_Groups = S.Code_Access_Groups;
    Code_Organizasyon = S.Code_Organizasyon;
    Code_Ozel_Grup1 = S.Code_Ozel_Grup1;
    Code_Ozel_Grup2 = S.Code_Ozel_Grup2;
    Code_Ozel_Grup3 = S.Code_Ozel_Grup3;
    Code_Ozel_Grup4 = S.Code_Ozel_Grup4;
    Code_Parent_Organizasyon = S.Code_Parent_Organizasyon;
    Code_Parent = S.Code_Parent;
    Deleted = S.Deleted;
    Item_No = S.Item_No;
    Group_Type = S.Group_Type;
    Display_Name = S.Display_Name;
    Kayit_Tarihi = S.Kayit_Tarihi;
    Organizasyon_Text = S.Organizasyon_Text;
    Ozel_Grup1_Text = S.Ozel_Grup1_Text;
    Ozel_Grup2_Text = S.Ozel_Grup2_Text;
    Ozel_Grup3_Text = S.Ozel_Grup3_Text;
    Ozel_Grup4_Text = S.Ozel_Grup4_Text;
    Sicil_No = S.Sicil_No;
    Kimlik_No = S.Kimlik_No;
    Ad = S.Ad;
    Soyad = S.Soyad;
    Cinsiyet = S.Cinsiyet;
    Sifre = S.Sifre;
    Kart_No1 = S.Kart_No1;
    Kart_No2 = S.Kart_No2;
    EPosta = S.EPosta;
    Telefon1 = S.Telefon1;
    Telefon2 = S.Telefon2;
    Kontor = S.Kontor;
    Yasakla = S.Yasakla;
    Access_Door_List.Assign(S.Access_Door_List);
    Cars.Assign(S.Cars);
    Modified = S.Modified;
    // Parent and Tree_Node are taken as plain pointers, so the copy refers to the same parent and
    // tree node as the source. Move_Node sets Parent anew after this call; the flat copies of
    // Get_Node_List keep both.
    Parent = S.Parent;
    Tree_Node = S.Tree_Node;
    // The counts come over although the children do not, so a flat copy can still tell what the
    // original's list counted.
    Children.Person_Count = S.Children.Person_Count;
    Children.Vehicle_Group_Count = S.Children.Vehicle_Group_Count;
}

// ---------------------------------------------------------------- container

TPersoneller::TPersoneller(TVeritabani* Database) : FDatabase(Database) {}

TPersoneller::~TPersoneller() = default;

// Appends the vehicles of Node's code to its Cars without clearing them first. Q has to be a query
// built from Cars_Select; it is closed at both ends, so one prepared query serves many vehicle
// groups in turn.
void TPersoneller::Read_Cars(TPersonel* Node, TADOQueryRS& Q)
{
    Q.Close();
    tarnDB::AddParam(&Q, "Code_Persons", qlonglong(Node->Code), true);
    Q.Open();
    // The test counts what the list already holds, so vehicles beyond Max_Cars stay unread.
    // Car_Count asks the database and can therefore give a higher number.
    while (!Q.Eof() && Node->Cars.Count() < Max_Cars) {
        TAracBilgisi* c = Node->Cars.Add();
        c->Code = Q.FieldByName(QStringLiteral("Code")).AsLargeInt();
        c->Code_Persons = Q.FieldByName(QStringLiteral("Code_Persons")).AsLargeInt();
        c->Code_Persons_User = Q.FieldByName(QStringLiteral("Code_Persons_User")).AsLargeInt();
        c->Kisi_Adi = tarnStr::Trim(Q.FieldByName(QStringLiteral("Kisi_Adi")).AsString());
        c->Sicil_No = Q.FieldByName(QStringLiteral("Sicil_No")).AsLargeInt();
        c->Plaka_No = tarnStr::Trim(Q.FieldByName(QStringLiteral("Plaka_No")).AsString());
        c->Kart_No = Q.FieldByName(QStringLiteral("Kart_No")).AsLargeInt();
        c->Kapasite = Q.FieldByName(QStringLiteral("Kapasite")).AsInteger();
        c->Marka_Model = tarnStr::Trim(Q.FieldByName(QStringLiteral("Marka_Model")).AsString());
        c->Renk = tarnStr::Trim(Q.FieldByName(QStringLiteral("Renk")).AsString());
        c->Yakit_Turu = uint8_t(Q.FieldByName(QStringLiteral("Yakit_Turu")).AsInteger());
        c->Aciklama = tarnStr::Trim(Q.FieldByName(QStringLiteral("Aciklama")).AsString());
        Q.Next();
    }
    Q.Close();
}

// Fills the node's own fields from the current row of Q, which must be a SELECT * on Persons.
// Parent, Children and Tree_Node are left to the caller, and Q is neither moved on nor closed.
void TPersoneller::Read_Person(TPersonel* N, TADOQueryRS& Q, TADOQueryRS* Cars_Query)
{
    N->Id = Q.FieldByName(QStringLiteral("Id")).AsLargeInt();
    N->Code = Q.FieldByName(QStringLiteral("Code")).AsLargeInt();
    N->Code_Person_Images = Q.FieldByName(QStringLiteral("Code_Person_Images")).AsLargeInt();
    N->Code_Access_Groups = Q.FieldByName(QStringLiteral("Code_Access_Groups")).AsLargeInt();
    N->Code_Organizasyon = Q.FieldByName(QStringLiteral("Code_Organizasyon")).AsLargeInt();
    N->Code_Ozel_Grup1 = Q.FieldByName(QStringLiteral("Code_Ozel_Grup1")).AsLargeInt();
    N->Code_Ozel_Grup2 = Q.FieldByName(QStringLiteral("Code_Ozel_Grup2")).AsLargeInt();
    N->Code_Ozel_Grup3 = Q.FieldByName(QStringLiteral("Code_Ozel_Grup3")).AsLargeInt();
    N->Code_Ozel_Grup4 = Q.FieldByName(QStringLiteral("Code_Ozel_Grup4")).AsLargeInt();
    N->Code_Parent_Organizasyon = Q.FieldByName(QStringLiteral("Code_Parent_Organizasyon")).AsLargeInt();
    N->Code_Parent = Q.FieldByName(QStringLiteral("Code_Parent")).AsLargeInt();
    N->Deleted = Q.FieldByName(QStringLiteral("Deleted")).AsInteger();
    N->Item_No = Q.FieldByName(QStringLiteral("Item_No")).AsInteger();
    N->Group_Type = uint8_t(Q.FieldByName(QStringLiteral("Group_Type")).AsInteger());
    N->Display_Name = tarnStr::Trim(Q.FieldByName(QStringLiteral("Display_Name")).AsString());
    N->Kayit_Tarihi = Q.FieldByName(QStringLiteral("Kayit_Tarihi")).AsDateTime();
    N->Organizasyon_Text = tarnStr::Trim(Q.FieldByName(QStringLiteral("Organizasyon_Text")).AsString());
    N->Ozel_Grup1_Text = tarnStr::Trim(Q.FieldByName(QStringLiteral("Ozel_Grup1_Text")).AsString());
    N->Ozel_Grup2_Text = tarnStr::Trim(Q.FieldByName(QStringLiteral("Ozel_Grup2_Text")).AsString());
    N->Ozel_Grup3_Text = tarnStr::Trim(Q.FieldByName(QStringLiteral("Ozel_Grup3_Text")).AsString());
    N->Ozel_Grup4_Text = tarnStr::Trim(Q.FieldByName(QStringLiteral("Ozel_Grup4_Text")).AsString());
    N->Sicil_No = Q.FieldByName(QStringLiteral("Sicil_No")).AsLargeInt();
    N->Kimlik_No = Q.FieldByName(QStringLiteral("Kimlik_No")).AsLargeInt();
    N->Ad = tarnStr::Trim(Q.FieldByName(QStringLiteral("Ad")).AsString());
    N->Soyad = tarnStr::Trim(Q.FieldByName(QStringLiteral("Soyad")).AsString());
    N->Cinsiyet = uint8_t(Q.FieldByName(QStringLiteral("Cinsiyet")).AsInteger());
    N->Sifre = Q.FieldByName(QStringLiteral("Sifre")).AsLargeInt();
    N->Kart_No1 = Q.FieldByName(QStringLiteral("Kart_No1")).AsLargeInt();
    N->Kart_No2 = Q.FieldByName(QStringLiteral("Kart_No2")).AsLargeInt();
    N->EPosta = tarnStr::Trim(Q.FieldByName(QStringLiteral("EPosta")).AsString());
    N->Telefon1 = tarnStr::Trim(Q.FieldByName(QStringLiteral("Telefon1")).AsString());
    N->Telefon2 = tarnStr::Trim(Q.FieldByName(QStringLiteral("Telefon2")).AsString());
    N->Kontor = Q.FieldByName(QStringLiteral("Kontor")).AsInteger();
    N->Yasakla = uint8_t(Q.FieldByName(QStringLiteral("Yasakla")).AsInteger());
    // A stored value of one byte means no door list of its own: Update_Group_Access_Doors writes a
    // single 0 byte to reset it. So 0 or 1 bytes are not decoded and the node's list stays as it
    // was.
    if (ownsDoors(N->Group_Type)) {
        const TBytes doors = Q.FieldByName(QStringLiteral("Access_Doors")).AsBytes();
        if (doors.size() > 1)
            N->Access_Door_List.From_Bytes(doors);
    }
    // Load_Tree and Build_Device_Users pass null here, because the row being read belongs to an
    // open forward-only result and a vehicle query would end it. They fetch the vehicles
    // separately.
    if (N->Group_Type == gtVehicleGroup && Cars_Query)
        Read_Cars(N, *Cars_Query);
}

// Loads the live rows below Parent_Code, with all their levels, into List, or into Root when List
// is null. Code 0 loads from the top and empties the list first; with another code the rows are
// appended to what is there.
void TPersoneller::Load_Tree(TPersonelListesi* List, int64_t Parent_Code)
{
    TPersonelListesi* target = List ? List : &Root;
    if (Parent_Code == 0)
        target->Clear();
    // One statement open at a time: a forward-only PostgreSQL result ends when the
    // connection runs another, so a level is read whole before its vehicles and
    // sub-levels. Both queries are prepared once for the whole load.
    auto cars = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    cars->SQL.Add(Cars_Select);
    auto q = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Persons WHERE Deleted = 0 AND Code_Parent = :Code_Parent"
               " ORDER BY Item_No, Index_Ad_Soyad, Code");
    std::function<void(TPersonel*, TPersonelListesi*, int64_t)> load = [&](TPersonel* Parent, TPersonelListesi* Level,
                                                                           int64_t Code) {
        // Nodes that were in the list before this load lie below this index, so the second pass
        // does not read their vehicles or children again.
        const int64_t first = Level->Count();
        // The same prepared query serves all levels; a level differs from the next in nothing but
        // this parameter.
        tarnDB::AddParam(q, "Code_Parent", qlonglong(Code), true);
        q->Open();
        Level->Person_Count = 0;
        Level->Vehicle_Group_Count = 0;
        while (!q->Eof()) {
            TPersonel* n = Level->Add(new TPersonel);
            n->Parent = Parent;
            Read_Person(n, *q, nullptr);
            countNode(*n, *Level, 1);
            // The target list collects the totals of the whole load, the lower lists count their
            // own level. With one person at the top beside a folder of two, the folder's list ends
            // at 2 and the target at 3. The test keeps the target's own rows from counting twice.
            if (Level != target)
                countNode(*n, *target, 1);
            q->Next();
        }
        // Has to come before the second pass, since the recursion opens q again for the level
        // below.
        q->Close();
        for (int64_t i = first; i < Level->Count(); ++i) {
            TPersonel* n = Level->Items(i);
            if (n->Group_Type == gtVehicleGroup)
                Read_Cars(n, *cars);
            else if (personHasChildren(n->Group_Type))
                load(n, &n->Children, n->Code);
        }
    };
    try {
        // When the list is the Children of a node in Root, that node is found by its code and
        // address and becomes the Parent of the rows read. Otherwise Parent stays null, as it
        // should for the top level.
        load(TModelTree::Owner_Of<TPersonel>(Root, target, Parent_Code), target, Parent_Code);
    } catch (...) {
        // Both queries are released before the error goes on to the caller. The nodes read up to
        // then remain in the list.
        tarnDB::DestroyDataSet(q);
        tarnDB::DestroyDataSet(cars);
        throw;
    }
    tarnDB::DestroyDataSet(q);
    tarnDB::DestroyDataSet(cars);
}

// Makes an empty node in memory; nothing is written to the database until Save_Person, and
// countNode is not called, so the counts stay as they were.
int32_t TPersoneller::Add_Node(TPersonel* Parent, TPersonel*& Node, TPersonelListesi* List)
{
    return TModelTree::Add_Node(Parent, Node, List, Root);
}

// Takes the node out of the list that holds it, Parent's children or Root. Gives False for null or
// when the node is not in that list. The row in Persons is not touched; Delete_Nodes does that.
bool TPersoneller::Remove_Node(TPersonel* Node, bool Lower_Counts)
{
    if (!Node)
        return false;
    TPersonelListesi& from = Node->Parent ? Node->Parent->Children : Root;
    const int64_t i = from.Find(Node);
    if (i < 0)
        return false;
    // Counting must come before Delete, which frees the node. The node and all nodes below it are
    // taken off Root's totals. A move passes False, because its copies live on in the tree.
    if (Lower_Counts) {
        countNode(*Node, Root, -1);
        TModelTree::Walk(Node->Children, [&](TPersonel* n) {
            countNode(*n, Root, -1);
            return false;
        });
    }
    from.Delete(i);
    return true;
}

// The search starts at the node itself, so an organisation is its own answer. Null when there is
// none up to the top. It follows Parent, which therefore has to be set before this is called.
TPersoneller::TPersonel* TPersoneller::Organization_Of(TPersonel* Node)
{
    while (Node && Node->Group_Type != gtOrganizasyon)
        Node = Node->Parent;
    return Node;
}

// Fills in missing names, then inserts or updates the row. The names are set in the node before
// the database is asked, so they stay there even when saving fails.
bool TPersoneller::Save_Person(TPersonel* Node, bool Set_Organization)
{
    if (!Node)
        return false;
    // Soyad is looked at only when Ad is blank. With a blank Ad and Soyad "X" the node becomes "Ad
    // X"; with Ad given and Soyad blank nothing is changed.
    if (Node->Group_Type == gtPerson && tarnStr::Trim(Node->Ad).isEmpty()) {
        Node->Ad = QStringLiteral("Ad");
        if (tarnStr::Trim(Node->Soyad).isEmpty())
            Node->Soyad = QStringLiteral("Soyad");
        Node->Display_Name = Node->Ad + " " + Node->Soyad;
    }
    if (Node->Group_Type == gtVehicleGroup && tarnStr::Trim(Node->Display_Name).isEmpty())
        Node->Display_Name = QStringLiteral("Araç Grubu");
    // A code below 1 marks a node that has no row yet. Insert_Person sets the code on success, so
    // the next save of the same node is an update.
    const bool result = Node->Code < 1 ? Insert_Person(Node, Set_Organization) : Update_Person(Node, Set_Organization);
    // After a failure Modified keeps its value, so the node still shows unsaved changes.
    if (result)
        Node->Modified = false;
    return result;
}

namespace {

// Ad and Soyad are joined without a space for a person; other kinds use Display_Name. The result
// fills Index_Ad_Soyad, by which Load_Tree orders rows that have the same Item_No.
QString indexText(const TPersonNode& N)
{
    const QString text = N.Group_Type == TP::gtPerson ? N.Ad + N.Soyad : N.Display_Name;
    return TMainClass::Tools::Index_Text(text, 60, false, ' ');
}

// Puts the code and name of the nearest organisation into the node, since the row stores both. An
// organisation gets its own code and name; a node outside any organisation gets 0 and no text.
void setOrganization(TPersonNode* N)
{
    const TPersonNode* org = TP::Organization_Of(N);
    N->Code_Parent_Organizasyon = org ? org->Code : 0;
    N->Organizasyon_Text = org ? tarnStr::Trim(org->Display_Name) : QString();
}

} // namespace

bool TPersoneller::Insert_Person(TPersonel* Node, bool Set_Organization)
{
    // An organisation is left out because it has no code yet to refer to. The other kinds need a
    // saved organisation above them: with none, or one whose code is still 0, the insert is
    // refused and nothing is drawn. So an organisation has to be saved before what lies in it.
    if (Set_Organization && Node->Group_Type != gtOrganizasyon) {
        setOrganization(Node);
        if (Node->Code_Parent_Organizasyon < 1)
            return false;
    }
    int64_t code = 0, sicil = 0;
    bool inserted = false;
    // Both numbers are drawn in the transaction that also inserts the row, so drawing and using
    // them belong together.
    FDatabase->InTransaction([&] {
        code = FDatabase->NewCode("Persons", false, "Code");
        sicil = FDatabase->NewCode("Persons", true, "Sicil_No");
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(code));
        TModelSQL::TColumnValues rest = personColumns(*Node, indexText(*Node));
        setColumn(rest, "Sicil_No", qlonglong(sicil)); // always a drawn one
        // Code goes first and the shared columns follow, with the node's own Sicil_No already
        // replaced by the drawn one.
        v.Items.insert(v.Items.end(), rest.Items.begin(), rest.Items.end());
        inserted = TModelSQL::Insert(*FDatabase, "Persons", v) > 0;
    });
    if (!inserted)
        return false;
    // The node takes its numbers only after the row is in. After a failed insert its code is still
    // below 1, and a later Save_Person tries to insert again.
    Node->Code = code;
    Node->Sicil_No = sicil;
    // The Id was not among the inserted columns, so it is looked up by the new code.
    Node->Id = FDatabase->IdOfCode("Persons", code);
    return true;
}

// Writes the node's row and the copies of its data kept in other rows, in one transaction. The
// result tells whether the node's own row was found.
bool TPersoneller::Update_Person(TPersonel* Node, bool Set_Organization)
{
    if (Set_Organization)
        setOrganization(Node);
    bool updated = false;
    FDatabase->InTransaction([&] {
        // The rows below an organisation carry its name in Organizasyon_Text, so a rename has to
        // reach them all. Their number does not matter to the result: an organisation may well be
        // empty.
        if (Set_Organization && Node->Group_Type == gtOrganizasyon)
            TModelSQL::Exec(*FDatabase,
                            {"UPDATE Persons SET", "Organizasyon_Text = :Organizasyon_Text",
                             "WHERE Code_Parent_Organizasyon = :Code_Parent_Organizasyon;"},
                            {{"Organizasyon_Text", tarnStr::Trim(Node->Display_Name)},
                             {"Code_Parent_Organizasyon", qlonglong(Node->Code)}});
        updated =
            TModelSQL::Update(*FDatabase, "Persons", personColumns(*Node, indexText(*Node)), "Code", Node->Code) > 0;
        // Without a row for this code there is no one whose log entries would need the new name.
        if (!updated)
            return;
        // Logs rows hold the name and the special group values as text and codes of their own, so
        // old entries show the new values after this. A person without log entries makes this a
        // statement on no rows, which is no failure.
        TModelSQL::Exec(*FDatabase,
                        {"UPDATE Logs SET", "Person_Name = :Person_Name,", "Code_Ozel_Grup1 = :Code_Ozel_Grup1,",
                         "Code_Ozel_Grup2 = :Code_Ozel_Grup2,", "Code_Ozel_Grup3 = :Code_Ozel_Grup3,",
                         "Code_Ozel_Grup4 = :Code_Ozel_Grup4,", "Ozel_Grup1_Text = :Ozel_Grup1_Text,",
                         "Ozel_Grup2_Text = :Ozel_Grup2_Text,", "Ozel_Grup3_Text = :Ozel_Grup3_Text,",
                         "Ozel_Grup4_Text = :Ozel_Grup4_Text", "WHERE Code_Persons = :Code_Persons;"},
                        {{"Person_Name", Node->Display_Name},
                         {"Code_Ozel_Grup1", qlonglong(Node->Code_Ozel_Grup1)},
                         {"Code_Ozel_Grup2", qlonglong(Node->Code_Ozel_Grup2)},
                         {"Code_Ozel_Grup3", qlonglong(Node->Code_Ozel_Grup3)},
                         {"Code_Ozel_Grup4", qlonglong(Node->Code_Ozel_Grup4)},
                         {"Ozel_Grup1_Text", Node->Ozel_Grup1_Text},
                         {"Ozel_Grup2_Text", Node->Ozel_Grup2_Text},
                         {"Ozel_Grup3_Text", Node->Ozel_Grup3_Text},
                         {"Ozel_Grup4_Text", Node->Ozel_Grup4_Text},
                         {"Code_Persons", qlonglong(Node->Code)}});
    });
    return updated;
}

// Writes the one column, so a reordered list can be stored node by node without rewriting the
// other columns or the log entries.
void TPersoneller::Save_Item_No(const TPersonel* Node)
{
    if (!Node)
        return;
    TModelSQL::Exec(*FDatabase, {"UPDATE Persons SET", "Item_No = :Item_No", "WHERE Code = :Code;"},
                    {{"Item_No", Node->Item_No}, {"Code", qlonglong(Node->Code)}});
}

// Cuts the codes into lists short enough for one statement. 2500 codes below give three lists,
// with 1000, 1000 and 500 of them, and Code at the head of all three.
std::vector<QString> TPersoneller::Delete_Code_Lists(int64_t Code, const std::vector<int64_t>& Below)
{
    std::vector<QString> lists;
    size_t start = 0;
    // The test stands at the end so that a node with nothing below still gives one list, holding
    // Code alone.
    do {
        const size_t end = std::min(Below.size(), start + Delete_Batch);
        std::vector<int64_t> codes{Code};
        codes.insert(codes.end(), Below.begin() + ptrdiff_t(start), Below.begin() + ptrdiff_t(end));
        lists.push_back(TModelSQL::Code_List(codes));
        start = end;
    } while (start < Below.size());
    return lists;
}

// Deletes the rows of the node and its subtree from the database. The nodes in memory stay, so the
// caller removes them with Remove_Node. A node that was never saved has no rows and gives False.
bool TPersoneller::Delete_Nodes(TPersonel* Node)
{
    if (!Node || Node->Code < 1)
        return false;
    std::vector<int64_t> below;
    // The codes below come from the tree in memory, not from a query, so the subtree has to be
    // loaded for its rows to go too.
    TModelTree::Collect_Codes(Node->Children, below);
    try {
        FDatabase->InTransaction([&] {
            // The node's code is in all lists, so later rounds delete it again without finding
            // anything. Within a round the rows that refer to a person go before the person's own
            // row.
            for (const QString& list : Delete_Code_Lists(Node->Code, below))
                for (const QString& statement : {"DELETE FROM Logs WHERE Code_Persons IN (" + list + ");",
                                                 "DELETE FROM Cars WHERE Code_Persons IN (" + list + ");",
                                                 "DELETE FROM Person_Images WHERE Code_Persons IN (" + list + ");",
                                                 "DELETE FROM Persons WHERE Code IN (" + list + ");"})
                    TModelSQL::Exec(*FDatabase, {statement}, {});
        });
        return true;
    } catch (...) {
        // An error in any statement is reported as False instead of being passed on.
        return false;
    }
}

// Puts a copy of Source's subtree at the place Mode names and, for a move, frees the original.
// After a move the caller must go on with the returned node, since Source no longer exists. The
// database is left to the callbacks and the caller.
TPersoneller::TPersonel* TPersoneller::Move_Node(TPersonel* Source, TPersonel* Target, uint8_t Mode,
                                                 const TOnRenumber& On_Renumber, const TOnCopied& On_Copied, bool Move)
{
    if (!Source || !Target || Source == Target)
        return nullptr;
    // A target inside Source's own subtree is refused: the copy would land in the very branch
    // being copied, and a move would then free it together with the source.
    for (TPersonel* p = Target->Parent; p; p = p->Parent)
        if (p == Source)
            return nullptr;

    // A copy of S put into List at Index below Parent, then its children as its last ones.
    std::function<TPersonel*(TPersonel*, TPersonel*, TPersonelListesi*, int64_t)> copy =
        [&](TPersonel* S, TPersonel* Parent, TPersonelListesi* List, int64_t Index) {
            TPersonel* n = new TPersonel;
            // The node joins its list before it is filled, so the list already holds it if a later
            // step throws.
            if (Index >= List->Count())
                List->Add(n);
            else
                List->Insert(Index, n);
            // Assign also brings over the old parent, order number and organisation, so the lines
            // that set them for the new place have to follow it.
            n->Assign(*S);
            // The tree node came over with Assign and still carries the source. For a move it must
            // carry the new node before the source is freed.
            if (n->Tree_Node)
                n->Tree_Node->Data = n;
            n->Code_Parent = Parent ? Parent->Code : 0;
            n->Parent = Parent;
            n->Item_No = int32_t(List->Find(n));
            // Needs the new Parent, which is why it comes after it. For an organisation the search
            // ends at the copy itself.
            const TPersonel* org = Organization_Of(n);
            n->Code_Parent_Organizasyon = org ? org->Code : 0;
            n->Code_Organizasyon = org ? org->Code_Organizasyon : 0;
            n->Organizasyon_Text = org ? org->Display_Name : QString();
            // Called before the children are copied. If the callback gives the copy a new code,
            // the children take that code as their Code_Parent.
            if (On_Copied)
                On_Copied(S, n, Move);
            for (TPersonel* c : S->Children)
                if (c)
                    copy(c, n, &n->Children, n->Children.Count());
            return n;
        };

    TPersonel* result = nullptr;
    try {
        TPersonel* parent = nullptr;
        TPersonelListesi* list = nullptr;
        int64_t index = 0;
        switch (Mode) {
        case 0:
        case 1:
        case 4:
            parent = Target->Parent;
            list = parent ? &parent->Children : &Root;
            // Mode 0 puts the copy last, 1 first and 4 just before Target. In the list A, Source,
            // B, Target, mode 4 inserts at 3; when the old Source is then freed, A, B, copy,
            // Target remain.
            index = Mode == 0 ? list->Count() : Mode == 1 ? 0 : std::max<int64_t>(list->Find(Target), 0);
            break;
        case 2:
        case 3:
            parent = Target;
            list = &Target->Children;
            // Mode 2 makes the copy Target's last child, mode 3 its first.
            index = Mode == 2 ? list->Count() : 0;
            break;
        default:
            return nullptr;
        }
        // The new node's list may be the source's own: keep hold of the list, not the index.
        TPersonelListesi* into = list;
        result = copy(Source, parent, into, index);
        // The source goes only after its whole subtree has been copied. The totals are not
        // lowered, because the same persons and vehicle groups are still in the tree.
        if (Move)
            Remove_Node(Source, false);
        // The whole destination list is numbered from 0, since the insert and the removal may have
        // shifted the neighbours as well. The callback gets all its nodes, so the caller can store
        // the new numbers. The list a source came from is not renumbered; its nodes keep their
        // order with a gap.
        for (int64_t i = 0; i < into->Count(); ++i) {
            TPersonel* n = into->Items(i);
            n->Item_No = int32_t(i);
            if (On_Renumber)
                On_Renumber(n, Move);
        }
    } catch (...) {
    }
    return result;
}

namespace {

// Hands Take the nodes below Parent_Code, or all of them when that is below 1. With code 5,
// holding person 8 and folder 9 with person 12, it gives 8, 9 and 12 but not 5 itself. Found is
// passed by value, so what was found in one branch does not carry over to the branches beside it.
template <class F>
void walkBelow(const TPersonNodeList& L, int64_t Own_Code, bool Found, int64_t Parent_Code, const TP::TGroupTypes& Types,
               F&& Take)
{
    for (TPersonNode* n : L) {
        if (!n)
            continue;
        // The first node whose Code_Parent is the wanted code opens the branch; from there on the
        // levels below count as inside.
        if (!Found && (Parent_Code < 1 || n->Code_Parent == Parent_Code))
            Found = true;
        // The kind decides only whether a node is taken, not whether the walk goes below it:
        // persons in a folder are found even when folders are not asked for. The last test asks
        // that a node's Code_Parent agrees with the list it lies in.
        if (Found && TModelTree::Type_In(Types, n->Group_Type) && (Own_Code < 1 || n->Code_Parent == Own_Code))
            Take(n);
        if (personHasChildren(n->Group_Type))
            walkBelow(n->Children, n->Code, Found, Parent_Code, Types, Take);
    }
}

} // namespace

void TPersoneller::Get_Node_List(const TPersonelListesi* Source, TPersonelListesi* Target, const TGroupTypes& Types,
                                 int64_t Parent_Code)
{
    if (!Source || !Target)
        return;
    // Source and Target must be two different lists, as Target is emptied before Source is walked.
    // The result is flat: nodes of all levels stand side by side as copies without their children.
    Target->Clear();
    walkBelow(*Source, Parent_Code, false, Parent_Code, Types, [&](TPersonel* n) { Target->Add()->Assign(*n); });
}

void TPersoneller::Get_Node_Names(const TPersonelListesi* Source, TStringList* Strings, const TGroupTypes& Types,
                                  int64_t Parent_Code)
{
    if (!Source || !Strings)
        return;
    // Unlike Get_Node_List, this attaches the tree's own nodes to the names, so the pointers are
    // good only as long as those nodes exist.
    Strings->Clear();
    walkBelow(*Source, Parent_Code, false, Parent_Code, Types,
              [&](TPersonel* n) { Strings->AddObject(n->Display_Name, n); });
}

// ---------------------------------------------------------------- door lists, cards, lookups

bool TPersoneller::Update_Group_Access_Doors(int64_t Access_Group_Code)
{
    // Resets the stored door lists of all rows with this access group to the one-byte value that
    // reads as no list. Door_Entry_To_Reader then goes by the group's own rules. Nodes already in
    // memory are not changed. False when no row has the group.
    return TModelSQL::Exec(*FDatabase,
                           {"UPDATE Persons SET", "Access_Doors = :Access_Doors",
                            "WHERE Code_Access_Groups = :Code_Access_Groups;"},
                           {{"Access_Doors", TModelSQL::Blob(TBytes{0})},
                            {"Code_Access_Groups", qlonglong(Access_Group_Code)}}) > 0;
}

// Reads the door lists again for nodes already in memory, without loading the rest of their rows.
// One prepared query is opened and closed per node, so a single result is open at a time.
void TPersoneller::Load_Access_Doors(TPersonelListesi* List)
{
    if (!List)
        return;
    auto q = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add("SELECT Access_Doors FROM Persons WHERE Code = :Code;");
    try {
        TModelTree::Walk(*List, [&](TPersonel* n) {
            // Returning False keeps Walk going. Nodes of other kinds, or without an access group,
            // are passed over but their children are still visited.
            if (!ownsDoors(n->Group_Type) || n->Code_Access_Groups < 1)
                return false;
            tarnDB::AddParam(q, "Code", qlonglong(n->Code), true);
            q->Open();
            if (!q->Eof()) {
                const TBytes doors = q->FieldByName(QStringLiteral("Access_Doors")).AsBytes();
                if (doors.size() > 1)
                    n->Access_Door_List.From_Bytes(doors);
            }
            q->Close();
            return false;
        });
    } catch (...) {
        tarnDB::DestroyDataSet(q);
        throw;
    }
    tarnDB::DestroyDataSet(q);
}

// Tells whether a card is taken, looking among persons first and then among vehicles. Person_Code
// and Car_Code name the record being edited, which is left out of the search so that it does not
// collide with itself. The flags and Owner_Code speak of persons: for a card held by a vehicle the
// result is True with both flags False and the owner 0.
bool TPersoneller::Card_Check(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2, bool& Card1_Used,
                              bool& Card2_Used, int64_t& Owner_Code)
{
    Card1_Used = false;
    Card2_Used = false;
    Owner_Code = 0;
    // No card at all reads as in use: a record needs a card of its own. A second card
    // is looked up whichever slot is empty.
    if (Card1 < 1 && Card2 < 1) {
        Card1_Used = true;
        return true;
    }
    // Both are real numbers here, since two empty ones were dealt with above. One card in both
    // slots counts as used in both, without asking the database.
    if (Card1 == Card2) {
        Card1_Used = true;
        Card2_Used = true;
        return true;
    }
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Code, Kart_No1, Kart_No2 FROM Persons");
    // The tests for greater than 0 keep an empty slot from matching all the rows whose card is 0
    // too. Deleted persons do not hold on to their cards.
    q->SQL.Add("WHERE (Deleted = 0) AND (Code <> :Code) AND (((:Kart_No1 > 0) AND (Kart_No1 = :Kart_No1 OR Kart_No2 "
               "= :Kart_No1)) OR ((:Kart_No2 > 0) AND (Kart_No1 = :Kart_No2 OR Kart_No2 = :Kart_No2)));");
    tarnDB::AddParam(q, "Code", qlonglong(Person_Code), true);
    // Kart_No1 stands three times in the statement and is bound once for each place, in the order
    // of the text; Kart_No2 follows the same way. A change to the statement has to change these
    // counts.
    for (int i = 0; i < 3; ++i)
        tarnDB::AddParam(q, "Kart_No1", qlonglong(Card1), false);
    for (int i = 0; i < 3; ++i)
        tarnDB::AddParam(q, "Kart_No2", qlonglong(Card2), false);
    q->Open();
    // Each card may be another person's: every row tells, the first is the owner.
    for (bool first = true; !q->Eof(); q->Next(), first = false) {
        const int64_t k1 = q->FieldByName(QStringLiteral("Kart_No1")).AsLargeInt();
        const int64_t k2 = q->FieldByName(QStringLiteral("Kart_No2")).AsLargeInt();
        // The flag stays set once a row has set it. If one row holds Card1 and another Card2, both
        // flags end up True, while Owner_Code is the code of whichever row came first, as the
        // statement sets no order.
        Card1_Used = Card1_Used || (Card1 >= 1 && (k1 == Card1 || k2 == Card1));
        Card2_Used = Card2_Used || (Card2 >= 1 && (k1 == Card2 || k2 == Card2));
        if (first)
            Owner_Code = q->FieldByName(QStringLiteral("Code")).AsLargeInt();
    }
    tarnDB::DestroyDataSet(q);
    // With a hit among the persons the vehicles are not looked at.
    if (Card1_Used || Card2_Used)
        return true;
    q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT COUNT(*) AS Rec_Count FROM Cars");
    q->SQL.Add("WHERE (Code <> :Code) AND ((:Kart_No1 > 0 AND Kart_No = :Kart_No1) OR (:Kart_No2 > 0 AND Kart_No = "
               ":Kart_No2));");
    tarnDB::AddParam(q, "Code", qlonglong(Car_Code), true);
    // Two places for each card here, as a vehicle has a single card column to compare.
    for (int i = 0; i < 2; ++i)
        tarnDB::AddParam(q, "Kart_No1", qlonglong(Card1), false);
    for (int i = 0; i < 2; ++i)
        tarnDB::AddParam(q, "Kart_No2", qlonglong(Card2), false);
    q->Open();
    // COUNT gives one row even when nothing matches, so no test for the end is needed.
    const bool used = q->FieldByName(QStringLiteral("Rec_Count")).AsLargeInt() > 0;
    tarnDB::DestroyDataSet(q);
    return used;
}

// The same check for callers that do not need to know whose card it is; the owner's code is
// dropped.
bool TPersoneller::Check_Card_Numbers(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2,
                                      bool& Card1_Used, bool& Card2_Used)
{
    int64_t owner = 0;
    return Card_Check(Person_Code, Car_Code, Card1, Card2, Card1_Used, Card2_Used, owner);
}

bool TPersoneller::Find_Card_Owner(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2,
                                   bool& Card1_Used, bool& Card2_Used, int64_t& Owner_Code)
{
    return Card_Check(Person_Code, Car_Code, Card1, Card2, Card1_Used, Card2_Used, Owner_Code);
}

// Gives the code of a live row of this kind with exactly this name, or 0. When several rows share
// the name, which one is given is not fixed, since the statement has no order.
int64_t TPersoneller::Find_By_Display_Name(const QString& Name, uint8_t Group_Type)
{
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Code FROM Persons");
    q->SQL.Add("WHERE (Deleted = 0) AND (Display_Name = :Display_Name AND Group_Type = :Group_Type);");
    tarnDB::AddParam(q, "Display_Name", Name, true);
    tarnDB::AddParam(q, "Group_Type", int(Group_Type), false);
    q->Open();
    const int64_t code = q->Eof() ? 0 : q->FieldByName(QStringLiteral("Code")).AsLargeInt();
    tarnDB::DestroyDataSet(q);
    return code;
}

// The 0 returned stands for three cases alike: no such person, a deleted one, and one without an
// access group.
int64_t TPersoneller::Access_Group_Of_Person(int64_t Person_Code)
{
    if (Person_Code < 1)
        return 0;
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Code_Access_Groups FROM Persons");
    q->SQL.Add("WHERE (Deleted = 0) AND (Code = :Person_Code);");
    tarnDB::AddParam(q, "Person_Code", qlonglong(Person_Code), true);
    q->Open();
    const int64_t code = q->Eof() ? 0 : q->FieldByName(QStringLiteral("Code_Access_Groups")).AsLargeInt();
    tarnDB::DestroyDataSet(q);
    return code;
}

// ---------------------------------------------------------------- vehicles

bool TPersoneller::Insert_Car(TAracBilgisi* Car)
{
    if (!Car)
        return false;
    // Code and Sicil_No are drawn for the new vehicle in the insert's own transaction; whatever
    // Sicil_No the record held is replaced.
    int64_t code = 0, sicil = 0;
    bool inserted = false;
    FDatabase->InTransaction([&] {
        code = FDatabase->NewCode("Cars", false, "Code");
        // drawn among the persons' numbers, so a vehicle's is unique among them too
        sicil = FDatabase->NewCode("Persons", true, "Sicil_No");
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(code));
        TModelSQL::TColumnValues rest = carColumns(*Car);
        setColumn(rest, "Sicil_No", qlonglong(sicil));
        v.Items.insert(v.Items.end(), rest.Items.begin(), rest.Items.end());
        inserted = TModelSQL::Insert(*FDatabase, "Cars", v) > 0;
    });
    if (!inserted)
        return false;
    // The record takes its numbers only once the row exists, so a failed insert leaves it as it
    // was.
    Car->Code = code;
    Car->Sicil_No = sicil;
    return true;
}

bool TPersoneller::Update_Car(TAracBilgisi* Car)
{
    if (!Car)
        return false;
    bool updated = false;
    FDatabase->InTransaction([&] {
        updated = TModelSQL::Update(*FDatabase, "Cars", carColumns(*Car), "Code", Car->Code) > 0;
        // Logs rows keep the vehicle's Kisi_Adi as a copy, so they follow the change. When no row
        // had the code they are left alone.
        if (updated)
            TModelSQL::Exec(
                *FDatabase,
                {"UPDATE Logs", "SET", "Person_Name_Car = :Person_Name_Car", "WHERE Code_Cars = :Code_Cars;"},
                {{"Person_Name_Car", Car->Kisi_Adi}, {"Code_Cars", qlonglong(Car->Code)}});
    });
    return updated;
}

// The log entries go before the vehicle they refer to. The pictures are columns of the same row
// and go with it. The result is True even when there was no such row; an error in a statement is
// not caught here.
bool TPersoneller::Delete_Car(TAracBilgisi* Car)
{
    if (!Car)
        return false;
    FDatabase->InTransaction([&] {
        TModelSQL::Exec(*FDatabase, {"DELETE FROM Logs", "WHERE Code_Cars = :Code_Cars;"},
                        {{"Code_Cars", qlonglong(Car->Code)}});
        TModelSQL::Exec(*FDatabase, {"DELETE FROM Cars", "WHERE Code = :Code;"}, {{"Code", qlonglong(Car->Code)}});
    });
    return true;
}

// Counts in the database and not in the tree, so vehicles that Read_Cars left out because of
// Max_Cars are included.
int32_t TPersoneller::Car_Count(int64_t Vehicle_Group_Code)
{
    return int32_t(TModelSQL::Count(*FDatabase, {"SELECT COUNT(*) AS Rec_Cnt FROM Cars", "WHERE Code_Persons = :Code_Persons;"},
                                    {{"Code_Persons", qlonglong(Vehicle_Group_Code)}}));
}

// ---------------------------------------------------------------- pictures

bool TPersoneller::Load_Person_Pictures(int64_t Person_Code, std::unique_ptr<TBitmap>& Small,
                                        std::unique_ptr<TBitmap>& Big, bool With_Big)
{
    // Both bitmaps are made before the query, so the caller has objects to work with even when no
    // row is found or the big picture is not asked for.
    Small = std::make_unique<TBitmap>();
    Big = std::make_unique<TBitmap>();
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Person_Picture, Person_Big_Picture FROM Person_Images WHERE Code_Persons = :Code_Persons;");
    tarnDB::AddParam(q, "Code_Persons", qlonglong(Person_Code), true);
    q->Open();
    // The result tells that a row exists, not that it holds a picture.
    const bool found = !q->Eof();
    if (found) {
        tarnGoruntu::BytesToGraph(q->FieldByName(QStringLiteral("Person_Picture")).AsBytes(), Small.get());
        if (With_Big)
            tarnGoruntu::BytesToGraph(q->FieldByName(QStringLiteral("Person_Big_Picture")).AsBytes(), Big.get());
    }
    tarnDB::DestroyDataSet(q);
    return found;
}

// Writes both pictures at once. A null or empty picture is stored as empty bytes and so clears the
// one that was there; to change one, the caller must pass the other as well.
bool TPersoneller::Save_Person_Pictures(const TGraphic* Small, const TGraphic* Big, int64_t Person_Code)
{
    TJPEGImage jpeg;
    // The conversion is done before the transaction begins, so it does not prolong it.
    const QVariant small = TModelSQL::Blob(jpegBytes(Small, jpeg));
    const QVariant big = TModelSQL::Blob(jpegBytes(Big, jpeg));
    int rows = 0;
    FDatabase->InTransaction([&] {
        int64_t count = 0;
        if (Person_Code >= 1) {
            auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
            q->SQL.Add("SELECT COUNT(Code_Persons) AS Code_Persons_Count FROM Person_Images WHERE Code_Persons = "
                       ":Code_Persons;");
            tarnDB::AddParam(q, "Code_Persons", qlonglong(Person_Code), true);
            q->Open();
            count = q->FieldByName(QStringLiteral("Code_Persons_Count")).AsLargeInt();
            tarnDB::DestroyDataSet(q);
        }
        // A person who has a row gets it updated; otherwise a new row with a drawn code is made.
        // Counting and writing share the transaction.
        if (count > 0) {
            rows = TModelSQL::Exec(
                *FDatabase,
                {"UPDATE Person_Images SET", "Person_Picture = :Person_Picture,",
                 "Person_Big_Picture = :Person_Big_Picture", "WHERE Code_Persons = :Code_Persons;"},
                {{"Person_Picture", small}, {"Person_Big_Picture", big}, {"Code_Persons", qlonglong(Person_Code)}});
        } else {
            const int64_t code = FDatabase->NewCode("Person_Images", false, "Code");
            rows = TModelSQL::Exec(*FDatabase,
                                   {"INSERT INTO Person_Images",
                                    "(Code, Code_Persons, Person_Picture, Person_Big_Picture)",
                                    "VALUES (:Code, :Code_Persons, :Person_Picture, :Person_Big_Picture)"},
                                   {{"Code", qlonglong(code)},
                                    {"Code_Persons", qlonglong(Person_Code)},
                                    {"Person_Picture", small},
                                    {"Person_Big_Picture", big}});
        }
    });
    return rows > 0;
}

// Gives True whether or not there were pictures to delete.
bool TPersoneller::Delete_Person_Pictures(int64_t Person_Code)
{
    TModelSQL::Exec(*FDatabase, {"DELETE FROM Person_Images", "WHERE Code_Persons = :Code_Persons;"},
                    {{"Code_Persons", qlonglong(Person_Code)}});
    return true;
}

bool TPersoneller::Load_Car_Pictures(int64_t Car_Code, std::unique_ptr<TBitmap>& Small, std::unique_ptr<TBitmap>& Big,
                                     bool With_Big)
{
    Small = std::make_unique<TBitmap>();
    Big = std::make_unique<TBitmap>();
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Resim, Resim_Big FROM Cars WHERE Code = :Code;");
    tarnDB::AddParam(q, "Code", qlonglong(Car_Code), true);
    q->Open();
    bool result = false;
    if (!q->Eof()) {
        const TBytes small = q->FieldByName(QStringLiteral("Resim")).AsBytes();
        // The pictures are part of the vehicle's row, so the row alone says nothing: empty bytes
        // mean there is no picture.
        result = !small.empty();
        if (result)
            tarnGoruntu::BytesToGraph(small, Small.get());
        if (With_Big) {
            const TBytes big = q->FieldByName(QStringLiteral("Resim_Big")).AsBytes();
            result = !big.empty();
            if (result)
                tarnGoruntu::BytesToGraph(big, Big.get());
        }
    }
    tarnDB::DestroyDataSet(q);
    return result;
}

bool TPersoneller::Save_Car_Pictures(const TGraphic* Small, const TGraphic* Big, int64_t Car_Code)
{
    TJPEGImage jpeg;
    const QVariant small = TModelSQL::Blob(jpegBytes(Small, jpeg));
    const QVariant big = TModelSQL::Blob(jpegBytes(Big, jpeg));
    // Both columns are written, so a missing picture empties its column. The row is not created
    // here: the vehicle must have been inserted before, else the result is False.
    return TModelSQL::Exec(*FDatabase,
                           {"UPDATE Cars SET", "Resim = :Resim,", "Resim_Big = :Resim_Big", "WHERE Code = :Code;"},
                           {{"Resim", small}, {"Resim_Big", big}, {"Code", qlonglong(Car_Code)}}) > 0;
}

// Empties Resim only and leaves Resim_Big as it is.
bool TPersoneller::Clear_Car_Picture(int64_t Car_Code)
{
    return TModelSQL::Exec(*FDatabase, {"UPDATE Cars SET", "Resim = :Resim", "WHERE Code = :Code;"},
                           {{"Resim", TModelSQL::Blob(TBytes())}, {"Code", qlonglong(Car_Code)}}) > 0;
}

// ---------------------------------------------------------------- panel users

void TPersoneller::Build_Device_Users(const TAccessGroups::TAccessGroupList* Groups,
                                      TPDeviceLib::TUserLib::TUsers* Users, bool Disable_Unlisted_Readers,
                                      uint8_t Deleted, QStringList* Skipped)
{
    if (!Users)
        return;
    // The list is rebuilt from nothing: after this it holds just the users made from the rows
    // whose Deleted equals the given value.
    Users->Clear();
    // The vehicles are read first (at most 5 a group, the lowest codes): the persons'
    // forward-only result must stay the connection's only open statement.
    std::unordered_map<int64_t, std::unique_ptr<TAracListesi>> cars;
    auto c = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    // The kind numbers 2 and 3 in the two statements have to agree with the gtPerson and
    // gtVehicleGroup used in the code. The inner join leaves out vehicles whose group would give
    // no users anyway.
    c->SQL.Add("SELECT Cars.Code, Cars.Code_Persons, Cars.Kart_No, Cars.Kapasite FROM Cars INNER JOIN Persons ON "
               "Persons.Code = Cars.Code_Persons WHERE Persons.Deleted = :Deleted AND Persons.Group_Type = 3 AND "
               "Persons.Code_Access_Groups >= 1 ORDER BY Cars.Code_Persons, Cars.Code");
    tarnDB::AddParam(c, "Deleted", int(Deleted), true);
    auto q = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Persons WHERE Deleted = :Deleted AND Group_Type IN (2, 3) ORDER BY Kart_No1");
    tarnDB::AddParam(q, "Deleted", int(Deleted), true);
    try {
        c->Open();
        while (!c->Eof()) {
            // Looking up a new group code makes an empty entry, which is filled with a list at
            // once.
            auto& list = cars[c->FieldByName(QStringLiteral("Code_Persons")).AsLargeInt()];
            if (!list)
                list = std::make_unique<TAracListesi>();
            if (list->Count() < Max_Cars) {
                TAracBilgisi* car = list->Add();
                car->Code = c->FieldByName(QStringLiteral("Code")).AsLargeInt();
                car->Kart_No = c->FieldByName(QStringLiteral("Kart_No")).AsLargeInt();
                car->Kapasite = c->FieldByName(QStringLiteral("Kapasite")).AsInteger();
            }
            c->Next();
        }
        // Must be closed before q is opened on the same connection.
        c->Close();
        q->Open();
        while (!q->Eof()) {
            // A temporary node for one row; what is needed of it is written into Users before the
            // next row is read.
            TPersonel n;
            Read_Person(&n, *q, nullptr);
            // Without an access group a row gives no user at all.
            if (n.Code_Access_Groups >= 1) {
                if (n.Group_Type == gtVehicleGroup) {
                    auto it = cars.find(n.Code);
                    if (it != cars.end())
                        n.Cars.Assign(*it->second);
                    // A vehicle group gives one user for each vehicle's card. The full vehicle
                    // list goes along in n, so that the user also learns the group's other cards.
                    for (const TAracBilgisi* car : n.Cars)
                        Person_To_Device_User(n, car->Kart_No, Groups, Users, Disable_Unlisted_Readers, Skipped);
                } else {
                    Person_To_Device_User(n, n.Kart_No1, Groups, Users, Disable_Unlisted_Readers, Skipped);
                    // A person can give up to three users with the same name and rights: first
                    // card, second card and Sifre. With Kart_No1 101, Kart_No2 102 and Sifre 0,
                    // two are made.
                    if (n.Kart_No2 >= 1)
                        Person_To_Device_User(n, n.Kart_No2, Groups, Users, Disable_Unlisted_Readers, Skipped);
                    if (n.Sifre >= 1)
                        Person_To_Device_User(n, n.Sifre, Groups, Users, Disable_Unlisted_Readers, Skipped);
                }
            }
            q->Next();
        }
    } catch (...) {
        // Both queries are released and the error passed on; users added before it stay in the
        // list.
        tarnDB::DestroyDataSet(c);
        tarnDB::DestroyDataSet(q);
        throw;
    }
    tarnDB::DestroyDataSet(c);
    tarnDB::DestroyDataSet(q);
}

// Turns stored minutes into a date the panel can hold. End tells which limit an empty value stands
// for, so that an unset begin and an unset end together leave the whole span open.
TDateTime TPersoneller::Panel_Lifetime(int32_t Minutes, bool End)
{
    static const TDateTime earliest = tarnZaman::EncodeDateTime(2000, 1, 1);
    static const TDateTime latest = tarnZaman::EncodeDateTime(2099, 12, 31, 23, 59, 0, 0);
    static const int64_t empty = TDefaultDateTime().DefaultSecond / 60;
    // Values up to the default date count as not set.
    if (Minutes <= empty)
        return End ? latest : earliest;
    // The panel counts years in two digits: a date outside its century would come back
    // as another one.
    return std::clamp(tarnZaman::MinToDateTime(Minutes, false), earliest, latest);
}

// Adds one user under the number Card and fills it from the node; Build_Device_Users calls it once
// for each number. When Users gives no user for the number, nothing is done.
void TPersoneller::Person_To_Device_User(const TPersonel& Node, int64_t Card,
                                         const TAccessGroups::TAccessGroupList* Groups,
                                         TPDeviceLib::TUserLib::TUsers* Users, bool Disable_Unlisted_Readers,
                                         QStringList* Skipped)
{
    if (!Users)
        return;
    TUserLib::TUser* u = Users->Add(uint64_t(Card));
    if (!u)
        return;
    // Readers are switched off first, and Door_Entry_To_Reader switches on those the group lists.
    // The order matters. If the group is not found in Groups, they all stay off.
    if (Disable_Unlisted_Readers && Node.Code_Access_Groups >= 1)
        for (TUserLib::TUserReader& r : u->Readers.Items)
            r.Status.Disable = true;
    u->User_Name = Node.Ad + " " + Node.Soyad;
    u->Registration_Number = Node.Sicil_No;
    u->Password = uint64_t(Node.Sifre);
    u->Access_Info.Forbidden = Node.Yasakla != 0;
    // A Kontor below 1 gives -1, and for the same values Door_Entry_To_Reader leaves the reader's
    // credit status off.
    u->Credit = Node.Kontor >= 1 ? Node.Kontor : -1;

    // For a vehicle's card, its own Kapasite becomes the capacity and the group's other cards fill
    // UserList. With cards 11, 12 and 13 and Card 12, the list gets 11 and 13. A person has no
    // vehicles here and skips the loop. Cards beyond the size of UserList are dropped.
    const int cars = std::min<int>(Max_Cars, Node.Cars.Count());
    size_t slot = 0;
    for (int i = 0; i < cars; ++i) {
        const TAracBilgisi* c = Node.Cars.Items(i);
        if (c->Kart_No == Card)
            u->PGM_Info.AccessCapacity = uint32_t(c->Kapasite);
        else if (slot < u->PGM_Info.UserList.size())
            u->PGM_Info.UserList[slot++] = uint64_t(c->Kart_No);
    }

    if (Node.Code_Access_Groups < 1 || !Groups)
        return;
    // Groups come in ascending code order.
    auto it = std::lower_bound(Groups->begin(), Groups->end(), Node.Code_Access_Groups,
                               [](const TAccessGroups::TAccessGroup* g, int64_t Code) { return g->Code < Code; });
    // The search stops at the first code not below the wanted one, which may be another group:
    // looking for 7 among 3, 5 and 9 ends at 9. Hence the test for equality.
    if (it == Groups->end() || (*it)->Code != Node.Code_Access_Groups)
        return;
    for (const TAccessGroups::TAccessGroup* door : (*it)->Children) {
        // Reader numbers count from 1; a door without a number in the panel's range has no reader
        // to fill.
        if (!door || door->Reader_Num < 1 || door->Reader_Num > TUserLib::TUserReaders::Count())
            continue;
        // the rest of the list goes to the panel whatever this entry holds
        Entry_To_Reader_Or_Skip(Node, u->Readers.Reader(door->Reader_Num), Skipped,
                                [&](TUserLib::TUserReader& r) { Door_Entry_To_Reader(Node, *door, r); });
    }
}

// Runs Fill on one reader and, when it throws, puts the reader back and notes the person's name,
// so one bad entry does not stop the others.
void Entry_To_Reader_Or_Skip(const TPersoneller::TPersonel& Node, TPDeviceLib::TUserLib::TUserReader& Reader,
                             QStringList* Skipped, const std::function<void(TPDeviceLib::TUserLib::TUserReader&)>& Fill)
{
    // Fill may throw halfway through, so the state before it is kept whole. A reader that was
    // switched off is then off again.
    const TUserLib::TUserReader before = Reader;
    try {
        Fill(Reader);
    } catch (...) {
        Reader = before;
        if (Skipped) {
            // A vehicle group may have neither Ad nor Soyad; the joined text is then a single
            // space, which trims to nothing, and Display_Name is used.
            const QString name = tarnStr::Trim(Node.Ad + " " + Node.Soyad);
            const QString shown = name.isEmpty() ? tarnStr::Trim(Node.Display_Name) : name;
            // The same person comes here once per card and door, but is listed once. Two people
            // with the same name share one entry as well.
            if (!Skipped->contains(shown))
                Skipped->append(shown);
        }
    }
}

// Fills one reader from a door of the access group. The person's own entry for that door, when
// there is one, replaces the group's rule for days, windows, limits, lifetime and relays; the
// group code and the door's use still come from the group.
void TPersoneller::Door_Entry_To_Reader(const TPersonel& Node, const TAccessGroups::TAccessGroup& Door,
                                        TPDeviceLib::TUserLib::TUserReader& Reader)
{
    const TAccessGroups::TAccessGroupDoor* own = TAccessGroups::Find_Group_Door(&Node.Access_Door_List, Door.Code);
    const TAccessGroups::TAccessGroupInfo& rule = own ? own->Info : Door.Info;
    TUserLib::TUserReader& r = Reader;
    r.Access_Days.Assign(rule.Access_Days);
    bool added = false, lastOk = true;
    // The single-day list is used in its first five windows.
    for (int k = 0; k < Day_Periods_Used; ++k) {
        TAccessPeriodsManagement::THourPeriod p = rule.Day_Periods.Periods[size_t(k)];
        TDateTime begin = 0, end = 0;
        // A window that gives no valid times is passed over and affects neither flag.
        if (!p.To_DateTime(begin, end))
            continue;
        lastOk = r.Time_Zones.AddPeriod(begin, end, uint32_t(p.Access_Count));
        added = added || lastOk;
    }
    // When no window was taken, or the last one tried was refused, the reader gets the access
    // group's code.
    if (!added || !lastOk)
        r.Access_Group = Door.Access_Group_Code;
    r.Daily_Access_Number.AccessLimit = uint8_t(rule.Daily_Access_Number & 0xFF);
    r.Time_Limit = uint32_t(rule.Time_Limited);
    // Undoes the switching off done in Person_To_Device_User, so a listed door is open to the user
    // again.
    r.Status.Disable = false;
    // Read from the group's door, not from the person's own entry. Values other than 1 to 4 leave
    // the admin flag and the direction as they were.
    switch (Door.Info.Door_Using_Type) {
    case 1:
        r.Status.Admin = true;
        break;
    case 2:
        r.Status.Reader_Direction = TUserLib::rdInPoint;
        break;
    case 3:
        r.Status.Reader_Direction = TUserLib::rdOutPoint;
        break;
    case 4:
        r.Status.Reader_Direction = TUserLib::rdFreeOutPoint;
        break;
    default:
        break;
    }
    r.Status.Anti_Passback_Status = TUserLib::papsNone;
    r.Status.Credit = Node.Kontor > 0;
    // An unset begin becomes the earliest date and an unset end the latest, as the flag asks.
    r.Lifetime.FBeginTime = Panel_Lifetime(rule.LifeTime_Begin, false);
    r.Lifetime.FEndTime = Panel_Lifetime(rule.LifeTime_End, true);
    r.Lifetime.FAccessLimit = uint32_t(rule.LifeTime_Access_Number);
    r.Lifetime.FAccessCount = 0;
    r.Relays.Decode(uint32_t(rule.Using_Relays));
}
