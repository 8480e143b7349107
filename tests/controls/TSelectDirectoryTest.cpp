#include "controls/TSelectDirectory.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TSelectDirectory, OptionWordOfTheFlags)
{
    TSelectDirectory picker;
    EXPECT_EQ(picker.Title, "Klasör Seçiniz");
    EXPECT_EQ(picker.Flags, 160u);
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
    picker.SelDir = "  " + root.path() + " ";
    QString shownIn, title;
    picker.OnShow = [&](QFileDialog& b) {
        shownIn = b.directory().absolutePath();
        title = b.windowTitle();
        QTimer::singleShot(0, &b, [&b, sub] {
            b.selectFile(sub);
            static_cast<QDialog&>(b).accept();
        });
    };
    EXPECT_TRUE(picker.Execute());
    EXPECT_EQ(shownIn, QDir(root.path()).absolutePath());
    EXPECT_EQ(title, "Bir Klasör Seçiniz");
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());

    // Confirming the preselected folder itself gives that folder.
    picker.OnShow = [](QFileDialog& b) { QTimer::singleShot(0, &b, [&b] { static_cast<QDialog&>(b).accept(); }); };
    EXPECT_TRUE(picker.Execute());
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());

    picker.OnShow = [](QFileDialog& b) { QTimer::singleShot(0, &b, [&b] { b.reject(); }); };
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(QDir(picker.SelDir).absolutePath(), QDir(sub).absolutePath());
}
