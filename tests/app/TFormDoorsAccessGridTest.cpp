/*
 * Drives the doors page through its access-group grid, the weekly-times grid below it and the
 * persons tree, by clicks and keys, and compares three places: the widgets, the page's live
 * entries and the rows in the database. SetUp only fills the database; Open then builds the page,
 * and Show selects the access-tree node that decides which of these widgets are in view. Group
 * returns the page's own entry while Stored loads a separate copy, which is how a test tells an
 * edit from a save. Page and Grid are null until Open has run, so the helpers that use them must
 * come after it.
 */
#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TOrderEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TModalRunner.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

namespace {

using TDoor = TDoors::TDoor;
using TAccessGroup = TAccessGroups::TAccessGroup;
using TPersonel = TPersoneller::TPersonel;

// Each picker owned by the test, and the accessor the page uses pointing at it.
template <class TForm>
struct TGridPicker {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>();
    // The accessor hands out an assignable reference, so the page reaches this instance. The
    // destructor body runs before Form is destroyed, so the accessor is already null when the
    // dialog goes away.
    TGridPicker() { TForm::Form() = Form.get(); }
    ~TGridPicker() { TForm::Form() = nullptr; }
};

// Joins the days, the relays and the period bytes into one string, so that one comparison before
// and after shows whether any of the three has changed.
QString Bytes_Of(const TAccessGroups::TAccessGroupInfo& I)
{
    const TBytes b = I.Day_Periods.To_Bytes();
    return QString::number(I.Access_Days.Encode()) + '/' + QString::number(I.Using_Relays) + '/' +
           QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex();
}

} // namespace

// A real main window with the doors page; the door tree
//   Plan / R (region): A (panel 500, reader 1), B, C
// the access tree
//   Gündüz: Kişiler, entry "A" (door A), entry "B" (door B)
// and the persons
//   Firma: Ali, Veli (persons), Servis (vehicle group);  Diğer: Can
class TFormDoorsAccessGridTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDoors doors(&DB());
        TDoor* plan = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan");
        TDoor* r = Add_Door(doors, plan, TDoors::gtDoorGroup, "R");
        TDoor* a = Add_Door(doors, r, TDoors::gtDoor, "A", 500, 1);
        // The relay count is set after Add_Door has returned, so door A needs its own Save_Door to
        // store it.
        a->Relay_Count = 2;
        ASSERT_TRUE(doors.Save_Door(a));
        // Codes are kept instead of node pointers, because doors, groups and persons are all local
        // to SetUp and the page loads its own nodes later.
        A = a->Code;
        B = Add_Door(doors, r, TDoors::gtDoor, "B", 0, 0)->Code;
        C = Add_Door(doors, r, TDoors::gtDoor, "C", 0, 0)->Code;

        TAccessGroups groups(&DB());
        TAccessGroup* g = nullptr;
        // Add_Node sets g through its reference argument. The group is saved before its children
        // are added under it, and each child is then stored by its own Save_Group call.
        groups.Add_Node(nullptr, g, nullptr);
        g->Group_Type = TAccessGroups::gtAccessGroup;
        g->Info.Display_Name = "Gündüz";
        ASSERT_TRUE(groups.Save_Group(g));
        G = g->Code;
        // Adds one node under the group and returns its code. A device other than 0 brings two
        // relays, so entry "A" on device 500 matches the Relay_Count of door A, while the folder
        // and entry "B" get none.
        auto child = [&](uint8_t Type, const QString& Name, int64_t Door, int64_t Device) {
            TAccessGroup* n = nullptr;
            groups.Add_Node(g, n, nullptr);
            n->Group_Type = Type;
            n->Info.Display_Name = Name;
            n->Code_Doors = Door;
            n->Code_Devices = Device;
            n->Relay_Count = Device ? 2 : 0;
            // EXPECT and not ASSERT: a failing ASSERT executes a plain return, which does not
            // compile in a lambda that returns a value.
            EXPECT_TRUE(groups.Save_Group(n));
            return n->Code;
        };
        Persons_Folder = child(TAccessGroups::gtPersons, "Kişiler", 0, 0);
        EA = child(TAccessGroups::gtDoor, "A", A, 500);
        EB = child(TAccessGroups::gtDoor, "B", B, 0);

        TPersoneller persons(&DB());
        // Returns the node itself and not its code, so that an organisation can be passed as the
        // parent of the next call.
        auto person = [&](TPersonel* Parent, uint8_t Type, const QString& Name) {
            TPersonel* p = nullptr;
            persons.Add_Node(Parent, p, nullptr);
            p->Group_Type = Type;
            p->Display_Name = Name;
            p->Ad = Name;
            EXPECT_TRUE(persons.Save_Person(p, true));
            return p;
        };
        TPersonel* firma = person(nullptr, TPersoneller::gtOrganizasyon, "Firma");
        Ali = person(firma, TPersoneller::gtPerson, "Ali")->Code;
        person(firma, TPersoneller::gtPerson, "Veli");
        Servis = person(firma, TPersoneller::gtVehicleGroup, "Servis")->Code;
        TPersonel* diger = person(nullptr, TPersoneller::gtOrganizasyon, "Diğer");
        // The tree now has six nodes, Firma with three below it and Diğer with one, which is the
        // count the first test expects in Tree_Persons.
        person(diger, TPersoneller::gtPerson, "Can");
    }

    void TearDown() override
    {
        // A hook may hold references to a test's locals, as the one in
        // WithoutTheAccessRightNothingOpens does. Clearing it here also covers a test that left
        // early through a failed ASSERT.
        TModalRunner::Hook() = nullptr;
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Builds the doors page and puts a stub in place of the persons page. Both the stub and the
    // replaced link write to Log, so a jump to a person can be checked without the real persons
    // page.
    void Open()
    {
        Page = new TFormDoors(*MainClass, &Main(), &Main());
        Persons_Page = TStubPage::Stand_In(Main(), TFormMain::pkPersons, "persons", Log);
        // The text is "select code/kind", the form that GoToAPersonOrAVehicleGroupOnThePersonsPage
        // looks for; a change here has to be made there too.
        Form->Links.Persons_Select_Node = [this](int64_t Code, uint8_t Kind) {
            Log << QStringLiteral("select %1/%2").arg(Code).arg(Kind);
        };
        Open_Page(TFormMain::pkDoors, Page);
        Grid = Page->Grid_Access_Group_List;
    }

    // An operator who may open the page and change access groups; Persons gives the
    // persons rights as well.
    void Login_Access(bool Persons)
    {
        // The right to change persons is the only one that follows the argument, so calling this
        // with false and then with true varies that single right.
        Login_With({{&TUserInfo::Tanimlamalar, true},
                    {&TUserInfo::Gecis_Grubu_Degisiklik, true},
                    {&TUserInfo::Personeller, true},
                    {&TUserInfo::Personeller_Degisiklik, Persons}});
    }

    // Finds the page's live entry by its code, or null when the tree has none. The pointer belongs
    // to the page's tree, so ask again after Load_Access_Group_Tree instead of keeping an old one.
    TAccessGroup* Group(int64_t Code)
    {
        TAccessGroup* found = nullptr;
        Page->Tree_Access_Groups_List->Items().ForEach([&](TTreeNode* t) {
            auto* n = static_cast<TAccessGroup*>(t->Data);
            // The callback has no way to end ForEach, so the test on found makes the first match
            // stay. Nodes without data are passed over.
            if (!found && n && n->Code == Code)
                found = n;
        });
        return found;
    }
    // Selects an access-tree node as a click on it does.
    void Show(int64_t Code)
    {
        TAccessGroup* n = Group(Code);
        // A failing ASSERT leaves only Show, not the test that called it.
        ASSERT_TRUE(n && n->Tree_Node);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // before the tree is focused.
        if (!Form->isActiveWindow()) {
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        }
        TTarnTreeView* tree = Page->Tree_Access_Groups_List;
        ASSERT_TRUE(TTestWindow::Focus(tree));
        // the tree reports a node only when the selection moves to it
        if (tree->Selected() == n->Tree_Node)
            tree->Select(n->Tree_Node->Count() ? n->Tree_Node->Item(0) : n->Tree_Node->Parent());
        tree->Select(n->Tree_Node);
        TTestWindow::Pump();
    }
    // The code must be that of a node in the page's tree, since the result of Group is used
    // without a null check.
    int Row_Of(int64_t Code) { return TModelViews::Find_Row(*Grid, Group(Code)->Tree_Node); }
    void Double_Click(int Col, int64_t Entry) { Double_Click_Cell(Grid, Col, Row_Of(Entry)); }
    QComboBox* Combo(int Col) const
    {
        // Gives null when the editor of the column is not a combo box; the tests ask for columns 1
        // and 2.
        return qobject_cast<QComboBox*>(Grid->GridColumns()[Col].Properties.CellProperties.Control());
    }
    // The stored row of an access-tree node.
    std::unique_ptr<TAccessGroups> Stored()
    {
        // Loads a new tree on each call, so it shows what the database holds at that moment and
        // nothing of the page's unsaved edits. The caller owns it, and pointers taken from it with
        // In last only as long as it does.
        auto groups = std::make_unique<TAccessGroups>(&DB());
        groups->Load_Tree(QString(), nullptr, 0);
        return groups;
    }
    static const TAccessGroup* In(const TAccessGroups& Groups, int64_t Code)
    {
        const TAccessGroup* found = nullptr;
        // The callback assigns found on every visit, null for a node that does not match, so the
        // result depends on the walk ending at the first non-null return. It stays null when the
        // code is absent.
        TModelTree::Walk(Groups.Groups, [&](TAccessGroup* n) { return (found = n->Code == Code ? n : nullptr); });
        return found;
    }
    // Makes the database reject each UPDATE of Access_Groups, while reading stays possible, so
    // Stored can still show the old row. PostgreSQL needs a trigger function for this; the other
    // branch raises the error inside the trigger body.
    void Refuse_Updates()
    {
        if (IsPostgres()) {
            Exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE "
                 "plpgsql");
            Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Access_Groups FOR EACH ROW EXECUTE FUNCTION refuse()");
        } else {
            Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Access_Groups BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }
    // PostgreSQL requires the table name to drop a trigger, the other branch uses the form without
    // it. Only the trigger goes; the PostgreSQL function refuse() stays, so Refuse_Updates is
    // meant for one call per database.
    void Allow_Updates() { Exec(IsPostgres() ? "DROP TRIGGER refuse ON Access_Groups" : "DROP TRIGGER refuse"); }

    TFormDoors* Page = nullptr;
    TStubPage* Persons_Page = nullptr;
    TTarnGrid* Grid = nullptr;
    QStringList Log;
    // A, B and C are codes of doors; EA and EB are codes of the access-tree entries bound to doors
    // A and B. Code_Doors is compared with the first kind, while Group, Show and Row_Of take the
    // second.
    int64_t A = 0, B = 0, C = 0, G = 0, Persons_Folder = 0, EA = 0, EB = 0, Ali = 0, Servis = 0;
};

TEST_P(TFormDoorsAccessGridTest, ShowsTheEntriesOfANodeAndThePersonsForItsPersonsFolder)
{
    Open();
    Show(G);
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 1);
    // One heading row and the two door entries; the persons folder is a child of the group too but
    // gets no row.
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(1, 1), "A");
    EXPECT_EQ(Grid->Cells(2, 1), "Giriş-Çıkış");

    // an entry: its own row, its weekly times below
    TAccessGroup* b = Group(EB);
    // Written straight into the live entry before it is shown, so the grid has to read it from
    // there. 480 is 8 * 60 and 1020 is 17 * 60, hence 08:00 to 17:00; day index 2 appears in row 3
    // because row 0 is the heading.
    b->Info.Week_Periods.Days[2][0] = {480, 1020, 3};
    Show(EB);
    EXPECT_EQ(Grid->Row(), Row_Of(EB));
    EXPECT_EQ(Page->Grid_Weekly_Access_Times->Cells(1, 3), "08:00 ~ 17:00");
    EXPECT_EQ(Page->Grid_Weekly_Access_Times->Cells(2, 3), "3");
    EXPECT_TRUE(Page->Panel_Access_Times->isVisible());
    EXPECT_FALSE(Page->Panel_Person_List->isVisible());
    TTestWindow::SavePng(Form.get(), "doors_access_grid");

    // the persons folder: the list in place of the grid, headed by the group
    Show(Persons_Folder);
    EXPECT_TRUE(Page->Panel_Person_List->isVisible());
    EXPECT_FALSE(Grid->isVisible());
    EXPECT_FALSE(Page->Panel_Access_Times->isVisible());
    EXPECT_EQ(Page->Panel_Person_List->findChild<QLabel*>("Panel_Person_List_Header")->text(),
              "Gündüz Grubunu Kullanan Kişiler");
    // The folder is selected, yet the group that counts is its parent G. The value returns to -1
    // once an entry is shown again.
    EXPECT_EQ(Page->Shown_Group, G);
    EXPECT_EQ(Page->Tree_Persons->Items().Count(), 6);
    TTestWindow::SavePng(Form.get(), "doors_access_persons");

    Show(EA);
    EXPECT_TRUE(Grid->isVisible());
    EXPECT_FALSE(Page->Panel_Person_List->isVisible());
    EXPECT_EQ(Page->Shown_Group, -1);
}

// Column 1: the door of an entry, chosen from the doors' list that opens with none chosen.
TEST_P(TFormDoorsAccessGridTest, ChoosingTheDoorOfAnEntry)
{
    struct TCase
    {
        const char* Name;
        QString Stored_Name; // the entry's name before
        QString Chosen;      // empty: no door chosen
        int64_t Door;        // 0: none, -1: still door A
        // A warning text also states how many messages are expected: none when it is empty,
        // otherwise exactly one.
        QString Shown, Warning;
    } const cases[] = {
        {"NoDoorUnbindsAndKeepsTheName", "A", "", 0, "A", ""},
        {"AnotherDoorIsTaken", "A", "C", -2, "C", ""},
        {"ADoorTheGroupHasIsRefused", "A", "B", -1, "A", "\"B\" isimli kapı bu grupta daha önce tanımlanmış!"},
        {"ABlankNameBecomesUnnamed", "   ", "", 0, "(İsimsiz)", ""},
    };
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // entry "A" of door A again, with the case's name
            TAccessGroups groups(&DB());
            // The entry is put back through a separate model and saved, so each case starts from
            // door A whatever the case before it stored.
            groups.Load_Tree(QString(), nullptr, 0);
            // In returns a pointer to const, but groups itself is not const, so the cast may be
            // used to edit the node.
            auto* e = const_cast<TAccessGroup*>(In(groups, EA));
            e->Code_Doors = A;
            e->Code_Devices = 500;
            e->Info.Display_Name = c.Stored_Name;
            ASSERT_TRUE(groups.Save_Group(e));
        }
        // The reset above reached only the database. Without this reload the page would go on with
        // the entry as the previous case left it.
        Page->Load_Access_Group_Tree();
        // Created anew for each case, so the number of messages starts at zero.
        TRecordingSink sink;
        Show(EA);
        Double_Click(1, EA);
        QComboBox* box = Combo(1);
        ASSERT_TRUE(Grid->CellEditing());
        // No door is preselected although the entry has one, and the list offers the three doors
        // A, B and C.
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->count(), 3);
        // Without a choice, Return commits index -1, which unbinds the door; the first and the
        // last case rely on this.
        if (!c.Chosen.isEmpty())
            box->setCurrentIndex(box->findText(c.Chosen));
        QTest::keyClick(box, Qt::Key_Return);
        TTestWindow::Pump();
        EXPECT_FALSE(Grid->CellEditing());

        TAccessGroup* e = Group(EA);
        // -1 and -2 stand for doors A and C, and 0 passes through as no door. The second case,
        // with -2, therefore expects the code of C.
        const int64_t door = c.Door == -1 ? A : c.Door == -2 ? C : c.Door;
        EXPECT_EQ(e->Code_Doors, door);
        // The device follows the door: 500 with door A, and 0 with door C or with no door.
        EXPECT_EQ(e->Code_Devices, door == A ? 500 : 0);
        EXPECT_EQ(e->Info.Display_Name, c.Shown);
        EXPECT_EQ(e->Tree_Node->Text, c.Shown);
        EXPECT_EQ(Grid->Cells(1, Row_Of(EA)), c.Shown);
        EXPECT_EQ(sink.Messages.size(), c.Warning.isEmpty() ? 0u : 1u);
        if (!c.Warning.isEmpty()) {
            EXPECT_EQ(sink.Messages[0].Text, c.Warning);
            EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        }

        // saved with the button, and the button goes off
        ASSERT_TRUE(Page->Btn_Save_Door->isEnabled());
        QTest::mouseClick(Page->Btn_Save_Door, Qt::LeftButton);
        TTestWindow::Pump();
        EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
        auto stored = Stored();
        EXPECT_EQ(In(*stored, EA)->Code_Doors, door);
        EXPECT_EQ(In(*stored, EA)->Info.Display_Name, c.Shown);
    }
}

TEST_P(TFormDoorsAccessGridTest, NumbersDatesAndDoorUseGoIntoTheEntryAndTheRowChangeSavesIt)
{
    Open();
    Show(G);
    // Column 3 holds Time_Limited. The first digit typed goes into the editor that the double
    // click has opened.
    Double_Click(3, EA);
    ASSERT_TRUE(Grid->CellEditing());
    Key_Clicks("12");
    Key(Qt::Key_Return); // on to column 4
    Key(Qt::Key_Return); // Enter in the grid opens column 1 again
    EXPECT_EQ(Grid->Col(), 1);
    // Escape and not Return: a Return in column 1 with nothing chosen would unbind the door.
    Key(Qt::Key_Escape);
    Double_Click(5, EA);
    // Only digits are typed and the editor supplies the separators: 02 03 2027 08 30 becomes
    // 02.03.2027 08:30.
    Key_Clicks("020320270830");
    Key(Qt::Key_Return);
    // a year the stored minutes cannot hold keeps their largest, as the persons page does
    Double_Click(6, EA);
    // 31.12.9999 23:59. An int32_t holds at most 2147483647 minutes, about 4083 years, so this
    // date is cut to that maximum.
    Key_Clicks("311299992359");
    Key(Qt::Key_Return);
    Double_Click(2, EA);
    QComboBox* use = Combo(2);
    use->setCurrentIndex(use->findText("Anti-Passback Çıkış"));
    QTest::keyClick(use, Qt::Key_Return);
    TTestWindow::Pump();

    TAccessGroup* e = Group(EA);
    EXPECT_EQ(e->Info.Time_Limited, 12);
    EXPECT_EQ(Grid->Cells(5, Row_Of(EA)), "02.03.2027  08:30");
    const int32_t latest = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(e->Info.LifeTime_End, latest);
    // The expected text comes from the same conversion of the largest minute count, so the check
    // does not depend on a date written out here.
    EXPECT_EQ(Grid->Cells(6, Row_Of(EA)),
              TDefaultDateTime().ToText(tarnZaman::MinToDateTime(latest, false), QString()));
    EXPECT_EQ(e->Info.Door_Using_Type, 3);
    // The tree picture depends on the kind of use as well as on the node type, so choosing a use
    // has to change the picture too.
    EXPECT_EQ(e->Tree_Node->ImageIndex, TAccessGroups::Image_Index(TAccessGroups::gtDoor, 3));
    EXPECT_TRUE(e->Modified);

    // leaving the row saves the entry
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell_Point(Grid, 1, Row_Of(EB)));
    TTestWindow::Pump();
    // e is the pointer fetched before the click, so this check relies on a row change saving the
    // entry without rebuilding the tree.
    EXPECT_FALSE(e->Modified);
    EXPECT_FALSE(Grid->Editable());
    EXPECT_EQ(Page->Tree_Access_Groups_List->Selected(), Group(EB)->Tree_Node);
    auto stored = Stored();
    EXPECT_EQ(In(*stored, EA)->Info.Time_Limited, 12);
    EXPECT_EQ(In(*stored, EA)->Info.Door_Using_Type, 3);
    EXPECT_EQ(In(*stored, EA)->Info.LifeTime_Begin, e->Info.LifeTime_Begin);
}

// Columns 8 to 10 open their pickers; only OK changes the entry and the cell.
TEST_P(TFormDoorsAccessGridTest, PickersChangeTheEntryOnlyOnOk)
{
    // The pickers are made before the page is used and live until the test ends, since the page
    // finds them only through their accessors.
    TGridPicker<TFormDoorAccessDays> days;
    TGridPicker<TFormDoorInputTimeZones> periods;
    TGridPicker<TFormDoorSelectRelays> relays;
    Open();
    Show(G);
    TAccessGroup* e = Group(EA);
    const QString before = Bytes_Of(e->Info);
    // Row 1 is the row of EA, the first entry below the heading. The texts are kept to compare
    // with the cells after the three cancelled dialogs.
    const QStringList cells{Grid->Cells(8, 1), Grid->Cells(9, 1), Grid->Cells(10, 1)};
    // Takes the common base QDialog so that one lambda serves all three pickers. The cast is to a
    // reference and throws if a dialog is not a TPickerDialog.
    auto cancel = [](QDialog& D) { QTest::mouseClick(dynamic_cast<TPickerDialog&>(D).Btn_Cancel, Qt::LeftButton); };
    // The first callable opens the dialog, the second acts on it while it is open, and the
    // dialog's result comes back for the check.
    EXPECT_EQ(DriveModal<TFormDoorAccessDays>([&] { Double_Click(8, EA); }, cancel), QDialog::Rejected);
    EXPECT_EQ(DriveModal<TFormDoorInputTimeZones>([&] { Double_Click(9, EA); }, cancel), QDialog::Rejected);
    EXPECT_EQ(DriveModal<TFormDoorSelectRelays>([&] { Double_Click(10, EA); }, cancel), QDialog::Rejected);
    EXPECT_EQ(Bytes_Of(e->Info), before);
    EXPECT_EQ((QStringList{Grid->Cells(8, 1), Grid->Cells(9, 1), Grid->Cells(10, 1)}), cells);
    EXPECT_FALSE(e->Modified);
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());

    // OK: Sunday off
    EXPECT_EQ(DriveModal<TFormDoorAccessDays>([&] { Double_Click(8, EA); },
                                              [](TFormDoorAccessDays& D) {
                                                  // Item 6 is Sunday, the last of the seven days
                                                  // counted from 0. The click lands in the middle of
                                                  // its check box, and Holidays must stay as it was.
                                                  QTest::mouseClick(D.ListView_Gunler->viewport(), Qt::LeftButton, {},
                                                                    D.ListView_Gunler->CheckboxRect(6).center());
                                                  QTest::mouseClick(D.Btn_Ok, Qt::LeftButton);
                                              }),
              QDialog::Accepted);
    EXPECT_FALSE(e->Info.Access_Days.Sunday);
    EXPECT_TRUE(e->Info.Access_Days.Holidays);
    EXPECT_EQ(Grid->Cells(8, 1), e->Info.Access_Days.ToString(false, false, false));
    // Comparing with ToString alone would also pass if the text had never changed, so the old text
    // is ruled out as well.
    EXPECT_NE(Grid->Cells(8, 1), cells[0]);
    EXPECT_TRUE(e->Modified);
    EXPECT_TRUE(Page->Btn_Save_Door->isEnabled());
}

TEST_P(TFormDoorsAccessGridTest, WeeklyTimesEditTheirDayOnlyAndAnUnreadableCellChangesNothing)
{
    Open();
    Show(EA);
    TTarnGrid* w = Page->Grid_Weekly_Access_Times;
    TAccessGroup* e = Group(EA);
    const TBytes week = e->Info.Week_Periods.To_Bytes();
    std::vector<TBytes> days;
    // Each day is kept as its own byte block, so a later difference names the day index that
    // changed.
    for (const auto& d : e->Info.Week_Periods.Days)
        days.push_back(TAccessPeriodsManagement::TDayPeriodList::To_Bytes(d));
    // the holiday row
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 8));
    TTestWindow::Pump();
    Key_Clicks("08001700");
    Key(Qt::Key_Return);
    EXPECT_EQ(w->Cells(1, 8), "08:00 ~ 17:00");
    EXPECT_EQ(w->Row(), 8); // the last row: Enter stays in the column
    const auto& holiday = e->Info.Week_Periods.Holiday.Periods[0];
    EXPECT_EQ(holiday.Begin, 480);
    EXPECT_EQ(holiday.End, 1020);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(TAccessPeriodsManagement::TDayPeriodList::To_Bytes(e->Info.Week_Periods.Days[size_t(d)]), days[size_t(d)]) << d;
    // The edit also gives the week the entry's own Access_Group_Code as its zone number.
    EXPECT_EQ(e->Info.Week_Periods.Zone_No, e->Access_Group_Code);
    EXPECT_TRUE(e->Modified);
    EXPECT_TRUE(Page->Btn_Save_Door->isEnabled());
    EXPECT_NE(e->Info.Week_Periods.To_Bytes(), week);

    // a text of the shared clipboard that is no time range: nothing changes, the cell shows the entry
    const TBytes edited = e->Info.Week_Periods.To_Bytes();
    // Key sends to the focused widget, so the copy shortcut reaches the grid only if the editor
    // has closed and handed the focus back.
    ASSERT_EQ(QApplication::focusWidget(), w);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(MainClass->Devices().Copy_Man.Paste_Text(), "08:00 ~ 17:00");
    ASSERT_TRUE(Page->MenuItem_Weekly_Paste->isVisible());
    // Replaces the copied range with one whose hours are above 23, put directly into the shared
    // copy store as if it came from elsewhere.
    MainClass->Devices().Copy_Man.Copy_Text("25:00 ~ 26:00");
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 1));
    TTestWindow::Pump();
    const QString monday = w->Cells(1, 1);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->Cells(1, 1), monday);
    EXPECT_EQ(e->Info.Week_Periods.To_Bytes(), edited);
    // ... and says why
    EXPECT_TRUE(Page->Balloon_Doors->isVisible());
    EXPECT_EQ(Page->Balloon_Doors->Title(), "Geçersiz saat aralığı: 25:00 ~ 26:00");

    // an hour typed out of range: the editor says what it takes until the hour is typed again
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 1));
    TTestWindow::Pump();
    Key_Clicks("25");
    // The typed digits opened the cell editor, which now has the focus; that is how the test gets
    // hold of it.
    auto* editor = qobject_cast<TOrderEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->Mark().Shown());
    ASSERT_TRUE(editor->Mark().Balloon());
    EXPECT_TRUE(editor->Mark().Balloon()->isVisible());
    EXPECT_EQ(editor->Mark().Balloon()->Title(), "Geçersiz değer: 25");
    TTestWindow::SavePng(w->window(), "doors_weekly_out_of_range");
    // The refused 25 left the hour empty, so these eight digits fill the window from its start:
    // 07:00 is 420 minutes.
    Key_Clicks("07001600");
    EXPECT_FALSE(editor->Mark().Shown());
    Key(Qt::Key_Return);
    EXPECT_EQ(w->Cells(1, 1), "07:00 ~ 16:00");
    EXPECT_EQ(e->Info.Week_Periods.Days[0][0].Begin, 420);

    // a good one is read like a typed one
    MainClass->Devices().Copy_Man.Copy_Text("09:00 ~ 10:00");
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 1));
    TTestWindow::Pump();
    Key(Qt::Key_V, Qt::ControlModifier);
    // 09:00 is 9 * 60 = 540. The accepted paste also moves the grid from row 1 to row 2.
    EXPECT_EQ(e->Info.Week_Periods.Days[0][0].Begin, 540);
    EXPECT_EQ(w->Row(), 2);

    QTest::mouseClick(Page->Btn_Save_Door, Qt::LeftButton);
    TTestWindow::Pump();
    auto stored = Stored();
    EXPECT_EQ(In(*stored, EA)->Info.Week_Periods.To_Bytes(), e->Info.Week_Periods.To_Bytes());
}

// "25:00 ~ 70:00": each refused field keeps the caret where it was typed and the other
// fields as they are; Enter on what cannot be read gives the cell its last window back,
// never an unset day. A window typed end first is taken the other way round, and told.
TEST_P(TFormDoorsAccessGridTest, ARefusedWeeklyDigitLosesNothing)
{
    Open();
    Show(EA);
    TTarnGrid* w = Page->Grid_Weekly_Access_Times;
    TAccessGroup* e = Group(EA);
    // Clicks a weekly cell, types into it and returns the editor that the first key opened, or
    // null if the focus is not in a TOrderEdit. The editor stays open, so the caller decides how
    // to end the edit.
    const auto type_into = [&](int Row, const QString& Keys) {
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, Row));
        TTestWindow::Pump();
        Key_Clicks(Keys);
        return qobject_cast<TOrderEdit*>(QApplication::focusWidget());
    };
    type_into(1, "08001700");
    Key(Qt::Key_Return);
    ASSERT_EQ(w->Cells(1, 1), "08:00 ~ 17:00");
    const TBytes week = e->Info.Week_Periods.To_Bytes();

    TOrderEdit* editor = type_into(1, "25");
    ASSERT_TRUE(editor);
    // Both digits of the refused hour are gone, not only the second, and the caret is back at
    // position 0.
    EXPECT_EQ(editor->text(), "  :   ~   :  ");
    EXPECT_EQ(editor->cursorPosition(), 0);
    Key_Clicks("00");
    // The accepted hour fills positions 0 and 1, and the caret skips the colon at position 2.
    EXPECT_EQ(editor->cursorPosition(), 3);
    Key_Clicks("70");
    EXPECT_EQ(editor->text(), "00:   ~   :  ");
    EXPECT_EQ(editor->cursorPosition(), 3);
    ASSERT_TRUE(editor->Mark().Balloon());
    EXPECT_EQ(editor->Mark().Balloon()->Title(), "Geçersiz değer: 70");
    Key_Clicks("00");
    EXPECT_EQ(editor->text(), "00:00 ~   :  ");
    // Return comes with the begin complete and the end still blank, so the window counts as
    // incomplete.
    Key(Qt::Key_Return);
    TTestWindow::Pump();
    EXPECT_FALSE(w->CellEditing());
    EXPECT_EQ(w->Cells(1, 1), "08:00 ~ 17:00");
    EXPECT_EQ(e->Info.Week_Periods.To_Bytes(), week);
    // The balloon outlives the edit: the editor has closed by now, but the operator still has to
    // read why the old window came back.
    const TBalloonHint* told = editor->Mark().Balloon();
    EXPECT_TRUE(told->isVisible());
    EXPECT_EQ(told->Title(), "Eksik değer: 00:00 ~ __:__");
    EXPECT_EQ(told->Text(), "Tüm alanlar doldurulmalı.\nÖnceki değer korundu: 08:00 ~ 17:00");
    TTestWindow::SavePng(w->window(), "doors_weekly_cell_kept");
    TTestWindow::SavePng(const_cast<TBalloonHint*>(told), "doors_weekly_cell_kept_balloon");

    // the end's hour refused: the begin stays, the caret waits on the end's hour
    editor = type_into(1, "0900");
    ASSERT_TRUE(editor);
    Key_Clicks("25");
    EXPECT_EQ(editor->text(), "09:00 ~   :  ");
    // The begin and its separator, "09:00 ~ ", take 8 characters, so position 8 is the first digit
    // of the end's hour.
    EXPECT_EQ(editor->cursorPosition(), 8);
    Key_Clicks("1800");
    EXPECT_EQ(editor->text(), "09:00 ~ 18:00");
    Key(Qt::Key_Return);
    EXPECT_EQ(w->Cells(1, 1), "09:00 ~ 18:00");
    EXPECT_EQ(e->Info.Week_Periods.Days[0][0].Begin, 540);
    EXPECT_EQ(e->Info.Week_Periods.Days[0][0].End, 1080);

    // end first: the window is kept the other way round and the operator told so
    type_into(2, "22000600");
    Key(Qt::Key_Return);
    TTestWindow::Pump();
    EXPECT_EQ(w->Cells(1, 2), "06:00 ~ 22:00");
    // Row 2 is day index 1. 22:00 to 06:00 is stored as 360 to 1320, that is 6 * 60 and 22 * 60.
    EXPECT_EQ(e->Info.Week_Periods.Days[1][0].Begin, 360);
    EXPECT_EQ(e->Info.Week_Periods.Days[1][0].End, 1320);
    EXPECT_TRUE(Page->Balloon_Doors->isVisible());
    EXPECT_EQ(Page->Balloon_Doors->Title(), "Saat aralığı çevrildi: 22:00 ~ 06:00");
    EXPECT_TRUE(Page->Balloon_Doors->Text().startsWith("Başlangıç bitişten sonra olamaz; aralık 06:00 ~ 22:00 olarak "
                                                       "alındı."))
        << Page->Balloon_Doors->Text().toStdString();
    TTestWindow::SavePng(Page->Balloon_Doors, "doors_weekly_exchanged_balloon");

    QTest::mouseClick(Page->Btn_Save_Door, Qt::LeftButton);
    TTestWindow::Pump();
    auto stored = Stored();
    const auto& days = In(*stored, EA)->Info.Week_Periods.Days;
    EXPECT_EQ(days[0][0].Begin, 540);
    EXPECT_EQ(days[1][0].End, 1320);
}

// Ctrl+A in an open editor marks the whole window: what is typed then starts at the first
// digit, so a window that cannot be read is refused and the cell keeps its window, never
// one made of digits that ran past the end and round to the start.
TEST_P(TFormDoorsAccessGridTest, AWholeWindowTypedOverTheCellIsReadOrRefused)
{
    Open();
    Show(EA);
    TTarnGrid* w = Page->Grid_Weekly_Access_Times;
    TAccessGroup* e = Group(EA);
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 1));
    TTestWindow::Pump();
    Key_Clicks("08001700");
    Key(Qt::Key_Return);
    ASSERT_EQ(w->Cells(1, 1), "08:00 ~ 17:00");
    // The order matters: the four refused windows must find 08:00 ~ 17:00 still in the cell, and
    // only the last case replaces it.
    const struct
    {
        const char* Typed;
        const char* Cell;
    } cases[] = {
        {"25:00 ~ 70:00", "08:00 ~ 17:00"}, {"07:70 ~ 16:00", "08:00 ~ 17:00"}, {"24:30 ~ 23:00", "08:00 ~ 17:00"},
        {"99:99 ~ 99:99", "08:00 ~ 17:00"}, {"07:00 ~ 16:30", "07:00 ~ 16:30"},
    };
    for (const auto& c : cases) {
        const TBytes before = e->Info.Week_Periods.To_Bytes();
        // Read before typing, to tell a case that must leave the entry alone from one that changes
        // it; only the former compares the bytes below.
        const QString kept = w->Cells(1, 1);
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, Cell_Point(w, 1, 1));
        TTestWindow::Pump();
        Key_Clicks("1"); // the editor opens with the caret after the first digit
        Key(Qt::Key_A, Qt::ControlModifier);
        // The separators are typed along with the digits, so the editor must take ':' and ' ~ '
        // without losing its place.
        Key_Clicks(QString::fromUtf8(c.Typed));
        Key(Qt::Key_Return);
        TTestWindow::Pump();
        EXPECT_EQ(w->Cells(1, 1), QString::fromUtf8(c.Cell)) << c.Typed;
        if (kept == QString::fromUtf8(c.Cell)) {
            EXPECT_EQ(e->Info.Week_Periods.To_Bytes(), before) << c.Typed;
        }
    }
}

// A click on a node's picture gives the shown group to the node and all below it, a
// second click takes it away: only for an operator with the persons rights as well.
TEST_P(TFormDoorsAccessGridTest, APictureClickTogglesMembershipOfAWholeBranch)
{
    Open();
    Show(Persons_Folder);
    TTarnTreeView* t = Page->Tree_Persons;
    TTreeNode* firma = t->Items().GetFirstNode();
    ASSERT_EQ(firma->Text, "Firma");
    // A point 20 pixels left of the text falls on the picture; a click on the text itself would
    // not test the toggle.
    const QPoint picture(t->TextLeft(firma) - 20, t->NodeRect(firma).center().y());
    const QString members = QStringLiteral("SELECT COUNT(*) FROM Persons WHERE Code_Access_Groups = %1").arg(G);
    auto click = [&] {
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, picture);
        TTestWindow::Pump();
    };

    // the access-group right alone changes no person
    Login_Access(false);
    click();
    EXPECT_EQ(Scalar(members), 0);
    EXPECT_EQ(firma->ImageIndex, 0);
    EXPECT_FALSE(Page->Persons_Changed);

    Login_Access(true);
    click();
    // The branch has four nodes with Firma itself, and three rows of Persons are expected to carry
    // the group's code.
    EXPECT_EQ(Scalar(members), 3);
    EXPECT_EQ(firma->ImageIndex, 1);
    EXPECT_TRUE(Page->Persons_Changed);
    TTestWindow::SavePng(Form.get(), "doors_access_members");
    click();
    EXPECT_EQ(Scalar(members), 0);
    EXPECT_EQ(firma->ImageIndex, 0);
    // Looks for any group code, not only G, so it also catches a person left with some other
    // value.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons WHERE Code_Access_Groups <> 0"), 0);
}

TEST_P(TFormDoorsAccessGridTest, GoToAPersonOrAVehicleGroupOnThePersonsPage)
{
    Open();
    TTarnTreeView* t = Page->Tree_Persons;
    struct TCase
    {
        int64_t Code;
        QString Caption;
        uint8_t Kind;
    } const cases[] = {{Ali, "Kişiye Git", TPersoneller::gtPerson}, {Servis, "Araç Grubuna Git", TPersoneller::gtVehicleGroup}};
    for (const TCase& c : cases) {
        // Repeated for each case, because the previous one left for the persons page and came
        // back.
        Show(Persons_Folder);
        TTreeNode* node = nullptr;
        t->Items().ForEach([&](TTreeNode* n) {
            if (static_cast<TPersonel*>(n->Data)->Code == c.Code)
                node = n;
        });
        ASSERT_TRUE(node);
        const QPoint at(t->TextLeft(node) + 5, t->NodeRect(node).center().y());
        QTest::mouseClick(t->viewport(), Qt::RightButton, {}, at);
        // QTest::mouseClick sends only press and release and no context-menu event, so the signal
        // that opens the popup is emitted by hand. The caption is then checked against the kind of
        // node under the pointer.
        emit t->customContextMenuRequested(at);
        TTestWindow::Pump();
        ASSERT_TRUE(Page->Popup_TreePersons->isVisible());
        EXPECT_EQ(Page->MenuItem_Kisiye_Git->text(), c.Caption);
        // The popup is closed first and the action triggered directly, so no open menu holds the
        // input while the page changes.
        Page->Popup_TreePersons->hide();
        Log.clear();
        Page->MenuItem_Kisiye_Git->trigger();
        TTestWindow::Pump();
        EXPECT_EQ(Form->Visible_Page(), TFormMain::pkPersons);
        EXPECT_TRUE(Log.contains(QStringLiteral("select %1/%2").arg(c.Code).arg(c.Kind))) << Log.join(", ").toStdString();
        // Brings the doors page back for the next case.
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDoors));
        TTestWindow::Pump();
    }
}

// A save that fails keeps the entry marked and the button on, and says so.
TEST_P(TFormDoorsAccessGridTest, AFailingSaveWarnsAndKeepsTheButton)
{
    Open();
    Show(G);
    // Set after the page has loaded and before the edit, so the save is the first thing to be
    // refused.
    Refuse_Updates();
    TRecordingSink sink;
    Double_Click(4, EA);
    Key_Clicks("7");
    Key(Qt::Key_Return);
    TAccessGroup* e = Group(EA);
    ASSERT_TRUE(e->Modified);

    // the button, then a row change
    for (const auto& save : std::vector<std::function<void()>>{
             [&] { QTest::mouseClick(Page->Btn_Save_Door, Qt::LeftButton); },
             [&] { QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell_Point(Grid, 1, Row_Of(EB))); }}) {
        sink.Messages.clear();
        save();
        TTestWindow::Pump();
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_TRUE(Page->Btn_Save_Door->isEnabled());
        EXPECT_TRUE(e->Modified);
        EXPECT_EQ(In(*Stored(), EA)->Info.Daily_Access_Number, 0);
    }

    Allow_Updates();
    sink.Messages.clear();
    // Nothing is typed again, so the 7 that reaches the database is the one kept through the two
    // failed saves.
    QTest::mouseClick(Page->Btn_Save_Door, Qt::LeftButton);
    TTestWindow::Pump();
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
    EXPECT_EQ(In(*Stored(), EA)->Info.Daily_Access_Number, 7);
}

// Without the access-group right nothing of the grid opens.
TEST_P(TFormDoorsAccessGridTest, WithoutTheAccessRightNothingOpens)
{
    // Of the columns tried below, only 8 opens a dialog, so this picker is enough.
    TGridPicker<TFormDoorAccessDays> days;
    TUserInfo r;
    // Starts with no rights and adds the one for the page and the one for changing doors, so the
    // access-group right is what is missing.
    r.Set_All(false);
    r.Tanimlamalar = true;
    r.Kapi_Degisiklik = true;
    Login(r);
    Open();
    Show(G);
    bool shown = false;
    // Catches a dialog that opens against expectation: it is recorded and rejected at once, so the
    // test fails on shown and does not hang in a modal loop.
    TModalRunner::Hook() = [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    };
    // One column for each kind of editor: the combo box, the typed number and the picker.
    for (int col : {1, 3, 8}) {
        Double_Click(col, EA);
        EXPECT_FALSE(Grid->CellEditing()) << col;
    }
    Key(Qt::Key_F2);
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(Page->Grid_Weekly_Access_Times->GridEditing());
}

// TEST_P bodies run only once the suite is instantiated with parameters, so without this line none
// of the tests above would be executed.
PORTAVO_DB_TEST_SUITE(TFormDoorsAccessGridTest);
