/*
 * Sets up the totals report, whose grid shows counts while print and sheet list passages. That is
 * why it passes two different walk modes to the base; Kisi_Adi matters only for the second.
 */
#include "reports/TGrupBazindaToplamGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/tarnStr.h"

TGrupBazindaToplamGecisRaporu::TGrupBazindaToplamGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : TGrupBazindaRapor(AGrid, ABorder_Color, QStringLiteral("Grup_Bazinda_Toplam_Gecis_Raporu"),
                        QStringLiteral("Grup Bazında Toplam Geçiş Raporu"), 5,
                        {TGrupKirilimi::mTotals_Grid, TGrupKirilimi::mTotals_List, &Kisi_Adi, false, false})
{
}

QString TGrupBazindaToplamGecisRaporu::Kisi_Adi(const TGrupKirilimi::TRow& Row)
{
    return tarnStr::Trim(Row.Person_Name);
}

void TGrupBazindaToplamGecisRaporu::Rapor_Sutunlari()
{
    // TGroupGridWriter writes a group's text to cell 1 and its count to cell 2, so this order is
    // fixed.
    Grid->AddCol(true, QStringLiteral("Grup Adı"), 0xFFFFFF, 300, talLeftCenter, true, nullptr);
    Grid->AddCol(false, QStringLiteral("Geçiş Sayısı"), 0xFFFFFF, 250, talCenter, false, nullptr);
    // No direction or status column: the window must not paint one from an earlier list.
    Filter->Direction_Column = -1;
    Filter->Status_Column = -1;
}
