/*
 * Turns one field of a passage row into its text, chosen by column id; an unknown id gives an
 * empty text.
 */
#include "reports/TGecisSatiri.h"

#include "core/tarnStr.h"
#include "model/TDoors.h"
#include "panel/TPDeviceLib.h"
#include "reports/TReportScheme.h"

QString TGecisSatiri::Value(int Id, const QString& Name, bool Print) const
{
    // Print text gets two leading spaces, except date, time and plate.
    const QString prefix = Print ? QStringLiteral("  ") : QString();
    switch (Id) {
    case cTarih: return TReportScheme::Day_Text(Indeks);
    case cSaat: return TReportScheme::Time_Text(Log_Hour);
    case cAd_Soyad: return prefix + Name;
    case cPlaka: return tarnStr::Trim(Plaka_No);
    case cKart_No: return TReportScheme::Card_Text(Card_Id, prefix);
    case cOzel_Grup1:
    case cOzel_Grup2:
    case cOzel_Grup3:
    // The four group ids must stay consecutive: cOzel_Grup3 gives index 2.
    case cOzel_Grup4: return prefix + tarnStr::Trim(Ozel_Grup_Text[size_t(Id - cOzel_Grup1)]);
    case cKapi_Adi: return prefix + tarnStr::Trim(Door_Name);
    case cGecis_Yonu: {
        QString t;
        TDoors::Direction_Text(Direction, t);
        return prefix + t;
    }
    case cGecis_Durumu:
        // Only the low byte selects the event text: 0x0105 is looked up as 5.
        return prefix + TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event & 0xFF));
    default: return {};
    }
}
