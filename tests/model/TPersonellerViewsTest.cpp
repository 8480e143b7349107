/*
 * Checks how a stored person tree reaches tree views and lists, and how access group membership is
 * shown and changed. Each database test starts from the same nine nodes, saved through one
 * TPersoneller and loaded into a second one, so what the tests see has passed through the table.
 * Fill_Tree links nodes and view items, and the later marking and branch calls work on those
 * items, so a view must be filled first. The write tests compare three places: the node in memory,
 * its picture in the view and its row in Persons. The last test makes one row refuse its update
 * and expects all three to stay as they were.
 */
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnTreeView.h"
#include "core/TStringList.h"
#include "model/TModelSQL.h"
#include "model/TPersoneller.h"
#include "tests/model/ModelDbTest.h"
#include "tests/model/ViewsTest.h"
#include "tests/support/TTestWindow.h"

using TNode = TPersoneller::TPersonel;
using TNodeList = TPersoneller::TPersonelListesi;
using namespace ViewsTest;

// A person tree, stored and read back:
//   Org A          folder F1 (Ali Veli: group 12, card 1 above 2^32; Ayşe Kaya: group 12,
//                  no card), Can Demir (no group, card 7), V1 (group 12), V2 (no group)
//   Org B          Deniz Ak (group 34, card 2 only)
class TPersonellerViewsTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
        // tested here before the database is used. P then stays null, which TearDown's reset
        // accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        TPersoneller stored(&DB());
        // Saves one node and returns it, so that it can be the parent of the next. A person's name
        // is split at the first space: "Ali Veli" gives Ad "Ali" and Soyad "Veli". The check is an
        // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
        auto add = [&](TNode* Parent, uint8_t Type, const QString& Name, int64_t Group, int64_t Card1 = 0,
                       int64_t Card2 = 0) {
            TNode* n = nullptr;
            stored.Add_Node(Parent, n, nullptr);
            n->Group_Type = Type;
            n->Display_Name = Name;
            n->Code_Access_Groups = Group;
            n->Kart_No1 = Card1;
            n->Kart_No2 = Card2;
            if (Type == TPersoneller::gtPerson) {
                n->Ad = Name.section(' ', 0, 0);
                n->Soyad = Name.section(' ', 1);
            }
            EXPECT_TRUE(stored.Save_Person(n, true)) << Name.toStdString();
            return n;
        };
        TNode* a = add(nullptr, TPersoneller::gtOrganizasyon, "Org A", 0);
        TNode* f1 = add(a, TPersoneller::gtFolder, "F1", 0);
        add(f1, TPersoneller::gtPerson, "Ali Veli", 12, 5000000001LL);
        add(f1, TPersoneller::gtPerson, "Ayşe Kaya", 12);
        add(a, TPersoneller::gtPerson, "Can Demir", 0, 7);
        add(a, TPersoneller::gtVehicleGroup, "V1", 12);
        add(a, TPersoneller::gtVehicleGroup, "V2", 0);
        TNode* b = add(nullptr, TPersoneller::gtOrganizasyon, "Org B", 0);
        add(b, TPersoneller::gtPerson, "Deniz Ak", 34, 0, 9);
        // A fresh instance, so the nodes come from the rows and not from the objects just saved.
        // Pointers from add belong to the other instance and are not kept.
        P = std::make_unique<TPersoneller>(&DB());
        P->Load_Tree(nullptr, 0);
    }

    void TearDown() override
    {
        // P was built on the fixture's database, so it goes before the fixture closes down.
        P.reset();
        DbFixture::TearDown();
    }

    // Depth first, a node before its children; a null list means the root. The first match wins,
    // so names must be unique in the tree. Most callers use the result unchecked, so a misspelt
    // name ends in a null dereference, not a failed expectation.
    TNode* Find(const QString& Name, const TNodeList* L = nullptr)
    {
        for (TNode* n : L ? *L : P->Root) {
            if (n->Display_Name == Name)
                return n;
            if (TNode* f = Find(Name, &n->Children))
                return f;
        }
        return nullptr;
    }

    // Name:picture, with "-" for a disabled node, in index order.
    static QStringList Pictures(const TTarnTreeView& Tree)
    {
        QStringList l;
        Tree.Items().ForEach([&](TTreeNode* t) {
            l << t->Text + ":" + QString::number(t->ImageIndex) + (t->Enabled() ? "" : "-");
        });
        return l;
    }

    // Takes the code from the node in memory but the group from the table, so a change made only
    // in memory shows up as a difference.
    int64_t Group_In_Table(const QString& Name)
    {
        return Scalar("SELECT Code_Access_Groups FROM Persons WHERE Code = " + QString::number(Find(Name)->Code));
    }

    std::unique_ptr<TPersoneller> P;
};

TEST_P(TPersonellerViewsTest, PicturesByKindGroupAndCards)
{
    // Kind 9 is none of the known ones and falls back to picture 0.
    for (auto [type, image] : std::vector<std::pair<uint8_t, int>>{{0, 0}, {1, 3}, {2, 11}, {3, 12}, {9, 0}}) {
        TTarnTreeView tree;
        TTreeNode* t = tree.AddObject(nullptr, "x", nullptr);
        // Set beforehand so that the -1 expected below proves the call clears it.
        t->StateIndex = 4;
        TPersoneller::Set_Node_Image(t, type);
        EXPECT_EQ(std::vector<int>({t->ImageIndex, t->SelectedIndex, t->ExpandedImageIndex, t->StateIndex}),
                  std::vector<int>({image, image, image, -1}))
            << int(type);
    }
    // The card number does not fit in 32 bits, so a narrowing on the way to the table or back
    // would change it.
    EXPECT_EQ(Find("Ali Veli")->Kart_No1, 5000000001LL);
    TTarnTreeView tree;
    P->Fill_Tree(&tree, {}, nullptr, -1);
    // With -1 no group is looked at, and the picture tells whether a node is complete. A person
    // needs a group and either card for 11: Ayşe has no card and Can no group, so both get 70,
    // while Deniz passes with the second card alone. A vehicle group needs only the group: V1 gets
    // 12, V2 gets 71.
    EXPECT_EQ(Pictures(tree), QStringList({"Org A:0", "F1:3", "Ali Veli:11", "Ayşe Kaya:70", "Can Demir:70", "V1:12",
                                           "V2:71", "Org B:0", "Deniz Ak:11"}));
    EXPECT_EQ(Find("V2")->Tree_Node->Data, Find("V2"));
}

TEST_P(TPersonellerViewsTest, FillTreeByKindsAndGroup)
{
    // persons only, into an empty view: all at the top
    TTarnTreeView persons;
    P->Fill_Tree(&persons, {TPersoneller::gtPerson}, nullptr, -1);
    EXPECT_EQ(Shape(persons), QStringList({"Ali Veli", "Ayşe Kaya", "Can Demir", "Deniz Ak"}));

    // a group looked at: its members 5, the other persons and vehicle groups 4
    TTarnTreeView marked;
    P->Fill_Tree(&marked, {}, nullptr, 12);
    EXPECT_EQ(Pictures(marked), QStringList({"Org A:0", "F1:3", "Ali Veli:5", "Ayşe Kaya:5", "Can Demir:4", "V1:5",
                                            "V2:4", "Org B:0", "Deniz Ak:4"}));
    TTarnTreeView none;
    P->Fill_Tree(&none, {}, nullptr, 0);
    // Can Demir and V2 hold group code 0, yet looking at group 0 must not mark them as members.
    EXPECT_EQ(Pictures(none).filter(":5"), QStringList());

    // organisations and persons: the folder's persons go under the organisation
    TTarnTreeView noFolders;
    P->Fill_Tree(&noFolders, {TPersoneller::gtOrganizasyon, TPersoneller::gtPerson}, nullptr, -1);
    EXPECT_EQ(Shape(noFolders),
              QStringList({"Org A", "  Ali Veli", "  Ayşe Kaya", "  Can Demir", "Org B", "  Deniz Ak"}));

    // a view that holds nodes: under its last organisation or folder
    TTarnTreeView more;
    TTreeNode* org = more.AddObject(nullptr, "Org B", Find("Org B"));
    more.AddObject(org, "Deniz Ak", Find("Deniz Ak"));
    // The view's last node is a person, which cannot be a parent here, so the new nodes go beside
    // it under Org B, although F1 belongs to Org A.
    P->Fill_Tree(&more, {}, &Find("F1")->Children, -1);
    EXPECT_EQ(Shape(more), QStringList({"Org B", "  Deniz Ak", "  Ali Veli", "  Ayşe Kaya"}));
}

TEST_P(TPersonellerViewsTest, FillListNamesOrCopies)
{
    TStringList names;
    names.Add("önceki");
    P->Fill_List(&names, {TPersoneller::gtPerson, TPersoneller::gtVehicleGroup}, &Find("Org A")->Children);
    // The names are appended after what the list held, and F1's persons come before Can Demir
    // because the walk goes down each branch first.
    EXPECT_EQ(names.Texts(), QStringList({"önceki", "Ali Veli", "Ayşe Kaya", "Can Demir", "V1", "V2"}));
    EXPECT_EQ(names.Objects(3), Find("Can Demir"));
    P->Fill_List(&names, {}, nullptr);
    EXPECT_EQ(names.Count(), 6); // an empty set of kinds names nothing
    TNodeList copies;
    P->Fill_List(&copies, {}, nullptr);
    EXPECT_EQ(copies.Count(), 9); // but copies every kind
}

TEST_P(TPersonellerViewsTest, MarkingMembersOfAGroupThenOfNone)
{
    // Declared before the window so that it is destroyed after it: the tree, a child of the
    // window, holds a pointer to this image list.
    TFormResourcesImage pictures;
    TTestWindow window(QSize(280, 260));
    auto* tree = new TTarnTreeView(&window);
    tree->resize(window.size());
    tree->SetImages(&pictures.ImageList_40x24);
    P->Fill_Tree(tree, {}, nullptr, -1);
    tree->Items().ForEach([](TTreeNode* t) { t->Expand(false); });

    TPersoneller::Mark_Access_Group_Members(tree->Items(), 12);
    // Persons show 5 as members, 4 without a group and 6, disabled, when they belong to another
    // group. Vehicle groups use 8, 7 and 9 in the same way.
    EXPECT_EQ(Pictures(*tree), QStringList({"Org A:0", "F1:2", "Ali Veli:5", "Ayşe Kaya:5", "Can Demir:4", "V1:8",
                                            "V2:7", "Org B:0", "Deniz Ak:6-"}));
    ASSERT_TRUE(window.ShowActive());
    EXPECT_FALSE(TTestWindow::SavePng(&window, "TPersoneller_MarkedTree").isEmpty());

    TPersoneller::Mark_Access_Group_Members(tree->Items(), -1);
    // No node has group -1, so each person or vehicle group with a group counts as another group's
    // and is disabled; Can Demir and V2, without one, stay enabled.
    EXPECT_EQ(Pictures(*tree), QStringList({"Org A:0", "F1:2", "Ali Veli:6-", "Ayşe Kaya:6-", "Can Demir:4", "V1:9-",
                                            "V2:7", "Org B:0", "Deniz Ak:6-"}));
}

TEST_P(TPersonellerViewsTest, BranchGetsAndLosesTheGroupInTableAndView)
{
    TTarnTreeView tree;
    P->Fill_Tree(&tree, {}, nullptr, -1);
    TPersoneller::Mark_Access_Group_Members(tree.Items(), 12);
    ASSERT_TRUE(P->Set_Access_Group_Of_Branch(tree.Items(), Find("Org A")->Tree_Node, true, 55));
    // Org A goes from 0 to 1 and F1 from 2 to 3 as the branch gets the group; Deniz Ak lies
    // outside the branch and stays disabled.
    EXPECT_EQ(Pictures(tree), QStringList({"Org A:1", "F1:3", "Ali Veli:5", "Ayşe Kaya:5", "Can Demir:5", "V1:8",
                                           "V2:8", "Org B:0", "Deniz Ak:6-"}));
    for (const char* name : {"Ali Veli", "Can Demir", "V2"}) {
        EXPECT_EQ(Find(name)->Code_Access_Groups, 55) << name;
        EXPECT_EQ(Group_In_Table(name), 55) << name;
    }
    EXPECT_EQ(Find("F1")->Code_Access_Groups, 55);
    EXPECT_EQ(Group_In_Table("F1"), 0); // only persons and vehicle groups are written
    EXPECT_EQ(Group_In_Table("Deniz Ak"), 34);

    // giving code 0 is a take
    ASSERT_TRUE(P->Set_Access_Group_Of_Branch(tree.Items(), Find("F1")->Tree_Node, true, 0));
    // Only F1's own branch loses the group: Org A keeps 1 and Can Demir keeps 5.
    EXPECT_EQ(Pictures(tree).mid(0, 5), QStringList({"Org A:1", "F1:2", "Ali Veli:4", "Ayşe Kaya:4", "Can Demir:5"}));
    EXPECT_EQ(Find("Ali Veli")->Code_Access_Groups, 0);
    EXPECT_EQ(Group_In_Table("Ali Veli"), 0);
    EXPECT_EQ(Group_In_Table("Can Demir"), 55);

    // a person alone, from another group: enabled again
    ASSERT_TRUE(P->Set_Access_Group_Of_Branch(tree.Items(), Find("Deniz Ak")->Tree_Node, true, 55));
    EXPECT_EQ(Pictures(tree).last(), "Deniz Ak:5");
    EXPECT_EQ(Group_In_Table("Deniz Ak"), 55);
    EXPECT_EQ(Group_In_Table("Org B"), 0);
    EXPECT_FALSE(P->Set_Access_Group_Of_Branch(tree.Items(), nullptr, true, 55));
}

TEST_P(TPersonellerViewsTest, LargeBranchInStatementsOfAThousand)
{
    std::vector<int64_t> codes(2500);
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = 5000000000LL + int64_t(i);
    // 2500 codes cut at 1000 give lists of 1000, 1000 and 500. The codes count from 0, so the last
    // one ends in 2499.
    const std::vector<QString> lists = TModelSQL::Code_Lists(codes, 1000);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].count(u',') + 1, 1000);
    EXPECT_EQ(lists[2].count(u',') + 1, 500);
    EXPECT_TRUE(lists[2].endsWith("5000002499"));
    // No codes give no list at all, not one empty list.
    EXPECT_TRUE(TModelSQL::Code_Lists({}, 1000).empty());

    const QString series = IsPostgres() ? "SELECT g FROM generate_series(1, 2500) AS g"
                                        : "WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < "
                                          "2500) SELECT g FROM c";
    Exec("INSERT INTO Persons (Code, Code_Parent, Code_Access_Groups, Deleted, Item_No, Group_Type, Display_Name) "
         "VALUES (900, 0, 0, 0, 9, 0, 'Büyük')");
    Exec("INSERT INTO Persons (Code, Code_Parent, Code_Access_Groups, Deleted, Item_No, Group_Type, Display_Name) "
         "SELECT 5000000000 + g, 900, 0, 0, g, 2, 'Kişi ' || g FROM (" + series + ") AS r");
    // The rows were inserted past the model, so the tree has to be loaded again before Find can
    // see them.
    P->Load_Tree(nullptr, 0);
    TTarnTreeView tree;
    P->Fill_Tree(&tree, {}, nullptr, -1);
    TNode* org = Find("Büyük");
    // Fatal on a mismatch, because children 0 and 2499 are indexed below.
    ASSERT_EQ(org->Children.Count(), 2500);
    ASSERT_TRUE(P->Set_Access_Group_Of_Branch(tree.Items(), org->Tree_Node, true, 77));
    // Exactly 2500 also shows that the organisation's own row was not written.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons WHERE Code_Access_Groups = 77"), 2500);
    EXPECT_EQ(org->Children[2499]->Code_Access_Groups, 77);
    ASSERT_TRUE(P->Set_Access_Group_Of_Branch(tree.Items(), org->Tree_Node, false, 77));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons WHERE Code_Access_Groups = 77"), 0);
    EXPECT_EQ(org->Children[0]->Tree_Node->ImageIndex, 4);
}

TEST_P(TPersonellerViewsTest, FailedWriteChangesNothing)
{
    TTarnTreeView tree;
    P->Fill_Tree(&tree, {}, nullptr, -1);
    const QStringList before = Pictures(tree);
    // one row of the branch cannot be written
    const QString last = QString::number(Find("V2")->Code);
    // Either trigger aborts the update of V2's row alone. The other rows of Org A's branch remain
    // writable, so a write that kept part of its work would be noticed.
    if (IsPostgres()) {
        Exec("CREATE FUNCTION kilit() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kilitli'; END $$ LANGUAGE plpgsql");
        Exec("CREATE TRIGGER kilit BEFORE UPDATE ON Persons FOR EACH ROW WHEN (OLD.Code = " + last +
             ") EXECUTE FUNCTION kilit()");
    } else {
        Exec("CREATE TRIGGER kilit BEFORE UPDATE ON Persons WHEN OLD.Code = " + last +
             " BEGIN SELECT RAISE(ABORT, 'kilitli'); END");
    }
    EXPECT_FALSE(P->Set_Access_Group_Of_Branch(tree.Items(), Find("Org A")->Tree_Node, true, 55));
    // Nodes and pictures may change only once the whole write has succeeded.
    EXPECT_EQ(Pictures(tree), before);
    EXPECT_EQ(Find("Ali Veli")->Code_Access_Groups, 12);
    EXPECT_EQ(Find("Can Demir")->Code_Access_Groups, 0);
    // Ali Veli's row could be updated by itself; still holding 12 shows that nothing of the failed
    // write was kept.
    EXPECT_EQ(Group_In_Table("Ali Veli"), 12);
    EXPECT_EQ(Group_In_Table("Can Demir"), 0);
}

PORTAVO_DB_TEST_SUITE(TPersonellerViewsTest);
