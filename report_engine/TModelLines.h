#pragma once
// The named band templates of a report control, and the page a report is laid out on.
#include "report_engine/TPrinterTypes.h"

#include <QString>

class TModelLines
{
public:
    TModelLines() = default;
    ~TModelLines();
    TModelLines(const TModelLines&) = delete;
    TModelLines& operator=(const TModelLines&) = delete;

    void Clear();
    // The line named exactly so (after trimming); a new line when there is none.
    TModelIndex Add(const QString& ModelName);
    // A copy of ModelControl under its trimmed name; the index of an element of that name
    // when the line already holds one (nothing is copied then). -1 for no such line.
    TControlIndex AddControl(TModelIndex Index, const TPrinterControl& ModelControl);
    int Count() const { return FModels.Count(); }
    TReportModelLine* Get_ModelLine(TModelIndex Index) const;
    // Trimmed, Turkish letters as their English base letters, lower case.
    TReportModelLine* Get_ModelLineName(const QString& ModelName) const;
    // Turkish lower case, not trimmed. Valid until the line's elements change.
    PPrinterControl Get_Control(TModelIndex Index, const QString& Control_Name) const;

    TReportModelLine* ModelLine(TModelIndex Index) const { return Get_ModelLine(Index); }
    TReportModelLine* ModelLineWithName(const QString& ModelName) const { return Get_ModelLineName(ModelName); }
    PPrinterControl Control(TModelIndex Index, const QString& Control_Name) const
    {
        return Get_Control(Index, Control_Name);
    }
    TReportModelLines& Models() { return FModels; }
    const TReportModelLines& Models() const { return FModels; }

private:
    TReportModelLines FModels;
};

class TPrinterMargins
{
public:
    TPrinterInch Left = 0.39;
    TPrinterInch Top = 0.39;
    TPrinterInch Right = 0.39;
    TPrinterInch Bottom = 0.39;
};

// Paper, orientation, length and width in inches, margins and offset. Changing the width
// or the orientation gives every model line the usable width.
class TPageConf
{
public:
    // Models: the owning report control's model lines, which the width is applied to.
    explicit TPageConf(TModelLines* Models);

    TPrinterInch Length() const { return FLength; }
    void Set_Length(TPrinterInch Value);
    TPrinterInch Width() const { return FWidth; }
    // Re-applies the paper size, which puts a tabled size back.
    void Set_Width(TPrinterInch Value);
    // Keeps the value whatever the paper.
    void Set_Width_Custom(TPrinterInch Value);
    TPrinterInch X() const { return FX; }
    void Set_X(TPrinterInch Value) { FX = Value; }
    TPrinterInch Y() const { return FY; }
    void Set_Y(TPrinterInch Value) { FY = Value; }
    TOrient Orient() const { return FOrient; }
    void Set_Orient(TOrient Value);
    TPrinterMargins& Margins() { return FMargins; }
    const TPrinterMargins& Margins() const { return FMargins; }
    TPrinterPaperSize PaperSize() const { return FPaperSize; }
    // Sizes without dimensions here leave length and width as they are.
    void Set_PaperSize(TPrinterPaperSize Value);

    // Every model line's width becomes Width less the left and right margins.
    void Apply_Width_To_Models();

private:
    void Apply_Paper();

    TPrinterInch FLength = 0;
    TPrinterInch FWidth = 0;
    TPrinterInch FX = 0;
    TPrinterInch FY = 0;
    TOrient FOrient = orVertical;
    TPrinterMargins FMargins;
    TPrinterPaperSize FPaperSize = ppA4;
    TModelLines* FPRControl = nullptr;
};

// A text element named "ctLabel" and the line's element count plus one, sized from screen
// pixels, solid brush of BrushColor, silver frame pen; its index in the line, -1 when no
// such line. TGlobals::AddLabelControl reaches these for a report control's models.
TControlIndex Add_Label_Control(TModelLines& Models, TModelIndex ModelLine, int Left, int Top, int Width, int Height,
                                const QString& Text, TQenAlignment Alignment, TColor BrushColor, TColor FontColor,
                                int FontSize, TFontStyles FontStyle, const QString& FontName);
TControlIndex Add_Label_Control(TModelLines& Models, TModelIndex ModelLine, int Left, int Top, int Width, int Height,
                                const QString& Text, TQenAlignment Alignment, TColor BrushColor, const TFont& Font);
