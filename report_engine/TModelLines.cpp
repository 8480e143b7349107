/*
 * Stores band templates as named lines of named elements, and works out the page size those lines
 * are laid out on. Names act as keys: adding a name that is already there returns the existing
 * index instead of a second entry. TPageConf turns paper and orientation into length and width in
 * inches and passes the usable width on to the lines. Add_Label_Control fills a temporary element
 * and lets AddControl copy it into a line.
 */
#include "report_engine/TModelLines.h"

#include "core/tarnStr.h"

TModelLines::~TModelLines()
{
    Clear();
}

// Final has to run on each element before the vector drops it, and the destructor relies on this
// method for the same reason.
void TModelLines::Clear()
{
    for (int i = 0; i < FModels.Count(); ++i) {
        auto& controls = FModels[i]->Controls;
        for (auto& c : controls)
            c.Final();
        controls.clear();
    }
    FModels.Clear();
}

// The comparison respects case while Get_ModelLineName does not, so "Title" and "title" become two
// lines and a lookup by name finds the first. A new line starts without a visible frame.
TModelIndex TModelLines::Add(const QString& ModelName)
{
    const QString name = tarnStr::Trim(ModelName);
    for (int i = 0; i < FModels.Count(); ++i)
        if (FModels[i]->Name == name)
            return i;
    TReportModelLine* line = FModels.Add();
    line->Name = name;
    line->Index = FModels.Count() - 1;
    line->BandFocus.FocusPenColor = 0;
    line->BandFocus.FocusPenStyle = psClear;
    line->BandFocus.FocusPenWidth = 1;
    return FModels.Count() - 1;
}

// Appending can move the line's elements in memory, which makes pointers from Get_Control invalid.
TControlIndex TModelLines::AddControl(TModelIndex Index, const TPrinterControl& ModelControl)
{
    if (Index < 0 || Index >= Count())
        return -1;
    auto& controls = FModels[Index]->Controls;
    const QString name = tarnStr::Trim(ModelControl.Name);
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].Name == name)
            return TControlIndex(i);
    controls.emplace_back();
    controls.back().Assign(ModelControl);
    // Set after Assign, which would otherwise leave the untrimmed name in place and defeat the
    // duplicate check above.
    controls.back().Name = name;
    return TControlIndex(controls.size() - 1);
}

TReportModelLine* TModelLines::Get_ModelLine(TModelIndex Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FModels[Index];
}

TReportModelLine* TModelLines::Get_ModelLineName(const QString& ModelName) const
{
    const auto fold = [](const QString& s) { return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Trim(s)); };
    const QString name = fold(ModelName);
    for (int i = 0; i < FModels.Count(); ++i)
        if (fold(FModels[i]->Name) == name)
            return FModels[i];
    return nullptr;
}

// Stored names are trimmed but Control_Name is not, so a name passed with an outer space finds
// nothing.
PPrinterControl TModelLines::Get_Control(TModelIndex Index, const QString& Control_Name) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    const QString name = tarnStr::Kucuk_Harfe_Cevir(Control_Name);
    for (auto& c : FModels[Index]->Controls)
        if (tarnStr::Kucuk_Harfe_Cevir(c.Name) == name)
            return &c;
    return nullptr;
}

namespace {

struct TPaperDimensions {
    TPrinterPaperSize Size;
    double LongMM, ShortMM;
};
constexpr TPaperDimensions ModelPaperTable[] = {
    {ppDefault, 297, 210}, {ppA3, 420, 297}, {ppA4, 297, 210},
    {ppA5, 210, 148},      {ppB4, 354, 250}, {ppB5, 257, 182},
};

} // namespace

TPageConf::TPageConf(TModelLines* Models) : FPRControl(Models)
{
    Apply_Paper();
}

void TPageConf::Apply_Paper()
{
    for (const auto& p : ModelPaperTable)
        if (p.Size == FPaperSize) {
            const TPrinterInch longSide = p.LongMM / 25.4, shortSide = p.ShortMM / 25.4;
            FLength = FOrient == orVertical ? longSide : shortSide;
            FWidth = FOrient == orVertical ? shortSide : longSide;
            return;
        }
}

// The model lines are not touched here; they keep their width until Apply_Width_To_Models runs.
void TPageConf::Set_PaperSize(TPrinterPaperSize Value)
{
    FPaperSize = Value;
    Apply_Paper();
}

void TPageConf::Set_Orient(TOrient Value)
{
    if (Value == FOrient)
        return;
    FOrient = Value;
    Apply_Paper();
    Apply_Width_To_Models();
}

// The new length lasts only for a paper size outside the table. On A4 upright, Set_Length(5) ends
// at 11.69 again.
void TPageConf::Set_Length(TPrinterInch Value)
{
    if (Value == FLength)
        return;
    FLength = Value;
    Apply_Paper();
}

void TPageConf::Set_Width(TPrinterInch Value)
{
    if (Value == FWidth)
        return;
    FWidth = Value;
    Apply_Paper();
    Apply_Width_To_Models();
}

void TPageConf::Set_Width_Custom(TPrinterInch Value)
{
    if (Value == FWidth)
        return;
    FWidth = Value;
    Apply_Width_To_Models();
}

void TPageConf::Apply_Width_To_Models()
{
    if (!FPRControl)
        return;
    // A4 upright with the default margins leaves 8.27 - 0.78 = 7.49 inches. Changing a margin does
    // not start this calculation, so the caller has to.
    const TPrinterInch usable = FWidth - (FMargins.Left + FMargins.Right);
    for (int i = 0; i < FPRControl->Count(); ++i)
        FPRControl->Get_ModelLine(i)->Size.Width = usable;
}

TControlIndex Add_Label_Control(TModelLines& Models, TModelIndex ModelLine, int Left, int Top, int Width, int Height,
                                const QString& Text, TQenAlignment Alignment, TColor BrushColor, TColor FontColor,
                                int FontSize, TFontStyles FontStyle, const QString& FontName)
{
    const TReportModelLine* line = Models.Get_ModelLine(ModelLine);
    if (!line)
        return -1;
    TPrinterControl c;
    c.Init();
    c.CtrlType = ctLabel;
    // The count covers elements of every type: in a line that holds two, the new label is
    // "ctLabel3".
    c.Name = QStringLiteral("ctLabel") + QString::number(line->Controls.size() + 1);
    c.Data = Text;
    auto& p = *c.Properties;
    p.Size = Pixel_To_Printer_Size(Left, Top, Width, Height);
    p.Visible = true;
    p.Transparent = false;
    p.Brush = {BrushColor, bsSolid};
    p.Pen = {clSilver, psSolid, 1, pmCopy};
    p.FocusPenStyle = psSolid;
    p.Set_Font(FontName, FontSize, FontColor, FontStyle);
    p.Alignment = Alignment;
    const TControlIndex result = Models.AddControl(ModelLine, c);
    // The line holds its own copy by now, so the temporary element has to be finalised here.
    c.Final();
    return result;
}

TControlIndex Add_Label_Control(TModelLines& Models, TModelIndex ModelLine, int Left, int Top, int Width, int Height,
                                const QString& Text, TQenAlignment Alignment, TColor BrushColor, const TFont& Font)
{
    return Add_Label_Control(Models, ModelLine, Left, Top, Width, Height, Text, Alignment, BrushColor, Font.Color,
                             Font.Size, Font.Style, Font.Name);
}
