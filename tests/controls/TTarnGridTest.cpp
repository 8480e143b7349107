/*
 * Drives a TTarnGrid through its public calls and compares cell texts, row objects, marks and
 * column settings with worked-out results. Most tests start from Grid, a window with a loaded grid
 * in it, while ExpectShape holds the inner lists against the counts the grid reports. The access
 * struct at the top reads the parts of the store that the public calls do not show. The tests of
 * stored column settings build their own grid instead, as they hand over the hex text before
 * Loaded() runs.
 */
#include "controls/TTarnGrid.h"

#include "core/Exception.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Reads the store's shape for the tests.
struct TTarnGridStoreAccess {
    static const TTarnGrid::TCells& Cells(const TTarnGrid& g) { return g.FCells; }
    static size_t RowEntries(const TTarnGrid& g) { return g.FRowObject.size(); }
    // A row entry keeps only a key for its mark, so the text has to be looked up in FTexts, the
    // same pool that Texts() counts.
    static QString Mark(const TTarnGrid& g, int r) { return g.FTexts.Text(g.FRowObject.at(size_t(r)).Mark); }
    static size_t Texts(const TTarnGrid& g) { return g.FTexts.Count(); }
};

namespace {

using Access = TTarnGridStoreAccess;

// The store has one list per column; every data column and the row list hold exactly
// RowCount entries; the caption column's own list may be one short.
void ExpectShape(const TTarnGrid& g, const std::string& where)
{
    // A reference, not a copy: it shows the grid's lists as they are at the time of the check.
    const auto& cells = Access::Cells(g);
    // Guards the indexing below. A failed ASSERT leaves this helper only, so the calling test
    // carries on with its next step.
    ASSERT_EQ(int(cells.size()), g.ColCount()) << where;
    for (int c = g.FirstDataCol(); c < g.ColCount(); ++c)
        EXPECT_EQ(cells[size_t(c)].size(), g.RowCount()) << where << " column " << c;
    // With the captions hidden column 0 is a data column, and the loop above has already checked
    // it in full.
    if (g.FirstDataCol() == 1) {
        EXPECT_GE(cells[0].size(), g.RowCount() - 1) << where;
    }
    // The row list holds the object and mark of each row, so it must grow and shrink together with
    // the columns.
    EXPECT_EQ(int(Access::RowEntries(g)), g.RowCount()) << where;
}

// A grid of fixed size in its own window, ready for use. The window is declared first because the
// grid's initialiser takes its address.
struct Grid {
    TTestWindow w{QSize(500, 300)};
    TTarnGrid* g = new TTarnGrid(&w);
    explicit Grid(int cols = 4, int rows = 2)
    {
        // Without a frame the full 500 pixels belong to the columns, which the width sums in
        // AddColAndResize count on.
        g->setFrameShape(QFrame::NoFrame);
        g->setGeometry(0, 0, 500, 300);
        // Both counts include the captions: the default 4 by 2 leaves three data columns and one
        // data row.
        g->SetColCount(cols);
        g->SetRowCount(rows);
        g->Loaded();
    }
    // Row texts of one column, data rows only.
    QStringList Column(int c) const
    {
        QStringList out;
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
            out << g->Cells(c, r);
        return out;
    }
    // Sizes the grid to fit the texts, then writes them into column 1. The rows must come first,
    // since Set_Cell throws for a row that does not exist. Three texts under one caption row give
    // a row count of 4 and fill rows 1 to 3.
    void Fill(const QStringList& texts)
    {
        g->SetRowCount(g->FirstDataRow() + int(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            g->Set_Cell(1, g->FirstDataRow() + i, texts[i]);
    }
};

// Only the addresses matter, as distinct row objects; the tests do not use the values.
int objA, objB, objC;

TEST(TTarnGridStore, RowOperationsKeepTheShape)
{
    struct Case {
        const char* name;
        QStringList start;  // texts of column 1, data rows
        // The operation checks its own return value, so a wrong row number is reported from inside
        // the lambda and the shape is still checked afterwards.
        std::function<void(TTarnGrid&)> op;
        QStringList after;
        int current;  // expected current row, -1 when not checked
    };
    // Row numbers count the caption row as 0, so the first text of a list sits in row 1. Adding
    // after {"x"} therefore returns 2.
    const Case cases[] = {
        {"add to a blank grid reuses the blank row", {""},
         [](TTarnGrid& g) { EXPECT_EQ(g.AddRow(&objA, true), 1); }, {""}, -1},
        {"add after a written row grows", {"x"},
         [](TTarnGrid& g) { EXPECT_EQ(g.AddRow(&objA, true), 2); }, {"x", ""}, -1},
        {"add without reuse always grows", {""},
         [](TTarnGrid& g) { EXPECT_EQ(g.AddRow(&objA, false), 2); }, {"", ""}, -1},
        {"blank means blank after trimming", {"a", "  "},
         [](TTarnGrid& g) { EXPECT_EQ(g.AddRow(&objA, true), 2); }, {"a", ""}, -1},
        {"insert at the caption row goes to the first data row", {"a", "b"},
         [](TTarnGrid& g) { EXPECT_EQ(g.InsertRow(0, &objA), 1); }, {"", "a", "b"}, 1},
        {"insert in the middle", {"a", "b", "c"},
         [](TTarnGrid& g) { EXPECT_EQ(g.InsertRow(2, &objA), 2); }, {"a", "", "b", "c"}, 2},
        {"insert on a blank row does not grow", {"a", "", "c"},
         [](TTarnGrid& g) { EXPECT_EQ(g.InsertRow(2, &objA), 2); }, {"a", "", "c"}, 2},
        {"insert beyond the end appends", {"a"},
         [](TTarnGrid& g) { EXPECT_EQ(g.InsertRow(99, &objA), 2); }, {"a", ""}, 2},
        {"delete shrinks", {"a", "b", "c"}, [](TTarnGrid& g) { g.DeleteRow(2, false); }, {"a", "c"}, -1},
        {"delete keeping the count leaves a blank last row", {"a", "b", "c"},
         [](TTarnGrid& g) { g.DeleteRow(1, true); }, {"b", "c", ""}, -1},
        {"delete of the only data row clears it", {"a"}, [](TTarnGrid& g) { g.DeleteRow(1, false); }, {""}, -1},
        {"delete beyond the end does nothing", {"a", "b"}, [](TTarnGrid& g) { g.DeleteRow(3, false); },
         {"a", "b"}, -1},
        {"clear keeps the count", {"a", "b"}, [](TTarnGrid& g) { g.Clear(false, 0); }, {"", ""}, -1},
        {"fast clear leaves one blank row", {"a", "b", "c"}, [](TTarnGrid& g) { g.FastClear(); }, {""}, -1},
        {"row count below two is raised", {"a", "b"}, [](TTarnGrid& g) { g.SetRowCount(1); }, {"a"}, -1},
        {"shrinking drops rows from the end", {"a", "b", "c"}, [](TTarnGrid& g) { g.SetRowCount(3); },
         {"a", "b"}, -1},
        {"adding a column keeps the rows", {"a", "b"},
         [](TTarnGrid& g) { g.AddCol(false, "New", clWhite, 30, talLeft, false, nullptr); }, {"a", "b"}, -1},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, so that rows left by one operation cannot help or spoil the
        // next.
        Grid t;
        t.Fill(c.start);
        c.op(*t.g);
        ExpectShape(*t.g, c.name);
        EXPECT_EQ(t.Column(1), c.after) << c.name;
        // Only the insert cases name a current row, and it equals the row number InsertRow
        // returned: the cursor is expected to go to the inserted row.
        if (c.current >= 0) {
            EXPECT_EQ(t.g->Row(), c.current) << c.name;
        }
    }
}

TEST(TTarnGridStore, RowObjectsFollowTheirRows)
{
    Grid t;
    t.g->FastClear();
    EXPECT_EQ(t.g->AddRow(&objA, true), 1);
    EXPECT_EQ(t.g->RowObject(1), &objA);
    // The text makes row 1 count as written. Without it the next AddRow would reuse the blank row
    // and return 1 instead of 2.
    t.g->Set_Cell(1, 1, "a");
    EXPECT_EQ(t.g->AddRow(&objB, true), 2);
    EXPECT_EQ(t.g->RowCount(), 3);
    t.g->Set_Cell(1, 2, "b");
    // Inserting at row 1 pushes the others down with their objects: objC is in 1, objA in 2, objB
    // in 3.
    EXPECT_EQ(t.g->InsertRow(1, &objC), 1);
    EXPECT_EQ(t.g->RowObject(1), &objC);
    EXPECT_EQ(t.g->RowObject(2), &objA);
    EXPECT_EQ(t.g->RowObject(3), &objB);
    // Removes objA's row but keeps the count, so objB moves up to row 2 and the blank row added at
    // the end must carry no object.
    t.g->DeleteRow(2, true);
    EXPECT_EQ(t.g->RowObject(2), &objB);
    EXPECT_EQ(t.g->RowObject(3), nullptr);
    ExpectShape(*t.g, "after delete");

    // the var form: a blank last row that already holds the object is left alone
    int row = -1;
    EXPECT_TRUE(t.g->AddRow(&objA, row, true));
    EXPECT_EQ(row, 3);
    TPiecesArray data{"keep"};
    // A mark does not fill the row, which still counts as blank. It serves as a tracer: if AddRow
    // resets the row, the mark is lost.
    t.g->SetCaptionRow(3, false, data);
    EXPECT_FALSE(t.g->AddRow(&objA, row, true));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(Access::Mark(*t.g, 3), "0^keep");
    // Another object takes over the same blank row, and this time the old mark must go with the
    // old object.
    EXPECT_TRUE(t.g->AddRow(&objB, row, true));
    EXPECT_EQ(Access::Mark(*t.g, 3), "");
    EXPECT_EQ(t.g->RowObject(3), &objB);
}

TEST(TTarnGridStore, CellsReadEmptyBeyondTheStoreAndWritesOutsideFail)
{
    Grid t;
    // The grid has columns 0 to 3 and rows 0 to 1, so row 50 and column 9 both lie outside.
    EXPECT_EQ(t.g->Cells(1, 50), "");
    EXPECT_EQ(t.g->Cells(9, 1), "");
    EXPECT_EQ(t.g->CellsInt(1, 50), 0);
    // Spaces around and inside the number are skipped, so " 1 234 " reads as 1234.
    t.g->Set_Cell(2, 1, " 1 234 ");
    EXPECT_EQ(t.g->CellsInt(2, 1), 1234);
    t.g->SetCellsInt(2, 1, -7);
    EXPECT_EQ(t.g->Cells(2, 1), "-7");
    // Reading outside is tolerated but writing is not: a lost write would otherwise go unnoticed.
    EXPECT_THROW(t.g->Set_Cell(1, 50, "x"), EListError);
    EXPECT_THROW(t.g->Set_Cell(9, 1, "x"), EListError);
}

TEST(TTarnGridStore, RowNumbersInTheCaptionColumn)
{
    struct Case { int first; QStringList expected; };
    // Four rows give three numbers, as the first entry belongs to the caption row and stays blank.
    // Starting from 1 gives 1, 2, 3 and starting from 0 gives 0, 1, 2.
    for (const Case& c : {Case{1, {"", "1", "2", "3"}}, Case{0, {"", "0", "1", "2"}}}) {
        Grid t(3, 4);
        t.g->Clear(true, c.first);
        EXPECT_EQ(t.g->GridCaptions().ColCaptions().Captions(), c.expected);
    }
}

TEST(TTarnGridStore, CaptionRowMarks)
{
    Grid t(3, 4);
    t.g->SetCaptionRow(1, true, {"a", "b"});
    // A mark is stored as one text: 1 or 0 for the caption flag, then each piece after a "^".
    EXPECT_EQ(Access::Mark(*t.g, 1), "1^a^b");
    bool caption = false;
    TPiecesArray data;
    t.g->GetCaptionRow(1, caption, data);
    EXPECT_TRUE(caption);
    EXPECT_EQ(data, (TPiecesArray{"a", "b"}));
    // Row 2 has no mark. The call must set the flag to false, which still holds true from row 1,
    // yet leave the list alone; "z" would vanish if it were cleared.
    TPiecesArray untouched{"z"};
    t.g->GetCaptionRow(2, caption, untouched);
    EXPECT_FALSE(caption);
    EXPECT_EQ(untouched, TPiecesArray{"z"});
    // an empty last text comes back as a text
    t.g->SetCaptionRow(3, true, {"3", "5", ""});
    t.g->GetCaptionRow(3, caption, data);
    EXPECT_EQ(data, (TPiecesArray{"3", "5", ""}));
    // A mark without pieces is still a mark, so unlike the unmarked row 2 above, reading it
    // empties the list.
    t.g->SetCaptionRow(3, false, {});
    t.g->GetCaptionRow(3, caption, data);
    EXPECT_TRUE(data.isEmpty());
    // Pieces alone do not make a caption row; the flag decides.
    t.g->SetCaptionRow(2, false, {"c"});
    EXPECT_FALSE(t.g->IsCaptionRow(2));
    t.g->ClearRow(1);
    EXPECT_FALSE(t.g->IsCaptionRow(1));

    // a mark is one of the grid's texts: it goes with its row, whichever way the row goes
    Grid u(3, 2);
    // The count is compared with this starting value, so texts the grid holds on its own do not
    // matter.
    const size_t before = Access::Texts(*u.g);
    u.g->SetRowCount(8);
    for (int r = 1; r < 8; ++r)
        u.g->SetCaptionRow(r, r % 2 == 1, {QString::number(r)});
    // Row 7 now has a mark without pieces. It still counts as a text, hence 7 more than before and
    // not 6.
    u.g->SetCaptionRow(7, false, {});
    EXPECT_EQ(Access::Texts(*u.g), before + 7);
    // The first delete takes the mark of row 2 and brings "1^3" up; the second takes that one and
    // brings up "0^4". The marks made for rows 1, 4, 5, 6 and 7 remain.
    u.g->DeleteRow(2, false);
    u.g->DeleteRow(2, true);
    EXPECT_EQ(Access::Mark(*u.g, 2), "0^4");
    u.g->ClearRow(1);
    // Row 3 held "1^5" and now gets the same piece-less mark as the old row 7. Equal texts count
    // once, so four marked rows add only three texts: "0^4", "0^6" and the shared one.
    u.g->SetCaptionRow(3, false, {});
    EXPECT_EQ(Access::Texts(*u.g), before + 3);
    // Row 1 was cleared above and the other marked rows are cut off here, so no mark text may stay
    // behind.
    u.g->SetRowCount(2);
    EXPECT_EQ(Access::Texts(*u.g), before);
}

TEST(TTarnGridStore, FixedCountsAndCaptionSwitches)
{
    Grid t;
    // Fixed counts are held to 0 or 1: asking for 5 rows or 3 columns gives 1.
    t.g->SetFixedRows(5);
    EXPECT_EQ(t.g->FixedRows(), 1);
    t.g->SetFixedCols(0);
    EXPECT_EQ(t.g->FixedCols(), 0);
    t.g->SetFixedCols(3);
    EXPECT_EQ(t.g->FixedCols(), 1);

    // Column 0 takes its width from the captions, 30, while they are shown and falls back to the
    // default of 50 once they are hidden.
    t.g->SetDefaultColWidth(50);
    t.g->GridCaptions().ColCaptions().SetWidth(30);
    EXPECT_EQ(t.g->ColWidths(0), 30);
    t.g->GridCaptions().ColCaptions().SetVisible(false);
    EXPECT_EQ(t.g->FixedCols(), 0);
    EXPECT_EQ(t.g->FirstDataCol(), 0);
    EXPECT_EQ(t.g->ColWidths(0), 50);
    t.g->GridCaptions().RowCaptions().SetVisible(false);
    EXPECT_EQ(t.g->FixedRows(), 0);
    // With no caption row a single row is allowed; with one, the same call is raised to two.
    t.g->SetRowCount(1);
    EXPECT_EQ(t.g->RowCount(), 1);
    ExpectShape(*t.g, "no captions");
}

TEST(TTarnGridStore, AddColAndResize)
{
    Grid t(2, 2);
    TFont bold;
    bold.Style = fsBold;
    // The grid starts with one unused data column. The first argument lets AddCol take that one
    // over, so two calls lead to three columns and not four.
    t.g->AddCol(true, "Ad", clYellow, 80, talRight, false, &bold);
    t.g->AddCol(false, "Kod", clWhite, 40, talCenter, true, nullptr);
    EXPECT_EQ(t.g->ColCount(), 3);
    EXPECT_EQ(t.g->GridCaptions().RowCaptions().Captions(), (QStringList{"", "Ad", "Kod"}));
    const auto& v1 = t.g->GridColumns()[1].Properties.VisualProperties;
    EXPECT_EQ(v1.Caption, "Ad");
    EXPECT_EQ(v1.Color, clYellow);
    EXPECT_EQ(v1.Alignment, talRight);
    EXPECT_EQ(v1.Font().Style, fsBold);
    EXPECT_TRUE(t.g->GridColumns()[2].Properties.VisualProperties.Jump);
    EXPECT_EQ(t.g->ColWidths(1), 80);
    // Each data column counts one pixel more than its width, and the caption column is left out:
    // 122 in all.
    EXPECT_EQ(t.g->Get_Row_Width(), 80 + 1 + 40 + 1);

    // 500 wide, caption column 11, three data columns: (500 - 22 - 11 - 4) / 3
    t.g->AddCol(false, "Üç", clWhite, 10, talLeft, false, nullptr);
    t.g->GridCaptions().ColCaptions().SetWidth(11);
    // Equal shares: 463 / 3 is 154.33, so each data column gets 154.
    t.g->Apply_Resize(true);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(t.g->ColWidths(c), 154) << c;
    // proportional shares: 1:1:2 of 463 (231.5 rounds to the even 232)
    t.g->SetColWidths(1, 10);
    t.g->SetColWidths(2, 10);
    t.g->SetColWidths(3, 20);
    // Shares now follow the present widths, 40 in total. Columns 1 and 2 each come to 463 * 10 /
    // 40 = 115.75, expected as 116.
    t.g->Apply_Resize(false);
    EXPECT_EQ(t.g->ColWidths(1), 116);
    EXPECT_EQ(t.g->ColWidths(2), 116);
    EXPECT_EQ(t.g->ColWidths(3), 231);

    Grid bare(1, 2);
    bare.g->Apply_Resize(true);  // no data column: nothing to share, no crash
    bare.g->Apply_Resize(false);
}

TEST(TTarnGridStore, UpdateBracketWritesSilentlyAndPaintsOnce)
{
    Grid t;
    // The window must really be on screen, or no paint would come at all and a count of 0 would
    // prove nothing.
    ASSERT_TRUE(t.w.ShowActive());
    int drawn = 0;
    t.g->OnDrawCell = [&](QObject*, int, int, QRect, TDrawGrid::TGridDrawState) { ++drawn; };
    t.g->BeginUpdate(false);
    t.g->SetRowCount(200);
    for (int r = 1; r < 200; ++r)
        t.g->Set_Cell(1, r, QString::number(r));
    t.g->Invalidate();
    // repaint() paints at once and does not wait for the event loop, so a count of 0 shows that
    // the open bracket held the drawing back.
    t.g->repaint();
    EXPECT_EQ(drawn, 0);
    t.g->EndUpdate(false);
    EXPECT_FALSE(t.g->InUpdate());
    // The held-back paint arrives through the event loop, so pending events have to run before the
    // count is read.
    TTestWindow::Pump();
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(t.g->Cells(1, 199), "199");
}

TEST(TTarnGridStore, ActiveCellValueGoesThroughTheChangedEvent)
{
    Grid t;
    t.g->SetColRow(2, 1);
    // The value comes by reference, and what the handler leaves in it is what the cell stores. The
    // "ABC" below also proves that the handler ran, without which its own checks would mean
    // nothing.
    t.g->OnGridChanged = [](QObject*, QWidget*, int c, int r, QString& v) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 1);
        v = v.toUpper();
    };
    t.g->SetActiveCellValue("abc");
    EXPECT_EQ(t.g->ActiveCellValue(), "ABC");
    EXPECT_TRUE(t.g->CellChanged());
}

// ---------------------------------------------------------------- stored column settings

// One column as a form keeps it: no jump, no wrap, margins 4, width 11, alignment 1,
// white, charset 1, font colour clWindowText, "Tahoma", size 8, text data.
const QString kTypicalColumn =
    "0000"              // Jump, WordWrap
    "00000004" "00000004" "0000000B" "00000001" "00FFFFFF"
    "00000001" "FF000008"
    "00000006" "5461686F6D61"  // "Tahoma"
    "00000000" "00000000" "00000000" "00000008" "00000000"
    "00000001" "00000000" "00000000" "00";
// The same with a jump, width 120, right-centred, a 2-digit hex column of input size 2.
const QString kHexColumn =
    "0100"
    "00000004" "00000004" "00000078" "00000003" "00F4F8FB"
    "00000001" "FF000008"
    "00000006" "5461686F6D61"
    "00000000" "00000000" "00000000" "00000008" "00000000"
    "00000005" "00000002" "00000000" "01";

TEST(TTarnGridColumns, StoredFormRoundTripsByteForByte)
{
    // The second group is the number of records that follow. The middle record differs from its
    // neighbours, so reading that slips by one column shows up at once.
    const QString stored = "00000064" "00000003" + kTypicalColumn + kHexColumn + kTypicalColumn;
    TTestWindow w;
    TTarnGrid* g = new TTarnGrid(&w);
    g->SetColCount(3);
    g->GridColumns().SetData({stored});
    g->Loaded();
    ASSERT_EQ(g->GridColumns().Count(), 3);
    const auto& v1 = g->GridColumns()[1].Properties.VisualProperties;
    const auto& d1 = g->GridColumns()[1].Properties.CellProperties;
    EXPECT_TRUE(v1.Jump);
    // Stored as 00000078, hexadecimal for 120; the neighbours' 0000000B is the 11 expected for
    // column 0.
    EXPECT_EQ(v1.ColWidth, 120);
    EXPECT_EQ(g->ColWidths(1), 120);
    EXPECT_EQ(g->ColWidths(0), 11);
    EXPECT_EQ(v1.Alignment, talRightCenter);
    EXPECT_EQ(v1.Color, TColor(0xF4F8FB));
    EXPECT_EQ(v1.Font().Name, "Tahoma");
    EXPECT_EQ(v1.Font().Color, clWindowText);
    EXPECT_EQ(d1.DataType(), cdtHex);
    EXPECT_EQ(d1.InputSize(), 2);
    EXPECT_TRUE(d1.AutoExit());
    EXPECT_EQ(g->GridColumns()[2].Properties.CellProperties.DataType(), cdtText);
    // the cursor does not start on a jump column
    EXPECT_EQ(g->Col(), 2);

    // Emptying the text first makes Save() rebuild it from the loaded settings; otherwise the
    // comparison could pass on the text handed in above.
    g->GridColumns().SetData({});
    g->GridColumns().Save();
    EXPECT_EQ(g->GridColumns().Data(), QStringList{stored});
}

TEST(TTarnGridColumns, FontStylesLoadBitByBit)
{
    struct Case { const char* style; TFontStyles expected; };
    // The style is a set of bits: 3 is bold and italic together, 4 underline, 8 strike-out.
    for (const Case& c : {Case{"00000008", fsStrikeOut}, Case{"00000003", fsBold | fsItalic},
                          Case{"00000004", fsUnderline}, Case{"00000000", 0}}) {
        QString column = kTypicalColumn;
        // The search text runs on past the size into the fields behind it, so that it lands on the
        // font size. The 16 characters replaced are size and style, eight each, and the record
        // keeps its length: for 3 they become "0000000800000003".
        column.replace(column.indexOf("0000000800000000000000010000"), 16, QString("00000008") + c.style);
        TTestWindow w;
        TTarnGrid* g = new TTarnGrid(&w);
        g->SetColCount(2);
        g->GridColumns().SetData({"00000064" "00000001" + column});
        g->Loaded();
        EXPECT_EQ(g->GridColumns()[0].Properties.VisualProperties.Font().Style, c.expected) << c.style;
    }
}

TEST(TTarnGridColumns, EmptyOrForeignStoredFormsGiveDefaults)
{
    struct Case { QStringList data; };
    // In turn: nothing stored, a different first group, a count of zero, and a count of two with
    // only one record behind it.
    for (const QStringList& data : {QStringList{}, QStringList{"00000065" "00000001" + kHexColumn},
                                    QStringList{"00000064" "00000000"}, QStringList{"0000006400000002" + kHexColumn}}) {
        TTestWindow w;
        TTarnGrid* g = new TTarnGrid(&w);
        g->SetColCount(4);
        // Set before loading, to show that a form which is not taken over leaves the width alone.
        g->SetColWidths(2, 77);
        g->GridColumns().SetData(data);
        g->Loaded();
        ASSERT_EQ(g->GridColumns().Count(), 4);
        // value(0) gives an empty string for the empty list, where indexing would run past its
        // end.
        const bool truncated = data.value(0).startsWith("0000006400000002");
        // In the cut-off form columns 0 and 1 are filled from records, so only 2 and 3 show the
        // default type.
        for (int c = truncated ? 2 : 0; c < 4; ++c)
            EXPECT_EQ(g->GridColumns()[c].Properties.CellProperties.DataType(), cdtText) << c;
        if (truncated) {
            // the one record read; the second record finds no bytes and reads as zeros
            EXPECT_EQ(g->GridColumns()[0].Properties.CellProperties.DataType(), cdtHex);
            EXPECT_EQ(g->GridColumns()[1].Properties.CellProperties.DataType(), cdtNone);
        } else {
            EXPECT_EQ(g->ColWidths(2), 77);
        }
        if (data.isEmpty()) {
            // With nothing stored, loading leaves a form of the grid's own, with a count of 4 for
            // its four columns.
            ASSERT_EQ(g->GridColumns().Data().size(), 1);
            EXPECT_TRUE(g->GridColumns().Data()[0].startsWith("0000006400000004"));
        }
    }
}

TEST(TTarnGridColumns, CaptionsAndShapeFollowTheGrid)
{
    Grid t(3, 2);
    // One caption more than there are columns. "Fazla" has no column yet but must be kept, as it
    // turns up when column 3 is created below.
    t.g->GridCaptions().RowCaptions().SetCaptions({"#", "Ad", "Soyad", "Fazla"});
    ASSERT_EQ(t.g->GridColumns().Count(), 3);
    EXPECT_EQ(t.g->GridColumns()[2].Properties.VisualProperties.Caption, "Soyad");
    t.g->SetColCount(6);
    EXPECT_EQ(t.g->GridColumns().Count(), 6);
    EXPECT_EQ(t.g->GridColumns()[3].Properties.VisualProperties.Caption, "Fazla");
    // Column 4 has neither a caption nor a stored record, so it shows what a new column starts
    // with.
    EXPECT_EQ(t.g->GridColumns()[4].Properties.VisualProperties.MarginX, 6);
    EXPECT_EQ(t.g->GridColumns()[4].Properties.VisualProperties.Alignment, talLeftCenter);
    t.g->SetColCount(2);
    EXPECT_EQ(t.g->GridColumns().Count(), 2);
    ExpectShape(*t.g, "after shrinking columns");
}

TEST(TTarnGridColumns, EditorControlIsOwnedBySettings)
{
    Grid t;
    // A QPointer turns null when its widget is deleted, which lets the test see who deletes an
    // editor and when.
    QPointer<QWidget> first = new QWidget(t.g);
    QPointer<QWidget> second = new QWidget(t.g);
    t.g->GridColumns()[1].Properties.CellProperties.SetControl(first);
    // Setting a second editor deletes the first one at once, so a caller must not go on using the
    // replaced widget.
    t.g->GridColumns()[1].Properties.CellProperties.SetControl(second);
    EXPECT_TRUE(first.isNull());
    QPointer<QWidget> third = new QWidget(t.g);
    t.g->GridColumns()[3].Properties.CellProperties.SetControl(third);
    t.g->SetColCount(3);  // the column goes, its editor with it
    EXPECT_TRUE(third.isNull());
    EXPECT_FALSE(second.isNull());
    // The window no longer lists a child that was deleted, so the grid is not deleted again when t
    // ends.
    delete t.g;
    EXPECT_TRUE(second.isNull());
}

}  // namespace
