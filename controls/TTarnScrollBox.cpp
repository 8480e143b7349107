#include "controls/TTarnScrollBox.h"

#include <QScrollBar>

TTarnScrollBox::TTarnScrollBox(QWidget* Parent) : QScrollArea(Parent)
{
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { Scrolling(sbHorizontal); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { Scrolling(sbVertical); });
}

void TTarnScrollBox::Scrolling(TScrollBarKind Kind)
{
    bool Cancel = false;
    if (Kind == sbVertical) {
        if (OnScrollVertical)
            OnScrollVertical(this, Cancel);
    } else if (OnScrollHorizontal) {
        OnScrollHorizontal(this, Cancel);
    }
    if (OnScroll)
        OnScroll(this, Kind, Cancel);
    // The bar has moved its slider but not yet its value: putting the slider back
    // undoes the action before anything scrolls.
    if (Cancel) {
        QScrollBar* bar = Kind == sbVertical ? verticalScrollBar() : horizontalScrollBar();
        bar->setSliderPosition(bar->value());
    }
}
