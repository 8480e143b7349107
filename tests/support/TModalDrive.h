#pragma once
// Runs code that shows a dialog through TModalRunner, with Drive in place of the
// operator: the dialog is shown (not modal), Drive works it with QTest, and the run
// returns the dialog's result once it closed itself, or -1 while it is still open.
#include "core/TModalRunner.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

template <class TForm>
int DriveModal(const std::function<void()>& Start, const std::function<void(TForm&)>& Drive)
{
    int result = -1;
    TModalRunner::Hook() = [&](QDialog& d) {
        auto& f = dynamic_cast<TForm&>(d);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        Drive(f);
        TTestWindow::Pump();
        result = f.isVisible() ? -1 : f.result();
        return result;
    };
    Start();
    TModalRunner::Hook() = nullptr;
    return result;
}
