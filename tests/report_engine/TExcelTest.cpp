/*
 * Tests the spreadsheet export first on the model in memory, then through the files it writes.
 * Calls on TExcel change the active sheet, and the tests read the result back from that sheet by
 * 0-based row and column. Showing the application writes the book to the Exports folder, passes
 * the path to the opener and closes the book, so edits have to come before it. ExcelFixture
 * supplies a temporary home folder, records messages and replaces the opener, and a fake clock
 * fixes the time stamp wherever a file name is compared.
 */
#include "report_engine/TExcel.h"

#include "tests/core/FakeClock.h"
#include "tests/report_engine/ExcelFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Lists the names in sheet order. Sheets() counts from 1, unlike the row and column numbers of a
// sheet.
QStringList SheetNames(const TExcel& X)
{
    QStringList names;
    const TExcelWorkbook& book = *X.ActiveSheet().Workbook;
    for (int i = 1; i <= book.Sheets_Count(); ++i)
        names << book.Sheets(i).Name();
    return names;
}

// Every cell's style of a rectangle (0-based), to compare before and after.
std::vector<TExcelStyle> Styles(const TExcelSheet& S, int R1, int C1, int R2, int C2)
{
    // Row by row with both ends included, so A1:C2 gives 6 styles and the first is the top left
    // cell's.
    std::vector<TExcelStyle> v;
    for (int r = R1; r <= R2; ++r)
        for (int c = C1; c <= C2; ++c)
            v.push_back(S.Style(r, c));
    return v;
}

} // namespace

using TExcelModelTest = ExcelFixture;

TEST_F(TExcelModelTest, CreationGivesOneSheetWithoutGridlines)
{
    TExcel x(false, "Rapor");
    EXPECT_TRUE(x.ActiveSheet().NewCreatedObject);
    EXPECT_FALSE(x.Visible());
    EXPECT_FALSE(x.Excel().DisplayAlerts);
    EXPECT_EQ(SheetNames(x), QStringList{"Rapor"});
    // Compares addresses: the current sheet must be the workbook's own object, not a copy that
    // edits would miss.
    EXPECT_EQ(x.ActiveSheet().Sheet, &x.ActiveSheet().Workbook->ActiveSheet());
    EXPECT_FALSE(x.ActiveSheet().Sheet->DisplayGridlines);
    EXPECT_EQ(x.ActiveSheet().Workbook, x.ActiveSheet().LastWorkbook);
    // The export folder is made at creation, before anything is written.
    EXPECT_TRUE(QFileInfo(Exports()).isDir());
    EXPECT_TRUE(Sink.Messages.empty());
}

// A blank name, spaces included, becomes Sayfa with the first free number: Sayfa3 beside Sayfa1
// and Sayfa2, but Sayfa1 beside Sayfa2 alone. A name already in use, whatever its case, replaces
// that sheet by an empty one at the end. In each case the added sheet becomes the active one.
TEST_F(TExcelModelTest, AddSheetRules)
{
    struct TCase
    {
        QStringList Before; // the first is the creation's sheet
        QString Name;
        QStringList After;
        QString Active;
    };
    const TCase cases[] = {
        {{"Sayfa1", "Sayfa2"}, "", {"Sayfa1", "Sayfa2", "Sayfa3"}, "Sayfa3"},
        {{"Sayfa2"}, "  ", {"Sayfa2", "Sayfa1"}, "Sayfa1"},
        {{"Rapor"}, "Rapor", {"Rapor"}, "Rapor"},
        {{"Sayfa1", "Rapor", "Liste"}, "Rapor", {"Sayfa1", "Liste", "Rapor"}, "Rapor"},
        {{"A"}, "B", {"A", "B"}, "B"},
        // the spreadsheet compares names without case
        {{"A", "Rapor", "B"}, "RAPOR", {"A", "B", "RAPOR"}, "RAPOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before.join(',').toStdString() + " + '" + c.Name.toStdString() + "'");
        TExcel x(false, c.Before.front());
        // Starts at 1 because the constructor has already made the first sheet.
        for (qsizetype i = 1; i < c.Before.size(); ++i)
            x.AddSheet(c.Before[i], false);
        // mark every sheet, so a fresh one shows
        const TExcelWorkbook& book = *x.ActiveSheet().Workbook;
        // B2 is row 1, column 1 in the 0-based Value() calls below.
        for (int i = 1; i <= book.Sheets_Count(); ++i)
            book.Sheets(i).Range("B2").SetCells("eski");
        x.AddSheet(c.Name, false);
        EXPECT_EQ(SheetNames(x), c.After);
        ASSERT_TRUE(x.ActiveSheet().Sheet);
        EXPECT_EQ(x.ActiveSheet().Sheet->Name(), c.Active);
        // Empty even when the name existed before: the old sheet's mark must not come along.
        EXPECT_TRUE(x.ActiveSheet().Sheet->Empty());
        EXPECT_EQ(&book.ActiveSheet(), x.ActiveSheet().Sheet);
        EXPECT_FALSE(x.ActiveSheet().Sheet->DisplayGridlines);
        // The other sheets must still hold their mark, so replacing one sheet leaves its
        // neighbours alone.
        for (int i = 1; i <= book.Sheets_Count(); ++i) {
            if (&book.Sheets(i) != x.ActiveSheet().Sheet) {
                EXPECT_EQ(book.Sheets(i).Value(1, 1), "eski") << book.Sheets(i).Name().toStdString();
            }
        }
    }
}

TEST_F(TExcelModelTest, AddSheetDeletingPreviousKeepsSheetOne)
{
    TExcel x(false, "A");
    x.AddSheet("B", false);
    x.AddSheet("C", false);
    // Marks the third sheet, so that its value shows which of the three is left after the
    // deletion.
    x.ActiveSheet().Workbook->Sheets(3).Range("A1").SetCells("son");
    x.AddSheet("Yeni", true);
    EXPECT_EQ(SheetNames(x), QStringList{"Yeni"});
    // sheet 1 goes until one is left: the last one, renamed
    EXPECT_EQ(x.ActiveSheet().Sheet->Value(0, 0), "son");
    // a blank name with DeletePreviousSheets counts the old names first
    TExcel y(false, "");
    EXPECT_EQ(SheetNames(y), QStringList{"Sayfa2"});
}

// Tries each name with and without deletion of the previous sheets. The name has to be checked
// before anything is deleted, or the second call would lose sheets and then throw.
TEST_F(TExcelModelTest, RefusedSheetNamesChangeNothing)
{
    TExcel x(false, "Rapor");
    x.AddSheet("Liste", false);
    const QString refused[] = {
        QString(32, u'a'), "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "'ab", "ab'", "../x",
    };
    for (const QString& name : refused) {
        EXPECT_THROW(x.AddSheet(name, false), EExcelError) << name.toStdString();
        EXPECT_THROW(x.AddSheet(name, true), EExcelError) << name.toStdString();
        EXPECT_EQ(SheetNames(x), (QStringList{"Rapor", "Liste"}));
    }
    // 31 characters, Turkish letters counted as one each
    const QString longest = QString(30, u'a') + QString::fromUtf8("ş");
    // 30 letters and one ş are 31 characters but 32 bytes in UTF-8, so a limit counted in bytes
    // would refuse this name.
    x.AddSheet(longest, false);
    EXPECT_EQ(x.ActiveSheet().Sheet->Name(), longest);
    // A bad name in the constructor raises as well; it does not end in the warning that a failed
    // creation gives.
    EXPECT_THROW(TExcel(false, "a?b"), EExcelError);
}

TEST_F(TExcelModelTest, GetRangeWithNothingGivenLeavesTheRangeAlone)
{
    TExcel x(false, "Rapor");
    TFont font;
    font.Name = "Tahoma";
    font.Size = 12;
    font.Style = fsBold | fsUnderline;
    font.Color = clRed;
    // The alignments are vertical first, then horizontal, so the checks below expect centre for
    // VAlign and right for HAlign.
    TExcelRange styled = x.GetRange("A1:C2", &font, 0xF6F6F6, xlCenter, xlRight);
    styled.Borders().SetLineStyle(xlContinuous);
    styled.SetCells("x");
    const TExcelSheet& s = *x.ActiveSheet().Sheet;
    // A copy taken before the second GetRange, to be compared as a whole afterwards.
    const auto before = Styles(s, 0, 0, 1, 2);
    EXPECT_EQ(before[0].Fill, 0xF6F6F6);
    EXPECT_EQ(before[0].HAlign, TExcelStyle::haRight);
    EXPECT_EQ(before[0].VAlign, TExcelStyle::vaCenter);
    EXPECT_EQ(before[0].FontColor, 0xFF0000); // red in RGB
    // The style holds a reference to the font's name, which the workbook resolves to the text.
    EXPECT_EQ(s.Workbook().Font_Name(before[0].FontName), "Tahoma");

    // A null font and xlNone mean "not given" and must leave styles and values as they were.
    TExcelRange r = x.GetRange("A1:C2", nullptr, xlNone, xlNone, xlNone);
    EXPECT_EQ(r.Address(), "A1:C2");
    EXPECT_EQ(Styles(s, 0, 0, 1, 2), before);
    EXPECT_EQ(s.Value(1, 2), "x");
    // a value set where nothing else is given keeps the fill
    x.GetRange("B2", nullptr, xlNone, xlNone, xlNone).SetCells("y");
    EXPECT_EQ(s.Style(1, 1).Fill, 0xF6F6F6);
    EXPECT_EQ(s.Value(1, 1), "y");
}

// The opposite of GetRange: what is passed as xlNone is removed here, not kept. The range first
// gets a fill, a font colour and borders so that there is something to remove.
TEST_F(TExcelModelTest, SetRangeClearsWhatItIsNotGiven)
{
    TExcel x(false, "Rapor");
    TExcelRange r = x.GetRange("A1:B1", nullptr, 0x00FF00, xlCenter, xlCenter);
    r.Font().SetColor(clBlue);
    x.SetBorders(r, xlContinuous, clRed);
    const TExcelSheet& s = *x.ActiveSheet().Sheet;
    // Makes sure the border is there, or the check that it has gone would prove nothing.
    ASSERT_EQ(s.Style(0, 1).Border, 1);

    x.SetRange("A1:B1", false, 18, xlNone, xlNone, xlNone, xlNone, xlCenter, xlRight, true);
    for (int c : {0, 1}) {
        const TExcelStyle& st = s.Style(0, c);
        // -1 stands for no colour in the model, as 0 is black.
        EXPECT_EQ(st.Fill, -1);
        EXPECT_EQ(st.FontColor, -1);
        EXPECT_EQ(st.BorderColor, -1);
        EXPECT_EQ(st.Border, 0);
        EXPECT_TRUE(st.Bold);
        EXPECT_EQ(st.HAlign, TExcelStyle::haRight);
    }
    EXPECT_EQ(s.RowHeight(0), 18);

    // with a font: bold and colour come from the font, the fill and borders as given
    TFont font;
    font.Name = "Arial";
    font.Size = 9;
    font.Style = fsItalic;
    font.Color = clWindowText;
    // This form takes a font in place of a colour and a bold flag. The font is only italic, so
    // Bold must come out false; the fill 0x0000FF is BGR and is kept as RGB 0xFF0000.
    x.SetRange("A3:D3", true, 25, 0x0000FF, &font, 0x808080, xlContinuous, xlCenter, xlCenter);
    const TExcelStyle& t = s.Style(2, 3);
    EXPECT_EQ(t.Fill, 0xFF0000);
    EXPECT_EQ(t.BorderColor, 0x808080);
    EXPECT_EQ(t.Border, 1);
    EXPECT_FALSE(t.Bold);
    EXPECT_TRUE(t.Italic);
    EXPECT_EQ(t.FontSize, 9);
    EXPECT_EQ(t.FontColor, 0x000000); // the system text colour resolved
    // A merge is held as first row, first column, last row, last column, counted from 0: A3:D3 is
    // 2, 0, 2, 3.
    EXPECT_EQ(s.Merges(), (std::vector<TExcelSheet::TMerge>{{2, 0, 2, 3}}));
}

TEST_F(TExcelModelTest, SetFontKeepsNameAndSizeWhenNotGiven)
{
    TExcel x(false, "Rapor");
    x.SetFont("A1:B2", "Tahoma", 12, 0x0000FF, false, false, false);
    // A blank name and a size of -1 keep the old values, but a colour of xlNone clears the red set
    // above to -1.
    x.SetFont("A1:B2", "  ", -1, xlNone, true, true, true);
    const TExcelSheet& s = *x.ActiveSheet().Sheet;
    const TExcelStyle& st = s.Style(1, 1);
    EXPECT_EQ(s.Workbook().Font_Name(st.FontName), "Tahoma");
    EXPECT_EQ(st.FontSize, 12);
    EXPECT_EQ(st.FontColor, -1);
    EXPECT_TRUE(st.Bold && st.Italic && st.Underline);
    // The three flags are applied as given, so false switches them off. Only A1 is addressed, and
    // B1 must stay bold.
    x.SetFont("A1", "", -1, xlNone, false, false, false);
    EXPECT_FALSE(s.Style(0, 0).Bold || s.Style(0, 0).Italic || s.Style(0, 0).Underline);
    EXPECT_TRUE(s.Style(0, 1).Bold);
    // Only -1 means "keep the size"; 0 is a size that is refused.
    EXPECT_THROW(x.SetFont("A1", "", 0, xlNone, false, false, false), EExcelError);
}

TEST_F(TExcelModelTest, MergeKeepsTheTopLeftValueAndRefusesOverlaps)
{
    TExcel x(false, "Rapor");
    const TExcelSheet& s = *x.ActiveSheet().Sheet;
    // Before the merge a value set on a range goes into every cell of it, C1 included.
    x.GetRange("A1:C1", nullptr, xlNone, xlNone, xlNone).SetCells("her hücre");
    EXPECT_EQ(s.Value(0, 2), "her hücre");
    // Horizontal alignment comes first here, then vertical, the fill and the font colour. The
    // colours are BGR: fill 0xFF0000 is stored as RGB 0x0000FF, and font 0x0000FF as 0xFF0000.
    TExcelRange m = x.Merge("A1:C1", 20, xlLeft, xlCenter, 0xFF0000, 0x0000FF);
    EXPECT_EQ(s.Value(0, 0), "her hücre");
    EXPECT_EQ(s.Value(0, 2), "");
    // On a merged range only the top left cell takes the value, and Cells() reads it back from
    // there.
    m.SetCells("Başlık");
    EXPECT_EQ(s.Value(0, 0), "Başlık");
    EXPECT_EQ(s.Value(0, 1), "");
    EXPECT_EQ(m.Cells(), "Başlık");
    EXPECT_EQ(s.RowHeight(0), 20);
    EXPECT_EQ(s.Style(0, 2).Fill, 0x0000FF);
    EXPECT_EQ(s.Style(0, 2).FontColor, 0xFF0000);
    EXPECT_EQ(s.Style(0, 2).HAlign, TExcelStyle::haLeft);

    // the same area again is no change; one that overlaps is refused
    x.Merge("A1:C1", xlNone, xlNone, xlNone, xlNone, xlNone);
    // Each of these shares a cell with A1:C1 without being the same area: C1, A1 and B1 in turn.
    for (const char* overlap : {"C1:D1", "A1:A2", "B1:B3"})
        EXPECT_THROW(x.Merge(overlap, xlNone, xlNone, xlNone, xlNone, xlNone), EExcelError) << overlap;
    EXPECT_EQ(s.Merges().size(), 1u);
    // merging one cell merges nothing
    x.Merge("B1", xlNone, xlNone, xlNone, xlNone, xlNone);
    x.Merge("D1:E2", xlNone, xlNone, xlNone, xlNone, xlNone);
    // The two are A1:C1 and D1:E2. B1 alone lies inside the first, yet it is neither refused nor
    // added.
    EXPECT_EQ(s.Merges().size(), 2u);
}

TEST_F(TExcelModelTest, BordersDrawEveryEdgeAndColumnWidthTakesTheColumn)
{
    TExcel x(false, "Rapor");
    TExcelRange r = x.SetBorders("B2:C3", xlContinuous, 0x00FF00);
    const TExcelSheet& s = *x.ActiveSheet().Sheet;
    for (int row : {1, 2})
        for (int col : {1, 2}) {
            EXPECT_EQ(s.Style(row, col).Border, 1);
            EXPECT_EQ(s.Style(row, col).BorderColor, 0x00FF00);
        }
    // B1 touches the bordered block from above but gets no border: the line belongs to the cells
    // of the range only.
    EXPECT_EQ(s.Style(0, 1).Border, 0);
    // xlNone as the line style removes the border, while xlNone as the colour leaves the stored
    // colour, unlike SetRange, which resets it to -1.
    x.SetBorders(r, xlNone, xlNone);
    EXPECT_EQ(s.Style(1, 1).Border, 0);
    EXPECT_EQ(s.Style(1, 1).BorderColor, 0x00FF00);

    // Setting the width through C7 sets it for column C, index 2; column B stays at -1, which
    // means no width of its own.
    x.GetRange("C7", nullptr, xlNone, xlNone, xlNone).SetColumnWidth(13);
    EXPECT_EQ(s.ColumnWidth(2), 13);
    EXPECT_EQ(s.ColumnWidth(1), -1);
    // The widest column is 255 characters and the tallest row 409 points, so 256 and 410 are just
    // too much.
    EXPECT_THROW(x.GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetColumnWidth(256), EExcelError);
    EXPECT_THROW(x.SetRowHeight(r, 410), EExcelError);
}

TEST_F(TExcelModelTest, AddressesAndValuesTheSheetCannotHoldAreRefused)
{
    TExcel x(false, "Rapor");
    const auto get = [&](const QString& a) { return x.GetRange(a, nullptr, xlNone, xlNone, xlNone); };
    // Dollar signs and case do not matter, and the corners are put in order: b3 to a1 becomes
    // A1:B3.
    EXPECT_EQ(get("$b$3:a1").Address(), "A1:B3");
    // The last cell the format has. The list below begins one row and one column beyond it, and
    // includes letters and digits long enough to overflow an integer if they were simply added up.
    EXPECT_EQ(get("XFD1048576").Address(), "XFD1048576");
    for (const char* bad : {"A1048577", "XFE1", "A0", "A1:XFE2", "AAAAAAAAAAA1", "A99999999999999", "", "A", "1",
                            "A1:", "A1:B2:C3", "A 1", "Ç1"})
        EXPECT_THROW(get(bad), EExcelError) << bad;
    EXPECT_THROW(get("A1").Interior().SetColor(-5), EExcelError);
    EXPECT_THROW(get("A1").Interior().SetColor(clNone), EExcelError);
    EXPECT_THROW(get("A1").SetHorizontalAlignment(7), EExcelError);
    EXPECT_THROW(get("A1").Borders().SetLineStyle(99), EExcelError);
    // The refused calls have left no value behind.
    EXPECT_TRUE(x.ActiveSheet().Sheet->Empty());
}

TEST_F(TExcelModelTest, FailedCreationWarnsAndHoldsNothing)
{
    // Drops the trailing slash, so the file gets the very name the folder needs and the folder
    // cannot be made.
    QFile blocker(Exports().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // The constructor does not throw here: it reports through the message sink and leaves an
    // object without an application.
    TExcel x(false, "Rapor");
    EXPECT_FALSE(x.Visible());
    EXPECT_FALSE(x.ActiveSheet().ExcelApp);
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, QString::fromUtf8("Bilgisayarınızda Excel yüklü değil..!"));
    EXPECT_EQ(Sink.Beeps, std::vector<unsigned>{48});
    // Calls that need a book raise an error instead of following a null pointer.
    EXPECT_THROW(x.GetRange("A1", nullptr, xlNone, xlNone, xlNone), EExcelError);
    EXPECT_THROW(x.AddSheet("X", false), EExcelError);
    EXPECT_THROW(x.Excel(), EExcelError);
    EXPECT_FALSE(x.CreateExcel(true));
    // Both must return quietly with nothing to close, as an exception here would fail the test.
    x.QuitExcel();
    x.ExcelControl();
}

using TExcelShowTest = ExcelFixture;

TEST_F(TExcelShowTest, ShowingWritesANamedPrivateFileAndReleasesTheBook)
{
    FakeClock clock(tarnZaman::EncodeDateTime(2026, 12, 14, 9, 5, 7));
    TExcel x(false, QString::fromUtf8("Giriş-Çıkış (Özet).v2"));
    x.GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells("1");
    x.Excel().SetVisible(true);

    // The brackets and the dot each become an underscore, so "(Özet).v2" turns into "_Özet__v2";
    // letters, blanks and hyphens stay. The fake clock gives the rest of the name.
    const QString file = Exports() + QString::fromUtf8("Giriş-Çıkış _Özet__v2_2026-12-14_09-05-07.xlsx");
    EXPECT_EQ(Opened, QStringList{file});
    EXPECT_EQ(x.Excel().Written(), QStringList{file});
    EXPECT_EQ(ExportFiles(), QStringList{QFileInfo(file).fileName()}); // no temporary file left
    // Leaves out the bits Qt reports for the current user (0x0700), which repeat those of the
    // owner, group or others. Only the owner may read and write the file; the folder also needs
    // the execute bit to be entered.
    const auto mode = [](const QString& f) { return QFile::permissions(f) & 0x7077; }; // owner, group, others
    EXPECT_EQ(mode(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(mode(Exports()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // shown once: hidden again, the book closed, nothing written twice
    EXPECT_FALSE(x.Visible());
    EXPECT_TRUE(x.ActiveSheet().Workbook->Closed());
    EXPECT_TRUE(x.ActiveSheet().Sheet->Empty());
    EXPECT_THROW(x.GetRange("A1", nullptr, xlNone, xlNone, xlNone), EExcelError);
    // With the book closed, showing again writes no file and opens nothing.
    x.Excel().SetVisible(true);
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(TExcelShowTest, SharedSheetMakesAFreshBookForEveryExport)
{
    FakeClock clock(tarnZaman::EncodeDateTime(2026, 12, 14, 9, 5, 7));
    // Starts empty; Open_Shared_Sheet puts the object in.
    TExcel::THolder held(nullptr, nullptr);
    TExcel::Open_Shared_Sheet(held, "Rapor");
    ASSERT_TRUE(held);
    held->GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells("bir");
    held->Excel().SetVisible(true);
    // The book was shown and so is closed. The same holder now has to give a new one with an empty
    // sheet, not the old contents.
    TExcel::Open_Shared_Sheet(held, "Rapor");
    EXPECT_NE(held.get(), nullptr);
    EXPECT_EQ(SheetNames(*held), QStringList{"Rapor"});
    EXPECT_TRUE(held->ActiveSheet().Sheet->Empty());
    held->GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells("iki");
    held->Excel().SetVisible(true);

    const QString stem = Exports() + "Rapor_2026-12-14_09-05-07";
    // The clock stands still, so both exports want the same name; the second gets _0 and does not
    // overwrite the first.
    EXPECT_EQ(Opened, (QStringList{stem + ".xlsx", stem + "_0.xlsx"}));

    // a book still being filled gets the next sheet
    TExcel::Open_Shared_Sheet(held, "Liste");
    held->AddSheet("Ara", false);
    // No show came in between, so the second sheet joins the same book.
    EXPECT_EQ(SheetNames(*held), (QStringList{"Liste", "Ara"}));
}

TEST_F(TExcelShowTest, ATitleNeverLeavesTheExportFolder)
{
    FakeClock clock(tarnZaman::EncodeDateTime(2026, 12, 14, 9, 5, 7));
    TExcel::THolder held(nullptr, nullptr);
    // a path separator becomes a character of the name, never a step out of the folder
    for (const char* title : {"../x", "..", "..x", "~ .x"}) {
        TExcel::Open_Shared_Sheet(held, title);
        held->Excel().SetVisible(true);
    }
    ASSERT_EQ(Opened.size(), 4);
    for (const QString& f : Opened)
        EXPECT_EQ(QFileInfo(f).absolutePath() + "/", Exports()) << f.toStdString();
    // Each dot and slash turns into an underscore, so "../x" gives "___x". In the next name two
    // underscores come from ".." and the third is the one before the date.
    EXPECT_EQ(QFileInfo(Opened[0]).fileName(), "___x_2026-12-14_09-05-07.xlsx");
    EXPECT_EQ(QFileInfo(Opened[1]).fileName(), "___2026-12-14_09-05-07.xlsx");
    EXPECT_EQ(QFileInfo(Opened[2]).fileName(), "__x_2026-12-14_09-05-07.xlsx");
    EXPECT_EQ(QFileInfo(Opened[3]).fileName(), "_ _x_2026-12-14_09-05-07.xlsx");
    // No file lies directly in the home folder, where "../x" would have led.
    EXPECT_EQ(QDir(Home.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(TExcelShowTest, FailedWriteRaisesAndOpensNothing)
{
    TExcel x(false, "Rapor");
    // A cell holds at most 32,767 characters. The model takes the 40000, and the error comes only
    // when the file is written.
    x.GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells(QString(40000, u'x'));
    try {
        x.Excel().SetVisible(true);
        FAIL() << "the write succeeded";
    } catch (const EExcelError& e) {
        EXPECT_TRUE(e.Message().contains("32,767")) << e.what();
    }
    EXPECT_TRUE(Opened.isEmpty());
    // The listing includes hidden files, so a half-written temporary file would show up here.
    EXPECT_TRUE(ExportFiles().isEmpty());
    EXPECT_FALSE(x.Visible());
    // what was taken is gone: a second show writes nothing
    x.Excel().SetVisible(true);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(ExportFiles().isEmpty());
}

// When the opener reports failure the export still counts: the file stays and a message says where
// it is. If the desktop can open folders, the message asks whether to open the folder, and only a
// yes does so; otherwise it is a plain notice.
TEST_F(TExcelShowTest, AFileTheDesktopCannotOpenIsToldWhereItLies)
{
    OpenerAnswers = false;
    QStringList folders;
    // A copy of the shared folder opener, put back at the end; the fixture restores only the file
    // opener.
    const auto kept = TExcelApplication::Folder_Opener();
    struct TCase
    {
        bool Folder;      // the desktop opens folders
        int Answer;
        unsigned Style;
        int Opened_Folders;
    };
    for (const TCase& c : {TCase{true, IDYES, MB_ICONINFORMATION | MB_YESNO, 1},
                           TCase{true, IDNO, MB_ICONINFORMATION | MB_YESNO, 0},
                           TCase{false, IDOK, MB_ICONINFORMATION | MB_OK, 0}}) {
        SCOPED_TRACE(c.Answer);
        // The lists grow across the passes of the loop, and the sizes below count one pass only.
        folders.clear();
        Opened.clear();
        Sink.Messages.clear();
        // An empty function means that the desktop cannot open folders.
        TExcelApplication::Folder_Opener() = nullptr;
        if (c.Folder)
            TExcelApplication::Folder_Opener() = [&](const QString& Folder) {
                folders << Folder;
                return true;
            };
        // Sets the button the recording sink presses when the message comes up.
        Sink.Answers = {c.Answer};
        TExcel x(false, "Rapor");
        x.GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells("1");
        EXPECT_NO_THROW(x.Excel().SetVisible(true));
        ASSERT_EQ(Opened.size(), 1);
        EXPECT_TRUE(QFile::exists(Opened[0]));
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Caption, "Bilgi");
        EXPECT_EQ(Sink.Messages[0].Style, c.Style);
        EXPECT_EQ(Sink.Messages[0].Text, TExcelApplication::Not_Opened_Text(Opened[0], c.Folder));
        EXPECT_TRUE(Sink.Messages[0].Text.contains(QDir::toNativeSeparators(Opened[0])));
        EXPECT_EQ(folders.size(), c.Opened_Folders);
        if (!folders.isEmpty()) {
            // Canonical paths, so that a link in the temporary path or a trailing slash makes no
            // difference.
            EXPECT_EQ(QDir(folders[0]).canonicalPath(), QDir(Exports()).canonicalPath());
        }
    }
    TExcelApplication::Folder_Opener() = kept;
}

TEST(TExcelSheetNames, TitlesBecomeNamesTheFormatTakes)
{
    // The third title would be cut at 31 characters in the middle of "Geçiş", so it goes back to
    // the end of the word before, 26 characters. The 40 x's have no blank to go back to and are
    // cut at 31. Slash, backslash and colon become hyphens, square brackets round ones, and ? and
    // * are dropped, as are blanks and apostrophes at the ends.
    const std::pair<QString, QString> cases[] = {
        {"Rapor", "Rapor"},
        {"Ayrıntılı Personel Geçiş Raporu", "Ayrıntılı Personel Geçiş Raporu"}, // 31: whole
        {"Personel Bazında Ayrıntılı Geçiş Raporu", "Personel Bazında Ayrıntılı"},
        {"Giriş/Çıkış: Mart? [Bina] *", "Giriş-Çıkış- Mart (Bina)"},
        {"a\\b", "a-b"},
        {"'Rapor'", "Rapor"},
        {"  ?*  ", ""},
        {QString(40, u'x'), QString(31, u'x')},
    };
    for (const auto& [title, name] : cases) {
        EXPECT_EQ(TExcelSheet::Name_Of_Title(title), name) << title.toStdString();
        // A title with nothing usable gives an empty name, which is left out of the check; every
        // other result must pass the rules AddSheet applies.
        if (!name.isEmpty()) {
            EXPECT_NO_THROW(TExcelSheet::Check_Name(name)) << name.toStdString();
        }
    }
}
