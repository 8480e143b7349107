#pragma once
#include "panel/TPDeviceLib.h"

#include <memory>

// Holds the command library of one device worker.
class TDeviceDrivers
{
public:
    TDeviceDrivers() : DeviceLib(std::make_unique<TPDeviceLib>()) {}
    std::unique_ptr<TPDeviceLib> DeviceLib;
};
