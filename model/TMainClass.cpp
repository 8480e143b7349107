/*
 * Builds the container of the program's models and carries the shared operations that windows call
 * on it. Create makes the folders, opens the database, builds the models on that one database
 * object and joins devices and doors through callbacks; it gives null when the database stays
 * closed. Other libraries plug in through static function holders, which are tested before they
 * are called. Load_Settings and Save_Settings carry the options between the settings file and
 * Settings, which Create leaves at its defaults. The splash window and the remembered focus widget
 * are static state, outside the container.
 */
#include "model/TMainClass.h"

#include "controls/TFormResourcesImage.h"
#include "controls/TListItems.h"
#include "controls/TTarnTreeView.h"
#include "core/Ansi.h"
#include "core/TIniFileEx.h"
#include "core/TPrivatePath.h"
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnDB.h"
#include "core/tarnMath.h"
#include "core/tarnSistem.h"
#include "core/tarnStr.h"
#include "model/TFormAcilisFormu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>

// Neither Create nor the destructor touches this pointer: whoever owns the container sets it, and
// must do so before the Tools methods that go through it without a test are called.
TMainClass* MainClass = nullptr;

namespace {

const QString Section = QStringLiteral("SettingsPrg");

QPointer<TFormAcilisFormu>& SplashForm()
{
    // A QPointer turns null by itself when the form is destroyed elsewhere, so Step_Splash never
    // reaches a dead form.
    static QPointer<TFormAcilisFormu> form;
    return form;
}

} // namespace

std::function<bool(TVeritabani&)>& TMainClass::AskSettingsUntilConnected()
{
    // A function-local static is built on first use, so the function can be plugged in whatever
    // the order of static initialisation. It has to be there before Create runs.
    static std::function<bool(TVeritabani&)> ask;
    return ask;
}

std::function<void(TMainClass::TExcelHolder&, const QString&)>& TMainClass::Excel_Sheet_Opener()
{
    static std::function<void(TExcelHolder&, const QString&)> open;
    return open;
}

std::function<TMainClass::TReportFilterHolder()>& TMainClass::Macro_Holder_Maker()
{
    static std::function<TReportFilterHolder()> make;
    return make;
}

std::unique_ptr<TMainClass> TMainClass::Create(const TVeritabani::TDBInfo* Info)
{
    std::unique_ptr<TMainClass> m(new TMainClass);
    m->FGlobals = std::make_unique<TGlobals>();
    // Settings, the database, backups and logs live here: for the station's user only.
    TPrivatePath::MakeFolder(TGlobals::SettingsFolder(), true);
    if (QFileInfo(TGlobals::DataFolder()).isDir())
        TPrivatePath::MakeFolder(TGlobals::DataFolder(), true);
    if (Info) {
        m->FDatabase = std::make_unique<TVeritabani>(*Info);
    } else if (!TIniFile(TGlobals::SettingsFileName()).SectionExists("Settings")) {
        // First start: the embedded database file in the station folder, kept for later starts.
        TVeritabani::TDBInfo first;
        first.DB_Type = 1;
        TVeritabani::ApplyDefaults(first);
        m->FDatabase = std::make_unique<TVeritabani>(first);
        // Written only after the connection has opened, so this branch stores no settings that
        // failed.
        if (m->FDatabase->Connected())
            m->FDatabase->SaveSettings();
    } else {
        m->FDatabase = std::make_unique<TVeritabani>();
    }
    if (!m->FDatabase->Connected()) {
        auto& ask = AskSettingsUntilConnected();
        // Returning here destroys the half-built container, so the destructor also runs while the
        // models are still null.
        if (!ask || !ask(*m->FDatabase))
            return nullptr;
    }
    m->FSearch = std::make_unique<TSearchInDB>();
    m->FEvent_Contaniers = std::make_unique<TEventContaniers>();
    // The models from here on get a raw pointer to the database, so FDatabase must outlive them
    // and must not be replaced while they exist.
    m->FOperator = std::make_unique<TProgramUser>(m->FDatabase.get());
    m->FDevices = std::make_unique<TDevicesMan>(m->FDatabase.get());
    m->FDoors = std::make_unique<TDoors>(m->FDatabase.get());
    // Reader work groups come from the door tree: the regions holding the device's doors.
    m->FDevices->Get_Device_Doors = [doors = m->FDoors.get()](int64_t Device_Code) {
        TDoors::TDoorList copies;
        TDoors::Get_Device_Doors(&doors->Doors, &copies, Device_Code);
        return TDoors::Reader_Door_Groups(copies);
    };
    m->FDoors->Rename_Reader = [devices = m->FDevices.get()](int64_t Device_Code, int32_t Reader_Num,
                                                             const QString& Name) {
        return devices->Rename_Reader(Device_Code, Reader_Num, Name);
    };
    m->FAccess_Groups = std::make_unique<TAccessGroups>(m->FDatabase.get());
    m->FDepartmanlar = std::make_unique<TDepartmanlar>(m->FDatabase.get());
    m->FPersoneller = std::make_unique<TPersoneller>(m->FDatabase.get());
    m->FLogs = std::make_unique<TLogs>(m->FDatabase.get(), true);
    m->Settings = TSettings();
    // The maker must be plugged in before Create, since it is asked only here. The assignment also
    // brings the deleter, which is null in an empty holder.
    if (auto& make = Macro_Holder_Maker())
        m->FMacro_Holder = make();
    return m;
}

TMainClass::~TMainClass()
{
    // The models that work through the database pointer are freed before FDatabase. A new model
    // built on that pointer belongs above it too.
    tarnSistem::FreeAndNilSafe(FLogs);
    tarnSistem::FreeAndNilSafe(FDepartmanlar);
    tarnSistem::FreeAndNilSafe(FAccess_Groups);
    tarnSistem::FreeAndNilSafe(FDoors);
    tarnSistem::FreeAndNilSafe(FPersoneller);
    tarnSistem::FreeAndNilSafe(FOperator);
    tarnSistem::FreeAndNilSafe(FDevices);
    tarnSistem::FreeAndNilSafe(FDatabase);
    tarnSistem::FreeAndNilSafe(FGlobals);
    tarnSistem::FreeAndNilSafe(FEvent_Contaniers);
    tarnSistem::FreeAndNilSafe(FSearch);
    tarnSistem::FreeAndNilSafe(FExcel);
    tarnSistem::FreeAndNilSafe(FMacro_Holder);
}

void TMainClass::Load_Settings()
{
    const TIniFileEx ini(TGlobals::SettingsFileName());
    // Only the low byte is kept: a stored 300 is read as 44.
    Settings.prm1 = uint8_t(tarnMath::Str_Int(ini.ReadHex(Section, "prm1", QString()), 0) & 0xFF);
    Settings.prm2 = tarnMath::Str_Int(ini.ReadHex(Section, "prm2", QString()), 0) != 0;
    Settings.prm5 = tarnStr::Trim(ini.ReadHex(Section, "prm5", QString()));
    Settings.prm6 = ini.ReadBool(Section, "prm6", false);
    Settings.prm7 = ini.ReadInteger(Section, "prm7", 80);
    Settings.prm8 = Decode_Web_Key(ini.ReadHex(Section, "prm8", QString()));
    Settings.prm9 = ini.ReadBool(Section, "prm9", false);
    // The fallback comes from a fresh TSettings, so this default is written only in the struct.
    // The 80 for prm7 above is a second copy and has to follow the one in the header.
    Settings.Poll_Period = ini.ReadInteger(Section, "Poll_Period", TSettings().Poll_Period);
}

void TMainClass::Save_Settings()
{
    // Each name has to be written in the form Load_Settings reads it in, hex text or plain, or the
    // option is lost at the next load.
    TIniFileEx ini(TGlobals::SettingsFileName());
    ini.WriteHex(Section, "prm1", QString::number(Settings.prm1));
    ini.WriteHex(Section, "prm2", Settings.prm2 ? "1" : "0");
    ini.WriteHex(Section, "prm5", tarnStr::Trim(Settings.prm5));
    ini.WriteBool(Section, "prm6", Settings.prm6);
    ini.WriteInteger(Section, "prm7", Settings.prm7);
    ini.WriteHex(Section, "prm8", Encode_Web_Key(Settings.prm8));
    ini.WriteBool(Section, "prm9", Settings.prm9);
    ini.WriteInteger(Section, "Poll_Period", Settings.Poll_Period);
}

QString TMainClass::Encode_Web_Key(const QString& Key)
{
    // The lower bound has 8 digits, so the filler always covers the second half of the 16-byte
    // block. Because it is random, saving the same key again normally stores a different text.
    const QString filler = QString::number(QRandomGenerator::global()->bounded(16777215, 2147483647));
    TBytes b = Ansi::Encode(tarnStr::Sola_Yanastir(Key, 8, ' ') + tarnStr::Sola_Yanastir(filler, 8, ' '));
    // Rounds the length up to whole blocks of 16, for example 18 to 32, so that taking the first
    // 16 bytes stays within the data.
    b.resize((b.size() + 15) / 16 * 16, 0);
    TBytes block(b.begin(), b.begin() + 16);
    tarnCrypto::Encrypt128(block);
    return tarnBytes::ToString(block, true, QString(), false);
}

QString TMainClass::Decode_Web_Key(const QString& Stored)
{
    TBytes b = tarnBytes::HexToBytes(tarnStr::Trim(Stored));
    if (b.empty())
        return QString();
    // A stored text of another length is filled with zeros to a full block; 5 bytes become 16. An
    // empty one has already returned, since it would stay at 0 bytes.
    b.resize((b.size() + 15) / 16 * 16, 0);
    TBytes block(b.begin(), b.begin() + 16);
    tarnCrypto::Decrypt128(block);
    // Only the first 8 characters are the key; the rest is the filler from Encode_Web_Key.
    return tarnStr::Trim(Ansi::Decode(block).left(8));
}

QString TMainClass::Load_Logo()
{
    // This replaces all of Settings, so changes not yet saved are lost by asking for the logo.
    Load_Settings();
    const QString path = tarnStr::Trim(Settings.prm5);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

namespace {
// The control that had the focus when the menus went off: disabling its page took it.
QPointer<QWidget> Focus_Before_Disable;
} // namespace

void TMainClass::Set_Menus_Enabled(bool Enabled)
{
    // Qt keeps override cursors on a stack, so each call with false needs exactly one later call
    // with true, or the wait cursor stays.
    if (Enabled)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Must come before the disabling below, which takes the focus away. A second disabling call
    // finds no focus widget and keeps the one remembered first.
    if (!Enabled && QApplication::focusWidget())
        Focus_Before_Disable = QApplication::focusWidget();
    if (FMain_Form) {
        for (const char* name : {"Panel_MainForm", "Panel_Ust"})
            if (auto* w = FMain_Form->findChild<QWidget*>(name))
                w->setEnabled(Enabled);
        if (auto* bar = FMain_Form->findChild<QMenuBar*>())
            for (QAction* a : bar->actions())
                a->setEnabled(Enabled);
    }
    // The focus goes back only if nothing else has taken it meanwhile and the old widget can still
    // accept it.
    if (Enabled && Focus_Before_Disable && !QApplication::focusWidget() && Focus_Before_Disable->isVisible() &&
        Focus_Before_Disable->isEnabled())
        Focus_Before_Disable->setFocus(Qt::OtherFocusReason);
    if (Enabled)
        Focus_Before_Disable = nullptr;
    // Shows the new state at once, even if the caller goes on with long work. Pending events run
    // here, so other handlers may be entered before this returns.
    QApplication::processEvents();
}

void TMainClass::Set_Expand_Button_Image(QAbstractButton* Glyph, bool Expanded)
{
    if (!Glyph)
        return;
    const TImageList& pics = TFormResourcesImage::Shared().ImageList_Search_16x16;
    const int index = Expanded ? 10 : 11;
    if (index < pics.Count())
        Glyph->setIcon(QIcon(QPixmap::fromImage(pics.Get(index))));
}

void TMainClass::Toggle_Tree_Expand(QAbstractButton* Glyph, TTarnTreeView* Tree)
{
    if (!Tree)
        return;
    // A tree whose Tag was never set, say 0, is collapsed by the first click and gets Tag 11; the
    // next click expands it.
    const bool expand = Tree->Tag == 11;
    for (TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->getNextSibling())
        expand ? n->Expand(true) : n->Collapse(true);
    Tree->Tag = expand ? 10 : 11;
    Tree->viewport()->update();
    Set_Expand_Button_Image(Glyph, Tree->Tag == 10);
}

QString TMainClass::Search_Text(const QString& Text)
{
    return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Bosluk_At(Text));
}

void TMainClass::Clear_Objects(QListWidget* List)
{
    if (!List)
        return;
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        auto* object = item->data(Qt::UserRole).value<QObject*>();
        // The item lets go of the pointer before the object is freed, so code that runs during the
        // freeing cannot find it through the list.
        item->setData(Qt::UserRole, QVariant());
        tarnSistem::FreeAndNilSafe(object);
    }
    // Clearing deletes the items but not the objects they point to, so it has to follow the loop.
    List->clear();
}

bool TMainClass::Stop_Device_Threads()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The pointer is kept locally so that the window disabled here is the one enabled again, even
    // if another registers during the call.
    QWidget* main = FMain_Form;
    if (main)
        main->setEnabled(false);
    bool result = true;
    try {
        if (Finish_All_Device_Threads)
            result = Finish_All_Device_Threads();
    } catch (...) {
        // Undoes the disabling and the cursor before the exception goes on; otherwise the window
        // would stay locked.
        if (main)
            main->setEnabled(true);
        QApplication::restoreOverrideCursor();
        throw;
    }
    if (main)
        main->setEnabled(true);
    QApplication::restoreOverrideCursor();
    return result;
}

QString TMainClass::Tools::Index_Text(const QString& Text, int Width, bool Right_Align, QChar Fill)
{
    const QString s = Search_Text(Text);
    // Right-aligned text keeps its full width, so numbers sort as text in numeric order; the
    // left-aligned form loses its trailing blanks.
    if (Right_Align)
        return tarnStr::Saga_Yanastir(s, Width, Fill);
    return tarnStr::TrimRight(tarnStr::Sola_Yanastir(s, Width, Fill));
}

bool TMainClass::Tools::Is_Success_Event(uint8_t E)
{
    // Each code accepted here is also a reader event, and Izin_Verilen_Olaylar builds its list
    // from this test, so a change here reaches that list too.
    return E <= 2 || E == 10 || E == 11 || E == 21 || (E >= 38 && E <= 43) || E == 49 || E == 50;
}

bool TMainClass::Tools::Is_Reader_Event(uint8_t E)
{
    return E <= 21 || E == 28 || (E >= 32 && E <= 47) || E == 49 || E == 50;
}

bool TMainClass::Tools::Is_Device_Event(uint8_t E, bool Device_Only)
{
    // Up to code 50 these are exactly the codes Is_Reader_Event refuses. The wider set below
    // contains them and shares some with the reader events, such as 15, 28 and 44. Codes above 50
    // belong to neither.
    if (Device_Only)
        return (E >= 22 && E <= 27) || (E >= 29 && E <= 31) || E == 48;
    return E == 15 || E == 17 || (E >= 19 && E <= 31) || (E >= 44 && E <= 48);
}

QString TMainClass::Tools::Izin_Verilen_Olaylar()
{
    QStringList codes;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. The
    // result is "0,1,2,10,11,21,38,39,40,41,42,43,49,50".
    for (int e = 0; e < 256; ++e)
        if (Is_Success_Event(uint8_t(e)))
            codes << QString::number(e);
    return codes.join(',');
}

void TMainClass::Tools::Excel_Sayfasi_Ac(const QString& Title)
{
    auto& open = Excel_Sheet_Opener();
    if (!open)
        throw Exception(QStringLiteral("No spreadsheet library is plugged in"));
    // the sheet name is made from it where the sheet is made; the file keeps it whole
    open(MainClass->FExcel, Title);
}

bool TMainClass::Tools::Has_Vehicle_Groups()
{
    auto q = MainClass->Database().CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT COUNT(*) AS Rec_Count FROM Persons");
    q->SQL.Add("WHERE Group_Type = 3");
    q->Open();
    const bool result = q->FieldByName("Rec_Count").AsLargeInt() > 0;
    tarnDB::DestroyDataSet(q);
    return result;
}

void TMainClass::Tools::Show_Splash(int Max)
{
    Close_Splash();
    auto* form = new TFormAcilisFormu;
    form->SetMax(Max);
    form->SetPosition(0);
    SplashForm() = form;
    form->show();
}

void TMainClass::Tools::Step_Splash()
{
    if (!SplashForm())
        return;
    SplashForm()->SetPosition(SplashForm()->Position() + 1);
    QApplication::processEvents();
}

void TMainClass::Tools::Close_Splash()
{
    TFormAcilisFormu* form = SplashForm();
    // Cleared before the form is freed, so anything running meanwhile sees no splash.
    SplashForm() = nullptr;
    tarnSistem::Form_Free(form);
}

TFormAcilisFormu* TMainClass::Tools::Splash() { return SplashForm(); }

void TMainClass::Tools::Mask_Of_Checked_Items(uint32_t& Mask, TListItems& Items)
{
    // The items beyond the mask's 32 bits have no bit.
    for (int i = std::min(Items.Count(), 32) - 1; i >= 0; --i) {
        // Bits without an item keep their value: with four items, 0 and 2 checked, a Mask of 0xF0
        // becomes 0xF5.
        if (Items[i]->Checked())
            Mask |= 1u << i;
        else
            Mask &= ~(1u << i);
    }
}

void TMainClass::Tools::Fill_Relay_Items(uint32_t Mask, int Count, int64_t DeviceCode, TListItems* Items,
                                         QString& Text)
{
    Text.clear();
    const TDevice* device = MainClass ? MainClass->Devices().Find_Device(DeviceCode) : nullptr;
    if (!device)
        return;
    if (Items)
        Items->Clear();
    const auto& names = device->Device_Info.Panel_Info.Relay_Names.Names;
    // No more relays than names, whatever the count says.
    const int count = std::min(Count & 127, int(names.size()));
    QStringList chosen;
    for (int i = 0; i < count; ++i) {
        // With Mask 5 and Count 3, relays 0 and 2 are chosen. Mask bits from Count upwards are
        // ignored, and without Items only the text is made.
        const bool set = Mask & (1u << i);
        if (set)
            chosen << names[size_t(i)];
        if (Items) {
            TListItem* item = Items->Add();
            item->Caption = names[size_t(i)];
            item->SetChecked(set);
        }
    }
    Text = chosen.join(", ");
}
