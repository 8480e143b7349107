#pragma once
// The reports page "Raporlar": the report combo with the reports and the saved macros
// (mirrored in the main window's report menu), the selected filter in the filter
// controls (enabled or hidden by report type), list, preview and spreadsheet export of
// the selected report or macro, saving a report's settings, adding and deleting macros.
// It owns the ten report objects.
//
// The page reaches the main window through links set when the station starts, so it
// lives in the reports library.
//
// One run at a time: while a list, preview or export pass runs (its progress steps let
// window messages run) the run and macro buttons are disabled and a second run is
// refused. An error of a run is shown with the caption "Hata" once the report's own
// filter is back and its card shown.

#include "controls/TBaseMenuForm.h"
#include "model/TDoors.h"
#include "platform/TDrawGrid.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class TNumberEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TAyrintiliGecisRaporu;
class TEditDate;
class TGecmeyenlerRaporu;
class TGrupBazindaAyrintiliGecisRaporu;
class TGrupBazindaToplamGecisRaporu;
class TKapiBazindaAyrintiliGecisRaporu;
class TLogIslemleri;
class TMainClass;
class TMyComboBox;
class TOrderEdit;
class TPersonelBazindaAyrintiliGecisRaporu;
class TPersonelGirisCikisRaporu;
class TPersonelIceridekilerDisaridakilerRaporu;
class TPersonelListesi;
class TPrinterReportControl;
class TRadioGroup;
class TReportFilter;
class TTarnGrid;
class TTarnTreeView;
class TWexoListMenu;
class TWexoListView;

class TFormAyrintiliGecisRaporu : public TBaseMenuForm
{
public:
    // What the page asks of the main window.
    struct TMainLinks
    {
        // The main window's report menu: the same items, in the same order, as the combo.
        QPointer<TWexoListMenu> ListMenu_Raporlar;
        // Fits the menu's category panel to the menu's height.
        std::function<void()> Fit_Report_Menu;
        std::function<void()> Ana_Menuyu_Goster;
    };

    static constexpr int Type_Count = 10;
    static constexpr int64_t Border_Color = 0xC8C8C8;

    explicit TFormAyrintiliGecisRaporu(TMainClass& Main, QWidget* Owner = nullptr);
    ~TFormAyrintiliGecisRaporu() override;

    TMainLinks Main_Links;

    void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange) override;
    void Form_Hazirla() override;
    void Form_Goster() override;
    void Form_Gizle() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    // Called by the main window.
    void Rapor_Sec(int Index);
    void Arac_Grubu_Var_Mi();
    void Organizasyonlari_Yukle();
    void Kapi_Agacini_Yukle();
    void Ozel_Gruplari_Yukle();

    // The filter of combo item Index; a negative Index: the selected item.
    TReportFilter* Secili_Filtre(int Index = -1) const;
    void Filtreyi_Forma_Yaz();
    void Formu_Filtreye_Yaz(TReportFilter& Filter);
    void Rapor_ve_Makrolari_Yukle();
    // 0 list, 1 preview, 2 spreadsheet. Refused while another run is under way.
    void Rapor_Calistir(int Operation);
    void Panelleri_Yerlestir();
    // The macro name dialog; false when cancelled or left empty.
    bool Makro_Adi_Sor(QString& Name);

    void Rapor_Islemleri(QObject* Sender);
    void Btn_Save_MacroClick();
    void Btn_Add_MacroClick();
    void Btn_Del_MacroClick();
    void Btn_Form_HiddenClick();
    void Combo_MakrolarSelected();
    void Btn_Tree_Door_List_ExpandClick();
    void Edit_Begin_DateExit(TEditDate* Box);
    void Tree_Door_ListMouseDown(int X, int Y);
    void Grid_Ayrintili_Personel_Gecis_RaporuDrawCell(QObject* Sender, int ACol, int ARow, QRect Rect,
                                                      TDrawGrid::TGridDrawState State);
    void Grid_Ayrintili_Personel_Gecis_RaporuGridBeforeDrawCell(QObject* Sender, int ACol, int ARow);

    // Whether a run is under way.
    bool Running() const { return FRunning; }
    bool Arac_Var() const { return FArac_Var; }
    // The report object of a type and its own filter; null outside 0..9 or before
    // the reports are made.
    TReportFilter* Report_Filter(int Type) const;
    // The grid and the card of a type.
    TTarnGrid* Grid(int Type) const { return Grids[Type]; }
    QWidget* Card(int Type) const { return Cards[Type]; }

    // ---- controls
    QFrame* Panel_Form = nullptr;
    QWidget* Panel_Top = nullptr;
    QToolButton* Btn_Form_Hidden = nullptr;
    TMyComboBox* Combo_Makrolar = nullptr;
    QLabel* Label_Report_Caption = nullptr;
    QToolButton* Btn_Save_Macro = nullptr;
    QToolButton* Btn_Add_Macro = nullptr;
    QToolButton* Btn_Del_Macro = nullptr;
    QPushButton* Btn_Raporla = nullptr;
    QToolButton* Btn_Rapor_Onizleme = nullptr;
    QToolButton* Btn_Rapor_Excele_Aktar = nullptr;
    QLabel* Panel_Progress = nullptr;
    // One line over the report when the operator has no doors: passages give no row.
    QLabel* Label_No_Doors = nullptr;
    QProgressBar* Gosterge = nullptr;

    QWidget* Panel_Filtre = nullptr;
    QWidget* Panel_Tarih_Araligi = nullptr;
    TEditDate* Edit_Begin_Date = nullptr;
    TOrderEdit* Edit_Begin_Time = nullptr;
    TEditDate* Edit_End_Date = nullptr;
    TOrderEdit* Edit_End_Time = nullptr;
    QWidget* Panel_Kisi = nullptr;
    QLineEdit* Edit_Ad_Soyad = nullptr;
    TNumberEdit* Edit_Kart_No = nullptr;
    QWidget* Panel_Plaka_No = nullptr;
    QLineEdit* Edit_Plaka_No = nullptr;
    TMyComboBox* Combo_Organizasyon = nullptr;
    QWidget* Panel_Direction = nullptr;
    TRadioGroup* Radio_Direction = nullptr;
    QWidget* Panel_Iceride_Disarida_Durumu = nullptr;
    TRadioGroup* Radio_Iceride_Disarida_Durumu = nullptr;
    QWidget* Panel_Gosterilecek_Alanlar = nullptr;
    QCheckBox* Check_Goster_Kart_No = nullptr;
    QCheckBox* Check_Goster_Ozel_Grup[4] = {};
    QCheckBox* Check_Goster_Gecis_Yonu = nullptr;
    QCheckBox* Check_Goster_Plaka_No = nullptr;
    QCheckBox* Check_Goster_Gecis_Durumu = nullptr;
    QCheckBox* Check_Goster_Kart_No2 = nullptr;
    QCheckBox* Check_Goster_Kapi_Bolgesi = nullptr;
    QCheckBox* Check_Goster_Tel1 = nullptr;
    QCheckBox* Check_Goster_Tel2 = nullptr;
    QWidget* Panel_Gruplanacak_Alanlar = nullptr;
    QCheckBox* Check_Grupla_Organizasyon = nullptr;
    QCheckBox* Check_Grupla_Ozel_Grup[4] = {};
    QCheckBox* Check_Tek_Satirda_Goster = nullptr;
    QCheckBox* Check_Toplam_Satirini_Goster = nullptr;

    QWidget* Panel_Ozel_Gruplar = nullptr;
    QWidget* Panel_Tree_Door_List = nullptr;
    QToolButton* Btn_Tree_Door_List_Expand = nullptr;
    TTarnTreeView* Tree_Door_List = nullptr;
    QWidget* Panel_Ozel_Grup[4] = {};
    QLabel* Label_Ozel_Grup[4] = {};
    TWexoListView* ListView_Ozel_Grup[4] = {};

    // "Seçilen kriterlere uygun kayıt bulunamadı." while the shown report's last listing
    // found nothing; the reports of entry and exit directions say which doors count.
    QLabel* Label_Bos_Rapor = nullptr;
    static QString Bos_Rapor_Metni(int Type);
    QStackedWidget* CardPanel_Logs = nullptr;
    QWidget* Cards[Type_Count] = {};
    TTarnGrid* Grids[Type_Count] = {};
    std::unique_ptr<TPrinterReportControl> PR_Control;

    // The door tree shown in the page.
    TDoors::TDoorList DoorList;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The right, the selection and the controls into its filter; null when nothing runs.
    TReportFilter* Hazirla(int Operation);
    void Calistir(TReportFilter& S, int Operation);
    // Runs one report object for the selected filter S (a macro is swapped in and back).
    template <class TReport>
    void Rapor_Turu_Calistir(TReport& Report, TReportFilter& S, int Operation, TReportFilter& Spare);
    void Kontrolleri_Duzenle(int Type);
    void Tarihleri_Yaz(TReportFilter& Filter);
    // A shown date box that holds no date says so and takes the focus: nothing runs
    // or is saved meanwhile (true).
    bool Tarih_Hatali();
    // Whether Filter is one of the combo's items (a macro's may have been made anew).
    bool Listede(const TReportFilter* Filter) const;
    // The date boxes into the filter shown so far, when it is still listed.
    void Gosterilen_Tarihleri_Sakla();
    // No data row, no caption row: what an empty listing leaves.
    static bool Grid_Bos(const TTarnGrid* Grid);
    void Bos_Rapor_Goster(int Type);
    void Set_Run_Buttons(bool Enabled);
    bool Plate_Switch_Enabled() const;

    TMainClass& FMain;
    bool FArac_Var = false;
    bool FRunning = false;
    bool FColumns_Made = false;
    bool FFit_Pending = false;
    // The filter the controls show; its period is kept when another is selected.
    TReportFilter* FShown_Filter = nullptr;
    bool FListed_Empty[Type_Count] = {};

    std::unique_ptr<TAyrintiliGecisRaporu> Ayrintili_Gecis_Raporu_Class;
    std::unique_ptr<TGecmeyenlerRaporu> Ayrintili_Gecis_Raporu_Gecmeyenler_Class;
    std::unique_ptr<TPersonelBazindaAyrintiliGecisRaporu> Personel_Bazinda_Ayrintili_Gecis_Raporu_Class;
    std::unique_ptr<TKapiBazindaAyrintiliGecisRaporu> Kapi_Bazinda_Ayrintili_Gecis_Raporu_Class;
    std::unique_ptr<TGrupBazindaAyrintiliGecisRaporu> Grup_Bazinda_Ayrintili_Gecis_Raporu_Class;
    std::unique_ptr<TGrupBazindaToplamGecisRaporu> Grup_Bazinda_Toplam_Gecis_Raporu_Class;
    std::unique_ptr<TPersonelListesi> Personel_Listesi_Class;
    std::unique_ptr<TPersonelGirisCikisRaporu> Personel_Giris_Cikis_Raporu_Class;
    std::unique_ptr<TLogIslemleri> Log_Islemleri_Class;
    std::unique_ptr<TPersonelIceridekilerDisaridakilerRaporu> Personel_Iceridekiler_Disaridakiler_Raporu_Class;
};
