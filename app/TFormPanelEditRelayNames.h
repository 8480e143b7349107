#pragma once
// The dialog "Röle İsimleri": the names of a panel's relays in a grid, one row per relay
// the panel has; OK keeps the edited names, Cancel and Esc drop them.

#include "core/TTarnDialog.h"
#include "panel/TPanelDeviceInfo.h"

#include <memory>

class QPushButton;
class TTarnGrid;

class TFormPanelEditRelayNames : public TTarnDialog
{
public:
    explicit TFormPanelEditRelayNames(QWidget* Parent = nullptr);
    ~TFormPanelEditRelayNames() override;

    // The grid as the relay names fill and read it (number in column 1, name in column 2).
    TRelayNames::TNameGrid& Names_Grid() { return *FNames_Grid; }

    TTarnGrid* Grid_Relay_Names = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    std::unique_ptr<TRelayNames::TNameGrid> FNames_Grid;
};
