/*
 * Runs the page on which the operator edits, adds, deletes, copies and searches the listed panels
 * and sends commands to them. Grid_To_Device takes typed cells into the row's TDevice,
 * Store_Device writes that device through FDevices, and Refresh_Row and Show_Panel_Model bring
 * values back to the screen. A command works on a copy held by a TRun, and Apply_Result moves the
 * outcome into the listed device before the page stores and shows it. Form_Yerlestir loads the
 * devices that Form_Hazirla then puts in the grid. FTracking keeps programmatic changes of the
 * settings controls from counting as edits, and FDevices_Changed gathers changes until Form_Gizle
 * reports them.
 */
#include "app/TFormDevices.h"

#include "app/TFormDevicePassword.h"
#include "app/TFormMain.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TKeyFirstGrid.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "core/TModalRunner.h"
#include "core/TSearchFind.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "sync/TDeviceThreads.h"
#include "sync/TDeviceWait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

// These numbers follow the order of the column specs in Build, where column c is entry c - 1:
// colPort = 3 is the third spec, "Port". Moving a spec means renumbering here.
constexpr int colDeviceName = 1, colIP = 2, colPort = 3, colModel = 4, colReaders = 5, colDeviceRelays = 6, colVersion = 7,
              colRollback = 8, colStatus = 9;

// Status pictures of column 9, in the shared 16 x 16 list.
constexpr int picStatusOk = 19, picStatusFailed = 20;


// Panel runs call this with false before they start and with true when done. A path that leaves
// between the two has to switch the menus on again itself, as the cancelled password dialog does.
void Set_Menus(bool Enabled)
{
    if (MainClass)
        MainClass->Set_Menus_Enabled(Enabled);
}

} // namespace

// The devices an action sends to panels: each command runs on a stand-in copy owned
// here, so a command that ends after its action stopped waiting never writes into a
// device the operator deleted meanwhile; its results reach the listed device once.
struct TFormDevices::TRun
{
    // One device of a run: a result goes from Stand_In to Target once, and Applied records that. A
    // null Target means the result has nowhere to go and is dropped.
    struct TItem
    {
        // Held by pointer so the copy keeps its address when Items grows or moves its elements;
        // the worker's command holds that raw address.
        std::unique_ptr<TDevice> Stand_In;
        TDevice* Target = nullptr; // cleared when the device leaves the list
        bool Applied = false;
    };
    std::vector<TItem> Items;

    // Copies the listed device and returns the copy, which is what a command must be given. The
    // run owns the copy, so the run has to live as long as the command may use it.
    TDevice* Add(TDevice* Target)
    {
        TItem item;
        item.Stand_In = std::make_unique<TDevice>();
        {
            // The lock covers just the copying, so another holder of the same lock cannot change
            // the device halfway through. Apply_Result takes it too for the way back.
            std::lock_guard lock(Target->Run_State_Lock());
            item.Stand_In->Assign(*Target);
        }
        item.Target = Target;
        Items.push_back(std::move(item));
        return Items.back().Stand_In.get();
    }
    // Every command handed out has brought its results back (or its device is gone).
    bool All_Back() const
    {
        // An item without a Target counts as back. Otherwise a device deleted during a batch would
        // hold up the waiting until its time ran out. A run without items is complete at once.
        for (const TItem& i : Items)
            if (i.Target && !i.Applied)
                return false;
        return true;
    }
    // Matches by address, not by content, because the worker reports the same pointer Add
    // returned. The result points into Items and should not be kept across another Add.
    TItem* Find(const TDevice* Stand_In)
    {
        for (TItem& i : Items)
            if (i.Stand_In.get() == Stand_In)
                return &i;
        return nullptr;
    }
};

TFormDevices::TFormDevices(TDevicesMan& Devices, TFormMain* Main, QWidget* AOwner)
    : TBaseMenuForm(AOwner), FDevices(Devices), FMain(Main)
{
    setObjectName(QStringLiteral("FormDevices"));
    Build();
}

TFormDevices::~TFormDevices()
{
    // Commands still out keep their stand-ins; nothing of theirs reaches this page again.
    for (auto& w : FRuns)
        if (auto run = w.lock())
            for (auto& item : run->Items)
                item.Target = nullptr;
    // The list may have gone with the main window's page area, its results with it.
    if (FSearch_List)
        TMainClass::Clear_Objects(FSearch_List);
    Release_Panel();
}

// The position in the list equals the model code, as the loop runs from 0 up to and including
// Last_Model. The model editor of the grid is filled from it.
QStringList TFormDevices::Model_Texts()
{
    QStringList l;
    for (int code = 0; code <= TDevice::Last_Model; ++code)
        l << TDevice::Model_Name(uint8_t(code));
    return l;
}

// Gives five texts, for the codes 0 to 4, in code order, for the reader count editor.
QStringList TFormDevices::Reader_Count_Texts()
{
    QStringList l;
    for (int code = 0; code <= 4; ++code)
        l << TDevice::Reader_Count_Text(uint8_t(code));
    return l;
}

// Creates the widgets from top to bottom, then sets up the grid's columns, and connects the
// handlers last, so the handlers find the members they use already in place.
void TFormDevices::Build()
{
    QVBoxLayout* page = nullptr;
    QFrame* panel = Make_Page_Panel(0, page);
    Panel_Form = panel;
    page->setSpacing(0);

    page->addWidget(Title_Bar(panel, QStringLiteral("Cihaz Tanımları"), QStringLiteral("   Menü Penceresini Gizle   "),
                              Label_Title, Btn_Form_Hidden));

    // toolbar
    auto* bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("Panel_Tools"));
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    Btn_Save_Device = Speed_Button(bar, "Btn_Save_Device", QStringLiteral("   Değişiklikleri Kaydet   "),
                                   QStyle::SP_DialogSaveButton);
    Btn_Add_Device =
        Speed_Button(bar, "Btn_Add_Device", QStringLiteral("   Cihaz Ekle   "), QStyle::SP_FileDialogNewFolder);
    Btn_Del_Device =
        Speed_Button(bar, "Btn_Del_Device", QStringLiteral("   Seçili Cihazı Sil   "), QStyle::SP_TrashIcon);
    Btn_Send_Device =
        Speed_Button(bar, "Btn_Send_Device", QStringLiteral("   Seçili Cihaza Yaz   "), QStyle::SP_ArrowUp);
    Btn_Load_Device = Speed_Button(bar, "Btn_Load_Device", QStringLiteral("   Seçili Cihazın Verilerini Yükle   "),
                                   QStyle::SP_ArrowDown);
    Btn_Trigger_All_Relays =
        Speed_Button(bar, "Btn_Trigger_All_Relays", QStringLiteral("   Seçili Cihazın Tüm Rölelerini Aç   "),
                     QStyle::SP_MediaPlay);
    Btn_Devices_Detect = Speed_Button(bar, "Btn_Devices_Detect", QStringLiteral("   Tüm Cihazları Denetle   "),
                                      QStyle::SP_BrowserReload);
    Btn_All_Device_Password =
        Speed_Button(bar, "Btn_All_Device_Password", QStringLiteral("   Tüm Cihazların Kart Şifresini Ayarla   "),
                     QStyle::SP_MessageBoxWarning);
    // Nothing has been edited yet. Ctrl+S follows this state as well, because Form_KeyDown tests
    // whether the button is enabled.
    Btn_Save_Device->setEnabled(false);
    for (QToolButton* b : {Btn_Save_Device, Btn_Add_Device, Btn_Del_Device}) {
        tools->addWidget(b);
    }
    tools->addSpacing(12);
    for (QToolButton* b : {Btn_Send_Device, Btn_Load_Device, Btn_Trigger_All_Relays, Btn_Devices_Detect,
                           Btn_All_Device_Password})
        tools->addWidget(b);
    tools->addStretch();
    Edit_SearchBox = new TTarnSearchBox(bar);
    Edit_SearchBox->setObjectName(QStringLiteral("Edit_SearchBox"));
    Edit_SearchBox->SetSearchInterval(100);
    Edit_SearchBox->setFixedWidth(260);
    Edit_SearchBox->SearchPopup_Width = 420;
    Edit_SearchBox->SearchPopup_Height = 220;
    tools->addWidget(Edit_SearchBox);
    page->addWidget(bar);

    // search results
    Popup_Search = new TTarnPopupControl(panel);
    Popup_Search->setObjectName(QStringLiteral("Popup_Search"));
    auto* results = new QVBoxLayout(Popup_Search);
    results->setContentsMargins(1, 1, 1, 1);
    results->setSpacing(0);
    ListBox_Search = new QListWidget(Popup_Search);
    ListBox_Search->setObjectName(QStringLiteral("ListBox_Search"));
    // A second handle on the same list, which the destructor tests before it clears the stored
    // results.
    FSearch_List = ListBox_Search;
    // The search pads device names to 16 characters, so a fixed-width font lines up the "->" parts
    // of the hits below each other.
    QFont mono = ListBox_Search->font();
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    ListBox_Search->setFont(mono);
    Label_Finded_Count = new QLabel(Popup_Search);
    results->addWidget(ListBox_Search);
    results->addWidget(Label_Finded_Count);
    Popup_Search->hide();
    Edit_SearchBox->SetSearchDropDownMenu(Popup_Search);

    // grid and body
    Splitter1 = new QSplitter(Qt::Vertical, panel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel_Device_List = new QWidget(Splitter1);
    Panel_Device_List->setObjectName(QStringLiteral("Panel_Device_List"));
    // Lets eventFilter see when the upper pane changes size, so the grid's columns and an open
    // result list can follow.
    Panel_Device_List->installEventFilter(this);
    auto* listLayout = new QVBoxLayout(Panel_Device_List);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TKeyFirstGrid(Panel_Device_List);
    Grid_DeviceList = grid;
    // Mouse presses arrive at the viewport of a scrolling widget, not at the grid itself, so the
    // filter has to sit there to learn the clicked column.
    grid->viewport()->installEventFilter(this);
    Grid_DeviceList->setObjectName(QStringLiteral("Grid_DeviceList"));
    listLayout->addWidget(Grid_DeviceList);
    Panel_Device_Body = new QWidget(Splitter1);
    Panel_Device_Body->setObjectName(QStringLiteral("Panel_Device_Body"));
    Splitter1->addWidget(Panel_Device_List);
    Splitter1->addWidget(Panel_Device_Body);
    // The settings pane takes up twice the share of the list when the splitter is stretched: of
    // 300 extra pixels about 100 go to the list and 200 to the settings.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    page->addWidget(Splitter1, 1);

    TTarnGrid* g = Grid_DeviceList;
    // Row 0 holds the captions and row 1 is a blank row that stands there while no device is
    // listed. Device rows therefore count from 1.
    g->SetRowCount(2);
    g->Loaded();
    // The specs that end in true are the two counts, the version and the status. Grid_To_Device
    // reads none of these back from the cells; they show what the device itself holds.
    static const TTarnGrid::TColumnSpec cols[] = {
        {"Cihaz Adı", 150, cdtText, 30},
        {"Cihaz IP", 110, cdtText, 50},
        {"Port", 50, cdtNumber, 5},
        {"Cihaz Modeli", 150, cdtComboBox},
        {"Okuyucu|Sayısı", 90, cdtComboBox, 0, talLeftCenter, true},
        {"Röle|Sayısı", 70, cdtNumber, 2, talLeftCenter, true},
        {"Versiyon", 70, cdtText, 0, talLeftCenter, true},
        {"Geri Alınacak|Kayıt Sayısı", 110, cdtNumber, 7},
        {"Durum", 180, cdtText, 0, talLeftCenter, true},
    };
    g->AddCols(cols);
    // Keeps the text clear of the status picture drawn from x = 3: with a 16-pixel picture, which
    // ends at 19, the margin becomes 20.
    g->GridColumns()[colStatus].Properties.VisualProperties.MarginX =
        TFormResourcesImage::Shared().ImageList_Search_16x16.Width + 4;
    g->AddControls();
    // Limits typing to the size given in the column's spec, 30 characters for the name and 50 for
    // the address. A column whose control is not a line edit is passed over.
    for (int c : {colDeviceName, colIP})
        if (auto* edit = qobject_cast<QLineEdit*>(g->GridColumns()[c].Properties.CellProperties.Control()))
            edit->setMaxLength(cols[c - 1].Size);
    // Two lines of caption: the long titles break at the separator instead of being cut.
    g->GridCaptions().RowCaptions().SetSeperator(u'|');
    // Room for two caption lines and 8 pixels around them: a line height of 15 gives 38.
    g->GridCaptions().RowCaptions().SetHeight(2 * QFontMetrics(g->GridCaptions().RowCaptions().Font().ToQFont()).height() + 8);
    g->SetRowSelectColors(rscDefault);
    // Rows start read-only. Start_Cell_Editing opens them, and Save_Row or End_Editing closes them
    // again.
    g->Set_Editable(false, colDeviceName);
    g->setContextMenuPolicy(Qt::CustomContextMenu);

    // popup menu of the grid
    Popup_Device_List = new QMenu(g);
    MenuItem_Device_List_Copy = Popup_Device_List->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Device_List_Paste = Popup_Device_List->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    Popup_Device_List->addSeparator();
    MenuItem_Device_Delete = Popup_Device_List->addAction(QStringLiteral("Sil"));
    MenuItem_Device_Add = Popup_Device_List->addAction(QStringLiteral("Cihaz Ekle"));
    MenuItem_Device_List_Copy->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    MenuItem_Device_List_Paste->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Hidden until something has been copied. The Ctrl+V branch of the key handler uses this
    // visibility as its test for whether there is anything to paste.
    MenuItem_Device_List_Paste->setVisible(false);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Device_List->popup(Grid_DeviceList->mapToGlobal(P)); });
    connect(MenuItem_Device_List_Copy, &QAction::triggered, this, [this] { MenuItem_Device_List_CopyClick(); });
    connect(MenuItem_Device_List_Paste, &QAction::triggered, this, [this] { MenuItem_Device_List_PasteClick(); });
    connect(MenuItem_Device_Delete, &QAction::triggered, this, [this] { Btn_Del_DeviceClick(); });
    connect(MenuItem_Device_Add, &QAction::triggered, this, [this] { Btn_Add_DeviceClick(); });

    // handlers
    connect(Btn_Save_Device, &QToolButton::clicked, this, [this] { Btn_Save_DeviceClick(); });
    connect(Btn_Add_Device, &QToolButton::clicked, this, [this] { Btn_Add_DeviceClick(); });
    connect(Btn_Del_Device, &QToolButton::clicked, this, [this] { Btn_Del_DeviceClick(); });
    connect(Btn_Send_Device, &QToolButton::clicked, this, [this] { Btn_Send_DeviceClick(); });
    connect(Btn_Load_Device, &QToolButton::clicked, this, [this] { Btn_Load_DeviceClick(); });
    connect(Btn_Trigger_All_Relays, &QToolButton::clicked, this, [this] { Btn_Trigger_All_RelaysClick(); });
    connect(Btn_Devices_Detect, &QToolButton::clicked, this, [this] { Btn_Devices_DetectClick(); });
    connect(Btn_All_Device_Password, &QToolButton::clicked, this, [this] { Btn_All_Device_PasswordClick(); });
    connect(Btn_Form_Hidden, &QToolButton::clicked, this, [this] { Btn_Form_HiddenClick(); });

    grid->Before_Key_Down = [this](uint16_t& Key, TShiftState Shift) { Grid_DeviceListKeyDown(Key, Shift); };
    // A closed editor applies its row at once (the save button and Ctrl+S follow it), and
    // leaving the row applies it again.
    g->OnGridChanged = [this](QObject*, QWidget*, int, int Row, QString&) { Grid_To_Device(Row); };
    g->OnGridChangedApply = [this](QObject*, int Row) { Grid_To_Device(Row); };
    g->OnDblClick = [this](QObject*) { Grid_DeviceListDblClick(); };
    // The settings below are closed only while a cell editor is open.
    g->OnGridHideControl = [this](QObject*, QWidget*, int, int Row, bool, bool&) {
        if (Device_Of_Row(Row))
            Panel_Device_Body->setEnabled(true);
    };
    // Fills a list editor at the moment it opens. The model and the reader count are the two list
    // columns, so whatever is not the model gets the reader counts.
    g->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool&) {
        auto* box = qobject_cast<QComboBox*>(Control);
        if (!box || !Device_Of_Row(Row))
            return;
        const QStringList items = Col == colModel ? Model_Texts() : Reader_Count_Texts();
        // The same control may be opened again for another row, so old entries go first; without
        // this the choices would pile up.
        box->clear();
        box->addItems(items);
        // Makes the drop-down tall enough to show its choices without scrolling.
        box->setMaxVisibleItems(int(items.size()));
    };
    g->OnDrawCell = [this](QObject*, int Col, int Row, QRect Rect, TTarnGrid::TGridDrawState State) {
        // Device_Of_Row takes a row below 1 for the current row, so without the second test the
        // caption cell would get the picture of the selected device.
        if (Col != colStatus || Row < 1)
            return;
        const TDevice* d = Device_Of_Row(Row);
        // A status of 0 has no outcome to show, so the cell keeps its text without a picture.
        if (!d || d->Status == 0)
            return;
        // Statuses 1 and 15 count as good and any other non-zero value as failed: 15 draws picture
        // 19, while 2 draws picture 20.
        const bool ok = d->Status == 1 || d->Status == 15;
        const TImageList& pics = TFormResourcesImage::Shared().ImageList_Search_16x16;
        const int index = ok ? picStatusOk : picStatusFailed;
        // A picture list shorter than expected draws nothing instead of reading past its end. The
        // height formula centres the picture: a 24-pixel row and a 16-pixel picture leave 4 above
        // it.
        if (index < pics.Count())
            Grid_DeviceList->CellImageDraw(pics.Get(index), 3, (Rect.height() - pics.Height) / 2, Col, Row, Rect,
                                           State);
    };
    // Reporting the wheel as handled keeps the grid from acting on it, so turning the wheel does
    // not leave a row and thereby store it.
    g->OnMouseWheelDown = [](QObject*, TShiftState, QPoint, bool& Handled) { Handled = true; };
    g->OnMouseWheelUp = [](QObject*, TShiftState, QPoint, bool& Handled) { Handled = true; };
    Set_Grid_Events(true);

    Edit_SearchBox->OnInvokeSearch = [this](QObject*, const QString& Text) { Edit_SearchBoxInvokeSearch(Text); };
    // Shared by a cancelled search and a double click on a hit. A hidden or disabled grid is left
    // without the focus.
    auto to_grid = [this](QObject*) {
        if (Grid_DeviceList->isVisible() && Grid_DeviceList->isEnabled())
            Grid_DeviceList->setFocus();
    };
    Edit_SearchBox->OnSearchCancel = to_grid;
    connect(ListBox_Search, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ListBox_SearchClick(ListBox_Search->row(Item)); });
    connect(ListBox_Search, &QListWidget::itemDoubleClicked, this, [to_grid](QListWidgetItem*) { to_grid(nullptr); });
    ListBox_Search->installEventFilter(this);

    if (FMain) {
        // The main window may outlive the page: a gone page answers nothing.
        QPointer<TFormDevices> self(this);
        FMain->Links.Devices_Show_Current_State = [self] {
            if (self)
                self->Refresh_Row(self->Grid_DeviceList->Row());
        };
    }
}

// Attaches or detaches the handlers that store a row when it is left, for code that moves rows
// itself. This is a plain switch, not a counter: one call with true attaches them again however
// many calls with false came before.
void TFormDevices::Set_Grid_Events(bool Attach)
{
    // Remembered so that Form_Hazirla, which takes the select handler off by itself, can go back
    // to the state last asked for here.
    FGrid_Events = Attach;
    if (Attach) {
        Grid_DeviceList->OnGridSelectRow = [this](QObject*, int OldRow, int NewRow) {
            Grid_DeviceListGridSelectRow(OldRow, NewRow);
        };
        Grid_DeviceList->OnExit = [this](QObject*) { Grid_DeviceListExit(); };
    } else {
        Grid_DeviceList->OnGridSelectRow = nullptr;
        Grid_DeviceList->OnExit = nullptr;
    }
    if (Panel_Device.Set_Grid_Events)
        Panel_Device.Set_Grid_Events(Attach);
}

bool TFormDevices::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Panel_Device_List && Event->type() == QEvent::Resize)
        Panel_Device_ListResize();
    // The filter is already installed on the list pane before the grid exists, hence the null
    // test. The clicked column is noted before the grid handles the press, since the cursor may
    // end up on another column than the one pointed at.
    if (Grid_DeviceList && Watched == Grid_DeviceList->viewport() &&
        (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)) {
        const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
        FPointed_Col = Grid_DeviceList->MouseCoord(p.x(), p.y()).X;
    }
    // Return, Enter and Escape leave the result list for the grid. The key is swallowed even when
    // the grid cannot take the focus, so the list does not act on it as well.
    if (Watched == ListBox_Search && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (Grid_DeviceList->isVisible() && Grid_DeviceList->isEnabled())
                Grid_DeviceList->setFocus();
            return true;
        }
    }
    return TBaseMenuForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- page slots

void TFormDevices::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    TBaseMenuForm::Form_Yerlestir(AHost, std::move(AOnChange));
    // Off until Refresh_Row has shown a device. While the settings body is being placed, changes
    // of its controls must not be written into a row.
    FTracking = false;
    FDevices_Changed = false;
    // The list is loaded here, before Form_Hazirla fills the grid from it. A page just placed also
    // starts with nothing to report.
    FDevices.Load_Devices(nullptr, 0);
    if (Panel_Device.Embed_Body)
        Panel_Device.Embed_Body(Panel_Device_Body);
    // The synchronisation panel's side view stands at the right of the page.
    Popup_Search->MarginRight = 3 + (FMain && FMain->Panel_Right_Margin ? FMain->Panel_Right_Margin->width() : 0);
}

void TFormDevices::Form_Hazirla()
{
    // Filling the grid moves the current row. With the select handler off, no row is saved or
    // shown from a half-filled grid; the last line puts the handler back if it was attached.
    Grid_DeviceList->OnGridSelectRow = nullptr;
    FDevices.Fill_Control(Grid_DeviceList, nullptr);
    const int row = Grid_DeviceList->Row();
    // Does by hand what the detached handler would have done for the current row. Save_Row reads
    // -1 as the current row too, and stores nothing unless that device is marked changed.
    Grid_DeviceListGridSelectRow(-1, row);
    Update_Body_Visibility();
    Set_Grid_Events(FGrid_Events);
}

void TFormDevices::Form_Goster() { TBaseMenuForm::Form_Goster(); }

void TFormDevices::Form_Gizle()
{
    // Comes before the test of FDevices_Changed, because storing the open row can set that flag.
    Commit_Edits();
    TMainClass::Clear_Objects(ListBox_Search);
    if (FDevices_Changed) {
        // Cleared before the report goes out, so a report that leads back here does not send the
        // same change twice.
        FDevices_Changed = false;
        Degisiklik_Bildir(this, TFormMain::cfSyncDevices | TFormMain::cfDevices, nullptr);
    }
    TBaseMenuForm::Form_Gizle();
}

void TFormDevices::Form_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Ctrl+S does what the save button does. When the button is disabled or the page hidden, Key
    // is left as it is for others to handle.
    if (Key == 'S' && (Shift & ssCtrl) && Btn_Save_Device->isEnabled() && Panel_Form->isVisible()) {
        Key = 0;
        Btn_Save_DeviceClick();
    }
}

// ---------------------------------------------------------------- rows

TDevice* TFormDevices::Device_Of_Row(int Row) const
{
    // A row below 1 stands for the current row, which is why callers pass 0 for "the selected
    // device".
    if (Row < 1)
        Row = Grid_DeviceList->Row();
    // Device rows run from 1 to the number of devices. With an empty list the blank row 1 is above
    // the count of 0 and gives null, so callers need no separate test for an empty list.
    if (Row < 1 || Row > FDevices.Devices.Count() || Row >= Grid_DeviceList->RowCount())
        return nullptr;
    return Grid_DeviceList->RowObjectAs<TDevice>(Row);
}

// Looks the row up by pointer, since rows shift when devices are added or deleted. Gives -1 for
// null and for a device that is not in the grid.
int TFormDevices::Row_Of_Device(const TDevice* Device) const
{
    for (int r = 1; r < Grid_DeviceList->RowCount(); ++r)
        if (Device && Grid_DeviceList->RowObject(r) == Device)
            return r;
    return -1;
}

// Writes the cells of a row except the status, which Refresh_Row adds from Description. A newly
// added row therefore needs both calls.
void TFormDevices::Fill_Row(int Row, const TDevice& d)
{
    TTarnGrid* g = Grid_DeviceList;
    g->SetCells(colDeviceName, Row, d.Device_Name);
    g->SetCells(colIP, Row, d.IP_Addr);
    g->SetCells(colPort, Row, QString::number(d.Port));
    g->SetCells(colModel, Row, TDevice::Model_Name(d.Device_Model));
    g->SetCells(colReaders, Row, TDevice::Reader_Count_Text(d.FReader_Count));
    g->SetCells(colDeviceRelays, Row, QString::number(d.FRelay_Count));
    g->SetCells(colVersion, Row, d.Device_Version);
    g->SetCells(colRollback, Row, QString::number(d.Log_Rollback_Count));
}

// Brings the status cell and the settings below up to date from the device; the other cells of the
// row are not rewritten.
void TFormDevices::Refresh_Row(int Row)
{
    // Filling the controls makes them report changes. With tracking on, Edit_DeviceDataChanged
    // would pass these to Grid_To_Device and mark an untouched device as changed.
    FTracking = false;
    if (Row < 1)
        Row = Grid_DeviceList->Row();
    if (TDevice* d = Device_Of_Row(Row)) {
        Grid_DeviceList->SetCells(colStatus, Row, d->Description);
        if (Panel_Device.Device_To_Controls)
            Panel_Device.Device_To_Controls(d);
    }
    FTracking = true;
}

// Takes the row's editable cells and then the settings controls into the device. It marks the
// device changed without comparing, so calling it for an untouched row leads to a store.
void TFormDevices::Grid_To_Device(int Row)
{
    TDevice* d = Device_Of_Row(Row);
    if (!d)
        return;
    // Device_Of_Row has already read a row below 1 as the current one; the cell calls below need
    // the real number.
    if (Row < 1)
        Row = Grid_DeviceList->Row();
    TTarnGrid* g = Grid_DeviceList;
    d->Changed = true;
    d->Device_Name = g->Cells(colDeviceName, Row);
    const QString ip = g->Cells(colIP, Row);
    // Text that is not a number becomes 0, since toLongLong gives 0 when it fails. The rollback
    // count below behaves the same way.
    const int32_t port = int32_t(g->Cells(colPort, Row).toLongLong());
    // A new address or port sets FDevices_Changed already here, before the row is stored. Both
    // addresses pass through Bosluk_At for the comparison, while the typed text is what the device
    // keeps.
    if (tarnStr::Bosluk_At(ip) != tarnStr::Bosluk_At(d->IP_Addr) || port != d->Port)
        FDevices_Changed = true;
    d->IP_Addr = ip;
    d->Port = port;
    d->Log_Rollback_Count = g->Cells(colRollback, Row).toLongLong();
    // The version a row edit shows stays the stored one: only panel facts change it.
    const QString version = d->Device_Version;
    d->Set_Model(0, g->Cells(colModel, Row), false);
    if (d->Capacity.Device_Version == 0)
        d->Device_Version = version;
    // The counts can differ after Set_Model. If the model takes the readers from 1 to 4, the
    // settings are told to rebuild their reader part; with equal counts they keep it.
    const bool rebuild = d->FReader_Count != d->Last_Reader_Count || d->FRelay_Count != d->Last_Relay_Count;
    if (rebuild) {
        d->Last_Reader_Count = d->FReader_Count;
        d->Last_Relay_Count = d->FRelay_Count;
    }
    if (Panel_Device.Set_Rebuild_Readers)
        Panel_Device.Set_Rebuild_Readers(rebuild);
    // The counts are written from the device back to the cells, because the chosen model, not the
    // typed row, decides them.
    g->SetCells(colReaders, Row, TDevice::Reader_Count_Text(d->FReader_Count));
    g->SetCells(colDeviceRelays, Row, QString::number(d->FRelay_Count));
    // Runs after the model and the counts are set, so the values of the settings controls go into
    // a device that already has its new shape.
    if (Panel_Device.Controls_To_Device)
        Panel_Device.Controls_To_Device(d);
    Btn_Save_Device->setEnabled(d->Changed);
}

// Stores the row's device if it is marked changed and does nothing otherwise, so it can be called
// on leaving a row or pressing a button without extra tests.
void TFormDevices::Save_Row(int Row)
{
    TDevice* d = Device_Of_Row(Row);
    if (!d || !d->Changed)
        return;
    Store_Device(*d);
    Panel_Device_Body->setEnabled(true);
    Btn_Save_Device->setEnabled(d->Changed);
    // Brings the grid's editing state in line with the device: a row that could not be stored is
    // still changed and stays open for editing.
    if (d->Changed != Grid_DeviceList->Editable())
        Grid_DeviceList->Set_Editable(d->Changed, Grid_DeviceList->Col());
}

// A false result and a standard exception end the same way: Not_Stored keeps the device marked and
// the caller gets false. After a success the synchronisation is told, if it is linked.
bool TFormDevices::Store_Device(TDevice& Device)
{
    bool saved = false;
    try {
        saved = FDevices.Save_Device(Device);
    } catch (const std::exception&) {
    }
    if (!saved) {
        Not_Stored(Device);
        return false;
    }
    FDevices_Changed = true;
    if (FMain && FMain->Links.Sync_Device_Saved)
        FMain->Links.Sync_Device_Saved();
    return true;
}

void TFormDevices::Not_Stored(TDevice& Device)
{
    // the device keeps what was typed or read, still changed, for another try
    Device.Changed = true;
    // While FActions is above 0, the first failure sets FAction_Told and later ones stay silent,
    // so storing a row three times in one action gives one message. With FActions at 0 the flag
    // stays false and each failure is told.
    if (!FAction_Told) {
        FAction_Told = FActions > 0;
        tarnMesaj::Kaydedilemedi(this);
    }
}

// Closes the editors and stores the current row; actions call it before they use the device. The
// order matters: typed text first reaches the cell, then the device, then the store.
void TFormDevices::Commit_Edits()
{
    tarnEkran::Kum_Saati();
    TTarnGrid* g = Grid_DeviceList;
    if (g->CellEditing()) {
        g->HideColumnControl(g->Col(), g->Row());
        // Lets events queued by the closing editor run, so their changes are in place before
        // CellChanged is asked.
        QCoreApplication::processEvents();
    }
    if (Panel_Device.Commit_Edits) {
        Panel_Device.Commit_Edits();
        QCoreApplication::processEvents();
    }
    // An edit closed in place is applied here: the grid applies it only when the row is
    // left, and a button press leaves no row.
    if (g->CellChanged()) {
        // Reset before the row is applied, so the grid does not hold the same edit as pending a
        // second time.
        g->Set_Changed(false);
        Grid_To_Device(g->Row());
    }
    Save_Row(g->Row());
    tarnEkran::Normal_Imlec();
}

// Closes the editors and makes the row read-only, but unlike Commit_Edits it does not save the row
// itself.
void TFormDevices::End_Editing()
{
    TTarnGrid* g = Grid_DeviceList;
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());
    if (g->Editable())
        g->Set_Editable(false, g->Col());
    // The settings window's editors close too.
    if (Panel_Device.Commit_Edits)
        Panel_Device.Commit_Edits();
}

void TFormDevices::Update_Body_Visibility()
{
    const bool any = FDevices.Devices.Count() > 0;
    Panel_Device_Body->setEnabled(any);
    Panel_Device_Body->setVisible(any);
    // Handle 1 lies between the two panes. It goes with the settings pane, so an empty list shows
    // no stray splitter bar.
    Splitter1->handle(1)->setVisible(any);
}

void TFormDevices::Edit_DeviceDataChanged()
{
    // The settings controls report here. Changes made while Refresh_Row fills them are ignored, as
    // they come from the device and not from the operator.
    if (FTracking)
        Grid_To_Device(Grid_DeviceList->Row());
}

// ---------------------------------------------------------------- grid events

void TFormDevices::Grid_DeviceListGridSelectRow(int OldRow, int NewRow)
{
    // The row being left is stored before the new one is shown. Both numbers may be the same, as
    // after a deletion, when this method is called just to show the row again.
    Save_Row(OldRow);
    if (!Device_Of_Row(NewRow))
        return;
    Panel_Device_Body->show();
    End_Editing();
    // Another device may have other readers, so their part is to be rebuilt. The request has to
    // come before Refresh_Row, which fills the controls.
    if (Panel_Device.Set_Rebuild_Readers)
        Panel_Device.Set_Rebuild_Readers(true);
    Refresh_Row(NewRow);
    Panel_Device_Body->setEnabled(true);
}

void TFormDevices::Grid_DeviceListExit()
{
    const int row = Grid_DeviceList->Row();
    Save_Row(row);
    if (!Device_Of_Row(row))
        return;
    Panel_Device_Body->show();
    End_Editing();
    // The same device stays on show, so its reader part can be kept; only the values are filled in
    // again.
    if (Panel_Device.Set_Rebuild_Readers)
        Panel_Device.Set_Rebuild_Readers(false);
    Refresh_Row(row);
    Panel_Device_Body->setEnabled(true);
}

void TFormDevices::Start_Cell_Editing()
{
    TTarnGrid* g = Grid_DeviceList;
    // The cursor never stands on a column the row does not take back (the counts, the
    // version, the status); one the operator pointed at opens nothing, not its neighbour.
    if (FPointed_Col >= 0 && FPointed_Col < g->ColCount() && g->GridColumns()[FPointed_Col].Properties.VisualProperties.Jump)
        return;
    g->Set_Editable(true, g->Col());
    // Closed before the editor opens. OnGridHideControl opens the settings again when the editor
    // goes.
    Panel_Device_Body->setEnabled(false);
    g->ShowColumnControl();
    // A column without an editor (the reader count, the version, the status) opens none:
    // the settings below stay usable.
    if (!g->CellEditing())
        Panel_Device_Body->setEnabled(true);
}

void TFormDevices::Grid_DeviceListDblClick()
{
    // With no devices, only the blank row can have been clicked, and it must not accept text that
    // belongs to no device.
    if (FDevices.Devices.Count() == 0) {
        Grid_DeviceList->Set_Editable(false, Grid_DeviceList->Col());
        return;
    }
    Start_Cell_Editing();
}

// Setting Key to 0 marks it as used up. Return and F2 open the cell editor, and keys without a
// meaning here pass on unchanged.
void TFormDevices::Grid_DeviceListKeyDown(uint16_t& Key, TShiftState Shift)
{
    if ((Shift & ssCtrl) && Key == 'C') {
        Key = 0;
        MenuItem_Device_List_CopyClick();
        return;
    }
    if ((Shift & ssCtrl) && Key == 'V') {
        Key = 0;
        // The key is used up in either case; before the first copy, Ctrl+V simply does nothing.
        if (MenuItem_Device_List_Paste->isVisible())
            MenuItem_Device_List_PasteClick();
        return;
    }
    if (Key != VK_RETURN && Key != VK_F2) {
        // a key moves the cursor: the column it stands on is the one to edit again
        FPointed_Col = -1;
        return;
    }
    if (FDevices.Devices.Count() == 0) {
        Grid_DeviceList->Set_Editable(false, Grid_DeviceList->Col());
        Key = 0;
        return;
    }
    // With an editor already open the key is left alone, so the editor and the grid can handle it
    // themselves.
    if (!Grid_DeviceList->CellEditing()) {
        Key = 0;
        Start_Cell_Editing();
    }
}

void TFormDevices::Panel_Device_ListResize()
{
    // An open result list is opened again after the focus has moved and the waiting events have
    // run, when the page has its new size.
    if (Popup_Search->ShowPopup()) {
        Grid_DeviceList->setFocus();
        QCoreApplication::processEvents();
        Edit_SearchBox->Popup(true);
    }
    Grid_DeviceList->Apply_Resize(false);
}

// ---------------------------------------------------------------- editing buttons

void TFormDevices::Btn_Save_DeviceClick()
{
    // Lives to the end of the method, so that failed stores within one press are told to the
    // operator once.
    const TAction action(*this);
    Commit_Edits();
    Refresh_Row(Grid_DeviceList->Row());
}

void TFormDevices::Btn_Add_DeviceClick()
{
    tarnEkran::Kum_Saati();
    // The current edit is stored before the new row pushes the cursor off it.
    Commit_Edits();
    TTarnGrid* g = Grid_DeviceList;
    const bool empty = FDevices.Devices.Count() == 0;
    auto* d = new TDevice;
    int row;
    // The blank row of an empty list is cleared first, so the new device does not end up below it.
    if (empty) {
        FDevices.Devices.Add(d);
        g->Clear(false, 0);
        g->SetRowCount(2);
        row = g->AddRow(d, true);
    } else {
        // The new device goes in front of the current one. With the cursor on row 3 it takes row 3
        // and list index 2, and the former device of that row moves to row 4. List and grid must
        // shift together.
        row = std::max(g->Row(), 1);
        FDevices.Devices.Insert(int64_t(std::max(row - 1, 0)), d);
        g->InsertRow(row, d);
    }
    d->Changed = true;
    // Count already includes the new device: with two devices listed before, the name becomes
    // "Cihaz3".
    d->Device_Name = QStringLiteral("Cihaz") + QString::number(FDevices.Devices.Count());
    d->IP_Addr = QStringLiteral("0.0.0.0");
    d->Port = 5000;
    d->Device_Model = 3;
    d->Device_Version.clear();
    d->FReader_Count = 1;
    d->FRelay_Count = 2;
    // Equal to the counts just above, so the first Grid_To_Device asks for a rebuild only if the
    // model changes them.
    d->Last_Reader_Count = 1;
    d->Last_Relay_Count = 2;
    d->Device_Num = 1;
    d->Device_Id = tarnZaman::DateTimeToSecond(tarnZaman::Now(), true);
    // The cells of the new row are still empty here. With the handlers attached, moving to it
    // would save and show rows before Fill_Row has written anything.
    Set_Grid_Events(false);
    g->SetRow(row);
    Set_Grid_Events(true);
    Fill_Row(row, *d);
    Panel_Device_Body->show();
    Refresh_Row(row);
    Btn_Save_Device->setEnabled(true);
    FDevices_Changed = true;
    Update_Body_Visibility();
    g->setFocus();
    QCoreApplication::processEvents();
    tarnEkran::Normal_Imlec();
}

// Must run before the device is deleted: runs still under way then drop its results instead of
// writing into freed memory.
void TFormDevices::Forget_Device(TDevice* Device)
{
    for (auto& w : FRuns)
        if (auto run = w.lock())
            for (auto& item : run->Items)
                if (item.Target == Device)
                    item.Target = nullptr;
    // The list holds plain pointers. A device created later at the same address would otherwise
    // count as having its relays open.
    FRelays_Open.erase(std::remove(FRelays_Open.begin(), FRelays_Open.end(), Device), FRelays_Open.end());
}

// The passages of the device go with it: the question says how many.
QString TFormDevices::Delete_Question(const TDevice& Device)
{
    // A Code of 0 or less means the device was never stored, so there are no passages to count and
    // the short question is asked.
    const int64_t logs = Device.Code > 0 ? FDevices.Log_Count(Device.Code) : 0;
    if (logs <= 0)
        return QStringLiteral("Bu cihazı gerçekten silmek istiyor musunuz?");
    return u'"' + tarnStr::Trim(Device.Device_Name) + QStringLiteral("\" cihazı, %1 geçiş kaydıyla birlikte silinsin mi?").arg(logs);
}

void TFormDevices::Btn_Del_DeviceClick()
{
    // The window stays usable while a run lets the device go: a deletion under way is
    // not started again.
    if (FDeleting) {
        TMessageSink::Current().Beep(0);
        return;
    }
    if (!Device_Of_Row(0))
        return;
    // the row is stored before the question and again when it is shown after it
    const TAction action(*this);
    // Removing a row moves the selection. Without the handlers, that move cannot try to store the
    // device being deleted. They are attached again near the end.
    Set_Grid_Events(false);
    Commit_Edits();
    // Fetched after Commit_Edits, which lets waiting events run and so may find another device, or
    // none, on the current row.
    TDevice* d = Device_Of_Row(0);
    if (d && TMessageSink::Current().Message(this, Delete_Question(*d), QStringLiteral("Onay"),
                                             MB_YESNO | MB_ICONQUESTION) == IDYES) {
        tarnEkran::Kum_Saati();
        // A device never stored has no row to delete: it only leaves the list. A polling run
        // lets it go first, so nothing it reads comes in after its passages are gone.
        const int64_t code = d->Code;
        // Works with the code and not the pointer, because the device may leave the list before
        // the synchronisation gets to call it.
        const auto remove = [&] { return FDevices.Delete_Device(code); };
        bool deleted = code <= 0;
        if (!deleted) {
            FDeleting = true;
            Btn_Del_Device->setEnabled(false);
            try {
                deleted =
                    FMain && FMain->Links.Sync_Delete_Device ? FMain->Links.Sync_Delete_Device(code, remove) : remove();
            } catch (const std::exception&) {
                // held off by another writer past the wait, say: a failed deletion like any other
                deleted = false;
            } catch (...) {
                // Other exceptions pass on to the caller, but the flag and the button are reset
                // first, or no further deletion could be started.
                FDeleting = false;
                Btn_Del_Device->setEnabled(true);
                throw;
            }
            FDeleting = false;
            Btn_Del_Device->setEnabled(true);
            // the list may have changed while the run let the device go
            d = FDevices.Find_Device(code);
        }
        if (deleted && d) {
            // The order counts: the runs let go of the pointer, its index and row are looked up,
            // the grid row goes, and the list entry goes last. The pointer must not be used after
            // that. If the device was already gone from the list, d is null and this part is
            // skipped.
            Forget_Device(d);
            const int64_t index = FDevices.Devices.IndexOf(d);
            if (const int row = Row_Of_Device(d); row > 0)
                Grid_DeviceList->DeleteRow(row, false);
            if (index >= 0)
                FDevices.Devices.Delete(index);
            // Back to the caption row and one blank row, the state Build starts with and
            // Btn_Add_DeviceClick expects.
            if (FDevices.Devices.Count() == 0) {
                Grid_DeviceList->Clear(false, 0);
                Grid_DeviceList->SetRowCount(2);
            }
        } else if (!deleted) {
            TMessageSink::Current().Message(nullptr, QStringLiteral("Cihaz silinemedi!"), QStringLiteral("Uyarı"),
                                            MB_ICONWARNING);
        }
    }
    FDevices_Changed = true;
    tarnEkran::Normal_Imlec();
    Grid_DeviceList->setFocus();
    QCoreApplication::processEvents();
    Update_Body_Visibility();
    Set_Grid_Events(true);
    // The selection moved while the handlers were off, so the row now under the cursor is shown by
    // hand.
    if (FDevices.Devices.Count() > 0)
        Grid_DeviceListGridSelectRow(Grid_DeviceList->Row(), Grid_DeviceList->Row());
}

void TFormDevices::Btn_Form_HiddenClick()
{
    if (FMain)
        FMain->Ana_Menuyu_Goster();
    Degisiklik_Bildir(this, TFormMain::cfPageClosed, nullptr);
}

void TFormDevices::MenuItem_Device_List_CopyClick()
{
    if (TDevice* d = Device_Of_Row(0)) {
        FDevices.Copy_Man.Copy_Device_Info(*d);
        // From now on both the menu entry and Ctrl+V can paste.
        MenuItem_Device_List_Paste->setVisible(true);
    }
}

void TFormDevices::MenuItem_Device_List_PasteClick()
{
    TDevice* d = Device_Of_Row(0);
    if (!d)
        return;
    FDevices.Copy_Man.Paste_Device_Info(*d);
    // Shows the pasted settings before the device is marked changed; the store follows when the
    // row is saved or left.
    Refresh_Row(Grid_DeviceList->Row());
    d->Changed = true;
    Btn_Save_Device->setEnabled(true);
}

// ---------------------------------------------------------------- search

void TFormDevices::Edit_SearchBoxInvokeSearch(const QString& Text)
{
    // Drawing is held back until the hits are in, so the list does not repaint for each line.
    ListBox_Search->setUpdatesEnabled(false);
    TMainClass::Clear_Objects(ListBox_Search);
    // The typed text and the candidates go through the same Search_Text, so they are compared in
    // the same form. An empty wanted text is contained in any candidate and lists everything.
    const QString wanted = TMainClass::Search_Text(Text);
    // Each hit carries the device's index, counted from 0, and the reader's index, with -1 for a
    // hit that concerns the device as a whole. ListBox_SearchClick relies on both.
    auto add = [this, &wanted](const QString& Candidate, const QString& Item, int Device, int Reader) {
        if (TMainClass::Search_Text(Candidate).contains(wanted))
            TSearchFind::Add(ListBox_Search, Item, Device, Reader);
    };
    for (int i = 0; i < FDevices.Devices.Count(); ++i) {
        const TDevice& d = *FDevices.Devices[i];
        const QString name = tarnStr::Sola_Yanastir(d.Device_Name, 16, u' ');
        const TPanelDeviceInfo& info = d.Device_Info.Panel_Info;
        add(d.Device_Name, name, i, -1);
        add(d.IP_Addr, name + QStringLiteral("-> IP No (") + d.IP_Addr + u')', i, -1);
        const QString present = QString::number(info.Presentation_Card);
        add(present, name + QStringLiteral("-> Tanıtma Kartı (") + present + u')', i, -1);
        const QString deleting = QString::number(info.Deleting_Card);
        add(deleting, name + QStringLiteral("-> Silme Kartı (") + deleting + u')', i, -1);
        // The device's reader count and the readers actually held can differ; the smaller one
        // keeps the index in range. With 4 counted and 2 held, two are searched.
        const int readers = std::min<int>(d.Reader_Count(), int(info.Readers.Count()));
        for (int r = 0; r < readers; ++r) {
            const TPDeviceLib::TReader& reader = *info.Readers[r];
            const QString rn = reader.Name();
            add(rn, name + QStringLiteral("-> ") + rn, i, r);
            const std::pair<const char*, uint32_t> values[] = {
                {" Röle Süresi (", reader.Relay_Duration.Relay},
                {" Led Ok Süresi (", reader.Relay_Duration.Led_Ok},
                {" Okuma Aralığı (", reader.Card_Read_Rate},
                {" Tekrar Okuma Süresi (", reader.Repeated_Card_Duration},
            };
            for (const auto& [label, value] : values) {
                // Numbers are matched as text, so a search for 5 also finds 15 and 50.
                const QString v = QString::number(value);
                add(v, name + QStringLiteral("-> ") + rn + QString::fromUtf8(label) + v + u')', i, r);
            }
        }
    }
    ListBox_Search->setUpdatesEnabled(true);
    TSearchFind::Show_Count(ListBox_Search, Label_Finded_Count);
}

void TFormDevices::ListBox_SearchClick(int Index)
{
    const TSearchFind* hit = TSearchFind::Of(ListBox_Search, Index);
    // The list may have shrunk since the search. Index 4 belongs to row 5, so with five grid rows,
    // 0 to 4, the hit is ignored.
    if (!hit || hit->DeviceIndex + 1 >= Grid_DeviceList->RowCount())
        return;
    // Selecting the row comes first, because the select handler loads that device's settings;
    // Show_Page then turns to the reader within them.
    Grid_DeviceList->SetRow(hit->DeviceIndex + 1);
    if (Panel_Device.Show_Page)
        Panel_Device.Show_Page(hit->ReaderIndex);
}

// ---------------------------------------------------------------- panel actions

bool TFormDevices::Panel_Idle()
{
    // An unset callback counts as idle. When monitoring runs, the operator is told here, so
    // callers just return on false.
    const auto& working = TFormBackupDelete::Is_Working();
    if (working && working()) {
        TMessageSink::Current().Message(this,
                                        QStringLiteral("Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi "
                                                       "durdurunuz!"),
                                        QStringLiteral("Uyarı"), MB_ICONWARNING);
        return false;
    }
    return true;
}

// Copies a command's outcome into the listed device. Both Run_Single and the worker's callback may
// call it for one command: the first call copies and the second just returns the device. Null
// means the device has left the list.
TDevice* TFormDevices::Apply_Result(TRun& Run, TDevice* Stand_In)
{
    TRun::TItem* item = Run.Find(Stand_In);
    if (!item || !item->Target)
        return nullptr;
    if (!item->Applied) {
        item->Applied = true;
        TDevice& t = *item->Target;
        std::lock_guard lock(t.Run_State_Lock());
        // What the page and the synchronisation keep of the listed device stays.
        const int64_t code = t.Code, id = t.Id;
        const auto ring = t.Sync_Commands;
        const TRelayTriggers triggers = t.Relay_Triggers;
        const bool skip = t.Skip, done = t.Done;
        // Assign replaces the whole device, including the values read just above. They are put
        // back under the same lock, so another holder of it does not see the copy's versions.
        t.Assign(*Stand_In);
        t.Code = code;
        t.Id = id;
        t.Sync_Commands = ring;
        t.Relay_Triggers = triggers;
        t.Skip = skip;
        t.Done = done;
    }
    return item->Target;
}

TDeviceThread* TFormDevices::Make_Worker(const std::shared_ptr<TRun>& Run, std::function<void(TDevice*)> After)
{
    QPointer<TFormDevices> self(this);
    return DeviceThreads->Add_Thread(
        0, {},
        [Run, self, After](TDeviceThread*, TDevice* Device, int64_t, TDeviceThread::TDeviceCommandInfo* Command, bool,
                           bool&) {
            if (!self || !Command || !Command->Ended())
                return;
            TDevice* target = self->Apply_Result(*Run, Device);
            if (target && After)
                After(target);
        },
        {});
}

void TFormDevices::Run_Single(TDevice* Device, const TCommandCall& Call, std::function<void(TDevice*)> After,
                              const std::function<void()>& Then)
{
    Set_Menus(false);
    auto run = std::make_shared<TRun>();
    // Registered before the command goes out, so Forget_Device can reach the run if the device is
    // deleted meanwhile.
    Keep_Run(run);
    TDevice* s = run->Add(Device);
    TDeviceThread* w = Make_Worker(run, std::move(After));
    // If the command has already ended, its results are taken over here without relying on the
    // callback having run, so Then and Refresh_Row see the new values.
    if (Call(w->Commands(), s)->Ended())
        Apply_Result(*run, s);
    if (Then)
        Then();
    w->Finish();
    Set_Menus(true);
    Refresh_Row(Grid_DeviceList->Row());
}

void TFormDevices::Keep_Run(const std::shared_ptr<TRun>& Run)
{
    // Runs whose commands all came back are done with.
    FRuns.erase(std::remove_if(FRuns.begin(), FRuns.end(), [](const auto& w) { return w.expired(); }), FRuns.end());
    FRuns.push_back(Run);
}

void TFormDevices::Btn_Send_DeviceClick()
{
    if (!Panel_Idle() || !DeviceThreads)
        return;
    tarnEkran::Kum_Saati();
    // Typed values have to be in the device before Run_Single copies it; later edits would not
    // reach the panel.
    Commit_Edits();
    if (TDevice* d = Device_Of_Row(0)) {
        FDevices.Set_Reader_Work_Groups(*d);
        Run_Single(d, [](TDeviceCommandProccess& Q, TDevice* S) { return Q.Write_Settings(S, true); }, {});
    }
    tarnEkran::Normal_Imlec();
}

void TFormDevices::Btn_Load_DeviceClick()
{
    if (!Panel_Idle() || !DeviceThreads)
        return;
    tarnEkran::Kum_Saati();
    // the row is stored before the reading, after it and once more whatever the result
    const TAction action(*this);
    // Uses up any pending edit first, since the values read from the panel are about to replace
    // the device's settings.
    Btn_Save_DeviceClick();
    if (TDevice* d = Device_Of_Row(0)) {
        Run_Single(
            d, [](TDeviceCommandProccess& Q, TDevice* S) { return Q.Read_Settings(S, true); },
            [this](TDevice* Device) { Read_Settings_Finished(Device); },
            [this, d] {
                // whatever the result, the row is stored again
                if (Device_Of_Row(0) == d) {
                    // The device may have been deleted during the reading. The captured pointer is
                    // therefore only compared with the current row's device and used after they
                    // match.
                    d->Changed = true;
                    Btn_Save_Device->setEnabled(true);
                    Save_Row(Grid_DeviceList->Row());
                }
            });
    }
    tarnEkran::Normal_Imlec();
}

void TFormDevices::Read_Settings_Finished(TDevice* Device)
{
    // Marked first, so the device still counts as unsaved if storing it fails.
    Device->Changed = true;
    Store_Device(*Device);
    // the model the panel's facts gave: a later edit of the row must not take the old one back
    Show_Panel_Model(Device);
    // Writes the status text of the listed devices again, not just that of the one read.
    for (int r = 1; r < Grid_DeviceList->RowCount(); ++r)
        if (const TDevice* d = Device_Of_Row(r))
            Grid_DeviceList->SetCells(colStatus, r, d->Description);
}

bool TFormDevices::Relays_Open(const TDevice* Device) const
{
    // Tells what this page last asked of the panel, not a state read from it. The entry goes when
    // the device is forgotten.
    return std::find(FRelays_Open.begin(), FRelays_Open.end(), Device) != FRelays_Open.end();
}

void TFormDevices::Btn_Trigger_All_RelaysClick()
{
    if (!DeviceThreads || !Device_Of_Row(0))
        return;
    // Kept as a function because the synchronisation may be the one to call it. The selected
    // device is looked up inside, at the time it really runs.
    auto trigger = [this] {
        TDevice* d = Device_Of_Row(0);
        if (!d)
            return;
        // Each panel keeps its own state: the next press on this panel closes what it opened.
        const bool open = !Relays_Open(d);
        // The first press adds the device and sends open = true; the second finds it listed,
        // removes it and sends false.
        if (open)
            FRelays_Open.push_back(d);
        else
            FRelays_Open.erase(std::remove(FRelays_Open.begin(), FRelays_Open.end(), d), FRelays_Open.end());
        Run_Single(d, [open](TDeviceCommandProccess& Q, TDevice* S) { return Q.Trigger_All_Relays(S, open, true); },
                   {});
    };
    // Monitoring goes on as the operator sees it: the run gives the panel way for the
    // command and takes it up again after it, writes still owed to panels with it.
    if (FMain && FMain->Links.Sync_Without_Run) {
        FMain->Links.Sync_Without_Run(trigger);
        return;
    }
    // Without the link to the synchronisation there is nobody to make way for the command, so
    // running monitoring refuses it.
    if (const auto& working = TFormBackupDelete::Is_Working(); working && working()) {
        TMessageSink::Current().Message(this, QStringLiteral("İşlem yapabilmek için öncelikle monitörlemeyi durdurunuz!"),
                                        QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    trigger();
}

void TFormDevices::Btn_Devices_DetectClick()
{
    if (!Panel_Idle() || !DeviceThreads)
        return;
    // The menus and the grid's update are switched off here but switched on again at the end of
    // Run_Batch. A new return between the two would leave both off.
    Set_Menus(false);
    Grid_DeviceList->BeginUpdate(false);
    // Detection is the batch with an empty pack; the password button sends the dialog's pack the
    // same way.
    Run_Batch({});
}

void TFormDevices::Btn_All_Device_PasswordClick()
{
    if (!Panel_Idle() || !DeviceThreads || FDevices.Devices.Count() == 0)
        return;
    Set_Menus(false);
    Grid_DeviceList->BeginUpdate(false);
    TBytes pack;
    {
        TFormDevicePassword dialog(FMain ? static_cast<QWidget*>(FMain.data()) : this);
        dialog.setWindowModality(Qt::ApplicationModal);
        if (TModalRunner::Execute(dialog) != QDialog::Accepted) {
            // Run_Batch is not reached after a cancelled dialog, so this path undoes both steps
            // itself, in reverse order.
            Grid_DeviceList->EndUpdate(false);
            Set_Menus(true);
            return;
        }
        // Taken out before the block ends, because the dialog is destroyed there and is gone by
        // the time the batch starts.
        pack = dialog.Get_Pack();
    }
    Run_Batch(pack);
}

// Sends Initialize_Device to the listed devices in rounds of n, one command per worker, and waits
// after each round. With n = 4 and 10 devices, index 5 goes to worker 1, and the waits come after
// indexes 3, 7 and 9.
void TFormDevices::Run_Batch(const TBytes& Pack)
{
    const TAction action(*this);
    const int count = FDevices.Devices.Count();
    // No more workers than devices. With an empty list n is 0, and just the closing steps below
    // run.
    const int n = std::min(count, Max_Batch_Workers);
    if (n > 0) {
        auto run = std::make_shared<TRun>();
        run->Items.reserve(size_t(count));
        Keep_Run(run);
        TDeviceThreads::TThreads workers;
        for (int i = 0; i < n; ++i)
            workers.push_back(Make_Worker(run, [this](TDevice* Device) { Initialize_Finished(Device); }));
        // The count is asked again each time, since devices may leave the list between rounds and
        // an old index could then point past its end.
        for (int i = 0; i < count && i < FDevices.Devices.Count(); ++i) {
            TDevice* s = run->Add(FDevices.Devices[i]);
            workers[size_t(i % n)]->Commands().Initialize_Device(s, Pack, false);
            if ((i + 1) % n == 0 || i == count - 1) {
                // The workers are idle once their commands ended; their results reach the
                // page just after, within the same time.
                const int64_t until = tarnZaman::MonotonicMSec() + Batch_Wait;
                // Both waits share one limit. If Batch_Wait were 10000 ms and the workers took
                // 9200, the results would have 800 left; when the time is used up, max gives 0
                // instead of a negative wait.
                DeviceThreads->Wait_Threads(workers, Batch_Wait);
                TDeviceWait::Until([&run] { return run->All_Back(); },
                                   std::max<int64_t>(0, until - tarnZaman::MonotonicMSec()), 1);
                if (OnBatchWait)
                    OnBatchWait(i + 1);
            }
        }
        DeviceThreads->Finish_Threads(workers);
    }
    // Ends what the two calling button handlers began. The current row is refreshed after that, as
    // the settings below may show a device the batch has changed.
    Set_Menus(true);
    Grid_DeviceList->EndUpdate(false);
    Refresh_Row(Grid_DeviceList->Row());
    // a panel whose results were not stored is stored again when its row is saved or left
    if (const TDevice* d = Device_Of_Row(0))
        Btn_Save_Device->setEnabled(d->Changed);
}

void TFormDevices::Initialize_Finished(TDevice* Device)
{
    bool held = false;
    try {
        // The status is saved on its own first. If that throws, Store_Device is skipped and
        // Not_Stored leaves the device marked as changed.
        FDevices.Save_Status(*Device);
    } catch (const std::exception&) {
        held = true;
    }
    // Shown before the store is tried, so the operator sees what the panel answered even when it
    // cannot be stored.
    Show_Panel_Model(Device);
    // a table held past the wait is not waited for a second time for the same row
    if (held)
        Not_Stored(*Device);
    else
        Store_Device(*Device);
}

// Writes the cells that come from the panel's answer. The name, address, port and rollback count
// are left alone, so text the operator has typed there stays.
void TFormDevices::Show_Panel_Model(const TDevice* Device)
{
    const int row = Row_Of_Device(Device);
    // A device that is no longer in the grid gives -1 and is passed over.
    if (row <= 0)
        return;
    TTarnGrid* g = Grid_DeviceList;
    // During a batch the grid is already in an update, which Run_Batch has to end. An update is
    // opened and closed here only when none was under way.
    const bool bracket = !g->InUpdate();
    if (bracket)
        g->BeginUpdate(false);
    g->SetCells(colStatus, row, Device->Description);
    g->SetCells(colModel, row, TDevice::Model_Name(Device->Device_Model));
    g->SetCells(colReaders, row, TDevice::Reader_Count_Text(Device->FReader_Count));
    g->SetCells(colDeviceRelays, row, QString::number(Device->FRelay_Count));
    g->SetCells(colVersion, row, Device->Device_Version);
    if (bracket)
        g->EndUpdate(false);
}
