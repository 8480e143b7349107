#pragma once
// Our own drawn grid: the platform grid the station's grid derives from. It keeps no
// cell texts; it lays out columns and rows, tracks the current cell and the top-left
// scrolling cell, handles keys, mouse and wheel, and asks DrawCell for every visible cell.
#include "platform/Events.h"
#include "platform/TColor.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

struct TGridCoord {
    int X = 0;
    int Y = 0;
};

class TDrawGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum TGridDrawStateItem : unsigned {
        gdSelected = 1,
        gdFocused = 2,
        gdFixed = 4,
        gdRowSelected = 8,
        gdHotTrack = 16,
        gdPressed = 32,
    };
    using TGridDrawState = unsigned;

    enum TGridOption : unsigned {
        goRowSelect = 1,
    };
    using TGridOptions = unsigned;

    using TDrawCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, QRect Rect, TGridDrawState State)>;
    using TSelectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanSelect)>;
    using TMouseWheelEvent =
        std::function<void(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos, bool& Handled)>;
    using TMouseWheelUpDownEvent =
        std::function<void(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled)>;

    explicit TDrawGrid(QWidget* parent = nullptr);
    ~TDrawGrid() override;

    // Shape
    int ColCount() const { return int(FColWidths.size()); }
    int RowCount() const { return int(FRowHeights.size()); }
    virtual void SetColCount(int Value);
    virtual void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    virtual void SetFixedCols(int Value);
    virtual void SetFixedRows(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(int Value);   // resets every column width
    void SetDefaultRowHeight(int Value);  // resets every row height
    int ColWidths(int ACol) const;
    int RowHeights(int ARow) const;
    void SetColWidths(int ACol, int Value);
    void SetRowHeights(int ARow, int Value);
    int GridLineWidth() const { return 1; }

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }

    // Colours of the platform's own drawing: data background, fixed cells' gradient,
    // grid lines and the selection of default-drawn cells.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor GradientStartColor() const { return FGradientStartColor; }
    TColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientStartColor(TColor Value);
    void SetGradientEndColor(TColor Value);

    // Current cell and scrolling
    int Col() const { return FCurrent.X; }
    int Row() const { return FCurrent.Y; }
    void SetCol(int Value);
    void SetRow(int Value);
    void FocusCell(int ACol, int ARow);
    int TopRow() const { return FTopLeft.Y; }
    int LeftCol() const { return FTopLeft.X; }
    void SetTopRow(int Value);
    void SetLeftCol(int Value);
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // Geometry in viewport coordinates; an empty rectangle for a cell not on screen.
    QRect CellRect(int ACol, int ARow) const;
    TGridCoord MouseCoord(int X, int Y) const;  // (-1, -1) outside every cell
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

    // Painting
    virtual void Invalidate();  // the whole grid
    void InvalidateCell(int ACol, int ARow);
    void InvalidateRow(int ARow);
    QPainter* Canvas() const { return FCanvas; }  // valid while painting
    bool Focused() const;

    // Events of the platform grid; a derived grid overrides the virtual steps instead.
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;


protected:
    virtual void Paint();
    virtual void DrawCell(int ACol, int ARow, QRect ARect, TGridDrawState AState);
    virtual bool SelectCell(int ACol, int ARow);
    virtual void TopLeftChanged();
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(QChar& Key);
    virtual void Click();
    virtual void DblClick();
    virtual void DoEnter();
    virtual void DoExit();
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, QPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos);
    virtual void SizeChanged(int OldColCount, int OldRowCount) {}
    // A row drawn as one piece across its scrolling columns (a group header or a total):
    // no column lines inside it, and every cell's drawing may cover the whole row.
    virtual bool RowSpansColumns(int ARow) const { return false; }
    // While true, scroll bars are not brought up to date (a derived grid filling many rows).
    virtual bool ScrollBarsDeferred() const { return false; }
    void UpdateScrollBars();

    // Moves the current cell through SelectCell; false when refused or out of range.
    bool MoveCurrent(int ACol, int ARow, bool Show = true);
    // Moves the current cell without asking SelectCell.
    void SetCurrentDirect(int ACol, int ARow);
    void MoveTopLeft(int ALeft, int ATop);
    int MaxTopRow() const;
    int MaxLeftCol() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ClampInView();
    void DrawCellBackground(QPainter& P, const QRect& R, TGridDrawState State);
    int FixedHeight() const;
    int FixedWidth() const;
    QRect RowSpan(int ARow) const;  // y and height of a row on screen, empty when hidden
    QRect ColSpan(int ACol) const;

    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    TGridOptions FOptions = 0;
    bool FDefaultDrawing = true;
    TColor FColor = clWindow;
    // the forms' usual caption-cell gradient
    TColor FGradientStartColor = 0xFBF8F4;
    TColor FGradientEndColor = 0xD8C19C;
    TGridCoord FCurrent{1, 1};
    TGridCoord FTopLeft{1, 1};
    QPainter* FCanvas = nullptr;
    bool FSyncingScrollBars = false;
    bool FMousePressed = false;
    int FWheelAccumulator = 0;
};
