// A report export of 1 000 000 rows by 8 columns (striped fills, borders, a title, group
// headers merged across the row) through the spreadsheet wrapper, against libxlsxwriter
// driven directly with the same values and formats. Both write a real file. The
// counter peak_MiB is the process's resident high-water mark during the run.
#include "bench/BenchMain.h"
#include "report_engine/TExcel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

// Counts group rows as well as data rows: with a group header every 100 000 rows, 10 of the 1 000
// 000 are merged headers. With the four rows above, the last sheet row is 1 000 004, still under
// the xlsx limit of 1 048 576.
constexpr int kRows = 1'000'000;
constexpr int kCols = 8;
constexpr int kFirstRow = 4; // 0-based: title, blank, date, header, then the data
constexpr int kGroupEvery = 100'000;

// The text of a data cell, the same for both writers.
int CellText(char* Buf, size_t Size, int Row, int Col)
{
    switch (Col) {
    case 0: return std::snprintf(Buf, Size, "%02d.12.2026", Row % 28 + 1);
    // Treats the row as seconds of a day: row 3661 gives 01:01:01, and row 86 400 starts again at
    // 00:00:00.
    case 1: return std::snprintf(Buf, Size, "%02d:%02d:%02d", Row / 3600 % 24, Row / 60 % 60, Row % 60);
    case 2: return std::snprintf(Buf, Size, "Personel %d", Row % 5000);
    case 3: return std::snprintf(Buf, Size, "34 ABC %03d", Row % 900);
    // The only column whose text differs on every row, so it adds about a million distinct
    // strings. The LL suffix matters: 999 999 * 7919 is about 7.9 billion, too large for a 32-bit
    // int.
    case 4: return std::snprintf(Buf, Size, "%lld", 1000000000000000000LL + Row * 7919LL);
    case 5: return std::snprintf(Buf, Size, "Kapı %d", Row % 40);
    case 6: return std::snprintf(Buf, Size, "%s", Row % 2 ? "Çıkış" : "Giriş");
    default: return std::snprintf(Buf, Size, "Geçiş başarılı");
    }
}

// Valid only for single-letter columns, C from 0 to 25; the 8 columns here give A to H.
QString Col(int C) { return QString(QChar(u'A' + C)); }

void BM_ExportThroughWrapper(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    // Opener() hands out a reference that outlives this function, so the stub stays installed
    // until it is reset after the loop. It ignores its argument and reports success.
    TExcelApplication::Opener() = [](const QString&) { return true; };
    char buf[64];
    for (auto _ : state) {
        ResetPeakMemory();
        TExcel x(false, "Rapor");
        TFont font;
        font.Name = "Tahoma";
        font.Size = 9;
        font.Style = fsBold;
        x.SetRange("A1:H1", true, 25, 0xE0E0E0, &font, 0, xlNone, xlCenter, xlCenter).SetCells("RAPOR");
        x.Merge("A3:H3", 15, xlRight, xlCenter, xlNone, xlNone).SetCells("Rapor Tarihi:   01.12.2026 ~ 28.12.2026");
        for (int c = 0; c < kCols; ++c) {
            TExcelRange h = x.SetRange(Col(c) + "4", false, 25, 0xFFFFFF, &font, 0xC0C0C0, xlContinuous, xlCenter,
                                       xlCenter);
            h.SetCells(QStringLiteral("Sütun %1").arg(c + 1));
            h.SetColumnWidth(15);
        }
        for (int r = 0; r < kRows; ++r) {
            // Addresses are 1-based, hence the extra 1: r = 0 gives "5", the first row below the
            // header.
            const QString row = QString::number(kFirstRow + r + 1);
            // True for r = 0 too, so the data starts with a group header. That header replaces the
            // row's eight cells.
            if (r % kGroupEvery == 0)
                x.Merge("A" + row + ":H" + row, 20, xlLeft, xlCenter, 0xD0D0D0, xlNone).SetCells("Organizasyon");
            else {
                for (int c = 0; c < kCols; ++c) {
                    const int n = CellText(buf, sizeof buf, r, c);
                    x.GetRange(Col(c) + row, nullptr, xlNone, xlNone, xlNone).SetCells(QString::fromUtf8(buf, n));
                }
                // The stripe is set once for the whole row, after its cells; the parity picks the
                // same colours as stripe[r % 2] in the plain run.
                x.GetRange("A" + row + ":H" + row, nullptr, xlNone, xlNone, xlNone)
                    .Interior()
                    .SetColor(r % 2 ? 0xF6F6F6 : 0xFFFFFF);
            }
        }
        // One range covers all data and group rows, "A5:H1000004". The plain run has no such step:
        // its borders are part of the group and stripe formats.
        x.SetBorders(QStringLiteral("A5:H%1").arg(kFirstRow + kRows), xlContinuous, 0xC0C0C0);
        x.Excel().SetVisible(true);
        state.counters["peak_MiB"] = PeakMemoryMiB();
        for (const QString& f : x.Excel().Written())
            QFile::remove(f);
    }
    TExcelApplication::Opener() = nullptr;
    // A merged group row counts as eight items here and in the plain run, so the two rates stay
    // comparable.
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_ExportThroughLibxlsxwriter(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray file = (home.path() + "/plain.xlsx").toUtf8();
    char buf[64];
    for (auto _ : state) {
        ResetPeakMemory();
        // Opened with default options, so the library holds the cells in memory until the workbook
        // is closed.
        lxw_workbook* book = workbook_new(file.constData());
        lxw_worksheet* ws = workbook_add_worksheet(book, "Rapor");
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        lxw_format* title = workbook_add_format(book);
        format_set_font_name(title, "Tahoma");
        format_set_font_size(title, 9);
        format_set_bold(title);
        format_set_align(title, LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are stored separately, so this second call adds to the
        // first instead of replacing it.
        format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
        format_set_pattern(title, LXW_PATTERN_SOLID);
        format_set_bg_color(title, 0xE0E0E0);
        lxw_format* date = workbook_add_format(book);
        format_set_align(date, LXW_ALIGN_RIGHT);
        format_set_align(date, LXW_ALIGN_VERTICAL_CENTER);
        lxw_format* header = workbook_add_format(book);
        format_set_font_name(header, "Tahoma");
        format_set_font_size(header, 9);
        format_set_bold(header);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        format_set_pattern(header, LXW_PATTERN_SOLID);
        format_set_bg_color(header, 0xFFFFFF);
        format_set_border(header, LXW_BORDER_THIN);
        format_set_border_color(header, 0xC0C0C0);
        lxw_format* group = workbook_add_format(book);
        format_set_align(group, LXW_ALIGN_LEFT);
        format_set_align(group, LXW_ALIGN_VERTICAL_CENTER);
        format_set_pattern(group, LXW_PATTERN_SOLID);
        format_set_bg_color(group, 0xD0D0D0);
        format_set_border(group, LXW_BORDER_THIN);
        format_set_border_color(group, 0xC0C0C0);
        // Formats belong to the workbook, so they are made anew in each iteration, but only once
        // per workbook: all data rows share these two.
        lxw_format* stripe[2];
        for (int i = 0; i < 2; ++i) {
            stripe[i] = workbook_add_format(book);
            format_set_pattern(stripe[i], LXW_PATTERN_SOLID);
            format_set_bg_color(stripe[i], i ? 0xF6F6F6 : 0xFFFFFF);
            format_set_border(stripe[i], LXW_BORDER_THIN);
            format_set_border_color(stripe[i], 0xC0C0C0);
        }
        worksheet_set_row(ws, 0, 25, nullptr);
        // Rows and columns are 0-based and inclusive here, so 0, 0, 0, 7 is A1:H1. The literal 7
        // has to follow kCols - 1.
        worksheet_merge_range(ws, 0, 0, 0, 7, "RAPOR", title);
        worksheet_set_row(ws, 2, 15, nullptr);
        worksheet_merge_range(ws, 2, 0, 2, 7, "Rapor Tarihi:   01.12.2026 ~ 28.12.2026", date);
        worksheet_set_row(ws, 3, 25, nullptr);
        for (int c = 0; c < kCols; ++c) {
            std::snprintf(buf, sizeof buf, "Sütun %d", c + 1);
            worksheet_write_string(ws, 3, lxw_col_t(c), buf, header);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 15, nullptr);
        }
        for (int r = 0; r < kRows; ++r) {
            const auto row = lxw_row_t(kFirstRow + r);
            if (r % kGroupEvery == 0) {
                worksheet_set_row(ws, row, 20, nullptr);
                worksheet_merge_range(ws, row, 0, row, 7, "Organizasyon", group);
                continue;
            }
            for (int c = 0; c < kCols; ++c) {
                CellText(buf, sizeof buf, r, c);
                worksheet_write_string(ws, row, lxw_col_t(c), buf, stripe[r % 2]);
            }
        }
        // Closing writes the file and frees the workbook with its sheet and formats, so none of
        // those pointers may be used afterwards. SkipWithError does not leave the loop body; the
        // lines below still run.
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("the plain write failed");
        // Read after the close, so the peak includes the memory used to assemble the file.
        state.counters["peak_MiB"] = PeakMemoryMiB();
        QFile::remove(QString::fromUtf8(file));
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

// Pinned to one iteration, so the library does not repeat the long export to reach its minimum
// time.
BENCHMARK(BM_ExportThroughLibxlsxwriter)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ExportThroughWrapper)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
