#pragma once
// A station folder of its own, the message sink recording, and the desktop opener
// replaced by a recorder of the files it is handed.

#include "platform/TMessageSink.h"
#include "report_engine/TExcelWorkbook.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ExcelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        FOldHome = qgetenv("PORTAVO_HOME");
        qputenv("PORTAVO_HOME", Home.path().toUtf8());
        FOldOpener = TExcelApplication::Opener();
        TExcelApplication::Opener() = [this](const QString& File) {
            Opened << File;
            return OpenerAnswers;
        };
    }
    void TearDown() override
    {
        TExcelApplication::Opener() = FOldOpener;
        qputenv("PORTAVO_HOME", FOldHome);
    }

    QString Exports() const { return Home.path() + "/Exports/"; }
    QStringList ExportFiles() const { return QDir(Exports()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir Home;
    TRecordingSink Sink;
    QStringList Opened;
    bool OpenerAnswers = true;

private:
    QByteArray FOldHome;
    std::function<bool(const QString&)> FOldOpener;
};
