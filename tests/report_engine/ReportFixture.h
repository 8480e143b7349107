#pragma once
// A report control on a page of chosen usable height, with model lines made in code.
#include "report_engine/TPrinterReportControl.h"

#include <gtest/gtest.h>

class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override { TDeviceResolution::Screen() = {96, 96, 0, 0}; }

    // Usable height in screen pixels with no top or bottom margin.
    void UsableHeight(int Pixels)
    {
        Rpt.PageConf().Set_PaperSize(ppCustom);
        Rpt.PageConf().Margins().Top = 0;
        Rpt.PageConf().Margins().Bottom = 0;
        Rpt.PageConf().Set_Length(Pixels / 96.0);
    }

    // A model line of the given height in screen pixels, with labels of these names.
    TModelIndex Model(const QString& Name, int HeightPx, const QStringList& Labels = {})
    {
        const TModelIndex m = Rpt.Models.Add(Name);
        TReportModelLine* line = Rpt.Models.Get_ModelLine(m);
        line->Size = Pixel_To_Printer_Size(0, 0, 700, HeightPx);
        int left = 0;
        for (const QString& label : Labels) {
            TPrinterControl c;
            c.Init();
            c.CtrlType = ctLabel;
            c.Name = label;
            c.Data = label;
            c.Properties->Size = Pixel_To_Printer_Size(left, 0, 100, HeightPx);
            Rpt.Models.AddControl(m, c);
            left += 100;
        }
        return m;
    }

    TDeviceResolution::TKeep Keep;
    TPrinterReportControl Rpt;
};
