/*
 * Draws and drives a tree in a scroll area, one row of equal height for each node not hidden in a
 * collapsed branch. VisibleNodes flattens the tree afresh on each call, and painting, hit testing,
 * scrolling and keys use positions in that list as row numbers; the scroll bar counts rows, not
 * pixels. SetSelected moves the highlight at once, while Tracker reports it through OnSelected,
 * mostly when a mouse button or key is released. One shared line edit serves label editing, and a
 * file-wide pointer names the source of a drag. NodeDeleting must hear of each deletion, because
 * the tree keeps plain node pointers.
 */
#include "controls/TTarnTreeView.h"

#include "core/Exception.h"
#include "core/tarnSistem.h"
#include "core/TGraphic.h"
#include "platform/TKeyAdapter.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {
const char* const TreeDragFormat = "application/x-portavo-tree-node";

// The tree a drag in this program started from.
QPointer<TTarnTreeView> DragSource;
}

// The setters call this only for a real change, so assigning the same value again causes no
// repaint. The sender passed on is null.
void TTarnTreeViewLevelProperty::Changed()
{
    if (FChanged)
        FChanged(nullptr);
}

void TTarnTreeViewLevelProperty::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TTarnTreeViewLevelProperty::SetFont(const TFont& Value)
{
    if (Value == FFont)
        return;
    FFont = Value;
    Changed();
}

void TTarnTreeViewLevelProperty::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    Changed();
}

TTarnTreeView::TTarnTreeView(QWidget* AOwner) : QAbstractScrollArea(AOwner), FItems(std::make_unique<TTreeNodes>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    for (auto& l : FLevels) {
        l = std::make_unique<TTarnTreeViewLevelProperty>();
        // Pumping events here means that other handlers can run before a level's setter returns.
        l->Set_Event_Changed([this](QObject*) {
            viewport()->update();
            QCoreApplication::processEvents();
        });
    }
    FEditor = new QLineEdit(viewport());
    FEditor->hide();
    FEditor->installEventFilter(this);
    // The line edit emits this on Enter and when it loses the focus, so clicking elsewhere accepts
    // the text; Escape is caught in eventFilter.
    connect(FEditor, &QLineEdit::editingFinished, this, [this] { EndEdit(true); });
}

TTarnTreeView::~TTarnTreeView()
{
    // The nodes go first, while the editor and the events that NodeDeleting uses still exist.
    FItems.reset();
    for (auto& l : FLevels)
        tarnSistem::FreeAndNilSafe(l);
}

// Forgets what was reported but keeps the highlight, so the next Tracker call reports its node
// even if it was the last one reported, with no previous node.
void TTarnTreeView::Loaded()
{
    PriorSelected = nullptr;
    FEndSelected = nullptr;
}

void TTarnTreeView::SetImages(const TImageList* Value)
{
    FImages = Value;
    viewport()->update();
}

// Keeps FSelected and the flag inside the node in step, and null clears both. It raises no
// OnSelected; that is left to Tracker. The ownership check runs before anything changes, so a
// refused node leaves the old selection intact.
void TTarnTreeView::SetSelected(TTreeNode* Node)
{
    if (FSelected == Node)
        return;
    // the deletion of a node of another tree never reaches this tree
    if (Node && Node->Owner() != FItems.get())
        throw EListError(QStringLiteral("Tree view node of another tree (%1)").arg(Node->Text));
    if (FSelected)
        FSelected->FSelected = false;
    FSelected = Node;
    if (Node) {
        Node->FSelected = true;
        Node->MakeVisible();
    }
    viewport()->update();
}

// Reports a node as selected, together with the one reported before it: after A and then B,
// OnSelected gets B with A as the previous node. Null clears this memory without an event.
void TTarnTreeView::Tracker(TTreeNode* Node)
{
    if (!Node) {
        PriorSelected = nullptr;
        FEndSelected = nullptr;
        return;
    }
    Node->MakeVisible();
    // A repeat is dropped unless the flag asks for it; with the flag set, the previous node passed
    // on is the node itself.
    if (Node == FEndSelected && !TriggerSelectedEventOnSelectedNode)
        return;
    PriorSelected = FEndSelected;
    FEndSelected = Node;
    if (OnSelected)
        OnSelected(this, Node, PriorSelected);
}

// Null makes the tracker forget its nodes but leaves the highlight where it is; Deselect_All
// removes that.
void TTarnTreeView::Select(TTreeNode* Node)
{
    if (Node)
        SetSelected(Node);
    Tracker(Node);
}

void TTarnTreeView::Select(int64_t ItemIndex)
{
    if (ItemIndex < FItems->Count())
        Select(FItems->Item(ItemIndex));
}

// Position of the node in ForEach order, counted from 0, or -1 if it is not there. The walk goes
// on after a hit, hence the test that keeps the first one.
int64_t TTarnTreeView::Get_Node_Index(const TTreeNodes& ATreeNodes, const TTreeNode* ATreeNode)
{
    int64_t i = 0, found = -1;
    ATreeNodes.ForEach([&](TTreeNode* n) {
        if (found < 0 && n == ATreeNode)
            found = i;
        ++i;
    });
    return found;
}

TTreeNode* TTarnTreeView::AddObject(TTreeNode* Parent, const QString& S, void* Ptr)
{
    return Parent ? FItems->AddChildObject(Parent, S, Ptr) : FItems->AddObject(nullptr, S, Ptr);
}

// Clears the flag on each node, not just on FSelected. The tracker keeps its memory, so selecting
// the last reported node again raises no event by default.
void TTarnTreeView::Deselect_All()
{
    FItems->ForEach([](TTreeNode* n) { n->FSelected = false; });
    FSelected = nullptr;
    viewport()->update();
}

// Climbs from Dest to the root looking for Source, so a node counts as inside itself. A null Dest
// is inside only a null Source, which lets CopyTo accept a null destination.
bool TTarnTreeView::Dest_In_Source(const TTreeNode* Source, const TTreeNode* Dest)
{
    if (!Dest)
        return !Source;
    for (const TTreeNode* p = Dest; p; p = p->Parent())
        if (p == Source)
            return true;
    return false;
}

// Copies one node without its children. Null means that nothing was added or that OnMovedItem
// cancelled, and in both cases the callers leave the children out.
TTreeNode* TTarnTreeView::CopyNode(TTreeNode* S, TTreeNode* D, TNodeAttachMode M, TTreeNode* FirstSrc,
                                   TTreeNode* FirstDst)
{
    TTreeNode* n = nullptr;
    switch (M) {
    case naAdd: n = FItems->Add(D, S->Text); break;
    case naAddFirst: n = FItems->AddFirst(D, S->Text); break;
    case naAddChild: n = FItems->AddChild(D, S->Text); break;
    case naAddChildFirst: n = FItems->AddChildFirst(D, S->Text); break;
    case naInsert: n = FItems->Insert(D, S->Text); break;
    }
    if (!n)
        return nullptr;
    n->Assign(S);
    if (OnMovedItem) {
        bool cancel = false;
        // The handler sees the finished copy, so a cancel has to delete it again.
        OnMovedItem(this, FirstSrc, FirstDst, S, n, cancel);
        if (cancel) {
            n->Delete();
            return nullptr;
        }
    }
    return n;
}

void TTarnTreeView::CopyChildren(TTreeNode* P, TTreeNode* N, TTreeNode* FirstSrc, TTreeNode* FirstDst)
{
    // The count is fixed at the start, so children that a handler adds to P are not visited; the
    // second test in the loop covers children it removes.
    const int count = P->Count();
    for (int i = 0; i < count && i < P->Count(); ++i) {
        TTreeNode* c = P->Item(i);
        bool cancel = false;
        if (OnMovingItem)
            OnMovingItem(this, FirstSrc, FirstDst, c, N, cancel);
        // Skips this child with its whole branch; its siblings are still copied.
        if (cancel)
            continue;
        if (TTreeNode* made = CopyNode(c, N, naAddChild, FirstSrc, FirstDst))
            CopyChildren(c, made, FirstSrc, FirstDst);
    }
}

// Copies a branch and leaves the source in place, despite the names of the events. A destination
// inside the source is refused, as the copy would become part of the branch being copied.
TTreeNode* TTarnTreeView::CopyTo(TTreeNode* Src_Node, TTreeNode* Dst_Node, TNodeAttachMode AttachMode)
{
    if (!Src_Node || Dest_In_Source(Src_Node, Dst_Node))
        return nullptr;
    TTreeNode* result = nullptr;
    try {
        if (OnMovingItem) {
            bool cancel = false;
            OnMovingItem(this, Src_Node, Dst_Node, Src_Node, Dst_Node, cancel);
            if (cancel)
                return nullptr;
        }
        result = CopyNode(Src_Node, Dst_Node, AttachMode, Src_Node, Dst_Node);
        if (result)
            CopyChildren(Src_Node, result, Src_Node, Dst_Node);
    } catch (...) {
        // the copy made so far stays
    }
    return result;
}

// Goes through a real F2 key press, so OnKeyDown sees it before StartEdit runs, just as when the
// user presses the key.
void TTarnTreeView::Set_Editing_Mode()
{
    if (!FSelected)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QCoreApplication::processEvents();
}

bool TTarnTreeView::IsEditing() const
{
    return FEditor->isVisible();
}

void TTarnTreeView::StartEdit()
{
    if (ReadOnly || !FSelected)
        return;
    if (OnEditing) {
        bool allow = true;
        OnEditing(this, FSelected, allow);
        if (!allow)
            return;
    }
    FEditNode = FSelected;
    const QRect r = NodeRect(FEditNode);
    const int x = TextLeft(FEditNode);
    // Reaches from the label to the right edge but is at least 60 pixels wide: with a viewport of
    // 200 and x = 170 it gets 60, not 30.
    FEditor->setGeometry(x, r.top(), std::max(60, viewport()->width() - x), r.height());
    FEditor->setText(FEditNode->Text);
    FEditor->selectAll();
    FEditor->show();
    FEditor->setFocus();
}

void TTarnTreeView::EndEdit(bool Accept)
{
    // Makes a second call harmless, such as a late editingFinished after the editor has closed.
    if (!FEditor->isVisible())
        return;
    TTreeNode* node = FEditNode;
    FEditNode = nullptr;
    // The focus comes back before the editor hides: a focused editor that hides hands the
    // focus to the next widget of the window, whose entry would run (another tree's page).
    {
        // Taking the focus away makes the editor emit editingFinished; the blocker keeps that from
        // re-entering EndEdit, and FFromEditor keeps focusInEvent from reporting a new entry into
        // the tree.
        const QSignalBlocker quiet(FEditor);
        FFromEditor = true;
        setFocus();
        FFromEditor = false;
        FEditor->hide();
    }
    // After Enter this is the second check, as eventFilter has already asked once. For a lost
    // focus it is the first, and a refused text is dropped with the editor already closed.
    if (Accept && node && OnEditCheck && !OnEditCheck(this, node, FEditor->text()))
        Accept = false;
    if (Accept && node) {
        QString text = FEditor->text();
        if (OnEdited)
            OnEdited(this, node, text);
        node->Text = text;
    }
    viewport()->update();
}

// Drops the pointers to the node before OnDeletion, so a handler that asks the tree for its
// selection does not get the node being deleted.
void TTarnTreeView::NodeDeleting(TTreeNode* Node)
{
    if (Node == FEditNode) {
        // Cleared before hiding, because a focused editor that hides can emit editingFinished, and
        // EndEdit must then find no node to write to.
        FEditNode = nullptr;
        FEditor->hide();
    }
    if (Node == PriorSelected)
        PriorSelected = nullptr;
    if (Node == FEndSelected)
        FEndSelected = nullptr;
    if (Node == FSelected)
        FSelected = nullptr;
    if (OnDeletion)
        OnDeletion(this, Node);
}

// Depth-first, parents before children: an expanded A with children A1 and A2, followed by B,
// gives A, A1, A2, B, and a collapsed A gives A, B. The loop handles siblings, and the recursion
// goes one level down.
std::vector<TTreeNode*> TTarnTreeView::VisibleNodes() const
{
    std::vector<TTreeNode*> v;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        for (; n; n = n->getNextSibling()) {
            v.push_back(n);
            if (n->Expanded())
                walk(n->getFirstChild());
        }
    };
    walk(FItems->GetFirstNode());
    return v;
}

// Uses the tree's own font, not a level's, because the row arithmetic needs one height for all
// rows. A font height of 16 gives 20, and images 24 high raise that to 25.
int TTarnTreeView::RowHeight() const
{
    const int text = QFontMetrics(Font.ToQFont()).height() + 4;
    return std::max(text, FImages ? FImages->Height + 1 : 0);
}

// With Indent 20 and images 16 wide, a level 2 node with an image starts its text at 40 + 20 + 18
// = 78. GetHitTestInfoAt and paintEvent add up the same widths, so a change here belongs there
// too.
int TTarnTreeView::TextLeft(const TTreeNode* Node) const
{
    if (!Node)
        return 0;
    return IndentOf(Node) + Indent + (FImages && Node->ImageIndex >= 0 ? FImages->Width + 2 : 0);
}

int TTarnTreeView::IndentOf(const TTreeNode* Node) const
{
    return Node->Level() * Indent;
}

// 50 visible rows of 20 pixels in a viewport of 400 give a page of 20 and a range of 0 to 30. The
// lower limits of 1 prevent a division by zero and an empty page.
void TTarnTreeView::UpdateScroll()
{
    const int rows = int(VisibleNodes().size());
    const int page = std::max(1, viewport()->height() / std::max(1, RowHeight()));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, rows - page));
}

void TTarnTreeView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScroll();
}

void TTarnTreeView::ScrollTo(const TTreeNode* Node)
{
    // Refreshed first, since the bar would cut a new value down to an outdated range.
    UpdateScroll();
    const auto v = VisibleNodes();
    const auto it = std::find(v.begin(), v.end(), Node);
    if (it == v.end())
        return;
    const int row = int(it - v.begin());
    QScrollBar* sb = verticalScrollBar();
    // Scrolls as little as needed: with a page of 20 at value 0, row 25 sets the value to 6, which
    // makes it the last full row. A row already in the page moves nothing.
    if (row < sb->value())
        sb->setValue(row);
    else if (row >= sb->value() + sb->pageStep())
        sb->setValue(row - sb->pageStep() + 1);
}

// In viewport coordinates, so a row scrolled off the top has a negative y. A node inside a
// collapsed branch gives an empty rectangle.
QRect TTarnTreeView::NodeRect(const TTreeNode* Node) const
{
    const auto v = VisibleNodes();
    const auto it = std::find(v.begin(), v.end(), Node);
    if (it == v.end())
        return {};
    const int row = int(it - v.begin()) - verticalScrollBar()->value();
    return QRect(0, row * RowHeight(), viewport()->width(), RowHeight());
}

TTreeNode* TTarnTreeView::GetNodeAt(int X, int Y) const
{
    const THitTests h = GetHitTestInfoAt(X, Y);
    // The whole width of a row counts as its node, including the indent and the space to the right
    // of the label.
    if (!(h & (htOnItem | htOnButton | htOnIndent | htOnRight)) || Y < 0)
        return nullptr;
    const auto v = VisibleNodes();
    const size_t row = size_t(Y / RowHeight() + verticalScrollBar()->value());
    return row < v.size() ? v[row] : nullptr;
}

// Outside the viewport the result may combine two flags, such as above and to the left. Inside it,
// the zones are tried from left to right: with Indent 20 and images 16 wide, a level 1 node with
// children has its indent up to 20, button up to 40, icon up to 58, then the label.
THitTests TTarnTreeView::GetHitTestInfoAt(int X, int Y) const
{
    THitTests h = 0;
    if (Y < 0)
        h |= htAbove;
    if (Y >= viewport()->height())
        h |= htBelow;
    if (X < 0)
        h |= htToLeft;
    if (X >= viewport()->width())
        h |= htToRight;
    if (h)
        return h;
    const auto v = VisibleNodes();
    const size_t row = size_t(Y / RowHeight() + verticalScrollBar()->value());
    if (row >= v.size())
        return htNowhere;
    const TTreeNode* n = v[row];
    int x = IndentOf(n);
    if (X < x)
        return htOnIndent;
    if (X < x + Indent)
        return n->HasChildren() ? htOnButton : htOnIndent;
    x += Indent;
    if (FImages && n->ImageIndex >= 0) {
        if (X < x + FImages->Width + 2)
            return htOnIcon | htOnItem;
        x += FImages->Width + 2;
    }
    const int w = QFontMetrics(Font.ToQFont()).horizontalAdvance(n->Text) + 4;
    return X < x + w ? (htOnLabel | htOnItem) : htOnRight;
}

// Builds the look of a node in three layers, each overriding the one before: the tree's font
// without a background, the active settings of its level, then the custom draw event.
TTarnTreeView::TItemCanvas TTarnTreeView::ItemCanvas(TTreeNode* Node)
{
    // Held in a member and reset for each node, so what is changed in it during the event ends up
    // in the returned copy and does not leak into the next row.
    FCanvas = TItemCanvas{Font, clNone};
    const int l = Node->Level();
    // Levels 0 to 5 can have their own look; deeper nodes keep the tree's.
    if (l <= 5 && FLevels[size_t(l)]->Active()) {
        const TTarnTreeViewLevelProperty& lp = *FLevels[size_t(l)];
        if (lp.Color() != clNone)
            FCanvas.BrushColor = lp.Color();
        FCanvas.Font = lp.Font();
    }
    if (OnAdvancedCustomDrawItem) {
        bool paintImages = true, defaultDraw = true;
        const TCustomDrawState state = (Node->Selected() ? cdsSelected : 0) | (hasFocus() ? cdsFocused : 0);
        OnAdvancedCustomDrawItem(this, Node, state, cdPrePaint, paintImages, defaultDraw);
    }
    return FCanvas;
}

void TTarnTreeView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), ColorToQColor(Color));
    const auto v = VisibleNodes();
    const int rh = RowHeight();
    const int first = verticalScrollBar()->value();
    // Starts at the first scrolled row and stops at the first one below the viewport, so a long
    // tree costs no more drawing than a short one.
    for (int row = first; row < int(v.size()); ++row) {
        const int y = (row - first) * rh;
        if (y > viewport()->height())
            break;
        TTreeNode* n = v[size_t(row)];
        const TItemCanvas c = ItemCanvas(n);
        int x = IndentOf(n);
        if (n->HasChildren()) {
            const QRect b(x + Indent / 2 - 4, y + rh / 2 - 4, 8, 8);
            p.setPen(ColorToQColor(clGray));
            p.setBrush(Qt::NoBrush);
            p.drawRect(b);
            p.drawLine(b.left() + 2, b.center().y(), b.right() - 2, b.center().y());
            // The vertical stroke turns the minus into a plus for a collapsed node.
            if (!n->Expanded())
                p.drawLine(b.center().x(), b.top() + 2, b.center().x(), b.bottom() - 2);
        }
        x += Indent;
        // A node without a normal image gets none, even if its selected or expanded index is set.
        // Otherwise the selected image wins over the expanded one, and a negative index falls back
        // to the normal image.
        if (FImages && n->ImageIndex >= 0) {
            int image = n->ImageIndex;
            if (n->Selected() && n->SelectedIndex >= 0)
                image = n->SelectedIndex;
            else if (n->Expanded() && n->HasChildren() && n->ExpandedImageIndex >= 0)
                image = n->ExpandedImageIndex;
            FImages->Draw(p, x, y + (rh - FImages->Height) / 2, image);
            x += FImages->Width + 2;
        }
        const QFont f = c.Font.ToQFont();
        p.setFont(f);
        const QRect label(x, y, QFontMetrics(f).horizontalAdvance(n->Text) + 4, rh);
        TColor text = n->Enabled() ? c.Font.Color : clGrayText;
        // The selection hides the level's background. Without the focus it turns to the button
        // colour and the text keeps its own colour, grey for a disabled node.
        if (n->Selected()) {
            p.fillRect(label, ColorToQColor(hasFocus() ? clHighlight : clBtnFace));
            if (hasFocus())
                text = clHighlightText;
        } else if (c.BrushColor != clNone)
            p.fillRect(label, ColorToQColor(c.BrushColor));
        p.setPen(ColorToQColor(text));
        p.drawText(label.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, n->Text);
    }
}

void TTarnTreeView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const THitTests h = GetHitTestInfoAt(pos.x(), pos.y());
    const TMouseButton button = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    const TShiftState shift = TKeyAdapter::ShiftState(e->modifiers(), e->buttons());
    // Any button selects, but OnSelected waits for the release. The handlers below run after this,
    // so they see the new selection, while h still describes the tree before a branch was opened
    // or closed.
    if (TTreeNode* n = GetNodeAt(pos.x(), pos.y())) {
        if (h & htOnButton)
            n->SetExpanded(!n->Expanded());
        else if (h & (htOnItem | htOnRight))
            SetSelected(n);
    }
    FPressPos = pos;
    FPressed = e->button() == Qt::LeftButton;
    if (OnHitTests)
        OnHitTests(this, button, shift, pos.x(), pos.y(), h);
    if (OnMouseDown)
        OnMouseDown(this, button, shift, pos.x(), pos.y());
}

void TTarnTreeView::mouseReleaseEvent(QMouseEvent* e)
{
    FPressed = false;
    // A right click therefore moves the highlight without raising OnSelected or OnClick.
    if (e->button() != Qt::LeftButton)
        return;
    Tracker(FSelected);
    if (OnClick)
        OnClick(this);
}

void TTarnTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // GetNodeAt also matches the indent and the space beside the label, so the extra test limits
    // the toggle to the icon and the label.
    if (TTreeNode* n = GetNodeAt(pos.x(), pos.y()); n && (GetHitTestInfoAt(pos.x(), pos.y()) & htOnItem))
        n->SetExpanded(!n->Expanded());
    Tracker(FSelected);
    if (OnClick)
        OnClick(this);
}

void TTarnTreeView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FPressed || DragMode != dmAutomatic || !FSelected)
        return;
    // Tells a drag from a shaky click: with a drag distance of 10, a move of 4 across and 5 down
    // adds up to 9 and starts nothing.
    if ((e->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    FPressed = false;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The data is empty and only marks the format; the source tree is passed in DragSource. In
    // another program that pointer is null, so its trees refuse the drag.
    mime->setData(TreeDragFormat, QByteArray());
    drag->setMimeData(mime);
    DragSource = this;
    // Returns when the drag is over, so DragSource is set for exactly that time.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    DragSource = nullptr;
}

void TTarnTreeView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(TreeDragFormat) && DragSource)
        e->acceptProposedAction();
}

void TTarnTreeView::dragMoveEvent(QDragMoveEvent* e)
{
    // Without an OnDragOver handler that agrees, each position is refused and no drop follows.
    bool accept = false;
    if (DragSource && OnDragOver) {
        const QPoint p = e->position().toPoint();
        OnDragOver(this, DragSource.data(), p.x(), p.y(), accept);
    }
    if (accept)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTarnTreeView::dropEvent(QDropEvent* e)
{
    if (!DragSource)
        return;
    const QPoint p = e->position().toPoint();
    e->acceptProposedAction();
    DragDrop(DragSource.data(), p.x(), p.y());
}

// OnDrop is raised only for a source that is a tree, while OnDragDrop follows for any source.
void TTarnTreeView::DragDrop(QObject* Source, int X, int Y)
{
    auto* src = dynamic_cast<TTarnTreeView*>(Source);
    if (Source && OnDrop && src) {
        TTreeNode* srcNode = src->Selected();
        THitTests h = 0;
        TTreeNode* dst = nullptr;
        if (srcNode) {
            h = GetHitTestInfoAt(X, Y);
            dst = GetNodeAt(X, Y);
        }
        // A drop beside the rows, or from a tree without a selection, falls back to the first
        // node. The handler can tell this by h, which is then htNowhere or 0, for example; dst
        // stays null in an empty tree.
        if (!dst && FItems->Count() > 0)
            dst = FItems->GetFirstNode();
        OnDrop(this, src, this, srcNode, dst, h, X, Y);
    }
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TTarnTreeView::keyPressEvent(QKeyEvent* e)
{
    // Keys the label editor does not use climb to its parents and would otherwise move the
    // selection during editing.
    if (IsEditing())
        return;
    TKeyAdapter::Dispatch(
        *e,
        [&](uint16_t& Key, TShiftState Shift) {
            if (OnKeyDown)
                OnKeyDown(this, Key, Shift);
            // Read after OnKeyDown, which may have changed the tree as well as Key.
            const auto v = VisibleNodes();
            if (v.empty())
                return;
            const auto it = std::find(v.begin(), v.end(), FSelected);
            const int row = it == v.end() ? -1 : int(it - v.begin());
            const int page = verticalScrollBar()->pageStep();
            const int last = int(v.size()) - 1;
            // Clamping covers both ends and the case without a selection: from row -1, Up and Down
            // both reach row 0, and a page of 5 from row 7 of 10 stops at row 9.
            auto go = [&](int r) { SetSelected(v[size_t(std::clamp(r, 0, last))]); };
            switch (Key) {
            case VK_UP: go(row - 1); break;
            case VK_DOWN: go(row + 1); break;
            case VK_HOME: go(0); break;
            case VK_END: go(last); break;
            case VK_PRIOR: go(row - page); break;
            case VK_NEXT: go(row + page); break;
            case VK_LEFT:
            case VK_BACK:
                // Left first closes an open node and goes to the parent on the next press;
                // Backspace goes to the parent at once and closes nothing.
                if (FSelected && FSelected->Expanded() && Key == VK_LEFT)
                    FSelected->SetExpanded(false);
                else if (FSelected && FSelected->Parent())
                    SetSelected(FSelected->Parent());
                break;
            case VK_RIGHT:
                if (FSelected && FSelected->HasChildren()) {
                    // The first press opens the node, the next one enters it.
                    if (!FSelected->Expanded())
                        FSelected->SetExpanded(true);
                    else
                        SetSelected(FSelected->getFirstChild());
                }
                break;
            case VK_F2: StartEdit(); break;
            default: break;
            }
        },
        {});
}

void TTarnTreeView::keyReleaseEvent(QKeyEvent* e)
{
    TKeyAdapter::DispatchUp(*e, [&](uint16_t& Key, TShiftState Shift) {
        // The codes from VK_PRIOR to VK_DOWN are contiguous and cover Page Up, Page Down, End,
        // Home and the arrows. A new key that moves the selection in keyPressEvent must be added
        // here too, or its move goes unreported.
        if (Key == VK_BACK || (Key >= VK_PRIOR && Key <= VK_DOWN))
            Tracker(FSelected);
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
    });
}

void TTarnTreeView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // the label editor is part of the tree
    if (FFromEditor || IsEditing())
        return;
    // Entering a tree without a selection picks its first node. Tracker then stays silent if that
    // node was the last one reported, unless the repeat flag is set, but OnEnter is still raised.
    if (!FSelected && FItems->Count() > 0)
        SetSelected(FItems->GetFirstNode());
    Tracker(FSelected);
    if (OnEnter)
        OnEnter(this);
}

bool TTarnTreeView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEditor && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        // The key is consumed, so Escape ends the editing without also reaching the window. An
        // accepted Enter goes on to the line edit, whose editingFinished leads to EndEdit.
        if (key == Qt::Key_Escape) {
            EndEdit(false);
            return true;
        }
        // a refused text keeps the editor open
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FEditNode && OnEditCheck &&
            !OnEditCheck(this, FEditNode, FEditor->text()))
            return true;
    }
    return QAbstractScrollArea::eventFilter(Watched, Event);
}
