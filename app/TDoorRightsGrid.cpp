/*
 * Edits one person's door rights in a grid whose rows stand for the doors of an access group. Fill
 * draws the rows; a double click, F2 or Enter unlocks the grid if Editable agrees. A changed cell
 * then arrives in GridChanged or, for days, hours and relays, comes from a picker run by
 * GridShowControl. Both paths find the person's entry through Own_Door_Entry, write the value
 * there and call Entry_Changed. The owner has to set Node and Edit_Right before anything can be
 * edited; selecting a row or leaving the grid locks it again.
 */
#include "app/TDoorRightsGrid.h"

#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TPageParts.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TModalRunner.h"
#include "core/TStringList.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "platform/TKeyAdapter.h"

#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

namespace {

using TAG = TAccessGroups;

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
        // A key without a virtual code is let through before the handler runs, because 0 after the
        // call means that the handler used the key up.
        if (key == 0)
            return false;
        FKey_Down(key, TKeyAdapter::ShiftState(k->modifiers()));
        return key == 0;
    }

private:
    std::function<void(uint16_t&, TShiftState)> FKey_Down;
};

// Minutes from year 0 of a typed date; a year past what the stored field holds keeps the field's largest.
int32_t LifeTime_Of(const QString& Text)
{
    static const TDefaultDateTime dates;
    // The clamp works in 64 bits before the narrowing cast, so a far-off year ends at 2147483647
    // instead of wrapping to a negative number; a negative result becomes 0.
    return int32_t(
        std::clamp<int64_t>(dates.TextToMinute(tarnStr::Trim(Text)), 0, std::numeric_limits<int32_t>::max()));
}

int32_t Int_Of(const QString& Text)
{
    // Unlike a date, a number may go below zero: a parsed -5 stays -5, while 3000000000 is held at
    // 2147483647.
    return int32_t(std::clamp<int64_t>(tarnMath::Str_Int(tarnStr::Trim(Text), 0), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// A picker shown over Value; only OK takes what it holds back.
template <class TPicker, class TValue>
bool Run_Picker(TPicker* Picker, TValue& Value, void (TPicker::*Load)(const TValue&),
                void (TPicker::*Take)(TValue&) const)
{
    // A missing picker is treated like a cancelled one: Value stays as it was and the caller
    // changes no cell.
    if (!Picker)
        return false;
    (Picker->*Load)(Value);
    if (TModalRunner::Execute(*Picker) != QDialog::Accepted)
        return false;
    (Picker->*Take)(Value);
    return true;
}

} // namespace

TTarnGrid* TDoorRightsGrid::Make_Grid(QWidget* Parent)
{
    TTarnGrid* g = TPageParts::Make_Grid(
        Parent, "Grid_Person_Access_Group_Door_List", Captions(QStringLiteral("Kullanım|Şekli")), 110);
    TPageParts::Keep_Captions_Whole(g);
    return g;
}

QStringList TDoorRightsGrid::Captions(const QString& Using)
{
    return {QStringLiteral("Kapı Adı"),           Using,
            QStringLiteral("Zaman|Kısıtlaması"),  QStringLiteral("Günlük|Geçiş Hakkı"),
            QStringLiteral("Üyelik|Başlama Zamanı"), QStringLiteral("Üyelik|Bitiş Zamanı"),
            QStringLiteral("Üyelik|Geçiş Hakkı"), QStringLiteral("Geçiş Yapabileceği|Günler"),
            QStringLiteral("Günlük|Geçiş Saatleri"), QStringLiteral("Aktif Edilecek|Çıkışlar")};
}

// Grid is also the QObject parent, so the grid deletes this object and, through it, the key
// filter. Main is held by reference and has to outlive both.
TDoorRightsGrid::TDoorRightsGrid(TMainClass& Main, TTarnGrid* Grid, int Edit_Column)
    : QObject(Grid), FMain(Main), FGrid(Grid), FEdit_Column(Edit_Column)
{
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
        auto& cell = Grid->GridColumns()[e.Col].Properties.CellProperties;
        cell.SetDataType(e.Type);
        cell.SetInputSize(e.Size);
    }
    // Called after the loop, so that each column's editor type and input size are already set.
    Grid->AddControls();
    // the row-number column holds no numbers here: the door columns take its room
    Grid->SetColWidths(0, 12);
    Grid->Set_Editable(false, colDoor);
    Key_Down = [this](uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); };
    // The filter reads the Key_Down member at each key press, so an owner may replace the default
    // handler after construction and the replacement takes effect at once.
    Grid->installEventFilter(new TKeyPreview(this, [this](uint16_t& Key, TShiftState Shift) {
        if (Key_Down)
            Key_Down(Key, Shift);
    }));
    Grid->OnDblClick = [this](QObject*) { DblClick(); };
    Grid->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool& Show) {
        GridShowControl(Control, Col, Row, Show);
    };
    Grid->OnGridChanged = [this](QObject*, QWidget* Control, int Col, int Row, QString& Value) {
        GridChanged(Control, Col, Row, Value);
    };
    Grid->OnGridChangedApply = [this](QObject*, int) { GridChangedApply(); };
    Grid->OnGridSelectRow = [this](QObject*, int, int) { Read_Only(); };
    Grid->OnExit = [this](QObject*) { Read_Only(); };
}

bool TDoorRightsGrid::Editable() const
{
    // An Edit_Right that was not set counts as no right, and an empty group tree blocks editing
    // even for an operator who has it.
    return Edit_Right && Edit_Right() && FMain.Access_Groups().Groups.Count() > 0;
}

void TDoorRightsGrid::Read_Only() { FGrid->Set_Editable(false, FGrid->Col()); }

void TDoorRightsGrid::Fill(TPersonel* Node, TAccessGroup* Group)
{
    // new rows are never being edited
    Read_Only();
    if (!Node || !Group) {
        FGrid->SetRowCount(FGrid->FixedRows() + 1);
        FGrid->Clear(false, 0);
        return;
    }
    // The person's list keeps only its own entries: the fill's copies of the group's
    // entries stay out of it until the doors are equalised.
    TAG::TAccessGroupDoorList& own = Node->Access_Door_List;
    const int kept = own.Count();
    FMain.Access_Groups().Fill_Door_Rights(FGrid, TAG::gtDoor, &own, &Group->Children);
    // The fill's additions are taken to be at the end: with 3 own entries before and 5 after,
    // indexes 4 and 3 are deleted, back to front, and the first 3 stay.
    while (own.Count() > kept)
        own.Delete(own.Count() - 1);
}

TDoorRightsGrid::TAccessGroupDoor* TDoorRightsGrid::Own_Door_Entry(int Row) const
{
    TPersonel* node = Node ? Node() : nullptr;
    // The row's object only supplies the door's Code; the entry returned is the one in the
    // person's own list, so an edit lands there and not in the object the row carries.
    const TAccessGroup* entry = FGrid->RowObjectAs<TAccessGroup>(Row);
    return node && entry ? TAG::Find_Group_Door(&node->Access_Door_List, entry->Code) : nullptr;
}

void TDoorRightsGrid::DblClick()
{
    if (!Editable()) {
        Read_Only();
        return;
    }
    FGrid->Set_Editable(true, FGrid->Col());
    FGrid->ShowColumnControl();
}

void TDoorRightsGrid::KeyDown(uint16_t& Key, TShiftState)
{
    if (Key != VK_F2 && Key != VK_RETURN)
        return;
    if (!Editable()) {
        // Zeroed even though nothing opens, so that the grid does not act on the key in its own
        // way.
        Key = 0;
        Read_Only();
        return;
    }
    // While the grid is editable the key keeps its value and goes on to the grid.
    if (FGrid->Editable())
        return;
    // The key has done its work by opening the editor and must not reach the grid as well. The
    // editor opens at the fixed FEdit_Column, whereas a double click opens it at the current
    // column.
    Key = 0;
    FGrid->Set_Editable(true, FEdit_Column);
    FGrid->ShowColumnControl();
}

void TDoorRightsGrid::GridShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    if (Col == colUsing) {
        if (auto* box = qobject_cast<QComboBox*>(Control)) {
            // Refilled each time the editor is shown, so no choice made for another row is left in
            // it.
            box->clear();
            Fill_Using(box);
        }
        return;
    }
    if (Col != colDays && Col != colPeriods && Col != colRelays)
        return;
    // The pickers stand in for the grid's own editor.
    Show = false;
    TAccessGroupDoor* own = Own_Door_Entry(Row);
    const TAccessGroup* entry = FGrid->RowObjectAs<TAccessGroup>(Row);
    QString text;
    // Pick stands last in the condition because it opens a dialog: a row for which the person
    // holds no entry shows none, and a cancelled picker leaves the cell and the changed flag
    // alone.
    if (!own || !entry || !Pick(FMain, Col, *entry, own->Info, text))
        return;
    FGrid->SetCells(Col, Row, text);
    FGrid->Set_Changed(true);
    if (Entry_Changed)
        Entry_Changed();
}

void TDoorRightsGrid::GridChanged(QWidget* Control, int Col, int Row, QString& Value)
{
    // Without an own entry there is nowhere to keep the value: Value is left as it came and the
    // owner is not told.
    TAccessGroupDoor* own = Own_Door_Entry(Row);
    if (!own)
        return;
    if (Col == colUsing)
        Take_Using(qobject_cast<QComboBox*>(Control), own->Info, Value);
    else if (!Take_Typed(Col, own->Info, Value))
        return;
    if (Entry_Changed)
        Entry_Changed();
}

void TDoorRightsGrid::Fill_Using(QComboBox* Box)
{
    // Each item carries its usage number as data, and Take_Using stores that number, not the
    // item's position.
    for (int v = 0; v <= 4; ++v)
        Box->addItem(TInfo::Door_Using_Text(v), v);
    Box->setCurrentIndex(-1);
}

void TDoorRightsGrid::Take_Using(QComboBox* Box, TInfo& Info, QString& Value)
{
    const int index = Box ? Box->currentIndex() : -1;
    Info.Door_Using_Type = uint8_t(index >= 0 ? Box->itemData(index).toInt() : 0);
    Value = TInfo::Door_Using_Text(Info.Door_Using_Type);
    if (Box)
        Box->setCurrentIndex(-1);
}

bool TDoorRightsGrid::Take_Typed(int Col, TInfo& Info, QString& Value)
{
    switch (Col) {
    case colTimeLimited:
        // The assignment inside the call stores the number first and the text is made from what
        // was stored, so the cell shows the clamped value; a stored 0 shows as an empty cell. The
        // cases below work in the same way.
        Value = Number_Text(Info.Time_Limited = Int_Of(Value));
        return true;
    case colDaily:
        Value = Number_Text(Info.Daily_Access_Number = Int_Of(Value));
        return true;
    case colLifeTimeNumber:
        Value = Number_Text(Info.LifeTime_Access_Number = Int_Of(Value));
        return true;
    case colBegin:
        Value = LifeTime_Text(Info.LifeTime_Begin = LifeTime_Of(Value));
        return true;
    case colEnd:
        Value = LifeTime_Text(Info.LifeTime_End = LifeTime_Of(Value));
        return true;
    default:
        return false;
    }
}

bool TDoorRightsGrid::Pick(TMainClass& Main, int Col, const TAccessGroup& Door, TInfo& Info, QString& Text)
{
    if (Col == colDays) {
        if (!Run_Picker(TFormDoorAccessDays::Form().data(), Info.Access_Days, &TFormDoorAccessDays::Gunleri_Yukle,
                        &TFormDoorAccessDays::Gunleri_Al))
            return false;
        Text = Info.Access_Days.ToString(false, false, false);
        return true;
    }
    if (Col == colPeriods) {
        if (!Run_Picker(TFormDoorInputTimeZones::Form().data(), Info.Day_Periods,
                        &TFormDoorInputTimeZones::Saatleri_Yukle, &TFormDoorInputTimeZones::Saatleri_Al))
            return false;
        Text = Info.Day_Periods.ToString();
        return true;
    }
    // Columns other than the relays end here with a null picker and a false result.
    TFormDoorSelectRelays* picker = Col == colRelays ? TFormDoorSelectRelays::Form() : nullptr;
    if (!picker)
        return false;
    const TDevice* device = Main.Devices().Find_Device(Door.Code_Devices);
    TListItems& items = picker->ListView_Relay_List->Items();
    // without its panel the row has no relays: the last caller's items must not be read back
    items.Clear();
    // This first call fills the picker's list. It also gets Text, so a caller must disregard Text
    // when the result is false.
    Info.Show_Relays(Door.Relay_Count, &items, Text, device);
    if (TModalRunner::Execute(*picker) != QDialog::Accepted)
        return false;
    // The relays have to be read back before the second Show_Relays call, which has no list to
    // fill and only makes the cell's text from the new choice.
    Info.Read_Relays(&items);
    Info.Show_Relays(Door.Relay_Count, nullptr, Text, device);
    return true;
}

// Only the grid's flag is cleared: GridChanged has already put the values into the person's entry
// cell by cell.
void TDoorRightsGrid::GridChangedApply() { FGrid->Set_Changed(false); }

void TDoorRightsGrid::Load_Groups(TAccessGroups& Groups, TMyComboBox* Combo)
{
    TStringList groups;
    Groups.Fill_Door_Rights(&groups, TAG::gtAccessGroup, nullptr, nullptr);
    Combo->clear();
    // The empty entry has to come first: Group_Of_Entry takes index 0 as no group, and
    // Entry_Of_Group starts its search at 1 and returns 0 when it finds nothing.
    Combo->addItem(QString(), QVariant());
    for (int i = 0; i < groups.Count(); ++i)
        Combo->addItem(groups.Strings(i), qlonglong(groups.ObjectAs<TAccessGroup>(i)->Code));
}

TDoorRightsGrid::TAccessGroup* TDoorRightsGrid::Group_Of_Entry(TAccessGroups& Groups, const TMyComboBox* Combo, int Index)
{
    if (Index < 1 || Index >= Combo->count())
        return nullptr;
    // The code is looked up in the tree as it is now, so the result may be a different object from
    // the one that filled the combo.
    return Groups.Find_Group(Combo->itemData(Index).toLongLong());
}

int TDoorRightsGrid::Entry_Of_Group(const TMyComboBox* Combo, int64_t Code)
{
    for (int i = 1; i < Combo->count(); ++i)
        if (Combo->itemData(i).toLongLong() == Code)
            return i;
    return 0;
}

void TDoorRightsGrid::Door_List_Of(const TAccessGroups::TAccessGroupList& Groups, int64_t Group_Code,
                                   TAccessGroups::TAccessGroupDoorList& List)
{
    TAG::TAccessGroupList entries;
    // Gathers the matching door entries first; the loop then copies each into a new element of
    // List, whose earlier content is dropped.
    TAG::Get_Node_List(&Groups, &entries, {TAG::gtDoor}, Group_Code);
    List.Clear();
    for (const TAccessGroup* e : entries)
        List.Add()->Assign(*e);
}

QString TDoorRightsGrid::Number_Text(int32_t Value) { return Value == 0 ? QString() : QString::number(Value); }

QString TDoorRightsGrid::LifeTime_Text(int32_t Minutes)
{
    static const TDefaultDateTime dates;
    // Goes the opposite way to LifeTime_Of, so that Take_Typed can show a typed date as it was
    // stored.
    return dates.ToText(tarnZaman::MinToDateTime(Minutes, false), QString());
}
