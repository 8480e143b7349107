#pragma once
// Drives a progress bar over a total count for one long operation: created before the
// loop, stepped once per item, destroyed after.

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

class TProgressManager
{
public:
    enum TProgressBarStyle { pbstNormal, pbstMarquee };

    TProgressManager(QProgressBar* AProgressBar, int64_t ATotal, QWidget* ALabel, TProgressBarStyle AStyle);
    ~TProgressManager();
    TProgressManager(const TProgressManager&) = delete;
    TProgressManager& operator=(const TProgressManager&) = delete;

    // Leaves the marquee style, adds ACount, sets the bar to Done / Total per cent
    // (truncated) and lets pending events run once.
    void Step(int64_t ACount);

    int64_t Total;
    int64_t Done = 0;

private:
    QPointer<QProgressBar> FBar;
    QPointer<QWidget> FLabel;
    bool FHasLabel;
};
