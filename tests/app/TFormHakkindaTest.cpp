/*
 * Shows the form once per decimal separator and checks its texts, its two clickable links and
 * closing by keyboard. Each pass switches the shared separator, feeds the form fixed memory
 * figures, shows it, compares the labels, clicks, closes it and puts the separator back.
 */
#include "app/TFormHakkinda.h"

#include "core/tarnMath.h"
#include "tests/app/TOpenedLinks.h"
#include "tests/support/TTestWindow.h"

#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(TFormHakkinda, LabelsLinkAndClose)
{
    struct Case
    {
        char16_t Separator;
        const char* Capacity;
        const char* Free;
    };
    // The grouping mark swaps along with the decimal one. The 768 bytes past 8 GB are 768 / 1024 =
    // 0.75 KB, hence 8388608.75.
    const Case cases[] = {{u',', "Bellek kapasitesi 8.388.608,75  KB", "Boş bellek 2.048,5  KB"},
                          {u'.', "Bellek kapasitesi 8,388,608.75  KB", "Boş bellek 2,048.5  KB"}};
    for (const Case& c : cases) {
        const QChar before = tarnMath::SetOndalik_Ayiraci(QChar(c.Separator));
        TFormHakkinda F;
        F.Memory_Status = [] {
            TBellekDurumu m;
            m.Kapasite = 8.0 * 1024 * 1024 * 1024 + 768 + 0.9; // the fraction of a kilobyte is cut, not rounded
            m.Bos = 2048.5 * 1024;
            return m;
        };
        // Created anew in each pass, so the list compared below holds only this pass's clicks.
        TOpenedLinks opened;
        F.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
        EXPECT_EQ(F.windowTitle(), "Portavo Hakkında");
        EXPECT_EQ(F.Label_Hafiza_Kapasitesi->text(), QString::fromUtf8(c.Capacity));
        EXPECT_EQ(F.Label_Hafiza_Boslugu->text(), QString::fromUtf8(c.Free));
        EXPECT_EQ(F.Label_Sistem_Adi->text(), tarnSistem::GetOSName());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Portavo \\(Version \\d+\\.\\d+\\.\\d+, Build \\d{6}, (32|64)-bit Edition\\)$"))
                        .match(F.Label_Version->text())
                        .hasMatch())
            << F.Label_Version->text().toStdString();
        // One picture is enough, and both passes would use the same name.
        if (c.Separator == u',') {
            EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormHakkinda").isEmpty());
        }

        // Each click must add exactly one entry, so the address is expected twice.
        QTest::mouseClick(F.Label_Web, Qt::LeftButton);
        QTest::mouseClick(F.Image_Side, Qt::LeftButton);
        EXPECT_EQ(opened.Urls, QStringList({"https://portavo.example", "https://portavo.example"}));
        EXPECT_EQ(F.Label_Web->text(), "portavo.example");

        QTest::keyClick(F.Btn_OK, Qt::Key_Escape);
        EXPECT_FALSE(F.isVisible());
        // The separator outlives the form, so later tests would inherit it.
        tarnMath::SetOndalik_Ayiraci(before);
    }
}
