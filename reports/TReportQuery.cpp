/*
 * Turns a report filter into SQL condition lines and bound parameters on a caller's query.
 * Kosul_Ekle runs the work in three steps: it resolves the door and group lists, which may throw,
 * then adds the statement lines, and last binds the parameters in the order of their markers. Door
 * lists come from Kapi_Listesi, which intersects the filter's choice with the rights of the
 * operator held by the global MainClass. Lists taken from the filter or the operator's rights pass
 * through Kod_Listesi before they become statement text.
 */
#include "reports/TReportQuery.h"

#include "core/TADOQuery.h"
#include "core/TDefaultDateTime.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "reports/TReportFilter.h"

#include <QStringList>

QString TReportQuery::Kod_Listesi(const QString& Codes, const QString& What)
{
    // An empty piece counts as a bad entry, so "1,,2" throws, and so does an empty Codes, which
    // splits into one empty piece. Callers therefore test for an empty list first.
    QStringList out;
    for (const QString& piece : Codes.split(u',')) {
        const QString entry = tarnStr::Trim(piece);
        bool ok = !entry.isEmpty();
        for (qsizetype i = 0; ok && i < entry.size(); ++i) {
            const QChar c = entry[i];
            ok = (c >= u'0' && c <= u'9') || (i == 0 && c == u'-' && entry.size() > 1);
        }
        // toLongLong refuses what does not fit in 64 bits
        const qlonglong value = ok ? entry.toLongLong(&ok) : 0;
        if (!ok)
            throw EReportError(QStringLiteral("%1 geçersiz: \"%2\" bir tam sayı değil. Rapor alınmadı.").arg(What, entry));
        // Writing the number again also gives one spelling per value: " 007" becomes "7".
        // Kapi_Listesi relies on this when it compares codes as text.
        out << QString::number(value);
    }
    return out.join(u',');
}

int64_t TReportQuery::Zaman_Indeksi(TDateTime Value)
{
    // The panel's own form keeps the year's last two digits only: 1999 would read as 2099.
    static const int64_t base = tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(2000, 1, 1), false);
    // Subtracting the base makes the result independent of where DateTimeToSecond starts counting:
    // midnight of 2 January 2000 gives 86400.
    return tarnZaman::DateTimeToSecond(Value, false) - base;
}

QString TReportQuery::Operator_Door_Codes()
{
    if (!MainClass || MainClass->Operator().Is_Admin())
        return QString();
    return tarnStr::Trim(MainClass->Operator().UserInfo().Doors.Door_Codes);
}

bool TReportQuery::Kapisiz_Operator()
{
    // An empty code list alone is not enough to decide, because Operator_Door_Codes returns one
    // for an administrator too.
    return !MainClass || (!MainClass->Operator().Is_Admin() && Operator_Door_Codes().isEmpty());
}

bool TReportQuery::Kapi_Listesi(const QString& Secilen, QString& Liste)
{
    // Both lists checked before anything is decided.
    const QString chosen = Secilen.isEmpty() ? QString() : Kod_Listesi(Secilen, QStringLiteral("Kapı listesi"));
    const QString own = Operator_Door_Codes();
    const QString allowed = own.isEmpty() ? QString() : Kod_Listesi(own, QStringLiteral("Operatörün kapı listesi"));
    Liste.clear();
    if (Kapisiz_Operator())
        return false;
    // Kapisiz_Operator has already turned away operators without doors, so an empty allowed list
    // here means an administrator. If chosen is empty as well, the result is true with an empty
    // Liste, which means no door restriction.
    if (allowed.isEmpty()) {
        Liste = chosen;
        return true;
    }
    if (chosen.isEmpty()) {
        Liste = allowed;
        return true;
    }
    const QStringList mine = allowed.split(u',');
    QStringList both;
    // Keeps the filter's order and drops repeats: chosen "3,9,1,3" against allowed "1,3" gives
    // "3,1".
    for (const QString& code : chosen.split(u','))
        if (mine.contains(code) && !both.contains(code))
            both << code;
    Liste = both.join(u',');
    return !both.isEmpty();
}

void TReportQuery::Kosul_Ekle(TADOQuery& Query, const TReportFilter& F, TKosullar K)
{
    const auto on = [K](TKosul k) { return (K & k) != 0; };

    // Lists first, so a refused one leaves the statement untouched.
    QString doors;
    bool noDoor = false;
    QString groups[4];
    // Without kKapilar both values keep their defaults, so no door condition is written and the
    // operator's rights play no part in the statement.
    if (on(kKapilar))
        noDoor = !Kapi_Listesi(F.Doors, doors);
    if (on(kOzel_Gruplar))
        for (int n = 1; n <= 4; ++n)
            if (!F.Code_Ozel_Grup(n).isEmpty())
                groups[n - 1] = Kod_Listesi(F.Code_Ozel_Grup(n), QStringLiteral("Özel grup %1 listesi").arg(n));

    // These three flags decide both the marker line and its parameter further down. Testing the
    // filter separately in the two places could leave a marker without a value.
    const bool name = on(kAd_Soyad) && !F.Person_Name.isEmpty();
    const bool plate = on(kPlaka_No) && !F.Plaka_No.isEmpty();
    const bool organisation = on(kOrganizasyon) && F.Code_Organization > 0;

    if (name)
        Query.SQL.Add("AND (Person.Index_Ad_Soyad LIKE :Ad_Soyad)");
    // The card number is an integer, so it goes into the text directly and needs no parameter.
    if (on(kKart_No) && F.Kart_No > 0) {
        const QString n = QString::number(F.Kart_No);
        Query.SQL.Add("AND (Person.Kart_No1 = " + n + " OR Person.Kart_No2 = " + n + ")");
    }
    if (plate)
        Query.SQL.Add("AND (Logs.Plaka_No LIKE :Plaka_No)");
    // No door the operator may see: no passage either.
    if (noDoor)
        Query.SQL.Add("AND (1 = 0)");
    else if (!doors.isEmpty())
        Query.SQL.Add("AND (Logs.Code_Doors IN (" + doors + "))");
    if (organisation)
        Query.SQL.Add("AND (Person.Code_Parent_Organizasyon = :Code_Organization)");
    for (int n = 1; n <= 4; ++n)
        if (!groups[n - 1].isEmpty())
            Query.SQL.Add(QStringLiteral("AND (Person.Code_Ozel_Grup%1 IN (").arg(n) + groups[n - 1] + "))");
    if (on(kGecis)) {
        const QString events = TMainClass::Tools::Izin_Verilen_Olaylar();
        // A direction of 1 or 2 takes precedence and also limits the rows to permitted events, so
        // the two success switches are then not looked at. With no direction and neither switch
        // set, events are not filtered.
        if (F.Gecis_Yonu == 1 || F.Gecis_Yonu == 2) {
            Query.SQL.Add("AND (Logs.Direction = " + QString::number(F.Gecis_Yonu) + ")");
            Query.SQL.Add("AND (Logs.Event IN (" + events + "))");
        } else if (F.Basarili_Gecisler) {
            Query.SQL.Add("AND (Logs.Event IN (" + events + "))");
        } else if (F.Basarisiz_Gecisler) {
            Query.SQL.Add("AND (NOT (Logs.Event IN (" + events + ")))");
        }
    }

    // The first call clears what the query held, so a caller must add parameters of its own after
    // Kosul_Ekle, not before.
    bool first = true;
    const auto param = [&](const QString& Name, const QVariant& Value) {
        tarnDB::AddParam(&Query, Name, Value, first);
        first = false;
    };
    // These two come first because their markers stand in the caller's lines, ahead of the
    // conditions added here.
    if (on(kZaman)) {
        param("Begin_Time", qlonglong(Zaman_Indeksi(F.Begin_Time)));
        param("End_Time", qlonglong(Zaman_Indeksi(F.End_Time)));
    }
    if (name)
        param("Ad_Soyad", "%" + F.Person_Name + "%");
    if (plate)
        param("Plaka_No", "%" + F.Plaka_No + "%");
    if (organisation)
        param("Code_Organization", qlonglong(F.Code_Organization));
}
