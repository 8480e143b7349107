#pragma once
// One listed passage of the reports that group passages (per person or door, per
// special group): the columns their statements share. Each report's row adds the codes
// it groups by.

#include "core/Types.h"

#include <QString>
#include <array>
#include <cstdint>

struct TGecisSatiri
{
    int32_t Direction = 0;
    int64_t Card_Id = 0;
    TDateTime Log_Hour = 0;
    int32_t Event = 0;
    QString Person_Name;
    QString Door_Name;
    QString Plaka_No;
    QString Person_Name_Car;
    int32_t Group_Type = 0;
    int64_t Indeks = 0;
    int64_t Code_Parent_Organizasyon = 0;
    QString Organizasyon_Text;
    std::array<QString, 4> Ozel_Grup_Text; // Ozel_Grup1_Text .. Ozel_Grup4_Text

    // The columns of grid, print and sheet, in their order.
    enum TColumn { cTarih, cSaat, cAd_Soyad, cPlaka, cKart_No, cOzel_Grup1, cOzel_Grup2, cOzel_Grup3, cOzel_Grup4,
                   cKapi_Adi, cGecis_Yonu, cGecis_Durumu, cCount };
    // A column's value, Name the shown name; the print puts two blanks before the
    // left-aligned texts.
    QString Value(int Id, const QString& Name, bool Print) const;
};
