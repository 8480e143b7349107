#include "app/TProgram.h"

#include "app/TAppExceptions.h"
#include "app/TFormDeviceMultiSelect.h"
#include "app/TFormDeviceSelect.h"
#include "app/TFormDevices.h"
#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormDoors.h"
#include "app/TFormPersons.h"
#include "app/TFormPanelDevice.h"
#include "app/TFormMain.h"
#include "core/TGlobals.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TFormSQLConfig.h"
#include "controls/TWexoGifImage.h"
#include "model/TMainClass.h"
#include "panel/TPDeviceLib.h"
#include "report_engine/TExcel.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "reports/TFormAyrintiliGecisRaporu.h"
#include "reports/TReportFilter.h"
#include "sync/TDeviceCommandExecutors.h"
#include "sync/TDeviceThreads.h"
#include "sync/TFormDBMonitoring.h"
#include "app/TFormMonitoringEdit.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "sync/TSynchronizeCycle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <sys/stat.h>

namespace {

QPointer<TFormMain>& Main_Window()
{
    static QPointer<TFormMain> w;
    return w;
}

// The shared picture lists: never shown.
QPointer<TFormResourcesImage>& Resources_Image()
{
    static QPointer<TFormResourcesImage> r;
    return r;
}

// The report layouts: never shown, compiled into the layout file when it is missing.
QPointer<TFormRaporTasarim>& Report_Design_Form()
{
    static QPointer<TFormRaporTasarim> w;
    return w;
}

// A tooltip shows 100 ms after the mouse rests on a control.
class THintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_ToolTip_WakeUpDelay)
            return 100;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Qt has no setting for how long a tooltip stays: a control's own tooltip is shown
// here for 30 seconds. Tooltips of single items (lists, trees) keep Qt's own time.
class THintTimes : public QObject
{
public:
    static constexpr int HidePause = 30000;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && Watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(Watched);
            if (!w->toolTip().isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), w->toolTip(), w, QRect(), HidePause);
                return true;
            }
        }
        return QObject::eventFilter(Watched, e);
    }
};

void Set_Hint_Times()
{
    static QPointer<THintTimes> times;
    if (times)
        return;
    QApplication::setStyle(new THintStyle);
    times = new THintTimes;
    times->setParent(qApp);
    qApp->installEventFilter(times);
}

// Qt's own dialogs and standard buttons speak the station's language.
void Load_Qt_Translation()
{
    static QPointer<QTranslator> translator;
    if (translator)
        return;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Sizes and file kinds in Qt's file dialogs; the station's own number texts keep
    // their separator setting.
    QLocale::setDefault(turkish);
    translator = new QTranslator(qApp);
    if (translator->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The synchronisation panel; its side view lives in the main window.
QPointer<TFormDeviceSendProcess>& Sync_Panel()
{
    static QPointer<TFormDeviceSendProcess> p;
    return p;
}

} // namespace

TFormDeviceSendProcess* TProgram::Sync_Panel() { return ::Sync_Panel(); }

TFormMain* TProgram::FormMain() { return Main_Window(); }

void TProgram::Connect_Monitor_Page(TFormMain* Main, TFormDBMonitoring* Page, TFormDeviceSendProcess* Panel)
{
    QPointer<TFormDBMonitoring> page(Page);
    QPointer<TFormMain> main(Main);
    Main->Pages[TFormMain::pkMonitor] = Page;
    Main->Links.Monitor_Load_Doors = [page] {
        if (page)
            page->Load_Doors();
    };
    Main->Links.Monitor_Set_Monitoring = [page](bool Start) {
        if (page)
            page->Set_Monitoring(Start);
    };
    Main->Links.Monitor_Stop_DB_Monitoring = [page] {
        if (page)
            page->Stop_DB_Monitoring();
    };
    Main->Links.Monitor_Refresh_Second_Screens = [page] {
        if (page)
            page->Refresh_Second_Screens();
    };
    TFormBackupDelete::Is_DB_Monitoring() = [page] { return page && page->Is_DB_Monitoring(); };
    Page->Main_Links.Show_Monitoring_Image = [main](bool Running) {
        if (!main)
            return;
        main->Image_Monitor_Stop->setVisible(Running);
        main->Image_Monitor_Start->setVisible(!Running);
    };
    Page->Main_Links.Busy_Animation = [main](bool Show) {
        if (main)
            main->GifImage_Monitor->setVisible(Show);
    };
    Page->Main_Links.Show_Page = [main] {
        if (main && main->ListMenu_Monitor->MenuItems().Count() > 0)
            main->Btn_MonitorClick();
    };
    Page->Main_Links.Ana_Menuyu_Goster = [main] {
        if (main)
            main->Ana_Menuyu_Goster();
    };
    Page->Main_Links.Edit_Passage_Person = [main](TPersoneller::TPersonel* Node, int64_t& Parent_Code) {
        return main && MainClass && ::Edit_Passage_Person(*MainClass, main, Node, Parent_Code);
    };
    if (!Panel)
        return;
    QPointer<TFormDeviceSendProcess> panel(Panel);
    Panel->Monitor_Hooks.Start_DB_Monitoring = [page] {
        if (page)
            page->Start_DB_Monitoring(true);
    };
    Panel->Monitor_Hooks.Stop_DB_Monitoring = [page] {
        if (page)
            page->Stop_DB_Monitoring();
    };
    Panel->Monitor_Hooks.Is_DB_Monitoring = [page] { return page && page->Is_DB_Monitoring(); };
    Panel->Monitor_Hooks.Set_Busy = [main](bool Busy) {
        if (main)
            main->GifImage_Monitor->setVisible(Busy);
    };
    Page->Sync_Links.Start_Polling = [panel](bool Start) {
        if (panel)
            panel->Start_Polling(Start);
    };
    Page->Sync_Links.Set_Web_Listening = [panel](bool On) {
        if (panel)
            panel->Set_Web_Listening(On);
    };
    Page->Sync_Links.Is_Web_Listening = [panel] { return panel && panel->Is_Web_Listening(); };
    Page->Sync_Links.Is_Run_Active = [panel] { return panel && panel->Is_Device_Run(); };
    Page->Sync_Links.Stop_All = [panel] {
        if (panel)
            panel->Stop_All();
    };
    Page->Sync_Links.Set_Enabled = [panel](bool Enabled) {
        if (panel)
            panel->setEnabled(Enabled);
    };
    Page->Sync_Links.Current_Run = [panel]() -> TDeviceProcessThread* {
        return panel ? panel->Current_Run() : nullptr;
    };
}

void TProgram::Connect_Reports_Page(TFormMain* Main, TFormAyrintiliGecisRaporu* Page)
{
    QPointer<TFormAyrintiliGecisRaporu> page(Page);
    QPointer<TFormMain> main(Main);
    Main->Pages[TFormMain::pkReports] = Page;
    auto call = [page](void (TFormAyrintiliGecisRaporu::*Method)()) {
        return [page, Method] {
            if (page)
                (page->*Method)();
        };
    };
    Main->Links.Reports_Organizasyonlari_Yukle = call(&TFormAyrintiliGecisRaporu::Organizasyonlari_Yukle);
    Main->Links.Reports_Arac_Grubu_Var_Mi = call(&TFormAyrintiliGecisRaporu::Arac_Grubu_Var_Mi);
    Main->Links.Reports_Kapi_Agacini_Yukle = call(&TFormAyrintiliGecisRaporu::Kapi_Agacini_Yukle);
    Main->Links.Reports_Ozel_Gruplari_Yukle = call(&TFormAyrintiliGecisRaporu::Ozel_Gruplari_Yukle);
    Main->Links.Reports_Rapor_Sec = [page](int Index) {
        if (page)
            page->Rapor_Sec(Index);
    };
    Page->Main_Links.ListMenu_Raporlar = Main->ListMenu_Raporlar;
    // the menu's group holds the whole menu and 20 pixels below it (the layout gives the
    // group its height, so a collapsed group still folds away)
    Page->Main_Links.Fit_Report_Menu = [main] {
        if (!main)
            return;
        TWexoListMenu* menu = main->ListMenu_Raporlar;
        if (QWidget* panel = menu->parentWidget())
            panel->setMinimumHeight(menu->height() + 20);
    };
    Page->Main_Links.Ana_Menuyu_Goster = [main] {
        if (main)
            main->Ana_Menuyu_Goster();
    };
}

void TProgram::Init_Modules()
{
    // also the display name; one set apart would be appended to every window title
    QCoreApplication::setApplicationName(QStringLiteral("Portavo"));
    Load_Qt_Translation();
    TMainClass::AskSettingsUntilConnected() = &TFormSQLConfig::AskSettingsUntilConnected;
    TMainClass::Excel_Sheet_Opener() = &TExcel::Open_Shared_Sheet;
    TMainClass::Macro_Holder_Maker() = &TReportFilter::Make_Macro_Holder;
    TFormBackupDelete::EventText() = [](int Event) {
        return TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event));
    };
    Set_Hint_Times();
}

int TProgram::Start(const TVeritabani::TDBInfo* Info)
{
    Init_Modules();
    if (!MainClass) {
        auto m = TMainClass::Create(Info);
        if (!m)
            return 1;
        MainClass = m.release();
        MainClass->Departmanlar().Load_Basliklar();
        MainClass->Departmanlar().Load_Ozel_Gruplar();
    }
    if (!DeviceThreads)
        DeviceThreads = new TDeviceThreads;
    TSynchronizeCycle::Register(*MainClass);
    TDeviceCommandExecutors::Register(&MainClass->Database(), &MainClass->Devices());
    MainClass->Finish_All_Device_Threads = [] { return DeviceThreads ? DeviceThreads->Finish_All() : true; };
    if (!MainClass->Operator().Login()) {
        Shutdown();
        return 0;
    }
    TMainClass::Tools::Show_Splash(SplashSteps);
    try {
        // the long-lived windows, each after one step of the bar
        TMainClass::Tools::Step_Splash();
        Main_Window() = new TFormMain;
        TMainClass::Tools::Step_Splash();
        Resources_Image() = new TFormResourcesImage;
        TMainClass::Tools::Step_Splash();
        Report_Design_Form() = new TFormRaporTasarim;
        TGlobals::ReportCompiler() = [](const QString& FileName) {
            TPrinterReportCompiler().Compile(FileName, *Report_Design_Form());
        };
        // step 4: the panel settings window, never shown: its body lives in the devices page
        TMainClass::Tools::Step_Splash();
        auto* panelDevice = new TFormPanelDevice(Main_Window());
        // step 5: the devices page, owned by the main window
        TMainClass::Tools::Step_Splash();
        auto* devices = new TFormDevices(MainClass->Devices(), Main_Window(), Main_Window());
        Main_Window()->Pages[TFormMain::pkDevices] = devices;
        panelDevice->Attach(devices);
        // step 6: the doors page, owned by the main window
        TMainClass::Tools::Step_Splash();
        Main_Window()->Pages[TFormMain::pkDoors] = new TFormDoors(*MainClass, Main_Window(), Main_Window());
        // step 7: the persons page, owned by the main window
        TMainClass::Tools::Step_Splash();
        Main_Window()->Pages[TFormMain::pkPersons] = new TFormPersons(*MainClass, Main_Window(), Main_Window());
        // step 8: the reader picker, owned by the main window and reused for every door
        TMainClass::Tools::Step_Splash();
        TFormDeviceSelect::Form() = new TFormDeviceSelect(*MainClass, Main_Window());
        // the live monitor: its filters and person display, the page, the door-zone screen
        TFormMain* main = Main_Window();
        TMainClass::Tools::Step_Splash();
        auto* logFilter = new TFormMonitoringLogFilter(main);
        TMainClass::Tools::Step_Splash();
        auto* doorFilter = new TFormMonitoringDoorFilter(MainClass->Doors(), main);
        TMainClass::Tools::Step_Splash();
        auto* slave = new TFormMonitoringSlave(main);
        TMainClass::Tools::Step_Splash();
        auto* monitor = new TFormDBMonitoring(*MainClass);
        monitor->setParent(main, monitor->windowFlags());
        monitor->Log_Filter = logFilter;
        monitor->Door_Filter = doorFilter;
        monitor->Slave_Screen = slave;
        TMainClass::Tools::Step_Splash();
        monitor->Door_Zones_Screen = new TFormMonitoringDoorZones(main);
        // steps 14 to 16: the day, hour-period and relay pickers of the grids
        TMainClass::Tools::Step_Splash();
        TFormDoorAccessDays::Form() = new TFormDoorAccessDays(main);
        TMainClass::Tools::Step_Splash();
        TFormDoorInputTimeZones::Form() = new TFormDoorInputTimeZones(main);
        TMainClass::Tools::Step_Splash();
        TFormDoorSelectRelays::Form() = new TFormDoorSelectRelays(main);
        // step 17: the synchronisation panel
        TMainClass::Tools::Step_Splash();
        ::Sync_Panel() = new TFormDeviceSendProcess(*MainClass);
        Main_Window()->Set_Sync_Panel(::Sync_Panel());
        // Opening the panel reloads its list when the devices page has changed devices.
        ::Sync_Panel()->Devices_Changed = [devices = QPointer<TFormDevices>(devices)] {
            return devices && devices->Devices_Changed();
        };
        Connect_Monitor_Page(main, monitor, ::Sync_Panel());
        // step 18: the second reader picker
        TMainClass::Tools::Step_Splash();
        TFormDeviceMultiSelect::Form() = new TFormDeviceMultiSelect(*MainClass, main);
        // the reports page, the last of the long-lived windows
        TMainClass::Tools::Step_Splash();
        auto* reports = new TFormAyrintiliGecisRaporu(*MainClass);
        reports->setParent(main, reports->windowFlags());
        Connect_Reports_Page(main, reports);
        Main_Window()->showMaximized();
    } catch (...) {
        TMainClass::Tools::Close_Splash();
        throw;
    }
    return -1;
}

void TProgram::Shutdown()
{
    TMainClass::Tools::Close_Splash();
    // The panel's run and web server end first: their calls reach the windows.
    delete ::Sync_Panel().data();
    ::Sync_Panel() = nullptr;
    // Workers end before the windows and the container their handlers reach; one that
    // does not end in time is cut loose and calls nothing more on this thread.
    if (DeviceThreads) {
        DeviceThreads->Shutdown(Worker_Shutdown_Wait);
        delete DeviceThreads;
        DeviceThreads = nullptr;
    }
    // The executors reach the container: no command runs once it is gone.
    TDeviceCommandExecutors::Unregister();
    if (MainClass)
        MainClass->Finish_All_Device_Threads = nullptr;
    delete Main_Window().data();
    Main_Window() = nullptr;
    TGlobals::ReportCompiler() = nullptr;
    delete Report_Design_Form().data();
    Report_Design_Form() = nullptr;
    delete Resources_Image().data();
    Resources_Image() = nullptr;
    delete MainClass;
    MainClass = nullptr;
}

int TProgram::Run()
{
    // What the station writes (database, backups, exports, logs) is its user's alone,
    // also where a library creates the file.
    ::umask(077);
    int result;
    try {
        result = Start();
        if (result < 0) {
            QApplication::exec();
            result = 0;
        }
    } catch (...) {
        TAppExceptions::CurrentException(nullptr);
        result = 1;
    }
    Shutdown();
    return result;
}
