#pragma once
// The report design page with its paper and margins, and the bands on it. Their
// painting (a millimetre grid, dotted borders, names) is a design aid; the page's
// paper sizes it so that the bands get the printable width.
#include "report_engine/TRptDesign.h"

class TRptReport;

enum TOrientation : int { orPortraid, orLandScape };
enum TPaperType : int {
    ptA3, ptA4, ptA4Small, ptA5, ptB4, ptB5, ptCSheet, ptDShett, ptEnv_9, ptEnv_10, ptEnv_11, ptEnv_12, ptEnv_14,
    ptESheet, ptExecutive, ptFolio, ptLedger, ptLegal, ptLetter, ptLetterSmall, ptNote, ptQuarto, ptRpt10X14,
    ptRpt11X17, ptStatement, ptTabloId, ptCustom
};

// Each setter stores, applies the paper and repaints the page.
class TMargin
{
public:
    explicit TMargin(TRptReport* Report) : FReport(Report) {}
    TRptInch LeftMargin() const { return FLeft; }
    TRptInch TopMargin() const { return FTop; }
    TRptInch RightMargin() const { return FRight; }
    TRptInch BottomMargin() const { return FBottom; }
    void SetLeftMargin(TRptInch Value);
    void SetTopMargin(TRptInch Value);
    void SetRightMargin(TRptInch Value);
    void SetBottomMargin(TRptInch Value);

private:
    void Changed();
    TRptReport* FReport;
    TRptInch FLeft = 0.393, FTop = 0.393, FRight = 0.393, FBottom = 0.393;
};

class TPaper
{
public:
    explicit TPaper(TRptReport* Report) : FReport(Report) {}
    TOrientation Orientation() const { return FOrientation; }
    // Swaps width and height, then applies.
    void SetOrientation(TOrientation Value);
    TPaperType PaperType() const { return FPaperType; }
    void SetPaperType(TPaperType Value);
    TRptInch Width() const { return FWidth; }
    void SetWidth(TRptInch Value);
    TRptInch Height() const { return FHeight; }
    void SetHeight(TRptInch Value);
    // The printable size: the paper less the margins.
    TRptInch WidthBound() const { return FWidthBound; }
    TRptInch HeightBound() const { return FHeightBound; }

    // Paper size from the table (turned for landscape), printable size, the page's pixels.
    void Apply();
    // Portrait width and height of a paper type; false for ptCustom.
    static bool Paper_Size(TPaperType Type, TRptInch& Width, TRptInch& Height);

private:
    TRptReport* FReport;
    TOrientation FOrientation = orPortraid;
    TPaperType FPaperType = ptA4;
    TRptInch FWidth = 0, FHeight = 0, FWidthBound = 0, FHeightBound = 0;
};

// The design page: white, sized by its paper less its margins.
class TRptReport : public TRptWidget
{
public:
    explicit TRptReport(QWidget* Parent = nullptr);

    TMargin& Margin() { return FMargin; }
    TPaper& Paper() { return FPaper; }
    // Pixels. A write gives the paper that length (custom paper keeps it as the printable
    // length); other papers put their own size back.
    void SetWidth(int Value);
    void SetHeight(int Value);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TMargin FMargin;
    TPaper FPaper;
};

class TBandDraw
{
public:
    bool Left() const { return FLeft; }
    bool Top() const { return FTop; }
    bool Right() const { return FRight; }
    bool Bottom() const { return FBottom; }
    // OnChange only when the value changes.
    void SetLeft(bool Value) { Set(FLeft, Value); }
    void SetTop(bool Value) { Set(FTop, Value); }
    void SetRight(bool Value) { Set(FRight, Value); }
    void SetBottom(bool Value) { Set(FBottom, Value); }
    std::function<void()> OnChange;

private:
    void Set(bool& Field, bool Value);
    bool FLeft = false, FTop = false, FRight = false, FBottom = false;
};

class TBandFocus
{
public:
    TBandFocus();
    const TPen& FocusPen() const { return FFocusPen; }
    void SetFocusPen(const TPen& Value);
    RptDesign::TCorner& FocusCorner() { return FFocusCorner; }
    const RptDesign::TCorner& FocusCorner() const { return FFocusCorner; }
    TBandDraw& BandDraw() { return FBandDraw; }
    const TBandDraw& BandDraw() const { return FBandDraw; }
    bool FocusVisible() const { return FFocusVisible; }
    void SetFocusVisible(bool Value);
    std::function<void()> OnChange;

private:
    void Changed();
    TPen FFocusPen;
    RptDesign::TCorner FFocusCorner;
    TBandDraw FBandDraw;
    bool FFocusVisible = false;
};

// A band of the page, always across the page's width at its own top.
class TRptBand : public TRptWidget
{
public:
    explicit TRptBand(QWidget* Parent = nullptr);

    TBandFocus& BandFocus() { return FBandFocus; }
    const TBandFocus& BandFocus() const { return FBandFocus; }
    QString NameRpt() const { return FNameRpt; }
    // A different text runs the naming rule once loaded.
    void SetNameRpt(const QString& Value);
    bool VisibleName() const { return FVisibleName; }
    void SetVisibleName(bool Value);
    TTextAlignment BandNameLocation() const { return FBandNameLocation; }
    void SetBandNameLocation(TTextAlignment Value);

    void SetName(const QString& Value) override;
    void Loaded() override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TBandFocus FBandFocus;
    QString FNameRpt;
    bool FVisibleName = false;
    TTextAlignment FBandNameLocation = talBottomCenter;
};

// The millimetre grid and dotted border of the page and the bands.
void Paint_Design_Grid(QPainter& Canvas, int Width, int Height);
