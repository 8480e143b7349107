/*
 * Drives the side view that shows the last read and write of each device, and starts, stops and
 * restarts the device run behind it. A start loads FDevices, fills a row per device and gives the
 * run three callbacks: Run_Before and Run_After turn its commands into icons and texts, and
 * Run_Finish leads to Run_Ended, which resets the state. Writes asked for stay in d->Owed until a
 * panel takes them, so a run that gives way in Without_Run can send them again. Web listening has
 * its own settings and server but shares the buttons and rows.
 */
#include "sync/TFormDeviceSendProcess.h"

#include "controls/TFormResourcesImage.h"
#include "controls/TGradPanel.h"
#include "controls/TNumberEdit.h"
#include "controls/TWexoListView.h"
#include "core/TKeyData.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TDeviceWait.h"
#include "sync/TQenHTTPServer.h"
#include "sync/TSynchronizeCommand.h"
#include "sync/TSynchronizeCycle.h"
#include "sync/TWebProcess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <mutex>

using TKinds = TDevice::TDeviceSynchronizeCommandParams;

namespace {

// One send is set up at a time in the whole program.
bool& Sending()
{
    static bool sending = false;
    return sending;
}

QString Loaded_Text(int64_t Count) { return QStringLiteral("Toplam %1 kayıt başarıyla yüklendi.").arg(Count); }

// The kind a command of the run carries.
TSynchronizeCommand Command_Of(const TDeviceThread::TDeviceCommandInfo* Command)
{
    TSynchronizeCommand c;
    if (Command)
        c.Decode(Command->Data);
    return c;
}

} // namespace

// Keys and focus of the side view and of the web settings.
class TSendProcessFilter : public QObject
{
public:
    explicit TSendProcessFilter(TFormDeviceSendProcess* Form) : QObject(Form), FForm(Form) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    TFormDeviceSendProcess* FForm;
};

struct TFormDeviceSendProcess::TPrivate
{
    // Set by Start_Run and cleared by Run_Ended. It is a bare pointer that nothing in this class
    // deletes, so code that has let events run reads it again or compares it before using it.
    TDeviceProcessThread* Run = nullptr;
    // Stays true while a run is paused by Without_Run, when Run itself is null; Stop_All therefore
    // tests both.
    bool Run_Active = false;
    bool Run_Finished = true;
    // Writes begun by Run_Before and not yet returned through Run_After. When it falls to 0,
    // Writes_Back ends the send.
    int Writes = 0;
    // Panels (codes) a write of "Cihaza Yaz" is owed to until one is taken, with the write
    // kinds owed; a run started again after a one-off command sends them once more.
    std::map<int64_t, TKinds> Owed;
    // A run stopped for a one-off command, to be started again after it.
    bool Paused = false;
    // The database monitor a send stopped, to be started again once its writes are back.
    bool Monitor_Held = false;
    // The log counts the current run's reads left on its panels, by code.
    struct TCounts
    {
        int64_t Log_Count = 0, Stored_Log_Count = 0;
    };
    std::map<int64_t, TCounts> Counts;
    // What a row showed and its panel's counts, by code: a polling run started again
    // after a one-off command goes on from them instead of from blank rows.
    struct TShown
    {
        // -1 is the value Set_Row takes as no change, so a row that had no icon stays as it is
        // when put back.
        int Icon = -1;
        QString Text[2];
        int Icons[2] = {-1, -1};
        TCounts Counts;
    };
    std::map<int64_t, TShown> Carried;
    // What the rows showed as the device list was reloaded, by code (no counts).
    std::map<int64_t, TShown> Rows;
    bool Web_Listening = false;
    // The web controls' change handler is detached while they are filled.
    bool Filling = false;
    bool Open = false;
    // The side view's host area (the main window's client panel), when embedded.
    QPointer<QWidget> Area;
    // A guarded pointer, because the view changes parent in Embed and can be deleted by that
    // parent before this panel goes.
    QPointer<QWidget> Split;
    TSendProcessFilter* Filter = nullptr;
};

bool TSendProcessFilter::eventFilter(QObject* Watched, QEvent* e)
{
    TFormDeviceSendProcess* f = FForm;
    // The side view lies beside its area under a common parent and is positioned by Place, so it
    // has to follow the area's size and position through these two events.
    if (Watched == f->d->Area && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        f->Place();
        return false;
    }
    if (Watched == f->ListView_Devices->viewport() && e->type() == QEvent::Resize) {
        f->Fit_Status_Columns();
        return false;
    }
    if (Watched == f->Panel_Top && e->type() == QEvent::MouseButtonPress) {
        f->Close_Working_Mode_Panel();
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            f->Close_Working_Mode_Panel();
            return true;
        }
        // Backspace is let through by name, since its text is character 8 and the range test below
        // would refuse it. Keys without text, such as the arrows, pass as well.
        if (Watched == f->Edit_Crypto_Key && !k->text().isEmpty() && k->key() != Qt::Key_Backspace) {
            // Characters 33 to 127 only: the terminals take nothing else.
            for (QChar c : k->text())
                if (c.unicode() < 33 || c.unicode() > 127) {
                    TMessageSink::Current().Beep(0);
                    return true;
                }
        }
    }
    if (e->type() == QEvent::FocusOut && f->Panel_Monitor_Working_Mode->isVisible()) {
        // Focus leaving the settings closes them; moving between them does not.
        QWidget* now = QApplication::focusWidget();
        // Qt has already moved the focus when this event arrives, so the widget asked for is the
        // new one; null means that no widget of the program has it.
        if (!now || !f->Panel_Monitor_Working_Mode->isAncestorOf(now))
            f->Close_Working_Mode_Panel();
    }
    return false;
}

TFormDeviceSendProcess::TFormDeviceSendProcess(TMainClass& Main, QWidget* Parent)
    : QWidget(Parent), d(std::make_unique<TPrivate>()), FMain(Main), FDevices(std::make_unique<TDeviceList>()),
      FWeb_Listen(std::make_unique<TQenHTTPServer>())
{
    setObjectName(QStringLiteral("FormDeviceSendProcess"));
    setWindowTitle(QStringLiteral("Senkronizasyon"));
    // Created before the controls, as they install it further down. It is a child of the panel,
    // but the destructor deletes it earlier.
    d->Filter = new TSendProcessFilter(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    SplitView_Device = new QFrame(this);
    SplitView_Device->setObjectName(QStringLiteral("SplitView_Device"));
    static_cast<QFrame*>(SplitView_Device)->setFrameShape(QFrame::StyledPanel);
    SplitView_Device->setAutoFillBackground(true);
    SplitView_Device->setFocusPolicy(Qt::StrongFocus);
    d->Split = SplitView_Device;
    outer->addWidget(SplitView_Device);
    auto* sv = new QVBoxLayout(SplitView_Device);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(0);

    Panel_Top = new TGradPanel(SplitView_Device);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    Panel_Top->SetShowCaption(false);
    Panel_Top->setFixedHeight(40);
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(6, 3, 6, 3);
    Label_Caption = new QLabel(QStringLiteral("Senkronizasyon"), Panel_Top);
    Label_Caption->setObjectName(QStringLiteral("Label_Caption"));
    QFont bold = Label_Caption->font();
    bold.setBold(true);
    Label_Caption->setFont(bold);
    top->addWidget(Label_Caption);
    top->addStretch(1);
    Btn_Monitor_Working_Mode = new QToolButton(Panel_Top);
    Btn_Monitor_Working_Mode->setObjectName(QStringLiteral("Btn_Monitor_Working_Mode"));
    Btn_Monitor_Working_Mode->setText(QStringLiteral("Kayıt Çekme Şekli"));
    Btn_Monitor_Working_Mode->setToolTip(QStringLiteral("   Monitör Çalışma Şekli   "));
    Btn_Monitor_Working_Mode->setAutoRaise(true);
    Btn_Monitor_Working_Mode->setFixedHeight(34);
    top->addWidget(Btn_Monitor_Working_Mode);
    Btn_Send_Devices = new QToolButton(Panel_Top);
    Btn_Send_Devices->setObjectName(QStringLiteral("Btn_Send_Devices"));
    Btn_Send_Devices->setText(QStringLiteral("Cihaza Yaz"));
    Btn_Send_Devices->setToolTip(QStringLiteral("   Kişileri Cihazlara Gönder   "));
    Btn_Send_Devices->setAutoRaise(true);
    Btn_Send_Devices->setFixedHeight(34);
    top->addWidget(Btn_Send_Devices);
    sv->addWidget(Panel_Top);

    Popup_Send_Devices = new QMenu(this);
    Popup_Send_Devices->setObjectName(QStringLiteral("Popup_Send_Devices"));
    Popup_Send_Devices->setToolTipsVisible(true);
    MenuItem_Send_Device_Update = Popup_Send_Devices->addAction(QStringLiteral("Üzerine Yaz"));
    MenuItem_Send_Device_Update->setObjectName(QStringLiteral("MenuItem_Send_Device_Update"));
    MenuItem_Send_Device_Update->setToolTip(QStringLiteral("   Kişileri Silmeden Üzerine Yazar   "));
    MenuItem_Send_Device_New = Popup_Send_Devices->addAction(QStringLiteral("Temizle Yaz"));
    MenuItem_Send_Device_New->setObjectName(QStringLiteral("MenuItem_Send_Device_New"));
    MenuItem_Send_Device_New->setToolTip(QStringLiteral("   Tüm Kişileri Silip Tekrar Yazar   "));

    // the web-mode settings, shown below the top bar when asked for
    Panel_Monitor_Working_Mode = new QFrame(SplitView_Device);
    Panel_Monitor_Working_Mode->setObjectName(QStringLiteral("Panel_Monitor_Working_Mode"));
    static_cast<QFrame*>(Panel_Monitor_Working_Mode)->setFrameShape(QFrame::StyledPanel);
    auto* wm = new QGridLayout(Panel_Monitor_Working_Mode);
    wm->setContentsMargins(10, 8, 10, 8);
    wm->setHorizontalSpacing(12);
    auto label = [&](const QString& Text, int Row) {
        auto* l = new QLabel(Text, Panel_Monitor_Working_Mode);
        wm->addWidget(l, Row, 0);
    };
    label(QStringLiteral("Web Modu"), 0);
    Check_Server_Mod = new QCheckBox(QStringLiteral(" Etkin"), Panel_Monitor_Working_Mode);
    Check_Server_Mod->setObjectName(QStringLiteral("Check_Server_Mod"));
    wm->addWidget(Check_Server_Mod, 0, 1);
    label(QStringLiteral("Kriptolu Çalışma"), 1);
    Check_Crypto_Response = new QCheckBox(QStringLiteral(" Etkin"), Panel_Monitor_Working_Mode);
    Check_Crypto_Response->setObjectName(QStringLiteral("Check_Crypto_Response"));
    wm->addWidget(Check_Crypto_Response, 1, 1);
    label(QStringLiteral("Dinlenen Port"), 2);
    Edit_Port = new TNumberEdit(Panel_Monitor_Working_Mode);
    Edit_Port->setObjectName(QStringLiteral("Edit_Port"));
    Edit_Port->Value_Limit().SetMaxValue(65535);
    Edit_Port->Value_Limit().SetMinValue(1);
    Edit_Port->SetValue(80);
    Edit_Port->setFixedWidth(80);
    wm->addWidget(Edit_Port, 2, 1);
    label(QStringLiteral("Şifre"), 3);
    Edit_Crypto_Key = new QLineEdit(Panel_Monitor_Working_Mode);
    Edit_Crypto_Key->setObjectName(QStringLiteral("Edit_Crypto_Key"));
    Edit_Crypto_Key->setEchoMode(QLineEdit::Password);
    Edit_Crypto_Key->setMaxLength(8);
    Edit_Crypto_Key->setFixedWidth(120);
    wm->addWidget(Edit_Crypto_Key, 3, 1);
    wm->addWidget(new QLabel(QStringLiteral("(Maks. 8 karakter)"), Panel_Monitor_Working_Mode), 3, 2);
    wm->setColumnStretch(3, 1);
    Panel_Monitor_Working_Mode->hide();
    sv->addWidget(Panel_Monitor_Working_Mode);

    ListView_Devices = new TWexoListView(SplitView_Device);
    ListView_Devices->setObjectName(QStringLiteral("ListView_Devices"));
    ListView_Devices->SetColumns({{QString(), 26},
                                  {QStringLiteral("Cihaz IP"), 100},
                                  {QStringLiteral("Cihaz Adı"), 100},
                                  {QStringLiteral("Model"), 75},
                                  {QStringLiteral("Son Okuma Durumu"), 270},
                                  {QStringLiteral("Son Yazma Durumu"), 180}});
    ListView_Devices->Editing = false;
    ListView_Devices->EditingCaption = false;
    ListView_Devices->SetRowSelect(true);
    ListView_Devices->SmallImages = &TFormResourcesImage::Shared().ImageList_20x24;
    sv->addWidget(ListView_Devices, 1);

    for (QWidget* w : std::initializer_list<QWidget*>{Check_Server_Mod, Check_Crypto_Response, Edit_Port,
                                                      Edit_Crypto_Key, Panel_Monitor_Working_Mode, Panel_Top})
        w->installEventFilter(d->Filter);
    ListView_Devices->viewport()->installEventFilter(d->Filter);

    connect(Btn_Send_Devices, &QToolButton::clicked, this, [this] { Btn_Send_DevicesClick(); });
    connect(Btn_Monitor_Working_Mode, &QToolButton::clicked, this, [this] { Btn_Monitor_Working_ModeClick(); });
    connect(MenuItem_Send_Device_Update, &QAction::triggered, this,
            [this] { MenuItem_Send_DeviceClick(MenuItem_Send_Device_Update); });
    connect(MenuItem_Send_Device_New, &QAction::triggered, this,
            [this] { MenuItem_Send_DeviceClick(MenuItem_Send_Device_New); });
    connect(Check_Server_Mod, &QCheckBox::toggled, this, [this] { Web_Settings_Change(); });
    connect(Check_Crypto_Response, &QCheckBox::toggled, this, [this] { Web_Settings_Change(); });
    Edit_Port->OnChange = [this](QObject*) { Web_Settings_Change(); };
    connect(Edit_Crypto_Key, &QLineEdit::textChanged, this, [this] { Web_Settings_Change(); });
    // Focus moving to a control outside the side view closes it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        // The view is left as it is when the focus went nowhere, to another window such as a
        // dialog, or to the view or something inside it. A focus change elsewhere in the same
        // window closes it.
        if (!d->Open || !Now || !d->Split || Now->window() != d->Split->window() || d->Split->isAncestorOf(Now) ||
            Now == d->Split)
            return;
        Close();
    });

    FWeb_Process = std::make_unique<TWebProcess>(FMain.Database(), FMain.Devices(), FMain.Doors(),
                                                 FMain.Settings.prm8, nullptr, FMain.Settings.prm9);
    FWeb_Process->Attach(*FWeb_Listen);
    FWeb_Listen->Keep_Alive_Timeout = 5;
    FWeb_Process->OnPassage = [this](TWebProcess*, TDevice* Device) {
        if (Device && Device->Stored_Log_Count > 0)
            Set_Row(Icon_Success, Icon_Success, Loaded_Text(Device->Stored_Log_Count), Column_Read, Device->Code);
    };
}

TFormDeviceSendProcess::~TFormDeviceSendProcess()
{
    // Nothing of the run or the server may call in once the panel is gone.
    try {
        // Stopping calls hooks and waits for the run, and either may throw. An exception must not
        // leave a destructor, so it ends here and the rest is still taken down.
        Stop_All();
    } catch (...) {
    }
    if (FWeb_Listen->Active())
        FWeb_Listen->Stop();
    FWeb_Process->OnPassage = nullptr;
    // Focus and events of the controls going away find no handler of a half-gone panel.
    disconnect(qApp, nullptr, this, nullptr);
    if (d->Area)
        d->Area->removeEventFilter(d->Filter);
    // The base class deletes child objects only after the members are destroyed. Left to that, the
    // filter could still get events from the controls and reach through FForm into a d that is
    // gone.
    delete d->Filter;
    d->Filter = nullptr;
    // The side view lives in the main window once embedded.
    if (d->Split && d->Split->parentWidget() != this)
        delete d->Split.data();
}

// ---------------------------------------------------------------- state

bool TFormDeviceSendProcess::Is_Working() const { return d->Run_Active || d->Web_Listening; }
bool TFormDeviceSendProcess::Is_Device_Run() const { return d->Run_Active; }
bool TFormDeviceSendProcess::Is_Web_Listening() const { return d->Web_Listening; }
// Null when no run exists, which includes the time a run is paused; a caller asks again whenever
// events may have run.
TDeviceProcessThread* TFormDeviceSendProcess::Current_Run() const { return d->Run; }

// An administrator gets a default-built TUserInfo, so the defaults of that type decide what an
// administrator may do here. Other operators get their own record.
TProgramUser::TUserInfo TFormDeviceSendProcess::Rights() const
{
    TProgramUser::TUserInfo r;
    if (!FMain.Operator().Is_Admin())
        r = FMain.Operator().UserInfo();
    return r;
}

void TFormDeviceSendProcess::Show_Send_Button(bool Show)
{
    const TProgramUser::TUserInfo r = Rights();
    Btn_Send_Devices->setVisible(Show && r.Monitor && r.Monitor_Izleyebilir && r.Monitor_Gonderebilir);
}

void TFormDeviceSendProcess::Show_Working_Mode_Button(bool Show)
{
    const TProgramUser::TUserInfo r = Rights();
    Btn_Monitor_Working_Mode->setVisible(Show && r.Monitor && r.Monitor_Izleyebilir && r.Monitor_Kayit_Cekebilir);
    // isVisible is also false while a parent is hidden, so a call made with the side view closed
    // puts the settings away as well.
    if (!Btn_Monitor_Working_Mode->isVisible())
        Panel_Monitor_Working_Mode->hide();
}

void TFormDeviceSendProcess::Show_Busy_Animation(bool Show)
{
    if (QWidget* main = FMain.Main_Form())
        if (auto* gif = main->findChild<QWidget*>(QStringLiteral("GifImage_Monitor")))
            gif->setVisible(Show);
}

void TFormDeviceSendProcess::Set_Busy_Cursor(bool Busy)
{
    if (Busy)
        SplitView_Device->setCursor(Qt::WaitCursor);
    else
        SplitView_Device->unsetCursor();
}

void TFormDeviceSendProcess::Hook(const std::function<void()>& F)
{
    if (F)
        F();
}

// ---------------------------------------------------------------- devices and rows

void TFormDeviceSendProcess::Load_Devices()
{
    // The rows point at the list's devices: they go with the old list.
    Keep_Rows();
    ListView_Devices->Clear();
    FMain.Devices().Load_Devices(FDevices.get(), 0);
    // the devices changed: web mode takes them now, not at its next renewal
    if (FWeb_Process)
        FWeb_Process->Update_Peers();
    Join_Run();
}

// Brings a run already going up to the reloaded list. When Add_Device refuses a device, the run is
// given its data through Change_Device instead; without a run there is nothing to do.
void TFormDeviceSendProcess::Join_Run()
{
    if (!d->Run)
        return;
    for (int i = 0; i < FDevices->Count(); ++i) {
        const TDevice& device = *(*FDevices)[i];
        if (!d->Run->Add_Device(device))
            d->Run->Change_Device(device);
    }
}

void TFormDeviceSendProcess::Keep_Rows()
{
    d->Rows.clear();
    for (int i = 0; i < ListView_Devices->Items().Count(); ++i) {
        const TListItem* item = ListView_Devices->Items()[i];
        if (const auto* device = static_cast<const TDevice*>(item->Data)) {
            TPrivate::TShown& shown = d->Rows[device->Code];
            shown.Icon = item->ImageIndex;
            for (int k = 0; k < 2; ++k) {
                shown.Text[k] = item->SubItems.value(k == 0 ? Column_Read : Column_Write);
                shown.Icons[k] = item->SubItemImage(k == 0 ? Column_Read : Column_Write);
            }
        }
    }
}

// Fills the list anew and puts the kept icons and texts back. After Load_Devices the list is empty
// and its snapshot is already in d->Rows; keeping rows again then would wipe it, hence the test of
// the count.
void TFormDeviceSendProcess::Fill_Rows()
{
    // a refill without a reload keeps the rows as well
    if (ListView_Devices->Items().Count() > 0)
        Keep_Rows();
    FMain.Devices().Fill_Control(ListView_Devices, FDevices.get());
    const std::map<int64_t, TPrivate::TShown> rows = std::move(d->Rows);
    d->Rows.clear();
    for (const auto& [code, shown] : rows) {
        Set_Row(shown.Icon, -1, QString(), -1, code);
        for (int k = 0; k < 2; ++k)
            Set_Row(-1, shown.Icons[k], shown.Text[k], k == 0 ? Column_Read : Column_Write, code);
    }
}

void TFormDeviceSendProcess::Load_Web_Settings()
{
    // Without this flag the first change of a check box would run Web_Settings_Change, which would
    // store the port and key still in the controls over the settings read next.
    d->Filling = true;
    try {
        Check_Server_Mod->setChecked(FMain.Settings.prm6);
        Edit_Port->SetValue(FMain.Settings.prm7);
        Edit_Crypto_Key->setText(FMain.Settings.prm8);
        Check_Crypto_Response->setChecked(FMain.Settings.prm9);
    } catch (...) {
        d->Filling = false;
        throw;
    }
    d->Filling = false;
    Enable_Web_Controls();
    FMain.Devices().Fill_Control(ListView_Devices, FDevices.get());
}

// Updates one row by device code. An icon of -1 leaves that picture as it is and a Column of -1
// leaves the sub-items alone; with a column given, the text is written even when it is empty.
// Unknown codes are ignored.
void TFormDeviceSendProcess::Set_Row(int Icon, int Sub_Icon, const QString& Text, int Column, int64_t Code)
{
    int index = -1;
    for (int i = 0; i < FDevices->Count(); ++i)
        if ((*FDevices)[i]->Code == Code) {
            index = i;
            break;
        }
    if (index < 0 || index >= ListView_Devices->Items().Count())
        return;
    TListItem* item = ListView_Devices->Items()[index];
    // Rows and FDevices are expected to run in parallel by index. The pointer test drops the
    // update when the row at this index belongs to another device.
    if (item->Data != (*FDevices)[index])
        return;
    if (Icon != -1)
        item->ImageIndex = Icon;
    // Status column Column is the row's sub-item of that index (IP, name and model
    // come first).
    const int sub = Column;
    if (Column >= 0) {
        // The sub-items are padded up to the column: with 3 of them and column 4, two empty ones
        // are added before the text is put in place.
        while (item->SubItems.size() <= sub)
            item->SubItems.append(QString());
        item->SubItems[sub] = Text;
        if (Sub_Icon != -1) {
            if (int(item->SubItemImages.size()) <= sub)
                item->SubItemImages.resize(size_t(sub) + 1, -1);
            item->SubItemImages[size_t(sub)] = Sub_Icon;
        }
    }
    ListView_Devices->viewport()->update();
}

void TFormDeviceSendProcess::Fit_Status_Columns()
{
    std::vector<TListColumn> columns = ListView_Devices->Columns();
    if (columns.empty())
        return;
    // as the list paints a cell: its icon, then the text within 4-pixel margins
    const TImageList* icons = ListView_Devices->SmallImages;
    // Least width at which the not-written text shows in full: icons 20 wide give 22, the margins
    // add 8, so it is 30 plus the width of the text.
    const int need = (icons ? icons->Width + 2 : 0) + 8 +
                     QFontMetrics(ListView_Devices->Font.ToQFont()).horizontalAdvance(Not_Written_Text());
    int others = 0;
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        others += columns[i].Width;
    // The last column takes what the others leave. With the starting widths the others add up to
    // 571, so a viewport of 800 gives 229, unless the text needs more; then the columns are wider
    // than the viewport.
    const int width = std::max(need, ListView_Devices->viewport()->width() - others);
    if (columns.back().Width == width)
        return;
    columns.back().Width = width;
    ListView_Devices->SetColumns(std::move(columns));
}

void TFormDeviceSendProcess::Blank_Status_Columns()
{
    for (int i = 0; i < ListView_Devices->Items().Count(); ++i) {
        TListItem* item = ListView_Devices->Items()[i];
        for (int column : {Column_Read, Column_Write}) {
            const int sub = column;
            if (item->SubItems.size() > sub)
                item->SubItems[sub].clear();
            if (int(item->SubItemImages.size()) > sub)
                item->SubItemImages[size_t(sub)] = -1;
        }
    }
    ListView_Devices->viewport()->update();
}

// Keep_Rows for a restart: the same picture of the rows plus the log counts of the stopped run,
// left in d->Carried for Carry_Over.
void TFormDeviceSendProcess::Keep_Shown()
{
    d->Carried.clear();
    for (int i = 0; i < ListView_Devices->Items().Count(); ++i) {
        const TListItem* item = ListView_Devices->Items()[i];
        const auto* device = static_cast<const TDevice*>(item->Data);
        if (!device)
            continue;
        TPrivate::TShown& shown = d->Carried[device->Code];
        shown.Icon = item->ImageIndex;
        for (int k = 0; k < 2; ++k) {
            const int sub = k == 0 ? Column_Read : Column_Write;
            shown.Text[k] = item->SubItems.value(sub);
            shown.Icons[k] = item->SubItemImage(sub);
        }
        if (const auto c = d->Counts.find(device->Code); c != d->Counts.end())
            shown.Counts = c->second;
    }
}

// Puts what Keep_Shown kept into the freshly loaded devices and their rows. It has to come before
// the run is constructed from FDevices, and finds nothing to carry on an ordinary start.
void TFormDeviceSendProcess::Carry_Over()
{
    // a run of its own starts from blank rows and counts
    d->Counts.clear();
    for (int i = 0; i < FDevices->Count(); ++i) {
        TDevice* device = (*FDevices)[i];
        const auto shown = d->Carried.find(device->Code);
        if (shown == d->Carried.end())
            continue;
        // the run's copies of the devices take these
        device->Log_Count = shown->second.Counts.Log_Count;
        device->Stored_Log_Count = shown->second.Counts.Stored_Log_Count;
        d->Counts[device->Code] = shown->second.Counts;
        Set_Row(shown->second.Icon, -1, QString(), -1, device->Code);
        for (int k = 0; k < 2; ++k)
            Set_Row(-1, shown->second.Icons[k], shown->second.Text[k], k == 0 ? Column_Read : Column_Write,
                    device->Code);
    }
    d->Carried.clear();
    // a write cut short or never begun is owed as one refused: the row says so
    for (const auto& owed : d->Owed)
        Set_Row(-1, Icon_Failure, Not_Written_Text(), Column_Write, owed.first);
}

// Gives a new run the writes still owed, each panel its own kinds. Start_Run calls it between
// creating the run and starting it, as it needs d->Run for the list of codes.
void TFormDeviceSendProcess::Carry_Owed_Writes()
{
    if (d->Owed.empty())
        return;
    const std::vector<int64_t> codes = d->Run->Device_Codes();
    for (auto owed = d->Owed.begin(); owed != d->Owed.end();) {
        // a panel deleted meanwhile is owed nothing
        if (std::find(codes.begin(), codes.end(), owed->first) == codes.end()) {
            owed = d->Owed.erase(owed);
            continue;
        }
        d->Run->Add_Kinds_Device(false, false, owed->second, owed->first);
        ++owed;
    }
}

// ---------------------------------------------------------------- runs

bool TFormDeviceSendProcess::Start_Run(bool Stop, TKinds Kinds)
{
    // Monitoring is a manner of running and not a command: it is handed to the run when it is
    // built and taken out of the kinds queued below.
    const bool continuous = Kinds.Contains(TDevice::dcMonitoring);
    if (Stop) {
        // With no run to stop this returns at once. The menus are disabled during the wait,
        // because events are served and the operator could otherwise start something against a run
        // that is ending.
        if (d->Run) {
            FMain.Set_Menus_Enabled(false);
            d->Run->Stop();
            d->Run_Finished = false;
            // The run's calls to this thread are served meanwhile.
            while (!d->Run_Finished)
                tarnZaman::Wait(100);
            FMain.Set_Menus_Enabled(true);
        }
        return true;
    }
    // A run already there is not replaced: the new kinds are added to it for its devices, and the
    // old status texts go.
    if (d->Run) {
        Blank_Status_Columns();
    } else {
        Load_Devices();
        // No device, no run: Run_Ended resets the buttons and flags as after a finished run, and
        // false tells the caller not to mark one as active.
        if (FDevices->Count() == 0) {
            Run_Ended();
            return false;
        }
        FMain.Devices().Fill_Control(ListView_Devices, FDevices.get());
        Carry_Over();
        // The callbacks hold a guarded pointer, so a call that arrives after this panel is
        // destroyed does nothing.
        QPointer<TFormDeviceSendProcess> self(this);
        d->Run = new TDeviceProcessThread(
            true, Run_Workers, continuous, *FDevices,
            [self](TDeviceThread* Sender, TDevice* Device, int64_t Key, TDeviceThread::TDeviceCommandInfo* Command,
                   bool& Skip, bool& Stop) {
                if (self)
                    self->Run_Before(Sender, Device, Key, Command, Skip, Stop);
            },
            [self](TDeviceThread* Sender, TDevice* Device, int64_t Key, TDeviceThread::TDeviceCommandInfo* Command,
                   bool Idle, bool& Stop) {
                if (self)
                    self->Run_After(Sender, Device, Key, Command, Idle, Stop);
            },
            [self](TDeviceProcessThread* Sender, int64_t) {
                if (self)
                    self->Run_Finish(Sender);
            });
        d->Run->Set_Poll_Period(FMain.Settings.Poll_Period);
        if (continuous)
            Show_Working_Mode_Button(false);
        Carry_Owed_Writes();
    }
    TKinds kinds = Kinds;
    if (continuous)
        kinds.Exclude(TDevice::dcMonitoring);
    d->Run->Add_Kinds_All(kinds);
    // Started last, once the poll period, the owed writes and the kinds are in place. A run that
    // was there already may have been started before and is then left alone.
    if (!d->Run->Started())
        d->Run->Start();
    return true;
}

void TFormDeviceSendProcess::Run_Before(TDeviceThread*, TDevice* Device, int64_t, TDeviceThread::TDeviceCommandInfo* Command,
                                        bool&, bool&)
{
    if (!Device || !Command || Command->Code != 1)
        return;
    Set_Row(Icon_Working, -1, QString(), -1, Device->Code);
    const TSynchronizeCommand c = Command_Of(Command);
    // Only the two write kinds are counted. A read shows the working icon but does not hold back
    // the end of a send.
    if (c.Param == TDevice::dcSynchronize || c.Param == TDevice::dcSynchronize_Update)
        ++d->Writes;
}

void TFormDeviceSendProcess::Run_After(TDeviceThread*, TDevice* Device, int64_t, TDeviceThread::TDeviceCommandInfo* Command,
                                       bool, bool&)
{
    if (!Device || !Command || Command->Code != 1)
        return;
    try {
        const TSynchronizeCommand c = Command_Of(Command);
        const uint8_t state = Command->State;
        if (c.Param == TDevice::dcSynchronize_Trigger_Relay)
            return;
        if (c.Read_Logs) {
            if (state != 1) {
                Set_Row(Icon_Failure, Icon_Failure, QStringLiteral("Kayıt çekme işlemi başarısız!"), Column_Read,
                        Device->Code);
                return;
            }
            const int64_t t = Device->Log_Count;
            const int64_t l = Device->Stored_Log_Count;
            QString text;
            if (t == 0)
                text = QStringLiteral("Cihazda kayıt bulunamadı.");
            else if (l > 0)
                text = Loaded_Text(t);
            else
                text = QStringLiteral("Toplam %1 kayıt").arg(t);
            Set_Row(Icon_Success, Icon_Success, text, Column_Read, Device->Code);
            // Kept for Keep_Shown: after a restart the new run's device starts from these counts
            // and not from 0.
            d->Counts[Device->Code] = {t, l};
            return;
        }
        --d->Writes;
        // The count goes down whether the write succeeded or not, so the view leaves its waiting
        // state once nothing is on its way, even if a panel is still owed its write.
        if (d->Writes <= 0)
            Writes_Back();
        if (state == 1) {
            // persons left out of the user list are named after the result
            const QString skipped = TSynchronizeCycle::Skipped_Note_Of(Device->Description);
            Set_Row(Icon_Success, Icon_Success,
                    QStringLiteral("Kişiler cihaza gönderildi.") + (skipped.isEmpty() ? QString() : QStringLiteral(" ") + skipped),
                    Column_Write, Device->Code);
            d->Owed.erase(Device->Code);
            // The run's dispatcher reads the mark under this lock.
            std::lock_guard lock(Device->Run_State_Lock());
            Device->Done = true;
        } else {
            // A write stopped by its device's deletion is owed to nobody.
            if (d->Run && d->Run->Device_Gone(Device->Code))
                return;
            Set_Row(Icon_Failure, Icon_Failure, Not_Written_Text(), Column_Write, Device->Code);
            // Writes_Back may have shown the button a moment ago; with this write going back into
            // the run it is hidden again.
            Show_Send_Button(false);
            // A refusing panel is written again, at its poll pace, until it takes the write.
            if (d->Run) {
                // Only the refused kind goes back, and only to this panel. Its entry in Owed
                // stays, so the write also survives a restart of the run. The run may not be
                // started at this point, hence the test after it.
                d->Run->Add_Kinds_Device(false, false, TKinds{c.Param}, Device->Code);
                if (!d->Run->Started())
                    d->Run->Start();
            }
        }
    } catch (...) {
    }
}

// Ends a send for the view: cursor, count and button go back, and the database monitor starts
// again when a polling run goes on or when the send was what stopped it.
void TFormDeviceSendProcess::Writes_Back()
{
    Set_Busy_Cursor(false);
    d->Writes = 0;
    Show_Send_Button(true);
    if (Rights().Monitor_Izleyebilir && ((d->Run && d->Run->Continuous()) || d->Monitor_Held))
        Hook(Monitor_Hooks.Start_DB_Monitoring);
    d->Monitor_Held = false;
}

// Deletes a device while a run may be talking to it. The run lets go of it first, the exchange in
// flight is given time to end, and then Delete does the actual removal. If Delete answers false or
// throws, the same run gets the device back.
bool TFormDeviceSendProcess::Delete_Device(int64_t Code, const std::function<bool()>& Delete)
{
    TDeviceProcessThread* run = d->Run;
    if (!run)
        return Delete();
    bool deleted = false;
    try {
        run->Remove_Device(Code);
        // At most the exchange in flight: its command sends nothing after it. The window
        // stays usable meanwhile, and the run's calls to this thread are served.
        TDeviceWait::Until([&] { return d->Run != run || !run->Device_Running(Code); },
                           TDeviceProcessThread::Worker_Wait, 10);
        deleted = Delete();
    } catch (...) {
        // Only the run that had the device taken away gets it back. A run begun during the wait
        // did not lose it, so there is nothing to restore there.
        if (d->Run == run)
            run->Restore_Device(Code);
        throw;
    }
    TDeviceProcessThread* now = d->Run;
    if (!now)
        return deleted;
    if (!deleted) {
        if (now == run)
            now->Restore_Device(Code);
        return false;
    }
    // Gone for good, also from a run started again meanwhile (around a one-off command),
    // which took the device from its row before the deletion.
    now->Remove_Device(Code);
    now->Drop_Device(Code);
    if (d->Owed.erase(Code) > 0 && d->Owed.empty() && d->Writes <= 0)
        // the write it was owed was the last one: the send is over
        Writes_Back();
    return true;
}

void TFormDeviceSendProcess::Run_Finish(TDeviceProcessThread* Sender)
{
    // A late finish of an earlier run must not clear the state of the one that followed it.
    if (d->Run && Sender != d->Run)
        return;
    Run_Ended();
}

void TFormDeviceSendProcess::Run_Ended()
{
    FMain.Set_Menus_Enabled(true);
    d->Run = nullptr;
    d->Run_Finished = true;
    // Started again as it was: the window goes on showing it, and what it owed the panels
    // is owed to them still.
    if (d->Paused)
        return;
    // Reached only when the run is not to come back. Writes still owed are dropped with it, and so
    // is the note to restart the database monitor.
    d->Owed.clear();
    d->Monitor_Held = false;
    d->Run_Active = false;
    Show_Send_Button(true);
    Set_Busy_Cursor(false);
    // With web mode still listening, passages can keep coming in, so the database monitor is
    // started and the busy display stays; otherwise the view returns to rest.
    if (d->Web_Listening) {
        Hook(Monitor_Hooks.Start_DB_Monitoring);
    } else {
        if (Monitor_Hooks.Set_Busy)
            Monitor_Hooks.Set_Busy(false);
        Show_Working_Mode_Button(true);
        Show_Busy_Animation(false);
    }
}

void TFormDeviceSendProcess::Start_Polling(bool Start)
{
    const TProgramUser::TUserInfo r = Rights();
    if (!(r.Monitor && r.Monitor_Izleyebilir) || !Start || d->Run_Active)
        return;
    // The right to pull records decides about the run alone. An operator who may only watch gets
    // the database monitor without a run, and Run_Active stays false.
    if (r.Monitor_Kayit_Cekebilir) {
        if (!Start_Run(false, TKinds{TDevice::dcMonitoring}))
            return;
        d->Run_Active = true;
    }
    Show_Working_Mode_Button(false);
    Panel_Monitor_Working_Mode->hide();
    if (r.Monitor_Izleyebilir)
        Hook(Monitor_Hooks.Start_DB_Monitoring);
    Show_Busy_Animation(true);
    tarnZaman::Wait(1000);
}

void TFormDeviceSendProcess::Set_Web_Listening(bool On)
{
    if (!On) {
        // Stopping needs no right: a server that runs is always stopped.
        d->Web_Listening = false;
        if (FWeb_Listen->Active())
            FWeb_Listen->Stop();
        Show_Working_Mode_Button(true);
        return;
    }
    const TProgramUser::TUserInfo r = Rights();
    if (!(r.Monitor && r.Monitor_Izleyebilir && r.Monitor_Kayit_Cekebilir))
        return;
    const int port = FMain.Settings.prm7;
    FWeb_Process->Update_Peers();
    // The range is tested ahead of the cast, where 65536 would become 0. A port that cannot be
    // opened, for instance because another program holds it, ends in the same message.
    if (port < 1 || port > 65535 || !FWeb_Listen->Start(uint16_t(port))) {
        d->Web_Listening = false;
        Show_Working_Mode_Button(true);
        TMessageSink::Current().Message(this,
                                        QStringLiteral("Web modu başlatılamadı!\r%1 numaralı port dinlenemiyor.").arg(port),
                                        QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    d->Web_Listening = true;
    Show_Working_Mode_Button(false);
}

void TFormDeviceSendProcess::Stop_Device_Run()
{
    Start_Run(true, TKinds());
    // stopped while it gave way to a command: it stays stopped
    if (d->Paused) {
        // Lowered before Run_Ended is called, since that function returns early for a paused run
        // and would leave Run_Active and the owed writes behind. Without_Run then finds the flag
        // down and does not start the run again.
        d->Paused = false;
        Run_Ended();
    }
    Hook(Monitor_Hooks.Stop_DB_Monitoring);
    Show_Working_Mode_Button(true);
}

void TFormDeviceSendProcess::Stop_Web()
{
    Set_Web_Listening(false);
    Hook(Monitor_Hooks.Stop_DB_Monitoring);
    Show_Working_Mode_Button(true);
    Show_Send_Button(true);
    Set_Busy_Cursor(false);
    FMain.Set_Menus_Enabled(true);
    Show_Busy_Animation(false);
}

void TFormDeviceSendProcess::Stop_All()
{
    // Run_Active is tested besides Run because a paused run has no object but must still be ended.
    if (d->Run_Active || d->Run)
        Stop_Device_Run();
    if (d->Web_Listening)
        Stop_Web();
}

// Lends the panels to Action: the run is stopped and waited for, Action is carried out, and resume
// starts a run of the same kind afterwards, also when Action throws.
void TFormDeviceSendProcess::Without_Run(const std::function<void()>& Action)
{
    // A one-shot run with nothing owed any more only ends; one still owing writes comes
    // back with them alone.
    const bool polling = d->Run && d->Run->Continuous();
    if (d->Run) {
        // Set before the stop, because Run_Ended is called during it and reads the flag to decide
        // whether the owed writes are kept.
        d->Paused = polling || !d->Owed.empty();
        Start_Run(true, TKinds());
    }
    const auto resume = [this, polling] {
        // Down already if Stop_Device_Run was called during Action; the stop then wins over the
        // restart.
        if (!d->Paused)
            return;
        d->Paused = false;
        // no write of the stopped run is on its way any more
        d->Writes = 0;
        // as it was started, going on from what the rows show; without devices left it
        // ends as that start does
        Keep_Shown();
        bool started = false;
        try {
            // Without polling no kinds are passed at all: Carry_Owed_Writes, called inside
            // Start_Run, brings the writes back for just the panels they are owed to.
            started = Start_Run(false, polling ? TKinds{TDevice::dcMonitoring} : TKinds());
        } catch (...) {
            // A failed start must not leave the kept rows for a later, unrelated run, nor
            // Run_Active set with no run behind it.
            d->Carried.clear();
            Run_Ended();
            throw;
        }
        d->Carried.clear();
        if (!started)
            return;
        Panel_Monitor_Working_Mode->hide();
        Show_Busy_Animation(true);
    };
    try {
        Action();
    } catch (...) {
        // The run comes back before the exception goes on, so a failed command does not end the
        // polling.
        resume();
        throw;
    }
    resume();
}

// ---------------------------------------------------------------- sending

void TFormDeviceSendProcess::Btn_Send_DevicesClick()
{
    Close_Working_Mode_Panel();
    const QPoint at = Btn_Send_Devices->mapToGlobal(QPoint(-197, Btn_Send_Devices->height() + 4));
    Popup_Send_Devices->popup(at);
}

void TFormDeviceSendProcess::Send_Key_To_Pages()
{
    if (!Degisiklik_Bildir)
        return;
    TKeyData kd;
    kd.Key = 'S';
    kd.Shift = 4;
    Degisiklik_Bildir(this, 0x0200, &kd);
}

void TFormDeviceSendProcess::MenuItem_Send_DeviceClick(QAction* Sender)
{
    // Pages save what is being edited before it is sent.
    Send_Key_To_Pages();
    // A paused run counts as busy too: a send started now would create a run beside the command
    // that asked for the pause.
    if (Sending() || d->Paused) {
        TMessageSink::Current().Beep(0);
        QApplication::processEvents();
        return;
    }
    const TProgramUser::TUserInfo r = Rights();
    if (!(r.Monitor && r.Monitor_Izleyebilir && r.Monitor_Gonderebilir))
        return;
    // Raised before the hooks and Start_Run, which may let events run; a second click on the menu
    // then ends in the beep above.
    Sending() = true;
    try {
        Show_Send_Button(false);
        const TKinds kind{Sender == MenuItem_Send_Device_New ? TDevice::dcSynchronize : TDevice::dcSynchronize_Update};
        FMain.Set_Menus_Enabled(false);
        // With web mode on in the settings the database monitor is left alone during the send.
        // Otherwise it stops here, and Monitor_Held lets Writes_Back know that it was running.
        if (!FMain.Settings.prm6) {
            // a live monitor that watches without polling is started again after the writes as well
            if (Monitor_Hooks.Is_DB_Monitoring && Monitor_Hooks.Is_DB_Monitoring())
                d->Monitor_Held = true;
            Hook(Monitor_Hooks.Stop_DB_Monitoring);
        }
        const bool was_active = d->Run_Active;
        const bool started = Start_Run(false, kind);
        // Kinds add up by bits, so a panel already owed one kind of write and now asked for the
        // other is owed both.
        if (started && d->Run) {
            // the run's own devices, those deleted since left out: the panel's list may have
            // been reloaded since the run began
            for (const int64_t code : d->Run->Device_Codes())
                d->Owed[code].Bits |= kind.Bits;
        }
        if (started && !was_active) {
            d->Run_Active = true;
            if (Monitor_Hooks.Set_Busy)
                Monitor_Hooks.Set_Busy(true);
            Show_Working_Mode_Button(false);
            Show_Busy_Animation(true);
        }
        Set_Busy_Cursor(d->Run_Active);
        FMain.Set_Menus_Enabled(true);
    } catch (...) {
        // The menus and the Sending flag are released before the exception goes on; otherwise both
        // would stay blocked after one failed send.
        FMain.Set_Menus_Enabled(true);
        Sending() = false;
        throw;
    }
    Sending() = false;
}

// ---------------------------------------------------------------- web settings

void TFormDeviceSendProcess::Btn_Monitor_Working_ModeClick()
{
    const bool show = !Panel_Monitor_Working_Mode->isVisible();
    Panel_Monitor_Working_Mode->setVisible(show);
    if (show)
        Check_Server_Mod->setFocus();
}

void TFormDeviceSendProcess::Close_Working_Mode_Panel() { Panel_Monitor_Working_Mode->hide(); }

void TFormDeviceSendProcess::Enable_Web_Controls()
{
    const bool on = Check_Server_Mod->isChecked();
    Edit_Port->setEnabled(on);
    Edit_Crypto_Key->setEnabled(on);
    Check_Crypto_Response->setEnabled(on);
}

void TFormDeviceSendProcess::Web_Settings_Change()
{
    // Past this test each change is stored at once, and key and encryption are passed to the web
    // process as well. The port is only stored: Set_Web_Listening reads it at the next start.
    if (d->Filling)
        return;
    TMainClass::TSettings& s = FMain.Settings;
    s.prm6 = Check_Server_Mod->isChecked();
    s.prm7 = int32_t(Edit_Port->Value());
    s.prm8 = Edit_Crypto_Key->text();
    s.prm9 = Check_Crypto_Response->isChecked();
    FMain.Save_Settings();
    FWeb_Process->Set_Key(s.prm8);
    FWeb_Process->Set_Encrypted(s.prm9);
    Enable_Web_Controls();
}

// ---------------------------------------------------------------- side view

bool TFormDeviceSendProcess::Is_Open() const { return d->Open; }

void TFormDeviceSendProcess::Embed(QWidget* Area)
{
    if (!Area || !Area->parentWidget())
        return;
    if (d->Area)
        d->Area->removeEventFilter(d->Filter);
    d->Area = Area;
    // Made a sibling of the area, so the view can lie over it without taking part in its layout;
    // Place relies on this common parent.
    SplitView_Device->setParent(Area->parentWidget());
    Area->installEventFilter(d->Filter);
    // Close returns early for a view that is not open, so the flag is raised first to make it hide
    // the view and report the closed state.
    d->Open = true;
    Close();
}

void TFormDeviceSendProcess::Place()
{
    if (!d->Area || SplitView_Device->parentWidget() != d->Area->parentWidget())
        return;
    const QRect a = d->Area->geometry();
    const int w = std::min(Open_Width, a.width());
    // QRect::right() is left + width - 1, hence the 1: for an area from 0 with width 1000 and a
    // view 400 wide, right is 999 and the view starts at 600. An area narrower than Open_Width is
    // covered completely.
    SplitView_Device->setGeometry(a.right() + 1 - w, a.top(), w, a.height());
}

void TFormDeviceSendProcess::Open()
{
    if (d->Open || !d->Area || SplitView_Device->parentWidget() != d->Area->parentWidget())
        return;
    if (Devices_Changed && Devices_Changed()) {
        Load_Devices();
        Fill_Rows();
    }
    d->Open = true;
    Place();
    SplitView_Device->show();
    SplitView_Device->raise();
    if (OnOpenClose)
        OnOpenClose(true);
    Send_Key_To_Pages();
    SplitView_Device->setFocus();
}

void TFormDeviceSendProcess::Close()
{
    if (!d->Open)
        return;
    // Lowered before the view is hidden: hiding can move the focus, which calls the focus handler,
    // and that must find the view closed and not come back here.
    d->Open = false;
    Close_Working_Mode_Panel();
    SplitView_Device->hide();
    if (OnOpenClose)
        OnOpenClose(false);
}

void TFormDeviceSendProcess::Set_Rights(bool M, bool Monitoring_Mode, bool Send, bool Top_Panel)
{
    Btn_Monitor_Working_Mode->setVisible(Monitoring_Mode && !Is_Working());
    if (!Monitoring_Mode)
        Panel_Monitor_Working_Mode->hide();
    Btn_Send_Devices->setVisible(Send);
    Panel_Top->setVisible(Top_Panel);
    if (!M) {
        // Closed while it still has its place, so OnOpenClose reports it. Without an area Open
        // returns early, and the view stays away until Embed is called again. From here on it has
        // no parent, and the destructor deletes it itself.
        Close();
        if (d->Area)
            d->Area->removeEventFilter(d->Filter);
        d->Area = nullptr;
        SplitView_Device->setParent(nullptr);
        SplitView_Device->hide();
    }
}
