#pragma once
// A shown, active top-level window for widget tests on the offscreen platform.
// Put the widget under test on it, call ShowActive(), then drive it with QTest.
#include <QImage>
#include <QString>
#include <QWidget>

class TTestWindow : public QWidget {
public:
    explicit TTestWindow(QSize Size = QSize(400, 300));
    // Shows the window and waits until it is exposed and active. False on time-out.
    bool ShowActive();
    // Gives a widget the keyboard focus and waits until it has it.
    static bool Focus(QWidget* Widget);
    // Runs pending events, posted events and deferred deletes.
    static void Pump();
    // What the widget paints, as a 32-bit RGB image of its size.
    static QImage Grab(QWidget* Widget);
    // What the widget paints on its window's own background, as the operator sees it.
    static QImage Shot(QWidget* Widget);
    // Saves what the widget paints as <Name>.png next to the test program, for people
    // to look at; returns the file's path (empty when it could not be written).
    static QString SavePng(QWidget* Widget, const QString& Name);
    // Saves an image as <Name>.png there. The file is replaced whole: the same case on
    // another engine may be writing or reading it in a program beside this one.
    static QString SavePng(const QImage& Image, const QString& Name);
};
