#pragma once
// Number helpers: number texts with either separator, 64-bit bit fields, hex texts,
// rounding and random numbers.
//
// The decimal separator is a process setting: taken from the system locale (the
// second character of its text of 1.1) until SetOndalik_Ayiraci pins it.

#include <QString>

#include <cstdint>

class tarnMath
{
public:
    // Number texts
    static QString Basamakla_Ozel(QString Sayi, QChar Ondalik, QChar Basamak, bool Kesir_Var,
                                  bool Kesir_Sifir_Olabilir, int Kesir_Uzunlugu, bool Kesir_Yuvarla,
                                  bool Kesiri_Tamamla);
    static QString Kalipla(double Sayi, bool Kesir_Yuvarla);
    static QString FloatToString(double Sayi, const QString& Default);
    static QString Str_Float(double Sayi, const QString& Default);
    static int64_t Str_Int(const QString& Sayi, int64_t Default);
    static QString Str_Int(int64_t Sayi, const QString& Varsayilan);
    static QString Gercek_Sayiya_Cevir_Str(const QString& StrNumber, QChar Default_Fraction_Separator,
                                           QChar New_Fraction_Separator);
    static double Gercek_Sayiya_Cevir(const QString& StrNumber, QChar Default_Fraction_Separator,
                                      QChar New_Fraction_Separator);
    static QChar Ondalik_Ayiraci();
    static QChar Basamak_Ayiraci();
    // Pins the decimal separator for the whole process; a null character goes back to the
    // system locale's. Returns the separator in force before.
    static QChar SetOndalik_Ayiraci(QChar Separator);
    static QString Rakamlari_Al(const QString& S);

    // Hex
    static int64_t HexToInt(const QString& Hex_Sayi);
    static QString ToHex(uint64_t Number, bool ClearFirstZeros);

    // Bits of a UInt64 (positions modulo 64)
    static uint8_t Bit_Al1(uint64_t Veri, uint8_t Poz);
    static bool Get_Bit(uint64_t Veri, uint8_t Bit_Poz);
    static uint64_t Bit_Al(uint64_t Veri, uint8_t Ilk, uint8_t Son);
    static void Set_Bit(uint64_t& Veri, uint8_t Bit_Poz);
    static void Clr_Bit(uint64_t& Veri, uint8_t Bit_Poz);
    static uint64_t Write_Bit2(uint64_t Veri, uint8_t Bit_Poz, uint8_t Bit_Value);

    // Rounding and others
    static int64_t Yuvarla(double Sayi);
    static int64_t Kesirsiz_Sayi(double E);
    static double RoundTo(double AValue, int ADigit);
    static int Sayi_Uret(int AFrom, int ATo);
    static void Swap(int& Value1, int& Value2);
};
