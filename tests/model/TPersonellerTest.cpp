/*
 * Checks the tree of organisations, folders, persons and vehicle groups against a database:
 * loading, moving, saving, deleting, card lookups, door lists, vehicles and pictures. The fixture
 * stores nine nodes through the class itself, and the tests then change them in memory, save, and
 * read the rows back with plain SQL or a fresh load. Loading the whole tree replaces its nodes, so
 * tests take the codes they need beforehand and look the nodes up again in Root afterwards.
 * Several tests also check that a refused or failed call leaves the node and the tables as they
 * were.
 */
#include "core/TGraphic.h"
#include "core/TStringList.h"
#include "model/TPersoneller.h"
#include "tests/model/ModelDbTest.h"

using TNode = TPersoneller::TPersonel;
using TNodeList = TPersoneller::TPersonelListesi;
using TCar = TPersoneller::TAracBilgisi;

// A person tree:
//   Org A                  folder F1 (Ali Veli; folder F2 (Ayşe Kaya)), Can Demir, vehicle group V1
//   Org B                  Deniz Ak
class TPersonellerTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A return from the base SetUp does not stop this one, so a skipped or failed start has to
        // be noticed here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        P = std::make_unique<TPersoneller>(&DB());
        // Parents come first: a node is stored as soon as it is added, and a child's row needs the
        // code its parent got when it was saved.
        OrgA = Add(nullptr, TPersoneller::gtOrganizasyon, "Org A");
        F1 = Add(OrgA, TPersoneller::gtFolder, "F1");
        P1 = Add(F1, TPersoneller::gtPerson, "Ali Veli");
        F2 = Add(F1, TPersoneller::gtFolder, "F2");
        P2 = Add(F2, TPersoneller::gtPerson, "Ayşe Kaya");
        P3 = Add(OrgA, TPersoneller::gtPerson, "Can Demir");
        V1 = Add(OrgA, TPersoneller::gtVehicleGroup, "V1");
        OrgB = Add(nullptr, TPersoneller::gtOrganizasyon, "Org B");
        P4 = Add(OrgB, TPersoneller::gtPerson, "Deniz Ak");
    }

    void TearDown() override
    {
        // The tree works on the fixture's database, so it has to go before the base class closes
        // down.
        P.reset();
        DbFixture::TearDown();
    }

    // Links the node, fills it and stores it, which is also what gives it its code. A person's
    // name is split at the first blank, so "Ali Veli" becomes "Ali" and "Veli".
    TNode* Add(TNode* Parent, uint8_t Type, const QString& Name)
    {
        TNode* n = nullptr;
        P->Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        if (Type == TPersoneller::gtPerson) {
            n->Ad = Name.section(' ', 0, 0);
            n->Soyad = Name.section(' ', 1);
        }
        EXPECT_TRUE(P->Save_Person(n, true)) << Name.toStdString();
        return n;
    }

    // Writes the tree as lines, a parent before its children, with one dot per level. A comparison
    // therefore checks order and depth together.
    static QStringList Names(const TNodeList& L, int Level = 0)
    {
        QStringList s;
        for (const TNode* n : L) {
            s << QString(Level, '.') + n->Display_Name;
            s << Names(n->Children, Level + 1);
        }
        return s;
    }

    // Goes down into a node's children before its next sibling and returns the first match, so it
    // suits names that occur once.
    static TNode* Find(const TNodeList& L, const QString& Name)
    {
        for (TNode* n : L) {
            if (n->Display_Name == Name)
                return n;
            if (TNode* f = Find(n->Children, Name))
                return f;
        }
        return nullptr;
    }

    void Log(int64_t Person, int64_t Car, const QString& Name)
    {
        // QString::arg fills both places of %3 at once, so the name goes into the person column
        // and the vehicle column alike.
        Exec(QString("INSERT INTO Logs (Code_Persons, Code_Cars, Person_Name, Person_Name_Car) VALUES (%1, %2, '%3', "
                     "'%3')")
                 .arg(Person)
                 .arg(Car)
                 .arg(Name));
    }

    std::unique_ptr<TPersoneller> P;
    TNode *OrgA = nullptr, *F1 = nullptr, *P1 = nullptr, *F2 = nullptr, *P2 = nullptr, *P3 = nullptr, *V1 = nullptr,
          *OrgB = nullptr, *P4 = nullptr;
};

TEST_P(TPersonellerTest, LoadsTheTreeWithItsCounters)
{
    // A null list with code 0 loads everything into Root. The result holds no doubles, so the
    // nodes built by SetUp have been replaced.
    P->Load_Tree(nullptr, 0);
    EXPECT_EQ(Names(P->Root), (QStringList{"Org A", ".F1", "..Ali Veli", "..F2", "...Ayşe Kaya", ".Can Demir", ".V1",
                                           "Org B", ".Deniz Ak"}));
    // The counters of Root are totals over the whole tree, unlike those of the levels below: Org A
    // shows 1 person, "Can Demir", although three persons lie beneath it.
    EXPECT_EQ(P->Root.Person_Count, 4);
    EXPECT_EQ(P->Root.Vehicle_Group_Count, 1);
    TNode* orgA = P->Root[0];
    TNode* f1 = orgA->Children[0];
    // a level's own counters count its direct members
    EXPECT_EQ(orgA->Children.Person_Count, 1);
    EXPECT_EQ(orgA->Children.Vehicle_Group_Count, 1);
    EXPECT_EQ(f1->Children.Person_Count, 1);
    EXPECT_EQ(f1->Parent, orgA);
    EXPECT_EQ(f1->Children[0]->Organizasyon_Text, "Org A");
    EXPECT_EQ(f1->Children[0]->Code_Parent_Organizasyon, orgA->Code);

    // a load below a node appends to the given list
    TNodeList below;
    P->Load_Tree(&below, f1->Code);
    EXPECT_EQ(Names(below), (QStringList{"Ali Veli", "F2", ".Ayşe Kaya"}));
    // The list handed to the load is counted like Root, as a total, so "Ayşe Kaya" in the inner
    // folder is included.
    EXPECT_EQ(below.Person_Count, 2);

    // removing a folder with the counts lowered takes its persons off the totals
    EXPECT_TRUE(P->Remove_Node(f1, true));
    // The folder held two persons, one of them in its sub-folder: 4 - 2 = 2.
    EXPECT_EQ(P->Root.Person_Count, 2);
    // This node has the same code as one that was in the tree, but belongs to the separate list.
    // It is refused and the total stays.
    EXPECT_FALSE(P->Remove_Node(below[0], true)); // not in the tree
    EXPECT_EQ(P->Root.Person_Count, 2);
}

TEST_P(TPersonellerTest, NodeListsAndNamesWalkASubtreeParentsFirst)
{
    const int64_t p1 = P1->Code;
    P->Load_Tree(nullptr, 0);
    TNodeList all;
    // An empty set of kinds takes all kinds, and code 0 sets no starting node.
    TPersoneller::Get_Node_List(&P->Root, &all, {}, 0);
    // No name has a dot, so the nodes in the result are copies without children, even those of
    // folders.
    EXPECT_EQ(Names(all),
              (QStringList{"Org A", "F1", "Ali Veli", "F2", "Ayşe Kaya", "Can Demir", "V1", "Org B", "Deniz Ak"}));
    EXPECT_EQ(all[2]->Code, p1);
    EXPECT_EQ(all[2]->Children.Count(), 0);

    TNodeList persons;
    // The code limits the search to what lies below Org A. The organisation's own person from Org
    // B, "Deniz Ak", is therefore missing.
    TPersoneller::Get_Node_List(&P->Root, &persons, {TPersoneller::gtPerson}, P->Root[0]->Code);
    EXPECT_EQ(Names(persons), (QStringList{"Ali Veli", "Ayşe Kaya", "Can Demir"}));

    TStringList orgs;
    orgs.Add("old");
    TPersoneller::Get_Node_Names(&P->Root, &orgs, {TPersoneller::gtOrganizasyon}, 0);
    // The list is emptied first, so "old" is gone.
    EXPECT_EQ(orgs.Texts(), (QStringList{"Org A", "Org B"}));
    // The objects are the tree's own nodes, not copies, and must not be used after the next load.
    EXPECT_EQ(orgs.ObjectAs<TNode>(1), P->Root[1]);

    TStringList f1;
    // The starting node itself is not in the list that is passed, only its children are. Its code
    // still selects all of them, down to the inner folder.
    TPersoneller::Get_Node_Names(&P->Root[0]->Children[0]->Children, &f1, {}, P->Root[0]->Children[0]->Code);
    EXPECT_EQ(f1.Texts(), (QStringList{"Ali Veli", "F2", "Ayşe Kaya"}));
}

TEST_P(TPersonellerTest, MovesAndCopiesSubtrees)
{
    // into its own sub-folder, onto itself, or without a node: refused
    EXPECT_EQ(P->Move_Node(F1, F2, 2, nullptr, nullptr, true), nullptr);
    EXPECT_EQ(P->Move_Node(F1, F1, 0, nullptr, nullptr, true), nullptr);
    EXPECT_EQ(P->Move_Node(nullptr, F1, 0, nullptr, nullptr, true), nullptr);

    // An unusual value that the moved nodes can have received only from their new organisation.
    OrgB->Code_Organizasyon = 77;
    QStringList renumbered, copied;
    TNode* moved = P->Move_Node(
        F1, OrgB, 3, [&](TNode* n, bool) { renumbered << QString("%1=%2").arg(n->Display_Name).arg(n->Item_No); },
        [&](TNode* s, TNode* n, bool m) {
            EXPECT_TRUE(m);
            // The source node is still read here, so it must live until the callbacks are done,
            // even on a move.
            EXPECT_EQ(s->Code, n->Code); // a copy keeps its source's codes
            copied << n->Display_Name;
        },
        true);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Names(P->Root), (QStringList{"Org A", ".Can Demir", ".V1", "Org B", ".F1", "..Ali Veli", "..F2",
                                           "...Ayşe Kaya", ".Deniz Ak"}));
    // Mode 3 puts the folder first among the target's children, and they are counted again from 0.
    // The level it left is not renumbered.
    EXPECT_EQ(renumbered, (QStringList{"F1=0", "Deniz Ak=1"}));
    EXPECT_EQ(copied, (QStringList{"F1", "Ali Veli", "F2", "Ayşe Kaya"}));
    EXPECT_EQ(moved->Code_Parent, OrgB->Code);
    EXPECT_EQ(moved->Parent, OrgB);
    // The organisation's codes and name must reach the whole subtree, also "Ayşe Kaya" two levels
    // below the moved folder. A node left out would still be stored under Org A.
    for (const QString& name : copied) {
        const TNode* n = Find(OrgB->Children, name);
        ASSERT_TRUE(n) << name.toStdString();
        EXPECT_EQ(n->Code_Parent_Organizasyon, OrgB->Code) << name.toStdString();
        EXPECT_EQ(n->Code_Organizasyon, 77) << name.toStdString();
        EXPECT_EQ(n->Organizasyon_Text, "Org B") << name.toStdString();
    }
    // The inner folder must point to the new outer folder, not to the node it was copied from.
    EXPECT_EQ(Find(OrgB->Children, "F2")->Parent, Find(OrgB->Children, "F1"));

    // a copy leaves the source; mode 4 goes before the target
    TNode* copy = P->Move_Node(P3, V1, 4, nullptr, nullptr, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Names(OrgA->Children), (QStringList{"Can Demir", "Can Demir", "V1"}));
    // The copy stands second, just before "V1", and its Item_No follows that place: 1.
    EXPECT_EQ(OrgA->Children[1], copy);
    EXPECT_EQ(copy->Item_No, 1);
}

TEST_P(TPersonellerTest, SavingFillsNameDefaults)
{
    struct TCase
    {
        uint8_t Type;
        QString Ad, Soyad, Display;
        QString WantAd, WantSoyad, WantDisplay;
    };
    // A blank first name becomes "Ad". A blank surname becomes "Soyad" only if the first name is
    // blank too, so "Ali" alone keeps an empty surname. In the first two cases the shown name "x"
    // is replaced by the joined names. A vehicle group gets a default just for a blank shown name.
    const TCase cases[] = {
        {TPersoneller::gtPerson, "", "", "x", "Ad", "Soyad", "Ad Soyad"},
        {TPersoneller::gtPerson, " ", "Yılmaz", "x", "Ad", "Yılmaz", "Ad Yılmaz"},
        {TPersoneller::gtPerson, "Ali", "", "Ali", "Ali", "", "Ali"},
        {TPersoneller::gtVehicleGroup, "", "", "  ", "", "", "Araç Grubu"},
        {TPersoneller::gtVehicleGroup, "", "", "Servis", "", "", "Servis"},
    };
    for (const TCase& c : cases) {
        TNode* n = nullptr;
        P->Add_Node(OrgB, n, nullptr);
        n->Group_Type = c.Type;
        n->Ad = c.Ad;
        n->Soyad = c.Soyad;
        n->Display_Name = c.Display;
        n->Modified = true;
        ASSERT_TRUE(P->Save_Person(n, true));
        // A successful save clears the mark that the node has unsaved changes.
        EXPECT_FALSE(n->Modified);
        const QString where = QString(" FROM Persons WHERE Code = %1").arg(n->Code);
        EXPECT_EQ(Text("SELECT Ad" + where), c.WantAd);
        EXPECT_EQ(Text("SELECT Soyad" + where), c.WantSoyad);
        EXPECT_EQ(Text("SELECT Display_Name" + where), c.WantDisplay);
    }
    // the index text of a person joins its names, lower case, Turkish letters plain
    EXPECT_EQ(Text(QString("SELECT Index_Ad_Soyad FROM Persons WHERE Code = %1").arg(P2->Code)), "aysekaya");
    // a new node's defaults are stored
    EXPECT_EQ(Text(QString("SELECT EPosta FROM Persons WHERE Code = %1").arg(P2->Code)), "@");
    // Taken before the load, because the load replaces the node.
    const int64_t sicil = P2->Sicil_No;
    P->Load_Tree(nullptr, 0);
    TNode* p2 = Find(P->Root, "Ayşe Kaya");
    EXPECT_DOUBLE_EQ(p2->Kayit_Tarihi, TDefaultDateTime::DefaultDate());
    EXPECT_EQ(p2->EPosta, "@");
    EXPECT_EQ(p2->Sicil_No, sicil);
}

TEST_P(TPersonellerTest, InsertTakesCodesOnlyWhenTheRowIsStored)
{
    // no organisation above: refused, nothing drawn into the node
    TNode* stray = nullptr;
    P->Add_Node(nullptr, stray, nullptr);
    stray->Group_Type = TPersoneller::gtPerson;
    stray->Ad = "Kimsesiz";
    stray->Sicil_No = 42;
    // The number of rows is compared before and after, so a row written and then reported as a
    // failure would be noticed.
    const int64_t rows = Scalar("SELECT COUNT(*) FROM Persons");
    EXPECT_FALSE(P->Save_Person(stray, true));
    EXPECT_EQ(stray->Code, 0);
    // The typed number is still there, which shows that the refusal came before new numbers were
    // put into the node.
    EXPECT_EQ(stray->Sicil_No, 42);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons"), rows);
    EXPECT_FALSE(P->Save_Person(nullptr, true));

    // a stored person has a drawn registration number in place of the typed one
    TNode* n = nullptr;
    P->Add_Node(OrgA, n, nullptr);
    n->Group_Type = TPersoneller::gtPerson;
    n->Ad = "Ece";
    n->Sicil_No = 42;
    ASSERT_TRUE(P->Save_Person(n, true));
    // The typed 42 is replaced on insert, so the caller has to read the number back from the node
    // after the save.
    EXPECT_NE(n->Sicil_No, 42);
    EXPECT_NE(n->Code, P4->Code);
    // The insert also fills in the row's Id.
    EXPECT_GT(n->Id, 0);
    EXPECT_EQ(Scalar(QString("SELECT Sicil_No FROM Persons WHERE Code = %1").arg(n->Code)), n->Sicil_No);
}

TEST_P(TPersonellerTest, UpdatesRewriteNamesInOtherRows)
{
    // an organisation renamed: every row below carries the new name
    OrgA->Display_Name = "  Org A2 ";
    // The blanks around the new name are cut before it is written to the other rows.
    ASSERT_TRUE(P->Save_Person(OrgA, true));
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Code_Parent_Organizasyon = %1 AND "
                             "Organizasyon_Text = 'Org A2'")
                         .arg(OrgA->Code)),
              7);
    EXPECT_EQ(Text(QString("SELECT Organizasyon_Text FROM Persons WHERE Code = %1").arg(P4->Code)), "Org B");

    // a person updated: its passages show the new name and groups
    Log(P1->Code, 0, "Ali Veli");
    Log(P1->Code, 0, "Ali Veli");
    Log(P3->Code, 0, "Can Demir");
    P1->Display_Name = "Ali Veli2";
    P1->Code_Ozel_Grup3 = 33;
    P1->Ozel_Grup3_Text = "Muhasebe";
    ASSERT_TRUE(P->Save_Person(P1, true));
    // Both passages of the person must change, in the name as well as in the group, while the
    // passage of "Can Demir" keeps its text.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Person_Name = 'Ali Veli2' AND Code_Ozel_Grup3 = 33 AND "
                             "Ozel_Grup3_Text = 'Muhasebe' AND Code_Persons = %1")
                         .arg(P1->Code)),
              2);
    EXPECT_EQ(Text(QString("SELECT Person_Name FROM Logs WHERE Code_Persons = %1").arg(P3->Code)), "Can Demir");

    // an update that finds no row leaves the passages alone
    const int64_t code = P3->Code;
    // The row is removed behind the tree's back, so the node in memory still looks like a stored
    // one.
    Exec(QString("DELETE FROM Persons WHERE Code = %1").arg(code));
    P3->Display_Name = "Başka";
    P3->Modified = true;
    EXPECT_FALSE(P->Save_Person(P3, true));
    // The node stays marked as changed, since nothing was written.
    EXPECT_TRUE(P3->Modified);
    EXPECT_EQ(Text(QString("SELECT Person_Name FROM Logs WHERE Code_Persons = %1").arg(code)), "Can Demir");

    P1->Item_No = 9;
    // The position can be stored by itself, without a full save of the person.
    P->Save_Item_No(P1);
    EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Persons WHERE Code = %1").arg(P1->Code)), 9);
}

TEST_P(TPersonellerTest, DeleteBatchesAreLedByTheNodesOwnCode)
{
    std::vector<int64_t> below(2500);
    for (size_t i = 0; i < below.size(); ++i)
        below[i] = int64_t(i) + 10;
    // The codes run from 10 to 2509 and are cut into groups of 1000, 1000 and 500. The node's own
    // code 7 leads each list, which gives 1001, 1001 and 501 entries.
    const std::vector<QString> lists = TPersoneller::Delete_Code_Lists(7, below);
    ASSERT_EQ(lists.size(), 3u);
    std::vector<int> sizes;
    for (const QString& l : lists) {
        sizes.push_back(int(l.split(',').size()));
        EXPECT_TRUE(l.startsWith("7,")) << l.left(20).toStdString();
    }
    EXPECT_EQ(sizes, (std::vector<int>{1001, 1001, 501}));
    // The second list goes on after the first 1000 codes (10 to 1009), so it starts with 1010.
    EXPECT_TRUE(lists[1].startsWith("7,1010,"));
    // With nothing below it the node still gets one list, or it could not be deleted itself.
    EXPECT_EQ(TPersoneller::Delete_Code_Lists(7, {}), std::vector<QString>{"7"});
}

TEST_P(TPersonellerTest, DeletesASubtreeWithItsRowsInOneGo)
{
    // 2500 persons below Org B, with passages, vehicles and pictures
    DB().InTransaction([&] {
        for (int i = 1; i <= 2500; ++i) {
            Exec(QString("INSERT INTO Persons (Code, Code_Parent, Code_Parent_Organizasyon, Deleted, Group_Type, "
                         "Item_No, Display_Name) VALUES (%1, %2, %2, 0, 2, %3, 'K%1')")
                     .arg(100000 + i)
                     .arg(OrgB->Code)
                     .arg(i));
            // True for 500, 1000, 1500, 2000 and 2500, so five persons have a passage, a vehicle
            // and a picture.
            if (i % 500 == 0) {
                Log(100000 + i, 0, "K");
                Exec(QString("INSERT INTO Cars (Code, Code_Persons) VALUES (%1, %2)").arg(i).arg(100000 + i));
                Exec(QString("INSERT INTO Person_Images (Code, Code_Persons) VALUES (%1, %2)").arg(i).arg(100000 + i));
            }
        }
    });
    Log(P1->Code, 0, "Ali Veli");
    // The rows were inserted with SQL and are unknown to the tree until it is loaded.
    P->Load_Tree(nullptr, 0);
    TNode* orgB = P->Root[1];
    // The 2500 new persons and "Deniz Ak".
    ASSERT_EQ(orgB->Children.Count(), 2501);
    const auto counts = [&] {
        return QStringList{QString::number(Scalar("SELECT COUNT(*) FROM Persons")),
                           QString::number(Scalar("SELECT COUNT(*) FROM Logs")),
                           QString::number(Scalar("SELECT COUNT(*) FROM Cars")),
                           QString::number(Scalar("SELECT COUNT(*) FROM Person_Images"))};
    };
    const QStringList before = counts();
    // 2509 persons are the 2500 plus the fixture's nine. Six passages are the five here plus the
    // one of "Ali Veli".
    EXPECT_EQ(before, (QStringList{"2509", "6", "5", "5"}));

    // a failure in the last batch leaves every table as it was
    const int64_t last = 102400;
    // The refused code is near the end of the 2501 below Org B, so it falls into the third list
    // and two batches have already run when the error comes. PostgreSQL needs a function for the
    // trigger, while SQLite takes the statement in its body.
    if (IsPostgres()) {
        Exec("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
             "'refused'; END $$");
        Exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON Persons FOR EACH ROW WHEN (OLD.Code = %1) EXECUTE "
                     "FUNCTION refuse_delete()")
                 .arg(last));
    } else {
        Exec(QString("CREATE TRIGGER refuse BEFORE DELETE ON Persons WHEN OLD.Code = %1 BEGIN SELECT RAISE(ABORT, "
                     "'refused'); END")
                 .arg(last));
    }
    EXPECT_FALSE(P->Delete_Nodes(orgB));
    // The rows of all four tables must be back, including those of the batches that had succeeded.
    EXPECT_EQ(counts(), before);

    // PostgreSQL names the table when a trigger is dropped, SQLite does not.
    Exec(IsPostgres() ? "DROP TRIGGER refuse ON Persons" : "DROP TRIGGER refuse");
    EXPECT_TRUE(P->Delete_Nodes(orgB));
    // Org B and all its persons are gone, which leaves seven rows. The one passage left belongs to
    // "Ali Veli" in the other organisation.
    EXPECT_EQ(counts(), (QStringList{"7", "1", "0", "0"}));

    TNode fresh;
    // A node that was never stored has no row to delete, so it is refused like a null pointer.
    EXPECT_FALSE(P->Delete_Nodes(&fresh));
    EXPECT_FALSE(P->Delete_Nodes(nullptr));
}

TEST_P(TPersonellerTest, CardNumbersAndLookups)
{
    const int64_t big = (int64_t(1) << 32) + 5; // above what a 32-bit marker would hold
    // P1 holds two cards, P2 one and the vehicle one, all different, so the table below can aim at
    // each owner and slot.
    P1->Kart_No1 = big;
    P1->Kart_No2 = big + 1;
    ASSERT_TRUE(P->Save_Person(P1, true));
    P2->Kart_No1 = big + 2;
    ASSERT_TRUE(P->Save_Person(P2, true));
    TCar car;
    car.Code_Persons = V1->Code;
    car.Kart_No = big + 9;
    ASSERT_TRUE(P->Insert_Car(&car));

    // Result is true when the cards cannot be used. Used1 and Used2 tell which of the two slots is
    // to blame, and Owner is the code of the other person or 0.
    struct TCase
    {
        const char* What;
        int64_t Person, Car, Card1, Card2;
        bool Result, Used1, Used2;
        int64_t Owner;
    };
    // The result can be true with both flags false: a vehicle's card is refused that way, and
    // without an owner. A caller must therefore go by the result, not by the flags. No card at all
    // and two equal cards are refused too, again with owner 0. Cards already held by the person or
    // the vehicle being checked do not count against it.
    const TCase cases[] = {
        {"no card at all", P3->Code, -1, 0, 0, true, true, false, 0},
        // an empty first slot does not hide the second card
        {"card 2 is another's first, card 1 empty", P3->Code, -1, 0, big, true, false, true, P1->Code},
        {"card 2 is another's second, card 1 empty", P3->Code, -1, 0, big + 1, true, false, true, P1->Code},
        {"card 2 free, card 1 empty", P3->Code, -1, 0, 4321, false, false, false, 0},
        {"card 2 a vehicle's, card 1 empty", P3->Code, -1, 0, big + 9, true, false, false, 0},
        {"equal cards", P3->Code, -1, 77, 77, true, true, true, 0},
        {"card 2 of another person", P3->Code, -1, 55, big + 1, true, false, true, P1->Code},
        {"card 1 of another person", P3->Code, -1, big + 2, 0, true, true, false, P2->Code},
        {"own cards", P1->Code, -1, big, big + 1, false, false, false, 0},
        {"a vehicle's card", P3->Code, -1, big + 9, 0, true, false, false, 0},
        {"the vehicle's own card", P3->Code, car.Code, big + 9, 0, false, false, false, 0},
        {"free cards", -1, -1, 12345, 0, false, false, false, 0},
    };
    for (const TCase& c : cases) {
        // The flags start as the opposite of what is expected, so a call that leaves one unset
        // fails the test.
        bool u1 = !c.Used1, u2 = !c.Used2;
        EXPECT_EQ(P->Check_Card_Numbers(c.Person, c.Car, c.Card1, c.Card2, u1, u2), c.Result) << c.What;
        EXPECT_EQ(u1, c.Used1) << c.What;
        EXPECT_EQ(u2, c.Used2) << c.What;
        // Starts with a value that is never expected, so the lookup must set the owner also when
        // there is none.
        int64_t owner = -5;
        EXPECT_EQ(P->Find_Card_Owner(c.Person, c.Car, c.Card1, c.Card2, u1, u2, owner), c.Result) << c.What;
        EXPECT_EQ(owner, c.Owner) << c.What;
    }

    // each card another person's: both are reported, whichever row comes first
    bool u1 = false, u2 = false;
    // Card 1 is the first card of P2 and card 2 is the second card of P1, so two different rows
    // are involved. A search that stops at the first row would report just one flag.
    EXPECT_TRUE(P->Check_Card_Numbers(P3->Code, -1, big + 2, big + 1, u1, u2));
    EXPECT_TRUE(u1);
    EXPECT_TRUE(u2);

    // Upper and lower case do not matter, also for the Turkish dotted capital. The kind does: the
    // same name sought as a folder gives 0.
    EXPECT_EQ(P->Find_By_Display_Name("ali VELİ", TPersoneller::gtPerson), P1->Code);
    EXPECT_EQ(P->Find_By_Display_Name("Ali Veli", TPersoneller::gtFolder), 0);
    EXPECT_EQ(P->Find_By_Display_Name("Org a", TPersoneller::gtOrganizasyon), OrgA->Code);

    P1->Code_Access_Groups = 123;
    ASSERT_TRUE(P->Save_Person(P1, true));
    EXPECT_EQ(P->Access_Group_Of_Person(P1->Code), 123);
    // 0 stands for a person without a group as well as for a code that finds no person.
    EXPECT_EQ(P->Access_Group_Of_Person(P2->Code), 0);
    EXPECT_EQ(P->Access_Group_Of_Person(0), 0);
    EXPECT_EQ(P->Access_Group_Of_Person(99), 0);
}

TEST_P(TPersonellerTest, DoorListsEmptyPerGroupAndLoadBack)
{
    // Two persons in different places of the tree share group 5, so the later call has to reach
    // both.
    for (TNode* n : {P1, P3}) {
        n->Code_Access_Groups = 5;
        auto* d = n->Access_Door_List.Add();
        d->Code = 900;
        d->Info.Daily_Access_Number = 4;
        ASSERT_TRUE(P->Save_Person(n, true));
    }
    P->Load_Tree(nullptr, 0);
    TNode* p1 = Find(P->Root, "Ali Veli");
    ASSERT_EQ(p1->Access_Door_List.Count(), 1);
    EXPECT_EQ(p1->Access_Door_List[0]->Info.Daily_Access_Number, 4);

    // The list is emptied in memory alone. Load_Access_Doors reads it again from the database into
    // the nodes that are already there, so p1 stays valid.
    p1->Access_Door_List.Clear();
    P->Load_Access_Doors(&P->Root);
    ASSERT_EQ(p1->Access_Door_List.Count(), 1);
    EXPECT_EQ(p1->Access_Door_List[0]->Code, 900);

    EXPECT_TRUE(P->Update_Group_Access_Doors(5));
    // No person belongs to group 6, so there is no row to change and the call returns false.
    EXPECT_FALSE(P->Update_Group_Access_Doors(6));
    // The call for group 5 is judged by the stored lists, so the tree is loaded again before
    // looking.
    P->Load_Tree(nullptr, 0);
    EXPECT_EQ(Find(P->Root, "Ali Veli")->Access_Door_List.Count(), 0);
    EXPECT_EQ(Find(P->Root, "Can Demir")->Access_Door_List.Count(), 0);
}

TEST_P(TPersonellerTest, VehiclesOfAGroup)
{
    std::vector<int64_t> codes;
    for (int i = 1; i <= 7; ++i) {
        TCar c;
        c.Code_Persons = V1->Code;
        // The blanks around the plate are there to be cut; it reads "34 AB 1" after the load.
        c.Plaka_No = QString(" 34 AB %1 ").arg(i);
        c.Kart_No = 1000 + i;
        c.Kisi_Adi = "Sürücü";
        ASSERT_TRUE(P->Insert_Car(&c));
        EXPECT_GT(c.Sicil_No, 0);
        codes.push_back(c.Code);
    }
    EXPECT_EQ(std::set<int64_t>(codes.begin(), codes.end()).size(), 7u);
    // The code is kept, as V1 itself is replaced by the load below.
    const int64_t group = V1->Code;
    // The count comes to all seven vehicles, while the load gives the node just the first five.
    // The length of the loaded list is therefore not the number of vehicles.
    EXPECT_EQ(P->Car_Count(group), 7);
    P->Load_Tree(nullptr, 0);
    TNode* v1 = Find(P->Root, "V1");
    ASSERT_EQ(v1->Cars.Count(), 5);
    EXPECT_EQ(v1->Cars[0]->Plaka_No, "34 AB 1");
    EXPECT_EQ(v1->Cars[4]->Kart_No, 1005);
    // Find_Card returns a position: card 1003 belongs to the third vehicle, at index 2.
    EXPECT_EQ(v1->Cars.Find_Card(1003), 2);
    // Card 1007 is stored, but its vehicle is not among the five loaded, so -1 does not mean that
    // the card is free.
    EXPECT_EQ(v1->Cars.Find_Card(1007), -1);

    // a new user name reaches the vehicle's passages; the delete takes them away
    TCar* car = v1->Cars[1];
    Log(0, car->Code, "Sürücü");
    Log(0, car->Code, "Sürücü");
    car->Kisi_Adi = "Yeni Sürücü";
    ASSERT_TRUE(P->Update_Car(car));
    // Both passages must carry the new name, as the update rewrites them along with the vehicle.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Person_Name_Car = 'Yeni Sürücü' AND Code_Cars = %1")
                         .arg(car->Code)),
              2);
    ASSERT_TRUE(P->Delete_Car(car));
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Cars = %1").arg(car->Code)), 0);
    EXPECT_EQ(P->Car_Count(group), 6);
    // an update that finds no row leaves the passages alone
    Log(0, car->Code, "Eski");
    // The object outlives its deleted row. Its update must fail without touching the passage that
    // was logged in the meantime.
    EXPECT_FALSE(P->Update_Car(car));
    EXPECT_EQ(Text(QString("SELECT Person_Name_Car FROM Logs WHERE Code_Cars = %1").arg(car->Code)), "Eski");
}

TEST_P(TPersonellerTest, PicturesOfPersonsAndVehicles)
{
    // The two sizes and colours tell the pictures apart when they are read back.
    TBitmap small(16, 12), big(64, 48);
    small.Canvas().fill(Qt::red);
    big.Canvas().fill(Qt::blue);
    std::unique_ptr<TBitmap> s, b;

    EXPECT_FALSE(P->Load_Person_Pictures(P1->Code, s, b, true));
    // With nothing stored the call returns false but still hands back two bitmaps, which are
    // empty.
    ASSERT_TRUE(s && b);
    EXPECT_TRUE(s->Empty());

    ASSERT_TRUE(P->Save_Person_Pictures(&small, &big, P1->Code));
    // The second save swaps the pictures, so the widths read below show that it replaced the
    // first. There must still be one row for the person.
    ASSERT_TRUE(P->Save_Person_Pictures(&big, &small, P1->Code));
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Person_Images WHERE Code_Persons = %1").arg(P1->Code)), 1);
    // stored as JPEG: the kind byte, then the JPEG signature
    auto q = DB().CreateQuery(QString("SELECT Person_Picture FROM Person_Images WHERE Code_Persons = %1").arg(P1->Code),
                              false, ctOpenForwardOnly);
    q->Open();
    // Byte 0 is the kind, so the JPEG start FF D8 is expected at index 1 and 2.
    const TBytes stored = q->FieldByName("Person_Picture").AsBytes();
    tarnDB::DestroyDataSet(q);
    ASSERT_GT(stored.size(), 3u);
    EXPECT_EQ(stored[1], 0xFF);
    EXPECT_EQ(stored[2], 0xD8);

    ASSERT_TRUE(P->Load_Person_Pictures(P1->Code, s, b, true));
    EXPECT_EQ(s->Width(), 64);
    EXPECT_EQ(b->Width(), 16);
    ASSERT_TRUE(P->Load_Person_Pictures(P1->Code, s, b, false));
    // The last argument decides whether the big picture is read. Without it the bitmap from the
    // call before must be emptied, or a picture from that earlier load would remain.
    EXPECT_TRUE(b->Empty());
    EXPECT_TRUE(P->Delete_Person_Pictures(P1->Code));
    EXPECT_FALSE(P->Load_Person_Pictures(P1->Code, s, b, true));

    TCar car;
    car.Code_Persons = V1->Code;
    ASSERT_TRUE(P->Insert_Car(&car));
    // a vehicle without pictures: NULL and empty read the same
    EXPECT_FALSE(P->Load_Car_Pictures(car.Code, s, b, false));
    ASSERT_TRUE(P->Save_Car_Pictures(&small, &big, car.Code));
    ASSERT_TRUE(P->Load_Car_Pictures(car.Code, s, b, true));
    EXPECT_EQ(s->Width(), 16);
    EXPECT_EQ(b->Height(), 48);
    // JPEG does not keep colours exactly, so the red value may differ a little.
    EXPECT_NEAR(qRed(s->Image().pixel(5, 5)), 255, 3);
    ASSERT_TRUE(P->Clear_Car_Picture(car.Code));
    // Clear_Car_Picture removes the small picture. The result is false here because the big one
    // was not asked for, and true in the next call, which finds it.
    EXPECT_FALSE(P->Load_Car_Pictures(car.Code, s, b, false));
    EXPECT_TRUE(P->Load_Car_Pictures(car.Code, s, b, true)); // the big one is kept
    EXPECT_FALSE(P->Load_Car_Pictures(-3, s, b, true));
    // No vehicle has this code, so saving and clearing must report failure and not a silent
    // success.
    EXPECT_FALSE(P->Save_Car_Pictures(&small, &big, -3));
    EXPECT_FALSE(P->Clear_Car_Picture(-3));
}

// Instantiates the tests above with their database parameters; googletest would otherwise have
// nothing to run them with.
PORTAVO_DB_TEST_SUITE(TPersonellerTest);
