/*
 * Lists the monitors and puts windows on them. List asks the function kept in Source first and the
 * desktop only when that is empty; an override swaps the function and restores the former one, so
 * overrides must end in reverse order.
 */
#include "platform/TScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

std::function<TScreens::TScreenList()>& TScreens::Source()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::function<TScreenList()> f;
    return f;
}

TScreens::TScreenList TScreens::List()
{
    if (Source())
        return Source()();
    TScreenList list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens())
        list.push_back(TScreen{s->name(), s->geometry(), s == primary, s});
    return list;
}

TScreens::TOverride::TOverride(TScreenList Screens) : FPrevious(Source())
{
    Source() = [Screens = std::move(Screens)] { return Screens; };
}

TScreens::TOverride::~TOverride() { Source() = std::move(FPrevious); }

void TScreens::Place(QWidget* Window, const TScreen& Screen)
{
    if (!Window)
        return;
    Window->winId(); // the native window exists, so it can be moved to the screen
    if (Screen.Screen && Window->windowHandle())
        Window->windowHandle()->setScreen(Screen.Screen);
    Window->setGeometry(Screen.Geometry);
}
