/*
 * Writes the bands and elements of a report form to a compact layout file and reads such a file
 * back into model lines. Each value is a text field with its length in front, and nothing in the
 * file names the fields, so the order of the writes must match the order of the reads exactly. The
 * writer puts a header into a memory stream, collects bands and elements, and in ToPackage adds
 * their records, compresses, scrambles and commits. The reader undoes these steps in reverse: its
 * constructor unpacks and checks the header, and LoadModels consumes the records.
 */
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"

#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/TWexoFileStream.h"
#include "core/tarnBytes.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnStream.h"
#include "report_engine/TRptReport.h"

namespace {

// The largest length that fits the six hexadecimal digits in front of a field.
constexpr int64_t MaxFieldLength = 0xFFFFFF;

QString BadFileMessage()
{
    return QStringLiteral("Geçersiz rapor dosyası.!");
}

EConvertError NotAnInteger(const QString& Text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
}

// Colours and other 32-bit values are stored as the signed numbers the format keeps.
int64_t Signed32(uint32_t Value)
{
    // For example 0xFF000005 is stored as -16777211, and the reader's cast to TColor turns it
    // back.
    return int32_t(Value);
}

// A new element type needs more than an entry here. ToPackage treats whatever is not a label as a
// TRptCustomDraw, and writes a shape it does not recognise as a vertical line.
bool IsElement(QWidget* Obj)
{
    return dynamic_cast<TRptLabel*>(Obj) || dynamic_cast<TRptRectangle*>(Obj)
           || dynamic_cast<TRptRoundRectangle*>(Obj) || dynamic_cast<TRptVertLine*>(Obj)
           || dynamic_cast<TRptDiagonal*>(Obj);
}

} // namespace

const QString TPrinterCompiler::Signature = QStringLiteral("D1579313935AD35602915613DE9317");
const QString TPrinterCompiler::Version104 = QStringLiteral("438E038E07");
// Accepted by the reader only; the writer puts Version104 into its files.
const QString TPrinterCompiler::Version103 = QStringLiteral("438E038EC3");

// ---- collection

bool TModels::AddBand(QWidget* Obj)
{
    auto* band = dynamic_cast<TRptBand*>(Obj);
    if (!band)
        return false;
    ModelBands.push_back({band, {}});
    return true;
}

// Files the element under the first collected band that contains it, directly or through other
// widgets. Bands must therefore be collected first, and an element outside them is left out.
bool TModels::AddControl(QWidget* Obj)
{
    if (!IsElement(Obj))
        return false;
    for (auto& mb : ModelBands)
        if (mb.Band->isAncestorOf(Obj)) {
            mb.Controls.push_back(static_cast<TRptWidget*>(Obj));
            return true;
        }
    return false;
}

int TModels::ControlCount(int BandIndex) const
{
    if (BandIndex < 0 || BandIndex >= BandCount())
        return 0;
    return int(ModelBands[size_t(BandIndex)].Controls.size());
}

// ---- writer

TPrinterCompiler::TPrinterCompiler(const QString& Compiled_File_Name) : FFile(Compiled_File_Name)
{
    if (!FFile.open(QIODevice::WriteOnly))
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(Compiled_File_Name, FFile.errorString()));
    // These four fields form the header, which the reader's constructor takes in this same order.
    // They go to the memory stream; the file itself receives nothing until ToPackage.
    WriteTextField(Signature);
    WriteTextField(Version104);
    WriteInteger(TDeviceResolution::Screen().DpiX);
    WriteTextField(QString(tarnMath::Ondalik_Ayiraci()));
}

TPrinterCompiler::~TPrinterCompiler()
{
    // an unfinished file is never put in place
    if (FFile.isOpen())
        FFile.cancelWriting();
}

// Widgets that are neither bands nor elements are ignored without an error.
void TPrinterCompiler::AddControl(QWidget* Obj)
{
    if (!FModels.AddBand(Obj))
        FModels.AddControl(Obj);
}

// The length counts encoded bytes, not characters, and is written as six upper-case hexadecimal
// digits: "Tarih" becomes "000005Tarih" and an empty text "000000".
QByteArray TPrinterCompiler::TextField(const QString& Value)
{
    const QByteArray bytes = Ansi::EncodeQ(Value);
    if (bytes.size() > MaxFieldLength)
        throw EStreamError(QStringLiteral("Report field too long (%1 bytes)").arg(bytes.size()));
    return QStringLiteral("%1").arg(bytes.size(), 6, 16, QLatin1Char('0')).toUpper().toLatin1() + bytes;
}

QString TPrinterCompiler::FloatText(double Value)
{
    // asprintf writes a point whatever the locale. It is replaced by the separator announced in
    // the header, so 0.39 may be stored as "0,39" and still be read correctly on a machine with
    // other settings.
    return QString::asprintf("%.15G", Value).replace(QLatin1Char('.'), tarnMath::Ondalik_Ayiraci());
}

void TPrinterCompiler::WriteTextField(const QString& Value)
{
    FStream.write(TextField(Value));
}

void TPrinterCompiler::WriteInteger(int64_t Value)
{
    WriteTextField(QString::number(Value));
}

void TPrinterCompiler::WriteBoolean(bool Value)
{
    WriteTextField(Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TPrinterCompiler::WriteFloat(double Value)
{
    WriteTextField(FloatText(Value));
}

// Writes the fixed part of a band's record, which LoadModels reads field by field. ControlCount
// comes last and tells the reader how many elements follow, so it must equal the number ToPackage
// then writes.
void TPrinterCompiler::WriteBand(TRptBand* Band, int Index, int ControlCount)
{
    const TBandFocus& f = Band->BandFocus();
    WriteTextField(tarnStr::Trim(Band->NameRpt()));
    WriteInteger(Index);
    WriteBoolean(f.FocusVisible());
    WriteBoolean(f.BandDraw().Left());
    WriteBoolean(f.BandDraw().Top());
    WriteBoolean(f.BandDraw().Right());
    WriteBoolean(f.BandDraw().Bottom());
    WriteInteger(Signed32(f.FocusPen().Color));
    WriteInteger(f.FocusPen().Style);
    WriteInteger(f.FocusPen().Width);
    WriteInteger(f.FocusCorner().X());
    WriteInteger(f.FocusCorner().Y());
    // The width is stored one pixel short of the widget's, the height in full.
    WriteFloat(Pixel_To_Inch(Band->width() - 1, orHorizontal, dvScreen));
    WriteFloat(Pixel_To_Inch(Band->height(), orVertical, dvScreen));
    WriteInteger(ControlCount);
}

// Writes the part of the record that labels and shapes share. The constant values hold places that
// ReadElement expects; leaving one out would shift each field after it. The callers still have to
// add the transparent and visible flags.
void TPrinterCompiler::WritePenAndSize(const TPen& Pen, const TRptSize& Size, int32_t Tag)
{
    WriteInteger(Signed32(Pen.Color));
    WriteInteger(Pen.Mode);
    WriteInteger(Pen.Style);
    WriteInteger(Pen.Width);
    for (double v : {Size.Left, Size.Top, Size.Right, Size.Bottom, Size.Width, Size.Height})
        WriteFloat(v);
    WriteBoolean(false);  // GridLines
    WriteBoolean(false);  // OrderText
    WriteBoolean(false);  // OrderTextSpread
    WriteFloat(0);        // SpaceBetweenLeft
    WriteFloat(0);        // SpaceBetweenLines
    WriteBoolean(false);  // Stretch
    WriteInteger(Tag);
}

// Writes the element type itself, unlike WriteShapeElement, for which ToPackage writes the type
// beforehand.
void TPrinterCompiler::WriteLabelElement(TRptLabel* Label)
{
    const TFont& font = Label->Font();
    const TRptSize& s = Label->Size();
    WriteInteger(ctLabel);
    WriteTextField(Label->Caption());
    WriteTextField(tarnStr::Trim(Label->NameRpt()));
    WriteInteger(locMemory);
    WriteInteger(Label->Alignment());
    WriteInteger(Signed32(Label->Color()));
    WriteInteger(Label->Transparent() ? bsClear : bsSolid);
    // The colour is written twice because the reader fills both the brush colour and the element's
    // own colour.
    WriteInteger(Signed32(Label->Color()));
    // A label has no corners or diagonal, so these three places hold zeros.
    WriteInteger(0);
    WriteInteger(0);
    WriteInteger(0);
    WriteInteger(Label->FocusPenStyle());
    // The text height is measured on letters with marks above and strokes below the line, so that
    // it covers the tall and deep Turkish letters in the label's font.
    WriteFloat(Pixel_To_Inch(TDeviceResolution::Screen_Text_Height(font, QStringLiteral("Ğğç")), orVertical, dvScreen));
    WriteInteger(font.Charset);
    WriteInteger(Signed32(font.Color));
    WriteInteger(font.Height());
    WriteTextField(font.Name);
    WriteInteger(0);
    WriteInteger(font.Pitch);
    WriteInteger(font.Size);
    WriteInteger(font.Style);
    WriteInteger(Label->Degree().DirectDegree());
    WriteFloat(Pixel_To_Inch(Label->Degree().Left(), orHorizontal, dvScreen));
    WriteFloat(Pixel_To_Inch(Label->Degree().Top(), orVertical, dvScreen));
    WritePenAndSize(Label->FocusPen(), s, Label->Tag());
    WriteBoolean(Label->Transparent());
    WriteBoolean(Label->Visible());
}

// Fills the same layout as a label so that ReadElement needs no separate path. Caption and font
// places get empty or neutral values, and corner and diagonal are real only for the shape that has
// them.
void TPrinterCompiler::WriteShapeElement(TRptCustomDraw* Shape)
{
    const TRptSize& s = Shape->Size();
    const auto* round = dynamic_cast<TRptRoundRectangle*>(Shape);
    const auto* diagonal = dynamic_cast<TRptDiagonal*>(Shape);
    WriteTextField(QString());
    WriteTextField(tarnStr::Trim(Shape->NameRpt()));
    WriteInteger(locMemory);
    WriteInteger(0);
    WriteInteger(Signed32(Shape->Brush().Color));
    WriteInteger(Shape->Brush().Style);
    WriteInteger(Signed32(clWhite));
    WriteInteger(round ? round->Corner().X() : 0);
    WriteInteger(round ? round->Corner().Y() : 0);
    WriteInteger(diagonal ? diagonal->Alignment() : 0);
    WriteInteger(Shape->FocusPenStyle());
    WriteFloat(0);
    WriteInteger(0);
    WriteInteger(Signed32(clWhite));
    WriteInteger(0);
    WriteTextField(QString());
    WriteInteger(0);
    WriteInteger(0);
    WriteInteger(0);
    WriteInteger(0);
    WriteInteger(0);
    WriteFloat(0);
    WriteFloat(0);
    WritePenAndSize(Shape->Pen(), s, Shape->Tag());
    WriteBoolean(false);
    WriteBoolean(Shape->Visible());
}

// Each band's record is followed directly by the records of its elements, in the order they were
// collected. Nothing reaches the disk until all of them are written, compressed and scrambled.
void TPrinterCompiler::ToPackage()
{
    for (int i = 0; i < FModels.BandCount(); ++i) {
        const auto& mb = FModels.ModelBands[size_t(i)];
        // The name is the key on loading, so a blank one is replaced by the widget's own name.
        // This changes the form's widget, not just the file.
        if (tarnStr::Trim(mb.Band->NameRpt()).isEmpty())
            mb.Band->SetNameRpt(mb.Band->Name());
        WriteBand(mb.Band, i, FModels.ControlCount(i));
        for (TRptWidget* c : mb.Controls) {
            if (auto* label = dynamic_cast<TRptLabel*>(c)) {
                if (tarnStr::Trim(label->NameRpt()).isEmpty())
                    label->SetNameRpt(label->Name());
                WriteLabelElement(label);
                continue;
            }
            auto* shape = static_cast<TRptCustomDraw*>(c);
            if (tarnStr::Trim(shape->NameRpt()).isEmpty())
                shape->SetNameRpt(shape->Name());
            if (dynamic_cast<TRptRectangle*>(shape)) {
                WriteInteger(ctRectangle);
            } else if (dynamic_cast<TRptRoundRectangle*>(shape)) {
                WriteInteger(ctRoundRectangle);
            } else if (dynamic_cast<TRptDiagonal*>(shape)) {
                WriteInteger(ctDiagonal);
            } else {
                // A vertical line has one horizontal position, so its right edge is set to the
                // left one before the size is written. This too changes the widget.
                shape->Size().Right = shape->Size().Left;
                WriteInteger(ctVertLine);
            }
            WriteShapeElement(shape);
        }
    }
    // Back to the start, so that the compression covers the stream from the header on.
    FStream.seek(0);
    std::unique_ptr<TWexoMemoryStream> packed;
    if (!tarnStream::Veriyi_Kompres_Yap(&FStream, packed))
        throw EStreamError(QStringLiteral("Cannot compress the report layout"));
    TBytes bytes = packed->Bytes();
    // Scrambling comes after compression; the reader has to unscramble first and inflate second.
    tarnBytes::Sifrele(bytes);
    const auto size = qint64(bytes.size());
    // A short write or a failed commit is reported as an error. On success commit puts the
    // finished file in place.
    if (FFile.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !FFile.commit())
        throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
}

void TPrinterReportCompiler::Compile(const QString& FileName, TRptForm& Source_Form)
{
    TPrinterCompiler compiler(FileName);
    // Two passes over the components: the bands first, because an element can only be filed under
    // a band already collected, and then everything else.
    const auto components = Source_Form.Components();
    for (QWidget* c : components)
        if (dynamic_cast<TRptBand*>(c))
            compiler.AddControl(c);
    for (QWidget* c : components) {
        if (dynamic_cast<TRptBand*>(c))
            continue;
        // Hidden elements do not go into the layout, while a hidden band was already taken by the
        // first pass.
        if (auto* w = dynamic_cast<TRptWidget*>(c); w && !w->Visible())
            continue;
        compiler.AddControl(c);
    }
    compiler.ToPackage();
}

// ---- reader

TPrinterDeCompiler::TPrinterDeCompiler(const QString& Compiled_File_Name)
{
    TBytes bytes;
    {
        // The inner block closes the file as soon as its bytes are read.
        TWexoFileStream file(Compiled_File_Name, QIODevice::ReadOnly);
        bytes = tarnBytes::GetBytes(file, file.size());
    }
    tarnBytes::Sifre_Coz(bytes);
    TWexoMemoryStream scrambled(bytes);
    // A stream that does not inflate to its end is a damaged file, not a shorter layout.
    if (!tarnStream::Kompres_Veriyi_Ac(&scrambled, FRptFile))
        throw Exception(BadFileMessage());
    QString signature;
    // A damaged length in the first field would surface as a conversion error, so it is turned
    // into the same message as a wrong signature. Errors in later fields keep their own type.
    try {
        signature = ReadTextField();
    } catch (const EConvertError&) {
        throw Exception(BadFileMessage());
    }
    if (Ansi::EncodeQ(signature) != TPrinterCompiler::Signature.toLatin1())
        throw Exception(BadFileMessage());
    const QString version = ReadTextField();
    // An unknown version becomes 0 and is read like 103, without the field that 104 added.
    FFileVersion = version == TPrinterCompiler::Version103 ? 103 : version == TPrinterCompiler::Version104 ? 104 : 0;
    FPixelPerInch = int(ReadInteger());
    // Has to be known before the first ReadFloat, which parses with the file's own decimal
    // separator.
    FOndalik = ReadChar();
}

// The reverse of TextField: "00000A" announces ten bytes. Either case is accepted for the digits.
// A short or unreadable length, or a value cut off by the end of the stream, raises EConvertError.
QString TPrinterDeCompiler::ReadTextField()
{
    const QByteArray head = FRptFile->read(6);
    bool ok = head.size() == 6;
    qint64 n = 0;
    for (char c : head) {
        const int d = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0) {
            ok = false;
            break;
        }
        n = n * 16 + d;
    }
    if (!ok)
        throw NotAnInteger(QStringLiteral("$") + QString::fromLatin1(head));
    const QByteArray value = FRptFile->read(n);
    // a field cut short is a damaged record, as an unreadable number is
    if (value.size() != n)
        throw NotAnInteger(QString());
    return Ansi::Decode(value);
}

int64_t TPrinterDeCompiler::ReadInteger()
{
    const QString text = ReadTextField();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        throw NotAnInteger(text);
    return v;
}

double TPrinterDeCompiler::ReadFloat()
{
    return tarnMath::Gercek_Sayiya_Cevir(ReadTextField(), FOndalik, QLatin1Char(' '));
}

// An empty field gives a space, so the caller gets a character in any case.
QChar TPrinterDeCompiler::ReadChar()
{
    const QString text = ReadTextField();
    return text.isEmpty() ? QLatin1Char(' ') : text[0];
}

// Takes the fields in exactly the order that WriteLabelElement and WriteShapeElement write them,
// starting with the type. A field added on one side must be added at the same place on the other.
void TPrinterDeCompiler::ReadElement(TPrinterControl& Control)
{
    TPrinterControlProperties& p = *Control.Properties;
    Control.CtrlType = TControlType(ReadInteger());
    Control.Data = ReadTextField();
    Control.Name = ReadTextField();
    Control.Location = TRptLocation(ReadInteger());
    p.Alignment = TQenAlignment(ReadInteger());
    p.Brush.Color = TColor(ReadInteger());
    p.Brush.Style = TBrushStyle(ReadInteger());
    p.Color = TColor(ReadInteger());
    p.Corner.X = TPrinterCorner(ReadInteger());
    p.Corner.Y = TPrinterCorner(ReadInteger());
    p.Diagonal = TDiagonal(ReadInteger());
    p.FocusPenStyle = TPenStyle(ReadInteger());
    p.Font.TextHeight = ReadFloat();
    TFont& f = p.Font.Font;
    f.Charset = int(ReadInteger());
    f.Color = TColor(ReadInteger());
    f.SetHeight(int(ReadInteger()));
    f.Name = ReadTextField();
    // The value is dropped, but the field must be read to stay in step with the writer.
    ReadInteger();  // spare
    f.Pitch = TFontPitch(ReadInteger());
    f.Size = int(ReadInteger());
    f.Style = TFontStyles(ReadInteger() & 0xFF);
    p.Font.Degree.DirectDegree = TPrinterDegree(ReadInteger());
    p.Font.Degree.Left = ReadFloat();
    p.Font.Degree.Top = ReadFloat();
    p.Pen.Color = TColor(ReadInteger());
    p.Pen.Mode = TPenMode(ReadInteger());
    p.Pen.Style = TPenStyle(ReadInteger());
    p.Pen.Width = int(ReadInteger());
    p.Size.Left = ReadFloat();
    p.Size.Top = ReadFloat();
    p.Size.Right = ReadFloat();
    p.Size.Bottom = ReadFloat();
    p.Size.Width = ReadFloat();
    p.Size.Height = ReadFloat();
    p.GridLines = ReadBoolean();
    p.OrderText = ReadBoolean();
    // Files of version 103 have no such field, so the value is assumed to be true. Reading it
    // regardless would take the next field by mistake and shift the rest.
    p.OrderTextSpread = FFileVersion == 104 ? ReadBoolean() : true;
    p.SpaceBetweenLeft = ReadFloat();
    p.SpaceBetweenLines = ReadFloat();
    p.Stretch = ReadBoolean();
    p.Tag = int32_t(ReadInteger());
    p.Transparent = ReadBoolean();
    p.Visible = ReadBoolean();
}

// Replaces the contents of Models with the records that follow the header. The stream is left at
// its end, so a second call on the same object would clear Models and add nothing.
void TPrinterDeCompiler::LoadModels(TModelLines& Models, int& PixelPerInch)
{
    PixelPerInch = FPixelPerInch;
    Models.Clear();
    TPrinterControl scratch;
    scratch.Init();
    while (FRptFile->pos() < FRptFile->size()) {
        // A band whose name was already read gets the same line again: its settings overwrite the
        // earlier ones and its elements join those present.
        const TModelIndex index = Models.Add(ReadTextField());
        TReportModelLine* line = Models.Get_ModelLine(index);
        TReportBandFocus& f = line->BandFocus;
        // The stored number replaces the position that Add had put there.
        line->Index = int32_t(ReadInteger());
        f.FocusVisible = ReadBoolean();
        f.BandDraw.Left = ReadBoolean();
        f.BandDraw.Top = ReadBoolean();
        f.BandDraw.Right = ReadBoolean();
        f.BandDraw.Bottom = ReadBoolean();
        f.FocusPenColor = TColor(ReadInteger());
        f.FocusPenStyle = TPenStyle(ReadInteger());
        f.FocusPenWidth = int32_t(ReadInteger());
        f.FocusCorner.setX(int(ReadInteger()));
        f.FocusCorner.setY(int(ReadInteger()));
        line->Size.Width = ReadFloat();
        line->Size.Height = ReadFloat();
        const int64_t count = ReadInteger();
        for (int64_t i = 0; i < count; ++i) {
            ReadElement(scratch);
            // The element is copied, so one scratch object serves for the whole file. If the name
            // is already in the line nothing is copied, but the fields have been consumed and the
            // stream stays in step.
            Models.AddControl(index, scratch);
        }
    }
    scratch.Final();
}

void TPrinterDeCompiler::LoadModels(TPrinterReportControl& Control)
{
    int ppi = 0;
    LoadModels(Control.Models, ppi);
    // Set after the models have loaded, so an error on the way leaves the control's old value in
    // place.
    Control.PixelPerInch = ppi;
}
