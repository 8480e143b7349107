/*
 * Lets the operator tick week days in a seven-row list and moves the ticks to and from an
 * access-days record. The caller fills the list with Gunleri_Yukle and collects the result with
 * Gunleri_Al; nothing here writes to a record otherwise. Row and day are linked by position alone,
 * so the constructor, the load and the store must keep the same Monday-to-Sunday order.
 */
#include "app/TFormDoorAccessDays.h"

#include "controls/TWexoListView.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFormDoorAccessDays::TFormDoorAccessDays(QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Geçiş Yapılacak Günler"))
{
    ListView_Gunler = new TWexoListView;
    ListView_Gunler->setObjectName(QStringLiteral("ListView_Gunler"));
    ListView_Gunler->Editing = false;
    ListView_Gunler->SetCheckboxes(true);
    ListView_Gunler->SetColumns({{QString(), 23}, {QStringLiteral("Haftanın Günleri"), 100}});
    ListView_Gunler->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char* day : {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"})
        ListView_Gunler->Add()->SubItems << QString::fromUtf8(day);

    Check_Tum_Gunler = new QCheckBox(QStringLiteral("Tüm günler"));
    Check_Tum_Gunler->setObjectName(QStringLiteral("Check_Tum_Gunler"));
    // The clicked signal comes from a press and not from setChecked, so setting the box in code
    // leaves the day marks alone.
    connect(Check_Tum_Gunler, &QCheckBox::clicked, this, [this] { Check_Tum_GunlerClick(); });

    auto* main = new QVBoxLayout(this);
    main->addWidget(ListView_Gunler, 1);
    main->addWidget(Check_Tum_Gunler, 0, Qt::AlignLeft);
    main->addLayout(Button_Row(nullptr));
    // Every day's row and the header without a scroll bar.
    ListView_Gunler->setMinimumSize(23 + 100 + 2 * ListView_Gunler->frameWidth(),
                                    ListView_Gunler->HeaderHeight() + 7 * ListView_Gunler->RowHeight() +
                                        2 * ListView_Gunler->frameWidth());
    Fix_Client_Size(218, 167);
}

QPointer<TFormDoorAccessDays>& TFormDoorAccessDays::Form()
{
    // Empty until assigned, and null again once the dialog is destroyed, so test it before use.
    static QPointer<TFormDoorAccessDays> form;
    return form;
}

void TFormDoorAccessDays::Gunleri_Yukle(const TPDeviceLib::TUserLib::TAccessDays& Days)
{
    const bool days[7] = {Days.Monday, Days.Tuesday, Days.Wednesday, Days.Thursday,
                          Days.Friday, Days.Saturday, Days.Sunday};
    // A record with only Tuesday set makes days[1] true, which ticks row 1, Salı, and unticks the
    // other six.
    for (int i = 0; i < 7; ++i)
        ListView_Gunler->Items()[i]->SetChecked(days[i]);
    ListView_Gunler->viewport()->update();
}

void TFormDoorAccessDays::Gunleri_Al(TPDeviceLib::TUserLib::TAccessDays& Days) const
{
    // Pointers to the fields let the loop write into the caller's record; an unticked row stores
    // false over an earlier true.
    bool* days[7] = {&Days.Monday, &Days.Tuesday, &Days.Wednesday, &Days.Thursday,
                     &Days.Friday, &Days.Saturday, &Days.Sunday};
    for (int i = 0; i < 7; ++i)
        *days[i] = ListView_Gunler->Items()[i]->Checked();
}

void TFormDoorAccessDays::Check_Tum_GunlerClick()
{
    Check_All(ListView_Gunler, Check_Tum_Gunler->isChecked());
}

bool TFormDoorAccessDays::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListView_Gunler && Event->type() == QEvent::FocusOut) {
        // Leaving the list for another control clears its selection; the marks stay.
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        // Switching to another window or opening a popup is no real departure, so the selection is
        // kept for the return.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ListView_Gunler->Deselect();
    } else if (Enter_Confirms(Watched, Event)) {
        // Enter answers OK wherever the focus is.
        return true;
    }
    return TPickerDialog::eventFilter(Watched, Event);
}
