#pragma once
// The group passage totals report: the passages of the period counted per group of the
// deepest chosen special group, under headers and subtotals of the levels above it and
// the organisations, and a grand total. Print and sheet list every passage. It runs
// only from a saved macro.

#include "reports/TGrupBazindaRapor.h"

class TGrupBazindaToplamGecisRaporu : public TGrupBazindaRapor
{
public:
    TGrupBazindaToplamGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);

    // The shown name of print and sheet: the name alone.
    static QString Kisi_Adi(const TGrupKirilimi::TRow& Row);

private:
    void Rapor_Sutunlari() override;
};
