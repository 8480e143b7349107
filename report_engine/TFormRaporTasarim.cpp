/*
 * Builds a complete report design in its constructor: a tab with a scroll area, an A4 report
 * inside it, and the report's bands with their labels. Band and Label create the elements and give
 * each one both a widget name and a NameRpt, the name under which TPrinterCompiler stores it. The
 * report has to exist and have its paper set before the first Band call, because bands take their
 * width from it. The positions are fixed pixel values that fit together, so one cannot be changed
 * alone.
 */
#include "report_engine/TFormRaporTasarim.h"

#include <QScrollArea>
#include <QTabWidget>

namespace {

constexpr TColor CaptionColor = 0xE1ECEE;

// The Turkish charset travels with the font into the compiled layout, where the label's other font
// values are stored too.
TFont Tahoma(int Height, TColor Color, TFontStyles Style = 0)
{
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    f.SetHeight(Height);
    f.Color = Color;
    f.Style = Style;
    f.Charset = TURKISH_CHARSET;
    return f;
}

} // namespace

TFormRaporTasarim::TFormRaporTasarim(QWidget* Parent) : TRptForm(Parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormRaporTasarim"));
    resize(1555, 814);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(8);
    setFont(formFont);

    PageControl1 = Create<QTabWidget>(this, QStringLiteral("PageControl1"));
    PageControl1->setGeometry(rect());
    TabSheet6 = Create<QWidget>(PageControl1, QStringLiteral("TabSheet6"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Ayrıntılı Personel Geçiş Raporu"));
    ScrollBox6 = Create<QScrollArea>(TabSheet6, QStringLiteral("ScrollBox6"));
    ScrollBox6->setGeometry(0, 0, 1547, 786);
    // Created without a parent because QScrollArea::setWidget takes it over below.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("ScrollBox6_Sheet"));
    RptReport6 = Create<TRptReport>(sheet, QStringLiteral("RptReport6"));
    RptReport6->move(3, 3);
    // The same figure as the defaults in TPrinterMargins, where it is inches: 0.39 is about 9.9
    // mm.
    RptReport6->Margin().SetLeftMargin(0.39);
    RptReport6->Margin().SetTopMargin(0.39);
    RptReport6->Margin().SetRightMargin(0.39);
    RptReport6->Margin().SetBottomMargin(0.39);
    RptReport6->Paper().SetPaperType(ptA4);
    RptReport6->Paper().SetOrientation(orPortraid);
    // Leaves 3 pixels on each side, matching the move to (3, 3). It comes after the margins and
    // paper so that it uses the report's final size.
    sheet->resize(RptReport6->width() + 6, RptReport6->height() + 6);
    ScrollBox6->setWidget(sheet);

    const TFont caption = Tahoma(-13, clBlack), date = Tahoma(-11, clBlack), group = Tahoma(-11, 0x3F3F3F, fsBold);

    // The bands are not created from top to bottom, but their tops and heights join without gaps:
    // 0+97, 97+26, 123+26, 149+34, 183+20, 203+56, 259+20 and 279+23, ending at 302. A new height
    // for one band means moving the tops of those below it. The layout file keeps only the
    // heights, not the tops.
    auto* b39 = Band(QStringLiteral("RptBand39"), QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu"), 0, 97);
    auto* title = Label(b39, QStringLiteral("RptLabel164"), QStringLiteral("Başlık"),
                        QStringLiteral("AYRINTILI PERSONEL GEÇİŞ RAPORU"), {0, 0, 719, 41}, itaCenter, caption,
                        CaptionColor, false, false, psClear);
    title->SetAlign(alTop);
    Label(b39, QStringLiteral("RptLabel166"), QStringLiteral("Tarih"),
          QStringLiteral("Rapor Tarihi: 00.00.0000  ~  00.00.0000"), {462, 75, 254, 17}, itaRightCenter, date, clWindow,
          true, false, psClear);
    // Bands created without labels, like this one, still reach the layout with their name and size
    // and an element count of zero.
    Band(QStringLiteral("RptBand43"), QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu"), 149, 34);
    Band(QStringLiteral("RptBand37"), QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu"), 259, 20);
    Band(QStringLiteral("RptBand38"), QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam"), 279, 23);
    auto* b1 = Band(QStringLiteral("RptBand1"), QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon"),
                    97, 26);
    Label(b1, QStringLiteral("RptLabel1"), QStringLiteral("Organizasyon"), QStringLiteral("Organizasyon"),
          {0, 0, 719, 27}, itaLeftCenter, group, clWindow, false, true, psSolid);
    Band(QStringLiteral("RptBand2"), QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş"), 183, 20);
    auto* b3 = Band(QStringLiteral("RptBand3"), QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad"), 123,
                    26);
    Label(b3, QStringLiteral("RptLabel2"), QStringLiteral("Ad_Soyad"), QStringLiteral("Ad-Soyad"), {0, 0, 719, 27},
          itaLeftCenter, group, clWindow, false, true, psSolid);
    auto* b4 = Band(QStringLiteral("RptBand4"), QStringLiteral("Başlık_Personel_Giriş_Çıkış_Raporu"), 203, 56);
    struct THeader {
        const char16_t* Name;
        const char16_t* NameRpt;
        const char16_t* Caption;
        QRect Bounds;
    };
    // Neighbouring cells overlap by one pixel so that their frames share a line: the first ends at
    // 193 and the next starts at 192. The lower row starts at 31 and is 25 high, which reaches the
    // band's 56. Each NameRpt must be unique within the band, because TModelLines::AddControl
    // drops a second element of the same name on loading.
    const THeader headers[] = {
        {u"RptLabel3", u"Başlık", u"Ad-Soyad", {0, 0, 193, 56}},
        {u"RptLabel4", u"In_Caption", u"Giriş", {192, 0, 149, 33}},
        {u"RptLabel5", u"Başlık_2_2", u"Tarih", {192, 31, 75, 25}},
        {u"RptLabel6", u"Başlık_2_2_2", u"Saat", {266, 31, 75, 25}},
        {u"RptLabel7", u"Out_Caption", u"Çıkış", {340, 0, 149, 33}},
        {u"RptLabel8", u"Başlık_2_2_3", u"Tarih", {340, 31, 75, 25}},
        {u"RptLabel9", u"Başlık_2_2_2_2", u"Saat", {414, 31, 75, 25}},
        {u"RptLabel10", u"Başlık_Süre", u"Süre", {488, 0, 108, 56}},
    };
    for (const auto& h : headers)
        Label(b4, QString::fromUtf16(h.Name), QString::fromUtf16(h.NameRpt), QString::fromUtf16(h.Caption), h.Bounds,
              itaCenter, caption, CaptionColor, false, true, psClear);

    // Comes last, when the whole tree of report, bands and labels exists.
    Loaded();
}

// Spans the report's width at the time of the call; later changes to the report are not followed
// here. NameRpt should differ from band to band, since bands of one name are merged into one model
// line when the layout is loaded.
TRptBand* TFormRaporTasarim::Band(const QString& Name, const QString& NameRpt, int Top, int Height)
{
    auto* b = Create<TRptBand>(RptReport6, Name);
    b->SetBounds(0, Top, RptReport6->width(), Height);
    b->SetNameRpt(NameRpt);
    return b;
}

TRptLabel* TFormRaporTasarim::Label(TRptBand* Band, const QString& Name, const QString& NameRpt,
                                    const QString& Caption, QRect Bounds, TQenAlignment Alignment, const TFont& Font,
                                    TColor Color, bool Transparent, bool Framed, TPenStyle PenStyle)
{
    auto* l = Create<TRptLabel>(Band, Name);
    l->SetBounds(Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
    l->SetNameRpt(NameRpt);
    l->SetCaption(Caption);
    l->SetAlignment(Alignment);
    l->SetFont(Font);
    l->SetColor(Color);
    l->SetTransparent(Transparent);
    // The pen's own style and the frame style are separate values, and both are written to the
    // layout. The header cells use this: Framed with psClear gives a silver pen of clear style but
    // a solid frame style.
    TPen pen;
    pen.Style = PenStyle;
    if (Framed)
        pen.Color = clSilver;
    l->SetFocusPen(pen);
    l->SetFocusPenStyle(Framed ? psSolid : psClear);
    return l;
}
