/*
 * Runs the program's main window: menus, a top bar, a side menu of groups, and a page area in
 * which one page at a time is shown. Pages and the device panel are put in place at the first
 * show, and from then on they report changes to Degisiklik_Bildir, which passes them to the others
 * through the optional functions in Links. The operator's rights decide what is visible, and they
 * are checked again when a page is opened or a database command runs. Side menu and top bar both
 * lead to Sayfa_Goster, which first asks the page on show whether it may be left. Closing runs
 * FormClose once, which stops monitoring and device threads before the window goes.
 */
#include "app/TFormMain.h"

#include "app/TCPUUsage.h"
#include "app/TCategoryPanel.h"
#include "app/TFormHakkinda.h"
#include "app/TFormPasswordChange.h"
#include "app/TFormUsers.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TFormBackupLoad.h"
#include "controls/TFormBackupSave.h"
#include "controls/TSelectDirectory.h"
#include "controls/TFormSQLConfig.h"
#include "controls/TGradPanel.h"
#include "controls/TLayers.h"
#include "controls/TWexoGifImage.h"
#include "controls/TWexoListView.h"
#include "core/TGraphic.h"
#include "core/TKeyData.h"
#include "core/TQenThread.h"
#include "core/TGlobals.h"
#include "core/tarnEkran.h"
#include "core/tarnSistem.h"
#include "model/TMainClass.h"
#include "model/TModalRunner.h"
#include "model/TProgramUser.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "sync/TFormDeviceSendProcess.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The product's name as a picture, in its blue, on a clear ground.
QPixmap Logo_Picture(const QFont& Base, int Point_Size)
{
    QFont f = Base;
    f.setPointSize(Point_Size);
    f.setBold(true);
    const QString text = QStringLiteral("Portavo");
    const QFontMetrics m(f);
    // The picture is the measured text plus 8 pixels across and 4 down, so the centred text keeps
    // a small clear edge on each side.
    QPixmap pm(m.horizontalAdvance(text) + 8, m.height() + 4);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(f);
    p.setPen(QColor(0x1F, 0x4E, 0x8C));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

// A top-bar button that keeps its own hover. As a modal dialog ends, Qt enters the widget
// where it last saw the mouse: after an Escape, for a dialog opened from a menu item lying
// over the bar, that is the item's place over the button, which would show lit though the
// mouse never came to it. So a modal dialog's end, or the window coming back, puts the
// hover out until the mouse moves over the button; an enter meanwhile does not light it.
class TTopBarButton : public QToolButton
{
public:
    // Without mouse tracking a move event comes only while a button is held, and a hover put out
    // by a dialog's end would not come back when the mouse moves over the button.
    explicit TTopBarButton(QWidget* Parent) : QToolButton(Parent) { setMouseTracking(true); }

protected:
    bool event(QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseMove:
            FWait_Move = false;
            // While the mouse button is held, moves from outside the button arrive here too, so
            // the position is tested rather than taken as a hover.
            Set_Hover(rect().contains(static_cast<QMouseEvent*>(Event)->position().toPoint()));
            break;
        case QEvent::WindowUnblocked:
        case QEvent::WindowActivate:
            FWait_Move = true;
            Set_Hover(false);
            break;
        default: break;
        }
        const bool done = QToolButton::event(Event);
        // Qt marks the button as under the mouse before the enter reaches it
        if (Event->type() == QEvent::Enter && FWait_Move)
            Set_Hover(false);
        return done;
    }

private:
    void Set_Hover(bool On)
    {
        // With tracking on, this runs at each mouse move; leaving early when nothing changes saves
        // a repaint each time.
        if (underMouse() == On)
            return;
        // the style paints the hover from this attribute
        setAttribute(Qt::WA_UnderMouse, On);
        update();
    }

    bool FWait_Move = false;
};

// Parent may be null for a button that goes into Button_Panel next, which then takes it over.
QToolButton* Make_Button(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint)
{
    auto* b = new TTopBarButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    b->setFixedHeight(34);
    return b;
}

// Wraps a button in a named panel that becomes its parent. Apply_Rights hides the panel, and the
// top bar's layout then closes the gap.
QWidget* Button_Panel(QWidget* Parent, const char* Name, QToolButton* Button)
{
    auto* p = new QWidget(Parent);
    p->setObjectName(Name);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    Button->setParent(p);
    l->addWidget(Button);
    return p;
}

// A guarded step of the close: its failure does not stop the next.
template <class F>
void Guarded(F&& f)
{
    // Everything thrown is swallowed, so a step must not count on the one before it having
    // succeeded.
    try {
        f();
    } catch (...) {
    }
}

} // namespace

// Builds the whole frame but no page: the pages are put in by Embed_Pages at the first show. The
// order matters in places: the widgets come before the callbacks that write to them, and the
// settings from MainClass are read after the menu items they change exist. MainClass may be null,
// and then the window keeps its plain defaults.
TFormMain::TFormMain(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName("FormMain");
    setWindowTitle(QStringLiteral("Portavo %1").arg(QStringLiteral(PORTAVO_VERSION)));
    setMinimumSize(1366, 738);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    // main menu
    Menu_Dosya = menuBar()->addMenu(QStringLiteral("Dosya"));
    QMenu* db = Menu_Dosya->addMenu(QStringLiteral("Veritabanı İşlemleri"));
    MenuItem_Veritabani = db->menuAction();
    MenuItem_Veritabani_Ayarlari = db->addAction(QStringLiteral("Veritabanı Ayarları"));
    db->addSeparator();
    MenuItem_Yedek_Al = db->addAction(QStringLiteral("Yedek Al"));
    MenuItem_Yedek_Ac = db->addAction(QStringLiteral("Yedek Aç"));
    db->addSeparator();
    MenuItem_Bakim = db->addAction(QStringLiteral("Bakım Yap"));
    db->addSeparator();
    MenuItem_Kayit_Sil = db->addAction(QStringLiteral("Kayıt Sil"));
    Menu_Dosya->addSeparator();
    MenuItem_Kullanici_Islemleri = Menu_Dosya->addAction(QStringLiteral("Kullanıcı İşlemleri"));
    Menu_Dosya->addSeparator();
    MenuItem_Saat_Esitle = Menu_Dosya->addAction(QStringLiteral("Otomatik Saat Eşitle"));
    MenuItem_Saat_Esitle->setCheckable(true);
    Menu_Dosya->addSeparator();
    MenuItem_Cikis = Menu_Dosya->addAction(QStringLiteral("Çıkış"));
    Menu_Yardim = menuBar()->addMenu(QStringLiteral("Yardım"));
    connect(MenuItem_Veritabani_Ayarlari, &QAction::triggered, this, [this] { MenuItem_DB_SettingsClick(); });
    connect(MenuItem_Yedek_Al, &QAction::triggered, this, [this] { MenuItem_Backup_SaveClick(); });
    connect(MenuItem_Yedek_Ac, &QAction::triggered, this, [this] { MenuItem_Backup_LoadClick(); });
    connect(MenuItem_Bakim, &QAction::triggered, this, [this] { MenuItem_DB_BakimiClick(); });
    connect(MenuItem_Kayit_Sil, &QAction::triggered, this, [this] { MenuItem_Delete_RecordsClick(); });
    // Qt flips a checkable action before it sends triggered, so Checked is already the new state.
    // Flipping it back lets MenuItem_Time_ServiceClick read the mark as the state before the
    // click; a start that fails then leaves the mark right. setChecked does not send triggered, so
    // this does not call itself.
    connect(MenuItem_Saat_Esitle, &QAction::triggered, this, [this](bool Checked) {
        // the command sets the check mark itself
        MenuItem_Saat_Esitle->setChecked(!Checked);
        MenuItem_Time_ServiceClick();
    });
    connect(MenuItem_Cikis, &QAction::triggered, this, [this] { MenuItem_Program_CloseClick(); });

    // operator and help commands
    MenuItem_Sifre_Degistir = new QAction(QStringLiteral("Şifre Değiştir"), this);
    // Inserted before the clock item, the password command lands right after the separator that
    // follows the user administration.
    Menu_Dosya->insertAction(MenuItem_Saat_Esitle, MenuItem_Sifre_Degistir);
    MenuItem_Kullanim_Kilavuzu = Menu_Yardim->addAction(QStringLiteral("Kullanım Kılavuzu"));
    MenuItem_Hakkinda = Menu_Yardim->addAction(QStringLiteral("Portavo Hakkında"));
    MenuItem_Kullanim_Kilavuzu->setVisible(false);
    MenuItem_Hakkinda->setVisible(false);
    connect(MenuItem_Kullanici_Islemleri, &QAction::triggered, this, [this] { MenuItem_Program_UsersClick(); });
    connect(MenuItem_Sifre_Degistir, &QAction::triggered, this, [this] { MenuItem_Password_ChangeClick(); });
    connect(MenuItem_Kullanim_Kilavuzu, &QAction::triggered, this, [this] { MenuItem_User_GuideClick(); });
    connect(MenuItem_Hakkinda, &QAction::triggered, this, [this] { MenuItem_HakkindaClick(); });

    auto* central = new QWidget(this);
    auto* cv = new QVBoxLayout(central);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    setCentralWidget(central);

    // top bar
    Panel_Ust = new TGradPanel(central);
    Panel_Ust->setObjectName("Panel_Ust");
    Panel_Ust->SetShowCaption(false);
    Panel_Ust->setFixedHeight(40);
    auto* top = new QHBoxLayout(Panel_Ust);
    top->setContentsMargins(4, 3, 4, 3);
    Btn_Split_View = Make_Button(Panel_Ust, "Btn_Split_View", QStringLiteral("≡"), QStringLiteral("   Ana Menüyü Gizle   "));
    Btn_Menu_All_Close = Make_Button(Panel_Ust, "Btn_Menu_All_Close", QStringLiteral("Ana Menü"), QStringLiteral("   Ana Menü   "));
    Btn_Devices = Make_Button(nullptr, "Btn_Devices", QStringLiteral("Cihazlar"), QStringLiteral("   Cihaz Tanımları   "));
    Btn_Doors = Make_Button(nullptr, "Btn_Doors", QStringLiteral("Kapılar"), QStringLiteral("   Kapı Tanımları   "));
    Btn_Persons = Make_Button(nullptr, "Btn_Persons", QStringLiteral("Kişiler"), QStringLiteral("   Kişiler   "));
    Btn_Monitor = Make_Button(nullptr, "Btn_Monitor", QStringLiteral("Canlı İzle"), QStringLiteral("   Canlı İzle   "));
    Panel_Devices = Button_Panel(Panel_Ust, "Panel_Devices", Btn_Devices);
    Panel_Doors = Button_Panel(Panel_Ust, "Panel_Doors", Btn_Doors);
    Panel_Persons = Button_Panel(Panel_Ust, "Panel_Persons", Btn_Persons);
    Panel_DB_Monitor = Button_Panel(Panel_Ust, "Panel_DB_Monitor", Btn_Monitor);
    // The order in this list is the order from left to right; the stretch after it pushes the load
    // display and the monitor buttons to the right end.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Split_View, Btn_Menu_All_Close, Panel_Devices, Panel_Doors,
                                                      Panel_Persons, Panel_DB_Monitor})
        top->addWidget(w);
    top->addStretch(1);
    Label_CPU_Usage = new QLabel(QStringLiteral("CPU %0"), Panel_Ust);
    Label_CPU_Usage->setObjectName("Label_CPU_Usage");
    ProgressBar1 = new QProgressBar(Panel_Ust);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setFixedSize(100, 12);
    ProgressBar1->setTextVisible(false);
    GifImage_Monitor = new TWexoGifImage(Panel_Ust);
    GifImage_Monitor->setObjectName("GifImage_Monitor");
    GifImage_Monitor->setFixedSize(32, 32);
    GifImage_Monitor->hide();
    Panel_Monitoring = new QWidget(Panel_Ust);
    Panel_Monitoring->setObjectName("Panel_Monitoring");
    auto* ml = new QHBoxLayout(Panel_Monitoring);
    ml->setContentsMargins(0, 0, 0, 0);
    Image_Monitor_Start = Make_Button(Panel_Monitoring, "Image_Monitor_Start", QStringLiteral("▶"),
                                     QStringLiteral("   Canlı İzlemeyi Başlat   "));
    Image_Monitor_Stop = Make_Button(Panel_Monitoring, "Image_Monitor_Stop", QStringLiteral("■"),
                                    QStringLiteral("   Canlı İzlemeyi Durdur   "));
    ml->addWidget(Image_Monitor_Start);
    ml->addWidget(Image_Monitor_Stop);
    Btn_Device_Split_View = Make_Button(nullptr, "Btn_Device_Split_View", QStringLiteral("Senkronize"),
                                       QStringLiteral("   Cihaz İşlemleri Menüsünü Gizle   "));
    Panel_Btn_Device_Split_View = Button_Panel(Panel_Ust, "Panel_Btn_Device_Split_View", Btn_Device_Split_View);
    for (QWidget* w : std::initializer_list<QWidget*>{Label_CPU_Usage, ProgressBar1, GifImage_Monitor, Panel_Monitoring,
                                                      Panel_Btn_Device_Split_View})
        top->addWidget(w);
    cv->addWidget(Panel_Ust);

    // processor load in the top bar
    Label_CPU_Usage->setText(QStringLiteral("CPU  %0"));
    CPU_Usage = std::make_unique<TCPUUsage>();
    // Writes to the label and the progress bar made above, so both must exist before the first
    // report. Measuring starts in showEvent, and the destructor drops CPU_Usage before the widgets
    // go.
    CPU_Usage->OnUsage = [this](QObject*, int32_t Usage_Percent) {
        Label_CPU_Usage->setText(QStringLiteral("CPU  %") + QString::number(Usage_Percent));
        ProgressBar1->setValue(Usage_Percent);
    };

    // client panel: side menu, page area, right margin
    Panel_MainForm = new QWidget(central);
    Panel_MainForm->setObjectName("Panel_MainForm");
    auto* hl = new QHBoxLayout(Panel_MainForm);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    SV = new QWidget(Panel_MainForm);
    SV->setObjectName("SV");
    SV->setFixedWidth(260);
    auto* sl = new QVBoxLayout(SV);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);
    // Captures the constructor's locals by reference and must not be kept beyond it. The handler
    // stored in the panel captures just the window, so it stays valid; it repaints the list menus
    // when a group opens or closes.
    auto category = [&](const char* name, const QString& caption) {
        auto* c = new TCategoryPanel(caption, SV);
        c->setObjectName(name);
        c->OnExpandCollapse = [this](TCategoryPanel*) {
            for (TWexoListMenu* m : List_Menus())
                m->update();
        };
        sl->addWidget(c);
        return c;
    };
    CategoryPanel_Tanimlamalar = category("CategoryPanel_Tanimlamalar", QStringLiteral("Tanımlamalar"));
    // The last argument hands back the panel around the menu, so that Apply_Rights can hide this
    // one entry and leave the rest of its group. Groups with a single right, such as the persons,
    // are hidden as a whole and need no such pointer.
    ListMenu_Cihaz_Tanimlari = Add_List_Menu(CategoryPanel_Tanimlamalar, "ListMenu_Cihaz_Tanimlari",
                                             QStringLiteral("Cihaz Tanımları"), &Panel_ListMenu_Cihaz_Tanimlari);
    ListMenu_Kapi_Tanimlari = Add_List_Menu(CategoryPanel_Tanimlamalar, "ListMenu_Kapi_Tanimlari",
                                            QStringLiteral("Kapı Tanımları"), &Panel_ListMenu_Kapi_Tanimlari);
    CategoryPanel_Personeller = category("CategoryPanel_Personeller", QStringLiteral("Kişi Yönetimi"));
    ListMenu_Personeller = Add_List_Menu(CategoryPanel_Personeller, "ListMenu_Personeller", QStringLiteral("Kişiler"));
    CategoryPanel_Ziyaretciler = category("CategoryPanel_Ziyaretciler", QStringLiteral("Ziyaretçi Yönetimi"));
    ListMenu_Ziyaretciler = Add_List_Menu(CategoryPanel_Ziyaretciler, "ListMenu_Ziyaretciler",
                                          QStringLiteral("Ziyaretçiler"));
    ListMenu_Ziyaretci_Raporlari = Add_List_Menu(CategoryPanel_Ziyaretciler, "ListMenu_Ziyaretci_Raporlari",
                                                 QStringLiteral("Ziyaretçi Raporları"));
    // The visitor group starts hidden, and Apply_Rights keeps it so for every operator.
    CategoryPanel_Ziyaretciler->hide();
    CategoryPanel_Monitor = category("CategoryPanel_Monitor", QStringLiteral("Monitör ve Log Yönetimi"));
    ListMenu_Monitor = Add_List_Menu(CategoryPanel_Monitor, "ListMenu_Monitor", QStringLiteral("Canlı İzle"),
                                     &Panel_ListMenu_Monitor);
    ListMenu_Log_Islemleri = Add_List_Menu(CategoryPanel_Monitor, "ListMenu_Log_Islemleri",
                                           QStringLiteral("Log İşlemleri"), &Panel_ListMenu_Log_Islemleri);
    Panel_ListMenu_Log_Islemleri->hide();
    CategoryPanel_Raporlar = category("CategoryPanel_Raporlar", QStringLiteral("Raporlar"));
    // the reports page fills this menu with its report kinds and saved macros
    ListMenu_Raporlar = Add_List_Menu(CategoryPanel_Raporlar, "ListMenu_Raporlar", QString());
    sl->addStretch(1);
    hl->addWidget(SV);

    Panel_Layer = new QWidget(Panel_MainForm);
    Panel_Layer->setObjectName("Panel_Layer");
    // Resizes of the page area reach Fit_Pages through this filter, and a mouse press there closes
    // the open device panel.
    Panel_Layer->installEventFilter(this);
    Layers = new TLayers(Panel_Layer);
    Layers->setObjectName("Layers");
    Layers->SetStretchBackground(true);
    Layers->SetArka_Plani_Paint_Olayinda_Ciz(true);
    // the three logo pictures over the background, hidden until something shows them
    const struct
    {
        QLabel** Logo;
        const char* Name;
        int Point_Size;
    } logos[] = {{&Image_Logo, "Image_Logo", 14}, {&Image_Logo_1, "Image_Logo_1", 14}, {&Image_Logo_2, "Image_Logo_2", 36}};
    // Each label is stored through the member pointer in its row, so a further logo needs just one
    // more row. Place_Logos moves two of them once they are visible; Image_Logo_1 has no case
    // there and keeps the position 8, 8 given here.
    for (const auto& l : logos) {
        auto* logo = new QLabel(Panel_Layer);
        logo->setObjectName(l.Name);
        logo->setPixmap(Logo_Picture(font(), l.Point_Size));
        logo->setAttribute(Qt::WA_TranslucentBackground);
        logo->adjustSize();
        logo->move(8, 8);
        logo->hide();
        *l.Logo = logo;
    }
    hl->addWidget(Panel_Layer, 1);
    Panel_Right_Margin = new QWidget(Panel_MainForm);
    Panel_Right_Margin->setObjectName("Panel_Right_Margin");
    Panel_Right_Margin->setFixedWidth(48);
    hl->addWidget(Panel_Right_Margin);
    cv->addWidget(Panel_MainForm, 1);

    Main_StatusBar = new QStatusBar(this);
    Main_StatusBar->setObjectName("Main_StatusBar");
    StatusPanel0 = new QLabel(Main_StatusBar);
    StatusPanel0->setFixedWidth(500);
    Main_StatusBar->addWidget(StatusPanel0);
    setStatusBar(Main_StatusBar);

    connect(Btn_Split_View, &QToolButton::clicked, this, [this] { Btn_Split_ViewClick(); });
    connect(Btn_Menu_All_Close, &QToolButton::clicked, this, [this] { Ana_Menuyu_Goster(); });
    connect(Btn_Devices, &QToolButton::clicked, this, [this] { Btn_DevicesClick(); });
    connect(Btn_Doors, &QToolButton::clicked, this, [this] { Btn_DoorsClick(); });
    connect(Btn_Persons, &QToolButton::clicked, this, [this] { Btn_PersonsClick(); });
    connect(Btn_Monitor, &QToolButton::clicked, this, [this] { Btn_MonitorClick(); });
    connect(Btn_Device_Split_View, &QToolButton::clicked, this, [this] { Btn_Device_Split_ViewClick(); });
    // Links is looked at when the button is clicked, not now, since its functions may be filled in
    // later. An empty one is skipped, as calling it would throw.
    connect(Image_Monitor_Start, &QToolButton::clicked, this, [this] {
        if (Links.Monitor_Set_Monitoring)
            Links.Monitor_Set_Monitoring(true);
    });
    connect(Image_Monitor_Stop, &QToolButton::clicked, this, [this] {
        if (Links.Monitor_Set_Monitoring)
            Links.Monitor_Set_Monitoring(false);
    });

    // creation: program settings, the background picture, menu states
    TMainClass* m = MainClass;
    if (m) {
        m->Set_Main_Form(this);
        const QString logo = m->Load_Logo();
        if (!logo.isEmpty()) {
            TBitmap picture;
            picture.SetImage(QImage(logo));
            // A file that cannot be read as a picture gives an empty image, and the background
            // then stays as it was.
            if (!picture.Empty())
                Layers->SetBackgroundImage(&picture);
        }
        // prm2 holds the last state that MenuItem_Time_ServiceClick saved; the service itself is
        // not asked.
        MenuItem_Saat_Esitle->setChecked(m->Settings.prm2);
        MenuItem_Kullanici_Islemleri->setVisible(m->Operator().Is_Admin());
        // DB_Type 1 is the SQLite file and any other value is named as PostgreSQL. The same test
        // decides in Set_Backup_Menus and Apply_Rights whether backup commands are offered.
        const bool file = m->Database().DBInfo.DB_Type == 1;
        MenuItem_Veritabani_Ayarlari->setText(MenuItem_Veritabani_Ayarlari->text() +
                                              (file ? QStringLiteral(" (SQLite)") : QStringLiteral(" (PostgreSQL)")));
    }
    Set_Backup_Menus();

    Timer_Show.setInterval(1);
    Timer_Show.setSingleShot(true);
    // The other half of showEvent, which makes the window fully transparent while the pages are
    // put in. The timer fires once the event loop runs again, so the window appears finished
    // instead of being seen while it is built.
    connect(&Timer_Show, &QTimer::timeout, this, [this] { setWindowOpacity(1.0); });
    // the window sees every key first
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    // Goes first because its callback writes to the label and the progress bar, which are about to
    // be destroyed.
    CPU_Usage.reset();
    // From here on application events no longer run through eventFilter, which would reach for
    // pages and panels while they are being taken apart.
    qApp->removeEventFilter(this);
    // The hook is static and would outlive this window. If the panel has gone earlier this is
    // skipped, and the hook then answers false through its own guarded pointer.
    if (FSync_Panel) {
        TFormBackupDelete::Is_Working() = nullptr;
    }
    // Cleared only while it still names this window, so that another window registered since keeps
    // its place.
    if (MainClass && MainClass->Main_Form() == this)
        MainClass->Set_Main_Form(nullptr);
    // The pages go while this window is whole: their panels stand in its page area, and
    // Qt would free that area, the first of this window's children, before the pages.
    for (TBaseMenuForm*& p : Pages) {
        // Only pages that have this window as parent are deleted here; a page with another parent
        // is left to that owner. The entry is cleared either way, so a later look at Pages finds
        // null rather than a dead pointer.
        if (p && p->parent() == this)
            delete p;
        p = nullptr;
    }
    tarnEkran::Take_Down(centralWidget(), this);
}

// Puts a list menu into a panel of its own, adds that panel to the group and ties the menu to this
// window's handlers. The menu is also entered in FListMenus. Panel may be null when the caller
// does not need to hide the entry by itself.
TWexoListMenu* TFormMain::Add_List_Menu(TCategoryPanel* Category, const char* Name, const QString& Caption,
                                        QWidget** Panel)
{
    auto* p = new QWidget(Category);
    p->setObjectName(QStringLiteral("Panel_") + QLatin1String(Name));
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto* m = new TWexoListMenu(p);
    m->setObjectName(Name);
    m->Menu_Settings().SetItemHeight(24);
    m->Menu_Settings().SetSatirlar_Arasi_Bosluk(1);
    // An empty caption adds no entry; the reports menu starts that way and is filled later.
    if (!Caption.isEmpty())
        m->MenuItems().Add(Caption, nullptr);
    m->SetMenuAutoSize(true);
    m->setMinimumHeight(25);
    // The two callbacks share the work: ListMenu_Action opens the page that belongs to the entry,
    // and ListMenu_Chaning takes the mark off the other menus, so that the side menu as a whole
    // shows a single choice.
    m->OnMenuAction = [this](QObject* Sender, int Index) { ListMenu_Action(Sender, Index); };
    m->OnMenuChaning = [this](QObject* Sender, int Index, bool& Change) { ListMenu_Chaning(Sender, Index, Change); };
    // the items start under the header; a group taller than its menu keeps the rest below
    l->addWidget(m, 0, Qt::AlignTop);
    FListMenus.push_back(m);
    Category->Add(p);
    if (Panel)
        *Panel = p;
    return m;
}

// The one table that ties pages to side menus. ListMenu_Action searches it backwards to find the
// page for a menu, so two kinds must not share a menu, or the first would win.
TWexoListMenu* TFormMain::Menu_Of(TPageKind Kind) const
{
    switch (Kind) {
    case pkDevices: return ListMenu_Cihaz_Tanimlari;
    case pkDoors: return ListMenu_Kapi_Tanimlari;
    case pkPersons: return ListMenu_Personeller;
    case pkMonitor: return ListMenu_Monitor;
    case pkReports: return ListMenu_Raporlar;
    default: return nullptr;
    }
}

// The common gate for the rights checks: without MainClass nothing is allowed, an administrator
// passes without Check being called, and for anyone else Check decides on the stored rights.
bool TFormMain::Operator_May(const std::function<bool(const TProgramUser::TUserInfo&)>& Check) const
{
    if (!MainClass)
        return false;
    const TProgramUser& op = MainClass->Operator();
    return op.Is_Admin() || Check(op.UserInfo());
}

bool TFormMain::Page_Allowed(TPageKind Kind) const
{
    return Operator_May([Kind](const TProgramUser::TUserInfo& r) { return Page_Right(Kind, r); });
}

// Tells whether a set of rights opens a page; administrators have been let through before this is
// called. Apply_Rights hides buttons and menus by the same conditions, so a change here must be
// made there as well, or an entry is shown that opens nothing.
bool TFormMain::Page_Right(TPageKind Kind, const TProgramUser::TUserInfo& r)
{
    // The group right alone is not enough, nor is a single right without the group. Tanimlamalar
    // with just Kapi_Degisiklik opens the doors page and not the devices page; Kapi_Degisiklik
    // without Tanimlamalar opens neither.
    const bool D = r.Tanimlamalar && (r.Cihaz_Tanimlari || r.Kapi_Degisiklik || r.Gecis_Grubu_Degisiklik);
    const bool M = r.Monitor && r.Monitor_Izleyebilir;
    switch (Kind) {
    case pkDevices: return D && r.Cihaz_Tanimlari;
    case pkDoors: return D && (r.Kapi_Degisiklik || r.Gecis_Grubu_Degisiklik);
    case pkPersons: return r.Personeller;
    case pkMonitor: return M;
    case pkReports: return r.Raporlar;
    default: return false;
    }
}

// Opens a page if it exists, the operator may see it and the present page agrees to be left;
// otherwise returns false and the shown page stays. Menu_Index matters for the reports alone,
// where it picks the report kind.
bool TFormMain::Sayfa_Goster(TPageKind Kind, int Menu_Index)
{
    if (Kind < 0 || Kind >= pkCount || !Page_Allowed(Kind) || !Pages[Kind])
        return false;
    TBaseMenuForm* page = Pages[Kind];
    if (!Sayfa_Birakilabilir(page))
        return false;
    // The new page is shown and sized before the others are hidden. The bare background is not
    // uncovered in between, and if showing fails with an exception the old page is still there.
    page->Form_Goster();
    Fit_Pages();
    // Also runs when the reports page is already open, since a page counts as free to be left for
    // itself; that is how a click on another report switches the report.
    if (Kind == pkReports && Links.Reports_Rapor_Sec)
        Links.Reports_Rapor_Sec(Menu_Index);
    Sayfalari_Gizle(page);
    // A page reached from another page ("Cihaza Git", "Kapıya Git") is the one the side
    // menu marks, as when its own entry was chosen.
    Mark_Menu(Kind, Kind == pkReports ? Menu_Index : 0);
    return true;
}

// Marks one entry and clears the marks of the other menus. Nothing happens for a page without a
// menu, for a negative item or when the entry is marked already.
void TFormMain::Mark_Menu(TPageKind Kind, int Item)
{
    if (TWexoListMenu* menu = Menu_Of(Kind); menu && Item >= 0 && menu->SelectIndex() != Item) {
        bool change = true;
        ListMenu_Chaning(menu, Item, change);
        menu->SetSelectIndex(Item);
    }
}

// Asks the page on show whether it can be left for Next; null means leaving for the bare
// background. With no page open, or with Next being the open page, the answer is yes and nobody is
// asked. Form_Ayrilabilir may put a question to the operator, so call this once per change of page
// and before anything is altered.
bool TFormMain::Sayfa_Birakilabilir(TBaseMenuForm* Next)
{
    const int shown = Visible_Page();
    if (shown < 0 || Pages[shown] == Next)
        return true;
    // The side menu marks the page that is shown while the page is asked (its warning
    // stands over it) and after it refused; the entry clicked is marked once it shows.
    Mark_Menu(TPageKind(shown), shown == pkReports ? Menu_Of(pkReports)->SelectIndex() : 0);
    return Pages[shown]->Form_Ayrilabilir();
}

// The page on show is worked out from the panels and not kept in a variable, so it cannot drift
// from what is on the screen. isHidden is used because isVisible is also false while the main
// window itself is not shown. Returns -1 when no page is open.
int TFormMain::Visible_Page() const
{
    for (int k = 0; k < pkCount; ++k)
        if (Pages[k] && Pages[k]->PagePanel() && !Pages[k]->PagePanel()->isHidden() &&
            Pages[k]->PagePanel()->parentWidget() == Panel_Layer)
            return k;
    return -1;
}

// Hides the pages except the given one; null hides them all. Pages that are hidden already get the
// call too.
void TFormMain::Sayfalari_Gizle(TBaseMenuForm* Except)
{
    for (TBaseMenuForm* p : Pages)
        if (p && p != Except)
            p->Form_Gizle();
}

void TFormMain::ListMenu_Action(QObject* Sender, int Menu_Index)
{
    for (int k = 0; k < pkCount; ++k) {
        // The test for a null Sender is needed because Menu_Of also returns null for a kind
        // without a menu, and the two would count as a match.
        if (Sender != Menu_Of(TPageKind(k)) || !Sender)
            continue;
        // Menus other than the reports have one entry that stands for the page, so another index,
        // such as -1 for no choice, opens nothing and hides nothing.
        if (k != pkReports && Menu_Index != 0)
            return;
        Sayfa_Goster(TPageKind(k), Menu_Index);
        return;
    }
    // A sender that belongs to no page, null included, leads back to the bare background.
    Sayfalari_Gizle(nullptr);
}

// Takes the mark off each menu but the sender; a null Sender clears them all. Change is left as it
// came, so this handler does not veto a choice.
void TFormMain::ListMenu_Chaning(QObject* Sender, int, bool&)
{
    for (TWexoListMenu* m : List_Menus()) {
        if (m == Sender || m->SelectIndex() < 0)
            continue;
        // NoDraw is set just around the change and must be cleared again before update, which then
        // asks for a single repaint.
        m->NoDraw = true;
        m->SetSelectIndex(-1);
        m->NoDraw = false;
        m->update();
    }
}

// Opens a page from the top bar as though the first entry of its side menu had been chosen. The
// marks are cleared first, because such a click does not go through the menu's own handling.
void TFormMain::Top_Button(TWexoListMenu* Menu)
{
    bool change = true;
    ListMenu_Chaning(nullptr, -1, change);
    ListMenu_Action(Menu, 0);
    // Menu is marked if its page is now open or if no page is open at all. When the old page
    // refused to be left, another menu's page is still visible and the mark is not moved to the
    // entry that was not opened.
    if (Visible_Page() < 0 || Menu_Of(TPageKind(Visible_Page())) == Menu)
        Menu->SetSelectIndex(0);
}

// Returns to the bare background and brings the side menu back if it was hidden. The page is asked
// first, so a refusal leaves the window just as it was.
void TFormMain::Ana_Menuyu_Goster()
{
    if (!Sayfa_Birakilabilir(nullptr))
        return;
    if (SV->isHidden()) {
        Panel_MainForm->setUpdatesEnabled(false);
        SV->show();
        Panel_MainForm->setUpdatesEnabled(true);
    }
    Sayfalari_Gizle(nullptr);
    bool change = true;
    ListMenu_Chaning(nullptr, -1, change);
}

void TFormMain::Btn_Split_ViewClick()
{
    Panel_MainForm->setUpdatesEnabled(false);
    // isHidden gives the state before the switch, so passing it to setVisible turns the side menu
    // round. Updates are off meanwhile, so that menu and page area are painted once in their new
    // places. The hint below reads the state after the switch and names what the next click does.
    SV->setVisible(SV->isHidden());
    Panel_MainForm->setUpdatesEnabled(true);
    Btn_Split_View->setToolTip(SV->isHidden() ? QStringLiteral("   Ana Menüyü Göster   ")
                                              : QStringLiteral("   Ana Menüyü Gizle   "));
}

void TFormMain::Btn_Device_Split_ViewClick()
{
    if (!FSync_Panel)
        return;
    if (!FSync_Panel->Is_Open()) {
        FSync_Panel->Open();
    } else {
        FSync_Panel->Close();
        // Lets the events waiting after the close, such as layout and painting, run before the
        // click handler returns.
        QApplication::processEvents();
    }
}

// A mouse press on the page area, the top bar or the empty part of the side menu closes the device
// panel if it is open.
void TFormMain::LayersMouseDown()
{
    if (FSync_Panel && FSync_Panel->Is_Open())
        FSync_Panel->Close();
}

// Ties the device panel to the window in both directions: the functions in Links let pages and
// this window reach the panel, and its own callbacks bring changes and its opening back here. The
// window refers to the panel without deleting it in its destructor.
void TFormMain::Set_Sync_Panel(TFormDeviceSendProcess* Panel)
{
    FSync_Panel = Panel;
    if (!Panel)
        return;
    // The functions in Links can be called after the panel has been destroyed. They hold a
    // QPointer, which turns null by itself, so such a call finds no panel instead of a dead one.
    QPointer<TFormDeviceSendProcess> p(Panel);
    Links.Sync_Load_Devices = [p] {
        if (p)
            p->Load_Devices();
    };
    Links.Sync_Load_Web_Settings = [p] {
        if (p)
            p->Load_Web_Settings();
    };
    Links.Sync_Is_Web_Listening = [p] { return p && p->Is_Web_Listening(); };
    // Without a panel there is no run to hold back, but the caller's action must still happen, so
    // it is called directly. Sync_Delete_Device follows the same rule and returns what Delete
    // returned.
    Links.Sync_Without_Run = [p](const std::function<void()>& Action) {
        if (p)
            p->Without_Run(Action);
        else
            Action();
    };
    Links.Sync_Delete_Device = [p](int64_t Code, const std::function<bool()>& Delete) {
        return p ? p->Delete_Device(Code, Delete) : Delete();
    };
    // Unlike the pages, which learn of device changes as the devices page is left, a run
    // going on is told at each save: a stored panel is polled from the next round while the
    // operator stays on the devices page.
    Links.Sync_Device_Saved = [p] {
        if (p && p->Is_Device_Run()) {
            p->Load_Devices();
            p->Fill_Rows();
        }
    };
    Links.Sync_Rights = [p](bool M, bool Monitoring_Mode, bool Send, bool Top_Panel) {
        if (p)
            p->Set_Rights(M, Monitoring_Mode, Send, Top_Panel);
    };
    // The panel's rows mirror its own device list, each keeping what it showed.
    Links.Devices_Fill_Sync_List = [p] {
        if (p)
            p->Fill_Rows();
    };
    // Busy and the backup windows know the panel through this static hook alone, which keeps them
    // free of a pointer to it.
    TFormBackupDelete::Is_Working() = [p] { return p && p->Is_Working(); };
    Panel->Degisiklik_Bildir = [this](QObject* Sender, uint16_t Flags, QObject* Data) {
        Degisiklik_Bildir(Sender, Flags, Data);
    };
    Panel->OnOpenClose = [this](bool Open) {
        Btn_Device_Split_View->setToolTip(Open ? QStringLiteral("   Cihaz İşlemleri Menüsünü Gizle   ")
                                               : QStringLiteral("   Cihaz İşlemleri Menüsünü Göster   "));
    };
}

// Gives the background and each page placed in the page area its full size. It runs at every
// resize, after a page is shown and after embedding, so it must be fit to be repeated. The
// background is lowered each time, which keeps pages and logos above it.
void TFormMain::Fit_Pages()
{
    Layers->setGeometry(Panel_Layer->rect());
    Layers->lower();
    for (TBaseMenuForm* p : Pages)
        if (p && p->PagePanel() && p->PagePanel()->parentWidget() == Panel_Layer)
            p->PagePanel()->setGeometry(Panel_Layer->rect());
    Place_Logos();
}

// Places only logos that are visible now; one shown later waits for the next call. In an area 1000
// wide, a centred logo 200 wide starts at 500 - 100 = 400, and a right-hand one at 1000 - 200 - 1
// = 799, which leaves one pixel free at the edge.
void TFormMain::Place_Logos()
{
    const QRect r = Layers->geometry();
    if (Image_Logo_2->isVisible())
        Image_Logo_2->move(r.left() + r.width() / 2 - Image_Logo_2->width() / 2,
                           r.top() + r.height() / 2 - Image_Logo_2->height() / 2);
    if (Image_Logo->isVisible())
        Image_Logo->move(r.left() + r.width() - Image_Logo->width() - 1, r.top() + r.height() - Image_Logo->height() - 1);
}

void TFormMain::Embed_Pages()
{
    if (FEmbedded)
        return;
    // Set before the work and not after it, so that a second show event arriving meanwhile does
    // not embed the pages twice. A failure is not tried again either.
    FEmbedded = true;
    try {
        if (FSync_Panel) {
            FSync_Panel->Embed(Panel_MainForm);
            // The margin holds the place at the right edge as long as there is no device panel;
            // the embedded panel takes over that side.
            Panel_Right_Margin->hide();
        }
        for (TBaseMenuForm* p : Pages) {
            if (!p)
                continue;
            // Each page is placed first, then prepared, then hidden, so the window starts on the
            // bare background. The callback it receives is its way to tell the other pages about
            // changes.
            p->Form_Yerlestir(Panel_Layer, [this](QObject* S, uint16_t F, QObject* D) { Degisiklik_Bildir(S, F, D); });
            p->Form_Hazirla();
            p->Form_Gizle();
        }
        if (Links.Sync_Load_Devices)
            Links.Sync_Load_Devices();
        if (Links.Sync_Load_Web_Settings)
            Links.Sync_Load_Web_Settings();
    } catch (...) {
        // Even if a page fails, the sizes are set and the rights applied before the error goes on;
        // otherwise commands the operator may not use would stay visible.
        Fit_Pages();
        Apply_Rights();
        throw;
    }
    Fit_Pages();
    Apply_Rights();
}

// Runs at every show, but the part after the FEmbedded test belongs to the first one. The splash
// is closed after the pages are in, and the timer then makes the window visible.
void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!CPU_Usage->Thread().Enabled())
        CPU_Usage->Start();
    if (FEmbedded)
        return;
    setWindowOpacity(0.0);
    Embed_Pages();
    TMainClass::Tools::Close_Splash();
    Timer_Show.start();
}

// The hub for changes: a sender names what has changed in Flags, and the parts that depend on it
// are reloaded in a fixed order. Several flags can be set at once. Data is used for cfKey alone.
// Failures are swallowed here, so the sender does not learn of them, and the flags after the
// failed one are not handled.
void TFormMain::Degisiklik_Bildir(QObject*, uint16_t Flags, QObject* Data)
{
    auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    // One block over all flags: a page's failure ends this notification.
    try {
        if (Flags & cfKey) {
            // A key event without a TKeyData object is dropped. The reports page is not in the
            // list and gets no keys this way.
            if (auto* kd = dynamic_cast<TKeyData*>(Data)) {
                for (TPageKind k : {pkDevices, pkDoors, pkPersons, pkMonitor})
                    if (Pages[k]) {
                        // Each page gets a fresh copy, so that a page that changes the key does
                        // not alter what the next one sees.
                        uint16_t key = kd->Key;
                        Pages[k]->Form_KeyDown(key, kd->Shift);
                    }
            }
        }
        if (Flags & cfSyncDevices) {
            // The device list is loaded before the rows are filled, since the rows are made from
            // it; the other way round they would show the old devices.
            call(Links.Sync_Load_Devices);
            call(Links.Devices_Fill_Sync_List);
        }
        if (Flags & cfDeviceState)
            call(Links.Devices_Show_Current_State);
        if (Flags & cfPersonsRefresh)
            call(Links.Persons_Refresh);
        if (Flags & cfPersons) {
            // The menus are off while the person lists are rebuilt, so no command starts on
            // half-loaded data. The doors page is told at the start and at the end that its tree
            // is being updated.
            if (MainClass)
                MainClass->Set_Menus_Enabled(false);
            if (Links.Doors_Person_Tree_Update)
                Links.Doors_Person_Tree_Update(true);
            try {
                call(Links.Reports_Organizasyonlari_Yukle);
                call(Links.Doors_Load_Persons);
                call(Links.Reports_Arac_Grubu_Var_Mi);
            } catch (...) {
                // Undoes both switches before the error reaches the outer block, which swallows
                // it; without this the menus would stay disabled for good.
                if (Links.Doors_Person_Tree_Update)
                    Links.Doors_Person_Tree_Update(false);
                if (MainClass)
                    MainClass->Set_Menus_Enabled(true);
                throw;
            }
            if (Links.Doors_Person_Tree_Update)
                Links.Doors_Person_Tree_Update(false);
            if (MainClass)
                MainClass->Set_Menus_Enabled(true);
        }
        if (Flags & cfDevices) {
            if (Pages[pkDoors])
                Pages[pkDoors]->Form_Hazirla();
            call(Links.Reports_Kapi_Agacini_Yukle);
            call(Links.Persons_Load_Access_Groups);
            // The access groups were loaded just above, so the flag is taken out to avoid a second
            // load below. For cfDevices together with cfAccessGroups the groups are thus read
            // once.
            Flags &= uint16_t(~cfAccessGroups);
        }
        if (Flags & cfDoors) {
            call(Links.Reports_Kapi_Agacini_Yukle);
            call(Links.Monitor_Load_Doors);
        }
        if (Flags & cfSpecialGroups)
            call(Links.Reports_Ozel_Gruplari_Yukle);
        if (Flags & cfAccessGroups)
            call(Links.Persons_Load_Access_Groups);
    } catch (...) {
    }
}

// Works without MainClass too and then hides both items. The backup commands call it when they
// end, as Apply_Rights is not run there.
void TFormMain::Set_Backup_Menus()
{
    // Backups are of the database file only, and only for an operator with the right.
    const bool file = MainClass && MainClass->Database().DBInfo.DB_Type == 1;
    const bool admin = MainClass && MainClass->Operator().Is_Admin();
    const TProgramUser::TUserInfo* r = MainClass ? &MainClass->Operator().UserInfo() : nullptr;
    MenuItem_Yedek_Al->setVisible(file && (admin || (r && r->Backup)));
    MenuItem_Yedek_Ac->setVisible(file && (admin || (r && r->Recovery)));
}

// Brings menus, buttons and panels into line with the logged-in operator's rights and passes the
// finer rights on to the pages through Links. Run after embedding and after the user window, where
// the operator's own rights may have changed. It only governs what is visible; the commands check
// the rights themselves.
void TFormMain::Apply_Rights()
{
    TProgramUser::TUserInfo r;
    bool admin = false;
    if (MainClass) {
        admin = MainClass->Operator().Is_Admin();
        // For an administrator the stored rights are not read, and r keeps the values it was
        // constructed with. Without MainClass all rights are withdrawn.
        if (!admin)
            r = MainClass->Operator().UserInfo();
    } else {
        r.Set_All(false);
    }
    const bool file = MainClass && MainClass->Database().DBInfo.DB_Type == 1;
    const bool D = r.Tanimlamalar && (r.Cihaz_Tanimlari || r.Kapi_Degisiklik || r.Gecis_Grubu_Degisiklik);
    const bool M = r.Monitor && r.Monitor_Izleyebilir;

    MenuItem_Saat_Esitle->setVisible(admin);
    // The submenu needs the group right and at least one command in it, so it does not open empty.
    // With DBSettings and Bakim alone it appears with the maintenance entry as its only command.
    MenuItem_Veritabani->setVisible(r.DBSettings &&
                                    (r.Select_DB || r.Backup || r.Recovery || r.Bakim || r.Delete_Logs));
    MenuItem_Veritabani_Ayarlari->setVisible(r.Select_DB);
    MenuItem_Yedek_Al->setVisible(r.Backup && file);
    MenuItem_Yedek_Ac->setVisible(r.Recovery && file);
    MenuItem_Bakim->setVisible(r.Bakim);
    MenuItem_Kayit_Sil->setVisible(r.Delete_Logs);

    CategoryPanel_Tanimlamalar->setVisible(D);
    Panel_Devices->setVisible(D && r.Cihaz_Tanimlari);
    Panel_ListMenu_Cihaz_Tanimlari->setVisible(D && r.Cihaz_Tanimlari);
    Panel_Doors->setVisible(D && (r.Kapi_Degisiklik || r.Gecis_Grubu_Degisiklik));
    Panel_ListMenu_Kapi_Tanimlari->setVisible(D && (r.Kapi_Degisiklik || r.Gecis_Grubu_Degisiklik));
    if (Links.Doors_Edit_Rights)
        Links.Doors_Edit_Rights(r.Kapi_Degisiklik, r.Gecis_Grubu_Degisiklik);

    CategoryPanel_Personeller->setVisible(r.Personeller);
    Panel_Persons->setVisible(r.Personeller);
    if (Links.Persons_Edit_Rights)
        Links.Persons_Edit_Rights(r.Personeller_Degisiklik);

    CategoryPanel_Ziyaretciler->setVisible(false);

    CategoryPanel_Monitor->setVisible(M);
    Panel_DB_Monitor->setVisible(M);
    Panel_ListMenu_Monitor->setVisible(r.Monitor_Izleyebilir);
    // Each argument is tied to M, so without the right to watch nothing else is granted. An
    // operator who may watch and send but not fetch records gives true, false, true, true.
    if (Links.Sync_Rights)
        Links.Sync_Rights(M, M && r.Monitor_Kayit_Cekebilir, M && r.Monitor_Gonderebilir,
                          M && (r.Monitor_Gonderebilir || r.Monitor_Kayit_Cekebilir));
    if (!M) {
        Panel_Right_Margin->hide();
        Panel_Btn_Device_Split_View->hide();
        Panel_Monitoring->hide();
    }

    CategoryPanel_Raporlar->setVisible(r.Raporlar);

    // A page the operator may no longer see does not stay open.
    const int shown = Visible_Page();
    if (shown >= 0 && !Page_Allowed(TPageKind(shown)))
        Ana_Menuyu_Goster();
}

// Sees the whole application's events because it is installed on qApp, so the tests must stay
// cheap and must pick out this window. It hands on the base class's answer instead of swallowing
// what it handled: the widgets still get their clicks and keys.
bool TFormMain::eventFilter(QObject* Watched, QEvent* e)
{
    // The page area has no resize handler of its own, so its pages, background and logos follow
    // its size from here.
    if (Watched == Panel_Layer && e->type() == QEvent::Resize)
        Fit_Pages();
    if (e->type() == QEvent::MouseButtonPress &&
        (Watched == Panel_Layer || Watched == Layers || Watched == Panel_Ust || Watched == SV))
        LayersMouseDown();
    // A key travels up the parents through this filter: take it once, at its receiver.
    if (e->type() == QEvent::KeyPress && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == this) {
        // Keys for dialogs do not get this far, since their widgets have another window.
        auto* w = static_cast<QWidget*>(Watched);
        // Only a parent of the last receiver sees a passed-up key: the next key to the same
        // widget may be a new event at the same address.
        const bool passedUp =
            e == FLastKey && FLastKeyReceiver && w != FLastKeyReceiver && w->isAncestorOf(FLastKeyReceiver);
        // Stored for passed-up keys as well, so that the next parent is compared with the widget
        // just before it. A key ignored by an edit field goes to its panel and then to the window,
        // but FormKeyDown runs for the edit field alone.
        FLastKey = e;
        FLastKeyReceiver = w;
        if (passedUp)
            return QMainWindow::eventFilter(Watched, e);
        auto* k = static_cast<QKeyEvent*>(e);
        FormKeyDown(TKeyAdapter::VirtualKey(*k), TKeyAdapter::ShiftState(k->modifiers()));
    }
    return QMainWindow::eventFilter(Watched, e);
}

// Turns the key into a cfKey notification. kd lives on the stack, which is enough because
// Degisiklik_Bildir has finished with it when it returns.
void TFormMain::FormKeyDown(uint16_t Key, TShiftState Shift)
{
    TKeyData kd;
    kd.Key = Key;
    kd.Shift = uint16_t(Shift);
    Degisiklik_Bildir(this, cfKey, &kd);
}

// Shuts down what is still running, once: closeEvent can come again, and FClosed is set first so
// that not even a nested close repeats the steps. Monitoring is ended before the device threads
// are stopped, so nothing asks those threads for more. Each step is guarded, as one failing must
// not leave the threads running.
void TFormMain::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    Guarded([&] {
        if (FSync_Panel && FSync_Panel->Is_Open())
            FSync_Panel->Close();
    });
    Guarded([&] {
        // Monitoring is switched off here only if prm6 is set and the panel is listening at this
        // moment; the step after this one is called regardless.
        if (MainClass && MainClass->Settings.prm6 && Links.Sync_Is_Web_Listening && Links.Sync_Is_Web_Listening() &&
            Links.Monitor_Set_Monitoring)
            Links.Monitor_Set_Monitoring(false);
    });
    Guarded([&] {
        if (Links.Monitor_Stop_DB_Monitoring)
            Links.Monitor_Stop_DB_Monitoring();
    });
    Guarded([&] {
        if (MainClass)
            MainClass->Stop_Device_Threads();
    });
    setUpdatesEnabled(false);
}

TFormDeviceSendProcess* TFormMain::Sync_Panel() const { return FSync_Panel.data(); }

void TFormMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // back from the task bar: the second screens go onto their monitors again
    const auto old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    // Only the way out of the minimised state counts. From minimised to maximised this runs; from
    // normal to maximised it does not, since the old state lacks the minimised bit.
    if ((old & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized) && Links.Monitor_Refresh_Second_Screens)
        Links.Monitor_Refresh_Second_Screens();
}

// FormClose comes before the base class, so the work has been stopped by the time the window is
// closed.
void TFormMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    QMainWindow::closeEvent(e);
}

// Tells whether device work or database monitoring stands in the way of a command, and shows the
// warning itself, so a caller just returns on true. Both hooks may be empty, which counts as not
// working; that is tested before the call.
bool TFormMain::Busy()
{
    const bool working = TFormBackupDelete::Is_Working() && TFormBackupDelete::Is_Working()();
    const bool monitoring = TFormBackupDelete::Is_DB_Monitoring() && TFormBackupDelete::Is_DB_Monitoring()();
    if (!working && !monitoring)
        return false;
    TMessageSink::Current().Message(this, QStringLiteral("Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!"),
                                    QStringLiteral("Uyarı"), MB_ICONWARNING);
    return true;
}

// Takes the right as a pointer to a member of TUserInfo. DBSettings is needed besides the single
// right. With a null pointer the check is false for ordinary operators, which leaves
// administrators only; Right is tested first so that null is not dereferenced.
bool TFormMain::DB_Command_Allowed(bool TProgramUser::TUserInfo::*Right) const
{
    return Operator_May([Right](const TProgramUser::TUserInfo& r) { return Right && r.DBSettings && r.*Right; });
}

// The answer is turned round, true meaning refused, so that commands can chain it with Busy: a
// refusal ends the chain, and the operator sees one message and not two.
bool TFormMain::Refused(bool Allowed)
{
    if (Allowed)
        return false;
    TMessageSink::Current().Message(this, QStringLiteral("Bu işlem için yetkiniz yok!"), QStringLiteral("Uyarı"),
                                    MB_ICONWARNING);
    return true;
}

namespace {

QString Restart_Text()
{
    return QStringLiteral("Ayarlarınızın etkin olması için program şimdi kapatılacak.\rLütfen, tekrar başlatınız.");
}

} // namespace

void TFormMain::MenuItem_DB_SettingsClick()
{
    // a hidden menu item is no check: the right is looked at when the command runs
    if (!MainClass || Refused(DB_Command_Allowed(&TProgramUser::TUserInfo::Select_DB)) || Busy())
        return;
    TFormSQLConfig form(this);
    form.DBObject = &MainClass->Database();
    form.ShowSettings();
    TFormSQLConfig::ModalRunner()(form);
    // New settings take effect at the next start, so the program closes once the operator has read
    // the message. close goes through closeEvent and thus through FormClose.
    if (form.Changed) {
        form.Changed = false;
        TMessageSink::Current().Message(nullptr, Restart_Text(), QStringLiteral("Uyarı"), MB_ICONWARNING);
        close();
    }
}

void TFormMain::MenuItem_Backup_SaveClick()
{
    if (!MainClass || Refused(DB_Command_Allowed(&TProgramUser::TUserInfo::Backup)) || Busy())
        return;
    {
        // The block destroys the window before the backup items are set again below.
        TFormBackupSave form(MainClass->Database(), this);
        TModalRunner::Execute(form);
    }
    Set_Backup_Menus();
}

void TFormMain::MenuItem_Backup_LoadClick()
{
    if (!MainClass || Refused(DB_Command_Allowed(&TProgramUser::TUserInfo::Recovery)) || Busy())
        return;
    {
        TFormBackupLoad form(MainClass->Database(), this);
        const QString folder = MainClass->Database().DBInfo.Backup_Folder;
        // Select_Backup_File takes the place of the file dialog when it is set. An empty name,
        // from a cancelled choice, skips the question and the restore.
        const QString file = Select_Backup_File ? Select_Backup_File(folder)
                                                : TSelectDirectory::OpenFileName(this, QStringLiteral("Yedek Aç"), folder,
                                                                                 TFormBackupLoad::Filter());
        // The question comes after the file is chosen and before anything is touched; any answer
        // but yes leaves the database alone.
        if (!file.isEmpty() &&
            TMessageSink::Current().Message(this,
                                            QStringLiteral("Mevcut veritabanı yedekteki ile değiştirilecek. Devam edilsin mi?"),
                                            QStringLiteral("Onay"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            form.FileName = file;
            TModalRunner::Execute(form);
            // A failed restore left the database as it was: the station goes on.
            if (form.Result) {
                TMessageSink::Current().Message(this, Restart_Text(), QStringLiteral("Uyarı"), MB_ICONWARNING);
                close();
            }
        }
    }
    Set_Backup_Menus();
}

void TFormMain::MenuItem_DB_BakimiClick()
{
    if (!MainClass || Refused(DB_Command_Allowed(&TProgramUser::TUserInfo::Bakim)) || Busy())
        return;
    // Override cursors are stacked, so each one set must be taken off exactly once. That is done
    // on the error path and on the normal one, and before the message, so that the box does not
    // appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        done = MainClass->Database().MaintainDatabase();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (done)
        TMessageSink::Current().Message(this, QStringLiteral("Dosya bakımı başarıyla tamamlandı.   "), QString(),
                                        MB_ICONINFORMATION);
    else
        TMessageSink::Current().Message(this, QStringLiteral("Dosya bakımı başarısızlıkla sonuçlandı!   "), QString(),
                                        MB_ICONERROR);
    Set_Backup_Menus();
}

// Unlike the other database commands this one does not ask Busy before it opens.
void TFormMain::MenuItem_Delete_RecordsClick()
{
    // opens while the monitor runs: its own deleting refuses then, naming the database
    if (!MainClass || Refused(DB_Command_Allowed(&TProgramUser::TUserInfo::Delete_Logs)))
        return;
    {
        TFormBackupDelete form(MainClass->Database(), this);
        TModalRunner::Execute(form);
    }
    Set_Backup_Menus();
}

void TFormMain::MenuItem_Time_ServiceClick()
{
    // for administrators only
    if (!MainClass || Refused(DB_Command_Allowed(nullptr)))
        return;
    // The mark tells whether the service counts as installed, and the command does the opposite.
    // Unmarked, it runs the program with /install, /silent and /autostart; marked, with /uninstall
    // and /silent.
    const bool installed = MenuItem_Saat_Esitle->isChecked();
    MainClass->Set_Menus_Enabled(false);
    try {
        const QStringList parameters = installed ? QStringList{"/uninstall", "/silent"}
                                                 : QStringList{"/install", "/silent", "/autostart"};
        // the service program is outside the station; only a started one changes the switch
        const bool started = Start_Time_Service
                                 ? Start_Time_Service(parameters)
                                 : QProcess::startDetached(TGlobals::ProgramFolder() + QStringLiteral("Saatci"), parameters);
        // Started means that the program was launched; its result is not waited for. Mark and
        // setting change together here, and on failure both stay as they were, so the next click
        // tries the same thing again.
        if (started) {
            MenuItem_Saat_Esitle->setChecked(!installed);
            MainClass->Settings.prm2 = !installed;
            MainClass->Save_Settings();
            MainClass->Load_Settings();
        } else {
            TMessageSink::Current().Message(this, QStringLiteral("Saat eşitleme programı başlatılamadı!"),
                                            QStringLiteral("Uyarı"), MB_ICONWARNING);
        }
    } catch (...) {
        MainClass->Set_Menus_Enabled(true);
        throw;
    }
    MainClass->Set_Menus_Enabled(true);
}

void TFormMain::MenuItem_Program_UsersClick()
{
    // for administrators only, whoever calls
    if (!MainClass || Refused(MainClass->Operator().Is_Admin()))
        return;
    TProgramUser& op = MainClass->Operator();
    TFormUsers form(op, MainClass->Doors(), this);
    // The menus stay off while the accounts are loaded and edited. The catch block turns them on
    // again before the error goes on.
    MainClass->Set_Menus_Enabled(false);
    try {
        // The grid is filled from the loaded list, so loading has to come first.
        op.Load_Users();
        op.Fill_Grid(form.Grid_Users);
        TModalRunner::Execute(form);
        // the logged-in operator's own account as the window left it, so that a later
        // save of it (the password change) does not bring old values back
        for (int i = 0; i < op.Users().Count(); ++i) {
            // The list holds accounts apart from the logged-in one, so an edit there does not
            // reach op by itself. The entry with the same Code is copied over; if there is none,
            // op stays as it is.
            const TProgramUser* u = op.Users()[i];
            if (u->Code != op.Code)
                continue;
            op.User_Name = u->User_Name;
            op.Password_Hash = u->Password_Hash;
            op.User_Type = u->User_Type;
            op.UserInfo() = u->UserInfo();
        }
        // Run after the copy, so that a change the operator made to the own account shows in the
        // menus at once.
        Apply_Rights();
    } catch (...) {
        MainClass->Set_Menus_Enabled(true);
        throw;
    }
    MainClass->Set_Menus_Enabled(true);
}

void TFormMain::MenuItem_Password_ChangeClick()
{
    if (!MainClass)
        return;
    TFormPasswordChange form(MainClass->Operator(), this);
    // an administrator changes only his password
    form.Edit_Yeni_Kullanici_Adi->setEnabled(!MainClass->Operator().Is_Admin());
    TModalRunner::Execute(form);
}

void TFormMain::MenuItem_User_GuideClick()
{
    // The file name is joined on directly, so ProgramFolder has to end with a separator.
    tarnSistem::GetWebLink(this, TGlobals::ProgramFolder() + QStringLiteral("Portavo.pdf"), 1);
}

void TFormMain::MenuItem_HakkindaClick()
{
    TFormHakkinda form(this);
    TModalRunner::Execute(form);
}

// Goes the same way as the window's close button, so that FormClose runs here too.
void TFormMain::MenuItem_Program_CloseClick()
{
    close();
}
