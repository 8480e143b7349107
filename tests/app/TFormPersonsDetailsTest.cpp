/*
 * Exercises the persons page in a real main window over a seeded database: the person card, the
 * card number check, pictures, vehicles, the list of passages, special groups and rights. SetUp
 * stores a small tree and keeps only the codes; Open shows the page and Reload fills its tree from
 * the database. Tests then pick a node with Select, act on the controls, and compare the live node
 * from Node with the separately loaded copy from Stored. Messages go to a recording sink, and the
 * dialogs are mostly replaced by callbacks on the page.
 */
#include "app/TFormCar.h"
#include "app/TFormMain.h"
#include "app/TFormPersons.h"
#include "controls/TWexoListMenu.h"
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TGraphic.h"
#include "core/tarnZaman.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "model/TPersoneller.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/ReportSeed.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using TPersonel = TPersoneller::TPersonel;
using TAracBilgisi = TPersoneller::TAracBilgisi;

// Cards above 2^32, as the panels of larger installations hand out.
constexpr int64_t Card_A = 5000000001LL;
constexpr int64_t Card_B = 5000000002LL;
// Held by a vehicle and not by a person, so the card check can be tested across both kinds of
// holder.
constexpr int64_t Card_Car = 5000000003LL;

// Brings the label's picture to one fixed format, because two QImages in different formats do not
// compare as equal even when they look the same.
QImage Pixmap_Of(const QLabel* L) { return L->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

// Builds the picture the frame is expected to show: scaled into the label with its proportions
// kept, then passed through a pixmap and the same format as in Pixmap_Of, so that the two can be
// compared pixel by pixel.
QImage Fitted(const QImage& Image, const QLabel* L)
{
    return QPixmap::fromImage(Image.scaled(L->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A real main window with the persons page; the tree seeded as
//   Firma (organisation)
//     Ali Veli     (person, card Card_A, special group 1 "Muhasebe")
//     Ayşe Kaya    (person, card Card_B)
//     Servis       (vehicle group, 4 vehicles; the first with card Card_Car)
class TFormPersonsDetailsTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // asked for here. Otherwise the seeding below would run without a usable station.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDepartmanlar& groups = MainClass->Departmanlar();
        // The position of a title is the Grup_Turu it belongs to, counted from 0: "Servis Hattı"
        // at index 3 heads the fourth combo.
        groups.Basliklar = {"Bölüm", "Vardiya", "Ekip", "Servis Hattı"};
        ASSERT_TRUE(groups.Save_Basliklar());
        // Two groups of kind 0 and one of kind 1, so the first combo has a choice, the second a
        // single group and the other two none.
        for (auto [name, kind] : {std::pair{"Muhasebe", 0}, {"Satış", 0}, {"Gece", 1}}) {
            TDepartmanlar::TOzelGrup* g = groups.Gruplar.Add();
            g->Grup_Adi = name;
            g->Grup_Turu = uint8_t(kind);
            ASSERT_TRUE(groups.Save_Ozel_Grup(*g));
        }
        // Read after the saves; the person seeded below is linked to the group by this code.
        Muhasebe = groups.Gruplar[0]->Code;

        // A separate list used for seeding only. The page works on the nodes MainClass loads
        // later, so the fixture keeps codes from here and no node pointers.
        TPersoneller persons(&DB());
        TPersonel* org = Add(persons, nullptr, TPersoneller::gtOrganizasyon, "Firma");
        TPersonel* ali = Add(persons, org, TPersoneller::gtPerson, "Ali Veli", [&](TPersonel* p) {
            p->Ad = "Ali";
            p->Soyad = "Veli";
            p->Kart_No1 = Card_A;
            p->Code_Ozel_Grup1 = Muhasebe;
            p->Ozel_Grup1_Text = "Muhasebe";
        });
        Ali = ali->Code;
        Ayse = Add(persons, org, TPersoneller::gtPerson, "Ayşe Kaya", [](TPersonel* p) {
                   p->Ad = "Ayşe";
                   p->Soyad = "Kaya";
                   p->Kart_No1 = Card_B;
               })->Code;
        Servis = Add(persons, org, TPersoneller::gtVehicleGroup, "Servis")->Code;
        // Plates run from "34 SRV 1" to "34 SRV 4", capacities from 0 to 3 and fuels from 1 to 4.
        // Only the first vehicle has a card. Four vehicles leave room for exactly one more before
        // the limit of five.
        for (int i = 0; i < 4; ++i) {
            TAracBilgisi car;
            car.Code_Persons = Servis;
            car.Plaka_No = QString("34 SRV %1").arg(i + 1);
            car.Kart_No = i == 0 ? Card_Car : 0;
            car.Kisi_Adi = "Ali Veli";
            car.Kapasite = i;
            car.Yakit_Turu = uint8_t(i + 1);
            ASSERT_TRUE(persons.Insert_Car(&car));
        }
    }

    void TearDown() override
    {
        // The page was created with Main() as its parent argument, so it is not deleted here; only
        // the pointer is dropped before the base takes the station down.
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Add_Node hands the new node back through its second argument. More runs after the type and
    // name are set and before the save, so whatever it fills in is stored as well. A failed save
    // is reported, but the node is still returned.
    static TPersonel* Add(TPersoneller& Persons, TPersonel* Parent, uint8_t Type, const QString& Name,
                          const std::function<void(TPersonel*)>& More = {})
    {
        TPersonel* n = nullptr;
        Persons.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        if (More)
            More(n);
        EXPECT_TRUE(Persons.Save_Person(n, true)) << Name.toStdString();
        return n;
    }

    // The page in the main window, with the tree and the special groups loaded afresh.
    void Open()
    {
        Page = new TFormPersons(*MainClass, &Main(), &Main());
        // Registered before Sayfa_Goster, which finds the page by this slot. Reload comes last,
        // since it needs the page's tree.
        Form->Pages[TFormMain::pkPersons] = Page;
        Show_Main();
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkPersons));
        Reload();
    }
    void Reload()
    {
        // The tree items point to person nodes through Data, so they are dropped before the nodes
        // are loaded again.
        Page->Tree_Persons->Items().Clear();
        MainClass->Personeller().Load_Tree(nullptr, 0);
        MainClass->Personeller().Fill_Tree(Page->Tree_Persons, {}, nullptr, -1);
        MainClass->Departmanlar().Load_Basliklar();
        MainClass->Departmanlar().Load_Ozel_Gruplar();
        // Comes after the titles and groups have been read, as the combos and their labels are
        // filled from them.
        Page->Load_Special_Groups();
        TTestWindow::Pump();
    }

    // Finds the live node behind the page's tree and gives null when the code is absent. Items
    // without Data are passed over. Call it again after a Reload instead of keeping the pointer,
    // because the nodes are loaded anew there.
    TPersonel* Node(int64_t Code)
    {
        TPersonel* found = nullptr;
        Page->Tree_Persons->Items().ForEach([&](TTreeNode* t) {
            auto* p = static_cast<TPersonel*>(t->Data);
            if (p && p->Code == Code)
                found = p;
        });
        return found;
    }
    void Select(int64_t Code)
    {
        TPersonel* p = Node(Code);
        // The assertion leaves only this helper; the calling test goes on after a failure here.
        ASSERT_TRUE(p);
        Page->Tree_Persons->Select(p->Tree_Node);
        // Called directly besides the selection, so that a node already selected is shown afresh
        // too. The tests that change a node in memory and select it again rely on this.
        Page->Show_Node(p->Tree_Node);
        TTestWindow::Pump();
    }

    // The node as stored.
    std::unique_ptr<TPersonel> Stored(int64_t Code)
    {
        // Loads everything from the database into a list of its own, so what is compared is what
        // was really stored and not the page's edited node.
        TPersoneller fresh(&DB());
        fresh.Load_Tree(nullptr, 0);
        TPersoneller::TPersonelListesi all;
        TPersoneller::Get_Node_List(&fresh.Root, &all, {}, 0);
        for (int i = 0; i < all.Count(); ++i)
            if (all[i]->Code == Code) {
                auto copy = std::make_unique<TPersonel>();
                copy->Assign(*all[i]);
                // The list the copy came from ends with this function, so links to its neighbours
                // would point at destroyed nodes. Only the copy's own fields may be used by the
                // caller.
                copy->Parent = nullptr;
                copy->Tree_Node = nullptr;
                return copy;
            }
        return nullptr;
    }

    QStringList Texts(const TRecordingSink& Sink) const
    {
        QStringList l;
        for (const auto& m : Sink.Messages)
            l << m.Text;
        return l;
    }
    // Leaves the title columns out: index 0 of the result is the first data column, whatever its
    // number in the grid.
    QStringList Row(const TTarnGrid* G, int R) const
    {
        QStringList l;
        for (int c = G->FirstDataCol(); c < G->ColCount(); ++c)
            l << G->Cells(c, R);
        return l;
    }

    // Looks in the groups currently loaded in MainClass and gives -1 when the name is not there.
    int64_t Group_Named(const QString& Name) const
    {
        const TDepartmanlar& groups = MainClass->Departmanlar();
        for (int i = 0; i < groups.Gruplar.Count(); ++i)
            if (groups.Gruplar[i]->Grup_Adi == Name)
                return groups.Gruplar[i]->Code;
        return -1;
    }

    TFormPersons* Page = nullptr;
    // Database codes, 0 until SetUp has stored the records they stand for.
    int64_t Muhasebe = 0, Ali = 0, Ayse = 0, Servis = 0;
};

TEST_P(TFormPersonsDetailsTest, PersonCardTypedIsCopiedToTheNodeAndSaved)
{
    Open();
    Select(Ali);
    ASSERT_TRUE(Page->Panel_Middle_Body->isVisible());
    EXPECT_EQ(Page->Card_Panel->currentWidget(), Page->Card_Person);
    EXPECT_EQ(Page->Edit_Ad->text(), "Ali");
    EXPECT_EQ(Page->Edit_Kart_No->text(), QString::number(Card_A));
    // The second card and the password were never seeded; both numbers are shown as empty boxes,
    // while an unset e-mail shows a lone "@".
    EXPECT_EQ(Page->Edit_Kart_No2->text(), "");
    EXPECT_EQ(Page->Edit_Sifre->text(), "");
    EXPECT_EQ(Page->Edit_EPosta->text(), "@");
    EXPECT_EQ(Page->Combo_Ozel_Grup[0]->currentText(), "Muhasebe");
    EXPECT_EQ(Page->Combo_Ozel_Grup[1]->currentIndex(), -1);
    EXPECT_EQ(Page->Label_Ozel_Grup[3]->text(), "Servis Hattı");
    EXPECT_FALSE(Page->Label_Kart_Id1->font().bold());
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled()) << "showing a node is no edit";
    TTestWindow::SavePng(Form.get(), "persons_details_person");

    TRecordingSink sink;
    Retype(Page->Edit_Soyad, "Şahin");
    Retype(Page->Edit_Tel1, "0212 555 00 11");
    Retype(Page->Edit_Sifre, "4321");
    Retype(Page->Edit_Kart_No2, "700");
    ASSERT_TRUE(TTestWindow::Focus(Page->Check_Yasakla));
    QTest::keyClick(Page->Check_Yasakla, Qt::Key_Space);
    ASSERT_TRUE(TTestWindow::Focus(Page->Combo_Ozel_Grup[1]));
    // From no selection the first key goes to row 0 and the second to row 1, where the first group
    // stands; for this combo that is "Gece".
    QTest::keyClick(Page->Combo_Ozel_Grup[1], Qt::Key_Down);
    QTest::keyClick(Page->Combo_Ozel_Grup[1], Qt::Key_Down);
    // The live node already has the edits before any save: its tree text reads "Ali Şahin" and its
    // second group code is set.
    TPersonel* p = Node(Ali);
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_TRUE(Page->Persons_Changed);
    EXPECT_EQ(p->Tree_Node->Text, "Ali Şahin");
    EXPECT_EQ(p->Code_Ozel_Grup2, Group_Named("Gece"));

    // a cleared first name reads "Ad" in the node, not in the edit
    Retype(Page->Edit_Ad, "");
    EXPECT_EQ(Page->Edit_Ad->text(), "");
    EXPECT_EQ(p->Tree_Node->Text, "Ad Şahin");
    // A real name again before the save, so the stored display name is expected as "Mehmet Şahin".
    Retype(Page->Edit_Ad, "Mehmet");

    Click(Page->Btn_Save_Person);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    // Cards 5000000001 and 700 differ and nobody else holds them, so the card check has nothing to
    // say.
    EXPECT_TRUE(sink.Messages.empty()) << Texts(sink).join('|').toStdString();
    auto s = Stored(Ali);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Display_Name, "Mehmet Şahin");
    EXPECT_EQ(s->Ad, "Mehmet");
    EXPECT_EQ(s->Telefon1, "0212 555 00 11");
    EXPECT_EQ(s->Sifre, 4321);
    EXPECT_EQ(s->Kart_No1, Card_A);
    EXPECT_EQ(s->Kart_No2, 700);
    EXPECT_EQ(s->Yasakla, 1);
    EXPECT_EQ(s->Code_Ozel_Grup1, Muhasebe);
    EXPECT_EQ(s->Ozel_Grup2_Text, "Gece");
}

// A warning from the card check informs but does not block: in each case the message is compared
// first, then both cards are read back as stored.
TEST_P(TFormPersonsDetailsTest, CardCheckWarnsAndSavesAllTheSame)
{
    Open();
    // The table covers a missing first card, a card of another person in either box, the same card
    // in both boxes, and a card used by a vehicle. A missing second card is fine, as the case with
    // 900 alone shows.
    struct TCase
    {
        QString Card1, Card2;
        QString Warning; // empty: none
    } const cases[] = {
        {"", "", "Kart numarası 1`den küçük olamaz!"},
        {"900", "", ""},
        {QString::number(Card_B), "", QString::number(Card_B) + "`nolu kart kullanılmaktadır!"},
        {"900", QString::number(Card_B), QString::number(Card_B) + "`nolu kart kullanılmaktadır!"},
        {"900", "900", "900 ve 900`nolu kartlar kullanılmaktadır!"},
        {QString::number(Card_Car), "901",
         QString::number(Card_Car) + " veya 901 kartlar araç gruplarında kullanılmaktadır!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.Card1 + "/" + c.Card2).toStdString());
        Select(Ali);
        // A new sink for each case, so that Texts holds the messages of this case only.
        TRecordingSink sink;
        Retype(Page->Edit_Kart_No, c.Card1);
        Retype(Page->Edit_Kart_No2, c.Card2);
        Click(Page->Btn_Save_Person);
        EXPECT_EQ(Texts(sink), c.Warning.isEmpty() ? QStringList() : QStringList{c.Warning});
        for (const auto& m : sink.Messages) {
            EXPECT_EQ(m.Caption, "Uyarı");
            EXPECT_EQ(m.Style, MB_ICONWARNING);
        }
        EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
        // An empty text converts to 0, which is also what an empty box is stored as, so one
        // comparison serves all cases.
        EXPECT_EQ(Stored(Ali)->Kart_No1, c.Card1.toLongLong());
        EXPECT_EQ(Stored(Ali)->Kart_No2, c.Card2.toLongLong());
    }

    // Ali, now without a first card, shows the card label in red and bold
    Select(Ayse);
    Select(Ali);
    // The last case left the vehicle's card with Ali although it was warned about.
    EXPECT_EQ(Stored(Ali)->Kart_No1, Card_Car);
    // Takes up the warning that the emptied first card causes on this save.
    TRecordingSink quiet;
    Retype(Page->Edit_Kart_No, "");
    Click(Page->Btn_Save_Person);
    // The label gets its look when a node is shown, so Ali is selected again after the save to see
    // it in red and bold.
    Select(Ali);
    EXPECT_TRUE(Page->Label_Kart_Id1->font().bold());
    EXPECT_EQ(Page->Label_Kart_Id1->palette().color(QPalette::WindowText), QColor(Qt::red));
    Select(Ayse);
    EXPECT_FALSE(Page->Label_Kart_Id1->font().bold());
    EXPECT_NE(Page->Label_Kart_Id1->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// Leaving the page with a card the check warns about: the warning stands over this page,
// whole, the person is saved all the same, the switch does not happen and the card box
// has the focus; the next switch leaves the page.
TEST_P(TFormPersonsDetailsTest, LeavingWithACardWarningKeepsThePage)
{
    QStringList log;
    TStubPage* doors = TStubPage::Stand_In(Main(), TFormMain::pkDoors, "doors", log);
    Open();
    Select(Ali);
    TRecordingSink sink;
    Retype(Page->Edit_Kart_No, "");
    ASSERT_TRUE(Page->Btn_Save_Person->isEnabled());
    // Run after each refused switch. It checks the one warning, the page still shown, the menu
    // marks, the focus in the card box and the card stored as 0, and then empties the sink so the
    // next attempt is counted afresh.
    auto still_here = [&] {
        EXPECT_EQ(Texts(sink), QStringList{"Kart numarası 1`den küçük olamaz!"});
        EXPECT_EQ(Form->Visible_Page(), TFormMain::pkPersons);
        EXPECT_FALSE(doors->Showing());
        EXPECT_EQ(Form->ListMenu_Personeller->SelectIndex(), 0);
        EXPECT_EQ(Form->ListMenu_Kapi_Tanimlari->SelectIndex(), -1);
        EXPECT_TRUE(Page->Edit_Kart_No->hasFocus());
        EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
        EXPECT_EQ(Stored(Ali)->Kart_No1, 0);
        sink.Messages.clear();
    };
    // the top bar's button, the side menu's entry and the page's own close button
    Click(Form->Btn_Doors);
    still_here();
    TTestWindow::SavePng(Form.get(), "persons_leave_refused");
    // The refused switch has already saved the person, so nothing is pending any more. Typing a
    // digit and removing it makes the node changed again, with the box empty as before.
    Type(Page->Edit_Kart_No, "1");
    Retype(Page->Edit_Kart_No, "");
    // as a click on the entry runs it
    bool change = true;
    // The same order as a click: first the question whether the entry may change, then the mark on
    // the entry, then its action. The mark is already on the doors entry when the action is
    // refused, so still_here also proves that it is taken back.
    Form->ListMenu_Chaning(Form->ListMenu_Kapi_Tanimlari, 0, change);
    Form->ListMenu_Kapi_Tanimlari->SetSelectIndex(0);
    Form->ListMenu_Action(Form->ListMenu_Kapi_Tanimlari, 0);
    TTestWindow::Pump();
    still_here();
    Type(Page->Edit_Kart_No, "1");
    Retype(Page->Edit_Kart_No, "");
    Click(Page->Btn_Form_Hidden);
    still_here();

    // saved all the same: the next switch leaves the page without a word
    Click(Form->Btn_Doors);
    // Nothing was edited since the last save, so leaving starts no new save and no card check.
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDoors);
    EXPECT_TRUE(doors->Showing());
    EXPECT_EQ(Form->ListMenu_Kapi_Tanimlari->SelectIndex(), 0);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    EXPECT_EQ(Stored(Ali)->Kart_No1, 0);
}

// The side menu's entry clicked with a card warning pending: while the warning stands
// (the mouse gone to it) and after "Tamam", the side menu marks "Kişiler", the page
// shown, and the entry clicked is drawn plain.
TEST_P(TFormPersonsDetailsTest, LeavingByTheSideMenuWithACardWarningMarksThePageShown)
{
    QStringList log;
    TStubPage::Stand_In(Main(), TFormMain::pkDoors, "doors", log);
    Open();
    Select(Ali);
    Retype(Page->Edit_Kart_No, "");
    TWexoListMenu* kisiler = Form->ListMenu_Personeller;
    TWexoListMenu* kapilar = Form->ListMenu_Kapi_Tanimlari;
    ASSERT_TRUE(kapilar->isVisible());
    const TMenuSettings& look = kapilar->Menu_Settings();
    // the clicked entry's right end, where its gradient ends: plain, hovered and selected differ
    const auto plain = [&] {
        // Three pixels short of the right edge the gradient has not quite reached its end colour,
        // hence the tolerance of less than 6 in each channel.
        const QColor at(kapilar->PaintPage().pixel(kapilar->width() - 3, 3));
        const QColor want = ColorToQColor(look.End_Default_Color());
        return std::abs(at.red() - want.red()) < 6 && std::abs(at.green() - want.green()) < 6 &&
               std::abs(at.blue() - want.blue()) < 6;
    };
    // SelectIndex is the marked entry and ActiveIndex the one under the mouse. Both must be -1 on
    // the doors menu, and its drawing must agree with them.
    const auto marks_persons = [&](const char* When) {
        SCOPED_TRACE(When);
        EXPECT_EQ(Form->Visible_Page(), TFormMain::pkPersons);
        EXPECT_EQ(kisiler->SelectIndex(), 0);
        EXPECT_EQ(kapilar->SelectIndex(), -1);
        EXPECT_EQ(kapilar->ActiveIndex(), -1);
        EXPECT_TRUE(plain());
    };
    // Runs Standing from inside the message call, before the message is recorded. At that moment
    // the page code is still waiting for the answer, just as it would behind an open message box.
    struct TWarningSink : TRecordingSink
    {
        std::function<void()> Standing;
        int Message(QWidget* Owner, const QString& Text, const QString& Caption, unsigned Style) override
        {
            if (Standing)
                Standing();
            return TRecordingSink::Message(Owner, Text, Caption, Style);
        }
    } sink;
    sink.Standing = [&] {
        // the warning takes the mouse, as a box shown over the window does
        QEvent leave(QEvent::Leave);
        // The sink opens no window, so the mouse would never leave the menu by itself. sendEvent
        // delivers at once, and its effect is in place for the checks that follow.
        QCoreApplication::sendEvent(kapilar, &leave);
        marks_persons("while the warning stands");
        TTestWindow::SavePng(Form.get(), "persons_side_menu_warning");
    };
    const QPoint entry = kapilar->Get_Item_Info(0).center();
    QTest::mouseMove(kapilar, entry);
    // The entry must really be lit before the click; otherwise the later -1 would prove nothing.
    ASSERT_EQ(kapilar->ActiveIndex(), 0);
    QTest::mouseClick(kapilar, Qt::LeftButton, {}, entry);
    TTestWindow::Pump();
    EXPECT_EQ(Texts(sink), QStringList{"Kart numarası 1`den küçük olamaz!"});
    marks_persons("after Tamam");
    EXPECT_TRUE(Page->Edit_Kart_No->hasFocus());
    TTestWindow::SavePng(Form.get(), "persons_side_menu_after_warning");
    // the mouse over the entry again lights it as ever
    QTest::mouseMove(kapilar, entry + QPoint(4, 0));
    EXPECT_EQ(kapilar->ActiveIndex(), 0);
}

// Calls the static card check directly. Its result must be true exactly when it warned, and a
// vehicle must not be reported for holding its own card.
TEST_P(TFormPersonsDetailsTest, CardCheckOfAVehicleLeavesItsOwnRowOut)
{
    Open();
    TPersonel* group = Node(Servis);
    TAracBilgisi* own = group->Cars[0];
    // Not part of the group, as with a vehicle not stored yet, so the same Card_Car that is fine
    // for the first vehicle is a duplicate here.
    TAracBilgisi other;
    struct TCase
    {
        TAracBilgisi* Car;
        int64_t Card;
        QString Warning;
    } const cases[] = {
        {own, Card_Car, ""},
        {own, 0, "Kart numarası 1`den küçük olamaz!"},
        {&other, Card_Car, QString::number(Card_Car) + "`nolu kart kullanılmaktadır!"},
        {&other, Card_A, QString::number(Card_A) + "`nolu kart kullanılmaktadır!"},
        {&other, 77, ""},
    };
    for (const TCase& c : cases) {
        TRecordingSink sink;
        // The first vehicle is a live object of the tree, so its card is put back after each case.
        const int64_t kept = c.Car->Kart_No;
        c.Car->Kart_No = c.Card;
        EXPECT_EQ(TFormPersons::Kart_Kontrol(*MainClass, Page, group, c.Car), !c.Warning.isEmpty()) << c.Card;
        EXPECT_EQ(Texts(sink), c.Warning.isEmpty() ? QStringList() : QStringList{c.Warning}) << c.Card;
        c.Car->Kart_No = kept;
    }
}

// With the table renamed away a save fails at the database. The edit must survive that in the node
// and behind an enabled button, so that a later save can still store it.
TEST_P(TFormPersonsDetailsTest, FailedSaveKeepsTheButtonAndTheEdits)
{
    Open();
    Select(Ayse);
    Retype(Page->Edit_Soyad, "Demir");
    Exec("ALTER TABLE Persons RENAME TO Persons_Off");
    TRecordingSink sink;
    Click(Page->Btn_Save_Person);
    // The second way to save, the one not started by the button. The node is still changed after
    // the first failure, so it fails once more, which makes two messages.
    Page->Save_If_Changed(Node(Ayse)->Tree_Node);
    ASSERT_EQ(sink.Messages.size(), 2u);
    for (const auto& m : sink.Messages) {
        EXPECT_EQ(m.Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(m.Caption, "Uyarı");
    }
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_TRUE(Page->Persons_Changed);
    EXPECT_EQ(Node(Ayse)->Soyad, "Demir");

    Exec("ALTER TABLE Persons_Off RENAME TO Persons");
    Click(Page->Btn_Save_Person);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    EXPECT_EQ(Stored(Ayse)->Soyad, "Demir");
    // Still the two from before: the save that succeeds says nothing.
    EXPECT_EQ(sink.Messages.size(), 2u);
}

// The persons held off by another writer past the wait: a new person, a name typed
// in the tree and a card's edit are each told as not saved; what was typed stays, with
// the save button, and is stored by the next save once they are free.
TEST_P(TFormPersonsDetailsTest, StoresHeldOffByAnotherWriterAreToldAndKeepWhatWasTyped)
{
    Open();
    Select(Ayse);
    const int nodes = Page->Tree_Persons->Items().Count();
    TRecordingSink sink;
    {
        // The lock is held until the end of this block; everything done inside it meets a table
        // that cannot be written.
        const THeld_Write_Lock held(DB(), MainClass->Database(), {"Persons"});
        Page->MenuItem_Kisi_EkleClick();
        // The new person could not be stored, so no node may stay in the tree and the selection
        // stays on Ayşe.
        EXPECT_EQ(Page->Tree_Persons->Items().Count(), nodes);
        EXPECT_EQ(Page->Tree_Persons->Selected(), Node(Ayse)->Tree_Node);

        QString name = "Ayşe Yılmaz";
        // The text typed in the tree is split into names: "Ayşe Yılmaz" sets Soyad to "Yılmaz" in
        // the node even though the store fails.
        Page->Tree_PersonsEdited(Node(Ayse)->Tree_Node, name);
        EXPECT_EQ(Node(Ayse)->Soyad, "Yılmaz");
        EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());

        Retype(Page->Edit_Soyad, "Demir");
        Click(Page->Btn_Save_Person);
        TTestWindow::SavePng(Form.get(), "persons_not_saved");
    }
    // One message each for the new person, the name typed in the tree and the save button.
    EXPECT_EQ(Texts(sink), QStringList(3, "Değişiklikler kaydedilemedi!"));
    for (const auto& m : sink.Messages)
        EXPECT_EQ(m.Caption, "Uyarı");
    EXPECT_TRUE(Page->Btn_Save_Person->isEnabled());
    EXPECT_EQ(Page->Edit_Soyad->text(), "Demir");
    EXPECT_EQ(Node(Ayse)->Soyad, "Demir");
    // The database still has the seeded surname, while node and box hold the last one typed.
    EXPECT_EQ(Stored(Ayse)->Soyad, "Kaya");

    // Free again: the pending edit is stored without being typed anew, and adding a person works,
    // with no fourth message.
    Click(Page->Btn_Save_Person);
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    EXPECT_EQ(Stored(Ayse)->Soyad, "Demir");
    Page->MenuItem_Kisi_EkleClick();
    EXPECT_EQ(Page->Tree_Persons->Items().Count(), nodes + 1);
    EXPECT_EQ(sink.Messages.size(), 3u);
}

TEST_P(TFormPersonsDetailsTest, PicturesFromAFileAreStoredInBothSizesAndDeletedFromTheFrameMenu)
{
    QTemporaryDir dir;
    // The second file has the name of a picture but no picture data.
    const QString jpeg = dir.filePath("foto.jpg"), junk = dir.filePath("not.jpg");
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 160));
    ASSERT_TRUE(photo.save(jpeg, "JPG"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture here");
    f.close();
    Open();
    QString chosen;
    int asked = 0;
    // Stands in for the file dialog: it returns the name set by the test and counts how often it
    // was asked for one.
    Page->OPD = [&] {
        ++asked;
        return chosen;
    };
    auto rows = [&](int64_t Code) {
        return Scalar(QString("SELECT COUNT(*) FROM Person_Images WHERE Code_Persons = %1").arg(Code));
    };
    auto sizes = [&](bool Car, int64_t Code) {
        std::unique_ptr<TBitmap> small, big;
        if (Car)
            MainClass->Personeller().Load_Car_Pictures(Code, small, big, true);
        else
            MainClass->Personeller().Load_Person_Pictures(Code, small, big, true);
        // Both bitmaps are used without a null check, so this helper is called only after a
        // picture was stored.
        return std::pair{small->Image().size(), big->Image().size()};
    };

    // a person without a picture shows the empty one; cancelling and a bad file store nothing
    Select(Ayse);
    EXPECT_EQ(Pixmap_Of(Page->Image_Kisi_Resim), Fitted(Page->Image_Empty_Person, Page->Image_Kisi_Resim));
    // An empty name is a cancelled dialog. The other file can be opened but does not decode, and
    // neither may leave a row behind.
    for (const QString& file : {QString(), junk}) {
        chosen = file;
        QTest::mouseClick(Page->Image_Kisi_Resim, Qt::LeftButton);
        TTestWindow::Pump();
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows(Ayse), 0);

    chosen = jpeg;
    QTest::mouseClick(Page->Image_Kisi_Resim, Qt::LeftButton);
    TTestWindow::Pump();
    EXPECT_EQ(rows(Ayse), 1) << "stored before any save";
    // Two fixed sizes come out of the 400 x 300 photo, the large one five times the small one in
    // each direction: 5 x 170 = 850 and 5 x 200 = 1000.
    EXPECT_EQ(sizes(false, Ayse), std::pair(QSize(170, 200), QSize(850, 1000)));
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    // Goes to another person and back, so the picture shown next is the one read from the
    // database.
    Select(Ali);
    Select(Ayse);
    const QImage shown = Pixmap_Of(Page->Image_Kisi_Resim);
    EXPECT_EQ(shown.size(), QSize(170, 200));
    // JPEG loses some colour, so the blue of the middle pixel may be up to 12 away from the
    // painted 160.
    EXPECT_NEAR(QColor(shown.pixel(85, 100)).blue(), 160, 12);

    // the frame's menu deletes the picture; the empty one is shown again
    QTest::mouseClick(Page->Image_Kisi_Resim, Qt::RightButton);
    ASSERT_TRUE(Page->Popup_Person_Picture->isVisible());
    Page->MenuItem_Kisi_Resmini_Sil->trigger();
    // Triggering the action from code does not close the menu, so it is closed by hand before the
    // next clicks.
    Page->Popup_Person_Picture->close();
    TTestWindow::Pump();
    EXPECT_EQ(rows(Ayse), 0);
    EXPECT_EQ(Pixmap_Of(Page->Image_Kisi_Resim), Fitted(Page->Image_Empty_Person, Page->Image_Kisi_Resim));

    // the vehicle of the current row takes the vehicle picture
    Select(Servis);
    const int64_t car = Node(Servis)->Cars[0]->Code;
    EXPECT_EQ(Pixmap_Of(Page->Image_Arac_Resim), Fitted(Page->Image_Empty_Car, Page->Image_Arac_Resim));
    QTest::mouseClick(Page->Image_Arac_Resim, Qt::LeftButton);
    TTestWindow::Pump();
    // For vehicles the factor between the sizes is four: 4 x 235 = 940 and 4 x 134 = 536.
    EXPECT_EQ(sizes(true, car), std::pair(QSize(235, 134), QSize(940, 536)));
    TTestWindow::SavePng(Form.get(), "persons_details_vehicle_group");
    QTest::mouseClick(Page->Image_Arac_Resim, Qt::RightButton);
    ASSERT_TRUE(Page->Popup_Car_Picture->isVisible());
    Page->MenuItem_Arac_Resmini_Sil->trigger();
    Page->Popup_Car_Picture->close();
    TTestWindow::Pump();
    std::unique_ptr<TBitmap> small, big;
    EXPECT_FALSE(MainClass->Personeller().Load_Car_Pictures(car, small, big, false));
    EXPECT_EQ(Pixmap_Of(Page->Image_Arac_Resim), Fitted(Page->Image_Empty_Car, Page->Image_Arac_Resim));

    // without the right the frames take no clicks
    TUserInfo r;
    r.Set_All(true);
    // All rights but this one, so a refusal can only come from it.
    r.Personeller_Degisiklik = false;
    Login(r);
    // The page is already open, so the new rights have to be applied to it explicitly.
    Form->Apply_Rights();
    Select(Ayse);
    // The callback would still return the good photo, so a click that got through would show both
    // in the counter and as a new row.
    asked = 0;
    QTest::mouseClick(Page->Image_Kisi_Resim, Qt::LeftButton);
    TTestWindow::Pump();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rows(Ayse), 0);
}

// Pictures and vehicles held off by another writer past the wait are told once each, and
// the frame or the vehicle list goes on showing what is stored; once free, the same
// action (a picture is chosen again in two clicks) stores.
TEST_P(TFormPersonsDetailsTest, PictureAndVehicleStoresHeldOffAreToldAndShowWhatIsStored)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("foto.jpg");
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 160));
    ASSERT_TRUE(photo.save(jpeg, "JPG"));
    Open();
    // Returns the same good photo each time, so the only thing that can stop a store is the lock.
    Page->OPD = [&] { return jpeg; };
    const int64_t car = Node(Servis)->Cars[0]->Code;
    TTarnGrid* grid = Page->Grid_Araclar;

    auto picture = [](const QLabel* L) {
        const QImage i = Pixmap_Of(L);
        // The constructor copies the bytes, so the result stays valid after the image is gone. Two
        // frames compare as equal only when every pixel does.
        return QByteArray(reinterpret_cast<const char*>(i.constBits()), int(i.sizeInBytes()));
    };
    auto plates = [&] {
        QStringList l;
        for (int r = grid->FirstDataRow(); r < grid->RowCount(); ++r)
            l << grid->Cells(grid->FirstDataCol(), r);
        return l.join(',').toUtf8();
    };
    auto person_rows = [&] {
        return Scalar(QString("SELECT COUNT(*) FROM Person_Images WHERE Code_Persons = %1").arg(Ayse));
    };
    // Vehicle pictures lie in a column of the Cars row and not in a table of their own. LENGTH of
    // a NULL is NULL, so a vehicle without a picture is not counted.
    auto car_pictures = [&] {
        return Scalar(QString("SELECT COUNT(*) FROM Cars WHERE Code = %1 AND LENGTH(Resim) > 0").arg(car));
    };
    auto cars = [&] { return Scalar(QString("SELECT COUNT(*) FROM Cars WHERE Code_Persons = %1").arg(Servis)); };
    auto click_frame = [](QLabel* Frame) {
        QTest::mouseClick(Frame, Qt::LeftButton);
        TTestWindow::Pump();
    };
    // Act is run twice, first with the tables locked and then free. Stored must be Before after
    // the first run and After following the second. Shown gives the frame's pixels or the plates,
    // to tell whether the display changed.
    struct TCase
    {
        const char* What;
        int64_t Node;
        std::function<void()> Act;
        std::function<QByteArray()> Shown;
        std::function<int64_t()> Stored;
        int64_t Before, After;
        const char* Png;
    } const cases[] = {
        {"person picture chosen", Ayse, [&] { click_frame(Page->Image_Kisi_Resim); },
         [&] { return picture(Page->Image_Kisi_Resim); }, person_rows, 0, 1, "persons_picture_not_saved"},
        {"person picture deleted", Ayse, [&] { Page->MenuItem_Kisi_Resmini_Sil->trigger(); },
         [&] { return picture(Page->Image_Kisi_Resim); }, person_rows, 1, 0, nullptr},
        {"vehicle picture chosen", Servis, [&] { click_frame(Page->Image_Arac_Resim); },
         [&] { return picture(Page->Image_Arac_Resim); }, car_pictures, 0, 1, nullptr},
        {"vehicle picture deleted", Servis, [&] { Page->MenuItem_Arac_Resmini_Sil->trigger(); },
         [&] { return picture(Page->Image_Arac_Resim); }, car_pictures, 1, 0, nullptr},
        {"vehicle deleted", Servis, [&] { Click(Page->Btn_Delete_Car); }, plates, cars, 4, 3, "vehicle_not_deleted"},
    };
    TRecordingSink sink;
    // The order matters: each deletion removes the picture that the case before it stored, so the
    // counts go 0, 1, 0. The vehicle itself is deleted last, from 4 to 3.
    for (const TCase& c : cases) {
        Select(c.Node);
        ASSERT_EQ(c.Stored(), c.Before) << c.What;
        // Taken before the failed attempt, as the yardstick for both runs: equal after the first,
        // different after the second.
        const QByteArray shown = c.Shown();
        {
            // Covers the person pictures, the vehicles with their pictures, and the log table; it
            // ends with the block, so the second Act finds them free.
            const THeld_Write_Lock held(DB(), MainClass->Database(), {"Person_Images", "Cars", "Logs"});
            c.Act();
            TTestWindow::Pump();
        }
        if (c.Png)
            TTestWindow::SavePng(Form.get(), c.Png);
        ASSERT_EQ(sink.Messages.size(), 1u) << c.What;
        EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!") << c.What;
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı") << c.What;
        EXPECT_EQ(c.Stored(), c.Before) << c.What;
        EXPECT_TRUE(c.Shown() == shown) << c.What << ": what is stored stays shown";
        sink.Messages.clear();

        c.Act();
        TTestWindow::Pump();
        EXPECT_TRUE(sink.Messages.empty()) << c.What;
        EXPECT_EQ(c.Stored(), c.After) << c.What;
        EXPECT_FALSE(c.Shown() == shown) << c.What;
    }
}

TEST_P(TFormPersonsDetailsTest, FramePenFollowsTheMouse)
{
    Open();
    Select(Ayse);
    // The press and release below may count as a click on the frame; an empty file name keeps that
    // from storing a picture.
    Page->OPD = [] { return QString(); };
    QFrame* frame = Page->Shape_Kisi_Resim;
    auto pen = [&] { return std::pair{Page->Pen_Kisi_Resim.Color, Page->Pen_Kisi_Resim.Width}; };
    const QPoint at(3, 3);
    EXPECT_EQ(pen(), std::pair(TColor(0x808080), 1));
    // The enter event is built and sent by hand, with the same point in frame, window and screen
    // coordinates, so the test does not depend on where the real mouse stands.
    QEnterEvent enter(at, frame->mapTo(frame->window(), at), frame->mapToGlobal(at));
    QApplication::sendEvent(frame, &enter);
    EXPECT_EQ(pen(), std::pair(TColor(0xA4C1FF), 3));
    QTest::mousePress(frame, Qt::LeftButton, {}, at);
    EXPECT_EQ(pen(), std::pair(TColor(clRed), 5));
    // After the release the mouse is still over the frame, so the pen returns to the hover look
    // and not to the grey one.
    QTest::mouseRelease(frame, Qt::LeftButton, {}, at);
    EXPECT_EQ(pen(), std::pair(TColor(0xA4C1FF), 3));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(frame, &leave);
    EXPECT_EQ(pen(), std::pair(TColor(0x808080), 1));
    // the pen is what the frame shows
    QEnterEvent again(at, frame->mapTo(frame->window(), at), frame->mapToGlobal(at));
    QApplication::sendEvent(frame, &again);
    // TColor keeps blue in its highest byte, so 0xA4C1FF is red FF, green C1, blue A4. The pixel
    // at (1, 1) lies inside the pen, which is 3 wide.
    EXPECT_EQ(TTestWindow::Grab(frame).pixelColor(1, 1), QColor(0xFF, 0xC1, 0xA4));
}

TEST_P(TFormPersonsDetailsTest, VehiclesAreListedAddedUpToFiveAndDeleted)
{
    Open();
    // the dialog as it would work: a new vehicle is stored and appended
    std::vector<TAracBilgisi*> opened;
    // Replaces the vehicle dialog. A null Car means a new vehicle, which is added to the group and
    // stored; otherwise the given one gets a colour and is updated. The pointers are kept so the
    // test can see which vehicle was opened.
    Page->Car_Dialog = [&](TPersonel* Group, TAracBilgisi* Car) {
        opened.push_back(Car);
        if (!Car) {
            auto* c = Group->Cars.Add();
            c->Code_Persons = Group->Code;
            c->Plaka_No = "06 YNI 5";
            c->Yakit_Turu = 255; // no fuel chosen
            EXPECT_TRUE(MainClass->Personeller().Insert_Car(c));
        } else {
            Car->Renk = "Mavi";
            EXPECT_TRUE(MainClass->Personeller().Update_Car(Car));
        }
        return true;
    };
    Select(Servis);
    TTarnGrid* g = Page->Grid_Araclar;
    const int first = g->FirstDataRow();
    ASSERT_TRUE(Page->Panel_Middle_Body->isVisible());
    EXPECT_EQ(Page->Card_Panel->currentWidget(), Page->Card_Cars);
    EXPECT_EQ(g->RowCount() - first, 4);
    EXPECT_EQ(Row(g, first),
              QStringList({"34 SRV 1", QString::number(Card_Car), "Ali Veli", "", "", "", "Benzin", ""}));
    // Capacity 0 shows as an empty cell in the first row; the second vehicle has capacity 1 and
    // shows it.
    EXPECT_EQ(Row(g, first + 1)[3], "1");
    // every caption, set in by its margin, ends within its column; a 10-digit card shows whole
    const QFontMetrics top(g->GridCaptions().RowCaptions().Font().ToQFont());
    for (int c = g->FirstDataCol(); c < g->ColCount(); ++c) {
        const QString title = g->GridCaptions().RowCaptions().Captions().value(c);
        EXPECT_LE(top.horizontalAdvance(title) + g->GridCaptions().RowCaptions().Margins().Left(), g->ColWidths(c))
            << title.toStdString();
    }
    EXPECT_EQ(g->Shown_Text(g->FirstDataCol() + 1, first).toStdString(), QString::number(Card_Car).toStdString());

    // fuel texts, and an empty cell for anything outside them
    const std::pair<int, QString> fuels[] = {{0, ""},      {1, "Benzin"}, {2, "Motorin"},  {3, "LPG"},  {4, "Bio"},
                                             {5, "Hibrit"}, {6, "Elektrik"}, {7, ""}, {255, ""}};
    TAracBilgisi* car0 = Node(Servis)->Cars[0];
    for (const auto& [fuel, text] : fuels) {
        // Changed in memory only; selecting the group again fills the grid from the live vehicles.
        car0->Yakit_Turu = uint8_t(fuel);
        Select(Servis);
        EXPECT_EQ(g->Cells(g->FirstDataCol() + 6, first), text) << fuel;
    }

    TRecordingSink sink;
    Click(Page->Btn_Add_Car);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], nullptr);
    EXPECT_EQ(g->RowCount() - first, 5);
    EXPECT_EQ(g->Cells(g->FirstDataCol(), first + 4), "06 YNI 5");
    EXPECT_EQ(g->Cells(g->FirstDataCol() + 6, first + 4), "");
    Click(Page->Btn_Add_Car);
    // The limit is checked before the dialog is opened, so the callback is not reached and only
    // the message appears.
    EXPECT_EQ(opened.size(), 1u) << "a sixth is refused";
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Bir araç grubunda en fazla 5 araç bulunabilir!");
    EXPECT_EQ(sink.Messages[0].Caption, "");
    EXPECT_EQ(sink.Messages[0].Style, MB_ICONWARNING);

    // double click and Enter open the row's vehicle, which stays current
    for (bool enter : {false, true}) {
        // The current cell goes to the third vehicle before each round. Together with the one
        // added above, the double click makes two dialog calls and Enter makes three.
        g->SetColRow(g->FirstDataCol(), first + 2);
        if (enter) {
            ASSERT_TRUE(TTestWindow::Focus(g));
            QTest::keyClick(g, Qt::Key_Return);
        } else {
            const QRect cell = g->CellRect(g->FirstDataCol(), first + 2);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        }
        TTestWindow::Pump();
        ASSERT_EQ(opened.size(), enter ? 3u : 2u);
        EXPECT_EQ(opened.back(), Node(Servis)->Cars[2]);
        // The list is filled again after the dialog, and that must not move the current row.
        EXPECT_EQ(g->Row(), first + 2);
        EXPECT_EQ(g->Cells(g->FirstDataCol() + 5, first + 2), "Mavi");
    }

    // delete takes the current row's vehicle at once
    g->SetColRow(g->FirstDataCol(), first + 1);
    // Kept before the click, because the vehicle object goes with the deletion.
    const int64_t gone = Node(Servis)->Cars[1]->Code;
    Click(Page->Btn_Delete_Car);
    EXPECT_EQ(sink.Messages.size(), 1u) << "no question";
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Cars WHERE Code = %1").arg(gone)), 0);
    // Five vehicles less one. The third moves up into the emptied row, so the same row now shows
    // "34 SRV 3".
    EXPECT_EQ(Node(Servis)->Cars.Count(), 4);
    EXPECT_EQ(g->RowCount() - first, 4);
    EXPECT_EQ(g->Cells(g->FirstDataCol(), first + 1), "34 SRV 3");
}

// The real vehicle dialog, opened as the operator does: the row shows what was stored.
TEST_P(TFormPersonsDetailsTest, VehicleDialogTamamShowsTheStoredVehicleInItsRow)
{
    Open();
    Select(Servis);
    TTarnGrid* g = Page->Grid_Araclar;
    const int row = g->FirstDataRow() + 1;
    const int c = g->FirstDataCol();
    // The same object has to stay behind the row through both rounds; the check on RowObjectAs at
    // the end holds the grid to it.
    TAracBilgisi* car = Node(Servis)->Cars[1];
    enum TOpen { Double_Click, Enter };
    for (TOpen how : {Double_Click, Enter}) {
        SCOPED_TRACE(how == Enter ? "Enter" : "double click");
        // A different plate in each round, so a row left over from the first one would be noticed
        // in the second.
        const QString plate = how == Enter ? "35 YEN 2" : "06 YEN 1";
        // The first function opens the dialog from the grid, the second works in it once it is up,
        // and the result is the dialog's own. An assertion failing inside either one leaves only
        // that function.
        const int result = DriveModal<TFormCar>(
            [&] {
                if (how == Enter) {
                    g->SetColRow(c, row);
                    Form->activateWindow();
                    // A key reaches the grid only in an active window, so the test waits for that
                    // before setting the focus.
                    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
                    ASSERT_TRUE(TTestWindow::Focus(g));
                    QTest::keyClick(g, Qt::Key_Return);
                } else {
                    // the row clicked first, then its vehicle opened
                    Click_Cell(g, c, row);
                    Double_Click_Cell(g, c, row);
                }
            },
            [&](TFormCar& F) {
                ASSERT_EQ(F.Edit_Plaka_No->text(), car->Plaka_No);
                ASSERT_TRUE(TTestWindow::Focus(F.Edit_Plaka_No));
                F.Edit_Plaka_No->selectAll();
                QTest::keyClick(F.Edit_Plaka_No, Qt::Key_Delete);
                // Typed in small letters and expected in capitals: "06 yen 1" has to be stored and
                // shown as "06 YEN 1".
                Type(F.Edit_Plaka_No, plate.toLower());
                Click(F.Btn_Ok);
            });
        TTestWindow::Pump();
        EXPECT_EQ(result, int(QDialog::Accepted));
        // The new plate must agree in the database, in the vehicle object and in the grid cell.
        EXPECT_EQ(Text(QString("SELECT Plaka_No FROM Cars WHERE Code = %1").arg(car->Code)), plate);
        EXPECT_EQ(car->Plaka_No, plate);
        EXPECT_EQ(g->Row(), row);
        EXPECT_EQ(g->Cells(c, row), plate);
        EXPECT_EQ(g->RowObjectAs<TAracBilgisi>(row), car);
        TTestWindow::SavePng(Form.get(), how == Enter ? "persons_vehicle_enter" : "persons_vehicle_dblclick");
    }
}

TEST_P(TFormPersonsDetailsTest, PassagesOfThePersonBetweenTheTwoDates)
{
    using ReportSeed::Indeks;
    // Four passages of Ali and one of Ayşe. The last argument of Indeks moves the day: the passage
    // with 1 is still within the dates set below, the one with -2 lies before them.
    ReportSeed::InsertLogs(DB(), {
                                     {Ali, 11, "Ana Giriş", "Bina", "Ali Veli", "", "", 2, Card_A, 1, 0, Indeks(8, 0, 0)},
                                     {Ali, 12, "Otopark", "Dış", "Ali Veli", "", "", 2, Card_A, 2, 0, Indeks(17, 30, 0)},
                                     {Ali, 13, "Arşiv", "Bina", "Ali Veli", "", "", 2, Card_A, 1, 0, Indeks(9, 0, 0, 1)},
                                     {Ali, 13, "Arşiv", "Bina", "Ali Veli", "", "", 2, Card_A, 1, 0, Indeks(9, 0, 0, -2)},
                                     {Ayse, 11, "Ana Giriş", "Bina", "Ayşe Kaya", "", "", 2, Card_B, 1, 0, Indeks(8, 5, 0)},
                                 });
    Open();
    Page->Edit_Begin_Time->SetDateTime(ReportSeed::Day());
    Page->Edit_End_Time->SetDateTime(tarnZaman::EncodeDateTime(2024, 3, 6, 23, 59, 59, 999));
    Select(Ali);
    TTarnGrid* g = Page->Grid_Log_List;
    // Two rows are what an empty list has: the title row and one blank row.
    EXPECT_EQ(g->RowCount(), 2) << "not listed while the door tab is shown";
    Page->PageControl_Personel->setCurrentWidget(Page->TabSheet_Gecis_Hareketleri);
    Click(Page->Btn_Raporla);
    QStringList doors;
    for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
        doors << g->Cells(1, r);
    // Latest first: 9:00 on the following day, then 17:30, then 8:00. The passage with -2 is left
    // out by the dates and Ayşe's by the person.
    EXPECT_EQ(doors, QStringList({"Arşiv", "Otopark", "Ana Giriş"}));
    EXPECT_EQ(g->Cells(4, g->FirstDataRow()), QString::number(Card_A));

    // showing another node lists its passages at once while the tab is shown
    Select(Ayse);
    // No click on the report button here: with the passages tab in front, showing the node fills
    // the list.
    EXPECT_EQ(g->RowCount() - g->FirstDataRow(), 1);
    EXPECT_EQ(g->Cells(1, g->FirstDataRow()), "Ana Giriş");

    // a date before 2000 becomes 1 Jan 2000 when the box is left
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_Begin_Time->Edit()));
    // The date is corrected when the box loses the focus, so the box gets the focus first, then
    // the early date, and the move to the other box brings the change to 1 January 2000.
    Page->Edit_Begin_Time->SetDate(tarnZaman::EncodeDateTime(1999, 12, 31));
    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_End_Time->Edit()));
    EXPECT_EQ(Page->Edit_Begin_Time->Date(), tarnZaman::EncodeDateTime(2000, 1, 1));
}

// An operator sees the person's passages at that operator's doors only, as in the reports.
TEST_P(TFormPersonsDetailsTest, PassagesOnlyAtTheOperatorsDoors)
{
    using ReportSeed::Indeks;
    ReportSeed::InsertLogs(DB(), {
                                     {Ali, 11, "Ana Kapı", "Bina", "Ali Veli", "", "", 2, Card_A, 1, 0, Indeks(8, 0, 0)},
                                     {Ali, 12, "Arka Kapı", "Bina", "Ali Veli", "", "", 2, Card_A, 2, 0, Indeks(17, 30, 0)},
                                     {Ali, 11, "Ana Kapı", "Bina", "Ali Veli", "", "", 2, Card_A, 2, 0, Indeks(18, 0, 0)},
                                 });
    TUserInfo rights;
    rights.Set_All(true);
    // Limits the operator to door 11. The login comes before the page is opened, and two of the
    // three passages seeded above are at that door.
    rights.Doors.Door_Codes = "11";
    Login(rights);
    Open();
    Page->Edit_Begin_Time->SetDateTime(ReportSeed::Day());
    Page->Edit_End_Time->SetDateTime(tarnZaman::EncodeDateTime(2024, 3, 6, 23, 59, 59, 999));
    Page->PageControl_Personel->setCurrentWidget(Page->TabSheet_Gecis_Hareketleri);
    Select(Ali);
    TTarnGrid* g = Page->Grid_Log_List;
    const auto doors = [g] {
        QStringList l;
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
            l << g->Cells(1, r);
        return l;
    };
    Click(Page->Btn_Raporla);
    EXPECT_EQ(doors(), QStringList({"Ana Kapı", "Ana Kapı"}));
    TTestWindow::SavePng(&Main(), "persons_passages_limited_operator");

    // An empty list of doors means none and not all: the report comes back as a single blank row.
    MainClass->Operator().UserInfo().Doors.Door_Codes.clear();
    Click(Page->Btn_Raporla);
    EXPECT_EQ(doors(), QStringList({""})) << "no door, no passage";

    // The same rights, still limited to door 11, but logged in as administrator: the limit no
    // longer counts, and the passage at door 12 appears between the two others.
    Login(rights, true);
    Click(Page->Btn_Raporla);
    EXPECT_EQ(doors(), QStringList({"Ana Kapı", "Arka Kapı", "Ana Kapı"})) << "the administrator sees every door";
}

TEST_P(TFormPersonsDetailsTest, SpecialGroupButtonReloadsTheRowsAndShowsTheNodeAgain)
{
    Open();
    Select(Ali);
    std::vector<int> asked;
    // Replaces the dialog for special groups. It stores a new group of the asked kind and renames
    // that title, then reports acceptance for kind 0 only, so one callback serves both the
    // cancelled and the accepted case.
    Page->Special_Group_Dialog = [&](int N) {
        asked.push_back(N);
        TDepartmanlar& groups = MainClass->Departmanlar();
        TDepartmanlar::TOzelGrup* g = groups.Gruplar.Add();
        g->Grup_Adi = "Kalite";
        g->Grup_Turu = uint8_t(N);
        EXPECT_TRUE(groups.Save_Ozel_Grup(*g));
        groups.Basliklar[size_t(N)] = "Birim";
        return N == 0;
    };
    // An edit left unsaved on purpose: the group button must store it before the node is shown
    // again.
    Retype(Page->Edit_Tel2, "444");
    Click(Page->Btn_Ozel_Grup[2]);
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_FALSE(Page->Titles_Changed) << "a cancelled dialog changes no title";
    EXPECT_EQ(Page->Label_Ozel_Grup[2]->text(), "Birim");
    // "Kalite" is the only group of this kind and stands at index 1, after the row at index 0. It
    // is listed although the dialog was cancelled, since the groups are loaded again either way.
    EXPECT_EQ(Page->Combo_Ozel_Grup[2]->findText("Kalite"), 1);
    EXPECT_EQ(Stored(Ali)->Telefon2, "444") << "the changed node is saved";
    EXPECT_FALSE(Page->Btn_Save_Person->isEnabled());
    EXPECT_EQ(Page->Combo_Ozel_Grup[0]->currentText(), "Muhasebe") << "and shown again";
    Click(Page->Btn_Ozel_Grup[0]);
    EXPECT_TRUE(Page->Titles_Changed);
}

TEST_P(TFormPersonsDetailsTest, WithoutTheRightTheEditingControlsAreHiddenOrDisabled)
{
    TUserInfo r;
    r.Set_All(true);
    r.Personeller_Degisiklik = false;
    Login(r);
    Open();
    // The rights are applied once the page exists, so its controls can be hidden or disabled.
    Form->Apply_Rights();
    Select(Servis);
    // The casts give all entries one type, which a braced list in a range loop needs.
    for (QWidget* w : {static_cast<QWidget*>(Page->Btn_Ozel_Grup[0]), static_cast<QWidget*>(Page->Btn_Add_Car),
                       static_cast<QWidget*>(Page->Btn_Delete_Car), static_cast<QWidget*>(Page->Btn_Kapilari_Esitle)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(Page->Combo_Ozel_Grup[3]), static_cast<QWidget*>(Page->Edit_Ad),
                       static_cast<QWidget*>(Page->Edit_Kart_No2), static_cast<QWidget*>(Page->Combo_Gecis_Grubu)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    int opened = 0;
    // Would count each opening, so a double click that got through to the dialog would show in the
    // number.
    Page->Car_Dialog = [&](TPersonel*, TAracBilgisi*) { return ++opened > 0; };
    const QRect cell = Page->Grid_Araclar->CellRect(Page->Grid_Araclar->FirstDataCol(), 1);
    QTest::mouseDClick(Page->Grid_Araclar->viewport(), Qt::LeftButton, {}, cell.center());
    TTestWindow::Pump();
    EXPECT_EQ(opened, 0);
}

PORTAVO_DB_TEST_SUITE(TFormPersonsDetailsTest);
