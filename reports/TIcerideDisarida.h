#pragma once
// The side rules of the inside and outside report, which its listing and its print and
// sheet passes (TGirisCikisCikti) both follow.

#include "reports/TReportPersonInputOutput.h"

#include <QString>

class TIcerideDisarida
{
public:
    // The passage that places the person on the side Status asks for: the latest in
    // time when it is an entry (0) or an exit (1); for any other status the latest
    // whatever its direction. Null otherwise.
    static const TReportPerson::TPersonLog* Son_Gecis_Sec(const TReportPerson& Person, int Status);
    // "İÇERİDEKİLER RAPORU" for status 0, else "DIŞARIDAKİLER RAPORU".
    static QString Baslik(int Status);
};
