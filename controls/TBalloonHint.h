#pragma once
// A balloon hint: a small window with a bold title and a text, shown at a point of the
// screen and hidden after a while (the original's balloon hints of the pages).
#include <QFrame>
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
