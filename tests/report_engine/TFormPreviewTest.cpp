/*
 * Drives the print settings window and the preview window with simulated clicks and keys, then
 * checks the report behind them. Pages fills the fixture's Rpt with a small document, and
 * DriveModal opens a window and runs the test's callback while it is up. Choices come back through
 * Rpt.OldSettings and the Visible flags of the pages, which the tests read once the window has
 * closed. The last test follows the longer road from design form to layout file, loaded report,
 * preview and PDF. A document has to be built before its window opens, because the page numbers
 * and lists shown come from Rpt.
 */
#include "controls/TMyComboBox.h"
#include "core/TGlobals.h"
#include "controls/TTarnScrollBox.h"
#include "report_engine/TFormPreview.h"
#include "report_engine/TFormPrinterReportSettings.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "tests/report_engine/ReportFixture.h"
#include "tests/support/TModalDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Rpt comes from the base fixture, so the helpers and the callbacks that capture this work on the
// same report.
class Windows : public ReportFixture
{
protected:
    // Pages of one line each, named "Sayfa No", on A4 portrait.
    void Pages(int Count)
    {
        const TModelIndex m = Model(QStringLiteral("Sayfa"), 1000, {QStringLiteral("Ad")});
        TPrinterControl& label = Rpt.Models.Get_ModelLine(m)->Controls[0];
        // The preview tests read a pixel 30 in from the margin, which is 10 inside this label's
        // corner. It must show plain aqua there, so the label is opaque and its short text is
        // centred, well away from the corner.
        label.Properties->Size = Pixel_To_Printer_Size(20, 20, 400, 40);
        label.Properties->Transparent = false;
        label.Properties->Color = clAqua;
        label.Properties->Brush.Color = clAqua;
        label.Properties->Alignment = itaCenter;
        label.Properties->Set_Font(QStringLiteral("DejaVu Sans"), 16, clNavy, 0);
        // SetValue names no line, so it has to follow the Add whose line it fills. Counting from 1
        // makes the printed text match the page number.
        for (int i = 1; i <= Count; ++i) {
            Rpt.Lines.Add(QStringLiteral("Sayfa"), QStringLiteral("Sayfa No"));
            Rpt.Lines.SetValue(QStringLiteral("Ad"), QStringLiteral("Sayfa %1").arg(i));
        }
    }
    // The callback must end by closing the window, with BtnTamam or BtnIptal, because
    // Printing_Settings is modal and the checks after it wait for its return.
    void Settings(const std::function<void(TFormPrinterReportSettings&)>& Drive)
    {
        DriveModal<TFormPrinterReportSettings>([this] { Rpt.Printing_Settings(true, nullptr); }, Drive);
    }
    // Sends real key presses instead of setText, so the edit's own input filtering takes part. The
    // old text is removed first; an empty Text therefore leaves the edit empty.
    static void Type(QLineEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    }
    // One flag per page in page order, so index 0 stands for page 1.
    std::vector<bool> Visible()
    {
        std::vector<bool> v;
        for (int i = 0; i < Rpt.Lines.PageCount(); ++i)
            v.push_back(Rpt.Lines.Get_Pages(i).Visible);
        return v;
    }
};

// With a single page there is nothing to choose, so the range and the tick list are disabled, yet
// the range edits still show 1 and 1.
TEST_F(Windows, OnePageOffersOnlyAll)
{
    Pages(1);
    Settings([](TFormPrinterReportSettings& f) {
        EXPECT_TRUE(f.Radio_Tumu->isEnabled());
        EXPECT_TRUE(f.Radio_Tumu->isChecked());
        EXPECT_FALSE(f.Radio_Sayfa->isEnabled());
        EXPECT_FALSE(f.Radio_Secim->isEnabled());
        EXPECT_EQ(f.Edit_Ilk_No->text(), QStringLiteral("1"));
        EXPECT_EQ(f.Edit_Son_No->text(), QStringLiteral("1"));
        // The chosen printer is offered first; the PDF file is always the last choice.
        EXPECT_EQ(f.Combo_Yazicilar->currentText(), TRptPrinter::Current());
        EXPECT_EQ(f.Combo_Yazicilar->itemText(f.Combo_Yazicilar->count() - 1), QStringLiteral("PDF"));
        TTestWindow::SavePng(&f, QStringLiteral("print_settings_one_page"));
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    // Secili records the chosen radio button: 0 for Radio_Tumu, 1 for Radio_Sayfa and 2 for
    // Radio_Secim, as this test and the next two show.
    EXPECT_EQ(Rpt.OldSettings.Secili, 0);
    EXPECT_EQ(Rpt.OldSettings.Kopya, 1);
}

// Five pages: all offered first (1 to 5); "Sayfa" with 4 and 2 prints 2 to 4.
TEST_F(Windows, PageRangeIsSwapped)
{
    Pages(5);
    Settings([](TFormPrinterReportSettings& f) {
        EXPECT_TRUE(f.Radio_Tumu->isChecked());
        EXPECT_EQ(f.Edit_Ilk_No->text(), QStringLiteral("1"));
        EXPECT_EQ(f.Edit_Son_No->text(), QStringLiteral("5"));
        EXPECT_FALSE(f.Edit_Ilk_No->isEnabled());
        EXPECT_FALSE(f.CheckList_Sayfalar->isEnabled());
        // The radio button has to be clicked before typing, since the range edits start disabled
        // and a disabled widget takes no keys.
        QTest::mouseClick(f.Radio_Sayfa, Qt::LeftButton);
        EXPECT_TRUE(f.Edit_Ilk_No->isEnabled());
        Type(f.Edit_Ilk_No, QStringLiteral("4"));
        Type(f.Edit_Son_No, QStringLiteral("2"));
        Type(f.Edit_Kopya, QStringLiteral("3"));
        TTestWindow::SavePng(&f, QStringLiteral("print_settings_range"));
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    // Pages 2 to 4 are indexes 1 to 3; the first and last pages are hidden.
    EXPECT_EQ(Visible(), std::vector<bool>({false, true, true, true, false}));
    // The range is stored in rising order, not as typed: 4 and 2 become Ilk 2 and Son 4.
    EXPECT_EQ(Rpt.OldSettings.Ilk, 2);
    EXPECT_EQ(Rpt.OldSettings.Son, 4);
    EXPECT_EQ(Rpt.OldSettings.Secili, 1);
    EXPECT_EQ(Rpt.OldSettings.Kopya, 3);

    // A second opening shows the last choice.
    Settings([](TFormPrinterReportSettings& f) {
        // Ilk shows 2 although 4 was typed, because the window is filled from the stored, already
        // swapped range.
        EXPECT_TRUE(f.Radio_Sayfa->isChecked());
        EXPECT_EQ(f.Edit_Ilk_No->text(), QStringLiteral("2"));
        EXPECT_EQ(f.Edit_Kopya->text(), QStringLiteral("3"));
        QTest::mouseClick(f.BtnIptal, Qt::LeftButton);
    });
}

// The list opens with each page ticked, and the ticks become the pages' Visible flags on BtnTamam.
TEST_F(Windows, TickedPages)
{
    Pages(5);
    Settings([](TFormPrinterReportSettings& f) {
        QTest::mouseClick(f.Radio_Secim, Qt::LeftButton);
        // Asserted before the items are used, because item() returns null for a row past the end.
        ASSERT_EQ(f.CheckList_Sayfalar->count(), 5);
        EXPECT_TRUE(f.CheckList_Sayfalar->isEnabled());
        EXPECT_EQ(f.CheckList_Sayfalar->item(2)->text(), QStringLiteral("Sayfa No - 3"));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f.CheckList_Sayfalar->item(i)->checkState(), Qt::Checked);
        // Row 2 is page 3, so the third flag below turns false.
        f.CheckList_Sayfalar->item(2)->setCheckState(Qt::Unchecked);
        TTestWindow::SavePng(&f, QStringLiteral("print_settings_ticked"));
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    EXPECT_EQ(Visible(), std::vector<bool>({true, true, false, true, true}));
    EXPECT_EQ(Rpt.OldSettings.Secili, 2);
}

// Letters vanish; copies of 0 print one, a number too long for 32 bits the most there can be.
TEST_F(Windows, CopiesEdit)
{
    Pages(2);
    Settings([](TFormPrinterReportSettings& f) {
        // Only the digit of "a0b" gets into the edit. The 0 may stand there as text and is raised
        // to 1 when the settings are taken over.
        Type(f.Edit_Kopya, QStringLiteral("a0b"));
        EXPECT_EQ(f.Edit_Kopya->text(), QStringLiteral("0"));
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    EXPECT_EQ(Rpt.OldSettings.Kopya, 1);
    Settings([](TFormPrinterReportSettings& f) {
        // 99999999999 does not fit in a 32-bit int, so the result is held at 2147483647 instead of
        // wrapping round.
        Type(f.Edit_Kopya, QStringLiteral("99999999999"));
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    EXPECT_EQ(Rpt.OldSettings.Kopya, 2147483647);
    // Empty range edits leave the pages as they are.
    Rpt.Lines.SetPageVisible(1, false);
    // Page 2 was hidden beforehand, so flags left alone can be told from flags that were all set
    // again.
    Settings([](TFormPrinterReportSettings& f) {
        QTest::mouseClick(f.Radio_Sayfa, Qt::LeftButton);
        Type(f.Edit_Ilk_No, QString());
        QTest::mouseClick(f.BtnTamam, Qt::LeftButton);
    });
    EXPECT_EQ(Visible(), std::vector<bool>({true, false}));
    // An empty first page is stored as 0, which is no page number.
    EXPECT_EQ(Rpt.OldSettings.Ilk, 0);
}

// A4 at 100 percent: 794 × 1123 plus 19 of margin, the page 9 pixels in; "%50" halves it.
TEST_F(Windows, PreviewZoomAndPages)
{
    Pages(3);
    // Preview is modal too; the Escape at the end of the callback closes the window and lets the
    // checks below run.
    DriveModal<TFormPreview>([this] { Rpt.Preview(); }, [this](TFormPreview& f) {
        TTestWindow::Pump();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Rapor Önizleme"));
        // 794 + 19 = 813 and 1123 + 19 = 1142. GraphPage holds the bare page, without that margin.
        EXPECT_EQ(f.RptPreview->size(), QSize(813, 1142));
        EXPECT_EQ(f.RptPreview->PageLeftMarginPX(), 9);
        EXPECT_EQ(f.RptPreview->GraphPage().size(), QSize(794, 1123));
        // The total comes first: "3/1" is page 1 of 3.
        EXPECT_EQ(f.Edit_Sayfa->text(), QStringLiteral("3/1"));
        ASSERT_EQ(f.Combo_Page->count(), 3);
        EXPECT_EQ(f.Combo_Page->itemText(1), QStringLiteral("Sayfa No - 2"));
        // The label's colour on the page image, 37 + 20 in.
        EXPECT_EQ(f.RptPreview->GraphPage().pixelColor(37 + 30, 37 + 30), QColor(Qt::cyan));
        TTestWindow::SavePng(&f, QStringLiteral("preview_100"));

        f.Combo_Zoom->setCurrentIndex(1);
        EXPECT_EQ(Rpt.Zoom(), 50);
        // Half of 813 × 1142 is 406.5 × 571, and half of the 794 × 1123 page is 397 × 561.5. The
        // expected 406 and 562 show an exact half going to the even number, so a change of
        // rounding breaks these sizes.
        EXPECT_EQ(f.RptPreview->size(), QSize(406, 571));
        EXPECT_EQ(f.RptPreview->GraphPage().size(), QSize(397, 562));
        TTestWindow::SavePng(&f, QStringLiteral("preview_50"));

        // PageUp on the first page stays there; the index neither goes below 0 nor wraps to the
        // end.
        QTest::keyClick(f.ScrollBox, Qt::Key_PageUp);
        EXPECT_EQ(f.RptPreview->ActivePage(), 0);
        QTest::keyClick(f.ScrollBox, Qt::Key_PageDown);
        EXPECT_EQ(f.Edit_Sayfa->text(), QStringLiteral("3/2"));
        EXPECT_EQ(f.Combo_Page->currentIndex(), 1);
        // From page 2 the two keys together end on the last page, index 2.
        QTest::keyClick(f.ScrollBox, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(f.ScrollBox, Qt::Key_PageDown);
        EXPECT_EQ(f.RptPreview->ActivePage(), 2);
        QTest::mouseClick(f.BtnFirst, Qt::LeftButton);
        EXPECT_EQ(f.Edit_Sayfa->text(), QStringLiteral("3/1"));

        f.Combo_Zoom->setCurrentIndex(7);  // %200: stretched from the page image
        EXPECT_EQ(f.RptPreview->size(), QSize(1626, 2284));
        TTestWindow::SavePng(&f, QStringLiteral("preview_200"));
        QTest::keyClick(f.ScrollBox, Qt::Key_Escape);
    });
    // Closing the preview ends the report: lines and pages are gone, the control pointer is null
    // and Secili is back to -1. Anything needed from the pages must be read before Preview
    // returns.
    EXPECT_EQ(Rpt.Lines.Count(), 0);
    EXPECT_EQ(Rpt.Lines.PageCount(), 0);
    EXPECT_EQ(Rpt.PreviewCtrl(), nullptr);
    EXPECT_EQ(Rpt.OldSettings.Secili, -1);
}

// Every zoom sizes the control to the zoomed page and margin, and the scroll range holds
// all of it: a page smaller than the box sits whole inside the box.
TEST_F(Windows, EveryZoomShowsTheWholePage)
{
    Pages(1);
    DriveModal<TFormPreview>([this] { Rpt.Preview(); }, [](TFormPreview& f) {
        TTestWindow::Pump();
        // Item is the row in Combo_Zoom, with the zoom being (Item + 1) * 25 percent. Row 0 gives
        // 813 / 4 = 203.25 and 1142 / 4 = 285.5, expected as 203 and 286.
        const struct
        {
            int Item;
            QSize Size;
        } zooms[] = {{0, QSize(203, 286)}, {1, QSize(406, 571)}, {3, QSize(813, 1142)}, {7, QSize(1626, 2284)}};
        // Two frames matter here: holder is the widget the page sits in, and box is the part of
        // the scroll area that can be seen. A page may be wholly inside holder and still run out
        // of box.
        QWidget* holder = f.RptPreview->parentWidget();
        QWidget* box = f.ScrollBox->viewport();
        for (const auto& z : zooms) {
            f.Combo_Zoom->setCurrentIndex(z.Item);
            TTestWindow::Pump();
            EXPECT_EQ(f.RptPreview->size(), z.Size) << z.Item;
            EXPECT_TRUE(holder->rect().contains(f.RptPreview->geometry())) << z.Item;
            const QRect shown(f.RptPreview->mapTo(box, QPoint(0, 0)), f.RptPreview->size());
            // Only a page that fits the viewport's width, and its height with 80 pixels to spare,
            // is expected to be in full view; a larger one has to be scrolled.
            if (z.Size.height() + 80 <= box->height() && z.Size.width() <= box->width()) {
                EXPECT_TRUE(box->rect().contains(shown)) << z.Item;
            }
            // the page's label is drawn on the image at every zoom
            EXPECT_EQ(f.RptPreview->grab().toImage().pixelColor(f.RptPreview->Calc_Zoom(9 + 37 + 30),
                                                                 f.RptPreview->Calc_Zoom(9 + 37 + 30)),
                      QColor(Qt::cyan))
                << z.Item;
        }
        f.Combo_Zoom->setCurrentIndex(0);
        TTestWindow::Pump();
        TTestWindow::SavePng(&f, QStringLiteral("preview_25"));
        QTest::keyClick(f.ScrollBox, Qt::Key_Escape);
    });
}

// The name is recognised whatever its case and spacing, but the number is added to the text as it
// was given, outer spaces included. Other names come back unchanged.
TEST(PageListText, NamedSayfaNoGetTheirNumber)
{
    EXPECT_EQ(Page_List_Text(QStringLiteral("Sayfa No"), 2), QStringLiteral("Sayfa No - 2"));
    EXPECT_EQ(Page_List_Text(QStringLiteral(" SAYFA  NO "), 1), QStringLiteral(" SAYFA  NO  - 1"));
    EXPECT_EQ(Page_List_Text(QStringLiteral("Özet"), 3), QStringLiteral("Özet"));
}

} // namespace

namespace {

// The whole road: the layout file compiled from the design form, a report built from its
// bands, previewed page by page from 25 to 400 percent, and pages 2 to 3 printed twice.
TEST_F(Windows, ReportFromTheLayoutFile)
{
    // The directory and the files in it are deleted when dir goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Reports.rpt"));
    {
        // The form lives only for the compile, so what is loaded later can come only from the
        // file.
        TFormRaporTasarim form;
        TPrinterReportCompiler().Compile(file, form);
    }
    // The environment belongs to the whole process, so the old value is put back after loading. A
    // null array means the variable was not set, which differs from set but empty.
    const QByteArray home = qgetenv("PORTAVO_HOME");
    qputenv("PORTAVO_HOME", dir.path().toUtf8());
    ASSERT_EQ(TGlobals::ReportsFileName(), file);
    // A line is asked for while the report has no model yet; the load that follows must still give
    // exactly the eight layouts.
    Rpt.Lines.Add(QStringLiteral("yok"), {});
    TGlobals::LoadReports(Rpt);
    if (home.isNull())
        qunsetenv("PORTAVO_HOME");
    else
        qputenv("PORTAVO_HOME", home);
    EXPECT_EQ(Rpt.PixelPerInch, 96);
    ASSERT_EQ(Rpt.Models.Count(), 8);
    Rpt.PageConf().Set_PaperSize(ppA4);
    // The title is added first so that it heads page 1. A negative result would mean that the line
    // was not added.
    ASSERT_GE(Rpt.Lines.Add(QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu"), {}), 0);
    Rpt.Lines.SetValue(QStringLiteral("baslik"), QStringLiteral("DENEME RAPORU"));
    // 150 rows are enough to fill the three pages that the range 2 to 3 needs.
    for (int i = 0; i < 150; ++i)
        Rpt.Lines.Add(QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu"), QStringLiteral("Sayfa No"));
    ASSERT_GE(Rpt.Lines.PageCount(), 3);
    // Copied now, because closing the preview sets the page count to 0.
    const int pages = Rpt.Lines.PageCount();

    const QString pdf = dir.filePath(QStringLiteral("rapor.pdf"));
    // Ask_Pdf_File returns a reference to a shared handler, so a copy is kept to put back. The
    // replacement answers with the path above and holds pdf by reference, so it must not stay in
    // place after this test.
    const auto keptAsk = TRptPrinter::Ask_Pdf_File();
    TRptPrinter::Ask_Pdf_File() = [&] { return pdf; };
    TRptPrinter::Choose(TRptPrinter::PdfName);
    DriveModal<TFormPreview>([this] { Rpt.Preview(); }, [&](TFormPreview& f) {
        // Sixteen rows in steps of 25: row 0 is 25 percent and row 15 is 400.
        for (int z = 0; z < 16; ++z) {
            f.Combo_Zoom->setCurrentIndex(z);
            EXPECT_EQ(Rpt.Zoom(), (z + 1) * 25);
        }
        f.Combo_Zoom->setCurrentIndex(3);
        // Starting on page 1, pages - 1 clicks reach the last page.
        for (int p = 1; p < pages; ++p)
            QTest::mouseClick(f.BtnNext, Qt::LeftButton);
        EXPECT_EQ(f.Edit_Sayfa->text(), QStringLiteral("%1/%1").arg(pages));
        QTest::mouseClick(f.BtnFirst, Qt::LeftButton);
        TTestWindow::SavePng(&f, QStringLiteral("preview_layout_file"));
        // A modal window inside a modal window: the inner drive returns when the settings close,
        // and the preview is still open for printing.
        DriveModal<TFormPrinterReportSettings>([&] { QTest::mouseClick(f.BtnYaziciAyarlari, Qt::LeftButton); },
                                               [](TFormPrinterReportSettings& s) {
                                                   QTest::mouseClick(s.Radio_Sayfa, Qt::LeftButton);
                                                   Type(s.Edit_Ilk_No, QStringLiteral("2"));
                                                   Type(s.Edit_Son_No, QStringLiteral("3"));
                                                   Type(s.Edit_Kopya, QStringLiteral("2"));
                                                   QTest::mouseClick(s.BtnTamam, Qt::LeftButton);
                                               });
        // Has to come after the settings, which fix the range and the copies for this print.
        QTest::mouseClick(f.BtnYazdir, Qt::LeftButton);
        QTest::mouseClick(f.BtnKapat, Qt::LeftButton);
    });
    TRptPrinter::Ask_Pdf_File() = keptAsk;
    TRptPrinter::Choose(QString());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    // Pages 2 and 3 printed twice make 4. The word boundary keeps a count such as 40 from
    // matching.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+4\\b")));
    EXPECT_EQ(Rpt.Lines.PageCount(), 0);
}

} // namespace
