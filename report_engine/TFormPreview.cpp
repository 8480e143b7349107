/*
 * Draws pages of a report into an image and shows them in a modal window with zoom and page
 * navigation. Preview() opens the window, SetReportControl ties report control and preview widget
 * to each other, and the first show event applies 100 percent and draws page 0. From then on a
 * zoom change goes from the window through the report control to the widget, so both hold the same
 * zoom, while page steps go straight to the widget. The page size must be set before a page is
 * drawn, and a flag shared by the preview widgets keeps drawings from nesting.
 */
#include "report_engine/TFormPreview.h"

#include "controls/TGradPanel.h"
#include "controls/TMyComboBox.h"
#include "controls/TTarnScrollBox.h"
#include "core/TModalRunner.h"
#include "core/TTarnDialog.h"
#include "core/tarnEkran.h"
#include "core/tarnStr.h"
#include "report_engine/TPrinterReportControl.h"
#include "report_engine/TRptCanvas.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Down while a preview page is drawing.
bool& Draw_Flag()
{
    // Starts true, so the first request gets through. Being static, it is one flag for the preview
    // widgets together, not one for each.
    static bool flag = true;
    return flag;
}

} // namespace

QString Page_List_Text(const QString& Page_Name, int Page_Number)
{
    // The folded copy serves the comparison alone; the result keeps the name as it was given, so
    // "Sayfa No" with number 3 becomes "Sayfa No - 3".
    if (tarnStr::Kucuk_Harfe_Cevir(tarnStr::Bosluk_At(Page_Name)) == QStringLiteral("sayfano"))
        return Page_Name + QStringLiteral(" - ") + QString::number(Page_Number);
    return Page_Name;
}

// --- the report control's side

void TPrinterReportControl::Set_Zoom(int Value)
{
    // Apply_Zoom comes here on window resizes too; leaving on an unchanged value spares the page a
    // redraw.
    if (Value == FZoom)
        return;
    FZoom = Value;
    if (FPreview)
        FPreview->Set_Zoom(Value);
}

// Links both directions: the control keeps the widget, and the widget gets the control, its zoom
// and the page size in screen pixels. Null just drops the link, which is what the widget's
// destructor needs, as the widget must not be used any more by then.
void TPrinterReportControl::Set_PreviewCtrl(TPrinterReportPreview* Value)
{
    FPreview = Value;
    if (!Value)
        return;
    Value->Set_RptControl(this);
    Value->Set_Zoom(FZoom);
    Value->SetSize(Inch_To_Pixel(orHorizontal, dvScreen, PageConf().Width()),
                   Inch_To_Pixel(orVertical, dvScreen, PageConf().Length()));
}

void TPrinterReportControl::Preview()
{
    OldSettings = {-1, -1, -1, -1};
    // The cast gives null when the parent is not a widget; the window then has no owner.
    auto* owner = qobject_cast<QWidget*>(parent());
    auto* form = new TFormPreview(owner);
    form->SetReportControl(this);
    TModalRunner::Execute(*form);
    // When the window is destroyed its preview widget goes with it, and that destructor clears
    // this control's pointer to it.
    tarnEkran::Form_Free(form);
}

// --- the preview control

TPrinterReportPreview::TPrinterReportPreview(QWidget* AOwner) : QWidget(AOwner) {}

TPrinterReportPreview::~TPrinterReportPreview()
{
    // Unlinks only if the control still points here, so a preview attached later keeps its link.
    // The control is read through the pointer, so it must outlive this widget.
    if (FRptControl && FRptControl->PreviewCtrl() == this)
        FRptControl->Set_PreviewCtrl(nullptr);
}

int TPrinterReportPreview::Margin() const
{
    // This is the sum for two opposite sides; SetSize puts half of it left of and above the page,
    // 9 of 18 pixels.
    return MM_To_Pixel(orHorizontal, dvScreen, 5);
}

int TPrinterReportPreview::Calc_Zoom(int Value) const
{
    // nearbyint follows the current rounding mode, by default halves to the even number: at 25
    // percent 18 gives 4.5 and so 4, at 75 percent it gives 13.5 and so 14.
    return int(std::nearbyint(FZoom / 100.0 * Value));
}

void TPrinterReportPreview::SetSize(int W, int L)
{
    FPageWidthPX = W;
    FPageLenghtPX = L;
    // This is the widget's size at 100 percent, whatever FZoom holds; Set_Zoom applies the factor
    // when the zoom changes.
    resize(Margin() + W, Margin() + L);
    FPageLeftMarginPX = FPageTopMarginPX = Margin() / 2;
    SetDrawSize();
}

void TPrinterReportPreview::SetDrawSize()
{
    // After a draw below 100 percent FGraphPage is the shrunken copy, so its size differs here and
    // a full-size image is made again. At least one pixel each way is needed because QPainter
    // cannot paint on a null image. A new image has undefined contents until DrawPage fills it.
    if (FGraphPage.width() != FPageWidthPX || FGraphPage.height() != FPageLenghtPX)
        FGraphPage = QImage(std::max(FPageWidthPX, 1), std::max(FPageLenghtPX, 1), QImage::Format_RGB32);
    // The page is drawn at the screen's resolution whatever the display's pixel ratio.
    const int dpm = int(std::lround(TDeviceResolution::Screen().DpiX / 0.0254));
    // QPainter takes the size of fonts given in points from these values; 96 dots per inch become
    // 96 / 0.0254, rounded to 3780.
    FGraphPage.setDotsPerMeterX(dpm);
    FGraphPage.setDotsPerMeterY(int(std::lround(TDeviceResolution::Screen().DpiY / 0.0254)));
    FGraphPage.setDevicePixelRatio(1);
}

void TPrinterReportPreview::Set_Zoom(int Value)
{
    if (Value == FZoom)
        return;
    FZoom = Value;
    resize(Calc_Zoom(Margin() + FPageWidthPX), Calc_Zoom(Margin() + FPageLenghtPX));
    // The image still has the old scale, so paintEvent has to leave it alone until DrawPage has
    // made a new one. Before the first page is drawn FDrawPage is -1 and there is nothing to
    // redraw.
    FDraw = false;
    if (FDrawPage >= 0)
        DrawPage(FDrawPage);
}

void TPrinterReportPreview::Set_ShadowSize(int Value)
{
    if (Value == FShadowSize)
        return;
    FShadowSize = Value;
    update();
}

void TPrinterReportPreview::Set_ShadowPenColor(TColor Value)
{
    if (Value == FShadowPenColor)
        return;
    FShadowPenColor = Value;
    update();
}

bool TPrinterReportPreview::FirstPage()
{
    if (!FRptControl || FRptControl->Lines.PageCount() == 0)
        return false;
    // True is returned even if page 0 is already active; the redraw is skipped, but Navigate still
    // scrolls to its top.
    if (FDrawPage != 0)
        DrawPage(0);
    return true;
}

bool TPrinterReportPreview::LastPage()
{
    if (!FRptControl || FRptControl->Lines.PageCount() == 0)
        return false;
    const TPageIndex last = FRptControl->Lines.PageCount() - 1;
    if (FDrawPage != last)
        DrawPage(last);
    return true;
}

bool TPrinterReportPreview::NextPage()
{
    // With no page drawn yet FDrawPage is -1, so the step leads to page 0 if there is one. On the
    // last page the result is false, and Navigate then leaves the scroll position as it is.
    if (!FRptControl || FDrawPage + 1 >= FRptControl->Lines.PageCount())
        return false;
    DrawPage(FDrawPage + 1);
    return true;
}

bool TPrinterReportPreview::PriorPage()
{
    // Covers both the first page and the state before a page was drawn (-1).
    if (!FRptControl || FDrawPage <= 0)
        return false;
    DrawPage(FDrawPage - 1);
    return true;
}

// Page_No is 0-based and is passed on unchecked; callers keep it below the page count.
void TPrinterReportPreview::DrawPage(TPageIndex Page_No)
{
    if (!Draw_Flag() || !FRptControl)
        return;
    // The destructor raises the flag on every way out, an exception from the report's drawing
    // included. Otherwise later requests would be dropped for as long as the program runs.
    struct TRaise {
        ~TRaise() { Draw_Flag() = true; }
    } raise;
    Draw_Flag() = false;
    // Must come before the fill: it brings back the full-size image if the last draw left a
    // shrunken one.
    SetDrawSize();
    FGraphPage.fill(Qt::white);
    FDrawPage = Page_No;
    {
        // The inner block ends the painter before the image is replaced below; an image must not
        // be exchanged while a painter is active on it.
        QPainter painter(&FGraphPage);
        TRptPainterCanvas canvas(painter);
        FRptControl->DrawPage(Page_No, canvas, dvScreen);
    }
    // Below 100 percent the page is shrunk once here with smooth filtering, and paintEvent draws
    // it pixel for pixel: at 50 percent a width of 794 becomes 397. Above 100 the image stays full
    // size and is stretched when painted.
    if (FZoom < 100) {
        const QImage small = FGraphPage.scaled(Calc_Zoom(FGraphPage.width()), Calc_Zoom(FGraphPage.height()),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FGraphPage = small;
    }
    FDraw = true;
    update();
}

void TPrinterReportPreview::paintEvent(QPaintEvent*)
{
    if (!FDraw)
        return;
    QPainter p(this);
    const int s = FShadowSize, w = width(), h = height();
    const QColor shadow = ColorToQColor(FShadowPenColor);
    // A QRect made from two points includes both. With shadow 2, width 100 and height 200 the
    // bottom strip covers x 2 to 97 and y 198 to 199, the right one x 98 to 99 and y 2 to 199.
    p.fillRect(QRect(QPoint(s, h - s), QPoint(w - s - 1, h - 1)), shadow);
    p.fillRect(QRect(QPoint(w - s, s), QPoint(w - 1, h - 1)), shadow);
    p.setPen(shadow);
    p.setBrush(Qt::white);
    // drawRect's outline reaches one pixel beyond the given width and height, so in the same
    // example the page covers x 0 to 97 and meets the shadow at 98.
    p.drawRect(QRect(0, 0, w - s - 1, h - s - 1));
    // Up to 100 percent the image already has its final size and only its offset is scaled. Above
    // that it is stretched over the widget less the shadow and the unscaled margins: width 1624,
    // shadow 2 and margin 9 give x 9 to 1612.
    if (FZoom <= 100)
        p.drawImage(QPoint(Calc_Zoom(FPageLeftMarginPX), Calc_Zoom(FPageTopMarginPX)), FGraphPage);
    else
        p.drawImage(QRect(QPoint(FPageLeftMarginPX, FPageTopMarginPX),
                          QPoint(w - s - FPageLeftMarginPX - 1, h - s - FPageTopMarginPX - 1)),
                    FGraphPage);
}

void TPrinterReportPreview::mouseReleaseEvent(QMouseEvent* Event)
{
    QWidget::mouseReleaseEvent(Event);
    if (OnClick)
        OnClick(this);
}

// --- the window

namespace {

QToolButton* Glyph_Button(QWidget* Parent, const QString& Caption, QStyle::StandardPixmap Glyph)
{
    auto* b = new QToolButton(Parent);
    b->setText(Caption);
    b->setIcon(Parent->style()->standardIcon(Glyph));
    b->setToolButtonStyle(Caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    b->setMinimumHeight(28);
    return b;
}

} // namespace

TFormPreview::TFormPreview(QWidget* AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Rapor Önizleme"));
    setMinimumWidth(650);
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Button = new TGradPanel(this);
    Panel_Button->setFixedHeight(40);
    auto* top = new QHBoxLayout(Panel_Button);
    top->setContentsMargins(6, 5, 6, 5);
    BtnYaziciAyarlari = Glyph_Button(Panel_Button, QStringLiteral("Yazdırma Ayarları"), QStyle::SP_FileDialogDetailedView);
    BtnYazdir = Glyph_Button(Panel_Button, QStringLiteral("Yazdır"), QStyle::SP_DialogSaveButton);
    Panel_Kapat = new QWidget(Panel_Button);
    auto* kapat = new QHBoxLayout(Panel_Kapat);
    kapat->setContentsMargins(0, 0, 0, 0);
    BtnKapat = Glyph_Button(Panel_Kapat, QStringLiteral("Çıkış  "), QStyle::SP_DialogCloseButton);
    kapat->addWidget(BtnKapat);
    top->addWidget(BtnYaziciAyarlari);
    top->addWidget(BtnYazdir);
    top->addStretch();
    top->addWidget(Panel_Kapat);
    layout->addWidget(Panel_Button);

    ScrollBox = new TTarnScrollBox(this);
    ScrollBox->setAutoFillBackground(true);
    QPalette pal = ScrollBox->palette();
    pal.setColor(QPalette::Window, ColorToQColor(15921906));
    ScrollBox->setPalette(pal);
    ScrollBox->viewport()->setAutoFillBackground(true);
    ScrollBox->viewport()->setPalette(pal);
    // With automatic resizing off, Place_Page decides the size of the holder and with it how far
    // the bars scroll.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    FPageHolder = new QWidget;
    FPageHolder->setAutoFillBackground(true);
    FPageHolder->setPalette(pal);
    RptPreview = new TPrinterReportPreview(FPageHolder);
    RptPreview->Set_ShadowPenColor(6118749);
    ScrollBox->setWidget(FPageHolder);
    layout->addWidget(ScrollBox, 1);

    auto* bottom = new TGradPanel(this);
    bottom->setFixedHeight(36);
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(6, 4, 6, 4);
    TrackBar1 = new QSlider(Qt::Horizontal, bottom);
    // The positions 0 to 15 match the sixteen entries of Combo_Zoom: position i stands for (i + 1)
    // * 25 percent, so 3 is 100. The slider is hidden but holds the value Apply_Zoom reads; range
    // and list must change together.
    TrackBar1->setRange(0, 15);
    TrackBar1->setValue(3);
    TrackBar1->setVisible(false);
    Combo_Zoom = new TWexoComboBox(bottom);
    Combo_Zoom->SetReadOnly(true);
    for (int z = 25; z <= 400; z += 25)
        Combo_Zoom->addItem(QStringLiteral("%") + QString::number(z));
    Combo_Zoom->setCurrentIndex(3);
    Edit_Sayfa = new QLineEdit(QStringLiteral("0/0"), bottom);
    Edit_Sayfa->setReadOnly(true);
    Edit_Sayfa->setFixedWidth(90);
    BtnFirst = Glyph_Button(bottom, QString(), QStyle::SP_MediaSkipBackward);
    BtnPrior = Glyph_Button(bottom, QString(), QStyle::SP_MediaSeekBackward);
    BtnNext = Glyph_Button(bottom, QString(), QStyle::SP_MediaSeekForward);
    BtnLast = Glyph_Button(bottom, QString(), QStyle::SP_MediaSkipForward);
    BtnFirst->setToolTip(QStringLiteral("   İlk Sayfa   "));
    BtnPrior->setToolTip(QStringLiteral("   Önceki Sayfa   "));
    BtnNext->setToolTip(QStringLiteral("   Sonraki Sayfa   "));
    BtnLast->setToolTip(QStringLiteral("   Son Sayfa   "));
    Combo_Page = new TWexoComboBox(bottom);
    Combo_Page->setMaxVisibleItems(40);
    Combo_Page->setMinimumWidth(160);
    bar->addWidget(TrackBar1);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), bottom));
    bar->addWidget(Combo_Zoom);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Sayfa"), bottom));
    bar->addWidget(Edit_Sayfa);
    bar->addWidget(BtnFirst);
    bar->addWidget(BtnPrior);
    bar->addWidget(BtnNext);
    bar->addWidget(BtnLast);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Sayfa"), bottom));
    bar->addWidget(Combo_Page);
    bar->addStretch();
    layout->addWidget(bottom);

    // Connected after the start values are set, so construction applies no zoom. FChanging
    // silences the slider's handler while its value is copied, else the zoom would be applied
    // twice. The slider must be set first because Apply_Zoom reads it.
    connect(Combo_Zoom, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int Index) {
        if (FChanging)
            return;
        FChanging = true;
        TrackBar1->setValue(Index);
        FChanging = false;
        Apply_Zoom();
    });
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int Value) {
        if (FChanging)
            return;
        FChanging = true;
        Combo_Zoom->setCurrentIndex(Value);
        FChanging = false;
        Apply_Zoom();
    });
    // activated comes from a choice by the user, not from setCurrentIndex, so Show_Page_Number can
    // move the list without causing another draw. The item data counts from 1 and DrawPage from 0.
    connect(Combo_Page, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        RptPreview->DrawPage(Combo_Page->itemData(Index).toInt() - 1);
        ScrollBox->verticalScrollBar()->setValue(0);
        Show_Page_Number();
    });
    connect(BtnFirst, &QToolButton::clicked, this, [this] { Navigate(&TPrinterReportPreview::FirstPage); });
    connect(BtnPrior, &QToolButton::clicked, this, [this] { Navigate(&TPrinterReportPreview::PriorPage); });
    connect(BtnNext, &QToolButton::clicked, this, [this] { Navigate(&TPrinterReportPreview::NextPage); });
    connect(BtnLast, &QToolButton::clicked, this, [this] { Navigate(&TPrinterReportPreview::LastPage); });
    connect(BtnYazdir, &QToolButton::clicked, this, [this] {
        Panel_Button->setEnabled(false);
        tarnEkran::Kum_Saati();
        // Gives back the buttons, the cursor and the focus even if Print raises.
        struct TBack {
            TFormPreview* F;
            ~TBack()
            {
                F->Panel_Button->setEnabled(true);
                tarnEkran::Normal_Imlec();
                F->ScrollBox->setFocus();
            }
        } back{this};
        if (RptControl)
            RptControl->Print();
    });
    connect(BtnYaziciAyarlari, &QToolButton::clicked, this, [this] {
        if (RptControl)
            RptControl->Printing_Settings(true, nullptr);
        ScrollBox->setFocus();
    });
    connect(BtnKapat, &QToolButton::clicked, this, [this] { close(); });
    RptPreview->OnClick = [this](QObject*) { ScrollBox->setFocus(); };
    // Filtering at the application lets the window see keys before the focused child does;
    // eventFilter therefore has to sort out events of other windows.
    qApp->installEventFilter(this);
}

TFormPreview::~TFormPreview()
{
    qApp->removeEventFilter(this);
}

// Call it before the window is shown: the first show event draws the page and fills the page list
// from this control.
void TFormPreview::SetReportControl(TPrinterReportControl* PrinterRptControl)
{
    RptControl = PrinterRptControl;
    if (RptControl)
        RptControl->Set_PreviewCtrl(RptPreview);
}

void TFormPreview::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Show events can come again, after hiding for instance; the zoom, page and list set up here
    // must then stay as they are.
    if (FShown)
        return;
    FShown = true;
    // Keeps both zoom handlers quiet, so the one call of Apply_Zoom below does the work. It also
    // brings a zoom the control kept from an earlier preview back to 100.
    FChanging = true;
    Combo_Zoom->setCurrentIndex(3);
    TrackBar1->setValue(3);
    FChanging = false;
    Apply_Zoom();
    RptPreview->FirstPage();
    Combo_Page->clear();
    if (RptControl)
        for (int i = 0; i < RptControl->Lines.PageCount(); ++i)
            Combo_Page->addItem(Page_List_Text(RptControl->Lines.Get_Pages(i).Page_Name, i + 1), i + 1);
    Combo_Page->setCurrentIndex(Combo_Page->count() > 0 ? 0 : -1);
    Show_Page_Number();
}

void TFormPreview::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // Resizes before the first show are ignored, as the page is not set up yet. Later ones leave
    // the zoom unchanged, so they just centre the page anew and scroll to the top.
    if (FShown)
        Apply_Zoom();
}

void TFormPreview::Apply_Zoom()
{
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    // Slider 0 gives 25 percent, 7 gives 200 and 15 gives 400. Place_Page must follow, since it
    // works with the size the widget gets here.
    if (RptControl)
        RptControl->Set_Zoom((TrackBar1->value() + 1) * 25);
    Place_Page();
    Show_Page_Number();
}

void TFormPreview::Place_Page()
{
    const QSize box = ScrollBox->viewport()->size();
    // In a viewport 1000 wide a page of 812 lands at 188 / 2 - 9 = 85; a page as wide as the
    // viewport or wider gives -9, which is raised to 0.
    int left = box.width() > RptPreview->width() ? (box.width() - RptPreview->width()) / 2 - 9 : -9;
    left = std::max(left, 0);
    // At least 40 pixels stay free above the page, and the 80 added to the holder's height keep as
    // many below. A viewport 700 high and a page of 1141 give top 40 and a holder height of 1221.
    const int top = (box.height() > RptPreview->height() ? (box.height() - RptPreview->height()) / 2 : 0) + 40;
    RptPreview->move(left, top);
    // the holder is the scroll range: at least the box, and never short of the page
    FPageHolder->resize(std::max(box.width(), left + RptPreview->width()),
                        std::max({box.height(), top + RptPreview->height(), RptPreview->height() + 80}));
}

void TFormPreview::Navigate(bool (TPrinterReportPreview::*Step)())
{
    // Waiting events, paints included, are handled first, so the previous page can appear before
    // the next is drawn. A key or wheel event among them may run a Navigate of its own here.
    QCoreApplication::processEvents();
    if ((RptPreview->*Step)())
        ScrollBox->verticalScrollBar()->setValue(0);
    Show_Page_Number();
}

void TFormPreview::Show_Page_Number()
{
    const int count = RptControl ? RptControl->Lines.PageCount() : 0;
    // The count comes first: "12/3" is page 3 of 12, and "12/0" means none is drawn yet.
    Edit_Sayfa->setText(QString::number(count) + QLatin1Char('/') + QString::number(RptPreview->ActivePage() + 1));
    const int item = Combo_Page->findData(RptPreview->ActivePage() + 1);
    if (item >= 0)
        Combo_Page->setCurrentIndex(item);
    ScrollBox->setFocus();
}

void TFormPreview::Scroll_Up()
{
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    // A step is 20 pixels. From 21 the bar goes to 1; from 20 or less the page before is opened,
    // at its bottom so that reading goes on upwards, except for the first page, which opens at its
    // top.
    if (bar->value() - 20 < 1) {
        Navigate(&TPrinterReportPreview::PriorPage);
        if (RptPreview->ActivePage() > 0)
            bar->setValue(bar->maximum());
    } else
        bar->setValue(bar->value() - 20);
}

void TFormPreview::Scroll_Down()
{
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    // Also true when the page fits and the bar has no range, so each step then turns a page.
    // Otherwise the bar limits the last step itself: 990 of 1000 goes to 1000, and the next step
    // turns the page.
    if (bar->maximum() <= bar->value()) {
        Navigate(&TPrinterReportPreview::NextPage);
        if (RptControl && RptPreview->ActivePage() < RptControl->Lines.PageCount() - 1)
            bar->setValue(0);
    } else
        bar->setValue(bar->value() + 20);
}

void TFormPreview::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    switch (Key) {
    case Qt::Key_Escape: TTarnDialog::Form_Kapat(this, 27); break;
    case Qt::Key_Up: Scroll_Up(); break;
    case Qt::Key_Down: Scroll_Down(); break;
    case Qt::Key_PageUp: Navigate(&TPrinterReportPreview::PriorPage); break;
    case Qt::Key_PageDown: Navigate(&TPrinterReportPreview::NextPage); break;
    case Qt::Key_End:
        if (Modifiers & Qt::ControlModifier)
            Navigate(&TPrinterReportPreview::LastPage);
        break;
    case Qt::Key_Home:
        if (Modifiers & Qt::ControlModifier)
            Navigate(&TPrinterReportPreview::FirstPage);
        break;
    }
}

bool TFormPreview::eventFilter(QObject* Watched, QEvent* Event)
{
    // The wheel event is consumed, even with no vertical movement, so the scroll box does not
    // scroll a second time by itself.
    if (Event->type() == QEvent::Wheel && (Watched == ScrollBox->viewport() || Watched == RptPreview
                                           || Watched == FPageHolder)) {
        const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        if (delta > 0)
            Scroll_Up();
        else if (delta < 0)
            Scroll_Down();
        return true;
    }
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    auto* w = qobject_cast<QWidget*>(Watched);
    // Keys for other windows pass through, among them the open list of a combo box, which is a
    // window of its own and keeps its arrow keys. The same key press also arrives for a QWindow,
    // which is no QWidget, and is let through here.
    if (!w || w->window() != this || !isVisible())
        return QDialog::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        FormKeyDown(key->key(), key->modifiers());
        return true;
    case Qt::Key_End:
    case Qt::Key_Home:
        // Without Ctrl, End and Home go on to the focused widget.
        if (key->modifiers() & Qt::ControlModifier) {
            FormKeyDown(key->key(), key->modifiers());
            return true;
        }
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormPreview::done(int Result)
{
    // Closing by button, Escape or title bar ends here, since QDialog turns a close into a reject.
    // The control is reset before QDialog::done hides the window and lets the modal run end.
    if (RptControl) {
        RptControl->OldSettings = {-1, -1, -1, -1};
        RptControl->Lines.Clear();
    }
    QDialog::done(Result);
}
