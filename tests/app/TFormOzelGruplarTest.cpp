/*
 * Drives the special-group dialog with clicks and keystrokes and compares three views of the same
 * data: the grid, the lists in memory and the database tables. SetUp stores the titles and entries
 * and reads them back, and Edit then opens the dialog for one group and runs a test's steps inside
 * it. Rows reads what the grid shows, while Stored and Stored_Title query the tables, so a test
 * can tell a row on screen from a row that was written. Entry names are written as each edit ends,
 * whereas the title is written only when the dialog is confirmed.
 */
#include "app/TFormOzelGruplar.h"

#include "controls/TEdit.h"
#include "controls/TTarnGrid.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using TOzelGrup = TDepartmanlar::TOzelGrup;

// Special group 1 titled "Departman" with the entries "Muhasebe" and "Satış", special
// group 2 with "Gece"; the person Ali Veli in "Muhasebe".
class TFormOzelGruplarTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so without this
        // check the seeding would go on without a working fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDepartmanlar& d = Groups();
        // The index is the group number counted from 0. The last two stay blank, so the tests can
        // see how an untitled group is shown and named.
        d.Basliklar = {"Departman", "Vardiya", "", ""};
        ASSERT_TRUE(d.Save_Basliklar());
        // Only the first element names its type; the bare braces after it become the same pair of
        // const char* and int.
        for (auto [name, kind] : {std::pair{"Muhasebe", 0}, {"Satış", 0}, {"Gece", 1}}) {
            TOzelGrup g;
            g.Grup_Adi = QString::fromUtf8(name);
            g.Grup_Turu = uint8_t(kind);
            ASSERT_TRUE(d.Save_Ozel_Grup(g));
        }
        d.Load_Ozel_Gruplar();
        TPersoneller& p = MainClass->Personeller();
        TPersoneller::TPersonel* org = Add_Person(p, nullptr, TPersoneller::gtOrganizasyon, "Firma");
        TPersoneller::TPersonel* ali = Add_Person(p, org, TPersoneller::gtPerson, "Ali Veli", [&](auto& n) {
            // The code is read from the database, so the entries must be saved before the person
            // is added.
            n.Code_Ozel_Grup1 = Code_Of("Muhasebe");
            n.Ozel_Grup1_Text = "Muhasebe";
        });
        Ali_Code = ali->Code;
    }

    TDepartmanlar& Groups() { return MainClass->Departmanlar(); }

    int64_t Code_Of(const QString& Name)
    {
        return Scalar(QString("SELECT Code FROM Ozel_Gruplar WHERE Grup_Adi = '%1'").arg(Name));
    }
    // The stored entries of a kind, by name.
    QStringList Stored(int Kind)
    {
        QStringList names;
        // The order is by name, not the grid's order: a newly added "Kalite Güvence" is first here
        // but third in Rows.
        auto q = DB().CreateQuery(QString("SELECT Grup_Adi FROM Ozel_Gruplar WHERE Grup_Turu = %1 ORDER BY Grup_Adi")
                                      .arg(Kind),
                                  false, ctOpenForwardOnly);
        q->Open();
        for (; !q->Eof(); q->Next())
            names << q->FieldByName("Grup_Adi").AsString();
        tarnDB::DestroyDataSet(q);
        return names;
    }
    // N counts from 0 and the columns from 1, so N = 2 reads Ozel_Grup3_Baslik.
    QString Stored_Title(int N) { return Text(QString("SELECT Ozel_Grup%1_Baslik FROM Ozel_Grup_Basliklari").arg(N + 1)); }

    // The grid's names, row by row.
    static QStringList Rows(const TFormOzelGruplar& F)
    {
        QStringList rows;
        // Row 0 is the header. An empty group still shows one blank row, so the result is then a
        // list with one empty string, not an empty list.
        for (int r = 1; r < F.Grid_Grup_Listesi->RowCount(); ++r)
            rows << F.Grid_Grup_Listesi->Cells(1, r);
        return rows;
    }

    // The dialog for special group N as the details page opens it, Drive in place of the operator.
    bool Edit(int N, const std::function<void(TFormOzelGruplar&)>& Drive)
    {
        bool confirmed = false;
        DriveModal<TFormOzelGruplar>([&] { confirmed = TFormOzelGruplar::Ozel_Grup_Duzenle(*MainClass, nullptr, N); },
                                     [&](TFormOzelGruplar& F) {
                                         // Qt gives the keyboard focus only inside the active
                                         // window, so Drive must not type before the dialog is
                                         // active.
                                         F.activateWindow();
                                         EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
                                         TTestWindow::Pump();
                                         Drive(F);
                                     });
        return confirmed;
    }

    // Keys to whatever has the focus, as an operator types: in the grid the first one
    // opens the cell's editor.
    static void Keys(const QString& Text)
    {
        for (QChar c : Text) {
            // The focus is looked up again for each character, because the first one moves it from
            // the grid to the cell's editor.
            Type(QApplication::focusWidget(), QString(c));
            TTestWindow::Pump();
        }
    }
    int64_t Ali_Code = 0;

    static void Click_Row(TTarnGrid* Grid, int Row)
    {
        Click_Cell(Grid, 1, Row);
        // A click that missed would leave a later delete or edit acting on another row.
        ASSERT_EQ(Grid->Row(), Row);
    }
};

TEST_P(TFormOzelGruplarTest, AddedEntriesAreWrittenOnceNamed)
{
    EXPECT_TRUE(Edit(0, [&](TFormOzelGruplar& F) {
        EXPECT_EQ(F.windowTitle(), "Departman");
        EXPECT_EQ(F.Edit_Ozel_Grup_Baslik_Adi->text(), "Departman");
        EXPECT_TRUE(F.Edit_Ozel_Grup_Baslik_Adi->hasFocus());
        EXPECT_EQ(F.Btn_Add->toolTip(), "Ekle");
        EXPECT_EQ(F.Btn_Delete->toolTip(), "Sil");
        EXPECT_EQ(F.Grid_Grup_Listesi->GridColumns()[1].Properties.VisualProperties.Caption, "Grup Listesi");
        EXPECT_EQ(Rows(F), (QStringList{"Muhasebe", "Satış"}));

        F.Btn_Add->click();
        // The header is row 0 and the two entries are rows 1 and 2, so the new one is row 3.
        EXPECT_EQ(F.Grid_Grup_Listesi->Row(), 3);
        EXPECT_TRUE(F.Grid_Grup_Listesi->hasFocus());
        // not written before it has a name
        EXPECT_EQ(Stored(0), (QStringList{"Muhasebe", "Satış"}));
        Keys("Kalite Güvence");
        Key(Qt::Key_Return);
        EXPECT_EQ(Rows(F), (QStringList{"Muhasebe", "Satış", "Kalite Güvence"}));
        EXPECT_EQ(Stored(0), (QStringList{"Kalite Güvence", "Muhasebe", "Satış"}));

        // a name still in the editor is written when the dialog closes
        F.Btn_Add->click();
        Keys("Depo");
        EXPECT_TRUE(F.Grid_Grup_Listesi->CellEditing());
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormOzelGruplar").isEmpty());
        F.Btn_Ok->click();
    }));
    EXPECT_EQ(Stored(0), (QStringList{"Depo", "Kalite Güvence", "Muhasebe", "Satış"}));
    EXPECT_EQ(Stored(1), QStringList{"Gece"});
    // read again: every entry has its row
    EXPECT_EQ(Groups().Gruplar.Count(), 5);
    for (int i = 0; i < Groups().Gruplar.Count(); ++i)
        EXPECT_GT(Groups().Gruplar[i]->Code, 0);
}

TEST_P(TFormOzelGruplarTest, RenamingAnEntryByDoubleClick)
{
    EXPECT_TRUE(Edit(0, [&](TFormOzelGruplar& F) {
        TTarnGrid* g = F.Grid_Grup_Listesi;
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 1).center());
        TTestWindow::Pump();
        ASSERT_TRUE(g->CellEditing());
        // Selects the old name so that typing replaces it instead of adding to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        Keys("Finans");
        Key(Qt::Key_Return);
        EXPECT_EQ(Rows(F), (QStringList{"Finans", "Satış"}));
        QTest::keyClick(F.Edit_Ozel_Grup_Baslik_Adi, Qt::Key_Return);
    }));
    EXPECT_EQ(Stored(0), (QStringList{"Finans", "Satış"}));
    // the name is carried to whoever is in the entry
    EXPECT_EQ(Text(QString("SELECT Ozel_Grup1_Text FROM Persons WHERE Code = %1").arg(Ali_Code)), "Finans");
}

TEST_P(TFormOzelGruplarTest, DeleteRemovesTheEntryAndBeepsWhileEditing)
{
    TRecordingSink sink;
    // Read before the delete, since afterwards no entry is left to find by this name.
    const int64_t muhasebe = Code_Of("Muhasebe");
    EXPECT_FALSE(Edit(0, [&](TFormOzelGruplar& F) {
        TTarnGrid* g = F.Grid_Grup_Listesi;
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 2).center());
        TTestWindow::Pump();
        ASSERT_TRUE(g->CellEditing());
        // With an editor open the click deletes nothing and only beeps.
        F.Btn_Delete->click();
        EXPECT_EQ(sink.Beeps, std::vector<unsigned>{0});
        EXPECT_EQ(Stored(0), (QStringList{"Muhasebe", "Satış"}));
        Key(Qt::Key_Escape); // closes the editor only
        ASSERT_FALSE(g->CellEditing());
        ASSERT_TRUE(F.isVisible());

        Click_Row(g, 1);
        F.Btn_Delete->click();
        EXPECT_TRUE(sink.Messages.empty()); // no question
        EXPECT_EQ(Rows(F), QStringList{"Satış"});
        EXPECT_EQ(Stored(0), QStringList{"Satış"});
        // No row is clicked in between: the selection is already on the entry that is left.
        F.Btn_Delete->click();
        // One header and one blank row that has no entry object behind it.
        EXPECT_EQ(g->RowCount(), 2);
        EXPECT_EQ(Rows(F), QStringList{""});
        EXPECT_EQ(g->RowObject(1), nullptr);
        EXPECT_TRUE(Stored(0).isEmpty());
        Key(Qt::Key_Escape);
    }));
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Code_Ozel_Grup1 = %1").arg(muhasebe)), 0);
    EXPECT_EQ(Text(QString("SELECT Ozel_Grup1_Text FROM Persons WHERE Code = %1").arg(Ali_Code)), "");
    // deletes stay after Cancel
    EXPECT_EQ(Stored(1), QStringList{"Gece"});
    EXPECT_EQ(Groups().Gruplar.Count(), 1);
}

TEST_P(TFormOzelGruplarTest, TitleOnOk)
{
    struct TCase {
        int N;
        const char* Typed;
        const char* Title;
    };
    // The cases run in order on the same data, so a later case finds the title an earlier one
    // stored. Spaces around the text are cut, and a blank title becomes "Özel Grup" with N + 1, so
    // N = 2 gives "Özel Grup3".
    for (const TCase& c : {TCase{0, "", "Özel Grup1"}, TCase{0, "   ", "Özel Grup1"}, TCase{0, "  Birim  ", "Birim"},
                           TCase{2, "", "Özel Grup3"}, TCase{1, "Vardiya Ekibi", "Vardiya Ekibi"}}) {
        SCOPED_TRACE(c.Typed);
        EXPECT_TRUE(Edit(c.N, [&](TFormOzelGruplar& F) {
            F.Edit_Ozel_Grup_Baslik_Adi->selectAll();
            Key(Qt::Key_Backspace);
            Keys(QString::fromUtf8(c.Typed));
            Key(Qt::Key_Return); // Enter in the title confirms
        }));
        EXPECT_EQ(Groups().Basliklar[size_t(c.N)], QString::fromUtf8(c.Title));
        EXPECT_EQ(Stored_Title(c.N), QString::fromUtf8(c.Title));
    }
    EXPECT_EQ(Stored_Title(3), "");
}

TEST_P(TFormOzelGruplarTest, CancelKeepsTheTitleAndAnUnnamedEntryStaysUnstored)
{
    // special group 3 has no entries: the first Add takes the empty row, a second Add
    // without a name keeps it
    const int before = Groups().Gruplar.Count();
    EXPECT_FALSE(Edit(2, [&](TFormOzelGruplar& F) {
        EXPECT_EQ(F.windowTitle(), "Özel Gruplar");
        EXPECT_EQ(Rows(F), QStringList{""});
        F.Btn_Add->click();
        F.Btn_Add->click();
        EXPECT_EQ(Rows(F), QStringList{""});
        // The row looks the same as before but now has an entry object behind it.
        auto* entry = F.Grid_Grup_Listesi->RowObjectAs<TOzelGrup>(1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Grup_Turu, 2);
        F.Edit_Ozel_Grup_Baslik_Adi->setFocus();
        Keys("Yeni Başlık");
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormOzelGruplar_Empty").isEmpty());
        Key(Qt::Key_Escape);
    }));
    EXPECT_EQ(Groups().Basliklar[2], "");
    EXPECT_EQ(Stored_Title(2), "");
    // Two Adds made one object. It stays in memory with code 0, the mark of an entry without a
    // database row, even though the dialog was cancelled.
    ASSERT_EQ(Groups().Gruplar.Count(), before + 1);
    EXPECT_EQ(Groups().Gruplar.Last()->Code, 0);
    EXPECT_TRUE(Stored(2).isEmpty());
}

// A new entry held off by another writer past the wait is told; its name stays in its
// row and is written by its next edit once the entries are free.
TEST_P(TFormOzelGruplarTest, AnEntryHeldOffByAnotherWriterIsToldAndKeepsItsName)
{
    TRecordingSink sink;
    EXPECT_TRUE(Edit(0, [&](TFormOzelGruplar& F) {
        F.Btn_Add->click();
        {
            // The lock lasts to the end of this block, so Enter has to be pressed inside it and
            // the second edit has to come after it.
            const THeld_Write_Lock held(DB(), MainClass->Database(), {"Ozel_Gruplar"});
            Keys("Kalite");
            Key(Qt::Key_Return);
        }
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(Rows(F), (QStringList{"Muhasebe", "Satış", "Kalite"}));
        EXPECT_EQ(Stored(0), (QStringList{"Muhasebe", "Satış"}));

        Click_Row(F.Grid_Grup_Listesi, 3);
        Edit_Grid_Cell(F.Grid_Grup_Listesi, 1, "Kalite Güvence");
        EXPECT_EQ(Rows(F), (QStringList{"Muhasebe", "Satış", "Kalite Güvence"}));
        F.Btn_Ok->click();
    }));
    // Still the one message from the held-off write: the second write went through without
    // another.
    EXPECT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(Stored(0), (QStringList{"Kalite Güvence", "Muhasebe", "Satış"}));
}

PORTAVO_DB_TEST_SUITE(TFormOzelGruplarTest);
