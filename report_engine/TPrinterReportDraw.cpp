// Drawing a page of the filled report on a screen or printer canvas.
#include "report_engine/TDuzenliMetin.h"
#include "report_engine/TPrinterReportControl.h"
#include "report_engine/TRptCanvas.h"

#include "core/TGraphic.h"
#include "core/tarnGoruntu.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace {

struct TEdges {
    int L, T, R, B;
};

// Half the width, at least 1. Under the default rounding mode ties go to the even number: 5 gives
// 2, 7 gives 4 and 0 gives 1.
int Half_Width(int Pixels)
{
    return std::max(1, int(std::nearbyint(Pixels / 2.0)));
}

// The lines of a text as a string list holds them: a final line break adds no line.
QStringList Text_Lines(const QString& Data)
{
    // The pair \r\n stands first in the pattern, so it counts as one break and not as two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = Data.split(breaks);
    // Just one empty line is dropped: "a\n\n" keeps "a" and an empty line, while an empty text
    // gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// H and V convert inches to pixels of FDevice, so they hold for the device of the latest DrawPage
// call.
int TPrinterReportControl::H(TPrinterInch X) const
{
    return Inch_To_Pixel(orHorizontal, FDevice, X);
}

int TPrinterReportControl::V(TPrinterInch X) const
{
    return Inch_To_Pixel(orVertical, FDevice, X);
}

void TPrinterReportControl::DrawPage(TPageIndex Page_No, TRptCanvas& ACanvas, RptEngine::TDevice Device)
{
    if (Page_No < 0 || Page_No >= Lines.PageCount())
        return;
    // The painters take the canvas, the device and the running line position from these members,
    // so they must be set before the first conversion or drawing below.
    FCanvas = &ACanvas;
    FDevice = Device;
    FLineDrawingPos = 0;
    // The space is kept in design pixels and goes through inches to device pixels: 4 design pixels
    // of 1/96 inch become 25 pixels at 600 dpi.
    FSpaceBetweenLinesPX = V(SpaceBetweenLines() * InchOfaPixel());
    const TPage page = Lines.Get_Pages(Page_No);
    // A LastLine of -1 means the page has no end set, so it runs to the last line of the report.
    const TLineIndex last = page.LastLine == -1 ? Lines.Count() - 1 : page.LastLine;
    const TPrinterLines& lines = Lines;
    for (TLineIndex i = page.FirstLine; i <= last && i >= 0; ++i) {
        const TReportLine* line = lines.Get_ReportLine(i);
        if (!line)
            break;
        // The band fills its area with white, so it has to come before the elements; these are
        // then drawn in list order, later ones over earlier ones.
        Draw_Band(*line);
        for (const TPrinterControl& c : line->Controls) {
            // The painters dereference Properties without a test of their own.
            if (!c.Properties)
                continue;
            switch (c.CtrlType) {
            case ctRectangle:
            case ctRoundRectangle: Draw_Rectangle(c); break;
            case ctVertLine:
            case ctHorLine: Draw_Line(c); break;
            case ctCircle:
            case ctEllipse: Draw_Ellipse(c); break;
            case ctDiagonal: Draw_Diagonal(c); break;
            case ctImage: Draw_Picture(c); break;
            case ctLabel:
            case ctFreeLabel: Draw_Label(c); break;
            case ctTextBox: Draw_TextBox(c); break;
            default: break;
            }
        }
        // Moved on after the whole line is drawn, because Control_Rect adds this position to the
        // elements of the line.
        FLineDrawingPos += V(line->Size.Height) + FSpaceBetweenLinesPX;
    }
}

void TPrinterReportControl::Draw_Band(const TReportLine& Line)
{
    const TPageConf& page = PageConf();
    TPrinterSize size = Line.Size;
    // The place on the page comes from the margins, the page offset and FLineDrawingPos, so only
    // the band's extent is taken from its size.
    size.Left = 0;
    size.Top = 0;
    const TPixelRect r = Printer_Size_To_Pixel(size, FDevice);
    const int px = Physical_Offset(orHorizontal, FDevice), py = Physical_Offset(orVertical, FDevice);
    const int left = H(page.X()) + H(page.Margins().Left) - px;
    const int top = V(page.Y()) + FLineDrawingPos + V(page.Margins().Top) - py;
    // The page offset moves the left edge and is also taken off the width, so a positive offset
    // leaves the right edge in place: offset 20, margin 50 and width 1000 with no physical offset
    // give left 70 and right 1050. The bottom edge works the same way.
    const int right = left - H(std::abs(page.X())) + r.Width;
    const int bottom = top - V(std::abs(page.Y())) + r.Height;
    FCanvas->Brush = {clWhite, bsSolid};
    // Filling starts one row lower, so the bottom frame line of the band above, which can lie on
    // this row when there is no space between lines, is not painted over.
    FCanvas->FillRect(left, top + 1, right, bottom);

    const TReportBandFocus& f = Line.BandFocus;
    if (!f.FocusVisible || f.FocusPenStyle == psClear)
        return;
    const TPrinterInch I = InchOfaPixel();
    FCanvas->Pen.Color = f.FocusPenColor;
    FCanvas->Pen.Style = f.FocusPenStyle;
    FCanvas->Pen.Width = Half_Width(H(f.FocusPenWidth * I));
    FCanvas->Brush.Style = bsClear;
    const int cx = H(f.FocusCorner.x() * I), cy = V(f.FocusCorner.y() * I);
    // With corners under one pixel the sides are separate lines and BandDraw picks them. A rounded
    // frame is drawn whole, whatever BandDraw says.
    if (cx < 1 && cy < 1) {
        if (f.BandDraw.Left)
            FCanvas->Line(left, top, left, bottom + 1);
        if (f.BandDraw.Top)
            FCanvas->Line(left, top, right, top);
        if (f.BandDraw.Right)
            FCanvas->Line(right, top, right, bottom + 1);
        if (f.BandDraw.Bottom)
            FCanvas->Line(left, bottom, right, bottom);
    } else
        FCanvas->RoundRect(left, top, right + 1, bottom + 1, cx, cy);
}

// Turns the element's inches into device pixels on the page and cuts the result at the right and
// bottom margins. Properties must be set.
QRect TPrinterReportControl::Control_Rect(const TPrinterControl& C)
{
    const TPageConf& page = PageConf();
    const TPrinterSize& s = C.Properties->Size;
    const int px = Physical_Offset(orHorizontal, FDevice), py = Physical_Offset(orVertical, FDevice);
    int l = H(s.Left) + H(page.Margins().Left) - px + H(page.X());
    int r = H(s.Right) + H(page.Margins().Left) - px + H(page.X());
    int t = V(s.Top) + V(page.Margins().Top) - py + V(page.Y());
    int b = V(s.Bottom) + V(page.Margins().Top) - py + V(page.Y());
    const int rightLimit = H(page.Width()) - H(page.Margins().Right) - px;
    const int bottomLimit = V(page.Length()) - V(page.Margins().Bottom) - py;
    // An element that starts beyond a limit is moved far off the page, so the painters need no
    // test for it.
    if (rightLimit < l || bottomLimit < t + FLineDrawingPos)
        l = t = r = b = -100000;
    else {
        r = std::min(r, rightLimit);
        // The line position is added on return, so it is left out of b here: with limit 3000,
        // position 2900 and b 150, b becomes 100 and the edge lands on 3000.
        if (b + FLineDrawingPos > bottomLimit)
            b = bottomLimit - FLineDrawingPos;
    }
    // QRect's own right and bottom are one short; the edges are kept as given.
    return QRect(QPoint(l, t + FLineDrawingPos), QPoint(r - 1, b + FLineDrawingPos - 1));
}

// Painters call this first, since the element before has left its own brush, pen and font on the
// canvas. Pen width is in design pixels: 8 of 1/96 inch are 50 pixels at 600 dpi, halved to 25.
void TPrinterReportControl::Apply_Attributes(const TPrinterControl& C)
{
    const TPrinterControlProperties& p = *C.Properties;
    FCanvas->Brush = p.Brush;
    FCanvas->Pen.Color = p.Pen.Color;
    FCanvas->Pen.Mode = p.Pen.Mode;
    FCanvas->Pen.Style = p.Pen.Style;
    FCanvas->Pen.Width = Half_Width(H(p.Pen.Width * InchOfaPixel()));
    FCanvas->Font = p.Font.Font;
}

void TPrinterReportControl::Focus_Frame(const TPrinterControl& C, int L, int T, int R, int B)
{
    const TPrinterControlProperties& p = *C.Properties;
    if (p.FocusPenStyle == psClear)
        return;
    // The frame comes after the content, so its inside must stay unfilled.
    FCanvas->Brush.Style = bsClear;
    FCanvas->Pen.Style = p.FocusPenStyle;
    FCanvas->Pen.Mode = p.Pen.Mode;
    FCanvas->Pen.Width = p.Pen.Width;
    // When the pen on the canvas has the element's own colour the frame turns black, so that it
    // stays visible against it. The test reads the canvas pen, which the caller may have changed
    // since Apply_Attributes.
    FCanvas->Pen.Color = FCanvas->Pen.Color == p.Color ? clBlack : p.Pen.Color;
    FCanvas->Rectangle(L, T, R, B);
}

void TPrinterReportControl::Paint_Background(const TPrinterControl& C, int L, int T, int R, int B)
{
    const TPrinterControlProperties& p = *C.Properties;
    if (p.Transparent)
        return;
    // The fill is solid whatever the brush's style, and this brush stays on the canvas for the
    // text that follows.
    FCanvas->Brush = {p.Brush.Color, bsSolid};
    FCanvas->Pen.Color = p.Pen.Color;
    FCanvas->Pen.Style = p.Pen.Style;
    FCanvas->Rectangle(L, T, R, B);
}

// Gives a painter its edges as plain numbers it may change. The added 1 undoes the one taken off
// in Control_Rect, so R and B are the cut edges themselves.
#define EDGES(C)                                                                                                 \
    const QRect rect_ = Control_Rect(C);                                                                         \
    int L = rect_.left(), T = rect_.top(), R = rect_.right() + 1, B = rect_.bottom() + 1;                        \
    (void)L, (void)T, (void)R, (void)B

void TPrinterReportControl::Draw_Rectangle(const TPrinterControl& C)
{
    if (!C.Properties->Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    if (C.CtrlType == ctRectangle) {
        // A clear brush skips the fill, while the outline is drawn in either case; its first point
        // is repeated to close it.
        if (FCanvas->Brush.Style != bsClear)
            FCanvas->Rectangle(L, T, R + 1, B + 1);
        FCanvas->Polyline({QPoint(L, T), QPoint(R, T), QPoint(R, B), QPoint(L, B), QPoint(L, T)});
    } else {
        const TPrinterInch I = InchOfaPixel();
        FCanvas->RoundRect(L, T, R + 1, B + 1, H(C.Properties->Corner.X * I), V(C.Properties->Corner.Y * I));
    }
}

void TPrinterReportControl::Draw_Line(const TPrinterControl& C)
{
    if (!C.Properties->Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    FCanvas->Brush.Style = bsClear;
    // Runs from corner to corner for both line types, so a line is level or upright only when the
    // element's opposite edges coincide.
    FCanvas->Line(L, T, R, B);
}

void TPrinterReportControl::Draw_Ellipse(const TPrinterControl& C)
{
    if (!C.Properties->Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    FCanvas->Ellipse(L, T, R, B);
    Focus_Frame(C, L, T, R, B);
}

void TPrinterReportControl::Draw_Diagonal(const TPrinterControl& C)
{
    if (!C.Properties->Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    --B;
    --R;
    switch (C.Properties->Diagonal) {
    case dLeftDiagonal: FCanvas->Line(L, T, R, B - 1); break;
    case dRightDiagonal: FCanvas->Line(R, T, L, B); break;
    case dDiagonalCross:
        FCanvas->Line(L, T, R, B);
        FCanvas->Line(R, T, L, B);
        break;
    }
    Focus_Frame(C, L, T, R, B);
}

void TPrinterReportControl::Draw_Picture(const TPrinterControl& C)
{
    const TPrinterControlProperties& p = *C.Properties;
    if (!p.Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    // Data is the picture's text itself for locMemory; otherwise it is a reference into the
    // picture store, and one that names nothing gives an empty text. No picture is drawn then,
    // just the focus frame around the whole box.
    const QString text = C.Location == locMemory ? C.Data : Lines.Read_Picture(C.Data);
    TBitmap bitmap;
    if (!text.isEmpty())
        tarnGoruntu::StringToGraph(text, &bitmap);
    const QImage& image = bitmap.Image();
    int dl = L, dt = T, dr = R, db = B;
    if (!image.isNull()) {
        if (p.Stretch)
            FCanvas->StretchDraw(L, T, R, B, image);
        else {
            // One picture pixel counts as one design pixel, and what exceeds the element is cut
            // off, not shrunk: at 1/96 inch a picture 192 pixels wide in a 1.5 inch box keeps 144
            // of them, drawn 900 pixels wide at 600 dpi.
            const TPrinterInch I = InchOfaPixel();
            const TPrinterInch w = std::min(I * image.width(), p.Size.Right - p.Size.Left);
            const TPrinterInch h = std::min(I * image.height(), p.Size.Bottom - p.Size.Top);
            const int kw = int(std::nearbyint(w / I)), kh = int(std::nearbyint(h / I));
            const int dw = H(w), dh = V(h);
            bool draw = true;
            QImage kept;
            // The alignment also decides which part of a cut picture is kept: the top left, the
            // bottom right or the middle. Other alignments draw no picture.
            switch (p.Alignment) {
            case itaLeft:
                kept = image.copy(0, 0, kw, kh);
                dr = L + dw;
                db = T + dh;
                break;
            case itaRight:
                kept = image.copy(image.width() - kw, image.height() - kh, kw, kh);
                dl = R - dw;
                dr = R;
                db = T + dh;
                break;
            case itaCenter:
                kept = image.copy((image.width() - kw) / 2, (image.height() - kh) / 2, kw, kh);
                dl = L + (R - L - dw) / 2;
                dt = T + (B - T - dh) / 2;
                dr = dl + dw;
                db = dt + dh;
                break;
            default: draw = false; break;
            }
            if (draw)
                FCanvas->StretchDraw(dl, dt, dr, db, kept);
        }
    }
    // For an aligned picture the frame follows the picture's edges and not the element's box.
    Focus_Frame(C, dl, dt, dr, db);
    // Messages handled here can ask for another print in the middle of a page, which Print_Flag
    // turns away during a job.
    FCanvas->Let_Messages_Run();
}

void TPrinterReportControl::Draw_Label(const TPrinterControl& C)
{
    const TPrinterControlProperties& p = *C.Properties;
    if (!p.Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    const QString& text = C.Data;
    FCanvas->Brush.Color = p.Color;
    if (p.Transparent)
        FCanvas->Brush.Style = bsClear;
    // Measured with the font Apply_Attributes has just set, whereas the height comes from the
    // element's stored TextHeight.
    const int tw = FCanvas->TextWidth(text);
    const int th = V(p.Font.TextHeight);
    Paint_Background(C, L, T, R, B);

    const TDirection& d = p.Font.Degree;
    if (d.DirectDegree != 0) {
        int x = 0, y = 0;
        bool draw = true;
        // The cast turns a negative angle into a very large number, so this test passes only
        // angles from 1 to 74 for alignments other than itaLeft. From there on itaCenter is
        // centred below, and the remaining alignments draw no text.
        if (p.Alignment == itaLeft || uint32_t(d.DirectDegree) < 75) {
            x = L + H(d.Left);
            y = B - th + V(d.Top);
        } else if (p.Alignment == itaCenter) {
            // Turned text has its height across the box and its width along it, so x steps back
            // half the height and y starts half the width below the middle.
            x = L + (R - L) / 2 - th / 2 - V(d.Left);
            y = T + V(d.Top) + (B - T) / 2 + tw / 2;
        } else
            draw = false;
        if (draw)
            FCanvas->TextRect(L, T, R, B, x, y, text, d.DirectDegree);
    } else if (p.FitText && tw > R - L) {
        Draw_Fitted_Text(p, text, L, T, R, B);
    } else {
        // Both go negative for a text larger than the box, which then sticks out evenly: 240
        // pixels in a box of 200 give c = -20.
        const int m = (B - T - th) / 2, c = (R - L - tw) / 2;
        int x = L, y = T;
        switch (p.Alignment) {
        case itaLeft: break;
        case itaRight: x = R - tw; break;
        case itaCenter: x = L + c; y = T + m; break;
        case itaLeftCenter: y = T + m; break;
        case itaRightCenter: x = R - tw; y = T + m; break;
        case itaTopCenter: x = L + c; break;
        case itaBottomLeft: y = B - th; break;
        case itaBottomCenter: x = L + c; y = B - th; break;
        case itaBottomRight: x = R - tw; y = B - th; break;
        }
        FCanvas->TextRect(L, T, R, B, x, y, text);
    }
    Focus_Frame(C, L, T, R, B);
}

void TPrinterReportControl::Draw_Fitted_Text(const TPrinterControlProperties& P, const QString& Text, int L, int T,
                                             int R, int B)
{
    // Below this a text is no longer read comfortably on paper.
    constexpr int Smallest = 5;
    const int size = P.Font.Font.Size;
    const int th = V(P.Font.TextHeight);
    // The leading blanks that set a text off from its cell's edge stay before every line.
    qsizetype n = 0;
    while (n < Text.size() && Text[n] == u' ')
        ++n;
    const QString lead = Text.left(n), body = Text.mid(n);
    TRptCanvas* canvas = FCanvas;
    const auto width = [canvas](const QString& S) { return canvas->TextWidth(S); };
    QStringList lines;
    int s = size;
    // A font already smaller than 5 is tried at its own size alone.
    for (; s >= std::min(size, Smallest); --s) {
        FCanvas->Font.Size = s;
        // Measured again at each size, because the blanks shrink with the font.
        const int room = R - L - width(lead);
        if (width(body) <= room) {
            lines = {body};
            break;
        }
        // The line height shrinks in proportion: 40 pixels at size 10 become 28 at size 7.
        const int height = size > 0 ? th * s / size : th;
        lines = TDuzenliMetin({body}, width, room, false).Duzenli;
        // wrapped only between words: a word cut in two reads worse than a smaller font
        const bool whole_words = lines.join(u' ').split(u' ', Qt::SkipEmptyParts) ==
                                 body.split(u' ', Qt::SkipEmptyParts);
        if (whole_words && lines.size() * height <= B - T)
            break;
    }
    // When no size fitted, the loop ends one below the smallest, so 4 goes back to 5, and lines
    // still holds the wrapping made at that size.
    s = std::max(s, std::min(size, Smallest));
    if (lines.isEmpty())
        lines = {body};
    FCanvas->Font.Size = s;
    // the background is painted: each line must not paint over the one before
    FCanvas->Brush.Style = bsClear;
    const int height = size > 0 ? th * s / size : th;
    const int indent = width(lead);
    // The block is centred in height whatever the alignment; one too high for the box starts at
    // its top.
    int y = T + std::max(0, (B - T - int(lines.size()) * height) / 2);
    for (const QString& line : lines) {
        const int w = width(line);
        int x = L + indent;
        switch (P.Alignment) {
        case itaCenter:
        case itaTopCenter:
        case itaBottomCenter: x = L + (R - L - w) / 2; break;
        case itaRight:
        case itaRightCenter:
        case itaBottomRight: x = R - w; break;
        default: break;
        }
        FCanvas->TextRect(L, T, R, B, x, y, line);
        y += height;
    }
}

void TPrinterReportControl::Draw_TextBox(const TPrinterControl& C)
{
    const TPrinterControlProperties& p = *C.Properties;
    if (!p.Visible)
        return;
    Apply_Attributes(C);
    EDGES(C);
    const int th = V(p.Font.TextHeight), sp = V(p.SpaceBetweenLines);
    const QStringList raw = Text_Lines(C.Data);
    // With grid lines the box shrinks to the whole rows the text fills: T = 100, B = 200 and rows
    // of 30 give B = 190 for five lines and 160 for two.
    if (p.GridLines) {
        int sum = T;
        for (qsizetype i = 0; i < raw.size() && sum + sp + th <= B; ++i)
            sum += sp + th;
        B = sum;
    }
    FCanvas->Brush.Color = p.Color;
    if (p.Transparent)
        FCanvas->Brush.Style = bsClear;
    Paint_Background(C, L, T, R, B + 1);

    QStringList lines = raw;
    if (p.OrderText) {
        TRptCanvas* canvas = FCanvas;
        lines = TDuzenliMetin(raw, [canvas](const QString& s) { return canvas->TextWidth(s); }, R - L + 1,
                              p.OrderTextSpread)
                    .Duzenli;
    }
    // Grid lines push the text in by one design pixel so that it does not touch them.
    const int g = p.GridLines ? V(InchOfaPixel()) : 0;
    int y = T;
    QRect clip(QPoint(L, T), QPoint(R - 1, B - 1));
    std::vector<int> bottoms;
    for (const QString& line : lines) {
        const int y2 = y + sp + th;
        // A row that would pass the bottom ends the text, so no row is cut in half.
        if (y2 > B)
            break;
        const int ty = y + sp / 2 + g + 1;
        const int tw = FCanvas->TextWidth(line);
        bool draw = true;
        int x = L;
        switch (p.Alignment) {
        case itaLeft:
            x = L + H(p.SpaceBetweenLeft) + g;
            clip.setLeft(x);
            break;
        case itaRight: x = R - tw - g - H(p.SpaceBetweenLeft); break;
        case itaCenter: x = L + (R - L + 1) / 2 - tw / 2; break;
        // Other alignments draw no text, but the row still counts for the grid.
        default: draw = false; break;
        }
        if (draw)
            FCanvas->TextRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1, x, ty, line);
        bottoms.push_back(y2);
        y = y2;
        // The first row is clipped to the whole box, the following ones to their own height.
        clip = QRect(QPoint(clip.left(), y2), QPoint(R - 1, y2 + sp + th - 1));
    }
    if (p.GridLines) {
        // A default pen keeps the element's pen width and style out of the grid. The grid comes
        // after the text and covers just the rows that were reached; without rows it is the top
        // line alone.
        FCanvas->Pen = TPen();
        FCanvas->Line(L, T, R, T);
        for (int y2 : bottoms) {
            FCanvas->Line(L, T, L, y2 + 1);
            FCanvas->Line(R - 1, T, R - 1, y2 + 1);
            FCanvas->Line(L, y2 + 1, R, y2 + 1);
        }
    }
    Focus_Frame(C, L, T, R, B);
}

#undef EDGES
