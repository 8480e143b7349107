#pragma once
// The station's settings file: text values kept as the hex text of the hex text of
// their ANSI bytes, four hex digits per byte ("AB" is stored as 34313432).

#include "core/TIniFile.h"

class TIniFileEx : public TIniFile
{
public:
    using TIniFile::TIniFile;

    void WriteHex(const QString& Section, const QString& Name, const QString& Value);
    // Default when the key is missing or its value empty.
    QString ReadHex(const QString& Section, const QString& Name, const QString& Default) const;
};
