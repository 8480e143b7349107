#pragma once
// The compiled layout file: the bands and elements of the design form as a flat run of
// text fields (6 hex digits of length, then Windows-1254 bytes), deflated as one zlib
// stream at level 9, every byte then passed through the keyless scrambler.
//
// Header: signature, version tag, the compiling screen's pixels per inch, the decimal
// separator of the float fields. Then per band 15 fields and per element 43 (42 in
// version 103, which lacks OrderTextSpread).
#include "core/TWexoMemoryStream.h"
#include "report_engine/TModelLines.h"
#include "report_engine/TRptDesign.h"

#include <QSaveFile>
#include <QString>
#include <memory>
#include <vector>

class TRptBand;
class TPrinterReportControl;

// The bands of a form and the elements filed under each; owns the lists, not the widgets.
class TModels
{
public:
    struct TModelBand {
        TRptBand* Band = nullptr;
        std::vector<TRptWidget*> Controls;
    };
    std::vector<TModelBand> ModelBands;

    bool AddBand(QWidget* Obj);
    // A text element or shape inside a collected band goes to the first such band.
    bool AddControl(QWidget* Obj);
    int BandCount() const { return int(ModelBands.size()); }
    int ControlCount(int BandIndex) const;
};

class TPrinterCompiler
{
public:
    static const QString Signature;
    static const QString Version104;
    static const QString Version103;

    // Opens the file (written only when ToPackage completes) and writes the header.
    explicit TPrinterCompiler(const QString& Compiled_File_Name);
    ~TPrinterCompiler();
    TPrinterCompiler(const TPrinterCompiler&) = delete;
    TPrinterCompiler& operator=(const TPrinterCompiler&) = delete;

    // A band, else an element; anything else is ignored.
    void AddControl(QWidget* Obj);
    // Writes the records, packs, scrambles and puts the file in place.
    void ToPackage();

    // The field form of a text: "abc" is 000003abc.
    static QByteArray TextField(const QString& Value);
    // %.15G with the station's decimal separator.
    static QString FloatText(double Value);

private:
    void WriteTextField(const QString& Value);
    void WriteInteger(int64_t Value);
    void WriteBoolean(bool Value);
    void WriteFloat(double Value);
    void WriteBand(TRptBand* Band, int Index, int ControlCount);
    // Fields 25 to 41 of an element: pen, size, the text-box switches, tag.
    void WritePenAndSize(const TPen& Pen, const TRptSize& Size, int32_t Tag);
    void WriteLabelElement(TRptLabel* Label);
    void WriteShapeElement(TRptCustomDraw* Shape);

    QSaveFile FFile;
    TWexoMemoryStream FStream;
    TModels FModels;
};

// Compiles a design form into a layout file.
class TPrinterReportCompiler
{
public:
    // Bands in component order, then each visible element under its band. No file is
    // left behind when this fails.
    void Compile(const QString& FileName, TRptForm& Source_Form);
};

// Reads a layout file into model lines. Works in memory: the payload is unscrambled and
// inflated at construction; a bad signature or a stream that does not inflate completely
// raises "Geçersiz rapor dosyası.!".
class TPrinterDeCompiler
{
public:
    explicit TPrinterDeCompiler(const QString& Compiled_File_Name);

    // Clears Models, then adds the bands and their elements. Reads from the current
    // position: a second call finds nothing left to read.
    void LoadModels(TModelLines& Models, int& PixelPerInch);
    // Into the control's models, and its PixelPerInch.
    void LoadModels(TPrinterReportControl& Control);

    int FileVersion() const { return FFileVersion; }
    int PixelPerInch() const { return FPixelPerInch; }
    QChar Ondalik() const { return FOndalik; }
    // The unscrambled, inflated payload.
    TBytes Payload() const { return FRptFile->Bytes(); }

    QString ReadTextField();
    int64_t ReadInteger();
    bool ReadBoolean() { return ReadInteger() > 0; }
    double ReadFloat();
    QChar ReadChar();

private:
    void ReadElement(TPrinterControl& Control);

    std::unique_ptr<TWexoMemoryStream> FRptFile;
    QChar FOndalik = QLatin1Char('.');
    int FPixelPerInch = 0;
    int FFileVersion = 0;
};
