// The detailed passage report printed (report lines, page, a PDF looked at) and exported
// (a real .xlsx read back by openpyxl), over the seeded passages on both engines.
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "report_engine/TExcel.h"
#include "report_engine/TFormPreview.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"
#include "report_engine/TRptCanvas.h"
#include "report_engine/TRptDesign.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"
#include "tests/reports/AyrintiliGecisFixture.h"
#include "tests/core/FakeClock.h"
#include "tests/reports/TAyrintiliBands.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TReportHooks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <map>
#include <tuple>

namespace {

// One report line as the preview got it: its band and the texts of its elements.
struct TLineDump
{
    QString Band;
    std::map<QString, QString> Values;
    std::map<QString, TColor> Brush;
};

class AyrintiliGecisCiktiTest : public AyrintiliGecisRaporuTest
{
protected:
    void SetUp() override
    {
        AyrintiliGecisRaporuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TDeviceResolution::Screen() = {96, 96, 0, 0};
        Hooks = std::make_unique<TReportHooks>(Opened);
        Bar = new QProgressBar(Window.get());
        Label = new QWidget(Window.get());
        Label->hide();
        Rpt = std::make_unique<TPrinterReportControl>();
        Rpt->OnAddLine = [this](QObject*, TLineIndex Line, TModelIndex Model, bool&) {
            for (int i = 0; i < Rpt->Models.Count(); ++i)
                if (Rpt->Models.Get_ModelLine(i)->Index == Model) {
                    LineBands.resize(size_t(Line) + 1);
                    LineBands[size_t(Line)] = Rpt->Models.Get_ModelLine(i)->Name;
                }
        };
    }

    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        Rpt.reset();
        Hooks.reset();
        AyrintiliGecisRaporuTest::TearDown();
    }

    QString Engine() const { return IsPostgres() ? "PostgreSQL" : "SQLite"; }

    // Runs the preview with the lines read in place of the operator; false when no
    // preview opened.
    bool Preview(std::vector<TLineDump>& Lines)
    {
        LineBands.clear();
        bool opened = false;
        TModalRunner::Hook() = [&](QDialog& Dialog) {
            opened = true;
            for (int i = 0; i < Rpt->Lines.Count(); ++i) {
                TLineDump d;
                d.Band = size_t(i) < LineBands.size() ? LineBands[size_t(i)] : QString();
                for (const TPrinterControl& c : Rpt->Lines.Get_ReportLine(i)->Controls) {
                    d.Values[c.Name] = c.Data;
                    d.Brush[c.Name] = c.Properties->Brush.Color;
                }
                Lines.push_back(std::move(d));
            }
            Dialog.done(0);
            return 0;
        };
        Report->Rapor_Onizleme(*Rpt, Bar, Label);
        TModalRunner::Hook() = nullptr;
        return opened;
    }

    // The captions of the column-header band's run-time labels, with their left edges in pixels.
    std::vector<std::pair<QString, int>> HeaderLabels() const
    {
        std::vector<std::pair<QString, int>> out;
        const TReportModelLine* band = Rpt->Models.Get_ModelLineName("Başlık_Ayrıntılı_Personel_Geçiş_Raporu");
        if (band)
            for (const TPrinterControl& c : band->Controls)
                out.emplace_back(c.Data, int(std::lround(c.Properties->Size.Left * 96)));
        return out;
    }

    // Previews the last listing and prints it as the operator does, to a PDF in Dir whose
    // path it gives; the preview window is kept as Png, During runs while it is open.
    QString Print_To_Pdf(const QTemporaryDir& Dir, const QString& Png, const std::function<void()>& During = {})
    {
        const QString pdf = Dir.filePath("rapor.pdf");
        const auto keptAsk = TRptPrinter::Ask_Pdf_File();
        TRptPrinter::Ask_Pdf_File() = [&] { return pdf; };
        TRptPrinter::Choose(TRptPrinter::PdfName);
        DriveModal<TFormPreview>([&] { Report->Rapor_Onizleme(*Rpt, Bar, Label); },
                                 [&](TFormPreview& f) {
                                     if (During)
                                         During();
                                     TTestWindow::SavePng(&f, Png + "_" + Engine());
                                     QTest::mouseClick(f.BtnYazdir, Qt::LeftButton);
                                     QTest::mouseClick(f.BtnKapat, Qt::LeftButton);
                                 });
        TRptPrinter::Ask_Pdf_File() = keptAsk;
        TRptPrinter::Choose(QString());
        return pdf;
    }

    // The PDF's first page drawn at 96 dpi, kept in the test build folder as Name.
    QImage First_Page(const QString& Pdf, const QString& Name) const
    {
        const QString stem = QDir(QCoreApplication::applicationDirPath()).filePath(Name + "_" + Engine());
        QProcess render;
        render.start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", Pdf, stem});
        EXPECT_TRUE(render.waitForFinished(60000));
        return QImage(stem + ".png");
    }

    std::unique_ptr<TReportHooks> Hooks;
    QStringList Opened;
    QProgressBar* Bar = nullptr;
    QWidget* Label = nullptr;
    std::unique_ptr<TPrinterReportControl> Rpt;
    std::vector<QString> LineBands;
    QString Message;
};


QStringList Bands(const std::vector<TLineDump>& Lines)
{
    QStringList out;
    for (const TLineDump& l : Lines)
        out << l.Band;
    return out;
}

// The data line's values of the default columns.
QStringList DataValues(const TLineDump& Line)
{
    QStringList out;
    for (const char* c : {"Tarih", "Saat", "Ad_Soyad", "Plaka", "Kart_No", "Kapı_Adı", "Geçiş_Yönü", "Geçiş_Durumu"})
        out << (Line.Values.count(c) ? Line.Values.at(c) : QStringLiteral("<none>"));
    return out;
}

const char* ReadScript = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def rgb(c):
    return c.rgb[-6:] if c is not None and isinstance(c.rgb, str) else None
cells = {}
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    for c in row:
        fill = rgb(c.fill.fgColor) if c.fill.fill_type == "solid" else None
        if c.value is None and fill is None and c.border.left.style is None:
            continue
        cells[c.coordinate] = {
            "value": shown(c), "kind": kind(c), "fill": fill, "h": c.alignment.horizontal, "v": c.alignment.vertical,
            "bold": bool(c.font.b), "size": c.font.sz, "name": c.font.name, "border": c.border.left.style,
        }
print(json.dumps({
    "sheets": wb.sheetnames,
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "max_row": ws.max_row,
    "heights": {str(r): d.height for r, d in ws.row_dimensions.items() if d.height is not None},
    "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.width is not None},
    "cells": cells,
}))
)PY";

// The written workbook as openpyxl reads it.
QJsonObject ReadBack(const QString& File)
{
    return Openpyxl_Read(ReadScript, File);
}

QString Value(const QJsonObject& Sheet, const QString& Cell)
{
    return Sheet["cells"].toObject()[Cell].toObject()["value"].toString();
}

QString CellFill(const QJsonObject& Sheet, const QString& Cell)
{
    return Sheet["cells"].toObject()[Cell].toObject()["fill"].toString();
}

// A program colour as the file's RGB text.
QString CellRgb(TColor Colour)
{
    return ColorToQColor(Colour).name().mid(1).toUpper();
}

// The values of a row from column A to Last.
QStringList RowValues(const QJsonObject& Sheet, int Row, QChar Last)
{
    QStringList out;
    for (QChar c = u'A'; c <= Last; c = QChar(c.unicode() + 1))
        out << Value(Sheet, c + QString::number(Row));
    return out;
}

} // namespace

TEST_P(AyrintiliGecisCiktiTest, GroupedPrintLines)
{
    Report->Raporla();
    std::vector<TLineDump> lines;
    ASSERT_TRUE(Preview(lines));
    // no organisation first (no header, no total), then "Merkez" and "Şube"
    EXPECT_EQ(Bands(lines), QStringList({TAyrintiliBands::Title, TAyrintiliBands::Data, TAyrintiliBands::Data, TAyrintiliBands::Org, TAyrintiliBands::Header, TAyrintiliBands::Data, TAyrintiliBands::Data,
                                         TAyrintiliBands::Data, TAyrintiliBands::Total, TAyrintiliBands::Blank, TAyrintiliBands::Org, TAyrintiliBands::Header, TAyrintiliBands::Data, TAyrintiliBands::Data,
                                         TAyrintiliBands::Total, TAyrintiliBands::Blank, TAyrintiliBands::Total}));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0].Values["Başlık"], "AYRINTILI PERSONEL GEÇİŞ RAPORU");
    EXPECT_EQ(lines[0].Values["Tarih"], "Rapor Tarihi: 05.03.2024  ~  05.03.2024");
    EXPECT_EQ(DataValues(lines[1]), QStringList({"05.03.2024", "07:45:00", "  Can Demir", "", "  3333",
                                                 "  Ana Giriş", "  Giriş", "  " + EventText(1)}));
    // the vehicle's owner in brackets, its plate bare, the largest card as no card at all
    EXPECT_EQ(DataValues(lines[6]), QStringList({"05.03.2024", "08:30:00", "  34 ABC 12 (Ali Yılmaz)", "34 ABC 12",
                                                 "", "  Otopark", "  Giriş", "  " + EventText(10)}));
    EXPECT_EQ(DataValues(lines[13]).at(4), "  5000000000");
    EXPECT_EQ(lines[3].Values["Organizasyon"], "  Organizasyon:    Merkez");
    EXPECT_EQ(lines[10].Values["Organizasyon"], "  Organizasyon:    Şube");
    EXPECT_EQ(lines[8].Values["Toplam"], "Merkez   -   Toplam: 3  ");
    EXPECT_EQ(lines[14].Values["Toplam"], "Şube   -   Toplam: 2  ");
    EXPECT_EQ(lines[16].Values["Toplam"], "Genel Toplam: 7  ");

    // white first in every group, on every shown label of the line
    const std::vector<std::pair<size_t, TColor>> stripes = {
        {1, 0xFFFFFF}, {2, 0xF6F6F6}, {5, 0xFFFFFF}, {6, 0xF6F6F6}, {7, 0xFFFFFF}, {12, 0xFFFFFF}, {13, 0xF6F6F6}};
    for (const auto& [line, colour] : stripes)
        for (const char* c : {"Tarih", "Ad_Soyad", "Geçiş_Durumu"})
            EXPECT_EQ(lines[line].Brush[c], colour) << line << " " << c;

    // totals in their styles: the grand total's on its line only
    const TReportFilter& F = *Report->Filter;
    EXPECT_EQ(lines[8].Brush["Toplam"], F.DrawInfo[dsSubTotal].BeginColor);
    EXPECT_EQ(lines[16].Brush["Toplam"], F.DrawInfo[dsGrandTotal].BeginColor);
    ASSERT_NE(F.DrawInfo[dsGrandTotal].BeginColor, F.DrawInfo[dsSubTotal].BeginColor);
}

TEST_P(AyrintiliGecisCiktiTest, UngroupedPrintLinesAndTheGrandTotalsFont)
{
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = false;
    F.Goster_Kart_No = false;
    F.Goster_Kapi_Bolgesi = true;
    F.Report_Caption = "Giriş listesi";
    Report->Raporla();
    std::vector<TLineDump> lines;
    ASSERT_TRUE(Preview(lines));
    QStringList expected{TAyrintiliBands::Title, TAyrintiliBands::Header};
    for (int i = 0; i < 7; ++i)
        expected << TAyrintiliBands::Data;
    expected << TAyrintiliBands::Total << TAyrintiliBands::Blank;
    EXPECT_EQ(Bands(lines), expected);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0].Values["Başlık"], "GİRİŞ LİSTESİ");
    EXPECT_EQ(lines[9].Values["Toplam"], "Toplam: 7  ");
    for (size_t i = 2; i < 9; ++i)
        EXPECT_EQ(lines[i].Brush["Tarih"], TReportScheme::Stripe(int64_t(i - 2))) << i;
    // a column switched off has no label; one switched on has its own
    EXPECT_EQ(lines[2].Values.count("Kart_No"), 0u);
    EXPECT_EQ(lines[2].Values.count("Door_Group_Name"), 1u);

    // the grand total's font on its line; the band's label keeps the sub-total's
    F.Grupla_Organizasyon = true;
    F.DrawInfo[dsGrandTotal].Font.Name = "DejaVu Serif";
    F.DrawInfo[dsGrandTotal].Font.Size = 14;
    F.DrawInfo[dsGrandTotal].Font.Style = fsBold;
    Report->Raporla();
    bool checked = false;
    TModalRunner::Hook() = [&](QDialog&) {
        const int last = Rpt->Lines.Count() - 1;
        const TReportLine& grand = *Rpt->Lines.Get_ReportLine(last);
        const TReportLine& group = *Rpt->Lines.Get_ReportLine(last - 2);
        const TControlIndex i = Rpt->Lines.FindControl(last, "Toplam");
        const TPrinterControlProperties& g = *grand.Controls[size_t(i)].Properties;
        const TPrinterControlProperties& s = *group.Controls[size_t(i)].Properties;
        EXPECT_EQ(g.Font.Font.Name, "DejaVu Serif");
        EXPECT_EQ(g.Font.Font.Size, 14);
        EXPECT_EQ(g.Font.Font.Style, fsBold);
        EXPECT_EQ(g.Font.Font.Color, F.DrawInfo[dsGrandTotal].Font.Color);
        EXPECT_GT(g.Font.TextHeight, s.Font.TextHeight);
        EXPECT_EQ(s.Font.Font.Name, F.DrawInfo[dsSubTotal].Font.Name);
        EXPECT_EQ(s.Alignment, itaRightCenter);
        checked = true;
        return 0;
    };
    Report->Rapor_Onizleme(*Rpt, Bar, Label);
    TModalRunner::Hook() = nullptr;
    EXPECT_TRUE(checked);
}

TEST_P(AyrintiliGecisCiktiTest, PageFollowsTheShownColumns)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TReportFilter&)> Set;
        int X;
        TPrinterPaperSize Paper;
        TOrient Orient;
    };
    const auto onlyAlways = [](TReportFilter& F) {
        F.Goster_Kart_No = F.Goster_Plaka_No = F.Goster_Gecis_Yonu = F.Goster_Gecis_Durumu = false;
    };
    const std::vector<TCase> cases = {
        {"default", [](TReportFilter&) {}, 942, ppA3, orHorizontal},
        {"always shown only", onlyAlways, 411, ppA4, orVertical},
        // A4 portrait holds 8.27 in: 718 px of columns besides the margins
        {"just too wide", [&](TReportFilter& F) { onlyAlways(F); F.Goster_Gecis_Durumu = F.Goster_Gecis_Yonu = true; },
         739, ppA3, orHorizontal},
        {"fits", [&](TReportFilter& F) { onlyAlways(F); F.Goster_Gecis_Durumu = true; }, 660, ppA4, orVertical},
    };
    for (const TCase& c : cases) {
        Report->Filter->Goster_Kart_No = Report->Filter->Goster_Plaka_No = true;
        Report->Filter->Goster_Gecis_Yonu = Report->Filter->Goster_Gecis_Durumu = true;
        c.Set(*Report->Filter);
        Report->Raporla();
        std::vector<TLineDump> lines;
        ASSERT_TRUE(Preview(lines)) << c.Name;
        const TPageConf& page = Rpt->PageConf();
        EXPECT_EQ(page.PaperSize(), c.Paper) << c.Name;
        EXPECT_EQ(page.Orient(), c.Orient) << c.Name;
        EXPECT_NEAR(page.Width(), c.X / 96.0 + 0.78, 1e-9) << c.Name;
        // the last header label ends where the columns end
        const auto labels = HeaderLabels();
        ASSERT_FALSE(labels.empty());
        const TReportModelLine* header = Rpt->Models.Get_ModelLineName(TAyrintiliBands::Header);
        EXPECT_EQ(int(std::lround(header->Controls.back().Properties->Size.Right * 96)), c.X + 1) << c.Name;
        EXPECT_NEAR(header->Size.Width, c.X / 96.0, 1e-9) << c.Name;
        // the total label spans the band and a pixel
        const TReportModelLine* total = Rpt->Models.Get_ModelLineName(TAyrintiliBands::Total);
        EXPECT_NEAR(total->Controls.back().Properties->Size.Right, (c.X + 1) / 96.0, 1e-9) << c.Name;
    }
    EXPECT_NEAR(942 / 96.0 + 0.78, 10.5925, 1e-9);

    // labels of an earlier run are gone: the bands are loaded afresh every time
    const auto labels = HeaderLabels();
    std::vector<TLineDump> lines;
    ASSERT_TRUE(Preview(lines));
    EXPECT_EQ(HeaderLabels(), labels);
    std::vector<QString> captions;
    for (const auto& [caption, left] : labels)
        captions.push_back(caption);
    EXPECT_EQ(captions, (std::vector<QString>{"Tarih", "Saat", "Ad-Soyad", "Kapı Adı", "Geçiş Durumu"}));
    EXPECT_EQ(labels[1].second, 79);
    EXPECT_EQ(labels[2].second, 138);
}

TEST_P(AyrintiliGecisCiktiTest, PrintedToPdf)
{
    Report->Raporla();
    QTemporaryDir dir;
    const QString pdf = Print_To_Pdf(dir, "AyrintiliGecisRaporu_Onizleme");
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(facts.contains(QRegularExpression(R"(Page size:\s+119\d(\.\d+)? x 84\d(\.\d+)? pts \(A3\))"))) << facts.toStdString();

    const QImage page = First_Page(pdf, "AyrintiliGecisRaporu_Pdf");
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 1587, 1);
    // 0.39 in margins are 37 px; the title band's fill left of its centred text
    EXPECT_EQ(page.pixelColor(45, 45), QColor(0xEE, 0xEC, 0xE1));
    // the title band is 97 px; the data lines 20 px each: the second one grey at its left
    const int top = 37 + 97;
    EXPECT_EQ(page.pixelColor(45, top + 10), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(45, top + 30), QColor(0xF6, 0xF6, 0xF6));
}

namespace {

// Draws as the preview does and keeps every text with the box it is clipped to.
class TMeasuringCanvas : public TRptPainterCanvas
{
public:
    using TRptPainterCanvas::TRptPainterCanvas;
    struct TText
    {
        QRect Box;
        int X = 0, Width = 0;
        QString Text;
    };
    std::vector<TText> Texts;

    void TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree) override
    {
        Texts.push_back({QRect(QPoint(L, T), QPoint(R - 1, B - 1)), X, TextWidth(Text), Text});
        TRptPainterCanvas::TextRect(L, T, R, B, X, Y, Text, Degree);
    }
};

} // namespace

// A vehicle's name with its driver is wider than the name column: the column keeps its
// width and the name shows whole in it, on the screen page and in the PDF; no other text
// of the page is cut either.
TEST_P(AyrintiliGecisCiktiTest, ALongNameIsPrintedWhole)
{
    ReportSeed::Exec(Main->Database(),
                     "UPDATE Logs SET Person_Name = 'Şirket Araçları', Person_Name_Car = 'Ahmet Yılmaz' "
                     "WHERE Code_Persons = 1005",
                     {});
    Report->Filter->Grupla_Organizasyon = false;
    Report->Raporla();
    QTemporaryDir dir;
    std::vector<TMeasuringCanvas::TText> texts;
    const QString pdf = Print_To_Pdf(dir, "AyrintiliGecisRaporu_Uzun_Ad_Onizleme", [&] {
        QImage screen(1600, 1200, QImage::Format_RGB32);
        QPainter painter(&screen);
        TMeasuringCanvas canvas(painter);
        Rpt->DrawPage(0, canvas, dvScreen);
        texts = canvas.Texts;
    });

    ASSERT_FALSE(texts.empty());
    QRect nameBox;
    for (const auto& t : texts)
        if (t.Text.contains("Şirket"))
            nameBox = t.Box;
    QStringList shown;
    for (const auto& t : texts) {
        EXPECT_GE(t.X, t.Box.left()) << t.Text.toStdString();
        EXPECT_LE(t.X + t.Width, t.Box.right() + 1) << t.Text.toStdString();
        if (t.Box == nameBox)
            shown << t.Text.trimmed();
    }
    EXPECT_EQ(shown.join(u' '), "Şirket Araçları (Ahmet Yılmaz)");
    EXPECT_NEAR(nameBox.width(), 150, 2);

    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(First_Page(pdf, "AyrintiliGecisRaporu_Uzun_Ad").isNull());
}

TEST_P(AyrintiliGecisCiktiTest, UngroupedExportReadsBack)
{
    Report->Filter->Grupla_Organizasyon = false;
    Report->Raporla();
    Report->Rapor_Excele_Aktar(Bar, Label);
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Opened[0].startsWith(TExcelApplication::ExportFolder()));
    const QJsonObject o = ReadBack(Opened[0]);
    ASSERT_FALSE(o.isEmpty());

    // the title fits a sheet name's 31 characters whole
    EXPECT_EQ(o["sheets"].toArray(), QJsonArray{"Ayrıntılı Personel Geçiş Raporu"});
    EXPECT_EQ(o["merged"].toArray(), (QJsonArray{"A12:H12", "A1:H1", "A3:H3"}));
    EXPECT_EQ(Value(o, "A1"), "AYRINTILI PERSONEL GEÇİŞ RAPORU");
    EXPECT_EQ(o["heights"].toObject()["1"].toDouble(), 25);
    EXPECT_EQ(RowValues(o, 2, u'H'), QStringList(8, QString()));
    EXPECT_EQ(Value(o, "A3"), "Rapor Tarihi:   05.03.2024 ~ 05.03.2024");
    EXPECT_EQ(o["cells"].toObject()["A3"].toObject()["h"].toString(), "right");
    EXPECT_EQ(RowValues(o, 4, u'H'), QStringList({"Tarih", "Saat", "Ad-Soyad", "Plaka No", "Kart No", "Kapı Adı",
                                                  "Geçiş Yönü", "Geçiş Durumu"}));
    const QJsonObject widths = o["widths"].toObject();
    const std::pair<const char*, double> expectedWidths[] = {{"A", 13}, {"B", 10}, {"C", 25}, {"D", 13},
                                                             {"E", 15}, {"F", 20}, {"G", 12}, {"H", 50}};
    for (const auto& [letter, width] : expectedWidths)
        EXPECT_NEAR(widths[letter].toDouble(), width, 1) << letter; // the writer adds the cell padding
    EXPECT_EQ(CellFill(o, "A4"), CellRgb(Report->Filter->DrawInfo[dsColumnHeader].BeginColor));

    // newest first: L6, L2, L4, L3, L7, L1, L5, in stripes from white
    EXPECT_EQ(RowValues(o, 5, u'H'), QStringList({"05.03.2024", "18:00:00", "Deniz Kaya", "", "4444", "Otopark",
                                                  "Çıkış", EventText(2)}));
    EXPECT_EQ(RowValues(o, 9, u'H'), QStringList({"05.03.2024", "08:30:00", "34 ABC 12 (Ali Yılmaz)", "34 ABC 12",
                                                  "", "Otopark", "Giriş", EventText(10)}));
    EXPECT_EQ(Value(o, "E8"), "5000000000");
    // dates, times and cards are the sheet's own types, names and texts stay texts
    const auto kind = [&](const char* Cell) { return o["cells"].toObject()[Cell].toObject()["kind"].toString(); };
    for (const auto& [cell, k] : {std::pair{"A5", "datetime"}, std::pair{"B5", "time"}, std::pair{"C5", "str"},
                                  std::pair{"E5", "int"}, std::pair{"E8", "int"}, std::pair{"F5", "str"}})
        EXPECT_EQ(kind(cell), k) << cell;
    for (int r = 5; r <= 11; ++r)
        for (const char* c : {"A", "D", "H"})
            EXPECT_EQ(CellFill(o, c + QString::number(r)), r % 2 ? "FFFFFF" : "F6F6F6") << c << r;
    // the block's look: borders, the header font at 8, each column's alignment
    const QJsonObject cells = o["cells"].toObject();
    const std::pair<const char*, const char*> aligned[] = {{"A7", "center"}, {"B7", "center"}, {"C7", "left"},
                                                           {"D7", "center"}, {"E7", "left"},   {"H7", "left"}};
    for (const auto& [cell, h] : aligned) {
        EXPECT_EQ(cells[cell].toObject()["h"].toString(), h) << cell;
        EXPECT_EQ(cells[cell].toObject()["v"].toString(), "center") << cell;
        EXPECT_EQ(cells[cell].toObject()["border"].toString(), "thin") << cell;
        EXPECT_EQ(cells[cell].toObject()["size"].toDouble(), 8) << cell;
    }
    EXPECT_EQ(Value(o, "A12"), "Toplam:  7 ");
    EXPECT_EQ(cells["A12"].toObject()["h"].toString(), "right");
    EXPECT_EQ(o["heights"].toObject()["12"].toDouble(), 18);
    EXPECT_EQ(o["max_row"].toInt(), 12);
    EXPECT_EQ(Bar->value(), 100);
    EXPECT_FALSE(Label->isVisibleTo(Window.get()));
}

TEST_P(AyrintiliGecisCiktiTest, GroupedExportReadsBack)
{
    TReportFilter& F = *Report->Filter;
    // switched off and on: the next shown column takes the next letter
    F.Goster_Plaka_No = F.Goster_Kart_No = F.Goster_Gecis_Yonu = false;
    F.Goster_Kapi_Bolgesi = true;
    Report->Raporla();
    Report->Rapor_Excele_Aktar(Bar, Label);
    ASSERT_EQ(Opened.size(), 1);
    const QJsonObject o = ReadBack(Opened[0]);
    ASSERT_FALSE(o.isEmpty());

    // Tarih, Saat, Ad-Soyad, Kapı Bölgesi, Kapı Adı, Geçiş Durumu
    EXPECT_EQ(o["merged"].toArray(), (QJsonArray{"A11:F11", "A13:F13", "A17:F17", "A19:F19", "A1:F1", "A3:F3",
                                                 "A6:F6"}));
    // no organisation first: from row 4, no header and no total
    EXPECT_EQ(RowValues(o, 4, u'G'), QStringList({"05.03.2024", "07:45:00", "Can Demir", "Bina", "Ana Giriş",
                                                  EventText(1), ""}));
    EXPECT_EQ(RowValues(o, 7, u'G'), QStringList({"Tarih", "Saat", "Ad-Soyad", "Kapı Bölgesi", "Kapı Adı",
                                                  "Geçiş Durumu", ""}));
    // column A (C for a person) and the fill of each row below the title
    const std::vector<std::tuple<QString, QString, QString>> rows = {
        {"C5", "Deniz Kaya", "F6F6F6"},
        {"A6", "Organizasyon:    Merkez", CellRgb(F.DrawInfo[dsGroupHeader].BeginColor)},
        {"C8", "Ali Yılmaz", "FFFFFF"},
        {"C9", "34 ABC 12 (Ali Yılmaz)", "F6F6F6"},
        {"C10", "Ali Yılmaz", "FFFFFF"},
        {"A11", "Merkez   -   Toplam:  3 ", CellRgb(F.DrawInfo[dsSubTotal].BeginColor)},
        {"A12", "", ""},
        {"A13", "Organizasyon:    Şube", CellRgb(F.DrawInfo[dsGroupHeader].BeginColor)},
        {"A14", "Tarih", CellRgb(F.DrawInfo[dsColumnHeader].BeginColor)},
        {"C15", "Ayşe O'Brien", "FFFFFF"},
        {"C16", "Ayşe O'Brien", "F6F6F6"},
        {"A17", "Şube   -   Toplam:  2 ", CellRgb(F.DrawInfo[dsSubTotal].BeginColor)},
        {"A18", "", ""},
        {"A19", "Genel Toplam:  7 ", CellRgb(F.DrawInfo[dsGrandTotal].BeginColor)},
    };
    for (const auto& [cell, value, fill] : rows) {
        EXPECT_EQ(Value(o, cell), value) << cell.toStdString();
        EXPECT_EQ(CellFill(o, cell), fill) << cell.toStdString();
    }
    EXPECT_EQ(o["heights"].toObject()["6"].toDouble(), 20);
    EXPECT_EQ(RowValues(o, 12, u'F'), QStringList(6, QString()));
    EXPECT_EQ(RowValues(o, 18, u'F'), QStringList(6, QString()));
    EXPECT_EQ(o["max_row"].toInt(), 19);
    // the rows of no organisation get no block formatting; a group's rows do
    EXPECT_TRUE(o["cells"].toObject()["A4"].toObject()["border"].isNull());
    EXPECT_EQ(o["cells"].toObject()["A8"].toObject()["border"].toString(), "thin");
}

TEST_P(AyrintiliGecisCiktiTest, NoRowsNothingShown)
{
    Report->Filter->Begin_Time = Report->Filter->End_Time = ReportSeed::Day() + 100;
    Report->Raporla();
    ASSERT_TRUE(Report->Rows().empty());
    std::vector<TLineDump> lines;
    EXPECT_FALSE(Preview(lines));
    Report->Rapor_Excele_Aktar(Bar, Label);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(Main->Excel(), nullptr);
    EXPECT_FALSE(QFile::exists(TGlobals::ReportsFileName())); // not even the layout file was made
    EXPECT_FALSE(Label->isVisibleTo(Window.get()));

    // rows, but another pass running: nothing either
    Report->Filter->Begin_Time = ReportSeed::Day();
    Report->Filter->End_Time = ReportSeed::Day() + 1;
    Report->Raporla();
    ASSERT_FALSE(Report->Rows().empty());
    {
        const TReportPass other;
        EXPECT_FALSE(Preview(lines));
        Report->Rapor_Excele_Aktar(Bar, Label);
    }
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(Main->Excel(), nullptr);
}

TEST_P(AyrintiliGecisCiktiTest, ErrorsLeaveAfterTheProgress)
{
    Report->Raporla();
    const auto ran = [&](const std::function<void()>& Pass) {
        TModalRunner::Hook() = [](QDialog&) {
            ADD_FAILURE() << "a preview opened";
            return 0;
        };
        bool threw = false;
        try {
            Pass();
        } catch (const Exception& e) {
            threw = true;
            Message = e.Message();
        }
        TModalRunner::Hook() = nullptr;
        EXPECT_FALSE(Label->isVisibleTo(Window.get()));
        EXPECT_FALSE(TReportPass::Running());
        return threw;
    };
    const auto preview = [&] { Report->Rapor_Onizleme(*Rpt, Bar, Label); };

    // a layout file that does not read
    const QString layout = TGlobals::ReportsFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(layout).absolutePath()));
    {
        QFile bad(layout);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a layout file");
    }
    EXPECT_TRUE(ran(preview));
    EXPECT_EQ(Message, "Geçersiz rapor dosyası.!");

    // a layout file without one of the report's bands
    ASSERT_TRUE(QFile::remove(layout));
    TGlobals::ReportCompiler() = [](const QString& File) {
        TFormRaporTasarim form;
        for (QWidget* c : form.Components())
            if (auto* band = dynamic_cast<TRptBand*>(c); band && band->NameRpt() == TAyrintiliBands::Total)
                band->SetNameRpt("Başka_Bant");
        TPrinterReportCompiler().Compile(File, form);
    };
    EXPECT_TRUE(ran(preview));
    EXPECT_TRUE(Message.contains("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam")) << Message.toStdString();

    // the export folder cannot be made: the message, then the error; nothing handed over
    {
        QFile block(TGlobals::SettingsFolder() + "Exports");
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ran([&] { Report->Rapor_Excele_Aktar(Bar, Label); }));
    EXPECT_TRUE(Opened.isEmpty());
}

PORTAVO_DB_TEST_SUITE(AyrintiliGecisCiktiTest);

// The bar moves by elapsed time, not by row, and ends full.
TEST(ReportProgressTest, StepsByElapsedTime)
{
    FakeClock clock;
    QProgressBar bar;
    QWidget label;
    {
        TReportProgress progress(&bar, 1000, &label);
        EXPECT_EQ(bar.maximum(), 0); // marquee until the first step
        EXPECT_FALSE(label.isHidden());
        for (int i = 0; i < 300; ++i)
            progress.Step();
        EXPECT_EQ(bar.maximum(), 0);
        clock.Advance(TReportProgress::Interval_MSec);
        progress.Step();
        EXPECT_EQ(bar.maximum(), 100);
        EXPECT_EQ(bar.value(), 30);
        for (int i = 0; i < 499; ++i)
            progress.Step();
        EXPECT_EQ(bar.value(), 30);
        clock.Advance(TReportProgress::Interval_MSec - 1);
        progress.Step();
        EXPECT_EQ(bar.value(), 30);
        clock.Advance(1);
        progress.Step();
        EXPECT_EQ(bar.value(), 80);
        for (int i = 0; i < 198; ++i)
            progress.Step();
        progress.Finish();
        EXPECT_EQ(bar.value(), 100);
    }
    EXPECT_TRUE(label.isHidden());
}
