// The person tree in a tree view: filling a view with 100 000 persons in 1 000 folders
// against adding the same captions under the same parents in a plain loop; and giving an
// access group to the whole branch against one UPDATE of the same rows, on SQLite and
// (when the test server variables are set) PostgreSQL.

#include "bench/BenchDatabase.h"
#include "controls/TTarnTreeView.h"
#include "model/TPersoneller.h"

#include <QApplication>
#include <memory>

namespace {

// memoryTree gives a folder kPersons / kFolders = 100 persons by integer division, so kPersons has
// to stay a multiple of kFolders. Otherwise the tree would hold fewer persons than
// SetItemsProcessed reports.
constexpr int kFolders = 1000;
constexpr int kPersons = 100000;

using TNode = TPersoneller::TPersonel;

// ---- filling a view (no database)

TPersoneller& memoryTree()
{
    // Built on the first call and shared by fillTree and fillPlain. Both call it ahead of their
    // timing loop, so the building is not measured and the two walk the very same nodes.
    static std::unique_ptr<TPersoneller> p;
    if (p)
        return *p;
    p = std::make_unique<TPersoneller>(nullptr);
    TNode* org = nullptr;
    p->Add_Node(nullptr, org, nullptr);
    org->Display_Name = "Org";
    for (int f = 0; f < kFolders; ++f) {
        TNode* folder = nullptr;
        p->Add_Node(org, folder, nullptr);
        folder->Group_Type = TPersoneller::gtFolder;
        folder->Display_Name = "Klasör " + QString::number(f);
        for (int i = 0; i < kPersons / kFolders; ++i) {
            TNode* n = nullptr;
            p->Add_Node(folder, n, nullptr);
            n->Group_Type = TPersoneller::gtPerson;
            // Unique across folders because i stays below 1000: person 5 of folder 2 becomes
            // "Ad2005".
            n->Display_Name = "Ad" + QString::number(f * 1000 + i) + " Soyad";
            n->Code_Access_Groups = i % 3;
            n->Kart_No1 = i % 2;
        }
    }
    return *p;
}

void fillTree(benchmark::State& state)
{
    TPersoneller& p = memoryTree();
    for (auto _ : state) {
        // Created inside the loop, so the view's construction and destruction are part of the
        // time, as they are in fillPlain.
        TTarnTreeView tree;
        p.Fill_Tree(&tree, {}, nullptr, -1);
        benchmark::DoNotOptimize(tree.Items().GetLastNode());
    }
    // Counts persons only; the 1 organisation and 1 000 folders that are also added stay out of
    // the rate.
    state.SetItemsProcessed(state.iterations() * kPersons);
}

// The same nodes, captions and data through the view's own adding, in one update.
void fillPlain(benchmark::State& state)
{
    TPersoneller& p = memoryTree();
    for (auto _ : state) {
        TTarnTreeView tree;
        tree.Items().BeginUpdate();
        // Three nested loops are enough because memoryTree builds exactly three levels:
        // organisation, folder, person. A deeper tree would need recursion here to stay comparable
        // with Fill_Tree.
        for (TNode* org : p.Root) {
            TTreeNode* o = tree.AddObject(nullptr, org->Display_Name, org);
            for (TNode* folder : org->Children) {
                TTreeNode* f = tree.AddObject(o, folder->Display_Name, folder);
                for (TNode* n : folder->Children)
                    tree.AddObject(f, n->Display_Name, n)->ImageIndex = 11;
            }
        }
        tree.Items().EndUpdate();
        benchmark::DoNotOptimize(tree.Items().GetLastNode());
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}

// ---- giving a branch an access group

struct TViewsDatabase : TBenchDatabase
{
    // Members are destroyed in reverse order and before the base, so Tree goes first, then
    // Persons, and last the base's Db, whose pointer Persons was given.
    std::unique_ptr<TPersoneller> Persons;
    std::unique_ptr<TTarnTreeView> Tree;
};

TViewsDatabase& database(TDBDialect::TEngine engine)
{
    return BenchDatabase<TViewsDatabase>(engine, [](TViewsDatabase& b, TDBDialect::TEngine e) {
        const QString cols = "(Code, Code_Parent, Code_Access_Groups, Deleted, Item_No, Group_Type, Display_Name)";
        b.Exec("INSERT INTO Persons " + cols + " VALUES (1, 0, 0, 0, 0, 0, 'Org')");
        // Folder codes are 100 + g and have to cover 101 to 1100, the parents that the persons'
        // statement below computes.
        b.Exec("INSERT INTO Persons " + cols + " SELECT 100 + g, 1, 0, 0, g, 1, 'Klasör ' || g FROM (" +
               TBenchDatabase::Series(e, kFolders) + ") AS r");
        // The remainder spreads the persons evenly over the folders: g = 2500 gives code 1002500
        // under parent 101 + 500 = 601.
        b.Exec("INSERT INTO Persons " + cols + " SELECT 1000000 + g, 101 + (g % " + QString::number(kFolders) +
               "), 0, 0, g, 2, 'Ad' || g || ' Soyad' FROM (" + TBenchDatabase::Series(e, kPersons) + ") AS r");
        // PostgreSQL's planner works from gathered statistics, which are stale right after a bulk
        // insert.
        if (e == TDBDialect::dePostgreSQL)
            b.Exec("ANALYZE Persons");
        b.Persons = std::make_unique<TPersoneller>(b.Db.get());
        // The nodes have to be loaded before Fill_Tree can put them into the view.
        b.Persons->Load_Tree(nullptr, 0);
        b.Tree = std::make_unique<TTarnTreeView>();
        b.Persons->Fill_Tree(b.Tree.get(), {}, nullptr, -1);
    });
}

void branchGroup(benchmark::State& state, TDBDialect::TEngine engine)
{
    TViewsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    // Org is the only root row, so its branch is the whole tree.
    TTreeNode* org = b.Tree->Items().GetFirstNode();
    // Incremented before use, so the passes write 2, 3, 4 and so on, and no pass repeats the value
    // of the one before.
    int64_t code = 1;
    for (auto _ : state)
        if (!b.Persons->Set_Access_Group_Of_Branch(b.Tree->Items(), org, true, ++code))
            state.SkipWithError("the branch was not written");
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void branchPlain(benchmark::State& state, TDBDialect::TEngine engine)
{
    TViewsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    int64_t code = 1;
    // The bound selects the persons by code alone: Org has code 1 and the folders end at 1100.
    for (auto _ : state)
        b.Exec(QString("UPDATE Persons SET Code_Access_Groups = %1 WHERE Code > 1000000").arg(++code));
    state.SetItemsProcessed(state.iterations() * kPersons);
}

} // namespace

BENCHMARK(fillTree)->Unit(benchmark::kMillisecond);
BENCHMARK(fillPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(branchGroup, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(branchPlain, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(branchGroup, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(branchPlain, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
