/*
 * Checks TDepartmanlar, which keeps named entries of four kinds and a title for each kind, first
 * against a database and then in memory. Renaming or deleting an entry must also reach the Persons
 * and Logs rows that hold its code, so those tests fill such rows and compare them afterwards. The
 * later tests use a fixed list without a database to find entries by name, fill controls with them
 * and read or set ticked codes.
 */
#include "controls/TListItems.h"
#include "controls/TTarnGrid.h"
#include "controls/TTreeNodes.h"
#include "controls/TTarnTreeView.h"
#include "controls/TWexoListView.h"
#include "core/TStringList.h"
#include "core/tarnDB.h"
#include "model/TDepartmanlar.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TTestWindow.h"

using TOzelGrup = TDepartmanlar::TOzelGrup;

class TDepartmanlarTest : public DbFixture
{
protected:
    void Exec(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }
    // Reads just the first record, as texts in field order; no record gives an empty list.
    QStringList Row(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->Open();
        QStringList out;
        if (!q->Eof())
            for (const QString& f : q->FieldNames())
                out << q->FieldValue(f).toString();
        tarnDB::DestroyDataSet(q);
        return out;
    }
    // The entry stays in d.Gruplar, so the pointer must not be used once that list is loaded
    // again. EXPECT is used because gtest's ASSERT macros do not compile in a function that
    // returns a value.
    TOzelGrup* Stored(TDepartmanlar& d, const QString& Name, uint8_t Kind)
    {
        TOzelGrup* g = d.Gruplar.Add();
        g->Grup_Adi = Name;
        g->Grup_Turu = Kind;
        EXPECT_TRUE(d.Save_Ozel_Grup(*g));
        return g;
    }
    // A person and a passage holding Code in all four groups with the texts "T1".."T4".
    void Holders(int64_t Code)
    {
        const QString cols = "Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4, "
                             "Ozel_Grup1_Text, Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text";
        // All four columns hold the same code, so a rewrite that ignored the kind would show up in
        // the wrong column.
        const QString vals = QString("%1, %1, %1, %1, 'T1', 'T2', 'T3', 'T4'").arg(Code);
        Exec("INSERT INTO Persons (Code, Group_Type, Deleted, " + cols + ") VALUES (1, 2, 0, " + vals + ")");
        Exec("INSERT INTO Logs (Event, Indeks, " + cols + ") VALUES (0, 1, " + vals + ")");
    }
    QString Groups(const QString& Table)
    {
        return Row("SELECT Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4, Ozel_Grup1_Text, "
                   "Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text FROM " + Table)
            .join('|');
    }
};

TEST_P(TDepartmanlarTest, TitlesInsertedOnceThenUpdated)
{
    TDepartmanlar d(&DB());
    EXPECT_EQ(d.Basliklar[0], "Özel Grup1");
    // Loading from the empty table replaces the built-in titles with blanks; Baslik falls back to
    // the defaults.
    d.Load_Basliklar();
    for (const QString& t : d.Basliklar)
        EXPECT_EQ(t, "");
    // a new database names no group: windows show the default titles
    EXPECT_EQ(d.Baslik(0), "Özel Grup1");
    EXPECT_EQ(d.Baslik(3), "Özel Grup4");
    d.Basliklar = {"Departman", "Bölüm", "Vardiya", "Servis"};
    ASSERT_TRUE(d.Save_Basliklar());
    // The second save must update the row of the first, and the outer blanks are dropped on the
    // way.
    d.Basliklar[3] = " Ulaşım ";
    ASSERT_TRUE(d.Save_Basliklar());
    EXPECT_EQ(Row("SELECT COUNT(*) AS N FROM Ozel_Grup_Basliklari"), QStringList{"1"});
    TDepartmanlar e(&DB());
    e.Load_Basliklar();
    EXPECT_EQ(e.Basliklar, (std::array<QString, 4>{"Departman", "Bölüm", "Vardiya", "Ulaşım"}));
    EXPECT_EQ(e.Baslik(1), "Bölüm");
    EXPECT_EQ(e.Baslik(4), "");
}

TEST_P(TDepartmanlarTest, EntriesLoadByNameAndABlankNameShowsTheCode)
{
    TDepartmanlar d(&DB());
    Stored(d, "Üretim", 0);
    Stored(d, "Arge", 1);
    TOzelGrup* blank = Stored(d, " \t", 3);
    // Taken before Load_Ozel_Gruplar, which refills the list that blank points into.
    const int64_t blankCode = blank->Code;
    EXPECT_GT(blankCode, 0);
    d.Load_Ozel_Gruplar();
    ASSERT_EQ(d.Gruplar.Count(), 3);
    // The order goes by the stored name, which is blank, so this entry comes before Arge although
    // its shown text starts with G.
    EXPECT_EQ(d.Gruplar[0]->Grup_Adi, "Grup-" + QString::number(blankCode));
    EXPECT_EQ(d.Gruplar[0]->Grup_Turu, 3);
    EXPECT_EQ(d.Gruplar[1]->Grup_Adi, "Arge");
    EXPECT_EQ(d.Gruplar[1]->Grup_Turu, 1);
    EXPECT_EQ(d.Gruplar[2]->Grup_Adi, "Üretim");
}

TEST_P(TDepartmanlarTest, RenameRewritesOnlyTheColumnsOfItsKind)
{
    TDepartmanlar d(&DB());
    TOzelGrup* g = Stored(d, "Vardiya A", 2);
    Holders(g->Code);
    g->Grup_Adi = "Vardiya B";
    ASSERT_TRUE(d.Save_Ozel_Grup(*g));
    const QString code = QString::number(g->Code);
    // Kind 2 belongs to the third column pair: its text changes and the other three stay, though
    // their codes match too.
    const QString expected = QStringList{code, code, code, code, "T1", "T2", "Vardiya B", "T4"}.join('|');
    EXPECT_EQ(Groups("Persons"), expected);
    EXPECT_EQ(Groups("Logs"), expected);

    // an entry whose row is gone updates nothing and rewrites nothing
    Exec("DELETE FROM Ozel_Gruplar");
    g->Grup_Adi = "Vardiya C";
    EXPECT_FALSE(d.Save_Ozel_Grup(*g));
    EXPECT_EQ(Groups("Persons"), expected);

    // a kind outside 0..3 is stored but rewrites nothing
    TOzelGrup* odd = Stored(d, "Tuhaf", 7);
    // Gives the person the entry's code, so that a wrong rewrite would have a row to hit.
    Exec(QString("UPDATE Persons SET Code_Ozel_Grup1 = %1").arg(odd->Code));
    odd->Grup_Adi = "Tuhaf 2";
    EXPECT_TRUE(d.Save_Ozel_Grup(*odd));
    EXPECT_EQ(Row("SELECT Ozel_Grup1_Text FROM Persons"), QStringList{"T1"});
}

TEST_P(TDepartmanlarTest, DeleteClearsTextAndCodeEverywhere)
{
    TDepartmanlar d(&DB());
    TOzelGrup* g = Stored(d, "Muhasebe", 0);
    TOzelGrup* other = Stored(d, "Satış", 0);
    Holders(g->Code);
    const QString code = QString::number(g->Code);
    d.Delete_Ozel_Grup(g);
    // Kind 0 sets the first pair to 0 and an empty text; the same code in the other three columns
    // stays.
    const QString expected = QStringList{"0", code, code, code, "", "T2", "T3", "T4"}.join('|');
    EXPECT_EQ(Groups("Persons"), expected);
    EXPECT_EQ(Groups("Logs"), expected);
    ASSERT_EQ(d.Gruplar.Count(), 1);
    EXPECT_EQ(d.Gruplar[0], other);
    EXPECT_EQ(Row("SELECT COUNT(*) AS N FROM Ozel_Gruplar"), QStringList{"1"});
}

TEST_P(TDepartmanlarTest, RefusedInsertLeavesCodeZero)
{
    DB();
    QString error;
    // Both triggers drop the row without raising an error, so Save_Ozel_Grup has to notice that
    // nothing was inserted.
    const QStringList s =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION f_skip() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER t_skip BEFORE INSERT ON Ozel_Gruplar FOR EACH ROW EXECUTE FUNCTION f_skip()"}
            : QStringList{"CREATE TRIGGER t_skip BEFORE INSERT ON Ozel_Gruplar BEGIN SELECT RAISE(IGNORE); END"};
    ASSERT_TRUE(Test->Raw(s, &error)) << error.toStdString();
    TDepartmanlar d(&DB());
    TOzelGrup g;
    g.Grup_Adi = "Yeni";
    EXPECT_FALSE(d.Save_Ozel_Grup(g));
    EXPECT_EQ(g.Code, 0);
}

PORTAVO_DB_TEST_SUITE(TDepartmanlarTest);

namespace {

// Entries of all four kinds, kept in memory only.
struct Entries
{
    TDepartmanlar D{nullptr};
    Entries()
    {
        // Codes run from 10 to 14, so code minus 10 is the index in Gruplar. One name appears
        // under kinds 0 and 1, and kind 3 has no entry; the lookups and fills below depend on
        // both.
        int64_t code = 10;
        for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, int>>{
                 {"Şükrü Usta", 0}, {"Muhasebe", 1}, {"Şükrü Usta", 1}, {"İnsan Kaynakları", 1}, {"Gece", 2}}) {
            TOzelGrup* g = D.Gruplar.Add();
            g->Code = code++;
            g->Grup_Adi = name;
            g->Grup_Turu = uint8_t(kind);
        }
    }
};

} // namespace

TEST(TDepartmanlarFindTest, MatchesAcrossBlanksCaseAndTurkishMarksWithinItsKind)
{
    Entries e;
    // The result is an index into Gruplar, not a code. Blanks, case and Turkish marks do not
    // count, so the same name gives 0 under kind 0 and 2 under kind 1.
    EXPECT_EQ(e.D.Find_Ozel_Grup(" sukru  USTA ", 0), 0);
    EXPECT_EQ(e.D.Find_Ozel_Grup("SUKRUUSTA", 1), 2);
    EXPECT_EQ(e.D.Find_Ozel_Grup("insan kaynaklari", 1), 3);
    EXPECT_EQ(e.D.Find_Ozel_Grup("Muhasebe", 0), -1);
    EXPECT_EQ(e.D.Find_Ozel_Grup("Gece", 3), -1);
    EXPECT_EQ(e.D.Find_Ozel_Grup("Gündüz", 2), -1);
}

TEST(TDepartmanlarFillTest, EveryTargetGetsTheEntriesOfItsKinds)
{
    Entries e;
    TStringList strings;
    strings.Add("eski");
    e.D.Fill_Control({1}, strings);
    // A string list gets a leading blank choice without an object; the grid, list view and tree
    // below get none.
    EXPECT_EQ(strings.Texts(), (QStringList{"", "Muhasebe", "Şükrü Usta", "İnsan Kaynakları"}));
    EXPECT_EQ(strings.Objects(0), nullptr);
    EXPECT_EQ(strings.ObjectAs<TOzelGrup>(1), e.D.Gruplar[1]);

    TTestWindow w;
    auto* grid = new TTarnGrid(&w);
    grid->SetColCount(2);
    grid->SetRowCount(6);
    grid->Loaded();
    grid->SetCells(1, 5, "eski");
    // The grid shrinks from 6 rows to a heading and two entries, which also drops the old text in
    // row 5.
    e.D.Fill_Control({0, 2}, *grid);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(1, 1), "Şükrü Usta");
    EXPECT_EQ(grid->Cells(1, 2), "Gece");
    EXPECT_EQ(grid->RowObjectAs<TOzelGrup>(2), e.D.Gruplar[4]);

    auto* view = new TWexoListView(&w);
    view->Add();
    e.D.Fill_Control({2, 3}, view->Items());
    ASSERT_EQ(view->Items().Count(), 1);
    // The name goes into the first sub-item and leaves the caption empty.
    EXPECT_EQ(view->Items()[0]->Caption, "");
    EXPECT_EQ(view->Items()[0]->SubItems, QStringList{"Gece"});
    EXPECT_EQ(view->Items()[0]->Data, e.D.Gruplar[4]);

    auto* tree = new TTarnTreeView(&w);
    e.D.Fill_Control({0, 1, 2, 3}, tree->Items());
    ASSERT_EQ(tree->Items().Count(), 5);
    EXPECT_EQ(tree->Items()[4]->Text, "Gece");
    EXPECT_EQ(tree->Items()[4]->Data, e.D.Gruplar[4]);
    EXPECT_EQ(tree->Items()[4]->Parent(), nullptr);
}

TEST(TDepartmanlarFillTest, CheckedCodes)
{
    Entries e;
    TTestWindow w;
    auto* view = new TWexoListView(&w);
    e.D.Fill_Control({1}, view->Items());
    view->Add(); // a row without an entry
    view->Items()[3]->SetChecked(true);
    EXPECT_EQ(TDepartmanlar::Get_Checked_Codes(view->Items()), "");
    // The first three rows carry codes 11, 12 and 13. Here 12 ticks the second, 999 and abc match
    // nothing and are passed over, and the earlier tick on the row without an entry is taken off.
    TDepartmanlar::Set_Checked_Codes(view->Items(), "12, 999,abc");
    EXPECT_FALSE(view->Items()[0]->Checked());
    EXPECT_TRUE(view->Items()[1]->Checked());
    EXPECT_FALSE(view->Items()[3]->Checked());
    EXPECT_EQ(TDepartmanlar::Get_Checked_Codes(view->Items()), "12");
    view->Items()[0]->SetChecked(true);
    view->Items()[2]->SetChecked(true);
    EXPECT_EQ(TDepartmanlar::Get_Checked_Codes(view->Items()), "11,12,13");
}
