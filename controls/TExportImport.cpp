/*
 * Keeps an export table as one string list per column and turns it into lines of text; in the
 * other direction it turns file bytes into lines and lines into fields. For an export, Init lays
 * out the columns from SelectedFields, the lists handed out by Get_Cols are then filled, and
 * SaveToFile walks them row by row. For an import, Dosyadan_Oku yields the lines, Satiri_Sutun_Yap
 * cuts one line at Separator, and Sutun_ve_Alan_Adi_Al tells which column and field a link entry
 * joins.
 */
#include "controls/TExportImport.h"

#include "controls/TFormDosyaveAlanSecimi.h"
#include "controls/TFormImport.h"
#include "core/Ansi.h"
#include "core/TModalRunner.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// Blank means empty or made of characters up to code 32, so tabs and other control characters
// count, but a no-break space (160) does not.
bool blank(QStringView S)
{
    for (QChar c : S)
        if (c.unicode() > 32)
            return false;
    return true;
}

// Lines of a text as the original's string list took them: CR, LF or CR LF end a
// line; a line end at the very end adds no empty line.
QStringList splitLines(const QString& Text)
{
    QStringList lines;
    const QChar* p = Text.constData();
    const qsizetype n = Text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // CR LF is one line end: without this skip the LF would end a second, empty line.
        if (c == u'\r' && i + 1 < n && p[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is still a line: "a\r\nb" gives a and b, and so does
    // "a\r\nb\r\n", where start has reached n.
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

// Names one per line, as the original's string list kept its text.
QString joinLines(const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TImportData* TImportRowData::Ekle(int Sutun_No, const QString& Alan_Adi, const QString& Veri)
{
    TImportData* d = Add();
    d->Sutun_No = Sutun_No;
    d->Alan_Adi = Alan_Adi;
    d->Veri = Veri;
    return d;
}

TExportImport::TExportImport(QObject* Owner) : QObject(Owner) {}

void TExportImport::Init()
{
    Clear_Data();
    // Trimming the joined text drops empty names at either end but keeps those in the middle.
    // Splitting it again also turns a name that holds a line break into two columns.
    const QString text = tarnStr::Trim(joinLines(SelectedFields));
    SelectedFields = text.isEmpty() ? QStringList() : splitLines(text);
    // Clear_Data has emptied FCols, so each column made here starts without values from an earlier
    // export.
    FCols.resize(size_t(SelectedFields.size()));
    if (CaptionInclude)
        for (size_t i = 0; i < FCols.size(); ++i)
            FCols[i].append(SelectedFields[qsizetype(i)]);
}

// The reference points into FCols: Init and Clear_Data invalidate it.
QStringList& TExportImport::Get_Cols(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FCols[size_t(Index)];
}

bool TExportImport::SaveToFile(const QString& FileName) const
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The longest column sets the number of rows; a shorter one gives empty fields below its end,
    // so the separators still line up.
    qsizetype rows = 0;
    for (const QStringList& col : FCols)
        rows = std::max(rows, col.size());
    // Lines are encoded into one buffer that stays in the cache and is written whenever
    // the next value might not fit: no copy of the whole file in memory.
    constexpr qsizetype kChunk = 256 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    char* out = buffer.data();
    auto write = [&] {
        const qsizetype used = out - buffer.constData();
        return file.write(buffer.constData(), used) == used;
    };
    // Makes sure Bytes fit behind out, writing the buffer away first if they do not. Growing comes
    // after the write because resize may move the buffer, and out is set again for the same
    // reason.
    auto room = [&](qsizetype Bytes) {
        if (buffer.constData() + buffer.size() - out >= Bytes)
            return true;
        if (!write())
            return false;
        if (buffer.size() < Bytes)
            buffer.resize(Bytes);
        out = buffer.data();
        return true;
    };
    for (qsizetype r = 0; r < rows; ++r) {
        for (size_t c = 0; c < FCols.size(); ++c) {
            const QStringList& col = FCols[c];
            const QString* value = r < col.size() ? &col[r] : nullptr;
            // each value's characters sit in a heap block of their own: ask for those two
            // rows on while this one is written
            if (r + 2 < col.size())
                __builtin_prefetch(col[r + 2].constData());
            // Counts one byte per character, plus two for the CR LF that may follow. With ";" and
            // the value "abc" that is 1 + 3 + 2 = 6 bytes. The line end itself asks for no room,
            // so the 2 must stay.
            if (!room(Separator.size() + (value ? value->size() : 0) + 2)) {
                file.cancelWriting();
                return false;
            }
            if (c > 0)
                out = Ansi::EncodeTo(out, Separator);
            if (value)
                out = Ansi::EncodeTo(out, *value);
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    // The rest of the buffer goes out here; a table without rows writes 0 bytes, which counts as
    // success and leaves an empty file.
    if (!write()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QWidget* TExportImport::DialogOwner() const
{
    // An owner that is no widget is passed over until a parent up the chain is one; its top-level
    // window then owns the dialog.
    for (QObject* o = parent(); o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    return QApplication::activeWindow();
}

void TExportImport::Export_Execute()
{
    TFormDosyaveAlanSecimi form(*this, DialogOwner());
    TModalRunner::Execute(form);
}

void TExportImport::Import_Execute()
{
    TFormImport form(*this, DialogOwner());
    TModalRunner::Execute(form);
}

bool TExportImport::Sutun_ve_Alan_Adi_Al(int Satir, int& Sutun_No, QString& Alan_Adi) const
{
    // Set before the first return, so a caller never sees values left from the previous entry.
    Sutun_No = -1;
    Alan_Adi.clear();
    if (Satir < 0 || Satir >= Linked_Fields.size())
        return false;
    const QString entry = tarnStr::Trim(Linked_Fields[Satir]);
    const qsizetype arrow = entry.indexOf(QStringLiteral("->"));
    if (arrow < 0)
        return false;
    // For "3->Ad" the part before the arrow gives column 3 and the part after it the field Ad. A
    // number too large for int becomes 0 instead of being cut to some other column.
    const int64_t n = tarnMath::Str_Int(entry.left(arrow), 0);
    const int column = n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ? 0 : int(n);
    const QString name = tarnStr::Trim(entry.mid(arrow + 2));
    if (column < 0 || name.isEmpty())
        return false;
    Sutun_No = column;
    Alan_Adi = name;
    return true;
}

// Fields before the last separator are kept even when empty: "a;;b" gives a, an empty field and b,
// while "a;;" gives a and one empty field. A blank line gives no fields.
void TExportImport::Satiri_Sutun_Yap(const QString& Satir_Verisi, QStringList& Sutunlar) const
{
    Sutunlar.clear();
    qsizetype from = 0;
    if (Separator.size() == 1) {
        const QChar sep = Separator.front();
        // The assignment sits in the condition, so from still marks the start of the unread rest
        // when no separator is left.
        for (qsizetype at; (at = Satir_Verisi.indexOf(sep, from)) >= 0; from = at + 1)
            Sutunlar.append(Satir_Verisi.mid(from, at - from));
    } else if (!Separator.isEmpty()) {
        // The whole separator goes, however long it is.
        for (qsizetype at; (at = Satir_Verisi.indexOf(Separator, from)) >= 0; from = at + Separator.size())
            Sutunlar.append(Satir_Verisi.mid(from, at - from));
    }
    const QStringView rest = QStringView(Satir_Verisi).mid(from);
    if (!blank(rest))
        Sutunlar.append(rest.toString());
}

bool TExportImport::Dosyadan_Oku(const QString& FileName, QStringList& Satirlar)
{
    Satirlar.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll also returns what it got before a read error, so the error is asked for separately
    // and a partial file is not taken as whole.
    if (file.error() != QFileDevice::NoError)
        return false;
    Satirlar = Metni_Satirlara_Bol(bytes);
    return true;
}

// A file from a Linux desktop has no mark but is UTF-8; Windows-1254 Turkish text
// with its letters above 0x7F is practically never valid UTF-8.
static bool readsAsUtf8(QByteArrayView Veri)
{
    // Pure ASCII answers false, since it needs no UTF-8 decoding to be read correctly.
    if (std::all_of(Veri.begin(), Veri.end(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    // The decoder works only when its result is turned into a QString; without that conversion
    // hasError would have nothing to report.
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)QString(d.decode(Veri));
    return !d.hasError();
}

QStringList TExportImport::Metni_Satirlara_Bol(const QByteArray& Veri)
{
    auto decode = [&](QStringConverter::Encoding E, qsizetype Skip) {
        QStringDecoder d(E, QStringConverter::Flag::Stateless);
        return QString(d.decode(QByteArrayView(Veri).sliced(Skip)));
    };
    QString text;
    // The marks are tested before the guess by content, and Skip leaves them out of the text, or
    // they would stick to the first field of the first line.
    if (Veri.startsWith("\xEF\xBB\xBF"))
        text = decode(QStringConverter::Utf8, 3);
    else if (Veri.startsWith("\xFF\xFE"))
        text = decode(QStringConverter::Utf16LE, 2);
    else if (Veri.startsWith("\xFE\xFF"))
        text = decode(QStringConverter::Utf16BE, 2);
    else if (readsAsUtf8(Veri))
        text = decode(QStringConverter::Utf8, 0);
    else
        text = Ansi::Decode(Veri);
    return splitLines(text);
}
