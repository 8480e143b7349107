#pragma once
// "Araç Bilgisi" from the live monitor: the vehicle of a vehicle group that holds the
// passage card, or a new one with that card. "Tamam" shows only once something changed
// and Enter never confirms; the card is not checked.

#include "app/TFormCar.h"

#include <cstdint>

class TFormMain;
class TMainClass;

class TFormMonitoringCar : public TFormCar
{
public:
    TFormMonitoringCar(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent);

    // Prepares the dialog for the group's passage card (its Kart_No1): a new vehicle with
    // the card is appended to the group's Cars, and the first vehicle holding the card is
    // the one edited.
    void Set_Group(TPersonel* Group);
    TPersonel* Group() const { return FGroup; }
    int32_t Car_Index() const { return FCar_Index; }

    void Show_Car();
    void Read_Car();
    void Edit_Change();
    void Btn_OkClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TAracBilgisi* Car() const;

    TMainClass& FMain;
    TFormMain* FForm_Main;
    TPersonel* FGroup = nullptr;
    int32_t FCar_Index = -1;
    bool FLoading = false;
};
