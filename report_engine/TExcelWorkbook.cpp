/*
 * Builds spreadsheets in memory and hands them to libxlsxwriter to become files. A range turns an
 * address such as "B3:D5" into zero-based bounds and edits the cells of its sheet; texts go into
 * blocks owned by the sheet, while styles, font names and number formats are indexes into tables
 * shared by the workbook. Nothing is written until SetVisible(true), which saves each open
 * workbook under a temporary name, renames it, closes the workbook and then opens the files.
 * Saving empties the sheets as it goes, so a workbook cannot be edited or saved again afterwards.
 * Unacceptable input ends in an EExcelError.
 */
#include "report_engine/TExcelWorkbook.h"

#include "core/TGlobals.h"
#include "core/tarnSistem.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TColor.h"
#include "platform/TMessageSink.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Texts are packed into blocks of 1 MiB; AddText gives a longer text a block of its own.
constexpr size_t BlockSize = size_t(1) << 20;
// Beyond this many cells a sheet's part of the file may pass 4 GiB.
constexpr size_t Zip64Cells = 50'000'000;
// The messages of SetRowHeight, SetColumnWidth and SetSize spell these limits out as digits, so a
// changed limit needs a changed message.
constexpr double MaxRowHeight = 409;
constexpr double MaxColumnWidth = 255;
constexpr int MaxFontSize = 409;

// Being noreturn lets a switch end in Refuse on its default branch without giving its variable a
// value there.
[[noreturn]] void Refuse(const QString& Message)
{
    throw EExcelError(Message);
}

QString LxwText(lxw_error Error)
{
    return QString::fromUtf8(lxw_strerror(Error));
}

// Col is zero-based, and the letters have no zero digit, hence the n - 1 at each step. Col 27
// starts with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A in front, so the name is
// "AB".
QString ColumnName(int Col)
{
    QString s;
    for (int n = Col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// One cell reference of an address: letters, then digits, each after an optional "$".
// False when it is not one; Row and Col are 1-based and may lie outside the sheet.
bool ParseCell(const QChar*& P, const QChar* End, int64_t& Row, int64_t& Col)
{
    Row = Col = 0;
    if (P < End && *P == u'$')
        ++P;
    // "AB" becomes 1 * 26 + 2 = 28. Letters after the eighth are passed over without being added,
    // so Col cannot overflow; eight letters already lie far beyond the last column, which Range
    // then refuses.
    int letters = 0;
    for (; P < End && P->isLetter() && P->unicode() < 128; ++P, ++letters)
        if (letters < 8)
            Col = Col * 26 + (P->toUpper().unicode() - u'A' + 1);
    if (P < End && *P == u'$')
        ++P;
    // Twelve digits fit easily into 64 bits; further ones are consumed but not added.
    int digits = 0;
    for (; P < End && P->isDigit() && P->unicode() < 128; ++P, ++digits)
        if (digits < 12)
            Row = Row * 10 + (P->unicode() - u'0');
    // P now stands behind the reference, so the caller can look for a ":" or for the end of the
    // address.
    return letters > 0 && digits > 0;
}

} // namespace

// ---------------------------------------------------------------- range

TExcelRange::TExcelRange(TExcelSheet& Sheet, int Row1, int Col1, int Row2, int Col2)
    : FSheet(&Sheet), FRow1(std::min(Row1, Row2)), FCol1(std::min(Col1, Col2)),
      FRow2(std::max(Row1, Row2)), FCol2(std::max(Col1, Col2))
{
}

// Turns the zero-based bounds back into the 1-based form that Range reads: rows 2 to 4 and columns
// 1 to 3 give "B3:D5", a single cell just "B3".
QString TExcelRange::Address() const
{
    const QString first = ColumnName(FCol1) + QString::number(FRow1 + 1);
    if (FRow1 == FRow2 && FCol1 == FCol2)
        return first;
    return first + u':' + ColumnName(FCol2) + QString::number(FRow2 + 1);
}

// The text is stored once and every cell of the range gets the same reference to it. An empty text
// gives reference 0, which clears the value but leaves the style. Cells hidden under a merge are
// passed over, so filling a merged range sets its top-left cell.
void TExcelRange::SetCells(const QString& Value)
{
    const uint64_t text = FSheet->AddText(Value);
    // Without merges on the sheet the lookup per cell is spared.
    const bool merged = !FSheet->FMergeRows.empty();
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c)
            if (!merged || !FSheet->Covered(r, c)) {
                auto& cell = FSheet->Cell(r, c);
                cell.Text = text;
                cell.Number = false;
            }
}

void TExcelRange::SetCells(double Value)
{
    // NaN is refused here as well as the infinities.
    if (!std::isfinite(Value))
        Refuse(QStringLiteral("A cell holds no infinite number"));
    const bool merged = !FSheet->FMergeRows.empty();
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c)
            if (!merged || !FSheet->Covered(r, c)) {
                auto& cell = FSheet->Cell(r, c);
                // The bits of the double share the field that otherwise holds a text reference;
                // Number tells which of the two it is, so both must be set together.
                cell.Text = std::bit_cast<uint64_t>(Value);
                cell.Number = true;
            }
}

void TExcelRange::SetNumberFormat(const QString& Format)
{
    const uint16_t index = FSheet->Workbook().Number_Format_Index(Format);
    Restyle([&](TExcelStyle& S) { S.NumFormat = index; });
}

// For a range of several cells this is the value of the top-left one.
QString TExcelRange::Cells() const
{
    return FSheet->Value(FRow1, FCol1);
}

void TExcelRange::Merge()
{
    if (FRow1 == FRow2 && FCol1 == FCol2)
        return;
    const TExcelSheet::TMerge m{FRow1, FCol1, FRow2, FCol2};
    // All rows are checked before anything changes, so a refused merge leaves the sheet as it was.
    // FMergeRows lists for each row the merges that cross it, which spares a search through all of
    // them.
    for (int r = FRow1; r <= FRow2; ++r) {
        const auto it = FSheet->FMergeRows.find(r);
        if (it == FSheet->FMergeRows.end())
            continue;
        for (uint32_t i : it->second) {
            const auto& o = FSheet->FMerges[i];
            // Merging the same range again is accepted and changes nothing.
            if (o == m)
                return;
            // Both merges cross row r, so they overlap as soon as their columns do. Columns 1 to 3
            // against 3 to 5 meet, as 1 <= 5 and 3 <= 3; columns 1 to 2 against 3 to 5 do not, as
            // 3 <= 2 fails.
            if (o.Col1 <= FCol2 && FCol1 <= o.Col2)
                Refuse(QStringLiteral("%1 overlaps the merged cells %2")
                           .arg(Address(), TExcelRange(*FSheet, o.Row1, o.Col1, o.Row2, o.Col2).Address()));
        }
    }
    const auto index = uint32_t(FSheet->FMerges.size());
    FSheet->FMerges.push_back(m);
    for (int r = FRow1; r <= FRow2; ++r)
        FSheet->FMergeRows[r].push_back(index);
    // only the top-left value stays, as when the spreadsheet merges without asking
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c)
            if (r != FRow1 || c != FCol1)
                if (auto* cell = const_cast<TExcelSheet::TCell*>(FSheet->Find(r, c)))
                    cell->Text = 0;
}

void TExcelRange::SetRowHeight(double Points)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(Points >= 0 && Points <= MaxRowHeight))
        Refuse(QStringLiteral("Row height %1 of %2 is not between 0 and 409").arg(Points).arg(Address()));
    for (int r = FRow1; r <= FRow2; ++r)
        FSheet->Row(r).Height = Points;
}

// Widths are kept in a map by column and create no cells, whereas a row height makes the rows up
// to it exist.
void TExcelRange::SetColumnWidth(double Characters)
{
    if (!(Characters >= 0 && Characters <= MaxColumnWidth))
        Refuse(QStringLiteral("Column width %1 of %2 is not between 0 and 255").arg(Characters).arg(Address()));
    for (int c = FCol1; c <= FCol2; ++c)
        FSheet->FColumnWidths[c] = Characters;
}

void TExcelRange::SetHorizontalAlignment(int64_t Value)
{
    // Assigned on each branch that goes on; the default branch throws.
    TExcelStyle::THAlign a;
    switch (Value) {
    case xlNone:
    case xlGeneral: a = TExcelStyle::haGeneral; break;
    case xlLeft: a = TExcelStyle::haLeft; break;
    case xlCenter: a = TExcelStyle::haCenter; break;
    case xlRight: a = TExcelStyle::haRight; break;
    default: Refuse(QStringLiteral("Unknown horizontal alignment %1").arg(Value));
    }
    Restyle([a](TExcelStyle& s) { s.HAlign = a; });
}

void TExcelRange::SetVerticalAlignment(int64_t Value)
{
    TExcelStyle::TVAlign a;
    switch (Value) {
    case xlNone:
    case xlBottom: a = TExcelStyle::vaBottom; break;
    case xlTop: a = TExcelStyle::vaTop; break;
    case xlCenter: a = TExcelStyle::vaCenter; break;
    default: Refuse(QStringLiteral("Unknown vertical alignment %1").arg(Value));
    }
    Restyle([a](TExcelStyle& s) { s.VAlign = a; });
}

// Colours come in with red in the lowest byte, while the style keeps red in the highest of three:
// 0x123456 becomes 0x563412. The result is never negative, which leaves -1 free to mean "no
// colour" in a style.
int32_t TExcelRange::Excel_RGB(int64_t Color)
{
    if (Color < 0 || Color > int64_t(UINT32_MAX))
        Refuse(QStringLiteral("%1 is not a colour").arg(Color));
    const TColor c = ColorToRGB(TColor(Color));
    // Bits above the three colour bytes would be dropped silently by the masks below.
    if (c > 0xFFFFFF)
        Refuse(QStringLiteral("%1 is not a colour").arg(Color));
    return int32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

namespace {

// Returns true or throws, never false; the callers' "if" merely keeps the change behind the check.
bool ClearsColor(int64_t Index)
{
    if (Index == xlNone || Index == xlAutomatic)
        return true;
    // palette indexes are not kept: the reports give colours
    Refuse(QStringLiteral("Colour index %1 is not supported").arg(Index));
}

} // namespace

void TExcelRange::TInterior::SetColor(int64_t Color) const
{
    const int32_t rgb = Excel_RGB(Color);
    FR.Restyle([rgb](TExcelStyle& s) { s.Fill = rgb; });
}

void TExcelRange::TInterior::SetColorIndex(int64_t Index) const
{
    // With -1 NewFormat sets no fill at all, which differs from a white fill.
    if (ClearsColor(Index))
        FR.Restyle([](TExcelStyle& s) { s.Fill = -1; });
}

void TExcelRange::TFontProps::SetName(const QString& Name) const
{
    const uint16_t index = FR.FSheet->Workbook().Font_Name_Index(Name);
    FR.Restyle([index](TExcelStyle& s) { s.FontName = index; });
}

void TExcelRange::TFontProps::SetSize(int Points) const
{
    if (Points < 1 || Points > MaxFontSize)
        Refuse(QStringLiteral("Font size %1 is not between 1 and 409").arg(Points));
    FR.Restyle([Points](TExcelStyle& s) { s.FontSize = uint16_t(Points); });
}

void TExcelRange::TFontProps::SetColor(int64_t Color) const
{
    const int32_t rgb = Excel_RGB(Color);
    FR.Restyle([rgb](TExcelStyle& s) { s.FontColor = rgb; });
}

void TExcelRange::TFontProps::SetColorIndex(int64_t Index) const
{
    if (ClearsColor(Index))
        FR.Restyle([](TExcelStyle& s) { s.FontColor = -1; });
}

void TExcelRange::TFontProps::SetBold(bool Value) const
{
    FR.Restyle([Value](TExcelStyle& s) { s.Bold = Value; });
}

void TExcelRange::TFontProps::SetItalic(bool Value) const
{
    FR.Restyle([Value](TExcelStyle& s) { s.Italic = Value; });
}

void TExcelRange::TFontProps::SetUnderline(bool Value) const
{
    FR.Restyle([Value](TExcelStyle& s) { s.Underline = Value; });
}

void TExcelRange::TBorders::SetColor(int64_t Color) const
{
    const int32_t rgb = Excel_RGB(Color);
    FR.Restyle([rgb](TExcelStyle& s) { s.BorderColor = rgb; });
}

void TExcelRange::TBorders::SetColorIndex(int64_t Index) const
{
    if (ClearsColor(Index))
        FR.Restyle([](TExcelStyle& s) { s.BorderColor = -1; });
}

// The writer's own border code is stored in the style, so NewFormat can pass it on unchanged. One
// line style serves all four sides of each cell in the range.
void TExcelRange::TBorders::SetLineStyle(int64_t Style) const
{
    uint8_t line;
    switch (Style) {
    case xlNone: line = LXW_BORDER_NONE; break;
    case xlContinuous: line = LXW_BORDER_THIN; break;
    case xlDash: line = LXW_BORDER_DASHED; break;
    case xlDot: line = LXW_BORDER_DOTTED; break;
    case xlDouble: line = LXW_BORDER_DOUBLE; break;
    case xlDashDot: line = LXW_BORDER_DASH_DOT; break;
    case xlDashDotDot: line = LXW_BORDER_DASH_DOT_DOT; break;
    case xlSlantDashDot: line = LXW_BORDER_SLANT_DASH_DOT; break;
    default: Refuse(QStringLiteral("Unknown border line style %1").arg(Style));
    }
    FR.Restyle([line](TExcelStyle& s) { s.Border = line; });
}

// Cells hold just a style index, and a style may be shared by many cells, so it is never changed
// in place. The style is copied, altered by Change and looked up again through Style_Index, and
// the cell is pointed at the result. Unlike SetCells this also reaches cells covered by a merge.
template <class F>
void TExcelRange::Restyle(F&& Change) const
{
    TExcelWorkbook& book = FSheet->Workbook();
    // a range holds few distinct styles: map each once
    std::vector<std::pair<uint32_t, uint32_t>> done;
    for (int r = FRow1; r <= FRow2; ++r)
        for (int c = FCol1; c <= FCol2; ++c) {
            // Creates the cell if needed, so that an empty cell can carry a style too.
            auto& cell = FSheet->Cell(r, c);
            // UINT32_MAX stands for "not mapped yet".
            uint32_t to = UINT32_MAX;
            for (const auto& [from, mapped] : done)
                if (from == cell.Style) {
                    to = mapped;
                    break;
                }
            if (to == UINT32_MAX) {
                // This has to be a copy: other cells use the entry, and Style_Index may add to the
                // table while s is in use.
                TExcelStyle s = book.Style(cell.Style);
                Change(s);
                to = book.Style_Index(s);
                done.emplace_back(cell.Style, to);
            }
            cell.Style = to;
        }
}

// ---------------------------------------------------------------- sheet

TExcelSheet::TExcelSheet(TExcelWorkbook& Book, const QString& Name) : FBook(&Book), FName(Name) {}

TExcelSheet::~TExcelSheet() = default;

// The first failing test decides the message, which is taken from the writer's own error texts.
// Length is counted in code points, so a character stored as a surrogate pair counts once.
void TExcelSheet::Check_Name(const QString& Name)
{
    lxw_error e = LXW_NO_ERROR;
    if (Name.isEmpty())
        e = LXW_ERROR_PARAMETER_VALIDATION;
    else if (Name.toUcs4().size() > LXW_SHEETNAME_MAX)
        e = LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED;
    else if (std::any_of(Name.begin(), Name.end(), [](QChar ch) { return QStringLiteral("[]:*?/\\").contains(ch); }))
        e = LXW_ERROR_INVALID_SHEETNAME_CHARACTER;
    else if (Name.startsWith(u'\'') || Name.endsWith(u'\''))
        e = LXW_ERROR_SHEETNAME_START_END_APOSTROPHE;
    if (e != LXW_NO_ERROR)
        Refuse(QStringLiteral("%1 (\"%2\")").arg(LxwText(e), Name));
}

// Makes a sheet name out of free text: "A/B [x]?" becomes "A-B (x)". A title made up of nothing
// but "?" and "*" yields an empty name, which Check_Name would refuse, so the caller has to be
// ready for that. Uniqueness is not looked at here.
QString TExcelSheet::Name_Of_Title(const QString& Title)
{
    QString name;
    name.reserve(Title.size());
    for (const QChar ch : Title) {
        switch (ch.unicode()) {
        case u'/':
        case u'\\':
        case u':': name += u'-'; break;
        case u'[': name += u'('; break;
        case u']': name += u')'; break;
        case u'?':
        case u'*': break;
        default: name += ch.isSpace() ? QChar(u' ') : ch;
        }
    }
    // Removing an apostrophe can bare a blank or another apostrophe, hence the loop with a trim in
    // each round. It ends on an empty text, which starts with nothing.
    const auto tidy = [](QString s) {
        s = s.simplified();
        while (s.startsWith(u'\'') || s.endsWith(u'\''))
            s = (s.startsWith(u'\'') ? s.mid(1) : s.left(s.size() - 1)).trimmed();
        return s;
    };
    name = tidy(name);
    constexpr int Limit = LXW_SHEETNAME_MAX;
    constexpr int Reach = 12; // a word cut this far back still keeps most of the title
    if (name.toUcs4().size() > Limit) {
        // Here cut counts UTF-16 units while the limit counts code points. As a text never has
        // fewer units than code points, name is longer than cut and at(cut) below stays in range.
        int cut = Limit;
        // never between the halves of a surrogate pair
        while (name.left(cut).toUcs4().size() > Limit || (cut > 0 && name.at(cut - 1).isHighSurrogate()))
            --cut;
        // If the cut falls inside a word, the last blank is used when it is near enough. With cut
        // at 31, a blank at 25 is taken, since 25 >= 19; one at 10 is too far back, and the word
        // is split.
        if (name.at(cut) != u' ') {
            const int blank = name.lastIndexOf(u' ', cut - 1);
            if (blank >= cut - Reach && blank > 0)
                cut = blank;
        }
        // The cut can leave a blank or an apostrophe at the new end, so the name is tidied once
        // more.
        name = tidy(name.left(cut));
    }
    return name;
}

void TExcelSheet::SetName(const QString& Name)
{
    Check_Name(Name);
    const TExcelSheet* other = FBook->Find_Sheet(Name);
    // Finding the sheet itself is fine: that allows a change of letter case alone.
    if (other && other != this)
        Refuse(QStringLiteral("%1 (\"%2\")").arg(LxwText(LXW_ERROR_SHEETNAME_ALREADY_USED), Name));
    FName = Name;
}

// The range returned points to this sheet and must not outlive it.
TExcelRange TExcelSheet::Range(const QString& Address)
{
    if (FBook->Closed())
        Refuse(QStringLiteral("The workbook of sheet \"%1\" was shown and closed").arg(FName));
    const QChar* p = Address.constData();
    const QChar* end = p + Address.size();
    int64_t r1, c1, r2, c2;
    bool ok = ParseCell(p, end, r1, c1);
    if (ok && p < end && *p == u':') {
        ++p;
        ok = ParseCell(p, end, r2, c2);
    } else {
        // A single reference makes a range whose two corners are the same cell.
        r2 = r1;
        c2 = c1;
    }
    // Anything left over after the address is refused as well, such as the tail of "A1:B2,C3".
    if (!ok || p != end)
        Refuse(QStringLiteral("\"%1\" is not a cell address").arg(Address));
    // Both corners are checked before they are narrowed to int.
    for (int64_t r : {r1, r2})
        for (int64_t c : {c1, c2})
            if (r < 1 || r > ExcelMaxRows || c < 1 || c > ExcelMaxColumns)
                Refuse(QStringLiteral("%1 lies outside the sheet's %2 rows and %3 columns")
                           .arg(Address).arg(ExcelMaxRows).arg(ExcelMaxColumns));
    // From 1-based to zero-based: "B3:D5" gives rows 2 to 4 and columns 1 to 3. The constructor
    // sorts the corners, so "D5:B3" means the same range.
    return TExcelRange(*this, int(r1 - 1), int(c1 - 1), int(r2 - 1), int(c2 - 1));
}

// Rows are created on demand, including all those above. Growing can move them, so a reference
// lasts only until the next call that adds rows.
TExcelSheet::TRow& TExcelSheet::Row(int Row)
{
    if (size_t(Row) >= FRows.size())
        FRows.resize(size_t(Row) + 1);
    return FRows[size_t(Row)];
}

// Creates the row and all cells to the left as needed. The reference goes stale when a later call
// grows the row or the list of rows.
TExcelSheet::TCell& TExcelSheet::Cell(int Row, int Col)
{
    auto& cells = this->Row(Row).Cells;
    if (size_t(Col) >= cells.size())
        cells.resize(size_t(Col) + 1);
    return cells[size_t(Col)];
}

// Looks without creating anything; nullptr means that the cell was not stored, which readers treat
// as empty with the default style.
const TExcelSheet::TCell* TExcelSheet::Find(int Row, int Col) const
{
    if (Row < 0 || Col < 0 || size_t(Row) >= FRows.size())
        return nullptr;
    const auto& cells = FRows[size_t(Row)].Cells;
    return size_t(Col) < cells.size() ? &cells[size_t(Col)] : nullptr;
}

// True for the cells of a merge other than its top-left one: with B2:C3 merged, B2 gives false and
// C2, B3 and C3 give true. The first hit decides, because Merge lets no two merges overlap.
bool TExcelSheet::Covered(int Row, int Col) const
{
    const auto it = FMergeRows.find(Row);
    if (it == FMergeRows.end())
        return false;
    for (uint32_t i : it->second) {
        const auto& m = FMerges[i];
        if (Col >= m.Col1 && Col <= m.Col2)
            return Row != m.Row1 || Col != m.Col1;
    }
    return false;
}

// Returns a reference with the block number in the upper 32 bits and the offset in the lower ones,
// plus 1 so that 0 can mean "no text". Block 2 with offset 5 gives 0x200000006. Blocks are not
// moved or reused before Release, so references and pointers into them stay good until then.
uint64_t TExcelSheet::AddText(const QString& Value)
{
    if (Value.isEmpty())
        return 0;
    const QByteArray utf8 = Value.toUtf8();
    // The extra byte is for the closing zero, which the memcpy takes along and the writer relies
    // on.
    const size_t need = size_t(utf8.size()) + 1;
    size_t block;
    size_t offset;
    // A long text leaves the current block alone, so the space still free there goes on being
    // used.
    if (need > BlockSize) {
        FBlocks.push_back(std::make_unique<char[]>(need));
        block = FBlocks.size() - 1;
        offset = 0;
    } else {
        if (FCurrentBlock == SIZE_MAX || FBlockUsed + need > BlockSize) {
            FBlocks.push_back(std::make_unique<char[]>(BlockSize));
            FCurrentBlock = FBlocks.size() - 1;
            FBlockUsed = 0;
        }
        block = FCurrentBlock;
        offset = FBlockUsed;
        FBlockUsed += need;
    }
    std::memcpy(FBlocks[block].get() + offset, utf8.constData(), need);
    return ((uint64_t(block) << 32) | offset) + 1;
}

// Takes off the 1 that AddText added. Ref must not be 0, which would wrap round to a block that
// does not exist.
const char* TExcelSheet::Text(uint64_t Ref) const
{
    --Ref;
    return FBlocks[size_t(Ref >> 32)].get() + (Ref & 0xFFFFFFFFu);
}

QString TExcelSheet::Value(int Row, int Col) const
{
    const TCell* c = Find(Row, Col);
    // Seventeen significant digits are enough to read back the same double, at the price of texts
    // like 0.10000000000000001 for 0.1.
    if (c && c->Number)
        return QString::number(std::bit_cast<double>(c->Text), 'g', 17);
    return c && c->Text ? QString::fromUtf8(Text(c->Text)) : QString();
}

bool TExcelSheet::IsNumber(int Row, int Col) const
{
    const TCell* c = Find(Row, Col);
    return c && c->Number;
}

const TExcelStyle& TExcelSheet::Style(int Row, int Col) const
{
    const TCell* c = Find(Row, Col);
    return FBook->Style(c ? c->Style : 0);
}

// -1 means that no height was set and the spreadsheet's default applies; ColumnWidth does the
// same.
double TExcelSheet::RowHeight(int Row) const
{
    return Row >= 0 && size_t(Row) < FRows.size() ? FRows[size_t(Row)].Height : -1;
}

double TExcelSheet::ColumnWidth(int Col) const
{
    const auto it = FColumnWidths.find(Col);
    return it == FColumnWidths.end() ? -1 : it->second;
}

bool TExcelSheet::Empty() const
{
    return FRows.empty() && FColumnWidths.empty() && FMerges.empty();
}

// Swapping with an empty vector gives the memory back, which clear() alone would not do. The block
// state must be reset along with FBlocks, or the next AddText would write into a block that is
// gone.
void TExcelSheet::Release()
{
    std::vector<TRow>().swap(FRows);
    std::vector<std::unique_ptr<char[]>>().swap(FBlocks);
    FCurrentBlock = SIZE_MAX;
    FBlockUsed = 0;
    FColumnWidths.clear();
    FMerges.clear();
    FMergeRows.clear();
}

// ---------------------------------------------------------------- workbook

size_t TExcelWorkbook::TStyleHash::operator()(const TExcelStyle& S) const noexcept
{
    uint64_t h = uint32_t(S.Fill);
    h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(S.FontColor);
    h = h * 0x9E3779B97F4A7C15ull ^ uint32_t(S.BorderColor);
    // The three 16-bit values are shifted apart so that none overlaps another.
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(S.NumFormat) << 32 | uint64_t(S.FontName) << 16 | S.FontSize);
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(S.Bold) | uint64_t(S.Italic) << 1 | uint64_t(S.Underline) << 2 |
                                     uint64_t(S.Border) << 8 | uint64_t(S.HAlign) << 16 | uint64_t(S.VAlign) << 24);
    // Brings high bits down into the low ones, which a hash table may use to choose the bucket.
    return size_t(h ^ (h >> 29));
}

// Entry 0 of each table is the default: style 0 needs no format in the file, and empty font and
// number format names are left out by NewFormat. The workbook starts with one active sheet, so
// FActive is valid from the start.
TExcelWorkbook::TExcelWorkbook()
{
    FStyles.emplace_back();
    FStyleIndex.emplace(FStyles.front(), 0);
    FFontNames.emplace_back();
    FNumFormats.emplace_back();
    FSheets.push_back(std::make_unique<TExcelSheet>(*this, QStringLiteral("Sayfa1")));
    FActive = FSheets.front().get();
}

TExcelWorkbook::~TExcelWorkbook() = default;

TExcelSheet& TExcelWorkbook::Sheets(int Index) const
{
    if (Index < 1 || Index > Sheets_Count())
        Refuse(QStringLiteral("No sheet %1 in a workbook of %2").arg(Index).arg(Sheets_Count()));
    return *FSheets[size_t(Index - 1)];
}

// Letter case is ignored because a spreadsheet does not accept two sheets whose names differ in
// case alone.
TExcelSheet* TExcelWorkbook::Find_Sheet(const QString& Name) const
{
    for (const auto& s : FSheets)
        if (s->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TExcelSheet& TExcelWorkbook::Add_Sheet_After(const TExcelSheet& After)
{
    QString name;
    // The condition assigns name as it tests, so the loop ends with the first free one: next to
    // Sayfa1 and Sayfa3 the new sheet is Sayfa2.
    for (int n = 1; Find_Sheet(name = QStringLiteral("Sayfa%1").arg(n)); ++n) {
    }
    auto it = std::find_if(FSheets.begin(), FSheets.end(), [&](const auto& s) { return s.get() == &After; });
    if (it == FSheets.end())
        Refuse(QStringLiteral("Sheet \"%1\" is not in this workbook").arg(After.Name()));
    // Inserting moves just the owning pointers, so references to the other sheets remain valid.
    it = FSheets.insert(it + 1, std::make_unique<TExcelSheet>(*this, name));
    FActive = it->get();
    return *FActive;
}

void TExcelWorkbook::Delete_Sheet(const TExcelSheet& Sheet)
{
    const auto it = std::find_if(FSheets.begin(), FSheets.end(), [&](const auto& s) { return s.get() == &Sheet; });
    if (it == FSheets.end())
        Refuse(QStringLiteral("Sheet \"%1\" is not in this workbook").arg(Sheet.Name()));
    if (FSheets.size() == 1)
        Refuse(QStringLiteral("A workbook keeps at least one sheet"));
    const auto at = it - FSheets.begin();
    const bool active = it->get() == FActive;
    FSheets.erase(it);
    // The left neighbour becomes active, or the new first sheet if the first was deleted: at = 2
    // gives 1, at = 0 gives max(-1, 0) = 0.
    if (active)
        FActive = FSheets[size_t(std::max<ptrdiff_t>(at - 1, 0))].get();
}

// Equal styles share one entry. Entries are not removed, so an index held by a cell stays good for
// the life of the workbook.
uint32_t TExcelWorkbook::Style_Index(const TExcelStyle& Style)
{
    // The size is taken before the push_back below, so it is the position the new style will get.
    const auto [it, added] = FStyleIndex.try_emplace(Style, uint32_t(FStyles.size()));
    if (added)
        FStyles.push_back(Style);
    return it->second;
}

uint16_t TExcelWorkbook::Font_Name_Index(const QString& Name)
{
    const QString name = tarnStr::Trim(Name);
    for (size_t i = 1; i < FFontNames.size(); ++i)
        if (FFontNames[i] == name)
            return uint16_t(i);
    // The last index that fits into 16 bits is 65535; a table already holding 65536 entries takes
    // no more.
    if (FFontNames.size() > UINT16_MAX)
        Refuse(QStringLiteral("Too many font names"));
    FFontNames.push_back(name);
    return uint16_t(FFontNames.size() - 1);
}

uint16_t TExcelWorkbook::Number_Format_Index(const QString& Format)
{
    // Both mean the default format, entry 0. Other formats are compared exactly, letter case
    // included.
    if (Format.isEmpty() || Format.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return 0;
    for (size_t i = 1; i < FNumFormats.size(); ++i)
        if (FNumFormats[i] == Format)
            return uint16_t(i);
    if (FNumFormats.size() > UINT16_MAX)
        Refuse(QStringLiteral("Too many number formats"));
    FNumFormats.push_back(Format);
    return uint16_t(FNumFormats.size() - 1);
}

// The sheet objects stay, so references to them remain valid; Range refuses from now on.
void TExcelWorkbook::Close()
{
    for (const auto& s : FSheets)
        s->Release();
    FClosed = true;
}

// The title of the active sheet goes before its name. Characters other than letters, digits,
// blanks, "-" and "_" become "_", so "Ocak/Mart 2.5" gives "Ocak_Mart 2_5".
QString TExcelWorkbook::File_Stem() const
{
    QString s = tarnStr::Trim(FActive->Title.isEmpty() ? FActive->Name() : FActive->Title);
    for (QChar& ch : s)
        if (!ch.isLetter() && !ch.isDigit() && ch != u' ' && ch != u'-' && ch != u'_')
            ch = u'_';
    return s;
}

namespace {

// The writer reads colour value 0 as "not set", so black needs its own constant.
lxw_color_t LxwColor(int32_t Rgb)
{
    return Rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(Rgb);
}

// Sets just what differs from the defaults. The format belongs to Book and is freed together with
// it.
lxw_format* NewFormat(lxw_workbook* Book, const TExcelStyle& S, const QString& FontName, const QString& NumFormat)
{
    lxw_format* f = workbook_add_format(Book);
    if (!f)
        Refuse(LxwText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    if (!NumFormat.isEmpty())
        format_set_num_format(f, NumFormat.toUtf8().constData());
    if (!FontName.isEmpty())
        format_set_font_name(f, FontName.toUtf8().constData());
    if (S.FontSize)
        format_set_font_size(f, S.FontSize);
    if (S.FontColor >= 0)
        format_set_font_color(f, LxwColor(S.FontColor));
    if (S.Bold)
        format_set_bold(f);
    if (S.Italic)
        format_set_italic(f);
    if (S.Underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    switch (S.HAlign) {
    case TExcelStyle::haLeft: format_set_align(f, LXW_ALIGN_LEFT); break;
    case TExcelStyle::haCenter: format_set_align(f, LXW_ALIGN_CENTER); break;
    case TExcelStyle::haRight: format_set_align(f, LXW_ALIGN_RIGHT); break;
    case TExcelStyle::haGeneral: break;
    }
    switch (S.VAlign) {
    case TExcelStyle::vaTop: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    case TExcelStyle::vaCenter: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
    case TExcelStyle::vaBottom: break;
    }
    if (S.Fill >= 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, LxwColor(S.Fill));
    }
    // A border colour takes effect only with a line style. The style keeps both, so callers may
    // set them in either order.
    if (S.Border) {
        format_set_border(f, S.Border);
        if (S.BorderColor >= 0)
            format_set_border_color(f, LxwColor(S.BorderColor));
    }
    return f;
}

} // namespace

// Copies the sheets into the writer's workbook and frees each row and sheet once copied, to keep
// the two copies from existing in full side by side. The cells are lost even when saving fails, so
// the workbook must be closed afterwards in either case.
void TExcelWorkbook::SaveAs(const QString& FileName)
{
    size_t cells = 0;
    for (const auto& s : FSheets)
        for (const auto& r : s->FRows)
            cells += r.Cells.size();
    lxw_workbook_options options{};
    options.use_zip64 = cells > Zip64Cells;
    const QByteArray file = QFile::encodeName(FileName);
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        Refuse(QStringLiteral("Cannot write %1: %2").arg(FileName, LxwText(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    const auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR)
            Refuse(QStringLiteral("Cannot write %1: %2").arg(FileName, LxwText(e)));
    };
    try {
        std::vector<lxw_format*> formats(FStyles.size(), nullptr);
        // A format is made at the first cell that uses it, so styles no cell has any more stay out
        // of the file. Style 0 gives nullptr, the writer's default.
        const auto format = [&](uint32_t i) {
            if (i != 0 && !formats[i])
                formats[i] = NewFormat(book, FStyles[i], FFontNames[FStyles[i].FontName],
                                       FNumFormats[FStyles[i].NumFormat]);
            return formats[i];
        };
        for (const auto& s : FSheets) {
            const QByteArray name = s->Name().toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
            if (!ws) {
                const lxw_error e = workbook_validate_sheet_name(book, name.constData());
                // One of the two errors is always passed, so check throws and ws is not null
                // below.
                check(e != LXW_NO_ERROR ? e : LXW_ERROR_PARAMETER_VALIDATION);
            }
            if (!s->DisplayGridlines)
                worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
            for (const auto& [col, width] : s->FColumnWidths)
                check(worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width, nullptr));
            // The merge is declared without text or format; the cell loop below supplies the value
            // and the styles. The writer refuses a merge of one cell, which Merge never records.
            for (const auto& m : s->FMerges)
                check(worksheet_merge_range(ws, lxw_row_t(m.Row1), lxw_col_t(m.Col1), lxw_row_t(m.Row2),
                                            lxw_col_t(m.Col2), "", nullptr));
            for (size_t r = 0; r < s->FRows.size(); ++r) {
                auto& row = s->FRows[r];
                if (row.Height >= 0)
                    check(worksheet_set_row(ws, lxw_row_t(r), row.Height, nullptr));
                for (size_t c = 0; c < row.Cells.size(); ++c) {
                    const auto& cell = row.Cells[c];
                    // Number has to be tested first: the bits of 0.0 are all zero, so a cell
                    // holding 0 would otherwise pass for one without a value.
                    if (cell.Number)
                        check(worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c),
                                                     std::bit_cast<double>(cell.Text), format(cell.Style)));
                    else if (cell.Text)
                        check(worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), s->Text(cell.Text),
                                                     format(cell.Style)));
                    else if (cell.Style)
                        check(worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), format(cell.Style)));
                }
                // the writer holds its own copy now
                std::vector<TExcelSheet::TCell>().swap(row.Cells);
            }
            // The texts can go only after the last row, since cells of different rows may share a
            // block or even one text.
            s->Release();
        }
    } catch (...) {
        // Until workbook_close is called the writer's workbook has to be freed by hand.
        lxw_workbook_free(book);
        throw;
    }
    // Stands outside the try block because workbook_close frees the workbook itself, even on
    // failure; the handler above would free it a second time.
    check(workbook_close(book));
}

// ---------------------------------------------------------------- application

std::unique_ptr<TExcelApplication> TExcelApplication::Start()
{
    const QString folder = ExportFolder();
    if (!QDir().mkpath(folder))
        return nullptr;
    // For a folder the execute right is what allows entering it, so the owner needs all three.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return std::unique_ptr<TExcelApplication>(new TExcelApplication);
}

TExcelApplication::~TExcelApplication() = default;

QString TExcelApplication::ExportFolder()
{
    return TGlobals::ExportsFolder();
}

// Returned by reference so that a caller can replace the function; an empty one makes SetVisible
// treat the file as not opened.
std::function<bool(const QString&)>& TExcelApplication::Opener()
{
    static std::function<bool(const QString&)> open = [](const QString& FileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
    };
    return open;
}

// May be empty, and SetVisible then offers no folder button. The search for xdg-open runs once, at
// the first call.
std::function<bool(const QString&)>& TExcelApplication::Folder_Opener()
{
    static std::function<bool(const QString&)> open = [] {
        std::function<bool(const QString&)> f;
        // the desktop hands folders over through xdg-open; without it a button would do nothing
        if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            f = [](const QString& Folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(Folder)); };
        return f;
    }();
    return open;
}

QString TExcelApplication::Not_Opened_Text(const QString& FileName, bool Folder)
{
    QString text = QStringLiteral("Excel dosyası kaydedildi, ancak bu bilgisayarda onu açacak bir program "
                                  "bulunamadı.\n\nDosya:\n") +
                   QDir::toNativeSeparators(FileName);
    // The question goes with the Yes and No buttons that SetVisible shows in the same case.
    if (Folder)
        text += QStringLiteral("\n\nDosyanın bulunduğu klasör açılsın mı?");
    return text;
}

TExcelWorkbook& TExcelApplication::Workbooks(int Index) const
{
    if (Index < 1 || Index > Workbooks_Count())
        Refuse(QStringLiteral("No workbook %1 of %2").arg(Index).arg(Workbooks_Count()));
    return *FWorkbooks[size_t(Index - 1)];
}

TExcelWorkbook& TExcelApplication::Workbooks_Add()
{
    FWorkbooks.push_back(std::make_unique<TExcelWorkbook>());
    return *FWorkbooks.back();
}

void TExcelApplication::SetDisplayGridlines(bool Value)
{
    if (FWorkbooks.empty())
        Refuse(QStringLiteral("No window is open"));
    FWorkbooks.front()->ActiveSheet().DisplayGridlines = Value;
}

// Saves under a temporary name in the target folder and renames afterwards, so a half-written file
// never bears the final name. Returns that name.
QString TExcelApplication::Write(TExcelWorkbook& Book)
{
    const QString folder = ExportFolder();
    if (!QDir().mkpath(folder))
        Refuse(QStringLiteral("Cannot create folder %1").arg(folder));
    // The names are joined without a separator here and below, so ExportFolder has to end in one.
    QTemporaryFile temp(folder + QStringLiteral(".export-XXXXXX.tmp"));
    if (!temp.open())
        Refuse(QStringLiteral("Cannot create a file in %1: %2").arg(folder, temp.errorString()));
    // SaveAs opens the file again by name. The object still removes it if an exception leaves this
    // method.
    temp.close();
    Book.SaveAs(temp.fileName());
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    const QString stamp = tarnZaman::ToQDateTime(tarnZaman::Now()).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString wanted = folder + Book.File_Stem() + u'_' + stamp + QStringLiteral(".xlsx");
    // a file of the same name that appears meanwhile is never replaced
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = tarnSistem::Dosya_Adi_Ayarla(wanted, QStringLiteral("xlsx"), true);
        if (QFile::rename(temp.fileName(), target)) {
            temp.setAutoRemove(false);
            return target;
        }
        // QFile::rename does not overwrite. If the target exists, another file took the name and a
        // new one is tried; if it does not, the cause is something else and trying again would not
        // help.
        if (!QFile::exists(target))
            Refuse(QStringLiteral("Cannot create file %1").arg(target));
    }
    Refuse(QStringLiteral("Cannot create file %1").arg(wanted));
}

// Setting false does nothing. FVisible is true only while files are being written: a nested call
// then returns at once, and a later call writes the workbooks added since.
void TExcelApplication::SetVisible(bool Value)
{
    if (!Value || FVisible)
        return;
    FWritten.clear();
    FVisible = true;
    for (const auto& book : FWorkbooks)
        if (!book->Closed()) {
            try {
                FWritten << Write(*book);
            } catch (...) {
                // what the writer already took is gone: never write a part of it later
                book->Close();
                // Without this, later calls would return at the top and write nothing.
                FVisible = false;
                throw;
            }
            book->Close();
        }
    FVisible = false;
    // Opening starts once all workbooks are written and closed, so a program that fails to open
    // cannot hold up the saving.
    for (const QString& file : FWritten) {
        if (Opener() && Opener()(file))
            continue;
        // the file is there: say where, never an error
        const auto& folder = Folder_Opener();
        const int answer = TMessageSink::Current().Message(nullptr, Not_Opened_Text(file, bool(folder)),
                                                           QStringLiteral("Bilgi"),
                                                           MB_ICONINFORMATION | (folder ? MB_YESNO : MB_OK));
        if (folder && answer == IDYES)
            folder(QFileInfo(file).absolutePath());
    }
}

// Destroys the workbooks and with them every sheet, so references and ranges from them must not be
// used any more. Files already written stay.
void TExcelApplication::Quit()
{
    FWorkbooks.clear();
    FVisible = false;
}
