/*
 * Keeps the design page's pixel size in step with its paper and paints the page and its bands. A
 * changed paper value or a margin write ends in TPaper::Apply, which derives the printable size
 * and resizes the page; pixel writes to the page are first turned into inches and then take the
 * same path. A band's focus frame is built from parts that pass their changes upward through
 * OnChange callbacks until the band repaints. Page and bands share one grid painter, which runs
 * before their own frames and names.
 */
#include "report_engine/TRptReport.h"

#include "core/tarnGoruntu.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

namespace {

constexpr TColor GridColor = 0xF0F0F0, HalfGridColor = 0xF9F9F9, BorderColor = 0x606060;

struct TPaperRow {
    TPaperType Type;
    TRptInch Width, Height;
};
constexpr TPaperRow ReportPaperTable[] = {
    {ptA3, 11.692913, 16.535433},         {ptA4, 8.267717, 11.692913},        {ptA4Small, 8.267717, 11.692913},
    {ptA5, 5.826772, 8.267717},           {ptB4, 9.842520, 13.937008},        {ptB5, 7.165354, 10.118110},
    {ptCSheet, 3.968254, 3.968254},       {ptDShett, 3.968254, 3.968254},     {ptEnv_9, 3.904762, 8.944444},
    {ptEnv_10, 4.158730, 9.575397},       {ptEnv_11, 4.535714, 10.456349},    {ptEnv_12, 4.031746, 11.087302},
    {ptEnv_14, 5.039683, 11.591270},      {ptESheet, 3.968254, 3.968254},     {ptExecutive, 7.559524, 10.079365},
    {ptFolio, 8.567460, 13.103175},       {ptLedger, 17.134921, 11.087302},   {ptLegal, 17.134921, 14.111111},
    {ptLetter, 8.567460, 11.087302},      {ptLetterSmall, 8.567460, 11.087302}, {ptNote, 8.567460, 11.692913},
    {ptQuarto, 8.531746, 10.912698},      {ptRpt10X14, 10.079365, 14.111111}, {ptRpt11X17, 11.087302, 17.134921},
    {ptStatement, 5.543651, 8.567460},    {ptTabloId, 11.087302, 17.134921},
};

QPen Solid(TColor Color)
{
    return TPen{Color, psSolid, 1, pmCopy}.ToQPen();
}

} // namespace

// Each pass draws a line at n and a fainter one 5 mm further on, then moves 10 mm. The test comes
// after drawing, so even a zero size gets one pair. With 1 pixel per tenth of a millimetre and
// Width 120, the passes draw 0 and 50, then 100 and 150, and stop.
void Paint_Design_Grid(QPainter& Canvas, int Width, int Height)
{
    const QPen grid = Solid(GridColor), half = Solid(HalfGridColor);
    for (int n = 0;; n += 100) {
        const int x1 = Screen_TenthMM_To_Pixel(n), x2 = Screen_TenthMM_To_Pixel(n + 50);
        Canvas.setPen(grid);
        Canvas.drawLine(x1, 0, x1, Height);
        Canvas.setPen(half);
        Canvas.drawLine(x2, 0, x2, Height);
        if (x2 > Width)
            break;
    }
    for (int n = 0;; n += 100) {
        const int y1 = Screen_TenthMM_To_Pixel(n), y2 = Screen_TenthMM_To_Pixel(n + 50);
        Canvas.setPen(grid);
        Canvas.drawLine(0, y1, Width, y1);
        Canvas.setPen(half);
        Canvas.drawLine(0, y2, Width, y2);
        if (y2 > Height)
            break;
    }
    // The border comes last so that grid lines do not cover it.
    Canvas.setPen(TPen{BorderColor, psDot, 1, pmCopy}.ToQPen());
    Canvas.drawLine(0, 0, Width, 0);
    Canvas.drawLine(0, Height - 1, Width, Height - 1);
    Canvas.drawLine(Width - 1, 0, Width - 1, Height - 1);
    Canvas.drawLine(0, 0, 0, Height - 1);
}

// ---- margins and paper

void TMargin::SetLeftMargin(TRptInch Value)
{
    FLeft = Value;
    Changed();
}

void TMargin::SetTopMargin(TRptInch Value)
{
    FTop = Value;
    Changed();
}

void TMargin::SetRightMargin(TRptInch Value)
{
    FRight = Value;
    Changed();
}

void TMargin::SetBottomMargin(TRptInch Value)
{
    FBottom = Value;
    Changed();
}

// Margins leave the paper's own size alone; only the printable part, and with it the page's
// pixels, is worked out again.
void TMargin::Changed()
{
    FReport->Paper().Apply();
}

bool TPaper::Paper_Size(TPaperType Type, TRptInch& Width, TRptInch& Height)
{
    for (const auto& row : ReportPaperTable)
        if (row.Type == Type) {
            Width = row.Width;
            Height = row.Height;
            return true;
        }
    // Width and Height stay untouched when no row matches.
    return false;
}

void TPaper::Apply()
{
    // The table size is reloaded on every call before the landscape swap, so repeated calls do not
    // turn the paper back and forth. Custom paper skips both and keeps its stored size.
    if (FPaperType != ptCustom && Paper_Size(FPaperType, FWidth, FHeight) && FOrientation == orLandScape)
        std::swap(FWidth, FHeight);
    const TMargin& m = FReport->Margin();
    // Portrait A4 with the default margins gives 8.267717 - 0.786 = 7.481717 inches.
    FWidthBound = FWidth - (m.LeftMargin() + m.RightMargin());
    FHeightBound = FHeight - (m.TopMargin() + m.BottomMargin());
    FReport->SetBounds(FReport->x(), FReport->y(), Screen_Inch_To_Pixel(FWidthBound),
                       Screen_Inch_To_Pixel(FHeightBound));
    FReport->update();
}

void TPaper::SetOrientation(TOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // This swap counts for custom paper only; for a table type Apply overwrites both values and
    // turns them itself.
    std::swap(FWidth, FHeight);
    Apply();
}

void TPaper::SetPaperType(TPaperType Value)
{
    if (Value == FPaperType)
        return;
    // Switching to ptCustom keeps the last width and height, since Apply then loads nothing from
    // the table.
    FPaperType = Value;
    Apply();
}

void TPaper::SetWidth(TRptInch Value)
{
    if (Value == FWidth)
        return;
    // Lasts only for custom paper, as Apply puts the table width back for other types.
    FWidth = Value;
    Apply();
}

void TPaper::SetHeight(TRptInch Value)
{
    if (Value == FHeight)
        return;
    FHeight = Value;
    Apply();
}

// ---- page

TRptReport::TRptReport(QWidget* Parent) : TRptWidget(Parent), FMargin(this), FPaper(this)
{
    setAutoFillBackground(false);
    // Needs both members built, because Apply reads the margins through the report.
    FPaper.Apply();
}

void TRptReport::SetWidth(int Value)
{
    TRptInch inches = Screen_Pixel_To_TenthMM(Value) / 254.0;
    // On custom paper Value is the printable width, so the margins are added here and Apply takes
    // them off again. At 96 dpi, 96 pixels are 254 tenths of a millimetre or 1 inch; default
    // margins make the paper 1.786 inches wide.
    if (FPaper.PaperType() == ptCustom)
        inches += FMargin.LeftMargin() + FMargin.RightMargin();
    SetBounds(x(), y(), Value, height());
    FPaper.SetWidth(inches);
    // FPaper.SetWidth returns early when the inches are unchanged; this call still brings the
    // bounds set above back in line with the paper.
    FPaper.Apply();
}

void TRptReport::SetHeight(int Value)
{
    TRptInch inches = Screen_Pixel_To_TenthMM(Value) / 254.0;
    if (FPaper.PaperType() == ptCustom)
        inches += FMargin.TopMargin() + FMargin.BottomMargin();
    SetBounds(x(), y(), width(), Value);
    FPaper.SetHeight(inches);
    FPaper.Apply();
}

void TRptReport::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    Paint_Design_Grid(p, width(), height());
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 7;
    f.Color = BorderColor;
    const QFont font = f.ToQFont();
    p.setFont(font);
    p.setPen(ColorToQColor(f.Color));
    // drawText takes a baseline, so adding the ascent puts the top of the text 12 pixels above the
    // bottom edge.
    p.drawText(2, height() - 12 + QFontMetrics(font, this).ascent(), Name());
}

// ---- bands

void TBandDraw::Set(bool& Field, bool Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (OnChange)
        OnChange();
}

// The callbacks capture this, so the object must stay where it was built; a copy's parts would
// still notify the original.
TBandFocus::TBandFocus()
{
    FFocusCorner.OnChange = [this] { Changed(); };
    FBandDraw.OnChange = [this] { Changed(); };
}

void TBandFocus::SetFocusPen(const TPen& Value)
{
    FFocusPen = Value;
    Changed();
}

void TBandFocus::SetFocusVisible(bool Value)
{
    if (Value == FFocusVisible)
        return;
    FFocusVisible = Value;
    Changed();
}

void TBandFocus::Changed()
{
    if (OnChange)
        OnChange();
}

TRptBand::TRptBand(QWidget* Parent) : TRptWidget(Parent)
{
    FBandFocus.OnChange = [this] { update(); };
    SetAlign(alTop);
}

void TRptBand::SetNameRpt(const QString& Value)
{
    if (Value == FNameRpt)
        return;
    FNameRpt = IsLoaded() ? TDesignCommon::Set_Name(this, Value) : Value;
}

void TRptBand::SetVisibleName(bool Value)
{
    if (Value == FVisibleName)
        return;
    FVisibleName = Value;
    update();
}

void TRptBand::SetBandNameLocation(TTextAlignment Value)
{
    if (Value == FBandNameLocation)
        return;
    FBandNameLocation = Value;
    update();
}

void TRptBand::SetName(const QString& Value)
{
    // Read before the rename, because the test below compares the report name with the former
    // component name.
    const QString old = Name();
    TRptWidget::SetName(Value);
    // The report name follows the component name until it is given one of its own: renaming Band1
    // to Header changes a report name Band1 to Header, but leaves Total as the candidate.
    const QString candidate = FNameRpt.isEmpty() || FNameRpt == old ? Value : FNameRpt;
    FNameRpt = IsLoaded() ? TDesignCommon::Set_Name(this, candidate) : candidate;
    update();
}

void TRptBand::Loaded()
{
    // Sets the loaded flag, from which point later renames run the naming rule at once.
    TRptWidget::Loaded();
    FNameRpt = TDesignCommon::Set_Name(this, FNameRpt);
}

void TRptBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.fillRect(rect(), Qt::white);
    Paint_Design_Grid(p, w, h);
    const TPen& pen = FBandFocus.FocusPen();
    if (FBandFocus.FocusVisible() && pen.Style != psClear) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen.ToQPen());
        const auto& corner = FBandFocus.FocusCorner();
        // One corner value of 1 or more is enough for a full rounded frame, and the side flags are
        // then ignored. Corners start at 16, giving radii of 8, so single sides appear only once
        // both values are below 1.
        if (corner.X() >= 1 || corner.Y() >= 1) {
            p.drawRoundedRect(QRectF(0, 0, w - 1, h - 1), corner.X() / 2.0, corner.Y() / 2.0);
        } else {
            const auto& sides = FBandFocus.BandDraw();
            if (sides.Left())
                p.drawLine(0, 0, 0, h);
            if (sides.Top())
                p.drawLine(0, 0, w - 1, 0);
            if (sides.Right())
                p.drawLine(w - 1, 0, w - 1, h);
            if (sides.Bottom())
                p.drawLine(0, h - 1, w - 1, h - 1);
        }
    }
    if (FVisibleName) {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = 14;
        f.Style = fsBold;
        p.setFont(f.ToQFont());
        p.setPen(ColorToQColor(0xEAEAEA));
        p.setBrush(Qt::NoBrush);
        tarnGoruntu::SetTextAlign(p, FBandNameLocation, QRect(0, 0, w, h), QPoint(0, 0), FNameRpt, true, true, false,
                                  QLatin1Char(' '));
    }
}
