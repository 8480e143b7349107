/*
 * Builds the relay name dialog in the constructor and gives the code that knows the relays a way
 * to its rows. The grid control is wrapped in an adapter for the TNameGrid interface, and
 * Names_Grid() hands that adapter out. The dialog neither loads nor stores a name itself: it only
 * ends as accepted or rejected.
 */
#include "app/TFormPanelEditRelayNames.h"

#include "controls/TTarnGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These indexes must match the order of the AddCol calls below; counting starts at 1 because
// column 0 is the caption column.
constexpr int colNumber = 1, colRelayName = 2;

// Passes each call on to the grid it refers to and owns nothing. The grid must outlive it: the
// dialog's unique_ptr member is destroyed before the QWidget base deletes its child widgets, so
// the order holds.
class TGridNames : public TRelayNames::TNameGrid
{
public:
    explicit TGridNames(TTarnGrid& AGrid) : FGrid(AGrid) {}
    int FixedRows() const override { return FGrid.FixedRows(); }
    void SetRowCount(int Value) override { FGrid.SetRowCount(Value); }
    void ClearCells() override { FGrid.Clear(false, 0); }
    void BeginUpdate() override { FGrid.BeginUpdate(false); }
    void EndUpdate() override { FGrid.EndUpdate(false); }
    QString Cells(int ACol, int ARow) const override { return FGrid.Cells(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString& Value) override { FGrid.SetCells(ACol, ARow, Value); }

private:
    TTarnGrid& FGrid;
};

} // namespace

TFormPanelEditRelayNames::TFormPanelEditRelayNames(QWidget* Parent) : TTarnDialog(Parent)
{
    setObjectName(QStringLiteral("FormPanelEditRelayNames"));
    setWindowTitle(QStringLiteral("Röle İsimleri"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    TTarnGrid* g = Grid_Relay_Names = new TTarnGrid(this);
    g->setObjectName(QStringLiteral("Grid_Relay_Names"));
    g->SetRowCount(17);
    // the number has a column of its own: the caption column stays a narrow margin
    g->GridCaptions().ColCaptions().SetWidth(12);
    g->Loaded();
    g->AddCol(true, QStringLiteral("Röle No"), 0xFFFFFF, 70, talCenter, true, nullptr);
    g->AddCol(false, QStringLiteral("Röle Adı"), 0xFFFFFF, 220, talLeftCenter, false, nullptr);
    // The number only tells which relay the row belongs to, so that column gets no data type and
    // Set_Editable below opens the name column alone.
    g->GridColumns()[colNumber].Properties.CellProperties.SetDataType(cdtNone);
    g->GridColumns()[colRelayName].Properties.CellProperties.SetDataType(cdtText);
    g->AddControls();
    g->Set_Editable(true, colRelayName);
    FNames_Grid = std::make_unique<TGridNames>(*g);

    Btn_Ok = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel = new QPushButton(QStringLiteral("İptal"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Enter belongs to the grid's cell editor; the buttons answer clicks and Space.
    for (QPushButton* b : {Btn_Ok, Btn_Cancel})
        b->setAutoDefault(false);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* all = new QVBoxLayout(this);
    all->addWidget(g, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    all->addLayout(buttons);
    resize(340, 460);
}

TFormPanelEditRelayNames::~TFormPanelEditRelayNames() = default;
