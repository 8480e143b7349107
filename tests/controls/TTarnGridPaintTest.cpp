/*
 * Checks the grid by what it draws and how it answers input: a real window is shown, the grid is
 * set up through its setters and handlers, and the result is read back from grabbed pixels, event
 * logs or the row and column state. The Shown fixture gives the painting and navigation tests a
 * fresh, focused grid with known geometry, so expected rows and colours can be worked out by hand.
 * Grabbing runs the paint code and therefore the draw handlers too, which matters wherever a test
 * counts or records handler calls. The last test needs no window and calls the text-fitting
 * function directly.
 */
#include "controls/TTarnGrid.h"

#include "platform/TKeyAdapter.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes the expected value through ColorToQColor, so the hex literals in the tests are TColor
// values and must not be read as QColor's RGB order.
QColor Rgb(TColor c)
{
    return ColorToQColor(c);
}

// Compares channel by channel with an inclusive tolerance and ignores alpha. It serves for
// gradients, where the exact colour of a pixel line depends on rounding.
bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A grid of 4 columns and 20 data rows of 21 pixels showing exactly 4 data rows, next to
// an edit that can take the focus away.
struct Shown {
    // The window must stay the first member, because the initialisers of the other two take its
    // address. The raw pointers are never deleted here, since a Qt parent deletes its children.
    TTestWindow w{QSize(500, 300)};
    TTarnGrid* g = new TTarnGrid(&w);
    QLineEdit* other = new QLineEdit(&w);
    explicit Shown(int dataRows = 20)
    {
        g->setFrameShape(QFrame::NoFrame);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // One header row and four data rows, each 21 pixels plus a 1 pixel line, make 110 pixels.
        // Scroll positions such as 7 and 17 in the navigation tests follow from exactly four rows
        // fitting, so a change here changes them as well.
        g->setGeometry(0, 0, 400, 22 + 4 * 22);
        other->setGeometry(0, 200, 100, 20);
        g->SetColCount(4);
        g->SetRowCount(1 + dataRows);
        g->Loaded();
        // ASSERT macros return from the function and cannot be used in a constructor, so a failure
        // here is reported but the test body still runs. Focus is part of the setup because the
        // selected row is painted differently without it.
        EXPECT_TRUE(w.ShowActive());
        EXPECT_TRUE(TTestWindow::Focus(g));
    }
    // A pixel of a cell away from its text (near the bottom-right corner).
    QColor Pixel(int c, int r, bool top = false)
    {
        // Every call grabs the viewport again, so the pixel reflects settings changed just before,
        // and the draw handlers run once more.
        const QImage img = TTestWindow::Grab(g->viewport());
        const QRect rect = g->CellRect(c, r);
        EXPECT_FALSE(rect.isNull()) << c << "," << r;
        // QRect's right and bottom are inclusive, so this point lies inside the cell and clear of
        // the grid lines. With top set, it is the first pixel line of the cell, which the gradient
        // check needs.
        return img.pixelColor(rect.right() - 2, top ? rect.top() : rect.bottom() - 1);
    }
};

TEST(TTarnGridPaint, AlternateLinesFollowTheTopRow)
{
    Shown s;
    s.g->SetColRow(1, 10);  // keep the selected row out of the way
    s.g->SetTopRow(1);
    // Shading counts from the top visible row, not from the row number: an even distance gives the
    // tinted colour and an odd one white. Row 2 is at distance 1 while the top row is 1, so it is
    // white, and at distance 0 once the top row is 2, so it is tinted.
    EXPECT_EQ(s.Pixel(2, 1), Rgb(0xFBF8F4));
    EXPECT_EQ(s.Pixel(2, 2), Rgb(0xFFFFFF));
    EXPECT_EQ(s.Pixel(2, 3), Rgb(0xFBF8F4));
    s.g->SetTopRow(2);
    EXPECT_EQ(s.Pixel(2, 2), Rgb(0xFBF8F4));
    EXPECT_EQ(s.Pixel(2, 3), Rgb(0xFFFFFF));

    // With line colours off the column's own colour shows on both neighbouring rows, whatever
    // their distance from the top row.
    s.g->SetLineColorActive(false);
    s.g->GridColumns()[2].Properties.VisualProperties.Color = clYellow;
    s.g->Invalidate();
    EXPECT_EQ(s.Pixel(2, 2), Rgb(clYellow));
    EXPECT_EQ(s.Pixel(2, 3), Rgb(clYellow));
}

TEST(TTarnGridPaint, RowSelectionColours)
{
    Shown s;
    s.g->Set_Editable(false, -1);  // row-select mode
    s.g->SetRow(2);
    s.g->SetRowSelectColors(rscListView);
    EXPECT_EQ(s.g->RowSelectBeginColor(), TColor(0xFFE8CD));
    EXPECT_EQ(s.Pixel(1, 2), Rgb(0xFFE8CD));
    EXPECT_EQ(s.Pixel(3, 2), Rgb(0xFFE8CD));
    // Row 3 is not selected and lies two rows below the top row, so it shows the ordinary tinted
    // line colour. This proves that the selection colour stops at row 2.
    EXPECT_EQ(s.Pixel(3, 3), Rgb(0xFBF8F4));

    // without the focus: the deselect pair, or an ordinary row when hidden
    ASSERT_TRUE(TTestWindow::Focus(s.other));
    EXPECT_EQ(s.Pixel(2, 2), Rgb(0xCCD6D9));
    // Row 2 is an untinted line because the top row is 1. White is therefore what an ordinary row
    // shows here, and the same value is expected again for the transparent setting below.
    s.g->SetRowDeselectHidden(true);
    EXPECT_EQ(s.Pixel(2, 2), Rgb(0xFFFFFF));

    // a gradient from the begin colour at the top to the end colour at the bottom
    ASSERT_TRUE(TTestWindow::Focus(s.g));
    s.g->SetRowSelectColors(rscColor3);
    EXPECT_EQ(s.g->RowSelectBeginColor(), TColor(0xB7FFF0));
    EXPECT_EQ(s.g->RowSelectEndColor(), TColor(0x00CCA4));
    // The widest channel difference between the two colours is 0xB7, or 183, which over 21 pixel
    // lines is about 9 per line. The top sample sits on the first line and gets a tolerance of 8;
    // the bottom sample sits one line above the last, so it may be up to two steps, about 17, away
    // and gets 24.
    EXPECT_TRUE(Near(s.Pixel(2, 2, true), Rgb(0xB7FFF0), 8)) << s.Pixel(2, 2, true).name().toStdString();
    EXPECT_TRUE(Near(s.Pixel(2, 2), Rgb(0x00CCA4), 24)) << s.Pixel(2, 2).name().toStdString();
    // Switching to custom colours keeps the pair of the preset chosen before it, so custom editing
    // starts from what was on screen.
    s.g->SetRowSelectColors(rscCustom);
    EXPECT_EQ(s.g->RowSelectBeginColor(), TColor(0xB7FFF0));
    EXPECT_EQ(s.g->RowSelectEndColor(), TColor(0x00CCA4));

    // transparent: the selected row keeps its line colour
    s.g->SetRowSelectColors(rscTransparent);
    EXPECT_EQ(s.Pixel(2, 2), Rgb(0xFFFFFF));
}

// The rows of a cell that hold dark (text) pixels.
std::pair<int, int> InkRows(const QImage& img, const QRect& r)
{
    // Both values are inclusive pixel lines, and both stay -1 when the rectangle holds no dark
    // pixel. A line counts from its first dark pixel on, so the scan leaves it there. Fills and
    // grid lines must have a grey value of 100 or more, or they would be taken for text.
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST(TTarnGridPaint, CaptionCellsWithBackgroundAndTwoLineTitles)
{
    Shown s;
    // The caption row is made high enough for two lines of text; at its normal height the two-line
    // title would have no room.
    s.g->GridCaptions().RowCaptions().SetHeight(50);
    // Titles go by column number, with an empty one for the fixed column 0. Column 1 has a title
    // without a separator and column 2 one with it, which gives the one-line and two-line samples
    // measured below.
    s.g->GridCaptions().RowCaptions().SetCaptions({"", "Ad", "Kullanım|Şekli", "Kullanım|Şekli"});
    s.g->GridCaptions().RowCaptions().SetAlignment(talCenter);
    s.g->GridCaptions().RowCaptions().SetSeperator('|');
    s.g->SetColWidths(2, 150);
    s.g->SetColWidths(3, 150);
    TTestWindow::Pump();
    const QImage img = TTestWindow::Grab(s.g->viewport());
    const QRect cell = s.g->CellRect(1, 0);
    // the caption background is painted (not the white of the data cells)
    EXPECT_NE(img.pixelColor(cell.right() - 2, cell.bottom() - 2), QColor(Qt::white));
    const int lineHeight = QFontMetrics(TFont().ToQFont()).height();
    const auto one = InkRows(img, s.g->CellRect(1, 0));
    const auto two = InkRows(img, s.g->CellRect(2, 0));
    // Without this check a caption that drew nothing would give -1 minus -1, which is 0, and pass
    // the one-line comparison.
    ASSERT_GE(one.first, 0);
    ASSERT_GE(two.first, 0);
    // The ink of one line spans less than the font's line height, while two stacked lines must
    // span more, so the line height separates the two cases without fixed pixel numbers.
    EXPECT_LT(one.second - one.first, lineHeight);
    EXPECT_GT(two.second - two.first, lineHeight);
}

TEST(TTarnGridPaint, InGridCaptionRowsArePaintedByTheForm)
{
    Shown s;
    s.g->SetColRow(1, 10);
    s.g->SetTopRow(1);
    s.g->Set_Cell(2, 2, "hidden");
    s.g->SetCaptionRow(2, true, {"Grup"});
    std::vector<int> captionCols;
    // The handler fills the rectangle it is given with yellow, whose grey value is about 210, so
    // InkRows does not take the fill for text.
    s.g->OnGridDrawCaptionCell = [&](QObject* sender, int c, int r, QRect rect, TDrawGrid::TGridDrawState) {
        EXPECT_EQ(r, 2);
        captionCols.push_back(c);
        static_cast<TTarnGrid*>(sender)->Canvas()->fillRect(rect, Qt::yellow);
    };
    EXPECT_EQ(s.Pixel(2, 2), QColor(Qt::yellow));
    // Pixel has painted once so far, giving one call for each of the three data columns and none
    // for the fixed column. This has to be compared before the next grab, which would append
    // further calls.
    EXPECT_EQ(captionCols, (std::vector<int>{3, 2, 1})); // right to left: the leftmost cell's drawing shows
    const auto ink = InkRows(TTestWindow::Grab(s.g->viewport()), s.g->CellRect(2, 2));
    EXPECT_EQ(ink.first, -1);  // the cell's own text is not drawn
}

// A group header painted across the row as the report grids do: its text runs over the
// column boundaries with no column line through it, the row keeps its closing lines, and
// the text stands where the leftmost column puts it.
TEST(TTarnGridPaint, ACaptionRowIsOnePieceAcrossTheColumns)
{
    Shown s;
    s.g->SetColRow(1, 10);
    s.g->SetTopRow(1);
    s.g->SetColWidths(1, 40);
    s.g->SetColWidths(2, 40);
    // Gives the rightmost column a margin far from the others'. The handler draws the whole row
    // text on every call, using the margin of the column it is called for, so the start of the
    // text tells whose drawing ended up on top.
    s.g->GridColumns()[3].Properties.VisualProperties.MarginX = 60;
    s.g->SetCaptionRow(2, true, {"Kapı Adı: Ana Kapı"});
    const QColor fill(200, 230, 255), line(0xC0, 0xC0, 0xC0);
    s.g->OnGridDrawCaptionCell = [&](QObject*, int c, int r, QRect rect, TDrawGrid::TGridDrawState) {
        bool caption = false;
        TPiecesArray data;
        s.g->GetCaptionRow(r, caption, data);
        QPainter& p = *s.g->Canvas();
        // The rectangle starts after the fixed column and its 1 pixel line and spans the row,
        // ignoring the width of the single cell passed in. Each call therefore repaints the entire
        // header over the previous one.
        const QRect row(s.g->ColWidths(0) + 1, rect.top(), s.g->Get_Row_Width(), rect.height());
        p.fillRect(row, fill);
        p.setPen(Qt::black);
        const int margin = s.g->GridColumns()[c].Properties.VisualProperties.MarginX;
        p.drawText(row.adjusted(margin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, data.value(0));
    };
    const QImage img = TTestWindow::Grab(s.g->viewport());
    TTestWindow::SavePng(s.g, "grid_caption_row_whole");
    const QRect header = s.g->CellRect(1, 2);
    const QRect last = s.g->CellRect(3, 2);
    int first = -1, lastInk = -1;
    // Scans pixel column by pixel column, so first and lastInk are the horizontal ends of the
    // text. The light fill and the grey lines are both brighter than the threshold and do not
    // count.
    for (int x = header.left(); x <= last.right(); ++x)
        for (int y = header.top(); y <= header.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 100) {
                first = first < 0 ? x : first;
                lastInk = x;
                break;
            }
    EXPECT_GE(first, header.left());
    // Column 3 draws with a margin of 60 and column 1 comes last, so a start within 20 pixels
    // shows that column 1's drawing is the one that remains.
    EXPECT_LT(first, header.left() + 20);
    for (int c : {1, 2}) {
        // The column line occupies the pixel just right of the cell. In the header row it must be
        // gone over the full height, while in row 3 and under the header the same x must still
        // show the line colour.
        const int x = s.g->CellRect(c, 2).right() + 1;
        EXPECT_LT(first, x); // the text runs over this boundary
        EXPECT_GT(lastInk, x);
        for (int y = header.top(); y <= header.bottom(); ++y)
            EXPECT_NE(img.pixelColor(x, y), line) << "column " << c << " y " << y;
        EXPECT_EQ(img.pixelColor(x, s.g->CellRect(c, 3).center().y()), line); // an ordinary row has its lines
        EXPECT_EQ(img.pixelColor(x, header.bottom() + 1), line);
    }
    EXPECT_EQ(img.pixelColor(last.right() + 1, header.center().y()), line);
    EXPECT_EQ(img.pixelColor(header.center().x(), header.bottom() + 1), line);
}

TEST(TTarnGridPaint, HandlersRunAroundEachCellAndMayChangeSettings)
{
    Shown s;
    s.g->SetColRow(1, 10);
    s.g->SetTopRow(1);
    s.g->Set_Cell(1, 3, "WWWWWW");
    int after = 0;
    s.g->OnGridBeforeDrawCell = [&](QObject*, int c, int r, QRect, TDrawGrid::TGridDrawState) {
        // The font belongs to the column and is shared by its rows, so the handler sets it before
        // each cell: red for row 3 and the window text colour for the others. Leaving out the
        // second case would keep the rows after row 3 red.
        TFont f = s.g->GridColumns()[1].Properties.VisualProperties.Font();
        f.Color = r == 3 ? clRed : clWindowText;
        f.Style = fsBold;
        // draw handlers may change settings: the repaint they ask for is dropped
        s.g->GridColumns()[1].Properties.VisualProperties.SetFont(f);
        EXPECT_TRUE(s.g->InDrawCell());
    };
    s.g->OnDrawCell = [&](QObject*, int, int, QRect, TDrawGrid::TGridDrawState) { ++after; };
    const QImage img = TTestWindow::Grab(s.g->viewport());
    EXPECT_GT(after, 0);
    // The drawing flag was true inside the handler and must be cleared once the paint is over.
    EXPECT_FALSE(s.g->InDrawCell());
    const QRect r = s.g->CellRect(1, 3);
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // Loose limits accept the blended edge pixels of smoothed text, and the count of more
            // than 5 avoids depending on exact glyph shapes.
            if (p.red() > 150 && p.green() < 100 && p.blue() < 100)
                ++red;
        }
    EXPECT_GT(red, 5);
}

// ---------------------------------------------------------------- navigation

void Wheel(QWidget* w, int delta)
{
    // The pixel delta is left empty and the movement is given as an angle, where 120 is one notch;
    // negative values turn the wheel down. sendEvent delivers at once, so the caller can read the
    // result on the next line.
    QWheelEvent e(QPointF(50, 50), w->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(TTarnGridNavigation, WheelScrollsByThreeWithoutMovingTheSelection)
{
    Shown s(10);
    ASSERT_EQ(s.g->VisibleRowCount(), 4);
    int downs = 0, ups = 0;
    s.g->OnMouseWheelDown = [&](QObject*, TShiftState, QPoint, bool&) { ++downs; };
    s.g->OnMouseWheelUp = [&](QObject*, TShiftState, QPoint, bool&) { ++ups; };
    std::vector<int> tops;
    for (int i = 0; i < 3; ++i) {
        Wheel(s.g->viewport(), -120);
        tops.push_back(s.g->TopRow());
    }
    // With 10 data rows and 4 visible, the highest top row is 10 - 4 + 1 = 7. The notches go from
    // 1 to 4 to 7, and the third one finds nothing left to scroll.
    EXPECT_EQ(tops, (std::vector<int>{4, 7, 7}));  // the last row stops at the bottom
    EXPECT_EQ(s.g->Row(), 1);
    Wheel(s.g->viewport(), 120);
    EXPECT_EQ(s.g->TopRow(), 4);
    Wheel(s.g->viewport(), 120);
    EXPECT_EQ(s.g->TopRow(), 1);
    s.g->SetTopRow(3);
    Wheel(s.g->viewport(), 120);
    // Three rows up from 3 would be row 0, the header, so the top row stops at 1.
    EXPECT_EQ(s.g->TopRow(), 1);
    // Each notch raises its event even when the view is already at the end: the third notch down
    // is counted although it did not scroll.
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 3);

    s.g->SetRowSelectWithMouseWheel(true);
    Wheel(s.g->viewport(), -120);
    Wheel(s.g->viewport(), -120);
    // In this mode a notch moves the selected row by one instead of scrolling by three, so two
    // notches take it from 1 to 3.
    EXPECT_EQ(s.g->Row(), 3);
    EXPECT_EQ(downs, 5);

    Shown few(3);  // every row visible: nothing to scroll
    Wheel(few.g->viewport(), -120);
    EXPECT_EQ(few.g->TopRow(), 1);
}

TEST(TTarnGridNavigation, KeysAndClicksMoveTheCellThroughTheGridsEvents)
{
    Shown s;
    std::vector<std::pair<int, int>> rows;
    s.g->OnGridSelectRow = [&](QObject*, int oldRow, int nowRow) { rows.push_back({oldRow, nowRow}); };
    // Refuses row 4 through the reference argument, and stays installed for the page, end and
    // click steps that follow.
    s.g->OnGridSelectCell = [&](QObject*, int, int r, bool& can) { can = r != 4; };
    std::vector<uint16_t> keys;
    s.g->OnKeyDown = [&](QObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
    QTest::keyClick(s.g, Qt::Key_Down);
    QTest::keyClick(s.g, Qt::Key_Down);
    QTest::keyClick(s.g, Qt::Key_Down);  // row 4 is refused
    EXPECT_EQ(s.g->Row(), 3);
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}}));
    // The key event is raised three times while the row event came twice, so a refused move is
    // still reported as a key press but not as a row change.
    EXPECT_EQ(keys, (std::vector<uint16_t>{VK_DOWN, VK_DOWN, VK_DOWN}));

    QTest::keyClick(s.g, Qt::Key_PageDown);
    // A page is the four visible rows, so row 3 goes to 7. The refused row 4 is no obstacle, as it
    // is passed over and not selected.
    EXPECT_EQ(s.g->Row(), 7);
    QTest::keyClick(s.g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(s.g->Row(), 20);
    EXPECT_EQ(s.g->Col(), 3);
    // Row 20 as the last of four visible rows puts row 17 on top, which is also why the click on
    // row 18 below finds it on screen.
    EXPECT_EQ(s.g->TopRow(), 17);

    int clicks = 0;
    s.g->OnClick = [&](QObject*) { ++clicks; };
    QTest::mouseClick(s.g->viewport(), Qt::LeftButton, {}, s.g->CellRect(2, 18).center());
    EXPECT_EQ(s.g->Col(), 2);
    EXPECT_EQ(s.g->Row(), 18);
    EXPECT_EQ(clicks, 1);
}

TEST(TTarnGridNavigation, FocusChangesRaiseEnterExitAndApply)
{
    Shown s;
    std::vector<std::string> events;
    s.g->OnEnter = [&](QObject*) { events.push_back("enter"); };
    s.g->OnExit = [&](QObject*) { events.push_back("exit"); };
    s.g->OnGridChangedApply = [&](QObject*, int r) { events.push_back("apply " + std::to_string(r)); };
    s.g->SetActiveCellValue("x");
    ASSERT_TRUE(TTestWindow::Focus(s.other));
    ASSERT_TRUE(TTestWindow::Focus(s.g));
    ASSERT_TRUE(TTestWindow::Focus(s.other));
    // The pending edit of row 1 is applied before the exit event, and only on the first loss of
    // focus; by the second one nothing has changed, so exit comes alone.
    EXPECT_EQ(events, (std::vector<std::string>{"apply 1", "exit", "enter", "exit"}));
    EXPECT_FALSE(s.g->CellChanged());
}

}  // namespace

// A row shows its text whole, on as many lines as it holds, or on one line cut short with
// the whole text as the tooltip.
TEST(TTarnGridPaint, CellsFitTheirTextOrAreCutWithTheWholeTextAsTooltip)
{
    Shown s;
    s.g->SetColWidths(1, 120);
    s.g->SetColWidths(2, 300);
    const QString reader = QStringLiteral("(Ana Giriş Paneli |  1.Okuyucu)");
    const QString days = QStringLiteral("Pzt, Sal, Çrş, Prş, Cum, Cmt, Pzr");
    struct TCase
    {
        int Col;
        QString Text;
        // True when the cell must show the text exactly as set, false when it must be cut to one
        // line and offer the rest as a tooltip.
        bool Whole;
    };
    const TCase cases[] = {
        {1, QStringLiteral("Ön Kapı"), true},
        {1, reader, false},
        {1, days, false},
        {1, QStringLiteral("Birinci satır\r\nikinci satır"), false},
        {2, reader, true},
        {2, days, true},
    };
    // Column 1's font is enough for the width check, because the cases that are cut are all in
    // column 1.
    const QFontMetrics fm(s.g->GridColumns()[1].Properties.VisualProperties.Font().ToQFont());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        s.g->SetCells(c.Col, 2, c.Text);
        // Starts as true so that the later check for false proves that Shown_Text wrote the flag.
        bool wrap = true;
        const QString shown = s.g->Shown_Text(c.Col, 2, &wrap);
        if (c.Whole) {
            EXPECT_EQ(shown, c.Text);
            continue;
        }
        // one line, ending in the ellipsis, within the cell
        EXPECT_FALSE(wrap);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_LE(fm.horizontalAdvance(shown), s.g->CellRect(c.Col, 2).width());
        EXPECT_FALSE(shown.contains(u'\n'));
        // hovering the cell shows the whole text
        QHelpEvent help(QEvent::ToolTip, s.g->CellRect(c.Col, 2).center(),
                        s.g->viewport()->mapToGlobal(s.g->CellRect(c.Col, 2).center()));
        QApplication::sendEvent(s.g->viewport(), &help);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
        EXPECT_EQ(QToolTip::text(), c.Text);
        QToolTip::hideText();
        // Waits until the tooltip is really gone; otherwise the next case could find the old one
        // still visible and compare its text too early.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    }
    s.g->SetCells(1, 2, reader);
    TTestWindow::SavePng(&s.w, "TTarnGrid_CutCell");
}

// Cells keep their laid-out lines between paints: after every change of text, width,
// height, font, alignment or wrapping the grid shows what a grid that never painted
// before shows with the same settings.
TEST(TTarnGridPaint, APaintedGridShowsWhatAFreshOneShows)
{
    const QString longText = QStringLiteral("Ana Giriş Paneli, 1. Okuyucu ve 2. Okuyucu");
    using TStep = std::function<void(TTarnGrid&)>;
    // The steps build on each other. The painted grid gets one new step per round and is grabbed
    // after it, so a layout kept from an earlier paint would show up as a difference; the fresh
    // grid gets steps 0 to k in one go.
    const std::vector<std::pair<const char*, TStep>> steps = {
        {"texts",
         [&](TTarnGrid& g) {
             g.SetCells(1, 1, QStringLiteral("Ön Kapı"));
             g.SetCells(2, 1, longText);
             g.SetCells(1, 2, longText);
             g.SetCells(3, 2, QStringLiteral("Birinci satır\r\nikinci satır"));
         }},
        {"text changed", [&](TTarnGrid& g) { g.SetCells(2, 1, QStringLiteral("Arka Kapı")); }},
        {"wider", [&](TTarnGrid& g) { g.SetColWidths(1, 260); }},
        {"taller", [&](TTarnGrid& g) { g.SetRowHeights(2, 60); }},
        {"font",
         [&](TTarnGrid& g) {
             TFont f = g.GridColumns()[1].Properties.VisualProperties.Font();
             f.Size = 11;
             f.Style = fsBold;
             g.GridColumns()[1].Properties.VisualProperties.SetFont(f);
         }},
        {"right aligned",
         [&](TTarnGrid& g) {
             g.GridColumns()[2].Properties.VisualProperties.Alignment = talRightCenter;
             g.Invalidate();
         }},
        {"no wrapping", [&](TTarnGrid& g) { g.SetGridWordWrap(false); }},
    };
    Shown painted;
    // The edit normally sits at y 200, where the fresh grid will be placed (y 150 to 259, 400
    // wide), so it moves to the right of both grids.
    painted.other->move(420, 0);
    ASSERT_TRUE(TTestWindow::Focus(painted.other));  // neither grid draws a focus mark
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(steps[k].first);
        steps[k].second(*painted.g);
        const QImage shown = TTestWindow::Grab(painted.g->viewport());
        // a grid like Shown's, below it in the same window
        auto* fresh = new TTarnGrid(&painted.w);
        fresh->setFrameShape(QFrame::NoFrame);
        fresh->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fresh->setGeometry(painted.g->geometry().translated(0, 150));
        fresh->SetColCount(4);
        fresh->SetRowCount(painted.g->RowCount());
        fresh->Loaded();
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        fresh->show();
        for (size_t i = 0; i <= k; ++i)
            steps[i].second(*fresh);
        // Both grids need the same selected row, or the selection colours alone would make the
        // images differ.
        fresh->SetRow(painted.g->Row());
        EXPECT_TRUE(TTestWindow::Grab(fresh->viewport()) == shown);
        delete fresh;
    }
    TTestWindow::SavePng(&painted.w, "TTarnGrid_PaintedAfterChanges");
}

// A text too wide for its cell wraps when its lines fit the height, down to the last
// pixel, and is cut to one line as soon as they do not.
TEST(TTarnGridPaint, AWideTextWrapsWhileItsLinesFitAndIsCutOnePixelShort)
{
    const QFontMetrics fm(TFont().ToQFont());
    const QString text = QStringLiteral("Ana Giriş Paneli Okuyucu");
    const int lh = tarnGoruntu::Line_Height(fm);
    // Room for the first three words plus the horizontal margin of 6 on both sides, so the break
    // falls before the last word and the text takes two lines.
    const int width = fm.horizontalAdvance(QStringLiteral("Ana Giriş Paneli")) + 12;
    // Guards the setup: if the whole text fitted on one line, the height would not matter and the
    // checks below would prove nothing.
    ASSERT_GT(fm.horizontalAdvance(text), width - 8);
    for (const TTextAlignment align : {talLeft, talLeftCenter, talCenter, talTopCenter, talBottomRight}) {
        for (const int marginY : {0, 3}) {
            SCOPED_TRACE(testing::Message() << int(align) << " " << marginY);
            const QPoint margin(6, marginY);
            bool wrap = true;
            // The height is exactly two lines plus both vertical margins. With a margin of 3 that
            // is 2 * lh + 6, which still wraps, while 2 * lh + 5 in the next call is already cut.
            // The flag is passed in as true both times and comes back false for the cut text.
            EXPECT_EQ(TTarnGrid::Fitted_Text(fm, align, QRect(0, 0, width, 2 * lh + 2 * marginY), margin, text, wrap),
                      text);
            EXPECT_TRUE(wrap);
            const QString cut =
                TTarnGrid::Fitted_Text(fm, align, QRect(0, 0, width, 2 * lh + 2 * marginY - 1), margin, text, wrap);
            EXPECT_FALSE(wrap);
            EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
        }
    }
}
