#include "controls/TBaseMenuForm.h"

#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>

TBaseMenuForm::TBaseMenuForm(QWidget* AOwner) : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(0xF5EEE7));
    setPalette(pal);
    setAutoFillBackground(true);
    TFont f;
    f.Charset = TURKISH_CHARSET;
    setFont(f.ToQFont());
}

void TBaseMenuForm::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    FOnChange = std::move(AOnChange);
    FPanel = nullptr;
    // Plain panels only: labels and scrolling views are frames too.
    for (QFrame* f : findChildren<QFrame*>()) {
        if (qobject_cast<QLabel*>(f) || qobject_cast<QAbstractScrollArea*>(f))
            continue;
        if (tarnStr::Kucuk_Harfe_Cevir(tarnStr::Trim(f->objectName())) == QLatin1String("panel_form")) {
            FPanel = f;
            f->setParent(AHost);
            break;
        }
    }
}

void TBaseMenuForm::Form_Goster()
{
    QFrame* p = FPanel;
    if (!p)
        return;
    p->setUpdatesEnabled(false);
    if (p->isHidden() && p->parentWidget()) {
        p->show();
        QCoreApplication::processEvents();
    }
    p->setUpdatesEnabled(true);
}

void TBaseMenuForm::Form_Gizle()
{
    QFrame* p = FPanel;
    if (!p || p->isHidden() || !p->parentWidget())
        return;
    // Takes the focus so that an open editor inside the page finishes first.
    if (p->isEnabled() && p->isVisible())
        p->setFocus();
    tarnZaman::ProcessMessages(10, 0);
    p->hide();
}

void TBaseMenuForm::Degisiklik_Bildir(QObject* Sender, uint16_t Flags, QObject* Data)
{
    if (FOnChange)
        FOnChange(Sender, Flags, Data);
}
