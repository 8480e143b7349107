/*
 * Lets a page's content live inside a host window while the page object keeps its handlers. A page
 * builds its panel with Make_Page_Panel, Form_Yerlestir moves that panel under the host, and
 * Form_Goster and Form_Gizle then show and hide it there. FPanel is the page's link to the moved
 * panel, and Release_Panel takes the panel down before the page goes. The static helpers build the
 * buttons and title bar that pages put on the panel.
 */
#include "controls/TBaseMenuForm.h"

#include "core/tarnEkran.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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

// A page going without having said so (a stand-in page): nothing of the panel may
// reach it any more, though its own handlers are already gone.
TBaseMenuForm::~TBaseMenuForm() { Release_Panel(); }

QFrame* TBaseMenuForm::Find_Panel() const
{
    // Plain panels only: labels and scrolling views are frames too.
    for (QFrame* f : findChildren<QFrame*>()) {
        if (qobject_cast<QLabel*>(f) || qobject_cast<QAbstractScrollArea*>(f))
            continue;
        // The name is compared trimmed and in lower case, so "Panel_Form" as set by
        // Make_Page_Panel matches.
        if (tarnStr::Kucuk_Harfe_Cevir(tarnStr::Trim(f->objectName())) == QLatin1String("panel_form"))
            return f;
    }
    return nullptr;
}

// The panel has to be found before it moves: Find_Panel searches only the page's own children, and
// after setParent the panel is the host's child. With no panel found, only the change handler is
// stored.
void TBaseMenuForm::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    FOnChange = std::move(AOnChange);
    FPanel = Find_Panel();
    if (FPanel)
        FPanel->setParent(AHost);
}

void TBaseMenuForm::Release_Panel()
{
    // A placed panel is reached through FPanel, one never placed through the search. FPanel is a
    // QPointer, so it reads null if the host has already deleted the panel.
    QFrame* p = FPanel ? FPanel.data() : Find_Panel();
    FPanel = nullptr;
    tarnEkran::Take_Down(p, this);
}

void TBaseMenuForm::Form_Goster()
{
    QFrame* p = FPanel;
    if (!p)
        return;
    // Painting is off while the panel is shown and the waiting events run, so the layout settles
    // unseen and the page appears in one step.
    p->setUpdatesEnabled(false);
    // A panel without a parent would open as a window of its own, so only a placed one is shown.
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
    // Events run between the focus change and the hiding, so that what leaving the editor sets off
    // is handled while the panel is still visible.
    tarnZaman::ProcessMessages(10, 0);
    p->hide();
}

void TBaseMenuForm::Degisiklik_Bildir(QObject* Sender, uint16_t Flags, QObject* Data)
{
    if (FOnChange)
        FOnChange(Sender, Flags, Data);
}

QToolButton* TBaseMenuForm::Speed_Button(QWidget* Parent, const char* Name, const QString& Hint,
                                         QStyle::StandardPixmap Picture)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    // Without focus of its own, the button leaves the focus where it was when it is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    // The icon comes from the parent's style, so Parent must not be null.
    b->setIcon(Parent->style()->standardIcon(Picture));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(34, 34);
    return b;
}

// Label and Close are handed back for the page to change and connect; both are children of the
// returned bar and go with it.
QWidget* TBaseMenuForm::Title_Bar(QWidget* Parent, const QString& Caption, const QString& Close_Hint, QLabel*& Label,
                                  QToolButton*& Close)
{
    auto* title = new QWidget(Parent);
    title->setObjectName(QStringLiteral("Panel_Title"));
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, QColor(0x3B, 0x5E, 0x8C));
    tp.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(tp);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(8, 2, 2, 2);
    Label = new QLabel(Caption, title);
    QFont tf = Label->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 2);
    Label->setFont(tf);
    row->addWidget(Label);
    row->addStretch();
    Close = Speed_Button(title, "Btn_Form_Hidden", Close_Hint, QStyle::SP_TitleBarCloseButton);
    row->addWidget(Close);
    return title;
}

QToolButton* TBaseMenuForm::Text_Button(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                                        int Height)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    b->setMinimumHeight(Height);
    return b;
}

// Call it once for a page: a widget takes only one layout, and outer becomes the page's. When
// Form_Yerlestir moves the panel away, outer lets go of it.
QFrame* TBaseMenuForm::Make_Page_Panel(int Margin, QVBoxLayout*& Column)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Form"));
    outer->addWidget(panel);
    Column = new QVBoxLayout(panel);
    Column->setContentsMargins(Margin, Margin, Margin, Margin);
    return panel;
}
