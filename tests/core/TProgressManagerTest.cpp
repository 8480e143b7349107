/*
 * Checks a helper that drives a progress bar and an optional label while work advances, and a
 * bounds record with inclusive edges. The helper shows its widgets when created, processes events
 * at each step and hides the label when destroyed.
 */
#include "core/TBounds.h"
#include "core/TProgressManager.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TProgressManager, StepsLeaveMarqueeAndTruncate)
{
    QWidget host;
    auto* bar = new QProgressBar(&host);
    auto* label = new QLabel(&host);
    bar->hide();
    {
        TProgressManager pm(bar, 3, label, TProgressManager::pbstMarquee);
        // A Qt progress bar whose minimum and maximum are both 0 shows a busy indicator; the first
        // step restores a range of 100.
        EXPECT_EQ(bar->maximum(), 0); // marquee
        EXPECT_FALSE(bar->isHidden());
        EXPECT_FALSE(label->isHidden());

        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        pm.Step(1);
        EXPECT_TRUE(ran); // pending events ran inside the step
        EXPECT_EQ(bar->maximum(), 100);
        // 100 / 3 is cut to 33, and 200 / 3 to 66 rather than rounded to 67.
        EXPECT_EQ(bar->value(), 33);
        pm.Step(1);
        EXPECT_EQ(bar->value(), 66);
        pm.Step(1);
        EXPECT_EQ(bar->value(), 100);
        EXPECT_EQ(pm.Done, 3);
    }
    EXPECT_TRUE(label->isHidden());

    // Without a label the bar stays shown; a total of 0 keeps the bar at 0.
    TProgressManager* pm = new TProgressManager(bar, 0, nullptr, TProgressManager::pbstNormal);
    EXPECT_EQ(bar->maximum(), 100);
    pm->Step(5);
    EXPECT_EQ(bar->value(), 0);
    bar->hide();
    delete pm;
    EXPECT_FALSE(bar->isHidden());
}

TEST(TBounds, InclusiveEdges)
{
    const TBounds r = TBounds::FromRect(0, 0, 10, 5);
    EXPECT_EQ(r.Width, 10);
    EXPECT_EQ(r.Right, 9);
    EXPECT_EQ(r.Bottom, 4);
    const TBounds q = TBounds::FromRect(QRect(2, 3, 10, 5));
    EXPECT_EQ(q.Left, 2);
    // The right edge is left plus width minus one: 2 + 10 - 1 = 11.
    EXPECT_EQ(q.Right, 11);
    EXPECT_EQ(q.Bottom, 7);
    const TBounds s = TBounds::FromSize(5, 6, 1, 1);
    // At a width of 1 both edges fall on the same pixel.
    EXPECT_EQ(s.Right, 5);
    EXPECT_EQ(s.Bottom, 6);
}
