#pragma once
// "Tetiklenecek Röleleri Seçiniz": the relays of a panel that are to be switched. The
// caller fills the items (item i is relay i + 1) and reads their check marks after OK.

#include "app/TPickerDialog.h"
#include "core/TGraphic.h"

#include <QPointer>

class QCheckBox;
class TWexoListView;

class TFormDoorSelectRelays : public TPickerDialog
{
public:
    explicit TFormDoorSelectRelays(QWidget* Parent = nullptr);

    // The one picker of the station, made at start-up.
    static QPointer<TFormDoorSelectRelays>& Form();

    TWexoListView* ListView_Relay_List = nullptr;
    QCheckBox* Check_Tumu = nullptr;

    void Check_TumuClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Only gives the rows their height; holds no pictures.
    TImageList FRow_Height{1, 22};
};
