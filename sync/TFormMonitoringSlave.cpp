/*
 * Builds two frameless full-screen windows on a shared base that tracks whether a display is in
 * use, apart from whether it is visible. TFormMonitoringSlave arranges its picture and text with a
 * splitter and layouts. TFormMonitoringDoorZones places its labels by hand, so Layout_Screen has
 * to run again after a size or text change; resizeEvent covers the size. Key presses end in
 * Close_By_Key, which the person display allows only on a computer with fewer than two monitors.
 */
#include "sync/TFormMonitoringSlave.h"

#include "core/TTarnDialog.h"
#include "platform/TScreens.h"

#include <QGridLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QLabel* Make_Label(QWidget* Parent, const char* Name, const QString& Text, const QColor& Colour, int Pixels,
                   bool Bold)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    QFont f(QStringLiteral("Tahoma"));
    // A pixel size keeps the text the same height whatever the font resolution of the screen.
    f.setPixelSize(Pixels);
    f.setBold(Bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Colour);
    l->setPalette(p);
    return l;
}

void Paint_Background(QWidget* w, const QColor& Colour)
{
    // A child widget does not fill its own background by default, so without this the palette
    // colour would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Colour);
    w->setPalette(p);
}

// A red diagonal cross.
class TCrossShape : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 0, 0), width() / 8.0, Qt::SolidLine, Qt::RoundCap));
        // The margin matches the pen width, which leaves room for the round line ends. At 240
        // pixels the pen is 30 wide and the first line runs from (30, 30) to (210, 210), its ends
        // reaching 15 pixels further.
        const int m = width() / 8;
        p.drawLine(m, m, width() - m, height() - m);
        p.drawLine(width() - m, m, m, height() - m);
    }
};

} // namespace

// Qt::Window makes this a top-level window even when a parent is given; the parent then only owns
// it.
TMonitoringScreen::TMonitoringScreen(QWidget* Parent) : QWidget(Parent, Qt::Window | Qt::FramelessWindowHint) {}

void TMonitoringScreen::Show_Screen()
{
    // Kept apart from visibility, so that Is_Active still answers true after Hide_Screen(false) on
    // a single monitor.
    FActive = true;
    show();
}

void TMonitoringScreen::Hide_Screen(bool Clear_Active)
{
    hide();
    if (Clear_Active || TScreens::Count() >= 2)
        FActive = false;
}

void TMonitoringScreen::Close_By_Key()
{
    Hide_Screen(true);
}

TFormMonitoringSlave::TFormMonitoringSlave(QWidget* Parent) : TMonitoringScreen(Parent)
{
    setObjectName("FormMonitoringSlave");
    setWindowTitle(QStringLiteral("Genişletilmiş Ekran"));
    resize(1280, 720);
    Paint_Background(this, Qt::black);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Panel_Picture = new QWidget;
    Paint_Background(Panel_Picture, Qt::black);
    auto* pl = new QVBoxLayout(Panel_Picture);
    Image_Picture = new QLabel;
    Image_Picture->setAlignment(Qt::AlignCenter);
    // A label with a pixmap otherwise asks for at least the pixmap's size, and a large picture
    // would push the splitter and the window wider.
    Image_Picture->setMinimumSize(1, 1);
    pl->addWidget(Image_Picture);
    Panel_Text = new QWidget;
    Paint_Background(Panel_Text, Qt::black);
    auto* tl = new QVBoxLayout(Panel_Text);
    Panel_Status = new QWidget(Panel_Text);
    Paint_Background(Panel_Status, Qt::black);
    auto* sl = new QHBoxLayout(Panel_Status);
    sl->addStretch();
    Image_Status = new QLabel(Panel_Status);
    sl->addWidget(Image_Status);
    Panel_Status->hide();
    Label_Name = Make_Label(Panel_Text, "Label_Name", QString(), Qt::white, 96, true);
    Label_Name->setAlignment(Qt::AlignCenter);
    Label_Name->setWordWrap(true);
    tl->addWidget(Panel_Status);
    // The stretch of 1 gives the name the height left over by the status strip, and the whole
    // column while the strip is hidden.
    tl->addWidget(Label_Name, 1);
    Splitter->addWidget(Panel_Picture);
    Splitter->addWidget(Panel_Text);
    // Extra width is shared 2 to 3 between picture and text.
    Splitter->setStretchFactor(0, 2);
    Splitter->setStretchFactor(1, 3);
    main->addWidget(Splitter);
}

void TFormMonitoringSlave::keyPressEvent(QKeyEvent* Event)
{
    // With two or more monitors the key is swallowed and the display stays up.
    if (TScreens::Count() < 2)
        Close_By_Key();
    // Accepted in both cases, so the key does not travel on to a parent widget.
    Event->accept();
}

TFormMonitoringDoorZones::TFormMonitoringDoorZones(QWidget* Parent) : TMonitoringScreen(Parent)
{
    setObjectName("FormMonitoringDoorZones");
    resize(1280, 720);
    Paint_Background(this, QColor(32, 32, 32));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    Panel_Normal = new QWidget(this);
    Panel_Full = new QWidget(this);
    main->addWidget(Panel_Normal);
    main->addWidget(Panel_Full);
    // The two panels share one layout, and each is meant to have the window to itself: the
    // counters are shown first and the full sign stays hidden.
    Panel_Full->hide();

    const QColor caption(Qt::white);
    Label_Capacity = Make_Label(Panel_Normal, "Label_Capacity", QStringLiteral("Kapasite"), caption, 72, true);
    Label_Full = Make_Label(Panel_Normal, "Label_Full", QStringLiteral("Dolu"), caption, 72, true);
    Label_Free = Make_Label(Panel_Normal, "Label_Free", QStringLiteral("Boş"), caption, 72, true);
    Label_Capacity_Value = Make_Label(Panel_Normal, "Label_Capacity_Value", QStringLiteral("0"), caption, 72, true);
    Label_Full_Value = Make_Label(Panel_Normal, "Label_Full_Value", QStringLiteral("0"), caption, 72, true);
    Label_Free_Value = Make_Label(Panel_Normal, "Label_Free_Value", QStringLiteral("0"), caption, 72, true);
    Label_Welcome = Make_Label(Panel_Normal, "Label_Welcome", QStringLiteral("HOŞ GELDİNİZ"), QColor(0, 255, 0), 107, true);

    Image_Cross = new QLabel(Panel_Full);
    Image_Cross->setObjectName("Image_Cross");
    Image_Cross->resize(240, 240);
    Shape_Cross = new TCrossShape(Panel_Full);
    Shape_Cross->setObjectName("Shape_Cross");
    Shape_Cross->resize(240, 240);
    Label_Full_Text1 = Make_Label(Panel_Full, "Label_Full_Text1", QStringLiteral("Giriş yapabilmek için"), Qt::white, 64, true);
    Label_Full_Text2 = Make_Label(Panel_Full, "Label_Full_Text2", QStringLiteral("lütfen bekleyiniz..."), Qt::white, 64, true);
    for (QLabel* l : {Label_Capacity, Label_Full, Label_Free, Label_Capacity_Value, Label_Full_Value, Label_Free_Value,
                      Label_Full_Text1, Label_Full_Text2})
        l->adjustSize();
}

void TFormMonitoringDoorZones::Layout_Screen()
{
    // The labels are in no layout, so their sizes must follow their current texts before any
    // position is worked out from them.
    for (QLabel* l : {Label_Capacity, Label_Full, Label_Free, Label_Capacity_Value, Label_Full_Value, Label_Free_Value,
                      Label_Full_Text1, Label_Full_Text2, Label_Welcome})
        l->adjustSize();
    const int w = std::max({Label_Capacity->width(), Label_Full->width(), Label_Free->width()});
    // The three rows, one below the other, above the welcome text, around the middle.
    const int rowHeight = Label_Capacity->height();
    // Half the window height, less two rows and half the welcome text. With a height of 1080, rows
    // of 90 and a welcome text of 130 this gives 540 - 180 - 65 = 295. On a low window the band
    // starts at 0 and does not run off the top.
    const int bandTop = std::max(0, height() / 2 - 2 * rowHeight - Label_Welcome->height() / 2);
    int row = 0;
    for (auto [caption, value] : {std::pair{Label_Capacity, Label_Capacity_Value}, std::pair{Label_Full, Label_Full_Value},
                                  std::pair{Label_Free, Label_Free_Value}}) {
        const int top = bandTop + row++ * rowHeight;
        // Captions share a left edge one widest caption left of the middle, so each value starts
        // 200 pixels right of the middle. At a width of 1280 and w = 300 the captions stand at 340
        // and the values at 840.
        caption->move(width() / 2 - w, top);
        value->move(caption->x() + w + 200, top);
    }
    Label_Welcome->move((width() - Label_Welcome->width()) / 2, bandTop + 3 * rowHeight + rowHeight / 2);
    // With a height of 720 and a text height of 80 the cross starts at 360 - 120 - 80 - 30 = 130.
    // The texts then follow at 130 + 240 + 100 = 470 and 470 + 80 + 15 = 565.
    const int crossTop = height() / 2 - Image_Cross->height() / 2 - Label_Full_Text1->height() - 30;
    Image_Cross->move((width() - Image_Cross->width()) / 2, crossTop);
    // The picture and the drawn cross have the same size and the same place, so either one can
    // stand for the sign.
    Shape_Cross->move((width() - Shape_Cross->width()) / 2, crossTop);
    const int text1Top = crossTop + Image_Cross->height() + 100;
    Label_Full_Text1->move((width() - Label_Full_Text1->width()) / 2, text1Top);
    Label_Full_Text2->move((width() - Label_Full_Text2->width()) / 2, text1Top + Label_Full_Text1->height() + 15);
}

void TFormMonitoringDoorZones::keyPressEvent(QKeyEvent* Event)
{
    // Unlike the person display, this one closes on any key whatever the number of monitors.
    Close_By_Key();
    Event->accept();
}

void TFormMonitoringDoorZones::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Layout_Screen();
}
