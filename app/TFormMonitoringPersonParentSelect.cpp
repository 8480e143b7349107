/*
 * Lets the operator choose where a new person goes, from a tree of organisations, folders and,
 * where they are in use, vehicle groups. Fill_Tree works on copies kept in FPlaces, not on the
 * persons held by the model, and the tree nodes carry pointers to these copies, so the nodes have
 * to be cleared before the copies. Btn_OkClick turns the selected node into FChosen_Node, which
 * points into FPlaces and so is good only while the dialog lives and is not filled again.
 */
#include "app/TFormMonitoringPersonParentSelect.h"

#include "app/TPageParts.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TGradPanel.h"
#include "controls/TTarnTreeView.h"
#include "model/TMainClass.h"
#include "model/TModelViews.h"
#include "platform/TMessageSink.h"

#include <QEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TPersonel = TPersoneller::TPersonel;

// Copies of the organisations, folders and vehicle groups below From, branches kept.
void Copy_Places(const TPersoneller::TPersonelListesi& From, TPersoneller::TPersonelListesi& To, TPersonel* Parent)
{
    for (const TPersonel* n : From) {
        // A person is skipped together with whatever hangs below it, as the recursion is not
        // reached.
        if (!n || n->Group_Type == TPersoneller::gtPerson)
            continue;
        TPersonel* c = To.Add();
        c->Assign(*n);
        // After Assign the copy gets links of its own: its parent is the copied one, not the
        // original, and it has no tree node until the tree is filled.
        c->Parent = Parent;
        c->Tree_Node = nullptr;
        Copy_Places(n->Children, c->Children, c);
    }
}

TPersonel* Person_Of(const TTreeNode* Tree_Node)
{
    return Tree_Node ? static_cast<TPersonel*>(Tree_Node->Data) : nullptr;
}

} // namespace

TFormMonitoringPersonParentSelect::TFormMonitoringPersonParentSelect(TMainClass& Main, QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Kişinin Kaydedileceği Konumu Seçiniz")), FMain(Main)
{
    setObjectName(QStringLiteral("FormMonitoringPersonParentSelect"));
    Panel_Person_List = new QWidget(this);
    Panel_Person_List->setObjectName(QStringLiteral("Panel_Person_List"));
    auto* list = new QVBoxLayout(Panel_Person_List);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    Panel_Person_Header = TPageParts::Make_Header(Panel_Person_List, "Panel_Person_Header",
                                                  QStringLiteral("Klasörler"), TPageParts::Person_Header_Color);
    Btn_Tree_Person_List_Expand = TPageParts::Make_Header_Button(Panel_Person_Header, "Btn_Tree_Person_List_Expand",
                                                                 QStringLiteral("   Genişlet   "));
    TMainClass::Set_Expand_Button_Image(Btn_Tree_Person_List_Expand, false);
    Btn_Tree_Person_List_Collapse = TPageParts::Make_Header_Button(
        Panel_Person_Header, "Btn_Tree_Person_List_Collapse", QStringLiteral("   Daralt   "));
    TMainClass::Set_Expand_Button_Image(Btn_Tree_Person_List_Collapse, true);
    // The two header buttons are placed by hand; the filter catches the header's resizing for
    // that.
    Panel_Person_Header->installEventFilter(this);
    Tree_Persons = TPageParts::Make_Tree(Panel_Person_List, "Tree_Persons", &TFormResourcesImage::Shared().ImageList_40x24);
    Tree_Persons->ReadOnly = true;
    Tree_Persons->DragMode = dmManual;
    list->addWidget(Panel_Person_Header);
    list->addWidget(Tree_Persons, 1);

    auto* all = new QVBoxLayout(this);
    all->addWidget(Panel_Person_List, 1);
    all->addLayout(Button_Row(nullptr));
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // "Tamam" takes a place first; with none the dialog stays open
    disconnect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    for (QToolButton* b : {Btn_Tree_Person_List_Expand, Btn_Tree_Person_List_Collapse})
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_Tree_Person_List_ExpandClick(b); });
    Fix_Client_Size(360, 460);
}

// The tree goes before the copies its nodes carry.
TFormMonitoringPersonParentSelect::~TFormMonitoringPersonParentSelect() { Tree_Persons->Items().Clear(); }

void TFormMonitoringPersonParentSelect::Fill_Tree(int64_t Parent_Code)
{
    // Lives until the method returns, so clearing, filling and selecting fall into one tree
    // update.
    TModelViews::TTreeUpdate update(*Tree_Persons);
    TPersoneller::TGroupTypes kinds{TPersoneller::gtOrganizasyon, TPersoneller::gtFolder};
    if (TMainClass::Tools::Has_Vehicle_Groups())
        kinds.insert(TPersoneller::gtVehicleGroup);
    // The old choice points into FPlaces, which is cleared below.
    FChosen_Node = nullptr;
    Tree_Persons->Items().Clear();
    FPlaces.Clear();
    TPersoneller& persons = FMain.Personeller();
    // The persons are loaded only if the root list is empty; otherwise those already in memory are
    // used.
    if (persons.Root.Count() == 0)
        persons.Load_Tree(nullptr, 0);
    Copy_Places(persons.Root, FPlaces, nullptr);
    persons.Fill_Tree(Tree_Persons, kinds, &FPlaces, -1);
    TTreeNode* first = Tree_Persons->Items().GetFirstNode();
    if (!first)
        return;
    for (TTreeNode* n = first; n; n = n->getNextSibling())
        n->Expand(true);
    // A code below 1 means no earlier place, so the first node is taken. With 42 the tree is
    // searched for the place whose code is 42; ForEach may go on after a match, but the first one
    // found is kept.
    TTreeNode* found = Parent_Code < 1 ? first : nullptr;
    if (!found)
        Tree_Persons->Items().ForEach([&](TTreeNode* t) {
            if (!found && Person_Of(t) && Person_Of(t)->Code == Parent_Code)
                found = t;
        });
    if (found) {
        Tree_Persons->Select(found);
        Tree_Persons->setFocus();
    } else {
        // a tree getting the focus takes its first node: a place that is gone leaves the
        // choice to the operator
        Btn_Cancel->setFocus();
    }
}

void TFormMonitoringPersonParentSelect::Btn_Tree_Person_List_ExpandClick(QObject* Sender)
{
    TTreeNode* first = Tree_Persons->Items().GetFirstNode();
    if (!first)
        return;
    FMain.Set_Menus_Enabled(false);
    {
        // The block ends the tree update before a node is selected below.
        TModelViews::TTreeUpdate update(*Tree_Persons);
        const bool collapse = Sender == Btn_Tree_Person_List_Collapse;
        for (TTreeNode* n = first; n; n = n->getNextSibling())
            collapse ? n->Collapse(true) : n->Expand(true);
    }
    // The selection moves to the first top node, so a place selected earlier has to be selected
    // again.
    Tree_Persons->Select(first);
    FMain.Set_Menus_Enabled(true);
}

void TFormMonitoringPersonParentSelect::Btn_OkClick()
{
    // a registration needs a place: without one "Tamam" only beeps
    FChosen_Node = Person_Of(Tree_Persons->Selected());
    if (!FChosen_Node) {
        TMessageSink::Current().Beep(MB_ICONWARNING);
        return;
    }
    accept();
}

void TFormMonitoringPersonParentSelect::Panel_Person_ListResize()
{
    QToolButton* collapse = Btn_Tree_Person_List_Collapse;
    QToolButton* expand = Btn_Tree_Person_List_Expand;
    // With a header 300 wide and 30 high and buttons of 24 by 24, top is 3, the collapse button
    // stands at 300 - 24 - 2 = 274 and the expand button at 274 - 24 + 1 = 251, so the two overlap
    // by one pixel.
    const int top = (Panel_Person_Header->height() - collapse->height()) / 2;
    collapse->move(Panel_Person_Header->width() - collapse->width() - 2, top);
    expand->move(collapse->x() - expand->width() + 1, top);
}

bool TFormMonitoringPersonParentSelect::eventFilter(QObject* Watched, QEvent* Event)
{
    // The resize is not swallowed here; it goes on to the filters below.
    if (Watched == Panel_Person_Header && Event->type() == QEvent::Resize)
        Panel_Person_ListResize();
    // Enter takes the selected place as "Tamam" does
    return Enter_Confirms(Watched, Event) || TPickerDialog::eventFilter(Watched, Event);
}
