/*
 * Checks that handlers can veto scrolling in a TTarnScrollBox. Box puts large contents into a
 * small view and connects handlers that answer with its two cancel flags, while OnScroll records
 * the answer that reaches it. The test scrolls by bar action and by wheel, then compares bar
 * values with the contents' position.
 */
#include "controls/TTarnScrollBox.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
struct Box {
    TTestWindow Window;
    TTarnScrollBox* Scroll = new TTarnScrollBox(&Window);
    bool CancelVertical = false, CancelHorizontal = false;
    std::vector<std::pair<TScrollBarKind, bool>> Seen;  // OnScroll calls with the Cancel they got
    Box()
    {
        Scroll->resize(200, 150);
        auto* content = new QWidget;
        // Larger than the view both ways, so both bars have room to move and a value of 0 means a
        // veto.
        content->resize(1000, 1000);
        Scroll->setWidget(content);
        Scroll->OnScrollVertical = [this](QObject* s, bool& c) {
            EXPECT_EQ(s, Scroll);
            c = CancelVertical;
        };
        Scroll->OnScrollHorizontal = [this](QObject*, bool& c) { c = CancelHorizontal; };
        Scroll->OnScroll = [this](QObject*, TScrollBarKind k, bool& c) { Seen.emplace_back(k, c); };
    }
};
}  // namespace

TEST(TTarnScrollBox, VetoKeepsTheContentsWhereTheyAre)
{
    Box b;
    ASSERT_TRUE(b.Window.ShowActive());
    QScrollBar* v = b.Scroll->verticalScrollBar();
    QScrollBar* h = b.Scroll->horizontalScrollBar();

    b.CancelVertical = true;
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(b.Scroll->widget()->y(), 0);
    // One action asks exactly once, and OnScroll sees the Cancel already set by the vertical
    // handler.
    ASSERT_EQ(b.Seen.size(), 1u);
    EXPECT_EQ(b.Seen[0], std::make_pair(sbVertical, true));

    // A vertical veto leaves horizontal scrolling alone.
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_GT(h->value(), 0);
    EXPECT_EQ(b.Seen.back(), std::make_pair(sbHorizontal, false));

    // The wheel over the contents is asked too.
    const QPointF at(50, 50);
    // One wheel notch downwards.
    QWheelEvent wheel(at, b.Scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(b.Scroll->viewport(), &wheel);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(b.Seen.back(), std::make_pair(sbVertical, true));

    b.CancelVertical = false;
    QApplication::sendEvent(b.Scroll->viewport(), &wheel);
    EXPECT_GT(v->value(), 0);
    // The contents move up by as much as the bar advances.
    EXPECT_EQ(b.Scroll->widget()->y(), -v->value());
}
