/*
 * Checks the form that holds the report layouts as live controls, both by its values and by its
 * picture. The first test walks Components(), sorts bands from labels by dynamic_cast and compares
 * names, sizes, colours and pens, relying on the order in which the components are listed. The
 * second shows the form, saves images of it and samples two pixels. Both fix the screen at 96
 * pixels per inch before creating the form.
 */
#include "report_engine/TFormRaporTasarim.h"
#include "tests/support/TTestWindow.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Component name and layout name of each band, in the order Components() must give them. The
// numbers in the component names do not rise, so sorting by name would break the match.
const char16_t* const BandOrder[][2] = {
    {u"RptBand39", u"Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu"},
    {u"RptBand43", u"Başlık_Ayrıntılı_Personel_Geçiş_Raporu"},
    {u"RptBand37", u"Satır_Ayrıntılı_Personel_Geçiş_Raporu"},
    {u"RptBand38", u"Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam"},
    {u"RptBand1", u"Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon"},
    {u"RptBand2", u"Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş"},
    {u"RptBand3", u"Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad"},
    {u"RptBand4", u"Başlık_Personel_Giriş_Çıkış_Raporu"},
};

TEST(FormRaporTasarim, HoldsTheLayoutsInComponentOrder)
{
    // Screen() is shared by the process, so keep is created before it is overwritten. The form
    // comes last, because its sizes are checked at this resolution.
    TDeviceResolution::TKeep keep;
    TDeviceResolution::Screen() = {96, 96, 0, 0};
    TFormRaporTasarim form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.size(), QSize(1555, 814));
    EXPECT_EQ(form.RptReport6->size(), QSize(719, 1048));
    EXPECT_EQ(form.RptReport6->pos(), QPoint(3, 3));

    std::vector<TRptBand*> bands;
    std::vector<TRptLabel*> labels;
    for (QWidget* c : form.Components()) {
        if (auto* b = dynamic_cast<TRptBand*>(c))
            bands.push_back(b);
        if (auto* l = dynamic_cast<TRptLabel*>(c))
            labels.push_back(l);
    }
    // The count is asserted first, since the loop indexes BandOrder by the same number.
    ASSERT_EQ(bands.size(), 8u);
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i]->Name(), QString::fromUtf16(BandOrder[i][0]));
        EXPECT_EQ(bands[i]->NameRpt(), QString::fromUtf16(BandOrder[i][1]));
        EXPECT_EQ(bands[i]->width(), 719);
        EXPECT_FALSE(bands[i]->BandFocus().FocusVisible());
    }
    // Labels are numbered across all bands, so labels[4] already belongs to another band than
    // labels[0].
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0]->Name(), QStringLiteral("RptLabel164"));
    EXPECT_EQ(labels[0]->NameRpt(), QStringLiteral("Başlık"));
    EXPECT_EQ(labels[0]->width(), 719);
    EXPECT_EQ(labels[0]->Color(), 0xE1ECEEu);
    EXPECT_FALSE(labels[0]->Transparent());
    EXPECT_EQ(labels[1]->NameRpt(), QStringLiteral("Tarih"));
    EXPECT_TRUE(labels[1]->Transparent());
    EXPECT_EQ(labels[1]->Alignment(), itaRightCenter);
    EXPECT_EQ(labels[2]->Font().Style, fsBold);
    EXPECT_EQ(labels[2]->FocusPen().Style, psSolid);
    EXPECT_EQ(labels[2]->FocusPenStyle(), psSolid);
    EXPECT_EQ(labels[4]->NameRpt(), QStringLiteral("Başlık"));  // another band: no suffix
    EXPECT_EQ(labels[4]->FocusPen().Style, psClear);
    EXPECT_EQ(labels[4]->FocusPen().Color, clSilver);
    EXPECT_EQ(labels[11]->NameRpt(), QStringLiteral("Başlık_Süre"));
    EXPECT_EQ(labels[11]->Caption(), QStringLiteral("Süre"));
    EXPECT_EQ(Find_Parent_Band(labels[11]), bands[7]);
    // Sizes are kept in inches: 488 pixels at 96 per inch are about 5.083.
    EXPECT_DOUBLE_EQ(labels[11]->Size().Left, 488 / 96.0);
}

TEST(FormRaporTasarim, PageAsTheDesignerSeesIt)
{
    TDeviceResolution::TKeep keep;
    TDeviceResolution::Screen() = {96, 96, 0, 0};
    TFormRaporTasarim form;
    // The band names are switched on before the form is shown, so that the saved pictures include
    // them.
    for (QWidget* c : form.Components())
        if (auto* b = dynamic_cast<TRptBand*>(c))
            b->SetVisibleName(true);
    form.show();
    TTestWindow::Pump();
    const QImage page = TTestWindow::Grab(form.RptReport6);
    ASSERT_EQ(page.size(), QSize(719, 1048));
    page.save(QCoreApplication::applicationDirPath() + QStringLiteral("/report_design_form.png"));
    TTestWindow::Grab(&form).save(QCoreApplication::applicationDirPath() + QStringLiteral("/report_design_window.png"));
    // the title's background
    EXPECT_EQ(QColor(page.pixel(5, 20)), ColorToQColor(0xE1ECEE));
    // below the bands the page shows its grid on white
    EXPECT_EQ(QColor(page.pixel(500, 700)), QColor(Qt::white));
}

} // namespace
