/*
 * Works the door list of the doors page in a real main window with keys and mouse clicks: the door
 * grid, the reader picker and the weekly opening times. SetUp writes a panel and the doors to the
 * database and keeps only their codes; Open must follow, as it loads the devices, builds page and
 * picker and selects region R, whose doors A and B then fill the grid. An edit goes from the cell
 * editor into the door in memory, which is marked Modified, and reaches the Doors table through
 * the save button or by leaving the row. Several case tables build on the state left by the case
 * before, so their order counts.
 */
#include "app/TFormDeviceSelect.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TModalRunner.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelViews.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using TDoor = TDoors::TDoor;

// The numbers are grid column indexes counted from 1, running on in this order, so colReader is 3
// and colDescription 6. Inserting a name in the middle shifts those after it.
enum { colName = 1, colDirection, colReader, colDevice, colLinked, colDescription };

// Monday's first window 08:00 ~ 17:00 in the stored form of the opening times.
TBytes Monday_Morning()
{
    // Times are minutes since midnight, high byte first: 0x01E0 is 1 * 256 + 224 = 480 (08:00) and
    // 0x03FC is 3 * 256 + 252 = 1020 (17:00).
    TBytes times(560, 0);
    times[2] = 0x01; // window 0, Monday: 480 ~ 1020
    times[3] = 0xE0;
    times[6] = 0x03;
    times[7] = 0xFC;
    return times;
}

} // namespace

// The doors page in a real main window with the door tree
//   Plan
//     R (region)
//       A (door of "Panel 1", reader 1)
//       B (door without reader)
//     R2 (region)
// and "Panel 1" with the readers "Panel 1-1" and "Panel 1-2".
class TFormDoorsDoorListTest : public TStationFixture
{
protected:
    // Goes straight to the database through its own TDevicesMan and TDoors. Both are gone when
    // SetUp returns, so only codes are kept, never pointers to their records.
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only ends that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDevicesMan man(&DB());
        TDevice panel;
        panel.Device_Name = "Panel 1";
        panel.IP_Addr = "10.0.0.9";
        panel.Port = 5000;
        panel.Device_Num = 1;
        panel.FReader_Count = 1; // two readers
        panel.FRelay_Count = 4;
        for (int n = 1; n <= 2; ++n)
            panel.Device_Info.Panel_Info.Readers.Reader(n)->Set_Reader_Name(QString("Panel 1-%1").arg(n));
        ASSERT_TRUE(man.Save_Device(panel));
        // Read after the save, because the door A below refers to the panel by this code.
        Panel = panel.Code;

        TDoors doors(&DB());
        TDoor* plan = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan");
        TDoor* r = Add_Door(doors, plan, TDoors::gtDoorGroup, "R");
        R = r->Code;
        TDoor* a = Add_Door(doors, r, TDoors::gtDoor, "A", Panel, 1);
        a->Reader_Name = "Panel 1-1";
        a->Device_Name = "Panel 1";
        a->Opening_Times.From_Bytes(Monday_Morning());
        // Reader name, panel name and opening times were set after Add_Door, so the door is saved
        // again to bring them into the table.
        ASSERT_TRUE(doors.Save_Door(a));
        A = a->Code;
        B = Add_Door(doors, r, TDoors::gtDoor, "B", 0, 0)->Code;
        TDoor* r2 = Add_Door(doors, plan, TDoors::gtDoorGroup, "R2");
        R2 = r2->Code;
        R2_Group_Id = r2->Access_Zone.Door_Group_Id;
    }

    // Hook and Form are static and outlive the test. They are cleared before the base fixture is
    // torn down, so the next test does not meet a hook or picker of this one.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        TFormDeviceSelect::Form() = nullptr;
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Brings the page up on what the database holds at this moment. Rows changed by SQL before the
    // call are seen by the page, as the test that deletes the devices first relies on.
    void Open()
    {
        MainClass->Devices().Load_Devices(nullptr, 0);
        Page = new TFormDoors(*MainClass, &Main(), &Main());
        Open_Page(TFormMain::pkDoors, Page);
        TFormDeviceSelect::Form() = new TFormDeviceSelect(*MainClass, Form.get());
        Tree = Page->Tree_Door_List;
        Grid = Page->Grid_Door_List;
        Week = Page->Grid_Week_Days;
        Tree->Items().GetFirstNode()->Expand(true);
        // The grid lists the doors of the selected region, so R is chosen to get rows for A and B.
        // Row(A) and Row(B) depend on this.
        Select(Node(R));
    }

    // An operator who may open the page; Door gives the right to change doors.
    void Login(bool Door)
    {
        Login_With({{&TUserInfo::Tanimlamalar, true},
                    {&TUserInfo::Gecis_Grubu_Degisiklik, true},
                    {&TUserInfo::Kapi_Degisiklik, Door}});
    }

    // Looks the door up in the application's own list, not in the table. A code that is not there
    // gives null here and in Node, so tests that dereference the result need a loaded door.
    TDoor* Door(int64_t Code) const { return MainClass->Doors().Find_Door({}, Code); }
    TTreeNode* Node(int64_t Code) const { return Door(Code) ? Door(Code)->Tree_Node : nullptr; }
    int Row(int64_t Code) const { return TModelViews::Find_Row(*Grid, Node(Code)); }

    void Select(TTreeNode* N) { TStationFixture::Select(Tree, N); }
    // The cell's row chosen first, as the operator's first click does.
    static void Double_Click(TTarnGrid* G, int Col, int Row)
    {
        Click_Cell(G, Col, Row);
        Double_Click_Cell(G, Col, Row);
    }
    // The open cell editor's text replaced by Text, as typed.
    static void Retype(const QString& Text)
    {
        // The editor is found through the focus, so this works for the grid's cells and for the
        // picker's alike. The assertion leaves only this helper, not the calling test.
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(edit);
        edit->selectAll();
        // Backspace empties the field even when Text is empty. Without it, a case that types ""
        // would leave the old text standing.
        QTest::keyClick(edit, Qt::Key_Backspace);
        Type(edit, Text);
    }
    // The opening times of a door as the table holds them.
    TBytes Stored_Times(int64_t Code)
    {
        // A fresh list is loaded so that the bytes come from the table and not from the door the
        // page is editing. An unknown code gives an empty array, which matches no stored week of
        // 560 bytes.
        TDoors stored(&DB());
        stored.Load_Doors(nullptr, QString(), 0);
        const TDoor* d = stored.Find_Door({}, Code);
        return d ? d->Opening_Times.To_Bytes() : TBytes();
    }
    // The stored text of a column of a door's row.
    QString Stored(int64_t Code, const QString& Column)
    {
        // Column is put into the SQL text as it stands, so it has to be the name of a column of
        // Doors.
        return Text(QString("SELECT %1 FROM Doors WHERE Code = %2").arg(Column).arg(Code));
    }
    // Makes every update of Doors fail, or lets it through again.
    void Lock_Doors(bool Locked)
    {
        // Calls must alternate between true and false, since the triggers are created and dropped
        // without an existence check. Only updates are stopped; inserts and deletes still go
        // through.
        QStringList s;
        if (IsPostgres() && Locked)
            s << "CREATE FUNCTION doors_locked() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
                 "LANGUAGE plpgsql"
              << "CREATE TRIGGER doors_locked BEFORE UPDATE ON Doors FOR EACH ROW EXECUTE FUNCTION doors_locked()";
        else if (IsPostgres())
            s << "DROP TRIGGER doors_locked ON Doors" << "DROP FUNCTION doors_locked()";
        else if (Locked)
            s << "CREATE TRIGGER doors_locked BEFORE UPDATE ON Doors BEGIN SELECT RAISE(ABORT, 'locked'); END";
        else
            s << "DROP TRIGGER doors_locked";
        QString error;
        // As in Retype, a failure here ends only the helper; the test goes on.
        ASSERT_TRUE(Test->Raw(s, &error)) << error.toStdString();
    }

    // Page, Tree, Grid and Week are null until Open sets them, so Select and Row are of no use
    // before it. The codes below are ready as soon as SetUp is done.
    TFormDoors* Page = nullptr;
    TTarnTreeView* Tree = nullptr;
    TTarnGrid* Grid = nullptr;
    TTarnGrid* Week = nullptr;
    int64_t Panel = 0, R = 0, A = 0, B = 0, R2 = 0;
    int32_t R2_Group_Id = 0;
};

// Types into one cell after another and follows the value into the cell, the door, the tree node,
// the reader and the table. The second case expects the name that the first one gave to A's
// reader, so the cases cannot be reordered freely.
TEST_P(TFormDoorsDoorListTest, CellEditsReachTheDoorItsNodeAndTheTable)
{
    Open();
    // The header row and the two doors of R.
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(colReader, Row(A)), "Panel 1-1");
    EXPECT_EQ(Grid->Cells(colDevice, Row(A)), "(Panel 1 |  1.Okuyucu)");
    TTestWindow::SavePng(Page->TabSheet_Door_List, "doors_door_list");
    struct TCase
    {
        int64_t Code;
        int Col;
        QString Typed;    // text typed over the cell; for a list, the item chosen
        QString Cell;     // what the cell shows afterwards
        QString Column;   // the stored column
        QString Expected; // and its stored text
    } const cases[] = {
        {A, colName, "  Yan Kapı ", "Yan Kapı", "Display_Name", "Yan Kapı"},
        // an emptied name is the reader's, which the rename gave the door's name
        {A, colName, "", "Yan Kapı", "Display_Name", "Yan Kapı"},
        {B, colName, "", "", "Display_Name", ""},                   // no reader, no name
        {A, colDescription, " kuzey kanadı  ", "kuzey kanadı", "Description", "kuzey kanadı"},
        {A, colDirection, "Çıkış", "Çıkış", "Direction", "2"},
        {A, colLinked, "R2", "R2", "Code_Linked_Door", QString::number(R2)},
        {A, colLinked, "", "", "Code_Linked_Door", "0"}, // the empty item unlinks the region
    };
    for (const TCase& c : cases) {
        const std::string what = QString("%1 in column %2").arg(c.Typed).arg(c.Col).toStdString();
        const int row = Row(c.Code);
        ASSERT_GE(row, 1) << what;
        Double_Click(Grid, c.Col, row);
        ASSERT_TRUE(Grid->CellEditing()) << what;
        QWidget* editor = QApplication::focusWidget();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The linked region and the direction are chosen from a list. findText gives -1 for a
            // missing text, which would clear the choice, so Typed must match an item exactly; ""
            // matches the empty item.
            box->setCurrentIndex(box->findText(c.Typed));
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            Retype(c.Typed);
            Key(Qt::Key_Return);
        }
        TTestWindow::Pump();
        EXPECT_EQ(Grid->Cells(c.Col, row), c.Cell) << what;
        // Enter in the last column moves on to the next row, which applies this one
        if (c.Col != colDescription) {
            // Enter has put the value into the door only. The mark and the enabled button show
            // that the table is still waiting for the click below.
            EXPECT_TRUE(Door(c.Code)->Modified) << what;
            ASSERT_TRUE(Page->Btn_Save_Door->isEnabled()) << what;
            Click(Page->Btn_Save_Door);
        }
        // By now the value is stored on both ways, by the button or by the row change, and the
        // button is disabled again.
        EXPECT_EQ(Stored(c.Code, c.Column), c.Expected) << what;
        EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << what;
        // the saved name is its reader's too, shown at once
        if (c.Code == A && c.Col == colName) {
            EXPECT_EQ(Grid->Cells(colReader, row), "Yan Kapı") << what;
        }
    }
    EXPECT_EQ(Node(A)->Text, "Yan Kapı");
    // Renaming the door has also renamed reader 1 in the loaded device record, not just the copy
    // of its name kept with the door.
    EXPECT_EQ(MainClass->Devices().Find_Device(Panel)->Device_Info.Panel_Info.Readers.Reader(1)->Name(), "Yan Kapı");
    EXPECT_EQ(Stored(A, "Reader_Name"), "Yan Kapı");
    EXPECT_EQ(Node(B)->Text, "");
    // Picture 8 belongs to direction 2, set by the "Çıkış" case above.
    EXPECT_EQ(Node(A)->ImageIndex, 8); // the door's picture follows its direction
    // Unlinking clears the group id and the name kept beside Code_Linked_Door too.
    EXPECT_EQ(Stored(A, "Linked_Door_Group_Id"), "0");
    EXPECT_EQ(Stored(A, "Linked_Door_Name"), "");
    EXPECT_TRUE(Page->Doors_Changed);
}

// Runs the same keys with and without the right to change doors. Login comes before Open, so the
// page is built for that operator.
TEST_P(TFormDoorsDoorListTest, KeysOpenTheNameOnlyWithTheRightAndOtherKeysGoToTheTree)
{
    for (bool right : {true, false}) {
        Login(right);
        Open();
        ASSERT_TRUE(TTestWindow::Focus(Grid));
        // The cell is set once, before both keys. With the right, F2 moves it to the name and
        // Escape closes the editor, so Enter starts from there; without the right it stays on the
        // description.
        Grid->SetColRow(colDescription, Row(B));
        TTestWindow::Pump();
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_Return}) {
            Key(k);
            // F2 and Enter start editing at the name
            EXPECT_EQ(Grid->CellEditing(), right) << right;
            EXPECT_EQ(Grid->Col(), right ? colName : colDescription) << right;
            if (Grid->CellEditing())
                Key(Qt::Key_Escape);
        }
        Double_Click(Grid, colDescription, Row(A));
        EXPECT_EQ(Grid->CellEditing(), right) << right;
        if (Grid->CellEditing())
            Key(Qt::Key_Escape);
        // the opening times take typing only with the right
        ASSERT_TRUE(TTestWindow::Focus(Week));
        Week->SetColRow(2, 1);
        Type_Keys("1");
        EXPECT_EQ(Week->CellEditing(), right) << right;
        if (Week->CellEditing())
            Key(Qt::Key_Escape);
        // Ctrl+C in the door grid is the tree's copy
        ASSERT_TRUE(TTestWindow::Focus(Grid));
        Grid->SetColRow(colName, Row(A));
        TTestWindow::Pump();
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(Page->Door_Clipboard, Node(A)) << right;
        EXPECT_EQ(Tree->Selected(), Node(A)) << right;
        // Every editor opened above was left with Escape, so no door may carry a mark, whichever
        // right was given.
        EXPECT_FALSE(Door(A)->Modified || Door(B)->Modified) << right;
        // The window goes so that the next login starts with a new one. Page, Tree, Grid and Week
        // must not be used again until Open has set them.
        Form.reset();
    }
}

// Leaving the row is enough to save it: no click on the button takes place here. The arrow keys
// also move the tree's selection, and the week grid follows to the door of the new row.
TEST_P(TFormDoorsDoorListTest, ARowChangeAppliesTheEditedRowAndFollowsTheTree)
{
    Open();
    Double_Click(Grid, colName, Row(A));
    ASSERT_TRUE(Grid->CellEditing());
    Retype("arka");
    Key(Qt::Key_Return);
    // Enter has closed the editor and applied the name, but the row is still the same, so the door
    // waits to be saved.
    ASSERT_TRUE(Page->Btn_Save_Door->isEnabled());
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), Row(B));
    EXPECT_EQ(Stored(A, "Display_Name"), "arka");
    EXPECT_FALSE(Door(A)->Modified);
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
    EXPECT_EQ(Tree->Selected(), Node(B));
    EXPECT_EQ(Week->Cells(1, 1), ""); // B's opening times
    Key(Qt::Key_Up);
    EXPECT_EQ(Tree->Selected(), Node(A));
    EXPECT_EQ(Week->Cells(1, 1), "08:00 ~ 17:00");
}

// Uses one door through four visits to the picker, with each visit starting from the reader and
// name the one before left. Cancel keeps the reader, Ok takes the chosen one with its name, and No
// takes the reader away but leaves the name "Panel 1-2".
TEST_P(TFormDoorsDoorListTest, TheReaderPickerDecidesTheReaderOfTheRow)
{
    Open();
    struct TCase
    {
        // A pointer to a member, because the picker's object is only at hand once the dialog is
        // shown.
        QPushButton* TFormDeviceSelect::*Button;
        QString Renamed;      // the door's own reader renamed inside the picker first
        int Reader;           // the door's reader afterwards
        QString Name, Device; // name and device cells afterwards
    } const cases[] = {
        {&TFormDeviceSelect::Btn_Cancel, "", 1, "A", "(Panel 1 |  1.Okuyucu)"},
        {&TFormDeviceSelect::Btn_Cancel, "Ön Kapı", 1, "Ön Kapı", "(Panel 1 |  1.Okuyucu)"},
        {&TFormDeviceSelect::Btn_Ok, "", 2, "Panel 1-2", "(Panel 1 |  2.Okuyucu)"},
        {&TFormDeviceSelect::Btn_No, "", 0, "Panel 1-2", ""},
    };
    for (const TCase& c : cases) {
        const std::string what = c.Name.toStdString();
        bool shown = false;
        // The first function opens the picker and the second works it while it is open. The flag
        // shown tells afterwards that the dialog really came up.
        DriveModal<TFormDeviceSelect>([&] { Double_Click(Grid, colReader, Row(A)); },
                                      [&](TFormDeviceSelect& Picker) {
                                          shown = true;
                                          if (!c.Renamed.isEmpty()) {
                                              ASSERT_TRUE(TTestWindow::Focus(Picker.Grid_Readers));
                                              QTest::keyClick(Picker.Grid_Readers, Qt::Key_F2);
                                              Retype(c.Renamed);
                                              Key(Qt::Key_Return);
                                          }
                                          if (c.Reader == 2) {
                                              // Row 2 of the reader grid is reader 2. The other
                                              // cases go on with whatever the picker has
                                              // preselected.
                                              const QPoint at = Picker.Grid_Readers->CellRect(1, 2).center();
                                              QTest::mouseClick(Picker.Grid_Readers->viewport(), Qt::LeftButton,
                                                                {}, at);
                                          }
                                          QTest::mouseClick(Picker.*c.Button, Qt::LeftButton);
                                      });
        TTestWindow::Pump();
        ASSERT_TRUE(shown) << what;
        EXPECT_FALSE(Grid->CellEditing()) << what;
        const int row = Row(A);
        EXPECT_EQ(Door(A)->Reader_Num, c.Reader) << what;
        EXPECT_EQ(Grid->Cells(colName, row), c.Name) << what;
        EXPECT_EQ(Node(A)->Text, c.Name) << what;
        EXPECT_EQ(Grid->Cells(colReader, row), Door(A)->Reader_Name) << what;
        EXPECT_EQ(Grid->Cells(colDevice, row), c.Device) << what;
        // a plain cancel changes nothing; the rest wait for the save
        const bool changed = c.Button != &TFormDeviceSelect::Btn_Cancel || !c.Renamed.isEmpty();
        EXPECT_EQ(Page->Btn_Save_Door->isEnabled(), changed) << what;
        // After the plain cancel the button is disabled and ignores the click; the two checks
        // below then show that the table still holds reader 1 and the name "A".
        Click(Page->Btn_Save_Door);
        EXPECT_EQ(Stored(A, "Reader_Num"), QString::number(c.Reader)) << what;
        EXPECT_EQ(Stored(A, "Display_Name"), c.Name) << what;
    }
    // Taking the reader away also clears the panel's code and the reader's name in the table.
    EXPECT_EQ(Stored(A, "Code_Devices"), "0");
    EXPECT_EQ(Stored(A, "Reader_Name"), "");
    EXPECT_EQ(Node(A)->ImageIndex, 87); // a door without reader
}

TEST_P(TFormDoorsDoorListTest, WithoutAFreeReaderADoorWithoutPanelOnlyWarns)
{
    // Has to come before Open, which loads the devices into memory.
    Exec("DELETE FROM Devices");
    Open();
    TRecordingSink sink;
    bool shown = false;
    // The drive is set up although no dialog is expected, so that an unexpected picker would be
    // noticed through the flag shown.
    DriveModal<TFormDeviceSelect>([&] { Double_Click(Grid, colDevice, Row(B)); },
                                  [&](TFormDeviceSelect&) { shown = true; });
    EXPECT_FALSE(shown);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Kullanılabilir cihaz kalmadı!\r\"Cihaz Tanımları\" menüsüne giderek yeni bir "
                                     "cihaz ekleyin ve tekrar deneyin.");
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
}

// Types digits only, two for each hour and minute: "17000830" is read as 17:00 and 08:30, put in
// order and kept as 8 * 60 + 30 = 510 to 17 * 60 = 1020. The cases use different cells, which lets
// the last loop check them together.
TEST_P(TFormDoorsDoorListTest, OpeningTimesAreReadBackNormalised)
{
    Open();
    Select(Node(A));
    EXPECT_EQ(Week->Cells(1, 1), "08:00 ~ 17:00");
    ASSERT_TRUE(TTestWindow::Focus(Week));
    struct TCase
    {
        int Col, Row;
        QString Typed;
        int Begin, End; // minutes; -1 unset
        QString Shown;  // the cell, at once and after the door is shown again
    } const cases[] = {
        {2, 1, "17000830", 510, 1020, "08:30 ~ 17:00"}, // the ends exchanged, and told
        {3, 1, "08000800", -1, -1, ""},                 // equal ends leave the period unset
        {1, 7, "0800", -1, -1, ""},                     // a half-typed period: the empty cell stays
        {4, 1, "08002400", 480, 1440, "08:00 ~ 24:00"}, // 24:00 is the end of the day
        {5, 2, "00002400", 0, 1440, "00:00 ~ 24:00"},   // the whole day
        {6, 3, "2400", -1, -1, ""},                     // but no begin
    };
    for (const TCase& c : cases) {
        Week->SetColRow(c.Col, c.Row);
        TTestWindow::Pump();
        Type_Keys(c.Typed);
        Key(Qt::Key_Return);
        EXPECT_FALSE(Week->CellEditing()) << c.Typed.toStdString();
        // Row 1 is day 0 and column 1 is window 0, hence the two subtractions.
        const auto& p = (*Door(A)->Opening_Times.Get_Day(c.Row - 1))[size_t(c.Col - 1)];
        EXPECT_EQ(p.Begin, c.Begin) << c.Typed.toStdString();
        EXPECT_EQ(p.End, c.End) << c.Typed.toStdString();
        EXPECT_EQ(Week->Cells(c.Col, c.Row), c.Shown) << c.Typed.toStdString();
        // Only the exchanged period tells the operator. The balloon is checked at once, before the
        // next case types again.
        if (c.Begin == 510) {
            EXPECT_TRUE(Page->Balloon_Doors->isVisible());
            EXPECT_EQ(Page->Balloon_Doors->Title(), "Saat aralığı çevrildi: 17:00 ~ 08:30");
        }
    }
    // Enter leaves the row, which saves the door
    EXPECT_FALSE(Door(A)->Modified);
    // Going to B and back fills the week grid anew from the door, so the texts checked next are no
    // leftovers of the typing.
    Select(Node(B));
    Select(Node(A));
    for (const TCase& c : cases)
        EXPECT_EQ(Week->Cells(c.Col, c.Row), c.Shown) << c.Typed.toStdString();
    TTestWindow::SavePng(Page->TabSheet_Door_List, "doors_opening_times");
    EXPECT_EQ(Stored_Times(A), Door(A)->Opening_Times.To_Bytes());
}

// The paste item appears only after a copy. Each paste fills the cell and moves one row down, and
// from row 7 it goes round to row 1.
TEST_P(TFormDoorsDoorListTest, CellsOfTheOpeningTimesAreCopiedAndPasted)
{
    Open();
    Select(Node(A));
    EXPECT_FALSE(Page->MenuItem_Week_Days_Paste->isVisible());
    ASSERT_TRUE(TTestWindow::Focus(Week));
    Week->SetColRow(1, 1);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(MainClass->Devices().Copy_Man.Paste_Text(), "08:00 ~ 17:00");
    EXPECT_TRUE(Page->MenuItem_Week_Days_Paste->isVisible());
    struct TCase
    {
        int Row, Next; // the row pasted into and the row after it
    } const cases[] = {{3, 4}, {7, 1}};
    for (const TCase& c : cases) {
        Week->SetColRow(2, c.Row);
        TTestWindow::Pump();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Week->Cells(2, c.Row), "08:00 ~ 17:00") << c.Row;
        EXPECT_EQ(Week->Row(), c.Next) << c.Row;
        // Column 2 is window 1 of the day.
        const auto& p = (*Door(A)->Opening_Times.Get_Day(c.Row - 1))[1];
        EXPECT_EQ(p.Begin, 480) << c.Row;
        EXPECT_EQ(p.End, 1020) << c.Row;
    }
    // the paste leaves the row, which saves the door
    EXPECT_FALSE(Door(A)->Modified);
    EXPECT_EQ(Stored_Times(A), Door(A)->Opening_Times.To_Bytes());
}

// Copies the whole door in the tree and pastes only its opening times. Pasting A's times onto A
// changes no byte, yet the door still counts as changed and the button is enabled.
TEST_P(TFormDoorsDoorListTest, PastedOpeningTimesOfADoorShowAtOnce)
{
    Open();
    Select(Node(A));
    Key(Qt::Key_C, Qt::ControlModifier);
    for (int64_t target : {B, A}) { // onto another door, then onto itself
        Select(Node(target));
        // The menu is brought up to date for the selected node before its item is triggered.
        Page->Update_Door_Menu(Tree->Selected());
        Page->MenuItem_Saatleri_Yapistir->trigger();
        TTestWindow::Pump();
        EXPECT_EQ(Door(target)->Opening_Times.To_Bytes(), Monday_Morning()) << target;
        EXPECT_EQ(Week->Cells(1, 1), "08:00 ~ 17:00") << target;
        EXPECT_EQ(Grid->Row(), Row(target)) << target;
        EXPECT_TRUE(Page->Btn_Save_Door->isEnabled()) << target;
        Click(Page->Btn_Save_Door);
        EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << target;
    }
    EXPECT_EQ(Stored_Times(B), Monday_Morning());
}

// Refuses the update in the table, then checks that the typed text is kept in the door and can
// still be saved. The name of the way doubles as the text, so the second round cannot pass on what
// the first one stored.
TEST_P(TFormDoorsDoorListTest, AFailedSaveKeepsTheMarkAndTheButtonAndWarns)
{
    Open();
    TRecordingSink sink;
    struct TCase
    {
        const char* Way;
        std::function<void()> Apply;
    } const cases[] = {
        {"save button", [&] { Click(Page->Btn_Save_Door); }},
        {"enter", [&] { Key(Qt::Key_Return); }}, // the last column: on to the next row
    };
    for (const TCase& c : cases) {
        sink.Messages.clear();
        Select(Node(A));
        Lock_Doors(true);
        // The editor is still open when the way is tried, so the click on the button must first
        // take over its text.
        Double_Click(Grid, colDescription, Row(A));
        ASSERT_TRUE(Grid->CellEditing()) << c.Way;
        Retype(c.Way);
        c.Apply();
        ASSERT_EQ(sink.Messages.size(), 1u) << c.Way;
        EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!") << c.Way;
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı") << c.Way;
        EXPECT_TRUE(Door(A)->Modified) << c.Way;
        EXPECT_TRUE(Page->Btn_Save_Door->isEnabled()) << c.Way;
        EXPECT_NE(Stored(A, "Description"), c.Way) << c.Way;
        // once the table takes writes again the kept edit is saved
        Lock_Doors(false);
        // One click without typing again is enough, and the message count stays at 1 because this
        // save succeeds.
        Click(Page->Btn_Save_Door);
        EXPECT_EQ(sink.Messages.size(), 1u) << c.Way;
        EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << c.Way;
        EXPECT_EQ(Stored(A, "Description"), c.Way) << c.Way;
    }
}

// TEST_P bodies run only when the suite is instantiated with parameters, so this line is needed
// for the tests above to run at all.
PORTAVO_DB_TEST_SUITE(TFormDoorsDoorListTest);
