/*
 * Works the person dialog the way an operator does, with typed keys and mouse clicks, and compares
 * the edited node, the Persons table and the reloads that reach the main window. SetUp stores
 * special groups, an access tree and two persons. New_Node or Stored_Node then prepares the node
 * and Open shows a dialog on it, in that order, because both node helpers destroy the dialog
 * before they replace the node. The dialog edits the node directly while the operator types, but
 * the database changes only when the save button is clicked. Node, Dialog and Grid belong together
 * and are renewed as a set.
 */
#include "app/TFormMonitoringPerson.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormDoorAccessDays.h"
#include "app/TFormMain.h"
#include "app/TFormOzelGruplar.h"
#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TModalRunner.h"
#include "model/TAccessGroups.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using TAG = TAccessGroups;
using TP = TPersoneller;
using TPerson = TPersoneller::TPersonel;
using TDG = TDoorRightsGrid;

// A card above 2^32, as the passages bring them.
constexpr int64_t Passage_Card = 5000000123;

} // namespace

// The live monitor's person dialog over
//   special groups: "Departman" (Muhasebe, Satış), "Vardiya" (Gece)
//   access groups: Plan / G1 (doors A: 5 minutes, B: anti-passback in), G2 (door D)
//   persons: Firma / Bölüm / Ali Veli (G1, own entry for door A only: 9 minutes)
//                          / Can Demir (card 777)
// in a real main window whose persons page only records its reloads.
class TFormMonitoringPersonTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // An ASSERT or skip in the base SetUp returns from that function only, so it is checked
        // again before MainClass is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDepartmanlar& d = MainClass->Departmanlar();
        // There are four heading slots. The last two stay empty, and the tests use the first two.
        d.Basliklar = {"Departman", "Vardiya", "", ""};
        ASSERT_TRUE(d.Save_Basliklar());
        // The number is the index of the heading the group belongs to: 0 for "Departman", 1 for
        // "Vardiya". The dialog's combo boxes are indexed the same way, so Satış appears in box 0
        // and Gece in box 1.
        for (auto [name, kind] : {std::pair{"Muhasebe", 0}, {"Satış", 0}, {"Gece", 1}}) {
            TDepartmanlar::TOzelGrup g;
            g.Grup_Adi = QString::fromUtf8(name);
            g.Grup_Turu = uint8_t(kind);
            ASSERT_TRUE(d.Save_Ozel_Grup(g));
        }
        d.Load_Ozel_Gruplar();

        // A separate tree on the same database, used only to store the groups. Its nodes go away
        // with it at the end of SetUp, which is why the codes are kept and not the pointers.
        TAG groups(&DB());
        TAG::TAccessGroup* plan = Add_Access_Node(groups, nullptr, TAG::gtPlan, "Plan");
        TAG::TAccessGroup* g1 = Add_Access_Node(groups, plan, TAG::gtAccessGroup, "G1");
        G1 = g1->Code;
        Add_Access_Node(groups, g1, TAG::gtDoor, "A", [](TAG::TAccessGroup& E) { E.Info.Time_Limited = 5; });
        Add_Access_Node(groups, g1, TAG::gtDoor, "B", [](TAG::TAccessGroup& E) { E.Info.Door_Using_Type = 2; });
        TAG::TAccessGroup* g2 = Add_Access_Node(groups, plan, TAG::gtAccessGroup, "G2");
        G2 = g2->Code;
        D = Add_Access_Node(groups, g2, TAG::gtDoor, "D")->Code;
        // Brings the stored groups into the model's own tree. This has to happen before Ali is
        // added, since his door entry is copied from a group looked up there.
        MainClass->Access_Groups().Load_Tree(QString(), nullptr, 0);

        TP& p = MainClass->Personeller();
        TPerson* firma = Add_Person(p, nullptr, TP::gtOrganizasyon, "Firma");
        Firma = firma->Code;
        TPerson* unit = Add_Person(p, firma, TP::gtFolder, "Bölüm");
        Unit = unit->Code;
        Ali = Add_Person(p, unit, TP::gtPerson, "Ali Veli", [&](TPerson& n) {
            n.Kart_No1 = 111;
            n.Code_Access_Groups = G1;
            TAG::TAccessGroupDoor* own = n.Access_Door_List.Add();
            // Children[0] is door A, the first one added to G1. The copy is then changed from 5 to
            // 9 minutes, so a test can tell by the number whether it sees the group's value or
            // Ali's own.
            own->Assign(*MainClass->Access_Groups().Find_Group(G1)->Children[0]);
            own->Info.Time_Limited = 9;
        })->Code;
        // Exists so that card 777 is already in use when another person is given it.
        Add_Person(p, unit, TP::gtPerson, "Can Demir", [](TPerson& n) { n.Kart_No1 = 777; });
    }

    // The dialog works on the node, so it goes first, and both go before the base class takes down
    // what they were built on.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        // PickerOkMarksTheChange points this at a local dialog. An ASSERT that fails there skips
        // the test's own reset, and the pointer would outlive the dialog.
        TFormDoorAccessDays::Form() = nullptr;
        Dialog.reset();
        Node.reset();
        TStationFixture::TearDown();
    }

    // A new node as the live monitor builds it for a card nobody holds, placed in Bölüm.
    TPerson* New_Node()
    {
        // The previous dialog still refers to the old node, so it has to be gone before the node
        // is replaced.
        Dialog.reset();
        Node = std::make_unique<TPerson>();
        Node->Group_Type = TP::gtPerson;
        Node->Kart_No1 = Passage_Card;
        // The place is filled in as if it had been chosen beforehand, because the dialog itself
        // does not ask for one. Code stays 0 until the person is stored.
        Node->Code_Parent = Unit;
        Node->Code_Parent_Organizasyon = Firma;
        return Node.get();
    }
    // The stored person as the live monitor loads it.
    TPerson* Stored_Node(int64_t Code)
    {
        Dialog.reset();
        TP& persons = MainClass->Personeller();
        // Reads the persons from the database again, so the node reflects what is stored and not
        // what an earlier step left in memory.
        persons.Load_Tree(nullptr, 0);
        TPerson* found = nullptr;
        TP::TPersonelListesi all;
        TP::Get_Node_List(&persons.Root, &all, {TP::gtPerson}, Unit);
        for (TPerson* n : all)
            if (n->Code == Code)
                found = n;
        EXPECT_TRUE(found);
        Node = std::make_unique<TPerson>();
        // The dialog gets a copy. What is typed changes this node only, and the tree keeps the
        // stored values.
        Node->Assign(*found);
        return Node.get();
    }

    // The dialog over the main window, shown and active.
    TFormMonitoringPerson& Open(TPerson* N)
    {
        if (!Form) {
            TStubPage::Stand_In(Main(), TFormMain::pkPersons, "persons", Log);
            Show_Main();
            // only what the dialog makes the pages do
            Log.clear();
            // Set only after the window was shown and the log cleared, so starting the main window
            // leaves no entry.
            Form->Links.Doors_Load_Persons = [this] { Log << "persons changed"; };
        }
        // Replaces and destroys the dialog of an earlier call. A reference returned by that call
        // is invalid from here on, so a test that opens twice goes on through Dialog.
        Dialog = std::make_unique<TFormMonitoringPerson>(*MainClass, Form.get(), Form.get());
        Dialog->Set_Node(N);
        Dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        Dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
        // Taken again on each call, because the grid belongs to the dialog and goes with it.
        Grid = Dialog->Grid_Person_Access_Group_Door_List;
        // a dialog nobody drives fails the test instead of waiting for an operator
        TModalRunner::Hook() = [](QDialog& D) {
            ADD_FAILURE() << "unexpected dialog " << D.windowTitle().toStdString();
            // The failure is already recorded; answering as if cancelled lets the test run on to
            // its end.
            return int(QDialog::Rejected);
        };
        return *Dialog;
    }

    // Replaces the whole text by keyboard. The backspace clears the selection first, so an empty
    // Text leaves the field empty. If the focus cannot be taken, the ASSERT returns from this
    // helper only.
    void Retype(QWidget* W, const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(W));
        if (auto* line = qobject_cast<QLineEdit*>(W))
            line->selectAll();
        QTest::keyClick(W, Qt::Key_Backspace);
        Type(W, Text);
        TTestWindow::Pump();
    }
    void Focus_Grid()
    {
        // a picker shown over the dialog took the activation
        if (!Dialog->isActiveWindow()) {
            Dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
        }
        ASSERT_TRUE(TTestWindow::Focus(Grid));
    }
    // Clicks the door name of the row first, a column without an editor, so the row is current
    // before the wanted cell gets its double click. CellRect is relative to the viewport, which is
    // why the events go there and not to the grid.
    void Double_Click(int Col, int Row)
    {
        Focus_Grid();
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(TDG::colDoor, Row).center());
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(Col, Row).center());
        TTestWindow::Pump();
    }
    // Starts behind the header. A person without a group still has one blank data row, so the
    // tests expect a list holding one empty string and not an empty list.
    QStringList Door_Names() const
    {
        QStringList l;
        for (int r = Grid->FirstDataRow(); r < Grid->RowCount(); ++r)
            l << Grid->Cells(TDG::colDoor, r);
        return l;
    }
    // Columns goes into the SELECT as it is and is also split into field names, so the names must
    // be separated by exactly a comma and one blank. The values come back joined by "|", and a
    // missing row gives an empty string.
    QString Row_Of(int64_t Code, const QString& Columns)
    {
        auto q = DB().CreateQuery(QString("SELECT %1 FROM Persons WHERE Code = %2").arg(Columns).arg(Code), false,
                                  ctOpenForwardOnly);
        q->Open();
        QStringList f;
        for (const QString& name : Columns.split(", "))
            if (!q->Eof())
                f << q->FieldByName(name).AsString();
        tarnDB::DestroyDataSet(q);
        return f.join(u'|');
    }

    QStringList Log;
    std::unique_ptr<TPerson> Node;
    // Declared after Node and therefore destroyed before it, even without the explicit reset in
    // TearDown.
    std::unique_ptr<TFormMonitoringPerson> Dialog;
    TTarnGrid* Grid = nullptr;
    // Codes and not node pointers, since Stored_Node reloads the tree the nodes would belong to.
    int64_t G1 = 0, G2 = 0, D = 0, Firma = 0, Unit = 0, Ali = 0;
};

TEST_P(TFormMonitoringPersonTest, NothingToSaveBeforeAChangeAndEnterNeverConfirms)
{
    TFormMonitoringPerson& f = Open(New_Node());
    EXPECT_EQ(f.windowTitle(), "Kişi Bilgisi");
    EXPECT_EQ(f.Edit_Kart_No->text(), QString::number(Passage_Card));
    EXPECT_TRUE(f.Edit_Kart_No->isReadOnly());
    EXPECT_EQ(f.Edit_Kart_No2->text(), "");
    EXPECT_EQ(f.Btn_Cancel->text(), "İptal ");
    EXPECT_FALSE(f.Btn_Ok->isVisible());

    ASSERT_TRUE(TTestWindow::Focus(f.Edit_Ad));
    // Enter in an untouched dialog must neither close it nor count as a change.
    Key(Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.Btn_Ok->isVisible());
    EXPECT_FALSE(Node->Modified);

    // The password field takes digits only, so the letter is dropped and "12a34" leaves "1234".
    Retype(f.Edit_Sifre, "12a34");
    EXPECT_EQ(f.Edit_Sifre->text(), "1234");
    // Four copies of one and the same character: the field shows a mask as long as the password.
    // The next check rules out the plain digits.
    EXPECT_EQ(f.Edit_Sifre->displayText(), f.Edit_Sifre->displayText().left(1).repeated(4));
    EXPECT_NE(f.Edit_Sifre->displayText(), "1234");
    EXPECT_TRUE(f.Btn_Ok->isVisible());
    EXPECT_EQ(f.Btn_Ok->text(), "Kaydet");
    EXPECT_TRUE(Node->Modified);
    // Enter is tried on the save and cancel buttons too, where it could be taken for a click.
    for (QWidget* w : std::initializer_list<QWidget*>{f.Edit_Ad, f.Btn_Ok, f.Btn_Cancel}) {
        ASSERT_TRUE(TTestWindow::Focus(w));
        Key(Qt::Key_Return);
        EXPECT_TRUE(f.isVisible()) << w->objectName().toStdString();
    }
    EXPECT_EQ(Node->Code, 0);

    Key(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // Looks for the card in the table, since a cancelled dialog must leave no row behind even
    // after typing.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Kart_No1 = %1").arg(Passage_Card)), 0);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_P(TFormMonitoringPersonTest, DisplayNameIsBothNamesWithOneBlank)
{
    TFormMonitoringPerson& f = Open(New_Node());
    // The blank between the names is put in even when one of them is empty, and neither name is
    // trimmed. " Ayşe " and "Yılmaz" therefore give " Ayşe  Yılmaz" with two blanks in the middle.
    struct TCase
    {
        QString Ad, Soyad, Display;
    } const cases[] = {{"Ayşe", "Yılmaz", "Ayşe Yılmaz"}, {"Ayşe", "", "Ayşe "}, {"", "Yılmaz", " Yılmaz"},
                       {" Ayşe ", "Yılmaz", " Ayşe  Yılmaz"}};
    for (const TCase& c : cases) {
        // All cases run in the same dialog, so each one has to overwrite both names of the one
        // before.
        Retype(f.Edit_Ad, c.Ad);
        Retype(f.Edit_Soyad, c.Soyad);
        EXPECT_EQ(Node->Ad, c.Ad);
        EXPECT_EQ(Node->Display_Name, c.Display) << c.Display.toStdString();
    }
}

TEST_P(TFormMonitoringPersonTest, TypedPersonIsStoredUnderItsPlaceAndAnnounced)
{
    TRecordingSink sink;
    TFormMonitoringPerson& f = Open(New_Node());
    EXPECT_EQ(f.Label_Ozel_Grup[0]->text(), "Departman");
    Retype(f.Edit_Ad, "Ayşe");
    Retype(f.Edit_Soyad, "Yılmaz");
    Retype(f.Edit_Tel1, "0212 555");
    Retype(f.Edit_Tel2, "0532 444");
    Retype(f.Edit_EPosta, "ayse@firma.com");
    Retype(f.Edit_Sifre, "4321");
    // Above 4294967295, the largest unsigned 32-bit number, so a second card cut to 32 bits would
    // show up in the stored row.
    Retype(f.Edit_Kart_No2, "6000000000");
    QTest::mouseClick(f.Check_Yasakla, Qt::LeftButton);
    ASSERT_TRUE(TTestWindow::Focus(f.Combo_Ozel_Grup[0]));
    // End selects the last entry of the box, here Satış.
    Key(Qt::Key_End);
    EXPECT_EQ(f.Combo_Ozel_Grup[0]->currentText(), "Satış");
    QTest::mouseClick(f.Btn_Ok, Qt::LeftButton);
    TTestWindow::Pump();

    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The new row's code has to be written back to the node. The query below needs it, hence
    // ASSERT.
    ASSERT_GT(Node->Code, 0);
    EXPECT_EQ(Row_Of(Node->Code, "Ad, Soyad, Display_Name, Sifre, Kart_No1, Kart_No2, Telefon1, Telefon2, EPosta, "
                                 "Yasakla, Code_Parent, Ozel_Grup1_Text"),
              QString("Ayşe|Yılmaz|Ayşe Yılmaz|4321|%1|6000000000|0212 555|0532 444|ayse@firma.com|1|%2|Satış")
                  .arg(Passage_Card)
                  .arg(Unit));
    // unused cards: no warning
    EXPECT_TRUE(sink.Messages.empty());
    // A single reload of the persons page and one call of the link, although many fields changed:
    // saving announces, typing does not.
    EXPECT_EQ(Log, (QStringList{"persons prepare", "persons changed"}));
}

TEST_P(TFormMonitoringPersonTest, StoredPersonIsUpdatedAndAUsedSecondCardOnlyWarns)
{
    TRecordingSink sink;
    TFormMonitoringPerson& f = Open(Stored_Node(Ali));
    EXPECT_EQ(f.Edit_Ad->text(), "Ali");
    EXPECT_EQ(f.Edit_Kart_No->text(), "111");
    Retype(f.Edit_Soyad, "Veli Can");
    // Card 777 belongs to Can Demir. The operator is warned about it, but the store goes ahead and
    // the dialog ends as accepted.
    Retype(f.Edit_Kart_No2, "777");
    QTest::mouseClick(f.Btn_Ok, Qt::LeftButton);
    TTestWindow::Pump();

    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "777`nolu kart kullanılmaktadır!");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Node->Code, Ali);
    EXPECT_EQ(Row_Of(Ali, "Display_Name, Kart_No1, Kart_No2, Code_Access_Groups"),
              QString("Ali Veli Can|111|777|%1").arg(G1));
    // Still one Ali: the existing row was updated and no second one was inserted.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons WHERE Ad = 'Ali'"), 1);
}

// A person deleted meanwhile is not stored: the dialog says so and stays open, nothing is announced.
TEST_P(TFormMonitoringPersonTest, AFailedStoreKeepsTheDialogOpen)
{
    TRecordingSink sink;
    TFormMonitoringPerson& f = Open(Stored_Node(Ali));
    // Deleted while the dialog is already open, so the update that follows finds no row to change.
    Exec(QString("DELETE FROM Persons WHERE Code = %1").arg(Ali));
    Retype(f.Edit_Soyad, "Kaya");
    QTest::mouseClick(f.Btn_Ok, Qt::LeftButton);
    TTestWindow::Pump();
    ASSERT_FALSE(sink.Messages.empty());
    // Only the last message is compared, since others may come before it.
    EXPECT_EQ(sink.Messages.back().Text, "Değişiklikler kaydedilemedi!");
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Btn_Ok->isVisible());
    // The typed name is still in the node, so the operator loses nothing by the failed attempt.
    EXPECT_EQ(Node->Soyad, "Kaya");
    EXPECT_TRUE(Log.isEmpty());
}

TEST_P(TFormMonitoringPersonTest, AccessGroupChoiceAndEqualising)
{
    TPerson* node = Stored_Node(Ali);
    // without a group, equalising does nothing
    node->Code_Access_Groups = 0;
    TFormMonitoringPerson& f = Open(node);
    EXPECT_EQ(f.Combo_Gecis_Grubu->currentIndex(), 0);
    EXPECT_EQ(Door_Names(), QStringList{""});
    QTest::mouseClick(f.Btn_Kapilari_Esitle, Qt::LeftButton);
    EXPECT_FALSE(f.Btn_Ok->isVisible());
    EXPECT_FALSE(node->Modified);
    // Ali's own entry is still there. The grid stays blank all the same, because its rows come
    // from the chosen group and not from this list.
    EXPECT_EQ(node->Access_Door_List.Count(), 1);

    // the group's rows with the person's own values
    node->Code_Access_Groups = G1;
    // Ends the first dialog, so f must not be used below this line; the rest of the test goes
    // through Dialog.
    Open(node);
    EXPECT_EQ(Dialog->Combo_Gecis_Grubu->currentText(), "G1");
    EXPECT_EQ(Door_Names(), (QStringList{"A", "B"}));
    // Ali's own 9 minutes win over the 5 of the group. Door B below has no entry of his own and
    // shows the group's values.
    EXPECT_EQ(Grid->Cells(TDG::colTimeLimited, 1), "9");
    EXPECT_EQ(Grid->Cells(TDG::colUsing, 2), "Anti-Passback Giriş");
    // Two rows are shown, but the list still has one entry: filling the grid does not create
    // entries for the person.
    EXPECT_EQ(node->Access_Door_List.Count(), 1);
    EXPECT_FALSE(Dialog->Btn_Ok->isVisible());
    EXPECT_FALSE(TTestWindow::SavePng(Dialog.get(), "TFormMonitoringPerson").isEmpty());

    // the empty entry takes the group away but keeps the person's own list
    ASSERT_TRUE(TTestWindow::Focus(Dialog->Combo_Gecis_Grubu));
    // Home selects the empty entry at index 0.
    Key(Qt::Key_Home);
    EXPECT_EQ(node->Code_Access_Groups, 0);
    EXPECT_EQ(node->Access_Door_List.Count(), 1);
    EXPECT_EQ(Door_Names(), QStringList{""});
    EXPECT_TRUE(Dialog->Btn_Ok->isVisible());
    EXPECT_TRUE(node->Modified);

    // another group, then its doors as the person's own
    Key(Qt::Key_End);
    EXPECT_EQ(node->Code_Access_Groups, G2);
    EXPECT_EQ(Door_Names(), QStringList{"D"});
    EXPECT_EQ(node->Access_Door_List.Count(), 1);
    // Choosing a group changes the rows shown but not the person's list, which still holds the
    // entry for door A.
    EXPECT_NE(node->Access_Door_List[0]->Code, D);
    // Equalising replaces the person's list with the doors of the group: the entry for A goes and
    // one for D takes its place.
    QTest::mouseClick(Dialog->Btn_Kapilari_Esitle, Qt::LeftButton);
    ASSERT_EQ(node->Access_Door_List.Count(), 1);
    EXPECT_EQ(node->Access_Door_List[0]->Code, D);
    EXPECT_EQ(Door_Names(), QStringList{"D"});
}

TEST_P(TFormMonitoringPersonTest, CellEditsReachOnlyThePersonsOwnEntry)
{
    TPerson* node = Stored_Node(Ali);
    TFormMonitoringPerson& f = Open(node);
    // F2 opens the first column that may be edited: the usage
    Focus_Grid();
    // Row 2 is door B. The door name itself has no editor, so the column where F2 starts is chosen
    // by the grid and not by this click.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(TDG::colDoor, 2).center());
    EXPECT_FALSE(Grid->Editable());
    Key(Qt::Key_F2);
    EXPECT_TRUE(Grid->CellEditing());
    EXPECT_EQ(Grid->Col(), TDG::colUsing);
    EXPECT_TRUE(qobject_cast<QComboBox*>(QApplication::focusWidget()));
    // Escape ends the cell editor only. Reaching the dialog, it would have cancelled everything
    // typed.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());

    using TInfo = TAG::TAccessGroupInfo;
    // The expected begin and end are computed from the same moment that is typed below as the bare
    // digits 010220301230, that is 01.02.2030 12:30.
    const int32_t noon = int32_t(TDefaultDateTime().TextToMinute("01.02.2030  12:30"));
    struct TCase
    {
        int Col;
        QString Typed; // empty: the usage combo's last text
        std::function<int64_t(const TInfo&)> Field;
        int64_t Stored;
    } const cases[] = {
        {TDG::colUsing, "", [](const TInfo& I) { return I.Door_Using_Type; }, 4},
        {TDG::colTimeLimited, "15", [](const TInfo& I) { return I.Time_Limited; }, 15},
        {TDG::colDaily, "3", [](const TInfo& I) { return I.Daily_Access_Number; }, 3},
        {TDG::colBegin, "010220301230", [](const TInfo& I) { return I.LifeTime_Begin; }, noon},
        {TDG::colEnd, "010220301230", [](const TInfo& I) { return I.LifeTime_End; }, noon},
        {TDG::colLifeTimeNumber, "250", [](const TInfo& I) { return I.LifeTime_Access_Number; }, 250},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Col);
        // Both signs of a change are reset for each column, or the second column would pass
        // because of the first.
        f.Btn_Ok->hide();
        node->Modified = false;
        // row B: the person holds no entry of it
        for (int row : {2, 1}) {
            Double_Click(c.Col, row);
            ASSERT_TRUE(Grid->CellEditing()) << row;
            if (c.Typed.isEmpty()) {
                auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
                ASSERT_TRUE(box);
                // Index 4 is the last usage and is stored as 4: the position in the box is the
                // value.
                box->setCurrentIndex(4);
            } else {
                // Deletes as many characters as the cell shows, so the typed value replaces the
                // old one and is not appended to it.
                for (qsizetype i = Grid->Cells(c.Col, row).size(); i > 0; --i)
                    Key(Qt::Key_Backspace);
                for (QChar ch : c.Typed)
                    QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            }
            Key(Qt::Key_Return);
            EXPECT_TRUE(f.isVisible());
            // Row 2 is edited first and must leave both signs off, because Ali has no entry for
            // door B to take the value. Row 1 then turns them on.
            EXPECT_EQ(f.Btn_Ok->isVisible(), row == 1) << row;
            EXPECT_EQ(node->Modified, row == 1) << row;
        }
        EXPECT_EQ(c.Field(node->Access_Door_List[0]->Info), c.Stored);
        EXPECT_EQ(node->Access_Door_List.Count(), 1);
    }
}

TEST_P(TFormMonitoringPersonTest, PickerOkMarksTheChange)
{
    auto days = std::make_unique<TFormDoorAccessDays>();
    // The grid uses the dialog registered here for the days column, so it must be set before the
    // double click.
    TFormDoorAccessDays::Form() = days.get();
    TPerson* node = Stored_Node(Ali);
    TFormMonitoringPerson& f = Open(node);
    ASSERT_TRUE(node->Access_Door_List[0]->Info.Access_Days.Sunday);
    // The first function opens the picker and the second works in it once it is up. The value
    // returned is the picker's result, not that of the person dialog.
    const int result = DriveModal<TFormDoorAccessDays>([&] { Double_Click(TDG::colDays, 1); },
                                                       [&](TFormDoorAccessDays& F) {
                                                           // The list starts at 0 and its row 6 is Sunday, as
                                                           // the check on the access days below confirms.
                                                           QTest::mouseClick(F.ListView_Gunler->viewport(), Qt::LeftButton, {},
                                                                             F.ListView_Gunler->CheckboxRect(6).center());
                                                           QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
                                                       });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(node->Access_Door_List[0]->Info.Access_Days.Sunday);
    EXPECT_TRUE(f.Btn_Ok->isVisible());
    EXPECT_TRUE(node->Modified);
    EXPECT_EQ(Grid->Cells(TDG::colDays, 1), node->Access_Door_List[0]->Info.Access_Days.ToString(false, false, false));
    // The picker is a local of this test, so the pointer is cleared before it is destroyed.
    TFormDoorAccessDays::Form() = nullptr;
}

TEST_P(TFormMonitoringPersonTest, SpecialGroupDialogKeepsTheTypedValues)
{
    TFormMonitoringPerson& f = Open(New_Node());
    Retype(f.Edit_Ad, "Zeynep");
    ASSERT_TRUE(TTestWindow::Focus(f.Combo_Ozel_Grup[1]));
    // A choice in the second box is made before the special groups are opened, because renaming a
    // heading refreshes the labels and could also reset the boxes.
    Key(Qt::Key_End);
    EXPECT_EQ(f.Combo_Ozel_Grup[1]->currentText(), "Gece");
    const int result = DriveModal<TFormOzelGruplar>([&] { QTest::mouseClick(f.Btn_Ozel_Grup[0], Qt::LeftButton); },
                                                    [&](TFormOzelGruplar& F) {
                                                        Retype(F.Edit_Ozel_Grup_Baslik_Adi, "Birim");
                                                        QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
                                                    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The new heading appears in the open dialog at once, while the name, the card and the chosen
    // group stay as they were entered.
    EXPECT_EQ(f.Label_Ozel_Grup[0]->text(), "Birim");
    EXPECT_EQ(f.Edit_Ad->text(), "Zeynep");
    EXPECT_EQ(f.Edit_Kart_No->text(), QString::number(Passage_Card));
    EXPECT_EQ(f.Combo_Ozel_Grup[1]->currentText(), "Gece");
    EXPECT_EQ(Node->Ozel_Grup2_Text, "Gece");
}

TEST_P(TFormMonitoringPersonTest, NoGridEditingWithoutTheRightOrAnAccessTree)
{
    struct TCase
    {
        const char* Name;
        bool Right;
        bool Tree;
    } const cases[] = {{"no persons-edit right", false, true}, {"empty access tree", true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TUserInfo r;
        // All rights are granted first and a single one is then set by the case, so a refusal can
        // only come from that right or from the empty tree.
        r.Set_All(true);
        r.Personeller_Degisiklik = c.Right;
        Login(r);
        TPerson* node = Stored_Node(Ali);
        Open(node);
        // Emptied after the dialog was opened, so the grid still shows its rows and the refusal
        // has to come when editing starts. The groups are not loaded again, which is why this case
        // is the last one.
        if (!c.Tree)
            MainClass->Access_Groups().Groups.Clear();
        for (int col : {TDG::colTimeLimited, TDG::colUsing, TDG::colDays}) {
            Double_Click(col, 1);
            EXPECT_FALSE(Grid->CellEditing()) << col;
        }
        // Both keys can open an editor, so they are tried apart from the mouse. Enter must not
        // close the dialog either.
        for (Qt::Key k : {Qt::Key_F2, Qt::Key_Return}) {
            Key(k);
            EXPECT_FALSE(Grid->CellEditing());
        }
        EXPECT_FALSE(Grid->Editable());
        // Still Ali's own 9 minutes, so none of the attempts reached his entry.
        EXPECT_EQ(node->Access_Door_List[0]->Info.Time_Limited, 9);
        EXPECT_FALSE(Dialog->Btn_Ok->isVisible());
        EXPECT_TRUE(Dialog->isVisible());
    }
}

PORTAVO_DB_TEST_SUITE(TFormMonitoringPersonTest);
