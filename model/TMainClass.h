#pragma once
// The one application-wide model container: the station's folders, the database, the
// logged-in operator and the program options of settings section "SettingsPrg", with
// the small shared operations windows and reports call.

#include "core/TEventContaniers.h"
#include "core/TGlobals.h"
#include "core/TSearchInDB.h"
#include "core/TVeritabani.h"
#include "model/TAccessGroups.h"
#include "model/TDepartmanlar.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TLogs.h"
#include "model/TPersoneller.h"
#include "model/TProgramUser.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAbstractButton;
class QListWidget;
class TTarnTreeView;
class TExcel;
class TReportFilter;
class TFormAcilisFormu;
class TListItems;

class TMainClass
{
public:
    struct TSettings
    {
        uint8_t prm1 = 0;
        bool prm2 = false;  // time service installed
        QString prm5;       // background picture of the main window
        bool prm6 = false;  // web mode
        int32_t prm7 = 80;  // web-mode HTTP port
        QString prm8;       // web-mode key
        bool prm9 = false;  // web-mode replies enciphered
        int32_t Poll_Period = 250; // ms from the start of a panel's monitoring cycle to the next

        bool operator==(const TSettings&) const = default;
    };

    class Tools
    {
    public:
        Tools() = delete;
        static QString Index_Text(const QString& Text, int Width, bool Right_Align, QChar Fill);
        static bool Is_Success_Event(uint8_t Event);
        static bool Is_Reader_Event(uint8_t Event);
        static bool Is_Device_Event(uint8_t Event, bool Device_Only);
        static QString Izin_Verilen_Olaylar();
        // The sheet of the next export for Title (the sheet name is what of it a name can hold).
        static void Excel_Sayfasi_Ac(const QString& Title);
        static bool Has_Vehicle_Groups();
        static void Show_Splash(int Max);
        static void Step_Splash();
        static void Close_Splash();
        static TFormAcilisFormu* Splash();
        // Bit i of Mask from item i's check mark, for the items that have a bit.
        static void Mask_Of_Checked_Items(uint32_t& Mask, TListItems& Items);
        // The relays of a device as items checked by Mask, and the checked names
        // joined by ", "; an unknown device gives an empty text and leaves Items.
        static void Fill_Relay_Items(uint32_t Mask, int Count, int64_t DeviceCode, TListItems* Items, QString& Text);
    };

    // The database settings dialog, shown until a connection opens; False when the
    // operator cancelled it. Unset, a database that does not open cannot be mended.
    static std::function<bool(TVeritabani& Database)>& AskSettingsUntilConnected();

    // The spreadsheet shared by every export (report_engine/TExcel.h), null until the
    // first. The container only holds it: the spreadsheet library plugs in how a sheet
    // is opened on it (freeing a hidden one, making one or adding the sheet).
    using TExcelHolder = std::unique_ptr<TExcel, void (*)(TExcel*)>;
    static std::function<void(TExcelHolder& Excel, const QString& Title)>& Excel_Sheet_Opener();
    TExcel* Excel() const { return FExcel.get(); }

    // The holder of the saved macro reports (reports/TReportFilter.h), kept for the whole
    // run; made at creation by the maker the reports library plugs in, null without one.
    using TReportFilterHolder = std::unique_ptr<TReportFilter, void (*)(TReportFilter*)>;
    static std::function<TReportFilterHolder()>& Macro_Holder_Maker();
    TReportFilter* Macro_Holder() const { return FMacro_Holder.get(); }

    // Opens the database (the settings file's, or Info when given); null when it does
    // not open and the settings dialog was cancelled: the program then ends with code 1.
    static std::unique_ptr<TMainClass> Create(const TVeritabani::TDBInfo* Info = nullptr);
    ~TMainClass();
    TMainClass(const TMainClass&) = delete;
    TMainClass& operator=(const TMainClass&) = delete;

    TGlobals& Globals() { return *FGlobals; }
    TVeritabani& Database() { return *FDatabase; }
    TSearchInDB& Search() { return *FSearch; }
    TEventContaniers& Event_Contaniers() { return *FEvent_Contaniers; }
    TProgramUser& Operator() { return *FOperator; }
    TDevicesMan& Devices() { return *FDevices; }
    TDoors& Doors() { return *FDoors; }
    TAccessGroups& Access_Groups() { return *FAccess_Groups; }
    TDepartmanlar& Departmanlar() { return *FDepartmanlar; }
    TPersoneller& Personeller() { return *FPersoneller; }
    TLogs& Logs() { return *FLogs; }
    TSettings Settings;

    void Load_Settings();
    void Save_Settings();
    // Reads the settings; a configured background picture that exists is returned for
    // the main window's layer picture (empty otherwise).
    QString Load_Logo();

    // The main window registers itself; Set_Menus_Enabled reaches its parts by name.
    QWidget* Main_Form() const { return FMain_Form; }
    void Set_Main_Form(QWidget* Form) { FMain_Form = Form; }
    void Set_Menus_Enabled(bool Enabled);
    static QString Search_Text(const QString& Text);
    // Picture 10 (expanded) or 11 (collapsed) of the shared 16 x 16 search pictures on
    // an expand button.
    static void Set_Expand_Button_Image(QAbstractButton* Glyph, bool Expanded);
    // The tree's Tag keeps its state: 11 expands it fully (Tag 10), anything else
    // collapses it fully (Tag 11); the button shows the new state.
    static void Toggle_Tree_Expand(QAbstractButton* Glyph, TTarnTreeView* Tree);
    // Frees the object each line of a list carries (item data of Qt::UserRole, a
    // QObject), then empties the list.
    static void Clear_Objects(QListWidget* List);
    // Device workers plug in here; without any there is nothing to stop.
    std::function<bool()> Finish_All_Device_Threads;
    bool Stop_Device_Threads();

    // The web-mode key's stored form: trimmed, 8 characters, a random filler, scrambled.
    static QString Encode_Web_Key(const QString& Key);
    static QString Decode_Web_Key(const QString& Stored);

private:
    TMainClass() = default;

    std::unique_ptr<TGlobals> FGlobals;
    std::unique_ptr<TVeritabani> FDatabase;
    std::unique_ptr<TSearchInDB> FSearch;
    std::unique_ptr<TEventContaniers> FEvent_Contaniers;
    std::unique_ptr<TProgramUser> FOperator;
    std::unique_ptr<TDevicesMan> FDevices;
    std::unique_ptr<TDoors> FDoors;
    std::unique_ptr<TAccessGroups> FAccess_Groups;
    std::unique_ptr<TDepartmanlar> FDepartmanlar;
    std::unique_ptr<TPersoneller> FPersoneller;
    std::unique_ptr<TLogs> FLogs;
    QWidget* FMain_Form = nullptr;
    TExcelHolder FExcel{nullptr, nullptr};
    TReportFilterHolder FMacro_Holder{nullptr, nullptr};
};

// The container of the running station.
extern TMainClass* MainClass;
