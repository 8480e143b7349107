/*
 * Shows a tree of doors with check marks and turns those marks into a filter. Fill_Tree has to run
 * before Load_Filter, which can only mark nodes already in the tree. The marks live in the Checked
 * field of the door records behind the nodes, so Door_Allowed, Compute_Active and Save_Filter walk
 * the tree and keep no list of their own. The OK button saves the marks, recomputes the active
 * flag and accepts the dialog.
 */
#include "sync/TFormMonitoringDoorFilter.h"

#include "controls/TDialogParts.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TGradPanel.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "core/Ansi.h"
#include "core/TGlobals.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// The cast is unchecked, so a node's Data must be either null or a TDoor. Null comes back as null,
// and callers skip such nodes.
TDoors::TDoor* doorOf(const TTreeNode* Node) { return Node ? static_cast<TDoors::TDoor*>(Node->Data) : nullptr; }

} // namespace

TFormMonitoringDoorFilter::TFormMonitoringDoorFilter(TDoors& Doors, QWidget* Parent)
    : TTarnDialog(Parent), FDoors(Doors)
{
    setWindowTitle(QStringLiteral("Gösterilecek Kapıları Seçiniz"));
    setFixedSize(420, 560);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));

    auto* title = TDialogParts::Title_Strip(this, QStringLiteral("Kapılar"));

    TreeView_Kapilar = new TTarnTreeView;
    TreeView_Kapilar->setObjectName("TreeView_Kapilar");
    TreeView_Kapilar->SetImages(&TFormResourcesImage::Shared().ImageList_20x24);
    TreeView_Kapilar->OnHitTests = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y, THitTests Hit) {
        // A right click selects the node under the cursor first, so the icon test below acts on
        // that node and not on the earlier selection.
        if (Button == mbRight)
            if (TTreeNode* n = TreeView_Kapilar->GetNodeAt(X, Y))
                TreeView_Kapilar->SetSelected(n);
        if ((Hit & htOnIcon) && TreeView_Kapilar->Selected()) {
            TTreeNode* n = TreeView_Kapilar->Selected();
            // Any state other than 1 becomes checked, and only a fully checked node is cleared.
            if (TDoors::TDoor* d = doorOf(n))
                TDoors::Set_Node_Checked(TreeView_Kapilar->Items(), n, d->Checked != 1);
            TreeView_Kapilar->viewport()->update();
        }
    };

    auto* buttons = TDialogParts::Ok_Cancel_Row(nullptr, Btn_Tamam, Btn_Iptal);
    auto* main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addWidget(TreeView_Kapilar);
    main->addLayout(buttons);

    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { Btn_TamamClick(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });
}

QString TFormMonitoringDoorFilter::FileName()
{
    return TGlobals::SettingsFolder() + QStringLiteral("Monitor_Doors.Lst");
}

void TFormMonitoringDoorFilter::Fill_Tree(TDoors::TDoorList* List)
{
    // The old nodes go first, so a null List leaves an empty tree.
    TreeView_Kapilar->Items().Clear();
    if (List)
        FDoors.Fill_Tree(TreeView_Kapilar, List, -1, -1, false);
    TreeView_Kapilar->Items().ForEach([](TTreeNode* t) { t->Expand(false); });
    FFilter_Active = false;
}

void TFormMonitoringDoorFilter::Load_Filter()
{
    FFilter_Active = false;
    QStringList lines;
    QFile f(FileName());
    if (f.open(QIODevice::ReadOnly))
        { const QByteArray b = f.readAll(); lines = Ansi::Decode(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))); }
    // code -> flag of the first line naming it
    std::vector<std::pair<int64_t, bool>> entries;
    for (const QString& line : lines) {
        // A usable line needs the flag character and at least one more for the code; this also
        // drops the empty piece after the last line break.
        if (line.size() <= 1)
            continue;
        // The first character is the flag and the rest the code: "1205" gives code 205 checked,
        // "0205" gives code 205 unchecked.
        entries.emplace_back(tarnMath::Str_Int(tarnStr::Bosluk_At(line.mid(1)), 0), line.startsWith(u'1'));
    }
    TreeView_Kapilar->Items().ForEach([&](TTreeNode* t) {
        TDoors::TDoor* d = doorOf(t);
        if (!d)
            return;
        // Cleared before the search, so a node whose code is not in the file ends up unchecked.
        d->Checked = 0;
        for (const auto& [code, on] : entries)
            if (code == d->Code) {
                d->Checked = on ? 1 : 0;
                break;
            }
        // Group nodes can carry a check mark too, but only a checked door makes the filter active.
        if (d->Group_Type == TDoors::gtDoor && d->Checked == 1)
            FFilter_Active = true;
    });
    // The flags were written straight into the records, so the node images have to be brought in
    // line afterwards.
    TDoors::Set_Tree_Images(TreeView_Kapilar->Items());
    TreeView_Kapilar->viewport()->update();
}

// The first door node with this code decides, and a code not in the tree is refused. The active
// flag is not consulted here, so with no door checked every code gets false; callers read
// Filter_Active for that case.
bool TFormMonitoringDoorFilter::Door_Allowed(int64_t Code) const
{
    bool found = false, allowed = false;
    TreeView_Kapilar->Items().ForEach([&](TTreeNode* t) {
        const TDoors::TDoor* d = doorOf(t);
        // The walk is not cut short after a match; found turns the remaining visits into no-ops.
        if (found || !d || d->Group_Type != TDoors::gtDoor || d->Code != Code)
            return;
        found = true;
        allowed = d->Checked == 1;
    });
    return allowed;
}

void TFormMonitoringDoorFilter::Compute_Active()
{
    FFilter_Active = false;
    TreeView_Kapilar->Items().ForEach([&](TTreeNode* t) {
        if (const TDoors::TDoor* d = doorOf(t); d && d->Group_Type == TDoors::gtDoor && d->Checked == 1)
            FFilter_Active = true;
    });
}

void TFormMonitoringDoorFilter::Save_Filter() const
{
    QString text;
    TreeView_Kapilar->Items().ForEach([&](TTreeNode* t) {
        // Group nodes are written as well as doors, since Load_Filter restores their marks by code
        // too.
        if (const TDoors::TDoor* d = doorOf(t))
            text += (d->Checked == 1 ? QStringLiteral("1") : QStringLiteral("0")) + QString::number(d->Code) +
                    QStringLiteral("\r\n");
    });
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous list in
    // place.
    QSaveFile f(FileName());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(Ansi::EncodeQ(text));
        f.commit();
    }
}

void TFormMonitoringDoorFilter::Btn_TamamClick()
{
    Save_Filter();
    // What the tree shows now decides, not the last load.
    Compute_Active();
    accept();
}
