#pragma once
// Report-style list with in-place cell editors: per cell the owner picks a text box,
// a formatted edit or a combo box in an event; the view places it over the cell,
// fills it and writes it back into the sub-item with a data-changed event. Enter and
// F2 open the editors cell after cell. Also: objects that live with their rows,
// selection by index, an item-index event with the prior index, moving the selected
// rows by dragging, and scroll events that can stop a scroll. Drawn by itself.
#include "controls/TEdit.h"
#include "core/TGraphic.h"
#include "controls/TListItems.h"
#include "controls/TOrderEdit.h"
#include "platform/Events.h"
#include "platform/TAlignment.h"
#include "platform/TColor.h"
#include "platform/TFont.h"
#include "platform/TScrollBarKind.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

struct TListColumn {
    QString Caption;
    int Width = 80;
    TAlignment Alignment = taLeftJustify;
};

class TWexoListView : public QAbstractScrollArea {
public:
    enum TDataType { dtNone, dtCancel, dtTextBox, dtOrderEdit, dtComboBox };

    struct TSubItem {
        TListItem* ListItem = nullptr;
        int ItemIndex = -1;
        int SubIndex = -1;
        TDataType DataType = dtNone;
        TEditFormat InputFormat = efNone;
        int Length = 0;
        int FractionSize = 0;
        int64_t MaxValue = INT64_MAX;
        int64_t MinValue = 0;
        QString Text;
        TEditCharCase CharCase = ecNormal;
        QRect Rect;
        int ImageIndex = -1;
        QWidget* DataControl = nullptr;

        void Init() { *this = TSubItem(); }
        void Assign(const TSubItem& ASubItem) { *this = ASubItem; }
    };
    struct TNextSubIndex {
        int ItemIndex = -1;
        int SubIndex = 0;
    };
    struct TLVItemInfo {
        int ItemIndex = -1;
        int SubIndex = -1;
        QRect Rect;
    };

    // A plain text box and the station's masked edit.
    class TLVControlTextBox : public QLineEdit {};
    class TLVControlTimeEdit : public TOrderEdit {};
    class TLVControlComboBox : public QComboBox {
    public:
        TLVControlComboBox() { setEditable(true); }
    };

    class TInputControl {
    public:
        explicit TInputControl(TWexoListView* AListView);
        ~TInputControl();
        TWexoListView* ListView;
        TLVControlTextBox* TextBox;
        TLVControlTimeEdit* TimeEdit;
        TLVControlComboBox* ComboBox;
        TSubItem Item;
        TNextSubIndex NextSubIndex;
        bool ApplyCancel = false;

        bool SetValue();
        bool Apply(bool DirectApply);
        void Cancel();
    };

    using TLVItemIndexChangedEvent =
        std::function<void(QObject* Sender, TListItem* Item, int64_t Prior_ItemIndex, int64_t ItemIndex)>;
    using TLVBeforeShowDataControlEvent = std::function<void(QObject* Sender, TSubItem& SubItem, bool& Cancel)>;
    using TLVAfterShowDataControlEvent = std::function<void(QObject* Sender, TSubItem& SubItem)>;
    using TLVDataChangedEvent = std::function<void(QObject* Sender, TSubItem& SubItem)>;
    using TLVMoveItemEvent = std::function<void(QObject* Sender, int Source_Item, int Dest_Item)>;
    using TLVEndMoveItemEvent = std::function<void(QObject* Sender, bool& Selected)>;
    using TLVScrollEvent = std::function<void(QObject* Sender, TScrollBarKind ScrollDir, bool& Cancel)>;
    using TLVScrollVHEvent = std::function<void(QObject* Sender, bool& Cancel)>;
    using TLVSelectItemEvent = std::function<void(QObject* Sender, TListItem* Item, bool Selected)>;
    using TMouseWheelEvent =
        std::function<void(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos, bool& Handled)>;
    using TDragOverEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y, bool& Accept)>;
    using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;
    using TLVColumnClickEvent = std::function<void(QObject* Sender, int Column)>;

    explicit TWexoListView(QWidget* AOwner = nullptr);
    ~TWexoListView() override;

    TListItems& Items() { return *FItems; }
    std::vector<TListColumn>& Columns() { return FColumns; }
    void SetColumns(std::vector<TListColumn> Value);
    TViewStyle ViewStyle = vsReport;
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool Editing = true;
    bool EditingCaption = false;
    bool MultiSelect = false;
    // Column headers of the view itself (off when a header control above it stands in).
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    // A check box before each row's caption; a click on it or Space toggles it.
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    // Where a row's check box is drawn, in viewport coordinates (empty without boxes).
    QRect CheckboxRect(int ItemIndex) const;
    bool DragItems() const { return FDragItems; }
    void SetDragItems(bool Value);
    TFont Font;
    TColor Color = clWindow;
    // Pictures of the rows' and sub-items' image indexes (not owned; null: none drawn).
    const TImageList* SmallImages = nullptr;

    // The row whose index the view reports (-1 none).
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TListItem* Selected() const;
    int SelCount() const;

    // Appends a row; Obj (may be null) is freed together with the row.
    template <class T>
    TListItem* Add(T* Obj)
    {
        TListItem* item = AddRow();
        item->Own(Obj);
        return item;
    }
    TListItem* Add() { return AddRow(); }
    void Clear();
    TListItem* Select(int64_t AItemIndex, bool ApplyToScroll, bool AFocused);
    void Deselect();
    TSubItem Get_SubItemInfo(int AItemIndex, int ASubIndex) const;
    bool ShowDataControl(int ItemIndex, int SubIndex);
    void ShowNextDataControl();
    // The editor shown now (null when none).
    QWidget* ShownEditor() const;
    TInputControl& InputControl() { return *FInputControl; }
    const TLVItemInfo& Focused_Item() const { return FFocused_Item; }

    // Geometry in viewport coordinates.
    int RowHeight() const;
    int HeaderHeight() const;
    QRect CellRect(int ItemIndex, int Column) const;
    TListItem* GetItemAt(int X, int Y) const;
    TLVItemInfo CellAt(QPoint P) const;
    // The column under viewport x (-1 none).
    int ColumnAt(int X) const;
    // The drag-over and drop notifications of a drag onto this view.
    bool DragOver(QObject* Source, int X, int Y);
    void DragDrop(QObject* Source, int X, int Y);
    // A scroll request from a scroll bar; false when the owner stopped it.
    bool ScrollRequest(TScrollBarKind Kind);

    TLVItemIndexChangedEvent OnItemIndexChanged;
    TLVBeforeShowDataControlEvent OnBeforeShowDataControl;
    TLVAfterShowDataControlEvent OnAfterShowDataControl;
    TLVDataChangedEvent OnDataChanged;
    TLVMoveItemEvent OnMoveItem;
    TLVEndMoveItemEvent OnEndMoveItem;
    TLVScrollEvent OnScroll;
    TLVScrollVHEvent OnScrollHorizontal, OnScrollVertical;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown, OnMouseUp;
    TLVSelectItemEvent OnSelectItem;
    TMouseWheelEvent OnMouseWheel;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    // A left click on a column's header.
    TLVColumnClickEvent OnColumnClick;
    // A row's check mark changed, by the operator or by the program.
    std::function<void(QObject* Sender, TListItem* Item)> OnItemChecked;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A cell cut short shows its whole text as the tooltip.
    bool viewportEvent(QEvent* Event) override;

private:
    friend class TListItems;
    friend class TListItem;
    std::unique_ptr<TListItems> FItems;
    std::vector<TListColumn> FColumns;
    bool FDragItems = false;
    bool FRowSelect = true;
    bool FShowColumnHeaders = true;
    bool FCheckboxes = false;
    int64_t FPrior_ItemIndex = -1;
    int FItemIndex = -1;
    std::unique_ptr<TInputControl> FInputControl;
    TLVItemInfo FFocused_Item;
    TDragOverEvent FOnTempDragOver;
    TDragDropEvent FOnTempDragDrop;
    bool FHidingEditors = false;
    QPoint FPressPos;
    bool FPressed = false;
    int FHeaderPressColumn = -1;
    // Cells the last painting cut short, by their place: the whole text and the cell.
    QHash<QPair<int, int>, QPair<QString, QRect>> FElided;

    TListItem* AddRow();
    void ItemSelectionChanged(TListItem* Item, bool Selected);
    void ItemRemoving(TListItem* Item);
    void HideEditors();
    void PlaceEditor(QWidget* Editor, int ItemIndex, int SubIndex);
    void FocusView();
    void EditorKeyDown(QWidget* Editor, QKeyEvent* e, bool& Consumed);
    void EditorExit();
    void UpdateScroll();
    void ClickSelect(int Index, Qt::KeyboardModifiers Mods);
};
