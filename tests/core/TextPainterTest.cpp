/*
 * Checks where text lands, first as computed line positions and then as pixels on an image.
 * TextAlignLines works from font metrics and gives each line's text, anchor and start point, so
 * the expected numbers can be worked out by hand. SetTextAlign and the rotated output are judged
 * by InkBox, which bounds the pixels that differ from the background. Expected sizes are taken
 * from metrics of the font in use, so no glyph size is fixed in the tests.
 */
#include "core/tarnGoruntu.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
QFont PainterFont()
{
    // Antialiased edges would blend with the background and blur the limits that InkBox finds by
    // exact colour.
    TFont f;
    f.Quality = fqNonAntialiased;
    return f.ToQFont();
}

QRect InkBox(const QImage& img, QRgb background)
{
    // Starts null, and a null rectangle united with a pixel gives just that pixel, so an image of
    // plain background returns a box whose isEmpty() is true.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}
}

TEST(TextPainter, StartPointsFollowTheNineAlignments)
{
    const QFontMetrics fm(PainterFont());
    const int lh = fm.height();
    const QRect r(10, 20, 200, 100);  // right 210, bottom 120
    const QPoint m(4, 2);
    const QString three = "a\nb\nc";
    struct Case {
        TTextAlignment Align;
        int X, Y;
        TAlignedLine::TAnchor Anchor;
    };
    // Left starts at 10 + 4 = 14, right at 210 - 4 = 206. The top and bottom centred cases add the
    // margin to the middle, 110 + 4 = 114, and talTopCenter has no top margin. Bottom alignments
    // put the first line one line height above 120, however many lines follow.
    const Case cases[] = {
        {talLeft, 14, 22, TAlignedLine::Left},
        {talLeftCenter, 14, 20 + 50 - (3 * lh) / 2, TAlignedLine::Left},
        {talRight, 206, 22, TAlignedLine::Right},
        {talRightCenter, 206, 20 + 50 - (3 * lh) / 2, TAlignedLine::Right},
        {talCenter, 110, 20 + 50 - (3 * lh) / 2, TAlignedLine::Center},  // margins ignored
        {talTopCenter, 114, 20, TAlignedLine::Center},
        {talBottomLeft, 14, 120 - lh, TAlignedLine::Left},
        {talBottomCenter, 114, 120 - lh, TAlignedLine::Center},
        {talBottomRight, 206, 120 - lh, TAlignedLine::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Align));
        const auto lines = tarnGoruntu::TextAlignLines(fm, c.Align, r, m, three, false, false, false, ' ');
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].Text, "a");
        EXPECT_EQ(lines[0].X, c.X);
        EXPECT_EQ(lines[0].Y, c.Y);
        EXPECT_EQ(lines[0].Anchor, c.Anchor);
        if (lines.size() > 1) {
            EXPECT_EQ(lines[1].Y, c.Y + lh);
        }
    }
    // bottom alignments: one more line is tried on the bottom edge (clipped away), then no more
    const auto bottom = tarnGoruntu::TextAlignLines(fm, talBottomRight, r, m, three, false, false, false, ' ');
    // The first line starts at 120 - lh, so the second falls on 120 and the third, "c", is not
    // returned.
    ASSERT_EQ(bottom.size(), 2u);
    EXPECT_EQ(bottom[1].Y, 120);
    EXPECT_TRUE(tarnGoruntu::TextAlignLines(fm, talLeft, r, m, "", false, false, false, ' ').empty());
}

TEST(TextPainter, WrapsToTheWidthOrSplitsAtTheSeparator)
{
    const QFontMetrics fm(PainterFont());
    // Room for two words and the space between them, so five words need at least three lines.
    const QRect r(0, 0, fm.horizontalAdvance("kelime kelime") + 2, 400);
    const QString text = "kelime kelime kelime kelime kelime";
    const auto wrapped = tarnGoruntu::TextAlignLines(fm, talLeft, r, {}, text, true, true, false, ' ');
    ASSERT_GE(wrapped.size(), 3u);
    QString joined;
    for (const auto& l : wrapped) {
        EXPECT_LE(fm.horizontalAdvance(l.Text), r.width()) << l.Text.toStdString();
        joined += l.Text;
    }
    // Counting over the joined lines shows a word lost or doubled at a break, whatever becomes of
    // the spaces.
    EXPECT_EQ(joined.count("kelime"), 5);

    const auto caption = tarnGoruntu::TextAlignLines(fm, talLeft, r, {}, "Ad|Soyad", true, false, true, '|');
    ASSERT_EQ(caption.size(), 2u);
    EXPECT_EQ(caption[0].Text, "Ad");
    EXPECT_EQ(caption[1].Text, "Soyad");
    // without wrapping the text's own line breaks make the lines
    EXPECT_EQ(tarnGoruntu::TextAlignLines(fm, talLeft, r, {}, "a\r\nb\n", false, false, false, ' ').size(), 2u);
}

TEST(TextPainter, DrawsInsideTheRectangleAtTheMeasuredPlace)
{
    QImage img(300, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(PainterFont());
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    // With the margin (4, 2) the text's right edge is 50 + 120 - 4 = 166 and its top 10 + 2 = 12.
    const QRect r(50, 10, 120, 60);
    tarnGoruntu::SetTextAlign(p, talRight, r, QPoint(4, 2), "Ğğç", false, false, false, ' ');
    p.end();
    const QRect ink = InkBox(img, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    const int right = r.x() + r.width() - 4;
    EXPECT_LE(ink.right(), right);
    EXPECT_GE(ink.left(), right - fm.horizontalAdvance("Ğğç") - 1);
    // top of the line at y 12: the glyphs sit on the baseline below it
    const QRect glyphs = fm.tightBoundingRect("Ğğç");
    // tightBoundingRect() measures from the baseline, so its top is negative for these letters;
    // the baseline itself is at 12 + ascent.
    EXPECT_GE(ink.top(), 12 + fm.ascent() + glyphs.top());
    EXPECT_LE(ink.bottom(), 12 + fm.ascent() + glyphs.bottom());

    // a long text is clipped to the rectangle
    img.fill(Qt::white);
    p.begin(&img);
    // begin() resets the painter's state, so the font must be set again; the default pen is
    // already black.
    p.setFont(PainterFont());
    tarnGoruntu::SetTextAlign(p, talLeft, r, {}, QString(80, u'W'), false, false, false, ' ');
    p.end();
    // contains() is false for a null rectangle, so drawing nothing at all would fail here too.
    EXPECT_TRUE(r.contains(InkBox(img, qRgb(255, 255, 255))));
}

TEST(TextPainter, OpaqueBrushFillsTheRectangleAndKeepsEveryLine)
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(PainterFont());
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 255));
    const QRect r(0, 0, 200, 100);
    tarnGoruntu::SetTextAlign(p, talLeft, r, {}, "ilk\nikinci", false, false, false, ' ');
    p.end();
    const int lh = QFontMetrics(PainterFont()).height();
    EXPECT_EQ(img.pixel(199, 99), qRgb(0, 0, 255));
    // Blue is the background now. Filling the rectangle again for the second line would wipe out
    // the first, so each line's strip is searched for ink.
    const QRect first = InkBox(img.copy(0, 0, 200, lh), qRgb(0, 0, 255));
    const QRect second = InkBox(img.copy(0, lh, 200, lh), qRgb(0, 0, 255));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
}

TEST(TextPainter, MeasuresFontsAndTurnsText)
{
    TFont f;
    const QFontMetrics fm(f.ToQFont());
    EXPECT_EQ(tarnGoruntu::Text_Width(f, "Tamam"), fm.horizontalAdvance("Tamam"));
    EXPECT_EQ(tarnGoruntu::Text_Height(f, "Ğğç"), fm.height());

    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(PainterFont());
    p.setPen(Qt::black);
    TFontHandle oldFont, newFont;
    tarnGoruntu::New_Font(&p, 90, oldFont, newFont);
    tarnGoruntu::Rotated_TextOut(p, 20, 90, "WWWW", newFont);
    tarnGoruntu::Delete_Font(&p, oldFont, newFont);
    // Delete_Font must leave the painter with the font it had before New_Font.
    EXPECT_EQ(p.font(), PainterFont());
    p.end();
    const QRect ink = InkBox(img, qRgb(255, 255, 255));
    EXPECT_GT(ink.height(), ink.width());  // runs upwards from (20, 90)
    EXPECT_LE(ink.bottom(), 90);
    EXPECT_GE(ink.left(), 20);
}
