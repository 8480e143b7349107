/*
 * Runs a dialog in which one vehicle of a group is entered or edited. Arac_Duzenle fills the
 * controls, shows the form, reads it into a fresh record, lets the caller's callback see that
 * record and stores it; a null Car means a new vehicle. The user field is the involved part:
 * Chosen_User turns its text into a list entry, Read_Controls takes that entry's code, and
 * Controls_To_Car falls back to the group itself. Fill_Users has to run before Car_To_Controls,
 * because it clears the user field.
 */
#include "app/TFormCar.h"

#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "core/Exception.h"
#include "core/TModalRunner.h"
#include "core/TStringList.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

TFormCar::TFormCar(QWidget* Parent) : TPickerDialog(Parent, QStringLiteral("Araç Bilgisi"))
{
    setObjectName(QStringLiteral("FormCar"));
    GroupBox_Arac = new QGroupBox(this);
    auto* grid = new QGridLayout(GroupBox_Arac);
    int row = 0;
    // Adds one line to the grid and hands the new label back through the reference. With a Holder,
    // the layout takes the cell, so the caller must have put Control into it; the label's buddy is
    // Control either way.
    auto addRow = [&](QLabel*& Label, const QString& Caption, QWidget* Control, QLayout* Holder = nullptr) {
        Label = new QLabel(Caption, GroupBox_Arac);
        grid->addWidget(Label, row, 0);
        if (Holder)
            grid->addLayout(Holder, row, 1);
        else
            grid->addWidget(Control, row, 1);
        Label->setBuddy(Control);
        ++row;
    };
    auto edit = [this](const char* Name) {
        auto* e = new TEdit(GroupBox_Arac);
        e->setObjectName(QLatin1String(Name));
        return e;
    };
    auto combo = [this](const char* Name) {
        auto* c = new TMyComboBox(GroupBox_Arac);
        c->setObjectName(QLatin1String(Name));
        return c;
    };

    Edit_Plaka_No = edit("Edit_Plaka_No");
    Edit_Plaka_No->CharCase = ecUpperCase;
    addRow(Label_Plaka_No, QStringLiteral("Araç Plakası"), Edit_Plaka_No);

    Edit_Kart_No = new TNumberEdit(GroupBox_Arac);
    Edit_Kart_No->setObjectName(QStringLiteral("Edit_Kart_No"));
    addRow(Label_Kart_No, QStringLiteral("Araç Kart No"), Edit_Kart_No);

    Combo_Kisi = combo("Combo_Kisi");
    Combo_Kisi->setEditable(true);
    // a typed name that is no entry stays a name; Enter belongs to the dialog
    Combo_Kisi->setInsertPolicy(QComboBox::NoInsert);
    Combo_Kisi->setMaxVisibleItems(30);
    addRow(Label_Kisi, QStringLiteral("Aracı Kullanan Kişi"), Combo_Kisi);

    Edit_Kapasite = new TNumberEdit(GroupBox_Arac);
    Edit_Kapasite->setObjectName(QStringLiteral("Edit_Kapasite"));
    // The limit matches the 32-bit field of the record: Read_Controls narrows the value with a
    // plain cast, which would mangle a larger number.
    Edit_Kapasite->Value_Limit().SetMaxValue(std::numeric_limits<int32_t>::max());
    Label_Park_Kapasitesi_Yardim = new QLabel(QStringLiteral("?"), GroupBox_Arac);
    Label_Park_Kapasitesi_Yardim->setObjectName(QStringLiteral("Label_Park_Kapasitesi_Yardim"));
    QFont help = Label_Park_Kapasitesi_Yardim->font();
    help.setBold(true);
    Label_Park_Kapasitesi_Yardim->setFont(help);
    Label_Park_Kapasitesi_Yardim->setStyleSheet(QStringLiteral("color: #0000C0"));
    Label_Park_Kapasitesi_Yardim->setCursor(Qt::WhatsThisCursor);
    Label_Park_Kapasitesi_Yardim->setToolTip(QStringList{
        QStringLiteral("   Bu araç için grup kapasitesi.   "),
        QStringLiteral("   Ör; "),
        QStringLiteral("       Bu alanın değeri 1 ise ve gruptaki diğer araçlardan   "),
        QStringLiteral("   bir tanesi içeri girmiş ise, o çıkmadan bu araç giremez.   "),
        QStringLiteral("       Bu alanın değeri 2 ise ve gruptaki diğer araçlardan   "),
        QStringLiteral("   iki tanesi içeri girmiş ise bu araç giremez.   "),
    }.join(u'\n'));
    auto* capacity = new QHBoxLayout;
    capacity->addWidget(Edit_Kapasite);
    capacity->addSpacing(6);
    capacity->addWidget(Label_Park_Kapasitesi_Yardim);
    capacity->addStretch(1);
    Edit_Kapasite->setFixedWidth(90);
    addRow(Label_Kapasite, QStringLiteral("Park Kapasitesi"), Edit_Kapasite, capacity);

    Edit_Model = edit("Edit_Model");
    addRow(Label_Model, QStringLiteral("Marka-Model"), Edit_Model);
    Edit_Renk = edit("Edit_Renk");
    addRow(Label_Renk, QStringLiteral("Renk"), Edit_Renk);

    Combo_Yakit_Turu = combo("Combo_Yakit_Turu");
    Combo_Yakit_Turu->addItems(Yakit_Turleri());
    Combo_Yakit_Turu->SetItemIndex(-1);
    addRow(Label_Yakit_Turu, QStringLiteral("Yakıt Türü"), Combo_Yakit_Turu);

    Edit_Aciklama = edit("Edit_Aciklama");
    addRow(Label_Aciklama, QStringLiteral("Açıklama"), Edit_Aciklama);
    grid->setColumnMinimumWidth(1, 240);
    grid->setHorizontalSpacing(12);

    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupBox_Arac);
    all->addLayout(Button_Row(nullptr));
    Btn_Cancel->setText(QStringLiteral("İptal "));
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Fix_Client_Size(0, 0);
}

const QStringList& TFormCar::Yakit_Turleri()
{
    // The position in this list is the number stored with the vehicle: 0 is the blank entry, 1 is
    // Benzin and 6 is Elektrik. Reordering or inserting entries would change the meaning of stored
    // vehicles; new kinds belong at the end.
    static const QStringList kinds{QString(),          QStringLiteral("Benzin"), QStringLiteral("Motorin"),
                                   QStringLiteral("LPG"), QStringLiteral("Bio"),    QStringLiteral("Hibrid"),
                                   QStringLiteral("Elektrik")};
    return kinds;
}

void TFormCar::Fill_Users(TPersoneller& Personeller, const TPersonel* Group)
{
    TStringList users;
    // Each object is a person's or group's address. It travels as item data and Chosen_User casts
    // it back to a pointer, so these objects have to stay alive while the dialog is open.
    Personeller.Fill_List(&users, {TPersoneller::gtPerson, TPersoneller::gtVehicleGroup}, nullptr);
    Combo_Kisi->clear();
    // The vehicle's own group is no driver of it: an empty choice names the group anyway.
    for (int i = 0; i < users.Count(); ++i)
        if (!Group || users.Objects(i) != static_cast<const void*>(Group))
            Combo_Kisi->addItem(users.Strings(i), QVariant::fromValue(users.Objects(i)));
    // no user chosen until the vehicle or the operator names one
    Combo_Kisi->SetItemIndex(-1);
}

void TFormCar::Car_To_Controls(const TAracBilgisi& Car)
{
    Edit_Plaka_No->setText(tarnStr::Trim(Car.Plaka_No));
    Edit_Model->setText(tarnStr::Trim(Car.Marka_Model));
    Edit_Renk->setText(tarnStr::Trim(Car.Renk));
    Edit_Aciklama->setText(tarnStr::Trim(Car.Aciklama));
    Edit_Kart_No->SetValue(Car.Kart_No);
    Edit_Kapasite->SetValue(Car.Kapasite);
    // A number past the end of the list shows as no choice. With seven kinds, the 255 that
    // Read_Controls stores for no choice fails the comparison and gives -1 again.
    Combo_Yakit_Turu->SetItemIndex(Car.Yakit_Turu < Combo_Yakit_Turu->count() ? int(Car.Yakit_Turu) : -1);
    Code_Persons_User = Car.Code_Persons_User;
    const QString user = tarnStr::Trim(Car.Kisi_Adi);
    Combo_Kisi->SetValue(user);
    // The name is also set as plain text, so a user who is no entry of the list still appears in
    // the field.
    Combo_Kisi->setEditText(user);
}

TPersoneller::TPersonel* TFormCar::Chosen_User() const
{
    const QString text = Combo_Kisi->currentText();
    // With "Ali" chosen and "veli" typed over it, the index can still point at Ali. The text then
    // differs, and the search either finds "Veli" or gives -1, which makes the result null.
    int i = Combo_Kisi->currentIndex();
    // typing changes the text, not the chosen entry: a typed name chooses the entry
    // it spells, whatever the case of its letters
    if (i < 0 || Combo_Kisi->itemText(i) != text)
        i = Combo_Kisi->findText(text, Qt::MatchFixedString);
    return i >= 0 ? static_cast<TPersonel*>(Combo_Kisi->itemData(i).value<void*>()) : nullptr;
}

void TFormCar::Controls_To_Car(const TPersonel& Group, TAracBilgisi& Car)
{
    // No name, or the group's own name (a vehicle the group itself uses): the group.
    const QString text = tarnStr::Trim(Combo_Kisi->currentText());
    // The group's name counts as the group only when no entry matches it. Fill_Users leaves the
    // group itself out of the list, so a listed person of the same name takes precedence.
    const bool nobody = text.isEmpty() || (!Chosen_User() && text.compare(tarnStr::Trim(Group.Display_Name), Qt::CaseInsensitive) == 0);
    if (nobody)
        Combo_Kisi->setEditText(Group.Display_Name);
    // The order matters on both sides. The group's name goes into the field first, so that
    // Kisi_Adi is read from it; the group's code is set afterwards, because Read_Controls
    // overwrites the code with the result of its own lookup, 0 when no entry matches.
    Read_Controls(Car);
    if (nobody) {
        Code_Persons_User = Group.Code;
        Car.Code_Persons_User = Group.Code;
    }
}

void TFormCar::Read_Controls(TAracBilgisi& Car)
{
    Car.Plaka_No = tarnStr::Trim(tarnStr::Buyuk_Harfe_Cevir_Ingilizce(Edit_Plaka_No->text()));
    Car.Kart_No = Edit_Kart_No->Value();
    Car.Kapasite = int32_t(Edit_Kapasite->Value());
    Car.Marka_Model = tarnStr::Trim(tarnStr::Bas_Harfleri_Buyut(Edit_Model->text()));
    Car.Renk = tarnStr::Trim(tarnStr::Bas_Harfleri_Buyut(Edit_Renk->text()));
    // no choice is 255
    Car.Yakit_Turu = uint8_t(Combo_Yakit_Turu->ItemIndex());
    Car.Aciklama = tarnStr::Trim(Edit_Aciklama->text());
    const TPersonel* user = Chosen_User();
    // A typed name that matches no entry is kept as a name with code 0; Kisi_Adi below is taken
    // from the field's text, not from the entry.
    Code_Persons_User = user ? user->Code : 0;
    Car.Code_Persons_User = Code_Persons_User;
    Car.Kisi_Adi = tarnStr::Bas_Harfleri_Buyut(Combo_Kisi->currentText());
}

bool TFormCar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter confirms wherever the focus is
    return Enter_Confirms(Watched, Event) || TPickerDialog::eventFilter(Watched, Event);
}

bool TFormCar::Arac_Duzenle(TMainClass& Main, QWidget* Owner, TPersonel* Group, TAracBilgisi* Car,
                            const TKart_Kontrol& Kart_Kontrol)
{
    // Max_Cars limits additions only: a vehicle that already exists can still be edited in a full
    // group.
    if (!Group || (!Car && Group->Cars.Count() >= TPersoneller::Max_Cars))
        return false;
    TFormCar form(Owner);
    form.Fill_Users(Main.Personeller(), Group);
    if (Car)
        form.Car_To_Controls(*Car);
    // The edit reaches the group's list only once it is stored, so a failed store
    // leaves neither a vehicle that is not in the table nor values that are not. The
    // operator is told, and the dialog comes back as he left it, to store again or cancel.
    std::unique_ptr<TAracBilgisi> edited;
    for (bool stored = false; !stored;) {
        if (TModalRunner::Execute(form) != QDialog::Accepted)
            return false;
        // Each attempt starts from a new record. For an edit it begins as a copy of Car, so the
        // fields that have no control on the form, its key among them, are carried into the
        // update.
        edited = std::make_unique<TAracBilgisi>();
        if (Car)
            edited->Assign(*Car);
        else
            edited->Code_Persons = Group->Code;
        form.Controls_To_Car(*Group, *edited);
        // Runs after the controls are read and before the store, so whatever it changes in the
        // record is stored too.
        if (Kart_Kontrol)
            Kart_Kontrol(Group, edited.get());
        // A std::exception leaves stored at false and so ends like a refused store: the message
        // appears and the loop shows the same form again with its entries.
        try {
            stored = Car ? Main.Personeller().Update_Car(edited.get()) : Main.Personeller().Insert_Car(edited.get());
        } catch (const std::exception&) {
        }
        if (!stored)
            tarnMesaj::Kaydedilemedi(Owner);
    }
    // An edit is copied into the existing object, so pointers to Car held elsewhere stay valid. A
    // new record is released to the group's list, which holds it from then on.
    if (Car)
        Car->Assign(*edited);
    else
        Group->Cars.Add(edited.release());
    return true;
}
