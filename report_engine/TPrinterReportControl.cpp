/*
 * Lists and chooses the printers, maps paper sizes, forwards the events raised while lines are
 * added, and runs print jobs. Choosing PDF is remembered in a process-wide flag, while another
 * name is handed to tarnPrinter. Print() settles the destination and builds a QPrinter;
 * Print(QPrinter&) then sets its page layout and draws the visible pages through DrawPage. A
 * second process-wide flag keeps jobs from nesting.
 */
#include "report_engine/TPrinterReportControl.h"

#include "controls/TOpenDialog.h"
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/tarnPrinter.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TRptCanvas.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Down while a print runs: a second print started from inside it (through window
// messages) returns at once.
bool& Print_Flag()
{
    static bool flag = true;
    return flag;
}

// Lowers the flag for its own lifetime, so it comes up again even when the painter cannot begin
// and the job throws. The destructor sets true, not the earlier value, so a guard may be made only
// after the flag was found up.
class TFlagDown
{
public:
    explicit TFlagDown(bool& Flag) : FFlag(Flag) { FFlag = false; }
    ~TFlagDown() { FFlag = true; }
    TFlagDown(const TFlagDown&) = delete;
    TFlagDown& operator=(const TFlagDown&) = delete;

private:
    bool& FFlag;
};

// Starts false, so Current() asks tarnPrinter until Choose() is given PdfName.
bool& Pdf_Chosen()
{
    static bool pdf = false;
    return pdf;
}

struct TControlPaper {
    TPrinterPaperSize Size;
    int Number;
    double W, H;  // portrait size
    QPageSize::Unit Unit;
};

// The papers a report can ask for, by the numbers the original's printers knew them by.
const TControlPaper ControlPaperTable[] = {
    {ppA3, 8, 297, 420, QPageSize::Millimeter},
    {ppA4, 9, 210, 297, QPageSize::Millimeter},
    {ppA4Small, 9, 210, 297, QPageSize::Millimeter},
    {ppA5, 11, 148, 210, QPageSize::Millimeter},
    {ppB4, 12, 250, 354, QPageSize::Millimeter},
    {ppB5, 13, 182, 257, QPageSize::Millimeter},
    {ppCSheet, 24, 17, 22, QPageSize::Inch},
    {ppDShett, 25, 22, 34, QPageSize::Inch},
    {ppEnv_9, 19, 3.875, 8.875, QPageSize::Inch},
    {ppEnv_10, 20, 4.125, 9.5, QPageSize::Inch},
    {ppEnv_11, 21, 4.5, 10.375, QPageSize::Inch},
    {ppEnv_12, 22, 4.75, 11, QPageSize::Inch},
    {ppEnv_14, 23, 5, 11.5, QPageSize::Inch},
    {ppExecutive, 7, 7.25, 10.5, QPageSize::Inch},
    {ppFolio, 14, 8.5, 13, QPageSize::Inch},
    {ppLedger, 4, 17, 11, QPageSize::Inch},
    {ppLegal, 5, 8.5, 14, QPageSize::Inch},
    {ppLetter, 1, 8.5, 11, QPageSize::Inch},
    {ppLetterSmall, 2, 8.5, 11, QPageSize::Inch},
    {ppNote, 18, 8.5, 11, QPageSize::Inch},
    {ppQuarto, 15, 215, 275, QPageSize::Millimeter},
    {ppStatement, 6, 5.5, 8.5, QPageSize::Inch},
    {ppTabloId, 3, 11, 17, QPageSize::Inch},
};

} // namespace

// --- printers

const QString TRptPrinter::PdfName = QStringLiteral("PDF");

QStringList TRptPrinter::Printers(int& Default)
{
    QStringList names;
    tarnPrinter::Kurulu_Yazicilari_Yukle(names);
    names << PdfName;
    Default = int(names.indexOf(Current()));
    // A current printer that is not in the list falls back to the last entry, PDF: with two
    // installed printers the list has three names and Default becomes 2.
    if (Default < 0)
        Default = int(names.size()) - 1;
    return names;
}

// A name other than PdfName also takes back an earlier PDF choice.
void TRptPrinter::Choose(const QString& Name)
{
    Pdf_Chosen() = Name == PdfName;
    if (!Pdf_Chosen())
        tarnPrinter::Yazici_Degistir_NT_2000_XP(Name);
}

QString TRptPrinter::Current()
{
    if (Pdf_Chosen())
        return PdfName;
    const QString name = tarnPrinter::Varsayilan_Yazici();
    return name.isEmpty() ? PdfName : name;
}

std::function<QString()>& TRptPrinter::Ask_Pdf_File()
{
    static std::function<QString()> ask = [] {
        TSaveDialog dialog;
        dialog.Title = QStringLiteral("PDF Dosyası");
        dialog.Filter = QStringLiteral("PDF Dosyası (*.pdf)|*.pdf");
        dialog.DefaultExt = QStringLiteral("pdf");
        dialog.InitialDir = TGlobals::ExportsFolder();
        // A cancelled dialog gives an empty name, which Print() takes as no job.
        return dialog.Execute() ? dialog.FileName : QString();
    };
    return ask;
}

int TRptPrinter::Paper_Number(TPrinterPaperSize Paper)
{
    if (Paper == ppCustom)
        return 256;
    for (const auto& p : ControlPaperTable)
        if (p.Size == Paper)
            return p.Number;
    return -1;
}

std::optional<QPageSize> TRptPrinter::Paper_Page_Size(TPrinterPaperSize Paper, TOrient Orient, TPrinterInch Width,
                                                      TPrinterInch Length)
{
    // Custom paper has no row in the table. Its sides are exchanged for orHorizontal because Print
    // also sets the Landscape orientation: a sheet 297 mm wide and 210 mm long is described as 210
    // × 297, and the orientation turns it back to 297 wide.
    if (Paper == ppCustom) {
        // Tenths of a millimetre, as the printer's fields keep them.
        const int64_t w = Inch_To_TenthMM(Orient == orHorizontal ? Length : Width);
        const int64_t l = Inch_To_TenthMM(Orient == orHorizontal ? Width : Length);
        return QPageSize(QSizeF(w / 10.0, l / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    for (const auto& p : ControlPaperTable)
        if (p.Size == Paper)
            return QPageSize(QSizeF(p.W, p.H), p.Unit, QString(), QPageSize::ExactMatch);
    return std::nullopt;
}

// --- the control

TPrinterReportControl::TPrinterReportControl(QObject* AOwner)
    : QObject(AOwner),
      FModels(std::make_unique<TModelLines>()),
      FLines(std::make_unique<TPrinterLines>(this)),
      Models(*FModels),
      Lines(*FLines)
{
    FPageConf = std::make_unique<TPageConf>(FModels.get());
}

TPrinterReportControl::~TPrinterReportControl()
{
    // The preview is let go while the lines and models still exist, and the page configuration
    // goes before the models whose pointer it was given.
    Set_PreviewCtrl(nullptr);
    FPageConf.reset();
    FLines.reset();
    FModels.reset();
}

TPrinterInch TPrinterReportControl::InchOfaPixel()
{
    // Zero or less means not set. The screen's value is worked out once and kept, also while
    // drawing on a printer; setting 0 makes the next call work it out again.
    if (FPixelInch <= 0)
        FPixelInch = Pixel_To_Inch(1, orVertical, dvScreen);
    return FPixelInch;
}

void TPrinterReportControl::DoStartPage(TPageIndex PageNumber)
{
    // Calling an empty std::function throws, so each event is tested before it is raised.
    if (OnStartPage)
        OnStartPage(this, PageNumber);
}

// Without a handler both flags keep the values the caller put in them.
void TPrinterReportControl::DoEndPage(TPageIndex PageNumber, bool& Cancel, bool& Satiri_Yeni_Sayfaya_Ekle)
{
    if (OnEndPage)
        OnEndPage(this, PageNumber, Cancel, Satiri_Yeni_Sayfaya_Ekle);
}

void TPrinterReportControl::DoAddingLine(bool& Cancel)
{
    if (OnAddingLine)
        OnAddingLine(this, Cancel);
}

void TPrinterReportControl::DoAddLine(TLineIndex LineNumber, TModelIndex ModelIndex, bool& Cancel)
{
    if (OnAddLine)
        OnAddLine(this, LineNumber, ModelIndex, Cancel);
}

void TPrinterReportControl::DoAddingControl(TLineIndex Index, TPrinterControl& ModelPrinterControl, bool& Cancel)
{
    if (OnAddingControl)
        OnAddingControl(this, Index, ModelPrinterControl, Cancel);
}

void TPrinterReportControl::DoAddControl(TLineIndex Index, TControlIndex ControlIndex,
                                         TPrinterControl& PrinterControl, bool& Cancel)
{
    if (OnAddControl)
        OnAddControl(this, Index, ControlIndex, PrinterControl, Cancel);
}

void TPrinterReportControl::DoAddControls(TLineIndex Index)
{
    if (OnAddControls)
        OnAddControls(this, Index);
}

void TPrinterReportControl::LoadModelsFromFile(const QString& Compiled_File_Name)
{
    TPrinterDeCompiler(Compiled_File_Name).LoadModels(*this);
}

// --- printing

void TPrinterReportControl::Print()
{
    // Tested here so that no file dialog opens during a running job. The flag must stay up until
    // the overload below lowers it, or that call would refuse its own job.
    if (!Print_Flag())
        return;
    // Looked up before the dialog, so no file name is asked for when there is nothing to print.
    bool any = false;
    for (int i = 0; i < Lines.PageCount() && !any; ++i)
        any = Lines.Get_Pages(i).Visible;
    if (!any)
        return;
    if (TRptPrinter::Current_Is_Pdf()) {
        const QString file = TRptPrinter::Ask_Pdf_File() ? TRptPrinter::Ask_Pdf_File()() : QString();
        if (file.isEmpty())
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        Print(printer);
        return;
    }
    QPrinter printer(QPrinterInfo::printerInfo(TRptPrinter::Current()), QPrinter::HighResolution);
    Print(printer);
}

bool TPrinterReportControl::Print(QPrinter& Printer)
{
    if (!Print_Flag())
        return false;
    TFlagDown down(Print_Flag());
    bool any = false;
    for (int i = 0; i < Lines.PageCount() && !any; ++i)
        any = Lines.Get_Pages(i).Visible;
    if (!any)
        return false;

    const TPageConf& page = PageConf();
    // Coordinates start at the paper's corner, not at the printable area's, matching the (0, 0)
    // point given to Set_Printer below.
    Printer.setFullPage(true);
    Printer.setPageOrientation(page.Orient() == orVertical ? QPageLayout::Portrait : QPageLayout::Landscape);
    if (auto size = TRptPrinter::Paper_Page_Size(page.PaperSize(), page.Orient(), page.Width(), page.Length()))
        Printer.setPageSize(*size);

    TDeviceResolution::TKeep keep;
    TDeviceResolution::Set_Printer(Printer, QPoint(0, 0));
    QPainter painter;
    bool begun = false;
    // Kopya is -1 until it is chosen, which gives one copy. With 2 copies and pages 0 and 2
    // visible the order is 0, 2, 0, 2.
    const int copies = std::max(OldSettings.Kopya, 1);
    for (int copy = 0; copy < copies; ++copy)
        for (TPageIndex p = 0; p < Lines.PageCount(); ++p) {
            if (!Lines.Get_Pages(p).Visible)
                continue;
            // Beginning the painter opens the first sheet, so newPage() is called only from the
            // second printed page on; calling it for the first would leave a blank sheet in front.
            if (!begun) {
                if (!painter.begin(&Printer))
                    throw Exception(QStringLiteral("Yazıcı başlatılamadı."));
                begun = true;
            } else
                Printer.newPage();
            TRptPainterCanvas canvas(painter);
            DrawPage(p, canvas, dvPrinter);
        }
    // A job in which no page was printed was never begun, so nothing is sent.
    if (begun)
        painter.end();
    return begun;
}
