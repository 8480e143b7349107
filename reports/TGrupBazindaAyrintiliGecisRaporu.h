#pragma once
// The group detailed passage report: every passage of the period under the chosen
// levels (organisation, special groups 1 to 4), a header opening and a count closing
// each group, and a grand total.

#include "reports/TGrupBazindaRapor.h"

class TGrupBazindaAyrintiliGecisRaporu : public TGrupBazindaRapor
{
public:
    TGrupBazindaAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);

    // The shown name: a vehicle's owner follows its name in brackets when they differ.
    static QString Kisi_Adi(const TGrupKirilimi::TRow& Row);

private:
    void Rapor_Sutunlari() override;
};
