/*
 * Lays sections side by side, paints them, and turns a drag on a section's right edge into new
 * column widths for a bound list view. A press either starts tracking an edge or marks a section
 * as pressed; moves then set the tracked width, and the release ends both states. Positions are
 * not stored but summed from the widths, so painting and hit testing agree after each change.
 * Loaded has to run before drags reach the list, because it sets the flag that the move handler
 * checks and makes the repaint timer.
 */
#include "controls/TTarnHeaderControl.h"

#include "controls/TWexoListView.h"
#include "core/tarnGoruntu.h"
#include "core/tarnGradient.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
// How far from a section's right edge a press still grabs that edge.
constexpr int EdgeGrip = 4;

TTextAlignment CaptionAlignment(TAlignment A)
{
    switch (A) {
    case taRightJustify: return talRightCenter;
    case taCenter: return talCenter;
    default: return talLeftCenter;
    }
}
}  // namespace

// --- sections

void THeaderSection::SetWidth(int Value)
{
    // The upper bound is raised to MinWidth when the limits cross, since std::clamp needs low <=
    // high: with MinWidth 20 and MaxWidth 10 the result is 20.
    Value = std::clamp(Value, std::max(0, MinWidth), std::max(MinWidth, MaxWidth));
    if (Value == FWidth)
        return;
    FWidth = Value;
    if (FOwner)
        FOwner->update();
}

int THeaderSection::Index() const
{
    return FOwner ? FOwner->FSections.IndexOf(this) : -1;
}

// Sums the widths of the sections before this one, so widths of 50, 60 and 40 put the third at
// 110. A section without an owner reports 0.
int THeaderSection::Left() const
{
    int x = 0;
    if (!FOwner)
        return x;
    for (int i = 0; i < FOwner->FSections.Count(); ++i) {
        const THeaderSection* s = FOwner->FSections.Items(i);
        if (s == this)
            break;
        x += s->FWidth;
    }
    return x;
}

THeaderSection* THeaderSections::Items(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

THeaderSection* THeaderSections::Add()
{
    auto section = std::make_unique<THeaderSection>();
    section->FOwner = FOwner;
    // Sections added after loading are drawn like the others.
    if (FOwner->FLoaded)
        section->Style = hsOwnerDraw;
    // The vector owns sections through pointers, so one handed out earlier stays valid when the
    // vector grows, until Delete or Clear frees it.
    FItems.push_back(std::move(section));
    FOwner->update();
    return FItems.back().get();
}

void THeaderSections::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The control holds plain pointers to the tracked and pressed sections, so they must be
    // dropped before the erase frees the object.
    if (FOwner->FTracking == FItems[size_t(Index)].get() || FOwner->FPressed == FItems[size_t(Index)].get()) {
        FOwner->FTracking = nullptr;
        FOwner->FPressed = nullptr;
    }
    FItems.erase(FItems.begin() + Index);
    FOwner->update();
}

void THeaderSections::Clear()
{
    FOwner->FTracking = nullptr;
    FOwner->FPressed = nullptr;
    FItems.clear();
    FOwner->update();
}

int THeaderSections::IndexOf(const THeaderSection* Section) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == Section)
            return i;
    return -1;
}

// --- control

TTarnHeaderControl::TTarnHeaderControl(QWidget* AOwner) : QWidget(AOwner), FSections(this)
{
    // Without tracking, Qt sends moves only while a button is down, and the split cursor would not
    // appear on hover.
    setMouseTracking(true);
    resize(width(), 17);
}

TTarnHeaderControl::~TTarnHeaderControl() = default;

void TTarnHeaderControl::Loaded()
{
    FLoaded = true;
    for (int i = 0; i < FSections.Count(); ++i)
        FSections[i]->Style = hsOwnerDraw;
    // A repeated call keeps the existing timer, so its timeout is connected only once.
    if (!FTimerRefreshList) {
        FTimerRefreshList = std::make_unique<QTimer>();
        FTimerRefreshList->setInterval(10);
        QObject::connect(FTimerRefreshList.get(), &QTimer::timeout, this, [this] { TimerRefreshListTimer(); });
    }
    update();
}

void TTarnHeaderControl::SetGradientBeginColor(TColor Value)
{
    FGradientBeginColor = Value;
    update();
}

void TTarnHeaderControl::SetGradientEndColor(TColor Value)
{
    FGradientEndColor = Value;
    update();
}

void TTarnHeaderControl::SetSeperatorColor(TColor Value)
{
    FSeperatorColor = Value;
    update();
}

void TTarnHeaderControl::SetCaptionSeperatorChar(QChar Value)
{
    FCaptionSeperatorChar = Value;
    update();
}

// The last match wins. With widths 50 and 0 both edges lie at 50, and a press there takes the
// second section, so a section collapsed to zero can be dragged open again.
THeaderSection* TTarnHeaderControl::EdgeAt(int X) const
{
    THeaderSection* found = nullptr;
    int right = 0;
    for (int i = 0; i < FSections.Count(); ++i) {
        right += FSections[i]->Width();
        if (std::abs(X - right) <= EdgeGrip)
            found = FSections[i];
    }
    return found;
}

void TTarnHeaderControl::DrawSection(QPainter& Canvas, THeaderSection* Section, const QRect& Rect, bool Pressed)
{
    Canvas.setFont(Font.ToQFont());
    tarnGradient::DrawVertical(Canvas, Rect.left(), Rect.top(), Rect.width(), Rect.height(),
                               ColorToRGB(FGradientBeginColor), ColorToRGB(FGradientEndColor));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(ColorToQColor(Font.Color));
    tarnGoruntu::SetTextAlign(Canvas, CaptionAlignment(Section->Alignment), Rect, QPoint(6, 0), Section->Text, true,
                              true, true, FCaptionSeperatorChar);
    Canvas.setPen(ColorToQColor(FSeperatorColor));
    // QRect::right() is left + width - 1, so the line is the section's own last pixel column: 49
    // for a section at 0 that is 50 wide.
    Canvas.drawLine(Rect.right(), Rect.top(), Rect.right(), Rect.bottom());
    if (OnDrawSection)
        OnDrawSection(this, Section, Rect, Pressed);
}

void TTarnHeaderControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FCanvas = &p;
    p.fillRect(rect(), ColorToQColor(clBtnFace));
    int x = 0;
    for (int i = 0; i < FSections.Count(); ++i) {
        THeaderSection* s = FSections[i];
        const QRect r(x, 0, s->Width(), height());
        x += s->Width();
        if (r.width() <= 0)
            continue;
        // Clip, font and pen are restored after each section, so changes made by an OnDrawSection
        // handler don't carry into the next one.
        p.save();
        p.setClipRect(r);
        if (s->Style == hsOwnerDraw) {
            DrawSection(p, s, r, s == FPressed);
        } else {
            // the plain look of a header that has not finished loading
            p.setFont(Font.ToQFont());
            p.setPen(ColorToQColor(clBtnText));
            p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, s->Text);
            p.setPen(ColorToQColor(clBtnShadow));
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        p.restore();
    }
    // The painter is local to this call, so the pointer must not outlive it.
    FCanvas = nullptr;
}

void TTarnHeaderControl::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const int x = int(Event->position().x());
    // An edge takes precedence over the section body, so a press within the grip resizes and
    // leaves FPressed alone.
    if (THeaderSection* edge = EdgeAt(x)) {
        FTracking = edge;
        FTrackStartX = x;
        FTrackStartWidth = edge->Width();
        return;
    }
    for (int i = 0; i < FSections.Count(); ++i)
        if (x >= FSections[i]->Left() && x < FSections[i]->Right())
            FPressed = FSections[i];
    update();
}

void TTarnHeaderControl::mouseMoveEvent(QMouseEvent* Event)
{
    const int x = int(Event->position().x());
    if (!FTracking) {
        setCursor(EdgeAt(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    const int before = FTracking->Width();
    // The width is worked out from the press position, not from the previous move, so clamped
    // moves cause no drift: pressed at 98 with width 100, a move to 120 gives 122.
    FTracking->SetWidth(FTrackStartWidth + x - FTrackStartX);
    // A drag held against a width limit changes nothing and so sends no notification.
    if (FTracking->Width() != before && FLoaded)
        SectionResize(FTracking);
}

void TTarnHeaderControl::mouseReleaseEvent(QMouseEvent*)
{
    FTracking = nullptr;
    if (FPressed) {
        FPressed = nullptr;
        update();
    }
}

void TTarnHeaderControl::SectionResize(THeaderSection* Section)
{
    // A failing list never stops the header.
    try {
        TWexoListView* list = FListView;
        if (list && !list->Columns().empty()) {
            // Works on a copy that is handed back in one call. Sections pair with columns by
            // index, and the surplus on either side is left alone.
            std::vector<TListColumn> columns = list->Columns();
            for (int i = 0; i < FSections.Count() && size_t(i) < columns.size(); ++i) {
                const int w = FSections[i]->Width();
                columns[size_t(i)].Width = w < 1 ? 0 : w;
                if (FTimerRefreshList)
                    FTimerRefreshList->start();
            }
            // The first shown column is narrowed by one pixel, as the station always
            // did to make the list lay its columns out again.
            for (TListColumn& c : columns)
                if (c.Width > 0) {
                    // Widths 0, 80, 60 become 0, 79, 60. The section keeps its 80, and columns
                    // paired with a section are refilled from it on the next drag, so their loss
                    // doesn't add up.
                    c.Width = c.Width - 1 < 1 ? 0 : c.Width - 1;
                    break;
                }
            list->SetColumns(std::move(columns));
        }
        // Runs after the list has its new widths, and also when no list is bound.
        if (OnSectionResize)
            OnSectionResize(this, Section);
    } catch (...) {
    }
}

void TTarnHeaderControl::TimerRefreshListTimer()
{
    // QTimer repeats by default, so stopping it gives one repaint per burst of moves; each start()
    // during a drag begins the 10 ms wait again.
    FTimerRefreshList->stop();
    if (FListView)
        FListView->viewport()->update();
    // update() only queues the repaint; this handles pending events now, so other handlers may run
    // before it returns.
    QCoreApplication::processEvents();
}
