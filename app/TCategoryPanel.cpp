/*
 * Draws a header strip and shows or hides a body widget beneath it. A left click in the strip goes
 * through SetCollapsed, which changes the flag, the body's visibility and the painted sign
 * together and then tells the listener.
 */
#include "app/TCategoryPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TCategoryPanel::TCategoryPanel(const QString& Caption, QWidget* Parent) : QWidget(Parent), FCaption(Caption)
{
    auto* v = new QVBoxLayout(this);
    // The top margin keeps the layout off the strip that paintEvent draws by hand; without it the
    // body would cover the caption.
    v->setContentsMargins(0, HeaderHeight, 0, 2);
    v->setSpacing(0);
    FBody = new QWidget(this);
    FBodyLayout = new QVBoxLayout(FBody);
    FBodyLayout->setContentsMargins(0, 0, 0, 0);
    FBodyLayout->setSpacing(0);
    v->addWidget(FBody);
}

void TCategoryPanel::Add(QWidget* Panel) { FBodyLayout->addWidget(Panel); }

void TCategoryPanel::SetCollapsed(bool Value)
{
    // Setting the same state again ends here, so the listener hears of real changes only.
    if (Value == FCollapsed)
        return;
    FCollapsed = Value;
    FBody->setVisible(!Value);
    update();
    if (OnExpandCollapse)
        OnExpandCollapse(this);
}

void TCategoryPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect header(0, 0, width(), HeaderHeight);
    QLinearGradient g(header.topLeft(), header.bottomLeft());
    g.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
    g.setColorAt(1, QColor(0xC8, 0xD2, 0xDC));
    p.fillRect(header, g);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(header.adjusted(24, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
    p.drawText(QRect(4, 0, 16, HeaderHeight), Qt::AlignCenter, FCollapsed ? "+" : "-");
}

void TCategoryPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && e->position().y() < HeaderHeight)
        SetCollapsed(!FCollapsed);
}
