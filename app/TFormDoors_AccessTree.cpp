// The doors page's access-group tree: adding, renaming, deleting, door use, cut, copy,
// paste and drag and drop of access groups and their door entries.

#include "app/TFormDoors.h"

#include "app/TFormMain.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "core/Exception.h"
#include "core/TVeritabani.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <vector>

namespace {

using TAG = TAccessGroups;
using TAccessGroup = TAccessGroups::TAccessGroup;
using TDoor = TDoors::TDoor;

const QString Only_In_Groups = QStringLiteral(
    "Bir kapı yalnızca geçiş grupları içinde bulunabilir!\rLütfen, bir geçiş grubuna veya içindeki klasörlere kapı "
    "ekleyiniz.");
const QString No_Group = QStringLiteral("Lütfen, öncelikle bir geçiş grubu seçiniz!");
const QString No_Group_Title = QStringLiteral("Geçiş grubu tanımlanmamış");

// The persons folder and the reserved kind take no part in editing.
bool Is_Persons(const TAccessGroup* G) { return G && (G->Group_Type == TAG::gtPersons || G->Group_Type == TAG::gtReserved); }

// The warnings about the persons folder belong to no window.
void Persons_Warning(const QString& Text) { tarnMesaj::Mesaj({Text}, u' ', mtWarning); }

// Applying a group to its persons changes the persons.
bool Persons_Right(TMainClass& Main)
{
    // An administrator passes at once. Any other operator needs both flags, so the right to see
    // persons without the right to change them is refused.
    const TProgramUser& op = Main.Operator();
    return op.Is_Admin() || (op.UserInfo().Personeller && op.UserInfo().Personeller_Degisiklik);
}

const QString Persons_Title = QStringLiteral("\"Personeller\" başlığı silinemez ve taşınamaz!");

// Whether an entry below Group is bound to the door (an entry without a door names none).
bool Tree_Group_Has_Door(const TAccessGroup* Group, int64_t Door_Code)
{
    // Null and non-positive codes answer no, so callers may hand over a Group_Of result unchecked.
    // Two entries that both have door code 0 never count as duplicates of each other.
    if (!Group || Door_Code <= 0)
        return false;
    // The visitor's true becomes the answer of the walk. An entry marked Deleted does not count,
    // so its door may be added to the group again.
    return TModelTree::Walk(Group->Children, [&](TAccessGroup* n) {
        return n->Group_Type == TAG::gtDoor && n->Deleted == 0 && n->Code_Doors == Door_Code;
    });
}

// The node itself when it is an entry, else every entry below it.
std::vector<TAccessGroup*> Entries_Of(TAccessGroup* Node)
{
    // The list holds raw pointers into the model, in the order of the walk. It is good only as
    // long as no node of the branch is removed. A null node gives an empty list.
    std::vector<TAccessGroup*> list;
    if (!Node)
        return list;
    if (Node->Group_Type == TAG::gtDoor) {
        list.push_back(Node);
        return list;
    }
    TModelTree::Walk(Node->Children, [&](TAccessGroup* n) {
        if (n->Group_Type == TAG::gtDoor && n->Deleted == 0)
            list.push_back(n);
        // False keeps the walk going, so the list gets every live entry below the node and not
        // just the first.
        return false;
    });
    return list;
}

// A new node of Type under Parent (at the top without one), stored; an access group gets
// its persons folder in the same transaction. Null, with the model as before, when a save
// failed.
TAccessGroup* Store_Node(TMainClass& Main, TAccessGroup* Parent, uint8_t Type, const QString& Name,
                         const std::function<void(TAccessGroup*)>& Prepare = {})
{
    TAccessGroups& groups = Main.Access_Groups();
    TAccessGroup* g = nullptr;
    // The node joins the model before anything is stored, because the save works on a model node.
    // That is why the failure path below has to take it out again.
    if (groups.Add_Node(Parent, g, nullptr) < 0 || !g)
        return nullptr;
    g->Group_Type = Type;
    g->Info.Display_Name = Name;
    // Prepare runs after the type and name are set and before the save, so it can replace both.
    // Paste_Door_Node relies on this: it passes a folder with an empty name and lets Assign fill
    // in the real values.
    if (Prepare)
        Prepare(g);
    try {
        // Save_Group reports failure by returning false, which alone would let the transaction end
        // normally. The throw turns it into a failure of the whole transaction, so a group is not
        // left stored without its persons folder.
        Main.Database().InTransaction([&] {
            if (!groups.Save_Group(g))
                throw EDatabaseError(QStringLiteral("Access_Groups"));
            // The kind is read from the node and not from Type, since Prepare may have changed it.
            // A group copied from the door tree starts as gtFolder here and still gets its persons
            // folder.
            if (g->Group_Type != TAG::gtAccessGroup)
                return;
            TAccessGroup* persons = nullptr;
            groups.Add_Node(g, persons, nullptr);
            persons->Group_Type = TAG::gtPersons;
            persons->Info.Display_Name = QStringLiteral("Kişiler");
            if (!groups.Save_Group(persons))
                throw EDatabaseError(QStringLiteral("Access_Groups"));
        });
    } catch (...) {
        // No exception leaves this function; callers see a failed store only as null. A caller
        // that runs inside a larger transaction must throw again on null, as Paste_Door_Node does.
        groups.Remove_Node(g);
        return nullptr;
    }
    // The zone number is the node's own group code, read once the save is done. It overrides
    // whatever Prepare copied into Info from another node.
    g->Info.Week_Periods.Zone_No = g->Access_Group_Code;
    return g;
}

// The tree node of a stored node, with those of what it already holds, under Parent.
TTreeNode* Add_Tree_Node(TTarnTreeView* Tree, TTreeNode* Parent, TAccessGroup* G)
{
    // Links both ways: Data leads from the tree node to the model node, and Tree_Node leads back.
    // The other methods use both directions, so both must be set. The recursion shows a new access
    // group together with its persons folder.
    TTreeNode* t = Tree->AddObject(Parent, G->Info.Display_Name, G);
    G->Tree_Node = t;
    TAG::Set_Node_Image(t, G->Group_Type, G->Info.Door_Using_Type);
    for (TAccessGroup* c : G->Children)
        if (c)
            Add_Tree_Node(Tree, t, c);
    return t;
}

// Looks a node up by its stored code, which still identifies it after a reload has replaced every
// tree node. ForEach visits the whole tree, so the test on found keeps the first match. Null when
// no node has the code.
TTreeNode* Node_Of_Code(TTarnTreeView* Tree, int64_t Code)
{
    TTreeNode* found = nullptr;
    Tree->Items().ForEach([&](TTreeNode* t) {
        auto* g = static_cast<TAccessGroup*>(t->Data);
        if (!found && g && g->Code == Code)
            found = t;
    });
    return found;
}

} // namespace

// Fills the popup menu and hooks the tree's events. MenuItem_Access_Kullanildigi_Yerler must exist
// before this runs, because the first block of items is inserted in front of it and the rest is
// appended behind it. Which items show is settled later, in Update_Access_Menu.
void TFormDoors::Build_Access_Tree()
{
    const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
    // An index outside the image list gives an empty icon, so items without a picture simply pass
    // -1.
    auto icon = [&pics](int Index) {
        return Index >= 0 && Index < pics.Count() ? QIcon(QPixmap::fromImage(pics.Get(Index))) : QIcon();
    };
    // the items stand before "Kapı`nın Kullanıldığı Yerler", which the page made
    QAction* used = MenuItem_Access_Kullanildigi_Yerler;
    // With Before, each item goes directly in front of that action, so successive calls appear in
    // the order they are written. Without it the item is appended. The form is the context of the
    // connection, so the connection ends with the form.
    auto item = [&](QMenu* Menu, QAction* Before, const char* Name, const QString& Caption, int Picture,
                    std::function<void()> Action) {
        auto* a = new QAction(icon(Picture), Caption, Menu);
        a->setObjectName(QLatin1String(Name));
        if (Before)
            Menu->insertAction(Before, a);
        else
            Menu->addAction(a);
        connect(a, &QAction::triggered, this, std::move(Action));
        return a;
    };
    auto submenu = [&](const char* Name, const QString& Caption, int Picture, QAction* Before) {
        auto* m = new QMenu(Caption, Popup_Access_Groups);
        m->setObjectName(QLatin1String(Name));
        m->setIcon(icon(Picture));
        if (Before)
            Popup_Access_Groups->insertMenu(Before, m);
        else
            Popup_Access_Groups->addMenu(m);
        return m;
    };
    QMenu* menu = Popup_Access_Groups;
    MenuItem_Access_Plan_Olustur = item(menu, used, "MenuItem_Access_Plan_Olustur", QStringLiteral("Plan Oluştur"), 0,
                                        [this] { MenuItem_Access_Plan_OlusturClick(); });
    MenuItem_Access_Grubu_Ekle = item(menu, used, "MenuItem_Access_Grubu_Ekle", QStringLiteral("Geçiş Grubu Ekle"), 2,
                                      [this] { MenuItem_Access_Grubu_EkleClick(); });
    MenuItem_Access_Kapi_Ekle = item(menu, used, "MenuItem_Access_Kapi_Ekle", QStringLiteral("Kapı Ekle"), 6,
                                     [this] { MenuItem_Access_Kapi_EkleClick(); });
    // Hidden here and again in Update_Access_Menu. The command itself stays reachable through Ctrl
    // and the plus key of the number pad.
    MenuItem_Access_Kapi_Ekle->setVisible(false);
    MenuItem_Access_Klasor_Ekle = item(menu, used, "MenuItem_Access_Klasor_Ekle", QStringLiteral("Klasör Ekle"), 3,
                                       [this] { MenuItem_Access_Klasor_EkleClick(); });
    menu->insertSeparator(used);
    MenuItem_Access_Kisilere_Uygula =
        item(menu, used, "MenuItem_Access_Kisilere_Uygula", QStringLiteral("Geçiş Grubunu Kişilere Uygula"), 10,
             [this] { MenuItem_Access_Kisilere_UygulaClick(); });
    MenuItem_Access_Kullanim_Sekli =
        submenu("MenuItem_Access_Kullanim_Sekli", QStringLiteral("Kapı Kullanım Şekli"), 6, used);
    // -1 stands for automatic: Set_Door_Using then takes each entry's use from the direction of
    // its own door.
    item(MenuItem_Access_Kullanim_Sekli, nullptr, "MenuItem_Access_Otomatik", QStringLiteral("Otomatik Ayarla"), -1,
         [this] { Set_Door_Using(-1); });
    MenuItem_Access_Kullanim_Sekli->addSeparator();
    // The loop value is captured by copy, since the click comes long after the loop has ended. The
    // same number picks the caption, the picture and the use to store.
    for (int use = 0; use <= 4; ++use)
        item(MenuItem_Access_Kullanim_Sekli, nullptr, "MenuItem_Access_Kullanim",
             TAG::TAccessGroupInfo::Door_Using_Text(use), TAG::Image_Index(TAG::gtDoor, uint8_t(use)),
             [this, use] { Set_Door_Using(use); });
    MenuItem_Access_Kapiya_Git = item(menu, used, "MenuItem_Access_Kapiya_Git", QStringLiteral("Kapıya Git"), 4,
                                      [this] { MenuItem_Access_Kapiya_GitClick(); });
    menu->addSeparator();
    MenuItem_Access_Kes =
        item(menu, nullptr, "MenuItem_Access_Kes", QStringLiteral("Kes"), 40, [this] { MenuItem_Access_KesClick(); });
    MenuItem_Access_Kopyala = item(menu, nullptr, "MenuItem_Access_Kopyala", QStringLiteral("Kopyala"), 41,
                                   [this] { MenuItem_Access_KopyalaClick(); });
    MenuItem_Access_Paste_Menu = submenu("MenuItem_Access_Paste_Menu", QStringLiteral("Yapıştır"), 42, nullptr);
    MenuItem_Access_Yapistir = item(MenuItem_Access_Paste_Menu, nullptr, "MenuItem_Access_Yapistir",
                                    QStringLiteral("Yapıştır"), 42, [this] { MenuItem_Access_YapistirClick(); });
    MenuItem_Access_Saatleri_Yapistir =
        item(MenuItem_Access_Paste_Menu, nullptr, "MenuItem_Access_Saatleri_Yapistir",
             QStringLiteral("Haftalık Geçiş Saatlerini Yapıştır"), 28, [this] { MenuItem_Access_Saatleri_YapistirClick(); });
    // Nothing has been copied yet. Take_Access_Node and Update_Access_Menu show the submenu once
    // there is something to paste.
    MenuItem_Access_Paste_Menu->menuAction()->setVisible(false);
    menu->addSeparator();
    MenuItem_Access_Sil =
        item(menu, nullptr, "MenuItem_Access_Sil", QStringLiteral("Sil"), 20, [this] { MenuItem_Access_SilClick(); });
    MenuItem_Access_Yeniden_Adlandir = item(menu, nullptr, "MenuItem_Access_Yeniden_Adlandir",
                                            QStringLiteral("Yeniden Adlandır"), -1,
                                            [this] { MenuItem_Access_Yeniden_AdlandirClick(); });

    TTarnTreeView* tree = Tree_Access_Groups_List;
    // labels are edited where the right and the node allow it (OnEditing)
    tree->ReadOnly = false;
    tree->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Tree_Access_Groups_ListKeyDown(Key, Shift); };
    tree->OnEditing = [this](QObject*, TTreeNode* Node, bool& Allow) {
        // The comparison rests on the numeric order of the kinds: those above gtAccessGroup, door
        // entries among them, keep their labels. Rename_Access_Node repeats the test before it
        // stores a name.
        const TAccessGroup* g = Access_Of(Node);
        Allow = Access_Right() && g && g->Group_Type <= TAG::gtAccessGroup;
    };
    tree->OnEdited = [this](QObject*, TTreeNode* Node, QString& S) { Rename_Access_Node(Node, S); };
    // Only tells a tree view from other drag sources. Whether the node may land on the target is
    // decided at the drop, in Check_Access_Drop or Check_Door_Paste.
    tree->OnDragOver = [](QObject*, QObject* Source, int, int, bool& Accept) {
        Accept = dynamic_cast<TTarnTreeView*>(Source) != nullptr;
    };
    tree->OnDrop = [this, tree](QObject*, TTarnTreeView* Source, TTarnTreeView*, TTreeNode* Src, TTreeNode* Dst,
                                THitTests, int X, int Y) {
        // the tree hands the first node for a drop on empty space: only a node under the point counts
        Tree_Access_Groups_ListDrop(Source, Src, tree->GetNodeAt(X, Y) == Dst ? Dst : nullptr);
    };
    // the clipboard never outlives its node (reloads included)
    tree->OnDeletion = [this, prior = tree->OnDeletion](QObject* Sender, TTreeNode* Node) {
        // Access_Clipboard is a bare pointer to a tree node, so it must be cleared while the node
        // is being deleted. The cut flag goes with it, or the next copied node could be taken for
        // a cut one.
        if (Node == Access_Clipboard) {
            Access_Clipboard = nullptr;
            Access_Clipboard_Cut = false;
        }
        // The handler that was set before this one is captured at the time of the assignment and
        // still gets every deleted node.
        if (prior)
            prior(Sender, Node);
    };
    // Drops the connection this form already had to the signal. With both in place, one right
    // click would run two handlers.
    disconnect(tree, &QWidget::customContextMenuRequested, this, nullptr);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Tree_Access_Groups_ListContextMenu(P); });
}

TAccessGroups::TAccessGroup* TFormDoors::Access_Of(const TTreeNode* Node) const
{
    // The cast is unchecked, so Node must come from the access tree. A node of the door tree
    // carries a TDoor and has to go through Door_Of.
    return Node ? static_cast<TAccessGroup*>(Node->Data) : nullptr;
}

// Says what a paste would use: 0 for a door copied on the door tree, 1 for a node of this tree, -1
// for neither. When both are set the door wins, so Take_Access_Node must clear Copied_Door to make
// its own node count.
int TFormDoors::Access_Paste_Mark() const
{
    // a copy on the door tree drops nothing here, but a copy here drops the copied door
    if (Copied_Door)
        return 0;
    return Access_Clipboard ? 1 : -1;
}

// Shows the commands that fit the node. For null, as after a click on empty space, only the plan
// command can remain, and only with the right to edit. The persons folder gets none of the
// commands, because the flag node is false for it.
void TFormDoors::Update_Access_Menu(TTreeNode* Node)
{
    TAccessGroup* g = Access_Of(Node);
    const bool right = Access_Right();
    const bool node = g && !Is_Persons(g);
    // The 0 for a missing node is also a number a real kind could have, so t may be read only
    // together with node.
    const uint8_t t = g ? g->Group_Type : 0;
    const bool editable = node && t <= TAG::gtDoor;
    MenuItem_Access_Plan_Olustur->setVisible(!g && right);
    MenuItem_Access_Klasor_Ekle->setVisible(node && t <= TAG::gtAccessGroup && right);
    // Access groups do not nest. The command is offered on a plan or folder, and only while no
    // group encloses it.
    MenuItem_Access_Grubu_Ekle->setVisible(node && t <= TAG::gtFolder && !TAG::Group_Of(g) &&
                                           right);
    MenuItem_Access_Kapi_Ekle->setVisible(false);
    MenuItem_Access_Sil->setVisible(editable && right);
    MenuItem_Access_Kes->setVisible(editable && right);
    MenuItem_Access_Kopyala->setVisible(editable && right);
    MenuItem_Access_Paste_Menu->menuAction()->setVisible(editable && right &&
                                                         (Access_Clipboard || Door_Clipboard || Copied_Door));
    MenuItem_Access_Paste_Menu->menuAction()->setData(Access_Paste_Mark());
    MenuItem_Access_Kisilere_Uygula->setVisible(node && t == TAG::gtAccessGroup && Persons_Right(FMain));
    MenuItem_Access_Yeniden_Adlandir->setVisible(node && t <= TAG::gtAccessGroup);
    MenuItem_Access_Kullanim_Sekli->menuAction()->setVisible(editable);
    MenuItem_Access_Kapiya_Git->setVisible(node && t == TAG::gtDoor);
    MenuItem_Access_Kullanildigi_Yerler->setVisible(node && t == TAG::gtDoor);
    // the weekly times belong to an entry only
    Panel_Access_Times->setVisible(node && t == TAG::gtDoor);
    Tree_Access_Groups_List->ReadOnly = !right;
}

void TFormDoors::Tree_Access_Groups_ListContextMenu(QPoint Pos)
{
    TTarnTreeView* tree = Tree_Access_Groups_List;
    // A point on the indent, right of the label or below the last node counts as no node. The menu
    // for empty space then opens even though a node is still selected.
    const THitTests h = tree->GetHitTestInfoAt(Pos.x(), Pos.y());
    const bool none = (h & (htNowhere | htOnIndent | htOnRight)) || !tree->GetNodeAt(Pos.x(), Pos.y());
    // The menu describes the selected node and not the one under the pointer, since the commands
    // read Selected() when they run.
    Update_Access_Menu(none ? nullptr : tree->Selected());
    Popup_Access_Groups->popup(tree->viewport()->mapToGlobal(Pos));
}

void TFormDoors::Tree_Access_Groups_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    TTarnTreeView* tree = Tree_Access_Groups_List;
    if (Key == VK_F2) {
        // the tree starts the label editing itself when the key stays
        const TAccessGroup* g = Access_Of(tree->Selected());
        // A key set to 0 is swallowed. This keeps the tree from opening an editor on a label that
        // Rename_Access_Node would refuse anyway.
        if (!Access_Right() || !g || g->Group_Type > TAG::gtAccessGroup)
            Key = 0;
        return;
    }
    // While a label is being edited, Delete, Ctrl+C and Ctrl+V belong to its text and must not
    // reach the node commands below.
    if (tree->IsEditing())
        return;
    // The form sees the key first. A key it has set to 0 is used up and must not trigger a second
    // command here.
    Form_KeyDown(Key, Shift);
    if (!Key)
        return;
    const bool ctrl = Shift & ssCtrl;
    const bool right = Access_Right();
    if (Key == VK_DELETE && !ctrl) {
        // Delete is swallowed even when nothing is deleted, for want of the right or the focus.
        Key = 0;
        if (right && tree->hasFocus())
            MenuItem_Access_SilClick();
        return;
    }
    if (!ctrl)
        return;
    // The switch only picks the command, so the right is tested in one place. Ctrl+V without the
    // right is still swallowed but does nothing, while a Ctrl key that is not listed returns early
    // and stays for the tree.
    void (TFormDoors::*action)() = nullptr;
    switch (Key) {
    case 'C':
        action = &TFormDoors::MenuItem_Access_KopyalaClick;
        break;
    case 'V':
        action = &TFormDoors::MenuItem_Access_YapistirClick;
        break;
    case 'X':
        action = &TFormDoors::MenuItem_Access_KesClick;
        break;
    case VK_ADD:
        action = &TFormDoors::MenuItem_Access_Kapi_EkleClick;
        break;
    default:
        return;
    }
    Key = 0;
    if (right)
        (this->*action)();
}

// ---------------------------------------------------------------- adds

void TFormDoors::Save_New_Access_Node(TTreeNode* Parent, TAccessGroups::TAccessGroup* Group)
{
    // Group must already be stored; this only shows it. Nodes other than entries end in label
    // editing, so the preset name can be typed over, and the end of that edit reaches
    // Rename_Access_Node, which saves the node a second time.
    TTarnTreeView* tree = Tree_Access_Groups_List;
    TTreeNode* t = Add_Tree_Node(tree, Parent, Group);
    if (Parent)
        Parent->Expand(false);
    if (Group->Group_Type == TAG::gtAccessGroup)
        t->Expand(true);
    tree->Select(t);
    // an entry takes its door's name in the grid
    if (Group->Group_Type == TAG::gtDoor)
        return;
    tree->setFocus();
    tree->Set_Editing_Mode();
}

// The common gate of the add commands. Null always means stop: silently without the right, with a
// warning for the persons folder, and for a missing selection with a warning only if Warn_No_Node
// is set.
TAccessGroups::TAccessGroup* TFormDoors::Access_Add_Parent(const QString& Persons_Text, bool Warn_No_Node)
{
    if (!Access_Right())
        return nullptr;
    TAccessGroup* parent = Access_Of(Tree_Access_Groups_List->Selected());
    if (!parent) {
        if (Warn_No_Node)
            Warn(QStringLiteral("Lütfen, öncelikle bir geçiş grubu ekleyiniz!"), No_Group_Title);
        return nullptr;
    }
    if (Is_Persons(parent)) {
        Persons_Warning(Persons_Text);
        return nullptr;
    }
    return parent;
}

void TFormDoors::MenuItem_Access_Plan_OlusturClick()
{
    if (!Access_Right())
        return;
    if (TAccessGroup* g = Store_Node(FMain, nullptr, TAG::gtPlan, QStringLiteral("Yeni Plan")))
        Save_New_Access_Node(nullptr, g);
}

void TFormDoors::MenuItem_Access_Klasor_EkleClick()
{
    TAccessGroup* parent = Access_Add_Parent(QStringLiteral("Kişiler altında klasör tanımlanamaz!"), false);
    // an entry holds nothing
    if (!parent || parent->Group_Type == TAG::gtDoor)
        return;
    if (TAccessGroup* g = Store_Node(FMain, parent, TAG::gtFolder, QStringLiteral("Yeni Klasör")))
        Save_New_Access_Node(parent->Tree_Node, g);
}

void TFormDoors::MenuItem_Access_Grubu_EkleClick()
{
    TAccessGroup* parent = Access_Add_Parent(QStringLiteral("Kişiler klasörüne geçiş grubu tanımlanamaz!"), false);
    if (!parent)
        return;
    // Two cases are refused: a parent whose kind is above gtFolder, and a folder that already lies
    // in a group. A folder directly under a plan passes, while the same folder inside an access
    // group does not.
    if (parent->Group_Type > TAG::gtFolder || TAG::Group_Of(parent)) {
        Warn(QStringLiteral("İç içe geçmiş geçiş grupları tanımlanamaz!\rBunun yerine geçiş grupları altında bölgeler "
                            "oluşturabilirsiniz."));
        return;
    }
    Groups_Changed = true;
    // the group and its persons folder are stored together or not at all
    if (TAccessGroup* g = Store_Node(FMain, parent, TAG::gtAccessGroup, QStringLiteral("Yeni Geçiş Grubu")))
        Save_New_Access_Node(parent->Tree_Node, g);
}

void TFormDoors::MenuItem_Access_Kapi_EkleClick()
{
    TAccessGroup* parent = Access_Add_Parent(QStringLiteral("Kişiler klasörüne kapı tanımlanamaz!"), true);
    if (!parent)
        return;
    // A group itself may take a door, and so may a folder inside one. An entry is refused although
    // it lies in a group, because entries hold nothing.
    if (parent->Group_Type != TAG::gtAccessGroup &&
        (parent->Group_Type == TAG::gtDoor || !TAG::Group_Of(parent))) {
        Warn(Only_In_Groups);
        return;
    }
    if (TAccessGroup* g = Store_Node(FMain, parent, TAG::gtDoor, QStringLiteral("Yeni Kapı")))
        Save_New_Access_Node(parent->Tree_Node, g);
}

// ---------------------------------------------------------------- rename, delete

void TFormDoors::MenuItem_Access_Yeniden_AdlandirClick()
{
    if (!Access_Right() || !Tree_Access_Groups_List->Selected())
        return;
    Tree_Access_Groups_List->setFocus();
    Tree_Access_Groups_List->Set_Editing_Mode();
}

// Text goes both ways: it brings the typed name and takes back what the label will show. On
// refusal it gets the node's present text, so the label does not drift away from the model.
void TFormDoors::Rename_Access_Node(TTreeNode* Node, QString& Text)
{
    TAccessGroup* g = Access_Of(Node);
    if (!g || !Access_Right() || g->Group_Type > TAG::gtAccessGroup) {
        Text = Node ? Node->Text : QString();
        return;
    }
    // The trimmed text is written back as well, so that the label and the stored name are the
    // same.
    Text = tarnStr::Trim(Text);
    g->Info.Display_Name = Text;
    bool saved = false;
    try {
        // An exception leaves saved false and is handled like a plain refusal by Save_Group.
        saved = FMain.Access_Groups().Save_Group(g);
    } catch (...) {
    }
    if (!saved) {
        // the new name stays, to be saved again
        g->Modified = true;
        Keep_Not_Saved();
    }
    Groups_Changed = true;
}

// Deletes in the order database, tree, model. If the database refuses, tree and model keep the
// branch and only the message follows.
void TFormDoors::MenuItem_Access_SilClick()
{
    TTarnTreeView* tree = Tree_Access_Groups_List;
    TTreeNode* node = tree->Selected();
    TAccessGroup* g = Access_Of(node);
    if (!Access_Right() || !g)
        return;
    if (Is_Persons(g)) {
        Persons_Warning(Persons_Title);
        return;
    }
    // the members of the deleted groups lose their access: ask first
    if (TMessageSink::Current().Message(this,
                                        u'"' + g->Info.Display_Name +
                                            QStringLiteral("\" ve altındaki tüm kayıtlar silinsin mi?"),
                                        QStringLiteral("Uyarı"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TAccessGroups& groups = FMain.Access_Groups();
    bool ok = false;
    TTreeNode* next = nullptr;
    {
        TModelViews::TTreeUpdate update(*tree);
        FMain.Set_Menus_Enabled(false);
        try {
            ok = groups.Delete_Groups(g);
        } catch (...) {
        }
        if (ok) {
            Groups_Changed = true;
            Persons_Changed = true;
            // The next selection is chosen while the node still has its siblings. With children A,
            // B and C, deleting B selects C, deleting C selects B, and deleting A selects B.
            // Deleting an only child selects the parent. A node at the top has no parent, so
            // nothing is chosen for it.
            if (TTreeNode* parent = node->Parent()) {
                if (node->Index() != 0)
                    next = node->getNextSibling() ? node->getNextSibling() : node->getPrevSibling();
                else
                    next = parent->Count() >= 2 ? node->getNextSibling() : parent;
            }
            Clear_Search();
            // The tree node goes first, because its Data points to g and the OnDeletion handlers
            // run during this call. After that no tree node refers to the branch that leaves the
            // model.
            node->Delete();
            groups.Remove_Node(g);
        }
        // the grid's rows may carry nodes of the deleted branch
        Grid_Access_Group_List->FastClear();
        if (next)
            tree->Select(next);
    }
    FMain.Set_Menus_Enabled(true);
    tree->setFocus();
    if (!ok)
        Warn(QStringLiteral("Silme işleminde hata oluştu!\rKayıtların bir kısmı veya tamamı silinemedi"),
             QStringLiteral("Kapı Silme Hatası"));
}

// ---------------------------------------------------------------- door use, persons, door

uint8_t TFormDoors::Auto_Door_Use(const TAccessGroups::TAccessGroup* Entry) const
{
    // A missing entry or an unknown door counts as direction 0, so the caller gets a use in every
    // case.
    const TDoor* door = Entry ? FMain.Doors().Find_Door({TDoors::gtDoor}, Entry->Code_Doors) : nullptr;
    return TAG::TAccessGroupInfo::Door_Using_Of_Direction(door ? door->Direction : 0);
}

// Gives a use to the selected entry, or to all live entries below the selected node. With -1 each
// entry follows its own door, so one call may set different uses; a value from 0 to 4 is given to
// all alike.
void TFormDoors::Set_Door_Using(int Door_Using)
{
    TAccessGroup* g = Access_Of(Tree_Access_Groups_List->Selected());
    if (!Access_Right() || !g || g->Group_Type > TAG::gtDoor)
        return;
    tarnEkran::Kum_Saati();
    const std::vector<TAccessGroup*> list = Entries_Of(g);
    // a failed store shows the uses the panels still get
    struct TOld
    {
        uint8_t Use;
        bool Modified;
    };
    // Taken before any entry changes. It runs parallel to list, so old[I] belongs to list[I] and
    // neither may be altered until the store is over.
    std::vector<TOld> old;
    for (const TAccessGroup* e : list)
        old.push_back({e->Info.Door_Using_Type, e->Modified});
    // Works in both directions: New writes the chosen use, otherwise the remembered use and
    // Modified flag return. Image and grid text are set in the same step, so they follow the entry
    // either way.
    auto set = [&](size_t I, bool New) {
        TAccessGroup* e = list[I];
        // With New set, Door_Using -1 gives the use found from the door and 3 gives 3. Without
        // New, Door_Using is ignored and the old use is taken.
        const uint8_t use = !New ? old[I].Use : Door_Using < 0 ? Auto_Door_Use(e) : uint8_t(Door_Using);
        e->Info.Door_Using_Type = use;
        if (!New)
            e->Modified = old[I].Modified;
        TAG::Set_Node_Image(e->Tree_Node, e->Group_Type, use);
        // The grid shows only part of the entries. A negative row means this one is not among them
        // and there is no cell to update.
        if (const int row = TModelViews::Find_Row(*Grid_Access_Group_List, e->Tree_Node); row >= 0)
            Grid_Access_Group_List->SetCells(2, row, TAG::TAccessGroupInfo::Door_Using_Text(use));
    };
    bool stored = false;
    {
        TModelViews::TTreeUpdate update(*Tree_Access_Groups_List);
        TModelViews::TUpdate grid(*Grid_Access_Group_List);
        stored = Store_Together(list.size(), set, [&](size_t I) { return FMain.Access_Groups().Save_Group(list[I]); });
    }
    Grid_Access_Group_List->viewport()->update();
    Tree_Access_Groups_List->viewport()->update();
    tarnEkran::Normal_Imlec();
    if (!stored)
        tarnMesaj::Kaydedilemedi(this);
}

void TFormDoors::MenuItem_Access_Kisilere_UygulaClick()
{
    if (!Persons_Right(FMain))
        return;
    TTreeNode* sel = Tree_Access_Groups_List->Selected();
    // Group_Of lets the command work from a node inside a group as well. Without an enclosing
    // group there is nothing to apply.
    const TAccessGroup* g = TAG::Group_Of(Access_Of(sel));
    if (!g)
        return;
    FMain.Set_Menus_Enabled(false);
    bool applied = true;
    try {
        // A failure is only noted here. The refresh below has to run in either case, and so does
        // enabling the menus again.
        FMain.Personeller().Update_Group_Access_Doors(g->Code);
    } catch (...) {
        applied = false;
    }
    // The main form may be gone and the persons page may not have been made yet, so both are
    // tested before the page is refreshed.
    if (FForm_Main && FForm_Main->Pages[TFormMain::pkPersons])
        FForm_Main->Pages[TFormMain::pkPersons]->Form_Hazirla();
    // the persons list is filled again as it is shown
    Tree_Persons->Items().Clear();
    // The persons tree has just been emptied, so the group it was filled for must be forgotten
    // before the node is shown again.
    Shown_Group = -1;
    Show_Access_Node(sel);
    FMain.Set_Menus_Enabled(true);
    if (!applied)
        tarnMesaj::Kaydedilemedi(this);
}

void TFormDoors::MenuItem_Access_Kapiya_GitClick()
{
    const TAccessGroup* g = Access_Of(Tree_Access_Groups_List->Selected());
    if (g && g->Group_Type == TAG::gtDoor)
        Select_Door(g->Code_Doors);
}

// ---------------------------------------------------------------- clipboard

void TFormDoors::MenuItem_Access_KesClick() { Take_Access_Node(true); }

void TFormDoors::MenuItem_Access_KopyalaClick() { Take_Access_Node(false); }

// A cut only marks the node; it stays in the tree until the paste moves it. Copied_Door is cleared
// because Access_Paste_Mark would otherwise still prefer the door copied earlier.
void TFormDoors::Take_Access_Node(bool Cut)
{
    TTreeNode* sel = Tree_Access_Groups_List->Selected();
    if (!Access_Right() || !Access_Of(sel))
        return;
    Access_Clipboard = sel;
    Access_Clipboard_Cut = Cut;
    Copied_Door = nullptr;
    MenuItem_Access_Paste_Menu->menuAction()->setData(1);
    MenuItem_Access_Paste_Menu->menuAction()->setVisible(true);
}

void TFormDoors::MenuItem_Access_YapistirClick()
{
    TTreeNode* sel = Tree_Access_Groups_List->Selected();
    if (!Access_Right() || !sel)
        return;
    Groups_Changed = true;
    // Everything is read into locals before the paste. A move deletes the source's tree node and a
    // failed paste reloads the tree, and in both cases OnDeletion clears the clipboard fields in
    // the meantime.
    const int mark = Access_Paste_Mark();
    TTreeNode* clip = Access_Clipboard;
    const bool cut = Access_Clipboard_Cut;
    const TAccessGroup* source = Access_Of(clip);
    // The code is kept as a number because source may no longer exist when the clipboard is
    // restored at the end.
    const int64_t clip_code = source ? source->Code : 0;
    bool done = false;
    try {
        if (mark == 0) {
            done = Paste_Door_Node(Copied_Door);
        } else if (mark == 1 && source) {
            if (Check_Duplicate_Doors(clip, sel)) {
                // told; nothing pasted
            } else if (source->Group_Type == TAG::gtDoor && !cut) {
                // A copied entry is built anew under the target. Cut entries and all other kinds
                // take the way through Move_Access_Node, which handles whole branches.
                done = Paste_Access_Entry(source);
            } else {
                tarnEkran::Kum_Saati();
                done = Move_Access_Node(clip, sel, cut);
                tarnEkran::Normal_Imlec();
            }
        }
    } catch (...) {
        tarnEkran::Normal_Imlec();
    }
    // A door copied on the door tree stays copied, so it can be pasted into several groups one
    // after the other.
    if (mark != 1)
        return;
    // A cut can be pasted once, since the node has now moved. After a plain copy the clipboard
    // stays for further pastes.
    if (done && cut) {
        Access_Clipboard = nullptr;
        Access_Clipboard_Cut = false;
        Copied_Door = nullptr;
    } else if (!done && !Access_Clipboard) {
        // a failed paste reloaded the tree: the node stays in the clipboard
        Access_Clipboard = Node_Of_Code(Tree_Access_Groups_List, clip_code);
        // The cut mark returns only if the node was found again in the reloaded tree; without a
        // node it would have no meaning.
        Access_Clipboard_Cut = cut && Access_Clipboard;
    }
}

void TFormDoors::MenuItem_Access_Saatleri_YapistirClick()
{
    // Only a node of this tree carries weekly times, so a copied door, mark 0, is turned away.
    if (!Access_Right() || Access_Paste_Mark() != 1)
        return;
    Paste_Weekly_Times(Access_Of(Access_Clipboard));
}

// ---------------------------------------------------------------- pastes

bool TFormDoors::Check_Door_Paste(const TDoors::TDoor* Door, const QString& Name, int64_t Door_Code,
                                  bool Check_Duplicate, TAccessGroups::TAccessGroup*& Target)
{
    // Judges a paste onto the selected node in two ways. With Door it looks at a door-tree node by
    // its kind. Without Door it looks at an entry, given by name and door code; outside a group
    // the result is then true with Target null, and Entry_Paste_Target gives the warning.
    Target = nullptr;
    TTreeNode* t = Tree_Access_Groups_List->Selected();
    TAccessGroup* data = Access_Of(t);
    auto refuse = [this](const QString& Text) {
        TMessageSink::Current().Message(FForm_Main ? static_cast<QWidget*>(FForm_Main.data()) : this, Text,
                                        QStringLiteral("Uyarı"), MB_ICONINFORMATION);
        return false;
    };
    if (data && data->Group_Type == TAG::gtPersons)
        return refuse(QStringLiteral("Kişiler klasörü ile sadece personel işlemleri yapılabilir!"));
    const TAccessGroup* group = TAG::Group_Of(data);
    const QString in_group = QStringLiteral(" isimli kapı bu grupta daha önce tanımlanmış!");
    if (Door) {
        // A plan is refused everywhere, a folder needs a group around the target, and a door needs
        // a group that does not hold it yet. Doors inside a folder are not compared here;
        // Paste_Door_Node skips the duplicates while copying.
        switch (Door->Group_Type) {
        case TDoors::gtPlan:
            return refuse(QStringLiteral(
                "Kapılar listesindeki bir plan, geçiş grupları listesine kopyalanamaz/taşınamaz!"));
        case TDoors::gtFolder:
            if (!group)
                return refuse(QStringLiteral("Kapılar listesindeki bir klasörü, geçiş grupları listesinde ancak bir "
                                             "geçiş grubu altına kopyalayabilirsiniz!"));
            break;
        case TDoors::gtDoor:
            if (!group)
                return refuse(QStringLiteral("Kapılar geçiş gruplarının içinde bulunmak zorundadır.\r\"") +
                              (t ? t->Text : QString()) +
                              QStringLiteral("\" isimli hedef klasör bu işlem için uygun değil!"));
            if (Tree_Group_Has_Door(group, Door->Code))
                return refuse(u'"' + Door->Display_Name + u'"' + in_group);
            break;
        default:
            break;
        }
        Target = data;
        return true;
    }
    if (group)
        Target = data;
    // Weekly times go onto an entry that exists already, and it may well be for the same door.
    // Paste_Weekly_Times therefore switches this test off.
    if (Check_Duplicate && Tree_Group_Has_Door(group, Door_Code))
        return refuse(u'"' + Name + u'"' + in_group);
    return true;
}

// Copies a door-tree node with all its children in one transaction. Tree nodes are made along the
// way, so after a failure the tree is loaded again from the database rather than repaired.
bool TFormDoors::Paste_Door_Node(const TDoors::TDoor* Door)
{
    TAccessGroup* target = nullptr;
    if (!Door || !Check_Door_Paste(Door, QString(), 0, true, target) || !target)
        return false;
    // An entry holds nothing, so a paste onto one goes into the node that contains it.
    if (target->Group_Type == TAG::gtDoor && target->Parent)
        target = target->Parent;
    TTarnTreeView* tree = Tree_Access_Groups_List;
    TAccessGroup* made = nullptr;
    bool ok = false;
    {
        TModelViews::TTreeUpdate update(*tree);
        // a door-tree node and its children, skipping doors the group already has
        std::function<TAccessGroup*(const TDoor*, TAccessGroup*)> copy = [&](const TDoor* S, TAccessGroup* Under) {
            // The folder kind and empty name are placeholders that Assign replaces. Afterwards
            // only entries keep a door code, and a group that would land inside another group
            // becomes a folder, as groups do not nest.
            TAccessGroup* g = Store_Node(FMain, Under, TAG::gtFolder, QString(), [&](TAccessGroup* N) {
                N->Assign(*S);
                if (N->Group_Type != TAG::gtDoor)
                    N->Code_Doors = 0;
                if (N->Group_Type == TAG::gtAccessGroup && TAG::Group_Of(Under))
                    N->Group_Type = TAG::gtFolder;
            });
            // Store_Node has swallowed the error. Throwing again ends the outer transaction, so
            // the nodes copied before this one are undone too.
            if (!g)
                throw EDatabaseError(QStringLiteral("Access_Groups"));
            // Must come before the children, which need the Tree_Node of their parent to hang
            // under.
            Add_Tree_Node(tree, Under->Tree_Node, g);
            const TAccessGroup* group = TAG::Group_Of(g);
            // The test sees the group as it stands now, including what this copy has added so far.
            // A door found twice in the source is therefore copied once.
            for (const TDoor* c : S->Children)
                if (c && !Tree_Group_Has_Door(group, c->Code))
                    copy(c, g);
            return g;
        };
        try {
            FMain.Database().InTransaction([&] { made = copy(Door, target); });
            ok = true;
        } catch (...) {
            ok = false;
        }
        if (ok) {
            target->Tree_Node->Expand(false);
            tree->Select(made->Tree_Node);
        }
    }
    if (!ok) {
        // the tree shows what the database holds
        Load_Access_Group_Tree();
        tarnMesaj::Kaydedilemedi(this);
        return false;
    }
    tree->setFocus();
    return true;
}

// Null always means that the user has been told. Either Check_Door_Paste gave its own reason, or
// it passed without a target because no group encloses the selection, and the warning comes from
// here.
TAccessGroups::TAccessGroup* TFormDoors::Entry_Paste_Target(const TAccessGroups::TAccessGroup* Entry,
                                                            bool Check_Duplicate)
{
    TAccessGroup* target = nullptr;
    if (!Entry || !Check_Door_Paste(nullptr, Entry->Info.Display_Name, Entry->Code_Doors, Check_Duplicate, target))
        return nullptr;
    if (!target)
        Warn(No_Group, No_Group_Title);
    return target;
}

bool TFormDoors::Paste_Access_Entry(const TAccessGroups::TAccessGroup* Entry)
{
    TAccessGroup* target = Entry_Paste_Target(Entry, true);
    if (!target)
        return false;
    if (target->Group_Type == TAG::gtDoor && target->Parent)
        target = target->Parent;
    // Looked at after the step up to the parent, so a paste onto an entry is judged by where the
    // entry lies. A group passes, and so does a folder inside one.
    if (target->Group_Type != TAG::gtAccessGroup && !(target->Group_Type == TAG::gtFolder && TAG::Group_Of(target))) {
        Warn(Only_In_Groups);
        return false;
    }
    // Only these fields are carried over. Id and Code stay those of the new node, which makes the
    // copy a row of its own. Info brings the door use and the day and week periods along.
    TAccessGroup* g = Store_Node(FMain, target, Entry->Group_Type, Entry->Info.Display_Name, [&](TAccessGroup* N) {
        N->Code_Devices = Entry->Code_Devices;
        N->Code_Doors = Entry->Code_Doors;
        N->Reader_Num = Entry->Reader_Num;
        N->Relay_Count = Entry->Relay_Count;
        N->Info.Assign(Entry->Info);
    });
    if (!g) {
        Load_Access_Group_Tree();
        tarnMesaj::Kaydedilemedi(this);
        return false;
    }
    Save_New_Access_Node(target->Tree_Node, g);
    return true;
}

bool TFormDoors::Paste_Weekly_Times(const TAccessGroups::TAccessGroup* Entry)
{
    TAccessGroup* target = Entry_Paste_Target(Entry, false);
    if (!target)
        return false;
    // A copy of the values before the paste, used to put the entry back if the save fails.
    TAG::TAccessGroupInfo before;
    before.Assign(target->Info);
    // Assigning the week periods would bring the source's zone number along, so the target's own
    // is kept and set again. With source zone 7 and target zone 12, the target ends with the new
    // times and still zone 12.
    const int32_t zone = target->Info.Week_Periods.Zone_No;
    target->Info.Day_Periods.Assign(Entry->Info.Day_Periods);
    target->Info.Week_Periods.Assign(Entry->Info.Week_Periods);
    target->Info.Week_Periods.Zone_No = zone;
    bool saved = false;
    try {
        saved = FMain.Access_Groups().Save_Group(target);
    } catch (...) {
    }
    if (!saved) {
        // the entry keeps what the table holds
        target->Info.Day_Periods.Assign(before.Day_Periods);
        target->Info.Week_Periods.Assign(before.Week_Periods);
        Warn(QStringLiteral("Haftalık geçiş saatleri kaydedilemedi!"));
    }
    // The panels are filled again in both cases: with the pasted times after a save, with the old
    // ones after a failure.
    Show_Access_Node(Tree_Access_Groups_List->Selected());
    return saved;
}

// ---------------------------------------------------------------- moves and drops

void TFormDoors::Tree_Access_Groups_ListDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node)
{
    TTarnTreeView* tree = Tree_Access_Groups_List;
    if (!Access_Right() || !Source || !Src_Node || !Dst_Node)
        return;
    if (Source == Tree_Door_List) {
        // a door-tree node is copied there and pasted here
        MenuItem_KopyalaClick();
        // Names the dragged node explicitly, after the copy command has run. The target is then
        // selected because the paste command reads its destination from Selected().
        Copied_Door = Door_Of(Src_Node);
        tree->Select(Dst_Node);
        // Lets the pending work of the new selection finish before the paste starts from it.
        QCoreApplication::processEvents();
        MenuItem_Access_YapistirClick();
    } else if (Source == tree) {
        // A drop within this tree always moves and never copies. As in the paste command, the
        // check for doors used twice comes first.
        if (!Check_Duplicate_Doors(Src_Node, Dst_Node))
            Move_Access_Node(Src_Node, Dst_Node, true);
    }
    Tree_Door_List->viewport()->update();
    tree->viewport()->update();
}

// Decides whether Source may land on Target and how: Mode 3 makes it the first child, 4 places it
// before the target. Mode counts only when the result is true. The aim is that entries stay inside
// a group and groups do not nest.
bool TFormDoors::Check_Access_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const
{
    const TAccessGroup* s = Access_Of(Source);
    const TAccessGroup* t = Access_Of(Target);
    if (!s || !t || s == t)
        return false;
    if (Is_Persons(s)) {
        Persons_Warning(Persons_Title);
        return false;
    }
    // what the source holds below it
    bool holds_entry = false, holds_group = false;
    // False on every visit, so the walk covers the whole branch and both flags are complete.
    TModelTree::Walk(s->Children, [&](TAccessGroup* n) {
        holds_entry = holds_entry || n->Group_Type == TAG::gtDoor;
        holds_group = holds_group || n->Group_Type == TAG::gtAccessGroup;
        return false;
    });
    const bool s_group = s->Group_Type == TAG::gtAccessGroup;
    const bool no_group = !s_group && !holds_group;
    // True for a branch whose entries have no group of their own around them. A folder with one
    // door entry may not go directly under a plan, whereas an empty folder or one holding a group
    // with that door may.
    const bool bare_entries = holds_entry && !holds_group;
    constexpr int first_child = 3, before = 4;
    // Plans stay at the top level, so a plan can only be reordered among other plans.
    if (s->Group_Type == TAG::gtPlan) {
        Mode = before;
        return t->Group_Type == TAG::gtPlan;
    }
    switch (t->Group_Type) {
    case TAG::gtPlan:
        Mode = first_child;
        return s_group || (s->Group_Type == TAG::gtFolder && !bare_entries);
    case TAG::gtFolder:
        Mode = first_child;
        // Inside a group the folder takes anything that brings no further group. Outside, the rule
        // is turned round: groups are welcome, while entries without a group are refused.
        if (TAG::Group_Of(t->Parent))
            return no_group;
        return s_group || (s->Group_Type != TAG::gtDoor && !bare_entries);
    case TAG::gtAccessGroup:
        // A group dropped on a group, or a branch containing one, is placed beside it to avoid
        // nesting. Other nodes go into it.
        Mode = s_group || holds_group ? before : first_child;
        return true;
    case TAG::gtDoor:
        // An entry cannot hold the source, so the source goes before it, into the same group or
        // folder.
        Mode = before;
        return no_group;
    default:
        return false;
    }
}

// A copy that goes under another parent keeps its name. Beside its source, "Depo" first becomes
// "Depo - Kopya". The next copy finds one such label and becomes "Depo - Kopya (1)". The count
// runs over the labels of the whole tree.
QString TFormDoors::Access_Copy_Name(const TAccessGroups::TAccessGroup* Source, bool Same_Parent) const
{
    if (!Source)
        return QString();
    const QString& name = Source->Info.Display_Name;
    if (!Same_Parent)
        return name;
    const QString mark = QStringLiteral(" - Kopya");
    int n = 0;
    Tree_Access_Groups_List->Items().ForEach([&](TTreeNode* t) {
        if (t->Text.contains(name) && t->Text.contains(mark))
            ++n;
    });
    return n == 0 ? name + mark : name + mark + QStringLiteral(" (%1)").arg(n);
}

// Moves or copies a branch in three steps: Check_Access_Drop settles the place, CopyTo makes the
// tree nodes, then Move_Node changes the model while its callbacks save. Since the tree changes
// first, a failure in the last step ends in a reload.
bool TFormDoors::Move_Access_Node(TTreeNode* Source, TTreeNode* Target, bool Move)
{
    // Raised for the whole operation, so every way out has to lower it again.
    Access_Copying = !Move;
    int mode = 0;
    if (!Check_Access_Drop(Source, Target, mode)) {
        Access_Copying = false;
        return false;
    }
    Groups_Changed = true;
    TTarnTreeView* tree = Tree_Access_Groups_List;
    TAccessGroups& groups = FMain.Access_Groups();
    TAccessGroup* source = Access_Of(Source);
    TAccessGroup* target = Access_Of(Target);
    TAccessGroup* made = nullptr;
    bool ok = false;
    {
        TModelViews::TTreeUpdate update(*tree);
        // Null means that no tree node was made. Nothing has been stored by then, so leaving needs
        // no reload.
        TTreeNode* copy = tree->CopyTo(Source, Target, TNodeAttachMode(mode));
        if (!copy) {
            Access_Copying = false;
            return false;
        }
        // Source must not be used after this. The model node was taken from it above, and if
        // Source was in the clipboard, OnDeletion has just cleared that as well.
        if (Move)
            Source->Delete();
        // Every save of the move or copy stands or falls together.
        try {
            FMain.Database().InTransaction([&] {
                QString error;
                // Saves each node handed over by Move_Node. A moved node keeps its identity and is
                // just stored; a copied one gets its name and a new identity first. A false result
                // from the save becomes a throw, which ends the transaction.
                auto created = [&](TAccessGroup* From, TAccessGroup* New_Node, bool Moving) {
                    if (!Moving) {
                        // a copy is a new row; an entry keeps its door
                        New_Node->Info.Display_Name = Access_Copy_Name(From, From->Parent == New_Node->Parent);
                        if (New_Node->Tree_Node)
                            New_Node->Tree_Node->Text = New_Node->Info.Display_Name;
                        // With the source's Id and Code left in place, the save would write to the
                        // source's row instead of making a new one.
                        New_Node->Id = -1;
                        New_Node->Code = 0;
                    }
                    if (!groups.Save_Group(New_Node))
                        throw EDatabaseError(QStringLiteral("Access_Groups"));
                    // Set after the save, as in Store_Node, because the group code of a new row is
                    // taken from the stored node.
                    New_Node->Info.Week_Periods.Zone_No = New_Node->Access_Group_Code;
                    if (New_Node->Tree_Node)
                        TAG::Set_Node_Image(New_Node->Tree_Node, New_Node->Group_Type, New_Node->Info.Door_Using_Type);
                };
                auto renumbered = [&](TAccessGroup* Node, bool) { groups.Save_Item_No(Node); };
                // Failure can show in two ways, as a null result or as an error text, and either
                // one has to break the transaction.
                made = groups.Move_Node(copy, source, target, mode, Move, {}, created, renumbered, &error);
                if (!made || !error.isEmpty())
                    throw EDatabaseError(error);
            });
            ok = true;
        } catch (...) {
            ok = false;
        }
        if (ok && made->Tree_Node)
            tree->Select(made->Tree_Node);
    }
    if (!ok) {
        // the tree shows what the database holds
        Load_Access_Group_Tree();
        tarnMesaj::Kaydedilemedi(this);
    }
    Clear_Search();
    Access_Copying = false;
    return ok;
}

// True means stop: the user has been told which doors are in the way. One such door holds back the
// whole branch, so of five entries with one already in use, none is pasted.
bool TFormDoors::Check_Duplicate_Doors(TTreeNode* Source, TTreeNode* Target)
{
    TAccessGroup* s = Access_Of(Source);
    TAccessGroup* t = Access_Of(Target);
    // A group dropped on a group is placed beside it, so their doors do not come together and need
    // no comparison.
    if (!s || !t || (s->Group_Type == TAG::gtAccessGroup && t->Group_Type == TAG::gtAccessGroup))
        return false;
    const TAccessGroup* target_group = TAG::Group_Of(t);
    // Outside a group there is nothing to compare with, and a move within one group leaves its set
    // of doors as it was.
    if (!target_group || target_group == TAG::Group_Of(s))
        return false;
    QStringList used;
    // All clashes are collected first, so a single message names them together. If the source is
    // an entry, Entries_Of gives just that one.
    for (const TAccessGroup* e : Entries_Of(s))
        if (Tree_Group_Has_Door(target_group, e->Code_Doors))
            used << e->Info.Display_Name;
    if (used.isEmpty())
        return false;
    TMessageSink::Current().Message(this,
                                    QStringLiteral("Aşağıdaki kapılar, ") + target_group->Info.Display_Name +
                                        QStringLiteral(" içinde kullanılıyor!\r") + used.join(QStringLiteral(", ")),
                                    QString(), MB_ICONINFORMATION);
    return true;
}
