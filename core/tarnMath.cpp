/*
 * Converts between numbers and text, and adds bit access, rounding and random numbers. The
 * conversions with fractions share one process-wide decimal separator, read from the system on
 * first use and replaceable at run time. Text to number goes through Gercek_Sayiya_Cevir_Str,
 * which cleans the text, before Gercek_Sayiya_Cevir reads it; number to text goes through
 * FloatToString, whose 15-digit result Kalipla cuts to two decimals. Unreadable text raises no
 * error: the caller gets 0 or its own default.
 */
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QLocale>
#include <QRandomGenerator>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// 0 means not read yet; Ondalik_Ayiraci fills it in.
std::atomic<char16_t> gOndalik{0};

char16_t systemDecimalSeparator()
{
    // In the formatted 1.1 the separator is the second character. One at or above 0x100 is not
    // accepted, and the point is used instead.
    const QString text = QLocale::system().toString(1.1);
    if (text.size() >= 2 && text[1].unicode() < 0x100)
        return text[1].unicode();
    return u'.';
}

// ASCII digits only, unlike QChar::isDigit, because the code subtracts '0' from the characters it
// accepts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Hex digits into a 64-bit value; false for any other character.
bool parseHexMagnitude(QStringView s, uint64_t& value)
{
    // There is no overflow check, so callers pass at most 16 digits. An empty text would succeed
    // with 0, so callers reject it first.
    value = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else
            return false;
        value = value * 16 + uint64_t(d);
    }
    return true;
}

// Adds one to a text of decimal digits behind an optional sign (the carry of a rounded fraction).
QString incrementMagnitude(const QString& integerPart)
{
    QString s = integerPart;
    qsizetype i = s.size() - 1;
    while (i >= 0 && isDigit(s[i])) {
        if (s[i] == u'9') {
            s[i] = u'0';
            --i;
        } else {
            s[i] = QChar(s[i].unicode() + 1);
            return s;
        }
    }
    // Reached when all the digits were nines: "-99" has become "-00", and the 1 goes in behind the
    // sign to make "-100".
    s.insert(i + 1, u'1');
    return s;
}

// Digits and decimal exponent of |x| with 15 significant digits.
void significantDigits(double x, QString& digits, int& exponent)
{
    char buf[64];
    // One digit before the point and 14 after it make 15: 1234.5 prints as 1.23450000000000e+03,
    // so the exponent is 3. Rounding happens here and may carry into a higher exponent.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    const QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(u'e');
    digits = s.left(e).remove(u'.');
    exponent = s.mid(e + 1).toInt();
}

} // namespace

QChar tarnMath::Ondalik_Ayiraci()
{
    char16_t c = gOndalik.load();
    if (c == 0) {
        c = systemDecimalSeparator();
        char16_t expected = 0;
        // Stores only if the value is still 0, so a separator set meanwhile by another thread
        // wins; the reload then picks it up.
        gOndalik.compare_exchange_strong(expected, c);
        c = gOndalik.load();
    }
    return QChar(c);
}

// Picked as the opposite of the decimal separator, so the two are never equal.
QChar tarnMath::Basamak_Ayiraci() { return Ondalik_Ayiraci() == u'.' ? u',' : u'.'; }

QChar tarnMath::SetOndalik_Ayiraci(QChar Separator)
{
    const QChar before = Ondalik_Ayiraci();
    // A null character goes back to the system's separator. The old one is returned so that the
    // caller can restore it.
    gOndalik.store(Separator.isNull() ? systemDecimalSeparator() : Separator.unicode());
    return before;
}

QString tarnMath::Basamakla_Ozel(QString Sayi, QChar Ondalik, QChar Basamak, bool Kesir_Var,
                                 bool Kesir_Sifir_Olabilir, int Kesir_Uzunlugu, bool Kesir_Yuvarla,
                                 bool Kesiri_Tamamla)
{
    Sayi = tarnStr::Trim(Sayi);
    if (Sayi.isEmpty())
        return QString();
    // A length below 1 means the default of two decimals.
    if (Kesir_Uzunlugu < 1)
        Kesir_Uzunlugu = 2;
    QString kesir = QStringLiteral("00");
    const qsizetype p = Sayi.indexOf(Ondalik);
    if (p >= 0) {
        kesir = Sayi.mid(p + 1);
        Sayi = Sayi.left(p);
        if (kesir.size() > Kesir_Uzunlugu) {
            // Only the first dropped digit decides the rounding. With two decimals "1234.567"
            // becomes 57, and "999.996" carries into the integer part as 1000 and 00.
            const QChar dropped = kesir[Kesir_Uzunlugu];
            kesir.truncate(Kesir_Uzunlugu);
            if (Kesir_Yuvarla && dropped >= u'5' && dropped <= u'9') {
                const QString up = incrementMagnitude(kesir);
                if (up.size() > Kesir_Uzunlugu) {
                    // all nines: the carry goes into the integer part
                    kesir = QString(Kesir_Uzunlugu, u'0');
                    Sayi = incrementMagnitude(tarnStr::Trim(Sayi));
                } else {
                    kesir = up;
                }
            }
        } else {
            // A short fraction is padded to an even length and then cut to the limit: "5" becomes
            // "50", or stays "5" when one decimal is asked for.
            if (kesir.size() % 2 == 1)
                kesir += u'0';
            kesir.truncate(Kesir_Uzunlugu);
        }
    }

    const bool kesirGoster = Kesir_Var && (Kesir_Sifir_Olabilir || Str_Int(kesir, 0) != 0);

    QString tam = tarnStr::Trim(Sayi);
    if (tam.size() >= 4) {
        // Works from the right, so earlier insertions don't move later positions: 1234567 becomes
        // 1234,567 and then 1,234,567. A sign counts as a character, so -123 briefly becomes -,123
        // and the separator after the sign is removed below.
        for (qsizetype i = tam.size() - 3; i > 0; i -= 3)
            tam.insert(i, Basamak);
        if (!isDigit(tam[0]) && tam.size() > 1 && tam[1] == Basamak)
            tam.remove(1, 1);
    }
    if (!kesirGoster)
        return tam;
    if (Kesiri_Tamamla)
        return tam + Ondalik + kesir.leftJustified(Kesir_Uzunlugu, u'0', true);
    // Without padding, trailing zeros go: "50" becomes "5". If nothing is left, the separator at
    // the end is removed as well.
    while (!kesir.isEmpty() && !(kesir.back() >= u'1' && kesir.back() <= u'9'))
        kesir.chop(1);
    QString result = tam + Ondalik + kesir;
    if (!result.isEmpty() && !isDigit(result.back()))
        result.chop(1);
    return result;
}

QString tarnMath::FloatToString(double Sayi, const QString& Default)
{
    if (Sayi == 0 || !std::isfinite(Sayi))
        return Sayi == 0 ? Default : QString::number(Sayi);
    const QString sign = Sayi < 0 ? QStringLiteral("-") : QString();
    QString digits;
    int exponent = 0;
    significantDigits(Sayi, digits, exponent);
    QString tam, kesir;
    // From 1e15 up the 15 digits no longer reach the units. Values that fit are printed through a
    // 64-bit integer, larger ones get zeros appended: 1e20 is 15 digits and 6 zeros.
    if (exponent >= 15) {
        const double t = std::trunc(std::fabs(Sayi));
        tam = t < 9.2e18 ? QString::number(qint64(t)) : digits + QString(exponent - 14, u'0');
    } else if (exponent >= 0) {
        tam = digits.left(exponent + 1);
        kesir = digits.mid(exponent + 1);
    } else {
        tam = QStringLiteral("0");
        // 0.05 has exponent -2, so one zero goes before its digits.
        kesir = QString(-exponent - 1, u'0') + digits;
    }
    while (kesir.endsWith(u'0'))
        kesir.chop(1);
    QString r = sign + tam;
    if (!kesir.isEmpty())
        r += Ondalik_Ayiraci() + kesir;
    return r;
}

QString tarnMath::Str_Float(double Sayi, const QString& Default)
{
    return Sayi == 0 ? Default : FloatToString(Sayi, QString());
}

QString tarnMath::Kalipla(double Sayi, bool Kesir_Yuvarla)
{
    const bool negative = Sayi < 0;
    const double value = std::fabs(Sayi);
    int64_t tam = int64_t(std::trunc(value));
    const QString text = FloatToString(value, QString());
    const qsizetype p = text.indexOf(Ondalik_Ayiraci());
    QString kesir = p >= 0 ? text.mid(p + 1) : QStringLiteral("00");
    // The integer part comes from the same digits, which may have carried.
    bool ok = false;
    const qint64 shown = (p >= 0 ? text.left(p) : text).toLongLong(&ok);
    if (ok)
        tam = shown;
    if (Kesir_Yuvarla && kesir.size() > 2) {
        // Rounds on the decimal text, not the binary value: 1.005 is stored slightly below that,
        // yet its digits 005 leave a rest of 0.5 and give 1.01. 9.999 reaches 100 hundredths and
        // becomes 10.00.
        const double rest = (QStringLiteral("0.") + kesir.mid(2)).toDouble();
        if (Yuvarla(rest) == 1) {
            int hundredths = kesir.left(2).toInt() + 1;
            if (hundredths >= 100) {
                ++tam;
                hundredths = 0;
            }
            kesir = QStringLiteral("%1").arg(hundredths, 2, 10, QChar(u'0'));
        }
    }
    kesir = kesir.left(2).leftJustified(2, u'0');
    // The sign is decided after rounding, so -0.001 shows as 0.00 without a minus.
    const QString sign = negative && (tam != 0 || kesir != QStringLiteral("00")) ? QStringLiteral("-") : QString();
    return tarnStr::Trim(sign + QString::number(tam) + Ondalik_Ayiraci() + kesir);
}

int64_t tarnMath::Str_Int(const QString& Sayi, int64_t Default)
{
    const QString s = tarnStr::Bosluk_At(Sayi);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    if (i >= s.size())
        return Default;
    uint64_t magnitude = 0;
    if (s[i] == u'$') {
        // hex as the platform's integer conversion reads it: up to 64 bits, wrapping into the sign
        if (++i >= s.size() || s.size() - i > 16)
            return Default;
        if (!parseHexMagnitude(QStringView(s).mid(i), magnitude))
            return Default;
        // Negates in unsigned arithmetic, which wraps safely. Sixteen F digits give -1.
        return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    }
    // The negative limit is one larger, so the smallest 64-bit value can be read too.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            return Default;
        const uint64_t d = s[i].unicode() - u'0';
        // Checked before multiplying, so magnitude never overflows. At 922337203685477580 a
        // further 7 still fits a positive number, while an 8 returns Default.
        if (magnitude > (limit - d) / 10)
            return Default;
        magnitude = magnitude * 10 + d;
    }
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

QString tarnMath::Str_Int(int64_t Sayi, const QString& Varsayilan)
{
    return Sayi == 0 ? Varsayilan : QString::number(Sayi);
}

QString tarnMath::Gercek_Sayiya_Cevir_Str(const QString& StrNumber, QChar Default_Fraction_Separator,
                                          QChar New_Fraction_Separator)
{
    const QString s = tarnStr::Bosluk_At(StrNumber);
    QString kept;
    // Keeps digits, a minus in front of everything else kept, and separators that are neither
    // first nor last in the text; other characters are dropped.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'-') {
            if (kept.isEmpty())
                kept += c;
        } else if (isDigit(c)) {
            kept += c;
        } else if (c == u',' || c == u'.' || c == Default_Fraction_Separator) {
            if (i > 0 && i < s.size() - 1 && !kept.isEmpty())
                kept += c;
        }
    }
    while (!kept.isEmpty() && !isDigit(kept.back()))
        kept.chop(1);

    const QChar newSep = New_Fraction_Separator == u' ' ? Ondalik_Ayiraci() : New_Fraction_Separator;
    qsizetype fraction = -1;
    // A space means the fraction separator is unknown: the last comma or point that occurs exactly
    // once is taken. "1.234,56" splits at the comma, "1.234.567" has no fraction, and "1.234" is
    // read with three decimals.
    if (Default_Fraction_Separator == u' ') {
        for (qsizetype i = kept.size() - 2; i >= 0; --i) {
            if ((kept[i] == u',' || kept[i] == u'.') && kept.count(kept[i]) == 1) {
                fraction = i;
                break;
            }
        }
    } else {
        fraction = kept.indexOf(Default_Fraction_Separator);
    }
    if (fraction >= 0)
        kept[fraction] = newSep;

    // Rebuilt from the end: digits and sign stay, the last fraction separator stays, grouping goes.
    QString result;
    bool separatorKept = false;
    // Going backwards meets the fraction separator before the grouping: "1.234,56" with a point as
    // new separator is now "1.234.56" and comes out as "1234.56".
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        const QChar c = kept[i];
        if (c == u'-' || isDigit(c)) {
            result.prepend(c);
        } else if (fraction >= 0 && c == newSep && !separatorKept && i > 0) {
            result.prepend(c);
            separatorKept = true;
        }
    }
    return result;
}

double tarnMath::Gercek_Sayiya_Cevir(const QString& StrNumber, QChar Default_Fraction_Separator,
                                     QChar New_Fraction_Separator)
{
    QString s = Gercek_Sayiya_Cevir_Str(StrNumber, Default_Fraction_Separator, New_Fraction_Separator);
    const QChar sep = Ondalik_Ayiraci();
    // Read with the process separator: the other one makes the text no number.
    for (QChar c : s)
        if (!isDigit(c) && c != u'-' && c != sep)
            return 0;
    s.replace(sep, u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0;
}

QString tarnMath::Rakamlari_Al(const QString& S)
{
    QString r;
    for (QChar c : S)
        if (isDigit(c))
            r += c;
    return r;
}

int64_t tarnMath::HexToInt(const QString& Hex_Sayi)
{
    // Takes no sign or '$' prefix, unlike Str_Int. Sixteen digits with the top bit set come out
    // negative.
    const QString s = tarnStr::Bosluk_At(Hex_Sayi);
    if (s.isEmpty() || s.size() > 16)
        return 0;
    uint64_t v = 0;
    return parseHexMagnitude(s, v) ? int64_t(v) : 0;
}

QString tarnMath::ToHex(uint64_t Number, bool ClearFirstZeros)
{
    QString s = QStringLiteral("%1").arg(Number, 16, 16, QChar(u'0')).toUpper();
    // Zeros go in pairs, so whole bytes remain: 0xABC gives 0ABC, and 0 gives 00.
    if (ClearFirstZeros)
        while (s.size() > 2 && s.startsWith(QStringLiteral("00")))
            s.remove(0, 2);
    return s;
}

// The mask keeps the shift below 64, where it is defined; position 64 therefore reads bit 0.
uint8_t tarnMath::Bit_Al1(uint64_t Veri, uint8_t Poz) { return uint8_t((Veri >> (Poz & 63)) & 1); }

bool tarnMath::Get_Bit(uint64_t Veri, uint8_t Bit_Poz) { return Bit_Al1(Veri, Bit_Poz) != 0; }

uint64_t tarnMath::Bit_Al(uint64_t Veri, uint8_t Ilk, uint8_t Son)
{
    const unsigned ilk = Ilk & 63, son = Son & 63;
    // Shifts out the bits above Son, then moves bit Ilk down to 0; both ends are included and Ilk
    // must not exceed Son. For 0xABCD with 4 and 11 it shifts left 52 and right 56, giving 0xBC.
    return (Veri << ((63 - son) & 63)) >> ((ilk + 63 - son) & 63);
}

// The 1 is widened first; a plain int could not reach the upper 32 bits.
void tarnMath::Set_Bit(uint64_t& Veri, uint8_t Bit_Poz) { Veri |= uint64_t(1) << (Bit_Poz & 63); }

void tarnMath::Clr_Bit(uint64_t& Veri, uint8_t Bit_Poz) { Veri &= ~(uint64_t(1) << (Bit_Poz & 63)); }

// Veri is a copy here, so the caller's value changes only through the result.
uint64_t tarnMath::Write_Bit2(uint64_t Veri, uint8_t Bit_Poz, uint8_t Bit_Value)
{
    if (Bit_Value != 0)
        Set_Bit(Veri, Bit_Poz);
    else
        Clr_Bit(Veri, Bit_Poz);
    return Veri;
}

int64_t tarnMath::Yuvarla(double Sayi)
{
    // Halves go away from zero on both sides.
    const double a = std::fabs(Sayi);
    const double t = std::trunc(a);
    // Compares the fraction instead of adding 0.5, since that sum can itself round up to the next
    // integer just below a half. The value must fit in 64 bits.
    const int64_t r = int64_t(t) + (a - t >= 0.5 ? 1 : 0);
    return Sayi < 0 ? -r : r;
}

int64_t tarnMath::Kesirsiz_Sayi(double E) { return int64_t(std::trunc(E)); }

// ADigit is a power of ten: 2 rounds 1250 to 1200, and -2 rounds 0.125 to 0.12. The negative case
// multiplies by 100 rather than dividing by 0.01, which has no exact binary form.
double tarnMath::RoundTo(double AValue, int ADigit)
{
    // Halves to even, as the platform's rounding does.
    if (ADigit >= 0) {
        const double f = std::pow(10.0, ADigit);
        return std::nearbyint(AValue / f) * f;
    }
    const double f = std::pow(10.0, -ADigit);
    return std::nearbyint(AValue * f) / f;
}

int tarnMath::Sayi_Uret(int AFrom, int ATo)
{
    if (AFrom == ATo)
        return AFrom;
    const int lo = qMin(AFrom, ATo), hi = qMax(AFrom, ATo);
    // The larger end is excluded, so 1 and 7 give 1 to 6; equal ends were handled above because
    // that range would be empty. 64 bits hold the distance between any two ints.
    return int(QRandomGenerator::global()->bounded(qint64(lo), qint64(hi)));
}

void tarnMath::Swap(int& Value1, int& Value2) { std::swap(Value1, Value2); }
