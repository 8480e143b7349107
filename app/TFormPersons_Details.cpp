// The persons page's details of a person or vehicle group: cards, special groups, pictures,
// vehicles, passages, and saving with the card check.

#include "app/TFormPersons.h"

#include "app/TPageParts.h"
#include "app/TSpecialGroupCombos.h"
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TOpenDialog.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TDefaultDateTime.h"
#include "core/TGraphic.h"
#include "core/TStringList.h"
#include "core/tarnEkran.h"
#include "core/tarnGoruntu.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TDepartmanlar.h"
#include "model/TLogs.h"
#include "model/TMainClass.h"
#include "platform/TKeyAdapter.h"
#include "sync/TFormDBMonitoring.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

using TPersonel = TPersoneller::TPersonel;
using TAracBilgisi = TPersoneller::TAracBilgisi;

// The pens of a picture frame by what the mouse does over it.
const TPen Pen_Hover{0xA4C1FF, psSolid, 3};
// The width tells the state as well as the colour: 1 idle, 3 under the mouse, 5 while a button is
// down. The paint handler insets its rectangle by half the width, so a thicker pen grows inwards
// and is not cut off at the edge.
const TPen Pen_Idle{clGray, psSolid, 1};
const TPen Pen_Down{clRed, psSolid, 5};

// Sizes of a chosen picture: shown, and the large copy stored beside it.
constexpr QSize Person_Shown(170, 200), Person_Large(850, 1000);
// Each large size has the proportions of its shown size: 170 x 200 times 5 is 850 x 1000, and 235
// x 134 times 4 is 940 x 536. Change a pair together, or the two copies differ in shape.
constexpr QSize Car_Shown(235, 134), Car_Large(940, 536);

// Events of a few controls, handed to one function.
class TFilter : public QObject
{
public:
    // Owner becomes the QObject parent and deletes the filter with itself, so the callers keep no
    // pointer to it. What the handler captures must live as long as Owner.
    TFilter(QObject* Owner, std::function<bool(QObject*, QEvent*)> Handler)
        : QObject(Owner), FHandler(std::move(Handler))
    {
    }
    // The handler's answer is passed to Qt as it is: true keeps the event from the watched
    // control, false lets the control handle it too.
    bool eventFilter(QObject* Watched, QEvent* Event) override { return FHandler(Watched, Event); }

private:
    std::function<bool(QObject*, QEvent*)> FHandler;
};

// A text box's own limit, or the length of the text it holds when that is longer: a text
// stored longer is shown whole and kept unless the operator shortens it.
void Fit_Limit(QLineEdit* Box, int Limit, const QString& Text)
{
    // With a limit of 30, a stored text of 42 characters gives 42; shortened to 35 it gives 35,
    // and at 30 or less the limit is 30 again. The limit never falls below the text's length, so
    // setMaxLength cuts nothing off.
    Box->setMaxLength(std::max(Limit, int(Text.size())));
}

// The text in the box, shown whole.
void Show_Text(QLineEdit* Box, int Limit, const QString& Text)
{
    // The limit comes first: setText cuts a text to the maximum length in force, which may still
    // be the one fitted to the previous person.
    Fit_Limit(Box, Limit, Text);
    Box->setText(Text);
}

void Show_Picture(QLabel* Label, const QImage& Image)
{
    // Scaled to the label's size at this moment with the proportions kept, so a picture of another
    // shape leaves part of the label free.
    Label->setPixmap(QPixmap::fromImage(Image.scaled(Label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString Fuel_Text(uint8_t Fuel)
{
    static const char* const texts[] = {"Benzin", "Motorin", "LPG", "Bio", "Hibrit", "Elektrik"};
    // Codes count from 1, the table from 0: code 3 reads texts[2], "LPG". Code 0 and codes above 6
    // give an empty text, so a new fuel needs both a table entry and a higher bound here.
    return Fuel >= 1 && Fuel <= 6 ? QString::fromUtf8(texts[Fuel - 1]) : QString();
}

// A write of the page; a database error counts as not stored.
bool Stored(const std::function<bool()>& Write)
{
    // Only exceptions derived from std::exception become false; others pass through. Callers
    // therefore need no handler of their own and have one failure path for a refused write and a
    // thrown error.
    try {
        return Write();
    } catch (const std::exception&) {
        return false;
    }
}

// The card check, then the row. A card warning does not stop the save; Warned, when
// given, tells that one was shown.
bool Store(TMainClass& Main, QWidget* Owner, TPersonel* P, bool* Warned = nullptr)
{
    // The card check runs inside Stored as well, so an exception thrown by it counts as a failed
    // save and the row is not written. Warned stands last in the condition: the check runs for
    // each person, whether or not the caller wants to know of a warning. Vehicle groups skip it.
    return Stored([&] {
        if (P->Group_Type == TPersoneller::gtPerson && TFormPersons::Kart_Kontrol(Main, Owner, P, nullptr) && Warned)
            *Warned = true;
        return Main.Personeller().Save_Person(P, true);
    });
}

} // namespace

// Connects controls that must already exist, as their pointers are used at once. Edits run through
// Persons_Change into the selected node's object; saving later reads that object and not the
// controls.
void TFormPersons::Build_Details()
{
    Image_Empty_Person = TFormDBMonitoring::Empty_Person_Image(false);
    Image_Empty_Car = TFormDBMonitoring::Empty_Person_Image(true);
    Pen_Kisi_Resim = Pen_Idle;
    Pen_Arac_Resim = Pen_Idle;
    // A replaceable function: Choose_Picture calls whatever is set here and takes an empty name as
    // a cancelled choice.
    OPD = [this] {
        TOpenDialog d(this);
        d.Filter = QStringLiteral("Resim Dosyaları (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|"
                                  "JPEG Dosyaları (*.jpg;*.jpeg)|*.jpg;*.jpeg");
        return d.Execute(this) ? d.FileName : QString();
    };

    connect(Btn_Save_Person, &QToolButton::clicked, this, [this] { Btn_Save_PersonClick(); });

    // every edit of the person card marks the node
    for (QLineEdit* e : {Edit_Ad, Edit_Soyad, Edit_Tel1, Edit_Tel2, Edit_EPosta, Edit_Sifre})
        connect(e, &QLineEdit::textChanged, this, [this] { Persons_Change(); });
    // a longer text shown whole takes no more than it holds, and its own limit again once
    // shortened to it
    for (auto [e, limit] : {std::pair{Edit_Ad, Name_Length}, std::pair{Edit_Soyad, Name_Length},
                            std::pair{Edit_Tel1, Phone_Length}, std::pair{Edit_Tel2, Phone_Length},
                            std::pair{Edit_EPosta, Mail_Length}})
        connect(e, &QLineEdit::textEdited, e,
                [box = e, max = limit](const QString& Text) { Fit_Limit(box, max, Text); });
    for (TNumberEdit* e : {Edit_Kart_No, Edit_Kart_No2})
        e->OnChange = [this](QObject*) { Persons_Change(); };
    // clicked and not toggled: setChecked, used when a card is filled, does not emit clicked, so
    // this comes from the operator alone.
    connect(Check_Yasakla, &QCheckBox::clicked, this, [this] { Persons_Change(); });
    for (int i = 0; i < 4; ++i) {
        Combo_Ozel_Grup[i]->OnSelect = [this](QObject*) { Persons_Change(); };
        connect(Btn_Ozel_Grup[i], &QToolButton::clicked, this, [this, i] { Btn_Ozel_GrupClick(i); });
    }

    // picture frames: the pen drawn by the page, following the mouse
    for (QFrame* f : {Shape_Kisi_Resim, Shape_Arac_Resim})
        f->setFrameShape(QFrame::NoFrame);
    // One filter serves both frames, and Watched tells which one the event is for. Paint, enter
    // and leave return false and reach the frame as well; a press or release that is handled here
    // ends here.
    auto* frames = new TFilter(this, [this](QObject* Watched, QEvent* Event) {
        const bool car = Watched == Shape_Arac_Resim;
        auto* frame = static_cast<QFrame*>(Watched);
        // A reference to the page's member, so that set changes the pen the next paint event
        // reads.
        TPen& pen = car ? Pen_Arac_Resim : Pen_Kisi_Resim;
        auto set = [&](const TPen& P) {
            pen = P;
            frame->update();
        };
        switch (Event->type()) {
        case QEvent::Paint: {
            // psClear draws no border at all; Choose_Picture uses it while the file dialog is
            // open.
            if (pen.Style == psClear)
                return false;
            QPainter p(frame);
            QPen qpen(ColorToQColor(pen.Color), pen.Width);
            // Mitred joins keep the corners of the thick pens square.
            qpen.setJoinStyle(Qt::MiterJoin);
            p.setPen(qpen);
            // A pen draws centred on its line, half of it on each side. With width 5 the rectangle
            // is moved in by 2.5 on each edge, so the whole line lies within the frame.
            const qreal half = pen.Width / 2.0;
            p.drawRect(QRectF(frame->rect()).adjusted(half, half, -half, -half));
            return false;
        }
        case QEvent::Enter:
            if (Picture_Mouse)
                set(Pen_Hover);
            return false;
        case QEvent::Leave:
            if (Picture_Mouse)
                set(Pen_Idle);
            return false;
        case QEvent::MouseButtonPress:
            if (!Picture_Mouse)
                return false;
            set(Pen_Down);
            // Accepting the event and returning true together keep the press from the frame's own
            // handling and from its parent.
            Event->accept();
            return true;
        case QEvent::MouseButtonRelease: {
            // The right is asked for again at the release, since the actions start here and
            // Picture_Mouse only holds what Apply_Edit_Rights last set.
            if (!Picture_Mouse || !Edit_Right())
                return false;
            auto* m = static_cast<QMouseEvent*>(Event);
            if (m->button() == Qt::LeftButton) {
                set(Pen_Hover);
                // The hover pen is set before this call because Choose_Picture puts back the pen
                // it finds; in the other order the frame would keep the pressed pen after the
                // dialog.
                Choose_Picture(car);
            } else if (m->button() == Qt::RightButton) {
                (car ? Popup_Car_Picture : Popup_Person_Picture)->popup(m->globalPosition().toPoint());
            }
            Event->accept();
            return true;
        }
        default: return false;
        }
    });
    Shape_Kisi_Resim->installEventFilter(frames);
    Shape_Arac_Resim->installEventFilter(frames);
    connect(MenuItem_Kisi_Resmini_Sil, &QAction::triggered, this, [this] { MenuItem_Kisi_Resmini_SilClick(); });
    connect(MenuItem_Arac_Resmini_Sil, &QAction::triggered, this, [this] { MenuItem_Arac_Resmini_SilClick(); });

    // vehicles
    connect(Btn_Add_Car, &QToolButton::clicked, this, [this] { Btn_Add_CarClick(); });
    connect(Btn_Delete_Car, &QToolButton::clicked, this, [this] { Btn_Delete_CarClick(); });
    Grid_Araclar->OnDblClick = [this](QObject*) { Grid_AraclarDblClick(); };
    // The row comes from the event and is handed on as it is; Show_Car_Picture checks its range
    // and whether it holds a vehicle.
    Grid_Araclar->OnGridSelectRow = [this](QObject*, int, int Row) { Show_Car_Picture(Row); };
    // Enter opens the vehicle before the grid takes it as a move
    Grid_Araclar->installEventFilter(new TFilter(this, [this](QObject*, QEvent* Event) {
        if (Event->type() != QEvent::KeyPress)
            return false;
        // Qt has two codes for this key: Key_Return on the main keyboard and Key_Enter on the
        // number pad.
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        Grid_AraclarDblClick();
        // True keeps the key from the grid, which would otherwise move its current cell after the
        // dialog.
        return true;
    }));

    // passages
    connect(Btn_Raporla, &QToolButton::clicked, this, [this] { Btn_RaporlaClick(); });
    // The handler captures the pointer by value, as the loop variable is gone by the time a date
    // box is left.
    for (TEditDate* d : {Edit_Begin_Time, Edit_End_Time})
        d->OnExit = [d](QObject*) { d->Raise_To(TDefaultDateTime::MinDate()); };
    // the door grid keeps its captions whole by itself
    TPageParts::Keep_Captions_Whole(Grid_Log_List);
}

// ---------------------------------------------------------------- showing a node

void TFormPersons::Show_Node(TTreeNode* Node)
{
    // no selection event and no edit marks while the controls are filled
    struct TQuiet
    {
        TFormPersons& Page;
        TTarnTreeView::TTarnTreeViewSelectedEvent Handler;
        // Takes the handler out of the tree and leaves it empty, so a selection change during the
        // filling calls nothing. The handler is kept here, as it is the only copy this method has
        // to put back.
        explicit TQuiet(TFormPersons& P) : Page(P), Handler(std::exchange(P.Tree_Persons->OnSelected, nullptr))
        {
            Page.Loading = true;
        }
        // Runs on each way out of Show_Node, an exception included; otherwise the tree would stay
        // without its selection handler and Persons_Change would ignore later edits.
        ~TQuiet()
        {
            Page.Loading = false;
            Page.Tree_Persons->OnSelected = std::move(Handler);
        }
    } quiet(*this);

    TPersonel* p = Person_Of(Node);
    if (p)
        TPersoneller::Set_Person_Node_Image(Node, p);
    // Organisations and folders are neither of the two, and without a node p is null: in these
    // cases the details area is hidden and no card is filled.
    const bool person = p && p->Group_Type == TPersoneller::gtPerson;
    const bool cars = p && p->Group_Type == TPersoneller::gtVehicleGroup;
    // Painting is held back until the card is filled, so the operator does not see the previous
    // node's values mixed with the new ones.
    Panel_Middle_Body->setUpdatesEnabled(false);
    Panel_Middle_Body->setVisible(person || cars);
    if (person) {
        Card_Panel->setCurrentWidget(Card_Person);
        Show_Person_Card(p);
    } else if (cars) {
        Card_Panel->setCurrentWidget(Card_Cars);
        Show_Car_Card(p);
    }
    Panel_Middle_Body->setUpdatesEnabled(true);
    // Called without a person too: the passages grid is then emptied and keeps no rows of the
    // previous node.
    Load_Person_Logs(Node);
    Tree_Persons->viewport()->update();
}

void TFormPersons::Show_Special_Groups(TPersoneller::TPersonel* Node) { TSpecialGroupCombos::Show(Combo_Ozel_Grup, Node); }

// Loading must be set by the caller, as Show_Node does. Each setText that changes a box emits
// textChanged; without the flag, filling Edit_Ad would run Persons_Change and write the previous
// person's surname, still in its box, into this node.
void TFormPersons::Show_Person_Card(TPersoneller::TPersonel* Node)
{
    Show_Text(Edit_Ad, Name_Length, Node->Ad);
    Show_Text(Edit_Soyad, Name_Length, Node->Soyad);
    Show_Text(Edit_EPosta, Mail_Length, Node->EPosta);
    Show_Text(Edit_Tel1, Phone_Length, Node->Telefon1);
    Show_Text(Edit_Tel2, Phone_Length, Node->Telefon2);
    Edit_Sifre->setText(tarnMath::Str_Int(Node->Sifre, QString()));
    Edit_Kart_No->SetValue(Node->Kart_No1);
    Edit_Kart_No2->SetValue(Node->Kart_No2);
    Check_Yasakla->setChecked(Node->Yasakla != 0);

    // a person without a first card passes nowhere
    const bool no_card = Node->Kart_No1 <= 0;
    // Colour and weight are set in both cases and not only for a missing card, since the label is
    // shared and would otherwise keep the mark of the person shown before.
    QPalette pal = Label_Kart_Id1->palette();
    pal.setColor(QPalette::WindowText, ColorToQColor(no_card ? clRed : clWindowText));
    Label_Kart_Id1->setPalette(pal);
    QFont f = Label_Kart_Id1->font();
    f.setBold(no_card);
    Label_Kart_Id1->setFont(f);

    Show_Special_Groups(Node);
    Show_Access_Group(Node);

    std::unique_ptr<TBitmap> small, big;
    const bool pictured = FMain.Personeller().Load_Person_Pictures(Node->Code, small, big, false);
    // The empty picture stands in when nothing was loaded, when there is no small copy, or when
    // that copy has no content.
    Show_Picture(Image_Kisi_Resim, pictured && small && !small->Empty() ? small->Image() : Image_Empty_Person);
    Image_Kisi_Resim->repaint();
    // Waiting events are handled here, still inside Show_Node: Loading is set and the tree's
    // selection handler is detached until this returns.
    QCoreApplication::processEvents();
}

void TFormPersons::Show_Car_Card(TPersoneller::TPersonel* Node)
{
    Show_Special_Groups(Node);
    Show_Access_Group(Node);

    TTarnGrid* g = Grid_Araclar;
    // Each BeginUpdate needs its EndUpdate below, so do not leave the loop early by a return.
    g->BeginUpdate(false);
    g->FastClear();
    const int c = g->FirstDataCol();
    // Shows at most Max_Cars vehicles, the same bound at which Btn_Add_CarClick refuses another
    // one.
    for (int i = 0; i < std::min(Node->Cars.Count(), TPersoneller::Max_Cars); ++i) {
        TAracBilgisi* car = Node->Cars[i];
        // The row carries the vehicle's pointer, and the picture, edit and delete handlers fetch
        // it from there. When a vehicle leaves the list, the grid must be filled again before its
        // rows are read.
        const int row = g->AddRow(car, true);
        g->Set_Cell(c, row, car->Plaka_No);
        g->Set_Cell(c + 1, row, tarnMath::Str_Int(car->Kart_No, QString()));
        g->Set_Cell(c + 2, row, car->Kisi_Adi);
        g->Set_Cell(c + 3, row, tarnMath::Str_Int(car->Kapasite, QString()));
        g->Set_Cell(c + 4, row, car->Marka_Model);
        g->Set_Cell(c + 5, row, car->Renk);
        g->Set_Cell(c + 6, row, Fuel_Text(car->Yakit_Turu));
        g->Set_Cell(c + 7, row, car->Aciklama);
    }
    g->EndUpdate(false);
    // Shows the first vehicle's picture at once; a group without vehicles gets the empty picture,
    // as no vehicle is found in that row.
    Show_Car_Picture(g->FirstDataRow());
}

void TFormPersons::Show_Car_Picture(int Row)
{
    const TPersonel* p = Person_Of(Tree_Persons->Selected());
    // Header rows and rows past the end are ruled out before the row object is read; a row without
    // a vehicle gives null. Both end in the empty picture.
    const TAracBilgisi* car = Row >= Grid_Araclar->FirstDataRow() && Row < Grid_Araclar->RowCount()
                                  ? Grid_Araclar->RowObjectAs<TAracBilgisi>(Row)
                                  : nullptr;
    std::unique_ptr<TBitmap> small, big;
    // The database is asked last, only when the selected node is a vehicle group and the row has a
    // vehicle.
    const bool pictured = p && p->Group_Type == TPersoneller::gtVehicleGroup && car &&
                          FMain.Personeller().Load_Car_Pictures(car->Code, small, big, false);
    Show_Picture(Image_Arac_Resim, pictured && small && !small->Empty() ? small->Image() : Image_Empty_Car);
}

// ---------------------------------------------------------------- edits and saving

void TFormPersons::Persons_Change()
{
    // While a card is being filled the controls hold values of two nodes, so nothing may be copied
    // from them.
    if (Loading)
        return;
    TTreeNode* t = Tree_Persons->Selected();
    if (!t)
        return;
    // The enabled button is itself the mark of an unsaved change: Save_If_Changed and
    // Form_Ayrilabilir test it, and a successful save turns it off.
    Btn_Save_Person->setEnabled(true);
    Persons_Changed = true;
    TPersonel* p = Person_Of(t);
    if (!p)
        return;
    if (p->Group_Type == TPersoneller::gtPerson) {
        p->Ad = Edit_Ad->text();
        p->Soyad = Edit_Soyad->text();
        // A blank first name is stored as "Ad", and a blank surname becomes "Soyad" only when the
        // first name is blank too: two empty boxes give "Ad Soyad". The boxes are not rewritten,
        // so the operator can go on typing.
        if (tarnStr::Trim(p->Ad).isEmpty()) {
            p->Ad = QStringLiteral("Ad");
            if (tarnStr::Trim(p->Soyad).isEmpty())
                p->Soyad = QStringLiteral("Soyad");
        }
        // Derived from the two names, so it is rebuilt with each edit; the tree node takes its
        // text from it below.
        p->Display_Name = p->Ad + QStringLiteral(" ") + p->Soyad;
        p->Sifre = tarnMath::Str_Int(Edit_Sifre->text(), 0);
        // The 0 is the fallback for a text that gives no number. A first card of 0 is accepted
        // here and brings the warning of Kart_Kontrol at the save.
        p->Kart_No1 = tarnMath::Str_Int(Edit_Kart_No->text(), 0);
        p->Kart_No2 = tarnMath::Str_Int(Edit_Kart_No2->text(), 0);
        p->EPosta = Edit_EPosta->text();
        p->Telefon1 = Edit_Tel1->text();
        p->Telefon2 = Edit_Tel2->text();
        p->Yasakla = Check_Yasakla->isChecked() ? 1 : 0;
        Read_Special_Groups(p);
        t->Text = p->Display_Name;
        Tree_Persons->viewport()->update();
    } else if (p->Group_Type == TPersoneller::gtVehicleGroup) {
        // Only the special groups are read for a vehicle group; its vehicles are changed through
        // their own dialog and buttons.
        Read_Special_Groups(p);
    }
}

void TFormPersons::Read_Special_Groups(TPersoneller::TPersonel* Node) { TSpecialGroupCombos::Read(Combo_Ozel_Grup, Node); }

// Node need not be the selected one. Persons_Change has already copied each edit into the node's
// object, so a node just left can be saved although the controls may soon show another. After a
// failure the button stays enabled and the change still counts as unsaved.
void TFormPersons::Save_If_Changed(TTreeNode* Node)
{
    TPersonel* p = Person_Of(Node);
    if (!Btn_Save_Person->isEnabled() || !p)
        return;
    if (Store(FMain, this, p))
        Btn_Save_Person->setEnabled(false);
    else
        tarnMesaj::Kaydedilemedi(this);
}

bool TFormPersons::Form_Ayrilabilir()
{
    TPersonel* p = Person_Of(Tree_Persons->Selected());
    if (!Btn_Save_Person->isEnabled() || !p)
        return true;
    // A warning stands over this page, whole, and the page stays for the operator to
    // correct the card; saved all the same, the next switch leaves it.
    bool warned = false;
    // The card warning is reported apart from the result, because a save can succeed and still
    // have shown one.
    const bool saved = Store(FMain, this, p, &warned);
    if (saved)
        Btn_Save_Person->setEnabled(false);
    else
        tarnMesaj::Kaydedilemedi(this);
    if (warned)
        Edit_Kart_No->setFocus();
    // With a first card of 0 and a working save, this call warns, stores and returns false. The
    // button is now off, so the next call returns true at its first test. After a failed save the
    // button is still on, and the next call tries again.
    return saved && !warned;
}

void TFormPersons::Btn_Save_PersonClick()
{
    TTreeNode* t = Tree_Persons->Selected();
    TPersonel* p = Person_Of(t);
    if (!p)
        return;
    tarnEkran::Kum_Saati();
    // Store turns a database exception into false, so the line that restores the cursor is reached
    // after a failure too.
    const bool ok = Store(FMain, this, p);
    tarnEkran::Normal_Imlec();
    if (!ok) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    Btn_Save_Person->setEnabled(false);
    TPersoneller::Set_Person_Node_Image(t, p);
    Tree_Persons->viewport()->update();
}

// True means that a warning was shown, not that the cards are in order. A given vehicle is checked
// alone and Node is then ignored; with neither, the answer is false. Nothing is changed here: what
// follows a warning is up to the caller.
bool TFormPersons::Kart_Kontrol(TMainClass& Main, QWidget* Owner, TPersoneller::TPersonel* Node,
                                TPersoneller::TAracBilgisi* Car)
{
    auto warn = [Owner](const QString& Text) { tarnMesaj::Mesaj(Owner, Text, QStringLiteral("Uyarı"), MB_ICONWARNING); };
    const QString too_small = QStringLiteral("Kart numarası 1`den küçük olamaz!");
    const QString one_used = QStringLiteral("`nolu kart kullanılmaktadır!");
    bool used1 = false, used2 = false;
    if (Car) {
        if (Car->Kart_No <= 0) {
            warn(too_small);
            return true;
        }
        // The vehicle's own code goes along, or -1 while it has none (Code 0 or less). The
        // person's place gets -1 and the second card 0, as a vehicle has one card.
        if (!Main.Personeller().Check_Card_Numbers(-1, Car->Code > 0 ? Car->Code : -1, Car->Kart_No, 0, used1, used2))
            return false;
        warn(QString::number(Car->Kart_No) + one_used);
        return true;
    }
    if (!Node)
        return false;
    const QString card1 = QString::number(Node->Kart_No1), card2 = QString::number(Node->Kart_No2);
    // Only the first card must be 1 or more; a second card of 0 brings no warning here.
    if (Node->Kart_No1 <= 0) {
        warn(too_small);
        return true;
    }
    if (!Main.Personeller().Check_Card_Numbers(Node->Code > 0 ? Node->Code : -1, -1, Node->Kart_No1, Node->Kart_No2,
                                               used1, used2))
        return false;
    // With cards 12 and 15 and only used2 set, the text names 15 alone; with both flags it names
    // both. A true answer with neither flag is the case of the last text, which names both cards
    // because it is not known which one is meant.
    if (used1 && used2)
        warn(card1 + QStringLiteral(" ve ") + card2 + QStringLiteral("`nolu kartlar kullanılmaktadır!"));
    else if (used1)
        warn(card1 + one_used);
    else if (used2)
        warn(card2 + one_used);
    else
        warn(card1 + QStringLiteral(" veya ") + card2 + QStringLiteral(" kartlar araç gruplarında kullanılmaktadır!"));
    return true;
}

// ---------------------------------------------------------------- special groups

void TFormPersons::Load_Special_Groups() { TSpecialGroupCombos::Fill(FMain.Departmanlar(), Label_Ozel_Grup, Combo_Ozel_Grup); }

void TFormPersons::Btn_Ozel_GrupClick(int N)
{
    if (!Edit_Right())
        return;
    if (Special_Group_Dialog && Special_Group_Dialog(N))
        Titles_Changed = true;
    // The combos are filled again whatever the dialog returned. A pending choice is not lost by
    // this, as Persons_Change already put it into the person's object.
    Load_Special_Groups();
    TTreeNode* t = Tree_Persons->Selected();
    // Saved before Show_Node, which fills the card from the object again.
    Save_If_Changed(t);
    Show_Node(t);
}

// ---------------------------------------------------------------- pictures

void TFormPersons::Choose_Picture(bool Car)
{
    TTreeNode* t = Tree_Persons->Selected();
    TPersonel* p = Person_Of(t);
    // The selected node must be of the kind the frame belongs to. The operator's right is not
    // asked for here: the caller has to do that, as the release handler does.
    if (!p || p->Group_Type != (Car ? TPersoneller::gtVehicleGroup : TPersoneller::gtPerson) || !OPD)
        return;
    QFrame* frame = Car ? Shape_Arac_Resim : Shape_Kisi_Resim;
    TPen& pen = Car ? Pen_Arac_Resim : Pen_Kisi_Resim;
    // A copy, since pen refers to the member itself. The frame goes without a border while the
    // dialog is open, and the copy then replaces whatever the mouse set meanwhile.
    const TPen kept = pen;
    pen.Style = psClear;
    frame->update();
    const QString file = OPD();
    pen = kept;
    frame->update();
    if (file.isEmpty())
        return;

    bool stored = true;
    {
        // The block ends before the failure message, so the normal cursor is back when the message
        // opens; the small struct also restores it on the early returns.
        tarnEkran::Kum_Saati();
        struct TCursorBack
        {
            ~TCursorBack() { tarnEkran::Normal_Imlec(); }
        } back;
        QImageReader reader(file);
        const QImage image = reader.read();
        // A file that cannot be read as an image ends here, with the shown and the stored picture
        // unchanged.
        if (image.isNull())
            return;
        TBitmap source, shown, large;
        source.SetImage(image);
        const QSize s = Car ? Car_Shown : Person_Shown, l = Car ? Car_Large : Person_Large;
        // Both sizes must succeed before anything is written, so a shown picture is not stored
        // without its large copy.
        if (!tarnGoruntu::Boy_Ayarla(&source, &shown, s.width(), s.height(), 1, 2) ||
            !tarnGoruntu::Boy_Ayarla(&source, &large, l.width(), l.height(), 1, 2))
            return;
        // shown once stored: the frame keeps the stored picture when the store fails
        TPersoneller& persons = FMain.Personeller();
        if (Car) {
            // without a vehicle in the row there is nowhere to store it
            if (const TAracBilgisi* car = Grid_Araclar->RowObjectAs<TAracBilgisi>(Grid_Araclar->Row()))
                stored = Stored([&] { return persons.Save_Car_Pictures(&shown, &large, car->Code); });
        } else {
            stored = Stored([&] { return persons.Save_Person_Pictures(&shown, &large, p->Code); });
        }
        if (stored)
            Show_Picture(Car ? Image_Arac_Resim : Image_Kisi_Resim, shown.Image());
    }
    if (!stored)
        tarnMesaj::Kaydedilemedi(this);
}

void TFormPersons::MenuItem_Kisi_Resmini_SilClick()
{
    TTreeNode* t = Tree_Persons->Selected();
    const TPersonel* p = Person_Of(t);
    if (!Edit_Right() || !p || p->Group_Type != TPersoneller::gtPerson)
        return;
    // a picture still stored stays shown
    if (!Stored([&] { return FMain.Personeller().Delete_Person_Pictures(p->Code); })) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    // Reads the card again; with the picture gone from the database, the empty one appears.
    Show_Node(t);
}

void TFormPersons::MenuItem_Arac_Resmini_SilClick()
{
    const TPersonel* p = Person_Of(Tree_Persons->Selected());
    const int row = Grid_Araclar->Row();
    const TAracBilgisi* car = Grid_Araclar->RowObjectAs<TAracBilgisi>(row);
    if (!Edit_Right() || !p || p->Group_Type != TPersoneller::gtVehicleGroup || !car)
        return;
    if (!Stored([&] { return FMain.Personeller().Clear_Car_Picture(car->Code); })) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    // Only the picture is loaded again, so the grid keeps its rows and its current row.
    Show_Car_Picture(row);
}

// ---------------------------------------------------------------- vehicles

void TFormPersons::Btn_Add_CarClick()
{
    TTreeNode* t = Tree_Persons->Selected();
    TPersonel* p = Person_Of(t);
    if (!Edit_Right() || !p || p->Group_Type != TPersoneller::gtVehicleGroup)
        return;
    if (p->Cars.Count() >= TPersoneller::Max_Cars) {
        tarnMesaj::Mesaj(this, QStringLiteral("Bir araç grubunda en fazla %1 araç bulunabilir!").arg(TPersoneller::Max_Cars),
                         QString(), MB_ICONWARNING);
        return;
    }
    // The null vehicle asks for a new one. A confirmed dialog only makes the page show the node
    // again; this handler stores nothing itself.
    if (Car_Dialog && Car_Dialog(p, nullptr))
        Show_Node(t);
}

void TFormPersons::Grid_AraclarDblClick()
{
    TTreeNode* t = Tree_Persons->Selected();
    TPersonel* p = Person_Of(t);
    if (!Edit_Right() || !p || p->Group_Type != TPersoneller::gtVehicleGroup)
        return;
    // Remembered before the dialog, because Show_Node fills the grid anew.
    const int row = Grid_Araclar->Row();
    TAracBilgisi* car = Grid_Araclar->RowObjectAs<TAracBilgisi>(row);
    if (!car) {
        Btn_Add_CarClick();
        // Moves to the last row, where a vehicle added at the end of the list stands; this happens
        // after a cancelled dialog too.
        Grid_Araclar->SetColRow(Grid_Araclar->Col(), Grid_Araclar->RowCount() - 1);
        return;
    }
    if (Car_Dialog && Car_Dialog(p, car))
        Show_Node(t);
    // Goes back to the row worked on, held within the grid: row 5 with only 5 rows left becomes
    // row 4.
    Grid_Araclar->SetColRow(Grid_Araclar->Col(), std::min(row, Grid_Araclar->RowCount() - 1));
}

void TFormPersons::Btn_Delete_CarClick()
{
    TTreeNode* t = Tree_Persons->Selected();
    TPersonel* p = Person_Of(t);
    TAracBilgisi* car = Grid_Araclar->RowObjectAs<TAracBilgisi>(Grid_Araclar->Row());
    if (!Edit_Right() || !p || p->Group_Type != TPersoneller::gtVehicleGroup || !car)
        return;
    // a vehicle still stored stays listed
    if (!Stored([&] { return FMain.Personeller().Delete_Car(car); })) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    // The list follows the database, so a failed delete leaves both alike. The grid's rows still
    // carry the vehicle until Show_Node fills them again; read no row object between the two.
    p->Cars.Delete(p->Cars.Find(car));
    Show_Node(t);
}

// ---------------------------------------------------------------- passages

void TFormPersons::Btn_RaporlaClick()
{
    FMain.Set_Menus_Enabled(false);
    struct TMenusBack
    {
        // A destructor enables the menus again, so they come back even when loading the passages
        // throws.
        TMainClass& Main;
        ~TMenusBack() { Main.Set_Menus_Enabled(true); }
    } back{FMain};
    Load_Person_Logs(Tree_Persons->Selected());
}

void TFormPersons::Load_Person_Logs(TTreeNode* Node)
{
    const TPersonel* p = Person_Of(Node);
    // With the door rights tab in front, selecting nodes runs no passage query. The selected
    // node's passages must then be loaded when this tab is opened or the report button is pressed.
    if (PageControl_Personel->currentWidget() == TabSheet_Gecis_Hareketleri && p) {
        FMain.Logs().Log_List()->Load_Person_Logs(Grid_Log_List, p->Code, Edit_Begin_Time->DateTime(),
                                                  Edit_End_Time->DateTime(), nullptr, nullptr, 100, 1000, 950,
                                                  &FMain.Operator());
        return;
    }
    // Without this the passages of the node shown before would stay under the new one.
    Grid_Log_List->FastClear();
}

// ---------------------------------------------------------------- rights

void TFormPersons::Apply_Edit_Rights(bool Editing)
{
    // Buttons are hidden, while the inputs below stay visible and are only disabled, so an
    // operator without the right can still read the card.
    for (QToolButton* b : {Btn_Ozel_Grup[0], Btn_Ozel_Grup[1], Btn_Ozel_Grup[2], Btn_Ozel_Grup[3],
                           Btn_Kapilari_Esitle, Btn_Add_Car, Btn_Delete_Car})
        b->setVisible(Editing);
    // The list type is written out because the controls are of different classes and no common
    // type could be deduced. Persons_Change asks for no right itself, so a new input of the card
    // must be added here too.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo_Ozel_Grup[0], Combo_Ozel_Grup[1], Combo_Ozel_Grup[2],
                                                      Combo_Ozel_Grup[3], Combo_Gecis_Grubu, Edit_Ad, Edit_Soyad,
                                                      Edit_Sifre, Edit_EPosta, Edit_Kart_No, Edit_Kart_No2, Edit_Tel1,
                                                      Edit_Tel2, Check_Yasakla})
        w->setEnabled(Editing);
    // With false the frames ignore enter, press and release, so neither the file dialog nor the
    // picture menus open from them.
    Picture_Mouse = Editing;
}
