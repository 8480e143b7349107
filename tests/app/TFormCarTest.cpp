/*
 * Drives the vehicle dialog through key presses and clicks and compares three results: the row in
 * the Cars table, the object in the group's list and the calls of the card check. Each test starts
 * from a small tree with one person and one vehicle group. Edit opens the dialog and runs the
 * test's own steps in place of the operator; Seed_Car puts vehicles in without the dialog, and
 * Stored_Cars reads the table back as text. Reading both the table and the list matters, because a
 * store has to change them together and a cancel or a failed store has to change neither.
 */
#include "app/TFormCar.h"

#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

using TNode = TPersoneller::TPersonel;
using TCar = TPersoneller::TAracBilgisi;

// The tree: Firma / (Ali Veli, vehicle group "Servis"), and the vehicles' user choices.
class TFormCarTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it is
        // tested here before MainClass is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TPersoneller& p = MainClass->Personeller();
        Firma = Add_Person(p, nullptr, TPersoneller::gtOrganizasyon, "Firma");
        Ali = Add_Person(p, Firma, TPersoneller::gtPerson, "Ali Veli");
        Servis = Add_Person(p, Firma, TPersoneller::gtVehicleGroup, "Servis");
    }

    // What the details page does: the dialog for a vehicle of Servis (new when Car is
    // null) with Drive in place of the operator. Shown tells whether a dialog came up.
    bool Edit(TCar* Car, const std::function<void(TFormCar&)>& Drive)
    {
        bool stored = false;
        // Shown is reset on each call, Checked is not: it collects the card checks of the whole
        // test.
        Shown = false;
        DriveModal<TFormCar>(
            [&] {
                // Blocks until the dialog is finished with; the second function below works the
                // dialog meanwhile.
                stored = TFormCar::Arac_Duzenle(*MainClass, nullptr, Servis, Car, [&](TNode* Node, TCar* C) {
                    Checked.push_back({Node, C->Code, C->Kart_No});
                });
            },
            [&](TFormCar& F) {
                // Runs at every showing of the dialog, so more than once in a single Edit when a
                // store fails and the dialog comes back.
                Shown = true;
                // Key presses need a focused control, and that needs an active window.
                F.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
                Drive(F);
            });
        return stored;
    }

    // Typed one character at a time into the control, Turkish letters too.
    static void Retype(QWidget* W, const QString& Text)
    {
        // A failed assert leaves only Retype; the steps of the calling test go on.
        ASSERT_TRUE(TTestWindow::Focus(W));
        // an editable combo's keys end in its edit
        if (auto* combo = qobject_cast<QComboBox*>(W); combo && combo->lineEdit())
            W = combo->lineEdit();
        if (auto* line = qobject_cast<QLineEdit*>(W))
            line->selectAll();
        // Removes the selected old text first, so an empty Text leaves the field empty.
        QTest::keyClick(W, Qt::Key_Backspace);
        Type(W, Text);
    }

    // The stored vehicles of Servis, one text per row.
    QStringList Stored_Cars()
    {
        // Fields are joined by '|' in the order of the name list below, and the expected texts in
        // the tests rely on that order. The query needs the Cars table, so it cannot be used while
        // a test has the table renamed.
        QStringList rows;
        auto q = DB().CreateQuery(QString("SELECT * FROM Cars WHERE Code_Persons = %1 ORDER BY Code").arg(Servis->Code),
                                  false, ctOpenForwardOnly);
        q->Open();
        while (!q->Eof()) {
            QStringList f;
            for (const char* name : {"Plaka_No", "Kart_No", "Code_Persons_User", "Kisi_Adi", "Kapasite", "Marka_Model",
                                     "Renk", "Yakit_Turu", "Aciklama"})
                f << q->FieldByName(name).AsString();
            rows << f.join(u'|');
            q->Next();
        }
        tarnDB::DestroyDataSet(q);
        return rows;
    }

    // A stored vehicle of Servis, as the group's list holds it.
    TCar* Seed_Car(const QString& Plate, int64_t Card)
    {
        // Stored first and added to the list after, without the dialog, so Checked stays empty.
        // The returned pointer is the list's own entry, which a test may hand to Edit.
        auto* c = new TCar;
        c->Code_Persons = Servis->Code;
        c->Plaka_No = Plate;
        c->Kart_No = Card;
        c->Kisi_Adi = "Ali Veli";
        c->Code_Persons_User = Ali->Code;
        c->Yakit_Turu = 3;
        EXPECT_TRUE(MainClass->Personeller().Insert_Car(c));
        return Servis->Cars.Add(c);
    }

    // Values copied at the moment of the check: a code the vehicle gets later, when its row is
    // inserted, does not show here.
    struct TCheck {
        TNode* Node;
        int64_t Car_Code;
        int64_t Card;
    };
    std::vector<TCheck> Checked;
    bool Shown = false;
    TNode *Firma = nullptr, *Ali = nullptr, *Servis = nullptr;
};

TEST_P(TFormCarTest, NewVehicleAsTypedIsStoredAndJoinsTheGroup)
{
    // Cut to 32 bits this number would become 705032704, so the row and the object both prove that
    // the full width is kept.
    const int64_t card = 5000000000; // above 2^32
    ASSERT_TRUE(Edit(nullptr, [&](TFormCar& F) {
        EXPECT_EQ(F.windowTitle(), "Araç Bilgisi");
        EXPECT_EQ(F.Combo_Kisi->count(), 1); // the person; the vehicle's own group is no driver
        EXPECT_EQ(F.Combo_Kisi->currentText(), "");
        Retype(F.Edit_Plaka_No, "istanbul 34");
        // The edit raises i to the Turkish İ, but the plate is stored with a plain I, as the row
        // below expects.
        EXPECT_EQ(F.Edit_Plaka_No->text(), "İSTANBUL 34");
        Retype(F.Edit_Kart_No, QString::number(card));
        Retype(F.Combo_Kisi, "Ali Veli");
        Retype(F.Edit_Kapasite, "2");
        Retype(F.Edit_Model, "ford focus");
        Retype(F.Edit_Renk, "açık mavi");
        ASSERT_TRUE(TTestWindow::Focus(F.Combo_Yakit_Turu));
        // The letter alone picks the entry that starts with it; Motorin is stored as 2.
        QTest::keyClick(F.Combo_Yakit_Turu, Qt::Key_M);
        EXPECT_EQ(F.Combo_Yakit_Turu->currentText(), "Motorin");
        Retype(F.Edit_Aciklama, "  yedek anahtar  ");
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormCar").isEmpty());
        QTest::keyClick(F.Edit_Aciklama, Qt::Key_Return); // Enter anywhere confirms
    }));
    EXPECT_TRUE(Shown);
    // Storing also tidies the text: model and colour get capital first letters, and the spaces
    // around the note are dropped.
    EXPECT_EQ(Stored_Cars(), QStringList{QString("ISTANBUL 34|%1|%2|Ali Veli|2|Ford Focus|Açık Mavi|2|yedek anahtar")
                                             .arg(card)
                                             .arg(Ali->Code)});
    ASSERT_EQ(Servis->Cars.Count(), 1);
    const TCar* car = Servis->Cars[0];
    EXPECT_GT(car->Code, 0);
    EXPECT_EQ(car->Code_Persons, Servis->Code);
    EXPECT_EQ(car->Plaka_No, "ISTANBUL 34");
    // the card is checked before the vehicle has a row of its own
    ASSERT_EQ(Checked.size(), 1u);
    EXPECT_EQ(Checked[0].Node, Servis);
    EXPECT_EQ(Checked[0].Car_Code, 0);
    EXPECT_EQ(Checked[0].Card, card);
}

// Who uses the vehicle: a chosen entry, a name that is none, or nobody (the group itself).
TEST_P(TFormCarTest, UserOfTheVehicle)
{
    struct TCase {
        const char* Typed;
        const char* Kisi_Adi;
        char User; // 'A' Ali Veli, 'S' the group, 0 none
    };
    // Case does not matter when a name is matched. A name that matches nobody is kept with capital
    // first letters and user code 0. An empty or blank text means the group, and so does the
    // group's own name, although the combo does not list it.
    const TCase cases[] = {
        {"Ali Veli", "Ali Veli", 'A'},
        {"ali veli", "Ali Veli", 'A'},
        {"mehmet can", "Mehmet Can", 0},
        {"", "Servis", 'S'},
        {"   ", "Servis", 'S'},
        {"servis", "Servis", 'S'},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The SQL empties only the table, so the list is cleared as well. Six cases without this
        // would also run into the limit of five vehicles.
        Exec("DELETE FROM Cars");
        Servis->Cars.Clear();
        ASSERT_TRUE(Edit(nullptr, [&](TFormCar& F) {
            Retype(F.Edit_Plaka_No, "34 ABC 1");
            Retype(F.Combo_Kisi, QString::fromUtf8(c.Typed));
            F.Btn_Ok->click();
        }));
        ASSERT_EQ(Servis->Cars.Count(), 1);
        const TCar* car = Servis->Cars[0];
        EXPECT_EQ(car->Kisi_Adi, QString::fromUtf8(c.Kisi_Adi));
        // Three outcomes: the person's code, the group's code, or 0 for a name that is only text.
        EXPECT_EQ(car->Code_Persons_User, c.User == 'A' ? Ali->Code : c.User == 'S' ? Servis->Code : 0);
        // no fuel chosen
        EXPECT_EQ(car->Yakit_Turu, 255);
        EXPECT_EQ(Stored_Cars().size(), 1);
    }
}

// Opened from a page embedded in the main window (the page's own window hidden), the
// dialog stands over the main window, not at the screen's corner.
TEST_P(TFormCarTest, OpensCentredOverTheWindowItsPageIsShownIn)
{
    QWidget main;
    main.setGeometry(200, 150, 900, 600);
    QWidget page; // never shown, as an embedded page's own window
    main.show();
    main.activateWindow();
    // The page is no child of main, so its parents do not lead there; main has to be the active
    // window before the dialog opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QPoint centre;
    // Called directly because Edit passes no parent window. The dialog is cancelled, so the empty
    // check function is not needed.
    DriveModal<TFormCar>([&] { TFormCar::Arac_Duzenle(*MainClass, &page, Servis, nullptr, {}); },
                         [&](TFormCar& F) {
                             // Taken while the dialog is still open; the comparison follows after
                             // it has closed.
                             centre = F.geometry().center();
                             F.Btn_Cancel->click();
                         });
    // Across and down together may differ by 4 pixels, for example 2 and 2, which leaves room for
    // rounding.
    EXPECT_LE((centre - main.geometry().center()).manhattanLength(), 4);
}

TEST_P(TFormCarTest, ASixthVehicleIsNotOffered)
{
    // Fills the group to its limit of five, with cards 101 to 105.
    for (int i = 1; i <= 5; ++i)
        Seed_Car(QString("34 A %1").arg(i), 100 + i);
    // The refusal comes before any dialog, so the click on OK never runs and Shown stays false.
    EXPECT_FALSE(Edit(nullptr, [](TFormCar& F) { F.Btn_Ok->click(); }));
    EXPECT_FALSE(Shown);
    EXPECT_EQ(Servis->Cars.Count(), 5);
    EXPECT_EQ(Stored_Cars().size(), 5);
    EXPECT_TRUE(Checked.empty());
    // a vehicle the full group already has is still edited
    EXPECT_TRUE(Edit(Servis->Cars[4], [](TFormCar& F) { F.Btn_Ok->click(); }));
    EXPECT_TRUE(Shown);
}

TEST_P(TFormCarTest, EditingShowsTheVehicleAndUpdatesItInPlace)
{
    // Seed_Car fills only some of the fields; the others are set here and written by Update_Car,
    // so the dialog has a value to show in each control.
    TCar* car = Seed_Car("06 XYZ 9", 5000000001);
    car->Kapasite = 1;
    car->Renk = "Kırmızı";
    car->Marka_Model = "Fiat Doblo";
    car->Aciklama = "servis aracı";
    ASSERT_TRUE(MainClass->Personeller().Update_Car(car));
    const int64_t code = car->Code;

    ASSERT_TRUE(Edit(car, [&](TFormCar& F) {
        EXPECT_EQ(F.Edit_Plaka_No->text(), "06 XYZ 9");
        EXPECT_EQ(F.Edit_Kart_No->Value(), 5000000001);
        EXPECT_EQ(F.Edit_Kapasite->text(), "1");
        EXPECT_EQ(F.Edit_Model->text(), "Fiat Doblo");
        EXPECT_EQ(F.Edit_Renk->text(), "Kırmızı");
        EXPECT_EQ(F.Edit_Aciklama->text(), "servis aracı");
        // Seed_Car stores fuel 3, which the combo shows as LPG.
        EXPECT_EQ(F.Combo_Yakit_Turu->currentText(), "LPG");
        EXPECT_EQ(F.Combo_Kisi->currentText(), "Ali Veli");
        EXPECT_EQ(F.Combo_Kisi->currentIndex(), 0);
        EXPECT_EQ(F.Code_Persons_User, Ali->Code);
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormCar_Edit").isEmpty());
        Retype(F.Edit_Plaka_No, "06 xyz 10");
        Retype(F.Edit_Kart_No, "77");
        QTest::keyClick(F.Edit_Kart_No, Qt::Key_Return);
    }));
    ASSERT_EQ(Servis->Cars.Count(), 1);
    // The same object must still be in the list, since other holders of the pointer would
    // otherwise be left with a stale one.
    EXPECT_EQ(Servis->Cars[0], car);
    EXPECT_EQ(car->Code, code);
    EXPECT_EQ(car->Plaka_No, "06 XYZ 10");
    EXPECT_EQ(car->Kart_No, 77);
    EXPECT_EQ(Stored_Cars(), QStringList{QString("06 XYZ 10|77|%1|Ali Veli|1|Fiat Doblo|Kırmızı|3|servis aracı")
                                             .arg(Ali->Code)});
    ASSERT_EQ(Checked.size(), 1u);
    // An existing vehicle is checked under its own code, where a new one has 0, and with the card
    // just typed, 77, not the old one.
    EXPECT_EQ(Checked[0].Car_Code, code);
    EXPECT_EQ(Checked[0].Card, 77);
}

TEST_P(TFormCarTest, CancelChangesNothing)
{
    TCar* car = Seed_Car("06 XYZ 9", 42);
    const QStringList before = Stored_Cars();
    struct TCase {
        const char* Name;
        bool Existing;
        bool Escape;
    };
    // Both ways out are tried for a new and for an existing vehicle. All four share one seeded
    // vehicle, so a change leaking from one case would also fail the later ones.
    for (const TCase& c : {TCase{"new, Esc", false, true}, TCase{"new, İptal", false, false},
                           TCase{"existing, Esc", true, true}, TCase{"existing, İptal", true, false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Edit(c.Existing ? car : nullptr, [&](TFormCar& F) {
            EXPECT_EQ(F.Btn_Cancel->text(), "İptal ");
            // Something is typed before leaving, so a dialog that wrote into the vehicle while
            // typing would be caught.
            Retype(F.Edit_Plaka_No, "35 NEW 1");
            Retype(F.Edit_Kart_No, "99");
            if (c.Escape)
                QTest::keyClick(F.Edit_Kart_No, Qt::Key_Escape);
            else
                F.Btn_Cancel->click();
        }));
        EXPECT_TRUE(Shown);
        ASSERT_EQ(Servis->Cars.Count(), 1);
        EXPECT_EQ(car->Plaka_No, "06 XYZ 9");
        EXPECT_EQ(car->Kart_No, 42);
        EXPECT_EQ(Stored_Cars(), before);
        EXPECT_TRUE(Checked.empty());
    }
}

TEST_P(TFormCarTest, AFailedStoreIsToldAndTheDialogComesBackAsTyped)
{
    TCar* car = Seed_Car("06 XYZ 9", 42);
    const QStringList before = Stored_Cars();
    TRecordingSink sink;
    // With the table gone every store fails while the list in memory stays usable. The rows in
    // before had to be read ahead of this.
    Exec("ALTER TABLE Cars RENAME TO Cars_Gone");
    // Each showing after a failed store still holds what was typed; the new vehicle is
    // given up, the stored one is stored once the table is back.
    QStringList shown;
    // Restore is captured by value because the parameter ends when drive returns, while the
    // returned function runs later. The other captures refer to locals of the test, which outlive
    // both Edit calls.
    const auto drive = [&](bool Restore) {
        return [&, Restore](TFormCar& F) {
            shown << F.Edit_Plaka_No->text();
            // The count of showings picks the step: the first types and confirms, the second
            // either restores the table and confirms or cancels.
            if (shown.size() == 1) {
                Retype(F.Edit_Plaka_No, "35 NEW 1");
                F.Btn_Ok->click();
            } else if (Restore) {
                Exec("ALTER TABLE Cars_Gone RENAME TO Cars");
                F.Btn_Ok->click();
            } else {
                F.Btn_Cancel->click();
            }
        };
    };
    EXPECT_FALSE(Edit(nullptr, drive(false)));
    // A new vehicle opens empty, and after the failed store the second showing has the typed
    // plate.
    EXPECT_EQ(shown, QStringList({"", "35 NEW 1"}));
    ASSERT_EQ(Servis->Cars.Count(), 1);
    EXPECT_EQ(car->Plaka_No, "06 XYZ 9");
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");

    // Emptied because drive takes the first entry as the sign of a first showing.
    shown.clear();
    EXPECT_TRUE(Edit(car, drive(true)));
    EXPECT_EQ(shown, QStringList({"06 XYZ 9", "35 NEW 1"}));
    // One message for each failed store: one from the new vehicle, one from this edit.
    EXPECT_EQ(sink.Messages.size(), 2u);
    ASSERT_EQ(Servis->Cars.Count(), 1);
    EXPECT_EQ(car->Plaka_No, "35 NEW 1");
    EXPECT_NE(Stored_Cars(), before);
    EXPECT_TRUE(Stored_Cars().first().startsWith("35 NEW 1")) << Stored_Cars().join('\n').toStdString();
    // the card check runs before each store, failed or not
    EXPECT_EQ(Checked.size(), 3u);
}

TEST_P(TFormCarTest, HelpOfTheParkCapacity)
{
    // Nothing is typed in this test, yet the result is true: Enter in the name combo confirms the
    // dialog, and a vehicle without plate or card is accepted.
    ASSERT_TRUE(Edit(nullptr, [](TFormCar& F) {
        EXPECT_EQ(F.Label_Park_Kapasitesi_Yardim->text(), "?");
        EXPECT_EQ(F.Label_Park_Kapasitesi_Yardim->toolTip(),
                  "   Bu araç için grup kapasitesi.   \n"
                  "   Ör; \n"
                  "       Bu alanın değeri 1 ise ve gruptaki diğer araçlardan   \n"
                  "   bir tanesi içeri girmiş ise, o çıkmadan bu araç giremez.   \n"
                  "       Bu alanın değeri 2 ise ve gruptaki diğer araçlardan   \n"
                  "   iki tanesi içeri girmiş ise bu araç giremez.   ");
        // every label is whole
        for (QLabel* l : F.findChildren<QLabel*>())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        ASSERT_TRUE(TTestWindow::Focus(F.Combo_Kisi));
        QTest::keyClick(F.Combo_Kisi, Qt::Key_Return);
    }));
}

PORTAVO_DB_TEST_SUITE(TFormCarTest);
