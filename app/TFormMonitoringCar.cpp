/*
 * Edits one vehicle of a vehicle group in place: Set_Group picks it by the passage card, Show_Car
 * fills the controls, and a change made in them is written straight back into the vehicle by
 * Edit_Change. The dialog keeps the group's pointer and an index, and Car() turns them into the
 * vehicle when it is needed. Set_Group has to run first, since without a vehicle Btn_OkClick
 * returns at once. Only Btn_OkClick writes to storage, and it ends the dialog only after a
 * successful store.
 */
#include "app/TFormMonitoringCar.h"

#include "app/TFormPersons.h"
#include "app/TPassagePersonSaved.h"
#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "core/Exception.h"
#include "core/tarnMesaj.h"
#include "model/TMainClass.h"

#include <QLabel>
#include <QPushButton>

TFormMonitoringCar::TFormMonitoringCar(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent)
    : TFormCar(Parent), FMain(Main), FForm_Main(Form_Main)
{
    setObjectName(QStringLiteral("FormMonitoringCar"));
    Label_Park_Kapasitesi_Yardim->setToolTip(QStringLiteral("   Grup kapasitesi   "));
    // stored only by Btn_OkClick, which ends the dialog once the vehicle is stored
    disconnect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    // the size was fixed with the button in place, so showing it moves nothing
    Btn_Ok->hide();
    for (TEdit* e : {Edit_Plaka_No, Edit_Model, Edit_Renk, Edit_Aciklama})
        connect(e, &QLineEdit::textChanged, this, [this] { Edit_Change(); });
    for (TNumberEdit* e : {Edit_Kart_No, Edit_Kapasite})
        e->OnChange = [this](QObject*) { Edit_Change(); };
    connect(Combo_Kisi, &QComboBox::editTextChanged, this, [this] { Edit_Change(); });
    for (TMyComboBox* c : {Combo_Kisi, Combo_Yakit_Turu})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Edit_Change(); });
    Edit_Plaka_No->setFocus();
}

TPersoneller::TAracBilgisi* TFormMonitoringCar::Car() const
{
    // Index -1 or one past the end of the list gives null, which the callers take as nothing to
    // do.
    return FGroup && FCar_Index >= 0 && FCar_Index < FGroup->Cars.Count() ? FGroup->Cars[FCar_Index] : nullptr;
}

void TFormMonitoringCar::Set_Group(TPersonel* Group)
{
    FGroup = Group;
    FCar_Index = -1;
    if (!Group)
        return;
    TAracBilgisi* added = Group->Cars.Add();
    added->Code_Persons = Group->Code;
    added->Kart_No = Group->Kart_No1;
    FCar_Index = int32_t(Group->Cars.Find_Card(Group->Kart_No1));
    Edit_Kart_No->setReadOnly(true);
    Show_Car();
}

void TFormMonitoringCar::Show_Car()
{
    TAracBilgisi* car = Car();
    if (!car)
        return;
    // Filling the controls fires their change signals; without the flag Edit_Change would show
    // Btn_Ok and read half-filled controls back into the vehicle.
    FLoading = true;
    Fill_Users(FMain.Personeller());
    Car_To_Controls(*car);
    FLoading = false;
}

void TFormMonitoringCar::Read_Car()
{
    if (TAracBilgisi* car = Car())
        Read_Controls(*car);
}

void TFormMonitoringCar::Edit_Change()
{
    if (FLoading)
        return;
    Btn_Ok->show();
    Read_Car();
}

void TFormMonitoringCar::Btn_OkClick()
{
    TAracBilgisi* car = Car();
    if (!car)
        return;
    Read_Car();
    bool stored = false;
    try {
        // A code below 1 marks a vehicle not stored yet, so code 0 is inserted while code 7 is
        // updated.
        stored = car->Code < 1 ? FMain.Personeller().Insert_Car(car) : FMain.Personeller().Update_Car(car);
    } catch (const Exception&) {
        stored = false;
    }
    // a vehicle that did not reach the table is not reported as stored: the dialog stays
    if (!stored) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    Passage_Person_Saved(FForm_Main, this);
    accept();
}

bool TFormMonitoringCar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter never confirms here, not even with "Tamam" shown
    return Enter_Pressed(Watched, Event) || TPickerDialog::eventFilter(Watched, Event);
}
