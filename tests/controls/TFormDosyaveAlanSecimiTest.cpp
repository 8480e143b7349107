/*
 * Drives the field selection dialog of the CSV export with mouse and key events and checks the
 * file on disk. Fields move between a list of available ones and a list of chosen ones, and the
 * order of the second becomes the column order. The confirm button calls the OnExport handler to
 * fill one column of texts per chosen field, and the file is written if the handler sets its save
 * flag. A missing file name, an empty choice or a failed write leaves the dialog open with a
 * warning.
 */
#include "controls/TExportImport.h"
#include "controls/TFormDosyaveAlanSecimi.h"
#include "controls/TOpenDialog.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QListWidget* L)
{
    QStringList t;
    for (int i = 0; i < L->count(); ++i)
        t << L->item(i)->text();
    return t;
}

// Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
// list itself.
void ClickEntry(QListWidget* L, int Row, Qt::KeyboardModifiers Mods = {})
{
    QTest::mouseClick(L->viewport(), Qt::LeftButton, Mods, L->visualItemRect(L->item(Row)).center());
}

// A real double click begins with a plain click, which selects the row, so both events are sent.
void DoubleClickEntry(QListWidget* L, int Row)
{
    const QPoint p = L->visualItemRect(L->item(Row)).center();
    QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(L->viewport(), Qt::LeftButton, {}, p);
}

// Export_Execute blocks while the dialog is open, so a test's steps run in Drive from inside it.
// The return value is the dialog's result.
int RunExport(TExportImport& Ei, const std::function<void(TFormDosyaveAlanSecimi&)>& Drive)
{
    return DriveModal<TFormDosyaveAlanSecimi>([&] { Ei.Export_Execute(); }, Drive);
}

// The tests address rows by number, so the order matters: row 1 is Saat and row 3 is Kişi.
const QStringList kSelectionFields = {"Tarih", "Saat", "Kapı", "Kişi", "Kart No"};

} // namespace

TEST(TFormDosyaveAlanSecimi, MovesFieldsWithButtonsAndDoubleClicks)
{
    TExportImport ei;
    ei.Fields = kSelectionFields;
    const int result = RunExport(ei, [](TFormDosyaveAlanSecimi& f) {
        EXPECT_EQ(f.windowTitle(), "Aktarılacak Alanların Seçimi");
        EXPECT_EQ(f.GroupBox_Alanlar->title(), "Aktarılacak Alanları Seçiniz");
        EXPECT_EQ(f.Btn_Aktar->toolTip(), "Seçili Olanları Aktar");
        EXPECT_EQ(f.Btn_Tumunu_Geri_Al->toolTip(), "Tümünü Geri Al");
        EXPECT_EQ(Texts(f.ListBox_Alanlar), kSelectionFields);
        EXPECT_EQ(f.ListBox_Secilmis_Alanlar->count(), 0);
        EXPECT_FALSE(f.Gosterge->isVisible());

        // several entries move in list order, whatever order they were picked in
        ClickEntry(f.ListBox_Alanlar, 3);
        // Row 3 was picked first, yet Saat from row 1 comes out ahead of Kişi.
        ClickEntry(f.ListBox_Alanlar, 1, Qt::ControlModifier);
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        EXPECT_EQ(Texts(f.ListBox_Secilmis_Alanlar), QStringList({"Saat", "Kişi"}));
        EXPECT_EQ(Texts(f.ListBox_Alanlar), QStringList({"Tarih", "Kapı", "Kart No"}));

        // Row 2 is Kart No now that two fields have left. Moved fields go to the end of the other
        // list: Saat, sent back next, lands after Kapı and not in its old second place.
        DoubleClickEntry(f.ListBox_Alanlar, 2);
        EXPECT_EQ(Texts(f.ListBox_Secilmis_Alanlar), QStringList({"Saat", "Kişi", "Kart No"}));
        DoubleClickEntry(f.ListBox_Secilmis_Alanlar, 0);
        EXPECT_EQ(Texts(f.ListBox_Alanlar), QStringList({"Tarih", "Kapı", "Saat"}));

        QTest::mouseClick(f.Btn_Tumunu_Aktar, Qt::LeftButton);
        EXPECT_EQ(f.ListBox_Alanlar->count(), 0);
        // Kişi and Kart No were chosen already and keep their place; the other three follow in
        // their current order.
        EXPECT_EQ(Texts(f.ListBox_Secilmis_Alanlar), QStringList({"Kişi", "Kart No", "Tarih", "Kapı", "Saat"}));

        ClickEntry(f.ListBox_Secilmis_Alanlar, 4);
        QTest::mouseClick(f.Btn_Geri_Al, Qt::LeftButton);
        EXPECT_EQ(Texts(f.ListBox_Alanlar), QStringList({"Saat"}));
        // nothing selected moves nothing
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        EXPECT_EQ(Texts(f.ListBox_Alanlar), QStringList({"Saat"}));

        QTest::mouseClick(f.Btn_Tumunu_Geri_Al, Qt::LeftButton);
        EXPECT_EQ(Texts(f.ListBox_Alanlar), QStringList({"Saat", "Kişi", "Kart No", "Tarih", "Kapı"}));
        EXPECT_EQ(f.ListBox_Secilmis_Alanlar->count(), 0);

        // Row 3 is Tarih after the moves above, and row 0 is then Saat.
        ClickEntry(f.ListBox_Alanlar, 3);
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        ClickEntry(f.ListBox_Alanlar, 0);
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        f.Edit_Dosya->setText("/tmp/ornek.csv");
        TTestWindow::Pump();
        EXPECT_FALSE(TTestWindow::SavePng(&f, "TFormDosyaveAlanSecimi").isEmpty());
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Two fields were chosen when Esc closed the dialog, so the empty list shows that a cancelled
    // choice is not handed over.
    EXPECT_TRUE(ei.SelectedFields.isEmpty());
}

TEST(TFormDosyaveAlanSecimi, WarnsWithoutAFileOrFieldsAndStaysOpen)
{
    TRecordingSink sink;
    TExportImport ei;
    ei.Fields = kSelectionFields;
    bool asked = false;
    ei.OnExport = [&](QObject*, QProgressBar*, bool&) { asked = true; };
    const int result = RunExport(ei, [&](TFormDosyaveAlanSecimi& f) {
        QTest::mouseClick(f.Btn_Tumunu_Aktar, Qt::LeftButton);
        // Blanks and a tab count as no file name. All fields are chosen here, so the file is the
        // one thing missing; the second try has a name and no fields.
        f.Edit_Dosya->setText(" \t");
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        QTest::mouseClick(f.Btn_Tumunu_Geri_Al, Qt::LeftButton);
        f.Edit_Dosya->setText("/tmp/yok.csv");
        QTest::keyClick(f.Edit_Dosya, Qt::Key_Return);  // Enter presses "Aktar"
        EXPECT_TRUE(f.isVisible());
        QTest::mouseClick(f.Btn_Iptal, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(asked);
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Text, "Lütfen, aktarılacak dosyayı seçiniz.");
    EXPECT_EQ(sink.Messages[1].Text, "Lütfen, aktarılacak alanları seçiniz.");
    for (const auto& m : sink.Messages) {
        EXPECT_EQ(m.Caption, "Uyarı");
        EXPECT_EQ(m.Style, MB_ICONWARNING);
    }
    EXPECT_EQ(sink.Beeps, std::vector<unsigned>({MB_ICONWARNING, MB_ICONWARNING}));
    EXPECT_FALSE(QFile::exists("/tmp/yok.csv"));
}

TEST(TFormDosyaveAlanSecimi, PicksTheFileAndWritesWhatTheHandlerFills)
{
    TRecordingSink sink;
    QTemporaryDir dir;
    TExportImport ei;
    ei.Fields = kSelectionFields;
    ei.Separator = ",";
    QProgressBar* given = nullptr;
    bool listEnabled = true;
    // Kaydet arrives false and must be set to have a file written. Cols(0) and Cols(1) follow the
    // order of the chosen fields, here Kişi and Saat.
    ei.OnExport = [&](QObject* Sender, QProgressBar* Progress, bool& Kaydet) {
        EXPECT_EQ(Sender, &ei);
        EXPECT_FALSE(Kaydet);
        given = Progress;
        // Noted here and checked at the end: the chosen list is locked while the handler runs, so
        // the fields cannot be changed there under the columns being filled.
        listEnabled = static_cast<TFormDosyaveAlanSecimi*>(Progress->window())->ListBox_Secilmis_Alanlar->isEnabled();
        Progress->setRange(0, 2);
        Progress->show();
        // ASSERT returns from this lambda alone; Kaydet then stays false and no file is written.
        ASSERT_EQ(ei.Count(), 2);
        ei.Cols(0) << "Ali Işık" << "Veli";
        ei.Cols(1) << "10:00" << "11:30";
        Kaydet = true;
    };
    QString shownFilter;
    const int result = RunExport(ei, [&](TFormDosyaveAlanSecimi& f) {
        ClickEntry(f.ListBox_Alanlar, 3);
        ClickEntry(f.ListBox_Alanlar, 1, Qt::ControlModifier);
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        // Taking Saat back and choosing it again moves it behind Kişi: it returns to the end of
        // the first list, row 3, and from there to the end of the second. The file must follow
        // this order and not that of Fields.
        ClickEntry(f.ListBox_Secilmis_Alanlar, 0);
        QTest::mouseClick(f.Btn_Geri_Al, Qt::LeftButton);
        ClickEntry(f.ListBox_Alanlar, 3);
        QTest::mouseClick(f.Btn_Aktar, Qt::LeftButton);
        EXPECT_EQ(Texts(f.ListBox_Secilmis_Alanlar), QStringList({"Kişi", "Saat"}));
        f.SD->OnShow = [&](QFileDialog& d) {
            shownFilter = d.nameFilters().join("|");
            QTimer::singleShot(0, &d, [&d, &dir] {
                // Given without an extension; .csv has been added by the time the name reaches the
                // text box.
                d.selectFile(dir.filePath("hareketler"));
                static_cast<QDialog&>(d).accept();
            });
        };
        QTest::mouseClick(f.Btn_Arastir, Qt::LeftButton);
        EXPECT_EQ(f.Edit_Dosya->text(), dir.filePath("hareketler.csv"));
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shownFilter, "CSV(Virgülle ayrılmış) (*.csv)");
    EXPECT_NE(given, nullptr);
    EXPECT_FALSE(listEnabled);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(ei.SelectedFields, QStringList({"Kişi", "Saat"}));
    QFile written(dir.filePath("hareketler.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The text is in a single-byte Turkish encoding, where ş is FE and ı is FD, with the field
    // names on top and CRLF after each row. A hex escape swallows all hex digits after it, so a
    // letter from a to f there would need a split literal.
    EXPECT_EQ(written.readAll(), QByteArray("Ki\xFEi,Saat\r\nAli I\xFE\xFDk,10:00\r\nVeli,11:30\r\n"));
}

TEST(TFormDosyaveAlanSecimi, WritesNothingUnlessTheHandlerSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bos.csv");
    // No handler, and a handler that leaves the flag false, end alike: the dialog closes as
    // accepted, the fields are handed over and no file appears.
    for (bool handler : {false, true}) {
        TExportImport ei;
        ei.Fields = kSelectionFields;
        int calls = 0;
        if (handler)
            ei.OnExport = [&](QObject*, QProgressBar*, bool&) { ++calls; };
        const int result = RunExport(ei, [&](TFormDosyaveAlanSecimi& f) {
            QTest::mouseClick(f.Btn_Tumunu_Aktar, Qt::LeftButton);
            f.Edit_Dosya->setText(path);
            QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(calls, handler ? 1 : 0);
        EXPECT_EQ(ei.SelectedFields, kSelectionFields);
        EXPECT_EQ(ei.Count(), 5);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(TFormDosyaveAlanSecimi, AnUnwritableFileIsReportedAndTheDialogStays)
{
    TRecordingSink sink;
    QTemporaryDir dir;
    // An ordinary file stands where the path needs a folder, so opening dosya/liste.csv fails
    // whatever rights the test runs with.
    QFile blocker(dir.filePath("dosya"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.filePath("dosya/liste.csv");
    const QString good = dir.filePath("liste.csv");
    TExportImport ei;
    ei.Fields = kSelectionFields;
    int calls = 0;
    ei.OnExport = [&](QObject*, QProgressBar*, bool& Kaydet) {
        ++calls;
        // One text per call: were the columns kept from the failed first try, the file would hold
        // two rows with x.
        ei.Cols(0) << "x";
        Kaydet = true;
    };
    const int result = RunExport(ei, [&](TFormDosyaveAlanSecimi& f) {
        QTest::mouseClick(f.Btn_Tumunu_Aktar, Qt::LeftButton);
        f.Edit_Dosya->setText(bad);
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.ListBox_Secilmis_Alanlar->isEnabled());
        // another file: the export runs again from fresh columns
        f.Edit_Dosya->setText(good);
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Dosya kaydedilemedi!\r" + bad);
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    QFile written(good);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // No separator was set, so the semicolon is the default. One column has a text and four have
    // none; the short ones are filled up with empty cells, giving x;;;;.
    EXPECT_EQ(written.readAll(), QByteArray("Tarih;Saat;Kap\xFD;Ki\xFEi;Kart No\r\nx;;;;\r\n"));
}

// The source form alternates label and patterns with a bar between them. Patterns already in the
// label are not repeated, Resimler gets its own added with blanks for semicolons, and pairs are
// joined by two semicolons.
TEST(TOpenDialog, FiltersInQtForm)
{
    EXPECT_EQ(TOpenDialog::QtFilter("CSV(Virgülle ayrılmış) (*.csv)|*.csv"), "CSV(Virgülle ayrılmış) (*.csv)");
    EXPECT_EQ(TOpenDialog::QtFilter("Resimler|*.png;*.jpg|Tümü (*.*)|*.*"), "Resimler (*.png *.jpg);;Tümü (*.*)");
    EXPECT_EQ(TOpenDialog::QtFilter(""), "");
}
