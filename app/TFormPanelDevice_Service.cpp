// The device clock and service pages of the panel settings window.
#include "app/TFormPanelDevice.h"

#include "app/TFormDevices.h"
#include "controls/TDialogParts.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TMainClass.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceThreads.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;

// Creates the button as a child of Parent, at least 90 pixels wide and wider when its caption
// needs it. Placing it in a layout and connecting its click are left to the caller.
QPushButton* ServiceButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QLatin1String(Name));
    b->setMinimumWidth(std::max(90, b->sizeHint().width()));
    return b;
}

// Success needs both a command object and the state csDone; a null command or one left in another
// state counts as failed.
bool Done(const TCommand* C) { return C && C->State == TDeviceCommandProccess::csDone; }

// A message of a service action: the panel's address, then the text of its outcome.
void Service_Message(const TDevice& Device, const QString& Text)
{
    // Nothing is put between the address and Text, so every text passed in has to start with its
    // own blank. The same warning icon serves success and failure.
    tarnMesaj::Mesaj(nullptr, Device.IP_Addr + Text, QStringLiteral("Uyarı"), MB_ICONWARNING);
}

// Drops the time part of the value; To_Time is its counterpart and drops the date part.
QDate To_Date(TDateTime Value) { return tarnZaman::ToQDateTime(Value).date(); }

// A date control wide enough for its widest date: the longest month and weekday names
// whole beside the arrow, in whatever font it has.
class TLongDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

    // Formats 84 sample dates in the control's own locale and display format and takes the widest.
    // Both must therefore be set before the layout asks for the size, or the width fits other
    // texts.
    QSize sizeHint() const override
    {
        const QSize own = QDateEdit::sizeHint();
        // A style sheet or style may change the font when the widget is polished, so this has to
        // come before the font is measured.
        ensurePolished();
        const QFontMetrics fm(font());
        int widest = 0;
        // days 22 to 28 of every month meet each weekday once
        for (int month = 1; month <= 12; ++month)
            for (int day = 22; day <= 28; ++day)
                widest = std::max(widest,
                                  fm.horizontalAdvance(locale().toString(QDate(2000, month, day), displayFormat())));
        // as the control measures its own texts: a blank and the cursor beside the text
        const QSize text(widest + fm.horizontalAdvance(u' ') + 2, own.height());
        // With its calendar popup on, a date edit is drawn as an editable combo box, so the style
        // is asked for that frame and arrow around the measured text.
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.editable = true;
        const QSize whole = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
        // The base class's width stays the lower bound and its height is kept; the measured text
        // can only widen the control.
        return {std::max(own.width(), whole.width()), own.height()};
    }
    // Keeps a layout from squeezing the control below its widest date, which the smaller minimum
    // of the base class would allow.
    QSize minimumSizeHint() const override { return sizeHint(); }
};
QTime To_Time(TDateTime Value) { return tarnZaman::ToQDateTime(Value).time(); }

} // namespace

// ---------------------------------------------------------------- pages

void TFormPanelDevice::Create_Device_Time_Page()
{
    // Builds the clock page: date, time and the three buttons in a grid. The controls are kept in
    // members because the click handlers and Clock_To_Controls read and fill them later.
    auto* page = new QVBoxLayout(TabSheet_Device_Time);
    auto* group = new QGroupBox(TabSheet_Device_Time);
    GroupBox_Device_Time = group;
    group->setObjectName(QStringLiteral("GroupBox_Device_Time"));
    auto* grid = new QGridLayout(group);
    // An explicit locale gives Turkish month and weekday names whatever language the system runs
    // in.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    DateTime_Date = new TLongDateEdit(group);
    DateTime_Date->setObjectName(QStringLiteral("DateTime_Date"));
    DateTime_Date->setLocale(turkish);
    DateTime_Date->setDisplayFormat(turkish.dateFormat(QLocale::LongFormat));
    // This also gives the control the drop-down arrow that TLongDateEdit reserves room for.
    DateTime_Date->setCalendarPopup(true);
    DateTime_Time = new QTimeEdit(group);
    DateTime_Time->setObjectName(QStringLiteral("DateTime_Time"));
    DateTime_Time->setLocale(turkish);
    DateTime_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    TDialogParts::Type_On_Click(DateTime_Time);
    Btn_Read_Date_Time = ServiceButton(group, "Btn_Read_Date_Time", QStringLiteral("Oku"));
    Btn_Write_Date_Time = ServiceButton(group, "Btn_Write_Date_Time", QStringLiteral("Yaz"));
    Btn_SyncToPC = ServiceButton(group, "Btn_SyncToPC", QStringLiteral("Eşitle"));
    grid->addWidget(new QLabel(QStringLiteral("Tarih"), group), 0, 0);
    grid->addWidget(DateTime_Date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Saat"), group), 1, 0);
    grid->addWidget(DateTime_Time, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Btn_Read_Date_Time, Btn_Write_Date_Time, Btn_SyncToPC})
        buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 2);
    page->addWidget(group, 0, Qt::AlignLeft | Qt::AlignTop);
    page->addStretch();
    // Passing this as the context object ends the connection when the window is destroyed, so the
    // lambda is not called with a dead pointer. The other connections here follow the same
    // pattern.
    connect(Btn_Read_Date_Time, &QPushButton::clicked, this, [this] { Btn_Read_Date_TimeClick(); });
    connect(Btn_Write_Date_Time, &QPushButton::clicked, this, [this] { Btn_Write_Date_TimeClick(); });
    connect(Btn_SyncToPC, &QPushButton::clicked, this, [this] { Btn_SyncToPCClick(); });
}

// Takes the day from Device_Date and the time of day from Device_Time; the other half of each
// value is ignored. Without a device the controls keep what they show.
void TFormPanelDevice::Clock_To_Controls(TDevice* Device)
{
    if (!Device)
        return;
    DateTime_Date->setDate(To_Date(Device->Device_Date));
    DateTime_Time->setTime(To_Time(Device->Device_Time));
}

// Builds the user, log and access group pages. Each page has its own block, so the local names
// page, bar and cols can be reused without one page's widgets landing in another's layout.
void TFormPanelDevice::Create_Service_Pages()
{
    // users
    {
        auto* page = new QVBoxLayout(TabSheet_Users);
        auto* bar = new QHBoxLayout;
        Btn_Read_User_Count = ServiceButton(TabSheet_Users, "Btn_Read_User_Count", QStringLiteral("Read User Count"));
        Edit_User_Count = new QLineEdit(TabSheet_Users);
        Edit_User_Count->setObjectName(QStringLiteral("Edit_User_Count"));
        Edit_User_Count->setFixedWidth(90);
        Btn_Read_Users = ServiceButton(TabSheet_Users, "Btn_Read_Users", QStringLiteral("Read Users"));
        Btn_Erase_All_Users = ServiceButton(TabSheet_Users, "Btn_Erase_All_Users", QStringLiteral("Erase All Users"));
        bar->addWidget(Btn_Read_User_Count);
        bar->addWidget(new QLabel(QStringLiteral("User Count"), TabSheet_Users));
        bar->addWidget(Edit_User_Count);
        bar->addWidget(Btn_Read_Users);
        bar->addWidget(Btn_Erase_All_Users);
        bar->addStretch();
        page->addLayout(bar);
        User_List = new TWexoListView(TabSheet_Users);
        User_List->setObjectName(QStringLiteral("User_List"));
        User_List->Editing = false;
        User_List->SetRowSelect(true);
        std::vector<TListColumn> cols;
        // The order is a contract with Btn_Read_UsersClick: the first column shows the item's
        // Caption and the nine after it take SubItems in sequence. Adding or moving a column here
        // needs the same change there.
        for (const auto& [title, width] : std::initializer_list<std::pair<const char*, int>>{
                 {"Index", 50}, {"Card Info", 130}, {"Sicil No", 80}, {"Password", 80}, {"Access Status", 110},
                 {"Anti-Passback Status", 150}, {"Credit", 110}, {"Access Groups", 100},
                 {"Tetiklenecek Röleler", 160}, {"PGM Info (Paylaşımı Geçiş Modu)", 230}})
            cols.push_back({QString::fromUtf8(title), width, taLeftJustify});
        User_List->SetColumns(cols);
        page->addWidget(User_List, 1);
        connect(Btn_Read_User_Count, &QPushButton::clicked, this, [this] { Btn_Read_User_CountClick(); });
        connect(Btn_Read_Users, &QPushButton::clicked, this, [this] { Btn_Read_UsersClick(); });
        connect(Btn_Erase_All_Users, &QPushButton::clicked, this, [this] { Btn_Erase_All_UsersClick(); });
    }
    // logs
    {
        auto* page = new QVBoxLayout(TabSheet_Logs);
        auto* bar = new QHBoxLayout;
        Btn_Read_Log_Count = ServiceButton(TabSheet_Logs, "Btn_Read_Log_Count", QStringLiteral("Read Log Count"));
        Edit_Log_Count = new QLineEdit(TabSheet_Logs);
        Edit_Log_Count->setObjectName(QStringLiteral("Edit_Log_Count"));
        Edit_Log_Count->setFixedWidth(90);
        Btn_Read_Logs = ServiceButton(TabSheet_Logs, "Btn_Read_Logs", QStringLiteral("Read Logs"));
        Btn_Read_Logs_Limited = ServiceButton(TabSheet_Logs, "Btn_Read_Logs_Limited", QStringLiteral("Read Logs Limited"));
        Btn_Erase_All_Logs = ServiceButton(TabSheet_Logs, "Btn_Erase_All_Logs", QStringLiteral("Erase All Logs"));
        Edit_Log_Rollback_Count = new TNumberEdit(TabSheet_Logs);
        Edit_Log_Rollback_Count->setObjectName(QStringLiteral("Edit_Log_Rollback_Count"));
        Edit_Log_Rollback_Count->setFixedWidth(90);
        Btn_Log_Rollback = ServiceButton(TabSheet_Logs, "Btn_Log_Rollback", QStringLiteral("Log Rollback"));
        bar->addWidget(Btn_Read_Log_Count);
        bar->addWidget(new QLabel(QStringLiteral("Log Count:"), TabSheet_Logs));
        bar->addWidget(Edit_Log_Count);
        bar->addWidget(Btn_Read_Logs);
        bar->addWidget(Btn_Read_Logs_Limited);
        bar->addWidget(Btn_Erase_All_Logs);
        bar->addWidget(new QLabel(QStringLiteral("Log Rollback Count:"), TabSheet_Logs));
        bar->addWidget(Edit_Log_Rollback_Count);
        bar->addWidget(Btn_Log_Rollback);
        bar->addStretch();
        page->addLayout(bar);
        Log_List = new TWexoListView(TabSheet_Logs);
        Log_List->setObjectName(QStringLiteral("Log_List"));
        Log_List->Editing = false;
        Log_List->SetRowSelect(true);
        std::vector<TListColumn> cols;
        // These eight columns match the Caption and seven SubItems written by Show_Log_Row, in
        // that order.
        for (const auto& [title, width] : std::initializer_list<std::pair<const char*, int>>{
                 {"Index", 60}, {"Source", 120}, {"Device Num", 90}, {"Reader No", 80}, {"Card Info", 140},
                 {"Sicil No", 80}, {"Time", 150}, {"Event", 260}})
            cols.push_back({QString::fromUtf8(title), width, taLeftJustify});
        Log_List->SetColumns(cols);
        page->addWidget(Log_List, 1);
        connect(Btn_Read_Log_Count, &QPushButton::clicked, this, [this] { Btn_Read_Log_CountClick(); });
        // Both read buttons share one handler; the flag chooses between the full and the limited
        // read.
        connect(Btn_Read_Logs, &QPushButton::clicked, this, [this] { Btn_Read_LogsClick(false); });
        connect(Btn_Read_Logs_Limited, &QPushButton::clicked, this, [this] { Btn_Read_LogsClick(true); });
        connect(Btn_Erase_All_Logs, &QPushButton::clicked, this, [this] { Btn_Erase_All_LogsClick(); });
        connect(Btn_Log_Rollback, &QPushButton::clicked, this, [this] { Btn_Log_RollbackClick(); });
    }
    // access groups
    {
        auto* page = new QVBoxLayout(TabSheet_Access_Groups);
        Grid_Time_Zones = new TTarnGrid(TabSheet_Access_Groups);
        Grid_Time_Zones->setObjectName(QStringLiteral("Grid_Time_Zones"));
        TTarnGrid* g = Grid_Time_Zones;
        // One caption row and eight day rows: Monday to Sunday, then the special days. The caption
        // list below starts with an empty text for the same reason, to pass over row 0.
        g->SetRowCount(9);
        g->Loaded();
        // Each period takes two neighbouring columns, its time window and its allowance, with
        // column 0 left to the day names. Period 1 uses columns 1 and 2, period 3 uses 5 and 6.
        for (int k = 1; k <= TAccessPeriodsManagement::Max_Hour_Periods(); ++k) {
            g->AddCol(k == 1, QString::number(k) + QStringLiteral(".Geçiş|Zamanı"), 0xFFFFFF, 110, talCenter, false,
                      nullptr);
            g->AddCol(false, QString::number(k) + QStringLiteral(".Geçiş|Hakkı"), 0xFFFFFF, 60, talCenter, false,
                      nullptr);
            // The odd column 2k - 1 holds the window as a time range and the even column 2k the
            // allowance as a number. The types must stay in step with the order of the two AddCol
            // calls above.
            g->GridColumns()[2 * k - 1].Properties.CellProperties.SetDataType(cdtTimeHrMn2);
            g->GridColumns()[2 * k - 1].Properties.CellProperties.SetDayEnd(true);
            g->GridColumns()[2 * k].Properties.CellProperties.SetDataType(cdtNumber);
            g->GridColumns()[2 * k].Properties.CellProperties.SetInputSize(3);
        }
        g->AddControls();
        g->GridCaptions().RowCaptions().Captions()[0] = QStringLiteral("Haftanın|Günleri");
        QStringList days{QString()};
        for (const char* d : {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar", "Özel Günler"})
            days << QString::fromUtf8(d);
        g->GridCaptions().ColCaptions().SetCaptions(days);
        g->GridCaptions().ColCaptions().SetWidth(100);
        // The bar in captions such as "1.Geçiş|Zamanı" marks where the text is split into two
        // parts.
        g->GridCaptions().RowCaptions().SetSeperator(u'|');
        // Leaves room for two lines of caption text plus 8 pixels: a font 16 pixels high gives 2 *
        // 16 + 8 = 40.
        g->GridCaptions().RowCaptions().SetHeight(
            2 * QFontMetrics(g->GridCaptions().RowCaptions().Font().ToQFont()).height() + 8);
        // Stretch 2 here against 1 for the preview gives the grid about two thirds of the height
        // the two share.
        page->addWidget(g, 2);
        Preview_List = new QTextEdit(TabSheet_Access_Groups);
        Preview_List->setObjectName(QStringLiteral("Preview_List"));
        Preview_List->setReadOnly(true);
        page->addWidget(Preview_List, 1);
        auto* bar = new QHBoxLayout;
        Btn_Add_Access_Group = ServiceButton(TabSheet_Access_Groups, "Btn_Add_Access_Group", QStringLiteral("Listeye Ekle"));
        Btn_Send_Access_Group = ServiceButton(TabSheet_Access_Groups, "Btn_Send_Access_Group", QStringLiteral("Cihaza Yaz"));
        bar->addStretch();
        bar->addWidget(Btn_Add_Access_Group);
        bar->addWidget(Btn_Send_Access_Group);
        page->addLayout(bar);
        connect(Btn_Add_Access_Group, &QPushButton::clicked, this, [this] { Btn_Add_Access_GroupClick(); });
        connect(Btn_Send_Access_Group, &QPushButton::clicked, this, [this] { Btn_Send_Access_GroupClick(); });
    }
}

// ---------------------------------------------------------------- the frame of an action

bool TFormPanelDevice::Panel_Idle()
{
    // Is_Working yields a callable that may not be set, so it is tested before it is called; when
    // unset, the panel counts as idle. If monitoring runs, the user is told to stop it and the
    // caller must give up the action.
    const auto& working = TFormBackupDelete::Is_Working();
    if (working && working()) {
        tarnMesaj::Mesaj(this, QStringLiteral("Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!"),
                         QStringLiteral("Uyarı"), MB_ICONWARNING);
        return false;
    }
    return true;
}

// Runs one action against one panel. Call is executed here, in the caller's thread, with the
// worker's command queue and a copy of the device, and it has returned before the function ends.
// Callers may therefore capture local variables by reference in Call itself, but not in anything a
// command keeps longer.
void TFormPanelDevice::Run_Service(TDevice* Device, const TServiceCall& Call)
{
    // Without a device, the thread list or the main class, Call is not run and no message appears,
    // so output that depends on the action has to be produced inside Call.
    if (!Device || !DeviceThreads || !MainClass)
        return;
    MainClass->Set_Menus_Enabled(false);
    // The command works on a copy the worker keeps until it is freed: a command still
    // running after the wait writes into no listed device.
    auto stand_in = std::make_shared<TDevice>();
    {
        // The lock covers just the copying. It keeps the run state from changing halfway through
        // Assign, and it is released before the command starts, so a slow panel does not hold it.
        std::lock_guard lock(Device->Run_State_Lock());
        stand_in->Assign(*Device);
    }
    // The thread function does nothing itself; its capture of stand_in is the point. It shares
    // ownership of the copy with the worker, so the raw pointer given to Call does not dangle when
    // this function returns first.
    TDeviceThread* worker = DeviceThreads->Add_Thread(
        0, {}, [stand_in](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) {}, {});
    Call(worker->Commands(), stand_in.get());
    // Comes after Call because the commands are issued through this worker; results have to be
    // fetched from the queue before this point.
    worker->Finish();
    MainClass->Set_Menus_Enabled(true);
}

// The common frame for actions on the current device. Call receives the queue, the copy S that
// commands work on, and the listed device D. Whatever should outlast the action must be written to
// D, since S is thrown away.
void TFormPanelDevice::Service_Frame(const TDeviceCall& Call)
{
    tarnEkran::Kum_Saati();
    // Pending edits in the device list are committed before the device is fetched and copied, so
    // the command sees the values the user has just typed.
    if (FDevices)
        FDevices->Commit_Edits();
    TDevice* d = Current_Device();
    // d may be null here. It is dereferenced only inside the lambda, which Run_Service does not
    // call without a device.
    Run_Service(d, [&](TDeviceCommandProccess& Q, TDevice* S) { Call(Q, S, *d); });
    tarnEkran::Normal_Imlec();
}

// ---------------------------------------------------------------- clock

void TFormPanelDevice::Btn_Read_Date_TimeClick()
{
    if (!Panel_Idle())
        return;
    // The panel's clock is read into locals, stored in the listed device D and then shown from
    // there, so the device and the controls agree.
    Service_Frame([this](TDeviceCommandProccess& Q, TDevice* S, TDevice& D) {
        TDateTime date = 0, time = 0;
        Q.Read_Date_Time(S, date, time, true);
        D.Device_Date = date;
        D.Device_Time = time;
        Clock_To_Controls(&D);
    });
}

void TFormPanelDevice::Btn_Write_Date_TimeClick()
{
    if (!Panel_Idle())
        return;
    // Midnight is used so the value carries the date alone; the time of day travels separately.
    const TDateTime date = tarnZaman::FromQDateTime(QDateTime(DateTime_Date->date(), QTime(0, 0)));
    // The conversion needs a full date and time, so an arbitrary day is supplied and TimeOf
    // removes it again: 2000-01-01 14:30:00 leaves just 14:30:00.
    const TDateTime time = tarnZaman::TimeOf(tarnZaman::FromQDateTime(QDateTime(QDate(2000, 1, 1), DateTime_Time->time())));
    // Both values were taken from the controls beforehand and are captured by copy, so the action
    // itself touches no widget.
    Service_Frame([date, time](TDeviceCommandProccess& Q, TDevice* S, TDevice&) { Q.Write_Date_Time(S, true, date, time); });
}

void TFormPanelDevice::Btn_SyncToPCClick()
{
    if (!Panel_Idle())
        return;
    // The clock is read once for both controls. Two readings around midnight could pair the old
    // date with a time of the new day.
    const TDateTime now = tarnZaman::Now();
    DateTime_Date->setDate(To_Date(now));
    DateTime_Time->setTime(To_Time(now));
    // The write handler takes its values from the controls, so they had to be set first. It also
    // repeats the Panel_Idle check, which matters when it is clicked directly.
    Btn_Write_Date_TimeClick();
}

// ---------------------------------------------------------------- users

void TFormPanelDevice::Btn_Read_User_CountClick()
{
    // The number is shown only if the command finished; otherwise the box reads "Hata", so a
    // failure is not mistaken for a count of 0.
    Service_Frame([this](TDeviceCommandProccess& Q, TDevice* S, TDevice&) {
        uint64_t count = 0;
        Edit_User_Count->setText(Done(Q.Read_User_Count(S, count, true)) ? QString::number(count)
                                                                          : QStringLiteral("Hata"));
    });
}

void TFormPanelDevice::Btn_Read_UsersClick()
{
    Service_Frame([this](TDeviceCommandProccess& Q, TDevice* S, TDevice&) {
        // The list is held by a shared pointer, so the command can keep its own reference to it
        // instead of relying on this handler's local variable.
        auto users = std::make_shared<TPDeviceLib::TUserLib::TUsers>();
        Q.Read_Users(S, users, true);
        // Repainting is off while the list is cleared and refilled, so a long list is not redrawn
        // for every row; it must be switched on again after the loop.
        User_List->setUpdatesEnabled(false);
        User_List->Clear();
        Edit_User_Count->setText(QString::number(users->Count()));
        for (int64_t i = 0; i < users->Count(); ++i) {
            const auto& u = *(*users)[i];
            TListItem* item = User_List->Add();
            // Rows are numbered from 1, while the list of users is indexed from 0.
            item->Caption = QString::number(i + 1);
            // The values must follow the column order set in Create_Service_Pages. For credit and
            // access group, -1 means not set and is shown as text; a credit of 0 is a real value
            // and appears as "0".
            item->SubItems << QStringLiteral("0x") + u.ToHex_CardInfo() << QString::number(u.Registration_Number)
                           // a PIN is a secret: the list only tells whether one is set
                           << (u.Password != 0 ? QStringLiteral("****") : QStringLiteral("0"))
                           << u.Access_Info.ToString() << u.AntiPassbackStatusToString()
                           << (u.Credit == -1 ? QStringLiteral("No Credit Usage") : QString::number(u.Credit))
                           << (u.Access_Group == -1 ? QStringLiteral("-") : QString::number(u.Access_Group))
                           << u.Relays.ToString(16, QStringLiteral("Röle")) << u.PGM_Info.ToString();
        }
        User_List->setUpdatesEnabled(true);
        // Handles the waiting events now, so the filled list can be painted before the worker is
        // finished. Other queued events run here too, while the action is still in progress.
        QCoreApplication::processEvents();
    });
}

void TFormPanelDevice::Btn_Erase_All_UsersClick()
{
    // The copy S goes to the command and the listed device D supplies the address for the message.
    // The message is shown inside the action, so the menus are enabled again only after it has
    // been closed.
    Service_Frame([](TDeviceCommandProccess& Q, TDevice* S, TDevice& D) {
        Service_Message(D, Done(Q.Erase_All_Users(S, true)) ? QStringLiteral(" = Tüm kullanıcılar silindi")
                                                             : QStringLiteral(" Hata: Kullanıcılar silinemedi!"));
    });
}

// ---------------------------------------------------------------- logs

void TFormPanelDevice::Btn_Read_Log_CountClick()
{
    Service_Frame([this](TDeviceCommandProccess& Q, TDevice* S, TDevice&) {
        uint64_t count = 0;
        Edit_Log_Count->setText(Done(Q.Read_Log_Count(S, count, true)) ? QString::number(count)
                                                                        : QStringLiteral("Hata"));
    });
}

void TFormPanelDevice::Show_Log_Row(const TPDeviceLib::TLogLib::TLog& Log)
{
    using TLogLib = TPDeviceLib::TLogLib;
    // Each log goes in at the top, so the one read last is shown first.
    TListItem* item = Log_List->Items().Insert(0);
    // Counted after the insertion, so numbers grow upwards: after three logs the rows read 3, 2, 1
    // from the top. They run on across panels, because the list is cleared once per read and not
    // once per panel.
    item->Caption = QString::number(Log_List->Items().Count());
    // A log with no card, marked by 0 or NoCard, shows the word "Event" instead of a hexadecimal
    // card number.
    const bool event = Log.Card_Info == 0 || Log.Card_Info == TLogLib::NoCard;
    item->SubItems << Log.Source << QString::number(Log.Device_Num) << QString::number(Log.Reader)
                   << (event ? QStringLiteral("Event") : QStringLiteral("0x") + tarnMath::ToHex(Log.Card_Info, true))
                   << QString::number(Log.Registration_Number)
                   << tarnZaman::Normal_Tarih_Saat_Kalibi(Log.Time, false, QStringLiteral(" "))
                   << TLogLib::TLog::EventToString(Log.Log_Event);
}

// Reads the logs of every device in the list, not just the current one. That is why it sets the
// cursor and commits edits itself and calls Run_Service for each row instead of using
// Service_Frame.
void TFormPanelDevice::Btn_Read_LogsClick(bool Limited)
{
    tarnEkran::Kum_Saati();
    Log_List->setUpdatesEnabled(false);
    Log_List->Clear();
    TFormDevices* devices = FDevices;
    if (devices)
        devices->Commit_Edits();
    // The box serves as input here and as output at the end, so it has to be read before the total
    // replaces its text. Text that is no number, such as "Hata", falls back to 0. The value is
    // used by the limited read alone.
    const int64_t count = tarnMath::Str_Int(Edit_Log_Count->text(), 0);
    // Row 0 holds the captions, so devices start at row 1; rows without a device are skipped. With
    // no device window the loop does not run and the total becomes 0.
    for (int row = 1; devices && row < devices->Grid_DeviceList->RowCount(); ++row) {
        TDevice* d = devices->Device_Of_Row(row);
        if (!d)
            continue;
        Run_Service(d, [&](TDeviceCommandProccess& Q, TDevice* S) {
            // each panel's logs are read into a list of their own, so each is listed once
            auto logs = std::make_shared<TPDeviceLib::TLogLib::TLogs>();
            if (Limited)
                Q.Read_Logs_Limited(S, true, count, logs, true);
            else
                Q.Read_Logs(S, false, true, logs, true);
            for (int64_t i = 0; i < logs->Count(); ++i)
                Show_Log_Row(*(*logs)[i]);
        });
    }
    // Shows the number of rows from all panels together: 40 logs from one and 60 from another give
    // 100.
    Edit_Log_Count->setText(QString::number(Log_List->Items().Count()));
    Log_List->setUpdatesEnabled(true);
    tarnEkran::Normal_Imlec();
}

void TFormPanelDevice::Btn_Erase_All_LogsClick()
{
    Service_Frame([](TDeviceCommandProccess& Q, TDevice* S, TDevice& D) {
        Service_Message(D, Done(Q.Erase_All_Logs(S, true)) ? QStringLiteral(" = Tüm loglar silindi")
                                                            : QStringLiteral(" Hata: Loglar silinemedi!"));
    });
}

void TFormPanelDevice::Btn_Log_RollbackClick()
{
    // Read before the action starts and captured by copy, so the command and the message use the
    // same number even if the box changes meanwhile.
    const int64_t count = Edit_Log_Rollback_Count->Value();
    Service_Frame([count](TDeviceCommandProccess& Q, TDevice* S, TDevice& D) {
        Service_Message(D, Done(Q.Log_Rollback(S, true, count))
                               ? QStringLiteral(" = Log tablosu ") + QString::number(count) +
                                     QStringLiteral(" kayıt geri alındı")
                               : QStringLiteral(" Hata: Log tablosu geri alınamadı!"));
    });
}

// ---------------------------------------------------------------- access groups

void TFormPanelDevice::Btn_Add_Access_GroupClick()
{
    // The week is read into a temporary first, so Access_Periods is changed only after the whole
    // grid has been accepted.
    auto week = std::make_unique<TAccessPeriodsManagement::TWeekPeriods>();
    // a cell that cannot be read keeps the list built before
    if (!week->Read_Grid(Grid_Time_Zones, 0))
        return;
    // Created on first use; until then the null pointer tells Btn_Send_Access_GroupClick that
    // there is no plan.
    if (!Access_Periods)
        Access_Periods = std::make_unique<TAccessPeriodsManagement::TAccessPeriods>();
    // Each build replaces the earlier one, so the list then holds exactly the week just read.
    Access_Periods->Week_List.Clear();
    // The plain pointer is taken before release() empties week. Ownership passes to the list, and
    // added stays usable as long as the list keeps that entry.
    TAccessPeriodsManagement::TWeekPeriods* added = week.get();
    Access_Periods->Week_List.Add(week.release());
    // Writes the stored week back, so the grid and the preview both show what will be sent rather
    // than the raw input.
    added->Show_Grid(Grid_Time_Zones);
    Preview_List->setPlainText(Preview_Text(*added));
}

QString TFormPanelDevice::Preview_Text(const TAccessPeriodsManagement::TWeekPeriods& Week)
{
    // one line a day: its windows as "08:00~12:00(3)", the allowance only when limited
    static const char* const days[] = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar", "Özel Günler"};
    QStringList lines;
    // The index picks both the name and the day's periods, so the names must keep the order of
    // Get_Day: 0 is Monday, 6 Sunday, 7 the special days.
    for (int d = 0; d < 8; ++d) {
        QStringList windows;
        // Periods that are not valid are left out; a day with none left is listed as "Geçiş yok",
        // so the preview always has eight lines.
        for (const TAccessPeriodsManagement::THourPeriod& p : *Week.Get_Day(d))
            if (p.IsValid())
                windows << p.ToString();
        lines << QString::fromUtf8(days[d]) + QStringLiteral(": ") +
                     (windows.isEmpty() ? QStringLiteral("Geçiş yok") : windows.join(QStringLiteral(", ")));
    }
    return lines.join(u'\n');
}

void TFormPanelDevice::Btn_Send_Access_GroupClick()
{
    // nothing was built yet: there is nothing to send
    if (!Access_Periods)
        return;
    // The command builds the panel's lists from a copy it shares: the window's plan is
    // never written from the worker.
    auto periods = std::make_shared<TAccessPeriodsManagement::TAccessPeriods>();
    // Each week is copied by value into a new entry. Sharing the pointers instead would let a
    // later click on Btn_Add_Access_Group clear weeks the command is still reading.
    for (int64_t i = 0; i < Access_Periods->Week_List.Count(); ++i)
        periods->Week_List.Add()->Assign(*Access_Periods->Week_List[i]);
    // Capturing the shared pointer by value hands the copy on to the command without tying it to
    // this handler's local variable.
    Service_Frame([periods](TDeviceCommandProccess& Q, TDevice* S, TDevice&) { Q.Write_Access_Groups(S, periods, true); });
}
