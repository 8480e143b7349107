#include "reports/TGrupBazindaAyrintiliGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQuery.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "model/TMainClass.h"

TGrupBazindaAyrintiliGecisRaporu::TGrupBazindaAyrintiliGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : Filter(std::make_unique<TReportFilter>(QStringLiteral("Grup_Bazinda_Ayrintili_Gecis_Raporu"),
                                             QStringLiteral("Grup Bazında Ayrıntılı Geçiş Raporu"), 4)),
      Grid(AGrid), Border_Color(ABorder_Color)
{
    Filter->Ayarlari_Oku(false);
    Grid_Draw = [this](QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState) {
        TGrupKirilimi::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect);
    };
}

TGrupBazindaAyrintiliGecisRaporu::~TGrupBazindaAyrintiliGecisRaporu()
{
    // The grid outlives the report: it must not call back into a freed object.
    if (Grid)
        Grid->OnGridDrawCaptionCell = nullptr;
}

QString TGrupBazindaAyrintiliGecisRaporu::Kisi_Adi(const TGrupKirilimi::TRow& Row)
{
    return TAyrintiliGecisRaporu::Kisi_Adi(Row.Person_Name, Row.Person_Name_Car, Row.Group_Type);
}

void TGrupBazindaAyrintiliGecisRaporu::Rapor_Sutunlari()
{
    const TReportFilter& F = *Filter;
    const auto col = [this](const QString& Caption, int Width, TTextAlignment Alignment) {
        Grid->AddCol(false, Caption, 0xFFFFFF, Width, Alignment, false, nullptr);
    };
    Grid->AddCol(true, QStringLiteral("Tarih"), 0xFFFFFF, 70, talCenter, true, nullptr);
    col(QStringLiteral("Saat"), 60, talCenter);
    col(QStringLiteral("Ad-Soyad"), 80, talLeftCenter);
    if (F.Goster_Plaka_No)
        col(QStringLiteral("Araç Plaka No"), 80, talLeftCenter);
    if (F.Goster_Kart_No)
        col(QStringLiteral("Kart No"), 80, talLeftCenter);
    const bool groups[4] = {F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    for (int i = 0; i < 4; ++i)
        if (groups[i])
            col(MainClass ? MainClass->Departmanlar().Basliklar[size_t(i)] : QString(), 70, talLeftCenter);
    col(QStringLiteral("Kapı Adı"), 80, talLeftCenter);
    Filter->Direction_Column = -1;
    Filter->Status_Column = -1;
    if (F.Goster_Gecis_Yonu) {
        col(QStringLiteral("Geçiş Yönü"), 80, talLeftCenter);
        Filter->Direction_Column = Grid->ColCount() - 1;
    }
    if (F.Goster_Gecis_Durumu) {
        col(QStringLiteral("Geçiş Durumu"), 200, talLeftCenter);
        Filter->Status_Column = Grid->ColCount() - 1;
    }
}

QString TGrupBazindaAyrintiliGecisRaporu::Sorgu_Metni() const
{
    TADOQuery q(nullptr);
    TGroupReport::Sorgu_Hazirla(q, *Filter, true);
    return q.SQL.Text();
}

void TGrupBazindaAyrintiliGecisRaporu::Raporla()
{
    TGroupReport::Raporla({*Grid, *Filter, FRows, TGrupKirilimi::mDetailed, &Kisi_Adi, [this] { Rapor_Sutunlari(); },
                           Grid_Draw, true, true});
}

void TGrupBazindaAyrintiliGecisRaporu::Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar,
                                                      QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Onizleme(RptControl, ProgressBar, ProgressLabel, *Filter, FRows, TGrupKirilimi::mDetailed,
                                 &Kisi_Adi);
}

void TGrupBazindaAyrintiliGecisRaporu::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Excele_Aktar(ProgressBar, ProgressLabel, *Filter, Border_Color, FRows,
                                     TGrupKirilimi::mDetailed, &Kisi_Adi);
}
