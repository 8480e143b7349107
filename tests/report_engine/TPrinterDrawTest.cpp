#include "report_engine/TRptCanvas.h"
#include "tests/report_engine/ReportFixture.h"

#include "core/TGraphic.h"
#include "core/tarnGoruntu.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Records what the painters draw; text is 7 pixels a character.
class TRecordingCanvas : public TRptCanvas
{
public:
    QStringList Calls;

    static QString Box(int L, int T, int R, int B) { return QStringLiteral("%1,%2,%3,%4").arg(L).arg(T).arg(R).arg(B); }
    void FillRect(int L, int T, int R, int B) override
    {
        Calls << QStringLiteral("fill %1 %2").arg(Box(L, T, R, B)).arg(Brush.Color, 6, 16, QLatin1Char('0'));
    }
    void Rectangle(int L, int T, int R, int B) override
    {
        Calls << QStringLiteral("rect %1 brush %2 %3 pen %4 w%5")
                     .arg(Box(L, T, R, B))
                     .arg(Brush.Color, 6, 16, QLatin1Char('0'))
                     .arg(Brush.Style == bsClear ? "clear" : "solid")
                     .arg(Pen.Color, 6, 16, QLatin1Char('0'))
                     .arg(Pen.Width);
    }
    void RoundRect(int L, int T, int R, int B, int CX, int CY) override
    {
        Calls << QStringLiteral("round %1 %2,%3").arg(Box(L, T, R, B)).arg(CX).arg(CY);
    }
    void Ellipse(int L, int T, int R, int B) override { Calls << QStringLiteral("ellipse ") + Box(L, T, R, B); }
    void Polyline(const std::vector<QPoint>& Points) override
    {
        QStringList p;
        for (const QPoint& pt : Points)
            p << QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
        Calls << QStringLiteral("line ") + p.join(QLatin1Char(' '));
    }
    void TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree) override
    {
        Calls << QStringLiteral("text %1 at %2,%3 \"%4\"%5")
                     .arg(Box(L, T, R, B))
                     .arg(X)
                     .arg(Y)
                     .arg(Text)
                     .arg(Degree ? QStringLiteral(" turned %1").arg(Degree) : QString());
    }
    int TextWidth(const QString& Text) override { return int(Text.size()) * 7; }
    void StretchDraw(int L, int T, int R, int B, const QImage&) override
    {
        Calls << QStringLiteral("image ") + Box(L, T, R, B);
    }

    QStringList Starting(const QString& Prefix) const { return Calls.filter(QRegularExpression("^" + Prefix)); }
};

class Drawing : public ReportFixture
{
protected:
    // One line of 100 × 20 px with one element placed at Left, Top, Width, Height (px).
    TPrinterControl& Element(TControlType Type, int Left, int Top, int Width, int Height, const QString& Data = {})
    {
        if (Rpt.Models.Count() == 0)
            Model(QStringLiteral("Satır"), 80);
        TPrinterControl c;
        c.Init();
        c.CtrlType = Type;
        c.Name = QStringLiteral("E%1").arg(Rpt.Models.Get_ModelLine(0)->Controls.size());
        c.Data = Data;
        c.Properties->Size = Pixel_To_Printer_Size(Left, Top, Width, Height);
        c.Properties->Font.TextHeight = 13.0 / 96;
        const TControlIndex i = Rpt.Models.AddControl(0, c);
        return Rpt.Models.Get_ModelLine(0)->Controls[size_t(i)];
    }
    QStringList Draw(RptEngine::TDevice Device = dvScreen)
    {
        TRecordingCanvas canvas;
        return Draw(canvas, Device);
    }
    QStringList Draw(TRecordingCanvas& Canvas, RptEngine::TDevice Device = dvScreen)
    {
        Rpt.Lines.Clear();
        Rpt.Lines.Add(QStringLiteral("Satır"), {});
        Rpt.DrawPage(0, Canvas, Device);
        return Canvas.Calls;
    }
};

// A4 with margins of 0.39 inch at 96 dpi: the band and its first element start at (37, 37).
TEST_F(Drawing, FirstBandAtTheMargins)
{
    Element(ctLabel, 0, 0, 100, 20, QStringLiteral("Ad"));
    Element(ctGrid, 0, 0, 100, 20, QStringLiteral("yok"));
    Element(ctCheck, 0, 0, 100, 20, QStringLiteral("yok"));
    const QStringList calls = Draw();
    ASSERT_EQ(calls.size(), 2) << calls.join('\n').toStdString();
    EXPECT_EQ(calls[0], QStringLiteral("fill 37,38,737,117 ffffff"));
    EXPECT_EQ(calls[1], QStringLiteral("text 37,37,137,57 at 37,37 \"Ad\""));
}

// At 600 dpi every term is rounded on its own: 10 px is round(62.5) = 62, the margin 234.
TEST_F(Drawing, PrinterCoordinatesRoundEachTerm)
{
    TDeviceResolution::Printer() = {600, 600, 0, 0};
    Element(ctLabel, 10, 3, 100, 20, QStringLiteral("Ad"));
    const QStringList calls = Draw(dvPrinter);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringLiteral("fill 234,235,4609,734 ffffff"));
    // 62 + 234, 19 + 234 (3 px is 18.75), 687 + 234 (110 px is 687.5), 144 + 234.
    EXPECT_EQ(calls[1], QStringLiteral("text 296,253,922,378 at 296,253 \"Ad\""));
}

// Right limit 794 - 37 = 757: an element starting right of it is drawn off the page, one
// crossing it is cut there.
TEST_F(Drawing, RightLimit)
{
    Element(ctLabel, 730, 0, 50, 20, QStringLiteral("dışarıda"));
    Element(ctLabel, 700, 0, 100, 20, QStringLiteral("kesik"));
    const QStringList texts = Draw().filter(QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("text -100000,-100000,-100000,-100000"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("text 737,37,757,57 "))) << texts[1].toStdString();
}

struct AlignCase {
    TQenAlignment Alignment;
    int X, Y;
};

// A label of 100 × 40 at (37, 37); "abc" is 21 wide and 13 high.
TEST_F(Drawing, LabelAlignments)
{
    const AlignCase cases[] = {
        {itaLeft, 37, 37},        {itaRight, 116, 37},      {itaCenter, 76, 50},
        {itaLeftCenter, 37, 50},  {itaRightCenter, 116, 50}, {itaTopCenter, 76, 37},
        {itaBottomLeft, 37, 64},  {itaBottomCenter, 76, 64}, {itaBottomRight, 116, 64},
    };
    TPrinterControl& label = Element(ctLabel, 0, 0, 100, 40, QStringLiteral("abc"));
    for (const AlignCase& c : cases) {
        label.Properties->Alignment = c.Alignment;
        const QStringList texts = Draw().filter(QStringLiteral("text"));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0], QStringLiteral("text 37,37,137,77 at %1,%2 \"abc\"").arg(c.X).arg(c.Y)) << c.Alignment;
    }
}

// Turned by 90 degrees and placed left: the text starts at the bottom left, one text height up.
TEST_F(Drawing, RotatedLabel)
{
    TPrinterControl& label = Element(ctLabel, 0, 0, 20, 100, QStringLiteral("dik"));
    label.Properties->Font.Degree.DirectDegree = 90;
    EXPECT_EQ(Draw().filter(QStringLiteral("text")),
              QStringList{QStringLiteral("text 37,37,57,137 at 37,124 \"dik\" turned 90")});
    label.Properties->Alignment = itaCenter;  // x = 37 + 10 - 6, y = 37 + 50 + 10
    EXPECT_EQ(Draw().filter(QStringLiteral("text")),
              QStringList{QStringLiteral("text 37,37,57,137 at 41,97 \"dik\" turned 90")});
    label.Properties->Alignment = itaRight;
    EXPECT_TRUE(Draw().filter(QStringLiteral("text")).isEmpty());
}

namespace {

// Text as wide as its font's size a character; each text call tells that size.
class TSizedCanvas : public TRecordingCanvas
{
public:
    int TextWidth(const QString& Text) override { return int(Text.size()) * Font.Size; }
    void TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree) override
    {
        TRecordingCanvas::TextRect(L, T, R, B, X, Y, Text, Degree);
        Calls.last() += QStringLiteral(" size %1").arg(Font.Size);
    }
};

} // namespace

// A fitted label of 100 × 20 (8 points, 13 px a line): a text that fits is drawn as
// any label's; a wider one in the largest smaller font that shows it whole, on one line
// or on two between words, its leading blanks kept; a long word is never cut.
TEST_F(Drawing, FittedLabelShowsItsTextWhole)
{
    struct TCase
    {
        QString Text;
        bool Fit;
        QStringList Texts;
    };
    const TCase cases[] = {
        {"  Kısa Ad", true, {"text 37,37,137,57 at 37,40 \"  Kısa Ad\" size 8"}},
        // 18 × 8 = 144: cut where it is not fitted
        {"  Ahmet Yılmazoğlu", false, {"text 37,37,137,57 at 37,40 \"  Ahmet Yılmazoğlu\" size 8"}},
        // too wide at 7 and 6 on one line, two lines of 11 do not fit 20 at 7: two of 9 at 6
        {"  Ahmet Yılmazoğlu", true,
         {"text 37,37,137,57 at 49,38 \"Ahmet\" size 6", "text 37,37,137,57 at 49,47 \"Yılmazoğlu\" size 6"}},
        // one word of 16: 96 wide at 6 points, on one line
        {"Abcdefghijklmnop", true, {"text 37,37,137,57 at 37,42 \"Abcdefghijklmnop\" size 6"}},
        // centred: each line on its own
        {"Şirket Araçları Ahmet Yılmaz", true,
         {"text 37,37,137,57 at 42,38 \"Şirket Araçları\" size 6",
          "text 37,37,137,57 at 51,47 \"Ahmet Yılmaz\" size 6"}},
    };
    TPrinterControl& label = Element(ctLabel, 0, 0, 100, 20);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        label.Data = c.Text;
        label.Properties->FitText = c.Fit;
        label.Properties->Alignment = c.Text.startsWith(u'Ş') ? itaCenter : itaLeftCenter;
        TSizedCanvas canvas;
        EXPECT_EQ(Draw(canvas).filter(QStringLiteral("text")).join(u'\n').toStdString(), c.Texts.join(u'\n').toStdString());
    }
}

// Not transparent: the rectangle is filled with the brush colour and outlined with the pen
// before the text; the focus frame comes last.
TEST_F(Drawing, FilledLabel)
{
    TPrinterControl& label = Element(ctLabel, 0, 0, 100, 20, QStringLiteral("Ad"));
    label.Properties->Transparent = false;
    label.Properties->Color = clYellow;
    label.Properties->Brush.Color = clYellow;
    label.Properties->Pen.Color = clRed;
    label.Properties->FocusPenStyle = psDot;
    const QStringList calls = Draw();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[1], QStringLiteral("rect 37,37,137,57 brush 00ffff solid pen 0000ff w1"));
    EXPECT_TRUE(calls[2].startsWith(QStringLiteral("text ")));
    EXPECT_EQ(calls[3], QStringLiteral("rect 37,37,137,57 brush 00ffff clear pen 0000ff w1"));
}

// Three lines that fit: one rule on top, three under the lines, borders to each line's bottom.
TEST_F(Drawing, GriddedTextBox)
{
    TPrinterControl& box = Element(ctTextBox, 0, 0, 200, 70, QStringLiteral("bir\r\niki\r\nüç\r\ndört\r\nbeş"));
    box.Properties->GridLines = true;
    box.Properties->SpaceBetweenLines = 7.0 / 96;
    const QStringList calls = Draw();
    // Each slot is 7 + 13 = 20 high: three fit in 70.
    EXPECT_EQ(calls.filter(QStringLiteral("text")),
              QStringList({"text 38,37,237,97 at 38,42 \"bir\"", "text 38,57,237,77 at 38,62 \"iki\"",
                           "text 38,77,237,97 at 38,82 \"üç\""}));
    EXPECT_EQ(calls.filter(QStringLiteral("line")),
              QStringList({"line 37,37 237,37", "line 37,37 37,58", "line 236,37 236,58", "line 37,58 237,58",
                           "line 37,37 37,78", "line 236,37 236,78", "line 37,78 237,78", "line 37,37 37,98",
                           "line 236,37 236,98", "line 37,98 237,98"}));
}

// A page whose last line is open is drawn to the report's last line; every line below the last.
TEST_F(Drawing, OpenPageRunsToTheLastLine)
{
    Element(ctLabel, 0, 0, 100, 20, QStringLiteral("x"));
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    TRecordingCanvas canvas;
    Rpt.DrawPage(0, canvas, dvScreen);
    EXPECT_EQ(canvas.Starting(QStringLiteral("text")),
              QStringList({"text 37,37,137,57 at 37,37 \"x\"", "text 37,117,137,137 at 37,117 \"x\"",
                           "text 37,197,137,217 at 37,197 \"x\""}));
    canvas.Calls.clear();
    Rpt.DrawPage(1, canvas, dvScreen);
    EXPECT_TRUE(canvas.Calls.isEmpty());
}

// A picture kept in the store is read back by its reference and placed by its alignment,
// at its own size when the element is larger.
TEST_F(Drawing, PictureFromTheStore)
{
    TBitmap picture(10, 10);
    picture.Canvas().fill(Qt::red);
    QString text;
    ASSERT_EQ(tarnGoruntu::GraphToString(&picture, text), gtBmp);
    TPrinterControl& image = Element(ctImage, 0, 0, 50, 50);
    image.Name = QStringLiteral("Foto");
    image.Location = locFile;
    image.Properties->FocusPenStyle = psSolid;
    const struct {
        TQenAlignment Alignment;
        const char* Drawn;
    } cases[] = {{itaLeft, "image 37,37,47,47"}, {itaRight, "image 77,37,87,47"}, {itaCenter, "image 57,57,67,67"},
                 {itaBottomLeft, nullptr}};
    for (const auto& c : cases) {
        image.Properties->Alignment = c.Alignment;
        Rpt.Lines.Clear();
        Rpt.Lines.Add(QStringLiteral("Satır"), {});
        Rpt.Lines.SetValue(QStringLiteral("Foto"), text);
        ASSERT_EQ(Rpt.Lines.Get_ReportLine(0)->Controls[0].Data.size(), 22);
        TRecordingCanvas canvas;
        Rpt.DrawPage(0, canvas, dvScreen);
        EXPECT_EQ(canvas.Starting(QStringLiteral("image")), c.Drawn ? QStringList{c.Drawn} : QStringList())
            << c.Alignment;
        EXPECT_EQ(canvas.Starting(QStringLiteral("rect")).size(), 1);  // the focus frame
    }
}

// On a real painter the text's box starts at its top-left: the ascent is added for Qt.
TEST_F(Drawing, PainterPlacesTextByItsTopLeft)
{
    QImage image(200, 60, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TRptPainterCanvas canvas(painter);
        canvas.Brush = {clBlue, bsSolid};
        canvas.Rectangle(10, 10, 20, 20);
        canvas.Brush.Style = bsClear;
        canvas.Font.Size = 20;
        canvas.TextRect(0, 30, 200, 60, 40, 30, QStringLiteral("█"));
    }
    // The rectangle leaves out its right and bottom edges.
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::blue));
    // Nothing of the text above its top.
    for (int x = 0; x < 200; ++x)
        EXPECT_EQ(image.pixelColor(x, 29), QColor(Qt::white));
}

} // namespace
