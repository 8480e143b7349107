#include "core/TProgressManager.h"

#include "core/tarnZaman.h"

TProgressManager::TProgressManager(QProgressBar* AProgressBar, int64_t ATotal, QWidget* ALabel,
                                   TProgressBarStyle AStyle)
    : Total(ATotal), FBar(AProgressBar), FLabel(ALabel), FHasLabel(ALabel != nullptr)
{
    if (FBar) {
        // Qt shows the marquee style as a bar whose range is 0..0.
        FBar->setRange(0, AStyle == pbstMarquee ? 0 : 100);
        FBar->setValue(0);
        FBar->setVisible(true);
    }
    if (FLabel)
        FLabel->setVisible(true);
}

TProgressManager::~TProgressManager()
{
    if (FHasLabel) {
        if (FLabel)
            FLabel->setVisible(false);
    } else if (FBar) {
        FBar->setVisible(true);
    }
}

void TProgressManager::Step(int64_t ACount)
{
    Done += ACount;
    if (FBar) {
        if (FBar->maximum() == 0)
            FBar->setRange(0, 100);
        // A total of 0 leaves the bar at 0 instead of dividing by zero.
        FBar->setValue(Total > 0 ? int(double(Done) / double(Total) * 100) : 0);
    }
    tarnZaman::Zaman_Ver(1, 0);
}
