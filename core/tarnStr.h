#pragma once
// Text helpers of a Turkish-language program: casing that knows the dotted and
// dotless i, name capitalisation and splitting, transliteration, padding, splitting
// and joining, word wrap measured in pixels, hex and URL forms.
// Positions into texts count from 1, as the original's callers expect.

#include <QString>
#include <QStringList>
#include <QStringConverter>

#include <bitset>
#include <functional>
#include <optional>
#include <vector>

class QFontMetrics;

using TPiecesArray = QStringList;
using TtarnWideArray = std::vector<QChar>;
// A set of byte values (the characters URLEncode leaves alone).
using TSysCharSet = std::bitset<256>;

class tarnStr
{
public:
    // Pixel width of a text in the font being wrapped for.
    using TTextWidth = std::function<int(const QString&)>;

    // The original's trim: characters of code 32 or less go from both ends.
    static QString Trim(const QString& S);
    static QString TrimLeft(const QString& S);
    static QString TrimRight(const QString& S);
    // Target = Source, leaving the text's shared count alone when Target already holds
    // that very text (device copies assign dozens of names many times a second).
    static void Assign(QString& Target, const QString& Source)
    {
        if (!Target.isSharedWith(Source))
            Target = Source;
    }

    // Case and letters
    static QChar Buyut(QChar C);
    static QChar Kucult(QChar C);
    static QString Buyuk_Harfe_Cevir(const QString& Kaynak);
    static QString Kucuk_Harfe_Cevir(const QString& Kaynak);
    static QChar Turkce_den_Ingilizceye(QChar C);
    static QString Buyuk_Harfe_Cevir_Ingilizce(const QString& Kaynak);
    static QString Kucuk_Harfe_Cevir_Ingilizce(const QString& Kaynak);
    static QString Bas_Harfleri_Buyut(const QString& S);
    static bool CharInSet_Harf_ve_Rakam(QChar C);
    static bool CharInArray(QChar C, const TtarnWideArray& CharSet);
    static int Karakter_Sayisi(const QString& Str, QChar Sayilan);

    // Shaping
    static QString Saga_Yanastir(const QString& Sayi, int Uzunluk, QChar Dolgu);
    static QString Saga_Yanastir(qint64 Sayi, int Uzunluk, QChar Dolgu);
    static QString Saga_Yanastir(int Sayi, int Uzunluk, QChar Dolgu) { return Saga_Yanastir(qint64(Sayi), Uzunluk, Dolgu); }
    static QString Sola_Yanastir(const QString& Sayi, int Uzunluk, QChar Dolgu);
    static QString Bosluk_At(const QString& Kaynak);
    static QString ClearChars(const QString& S, const QString& NoDeletedChars);
    static QString CopyEx(const QString& Source, int APos, int ACount);
    // Appends the folder separator; folders use "/" on this platform.
    static QString Slash_Ekle(const QString& S);
    static QString BooleanToStr(bool B);
    // The ANSI bytes of Str decoded with E (with the ANSI code page when E is empty).
    static QString ConvertTo(const QString& Str, std::optional<QStringConverter::Encoding> E = std::nullopt);

    // Splitting, joining, lines
    static TPiecesArray Explode(const QString& Separator, const QString& S, bool RemoveSeparator);
    static QString Implode(const QString& Separator, const TPiecesArray& Items);
    static void GetSeperatorLines(const QString& Source, QStringList& Lines, QChar Separator);
    static QString CopyUntilSeparator(const QString& S, const TTextWidth& Width, int PixelSize,
                                      int& LastSeparatorPos, QChar Separator);
    static QString CopyUntilSeparator(const QString& S, const QFontMetrics& Canvas, int PixelSize,
                                      int& LastSeparatorPos, QChar Separator);
    static void GetLines(const TTextWidth& Width, int PixelSize, QString SourceString, QStringList& Lines,
                         bool TrimEnabled, QChar Separator);
    static void GetLines(const QFontMetrics& ACanvas, int PixelSize, const QString& SourceString,
                         QStringList& Lines, bool TrimEnabled, QChar Separator);

    // Names
    static void Isim_Parcala(QString AdSoyad, QString& Ad, QString& Soyad, bool Soyad_Buyuk_Olsun);

    // Hex and URL forms
    static QString StringToHex(const QByteArray& S);
    static QString StringToHex(const QString& S);
    static QString HexToString(const QString& Hex_Veri);
    static QString URLEncode(const QString& Str, const TSysCharSet& NoConversion, bool InQueryString);
    static QString URLEncode(const QString& Str, bool InQueryString);
    static TSysCharSet URLEncodeKeptChars();

    // Keyless group-order scrambler over byte strings and its hex text form (tarnCrypto.cpp).
    static QByteArray Sifrele(const QByteArray& S);
    static QString Sifre_Coz(const QByteArray& S);
    static QString Sifreli_Yazi(const QString& S);
    static QString Sifresini_Coz(const QString& S);
};
