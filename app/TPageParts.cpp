/*
 * Builds ready-made controls for the pages: grids, trees, headers, captioned panels and a search
 * box with its popup. Each builder makes the control under the given Parent, which then owns it by
 * the Qt rule, sets its object name and returns it with its looks already set. Nothing is kept
 * between calls, so the order of calls is free, except that the popup needs its search box first.
 * Grid widths are fitted in one place, called directly or by an event filter on each resize.
 */
#include "app/TPageParts.h"

#include "controls/TGradPanel.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TTarnGrid* TPageParts::Make_Grid(QWidget* Parent, const char* Name, const QStringList& Captions, int Width)
{
    auto* g = new TTarnGrid(Parent);
    g->setObjectName(QLatin1String(Name));
    g->SetRowCount(2);
    g->Loaded();
    bool first = true;
    for (const QString& c : Captions) {
        g->AddCol(first, c, 0xFFFFFF, Width, talLeftCenter, false, nullptr);
        first = false;
    }
    g->GridCaptions().RowCaptions().SetSeperator(u'|');
    qsizetype lines = 1;
    // The caption with the most "|" sets the row height for the whole grid. "Name|Number" holds
    // one separator and so gives 2 lines; with a font 16 pixels high the row becomes 2 * 16 + 8 =
    // 40 pixels. Captions of a single line leave the grid's own height as it is.
    for (const QString& c : Captions)
        lines = std::max(lines, c.count(u'|') + 1);
    if (lines > 1)
        g->GridCaptions().RowCaptions().SetHeight(
            int(lines) * QFontMetrics(g->GridCaptions().RowCaptions().Font().ToQFont()).height() + 8);
    g->SetRowSelectColors(rscDefault);
    return g;
}

namespace {

// Refits the columns of the grid it is installed on at each resize. It may be installed only on a
// TTarnGrid, since the watched object is cast without a check.
class TCaptionKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Resize)
            return false;
        TPageParts::Fit_Columns(static_cast<TTarnGrid*>(Watched));
        // False lets the grid go on to handle the resize itself; true would swallow the event.
        return false;
    }
};

} // namespace

void TPageParts::Fit_Columns(TTarnGrid* g)
{
    // Both steps run inside one update bracket. The captions are fitted after the widths are
    // spread, so that the spreading can't cut a caption again.
    g->BeginUpdate(false);
    g->Apply_Resize(false);
    g->Fit_Captions();
    g->EndUpdate(false);
}

// The filter is a child of the grid and is deleted with it. Call this once per grid, as each call
// installs one more filter.
void TPageParts::Keep_Captions_Whole(TTarnGrid* Grid) { Grid->installEventFilter(new TCaptionKeeper(Grid)); }

TTarnTreeView* TPageParts::Make_Tree(QWidget* Parent, const char* Name, const TImageList* Images)
{
    auto* t = new TTarnTreeView(Parent);
    t->setObjectName(QLatin1String(Name));
    t->SetImages(Images);
    t->DragMode = dmAutomatic;
    t->Loaded();
    return t;
}

TGradPanel* TPageParts::Make_Header(QWidget* Parent, const char* Name, const QString& Caption, TColor End_Color)
{
    auto* h = new TGradPanel(Parent);
    h->setObjectName(QLatin1String(Name));
    h->SetCaption(Caption);
    h->SetBeginColor(0xFFFFFF);
    h->SetEndColor(End_Color);
    h->SetGradientStyle(gsHorizontal);
    h->SetAlignment(taLeftJustify);
    TFont f = h->Font();
    // Bold is added to the styles the font already has.
    f.Style |= fsBold;
    h->SetFont(f);
    h->setFixedHeight(26);
    return h;
}

QToolButton* TPageParts::Make_Header_Button(QWidget* Parent, const char* Name, const QString& Hint)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(22, 22);
    return b;
}

QWidget* TPageParts::Captioned(QWidget* Parent, const char* Name, const QString& Caption, QWidget* Inside)
{
    auto* p = new QWidget(Parent);
    p->setObjectName(QLatin1String(Name));
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* head = new QLabel(Caption, p);
    head->setObjectName(QLatin1String(Name) + QStringLiteral("_Header"));
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    head->setContentsMargins(6, 3, 6, 3);
    l->addWidget(head);
    Inside->setParent(p);
    // The stretch of 1 gives Inside all the height the caption line leaves free.
    l->addWidget(Inside, 1);
    return p;
}

TTarnSearchBox* TPageParts::Make_Search_Box(QWidget* Parent)
{
    auto* box = new TTarnSearchBox(Parent);
    box->setObjectName(QStringLiteral("Edit_SearchBox"));
    box->SetSearchInterval(100);
    box->setFixedWidth(260);
    box->SearchPopup_Width = 640;
    box->SearchPopup_Height = 320;
    return box;
}

// Popup, List and Count are set for the caller; the last two are children of Popup and go when it
// goes.
void TPageParts::Make_Search_Popup(QWidget* Parent, TTarnSearchBox* Box, TTarnPopupControl*& Popup, QListWidget*& List,
                                   QLabel*& Count)
{
    Popup = new TTarnPopupControl(Parent);
    Popup->setObjectName(QStringLiteral("IPopup_Search"));
    auto* results = new QVBoxLayout(Popup);
    results->setContentsMargins(1, 1, 1, 1);
    results->setSpacing(0);
    List = new QListWidget(Popup);
    List->setObjectName(QStringLiteral("ListBox_Search"));
    List->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Count = new QLabel(QStringLiteral("Arama Sonuçları"), Popup);
    Count->setObjectName(QStringLiteral("Label_Finded_Count"));
    results->addWidget(List, 1);
    results->addWidget(Count);
    Popup->hide();
    Box->SetSearchDropDownMenu(Popup);
}
