// When the panel settings window rebuilds its reader list: on another device row, not on
// the focus moving from the device grid into the window.

#include "app/TFormDevices.h"
#include "app/TFormPanelDevice.h"
#include "controls/TTarnGrid.h"
#include "tests/app/TPanelDeviceFixture.h"
#include "tests/support/TTestWindow.h"

class TFormPanelDeviceReaderListTest : public TPanelDeviceFixture
{
protected:
    void SetUp() override
    {
        TPanelDeviceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // reader count codes: 2 gives four readers, 1 two
        Seed_Device("Panel A", "10.0.0.1", 5000, [](TDevice& D) { D.FReader_Count = D.Last_Reader_Count = 2; });
        Seed_Device("Panel B", "10.0.0.2", 5000, [](TDevice& D) { D.FReader_Count = D.Last_Reader_Count = 1; });
        Open();
    }
};

TEST_P(TFormPanelDeviceReaderListTest, FocusIntoTheWindowKeepsTheListAnotherRowRebuildsIt)
{
    TTarnGrid* readers = Panel->Grid_Readers;
    Select("Panel A");
    ASSERT_EQ(readers->RowCount(), 5);
    readers->SetRow(3);
    TTestWindow::Pump();

    ASSERT_TRUE(TTestWindow::Focus(Page->Grid_DeviceList));
    ASSERT_TRUE(TTestWindow::Focus(readers));
    EXPECT_EQ(readers->RowCount(), 5);
    EXPECT_EQ(readers->Row(), 3);

    ASSERT_TRUE(TTestWindow::Focus(Page->Grid_DeviceList));
    Select("Panel B");
    EXPECT_EQ(readers->RowCount(), 3);
    EXPECT_EQ(readers->Row(), 1);
    Select("Panel A");
    EXPECT_EQ(readers->RowCount(), 5);
    EXPECT_EQ(readers->Row(), 1);
}

PORTAVO_DB_TEST_SUITE(TFormPanelDeviceReaderListTest);
