// The grouping of the group reports on rows in memory: what the walk tells for each
// choice of levels, and the caption rows the grid paints.
#include "reports/TGrupKirilimi.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <map>

namespace {

using TBreakRow = TGrupKirilimi::TRow;
using TBreakEvent = TGrupKirilimi::TEvent;

// A passage of a person in organisation Org with the codes and texts of special groups 1 to 4.
TBreakRow Row(int64_t Org, const QString& OrgText, std::array<int64_t, 4> Codes, std::array<QString, 4> Texts = {})
{
    // Codes and Texts are indexed from 0, so Codes[2] is the code of group 3. A shorter
    // initialiser leaves the rest at 0 or empty: {"Ortak"} sets only the text of group 1, and {}
    // for the codes means a passage without a code in any group.
    TBreakRow r;
    r.Code_Parent_Organizasyon = Org;
    r.Organizasyon_Text = OrgText;
    r.Code_Ozel_Grup = Codes;
    r.Ozel_Grup_Text = Texts;
    return r;
}

// Groups[0] stands for group 1 and Groups[3] for group 4; an empty {} chooses no group, since the
// missing values become false.
TGrupKirilimi::TSeviyeler Levels(bool Org, std::array<bool, 4> Groups)
{
    TGrupKirilimi::TSeviyeler s;
    s.Organizasyon = Org;
    s.Ozel_Grup = Groups;
    return s;
}

// An event in short: "O[org]" organisation, "G[path]" group header, "H" column headers,
// "-" separator, "Tk[path]=n" subtotal of group k, "OT[org]=n", "GT=n" grand total,
// "R[text]=n" a group row, "Pn" a passage after n others, "B=n" a block of n rows.
QString Short(const TBreakEvent& E)
{
    // Level counts from 0 while the short form counts groups from 1, hence the + 1: a subtotal
    // with Level 2 reads T3. The switch has no default, so a kind not handled here falls through
    // to "?" and makes the comparison with the expected list fail.
    switch (E.Kind) {
    case TBreakEvent::Organisation: return "O[" + E.Text + "]";
    case TBreakEvent::Group: return "G[" + E.Text + "]";
    case TBreakEvent::Column_Header: return "H";
    case TBreakEvent::Separator: return "-";
    case TBreakEvent::Group_Total: return QString("T%1[%2]=%3").arg(E.Level + 1).arg(E.Text).arg(E.Count);
    case TBreakEvent::Organisation_Total: return QString("OT[%1]=%2").arg(E.Text).arg(E.Count);
    case TBreakEvent::Grand_Total: return QString("GT=%1").arg(E.Count);
    case TBreakEvent::Group_Row: return QString("R[%1]=%2").arg(E.Text).arg(E.Count);
    case TBreakEvent::Passage: return QString("P%1").arg(E.Count);
    case TBreakEvent::Block_End: return QString("B=%1").arg(E.Count);
    }
    return "?";
}

// The walker tells its events to the lambda, which appends them to out by reference; the list is
// therefore complete only once Walk(Rows) has returned. Since the whole list is compared later, an
// event too many, one missing or two swapped all count as a failure.
QStringList Walk(const TGrupKirilimi::TRows& Rows, const TGrupKirilimi::TSeviyeler& L, TGrupKirilimi::TMode Mode)
{
    QStringList out;
    TGrupKirilimi(L, Mode, [&](const TBreakEvent& E) { out << Short(E); }).Walk(Rows);
    return out;
}

// Groups 1 and 3: A/X twice, A/Y, then B with the same group 3 code as Y.
const TGrupKirilimi::TRows G1G3 = {
    Row(0, "", {1, 0, 10, 0}, {"A", "", "X", ""}), Row(0, "", {1, 0, 10, 0}, {"A", "", "X", ""}),
    Row(0, "", {1, 0, 11, 0}, {"A", "", "Y", ""}), Row(0, "", {2, 0, 11, 0}, {" B ", "", "Y", ""})};

// Organisations 100 and 200; group 2 "Depo" (5) and "Yönetim" (6).
const TGrupKirilimi::TRows OrgG2 = {Row(100, " Merkez ", {0, 5, 0, 0}, {"", "Depo", "", ""}),
                                    Row(100, "Merkez", {0, 6, 0, 0}, {"", "Yönetim", "", ""}),
                                    Row(200, "Şube", {0, 5, 0, 0}, {"", "Depo", "", ""})};

} // namespace

// One table drives all three modes. To add a rule, add a row to the table with its events in the
// order they are told; the rows of a case must already be sorted by the chosen levels, as nothing
// here sorts them.
TEST(GrupKirilimiTest, EventsForEachChoiceOfLevels)
{
    struct TCase
    {
        // Goes into the failure message, the only hint to which case broke, so it states the rule
        // being held.
        const char* Name;
        TGrupKirilimi::TRows Rows;
        TGrupKirilimi::TSeviyeler Levels;
        TGrupKirilimi::TMode Mode;
        QStringList Expected;
    };
    const auto D = TGrupKirilimi::mDetailed;
    const auto TG = TGrupKirilimi::mTotals_Grid;
    const auto TL = TGrupKirilimi::mTotals_List;
    // These rows differ in the organisation and in every group code. When no level is chosen they
    // must still run on as one list, which shows that a change in a level not chosen breaks
    // nothing.
    const TGrupKirilimi::TRows three = {Row(1, "a", {1, 1, 1, 1}), Row(2, "b", {2, 2, 2, 2}), Row(3, "c", {3, 3, 3, 3})};
    // A change at a higher level closes the lower ones first, even if their code stays the same.
    // In G1G3 the last row goes from A/Y to B/Y with code 11 in both, yet T3[ A > Y]=1 comes
    // before T1[ A]=3. B counts the rows since the last block end, so it is 1 there while the
    // subtotal of group 1 is 3. The number after P runs on through the entire walk and does not
    // restart with a group.
    const std::vector<TCase> cases = {
        {"none chosen: one column header at the top, the grand total and its block", three,
         Levels(false, {}), D, {"H", "P0", "P1", "P2", "-", "GT=3", "B=3"}},
        {"organisation only: column headers after each organisation",
         {Row(100, "Merkez", {}), Row(100, "Merkez", {}), Row(200, "Şube", {})}, Levels(true, {}), D,
         {"O[Merkez]", "H", "P0", "P1", "OT[Merkez]=2", "B=2", "-", "O[Şube]", "H", "P2", "OT[Şube]=1", "B=1", "-",
          "GT=3"}},
        {"groups 1 and 3: group 1 closes group 3 with both texts, group 3 closes alone", G1G3,
         Levels(false, {true, false, true, false}), D,
         {"G[ A > X]", "H", "P0", "P1", "T3[ A > X]=2", "B=2", "-", "G[ A > Y]", "H", "P2", "T3[ A > Y]=1",
          "T1[ A]=3", "B=1", "-", "G[ B > Y]", "H", "P3", "T3[ B > Y]=1", "T1[ B]=1", "B=1", "-", "GT=4"}},
        {"organisation and group 2: the group header brings the column headers", OrgG2,
         Levels(true, {false, true, false, false}), D,
         {"O[Merkez]", "G[ Depo]", "H", "P0", "T2[ Depo]=1", "B=1", "-", "G[ Yönetim]", "H", "P1",
          "T2[ Yönetim]=1", "OT[Merkez]=2", "B=1", "-", "O[Şube]", "G[ Depo]", "H", "P2", "T2[ Depo]=1",
          "OT[Şube]=1", "B=1", "-", "GT=3"}},
        {"two organisations sharing a group: each opens it and counts all its passages",
         {Row(100, "Merkez", {5, 0, 0, 0}, {"Ortak"}), Row(100, "Merkez", {5, 0, 0, 0}, {"Ortak"}),
          Row(200, "Şube", {5, 0, 0, 0}, {"Ortak"}), Row(200, "Şube", {5, 0, 0, 0}, {"Ortak"}),
          Row(200, "Şube", {5, 0, 0, 0}, {"Ortak"})},
         Levels(true, {true, false, false, false}), D,
         {"O[Merkez]", "G[ Ortak]", "H", "P0", "P1", "T1[ Ortak]=2", "OT[Merkez]=2", "B=2", "-", "O[Şube]",
          "G[ Ortak]", "H", "P2", "P3", "P4", "T1[ Ortak]=3", "OT[Şube]=3", "B=3", "-", "GT=5"}},
        {"equal texts, different codes, in code order: one header and one subtotal each",
         {Row(0, "", {0, 5, 0, 0}, {"", "Depo"}), Row(0, "", {0, 5, 0, 0}, {"", "Depo"}),
          Row(0, "", {0, 7, 0, 0}, {"", "Depo"})},
         Levels(false, {false, true, false, false}), D,
         {"G[ Depo]", "H", "P0", "P1", "T2[ Depo]=2", "B=2", "-", "G[ Depo]", "H", "P2", "T2[ Depo]=1", "B=1", "-",
          "GT=3"}},
        {"a blank group text gives an empty path",
         {Row(0, "", {9, 0, 0, 0}, {"  "})}, Levels(false, {true, false, false, false}), D,
         {"G[]", "H", "P0", "T1[]=1", "B=1", "-", "GT=1"}},
        {"no rows: nothing at all", {}, Levels(true, {true, true, true, true}), D, {}},

        {"totals, only group 2: a row per group, no header", {Row(0, "", {0, 5, 0, 0}, {"", "Depo"}),
          Row(0, "", {0, 5, 0, 0}, {"", "Depo"}), Row(0, "", {0, 6, 0, 0}, {"", " Yönetim "})},
         Levels(false, {false, true, false, false}), TG, {"R[Depo]=2", "B=2", "R[Yönetim]=1", "B=1", "-", "GT=3"}},
        {"totals, groups 1 and 3: group 1 headers without the deepest text, its rows, its subtotal", G1G3,
         Levels(false, {true, false, true, false}), TG,
         {"G[ A]", "R[X]=2", "B=2", "R[Y]=1", "T1[ A]=3", "B=1", "-", "G[ B]", "R[Y]=1", "T1[ B]=1", "B=1", "-",
          "GT=4"}},
        {"totals, organisation and group 1: no group header",
         {Row(100, "Merkez", {1, 0, 0, 0}, {"A"}), Row(100, "Merkez", {2, 0, 0, 0}, {"B"}),
          Row(200, "Şube", {1, 0, 0, 0}, {"A"})},
         Levels(true, {true, false, false, false}), TG,
         {"O[Merkez]", "R[A]=1", "B=1", "R[B]=1", "OT[Merkez]=2", "B=1", "-", "O[Şube]", "R[A]=1", "OT[Şube]=1",
          "B=1", "-", "GT=3"}},
        {"totals, no group: the grid holds the grand total only", three, Levels(false, {}), TG, {"-", "GT=3", "B=3"}},
        {"totals list, no level: every passage under one column header", three, Levels(false, {}), TL,
         {"H", "P0", "P1", "P2", "-", "GT=3", "B=3"}},
        {"totals list, groups 1 and 3: any change opens a header with the full path", G1G3,
         Levels(false, {true, false, true, false}), TL,
         {"G[ A > X]", "H", "P0", "P1", "T3[ A > X]=2", "B=2", "-", "G[ A > Y]", "H", "P2", "T3[ A > Y]=1",
          "T1[ A]=3", "B=1", "-", "G[ B > Y]", "H", "P3", "T3[ B > Y]=1", "T1[ B]=1", "B=1", "-", "GT=4"}},
        {"totals list, group 3 alone: no separator while group 1 has no code",
         {Row(0, "", {0, 0, 10, 0}, {"", "", "X"}), Row(0, "", {0, 0, 11, 0}, {"", "", "Y"})},
         Levels(false, {false, false, true, false}), TL,
         {"G[ X]", "H", "P0", "T3[ X]=1", "B=1", "G[ Y]", "H", "P1", "T3[ Y]=1", "B=1", "-", "GT=2"}},
    };
    // EXPECT rather than ASSERT, so that one wrong case does not hide the ones after it.
    for (const TCase& c : cases)
        EXPECT_EQ(Walk(c.Rows, c.Levels, c.Mode), c.Expected) << c.Name;
}

// The counts of the totals grid add up to the grand total, whatever the levels.
TEST(GrupKirilimiTest, TotalsAddUpToTheGrandTotal)
{
    // A fixed seed gives the same rows on every run, so a failing choice can be repeated.
    QRandomGenerator random(48);
    TGrupKirilimi::TRows rows;
    for (int i = 0; i < 2000; ++i) {
        std::array<int64_t, 4> codes;
        std::array<QString, 4> texts;
        for (size_t k = 0; k < 4; ++k) {
            // bounded(4) gives 0 to 3, so the codes are 1 to 4 and never 0: no row lacks a group,
            // and the sums below can be held against the full row count. The text number comes
            // from an integer division: codes 1 and 2 give 1, codes 3 and 4 give 2.
            codes[k] = 1 + random.bounded(4);
            // two codes share each text
            texts[k] = QString("G%1-%2").arg(k + 1).arg((codes[k] + 1) / 2);
        }
        // From 1 to 3, never 0, so each row belongs to an organisation and the organisation totals
        // must cover all rows.
        const int64_t org = 1 + random.bounded(3);
        rows.push_back(Row(org, QString("Org %1").arg(org), codes, texts));
    }
    // The five low bits of choice are the five levels: bits 0 to 3 are groups 1 to 4 and bit 4 is
    // the organisation. Choice 21 = 16 + 4 + 1 means organisation with groups 1 and 3. The bool()
    // casts are needed because a braced list does not accept the narrowing from int.
    for (int choice = 0; choice < 32; ++choice) {
        const auto levels = Levels(choice & 16, {bool(choice & 1), bool(choice & 2), bool(choice & 4), bool(choice & 8)});
        // the statement's order: organisation, then each chosen group's text and code
        TGrupKirilimi::TRows sorted = rows;
        // Compares at the first chosen level where the two rows differ. Levels not chosen are
        // passed over, and rows equal in all chosen levels return false both ways, so the stable
        // sort leaves them in the order they were made.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const TBreakRow& a, const TBreakRow& b) {
            if (levels.Organizasyon && a.Code_Parent_Organizasyon != b.Code_Parent_Organizasyon)
                return a.Code_Parent_Organizasyon < b.Code_Parent_Organizasyon;
            // The pair puts the text first and lets the code decide between equal texts: ("G1-1",
            // 1), ("G1-1", 2), ("G1-2", 3). Without the code, rows of codes 1 and 2 would be mixed
            // under "G1-1" and one group would open several times.
            for (size_t k = 0; k < 4; ++k)
                if (levels.Ozel_Grup[k] && (a.Ozel_Grup_Text[k] != b.Ozel_Grup_Text[k] ||
                                            a.Code_Ozel_Grup[k] != b.Code_Ozel_Grup[k]))
                    return std::pair(a.Ozel_Grup_Text[k], a.Code_Ozel_Grup[k]) <
                           std::pair(b.Ozel_Grup_Text[k], b.Code_Ozel_Grup[k]);
            return false;
        });
        // grand starts at -1 so that a walk that never tells a grand total cannot be taken for one
        // that told 0.
        int64_t rowSum = 0, grand = -1, orgSum = 0;
        std::map<int, int64_t> totalsPerLevel;
        int groupRows = 0;
        TGrupKirilimi(levels, TGrupKirilimi::mTotals_Grid, [&](const TBreakEvent& E) {
            if (E.Kind == TBreakEvent::Group_Row) {
                rowSum += E.Count;
                ++groupRows;
            } else if (E.Kind == TBreakEvent::Grand_Total) {
                grand = E.Count;
            } else if (E.Kind == TBreakEvent::Organisation_Total) {
                orgSum += E.Count;
            } else if (E.Kind == TBreakEvent::Group_Total) {
                // Only levels that tell a subtotal get an entry. In the totals grid the deepest
                // chosen group comes as group rows instead, as the cases above show: groups 1 and
                // 3 give T1 but no T3.
                totalsPerLevel[E.Level] += E.Count;
            }
        }).Walk(sorted);
        EXPECT_EQ(grand, int64_t(rows.size())) << choice;
        // Group rows need at least one chosen group. Choices 0 and 16, nothing at all and the
        // organisation alone, take the other branch and must tell none.
        if (levels.Deepest() >= 0) {
            EXPECT_EQ(rowSum, grand) << choice;
            EXPECT_GT(groupRows, 0) << choice;
        } else {
            EXPECT_EQ(groupRows, 0) << choice;
        }
        if (levels.Organizasyon) {
            EXPECT_EQ(orgSum, grand) << choice;
        }
        // Each row lies in exactly one group of a level, so the subtotals of any level add up to
        // all rows. With a single chosen group the map is empty and nothing is checked here.
        for (const auto& [level, sum] : totalsPerLevel)
            EXPECT_EQ(sum, grand) << choice << " level " << level;
    }
}

TEST(GrupKirilimiTest, StatementLevelsAndOrder)
{
    // Groups 2 and 4 with gaps between them, so that numbering by position among the chosen
    // groups, instead of by group number, would show.
    const auto levels = Levels(true, {false, true, false, true});
    // One condition per chosen level, each starting with AND so that it can follow other
    // conditions. Comparing with > 0 drops rows whose code is 0, and also null codes, since a
    // comparison with null is not true in SQL.
    EXPECT_EQ(TGrupKirilimi::Level_Conditions(levels),
              QStringList({"AND (Person.Code_Parent_Organizasyon > 0)", "AND (Person.Code_Ozel_Grup2 > 0)",
                           "AND (Person.Code_Ozel_Grup4 > 0)"}));
    // The organisation is ordered by its code alone, each group by text and then code, and the
    // caller's own order comes last to sort the rows within the innermost group. NULLS FIRST is
    // written out because engines differ in where they put nulls by default.
    EXPECT_EQ(TGrupKirilimi::Order_Line(levels, "Logs.Indeks DESC"),
              "ORDER BY Person.Code_Parent_Organizasyon NULLS FIRST, Person.Ozel_Grup2_Text NULLS FIRST, "
              "Person.Code_Ozel_Grup2 NULLS FIRST, Person.Ozel_Grup4_Text NULLS FIRST, Person.Code_Ozel_Grup4 NULLS "
              "FIRST, Logs.Indeks DESC");
    EXPECT_TRUE(TGrupKirilimi::Level_Conditions(Levels(false, {})).isEmpty());
    // Without levels only the caller's order remains, with no stray comma before it.
    EXPECT_EQ(TGrupKirilimi::Order_Line(Levels(false, {}), "Logs.Indeks DESC"), "ORDER BY Logs.Indeks DESC");
}

TEST(GrupKirilimiTest, PaintedCaptionTexts)
{
    struct TCase
    {
        TPiecesArray Data;
        bool Painted;
        QString Text;
        TReportDrawStyle Style;
    };
    // The first piece is the kind of caption row. For "2" and "3" the text follows; the further
    // pieces of "3" are trimmed, blank ones skipped and the rest joined, so " A", "  ", " X " give
    // A > X. For "4" and "5" the count comes before the name, and a "4" without a name loses the
    // dash as well. Kinds "1" and "7" and an empty array are not painted.
    const std::vector<TCase> cases = {
        {{"1"}, false, {}, dsGroupHeader},
        {{"2", "Merkez"}, true, " Organizasyon:  Merkez", dsGroupHeader},
        {{"3", " A > X"}, true, " Grup Adı:    A > X", dsSubGroupHeader},
        {{"3", " A", "  ", " X "}, true, " Grup Adı:    A > X", dsSubGroupHeader},
        {{"4", "12", "Merkez"}, true, "Merkez   -   Toplam: 12  ", dsSubTotal},
        {{"4", "12"}, true, "Toplam: 12  ", dsSubTotal},
        {{"5", "3", " A > X"}, true, " A > X   -   Toplam: 3  ", dsGroupTotal},
        // an empty path still paints its dash, unlike the print
        {{"5", "3", ""}, true, "   -   Toplam: 3  ", dsGroupTotal},
        {{"6", "40"}, true, "Genel Toplam: 40  ", dsGrandTotal},
        {{"7", "x"}, false, {}, dsGroupHeader},
        {{}, false, {}, dsGroupHeader},
    };
    for (const TCase& c : cases) {
        QString text;
        TReportDrawStyle style = dsGroupHeader;
        EXPECT_EQ(TGrupKirilimi::Caption_Text(c.Data, text, style), c.Painted) << c.Data.join('|').toStdString();
        // For rows that are not painted only the return value is held; their Text and Style in the
        // table are fillers.
        if (c.Painted) {
            EXPECT_EQ(text, c.Text) << c.Data.join('|').toStdString();
            EXPECT_EQ(style, c.Style) << c.Data.join('|').toStdString();
        }
    }
}
