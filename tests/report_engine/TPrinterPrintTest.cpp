/*
 * Prints a small report to a PDF and checks the result from outside, by running pdfinfo, pdftotext
 * and pdftoppm on the written file. The fixture chooses the PDF printer, answers its file name
 * question with a path in a temporary directory and counts how often it is asked. The tests then
 * change page visibility, copies or orientation, call Print and look at the file. The printer
 * choice and the question handler are shared by the whole program, so they are put back after each
 * test. The last test needs no report and only checks the paper table.
 */
#include "report_engine/TPrinterReportControl.h"
#include "tests/report_engine/ReportFixture.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Waits up to 60 seconds. A program that is missing or too slow fails the test, but the function
// still returns whatever output there is. The exit code is not looked at, so callers must check
// the text or the file produced.
QString Tool(const QString& Program, const QStringList& Arguments)
{
    QProcess p;
    p.start(Program, Arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << Program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Printing : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        ASSERT_TRUE(Dir.isValid());
        TRptPrinter::Choose(TRptPrinter::PdfName);
        KeptAsk = TRptPrinter::Ask_Pdf_File();
        // The handler captures this fixture, so it must not outlive the test; TearDown puts the
        // kept one back. It reads Pdf when called, which lets a test change the answer after
        // SetUp.
        TRptPrinter::Ask_Pdf_File() = [this] {
            ++Asked;
            return Pdf;
        };
        // Three pages of one line each: a yellow label that names its page.
        UsableHeight(1000);
        Rpt.PageConf().Set_PaperSize(ppA4);
        // A line takes 900 of the usable 1000 px, so the 100 px left never hold a second one and
        // three lines make three pages.
        const TModelIndex m = Model(QStringLiteral("Sayfa"), 900, {QStringLiteral("Ad")});
        TPrinterControl& label = Rpt.Models.Get_ModelLine(m)->Controls[0];
        label.Properties->Size = Pixel_To_Printer_Size(100, 50, 300, 60);
        label.Properties->Transparent = false;
        label.Properties->Color = clYellow;
        label.Properties->Brush.Color = clYellow;
        label.Properties->Set_Font(QStringLiteral("DejaVu Sans"), 20, clBlack, 0);
        for (int i = 1; i <= 3; ++i) {
            Rpt.Lines.Add(QStringLiteral("Sayfa"), QStringLiteral("Sayfa No"));
            // A value set by name goes into the line added last, so this must follow its Add.
            Rpt.Lines.SetValue(QStringLiteral("Ad"), QStringLiteral("Sayfa%1").arg(i));
        }
    }
    void TearDown() override
    {
        TRptPrinter::Ask_Pdf_File() = KeptAsk;
        TRptPrinter::Choose(QString());
    }
    // The same number as first and last page limits pdftotext to one page, and "-" sends the text
    // to standard output. Simplifying removes the line ends and the form feed, so the result
    // compares with the bare label text.
    QString PageText(int Page)
    {
        return Tool(QStringLiteral("pdftotext"), {"-f", QString::number(Page), "-l", QString::number(Page), Pdf, "-"})
            .simplified();
    }

    QTemporaryDir Dir;
    // Built from Dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    QString Pdf = Dir.filePath(QStringLiteral("rapor.pdf"));
    int Asked = 0;
    std::function<QString()> KeptAsk;
};

// The second page invisible and two copies: pages 1, 3, 1, 3.
TEST_F(Printing, VisiblePagesCollatedToPdf)
{
    ASSERT_EQ(Rpt.Lines.PageCount(), 3);
    Rpt.Lines.SetPageVisible(1, false);
    Rpt.OldSettings.Kopya = 2;
    Rpt.Print();
    EXPECT_EQ(Asked, 1);
    ASSERT_TRUE(QFile::exists(Pdf));
    const QString info = Tool(QStringLiteral("pdfinfo"), {Pdf});
    // Two visible pages times two copies make 4; the word boundary keeps 40 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595.2")) || info.contains(QStringLiteral("595 x 842")))
        << info.toStdString();
    EXPECT_EQ(PageText(1), QStringLiteral("Sayfa1"));
    EXPECT_EQ(PageText(2), QStringLiteral("Sayfa3"));
    EXPECT_EQ(PageText(3), QStringLiteral("Sayfa1"));
    EXPECT_EQ(PageText(4), QStringLiteral("Sayfa3"));

    // Page 1 at 96 dpi: the label's yellow where the screen shows it, (37 + 100, 50) on (no
    // top margin here).
    Tool(QStringLiteral("pdftoppm"), {"-r", "96", "-f", "1", "-l", "1", "-png", Pdf, Dir.filePath("p")});
    QImage page(Dir.filePath(QStringLiteral("p-1.png")));
    ASSERT_FALSE(page.isNull());
    // A4 at 96 dpi: 8.27 in gives 794 px and 11.69 in gives 1123 px.
    EXPECT_EQ(page.size(), QSize(794, 1123));
    // The label covers x 137 to 437 and y 50 to 110. This point lies near its lower right corner,
    // clear of the text; the next three lie just above, left and right of it and must stay white.
    EXPECT_EQ(page.pixelColor(137 + 290, 50 + 55), QColor(Qt::yellow));
    EXPECT_EQ(page.pixelColor(137 + 150, 50 - 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(137 - 5, 50 + 30), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(137 + 300 + 3, 50 + 30), QColor(Qt::white));
}

// No visible page or a refused file name: nothing printed, nothing asked.
TEST_F(Printing, NothingToPrint)
{
    for (int i = 0; i < 3; ++i)
        Rpt.Lines.SetPageVisible(i, false);
    Rpt.Print();
    // Visible pages are looked for before the file name is asked.
    EXPECT_EQ(Asked, 0);
    Rpt.Lines.SetPageVisible(0, true);
    // An empty answer from the handler stands for a refused file name.
    Pdf.clear();
    Rpt.Print();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

// Copies of -1 or 0 print once; landscape turns the page.
TEST_F(Printing, OneCopyAtLeastAndLandscape)
{
    Rpt.OldSettings.Kopya = 0;
    Rpt.PageConf().Set_Orient(orHorizontal);
    Rpt.Print();
    const QString info = Tool(QStringLiteral("pdfinfo"), {Pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    // The first number is the page width in points; 841 or 842 is the long side of A4, so the page
    // lies on its side.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12]")))) << info.toStdString();
}

// A paper without a number answers -1, and the two such papers tried for a page size give an empty
// result even though a width and length are passed.
TEST(PaperTable, NumbersAndSizes)
{
    EXPECT_EQ(TRptPrinter::Paper_Number(ppA4Small), 9);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppA3), 8);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppTabloId), 3);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppCustom), 256);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppRpt10X14), -1);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppRpt11X17), -1);
    EXPECT_EQ(TRptPrinter::Paper_Number(ppDefault), -1);
    EXPECT_FALSE(TRptPrinter::Paper_Page_Size(ppRpt10X14, orVertical, 10, 14));
    EXPECT_FALSE(TRptPrinter::Paper_Page_Size(ppDefault, orVertical, 10, 14));

    const QSizeF b4 = TRptPrinter::Paper_Page_Size(ppB4, orVertical, 0, 0)->size(QPageSize::Millimeter);
    EXPECT_NEAR(b4.width(), 250, 0.5);
    EXPECT_NEAR(b4.height(), 354, 0.5);
    const QSizeF a4 = TRptPrinter::Paper_Page_Size(ppA4Small, orVertical, 0, 0)->size(QPageSize::Millimeter);
    EXPECT_NEAR(a4.width(), 210, 0.5);
    EXPECT_NEAR(a4.height(), 297, 0.5);
    // Custom: tenths of a millimetre; landscape takes the width from the length.
    const QSizeF custom = TRptPrinter::Paper_Page_Size(ppCustom, orHorizontal, 8.5, 11)->size(QPageSize::Millimeter);
    // The 11 in length becomes the width, 11 * 25.4 = 279.4 mm, and 8.5 * 25.4 = 215.9 mm the
    // height.
    EXPECT_NEAR(custom.width(), 279.4, 0.05);
    EXPECT_NEAR(custom.height(), 215.9, 0.05);
}

} // namespace
