/*
 * Turns dates into seconds, minutes, log index values and display texts. The constructor computes
 * the 1 Jan 1900 threshold once, and CheckDate and ToText test against it through ToSecond.
 * ToMinute and TextToMinute go through CheckDate, so they work on a date that is never below the
 * threshold.
 */
#include "core/TDefaultDateTime.h"
#include "core/tarnZaman.h"

namespace {

QString twoDigits(int64_t v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

// Passes the same false flag as ToSecond, so that DefaultSecond and the values compared with it
// count from one base.
TDefaultDateTime::TDefaultDateTime()
    : DefaultSecond(tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(1900, 1, 1), false))
    , DefaultDateTime(tarnZaman::EncodeDateTime(1900, 1, 1))
{
}

TDateTime TDefaultDateTime::DefaultDate() { return tarnZaman::EncodeDateTime(2000, 1, 1); }

TDateTime TDefaultDateTime::MinDate() { return tarnZaman::EncodeDateTime(2000, 1, 1); }

bool TDefaultDateTime::IsValidDate(TDateTime ADate)
{
    return tarnZaman::Tarih_Karsilastir(ADate, MinDate()) != tkKucuk;
}

int64_t TDefaultDateTime::ToSecond(TDateTime ADate) { return tarnZaman::DateTimeToSecond(ADate, false); }

TDateTime TDefaultDateTime::CheckDate(TDateTime ADate) const
{
    return ToSecond(ADate) > DefaultSecond ? ADate : DefaultDateTime;
}

int64_t TDefaultDateTime::ToMinute(TDateTime ADate) const { return tarnZaman::DateTimeToMin(CheckDate(ADate), false); }

int64_t TDefaultDateTime::TextToMinute(const QString& S) const
{
    return ToMinute(tarnZaman::ConvertToDateTime(S, QStringLiteral(".")));
}

QString TDefaultDateTime::ToText(TDateTime ADate, const QString& Default) const
{
    if (ToSecond(ADate) <= DefaultSecond)
        return Default;
    return tarnZaman::ConvertToDateTime(ADate, stpHideSecond, QStringLiteral("."), QStringLiteral("  "));
}

int64_t TDefaultDateTime::ToIndex(TDateTime ADate, bool InMilliSeconds, bool DateOnly, bool TimeOnly)
{
    // TimeOnly is tested first and wins when DateOnly is set as well.
    if (TimeOnly)
        return InMilliSeconds ? tarnZaman::TimeToMilliSecond(ADate) : tarnZaman::TimeToSecond(ADate);
    const TDateTime value = DateOnly ? tarnZaman::DateOf(ADate) : ADate;
    return InMilliSeconds ? tarnZaman::DateTimeToMilliSecond(value, true) : tarnZaman::DateTimeToSecond(value, true);
}

QString TDefaultDateTime::DurationToText(int64_t StartSecond, int64_t EndSecond, bool HourForm, bool WithSeconds)
{
    int64_t d = EndSecond - StartSecond;
    const QString sign = d < 0 ? QStringLiteral("-") : QString();
    // The sign is kept apart because / and % on a negative value would put a minus into every
    // field.
    if (d < 0)
        d = -d;
    // Hours are not wrapped at 24: 93784 seconds give "26:03:04", or "26:03" without seconds. The
    // day form gives "1 gün + 02:03:04" and ignores WithSeconds.
    if (HourForm) {
        QString s = sign + twoDigits(d / 3600) + u':' + twoDigits(d % 3600 / 60);
        if (WithSeconds)
            s += u':' + twoDigits(d % 60);
        return s;
    }
    QString s = sign;
    const int64_t days = d / 86400;
    if (days >= 1)
        s += QString::number(days) + QStringLiteral(" gün + ");
    const int64_t rest = d % 86400;
    return s + twoDigits(rest / 3600) + u':' + twoDigits(rest % 3600 / 60) + u':' + twoDigits(rest % 60);
}
