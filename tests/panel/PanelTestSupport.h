#pragma once
// Runs an action from inside a link's wait loop (the interface thread's events
// run there), once the loop has really started.
#include "panel/TPHaberlesme.h"

#include <QTimer>
#include <functional>

inline void WhenWaiting(TPHaberlesme& link, std::function<void()> action)
{
    auto* t = new QTimer;
    t->setInterval(1);
    QObject::connect(t, &QTimer::timeout, [t, &link, action] {
        if (!link.Dongu_Icinde)
            return;
        t->stop();
        t->deleteLater();
        action();
    });
    t->start();
}
