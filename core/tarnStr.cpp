/*
 * Text helpers for trimming, Turkish letter case, padding, splitting, line breaking, person names,
 * hex and URL texts. Two character tests carry much of it: isBlankOrControl decides what Trim
 * takes off, and CharInSet_Harf_ve_Rakam what counts as a letter or digit in names and capitals.
 * GetLines breaks a text by calling CopyUntilSeparator on what is left of it, and Isim_Parcala
 * strips, splits and then cleans a full name. Hex, URL and ConvertTo work on the bytes Ansi makes
 * of a text, not on its UTF-16 units.
 */
#include "core/tarnStr.h"
#include "core/Ansi.h"

#include <QFontMetrics>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Codes 0 to 32 only: tabs and line breaks count as blank, but a no-break space (160) does not, so
// Trim leaves it in place.
bool isBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Characters a cleaned name may keep between its letters and digits.
bool isNameSeparator(QChar c)
{
    return c == u'.' || c == u' ' || c == u'_' || c == u'-' || c == u'&' || c == u'@';
}

// Takes one character off an end per pass and trims again, so mixed ends such as "-(Ali). " shrink
// to "Ali". A text without letters or digits ends up empty.
QString stripNonLetterEnds(QString s)
{
    for (;;) {
        s = tarnStr::Trim(s);
        if (s.isEmpty())
            return s;
        if (!tarnStr::CharInSet_Harf_ve_Rakam(s.front()))
            s.remove(0, 1);
        else if (!tarnStr::CharInSet_Harf_ve_Rakam(s.back()))
            s.chop(1);
        else
            return s;
    }
}

QString cleanNamePart(const QString& part)
{
    QString s = stripNonLetterEnds(part);
    QString kept;
    for (QChar c : s)
        if (tarnStr::CharInSet_Harf_ve_Rakam(c) || isNameSeparator(c))
            kept += c;
    kept = tarnStr::Trim(kept);
    // In a run of separators between two letters each separator stays once.
    QString reduced;
    // Holds the separators met since the last letter or digit. "Ali -- - Can" becomes "Ali -Can":
    // the first blank and the first dash stay, their repeats go.
    QString seen;
    for (QChar c : kept) {
        if (tarnStr::CharInSet_Harf_ve_Rakam(c)) {
            seen.clear();
            reduced += c;
        } else if (!seen.contains(c)) {
            seen += c;
            reduced += c;
        }
    }
    reduced.replace(QStringLiteral(". "), QStringLiteral("."));
    reduced.replace(QStringLiteral(" ."), QStringLiteral("."));
    return tarnStr::Trim(reduced);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Upper and lower case of the Turkish letters; the dotted and dotless i pair across.
constexpr std::pair<char16_t, char16_t> kTurkishPairs[] = {
    {u'Ç', u'ç'}, {u'Ğ', u'ğ'}, {u'İ', u'i'}, {u'I', u'ı'}, {u'Ö', u'ö'}, {u'Ş', u'ş'}, {u'Ü', u'ü'},
};

} // namespace

QString tarnStr::TrimLeft(const QString& S)
{
    qsizetype i = 0;
    while (i < S.size() && isBlankOrControl(S[i]))
        ++i;
    return S.mid(i);
}

QString tarnStr::TrimRight(const QString& S)
{
    qsizetype n = S.size();
    while (n > 0 && isBlankOrControl(S[n - 1]))
        --n;
    return S.left(n);
}

QString tarnStr::Trim(const QString& S) { return TrimLeft(TrimRight(S)); }

QChar tarnStr::Buyut(QChar C)
{
    // The pairs must be tried before the a-z range: 'i' has to give 'İ', while subtracting 32
    // would give 'I', which is the capital of 'ı'.
    for (const auto& [upper, lower] : kTurkishPairs)
        if (C == lower)
            return upper;
    if (C >= u'a' && C <= u'z')
        return QChar(C.unicode() - 32);
    return C;
}

QChar tarnStr::Kucult(QChar C)
{
    for (const auto& [upper, lower] : kTurkishPairs)
        if (C == upper)
            return lower;
    if (C >= u'A' && C <= u'Z')
        return QChar(C.unicode() + 32);
    return C;
}

QString tarnStr::Buyuk_Harfe_Cevir(const QString& Kaynak)
{
    QString r = Kaynak;
    for (QChar& c : r)
        c = Buyut(c);
    return r;
}

QString tarnStr::Kucuk_Harfe_Cevir(const QString& Kaynak)
{
    QString r = Kaynak;
    for (QChar& c : r)
        c = Kucult(c);
    return r;
}

QChar tarnStr::Turkce_den_Ingilizceye(QChar C)
{
    switch (C.unicode()) {
    case u'Ç': return u'C';
    case u'ç': return u'c';
    case u'Ğ': return u'G';
    case u'ğ': return u'g';
    case u'İ': return u'I';
    case u'ı': return u'i';
    case u'Ö': return u'O';
    case u'ö': return u'o';
    case u'Ş': return u'S';
    case u'ş': return u's';
    case u'Ü': return u'U';
    case u'ü': return u'u';
    default: return C;
    }
}

QString tarnStr::Buyuk_Harfe_Cevir_Ingilizce(const QString& Kaynak)
{
    QString r = Kaynak;
    for (QChar& c : r) {
        // Mapping to the plain letter first lets the range test below see it: 'ı' becomes 'i' and
        // then 'I', 'ş' becomes 's' and then 'S'.
        c = Turkce_den_Ingilizceye(c);
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

QString tarnStr::Kucuk_Harfe_Cevir_Ingilizce(const QString& Kaynak)
{
    QString r = Kaynak;
    for (QChar& c : r) {
        c = Turkce_den_Ingilizceye(c);
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return r;
}

QString tarnStr::Bas_Harfleri_Buyut(const QString& S)
{
    if (S.isEmpty())
        return S;
    QString r = Kucuk_Harfe_Cevir(S);
    // The loop raises only after a separator, so the first character is raised here.
    r[0] = Buyut(r[0]);
    bool raiseNext = false;
    for (QChar& c : r) {
        if (!CharInSet_Harf_ve_Rakam(c)) {
            raiseNext = true;
        } else if (raiseNext) {
            // A digit uses up the raise as well: in "x 3a" the 'a' stays small.
            c = Buyut(c);
            raiseNext = false;
        }
    }
    return r;
}

bool tarnStr::CharInSet_Harf_ve_Rakam(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    // Letters outside ASCII and these Turkish ones, such as 'é', count as separators in
    // Bas_Harfleri_Buyut and are dropped by cleanNamePart.
    return QStringView(u"ĞÜŞİÖÇğüşıöç").contains(C);
}

bool tarnStr::CharInArray(QChar C, const TtarnWideArray& CharSet)
{
    return std::find(CharSet.begin(), CharSet.end(), C) != CharSet.end();
}

int tarnStr::Karakter_Sayisi(const QString& Str, QChar Sayilan) { return int(Str.count(Sayilan)); }

QString tarnStr::Saga_Yanastir(const QString& Sayi, int Uzunluk, QChar Dolgu)
{
    const QString s = Trim(Sayi);
    // A text that is too long keeps its first characters: "12345" at length 3 gives "123", while "
    // 42 " at length 5 with '0' gives "00042". qMax is needed because left() with a negative
    // length returns the whole text.
    if (s.size() >= Uzunluk)
        return s.left(qMax(Uzunluk, 0));
    return QString(Uzunluk - s.size(), Dolgu) + s;
}

QString tarnStr::Saga_Yanastir(qint64 Sayi, int Uzunluk, QChar Dolgu)
{
    return Saga_Yanastir(QString::number(Sayi), Uzunluk, Dolgu);
}

QString tarnStr::Sola_Yanastir(const QString& Sayi, int Uzunluk, QChar Dolgu)
{
    const QString s = Trim(Sayi);
    if (s.size() >= Uzunluk)
        return s.left(qMax(Uzunluk, 0));
    return s + QString(Uzunluk - s.size(), Dolgu);
}

QString tarnStr::Bosluk_At(const QString& Kaynak)
{
    QString r;
    r.reserve(Kaynak.size());
    for (QChar c : Kaynak)
        if (!isBlankOrControl(c))
            r += c;
    return r;
}

QString tarnStr::ClearChars(const QString& S, const QString& NoDeletedChars)
{
    QString r;
    // NoDeletedChars lists what stays, so an empty list gives an empty result.
    for (QChar c : S)
        if (NoDeletedChars.contains(c))
            r += c;
    return r;
}

QString tarnStr::CopyEx(const QString& Source, int APos, int ACount)
{
    // APos counts from 1, and anything lower is read as 1. "abcdef" with 2 and 3 gives "bcd"; a
    // negative ACount takes the rest.
    const qsizetype from = qMax(APos, 1) - 1;
    if (from >= Source.size())
        return QString();
    return ACount < 0 ? Source.mid(from) : Source.mid(from, ACount);
}

QString tarnStr::Slash_Ekle(const QString& S)
{
    // An empty path stays empty; adding the slash would turn it into the root folder.
    if (S.isEmpty() || S.endsWith(u'/'))
        return S;
    return S + u'/';
}

QString tarnStr::BooleanToStr(bool B) { return B ? QStringLiteral("True") : QStringLiteral("False"); }

QString tarnStr::ConvertTo(const QString& Str, std::optional<QStringConverter::Encoding> E)
{
    // The bytes are not converted to E, they are read again as if they were already in E.
    const QByteArray bytes = Ansi::EncodeQ(Str);
    if (!E)
        return Ansi::Decode(bytes);
    QStringDecoder decoder(*E);
    return decoder.decode(bytes);
}

TPiecesArray tarnStr::Explode(const QString& Separator, const QString& S, bool RemoveSeparator)
{
    TPiecesArray pieces;
    if (S.isEmpty())
        return pieces;
    // An empty separator would be found at the same place each time, and the loop below would
    // never end.
    if (Separator.isEmpty())
        return {S};
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = S.indexOf(Separator, from);
        if (p < 0)
            break;
        pieces << S.mid(from, p - from + (RemoveSeparator ? 0 : 1));
        from = p + Separator.size();
    }
    // A separator at the very end adds no empty piece, but two in a row do: "a;;b;" gives "a", ""
    // and "b".
    if (from < S.size())
        pieces << S.mid(from);
    return pieces;
}

QString tarnStr::Implode(const QString& Separator, const TPiecesArray& Items) { return Items.join(Separator); }

void tarnStr::GetSeperatorLines(const QString& Source, QStringList& Lines, QChar Separator)
{
    Lines.clear();
    for (const QString& piece : Explode(QString(Separator), Source, true))
        Lines << Trim(piece);
}

QString tarnStr::CopyUntilSeparator(const QString& S, const TTextWidth& Width, int PixelSize,
                                    int& LastSeparatorPos, QChar Separator)
{
    // Up to the first separator the text is taken whatever its width; past it, up to the
    // first character whose prefix is wider than PixelSize. Prefix widths only grow, so
    // that character is found by halving rather than by measuring every prefix.
    const qsizetype first = S.indexOf(Separator);
    if (first < 0) {
        LastSeparatorPos = -1;
        return S;
    }
    // lo never falls below first + 1, so the result holds at least one separator and is never
    // empty. With one pixel per character, "ab cd ef" and PixelSize 4 start at lo 3, hi 8; hi
    // drops to 5, then 4, lo rises to 4, and the result is "ab c".
    qsizetype lo = first + 1, hi = S.size();
    if (Width(S) <= PixelSize)
        lo = hi;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (Width(S.left(mid + 1)) > PixelSize)
            hi = mid;
        else
            lo = mid + 1;
    }
    const QString result = S.left(lo);
    // The position just after the last separator, which is also the length GetLines cuts to: 3 for
    // "ab c".
    LastSeparatorPos = int(result.lastIndexOf(Separator) + 1);
    return result;
}

QString tarnStr::CopyUntilSeparator(const QString& S, const QFontMetrics& Canvas, int PixelSize,
                                    int& LastSeparatorPos, QChar Separator)
{
    return CopyUntilSeparator(
        S, [&Canvas](const QString& t) { return Canvas.horizontalAdvance(t); }, PixelSize, LastSeparatorPos,
        Separator);
}

void tarnStr::GetLines(const TTextWidth& Width, int PixelSize, QString SourceString, QStringList& Lines,
                       bool TrimEnabled, QChar Separator)
{
    Lines.clear();
    // Ends because each line takes at least one character off the text. A rest without a separator
    // becomes one line, even when wider than PixelSize.
    while (!SourceString.isEmpty()) {
        int lastSeparatorPos = -1;
        QString line = CopyUntilSeparator(SourceString, Width, PixelSize, lastSeparatorPos, Separator);
        const bool wholeOrAtSeparator =
            line.size() == SourceString.size() || SourceString[line.size()] == Separator;
        // "ab c" out of "ab cd ef" stops before 'd', so it is cut to "ab " and "cd ef" goes to the
        // next round. When the next character is a separator the word is complete, and that
        // separator opens the next line.
        if (!wholeOrAtSeparator && lastSeparatorPos > 0)
            line.truncate(lastSeparatorPos); // stopped inside a word: break after its last separator
        SourceString.remove(0, line.size());
        Lines << (TrimEnabled ? Trim(line) : line);
    }
}

void tarnStr::GetLines(const QFontMetrics& ACanvas, int PixelSize, const QString& SourceString, QStringList& Lines,
                       bool TrimEnabled, QChar Separator)
{
    GetLines([&ACanvas](const QString& t) { return ACanvas.horizontalAdvance(t); }, PixelSize, SourceString, Lines,
             TrimEnabled, Separator);
}

// AdSoyad is taken by value, so clearing Ad or Soyad cannot empty the source when the caller
// passes the same variable.
void tarnStr::Isim_Parcala(QString AdSoyad, QString& Ad, QString& Soyad, bool Soyad_Buyuk_Olsun)
{
    Ad.clear();
    Soyad.clear();
    QString name = stripNonLetterEnds(AdSoyad);
    if (name.isEmpty())
        return;
    const qsizetype dots = name.count(u'.');
    if (!name.contains(u' ') && dots <= 1) {
        Ad = Trim(name);
    } else {
        // Dots split only when there are two or more: "A.B.Kaya" gives "A.B" and "Kaya", while
        // "M.Kaya" stays whole in Ad. "Ali Can Kaya" is cut after its last blank, at 8, into "Ali
        // Can" and "Kaya".
        const bool splitAtDot = dots >= 2;
        qsizetype cut = name.size();
        while (cut > 0 && name[cut - 1] != u' ' && !(splitAtDot && name[cut - 1] == u'.'))
            --cut;
        Soyad = name.mid(cut);
        Ad = Trim(name.left(qMax<qsizetype>(cut - 1, 0)));
    }
    Ad = cleanNamePart(Ad);
    Soyad = cleanNamePart(Soyad);
    if (Soyad_Buyuk_Olsun)
        Soyad = Buyuk_Harfe_Cevir(Soyad);
    Ad = Trim(Ad);
    Soyad = Trim(Soyad);
}

QString tarnStr::StringToHex(const QByteArray& S)
{
    QString r;
    r.reserve(S.size() * 2);
    for (char ch : S) {
        // char may be signed; without the cast a byte above 127 could give a negative index into
        // kHexDigits.
        const auto b = uint8_t(ch);
        r += QChar(kHexDigits[b >> 4]);
        r += QChar(kHexDigits[b & 0x0F]);
    }
    return r;
}

QString tarnStr::StringToHex(const QString& S) { return StringToHex(Ansi::EncodeQ(S)); }

QString tarnStr::HexToString(const QString& Hex_Veri)
{
    TBytes bytes;
    for (qsizetype i = 0; i < Hex_Veri.size(); i += 2) {
        const int hi = hexDigit(Hex_Veri[i]);
        if (i + 1 >= Hex_Veri.size()) {
            bytes.push_back(uint8_t(hi < 0 ? 0 : hi)); // an odd last digit is read alone
            break;
        }
        const int lo = hexDigit(Hex_Veri[i + 1]);
        // A pair with a character that is not a hex digit becomes a zero byte, so the pairs after
        // it keep their places. "41424" gives the bytes 65, 66 and 4.
        bytes.push_back(hi < 0 || lo < 0 ? 0 : uint8_t(hi * 16 + lo));
    }
    return Ansi::Decode(bytes);
}

TSysCharSet tarnStr::URLEncodeKeptChars()
{
    // The delimiters of an address stay, so a whole address can be encoded at once. '%' and '+'
    // are left out and become "%25" and "%2B", which keeps them apart from escapes and from the
    // '+' written for a blank.
    TSysCharSet set;
    for (char c : std::string_view("!#$&'()*,-./:;=?[]_~@"))
        set.set(uint8_t(c));
    for (int c = '0'; c <= '9'; ++c)
        set.set(size_t(c));
    for (int c = 'A'; c <= 'Z'; ++c)
        set.set(size_t(c));
    for (int c = 'a'; c <= 'z'; ++c)
        set.set(size_t(c));
    return set;
}

QString tarnStr::URLEncode(const QString& Str, const TSysCharSet& NoConversion, bool InQueryString)
{
    QString r;
    for (uint8_t b : Ansi::Encode(Str)) {
        // Tested before the blank, so a set that holds the blank leaves it as it is, whatever
        // InQueryString says.
        if (NoConversion.test(b)) {
            r += QChar(Ansi::ToChar(b));
        } else if (b == ' ') {
            r += InQueryString ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            r += u'%';
            r += QChar(kHexDigits[b >> 4]);
            r += QChar(kHexDigits[b & 0x0F]);
        }
    }
    return r;
}

QString tarnStr::URLEncode(const QString& Str, bool InQueryString)
{
    static const TSysCharSet kept = URLEncodeKeptChars();
    return URLEncode(Str, kept, InQueryString);
}
