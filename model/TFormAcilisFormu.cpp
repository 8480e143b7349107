/*
 * Paints a splash window with a progress bar and centres it on the primary screen when shown. The
 * setters keep the position between 0 and the maximum and request a repaint, and paintEvent turns
 * the two numbers into the bar's width.
 */
#include "model/TFormAcilisFormu.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFormAcilisFormu::TFormAcilisFormu(QWidget* Parent) : QWidget(Parent)
{
    // A splash window has no task bar button.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(533, 85);
    setCursor(Qt::BusyCursor);
}

void TFormAcilisFormu::SetPosition(int Value)
{
    FPosition = std::clamp(Value, 0, FMax);
    update();
}

void TFormAcilisFormu::SetMax(int Value)
{
    FMax = std::max(Value, 0);
    // Lowering the maximum pulls the position down too, or the bar would be drawn past its end.
    FPosition = std::min(FPosition, FMax);
    update();
}

void TFormAcilisFormu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect picture(11, 8, 513, 62);
    QLinearGradient g(picture.topLeft(), picture.bottomRight());
    g.setColorAt(0, QColor(0x1D, 0x3A, 0x6F));
    g.setColorAt(1, QColor(0x3F, 0x7F, 0xD0));
    p.fillRect(rect(), QColor(0x1D, 0x3A, 0x6F));
    p.fillRect(picture, g);
    QFont f = font();
    f.setPointSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(picture.left(), picture.top() + 2, picture.width(), 22), Qt::AlignCenter, "Portavo");
    const QRect bar(35 + 2, 33 + 14, 464, 11);
    p.fillRect(bar, QColor(0xE0, 0xE0, 0xE0));
    // A maximum of 0 is allowed, so it is tested before dividing. Position 25 of 100 fills 464 *
    // 25 / 100 = 116 pixels.
    if (FMax > 0)
        p.fillRect(QRect(bar.left(), bar.top(), bar.width() * FPosition / FMax, bar.height()), QColor(0x1D, 0x9A, 0xEF));
}

void TFormAcilisFormu::closeEvent(QCloseEvent* e) { e->ignore(); }

void TFormAcilisFormu::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
