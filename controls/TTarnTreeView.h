#pragma once
// Tree control of every window that shows a hierarchy: a text style per level (0 to
// 5), a tracker that reports each change of the current node with the one before it,
// selection by node or absolute index, copying a subtree with vetoes, and a drop event
// that hands both trees and both nodes to the owner. Drawn by itself.
#include "controls/TTreeNodes.h"
#include "platform/Events.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <array>

class QLineEdit;
class TImageList;

// Where a point lies relative to the nodes (bits of a set).
using THitTests = unsigned;
constexpr THitTests htAbove = 1, htBelow = 2, htNowhere = 4, htOnItem = 8, htOnButton = 16, htOnIcon = 32,
                    htOnIndent = 64, htOnLabel = 128, htOnRight = 256, htOnStateIcon = 512, htToLeft = 1024,
                    htToRight = 2048;

using TCustomDrawState = unsigned;
constexpr TCustomDrawState cdsSelected = 1, cdsFocused = 16, cdsHot = 64;
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TDragMode { dmManual, dmAutomatic };

class TTarnTreeViewLevelProperty {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont& Font() const { return FFont; }
    // Edits of the font go through here so that they notify too.
    void SetFont(const TFont& Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    void Set_Event_Changed(TNotifyEvent AEventMethod) { FChanged = std::move(AEventMethod); }

private:
    TColor FColor = clNone;
    TFont FFont;
    TNotifyEvent FChanged;
    bool FActive = false;
    void Changed();
};

class TTarnTreeView : public QAbstractScrollArea {
public:
    using TTarnTreeViewSelectedEvent = std::function<void(QObject* Sender, TTreeNode* Node, TTreeNode* Prior_Node)>;
    using TTarnTreeViewHitTestsEvent =
        std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, THitTests HitTest)>;
    using TTarnTreeDropEvent =
        std::function<void(QObject* Sender, TTarnTreeView* Source, TTarnTreeView* Destination, TTreeNode* Src_Node,
                           TTreeNode* Dst_Node, THitTests HitTest, int X, int Y)>;
    using TTarnTreeMoveItemEvent = std::function<void(QObject* Sender, TTreeNode* First_Src_Node, TTreeNode* First_Dst_Node,
                                                      TTreeNode* Src_Node, TTreeNode* Dst_Node, bool& Cancel)>;
    using TTarnTreeMovingItemEvent = TTarnTreeMoveItemEvent;
    using TTVChangedEvent = std::function<void(QObject* Sender, TTreeNode* Node)>;
    // The canvas state an item is drawn with; level styles and the owner may change it.
    struct TItemCanvas {
        TFont Font;
        TColor BrushColor = clNone;  // clNone: the tree's own background
    };
    using TTVAdvancedCustomDrawItemEvent =
        std::function<void(QObject* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                           bool& PaintImages, bool& DefaultDraw)>;
    using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;
    using TDragOverEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y, bool& Accept)>;
    // Label editing: may it start, and the typed text (the handler may change it) before
    // the node takes it.
    using TTVEditingEvent = std::function<void(QObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
    using TTVEditedEvent = std::function<void(QObject* Sender, TTreeNode* Node, QString& S)>;
    // Whether the typed text may end the editing: False keeps the editor open on Enter,
    // and leaves the node as it was when the editor loses the focus.
    using TTVEditCheckEvent = std::function<bool(QObject* Sender, TTreeNode* Node, const QString& S)>;

    explicit TTarnTreeView(QWidget* AOwner = nullptr);
    ~TTarnTreeView() override;

    TTreeNodes& Items() { return *FItems; }
    const TTreeNodes& Items() const { return *FItems; }
    // The current node; setting it is the platform's own selection (no tracker). A node
    // of another tree throws.
    TTreeNode* Selected() const { return FSelected; }
    void SetSelected(TTreeNode* Node);
    TTreeNode* PriorSelected = nullptr;
    bool TriggerSelectedEventOnSelectedNode = false;
    TTarnTreeViewLevelProperty& Level(int L) { return *FLevels.at(size_t(L)); }
    void SetImages(const TImageList* Value);
    bool ReadOnly = false;
    // Free for the owner (the expand buttons keep the tree's expansion state here).
    int Tag = 0;
    TDragMode DragMode = dmManual;
    TColor Color = clWindow;
    TFont Font;

    // Clears the tracker's references (the end of loading from a form).
    void Loaded();
    void Select(TTreeNode* Node);
    void Select(int64_t ItemIndex);
    static int64_t Get_Node_Index(const TTreeNodes& ATreeNodes, const TTreeNode* ATreeNode);
    TTreeNode* AddObject(TTreeNode* Parent, const QString& S, void* Ptr);
    void Deselect_All();
    static bool Dest_In_Source(const TTreeNode* Source, const TTreeNode* Dest);
    TTreeNode* CopyTo(TTreeNode* Src_Node, TTreeNode* Dst_Node, TNodeAttachMode AttachMode);
    void Set_Editing_Mode();
    bool IsEditing() const;
    QLineEdit* Editor() const { return FEditor; }

    THitTests GetHitTestInfoAt(int X, int Y) const;
    TTreeNode* GetNodeAt(int X, int Y) const;
    // The node's row in viewport coordinates (empty when not shown).
    QRect NodeRect(const TTreeNode* Node) const;
    int RowHeight() const;
    // Where the node's text begins in its row, in viewport coordinates.
    int TextLeft(const TTreeNode* Node) const;
    // The drop notification: what a finished drag onto this tree runs.
    void DragDrop(QObject* Source, int X, int Y);
    // How an item is drawn (after level styles and the owner's drawing event).
    TItemCanvas ItemCanvas(TTreeNode* Node);
    // The canvas of the item being drawn, for the owner's drawing event.
    TItemCanvas& Canvas() { return FCanvas; }

    TTarnTreeViewSelectedEvent OnSelected;
    TNotifyEvent OnClick, OnEnter;
    TKeyEvent OnKeyUp, OnKeyDown;
    TTVChangedEvent OnDeletion;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TTarnTreeViewHitTestsEvent OnHitTests;
    TMouseEvent OnMouseDown;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TTarnTreeDropEvent OnDrop;
    TTarnTreeMoveItemEvent OnMovedItem;
    TTarnTreeMovingItemEvent OnMovingItem;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVEditCheckEvent OnEditCheck;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TTreeNodes;
    friend class TTreeNode;
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TTreeNode* FEndSelected = nullptr;
    std::array<std::unique_ptr<TTarnTreeViewLevelProperty>, 6> FLevels;
    const TImageList* FImages = nullptr;
    QLineEdit* FEditor = nullptr;
    TTreeNode* FEditNode = nullptr;
    TItemCanvas FCanvas;
    QPoint FPressPos;
    bool FPressed = false;
    bool FFromEditor = false;

    void Tracker(TTreeNode* Node);
    TTreeNode* CopyNode(TTreeNode* S, TTreeNode* D, TNodeAttachMode M, TTreeNode* FirstSrc, TTreeNode* FirstDst);
    void CopyChildren(TTreeNode* P, TTreeNode* N, TTreeNode* FirstSrc, TTreeNode* FirstDst);
    void NodeDeleting(TTreeNode* Node);
    std::vector<TTreeNode*> VisibleNodes() const;
    void UpdateScroll();
    void ScrollTo(const TTreeNode* Node);
    void StartEdit();
    void EndEdit(bool Accept);
    int IndentOf(const TTreeNode* Node) const;
    static constexpr int Indent = 19;
};
