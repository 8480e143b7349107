#pragma once
// A report over the seeded passages (PassageReportFixture) with its print and export
// caught: the lines the preview got (band, texts, fills), the sheet of the written
// workbook as openpyxl reads it, and page 1 printed to PDF and drawn to a PNG kept in
// the test build folder.
//
//   class MyOutputTest : public ReportOutputFixture<TMyReport> {};
//   TEST_P(MyOutputTest, Prints) { Report->Raporla(); auto lines = Preview(); ... }

#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "report_engine/TExcel.h"
#include "report_engine/TExcelWorkbook.h"
#include "report_engine/TFormPreview.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"
#include "report_engine/TRptDesign.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/PassageReportFixture.h"
#include "tests/support/TReportHooks.h"
#include "tests/support/TModalDrive.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <ostream>

// Texts read as texts in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

// One report line as the preview got it: its band and the texts and fills of its
// elements by name.
struct TPrintedLine
{
    QString Band;
    std::map<QString, QString> Values;
    std::map<QString, TColor> Brush;
    QString Value(const QString& Name) const { return Values.count(Name) ? Values.at(Name) : QStringLiteral("<none>"); }
};

inline const char* Sheet_Rows_Script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def rgb(c):
    return c.rgb[-6:] if c is not None and isinstance(c.rgb, str) else None
rows = []
for r in range(1, ws.max_row + 1):
    a = ws.cell(r, 1)
    rows.append({"values": [shown(ws.cell(r, c)) for c in range(1, ws.max_column + 1)],
                 "kinds": [kind(ws.cell(r, c)) for c in range(1, ws.max_column + 1)],
                 "fill": rgb(a.fill.fgColor) if a.fill.fill_type == "solid" else None,
                 "border": a.border.left.style, "size": a.font.sz,
                 "h": [ws.cell(r, c).alignment.horizontal for c in range(1, ws.max_column + 1)]})
print(json.dumps({"title": wb.sheetnames[0], "rows": rows,
                  "merged": sorted(str(m) for m in ws.merged_cells.ranges),
                  "widths": {k: v.width for k, v in ws.column_dimensions.items()}}))
)PY";

template <class TReport>
class ReportOutputFixture : public PassageReportFixture<TReport>
{
protected:
    using Base = PassageReportFixture<TReport>;

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        TDeviceResolution::Screen() = {96, 96, 0, 0};
        qputenv("PORTAVO_HOME", this->Home.path().toUtf8());
        FHooks = std::make_unique<TReportHooks>(Opened);
        Bar = new QProgressBar(this->Window.get());
        Label = new QWidget(this->Window.get());
        Label->hide();
        Rpt = std::make_unique<TPrinterReportControl>();
        Rpt->OnAddLine = [this](QObject*, TLineIndex Line, TModelIndex Model, bool&) {
            for (int i = 0; i < Rpt->Models.Count(); ++i)
                if (Rpt->Models.Get_ModelLine(i)->Index == Model) {
                    FBands.resize(size_t(Line) + 1);
                    FBands[size_t(Line)] = Rpt->Models.Get_ModelLine(i)->Name;
                }
        };
    }

    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        Rpt.reset();
        FHooks.reset();
        Base::TearDown();
    }

    // The lines of a preview, read in place of the operator; empty when none opened.
    std::vector<TPrintedLine> Preview()
    {
        FBands.clear();
        std::vector<TPrintedLine> lines;
        TModalRunner::Hook() = [&](QDialog& Dialog) {
            for (int i = 0; i < Rpt->Lines.Count(); ++i) {
                TPrintedLine d;
                d.Band = size_t(i) < FBands.size() ? FBands[size_t(i)] : QString();
                for (const TPrinterControl& c : Rpt->Lines.Get_ReportLine(i)->Controls) {
                    d.Values[c.Name] = c.Data;
                    d.Brush[c.Name] = c.Properties->Brush.Color;
                }
                lines.push_back(std::move(d));
            }
            Dialog.done(0);
            return 0;
        };
        this->Report->Rapor_Onizleme(*Rpt, Bar, Label);
        TModalRunner::Hook() = nullptr;
        return lines;
    }

    // The export's sheet as openpyxl reads it; empty when nothing was written.
    QJsonObject Export()
    {
        Opened.clear();
        this->Report->Rapor_Excele_Aktar(Bar, Label);
        EXPECT_EQ(Opened.size(), 1);
        return Opened.isEmpty() ? QJsonObject() : Openpyxl_Read(Sheet_Rows_Script, Opened.last());
    }

    // The texts of sheet row N (from 1).
    static QStringList SheetRow(const QJsonObject& Sheet, int N)
    {
        QStringList out;
        for (const QJsonValue& v : Sheet["rows"].toArray().at(N - 1).toObject()["values"].toArray())
            out << v.toString();
        return out;
    }

    // Page 1 of the printed report, drawn at 96 dpi into Name.png in the test build
    // folder; a null image when it could not be.
    QImage Page(const QString& Name)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("rapor.pdf");
        const auto keptAsk = TRptPrinter::Ask_Pdf_File();
        TRptPrinter::Ask_Pdf_File() = [&] { return pdf; };
        TRptPrinter::Choose(TRptPrinter::PdfName);
        DriveModal<TFormPreview>([&] { this->Report->Rapor_Onizleme(*Rpt, Bar, Label); },
                                 [&](TFormPreview& f) {
                                     TTestWindow::SavePng(&f, Name + "_Onizleme");
                                     QTest::mouseClick(f.BtnYazdir, Qt::LeftButton);
                                     QTest::mouseClick(f.BtnKapat, Qt::LeftButton);
                                 });
        TRptPrinter::Ask_Pdf_File() = keptAsk;
        TRptPrinter::Choose(QString());
        EXPECT_TRUE(QFile::exists(pdf));
        const QString stem = QDir(QCoreApplication::applicationDirPath()).filePath(Name);
        QProcess render;
        render.start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, stem});
        EXPECT_TRUE(render.waitForFinished(60000));
        return QImage(stem + ".png");
    }

    TDeviceResolution::TKeep Keep;
    QStringList Opened;
    QProgressBar* Bar = nullptr;
    QWidget* Label = nullptr;
    std::unique_ptr<TPrinterReportControl> Rpt;

private:
    std::unique_ptr<TReportHooks> FHooks;
    std::vector<QString> FBands;
};

inline QStringList Bands_Of(const std::vector<TPrintedLine>& Lines)
{
    QStringList out;
    for (const TPrintedLine& l : Lines)
        out << l.Band;
    return out;
}
