/*
 * Covers number texts and small arithmetic: digit grouping, float formatting, tolerant parsing,
 * integer and hex conversion, bit fields, rounding and random ranges. Formatting and parsing
 * depend on a decimal separator shared by the whole process, so the tests that read it run under
 * the DecimalSeparator fixture, once with a comma and once with a dot. Basamakla_Ozel is given its
 * separators directly and needs no fixture.
 */
#include "core/tarnMath.h"

#include <gtest/gtest.h>

namespace {

// Pins the process decimal separator for one test and puts the old one back.
class DecimalSeparator : public ::testing::TestWithParam<char16_t>
{
protected:
    // The setter returns the separator it replaces; it is kept here so that TearDown can put it
    // back and later tests see the old state.
    void SetUp() override { FBefore = tarnMath::SetOndalik_Ayiraci(QChar(GetParam())); }
    void TearDown() override { tarnMath::SetOndalik_Ayiraci(FBefore); }
    QString sep() const { return QString(QChar(GetParam())); }
    QChar FBefore;
};

} // namespace

TEST(tarnMath, GroupingWithEitherSeparator)
{
    struct Case {
        const char* in; char16_t ondalik, basamak; bool var, sifirOlabilir; int uzunluk; bool yuvarla, tamamla;
        const char* out;
    };
    // The sign is not counted as a digit, so -123 gets no separator while -123456 becomes
    // -123.456. A length of 0 works as 2 in the 3,1 case. With zeros not allowed, 7,000 shrinks to
    // 7 and 12 gets no padding.
    const Case cases[] = {
        {"1234567,891", u',', u'.', true, true, 2, false, true, "1.234.567,89"},
        {"1234567,891", u',', u'.', true, true, 2, true, true, "1.234.567,89"},
        {"1234567.891", u'.', u',', true, true, 2, false, true, "1,234,567.89"},
        {"5,678", u',', u'.', true, true, 2, true, true, "5,68"},
        {"-1234", u',', u'.', false, true, 2, false, false, "-1.234"},
        {"-123", u',', u'.', false, true, 2, false, false, "-123"},
        {"-123456", u',', u'.', false, true, 2, false, false, "-123.456"},
        {"12,5", u',', u'.', true, true, 2, false, false, "12,5"},
        {"12,5", u',', u'.', true, true, 3, false, true, "12,500"},
        {"12", u',', u'.', true, false, 2, false, true, "12"},
        {"12", u',', u'.', true, true, 2, false, true, "12,00"},
        {"12", u',', u'.', true, true, 2, false, false, "12"},
        {"7,000", u',', u'.', true, false, 2, false, true, "7"},
        {"  ", u',', u'.', true, true, 2, false, true, ""},
        {"3,1", u',', u'.', true, true, 0, false, true, "3,10"},
        // all nines carry into the integer part
        {"999,996", u',', u'.', true, true, 2, true, true, "1.000,00"},
        {"-9,999", u',', u'.', true, true, 2, true, true, "-10,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnMath::Basamakla_Ozel(QString::fromUtf8(c.in), c.ondalik, c.basamak, c.var, c.sifirOlabilir,
                                           c.uzunluk, c.yuvarla, c.tamamla),
                  QString::fromUtf8(c.out))
            << c.in;
}

TEST_P(DecimalSeparator, FloatTextsUseTheProcessSeparator)
{
    const QString s = sep();
    EXPECT_EQ(tarnMath::Ondalik_Ayiraci(), QChar(GetParam()));
    // The grouping separator is not set on its own: it is whichever of comma and dot the decimal
    // one is not.
    EXPECT_EQ(tarnMath::Basamak_Ayiraci(), QChar(GetParam() == u'.' ? u',' : u'.'));
    EXPECT_EQ(tarnMath::Kalipla(3.456, true), "3" + s + "46");
    // Without rounding the digits are cut, so 3.456 gives 45 after the separator and not 46.
    EXPECT_EQ(tarnMath::Kalipla(3.456, false), "3" + s + "45");
    EXPECT_EQ(tarnMath::Kalipla(0.996, true), "1" + s + "00");
    EXPECT_EQ(tarnMath::Kalipla(7, false), "7" + s + "00");
    EXPECT_EQ(tarnMath::Kalipla(0, true), "0" + s + "00");
    // Three billion is above the 32-bit signed limit of 2147483647, so the integer part needs a
    // wider type when the fraction carries into it.
    EXPECT_EQ(tarnMath::Kalipla(3000000000.999, true), "3000000001" + s + "00");
    // A zero is replaced by the text given as the second argument; other values ignore that text.
    EXPECT_EQ(tarnMath::FloatToString(0, "-"), "-");
    EXPECT_EQ(tarnMath::FloatToString(1234.1, ""), "1234" + s + "1");
    EXPECT_EQ(tarnMath::FloatToString(0.05, ""), "0" + s + "05");
    EXPECT_EQ(tarnMath::FloatToString(42, ""), "42");
    EXPECT_EQ(tarnMath::FloatToString(-2.5, ""), "-2" + s + "5");
    EXPECT_EQ(tarnMath::Str_Float(0, "yok"), "yok");
    EXPECT_EQ(tarnMath::Str_Float(1.5, "yok"), "1" + s + "5");
}

TEST_P(DecimalSeparator, ParsingWhateverTheSeparators)
{
    const QString s = sep();
    struct Case { const char* in; char16_t def; const char* outWithSep; };
    // '|' in the expected text stands for the process separator
    const Case cases[] = {
        {"1.234,56", u' ', "1234|56"}, {"1,234.56", u' ', "1234|56"}, {"1.234.567", u' ', "1234567"},
        {"  -12,5 TL", u' ', "-12|5"}, {"12,", u' ', "12"},          {",5", u' ', "5"},
        {"1-2", u' ', "12"},           {"1.234,5", u',', "1234|5"},    {"abc", u' ', ""},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf8(c.outWithSep).replace(u'|', s);
        EXPECT_EQ(tarnMath::Gercek_Sayiya_Cevir_Str(QString::fromUtf8(c.in), c.def, u' '), expected) << c.in;
    }
    // The optional last argument is written in place of the process separator.
    EXPECT_EQ(tarnMath::Gercek_Sayiya_Cevir_Str("1.234,56", u' ', u'#'), "1234#56");
    EXPECT_DOUBLE_EQ(tarnMath::Gercek_Sayiya_Cevir("1.234,56", u' ', u' '), 1234.56);
    EXPECT_DOUBLE_EQ(tarnMath::Gercek_Sayiya_Cevir("-0,25", u' ', u' '), -0.25);
    EXPECT_DOUBLE_EQ(tarnMath::Gercek_Sayiya_Cevir("xyz", u' ', u' '), 0);
    // a separator other than the process one makes the text no number
    const char16_t other = GetParam() == u'.' ? u',' : u'.';
    // The comma is kept as 1,5 under a dot process and turned into a dot under a comma process;
    // neither reads as a number, so the result is 0.
    EXPECT_DOUBLE_EQ(tarnMath::Gercek_Sayiya_Cevir("1,5", u' ', other), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, DecimalSeparator, ::testing::Values(u',', u'.'));

TEST(tarnMath, IntegerAndHexTexts)
{
    // Blanks inside the number are skipped, and a dollar sign marks hex, also after a minus. Text
    // that is no number, or is one above INT64_MAX, gives the default 7. Sixteen hex F digits are
    // taken as a 64-bit pattern and so give -1.
    const std::pair<const char*, int64_t> ints[] = {
        {"1 234", 1234}, {"12a", 7},     {"", 7},   {"-42", -42},  {"+5", 5},
        {"$1F", 31},     {"-$10", -16},  {"$", 7},  {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", 7},      {"-9223372036854775808", INT64_MIN},
        {"$FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& [in, out] : ints)
        EXPECT_EQ(tarnMath::Str_Int(QString::fromUtf8(in), 7), out) << in;
    // With an integer first and a text second, another overload is chosen: it turns numbers into
    // text and replaces zero with the given text.
    EXPECT_EQ(tarnMath::Str_Int(int64_t(0), QStringLiteral("-")), "-");
    EXPECT_EQ(tarnMath::Str_Int(int64_t(-15), QStringLiteral("-")), "-15");
    EXPECT_EQ(tarnMath::Rakamlari_Al("a1-2 b3"), "123");

    EXPECT_EQ(tarnMath::HexToInt(" 1a F "), 0x1AF);
    EXPECT_EQ(tarnMath::HexToInt("xyz"), 0);
    EXPECT_EQ(tarnMath::HexToInt(""), 0);
    EXPECT_EQ(tarnMath::ToHex(0, true), "00");
    // The short form pads to whole bytes, so three digits become four; the long form has sixteen
    // digits.
    EXPECT_EQ(tarnMath::ToHex(0x1A2, true), "01A2");
    EXPECT_EQ(tarnMath::ToHex(0x1A2, false), "00000000000001A2");
    EXPECT_EQ(tarnMath::ToHex(UINT64_MAX, true), "FFFFFFFFFFFFFFFF");
}

TEST(tarnMath, BitFields)
{
    // Both bit positions are included: 0xABCD shifted right by 4 is 0xABC, and the low 8 bits of
    // that are 0xBC.
    EXPECT_EQ(tarnMath::Bit_Al(0xABCD, 4, 11), 0xBCu);
    EXPECT_EQ(tarnMath::Bit_Al(0x8000000000000001ull, 63, 63), 1u);
    EXPECT_EQ(tarnMath::Bit_Al(0xFFull, 0, 3), 0xFu);
    EXPECT_EQ(tarnMath::Bit_Al1(0b100, 2), 1);
    EXPECT_EQ(tarnMath::Bit_Al1(0b100, 66), 1); // positions modulo 64
    EXPECT_FALSE(tarnMath::Get_Bit(0b100, 1));
    uint64_t v = 0;
    tarnMath::Set_Bit(v, 63);
    tarnMath::Set_Bit(v, 0);
    tarnMath::Clr_Bit(v, 0);
    EXPECT_EQ(v, 0x8000000000000000ull);
    // Any nonzero value sets the one bit, so 7 at position 5 gives 32 and not 7 * 32 = 224.
    EXPECT_EQ(tarnMath::Write_Bit2(0, 5, 7), 32u);
    EXPECT_EQ(tarnMath::Write_Bit2(0xFF, 0, 0), 0xFEu);
}

TEST(tarnMath, RoundingAndRandom)
{
    EXPECT_EQ(tarnMath::Yuvarla(2.5), 3);
    EXPECT_EQ(tarnMath::Yuvarla(2.49), 2);
    // Yuvarla takes halves away from zero, while RoundTo below takes them to the even neighbour:
    // 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(tarnMath::Yuvarla(-2.5), -3);
    EXPECT_EQ(tarnMath::Kesirsiz_Sayi(-2.9), -2);
    // The second argument is a power of ten: 1234567 / 1000 = 1234.567 rounds to 1235, giving
    // 1235000. A negative one keeps decimals.
    EXPECT_DOUBLE_EQ(tarnMath::RoundTo(1234567, 3), 1235000);
    EXPECT_DOUBLE_EQ(tarnMath::RoundTo(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(tarnMath::RoundTo(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(tarnMath::RoundTo(1.234, -2), 1.23);
    // Equal bounds return that value, although the range otherwise leaves out its upper end. The
    // loop below also shows that the bounds may come in either order.
    EXPECT_EQ(tarnMath::Sayi_Uret(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        const int a = tarnMath::Sayi_Uret(3, 6);
        EXPECT_TRUE(a >= 3 && a < 6) << a;
        const int b = tarnMath::Sayi_Uret(6, 3);
        EXPECT_TRUE(b >= 3 && b < 6) << b;
    }
    int x = 1, y = 2;
    tarnMath::Swap(x, y);
    EXPECT_EQ(x * 10 + y, 21);
}
