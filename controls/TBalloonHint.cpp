/*
 * Shows a timed balloon near a widget, and marks an input box as invalid with red colours and such
 * a balloon. TInvalidMark makes its balloon at the first Show, as a child of the box, and uses it
 * again afterwards. The balloon hides itself when its single-shot timer ends, while the red
 * colours stay until Clear.
 */
#include "controls/TBalloonHint.h"

#include <QLabel>
#include <QVBoxLayout>

TBalloonHint::TBalloonHint(QWidget* Owner) : QFrame(Owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 6, 8, 6);
    FTitle = new QLabel(this);
    QFont f = FTitle->font();
    f.setBold(true);
    FTitle->setFont(f);
    FText = new QLabel(this);
    FText->setWordWrap(false);
    l->addWidget(FTitle);
    l->addWidget(FText);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { hide(); });
}

QString TBalloonHint::Title() const { return FTitle->text(); }

QString TBalloonHint::Text() const { return FText->text(); }

void TBalloonHint::Show_At(const QString& Title, const QString& Text, QPoint Pos)
{
    FTitle->setText(Title);
    FText->setText(Text);
    adjustSize();
    move(Pos);
    show();
    raise();
    // Starting a running timer restarts it, so a balloon shown again gets its full time (5000 ms
    // by default).
    FTimer.start(Hide_After);
}

void TBalloonHint::Hide_Balloon()
{
    FTimer.stop();
    hide();
    FTitle->clear();
    FText->clear();
}

void TInvalidMark::Show(const QString& Title, const QString& Text)
{
    // The box's palette is saved only when the mark goes on. Saving it at a second Show would keep
    // the red one, and Clear would then restore red.
    if (!FShown) {
        FPalette = FBox->palette();
        QPalette p = FPalette;
        p.setColor(QPalette::Base, QColor(255, 190, 190));
        p.setColor(QPalette::Text, QColor(150, 0, 0));
        FBox->setPalette(p);
        FShown = true;
    }
    if (!FBalloon)
        FBalloon = new TBalloonHint(FBox);
    FBalloon->Show_At(Title, Text, FBox->mapToGlobal(QPoint(0, FBox->height() + 2)));
}

void TInvalidMark::Clear(bool Keep_Balloon)
{
    if (FBalloon && !Keep_Balloon)
        FBalloon->Hide_Balloon();
    if (!FShown)
        return;
    FShown = false;
    FBox->setPalette(FPalette);
}
