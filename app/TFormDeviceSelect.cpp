/*
 * Lets the user pick one reader from a grid of panels and a grid of the current panel's readers,
 * or through a search. Prepare_Readers has to run before the window is shown: it fills the panel
 * grid and sets the preselection that later steps compare with. Choosing a panel row leads through
 * Grid_DeviceListSelectRow to Fill_Readers, and Btn_OkClick copies the objects of the two current
 * rows into the result fields. Search hits hold list positions, which count on the panel grid
 * having the order of the device list.
 */
#include "app/TFormDeviceSelect.h"

#include "app/TPageParts.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "core/TSearchFind.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kReaderNameLength = 30;
constexpr int kSearchNameLength = 16;

QPushButton* SelectButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(QString::fromUtf8(Name));
    return b;
}

} // namespace

QPointer<TFormDeviceSelect>& TFormDeviceSelect::Form()
{
    static QPointer<TFormDeviceSelect> form;
    return form;
}

TFormDeviceSelect::TFormDeviceSelect(TMainClass& Main, QWidget* Parent)
    : TTarnDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FMain(Main)
{
    setObjectName(QStringLiteral("FormDeviceSelect"));
    setWindowTitle(QStringLiteral("Okuyucu Seçimi"));
    setFixedSize(624, 520);

    // search box and its results
    Edit_SearchBox = new TTarnSearchBox(this);
    Edit_SearchBox->setObjectName(QStringLiteral("Edit_SearchBox"));
    Edit_SearchBox->SetSearchInterval(100);
    Edit_SearchBox->SearchPopup_Width = 285;
    Edit_SearchBox->SearchPopup_Height = 400;
    Edit_SearchBox->setFixedWidth(285);
    TPageParts::Make_Search_Popup(this, Edit_SearchBox, IPopup_Search, ListBox_Search, Label_Finded_Count);

    // panels
    Grid_DeviceList = new TTarnGrid(this);
    Grid_DeviceList->setObjectName(QStringLiteral("Grid_DeviceList"));
    Grid_DeviceList->SetRowCount(2);
    Grid_DeviceList->GridCaptions().ColCaptions().SetWidth(12);
    Grid_DeviceList->Loaded();
    Grid_DeviceList->AddCol(true, QStringLiteral("Cihaz Adı"), 0xFFFFFF, 170, talLeftCenter, false, nullptr);
    Grid_DeviceList->AddCol(false, QStringLiteral("Cihaz IP"), 0xFFFFFF, 125, talLeftCenter, false, nullptr);
    Grid_DeviceList->SetOptions(Grid_DeviceList->Options() | TDrawGrid::goRowSelect);
    Grid_DeviceList->SetGridEditing(false);
    Grid_DeviceList->SetRowSelectColors(rscListView);

    // readers of the current panel
    Grid_Readers = new TTarnGrid(this);
    Grid_Readers->setObjectName(QStringLiteral("Grid_Readers"));
    Grid_Readers->SetRowCount(2);
    Grid_Readers->GridCaptions().ColCaptions().SetWidth(34);
    Grid_Readers->Loaded();
    Grid_Readers->AddCol(true, QStringLiteral("Okuyucular"), 0xFFFFFF, 205, talLeftCenter, false, nullptr);
    auto& cell = Grid_Readers->GridColumns()[1].Properties.CellProperties;
    cell.SetDataType(cdtText);
    cell.SetInputSize(kReaderNameLength);
    Grid_Readers->AddControls();
    Grid_Readers->SetRowSelectColors(rscListView);

    Btn_No = SelectButton(this, "Btn_No", QStringLiteral("Okuyucu İptal"));
    Btn_Ok = SelectButton(this, "Btn_Ok", QStringLiteral("Seç"));
    Btn_Cancel = SelectButton(this, "Btn_Cancel", QStringLiteral("İptal"));
    // Enter confirms through the check of "Seç", never past it
    Btn_Ok->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(Edit_SearchBox);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Btn_No);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(Grid_Readers, 1);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(Grid_DeviceList, 1);
    body->addLayout(right);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(top);
    page->addLayout(body, 1);
    // Room for both columns, the frame on either side and 20 pixels to spare: column widths of 34
    // and 205 with a frame of 1 give 261.
    Grid_Readers->setFixedWidth(Grid_Readers->ColWidths(0) + Grid_Readers->ColWidths(1) +
                                2 * Grid_Readers->frameWidth() + 20);

    // No is 2, apart from Rejected (0) and Accepted (1), so the caller can tell removing the
    // reader from cancelling.
    connect(Btn_No, &QPushButton::clicked, this, [this] { done(No); });
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(Rejected); });

    Grid_Readers->OnGridChanged = [this](QObject*, QWidget*, int, int Row, QString& Value) {
        Grid_ReadersChanged(Row, Value);
    };
    Edit_SearchBox->OnInvokeSearch = [this](QObject*, const QString& Text) { Edit_SearchBoxInvokeSearch(Text); };
    Edit_SearchBox->OnSearchCancel = [this](QObject*) { Focus_Device_Grid(); };
    connect(ListBox_Search, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ListBox_SearchClick(ListBox_Search->row(Item)); });
    connect(ListBox_Search, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Focus_Device_Grid(); });
    Set_Grid_Events(true);
}

// The hit objects attached to the list are released here, while the list box still exists; child
// widgets are deleted later, in the base destructor.
TFormDeviceSelect::~TFormDeviceSelect()
{
    TMainClass::Clear_Objects(ListBox_Search);
}

// While detached, moving the panel grid's row in code does not refill the reader grid.
void TFormDeviceSelect::Set_Grid_Events(bool Attach)
{
    if (Attach)
        Grid_DeviceList->OnGridSelectRow = [this](QObject*, int, int NowRow) { Grid_DeviceListSelectRow(NowRow); };
    else
        Grid_DeviceList->OnGridSelectRow = nullptr;
}

void TFormDeviceSelect::Clear_Result()
{
    Device_Code = 0;
    Reader_Num = 0;
    Reader_Count = 0;
    Relay_Count = 0;
    Device_IP.clear();
    Device_Name.clear();
    Reader_Name.clear();
}

// The smaller of the two counts keeps reader numbers inside both: a count of 4 with 2 stored
// entries gives 2, so callers loop over 1 and 2.
int TFormDeviceSelect::Readers_Of(const TDevice& Device)
{
    return std::min<int>(Device.Reader_Count(), int(Device.Device_Info.Panel_Info.Readers.Count()));
}

// Reader numbers repeat from panel to panel, so the door is looked up by number and panel code
// together.
bool TFormDeviceSelect::Is_Bound(const TDevice& Device, int32_t Number) const
{
    return FMain.Doors().Find_Reader_Door(Number, Device.Code) != nullptr;
}

// Rebuilds the reader grid for Device, or empties it when Device is null. Exempt is a reader
// number from 1, or 0 for none; that reader is listed even when bound and becomes the current row.
// With readers 1 to 4, 2 and 3 bound and Exempt 3, the grid lists 1, 3 and 4 with 3 current.
void TFormDeviceSelect::Fill_Readers(TDevice* Device, int32_t Exempt)
{
    TTarnGrid* g = Grid_Readers;
    // a name being typed belongs to the reader it was opened on
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());
    g->BeginUpdate(true);
    g->Clear(false, 0);
    g->SetRowCount(2);
    QStringList& captions = g->GridCaptions().ColCaptions().Captions();
    captions = {QString()};
    int current = g->FirstDataRow();
    if (Device) {
        const TPDeviceLib::TReaders& readers = Device->Device_Info.Panel_Info.Readers;
        for (int n = 1; n <= Readers_Of(*Device); ++n) {
            const bool exempt = Exempt >= 1 && Exempt == n;
            if (!exempt && Is_Bound(*Device, n))
                continue;
            TPDeviceLib::TReader* reader = readers.Reader(n);
            const int row = g->AddRow(reader, true);
            g->SetCells(1, row, reader->Name());
            // Captions are indexed by grid row, so the list is padded up to this row first. The
            // caption is the reader's number, not the row's: with reader 1 bound, the first reader
            // row shows 2.
            while (captions.size() <= row)
                captions.append(QString());
            captions[row] = QString::number(n);
            if (exempt)
                current = row;
        }
    }
    g->SetRow(current);
    g->EndUpdate(true);
}

// Both values must be positive to count as a preselection; otherwise both are taken as 0.
void TFormDeviceSelect::Prepare_Readers(int32_t Door_Reader_Num, int64_t Door_Device_Code)
{
    // The loop below moves the row and fills the readers itself, so the row event must not do so
    // as well.
    Set_Grid_Events(false);
    TDevicesMan& man = FMain.Devices();
    man.Fill_Control(Grid_DeviceList, nullptr);
    const bool preselected = Door_Device_Code > 0 && Door_Reader_Num >= 1;
    Clear_Result();
    Device_Code = FPre_Device_Code = preselected ? Door_Device_Code : 0;
    Reader_Num = FPre_Reader_Num = preselected ? Door_Reader_Num : 0;
    // a panel that is not listed (any more) shows no readers
    Fill_Readers(nullptr, 0);
    // Without a preselection this stops at the first panel that lists a reader: if panel 0 is
    // fully bound and panel 1 is not, row 2 stays current. If all are fully bound, the last one
    // stays current with no readers. With a preselection the other panels are skipped.
    for (int i = 0; i < man.Devices.Count(); ++i) {
        TDevice* d = man.Devices[i];
        if (FPre_Device_Code > 0 && d->Code != FPre_Device_Code)
            continue;
        Reader_Count = d->Reader_Count();
        Relay_Count = d->Relay_Count();
        Grid_DeviceList->SetRow(i + 1);
        Fill_Readers(d, FPre_Reader_Num);
        if (Grid_Readers->RowObject(Grid_Readers->FirstDataRow()))
            break;
    }
    Set_Grid_Events(true);
}

// Reads the panel grid, so it answers for the panels of the last Prepare_Readers. It makes no
// exception for the door's own reader.
bool TFormDeviceSelect::Has_Free_Reader() const
{
    for (int r = Grid_DeviceList->FirstDataRow(); r < Grid_DeviceList->RowCount(); ++r) {
        const auto* d = Grid_DeviceList->RowObjectAs<TDevice>(r);
        if (!d)
            continue;
        for (int n = 1; n <= Readers_Of(*d); ++n)
            if (!Is_Bound(*d, n))
                return true;
    }
    return false;
}

TDevice* TFormDeviceSelect::Current_Device() const
{
    return Grid_DeviceList->Row() >= Grid_DeviceList->FirstDataRow()
               ? Grid_DeviceList->RowObjectAs<TDevice>(Grid_DeviceList->Row())
               : nullptr;
}

TPDeviceLib::TReader* TFormDeviceSelect::Current_Reader() const
{
    return Grid_Readers->Row() >= Grid_Readers->FirstDataRow()
               ? Grid_Readers->RowObjectAs<TPDeviceLib::TReader>(Grid_Readers->Row())
               : nullptr;
}

void TFormDeviceSelect::Grid_DeviceListSelectRow(int Row)
{
    auto* d = Row >= Grid_DeviceList->FirstDataRow() ? Grid_DeviceList->RowObjectAs<TDevice>(Row) : nullptr;
    // The preselected number is exempt only on its own panel. For a door on reader 2 of panel code
    // 7, code 7 passes 2 and code 9 passes 0, since reader 2 there is another reader.
    Fill_Readers(d, d && d->Code == FPre_Device_Code ? FPre_Reader_Num : 0);
}

void TFormDeviceSelect::Grid_ReadersChanged(int Row, QString& Value)
{
    TDevice* d = Current_Device();
    auto* reader = Row >= Grid_Readers->FirstDataRow() ? Grid_Readers->RowObjectAs<TPDeviceLib::TReader>(Row) : nullptr;
    if (!d || !reader)
        return;
    const QString old = reader->Name();
    // The name goes into the panel's own data first, because Save_Device is given the whole panel;
    // old is kept to undo it.
    reader->Set_Reader_Name(Value);
    bool stored = false;
    // An exception counts as a failed save, so the undo below runs for it too.
    try {
        stored = FMain.Devices().Save_Device(*d);
    } catch (const std::exception&) {
    }
    if (stored) {
        Reader_Names_Changed = true;
        return;
    }
    // the rename is stored at once, with no later save to retry it: show the stored name
    reader->Set_Reader_Name(old);
    Value = old;
    tarnMesaj::Kaydedilemedi(this);
}

void TFormDeviceSelect::Btn_OkClick()
{
    TDevice* d = Current_Device();
    TPDeviceLib::TReader* reader = Current_Reader();
    if (!d || !reader) {
        // the door's own reader stays the preselection while the dialog is open
        Clear_Result();
        Device_Code = FPre_Device_Code;
        Reader_Num = FPre_Reader_Num;
        tarnMesaj::Mesaj(this,
                         QStringLiteral("Lütfen, geçerli bir okuyucu seçiniz.") + u'\n' +
                             QStringLiteral("Kapıdaki okuyucuyu silmek istiyorsanız \"Okuyucu İptal\" butonuna basınız."),
                         QString(), MB_ICONWARNING);
        return;
    }
    Device_Code = d->Code;
    Reader_Num = reader->Reader_Num;
    Reader_Count = d->Reader_Count();
    Relay_Count = d->Relay_Count();
    Device_IP = d->IP_Addr;
    Device_Name = d->Device_Name;
    Reader_Name = reader->Name();
    done(Accepted);
}

void TFormDeviceSelect::done(int Result)
{
    if (Grid_Readers->CellEditing()) {
        Grid_Readers->HideColumnControl(Grid_Readers->Col(), Grid_Readers->Row());
        return;
    }
    // The window is reused, so the search list and box are reset for the next opening. The result
    // fields are not touched here and can still be read by the caller.
    TTarnDialog::done(Result);
    TMainClass::Clear_Objects(ListBox_Search);
    Edit_SearchBox->Popup(true);
    Edit_SearchBox->setText(Edit_SearchBox->SearchText);
    Edit_SearchBox->Apply_Settings();
}

void TFormDeviceSelect::showEvent(QShowEvent* Event)
{
    TTarnDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // Reset at each show, so the caller has to read the flag before showing the dialog again.
    Reader_Names_Changed = false;
    if (Grid_Readers->isVisible() && Grid_Readers->isEnabled())
        Grid_Readers->setFocus();
}

void TFormDeviceSelect::Focus_Device_Grid()
{
    if (Grid_DeviceList->isVisible() && Grid_DeviceList->isEnabled())
        Grid_DeviceList->setFocus();
}

// The window sees every key first (its base filters the application), the result list too.
bool TFormDeviceSelect::eventFilter(QObject* Watched, QEvent* Event)
{
    // Taking these keys here keeps Enter from reaching the default button and Escape from closing
    // the dialog while the user is in the result list.
    if (Watched == ListBox_Search && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            Focus_Device_Grid();
            return true;
        }
    }
    return TTarnDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- search

void TFormDeviceSelect::Edit_SearchBoxInvokeSearch(const QString& Text)
{
    ListBox_Search->setUpdatesEnabled(false);
    TMainClass::Clear_Objects(ListBox_Search);
    const QString wanted = TMainClass::Search_Text(Text);
    // Field is what gets matched and Line is what gets shown. The empty test is needed because
    // contains is true for an empty string, which would list everything. Device and Reader are
    // positions from 0, with Reader -1 for the panel itself.
    auto add = [this, &wanted](const QString& Field, const QString& Line, int Device, int Reader) {
        if (!wanted.isEmpty() && TMainClass::Search_Text(Field).contains(wanted))
            TSearchFind::Add(ListBox_Search, Line, Device, Reader);
    };
    const TDeviceList& devices = FMain.Devices().Devices;
    for (int i = 0; i < devices.Count(); ++i) {
        const TDevice& d = *devices[i];
        const QString name = tarnStr::Sola_Yanastir(d.Device_Name, kSearchNameLength, u' ');
        add(d.Device_Name, name, i, -1);
        add(d.IP_Addr, name + QStringLiteral("-> IP No (") + d.IP_Addr + u')', i, -1);
        const TPDeviceLib::TReaders& readers = d.Device_Info.Panel_Info.Readers;
        for (int n = 1; n <= Readers_Of(d); ++n) {
            // Same rule as in Fill_Readers: a bound reader is offered only when it is the door's
            // own.
            const bool own = d.Code == FPre_Device_Code && n == FPre_Reader_Num;
            if (!own && Is_Bound(d, n))
                continue;
            const QString rn = readers.Reader(n)->Name();
            add(rn, name + QStringLiteral("-> ") + rn, i, n - 1);
        }
    }
    ListBox_Search->setUpdatesEnabled(true);
    TSearchFind::Show_Count(ListBox_Search, Label_Finded_Count);
    Edit_SearchBox->Popup(false);
}

// Hits count from 0 while panel rows and reader numbers start at 1: device 1 with reader 2 selects
// row 2 and reader number 3. A position past the last grid row is ignored.
void TFormDeviceSelect::ListBox_SearchClick(int Index)
{
    const TSearchFind* hit = TSearchFind::Of(ListBox_Search, Index);
    if (!hit || hit->DeviceIndex + 1 >= Grid_DeviceList->RowCount())
        return;
    Grid_DeviceList->SetRow(hit->DeviceIndex + 1);
    // Comes after SetRow, whose row event fills the readers with the preselection as exempt.
    // Passing the hit as Exempt makes its reader the current row.
    if (hit->ReaderIndex >= 0)
        Fill_Readers(Grid_DeviceList->RowObjectAs<TDevice>(hit->DeviceIndex + 1), hit->ReaderIndex + 1);
}
