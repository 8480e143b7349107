/*
 * Lets the user tick the log events to be shown and keeps the choice in Log_Event_Options. The
 * panel library's TLog fills and reads the list through the TListViewEvents adapter, which maps
 * its calls onto list view rows. Data flows from the mask to the rows in Fill_List and back again
 * only in Btn_TamamClick, so ticks have no effect on Event_Allowed until OK is pressed.
 */
#include "sync/TFormMonitoringLogFilter.h"

#include "controls/TDialogParts.h"
#include "controls/TGradPanel.h"
#include "controls/TWexoListView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using TLogLib = TPDeviceLib::TLogLib;

TListViewEvents::TListViewEvents(TWexoListView* View) : FView(View) {}

void TListViewEvents::Clear() { FView->Clear(); }

void TListViewEvents::Add(const QString& Position, const QString& Text, int Data, bool Checked)
{
    TListItem* item = FView->Add();
    item->SubItems << Position << Text;
    // The number itself is stored in the pointer-sized field; it is not an address and must not be
    // dereferenced.
    item->Data = reinterpret_cast<void*>(intptr_t(Data));
    item->SetChecked(Checked);
}

int TListViewEvents::Count() const { return FView->Items().Count(); }

// Index is passed on as it is, so it has to lie between 0 and Count() - 1.
bool TListViewEvents::Checked(int Index) const { return FView->Items()[Index]->Checked(); }

TFormMonitoringLogFilter::TFormMonitoringLogFilter(QWidget* Parent) : TTarnDialog(Parent)
{
    setWindowTitle(QStringLiteral("Gösterilecek Kayıtları Seçiniz"));
    setFixedSize(640, 560);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));
    // Sets the 63 low bits. It must come before Fill_List at the end of the constructor, which
    // takes the ticks from this mask.
    Log_Event_Options.Decode(0x7FFFFFFFFFFFFFFFull);

    auto* title = TDialogParts::Title_Strip(this, QStringLiteral("Gösterilecek Kayıtlar"));
    ListView_Loglar = TDialogParts::Event_List();

    Check_Tum_Loglar = new QCheckBox(QStringLiteral("Tüm Loglar"));
    Check_Tum_Loglar->setToolTip(QStringLiteral("   Tüm Loglar   "));
    Check_Tum_Loglar->setChecked(true);
    auto* buttons = TDialogParts::Ok_Cancel_Row(Check_Tum_Loglar, Btn_Tamam, Btn_Iptal);
    auto* main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addWidget(ListView_Loglar);
    main->addLayout(buttons);

    // The clicked signal comes from the user's click and not from setChecked, so setting the box
    // from code leaves the rows alone.
    connect(Check_Tum_Loglar, &QCheckBox::clicked, this, [this] {
        for (int i = 0; i < ListView_Loglar->Items().Count(); ++i)
            ListView_Loglar->Items()[i]->SetChecked(Check_Tum_Loglar->isChecked());
        ListView_Loglar->viewport()->update();
    });
    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { Btn_TamamClick(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });
    Fill_List();
}

bool TFormMonitoringLogFilter::Event_Allowed(uint8_t Event) const
{
    return Log_Event_Options.Get_Option(TLogLib::TLogEvent(Event));
}

void TFormMonitoringLogFilter::Fill_List()
{
    TListViewEvents items(ListView_Loglar);
    TLogLib::TLog::EventsToList(&items, &Log_Event_Options);
}

void TFormMonitoringLogFilter::showEvent(QShowEvent* Event)
{
    // Refilled before the base class handles the event, so the rows match the mask again when the
    // dialog appears.
    Fill_List();
    TTarnDialog::showEvent(Event);
}

void TFormMonitoringLogFilter::Btn_TamamClick()
{
    TListViewEvents items(ListView_Loglar);
    TLogLib::TLog::EventsFromList(&items, &Log_Event_Options);
    accept();
}
