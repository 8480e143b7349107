/*
 * Lays out the grid of the detailed group report and fixes how the shared base runs it. The same
 * walk mode serves grid, print and sheet, and the query also reads the vehicle's owner, which
 * Kisi_Adi needs for the shown name.
 */
#include "reports/TGrupBazindaAyrintiliGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "reports/TGecisKolonlari.h"
#include "model/TMainClass.h"

TGrupBazindaAyrintiliGecisRaporu::TGrupBazindaAyrintiliGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : TGrupBazindaRapor(AGrid, ABorder_Color, QStringLiteral("Grup_Bazinda_Ayrintili_Gecis_Raporu"),
                        QStringLiteral("Grup Bazında Ayrıntılı Geçiş Raporu"), 4,
                        {TGrupKirilimi::mDetailed, TGrupKirilimi::mDetailed, &Kisi_Adi, true, true})
{
}

QString TGrupBazindaAyrintiliGecisRaporu::Kisi_Adi(const TGrupKirilimi::TRow& Row)
{
    return TAyrintiliGecisRaporu::Kisi_Adi(Row.Person_Name, Row.Person_Name_Car, Row.Group_Type);
}

void TGrupBazindaAyrintiliGecisRaporu::Rapor_Sutunlari()
{
    const TReportFilter& F = *Filter;
    Gecis_Kolonlari_Bas(Grid, F);
    // Card number and special groups stand between the two shared column sets because
    // TGroupGridWriter fills cells by position, in the order of TGroupColumns::Shown.
    if (F.Goster_Kart_No)
        Grid->AddCol(false, QStringLiteral("Kart No"), 0xFFFFFF, 80, talLeftCenter, false, nullptr);
    const bool groups[4] = {F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    for (int i = 0; i < 4; ++i)
        if (groups[i])
            Grid->AddCol(false, MainClass ? MainClass->Departmanlar().Baslik(i) : QString(), 0xFFFFFF, 70,
                         talLeftCenter, false, nullptr);
    Gecis_Kolonlari_Son(Grid, *Filter);
}
