/*
 * Drives the CSV import dialog from choosing a file to handing over its rows. A file fills a
 * preview and a list with one entry per column that says which field the column feeds; matching
 * titles link by themselves, the rest through a menu on the column title. The import passes the
 * data rows one at a time to OnImport, then calls OnImportCancel if it was stopped and
 * OnImportCompleted in either case. The fixture records these calls in Rows and Events for the
 * tests to compare.
 */
#include "controls/TExportImport.h"
#include "controls/TFormImport.h"
#include "controls/TOpenDialog.h"
#include "controls/TWexoListView.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The dash is no field but a separator in the column menu. Qt takes a single & in a menu text as a
// shortcut mark, so the menu has to double the one in A&B.
const QStringList kImportFields = {"Ad", "Soyad", "-", "Şifre", "Kart No", "Telefon1", "A&B"};

// Joins a TExportImport with handlers that write down what they receive. They capture this, so
// they are valid as long as the fixture is. Tests that need more wrap their own OnImport around
// the recording one.
class TFormImportTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TExportImport Ei;
    // every row handed over, one text per field: "<Sutun_No>|<Alan_Adi>|<Veri>"
    QList<QStringList> Rows;
    QStringList Events;

    void SetUp() override
    {
        Ei.SelectedFields = kImportFields;
        Ei.OnImport = [this](QObject* Sender, TImportRowData& Row, bool&) {
            EXPECT_EQ(Sender, &Ei);
            QStringList r;
            // Both texts go into one arg call and are put in together, so a percent sign with a
            // digit in a field name is not taken for the place of the value.
            for (int i = 0; i < Row.Count(); ++i)
                r << QString("%1|%2|%3").arg(Row.Get_Cols(i)->Sutun_No).arg(Row.Get_Cols(i)->Alan_Adi, Row.Get_Cols(i)->Veri);
            Rows << r;
            Events << "row";
        };
        Ei.OnImportCancel = [this](QObject*) { Events << "cancel"; };
        Ei.OnImportCompleted = [this](QObject*) { Events << "completed"; };
    }

    // The bytes go out unchanged, so a test decides on encoding and line ends. The QFile closes on
    // return, which puts the content on disk before the path is used. EXPECT is used since ASSERT
    // needs a void function.
    QString File(const QString& Name, const QByteArray& Bytes)
    {
        const QString path = Dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }

    int Run(const std::function<void(TFormImport&)>& Drive)
    {
        return DriveModal<TFormImport>([this] { Ei.Import_Execute(); }, Drive);
    }

    // "Dosya Seç" with Path picked in the open dialog.
    static void Choose(TFormImport& F, const QString& Path)
    {
        // Set before the click, which does not return until the file dialog has closed.
        F.OD->OnShow = [Path](QFileDialog& d) {
            QTimer::singleShot(0, &d, [&d, Path] {
                d.selectFile(Path);
                static_cast<QDialog&>(d).accept();
            });
        };
        QTest::mouseClick(F.Btn_Arastir, Qt::LeftButton);
    }

    static QStringList Captions(TFormImport& F)
    {
        QStringList c;
        for (const TListColumn& col : F.ListeView_Bakis->Columns())
            c << col.Caption;
        return c;
    }

    // The caption is the first cell and the subitems are the rest. A missing row gives a marker
    // text, so the comparison fails in place of a null access.
    static QStringList PreviewRow(TFormImport& F, int Row)
    {
        TListItem* item = F.ListeView_Bakis->Items()[Row];
        return item ? QStringList{item->Caption} + item->SubItems : QStringList{"<none>"};
    }

    // The header is part of the viewport: x comes from the column's first cell, y from half the
    // header height.
    static void ClickTitle(TFormImport& F, int Column)
    {
        TWexoListView* v = F.ListeView_Bakis;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(v->CellRect(0, Column).center().x(), v->HeaderHeight() / 2));
    }

    // The entries of the column menu, separators as "-".
    static QStringList MenuEntries(TFormImport& F)
    {
        QStringList e;
        for (QAction* a : F.Popup_Cols->actions())
            e << (a->isSeparator() ? QString("-") : a->text());
        return e;
    }

    // Compares the raw text, so A&B has to be asked for as A&&B. False means the menu did not
    // open, lacks the entry or did not close after the click.
    static bool ChooseInMenu(TFormImport& F, const QString& Text)
    {
        QMenu* m = F.Popup_Cols;
        if (!QTest::qWaitFor([m] { return m->isVisible(); }))
            return false;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->text() == Text) {
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                return QTest::qWaitFor([m] { return !m->isVisible(); });
            }
        return false;
    }
};

// Ends each line with CRLF and puts the UTF-8 byte order mark in front, which tells the encoding
// of the Turkish letters.
QByteArray Lines(const QStringList& L)
{
    QByteArray b;
    for (const QString& s : L)
        b += s.toUtf8() + "\r\n";
    return "\xEF\xBB\xBF" + b;
}

} // namespace

TEST_F(TFormImportTest, PreviewsLinksByTitlesAndByTheColumnMenuAndDeliversTheRows)
{
    QStringList lines{"Ad Soyad;Kart No;KARTNO;şifre;SIFRE"};
    for (int i = 1; i <= 15; ++i)
        lines << QString("Kişi %1;%1;%1;%2;x%1").arg(i).arg(1000 + i);
    lines[2] += ";fazla";  // a field past the titles
    const QString path = File("kisiler.csv", Lines(lines));

    const int result = Run([&](TFormImport& f) {
        EXPECT_EQ(f.windowTitle(), "İçe Aktar");
        EXPECT_FALSE(f.Btn_Tamam->isEnabled());
        EXPECT_FALSE(f.Label_Aciklama->isVisible());
        EXPECT_TRUE(f.Check_Ilk_Satir_Basliklari_Icerir->isChecked());
        EXPECT_EQ(f.Combo_Separator->currentText(), ";");
        EXPECT_EQ(f.Combo_Separator->count(), 7);

        Choose(f, path);
        EXPECT_EQ(f.Edit_Dosya->text(), path);
        EXPECT_EQ(Captions(f), QStringList({"Ad Soyad", "Kart No", "KARTNO", "şifre", "SIFRE"}));
        // titles match in Turkish capitals with blanks ignored; "SIFRE" is not "ŞİFRE"
        EXPECT_EQ(Ei.Linked_Fields, QStringList({"Ad Soyad", "1->Kart No", "2->Kart No", "3->Şifre", "SIFRE"}));
        // five columns of 100 leave room: eleven lines
        ASSERT_EQ(f.ListeView_Bakis->Items().Count(), 11);
        EXPECT_EQ(PreviewRow(f, 0), QStringList({"Kişi 1", "1", "1", "1001", "x1"}));
        EXPECT_EQ(PreviewRow(f, 1), QStringList({"Kişi 2", "2", "2", "1002", "x2", "fazla"}));
        EXPECT_TRUE(f.Label_Aciklama->isVisible());
        EXPECT_TRUE(f.Btn_Tamam->isEnabled());

        // Kart No and Şifre are linked already and so are not offered, although two matching
        // titles could both link to Kart No.
        ClickTitle(f, 0);
        EXPECT_EQ(MenuEntries(f), QStringList({"İptal", "-", "Ad", "Soyad", "-", "Telefon1", "A&&B"}));
        ASSERT_TRUE(ChooseInMenu(f, "Soyad"));
        ClickTitle(f, 4);
        EXPECT_EQ(MenuEntries(f), QStringList({"İptal", "-", "Ad", "-", "Telefon1", "A&&B"}));
        ASSERT_TRUE(ChooseInMenu(f, "A&&B"));
        // İptal cuts a link that the title had made: caption and entry become empty, while column
        // 2 stays on Kart No.
        ClickTitle(f, 1);
        ASSERT_TRUE(ChooseInMenu(f, "İptal"));
        EXPECT_EQ(Captions(f), QStringList({"Soyad", "", "KARTNO", "şifre", "A&B"}));
        // A link is column number, arrow and field, such as 4->A&B, with the plain name and not
        // the doubled & of the menu.
        EXPECT_EQ(Ei.Linked_Fields, QStringList({"0->Soyad", "", "2->Kart No", "3->Şifre", "4->A&B"}));
        EXPECT_FALSE(TTestWindow::SavePng(&f, "TFormImport").isEmpty());

        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(Rows.size(), 15);
    // Columns without a link are still handed over, with number -1 and no field name. The extra
    // field of Kişi 2 comes the same way at the end.
    EXPECT_EQ(Rows[0], QStringList({"0|Soyad|Kişi 1", "-1||1", "2|Kart No|1", "3|Şifre|1001", "4|A&B|x1"}));
    EXPECT_EQ(Rows[1], QStringList({"0|Soyad|Kişi 2", "-1||2", "2|Kart No|2", "3|Şifre|1002", "4|A&B|x2", "-1||fazla"}));
    EXPECT_EQ(Rows[14][0], "0|Soyad|Kişi 15");
    EXPECT_EQ(Events.count("row"), 15);
    EXPECT_EQ(Events.mid(15), QStringList({"completed"}));
    // the links stay with the component
    EXPECT_EQ(Ei.Linked_Fields[0], "0->Soyad");
}

TEST_F(TFormImportTest, WithoutTitlesEveryLineIsDataAndNothingIsLinked)
{
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QString("Ad;%1;c;d;e;f;g").arg(i);
    const QString path = File("veri.csv", Lines(lines));
    const int result = Run([&](TFormImport& f) {
        QTest::mouseClick(f.Check_Ilk_Satir_Basliklari_Icerir, Qt::LeftButton);
        EXPECT_FALSE(f.Btn_Tamam->isEnabled());
        Choose(f, path);
        EXPECT_EQ(Captions(f), QStringList({"Başlık1", "Başlık2", "Başlık3", "Başlık4", "Başlık5", "Başlık6", "Başlık7"}));
        // The made-up titles match no field, and an unlinked column keeps its caption as its
        // entry.
        EXPECT_EQ(Ei.Linked_Fields, Captions(f));
        // seven columns of 100 fill the view: ten lines
        EXPECT_EQ(f.ListeView_Bakis->Items().Count(), 10);
        EXPECT_EQ(PreviewRow(f, 0), QStringList({"Ad", "1", "c", "d", "e", "f", "g"}));

        // ticking the box reads the first line as titles, which then link
        QTest::mouseClick(f.Check_Ilk_Satir_Basliklari_Icerir, Qt::LeftButton);
        EXPECT_EQ(Captions(f)[0], "Ad");
        EXPECT_EQ(Ei.Linked_Fields[0], "0->Ad");
        // The first line has become the titles, so the preview starts at the second, whose number
        // is 2.
        EXPECT_EQ(PreviewRow(f, 0)[1], "2");
        QTest::mouseClick(f.Check_Ilk_Satir_Basliklari_Icerir, Qt::LeftButton);
        EXPECT_EQ(Ei.Linked_Fields[0], "Başlık1");

        ClickTitle(f, 1);
        ASSERT_TRUE(ChooseInMenu(f, "Telefon1"));
        QTest::keyClick(f.Btn_Tamam, Qt::Key_Space);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(Rows.size(), 12);
    // The first line arrives as data, and the six columns left alone come with -1.
    EXPECT_EQ(Rows[0], QStringList({"-1||Ad", "1|Telefon1|1", "-1||c", "-1||d", "-1||e", "-1||f", "-1||g"}));
    EXPECT_EQ(Rows[11][1], "1|Telefon1|12");
}

TEST_F(TFormImportTest, ASeparatorChangeReadsTheFileAgain)
{
    const QString path = File("ayirac.csv", "Ad,Soyad;Kart No\r\nx,y;z\r\n");
    Run([&](TFormImport& f) {
        Choose(f, path);
        EXPECT_EQ(Captions(f), QStringList({"Ad,Soyad", "Kart No"}));
        EXPECT_EQ(Ei.Linked_Fields, QStringList({"Ad,Soyad", "1->Kart No"}));
        // Selecting the old text makes the typed comma replace the semicolon. No Enter follows, so
        // the edit itself triggers the reading.
        f.Combo_Separator->lineEdit()->selectAll();
        QTest::keyClicks(f.Combo_Separator, ",");
        EXPECT_EQ(Ei.Separator, ",");
        EXPECT_EQ(Captions(f), QStringList({"Ad", "Soyad;Kart No"}));
        // The links are made afresh: 1->Kart No is gone because its title is now part of
        // Soyad;Kart No, which matches no field.
        EXPECT_EQ(Ei.Linked_Fields, QStringList({"0->Ad", "Soyad;Kart No"}));
        EXPECT_EQ(PreviewRow(f, 0), QStringList({"x", "y;z"}));
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_TRUE(Rows.isEmpty());
}

// Titles and links share one list, so the title 1->Ad would read as column 1 linked to Ad. Its
// entry is left empty instead, and the row arrives with both columns unlinked.
TEST_F(TFormImportTest, ATitleLinkLookingLikeALinkIsNone)
{
    const QString path = File("ok.csv", "x;1->Ad\r\na;b\r\n");
    Run([&](TFormImport& f) {
        Choose(f, path);
        EXPECT_EQ(Captions(f), QStringList({"x", "1->Ad"}));
        EXPECT_EQ(Ei.Linked_Fields, QStringList({"x", ""}));
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0], QStringList({"-1||a", "-1||b"}));
}

TEST_F(TFormImportTest, ARowHandlerStopsTheImport)
{
    const QString path = File("dur.csv", "Ad\r\na\r\nb\r\nc\r\nd\r\n");
    // OnImport is replaced next, so the recording handler is copied first and called from the new
    // one.
    const auto handler = Ei.OnImport;
    Ei.OnImport = [&](QObject* S, TImportRowData& Row, bool& Cancel) {
        EXPECT_FALSE(Cancel);
        handler(S, Row, Cancel);
        // True on the second of four rows, so two are delivered. The dialog still ends as
        // accepted, unlike after a press of İptal.
        Cancel = Rows.size() == 2;
    };
    const int result = Run([&](TFormImport& f) {
        Choose(f, path);
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
        EXPECT_FALSE(f.Gosterge->isVisible());
        EXPECT_TRUE(f.Panel_Main->isEnabled());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Events, QStringList({"row", "row", "cancel", "completed"}));
}

TEST_F(TFormImportTest, CancelDuringALongImportStopsItAndClosesAfterwards)
{
    QByteArray bytes("Ad;Soyad\r\n");
    for (int i = 0; i < 3000; ++i)
        bytes += "Ali;Veli\r\n";
    const QString path = File("uzun.csv", bytes);
    TFormImport* form = nullptr;
    bool clicked = false, visibleAfterClick = false, cancelPreset = false;
    int depth = 0, maxDepth = 0, barMax = 0;
    const auto handler = Ei.OnImport;
    Ei.OnImport = [&](QObject* S, TImportRowData& Row, bool& Cancel) {
        // depth is the number of handler calls open at once; a maximum of 1 means no row is handed
        // over while another is still in work.
        maxDepth = std::max(maxDepth, ++depth);
        handler(S, Row, Cancel);
        if (Rows.size() == 5) {
            barMax = form->Gosterge->maximum();
            EXPECT_TRUE(form->Gosterge->isVisible());
            EXPECT_FALSE(form->Panel_Main->isEnabled());
            // The zero timer lets the presses arrive through the event processing of the running
            // import, as an operator's would.
            QTimer::singleShot(0, form, [&] {
                // the operator tries to start again, then presses "İptal"
                QTest::mouseClick(form->Btn_Tamam, Qt::LeftButton);
                // The direct call passes by a disabled button, so it tests that the method itself
                // refuses a second start.
                form->Btn_TamamClick();
                QTest::mouseClick(form->Btn_Iptal, Qt::LeftButton);
                visibleAfterClick = form->isVisible();
                clicked = true;
            });
        } else if (clicked) {
            // Rows after the press find Cancel already true, so the handler can see the stop too.
            cancelPreset = Cancel;
        } else {
            // A short wait per row before the press gives the timer room to fire long before the
            // 3000 rows are through.
            QThread::msleep(1);
        }
        --depth;
    };
    const int result = Run([&](TFormImport& f) {
        form = &f;
        Choose(f, path);
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_TRUE(cancelPreset);
    EXPECT_EQ(maxDepth, 1);
    // The bar's range is the number of data rows, without the title line.
    EXPECT_EQ(barMax, 3000);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_GT(Rows.size(), 5);
    EXPECT_LT(Rows.size(), 3000);
    EXPECT_EQ(Events.mid(Events.size() - 2), QStringList({"cancel", "completed"}));
    // One completed event shows that the second start ran no import of its own.
    EXPECT_EQ(Events.count("completed"), 1);
}

TEST_F(TFormImportTest, WarnsAboutAMissingOrEmptyFile)
{
    TRecordingSink sink;
    const QString good = File("iyi.csv", "Ad\r\nAli\r\n");
    const QString titles = File("baslik.csv", "Ad;Soyad\r\n");
    const QString empty = File("bos.csv", "");
    const int result = Run([&](TFormImport& f) {
        Choose(f, good);
        ASSERT_EQ(f.ListeView_Bakis->Items().Count(), 1);
        // a file that is not there leaves the preview as it was
        f.Edit_Dosya->setText(Dir.filePath("yok.csv"));
        // Were the file readable, unticking would show Ad as the first row. It stays Ali, so the
        // old preview is untouched.
        QTest::mouseClick(f.Check_Ilk_Satir_Basliklari_Icerir, Qt::LeftButton);
        EXPECT_EQ(PreviewRow(f, 0), QStringList({"Ali"}));
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());

        QTest::mouseClick(f.Check_Ilk_Satir_Basliklari_Icerir, Qt::LeftButton);
        Choose(f, titles);
        EXPECT_EQ(Captions(f), QStringList({"Ad", "Soyad"}));
        EXPECT_EQ(f.ListeView_Bakis->Items().Count(), 0);
        EXPECT_FALSE(f.Btn_Tamam->isEnabled());
        EXPECT_FALSE(f.Label_Aciklama->isVisible());
        // The button is disabled, so the method is called directly; without data rows it must not
        // close the dialog.
        f.Btn_TamamClick();
        EXPECT_TRUE(f.isVisible());

        Choose(f, empty);
        EXPECT_TRUE(Captions(f).isEmpty());
        EXPECT_TRUE(Ei.Linked_Fields.isEmpty());
        EXPECT_FALSE(f.Btn_Tamam->isEnabled());
        QTest::mouseClick(f.Btn_Iptal, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(Rows.isEmpty());
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Text, "Lütfen, verilerin alınacağı geçerli bir dosya seçiniz!   ");
    EXPECT_EQ(sink.Messages[1].Text, "Dosya boş!   ");
    for (const auto& m : sink.Messages) {
        EXPECT_EQ(m.Caption, "Uyarı");
        EXPECT_EQ(m.Style, MB_ICONWARNING);
    }
}

TEST_F(TFormImportTest, EnterInTheFileBoxPreviewsTheTypedFileAndImportsNothing)
{
    const QString path = File("yazilan.csv", Lines({"Ad;Soyad", "Ali;Kaya", "Veli;Su"}));
    const int result = Run([&](TFormImport& f) {
        f.Edit_Dosya->setFocus();
        QTest::keyClicks(f.Edit_Dosya, path);
        // Key_Return is the main key and Key_Enter, used below, the keypad one, so both are
        // covered. Events are processed after each so that an import or close posted by the key
        // would show.
        QTest::keyClick(f.Edit_Dosya, Qt::Key_Return);
        QCoreApplication::processEvents();
        // the preview and the links are there to be checked; nothing was imported
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ListeView_Bakis->Items().Count(), 2);
        EXPECT_EQ(Captions(f), QStringList({"Ad", "Soyad"}));
        EXPECT_TRUE(f.Btn_Tamam->isEnabled());
        EXPECT_TRUE(Rows.isEmpty());
        // a second Enter neither imports
        QTest::keyClick(f.Edit_Dosya, Qt::Key_Enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(Rows.isEmpty());
        QTest::mouseClick(f.Btn_Tamam, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Rows.size(), 2);
}
