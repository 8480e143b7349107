/*
 * Sends simulated key events to a shown window and checks that tarnKey reports the modifiers held
 * at that moment.
 */
#include "core/tarnKey.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(tarnKey, ModifierStateFollowsTheKeyboard)
{
    QWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyPress(&w, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(tarnKey::IsCtrlKey());
    EXPECT_TRUE(tarnKey::IsKey(162));
    EXPECT_FALSE(tarnKey::IsKey(16));
    EXPECT_FALSE(tarnKey::IsKey('A'));
    QTest::keyRelease(&w, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(tarnKey::IsCtrlKey());
    QTest::keyPress(&w, Qt::Key_Shift, Qt::ShiftModifier);
    // Code 161 answers for Shift although Qt::Key_Shift names no side; the release must clear the
    // state again.
    EXPECT_TRUE(tarnKey::IsKey(161));
    QTest::keyRelease(&w, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(tarnKey::IsKey(16));
}
