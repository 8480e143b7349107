// The local sensors and relay plan pages of the panel settings window.
#include "app/TFormPanelDevice.h"

void TFormPanelDevice::Create_Local_Sensors_Page() {}

void TFormPanelDevice::Create_Relays_Page() {}

void TFormPanelDevice::Local_Sensors_To_Grid(TDevice*) {}

void TFormPanelDevice::Relay_Plan_Show(TDevice*) {}

void TFormPanelDevice::Local_Sensors_From_Grid(TDevice*) {}

void TFormPanelDevice::Sensors_End_Editing() {}

bool TFormPanelDevice::Sensors_Copy_Paste_Keys(QObject*, uint16_t, TShiftState) { return false; }
