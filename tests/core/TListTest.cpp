/*
 * Checks a pointer list that owns its items: Delete, Clear and the destructor free them, while
 * Delete_NoFree, Extract, Set_Item and the reordering calls do not. Counted items log their
 * creation and destruction in static members, which the fixture resets before each test and checks
 * for leaks afterwards. A test that takes an item out of the list therefore has to delete it
 * itself.
 */
#include "core/TList.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts its lives and deaths; Failing ones throw from their destructor.
struct Counted
{
    static inline int Alive = 0;
    static inline int Freed = 0;
    static inline std::vector<int> FreedIds;

    Counted() : Id(++NextId) { ++Alive; }
    explicit Counted(int id) : Id(id) { ++Alive; }
    // Destructors are noexcept by default, and a throw from one would end the program;
    // noexcept(false) lets the list catch it.
    ~Counted() noexcept(false)
    {
        // The counters change before the throw, so a failing item is still logged as freed.
        --Alive;
        ++Freed;
        FreedIds.push_back(Id);
        if (Failing)
            throw std::runtime_error("destructor failed");
    }
    static void Reset()
    {
        Alive = Freed = 0;
        NextId = 100; // items made by the list count from 101
        FreedIds.clear();
    }

    int Id;
    bool Failing = false;
    static inline int NextId = 0;
};

using CountedList = TList<Counted>;

class TListTest : public ::testing::Test
{
protected:
    void SetUp() override { Counted::Reset(); }
    // Runs after the locals of the test body are gone, so a list declared there has already freed
    // its items.
    void TearDown() override { EXPECT_EQ(Counted::Alive, 0) << "an item leaked"; }
};

// The error message a call raises, or "" when it raises none.
template <class F>
QString listError(F f)
{
    try {
        f();
    } catch (const EListError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST_F(TListTest, OwnsAndFreesItsItems)
{
    {
        CountedList list;
        Counted* a = list.Add();
        int64_t i = -1;
        // This overload also reports the index of the new item through its argument.
        Counted* b = list.Add(i);
        EXPECT_EQ(i, 1);
        list.Add(new Counted(50));
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list[0], a);
        EXPECT_EQ(list.Items(1), b);
        EXPECT_EQ(Counted::Alive, 3);

        list.Delete(1);
        // The items behind the deleted one move down, so item 50 is now at index 1.
        EXPECT_EQ(Counted::FreedIds, std::vector<int>({102}));
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list[1]->Id, 50);
    }
    // The destructor frees the rest, first to last.
    EXPECT_EQ(Counted::FreedIds, std::vector<int>({102, 101, 50}));
}

TEST_F(TListTest, ClearSkipsNullSlotsAndSwallowsDestructorErrors)
{
    CountedList list;
    list.Add(new Counted(1));
    // A null slot is a valid entry that counts as an item; freeing skips it, so it leaves no trace
    // in FreedIds.
    list.Add(nullptr);
    list.Add(new Counted(3))->Failing = true;
    list.Add(new Counted(4));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Item 4 must be freed although the destructor of item 3 threw before it.
    EXPECT_EQ(Counted::FreedIds, std::vector<int>({1, 3, 4}));

    list.Add(new Counted(5))->Failing = true;
    list.Add(new Counted(6));
    list.Delete(0); // its destructor throws: counts as freed, list stays consistent
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Id, 6);
}

TEST_F(TListTest, ReleasingWithoutFreeing)
{
    CountedList list;
    Counted* a = list.Add();
    Counted* b = list.Add();
    list.Delete_NoFree(0);
    EXPECT_EQ(Counted::Freed, 0);
    EXPECT_EQ(a->Id, 101); // still valid
    EXPECT_EQ(list[0], b);
    // Ownership passed to the test with Delete_NoFree; without this delete the leak check would
    // fail.
    delete a;

    // Set_Item leaves the old item alive: the caller frees it.
    Counted* replacement = new Counted(9);
    list.Set_Item(0, replacement);
    // The one freed item is a, deleted above; b has left the list but is still alive.
    EXPECT_EQ(Counted::Freed, 1);
    EXPECT_EQ(list[0], replacement);
    delete b;

    Counted* c = list.Add();
    EXPECT_EQ(list.Extract(c), c);
    // The item was already extracted, and removing an absent item gives -1 instead of an error.
    EXPECT_EQ(list.Remove(c), -1);
    EXPECT_EQ(list.Count(), 1);
    delete c;
}

TEST_F(TListTest, InsertPositions)
{
    CountedList list;
    Counted* first = new Counted(1);
    // An empty list accepts a position beyond its end, whereas a filled one raises an error for a
    // position above its count.
    EXPECT_EQ(list.Insert(5, first), first); // empty list: appended at 0
    EXPECT_EQ(list.Find(first), 0);

    // A negative position puts the item at the front.
    Counted* neg = list.Insert(-3, new Counted(2));
    EXPECT_EQ(list[0], neg);

    list.Insert(2, new Counted(3)); // at the count: appended
    EXPECT_EQ(list[2]->Id, 3);

    int64_t i = -1;
    Counted* before = list.Insert(list[1], i); // before item 1
    EXPECT_EQ(i, 1);
    EXPECT_EQ(list[1], before);

    Counted stranger(99);
    // The reference item is not in the list, so the new item goes to the front. The list does not
    // take over the stranger, which lives on the stack.
    Counted* atZero = list.Insert(&stranger, i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(list[0], atZero);

    Counted* made = list.AddFirst(i);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(list[0], made);

    Counted* created = list.Insert_Create(1);
    EXPECT_EQ(list[1], created);

    std::vector<int> ids;
    for (Counted* c : list)
        ids.push_back(c->Id);
    // After the first three inserts the ids are 2, 1, 3. Then 101 goes before item 1, 102 and 103
    // each go to the front, and 104 goes to index 1.
    EXPECT_EQ(ids, std::vector<int>({103, 104, 102, 2, 101, 1, 3}));
}

TEST_F(TListTest, IndexErrors)
{
    CountedList list;
    list.Add();
    list.Add();
    EXPECT_EQ(listError([&] { list.Get_Item(2); }), "List index out of bounds (2)");
    EXPECT_EQ(listError([&] { list.Get_Item(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(listError([&] { list.Set_Item(5, nullptr); }), "List index out of bounds (5)");
    EXPECT_EQ(listError([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(listError([&] { list.Delete_NoFree(-2); }), "List index out of bounds (-2)");
    // Deleting is lenient only upwards: an index at or above the count does nothing, a negative
    // one raises an error.
    EXPECT_EQ(listError([&] { list.Delete(2); }), ""); // at the count: ignored
    EXPECT_EQ(listError([&] { list.Delete_NoFree(7); }), "");
    EXPECT_EQ(list.Count(), 2);

    // A failed insert of a new item creates nothing.
    EXPECT_EQ(listError([&] { list.Insert_Create(3); }), "List index out of bounds (3)");
    // The index is checked before the item is made, so nothing is left over to free.
    EXPECT_EQ(Counted::Alive, 2);
    Counted* loose = new Counted(10);
    EXPECT_EQ(listError([&] { list.Insert(3, loose); }), "List index out of bounds (3)");
    delete loose; // not taken over

    CountedList empty;
    EXPECT_EQ(listError([&] { empty.First(); }), "List index out of bounds (0)");
    // Last asks for the item at count minus one, hence -1 in the message.
    EXPECT_EQ(listError([&] { empty.Last(); }), "List index out of bounds (-1)");
}

TEST_F(TListTest, FindByIdentity)
{
    CountedList list;
    EXPECT_EQ(list.Find(nullptr), -1);
    Counted* a = list.Add();
    list.Add(nullptr);
    list.Add(nullptr);
    // With several null slots the first one is found.
    EXPECT_EQ(list.Find(nullptr), 1);
    Counted twin(a->Id);
    // The same id at another address is no match, because pointers are compared.
    EXPECT_EQ(list.Find(&twin), -1);
    EXPECT_EQ(list.IndexOf(a), 0);
}

TEST_F(TListTest, ReorderingFreesNothing)
{
    CountedList list;
    for (int id : {3, 1, 2})
        list.Add(new Counted(id));
    // Starting from 3, 1, 2, the exchange gives 2, 1, 3, and moving index 0 to 1 gives 1, 2, 3.
    list.Exchange(0, 2);
    list.Move(0, 1);
    std::vector<int> ids;
    for (Counted* c : list)
        ids.push_back(c->Id);
    EXPECT_EQ(ids, std::vector<int>({1, 2, 3}));
    // A negative result puts a first, so subtracting this way round sorts the ids downwards.
    list.Sort([](Counted* a, Counted* b) { return b->Id - a->Id; });
    EXPECT_EQ(list.First()->Id, 3);
    EXPECT_EQ(list.Last()->Id, 1);
    EXPECT_EQ(listError([&] { list.Move(0, 3); }), "List index out of bounds (3)");
    EXPECT_EQ(Counted::Freed, 0);
}

namespace {

// A subclass with fields of its own keeps the ownership rules.
struct TCountedGroup : TList<Counted>
{
    int Version = 100;
};

} // namespace

TEST_F(TListTest, SubclassKeepsOwnership)
{
    {
        TCountedGroup group;
        group.Add();
        group.Add();
    }
    // The subclass defines no destructor; that of the base list frees both items.
    EXPECT_EQ(Counted::Freed, 2);
}
