/*
 * Builds the reports page: the filter controls, one card with a grid per report type, and the runs
 * that list, preview or export the chosen report. The combo holds a filter pointer per item,
 * either a report's own filter or a macro's; Filtreyi_Forma_Yaz copies the selected one into the
 * controls and Formu_Filtreye_Yaz copies the controls back before a run or a save. A run goes
 * through Hazirla, Calistir and Rapor_Turu_Calistir, which lends a macro's filter to the report
 * for that time. FRunning keeps runs and macro changes from overlapping. The page expects its
 * lists, then its reports and macros, to be loaded before a report is chosen.
 */
#include "reports/TFormAyrintiliGecisRaporu.h"

#include "controls/TEditDate.h"
#include "controls/TNumberEdit.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TListItems.h"
#include "controls/TMyComboBox.h"
#include "controls/TOrderEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TWexoListMenu.h"
#include "controls/TWexoListView.h"
#include "core/Exception.h"
#include "core/TDefaultDateTime.h"
#include "core/TGraphic.h"
#include "core/TModalRunner.h"
#include "core/TStringList.h"
#include "core/TTarnDialog.h"
#include "core/tarnGoruntu.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "controls/TDialogParts.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "reports/TGrupBazindaAyrintiliGecisRaporu.h"
#include "reports/TGrupBazindaToplamGecisRaporu.h"
#include "reports/TGrupluGecisRaporu.h"
#include "reports/TKisiListesiRaporu.h"
#include "reports/TLogIslemleri.h"
#include "reports/TPersonelGirisCikisRaporu.h"
#include "reports/TPersonelIceridekilerDisaridakilerRaporu.h"
#include "reports/TReportFilter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QFontMetrics>

#include <algorithm>
#include <exception>

namespace {

// The page's grids, cards and their names, by report type.
struct TTypeEntry
{
    const char* Grid;
    const char* Card;
    bool Icons; // the direction and status pictures are painted in its grid
};
// The index is the report type, the same one that Cards, Grids and FListed_Empty use, so the order
// must not change.
const TTypeEntry Types[TFormAyrintiliGecisRaporu::Type_Count] = {
    {"Grid_Ayrintili_Personel_Gecis_Raporu", "Card_Ayrintili_Personel_Gecis_Raporu", true},
    {"Grid_Gecmeyenler_Raporu", "Card_Ayrintili_Personel_Gecis_Raporu_Gecmeyenler", false},
    {"Grid_Personel_Bazinda_Ayrintili_Gecis_Raporu", "Card_Personel_Bazinda_Ayrintili_Gecis_Raporu", true},
    {"Grid_Kapi_Bazinda_Ayrintili_Gecis_Raporu", "Card_Kapi_Bazinda_Ayrintili_Gecis_Raporu", true},
    {"Grid_Grup_Bazinda_Ayrintili_Gecis_Raporu", "Card_Grup_Bazinda_Ayrintili_Gecis_Raporu", true},
    {"Grid_Grup_Bazinda_Toplam_Gecis_Raporu", "Card_Grup_Bazinda_Toplam_Gecis_Raporu", true},
    {"Grid_Personel_Listesi", "Card_Personel_Listesi", false},
    {"Grid_Personel_Giris_Cikis_Raporu", "Card_Personel_Giris_Cikis_Raporu", false},
    {"Grid_Log_Islemleri", "Card_Log_Islemleri", true},
    {"Grid_Personel_Iceridekiler_Disaridakiler_Raporu", "Card_Personel_Iceridekiler_Disaridakiler_Raporu", false},
};

// The reports the combo and the menu list, in this order; 5 and 8 run only as macros.
constexpr int Listed_Types[] = {0, 1, 2, 3, 4, 6, 7, 9};

// Controls by report type: one letter per column of types 0, 1, 2 and 3, 4, 5, 6, 7,
// 8, 9. E enabled, D disabled, '-' left as it is, V shown, H hidden, X Vehicle
// groups decide, P as the plate column switch.
int Type_Column(int Type)
{
    // Types 2 and 3 share column 2, hence nine letters for ten types: type 9 reads letter 8. A
    // number outside the types falls back to column 2, which keeps the lookups below inside their
    // strings.
    static constexpr int columns[TFormAyrintiliGecisRaporu::Type_Count] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8};
    return Type >= 0 && Type < TFormAyrintiliGecisRaporu::Type_Count ? columns[Type] : 2;
}
// Each of these strings needs one letter per column; a new type with its own column needs a letter
// in all of them, as the index is not checked against their length.
constexpr const char* Row_Direction_Switches = "EDEE-DDED"; // Geçiş Yönü, Geçiş Durumu
constexpr const char* Row_Person_Switches = "EDDD-EDED";    // Kart No2, Telefon1, Telefon2
constexpr const char* Row_Zone_Switch = "EDDD-DEEE";        // Kapı Bölgesi
constexpr const char* Row_Plate_Switch = "XDXX-DXXX";       // Araç Plaka No
constexpr const char* Row_Plate_Panel = "PPPPDPPPP";
constexpr const char* Row_Shown_Panel = "EEEEDEEEE"; // Gösterilecek Alanlar
constexpr const char* Row_Group_Switches = "DDDEEDDDD";
constexpr const char* Row_Direction_Panel = "VVVVVHVVV";
constexpr const char* Row_Door_Tree = "VVVVVHVVV";
constexpr const char* Row_Date_Range = "VVVVVHVVH";
constexpr const char* Row_Total_Switch = "HHHHHHVHH";
constexpr const char* Row_Inside_Outside = "HHHHHHHHV";

void Set_State(QWidget* W, char State)
{
    // Any other letter, such as '-', leaves the control in the state the previous report gave it.
    if (State == 'E')
        W->setEnabled(true);
    else if (State == 'D')
        W->setEnabled(false);
}

QCheckBox* Check(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* c = new QCheckBox(Text, Parent);
    c->setObjectName(Name);
    return c;
}

// The picture of a passage's result in the status column.
int Status_Image(uint8_t Event)
{
    // Success is tested first, so the event numbers below matter only for events that test does
    // not accept.
    if (TMainClass::Tools::Is_Success_Event(Event))
        return 19;
    if (Event == 17 || Event == 19)
        return 49;
    if (Event == 20 || Event == 44 || Event == 45)
        return 4;
    return TMainClass::Tools::Is_Device_Event(Event, false) ? 48 : 20;
}

QString Error_Text(std::exception_ptr Error)
{
    try {
        // Rethrowing is the way to get the type back from an exception_ptr. The pointer must hold
        // an exception; the caller checks that before asking for the text.
        std::rethrow_exception(Error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        // The text of a standard exception is read as UTF-8. Anything thrown that is neither kind
        // ends in the general sentence below.
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Rapor hazırlanamadı.");
}

// The macro name: "Makro Adı" with "Tamam" and "İptal".
class TMakroAdiDialog : public TTarnDialog
{
public:
    explicit TMakroAdiDialog(QWidget* Parent) : TTarnDialog(Parent)
    {
        setWindowTitle(QStringLiteral("Makro Ekle"));
        setObjectName("Makro_Adi_Dialog");
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Makro Adı"), this));
        Edit = new QLineEdit(this);
        Edit->setObjectName("Edit_Makro_Adi");
        Edit->setMinimumWidth(320);
        l->addWidget(Edit);
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        // Sets both button pointers, which are used right after it.
        l->addLayout(TDialogParts::Ok_Cancel_Row(nullptr, ok, cancel));
        ok->setObjectName("Btn_Tamam");
        cancel->setObjectName("Btn_Iptal");
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    // Public because Makro_Adi_Sor fills it before the dialog runs and reads it afterwards.
    QLineEdit* Edit;
};

} // namespace

// Makes the controls and connects them, nothing more: the reports and the combo's items come with
// Rapor_ve_Makrolari_Yukle, the lists with Form_Hazirla and the grid columns with the first
// Form_Goster. The widgets hang below Panel_Form, so Qt deletes them together with it.
TFormAyrintiliGecisRaporu::TFormAyrintiliGecisRaporu(TMainClass& Main, QWidget* Owner)
    : TBaseMenuForm(Owner), FMain(Main)
{
    setWindowTitle(QStringLiteral("Raporlar"));
    resize(1200, 720);
    QVBoxLayout* fl = nullptr;
    Panel_Form = Make_Page_Panel(2, fl);
    fl->setSpacing(2);

    // ---- top bar: report, macro buttons, run buttons, progress
    Panel_Top = new QWidget(Panel_Form);
    Panel_Top->setObjectName("Panel_Top");
    auto* tl = new QHBoxLayout(Panel_Top);
    tl->setContentsMargins(4, 2, 4, 2);
    tl->setSpacing(6);
    Btn_Form_Hidden = Text_Button(Panel_Top, "Btn_Form_Hidden", QStringLiteral("◀"),
                                  QStringLiteral("   Menü Penceresini Gizle   "), 28);
    Combo_Makrolar = new TMyComboBox(Panel_Top);
    Combo_Makrolar->setObjectName("Combo_Makrolar");
    Combo_Makrolar->setMaxVisibleItems(20);
    Combo_Makrolar->setMinimumWidth(250);
    Btn_Save_Macro = Text_Button(Panel_Top, "Btn_Save_Macro", QStringLiteral("Kaydet"),
                                 QStringLiteral("   Ayarları Kaydet   "), 28);
    Btn_Add_Macro = Text_Button(Panel_Top, "Btn_Add_Macro", QStringLiteral("Makro Ekle"),
                                QStringLiteral("   Makro Ekle   "), 28);
    Btn_Del_Macro = Text_Button(Panel_Top, "Btn_Del_Macro", QStringLiteral("Makro Sil"),
                                QStringLiteral("   Makro Sil   "), 28);
    Label_Report_Caption = new QLabel(Panel_Top);
    Label_Report_Caption->setObjectName("Label_Report_Caption");
    {
        // font() returns a copy, so the changed font has to be set back on the label.
        QFont f = Label_Report_Caption->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 1);
        Label_Report_Caption->setFont(f);
    }
    Btn_Raporla = new QPushButton(QStringLiteral("Raporla"), Panel_Top);
    Btn_Raporla->setObjectName("Btn_Raporla");
    Btn_Raporla->setMinimumWidth(90);
    Btn_Rapor_Onizleme = Text_Button(Panel_Top, "Btn_Rapor_Onizleme", QStringLiteral("Önizleme"),
                                     QStringLiteral("   Rapor Önizleme   "), 28);
    Btn_Rapor_Excele_Aktar = Text_Button(Panel_Top, "Btn_Rapor_Excele_Aktar", QStringLiteral("Excel"),
                                         QStringLiteral("   Excele Aktar   "), 28);
    Panel_Progress = new QLabel(Panel_Top);
    Panel_Progress->setObjectName("Panel_Progress");
    Panel_Progress->setFixedWidth(180);
    {
        auto* pl = new QHBoxLayout(Panel_Progress);
        pl->setContentsMargins(2, 2, 2, 2);
        Gosterge = new QProgressBar(Panel_Progress);
        Gosterge->setObjectName("Gosterge");
        Gosterge->setTextVisible(false);
        pl->addWidget(Gosterge);
    }
    // Hidden until a report needs it; the runs hand this panel to the reports together with the
    // bar inside it.
    Panel_Progress->hide();
    tl->addWidget(Btn_Form_Hidden);
    tl->addWidget(new QLabel(QStringLiteral("Rapor Türü"), Panel_Top));
    tl->addWidget(Combo_Makrolar);
    tl->addWidget(Btn_Save_Macro);
    tl->addWidget(Btn_Add_Macro);
    tl->addWidget(Btn_Del_Macro);
    tl->addSpacing(12);
    // The caption has the stretch, so it takes the spare width and keeps the run buttons at the
    // right edge.
    tl->addWidget(Label_Report_Caption, 1);
    tl->addWidget(Panel_Progress);
    tl->addWidget(Btn_Raporla);
    tl->addWidget(Btn_Rapor_Onizleme);
    tl->addWidget(Btn_Rapor_Excele_Aktar);
    fl->addWidget(Panel_Top);

    // ---- filter: range, person, choices, columns and groupings
    Panel_Filtre = new QWidget(Panel_Form);
    Panel_Filtre->setObjectName("Panel_Filtre");
    auto* rl = new QHBoxLayout(Panel_Filtre);
    rl->setContentsMargins(2, 0, 2, 0);
    rl->setSpacing(4);

    Panel_Tarih_Araligi = new QGroupBox(QStringLiteral("Tarih Aralığı"), Panel_Filtre);
    Panel_Tarih_Araligi->setObjectName("Panel_Tarih_Araligi");
    {
        auto* g = new QGridLayout(Panel_Tarih_Araligi);
        auto date = [&](const char* Name) {
            auto* d = new TEditDate(Panel_Tarih_Araligi);
            d->setObjectName(Name);
            d->SetAyirac(u'.');
            return d;
        };
        auto time = [&](const char* Name) {
            auto* t = new TOrderEdit(Panel_Tarih_Araligi);
            t->setObjectName(Name);
            t->EditType().InputFormat = efTimeHrMinSec;
            t->setFixedWidth(68);
            return t;
        };
        Edit_Begin_Date = date("Edit_Begin_Date");
        Edit_Begin_Time = time("Edit_Begin_Time");
        Edit_End_Date = date("Edit_End_Date");
        Edit_End_Time = time("Edit_End_Time");
        g->addWidget(Edit_Begin_Date, 0, 0);
        g->addWidget(Edit_Begin_Time, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Tarihinden"), Panel_Tarih_Araligi), 0, 2);
        g->addWidget(Edit_End_Date, 1, 0);
        g->addWidget(Edit_End_Time, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Tarihine"), Panel_Tarih_Araligi), 1, 2);
        // An empty row takes the spare height, which keeps the boxes together at the top.
        g->setRowStretch(2, 1);
    }
    rl->addWidget(Panel_Tarih_Araligi);

    Panel_Kisi = new QGroupBox(QStringLiteral("Kişi"), Panel_Filtre);
    Panel_Kisi->setObjectName("Panel_Kisi");
    {
        auto* g = new QGridLayout(Panel_Kisi);
        Edit_Ad_Soyad = new QLineEdit(Panel_Kisi);
        Edit_Ad_Soyad->setObjectName("Edit_Ad_Soyad");
        // digits only, as the card numbers are
        Edit_Kart_No = new TNumberEdit(Panel_Kisi);
        Edit_Kart_No->setObjectName("Edit_Kart_No");
        // Eighteen digits fit a signed 64-bit number, whose largest value has nineteen.
        Edit_Kart_No->setMaxLength(18);
        // Label and box sit in a panel of their own so that Kontrolleri_Duzenle can enable or
        // disable both at once.
        Panel_Plaka_No = new QWidget(Panel_Kisi);
        Panel_Plaka_No->setObjectName("Panel_Plaka_No");
        auto* pl = new QHBoxLayout(Panel_Plaka_No);
        pl->setContentsMargins(0, 0, 0, 0);
        Edit_Plaka_No = new QLineEdit(Panel_Plaka_No);
        Edit_Plaka_No->setObjectName("Edit_Plaka_No");
        auto* plate = new QLabel(QStringLiteral("Plaka No"), Panel_Plaka_No);
        Edit_Plaka_No->setFixedWidth(135);
        pl->addWidget(plate, 1);
        pl->addWidget(Edit_Plaka_No);
        Combo_Organizasyon = new TMyComboBox(Panel_Kisi);
        Combo_Organizasyon->setObjectName("Combo_Organizasyon");
        for (QWidget* w : std::initializer_list<QWidget*>{Edit_Ad_Soyad, Edit_Kart_No, Combo_Organizasyon})
            w->setFixedWidth(135);
        g->addWidget(new QLabel(QStringLiteral("Ad-Soyad"), Panel_Kisi), 0, 0);
        g->addWidget(Edit_Ad_Soyad, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Kart No"), Panel_Kisi), 1, 0);
        g->addWidget(Edit_Kart_No, 1, 1);
        g->addWidget(Panel_Plaka_No, 2, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Organizasyon"), Panel_Kisi), 3, 0);
        g->addWidget(Combo_Organizasyon, 3, 1);
        g->setRowStretch(4, 1);
    }
    rl->addWidget(Panel_Kisi);

    Panel_Direction = new QWidget(Panel_Filtre);
    Panel_Direction->setObjectName("Panel_Direction");
    {
        auto* l = new QVBoxLayout(Panel_Direction);
        l->setContentsMargins(0, 0, 0, 0);
        Radio_Direction = new TRadioGroup(QStringLiteral("Sadece şunları göster"), Panel_Direction);
        Radio_Direction->setObjectName("Radio_Direction");
        // The position of an item is what the filter stores as Gecis_Yonu, and 3 and 4 also set
        // the flags for granted and refused passages. Reordering the items would change the
        // meaning of saved filters.
        Radio_Direction->SetItems({QStringLiteral("Tüm Geçişler"), QStringLiteral("Girişler"), QStringLiteral("Çıkışlar"),
                                   QStringLiteral("İzin Verilenler"), QStringLiteral("İzin Verilmeyenler")});
        Radio_Direction->SetItemIndex(3);
        l->addWidget(Radio_Direction);
    }
    rl->addWidget(Panel_Direction);

    Panel_Iceride_Disarida_Durumu = new QWidget(Panel_Filtre);
    Panel_Iceride_Disarida_Durumu->setObjectName("Panel_Iceride_Disarida_Durumu");
    {
        auto* l = new QVBoxLayout(Panel_Iceride_Disarida_Durumu);
        l->setContentsMargins(0, 0, 0, 0);
        Radio_Iceride_Disarida_Durumu = new TRadioGroup(QStringLiteral("İçeride- Dışarıda Durumu"),
                                                        Panel_Iceride_Disarida_Durumu);
        Radio_Iceride_Disarida_Durumu->setObjectName("Radio_Iceride_Disarida_Durumu");
        // The position is stored as Inside_Outside_Status: 0 for those inside, 1 for those
        // outside.
        Radio_Iceride_Disarida_Durumu->SetItems({QStringLiteral("İçeridekiler"), QStringLiteral("Dışarıdakiler")});
        Radio_Iceride_Disarida_Durumu->SetItemIndex(0);
        l->addWidget(Radio_Iceride_Disarida_Durumu);
        l->addStretch(1);
    }
    rl->addWidget(Panel_Iceride_Disarida_Durumu);

    Panel_Gosterilecek_Alanlar = new QGroupBox(QStringLiteral("Gösterilecek Alanlar"), Panel_Filtre);
    Panel_Gosterilecek_Alanlar->setObjectName("Panel_Gosterilecek_Alanlar");
    {
        auto* g = new QGridLayout(Panel_Gosterilecek_Alanlar);
        g->setVerticalSpacing(2);
        Check_Goster_Kart_No = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Kart_No", QStringLiteral(" Kart No"));
        for (int n = 0; n < 4; ++n)
            Check_Goster_Ozel_Grup[n] =
                Check(Panel_Gosterilecek_Alanlar, QStringLiteral("Check_Goster_Ozel_Grup%1").arg(n + 1),
                      QStringLiteral(" Özel Grup %1").arg(n + 1));
        Check_Goster_Gecis_Yonu = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Gecis_Yonu", QStringLiteral(" Geçiş Yönü"));
        Check_Goster_Plaka_No = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Plaka_No", QStringLiteral(" Araç Plaka No"));
        Check_Goster_Gecis_Durumu =
            Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Gecis_Durumu", QStringLiteral(" Geçiş Durumu"));
        Check_Goster_Kart_No2 = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Kart_No2", QStringLiteral(" Kart No2"));
        Check_Goster_Kapi_Bolgesi =
            Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Kapi_Bolgesi", QStringLiteral(" Kapı Bölgesi"));
        Check_Goster_Tel1 = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Tel1", QStringLiteral(" Telefon1"));
        Check_Goster_Tel2 = Check(Panel_Gosterilecek_Alanlar, "Check_Goster_Tel2", QStringLiteral(" Telefon2"));
        QCheckBox* const order[] = {Check_Goster_Kart_No,      Check_Goster_Ozel_Grup[0], Check_Goster_Ozel_Grup[1],
                                    Check_Goster_Ozel_Grup[2], Check_Goster_Ozel_Grup[3], Check_Goster_Gecis_Yonu,
                                    Check_Goster_Plaka_No,     Check_Goster_Gecis_Durumu, Check_Goster_Kart_No2,
                                    Check_Goster_Kapi_Bolgesi, Check_Goster_Tel1,         Check_Goster_Tel2};
        for (int i = 0; i < 12; ++i)
            g->addWidget(order[i], i % 6, i / 6);
    }
    rl->addWidget(Panel_Gosterilecek_Alanlar);

    Panel_Gruplanacak_Alanlar = new QGroupBox(QStringLiteral("Şunlara göre grupla"), Panel_Filtre);
    Panel_Gruplanacak_Alanlar->setObjectName("Panel_Gruplanacak_Alanlar");
    {
        auto* l = new QVBoxLayout(Panel_Gruplanacak_Alanlar);
        l->setSpacing(2);
        Check_Grupla_Organizasyon =
            Check(Panel_Gruplanacak_Alanlar, "Check_Grupla_Organizasyon", QStringLiteral(" Organizasyon"));
        l->addWidget(Check_Grupla_Organizasyon);
        for (int n = 0; n < 4; ++n) {
            Check_Grupla_Ozel_Grup[n] =
                Check(Panel_Gruplanacak_Alanlar, QStringLiteral("Check_Grupla_Ozel_Grup_%1").arg(n + 1),
                      QStringLiteral(" Özel Grup %1").arg(n + 1));
            l->addWidget(Check_Grupla_Ozel_Grup[n]);
        }
        Check_Tek_Satirda_Goster =
            Check(Panel_Gruplanacak_Alanlar, "Check_Tek_Satirda_Goster", QStringLiteral(" Tek satırda göster"));
        Check_Toplam_Satirini_Goster =
            Check(Panel_Gruplanacak_Alanlar, "Check_Toplam_Satirini_Goster", QStringLiteral("Toplam satırını göster"));
        l->addWidget(Check_Tek_Satirda_Goster);
        l->addWidget(Check_Toplam_Satirini_Goster);
        l->addStretch(1);
    }
    rl->addWidget(Panel_Gruplanacak_Alanlar);
    rl->addStretch(1);
    fl->addWidget(Panel_Filtre);

    // ---- doors and the four special groups
    Panel_Ozel_Gruplar = new QWidget(Panel_Form);
    Panel_Ozel_Gruplar->setObjectName("Panel_Ozel_Gruplar");
    Panel_Ozel_Gruplar->setFixedHeight(170);
    {
        auto* l = new QHBoxLayout(Panel_Ozel_Gruplar);
        l->setContentsMargins(2, 0, 2, 0);
        l->setSpacing(4);
        Panel_Tree_Door_List = new QWidget(Panel_Ozel_Gruplar);
        Panel_Tree_Door_List->setObjectName("Panel_Tree_Door_List");
        auto* tv = new QVBoxLayout(Panel_Tree_Door_List);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(1);
        auto* th = new QHBoxLayout;
        th->addWidget(new QLabel(QStringLiteral("Kapılar"), Panel_Tree_Door_List), 1);
        Btn_Tree_Door_List_Expand = Text_Button(Panel_Tree_Door_List, "Btn_Tree_Door_List_Expand", QStringLiteral("+"),
                                                QStringLiteral("   Tümünü Aç / Kapat   "), 18);
        th->addWidget(Btn_Tree_Door_List_Expand);
        tv->addLayout(th);
        Tree_Door_List = new TTarnTreeView(Panel_Tree_Door_List);
        Tree_Door_List->setObjectName("Tree_Door_List");
        Tree_Door_List->SetImages(&TFormResourcesImage::Shared().ImageList_20x24);
        // node texts are not edited here
        Tree_Door_List->ReadOnly = true;
        tv->addWidget(Tree_Door_List, 1);
        // the door tree and the four lists share the width equally, the last one taking what remains
        l->addWidget(Panel_Tree_Door_List, 1);
        // Arrays count the special groups from 0, while object names and captions count them from
        // 1.
        for (int n = 0; n < 4; ++n) {
            Panel_Ozel_Grup[n] = new QWidget(Panel_Ozel_Gruplar);
            Panel_Ozel_Grup[n]->setObjectName(QStringLiteral("Panel_Ozel_Grup_%1").arg(n + 1));
            auto* gv = new QVBoxLayout(Panel_Ozel_Grup[n]);
            gv->setContentsMargins(0, 0, 0, 0);
            gv->setSpacing(1);
            Label_Ozel_Grup[n] = new QLabel(QStringLiteral("Özel Grup %1").arg(n + 1), Panel_Ozel_Grup[n]);
            Label_Ozel_Grup[n]->setObjectName(QStringLiteral("Label_Ozel_Grup_%1").arg(n + 1));
            ListView_Ozel_Grup[n] = new TWexoListView(Panel_Ozel_Grup[n]);
            ListView_Ozel_Grup[n]->setObjectName(QStringLiteral("ListView_Ozel_Grup_%1").arg(n + 1));
            ListView_Ozel_Grup[n]->SetCheckboxes(true);
            ListView_Ozel_Grup[n]->Editing = false;
            ListView_Ozel_Grup[n]->SetColumns({{QString(), 23, taLeftJustify}, {QString(), 200, taLeftJustify}});
            ListView_Ozel_Grup[n]->SetShowColumnHeaders(false);
            // The filter clears the list's selected row when it loses the focus; see eventFilter.
            ListView_Ozel_Grup[n]->installEventFilter(this);
            gv->addWidget(Label_Ozel_Grup[n]);
            gv->addWidget(ListView_Ozel_Grup[n], 1);
            l->addWidget(Panel_Ozel_Grup[n], 1);
        }
    }
    fl->addWidget(Panel_Ozel_Gruplar);

    // ---- one card per report type, each with its grid
    CardPanel_Logs = new QStackedWidget(Panel_Form);
    CardPanel_Logs->setObjectName("CardPanel_Logs");
    // Cards are made for all types, including 5 and 8, which are not offered in the combo but can
    // be shown by a macro.
    for (int t = 0; t < Type_Count; ++t) {
        Cards[t] = new QWidget(CardPanel_Logs);
        Cards[t]->setObjectName(Types[t].Card);
        auto* g = new TTarnGrid(Cards[t]);
        g->setObjectName(Types[t].Grid);
        g->SetColCount(2);
        g->SetRowCount(2);
        g->Loaded();
        g->Set_Editable(false, -1);
        Grids[t] = g;
        CardPanel_Logs->addWidget(Cards[t]);
        // The painters are attached only where a grid can have direction or status pictures. They
        // serve several grids, so they find theirs from Sender.
        if (Types[t].Icons) {
            g->OnDrawCell = [this](QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) {
                Grid_Ayrintili_Personel_Gecis_RaporuDrawCell(Sender, ACol, ARow, Rect, State);
            };
            g->OnGridBeforeDrawCell = [this](QObject* Sender, int ACol, int ARow, QRect, TDrawGrid::TGridDrawState) {
                Grid_Ayrintili_Personel_Gecis_RaporuGridBeforeDrawCell(Sender, ACol, ARow);
            };
        }
    }
    // what an empty listing found, over its grid
    Label_Bos_Rapor = new QLabel(Panel_Form);
    Label_Bos_Rapor->setObjectName("Label_Bos_Rapor");
    Label_Bos_Rapor->setWordWrap(true);
    Label_Bos_Rapor->setMargin(6);
    Label_Bos_Rapor->setStyleSheet(QStringLiteral("QLabel { background: #FFF8DC; border: 1px solid #E0C878; }"));
    Label_Bos_Rapor->hide();
    fl->addWidget(Label_Bos_Rapor);
    Label_No_Doors = new QLabel(QStringLiteral("Size tanımlı kapı yok."), Panel_Form);
    Label_No_Doors->setObjectName("Label_No_Doors");
    Label_No_Doors->setContentsMargins(6, 4, 6, 4);
    Label_No_Doors->hide();
    fl->addWidget(Label_No_Doors);
    fl->addWidget(CardPanel_Logs, 1);

    // One print control serves the previews of all the reports.
    PR_Control = std::make_unique<TPrinterReportControl>();

    // ---- handlers
    connect(Btn_Raporla, &QPushButton::clicked, this, [this] { Rapor_Islemleri(Btn_Raporla); });
    connect(Btn_Rapor_Onizleme, &QToolButton::clicked, this, [this] { Rapor_Islemleri(Btn_Rapor_Onizleme); });
    connect(Btn_Rapor_Excele_Aktar, &QToolButton::clicked, this, [this] { Rapor_Islemleri(Btn_Rapor_Excele_Aktar); });
    connect(Btn_Save_Macro, &QToolButton::clicked, this, [this] { Btn_Save_MacroClick(); });
    connect(Btn_Add_Macro, &QToolButton::clicked, this, [this] { Btn_Add_MacroClick(); });
    connect(Btn_Del_Macro, &QToolButton::clicked, this, [this] { Btn_Del_MacroClick(); });
    connect(Btn_Form_Hidden, &QToolButton::clicked, this, [this] { Btn_Form_HiddenClick(); });
    connect(Btn_Tree_Door_List_Expand, &QToolButton::clicked, this, [this] { Btn_Tree_Door_List_ExpandClick(); });
    // A plain callback rather than a signal: the loads take it out while they change the items and
    // put it back afterwards.
    Combo_Makrolar->OnSelected = [this](QObject*, int) { Combo_MakrolarSelected(); };
    Edit_Begin_Date->OnExit = [this](QObject*) { Edit_Begin_DateExit(Edit_Begin_Date); };
    Edit_End_Date->OnExit = [this](QObject*) { Edit_Begin_DateExit(Edit_End_Date); };
    // A right click selects the node under the pointer, as a left click would.
    Tree_Door_List->OnHitTests = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y, THitTests) {
        if (Button == mbRight)
            Tree_Door_List->Select(Tree_Door_List->GetNodeAt(X, Y));
    };
    Tree_Door_List->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int X, int Y) {
        Tree_Door_ListMouseDown(X, Y);
    };
    // The cards and grids take their size from this panel's resize events.
    CardPanel_Logs->installEventFilter(this);
}

TFormAyrintiliGecisRaporu::~TFormAyrintiliGecisRaporu()
{
    // the menu points at filters of the reports and of the macro holder
    if (Main_Links.ListMenu_Raporlar)
        Main_Links.ListMenu_Raporlar->MenuItems().Clear();
    // The reports let go of their grids; when the main window has already freed the
    // page panel, the grids went with it.
    const bool grids = PagePanel();
    auto release = [grids](auto& Report) {
        if (!Report)
            return;
        if (!grids)
            Report->Grid = nullptr;
        Report.reset();
    };
    // The reports go before Release_Panel, while the grids they point at still exist or have been
    // cut off by the null pointer above.
    release(Ayrintili_Gecis_Raporu_Class);
    release(Ayrintili_Gecis_Raporu_Gecmeyenler_Class);
    release(Personel_Bazinda_Ayrintili_Gecis_Raporu_Class);
    release(Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class);
    release(Grup_Bazinda_Ayrintili_Gecis_Raporu_Class);
    release(Grup_Bazinda_Toplam_Gecis_Raporu_Class);
    release(Personel_Listesi_Class);
    release(Personel_Giris_Cikis_Raporu_Class);
    release(Log_Islemleri_Class);
    release(Personel_Iceridekiler_Disaridakiler_Raporu_Class);
    // its handlers reach this page
    Release_Panel();
}

// ---------------------------------------------------------------- page slots

void TFormAyrintiliGecisRaporu::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    TBaseMenuForm::Form_Yerlestir(AHost, std::move(AOnChange));
    const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
    // Day 30.12.1899 is the zero of TDateTime, so this value is a pure time of day; merged with
    // today it makes the period run from midnight to the last millisecond of the day.
    const TDateTime end = tarnZaman::MergeDateTime(today, tarnZaman::EncodeDateTime(1899, 12, 30, 23, 59, 59, 999));
    Edit_Begin_Date->SetDateTime(today);
    Edit_Begin_Time->setText(tarnZaman::Normal_Saat_Kalibi(today, false));
    Edit_End_Date->SetDateTime(end);
    Edit_End_Time->setText(tarnZaman::Normal_Saat_Kalibi(end, false));
    // The answer is kept in FArac_Var, which Kontrolleri_Duzenle asks each time a report is shown.
    Arac_Grubu_Var_Mi();
}

void TFormAyrintiliGecisRaporu::Form_Hazirla()
{
    // The lists come first because Filtreyi_Forma_Yaz later ticks doors and groups and picks the
    // organisation in them; a code without its item could not be shown.
    Organizasyonlari_Yukle();
    Kapi_Agacini_Yukle();
    Ozel_Gruplari_Yukle();
    Rapor_ve_Makrolari_Yukle();
    // The combo starts with an empty item, so more than two items means at least two
    // organisations. With a single one the count is 2 and grouping stays off.
    Check_Grupla_Organizasyon->setChecked(Combo_Organizasyon->count() > 2);
}

void TFormAyrintiliGecisRaporu::Form_Goster()
{
    TBaseMenuForm::Form_Goster();
    // The columns are made on the first showing only; later showings keep the listings already in
    // the grids.
    if (FColumns_Made)
        return;
    // Also tells eventFilter that the grids have columns to fit when the page is resized.
    FColumns_Made = true;
    TReportBase* const reports[] = {Ayrintili_Gecis_Raporu_Class.get(),
                                    Ayrintili_Gecis_Raporu_Gecmeyenler_Class.get(),
                                    Personel_Bazinda_Ayrintili_Gecis_Raporu_Class.get(),
                                    Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class.get(),
                                    Grup_Bazinda_Ayrintili_Gecis_Raporu_Class.get(),
                                    Grup_Bazinda_Toplam_Gecis_Raporu_Class.get(),
                                    Personel_Listesi_Class.get(),
                                    Personel_Giris_Cikis_Raporu_Class.get(),
                                    Log_Islemleri_Class.get(),
                                    Personel_Iceridekiler_Disaridakiler_Raporu_Class.get()};
    for (TReportBase* r : reports)
        if (r)
            r->Rapor_Sutunlari();
    Panelleri_Yerlestir();
}

void TFormAyrintiliGecisRaporu::Form_Gizle() { TBaseMenuForm::Form_Gizle(); }

void TFormAyrintiliGecisRaporu::Form_KeyDown(uint16_t&, TShiftState) {}

// ---------------------------------------------------------------- loads

void TFormAyrintiliGecisRaporu::Arac_Grubu_Var_Mi() { FArac_Var = TMainClass::Tools::Has_Vehicle_Groups(); }

void TFormAyrintiliGecisRaporu::Organizasyonlari_Yukle()
{
    // Items keep the organisation's code, not its node: the persons page may reload
    // its tree before this list is reloaded.
    TPersoneller& persons = FMain.Personeller();
    // Must live as long as names, which keeps pointers to its nodes until the combo is filled.
    TPersoneller::TPersonelListesi loaded;
    const TPersoneller::TPersonelListesi* source = &persons.Root;
    // An empty shared tree is not filled from here; the organisations are read into the local tree
    // instead, and the shared one stays as it was.
    if (persons.Root.Count() == 0) {
        persons.Load_Tree(&loaded, 0);
        source = &loaded;
    }
    TStringList names;
    TPersoneller::Get_Node_Names(source, &names, {0}, 0);
    Combo_Organizasyon->clear();
    // Item 0 means no restriction. Formu_Filtreye_Yaz turns it into code 0, and Filtreyi_Forma_Yaz
    // falls back to it.
    Combo_Organizasyon->addItem(QString());
    for (int i = 0; i < names.Count(); ++i)
        Combo_Organizasyon->addItem(names.Strings(i),
                                    QVariant::fromValue(qlonglong(names.ObjectAs<TPersoneller::TPersonel>(i)->Code)));
}

void TFormAyrintiliGecisRaporu::Kapi_Agacini_Yukle()
{
    TTreeNodes& nodes = Tree_Door_List->Items();
    // The update must be closed on the error path as well, hence the catch that ends it and throws
    // on; an open one would keep the tree from showing its changes.
    nodes.BeginUpdate();
    try {
        Label_No_Doors->setVisible(FMain.Operator().No_Doors());
        FMain.Doors().Load_Doors(&DoorList, FMain.Operator().Door_Tree_Codes(), 0);
        nodes.Clear();
        FMain.Doors().Fill_Tree(Tree_Door_List, &DoorList, -1, -1, false);
        TDoors::Set_Tree_Images(nodes);
        // An operator without doors leaves the tree empty, and then there is nothing to open or
        // select.
        if (TTreeNode* first = nodes.GetFirstNode()) {
            first->Expand(false);
            Tree_Door_List->Select(int64_t(0));
        }
    } catch (...) {
        nodes.EndUpdate();
        throw;
    }
    nodes.EndUpdate();
}

void TFormAyrintiliGecisRaporu::Ozel_Gruplari_Yukle()
{
    const TDepartmanlar& groups = FMain.Departmanlar();
    for (int n = 0; n < 4; ++n) {
        const QString title = groups.Baslik(n);
        for (QCheckBox* c : {Check_Goster_Ozel_Grup[n], Check_Grupla_Ozel_Grup[n]}) {
            // The leading blank sets the text off from the box, as in the captions given by the
            // constructor.
            c->setText(QStringLiteral(" ") + title);
            // the box and its text
            c->setMinimumWidth(QFontMetrics(c->font()).horizontalAdvance(c->text()) + 20);
        }
        Label_Ozel_Grup[n]->setText(title);
    }
    for (int n = 0; n < 4; ++n) {
        TListItems& items = ListView_Ozel_Grup[n]->Items();
        // Painting is stopped while the items change and must be allowed again on both ways out,
        // or the list would stay frozen on screen.
        ListView_Ozel_Grup[n]->setUpdatesEnabled(false);
        try {
            items.Clear();
            groups.Fill_Control({n}, items);
        } catch (...) {
            ListView_Ozel_Grup[n]->setUpdatesEnabled(true);
            throw;
        }
        ListView_Ozel_Grup[n]->setUpdatesEnabled(true);
    }
}

void TFormAyrintiliGecisRaporu::Rapor_ve_Makrolari_Yukle()
{
    // the macros' filters are made anew
    Gosterilen_Tarihleri_Sakla();
    // The pointer may lead to a macro's filter that the load below replaces, so it is dropped
    // here, after the dates were saved through it.
    FShown_Filter = nullptr;
    // The reports are made once and kept on later loads, so reloading the macros loses neither a
    // report's filter nor its listing. Each gets the grid whose index is its type.
    if (!Ayrintili_Gecis_Raporu_Class)
        Ayrintili_Gecis_Raporu_Class = std::make_unique<TAyrintiliGecisRaporu>(Grids[0], Border_Color);
    if (!Ayrintili_Gecis_Raporu_Gecmeyenler_Class)
        Ayrintili_Gecis_Raporu_Gecmeyenler_Class = std::make_unique<TGecmeyenlerRaporu>(Grids[1], Border_Color);
    if (!Personel_Bazinda_Ayrintili_Gecis_Raporu_Class)
        Personel_Bazinda_Ayrintili_Gecis_Raporu_Class =
            std::make_unique<TPersonelBazindaAyrintiliGecisRaporu>(Grids[2], Border_Color);
    if (!Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class)
        Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class =
            std::make_unique<TKapiBazindaAyrintiliGecisRaporu>(Grids[3], Border_Color);
    if (!Grup_Bazinda_Ayrintili_Gecis_Raporu_Class)
        Grup_Bazinda_Ayrintili_Gecis_Raporu_Class =
            std::make_unique<TGrupBazindaAyrintiliGecisRaporu>(Grids[4], Border_Color);
    if (!Grup_Bazinda_Toplam_Gecis_Raporu_Class)
        Grup_Bazinda_Toplam_Gecis_Raporu_Class = std::make_unique<TGrupBazindaToplamGecisRaporu>(Grids[5], Border_Color);
    if (!Personel_Listesi_Class)
        Personel_Listesi_Class = std::make_unique<TPersonelListesi>(Grids[6], Border_Color);
    if (!Personel_Giris_Cikis_Raporu_Class)
        Personel_Giris_Cikis_Raporu_Class = std::make_unique<TPersonelGirisCikisRaporu>(Grids[7], Border_Color);
    if (!Log_Islemleri_Class)
        Log_Islemleri_Class = std::make_unique<TLogIslemleri>(Grids[8], Border_Color);
    if (!Personel_Iceridekiler_Disaridakiler_Raporu_Class)
        Personel_Iceridekiler_Disaridakiler_Raporu_Class =
            std::make_unique<TPersonelIceridekilerDisaridakilerRaporu>(Grids[9], Border_Color);

    // With the handler out of the way, clearing and filling the combo does not write half-loaded
    // filters into the form. A moved-from function has no defined content, so it is set to null
    // explicitly.
    const auto handler = std::move(Combo_Makrolar->OnSelected);
    Combo_Makrolar->OnSelected = nullptr;
    TWexoListMenu* menu = Main_Links.ListMenu_Raporlar;
    const bool autoSize = menu && menu->MenuAutoSize();
    // Runs after success and after an error alike: the menu's size mode returns to what it was,
    // the first item is selected, and the handler goes back last, so the selection here does not
    // call it.
    auto restore = [&] {
        if (menu)
            menu->SetMenuAutoSize(autoSize);
        if (Combo_Makrolar->count() > 0)
            Combo_Makrolar->SetItemIndex(0);
        Combo_Makrolar->SetPriorItemIndex(Combo_Makrolar->ItemIndex());
        Combo_Makrolar->OnSelected = handler;
    };
    try {
        TStringList items;
        // Captions travel with their filter pointers. Combo and menu are filled in the same order,
        // which lets the macro buttons use one index for both.
        for (int t : Listed_Types)
            items.AddObject(Report_Filter(t)->Report_Caption, Report_Filter(t));
        if (menu) {
            menu->BeginUpdate();
            menu->MenuItems().Clear();
            for (int i = 0; i < items.Count(); ++i)
                menu->MenuItems().Add(items.Strings(i), items.Objects(i));
        }
        // The macros follow the reports, in the list and in the menu. The pointers are borrowed:
        // the filters belong to the reports and to the macro holder.
        if (TReportFilter* holder = FMain.Macro_Holder())
            holder->Makrolari_Yukle(&items, menu);
        Combo_Makrolar->clear();
        // The pointer is stored as a number because QVariant has no type for it; Secili_Filtre
        // turns it back.
        for (int i = 0; i < items.Count(); ++i)
            Combo_Makrolar->addItem(items.Strings(i), QVariant::fromValue(quintptr(items.Objects(i))));
        if (menu) {
            menu->EndUpdate();
            // Switched on for this fit only; restore puts the former setting back.
            menu->SetMenuAutoSize(true);
            if (Main_Links.Fit_Report_Menu)
                Main_Links.Fit_Report_Menu();
        }
    } catch (...) {
        if (menu)
            menu->EndUpdate();
        restore();
        throw;
    }
    restore();
}

TReportFilter* TFormAyrintiliGecisRaporu::Report_Filter(int Type) const
{
    // A report not made yet gives null instead of a crash, and so does an unknown type below.
    auto own = [](const auto& Report) -> TReportFilter* { return Report ? Report->Filter.get() : nullptr; };
    switch (Type) {
    case 0: return own(Ayrintili_Gecis_Raporu_Class);
    case 1: return own(Ayrintili_Gecis_Raporu_Gecmeyenler_Class);
    case 2: return own(Personel_Bazinda_Ayrintili_Gecis_Raporu_Class);
    case 3: return own(Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class);
    case 4: return own(Grup_Bazinda_Ayrintili_Gecis_Raporu_Class);
    case 5: return own(Grup_Bazinda_Toplam_Gecis_Raporu_Class);
    case 6: return own(Personel_Listesi_Class);
    case 7: return own(Personel_Giris_Cikis_Raporu_Class);
    case 8: return own(Log_Islemleri_Class);
    case 9: return own(Personel_Iceridekiler_Disaridakiler_Raporu_Class);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- filter and controls

TReportFilter* TFormAyrintiliGecisRaporu::Secili_Filtre(int Index) const
{
    // A negative index asks for the current item. With nothing selected that is negative as well,
    // and the range test returns null, which the callers have to expect.
    const int i = Index < 0 ? Combo_Makrolar->ItemIndex() : Index;
    if (i < 0 || i >= Combo_Makrolar->count())
        return nullptr;
    return reinterpret_cast<TReportFilter*>(Combo_Makrolar->itemData(i).value<quintptr>());
}

void TFormAyrintiliGecisRaporu::Rapor_Sec(int Index)
{
    // The handler is taken out so that the form is written once, by the direct call below,
    // whatever SetItemIndex does. It is put back on the error path too, or the combo would stop
    // answering the operator.
    const auto handler = std::move(Combo_Makrolar->OnSelected);
    Combo_Makrolar->OnSelected = nullptr;
    try {
        Combo_Makrolar->SetItemIndex(Index);
        Filtreyi_Forma_Yaz();
    } catch (...) {
        Combo_Makrolar->OnSelected = handler;
        throw;
    }
    Combo_Makrolar->OnSelected = handler;
}

void TFormAyrintiliGecisRaporu::Combo_MakrolarSelected() { Filtreyi_Forma_Yaz(); }

void TFormAyrintiliGecisRaporu::Filtreyi_Forma_Yaz()
{
    TReportFilter* F = Secili_Filtre();
    if (!F)
        return;
    // the period the operator set for the report shown so far stays with it; shown
    // again (back from another page), the report keeps what its boxes hold
    const bool again = F == FShown_Filter;
    Gosterilen_Tarihleri_Sakla();
    FShown_Filter = F;
    Radio_Direction->SetItemIndex(F->Basarili_Gecisler ? 3 : F->Basarisiz_Gecisler ? 4 : Radio_Direction->ItemIndex());
    Radio_Direction->SetItemIndex(F->Gecis_Yonu);

    if (!again) {
        Edit_Begin_Date->SetDateTime(F->Begin_Time);
        Edit_Begin_Time->setText(tarnZaman::Normal_Saat_Kalibi(F->Begin_Time, false));
        Edit_End_Date->SetDateTime(F->End_Time);
        Edit_End_Time->setText(tarnZaman::Normal_Saat_Kalibi(F->End_Time, false));
    }

    Edit_Ad_Soyad->setText(F->Person_Name);
    Edit_Kart_No->SetValue(F->Kart_No);
    Edit_Plaka_No->setText(F->Plaka_No);

    Check_Goster_Kart_No->setChecked(F->Goster_Kart_No);
    // The filter has the four groups as separate fields; the arrays let one loop serve the boxes
    // that show them and the boxes that group by them.
    const bool shownGroups[] = {F->Goster_Ozel_Grup1, F->Goster_Ozel_Grup2, F->Goster_Ozel_Grup3, F->Goster_Ozel_Grup4};
    const bool grouped[] = {F->Grupla_Ozel_Grup1, F->Grupla_Ozel_Grup2, F->Grupla_Ozel_Grup3, F->Grupla_Ozel_Grup4};
    for (int n = 0; n < 4; ++n) {
        Check_Goster_Ozel_Grup[n]->setChecked(shownGroups[n]);
        Check_Grupla_Ozel_Grup[n]->setChecked(grouped[n]);
    }
    Check_Goster_Gecis_Yonu->setChecked(F->Goster_Gecis_Yonu);
    Check_Goster_Plaka_No->setChecked(F->Goster_Plaka_No);
    Check_Goster_Gecis_Durumu->setChecked(F->Goster_Gecis_Durumu);
    Check_Goster_Kart_No2->setChecked(F->Goster_Kart_No2);
    Check_Goster_Kapi_Bolgesi->setChecked(F->Goster_Kapi_Bolgesi);
    Check_Goster_Tel1->setChecked(F->Goster_Tel1);
    Check_Goster_Tel2->setChecked(F->Goster_Tel2);
    Check_Grupla_Organizasyon->setChecked(F->Grupla_Organizasyon);
    Check_Tek_Satirda_Goster->setChecked(F->Tek_Satirda_Goster);
    Check_Toplam_Satirini_Goster->setChecked(F->Toplam_Satirini_Goster);
    Radio_Iceride_Disarida_Durumu->SetItemIndex(F->Inside_Outside_Status);

    Tree_Door_List->Items().BeginUpdate();
    try {
        TDoors::Set_Checked_Codes(Tree_Door_List->Items(), F->Doors);
        // The node pictures are set again after the ticks, so that they follow the filter's doors.
        TDoors::Set_Tree_Images(Tree_Door_List->Items());
        // Code_Ozel_Grup counts from 1, the lists from 0.
        for (int n = 0; n < 4; ++n)
            TDepartmanlar::Set_Checked_Codes(ListView_Ozel_Grup[n]->Items(), F->Code_Ozel_Grup(n + 1));
    } catch (...) {
        Tree_Door_List->Items().EndUpdate();
        throw;
    }
    Tree_Door_List->Items().EndUpdate();
    // The lists are repainted by hand so that the new ticks show at once.
    for (TWexoListView* v : ListView_Ozel_Grup)
        v->viewport()->update();

    // Selects the empty item first, so a filter whose organisation is no longer in the list shows
    // no choice instead of the previous report's.
    Combo_Organizasyon->SetItemIndex(0);
    for (int i = 1; i < Combo_Organizasyon->count(); ++i)
        if (Combo_Organizasyon->itemData(i).toLongLong() == F->Code_Organization) {
            Combo_Organizasyon->SetItemIndex(i);
            break;
        }

    // Only a macro can be deleted, so the button goes away for the built-in reports.
    Btn_Del_Macro->setVisible(F->Macro_Report);
    Label_Report_Caption->setText(F->Report_Caption);
    // A type without a card leaves the current card on top.
    if (F->Report_Type < Type_Count)
        CardPanel_Logs->setCurrentWidget(Cards[F->Report_Type]);
    Bos_Rapor_Goster(F->Report_Type);
    // Must come after the values: it decides what is enabled from the controls' state, and for
    // type 6 it clears the direction choice that was set above.
    Kontrolleri_Duzenle(F->Report_Type);
}

void TFormAyrintiliGecisRaporu::Kontrolleri_Duzenle(int Type)
{
    const int c = Type_Column(Type);
    // Type 6 has no direction to choose. With nothing selected the index is -1, which
    // Formu_Filtreye_Yaz stores with both success flags off. For the other types the choice
    // written from the filter stands.
    if (Type == 6) {
        Radio_Direction->setEnabled(false);
        Radio_Direction->SetItemIndex(-1);
    } else {
        Radio_Direction->setEnabled(true);
    }
    for (QCheckBox* b : {Check_Goster_Gecis_Yonu, Check_Goster_Gecis_Durumu})
        Set_State(b, Row_Direction_Switches[c]);
    for (QCheckBox* b : {Check_Goster_Kart_No2, Check_Goster_Tel1, Check_Goster_Tel2})
        Set_State(b, Row_Person_Switches[c]);
    Set_State(Check_Goster_Kapi_Bolgesi, Row_Zone_Switch[c]);
    const char plate = Row_Plate_Switch[c];
    // X asks whether there are vehicle groups: with them the switch is enabled, without them
    // disabled. This has to be settled before the plate panel below, which copies the switch's
    // state.
    Set_State(Check_Goster_Plaka_No, plate == 'X' ? (FArac_Var ? 'E' : 'D') : plate);
    const char platePanel = Row_Plate_Panel[c];
    Set_State(Panel_Plaka_No, platePanel == 'P' ? (Plate_Switch_Enabled() ? 'E' : 'D') : platePanel);
    Panel_Direction->setVisible(Row_Direction_Panel[c] == 'V');
    Set_State(Panel_Gosterilecek_Alanlar, Row_Shown_Panel[c]);
    const bool tree = Row_Door_Tree[c] == 'V';
    Panel_Tree_Door_List->setVisible(tree);
    Panel_Tree_Door_List->setEnabled(tree);
    Panel_Tarih_Araligi->setVisible(Row_Date_Range[c] == 'V');
    Check_Grupla_Organizasyon->setEnabled(true);
    for (QCheckBox* b : Check_Grupla_Ozel_Grup)
        Set_State(b, Row_Group_Switches[c]);
    // Hidden for all types, yet its value still goes from filter to form and back, so a saved
    // setting survives.
    Check_Tek_Satirda_Goster->setVisible(false);
    Check_Toplam_Satirini_Goster->setVisible(Row_Total_Switch[c] == 'V');
    Panel_Iceride_Disarida_Durumu->setVisible(Row_Inside_Outside[c] == 'V');
}

bool TFormAyrintiliGecisRaporu::Plate_Switch_Enabled() const
{
    // the switch's own state, whatever its group box shows
    return Check_Goster_Plaka_No->isEnabledTo(Panel_Gosterilecek_Alanlar);
}

void TFormAyrintiliGecisRaporu::Tarihleri_Yaz(TReportFilter& Filter)
{
    // a box typed wrong leaves the filter its last period: nobody typed a date for it
    const TDateTime least = TDefaultDateTime::MinDate();
    // The two ends are handled apart, so a wrong start date does not keep a valid end from being
    // stored. Each end joins the date of one box with the time of the other, a date before the
    // least one being raised to it.
    if (!Edit_Begin_Date->Invalid())
        Filter.Begin_Time = tarnZaman::MergeDateTime(Edit_Begin_Date->Date_At_Least(least),
                                                     tarnZaman::ConvertToTime(Edit_Begin_Time->text()));
    if (!Edit_End_Date->Invalid())
        Filter.End_Time = tarnZaman::MergeDateTime(Edit_End_Date->Date_At_Least(least),
                                                   tarnZaman::ConvertToTime(Edit_End_Time->text()));
}

bool TFormAyrintiliGecisRaporu::Tarih_Hatali()
{
    // isHidden tells whether the panel itself was hidden for this report type. isVisible would
    // also be false while the page is not on screen and would let a wrong date pass.
    if (Panel_Tarih_Araligi->isHidden())
        return false;
    // The end date is looked at only when the start is in order, so one box is refused at a time.
    return Edit_Begin_Date->Refuse_Invalid() || Edit_End_Date->Refuse_Invalid();
}

bool TFormAyrintiliGecisRaporu::Listede(const TReportFilter* Filter) const
{
    for (int i = 0; i < Combo_Makrolar->count(); ++i)
        if (Secili_Filtre(i) == Filter)
            return true;
    return false;
}

void TFormAyrintiliGecisRaporu::Gosterilen_Tarihleri_Sakla()
{
    // A filter no longer in the combo may have been replaced, so the dates are written only to one
    // found there.
    if (FShown_Filter && Listede(FShown_Filter))
        Tarihleri_Yaz(*FShown_Filter);
}

QString TFormAyrintiliGecisRaporu::Bos_Rapor_Metni(int Type)
{
    QString text = QStringLiteral("Seçilen kriterlere uygun kayıt bulunamadı.");
    if (Type == 7 || Type == 9)
        text += QStringLiteral("\nBu raporda yalnızca geçiş yönü \"Giriş\" ya da \"Çıkış\" olan kapılardaki geçişler "
                               "sayılır; yönü \"Giriş-Çıkış\" olan kapılardaki geçişler sayılmaz.");
    return text;
}

// Decides from the grid's content, whichever report filled it. A caption row counts as a result,
// while the blank data row that an empty listing keeps does not; the search stops at the first
// text found.
bool TFormAyrintiliGecisRaporu::Grid_Bos(const TTarnGrid* G)
{
    for (int r = G->FixedRows(); r < G->RowCount(); ++r) {
        if (G->IsCaptionRow(r))
            return false;
        for (int c = G->FixedCols(); c < G->ColCount(); ++c)
            if (!G->Cells(c, r).isEmpty())
                return false;
    }
    return true;
}

void TFormAyrintiliGecisRaporu::Bos_Rapor_Goster(int Type)
{
    // The range test comes first in the condition, so an unknown type reads nothing from
    // FListed_Empty and hides the note.
    const bool empty = Type >= 0 && Type < Type_Count && FListed_Empty[Type];
    Label_Bos_Rapor->setText(empty ? Bos_Rapor_Metni(Type) : QString());
    Label_Bos_Rapor->setVisible(empty);
}

void TFormAyrintiliGecisRaporu::Formu_Filtreye_Yaz(TReportFilter& Filter)
{
    // The counterpart of Filtreyi_Forma_Yaz: a setting added to one must be added to the other, or
    // it is lost when the operator changes reports or saves.
    Tarihleri_Yaz(Filter);

    TDoors::Get_Checked_Codes(Tree_Door_List->Items(), Filter.Doors);
    // The ticks are stored in two forms, as codes of the tree, which restore the ticks later, and
    // as door codes worked out with the access groups.
    TDoors::Get_Checked_Door_Codes(Tree_Door_List->Items(), Filter.Door_Access_Groups, &FMain.Access_Groups());

    Filter.Person_Name = TMainClass::Tools::Index_Text(Edit_Ad_Soyad->text(), 60, false, u' ');
    Filter.Kart_No = Edit_Kart_No->Value();
    Filter.Plaka_No = tarnStr::Trim(Edit_Plaka_No->text());

    Filter.Code_Ozel_Grup1 = TDepartmanlar::Get_Checked_Codes(ListView_Ozel_Grup[0]->Items());
    Filter.Code_Ozel_Grup2 = TDepartmanlar::Get_Checked_Codes(ListView_Ozel_Grup[1]->Items());
    Filter.Code_Ozel_Grup3 = TDepartmanlar::Get_Checked_Codes(ListView_Ozel_Grup[2]->Items());
    Filter.Code_Ozel_Grup4 = TDepartmanlar::Get_Checked_Codes(ListView_Ozel_Grup[3]->Items());

    Filter.Gecis_Yonu = Radio_Direction->ItemIndex();
    // The flags follow from the choice: 3 sets the first, 4 the second, and the rest, including -1
    // for no choice, leave both off.
    Filter.Basarili_Gecisler = Filter.Gecis_Yonu == 3;
    Filter.Basarisiz_Gecisler = Filter.Gecis_Yonu == 4;

    Filter.Goster_Kart_No = Check_Goster_Kart_No->isChecked();
    Filter.Goster_Ozel_Grup1 = Check_Goster_Ozel_Grup[0]->isChecked();
    Filter.Goster_Ozel_Grup2 = Check_Goster_Ozel_Grup[1]->isChecked();
    Filter.Goster_Ozel_Grup3 = Check_Goster_Ozel_Grup[2]->isChecked();
    Filter.Goster_Ozel_Grup4 = Check_Goster_Ozel_Grup[3]->isChecked();
    Filter.Goster_Gecis_Yonu = Check_Goster_Gecis_Yonu->isChecked();
    // A disabled switch counts as off even while ticked, so a tick saved when vehicle groups
    // existed brings no plate column now.
    Filter.Goster_Plaka_No = Plate_Switch_Enabled() && Check_Goster_Plaka_No->isChecked();
    Filter.Goster_Gecis_Durumu = Check_Goster_Gecis_Durumu->isChecked();
    Filter.Goster_Kart_No2 = Check_Goster_Kart_No2->isChecked();
    Filter.Goster_Kapi_Bolgesi = Check_Goster_Kapi_Bolgesi->isChecked();
    Filter.Goster_Tel1 = Check_Goster_Tel1->isChecked();
    Filter.Goster_Tel2 = Check_Goster_Tel2->isChecked();
    Filter.Grupla_Organizasyon = Check_Grupla_Organizasyon->isChecked();
    Filter.Grupla_Ozel_Grup1 = Check_Grupla_Ozel_Grup[0]->isChecked();
    Filter.Grupla_Ozel_Grup2 = Check_Grupla_Ozel_Grup[1]->isChecked();
    Filter.Grupla_Ozel_Grup3 = Check_Grupla_Ozel_Grup[2]->isChecked();
    Filter.Grupla_Ozel_Grup4 = Check_Grupla_Ozel_Grup[3]->isChecked();
    Filter.Tek_Satirda_Goster = Check_Tek_Satirda_Goster->isChecked();
    Filter.Toplam_Satirini_Goster = Check_Toplam_Satirini_Goster->isChecked();
    // Without a selection the index is -1, which would become 255 in a uint8_t; it is raised to 0.
    Filter.Inside_Outside_Status = uint8_t(std::max(0, Radio_Iceride_Disarida_Durumu->ItemIndex()));

    const int org = Combo_Organizasyon->ItemIndex();
    // Item 0 is the empty one, so it and a missing selection both store 0.
    Filter.Code_Organization = org > 0 ? Combo_Organizasyon->itemData(org).toLongLong() : 0;
}

// ---------------------------------------------------------------- runs

void TFormAyrintiliGecisRaporu::Set_Run_Buttons(bool Enabled)
{
    // The macro buttons are included because they reload the filters, and a run holds a reference
    // to one of them.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Raporla, Btn_Rapor_Onizleme, Btn_Rapor_Excele_Aktar,
                                                       Btn_Save_Macro, Btn_Add_Macro, Btn_Del_Macro})
        w->setEnabled(Enabled);
}

// The operator's way into a run. Errors are caught here and shown as a message, unlike in
// Rapor_Calistir, which lets them go on to its caller.
void TFormAyrintiliGecisRaporu::Rapor_Islemleri(QObject* Sender)
{
    if (FRunning)
        return;
    // 0 lists only, 1 adds the preview, 2 adds the export. Any sender other than those two buttons
    // means a plain listing.
    const int operation = Sender == Btn_Rapor_Onizleme ? 1 : Sender == Btn_Rapor_Excele_Aktar ? 2 : 0;
    // From here on the pass lets window messages run; none of them starts another.
    FRunning = true;
    Set_Run_Buttons(false);
    // The error is kept until the page is usable again, so the message box opens with the menus
    // and buttons restored.
    std::exception_ptr error;
    // Set once the menus were really disabled: an error in Hazirla comes before that, and the
    // menus must then not be touched.
    bool disabled = false;
    try {
        // the selection and the controls are taken before any message runs
        TReportFilter* S = Hazirla(operation);
        FMain.Set_Menus_Enabled(false);
        disabled = true;
        // A null filter means there is nothing to run: no right, no selection or a wrong date.
        if (S)
            Calistir(*S, operation);
    } catch (...) {
        error = std::current_exception();
    }
    if (disabled)
        FMain.Set_Menus_Enabled(true);
    FRunning = false;
    Set_Run_Buttons(true);
    // The operator learns why the report stayed empty.
    if (error)
        tarnMesaj::Mesaj(this, Error_Text(error), QStringLiteral("Hata"), MB_ICONERROR | MB_OK);
}

// The same run for callers in code: it leaves the menus alone and shows no message, so an
// exception reaches the caller.
void TFormAyrintiliGecisRaporu::Rapor_Calistir(int Operation)
{
    if (FRunning)
        return;
    FRunning = true;
    Set_Run_Buttons(false);
    // The destructor frees the page on all ways out, an exception included; without it the page
    // would refuse later runs.
    struct TRelease
    {
        TFormAyrintiliGecisRaporu* Page;
        ~TRelease()
        {
            Page->FRunning = false;
            Page->Set_Run_Buttons(true);
        }
    } release{this};
    if (TReportFilter* S = Hazirla(Operation))
        Calistir(*S, Operation);
}

TReportFilter* TFormAyrintiliGecisRaporu::Hazirla(int Operation)
{
    // Listing is open to all operators. Preview and export need an administrator or the export
    // right.
    if (Operation != 0) {
        const TProgramUser& op = FMain.Operator();
        if (!op.Is_Admin() && !op.UserInfo().Raporlar_Export)
            return nullptr;
    }
    TReportFilter* S = Secili_Filtre();
    // The date is checked before the form is written, so a refused run leaves the filter as it
    // was.
    if (!S || Tarih_Hatali())
        return nullptr;
    Formu_Filtreye_Yaz(*S);
    return S;
}

void TFormAyrintiliGecisRaporu::Calistir(TReportFilter& S, int Operation)
{
    // Holds the report's own filter while a macro borrows the report. Its type 10 matches none of
    // the cases below.
    TReportFilter spare(QString(), QString(), 10);
    // A macro carries the type of the report it was made from, so it runs on that report's object
    // and grid.
    switch (S.Report_Type) {
    case 0: Rapor_Turu_Calistir(*Ayrintili_Gecis_Raporu_Class, S, Operation, spare); break;
    case 1: Rapor_Turu_Calistir(*Ayrintili_Gecis_Raporu_Gecmeyenler_Class, S, Operation, spare); break;
    case 2: Rapor_Turu_Calistir(*Personel_Bazinda_Ayrintili_Gecis_Raporu_Class, S, Operation, spare); break;
    case 3: Rapor_Turu_Calistir(*Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class, S, Operation, spare); break;
    case 4: Rapor_Turu_Calistir(*Grup_Bazinda_Ayrintili_Gecis_Raporu_Class, S, Operation, spare); break;
    case 5: Rapor_Turu_Calistir(*Grup_Bazinda_Toplam_Gecis_Raporu_Class, S, Operation, spare); break;
    case 6: Rapor_Turu_Calistir(*Personel_Listesi_Class, S, Operation, spare); break;
    case 7: Rapor_Turu_Calistir(*Personel_Giris_Cikis_Raporu_Class, S, Operation, spare); break;
    case 8: Rapor_Turu_Calistir(*Log_Islemleri_Class, S, Operation, spare); break;
    case 9: Rapor_Turu_Calistir(*Personel_Iceridekiler_Disaridakiler_Raporu_Class, S, Operation, spare); break;
    default: break;
    }
}

// A template because the report classes share no common signature for preview and export; the
// calls are chosen at compile time for each class.
template <class TReport>
void TFormAyrintiliGecisRaporu::Rapor_Turu_Calistir(TReport& R, TReportFilter& S, int Operation, TReportFilter& Spare)
{
    TReportFilter& own = *R.Filter;
    const int type = own.Report_Type;
    // Comparing addresses tells a macro from the report's own filter.
    const bool macro = &S != &own;
    if (macro) {
        // The report reads nothing but its own filter, so the macro's values are copied into it
        // for the run and the former ones kept in Spare.
        Spare.Assign(&own);
        own.Assign(&S);
    }
    auto finish = [&] {
        if (macro) {
            // The run finds out which columns hold direction and status. They are copied to the
            // macro before the report's filter is restored, because the cell painters look them up
            // in the selected filter, which is the macro.
            S.Assign_Columns(own);
            own.Assign(&Spare);
        }
        if (type < Type_Count)
            CardPanel_Logs->setCurrentWidget(Cards[type]);
        Bos_Rapor_Goster(type);
    };
    try {
        // Cleared first, so a listing that fails does not leave the note of an earlier empty one
        // on screen.
        if (type < Type_Count)
            FListed_Empty[type] = false;
        // Listed anew for preview and export as well, so what is printed or written matches the
        // filter just taken from the form.
        R.Raporla();
        if (type < Type_Count)
            FListed_Empty[type] = Grid_Bos(Grids[type]);
        // Typed as QWidget for the test below, which asks whether the class accepts the control by
        // reference with a plain widget; the other branch passes a pointer and the label as a
        // QLabel.
        QWidget* label = Panel_Progress;
        if (Operation == 1) {
            if constexpr (requires { R.Rapor_Onizleme(*PR_Control, Gosterge, label); })
                R.Rapor_Onizleme(*PR_Control, Gosterge, label);
            else
                R.Rapor_Onizleme(PR_Control.get(), Gosterge, Panel_Progress);
        } else if (Operation == 2) {
            if constexpr (requires { R.Rapor_Excele_Aktar(Gosterge, label); })
                R.Rapor_Excele_Aktar(Gosterge, label);
            else
                R.Rapor_Excele_Aktar(Gosterge, Panel_Progress);
        }
    } catch (...) {
        // The macro's values must leave the report's filter after an error too, or the next run of
        // the plain report would use them.
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------- settings and macros

void TFormAyrintiliGecisRaporu::Btn_Save_MacroClick()
{
    TReportFilter* F = Secili_Filtre();
    if (FRunning || !F || Tarih_Hatali())
        return;
    FMain.Set_Menus_Enabled(false);
    try {
        // The form is written into the filter first; saving takes its values from there.
        Formu_Filtreye_Yaz(*F);
        // A built-in report keeps its settings through Ayarlari_Yaz, a macro goes to the macro
        // store.
        if (!F->Macro_Report)
            F->Ayarlari_Yaz();
        else
            TReportFilter::Makro_Kaydet(*F);
    } catch (...) {
        FMain.Set_Menus_Enabled(true);
        throw;
    }
    FMain.Set_Menus_Enabled(true);
}

bool TFormAyrintiliGecisRaporu::Makro_Adi_Sor(QString& Name)
{
    TMakroAdiDialog dialog(this);
    dialog.Edit->setText(Name);
    // Name is changed only when the dialog was accepted with some text. Blanks alone count as a
    // cancel, and the caller then saves nothing.
    if (TModalRunner::Execute(dialog) != QDialog::Accepted)
        return false;
    const QString name = tarnStr::Trim(dialog.Edit->text());
    if (name.isEmpty())
        return false;
    Name = name;
    return true;
}

void TFormAyrintiliGecisRaporu::Btn_Add_MacroClick()
{
    TReportFilter* S = Secili_Filtre();
    TReportFilter* H = FMain.Macro_Holder();
    if (FRunning || !S || !H || Tarih_Hatali())
        return;
    QString name = Combo_Makrolar->currentText();
    if (!Makro_Adi_Sor(name))
        return;
    // The order matters: Assign brings over everything from the selected filter, type included, so
    // caption and macro flag are set after it, and the form's current values last.
    H->Assign(S);
    H->Report_Caption = name;
    H->Macro_Report = true;
    Formu_Filtreye_Yaz(*H);
    TReportFilter::Makro_Kaydet(*H);
    // The reload replaces the macros' filters, so S must not be used from here on.
    Rapor_ve_Makrolari_Yukle();
    // The macro just saved is expected at the end of the combo and of the menu.
    const int last = Combo_Makrolar->count() - 1;
    Rapor_Sec(last);
    if (Main_Links.ListMenu_Raporlar)
        Main_Links.ListMenu_Raporlar->SetSelectIndex(Main_Links.ListMenu_Raporlar->MenuItems().Count() - 1);
}

void TFormAyrintiliGecisRaporu::Btn_Del_MacroClick()
{
    TReportFilter* S = Secili_Filtre();
    if (FRunning || !S)
        return;
    // The button is hidden for the built-in reports, but the check stands here as well, since a
    // slot can be reached without it.
    if (!S->Macro_Report) {
        tarnMesaj::Mesaj(this,
                         QStringLiteral("Raporlar silinemez!") + QChar(13) + QStringLiteral("Silmek için bir makro seçin."),
                         QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    FMain.Set_Menus_Enabled(false);
    try {
        TReportFilter::Makro_Sil(*S);
        // Read before the reload, which clears the combo and selects its first item.
        const int index = Combo_Makrolar->ItemIndex();
        Rapor_ve_Makrolari_Yukle();
        // The item after the deleted one moves up into its place. When the last was deleted the
        // new last is taken: of 10 items with index 9 deleted, 9 remain and index 8 is selected.
        const int select = index < Combo_Makrolar->count() ? index : Combo_Makrolar->count() - 1;
        Rapor_Sec(select);
        if (Main_Links.ListMenu_Raporlar)
            Main_Links.ListMenu_Raporlar->SetSelectIndex(select);
    } catch (...) {
        FMain.Set_Menus_Enabled(true);
        throw;
    }
    FMain.Set_Menus_Enabled(true);
}

void TFormAyrintiliGecisRaporu::Btn_Form_HiddenClick()
{
    // The main window may have left this link empty, and then the menu is not touched.
    if (Main_Links.Ana_Menuyu_Goster)
        Main_Links.Ana_Menuyu_Goster();
    Degisiklik_Bildir(this, 0x0002, nullptr);
}

// ---------------------------------------------------------------- layout, tree, boxes

void TFormAyrintiliGecisRaporu::Panelleri_Yerlestir()
{
    // The tree and the group lists share their row by the layout's equal stretches.
    for (int t : {0, 1, 2, 3, 4, 6, 7, 9}) {
        // Types 5 and 8 are left out, like in the list of offered reports. The widths are fitted
        // first and the captions afterwards, to the widths that result.
        Grids[t]->Apply_Resize(false);
        Grids[t]->Fit_Captions();
    }
}

bool TFormAyrintiliGecisRaporu::eventFilter(QObject* Watched, QEvent* Event)
{
    // Every card's grid has the size of the card panel, also while its card is hidden:
    // a listing fits its columns to the grid before its card is shown.
    if (Watched == CardPanel_Logs && Event->type() == QEvent::Resize) {
        const QRect r(QPoint(0, 0), static_cast<QResizeEvent*>(Event)->size());
        // Done by hand because QStackedWidget lays out the card on top, and a hidden grid would
        // otherwise keep its old width.
        for (int t = 0; t < Type_Count; ++t) {
            Cards[t]->setGeometry(r);
            Grids[t]->setGeometry(r);
        }
    }
    // the columns follow the grids' new width
    if (Watched == CardPanel_Logs && Event->type() == QEvent::Resize && FColumns_Made && !FFit_Pending) {
        // Dragging the window's edge sends many resize events; the flag lets one fit be waiting at
        // a time. The zero timer runs it once control is back in the event loop, and having the
        // page as its context cancels it if the page is destroyed before.
        FFit_Pending = true;
        QTimer::singleShot(0, this, [this] {
            FFit_Pending = false;
            Panelleri_Yerlestir();
        });
    }
    if (Event->type() == QEvent::FocusOut)
        for (TWexoListView* v : ListView_Ozel_Grup)
            if (Watched == v)
                v->SetItemIndex(-1); // the ticks stay
    // The event is passed on, so the watched controls still handle it themselves.
    return TBaseMenuForm::eventFilter(Watched, Event);
}

void TFormAyrintiliGecisRaporu::Btn_Tree_Door_List_ExpandClick()
{
    TTreeNodes& nodes = Tree_Door_List->Items();
    nodes.BeginUpdate();
    // all open or all closed, by what the button shows
    const bool open = Btn_Tree_Door_List_Expand->text() == QLatin1String("+");
    nodes.ForEach([open](TTreeNode* t) {
        if (open)
            t->Expand(false);
        else
            t->Collapse(false);
    });
    Btn_Tree_Door_List_Expand->setText(open ? QStringLiteral("−") : QStringLiteral("+"));
    // Collapsing can hide the selected node, so the selection goes back to the first.
    Tree_Door_List->Select(int64_t(0));
    nodes.EndUpdate();
    QCoreApplication::processEvents();
}

void TFormAyrintiliGecisRaporu::Tree_Door_ListMouseDown(int X, int Y)
{
    TTreeNode* n = Tree_Door_List->Selected();
    // A click changes the tick only on the node's picture; a click on the text just selects. The
    // hit test returns a set of flags, hence the mask.
    if (!n || !(Tree_Door_List->GetHitTestInfoAt(X, Y) & htOnIcon))
        return;
    auto* door = static_cast<TDoors::TDoor*>(n->Data);
    if (!door)
        return;
    TTreeNodes& nodes = Tree_Door_List->Items();
    nodes.BeginUpdate();
    // Unticked becomes ticked, and any other state is cleared.
    TDoors::Set_Node_Checked(nodes, n, door->Checked == 0);
    nodes.EndUpdate();
    // Repainted by hand, as the tick can also change the pictures of other nodes.
    Tree_Door_List->viewport()->update();
}

void TFormAyrintiliGecisRaporu::Edit_Begin_DateExit(TEditDate* Box)
{
    // Leaving a box with a date before the least allowed one raises it, so the operator sees the
    // date that will be used.
    Box->Raise_To(TDefaultDateTime::MinDate());
}

// ---------------------------------------------------------------- cell painters

void TFormAyrintiliGecisRaporu::Grid_Ayrintili_Personel_Gecis_RaporuDrawCell(QObject* Sender, int ACol, int ARow,
                                                                            QRect Rect, TDrawGrid::TGridDrawState State)
{
    auto* grid = dynamic_cast<TTarnGrid*>(Sender);
    const TReportFilter* S = Secili_Filtre();
    // Row 0 holds the headings and has no picture.
    if (!grid || !S || ARow < 1)
        return;
    const auto object = uint32_t(reinterpret_cast<uintptr_t>(grid->RowObject(ARow)));
    // Caption rows and the blank row of an empty listing have no row object, so nothing is painted
    // on them.
    if (object == 0)
        return;
    // The reverse of TAyrintiliGecisRaporu::Row_Object: 0x10008011 shifted by 15 is 0x2001, and
    // the mask leaves direction 1; the low byte is event 17. The mask also removes the marker bit.
    const int direction = int((object >> 15) & 0xFF);
    const auto event = uint8_t(object & 0xFF);
    int image = -1;
    if (ACol == S->Direction_Column)
        image = TDoors::Image_Index(3, direction);
    else if (ACol == S->Status_Column)
        image = Status_Image(event);
    // Still -1 in the other columns, and possibly negative for a direction without a picture.
    if (image < 0)
        return;
    TBitmap picture;
    tarnGoruntu::Get_BMP(TFormResourcesImage::Shared().ImageList_20x24, image, picture);
    grid->CellImageDraw(picture.Image(), 0, 0, ACol, ARow, Rect, State);
}

void TFormAyrintiliGecisRaporu::Grid_Ayrintili_Personel_Gecis_RaporuGridBeforeDrawCell(QObject* Sender, int ACol,
                                                                                      int ARow)
{
    auto* grid = dynamic_cast<TTarnGrid*>(Sender);
    const TReportFilter* S = Secili_Filtre();
    // The column is checked against the count because it indexes GridColumns below.
    if (!grid || !S || ARow < 1 || ACol >= grid->ColCount())
        return;
    // The wider margin keeps the text clear of the picture that the draw handler paints at the
    // left of the cell. It is needed before the text is drawn, so it is set here and not in the
    // draw handler.
    if ((S->Goster_Gecis_Yonu && ACol == S->Direction_Column) || (S->Goster_Gecis_Durumu && ACol == S->Status_Column))
        grid->GridColumns()[ACol].Properties.VisualProperties.MarginX = 24;
}
