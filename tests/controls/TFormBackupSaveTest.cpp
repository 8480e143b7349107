/*
 * Runs the backup dialog on a temporary SQLite database and checks the folder it keeps, the file
 * it writes and the message it leaves. The chosen folder goes into the text box and the database
 * settings; the backup takes its folder from those settings and its file name from the clock. The
 * fake clock and the sink are created before the form so that they are in place for what it does.
 */
#include "controls/TFormBackupSave.h"
#include "controls/TSelectDirectory.h"
#include "core/TVeritabani.h"
#include "platform/TMessageSink.h"
#include "tests/core/FakeClock.h"
#include "tests/support/DbTestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TFormBackupSave, PicksTheFolderKeepsItAndNamesTheBackupByTheClock)
{
    DbTestDatabase test(TDBDialect::deSQLite);
    ASSERT_TRUE(test.Ready());
    TVeritabani db(test.Info);
    ASSERT_TRUE(db.Connected());
    TRecordingSink sink;
    FakeClock clock(tarnZaman::EncodeDateTime(2024, 3, 7, 9, 5, 30));
    QTemporaryDir root;
    const QString picked = QDir(root.path()).absoluteFilePath("Yedek");
    ASSERT_TRUE(QDir().mkpath(picked));

    TFormBackupSave form(db);
    EXPECT_EQ(form.SD->Title, "Bir Klasör Seçiniz");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The click below blocks while the folder dialog is open, so the answer is prepared in
    // advance. The zero timer waits for an event loop to run it.
    form.SD->OnShow = [&](QFileDialog& b) {
        QTimer::singleShot(0, &b, [&b, picked] {
            b.selectFile(picked);
            // QFileDialog makes accept protected while QDialog has it public, hence the cast.
            static_cast<QDialog&>(b).accept();
        });
    };
    form.Btn_Arastir->click();
    EXPECT_EQ(form.Edit_Konum->text(), picked + "/");
    // the folder box only shows the choice: it takes no focus and no typing
    EXPECT_TRUE(form.Edit_Konum->isReadOnly());
    EXPECT_EQ(form.Edit_Konum->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(form.Edit_Konum, Qt::LeftButton);
    EXPECT_FALSE(form.Edit_Konum->hasFocus());
    QTest::keyClicks(form.Edit_Konum, "/baska");
    EXPECT_EQ(form.Edit_Konum->text(), picked + "/");
    // Loading the settings again shows that the folder was stored and not just kept in memory.
    db.LoadSettings();
    EXPECT_EQ(db.DBInfo.Backup_Folder, picked + "/");

    // A folder that is not there yet is made first.
    db.DBInfo.Backup_Folder = picked + "/Yeni/";
    form.Btn_Yedek_Al->click();
    // The backup starts some time after the click, so the test waits for the form to close itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString written = picked + "/Yeni/2024_03_07 - 09_05_30.zdc";
    EXPECT_TRUE(QFile::exists(written));
    // one line tells where the backup went
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Yedek alındı: " + written);
    EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_ICONINFORMATION));
    EXPECT_TRUE(db.Connected());
}

// An empty folder must stop the backup before the form hides its controls. The wait outlasts the
// delayed start, so a backup that began anyway would show in the checks after it.
TEST(TFormBackupSave, WithoutAFolderTheDialogStaysUsableAndNamesItsButton)
{
    DbTestDatabase test(TDBDialect::deSQLite);
    ASSERT_TRUE(test.Ready());
    TVeritabani db(test.Info);
    ASSERT_TRUE(db.Connected());
    db.DBInfo.Backup_Folder.clear();
    TRecordingSink sink;
    TFormBackupSave form(db);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab().save(QCoreApplication::applicationDirPath() + "/TFormBackupSave.png");
    form.Btn_Yedek_Al->click();
    QTest::qWait(30); // the backup would start 10 ms later
    ASSERT_EQ(sink.Messages.size(), 1u);
    // The warning quotes the button's caption, so the two texts have to change together.
    EXPECT_TRUE(sink.Messages[0].Text.contains("\"" + form.Btn_Arastir->text() + "\""))
        << sink.Messages[0].Text.toStdString();
    EXPECT_EQ(form.Btn_Arastir->text(), "Araştır");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Panel_Form->isVisible());
    EXPECT_TRUE(form.Btn_Yedek_Al->isVisible());
    EXPECT_TRUE(form.Btn_Cikis->isVisible());
    EXPECT_FALSE(form.Gosterge->isVisible());
    EXPECT_GE(form.Btn_Arastir->width(), form.Btn_Arastir->fontMetrics().horizontalAdvance("Araştır"));
}
