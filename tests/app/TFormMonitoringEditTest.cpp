/*
 * Plays the operator through the assignment of a card that was just seen at a door.
 * Edit_Passage_Person lets him pick a place in the persons tree, and the kind of place decides
 * whether the person dialog or the vehicle dialog follows; a node that is already stored skips the
 * choice. SetUp seeds the same small tree in the database and in the model, and Edit hooks
 * TModalRunner so that scripted steps take the place of the modal loop. The tests then compare the
 * node, the remembered place, the tables and the order of the dialogs. Others build the place or
 * vehicle dialog directly, without Edit.
 */
#include "app/TFormMonitoringCar.h"
#include "app/TFormMonitoringEdit.h"
#include "app/TFormMonitoringPerson.h"
#include "app/TFormMonitoringPersonParentSelect.h"

#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnTreeView.h"
#include "core/TModalRunner.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using TNode = TPersoneller::TPersonel;
using TCar = TPersoneller::TAracBilgisi;
using TChoice = TFormMonitoringPersonParentSelect;

// The tree: Firma / (Ali Veli, Depo / Servis), Dolu (a full vehicle group) under Firma.
class TFormMonitoringEditTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or an ASSERT inside the base SetUp only returns from that function, so it has to
        // be asked for here before MainClass is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TPersoneller& p = MainClass->Personeller();
        Firma = Add_Person(p, nullptr, TPersoneller::gtOrganizasyon, "Firma");
        Ali = Add_Person(p, Firma, TPersoneller::gtPerson, "Ali Veli");
        Depo = Add_Person(p, Firma, TPersoneller::gtFolder, "Depo");
        Servis = Add_Person(p, Depo, TPersoneller::gtVehicleGroup, "Servis");
        Dolu = Add_Person(p, Firma, TPersoneller::gtVehicleGroup, "Dolu");
        // Fills Dolu to exactly Max_Cars, which is what makes the vehicle flow refuse it later.
        // The first vehicle is "34 D 1" with card 101, the second "34 D 2" with card 102.
        for (int i = 1; i <= TPersoneller::Max_Cars; ++i)
            Seed_Car(Dolu, QString("34 D %1").arg(i), 100 + i);
        // Servis gets a single vehicle, so it has room, and a vehicle appended to a copy of it
        // lands at index 1. Several tests rely on that index.
        Servis_Car = Seed_Car(Servis, "06 XYZ 9", Big_Card(1));
    }

    // The lambda that Edit installs refers to locals of that call. Clearing the hook here makes
    // sure that it does not outlive the test, even when Edit was left before its own reset.
    void Before_Teardown() override { TModalRunner::Hook() = nullptr; }

    // Cards above 2^32 where the engine keeps them whole.
    int64_t Big_Card(int N) const { return (IsPostgres() ? 5000000000 : 0) + 700 + N; }

    // Stores the vehicle first and then adds it to the group's list, so the table and the model
    // agree when a test starts. Code_Persons ties the row to its group and is what Stored_Cars
    // filters by. The insert is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    TCar* Seed_Car(TNode* Group, const QString& Plate, int64_t Card)
    {
        auto* c = new TCar;
        c->Code_Persons = Group->Code;
        c->Plaka_No = Plate;
        c->Kart_No = Card;
        EXPECT_TRUE(MainClass->Personeller().Insert_Car(c));
        return Group->Cars.Add(c);
    }

    // The node the live monitor builds for a card nobody holds.
    static std::unique_ptr<TNode> New_Card_Node(int64_t Card)
    {
        // Code and Code_Parent keep their initial 0. That is what distinguishes this node from the
        // copies of Ali and Servis, which carry a code and therefore go to their dialog without a
        // place being asked for.
        auto n = std::make_unique<TNode>();
        n->Group_Type = TPersoneller::gtPerson;
        n->Kart_No1 = Card;
        return n;
    }

    // The stored vehicles of a group, "plate|card" by code.
    QStringList Stored_Cars(const TNode* Group)
    {
        QStringList rows;
        // Sorting by code puts a vehicle inserted during the test behind the seeded ones, so the
        // expected lists can be written in order of insertion.
        auto q = DB().CreateQuery(
            QString("SELECT Plaka_No, Kart_No FROM Cars WHERE Code_Persons = %1 ORDER BY Code").arg(Group->Code), false,
            ctOpenForwardOnly);
        q->Open();
        for (; !q->Eof(); q->Next())
            rows << q->FieldByName("Plaka_No").AsString() + "|" + q->FieldByName("Kart_No").AsString();
        // The data set is released by hand, and only after its values were copied into strings.
        tarnDB::DestroyDataSet(q);
        return rows;
    }

    // Each dialog shown is driven by its own step; a dialog without a step fails the test.
    // The person dialog is answered without being shown.
    struct TSteps {
        // Runs while the place dialog is visible and active, and has to close it itself, for
        // instance through Choose or the cancel button.
        std::function<void(TChoice&)> Choice;
        std::function<void(TFormMonitoringCar&)> Car;
        // Returned as the dialog's result right away. A test that does not set it therefore
        // behaves as if the operator had cancelled the person dialog.
        int Person = QDialog::Rejected;
        // Object names in the order the dialogs came up, the person dialog included. Comparing the
        // whole list also proves that no further dialog appeared.
        QStringList Shown;
    };

    // Runs Edit_Passage_Person with a hook that receives each dialog instead of the modal loop.
    // Parent_Code goes in as the remembered place and comes back as whatever the call made of it.
    // Without Form_Main there is no main window whose pages could be told of a change.
    bool Edit(TNode* Node, int64_t& Parent_Code, TSteps& Steps, TFormMain* Form_Main = nullptr)
    {
        TModalRunner::Hook() = [&](QDialog& d) {
            Steps.Shown << d.objectName();
            // The name was already added to Shown above, so the person dialog counts as shown
            // although it never becomes visible. Nothing is typed or stored in it; only its answer
            // matters here.
            if (dynamic_cast<TFormMonitoringPerson*>(&d))
                return Steps.Person;
            // The hook replaces the modal loop, so it has to show the dialog itself. Key presses
            // and focus checks in the steps need an active window, hence the second wait.
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // Both the type and the presence of a step are tested. A vehicle dialog that comes up
            // when only Choice was set ends in the failure branch, not in a silent pass.
            if (auto* c = dynamic_cast<TChoice*>(&d); c && Steps.Choice)
                Steps.Choice(*c);
            else if (auto* v = dynamic_cast<TFormMonitoringCar*>(&d); v && Steps.Car)
                Steps.Car(*v);
            else
                ADD_FAILURE() << "no step for " << d.objectName().toStdString();
            TTestWindow::Pump();
            // A step that ended the dialog leaves it hidden with its result. One that is still
            // visible was not ended, and -1 is neither Accepted (1) nor Rejected (0), so it cannot
            // be mistaken for an answer.
            const int result = d.isVisible() ? -1 : d.result();
            d.hide();
            return result;
        };
        // The hook must be in place before this call, since the dialogs are opened from inside it,
        // and is removed straight after, because it refers to Steps.
        const bool result = Edit_Passage_Person(*MainClass, Form_Main, Node, Parent_Code);
        TModalRunner::Hook() = nullptr;
        return result;
    }

    // The tree as "text" lines indented by level, the selected one marked with "*".
    static QStringList Tree_Lines(const TTarnTreeView* Tree)
    {
        QStringList lines;
        Tree->Items().ForEach([&](TTreeNode* t) {
            // Servis lies two levels down and gives "  Servis", or "  Servis*" when selected. The
            // mark needs the node's own flag and the tree's selection to agree, so a mismatch
            // between them shows up as a missing star.
            lines << QString(t->Level(), u' ') + t->Text + (t->Selected() && Tree->Selected() == t ? "*" : "");
        });
        return lines;
    }

    // Each tree-view node carries its person node in Data. The result is null when nothing is
    // selected.
    static TNode* Selected_Place(const TChoice& F)
    {
        return F.Tree_Persons->Selected() ? static_cast<TNode*>(F.Tree_Persons->Selected()->Data) : nullptr;
    }

    // Selects the place by its text and confirms. The walk does not stop at a match, so the last
    // node with that text wins; the seeded names are distinct. A missing name returns from here
    // only: the dialog stays open and Edit reports -1 for it.
    static void Choose(TChoice& F, const QString& Text)
    {
        TTreeNode* found = nullptr;
        F.Tree_Persons->Items().ForEach([&](TTreeNode* t) {
            if (t->Text == Text)
                found = t;
        });
        ASSERT_TRUE(found) << Text.toStdString();
        F.Tree_Persons->Select(found);
        F.Btn_Ok->click();
    }

    // The main window with a persons page and the pages' links that record what reaches them.
    TFormMain* Main_With_Links()
    {
        TStubPage::Stand_In(Main(), TFormMain::pkPersons, "persons", Log);
        Form->Links.Doors_Load_Persons = [this] { Log << "persons changed"; };
        Form->Links.Reports_Ozel_Gruplari_Yukle = [this] { Log << "special groups changed"; };
        return Form.get();
    }

    // Collects what reaches the main window's pages. It stays empty unless Main_With_Links was
    // called and something was announced.
    QStringList Log;
    // Nodes of the model's own tree, kept to compare codes and vehicle counts.
    // EmptyTreeRefusesTamam clears that tree and does not use them afterwards.
    TNode *Firma = nullptr, *Ali = nullptr, *Depo = nullptr, *Servis = nullptr, *Dolu = nullptr;
    TCar* Servis_Car = nullptr;
};

// Organisations and folders, and vehicle groups only while the database holds one.
TEST_P(TFormMonitoringEditTest, PlacesOffered)
{
    struct TCase {
        const char* Name;
        bool Vehicle_Groups;
        QStringList Lines;
    };
    // The order matters: the second case deletes the vehicle groups from the table and nothing
    // puts them back, so the case that needs them has to come first.
    const TCase cases[] = {
        {"with vehicle groups", true, {"Firma*", " Depo", "  Servis", " Dolu"}},
        {"without", false, {"Firma*", " Depo"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the table loses the groups while the model's tree still holds Servis and Dolu.
        // Their absence from the dialog therefore shows that the database decides what is offered.
        if (!c.Vehicle_Groups)
            Exec("DELETE FROM Persons WHERE Group_Type = 3");
        TChoice f(*MainClass, nullptr);
        // With 0 there is no remembered place and the first node is selected, which is why both
        // cases expect "Firma*".
        f.Fill_Tree(0);
        EXPECT_EQ(Tree_Lines(f.Tree_Persons), c.Lines);
        if (c.Vehicle_Groups) {
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            EXPECT_EQ(f.windowTitle(), "Kişinin Kaydedileceği Konumu Seçiniz");
            EXPECT_FALSE(TTestWindow::SavePng(&f, "TFormMonitoringPersonParentSelect").isEmpty());
        }
    }
    // the persons page's nodes keep their own tree-view nodes
    EXPECT_EQ(Depo->Tree_Node, nullptr);
}

// The remembered place is preselected; one that is gone leaves nothing to confirm.
TEST_P(TFormMonitoringEditTest, RememberedPlace)
{
    struct TCase {
        const char* Name;
        int64_t Parent_Code;
        const char* Selected; // null: none
    };
    // Codes below 1 mean that nothing is remembered and fall back to the first node. A code that
    // is set but not offered must not fall back, or a person could be filed under the wrong place
    // by a quick Enter. Dolu was added last, so its code plus 1000 belongs to no seeded node,
    // while Ali's code exists but is no place.
    const TCase cases[] = {
        {"folder", Depo->Code, "Depo"},
        {"vehicle group", Servis->Code, "Servis"},
        {"none yet", 0, "Firma"},
        {"below 1", -3, "Firma"},
        {"gone", Dolu->Code + 1000, nullptr},
        {"a person is no place", Ali->Code, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Created anew for each case, so the beep counts below start at zero.
        TRecordingSink sink;
        TChoice f(*MainClass, nullptr);
        f.Fill_Tree(c.Parent_Code);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        TNode* sel = Selected_Place(f);
        // A missing selection and an expected null both turn into an empty string, so one
        // comparison serves both kinds of case.
        EXPECT_EQ(sel ? sel->Display_Name : QString(), c.Selected ? QString(c.Selected) : QString());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The key goes to the widget that has the focus after opening, without a click first. This
        // shows that a remembered place can be confirmed with Enter alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (c.Selected) {
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.result(), QDialog::Accepted);
            ASSERT_NE(f.Chosen_Node(), nullptr);
            EXPECT_EQ(f.Chosen_Node()->Display_Name, c.Selected);
            EXPECT_TRUE(sink.Beeps.empty());
        } else {
            // neither Enter nor "Tamam" ends it without a place
            f.Btn_Ok->click();
            TTestWindow::Pump();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.Chosen_Node(), nullptr);
            // One beep for the Enter above and one for the click on the button.
            EXPECT_EQ(sink.Beeps.size(), 2u);
            // choosing one then confirms
            f.Tree_Persons->Select(f.Tree_Persons->Items().GetFirstNode());
            f.Btn_Ok->click();
            EXPECT_FALSE(f.isVisible());
        }
    }
}

TEST_P(TFormMonitoringEditTest, EmptyTreeRefusesTamam)
{
    // Both sides are emptied, the table here and the model's tree below, so there is no place left
    // to offer from either.
    Exec("DELETE FROM Persons");
    MainClass->Personeller().Root.Clear();
    TRecordingSink sink;
    TChoice f(*MainClass, nullptr);
    f.Fill_Tree(0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(Tree_Lines(f.Tree_Persons).isEmpty());
    // Expanding also selects the first node when none is selected, as the next test shows. With an
    // empty tree there is no first node, and the button has to cope with that.
    f.Btn_Tree_Person_List_Expand->click();
    f.Btn_Ok->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Chosen_Node(), nullptr);
}

TEST_P(TFormMonitoringEditTest, ExpandAndCollapseButtons)
{
    TChoice f(*MainClass, nullptr);
    // Starts with the selection on Servis, two levels down, so that collapsing hides the selected
    // node and the selection has to move.
    f.Fill_Tree(Servis->Code);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.Btn_Tree_Person_List_Expand->toolTip(), "   Genişlet   ");
    EXPECT_EQ(f.Btn_Tree_Person_List_Collapse->toolTip(), "   Daralt   ");
    // collapse 2 pixels from the header's right edge, expand at its left overlapping by 1
    const QWidget* head = f.Btn_Tree_Person_List_Collapse->parentWidget();
    // right() is the last column inside the widget, x + width - 1. In a header 200 wide the button
    // ends at 197, which leaves columns 198 and 199 free, the 2 pixels.
    EXPECT_EQ(f.Btn_Tree_Person_List_Collapse->geometry().right(), head->width() - 3);
    // The last column of the expand button is the first column of the collapse button, an overlap
    // of exactly one pixel.
    EXPECT_EQ(f.Btn_Tree_Person_List_Expand->geometry().right(), f.Btn_Tree_Person_List_Collapse->x());

    auto visible = [&] {
        QStringList shown;
        // Lists the nodes that are not hidden under a collapsed parent, whether or not they are
        // scrolled into view is not examined here.
        f.Tree_Persons->Items().ForEach([&](TTreeNode* t) {
            if (t->IsVisible())
                shown << t->Text;
        });
        return shown;
    };
    QTest::mouseClick(f.Btn_Tree_Person_List_Collapse, Qt::LeftButton);
    EXPECT_EQ(visible(), QStringList{"Firma"});
    // Servis was selected and is now hidden; the selection went up to the node that remained
    // visible.
    EXPECT_EQ(Tree_Lines(f.Tree_Persons).first(), "Firma*");
    // Clears the selection so that the star expected below can only come from the expand button.
    f.Tree_Persons->Deselect_All();
    QTest::mouseClick(f.Btn_Tree_Person_List_Expand, Qt::LeftButton);
    EXPECT_EQ(visible(), (QStringList{"Firma", "Depo", "Servis", "Dolu"}));
    EXPECT_EQ(Tree_Lines(f.Tree_Persons).first(), "Firma*");
    // the menus are back
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Esc or "İptal" on the place choice: the node, the remembered place and the tables stay.
TEST_P(TFormMonitoringEditTest, CancelledPlaceChangesNothing)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "İptal");
        auto node = New_Card_Node(Big_Card(5));
        int64_t parent = Depo->Code;
        TSteps steps;
        steps.Choice = [&](TChoice& F) {
            // Items are counted through the whole tree from top to bottom: 0 Firma, 1 Depo, 2
            // Servis, 3 Dolu. Ali Veli is not offered and takes no index.
            F.Tree_Persons->Select(F.Tree_Persons->Items().Item(2)); // Servis
            if (escape)
                QTest::keyClick(F.Tree_Persons, Qt::Key_Escape);
            else
                F.Btn_Cancel->click();
        };
        EXPECT_FALSE(Edit(node.get(), parent, steps));
        EXPECT_EQ(steps.Shown, QStringList{"FormMonitoringPersonParentSelect"});
        // Servis was selected when the dialog was cancelled, so this would differ if the selection
        // were taken over before it is confirmed.
        EXPECT_EQ(parent, Depo->Code);
        EXPECT_EQ(node->Code, 0);
        EXPECT_EQ(node->Code_Parent, 0);
        EXPECT_EQ(node->Group_Type, TPersoneller::gtPerson);
        EXPECT_EQ(node->Cars.Count(), 0);
        EXPECT_EQ(Stored_Cars(Servis).size(), 1);
    }
}

// A place for a new person: the node takes it, the person dialog decides.
TEST_P(TFormMonitoringEditTest, PersonPlacedInAFolderOrOrganisation)
{
    struct TCase {
        const char* Place;
        int Answer;
        bool Result;
    };
    // The two accepted cases cover a folder below an organisation and the organisation itself; the
    // third repeats the folder with a cancelled person dialog.
    const TCase cases[] = {
        {"Depo", QDialog::Accepted, true},
        {"Firma", QDialog::Accepted, true},
        {"Depo", QDialog::Rejected, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Place) + (c.Result ? " accepted" : " rejected"));
        auto node = New_Card_Node(Big_Card(6));
        node->Group_Type = TPersoneller::gtOrganizasyon; // the person dialog makes it a person
        int64_t parent = 0;
        TSteps steps;
        steps.Person = c.Answer;
        steps.Choice = [&](TChoice& F) { Choose(F, c.Place); };
        EXPECT_EQ(Edit(node.get(), parent, steps), c.Result);
        EXPECT_EQ(steps.Shown, (QStringList{"FormMonitoringPersonParentSelect", "FormMonitoringPerson"}));
        const TNode* place = QString(c.Place) == "Depo" ? Depo : Firma;
        // Checked for the rejected case too: the place is remembered as soon as it is chosen,
        // whatever the person dialog answers.
        EXPECT_EQ(parent, place->Code);
        // The person dialog was answered by the hook without storing anything, so the node has no
        // code yet even when the result is true.
        EXPECT_EQ(node->Code, 0);
        EXPECT_EQ(node->Code_Parent, place->Code);
        // a person right under the organisation belongs to it as well
        EXPECT_EQ(node->Code_Parent_Organizasyon, Firma->Code);
        EXPECT_EQ(node->Organizasyon_Text, "Firma");
        // The type changes to person only after an accepted dialog. After a cancelled one the node
        // keeps the type it came with.
        EXPECT_EQ(node->Group_Type, c.Result ? TPersoneller::gtPerson : TPersoneller::gtOrganizasyon);
    }
}

// A stored person goes straight to the person dialog, whose answer is the result.
TEST_P(TFormMonitoringEditTest, StoredPersonIsEditedWithoutAPlace)
{
    for (int answer : {QDialog::Accepted, QDialog::Rejected}) {
        SCOPED_TRACE(answer);
        TNode node;
        node.Assign(*Ali);
        // The remembered place, Depo, differs from Ali's own parent, Firma. If either value were
        // written over the other, the checks below would notice.
        int64_t parent = Depo->Code;
        TSteps steps;
        steps.Person = answer;
        EXPECT_EQ(Edit(&node, parent, steps), answer == QDialog::Accepted);
        EXPECT_EQ(steps.Shown, QStringList{"FormMonitoringPerson"});
        EXPECT_EQ(parent, Depo->Code);
        EXPECT_EQ(node.Code_Parent, Firma->Code);
    }
}

// The place dialog itself accepts a full group; the refusal comes after it and before a vehicle
// dialog is opened. The caller gets false and the operator one warning.
TEST_P(TFormMonitoringEditTest, FullVehicleGroupIsRefused)
{
    TRecordingSink sink;
    auto node = New_Card_Node(Big_Card(7));
    int64_t parent = Depo->Code;
    TSteps steps;
    steps.Choice = [&](TChoice& F) { Choose(F, "Dolu"); };
    EXPECT_FALSE(Edit(node.get(), parent, steps));
    EXPECT_EQ(steps.Shown, QStringList{"FormMonitoringPersonParentSelect"});
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Araç grubunun kapasitesi dolmuş!");
    EXPECT_EQ(sink.Messages[0].Style, MB_OK | MB_ICONWARNING);
    // The refused group is still the remembered place from now on, unlike after a cancelled
    // choice.
    EXPECT_EQ(parent, Dolu->Code);
    EXPECT_EQ(Stored_Cars(Dolu).size(), TPersoneller::Max_Cars);
    // the model's group keeps its own vehicles
    EXPECT_EQ(Dolu->Cars.Count(), TPersoneller::Max_Cars);
}

// A new card into a vehicle group with room: one new vehicle of the group with the card.
TEST_P(TFormMonitoringEditTest, NewCardBecomesAVehicleOfTheGroup)
{
    TRecordingSink sink;
    const int64_t card = Big_Card(8);
    auto node = New_Card_Node(card);
    int64_t parent = 0;
    TSteps steps;
    steps.Choice = [&](TChoice& F) {
        F.Tree_Persons->Select(F.Tree_Persons->Items().Item(2)); // Servis
        QTest::keyClick(F.Tree_Persons, Qt::Key_Return);
    };
    steps.Car = [&](TFormMonitoringCar& F) {
        EXPECT_EQ(F.windowTitle(), "Araç Bilgisi");
        EXPECT_EQ(QApplication::focusWidget(), F.Edit_Plaka_No);
        // Index 0 is the seeded vehicle of Servis. The new card matches none, so a vehicle was
        // appended behind it.
        EXPECT_EQ(F.Car_Index(), 1);
        EXPECT_EQ(F.Edit_Kart_No->Value(), card);
        EXPECT_TRUE(F.Edit_Kart_No->isReadOnly());
        EXPECT_EQ(F.Edit_Plaka_No->text(), "");
        EXPECT_EQ(F.Label_Park_Kapasitesi_Yardim->toolTip(), "   Grup kapasitesi   ");
        // nothing to confirm before a change, and Enter never confirms
        EXPECT_FALSE(F.Btn_Ok->isVisible());
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormMonitoringCar_Unchanged").isEmpty());
        // Enter in the plate field is tried twice, here without a change and again below when the
        // button is visible, because a visible confirm button could otherwise react to it.
        QTest::keyClick(F.Edit_Plaka_No, Qt::Key_Return);
        EXPECT_TRUE(F.isVisible());
        TStationFixture::Type(F.Edit_Plaka_No, "35 yeni 1");
        EXPECT_EQ(F.Edit_Plaka_No->text(), "35 YENİ 1");
        EXPECT_TRUE(F.Btn_Ok->isVisible());
        EXPECT_EQ(F.Btn_Ok->text(), "Tamam");
        EXPECT_EQ(F.Btn_Cancel->text(), "İptal ");
        QTest::keyClick(F.Edit_Plaka_No, Qt::Key_Return);
        EXPECT_TRUE(F.isVisible());
        // The typed plate lives only in the node's vehicle so far; the table changes with the
        // click on the button.
        EXPECT_EQ(Stored_Cars(Servis).size(), 1);
        EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormMonitoringCar").isEmpty());
        F.Btn_Ok->click();
    };
    EXPECT_TRUE(Edit(node.get(), parent, steps, Main_With_Links()));
    EXPECT_EQ(steps.Shown, (QStringList{"FormMonitoringPersonParentSelect", "FormMonitoringCar"}));
    // The persons page is prepared first, then the listeners for persons and for special groups
    // are called, each once.
    EXPECT_EQ(Log, (QStringList{"persons prepare", "persons changed", "special groups changed"}));
    EXPECT_EQ(parent, Servis->Code);
    // the node now stands for the group, its own list holding the new vehicle
    EXPECT_EQ(node->Code, Servis->Code);
    EXPECT_EQ(node->Display_Name, "Servis");
    EXPECT_EQ(node->Group_Type, TPersoneller::gtVehicleGroup);
    ASSERT_EQ(node->Cars.Count(), 2);
    // A code above 0 shows that the stored vehicle's code found its way back into the node's list.
    EXPECT_GT(node->Cars[1]->Code, 0);
    EXPECT_EQ(Stored_Cars(Servis),
              (QStringList{QString("06 XYZ 9|%1").arg(Big_Card(1)), QString("35 YENI 1|%1").arg(card)}));
    // The node's list and the model's are separate. The table holds two vehicles now, while the
    // model's group still lists one.
    EXPECT_EQ(Servis->Cars.Count(), 1);
    EXPECT_TRUE(sink.Beeps.empty());
}

// The passage of a stored vehicle group: its vehicle with the card is edited in place.
TEST_P(TFormMonitoringEditTest, StoredGroupEditsTheVehicleWithTheCard)
{
    // Added before the node is copied, so the copy holds two vehicles and the one with the wanted
    // card is at index 1, not first. A lookup that ignored the card would pick index 0.
    Seed_Car(Servis, "06 ABC 2", Big_Card(2));
    TNode node;
    node.Assign(*Servis);
    node.Kart_No1 = Big_Card(2);
    int64_t parent = Depo->Code;
    TSteps steps;
    steps.Car = [&](TFormMonitoringCar& F) {
        EXPECT_EQ(F.Car_Index(), 1);
        EXPECT_EQ(F.Edit_Plaka_No->text(), "06 ABC 2");
        ASSERT_TRUE(TTestWindow::Focus(F.Edit_Plaka_No));
        // Moves the caret behind the text, so the digit is appended: "06 ABC 2" becomes "06 ABC
        // 23".
        QTest::keyClick(F.Edit_Plaka_No, Qt::Key_End);
        QTest::keyClick(F.Edit_Plaka_No, Qt::Key_3);
        F.Btn_Ok->click();
    };
    EXPECT_TRUE(Edit(&node, parent, steps));
    EXPECT_EQ(steps.Shown, QStringList{"FormMonitoringCar"});
    EXPECT_EQ(parent, Depo->Code);
    EXPECT_EQ(Stored_Cars(Servis), (QStringList{QString("06 XYZ 9|%1").arg(Big_Card(1)),
                                                QString("06 ABC 23|%1").arg(Big_Card(2))}));
    // the vehicle appended for the card stays unstored in the node's list
    ASSERT_EQ(node.Cars.Count(), 3);
    EXPECT_EQ(node.Cars[2]->Code, 0);
}

TEST_P(TFormMonitoringEditTest, CancelledOrFailedVehicleStoresNothing)
{
    TRecordingSink sink;
    TNode node;
    node.Assign(*Servis);
    // No vehicle of Servis has this card, so the dialog works on an appended one and a successful
    // store would add a second row.
    node.Kart_No1 = Big_Card(3);
    int64_t parent = 0;
    TSteps steps;
    steps.Car = [&](TFormMonitoringCar& F) {
        TStationFixture::Type(F.Edit_Plaka_No, "35 A 1");
        // a store that fails is no success: the dialog stays
        Exec("ALTER TABLE Cars RENAME TO Cars_Gone");
        F.Btn_Ok->click();
        // Renamed back before anything is checked. An ASSERT that fails below leaves this step at
        // once and would otherwise leave the database without its table.
        Exec("ALTER TABLE Cars_Gone RENAME TO Cars");
        EXPECT_TRUE(F.isVisible());
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, QStringLiteral("Değişiklikler kaydedilemedi!"));
        EXPECT_EQ(sink.Messages[0].Caption, QStringLiteral("Uyarı"));
        QTest::keyClick(F.Edit_Plaka_No, Qt::Key_Escape);
    };
    EXPECT_FALSE(Edit(&node, parent, steps, Main_With_Links()));
    EXPECT_EQ(Stored_Cars(Servis), QStringList{QString("06 XYZ 9|%1").arg(Big_Card(1))});
    // Links were set up, so an empty log proves that neither the failed store nor the cancel told
    // the pages of a change.
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(node.Group_Type, TPersoneller::gtVehicleGroup);
}

// What the controls give the vehicle edited.
TEST_P(TFormMonitoringEditTest, ReadCarRules)
{
    struct TCase {
        const char* Plate;
        // Used for both the model and the colour field, which follow the same rule.
        const char* Model;
        const char* User;
        int Fuel;
        const char* Want_Plate;
        const char* Want_Model;
        const char* Want_User;
        char User_Code; // 'A' Ali Veli, 'S' Servis, 0 none
        int Want_Fuel;
    };
    // Plates are trimmed and put in capitals, with both ı and i ending as a plain I. Model and
    // colour are trimmed and each word gets a capital. The user's name gets capitals but keeps its
    // leading blanks, so "  ali veli" becomes "  Ali Veli", matches nobody and leaves code 0. Fuel
    // -1, no selection, is kept as 255, the value of -1 in an unsigned byte.
    const TCase cases[] = {
        {"  34 abc ı i ", "ford focus", "Ali Veli", 0, "34 ABC I I", "Ford Focus", "Ali Veli", 'A', 0},
        {"06x", "  açık mavi  ", "  ali veli", 6, "06X", "Açık Mavi", "  Ali Veli", 0, 6},
        {"", "", "mehmet can", -1, "", "", "Mehmet Can", 0, 255},
        {"1", "x", "", 2, "1", "X", "", 0, 2},
        {"1", "x", "Servis", 2, "1", "X", "Servis", 'S', 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plate);
        // A fresh copy of Servis per case. Edits reach only the vehicle appended to this copy, so
        // no case sees the values of the one before.
        TNode group;
        group.Assign(*Servis);
        group.Kart_No1 = Big_Card(4);
        // The dialog is neither shown nor confirmed. Setting the controls is enough to carry their
        // values into the vehicle, which is what the checks read.
        TFormMonitoringCar f(*MainClass, nullptr, nullptr);
        f.Set_Group(&group);
        ASSERT_EQ(f.Car_Index(), 1);
        f.Edit_Plaka_No->setText(QString::fromUtf8(c.Plate));
        f.Edit_Model->setText(QString::fromUtf8(c.Model));
        f.Edit_Renk->setText(QString::fromUtf8(c.Model));
        f.Edit_Aciklama->setText("  not  ");
        f.Edit_Kapasite->SetValue(3);
        f.Combo_Yakit_Turu->SetItemIndex(c.Fuel);
        // Sets the text as if typed, without picking an entry; the user's code has to be found
        // from the text.
        f.Combo_Kisi->setEditText(QString::fromUtf8(c.User));
        const TCar& car = *group.Cars[1];
        EXPECT_EQ(car.Plaka_No, QString::fromUtf8(c.Want_Plate));
        EXPECT_EQ(car.Marka_Model, QString::fromUtf8(c.Want_Model));
        EXPECT_EQ(car.Renk, QString::fromUtf8(c.Want_Model));
        EXPECT_EQ(car.Aciklama, "not");
        EXPECT_EQ(car.Kapasite, 3);
        EXPECT_EQ(car.Kart_No, Big_Card(4));
        EXPECT_EQ(car.Yakit_Turu, c.Want_Fuel);
        EXPECT_EQ(car.Kisi_Adi, QString::fromUtf8(c.Want_User));
        // A vehicle group can be the user as well as a person, and a name that matches neither
        // gives 0.
        EXPECT_EQ(car.Code_Persons_User, c.User_Code == 'A' ? Ali->Code : c.User_Code == 'S' ? Servis->Code : 0);
        // the stored vehicle is not touched
        EXPECT_EQ(group.Cars[0]->Plaka_No, "06 XYZ 9");
    }
}

// TEST_P bodies run only when their suite is instantiated with parameters, so the tests above
// depend on this line.
PORTAVO_DB_TEST_SUITE(TFormMonitoringEditTest);
