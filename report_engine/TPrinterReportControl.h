#pragma once
// The report control: page configuration, model lines from the layout file, the filled
// report lines and their events; draws pages, prints, previews and opens the print range
// dialog.
#include "report_engine/TModelLines.h"
#include "report_engine/TPrinterLines.h"

#include <QObject>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class TRptCanvas;
class TPrinterReportPreview;

struct TOldSettings {
    TPageIndex Ilk = -1;
    TPageIndex Son = -1;
    int32_t Kopya = -1;
    int32_t Secili = -1;  // 0 all pages, 1 the range, 2 the ticked pages, -1 nothing chosen yet
};
using POldSettings = TOldSettings*;

// Where a report is printed: the installed printers and one PDF file. The choice holds for
// this process (the system's default printer is never changed).
class TRptPrinter
{
public:
    static const QString PdfName;  // "PDF"
    // The installed printers and "PDF" last; Default is the chosen or default printer's
    // index ("PDF" when none is installed).
    static QStringList Printers(int& Default);
    static void Choose(const QString& Name);
    static QString Current();
    static bool Current_Is_Pdf() { return Current() == PdfName; }
    // Asks for the PDF file's name; an empty answer prints nothing. Tests replace it.
    static std::function<QString()>& Ask_Pdf_File();

    // The Windows paper number a paper size selects, -1 when the printer's paper is left
    // as it is (ppDefault, ppESheet, ppRpt10X14, ppRpt11X17).
    static int Paper_Number(TPrinterPaperSize Paper);
    // The page size the printer gets, none when it keeps its paper. A custom paper is
    // Width × Length in tenths of a millimetre, turned for orHorizontal.
    static std::optional<QPageSize> Paper_Page_Size(TPrinterPaperSize Paper, TOrient Orient, TPrinterInch Width,
                                                    TPrinterInch Length);
};

class TPrinterReportControl : public QObject
{
    // First, so that the public references below bind to built objects.
    std::unique_ptr<TModelLines> FModels;
    std::unique_ptr<TPrinterLines> FLines;

public:
    explicit TPrinterReportControl(QObject* AOwner = nullptr);
    ~TPrinterReportControl() override;

    TPageConf& PageConf() { return *FPageConf; }
    // Inches per design pixel: the screen's pixel when never set.
    TPrinterInch InchOfaPixel();
    void Set_InchOfaPixel(TPrinterInch Value) { FPixelInch = Value; }
    TPrinterPixel SpaceBetweenLines() const { return FSpaceBetweenLines; }
    void Set_SpaceBetweenLines(TPrinterPixel Value) { FSpaceBetweenLines = Value; }
    int Zoom() const { return FZoom; }
    void Set_Zoom(int Value);
    TPrinterReportPreview* PreviewCtrl() const { return FPreview; }
    void Set_PreviewCtrl(TPrinterReportPreview* Value);

    TPrinterEventStartPage OnStartPage;
    TPrinterEventEndPage OnEndPage;
    TPrinterEventAddingLine OnAddingLine;
    TPrinterEventAddLine OnAddLine;
    TPrinterEventAddingControl OnAddingControl;
    TPrinterEventAddControl OnAddControl;
    TPrinterEventAddControls OnAddControls;

    void DoStartPage(TPageIndex PageNumber);
    void DoEndPage(TPageIndex PageNumber, bool& Cancel, bool& Satiri_Yeni_Sayfaya_Ekle);
    void DoAddingLine(bool& Cancel);
    void DoAddLine(TLineIndex LineNumber, TModelIndex ModelIndex, bool& Cancel);
    void DoAddingControl(TLineIndex Index, TPrinterControl& ModelPrinterControl, bool& Cancel);
    void DoAddControl(TLineIndex Index, TControlIndex ControlIndex, TPrinterControl& PrinterControl, bool& Cancel);
    void DoAddControls(TLineIndex Index);

    // Reads the layout file into Models and PixelPerInch; the reader's errors pass on.
    void LoadModelsFromFile(const QString& Compiled_File_Name);
    // Draws a page; nothing for an index that is not a page.
    void DrawPage(TPageIndex Page_No, TRptCanvas& ACanvas, RptEngine::TDevice Device);
    // Prints the visible pages on the chosen printer (a PDF file asked for when that is it).
    void Print();
    // Prints the visible pages, OldSettings.Kopya times collated, on a printer already set
    // up; the orientation and paper are set here. False when nothing was printed.
    bool Print(QPrinter& Printer);
    // The modal preview window; closing it clears the lines.
    void Preview();
    // The modal print range dialog over OldSettings (or the given record).
    void Printing_Settings(bool _PreviewMode, POldSettings Old_Settings);

    TModelLines& Models;
    TPrinterLines& Lines;
    TOldSettings OldSettings;
    TPrinterPixel PixelPerInch = 0;

private:
    // Painters; the rectangle comes back with the line position added.
    QRect Control_Rect(const TPrinterControl& C);
    void Draw_Band(const TReportLine& Line);
    void Apply_Attributes(const TPrinterControl& C);
    void Focus_Frame(const TPrinterControl& C, int L, int T, int R, int B);
    void Paint_Background(const TPrinterControl& C, int L, int T, int R, int B);
    void Draw_Rectangle(const TPrinterControl& C);
    void Draw_Line(const TPrinterControl& C);
    void Draw_Ellipse(const TPrinterControl& C);
    void Draw_Diagonal(const TPrinterControl& C);
    void Draw_Picture(const TPrinterControl& C);
    void Draw_Label(const TPrinterControl& C);
    // A text too wide for the box (L, T, R, B) drawn whole in the largest smaller font
    // that holds it on one line or, wrapped, on the lines the box is high enough for.
    void Draw_Fitted_Text(const TPrinterControlProperties& P, const QString& Text, int L, int T, int R, int B);
    void Draw_TextBox(const TPrinterControl& C);
    int H(TPrinterInch X) const;
    int V(TPrinterInch X) const;

    std::unique_ptr<TPageConf> FPageConf;
    TPrinterInch FPixelInch = 0;
    TPrinterPixel FSpaceBetweenLines = 0;
    TPrinterReportPreview* FPreview = nullptr;
    int FZoom = 100;
    TRptCanvas* FCanvas = nullptr;
    RptEngine::TDevice FDevice = dvScreen;
    TPrinterPixel FLineDrawingPos = 0;
    TPrinterPixel FSpaceBetweenLinesPX = 0;
};
