#pragma once
// The devices page of a real main window with the panel settings window in its lower
// part and the relay picker made as at start-up, for the tests of the window's pages.
#include "app/TFormDevices.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormPanelDevice.h"
#include "controls/TTarnGrid.h"
#include "core/TModalRunner.h"
#include "platform/TMessageSink.h"
#include "tests/support/TStationFixture.h"

#include <QTabWidget>
#include <QToolButton>

class TPanelDeviceFixture : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Start_Device_Workers();
    }
    void Before_Teardown() override
    {
        TModalRunner::Hook() = nullptr;
        Page = nullptr;
        Panel = nullptr;
    }

    // The main window showing the devices page, its first row selected.
    void Open()
    {
        TFormMain& f = Main();
        Panel = new TFormPanelDevice(&f);
        Page = new TFormDevices(MainClass->Devices(), &f, &f);
        f.Pages[TFormMain::pkDevices] = Page;
        Panel->Attach(Page);
        TFormDoorSelectRelays::Form() = new TFormDoorSelectRelays(&f);
        Show_Main();
        ASSERT_TRUE(f.Sayfa_Goster(TFormMain::pkDevices));
        TTestWindow::Pump();
    }

    TDeviceList& List() { return MainClass->Devices().Devices; }
    TDevice* Device(const QString& Name)
    {
        for (int i = 0; i < List().Count(); ++i)
            if (List()[i]->Device_Name == Name)
                return List()[i];
        ADD_FAILURE() << Name.toStdString();
        return nullptr;
    }
    // Selects the device's row on the devices page, which shows it in the window.
    void Select(const QString& Name)
    {
        for (int i = 0; i < List().Count(); ++i)
            if (List()[i]->Device_Name == Name) {
                Page->Grid_DeviceList->SetRow(i + 1);
                TTestWindow::Pump();
                ASSERT_EQ(Panel->Current_Device(), List()[i]);
                return;
            }
        FAIL() << Name.toStdString();
    }
    // Shows a page of the window, its tab too when it is one of the hidden ones.
    void Show_Page(QWidget* Tab)
    {
        QTabWidget* pages = Panel->PageControl;
        pages->setTabVisible(pages->indexOf(Tab), true);
        pages->setCurrentWidget(Tab);
        TTestWindow::Pump();
    }
    void Save() { Click(Page->Btn_Save_Device); }

    static QWidget* Editor(TTarnGrid* Grid, int Col)
    {
        return Grid->GridColumns()[Col].Properties.CellProperties.Control();
    }

    TFormDevices* Page = nullptr;
    TFormPanelDevice* Panel = nullptr;
    TRecordingSink Sink;
};
