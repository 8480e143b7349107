/*
 * Builds the grid columns the passage listings have in common, in two steps around whatever
 * columns a report adds between them. The second step also writes the places of direction and
 * result into the filter, so it must run after the columns that precede them.
 */
#include "reports/TGecisKolonlari.h"

#include "controls/TTarnGrid.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "reports/TReportFilter.h"

namespace {

void AddPassColumn(TTarnGrid* Grid, const QString& Caption, int Width, TTextAlignment Alignment)
{
    Grid->AddCol(false, Caption, 0xFFFFFF, Width, Alignment, false, nullptr);
}

} // namespace

QString Kolon_Basligi(const TGecisKolonu& C, int Group)
{
    // Group matters only when the caption is null; without a main object the title is empty.
    if (C.Caption)
        return QString::fromUtf16(C.Caption);
    return MainClass ? MainClass->Departmanlar().Baslik(Group) : QString();
}

void Gecis_Kolonlari_Bas(TTarnGrid* Grid, const TReportFilter& F)
{
    Grid->AddCol(true, QStringLiteral("Tarih"), 0xFFFFFF, 70, talCenter, true, nullptr);
    AddPassColumn(Grid, QStringLiteral("Saat"), 60, talCenter);
    AddPassColumn(Grid, QStringLiteral("Ad-Soyad"), 80, talLeftCenter);
    if (F.Goster_Plaka_No)
        AddPassColumn(Grid, QStringLiteral("Araç Plaka No"), 80, talLeftCenter);
}

void Gecis_Kolonlari_Son(TTarnGrid* Grid, TReportFilter& F)
{
    AddPassColumn(Grid, QStringLiteral("Kapı Adı"), 80, talLeftCenter);
    // Cleared first, so a place left from an earlier listing does not survive when its column is
    // now hidden.
    F.Direction_Column = -1;
    F.Status_Column = -1;
    if (F.Goster_Gecis_Yonu) {
        AddPassColumn(Grid, QStringLiteral("Geçiş Yönü"), 80, talLeftCenter);
        // Read back from the grid because optional columns before it shift the place: with 7
        // columns after the add, it is 6.
        F.Direction_Column = Grid->ColCount() - 1;
    }
    if (F.Goster_Gecis_Durumu) {
        AddPassColumn(Grid, QStringLiteral("Geçiş Durumu"), 200, talLeftCenter);
        F.Status_Column = Grid->ColCount() - 1;
    }
}
