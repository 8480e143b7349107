/*
 * Turns readable test values into the panel library's own forms and back: hex text and bytes,
 * calendar dates, and the facts by which records are laid out.
 */
#pragma once
#include "core/Types.h"
#include "panel/TPDeviceLib.h"

#include <QString>
#include <QDate>
#include <QTime>

// "01 02 0A" -> bytes
inline TBytes Hex(const char* s)
{
    TBytes out;
    const QByteArray h = QByteArray::fromHex(QByteArray(s).replace(' ', ""));
    out.assign(h.begin(), h.end());
    return out;
}

inline QString ToHexText(const TBytes& b)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex(' ').toUpper());
}

inline TDateTime Dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    // Day 0 is 30 December 1899 and the time is a fraction of a day, so Dt(2000, 1, 2) is 36527.0.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + QTime(0, 0).secsTo(QTime(h, n, s)) / 86400.0;
}

inline TPDeviceLib::TReadDeviceCapacity Facts(uint32_t Version, uint32_t Readers = 4, uint32_t Properties = 0)
{
    TPDeviceLib::TReadDeviceCapacity r;
    r.Device_Version = Version;
    r.Reader_Count = Readers;
    r.System_Properties.Bits = Properties;
    return r;
}
