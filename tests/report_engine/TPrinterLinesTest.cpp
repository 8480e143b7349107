#include "report_engine/TPrinterReportControl.h"
#include "tests/report_engine/ReportFixture.h"

#include <QFile>
#include <utility>

namespace {

using Lines = ReportFixture;

// Usable 1000 px, lines of 300 px: lines 0 to 2 on page 0, the fourth opens page 1.
TEST_F(Lines, BreakPagesWhenALineNoLongerFits)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 300);
    QStringList events;
    Rpt.OnStartPage = [&](QObject* Sender, TPageIndex Page) {
        EXPECT_EQ(Sender, &Rpt);
        events << QStringLiteral("start %1").arg(Page);
    };
    Rpt.OnAddingLine = [&](QObject*, bool&) { events << QStringLiteral("adding"); };
    Rpt.OnEndPage = [&](QObject*, TPageIndex Page, bool&, bool&) { events << QStringLiteral("end %1").arg(Page); };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("satir"), QStringLiteral("Sayfa No")), i);
    EXPECT_EQ(events, QStringList({"start 0", "adding", "adding", "adding", "adding", "end 0", "start 1", "adding"}));
    ASSERT_EQ(Rpt.Lines.PageCount(), 2);
    EXPECT_EQ(Rpt.Lines.Get_Pages(0).FirstLine, 0);
    EXPECT_EQ(Rpt.Lines.Get_Pages(0).LastLine, 2);
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).FirstLine, 3);
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).LastLine, -1);
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).Page_Name, QStringLiteral("Sayfa No"));
    EXPECT_EQ(Rpt.Lines.CurrentLineIndex, 3);
    // Out of range: an empty, invisible page.
    const TPage none = Rpt.Lines.Get_Pages(2);
    EXPECT_EQ(none.FirstLine, -1);
    EXPECT_EQ(none.LastLine, -1);
    EXPECT_FALSE(none.Visible);
}

// A line exactly as high as the room left still fits; the line spacing counts after each line.
TEST_F(Lines, ExactFitAndSpacing)
{
    UsableHeight(1000);
    Model(QStringLiteral("A"), 500);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("A"), {}), 0);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("A"), {}), 1);
    EXPECT_EQ(Rpt.Lines.PageCount(), 1);

    Rpt.Lines.Clear();
    Rpt.Set_SpaceBetweenLines(10);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("A"), {}), 0);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("A"), {}), 1);
    EXPECT_EQ(Rpt.Lines.PageCount(), 2);
}

// Too tall for any page: dropped. Fits an empty page only without the spacing: it goes on an
// empty page without it, and the next line opens another page (no endless break).
TEST_F(Lines, TallLines)
{
    UsableHeight(1000);
    Model(QStringLiteral("Dev"), 1001);
    Model(QStringLiteral("Tam"), 995);
    Model(QStringLiteral("Kucuk"), 10);
    Rpt.Set_SpaceBetweenLines(10);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Dev"), {}), -1);
    EXPECT_EQ(Rpt.Lines.Count(), 0);
    EXPECT_EQ(Rpt.Lines.PageCount(), 1);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Kucuk"), {}), 0);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Tam"), {}), 1);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Kucuk"), {}), 2);
    ASSERT_EQ(Rpt.Lines.PageCount(), 3);
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).FirstLine, 1);
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).LastLine, 1);
    EXPECT_EQ(Rpt.Lines.Get_Pages(2).FirstLine, 2);
}

TEST_F(Lines, EventVetoes)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 100, {QStringLiteral("Ad"), QStringLiteral("Soyad"), QStringLiteral("Kart")});

    {
        bool cancel = true;
        Rpt.OnAddingLine = [&](QObject*, bool& Cancel) { Cancel = cancel; };
        EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), -1);
        EXPECT_EQ(Rpt.Lines.Count(), 0);
        EXPECT_EQ(Rpt.Lines.PageCount(), 1);  // the page it opened stays open
        EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), -1);
        EXPECT_EQ(Rpt.Lines.PageCount(), 1);  // and takes the next line, not a second page
        Rpt.OnAddingLine = nullptr;
    }
    Rpt.Lines.Clear();

    // Elements: the model one may be changed and vetoed before copying, the copy after.
    std::vector<int> offered;
    Rpt.OnAddingControl = [&](QObject*, TLineIndex, TPrinterControl& Model, bool& Cancel) {
        Cancel = Model.Name == QStringLiteral("Soyad");
    };
    Rpt.OnAddControl = [&](QObject*, TLineIndex Line, TControlIndex Index, TPrinterControl& Copy, bool& Cancel) {
        EXPECT_EQ(Line, 0);
        offered.push_back(Index);
        Copy.Data = QStringLiteral("kopya");
        Cancel = Copy.Name == QStringLiteral("Kart");
    };
    int finished = -1;
    Rpt.OnAddControls = [&](QObject*, TLineIndex Line) { finished = Line; };
    ASSERT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), 0);
    EXPECT_EQ(offered, std::vector<int>({0, 1}));
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(Rpt.Lines.ControlCount(0), 1);
    EXPECT_EQ(Rpt.Lines.Get_ReportLine(0)->Controls[0].Name, QStringLiteral("Ad"));
    EXPECT_EQ(Rpt.Lines.Get_ReportLine(0)->Controls[0].Data, QStringLiteral("kopya"));
    EXPECT_EQ(Rpt.Models.Get_ModelLine(0)->Controls[0].Data, QStringLiteral("Ad"));
    Rpt.OnAddingControl = nullptr;
    Rpt.OnAddControl = nullptr;

    // OnAddLine's veto takes the line out; its room stays used.
    bool veto = true;
    Rpt.OnAddLine = [&](QObject*, TLineIndex Line, TModelIndex Model, bool& Cancel) {
        EXPECT_EQ(Model, 0);
        if (veto) {
            EXPECT_EQ(Line, 1);
        }
        Cancel = std::exchange(veto, false);
    };
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), -1);
    EXPECT_EQ(Rpt.Lines.Count(), 1);
    for (int i = 0; i < 9; ++i)
        Rpt.Lines.Add(QStringLiteral("Satır"), {});
    EXPECT_EQ(Rpt.Lines.Get_Pages(0).LastLine, 8);  // 9 lines of 100 and one empty slot
    EXPECT_EQ(Rpt.Lines.Get_Pages(1).FirstLine, 9);
}

// OnEndPage: Cancel removes the page's record (the next page takes its number); leaving the
// line off drops it and the next Add opens a page.
TEST_F(Lines, EndPageAnswers)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 400);
    bool cancel = true, again = true;
    std::vector<int> started;
    Rpt.OnStartPage = [&](QObject*, TPageIndex Page) { started.push_back(Page); };
    Rpt.OnEndPage = [&](QObject*, TPageIndex, bool& Cancel, bool& Again) {
        Cancel = cancel;
        Again = again;
    };
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), 2);
    EXPECT_EQ(started, std::vector<int>({0, 0}));
    EXPECT_EQ(Rpt.Lines.PageCount(), 1);
    EXPECT_EQ(Rpt.Lines.Get_Pages(0).FirstLine, 2);

    cancel = false;
    again = false;
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), -1);
    EXPECT_EQ(Rpt.Lines.Count(), 4);
    EXPECT_EQ(Rpt.Lines.Get_Pages(0).LastLine, 3);
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), 4);
    EXPECT_EQ(Rpt.Lines.PageCount(), 2);
}

// After a line that was not added, values set by name go nowhere (not into the line before).
TEST_F(Lines, ValuesAfterADroppedLineGoNowhere)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 100, {QStringLiteral("Toplam")});
    Model(QStringLiteral("Dev"), 2000, {QStringLiteral("Toplam")});
    ASSERT_EQ(Rpt.Lines.Add(QStringLiteral("Satır"), {}), 0);
    Rpt.Lines.SetValue(QStringLiteral("Toplam"), QStringLiteral("12"));
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Dev"), {}), -1);
    EXPECT_EQ(Rpt.Lines.CurrentLineIndex, -1);
    Rpt.Lines.SetValue(QStringLiteral("Toplam"), QStringLiteral("yanlış"));
    EXPECT_EQ(Rpt.Lines.Add(QStringLiteral("Yok"), {}), -1);
    Rpt.Lines.SetValue(QStringLiteral("Toplam"), QStringLiteral("yanlış"));
    EXPECT_EQ(Rpt.Lines.Get_ReportLine(0)->Controls[0].Data, QStringLiteral("12"));
    EXPECT_EQ(Rpt.Lines.Count(), 1);
    EXPECT_EQ(Rpt.Lines.PageCount(), 1);
}

TEST_F(Lines, FindControlFoldsNames)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 100, {QStringLiteral("Toplam"), QStringLiteral("Giriş_Çıkış")});
    Rpt.Lines.Add(QStringLiteral("  SATIR "), {});
    EXPECT_EQ(Rpt.Lines.FindControl(0, QStringLiteral(" toplam ")), 0);
    EXPECT_EQ(Rpt.Lines.FindControl(0, QStringLiteral("giris_cikis")), 1);
    EXPECT_EQ(Rpt.Lines.FindControl(0, QStringLiteral("yok")), -1);
    EXPECT_EQ(Rpt.Lines.FindControl(1, QStringLiteral("toplam")), -1);
    EXPECT_EQ(Rpt.Lines.ControlCount(1), -1);
    EXPECT_EQ(Rpt.Lines.Get_ReportLine(1), nullptr);
    EXPECT_FALSE(Rpt.Lines.SeekLine(1));
}

// The cursor: one object, following the latest selection; neutral answers with nothing
// selected; changes through it stay in the line, not the model or the other lines.
TEST_F(Lines, CursorChangesOnlyItsLine)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 100, {QStringLiteral("Ad"), QStringLiteral("Soyad")});
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    Rpt.Lines.Add(QStringLiteral("Satır"), {});
    TPrinterReportClassControl* c = Rpt.Lines.Get_Current_Line_Control(QStringLiteral("soyad"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Line_Index(), 1);
    c->Set_Color(clRed);
    c->Font()->Font.Size = 14;
    EXPECT_EQ(Rpt.Lines.Get_Current_Line_Control(QStringLiteral("Ad")), c);
    EXPECT_EQ(c->Name(), QStringLiteral("Ad"));

    const auto& lines = std::as_const(Rpt.Lines);
    const auto& changed = *lines.Get_ReportLine(1)->Controls[1].Properties;
    EXPECT_EQ(changed.Color, clRed);
    EXPECT_EQ(changed.Brush.Color, clRed);
    EXPECT_EQ(changed.Font.Font.Size, 14);
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[1].Properties->Color, clWhite);
    EXPECT_EQ(std::as_const(Rpt.Models).Get_ModelLine(0)->Controls[1].Properties->Color, clWhite);
    // Unchanged elements keep sharing the model's properties.
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[0].Properties.get(),
              std::as_const(*Rpt.Models.Get_ModelLine(0)).Controls[0].Properties.get());

    EXPECT_EQ(Rpt.Lines.Get_Current_Line_Control(QStringLiteral("yok")), nullptr);
    EXPECT_FALSE(c->Selected());
    EXPECT_EQ(c->Color(), clWhite);
    EXPECT_EQ(c->CtrlType(), ctNone);
    EXPECT_EQ(c->FocusPenStyle(), psClear);
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->Font(), nullptr);
    EXPECT_EQ(c->DataPtr(), nullptr);
    c->Set_Data(QStringLiteral("x"));
    c->Set_Tag(5);
    EXPECT_EQ(c->Tag(), 0);

    Rpt.Lines.Clear();
    EXPECT_EQ(Rpt.Lines.Get_Current_Line_Control(QStringLiteral("Ad")), nullptr);
    EXPECT_EQ(Rpt.Lines.PageCount(), 0);
}

// Lines of one band share its looks and keep their own texts; a change of the band
// reaches the lines added after it only, a change through the cursor its own line only.
TEST_F(Lines, LinesShareTheirBandsLooksUntilEitherChanges)
{
    UsableHeight(1000);
    Model(QStringLiteral("Satır"), 50, {QStringLiteral("Ad"), QStringLiteral("Kart")});
    const auto& lines = std::as_const(Rpt.Lines);
    const auto add = [&](const QString& Name) {
        const TLineIndex i = Rpt.Lines.Add(QStringLiteral("Satır"), {});
        Rpt.Lines.SetValue(QStringLiteral("Ad"), Name);
        return i;
    };
    add(QStringLiteral("Ali"));
    add(QStringLiteral("Veli"));
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls.Looks(), lines.Get_ReportLine(1)->Controls.Looks());
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[0].Data, QStringLiteral("Ali"));
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[0].Data, QStringLiteral("Veli"));
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[1].Data, QStringLiteral("Kart")); // the band's text

    // the band changes: its colour, its second element's name and text
    TReportModelLine& band = *Rpt.Models.Get_ModelLine(0);
    band.Controls[1].Properties->Color = clRed;
    band.Controls[1].Name = QStringLiteral("Kart No");
    band.Controls[1].Data = QStringLiteral("-");
    add(QStringLiteral("Can"));
    for (int i = 0; i < 2; ++i) {
        const TPrinterControl old = lines.Get_ReportLine(i)->Controls[1];
        EXPECT_EQ(old.Properties->Color, clWhite) << i;
        EXPECT_EQ(old.Name, QStringLiteral("Kart")) << i;
        EXPECT_EQ(old.Data, QStringLiteral("Kart")) << i;
    }
    const TPrinterControl now = lines.Get_ReportLine(2)->Controls[1];
    EXPECT_EQ(now.Properties->Color, clRed);
    EXPECT_EQ(now.Name, QStringLiteral("Kart No"));
    EXPECT_EQ(now.Data, QStringLiteral("-"));
    EXPECT_EQ(Rpt.Lines.FindControl(2, QStringLiteral("kart no")), 1);
    EXPECT_EQ(Rpt.Lines.FindControl(1, QStringLiteral("kart no")), -1);

    // through the cursor: a new name and type on line 1 leave line 0 as it was
    Rpt.Lines.SeekLine(1);
    TPrinterReportClassControl* c = Rpt.Lines.Get_Current_Line_Control(QStringLiteral("Ad"));
    ASSERT_NE(c, nullptr);
    c->Set_Name(QStringLiteral("Isim"));
    c->Set_CtrlType(ctTextBox);
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[0].Name, QStringLiteral("Ad"));
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[0].CtrlType, ctLabel);
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[0].Name, QStringLiteral("Isim"));
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[0].CtrlType, ctTextBox);
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[0].Data, QStringLiteral("Veli"));
    EXPECT_EQ(Rpt.Models.Get_ModelLine(0)->Controls[0].Name, QStringLiteral("Ad"));
    // its texts are its own still: a new value reaches it alone
    Rpt.Lines.SetValue(QStringLiteral("Isim"), QStringLiteral("Veli Can"));
    EXPECT_EQ(lines.Get_ReportLine(1)->Controls[0].Data, QStringLiteral("Veli Can"));
    EXPECT_EQ(lines.Get_ReportLine(0)->Controls[0].Data, QStringLiteral("Ali"));
}

// A picture kept in the store: Data becomes 16 hex digits of position and 6 of count,
// and reads back; the store is an exclusive file that goes with the lines.
TEST_F(Lines, PictureStore)
{
    UsableHeight(1000);
    const TModelIndex m = Model(QStringLiteral("Resim"), 100);
    TPrinterControl pic;
    pic.Init();
    pic.CtrlType = ctImage;
    pic.Name = QStringLiteral("Foto");
    pic.Location = locFile;
    Rpt.Models.AddControl(m, pic);
    QString file;
    {
        TPrinterReportControl other;
        file = other.Lines.RptFileName();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_NE(file, Rpt.Lines.RptFileName());
        EXPECT_EQ(QFile(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    }
    EXPECT_FALSE(QFile::exists(file));

    Rpt.Lines.Add(QStringLiteral("Resim"), {});
    Rpt.Lines.SetValue(QStringLiteral("Foto"), QStringLiteral("abc"));
    Rpt.Lines.Add(QStringLiteral("Resim"), {});
    Rpt.Lines.SetValue(QStringLiteral("Foto"), QStringLiteral("Güneş"));
    const QString first = Rpt.Lines.Get_ReportLine(0)->Controls[0].Data;
    const QString second = Rpt.Lines.Get_ReportLine(1)->Controls[0].Data;
    EXPECT_EQ(first, QStringLiteral("0000000000000000000003"));
    EXPECT_EQ(second, QStringLiteral("0000000000000003000005"));
    EXPECT_EQ(Rpt.Lines.Read_Picture(second), QStringLiteral("Güneş"));
    EXPECT_EQ(Rpt.Lines.Read_Picture(QStringLiteral("12")), QString());
    Rpt.Lines.SetValue(QStringLiteral("Foto"), QString());
    EXPECT_EQ(Rpt.Lines.Get_ReportLine(1)->Controls[0].Data, QString());
    Rpt.Lines.Clear();
    EXPECT_EQ(Rpt.Lines.RptFile().size(), 0);
}

TEST_F(Lines, InchOfaPixelFollowsTheScreen)
{
    EXPECT_DOUBLE_EQ(Rpt.InchOfaPixel(), 1.0 / 96);
    TPrinterReportControl other;
    TDeviceResolution::Screen() = {120, 120, 0, 0};
    EXPECT_DOUBLE_EQ(other.InchOfaPixel(), 1.0 / 120);
    EXPECT_DOUBLE_EQ(Rpt.InchOfaPixel(), 1.0 / 96);  // kept once read
}

} // namespace
