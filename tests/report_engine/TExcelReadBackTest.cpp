// A sheet formatted as the report exports format theirs, written, and read back by
// another program (Python's openpyxl), so what the file holds is checked, not our model.
#include "report_engine/TExcel.h"

#include "tests/report_engine/ExcelFixture.h"
#include "tests/support/Openpyxl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Prints one JSON object describing the first sheet. It calls shown() and kind() without defining
// them, so it runs only behind Openpyxl_Shown, which the test puts in front. rgb() keeps the last
// six digits of the colour, dropping the alpha part, and gives None where the colour is not a
// plain string. The style numbers of A1 and B1 come from the raw XML, by a pattern that expects s
// right after r in the cell's tag.
const char* ReadScript = R"PY(
import json, re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
# openpyxl shows the covered cells of a merged area without their look: read the file
sheet_xml = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode()
ws = wb.worksheets[0]
def rgb(c):
    return c.rgb[-6:] if c is not None and isinstance(c.rgb, str) else None
def cell(a):
    c = ws[a]
    b = c.border
    return {
        "value": shown(c), "kind": kind(c), "type": c.data_type, "format": c.number_format,
        "fill": rgb(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
        "bold": bool(c.font.b), "italic": bool(c.font.i), "underline": c.font.u,
        "size": c.font.sz, "name": c.font.name, "color": rgb(c.font.color),
        "h": c.alignment.horizontal, "v": c.alignment.vertical,
        "borders": [b.left.style, b.right.style, b.top.style, b.bottom.style],
        "border_color": rgb(b.left.color),
    }
print(json.dumps({
    "sheets": wb.sheetnames,
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "gridlines": ws.sheet_view.showGridLines,
    "b1_style": (re.search(r'<c r="B1" s="(\d+)"', sheet_xml) or [None, None])[1],
    "a1_style": (re.search(r'<c r="A1" s="(\d+)"', sheet_xml) or [None, None])[1],
    "width_c": ws.column_dimensions["C"].width,
    "height_1": ws.row_dimensions[1].height,
    "height_5": ws.row_dimensions[5].height,
    "height_9": ws.row_dimensions[9].height,
    "cells": {a: cell(a) for a in ["A1", "B1", "A3", "A4", "B4", "A5", "B5", "C5", "A6", "B6", "C6", "D9",
                                   "A10", "B10", "C10", "D10"]},
}))
)PY";

} // namespace

using TExcelReadBackTest = ExcelFixture;

// Builds a title, a date line, headers, two text rows and four typed values, shows the book so
// that it is written, and checks the JSON the Python script makes of it. Colours go in as BGR and
// come back as RGB.
TEST_F(TExcelReadBackTest, AFormattedSheetReadsBackAsWritten)
{
    const QString python = Openpyxl_Python();
    // A missing interpreter fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(python.isEmpty()) << "python3 with openpyxl is missing (scripts/setup installs python3-openpyxl)";

    TExcel x(false, QString::fromUtf8("Geçiş Raporu"));
    TFont title;
    title.Name = "Tahoma";
    title.Size = 14;
    title.Style = fsBold;
    title.Color = 0x00FF00; // green either way
    // Merges A1:D1, sets the row height to 25 and fills it red. The two alignments here are
    // vertical first, then horizontal.
    TExcelRange r = x.SetRange("A1:D1", true, 25, 0x0000FF, &title, 0, xlNone, xlCenter, xlCenter);
    r.SetCells(QString::fromUtf8("GEÇİŞ RAPORU"));
    // Merge takes the horizontal alignment first, the other way round from SetRange; A3 is
    // expected to read back as "right".
    r = x.Merge("A3:D3", 15, xlRight, xlCenter, xlNone, xlNone);
    r.SetCells("Rapor Tarihi:   01.12.2026 ~ 14.12.2026");
    x.SetFont("A3:D3", "Tahoma", 8, xlNone, false, true, true);
    const char* headers[] = {"Tarih", "Saat", "Kart No", "Kapı Adı"};
    const int widths[] = {13, 10, 25, 20};
    for (int c = 0; c < 4; ++c) {
        const QString cell = QChar(u'A' + c) + QStringLiteral("4");
        r = x.SetRange(cell, false, 25, 0xFFFFFF, &title, 0x808080, xlContinuous, xlCenter, xlCenter);
        r.SetCells(QString::fromUtf8(headers[c]));
        // Replaces the white fill that SetRange has just given, so B4 is expected as E0E0E0.
        r.Interior().SetColor(0xE0E0E0);
        r.SetColumnWidth(widths[c]);
    }
    const QString rows[2][4] = {{"14.12.2026", "09:05:07", "1234567890123456789", QString::fromUtf8("Ana Kapı")},
                                {"14.12.2026", "09:06:00", "0042", "Otopark"}};
    // These values are set as strings and must stay text: the 19-digit card number has more digits
    // than a double can hold, and 0042 would lose its zeros as a number.
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 4; ++c)
            x.GetRange(QChar(u'A' + c) + QString::number(5 + i), nullptr, xlNone, xlNone, xlNone).SetCells(rows[i][c]);
        x.GetRange(QStringLiteral("A%1:D%1").arg(5 + i), nullptr, xlNone, xlNone, xlNone)
            .Interior()
            .SetColor(i % 2 ? 0xF6F6F6 : 0xFFFFFF);
    }
    // BGR 0xFF0000 is blue, which the script reports as 0000FF. Inner edges are drawn as well, so
    // a cell in the middle has all four.
    x.SetBorders("A5:D6", xlContinuous, 0xFF0000);
    x.SetAlign("C5:C6", xlLeft, xlCenter);
    // typed values: a day, a time of day, a duration past a day, a number
    const std::pair<double, const char*> typed[] = {
        {46005.0, "dd.mm.yyyy"}, {(9 * 3600 + 5 * 60 + 7) / 86400.0, "hh:mm:ss"}, {(31 * 3600 + 5) / 86400.0, "[h]:mm:ss"},
        {123456789012345.0, "0"}};
    // Row 10 gets doubles counted in days. 46005 is 14.12.2025; 32707 / 86400 is the time
    // 09:05:07; 111605 / 86400 is more than one day, and the [h] format shows it as 31 hours
    // instead of 7. The last has 15 digits, which a double holds exactly.
    for (int c = 0; c < 4; ++c) {
        TExcelRange t = x.GetRange(QChar(u'A' + c) + QStringLiteral("10"), nullptr, xlNone, xlNone, xlNone);
        t.SetCells(typed[c].first);
        t.SetNumberFormat(typed[c].second);
    }
    r = x.GetRange("D9", nullptr, xlNone, xlNone, xlNone);
    // Row 9 has a height but no value, so the file must keep rows that are otherwise empty.
    x.SetRowHeight(r, 30);
    // Writes the file and hands its path to the fixture's opener, which puts it in Opened. It has
    // to follow all edits, as the book is closed once shown.
    x.Excel().SetVisible(true);
    ASSERT_EQ(Opened.size(), 1);

    QProcess p;
    // With -c, Python puts the next argument in sys.argv[1], where the script looks for the file.
    p.start(python, {"-c", QString::fromUtf8(Openpyxl_Shown) + ReadScript, Opened[0]});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not valid JSON gives an empty object, which the next line stops on.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    ASSERT_FALSE(o.isEmpty());

    EXPECT_EQ(o["sheets"].toArray(), QJsonArray{QString::fromUtf8("Geçiş Raporu")});
    EXPECT_EQ(o["merged"].toArray(), (QJsonArray{"A1:D1", "A3:D3"}));
    EXPECT_FALSE(o["gridlines"].toBool());
    EXPECT_NEAR(o["width_c"].toDouble(), 25, 1); // the writer adds the cell padding
    EXPECT_EQ(o["height_1"].toDouble(), 25);
    // No height was set for row 5, so the script prints null. isNull() is false for a key that is
    // absent, so this also shows that the script reported the entry.
    EXPECT_TRUE(o["height_5"].isNull());
    EXPECT_EQ(o["height_9"].toDouble(), 30);

    const QJsonObject cells = o["cells"].toObject();
    const auto at = [&](const char* a) { return cells[a].toObject(); };
    const QJsonObject a1 = at("A1");
    EXPECT_EQ(a1["value"].toString(), QString::fromUtf8("GEÇİŞ RAPORU"));
    EXPECT_EQ(a1["fill"].toString(), "FF0000"); // BGR $0000FF is red
    EXPECT_TRUE(a1["bold"].toBool());
    EXPECT_FALSE(a1["italic"].toBool());
    EXPECT_EQ(a1["size"].toDouble(), 14);
    EXPECT_EQ(a1["name"].toString(), "Tahoma");
    EXPECT_EQ(a1["color"].toString(), "00FF00");
    EXPECT_EQ(a1["h"].toString(), "center");
    EXPECT_EQ(a1["v"].toString(), "center");
    EXPECT_TRUE(at("B1")["value"].isNull());
    // Needed before the comparison: if the pattern found neither cell, both styles would be null
    // and count as equal.
    EXPECT_FALSE(o["b1_style"].toString().isEmpty());
    EXPECT_EQ(o["b1_style"], o["a1_style"]); // the covered cells keep their look

    const QJsonObject a3 = at("A3");
    EXPECT_EQ(a3["value"].toString(), "Rapor Tarihi:   01.12.2026 ~ 14.12.2026");
    EXPECT_EQ(a3["h"].toString(), "right");
    EXPECT_TRUE(a3["italic"].toBool());
    EXPECT_EQ(a3["underline"].toString(), "single");
    EXPECT_EQ(a3["size"].toDouble(), 8);
    EXPECT_TRUE(a3["fill"].isNull());

    const QJsonObject b4 = at("B4");
    EXPECT_EQ(b4["value"].toString(), "Saat");
    EXPECT_EQ(b4["fill"].toString(), "E0E0E0");
    EXPECT_EQ(b4["borders"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"}));
    EXPECT_EQ(b4["border_color"].toString(), "808080");

    const std::tuple<const char*, const char*, const char*> typedBack[] = {{"A10", "datetime", "14.12.2025"},
                                                                        {"B10", "time", "09:05:07"},
                                                                        {"C10", "timedelta", "31:00:05"},
                                                                        {"D10", "int", "123456789012345"}};
    // The number format alone decides what openpyxl makes of a numeric cell: the day, the time and
    // the duration come back with type "d", the plain number with "n".
    for (const auto& [cell, kind, value] : typedBack) {
        EXPECT_EQ(at(cell)["kind"].toString(), kind) << cell;
        EXPECT_EQ(at(cell)["value"].toString(), value) << cell;
        // std::string makes this compare the characters; two char pointers would compare
        // addresses.
        EXPECT_EQ(at(cell)["type"].toString(), kind == std::string("int") ? "n" : "d") << cell;
    }

    // inner edges of the data block, the stripes, the text kept as written
    for (const char* a : {"A5", "B5", "C5", "A6", "B6", "C6"}) {
        EXPECT_EQ(at(a)["borders"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"})) << a;
        EXPECT_EQ(at(a)["border_color"].toString(), "0000FF") << a;
        // Type "s" is text, so the date and the digits in these cells were not turned into
        // numbers.
        EXPECT_EQ(at(a)["type"].toString(), "s") << a;
    }
    // The stripes were set on whole rows: row 5 has i = 0 and is white, row 6 has i = 1 and is
    // grey.
    EXPECT_EQ(at("B5")["fill"].toString(), "FFFFFF");
    EXPECT_EQ(at("B6")["fill"].toString(), "F6F6F6");
    EXPECT_EQ(at("C5")["value"].toString(), "1234567890123456789");
    EXPECT_EQ(at("C6")["value"].toString(), "0042");
    EXPECT_EQ(at("C5")["h"].toString(), "left");
    EXPECT_EQ(at("A5")["value"].toString(), "14.12.2026");
    EXPECT_TRUE(at("D9")["value"].isNull());
}
