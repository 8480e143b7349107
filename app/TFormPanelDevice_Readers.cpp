// The readers page of the panel settings window: the reader list, the four pages of the
// selected reader's settings, copy and paste of a reader and of its sensors, the relay
// names dialog and the jumps between a reader and its door.
#include "app/TFormPanelDevice.h"

#include "app/TFormDevices.h"
#include "app/TFormMain.h"
#include "app/TFormPanelEditRelayNames.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TKeyFirstGrid.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoHexEdit.h"
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "platform/TKeyAdapter.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using TReader = TPDeviceLib::TReader;

namespace {

// Column 1 is the only column added to Grid_Readers; column 0 is the caption column.
// Readers_Rebuild fills it with the reader names and Readers_Controls_To_Device reads them back
// from it.
constexpr int colReaderName = 1;
// Columns of Grid_Reader_Sensors, in the order of the sensorCols table in Create_Readers_Page.
// Showing and storing a sensor both address the cells by these numbers, so a column moved in that
// table has to move here too. The first one is also 1, like colReaderName, but belongs to the
// other grid.
constexpr int colReaderContact = 1, colLog = 2, colReaderTask = 3;

// A pick list of the sensor grid filled by the settings model.
class TComboItems : public TPanelDeviceInfo::TTextItems
{
public:
    // Keeps a reference to the box, so an instance must not outlive it;
    // Grid_Reader_SensorsGridShowControl makes one on the stack for a single fill.
    explicit TComboItems(QComboBox& ABox) : FBox(ABox) {}
    void Clear() override { FBox.clear(); }
    // The number travels as the item's user data. The sensor grid is stored from its cell texts,
    // so the text is what decides the task when the row is written back.
    void AddObject(const QString& S, int Object) override { FBox.addItem(S, Object); }

private:
    QComboBox& FBox;
};

// Maps a row of Grid_Reader_Sensors to the sensor it edits, by reference, so that writing through
// the result changes the reader itself. Rows 1 and 2 give Sensor1 and Sensor2; whatever else comes
// in gives SensorE, so callers have to keep Row within 1 to 3.
TReader::TReaderSensor& Sensor_Of_Row(TReader& Reader, int Row)
{
    return Row == 1 ? Reader.Sensors.Sensor1 : Row == 2 ? Reader.Sensors.Sensor2 : Reader.Sensors.SensorE;
}

// Builds a number edit limited to Min..Max that starts at Min. The width is measured from the
// edit's own font as Length + 2 zeros plus 12 pixels: a six-digit field gets room for eight
// digits.
TNumberEdit* Reader_Number_Edit(QWidget* Parent, const char* Name, int64_t Min, int64_t Max, int Length)
{
    auto* e = new TNumberEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->Value_Limit().SetMaxValue(Max);
    e->Value_Limit().SetMinValue(Min);
    e->setMaxLength(Length);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(Length + 2, u'0')) + 12);
    e->SetValue(Min);
    return e;
}

QCheckBox* Reader_Check_Box(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

// The item order matters to callers, because the index chosen here is stored as the number of an
// enum value. One visible row more than there are items lets the whole list open without
// scrolling.
TMyComboBox* Combo_Box(QWidget* Parent, const char* Name, const QStringList& Items)
{
    auto* c = new TMyComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    c->addItems(Items);
    c->setMaxVisibleItems(int(Items.size()) + 1);
    return c;
}

// The station's main window.
TFormMain* Main_Form() { return MainClass ? dynamic_cast<TFormMain*>(MainClass->Main_Form()) : nullptr; }

} // namespace

// Controls of one reader field each: number edits, item lists and check boxes.
struct TFormPanelDevice::TReaderBindings
{
    // Get and Set carry int64_t so that one edit type can serve fields of different widths; the
    // narrowing to the field's own type is done in each Set.
    struct TNumber
    {
        TNumberEdit* Edit;
        std::function<int64_t(const TReader&)> Get;
        std::function<void(TReader&, int64_t)> Set;
    };
    // Get and Set exchange the index of the chosen item, which is the numeric value of the field's
    // enum. Inserting or reordering texts in a box therefore changes what the stored numbers mean.
    struct TItems
    {
        QComboBox* Box;
        std::function<int(const TReader&)> Get;
        std::function<void(TReader&, int)> Set;
    };
    // One accessor that returns a reference is enough for both directions: Reader_To_Controls
    // reads through it and Readers_Controls_To_Device assigns through it. It works for real bool
    // members only.
    struct TCheck
    {
        QCheckBox* Box;
        std::function<bool&(TReader&)> Field;
    };
    std::vector<TNumber> Numbers;
    std::vector<TItems> Items;
    std::vector<TCheck> Checks;
    // These boxes are in Checks as well, which shows and stores them. The second list lets
    // Check_WF_AllClick reach the formats without touching Check_Card_Invert_Bits, which lives in
    // the same Wiegand_Invert structure.
    std::vector<QCheckBox*> Formats; // the eleven Wiegand formats
};

// The header only declares TReaderBindings, so other source files can't delete one. This deleter
// is defined where the type is complete, which lets the unique_ptr member be destroyed from a file
// that doesn't know the structure.
void TFormPanelDevice::TReaderBindings_Free::operator()(TReaderBindings* Bindings) const { delete Bindings; }

// ---------------------------------------------------------------- building

void TFormPanelDevice::Create_Readers_Page()
{
    // The binding tables are filled while the controls are built, and the change handlers are
    // connected at the very end from the same tables. The starting values set on the way, such as
    // the password mode or the card mask, thus never reach the device as edits.
    FReader_Bindings.reset(new TReaderBindings);
    TReaderBindings& b = *FReader_Bindings;
    QWidget* page = TabSheet_Readers;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(4, 4, 4, 4);

    // reader list
    auto* readers = new TKeyFirstGrid(page);
    // The field has the general grid type, while the local variable keeps the derived type that is
    // needed further down to set Before_Key_Down.
    Grid_Readers = readers;
    Grid_Readers->setObjectName(QStringLiteral("Grid_Readers"));
    TTarnGrid* g = Grid_Readers;
    g->SetRowCount(2);
    g->GridCaptions().ColCaptions().SetWidth(28);
    g->Loaded();
    g->AddCol(true, QStringLiteral("Okuyucular"), 0xFFFFFF, 180, talLeftCenter, false, nullptr);
    g->GridColumns()[colReaderName].Properties.CellProperties.SetDataType(cdtText);
    g->GridColumns()[colReaderName].Properties.CellProperties.SetInputSize(30);
    g->AddControls();
    g->SetRowSelectColors(rscDefault);
    // Names are locked by default. Grid_ReadersDblClick unlocks the column for one edit, and
    // applying the edit, selecting a row or leaving the grid locks it again.
    g->Set_Editable(false, colReaderName);
    // 28 and 180 repeat the caption width and the column width given above; a change to either has
    // to be made here as well.
    g->setFixedWidth(28 + 180 + 2 * g->frameWidth() + 4);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    pageRow->addWidget(g);

    Popup_Readers = new QMenu(g);
    MenuItem_Readers_Copy = Popup_Readers->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Readers_Paste = Popup_Readers->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    Popup_Readers->addSeparator();
    MenuItem_Go_To_Door = Popup_Readers->addAction(QStringLiteral("Kapıya Git"));
    // Paste stays hidden until something has been copied. Its visibility doubles as the flag that
    // Readers_Copy_Paste_Keys checks before it lets Ctrl+V through.
    MenuItem_Readers_Paste->setVisible(false);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Readers->popup(Grid_Readers->mapToGlobal(P)); });
    connect(MenuItem_Readers_Copy, &QAction::triggered, this, [this] { MenuItem_Readers_CopyClick(); });
    connect(MenuItem_Readers_Paste, &QAction::triggered, this, [this] { MenuItem_Readers_PasteClick(); });
    connect(MenuItem_Go_To_Door, &QAction::triggered, this, [this] { MenuItem_Go_To_DoorClick(); });

    // Key is passed by reference so that the handler can set it to 0 and keep the grid from acting
    // on a key it has used.
    readers->Before_Key_Down = [this](uint16_t& Key, TShiftState Shift) { Grid_ReadersKeyDown(Key, Shift); };
    g->OnDblClick = [this](QObject*) { Grid_ReadersDblClick(); };
    g->OnGridChanged = [this](QObject*, QWidget*, int, int, QString&) { Grid_ReadersGridChanged(); };
    // Ends the unlocking done by Grid_ReadersDblClick once the new name is applied, so the next
    // name needs its own double click, Enter or F2.
    g->OnGridChangedApply = [this](QObject*, int) { Grid_Readers->Set_Editable(false, Grid_Readers->Col()); };
    // Both wheel hooks report the step as handled and move nothing. A moved row would load another
    // reader into the pages beside the list.
    g->OnMouseWheelDown = [](QObject*, TShiftState, QPoint, bool& Handled) { Handled = true; };
    g->OnMouseWheelUp = [](QObject*, TShiftState, QPoint, bool& Handled) { Handled = true; };
    Readers_Set_Grid_Events(true);

    PageControl_Reader = new QTabWidget(page);
    PageControl_Reader->setObjectName(QStringLiteral("PageControl_Reader"));
    pageRow->addWidget(PageControl_Reader, 1);
    auto inner = [this](const char* Name, const QString& Caption) {
        auto* w = new QWidget(PageControl_Reader);
        w->setObjectName(QLatin1String(Name));
        PageControl_Reader->addTab(w, Caption);
        return w;
    };

    // ---- "Genel"
    QWidget* general = TabSheet_Reader_General = inner("TabSheet_Reader_General", QStringLiteral("Genel     "));
    auto* generalColumn = new QVBoxLayout(general);
    auto* generalRow = new QHBoxLayout;
    generalColumn->addLayout(generalRow);
    auto* numbers = new QGridLayout;
    numbers->setVerticalSpacing(6);
    int row = 0;
    // Creates a labelled number row in the grid and registers it in the bindings with a lower
    // limit of 1. The lambda itself may refer to locals, since it is used only in this method, but
    // Get and Set are kept in the table and outlive the method, so they must not capture locals by
    // reference.
    auto number = [&](TNumberEdit*& Edit, const char* Name, const QString& Label, int64_t Max, int Length,
                      const QString& Unit, std::function<int64_t(const TReader&)> Get,
                      std::function<void(TReader&, int64_t)> Set) {
        Edit = Reader_Number_Edit(general, Name, 1, Max, Length);
        numbers->addWidget(new QLabel(Label, general), row, 0);
        numbers->addWidget(Edit, row, 1);
        numbers->addWidget(new QLabel(Unit, general), row, 2);
        ++row;
        b.Numbers.push_back({Edit, std::move(Get), std::move(Set)});
    };
    number(Edit_Reader_Relay_Duration, "Edit_Reader_Relay_Duration", QStringLiteral("Röle Süresi"), 131071, 6,
           QStringLiteral("ms  (Maks. 131071)"), [](const TReader& R) -> int64_t { return R.Relay_Duration.Relay; },
           [](TReader& R, int64_t V) { R.Relay_Duration.Relay = uint32_t(V); });
    number(Edit_Reader_Led_Ok_Duration, "Edit_Reader_Led_Ok_Duration", QStringLiteral("Led Ok Sinyal Süresi"), 32767,
           5, QStringLiteral("ms  (Maks. 32767)"), [](const TReader& R) -> int64_t { return R.Relay_Duration.Led_Ok; },
           [](TReader& R, int64_t V) { R.Relay_Duration.Led_Ok = uint32_t(V); });
    number(Edit_Reader_Card_Read_Rate, "Edit_Reader_Card_Read_Rate", QStringLiteral("Okuma Aralığı"), 65535, 5,
           QStringLiteral("ms  (Maks. 65535)"), [](const TReader& R) -> int64_t { return R.Card_Read_Rate; },
           [](TReader& R, int64_t V) { R.Card_Read_Rate = uint32_t(V); });
    number(Edit_Reader_Repeated_Read_Rate, "Edit_Reader_Repeated_Read_Rate", QStringLiteral("Tekrar Okuma Süresi"),
           65535, 5, QStringLiteral("ms  (Maks. 65535)"),
           [](const TReader& R) -> int64_t { return R.Repeated_Card_Duration; },
           [](TReader& R, int64_t V) { R.Repeated_Card_Duration = uint32_t(V); });
    // The same as number, for combo boxes: the box takes the unit column too, and the item index
    // is what Get and Set exchange.
    auto items = [&](TMyComboBox*& Box, const char* Name, const QString& Label, const QStringList& Texts,
                     std::function<int(const TReader&)> Get, std::function<void(TReader&, int)> Set) {
        Box = Combo_Box(general, Name, Texts);
        numbers->addWidget(new QLabel(Label, general), row, 0);
        numbers->addWidget(Box, row, 1, 1, 2);
        ++row;
        b.Items.push_back({Box, std::move(Get), std::move(Set)});
    };
    // The texts have to follow the order of TReaderPasswordUsageState, since the index is cast
    // straight to it: "Sadece Şifre" is stored as 1 and "Kart veya Şifre" as 3.
    items(ComboBox_Reader_Password_Using, "ComboBox_Reader_Password_Using", QStringLiteral("Şifre Kullanım Şekli"),
          {QStringLiteral("Kullanılmıyor"), QStringLiteral("Sadece Şifre"), QStringLiteral("Kart ve Şifre"),
           QStringLiteral("Kart veya Şifre")},
          [](const TReader& R) { return int(R.Password_Usage); },
          [](TReader& R, int V) { R.Password_Usage = TPDeviceLib::TReaderPasswordUsageState(V); });
    // Only a starting position; Reader_To_Controls replaces it with the value of the reader it
    // shows.
    ComboBox_Reader_Password_Using->setCurrentIndex(3);
    // Here too the position is the stored value: "Online" is written as TWorkMode 2 and "Log-Röle"
    // as 6. A new mode belongs at the position of its enum value.
    items(Combo_Reader_Work_Mode, "Combo_Reader_Work_Mode", QStringLiteral("Çalışma Şekli"),
          {QStringLiteral("Yok"), QStringLiteral("Offline"), QStringLiteral("Online"), QStringLiteral("On-Offline"),
           QStringLiteral("Ticket"), QStringLiteral("Log"), QStringLiteral("Log-Röle")},
          [](const TReader& R) { return int(R.Work_Mode); },
          [](TReader& R, int V) { R.Work_Mode = TPDeviceLib::TWorkMode(V); });
    numbers->setRowStretch(row, 1);
    generalRow->addLayout(numbers);
    generalRow->addSpacing(16);

    auto* switches = new QGridLayout;
    switches->setVerticalSpacing(6);
    row = 0;
    // Registers the box for showing and storing and hands it back, so that the call can sit inside
    // an addWidget. Parent is a parameter because the day and format boxes belong to group boxes,
    // not to the page.
    auto check = [&](QWidget* Parent, QCheckBox*& Box, const char* Name, const QString& Caption,
                     std::function<bool&(TReader&)> Field) {
        Box = Reader_Check_Box(Parent, Name, Caption);
        b.Checks.push_back({Box, std::move(Field)});
        return Box;
    };
    auto labelled = [&](QCheckBox*& Box, const char* Name, const QString& Label, const QString& Caption,
                        std::function<bool&(TReader&)> Field) {
        switches->addWidget(new QLabel(Label, general), row, 0);
        switches->addWidget(check(general, Box, Name, Caption, std::move(Field)), row, 1);
        ++row;
    };
    labelled(Check_Reader_Two_Man_Rule, "Check_Reader_Two_Man_Rule", QStringLiteral("İki Adam Kuralı"),
             QStringLiteral(" Etkin"), [](TReader& R) -> bool& { return R.Two_Man_Rule; });
    labelled(Check_Reader_Credit, "Check_Reader_Credit", QStringLiteral("Dahili Kontör Kullanımı"),
             QStringLiteral(" Etkin"), [](TReader& R) -> bool& { return R.Use_Credit; });
    // stored as a number: shown and written by hand
    Check_Reader_Common_Working = Reader_Check_Box(general, "Check_Reader_Common_Working", QStringLiteral(" Etkin"));
    switches->addWidget(new QLabel(QStringLiteral("Ortak Çalışma"), general), row, 0);
    switches->addWidget(Check_Reader_Common_Working, row++, 1);
    labelled(Check_Reader_Common_Inclusion, "Check_Reader_Common_Inclusion", QStringLiteral("Anten Kapsama Alanı"),
             QStringLiteral(" Başka okuyucularla aynı etki alanında"),
             [](TReader& R) -> bool& { return R.Common_Inclusion; });
    labelled(Check_Reader_Time_Counter_Mode, "Check_Reader_Time_Counter_Mode", QStringLiteral("Geçiş Hakkı Türü"),
             QStringLiteral(" Geçiş sayılarını dakika türünden kullan"),
             [](TReader& R) -> bool& { return R.Time_Counter_Mode; });
    labelled(CheckBox_Reader_Disable, "CheckBox_Reader_Disable", QStringLiteral("Kullanım Durumu"),
             QStringLiteral(" Devre Dışı"), [](TReader& R) -> bool& { return R.Access_Forbidden; });
    switches->setRowStretch(row, 1);
    generalRow->addLayout(switches);
    generalRow->addStretch(1);

    QGroupBox* days = new QGroupBox(QStringLiteral("Hizmet Verilecek Günler"), general);
    auto* dayList = new QHBoxLayout(days);
    using TDays = TReader::TServiceDays;
    // Each entry ties the member that receives the box to the stored day flag through a pointer to
    // member, so a single loop builds the boxes and their bindings.
    const std::tuple<QCheckBox**, const char*, const char*, bool TDays::*> dayBoxes[] = {
        {&Check_Reader_Monday, "Check_Reader_Monday", " Pazartesi", &TDays::Monday},
        {&Check_Reader_Tuesday, "Check_Reader_Tuesday", " Salı", &TDays::Tuesday},
        {&Check_Reader_Wednesday, "Check_Reader_Wednesday", " Çarşamba", &TDays::Wednesday},
        {&Check_Reader_Thursday, "Check_Reader_Thursday", " Perşembe", &TDays::Thursday},
        {&Check_Reader_Friday, "Check_Reader_Friday", " Cuma", &TDays::Friday},
        {&Check_Reader_Saturday, "Check_Reader_Saturday", " Cumartesi", &TDays::Saturday},
        {&Check_Reader_Sunday, "Check_Reader_Sunday", " Pazar", &TDays::Sunday},
    };
    // The init capture copies the member pointer out of the structured binding. The accessor stays
    // in the bindings after the loop has ended, so it needs its own copy. The captions are plain
    // char strings with Turkish letters and go through fromUtf8 for that reason.
    for (const auto& [box, name, caption, field] : dayBoxes)
        dayList->addWidget(check(days, *box, name, QString::fromUtf8(caption),
                                 [field = field](TReader& R) -> bool& { return R.Service_Days.*field; }));
    dayList->addStretch(1);
    generalColumn->addWidget(days);
    generalColumn->addStretch(1);

    // ---- "Wiegand Format"
    QWidget* wiegand = TabSheet_Reader_Wiegand = inner("TabSheet_Reader_Wiegand", QStringLiteral("Wiegand Format     "));
    auto* wiegandRow = new QHBoxLayout(wiegand);
    QGroupBox* formats = new QGroupBox(QStringLiteral("Değişim Uygulanacak Formatlar"), wiegand);
    auto* formatGrid = new QGridLayout(formats);
    formatGrid->setVerticalSpacing(4);
    formatGrid->setHorizontalSpacing(10);
    using TInvert = TReader::TWiegandInvert;
    // The order of this table sets the place of each format in the group box; the bit count is
    // used for the label alone.
    const std::tuple<QCheckBox**, const char*, int, bool TInvert::*> formatList[] = {
        {&Check_WF_24bit, "Check_WF_24bit", 24, &TInvert::W24Bit}, {&Check_WF_26bit, "Check_WF_26bit", 26, &TInvert::W26Bit},
        {&Check_WF_32bit, "Check_WF_32bit", 32, &TInvert::W32Bit}, {&Check_WF_34bit, "Check_WF_34bit", 34, &TInvert::W34Bit},
        {&Check_WF_35bit, "Check_WF_35bit", 35, &TInvert::W35Bit}, {&Check_WF_37bit, "Check_WF_37bit", 37, &TInvert::W37Bit},
        {&Check_WF_40bit, "Check_WF_40bit", 40, &TInvert::W40Bit}, {&Check_WF_42bit, "Check_WF_42bit", 42, &TInvert::W42Bit},
        {&Check_WF_48bit, "Check_WF_48bit", 48, &TInvert::W48Bit}, {&Check_WF_56bit, "Check_WF_56bit", 56, &TInvert::W56Bit},
        {&Check_WF_58bit, "Check_WF_58bit", 58, &TInvert::W58Bit},
    };
    // The loop count and the layout both depend on eleven entries. A twelfth would land at row 5,
    // columns 2 and 3, where Check_WF_All sits.
    static_assert(std::size(formatList) == 11);
    for (int i = 0; i < 11; ++i) {
        const auto& [box, name, bits, field] = formatList[i];
        check(formats, *box, name, QStringLiteral("Tersle"),
              [field = field](TReader& R) -> bool& { return R.Wiegand_Invert.*field; });
        // Six formats fill the first pair of columns and the other five the second pair. The 42
        // bit format has i = 7, which gives row 1, with its label in column 2 and its box in
        // column 3.
        formatGrid->addWidget(new QLabel(QString::number(bits) + QStringLiteral(" bit Format"), formats), i % 6,
                              (i / 6) * 2);
        formatGrid->addWidget(*box, i % 6, (i / 6) * 2 + 1);
        b.Formats.push_back(*box);
    }
    // Stands for no field of the reader, so it is left out of the bindings: showing a reader
    // doesn't change it, and storing one doesn't read it.
    Check_WF_All = Reader_Check_Box(formats, "Check_WF_All", QStringLiteral("Tümü"));
    formatGrid->addWidget(Check_WF_All, 5, 3);
    wiegandRow->addWidget(formats, 0, Qt::AlignTop);

    auto* card = new QVBoxLayout;
    // Inverts the card data as a whole and is not one of the formats, so it goes into Checks but
    // not into Formats, and "Tümü" leaves it alone.
    check(wiegand, Check_Card_Invert_Bits, "Check_Card_Invert_Bits", QStringLiteral(" Okunan veriyi tersle"),
          [](TReader& R) -> bool& { return R.Wiegand_Invert.Card_Invert_Bits; });
    card->addWidget(Check_Card_Invert_Bits);
    Radio_CardByteDirection = new QGroupBox(QString(), wiegand);
    Radio_CardByteDirection->setObjectName(QStringLiteral("Radio_CardByteDirection"));
    auto* radios = new QVBoxLayout(Radio_CardByteDirection);
    const QString directions[] = {QStringLiteral("Little-Endian"), QStringLiteral("Big-Endian")};
    // The position in the array is the stored TCardByteDirection: 0 for Little-Endian, 1 for
    // Big-Endian. The buttons share a parent, so Qt lets just one of them be checked at a time.
    for (size_t i = 0; i < 2; ++i) {
        Radio_CardByteDirection_Items[i] = new QRadioButton(directions[i], Radio_CardByteDirection);
        radios->addWidget(Radio_CardByteDirection_Items[i]);
    }
    Radio_CardByteDirection_Items[1]->setChecked(true);
    card->addWidget(Radio_CardByteDirection);
    auto* mask = new QHBoxLayout;
    mask->addWidget(new QLabel(QStringLiteral("Kart Maskesi"), wiegand));
    Edit_Card_Mask_Value = new TWexoHexEdit(wiegand);
    Edit_Card_Mask_Value->setObjectName(QStringLiteral("Edit_Card_Mask_Value"));
    // Sixteen hex digits are the 64 bits of Card_Mask_Value.
    Edit_Card_Mask_Value->setMaxLength(16);
    Edit_Card_Mask_Value->setText(QStringLiteral("7FFFFFFFFFFFFFFF"));
    Edit_Card_Mask_Value->setFixedWidth(Edit_Card_Mask_Value->fontMetrics().horizontalAdvance(QString(18, u'F')) + 12);
    mask->addWidget(Edit_Card_Mask_Value);
    mask->addStretch(1);
    card->addLayout(mask);
    Combo_Auto_Card_Detect =
        Combo_Box(wiegand, "Combo_Auto_Card_Detect", {QStringLiteral("Otomatik"), QStringLiteral("Varsayılan")});
    // The box is in no layout and stays hidden, yet it is still loaded by Reader_Card_To_Controls
    // and read by Reader_Card_From_Controls. It therefore carries the device's setting through a
    // store and can't simply be removed.
    Combo_Auto_Card_Detect->hide();
    card->addStretch(1);
    wiegandRow->addLayout(card);
    wiegandRow->addStretch(1);

    // ---- "Kapı Sensörleri ve Röleler"
    QWidget* sensors = TabSheet_Reader_Sensors =
        inner("TabSheet_Reader_Sensors", QStringLiteral("Kapı Sensörleri ve Röleler     "));
    auto* sensorsColumn = new QVBoxLayout(sensors);
    QGroupBox* relays = new QGroupBox(QStringLiteral("Kullanılan Röleler"), sensors);
    auto* relayGrid = new QGridLayout(relays);
    relayGrid->setVerticalSpacing(4);
    // All sixteen boxes are made once, whatever the device has; Readers_Relay_Boxes later hides
    // the surplus and puts in the relay names. They stand four to a row: relay 6 goes to row 1,
    // column 1.
    for (int k = 1; k <= 16; ++k) {
        QCheckBox*& box = Check_Reader_Relay[size_t(k - 1)];
        // The name is left empty here because it contains the relay number and is set on the next
        // line.
        box = Reader_Check_Box(relays, "", QStringLiteral(" Röle-") + QString::number(k));
        box->setObjectName(QStringLiteral("Check_Reader_Relay") + QString::number(k));
        relayGrid->addWidget(box, (k - 1) / 4, (k - 1) % 4);
    }
    Btn_Edit_Relays_Name = new QPushButton(QStringLiteral("Röle İsimlerini Düzenle"), relays);
    Btn_Edit_Relays_Name->setObjectName(QStringLiteral("Btn_Edit_Relays_Name"));
    Btn_Edit_Relays_Name->setToolTip(QStringLiteral("   Röle İsimlerini Düzenle   "));
    relayGrid->addWidget(Btn_Edit_Relays_Name, 4, 3, Qt::AlignRight);
    connect(Btn_Edit_Relays_Name, &QPushButton::clicked, this, [this] { Btn_Edit_Relays_NameClick(); });
    sensorsColumn->addWidget(relays);

    auto* sensorGrid = new TKeyFirstGrid(sensors);
    Grid_Reader_Sensors = sensorGrid;
    Grid_Reader_Sensors->setObjectName(QStringLiteral("Grid_Reader_Sensors"));
    TTarnGrid* s = Grid_Reader_Sensors;
    // One caption row and three sensor rows, the rows that Sensor_Of_Row maps to Sensor1, Sensor2
    // and SensorE.
    s->SetRowCount(4);
    s->GridCaptions().ColCaptions().SetWidth(110);
    s->Loaded();
    static const TTarnGrid::TColumnSpec sensorCols[] = {
        {"Kullanım Şekli", 170, cdtComboBox},
        {"Log Kaydet", 110, cdtComboBox},
        {"Sensör Görevi", 200, cdtComboBox},
    };
    s->AddCols(sensorCols);
    s->GridCaptions().RowCaptions().Captions()[0] = QStringLiteral("Sensör Adı");
    s->GridCaptions().ColCaptions().Captions() = {QString(), QStringLiteral("Sensör 1"), QStringLiteral("Sensör 2"),
                                                  QStringLiteral("Kapı Exit")};
    s->AddControls();
    // Cells are read-only until Grid_Reader_SensorsDblClick turns editing on; editingOff below
    // turns it off again.
    s->SetGridEditing(false);
    // all four rows with their lines, no scrolling
    s->setFixedHeight(s->RowHeights(0) + 3 * s->RowHeights(1) + 4 * s->GridLineWidth() + 2 * s->frameWidth() + 2);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setContextMenuPolicy(Qt::CustomContextMenu);
    sensorsColumn->addWidget(s);
    sensorsColumn->addStretch(1);

    Popup_Reader_Sensors = new QMenu(s);
    MenuItem_Reader_Sensors_Copy = Popup_Reader_Sensors->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Reader_Sensors_Paste = Popup_Reader_Sensors->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    MenuItem_Reader_Sensors_Paste->setVisible(false);
    connect(s, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Reader_Sensors->popup(Grid_Reader_Sensors->mapToGlobal(P)); });
    connect(MenuItem_Reader_Sensors_Copy, &QAction::triggered, this, [this] { MenuItem_Reader_Sensors_CopyClick(); });
    connect(MenuItem_Reader_Sensors_Paste, &QAction::triggered, this,
            [this] { MenuItem_Reader_Sensors_PasteClick(); });
    sensorGrid->Before_Key_Down = [this](uint16_t& Key, TShiftState Shift) { Grid_Reader_SensorsKeyDown(Key, Shift); };
    s->OnDblClick = [this](QObject*) { Grid_Reader_SensorsDblClick(); };
    // Shares the handler of the reader list, because a changed sensor is stored the same way: the
    // devices page takes over the row, and Readers_Controls_To_Device writes the reader with its
    // three sensors.
    s->OnGridChanged = [this](QObject*, QWidget*, int, int, QString&) { Grid_ReadersGridChanged(); };
    s->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool&) {
        Grid_Reader_SensorsGridShowControl(Control, Col, Row);
    };
    // Returns the grid to its resting state after a row change, an applied edit or the loss of
    // focus. It captures the window and looks up the grid when it runs, so the copies held by the
    // three hooks refer to no local variable.
    auto editingOff = [this] {
        // the grid keeps cell (not row) selection
        TTarnGrid* grid = Grid_Reader_Sensors;
        grid->SetGridEditing(false);
        grid->SetOptions(grid->Options() & ~TDrawGrid::goRowSelect);
    };
    s->OnGridSelectRow = [editingOff](QObject*, int, int) { editingOff(); };
    s->OnGridChangedApply = [editingOff](QObject*, int) { editingOff(); };
    s->OnExit = [editingOff](QObject*) { editingOff(); };

    // ---- "Geçiş Denetleme Ayarları"
    QWidget* gdm = TabSheet_Reader_GDM = inner("TabSheet_Reader_GDM", QStringLiteral("Geçiş Denetleme Ayarları     "));
    auto* gdmColumn = new QVBoxLayout(gdm);
    auto* gdmTop = new QGridLayout;
    check(gdm, Check_Reader_GDM_Enabled, "Check_Reader_GDM_Enabled", QStringLiteral(" GDM (Geçiş Denetleme Modu)"),
          [](TReader& R) -> bool& { return R.GDM.Enable; });
    gdmTop->addWidget(Check_Reader_GDM_Enabled, 0, 0, 1, 3);
    // The duration is one byte where it is stored and sent: 1 to 255.
    Edit_Reader_GDM_Duration = Reader_Number_Edit(gdm, "Edit_Reader_GDM_Duration", 1, 255, 3);
    // The value is clamped before it is narrowed to a byte. Without the clamp 300 would wrap to
    // 44; with it 255 is stored.
    b.Numbers.push_back({Edit_Reader_GDM_Duration, [](const TReader& R) -> int64_t { return R.GDM.Duration; },
                         [](TReader& R, int64_t V) { R.GDM.Duration = uint8_t(std::clamp<int64_t>(V, 0, 255)); }});
    gdmTop->addWidget(new QLabel(QStringLiteral("Geçiş Süresi"), gdm), 1, 0);
    gdmTop->addWidget(Edit_Reader_GDM_Duration, 1, 1);
    gdmTop->addWidget(new QLabel(QStringLiteral("sn"), gdm), 1, 2);
    Combo_Reader_Interlock = Combo_Box(
        gdm, "Combo_Reader_Interlock",
        {QStringLiteral("Interlock"), QStringLiteral("Interlock_Half"), QStringLiteral("Interlock_Group")});
    // The index is the numeric value of TGDMInterlock, so the three texts have to keep the order
    // of that enum.
    b.Items.push_back({Combo_Reader_Interlock, [](const TReader& R) { return int(R.GDM.Interlock); },
                       [](TReader& R, int V) { R.GDM.Interlock = TPDeviceLib::TGDMInterlock(V); }});
    gdmTop->addWidget(new QLabel(QStringLiteral("Geçiş Yöntemi"), gdm), 2, 0);
    gdmTop->addWidget(Combo_Reader_Interlock, 2, 1, 1, 2);
    gdmTop->setColumnStretch(3, 1);
    gdmColumn->addLayout(gdmTop);

    auto* gdmGroups = new QHBoxLayout;
    QGroupBox* interlock = new QGroupBox(QStringLiteral("Geçiş Yapılırken Engellenecek Okuyucu Portları"), gdm);
    auto* interlockGrid = new QGridLayout(interlock);
    interlockGrid->setVerticalSpacing(4);
    // Box k stands for reader k of the same panel. The box of the reader being edited can be
    // ticked, but Readers_Controls_To_Device stores it as off.
    for (int k = 1; k <= 16; ++k) {
        QCheckBox*& box = Check_Interlock_Reader_Relay[size_t(k - 1)];
        box = Reader_Check_Box(interlock, "", QStringLiteral(" Okuyucu-") + QString::number(k));
        box->setObjectName(QStringLiteral("Check_Interlock_Reader_Relay") + QString::number(k));
        interlockGrid->addWidget(box, (k - 1) / 4, (k - 1) % 4);
    }
    gdmGroups->addWidget(interlock, 0, Qt::AlignTop);
    QGroupBox* signals_ = new QGroupBox(QStringLiteral("Kapının Açılması ve Yetkisiz Erişim Durumunda Verilecek Sinyaller"), gdm);
    auto* signalGrid = new QGridLayout(signals_);
    signalGrid->setVerticalSpacing(4);
    Check_Led2_Door_Forcibly_Opened =
        Reader_Check_Box(signals_, "Check_Led2_Door_Forcibly_Opened", QStringLiteral(" Kapı Zorla Açıldı (Forced Open)"));
    Check_Led2_Door_Open_Remained =
        Reader_Check_Box(signals_, "Check_Led2_Door_Open_Remained", QStringLiteral(" Kapı Açık Kaldı (Help Open)"));
    Check_Led2_UnauthorizedAccess =
        Reader_Check_Box(signals_, "Check_Led2_UnauthorizedAccess", QStringLiteral(" Yetkisiz Erişim Sinyali"));
    Edit_Reader_Door_Open_Remained_Duration = Reader_Number_Edit(signals_, "Edit_Reader_Door_Open_Remained_Duration", 15, 255, 3);
    // A starting value within the limits of 15 to 255, replaced when a reader is shown.
    Edit_Reader_Door_Open_Remained_Duration->SetValue(30);
    b.Numbers.push_back({Edit_Reader_Door_Open_Remained_Duration,
                         [](const TReader& R) -> int64_t { return R.Door_Open_Remained_Duration; },
                         [](TReader& R, int64_t V) { R.Door_Open_Remained_Duration = uint32_t(V); }});
    // Holds only the "no relay" entry for now. Reader_To_Controls adds the relays of the device,
    // since their number differs between devices.
    Combo_Led2_Relay_Num = Combo_Box(signals_, "Combo_Led2_Relay_Num", {QStringLiteral("<Röle Kullanılmıyor>")});
    signalGrid->addWidget(Check_Led2_Door_Forcibly_Opened, 0, 0, 1, 3);
    signalGrid->addWidget(Check_Led2_Door_Open_Remained, 1, 0);
    signalGrid->addWidget(Edit_Reader_Door_Open_Remained_Duration, 1, 1);
    signalGrid->addWidget(new QLabel(QStringLiteral("sn"), signals_), 1, 2);
    signalGrid->addWidget(Check_Led2_UnauthorizedAccess, 2, 0, 1, 3);
    signalGrid->addWidget(Combo_Led2_Relay_Num, 3, 0);
    signalGrid->setColumnStretch(3, 1);
    gdmGroups->addWidget(signals_, 1, Qt::AlignTop);
    gdmColumn->addLayout(gdmGroups);
    gdmColumn->addStretch(1);

    // every control writes the window back into the device
    auto changed = [this] { Edit_DeviceDataChanged(); };
    // The number edits report through a single OnChange hook instead of a Qt signal. The lambda
    // takes its own copy of changed, which is a local of this method.
    for (const auto& n : b.Numbers)
        n.Edit->OnChange = [changed](QObject*) { changed(); };
    for (const auto& i : b.Items)
        connect(i.Box, &QComboBox::currentIndexChanged, this, changed);
    for (const auto& c : b.Checks)
        connect(c.Box, &QCheckBox::toggled, this, changed);
    // These four boxes have no entry in the bindings, because their fields are not plain bools, so
    // they have to be connected one by one.
    for (QCheckBox* c : {Check_Reader_Common_Working, Check_Led2_Door_Forcibly_Opened, Check_Led2_Door_Open_Remained,
                         Check_Led2_UnauthorizedAccess})
        connect(c, &QCheckBox::toggled, this, changed);
    for (const auto* boxes : {&Check_Reader_Relay, &Check_Interlock_Reader_Relay})
        for (QCheckBox* c : *boxes)
            connect(c, &QCheckBox::toggled, this, changed);
    // Choosing a direction toggles both buttons, one off and one on. Passing on just the button
    // that went on makes one choice count as one change, and it is reported when the new button is
    // already checked.
    for (QRadioButton* r : Radio_CardByteDirection_Items)
        connect(r, &QRadioButton::toggled, this, [changed](bool On) {
            if (On)
                changed();
        });
    // Reader_To_Controls clears and refills this box, which fires the signal as well. That is one
    // reason why the row handlers turn tracking off around it.
    connect(Combo_Led2_Relay_Num, &QComboBox::currentIndexChanged, this, changed);
    connect(Combo_Auto_Card_Detect, &QComboBox::currentIndexChanged, this, changed);
    // textChanged also fires for text set by the program, so filling the mask from a device
    // reaches the handler just as typing does.
    connect(Edit_Card_Mask_Value, &QLineEdit::textChanged, this, changed);
    // Uses clicked, not toggled, so that the formats are overwritten only when the operator clicks
    // the box and not when code sets it.
    connect(Check_WF_All, &QCheckBox::clicked, this, [this] { Check_WF_AllClick(); });
}

// ---------------------------------------------------------------- showing and writing

TPDeviceLib::TReader* TFormPanelDevice::Current_Reader(int Row) const
{
    // The row is checked against the device's reader count as well as the grid. A device without
    // readers still leaves one empty data row in the grid, and that row must give null.
    TDevice* device = Current_Device();
    if (!device)
        return nullptr;
    // Handlers that mean the current row pass 0. If the grid has no current data row either, the
    // next check still rejects it.
    if (Row < 1)
        Row = Grid_Readers->Row();
    if (Row < 1 || Row > device->Reader_Count() || Row >= Grid_Readers->RowCount())
        return nullptr;
    // The object is the pointer that Readers_Rebuild attached to the row. It points into the
    // device's own reader list, so after that list is replaced the grid has to be rebuilt before
    // this is used.
    return Grid_Readers->RowObjectAs<TReader>(Row);
}

void TFormPanelDevice::Readers_Relay_Boxes(TDevice* Device)
{
    // Sets the captions of all sixteen boxes but shows only those the device has: with 4 relays,
    // boxes 1 to 4 stay visible. A hidden box keeps its check mark and is still stored by
    // Readers_Controls_To_Device.
    const TRelayNames& names = Device->Device_Info.Panel_Info.Relay_Names;
    for (int k = 1; k <= 16; ++k) {
        QCheckBox* box = Check_Reader_Relay[size_t(k - 1)];
        box->setText(QStringLiteral(" ") + names.Names[size_t(k - 1)]);
        box->setVisible(k <= Device->Relay_Count());
    }
}

void TFormPanelDevice::Reader_Card_To_Controls(TDevice* Device)
{
    const TPanelDeviceInfo& s = Device->Device_Info.Panel_Info;
    // Index 0 is "Otomatik" and 1 is "Varsayılan"; Reader_Card_From_Controls relies on the same
    // order.
    Combo_Auto_Card_Detect->setCurrentIndex(s.Auto_Card_Detect ? 0 : 1);
    Edit_Card_Mask_Value->setText(tarnMath::ToHex(s.Card_Mask_Value, true));
}

void TFormPanelDevice::Reader_Card_From_Controls(TDevice* Device)
{
    TPanelDeviceInfo& s = Device->Device_Info.Panel_Info;
    // Any index but 0 counts as off, including -1 for no selection.
    s.Auto_Card_Detect = Combo_Auto_Card_Detect->currentIndex() == 0;
    s.Card_Mask_Value = uint64_t(tarnMath::HexToInt(Edit_Card_Mask_Value->text()));
}

void TFormPanelDevice::Readers_Rebuild(TDevice* Device)
{
    TPDeviceLib::TReaders& list = Device->Device_Info.Panel_Info.Readers;
    // The panel's reader count and the length of the stored list may differ. Taking the smaller
    // one keeps list.Reader(r) within the list and shows no reader the panel doesn't have.
    const int count = std::min<int>(Device->Reader_Count(), int(list.Count()));
    TTarnGrid* g = Grid_Readers;
    g->BeginUpdate(false);
    // One caption row plus at least one data row: 4 readers give 5 rows, and 0 readers still give
    // 2. The empty row left in that case has no reader, which Current_Reader reports as null.
    g->SetRowCount(std::max(count, 1) + 1);
    g->Clear(true, 1);
    for (int r = 1; r <= count; ++r) {
        // The row carries the reader itself, not a copy. Current_Reader hands this pointer to the
        // handlers, and they change the device through it.
        g->SetRowObject(r, list.Reader(r));
        g->SetCells(colReaderName, r, list.Reader(r)->Name());
    }
    g->EndUpdate(false);
    g->SetRow(1);
    // Shown directly instead of through the row selection, whose hook may be detached at this
    // point by Readers_Set_Grid_Events.
    Reader_To_Controls(count > 0 ? list.Reader(1) : nullptr);
}

void TFormPanelDevice::Reader_To_Controls(TPDeviceLib::TReader* Reader)
{
    TDevice* device = Current_Device();
    // A null reader is an ordinary case here, coming from an empty row or a device without
    // readers. Nothing is changed then, and the controls keep what they showed before.
    if (!Reader || !device || MainClass->Devices().Devices.Count() == 0)
        return;
    TReader& r = *Reader;
    const TReaderBindings& b = *FReader_Bindings;
    // Each value set from here on can fire a change handler while the later controls still show
    // the previous reader. Callers therefore turn tracking off first, so that a half-loaded page
    // isn't written over the reader.
    for (const auto& n : b.Numbers)
        n.Edit->SetValue(n.Get(r));
    // A stored number beyond the end of the list shows as no selection. Readers_Controls_To_Device
    // skips such a box, so the number survives: work mode 9 in the list of seven shows as blank
    // and is still 9 after storing.
    for (const auto& i : b.Items)
        i.Box->setCurrentIndex(i.Get(r) < i.Box->count() ? i.Get(r) : -1);
    for (const auto& c : b.Checks)
        c.Box->setChecked(c.Field(r));
    // Every value other than rcwDisable shows as ticked; storing a ticked box writes rcwEnable.
    Check_Reader_Common_Working->setChecked(r.Common_Working != TPDeviceLib::rcwDisable);
    // The limit of 1 keeps the index inside the two-button array: 0 picks Little-Endian, anything
    // higher picks Big-Endian.
    Radio_CardByteDirection_Items[std::min<size_t>(r.Card_Byte_Direction, 1)]->setChecked(true);
    // Relays and interlocked readers are counted from 1 in the reader, while the arrays of boxes
    // start at 0.
    for (int k = 1; k <= 16; ++k) {
        Check_Reader_Relay[size_t(k - 1)]->setChecked(r.Relays.Get_Items(k));
        Check_Interlock_Reader_Relay[size_t(k - 1)]->setChecked(r.Interlock_Readers.Get_Items(k));
    }
    Check_Led2_Door_Forcibly_Opened->setChecked(r.Led2_Signals.Has(TReader::rsDoorForcedOpen));
    Check_Led2_Door_Open_Remained->setChecked(r.Led2_Signals.Has(TReader::rsDoorHeldOpen));
    Check_Led2_UnauthorizedAccess->setChecked(r.Led2_Signals.Has(TReader::rsUnauthorizedAccess));
    // Rebuilt for each reader shown so that the item index equals the relay number, with 0 for no
    // relay. A device with 4 relays gets five items, and index 4 is relay 4.
    Combo_Led2_Relay_Num->clear();
    Combo_Led2_Relay_Num->addItem(QStringLiteral("<Röle Kullanılmıyor>"));
    for (int k = 1; k <= device->Relay_Count(); ++k)
        Combo_Led2_Relay_Num->addItem(QString::number(k));
    Combo_Led2_Relay_Num->setMaxVisibleItems(Combo_Led2_Relay_Num->count());
    // A relay number the device doesn't have falls back to "no relay": with 4 relays a stored 6 is
    // shown as index 0.
    Combo_Led2_Relay_Num->setCurrentIndex(r.Led2_Relay_Num >= 0 && r.Led2_Relay_Num < Combo_Led2_Relay_Num->count()
                                              ? r.Led2_Relay_Num
                                              : 0);
    TTarnGrid* s = Grid_Reader_Sensors;
    // The grid holds texts, not values. Readers_Controls_To_Device turns the same texts back into
    // the sensor, so these functions and their counterparts there have to agree.
    for (int row = 1; row <= 3; ++row) {
        const TReader::TReaderSensor& sensor = Sensor_Of_Row(r, row);
        s->SetCells(colReaderContact, row, TPanelDeviceInfo::Relay_Contact_ToString(sensor.ActiveSignal != 0));
        // The field says "no log" while the column says "log", so the value is inverted here and
        // again when it is stored.
        s->SetCells(colLog, row, TPanelDeviceInfo::Enabled_ToString(!sensor.NoLog));
        s->SetCells(colReaderTask, row, TPanelDeviceInfo::Reader_Sensor_Task_ToString(sensor));
    }
}

void TFormPanelDevice::Readers_Controls_To_Device(TDevice* Device)
{
    TPDeviceLib::TReaders& list = Device->Device_Info.Panel_Info.Readers;
    // The reader comes from the list of the Device passed in, not from Current_Reader, so the
    // values go to that device whatever row the devices page has reached meanwhile.
    const int row = Grid_Readers->Row();
    // Row 0 is the caption row. Both counts are checked because the empty row of a device without
    // readers must not be written, and the list may be shorter than the panel's count.
    if (row >= 1 && row <= Device->Reader_Count() && row <= list.Count()) {
        TReader& r = *list.Reader(row);
        const TReaderBindings& b = *FReader_Bindings;
        for (const auto& n : b.Numbers)
            n.Set(r, n.Edit->Value());
        // A box without a selection leaves its field as it is; this is what preserves numbers that
        // are not in the list.
        for (const auto& i : b.Items)
            if (i.Box->currentIndex() >= 0)
                i.Set(r, i.Box->currentIndex());
        for (const auto& c : b.Checks)
            c.Field(r) = c.Box->isChecked();
        r.Common_Working = Check_Reader_Common_Working->isChecked() ? TPDeviceLib::rcwEnable : TPDeviceLib::rcwDisable;
        for (size_t i = 0; i < 2; ++i)
            if (Radio_CardByteDirection_Items[i]->isChecked())
                r.Card_Byte_Direction = TPDeviceLib::TCardByteDirection(i);
        // The grid row is also the reader's number on the panel, so k can be compared with it. For
        // reader 3 the third interlock box is stored as off even when ticked, and it shows as off
        // the next time the reader is loaded.
        for (int k = 1; k <= 16; ++k) {
            r.Relays.Set_Items(k, Check_Reader_Relay[size_t(k - 1)]->isChecked());
            // a reader is never interlocked with itself
            r.Interlock_Readers.Set_Items(k, Check_Interlock_Reader_Relay[size_t(k - 1)]->isChecked() && k != row);
        }
        // The set is rebuilt from empty, so an unticked signal is removed without a step of its
        // own.
        r.Led2_Signals.Bits = 0;
        if (Check_Led2_Door_Forcibly_Opened->isChecked())
            r.Led2_Signals.Include(TReader::rsDoorForcedOpen);
        if (Check_Led2_Door_Open_Remained->isChecked())
            r.Led2_Signals.Include(TReader::rsDoorHeldOpen);
        if (Check_Led2_UnauthorizedAccess->isChecked())
            r.Led2_Signals.Include(TReader::rsUnauthorizedAccess);
        // An empty box reports -1, which becomes 0, the value for no relay.
        r.Led2_Relay_Num = std::max(Combo_Led2_Relay_Num->currentIndex(), 0);
        const TTarnGrid* s = Grid_Reader_Sensors;
        for (int sr = 1; sr <= 3; ++sr) {
            TReader::TReaderSensor& sensor = Sensor_Of_Row(r, sr);
            sensor.ActiveSignal = TPanelDeviceInfo::Relay_Contact_FromString(s->Cells(colReaderContact, sr)) ? 1 : 0;
            // The literal must stay the text that Enabled_ToString gives for false. If the two
            // drift apart, a sensor with logging switched off is read back as logging.
            sensor.NoLog = TGlobals::SameTextNormalized(s->Cells(colLog, sr), QStringLiteral("Devre Dışı"));
            sensor.TaskState = TPanelDeviceInfo::Reader_Sensor_Task_FromString(s->Cells(colReaderTask, sr));
        }
    }
    // only the listed readers take their names
    for (int r = 1; r < Grid_Readers->RowCount() && r <= list.Count(); ++r)
        list.Reader(r)->Set_Reader_Name(tarnStr::Trim(Grid_Readers->Cells(colReaderName, r)));
}

// ---------------------------------------------------------------- reader grid

void TFormPanelDevice::Readers_Set_Grid_Events(bool Attach)
{
    // OnGridSelectRow and OnExit are switched together because both load a reader into the
    // controls. With them detached the grid can be refilled and its row moved without reloading
    // the pages.
    if (Attach) {
        Grid_Readers->OnGridSelectRow = [this](QObject*, int, int NowRow) { Grid_ReadersGridSelectRow(NowRow); };
        Grid_Readers->OnExit = [this](QObject*) { Grid_ReadersExit(); };
    } else {
        Grid_Readers->OnGridSelectRow = nullptr;
        Grid_Readers->OnExit = nullptr;
    }
}

void TFormPanelDevice::Readers_End_Editing()
{
    // Closes an editor only where one is open, in the current cell of that grid.
    for (TTarnGrid* g : {Grid_Readers, Grid_Reader_Sensors})
        if (g->CellEditing())
            g->HideColumnControl(g->Col(), g->Row());
}

void TFormPanelDevice::Grid_ReadersGridSelectRow(int Row)
{
    // Locks the name again, so that moving to another row doesn't leave its cell open for typing.
    Grid_Readers->Set_Editable(false, Grid_Readers->Col());
    // Loading the controls fires their change handlers. With tracking off those are not taken for
    // edits by the operator. Tracking is on after this method, whatever it was before, so code
    // that needs it to stay off must not cause a row selection.
    Set_Tracking(false);
    Reader_To_Controls(Current_Reader(Row));
    Set_Tracking(true);
}

// Leaving the list counts as selecting its current row again: the name column is locked and the
// controls are reloaded from the stored reader.
void TFormPanelDevice::Grid_ReadersExit() { Grid_ReadersGridSelectRow(Grid_Readers->Row()); }

void TFormPanelDevice::Grid_ReadersDblClick()
{
    // The empty row of a device without readers has nothing to rename, so no editor is opened on
    // it.
    if (!Current_Reader(0))
        return;
    // The column has to be unlocked before its editor is shown. It stays unlocked until the edit
    // is applied, a row is selected or the grid loses focus.
    Grid_Readers->Set_Editable(true, colReaderName);
    Grid_Readers->ShowColumnControl();
}

void TFormPanelDevice::Grid_ReadersKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Enter and F2 open the name editor, but not while one is open, since the key then belongs to
    // the edit in progress. Setting Key to 0 marks it as used, so the grid doesn't act on it a
    // second time.
    if ((Key == VK_RETURN || Key == VK_F2) && !Grid_Readers->CellEditing() && Current_Reader(0)) {
        Key = 0;
        Grid_ReadersDblClick();
        return;
    }
    // Other keys are offered to the copy and paste dispatcher, which takes Ctrl+C and Ctrl+V and
    // leaves the rest.
    Copy_Paste_Keys(Grid_Readers, Key, Shift);
}

void TFormPanelDevice::Grid_ReadersGridChanged()
{
    // Not while tracking is off: an editor closed after the page moved to another device
    // holds a value of the one it was opened for.
    if (FDevices && FDevices->Tracking())
        FDevices->Grid_To_Device(0);
}

void TFormPanelDevice::Grid_Reader_SensorsDblClick()
{
    if (!Current_Reader(0))
        return;
    TTarnGrid* s = Grid_Reader_Sensors;
    // Unlike the reader list, which unlocks one column, this opens the whole grid for editing;
    // editingOff in Create_Readers_Page closes it again.
    s->SetGridEditing(true);
    s->ShowColumnControl();
}

void TFormPanelDevice::Grid_Reader_SensorsKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The same rule as in the reader list: the key opens an editor only when none is open and the
    // row has a reader, and it is then used up.
    if ((Key == VK_RETURN || Key == VK_F2) && !Grid_Reader_Sensors->CellEditing() && Current_Reader(0)) {
        Key = 0;
        Grid_Reader_SensorsDblClick();
        return;
    }
    Copy_Paste_Keys(Grid_Reader_Sensors, Key, Shift);
}

void TFormPanelDevice::Grid_Reader_SensorsGridShowControl(QWidget* Control, int Col, int Row)
{
    // All three columns edit through a combo box; a control of another type is left as it is.
    auto* box = qobject_cast<QComboBox*>(Control);
    if (!box)
        return;
    // The items come from the same functions that fill the cells, so the text picked here can be
    // read back when the row is stored. The list is cleared first because this runs each time the
    // editor is shown.
    if (Col == colReaderContact) {
        box->clear();
        box->addItems({TPanelDeviceInfo::Relay_Contact_ToString(false), TPanelDeviceInfo::Relay_Contact_ToString(true)});
    } else if (Col == colLog) {
        box->clear();
        box->addItems({TPanelDeviceInfo::Enabled_ToString(false), TPanelDeviceInfo::Enabled_ToString(true)});
    } else if (Col == colReaderTask && Row >= 1 && Row <= 3) {
        // The choice of tasks is asked for with the sensor of this row, so it has to be filled for
        // each row and can't be set once for the column.
        if (TReader* reader = Current_Reader(0)) {
            TComboItems items(*box);
            TPanelDeviceInfo::Reader_Sensor_Task_Items(Sensor_Of_Row(*reader, Row), items);
        }
    }
    // The list can be empty when the row has no reader; the limit is then kept at 1.
    box->setMaxVisibleItems(std::max(box->count(), 1));
}

// ---------------------------------------------------------------- copy and paste

bool TFormPanelDevice::Readers_Copy_Paste_Keys(QObject* Sender, uint16_t Key, TShiftState Shift)
{
    // Key holds a virtual key code, which for letters is the capital letter whether or not Shift
    // is down.
    if (!(Shift & ssCtrl) || (Key != 'C' && Key != 'V'))
        return false;
    // Returns true for this grid even when Paste is still hidden: the key is then used up without
    // effect and not passed on to another page.
    if (Sender == Grid_Readers) {
        if (Key == 'C')
            MenuItem_Readers_CopyClick();
        else if (MenuItem_Readers_Paste->isVisible())
            MenuItem_Readers_PasteClick();
        return true;
    }
    if (Sender == Grid_Reader_Sensors) {
        if (Key == 'C')
            MenuItem_Reader_Sensors_CopyClick();
        else if (MenuItem_Reader_Sensors_Paste->isVisible())
            MenuItem_Reader_Sensors_PasteClick();
        return true;
    }
    return false;
}

void TFormPanelDevice::MenuItem_Readers_CopyClick()
{
    TDevice* device = Current_Device();
    TReader* reader = Current_Reader(0);
    if (!device || !reader)
        return;
    MainClass->Devices().Copy_Man.Copy_Reader(*device, *reader);
    // From here on Paste is offered in the menu and accepted by Ctrl+V.
    MenuItem_Readers_Paste->setVisible(true);
}

void TFormPanelDevice::MenuItem_Readers_PasteClick()
{
    TDevice* device = Current_Device();
    TReader* reader = Current_Reader(0);
    if (!device || !reader)
        return;
    // A copy by value, taken before the paste overwrites the reader. The relays a reader drives
    // stay its own: pasting a reader that uses relay 1 onto one that uses relay 2 brings over the
    // other settings and keeps relay 2.
    const TPDeviceLib::TRelays relays = reader->Relays;
    MainClass->Devices().Copy_Man.Paste_Reader(*device, *reader);
    reader->Relays = relays;
    Reader_Changed(device, reader);
}

void TFormPanelDevice::MenuItem_Reader_Sensors_CopyClick()
{
    TDevice* device = Current_Device();
    TReader* reader = Current_Reader(0);
    if (!device || !reader)
        return;
    // Takes the three door sensors alone. This copy has its own Paste entry, so copying a whole
    // reader doesn't enable pasting sensors, nor the other way round.
    MainClass->Devices().Copy_Man.Copy_Reader_Sensors(*device, reader->Sensors);
    MenuItem_Reader_Sensors_Paste->setVisible(true);
}

void TFormPanelDevice::MenuItem_Reader_Sensors_PasteClick()
{
    TDevice* device = Current_Device();
    TReader* reader = Current_Reader(0);
    if (!device || !reader)
        return;
    // The reader's relays are not part of Sensors, so there is nothing to put back as there is
    // after pasting a whole reader.
    MainClass->Devices().Copy_Man.Paste_Reader_Sensors(*device, reader->Sensors);
    Reader_Changed(device, reader);
}

void TFormPanelDevice::Reader_Changed(TDevice* Device, TPDeviceLib::TReader* Reader)
{
    // For changes made in the reader itself and not through the controls: the controls are
    // reloaded with tracking off, so the reload isn't taken for an edit.
    Set_Tracking(false);
    Reader_To_Controls(Reader);
    Set_Tracking(true);
    // With tracking off nothing else marks the device, so the changed flag and the save button are
    // set by hand.
    Device->Changed = true;
    // FDevices is a QPointer and turns null when the devices page is destroyed.
    if (TFormDevices* page = FDevices)
        page->Btn_Save_Device->setEnabled(true);
}

// ---------------------------------------------------------------- formats, door, relay names

void TFormPanelDevice::Check_WF_AllClick()
{
    for (QCheckBox* box : FReader_Bindings->Formats) {
        // Blocks the box's signal for this one step of the loop. Otherwise each format that
        // changes would write the page to the device on its own, with the remaining boxes still in
        // their old state.
        const QSignalBlocker detached(box);
        box->setChecked(Check_WF_All->isChecked());
    }
    // One report for all eleven formats, made after the last box is set.
    if (TFormDevices* page = FDevices)
        page->Edit_DeviceDataChanged();
}

void TFormPanelDevice::MenuItem_Go_To_DoorClick()
{
    TDevice* device = Current_Device();
    TReader* reader = Current_Reader(0);
    if (!device || !reader || !MainClass)
        return;
    // A reader number is unique only within its panel, so the door is looked up by the number
    // together with the device code.
    const TDoors::TDoor* door = MainClass->Doors().Find_Reader_Door(reader->Reader_Num, device->Code);
    if (!door)
        return;
    // the page switch may reload the door tree: the door goes by its code
    const int64_t code = door->Code;
    TFormMain* main = Main_Form();
    // The door is selected only after the page switch has succeeded, and only if the doors link is
    // set.
    if (main && main->Sayfa_Goster(TFormMain::pkDoors) && main->Links.Doors_Select_Door)
        main->Links.Doors_Select_Door(code);
}

void TFormPanelDevice::Btn_Edit_Relays_NameClick()
{
    TDevice* device = Current_Device();
    if (!device)
        return;
    TRelayNames& names = device->Device_Info.Panel_Info.Relay_Names;
    auto dialog = std::make_unique<TFormPanelEditRelayNames>(window());
    // The dialog works on its own grid, filled with as many names as the device has relays. The
    // device's names change only when the dialog is accepted, so cancelling needs no undo.
    names.ToGrid(dialog->Names_Grid(), device->Relay_Count());
    if (TModalRunner::Execute(*dialog) == QDialog::Accepted) {
        names.FromGrid(dialog->Names_Grid(), device->Relay_Count());
        if (TFormDevices* page = FDevices)
            page->Edit_DeviceDataChanged();
        // The relay names also serve as captions on this page, so the device is shown again to
        // refresh them. Tracking is off meanwhile, because filling the controls is not an edit.
        Set_Tracking(false);
        Device_To_Controls(device);
        Set_Tracking(true);
    }
}

// ---------------------------------------------------------------- jump from the doors page

bool TFormPanelDevice::Devices_Go_To_Reader(int64_t Device_Code, int32_t Reader_Num)
{
    TFormDevices* page = FDevices;
    if (!page)
        return false;
    TTarnGrid* devices = page->Grid_DeviceList;
    // Row 0 is the caption row, so 0 can mean "not found"; the loop stops at the first row whose
    // device has the code.
    int row = 0;
    for (int r = 1; r < devices->RowCount() && !row; ++r)
        if (const TDevice* d = page->Device_Of_Row(r); d && d->Code == Device_Code)
            row = r;
    // The reader number is checked before anything moves, so a failed search leaves the window as
    // it was.
    if (!row || Reader_Num < 1 || Reader_Num > page->Device_Of_Row(row)->Reader_Count())
        return false;
    // The device's row has to be selected first: the reader grid lists the readers of the current
    // device, and Reader_Num means a row of that list.
    devices->SetRow(row);
    PageControl->setCurrentWidget(TabSheet_Readers);
    // Checked again against the grid, because Readers_Rebuild lists fewer rows when the stored
    // list is shorter than the panel's reader count. On this path the device row and the page have
    // already changed, although the result is false.
    if (Reader_Num >= Grid_Readers->RowCount())
        return false;
    // Selecting the row loads the reader through Grid_ReadersGridSelectRow; the focus then goes to
    // the list so the operator can carry on from there.
    Grid_Readers->SetRow(Reader_Num);
    Grid_Readers->setFocus();
    return true;
}

void TFormPanelDevice::Readers_Attach()
{
    TFormMain* main = Main_Form();
    if (!main)
        return;
    // The link is held by the main window and may outlive this one. The QPointer turns null when
    // this window is destroyed, and the link then answers false instead of calling into it.
    QPointer<TFormPanelDevice> self(this);
    main->Links.Devices_Go_To_Reader = [self](int64_t Device_Code, int32_t Reader_Num) {
        return self && self->Devices_Go_To_Reader(Device_Code, Reader_Num);
    };
}

void TFormPanelDevice::Readers_Select(int Reader_Num)
{
    // Row 0, the caption row, and numbers past the last row are ignored, which leaves the current
    // selection in place.
    if (Reader_Num >= 1 && Reader_Num < Grid_Readers->RowCount())
        Grid_Readers->SetRow(Reader_Num);
}
