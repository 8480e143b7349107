// The persons page's access group and door rights of a person or vehicle group: the
// access-group combo, the door grid with its editors and pickers, row copy and paste,
// equalising door lists with the access group and the jump to the group on the doors page.

#include "app/TFormPersons.h"

#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TStringList.h"
#include "core/TModalRunner.h"
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "platform/TKeyAdapter.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

using TAG = TAccessGroups;
using TEntry = TAccessGroups::TAccessGroup;
using TOwnEntry = TAccessGroups::TAccessGroupDoor;
using TInfo = TAccessGroups::TAccessGroupInfo;
using TP = TPersoneller;

enum : int {
    colDoor = 1,
    colUsing = 2,
    colTimeLimited = 3,
    colDaily = 4,
    colBegin = 5,
    colEnd = 6,
    colLifeTimeNumber = 7,
    colDays = 8,
    colPeriods = 9,
    colRelays = 10,
};

// The grid's owner sees its keys before the grid does (F2 and Enter open an editor while
// the grid selects whole rows); a zeroed key goes no further.
class TKeyPreview : public QObject
{
public:
    TKeyPreview(QObject* Parent, std::function<void(uint16_t&, TShiftState)> Key_Down)
        : QObject(Parent), FKey_Down(std::move(Key_Down))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        const auto* k = static_cast<QKeyEvent*>(Event);
        uint16_t key = TKeyAdapter::VirtualKey(*k);
        if (key == 0)
            return false;
        FKey_Down(key, TKeyAdapter::ShiftState(k->modifiers()));
        return key == 0;
    }

private:
    std::function<void(uint16_t&, TShiftState)> FKey_Down;
};

QString Number_Text(int32_t Value) { return Value == 0 ? QString() : QString::number(Value); }

QString LifeTime_Text(int32_t Minutes)
{
    static const TDefaultDateTime dates;
    return dates.ToText(tarnZaman::MinToDateTime(Minutes, false), QString());
}

// Minutes from year 0 of a typed date; a year past what the stored field holds keeps the field's largest.
int32_t LifeTime_Of(const QString& Text)
{
    static const TDefaultDateTime dates;
    return int32_t(std::clamp<int64_t>(dates.TextToMinute(Text), 0, std::numeric_limits<int32_t>::max()));
}

int32_t Int_Of(const QString& Text)
{
    return int32_t(std::clamp<int64_t>(tarnMath::Str_Int(tarnStr::Trim(Text), 0), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------- wiring

void TFormPersons::Build_Door_Rights()
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    const struct {
        int Col;
        TColumnCellDataType Type;
        int Size;
    } editors[] = {
        {colDoor, cdtNone, 0},          {colUsing, cdtComboBox, 0},    {colTimeLimited, cdtNumber, 9},
        {colDaily, cdtNumber, 9},       {colBegin, cdtDateHrMn, 0},    {colEnd, cdtDateHrMn, 0},
        {colLifeTimeNumber, cdtNumber, 9}, {colDays, cdtButton, 0},    {colPeriods, cdtButton, 0},
        {colRelays, cdtButton, 0},
    };
    for (const auto& e : editors) {
        auto& cell = g->GridColumns()[e.Col].Properties.CellProperties;
        cell.SetDataType(e.Type);
        cell.SetInputSize(e.Size);
    }
    g->AddControls();
    // the row-number column holds no numbers here: the door columns take its room
    g->SetColWidths(0, 12);
    g->Set_Editable(false, colDoor);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Door_List->popup(Grid_Person_Access_Group_Door_List->mapToGlobal(P)); });
    g->installEventFilter(
        new TKeyPreview(g, [this](uint16_t& Key, TShiftState Shift) { Grid_Person_Access_Group_Door_ListKeyDown(Key, Shift); }));
    g->OnDblClick = [this](QObject*) { Grid_Person_Access_Group_Door_ListDblClick(); };
    g->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool& Show) {
        Grid_Person_Access_Group_Door_ListGridShowControl(Control, Col, Row, Show);
    };
    g->OnGridChanged = [this](QObject*, QWidget* Control, int Col, int Row, QString& Value) {
        Grid_Person_Access_Group_Door_ListGridChanged(Control, Col, Row, Value);
    };
    g->OnGridChangedApply = [this](QObject*, int) { Grid_Person_Access_Group_Door_List->Set_Changed(false); };
    // The grid is read-only again on another row and when the focus leaves it.
    g->OnGridSelectRow = [this](QObject*, int, int) {
        Grid_Person_Access_Group_Door_List->Set_Editable(false, Grid_Person_Access_Group_Door_List->Col());
    };
    g->OnExit = [this](QObject*) {
        Grid_Person_Access_Group_Door_List->Set_Editable(false, Grid_Person_Access_Group_Door_List->Col());
    };
    for (QAction* item : {MenuItem_Copy_Grid_Person_Access_Group_Door_List, MenuItem_Paste_Grid_Person_Access_Group_Door_List})
        connect(item, &QAction::triggered, this, [this, item] { MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(item); });
    Combo_Gecis_Grubu->OnSelect = [this](QObject*) { Combo_Gecis_GrubuSelect(); };
    connect(Btn_Kapilari_Esitle, &QToolButton::clicked, this, [this] { MenuItem_Kapilari_EsitleClick(); });
}

bool TFormPersons::Door_Rights_Editable() const { return Edit_Right() && FMain.Access_Groups().Groups.Count() > 0; }

// ---------------------------------------------------------------- access group

void TFormPersons::Load_Access_Group_Combo()
{
    TStringList groups;
    FMain.Access_Groups().Fill_Door_Rights(&groups, TAG::gtAccessGroup, nullptr, nullptr);
    Combo_Gecis_Grubu->clear();
    // The entries carry the group's code, looked up when used: the doors page may reload its tree.
    Combo_Gecis_Grubu->addItem(QString(), QVariant());
    for (int i = 0; i < groups.Count(); ++i)
        Combo_Gecis_Grubu->addItem(groups.Strings(i), qlonglong(groups.ObjectAs<TEntry>(i)->Code));
    // As loaded, no entry is chosen: a reload never changes the shown node.
    Combo_Gecis_Grubu->setCurrentIndex(-1);
    Combo_Gecis_GrubuSelect();
}

namespace {

TEntry* Group_Of_Entry(TMainClass& Main, const TMyComboBox* Combo, int Index)
{
    if (Index < 1 || Index >= Combo->count())
        return nullptr;
    return Main.Access_Groups().Find_Group(Combo->itemData(Index).toLongLong());
}

} // namespace

void TFormPersons::Show_Access_Group(TPersoneller::TPersonel* Node)
{
    int index = 0;
    for (int i = 1; Node && i < Combo_Gecis_Grubu->count(); ++i)
        if (Combo_Gecis_Grubu->itemData(i).toLongLong() == Node->Code_Access_Groups) {
            index = i;
            break;
        }
    QFont f = Label_Access_Group->font();
    f.setBold(true);
    Label_Access_Group->setFont(f);
    QPalette p = Label_Access_Group->palette();
    p.setColor(QPalette::WindowText, index == 0 ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    Label_Access_Group->setPalette(p);
    Combo_Gecis_Grubu->setCurrentIndex(index);
    Fill_Door_Grid(Node, Group_Of_Entry(FMain, Combo_Gecis_Grubu, index));
}

void TFormPersons::Fill_Door_Grid(TPersoneller::TPersonel* Node, TAccessGroups::TAccessGroup* Group)
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    // new rows are never being edited
    g->Set_Editable(false, g->Col());
    if (!Node || !Group) {
        g->SetRowCount(g->FixedRows() + 1);
        g->Clear(false, 0);
        return;
    }
    // The person's list keeps only its own entries: the fill's copies of the group's
    // entries stay out of it until the doors are equalised.
    TAG::TAccessGroupDoorList& own = Node->Access_Door_List;
    const int kept = own.Count();
    FMain.Access_Groups().Fill_Door_Rights(g, TAG::gtDoor, &own, &Group->Children);
    while (own.Count() > kept)
        own.Delete(own.Count() - 1);
}

void TFormPersons::Combo_Gecis_GrubuSelect()
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    const int index = Combo_Gecis_Grubu->currentIndex();
    if (!node || index < 0)
        return;
    if (!Edit_Right()) {
        Show_Access_Group(node);
        return;
    }
    Btn_Save_Person->setEnabled(true);
    Persons_Changed = true;
    TEntry* group = Group_Of_Entry(FMain, Combo_Gecis_Grubu, index);
    node->Code_Access_Groups = group ? group->Code : 0;
    const bool loading = Loading;
    Loading = true;
    Fill_Door_Grid(node, group);
    Loading = loading;
}

// ---------------------------------------------------------------- the grid

TAccessGroups::TAccessGroupDoor* TFormPersons::Own_Door_Entry(int Row) const
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    const TEntry* entry = Grid_Person_Access_Group_Door_List->RowObjectAs<TEntry>(Row);
    return node && entry ? TAG::Find_Group_Door(&node->Access_Door_List, entry->Code) : nullptr;
}

void TFormPersons::Door_Entry_Changed()
{
    Grid_Person_Access_Group_Door_List->Set_Changed(true);
    Btn_Save_Person->setEnabled(true);
    Persons_Changed = true;
}

void TFormPersons::Grid_Person_Access_Group_Door_ListDblClick()
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    if (!Door_Rights_Editable()) {
        g->Set_Editable(false, g->Col());
        return;
    }
    g->Set_Editable(true, g->Col());
    g->ShowColumnControl();
}

void TFormPersons::Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    if ((Shift & ssCtrl) && (Key == 'C' || Key == 'V')) {
        const bool copy = Key == 'C';
        Key = 0;
        MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(copy ? MenuItem_Copy_Grid_Person_Access_Group_Door_List
                                                                   : MenuItem_Paste_Grid_Person_Access_Group_Door_List);
        return;
    }
    if (Key != VK_F2 && Key != VK_RETURN)
        return;
    if (!Door_Rights_Editable()) {
        Key = 0;
        g->Set_Editable(false, g->Col());
        return;
    }
    if (g->Editable())
        return;
    Key = 0;
    g->Set_Editable(true, colTimeLimited);
    g->ShowColumnControl();
}

void TFormPersons::Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    if (Col == colUsing) {
        if (auto* box = qobject_cast<QComboBox*>(Control)) {
            box->clear();
            for (int v = 0; v <= 4; ++v)
                box->addItem(TInfo::Door_Using_Text(v), v);
            box->setCurrentIndex(-1);
        }
        return;
    }
    if (Col != colDays && Col != colPeriods && Col != colRelays)
        return;
    // The pickers stand in for the grid's own editor.
    Show = false;
    TOwnEntry* own = Own_Door_Entry(Row);
    const TEntry* entry = g->RowObjectAs<TEntry>(Row);
    if (!own || !entry)
        return;
    TInfo& info = own->Info;
    QString text;
    if (Col == colDays) {
        TFormDoorAccessDays* picker = TFormDoorAccessDays::Form();
        if (!picker)
            return;
        picker->Gunleri_Yukle(info.Access_Days);
        if (TModalRunner::Execute(*picker) != QDialog::Accepted)
            return;
        picker->Gunleri_Al(info.Access_Days);
        text = info.Access_Days.ToString(false, false, false);
    } else if (Col == colPeriods) {
        TFormDoorInputTimeZones* picker = TFormDoorInputTimeZones::Form();
        if (!picker)
            return;
        picker->Saatleri_Yukle(info.Day_Periods);
        if (TModalRunner::Execute(*picker) != QDialog::Accepted)
            return;
        picker->Saatleri_Al(info.Day_Periods);
        text = info.Day_Periods.ToString();
    } else {
        TFormDoorSelectRelays* picker = TFormDoorSelectRelays::Form();
        if (!picker)
            return;
        const TDevice* device = FMain.Devices().Find_Device(entry->Code_Devices);
        TListItems& items = picker->ListView_Relay_List->Items();
        // without its panel the row has no relays: the last caller's items must not be read back
        items.Clear();
        info.Show_Relays(entry->Relay_Count, &items, text, device);
        if (TModalRunner::Execute(*picker) != QDialog::Accepted)
            return;
        info.Read_Relays(&items);
        info.Show_Relays(entry->Relay_Count, nullptr, text, device);
    }
    g->SetCells(Col, Row, text);
    Door_Entry_Changed();
}

void TFormPersons::Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row, QString& Value)
{
    TOwnEntry* own = Own_Door_Entry(Row);
    if (!own || Col < colUsing || Col > colLifeTimeNumber)
        return;
    TInfo& info = own->Info;
    switch (Col) {
    case colUsing: {
        auto* box = qobject_cast<QComboBox*>(Control);
        const int index = box ? box->currentIndex() : -1;
        info.Door_Using_Type = uint8_t(index >= 0 ? box->itemData(index).toInt() : 0);
        if (box)
            box->setCurrentIndex(-1);
        break;
    }
    case colTimeLimited:
        info.Time_Limited = Int_Of(Value);
        break;
    case colDaily:
        info.Daily_Access_Number = Int_Of(Value);
        break;
    case colBegin:
        info.LifeTime_Begin = LifeTime_Of(Value);
        Value = LifeTime_Text(info.LifeTime_Begin);
        break;
    case colEnd:
        info.LifeTime_End = LifeTime_Of(Value);
        Value = LifeTime_Text(info.LifeTime_End);
        break;
    default:
        info.LifeTime_Access_Number = Int_Of(Value);
        break;
    }
    Btn_Save_Person->setEnabled(true);
    Persons_Changed = true;
}

// ---------------------------------------------------------------- copy and paste

void TFormPersons::MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(QObject* Sender)
{
    TTarnGrid* g = Grid_Person_Access_Group_Door_List;
    if (!Door_Rights_Editable())
        return;
    const int row = g->Row();
    TOwnEntry* own = Own_Door_Entry(row);
    if (Sender == MenuItem_Copy_Grid_Person_Access_Group_Door_List) {
        Copied_Door.reset();
        if (own) {
            Copied_Door = std::make_unique<TOwnEntry>();
            Copied_Door->Assign(*own);
        }
        return;
    }
    if (!Copied_Door || !own)
        return;
    // Everything but the door's own usage.
    const TInfo& from = Copied_Door->Info;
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

    const TEntry* entry = g->RowObjectAs<TEntry>(row);
    QString relays;
    to.Show_Relays(entry->Relay_Count, nullptr, relays, FMain.Devices().Find_Device(entry->Code_Devices));
    g->SetCells(colTimeLimited, row, Number_Text(to.Time_Limited));
    g->SetCells(colDaily, row, Number_Text(to.Daily_Access_Number));
    g->SetCells(colBegin, row, LifeTime_Text(to.LifeTime_Begin));
    g->SetCells(colEnd, row, LifeTime_Text(to.LifeTime_End));
    g->SetCells(colLifeTimeNumber, row, Number_Text(to.LifeTime_Access_Number));
    g->SetCells(colDays, row, to.Access_Days.ToString(false, false, false));
    g->SetCells(colPeriods, row, to.Day_Periods.ToString());
    g->SetCells(colRelays, row, relays);
    Door_Entry_Changed();
    // repeated pastes fill the rows downwards
    g->SetColRow(colUsing, row + 1);
}

// ---------------------------------------------------------------- equalising and the jump

namespace {

// Copies of the door entries below an access group.
void Door_List_Of(const TAccessGroups::TAccessGroupList& Groups, int64_t Group_Code, TAG::TAccessGroupDoorList& List)
{
    TAG::TAccessGroupList entries;
    TAG::Get_Node_List(&Groups, &entries, {TAG::gtDoor}, Group_Code);
    List.Clear();
    for (const TEntry* e : entries)
        List.Add()->Assign(*e);
}

} // namespace

void TFormPersons::MenuItem_Kapilari_EsitleClick()
{
    TP::TPersonel* node = Person_Of(Tree_Persons->Selected());
    if (!node || !Edit_Right())
        return;
    TAccessGroups& access = FMain.Access_Groups();
    TP& persons = FMain.Personeller();
    if (node->Group_Type == TP::gtPerson || node->Group_Type == TP::gtVehicleGroup) {
        TEntry* group = Group_Of_Entry(FMain, Combo_Gecis_Grubu, Combo_Gecis_Grubu->currentIndex());
        if (!group)
            return;
        Door_List_Of(access.Groups, group->Code, node->Access_Door_List);
        const bool loading = Loading;
        Loading = true;
        Fill_Door_Grid(node, group);
        Loading = loading;
        Btn_Save_Person->setEnabled(true);
        Persons_Changed = true;
        return;
    }
    const int64_t code = node->Code;
    tarnEkran::Kum_Saati();
    TP::TPersonelListesi members;
    TP::Get_Node_List(&persons.Root, &members, {TP::gtPerson, TP::gtVehicleGroup}, code);
    TAG::TAccessGroupList groups;
    TAG::Get_Node_List(&access.Groups, &groups, {TAG::gtAccessGroup}, 0);
    bool saved = false;
    for (TP::TPersonel* m : members) {
        const bool grouped = std::any_of(groups.begin(), groups.end(),
                                         [m](const TEntry* g) { return g && g->Code == m->Code_Access_Groups; });
        if (!grouped)
            continue;
        Door_List_Of(access.Groups, m->Code_Access_Groups, m->Access_Door_List);
        saved = persons.Save_Person(m, false) || saved;
        QCoreApplication::processEvents();
    }
    // The live nodes take their lists from the rows; the node is found again, as the
    // events processed meanwhile may have reloaded the tree.
    TP::TPersonel* live = nullptr;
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
    if (tree->Items().Count() == 0) {
        doors->Load_Access_Group_Tree();
        doors->Load_Person_List();
        TP::Mark_Access_Group_Members(tree->Items(), 0);
    }
    if (!FForm_Main->Sayfa_Goster(TFormMain::pkDoors)) {
        tarnEkran::Normal_Imlec();
        return;
    }
    TTreeNode* found = nullptr;
    tree->Items().ForEach([&](TTreeNode* t) {
        const TP::TPersonel* p = found ? nullptr : static_cast<const TP::TPersonel*>(t->Data);
        if (p && p->Code == code && p->Group_Type == kind)
            found = t;
    });
    if (found) {
        doors->Select_Group_Persons_Node(static_cast<const TP::TPersonel*>(found->Data)->Code_Access_Groups);
        tree->Select(found);
        found->MakeVisible();
        tree->setFocus();
    }
    tarnEkran::Normal_Imlec();
}
