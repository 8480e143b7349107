// The "Lokal Sensörler" and "Röle Saatleri" pages of the panel settings window, inside
// the devices page of a real main window.
#include "controls/TWexoListView.h"
#include "panel/TPanelDeviceInfo.h"
#include "tests/app/TPanelDeviceFixture.h"
#include "tests/support/TModalDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using TSensors = TPDeviceLib::TLocalSensorSettings;
using TDay = TPDeviceLib::TRelayLib::TRelays;

// Fills the day up before writing, so that Day[Index] has an entry to write to. The other entries
// filled in on the way stay without a valid window: setting 0 and 2 leaves 1 empty, the gap that
// the edit test further down relies on.
void Set_Window(TDay& Day, int Index, int H1, int M1, int H2, int M2, int Relay)
{
    Day.FillUpTo(100);
    auto* w = Day[Index];
    w->Hour1 = H1, w->Min1 = M1, w->Hour2 = H2, w->Min2 = M2, w->Relay = Relay;
}

// Gives a window as one comparable string, for example "08:00-09:00 1" for relay 1. A window that
// is not correct gives "-", whatever times it still holds.
QString Window_Text(TDay& Day, int Index)
{
    auto* w = Day[Index];
    return w->IsCorrect() ? w->BeginTime_ToString() + "-" + w->EndTime_ToString() + " " + QString::number(w->Relay)
                          : QStringLiteral("-");
}

// Counts the correct windows instead of taking Count(), because the list may also hold filler
// entries, as it does after Set_Window.
int Valid_Windows(TDay& Day)
{
    int n = 0;
    for (int64_t i = 0; i < Day.Count(); ++i)
        n += Day[i]->IsCorrect() ? 1 : 0;
    return n;
}

} // namespace

// Drives the two pages by focus, cell position and keys, as a user would, while the tests read the
// results from the grid, the open device and the stored device. The ASSERT checks inside the void
// helpers leave only the helper, so a test carries on after a failed edit and its own checks then
// fail as well.
class TFormPanelDeviceSensorsTest : public TPanelDeviceFixture
{
protected:
    TTarnGrid* Sensors() const { return Panel->Grid_Local_Sensors; }

    // Opens the editor of a sensor cell with F2 and puts Text into it: a pick list's item
    // or typed text; Enter closes it.
    void Edit_Sensor(int Row, int Col, const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(Sensors()));
        // SetColRow takes the column first, while this helper takes the row first.
        Sensors()->SetColRow(Col, Row);
        Key(Qt::Key_F2);
        // The kind of editor depends on the cell: a combo box for a pick list, a line edit for
        // typed text. Both cases are handled below.
        QWidget* editor = Editor(Sensors(), Col);
        ASSERT_TRUE(editor && editor->isVisible()) << Row << "," << Col;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // findText gives -1 for a text that is not in the list. The check stops there, since
            // setCurrentIndex(-1) would clear the choice instead of failing.
            const int i = box->findText(Text);
            ASSERT_GE(i, 0) << Text.toStdString();
            box->setCurrentIndex(i);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(edit);
            // With everything selected the typed text replaces the old content; otherwise it would
            // be added to what the cell already shows.
            edit->selectAll();
            Type(edit, Text);
        }
        Key(Qt::Key_Return);
    }

    // Opens the relay picker on a sensor row's relay cell; Drive works it.
    int Pick_Relays(int Row, const std::function<void(TFormDoorSelectRelays&)>& Drive)
    {
        // The first function opens the picker, Drive works it while it is open, and the result is
        // the dialog's own code, which callers compare with QDialog::Accepted or
        // QDialog::Rejected.
        return DriveModal<TFormDoorSelectRelays>(
            [&] {
                // the window comes back once the previous picker closed
                Form->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
                EXPECT_TRUE(TTestWindow::Focus(Sensors()));
                Sensors()->SetColRow(3, Row);
                QTest::keyClick(Sensors(), Qt::Key_F2);
            },
            Drive);
    }

    // Types into a cell of the relay plan grid and closes the editor with Enter.
    void Edit_Relay_Cell(int Row, int Col, const QString& Digits)
    {
        // In this grid column 1 is the begin time, column 2 the end time and column 3 the relay.
        TTarnGrid* g = Panel->Grid_Relays;
        ASSERT_TRUE(TTestWindow::Focus(g));
        g->SetColRow(Col, Row);
        Key(Qt::Key_F2);
        QWidget* editor = Editor(g, Col);
        ASSERT_TRUE(editor && editor->isVisible()) << Row << "," << Col;
        // Only a line edit is emptied here; another kind of editor gets the digits as it stands.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->clear();
        // Times are typed without a colon: "1200" ends up as 12:00 in the window.
        Type(editor, Digits);
        Key(Qt::Key_Return);
    }
};

// Makes five edits in different columns and checks each twice with the same function: right after
// the edit in the open device, and after saving in the stored one.
TEST_P(TFormPanelDeviceSensorsTest, SensorEditsReachTheDeviceAndAreStored)
{
    Seed_Device("Panel", "10.0.0.1");
    Open();
    Select("Panel");
    Show_Page(Panel->TabSheet_Local_Sensors);
    // The expected text comes from default settings, so the test does not depend on the number
    // itself. Row 3 is the alarm, column 4 the relay duration.
    EXPECT_EQ(Sensors()->Cells(4, 3), QString::number(TSensors().Triggered_Relays.Alarm.Relay_Duration) + " ms");

    using I = TPanelDeviceInfo;
    // Each entry is a cell, the text to enter and a check on the panel's settings. Rows 1 to 4 are
    // emergency, fire, alarm and tamper in the order 1, 2, 3, 4. A duration may be typed with a
    // space between the digits: "1 500" must be stored as 1500.
    const struct
    {
        int Row, Col;
        QString Text;
        std::function<bool(const I&)> Stored;
    } edits[] = {
        // the alarm's duration is the panel's alarm relay duration too
        {3, 4, "7000",
         [](const I& S) {
             return S.Local_Sensors.Triggered_Relays.Alarm.Relay_Duration == 7000 && S.Alarm_Relay_Duration == 7000;
         }},
        {1, 4, "1 500", [](const I& S) { return S.Local_Sensors.Triggered_Relays.Emergency.Relay_Duration == 1500; }},
        {1, 1, "Normal Kapalı (NC)", [](const I& S) { return S.Local_Sensors.EmergencyExit_ActiveSignal == 1; }},
        {4, 2, "Dönüşümlü",
         [](const I& S) { return I::Tamper_Sensor_Task_ToString(S.Local_Sensors.TamperSensor_Task) == "Dönüşümlü"; }},
        {2, 5, "Devre Dışı", [](const I& S) { return !S.Local_Sensors.Triggered_Relays.Fire.Enabled; }},
    };
    for (const auto& e : edits) {
        Edit_Sensor(e.Row, e.Col, e.Text);
        EXPECT_TRUE(e.Stored(Device("Panel")->Device_Info.Panel_Info)) << e.Text.toStdString();
    }
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    Save();
    // The second pass reads the stored copy, so an edit that reached only the open device fails
    // here.
    const auto stored = Stored_Device("Panel");
    for (const auto& e : edits)
        EXPECT_TRUE(e.Stored(stored->Device_Info.Panel_Info)) << e.Text.toStdString();

    // shown again, a duration carries its unit
    Page->Refresh_Row(0);
    EXPECT_EQ(Sensors()->Cells(4, 3), "7000 ms");
    EXPECT_EQ(Sensors()->Cells(4, 1), "1500 ms");
    TTestWindow::SavePng(Form.get(), "panel_device_local_sensors");
}

// Tries F2 on all nine cells of rows 4 to 6 in the relay, duration and enabled columns. Neither an
// editor in the cell nor the relay picker may open, and the cells stay empty.
TEST_P(TFormPanelDeviceSensorsTest, SensorsWithoutTriggerGroupOfferNoEditorBeyondTheirTask)
{
    Seed_Device("Panel", "10.0.0.1");
    Open();
    Select("Panel");
    Show_Page(Panel->TabSheet_Local_Sensors);
    int pickers = 0;
    // Counts each dialog that comes through the hook and rejects it at once, so an unexpected
    // picker shows up as a wrong count and does not wait for input.
    TModalRunner::Hook() = [&](QDialog&) {
        ++pickers;
        return int(QDialog::Rejected);
    };
    for (int row = 4; row <= 6; ++row)
        for (int col = 3; col <= 5; ++col) {
            ASSERT_TRUE(TTestWindow::Focus(Sensors()));
            Sensors()->SetColRow(col, row);
            Key(Qt::Key_F2);
            QWidget* editor = Editor(Sensors(), col);
            // Editor() may give nothing or a widget that is hidden; both count as no editor.
            EXPECT_FALSE(editor && editor->isVisible()) << row << "," << col;
            EXPECT_FALSE(Sensors()->CellEditing()) << row << "," << col;
            EXPECT_EQ(Sensors()->Cells(col, row), "") << row << "," << col;
        }
    EXPECT_EQ(pickers, 0);
    // Merely trying to edit must not mark the device as changed.
    EXPECT_FALSE(Device("Panel")->Changed);
}

TEST_P(TFormPanelDeviceSensorsTest, TheRelayPickerSetsTheTriggeredRelaysOnlyOnOk)
{
    // Bit 0 stands for the first relay, so 0b101 is relays 1 and 3, which the cell shows as
    // Names[0] and Names[2].
    Seed_Device("Panel", "10.0.0.1", 5000, [](TDevice& D) {
        D.Device_Info.Panel_Info.Local_Sensors.Triggered_Relays.Emergency.Relays.Decode(0b101);
    });
    Open();
    Select("Panel");
    Show_Page(Panel->TabSheet_Local_Sensors);
    // A reference to the open device, so the checks below see what the picker has written without
    // fetching it again.
    TDevice& d = *Device("Panel");
    const TRelayNames names;
    const QString one_three = names.Names[0] + ", " + names.Names[2];
    EXPECT_EQ(Sensors()->Cells(3, 1), one_three);

    // Cancel leaves the set, the cell and the changed flag
    const int cancelled = Pick_Relays(1, [&](TFormDoorSelectRelays& F) {
        TListItems& items = F.ListView_Relay_List->Items();
        ASSERT_EQ(items.Count(), d.Relay_Count());
        EXPECT_TRUE(items[0]->Checked());
        EXPECT_FALSE(items[1]->Checked());
        EXPECT_TRUE(items[2]->Checked());
        // The extra tick gives Cancel something to discard; without it an unchanged set would
        // prove nothing.
        items[1]->SetChecked(true);
        QTest::mouseClick(F.Btn_Cancel, Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(d.Device_Info.Panel_Info.Local_Sensors.Triggered_Relays.Emergency.Relays.Encode(), 0b101u);
    EXPECT_EQ(Sensors()->Cells(3, 1), one_three);
    EXPECT_FALSE(d.Changed);
    EXPECT_FALSE(Page->Btn_Save_Device->isEnabled());

    // The picker starts again from relays 1 and 3, so ticking the second row turns 0b101 into
    // 0b111.
    const int accepted = Pick_Relays(1, [&](TFormDoorSelectRelays& F) {
        F.ListView_Relay_List->Items()[1]->SetChecked(true);
        QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
    });
    EXPECT_EQ(accepted, QDialog::Accepted);
    EXPECT_EQ(d.Device_Info.Panel_Info.Local_Sensors.Triggered_Relays.Emergency.Relays.Encode(), 0b111u);
    EXPECT_EQ(Sensors()->Cells(3, 1), names.Names[0] + ", " + names.Names[1] + ", " + names.Names[2]);
    EXPECT_TRUE(d.Changed);
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    Save();
    EXPECT_EQ(Stored_Device("Panel")->Device_Info.Panel_Info.Local_Sensors.Triggered_Relays.Emergency.Relays.Encode(),
              0b111u);
}

// Copies with Ctrl+C on one device and pastes with Ctrl+V on another, so the copied settings must
// outlast the change of the selected device.
TEST_P(TFormPanelDeviceSensorsTest, LocalSensorsAreCopiedFromOnePanelIntoAnother)
{
    Seed_Device("A", "10.0.0.1", 5000, [](TDevice& D) {
        TSensors& s = D.Device_Info.Panel_Info.Local_Sensors;
        s.Triggered_Relays.Alarm.Relay_Duration = 4321;
        s.Sensor2_Task = TPDeviceLib::swmEnable;
        s.FireSensor_ActiveSignal = 1;
    });
    Seed_Device("B", "10.0.0.2");
    Open();
    Select("A");
    Show_Page(Panel->TabSheet_Local_Sensors);
    // Checked before the copy, because the paste item appears only once there is something to
    // paste.
    EXPECT_FALSE(Panel->MenuItem_Local_Sensors_Paste->isVisible());
    ASSERT_TRUE(TTestWindow::Focus(Sensors()));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Panel->MenuItem_Local_Sensors_Paste->isVisible());

    Select("B");
    ASSERT_TRUE(TTestWindow::Focus(Sensors()));
    Key(Qt::Key_V, Qt::ControlModifier);
    const TSensors& a = Device("A")->Device_Info.Panel_Info.Local_Sensors;
    const TSensors& b = Device("B")->Device_Info.Panel_Info.Local_Sensors;
    // Comparing the encoded forms covers every encoded setting at once. It would also hold if B's
    // settings had ended up in A, so the next check asks for A's own 4321.
    EXPECT_EQ(b.Encode(), a.Encode());
    EXPECT_EQ(b.Triggered_Relays.Alarm.Relay_Duration, 4321u);
    EXPECT_EQ(Sensors()->Cells(4, 3), "4321 ms");
    EXPECT_TRUE(Device("B")->Changed);
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
}

// The week list counts days from Monday as 0, so Friday is 4. The cut empties Monday at once, and
// the paste puts both windows on Friday in the same order.
TEST_P(TFormPanelDeviceSensorsTest, MondayCutAndPastedOnFridayMovesItsWindows)
{
    Seed_Device("Panel", "10.0.0.1", 5000, [](TDevice& D) {
        TDay& monday = *D.Device_Info.Panel_Info.Relays_Week_List[0];
        Set_Window(monday, 0, 8, 0, 9, 0, 1);
        Set_Window(monday, 1, 10, 0, 11, 30, 2);
    });
    Open();
    Select("Panel");
    Show_Page(Panel->TabSheet_Relays);
    TTarnGrid* g = Panel->Grid_Relays;
    TWexoListView* days = Panel->ListView_Relay_Days;
    // no day chosen yet: Monday's plan
    EXPECT_EQ(days->ItemIndex(), 0);
    // The three cells joined without separators: "10:00", "11:30" and "2". Row 2 shows the window
    // at index 1, since row 0 is not a window.
    EXPECT_EQ(g->Cells(1, 2) + g->Cells(2, 2) + g->Cells(3, 2), "10:0011:302");
    TTestWindow::SavePng(Form.get(), "panel_device_relay_plan");

    ASSERT_TRUE(TTestWindow::Focus(days));
    // The focus decides what is cut: on the day list it is the whole day.
    Key(Qt::Key_X, Qt::ControlModifier);
    TPDeviceLib::TRelayLib::TRelaysWeekList& week = Device("Panel")->Device_Info.Panel_Info.Relays_Week_List;
    EXPECT_EQ(Valid_Windows(*week[0]), 0);
    EXPECT_EQ(g->Cells(1, 1), "");
    EXPECT_TRUE(Panel->MenuItem_Relays_Paste->isVisible());

    days->Select(4, true, true); // Friday
    TTestWindow::Pump();
    ASSERT_TRUE(TTestWindow::Focus(days));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Window_Text(*week[4], 0), "08:00-09:00 1");
    EXPECT_EQ(Window_Text(*week[4], 1), "10:00-11:30 2");
    // The grid must now show Friday, so row 1 reads "08:00", "09:00" and "1" again, this time from
    // the pasted day.
    EXPECT_EQ(g->Cells(1, 1) + g->Cells(2, 1) + g->Cells(3, 1), "08:0009:001");
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    Save();
    const auto stored = Stored_Device("Panel");
    auto& stored_week = stored->Device_Info.Panel_Info.Relays_Week_List;
    // Both halves of the move have to be stored: an empty Monday and two windows on Friday.
    EXPECT_EQ(Valid_Windows(*stored_week[0]), 0);
    EXPECT_EQ(Valid_Windows(*stored_week[4]), 2);
}

// A row number does not tell the window's index, because rows show only valid windows. Here rows 1
// and 2 show windows 0 and 2, and an edit has to follow that mapping.
TEST_P(TFormPanelDeviceSensorsTest, AnEditLandsInTheWindowItsRowShows)
{
    Seed_Device("Panel", "10.0.0.1");
    Open();
    Select("Panel");
    // window 2 holds nothing valid and stands between two valid ones, as after an edit
    // that emptied a window (the stored form keeps only the valid ones)
    TDay& monday = *Device("Panel")->Device_Info.Panel_Info.Relays_Week_List[0];
    Set_Window(monday, 0, 8, 0, 9, 0, 1);
    Set_Window(monday, 2, 10, 0, 11, 0, 2);
    Panel->Set_Rebuild_Readers(true);
    Page->Refresh_Row(0);
    Show_Page(Panel->TabSheet_Relays);
    TTarnGrid* g = Panel->Grid_Relays;
    // Makes sure the gap is really there before anything is edited: row 2 shows window 2, not
    // window 1.
    ASSERT_EQ(g->Cells(1, 2), "10:00");

    // Taking the index as row minus one would write into the empty window 1; the next two checks
    // tell the cases apart.
    Edit_Relay_Cell(2, 3, "5");
    EXPECT_EQ(Window_Text(monday, 2), "10:00-11:00 5") << g->Cells(3, 2).toStdString();
    EXPECT_EQ(Window_Text(monday, 1), "-");

    // an empty row takes the first window no row shows
    Edit_Relay_Cell(3, 1, "1200");
    // The window is complete only after the third edit, yet all three must reach the same entry.
    // Window 1 is the free one, although it lies between the two that rows 1 and 2 show.
    Edit_Relay_Cell(3, 2, "1330");
    Edit_Relay_Cell(3, 3, "3");
    EXPECT_EQ(Window_Text(monday, 1), "12:00-13:30 3")
        << (g->Cells(1, 3) + "|" + g->Cells(2, 3) + "|" + g->Cells(3, 3)).toStdString();
    EXPECT_EQ(Window_Text(monday, 2), "10:00-11:00 5");

    // Ctrl+C and Ctrl+V of a cell: the copied text goes into the row's window, the cursor one row down
    ASSERT_TRUE(TTestWindow::Focus(g));
    // Copies relay 1 from the first row over relay 5 in the second, so window 2 changes from 5 to
    // 1 and keeps its times.
    g->SetColRow(3, 1);
    Key(Qt::Key_C, Qt::ControlModifier);
    g->SetColRow(3, 2);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Window_Text(monday, 2), "10:00-11:00 1");
    EXPECT_EQ(g->Row(), 3);
    EXPECT_TRUE(Device("Panel")->Changed);
}

PORTAVO_DB_TEST_SUITE(TFormPanelDeviceSensorsTest);
