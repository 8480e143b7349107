/*
 * Drives the persons page inside a real main window with keys, menus, clicks, drops and dialogs,
 * then compares the tree, the persons in memory and the database rows. A test normally calls Seed,
 * then Open, because the page reads its rows when it is shown; a Login has to come before Open.
 * The codes that Seed leaves in members are the handles: Node and Person look up the current
 * object from a code at the time of the call, so checks still work after the page has rebuilt its
 * tree. Message boxes are caught by a TRecordingSink and modal dialogs are operated through
 * DriveModal. Persons_Notes and Titles_Notes count what the page tells the main window about
 * changes.
 */
#include "app/TFormMain.h"
#include "app/TFormCar.h"
#include "app/TFormDoors.h"
#include "app/TFormOzelGruplar.h"
#include "app/TFormPersons.h"
#include "controls/TEdit.h"
#include "controls/TFormImport.h"
#include "controls/TOpenDialog.h"
#include "controls/TBalloonHint.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "controls/TMyComboBox.h"
#include "core/TModalRunner.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TPersoneller.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace {

using TPersonel = TPersoneller::TPersonel;

// A card number above 2^32, held by a person and by a vehicle.
constexpr int64_t Persons_Big_Card = 5000000001LL;

} // namespace

// A real main window with the persons page; the tree seeded as
//   Org
//     F (folder)
//       P1 Ali Veli   card Persons_Big_Card, no access group
//       P2 Ayşe Kaya  card 12, access group 7, special group 1 "Vardiya A"
//     VG Servis (vehicle group, no access group): a vehicle "34 ABC 12" with card Persons_Big_Card
//     P3 Can Demir   no card, access group 9
//   Org2
//     P4 Deniz Ak    no card, no access group
class TFormPersonsTest : public TStationFixture
{
protected:
    // The modal hook is static and outlives the fixture object, so it is cleared here; otherwise a
    // driver left by one test could act on a dialog of the next.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Writes through a TPersoneller of its own, not the page's model, so the rows show up in the
    // page only after it loads. A failed vehicle insert ends Seed early and leaves P3, P4 and the
    // four group codes at 0.
    void Seed()
    {
        TPersoneller persons(&DB());
        // More fills in the fields beyond parent, type and name. Its default is an empty
        // std::function, which is what the groups and P4 pass on.
        auto add = [&](TPersonel* Parent, uint8_t Type, const QString& Name,
                       const std::function<void(TPersonel&)>& More = {}) {
            return Add_Person(persons, Parent, Type, Name, More);
        };
        TPersonel* org = add(nullptr, TPersoneller::gtOrganizasyon, "Org");
        TPersonel* f = add(org, TPersoneller::gtFolder, "F");
        P1 = add(f, TPersoneller::gtPerson, "Ali Veli", [](TPersonel& P) { P.Kart_No1 = Persons_Big_Card; })->Code;
        P2 = add(f, TPersoneller::gtPerson, "Ayşe Kaya", [](TPersonel& P) {
                 P.Kart_No1 = 12;
                 // Seed creates no access group with this code. Tests that copy or show the group
                 // compare the bare number; the doors page test replaces it with a real one.
                 P.Code_Access_Groups = 7;
                 P.Code_Ozel_Grup1 = 3;
                 P.Ozel_Grup1_Text = "Vardiya A";
             })->Code;
        TPersonel* vg = add(org, TPersoneller::gtVehicleGroup, "Servis");
        TPersoneller::TAracBilgisi car;
        // A vehicle has no node of its own: it hangs on its group by this code, which is why a
        // search hit on the vehicle leads to the group's node.
        car.Code_Persons = vg->Code;
        car.Plaka_No = "34 ABC 12";
        car.Kart_No = Persons_Big_Card;
        ASSERT_TRUE(persons.Insert_Car(&car));
        P3 = add(org, TPersoneller::gtPerson, "Can Demir", [](TPersonel& P) { P.Code_Access_Groups = 9; })->Code;
        TPersonel* org2 = add(nullptr, TPersoneller::gtOrganizasyon, "Org2");
        P4 = add(org2, TPersoneller::gtPerson, "Deniz Ak")->Code;
        Org = org->Code;
        F = f->Code;
        VG = vg->Code;
        Org2 = org2->Code;
    }

    // The page is entered in the form's page table before it is shown, since Sayfa_Goster finds it
    // by its kind. The counters are hooked in last, so nothing sent while the page first loads is
    // counted.
    void Open()
    {
        Page = new TFormPersons(*MainClass, &Main(), &Main());
        Form->Pages[TFormMain::pkPersons] = Page;
        Show_Main();
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkPersons));
        TTestWindow::Pump();
        Tree = Page->Tree_Persons;
        // what the page's change flags make the main window do
        Form->Links.Reports_Organizasyonlari_Yukle = [this] { ++Persons_Notes; };
        Form->Links.Reports_Ozel_Gruplari_Yukle = [this] { ++Titles_Notes; };
    }

    // An operator who may open the page, and change persons when Edit.
    void Login(bool Edit)
    {
        // Starts from no rights at all, so the page's two rights are the ones a test depends on.
        // With Edit false the page opens but its changes are refused.
        TUserInfo r;
        r.Set_All(false);
        r.Personeller = true;
        r.Personeller_Degisiklik = Edit;
        TStationFixture::Login(r);
    }

    // Searches the page's model, not the database. found is overwritten at each visited node, so
    // the walk has to end at the first true; when nothing matches, the last visit leaves it null.
    TPersonel* Person(int64_t Code)
    {
        TPersonel* found = nullptr;
        TModelTree::Walk(MainClass->Personeller().Root, [&](TPersonel* n) {
            found = n->Code == Code ? n : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // Goes from the person to its Tree_Node instead of scanning the tree. That link can be pointed
    // at another page's tree when both show the same persons, so the doors page test uses its own
    // lookup.
    TTreeNode* Node(int64_t Code)
    {
        TPersonel* p = Person(Code);
        return p ? p->Tree_Node : nullptr;
    }
    TTreeNode* Node_Named(const QString& Name) { return TStationFixture::Node_Named(Tree, Name); }
    void Select(TTreeNode* N) { TStationFixture::Select(Tree, N); }
    // Refreshes the menu for the selected node first, as a popup would, then fires the action
    // without opening the menu. The node must therefore be selected beforehand.
    void Menu(QAction* Item)
    {
        Page->Update_Person_Menu(Tree->Selected());
        Item->trigger();
        TTestWindow::Pump();
    }
    void Finish_Edit(const QString& Text) { TStationFixture::Finish_Edit(Tree, Text); }
    // A point 5 pixels into the name and halfway down the row. Clicks right of the name count as
    // empty space, so the middle of the full row would not do. The node must be visible, with its
    // parents expanded.
    QPoint Centre(TTreeNode* N) const
    {
        const QRect r = Tree->NodeRect(N);
        return QPoint(Tree->TextLeft(N) + 5, r.center().y());
    }
    // Three pixels below the last row: 8 nodes give 8 row heights plus 3. This holds for an
    // unscrolled tree, and the point may lie below the viewport, which the drop test checks before
    // using it.
    QPoint Empty_Space() const { return QPoint(5, Tree->RowHeight() * Tree->Items().Count() + 3); }
    // The items a right click at P offers.
    QStringList Right_Click(QPoint P)
    {
        // the menu opens on the press
        QTest::mousePress(Tree->viewport(), Qt::RightButton, Qt::NoModifier, P);
        TTestWindow::Pump();
        QStringList shown;
        // A std::function because it calls itself for submenus. A submenu adds its items but not
        // its own title, and a hidden submenu is skipped with all it contains.
        std::function<void(QMenu*)> walk = [&](QMenu* M) {
            for (QAction* a : M->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                if (a->menu())
                    walk(a->menu());
                else
                    shown << a->text();
            }
        };
        walk(Page->Popup_Tree_Persons);
        // The items are read while the menu is up. Closing it and then releasing the button
        // completes the click, so no popup or pressed button is left over for the next step.
        Page->Popup_Tree_Persons->close();
        QTest::mouseRelease(Tree->viewport(), Qt::RightButton, Qt::NoModifier, P);
        TTestWindow::Pump();
        return shown;
    }
    QStringList Results() const
    {
        QStringList l;
        for (int i = 0; i < Page->ListBox_Search->count(); ++i)
            l << Page->ListBox_Search->item(i)->text();
        return l;
    }
    QString Status() const { return Form->StatusPanel0->text(); }
    // Reads the stored parent, so it shows whether a move reached the database and not just the
    // tree.
    int64_t Parent_Of(int64_t Code) { return Scalar(QString("SELECT Code_Parent FROM Persons WHERE Code = %1").arg(Code)); }
    // Hides the page with its own button. Leaving is the moment the page reports its pending
    // changes, so the counters are checked after this.
    void Leave()
    {
        QTest::mouseClick(Page->Btn_Form_Hidden, Qt::LeftButton);
        TTestWindow::Pump();
    }

    // Page and Tree are null until Open; the helpers that use them must not be called earlier.
    TFormPersons* Page = nullptr;
    TTarnTreeView* Tree = nullptr;
    int Persons_Notes = 0, Titles_Notes = 0;
    // Codes of the seeded rows, 0 until Seed has run. They stay valid across a reload, while node
    // and person pointers do not.
    int64_t Org = 0, F = 0, P1 = 0, P2 = 0, VG = 0, P3 = 0, Org2 = 0, P4 = 0;
};

TEST_P(TFormPersonsTest, AnEmptyDatabaseOffersOnlyAnOrganisation)
{
    Open();
    EXPECT_EQ(Tree->Items().Count(), 0);
    EXPECT_EQ(Tree->Selected(), nullptr);
    // isHidden tells the panel's own state. Testing for not visible would also succeed if just a
    // parent were hidden.
    EXPECT_TRUE(Page->Panel_Middle_Body->isHidden());
    EXPECT_EQ(Status(), "Toplam 0  kişi,  0  araç grubu");
    EXPECT_EQ(Right_Click(QPoint(20, 20)), QStringList{"Organizasyon Oluştur"});

    // adds that need a place are refused
    TRecordingSink sink;
    // The menu offers none of these three without a node, so the handlers are called directly to
    // reach their own refusals.
    Page->MenuItem_Klasor_EkleClick();
    Page->MenuItem_Arac_Grubu_EkleClick();
    Page->MenuItem_Kisi_EkleClick();
    // Text and caption in the order of the three calls above. With no organisation at all, folder
    // and vehicle group complain about that, while person gives the general refusal about the
    // place, with an empty caption.
    const std::pair<QString, QString> refused[] = {
        {"Lütfen, öncelikle bir organizasyon ekleyiniz!", "Organizasyon tanımlanmamış"},
        {"Lütfen, öncelikle bir organizasyon ekleyiniz!", "Organizasyon tanımlanmamış"},
        {"Organizasyon veya klasörler dışındaki bir konuma personel eklenemez!", ""},
    };
    // Fatal on a mismatch, because the loop below indexes the messages by position.
    ASSERT_EQ(sink.Messages.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(sink.Messages[i].Text, refused[i].first) << i;
        EXPECT_EQ(sink.Messages[i].Caption, refused[i].second) << i;
        EXPECT_EQ(sink.Messages[i].Style, unsigned(MB_ICONWARNING)) << i;
    }
    EXPECT_EQ(Tree->Items().Count(), 0);

    // an organisation is named as it is made; its name is not capitalised
    Page->Update_Person_Menu(nullptr);
    Page->MenuItem_Organizasyon_Olustur->trigger();
    TTestWindow::Pump();
    ASSERT_EQ(Tree->Items().Count(), 1);
    EXPECT_EQ(Tree->Selected()->Text, "Yeni Organizasyon");
    // The outer spaces go and the small letters stay: "  merkez a.ş. " becomes "merkez a.ş.".
    // Persons and folders would get capitals here.
    Finish_Edit("  merkez a.ş. ");
    EXPECT_EQ(Tree->Selected()->Text, "merkez a.ş.");
    // An organisation is stored with Group_Type 0, so this finds the row just made.
    EXPECT_EQ(Text("SELECT Display_Name FROM Persons WHERE Group_Type = 0"), "merkez a.ş.");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons"), 1);
}

TEST_P(TFormPersonsTest, AddsGoBelowTheNearestOrganisationOrFolder)
{
    Seed();
    Open();
    EXPECT_EQ(Status(), "Toplam 4  kişi,  1  araç grubu");
    // the first person in tree order is selected
    EXPECT_EQ(Tree->Selected(), Node(P1));
    TRecordingSink sink;
    // The cases share one tree and what a case adds stays there, so the node count is taken anew
    // in each pass and the totals after the loop include the additions.
    struct TCase
    {
        int64_t Selected;
        QAction* Item;
        QString Refusal; // empty: added
        int64_t Parent = 0;
        uint8_t Type = 0;
        // The name as the tree shows it. "Ad-Soyad " ends in a space in the node, while the stored
        // name is trimmed, so the two are compared differently below.
        QString Name = {};
    } const cases[] = {
        {P1, Page->MenuItem_Klasor_Ekle, "Organizasyon veya klasörler dışındaki bir konuma klasör eklenemez!"},
        {VG, Page->MenuItem_Arac_Grubu_Ekle, "Organizasyon veya klasörler dışındaki bir konuma araç grubu eklenemez!"},
        {F, Page->MenuItem_Klasor_Ekle, "", F, TPersoneller::gtFolder, "Yeni Klasör"},
        {Org, Page->MenuItem_Arac_Grubu_Ekle, "", Org, TPersoneller::gtVehicleGroup, "Yeni Araç Grubu"},
        {Org2, Page->MenuItem_Kisi_Ekle, "", Org2, TPersoneller::gtPerson, "Ad-Soyad "},
        // beside a selected person, in its folder
        {P1, Page->MenuItem_Kisi_Ekle, "", F, TPersoneller::gtPerson, "Ad-Soyad "},
    };
    for (const TCase& c : cases) {
        // Refusal cases have no Name, so their refusal text labels the trace instead.
        SCOPED_TRACE(c.Name.isEmpty() ? c.Refusal.toStdString() : c.Name.toStdString());
        sink.Messages.clear();
        const int nodes = Tree->Items().Count();
        Select(Node(c.Selected));
        Menu(c.Item);
        if (!c.Refusal.isEmpty()) {
            ASSERT_EQ(sink.Messages.size(), 1u);
            EXPECT_EQ(sink.Messages[0].Text, c.Refusal);
            EXPECT_EQ(sink.Messages[0].Caption, "");
            EXPECT_EQ(Tree->Items().Count(), nodes);
            continue;
        }
        EXPECT_TRUE(sink.Messages.empty());
        ASSERT_EQ(Tree->Items().Count(), nodes + 1);
        // the new node is selected with its name open for typing
        TTreeNode* made = Tree->Selected();
        ASSERT_TRUE(made);
        EXPECT_TRUE(Tree->IsEditing());
        // Escape drops the editing but not the node: the row was already saved under its default
        // name.
        Key(Qt::Key_Escape);
        EXPECT_EQ(made->Text, c.Name);
        EXPECT_EQ(made->Parent(), Node(c.Parent));
        auto* p = static_cast<TPersonel*>(made->Data);
        ASSERT_TRUE(p);
        // Node and person point at each other. Node() relies on this link, so a new node without
        // it could not be found by code.
        EXPECT_EQ(p->Tree_Node, made);
        EXPECT_EQ(Parent_Of(p->Code), c.Parent);
        EXPECT_EQ(Scalar(QString("SELECT Group_Type FROM Persons WHERE Code = %1").arg(p->Code)), c.Type);
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Persons WHERE Code = %1").arg(p->Code)), c.Name.trimmed());
    }
    // The four seeded persons plus two added make 6, and one vehicle group plus one makes 2. The
    // new folder is not counted.
    EXPECT_EQ(Status(), "Toplam 6  kişi,  2  araç grubu");

    // Ctrl and keypad plus adds a person too, and the tree keeps the focus
    Select(Node(P3));
    // P3 is a person directly below Org, so the new person goes beside it, into Org.
    Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(Tree->Selected());
    EXPECT_EQ(Tree->Selected()->Parent(), Node(Org));
    EXPECT_TRUE(Tree->IsEditing());
    Finish_Edit("elif su");
    EXPECT_EQ(Tree->Selected()->Text, "Elif Su");
    EXPECT_EQ(Status(), "Toplam 7  kişi,  2  araç grubu");
}

// The doors page fills its own person list from the same persons: a person added on this
// page afterwards is a node of this page's tree, and the tree holds nothing of the other
// tree once that one is loaded again.
TEST_P(TFormPersonsTest, APersonAddedAfterTheDoorsPageLoadedItsListStaysInThisTree)
{
    Seed();
    TAccessGroups groups(&DB());
    // Plan, access group and persons node are made so that the doors page has a person list to
    // fill.
    TAccessGroups::TAccessGroup* plan = Add_Access_Node(groups, nullptr, TAccessGroups::gtPlan, "Plan");
    TAccessGroups::TAccessGroup* shift = Add_Access_Node(groups, plan, TAccessGroups::gtAccessGroup, "Vardiya");
    Add_Access_Node(groups, shift, TAccessGroups::gtPersons, "Kişiler");
    // Gives P2 a real access group in place of the seeded 7. It runs before Open because the page
    // has to load the new value.
    Exec(QString("UPDATE Persons SET Code_Access_Groups = %1 WHERE Code = %2").arg(shift->Code).arg(P2));
    auto* doors = new TFormDoors(*MainClass, &Main(), &Main());
    Form->Pages[TFormMain::pkDoors] = doors;
    Open();
    // this page's own node of a code, whatever the persons point back at
    auto own = [this](int64_t Code) {
        // Matches the code against the person behind each node of this tree and keeps the first
        // hit. It does not follow Tree_Node, which the doors page may have set to a node of its
        // own tree.
        TTreeNode* found = nullptr;
        Tree->Items().ForEach([&](TTreeNode* t) {
            const auto* p = static_cast<const TPersonel*>(t->Data);
            if (!found && p && p->Code == Code)
                found = t;
        });
        return found;
    };
    // Switches with the main window's own button handlers, so that leaving the persons page sends
    // its change flags and showing the doors page can react to them.
    auto to_doors_and_back = [this] {
        Form->Btn_DoorsClick();
        TTestWindow::Pump();
        EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDoors);
        Form->Btn_PersonsClick();
        TTestWindow::Pump();
        EXPECT_EQ(Form->Visible_Page(), TFormMain::pkPersons);
    };

    to_doors_and_back();
    // the same access group picked again, and saved
    Select(own(P2));
    ASSERT_EQ(Page->Combo_Gecis_Grubu->currentText(), "Vardiya");
    // Emitted by hand because activated stands for a pick by the user, even of the entry already
    // shown. Setting the same index in code would signal nothing, and the save button would stay
    // disabled.
    emit Page->Combo_Gecis_Grubu->activated(Page->Combo_Gecis_Grubu->currentIndex());
    TTestWindow::Pump();
    ASSERT_TRUE(Page->Btn_Save_Person->isEnabled());
    Click(Page->Btn_Save_Person);
    // A disabled button shows that the save went through and nothing is pending.
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    // leaving tells the change: the doors page loads its person list
    to_doors_and_back();
    EXPECT_GT(doors->Tree_Persons->Items().Count(), 0);

    // "Kişi Ekle" from the organisation's menu, a long name typed
    const QString name = QString::fromUtf8("Bora Kaan Yıldızoğlu-Sarıkaya Tunç");
    Select(own(Org));
    EXPECT_TRUE(Right_Click(Centre(own(Org))).contains("Kişi Ekle"));
    // The popup opened by the right click is closed again, so the menu is set up once more for the
    // selected node before its action is triggered.
    Page->Update_Person_Menu(Tree->Selected());
    Page->MenuItem_Kisi_Ekle->trigger();
    TTestWindow::Pump();
    Finish_Edit(name);
    TTreeNode* made = Node_Named(name);
    // Not fatal, so that the remaining checks still report; this is why the parent check below is
    // guarded.
    EXPECT_TRUE(made);
    EXPECT_EQ(Tree->Selected(), made);
    if (made) {
        EXPECT_EQ(made->Parent(), own(Org));
    }
    // The last word becomes Soyad and the rest Ad. Ad has 29 characters here, one less than its
    // limit, though the whole name has 34.
    EXPECT_EQ(Page->Edit_Ad->text(), QString::fromUtf8("Bora Kaan Yıldızoğlu-Sarıkaya"));
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Soyad = '%1'").arg(QString::fromUtf8("Tunç"))), 1);

    // the doors page loads its list again; this tree goes on from its first person
    to_doors_and_back();
    TTreeNode* first = own(P1);
    ASSERT_TRUE(first);
    // Click and then Down prove that the tree still consists of its own live nodes: the key must
    // step from P1 to P2, and the detail box must follow.
    Click(Tree->viewport(), Centre(first));
    EXPECT_EQ(Tree->Selected(), first);
    Key(Qt::Key_Down);
    EXPECT_EQ(Tree->Selected(), own(P2));
    EXPECT_EQ(Page->Edit_Ad->text(), QString::fromUtf8("Ayşe"));
    TTestWindow::SavePng(Form.get(), "persons_after_doors_page");
}

// A name typed into the tree fits the Ad and Soyad boxes or is refused with a balloon
// saying so; a name stored longer is kept whole until its box is edited.
TEST_P(TFormPersonsTest, NamesTypedIntoTheTreeFitTheBoxes)
{
    const QString long_ad = QString::fromUtf8("Abdurrahman Muhammed Şahinoğlu-Karaosmanoğlu"); // 44
    Seed();
    {
        TPersoneller persons(&DB());
        // Root is filled by the load. Root[1] below is the second top-level node, Org2, which must
        // exist as a parent.
        persons.Load_Tree(nullptr, 0);
        Add_Person(persons, persons.Root[1], TPersoneller::gtPerson, "x", [&](TPersonel& P) {
            // Stored through the model, which does not apply the boxes' limit. This is how a name
            // of 44 characters gets into the database at all.
            P.Ad = long_ad;
            P.Soyad = QString::fromUtf8("Yılmaz");
            P.Display_Name = long_ad + QString::fromUtf8(" Yılmaz");
            P.Kart_No1 = 77;
        });
    }
    Open();
    // One string at the limit and one just past it, so the check is tested on both sides of 30.
    const QString thirty(30, u'a'), thirty_one(31, u'a');
    struct TCase
    {
        QString Typed;
        QString Ad, Soyad;       // stored
        // Ad and Soyad are limited separately. "Ali " with 30 letters is taken although it has 34
        // characters in all; with 31 letters it is refused because of Soyad.
        QString Refusal = {};    // the balloon's title; empty: taken
    } const cases[] = {
        {QString::fromUtf8("Bora Kaan Yıldızoğlu-Sarıkaya Tunç"), QString::fromUtf8("Bora Kaan Yıldızoğlu-Sarıkaya"),
         QString::fromUtf8("Tunç")},
        {"Ali " + thirty, "Ali", "A" + thirty.mid(1)},
        {thirty + " Veli", "A" + thirty.mid(1), "Veli"},
        // refused: the new person keeps the name it was made with
        {long_ad + QString::fromUtf8(" Tunç"), "Ad-Soyad", "", QString::fromUtf8("Ad çok uzun")},
        {"Ali " + thirty_one, "Ad-Soyad", "", QString::fromUtf8("Soyad çok uzun")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Select(Node(F));
        Menu(Page->MenuItem_Kisi_Ekle);
        TTreeNode* made = Tree->Selected();
        ASSERT_TRUE(made);
        // The code is noted before the editing ends, so the database checks need no person pointer
        // afterwards.
        const int64_t code = static_cast<TPersonel*>(made->Data)->Code;
        Finish_Edit(c.Typed);
        const QString stored_ad = Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(code));
        const QString stored_soyad = Text(QString("SELECT Soyad FROM Persons WHERE Code = %1").arg(code));
        EXPECT_EQ(stored_ad, c.Ad);
        EXPECT_EQ(stored_soyad, c.Soyad);
        if (c.Refusal.isEmpty()) {
            EXPECT_FALSE(Tree->IsEditing());
            // The node shows the two stored parts joined by a space, not the text as typed.
            EXPECT_EQ(made->Text, c.Ad + ' ' + c.Soyad);
            EXPECT_EQ(Page->Edit_Ad->text(), c.Ad);
            EXPECT_FALSE(Page->Name_Mark->Shown());
            continue;
        }
        // the editor stays open with what was typed, marked, the balloon under it
        ASSERT_TRUE(Tree->IsEditing());
        // The typed text has to survive the refusal, so the user can shorten it instead of typing
        // it again.
        EXPECT_EQ(Tree->Editor()->text(), c.Typed);
        EXPECT_TRUE(Page->Name_Mark->Shown());
        ASSERT_TRUE(Page->Name_Mark->Balloon());
        EXPECT_TRUE(Page->Name_Mark->Balloon()->isVisible());
        EXPECT_EQ(Page->Name_Mark->Balloon()->Title(), c.Refusal);
        EXPECT_TRUE(Page->Name_Mark->Balloon()->Text().contains("en fazla 30 karakter"));
        TTestWindow::SavePng(Form.get(), "persons_name_too_long");
        TTestWindow::SavePng(Page->Name_Mark->Balloon(), "persons_name_too_long_balloon");
        // the focus going elsewhere leaves the node as it was
        Page->Edit_SearchBox->setFocus();
        TTestWindow::Pump();
        EXPECT_FALSE(Tree->IsEditing());
        EXPECT_EQ(made->Text, "Ad-Soyad ");
        EXPECT_EQ(Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(code)), "Ad-Soyad");
        // the next editing starts unmarked
        Select(made);
        // Opens a new editing on the same node to show that the mark belongs to the refused
        // attempt and does not stick to the node.
        Page->MenuItem_Yeniden_AdlandirClick();
        ASSERT_TRUE(Tree->IsEditing());
        EXPECT_FALSE(Page->Name_Mark->Shown());
        Key(Qt::Key_Escape);
    }

    // the name stored longer shows whole and stays through a card added
    TTreeNode* held = Node_Named(long_ad + QString::fromUtf8(" Yılmaz"));
    ASSERT_TRUE(held);
    const int64_t code = static_cast<TPersonel*>(held->Data)->Code;
    Select(held);
    EXPECT_EQ(Page->Edit_Ad->text(), long_ad);
    // Changes another field so that the whole person is saved again. The 44 characters of Ad must
    // not be cut to 30 on the way.
    Retype(Page->Edit_Kart_No2, "78");
    Click(Page->Btn_Save_Person);
    EXPECT_EQ(Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(code)), long_ad);
    EXPECT_EQ(Scalar(QString("SELECT Kart_No2 FROM Persons WHERE Code = %1").arg(code)), 78);
    // shortened in its box, it takes no more than it holds and its own limit again at 30
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Ad));
    QTest::keyClick(Page->Edit_Ad, Qt::Key_End);
    // 44 characters less 14 leave 30, exactly the limit, so the "xyz" typed next finds no room and
    // the text stays "Abdurrahman Muhammed Şahinoğlu".
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(Page->Edit_Ad, Qt::Key_Backspace);
    Type(Page->Edit_Ad, "xyz");
    TTestWindow::Pump();
    EXPECT_EQ(Page->Edit_Ad->text(), long_ad.left(30));
    Click(Page->Btn_Save_Person);
    EXPECT_EQ(Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(code)), long_ad.left(30));
}

TEST_P(TFormPersonsTest, RenamesTidyTheNamesAndLeavingThePageSaysSo)
{
    Seed();
    Open();
    Leave();
    EXPECT_EQ(Persons_Notes, 0); // nothing changed
    // The totals belong to this page, so leaving it clears the status text and coming back writes
    // it again.
    EXPECT_EQ(Status(), "");
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkPersons));
    TTestWindow::Pump();
    EXPECT_EQ(Status(), "Toplam 4  kişi,  1  araç grubu");

    struct TCase
    {
        int64_t Code;
        QString Typed, Shown;
        // Filled in for persons. The other kinds have just a display name, and an empty Ad skips
        // the two column checks.
        QString Ad = {}, Soyad = {};
    } const cases[] = {
        {P1, "", "Ad Soyad", "Ad", "Soyad"},
        {P2, "mehmet ali yılmaz", "Mehmet Ali Yılmaz", "Mehmet Ali", "Yılmaz"},
        {P3, "ece", "Ece Soyad", "Ece", "Soyad"},
        {VG, "   ", "Araç Grubu"},
        {F, " yeni bölüm ", "Yeni Bölüm"},
        {Org, "  acme ltd  ", "acme ltd"}, // an organisation keeps its letters
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown.toStdString());
        Select(Node(c.Code));
        Key(Qt::Key_F2);
        Finish_Edit(c.Typed);
        EXPECT_EQ(Node(c.Code)->Text, c.Shown);
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Persons WHERE Code = %1").arg(c.Code)), c.Shown);
        if (!c.Ad.isEmpty()) {
            EXPECT_EQ(Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(c.Code)), c.Ad);
            EXPECT_EQ(Text(QString("SELECT Soyad FROM Persons WHERE Code = %1").arg(c.Code)), c.Soyad);
        }
    }
    // the menu's item opens the same editing
    Select(Node(P4));
    Menu(Page->MenuItem_Yeniden_Adlandir);
    Finish_Edit("deniz deniz");
    EXPECT_EQ(Node(P4)->Text, "Deniz Deniz");

    // leaving after the renames sends the persons' flag with the page's, once
    Leave();
    // Seven renames make one note, because the page keeps a flag and not a count.
    EXPECT_EQ(Persons_Notes, 1);
    EXPECT_EQ(Titles_Notes, 0);
    Form->Sayfa_Goster(TFormMain::pkPersons);
    Leave();
    // Sending cleared the flag: showing and leaving the page again without a change adds nothing.
    EXPECT_EQ(Persons_Notes, 1);
    // changed special-group titles add their flag
    Form->Sayfa_Goster(TFormMain::pkPersons);
    // Set by hand to test the sending alone. That the special-group dialog sets this flag is
    // checked in the last test.
    Page->Titles_Changed = true;
    Leave();
    EXPECT_EQ(Titles_Notes, 1);
    EXPECT_EQ(Persons_Notes, 1);
}

TEST_P(TFormPersonsTest, DeleteAsksFirstThenSelectsTheNextNode)
{
    Seed();
    // One log row for each of the two persons, to show that a delete takes a person's logs with it
    // and that a No keeps them.
    for (int64_t p : {P1, P2})
        Exec(QString("INSERT INTO Logs (Code_Persons, Indeks) VALUES (%1, 1)").arg(p));
    Open();
    TRecordingSink sink;
    // The first question is answered No, so the first delete must leave selection, rows and logs
    // as they were.
    sink.Answers = {IDNO};
    Select(Node(P2));
    Key(Qt::Key_Delete);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"Ayşe Kaya\" ve altındaki tüm kayıtlar, geçiş kayıtlarıyla birlikte silinsin mi?");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    // Masked with MB_YESNO because the style also carries other bits, such as the icon.
    EXPECT_EQ(sink.Messages[0].Style & MB_YESNO, unsigned(MB_YESNO));
    EXPECT_EQ(Node(P2), Tree->Selected());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 2);

    // answered Yes from here on
    struct TCase
    {
        // The order matters, since each delete shapes the tree for the next: P1 is an only child
        // once P2 is gone, and F is the first of two once VG is gone.
        int64_t Deleted;
        int64_t Next;
    } const cases[] = {
        {P2, P1}, // the last of two children: its previous sibling
        {P1, F},  // the only child: its parent
        {VG, P3}, // a child in the middle: its next sibling
        {F, P3},  // the first of two children: its next sibling
        {Org2, Org}, // no successor for a top-level node: the focused tree takes its first node
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Deleted);
        Select(Node(c.Deleted));
        Key(Qt::Key_Delete);
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Code = %1").arg(c.Deleted)), 0);
        // The person must be gone from the page's model as well as from the database.
        EXPECT_EQ(Person(c.Deleted), nullptr);
        EXPECT_EQ(Tree->Selected(), Node(c.Next));
        EXPECT_TRUE(Tree->hasFocus());
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Persons WHERE Code = %1").arg(P4)), 0); // below Org2
    // The vehicle belonged to VG and went with it.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Cars"), 0);
    // Org and P3 are left.
    EXPECT_EQ(Tree->Items().Count(), 2);
    EXPECT_EQ(Status(), "Toplam 1  kişi,  0  araç grubu");
}

TEST_P(TFormPersonsTest, DropsFollowTheMoveTable)
{
    Seed();
    Open();
    struct TCase
    {
        // These pairs are only tested, not moved, so all of them meet the seeded tree. Folders and
        // organisations take a node in as first child, while a drop onto a person puts the node
        // before it.
        int64_t Source, Target;
        bool Allowed;
        int Mode; // 3 first child, 4 before the target
    } const cases[] = {
        {Org2, Org, true, 4}, // organisations stay side by side
        {F, Org2, true, 3},
        {P4, Org, true, 3},
        {Org2, F, false, 0}, // an organisation onto a folder
        {P3, F, true, 3},
        {F, P4, true, 4},    // a folder onto a person goes before it
        {Org2, P1, false, 0},
        {VG, P1, true, 4},
        {P1, VG, false, 0},  // a person onto a vehicle group: the input dialog instead
        {F, VG, false, 0},
        {Org, P1, false, 0}, // into its own branch
        {P1, P1, false, 0},
    };
    for (const TCase& c : cases) {
        // An output of the check, reset for each pair. It is compared for allowed pairs alone, as
        // a refused one has no place to report.
        int mode = 0;
        EXPECT_EQ(Page->Check_Person_Drop(Node(c.Source), Node(c.Target), mode), c.Allowed)
            << c.Source << " -> " << c.Target;
        if (c.Allowed) {
            EXPECT_EQ(mode, c.Mode) << c.Source << " -> " << c.Target;
        }
    }

    // F dropped onto P3: before it, with its persons
    Select(Node(F));
    QPoint at = Centre(Node(P3));
    // DragDrop is given the source tree and a point, not a node: what moves is the selected node,
    // so the Select before it is part of the drop.
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    EXPECT_EQ(Node(F)->Parent(), Node(Org));
    EXPECT_EQ(Node(F)->getNextSibling(), Node(P3));
    EXPECT_EQ(Node(P1)->Parent(), Node(F));
    EXPECT_EQ(Tree->Selected(), Node(F));
    EXPECT_EQ(static_cast<TPersonel*>(Node(P1)->Data), Person(P1));
    // All siblings are renumbered, not just the moved one. F, VG, P3 becomes VG, F, P3, so VG
    // moves up to 0 and F takes 1.
    for (const auto& [code, item] : {std::pair{VG, 0}, std::pair{F, 1}, std::pair{P3, 2}})
        EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Persons WHERE Code = %1").arg(code)), item) << code;
    EXPECT_EQ(Parent_Of(P1), F);

    // P3 dropped onto the other organisation becomes its first person there
    Select(Node(P3));
    at = Centre(Node(Org2));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    EXPECT_EQ(Node(Org2)->getFirstChild(), Node(P3));
    EXPECT_EQ(Parent_Of(P3), Org2);
    // The organisation is stored with the person besides its parent, so a move between
    // organisations has to update both columns.
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent_Organizasyon FROM Persons WHERE Code = %1").arg(P3)), Org2);

    // a drop on empty space, and a refused pair, change nothing
    TRecordingSink sink;
    Select(Node(P4));
    const QPoint below = Empty_Space();
    // Below the viewport the point would hit nothing, and the check for an unchanged tree would
    // mean little.
    ASSERT_LT(below.y(), Tree->viewport()->height());
    Tree->DragDrop(Tree, below.x(), below.y());
    Select(Node(Org2));
    at = Centre(Node(F));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    EXPECT_EQ(Parent_Of(P4), Org2);
    EXPECT_EQ(Node(Org2)->Parent(), nullptr);
    EXPECT_TRUE(sink.Messages.empty());

    // a person dropped onto a vehicle group: the person dialog's refusal, the person selected
    Select(Node(P1));
    at = Centre(Node(VG));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Organizasyon veya klasörler dışındaki bir konuma personel eklenemez!");
    EXPECT_EQ(Parent_Of(P1), F);
}

TEST_P(TFormPersonsTest, AFailedSaveInsideAMoveRollsBackAndReloads)
{
    Seed();
    Open();
    TRecordingSink sink;
    // P1's row vanished behind the page's back: its save inside the move fails
    Exec(QString("DELETE FROM Persons WHERE Code = %1").arg(P1));
    // Moving F to the other organisation also has to save the persons below it, and that is where
    // the missing row of P1 is met.
    Select(Node(F));
    const QPoint at = Centre(Node(Org2));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    EXPECT_EQ(Parent_Of(F), Org);
    // F as first child of Org2 would have pushed P4 from 0 to 1. The 0 shows that updates of other
    // rows in the same move were rolled back too.
    EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Persons WHERE Code = %1").arg(P4)), 0);
    ASSERT_TRUE(Node(F));
    EXPECT_EQ(Node(F)->Parent(), Node(Org));
    // The tree was loaded again after the failure, so the person whose row is gone has no node any
    // more.
    EXPECT_EQ(Node_Named("Ali Veli"), nullptr);
}

TEST_P(TFormPersonsTest, ThePersonDialogAddsAPersonWithoutEditingItsName)
{
    Seed();
    Open();
    TRecordingSink sink;
    Select(Node(Org2));
    // Opens the dialog, types both names, presses Tamam and returns the dialog's result. A null
    // Png skips the picture.
    auto add = [&](const QString& Ad, const QString& Soyad, const char* Png) {
        return DriveModal<QDialog>([&] { Page->Add_Person_Dialog(); },
                                   [&](QDialog& D) {
                                       EXPECT_EQ(D.windowTitle(), "Personel Ekle");
                                       auto* ad = D.findChild<QLineEdit*>("Edit_Personel_Adi");
                                       auto* soyad = D.findChild<QLineEdit*>("Edit_Personel_Soyadi");
                                       ASSERT_TRUE(ad && soyad);
                                       // Checked on both uses, so the second dialog must not start
                                       // with the names of the first.
                                       EXPECT_EQ(ad->text(), "");
                                       Type(ad, Ad);
                                       Type(soyad, Soyad);
                                       if (Png)
                                           TTestWindow::SavePng(&D, Png);
                                       // The button is found by its caption because the test knows
                                       // the dialog as a plain QDialog.
                                       for (QPushButton* b : D.findChildren<QPushButton*>())
                                           if (b->text() == "Tamam")
                                               QTest::mouseClick(b, Qt::LeftButton);
                                   });
    };
    const int nodes = Tree->Items().Count();
    EXPECT_EQ(add("  ahmet ", "kara", "persons_add_dialog"), QDialog::Accepted);
    TTreeNode* made = Node_Named("Ahmet Kara");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), Node(Org2));
    EXPECT_EQ(Tree->Selected(), made);
    // The name was already given in the dialog, unlike with the menu's add, which opens the new
    // node for typing.
    EXPECT_FALSE(Tree->IsEditing());
    const int64_t code = static_cast<TPersonel*>(made->Data)->Code;
    EXPECT_EQ(Text(QString("SELECT Ad FROM Persons WHERE Code = %1").arg(code)), "Ahmet");
    EXPECT_EQ(Text(QString("SELECT Soyad FROM Persons WHERE Code = %1").arg(code)), "Kara");
    // a blank first name adds nothing
    Select(Node(Org2));
    add("   ", "kara", nullptr);
    // One more than at the start: the first add counts, the one with a blank first name does not.
    EXPECT_EQ(Tree->Items().Count(), nodes + 1);
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_P(TFormPersonsTest, ThePersonDialogComesBackAsTypedWhenItsStoreFails)
{
    Seed();
    Open();
    TRecordingSink sink;
    Select(Node(Org2));
    const int nodes = Tree->Items().Count();
    // Blocks the page's writes to Persons so that the first store fails. It sits in an optional so
    // that the driver can release it while the dialog is still in use.
    std::optional<THeld_Write_Lock> held(std::in_place, DB(), MainClass->Database(), QStringList{"Persons"});
    QStringList shown;
    DriveModal<QDialog>([&] { Page->Add_Person_Dialog(); },
                        [&](QDialog& D) {
                            auto* ad = D.findChild<QLineEdit*>("Edit_Personel_Adi");
                            auto* soyad = D.findChild<QLineEdit*>("Edit_Personel_Soyadi");
                            ASSERT_TRUE(ad && soyad);
                            // The driver runs again when the dialog returns, and this records what
                            // the boxes held on each appearance.
                            shown << ad->text() + '|' + soyad->text();
                            if (shown.size() == 1) {
                                Type(ad, "Ahmet");
                                Type(soyad, "Kara");
                            } else {
                                // The lock goes before the second Tamam, so the same names are
                                // stored this time without being typed again.
                                held.reset();
                            }
                            for (QPushButton* b : D.findChildren<QPushButton*>())
                                if (b->text() == "Tamam")
                                    QTest::mouseClick(b, Qt::LeftButton);
                        });
    // Two appearances: empty boxes first, then the typed names brought back after the failure.
    EXPECT_EQ(shown, QStringList({"|", "Ahmet|Kara"}));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    // The failed attempt must leave no node behind, so two tries add one.
    EXPECT_EQ(Tree->Items().Count(), nodes + 1);
    TTreeNode* made = Node_Named("Ahmet Kara");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), Node(Org2));
}

TEST_P(TFormPersonsTest, DoorPasteRepeatsAfterOneCopyAndACutIsPastedOnce)
{
    Seed();
    Open();
    Select(Node(P2));
    Key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard refers to the copied node itself, and Clipboard_Cut decides which paste items
    // the menu offers.
    EXPECT_EQ(Page->Clipboard, Node(P2));
    EXPECT_FALSE(Page->Clipboard_Cut);
    // Two persons and a vehicle group: doors can be pasted onto both kinds, and the copy remains
    // for the next paste.
    for (int64_t target : {P1, VG, P4}) {
        SCOPED_TRACE(target);
        Select(Node(target));
        Page->Update_Person_Menu(Node(target));
        EXPECT_TRUE(Page->MenuItem_Kapilari_Yapistir->isVisible());
        EXPECT_FALSE(Page->MenuItem_Yapistir->isVisible());
        Menu(Page->MenuItem_Kapilari_Yapistir);
        EXPECT_EQ(Person(target)->Code_Access_Groups, 7);
        EXPECT_EQ(Person(target)->Code_Ozel_Grup1, 0); // doors only
        EXPECT_EQ(Page->Clipboard, Node(P2));
    }
    // Ctrl+V pastes both the doors and the special groups
    Select(Node(P3));
    // The shortcut does more than the menu item used above: it brings the special group's code and
    // text along with the doors.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Person(P3)->Code_Access_Groups, 7);
    EXPECT_EQ(Person(P3)->Code_Ozel_Grup1, 3);
    EXPECT_EQ(Person(P3)->Ozel_Grup1_Text, "Vardiya A");

    // a cut node is pasted once, onto an organisation or folder
    Select(Node(P4));
    Key(Qt::Key_X, Qt::ControlModifier);
    Select(Node(F));
    Page->Update_Person_Menu(Node(F));
    EXPECT_TRUE(Page->MenuItem_Yapistir->isVisible());
    EXPECT_FALSE(Page->MenuItem_Kapilari_Yapistir->isVisible());
    Menu(Page->MenuItem_Yapistir);
    EXPECT_EQ(Node(P4)->Parent(), Node(F));
    EXPECT_EQ(Parent_Of(P4), F);
    // A moved node cannot be pasted again, so the clipboard is emptied and the whole paste submenu
    // disappears.
    EXPECT_EQ(Page->Clipboard, nullptr);
    Page->Update_Person_Menu(Node(Org));
    EXPECT_FALSE(Page->MenuItem_Yapistir_Menu->menuAction()->isVisible());
}

TEST_P(TFormPersonsTest, TheMenuFollowsTheNodeUnderTheMouse)
{
    Seed();
    Open();
    // The items for adding below a node, shared by organisation and folder. The lists are compared
    // in order, so a reordered menu fails too.
    const QStringList branch = {"Kişi Ekle", "Araç Grubu Ekle", "Klasör Ekle", "Kişileri İçe Aktar",
                                "Kapıları Geçiş Grubu ile Eşitle"};
    struct TCase
    {
        int64_t Code;
        QStringList Items;
    } const cases[] = {
        {Org, branch + QStringList{"Sil", "Yeniden Adlandır"}},
        {F, branch + QStringList{"Kes", "Kopyala", "Sil", "Yeniden Adlandır"}},
        {P2, {"Kapıları Geçiş Grubu ile Eşitle", "Geçiş Grubuna Git", "Kes", "Kopyala", "Sil", "Yeniden Adlandır"}},
        {VG, {"Kes", "Kopyala", "Sil", "Yeniden Adlandır"}}, // no access group
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(Right_Click(Centre(Node(c.Code))), c.Items);
        // The right click also selects the node, so the menu's actions work on the node that was
        // clicked.
        EXPECT_EQ(Tree->Selected(), Node(c.Code));
    }
    // right of a name or below the nodes: the menu of no node
    EXPECT_EQ(Right_Click(QPoint(Tree->viewport()->width() - 5, Centre(Node(VG)).y())),
              QStringList{"Organizasyon Oluştur"});
    EXPECT_EQ(Right_Click(Empty_Space()), QStringList{"Organizasyon Oluştur"});
    // the access group's item shows the kind of the node
    Right_Click(Centre(Node(P3)));
    EXPECT_EQ(Page->MenuItem_Go_To_Access_Group->data().toInt(), 74);
}

TEST_P(TFormPersonsTest, WithoutTheRightOnlyGoingToTheAccessGroupIsOffered)
{
    Seed();
    // Must precede Open, so that the page is set up under the restricted rights.
    Login(false);
    Open();
    TRecordingSink sink;
    EXPECT_EQ(Right_Click(Centre(Node(P2))), QStringList{"Geçiş Grubuna Git"});
    EXPECT_EQ(Right_Click(Centre(Node(F))), QStringList{});
    EXPECT_EQ(Right_Click(Empty_Space()), QStringList{});
    EXPECT_FALSE(Page->Btn_Add_Person->isVisible());
    const int nodes = Tree->Items().Count();
    Select(Node(P1));
    // The key shortcuts do not pass through the menu, so hiding its items would not stop them; the
    // right has to be checked on this path as well.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Delete, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_C, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_X, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
                                    std::pair{Qt::Key_F2, Qt::KeyboardModifiers(Qt::NoModifier)}})
        Key(key, mods);
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(Page->Clipboard, nullptr);
    // the handlers too, even when reached without the menu hiding their items
    Page->MenuItem_SilClick();
    Page->MenuItem_Organizasyon_OlusturClick();
    Page->MenuItem_Klasor_EkleClick();
    Page->MenuItem_Kisi_EkleClick();
    Page->MenuItem_Yeniden_AdlandirClick();
    // Filled by hand because copying was refused. With an empty clipboard the paste would do
    // nothing anyway and the check of the right would not be tested.
    Page->Clipboard = Node(P2);
    Page->MenuItem_Kapilari_YapistirClick();
    Page->Tree_PersonsDrop(Tree, Node(P1), Node(Org2));
    TTestWindow::Pump();
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_EQ(Tree->Items().Count(), nodes);
    EXPECT_TRUE(sink.Messages.empty());
    // The eight seeded rows: two organisations, one folder, one vehicle group and four persons.
    // The vehicle is in Cars.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persons"), 8);
    EXPECT_EQ(Parent_Of(P1), F);
    EXPECT_EQ(Person(P1)->Code_Access_Groups, 0);
}

TEST_P(TFormPersonsTest, SearchListsEveryMatchingFieldOnce)
{
    Seed();
    Open();
    Node(Org)->Collapse(true); // collapsed nodes are searched too
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_SearchBox));
    Type(Page->Edit_SearchBox, QString::number(Persons_Big_Card));
    // Typing starts the search with a delay, so the test waits for the first result before it
    // reads the list.
    ASSERT_TRUE(Eventually([&] { return Page->ListBox_Search->count() > 0; }));
    // Results follow tree order, and each names the field that matched. A vehicle's card is listed
    // under its group's name.
    EXPECT_EQ(Results(), (QStringList{"5000000001 <Kart No> (Ali Veli)", "5000000001 <Araç Kart No> (Servis)"}));
    EXPECT_EQ(Page->Label_Finded_Count->text(), " 2 sonuç bulundu");
    TTestWindow::SavePng(Form.get(), "persons_search");

    // a line shows its node
    Page->ListBox_SearchClick(1);
    TTestWindow::Pump();
    EXPECT_EQ(Tree->Selected(), Node(VG));

    struct TCase
    {
        QString Query;
        // Blank queries empty the list and set the count to 0. "ayse" finds "Ayşe", so the
        // comparison ignores case and the mark on ş; a match in the name itself carries no field
        // label.
        QStringList Lines;
    } const cases[] = {
        {"  ", {}},
        {"", {}},
        {"ABC", {"34 ABC 12 <Araç Plaka No> (Servis)"}},
        {"ayse", {"Ayşe Kaya"}},
    };
    for (const TCase& c : cases) {
        // Called directly to run the search at once, without the typing delay.
        Page->Edit_SearchBoxInvokeSearch(c.Query);
        EXPECT_EQ(Results(), c.Lines) << c.Query.toStdString();
        EXPECT_EQ(Page->Label_Finded_Count->text(), QString(" %1 sonuç bulundu").arg(c.Lines.size()));
    }
}

TEST_P(TFormPersonsTest, BalloonTellsWhyANodeCannotPass)
{
    Seed();
    Open();
    // Centre needs visible rows. The loop goes over the top-level nodes, and Expand(true) opens
    // everything below them.
    for (TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->getNextSibling())
        n->Expand(true);
    TTestWindow::Pump();
    // Sends a move event straight to the viewport, so the test does not depend on where the real
    // mouse pointer is. A null node stands for the space below the tree.
    auto move = [&](TTreeNode* N) {
        const QPoint p = N ? Centre(N) : Empty_Space();
        QMouseEvent e(QEvent::MouseMove, p, Tree->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Tree->viewport(), &e);
        TTestWindow::Pump();
    };
    struct TCase
    {
        int64_t Code;
        QString Title, Text; // empty: hidden
    } const cases[] = {
        {P1, "Ali Veli isimli kişi`nin", "Geçiş Grubu olmadığından hiç bir kapıdan geçemez!  \r"},
        {P3, "Can Demir isimli kişi`nin", "Kart No`su olmadığından hiç bir kapıdan geçemez!  \r"},
        {P4, "Deniz Ak isimli kişi`nin", "Geçiş Grubu ve Kart No`su olmadığından hiç bir kapıdan geçemez!  \r"},
        {VG, "Servis isimli araç grubu`nun",
         "Geçiş Grubu olmadığından bu gruptaki araçlar hiç bir kapıdan geçemezler!  \r"},
        {P2, "", ""},
        {F, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        // Leaves the nodes first, so each case starts with a hidden balloon and cannot pass on
        // what the one before it showed.
        move(nullptr);
        EXPECT_FALSE(Page->Balloon_Persons->isVisible());
        move(Node(c.Code));
        EXPECT_EQ(Page->Balloon_Persons->isVisible(), !c.Text.isEmpty());
        EXPECT_EQ(Page->Balloon_Persons->Title(), c.Title);
        EXPECT_EQ(Page->Balloon_Persons->Text(), c.Text);
    }
    move(Node(P1));
    TTestWindow::SavePng(Page->Balloon_Persons, "persons_balloon");
    EXPECT_GT(Page->Balloon_Persons->x(), Tree->viewport()->mapToGlobal(QPoint(Tree->TextLeft(Node(P1)), 0)).x() + 150);
}

TEST_P(TFormPersonsTest, RefreshExpandAndTheJumpFromOtherPages)
{
    Seed();
    Open();
    TTestWindow::SavePng(Form.get(), "persons_page");
    // a person added behind the page's back comes with a refresh, which tells the others
    {
        // A second model writes the new person, so the page's own model knows nothing of it until
        // the refresh.
        TPersoneller other(&DB());
        other.Load_Tree(nullptr, 0);
        TPersonel* n = nullptr;
        other.Add_Node(other.Root[1], n, nullptr);
        n->Group_Type = TPersoneller::gtPerson;
        n->Display_Name = "Ece Su";
        n->Ad = "Ece";
        n->Soyad = "Su";
        ASSERT_TRUE(other.Save_Person(n, true));
    }
    QTest::mouseClick(Page->Btn_Refresh, Qt::LeftButton);
    TTestWindow::Pump();
    EXPECT_TRUE(Node_Named("Ece Su"));
    // A refresh reports at once, without the page being left.
    EXPECT_EQ(Persons_Notes, 1);
    EXPECT_EQ(Status(), "Toplam 5  kişi,  1  araç grubu");
    EXPECT_EQ(Tree->Selected(), Node(P1));

    // the doors page's jump to a vehicle group
    ASSERT_TRUE(Form->Links.Persons_Select_Node);
    // The jump takes a code and a kind, and both must match. The same code asked for as a person
    // finds nothing and leaves the selection alone.
    Form->Links.Persons_Select_Node(VG, TPersoneller::gtVehicleGroup);
    TTestWindow::Pump();
    EXPECT_EQ(Tree->Selected(), Node(VG));
    EXPECT_TRUE(Tree->hasFocus());
    Form->Links.Persons_Select_Node(VG, TPersoneller::gtPerson); // no such person
    EXPECT_EQ(Tree->Selected(), Node(VG));

    // collapse all, then expand all; the first node is selected
    QTest::mouseClick(Page->Btn_Tree_Person_List_Expand, Qt::LeftButton);
    TTestWindow::Pump();
    EXPECT_FALSE(Node(Org)->Expanded());
    EXPECT_EQ(Tree->Selected(), Node(Org));
    QTest::mouseClick(Page->Btn_Tree_Person_List_Expand, Qt::LeftButton);
    TTestWindow::Pump();
    bool all = true;
    // Nodes without children are passed over, since they have nothing to expand.
    Tree->Items().ForEach([&](TTreeNode* t) { all = all && (!t->HasChildren() || t->Expanded()); });
    EXPECT_TRUE(all);
    EXPECT_EQ(Tree->Selected(), Node(Org));
}

// "Kişileri İçe Aktar" on a folder: the file's persons land below it, the page loads again and
// tells the others; a dialog closed before any line was read changes nothing.
TEST_P(TFormPersonsTest, ImportFromTheTreeMenuReloadsThePage)
{
    Seed();
    Open();
    QTemporaryDir dir;
    const QString path = dir.filePath("kisiler.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark. The literal is split after it because a hex
    // escape takes in all hex digits that follow, and the A and d of "Ad" would become part of
    // \xBF.
    file.write("\xEF\xBB\xBF" "Ad;Soyad;Kart No\r\nYeni;Kişi;77\r\n");
    // Closed before the dialog opens, so the whole content is on disk when it is read.
    file.close();
    // The cancelled run comes first, while the person does not exist yet; after an import, its
    // absence could no longer be checked.
    for (const bool pick : {false, true}) {
        Select(Node(F));
        const int notes = Persons_Notes;
        DriveModal<TFormImport>([&] { Menu(Page->MenuItem_Kisileri_Ice_Aktar); },
                                [&](TFormImport& d) {
                                    if (!pick) {
                                        QTest::mouseClick(d.Btn_Iptal, Qt::LeftButton);
                                        return;
                                    }
                                    // Set before the click on Btn_Arastir, because the file dialog
                                    // runs its own loop and the test cannot reach it from here
                                    // once it is open.
                                    d.OD->OnShow = [path](QFileDialog& fd) {
                                        // Put off to the next turn of the event loop, so that the
                                        // file dialog is fully shown before a file is picked and
                                        // accepted.
                                        QTimer::singleShot(0, &fd, [&fd, path] {
                                            fd.selectFile(path);
                                            // The cast is needed because QFileDialog makes accept
                                            // protected while it is public in QDialog. The call is
                                            // virtual, so the file dialog's own version still
                                            // runs.
                                            static_cast<QDialog&>(fd).accept();
                                        });
                                    };
                                    QTest::mouseClick(d.Btn_Arastir, Qt::LeftButton);
                                    QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
                                });
        TTestWindow::Pump();
        EXPECT_EQ(Persons_Notes, notes + (pick ? 1 : 0)) << pick;
        TTreeNode* added = Node_Named("Yeni Kişi");
        ASSERT_EQ(added != nullptr, pick);
        if (pick) {
            EXPECT_EQ(added->Parent(), Node(F));
            // The number comes from the "Kart No" column, so the import matched the columns to the
            // right fields.
            EXPECT_EQ(static_cast<TPersonel*>(added->Data)->Kart_No1, 77);
        }
    }
}

// The vehicle dialog of a vehicle group adds to its grid; the special-group dialog's title
// reaches the label.
TEST_P(TFormPersonsTest, TheDetailsOpenTheVehicleAndSpecialGroupDialogs)
{
    Seed();
    Open();
    Select(Node(VG));
    TRecordingSink sink;
    DriveModal<TFormCar>([&] { QTest::mouseClick(Page->Btn_Add_Car, Qt::LeftButton); },
                         [&](TFormCar& d) {
                             // Typed in small letters; the grid must show the plate in capitals.
                             Type(d.Edit_Plaka_No, "06 xy 1");
                             QTest::mouseClick(d.Btn_Ok, Qt::LeftButton);
                         });
    TTestWindow::Pump();
    EXPECT_EQ(Page->Grid_Araclar->Cells(1, 2), "06 XY 1");
    // The seeded vehicle and the new one. The message about the missing card is a warning and does
    // not undo the add.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Cars WHERE Code_Persons = %1").arg(VG)), 2);
    // the page's card check ran: the vehicle has no card
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Kart numarası 1`den küçük olamaz!");

    DriveModal<TFormOzelGruplar>([&] { QTest::mouseClick(Page->Btn_Ozel_Grup[1], Qt::LeftButton); },
                                 [&](TFormOzelGruplar& d) {
                                     // The box may already hold a title, and typing would be added
                                     // to it.
                                     d.Edit_Ozel_Grup_Baslik_Adi->clear();
                                     Type(d.Edit_Ozel_Grup_Baslik_Adi, "Vardiya");
                                     QTest::keyClick(d.Edit_Ozel_Grup_Baslik_Adi, Qt::Key_Return);
                                 });
    TTestWindow::Pump();
    EXPECT_EQ(Page->Label_Ozel_Grup[1]->text(), "Vardiya");
    // This flag makes the page report the new titles when it is left.
    EXPECT_TRUE(Page->Titles_Changed);
}

// Gives the TEST_P cases above their parameters. Without an instantiation, GoogleTest would have
// no cases of this suite to run.
PORTAVO_DB_TEST_SUITE(TFormPersonsTest);
