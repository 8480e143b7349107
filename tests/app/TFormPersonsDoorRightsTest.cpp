/*
 * Drives the persons page through real clicks and key presses and checks how a person's door
 * rights behave in its grid, in the person's own list and in the database. The fixture's SetUp
 * stores the groups and persons, and each test then calls Open to build the pages and load the
 * model. Show selects a person and clears the change marks, so that later checks see the test's
 * own edits. Dialogs pass through one shared modal hook: Guard fails the test on any that nobody
 * expects, and Drive answers an expected one and puts Guard back.
 */
#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "app/TFormPersons.h"
#include "app/TPageParts.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TListItems.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TModalRunner.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TPersoneller.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <limits>
#include <tuple>
#include <utility>

namespace {

using TAG = TAccessGroups;
using TP = TPersoneller;
using TPerson = TPersoneller::TPersonel;

// The door-rights columns the tests read.
enum { colDoor = 1, colUsing, colTimeLimited, colDaily, colBegin, colEnd, colLifeTime, colDays, colPeriods, colRelays };

// Builds the expected cell text from a stored minute count with the program's own conversion and
// formatter, so a date at the edge of the range need not be written out by hand.
QString Date_Text(int32_t Minutes)
{
    return TDefaultDateTime().ToText(tarnZaman::MinToDateTime(Minutes, false), QString());
}

} // namespace

// The persons page in a real main window beside the doors page, over
//   access groups: Plan / G1 (entries A: 5 minutes, on a panel with 4 relays; B: anti-passback in; C: manager;
//                             its persons folder), G2 (entry D)
//   persons: Firma / Bölüm / P1 (G1, no door list of its own)
//                          / P2 (G1, door list equalised)
//                          / P3 (no group)
//                          / Araçlar (folder) / V (vehicle group of G2)
//                  / Boş (folder) / P4 (no group)
class TFormPersonsDoorRightsTest : public TStationFixture
{
protected:
    // The order matters: the panel comes first because door A stores its code, the groups next
    // because persons store group codes, and the door lists last because they are copied from the
    // saved groups.
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this
        // override has to stop by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // the panel of door A, with names for its first four relays
        Seed_Device("Panel", "10.0.0.9", 5000, [](TDevice& D) {
            // Index 0 becomes "Kapı 1" and index 3 "Kapı 4"; the relay picker test expects exactly
            // these four texts.
            for (int i = 0; i < 4; ++i)
                D.Device_Info.Panel_Info.Relay_Names.Names[size_t(i)] = QString("Kapı %1").arg(i + 1);
        });
        // The query names no device, so it depends on the panel just seeded being the row that
        // Scalar reads.
        const int64_t device = Scalar("SELECT Code FROM Devices");
        TAG groups(&DB());
        TAG::TAccessGroup* plan = Add_Access_Node(groups, nullptr, TAG::gtPlan, "Plan");
        TAG::TAccessGroup* g1 = Add_Access_Node(groups, plan, TAG::gtAccessGroup, "G1");
        G1 = g1->Code;
        // Each tuple is name, usage value and time limit. The lambda copies use and limit through
        // init captures because C++17 does not let a lambda capture structured bindings directly.
        for (const auto& [name, use, limit] : {std::tuple{"A", 0, 5}, std::tuple{"B", 2, 0}, std::tuple{"C", 1, 0}})
            Add_Access_Node(groups, g1, TAG::gtDoor, name, [&, use = use, limit = limit](TAG::TAccessGroup& E) {
                E.Info.Door_Using_Type = uint8_t(use);
                E.Info.Time_Limited = limit;
                // Door A alone is tied to the panel. B, C and D stay without a device, which the
                // relay tests need for their empty lists and blank relay cells.
                if (E.Info.Display_Name == "A") {
                    E.Code_Devices = device;
                    E.Relay_Count = 4;
                }
            });
        G1_Persons = Add_Access_Node(groups, g1, TAG::gtPersons, "Kişiler")->Code;
        TAG::TAccessGroup* g2 = Add_Access_Node(groups, plan, TAG::gtAccessGroup, "G2");
        G2 = g2->Code;
        Add_Access_Node(groups, g2, TAG::gtDoor, "D");

        TP persons(&DB());
        // Adds a node below Parent, fills it and saves it at once, so callers can read its Code
        // from the returned node. Parents must be created before their children. A failed save is
        // reported with EXPECT because ASSERT cannot be used in a lambda that returns a value.
        auto node = [&](TPerson* Parent, uint8_t Type, const QString& Name, int64_t Group) {
            TPerson* n = nullptr;
            persons.Add_Node(Parent, n, nullptr);
            n->Group_Type = Type;
            n->Display_Name = Name;
            n->Ad = Name;
            n->Soyad = "Soyad";
            n->Code_Access_Groups = Group;
            EXPECT_TRUE(persons.Save_Person(n, true)) << Name.toStdString();
            return n;
        };
        TPerson* org = node(nullptr, TP::gtOrganizasyon, "Firma", 0);
        TPerson* unit = node(org, TP::gtFolder, "Bölüm", 0);
        Unit = unit->Code;
        P1 = node(unit, TP::gtPerson, "P1", G1)->Code;
        TPerson* p2 = node(unit, TP::gtPerson, "P2", G1);
        P2 = p2->Code;
        P3 = node(unit, TP::gtPerson, "P3", 0)->Code;
        // The inner call creates the folder that becomes V's parent, so V lies one level deeper
        // than P1 to P3. Work on the whole unit has to go down into subfolders to reach it.
        TPerson* v = node(node(unit, TP::gtFolder, "Araçlar", 0), TP::gtVehicleGroup, "V", G2);
        V = v->Code;
        TPerson* empty = node(org, TP::gtFolder, "Boş", 0);
        Empty = empty->Code;
        node(empty, TP::gtPerson, "P4", 0);
        // P2 and V hold the entries of their groups
        groups.Load_Tree(QString(), nullptr, 0);
        // For each pair the doors below the group's code are gathered and assigned to new entries
        // in the person's list: P2 gets A, B and C, V gets D. P1 is left out on purpose of the
        // tests that need a person with a group but an empty list.
        for (auto [p, g] : {std::pair{p2, G1}, std::pair{v, G2}}) {
            TAG::TAccessGroupList entries;
            TAG::Get_Node_List(&groups.Groups, &entries, {TAG::gtDoor}, g);
            for (const TAG::TAccessGroup* e : entries)
                p->Access_Door_List.Add()->Assign(*e);
            ASSERT_TRUE(persons.Save_Person(p, false));
        }
    }

    // The static Form pointers are cleared before the dialogs they point to are destroyed, so none
    // is left dangling for the next test. The hook goes first, and the base class takes down its
    // own part last.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        TFormDoorAccessDays::Form() = nullptr;
        TFormDoorInputTimeZones::Form() = nullptr;
        TFormDoorSelectRelays::Form() = nullptr;
        Days.reset();
        Hours.reset();
        Relays.reset();
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Registers the dialogs, loads the devices, creates both pages and fills the persons tree and
    // the group combo. It has to run before any helper that uses Page or Grid, since both are null
    // until then.
    void Open()
    {
        TFormDoorAccessDays::Form() = Days.get();
        TFormDoorInputTimeZones::Form() = Hours.get();
        TFormDoorSelectRelays::Form() = Relays.get();
        MainClass->Devices().Load_Devices(nullptr, 0);
        Doors = new TFormDoors(*MainClass, &Main(), &Main());
        Form->Pages[TFormMain::pkDoors] = Doors;
        Page = new TFormPersons(*MainClass, &Main(), &Main());
        Form->Pages[TFormMain::pkPersons] = Page;
        Show_Main();
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkPersons));
        // what the page's own loading does
        TP& persons = MainClass->Personeller();
        persons.Load_Tree(nullptr, 0);
        // Emptied before it is filled, so that nodes from an earlier fill do not remain beside the
        // new ones and Tree_Node cannot find an old one first.
        Page->Tree_Persons->Items().Clear();
        persons.Fill_Tree(Page->Tree_Persons, {}, nullptr, -1);
        for (TTreeNode* n = Page->Tree_Persons->Items().GetFirstNode(); n; n = n->getNextSibling())
            n->Expand(true);
        Page->Load_Access_Group_Combo();
        Page->Panel_Middle_Body->show();
        TTestWindow::Pump();
        // The grid belongs to the page; the fixture keeps a plain pointer for the click and text
        // helpers.
        Grid = Page->Grid_Person_Access_Group_Door_List;
        // the details fit the columns to the page
        TPageParts::Fit_Columns(Grid);
        Guard();
    }

    // A dialog nobody drives fails the test instead of waiting for an operator.
    static void Guard()
    {
        // Returning Rejected lets the code that opened the dialog carry on as if it had been
        // cancelled, so the test ends with a failure and does not hang.
        TModalRunner::Hook() = [](QDialog& D) {
            ADD_FAILURE() << "unexpected dialog " << D.windowTitle().toStdString();
            return int(QDialog::Rejected);
        };
    }
    template <class TForm>
    static int Drive(const std::function<void()>& Start, const std::function<void(TForm&)>& Operator)
    {
        // Start must open a TForm, and Operator then works on it while it is open. Guard is set
        // again afterwards, so the next dialog without a driver is reported once more.
        const int result = DriveModal<TForm>(Start, Operator);
        Guard();
        return result;
    }

    // The page's tree node of a code (the doors page fills the same model nodes into its own tree).
    TTreeNode* Tree_Node(int64_t Code)
    {
        // ForEach visits the whole tree and cannot be left early, so the test on found keeps the
        // first match. Nodes without data are passed over, and an unknown code gives null.
        TTreeNode* found = nullptr;
        Page->Tree_Persons->Items().ForEach([&](TTreeNode* t) {
            auto* p = static_cast<TPerson*>(t->Data);
            if (!found && p && p->Code == Code)
                found = t;
        });
        return found;
    }
    TPerson* Person(int64_t Code)
    {
        // Gives the model object behind the tree node, the same one the page edits, so changes
        // made through it are unsaved changes of the page. Null when the code is not in the tree.
        TTreeNode* t = Tree_Node(Code);
        return t ? static_cast<TPerson*>(t->Data) : nullptr;
    }
    // The tree's selection and the details' showing of the access group.
    TPerson* Show(int64_t Code)
    {
        TPerson* p = Person(Code);
        EXPECT_TRUE(p);
        Page->Tree_Persons->Select(Tree_Node(Code));
        Page->Show_Access_Group(p);
        // Showing a person may itself touch the button and the flag. Both are reset after it, so a
        // later check that finds them set proves an edit made by the test.
        Page->Btn_Save_Person->setEnabled(false);
        Page->Persons_Changed = false;
        TTestWindow::Pump();
        return p;
    }

    void Focus_Grid()
    {
        // Key events go to the focused widget of the active window, so the window is activated and
        // waited for before the grid takes the focus.
        if (!Form->isActiveWindow()) {
            Form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        }
        ASSERT_TRUE(TTestWindow::Focus(Grid));
    }
    // Rows count from 1 because row 0 is the header. The default column is the door name, which
    // makes the call a plain row selection.
    void Click_Row(int Row, int Col = colDoor)
    {
        Focus_Grid();
        Click_Cell(Grid, Col, Row);
    }
    void Double_Click(int Col, int Row)
    {
        Focus_Grid();
        Double_Click_Cell(Grid, Col, Row);
    }
    // F2 on a row opens the limit column on its text; Backspace empties it, the typed
    // digits and Enter close it.
    void Type_Limit(int Row, const QString& Digits)
    {
        Click_Row(Row);
        Key(Qt::Key_F2);
        ASSERT_TRUE(Grid->CellEditing());
        ASSERT_EQ(Grid->Col(), colTimeLimited);
        // One Backspace for each character in the cell: the text "5" takes one, an empty cell
        // none. The size is read once at the start, so the shrinking editor text does not affect
        // the count.
        for (qsizetype i = Grid->Cells(colTimeLimited, Row).size(); i > 0; --i)
            Key(Qt::Key_Backspace);
        Key_Clicks(Digits);
        Key(Qt::Key_Return);
    }
    QStringList Row_Texts(int Row) const
    {
        // The list starts at colDoor, so column c stands at index c - 1. For example mid(colUsing
        // - 1, 2) gives the usage and the time limit.
        QStringList l;
        for (int c = colDoor; c <= colRelays; ++c)
            l << Grid->Cells(c, Row);
        return l;
    }
    QStringList Door_Names() const
    {
        // Starts at row 1 to leave out the header, and keeps the grid's order.
        QStringList l;
        for (int r = 1; r < Grid->RowCount(); ++r)
            l << Grid->Cells(colDoor, r);
        return l;
    }
    // Index counts from 0 while grid rows count from 1, so the entry of row r is Own(P, r - 1).
    // The person must have a list of its own; P1 has none until it is equalised.
    static TAG::TAccessGroupDoor* Own(TPerson* P, int Index) { return P->Access_Door_List[Index]; }

    // The fixture owns the three dialogs. Open hands their addresses to the static Form pointers
    // and TearDown takes them back before freeing them.
    std::unique_ptr<TFormDoorAccessDays> Days = std::make_unique<TFormDoorAccessDays>();
    std::unique_ptr<TFormDoorInputTimeZones> Hours = std::make_unique<TFormDoorInputTimeZones>();
    std::unique_ptr<TFormDoorSelectRelays> Relays = std::make_unique<TFormDoorSelectRelays>();
    TFormPersons* Page = nullptr;
    TFormDoors* Doors = nullptr;
    TTarnGrid* Grid = nullptr;
    // Database codes filled in by SetUp. Codes are kept and not pointers, because Open loads the
    // persons again into the main window's own model.
    int64_t G1 = 0, G1_Persons = 0, G2 = 0, Unit = 0, Empty = 0, P1 = 0, P2 = 0, P3 = 0, V = 0;
};

// P1 has a group but no entries, so the grid can fill its rows from the group alone. The same
// typing is done before and after equalising: first it must leave no trace, then it must reach the
// person.
TEST_P(TFormPersonsDoorRightsTest, GroupRowsShowTheGroupsValuesAndIgnoreEditsUntilEqualised)
{
    Open();
    TPerson* p1 = Show(P1);
    EXPECT_EQ(Page->Combo_Gecis_Grubu->currentText(), "G1");
    EXPECT_NE(Page->Label_Access_Group->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Door_Names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Row_Texts(1).mid(colUsing - 1, 2), (QStringList{"Giriş-Çıkış", "5"}));
    EXPECT_EQ(Grid->Cells(colUsing, 2), "Anti-Passback Giriş");
    EXPECT_EQ(p1->Access_Door_List.Count(), 0);
    TTestWindow::SavePng(Page->TabSheet_Kapi_Bilgileri, "persons_door_rights");

    // without entries of its own neither typing nor a picker reaches the person
    int shown = 0;
    // Takes the place of Guard to count dialogs. It answers Accepted, so a picker that did open
    // would also be confirmed and not pass as a harmless cancel.
    TModalRunner::Hook() = [&](QDialog&) { return ++shown, int(QDialog::Accepted); };
    // Type_Limit asserts that the cell editor opens, so even here the typing itself works; what
    // must not happen is that 42 is kept.
    Type_Limit(1, "42");
    Double_Click(colDays, 2);
    EXPECT_EQ(shown, 0);
    Guard();
    EXPECT_EQ(p1->Access_Door_List.Count(), 0);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    EXPECT_FALSE(Page->Persons_Changed);

    // Equalising copies the group's three doors into the person's list, which goes from 0 to 3
    // entries and counts as an unsaved change.
    QTest::mouseClick(Page->Btn_Kapilari_Esitle, Qt::LeftButton);
    TTestWindow::Pump();
    ASSERT_EQ(p1->Access_Door_List.Count(), 3);
    EXPECT_EQ(Grid->Cells(colTimeLimited, 1), "5");
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_TRUE(Page->Persons_Changed);
    // The limit now goes to P1's own copy of door A. The check on the group below shows that the
    // copy is separate: 42 here, still 5 there.
    Type_Limit(1, "42");
    EXPECT_EQ(Own(p1, 0)->Info.Time_Limited, 42);
    EXPECT_EQ(Grid->Cells(colTimeLimited, 1), "42");
    // the group keeps its own value
    EXPECT_EQ(MainClass->Access_Groups().Find_Group(G1)->Children[0]->Info.Time_Limited, 5);
}

TEST_P(TFormPersonsDoorRightsTest, TypedCellsReachThePersonsOwnEntry)
{
    Open();
    TPerson* p2 = Show(P2);
    const int32_t max = std::numeric_limits<int32_t>::max();
    // The expected minutes come from the date text, while the cell gets bare digits: 010220301230
    // has to be read as 01.02.2030 12:30 and give the same number.
    const int32_t noon = int32_t(TDefaultDateTime().TextToMinute("01.02.2030  12:30"));
    // Field is a pointer to member, so one loop can read whichever number the typed column should
    // have changed. Stored is checked in the entry and Shown in the grid, since the two can differ
    // from what was typed.
    struct TCase
    {
        int Col;
        QString Digits;
        int32_t TAG::TAccessGroupInfo::*Field;
        int32_t Stored;
        QString Shown;
    } const cases[] = {
        {colTimeLimited, "15", &TAG::TAccessGroupInfo::Time_Limited, 15, "15"},
        {colDaily, "3", &TAG::TAccessGroupInfo::Daily_Access_Number, 3, "3"},
        {colLifeTime, "250", &TAG::TAccessGroupInfo::LifeTime_Access_Number, 250, "250"},
        {colBegin, "010220301230", &TAG::TAccessGroupInfo::LifeTime_Begin, noon, "01.02.2030  12:30"},
        // a year the stored minutes cannot hold keeps their largest, and the cell shows what is kept
        {colEnd, "311299992359", &TAG::TAccessGroupInfo::LifeTime_End, max, Date_Text(max)},
    };
    for (const TCase& c : cases) {
        // Disabled in every round, so each column has to enable the button itself and cannot lean
        // on the edit before it.
        Page->Btn_Save_Person->setEnabled(false);
        // Going to row 1 first makes every round enter row 2 afresh. Row 2 is door B, the entry at
        // index 1.
        Click_Row(1);
        Double_Click(c.Col, 2);
        ASSERT_TRUE(Grid->CellEditing()) << c.Col;
        Key_Clicks(c.Digits);
        Key(Qt::Key_Return);
        EXPECT_EQ(Own(p2, 1)->Info.*c.Field, c.Stored) << c.Col;
        EXPECT_EQ(Grid->Cells(c.Col, 2), c.Shown) << c.Col;
        EXPECT_TRUE(Page->Btn_Save_Person->isEnabled()) << c.Col;
    }
    EXPECT_TRUE(Page->Persons_Changed);
    // the other rows keep their values
    EXPECT_EQ(Own(p2, 0)->Info.Time_Limited, 5);

    // the usage combo offers the five texts and takes the chosen one's value
    Double_Click(colUsing, 3);
    // The cell's combo is reached as the widget that has the focus, so this also shows that the
    // double click opened the editor and moved the focus into it.
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_TRUE(box);
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    EXPECT_EQ(texts, (QStringList{"Giriş-Çıkış", "Yönetici", "Anti-Passback Giriş", "Anti-Passback Çıkış",
                                  "Anti-Passback Serbest Çıkış"}));
    // The position in the list equals the stored usage value, so index 4 must be saved as 4 and
    // shown as the fifth text.
    box->setCurrentIndex(4);
    Key(Qt::Key_Return);
    EXPECT_EQ(Own(p2, 2)->Info.Door_Using_Type, 4);
    EXPECT_EQ(Grid->Cells(colUsing, 3), "Anti-Passback Serbest Çıkış");

    // another row makes the grid read-only again
    Click_Row(1);
    EXPECT_FALSE(Grid->Editable());
}

TEST_P(TFormPersonsDoorRightsTest, PickersChangeTheOwnEntryOnlyWhenConfirmed)
{
    Open();
    TPerson* p2 = Show(P2);
    using TAccessDays = TPDeviceLib::TUserLib::TAccessDays;
    // The cancelled round comes first on the same dialog object. The second click clears Sunday
    // only if the dialog has been filled again from the entry; a tick left over from the cancelled
    // round would turn it back on.
    for (bool confirm : {false, true}) {
        Click_Row(2);
        const int result = Drive<TFormDoorAccessDays>([&] { Double_Click(colDays, 1); },
                                                           [&](TFormDoorAccessDays& F) {
                                                               QTest::mouseClick(F.ListView_Gunler->viewport(), Qt::LeftButton, {},
                                                                                 F.ListView_Gunler->CheckboxRect(6).center());
                                                               QTest::mouseClick(confirm ? F.Btn_Ok : F.Btn_Cancel, Qt::LeftButton);
                                                           });
        EXPECT_EQ(result, confirm ? QDialog::Accepted : QDialog::Rejected);
        // Sunday starts ticked and the click on item 6 clears it. After a cancel the entry still
        // has true, after a confirm false.
        EXPECT_EQ(Own(p2, 0)->Info.Access_Days.Sunday, !confirm);
        EXPECT_EQ(Page->Btn_Save_Person->isEnabled(), confirm);
    }
    // The expected text comes from a default set of days with Sunday taken out, formatted with the
    // same arguments the cell is compared against.
    TAccessDays weekdays;
    weekdays.Sunday = false;
    EXPECT_EQ(Grid->Cells(colDays, 1), weekdays.ToString(false, false, false));
    EXPECT_FALSE(Grid->CellEditing());

    // The digits are typed without clicking a field first, so the dialog must open with the focus
    // on the first begin time, and Enter must move on to the end time.
    const int result = Drive<TFormDoorInputTimeZones>([&] { Double_Click(colPeriods, 2); },
                                                           [&](TFormDoorInputTimeZones& F) {
                                                               Key_Clicks("0800");
                                                               Key(Qt::Key_Return);
                                                               Key_Clicks("1700");
                                                               Key(Qt::Key_Return);
                                                               QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
                                                           });
    EXPECT_EQ(result, QDialog::Accepted);
    const auto& period = Own(p2, 1)->Info.Day_Periods.Periods[0];
    // Periods are kept as minutes of the day: 08:00 is 8 * 60 = 480 and 17:00 is 17 * 60 = 1020.
    EXPECT_EQ(period.Begin, 480);
    EXPECT_EQ(period.End, 1020);
    EXPECT_EQ(Grid->Cells(colPeriods, 2), Own(p2, 1)->Info.Day_Periods.ToString());
    EXPECT_FALSE(Grid->Cells(colPeriods, 2).isEmpty());
}

TEST_P(TFormPersonsDoorRightsTest, RelayPickerListsOnlyTheRowsPanelRelays)
{
    Open();
    TPerson* p2 = Show(P2);
    QStringList names;
    // Notes the captions offered, ticks the second relay if there is one and confirms. The count
    // check lets the same operator serve a door whose list is empty.
    auto tick_second = [&](TFormDoorSelectRelays& F) {
        names.clear();
        TListItems& items = F.ListView_Relay_List->Items();
        for (int i = 0; i < items.Count(); ++i)
            names << items.Item(i)->Caption;
        if (items.Count() > 1)
            QTest::mouseClick(F.ListView_Relay_List->viewport(), Qt::LeftButton, {},
                              F.ListView_Relay_List->CheckboxRect(1).center());
        QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
    };
    EXPECT_EQ(Drive<TFormDoorSelectRelays>([&] { Double_Click(colRelays, 1); }, tick_second), QDialog::Accepted);
    EXPECT_EQ(names, (QStringList{"Kapı 1", "Kapı 2", "Kapı 3", "Kapı 4"}));
    // Using_Relays has one bit for each relay, the first relay being bit 0. Ticking just the
    // second gives 1 << 1 = 2, shown by its panel name.
    EXPECT_EQ(Own(p2, 0)->Info.Using_Relays, 2);
    EXPECT_EQ(Grid->Cells(colRelays, 1), "Kapı 2");
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());

    // a door without a panel lists no relays, and the ticks of the last use are not read back
    EXPECT_EQ(Drive<TFormDoorSelectRelays>([&] { Double_Click(colRelays, 2); }, tick_second), QDialog::Accepted);
    EXPECT_EQ(names, QStringList{});
    EXPECT_EQ(Own(p2, 1)->Info.Using_Relays, 0);
    EXPECT_EQ(Grid->Cells(colRelays, 2), "");
}

TEST_P(TFormPersonsDoorRightsTest, PastedRowsKeepTheirUsageAndTheCopyOutlivesItsSource)
{
    Open();
    {
        // Written straight into the entry before Show, so the grid is filled from these values.
        // Using_Relays 3 is bits 0 and 1, the first two relays.
        TAG::TAccessGroupInfo& first = Own(Person(P2), 0)->Info;
        first.Daily_Access_Number = 3;
        first.LifeTime_Begin = int32_t(TDefaultDateTime().TextToMinute("01.02.2030  12:30"));
        first.Access_Days.Sunday = false;
        first.Day_Periods.Periods[0] = {480, 1020, 2};
        first.Using_Relays = 3;
    }
    TPerson* p2 = Show(P2);
    // Refers to P2's live entry and is valid only until the list is equalised further down, so it
    // must not be read after that.
    const TAG::TAccessGroupInfo& first = Own(p2, 0)->Info;
    Click_Row(1);
    Key(Qt::Key_C, Qt::ControlModifier);
    Click_Row(2);
    Key(Qt::Key_V, Qt::ControlModifier);
    // A paste moves the selection down one row, so the second Ctrl+V lands on row 3 without
    // another click.
    EXPECT_EQ(Grid->Row(), 3);
    Key(Qt::Key_V, Qt::ControlModifier);
    // Begins at the time limit and so leaves out the door name and the usage, the two columns a
    // paste must not change.
    const QStringList pasted = Row_Texts(1).mid(colTimeLimited - 1);
    EXPECT_EQ(pasted.mid(0, 3), (QStringList{"5", "3", "01.02.2030  12:30"}));
    EXPECT_EQ(Grid->Cells(colRelays, 1), "Kapı 1, Kapı 2");
    for (int row : {2, 3}) {
        const TAG::TAccessGroupInfo& to = Own(p2, row - 1)->Info;
        EXPECT_EQ(to.Time_Limited, 5);
        EXPECT_EQ(to.Daily_Access_Number, 3);
        EXPECT_EQ(to.LifeTime_Begin, first.LifeTime_Begin);
        EXPECT_FALSE(to.Access_Days.Sunday);
        EXPECT_EQ(to.Day_Periods.ToString(), first.Day_Periods.ToString());
        EXPECT_EQ(to.Using_Relays, 3);
        // Compares the seven columns from the limit to the periods (9 - 3 + 1). The relay column
        // is left out because its text depends on each row's panel, though the stored value 3 is
        // pasted as well.
        EXPECT_EQ(Row_Texts(row).mid(colTimeLimited - 1, colPeriods - colTimeLimited + 1),
                  pasted.mid(0, colPeriods - colTimeLimited + 1))
            << row;
        // the relays are named by the row's own panel: these doors have none
        EXPECT_EQ(Grid->Cells(colRelays, row), "") << row;
    }
    // B keeps 2 and C keeps 1, although the copied door A has usage 0.
    EXPECT_EQ(Own(p2, 1)->Info.Door_Using_Type, 2);
    EXPECT_EQ(Own(p2, 2)->Info.Door_Using_Type, 1);
    EXPECT_EQ(Grid->Cells(colUsing, 2), "Anti-Passback Giriş");
    EXPECT_EQ(Grid->Cells(colUsing, 3), "Yönetici");
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_TRUE(Page->Persons_Changed);

    // equalising the source frees its entries; the copy still pastes into another person
    QTest::mouseClick(Page->Btn_Kapilari_Esitle, Qt::LeftButton);
    TTestWindow::Pump();
    // Back at the group's value, which shows that the entry the copy was taken from no longer
    // holds the 3 that is pasted into V next.
    EXPECT_EQ(Own(p2, 0)->Info.Daily_Access_Number, 0);
    TPerson* v = Show(V);
    Click_Row(1);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Own(v, 0)->Info.Daily_Access_Number, 3);
    EXPECT_EQ(Grid->Cells(colDaily, 1), "3");

    // a reload of the page forgets the copy
    Page->Form_Hazirla();
    EXPECT_FALSE(Page->Copied_Door);
}

TEST_P(TFormPersonsDoorRightsTest, ChoosingTheEmptyEntryTakesTheGroupAwayAndReloadsChangeNothing)
{
    Open();
    TPerson* p2 = Show(P2);
    // the combo reloaded (access groups changed) leaves the shown person alone
    Page->Load_Access_Group_Combo();
    // Filling the combo again changes its current entry in code; that must not be taken for an
    // operator's choice, or the person would lose the group.
    EXPECT_EQ(p2->Code_Access_Groups, G1);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    Page->Show_Access_Group(p2);

    ASSERT_TRUE(TTestWindow::Focus(Page->Combo_Gecis_Grubu));
    // Home goes to the first entry of the combo, the empty one, just as an operator would choose
    // it from the keyboard.
    Key(Qt::Key_Home);
    EXPECT_EQ(Page->Combo_Gecis_Grubu->currentIndex(), 0);
    EXPECT_EQ(p2->Code_Access_Groups, 0);
    // Taking the group away clears the code but keeps the person's three entries. The grid no
    // longer shows them: its two rows are the header and one blank row.
    EXPECT_EQ(p2->Access_Door_List.Count(), 3);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Row_Texts(1).join(""), "");
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_TRUE(Page->Persons_Changed);
    // red only once the person is shown again
    EXPECT_NE(Page->Label_Access_Group->palette().color(QPalette::WindowText), QColor(Qt::red));
    Page->Show_Access_Group(p2);
    EXPECT_EQ(Page->Label_Access_Group->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(Page->Label_Access_Group->font().bold());

    // The focus is still on the combo, and End takes its last entry, G2. The grid then follows the
    // new group and lists D, not the doors of G1.
    Key(Qt::Key_End);
    EXPECT_EQ(p2->Code_Access_Groups, G2);
    EXPECT_EQ(Door_Names(), QStringList{"D"});
}

TEST_P(TFormPersonsDoorRightsTest, EqualisingAFolderSavesOnlyMembersWithAGroup)
{
    Open();
    // unsaved changes show what was saved and what was not
    Person(P3)->Display_Name = "P3 değişti";
    Person(P1)->Display_Name = "P1 değişti";
    struct TCase
    {
        int64_t Folder;
        bool Flag;
    } const cases[] = {{Empty, false}, {Unit, true}};
    // The empty-group folder holds only P4, who has no group, so nothing is equalised and the flag
    // stays false. The unit has members with groups, so its round must set it.
    for (const TCase& c : cases) {
        Page->Tree_Persons->Select(Tree_Node(c.Folder));
        Page->Persons_Changed = false;
        Page->MenuItem_Kapilari_EsitleClick();
        EXPECT_EQ(Page->Persons_Changed, c.Flag) << c.Folder;
    }
    // P3 has no group and is not saved, so the database keeps the old name. Saving P1 for its
    // doors also writes its pending name.
    EXPECT_EQ(Text(QString("SELECT Display_Name FROM Persons WHERE Code = %1").arg(P3)), "P3");
    EXPECT_EQ(Text(QString("SELECT Display_Name FROM Persons WHERE Code = %1").arg(P1)), "P1 değişti");
    // the live nodes took the stored lists back
    TPerson* p1 = Person(P1);
    ASSERT_EQ(p1->Access_Door_List.Count(), 3);
    EXPECT_EQ(p1->Access_Door_List[0]->Info.Time_Limited, 5);
    EXPECT_EQ(Person(V)->Access_Door_List.Count(), 1);
    EXPECT_EQ(Person(P3)->Access_Door_List.Count(), 0);
    // A second model loaded from the database checks what was stored, apart from the nodes the
    // page holds in memory.
    TP fresh(&DB());
    fresh.Load_Tree(nullptr, 0);
    TP::TPersonelListesi list;
    TP::Get_Node_List(&fresh.Root, &list, {TP::gtPerson, TP::gtVehicleGroup}, Unit);
    QStringList stored;
    for (const TPerson* p : list)
        stored << p->Display_Name + ":" + QString::number(p->Access_Door_List.Count());
    // P2 keeps 3 entries and does not grow to 6, so equalising replaces a list and does not add to
    // it. V is found through its subfolder.
    EXPECT_EQ(stored, (QStringList{"P1 değişti:3", "P2:3", "P3:0", "V:1"}));
}

TEST_P(TFormPersonsDoorRightsTest, WithoutTheRightOrAnAccessTreeNoEditorOpens)
{
    Open();
    TPerson* p2 = Show(P2);
    // row B (no limit) copied while editing is allowed, to be pasted over row A (5 minutes)
    Click_Row(2);
    Key(Qt::Key_C, Qt::ControlModifier);
    struct TCase
    {
        const char* Name;
        bool Right;
        bool Tree;
    } const cases[] = {{"no persons-edit right", false, true}, {"empty access tree", true, false}};
    // The order counts: the second round gives the right back but empties the access tree for
    // good, so it has to come last.
    for (const TCase& c : cases) {
        TUserInfo r;
        r.Set_All(true);
        r.Personeller_Degisiklik = c.Right;
        Login(r);
        if (!c.Tree) {
            MainClass->Access_Groups().Groups.Clear();
            // The combo and the details are loaded again so that the page shows the emptied tree
            // and not the groups it held before.
            Page->Load_Access_Group_Combo();
            Page->Show_Access_Group(p2);
        }
        // One column of each kind: typed text, combo and picker. Guard is active here, so a picker
        // that opens fails the test too.
        for (int col : {colTimeLimited, colUsing, colDays}) {
            Double_Click(col, 1);
            EXPECT_FALSE(Grid->CellEditing()) << c.Name << " " << col;
            EXPECT_FALSE(Grid->Editable()) << c.Name;
        }
        Click_Row(1);
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_Return}) {
            Key(k);
            EXPECT_FALSE(Grid->CellEditing()) << c.Name;
        }
        Key(Qt::Key_V, Qt::ControlModifier);
        // A paste that got through would put B's limit 0 over A's 5. The entry can still be read
        // with the tree empty because it is the person's own copy.
        EXPECT_EQ(Own(p2, 0)->Info.Time_Limited, 5) << c.Name;
        EXPECT_FALSE(Page->Btn_Save_Person->isEnabled()) << c.Name;
        EXPECT_FALSE(Page->Persons_Changed) << c.Name;
    }
}

TEST_P(TFormPersonsDoorRightsTest, GoingToTheAccessGroupSelectsThePersonOnTheDoorsPage)
{
    Open();
    Show(P2);
    Page->MenuItem_Go_To_Access_GroupClick();
    TTestWindow::Pump();
    EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDoors);
    // Each page has its own tree widget, so the selection is compared by the person's code and not
    // by tree node.
    TTreeNode* sel = Doors->Tree_Persons->Selected();
    ASSERT_TRUE(sel);
    EXPECT_EQ(static_cast<TPerson*>(sel->Data)->Code, P2);
    EXPECT_TRUE(Doors->Tree_Persons->hasFocus());
    TTreeNode* group = Doors->Tree_Access_Groups_List->Selected();
    ASSERT_TRUE(group);
    // The group tree must stop at the persons folder below G1, not at G1 itself.
    EXPECT_EQ(static_cast<TAG::TAccessGroup*>(group->Data)->Code, G1_Persons);
}

// TEST_P bodies are patterns that GoogleTest runs for the parameters their suite is instantiated
// with, so the suite has to be named here as well.
PORTAVO_DB_TEST_SUITE(TFormPersonsDoorRightsTest);
