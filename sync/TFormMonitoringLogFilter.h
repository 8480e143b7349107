#pragma once
// Which passage events the live monitor shows: a mask of events kept in memory for the
// run, every event shown at first. Each showing lists the mask again, so what "İptal"
// left behind is forgotten.

#include "core/TTarnDialog.h"
#include "panel/TPDeviceLib.h"

class QCheckBox;
class QPushButton;
class TWexoListView;

// A check-box list view's rows as the event list of the panel library.
class TListViewEvents : public TPDeviceLib::TLogLib::TEventListItems
{
public:
    explicit TListViewEvents(TWexoListView* View);
    void Clear() override;
    void Add(const QString& Position, const QString& Text, int Data, bool Checked) override;
    int Count() const override;
    bool Checked(int Index) const override;

private:
    TWexoListView* FView = nullptr;
};

class TFormMonitoringLogFilter : public TTarnDialog
{
public:
    explicit TFormMonitoringLogFilter(QWidget* Parent = nullptr);

    bool Event_Allowed(uint8_t Event) const;

    TPDeviceLib::TLogLib::TLogEventOptions Log_Event_Options;

    QCheckBox* Check_Tum_Loglar = nullptr;
    TWexoListView* ListView_Loglar = nullptr;
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;

    void Btn_TamamClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Fill_List();
};
