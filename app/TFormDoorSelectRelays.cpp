/*
 * Offers a list of items with check marks, plus one box that marks or clears them together. The
 * constructor builds the controls and ties the box to Check_TumuClick, which passes its state on
 * to the list. Whenever the dialog is shown, showEvent sets the box from the marks the items carry
 * at that moment, so the items have to be filled and marked before showing.
 */
#include "app/TFormDoorSelectRelays.h"

#include "controls/TWexoListView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormDoorSelectRelays::TFormDoorSelectRelays(QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Tetiklenecek Röleleri Seçiniz"))
{
    ListView_Relay_List = new TWexoListView;
    ListView_Relay_List->setObjectName(QStringLiteral("ListView_Relay_List"));
    ListView_Relay_List->Editing = false;
    ListView_Relay_List->SetCheckboxes(true);
    ListView_Relay_List->SetShowColumnHeaders(false);
    ListView_Relay_List->SetColumns({{QStringLiteral("Kapı Röleleri"), 240}});
    ListView_Relay_List->SmallImages = &FRow_Height;

    Check_Tumu = new QCheckBox(QStringLiteral(" Tümü"));
    Check_Tumu->setObjectName(QStringLiteral("Check_Tumu"));
    // setChecked does not emit clicked, so setting the box in showEvent cannot run Check_All and
    // overwrite the marks.
    connect(Check_Tumu, &QCheckBox::clicked, this, [this] { Check_TumuClick(); });

    auto* main = new QVBoxLayout(this);
    main->addWidget(ListView_Relay_List, 1);
    main->addLayout(Button_Row(Check_Tumu));
    // Enter on the focused "İptal" cancels, as the button says.
    Btn_Cancel->setAutoDefault(true);
    Fix_Client_Size(317, 448);
}

QPointer<TFormDoorSelectRelays>& TFormDoorSelectRelays::Form()
{
    static QPointer<TFormDoorSelectRelays> form;
    return form;
}

void TFormDoorSelectRelays::Check_TumuClick()
{
    Check_All(ListView_Relay_List, Check_Tumu->isChecked());
}

void TFormDoorSelectRelays::showEvent(QShowEvent* Event)
{
    {
        const QSignalBlocker quiet(Check_Tumu);
        bool any = false;
        for (int i = 0; i < ListView_Relay_List->Items().Count(); ++i)
            any = any || ListView_Relay_List->Items()[i]->Checked();
        // One marked item is enough: off, on, off gives a ticked box, and an empty list an
        // unticked one.
        Check_Tumu->setChecked(any);
    }
    ListView_Relay_List->viewport()->update();
    TPickerDialog::showEvent(Event);
    Btn_Cancel->setFocus(Qt::OtherFocusReason);
}
