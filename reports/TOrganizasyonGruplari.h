#pragma once
// The print and spreadsheet passes of the reports grouped by organisation only (the
// detailed passage report, the persons without passage, the person list). A row type
// gives Code_Parent_Organizasyon and Organizasyon_Text; a report gives its columns and
// the value of shown column K on a row.
//
// Lines: the title; without grouping the column headers; per organisation (when
// grouping) its line and the column headers; the data lines striped within the group;
// after each group its total and a blank line; with grouping the grand total.

#include "report_engine/TPrinterReportControl.h"
#include "reports/TReportFilter.h"
#include "reports/TReportScheme.h"
#include "core/tarnStr.h"

#include <QString>
#include <cstdint>
#include <vector>

class TOrganizasyonGruplari
{
public:
    TOrganizasyonGruplari() = delete;

    // The bands of these passes.
    struct TBands
    {
        QString Title, Organisation, Header, Data, Total, Blank;
    };
    static TBands Bands()
    {
        return {QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu"),
                QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon"),
                QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu"),
                QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu"),
                QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam"),
                QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş")};
    }

    // "Organisation   -   " before a group's total when grouping.
    static QString Total_Prefix(bool Grouping, const QString& Organisation)
    {
        const QString org = tarnStr::Trim(Organisation);
        return Grouping && !org.isEmpty() ? org + "   -   " : QString();
    }

    // Walks the rows: Organisation at each new organisation when grouping, Row for every
    // row with its number in the group, Total at the end of a group (none for the rows
    // before the first organisation) and after the last row. The count of all rows.
    template <class TRows, class TTotal, class TStart, class TStep>
    static int64_t Gruplar(const TRows& Rows, bool Grouping, TReportProgress& Progress,
                           const TTotal& Total, const TStart& Organisation, const TStep& Row)
    {
        int64_t code = 0;
        QString organisation;
        int64_t count = 0;
        int64_t total = 0;
        for (const auto& r : Rows) {
            Progress.Step();
            if (Grouping && r.Code_Parent_Organizasyon != code) {
                if (code > 0)
                    Total(organisation, count);
                count = 0;
                code = r.Code_Parent_Organizasyon;
                organisation = r.Organizasyon_Text;
                Organisation(organisation);
            }
            Row(r, count);
            ++count;
            ++total;
        }
        Total(organisation, count);
        Progress.Finish();
        return total;
    }

    // The print lines of Rows. Value(K, Row) is shown column K's text on a data line.
    template <class TRows, class TValue>
    static void Yazdir(TPrinterReportControl& Rpt, const TReportFilter& F, const TReportScheme::TPrintColumns& Columns,
                       const TRows& Rows, TReportProgress& Progress, TValue&& Value)
    {
        const TBands b = Bands();
        const QString page = QStringLiteral("Sayfa No");
        const bool grouping = F.Grupla_Organizasyon;
        const TReportFilter::TReportFilterDrawInfo& header = F.DrawInfo[dsColumnHeader];
        TReportScheme::Load_Bands(Rpt, {b.Title, b.Organisation, b.Header, b.Data, b.Total, b.Blank});
        const int x = TReportScheme::Header_Labels(Rpt, b.Header, 0, 34, Columns, header);
        const TPrinterInch width = TReportScheme::Choose_Page(Rpt, x);
        TReportScheme::Size_Organisation(Rpt, b.Organisation, QStringLiteral("Organizasyon"), width,
                                         F.DrawInfo[dsGroupHeader]);
        TReportScheme::TDataBand data(Rpt, b.Data, Columns, TReportScheme::Row_Grey, header.Font.Name);
        TReportScheme::Total_Label(Rpt, b.Total, F.DrawInfo[dsSubTotal], TReportScheme::Row_Grey, header.Font.Name);
        TReportScheme::Title_Line(Rpt, b.Title, F, width);

        if (!grouping)
            Rpt.Lines.Add(b.Header, page);
        const int shown = data.Count();
        const int64_t total = Gruplar(
            Rows, grouping, Progress,
            [&](const QString& Organisation, int64_t Count) {
                TReportScheme::Total_Line(Rpt, b.Total,
                                          Total_Prefix(grouping, Organisation) + "Toplam: " + QString::number(Count) +
                                              "  ");
                Rpt.Lines.Add(b.Blank, page);
            },
            [&](const QString& Organisation) {
                Rpt.Lines.Add(b.Organisation, page);
                Rpt.Lines.SetValue(QStringLiteral("Organizasyon"), "  Organizasyon:    " + Organisation);
                Rpt.Lines.Add(b.Header, page);
            },
            [&](const typename TRows::value_type& R, int64_t Count) {
                if (data.Add(TReportScheme::Stripe(Count)))
                    for (int k = 0; k < shown; ++k)
                        data.Set(k, Value(k, R));
            });
        if (grouping)
            TReportScheme::Total_Line(Rpt, b.Total, "Genel Toplam: " + QString::number(total) + "  ",
                                      &F.DrawInfo[dsGrandTotal]);
    }

    // The sheet rows of Rows, from the title rows on. Value(K, Row) is shown column K's
    // cell.
    template <class TRows, class TValue>
    static void Sayfa_Yaz(TReportSheet& Sheet, const TReportFilter& F, const TRows& Rows,
                          TReportProgress& Progress, TValue&& Value)
    {
        const bool grouping = F.Grupla_Organizasyon;
        Sheet.Title_Rows();
        if (!grouping)
            Sheet.Header_Row();
        const int shown = Sheet.Count();
        const int64_t total = Gruplar(
            Rows, grouping, Progress,
            [&](const QString& Organisation, int64_t Count) {
                const int first = Sheet.Start_Row;
                Sheet.Total_Row(int(first + Count),
                                Total_Prefix(grouping, Organisation) + "Toplam:  " + QString::number(Count) + " ",
                                F.DrawInfo[dsSubTotal]);
                Sheet.Format_Block(first, int(first + Count - 1));
                Sheet.Row += 2;
            },
            [&](const QString& Organisation) {
                Sheet.Organisation_Row(Organisation);
                Sheet.Header_Row();
            },
            [&](const typename TRows::value_type& R, int64_t Count) {
                for (int k = 0; k < shown; ++k)
                    Sheet.Cell(k, Value(k, R));
                Sheet.Stripe_Row(TReportScheme::Stripe(Count));
            });
        if (grouping)
            Sheet.Total_Row(Sheet.Row, "Genel Toplam:  " + QString::number(total) + " ", F.DrawInfo[dsGrandTotal]);
    }
};
