// Where the file dialogs start: the backup dialogs in the backup folder, the PDF and
// CSV dialogs in the station folder's exports, anything else in the home folder; never
// the program's working folder.
#include "app/TFormMain.h"
#include "controls/TExportImport.h"
#include "controls/TFormBackupSave.h"
#include "controls/TFormDosyaveAlanSecimi.h"
#include "controls/TFormImport.h"
#include "core/TGlobals.h"
#include "core/TVeritabani.h"
#include "report_engine/TPrinterReportControl.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The folder of the next file dialog that opens; the dialog is cancelled at once.
class TDialogFolder
{
public:
    explicit TDialogFolder(const QString& Png = QString())
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this, Png] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            FTimer.stop();
            Folder = d->directory().absolutePath();
            for (auto l : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept,
                           QFileDialog::Reject})
                Texts << d->labelText(l);
            for (int c = 0; c < 4; ++c)
                Texts << d->proxyModel()->headerData(c, Qt::Horizontal).toString();
            if (!Png.isEmpty())
                TTestWindow::SavePng(d, Png);
            d->reject();
        });
        FTimer.start(0);
    }

    QString Folder;
    // The labels, buttons and column captions the operator reads.
    QStringList Texts;

private:
    QTimer FTimer;
};

} // namespace

class TFileDialogFolderTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A working folder of its own that no dialog may start in.
        ASSERT_TRUE(FWork.isValid());
        FKept_Work = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(FWork.path()));
        Exports = QDir(TGlobals::ExportsFolder()).absolutePath();
        Home = QDir::homePath();
        ASSERT_NE(Home, QDir(FWork.path()).absolutePath());
    }
    void TearDown() override
    {
        if (!FKept_Work.isEmpty())
            QDir::setCurrent(FKept_Work);
        TStationFixture::TearDown();
    }

    QString Exports, Home;

private:
    QTemporaryDir FWork;
    QString FKept_Work;
};

TEST_P(TFileDialogFolderTest, BackupDialogsStartInTheBackupFolderElseHome)
{
    TVeritabani& db = MainClass->Database();
    db.DBInfo.Backup_Folder.clear();
    TFormMain& f = Main();
    {
        TDialogFolder open;
        f.MenuItem_Backup_LoadClick();
        EXPECT_EQ(open.Folder, Home) << "no backup folder yet";
    }
    {
        TFormBackupSave form(db, &f);
        form.show();
        TDialogFolder browse;
        form.Btn_Arastir->click();
        EXPECT_EQ(browse.Folder, Home);
    }
    QTemporaryDir backups;
    db.DBInfo.Backup_Folder = backups.path() + "/";
    {
        TDialogFolder open("file_dialog_yedek_ac");
        f.MenuItem_Backup_LoadClick();
        EXPECT_EQ(open.Folder, backups.path());
        EXPECT_EQ(open.Texts.mid(0, 5), QStringList({"Konum:", "Dosya adı:", "Dosya türü:", "Aç", "İptal"}));
    }
    {
        TFormBackupSave form(db, &f);
        form.show();
        TDialogFolder browse;
        form.Btn_Arastir->click();
        EXPECT_EQ(browse.Folder, backups.path());
    }
}

TEST_P(TFileDialogFolderTest, PdfAndCsvDialogsStartInTheExports)
{
    {
        TDialogFolder pdf("file_dialog_pdf");
        EXPECT_EQ(TRptPrinter::Ask_Pdf_File()(), QString());
        EXPECT_EQ(pdf.Folder, Exports);
        EXPECT_EQ(pdf.Texts, QStringList({"Konum:", "Dosya adı:", "Dosya türü:", "Kaydet", "İptal", "Ad", "Boyut",
                                          "Tür", "Değiştirilme Tarihi"}));
    }
    TExportImport ei;
    {
        TFormDosyaveAlanSecimi form(ei);
        form.show();
        // a bare name typed in the box is no folder to start in
        form.Edit_Dosya->setText("liste.csv");
        TDialogFolder save;
        form.Btn_Arastir->click();
        EXPECT_EQ(save.Folder, Exports);
    }
    {
        TFormImport form(ei);
        form.show();
        TDialogFolder open;
        form.Btn_Arastir->click();
        EXPECT_EQ(open.Folder, Exports);
    }
    // a file named with its folder starts there
    QTemporaryDir elsewhere;
    TFormImport form(ei);
    form.show();
    form.Edit_Dosya->setText(elsewhere.filePath("kisiler.csv"));
    TDialogFolder open;
    form.Btn_Arastir->click();
    EXPECT_EQ(open.Folder, elsewhere.path());
}

PORTAVO_DB_TEST_SUITE(TFileDialogFolderTest);
