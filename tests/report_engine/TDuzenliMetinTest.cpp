/*
 * Checks how text is broken into lines of a given width and how short lines are spread with extra
 * blanks. The measuring function is passed in, so a simple count of characters replaces real font
 * metrics and the expected lines can be counted by hand. A table of cases runs through one
 * parameterised test, and a separate test uses a measure in which blanks have no width.
 */
#include "report_engine/TDuzenliMetin.h"

#include <gtest/gtest.h>

namespace {

// One width unit per character.
int Chars(const QString& S)
{
    return int(S.size());
}

struct WrapCase {
    const char* Name;
    QStringList Source;
    int Width;
    bool Spread;
    QStringList Expected;
};

class Wrapping : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(Wrapping, Lines)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(TDuzenliMetin(c.Source, Chars, c.Width, c.Spread).Duzenli, c.Expected) << c.Name;
}

QString Run(char C, int N)
{
    return QString(N, QLatin1Char(C));
}

// The two percent cases sit on either side of the limit: 36 + 1 + 37 = 74 stays as it is, while 37
// + 1 + 37 = 75 gets 25 more blanks, 26 in all, to reach 100. At width 9 the 8 characters of "ab
// cd ef" need one blank, which goes into the right gap. The literal "d\x01" "e\rf" is in two
// pieces because the e would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(
        WrapCase{"fits", {"kısa metin"}, 20, true, {"kısa metin"}},
        WrapCase{"fits, no spread", {"kısa metin"}, 20, false, {"kısa metin"}},
        WrapCase{"74 percent is not spread",
                 {Run('a', 36) + " " + Run('b', 37) + " " + Run('c', 30)},
                 100,
                 true,
                 {Run('a', 36) + " " + Run('b', 37), Run('c', 30)}},
        WrapCase{"75 percent is spread to the width",
                 {Run('a', 37) + " " + Run('b', 37) + " " + Run('c', 30)},
                 100,
                 true,
                 {Run('a', 37) + Run(' ', 26) + Run('b', 37), Run('c', 30)}},
        WrapCase{"extra blanks go in from the right", {"ab cd ef gh"}, 9, true, {"ab cd  ef", "gh"}},
        WrapCase{"every blank gets one per pass", {"ab cd ef gh"}, 10, true, {"ab  cd  ef", "gh"}},
        WrapCase{"no spread without the switch", {"ab cd ef gh"}, 10, false, {"ab cd ef", "gh"}},
        WrapCase{"a paragraph's last line with a full stop is never spread",
                 {"ab cd ef gh ij.", "kl mn"},
                 10,
                 true,
                 {"ab  cd  ef", "gh ij.", "kl mn"}},
        WrapCase{"the last line is never spread", {"ab cd ef gh ij"}, 10, true, {"ab  cd  ef", "gh ij"}},
        WrapCase{"a word wider than the line is cut", {"abcdefgh ij"}, 5, false, {"abcde", "fgh", "ij"}},
        WrapCase{"narrower than one character", {"abc"}, 0, true, {}},
        WrapCase{"control characters vanish, only CR breaks", {"a\tb\nc", "d\x01" "e\rf"}, 20, false, {"abc", "de", "f"}},
        WrapCase{"empty lines stay", {"a", "", "b"}, 20, false, {"a", "", "b"}},
        WrapCase{"no source", {}, 20, false, {}}));

// A font whose blank has no width must not spread for ever.
TEST(WrappingFonts, ZeroWidthBlanksEndSpreading)
{
    // Counts letters only: "ab cd ef" measures 6 and fills the width, so "gh" goes to a second
    // line. Adding blanks would not change such a measure, so the length is bounded below and not
    // fixed.
    const auto noBlank = [](const QString& S) { return int(S.size() - S.count(QLatin1Char(' '))); };
    const QStringList lines = TDuzenliMetin({"ab cd ef gh"}, noBlank, 6, true).Duzenli;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LE(lines[0].size(), 40);
}

} // namespace
