/*
 * Drives the panel settings window as it stands inside the devices page, over a real main window
 * and a seeded database. Each test seeds its devices, calls Open, selects a grid row and then
 * reads or edits the controls. An edit goes into the device object listed for that row and raises
 * its Changed flag; Saved then stores it through the page and reads the device back. The checks
 * therefore compare three places: the control, the listed object and the stored device.
 */
#include "app/TFormDevices.h"
#include "app/TFormPanelDevice.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoHexEdit.h"
#include "controls/TWexoListView.h"
#include "core/TGlobals.h"
#include "core/TIniFile.h"
#include "tests/support/TStationFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using TLogEvent = TPDeviceLib::TLogLib::TLogEvent;
// LastEvent is itself a valid event, hence the +1. The number serves both as the expected length
// of the event list and as the width of the all-events bit mask.
constexpr int kEvents = TPDeviceLib::TLogLib::LastEvent + 1;

} // namespace

class TFormPanelDeviceTest : public TStationFixture
{
protected:
    // The main window with the devices page shown, the settings window in its lower part,
    // on its "Ayarlar" page.
    void Open()
    {
        Window = new TFormPanelDevice(&Main());
        Page = new TFormDevices(MainClass->Devices(), &Main(), &Main());
        // The page has to be in its slot before Sayfa_Goster is called, which picks the page to
        // show by that slot.
        Main().Pages[TFormMain::pkDevices] = Page;
        // From here on the window's Panel_Body is a child of the page's Panel_Device_Body. The
        // window itself stays hidden and serves only as the owner of the controls.
        Window->Attach(Page);
        Show_Main();
        ASSERT_TRUE(Main().Sayfa_Goster(TFormMain::pkDevices));
        TTestWindow::Pump();
        Grid = Page->Grid_DeviceList;
        // The controls under test must be on the visible tab, since hidden widgets cannot take the
        // focus.
        Window->PageControl->setCurrentWidget(Window->TabSheet_Genel);
        TTestWindow::Pump();
    }



    // Gives the page's own object, not a copy, so a test can watch Changed rise on an edit and
    // fall on a save. The devices start at row 1.
    TDevice* Listed(int Row) { return Page->Device_Of_Row(Row); }

    // The device as the database holds it once the page stored its row.
    std::unique_ptr<TDevice> Saved(const QString& Name)
    {
        // Calls the handler directly instead of clicking, so the save does not depend on the
        // button being enabled. The case loop checks that state by itself.
        Page->Btn_Save_DeviceClick();
        return Stored_Device(Name);
    }

    // Both widgets are created with Main() as their parent argument and are not deleted here. All
    // three pointers are null until Open has run.
    TFormPanelDevice* Window = nullptr;
    TFormDevices* Page = nullptr;
    TTarnGrid* Grid = nullptr;
};

TEST_P(TFormPanelDeviceTest, TheBodyStandsInTheDevicesPageWithTheSettingsOfTheSelectedPanel)
{
    Seed_Device("A", "10.0.0.1", 5000, [](TDevice& d) {
        d.Device_Num = 77;
        TPanelDeviceInfo& s = d.Device_Info.Panel_Info;
        // The box works the other way round from the field: false here has to show as a ticked
        // Check_Access_Control further down.
        s.Access_Control = false;
        s.Web_Request = false;
        // Set although Web_Request is off: the box must show the tick and still be disabled.
        s.Crypto_Web_Request = true;
        // The number is shown in hexadecimal without leading zeros, so 0x0A0B reads "A0B".
        s.App_Id = 0x0A0B;
        s.File_No = 0;
        s.Sector_No = 39;
        s.Baudrate = 9600;
        // Card 0 means no card and has to show as an empty box, unlike File_No 0, which shows as
        // "0".
        s.Presentation_Card = 0;
        s.Deleting_Card = 123456789;
        // Clears every event bit first, so that the fire sensor set next is the only one ticked in
        // the list.
        s.Log_Event_Options.Decode(0);
        s.Log_Event_Options.Set_Option(TPDeviceLib::TLogLib::pleFireSensor, true);
    });
    Seed_Device("B", "10.0.0.2");
    Open();
    EXPECT_EQ(Window->Panel_Body->parentWidget(), Page->Panel_Device_Body);
    EXPECT_TRUE(Window->Panel_Body->isVisible());
    EXPECT_FALSE(Window->Panel35->isVisible());
    EXPECT_FALSE(Window->isVisible());
    // The trailing blanks belong to the captions and are compared exactly.
    const QStringList tabs = {"Okuyucular     ", "Ayarlar     ", "Lokal Sensörler", "Cihaz Zamanı     ",
                              "Röle Saatleri",     "Users",        "Logs",            "Access Groups"};
    ASSERT_EQ(Window->PageControl->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(Window->PageControl->tabText(i), tabs[i]);
        // Indexes 0 to 3 are visible; the last four tabs exist but stay hidden.
        EXPECT_EQ(Window->PageControl->isTabVisible(i), i < 4) << i;
    }

    Grid->SetRow(1);
    TTestWindow::Pump();
    ASSERT_EQ(Listed(1)->Device_Name, "A");
    EXPECT_EQ(Window->Current_Device(), Listed(1));
    EXPECT_EQ(Window->Edit_Device_Num->text(), "77");
    EXPECT_TRUE(Window->Check_Access_Control->isChecked());
    EXPECT_FALSE(Window->Check_Web_Request->isChecked());
    EXPECT_TRUE(Window->Check_Crypto_Web_Request->isChecked());
    EXPECT_FALSE(Window->Check_Crypto_Web_Request->isEnabled());
    EXPECT_FALSE(Window->Check_Card_Data_Read_Enable->isEnabled());
    EXPECT_EQ(Window->Edit_DESFire_App_Id->text(), "A0B");
    EXPECT_EQ(Window->Edit_DESFire_File_No->text(), "0");
    EXPECT_EQ(Window->Edit_Mifare_Classic_Sector_Num->text(), "39");
    EXPECT_EQ(Window->Combo_Baudrate->currentText(), "9600");
    EXPECT_EQ(Window->Edit_Presentation_Card->text(), "");
    EXPECT_EQ(Window->Edit_Deleting_Card->text(), "123456789");
    TListItems& items = Window->ListView_Olaylar->Items();
    ASSERT_EQ(items.Count(), kEvents);
    for (int e = 0; e < kEvents; ++e)
        EXPECT_EQ(items[e]->Checked(), e == TPDeviceLib::TLogLib::pleFireSensor) << e;
    // showing a panel changes nothing of it
    EXPECT_FALSE(Listed(1)->Changed);

    // Going to the second device must replace everything shown for the first one: number 77 gives
    // way to 1, and A0B to 201703.
    Grid->SetRow(2);
    TTestWindow::Pump();
    EXPECT_EQ(Window->Edit_Device_Num->text(), "1");
    EXPECT_FALSE(Window->Check_Access_Control->isChecked());
    EXPECT_EQ(Window->Edit_DESFire_App_Id->text(), "201703");
    EXPECT_FALSE(Listed(2)->Changed);
    TTestWindow::SavePng(&Main(), "panel_settings_ayarlar");
}

// Each control of "Ayarlar" and of the hidden panel, changed as the operator does, is
// found in the stored settings.
TEST_P(TFormPanelDeviceTest, EachEditIsStoredThroughTheDevicesPage)
{
    {
        TIniFile ini(TGlobals::SettingsFileName());
        // The key that an emptied card key falls back to. It differs from the seeded key and from
        // the one pasted in a later case, so the fallback cannot be mistaken for a leftover.
        ini.WriteString("Panel", "Default_Card_Key", "112233445566");
    }
    Seed_Device("A", "10.0.0.1", 5000, [](TDevice& d) {
        TPanelDeviceInfo& s = d.Device_Info.Panel_Info;
        // Web mode starts on, so that the case switching it off can show the two dependent boxes
        // becoming disabled while their ticks are kept.
        s.Web_Request = true;
        s.Crypto_Web_Request = true;
        s.Card_Data_Read_Enable = true;
        // Not 1, because both 0 and an empty box are stored as 1. The empty case follows the 0
        // case, so there the value stays 1 and yet the edit itself must raise Changed.
        s.App_Id = 0x12;
        s.Default_Key = "A1A2A3A4A5A6";
        s.Log_Event_Options.Decode(0);
    });
    Open();
    Grid->SetRow(1);
    TTestWindow::Pump();
    TFormPanelDevice& w = *Window;
    // Act edits as an operator would and Check looks at the device read back from the database.
    // The cases run in order on one device without a reset, so each starts from what the earlier
    // ones left.
    struct TCase
    {
        const char* Name;
        std::function<void()> Act;
        std::function<void(const TDevice&)> Check;
    } const cases[] = {
        {"device number", [&] { Retype(w.Edit_Device_Num, "4242"); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Num, 4242); }},
        {"baud rate",
         [&] {
             w.Combo_Baudrate->setFocus();
             w.Combo_Baudrate->setCurrentIndex(w.Combo_Baudrate->findText("57600"));
         },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.Baudrate, 57600u); }},
        {"access groups off", [&] { Click_Left(w.Check_Access_Control); },
         [](const TDevice& d) { EXPECT_FALSE(d.Device_Info.Panel_Info.Access_Control); }},
        {"daylight saving", [&] { Click_Left(w.Check_Daylight_Saving_Time); },
         [](const TDevice& d) { EXPECT_TRUE(d.Device_Info.Panel_Info.Daylight_Saving_Time); }},
        {"web mode off keeps the two boxes",
         [&] {
             Click_Left(w.Check_Web_Request);
             EXPECT_FALSE(w.Check_Crypto_Web_Request->isEnabled());
             EXPECT_FALSE(w.Check_Card_Data_Read_Enable->isEnabled());
         },
         [](const TDevice& d) {
             const TPanelDeviceInfo& s = d.Device_Info.Panel_Info;
             EXPECT_FALSE(s.Web_Request);
             // Switching web mode off disables the two boxes but must not clear what they hold.
             EXPECT_TRUE(s.Crypto_Web_Request);
             EXPECT_TRUE(s.Card_Data_Read_Enable);
         }},
        {"application number 0", [&] { Retype(w.Edit_DESFire_App_Id, "0"); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.App_Id, 1u); }},
        {"application number empty", [&] { Retype(w.Edit_DESFire_App_Id, ""); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.App_Id, 1u); }},
        {"application number", [&] { Retype(w.Edit_DESFire_App_Id, "201703"); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.App_Id, 0x201703u); }},
        {"file and sector",
         [&] {
             Retype(w.Edit_DESFire_File_No, "200");
             Retype(w.Edit_Mifare_Classic_Sector_Num, "0");
         },
         [](const TDevice& d) {
             EXPECT_EQ(d.Device_Info.Panel_Info.File_No, 200);
             EXPECT_EQ(d.Device_Info.Panel_Info.Sector_No, 0);
         }},
        {"card key pasted with blanks", [&] { w.Edit_Default_Key->setText(" 0a0b 0c0d\t"); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.Default_Key, "0A0B0C0D"); }},
        {"link key, never shown in the clear",
         [&] {
             EXPECT_EQ(w.Edit_Link_Key->echoMode(), QLineEdit::Password);
             Retype(w.Edit_Link_Key, "Anahtar1");
         },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.Link_Key, "Anahtar1"); }},
        {"link key cleared", [&] { Retype(w.Edit_Link_Key, ""); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.Link_Key, ""); }},
        {"card key cleared", [&] { w.Edit_Default_Key->clear(); },
         [](const TDevice& d) { EXPECT_EQ(d.Device_Info.Panel_Info.Default_Key, "112233445566"); }},
        {"master cards",
         [&] {
             // This number is above 4294967295, so it survives only if the card is kept in 64
             // bits. The text "kart" in the other box is no number and is stored as 0.
             Type(w.Edit_Presentation_Card, "9876543210");
             w.Edit_Deleting_Card->setText("kart");
         },
         [](const TDevice& d) {
             EXPECT_EQ(d.Device_Info.Panel_Info.Presentation_Card, 9876543210u);
             EXPECT_EQ(d.Device_Info.Panel_Info.Deleting_Card, 0u);
         }},
        {"time synchronisation", [&] { w.Check_TimeSync->click(); },
         [](const TDevice& d) { EXPECT_TRUE(d.Device_Info.Panel_Info.TimeSync_Mode); }},
        {"one event ticked",
         [&] {
             TWexoListView* v = w.ListView_Olaylar;
             // The list's cells are drawn on its viewport, so the click goes there. With all bits
             // cleared by the seed, ticking item 3 must leave exactly 1 << 3, that is 8.
             const QRect box = v->CheckboxRect(3);
             QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
             TTestWindow::Pump();
         },
         [](const TDevice& d) {
             EXPECT_EQ(d.Device_Info.Panel_Info.Log_Event_Options.Encode(), 1ull << 3);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Act();
        // The flag belongs to this case alone, because the previous round ended with a save that
        // cleared it.
        EXPECT_TRUE(Listed(1)->Changed);
        EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
        const auto stored = Saved("A");
        c.Check(*stored);
        EXPECT_FALSE(Listed(1)->Changed);
    }
}

TEST_P(TFormPanelDeviceTest, AllLogsMarksEveryEventAndWritesAtOnceEvenWithoutTracking)
{
    Seed_Device("A", "10.0.0.1", 5000, [](TDevice& d) { d.Device_Info.Panel_Info.Log_Event_Options.Decode(0); });
    Open();
    Grid->SetRow(1);
    TTestWindow::Pump();
    // With tracking off, the click on the all-logs box must still reach the device and raise
    // Changed. Tracking is switched on again before the save.
    Page->Set_Tracking(false);
    Click_Left(Window->Check_Tum_Olaylar);
    ASSERT_TRUE(Window->Check_Tum_Olaylar->isChecked());
    // One bit for each event: 3 events would give binary 111. The 1ull keeps the shift in 64 bits.
    // The checks mask with this value, so bits above the last event are not looked at.
    const uint64_t all = (1ull << kEvents) - 1;
    EXPECT_EQ(Listed(1)->Device_Info.Panel_Info.Log_Event_Options.Encode() & all, all);
    EXPECT_TRUE(Listed(1)->Changed);
    Page->Set_Tracking(true);
    EXPECT_EQ(Saved("A")->Device_Info.Panel_Info.Log_Event_Options.Encode() & all, all);

    // leaving the list leaves no row selected
    Window->ListView_Olaylar->setFocus();
    Window->ListView_Olaylar->SetItemIndex(5);
    // Moving the focus to another box is what clears the selection, from item 5 to -1.
    ASSERT_TRUE(TTestWindow::Focus(Window->Edit_Device_Num));
    EXPECT_EQ(Window->ListView_Olaylar->ItemIndex(), -1);
}

PORTAVO_DB_TEST_SUITE(TFormPanelDeviceTest);
