/*
 * Lays out, paints and drives a vertical menu of equal-height items. Get_Top, Get_Active_Index and
 * Get_Button_Index all work from item height plus spacing, so painting and hit testing agree. A
 * mouse move sets FActiveIndex; a press hands that index to SelectionSteps, which asks
 * OnMenuChaning, stores FSelectIndex and calls OnMenuAction; the release toggles an item button.
 * Changes of state end in Repaint, which NoDraw can hold back, and paintEvent copies a page built
 * item by item.
 */
#include "controls/TWexoListMenu.h"

#include "core/tarnEkran.h"
#include "core/tarnStr.h"
#include "core/TGraphic.h"

#include <QMouseEvent>
#include <QPainter>

// Writes the fields directly, past the setters, so the caller repaints once, as SetMenu_Settings
// does. OnSize is left alone and keeps the target tied to its own menu; MouseDown colours, draw
// type, pen colour and SelectedFont stay too.
void TMenuSettings::Assign(const TMenuSettings& Source)
{
    FItemHeight = Source.FItemHeight;
    FSatirlar_Arasi_Bosluk = Source.FSatirlar_Arasi_Bosluk;
    FBegin_MouseEnter_Color = Source.FBegin_MouseEnter_Color;
    FEnd_MouseEnter_Color = Source.FEnd_MouseEnter_Color;
    FBegin_Default_Color = Source.FBegin_Default_Color;
    FEnd_Default_Color = Source.FEnd_Default_Color;
    FBegin_Selected_Color = Source.FBegin_Selected_Color;
    FEnd_Selected_Color = Source.FEnd_Selected_Color;
}

TWexoListMenu::TListMenuItem* TWexoListMenu::TListMenuItems::Add()
{
    TListMenuItem* item = TList<TListMenuItem>::Add();
    // Count() already includes the new item, so the third item gets image 2.
    item->ImageIndex = Count() - 1;
    return item;
}

TWexoListMenu::TListMenuItem* TWexoListMenu::TListMenuItems::Add(const QString& Caption, void* ItemObject)
{
    TListMenuItem* item = Add();
    item->Caption = Caption;
    item->ItemObject = ItemObject;
    return item;
}

void TWexoListMenu::TListMenuItems::Clear()
{
    TList<TListMenuItem>::Clear();
    // The lines go too: with no items SetSize falls back on their number and would keep the height
    // of a full menu.
    if (FMenu)
        FMenu->FMenu_Basliklari.clear();
}

TWexoListMenu::TWexoListMenu(QWidget* AOwner)
    : QWidget(AOwner), FMenu_Ozellikleri(new TMenuSettings), FMenuItems(new TListMenuItems(this))
{
    resize(200, 36);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The page covers every pixel: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FMenu_Ozellikleri->OnSize = [this](QObject*) { Repaint(); };
}

TWexoListMenu::~TWexoListMenu()
{
    tarnSistem::FreeAndNilSafe(FMenuItems);
    tarnSistem::FreeAndNilSafe(FMenu_Ozellikleri);
}

void TWexoListMenu::Loaded()
{
    // NoDraw is cleared at the end whatever it was before, so an open BeginUpdate ends here. Items
    // are added to those present; a second call doubles them.
    NoDraw = true;
    for (const QString& line : QStringList(FMenu_Basliklari))
        FMenuItems->Add(line, nullptr);
    NoDraw = false;
    Repaint();
}

void TWexoListMenu::Repaint()
{
    // Qt merges repeated update() calls into one paint. Under NoDraw the request is dropped, and
    // EndUpdate makes up for it.
    if (!NoDraw)
        update();
}

void TWexoListMenu::SetMenu_Settings(const TMenuSettings& Value)
{
    FMenu_Ozellikleri->Assign(Value);
    Repaint();
}

void TWexoListMenu::SetMenu_Captions(const QStringList& Value)
{
    if (Value == FMenu_Basliklari)
        return;
    FMenu_Basliklari = Value;
    if (FMenuAutoSize)
        SetSize();
    Repaint();
}

void TWexoListMenu::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Repaint();
}

void TWexoListMenu::SetFont(const TFont& Value)
{
    FFont = Value;
    Repaint();
}

void TWexoListMenu::SetImages(const TImageList* Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    Repaint();
}

void TWexoListMenu::SetImageIndexStarted(int Value)
{
    if (Value == FImageIndexStarted)
        return;
    FImageIndexStarted = Value;
    Repaint();
}

void TWexoListMenu::SetSelectIndex(int Value)
{
    if (Value == FSelectIndex)
        return;
    // With 4 items, 10 becomes 3 and -5 becomes -1; an empty menu gives -1. A selection made here
    // calls neither OnMenuChaning nor OnMenuAction.
    const int n = FMenuItems->Count();
    FSelectIndex = (n == 0 || Value < 0) ? -1 : Value >= n ? n - 1 : Value;
    Repaint();
}

void TWexoListMenu::SetMenuAutoSize(bool Value)
{
    FMenuAutoSize = Value;
    if (Value) {
        SetSize();
        Repaint();
    }
}

void TWexoListMenu::EndUpdate()
{
    if (!NoDraw)
        return;
    NoDraw = false;
    Repaint();
}

int TWexoListMenu::Get_Top(int Menu_Index) const
{
    // With the defaults 36 and 3 the step is 39, so item 2 starts at 78.
    return (FMenu_Ozellikleri->ItemHeight() + FMenu_Ozellikleri->Satirlar_Arasi_Bosluk()) * Menu_Index;
}

int TWexoListMenu::Get_Bottom(int Menu_Index) const
{
    return Get_Top(Menu_Index) + FMenu_Ozellikleri->ItemHeight();
}

QRect TWexoListMenu::Get_Item_Info(int Menu_Index) const
{
    return QRect(0, Get_Top(Menu_Index), width(), FMenu_Ozellikleri->ItemHeight());
}

int TWexoListMenu::Get_Active_Index(int, int Y) const
{
    // A zero step would divide by zero: such a menu hits nothing.
    const int step = FMenu_Ozellikleri->ItemHeight() + FMenu_Ozellikleri->Satirlar_Arasi_Bosluk();
    if (step < 1)
        return -1;
    // A negative Y is taken as item 0 and then fails the test against its top. With step 39, Y 115
    // divides to item 2, whose bottom is 114, so the gap hits nothing; Y 117 is item 3.
    const int i = Y >= 1 ? Y / step : 0;
    if (i >= FMenuItems->Count())
        return -1;
    if (Y < Get_Top(i) || Y > Get_Bottom(i))
        return -1;
    return i;
}

int TWexoListMenu::Get_Button_Index(int Menu_Index, int X, int Y) const
{
    if (Menu_Index < 0 || Menu_Index >= FMenuItems->Count())
        return -1;
    const TListMenuItemButtons& buttons = FMenuItems->Get_Item(Menu_Index)->Buttons();
    const int top = Get_Top(Menu_Index);
    for (int b = 0; b < buttons.Count(); ++b) {
        // edges as the original tested them: right and bottom one past the last pixel, included
        const QRect& r = buttons[b]->Rect;
        if (r.x() <= X && X <= r.x() + r.width() && r.y() + top <= Y && Y <= r.y() + r.height() + top)
            return b;
    }
    return -1;
}

void TWexoListMenu::SetSize()
{
    // Three items at the defaults need 3 * 39 - 3 = 114, as no gap follows the last one. Before
    // the items exist, the caption lines are counted instead.
    int n = FMenuItems->Count();
    if (n == 0 && !FMenu_Basliklari.isEmpty())
        n = FMenu_Basliklari.size();
    // An empty menu would ask for a negative height.
    setFixedHeight(std::max(0, Get_Top(n) - FMenu_Ozellikleri->Satirlar_Arasi_Bosluk()));
}

void TWexoListMenu::MouseMoveTo(int X, int Y)
{
    const int old = FActiveIndex;
    FActiveIndex = Get_Active_Index(X, Y);
    if (Get_Button_Index(FActiveIndex, X, Y) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    tarnEkran::Imlec_Yenile();
    // Entering the selected item shows it in the MouseDown colours; entering another drops that
    // look. Moves within one item cost no repaint.
    if (FActiveIndex != old) {
        FActiveSelectIndex = FActiveIndex == FSelectIndex;
        Repaint();
    }
}

void TWexoListMenu::mouseMoveEvent(QMouseEvent* e)
{
    // Moves are ignored while a button is held, so the release is judged against the item that was
    // pressed.
    if (FMenuActionAktif || FMouseBasili)
        return;
    MouseMoveTo(e->position().toPoint().x(), e->position().toPoint().y());
}

void TWexoListMenu::leaveEvent(QEvent*)
{
    // Taken while the action runs as well: a dialog of the action takes the mouse away,
    // and the item is left without a hover that nothing would clear. The press's release
    // goes to the dialog then.
    FMouseBasili = false;
    FActiveSelectIndex = false;
    FActiveIndex = -1;
    Repaint();
}

void TWexoListMenu::mousePressEvent(QMouseEvent* e)
{
    // A double click off the buttons sends its own press here after OnDblClick; swallowing it
    // keeps OnMenuAction from running a second time.
    if (FDblClicked) {
        FMouseBasili = false;
        FDblClicked = false;
        return;
    }
    if (FMenuActionAktif)
        return;
    // A press in a gap or below the items chooses nothing (owners take no -1).
    if (FActiveIndex < 0)
        return;
    const QPoint p = e->position().toPoint();
    // With the flag off, a press on an item button leaves the selection alone and waits for the
    // release.
    if (Get_Button_Index(FActiveIndex, p.x(), p.y()) >= 0 && !FMenu_Ozellikleri->CallMenuActionBeforeImageButtonClick)
        return;
    SelectionSteps();
}

void TWexoListMenu::SelectionSteps()
{
    // Nothing has changed yet, so a veto needs no undoing. Pressing the item already selected
    // skips the question but still runs the action.
    if (OnMenuChaning && FActiveIndex != FSelectIndex) {
        bool change = true;
        OnMenuChaning(this, FActiveIndex, change);
        if (!change)
            return;
    }
    FMouseBasili = true;
    FSelectIndex = FActiveIndex;
    FActiveSelectIndex = true;
    Repaint();
    if (OnMenuAction) {
        // Shuts out moves and presses while the action runs, for instance in a dialog's event
        // loop. It must be cleared on an exception as well, or the menu would stay deaf.
        FMenuActionAktif = true;
        try {
            OnMenuAction(this, FSelectIndex);
        } catch (...) {
            FMenuActionAktif = false;
            throw;
        }
        FMenuActionAktif = false;
    }
}

void TWexoListMenu::mouseReleaseEvent(QMouseEvent* e)
{
    FMouseBasili = false;
    const QPoint p = e->position().toPoint();
    // rect().right() is width - 1, so a release at x equal to the width still counts as inside.
    if (p.x() < rect().left() || p.x() > rect().right() + 1)
        FActiveSelectIndex = false;
    else {
        const int b = Get_Button_Index(FActiveIndex, p.x(), p.y());
        if (b >= 0) {
            TListMenuItemButton* button = FMenuItems->Get_Item(FActiveIndex)->Buttons()[b];
            // Status flips before OnClick, so the handler reads the new state.
            button->Status = button->Status == mibsPressed ? mibsNone : mibsPressed;
            if (button->OnClick)
                button->OnClick(this, FActiveIndex, b);
            tarnEkran::Normal_Imlec();
        }
    }
    Repaint();
}

void TWexoListMenu::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (Get_Button_Index(FActiveIndex, p.x(), p.y()) < 0) {
        FDblClicked = true;
        if (OnDblClick)
            OnDblClick(this);
    }
    // The press that comes with the double click.
    mousePressEvent(e);
}

void TWexoListMenu::PaintItem(QPainter& Row, int Index, int Width) const
{
    const TMenuSettings& s = *FMenu_Ozellikleri;
    const TListMenuItem* item = FMenuItems->Get_Item(Index);
    const int h = s.ItemHeight();
    TColor from, to;
    const TFont* font = &FFont;
    // Selection outranks hover, and it alone switches to SelectedFont.
    if (Index == FSelectIndex) {
        font = &s.SelectedFont;
        from = FActiveSelectIndex ? s.Begin_MouseDown_Color() : s.Begin_Selected_Color();
        to = FActiveSelectIndex ? s.End_MouseDown_Color() : s.End_Selected_Color();
    } else if (Index == FActiveIndex) {
        from = s.Begin_MouseEnter_Color();
        to = s.End_MouseEnter_Color();
    } else {
        from = s.Begin_Default_Color();
        to = s.End_Default_Color();
    }
    tarnGradient::GradientDraw(Row, QRect(0, 0, Width, h), from, to, s.DrawType());
    Row.setPen(QPen(ColorToQColor(s.PenColor()), 1));
    Row.setBrush(Qt::NoBrush);
    Row.drawRect(0, 0, Width - 1, h - 1);

    int m = 0, w = 0;
    if (FImages) {
        if (item->ImageIndex > -1) {
            // An index past the end falls back to the last image: start 5 plus image 4 in a list
            // of 8 gives 9, then 7. An empty list gives -1.
            int j = FImageIndexStarted + item->ImageIndex;
            if (j >= FImages->Count())
                j = FImages->Count() - 1;
            const int mm = j < 0 ? 0 : (h - FImages->Height) / 2;
            FImages->Draw(Row, mm, mm, j);
            m = (h - FImages->Height) / 2;
            w = FImages->Width;
        }
        for (const TListMenuItemButton* b : item->Buttons())
            FImages->Draw(Row, b->Rect.x(), b->Rect.y(), b->Status == mibsPressed ? b->DownImageIndex : b->UpImageIndex);
    }
    Row.setFont(font->ToQFont());
    Row.setPen(ColorToQColor(font->Color));
    const QFontMetrics fm(Row.font());
    const QString text = tarnStr::Trim(item->Caption);
    const int th = fm.height();
    // In a 36-high item a 16 by 16 image sits at 10, so the caption starts at 10 + 16 + 8 = 34;
    // without an image it starts at 8.
    const int left = m + w + 8;
    const int top = h / 2 - th / 2;
    Row.drawText(QRect(left, top, fm.horizontalAdvance(text) + 1, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                 text);
}

QImage TWexoListMenu::PaintPage() const
{
    QImage page(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    page.fill(ColorToQColor(FColor));
    const int h = FMenu_Ozellikleri->ItemHeight();
    if (h > 0) {
        QImage row(page.width(), h, QImage::Format_RGB32);
        row.fill(ColorToQColor(FColor));
        QPainter pagePainter(&page);
        for (int i = 0; i < FMenuItems->Count(); ++i) {
            {
                // The inner block ends this painter before the row is copied to the page. One row
                // image serves each item in turn.
                QPainter rowPainter(&row);
                PaintItem(rowPainter, i, row.width());
            }
            pagePainter.drawImage(0, Get_Top(i), row);
        }
    }
    return page;
}

void TWexoListMenu::paintEvent(QPaintEvent*)
{
    if (NoDraw)
        return;
    QPainter p(this);
    p.drawImage(0, 0, PaintPage());
}
