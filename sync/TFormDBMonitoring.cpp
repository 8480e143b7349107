/*
 * Shows passages from the database in a grid as they arrive, with a detail card below and an
 * optional second screen. FMonitor hands lists of logs to New_Logs, which applies the operator's
 * door rights and the filters, stores a copy of each accepted log in FMonitor->Logs and puts it on
 * top of the grid; the grid rows point at those copies. Show_Detail turns a row into the card and
 * the second screen's picture. Set_Monitoring switches polling, web listening and the database
 * monitor, and FMonitoring stays set until the monitor's end callback clears it. The date range
 * has to be set before the monitor is started. Grid column numbers shift with FPlates, which is
 * what Column_Of accounts for.
 */
#include "sync/TFormDBMonitoring.h"

#include "controls/TEditDate.h"
#include "controls/TExportImport.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "core/TDefaultDateTime.h"
#include "core/TGraphic.h"
#include "core/TKeyData.h"
#include "core/TModalRunner.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TPersoneller.h"
#include "model/TProgramUser.h"
#include "panel/TPDeviceLib.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "platform/TScreens.h"
#include "sync/TDeviceWait.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

using TLog = TLogs::TLog;
using TLogLib = TPDeviceLib::TLogLib;

// Card number of a passage without a card. It is the largest int64_t, so tests of the form Card_Id
// < NoCard leave it out, and Card_Text shows it as blank.
constexpr int64_t NoCard = std::numeric_limits<int64_t>::max();
// Milliseconds the second screen keeps a passage. Show_Detail restarts the count for every person
// or vehicle it shows there.
constexpr int SlaveCloseTime = 30000;
// Distance in list entries between two repaints while New_Logs adds a long list.
constexpr int RepaintEvery = 2000;

// One column of the passage grid. The caption also serves as the key by which Export_Rows finds
// the column of a selected field.
struct TColumnEntry
{
    const char16_t* Caption;
    int Width;
    TTextAlignment Alignment;
};

// The column table, also the export's field list.
const TColumnEntry Columns[8] = {
    {u"Kapı Adı", 150, talLeftCenter}, {u"Tarih", 120, talCenter},     {u"Saat", 120, talCenter},
    {u"Ad-Soyad", 140, talLeftCenter}, {u"Kart No", 170, talLeftCenter}, {u"Araç Plaka No", 110, talLeftCenter},
    {u"Kapı Yönü", 120, talLeftCenter}, {u"Geçiş Durumu", 280, talLeftCenter},
};
// Index in Columns of the one column that is left out when FPlates is False. Column_Of and
// Prepare_Columns both depend on it, so it must follow any change of order in the table.
constexpr int PlateCaption = 5;

QString Date_Text(int64_t Indeks) { return tarnZaman::Normal_Tarih_Kalibi(tarnZaman::SecondToDateTime(Indeks, true)); }

QString Time_Text(int64_t Indeks)
{
    return tarnZaman::Normal_Saat_Kalibi(tarnZaman::SecondToDateTime(Indeks, true), false);
}

QString Card_Text(int64_t Card) { return Card == NoCard ? QString() : QString::number(Card); }

// Events that do not come from a reader give an empty text, whatever Direction holds.
// Draw_Log_Cell leaves out the direction icon by the same test.
QString Direction_Text(const TLog& Row)
{
    QString text;
    if (TMainClass::Tools::Is_Reader_Event(Row.Event))
        TDoors::Direction_Text(Row.Direction, text);
    return text;
}

QString Event_Text(uint8_t Event) { return TLogLib::TLog::EventToString(TLogLib::TLogEvent(Event)); }

// Gives an index into ImageList_20x24. Success is tested first, so the codes in the switch matter
// only when Is_Success_Event has turned them down; codes not listed get 48 for device events and
// 20 for the rest.
int Event_Image(uint8_t Event)
{
    if (TMainClass::Tools::Is_Success_Event(Event))
        return 19;
    switch (Event) {
    case 17:
    case 19: return 49;
    case 20:
    case 44:
    case 45: return 4;
    case 23: return 82;
    default: return TMainClass::Tools::Is_Device_Event(Event, false) ? 48 : 20;
    }
}

// Scales the image to the largest size that fits the box without distortion: 300 x 300 in a box of
// 120 x 150 becomes 120 x 120. A null image or an empty box gives a null pixmap, which leaves the
// label blank.
QPixmap Fit(const QImage& Image, const QSize& Box)
{
    if (Image.isNull() || Box.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(Image.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

namespace {

// A round badge of the colour with its white mark.
QImage Result_Image(const QColor& Colour, const std::function<void(QPainter&)>& Mark)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    // The white round-capped pen is set before Mark runs, so Mark only has to draw lines in the 48
    // x 48 square.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Mark(p);
    return image;
}

} // namespace

QImage TFormDBMonitoring::Ok_Image()
{
    return Result_Image(QColor(40, 150, 60), [](QPainter& p) {
        p.drawPolyline(QPolygonF({QPointF(13, 25), QPointF(21, 33), QPointF(35, 16)}));
    });
}

QImage TFormDBMonitoring::Cancel_Image()
{
    return Result_Image(QColor(200, 40, 40), [](QPainter& p) {
        p.drawLine(QPointF(16, 16), QPointF(32, 32));
        p.drawLine(QPointF(32, 16), QPointF(16, 32));
    });
}

QImage TFormDBMonitoring::Empty_Person_Image(bool Car)
{
    QImage image(120, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(235, 238, 242));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 184, 196));
    if (Car) {
        p.drawRoundedRect(QRectF(14, 70, 92, 32), 8, 8);
        p.drawRoundedRect(QRectF(32, 50, 56, 28), 10, 10);
        p.setBrush(QColor(120, 128, 140));
        p.drawEllipse(QRectF(24, 94, 20, 20));
        p.drawEllipse(QRectF(76, 94, 20, 20));
    } else {
        p.drawEllipse(QRectF(38, 22, 44, 48));
        p.drawRoundedRect(QRectF(18, 78, 84, 72), 36, 36);
    }
    return image;
}

// Builds the page in an order that matters: widgets first, then the export helper, then the dates,
// then FMonitor, and the handlers last. The date handlers reach Range_Edited, which uses FMonitor,
// and the monitor's callbacks use the grid.
TFormDBMonitoring::TFormDBMonitoring(TMainClass& Main, QWidget* Owner) : TBaseMenuForm(Owner), FMain(Main)
{
    setWindowTitle(QStringLiteral("Canlı İzle"));
    resize(1200, 700);
    QVBoxLayout* fl = nullptr;
    Panel_Form = Make_Page_Panel(0, fl);
    PageControl = new QTabWidget(Panel_Form);
    fl->addWidget(PageControl);

    // ---- passages
    auto* passages = new QWidget;
    PageControl->addTab(passages, QStringLiteral("Geçiş Monitörü     "));
    auto* pl = new QVBoxLayout(passages);
    pl->setContentsMargins(2, 2, 2, 2);
    Panel_Toolbar = new QWidget(passages);
    Panel_Toolbar->setObjectName("Panel_Toolbar");
    auto* tl = new QHBoxLayout(Panel_Toolbar);
    tl->setContentsMargins(4, 2, 2, 2);
    tl->setSpacing(10);
    Btn_Hide_Menu = Text_Button(Panel_Toolbar, "Btn_Hide_Menu", QStringLiteral("◀"),
                                QStringLiteral("   Menü Penceresini Gizle   "), 30);
    Edit_Begin_Time = new TEditDate(Panel_Toolbar);
    Edit_Begin_Time->setObjectName("Edit_Begin_Time");
    Edit_Begin_Time->SetAyirac(u'.');
    Edit_End_Time = new TEditDate(Panel_Toolbar);
    Edit_End_Time->setObjectName("Edit_End_Time");
    Edit_End_Time->SetAyirac(u'.');
    Btn_Listele = new QPushButton(QStringLiteral("Listele"), Panel_Toolbar);
    Btn_Listele->setObjectName("Btn_Listele");
    Btn_Listele->hide();
    Edit_Search = new TTarnSearchBox(Panel_Toolbar);
    Edit_Search->setObjectName("Edit_Search");
    Edit_Search->SetSearchInterval(100);
    Edit_Search->setFixedWidth(260);
    Edit_Search->SearchPopup_Width = 520;
    Edit_Search->SearchPopup_Height = 260;
    tl->addWidget(Btn_Hide_Menu);
    tl->addWidget(Edit_Begin_Time);
    tl->addWidget(new QLabel(QStringLiteral("Tarihinden"), Panel_Toolbar));
    tl->addWidget(Edit_End_Time);
    tl->addWidget(new QLabel(QStringLiteral("Tarihine"), Panel_Toolbar));
    tl->addWidget(Btn_Listele);
    tl->addWidget(Edit_Search);
    tl->addStretch(1);
    Btn_Log_Filter = Text_Button(Panel_Toolbar, "Btn_Log_Filter", QStringLiteral("Kayıtlar"),
                                 QStringLiteral("   Gösterilecek Kayıtları Ayarla   "), 30);
    Btn_Door_Filter = Text_Button(Panel_Toolbar, "Btn_Door_Filter", QStringLiteral("Kapılar"),
                                  QStringLiteral("   Gösterilecek Kapıları Ayarla   "), 30);
    Btn_Clear =
        Text_Button(Panel_Toolbar, "Btn_Clear", QStringLiteral("Temizle"), QStringLiteral("   Listeyi Temizle   "), 30);
    Btn_Export =
        Text_Button(Panel_Toolbar, "Btn_Export", QStringLiteral("Dışa Aktar"), QStringLiteral("   Dışa Aktar   "), 30);
    Btn_Second_Screen = Text_Button(Panel_Toolbar, "Btn_Second_Screen", QStringLiteral("Ekran"),
                                    TScreens::Count() >= 2 ? QStringLiteral("   İkinci Ekranda Göster   ")
                                                           : QStringLiteral("   Ekranı Kapla   "), 30);
    // the five buttons sit at the right edge, 10 pixels apart, the last 2 from the edge
    for (QToolButton* b : {Btn_Log_Filter, Btn_Door_Filter, Btn_Clear, Btn_Export, Btn_Second_Screen})
        tl->addWidget(b);
    pl->addWidget(Panel_Toolbar);

    Popup_Search = new TTarnPopupControl(Panel_Form);
    Popup_Search->setObjectName("Popup_Search");
    auto* sl = new QVBoxLayout(Popup_Search);
    sl->setContentsMargins(1, 1, 1, 1);
    sl->setSpacing(0);
    Label_Search_Title = new QLabel(Popup_Search);
    Label_Search_Title->setStyleSheet(QStringLiteral("background-color: #dfe8f1; padding: 3px;"));
    List_Search = new QListWidget(Popup_Search);
    List_Search->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    sl->addWidget(Label_Search_Title);
    sl->addWidget(List_Search);
    Popup_Search->hide();
    Edit_Search->SetSearchDropDownMenu(Popup_Search);
    // These filters feed eventFilter: keys in the result list, and resizing of the page, which
    // closes the popup.
    List_Search->installEventFilter(this);
    Panel_Form->installEventFilter(this);

    auto* split = new QSplitter(Qt::Horizontal, passages);
    auto* left = new QWidget;
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    Label_No_Doors = new QLabel(QStringLiteral("Size tanımlı kapı yok."), left);
    Label_No_Doors->setObjectName("Label_No_Doors");
    Label_No_Doors->setContentsMargins(6, 4, 6, 4);
    Label_No_Doors->hide();
    ll->addWidget(Label_No_Doors);
    Grid_Logs = new TTarnGrid(left);
    Grid_Logs->setObjectName("Grid_Logs");
    Grid_Logs->SetFixedCols(1);
    Grid_Logs->SetFixedRows(1);
    Grid_Logs->SetColWidths(0, 12);
    Grid_Logs->SetGridEditing(false);
    Grid_Logs->SetGridWordWrap(false);
    // Two rows are the smallest grid: the caption row and one blank row. The blank row has no row
    // object, which is how the loops over the grid tell it from a passage.
    Grid_Logs->SetRowCount(2);
    Grid_Logs->installEventFilter(this);
    ll->addWidget(Grid_Logs, 1);

    Panel_Card = new QWidget(left);
    Panel_Card->setObjectName("Panel_Card");
    Panel_Card->setFixedHeight(170);
    Panel_Card->setAutoFillBackground(true);
    {
        QPalette p = Panel_Card->palette();
        p.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFA));
        Panel_Card->setPalette(p);
    }
    auto* cl = new QHBoxLayout(Panel_Card);
    Image_Person = new QLabel(Panel_Card);
    Image_Person->setFixedSize(120, 150);
    Image_Person->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    Label_Name = new QLabel(Panel_Card);
    QFont big = Label_Name->font();
    big.setPointSize(16);
    big.setBold(true);
    Label_Name->setFont(big);
    Label_Door = new QLabel(Panel_Card);
    Label_Plate = new QLabel(Panel_Card);
    Label_Access_Group = new QLabel(Panel_Card);
    for (QLabel* l : {Label_Name, Label_Door, Label_Plate, Label_Access_Group})
        texts->addWidget(l);
    texts->addStretch(1);
    Image_Direction = new QLabel(Panel_Card);
    Image_Direction->setFixedSize(48, 48);
    cl->addWidget(Image_Person);
    cl->addLayout(texts, 1);
    cl->addWidget(Image_Direction, 0, Qt::AlignTop);
    Panel_Card->hide();
    ll->addWidget(Panel_Card);

    Tree_Door_List = new TTarnTreeView;
    Tree_Door_List->setObjectName("Tree_Door_List");
    Tree_Door_List->SetImages(&TFormResourcesImage::Shared().ImageList_20x24);
    split->addWidget(left);
    split->addWidget(Tree_Door_List);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    pl->addWidget(split, 1);

    // ---- doors and capacity
    auto* doors = new QWidget;
    PageControl->addTab(doors, QStringLiteral("Kapı Monitörü     "));
    Popup_Screens = new QMenu(this);
    Create_Door_Monitor(doors);

    EI = new TExportImport(this);
    EI->Separator = QStringLiteral(";");
    EI->OnExport = [this](QObject*, QProgressBar* Progress, bool& Kaydet) { Export_Rows(Progress, Kaydet); };

    // The timer repeats by itself, so its handler stops it first; Show_Detail starts it again with
    // the next passage.
    Timer_Slave_Screen_Close.setInterval(SlaveCloseTime);
    Timer_Slave_Screen_Close.setSingleShot(false);

    // dates: today from midnight to the end of 2099, set without the change handlers
    FQuiet_Dates = true;
    Edit_Begin_Time->SetDateTime(tarnZaman::DateOf(tarnZaman::Now()));
    Edit_End_Time->SetDateTime(tarnZaman::EncodeDateTime(2099, 12, 31, 23, 59, 59, 999));
    FQuiet_Dates = false;

    // The last callback is what ends a monitoring run for this page: Start_DB_Monitoring refuses a
    // new start, or waits for a stopping monitor, as long as FMonitoring is True.
    FMonitor = std::make_unique<TDBMonitoring>(
        Main.Database(), 100,
        [this](TDBMonitoring*, TDoors::TDoor* Door, int32_t Door_Sensors, bool&) { OnDoorState(Door, Door_Sensors); },
        [this](TDBMonitoring*, TLogs::TLogList* Logs, bool&) { New_Logs(Logs); },
        [this](TDBMonitoring*) { FMonitoring = false; });

    // ---- handlers
    auto dateChanged = [this](QObject*) { Range_Edited(); };
    Edit_Begin_Time->OnChange = dateChanged;
    Edit_End_Time->OnChange = dateChanged;
    auto dateKey = [this](QObject*, uint16_t& Key, TShiftState) {
        if (Key == VK_RETURN)
            Btn_ListeleClick();
    };
    Edit_Begin_Time->OnKeyDown = dateKey;
    Edit_End_Time->OnKeyDown = dateKey;
    connect(Btn_Listele, &QPushButton::clicked, this, [this] { Btn_ListeleClick(); });
    connect(Btn_Log_Filter, &QToolButton::clicked, this, [this] { Btn_Log_FilterClick(); });
    connect(Btn_Door_Filter, &QToolButton::clicked, this, [this] { Btn_Door_FilterClick(); });
    connect(Btn_Clear, &QToolButton::clicked, this, [this] { Btn_ClearClick(); });
    connect(Btn_Export, &QToolButton::clicked, this, [this] { Btn_ExportClick(); });
    connect(Btn_Second_Screen, &QToolButton::clicked, this, [this] { Btn_Second_ScreenClick(); });
    connect(Btn_Hide_Menu, &QToolButton::clicked, this, [this] { Btn_Hide_MenuClick(); });
    // With two or more screens the second one is only blanked and stays in place. With a single
    // screen the slave window lies over the program, so it is hidden and the button's hint goes
    // back to offering it.
    connect(&Timer_Slave_Screen_Close, &QTimer::timeout, this, [this] {
        Timer_Slave_Screen_Close.stop();
        if (TScreens::Count() >= 2) {
            Clear_Second_Screen();
        } else if (Slave_Screen) {
            Btn_Second_Screen->setToolTip(QStringLiteral("   Ekranı Kapla   "));
            Slave_Screen->Hide_Screen(false);
        }
    });
    Grid_Logs->OnDblClick = [this](QObject*) { Grid_LogsDblClick(); };
    // While New_Logs adds rows, FAdding keeps selection changes from loading pictures for each of
    // them; New_Logs calls Show_Detail once at the end. A selection by the operator opens the
    // second screen by itself only when there are two screens or it is already visible.
    Grid_Logs->OnGridSelectRow = [this](QObject*, int, int NowRow) {
        if (FAdding)
            return;
        Show_Detail(NowRow, TScreens::Count() >= 2 || (Slave_Screen && Slave_Screen->isVisible()));
    };
    Grid_Logs->OnDrawCell = [this](QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) {
        if (!(State & TDrawGrid::gdFixed))
            Draw_Log_Cell(ACol, ARow, Rect);
    };
    Edit_Search->OnInvokeSearch = [this](QObject*, const QString& Text) { Search(Text); };
    Edit_Search->OnSearchCancel = [this](QObject*) { Grid_Logs->setFocus(); };
    // Search stores the grid row of a hit under Qt::UserRole. Column 1 is the first one after the
    // fixed column. A single click keeps the results open, a double click closes them.
    connect(List_Search, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        Grid_Logs->SetColRow(1, Item->data(Qt::UserRole).toInt());
    });
    connect(List_Search, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        Popup_Search->Popup(true);
        Grid_Logs->setFocus();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        Popup_Search->Popup(true);
        Grid_Logs->setFocus();
    });
}

TFormDBMonitoring::~TFormDBMonitoring()
{
    // the monitor's thread ends before the grid its rows are shown in
    FMonitor.reset();
    Release_Panel();
}

// Both rights are needed; Set_Monitoring returns at once without them, for a stop as well as for a
// start.
bool TFormDBMonitoring::User_May_Monitor() const
{
    const TProgramUser::TUserInfo& r = FMain.Operator().UserInfo();
    return r.Monitor && r.Monitor_Izleyebilir;
}

// Turns an index in Columns into a grid column; grid column 0 is the fixed one, so 0 also means
// "not shown". With plates every index moves up by one, 7 to 8. Without them 4 becomes 5, the
// plate's 5 becomes 0, and 6 and 7 stay as they are because the missing column cancels the shift.
int TFormDBMonitoring::Column_Of(int Caption_Index) const
{
    if (FPlates)
        return Caption_Index + 1;
    if (Caption_Index == PlateCaption)
        return 0;
    return Caption_Index < PlateCaption ? Caption_Index + 1 : Caption_Index;
}

// ---------------------------------------------------------------- page slots

void TFormDBMonitoring::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    TBaseMenuForm::Form_Yerlestir(AHost, std::move(AOnChange));
    Btn_Second_Screen->show();
    FParent_Code = 0;
    FMonitoring = false;
    if (Main_Links.Show_Monitoring_Image)
        Main_Links.Show_Monitoring_Image(false);
}

void TFormDBMonitoring::Form_Hazirla()
{
    // Read before Prepare_Columns, which builds the grid from it. The value has to stay the same
    // as long as those columns stand, since Column_Of and Insert_Log_Row rely on it too.
    FPlates = TMainClass::Tools::Has_Vehicle_Groups();
    FRange_Changed = false;
    Btn_Listele->hide();
    Prepare_Columns();
    Load_Doors();
}

void TFormDBMonitoring::Form_Goster()
{
    TBaseMenuForm::Form_Goster();
    Grid_Logs->Apply_Resize(false);
    Grid_Logs->Fit_Captions();
}

void TFormDBMonitoring::Form_KeyDown(uint16_t&, TShiftState) {}

void TFormDBMonitoring::Prepare_Columns()
{
    Grid_Logs->BeginUpdate(false);
    // The export fields are rebuilt with the grid, from the same table and with the same plate
    // rule, so the fields offered are the columns shown.
    EI->Fields.clear();
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        if (i == PlateCaption && !FPlates)
            continue;
        const TColumnEntry& c = Columns[i];
        // Without the plate column the name column takes over its width: 140 + 110 = 250, so the
        // total stays the same.
        const int width = i == 3 && !FPlates ? 250 : c.Width;
        Grid_Logs->AddCol(first, QString::fromUtf16(c.Caption), clWhite, width, c.Alignment, false, nullptr);
        first = false;
    }
    for (const TColumnEntry& c : Columns)
        if (FPlates || &c != &Columns[PlateCaption])
            EI->Fields << QString::fromUtf16(c.Caption);
    // the direction and event texts leave room for their icon
    const int margin = TFormResourcesImage::Shared().ImageList_20x24.Width + 4;
    for (int col : {Column_Of(6), Column_Of(7)})
        Grid_Logs->GridColumns()[col].Properties.VisualProperties.MarginX = margin;
    Grid_Logs->SetRowCount(2);
    Grid_Logs->Clear(false, 0);
    Grid_Logs->EndUpdate(false);
    Grid_Logs->Apply_Resize(false);
    Grid_Logs->Fit_Captions();
}

// ---------------------------------------------------------------- monitoring

void TFormDBMonitoring::Notify_Finish_Edits()
{
    // Sends Ctrl+S as a key through the page's change notification, before monitoring is switched,
    // so that the receiver can finish open edits.
    TKeyData kd;
    kd.Key = 'S';
    kd.Shift = uint16_t(ssCtrl);
    Degisiklik_Bildir(this, 0x0200, &kd);
}

// Switches all sources of passages at once: for a start the setting prm6 and the operator's rights
// decide which ones, for a stop whatever is active is ended. The links are optional, so each is
// tested before it is called. Menus and synchronisation stay disabled until the method returns.
void TFormDBMonitoring::Set_Monitoring(bool Start)
{
    if (!User_May_Monitor())
        return;
    // Starting and stopping have separate guards, because events can run during the switch and
    // bring in another click. A second start during a start beeps and returns, while a stop during
    // a start still gets through.
    bool& guard = Start ? FStarting : FStopping;
    if (guard) {
        TMessageSink::Current().Beep(0);
        QCoreApplication::processEvents();
        return;
    }
    guard = true;
    // Undoes the disabling on whichever path the method is left, an exception included. It is
    // created after the guard is taken, so the early returns above do not enable menus that
    // another call has disabled, and the guard is freed last.
    struct TRelease
    {
        TFormDBMonitoring* Page;
        bool& Guard;
        ~TRelease()
        {
            Page->FMain.Set_Menus_Enabled(true);
            if (Page->Sync_Links.Set_Enabled)
                Page->Sync_Links.Set_Enabled(true);
            Guard = false;
        }
    } release{this, guard};
    Notify_Finish_Edits();
    FMain.Set_Menus_Enabled(false);
    if (Sync_Links.Set_Enabled)
        Sync_Links.Set_Enabled(false);
    const TProgramUser::TUserInfo& r = FMain.Operator().UserInfo();
    if (Start) {
        if (Main_Links.Show_Monitoring_Image)
            Main_Links.Show_Monitoring_Image(true);
        // Without prm6 the page leaves the start to Start_Polling and starts the database monitor
        // itself only when that link is not set. With prm6 web listening and the database monitor
        // are started side by side, each under its own right.
        if (!FMain.Settings.prm6) {
            if (Sync_Links.Start_Polling)
                Sync_Links.Start_Polling(true);
            else if (r.Monitor_Izleyebilir)
                Start_DB_Monitoring(true);
        } else {
            if (r.Monitor_Kayit_Cekebilir && Sync_Links.Set_Web_Listening)
                Sync_Links.Set_Web_Listening(true);
            if (r.Monitor_Izleyebilir) {
                List_Search->clear();
                Start_DB_Monitoring(true);
            }
            if (Main_Links.Busy_Animation)
                Main_Links.Busy_Animation(true);
        }
    } else {
        if (Main_Links.Show_Monitoring_Image)
            Main_Links.Show_Monitoring_Image(false);
        // Each source is asked whether it is active before it is stopped, so a stop with nothing
        // running only resets the picture and the animation.
        if (FMonitor->Is_Active())
            Stop_DB_Monitoring();
        if (Sync_Links.Is_Run_Active && Sync_Links.Is_Run_Active() && Sync_Links.Stop_All)
            Sync_Links.Stop_All();
        if (Sync_Links.Is_Web_Listening && Sync_Links.Is_Web_Listening() && Sync_Links.Set_Web_Listening)
            Sync_Links.Set_Web_Listening(false);
        if (Main_Links.Busy_Animation)
            Main_Links.Busy_Animation(false);
    }
}

void TFormDBMonitoring::Start_DB_Monitoring(bool Show_Page)
{
    // A monitor stopped a moment ago (for a send) is let end first: its end would
    // otherwise swallow this start.
    if (FMonitoring && FMonitor->Is_Stopping())
        TDeviceWait::Until([this] { return !FMonitoring; }, 30000, 10);
    // Still True here means that the monitor is running and not stopping, or that it did not end
    // within the 30 seconds above. Either way this start is dropped and the list is left as it is.
    if (FMonitoring)
        return;
    FMonitoring = true;
    if (Main_Links.Show_Monitoring_Image)
        Main_Links.Show_Monitoring_Image(true);
    // The old rows go before the monitor starts, so that the rows it delivers are not mixed with
    // those of an earlier run.
    Clear_List();
    if (Show_Page && Main_Links.Show_Page)
        Main_Links.Show_Page();
    Load_Doors();
    // Check_Dates puts usable dates into the boxes before Set_Range reads them, and the range is
    // complete before Start. Listele is hidden because the boxes and the range now agree.
    Check_Dates();
    FRange_Changed = false;
    Btn_Listele->hide();
    Set_Range();
    FMonitor->Start(true);
}

// FMonitoring is not touched here; it stays True until the monitor reports its end through the
// callback given in the constructor.
void TFormDBMonitoring::Stop_DB_Monitoring() { FMonitor->Stop(); }

// Switches the database monitor alone; polling, web listening and the rights check belong to
// Set_Monitoring.
void TFormDBMonitoring::Set_DB_Monitoring(bool Start)
{
    FMain.Set_Menus_Enabled(false);
    if (Start)
        Start_DB_Monitoring(true);
    else
        Stop_DB_Monitoring();
    FMain.Set_Menus_Enabled(true);
}

void TFormDBMonitoring::Check_Dates()
{
    // a box marked invalid keeps the operator's text; the range reads the widest date for it
    FQuiet_Dates = true;
    // Only a date outside the valid range is replaced. FQuiet_Dates keeps the replacement from
    // counting as an edit, which would bring Listele back.
    if (!Edit_Begin_Time->Invalid() && !TDefaultDateTime::IsValidDate(Edit_Begin_Time->DateTime()))
        Edit_Begin_Time->SetDateTime(First_Date());
    if (!Edit_End_Time->Invalid() && !TDefaultDateTime::IsValidDate(Edit_End_Time->DateTime()))
        Edit_End_Time->SetDateTime(Last_Date());
    FQuiet_Dates = false;
}

TDateTime TFormDBMonitoring::First_Date() { return tarnZaman::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0); }

TDateTime TFormDBMonitoring::Last_Date() { return tarnZaman::EncodeDateTime(2099, 12, 31, 23, 59, 59, 999); }

void TFormDBMonitoring::Set_Range()
{
    FMonitor->Range.Begin = tarnZaman::DateOf(Edit_Begin_Time->Invalid() ? First_Date() : Edit_Begin_Time->DateTime());
    FMonitor->Range.End = tarnZaman::DateOf(Edit_End_Time->Invalid() ? Last_Date() : Edit_End_Time->DateTime()) +
                          tarnZaman::EncodeDateTime(1899, 12, 30, 23, 59, 59, 999);
}

void TFormDBMonitoring::Range_Edited()
{
    // Dates set by the page itself are no edits. The test of FMonitor covers the time after the
    // destructor has released it.
    if (FQuiet_Dates || !FMonitor)
        return;
    FRange_Changed = true;
    Btn_Listele->show();
}

// Lists the passages anew for the edited range. It does nothing unless FRange_Changed is set, so
// Enter in an unchanged date box leaves the list alone; Btn_Log_FilterClick sets the flag itself
// to get past this test.
void TFormDBMonitoring::Btn_ListeleClick()
{
    if (!FRange_Changed)
        return;
    // a box typed wrong lists nothing: it says so until it holds a date
    if (Edit_Begin_Time->Refuse_Invalid() || Edit_End_Time->Refuse_Invalid()) {
        Btn_Listele->show();
        return;
    }
    FRange_Changed = false;
    Btn_Listele->hide();
    Check_Dates();
    Clear_List();
    // Without an active monitor the list is only cleared; the new range is read by Set_Range at
    // the next start. A running monitor gets Start(False), in contrast to the True of a first
    // start.
    if (FMonitor->Is_Active()) {
        Set_Range();
        FMonitor->Start(false);
    }
}

void TFormDBMonitoring::Clear_List()
{
    Grid_Logs->BeginUpdate(false);
    // Back to the caption row and one blank row. The rows have to go before FMonitor->Logs is
    // cleared, because their row objects point into it.
    Grid_Logs->SetRowCount(2);
    Grid_Logs->Clear(false, 0);
    Grid_Logs->EndUpdate(false);
    // nothing reads the shown copies once their rows are gone
    FMonitor->Logs.Clear();
}

// ---------------------------------------------------------------- new rows

void TFormDBMonitoring::Insert_Log_Row(TTarnGrid& Grid, TLog* Row, bool Plates)
{
    // The new row goes in right under the captions and carries Row as its object, which
    // RowObjectAs gives back later. Row must therefore live as long as the grid row does; New_Logs
    // passes a copy kept in FMonitor->Logs.
    const int r = Grid.InsertRow(Grid.FirstDataRow(), Row);
    // The order must match Columns. Skipping the plate lets the following cells move up, so the
    // event lands in column 8 with plates and in 7 without, as Column_Of expects.
    int c = 1;
    Grid.Set_CellData(c++, r, Row->Door_Name);
    Grid.Set_CellData(c++, r, Date_Text(Row->Indeks));
    Grid.Set_CellData(c++, r, Time_Text(Row->Indeks));
    Grid.Set_CellData(c++, r, Row->Person_Name);
    Grid.Set_CellData(c++, r, Card_Text(Row->Card_Id));
    if (Plates)
        Grid.Set_CellData(c++, r, Row->Plaka_No);
    Grid.Set_CellData(c++, r, Direction_Text(*Row));
    Grid.Set_CellData(c, r, Event_Text(Row->Event));
}

// Adds the accepted logs to the top of the grid and shows the topmost one in the card. An empty or
// null list changes nothing.
void TFormDBMonitoring::New_Logs(TLogs::TLogList* Logs)
{
    if (!Logs || Logs->Count() == 0)
        return;
    const TProgramUser& op = FMain.Operator();
    const bool doorFilter = Door_Filter && Door_Filter->Filter_Active();
    Grid_Logs->BeginUpdate(false);
    FAdding = true;
    // Walked from the end, because each row is inserted above the one before it: of the logs 0, 1,
    // 2 number 2 goes in first and 0 ends up on top, so the grid keeps the order of the list.
    for (int i = Logs->Count() - 1; i >= 0; --i) {
        const TLog* row = Logs->Get_Item(i);
        // The operator's own door rights come first and apply even when no filter is set. The
        // filters are asked per row as it arrives, so a later change of theirs does not touch rows
        // already shown.
        if (!op.Door_Allowed(row->Code_Doors))
            continue;
        if (Log_Filter && !Log_Filter->Event_Allowed(row->Event))
            continue;
        if (doorFilter && !Door_Filter->Door_Allowed(row->Code_Doors))
            continue;
        // The grid needs objects that outlive this call, so it gets its own copies. They are freed
        // when Clear_List empties FMonitor->Logs.
        TLog* copy = FMonitor->Logs.Add();
        copy->Assign(*row);
        Insert_Log_Row(*Grid_Logs, copy, FPlates);
        // Long lists would otherwise stay invisible until the end. The update is closed for the
        // repaint and opened again: with 5000 logs, the indexes running from 4999 down, this falls
        // on 4000 and 2000.
        if (i > 0 && i % RepaintEvery == 0) {
            Grid_Logs->EndUpdate(false);
            Grid_Logs->repaint();
            Grid_Logs->BeginUpdate(false);
        }
    }
    // Selected while FAdding is still True, so the selection handler stays quiet and the card is
    // filled once, by the call below.
    Grid_Logs->SetRow(Grid_Logs->FirstDataRow());
    FAdding = false;
    Show_Detail(Grid_Logs->FirstDataRow(), true);
    Grid_Logs->EndUpdate(false);
}

// Adds the icon of the direction and event columns. It does not draw the text, which starts
// further right because of the margin set in Prepare_Columns.
void TFormDBMonitoring::Draw_Log_Cell(int ACol, int ARow, const QRect& Rect)
{
    const TLog* row = Grid_Logs->RowObjectAs<TLog>(ARow);
    QPainter* c = Grid_Logs->Canvas();
    if (!row || !c)
        return;
    // Stays -1 for cells without an icon; that and an index beyond the image list end the drawing
    // below.
    int image = -1;
    if (ACol == Column_Of(6)) {
        if (TMainClass::Tools::Is_Reader_Event(row->Event))
            image = TDoors::Image_Index(TDoors::gtDoor, row->Direction);
    } else if (ACol == Column_Of(7)) {
        image = Event_Image(row->Event);
    }
    const TImageList& list = TFormResourcesImage::Shared().ImageList_20x24;
    if (image < 0 || image >= list.Count())
        return;
    // the picture's corner pixel is its transparent colour
    QImage icon = list.Get(image).convertToFormat(QImage::Format_ARGB32);
    // Kept in a variable because the loop makes pixel (0, 0) itself transparent in its first step.
    // The conversion to ARGB32 above gives every pixel an alpha value that can be set to 0.
    const QRgb key = icon.pixel(0, 0);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixel(x, y) == key)
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    // Centred in height: a row of 30 pixels and an icon of 24 leave 3 above and below. The 2
    // pixels at the left are part of the icon's width + 4 kept free as margin.
    c->drawImage(Rect.left() + 2, Rect.top() + (Rect.height() - icon.height()) / 2, icon);
}

// ---------------------------------------------------------------- editing the person of a passage

void TFormDBMonitoring::Grid_LogsDblClick()
{
    // Opens the person behind the selected passage for editing. It needs a real passage in the
    // row, the right to change persons and a main form that offers the dialog.
    const TLog* clicked = Grid_Logs->RowObjectAs<TLog>(Grid_Logs->Row());
    if (!clicked || !FMain.Operator().UserInfo().Personeller_Degisiklik || !Main_Links.Edit_Passage_Person)
        return;
    // Only a reader's passage with a usable card number can be bound to someone: 0, negative
    // numbers and NoCard are turned down.
    if (!TMainClass::Tools::Is_Reader_Event(clicked->Event) || clicked->Card_Id < 1 || clicked->Card_Id >= NoCard)
        return;
    // New passages and a cleared list may free the row while the dialogs run.
    TLog row = *clicked;
    // For an unknown card the dialog gets a new person with the card number already filled in. If
    // the passage names a person, the stored record is read over it; when that record is gone, the
    // prefilled one is used.
    TPersoneller::TPersonel node;
    node.Group_Type = TPersoneller::gtPerson;
    node.Kart_No1 = row.Card_Id;
    if (row.Code_Persons > 0) {
        TVeritabani& db = FMain.Database();
        auto q = db.CreateQueryRS(ctStatic);
        q->SQL.Add(QStringLiteral("SELECT * FROM Persons WHERE Code = :Code"));
        tarnDB::AddParam(q, QStringLiteral("Code"), qlonglong(row.Code_Persons), true);
        auto cars = db.CreateQueryRS(ctStatic);
        cars->SQL.Add(QStringLiteral("SELECT * FROM Cars WHERE Code_Persons = :Code_Persons ORDER BY Code"));
        q->Open();
        if (!q->Eof())
            FMain.Personeller().Read_Person(&node, *q, cars.get());
        q->Close();
        // A vehicle group is read with its own data, so the card of the clicked passage is put
        // back in for the dialog.
        if (node.Group_Type == TPersoneller::gtVehicleGroup)
            node.Kart_No1 = row.Card_Id;
    }
    if (Main_Links.Edit_Passage_Person(&node, FParent_Code))
        Complete_Card_Passages(row, node);
}

// Binds all unassigned passages of the card to the edited person, first in the database and then
// in the grid. Row is the caller's copy and carries the new values into both.
void TFormDBMonitoring::Complete_Card_Passages(TLog& Row, const TPersoneller::TPersonel& Node)
{
    Row.Code_Persons = Node.Code;
    Row.Person_Name = Node.Display_Name;
    // Holds for persons; for a vehicle group the name of the matching car's user replaces it
    // below.
    Row.Person_Name_Car = Node.Ad + QLatin1Char(' ') + Node.Soyad;
    if (Node.Group_Type == TPersoneller::gtVehicleGroup) {
        // The car is the one that holds the passage's card. A negative index means none does; the
        // car code and plate then stay as the passage had them, and the group type is set all the
        // same.
        const int64_t index = Node.Cars.Find_Card(Row.Card_Id);
        if (index >= 0) {
            const TPersoneller::TAracBilgisi* car = Node.Cars.Items(index);
            Row.Code_Cars = car->Code;
            Row.Person_Name_Car = car->Kisi_Adi;
            Row.Plaka_No = car->Plaka_No;
        }
        Row.Group_Type = TPersoneller::gtVehicleGroup;
    }
    auto q = FMain.Database().CreateQuery(ctUnspecified);
    q->SQL.Add(QStringLiteral("UPDATE Logs"));
    q->SQL.Add(QStringLiteral("SET"));
    q->SQL.Add(QStringLiteral("Code_Persons = :Code_Persons,"));
    q->SQL.Add(QStringLiteral("Person_Name = :Person_Name,"));
    q->SQL.Add(QStringLiteral("Person_Name_Car = :Person_Name_Car,"));
    q->SQL.Add(QStringLiteral("Code_Cars = :Code_Cars,"));
    q->SQL.Add(QStringLiteral("Plaka_No = :Plaka_No,"));
    q->SQL.Add(QStringLiteral("Group_Type = :Group_Type"));
    // The condition on Code_Persons limits the update to passages not yet bound to a person, so
    // history under an earlier holder of the card is kept.
    q->SQL.Add(QStringLiteral("WHERE Card_Id = :Card_Id AND Code_Persons < 1;"));
    tarnDB::AddParam(q, QStringLiteral("Code_Persons"), qlonglong(Row.Code_Persons), false);
    tarnDB::AddParam(q, QStringLiteral("Person_Name"), Row.Person_Name, false);
    tarnDB::AddParam(q, QStringLiteral("Person_Name_Car"), Row.Person_Name_Car, false);
    tarnDB::AddParam(q, QStringLiteral("Code_Cars"), qlonglong(Row.Code_Cars), false);
    tarnDB::AddParam(q, QStringLiteral("Plaka_No"), Row.Plaka_No, false);
    tarnDB::AddParam(q, QStringLiteral("Group_Type"), int(Row.Group_Type), false);
    tarnDB::AddParam(q, QStringLiteral("Card_Id"), qlonglong(Row.Card_Id), false);
    // Below 1 no stored passage was changed, so the shown rows are left as they are too.
    if (q->ExecSQL() < 1)
        return;
    // Shown rows bound to someone keep their name, as their stored rows do.
    for (int r = Grid_Logs->FirstDataRow(); r < Grid_Logs->RowCount(); ++r) {
        TLog* shown = Grid_Logs->RowObjectAs<TLog>(r);
        // Repeats the WHERE clause of the update for the rows in memory, so the grid shows what
        // the database holds. Blank rows have no object and are skipped.
        if (!shown || shown->Card_Id != Row.Card_Id || shown->Code_Persons >= 1)
            continue;
        shown->Code_Persons = Row.Code_Persons;
        shown->Person_Name = Row.Person_Name;
        shown->Person_Name_Car = Row.Person_Name_Car;
        shown->Code_Cars = Row.Code_Cars;
        shown->Plaka_No = Row.Plaka_No;
        shown->Group_Type = Row.Group_Type;
        // The row objects are the copies in FMonitor->Logs; their cells are separate texts and
        // have to be set as well. The plate cell exists only with FPlates.
        Grid_Logs->SetCells(colName, r, shown->Person_Name);
        if (FPlates)
            Grid_Logs->SetCells(colPlate, r, shown->Plaka_No);
    }
    // Refreshes the card, since the selected passage may have a name now. False keeps a hidden
    // second screen hidden.
    Show_Detail(Grid_Logs->Row(), false);
}

// ---------------------------------------------------------------- card and second screen

namespace {

// "Name  (Aside)", or the name alone when the brackets would hold nothing or repeat it
// (a car without a driver carries its group's name for one).
QString With_Aside(const QString& Name, const QString& Aside)
{
    const QString name = tarnStr::Trim(Name), aside = tarnStr::Trim(Aside);
    if (aside.isEmpty() || aside == name)
        return name;
    // "Ahmet" with the aside "Servis" gives "Ahmet  (Servis)"; an empty name with the same aside
    // gives "(Servis)".
    return name.isEmpty() ? u'(' + aside + u')' : name + QStringLiteral("  (") + aside + u')';
}

} // namespace

// Fills the card from the passage of a grid row and, when the second screen is active, fills that
// too. A row without a passage leaves both as they were. Show_Second_Screen only decides whether a
// hidden screen is brought up.
void TFormDBMonitoring::Show_Detail(int Row, bool Show_Second_Screen)
{
    const TLog* row = Grid_Logs->RowObjectAs<TLog>(Row);
    if (!row)
        return;
    // A passage is shown only when its type and the matching code agree: type 2 needs a person,
    // type 3 a car. Anything else, such as an unknown card, hides the card and blanks the second
    // screen, so that the previous person is not shown for it.
    const bool person = row->Group_Type == 2 && row->Code_Persons > 0;
    const bool car = row->Group_Type == 3 && row->Code_Cars > 0;
    TFormMonitoringSlave* slave = Slave_Screen;
    const bool slaveActive = slave && slave->Is_Active();
    if (!person && !car) {
        Clear_Second_Screen();
        Panel_Card->hide();
        return;
    }
    if (slaveActive) {
        // Starting a running QTimer begins its interval again, so the screen closes 30 seconds
        // after the last passage and not after the first.
        Timer_Slave_Screen_Close.start();
        slave->Panel_Status->show();
        if (Show_Second_Screen && !slave->isVisible())
            slave->Show_Screen();
    }
    const QImage result = TMainClass::Tools::Is_Success_Event(row->Event) ? Ok_Image() : Cancel_Image();
    Image_Direction->setPixmap(QPixmap::fromImage(result));
    if (slaveActive)
        slave->Image_Status->setPixmap(QPixmap::fromImage(result));

    QString group;
    // Looked up through the person, for vehicles too. Without a person, without a group code or
    // with a group that is not found, the label becomes empty instead of keeping the last
    // passage's group.
    if (row->Code_Persons > 0) {
        const int64_t code = FMain.Personeller().Access_Group_Of_Person(row->Code_Persons);
        if (const TAccessGroups::TAccessGroup* g = code > 0 ? FMain.Access_Groups().Find_Group(code) : nullptr)
            group = g->Info.Display_Name;
    }
    Label_Door->setText(With_Aside(row->Door_Name, row->Door_Group_Name));
    Label_Access_Group->setText(group);
    // The small picture goes to the card and the large one to the second screen. slaveActive is
    // passed to the loaders because the large picture has no use otherwise.
    std::unique_ptr<TBitmap> small, large;
    bool pictured;
    if (person) {
        Label_Name->setText(row->Person_Name);
        Label_Plate->hide();
        if (slaveActive)
            slave->Label_Name->setText(row->Person_Name + QStringLiteral("\r\r") + row->Ozel_Grup1_Text);
        pictured = FMain.Personeller().Load_Person_Pictures(row->Code_Persons, small, large, slaveActive);
    } else {
        Label_Name->setText(With_Aside(row->Person_Name, row->Person_Name_Car));
        Label_Plate->setText(row->Plaka_No);
        Label_Plate->show();
        if (slaveActive)
            slave->Label_Name->setText(row->Plaka_No + QStringLiteral("\r") + row->Person_Name_Car +
                                       QStringLiteral("\r\r") + row->Ozel_Grup1_Text);
        pictured = FMain.Personeller().Load_Car_Pictures(row->Code_Cars, small, large, slaveActive);
    }
    const QImage empty = Empty_Person_Image(car);
    // The picture is used only if loading succeeded and gave a bitmap with content. Otherwise the
    // drawn figure takes its place, a car or a person according to the passage.
    const QImage smallImage = pictured && small && !small->Canvas().isNull() ? small->Canvas() : empty;
    Image_Person->setPixmap(Fit(smallImage, Image_Person->size()));
    if (slaveActive) {
        const QImage bigImage = pictured && large && !large->Canvas().isNull() ? large->Canvas() : empty;
        slave->Image_Picture->setPixmap(Fit(bigImage, slave->Panel_Picture->size()));
    }
    Panel_Card->show();
}

void TFormDBMonitoring::Clear_Second_Screen()
{
    TFormMonitoringSlave* slave = Slave_Screen;
    if (!slave || !slave->Is_Active())
        return;
    // One black pixel replaces the old picture in the label.
    QPixmap blank(1, 1);
    blank.fill(Qt::black);
    slave->Image_Picture->setPixmap(blank);
    slave->Label_Name->clear();
    slave->Image_Status->clear();
    slave->Panel_Status->hide();
    // Lets the blank screen be painted at once. Other handlers can run in here as well, so callers
    // must not count on unchanged state afterwards.
    QCoreApplication::processEvents();
}

// Works as a switch: a visible second screen is closed, a hidden one is opened. With fewer than
// three screens it opens directly, with more the operator picks one from a menu at the cursor.
void TFormDBMonitoring::Btn_Second_ScreenClick()
{
    TFormMonitoringSlave* slave = Slave_Screen;
    if (!slave)
        return;
    Popup_Screens->clear();
    const TScreens::TScreenList screens = TScreens::List();
    const int count = int(screens.size());
    if (slave->isVisible()) {
        Btn_Second_Screen->setToolTip(count < 2 ? QStringLiteral("   Ekranı Kapla   ")
                                                : QStringLiteral("   İkinci Ekranda Göster   "));
        slave->Hide_Screen(true);
        return;
    }
    std::vector<int> items;
    if (count >= 2) {
        // With several screens, those whose left edge is at 0 are left out. Screens at 0, 1920 and
        // 3840 give the indexes 1 and 2.
        for (int i = 0; i < count; ++i)
            if (screens[size_t(i)].Geometry.left() != 0)
                items.push_back(i);
    } else {
        items.push_back(0);
    }
    // The numbers in the menu are counted from 2 and are not taken from the index; the handler
    // gets the real index through its capture.
    int number = count >= 2 ? 2 : 1;
    for (int index : items) {
        QAction* a = Popup_Screens->addAction(QStringLiteral("%1.Ekranda Göster").arg(number++));
        connect(a, &QAction::triggered, this, [this, index] { Use_Screen(index); });
    }
    if (items.empty())
        return;
    if (count < 3)
        Use_Screen(items.front());
    else
        Popup_Screens->popup(QCursor::pos());
}

// Opens the second screen on the given monitor and fills it with the selected passage. The screen
// list is read again and Index checked against it, because a monitor may have gone while the menu
// was open.
void TFormDBMonitoring::Use_Screen(int Index)
{
    TFormMonitoringSlave* slave = Slave_Screen;
    const TScreens::TScreenList screens = TScreens::List();
    if (!slave || Index < 0 || Index >= int(screens.size()))
        return;
    if (screens.size() >= 2)
        Btn_Second_Screen->setToolTip(QStringLiteral("   İkinci Ekranı Kapat   "));
    // Shown first and placed afterwards, so the placement acts on a window that is already
    // visible.
    slave->Show_Screen();
    TScreens::Place(slave, screens[size_t(Index)]);
    Show_Detail(Grid_Logs->Row(), true);
}

void TFormDBMonitoring::Refresh_Second_Screens()
{
    if (Slave_Screen && Slave_Screen->Is_Active()) {
        // Hidden first, so that the click below takes the opening branch and chooses anew among
        // the present screens; on a visible window it would only close it.
        Slave_Screen->hide();
        QCoreApplication::processEvents();
        Btn_Second_ScreenClick();
    }
}

// ---------------------------------------------------------------- filters

void TFormDBMonitoring::Btn_Log_FilterClick()
{
    if (!Log_Filter)
        return;
    if (TModalRunner::Execute(*Log_Filter) == QDialog::Accepted) {
        // Rows are filtered as they arrive, so a new log filter needs the list read again. The
        // flag is set because Btn_ListeleClick returns at once without it, and the dates may be
        // unchanged.
        FRange_Changed = true;
        Btn_ListeleClick();
    }
}

void TFormDBMonitoring::Btn_Door_FilterClick()
{
    if (!Door_Filter)
        return;
    // On cancel the tree is filled again and the filter loaded back, which drops what the operator
    // ticked. On OK nothing is read again here; New_Logs asks the filter for the rows that come
    // next.
    if (TModalRunner::Execute(*Door_Filter) != QDialog::Accepted) {
        Door_Filter->Fill_Tree(&FMonitor->Filter_Doors);
        Door_Filter->Load_Filter();
    }
}

void TFormDBMonitoring::Btn_Hide_MenuClick()
{
    if (Main_Links.Ana_Menuyu_Goster)
        Main_Links.Ana_Menuyu_Goster();
    Degisiklik_Bildir(this, 0x0002, nullptr);
}

// ---------------------------------------------------------------- search and export

void TFormDBMonitoring::Search(const QString& Text)
{
    // Looks for the text in the fields of each shown passage and lists the hits in the popup.
    // Without doors in the tree it stops after clearing the old results.
    List_Search->clear();
    if (Tree_Door_List->Items().Count() == 0)
        return;
    // The wanted text and each value go through the same conversion, so both sides of the
    // comparison have the same form.
    const QString wanted = TMainClass::Search_Text(Text);
    auto matches = [&](const QString& Value) { return TMainClass::Search_Text(Value).contains(wanted); };
    static const char16_t* const directions[3] = {u"Yönsüz", u"Giriş", u"Çıkış"};
    for (int r = Grid_Logs->FirstDataRow(); r < Grid_Logs->RowCount(); ++r) {
        const TLog* row = Grid_Logs->RowObjectAs<TLog>(r);
        if (!row)
            continue;
        // Collects one entry per matching field, so a passage can appear several times. A hit on
        // the door name adds an empty text, as the door name already stands at the head of each
        // line.
        QStringList found;
        if (matches(row->Door_Name))
            found << QString();
        if (matches(row->Door_Group_Name))
            found << QStringLiteral("Kapı Bölgesi (") + row->Door_Group_Name + ")";
        const QString when = Date_Text(row->Indeks) + " " + Time_Text(row->Indeks);
        if (matches(when))
            found << QStringLiteral("Geçiş Zamanı (") + when + ")";
        // The name stored for the car is tried only when the person's name does not match, so the
        // same passage is not listed twice as "Kişi Adı".
        if (matches(row->Person_Name))
            found << QStringLiteral("Kişi Adı (") + row->Person_Name + ")";
        else if (matches(row->Person_Name_Car))
            found << QStringLiteral("Kişi Adı (") + row->Person_Name_Car + ")";
        if (row->Card_Id < NoCard && matches(QString::number(row->Card_Id)))
            found << QStringLiteral("Kart No (") + QString::number(row->Card_Id) + ")";
        if (matches(row->Plaka_No))
            found << QStringLiteral("Araç Plaka No (") + row->Plaka_No + ")";
        // The limit keeps the index inside the three direction texts; other values are not
        // searched.
        if (row->Direction <= 2 && matches(QString::fromUtf16(directions[row->Direction])))
            found << QStringLiteral("Kapı Yönü (") + QString::fromUtf16(directions[row->Direction]) + ")";
        if (matches(Event_Text(row->Event)))
            found << QStringLiteral("Geçiş Durumu (") + Event_Text(row->Event) + ")";
        const QString head = tarnStr::Sola_Yanastir(tarnStr::Trim(row->Door_Name), 30, u' ') + QStringLiteral("-> ");
        for (const QString& f : found) {
            auto* item = new QListWidgetItem(head + f, List_Search);
            // The grid row the result belongs to; a click on the item selects it.
            item->setData(Qt::UserRole, r);
        }
    }
    Label_Search_Title->setText(QStringLiteral(" %1 sonuç bulundu").arg(List_Search->count()));
    Edit_Search->Popup(false);
}

// Only the closing keys of the result list are used up here. Resize events are acted on and then
// passed on, so the widgets still handle them themselves.
bool TFormDBMonitoring::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter or Esc in the result list hands the focus back to the passages
    if (Watched == List_Search && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            Popup_Search->Popup(true);
            Grid_Logs->setFocus();
            return true;
        }
    }
    // the grids spread their columns over their width
    if (Watched == Grid_Logs && Event->type() == QEvent::Resize) {
        Grid_Logs->Apply_Resize(false);
        Grid_Logs->Fit_Captions();
    }
    if (Watched == Grid_Door_List && Event->type() == QEvent::Resize)
        Grid_Door_List->Apply_Resize(false);
    // resizing the page closes the results
    if (Watched == Panel_Form && Event->type() == QEvent::Resize && Popup_Search->ShowPopup())
        Popup_Search->Popup(true);
    return TBaseMenuForm::eventFilter(Watched, Event);
}

void TFormDBMonitoring::Btn_ExportClick() { EI->Export_Execute(); }

// Called by the export helper to fill its columns from the grid. It exports the cell texts as
// shown, for the rows now in the list and the fields the operator selected.
void TFormDBMonitoring::Export_Rows(QProgressBar* Progress, bool& Kaydet)
{
    if (Progress) {
        Progress->setValue(0);
        Progress->setMaximum(Grid_Logs->RowCount());
        Progress->show();
    }
    Kaydet = true;
    // One grid column per selected field, in the order of selection. A caption not found in
    // Columns gives 0, and so does the plate when its column is not shown; the loop below writes
    // an empty text for 0.
    std::vector<int> columns;
    for (const QString& field : EI->SelectedFields) {
        int col = 0;
        for (int i = 0; i < 8; ++i)
            if (tarnStr::Trim(field) == QString::fromUtf16(Columns[i].Caption))
                col = Column_Of(i);
        columns.push_back(col);
    }
    for (int r = Grid_Logs->FirstDataRow(); r < Grid_Logs->RowCount(); ++r) {
        if (Progress)
            Progress->setValue(r);
        // the blank row of an empty list is no passage
        if (!Grid_Logs->RowObject(r))
            continue;
        // Each field gets a value for each exported row, an empty one if need be, so the helper's
        // columns stay equally long. The second limit keeps the index within the columns the
        // helper has.
        for (size_t i = 0; i < columns.size() && int(i) < EI->Count(); ++i)
            EI->Cols(int(i)) << (columns[i] > 0 ? Grid_Logs->Cells(columns[i], r) : QString());
    }
}
