/*
 * Picks the one passage that decides whether a person is inside or outside, and gives the report
 * its title.
 */
#include "reports/TIcerideDisarida.h"

QString TIcerideDisarida::Baslik(int Status)
{
    return Status == 0 ? QStringLiteral("İÇERİDEKİLER RAPORU") : QStringLiteral("DIŞARIDAKİLER RAPORU");
}

const TReportPerson::TPersonLog* TIcerideDisarida::Son_Gecis_Sec(const TReportPerson& Person, int Status)
{
    // The latest in time; of passages of the same second the one added last.
    const TReportPerson::TPersonLog* last = nullptr;
    for (int64_t i = 0; i < Person.Logs.Count(); ++i) {
        const TReportPerson::TPersonLog* log = Person.Logs.Get_Item(i);
        if (!last || log->Indeks >= last->Indeks)
            last = log;
    }
    if (!last)
        return nullptr;
    // Only the latest passage is judged: after an entry at 100 and an exit at 200, status 0 gives
    // null, not the entry.
    if (Status == 0)
        return last->Direction == 1 ? last : nullptr;
    if (Status == 1)
        return last->Direction == 2 ? last : nullptr;
    return last;
}
