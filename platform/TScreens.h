#pragma once
// The computer's monitors, in the order the desktop gives them. Tests install their own
// list (offscreen has a single screen); windows are put on a monitor through its
// QScreen, when there is one, and its geometry, which also holds under Wayland.

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QScreen;
class QWidget;

class TScreens
{
public:
    struct TScreen
    {
        QString Name;
        QRect Geometry;
        bool Primary = false;
        // Null for a monitor a test made up.
        QScreen* Screen = nullptr;
    };
    using TScreenList = std::vector<TScreen>;

    TScreens() = delete;

    static TScreenList List();
    static int Count() { return int(List().size()); }
    // Installs a list in place of the desktop's for the lifetime of the object.
    class TOverride
    {
    public:
        explicit TOverride(TScreenList Screens);
        ~TOverride();
        TOverride(const TOverride&) = delete;
        TOverride& operator=(const TOverride&) = delete;

    private:
        std::function<TScreenList()> FPrevious;
    };
    // Moves a top-level window onto the monitor and gives it the monitor's bounds.
    static void Place(QWidget* Window, const TScreen& Screen);

private:
    static std::function<TScreenList()>& Source();
};
