/*
 * Checks file names, folders, size texts, memory figures, focus, thread termination, system facts
 * and printers against the machine the tests run on. File tests work inside a QTemporaryDir, which
 * removes its contents when it goes out of scope. Where a value depends on the machine, the tests
 * check relations between results instead of fixed numbers. The thread test is the one with an
 * order to keep: start, wait until running, request, then join.
 */
#include "core/tarnMath.h"
#include "core/tarnPrinter.h"
#include "core/tarnSistem.h"
#include "tests/support/TJoinedThread.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace {

// Creates an empty file, or empties an existing one; the destructor closes it. A failed ASSERT
// leaves only this helper, so the calling test is marked as failed but runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(tarnSistem, NumberedFileNames)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/R/";
    ASSERT_TRUE(tarnSistem::Dizin_Olustur(dir));
    // With the plain name and number 0 both taken, the first free name is Liste_1.txt. Passing
    // false skips that search and returns the name even though the file exists.
    touch(dir + "Liste.txt");
    touch(dir + "Liste_0.txt");
    EXPECT_EQ(tarnSistem::Dosya_Adi_Ayarla(dir + "Liste.txt", "", true), dir + "Liste_1.txt");
    EXPECT_EQ(tarnSistem::Dosya_Adi_Ayarla(dir + "Liste.txt", "", false), dir + "Liste.txt");

    // The extension is trimmed and gets its dot if it lacks one, so " pdf " and ".pdf" give the
    // same name. A blank extension leaves the name as it was.
    const std::tuple<QString, QString, QString> cases[] = {
        {"/r/Liste.txt", ".pdf", "/r/Liste.pdf"},
        {"/r/Liste.txt", " pdf ", "/r/Liste.pdf"},
        {"/r/Liste.txt", "   ", "/r/Liste.txt"},
        {"/r/Liste", "", "/r/Liste"},
        {"Liste.txt", "csv", "Liste.csv"},
    };
    for (const auto& [name, ext, expected] : cases)
        EXPECT_EQ(tarnSistem::Dosya_Adi_Ayarla(name, ext, false), expected) << name.toStdString();
}

TEST(tarnSistem, PathParts)
{
    // Only the part after the last dot is cut, and a dot in a folder name, as in "/a.b/Liste",
    // does not count.
    EXPECT_EQ(tarnSistem::ExtractFileNameNoExt("/R/x.txt2.txt"), "x.txt2");
    EXPECT_EQ(tarnSistem::ExtractFileNameNoExt("Liste"), "Liste");
    EXPECT_EQ(tarnSistem::ExtractFileNameNoExt("/a.b/Liste"), "Liste");
    EXPECT_EQ(tarnSistem::ExtractFilePath("  /R/x.txt "), "/R/");
    EXPECT_EQ(tarnSistem::ExtractFilePath("x.txt"), "");
    EXPECT_TRUE(tarnSistem::Sistem_Temp_Klasoru().endsWith('/'));
}

TEST(tarnSistem, Folders)
{
    QTemporaryDir tmp;
    // A folder that already exists counts as success.
    EXPECT_TRUE(tarnSistem::Dizin_Olustur(tmp.path()));
    EXPECT_TRUE(tarnSistem::Dizin_Olustur(tmp.path() + "/a/b/c"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/a/b/c").isDir());
    EXPECT_FALSE(tarnSistem::Dizin_Olustur("  "));
    touch(tmp.path() + "/file");
    // A plain file stands where a folder is needed, so the path cannot be made.
    EXPECT_FALSE(tarnSistem::Dizin_Olustur(tmp.path() + "/file/sub"));
}

TEST(tarnSistem, SizeTextsAndMemory)
{
    tarnMath::SetOndalik_Ayiraci(u',');
    // A unit is used only above one whole of it: 1024 stays in bytes while 1025 becomes KB, and
    // exactly 1 GB still reads "1024 MB". The figure is rounded to a whole number, so 1536 MB,
    // which is 1.5 GB, shows as "2 GB". Zero prints no digit at all.
    const std::pair<double, QString> cases[] = {
        {8 * 1073741824.0, "8 GB"}, {1073741824.0, "1024 MB"}, {1536.0 * 1048576, "2 GB"},
        {1024, "1024 Byte(s)"}, {1025, "1 KB"}, {0, " Byte(s)"}, {3 * 1048576.0 + 1, "3 MB"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(tarnSistem::Boyut_Str(v), text) << v;

    const TBellekDurumu m = tarnSistem::Bellek_Durumu();
    EXPECT_GT(m.Kapasite, 0);
    EXPECT_GT(m.Bos, 0);
    EXPECT_LE(m.Bos, m.Kapasite);
    EXPECT_EQ(m.Kullanilan, m.Kapasite - m.Bos);
    EXPECT_EQ(m.Kapasite_Str, tarnSistem::Boyut_Str(m.Kapasite));
    EXPECT_GE(m.Toplam_Sayfa_Dosyasi, m.Kapasite);
    EXPECT_GT(m.Bos_Sanal_Bellek, 0);
    EXPECT_LT(m.Bos_Sanal_Bellek, m.Toplam_Sanal_Bellek);
}

TEST(tarnSistem, FocusOnlyWhenPossible)
{
    QWidget window;
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* hidden = new QLineEdit(&window);
    hidden->hide();
    window.show();
    // Gives the window a focus widget to keep, so that the three refused calls below have
    // something to disturb.
    a->setFocus();
    b->setEnabled(false);
    tarnSistem::SetFocus(b);
    tarnSistem::SetFocus(hidden);
    tarnSistem::SetFocus(nullptr);
    // Asks the window, not the application, because a window remembers its focus widget even while
    // it is not the active one.
    EXPECT_EQ(window.focusWidget(), a);
    b->setEnabled(true);
    tarnSistem::SetFocus(b);
    EXPECT_EQ(window.focusWidget(), b);
}

TEST(tarnSistem, ThreadTerminateOnlyAsks)
{
    // The flags are shared with the thread, hence atomic. They are declared before t because
    // locals are destroyed in reverse order, and the lambdas refer to them until t is gone.
    std::atomic<bool> started{false};
    std::atomic<bool> endedOnRequest{false};
    // the test's own way out, should the request never reach it
    std::atomic<bool> givenUp{false};
    TJoinedThread t(
        [&] {
            started = true;
            while (!QThread::currentThread()->isInterruptionRequested() && !givenUp)
                QThread::msleep(1);
            endedOnRequest = !givenUp;
        },
        [&] { givenUp = true; });
    // Qt ignores an interruption request made before the thread runs, so the request has to wait
    // for the body to start.
    while (!started)
        QThread::yieldCurrentThread();
    tarnSistem::Thread_Safe_Terminate(nullptr);
    tarnSistem::Thread_Safe_Terminate(t.Thread());
    // The thread may already have ended (Qt then reports no pending request), so judge
    // by how it ended: on its own, after seeing the request, not killed.
    EXPECT_TRUE(t.Wait(30000)); // bound only
    EXPECT_TRUE(endedOnRequest);
}

TEST(tarnSistem, SystemFacts)
{
    QString build;
    EXPECT_EQ(tarnSistem::SystemName(build), wnWin10);
    EXPECT_TRUE(build.startsWith(" Build "));
    EXPECT_EQ(tarnSistem::Sistem_Tipi(), wnWin10);
    EXPECT_FALSE(tarnSistem::GetOSName().isEmpty());
    EXPECT_FALSE(tarnSistem::Bilgisayar_Adi().isEmpty());
}

TEST(tarnPrinter, UnknownPrinterChangesNothing)
{
    // The old entry proves that the list is replaced and not appended to.
    QStringList names{"stale"};
    const int index = tarnPrinter::Kurulu_Yazicilari_Yukle(names);
    EXPECT_FALSE(names.contains("stale"));
    EXPECT_GE(index, -1);
    // Holds for an empty list too, where the index can only be -1.
    EXPECT_LT(index, names.size());
    const QString before = tarnPrinter::Varsayilan_Yazici();
    // The result is true even for an unknown name, so it does not tell whether the printer was
    // switched; the comparison with the earlier default does.
    EXPECT_TRUE(tarnPrinter::Yazici_Degistir_NT_2000_XP("no such printer"));
    EXPECT_EQ(tarnPrinter::Varsayilan_Yazici(), before);
    if (!names.isEmpty()) {
        EXPECT_TRUE(tarnPrinter::Yazici_Degistir_NT_2000_XP(names.last()));
        // The returned index is the place of the current printer in the list, here the last one
        // just selected.
        EXPECT_EQ(tarnPrinter::Kurulu_Yazicilari_Yukle(names), names.size() - 1);
    }
}
