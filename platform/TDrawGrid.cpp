/*
 * Draws a scrollable grid of cells with fixed rows and columns and one current cell, and turns
 * keys, mouse and wheel into moves of that cell. Positions on screen are added up from the row
 * heights, the column widths and the top-left scrolling cell. Moves by the user go through
 * MoveCurrent, which asks SelectCell first. Scrolling by bar, key or resize goes through
 * MoveTopLeft, which limits the position and brings the scroll bars into line. Painting calls
 * DrawCell for the contents of the visible cells.
 */
#include "platform/TDrawGrid.h"

#include "platform/TKeyAdapter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {
const QColor kLineColor(0xC0, 0xC0, 0xC0);
const QColor kFixedLineColor(0xA0, 0xA0, 0xA0);
constexpr int kWheelDelta = 120;
}  // namespace

TDrawGrid::TDrawGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    // Every pixel is painted; a paint that draws nothing keeps the last picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    FColWidths.assign(5, FDefaultColWidth);
    FRowHeights.assign(5, FDefaultRowHeight);
    UpdateScrollBars();
}

TDrawGrid::~TDrawGrid() = default;

// The order matters: the fixed columns give way first, so that one scrolling column is left (2
// fixed columns and Value 2 leave 1 fixed), then the widths are resized, and only then can the
// current and left columns be limited. The current column moves here without asking SelectCell.
void TDrawGrid::SetColCount(int Value)
{
    Value = std::max(1, Value);
    const int oldCols = ColCount();
    if (Value == oldCols)
        return;
    if (Value <= FFixedCols)
        FFixedCols = Value - 1;
    FColWidths.resize(size_t(Value), FDefaultColWidth);
    FCurrent.X = std::clamp(FCurrent.X, FFixedCols, Value - 1);
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, Value - 1));
    SizeChanged(oldCols, RowCount());
    FTopLeft.X = std::min(FTopLeft.X, MaxLeftCol());
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetRowCount(int Value)
{
    Value = std::max(1, Value);
    const int oldRows = RowCount();
    if (Value == oldRows)
        return;
    if (Value <= FFixedRows)
        FFixedRows = Value - 1;
    FRowHeights.resize(size_t(Value), FDefaultRowHeight);
    FCurrent.Y = std::clamp(FCurrent.Y, FFixedRows, Value - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, Value - 1));
    SizeChanged(ColCount(), oldRows);
    FTopLeft.Y = std::min(FTopLeft.Y, MaxTopRow());
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetFixedCols(int Value)
{
    Value = std::clamp(Value, 0, ColCount() - 1);
    if (Value == FFixedCols)
        return;
    FFixedCols = Value;
    FCurrent.X = std::max(FCurrent.X, FFixedCols);
    // The view goes back to the first scrolling column, and ClampInView then scrolls only as far
    // as the current cell needs.
    FTopLeft.X = FFixedCols;
    ClampInView();
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetFixedRows(int Value)
{
    Value = std::clamp(Value, 0, RowCount() - 1);
    if (Value == FFixedRows)
        return;
    FFixedRows = Value;
    FCurrent.Y = std::max(FCurrent.Y, FFixedRows);
    FTopLeft.Y = FFixedRows;
    ClampInView();
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = Value;
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    UpdateScrollBars();
    Invalidate();
}

int TDrawGrid::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < ColCount() ? FColWidths[size_t(ACol)] : FDefaultColWidth;
}

int TDrawGrid::RowHeights(int ARow) const
{
    return ARow >= 0 && ARow < RowCount() ? FRowHeights[size_t(ARow)] : FDefaultRowHeight;
}

// An unknown index is ignored and a negative width is stored as 0, which leaves nothing of the
// column but its line.
void TDrawGrid::SetColWidths(int ACol, int Value)
{
    if (ACol < 0 || ACol >= ColCount() || FColWidths[size_t(ACol)] == Value)
        return;
    FColWidths[size_t(ACol)] = std::max(0, Value);
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetRowHeights(int ARow, int Value)
{
    if (ARow < 0 || ARow >= RowCount() || FRowHeights[size_t(ARow)] == Value)
        return;
    FRowHeights[size_t(ARow)] = std::max(0, Value);
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetOptions(TGridOptions Value)
{
    if (FOptions == Value)
        return;
    FOptions = Value;
    Invalidate();
}

void TDrawGrid::SetColor(TColor Value)
{
    FColor = Value;
    Invalidate();
}

void TDrawGrid::SetGradientStartColor(TColor Value)
{
    FGradientStartColor = Value;
    Invalidate();
}

void TDrawGrid::SetGradientEndColor(TColor Value)
{
    FGradientEndColor = Value;
    Invalidate();
}

void TDrawGrid::SetCol(int Value)
{
    if (Value != FCurrent.X)
        MoveCurrent(Value, FCurrent.Y);
}

void TDrawGrid::SetRow(int Value)
{
    if (Value != FCurrent.Y)
        MoveCurrent(FCurrent.X, Value);
}

void TDrawGrid::FocusCell(int ACol, int ARow)
{
    MoveCurrent(ACol, ARow);
}

// Moves the current cell to a cell of the grid, fixed ones included, and returns false with
// nothing changed when the position is outside or SelectCell refuses it. SelectCell is asked
// before FCurrent changes, so its handler still sees the old cell. Without Show the view stays
// where it is.
bool TDrawGrid::MoveCurrent(int ACol, int ARow, bool Show)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return false;
    if (!SelectCell(ACol, ARow))
        return false;
    const TGridCoord old = FCurrent;
    FCurrent = {ACol, ARow};
    if (Show)
        ClampInView();
    if (FOptions & goRowSelect) {
        InvalidateRow(old.Y);
        InvalidateRow(ARow);
    } else {
        InvalidateCell(old.X, old.Y);
        InvalidateCell(ACol, ARow);
    }
    return true;
}

// Moves the current cell without asking SelectCell, so OnSelectCell neither hears of the move nor
// can refuse it.
void TDrawGrid::SetCurrentDirect(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    const TGridCoord old = FCurrent;
    FCurrent = {ACol, ARow};
    ClampInView();
    InvalidateRow(old.Y);
    InvalidateRow(ARow);
}

int TDrawGrid::FixedHeight() const
{
    int h = 0;
    for (int r = 0; r < FFixedRows; ++r)
        h += FRowHeights[size_t(r)] + GridLineWidth();
    return h;
}

int TDrawGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c)
        w += FColWidths[size_t(c)] + GridLineWidth();
    return w;
}

// The furthest the grid scrolls down: the first row from which the rows to the end fit whole.
// Heights are added from the last row upwards; with 75 pixels left under the fixed rows and ten
// rows of 25 with their lines, rows 9, 8 and 7 fit and the result is 7. When not even the last row
// fits, the last row is the result.
int TDrawGrid::MaxTopRow() const
{
    const int avail = viewport()->height() - FixedHeight();
    int top = RowCount() - 1;
    int used = 0;
    for (int r = RowCount() - 1; r >= FFixedRows; --r) {
        used += FRowHeights[size_t(r)] + GridLineWidth();
        if (used > avail)
            break;
        top = r;
    }
    return std::max(FFixedRows, top);
}

int TDrawGrid::MaxLeftCol() const
{
    const int avail = viewport()->width() - FixedWidth();
    int left = ColCount() - 1;
    int used = 0;
    for (int c = ColCount() - 1; c >= FFixedCols; --c) {
        used += FColWidths[size_t(c)] + GridLineWidth();
        if (used > avail)
            break;
        left = c;
    }
    return std::max(FFixedCols, left);
}

// Counts only rows that fit whole, starting at the top row. It can be 0, so the scroll bars and
// the paging keys use at least 1.
int TDrawGrid::VisibleRowCount() const
{
    const int avail = viewport()->height() - FixedHeight();
    int used = 0;
    int n = 0;
    for (int r = FTopLeft.Y; r < RowCount(); ++r) {
        used += FRowHeights[size_t(r)] + GridLineWidth();
        if (used > avail)
            break;
        ++n;
    }
    return n;
}

int TDrawGrid::VisibleColCount() const
{
    const int avail = viewport()->width() - FixedWidth();
    int used = 0;
    int n = 0;
    for (int c = FTopLeft.X; c < ColCount(); ++c) {
        used += FColWidths[size_t(c)] + GridLineWidth();
        if (used > avail)
            break;
        ++n;
    }
    return n;
}

void TDrawGrid::SetTopRow(int Value)
{
    MoveTopLeft(FTopLeft.X, Value);
}

void TDrawGrid::SetLeftCol(int Value)
{
    MoveTopLeft(Value, FTopLeft.Y);
}

// Limits the wanted position and stops when it equals the present one, so TopLeftChanged is called
// only on a real change. FTopLeft is set before the bars are, because they take their values from
// it.
void TDrawGrid::MoveTopLeft(int ALeft, int ATop)
{
    ALeft = std::clamp(ALeft, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    ATop = std::clamp(ATop, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    FTopLeft = {ALeft, ATop};
    UpdateScrollBars();
    viewport()->update();
    TopLeftChanged();
}

// Scrolls as little as possible so that the current cell is shown whole. A fixed row or column
// needs no scrolling and is skipped.
void TDrawGrid::ClampInView()
{
    int top = FTopLeft.Y;
    int left = FTopLeft.X;
    if (FCurrent.Y >= FFixedRows) {
        if (FCurrent.Y < top) {
            top = FCurrent.Y;
        } else {
            // the lowest top row that still shows the current row whole
            const int avail = viewport()->height() - FixedHeight();
            int used = 0;
            int lowest = FCurrent.Y;
            for (int r = FCurrent.Y; r >= FFixedRows; --r) {
                used += FRowHeights[size_t(r)] + GridLineWidth();
                if (used > avail)
                    break;
                lowest = r;
            }
            // With 75 pixels free, rows of 25 and current row 6, rows 6, 5 and 4 fit, so lowest is
            // 4: a top row of 2 moves to 4, one of 5 stays. A row taller than the space leaves
            // lowest at the row itself, which puts it at the top.
            top = std::max(top, lowest);
        }
    }
    if (FCurrent.X >= FFixedCols) {
        if (FCurrent.X < left) {
            left = FCurrent.X;
        } else {
            const int avail = viewport()->width() - FixedWidth();
            int used = 0;
            int lowest = FCurrent.X;
            for (int c = FCurrent.X; c >= FFixedCols; --c) {
                used += FColWidths[size_t(c)] + GridLineWidth();
                if (used > avail)
                    break;
                lowest = c;
            }
            left = std::max(left, lowest);
        }
    }
    MoveTopLeft(left, top);
}

// Scroll bar positions count from the first scrolling row and column, so value 0 means nothing is
// scrolled.
void TDrawGrid::UpdateScrollBars()
{
    if (ScrollBarsDeferred())
        return;
    // Setting a range or value can make Qt call scrollContentsBy, which this flag keeps from
    // moving the grid in return.
    FSyncingScrollBars = true;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, MaxTopRow() - FFixedRows));
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setSingleStep(1);
    v->setValue(FTopLeft.Y - FFixedRows);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, MaxLeftCol() - FFixedCols));
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setSingleStep(1);
    h->setValue(FTopLeft.X - FFixedCols);
    FSyncingScrollBars = false;
}

void TDrawGrid::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars)
        return;
    MoveTopLeft(horizontalScrollBar()->value() + FFixedCols, verticalScrollBar()->value() + FFixedRows);
}

// Vertical place of a row in the viewport; the width of 1 keeps a row of height 0 from counting as
// a null rectangle. Null means that the row does not exist, is scrolled away above or starts below
// the bottom edge. A row cut off by that edge is returned with its full height.
QRect TDrawGrid::RowSpan(int ARow) const
{
    if (ARow < 0 || ARow >= RowCount())
        return {};
    int y = 0;
    if (ARow < FFixedRows) {
        for (int r = 0; r < ARow; ++r)
            y += FRowHeights[size_t(r)] + GridLineWidth();
    } else {
        if (ARow < FTopLeft.Y)
            return {};
        y = FixedHeight();
        const int limit = viewport()->height();
        for (int r = FTopLeft.Y; r < ARow; ++r) {
            y += FRowHeights[size_t(r)] + GridLineWidth();
            if (y >= limit)
                return {};
        }
    }
    if (y >= viewport()->height())
        return {};
    return QRect(0, y, 1, FRowHeights[size_t(ARow)]);
}

QRect TDrawGrid::ColSpan(int ACol) const
{
    if (ACol < 0 || ACol >= ColCount())
        return {};
    int x = 0;
    if (ACol < FFixedCols) {
        for (int c = 0; c < ACol; ++c)
            x += FColWidths[size_t(c)] + GridLineWidth();
    } else {
        if (ACol < FTopLeft.X)
            return {};
        x = FixedWidth();
        const int limit = viewport()->width();
        for (int c = FTopLeft.X; c < ACol; ++c) {
            x += FColWidths[size_t(c)] + GridLineWidth();
            if (x >= limit)
                return {};
        }
    }
    if (x >= viewport()->width())
        return {};
    return QRect(x, 0, FColWidths[size_t(ACol)], 1);
}

QRect TDrawGrid::CellRect(int ACol, int ARow) const
{
    const QRect rs = RowSpan(ARow);
    const QRect cs = ColSpan(ACol);
    if (rs.isNull() || cs.isNull())
        return {};
    return QRect(cs.x(), rs.y(), cs.width(), rs.height());
}

// Finds the cell under a viewport point by adding up sizes, the fixed cells first and then those
// from the top-left cell on. The one-pixel line after a cell belongs to that cell: with one fixed
// column of 20 pixels, x = 20 is still column 0 and x = 21 is the first scrolling column shown.
// Unless both directions hit, both results are -1.
TGridCoord TDrawGrid::MouseCoord(int X, int Y) const
{
    TGridCoord c{-1, -1};
    auto find = [](int pos, int fixed, int first, int count, const std::vector<int>& sizes) {
        int at = 0;
        for (int i = 0; i < fixed; ++i) {
            at += sizes[size_t(i)] + 1;
            if (pos < at)
                return i;
        }
        for (int i = first; i < count; ++i) {
            at += sizes[size_t(i)] + 1;
            if (pos < at)
                return i;
        }
        return -1;
    };
    if (X < 0 || Y < 0 || X >= viewport()->width() || Y >= viewport()->height())
        return c;
    const int col = find(X, FFixedCols, FTopLeft.X, ColCount(), FColWidths);
    const int row = find(Y, FFixedRows, FTopLeft.Y, RowCount(), FRowHeights);
    if (col >= 0 && row >= 0)
        c = {col, row};
    return c;
}

void TDrawGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const
{
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

void TDrawGrid::Invalidate()
{
    viewport()->update();
}

void TDrawGrid::InvalidateCell(int ACol, int ARow)
{
    const QRect r = CellRect(ACol, ARow);
    if (!r.isNull())
        viewport()->update(r.adjusted(0, 0, GridLineWidth(), GridLineWidth()));
}

void TDrawGrid::InvalidateRow(int ARow)
{
    const QRect r = RowSpan(ARow);
    if (!r.isNull())
        viewport()->update(QRect(0, r.y(), viewport()->width(), r.height() + GridLineWidth()));
}

bool TDrawGrid::Focused() const
{
    return hasFocus();
}

void TDrawGrid::paintEvent(QPaintEvent*)
{
    Paint();
}

void TDrawGrid::DrawCellBackground(QPainter& P, const QRect& R, TGridDrawState State)
{
    if (State & gdFixed) {
        QLinearGradient g(R.topLeft(), R.bottomLeft());
        g.setColorAt(0, ColorToQColor(FGradientStartColor));
        g.setColorAt(1, ColorToQColor(FGradientEndColor));
        P.fillRect(R, g);
    } else if (State & gdSelected) {
        P.fillRect(R, ColorToQColor(clHighlight));
    } else {
        P.fillRect(R, ColorToQColor(FColor));
    }
}

// Collects the visible rows and columns, then paints the fixed cells, the scrolling cells and last
// the empty area. FCanvas points at the painter only while this runs, for drawing code called from
// here.
void TDrawGrid::Paint()
{
    QPainter painter(viewport());
    FCanvas = &painter;
    const QRect clip = painter.clipBoundingRect().isNull() ? viewport()->rect()
                                                           : painter.clipBoundingRect().toAlignedRect();
    const int W = viewport()->width();
    const int H = viewport()->height();
    const bool rowSelect = FOptions & goRowSelect;

    // Visible row and column spans: fixed ones first, then from the top-left cell.
    struct Span { int index; int pos; int size; };
    std::vector<Span> rows, cols;
    int y = 0;
    for (int r = 0; r < FFixedRows && y < H; ++r) {
        rows.push_back({r, y, FRowHeights[size_t(r)]});
        y += FRowHeights[size_t(r)] + GridLineWidth();
    }
    for (int r = FTopLeft.Y; r < RowCount() && y < H; ++r) {
        rows.push_back({r, y, FRowHeights[size_t(r)]});
        y += FRowHeights[size_t(r)] + GridLineWidth();
    }
    int x = 0;
    for (int c = 0; c < FFixedCols && x < W; ++c) {
        cols.push_back({c, x, FColWidths[size_t(c)]});
        x += FColWidths[size_t(c)] + GridLineWidth();
    }
    for (int c = FTopLeft.X; c < ColCount() && x < W; ++c) {
        cols.push_back({c, x, FColWidths[size_t(c)]});
        x += FColWidths[size_t(c)] + GridLineWidth();
    }
    const int usedW = x;
    const int usedH = y;
    const bool focused = Focused();

    auto paintCell = [&](const Span& rs, const Span& cs) {
        const QRect lineBox(cs.pos, rs.pos, cs.size + GridLineWidth(), rs.size + GridLineWidth());
        if (!lineBox.intersects(clip))
            return;
        const QRect R(cs.pos, rs.pos, cs.size, rs.size);
        const bool fixed = rs.index < FFixedRows || cs.index < FFixedCols;
        TGridDrawState st = 0;
        if (fixed) {
            st |= gdFixed;
        } else {
            const bool current = rs.index == FCurrent.Y && cs.index == FCurrent.X;
            // With row selection each scrolling cell of the current row counts as selected, but
            // only the current cell is focused.
            if (rowSelect ? rs.index == FCurrent.Y : current)
                st |= gdSelected;
            if (rowSelect && rs.index == FCurrent.Y)
                st |= gdRowSelected;
            if (current && focused)
                st |= gdFocused;
        }
        // DrawCell may change pen, font or clip; save and restore keep that from the next cells,
        // and the clip keeps its drawing inside the cell.
        painter.save();
        if (FDefaultDrawing)
            DrawCellBackground(painter, R, st);
        painter.setClipRect(R.intersected(clip));
        DrawCell(cs.index, rs.index, R, st);
        painter.restore();
        if (FDefaultDrawing && (st & gdFocused) && !rowSelect) {
            QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(R.adjusted(0, 0, -1, -1));
        }
        const QColor lc = fixed ? kFixedLineColor : kLineColor;
        // QRect::right() is the last pixel inside, so a cell at 0 with width 50 has its line at
        // 50. The vertical strip also fills the corner below it.
        painter.fillRect(QRect(R.right() + 1, R.top(), GridLineWidth(), R.height() + GridLineWidth()), lc);
        painter.fillRect(QRect(R.left(), R.bottom() + 1, R.width(), GridLineWidth()), lc);
    };

    // A spanning row's scrolling cells share one area: each cell draws into all of it,
    // right to left, so that the leftmost cell's drawing is what shows; the column lines
    // only close the row.
    const auto firstScrolling =
        std::find_if(cols.begin(), cols.end(), [&](const Span& cs) { return cs.index >= FFixedCols; });
    // Needs a scrolling column on view, since it reads firstScrolling. Here the whole current row
    // is focused, not one cell, and no focus frame is drawn.
    auto paintSpan = [&](const Span& rs) {
        const int left = firstScrolling->pos;
        const QRect R(left, rs.pos, usedW - GridLineWidth() - left, rs.size);
        if (!R.adjusted(0, 0, GridLineWidth(), GridLineWidth()).intersects(clip))
            return;
        TGridDrawState st = 0;
        if (rs.index == FCurrent.Y) {
            st |= gdSelected;
            if (rowSelect)
                st |= gdRowSelected;
            if (focused)
                st |= gdFocused;
        }
        painter.save();
        if (FDefaultDrawing)
            DrawCellBackground(painter, R, st);
        painter.setClipRect(R.intersected(clip));
        // cols holds the fixed columns first, so walking back the loop can stop at the first fixed
        // one. Each cell gets its own rectangle, but the clip covers the shared area.
        for (auto cs = cols.rbegin(); cs != cols.rend() && cs->index >= FFixedCols; ++cs)
            DrawCell(cs->index, rs.index, QRect(cs->pos, rs.pos, cs->size, rs.size), st);
        painter.restore();
        painter.fillRect(QRect(R.right() + 1, R.top(), GridLineWidth(), R.height() + GridLineWidth()), kLineColor);
        painter.fillRect(QRect(R.left(), R.bottom() + 1, R.width() + GridLineWidth(), GridLineWidth()), kLineColor);
    };

    // Fixed cells first, then the scrolling ones, as the cells' handlers expect.
    for (const Span& rs : rows)
        for (const Span& cs : cols)
            if (rs.index < FFixedRows || cs.index < FFixedCols)
                paintCell(rs, cs);
    for (const Span& rs : rows) {
        if (rs.index < FFixedRows)
            continue;
        // The fixed cells of a spanning row are already painted by the loop above.
        if (firstScrolling != cols.end() && RowSpansColumns(rs.index)) {
            paintSpan(rs);
            continue;
        }
        for (const Span& cs : cols)
            if (cs.index >= FFixedCols)
                paintCell(rs, cs);
    }

    // Since the viewport is marked opaque, Qt does not clear it, and the area beyond the last
    // column and row must be filled here. The second strip stops at usedW, so the corner is not
    // painted twice.
    if (usedW < W)
        painter.fillRect(QRect(usedW, 0, W - usedW, H), ColorToQColor(FColor));
    if (usedH < H)
        painter.fillRect(QRect(0, usedH, std::min(usedW, W), H - usedH), ColorToQColor(FColor));
    FCanvas = nullptr;
}

void TDrawGrid::DrawCell(int ACol, int ARow, QRect ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TDrawGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// A larger viewport lowers the furthest scroll position, so the view is pulled back rather than
// leave blank space after the last row. The bars are set even when nothing moved, as their page
// steps depend on the size.
void TDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    MoveTopLeft(std::min(FTopLeft.X, MaxLeftCol()), std::min(FTopLeft.Y, MaxTopRow()));
    UpdateScrollBars();
}

void TDrawGrid::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab are left to the base class and reach neither KeyDown nor KeyPress.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    TKeyAdapter::Dispatch(
        *event, [this](uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); },
        [this](QChar& Key) { KeyPress(Key); });
    event->accept();
}

// The handler comes first and can swallow the key by setting it to 0. The remaining keys only
// change copies of the current cell and view position, which are limited and applied at the end.
void TDrawGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    const bool rowSelect = FOptions & goRowSelect;
    const int page = std::max(1, VisibleRowCount());
    TGridCoord cur = FCurrent;
    TGridCoord topLeft = FTopLeft;
    if (Shift & ssCtrl) {
        switch (Key) {
        case VK_UP: --topLeft.Y; break;
        case VK_DOWN: ++topLeft.Y; break;
        case VK_PRIOR: cur.Y = FTopLeft.Y; break;
        // The last row shown whole: top row 5 and a page of 4 give row 8.
        case VK_NEXT: cur.Y = FTopLeft.Y + page - 1; break;
        case VK_HOME: cur = {FFixedCols, FFixedRows}; break;
        case VK_END: cur = {ColCount() - 1, RowCount() - 1}; break;
        default: return;
        }
    } else {
        switch (Key) {
        case VK_UP: --cur.Y; break;
        case VK_DOWN: ++cur.Y; break;
        case VK_LEFT: if (rowSelect) --cur.Y; else --cur.X; break;
        case VK_RIGHT: if (rowSelect) ++cur.Y; else ++cur.X; break;
        // Both move by a page, so the current row keeps its place on screen: top row 1 and row 3
        // with a page of 4 become 5 and 7, as long as the grid reaches that far.
        case VK_NEXT: cur.Y += page; topLeft.Y += page; break;
        case VK_PRIOR: cur.Y -= page; topLeft.Y -= page; break;
        case VK_HOME: if (rowSelect) cur.Y = FFixedRows; else cur.X = FFixedCols; break;
        case VK_END: if (rowSelect) cur.Y = RowCount() - 1; else cur.X = ColCount() - 1; break;
        default: return;
        }
    }
    // The view moves first; MoveCurrent then scrolls again only when the new cell is still not
    // shown whole. MoveTopLeft does its own limiting, while the current cell is limited below,
    // which keeps the keys out of the fixed cells.
    if (topLeft.X != FTopLeft.X || topLeft.Y != FTopLeft.Y)
        MoveTopLeft(topLeft.X, topLeft.Y);
    cur.X = std::clamp(cur.X, FFixedCols, ColCount() - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows, RowCount() - 1);
    if (cur.X != FCurrent.X || cur.Y != FCurrent.Y)
        MoveCurrent(cur.X, cur.Y);
}

void TDrawGrid::KeyPress(QChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TDrawGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Taking the focus before the move lets OnEnter run ahead of OnSelectCell.
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    FMousePressed = true;
    const QPoint p = event->position().toPoint();
    const TGridCoord c = MouseCoord(p.x(), p.y());
    if (c.X >= FFixedCols && c.Y >= FFixedRows)
        MoveCurrent(c.X, c.Y);
    event->accept();
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Click is called only when the press began here and the button is released inside the
    // viewport.
    if (event->button() == Qt::LeftButton && FMousePressed) {
        FMousePressed = false;
        if (viewport()->rect().contains(event->position().toPoint()))
            Click();
    }
    event->accept();
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press selects the cell like the first; clearing the flag then keeps the release
    // that follows from calling Click, so a double click gives Click, then DblClick, and no second
    // Click.
    mousePressEvent(event);
    FMousePressed = false;
    DblClick();
}

void TDrawGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TDrawGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TDrawGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    DoMouseWheel(TKeyAdapter::ShiftState(event->modifiers(), event->buttons()), delta, event->position().toPoint());
    event->accept();
}

bool TDrawGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled)
        return true;
    // Fine wheels and touchpads send small amounts, which are collected until they make a full
    // step: three times -40 give one step down. The rest stays for the next event, and the result
    // is false while no step is complete.
    FWheelAccumulator += WheelDelta;
    while (std::abs(FWheelAccumulator) >= kWheelDelta) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? kWheelDelta : -kWheelDelta;
        handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

// Moves the current cell, not just the view, so OnSelectCell can refuse the step. The result is
// true even on the last row.
bool TDrawGrid::DoMouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    if (!handled && FCurrent.Y < RowCount() - 1)
        SetRow(FCurrent.Y + 1);
    return true;
}

bool TDrawGrid::DoMouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    if (!handled && FCurrent.Y > FFixedRows)
        SetRow(FCurrent.Y - 1);
    return true;
}

void TDrawGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // Switching windows or closing a popup is not entering the grid, so DoEnter is skipped; the
    // repaint above is still needed, because the focus frame depends on the focus.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        DoEnter();
}

void TDrawGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    // As in focusInEvent, a switch to another window or an opening popup does not count as
    // leaving.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        DoExit();
}

void TDrawGrid::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TDrawGrid::DoExit()
{
    if (OnExit)
        OnExit(this);
}
