#pragma once
// A scroll box that asks before it scrolls: every scroll action of a scroll bar (arrow,
// page, drag, wheel, keys) is offered to the events first, and a handler that sets
// Cancel keeps the contents where they are. Programs moving the bars directly are not
// asked.
#include "platform/TScrollBarKind.h"

#include <QScrollArea>
#include <functional>

using TTarnScrollBoxEvent = std::function<void(QObject* Sender, TScrollBarKind ScrollDir, bool& Cancel)>;
using TTarnScrollBoxVHEvent = std::function<void(QObject* Sender, bool& Cancel)>;

class TTarnScrollBox : public QScrollArea {
public:
    explicit TTarnScrollBox(QWidget* Parent = nullptr);

    TTarnScrollBoxEvent OnScroll;
    TTarnScrollBoxVHEvent OnScrollVertical;
    TTarnScrollBoxVHEvent OnScrollHorizontal;

private:
    void Scrolling(TScrollBarKind Kind);
};
