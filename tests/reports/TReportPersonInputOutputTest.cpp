/*
 * Checks the person list of the passage report from the inside out: the sorted code index and its
 * search, adding and clearing persons, the numbered passage texts, and then a load from a seeded
 * database. The first three tests work in memory; the last runs on both engines through DbFixture.
 * It loads persons before passages, because a passage attaches only to a person already in the
 * list.
 */
#include "core/TADOQueryRS.h"
#include "core/tarnDB.h"
#include "reports/TReportPersonInputOutput.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ReportSeed.h"

#include <gtest/gtest.h>

namespace {

// Reads the codes in index order, so a single comparison checks order, content and the absence of
// duplicates.
std::vector<int64_t> Codes(const TReportPersonInputOutput::TPersonIndexList& Index)
{
    std::vector<int64_t> out;
    for (int i = 0; i < Index.Count(); ++i)
        out.push_back(Index[i]->Code);
    return out;
}

} // namespace

TEST(ReportPersonIndexTest, FindPosition)
{
    TReportPersonInputOutput list;
    // No case expects 99, so a search that leaves the position untouched fails.
    int64_t position = 99;
    EXPECT_EQ(list.Index_List.Find_Position(5, position), 2);
    EXPECT_EQ(position, -1);
    for (int64_t code : {10, 20, 30, 40, 50, 60, 70})
        list.Add_Person(code);
    struct
    {
        int64_t Code;
        // 0 is a hit at Position; 1 is a miss, with Position the entry the code would go in front
        // of; 2 comes with -1 for a code of 0 or below or one past the last. So 35, between 30 at
        // 2 and 40 at 3, gives 1 and 3.
        uint8_t Answer;
        int64_t Position;
    } const cases[] = {
        {0, 2, -1},  {-3, 2, -1}, {5, 1, 0},  {10, 0, 0},  {15, 1, 1},  {20, 0, 1}, {25, 1, 2}, {30, 0, 2},
        {35, 1, 3},  {40, 0, 3},  {45, 1, 4}, {50, 0, 4},  {55, 1, 5},  {60, 0, 5}, {65, 1, 6}, {70, 0, 6},
        {71, 2, -1},
    };
    for (const auto& c : cases) {
        position = 99;
        EXPECT_EQ(list.Index_List.Find_Position(c.Code, position), c.Answer) << c.Code;
        EXPECT_EQ(position, c.Position) << c.Code;
    }
    // every size, every gap: the position is where the code keeps the order
    for (int n = 1; n <= 9; ++n) {
        TReportPersonInputOutput l;
        for (int i = 0; i < n; ++i)
            l.Add_Person(10 * (i + 1));
        // Goes 5 past the last code: for n = 3 the codes 1 to 35 take in the hits 10, 20 and 30,
        // the gaps before them, and 31 to 35 beyond the end.
        for (int64_t code = 1; code <= 10 * n + 5; ++code) {
            const uint8_t answer = l.Index_List.Find_Position(code, position);
            if (code % 10 == 0) {
                EXPECT_EQ(answer, 0);
                EXPECT_EQ(position, code / 10 - 1);
            } else if (code > 10 * n) {
                EXPECT_EQ(answer, 2);
            } else {
                EXPECT_EQ(answer, 1);
                // The whole division counts the smaller codes: 25 / 10 = 2, as 10 and 20 come
                // before it.
                EXPECT_EQ(position, code / 10) << n << " " << code;
            }
        }
    }
}

TEST(ReportPersonIndexTest, AddIndexKeepsOrderAndFirstPerson)
{
    TReportPersonInputOutput list;
    TReportPerson* first = list.Add_Person(30);
    list.Add_Person(10);
    list.Add_Person(50);
    list.Add_Person(20);
    list.Add_Person(40);
    // The repeated code adds a sixth person but no sixth index entry, and a lookup keeps giving
    // the first.
    TReportPerson* second = list.Add_Person(30);
    EXPECT_EQ(Codes(list.Index_List), (std::vector<int64_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Find_Person(30), first);
    EXPECT_NE(first, second);
    // Adding a code that is already indexed returns the existing entry, still tied to the first
    // person; a negative code gives null.
    EXPECT_EQ(list.Index_List.Add_Index(second, 30)->Person, first);
    EXPECT_EQ(list.Index_List.Add_Index(second, -1), nullptr);
    // a person of code 0 is listed but not indexed, and cannot be found
    TReportPerson* zero = list.Add_Person(0);
    EXPECT_EQ(zero->Code, 0);
    EXPECT_EQ(list.Index_List.Count(), 5);
    EXPECT_EQ(list.Find_Person(0), nullptr);
    EXPECT_EQ(list.Find_Person(35), nullptr);
    EXPECT_EQ(list.Find_Person(60), nullptr);

    TReportPerson::TPersonLog* log = first->Logs.Add_Log(100);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->Indeks, 100);
    EXPECT_EQ(first->Logs.Add_Log(-1), nullptr);
    EXPECT_EQ(first->Logs.Count(), 1);

    // Set by hand, as no passages are loaded here, to show that Clear empties list and index but
    // leaves this flag alone.
    list.Has_Logs = true;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Index_List.Count(), 0);
    EXPECT_TRUE(list.Has_Logs);
}

// A passage keeps its zone and plate as numbers: the same text one number, a null and an
// empty text number 0; the persons of a list read the list's texts.
TEST(ReportPersonIndexTest, PassageTextsHoldEachTextOnce)
{
    TPassageTexts texts;
    EXPECT_EQ(texts.Id(QString()), 0u);
    EXPECT_EQ(texts.Id(""), 0u);
    const TPassageTexts::TId bina = texts.Id("Bina");
    EXPECT_NE(bina, 0u);
    EXPECT_EQ(texts.Id("Bina"), bina);
    // Case counts: texts that differ only in it get different numbers.
    EXPECT_NE(texts.Id("bina"), bina);
    EXPECT_EQ(texts.Text(bina), "Bina");
    EXPECT_EQ(texts.Text(0), "");

    TReportPersonInputOutput list;
    TReportPerson* first = list.Add_Person(1);
    TReportPerson* second = list.Add_Person(2);
    const TPassageTexts::TId park = first->Logs.Text_Id("Otopark");
    // A number taken through one person holds for the other, since both use the texts of their
    // list.
    EXPECT_EQ(second->Logs.Text_Id("Otopark"), park);
    EXPECT_EQ(second->Logs.Text(park), "Otopark");
    // A person outside a list can still number texts and read them back.
    TReportPerson alone;
    EXPECT_EQ(alone.Logs.Text(0), "");
    EXPECT_EQ(alone.Logs.Text(alone.Logs.Text_Id("Lobi")), "Lobi");
}

// Gives the load test a suite name of its own, to be instantiated per engine.
class ReportPersonLoadTest : public DbFixture
{
};

TEST_P(ReportPersonLoadTest, PersonsThenTheirPassages)
{
    ReportSeed::Seed(DB());
    TReportPersonInputOutput list;
    auto q = DB().CreateQueryRS(ctOpenForwardOnly);
    // Descending order makes list and index differ: list[0] is 1004 while the index starts at
    // 1001. Leaving out 1002 gives the passage loads below a person to pass over.
    q->SQL.Add("SELECT Code, Code_Parent_Organizasyon, Display_Name, Organizasyon_Text, Ozel_Grup1_Text, "
               "Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text, Kart_No1, Kart_No2, Telefon1, Telefon2, Group_Type "
               "FROM Persons WHERE Group_Type = 2 AND Code <> 1002 ORDER BY Code DESC");
    q->Open();
    list.Add_Person(77); // cleared by the load
    list.Personelleri_Yukle(*q);
    tarnDB::DestroyDataSet(q);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->Code, 1004);
    EXPECT_EQ(Codes(list.Index_List), (std::vector<int64_t>{1001, 1003, 1004}));
    // This pointer is read again after both passage loads, so attaching passages must leave the
    // person objects where they are.
    const TReportPerson* ali = list.Find_Person(1001);
    ASSERT_NE(ali, nullptr);
    EXPECT_EQ(ali->Display_Name, "Ali Yılmaz");
    EXPECT_EQ(ali->Organizasyon_Text, "Merkez");
    EXPECT_EQ(ali->Code_Parent_Organizasyon, 100);
    EXPECT_EQ(ali->Ozel_Grup1_Text, "Muhasebe");
    EXPECT_EQ(ali->Kart_No2, ReportSeed::EmptyCard);
    EXPECT_EQ(ali->Telefon1, " 555 01"); // untrimmed; the engines drop trailing blanks
    EXPECT_EQ(list.Find_Person(1003)->Code_Parent_Organizasyon, 0);

    // passages of persons not listed (1002, 1005, 9999) attach nothing
    q = DB().CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add("SELECT Code_Persons, Indeks, Direction, Door_Group_Name, Plaka_No, Card_Id FROM Logs WHERE "
               "Code_Persons IN (1002, 1005, 9999) ORDER BY Code_Persons, Indeks");
    q->Open();
    list.Loglari_Bagla(*q);
    tarnDB::DestroyDataSet(q);
    // Rows that match no listed person leave the flag false; it turns true only with the next
    // load.
    EXPECT_FALSE(list.Has_Logs);

    q = DB().CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add("SELECT Code_Persons, Indeks, Direction, Door_Group_Name, Plaka_No, Card_Id FROM Logs "
               "ORDER BY Code_Persons, Indeks");
    q->Open();
    list.Loglari_Bagla(*q);
    tarnDB::DestroyDataSet(q);
    EXPECT_TRUE(list.Has_Logs);
    ASSERT_EQ(ali->Logs.Count(), 3);
    // The query sorts by Indeks within a person, so the first passage is the one with the lowest.
    EXPECT_EQ(ali->Logs[0]->Indeks, ReportSeed::Indeks(12, 0, 0, -1));
    EXPECT_EQ(ali->Logs[2]->Direction, 2);
    EXPECT_EQ(ali->Logs.Text(ali->Logs[2]->Door_Group_Name), "Bina");
    // each distinct zone and plate text is held once by the list: one number for the same text
    for (int64_t i = 0; i < list.Count(); ++i) {
        const TReportPerson::TPersonLogs& logs = list[i]->Logs;
        for (int k = 0; k < logs.Count(); ++k) {
            const QString zone = logs.Text(logs[k]->Door_Group_Name);
            // Compares two conditions: the text is "Bina" exactly when the number equals that of
            // ali's third passage. A second number for "Bina", or its number on another text,
            // fails.
            EXPECT_EQ(zone == "Bina", logs[k]->Door_Group_Name == ali->Logs[2]->Door_Group_Name) << zone.toStdString();
            EXPECT_EQ(zone.isEmpty(), logs[k]->Door_Group_Name == 0);
        }
    }
    EXPECT_EQ(ali->Logs[2]->Card_Id, 1111);
    EXPECT_EQ(list.Find_Person(1004)->Logs.Count(), 1);
    EXPECT_EQ(list.Find_Person(1003)->Logs.Count(), 1);
}

// TEST_P only defines the test; this line makes it run, once for each engine.
PORTAVO_DB_TEST_SUITE(ReportPersonLoadTest);
