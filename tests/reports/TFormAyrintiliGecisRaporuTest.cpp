// The reports page driven as an operator would, on both engines: the seeded persons and
// passages, their organisations, a door tree and special groups; a list menu of its own
// in place of the main window's report menu.
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TOrderEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TWexoListMenu.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "report_engine/TExcel.h"
#include "report_engine/TExcelWorkbook.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterTypes.h"
#include "reports/TFormAyrintiliGecisRaporu.h"
#include "reports/TReportFilter.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ReportSeed.h"
#include "tests/support/TReportHooks.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using TDoor = TDoors::TDoor;

// Each test gets a fresh database, main class, window and page. Tests act through the page's
// controls and read back its filters, its grids and the lists below, into which callbacks write
// what the page asked of the outside: Notes, Opened and Dialog_Prefill.
class ReportsPageTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // The home folder is set before anything else starts, so that whatever looks it up during
        // the start already finds the temporary one.
        qputenv("PORTAVO_HOME", Home.path().toUtf8());
        DbFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function. Without this
        // check the code below would go on with a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDeviceResolution::Screen() = {96, 96, 0, 0};
        // Has to be in place before TMainClass::Create, as the main class is made with it;
        // TearDown takes it out again once the main class is gone.
        TMainClass::Macro_Holder_Maker() = &TReportFilter::Make_Macro_Holder;
        Main = TMainClass::Create(&Test->Info);
        ASSERT_TRUE(Main);
        MainClass = Main.get();
        // Type 0 is the administrator, who sees every door. Tests about door lists and the export
        // right change this to 1.
        Main->Operator().User_Type = 0;
        TVeritabani& db = Main->Database();
        ReportSeed::Seed(db);
        // the persons' organisations
        for (auto [code, name] : {std::pair{100, "Merkez"}, std::pair{200, "Şube"}})
            ReportSeed::Exec(db,
                             "INSERT INTO Persons (Code, Code_Parent, Group_Type, Display_Name, Index_Ad_Soyad, "
                             "Item_No, Deleted) VALUES (:Code, 0, 0, :Name, :Name, :Code, 0)",
                             {{"Code", qlonglong(code)}, {"Name", QString::fromUtf8(name)}});
        // the door tree; the seeded passages move to the stored doors' codes
        TDoor* plan = Add_Door(nullptr, TDoors::gtPlan, "Yerleşke");
        TDoor* region = Add_Door(plan, TDoors::gtDoorGroup, "Bina");
        // The seed uses the door codes 11, 12 and 13, but a stored door gets its code when it is
        // saved. Each round moves the passages of one old code to the new one and notes the pair
        // in Door_Codes. A new code must not equal an old one still to be moved, or those passages
        // would be moved twice.
        for (auto [old, name] : {std::pair{11, "Ana Giriş"}, std::pair{12, "Otopark"}, std::pair{13, "Arşiv"}}) {
            TDoor* d = Add_Door(region, TDoors::gtDoor, QString::fromUtf8(name));
            Door_Codes[old] = d->Code;
            ReportSeed::Exec(db, "UPDATE Logs SET Code_Doors = :New WHERE Code_Doors = :Old",
                             {{"New", qlonglong(d->Code)}, {"Old", qlonglong(old)}});
        }
        // special groups: titles, and the seed's two groups of list 1
        TDepartmanlar& groups = Main->Departmanlar();
        groups.Basliklar = {"Departman", "Görev", "Bölge", "Vardiya"};
        // The titles appear as labels and switch texts on the page, so they are saved before
        // Open_Page builds it.
        ASSERT_TRUE(groups.Save_Basliklar());
        for (auto [old, name] : {std::pair{501, "Muhasebe"}, std::pair{502, "Satış"}}) {
            auto* g = groups.Gruplar.Add();
            g->Grup_Adi = QString::fromUtf8(name);
            // Grup_Turu counts the special group lists from 0, so 0 is the list behind
            // Code_Ozel_Grup1 and 3 the fourth one, where the shift goes below.
            g->Grup_Turu = 0;
            ASSERT_TRUE(groups.Save_Ozel_Grup(*g));
            // The persons are moved from the seed's group code to the stored one in the same way
            // as the doors; tests look the new code up by the old one, such as 502 for Satış.
            Group_Codes[old] = g->Code;
            ReportSeed::Exec(db, "UPDATE Persons SET Code_Ozel_Grup1 = :New WHERE Code_Ozel_Grup1 = :Old",
                             {{"New", qlonglong(g->Code)}, {"Old", qlonglong(old)}});
        }
        // One entry in the fourth list, which no seeded person is given here, shows that groups
        // land in the list of their own kind.
        auto* shift = groups.Gruplar.Add();
        shift->Grup_Adi = "Gece";
        shift->Grup_Turu = 3;
        ASSERT_TRUE(groups.Save_Ozel_Grup(*shift));

        // The hooks come before the page, so no export can reach the desktop; the paths of
        // exported files are gathered in Opened instead.
        Hooks = std::make_unique<TReportHooks>(Opened);
        Open_Page();
    }

    // The order follows who uses whom. The hook may hold references to a test's local variables,
    // so it goes first; the page goes before the window it sits in, and the main class last, as
    // the page was built on it. This also runs after a SetUp that stopped early, when some of
    // these pointers are still null, which reset allows.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        Page.reset();
        Window.reset();
        Hooks.reset();
        MainClass = nullptr;
        Main.reset();
        TMainClass::Macro_Holder_Maker() = nullptr;
        DbFixture::TearDown();
    }

    // The page placed in a window beside a report menu, prepared and shown.
    void Open_Page()
    {
        // On a second call the old page must go before its window is replaced, since it was placed
        // in a widget of that window. Main is kept, so a reopened page sees what was stored in
        // between.
        Page.reset();
        Window = std::make_unique<TTestWindow>(QSize(1366, 740));
        Menu = new TWexoListMenu(Window.get());
        Menu->setGeometry(0, 0, 250, 740);
        Menu->Menu_Settings().SetItemHeight(24);
        auto* host = new QWidget(Window.get());
        host->setGeometry(252, 0, 1114, 740);
        Page = std::make_unique<TFormAyrintiliGecisRaporu>(*Main);
        // The menu and the way back to the main menu are handed over before the page is placed,
        // prepared and shown, in that order. After this function the combo and the menu both list
        // the reports.
        Page->Main_Links.ListMenu_Raporlar = Menu;
        Page->Main_Links.Ana_Menuyu_Goster = [this] { Notes << "main menu"; };
        // The callback keeps only the flags, as text, so a test can compare them in one list with
        // the main menu note.
        Page->Form_Yerlestir(host, [this](QObject*, uint16_t Flags, QObject*) { Notes << QString::number(Flags); });
        Page->Form_Hazirla();
        Page->PagePanel()->setGeometry(host->rect());
        Page->Form_Goster();
        // Keyboard and focus steps in the tests work only in an active window, so a window that
        // does not become active ends the setup here.
        ASSERT_TRUE(Window->ShowActive());
    }

    TDoor* Add_Door(TDoor* Parent, uint8_t Type, const QString& Name)
    {
        // Add_Node fills n with the new node, which takes its place under Parent, or at the top
        // when Parent is null. The caller reads the node's Code only after Save_Door. A failed
        // save marks the test as failed but still returns the node.
        TDoor* n = nullptr;
        Main->Doors().Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code_Devices = 0;
        n->Reader_Num = 1;
        EXPECT_TRUE(Main->Doors().Save_Door(n)) << Name.toStdString();
        return n;
    }

    // A saved macro of the given type and caption, the macros then reloaded.
    TReportFilter Macro(uint8_t Type, const QString& Caption)
    {
        // Only the stored macros change here. The page lists the new one after
        // Rapor_ve_Makrolari_Yukle, which the tests call themselves, once for all the macros they
        // add.
        TReportFilter m(QString(), Caption, Type);
        m.Macro_Report = true;
        TReportFilter::Makro_Kaydet(m);
        return TReportFilter(m.Section_Name, Caption, Type);
    }

    // The place in the combo is also the place in the menu and the number Rapor_Sec takes. It is
    // not the report type: the person list has place 5 and type 6. An unknown caption gives -1.
    int Index_Of(const QString& Caption) const { return Page->Combo_Makrolar->findText(Caption); }

    QStringList Combo_Texts() const
    {
        QStringList out;
        for (int i = 0; i < Page->Combo_Makrolar->count(); ++i)
            out << Page->Combo_Makrolar->itemText(i);
        return out;
    }
    QStringList Menu_Texts() const
    {
        QStringList out;
        for (int i = 0; i < Menu->MenuItems().Count(); ++i)
            out << Menu->MenuItems().Items(i)->Caption;
        return out;
    }

    // The window once its layouts have followed the last change.
    void Png(const QString& Name) const
    {
        // Pending layout and paint events are handled first, or the picture could show the state
        // before the last change. The suffix keeps the two engines from overwriting each other's
        // pictures.
        TTestWindow::Pump();
        TTestWindow::SavePng(Window.get(), Name + (IsPostgres() ? "_pg" : "_sqlite"));
    }

    // Answers the macro name dialog with Text (accepted) or cancels it (null text).
    void Answer_Macro_Name(const QString& Text)
    {
        // The hook runs in place of the modal loop, so the test can act as the operator and return
        // the dialog's result. It stays in force for every later dialog until it is replaced. Null
        // and empty differ: QString() cancels, while "   " is typed and confirmed.
        TModalRunner::Hook() = [this, Text](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_EQ(d.windowTitle(), "Makro Ekle");
            // The offered name is kept before anything is typed over it.
            Dialog_Prefill = d.findChild<QLineEdit*>("Edit_Makro_Adi")->text();
            TTestWindow::SavePng(&d, "TFormAyrintiliGecisRaporu_Makro_Adi");
            if (Text.isNull()) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return int(QDialog::Rejected);
            }
            auto* edit = d.findChild<QLineEdit*>("Edit_Makro_Adi");
            // Selecting the offered name first makes the typed text replace it instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, Text);
            QTest::mouseClick(d.findChild<QPushButton*>("Btn_Tamam"), Qt::LeftButton);
            // The dialog's own result is returned, not a fixed Accepted, because the page may
            // treat the press on Btn_Tamam in its own way.
            return d.result();
        };
    }

    // The node of a door-tree item by its text.
    TTreeNode* Node(const QString& Text) const
    {
        // All nodes are visited and the last one with this text wins, so texts should be unique in
        // the tree. Without a match the result is null, which Click_Icon does not accept.
        TTreeNode* found = nullptr;
        Page->Tree_Door_List->Items().ForEach([&](TTreeNode* t) {
            if (t->Text == Text)
                found = t;
        });
        return found;
    }

    // Presses the icon of a tree node, as the operator ticks it.
    void Click_Icon(TTreeNode* Node)
    {
        // The node is scrolled into view and the events handled before its rectangle is asked for,
        // as the place on the screen is valid only then.
        Node->MakeVisible();
        TTestWindow::Pump();
        const QRect r = Page->Tree_Door_List->NodeRect(Node);
        // Walks from the left edge at half the node's height until the hit test reports the icon,
        // then presses 2 pixels further in, clear of its border. This works at any depth of the
        // tree without knowing the indent.
        for (int x = r.left(); x < r.right(); ++x)
            if (Page->Tree_Door_List->GetHitTestInfoAt(x, r.center().y()) & htOnIcon) {
                QTest::mouseClick(Page->Tree_Door_List->viewport(), Qt::LeftButton, {}, QPoint(x + 2, r.center().y()));
                return;
            }
        ADD_FAILURE() << "no icon on " << Node->Text.toStdString();
    }

    QTemporaryDir Home;
    // Members are destroyed in reverse order, so with Main declared before Window and Page it
    // outlives both, even where TearDown did not get to them.
    std::unique_ptr<TMainClass> Main;
    std::unique_ptr<TTestWindow> Window;
    TWexoListMenu* Menu = nullptr;
    std::unique_ptr<TFormAyrintiliGecisRaporu> Page;
    // From the seed's door code to the code the stored door got, for example Door_Codes[12] for
    // Otopark.
    std::map<int, int64_t> Door_Codes;
    std::map<int, int64_t> Group_Codes;
    QStringList Notes;
    // Paths of the files the page exported and asked to open; empty as long as no export was
    // carried out.
    QStringList Opened;
    QString Dialog_Prefill;
    TDeviceResolution::TKeep Keep;

private:
    std::unique_ptr<TReportHooks> Hooks;
};

// Every text of the grid's rows: cells, and the data of caption rows.
static QString Grid_Text(TTarnGrid* Grid)
{
    // Row 0 and column 0 are left out and so are empty cells, so a grid with nothing listed gives
    // an empty text even though it keeps a blank row. Group headings and totals do count, since
    // their texts come from GetCaptionRow; a lone heading would make the result non-empty.
    QStringList out;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        bool caption = false;
        TPiecesArray data;
        Grid->GetCaptionRow(r, caption, data);
        if (caption)
            out << data;
        for (int c = 1; c < Grid->ColCount(); ++c)
            if (!Grid->Cells(c, r).isEmpty())
                out << Grid->Cells(c, r);
    }
    return out.join('|');
}

// The filter fields that a round trip through the controls carries, as texts.
static QStringList FilterFields(const TReportFilter& F)
{
    auto b = [](bool v) { return QString(v ? "1" : "0"); };
    // Each text begins with the name of its field, so a failed comparison tells which one differs.
    // Switches are written as digits: direction 2 with both result switches off reads "Direction
    // 200".
    return {"Begin " + tarnZaman::Normal_Tarih_Saat_Kalibi(F.Begin_Time, false, " "),
            "End " + tarnZaman::Normal_Tarih_Saat_Kalibi(F.End_Time, false, " "),
            "Doors " + F.Doors,
            "Person " + F.Person_Name,
            "Card " + QString::number(F.Kart_No),
            "Plate " + F.Plaka_No,
            "Groups " + F.Code_Ozel_Grup1 + "|" + F.Code_Ozel_Grup2 + "|" + F.Code_Ozel_Grup3 + "|" + F.Code_Ozel_Grup4,
            "Org " + QString::number(F.Code_Organization),
            "Direction " + QString::number(F.Gecis_Yonu) + b(F.Basarili_Gecisler) + b(F.Basarisiz_Gecisler),
            "Shown " + b(F.Goster_Kart_No) + b(F.Goster_Ozel_Grup1) + b(F.Goster_Ozel_Grup2) + b(F.Goster_Ozel_Grup3) +
                b(F.Goster_Ozel_Grup4) + b(F.Goster_Gecis_Yonu) + b(F.Goster_Gecis_Durumu) + b(F.Goster_Kart_No2) +
                b(F.Goster_Kapi_Bolgesi) + b(F.Goster_Tel1) + b(F.Goster_Tel2),
            "Plate column " + b(F.Goster_Plaka_No),
            "Grouped " + b(F.Grupla_Organizasyon) + b(F.Grupla_Ozel_Grup1) + b(F.Grupla_Ozel_Grup2) +
                b(F.Grupla_Ozel_Grup3) + b(F.Grupla_Ozel_Grup4),
            "Lines " + b(F.Tek_Satirda_Goster) + b(F.Toplam_Satirini_Goster),
            "Inside " + QString::number(F.Inside_Outside_Status)};
}

TEST_P(ReportsPageTest, WithoutMacrosTheComboAndTheMenuHoldTheEightReportsInTypeOrder)
{
    const QStringList expected = {"Ayrıntılı Personel Geçiş Raporu",         "Geçiş Yapmayan Personeller Raporu",
                                  "Personel Bazında Ayrıntılı Geçiş Raporu", "Kapı Bazında Ayrıntılı Geçiş Raporu",
                                  "Grup Bazında Ayrıntılı Geçiş Raporu",      "Personel Listesi",
                                  "Personel Giriş-Çıkış Raporu",              "İçeridekiler-Dışarıdakiler Raporu"};
    EXPECT_EQ(Combo_Texts(), expected);
    EXPECT_EQ(Menu_Texts(), expected);
    // Types 5 and 8 are missing, so place and type part ways after the fifth report: place 5 is
    // type 6, place 6 is type 7 and place 7 is type 9.
    const int types[] = {0, 1, 2, 3, 4, 6, 7, 9};
    for (int i = 0; i < 8; ++i) {
        // The combo, the menu and Report_Filter must lead to the same filter object, not to equal
        // copies, or a change made through one would be missed by the others.
        EXPECT_EQ(Page->Secili_Filtre(i), Page->Report_Filter(types[i]));
        EXPECT_EQ(Menu->MenuItems().Items(i)->ItemObject, Page->Report_Filter(types[i]));
    }
    // the organisations with an empty first item; grouping by organisation, as there are two
    EXPECT_EQ(Page->Combo_Organizasyon->count(), 3);
    EXPECT_EQ(Page->Combo_Organizasyon->itemText(1), "Merkez");
    // The counts follow from SetUp: two organisations, two groups in the first special list and
    // the one shift in the fourth.
    EXPECT_TRUE(Page->Check_Grupla_Organizasyon->isChecked());
    EXPECT_EQ(Page->Label_Ozel_Grup[3]->text(), "Vardiya");
    EXPECT_EQ(Page->Check_Goster_Ozel_Grup[0]->text(), " Departman");
    EXPECT_EQ(Page->ListView_Ozel_Grup[0]->Items().Count(), 2);
    EXPECT_EQ(Page->ListView_Ozel_Grup[3]->Items().Count(), 1);

    Page->Rapor_Sec(0);
    EXPECT_EQ(Page->Label_Report_Caption->text(), expected[0]);
    // Only macros can be deleted, so the button is hidden while a report is selected.
    EXPECT_TRUE(Page->Btn_Del_Macro->isHidden());
    Png("TFormAyrintiliGecisRaporu_Raporlar");
}

// Selects a macro of each type and reads fifteen facts about the controls into a string of 0 and
// 1, compared with the table. For type 6, "010100001000000" means: direction selection cleared,
// second card and phones enabled, shown-columns panel enabled; the direction panel, door tree and
// date range are off.
TEST_P(ReportsPageTest, ControlsFollowTheReportType)
{
    // Columns: direction choice enabled, its selection cleared, Geçiş Yönü/Durumu, Kart No2 and the
    // phones, Kapı Bölgesi, plate column, plate filter, direction panel shown, shown-columns panel,
    // door tree shown and enabled, date range shown, special-group groupings, total-row switch shown,
    // inside/outside shown. '-' where the type leaves a control as it was.
    const std::vector<std::pair<int, const char*>> table = {
        {0, "101111111110000"}, {1, "100000011110000"}, {2, "101001111110000"}, {3, "101001111110000"},
        {4, "101001111111000"}, {5, "101111010111000"}, {6, "010100001000000"}, {7, "100011111110010"},
        {8, "101111111110000"}, {9, "100011111100001"}, {11, "101001111110000"},
    };
    // Types 5, 8 and 11 are not among the reports in the combo, so every type is reached through a
    // macro. The macros are loaded together after the loop.
    for (const auto& [type, row] : table) {
        SCOPED_TRACE(type);
        Macro(uint8_t(type), QString("Tip %1").arg(type));
    }
    Page->Rapor_ve_Makrolari_Yukle();
    for (const auto& [type, expected] : table) {
        SCOPED_TRACE(type);
        // each row starts from the detailed passage report's arrangement
        Page->Rapor_Sec(0);
        // Some types leave controls as they were, so the result depends on what was shown before;
        // selecting place 0 first makes that the same for every row. It also explains the card of
        // type 11, which has none of its own: card 0 from the selection just before stays.
        Page->Rapor_Sec(Index_Of(QString("Tip %1").arg(type)));
        auto* P = Page.get();
        // a control's own state, whatever its box shows
        auto on = [](QWidget* W) { return W->isEnabledTo(W->parentWidget()); };
        // isEnabledTo asks whether the control itself was disabled, so a disabled panel around it
        // does not count. isHidden likewise tells whether the control itself was hidden, even if
        // something above it is not shown.
        const bool got[] = {on(P->Radio_Direction),
                            P->Radio_Direction->ItemIndex() == -1,
                            on(P->Check_Goster_Gecis_Yonu) && on(P->Check_Goster_Gecis_Durumu),
                            on(P->Check_Goster_Kart_No2) && on(P->Check_Goster_Tel1) && on(P->Check_Goster_Tel2),
                            on(P->Check_Goster_Kapi_Bolgesi),
                            on(P->Check_Goster_Plaka_No),
                            on(P->Panel_Plaka_No),
                            !P->Panel_Direction->isHidden(),
                            on(P->Panel_Gosterilecek_Alanlar),
                            !P->Panel_Tree_Door_List->isHidden() && on(P->Panel_Tree_Door_List),
                            !P->Panel_Tarih_Araligi->isHidden(),
                            on(P->Check_Grupla_Ozel_Grup[0]) && on(P->Check_Grupla_Ozel_Grup[3]),
                            !P->Check_Tek_Satirda_Goster->isHidden(),
                            !P->Check_Toplam_Satirini_Goster->isHidden(),
                            !P->Panel_Iceride_Disarida_Durumu->isHidden()};
        // The facts become one text, so a failure shows the whole row at once and the position of
        // the wrong digit names the control.
        QString text;
        for (bool g : got)
            text += g ? '1' : '0';
        // type 5 leaves the column switches as the detailed passage report set them
        EXPECT_EQ(text, QString::fromLatin1(expected));
        if (type == 6)
            Png("TFormAyrintiliGecisRaporu_Personel_Listesi");
        if (type == 9)
            Png("TFormAyrintiliGecisRaporu_Iceride_Disarida");
        // the card of the type; an unknown type keeps the card shown
        EXPECT_EQ(P->CardPanel_Logs->currentWidget(), P->Card(type < 10 ? type : 0));
    }
}

// Fills each filter, shows it on the page, reads the page into an empty filter and compares the
// two, so a field that gets lost on the way in or out is noticed. The two macros add types 5 and
// 8, which makes the loop cover types 0 to 9.
TEST_P(ReportsPageTest, FilterThroughTheControlsAndBack)
{
    Macro(5, "Toplamlar");
    Macro(8, "Ham Kayıtlar");
    Page->Rapor_ve_Makrolari_Yukle();
    const QString doors = QString::number(Door_Codes[12]);
    const QString group = QString::number(Group_Codes[502]);
    for (int i = 0; i < Page->Combo_Makrolar->count(); ++i) {
        TReportFilter* F = Page->Secili_Filtre(i);
        SCOPED_TRACE(F->Report_Caption.toStdString());
        // The values differ from those of an untouched filter where possible, with seconds in the
        // times and a card number above 32 bits, so a field that is cut or left out cannot pass
        // unnoticed.
        F->Begin_Time = tarnZaman::EncodeDateTime(2024, 3, 4, 6, 30, 15);
        F->End_Time = tarnZaman::EncodeDateTime(2024, 3, 6, 22, 10, 5);
        F->Doors = doors;
        F->Person_Name = "aliyilmaz";
        F->Kart_No = 5000000000LL;
        F->Plaka_No = "34 ABC";
        F->Code_Ozel_Grup1 = group;
        F->Code_Organization = 200;
        F->Gecis_Yonu = 2;
        F->Basarili_Gecisler = false;
        F->Basarisiz_Gecisler = false;
        F->Goster_Kart_No = false;
        F->Goster_Ozel_Grup2 = true;
        F->Goster_Plaka_No = true;
        F->Goster_Tel2 = true;
        F->Grupla_Organizasyon = false;
        F->Grupla_Ozel_Grup3 = true;
        F->Toplam_Satirini_Goster = true;
        F->Inside_Outside_Status = 1;
        Page->Rapor_Sec(i);

        TReportFilter back(QString(), QString(), 10);
        Page->Formu_Filtreye_Yaz(back);
        // Starts like the filter that was read back and then takes over F, so differences come
        // from the controls alone. The exceptions below match the table of the test before: type 6
        // clears the direction, and types 1 and 6 disable the plate switch.
        TReportFilter expected(QString(), QString(), 10);
        expected.Assign(F);
        // what the page cannot carry: no direction choice for the person list, no plate column
        // where its switch is disabled
        if (F->Report_Type == 6)
            expected.Gecis_Yonu = -1;
        if (F->Report_Type == 1 || F->Report_Type == 6)
            expected.Goster_Plaka_No = false;
        EXPECT_EQ(FilterFields(back), FilterFields(expected));
        EXPECT_EQ(back.Door_Access_Groups, QString());
    }

    // without vehicle groups the plate column is never stored
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Group_Type = 2 WHERE Group_Type = 3", {});
    // The page looks for vehicle groups again, as the update just changed the last persons of type
    // 3 to type 2.
    Page->Arac_Grubu_Var_Mi();
    Page->Rapor_Sec(0);
    // The switch still shows the filter's own wish, but it is disabled, and a disabled plate
    // switch is written as off. So the box can be ticked while the filter read from the page says
    // no.
    EXPECT_TRUE(Page->Check_Goster_Plaka_No->isChecked());
    EXPECT_FALSE(Page->Check_Goster_Plaka_No->isEnabled());
    EXPECT_FALSE(Page->Panel_Plaka_No->isEnabled());
    TReportFilter back(QString(), QString(), 10);
    Page->Formu_Filtreye_Yaz(back);
    EXPECT_FALSE(back.Goster_Plaka_No);
}

TEST_P(ReportsPageTest, TheOperatorTicksDoorsAndTypesTheCriteria)
{
    Page->Rapor_Sec(0);
    TTreeNode* archive = Node("Arşiv");
    ASSERT_TRUE(archive);
    // a press on a door's icon ticks it
    Click_Icon(archive);
    // The name is stored in its search form: all spaces go and the letters become small, so " Ali
    // Yilmaz " turns into "aliyilmaz".
    QTest::keyClicks(Page->Edit_Ad_Soyad, " Ali  Yilmaz ");
    QTest::keyClicks(Page->Edit_Kart_No, "1111");
    TReportFilter F(QString(), QString(), 10);
    Page->Formu_Filtreye_Yaz(F);
    EXPECT_EQ(F.Doors, QString::number(Door_Codes[13]));
    EXPECT_EQ(F.Person_Name, "aliyilmaz");
    EXPECT_EQ(F.Kart_No, 1111);
    // ticking the region ticks its doors
    Click_Icon(Node("Bina"));
    Page->Formu_Filtreye_Yaz(F);
    // The order of the codes in the filter is not part of the rule, so both lists are sorted as
    // text before they are compared. Arşiv was ticked already and must still appear just once.
    QStringList all = F.Doors.split(',');
    all.sort();
    QStringList doors;
    for (int d : {11, 12, 13})
        doors << QString::number(Door_Codes[d]);
    doors.sort();
    EXPECT_EQ(all, doors);

    // a date before 2000 is raised to 1 January 2000 when the box is left
    Page->Edit_Begin_Date->SetDate(tarnZaman::EncodeDateTime(1999, 12, 31));
    // The limit is applied when the box loses the focus, so it has to get the focus first and then
    // give it up to another control.
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Begin_Date->Edit()));
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Ad_Soyad));
    EXPECT_EQ(Page->Edit_Begin_Date->Date(), tarnZaman::EncodeDateTime(2000, 1, 1));
    Png("TFormAyrintiliGecisRaporu_Kapilar");
}

// A date typed wrong stays as typed and marked, and the filter keeps its own date for
// it; the card number takes digits only.
TEST_P(ReportsPageTest, ATypedWrongDateIsShownNotReplaced)
{
    Page->Rapor_Sec(0);
    // The end date is valid, so the test can tell that only the wrong box is passed over and the
    // other one is still taken.
    Page->Edit_End_Date->SetDate(tarnZaman::EncodeDateTime(2026, 3, 1));
    TEditTarih* box = Page->Edit_Begin_Date->Edit();
    ASSERT_TRUE(TTestWindow::Focus(box));
    // Selecting all first makes the eight digits replace the shown date. The box puts the dots in
    // by itself: "31022026" becomes "31.02.2026", a day that does not exist.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "31022026");
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Ad_Soyad));
    EXPECT_EQ(box->text(), "31.02.2026");
    EXPECT_TRUE(Page->Edit_Begin_Date->Invalid());
    ASSERT_TRUE(box->Mark().Balloon());
    EXPECT_TRUE(box->Mark().Balloon()->isVisible());
    TReportFilter F(QString(), QString(), 10);
    // A date with a time of its own, unlike anything on the page. The filter must keep both parts
    // when the box is marked, not only the day.
    const TDateTime own = tarnZaman::EncodeDateTime(2025, 7, 1, 6, 0, 0);
    F.Begin_Time = own;
    Page->Formu_Filtreye_Yaz(F);
    EXPECT_EQ(F.Begin_Time, own);
    EXPECT_EQ(tarnZaman::DateOf(F.End_Time), tarnZaman::EncodeDateTime(2026, 3, 1));
    Png("TFormAyrintiliGecisRaporu_Gecersiz_Tarih");

    ASSERT_TRUE(TTestWindow::Focus(box));
    // Back in the box, two digits replace just the day, so 31.02.2026 becomes 28.02.2026, which
    // exists; the mark goes and the filter takes the date again.
    QTest::keyClicks(box, "28");
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Ad_Soyad));
    EXPECT_FALSE(Page->Edit_Begin_Date->Invalid());
    Page->Formu_Filtreye_Yaz(F);
    EXPECT_EQ(tarnZaman::DateOf(F.Begin_Time), tarnZaman::EncodeDateTime(2026, 2, 28));

    // Letters, the hyphen and the space are not taken in at all, so the box shows 123 and not the
    // typed text.
    QTest::keyClicks(Page->Edit_Kart_No, "12a-b3 ");
    EXPECT_EQ(Page->Edit_Kart_No->text(), "123");
    Page->Formu_Filtreye_Yaz(F);
    EXPECT_EQ(F.Kart_No, 123);
}

// While a date box is marked, the run buttons and the settings refuse: the box says so
// again and takes the focus; nothing is listed and no filter takes a date nobody typed.
// Back on the page, the corrected box is what the report lists.
TEST_P(ReportsPageTest, ARedDateRunsNothingAndIsNeverStored)
{
    // Records message boxes instead of showing them. The page is expected to answer through the
    // balloon at the box alone, so the list has to stay empty.
    TRecordingSink sink;
    const TDateTime first = ReportSeed::Day(), last = ReportSeed::Day() + 30;
    const int list = Index_Of("Ayrıntılı Personel Geçiş Raporu");
    Page->Rapor_Sec(list);
    TReportFilter* F = Page->Secili_Filtre();
    Page->Edit_Begin_Date->SetDate(first);
    Page->Edit_End_Date->SetDate(last);
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    // The listing and the two dates of the good run are kept for comparison; every refused press
    // must leave all three as they are.
    const QString listed = Grid_Text(Page->Grid(0));
    ASSERT_TRUE(listed.contains("Ana Giriş"));
    const TDateTime begin = F->Begin_Time, end = F->End_Time;

    struct TCase
    {
        TEditDate* Box;
        const char* Keys;
        const char* Shown;
    };
    // One wrong date for each box: a day February does not have, and a day and month that are both
    // out of range. Each round repairs its box at the end, so the next one starts with two valid
    // dates.
    for (const TCase& c : {TCase{Page->Edit_Begin_Date, "31022026", "31.02.2026"},
                           TCase{Page->Edit_End_Date, "61512202", "61.51.2202"}}) {
        SCOPED_TRACE(c.Shown);
        TEditTarih* box = c.Box->Edit();
        ASSERT_TRUE(TTestWindow::Focus(box));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.Keys);
        // Listing, export and saving each have to refuse on their own. After every press the focus
        // is back in the wrong box with the balloon open, although the mouse went to a button.
        for (QWidget* button :
             std::initializer_list<QWidget*>{Page->Btn_Raporla, Page->Btn_Rapor_Excele_Aktar, Page->Btn_Save_Macro}) {
            QTest::mouseClick(button, Qt::LeftButton);
            TTestWindow::Pump();
            EXPECT_TRUE(box->hasFocus()) << button->objectName().toStdString();
            ASSERT_TRUE(box->Mark().Balloon());
            EXPECT_TRUE(box->Mark().Balloon()->isVisible());
            EXPECT_EQ(box->Mark().Balloon()->Title(), "Geçersiz tarih");
        }
        EXPECT_EQ(box->text(), c.Shown);
        EXPECT_TRUE(c.Box->Invalid());
        EXPECT_EQ(Grid_Text(Page->Grid(0)), listed);
        EXPECT_EQ(F->Begin_Time, begin);
        EXPECT_EQ(F->End_Time, end);
        EXPECT_TRUE(Opened.isEmpty());
        EXPECT_TRUE(sink.Messages.empty());
        Png(c.Box == Page->Edit_End_Date ? "TFormAyrintiliGecisRaporu_Kirmizi_Tarih_Reddedildi"
                                         : "TFormAyrintiliGecisRaporu_Kirmizi_Baslangic");
        TTestWindow::SavePng(box->Mark().Balloon(), "TFormAyrintiliGecisRaporu_Kirmizi_Tarih_Balonu");
        // corrected, the page left and shown again through the menu: the box keeps it
        ASSERT_TRUE(TTestWindow::Focus(box));
        // The date is typed in as digits without dots, the way the operator would enter it, and
        // the box adds the dots.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, tarnZaman::Normal_Tarih_Kalibi(c.Box == Page->Edit_End_Date ? last : first).remove('.'));
        ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Ad_Soyad));
        EXPECT_FALSE(c.Box->Invalid());
        // Selecting the same report again must not bring back an older date from its filter; the
        // repaired one stays and is what the next listing uses.
        Page->Rapor_Sec(list);
        EXPECT_EQ(Page->Edit_Begin_Date->Date(), first);
        EXPECT_EQ(Page->Edit_End_Date->Date(), last);
        QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
        EXPECT_EQ(Grid_Text(Page->Grid(0)), listed);
        EXPECT_EQ(tarnZaman::DateOf(F->End_Time), last);
    }
}

TEST_P(ReportsPageTest, MacrosAreAddedOverwrittenAndDeleted)
{
    TRecordingSink sink;
    Page->Rapor_Sec(2);
    // cancelled or left empty: nothing changes
    Answer_Macro_Name(QString());
    // The hook set just before cancels the dialog; the next one confirms a name of spaces only.
    // Neither may add an item, so the count stays at the 8 reports.
    QTest::mouseClick(Page->Btn_Add_Macro, Qt::LeftButton);
    EXPECT_EQ(Dialog_Prefill, "Personel Bazında Ayrıntılı Geçiş Raporu");
    Answer_Macro_Name("   ");
    QTest::mouseClick(Page->Btn_Add_Macro, Qt::LeftButton);
    EXPECT_EQ(Page->Combo_Makrolar->count(), 8);

    // added from the typed name, selected last in both lists, of the selected report's type
    QTest::keyClicks(Page->Edit_Ad_Soyad, "Ayse");
    // The name is trimmed at both ends, while the two spaces inside stay: " Gece  Raporu " is
    // listed as "Gece  Raporu". The hook is set anew each time because it holds the text to type.
    for (const QString& name : {QString(" Gece  Raporu "), QString("Sabah"), QString("Hafta Sonu")}) {
        Answer_Macro_Name(name);
        QTest::mouseClick(Page->Btn_Add_Macro, Qt::LeftButton);
    }
    EXPECT_EQ(Combo_Texts().mid(8), QStringList({"Gece  Raporu", "Sabah", "Hafta Sonu"}));
    EXPECT_EQ(Menu_Texts(), Combo_Texts());
    // With 8 reports in places 0 to 7, three macros take 8 to 10, so the last one added has place
    // 10. The combo and the menu must move together.
    EXPECT_EQ(Page->Combo_Makrolar->ItemIndex(), 10);
    EXPECT_EQ(Menu->SelectIndex(), 10);
    // The macro takes its type from the selected entry and its criteria from the controls, so the
    // name typed above reaches it without having been saved first.
    TReportFilter* added = Page->Secili_Filtre();
    EXPECT_TRUE(added->Macro_Report);
    EXPECT_EQ(added->Report_Type, 2);
    EXPECT_EQ(added->Person_Name, "ayse");
    EXPECT_FALSE(Page->Btn_Del_Macro->isHidden());
    // the report itself keeps what it had
    EXPECT_FALSE(Page->Report_Filter(2)->Macro_Report);

    // a name that normalises like an existing one overwrites that macro
    Page->Rapor_Sec(0);
    Answer_Macro_Name("gece raporu");
    // The two names differ in capitals and spaces only and count as one. The macro keeps its place
    // 8 but takes the new caption and type 0 from the report now selected.
    QTest::mouseClick(Page->Btn_Add_Macro, Qt::LeftButton);
    EXPECT_EQ(Combo_Texts().mid(8), QStringList({"gece raporu", "Sabah", "Hafta Sonu"}));
    EXPECT_EQ(Page->Secili_Filtre(8)->Report_Type, 0);
    EXPECT_EQ(Page->Combo_Makrolar->ItemIndex(), 10);

    // a middle macro: the item that now has its place is selected; the last: the new last
    Page->Rapor_Sec(9);
    // Place 9 is Sabah, with Hafta Sonu behind it. After the first press Hafta Sonu moves up to 9
    // and is selected; after the second nothing is left behind it, so the selection falls back to
    // 8.
    QTest::mouseClick(Page->Btn_Del_Macro, Qt::LeftButton);
    EXPECT_EQ(Combo_Texts().mid(8), QStringList({"gece raporu", "Hafta Sonu"}));
    EXPECT_EQ(Page->Combo_Makrolar->ItemIndex(), 9);
    EXPECT_EQ(Menu->SelectIndex(), 9);
    QTest::mouseClick(Page->Btn_Del_Macro, Qt::LeftButton);
    EXPECT_EQ(Combo_Texts().mid(8), QStringList({"gece raporu"}));
    EXPECT_EQ(Page->Combo_Makrolar->ItemIndex(), 8);
    EXPECT_EQ(Menu->SelectIndex(), 8);
    EXPECT_TRUE(sink.Messages.empty());

    // a report is not deleted
    Page->Rapor_Sec(1);
    // Called directly because the button is hidden while a report is selected. The handler has to
    // refuse by itself and must not rely on the button being out of reach.
    Page->Btn_Del_MacroClick();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Raporlar silinemez!\rSilmek için bir makro seçin.");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    EXPECT_EQ(sink.Messages[0].Style, 48u);
    EXPECT_EQ(Page->Combo_Makrolar->count(), 9);

    // the macros come back with the page
    Open_Page();
    // The page was built anew, so this list comes from what was stored and shows that overwriting
    // and deleting reached the stored macros.
    EXPECT_EQ(Combo_Texts().mid(8), QStringList({"gece raporu"}));
    Page->Rapor_Sec(8);
    Png("TFormAyrintiliGecisRaporu_Makro");
}

TEST_P(ReportsPageTest, SavingAReportWritesItsSettingsAndAMacroItsSection)
{
    Page->Rapor_Sec(3);
    QTest::keyClicks(Page->Edit_Plaka_No, " 34 ABC ");
    QTest::mouseClick(Page->Btn_Save_Macro, Qt::LeftButton);
    // Reads the settings into a filter that has never been near the page, so the value can only
    // come from the file. The plate is stored trimmed.
    TReportFilter read("Kapi_Bazinda_Ayrintili_Gecis_Raporu", QString(), 3);
    TReportFilter::Ayarlari_Oku(TGlobals::SettingsFileName(), read, false);
    EXPECT_EQ(read.Plaka_No, "34 ABC");

    Macro(2, "Aylık");
    Page->Rapor_ve_Makrolari_Yukle();
    Page->Rapor_Sec(8);
    QTest::keyClicks(Page->Edit_Kart_No, "2222");
    QTest::mouseClick(Page->Btn_Save_Macro, Qt::LeftButton);
    // Macros have a file and a section of their own. The filter starts with type 10, so the 2 read
    // back shows that a macro's type is stored along with its criteria.
    TReportFilter macro(TReportFilter::Macro_Section("Aylık"), QString(), 10);
    TReportFilter::Ayarlari_Oku(TGlobals::MacroFileName(), macro, true);
    EXPECT_EQ(macro.Kart_No, 2222);
    EXPECT_EQ(macro.Report_Type, 2);
}

TEST_P(ReportsPageTest, AMacroListsInItsReportsGridAndTheReportKeepsItsCriteria)
{
    TRecordingSink sink;
    TReportFilter* own = Page->Report_Filter(2);
    // A name that fits nobody. If the macro were run with the report's own criteria, the grid
    // would stay empty, and if the macro's criteria were left behind in the report, this name
    // would be gone.
    own->Person_Name = "zzz";
    {
        TReportFilter m(QString(), "Mart", 2);
        m.Macro_Report = true;
        m.Begin_Time = ReportSeed::Day();
        m.End_Time = tarnZaman::EncodeDateTime(2024, 3, 5, 23, 59, 59);
        m.Gecis_Yonu = 0;
        m.Basarili_Gecisler = false;
        TReportFilter::Makro_Kaydet(m);
    }
    Page->Rapor_ve_Makrolari_Yukle();
    Page->Rapor_Sec(8);
    EXPECT_EQ(Page->Edit_Begin_Date->Date(), ReportSeed::Day());
    EXPECT_EQ(Page->Edit_End_Time->text(), "23:59:59");
    EXPECT_EQ(Page->Radio_Direction->ItemIndex(), 0);
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    EXPECT_TRUE(sink.Messages.empty());

    // The macro is of type 2, so it lists in the grid and card of that report and not in one of
    // its own. Its criteria are lent to the report for the run and taken back afterwards.
    TTarnGrid* grid = Page->Grid(2);
    EXPECT_EQ(Page->CardPanel_Logs->currentWidget(), Page->Card(2));
    EXPECT_TRUE(Grid_Text(grid).contains("Ali Yılmaz")) << Grid_Text(grid).toStdString();
    // the report's own criteria are back; the macro holds the columns of the listing
    EXPECT_EQ(own->Person_Name, "zzz");
    EXPECT_FALSE(own->Macro_Report);
    const TReportFilter* macro = Page->Secili_Filtre();
    // The run sets the column numbers on the report's filter. The selected macro needs them as
    // well, so they must be equal in both, and at least 1 because column 0 belongs to the grid.
    ASSERT_GE(macro->Direction_Column, 1);
    EXPECT_EQ(macro->Direction_Column, own->Direction_Column);
    EXPECT_EQ(macro->Status_Column, own->Status_Column);

    // the direction and status pictures stand in the margin left of their texts
    int row = 1;
    // Skips the caption rows, which have no row object, to reach the first row of a passage. It is
    // then scrolled to the top, so that it is in the grabbed picture.
    while (row < grid->RowCount() && grid->RowObject(row) == nullptr)
        ++row;
    ASSERT_LT(row, grid->RowCount());
    grid->SetTopRow(row);
    TTestWindow::Pump();
    const QImage image = TTestWindow::Grab(grid->viewport());
    // The text begins 24 pixels in, which leaves room for a picture. Counting strongly coloured
    // pixels in the first 20 tells a picture from black text or a white or grey ground; a few
    // stray ones are not enough.
    for (int column : {macro->Direction_Column, macro->Status_Column}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(grid->GridColumns()[column].Properties.VisualProperties.MarginX, 24);
        const QRect cell = grid->CellRect(column, row);
        int coloured = 0;
        for (int x = cell.left() + 1; x < cell.left() + 21; ++x)
            for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                coloured += c.saturation() > 60 ? 1 : 0;
            }
        EXPECT_GT(coloured, 10);
    }
    Png("TFormAyrintiliGecisRaporu_Makro_Listesi");

    // a failing run shows its error once the report has its own criteria back
    ReportSeed::Exec(Main->Database(), "ALTER TABLE Logs RENAME TO Logs_Kayip", {});
    // The same run now fails in the database. Whatever the run changed has to be undone on this
    // way out too: the criteria, the running mark, the buttons and the wait cursor.
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Caption, "Hata");
    EXPECT_FALSE(sink.Messages[0].Text.isEmpty());
    EXPECT_EQ(own->Person_Name, "zzz");
    EXPECT_FALSE(own->Macro_Report);
    EXPECT_EQ(Page->CardPanel_Logs->currentWidget(), Page->Card(2));
    EXPECT_FALSE(Page->Running());
    EXPECT_TRUE(Page->Btn_Raporla->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_P(ReportsPageTest, AnOperatorWithoutDoorsGetsNoPassageInAnyReportAndIsToldSo)
{
    TRecordingSink sink;
    const QStringList names = {"Ali Yılmaz", "Ayşe O'Brien", "Can Demir", "Deniz Kaya", "34 ABC 12"};
    // Tells which of the seeded names appear in a grid, so the check does not depend on columns,
    // headings or totals.
    auto names_in = [&](TTarnGrid* grid) {
        QStringList found;
        const QString text = Grid_Text(grid);
        for (const QString& n : names)
            if (text.contains(n))
                found << n;
        return found;
    };
    // the listed reports by menu place; the person list alone does not go by doors
    const int types[] = {0, 1, 2, 3, 4, 6, 7, 9};
    // Runs all eight reports one after another for the seed's day and in both directions, and
    // returns the names found by place in the menu. The grid is picked by type, which differs from
    // the place.
    auto list_all = [&] {
        std::vector<QStringList> out;
        for (int i = 0; i < 8; ++i) {
            Page->Rapor_Sec(i);
            Page->Edit_Begin_Date->SetDate(ReportSeed::Day());
            Page->Edit_End_Date->SetDate(ReportSeed::Day());
            Page->Radio_Direction->SetItemIndex(0);
            QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
            out.push_back(names_in(Page->Grid(types[i])));
        }
        return out;
    };
    // the administrator sees every door
    EXPECT_TRUE(Page->Label_No_Doors->isHidden());
    // Listed first with every door visible. Without this the empty lists further down would prove
    // nothing, as they could just as well come from a seed or a period without passages.
    const std::vector<QStringList> all = list_all();
    // the person-based summary (1) and the inside/outside list (9) may hold nobody on the
    // seed's day; the rest list the seed's passages
    for (int i = 0; i < 8; ++i)
        if (types[i] != 1 && types[i] != 9) {
            EXPECT_FALSE(all[size_t(i)].isEmpty()) << types[i];
        }

    // an operator whose door list is empty: no door, so no passage anywhere
    Main->Operator().User_Type = 1;
    // An empty list means no door for an operator, not all doors. The tree is loaded again so that
    // the page notices the change and shows its note.
    Main->Operator().UserInfo().Doors.Door_Codes.clear();
    Page->Kapi_Agacini_Yukle();
    EXPECT_TRUE(Page->Label_No_Doors->isVisible());
    EXPECT_EQ(Page->Label_No_Doors->text(), "Size tanımlı kapı yok.");
    const std::vector<QStringList> none = list_all();
    for (int i = 0; i < 8; ++i) {
        // The person list must be the same as before, name by name; every other report must come
        // out empty, and without a message box.
        if (types[i] == 6) {
            EXPECT_EQ(none[size_t(i)], all[size_t(i)]) << "the person list goes by no door";
        } else {
            EXPECT_TRUE(none[size_t(i)].isEmpty()) << types[i] << ": " << none[size_t(i)].join(", ").toStdString();
        }
    }
    EXPECT_TRUE(sink.Messages.empty());
    Png("TFormAyrintiliGecisRaporu_Kapisiz");
}

TEST_P(ReportsPageTest, PreviewAndExportNeedTheExportRight)
{
    TRecordingSink sink;
    Page->Rapor_Sec(0);
    Page->Edit_Begin_Date->SetDate(ReportSeed::Day());
    Page->Edit_End_Date->SetDate(ReportSeed::Day());
    Page->Radio_Direction->SetItemIndex(0);
    int previews = 0;
    // Stands in for the preview window: it counts the dialog, takes a picture and closes it, so
    // the run returns at once.
    TModalRunner::Hook() = [&](QDialog& d) {
        ++previews;
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        TTestWindow::Pump();
        TTestWindow::SavePng(&d, "TFormAyrintiliGecisRaporu_Onizleme");
        d.done(0);
        return 0;
    };
    Main->Operator().User_Type = 1;
    // The operator may see all three doors, so an empty grid in the first half can come only from
    // the missing export right.
    Main->Operator().UserInfo().Doors.Door_Codes =
        QString("%1,%2,%3").arg(Door_Codes[11]).arg(Door_Codes[12]).arg(Door_Codes[13]);
    Main->Operator().UserInfo().Raporlar = true;
    Main->Operator().UserInfo().Raporlar_Export = false;
    // Without the right both buttons do nothing at all: no dialog, no file, no message, and the
    // grid is not filled either, so the check comes before the listing.
    QTest::mouseClick(Page->Btn_Rapor_Onizleme, Qt::LeftButton);
    QTest::mouseClick(Page->Btn_Rapor_Excele_Aktar, Qt::LeftButton);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(Grid_Text(Page->Grid(0)), QString()); // nothing listed either

    Main->Operator().UserInfo().Raporlar_Export = true;
    // The preview makes the listing itself, without Btn_Raporla being pressed first, which is why
    // the grid now holds the doors' names.
    QTest::mouseClick(Page->Btn_Rapor_Onizleme, Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(Grid_Text(Page->Grid(0)).contains("Ana Giriş"));
    QTest::mouseClick(Page->Btn_Rapor_Excele_Aktar, Qt::LeftButton);
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(QFile::exists(Opened[0]));
    EXPECT_TRUE(sink.Messages.empty());
    Png("TFormAyrintiliGecisRaporu_Liste");
}

// Reaches into a run that is still going on. A queued call is posted before the button is pressed;
// the events handled during the run deliver it, and it then tries to start a second report in
// three ways.
TEST_P(ReportsPageTest, AnotherRunIsRefusedWhileOneIsUnderWay)
{
    Page->Rapor_Sec(0);
    Page->Edit_Begin_Date->SetDate(ReportSeed::Day());
    Page->Edit_End_Date->SetDate(ReportSeed::Day());
    Page->Radio_Direction->SetItemIndex(0);
    const int list = 5; // the person list
    // Both begin with the value that fails the test, so if the queued call never met a run, the
    // checks below notice it.
    bool inside = false, buttons = true;
    int attempts = 0;
    std::function<void()> knock = [&] {
        // As long as no run is under way the call queues itself again, at most 1000 times, so a
        // run that never starts cannot keep the test going for ever.
        if (!Page->Running() && ++attempts < 1000) {
            QMetaObject::invokeMethod(qApp, knock, Qt::QueuedConnection);
            return;
        }
        inside = Page->Running();
        buttons = Page->Btn_Raporla->isEnabled() || Page->Btn_Add_Macro->isEnabled() || Page->Btn_Del_Macro->isEnabled() ||
                  Page->Btn_Save_Macro->isEnabled();
        // the operator picks another report and presses again; the page is asked directly too
        Page->Rapor_Sec(list);
        // The button is disabled by now, so the press alone would prove little; the two direct
        // calls check that the page itself refuses a second run.
        QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
        Page->Rapor_Islemleri(Page->Btn_Raporla);
        Page->Rapor_Calistir(0);
    };
    QMetaObject::invokeMethod(qApp, knock, Qt::QueuedConnection);
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(buttons);
    // the first run listed; the person list was never run
    EXPECT_TRUE(Grid_Text(Page->Grid(0)).contains("Ana Giriş"));
    // Place 5 in the combo is type 6, so an empty grid 6 shows that none of the three attempts
    // listed anything, while the first run finished its own grid.
    EXPECT_EQ(Grid_Text(Page->Grid(6)), QString());
    EXPECT_TRUE(Page->Btn_Raporla->isEnabled());
    // once it is over, a run starts again
    Page->Rapor_Sec(list);
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    EXPECT_TRUE(Grid_Text(Page->Grid(6)).contains("Can Demir"));
}

TEST_P(ReportsPageTest, EachReportKeepsItsPeriodWhenAnotherIsShown)
{
    // Writes the period into the controls only, without running or saving. Keeping it is therefore
    // up to the change of the report.
    const auto set = [&](TDateTime Begin, const QString& BeginTime, TDateTime End, const QString& EndTime) {
        Page->Edit_Begin_Date->SetDateTime(Begin);
        Page->Edit_Begin_Time->setText(BeginTime);
        Page->Edit_End_Date->SetDateTime(End);
        Page->Edit_End_Time->setText(EndTime);
    };
    const auto shown = [&] {
        return QStringList{tarnZaman::Normal_Tarih_Kalibi(Page->Edit_Begin_Date->Date()), Page->Edit_Begin_Time->text(),
                           tarnZaman::Normal_Tarih_Kalibi(Page->Edit_End_Date->Date()), Page->Edit_End_Time->text()};
    };
    const int entryExit = Index_Of("Personel Giriş-Çıkış Raporu");
    ASSERT_GE(entryExit, 0);
    Page->Rapor_Sec(0);
    // The period the page opens with. The second report has not been touched yet, so it must show
    // this one and not what was just entered for the first.
    const QStringList today = shown();
    set(tarnZaman::EncodeDateTime(2024, 5, 1), "07:15:00", tarnZaman::EncodeDateTime(2024, 5, 31), "18:30:00");
    // through the main window's menu to another report, which shows its own period
    Page->Rapor_Sec(entryExit);
    EXPECT_EQ(shown(), today);
    set(tarnZaman::EncodeDateTime(2024, 6, 3), "08:00:00", tarnZaman::EncodeDateTime(2024, 6, 4), "17:00:00");
    // back through the combo, as the operator picks it
    Page->Combo_Makrolar->SetItemIndex(0);
    // Setting the index from code stands for the pick in the list, and the handler is then called
    // by hand. Both ways, menu and combo, have to keep the period of the report being left.
    Page->Combo_MakrolarSelected();
    EXPECT_EQ(shown(), (QStringList{"01.05.2024", "07:15:00", "31.05.2024", "18:30:00"}));
    Page->Rapor_Sec(entryExit);
    EXPECT_EQ(shown(), (QStringList{"03.06.2024", "08:00:00", "04.06.2024", "17:00:00"}));
    // a reload of the macros keeps them too
    Page->Rapor_ve_Makrolari_Yukle();
    // The reload makes the lists anew, yet each report has to keep the period entered for it.
    // Going to the first report and back makes the page read it from the filter and not from boxes
    // left unchanged.
    Page->Rapor_Sec(0);
    Page->Rapor_Sec(entryExit);
    EXPECT_EQ(shown(), (QStringList{"03.06.2024", "08:00:00", "04.06.2024", "17:00:00"}));
}

TEST_P(ReportsPageTest, AnEmptyListingSaysWhy)
{
    TRecordingSink sink;
    const QString none = QString::fromUtf8("Seçilen kriterlere uygun kayıt bulunamadı.");
    struct TCase
    {
        QString Caption;
        bool Directions; // the note on entry and exit doors
        bool Finds;      // the seed gives rows without the name
    };
    // Two of the reports pair entries with exits and so add a hint about the door directions to
    // the note. The inside/outside list is not run a second time, as the seed may leave it empty
    // even without the name.
    for (const TCase& c : {TCase{"Ayrıntılı Personel Geçiş Raporu", false, true},
                           TCase{"Personel Giriş-Çıkış Raporu", true, true},
                           TCase{"İçeridekiler-Dışarıdakiler Raporu", true, false}}) {
        SCOPED_TRACE(c.Caption.toStdString());
        Page->Rapor_Sec(Index_Of(c.Caption));
        Page->Edit_Begin_Date->SetDateTime(ReportSeed::Day());
        Page->Edit_End_Date->SetDateTime(ReportSeed::Day() + 30);
        Page->Edit_Ad_Soyad->setText("Böyle Biri Yok");
        QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
        // The reason stands on the page itself; an empty listing is not an error, so no message
        // box may come.
        EXPECT_TRUE(sink.Messages.empty());
        EXPECT_TRUE(Page->Label_Bos_Rapor->isVisible());
        const QString text = Page->Label_Bos_Rapor->text();
        EXPECT_TRUE(text.startsWith(none)) << text.toStdString();
        EXPECT_EQ(text.contains(QString::fromUtf8("\"Giriş\" ya da \"Çıkış\"")), c.Directions) << text.toStdString();
        if (c.Directions)
            Png("TFormAyrintiliGecisRaporu_Bos_Giris_Cikis");
        // another report does not carry the note; back again it is there
        Page->Rapor_Sec(Index_Of("Geçiş Yapmayan Personeller Raporu"));
        // The note belongs to the report whose listing was empty: it is hidden for another one and
        // returns with its own, without a new run.
        EXPECT_FALSE(Page->Label_Bos_Rapor->isVisible());
        Page->Rapor_Sec(Index_Of(c.Caption));
        EXPECT_TRUE(Page->Label_Bos_Rapor->isVisible());
        // a listing that finds rows clears it
        if (c.Finds) {
            Page->Edit_Ad_Soyad->clear();
            QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
            EXPECT_FALSE(Page->Label_Bos_Rapor->isVisible());
        }
    }
}

// Nobody inside while organisations are grouped: no heading stands over nobody, and the
// listing, the preview and the export each say that nothing was found.
TEST_P(ReportsPageTest, AnInsideListOfNobodySaysSoForEveryRun)
{
    TRecordingSink sink;
    int previews = 0;
    // Closes a preview at once and counts it, so one that opens against the rule is reported
    // instead of stopping the test.
    TModalRunner::Hook() = [&](QDialog& d) {
        ++previews;
        d.done(0);
        return 0;
    };
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Code_Access_Groups = 7", {});
    Page->Rapor_Sec(Index_Of("İçeridekiler-Dışarıdakiler Raporu"));
    // Item 0 lists those inside and item 1 those outside. Grouping is switched on because a
    // heading could otherwise be left standing without anybody under it.
    Page->Radio_Iceride_Disarida_Durumu->SetItemIndex(0);
    Page->Check_Grupla_Organizasyon->setChecked(true);
    // only exits: Ali's of 17:30 under Merkez is read, so nobody stands inside
    Page->Radio_Direction->SetItemIndex(2);
    // All three ways to run go through the same check. Grid_Text also gathers headings, so the
    // empty text means that not even Merkez is shown.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Page->Btn_Raporla, Page->Btn_Rapor_Onizleme,
                                                                     Page->Btn_Rapor_Excele_Aktar}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(Grid_Text(Page->Grid(9)), QString());
        EXPECT_TRUE(Page->Label_Bos_Rapor->isVisible());
        EXPECT_TRUE(Page->Label_Bos_Rapor->text().startsWith(QString::fromUtf8("Seçilen kriterlere uygun kayıt bulunamadı.")));
    }
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(sink.Messages.empty());
    Png("TFormAyrintiliGecisRaporu_Iceride_Kimse_Yok");
    // the outside list of the same passages holds Ali under his heading
    Page->Radio_Iceride_Disarida_Durumu->SetItemIndex(1);
    // The same passages, now read for those outside, do give a row. So the empty list above comes
    // from the choice of inside, not from a period or a filter without passages.
    QTest::mouseClick(Page->Btn_Raporla, Qt::LeftButton);
    EXPECT_TRUE(Grid_Text(Page->Grid(9)).contains("Merkez"));
    EXPECT_FALSE(Page->Label_Bos_Rapor->isVisible());
}

TEST_P(ReportsPageTest, AnExportTheDesktopCannotOpenIsToldInTurkishWithItsPlace)
{
    TRecordingSink sink;
    QStringList folders;
    // The folder opener is shared by the whole program, so the one in force is kept here and put
    // back at the end.
    const auto keptFolder = TExcelApplication::Folder_Opener();
    // Notes the file like the usual hook but reports that it could not be opened, which leads the
    // page to the message under test.
    TExcelApplication::Opener() = [this](const QString& File) {
        Opened << File;
        return false;
    };
    TExcelApplication::Folder_Opener() = [&](const QString& Folder) {
        folders << Folder;
        return true;
    };
    Page->Rapor_Sec(0);
    Page->Edit_Begin_Date->SetDateTime(ReportSeed::Day());
    Page->Edit_End_Date->SetDateTime(ReportSeed::Day() + 30);
    // The answer for the message box, given beforehand. Yes makes the page open the folder of the
    // file, which the second opener notes.
    sink.Answers = {IDYES};
    Page->Rapor_Calistir(2);
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(QFile::exists(Opened[0]));
    // The export itself worked, so the message is information and not an error: it names the full
    // path, and its two buttons offer the folder.
    ASSERT_EQ(sink.Messages.size(), 1u);
    const TRecordingSink::TEntry& m = sink.Messages[0];
    EXPECT_EQ(m.Caption, "Bilgi");
    EXPECT_EQ(m.Style, unsigned(MB_ICONINFORMATION | MB_YESNO));
    EXPECT_TRUE(m.Text.contains(QDir::toNativeSeparators(Opened[0]))) << m.Text.toStdString();
    EXPECT_TRUE(m.Text.startsWith(QString::fromUtf8("Excel dosyası kaydedildi"))) << m.Text.toStdString();
    EXPECT_EQ(folders, QStringList{QFileInfo(Opened[0]).absolutePath()});

    // where the desktop opens no folders the box only tells the place
    TExcelApplication::Folder_Opener() = nullptr;
    // Without a folder opener there is nothing to offer, so the box has only OK and does not
    // mention a folder. The number of opened folders stays at 1 from the first export.
    Page->Rapor_Calistir(2);
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[1].Style, unsigned(MB_ICONINFORMATION | MB_OK));
    EXPECT_FALSE(sink.Messages[1].Text.contains(QString::fromUtf8("klasör")));
    EXPECT_EQ(folders.size(), 1);
    for (const auto& e : sink.Messages)
        EXPECT_NE(e.Caption, "Hata");
    TExcelApplication::Folder_Opener() = keptFolder;
}

TEST_P(ReportsPageTest, BackToTheMenuTellsTheMainWindow)
{
    QTest::mouseClick(Page->Btn_Form_Hidden, Qt::LeftButton);
    // The main menu is asked for first and the flags come after it, each through its own callback
    // from Open_Page; the list compares the order as well.
    EXPECT_EQ(Notes, QStringList({"main menu", "2"}));
}

PORTAVO_DB_TEST_SUITE(ReportsPageTest);
