/*
 * Builds and fills the about box. The constructor creates the fixed parts once, while the system
 * name and the memory figures stay blank until showEvent runs FormShow, so they are read afresh
 * each time the dialog is shown. Clicks on the side picture and on the link arrive through
 * eventFilter and lead to WebLabelClick, which decodes the stored address and hands it on to be
 * opened.
 */
#include "app/TFormHakkinda.h"

#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* Bevel(QWidget* Parent)
{
    auto* line = new QFrame(Parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The tall picture at the side: the product's colours with its name written upwards.
QPixmap Side_Picture(const QFont& Font)
{
    QPixmap pm(96, 260);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    g.setColorAt(1, QColor(0x4A, 0x90, 0xD9));
    p.fillRect(pm.rect(), g);
    QFont f = Font;
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text starts at x = 96 / 2 + 12 = 60 and y = 260 - 16 = 244. After the turn by -90
    // degrees it runs upwards from there with the letters standing to the left of their baseline,
    // which is why the start lies 12 pixels right of the middle.
    p.translate(pm.width() / 2 + 12, pm.height() - 16);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("Portavo"));
    return pm;
}

} // namespace

TFormHakkinda::TFormHakkinda(QWidget* Parent) : TTarnDialog(Parent)
{
    setObjectName("FormHakkinda");
    setWindowTitle(QStringLiteral("Portavo Hakkında"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image_Side = new QLabel(this);
    Image_Side->setObjectName("Image_Side");
    Image_Side->setPixmap(Side_Picture(font()));
    Image_Side->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is picked up in eventFilter.
    Image_Side->installEventFilter(this);

    Image_Product = new QLabel(QStringLiteral("Portavo"), this);
    Image_Product->setObjectName("Image_Product");
    QFont big = font();
    big.setPointSize(20);
    big.setBold(true);
    Image_Product->setFont(big);
    Image_Product->setStyleSheet(QStringLiteral("color: #1F4E8C;"));

    // Decoded here for display, with the scheme taken off; WebLabelClick decodes the constant
    // again and passes the full address.
    const QString address = tarnStr::Sifresini_Coz(QString::fromLatin1(Web_Address));
    Label_Web = new QLabel(QString(address).remove(QStringLiteral("https://")), this);
    Label_Web->setObjectName("Label_Web");
    Label_Web->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label_Web->setCursor(Qt::PointingHandCursor);
    Label_Web->installEventFilter(this);

    // The edition comes from the pointer size of the build: 8 bytes give 64, 4 bytes give 32.
    Label_Version = new QLabel(QStringLiteral("Portavo (Version %1, Build %2, %3-bit Edition)")
                                   .arg(QStringLiteral(PORTAVO_VERSION), QStringLiteral(PORTAVO_BUILD))
                                   .arg(int(sizeof(void*) * 8)),
                               this);
    Label_Version->setObjectName("Label_Version");
    Label_Sistem_Adi = new QLabel(this);
    Label_Sistem_Adi->setObjectName("Label_Sistem_Adi");
    Label_Hafiza_Kapasitesi = new QLabel(this);
    Label_Hafiza_Kapasitesi->setObjectName("Label_Hafiza_Kapasitesi");
    Label_Hafiza_Boslugu = new QLabel(this);
    Label_Hafiza_Boslugu->setObjectName("Label_Hafiza_Boslugu");

    Btn_OK = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(12, 12, 12, 12);
    right->addWidget(Image_Product);
    right->addWidget(Label_Web);
    right->addSpacing(8);
    right->addWidget(Label_Version);
    right->addWidget(Bevel(this));
    right->addWidget(Label_Sistem_Adi);
    right->addWidget(Label_Hafiza_Kapasitesi);
    right->addWidget(Label_Hafiza_Boslugu);
    right->addWidget(Bevel(this));
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    right->addLayout(buttons);
    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(Image_Side);
    all->addLayout(right, 1);
    setMinimumWidth(460);
}

// The division comes before the formatting, so 1536 bytes go on as 1.5.
QString TFormHakkinda::KB_Text(double Bytes)
{
    return tarnMath::Basamakla_Ozel(tarnMath::Kalipla(Bytes / 1024.0, false), tarnMath::Ondalik_Ayiraci(),
                                    tarnMath::Basamak_Ayiraci(), true, false, 2, false, false);
}

void TFormHakkinda::FormShow()
{
    Label_Sistem_Adi->setText(tarnSistem::GetOSName());
    // Calling an empty std::function would throw, so a default TBellekDurumu takes its place.
    const TBellekDurumu m = Memory_Status ? Memory_Status() : TBellekDurumu();
    Label_Hafiza_Kapasitesi->setText(QStringLiteral("Bellek kapasitesi ") + KB_Text(m.Kapasite) +
                                     QStringLiteral("  KB"));
    Label_Hafiza_Boslugu->setText(QStringLiteral("Boş bellek ") + KB_Text(m.Bos) + QStringLiteral("  KB"));
    // The new texts change the room the labels need, so the size is settled before the position
    // call gets the window.
    adjustSize();
    tarnEkran::Form_Pozisyonu(this);
}

void TFormHakkinda::WebLabelClick()
{
    tarnSistem::GetWebLink(this, tarnStr::Sifresini_Coz(QString::fromLatin1(Web_Address)), 3);
}

void TFormHakkinda::showEvent(QShowEvent* e)
{
    FormShow();
    TTarnDialog::showEvent(e);
}

// Acts on the release of the left button over either label and swallows that event; everything
// else goes on to the base class.
bool TFormHakkinda::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == Label_Web || Watched == Image_Side) && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        WebLabelClick();
        return true;
    }
    return TTarnDialog::eventFilter(Watched, Event);
}
