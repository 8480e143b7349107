// The persons page's access group and door rights of a person or vehicle group: the
// access-group combo, the door grid with its editors and pickers, row copy and paste,
// equalising door lists with the access group and the jump to the group on the doors page.

#include "app/TFormPersons.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/tarnEkran.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

using TAG = TAccessGroups;
using TEntry = TAccessGroups::TAccessGroup;
using TOwnEntry = TAccessGroups::TAccessGroupDoor;
using TInfo = TAccessGroups::TAccessGroupInfo;
using TP = TPersoneller;
using TDG = TDoorRightsGrid;

} // namespace

// ---------------------------------------------------------------- wiring

void TFormPersons::Build_Door_Rights()
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    // F2 and Enter open the time limit
    Door_Rights = new TDoorRightsGrid(FMain, g, TDG::colTimeLimited);
    // The node is looked up from the tree's selection at each call, so the grid follows a new
    // selection or a reloaded tree without being wired again.
    Door_Rights->Node = [this] { return Person_Of(Tree_Persons->Selected()); };
    Door_Rights->Edit_Right = [this] { return Edit_Right(); };
    // An edit in the grid changes the node in memory. This callback offers the Save button and
    // flags the page as changed; it writes nothing to the database.
    Door_Rights->Entry_Changed = [this] {
        Btn_Save_Person->setEnabled(true);
        Persons_Changed = true;
    };
    // Keys pass through the page first: its handler takes Ctrl+C and Ctrl+V for the row copy and
    // hands the rest back to Door_Rights->KeyDown.
    Door_Rights->Key_Down = [this](uint16_t& Key, TShiftState Shift) { Grid_Person_Access_Group_Door_ListKeyDown(Key, Shift); };
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Door_List->popup(Grid_Person_Access_Group_Door_List->mapToGlobal(P)); });
    // Both items share one handler, which tells copy from paste by comparing the item passed as
    // Sender.
    for (QAction* item : {MenuItem_Copy_Grid_Person_Access_Group_Door_List, MenuItem_Paste_Grid_Person_Access_Group_Door_List})
        connect(item, &QAction::triggered, this, [this, item] { MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(item); });
    Combo_Gecis_Grubu->OnSelect = [this](QObject*) { Combo_Gecis_GrubuSelect(); };
    connect(Btn_Kapilari_Esitle, &QToolButton::clicked, this, [this] { MenuItem_Kapilari_EsitleClick(); });
}

// ---------------------------------------------------------------- access group

void TFormPersons::Load_Access_Group_Combo()
{
    TDG::Load_Groups(FMain.Access_Groups(), Combo_Gecis_Grubu);
    // As loaded, no entry is chosen: a reload never changes the shown node.
    Combo_Gecis_Grubu->setCurrentIndex(-1);
    Combo_Gecis_GrubuSelect();
}

// Shows the group of Node without changing the node: the combo entry is derived from its group
// code and the grid is filled for that entry. A null node uses entry 0, the one that turns the
// label red.
void TFormPersons::Show_Access_Group(TPersoneller::TPersonel* Node)
{
    const int index = Node ? TDG::Entry_Of_Group(Combo_Gecis_Grubu, Node->Code_Access_Groups) : 0;
    QFont f = Label_Access_Group->font();
    f.setBold(true);
    Label_Access_Group->setFont(f);
    QPalette p = Label_Access_Group->palette();
    // The normal colour comes from the page's palette, not the label's, because the label may
    // still carry the red set for the node shown before.
    p.setColor(QPalette::WindowText, index == 0 ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    Label_Access_Group->setPalette(p);
    Combo_Gecis_Grubu->setCurrentIndex(index);
    Door_Rights->Fill(Node, TDG::Group_Of_Entry(FMain.Access_Groups(), Combo_Gecis_Grubu, index));
}

// Takes the chosen entry into the selected node and refills the grid from it. The change stays in
// memory until the person is saved.
void TFormPersons::Combo_Gecis_GrubuSelect()
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    const int index = Combo_Gecis_Grubu->currentIndex();
    // Index -1 is what Load_Access_Group_Combo leaves after a reload. Without this test a reload
    // would write group code 0 into the selected node.
    if (!node || index < 0)
        return;
    // Without the edit right the combo goes back to the group stored on the node, so the refused
    // choice does not stay on screen.
    if (!Edit_Right()) {
        Show_Access_Group(node);
        return;
    }
    Btn_Save_Person->setEnabled(true);
    Persons_Changed = true;
    TEntry* group = TDG::Group_Of_Entry(FMain.Access_Groups(), Combo_Gecis_Grubu, index);
    // An entry without a group is stored as code 0, which the tree's menu and balloon read as
    // having no access group.
    node->Code_Access_Groups = group ? group->Code : 0;
    // The former value of Loading is put back rather than false, so a call made while something
    // else is loading does not end that state early.
    const bool loading = Loading;
    Loading = true;
    Door_Rights->Fill(node, group);
    Loading = loading;
}

// ---------------------------------------------------------------- the grid

void TFormPersons::Door_Entry_Changed()
{
    // A paste writes its cells by code, so the grid's own changed flag is raised here before the
    // callback that enables Save.
    Grid_Person_Access_Group_Door_List->Set_Changed(true);
    Door_Rights->Entry_Changed();
}

void TFormPersons::Grid_Person_Access_Group_Door_ListDblClick() { Door_Rights->DblClick(); }

void TFormPersons::Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    if ((Shift & ssCtrl) && (Key == 'C' || Key == 'V')) {
        const bool copy = Key == 'C';
        // The key is zeroed to mark it as used. Which of the two it was must be read before that.
        Key = 0;
        MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(copy ? MenuItem_Copy_Grid_Person_Access_Group_Door_List
                                                                   : MenuItem_Paste_Grid_Person_Access_Group_Door_List);
        return;
    }
    Door_Rights->KeyDown(Key, Shift);
}

void TFormPersons::Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    Door_Rights->GridShowControl(Control, Col, Row, Show);
}

void TFormPersons::Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row, QString& Value)
{
    Door_Rights->GridChanged(Control, Col, Row, Value);
}

void TFormPersons::Grid_Person_Access_Group_Door_ListGridChangedApply() { Door_Rights->GridChangedApply(); }

// ---------------------------------------------------------------- copy and paste

void TFormPersons::MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(QObject* Sender)
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    // The grid must be editable for copying as well as pasting, since this test comes before the
    // two are told apart.
    if (!Door_Rights->Editable())
        return;
    const int row = g->Row();
    TOwnEntry* own = Door_Rights->Own_Door_Entry(row);
    if (Sender == MenuItem_Copy_Grid_Person_Access_Group_Door_List) {
        // The earlier copy is dropped first. Copying a row without an own entry therefore leaves
        // nothing to paste, instead of an older row the user no longer has in mind.
        Copied_Door.reset();
        if (own) {
            // The copy is an entry of its own, so it can still be pasted after another person is
            // selected or the source row is edited.
            Copied_Door = std::make_unique<TOwnEntry>();
            Copied_Door->Assign(*own);
        }
        return;
    }
    if (!Copied_Door || !own)
        return;
    // Everything but the door's own usage.
    const TInfo& from = Copied_Door->Info;
    // This refers to the entry inside the node, so the assignments below change the node at once.
    // The cells are rewritten afterwards to match.
    TInfo& to = own->Info;
    to.Time_Limited = from.Time_Limited;
    to.Daily_Access_Number = from.Daily_Access_Number;
    to.LifeTime_Begin = from.LifeTime_Begin;
    to.LifeTime_End = from.LifeTime_End;
    to.LifeTime_Access_Number = from.LifeTime_Access_Number;
    to.Using_Relays = from.Using_Relays;
    to.Day_Periods.Assign(from.Day_Periods);
    to.Week_Periods.Assign(from.Week_Periods);
    to.Access_Days.Assign(from.Access_Days);

    // Relay count and device come from the row pasted into, not from the copied one, because the
    // relay text has to fit the door it is shown for.
    const TEntry* entry = g->RowObjectAs<TEntry>(row);
    QString relays;
    to.Show_Relays(entry->Relay_Count, nullptr, relays, FMain.Devices().Find_Device(entry->Code_Devices));
    g->SetCells(TDG::colTimeLimited, row, TDG::Number_Text(to.Time_Limited));
    g->SetCells(TDG::colDaily, row, TDG::Number_Text(to.Daily_Access_Number));
    g->SetCells(TDG::colBegin, row, TDG::LifeTime_Text(to.LifeTime_Begin));
    g->SetCells(TDG::colEnd, row, TDG::LifeTime_Text(to.LifeTime_End));
    g->SetCells(TDG::colLifeTimeNumber, row, TDG::Number_Text(to.LifeTime_Access_Number));
    g->SetCells(TDG::colDays, row, to.Access_Days.ToString(false, false, false));
    g->SetCells(TDG::colPeriods, row, to.Day_Periods.ToString());
    g->SetCells(TDG::colRelays, row, relays);
    Door_Entry_Changed();
    // repeated pastes fill the rows downwards
    g->SetColRow(TDG::colUsing, row + 1);
}

// ---------------------------------------------------------------- equalising and the jump

void TFormPersons::MenuItem_Kapilari_EsitleClick()
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    if (!node || !Edit_Right())
        return;
    TAccessGroups& access = FMain.Access_Groups();
    TP& persons = FMain.Personeller();
    // A single person or vehicle group is equalised in memory and waits for Save. An organisation
    // or folder goes on below, where its members are saved straight away.
    if (node->Group_Type == TP::gtPerson || node->Group_Type == TP::gtVehicleGroup) {
        // The group is the one shown in the combo. An entry without a group leaves the node's door
        // list as it is.
        TEntry* group = TDG::Group_Of_Entry(access, Combo_Gecis_Grubu, Combo_Gecis_Grubu->currentIndex());
        if (!group)
            return;
        TDG::Door_List_Of(access.Groups, group->Code, node->Access_Door_List);
        const bool loading = Loading;
        Loading = true;
        Door_Rights->Fill(node, group);
        Loading = loading;
        Btn_Save_Person->setEnabled(true);
        Persons_Changed = true;
        return;
    }
    // The code is kept because the node pointer may be stale after the events processed in the
    // loop.
    const int64_t code = node->Code;
    tarnEkran::Kum_Saati();
    TP::TPersonelListesi members;
    TP::Get_Node_List(&persons.Root, &members, {TP::gtPerson, TP::gtVehicleGroup}, code);
    TAG::TAccessGroupList groups;
    TAG::Get_Node_List(&access.Groups, &groups, {TAG::gtAccessGroup}, 0);
    bool saved = false;
    for (TP::TPersonel* m : members) {
        // A member whose group code matches no listed access group keeps its door list and is not
        // saved.
        const bool grouped = std::any_of(groups.begin(), groups.end(),
                                         [m](const TEntry* g) { return g && g->Code == m->Code_Access_Groups; });
        if (!grouped)
            continue;
        TDG::Door_List_Of(access.Groups, m->Code_Access_Groups, m->Access_Door_List);
        // Save_Person stands before the || on purpose: the other way round, the first success
        // would short-circuit the saves of the members after it.
        saved = persons.Save_Person(m, false) || saved;
        QCoreApplication::processEvents();
    }
    // The live nodes take their lists from the rows; the node is found again, as the
    // events processed meanwhile may have reloaded the tree.
    TP::TPersonel* live = nullptr;
    // The type is tested along with the code, so a person or vehicle group that has the same code
    // is not mistaken for the branch.
    TModelTree::Walk(persons.Root, [&](TP::TPersonel* n) {
        if (n->Code == code && (n->Group_Type == TP::gtOrganizasyon || n->Group_Type == TP::gtFolder))
            live = n;
        return live != nullptr;
    });
    if (live)
        persons.Load_Access_Doors(&live->Children);
    // the other pages learn of the saved door lists
    if (saved)
        Persons_Changed = true;
    tarnEkran::Normal_Imlec();
}

// Finds the same person or vehicle group in the doors page's own tree, by code and type, since the
// tree nodes of this page do not exist there.
void TFormPersons::MenuItem_Go_To_Access_GroupClick()
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    if (!node || (node->Group_Type != TP::gtPerson && node->Group_Type != TP::gtVehicleGroup) || !FForm_Main)
        return;
    auto* doors = dynamic_cast<TFormDoors*>(FForm_Main->Pages[TFormMain::pkDoors]);
    if (!doors)
        return;
    tarnEkran::Kum_Saati();
    const int64_t code = node->Code;
    const uint8_t kind = node->Group_Type;
    TTarnTreeView* tree = doors->Tree_Persons;
    // A doors page not filled yet is loaded here, before it is shown, as the search below needs
    // its nodes.
    if (tree->Items().Count() == 0) {
        doors->Load_Access_Group_Tree();
        doors->Load_Person_List();
        TP::Mark_Access_Group_Members(tree->Items(), 0);
    }
    // When the page cannot be shown the jump ends here, and the hourglass set above has to be
    // taken back first.
    if (!FForm_Main->Sayfa_Goster(TFormMain::pkDoors)) {
        tarnEkran::Normal_Imlec();
        return;
    }
    TTreeNode* found = nullptr;
    tree->Items().ForEach([&](TTreeNode* t) {
        // ForEach runs through to the last node, so once a match is found the person is read as
        // null and the first match stays.
        const TP::TPersonel* p = found ? nullptr : static_cast<const TP::TPersonel*>(t->Data);
        if (p && p->Code == code && p->Group_Type == kind)
            found = t;
    });
    if (found) {
        // The access group is selected before the person, so the page already shows the right
        // group when the node gets the selection and the focus.
        doors->Select_Group_Persons_Node(static_cast<const TP::TPersonel*>(found->Data)->Code_Access_Groups);
        tree->Select(found);
        found->MakeVisible();
        tree->setFocus();
    }
    tarnEkran::Normal_Imlec();
}
