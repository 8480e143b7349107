/*
 * Tests the access tree of the doors page through a real main window, against a real database.
 * SetUp seeds doors, access groups and one person through short-lived models and keeps only their
 * codes; Open then builds the page, so whatever it shows was read back from the tables. A test
 * finds nodes by code, drives them by key, menu, drop or direct handler call, and then compares
 * the tree, the rows of Access_Groups and the messages caught by a TRecordingSink. Rights must be
 * set by Login before the action under test, and seeding or refusing triggers must come before
 * Open when the page is to load with them. Refuse and THeld_Write_Lock make stores fail, to check
 * what the page shows afterwards.
 */
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <optional>

namespace {

using TDoor = TDoors::TDoor;
using TAG = TAccessGroups;
using TAccessGroup = TAccessGroups::TAccessGroup;

} // namespace

// A real main window with the doors page. The door tree:
//   DPlan
//     R (region): A (direction in, panel 500 reader 1), B (out), C (none)
//     F (folder in no region)
// The access tree:
//   Plan
//     G1 (group): Kişiler, entry A, GF (folder): entry C
//     G2 (group): Kişiler, entry A, entry B
//     PF (folder in no group)
//   Plan2
// and one person of G1 with door rights of his own.
class TFormDoorsAccessTreeTest : public TStationFixture
{
protected:
    // Leaves early when the base set-up skipped or failed, since there is no usable database to
    // seed then. The models are locals, so pointers such as plan or g1 die with this method; tests
    // keep the codes and look nodes up again.
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TDoors doors(&DB());
        TDoor* plan = Add_Door(doors, nullptr, TDoors::gtPlan, "DPlan");
        DPlan = plan->Code;
        TDoor* r = Add_Door(doors, plan, TDoors::gtDoorGroup, "R");
        R = r->Code;
        const std::pair<const char*, int> seeded[] = {{"A", 1}, {"B", 2}, {"C", 0}};
        // The directions 1, 2 and 0 give one door of each kind. The automatic door use later maps
        // them to 2, 3 and 0, so a change here changes the expectations of the door use tests.
        for (const auto& [name, direction] : seeded) {
            TDoor* d = Add_Door(doors, r, TDoors::gtDoor, name, name == QString("A") ? 500 : 0, 1);
            // The direction is set after Add_Door, so the door needs the save below to get it into
            // the table.
            d->Direction = uint8_t(direction);
            ASSERT_TRUE(doors.Save_Door(d));
            Door[name] = d->Code;
        }
        F = Add_Door(doors, plan, TDoors::gtFolder, "F")->Code;

        TAccessGroups groups(&DB());
        TAccessGroup* p = Add(groups, nullptr, TAG::gtPlan, "Plan");
        Plan = p->Code;
        TAccessGroup* g1 = Add(groups, p, TAG::gtAccessGroup, "G1");
        G1 = g1->Code;
        G1_Persons = Add(groups, g1, TAG::gtPersons, "Kişiler")->Code;
        // A is used by both groups, B only by G2 and C only inside G1's folder. The duplicate-door
        // tests depend on this spread: B may go to G1, while A may not go from one group to the
        // other.
        G1_A = Add(groups, g1, TAG::gtDoor, "A", Door["A"])->Code;
        TAccessGroup* gf = Add(groups, g1, TAG::gtFolder, "GF");
        GF = gf->Code;
        GF_C = Add(groups, gf, TAG::gtDoor, "C", Door["C"])->Code;
        TAccessGroup* g2 = Add(groups, p, TAG::gtAccessGroup, "G2");
        G2 = g2->Code;
        Add(groups, g2, TAG::gtPersons, "Kişiler");
        G2_A = Add(groups, g2, TAG::gtDoor, "A", Door["A"])->Code;
        G2_B = Add(groups, g2, TAG::gtDoor, "B", Door["B"])->Code;
        PF = Add(groups, p, TAG::gtFolder, "PF")->Code;
        Plan2 = Add(groups, nullptr, TAG::gtPlan, "Plan2")->Code;

        TPersoneller persons(&DB());
        TPersoneller::TPersonel* org = nullptr;
        // The first person node has no parent and serves as the root under which the person with
        // rights is added.
        persons.Add_Node(nullptr, org, nullptr);
        org->Display_Name = "Firma";
        ASSERT_TRUE(persons.Save_Person(org, true));
        TPersoneller::TPersonel* person = nullptr;
        persons.Add_Node(org, person, nullptr);
        person->Group_Type = TPersoneller::gtPerson;
        person->Display_Name = "Ayşe Kaya";
        person->Code_Access_Groups = G1;
        // The own right names the access entry G1_A, not the door A. It makes the stored
        // Access_Doors longer than 1, which is how the tests later see whether applying the group
        // replaced it.
        person->Access_Door_List.Add()->Code = G1_A;
        ASSERT_TRUE(persons.Save_Person(person, true));
        Person = person->Code;
    }

    // Page is only borrowed here, so it is cleared rather than deleted before the base tears the
    // rest down.
    void TearDown() override
    {
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Adds one node under Parent, or at the root for null, and saves it at once, so the caller can
    // read its Code. Door_Code matters for entries only and stays 0 for plans, groups and folders.
    static TAccessGroup* Add(TAccessGroups& Groups, TAccessGroup* Parent, uint8_t Type, const QString& Name,
                             int64_t Door_Code = 0)
    {
        TAccessGroup* g = nullptr;
        Groups.Add_Node(Parent, g, nullptr);
        g->Group_Type = Type;
        g->Info.Display_Name = Name;
        g->Code_Doors = Door_Code;
        // A fatal assertion needs a void function, so a failed save is reported here without
        // stopping and the node is still returned.
        EXPECT_TRUE(Groups.Save_Group(g)) << Name.toStdString();
        return g;
    }

    // Builds the page after the data is in place. A test that needs other rights, a trigger or
    // extra rows sets them up before calling this.
    void Open()
    {
        Page = new TFormDoors(*MainClass, &Main(), &Main());
        // The persons page is replaced by a stub that writes to Log, so a test can see that the
        // doors page called on it without running the real one.
        Persons_Page = TStubPage::Stand_In(Main(), TFormMain::pkPersons, "persons", Log);
        Open_Page(TFormMain::pkDoors, Page);
        Tree = Page->Tree_Access_Groups_List;
        // room for every node of the access tree
        Page->Splitter_Trees->setSizes({150, 600});
        // Drops and clicks work from node rectangles, and the point below all nodes is computed
        // from the total node count, so both need the whole tree unfolded.
        for (TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->getNextSibling())
            n->Expand(true);
        for (TTreeNode* n = Page->Tree_Door_List->Items().GetFirstNode(); n; n = n->getNextSibling())
            n->Expand(true);
        TTestWindow::Pump();
        // Opening may log calls of its own; clearing the log leaves only what the test itself
        // causes.
        Log.clear();
    }

    // An operator of the doors page with or without the access-group right.
    void Login(bool Access, bool Persons = true)
    {
        // The doors page rights are fixed, and both persons rights follow one flag, so a test
        // varies just the access-group right and the persons rights.
        Login_With({{&TUserInfo::Tanimlamalar, true},
                    {&TUserInfo::Kapi_Degisiklik, true},
                    {&TUserInfo::Gecis_Grubu_Degisiklik, Access},
                    {&TUserInfo::Personeller, Persons},
                    {&TUserInfo::Personeller_Degisiklik, Persons}});
    }

    // The access tree's node of a code (every code is its own: plans, folders and entries too).
    TTreeNode* Node(int64_t Code)
    {
        // ForEach goes on after a match, so the check on found keeps the first one. The result is
        // null once a node is gone, which the delete test uses as proof.
        TTreeNode* found = nullptr;
        Tree->Items().ForEach([&](TTreeNode* t) {
            auto* g = static_cast<TAccessGroup*>(t->Data);
            if (!found && g && g->Code == Code)
                found = t;
        });
        return found;
    }
    TTreeNode* Door_Node(int64_t Code)
    {
        // Goes through the door model instead of searching the tree, so it gives null for an
        // unknown code and otherwise the node the model has linked to the door.
        TDoor* d = MainClass->Doors().Find_Door({}, Code);
        return d ? d->Tree_Node : nullptr;
    }
    TTreeNode* Child(int64_t Code, const QString& Text)
    {
        TTreeNode* n = Node(Code);
        // Looks at direct children only and takes the first with this text. A missing parent ends
        // the loop at once and gives null.
        for (int i = 0; n && i < n->Count(); ++i)
            if (n->Item(i)->Text == Text)
                return n->Item(i);
        return nullptr;
    }
    QStringList Children(TTreeNode* N) const
    {
        QStringList l;
        // A null node gives an empty list, so a lookup that failed shows up as a plain mismatch
        // instead of a crash.
        for (int i = 0; N && i < N->Count(); ++i)
            l << N->Item(i)->Text;
        return l;
    }
    void Select(TTreeNode* N) { TStationFixture::Select(Tree, N); }
    void Menu(QAction* Item)
    {
        // The menu is first prepared for the selected node, as it would be on opening, so an item
        // is chosen in the state the operator would find it in.
        Choose(Item, [this] { Page->Update_Access_Menu(Tree->Selected()); });
    }
    void Finish_Edit(const QString& Text) { TStationFixture::Finish_Edit(Tree, Text); }
    // A drop at the centre of a node of this tree (null: below every node).
    void Drop_On(TTarnTreeView* From, TTreeNode* N)
    {
        // Five pixels into the label hits the text itself. For null the height is row height times
        // node count plus 3, for example 13 rows and 3 pixels for the seeded tree, which lies
        // below the last row only while every node is expanded.
        const QPoint p = N ? QPoint(Tree->TextLeft(N) + 5, Tree->NodeRect(N).center().y())
                           : QPoint(5, Tree->RowHeight() * Tree->Items().Count() + 3);
        // Calls the drop handler directly, without a drag-over step before it, so the drop itself
        // has to repeat any refusal.
        Tree->DragDrop(From, p.x(), p.y());
        TTestWindow::Pump();
    }
    // The database refuses rows of Access_Groups that meet the condition, on the statement.
    void Refuse(const QString& Statement, const QString& Condition)
    {
        QString error;
        QStringList s;
        // PostgreSQL needs a separate trigger function and a bracketed condition, while SQLite
        // takes the RAISE in the trigger body. Both run before the row is written, so a refused
        // row fails its statement. Conditions must be written on NEW in a form both databases
        // accept.
        if (IsPostgres())
            s << "CREATE OR REPLACE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                 "LANGUAGE plpgsql"
              << "CREATE TRIGGER t_refuse BEFORE " + Statement + " ON Access_Groups FOR EACH ROW WHEN (" + Condition +
                     ") EXECUTE FUNCTION f_refuse()";
        else
            s << "CREATE TRIGGER t_refuse BEFORE " + Statement + " ON Access_Groups WHEN " + Condition +
                     " BEGIN SELECT RAISE(ABORT, 'refused'); END";
        ASSERT_TRUE(Test->Raw(s, &error)) << error.toStdString();
    }
    int64_t Field(const char* Column, int64_t Code)
    {
        // The column name goes into the SQL text as it is, since a column cannot be a bound value;
        // callers pass literals.
        return Scalar(QString("SELECT %1 FROM Access_Groups WHERE Code = %2").arg(Column).arg(Code));
    }
    // Every row of the table as parent code / type / name, in code order.
    QStringList Rows()
    {
        // A snapshot for comparing before and after an action. It shows rows added, removed,
        // renamed or moved to another parent, but not a changed door use, item number or weekly
        // time; tests that care about those query them separately.
        QStringList l;
        auto q = DB().CreateQuery("SELECT Code_Parent, Group_Type, Display_Name FROM Access_Groups ORDER BY Code",
                                  true, ctOpenForwardOnly);
        for (; !q->Eof(); q->Next())
            l << QString("%1/%2/%3")
                     .arg(q->FieldByName("Code_Parent").AsLargeInt())
                     .arg(q->FieldByName("Group_Type").AsInteger())
                     .arg(q->FieldByName("Display_Name").AsString());
        // The query object belongs to this method and has to be released after the loop.
        tarnDB::DestroyDataSet(q);
        return l;
    }

    // Page, Persons_Page and Tree are set by Open and are null before it.
    TFormDoors* Page = nullptr;
    TStubPage* Persons_Page = nullptr;
    TTarnTreeView* Tree = nullptr;
    // Filled by the stub persons page, and emptied at the end of Open.
    QStringList Log;
    // Door codes by door name, such as Door["A"].
    std::map<QString, int64_t> Door;
    int64_t DPlan = 0, R = 0, F = 0;
    // Codes of the seeded access nodes and the person. They are filled in SetUp, so the case
    // tables inside the test bodies can use them as plain values.
    int64_t Plan = 0, G1 = 0, G1_Persons = 0, G1_A = 0, GF = 0, GF_C = 0, G2 = 0, G2_A = 0, G2_B = 0, PF = 0,
            Plan2 = 0, Person = 0;
};

// Compares the menu for combinations of node and rights. The full item order is checked first,
// hidden items included, and then the visible items per case.
TEST_P(TFormDoorsAccessTreeTest, MenuShowsWhatTheNodeAndTheRightsAllow)
{
    Open();
    QStringList order;
    for (QAction* a : Page->Popup_Access_Groups->actions())
        if (!a->isSeparator())
            order << a->text();
    EXPECT_EQ(order, (QStringList{"Plan Oluştur", "Geçiş Grubu Ekle", "Kapı Ekle", "Klasör Ekle",
                                  "Geçiş Grubunu Kişilere Uygula", "Kapı Kullanım Şekli", "Kapıya Git",
                                  "Kapı`nın Kullanıldığı Yerler", "Kes", "Kopyala", "Yapıştır", "Sil",
                                  "Yeniden Adlandır"}));
    // QAction::isVisible is a property of the action and not of the screen, so the list is right
    // even while the menu is closed.
    auto shown = [&] {
        QStringList l;
        for (QAction* a : Page->Popup_Access_Groups->actions())
            if (!a->isSeparator() && a->isVisible())
                l << a->text();
        return l;
    };
    // These three appear together in the cases with the access right and a node other than the
    // persons folder. Kapı Ekle and Yapıştır appear in no case, so both are expected to stay
    // hidden throughout the table.
    const QStringList edit{"Kes", "Kopyala", "Sil"};
    struct TCase
    {
        bool Access, Persons;
        int64_t Node; // 0: no node
        QStringList Shown;
    } const cases[] = {
        {true, true, 0, {"Plan Oluştur"}},
        {true, true, Plan, QStringList{"Geçiş Grubu Ekle", "Klasör Ekle", "Kapı Kullanım Şekli"} + edit + QStringList{"Yeniden Adlandır"}},
        {true, true, GF, QStringList{"Klasör Ekle", "Kapı Kullanım Şekli"} + edit + QStringList{"Yeniden Adlandır"}},
        {true, true, G1, QStringList{"Klasör Ekle", "Geçiş Grubunu Kişilere Uygula", "Kapı Kullanım Şekli"} + edit +
                              QStringList{"Yeniden Adlandır"}},
        {true, false, G1, QStringList{"Klasör Ekle", "Kapı Kullanım Şekli"} + edit + QStringList{"Yeniden Adlandır"}},
        {true, true, G1_A, QStringList{"Kapı Kullanım Şekli", "Kapıya Git", "Kapı`nın Kullanıldığı Yerler"} + edit},
        {true, true, G1_Persons, {}},
        {false, true, 0, {}},
        {false, true, G1, {"Geçiş Grubunu Kişilere Uygula", "Kapı Kullanım Şekli", "Yeniden Adlandır"}},
        {false, true, G1_A, {"Kapı Kullanım Şekli", "Kapıya Git", "Kapı`nın Kullanıldığı Yerler"}},
    };
    // The page stays open while the operator's rights change, so Update_Access_Menu has to read
    // the rights on every call instead of once at opening.
    for (const TCase& c : cases) {
        Login(c.Access, c.Persons);
        Page->Update_Access_Menu(c.Node ? Node(c.Node) : nullptr);
        EXPECT_EQ(shown(), c.Shown) << c.Access << c.Persons << " " << c.Node;
    }
    // the weekly times belong to an entry
    Login(true);
    Select(Node(G1_A));
    // isVisibleTo asks whether the panel would show with the page, so the result does not depend
    // on the page really being on screen.
    EXPECT_TRUE(Page->Panel_Access_Times->isVisibleTo(Page));
    Select(Node(G1));
    EXPECT_FALSE(Page->Panel_Access_Times->isVisibleTo(Page));

    // a right-click below the nodes prepares the menu for no node
    const QPoint below(5, Tree->RowHeight() * Tree->Items().Count() + 3);
    // Guards the test itself: were the tree too short, the point would fall outside the viewport
    // and the empty-space case would prove nothing.
    ASSERT_LT(below.y(), Tree->viewport()->height());
    Page->Tree_Access_Groups_ListContextMenu(below);
    TTestWindow::Pump();
    EXPECT_EQ(shown(), QStringList{"Plan Oluştur"});
    Page->Popup_Access_Groups->hide();
    // on a node: the node's menu, shown as the operator sees it
    Select(Node(G1));
    Page->Tree_Access_Groups_ListContextMenu(QPoint(Tree->TextLeft(Node(G1)) + 5, Tree->NodeRect(Node(G1)).center().y()));
    // The menu must be on screen before it can be pictured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page->Popup_Access_Groups));
    TTestWindow::SavePng(Page->Popup_Access_Groups, "accesstree_menu");
    Page->Popup_Access_Groups->hide();
}

// Runs the add handlers directly, so cases the menu would hide are reached too. A case with a
// Warning must change neither tree nor table; one without must add exactly the named node and
// store it.
TEST_P(TFormDoorsAccessTreeTest, AddsWarnWhereTheTreeRefusesAndStoreWhereItAllows)
{
    Open();
    TRecordingSink sink;
    struct TCase
    {
        int64_t Selected; // -1: no node
        void (TFormDoors::*Click)();
        QString Warning, Title;
        // Whether the message box is expected to have an owner window; this differs between the
        // warnings.
        bool Owned;
        QString Added;
        QStringList Below; // the new node's children
    } const cases[] = {
        {G1_Persons, &TFormDoors::MenuItem_Access_Klasor_EkleClick, "Kişiler altında klasör tanımlanamaz!", "Uyarı",
         false, {}, {}},
        {G1_Persons, &TFormDoors::MenuItem_Access_Grubu_EkleClick, "Kişiler klasörüne geçiş grubu tanımlanamaz!",
         "Uyarı", false, {}, {}},
        {G1_Persons, &TFormDoors::MenuItem_Access_Kapi_EkleClick, "Kişiler klasörüne kapı tanımlanamaz!", "Uyarı", false,
         {}, {}},
        {GF, &TFormDoors::MenuItem_Access_Grubu_EkleClick,
         "İç içe geçmiş geçiş grupları tanımlanamaz!\rBunun yerine geçiş grupları altında bölgeler oluşturabilirsiniz.",
         "", true, {}, {}},
        {-1, &TFormDoors::MenuItem_Access_Kapi_EkleClick, "Lütfen, öncelikle bir geçiş grubu ekleyiniz!",
         "Geçiş grubu tanımlanmamış", true, {}, {}},
        {PF, &TFormDoors::MenuItem_Access_Kapi_EkleClick,
         "Bir kapı yalnızca geçiş grupları içinde bulunabilir!\rLütfen, bir geçiş grubuna veya içindeki klasörlere kapı "
         "ekleyiniz.",
         "", true, {}, {}},
        {G1_A, &TFormDoors::MenuItem_Access_Kapi_EkleClick,
         "Bir kapı yalnızca geçiş grupları içinde bulunabilir!\rLütfen, bir geçiş grubuna veya içindeki klasörlere kapı "
         "ekleyiniz.",
         "", true, {}, {}},
        {GF, &TFormDoors::MenuItem_Access_Kapi_EkleClick, "", "", false, "Yeni Kapı", {}},
        {G1, &TFormDoors::MenuItem_Access_Klasor_EkleClick, "", "", false, "Yeni Klasör", {}},
        {PF, &TFormDoors::MenuItem_Access_Grubu_EkleClick, "", "", false, "Yeni Geçiş Grubu", {"Kişiler"}},
        {Plan, &TFormDoors::MenuItem_Access_Plan_OlusturClick, "", "", false, "Yeni Plan", {}},
    };
    // The cases share one page and the successful ones leave their nodes behind, so the counts and
    // rows to compare with are taken anew in each round.
    for (const TCase& c : cases) {
        const std::string what = (c.Added.isEmpty() ? c.Warning : c.Added).toStdString();
        sink.Messages.clear();
        const int before = Tree->Items().Count();
        const QStringList rows = Rows();
        if (c.Selected < 0)
            Tree->Deselect_All();
        else
            Select(Node(c.Selected));
        (Page->*c.Click)();
        TTestWindow::Pump();
        if (!c.Warning.isEmpty()) {
            ASSERT_EQ(sink.Messages.size(), 1u) << what;
            EXPECT_EQ(sink.Messages[0].Text, c.Warning) << what;
            EXPECT_EQ(sink.Messages[0].Caption, c.Title) << what;
            // The icon flags can span several bits and share some with other icons, so the masked
            // value is compared with the whole flag instead of being tested for non-zero.
            EXPECT_EQ(sink.Messages[0].Style & MB_ICONWARNING, MB_ICONWARNING) << what;
            EXPECT_EQ(sink.Messages[0].Owner != nullptr, c.Owned) << what;
            EXPECT_EQ(Tree->Items().Count(), before) << what;
            EXPECT_EQ(Rows(), rows) << what;
            continue;
        }
        EXPECT_TRUE(sink.Messages.empty()) << what;
        TTreeNode* made = Tree->Selected();
        ASSERT_TRUE(made) << what;
        EXPECT_EQ(made->Text, c.Added) << what;
        EXPECT_EQ(Children(made), c.Below) << what;
        // One node for the add itself plus its children: a new group comes with its persons
        // folder, so the tree grows by 2, while a folder, plan or entry adds 1.
        EXPECT_EQ(Tree->Items().Count(), before + 1 + c.Below.size()) << what;
        const TAccessGroup* g = Page->Access_Of(made);
        // A positive code shows that the node was stored and not just drawn in the tree.
        ASSERT_TRUE(g && g->Code > 0) << what;
        // Type 4 is the persons folder. Only the new group may have one, so the expected count is
        // 1 for it and 0 for the others.
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Access_Groups WHERE Code_Parent = %1 AND Group_Type = 4")
                             .arg(g->Code)),
                  c.Below.size())
            << what;
        // an entry gets its door in the grid; the others wait for their names
        if (g->Group_Type == TAG::gtDoor) {
            // A new entry must already have its Access_Group_Code, and it skips the naming step,
            // so the rest of the round is left out for it.
            EXPECT_FALSE(Tree->IsEditing()) << what;
            EXPECT_GT(g->Access_Group_Code, 0) << what;
            continue;
        }
        ASSERT_TRUE(Tree->IsEditing()) << what;
        // The blanks around the typed text must not be stored: " Yeni Plan 1 " ends up as "Yeni
        // Plan 1".
        Finish_Edit(" " + c.Added + " 1 ");
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Access_Groups WHERE Code = %1").arg(g->Code)), c.Added + " 1")
            << what;
    }
    // Ctrl with the numeric-pad plus adds an entry
    Select(Node(G2));
    Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // The new entry goes to the end of the selected group, after the entries it already had.
    EXPECT_EQ(Children(Node(G2)), (QStringList{"Kişiler", "A", "B", "Yeni Kapı"}));
    EXPECT_TRUE(Page->Groups_Changed);
    TTestWindow::SavePng(Page->Panel_Tree_Access_Groups, "accesstree_new_group");
}

// Creating a group writes two rows, and the failure of the second must undo the first.
TEST_P(TFormDoorsAccessTreeTest, AGroupIsStoredWithItsPersonsFolderOrNotAtAll)
{
    // Only the persons folder row is refused, so the group's own row would be accepted. Unchanged
    // rows afterwards therefore prove that both belong to one all-or-nothing store.
    Refuse("INSERT", "NEW.Group_Type = 4");
    Open();
    TRecordingSink sink;
    const QStringList rows = Rows();
    const int nodes = Tree->Items().Count();
    Select(Node(PF));
    Page->MenuItem_Access_Grubu_EkleClick();
    TTestWindow::Pump();
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Tree->Items().Count(), nodes);
    // The first plan must hold just G1, G2 and PF again in memory. A leftover group in the model
    // would not be seen by the checks on table and tree.
    EXPECT_EQ(MainClass->Access_Groups().Groups[0]->Children.Count(), 3);
    // The selection is back on the node the add started from, not on the removed one.
    EXPECT_EQ(Tree->Selected(), Node(PF));
    EXPECT_FALSE(Tree->IsEditing());
}

// F2 must open the editor for groups, folders and plans, and leave entries and persons folders as
// they are. The typed text is trimmed before it is stored.
TEST_P(TFormDoorsAccessTreeTest, LabelsOfPlansFoldersAndGroupsOnlyAreEdited)
{
    Open();
    struct TCase
    {
        int64_t Code;
        bool Editable;
        QString Typed, Stored;
    } const cases[] = {
        {G1, true, "  Gece Grubu ", "Gece Grubu"},
        {GF, true, "   ", ""}, // an empty name is allowed
        {Plan, true, "Bina", "Bina"},
        {G1_A, false, {}, "A"},
        {G1_Persons, false, {}, "Kişiler"},
    };
    for (const TCase& c : cases) {
        Select(Node(c.Code));
        Key(Qt::Key_F2);
        EXPECT_EQ(Tree->IsEditing(), c.Editable) << c.Code;
        if (c.Editable)
            Finish_Edit(c.Typed);
        // Label and table are checked separately, because an edit could reach one without the
        // other. For a node that cannot be edited, both must still have the seeded name.
        EXPECT_EQ(Node(c.Code)->Text, c.Stored) << c.Code;
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Access_Groups WHERE Code = %1").arg(c.Code)), c.Stored) << c.Code;
    }
    EXPECT_TRUE(Page->Groups_Changed);
}

// Checks the refusal for the persons folder first, then the same group with the answer No and with
// Yes. The order matters, since after Yes the group is gone.
TEST_P(TFormDoorsAccessTreeTest, DeleteAsksFirstAndTheMembersLoseTheGroup)
{
    Open();
    TRecordingSink sink;
    // the persons folder is never deleted, and nobody is asked
    Select(Node(G1_Persons));
    Key(Qt::Key_Delete);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"Personeller\" başlığı silinemez ve taşınamaz!");
    EXPECT_EQ(sink.Messages[0].Owner, nullptr);
    EXPECT_TRUE(Node(G1_Persons));

    struct TCase
    {
        int Answer;
        bool Deleted;
    } const cases[] = {{IDNO, false}, {IDYES, true}};
    for (const TCase& c : cases) {
        sink.Messages.clear();
        // The recorder gives this answer to the next question, so no real dialog waits for the
        // operator.
        sink.Answers = {c.Answer};
        Select(Node(G1));
        Key(Qt::Key_Delete);
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, "\"G1\" ve altındaki tüm kayıtlar silinsin mi?");
        EXPECT_EQ(sink.Messages[0].Style & MB_YESNO, MB_YESNO);
        // The five rows are G1, its persons folder, entry A, folder GF and entry C one level
        // deeper, so a delete that stopped at the direct children would leave one behind.
        const int64_t left = c.Deleted ? 0 : 5;
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Access_Groups WHERE Code IN (%1, %2, %3, %4, %5)")
                             .arg(G1)
                             .arg(G1_Persons)
                             .arg(G1_A)
                             .arg(GF)
                             .arg(GF_C)),
                  left);
        // The person stays, but the reference to the deleted group becomes 0. After No it must
        // still be G1.
        EXPECT_EQ(Scalar(QString("SELECT Code_Access_Groups FROM Persons WHERE Code = %1").arg(Person)),
                  c.Deleted ? 0 : G1);
        EXPECT_EQ(Node(G1) == nullptr, c.Deleted);
        // Both change flags are false after No, so it is the confirmed delete that sets them. The
        // persons flag follows because the member's row changed too.
        EXPECT_EQ(Page->Groups_Changed, c.Deleted);
        EXPECT_EQ(Page->Persons_Changed, c.Deleted);
    }
    // the first of three children: the next one
    EXPECT_EQ(Tree->Selected(), Node(G2));
    EXPECT_TRUE(Tree->hasFocus());
}

// A chosen use goes to the selected entry, while the automatic choice on a group goes to each of
// its entries according to the door's direction.
TEST_P(TFormDoorsAccessTreeTest, DoorUseIsSetByHandOrByTheDoorsDirection)
{
    TAccessGroups groups(&DB());
    // Find_Group searches the loaded tree, so the load has to come first. C is added before Open
    // to give G2 a door of each direction: A, B and C.
    groups.Load_Tree(QString(), nullptr, 0);
    const int64_t c = Add(groups, groups.Find_Group(G2), TAG::gtDoor, "C", Door["C"])->Code;
    Open();
    Select(Node(G2_A));
    Menu(Item_Of(Page->MenuItem_Access_Kullanim_Sekli, "Yönetici"));
    EXPECT_EQ(Field("Door_Using_Type", G2_A), 1);
    EXPECT_EQ(Node(G2_A)->ImageIndex, 5);

    // on the group: every entry by its door, in 2, out 3, neither 0
    Select(Node(G2));
    // G2_A was set to 1 by hand above and must become 2, so the automatic choice also replaces a
    // use chosen earlier.
    Menu(Item_Of(Page->MenuItem_Access_Kullanim_Sekli, "Otomatik Ayarla"));
    const std::pair<int64_t, int> expected[] = {{G2_A, 2}, {G2_B, 3}, {c, 0}};
    for (const auto& [code, use] : expected) {
        EXPECT_EQ(Field("Door_Using_Type", code), use) << code;
        EXPECT_EQ(Node(code)->ImageIndex, TAG::Image_Index(TAG::gtDoor, uint8_t(use))) << code;
    }
    // the other group is left alone
    EXPECT_EQ(Field("Door_Using_Type", G1_A), 0);
}

// Drops from the door tree copy: a region becomes a group or a folder depending on where it lands.
// The target's place decides, and refused drops must name their reason and write nothing.
TEST_P(TFormDoorsAccessTreeTest, DoorTreeNodesDroppedHereBecomeGroupsFoldersAndEntries)
{
    Open();
    TRecordingSink sink;
    // a region onto a plan: a group with its persons folder and one entry per door
    Page->Tree_Door_List->Select(Door_Node(R));
    Drop_On(Page->Tree_Door_List, Node(Plan2));
    EXPECT_TRUE(sink.Messages.empty());
    TTreeNode* made = Child(Plan2, "R");
    ASSERT_TRUE(made);
    EXPECT_EQ(Tree->Selected(), made);
    EXPECT_EQ(Children(made), (QStringList{"Kişiler", "A", "B", "C"}));
    const TAccessGroup* group = Page->Access_Of(made);
    EXPECT_EQ(group->Group_Type, TAG::gtAccessGroup);
    // The new group takes its name from the region but no link to it; only the entries below it
    // refer to doors.
    EXPECT_EQ(Scalar(QString("SELECT Code_Doors FROM Access_Groups WHERE Code = %1").arg(group->Code)), 0);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Access_Groups WHERE Code_Parent_Group = %1 AND Group_Type = 3 AND "
                             "Code_Doors IN (%2, %3, %4)")
                         .arg(group->Code)
                         .arg(Door["A"])
                         .arg(Door["B"])
                         .arg(Door["C"])),
              3);
    // the door use follows the direction
    EXPECT_EQ(Page->Access_Of(made->Item(2))->Info.Door_Using_Type, 3);
    EXPECT_TRUE(Page->Groups_Changed);

    // onto an entry of a group holding A and C: a folder beside it, with B only
    Page->Tree_Door_List->Select(Door_Node(R));
    Drop_On(Page->Tree_Door_List, Node(G1_A));
    EXPECT_TRUE(sink.Messages.empty());
    ASSERT_TRUE(Child(G1, "R"));
    EXPECT_EQ(Page->Access_Of(Child(G1, "R"))->Group_Type, TAG::gtFolder);
    // A lies directly in G1 but C only inside GF, so the check for doors already present has to
    // cover the whole group and not just the siblings of the target.
    EXPECT_EQ(Children(Child(G1, "R")), QStringList{"B"});

    // the refusals
    struct TCase
    {
        int64_t Door_Code, Target;
        QString Message;
    } const cases[] = {
        {DPlan, Plan2, "Kapılar listesindeki bir plan, geçiş grupları listesine kopyalanamaz/taşınamaz!"},
        {F, PF, "Kapılar listesindeki bir klasörü, geçiş grupları listesinde ancak bir geçiş grubu altına "
                "kopyalayabilirsiniz!"},
        {Door["B"], PF, "Kapılar geçiş gruplarının içinde bulunmak zorundadır.\r\"PF\" isimli hedef klasör bu işlem "
                        "için uygun değil!"},
        {Door["A"], G1, "\"A\" isimli kapı bu grupta daha önce tanımlanmış!"},
        {Door["B"], G1_Persons, "Kişiler klasörü ile sadece personel işlemleri yapılabilir!"},
    };
    // The cases rely on the drops above. B is already in G1 through the new folder R, yet its drop
    // on the persons folder must name the persons rule, so that check comes before the one for
    // duplicate doors.
    for (const TCase& c : cases) {
        sink.Messages.clear();
        const QStringList rows = Rows();
        Page->Tree_Door_List->Select(Door_Node(c.Door_Code));
        Drop_On(Page->Tree_Door_List, Node(c.Target));
        ASSERT_EQ(sink.Messages.size(), 1u) << c.Message.toStdString();
        EXPECT_EQ(sink.Messages[0].Text, c.Message);
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(sink.Messages[0].Owner, Form.get());
        EXPECT_EQ(Rows(), rows) << c.Message.toStdString();
    }
    TTestWindow::SavePng(Page->Panel_Tree_Access_Groups, "accesstree_dropped_region");
}

// First checks the decision table of Check_Access_Drop, which moves nothing, and then performs
// real drops and checks where the rows end up.
TEST_P(TFormDoorsAccessTreeTest, DropTableAndMovesInsideTheTree)
{
    Open();
    TRecordingSink sink;
    struct TCase
    {
        int64_t Source, Target;
        bool Allowed;
        // The mode counts only for an allowed move, so it is not compared in the refused rows.
        int Mode; // 3 first child, 4 before the target
    } const cases[] = {
        {Plan, Plan2, true, 4},  {Plan, G1, false, 0},   // a plan goes only next to a plan
        {G1, Plan2, true, 3},    {PF, Plan2, true, 3},
        {GF, Plan2, false, 0},   // a folder with entries and no group
        {G1_A, Plan2, false, 0}, {G1_A, PF, false, 0},   // an entry outside any group
        {G2, PF, true, 3},       {G2, GF, false, 0},     // groups never nest
        {G2_B, GF, true, 3},     {G1, G2, true, 4},      {GF, G2, true, 3},
        {PF, G1_A, true, 4},     {G2, G1_A, false, 0},   {G2_B, G1_Persons, false, 0},
    };
    // No case changes the tree, so the rows are independent of each other and of their order.
    for (const TCase& c : cases) {
        int mode = 0;
        EXPECT_EQ(Page->Check_Access_Drop(Node(c.Source), Node(c.Target), mode), c.Allowed)
            << c.Source << " -> " << c.Target;
        if (c.Allowed) {
            EXPECT_EQ(mode, c.Mode) << c.Source << " -> " << c.Target;
        }
    }
    // The check refuses silently; messages come only from a real drop.
    EXPECT_TRUE(sink.Messages.empty());

    // the persons folder never moves
    Select(Node(G1_Persons));
    Drop_On(Tree, Node(Plan2));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"Personeller\" başlığı silinemez ve taşınamaz!");
    EXPECT_EQ(Field("Code_Parent", G1_Persons), G1);

    // an entry whose door the other group has is listed and stays
    sink.Messages.clear();
    // Door A is in both groups. The table above has no such case, because this refusal is told at
    // the drop itself, with the list of doors in conflict.
    Select(Node(G2_A));
    Drop_On(Tree, Node(G1));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Aşağıdaki kapılar, G1 içinde kullanılıyor!\rA");
    EXPECT_EQ(sink.Messages[0].Style & MB_ICONINFORMATION, MB_ICONINFORMATION);
    EXPECT_EQ(Field("Code_Parent", G2_A), G2);

    sink.Messages.clear();
    // B moves into G1's folder: its parent and its group follow
    Select(Node(G2_B));
    Drop_On(Tree, Node(GF));
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(Field("Code_Parent", G2_B), GF);
    // Code_Parent is the direct parent, here the folder, while Code_Parent_Group is the group
    // around it. Moving into a folder of another group has to change both, or the entry would
    // still count for its old group.
    EXPECT_EQ(Field("Code_Parent_Group", G2_B), G1);
    EXPECT_EQ(Node(G2_B)->Parent(), Node(GF));
    EXPECT_EQ(Tree->Selected(), Node(G2_B));
    EXPECT_EQ(Field("Item_No", G2_B), 1); // first child, numbered from 1
    EXPECT_EQ(Field("Item_No", GF_C), 2);
    // a drop on empty space does nothing
    Select(Node(PF));
    Drop_On(Tree, nullptr);
    EXPECT_EQ(Field("Code_Parent", PF), Plan);
}

// Walks through one clipboard shared by two trees. The steps build on each other, so the later
// counts include entries pasted earlier.
TEST_P(TFormDoorsAccessTreeTest, CopyCutAndPasteWithBothMarks)
{
    Open();
    TRecordingSink sink;
    // rules of B to carry over
    TAccessGroup* b = Page->Access_Of(Node(G2_B));
    b->Info.Daily_Access_Number = 5;
    b->Info.Using_Relays = 3;
    ASSERT_TRUE(MainClass->Access_Groups().Save_Group(b));

    // an entry copied into another group that has its door, and into its own group
    Select(Node(G1_A));
    Key(Qt::Key_C, Qt::ControlModifier);
    // The mark tells which tree the next paste takes from: 1 for the access tree, 0 for the door
    // tree and -1 when there is nothing to paste.
    EXPECT_EQ(Page->Access_Paste_Mark(), 1);
    const QStringList rows = Rows();
    // The two refusals differ in wording. G2 is another group that already has A, so the doors in
    // conflict are listed; GF lies in the entry's own group, which gives the message for a single
    // door.
    for (const auto& [target, text] : {std::pair{G2, QString("Aşağıdaki kapılar, G2 içinde kullanılıyor!\rA")},
                                       std::pair{GF, QString("\"A\" isimli kapı bu grupta daha önce tanımlanmış!")}}) {
        sink.Messages.clear();
        Select(Node(target));
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, text);
    }
    EXPECT_EQ(Rows(), rows);
    sink.Messages.clear();

    // B copied onto an entry of G1: a new entry of G1 with B's door and rules
    Select(Node(G2_B));
    Key(Qt::Key_C, Qt::ControlModifier);
    Select(Node(G1_A));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(sink.Messages.empty());
    // The target was an entry, which cannot hold children, so the copy lands beside it in G1.
    TTreeNode* copied = Child(G1, "B");
    ASSERT_TRUE(copied);
    EXPECT_EQ(Tree->Selected(), copied);
    const TAccessGroup* c = Page->Access_Of(copied);
    EXPECT_EQ(Field("Code_Doors", c->Code), Door["B"]);
    EXPECT_EQ(Field("Daily_Access_Number", c->Code), 5);
    EXPECT_EQ(Field("Using_Relays", c->Code), 3);
    // The rules are copied but the Access_Group_Code is not. Sharing it would tie the copy to the
    // same number as its source.
    EXPECT_NE(Field("Access_Group_Code", c->Code), Field("Access_Group_Code", G2_B));
    EXPECT_EQ(Field("Code_Parent", G2_B), G2); // the copy leaves it

    // a door copied on the door tree takes the paste over (mark 0)
    Page->Tree_Door_List->Select(Door_Node(Door["C"]));
    Page->MenuItem_KopyalaClick();
    EXPECT_EQ(Page->Access_Paste_Mark(), 0);
    Select(Node(G2));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(Child(G2, "C"));
    EXPECT_EQ(Field("Code_Doors", Page->Access_Of(Child(G2, "C"))->Code), Door["C"]);

    // a group copied under its own parent: a new name, its whole subtree new rows
    Select(Node(G1));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Page->Access_Paste_Mark(), 1);
    // Copying in one tree must drop what the other tree had copied, or the next paste could take
    // the wrong source.
    EXPECT_EQ(Page->Copied_Door, nullptr);
    Select(Node(G2));
    Key(Qt::Key_V, Qt::ControlModifier);
    // Groups never nest, so pasting on G2 puts the copy beside it in Plan, directly before G2. G1
    // is already there, hence the added " - Kopya".
    TTreeNode* group = Child(Plan, "G1 - Kopya");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getNextSibling(), Node(G2));
    EXPECT_EQ(Children(group), Children(Node(G1)));
    const int64_t code = Page->Access_Of(group)->Code;
    EXPECT_NE(code, G1);
    // The three entries are A, the B pasted above and C inside the copied folder. All have to
    // point to the new group, C included although its direct parent is the folder.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Access_Groups WHERE Code_Parent_Group = %1 AND Group_Type = 3")
                         .arg(code)),
              3);
    EXPECT_EQ(Page->Access_Clipboard, Node(G1)); // a copy stays in the clipboard

    // a cut folder moves once, then leaves the clipboard
    Select(Node(PF));
    Key(Qt::Key_X, Qt::ControlModifier);
    Select(Node(Plan2));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field("Code_Parent", PF), Plan2);
    EXPECT_EQ(Node(PF)->Parent(), Node(Plan2));
    EXPECT_EQ(Page->Access_Clipboard, nullptr);
    // After the move the clipboard is empty, so a second paste has nothing to move.
    EXPECT_EQ(Page->Access_Paste_Mark(), -1);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_TRUE(Page->Groups_Changed);
}

// A paste that fails halfway must leave table, tree and clipboard as before, so the operator can
// try again.
TEST_P(TFormDoorsAccessTreeTest, AFailingPasteRollsBackAndReloads)
{
    struct TCase
    {
        const char* Statement; // refused for entries
        int64_t Source;
        bool Cut;
        int64_t Target;
    } const cases[] = {
        // a copy of G1: its group row is written, its entries refused
        {"INSERT", G1, false, G2},
        // B cut into G1's folder: its row refused
        {"UPDATE", G2_B, true, GF},
    };
    for (const TCase& c : cases) {
        // The window of the previous round is closed before the trigger is replaced, and Open then
        // builds a page from the table as it is now.
        Form.reset();
        // PostgreSQL wants the table named when a trigger is dropped. IF EXISTS covers the first
        // round, when there is none yet.
        Exec(QString("DROP TRIGGER IF EXISTS t_refuse") + (IsPostgres() ? " ON Access_Groups" : ""));
        // Only entries, type 3, are refused. Copying G1 therefore gets its group row written first
        // and fails later, which tests the rollback instead of an early refusal.
        Refuse(c.Statement, "NEW.Group_Type = 3");
        Open();
        TRecordingSink sink;
        const QStringList rows = Rows();
        Select(Node(c.Source));
        Key(c.Cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        Select(Node(c.Target));
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(sink.Messages.size(), 1u) << c.Statement;
        EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(Rows(), rows) << c.Statement;
        // the tree shows the table again, and the clipboard still holds the node
        EXPECT_EQ(Children(Node(Plan)), (QStringList{"G1", "G2", "PF"})) << c.Statement;
        EXPECT_EQ(Children(Node(G2)), (QStringList{"Kişiler", "A", "B"})) << c.Statement;
        EXPECT_EQ(Children(Node(GF)), QStringList{"C"}) << c.Statement;
        ASSERT_TRUE(Page->Access_Clipboard) << c.Statement;
        // The clipboard holds a tree node, so it is identified by the code of its entry: after the
        // reload it must still stand for the same source.
        EXPECT_EQ(Page->Access_Of(Page->Access_Clipboard)->Code, c.Source) << c.Statement;
        EXPECT_EQ(Page->Access_Clipboard_Cut, c.Cut) << c.Statement;
    }
}

// Pasting only the weekly times must change the target's periods and keep its own number. The
// source gets one distinctive period, 480 to 1020, to be recognised by.
TEST_P(TFormDoorsAccessTreeTest, WeeklyTimesOfACopiedEntryArePastedAndSaved)
{
    Open();
    TRecordingSink sink;
    TAccessGroup* a = Page->Access_Of(Node(G1_A));
    (*a->Info.Week_Periods.Get_Day(2))[1].Begin = 480;
    (*a->Info.Week_Periods.Get_Day(2))[1].End = 1020;
    ASSERT_TRUE(MainClass->Access_Groups().Save_Group(a));
    // Remembered to show that the paste leaves the target's number alone; copying it along with
    // the times would make two entries share one.
    const int64_t zone = Field("Access_Group_Code", G2_B);
    Select(Node(G1_A));
    Key(Qt::Key_C, Qt::ControlModifier);
    Select(Node(G2_B));
    Menu(Page->MenuItem_Access_Saatleri_Yapistir);
    EXPECT_TRUE(sink.Messages.empty());
    // as the table holds them
    TAccessGroups stored(&DB());
    stored.Load_Tree(QString(), nullptr, 0);
    auto wednesday = [&](int64_t Code) {
        // The pair -1, -1 stands for a code that was not found, so a missing entry cannot pass for
        // one with the expected times.
        std::pair<int, int> w{-1, -1};
        TModelTree::Walk(stored.Groups, [&](TAccessGroup* n) {
            if (n->Code == Code)
                w = {(*n->Info.Week_Periods.Get_Day(2))[1].Begin, (*n->Info.Week_Periods.Get_Day(2))[1].End};
            return n->Code == Code;
        });
        return w;
    };
    EXPECT_EQ(wednesday(G2_B), std::make_pair(480, 1020));
    // G2_A was not selected and serves as the control: the paste must reach the chosen entry only.
    EXPECT_NE(wednesday(G2_A), std::make_pair(480, 1020));
    EXPECT_EQ(Field("Access_Group_Code", G2_B), zone);
    EXPECT_EQ(Page->Access_Of(Node(G2_B))->Info.Week_Periods.Zone_No, zone);
    // onto a persons folder: refused
    Select(Node(G1_Persons));
    Menu(Page->MenuItem_Access_Saatleri_Yapistir);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Kişiler klasörü ile sadece personel işlemleri yapılabilir!");
}

// Without the access-group right, keys, handlers and drops must all do nothing, and do it without
// a message. Hiding menu items is not enough, as the shortcuts and drops do not pass through the
// menu.
TEST_P(TFormDoorsAccessTreeTest, WithoutTheAccessRightNothingChanges)
{
    Login(false);
    Open();
    TRecordingSink sink;
    const QStringList rows = Rows();
    const int nodes = Tree->Items().Count();
    Select(Node(G2_B));
    // Copy is included here, so the clipboard must stay empty as well, although copying alone
    // changes no row.
    for (const auto& [key, mods] : {std::pair{Qt::Key_C, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_X, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_Delete, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_F2, Qt::KeyboardModifiers(Qt::NoModifier)}})
        Key(key, mods);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(Page->Access_Clipboard, nullptr);
    Select(Node(G1));
    Key(Qt::Key_F2);
    EXPECT_FALSE(Tree->IsEditing());
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // the handlers themselves, reached without the menu hiding them
    for (auto click : {&TFormDoors::MenuItem_Access_Plan_OlusturClick, &TFormDoors::MenuItem_Access_Grubu_EkleClick,
                       &TFormDoors::MenuItem_Access_Klasor_EkleClick, &TFormDoors::MenuItem_Access_Kapi_EkleClick,
                       &TFormDoors::MenuItem_Access_SilClick, &TFormDoors::MenuItem_Access_KopyalaClick,
                       &TFormDoors::MenuItem_Access_YapistirClick})
        (Page->*click)();
    Page->Set_Door_Using(-1);
    Page->Tree_Door_List->Select(Door_Node(Door["B"]));
    // Both this drop and the move of G2_B into GF below are accepted for an operator with the
    // right, so it is the missing right alone that stops them here.
    Drop_On(Page->Tree_Door_List, Node(G1));
    Select(Node(G2_B));
    Drop_On(Tree, Node(GF));
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(Tree->Items().Count(), nodes);
    EXPECT_EQ(Rows(), rows);
    // Rows does not contain the door use, so that no use was set needs a query of its own.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Access_Groups WHERE Door_Using_Type <> 0"), 0);
    EXPECT_FALSE(Page->Groups_Changed);
}

// Stores held off by another writer past the wait are told once each. A door use chosen
// for a group shows the stored uses again on every entry, and a group applied to its
// persons leaves them as they were (each is chosen again in one click); a name typed in
// either tree stays with the save button, which stores it once free.
TEST_P(TFormDoorsAccessTreeTest, StoresHeldOffByAnotherWriterAreToldOnce)
{
    Open();
    TRecordingSink sink;
    // Optional, so that the lock can be taken and released several times within one test: hold
    // takes it and reset lets it go.
    std::optional<THeld_Write_Lock> held;
    auto hold = [&] { held.emplace(DB(), MainClass->Database(), QStringList{"Access_Groups", "Persons"}); };
    // Count is the total since the start of the test, as the messages are never cleared here. A
    // store that told its failure twice would break the count.
    auto told = [&](size_t Count) {
        ASSERT_EQ(sink.Messages.size(), Count);
        EXPECT_EQ(sink.Messages.back().Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(sink.Messages.back().Caption, "Uyarı");
    };

    // the door use of G2's entries: in the entry, its picture and its grid cell
    TTarnGrid* grid = Page->Grid_Access_Group_List;
    const int64_t entries[] = {G2_A, G2_B};
    // Joins the use, its picture and its text, for example "2/image/text", so one comparison
    // covers three places that must agree.
    auto use_line = [](int Use, int Image, const QString& Cell) {
        return QString("%1/%2/%3").arg(Use).arg(Image).arg(Cell);
    };
    auto shown = [&] {
        QStringList l;
        for (int64_t code : entries) {
            // The grid may have no row for the entry; a dash then makes the comparison fail
            // readably instead of reading a cell at row -1.
            const int row = TModelViews::Find_Row(*grid, Node(code));
            l << use_line(Page->Access_Of(Node(code))->Info.Door_Using_Type, Node(code)->ImageIndex,
                          row >= 0 ? grid->Cells(2, row) : "-");
        }
        return l;
    };
    // Builds the same lines from the table alone, so comparing it with shown tells whether the
    // screen matches what is stored.
    auto stored = [&] {
        QStringList l;
        for (int64_t code : entries) {
            const auto use = uint8_t(Field("Door_Using_Type", code));
            l << use_line(use, TAG::Image_Index(TAG::gtDoor, use), TAG::TAccessGroupInfo::Door_Using_Text(use));
        }
        return l;
    };
    auto auto_use = [&] {
        Select(Node(G2));
        Menu(Item_Of(Page->MenuItem_Access_Kullanim_Sekli, "Otomatik Ayarla"));
    };
    const QStringList before = stored();
    hold();
    auto_use();
    TTestWindow::SavePng(Form.get(), "access_door_use_not_saved");
    held.reset();
    told(1);
    // The table never took the new uses, and the screen must have gone back with it; otherwise the
    // operator would see a door use that is not in force.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shown(), before);
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << "nothing is left to save";
    // With the lock gone the same choice works at once, so the failed attempt left nothing
    // blocking behind.
    auto_use();
    EXPECT_EQ(Field("Door_Using_Type", G2_A), 2);
    EXPECT_EQ(Field("Door_Using_Type", G2_B), 3);
    EXPECT_EQ(shown(), stored());

    // the group's rights into its persons
    auto doors = [&] {
        return Scalar(QString("SELECT LENGTH(Access_Doors) FROM Persons WHERE Code = %1").arg(Person));
    };
    const int64_t own = doors();
    // Makes sure there is an own right to lose; without it the later comparison with 1 would prove
    // nothing.
    ASSERT_GT(own, 1);
    Select(Node(G1));
    hold();
    Menu(Page->MenuItem_Access_Kisilere_Uygula);
    held.reset();
    told(2);
    EXPECT_EQ(doors(), own);
    Menu(Page->MenuItem_Access_Kisilere_Uygula);
    // Once applied, the person's own door rights are replaced and the stored value shrinks to
    // length 1.
    EXPECT_EQ(doors(), 1);

    // a name typed while held stays in either tree, marked for the save button
    struct TRename
    {
        TTarnTreeView* Tree;
        TTreeNode* Node;
        const char* Table;
        int64_t Code;
        QString Old, Typed;
    } const renames[] = {
        {Page->Tree_Door_List, Door_Node(Door["A"]), "Doors", Door["A"], "A", "Ana Giriş"},
        {Tree, Node(G1), "Access_Groups", G1, "G1", "Gece Grubu"},
    };
    // Two messages came before: one for the door use and one for applying the group.
    size_t warned = 2;
    for (const TRename& r : renames) {
        const QString name = QString("SELECT Display_Name FROM %1 WHERE Code = %2").arg(r.Table).arg(r.Code);
        TStationFixture::Select(r.Tree, r.Node);
        hold();
        Key(Qt::Key_F2);
        TStationFixture::Finish_Edit(r.Tree, r.Typed);
        TTestWindow::SavePng(Form.get(), QString("%1_name_not_saved").arg(r.Table).toLower());
        held.reset();
        told(++warned);
        // Unlike the door use, a typed name is kept on screen while the table still has the old
        // one, so the operator does not have to type it again.
        EXPECT_EQ(r.Node->Text, r.Typed) << r.Table;
        EXPECT_EQ(Text(name), r.Old) << r.Table;
        ASSERT_TRUE(Page->Btn_Save_Door->isEnabled()) << r.Table;
        Click(Page->Btn_Save_Door);
        // The save button stores the pending name and then goes grey. No further message may come,
        // which the unchanged count below checks.
        EXPECT_EQ(Text(name), r.Typed) << r.Table;
        EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << r.Table;
        EXPECT_EQ(sink.Messages.size(), warned) << r.Table;
    }
}

// Applying a group writes to the persons, so the access-group right is not enough.
TEST_P(TFormDoorsAccessTreeTest, ApplyingAGroupToItsPersonsNeedsThePersonsRights)
{
    auto doors = [&] {
        return Scalar(QString("SELECT LENGTH(Access_Doors) FROM Persons WHERE Code = %1").arg(Person));
    };
    ASSERT_GT(doors(), 1);
    // The round without rights comes first, because a successful apply shortens the value for good
    // and would hide a wrong result afterwards.
    for (bool rights : {false, true}) {
        Login(true, rights);
        Open();
        Select(Node(GF_C)); // an entry of the group: the group is applied
        // Called directly, since the menu does not show this item to an operator without the
        // persons rights.
        Page->MenuItem_Access_Kisilere_UygulaClick();
        TTestWindow::Pump();
        EXPECT_EQ(doors() == 1, rights);
        // The stub persons page is asked to prepare only when the group is really applied.
        EXPECT_EQ(Log.contains("persons prepare"), rights);
        // Closes the window so that the next round opens with the other rights.
        Form.reset();
    }
}

// Selecting an entry shows tab 1 and selecting a door shows tab 0, so the jump has to move
// selection, focus and tab together.
TEST_P(TFormDoorsAccessTreeTest, GoingToTheDoorSelectsItInTheDoorTree)
{
    Open();
    Select(Node(G2_B));
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 1);
    Menu(Page->MenuItem_Access_Kapiya_Git);
    EXPECT_EQ(Page->Tree_Door_List->Selected(), Door_Node(Door["B"]));
    EXPECT_TRUE(Page->Tree_Door_List->hasFocus());
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 0);
}

// Both trees keep a selection of their own, but only one may decide which tab is shown. Ending a
// label edit in the door tree must not hand that to the access tree.
TEST_P(TFormDoorsAccessTreeTest, RenamingADoorAfterAGroupsPersonsKeepsTheDoorTab)
{
    Open();
    Select(Node(G1_Persons));
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 1);
    TTarnTreeView* doors = Page->Tree_Door_List;
    TStationFixture::Select(doors, Door_Node(Door["A"]));
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 0);
    Page->MenuItem_Yeniden_AdlandirClick();
    ASSERT_TRUE(doors->IsEditing());
    TStationFixture::Finish_Edit(doors, "Ana Giriş");
    EXPECT_EQ(Door_Node(Door["A"])->Text, "Ana Giriş");
    // the door tree keeps the focus, so the access tree's entry never takes the page over
    EXPECT_TRUE(doors->hasFocus());
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 0);
    // The persons folder is still selected in the access tree, so the tab stayed on the door
    // although a competing selection was there.
    EXPECT_EQ(Page->Tree_Access_Groups_List->Selected(), Node(G1_Persons));
    TTestWindow::SavePng(&Main(), "doors_renamed_after_group_persons");
}

// TEST_P only registers patterns; a suite needs an instantiation with parameters before its tests
// run.
PORTAVO_DB_TEST_SUITE(TFormDoorsAccessTreeTest);
