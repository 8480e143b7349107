#pragma once
// "Araç Bilgisi": one vehicle of a vehicle group, with the person who uses it, its park
// capacity and its descriptive fields. Made for one edit and freed afterwards.

#include "app/TPickerDialog.h"
#include "model/TPersoneller.h"

#include <functional>

class QGroupBox;
class QLabel;
class TEdit;
class TMainClass;
class TMyComboBox;
class TNumberEdit;

class TFormCar : public TPickerDialog
{
public:
    using TPersonel = TPersoneller::TPersonel;
    using TAracBilgisi = TPersoneller::TAracBilgisi;
    using TKart_Kontrol = std::function<void(TPersonel* Node, TAracBilgisi* Car)>;

    explicit TFormCar(QWidget* Parent = nullptr);

    // The fuel kinds; a vehicle's Yakit_Turu is the index, 255 for none.
    static const QStringList& Yakit_Turleri();

    // Edits Car of Group (a new vehicle when Car is null) and stores it on OK; the card
    // goes through Kart_Kontrol first, which only warns. A group that already holds the
    // most vehicles gets no new one and sees nothing. True when confirmed and stored.
    static bool Arac_Duzenle(TMainClass& Main, QWidget* Owner, TPersonel* Group, TAracBilgisi* Car,
                             const TKart_Kontrol& Kart_Kontrol);

    // The persons and vehicle groups as drivers, but for the vehicle's own Group.
    void Fill_Users(TPersoneller& Personeller, const TPersonel* Group = nullptr);
    void Car_To_Controls(const TAracBilgisi& Car);
    // The typed vehicle into Car; with no user given the group itself uses it.
    void Controls_To_Car(const TPersonel& Group, TAracBilgisi& Car);
    // The typed vehicle into Car as the controls hold it: the user is the entry the combo
    // names, none (0) when it names none.
    void Read_Controls(TAracBilgisi& Car);

    QGroupBox* GroupBox_Arac = nullptr;
    QLabel* Label_Plaka_No = nullptr;
    TEdit* Edit_Plaka_No = nullptr;
    QLabel* Label_Kart_No = nullptr;
    TNumberEdit* Edit_Kart_No = nullptr;
    QLabel* Label_Kisi = nullptr;
    TMyComboBox* Combo_Kisi = nullptr;
    QLabel* Label_Kapasite = nullptr;
    TNumberEdit* Edit_Kapasite = nullptr;
    QLabel* Label_Park_Kapasitesi_Yardim = nullptr;
    QLabel* Label_Model = nullptr;
    TEdit* Edit_Model = nullptr;
    QLabel* Label_Renk = nullptr;
    TEdit* Edit_Renk = nullptr;
    QLabel* Label_Yakit_Turu = nullptr;
    TMyComboBox* Combo_Yakit_Turu = nullptr;
    QLabel* Label_Aciklama = nullptr;
    TEdit* Edit_Aciklama = nullptr;

    // The code of the vehicle's user.
    int64_t Code_Persons_User = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The node of the entry whose text is the combo's text; null when none is.
    TPersonel* Chosen_User() const;
};
