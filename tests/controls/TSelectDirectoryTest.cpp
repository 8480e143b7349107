/*
 * Tests a folder picker: the translation of its flags, the start folder, confirming and
 * cancelling, and the Turkish texts of the file list. Execute blocks until its dialog closes, so
 * each test works through OnShow, which queues the steps to run once the dialog is up. The result
 * comes back in SelDir, which is also the start folder of the next run.
 */
#include "controls/TSelectDirectory.h"

#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TSelectDirectory, OptionWordOfTheFlags)
{
    TSelectDirectory picker;
    EXPECT_EQ(picker.Title, "Klasör Seçiniz");
    EXPECT_EQ(picker.Flags, 160u);
    // The picker's own flag bits are not the bits of the option word: 160 is 0xA0 and comes out as
    // 0x50.
    EXPECT_EQ(TSelectDirectory::OptionWord(picker.Flags), 0x50u);
    EXPECT_EQ(TSelectDirectory::OptionWord(SelectDirectoryFlag(sd_UseNewUI) | SelectDirectoryFlag(sd_ReturnOnlyFSDirs)),
              0x51u);
    EXPECT_EQ(TSelectDirectory::OptionWord(SelectDirectoryFlag(sd_BrowseFileJunctions)), 0x10000u);
    EXPECT_EQ(TSelectDirectory::OptionWord(0), 0u);
}

TEST(TSelectDirectory, PreselectsConfirmsAndCancels)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("Yedek"));
    const QString sub = root.path() + "/Yedek";

    TSelectDirectory picker;
    picker.Title = "Bir Klasör Seçiniz";
    // The blanks around the path are deliberate: the dialog must open in the folder without them.
    picker.SelDir = "  " + root.path() + " ";
    QString shownIn, title;
    picker.OnShow = [&](QFileDialog& b) {
        shownIn = b.directory().absolutePath();
        title = b.windowTitle();
        // Queued with a zero timer, so it runs inside the dialog's event loop and not before it.
        // With the dialog as context, the call is dropped if the dialog is gone first.
        QTimer::singleShot(0, &b, [&b, sub] {
            b.selectFile(sub);
            // QFileDialog makes accept() protected; through QDialog it is public.
            static_cast<QDialog&>(b).accept();
        });
    };
    EXPECT_TRUE(picker.Execute());
    EXPECT_EQ(shownIn, QDir(root.path()).absolutePath());
    EXPECT_EQ(title, "Bir Klasör Seçiniz");
    // Both sides go through QDir, so a difference in how the path is written does not count.
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());

    // Confirming the preselected folder itself gives that folder.
    picker.OnShow = [](QFileDialog& b) { QTimer::singleShot(0, &b, [&b] { static_cast<QDialog&>(b).accept(); }); };
    // SelDir now holds the result of the first run, so this run starts with that folder
    // preselected.
    EXPECT_TRUE(picker.Execute());
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());

    picker.OnShow = [](QFileDialog& b) { QTimer::singleShot(0, &b, [&b] { b.reject(); }); };
    EXPECT_FALSE(picker.Execute());
    // Cancelling returns false and leaves the earlier choice in SelDir.
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());
}

// The file list says "Klasör" and gives dates as the station writes them: no English month or kind.
TEST(TSelectDirectory, FileListKindsAndDatesAreTurkish)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir("Yedekler"));
    QFile file(root.filePath("kisiler.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Matches "15.03.2024 09:05" and rejects a month written as a word.
    const QRegularExpression turkishDate("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$");
    TSelectDirectory picker;
    // Files must be listed too, so that both a folder row and a file row appear.
    picker.Flags |= SelectDirectoryFlag(sd_BrowseIncludeFiles);
    picker.SelDir = root.path();
    QStringList rows;
    picker.OnShow = [&](QFileDialog& b) {
        QTimer::singleShot(0, &b, [&] {
            auto* view = b.findChild<QTreeView*>("treeView");
            EXPECT_TRUE(view);
            // The dialog has to be closed on this path as well, otherwise Execute would not
            // return.
            if (!view) {
                b.reject();
                return;
            }
            QAbstractItemModel* m = view->model();
            // The file system model fills in the background, so the rows are awaited before they
            // are read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) == 2; }, 5000));
            const QModelIndex top = view->rootIndex();
            for (int r = 0; r < m->rowCount(top); ++r) {
                const QString name = m->index(r, 0, top).data().toString();
                // Column 1, the size, is skipped; kind and date follow it.
                const QString kind = m->index(r, 2, top).data().toString();
                const QString date = m->index(r, 3, top).data().toString();
                EXPECT_TRUE(turkishDate.match(date).hasMatch()) << date.toStdString();
                rows << name + "|" + kind;
            }
            b.reject();
        });
    };
    EXPECT_FALSE(picker.Execute());
    // Sorted by character code, so the capital Y comes before k whatever order the view uses.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Yedekler|Klasör", "kisiler.csv|CSV Dosyası"}));
}
