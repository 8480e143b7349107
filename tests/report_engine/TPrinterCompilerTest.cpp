/*
 * Checks the report layout file from both ends. Some tests compile a design form into a file and
 * read it back into model lines; others build the payload field by field and compare it with the
 * compiler's output or hand it to the reader. On disk a payload is compressed first and scrambled
 * second, so Pack and Unpack apply those two steps in opposite orders. Number texts depend on a
 * process-wide decimal separator and sizes on the screen resolution, so the fixture sets both
 * before a test. Two tests also redirect environment variables and put them back at the end.
 */
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/tarnBytes.h"
#include "core/tarnMath.h"
#include "core/tarnStream.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// A file that can't be opened marks the test as failed but doesn't stop it; the caller then gets
// empty bytes.
TBytes ReadFile(const QString& Path)
{
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    return TBytes(b.begin(), b.end());
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed open leaves this helper
// only, and the calling test goes on.
void WriteFile(const QString& Path, const TBytes& Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size()));
}

// Takes the bytes by value because Sifre_Coz works in place: the caller's copy stays scrambled.
// Unscrambling has to come first, since the compressed stream can't be recognised before it.
QByteArray Unpack(TBytes Bytes)
{
    tarnBytes::Sifre_Coz(Bytes);
    TWexoMemoryStream in(Bytes);
    std::unique_ptr<TWexoMemoryStream> out;
    EXPECT_TRUE(tarnStream::Kompres_Veriyi_Ac(&in, out));
    return out->data();
}

// The inverse of Unpack: compress, then scramble. It lets a test wrap any payload, even a
// malformed one, so that the outer layers are sound and only the fields are wrong.
TBytes Pack(const QByteArray& Payload)
{
    TWexoMemoryStream in(TBytes(Payload.begin(), Payload.end()));
    std::unique_ptr<TWexoMemoryStream> out;
    EXPECT_TRUE(tarnStream::Veriyi_Kompres_Yap(&in, out));
    TBytes b = out->Bytes();
    return tarnBytes::Sifrele(b);
}

// One field of the payload: six hex digits of length, then the text's ANSI bytes.
QByteArray F(const QString& S)
{
    return TPrinterCompiler::TextField(S);
}

// Numbers are stored as decimal text in the same kind of field: F(96) has the text "96" of length
// 2 and gives "00000296".
QByteArray F(int64_t N)
{
    return F(QString::number(N));
}

class LayoutFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At 96 pixels an inch a pixel size is simply divided by 96, which is where the fractions
        // such as 718 / 96.0 in the tests come from.
        TDeviceResolution::Screen() = {96, 96, 0, 0};
        // The setter hands back the separator that was in force, and TearDown restores it, so a
        // test may switch it freely without affecting later ones.
        FSeparator = tarnMath::SetOndalik_Ayiraci(QLatin1Char('.'));
    }
    void TearDown() override { tarnMath::SetOndalik_Ayiraci(FSeparator); }
    QString Path(const char* Name = "Reports.rpt") const { return Dir.filePath(QLatin1String(Name)); }
    // Uses a new form on each call, so changes made to its elements while compiling can't reach a
    // second compile.
    void Compile(const QString& File)
    {
        TFormRaporTasarim form;
        TPrinterReportCompiler().Compile(File, form);
    }

    TDeviceResolution::TKeep Keep;
    QTemporaryDir Dir;
    QChar FSeparator;
};

TEST_F(LayoutFile, TextFieldsAreLengthAndAnsiBytes)
{
    EXPECT_EQ(F(QStringLiteral("abc")), QByteArray("000003abc"));
    EXPECT_EQ(F(QString()), QByteArray("000000"));
    // The length counts ANSI bytes, not UTF-8 ones: "ş" is the single byte FE in the Turkish code
    // page, so the field has length 3 and not 4.
    EXPECT_EQ(F(QStringLiteral("Boş")), QByteArray("000003Bo\xFE"));
    // The length is hexadecimal: 300 is 0x12C, padded to six digits.
    EXPECT_EQ(F(QString(300, QLatin1Char('x'))).left(6), QByteArray("00012C"));
    EXPECT_EQ(TPrinterCompiler::FloatText(0), QStringLiteral("0"));
    tarnMath::SetOndalik_Ayiraci(QLatin1Char(','));
    // 718 / 96 is 7.4791666..., written with 15 significant digits and the separator in force at
    // that moment.
    EXPECT_EQ(TPrinterCompiler::FloatText(718 / 96.0), QStringLiteral("7,47916666666667"));
}

TEST_F(LayoutFile, PayloadBeginsWithTheHeaderAndTheFirstBand)
{
    Compile(Path());
    const QByteArray payload = Unpack(ReadFile(Path()));
    // The header is four fields: a fixed signature, a second one that tells the version, the
    // pixels per inch and the decimal separator. The reader needs the separator before it can read
    // any size.
    const QByteArray header = F(QStringLiteral("D1579313935AD35602915613DE9317")) + F(QStringLiteral("438E038E07"))
                              + F(96) + F(QStringLiteral("."));
    ASSERT_TRUE(payload.startsWith(header));
    // A band record starts with its name and its index, here 0 for the first band.
    QByteArray band = F(QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu")) + F(0);
    for (int i = 0; i < 5; ++i)
        band += F(0);  // focus hidden, no sides
    // The focus pen's colour, style and width, then the two corner values, both 16.
    band += F(0) + F(psSolid) + F(1) + F(16) + F(16);
    // Width 718 / 96 and height 97 / 96 in inches, then the number of elements that follow, 2. The
    // reader depends on that count to know where the next band starts.
    band += F(QStringLiteral("7.47916666666667")) + F(QStringLiteral("1.01041666666667")) + F(2);
    EXPECT_TRUE(band.startsWith("00002D"));
    EXPECT_EQ(payload.mid(header.size(), band.size()), band);
    // the first element: a text element named Başlık with its caption
    const QByteArray element = F(ctLabel) + F(QStringLiteral("AYRINTILI PERSONEL GEÇİŞ RAPORU"))
                               + F(QStringLiteral("Başlık")) + F(locMemory) + F(itaCenter);
    EXPECT_EQ(payload.mid(header.size() + band.size(), element.size()), element);
}

TEST_F(LayoutFile, CompileThenLoadGivesTheEightModelLines)
{
    Compile(Path());
    TPrinterDeCompiler reader(Path());
    EXPECT_EQ(reader.FileVersion(), 104);
    TModelLines models;
    int ppi = 0;
    reader.LoadModels(models, ppi);
    EXPECT_EQ(ppi, 96);
    ASSERT_EQ(models.Count(), 8);
    // Elements expected in each band, in file order; bands without any must still give a model
    // line.
    const int counts[] = {2, 0, 0, 0, 1, 0, 1, 8};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(models.Get_ModelLine(i)->Index, i);
        EXPECT_EQ(int(models.Get_ModelLine(i)->Controls.size()), counts[i]) << i;
        // Sizes pass through text of 15 digits, so the last bits of the double can differ; hence a
        // tolerance and not equality.
        EXPECT_NEAR(models.Get_ModelLine(i)->Size.Width, 718 / 96.0, 1e-12);
    }
    // The name is given in lower case and without Turkish letters, yet it must find the band
    // written as "Rapor_Başlığı_...": the lookup ignores both differences.
    const TReportModelLine* title = models.Get_ModelLineName(QStringLiteral("rapor_basligi_ayrintili_personel_gecis_raporu"));
    ASSERT_EQ(title, models.Get_ModelLine(0));
    EXPECT_NEAR(title->Size.Height, 97 / 96.0, 1e-12);
    EXPECT_EQ(title->BandFocus.FocusCorner, QPoint(16, 16));

    const PPrinterControl date = models.Get_Control(0, QStringLiteral("tarih"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->CtrlType, ctLabel);
    EXPECT_EQ(date->Data, QStringLiteral("Rapor Tarihi: 00.00.0000  ~  00.00.0000"));
    const auto& p = *date->Properties;
    EXPECT_EQ(p.Alignment, itaRightCenter);
    EXPECT_TRUE(p.Transparent);
    EXPECT_EQ(p.Brush.Style, bsClear);
    EXPECT_EQ(p.Color, clWindow);
    EXPECT_EQ(p.Font.Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(p.Font.Font.Size, 8);
    EXPECT_EQ(p.Font.Font.Charset, TURKISH_CHARSET);
    EXPECT_FALSE(p.OrderTextSpread);
    EXPECT_GT(p.Font.TextHeight, 0);
    EXPECT_NEAR(p.Size.Left, 462 / 96.0, 1e-12);
    EXPECT_NEAR(p.Size.Width, 254 / 96.0, 1e-12);
    EXPECT_NEAR(p.Size.Bottom, 92 / 96.0, 1e-12);

    const PPrinterControl group = models.Get_Control(4, QStringLiteral("Organizasyon"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Properties->Font.Font.Style, fsBold);
    EXPECT_EQ(group->Properties->Font.Font.Color, 0x3F3F3Fu);
    EXPECT_EQ(group->Properties->Pen.Color, clSilver);
    EXPECT_EQ(group->Properties->Pen.Style, psSolid);
    EXPECT_EQ(group->Properties->FocusPenStyle, psSolid);
    const auto& heads = models.Get_ModelLine(7)->Controls;
    EXPECT_EQ(heads[1].Name, QStringLiteral("In_Caption"));
    EXPECT_EQ(heads[7].Name, QStringLiteral("Başlık_Süre"));
    EXPECT_EQ(heads[7].Properties->Color, 0xE1ECEEu);
    EXPECT_EQ(heads[7].Properties->Pen.Style, psClear);

    // nothing is left to read
    reader.LoadModels(models, ppi);
    // The reader keeps its place in the payload, so a second load finds no more bands. The list it
    // is given is emptied, not added to.
    EXPECT_EQ(models.Count(), 0);
}

TEST_F(LayoutFile, ShapesInvisibleElementsAndEmptyBands)
{
    TRptForm form;
    auto* page = form.Create<TRptReport>(&form, QStringLiteral("RptReport1"));
    auto* band = form.Create<TRptBand>(page, QStringLiteral("RptBand1"));
    band->SetBounds(0, 0, 200, 40);
    auto* empty = form.Create<TRptBand>(page, QStringLiteral("RptBand2"));
    empty->SetBounds(0, 40, 200, 30);
    // The report name replaces the component name in the file; the round rectangle below has none
    // set and is stored under its component name.
    empty->SetNameRpt(QStringLiteral("Boş"));
    empty->BandFocus().SetFocusVisible(true);
    empty->BandFocus().BandDraw().SetBottom(true);
    empty->BandFocus().SetFocusPen({clRed, psDot, 2, pmCopy});
    auto* line = form.Create<TRptVertLine>(band, QStringLiteral("RptVertLine1"));
    // Drawn 3 px wide on the form, but a vertical line has no width in the layout: left and right
    // both end up at 50 / 96.
    line->SetBounds(50, 2, 3, 30);
    auto* round = form.Create<TRptRoundRectangle>(band, QStringLiteral("RptRoundRectangle1"));
    round->SetBounds(60, 2, 40, 30);
    round->Corner().SetX(8);
    round->SetBrush({clYellow, bsSolid});
    auto* cross = form.Create<TRptDiagonal>(band, QStringLiteral("RptDiagonal1"));
    cross->SetAlignment(alDiagonalCross);
    auto* hidden = form.Create<TRptLabel>(band, QStringLiteral("RptLabel1"));
    // An invisible element isn't written, which is why the first band is expected to hold three
    // elements and not four.
    hidden->Set_Visible(false);
    // Only elements placed on a band are written. This label sits on the page and the next
    // rectangle on the form itself, and neither may appear in the file.
    form.Create<TRptLabel>(page, QStringLiteral("Outside"));
    form.Create<TRptRectangle>(&form, QStringLiteral("Loose"));
    form.Loaded();

    TPrinterReportCompiler().Compile(Path(), form);
    // Compiling changes the form's own element too: the line's right edge is moved onto its left
    // one.
    EXPECT_DOUBLE_EQ(line->Size().Right, line->Size().Left);
    TModelLines models;
    int ppi = 0;
    TPrinterDeCompiler(Path()).LoadModels(models, ppi);
    ASSERT_EQ(models.Count(), 2);
    const auto& c = models.Get_ModelLine(0)->Controls;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].CtrlType, ctVertLine);
    EXPECT_DOUBLE_EQ(c[0].Properties->Size.Right, 50 / 96.0);
    EXPECT_EQ(c[1].CtrlType, ctRoundRectangle);
    EXPECT_EQ(c[1].Name, QStringLiteral("RptRoundRectangle1"));
    EXPECT_EQ(c[1].Properties->Corner.X, 8);
    EXPECT_EQ(c[1].Properties->Brush.Color, clYellow);
    EXPECT_EQ(c[2].CtrlType, ctDiagonal);
    EXPECT_EQ(c[2].Properties->Diagonal, dDiagonalCross);
    const TReportModelLine* second = models.Get_ModelLine(1);
    EXPECT_EQ(second->Name, QStringLiteral("Boş"));
    EXPECT_TRUE(second->Controls.empty());
    EXPECT_TRUE(second->BandFocus.FocusVisible);
    EXPECT_TRUE(second->BandFocus.BandDraw.Bottom);
    EXPECT_FALSE(second->BandFocus.BandDraw.Top);
    EXPECT_EQ(second->BandFocus.FocusPenColor, clRed);
    EXPECT_EQ(second->BandFocus.FocusPenStyle, psDot);
    EXPECT_EQ(second->BandFocus.FocusPenWidth, 2);

    // A form without a report or bands still compiles to a readable file, and loading it empties
    // the list left over from the file before.
    TRptForm bare;
    TPrinterReportCompiler().Compile(Path("bare.rpt"), bare);
    TPrinterDeCompiler(Path("bare.rpt")).LoadModels(models, ppi);
    EXPECT_EQ(models.Count(), 0);
}

TEST_F(LayoutFile, CraftedVersion103File)
{
    // The second signature differs from the one the compiler writes and marks version 103.
    // Resolution 120 and separator "," differ from the fixture's 96 and ".", so the values must
    // come from the file.
    QByteArray p = F(QStringLiteral("D1579313935AD35602915613DE9317")) + F(QStringLiteral("438E038EC3")) + F(120)
                   + F(QStringLiteral(","));
    // The blanks around the name are trimmed on reading; without that, the later record named
    // "Satır" would start a second line.
    p += F(QStringLiteral(" Satır ")) + F(5);
    for (int i = 0; i < 5; ++i)
        p += F(1);
    p += F(255) + F(psDash) + F(3) + F(4) + F(6) + F(QStringLiteral("2,5")) + F(QStringLiteral("0,25")) + F(1);
    // 42 fields: no OrderTextSpread
    p += F(ctTextBox) + F(QStringLiteral("metin")) + F(QStringLiteral("Kutu")) + F(locMemory) + F(itaBottomRight);
    // Brush, shape and font fields in file order. Some values test the reader's tolerance: 0x103
    // has a bit above the low byte, and "a0,3b" has letters around the number.
    p += F(clAqua) + F(bsSolid) + F(clYellow) + F(0) + F(0) + F(dRightDiagonal) + F(psDot)
         + F(QStringLiteral("0,2")) + F(162) + F(clRed) + F(-16) + F(QStringLiteral("Arial")) + F(0) + F(fpFixed)
         + F(12) + F(0x103) + F(45) + F(QStringLiteral("0,1")) + F(QStringLiteral("a0,3b"));
    p += F(clBlue) + F(pmXor) + F(psDashDot) + F(2);
    // Left, top, right, bottom, width and height in inches: 0.5 + 1 gives the right edge 1.5, and
    // 0.25 + 0.5 the bottom 0.75.
    for (const char* v : {"0,5", "0,25", "1,5", "0,75", "1", "0,5"})
        p += F(QLatin1String(v));
    // With "," as the separator, the dot in "1.5" is dropped like any other stray character,
    // leaving 15.
    p += F(1) + F(1) + F(QStringLiteral("0,125")) + F(QStringLiteral("1.5")) + F(1) + F(77) + F(0) + F(1);
    p += F(QStringLiteral("Satır")) + F(6);  // the same band again adds to the first line
    // Ten zeros stand for the visible flag, four sides, three pen values and two corner values.
    for (int i = 0; i < 10; ++i)
        p += F(0);
    p += F(QStringLiteral("3")) + F(QStringLiteral("1")) + F(0);
    WriteFile(Path(), Pack(p));

    TPrinterDeCompiler reader(Path());
    EXPECT_EQ(reader.FileVersion(), 103);
    EXPECT_EQ(reader.Ondalik(), QLatin1Char(','));
    TModelLines models;
    int ppi = 0;
    reader.LoadModels(models, ppi);
    EXPECT_EQ(ppi, 120);
    ASSERT_EQ(models.Count(), 1);
    const TReportModelLine* line = models.Get_ModelLine(0);
    EXPECT_EQ(line->Name, QStringLiteral("Satır"));
    // The repeated record overwrites the line's own values (index 5 becomes 6, width 2.5 becomes
    // 3) but keeps the element already loaded.
    EXPECT_EQ(line->Index, 6);
    EXPECT_DOUBLE_EQ(line->Size.Width, 3);
    EXPECT_FALSE(line->BandFocus.FocusVisible);
    ASSERT_EQ(line->Controls.size(), 1u);
    const TPrinterControl& c = line->Controls[0];
    const auto& q = *c.Properties;
    EXPECT_EQ(c.CtrlType, ctTextBox);
    EXPECT_EQ(c.Data, QStringLiteral("metin"));
    EXPECT_EQ(q.Alignment, itaBottomRight);
    EXPECT_EQ(q.Diagonal, dRightDiagonal);
    EXPECT_DOUBLE_EQ(q.Font.TextHeight, 0.2);
    EXPECT_EQ(q.Font.Font.Style, fsBold | fsItalic);  // low 8 bits of 0x103
    EXPECT_EQ(q.Font.Font.Size, 12);
    EXPECT_EQ(q.Font.Font.Pitch, fpFixed);
    EXPECT_EQ(q.Font.Degree.DirectDegree, 45);
    EXPECT_DOUBLE_EQ(q.Font.Degree.Left, 0.1);
    EXPECT_DOUBLE_EQ(q.Font.Degree.Top, 0.3);  // other characters are dropped
    EXPECT_EQ(q.Pen.Mode, pmXor);
    EXPECT_DOUBLE_EQ(q.Size.Right, 1.5);
    EXPECT_TRUE(q.GridLines);
    EXPECT_TRUE(q.OrderText);
    // The 103 record has no field for this, so the reader supplies true; a current file carries
    // its own value.
    EXPECT_TRUE(q.OrderTextSpread);
    EXPECT_DOUBLE_EQ(q.SpaceBetweenLeft, 0.125);
    EXPECT_DOUBLE_EQ(q.SpaceBetweenLines, 15);  // "1.5" with the file's ","
    EXPECT_TRUE(q.Stretch);
    EXPECT_EQ(q.Tag, 77);
    EXPECT_FALSE(q.Transparent);
    EXPECT_TRUE(q.Visible);
}

TEST_F(LayoutFile, SeparatorOfTheFileHoldsOnEitherSystem)
{
    for (const auto& [written, read] : {std::pair{u',', u'.'}, std::pair{u'.', u','}}) {
        tarnMath::SetOndalik_Ayiraci(QChar(written));
        // Both passes use the same path; removing the file ensures the second pass can't read what
        // the first one wrote.
        QFile::remove(Path());
        Compile(Path());
        // Switched between writing and reading, so the load succeeds only if the reader follows
        // the separator in the header, not the system's.
        tarnMath::SetOndalik_Ayiraci(QChar(read));
        TModelLines models;
        int ppi = 0;
        TPrinterDeCompiler(Path()).LoadModels(models, ppi);
        ASSERT_EQ(models.Count(), 8);
        EXPECT_NEAR(models.Get_ModelLine(0)->Size.Width, 718 / 96.0, 1e-12);
        EXPECT_NEAR(models.Get_Control(7, QStringLiteral("Başlık_Süre"))->Properties->Size.Left, 488 / 96.0, 1e-12);
    }
}

TEST_F(LayoutFile, DamagedFilesRaiseTheMessage)
{
    Compile(Path());
    const TBytes good = ReadFile(Path());
    // Gives the error's message, or an empty text when the file loads. Opening and loading share
    // the try block because damage may show up in either.
    const auto message = [&](const TBytes& Bytes) -> QString {
        WriteFile(Path("bad.rpt"), Bytes);
        try {
            TPrinterDeCompiler reader(Path("bad.rpt"));
            TModelLines models;
            int ppi = 0;
            reader.LoadModels(models, ppi);
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    };
    const QString bad = QStringLiteral("Geçersiz rapor dosyası.!");
    EXPECT_EQ(message(TBytes(good.begin(), good.begin() + long(good.size() / 2))), bad);
    EXPECT_EQ(message(TBytes(good.begin(), good.end() - 1)), bad);
    EXPECT_EQ(message({}), bad);
    // The first signature with its last digit changed from 7 to 8, inside sound outer layers.
    EXPECT_EQ(message(Pack(F(QStringLiteral("D1579313935AD35602915613DE9318")))), bad);
    // Six characters that aren't hex digits stand where the first length is expected.
    EXPECT_EQ(message(Pack("zzzzzz")), bad);
    TBytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x5A;
    // Which check catches a changed byte in the middle depends on where it falls, so any message
    // will do.
    EXPECT_FALSE(message(flipped).isEmpty());

    // cut inside a record after a whole stream: a conversion error
    const QByteArray header = F(QStringLiteral("D1579313935AD35602915613DE9317")) + F(QStringLiteral("438E038E07"))
                              + F(96) + F(QStringLiteral("."));
    // The record stops after the name and an empty index. The outer layers and the header are
    // valid, so the failure comes from turning text into a number and has another exception type.
    EXPECT_THROW(
        {
            WriteFile(Path("cut.rpt"), Pack(header + F(QStringLiteral("Satır")) + F(QString())));
            TModelLines models;
            int ppi = 0;
            TPrinterDeCompiler(Path("cut.rpt")).LoadModels(models, ppi);
        },
        EConvertError);
    EXPECT_THROW(TPrinterDeCompiler(Path("missing.rpt")), EStreamError);
}

TEST_F(LayoutFile, ReaderLeavesNoTemporaryFiles)
{
    Compile(Path());
    // a temporary folder of its own: the shared one changes under parallel tests
    QTemporaryDir temp;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    // Makes sure Qt really follows the variable; otherwise an empty folder below would prove
    // nothing.
    ASSERT_EQ(QDir::tempPath(), QDir::cleanPath(temp.path()));
    TModelLines models;
    int ppi = 0;
    // The reader is a temporary and is destroyed at the end of this statement, so its cleanup has
    // run before the folder is listed.
    TPrinterDeCompiler(Path()).LoadModels(models, ppi);
    const QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // A null value means the variable wasn't set at all, which differs from being set to an empty
    // text.
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(LayoutFile, UnfinishedCompileLeavesNoFile)
{
    {
        // The block ends without a finishing step, so the destructor must discard the output. The
        // form is declared later and destroyed first: its widgets are already gone when that
        // destructor runs.
        TPrinterCompiler compiler(Path());
        TFormRaporTasarim form;
        for (QWidget* c : form.Components())
            compiler.AddControl(c);
    }
    EXPECT_FALSE(QFile::exists(Path()));
    // Hidden files are listed too, so a leftover working file with a dotted name would also be
    // noticed.
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_THROW(TPrinterCompiler(Dir.filePath(QStringLiteral("no/such/folder/Reports.rpt"))), EStreamError);
}

TEST_F(LayoutFile, ScramblerKeepsEveryByteValue)
{
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    TBytes b = all;
    tarnBytes::Sifrele(b);
    // 256 different input bytes must give 256 different output bytes; if two fell together,
    // unscrambling couldn't tell them apart.
    EXPECT_EQ(std::set<uint8_t>(b.begin(), b.end()).size(), 256u);
    EXPECT_NE(b, all);
    tarnBytes::Sifre_Coz(b);
    EXPECT_EQ(b, all);
}

// First use: no layout file in the station folder; the design form compiles it, an existing
// one is left alone, and it reads back into the eight named lines.
TEST_F(LayoutFile, CompiledOnFirstUseFromTheDesignForm)
{
    const QByteArray home = qgetenv("PORTAVO_HOME");
    // Points the station folder at the test's own directory, so the file name asked for below lies
    // there.
    qputenv("PORTAVO_HOME", Dir.path().toUtf8());
    TFormRaporTasarim form;
    auto& compiler = TGlobals::ReportCompiler();
    const auto kept = compiler;
    // The global compiler now refers to the local form, so the kept one has to be put back before
    // the form goes out of scope.
    compiler = [&form](const QString& File) { TPrinterReportCompiler().Compile(File, form); };
    const QString file = TGlobals::ReportsFileName();
    ASSERT_FALSE(QFile::exists(file));
    TGlobals::CompileReportsIfMissing();
    ASSERT_TRUE(QFile::exists(file));
    TBytes marked = ReadFile(file);
    // One extra byte marks the file: had the second call compiled it again, the byte would be
    // gone.
    marked.push_back(1);
    WriteFile(file, marked);
    TGlobals::CompileReportsIfMissing();
    EXPECT_EQ(ReadFile(file), marked);
    // The marker is taken off so that the reader gets exactly the bytes that were compiled.
    marked.pop_back();
    WriteFile(file, marked);
    TModelLines models;
    int ppi = 0;
    TPrinterDeCompiler(file).LoadModels(models, ppi);
    EXPECT_EQ(models.Count(), 8);
    EXPECT_NE(models.Get_ModelLineName(QStringLiteral("Başlık_Personel_Giriş_Çıkış_Raporu")), nullptr);
    compiler = kept;
    if (home.isNull())
        qunsetenv("PORTAVO_HOME");
    else
        qputenv("PORTAVO_HOME", home);
}

} // namespace
