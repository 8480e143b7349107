/*
 * Builds the design-time side of a report, a page with bands and the elements on them, and checks
 * names, sizes and painting. Report names given before Loaded are stored as they come and
 * conflicts are settled on loading; after it, assigning a label's or band's name settles them at
 * once. Painting is checked by grabbing a widget as an image and comparing single pixels at places
 * that follow from its bounds. Page and inch tests set the shared screen resolution first, since
 * pixel sizes depend on it.
 */
#include "report_engine/TRptReport.h"
#include "tests/support/TTestWindow.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Puts the picture next to the test program, whatever the working directory is.
QString Png(const char* Name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png");
}

// A form with a page and two bands: the place where report names are checked.
class DesignForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Page = Form.Create<TRptReport>(&Form, QStringLiteral("RptReport1"));
        BandA = Form.Create<TRptBand>(Page, QStringLiteral("RptBandA"));
        BandA->SetBounds(0, 0, 300, 60);
        BandB = Form.Create<TRptBand>(Page, QStringLiteral("RptBandB"));
        BandB->SetBounds(0, 60, 300, 60);
    }
    // Called before Form.Loaded() it can create equal names in one band on purpose, because no
    // rule applies yet.
    TRptLabel* Label(TRptBand* Band, const QString& Name, const QString& NameRpt)
    {
        auto* l = Form.Create<TRptLabel>(Band, Name);
        l->SetNameRpt(NameRpt);
        return l;
    }

    // Declared before the form, so it is destroyed after the form and its elements.
    TDeviceResolution::TKeep Keep;
    TRptForm Form;
    TRptReport* Page = nullptr;
    TRptBand* BandA = nullptr;
    TRptBand* BandB = nullptr;
};

// The first label still finds the second with its name and becomes Tarih_2; by then the second is
// unique and stays. Band B is a scope of its own, so its Tarih does not count. A band without a
// report name gets its component name.
TEST_F(DesignForm, LoadingRenamesTheFirstOfTwoEqualNamesInABand)
{
    auto* first = Label(BandA, QStringLiteral("RptLabel1"), QStringLiteral("Tarih"));
    auto* second = Label(BandA, QStringLiteral("RptLabel2"), QStringLiteral("Tarih"));
    auto* other = Label(BandB, QStringLiteral("RptLabel3"), QStringLiteral("Tarih"));
    BandA->SetNameRpt(QStringLiteral("Satır"));
    Form.Loaded();
    EXPECT_EQ(first->NameRpt(), QStringLiteral("Tarih_2"));
    EXPECT_EQ(second->NameRpt(), QStringLiteral("Tarih"));
    EXPECT_EQ(other->NameRpt(), QStringLiteral("Tarih"));
    EXPECT_EQ(BandA->NameRpt(), QStringLiteral("Satır"));
    EXPECT_EQ(BandB->NameRpt(), QStringLiteral("RptBandB"));
}

struct TRenameCase {
    const char* What;
    bool AskBand;            // the band, else a new element of band A, asks
    // UTF-16 literals carry the Turkish letters whatever narrow character set the compiler uses.
    const char16_t* Asked;
    const char16_t* Expected;
};

// DesignForm is an ordinary fixture, so the parameter comes in through WithParamInterface.
class RenameTest : public DesignForm, public ::testing::WithParamInterface<TRenameCase>
{
};

TEST_P(RenameTest, ResolvesConflictsBySuffix)
{
    const auto& c = GetParam();
    Label(BandA, QStringLiteral("RptLabel1"), QStringLiteral("Başlık"));
    Label(BandB, QStringLiteral("RptLabel2"), QStringLiteral("Tarih"));
    // Starts with a name that meets no other, so a suffix in the result can come only from the
    // name asked for later.
    auto* asking = Label(BandA, QStringLiteral("RptLabel9"), QStringLiteral("Boş"));
    // Needed before the assignment below: until the form is loaded, names are stored without
    // looking for conflicts.
    Form.Loaded();
    const QString asked = QString::fromUtf16(c.Asked);
    if (c.AskBand) {
        BandA->SetNameRpt(asked);
        EXPECT_EQ(BandA->NameRpt(), QString::fromUtf16(c.Expected)) << c.What;
    } else {
        asking->SetNameRpt(asked);
        EXPECT_EQ(asking->NameRpt(), QString::fromUtf16(c.Expected)) << c.What;
    }
}

// Names are compared without regard to case, Turkish letters or outer blanks, but the text asked
// for is kept: "  Başlık " loses its leading blanks, keeps the trailing one and becomes "Başlık
// _2". An element must differ from the elements of its own band and from that band's name; a band
// must differ from the other bands and from elements in any band. A blank name, or the element's
// own component name, gives the component name without a suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, RenameTest,
    ::testing::Values(TRenameCase{"free name", false, u"Saat", u"Saat"},
                      TRenameCase{"same name in the band", false, u"Başlık", u"Başlık_2"},
                      TRenameCase{"English letters", false, u"Baslik", u"Baslik_2"},
                      TRenameCase{"other case", false, u"BAŞLIK", u"BAŞLIK_2"},
                      TRenameCase{"blanks around", false, u"  Başlık ", u"Başlık _2"},
                      TRenameCase{"a name of another band", false, u"Tarih", u"Tarih"},
                      TRenameCase{"the band's own name", false, u"RptBandA", u"RptBandA_2"},
                      TRenameCase{"own component name", false, u"RptLabel9", u"RptLabel9"},
                      TRenameCase{"empty gives the component name", false, u"  ", u"RptLabel9"},
                      TRenameCase{"band takes an element's name of any band", true, u"tarih", u"tarih_2"},
                      TRenameCase{"band takes another band's name", true, u"RptBandB", u"RptBandB_2"}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

// The first label already uses the second one's component name as its report name. The second
// still gets that name without a suffix, so assignment can leave two equal names in one band.
TEST_F(DesignForm, OwnComponentNameIsKeptEvenWhenTaken)
{
    Label(BandA, QStringLiteral("RptLabel1"), QStringLiteral("RptLabel2"));
    auto* second = Label(BandA, QStringLiteral("RptLabel2"), QStringLiteral("Saat"));
    Form.Loaded();
    second->SetNameRpt(QStringLiteral("RptLabel2"));
    EXPECT_EQ(second->NameRpt(), QStringLiteral("RptLabel2"));
}

// Shapes settle a conflict differently from labels: the first of two equal names falls back to its
// component name instead of taking a suffix. "Çerçeve" and "cerceve" count as equal, while the
// same name in band B is no conflict.
TEST_F(DesignForm, ShapesOfABandWithOneNameOnLoading)
{
    auto* first = Form.Create<TRptRectangle>(BandA, QStringLiteral("RptRectangle1"));
    first->SetNameRpt(QStringLiteral("Çerçeve"));
    auto* second = Form.Create<TRptDiagonal>(BandA, QStringLiteral("RptDiagonal1"));
    second->SetNameRpt(QStringLiteral("cerceve"));
    auto* elsewhere = Form.Create<TRptVertLine>(BandB, QStringLiteral("RptVertLine1"));
    elsewhere->SetNameRpt(QStringLiteral("Çerçeve"));
    auto* blank = Form.Create<TRptRoundRectangle>(BandB, QStringLiteral("RptRoundRectangle1"));
    blank->SetNameRpt(QStringLiteral("  "));
    Form.Loaded();
    EXPECT_EQ(first->NameRpt(), QStringLiteral("RptRectangle1"));
    EXPECT_EQ(second->NameRpt(), QStringLiteral("cerceve"));
    EXPECT_EQ(elsewhere->NameRpt(), QStringLiteral("Çerçeve"));
    EXPECT_EQ(blank->NameRpt(), QStringLiteral("RptRoundRectangle1"));
    // assigning a shape's name applies no rule
    second->SetNameRpt(QStringLiteral("Çerçeve"));
    EXPECT_EQ(second->NameRpt(), QStringLiteral("Çerçeve"));
}

TEST_F(DesignForm, SizesInInchesFollowTheBounds)
{
    TDeviceResolution::Screen() = {120, 120, 0, 0};
    auto* l = Label(BandA, QStringLiteral("RptLabel1"), QString());
    l->SetBounds(12, 24, 120, 60);
    // At 120 dpi: 12 / 120 = 0.1 and 24 / 120 = 0.2. Right and bottom are position plus size, 132
    // / 120 = 1.1 and 84 / 120 = 0.7.
    EXPECT_DOUBLE_EQ(l->Size().Left, 0.1);
    EXPECT_DOUBLE_EQ(l->Size().Top, 0.2);
    EXPECT_DOUBLE_EQ(l->Size().Width, 1);
    EXPECT_DOUBLE_EQ(l->Size().Height, 0.5);
    EXPECT_DOUBLE_EQ(l->Size().Right, 1.1);
    EXPECT_DOUBLE_EQ(l->Size().Bottom, 0.7);
}

TEST(DesignElements, NewElementsAndCaptions)
{
    TRptLabel label;
    EXPECT_EQ(label.size(), QSize(75, 15));
    // With no caption or report name set, the component name fills both.
    label.SetName(QStringLiteral("RptLabel7"));
    EXPECT_EQ(label.Caption(), QStringLiteral("RptLabel7"));
    EXPECT_EQ(label.NameRpt(), QStringLiteral("RptLabel7"));
    EXPECT_EQ(label.Font().Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(label.Font().Charset, TURKISH_CHARSET);
    EXPECT_EQ(label.Color(), clWindow);
    label.SetCaption(QStringLiteral("Hoş geldiniz"));
    // Emptying the caption does not leave a blank label; it brings the component name back.
    label.SetCaption(QString());
    EXPECT_EQ(label.Caption(), QStringLiteral("RptLabel7"));

    TRptRectangle rect;
    EXPECT_EQ(rect.size(), QSize(99, 50));
    TRptRoundRectangle round;
    EXPECT_EQ(round.Corner().X(), 16);
    EXPECT_EQ(round.Corner().Y(), 16);
}

TEST(DesignElements, LabelGrowsToItsFontOnLoadingAndNeverShrinks)
{
    TRptLabel label;
    TFont big = label.Font();
    big.Size = 28;
    label.SetFont(big);
    label.Loaded();
    // A new label is 15 px high, too little for size 28, so loading must enlarge it.
    EXPECT_GT(label.height(), 15);
    TRptLabel tall;
    tall.SetBounds(0, 0, 75, 80);
    tall.Loaded();
    // Loading raises the height only when the font needs more, so a height the designer chose
    // larger is kept.
    EXPECT_EQ(tall.height(), 80);
}

TEST(DesignElements, VerticalLineIsAsWideAsItsPenNeeds)
{
    // The width is not simply the pen's: a pen of 1 still gives 3 px, and a pen of 8 gives only 7.
    for (const auto& [pen, width] : {std::pair{1, 3}, std::pair{5, 5}, std::pair{8, 7}}) {
        TRptVertLine line;
        TPen p;
        p.Width = pen;
        line.SetPen(p);
        // The width is read after the line has been painted once.
        TTestWindow::Grab(&line);
        EXPECT_EQ(line.width(), width) << "pen " << pen;
    }
}

TEST(DesignElements, DegreeOffsetsDoNothingUpright)
{
    TRptLabel a, b;
    for (TRptLabel* l : {&a, &b}) {
        l->SetBounds(0, 0, 120, 30);
        l->SetCaption(QStringLiteral("Plaka"));
        // The same font, caption and opaque background on both labels leave the degree settings as
        // the only possible difference between the images.
        l->SetFont(TFont{});
        l->SetTransparent(false);
        l->SetColor(clWhite);
    }
    b.Degree().SetLeft(20);
    b.Degree().SetTop(7);
    EXPECT_EQ(TTestWindow::Grab(&a), TTestWindow::Grab(&b));
    // At 0 degrees the offsets of 20 and 7 changed nothing; once the text is turned the images
    // must differ.
    b.Degree().SetDirectDegree(90);
    EXPECT_NE(TTestWindow::Grab(&a), TTestWindow::Grab(&b));
}

// Elements on an ordinary window: a welcome caption, a frame, a separator and a red cross.
TEST(DesignElements, PaintOnAnOrdinaryWindow)
{
    TTestWindow w(QSize(360, 160));
    // Created first, so it lies below the elements that follow. The window is the parent and
    // deletes them, which is why they are plain pointers.
    auto* frame = new TRptRoundRectangle(&w);
    frame->SetBounds(8, 8, 344, 144);
    frame->SetBrush({clWhite, bsClear});
    frame->SetPen({clGray, psSolid, 2, pmCopy});
    auto* caption = new TRptLabel(&w);
    caption->SetBounds(20, 20, 200, 40);
    TFont f;
    f.Size = 16;
    f.Style = fsBold;
    f.Color = clNavy;
    caption->SetFont(f);
    caption->SetAlignment(itaCenter);
    caption->SetCaption(QStringLiteral("Hoş Geldiniz"));
    caption->SetFocusPenStyle(psSolid);
    caption->SetFocusPen({clSilver, psSolid, 1, pmCopy});
    auto* bar = new TRptVertLine(&w);
    bar->SetBounds(230, 20, 3, 120);
    auto* cross = new TRptDiagonal(&w);
    cross->SetBounds(250, 30, 90, 90);
    cross->SetBrush({clWhite, bsClear});
    cross->SetPen({clRed, psSolid, 6, pmCopy});
    // Draws both diagonals; the pixel checks below rely on the one that rises to the right.
    cross->SetAlignment(alDiagonalCross);
    auto* box = new TRptRectangle(&w);
    box->SetBounds(20, 80, 200, 50);
    box->SetBrush({0xE1ECEE, bsSolid});
    ASSERT_TRUE(w.ShowActive());
    const QImage shot = TTestWindow::Grab(&w);
    // Saved for looking at only; the checks use separate grabs of single elements.
    shot.save(Png("report_design_elements"));

    const QImage c = TTestWindow::Grab(cross);
    // The centre of the 90 x 90 cross, where the diagonals meet. The next point, (80, 10), lies on
    // the rising diagonal, where x + y = 90.
    EXPECT_EQ(QColor(c.pixel(45, 45)), QColor(Qt::red));
    EXPECT_EQ(QColor(c.pixel(80, 10)), QColor(Qt::red));
    const QImage b = TTestWindow::Grab(box);
    EXPECT_EQ(QColor(b.pixel(100, 25)), ColorToQColor(0xE1ECEE));
    // No pen was set on this rectangle, so its corner shows the default black outline.
    EXPECT_EQ(QColor(b.pixel(0, 0)), QColor(Qt::black));
    // The left edge at half height, where only the silver focus frame can be, away from the
    // centred text.
    const QImage l = TTestWindow::Grab(caption);
    EXPECT_EQ(QColor(l.pixel(0, 20)), ColorToQColor(clSilver));
}

TEST(DesignPage, A4PortraitOn96Dpi)
{
    TDeviceResolution::TKeep keep;
    TDeviceResolution::Screen() = {96, 96, 0, 0};
    TRptReport page;
    // Goes through the four setters by member pointer, giving each side a margin of 0.39 in.
    for (auto set : {&TMargin::SetLeftMargin, &TMargin::SetTopMargin, &TMargin::SetRightMargin,
                     &TMargin::SetBottomMargin})
        (page.Margin().*set)(0.39);
    // The widget shows the paper without its margins: (8.267717 - 0.78) * 96 = 718.8, rounded to
    // 719, and (11.692913 - 0.78) * 96 = 1047.6, rounded to 1048.
    EXPECT_EQ(page.size(), QSize(719, 1048));
    EXPECT_NEAR(page.Paper().WidthBound(), 8.267717 - 0.78, 1e-9);

    // Turning the paper swaps its width and height and resizes the page at once.
    page.Paper().SetOrientation(orLandScape);
    EXPECT_DOUBLE_EQ(page.Paper().Width(), 11.692913);
    EXPECT_DOUBLE_EQ(page.Paper().Height(), 8.267717);
    EXPECT_EQ(page.size(), QSize(1048, 719));

    page.SetWidth(500);  // a tabled paper puts its own size back
    EXPECT_EQ(page.width(), 1048);
    // Only a custom paper accepts a width from outside, so the same call that was undone above now
    // stays.
    page.Paper().SetPaperType(ptCustom);
    page.SetWidth(500);
    EXPECT_EQ(page.width(), 500);
    // 127 tenths of a millimetre are half an inch. The product can fall just below 48, so cutting
    // off the fraction would give 47.
    EXPECT_EQ(Screen_TenthMM_To_Pixel(127), 48);  // 47.999...
    EXPECT_EQ(Screen_Pixel_To_TenthMM(96), 254);
    EXPECT_EQ(Screen_Inch_To_Pixel(2.5 / 96), 2);  // to even
}

struct TFocusCase {
    const char* What;
    bool Visible;
    TPenStyle Style;
    // Used for both the X and the Y radius of the frame's corners.
    int Corner;
    // Only the left side is set by a case; the other sides keep their defaults, so the top stays
    // undrawn when corners are square.
    bool Left;
    bool LeftDrawn;
    bool TopDrawn;
};

class BandFocusTest : public ::testing::TestWithParam<TFocusCase>
{
};

TEST_P(BandFocusTest, DrawsTheFrameItsSettingsAsk)
{
    const auto& c = GetParam();
    TRptBand band;
    band.SetBounds(0, 0, 200, 40);
    band.BandFocus().SetFocusPen({clRed, c.Style, 1, pmCopy});
    band.BandFocus().FocusCorner().SetX(c.Corner);
    band.BandFocus().FocusCorner().SetY(c.Corner);
    band.BandFocus().BandDraw().SetLeft(c.Left);
    band.BandFocus().SetFocusVisible(c.Visible);
    const QImage img = TTestWindow::Grab(&band);
    // Comparing "is red" with the expected flag covers drawn and undrawn sides in one check. The
    // points lie halfway along the left and top edges, beyond the reach of a corner of 16.
    EXPECT_EQ(QColor(img.pixel(0, 20)) == QColor(Qt::red), c.LeftDrawn) << c.What;
    EXPECT_EQ(QColor(img.pixel(100, 0)) == QColor(Qt::red), c.TopDrawn) << c.What;
}

// A hidden focus or a clear pen draws nothing, even with the left side chosen. With corner 0 only
// the chosen sides appear; with corner 16 the whole rounded frame is drawn, so the left edge shows
// although Left is false.
INSTANTIATE_TEST_SUITE_P(Table, BandFocusTest,
                         ::testing::Values(TFocusCase{"hidden", false, psSolid, 0, true, false, false},
                                           TFocusCase{"clear pen", true, psClear, 0, true, false, false},
                                           TFocusCase{"chosen side", true, psSolid, 0, true, true, false},
                                           TFocusCase{"rounded ignores sides", true, psSolid, 16, false, true, true}),
                         [](const auto& Info) { return "Case" + std::to_string(Info.index); });

} // namespace
