#pragma once
// Byte arrays: integers of 1 to 8 bytes in either order, panel dates, cutting and
// copying, hex and character dumps. Positions into byte arrays count from 0,
// positions into texts from 1. Out-of-range positions and counts never raise.

#include "core/Types.h"

#include <QString>
#include <QByteArray>
#include <QStringConverter>

#include <concepts>
#include <optional>

class QIODevice;

class tarnBytes
{
public:
    tarnBytes() = delete;

    // Integers and Booleans. Little_Endian false is the panel wire order and that of
    // every stored byte form.
    static TBytes Sayisal_Veri(int64_t Sayi, uint8_t Uzunluk, bool Little_Endian);
    // Zero-extended below 8 bytes; Uzunluk 0 reads one byte, above 8 reads eight.
    static int64_t Veri_Sayisal(const TBytes& Veri, int Poz, uint8_t Uzunluk, bool Little_Endian);
    static TBytes Mantiksal_Veri(bool Veri);
    static bool Veri_Mantiksal(const TBytes& Veri, int Poz);

    // Panel dates. The written form carries a day-of-week byte, the read form does not.
    static TBytes Tarihsel_Veri(TDateTime Zaman, bool Tarih, bool Saat);
    // Throws EConvertError on an impossible date or time.
    static TDateTime Veri_Tarihsel(const TBytes& Veri, int Poz, bool Tarih, bool Saat);

    // Building and cutting. Range rules: a negative source position counts as 0, a
    // count below 1 means to the end, a range past the end is cut there.
    static int AddBytes(TBytes& Bytes, const TBytes& Eklenen);
    static int AddByte(TBytes& Bytes, const TBytes& Eklenen) { return AddBytes(Bytes, Eklenen); }
    static int AddByte(TBytes& Bytes, uint8_t Eklenen);
    // Only a real bool picks this one, so AddByte(b, 1) stays a byte.
    template <std::same_as<bool> B>
    static int AddByte(TBytes& Bytes, B Eklenen) { return AddByte(Bytes, uint8_t(Eklenen ? 1 : 0)); }

    static TBytes GetBytes(const TBytes& Source, int Poz, int Miktar);
    static TBytes FromBytes(const TBytes& Source, int Source_Poz, int Miktar) { return GetBytes(Source, Source_Poz, Miktar); }
    static int FromBytes(TBytes& Dest, const TBytes& Source, int Source_Poz, int Miktar);
    static int CopyBytes(TBytes& Dest, const TBytes& Source, int Dest_Poz, int Source_Poz, int Miktar);
    static TBytes NewBytes(int Size, uint8_t Fill, const TBytes& From = {});
    static void Delete(TBytes& Bytes, int Poz, int Silinecek_Miktar);
    static void FillChar(TBytes& Buffer, uint8_t Value);
    static void ZeroMemory(TBytes& Buffer) { FillChar(Buffer, 0); }
    static TBytes& SwapBytes(TBytes& Buffer);
    static TBytes FromBytesSign(const TBytes& Bytes, int Sign);

    // Streams: reads from the current position, which advances.
    static TBytes GetBytes(QIODevice& Source, int64_t Miktar);
    static TBytes FromStream(QIODevice& AStream, int64_t Poz, int64_t Miktar, bool Simdiki_Pozisyonu_Koru);

    // Texts. Byte string positions count from 1.
    static TBytes FromString(const QString& Str, int Poz = 1, int Miktar = 0) { return ToBytes(Str, Poz, Miktar); }
    static TBytes ToBytes(const QString& Str, int Poz = 1, int Miktar = 0);
    static TBytes ToBytes(const QByteArray& Str, int Poz = 1, int Miktar = 0);
    // Decoded with E, with the ANSI code page when E is not given.
    static QString ToString(const TBytes& Bytes, std::optional<QStringConverter::Encoding> E = std::nullopt);
    // Two hex digits per byte (Hex), else its decimal number (Numeric), else the character
    // whose code is the byte value.
    static QString ToString(const TBytes& Bytes, bool Hex, const QString& Seperator, bool Numeric);
    static QString ToStringSign(const TBytes& B, int Sign);
    static QString ToStringHex(const TBytes& Bytes, const QString& Ayirac, int Satirdaki_Karakter_Sayisi);
    static QString ToStringAscii(const TBytes& Bytes, const QString& Seperator, int Line_Character_Count, bool Hex);
    // Bad pairs give 0; never throws.
    static TBytes HexToBytes(const QString& Hex_Veri);
    // Throws EConvertError when the bytes are not hex digits.
    static int32_t HexToInt(const TBytes& Bytes);
    static TBytes BinaryToBytes(const QString& Bin);

    // The keyless group-order scrambler, in place; returns the same array (tarnCrypto.cpp).
    static TBytes& Sifrele(TBytes& B);
    static TBytes& Sifre_Coz(TBytes& B);
};
