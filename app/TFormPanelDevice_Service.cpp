// The device clock and service pages of the panel settings window.
#include "app/TFormPanelDevice.h"

void TFormPanelDevice::Create_Device_Time_Page() {}

void TFormPanelDevice::Create_Service_Pages() {}

void TFormPanelDevice::Clock_To_Controls(TDevice*) {}
