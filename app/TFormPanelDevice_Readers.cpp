// The readers page of the panel settings window.
#include "app/TFormPanelDevice.h"

void TFormPanelDevice::Create_Readers_Page() {}

void TFormPanelDevice::Readers_Relay_Boxes(TDevice*) {}

void TFormPanelDevice::Reader_Card_To_Controls(TDevice*) {}

void TFormPanelDevice::Readers_Rebuild(TDevice*) {}

void TFormPanelDevice::Reader_Card_From_Controls(TDevice*) {}

void TFormPanelDevice::Readers_Controls_To_Device(TDevice*) {}

void TFormPanelDevice::Readers_End_Editing() {}

bool TFormPanelDevice::Readers_Copy_Paste_Keys(QObject*, uint16_t, TShiftState) { return false; }

void TFormPanelDevice::Readers_Set_Grid_Events(bool) {}
