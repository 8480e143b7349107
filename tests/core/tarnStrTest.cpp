/*
 * Pins down the text helpers: Turkish and English casing, padding, splitting, wrapping, name
 * splitting, hex and URL forms. Most tests run a table of inputs with their expected results, so a
 * new rule usually means a new row. Wrapping takes its widths from a measuring function or from
 * font metrics; the tests use ten pixels a character for exact breaks and a real font for the
 * width limit. Output lists and strings are often filled beforehand to show that the call
 * overwrites them.
 */
#include "core/tarnStr.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Ten pixels a character: wrapping rules without a screen.
int tenPerChar(const QString& s) { return int(s.size()) * 10; }

} // namespace

TEST(tarnStr, TurkishCasingKnowsTheDottedAndDotlessI)
{
    struct Case { const char* in; const char* upper; const char* lower; const char* upperEn; const char* lowerEn; };
    // The Turkish pair keeps i with İ and ı with I, where QString::toUpper would turn "i" into
    // "I". The English pair also folds the Turkish letters to plain ASCII, so "ş" becomes "S" or
    // "s".
    const Case cases[] = {
        {"istanbul ılık", "İSTANBUL ILIK", "istanbul ılık", "ISTANBUL ILIK", "istanbul ilik"},
        {"IŞIK İZİ", "IŞIK İZİ", "ışık izi", "ISIK IZI", "isik izi"},
        {"şişli", "ŞİŞLİ", "şişli", "SISLI", "sisli"},
        {"ÇĞÖÜ çğöü", "ÇĞÖÜ ÇĞÖÜ", "çğöü çğöü", "CGOU CGOU", "cgou cgou"},
        // other accented letters never change case
        {"éÉ àÀ 9_", "éÉ àÀ 9_", "éÉ àÀ 9_", "éÉ àÀ 9_", "éÉ àÀ 9_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(tarnStr::Buyuk_Harfe_Cevir(u8(c.in)), u8(c.upper));
        EXPECT_EQ(tarnStr::Kucuk_Harfe_Cevir(u8(c.in)), u8(c.lower));
        EXPECT_EQ(tarnStr::Buyuk_Harfe_Cevir_Ingilizce(u8(c.in)), u8(c.upperEn));
        EXPECT_EQ(tarnStr::Kucuk_Harfe_Cevir_Ingilizce(u8(c.in)), u8(c.lowerEn));
    }
    // Every letter has to be mapped in a long text as well. İ is a single QChar, so the length
    // stays 320.
    const QString longText = QString(320, u'i');
    EXPECT_EQ(tarnStr::Buyuk_Harfe_Cevir(longText), QString(320, QChar(0x0130)));
}

TEST(tarnStr, WordCapitalisation)
{
    // A letter is raised when the character before it is not a letter known here, and the others
    // are lowered. That explains "O'Neil" and also "JoséE": é is not among the known letters, so
    // the e behind it starts a new word.
    const std::pair<const char*, const char*> cases[] = {
        {"ali veli", "Ali Veli"},     {"ışık-ılgaz", "Işık-Ilgaz"}, {"o'neil", "O'Neil"},
        {"josée", "JoséE"},           {"İSMAİL ÇAKIR", "İsmail Çakır"}, {"-ali", "-Ali"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tarnStr::Bas_Harfleri_Buyut(u8(in)), u8(out)) << in;
}

TEST(tarnStr, PaddingTrimmingAndCopying)
{
    EXPECT_EQ(tarnStr::Saga_Yanastir(7, 3, u'0'), "007");
    // Text longer than the width keeps its left end, even when it is aligned to the right.
    EXPECT_EQ(tarnStr::Saga_Yanastir(QStringLiteral("12345"), 3, u'0'), "123");
    // The spaces around the value are trimmed first, so the padding is counted from "42": three
    // spaces and two digits.
    EXPECT_EQ(tarnStr::Saga_Yanastir(QStringLiteral(" 42 "), 5, u' '), "   42");
    EXPECT_EQ(tarnStr::Sola_Yanastir(QStringLiteral("  ab  "), 4, u'*'), "ab**");
    EXPECT_EQ(tarnStr::Sola_Yanastir(QStringLiteral("abcdef"), 4, u'*'), "abcd");
    // Removes blanks and control characters everywhere, while Trim below takes them only from the
    // two ends.
    EXPECT_EQ(tarnStr::Bosluk_At(QStringLiteral(" a\tb \x01")), "ab");
    EXPECT_EQ(tarnStr::Trim(QStringLiteral("\x02 x y\t")), "x y");
    // The second argument lists the characters that stay; everything else is dropped.
    EXPECT_EQ(tarnStr::ClearChars(QStringLiteral("a1b2c3"), QStringLiteral("123")), "123");
    // Positions count from 1, so 3 starts at "c", and a count of -1 copies to the end. A start
    // behind the end gives an empty text.
    EXPECT_EQ(tarnStr::CopyEx(QStringLiteral("abcdef"), 3, -1), "cdef");
    EXPECT_EQ(tarnStr::CopyEx(QStringLiteral("abcdef"), 2, 2), "bc");
    EXPECT_EQ(tarnStr::CopyEx(QStringLiteral("abc"), 9, 2), "");
    // An empty path stays empty, since adding a slash would turn it into the root folder.
    EXPECT_EQ(tarnStr::Slash_Ekle(QString()), "");
    EXPECT_EQ(tarnStr::Slash_Ekle(QStringLiteral("/opt/x")), "/opt/x/");
    EXPECT_EQ(tarnStr::Slash_Ekle(QStringLiteral("/opt/x/")), "/opt/x/");
    EXPECT_EQ(tarnStr::Karakter_Sayisi(QStringLiteral("a.b.c"), u'.'), 2);
    EXPECT_TRUE(tarnStr::CharInArray(u'x', {u'a', u'x'}));
    EXPECT_FALSE(tarnStr::CharInArray(u'y', {u'a', u'x'}));
    // Agrees with the casing rules: ı is a letter here, é is not.
    EXPECT_TRUE(tarnStr::CharInSet_Harf_ve_Rakam(QChar(0x0131)));
    EXPECT_FALSE(tarnStr::CharInSet_Harf_ve_Rakam(QChar(0x00E9)));
}

TEST(tarnStr, ExplodeAndImplode)
{
    struct Case { QString sep, text; bool remove; QStringList pieces; };
    // A separator at the end adds no empty piece, but one at the start or a doubled one does. When
    // separators are kept, only their first character stays on the piece, so "a::b" gives "a:" and
    // "b". With an empty separator the whole text is one piece.
    const Case cases[] = {
        {",", "a,b,", false, {"a,", "b,"}},
        {",", "a,b,", true, {"a", "b"}},
        {",", ",a", true, {"", "a"}},
        {",", "", true, {}},
        {"", "abc", true, {"abc"}},
        {"::", "a::b::c", true, {"a", "b", "c"}},
        {"::", "a::b", false, {"a:", "b"}},
        {",", "a,,b", true, {"a", "", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnStr::Explode(c.sep, c.text, c.remove), c.pieces) << c.text.toStdString();
    EXPECT_EQ(tarnStr::Implode(";", {"a", "b", "c"}), "a;b;c");
    EXPECT_EQ(tarnStr::Implode(";", {}), "");

    QStringList lines{"old"};
    tarnStr::GetSeperatorLines(QStringLiteral(" a |b| | c"), lines, u'|');
    // Each piece is trimmed, and a blank one still keeps its place in the list.
    EXPECT_EQ(lines, (QStringList{"a", "b", "", "c"}));
}

TEST(tarnStr, WrapBreaksOnlyAtSeparators)
{
    struct Case { QString text; int width; bool trim; QStringList lines; };
    // At ten pixels a character, "aa bb " takes exactly 60 and still fits; the next letter would
    // need 70, so the line ends at that separator. A word wider than the limit is never cut:
    // twelve letters stay whole in a width of 30. The trim flag decides whether the separator
    // stays at the end of the line.
    const Case cases[] = {
        // the width fits "aaaa" and one more letter
        {"aaaa bb", 50, true, {"aaaa", "bb"}},
        {"aaaa bb", 50, false, {"aaaa ", "bb"}},
        {"aaaaaaaaaaaa", 30, true, {"aaaaaaaaaaaa"}},
        {"aa bb cc dd", 60, true, {"aa bb", "cc dd"}},
        {"longwordhere x", 30, true, {"longwordhere", "x"}},
        {"", 30, true, {}},
    };
    for (const Case& c : cases) {
        QStringList lines{"stale"};
        tarnStr::GetLines(tenPerChar, c.width, c.text, lines, c.trim, u' ');
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }

    // The width of 20 is passed long before the first separator, so the copy runs on up to and
    // including that separator. The position reported counts from 1: the blank is character 9.
    int lastSeparator = 0;
    EXPECT_EQ(tarnStr::CopyUntilSeparator("abcdefgh ij", tenPerChar, 20, lastSeparator, u' '), "abcdefgh ");
    EXPECT_EQ(lastSeparator, 9);
    // Without a separator the whole text comes back, and -1 tells this apart from a break.
    EXPECT_EQ(tarnStr::CopyUntilSeparator("abc", tenPerChar, 20, lastSeparator, u' '), "abc");
    EXPECT_EQ(lastSeparator, -1);
}

TEST(tarnStr, WrapWithARealFontKeepsEveryLineWithinTheWidth)
{
    // The same metrics set the limit and measure the lines, so the test holds even if Qt
    // substitutes another font.
    const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QString text = QStringLiteral("Kapı açık kaldı uyarısı giriş katındaki kapı için verildi");
    const int width = fm.horizontalAdvance(QStringLiteral("Kapı açık kaldı"));
    QStringList lines;
    tarnStr::GetLines(fm, width, text, lines, true, u' ');
    ASSERT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
    // Joining with single blanks must restore the text, so no word may be lost, doubled or cut.
    EXPECT_EQ(lines.join(u' '), text);
}

TEST(tarnStr, SplittingFullNames)
{
    struct Case { const char* full; const char* ad; const char* soyad; };
    // The last word becomes the surname, and a single word is a first name with no surname.
    // "A.B.Kaya" is split at its last dot, whereas "ali.veli" with its one dot stays together.
    // Other signs are dropped without splitting, so "ali#veli" becomes "aliveli".
    const Case cases[] = {
        {"  ali  veli   yılmaz  ", "ali veli", "YILMAZ"},
        {"A.B.Kaya", "A.B", "KAYA"},
        {"ali.veli", "ali.veli", ""},
        {"mehmet", "mehmet", ""},
        {"--ayşe  öztürk!!", "ayşe", "ÖZTÜRK"},
        {"ali . . veli  kaya", "ali.veli", "KAYA"},
        {"ali#veli can", "aliveli", "CAN"},
        {"...", "", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the empty results expected below can come only from the call.
        QString ad = "x", soyad = "y";
        tarnStr::Isim_Parcala(u8(c.full), ad, soyad, true);
        EXPECT_EQ(ad, u8(c.ad)) << c.full;
        EXPECT_EQ(soyad, u8(c.soyad)) << c.full;
    }
    QString ad, soyad;
    tarnStr::Isim_Parcala(u8("ali veli yılmaz"), ad, soyad, false);
    EXPECT_EQ(soyad, u8("yılmaz"));
}

TEST(tarnStr, HexAndUrlForms)
{
    // Text goes through the single-byte Turkish code page, where Ğ is D0; in UTF-8 it would take
    // two bytes.
    EXPECT_EQ(tarnStr::StringToHex(u8("AĞ")), "41D0");
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // literal.
    EXPECT_EQ(tarnStr::StringToHex(QByteArray("\x00\xff", 2)), "00FF");
    EXPECT_EQ(tarnStr::HexToString("41D0"), u8("AĞ"));
    // A pair with an invalid digit becomes a zero character. In the next case the odd digit left
    // at the end counts as a value of its own, 0A.
    EXPECT_EQ(tarnStr::HexToString("41G2"), QStringLiteral("A") + QChar(0));
    EXPECT_EQ(tarnStr::HexToString("4142A"), QStringLiteral("AB") + QChar(0x0A));
    // With true a blank is written as "+", which is why a real plus sign must be escaped as %2B.
    EXPECT_EQ(tarnStr::URLEncode("a b+c", true), "a+b%2Bc");
    EXPECT_EQ(tarnStr::URLEncode("a b+c", false), "a%20b%2Bc");
    EXPECT_EQ(tarnStr::URLEncode(u8("ş@x/~"), false), "%FE@x/~");
    // The set names the characters that pass unescaped, so "b" is written as its code, 62.
    TSysCharSet onlyA;
    onlyA.set('a');
    EXPECT_EQ(tarnStr::URLEncode("ab", onlyA, false), "a%62");
    EXPECT_EQ(tarnStr::BooleanToStr(true), "True");
    EXPECT_EQ(tarnStr::ConvertTo(u8("ağ")), u8("ağ"));
    EXPECT_EQ(tarnStr::ConvertTo(u8("é"), QStringConverter::Latin1), u8("é"));
}
