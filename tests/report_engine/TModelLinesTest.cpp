/*
 * Checks the data side of the report engine: named model lines, the elements they hold, the page
 * settings and the adding of text elements. TModelLines hands out indexes from Add, and the other
 * calls take such an index or a name. A TPageConf is given the model lines and sets their width
 * again when the page changes, so both have to be looked at together. Sizes are in inches; pixels
 * appear only in the AddLabelControl test, which fixes the screen at 96 per inch.
 */
#include "core/TGlobals.h"
#include "report_engine/TModelLines.h"

#include <gtest/gtest.h>

namespace {

// Init comes before the first use of Properties. The caller owns the result and ends it with
// Final.
TPrinterControl Element(const QString& Name, TColor Brush = clWhite)
{
    TPrinterControl c;
    c.Init();
    c.CtrlType = ctLabel;
    c.Name = Name;
    c.Properties->Brush.Color = Brush;
    return c;
}

// Final may follow at once, because AddControl stores a copy and the line does not depend on c.
void AddElement(TModelLines& Models, TModelIndex Line, const QString& Name, TColor Brush = clWhite)
{
    TPrinterControl c = Element(Name, Brush);
    Models.AddControl(Line, c);
    c.Final();
}

TEST(ModelLines, AddMatchesTrimmedNamesExactly)
{
    TModelLines m;
    EXPECT_EQ(m.Add(QStringLiteral("Başlık")), 0);
    EXPECT_EQ(m.Add(QStringLiteral("  Başlık \t")), 0);
    EXPECT_EQ(m.Count(), 1);
    // Adding folds nothing: a different case or a plain s and i makes a new line. Only the outer
    // spaces and the tab were ignored above.
    EXPECT_EQ(m.Add(QStringLiteral("başlık")), 1);
    EXPECT_EQ(m.Add(QStringLiteral("Baslik")), 2);

    const TReportModelLine* line = m.Get_ModelLine(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Name, QStringLiteral("başlık"));
    EXPECT_EQ(line->Index, 1);
    EXPECT_EQ(line->BandFocus.FocusPenStyle, psClear);
    EXPECT_EQ(line->BandFocus.FocusPenWidth, 1);
    EXPECT_FALSE(line->BandFocus.FocusVisible);
    // With three lines the valid indexes are 0 to 2; one past the end and -1 both give null.
    EXPECT_EQ(m.Get_ModelLine(3), nullptr);
    EXPECT_EQ(m.Get_ModelLine(-1), nullptr);
}

// The three name rules side by side: lines by exact trimmed name when added, by English
// folding when looked up; elements by Turkish lower case, untrimmed.
struct TNameCase {
    const char16_t* Stored;
    const char16_t* Asked;
    bool LineFound;
    bool ControlFound;
};

class NameRulesTest : public ::testing::TestWithParam<TNameCase>
{
};

// Stores one name as a line and as an element of that line, then asks for both with the same text,
// so that a difference comes from the lookup rule alone.
TEST_P(NameRulesTest, MatchesByItsRule)
{
    const auto& c = GetParam();
    TModelLines m;
    const TModelIndex line = m.Add(QString::fromUtf16(c.Stored));
    AddElement(m, line, QString::fromUtf16(c.Stored));
    const QString asked = QString::fromUtf16(c.Asked);
    EXPECT_EQ(m.Get_ModelLineName(asked) != nullptr, c.LineFound);
    EXPECT_EQ(m.Get_Control(line, asked) != nullptr, c.ControlFound);
}

INSTANTIATE_TEST_SUITE_P(Table, NameRulesTest,
                         ::testing::Values(TNameCase{u"Başlık", u"Başlık", true, true},
                                           TNameCase{u"Başlık", u"baslik", true, false},
                                           TNameCase{u"Başlık", u"BAŞLIK", true, true},
                                           TNameCase{u"Başlık", u"  Başlık ", true, false},
                                           TNameCase{u"Işık", u"ışık", true, true},
                                           TNameCase{u"Işık", u"işık", true, false},
                                           TNameCase{u"İsim", u"isim", true, true},
                                           TNameCase{u"Satır_Toplam", u"Satir_Toplami", false, false}));

TEST(ModelLines, AddControlKeepsTheFirstElementOfAName)
{
    TModelLines m;
    const TModelIndex line = m.Add(QStringLiteral("Satır"));
    AddElement(m, line, QStringLiteral(" Tarih "), clRed);
    EXPECT_EQ(m.Get_ModelLine(line)->Controls[0].Name, QStringLiteral("Tarih"));
    // Same name, other colour: the call returns the index of the element already there, which
    // stays red, and adds nothing.
    TPrinterControl again = Element(QStringLiteral("Tarih"), clBlue);
    EXPECT_EQ(m.AddControl(line, again), 0);
    EXPECT_EQ(m.Get_ModelLine(line)->Controls.size(), 1u);
    EXPECT_EQ(m.Get_ModelLine(line)->Controls[0].Properties->Brush.Color, clRed);
    EXPECT_EQ(again.Name, QStringLiteral("Tarih"));
    // Count() is one past the last line, so adding gives -1 and looking up gives null.
    EXPECT_EQ(m.AddControl(m.Count(), again), -1);
    EXPECT_EQ(m.Get_Control(m.Count(), QStringLiteral("Tarih")), nullptr);
    // the line holds its own copy
    again.Properties->Size.Width = 3;
    EXPECT_DOUBLE_EQ(m.Get_Control(line, QStringLiteral("Tarih"))->Properties->Size.Width, 0);
    again.Final();
}

TEST(PageConf, A4PortraitAndLandscape)
{
    TModelLines m;
    m.Add(QStringLiteral("A"));
    m.Add(QStringLiteral("B"));
    TPageConf page(&m);
    EXPECT_NEAR(page.Width(), 8.2677, 1e-4);
    EXPECT_NEAR(page.Length(), 11.6929, 1e-4);
    EXPECT_DOUBLE_EQ(page.Margins().Left, 0.39);
    EXPECT_DOUBLE_EQ(page.Margins().Bottom, 0.39);
    EXPECT_EQ(page.PaperSize(), ppA4);
    EXPECT_DOUBLE_EQ(m.Get_ModelLine(0)->Size.Width, 0);  // creating the page touches no line

    // Landscape swaps the sides and sets each line to the page width less both side margins:
    // 11.6929 - 2 * 0.39 = 10.9129.
    page.Set_Orient(orHorizontal);
    EXPECT_NEAR(page.Width(), 11.6929, 1e-4);
    EXPECT_NEAR(page.Length(), 8.2677, 1e-4);
    EXPECT_NEAR(m.Get_ModelLine(0)->Size.Width, 10.9129, 1e-4);
    EXPECT_NEAR(m.Get_ModelLine(1)->Size.Width, 10.9129, 1e-4);

    // The orientation outlives a change of paper, so the long side of A3, 420 mm, is the width.
    page.Set_PaperSize(ppA3);
    EXPECT_NEAR(page.Width(), 420 / 25.4, 1e-9);
    EXPECT_NEAR(page.Length(), 297 / 25.4, 1e-9);
}

TEST(PageConf, WidthAgainstWidthCustom)
{
    TModelLines m;
    m.Add(QStringLiteral("A"));
    TPageConf page(&m);
    // For a paper of known size the width asked for is ignored, but the line widths are still
    // brought up to date. Only Set_Width_Custom overrides the paper: 10 - 0.78 = 9.22.
    page.Set_Width(10);
    EXPECT_NEAR(page.Width(), 8.2677, 1e-4);
    EXPECT_NEAR(m.Get_ModelLine(0)->Size.Width, 8.2677 - 0.78, 1e-4);
    page.Set_Width_Custom(10);
    EXPECT_DOUBLE_EQ(page.Width(), 10);
    EXPECT_NEAR(m.Get_ModelLine(0)->Size.Width, 9.22, 1e-9);
    page.Set_Length(20);
    EXPECT_NEAR(page.Length(), 11.6929, 1e-4);
}

TEST(PageConf, UntabledPaperKeepsItsSize)
{
    TModelLines m;
    TPageConf page(&m);
    // No size is on hand for this paper, so the A4 measures stay. Turning the page does not swap
    // them either, but Set_Length now takes the value given.
    page.Set_PaperSize(ppLetter);
    EXPECT_NEAR(page.Width(), 8.2677, 1e-4);
    page.Set_Orient(orHorizontal);
    EXPECT_NEAR(page.Width(), 8.2677, 1e-4);
    EXPECT_NEAR(page.Length(), 11.6929, 1e-4);
    page.Set_Length(7);
    EXPECT_DOUBLE_EQ(page.Length(), 7);
}

TEST(AddLabelControl, AddsANumberedTextElementInInches)
{
    TDeviceResolution::TKeep keep;
    TDeviceResolution::Screen() = {96, 96, 0, 0};
    TModelLines m;
    const TModelIndex line = m.Add(QStringLiteral("Satır"));
    // Returns the new element's index in the line. The four numbers are left, top, width and
    // height in pixels, so 96 × 48 is stored as 1 × 0.5 inch.
    EXPECT_EQ(TGlobals::AddLabelControl(m, line, 10, 20, 96, 48, QStringLiteral("Kapı"), itaCenter, clYellow,
                                        clNavy, 9, fsBold, QStringLiteral("Tahoma")),
              0);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 11;
    f.Color = clMaroon;
    EXPECT_EQ(TGlobals::AddLabelControl(m, line, 0, 0, 48, 24, QStringLiteral("Saat"), itaLeft, clWhite, f), 1);
    // A line index past the end adds nothing and returns -1.
    EXPECT_EQ(TGlobals::AddLabelControl(m, line + 1, 0, 0, 48, 24, QStringLiteral("x"), itaLeft, clWhite, f), -1);

    // The references are taken after the last element is added, as adding can move the ones before
    // it.
    const auto& first = m.Get_ModelLine(line)->Controls[0];
    EXPECT_EQ(first.Name, QStringLiteral("ctLabel1"));
    EXPECT_EQ(first.CtrlType, ctLabel);
    EXPECT_EQ(first.Data, QStringLiteral("Kapı"));
    const auto& p = *first.Properties;
    EXPECT_NEAR(p.Size.Left, 10 / 96.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.Size.Width, 1);
    EXPECT_DOUBLE_EQ(p.Size.Height, 0.5);
    EXPECT_FALSE(p.Transparent);
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.Brush.Color, clYellow);
    EXPECT_EQ(p.Brush.Style, bsSolid);
    EXPECT_EQ(p.Pen.Color, clSilver);
    EXPECT_EQ(p.Pen.Style, psSolid);
    EXPECT_EQ(p.Pen.Mode, pmCopy);
    EXPECT_EQ(p.FocusPenStyle, psSolid);
    EXPECT_EQ(p.Alignment, itaCenter);
    EXPECT_EQ(p.Font.Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(p.Font.Font.Style, fsBold);
    EXPECT_GT(p.Font.TextHeight, 0);

    const auto& second = m.Get_ModelLine(line)->Controls[1];
    // The number in the name is one more than the index.
    EXPECT_EQ(second.Name, QStringLiteral("ctLabel2"));
    EXPECT_EQ(second.Properties->Font.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(second.Properties->Font.Font.Color, clMaroon);
    EXPECT_EQ(second.Properties->Font.Font.Size, 11);
}

} // namespace
