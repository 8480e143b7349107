/*
 * Builds the pages that edit a panel device and carries values between their controls and a
 * TDevice. The window itself stays hidden: its body moves into a host on the devices page, which
 * drives it through the hooks set in Attach. Device_To_Controls loads a device with tracking
 * switched off, so that filling the controls does not count as editing, and Controls_To_Device is
 * its counterpart for storing. An edit made by the user is reported to the devices page, while
 * ticks in the event list are written at once. FShown remembers whose values the controls hold,
 * which End_Editing needs when the page has already moved to another device.
 */
#include "app/TFormPanelDevice.h"

#include "app/TFormDevices.h"
#include "controls/TDialogParts.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TWexoHexEdit.h"
#include "controls/TWexoListView.h"
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "model/TDevice.h"
#include "panel/TPanelDeviceInfo.h"
#include "sync/TFormMonitoringLogFilter.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TLog = TPDeviceLib::TLogLib::TLog;

// The text without characters of code 32 or less anywhere.
QString Without_Blanks(const QString& Text)
{
    QString s;
    s.reserve(Text.size());
    // Blanks inside the text go too, so "20 17 03" becomes "201703". A no-break space has code 160
    // and stays.
    for (QChar c : Text)
        if (c.unicode() > 32)
            s += c;
    return s;
}

// Length counts digits and has to fit Max: 65535 needs 5, 39 needs 2. Callers connect textChanged
// only after creating the edit, so the start value is not reported as a change.
TNumberEdit* Device_Number_Edit(QWidget* Parent, const char* Name, int64_t Min, int64_t Max, int Length, int64_t Start,
                         bool ShowZero)
{
    auto* e = new TNumberEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->SetShowIsZero(ShowZero);
    e->Value_Limit().SetMaxValue(Max);
    e->Value_Limit().SetMinValue(Min);
    e->setMaxLength(Length);
    e->SetValue(Start);
    e->setFixedWidth(90);
    return e;
}

// Length counts hex digits, two to a byte: 6 reach up to FFFFFF, 12 hold a key of six bytes.
TWexoHexEdit* Hex_Edit(QWidget* Parent, const char* Name, int Length, const QString& Start)
{
    auto* e = new TWexoHexEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setMaxLength(Length);
    e->setText(Start);
    e->setFixedWidth(120);
    return e;
}

QCheckBox* Device_Check_Box(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

} // namespace

TFormPanelDevice::TFormPanelDevice(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FormPanelDevice"));
    // A window of its own that is never shown: only its body is seen, inside the
    // devices page.
    setWindowFlags(Qt::Window);
    setVisible(false);
    // The frame comes first because it creates the sheets on which the page functions below put
    // their controls.
    Create_Frame();
    Create_Settings_Page();
    Create_Panel35();
    Create_Readers_Page();
    Create_Local_Sensors_Page();
    Create_Relays_Page();
    Create_Device_Time_Page();
    Create_Service_Pages();
    // The first device shown has to build its reader rows.
    FRebuild_Readers = true;
}

// Once Embed_Body has moved the body, the host is its parent and Qt would not delete it with this
// window, while OnItemChecked would still call into the window.
TFormPanelDevice::~TFormPanelDevice()
{
    // The body may live in the devices page: it goes with the window whose handlers it calls.
    tarnEkran::Take_Down(FBody, this);
}

void TFormPanelDevice::Create_Frame()
{
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    Panel_Body = new QWidget(this);
    Panel_Body->setObjectName(QStringLiteral("Panel_Body"));
    // A second reference to the body, which the destructor uses to take it down wherever it lives
    // by then.
    FBody = Panel_Body;
    // Stays hidden until Embed_Body has given it a host.
    Panel_Body->setVisible(false);
    own->addWidget(Panel_Body);
    auto* body = new QVBoxLayout(Panel_Body);
    body->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(Panel_Body);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    body->addWidget(PageControl);
    struct TPage
    {
        // Address of the member that receives the created sheet, so one loop can fill all the
        // TabSheet_ pointers.
        QWidget** Sheet;
        const char* Name;
        const char* Caption;
        bool Tab_Visible;
    } const pages[] = {
        {&TabSheet_Readers, "TabSheet_Readers", "Okuyucular     ", true},
        {&TabSheet_Genel, "TabSheet_Genel", "Ayarlar     ", true},
        {&TabSheet_Local_Sensors, "TabSheet_Local_Sensors", "Lokal Sensörler", true},
        {&TabSheet_Device_Time, "TabSheet_Device_Time", "Cihaz Zamanı     ", true},
        {&TabSheet_Relays, "TabSheet_Relays", "Röle Saatleri", false},
        {&TabSheet_Users, "TabSheet_Users", "Users", false},
        {&TabSheet_Logs, "TabSheet_Logs", "Logs", false},
        {&TabSheet_Access_Groups, "TabSheet_Access_Groups", "Access Groups", false},
    };
    for (const TPage& p : pages) {
        auto* sheet = new QWidget(PageControl);
        sheet->setObjectName(QLatin1String(p.Name));
        // The captions hold Turkish letters in UTF-8 and would be garbled as Latin-1; the object
        // names are plain ASCII. The order of the table is the order of the tabs.
        const int index = PageControl->addTab(sheet, QString::fromUtf8(p.Caption));
        // A sheet with a hidden tab is created all the same, so its pointer is valid for the code
        // that fills it.
        PageControl->setTabVisible(index, p.Tab_Visible);
        *p.Sheet = sheet;
    }
    PageControl->setCurrentIndex(0);
}

void TFormPanelDevice::Create_Settings_Page()
{
    QWidget* page = TabSheet_Genel;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(16);

    // device number, baud rate and switches
    auto* left = new QGridLayout;
    left->setVerticalSpacing(6);
    Edit_Device_Num = Device_Number_Edit(page, "Edit_Device_Num", 1, 65535, 5, 1, false);
    Combo_Baudrate = new TMyComboBox(page);
    Combo_Baudrate->setObjectName(QStringLiteral("Combo_Baudrate"));
    // Controls_To_Device reads the chosen text back as a number, so each item has to be plain
    // digits.
    Combo_Baudrate->addItems({QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                              QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                              QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                              QStringLiteral("115200"), QStringLiteral("230400")});
    Combo_Baudrate->SetValue(QStringLiteral("115200"));
    Combo_Baudrate->setFixedWidth(90);
    left->addWidget(new QLabel(QStringLiteral("Cihaz No"), page), 0, 0);
    left->addWidget(Edit_Device_Num, 0, 1);
    left->addWidget(new QLabel(QStringLiteral("Baud Hızı"), page), 1, 0);
    left->addWidget(Combo_Baudrate, 1, 1);
    Edit_Link_Key = new QLineEdit(page);
    Edit_Link_Key->setObjectName(QStringLiteral("Edit_Link_Key"));
    // Controls_To_Device cuts the key to the same 8 characters; both limits have to change
    // together.
    Edit_Link_Key->setMaxLength(8);
    Edit_Link_Key->setEchoMode(QLineEdit::Password);
    Edit_Link_Key->setFixedWidth(90);
    Edit_Link_Key->setToolTip(QStringLiteral("(en fazla 8 karakter; boş: şifresiz)"));
    left->addWidget(new QLabel(QStringLiteral("Haberleşme Şifresi"), page), 2, 0);
    left->addWidget(Edit_Link_Key, 2, 1);
    Check_Daylight_Saving_Time =
        Device_Check_Box(page, "Check_Daylight_Saving_Time", QStringLiteral(" Yaz saati uygulaması etkin"));
    Check_Crypto_Web_Request = Device_Check_Box(page, "Check_Crypto_Web_Request", QStringLiteral(" Kriptolu İletişim"));
    Check_Web_Request = Device_Check_Box(page, "Check_Web_Request", QStringLiteral(" Web Modu Etkin"));
    // The box means the opposite of its field: ticked, it switches the access groups off. Both
    // transfers negate it, so Access_Control = true shows an empty box.
    Check_Access_Control =
        Device_Check_Box(page, "Check_Access_Control", QStringLiteral(" Geçiş gruplarını devre dışı bırak"));
    Check_Card_Data_Read_Enable = Device_Check_Box(page, "Check_Card_Data_Read_Enable",
                                            QStringLiteral(" Online modda çalışırken kart verisini gönder"));
    // Rows 0 to 2 hold the number, the baud rate and the key. The five boxes take rows 3 to 7,
    // which leaves r at 8 for the stretch.
    int r = 3;
    for (QCheckBox* c : {Check_Daylight_Saving_Time, Check_Web_Request, Check_Crypto_Web_Request,
                         Check_Card_Data_Read_Enable, Check_Access_Control})
        left->addWidget(c, r++, 0, 1, 2);
    left->setRowStretch(r, 1);
    row->addLayout(left);

    // the log events the panel records
    auto* middle = new QVBoxLayout;
    auto* title = new QHBoxLayout;
    Label_Olaylar = new QLabel(QStringLiteral("Kaydedilecek Loglar:"), page);
    Check_Tum_Olaylar = Device_Check_Box(page, "Check_Tum_Olaylar", QStringLiteral("Tüm Loglar"));
    Check_Tum_Olaylar->setToolTip(QStringLiteral("   Tüm Loglar   "));
    title->addWidget(Label_Olaylar);
    title->addStretch();
    title->addWidget(Check_Tum_Olaylar);
    middle->addLayout(title);
    ListView_Olaylar = TDialogParts::Event_List();
    ListView_Olaylar->setParent(page);
    ListView_Olaylar->setObjectName(QStringLiteral("ListView_Olaylar"));
    // The text column as wide as the longest event text, the list as wide as its columns.
    const QFontMetrics metrics(ListView_Olaylar->Font.ToQFont());
    // LastEvent is itself an event, so the loop includes it.
    int longest = 0;
    for (int e = 0; e <= TPDeviceLib::TLogLib::LastEvent; ++e)
        longest = std::max(longest, metrics.horizontalAdvance(TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(e))));
    // 16 pixels of room beside the text: a longest text of 200 gives a column of 216.
    ListView_Olaylar->Columns()[2].Width = longest + 16;
    int columns = 0;
    for (const TListColumn& c : ListView_Olaylar->Columns())
        columns += c.Width;
    // The scroll bar is counted in even while it is not shown, so its appearance does not cover
    // the text. Columns of 300, a bar of 17 and a frame of 1 give 300 + 17 + 2 + 4 = 323.
    ListView_Olaylar->setMinimumWidth(columns + ListView_Olaylar->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                      2 * ListView_Olaylar->frameWidth() + 4);
    // Lets eventFilter see the list lose the focus.
    ListView_Olaylar->installEventFilter(this);
    middle->addWidget(ListView_Olaylar, 1);
    row->addLayout(middle, 1);

    // card settings
    GroupBox_Mifare = new QGroupBox(QStringLiteral("Mifare Kart Kullanım Ayarları"), page);
    GroupBox_Mifare->setObjectName(QStringLiteral("GroupBox_Mifare"));
    auto* card = new QGridLayout(GroupBox_Mifare);
    // The start text is hexadecimal: 201703 stands for the number 2103043.
    Edit_DESFire_App_Id = Hex_Edit(GroupBox_Mifare, "Edit_DESFire_App_Id", 6, QStringLiteral("201703"));
    Edit_DESFire_App_Id->setToolTip(QStringLiteral("(1..FFFFFF  arasında bir değer)"));
    Edit_DESFire_File_No = Device_Number_Edit(GroupBox_Mifare, "Edit_DESFire_File_No", 0, 255, 3, 5, true);
    Edit_DESFire_File_No->setToolTip(QStringLiteral("(0..255   arasında bir değer)"));
    Edit_Mifare_Classic_Sector_Num =
        Device_Number_Edit(GroupBox_Mifare, "Edit_Mifare_Classic_Sector_Num", 0, 39, 2, 3, true);
    Edit_Mifare_Classic_Sector_Num->setToolTip(
        QStringLiteral("(0..39   arasında bir değer. 1K, 4K klasik kartlar için)"));
    card->addWidget(new QLabel(QStringLiteral("DESFire Uygulama No"), GroupBox_Mifare), 0, 0);
    card->addWidget(Edit_DESFire_App_Id, 0, 1);
    card->addWidget(new QLabel(QStringLiteral("DESFire Dosya No"), GroupBox_Mifare), 1, 0);
    card->addWidget(Edit_DESFire_File_No, 1, 1);
    card->addWidget(new QLabel(QStringLiteral("Klasik Kart Sektör No"), GroupBox_Mifare), 2, 0);
    card->addWidget(Edit_Mifare_Classic_Sector_Num, 2, 1);
    card->setRowStretch(3, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox_Mifare);
    right->addStretch();
    row->addLayout(right);

    // every edit applies through the devices page
    auto changed = [this] { Edit_DeviceDataChanged(); };
    // Connected only now that the controls have their start values, so building the page reports
    // no edits.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edit_Device_Num, Edit_Link_Key, Edit_DESFire_App_Id,
                                                         Edit_DESFire_File_No, Edit_Mifare_Classic_Sector_Num})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(Combo_Baudrate, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* c : {Check_Daylight_Saving_Time, Check_Crypto_Web_Request, Check_Web_Request, Check_Access_Control,
                         Check_Card_Data_Read_Enable})
        connect(c, &QCheckBox::toggled, this, changed);
    // clicked and not toggled: only the user's click may tick or clear the whole list, while a
    // setChecked from code leaves it alone.
    connect(Check_Tum_Olaylar, &QCheckBox::clicked, this, [this] { Check_Tum_OlaylarClick(); });
    // The handler has to be attached before the list is filled, because Events_To_List restores
    // the state it finds. Without a device the list shows the default options.
    Set_Events_Checked(true);
    Events_To_List(nullptr);
}

void TFormPanelDevice::Create_Panel35()
{
    // A child of the window and not of Panel_Body, so it stays behind when the body is embedded.
    // Its controls still take part in both transfers: the card numbers, the device id, the time
    // sync mode and the card key pass through them and would be lost on storing if they were not
    // loaded.
    Panel35 = new QWidget(this);
    Panel35->setObjectName(QStringLiteral("Panel35"));
    Panel35->setVisible(false);
    auto* grid = new QGridLayout(Panel35);
    GroupBox_Master_Cards = new QGroupBox(QStringLiteral("Master Kartlar"), Panel35);
    auto* cards = new QGridLayout(GroupBox_Master_Cards);
    Edit_Presentation_Card = new QLineEdit(GroupBox_Master_Cards);
    Edit_Presentation_Card->setObjectName(QStringLiteral("Edit_Presentation_Card"));
    Edit_Presentation_Card->setMaxLength(16);
    Edit_Deleting_Card = new QLineEdit(GroupBox_Master_Cards);
    Edit_Deleting_Card->setObjectName(QStringLiteral("Edit_Deleting_Card"));
    Edit_Deleting_Card->setMaxLength(16);
    cards->addWidget(new QLabel(QStringLiteral("Tanıtma Kartı"), GroupBox_Master_Cards), 0, 0);
    cards->addWidget(Edit_Presentation_Card, 0, 1);
    cards->addWidget(new QLabel(QStringLiteral("Silme Kartı"), GroupBox_Master_Cards), 1, 0);
    cards->addWidget(Edit_Deleting_Card, 1, 1);
    grid->addWidget(GroupBox_Master_Cards, 0, 0, 1, 3);

    // INT64_MAX has 19 digits, so a length of 20 holds any id.
    Edit_Device_Id = Device_Number_Edit(Panel35, "Edit_Device_Id", 0, INT64_MAX, 20, 0, true);
    Edit_Device_Id->setReadOnly(true);
    Btn_Device_Id_Uret = new QToolButton(Panel35);
    Btn_Device_Id_Uret->setObjectName(QStringLiteral("Btn_Device_Id_Uret"));
    Btn_Device_Id_Uret->setToolTip(QStringLiteral("   Id Değiştir   "));
    grid->addWidget(new QLabel(QStringLiteral("Cihaz Id"), Panel35), 1, 0);
    grid->addWidget(Edit_Device_Id, 1, 1);
    grid->addWidget(Btn_Device_Id_Uret, 1, 2);
    Check_TimeSync = Device_Check_Box(Panel35, "Check_TimeSync", QStringLiteral(" Saat Eşitleme Modu Etkin"));
    grid->addWidget(Check_TimeSync, 2, 0, 1, 3);
    // Starts empty; an edit left empty is stored as Default_Card_Key and not as an empty key.
    Edit_Default_Key = Hex_Edit(Panel35, "Edit_Default_Key", 12, QString());
    Edit_Default_Key->setToolTip(QStringLiteral("(0..9, A..F arasında)"));
    grid->addWidget(new QLabel(QStringLiteral("Kart Şifresi"), Panel35), 3, 0);
    grid->addWidget(Edit_Default_Key, 3, 1);

    auto changed = [this] { Edit_DeviceDataChanged(); };
    // The device id edit is connected too: it is read-only for the user, but a value set by code
    // still changes its text.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edit_Presentation_Card, Edit_Deleting_Card, Edit_Device_Id,
                                                         Edit_Default_Key})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(Check_TimeSync, &QCheckBox::toggled, this, changed);
}

// ---------------------------------------------------------------- the devices page

void TFormPanelDevice::Attach(TFormDevices* Devices)
{
    FDevices = Devices;
    // Without a page FDevices is null, and the calls to the page elsewhere check for that, so the
    // controls work unattached.
    if (!Devices)
        return;
    // The hooks are held by the devices page and may outlive this window. The QPointer turns null
    // when the window goes, and each hook then does nothing.
    QPointer<TFormPanelDevice> self(this);
    TFormDevices::TPanelDeviceHooks& h = Devices->Panel_Device;
    h.Device_To_Controls = [self](TDevice* Device) {
        if (self)
            self->Device_To_Controls(Device);
    };
    h.Controls_To_Device = [self](TDevice* Device) {
        if (self)
            self->Controls_To_Device(Device);
    };
    h.Set_Rebuild_Readers = [self](bool Rebuild) {
        if (self)
            self->Set_Rebuild_Readers(Rebuild);
    };
    h.Commit_Edits = [self] {
        if (self)
            self->End_Editing();
    };
    h.Show_Page = [self](int Reader_Index) {
        if (!self)
            return;
        // A negative index asks for the settings of the device itself, any other for a reader.
        self->PageControl->setCurrentWidget(Reader_Index < 0 ? self->TabSheet_Genel : self->TabSheet_Readers);
        // Readers are counted from 0 by the page and from 1 by the selection, so index 0 selects
        // 1.
        if (Reader_Index >= 0)
            self->Readers_Select(Reader_Index + 1);
    };
    h.Set_Grid_Events = [self](bool Attach) {
        if (self)
            self->Readers_Set_Grid_Events(Attach);
    };
    h.Embed_Body = [self](QWidget* Host) {
        if (self)
            self->Embed_Body(Host);
    };
    // Comes after FDevices is set and the hooks are in place.
    Readers_Attach();
}

void TFormPanelDevice::Embed_Body(QWidget* Host)
{
    // A repeated call for the same host changes nothing, so the body is not added to its layout
    // again.
    if (!Host || Panel_Body->parentWidget() == Host)
        return;
    auto* layout = Host->layout();
    // A host that already has a layout keeps it and its margins; only a bare one gets a layout
    // here.
    if (!layout) {
        layout = new QVBoxLayout(Host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Panel_Body->setParent(Host);
    layout->addWidget(Panel_Body);
    // Qt hides a widget when setParent moves it, and Create_Frame hid it before, so it has to be
    // shown explicitly.
    Panel_Body->setVisible(true);
}

// The device on which the devices page stands, or null without a page. It can differ from FShown,
// whose values the controls still hold.
TDevice* TFormPanelDevice::Current_Device() const
{
    return FDevices ? FDevices->Device_Of_Row(0) : nullptr;
}

// Switches the page's tracking and the events of the reader grids together, so neither reacts
// while a device is loaded. The grids are switched even without a page.
void TFormPanelDevice::Set_Tracking(bool On)
{
    if (FDevices)
        FDevices->Set_Tracking(On);
    Readers_Set_Grid_Events(On);
}

void TFormPanelDevice::Edit_DeviceDataChanged()
{
    if (FDevices)
        FDevices->Edit_DeviceDataChanged();
    // The two boxes depend on web mode. Disabling them keeps their ticks, which Controls_To_Device
    // stores as they are, so switching web mode off and on again brings back the earlier choice.
    const bool web = Check_Web_Request->isChecked();
    Check_Crypto_Web_Request->setEnabled(web);
    Check_Card_Data_Read_Enable->setEnabled(web);
}

// ---------------------------------------------------------------- transfers

void TFormPanelDevice::Device_To_Controls(TDevice* Device)
{
    if (!Device)
        return;
    const TPanelDeviceInfo& s = Device->Device_Info.Panel_Info;
    // From here on the controls belong to this device; End_Editing compares it with the page's
    // row.
    FShown = Device;
    // The setters below fire textChanged and toggled one after another. With tracking on, the page
    // could take a half loaded form for an edit.
    Set_Tracking(false);
    Edit_Device_Num->SetValue(Device->Device_Num);
    Edit_Device_Id->SetValue(Device->Device_Id);
    // Card number 0 means no card and shows as an empty edit; the empty text is read back as 0.
    Edit_Presentation_Card->setText(s.Presentation_Card ? QString::number(s.Presentation_Card) : QString());
    Edit_Deleting_Card->setText(s.Deleting_Card ? QString::number(s.Deleting_Card) : QString());
    Check_Daylight_Saving_Time->setChecked(s.Daylight_Saving_Time);
    Check_TimeSync->setChecked(s.TimeSync_Mode);
    Check_Access_Control->setChecked(!s.Access_Control);
    Check_Web_Request->setChecked(s.Web_Request);
    Check_Crypto_Web_Request->setChecked(s.Crypto_Web_Request);
    Check_Card_Data_Read_Enable->setChecked(s.Card_Data_Read_Enable);
    // Set here as well, because toggled stays silent when the new device has the same web mode as
    // the last.
    Check_Crypto_Web_Request->setEnabled(s.Web_Request);
    Check_Card_Data_Read_Enable->setEnabled(s.Web_Request);
    Clock_To_Controls(Device);
    Edit_Default_Key->setText(s.Default_Key);
    Edit_Link_Key->setText(s.Link_Key);
    // Shown in base 16, as Controls_To_Device reads it: 2103043 appears as "201703".
    Edit_DESFire_App_Id->setText(QString::number(s.App_Id, 16).toUpper());
    Edit_DESFire_File_No->SetValue(s.File_No);
    Edit_Mifare_Classic_Sector_Num->SetValue(s.Sector_No);
    Readers_Relay_Boxes(Device);
    Events_To_List(Device);
    Local_Sensors_To_Grid(Device);
    Reader_Card_To_Controls(Device);
    Combo_Baudrate->SetValue(QString::number(s.Baudrate));
    // False spares the rebuilding of the reader rows and the relay plan for a single load. The
    // flag is set again right after, so a caller has to clear it before each load that should keep
    // the rows.
    if (FRebuild_Readers) {
        Readers_Rebuild(Device);
        Relay_Plan_Show(Device);
    } else {
        FRebuild_Readers = true;
    }
    // Tracking is on after a load, whatever it was before.
    Set_Tracking(true);
}

void TFormPanelDevice::Controls_To_Device(TDevice* Device)
{
    if (!Device)
        return;
    TPanelDeviceInfo& s = Device->Device_Info.Panel_Info;
    // Text that is no number yields the 0 given as default. The edit's limit of 65535 lies far
    // inside int32_t.
    Device->Device_Num = int32_t(tarnMath::Str_Int(Edit_Device_Num->text(), 0));
    Device->Device_Id = tarnMath::Str_Int(Edit_Device_Id->text(), 0);
    s.Presentation_Card = uint64_t(tarnMath::Str_Int(Edit_Presentation_Card->text(), 0));
    s.Deleting_Card = uint64_t(tarnMath::Str_Int(Edit_Deleting_Card->text(), 0));
    s.Daylight_Saving_Time = Check_Daylight_Saving_Time->isChecked();
    s.TimeSync_Mode = Check_TimeSync->isChecked();
    s.Access_Control = !Check_Access_Control->isChecked();
    s.Web_Request = Check_Web_Request->isChecked();
    s.Crypto_Web_Request = Check_Crypto_Web_Request->isChecked();
    s.Card_Data_Read_Enable = Check_Card_Data_Read_Enable->isChecked();
    // Blanks are taken out first, so a number pasted as "20 17 03" is read as 201703.
    s.App_Id = uint32_t(tarnMath::HexToInt(Without_Blanks(Edit_DESFire_App_Id->text())));
    // The limits of the edits, 255 for the file and 39 for the sector, keep both values within the
    // byte they are cast to.
    s.File_No = uint8_t(tarnMath::Str_Int(Edit_DESFire_File_No->text(), 0));
    s.Sector_No = uint8_t(tarnMath::Str_Int(Edit_Mifare_Classic_Sector_Num->text(), 0));
    // The application number starts at 1, as the tooltip of its edit says, so a 0 is stored as 1.
    if (s.App_Id == 0)
        s.App_Id = 1;
    // No built-in key: an empty edit stores the station's card-key setting.
    const QString key = Without_Blanks(Edit_Default_Key->text()).left(12);
    s.Default_Key = key.isEmpty() ? TPanelDeviceInfo::Default_Card_Key() : key;
    // Blanks count as characters here, unlike in the card key: the text is only cut to 8.
    s.Link_Key = Edit_Link_Key->text().left(8);
    // Presents the list's items to TLog, which reads the ticks into the options of the device.
    // Events_To_List uses the same adapter the other way round.
    TListViewEvents events(ListView_Olaylar);
    TLog::EventsFromList(&events, &s.Log_Event_Options);
    Local_Sensors_From_Grid(Device);
    Reader_Card_From_Controls(Device);
    s.Baudrate = uint32_t(tarnMath::Str_Int(Combo_Baudrate->currentText(), 0));
    Readers_Controls_To_Device(Device);
}

// ---------------------------------------------------------------- log events

void TFormPanelDevice::Set_Events_Checked(bool Attach)
{
    // Remembered so that Events_To_List can put back the state it found instead of always
    // attaching.
    FEvents_Checked = Attach;
    if (Attach)
        ListView_Olaylar->OnItemChecked = [this](QObject*, TListItem*) { ListView_OlaylarItemChecked(); };
    else
        ListView_Olaylar->OnItemChecked = nullptr;
}

void TFormPanelDevice::Events_To_List(TDevice* Device)
{
    const bool attached = FEvents_Checked;
    // Each tick set below would otherwise call ListView_OlaylarItemChecked and write a half filled
    // list into the page's device.
    Set_Events_Checked(false);
    TListViewEvents events(ListView_Olaylar);
    const TPDeviceLib::TLogLib::TLogEventOptions defaults;
    // Without a device the freshly constructed options are shown, so the list is never left with
    // the ticks of an earlier one.
    TLog::EventsToList(&events, Device ? &Device->Device_Info.Panel_Info.Log_Event_Options : &defaults);
    Set_Events_Checked(attached);
}

void TFormPanelDevice::Check_Tum_OlaylarClick()
{
    // Detached so that the loop causes one write after the last item and not one for each item.
    Set_Events_Checked(false);
    const bool on = Check_Tum_Olaylar->isChecked();
    for (int i = 0; i < ListView_Olaylar->Items().Count(); ++i)
        ListView_Olaylar->Items()[i]->SetChecked(on);
    // Written at once, whatever the tracking.
    if (FDevices)
        FDevices->Grid_To_Device(0);
    // Attached in any case, also when the handler was off before the click.
    Set_Events_Checked(true);
}

// A single tick is written at once without asking for tracking, which is why code that sets ticks
// detaches this handler first.
void TFormPanelDevice::ListView_OlaylarItemChecked()
{
    if (FDevices)
        FDevices->Grid_To_Device(0);
}

// Index -1 selects nothing, so no row stays highlighted after the focus has left the list.
void TFormPanelDevice::ListView_OlaylarExit() { ListView_Olaylar->SetItemIndex(-1); }

bool TFormPanelDevice::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListView_Olaylar && Event->type() == QEvent::FocusOut)
        ListView_OlaylarExit();
    // The event is passed on and not consumed, so the list still handles its own loss of focus.
    return QWidget::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- editing keys

void TFormPanelDevice::End_Editing()
{
    // An open editor holds a value of the device shown. When the page's row is another
    // device's already, applying it would write into that one: it only closes.
    const bool other = FDevices && FDevices->Tracking() && FShown != Current_Device();
    // Example: the controls show device A and the page already stands on B. Tracking goes off, the
    // editors close, and it comes on again. If tracking was off from the start, other is false and
    // the end of the method does not switch on what a caller had switched off.
    if (other)
        FDevices->Set_Tracking(false);
    // Both grids may have an open editor, so both are closed under the same tracking state.
    Readers_End_Editing();
    Sensors_End_Editing();
    if (other)
        FDevices->Set_Tracking(true);
}

void TFormPanelDevice::Copy_Paste_Keys(QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    // Only Ctrl with X, C or V gets past this line; Key holds the capital letter as key code, not
    // the typed character.
    if (!(Shift & ssCtrl) || (Key != 'X' && Key != 'C' && Key != 'V'))
        return;
    // The sensors are asked only when the readers did not take the key. Key becomes 0 once one of
    // them has handled it and stays unchanged otherwise, so the sender can still act on it.
    if (Readers_Copy_Paste_Keys(Sender, Key, Shift) || Sensors_Copy_Paste_Keys(Sender, Key, Shift))
        Key = 0;
}
