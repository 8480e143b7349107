#pragma once
// What a report test sets up around the report engine while it lives: report files
// compiled where they are used, sheets written through the shared workbook, and the
// desktop opener replaced by a recorder of the files it is handed. All restored when it goes.

#include "core/TGlobals.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TExcelWorkbook.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"

#include <QStringList>

#include <functional>

class TReportHooks
{
public:
    explicit TReportHooks(QStringList& Opened) : FOpener(TExcelApplication::Opener())
    {
        TGlobals::ReportCompiler() = [](const QString& File) {
            TFormRaporTasarim form;
            TPrinterReportCompiler().Compile(File, form);
        };
        TMainClass::Excel_Sheet_Opener() = &TExcel::Open_Shared_Sheet;
        TExcelApplication::Opener() = [&Opened](const QString& File) {
            Opened << File;
            return true;
        };
    }
    ~TReportHooks()
    {
        TExcelApplication::Opener() = FOpener;
        TMainClass::Excel_Sheet_Opener() = nullptr;
        TGlobals::ReportCompiler() = nullptr;
    }
    TReportHooks(const TReportHooks&) = delete;
    TReportHooks& operator=(const TReportHooks&) = delete;

private:
    std::function<bool(const QString&)> FOpener;
};
