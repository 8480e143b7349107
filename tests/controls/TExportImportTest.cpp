/*
 * Tests turning columns of text into a delimited file and back. Writing goes in a fixed order:
 * choose the field names and the title switch, call Init to build one column per name, fill the
 * columns, then save. Reading first decodes a file into lines and then splits each line at the
 * separator. Links between column numbers and field names, and the record list for an imported
 * row, are checked on their own. Expected files are compared byte by byte, because code page and
 * line ends are part of the format.
 */
#include "controls/TExportImport.h"
#include "core/Ansi.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker text, so it is never mistaken for an empty file,
// which is a valid result in these tests.
QByteArray ReadAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True only if every byte was accepted. The file closes as the function returns, so a caller can
// read it at once.
bool WriteAll(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}

} // namespace

TEST(TExportImport, StartsEmptyWithTitlesAndSemicolon)
{
    TExportImport ei;
    EXPECT_TRUE(ei.Fields.isEmpty());
    EXPECT_TRUE(ei.SelectedFields.isEmpty());
    EXPECT_TRUE(ei.Linked_Fields.isEmpty());
    EXPECT_TRUE(ei.CaptionInclude);
    EXPECT_EQ(ei.Separator, ";");
    EXPECT_EQ(ei.Count(), 0);
}

TEST(TExportImport, SplitsLinesAtTheSeparator)
{
    struct TCase {
        QString Separator, Line;
        QStringList Fields;
    };
    // A field is cut off at each separator, and only what remains after the last one is dropped
    // when blank. So ";" gives one empty field, while "||" split at "|" gives two. A long
    // separator matches from the left: "a:::b" at "::" leaves ":b".
    const TCase cases[] = {
        {";", "a;;b", {"a", "", "b"}},
        {";", "a;b;", {"a", "b"}},        // no empty field after a closing separator
        {";", "a; ", {"a"}},              // nor a blank one
        {";", "a;b; x ", {"a", "b", " x "}},  // a last field that is not blank stays untrimmed
        {";", " a ;\t", {" a "}},
        {";", "\"x;y\"", {"\"x", "y\""}}, // quotes mean nothing
        {";", "", {}},
        {";", "   ", {}},
        {";", ";", {""}},
        {"|", "||", {"", ""}},
        {"||", "||", {""}},
        {"||", "a||b||c", {"a", "b", "c"}},  // a long separator goes whole
        {"::", "a:::b", {"a", ":b"}},
        {"", "a;b", {"a;b"}},                // no separator: the line is one field
    };
    TExportImport ei;
    for (const TCase& c : cases) {
        ei.Separator = c.Separator;
        // Starts with an old entry to prove that the call replaces the list instead of adding to
        // it.
        QStringList out{"old"};
        ei.Satiri_Sutun_Yap(c.Line, out);
        EXPECT_EQ(out, c.Fields) << qPrintable(c.Separator) << " | " << qPrintable(c.Line);
    }
}

TEST(TExportImport, ReadsLinkEntries)
{
    struct TCase {
        QString Entry;
        bool Link;
        int Column;
        QString Name;
    };
    // An entry is cut at its first arrow, so "1->a->b" names the field "a->b", and both halves are
    // trimmed. A negative column or a blank name means no link.
    const TCase cases[] = {
        {"0->Ad", true, 0, "Ad"},
        {"  3 ->  Kart No  ", true, 3, "Kart No"},
        {"x->Ad", true, 0, "Ad"},  // a column that is not a number reads as 0
        {"1->a->b", true, 1, "a->b"},
        {"-1->Ad", false, -1, ""},
        {"2->", false, -1, ""},
        {"2->  ", false, -1, ""},
        {"Kart No", false, -1, ""},
        {"", false, -1, ""},
    };
    TExportImport ei;
    for (const TCase& c : cases) {
        ei.Linked_Fields = {c.Entry};
        // Both outputs start with values no case expects, so a refused entry must reset them to -1
        // and "".
        int column = 77;
        QString name = "old";
        EXPECT_EQ(ei.Sutun_ve_Alan_Adi_Al(0, column, name), c.Link) << qPrintable(c.Entry);
        EXPECT_EQ(column, c.Column) << qPrintable(c.Entry);
        EXPECT_EQ(name, c.Name) << qPrintable(c.Entry);
    }
    // entries that are not there are not links
    int column = 5;
    QString name = "x";
    // Linked_Fields still holds the single entry of the last case, so 1 is just past its end.
    EXPECT_FALSE(ei.Sutun_ve_Alan_Adi_Al(1, column, name));
    EXPECT_EQ(column, -1);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(ei.Sutun_ve_Alan_Adi_Al(-1, column, name));
}

TEST(TExportImport, InitTrimsTheNamesAsOneTextAndMakesAColumnEach)
{
    TExportImport ei;
    ei.SelectedFields = {"", " ", "  Ad", "Soyad ", "", " Kapı", "Kart No  ", "", "\t"};
    // The names are trimmed as if joined into one text: the two blank lines before "  Ad" go along
    // with its indent, and so does everything after "Kart No". Five of the nine names are left.
    ei.Init();
    // only the ends of the whole text go: blank lines inside and inner names keep their blanks
    EXPECT_EQ(ei.SelectedFields, QStringList({"Ad", "Soyad ", "", " Kapı", "Kart No"}));
    ASSERT_EQ(ei.Count(), 5);
    // With CaptionInclude on, each column starts with its title, so the data begins at index 1. An
    // empty name inside the list still gets a column.
    EXPECT_EQ(ei.Cols(0), QStringList({"Ad"}));
    EXPECT_EQ(ei.Cols(2), QStringList({""}));
    EXPECT_THROW(ei.Cols(5), EListError);
    EXPECT_THROW(ei.Cols(-1), EListError);

    ei.Cols(0) << "x";
    ei.CaptionInclude = false;
    ei.Init();
    ASSERT_EQ(ei.Count(), 5);
    // Calling Init again rebuilds the columns and discards the "x". Without titles they start
    // empty.
    EXPECT_TRUE(ei.Cols(0).isEmpty());

    ei.SelectedFields = {"", "  "};
    ei.Init();
    EXPECT_TRUE(ei.SelectedFields.isEmpty());
    EXPECT_EQ(ei.Count(), 0);
}

TEST(TExportImport, WritesWindows1254LinesWithCrLfAndNoMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("liste.csv");
    TExportImport ei;

    // titles only
    ei.SelectedFields = {"Tarih", "Kişi"};
    // Init has to follow the choice of fields and precede any use of Cols, since it creates the
    // columns.
    ei.Init();
    ASSERT_TRUE(ei.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), QByteArray("Tarih;Ki\xFEi\r\n"));

    // a short column gives empty fields; values are written as they are
    ei.Cols(0) << "01.02.2024" << "02.02.2024" << "03.02.2024";
    ei.Cols(1) << "Şükrü Çağlar" << "a;b \"c\"";
    ASSERT_TRUE(ei.SaveToFile(path));
    // The quotes and the separator inside a value are written without escaping. The letter after
    // \xC7 is spelled \x61 because a plain "a" would be read as part of the hex escape.
    EXPECT_EQ(ReadAll(path), QByteArray("Tarih;Ki\xFEi\r\n"
                                        "01.02.2024;\xDE\xFCkr\xFC \xC7\x61\xF0lar\r\n"
                                        "02.02.2024;a;b \"c\"\r\n"
                                        "03.02.2024;\r\n"));

    // letters the code page lacks become '?', a surrogate pair one '?'; no titles
    ei.CaptionInclude = false;
    ei.Separator = "||";
    ei.SelectedFields = {"A", "B", "C"};
    ei.Init();
    ei.Cols(0) << "İĞÖıö€";
    ei.Cols(1) << QString::fromUtf8("中");
    ei.Cols(2) << QString::fromUtf8("x\xF0\x9F\x98\x80y");
    ASSERT_TRUE(ei.SaveToFile(path));
    // Each Turkish letter and the euro sign takes one byte in Windows-1254. The last column shows
    // x?y, so the two halves of the pair do not give two question marks.
    EXPECT_EQ(ReadAll(path), QByteArray("\xDD\xD0\xD6\xFD\xF6\x80||?||x?y\r\n"));

    // nothing to write gives an empty file
    ei.SelectedFields.clear();
    ei.Init();
    ASSERT_TRUE(ei.SaveToFile(path));
    // The file held text from the previous save, so this also shows that saving replaces the old
    // content.
    EXPECT_EQ(ReadAll(path), QByteArray());
}

// Lines are written in parts: a file many times larger than one part, and a value larger
// than a part, come out whole and in order.
TEST(TExportImport, LargeFilesAndLongValuesAreWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("buyuk.csv");
    TExportImport ei;
    ei.SelectedFields = {"Sıra", "Ad", "Not"};
    ei.Init();
    QByteArray expected = "S\xFDra;Ad;Not\r\n";
    for (int r = 0; r < 40000; ++r) {
        const QString name = QStringLiteral("Kişi %1 Çağ").arg(r);
        // One row in the middle carries a note of 700000 letters, one byte each in the code page,
        // with ordinary rows before and after it to show that the order holds.
        const QString note = r == 20000 ? QString(700000, u'ğ') : QStringLiteral("not %1").arg(r % 7);
        ei.Cols(0) << QString::number(r);
        ei.Cols(1) << name;
        ei.Cols(2) << note;
        expected += QByteArray::number(r) + ';' + Ansi::EncodeQ(name) + ';' + Ansi::EncodeQ(note) + "\r\n";
    }
    ASSERT_TRUE(ei.SaveToFile(path));
    // Compared as a plain condition, so a mismatch does not print both large texts; the size check
    // below then gives a first hint.
    EXPECT_TRUE(ReadAll(path) == expected);
    EXPECT_EQ(ReadAll(path).size(), expected.size());
}

TEST(TExportImport, AFileThatCannotBeWrittenFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("dosya");
    ASSERT_TRUE(WriteAll(blocker, "x"));
    TExportImport ei;
    ei.SelectedFields = {"Ad"};
    ei.Init();
    // A plain file stands where the path needs a folder, so the target cannot be created.
    EXPECT_FALSE(ei.SaveToFile(blocker + "/liste.csv"));
    EXPECT_FALSE(ei.SaveToFile(dir.path()));  // a folder
    // Only the blocking file may remain: neither failed save leaves a partial or temporary file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"dosya"}));
}

TEST(TExportImport, WrittenFilesReadBackFieldForField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("geri.csv");
    // Each row ends in a field that is not blank, because splitting drops a blank last field.
    // Empty fields ahead of it and the blanks around " boşluklu " must survive.
    const QList<QStringList> rows = {
        {"Giriş", "Ömer Işık", "12345", "Kapı 1"},
        {"Çıkış", "Ayşe Öğüt", "0", " boşluklu "},
        {"", "", "", "son"},
    };
    TExportImport ei;
    ei.SelectedFields = {"Olay", "Kişi", "Kart No", "Kapı"};
    ei.Init();
    for (const QStringList& r : rows)
        for (int c = 0; c < r.size(); ++c)
            ei.Cols(c) << r[c];
    ASSERT_TRUE(ei.SaveToFile(path));

    QStringList lines;
    ASSERT_TRUE(TExportImport::Dosyadan_Oku(path, lines));
    ASSERT_EQ(lines.size(), 4);
    QStringList fields;
    ei.Satiri_Sutun_Yap(lines[0], fields);
    EXPECT_EQ(fields, ei.SelectedFields);
    for (int r = 0; r < rows.size(); ++r) {
        ei.Satiri_Sutun_Yap(lines[r + 1], fields);
        EXPECT_EQ(fields, rows[r]) << r;
    }
}

TEST(TExportImport, ReadsLinesByTheByteOrderMarkThenUtf8ElseWindows1254)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QStringList Lines;
    };
    const QString sehir = QStringLiteral("Ad;Şehir");
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    // Writes the same characters twice, low byte first for one file and high byte first for the
    // other, each behind its own mark.
    for (QChar c : sehir + "\r\nx;ğ") {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        le.append(lo).append(hi);
        be.append(hi).append(lo);
    }
    // Without a mark, bytes that form valid UTF-8 are read as such and anything else as
    // Windows-1254, so a lone \xC4 becomes "Ä". CR, LF and CR LF each end a line, but LF followed
    // by CR is two ends with an empty line between. The line end that closes the file adds no
    // further line.
    const TCase cases[] = {
        {"utf-8", QByteArray("\xEF\xBB\xBF") + sehir.toUtf8() + "\r\nx;\xC4\x9F", {sehir, "x;ğ"}},
        {"utf-16le", le, {sehir, "x;ğ"}},
        {"utf-16be", be, {sehir, "x;ğ"}},
        {"1254", QByteArray("Ad;\xDE\x65hir\r\nx;\xF0\r\n"), {sehir, "x;ğ"}},
        {"utf-8 without mark", QStringLiteral("Çağrı;Öğüt\r\nx;ğ").toUtf8(), {"Çağrı;Öğüt", "x;ğ"}},
        {"1254 that is no utf-8", QByteArray("\xC7" "a\xF0r\xFD;\xD6\xF0\xFCt"), {"Çağrı;Öğüt"}},
        {"utf-8 cut inside a letter reads as 1254", QByteArray("a;\xC4"), {"a;Ä"}},
        {"ascii", QByteArray("Ad;Soyad\r\n"), {"Ad;Soyad"}},
        {"line ends", QByteArray("a\rb\nc\r\nd\n\re"), {"a", "b", "c", "d", "", "e"}},
        {"blank lines inside", QByteArray("a\r\n\r\nb\r\n\r\n"), {"a", "", "b", ""}},
        {"empty", QByteArray(), {}},
        {"mark only", QByteArray("\xEF\xBB\xBF"), {}},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        const QString path = dir.filePath("oku.csv");
        ASSERT_TRUE(WriteAll(path, c.Bytes));
        QStringList lines{"old"};
        ASSERT_TRUE(TExportImport::Dosyadan_Oku(path, lines)) << c.Name;
        EXPECT_EQ(lines, c.Lines) << c.Name;
    }
    QStringList lines{"old"};
    // A missing file is reported as false, and the list is still emptied, so no old lines are left
    // to be taken for its content.
    EXPECT_FALSE(TExportImport::Dosyadan_Oku(dir.filePath("yok.csv"), lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST(TExportImport, RowDataOwnsItsRecords)
{
    TImportRowData row;
    // Ekle returns the stored record itself: Get_Cols(0) gives the same pointer. Records are found
    // by their place in the row, so a column number of -1 is kept as it is.
    TImportData* a = row.Ekle(0, "Ad", "Ali");
    row.Ekle(-1, "", "x");
    ASSERT_EQ(row.Count(), 2);
    EXPECT_EQ(row.Get_Cols(0), a);
    EXPECT_EQ(row.Get_Cols(1)->Sutun_No, -1);
    EXPECT_EQ(row.Get_Cols(1)->Veri, "x");
    EXPECT_THROW(row.Get_Cols(2), EListError);
    row.Clear_Data();
    EXPECT_EQ(row.Count(), 0);
}
