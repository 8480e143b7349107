/*
 * Turns the bands of a report's model into printed lines, spreads them over pages and lets values
 * be set on the elements of the current line. Add copies a band into a new line, measures it in
 * screen pixels against the room left on the page, and closes and opens pages as needed, asking
 * the report control's handlers at each step. Lines of one band can share a set of looks while
 * each holds its own texts. SetValue finds an element by name on the line that Add or SeekLine
 * made current, and works through a single reusable cursor. Picture texts go to a temporary file,
 * and the element keeps only a reference to them.
 */
#include "report_engine/TPrinterLines.h"

#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/tarnBaseStream.h"
#include "core/tarnStr.h"
#include "report_engine/TPrinterReportControl.h"

#include <QDir>

#include <algorithm>

namespace {

// FindControl passes both the wanted name and the element names through here, so the two sides are
// compared in the same form.
QString Fold(const QString& Name)
{
    return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Trim(Name));
}

} // namespace

// --- the cursor

bool TPrinterReportClassControl::SelectControl(TLineIndex Line_Index, const QString& Control_Name)
{
    // A failed search sets both indexes to -1, so the cursor does not stay on the element found
    // before: getters then give their defaults and setters do nothing.
    FControl_Index = FLines->FindControl(Line_Index, Control_Name);
    FLine_Index = FControl_Index >= 0 ? Line_Index : -1;
    return FControl_Index >= 0;
}

// The cursor remembers indexes, not pointers, and checks them again at each call, so a line or
// element that has since been removed gives null instead of a stale address.
const TReportLine* TPrinterReportClassControl::Line() const
{
    if (!Selected())
        return nullptr;
    const TReportLine* line = std::as_const(*FLines).Get_ReportLine(FLine_Index);
    if (!line || FControl_Index >= int(line->Controls.size()))
        return nullptr;
    return line;
}

const TPrinterControl* TPrinterReportClassControl::Element() const
{
    const TReportLine* line = Line();
    return line ? &line->Controls.Look(size_t(FControl_Index)) : nullptr;
}

// Goes through Edit where the const form uses Look, because the looks may be shared with other
// lines built from the same band.
TPrinterControl* TPrinterReportClassControl::Element()
{
    auto* line = const_cast<TReportLine*>(Line());
    return line ? &line->Controls.Edit(size_t(FControl_Index)) : nullptr;
}

// Texts are held per line, apart from the looks, so changing one does not go through Edit.
QString* TPrinterReportClassControl::Text()
{
    auto* line = const_cast<TReportLine*>(Line());
    return line ? &line->Controls.Data(size_t(FControl_Index)) : nullptr;
}

const TPrinterControlProperties* TPrinterReportClassControl::Props() const
{
    const TPrinterControl* c = Element();
    return c ? c->Properties.get() : nullptr;
}

TPrinterControlProperties* TPrinterReportClassControl::Props()
{
    TPrinterControl* c = Element();
    return c && c->Properties ? c->Properties.operator->() : nullptr;
}

// The getter is const and so picks the const Props(), which reads through Look; only the setter
// takes the editing path. With no element selected the setter drops the value silently.
#define CURSOR_FIELD(Type, Prop, Field, Empty)                                                                   \
    Type TPrinterReportClassControl::Prop() const                                                                \
    {                                                                                                            \
        const auto* p = Props();                                                                                 \
        return p ? p->Field : Empty;                                                                             \
    }                                                                                                            \
    void TPrinterReportClassControl::Set_##Prop(Type Value)                                                      \
    {                                                                                                            \
        if (auto* p = Props())                                                                                   \
            p->Field = Value;                                                                                    \
    }

// The last argument is the getter's answer when nothing is selected: Alignment then reads itaLeft,
// Visible reads false and FocusPenStyle reads psClear.
CURSOR_FIELD(TQenAlignment, Alignment, Alignment, itaLeft)
CURSOR_FIELD(TDiagonal, Diagonal, Diagonal, dLeftDiagonal)
CURSOR_FIELD(TCorner, Corner, Corner, TCorner())
CURSOR_FIELD(bool, Stretch, Stretch, false)
CURSOR_FIELD(bool, GridLines, GridLines, false)
CURSOR_FIELD(bool, OrderText, OrderText, false)
CURSOR_FIELD(bool, OrderTextSpread, OrderTextSpread, false)
CURSOR_FIELD(TPrinterInch, SpaceBetweenLeft, SpaceBetweenLeft, 0)
CURSOR_FIELD(TPrinterInch, SpaceBetweenLines, SpaceBetweenLines, 0)
CURSOR_FIELD(int32_t, Tag, Tag, 0)
CURSOR_FIELD(bool, Transparent, Transparent, false)
CURSOR_FIELD(TPenStyle, FocusPenStyle, FocusPenStyle, psClear)
CURSOR_FIELD(bool, Visible, Visible, false)
#undef CURSOR_FIELD

TPrinterSize TPrinterReportClassControl::Size() const
{
    const auto* p = Props();
    return p ? p->Size : TPrinterSize();
}

void TPrinterReportClassControl::Set_Size(const TPrinterSize& Value)
{
    if (auto* p = Props())
        p->Size = Value;
}

TControlType TPrinterReportClassControl::CtrlType() const
{
    const auto* c = Element();
    return c ? c->CtrlType : ctNone;
}

void TPrinterReportClassControl::Set_CtrlType(TControlType Value)
{
    if (auto* c = Element())
        c->CtrlType = Value;
}

QString TPrinterReportClassControl::Data() const
{
    const TReportLine* line = Line();
    return line ? line->Controls.Data(size_t(FControl_Index)) : QString();
}

void TPrinterReportClassControl::Set_Data(const QString& Value)
{
    // Read through the const overload, so that looking at the type does not take the editing path
    // through shared looks.
    const TPrinterControl* c = std::as_const(*this).Element();
    QString* text = Text();
    if (!c || !text)
        return;
    // A file picture's text is moved to the temporary file and replaced by its reference. The type
    // and location decide this at the moment of the call, so they must be set before the data. An
    // empty value is stored as it is.
    if (c->CtrlType == ctImage && c->Location == locFile && !Value.isEmpty())
        *text = FLines->Store_Picture(Value);
    else
        *text = Value;
}

// Writing through this pointer bypasses Store_Picture, so for a file picture the text put here
// must already be a reference.
QString* TPrinterReportClassControl::DataPtr()
{
    return Text();
}

QString TPrinterReportClassControl::Name() const
{
    const auto* c = Element();
    return c ? c->Name : QString();
}

void TPrinterReportClassControl::Set_Name(const QString& Value)
{
    if (auto* c = Element())
        c->Name = Value;
}

TRptLocation TPrinterReportClassControl::Location() const
{
    const auto* c = Element();
    return c ? c->Location : locMemory;
}

void TPrinterReportClassControl::Set_Location(TRptLocation Value)
{
    if (auto* c = Element())
        c->Location = Value;
}

TBrush* TPrinterReportClassControl::Brush()
{
    auto* p = Props();
    return p ? &p->Brush : nullptr;
}

TColor TPrinterReportClassControl::Color() const
{
    const auto* p = Props();
    return p ? p->Color : clWhite;
}

void TPrinterReportClassControl::Set_Color(TColor Value)
{
    if (auto* p = Props()) {
        p->Color = Value;
        // The brush follows the colour, but not the other way round: a change made through Brush()
        // leaves Color as it was.
        p->Brush.Color = Value;
    }
}

TPrinterFont* TPrinterReportClassControl::Font()
{
    auto* p = Props();
    return p ? &p->Font : nullptr;
}

TPen* TPrinterReportClassControl::Pen()
{
    auto* p = Props();
    return p ? &p->Pen : nullptr;
}

// --- the lines

TPrinterLines::TPrinterLines(TPrinterReportControl* RptControl)
    : RptControl(RptControl), FRptFile(QDir::tempPath() + QStringLiteral("/Rpt_Temp_File_XXXXXX.tmp"))
{
    // An exclusive file of a random name, readable by this user only.
    if (!FRptFile.open())
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2")
                               .arg(FRptFile.fileTemplate(), FRptFile.errorString()));
}

TPrinterLines::~TPrinterLines()
{
    Clear();
}

// Emptying the picture file makes every reference handed out by Store_Picture void, so it has to
// go together with the lines that hold them. A draw position of 0 makes the next Add open a page.
void TPrinterLines::Clear()
{
    FRptFile.resize(0);
    FRptFile.seek(0);
    FLines.clear();
    FBandLooks.clear();
    FPages.clear();
    FPageDrawPos = 0;
}

// Takes back the line Add has just appended, so there must be at least one. Page records and the
// draw position are left to the caller.
void TPrinterLines::Take_Out_Last()
{
    FLines.pop_back();
}

TLineIndex TPrinterLines::Add(const QString& ModelLineName, const QString& Bir_Sayfa_Adi)
{
    TReportModelLine* model = RptControl ? RptControl->Models.Get_ModelLineName(ModelLineName) : nullptr;
    if (!model) {
        // Without this reset, SetValue calls following a failed Add would overwrite the previous
        // line.
        CurrentLineIndex = -1;
        return -1;
    }
    return Add(model, Bir_Sayfa_Adi);
}

// Returns the new line's index, or -1 when a handler cancels, the line is too tall or the report
// stops at a page end. The line is appended before its fit is known, because Assign and the
// handlers need its index; it is taken out again if it does not fit.
TLineIndex TPrinterLines::Add(TReportModelLine* ModelLine, const QString& Bir_Sayfa_Adi)
{
    // Until a line is added, values set by name go nowhere.
    CurrentLineIndex = -1;
    if (!ModelLine || !RptControl)
        return -1;
    const TPageConf& page = RptControl->PageConf();
    const TPrinterPixel usable = Inch_To_Pixel(orVertical, dvScreen, page.Length())
                                 - Inch_To_Pixel(orVertical, dvScreen, page.Margins().Top)
                                 - Inch_To_Pixel(orVertical, dvScreen, page.Margins().Bottom);
    const TPrinterPixel spacing =
        Inch_To_Pixel(orVertical, dvScreen, RptControl->InchOfaPixel() * RptControl->SpaceBetweenLines());

    // A page opened for a line that was then not added is still empty: the next line goes
    // there (a second open page would leave the first one ending nowhere, drawn to the end).
    const bool emptyOpen = !FPages.empty() && FPages.back().LastLine == -1 && FPages.back().FirstLine == Count();
    if (FPageDrawPos == 0 && !emptyOpen) {
        // FirstLine is Count(), the index the coming line will get; a LastLine of -1 marks the
        // page as still open.
        FPages.push_back({Bir_Sayfa_Adi, TLineIndex(Count()), -1, true});
        RptControl->DoStartPage(TPageIndex(FPages.size()) - 1);
    }
    bool cancel = false;
    RptControl->DoAddingLine(cancel);
    if (cancel)
        return -1;

    FLines.emplace_back();
    const TLineIndex index = Count() - 1;
    FLines.back().Size = ModelLine->Size;
    FLines.back().BandFocus = ModelLine->BandFocus;
    Assign(index, ModelLine);

    // Measured on the line, not the model, and after Assign, so a height changed by a handler
    // counts.
    const TPrinterPixel h = Inch_To_Pixel(orVertical, dvScreen, FLines.back().Size.Height);
    // A line taller than the whole usable height fits no page. Without this exit the retry below
    // could open page after page without end.
    if (h > usable) {
        Take_Out_Last();
        return -1;
    }
    // The spacing after a line counts towards the fit. With 1000 usable pixels, spacing 10 and 930
    // already used, a line of 70 gives 1010 and moves to the next page. On an empty page a line of
    // 995 gives 1005, is cut to 1000 and stays.
    TPrinterPixel p = FPageDrawPos + h + spacing;
    if (p > usable && FPageDrawPos == 0)
        p = usable;  // fits an empty page only without the spacing: it goes there without it
    if (p > usable) {
        // Taken out before the page is closed, so Count() - 1 is the last line that really belongs
        // to the page, and the end-of-page handler does not see the extra one.
        Take_Out_Last();
        bool endCancel = false, again = true;
        const TPageIndex current = TPageIndex(FPages.size()) - 1;
        RptControl->DoEndPage(current, endCancel, again);
        if (!FPages.empty()) {
            if (endCancel)
                FPages.pop_back();
            else
                FPages.back().LastLine = Count() - 1;
        }
        // Position 0 makes the repeated call open a new page. That call starts from the beginning,
        // so DoAddingLine and the element handlers run a second time for this line. With again
        // false the page is closed and the line is not added.
        FPageDrawPos = 0;
        return again ? Add(ModelLine, Bir_Sayfa_Adi) : -1;
    }
    FPageDrawPos = p;
    bool addCancel = false;
    RptControl->DoAddLine(index, ModelLine->Index, addCancel);
    if (addCancel) {
        Take_Out_Last();
        return -1;
    }
    // Makes the new line the target of SetValue. This comes after DoAddLine, so inside that
    // handler no line is current unless the handler seeks one itself.
    SeekLine(index);
    return index;
}

// Gives the set of element looks, without texts, that lines of this band share. 500 lines of an
// unchanged band refer to one set and differ only in their texts.
std::shared_ptr<TPrinterControls> TPrinterLines::Looks_Of(const TReportModelLine& ModelLine)
{
    const TPrinterControls& model = ModelLine.Controls;
    const auto same = [&](const TPrinterControls& Looks) {
        if (Looks.size() != model.size())
            return false;
        for (size_t i = 0; i < model.size(); ++i) {
            // Properties are compared by pointer, not by content: another object with equal values
            // counts as a change and leads to a new set.
            const TPrinterControl &a = Looks[i], &b = model[i];
            if (a.CtrlType != b.CtrlType || a.Location != b.Location ||
                a.Properties.get() != b.Properties.get() || a.Name != b.Name)
                return false;
        }
        return true;
    };
    auto it = std::find_if(FBandLooks.begin(), FBandLooks.end(),
                           [&](const TBandLooks& B) { return B.Model == &ModelLine; });
    if (it != FBandLooks.end() && same(*it->Looks))
        return it->Looks;
    auto looks = std::make_shared<TPrinterControls>(model.size());
    for (size_t i = 0; i < model.size(); ++i) {
        (*looks)[i].Assign(model[i]);
        (*looks)[i].Data.clear();
    }
    // The old set is replaced, not altered, since lines built earlier may still be using it.
    if (it != FBandLooks.end())
        it->Looks = looks;
    else
        FBandLooks.push_back({&ModelLine, looks});
    return looks;
}

// Fills an existing line from a model line and returns false for a bad index or a null model.
// Element handlers force a separate copy for the line; without them the shared looks are enough.
bool TPrinterLines::Assign(TLineIndex Index, TReportModelLine* ModelLine)
{
    if (Index < 0 || Index >= Count() || !ModelLine)
        return false;
    TLineControls& controls = FLines[size_t(Index)].Controls;
    if (RptControl && (RptControl->OnAddingControl || RptControl->OnAddControl)) {
        // the handlers may drop or change any element: this line gets its own
        TPrinterControls own;
        own.reserve(ModelLine->Controls.size());
        for (TPrinterControl& model : ModelLine->Controls) {
            bool cancel = false;
            // The handler gets the model element itself, before the copy, so what it changes there
            // also reaches later lines of the band.
            RptControl->DoAddingControl(Index, model, cancel);
            if (cancel)
                continue;
            own.emplace_back();
            own.back().Assign(model);
            cancel = false;
            // The index counts the elements kept so far, not the model's: if the second of three
            // is dropped, the third is reported as 1.
            RptControl->DoAddControl(Index, TControlIndex(own.size()) - 1, own.back(), cancel);
            if (cancel)
                own.pop_back();
        }
        controls = TLineControls(std::move(own));
    } else {
        std::vector<QString> texts;
        texts.reserve(ModelLine->Controls.size());
        for (const TPrinterControl& model : ModelLine->Controls)
            texts.push_back(model.Data);
        // The texts are passed as a bare pointer without a count, so they must match the looks one
        // to one, in the model's order.
        controls = TLineControls(Looks_Of(*ModelLine), texts.data());
    }
    if (RptControl)
        RptControl->DoAddControls(Index);
    return true;
}

// Gives -1 for a line that does not exist, to tell it from an existing line with 0 elements.
int TPrinterLines::ControlCount(TLineIndex Index) const
{
    if (Index < 0 || Index >= Count())
        return -1;
    return int(FLines[size_t(Index)].Controls.size());
}

// Shrinking drops pages from the end and growing appends default ones; the lines stay untouched. A
// negative value counts as 0.
void TPrinterLines::Set_PageCount(int Value)
{
    FPages.resize(size_t(std::max(Value, 0)));
}

TPage TPrinterLines::Get_Pages(TPageIndex Index) const
{
    // A bad index gives an unnamed, invisible page whose line range is -1 to -1.
    if (Index < 0 || Index >= PageCount())
        return {QString(), -1, -1, false};
    return FPages[size_t(Index)];
}

void TPrinterLines::SetPageVisible(TPageIndex Index, bool Visible)
{
    if (Index >= 0 && Index < PageCount())
        FPages[size_t(Index)].Visible = Visible;
}

PReportLine TPrinterLines::Get_ReportLine(TLineIndex Index)
{
    return const_cast<PReportLine>(std::as_const(*this).Get_ReportLine(Index));
}

const TReportLine* TPrinterLines::Get_ReportLine(TLineIndex Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return &FLines[size_t(Index)];
}

// The first match wins when two elements of a line have the same name.
TControlIndex TPrinterLines::FindControl(TLineIndex Index, const QString& Control_Name) const
{
    const TReportLine* line = Get_ReportLine(Index);
    if (!line)
        return -1;
    const QString name = Fold(Control_Name);
    for (size_t i = 0; i < line->Controls.size(); ++i)
        if (Fold(line->Controls.Look(i).Name) == name)
            return TControlIndex(i);
    return -1;
}

// A bad index leaves the current line as it was.
bool TPrinterLines::SeekLine(TLineIndex LineIndex)
{
    if (LineIndex < 0 || LineIndex >= Count())
        return false;
    CurrentLineIndex = LineIndex;
    return true;
}

// The result is the one cursor this object owns: the next call moves it, so a pointer kept from an
// earlier call then refers to the newly found element, or to none.
TPrinterReportClassControl* TPrinterLines::Get_Current_Line_Control(const QString& Control_Name)
{
    return FRptControl.SelectControl(CurrentLineIndex, Control_Name) ? &FRptControl : nullptr;
}

void TPrinterLines::SetValue(const QString& Name, const QString& Value)
{
    if (auto* c = Get_Current_Line_Control(Name))
        c->Set_Data(Value);
}

// Appends the text to the picture file and returns a 22-digit reference: 16 hex digits of
// position, then 6 of length. A text of 300 characters stored at 4096 gives
// 000000000000100000012C.
QString TPrinterLines::Store_Picture(const QString& Text)
{
    const QByteArray bytes = Ansi::EncodeQ(Text);
    const qint64 pos = FRptFile.size();
    // Reading a picture may have moved the file position, so each write first goes back to the
    // end.
    FRptFile.seek(pos);
    if (FRptFile.write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Stream write error"));
    return QStringLiteral("%1%2")
        .arg(pos, 16, 16, QLatin1Char('0'))
        .arg(qint64(Text.size()), 6, 16, QLatin1Char('0'))
        .toUpper();
}

// Takes apart a reference made by Store_Picture. One of another length, with digits that do not
// parse or with a count below 1 gives an empty text, not an error.
QString TPrinterLines::Read_Picture(const QString& Reference)
{
    if (tarnStr::Bosluk_At(Reference).size() != 22)
        return {};
    bool okPos = false, okCount = false;
    const qint64 pos = Reference.left(16).toLongLong(&okPos, 16);
    const qint64 count = Reference.mid(16, 6).toLongLong(&okCount, 16);
    if (!okPos || !okCount || count < 1)
        return {};
    return tarnBaseStream::Copy(FRptFile, pos, count);
}
