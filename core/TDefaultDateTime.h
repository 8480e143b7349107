#pragma once
// The station's notion of an empty date (1 Jan 1900 and earlier), the panel date base
// (1 Jan 2000), the log index and the duration texts.

#include "core/Types.h"

#include <QString>

#include <cstdint>

class TDefaultDateTime
{
public:
    TDefaultDateTime();

    // 1 Jan 1900 00:00: seconds on the year-0 base, and as a date.
    const int64_t DefaultSecond;
    const TDateTime DefaultDateTime;

    static TDateTime DefaultDate();
    static TDateTime MinDate();
    static bool IsValidDate(TDateTime ADate);
    static int64_t ToSecond(TDateTime ADate);
    TDateTime CheckDate(TDateTime ADate) const;
    int64_t ToMinute(TDateTime ADate) const;
    int64_t TextToMinute(const QString& S) const;
    QString ToText(TDateTime ADate, const QString& Default) const;
    static int64_t ToIndex(TDateTime ADate, bool InMilliSeconds, bool DateOnly, bool TimeOnly);
    static QString DurationToText(int64_t StartSecond, int64_t EndSecond, bool HourForm, bool WithSeconds);
};
