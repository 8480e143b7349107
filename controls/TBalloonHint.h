#pragma once
// A balloon hint: a small window with a bold title and a text, shown at a point of the
// screen and hidden after a while (the original's balloon hints of the pages).
#include <QFrame>
#include <QPalette>
#include <QPointer>
#include <QTimer>

class QLabel;

class TBalloonHint : public QFrame
{
public:
    explicit TBalloonHint(QWidget* Owner);
    QString Title() const;
    QString Text() const;
    // Shows the balloon with its top left at Pos (screen coordinates).
    void Show_At(const QString& Title, const QString& Text, QPoint Pos);
    // Hides the balloon and empties its texts.
    void Hide_Balloon();
    int Hide_After = 5000;

private:
    QLabel* FTitle;
    QLabel* FText;
    QTimer FTimer;
};

// The mark of an input box that holds what it cannot take: the box turns red and a
// balloon under it says what it takes, until the owner clears the mark.
class TInvalidMark
{
public:
    explicit TInvalidMark(QWidget* Box) : FBox(Box) {}
    bool Shown() const { return FShown; }
    void Show(const QString& Title, const QString& Text);
    // The box's own colours again; the balloon too unless Keep_Balloon (it then goes by
    // its time).
    void Clear(bool Keep_Balloon = false);
    TBalloonHint* Balloon() const { return FBalloon; }

private:
    QWidget* FBox;
    QPointer<TBalloonHint> FBalloon;
    QPalette FPalette;
    bool FShown = false;
};
