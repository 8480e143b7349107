#pragma once
// A database test with a stand-in panel on a loopback port and the device row that
// reaches it; the row is saved by the test, through the manager it tests.

#include "model/TDevicesMan.h"
#include "tests/model/ModelDbTest.h"
#include "tools/panel-sim/PanelSim.h"

#include <memory>

class LoopbackPanelTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sim = std::make_unique<PanelSim>(1002);
        ASSERT_TRUE(Sim->ListenTcp());
        Device.Device_Name = "Panel";
        Device.IP_Addr = "127.0.0.1";
        Device.Port = Sim->TcpPort();
        Device.Device_Num = 1;
    }

    void TearDown() override
    {
        Sim.reset();
        DbFixture::TearDown();
    }

    // Whether SetUp reached its end (the database is there and the panel listens).
    bool Ready() { return !IsSkipped() && !HasFatalFailure(); }

    std::unique_ptr<PanelSim> Sim;
    TDevice Device;
};
