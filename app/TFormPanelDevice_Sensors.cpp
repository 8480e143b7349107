// The local sensors and relay plan pages of the panel settings window.
#include "app/TFormPanelDevice.h"

#include "app/TFormDevices.h"
#include "app/TFormDoorSelectRelays.h"
#include "controls/TKeyFirstGrid.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/TModalRunner.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "panel/TPanelDeviceInfo.h"
#include "platform/TKeyAdapter.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Columns are counted from 1, as column 0 carries the sensor names. The numbers must match the
// order of the cols table in Create_Local_Sensors_Page; if a column moves there and not here, its
// text is read into the wrong setting.
constexpr int colSensorContact = 1, colSensorTask = 2, colSensorRelays = 3, colDuration = 4, colCommon = 5;
// These follow the order of the three AddCol calls in Create_Relays_Page.
constexpr int relayBegin = 1, relayEnd = 2, relayNum = 3;
// The most windows one day can show here. Grid_Relays and FRelay_Windows are both sized one
// larger, because row 0 is the title row and the windows take rows 1 to 100.
constexpr int Relay_Windows = 100;

// The trigger group of sensor rows 1 to 3 (emergency exit, fire, alarm); null otherwise.
TPDeviceLib::TLocalSensorSettings::TLocalSensorRelay* Trigger_Group(TPDeviceLib::TLocalSensorSettings& S, int Row)
{
    switch (Row) {
    case 1: return &S.Triggered_Relays.Emergency;
    case 2: return &S.Triggered_Relays.Fire;
    case 3: return &S.Triggered_Relays.Alarm;
    default: return nullptr;
    }
}

// Returns a pointer into S, so the same lookup serves reading in Local_Sensors_To_Grid and writing
// in Local_Sensors_From_Grid. Unlike Trigger_Group it never gives null: a row outside 1 to 5 falls
// to sensor 2, so callers must keep to rows 1 to 6.
uint8_t* Signal_Of(TPDeviceLib::TLocalSensorSettings& S, int Row)
{
    switch (Row) {
    case 1: return &S.EmergencyExit_ActiveSignal;
    case 2: return &S.FireSensor_ActiveSignal;
    case 3: return &S.AlarmSensor_ActiveSignal;
    case 4: return &S.TamperSensor_ActiveSignal;
    case 5: return &S.Sensor1_ActiveSignal;
    default: return &S.Sensor2_ActiveSignal;
    }
}

// Each sensor has its own task type and its own converter, so the row picks both. The row order
// here has to agree with Set_Task, Task_Texts and the row titles of the grid.
QString Task_Text(const TPDeviceLib::TLocalSensorSettings& S, int Row)
{
    using I = TPanelDeviceInfo;
    switch (Row) {
    case 1: return I::Emergency_Exit_Task_ToString(S.EmergencyExitSensor_Task);
    case 2: return I::Fire_Sensor_Task_ToString(S.FireSensor_Task);
    case 3: return I::Alarm_Sensor_Task_ToString(S.AlarmSensor_Task);
    case 4: return I::Tamper_Sensor_Task_ToString(S.TamperSensor_Task);
    case 5: return I::Local_Sensor1_Task_ToString(S.Sensor1_Task);
    default: return I::Local_Sensor2_Task_ToString(S.Sensor2_Task);
    }
}

// The reverse of Task_Text. The text comes from the grid cell, whose choices are those Task_Texts
// offers for the same row.
void Set_Task(TPDeviceLib::TLocalSensorSettings& S, int Row, const QString& Text)
{
    using I = TPanelDeviceInfo;
    switch (Row) {
    case 1: S.EmergencyExitSensor_Task = I::Emergency_Exit_Task_FromString(Text); break;
    case 2: S.FireSensor_Task = I::Fire_Sensor_Task_FromString(Text); break;
    case 3: S.AlarmSensor_Task = I::Alarm_Sensor_Task_FromString(Text); break;
    case 4: S.TamperSensor_Task = I::Tamper_Sensor_Task_FromString(Text); break;
    case 5: S.Sensor1_Task = I::Local_Sensor1_Task_FromString(Text); break;
    default: S.Sensor2_Task = I::Local_Sensor2_Task_FromString(Text); break;
    }
}

// The choices for the task editor of one row. The list differs per sensor, so the combo box has to
// be refilled for the row being edited.
const QStringList& Task_Texts(int Row)
{
    using I = TPanelDeviceInfo;
    switch (Row) {
    case 1: return I::Emergency_Exit_Task_Texts();
    case 2: return I::Fire_Sensor_Task_Texts();
    case 3: return I::Alarm_Sensor_Task_Texts();
    case 4: return I::Tamper_Sensor_Task_Texts();
    case 5: return I::Local_Sensor1_Task_Texts();
    default: return I::Local_Sensor2_Task_Texts();
    }
}

// Turns a relay mask into the text of the relays cell. Passing null for the item list asks
// Fill_Relay_Items for the text alone; Pick_Sensor_Relays passes a real list to the same call.
QString Relay_Names(const TDevice& Device, uint32_t Mask)
{
    QString text;
    TMainClass::Tools::Fill_Relay_Items(Mask, Device.Relay_Count(), Device.Code, nullptr, text);
    return text;
}

// The copy buffer hangs on the shared device manager and not on this window, so what is copied
// from one device can be pasted after another one is selected.
TCopyMan& Copy_Man() { return MainClass->Devices().Copy_Man; }

} // namespace

// ---------------------------------------------------------------- local sensors

void TFormPanelDevice::Create_Local_Sensors_Page()
{
    auto* layout = new QVBoxLayout(TabSheet_Local_Sensors);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* grid = new TKeyFirstGrid(TabSheet_Local_Sensors);
    Grid_Local_Sensors = grid;
    grid->setObjectName(QStringLiteral("Grid_Local_Sensors"));
    layout->addWidget(grid);
    TTarnGrid* g = grid;
    // One title row plus the six sensors in rows 1 to 6.
    g->SetRowCount(7);
    g->Loaded();
    static const TTarnGrid::TColumnSpec cols[] = {
        {"Kullanım Şekli", 150, cdtComboBox},
        {"Sensör Görevi", 260, cdtComboBox},
        {"Tetiklenecek Röleler", 250},
        {"Röle Süresi (ms)", 120, cdtText, 9, talRightCenter},
        {"Ortak Çalışma", 110, cdtComboBox},
    };
    g->AddCols(cols);
    g->AddControls();
    // The empty first entry stands for the title row, so the first sensor name lands on row 1, the
    // row Trigger_Group and Signal_Of expect for it.
    QStringList titles{QString()};
    for (const char* t : {"Acil Çıkış", "Yangın", "Alarm", "Sabotaj Anahtarı", "Lokal Sensör-1", "Lokal Sensör-2"})
        titles << QString::fromUtf8(t);
    g->GridCaptions().ColCaptions().SetCaptions(titles);
    g->GridCaptions().RowCaptions().Captions()[0] = QStringLiteral("Sensör Adı");
    g->GridCaptions().ColCaptions().SetWidth(130);
    // Editing starts switched off and is turned on by Start_Sensor_Editing. The handlers below
    // switch it off again when another row is selected, a change is applied or the grid loses
    // focus.
    g->SetGridEditing(false);
    // a long list of relay names stays on one line instead of being cut at both edges
    g->SetGridWordWrap(false);
    g->setContextMenuPolicy(Qt::CustomContextMenu);

    Popup_Local_Sensors = new QMenu(g);
    // The shortcut in the caption is plain text and is not registered with the action. The key
    // itself is caught in Grid_Local_SensorsKeyDown.
    MenuItem_Local_Sensors_Copy = Popup_Local_Sensors->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Local_Sensors_Paste = Popup_Local_Sensors->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    // Paste stays hidden until something has been copied. MenuItem_Local_Sensors_PasteClick also
    // reads this visibility as its permission to run.
    MenuItem_Local_Sensors_Paste->setVisible(false);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Local_Sensors->popup(Grid_Local_Sensors->mapToGlobal(P)); });
    connect(MenuItem_Local_Sensors_Copy, &QAction::triggered, this, [this] { MenuItem_Local_Sensors_CopyClick(); });
    connect(MenuItem_Local_Sensors_Paste, &QAction::triggered, this, [this] { MenuItem_Local_Sensors_PasteClick(); });

    grid->Before_Key_Down = [this](uint16_t& Key, TShiftState Shift) { Grid_Local_SensorsKeyDown(Key, Shift); };
    g->OnDblClick = [this](QObject*) { Grid_Local_SensorsDblClick(); };
    g->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool& Show) {
        Grid_Local_SensorsGridShowControl(Control, Col, Row, Show);
    };
    g->OnGridSelectRow = [this](QObject*, int, int) { Grid_Local_Sensors->SetGridEditing(false); };
    g->OnGridChangedApply = [this](QObject*, int) { Grid_Local_Sensors->SetGridEditing(false); };
    g->OnExit = [this](QObject*) { Grid_Local_Sensors->SetGridEditing(false); };
    g->OnGridChanged = [this](QObject*, QWidget*, int, int, QString&) { Grid_Local_SensorsGridChanged(); };
}

void TFormPanelDevice::Local_Sensors_To_Grid(TDevice* Device)
{
    TTarnGrid* g = Grid_Local_Sensors;
    if (!Device)
        return;
    // A reference into the device, so the helpers below work on the live settings and not on a
    // copy.
    auto& s = Device->Device_Info.Panel_Info.Local_Sensors;
    for (int row = 1; row <= 6; ++row) {
        // The stored signal is a byte and any nonzero value counts as true. Writing the grid back
        // gives 0 or 1, so a stored 2 would return as 1.
        g->Set_Cell(colSensorContact, row, TPanelDeviceInfo::Relay_Contact_ToString(*Signal_Of(s, row) != 0));
        g->Set_Cell(colSensorTask, row, Task_Text(s, row));
        // Rows 4 to 6 have no trigger group, so their relay, duration and common working cells are
        // left empty.
        const auto* group = Trigger_Group(s, row);
        g->Set_Cell(colSensorRelays, row, group ? Relay_Names(*Device, group->Relays.Encode()) : QString());
        g->Set_Cell(colDuration, row, group ? QString::number(group->Relay_Duration) + QStringLiteral(" ms") : QString());
        g->Set_Cell(colCommon, row, group ? TPanelDeviceInfo::Enabled_ToString(group->Enabled) : QString());
    }
}

// Writes the cells back into the device, except the relays column: that cell holds display names,
// and Pick_Sensor_Relays has already stored the mask itself.
void TFormPanelDevice::Local_Sensors_From_Grid(TDevice* Device)
{
    TTarnGrid* g = Grid_Local_Sensors;
    if (!Device)
        return;
    auto& info = Device->Device_Info.Panel_Info;
    auto& s = info.Local_Sensors;
    // The alarm duration is kept in two places, here and in the alarm trigger group, and both are
    // filled from row 3. With "3000 ms" in the cell, this field and the group's Relay_Duration
    // both become 3000.
    info.Alarm_Relay_Duration = uint32_t(TPanelDeviceInfo::Digits_To_Int(g->Cells(colDuration, 3)));
    for (int row = 1; row <= 6; ++row) {
        *Signal_Of(s, row) = TPanelDeviceInfo::Relay_Contact_FromString(g->Cells(colSensorContact, row)) ? 1 : 0;
        Set_Task(s, row, g->Cells(colSensorTask, row));
        if (auto* group = Trigger_Group(s, row)) {
            // Local_Sensors_To_Grid adds " ms" to the number, so the digits have to be taken out
            // of the text first.
            group->Relay_Duration = uint32_t(TPanelDeviceInfo::Digits_To_Int(g->Cells(colDuration, row)));
            group->Enabled = TPanelDeviceInfo::Enabled_FromString(g->Cells(colCommon, row));
        }
    }
}

// Decides whether a cell may open an editor and prepares that editor for the row. Clearing Show
// refuses it, as happens for the title row or when no device is selected.
void TFormPanelDevice::Grid_Local_SensorsGridShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    TDevice* d = Current_Device();
    if (Row < 1 || !d) {
        Show = false;
        return;
    }
    auto* box = qobject_cast<QComboBox*>(Control);
    auto fill = [box](const QStringList& Items) {
        if (!box)
            return;
        // The old items are dropped first, since those left from another row would offer tasks of
        // a different sensor. The visible count equals the item count, so the list opens without
        // scrolling.
        box->clear();
        box->addItems(Items);
        box->setMaxVisibleItems(int(Items.size()));
    };
    // Same test as in Local_Sensors_To_Grid: the cells left empty there are the ones refused an
    // editor here.
    const bool group = Trigger_Group(d->Device_Info.Panel_Info.Local_Sensors, Row) != nullptr;
    switch (Col) {
    case colSensorContact:
        fill({TPanelDeviceInfo::Relay_Contact_ToString(false), TPanelDeviceInfo::Relay_Contact_ToString(true)});
        break;
    case colSensorTask: fill(Task_Texts(Row)); break;
    case colDuration:
        // the editor holds the bare number; a typed first digit starts it empty
        if (!group)
            Show = false;
        else if (auto* edit = qobject_cast<QLineEdit*>(Control); edit && !edit->text().isEmpty())
            edit->setText(QString::number(TPanelDeviceInfo::Digits_To_Int(edit->text())));
        break;
    case colCommon:
        // the sensors without a trigger group have no common working to set
        if (!group)
            Show = false;
        else
            fill({TPanelDeviceInfo::Enabled_ToString(false), TPanelDeviceInfo::Enabled_ToString(true)});
        break;
    // The relays column ends up here, because its value is chosen in the picker window and not
    // typed into the cell.
    default: Show = false; break;
    }
}

// Common entry for double click, Enter and F2. The relays column opens the picker window instead
// of a cell editor.
void TFormPanelDevice::Start_Sensor_Editing()
{
    TTarnGrid* g = Grid_Local_Sensors;
    if (g->Col() == colSensorRelays) {
        Pick_Sensor_Relays(g->Row());
        return;
    }
    g->SetGridEditing(true);
    g->ShowColumnControl();
}

void TFormPanelDevice::Grid_Local_SensorsGridChanged()
{
    // The devices page applies its row, which writes the window into the device; not
    // while the window is being filled or its editors are closed for another row.
    if (FDevices)
        FDevices->Edit_DeviceDataChanged();
}

// A change made into the device's settings directly: the device waits to be saved.
void TFormPanelDevice::Settings_Changed(TDevice* Device)
{
    // Device must not be null; the callers in this file test it before they come here.
    Device->Changed = true;
    if (FDevices)
        FDevices->Btn_Save_Device->setEnabled(true);
}

void TFormPanelDevice::Grid_Local_SensorsDblClick() { Start_Sensor_Editing(); }

void TFormPanelDevice::Grid_Local_SensorsKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Copy and paste are tried first. Setting Key to 0 marks the key as used, so the grid does not
    // act on it as well.
    if (Sensors_Copy_Paste_Keys(Grid_Local_Sensors, Key, Shift)) {
        Key = 0;
        return;
    }
    // While an editor is open, Enter and F2 are left alone so that the grid can deal with them.
    if ((Key == VK_RETURN || Key == VK_F2) && !Grid_Local_Sensors->CellEditing()) {
        Key = 0;
        Start_Sensor_Editing();
    }
}

// Lets the user tick relays for one sensor and stores the result straight in the device, without
// passing through Local_Sensors_From_Grid.
void TFormPanelDevice::Pick_Sensor_Relays(int Row)
{
    TDevice* d = Current_Device();
    TFormDoorSelectRelays* picker = TFormDoorSelectRelays::Form();
    if (!d || !picker)
        return;
    auto* group = Trigger_Group(d->Device_Info.Panel_Info.Local_Sensors, Row);
    // Rows 4 to 6 trigger no relays, so the picker does not open for them.
    if (!group)
        return;
    uint32_t mask = group->Relays.Encode();
    QString text;
    // Fills the picker with the device's relays according to the current mask. The text result is
    // not needed here; the cell text is built again after the choice.
    TMainClass::Tools::Fill_Relay_Items(mask, d->Relay_Count(), d->Code, &picker->ListView_Relay_List->Items(), text);
    if (TModalRunner::Execute(*picker) != QDialog::Accepted)
        return;
    TMainClass::Tools::Mask_Of_Checked_Items(mask, picker->ListView_Relay_List->Items());
    // Reached only when the picker was accepted. Until this line the group is untouched, so
    // cancelling leaves the settings as they were.
    group->Relays.Decode(mask);
    Grid_Local_Sensors->Set_Cell(colSensorRelays, Row, Relay_Names(*d, mask));
    Grid_Local_Sensors->Set_Changed(true);
    Settings_Changed(d);
}

void TFormPanelDevice::Sensors_End_Editing()
{
    TTarnGrid* g = Grid_Local_Sensors;
    // Without an open editor there is nothing to close, so the call may be made at any time.
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());
}

void TFormPanelDevice::MenuItem_Local_Sensors_CopyClick()
{
    if (TDevice* d = Current_Device()) {
        Copy_Man().Copy_Local_Sensors(*d);
        MenuItem_Local_Sensors_Paste->setVisible(true);
    }
}

void TFormPanelDevice::MenuItem_Local_Sensors_PasteClick()
{
    TDevice* d = Current_Device();
    // Ctrl+V gets here without the menu, so the hidden menu item has to be tested as well; before
    // the first copy the call does nothing.
    if (!d || !MenuItem_Local_Sensors_Paste->isVisible())
        return;
    Copy_Man().Paste_Local_Sensors(*d);
    if (FDevices)
        FDevices->Refresh_Row(0);
    // Comes after the row refresh, so the changed mark and the enabled save button are what
    // remains at the end.
    Settings_Changed(d);
}

// Shared by the day list and the sensors grid; Sender tells which one has the key. True means the
// key was recognised, even if the command then did nothing, and the caller then clears it.
bool TFormPanelDevice::Sensors_Copy_Paste_Keys(QObject* Sender, uint16_t Key, TShiftState Shift)
{
    if (!(Shift & ssCtrl))
        return false;
    if (Sender == ListView_Relay_Days) {
        // Key is a virtual key code, which for letters equals the capital letter, so the case of
        // the typed letter does not matter.
        switch (Key) {
        case 'X': MenuItem_Relays_CutClick(); return true;
        case 'C': MenuItem_Relays_CopyClick(); return true;
        case 'V': MenuItem_Relays_PasteClick(); return true;
        default: return false;
        }
    }
    if (Sender == Grid_Local_Sensors) {
        switch (Key) {
        case 'C': MenuItem_Local_Sensors_CopyClick(); return true;
        case 'V': MenuItem_Local_Sensors_PasteClick(); return true;
        default: return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------- relay week plan

void TFormPanelDevice::Create_Relays_Page()
{
    auto* layout = new QHBoxLayout(TabSheet_Relays);
    layout->setContentsMargins(4, 4, 4, 4);
    ListView_Relay_Days = new TWexoListView(TabSheet_Relays);
    ListView_Relay_Days->setObjectName(QStringLiteral("ListView_Relay_Days"));
    ListView_Relay_Days->SetColumns({{QStringLiteral("Haftanın Günleri"), 150, taLeftJustify}});
    ListView_Relay_Days->Editing = false;
    ListView_Relay_Days->SetRowSelect(true);
    ListView_Relay_Days->setFixedWidth(180);
    for (const char* day : {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"})
        ListView_Relay_Days->Items().Add()->Caption = QString::fromUtf8(day);
    layout->addWidget(ListView_Relay_Days);

    Grid_Relays = new TTarnGrid(TabSheet_Relays);
    Grid_Relays->setObjectName(QStringLiteral("Grid_Relays"));
    layout->addWidget(Grid_Relays, 1);
    TTarnGrid* g = Grid_Relays;
    // Row 0 holds the titles, which leaves rows 1 to 100 for windows.
    g->SetRowCount(Relay_Windows + 1);
    g->Loaded();
    g->AddCol(true, QStringLiteral("Başlama Saati"), 0xFFFFFF, 110, talCenter, false, nullptr);
    g->AddCol(false, QStringLiteral("Bitiş Saati"), 0xFFFFFF, 110, talCenter, false, nullptr);
    g->AddCol(false, QStringLiteral("Röle No"), 0xFFFFFF, 80, talCenter, false, nullptr);
    g->GridColumns()[relayBegin].Properties.CellProperties.SetDataType(cdtTimeHrMn);
    g->GridColumns()[relayEnd].Properties.CellProperties.SetDataType(cdtTimeHrMn);
    g->GridColumns()[relayNum].Properties.CellProperties.SetDataType(cdtNumber);
    g->GridColumns()[relayNum].Properties.CellProperties.SetInputSize(2);
    g->AddControls();
    g->Clear(true, 1);
    // Maps each grid row to the index of its window in the day's plan, with -1 for a row that has
    // none yet. Entry 0 belongs to the title row and stays -1.
    FRelay_Windows.assign(size_t(Relay_Windows + 1), -1);

    Popup_Relay_Days = new QMenu(ListView_Relay_Days);
    MenuItem_Relays_Cut = Popup_Relay_Days->addAction(QStringLiteral("Kes               Ctrl+X"));
    MenuItem_Relays_Copy = Popup_Relay_Days->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    Popup_Relay_Days->addSeparator();
    MenuItem_Relays_Paste = Popup_Relay_Days->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    MenuItem_Relays_Paste->setVisible(false);
    ListView_Relay_Days->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView_Relay_Days, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Relay_Days->popup(ListView_Relay_Days->mapToGlobal(P)); });
    connect(MenuItem_Relays_Cut, &QAction::triggered, this, [this] { MenuItem_Relays_CutClick(); });
    connect(MenuItem_Relays_Copy, &QAction::triggered, this, [this] { MenuItem_Relays_CopyClick(); });
    connect(MenuItem_Relays_Paste, &QAction::triggered, this, [this] { MenuItem_Relays_PasteClick(); });

    ListView_Relay_Days->OnItemIndexChanged = [this](QObject*, TListItem*, int64_t, int64_t) {
        ListView_Relay_DaysItemIndexChanged();
    };
    // In the day list these keys act on a whole day. Keys pressed in Grid_Relays go to Copy_Man's
    // own grid handler instead.
    ListView_Relay_Days->OnKeyDown = [this](QObject* Sender, uint16_t& Key, TShiftState Shift) {
        if (Sensors_Copy_Paste_Keys(Sender, Key, Shift))
            Key = 0;
    };
    g->OnGridChanged = [this](QObject*, QWidget*, int Col, int Row, QString& Value) {
        Grid_RelaysGridChanged(Col, Row, Value);
    };
    g->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) {
        Copy_Man().Grid_Key_Down(*Grid_Relays, Key, Shift);
    };
}

// Returns the day as 1 to 7, one more than the list index. If a device is present and no day is
// selected, it selects the first one, so asking for the day can change the selection.
int TFormPanelDevice::Selected_Relay_Day()
{
    if (!Current_Device())
        return 1;
    if (ListView_Relay_Days->ItemIndex() < 0) {
        // The handler is taken off while the index is set. Otherwise it could refill the grid and
        // reset FRelay_Windows in the middle of the caller's work, for example during a cell edit.
        auto changed = std::exchange(ListView_Relay_Days->OnItemIndexChanged, {});
        ListView_Relay_Days->SetItemIndex(0);
        ListView_Relay_Days->OnItemIndexChanged = std::move(changed);
    }
    return ListView_Relay_Days->ItemIndex() + 1;
}

void TFormPanelDevice::Relay_Plan_To_Grid(TPDeviceLib::TRelayLib::TRelays& Day_Plan)
{
    TTarnGrid* g = Grid_Relays;
    g->BeginUpdate(false);
    g->Clear(true, 1);
    // The row map is reset together with the cells; an old entry would send an edit to a window of
    // the day shown before.
    FRelay_Windows.assign(size_t(Relay_Windows + 1), -1);
    g->SetColRow(1, 1);
    int row = 1;
    for (int64_t i = 0; i < Day_Plan.Count() && row <= Relay_Windows; ++i) {
        auto* w = Day_Plan[i];
        // Windows that are not valid are skipped and the rows close up. If windows 0 and 2 are
        // valid and 1 is not, row 1 maps to window 0 and row 2 to window 2.
        if (!w->IsCorrect())
            continue;
        g->Set_Cell(relayBegin, row, w->BeginTime_ToString());
        g->Set_Cell(relayEnd, row, w->EndTime_ToString());
        g->Set_Cell(relayNum, row, w->Relay != 0 ? QString::number(w->Relay) : QString());
        FRelay_Windows[size_t(row)] = int(i);
        ++row;
    }
    g->EndUpdate(false);
}

void TFormPanelDevice::Relay_Plan_Show(TDevice* Device)
{
    if (!Device)
        return;
    // The day counts from 1 and the week list from 0, hence the subtraction.
    Relay_Plan_To_Grid(*Device->Device_Info.Panel_Info.Relays_Week_List[Selected_Relay_Day() - 1]);
}

void TFormPanelDevice::ListView_Relay_DaysItemIndexChanged()
{
    // A cleared selection is ignored; going on would make Selected_Relay_Day select the first day
    // again.
    if (ListView_Relay_Days->ItemIndex() >= 0)
        Relay_Plan_Show(Current_Device());
}

// Finds the window an edit of this row belongs to and claims a free one for an empty row. The
// result is an index into Day_Plan, or -1 if the row is out of range or no window is free.
int TFormPanelDevice::Relay_Window_Of_Row(TPDeviceLib::TRelayLib::TRelays& Day_Plan, int Row)
{
    if (Row < 1 || Row > Relay_Windows)
        return -1;
    // A row keeps its window once claimed, so the begin time, end time and relay typed one after
    // another reach the same window even while it is still incomplete.
    if (FRelay_Windows[size_t(Row)] >= 0)
        return FRelay_Windows[size_t(Row)];
    // An empty row takes the first window that is neither valid nor shown by another row.
    Day_Plan.FillUpTo(Relay_Windows);
    for (int i = 0; i < Relay_Windows; ++i) {
        // A window claimed by another row may still be half filled and so not valid; without this
        // test two rows could share it. With rows 1 and 2 mapped to windows 0 and 2, an edit in
        // row 3 takes window 1.
        if (std::find(FRelay_Windows.begin(), FRelay_Windows.end(), i) != FRelay_Windows.end())
            continue;
        auto* w = Day_Plan[i];
        if (w->IsCorrect())
            continue;
        // Wipes leftovers of the invalid window, so values the grid never showed do not mix with
        // the new entry.
        w->Clear();
        FRelay_Windows[size_t(Row)] = i;
        return i;
    }
    return -1;
}

void TFormPanelDevice::Grid_RelaysGridChanged(int Col, int Row, QString& Value)
{
    TDevice* d = Current_Device();
    if (!d)
        return;
    auto& day = *d->Device_Info.Panel_Info.Relays_Week_List[Selected_Relay_Day() - 1];
    // The window is looked up before the column is handled, as the first edit in an empty row has
    // to claim one whichever cell it starts in.
    const int window = Relay_Window_Of_Row(day, Row);
    if (window < 0) {
        // every window of the day is in use: the edit is refused
        Value.clear();
        return;
    }
    auto* w = day[window];
    switch (Col) {
    case relayBegin: w->BeginTime_FromString(Value); break;
    case relayEnd: w->EndTime_FromString(Value); break;
    case relayNum: w->Relay_Num_FromString(Value); break;
    default: return;
    }
    Settings_Changed(d);
}

void TFormPanelDevice::MenuItem_Relays_CopyClick()
{
    if (TDevice* d = Current_Device()) {
        Copy_Man().Copy_Relays(*d, uint8_t(Selected_Relay_Day()));
        // From now on paste is allowed, both in the menu and by Ctrl+V.
        MenuItem_Relays_Paste->setVisible(true);
    }
}

void TFormPanelDevice::MenuItem_Relays_CutClick()
{
    TDevice* d = Current_Device();
    if (!d)
        return;
    Copy_Man().Cut_Relays(*d, uint8_t(Selected_Relay_Day()));
    MenuItem_Relays_Paste->setVisible(true);
    // The plan in the device has been altered behind the grid, so the day is drawn again, which
    // also rebuilds the row map.
    Relay_Plan_Show(d);
    Settings_Changed(d);
}

void TFormPanelDevice::MenuItem_Relays_PasteClick()
{
    TDevice* d = Current_Device();
    if (!d || !MenuItem_Relays_Paste->isVisible())
        return;
    // The target is the day selected now, which may differ from the one copied, so a plan can be
    // carried from one day to another.
    Copy_Man().Paste_Relays(*d, uint8_t(Selected_Relay_Day()));
    Relay_Plan_Show(d);
    Settings_Changed(d);
}
