/*
 * Builds and runs the dialog that edits one special group's title and the list of its entries.
 * Each grid row carries a pointer to its TOzelGrup in the model, so typed names go straight into
 * that entry and the grid's apply event stores it. The title waits in its edit until the dialog is
 * accepted; then Ozel_Grup_Duzenle puts it into Basliklar, saves the titles and reads the entries
 * again. Closing the dialog passes through done, which first ends an open cell editor so that the
 * last name typed is not lost.
 */
#include "app/TFormOzelGruplar.h"

#include "controls/TBaseMenuForm.h"
#include "controls/TEdit.h"
#include "controls/TTarnGrid.h"
#include "core/Exception.h"
#include "core/TModalRunner.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "platform/TMessageSink.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int colGroupName = 1;
}

TFormOzelGruplar::TFormOzelGruplar(TDepartmanlar& Departmanlar, int Grup_No, QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Özel Gruplar")), FDepartmanlar(Departmanlar), FGrup_No(Grup_No)
{
    setObjectName(QStringLiteral("FormOzelGruplar"));
    // Basliklar is indexed only for 0 to 3; with another number the title is empty and the edit
    // starts blank.
    const QString title = Grup_No >= 0 && Grup_No <= 3 ? Departmanlar.Basliklar[size_t(Grup_No)] : QString();
    // a group without a title keeps the dialog's own caption
    if (!tarnStr::Trim(title).isEmpty())
        setWindowTitle(title);

    Label_Grup_Adi = new QLabel(QStringLiteral("Grup Adı"), this);
    Edit_Ozel_Grup_Baslik_Adi = new TEdit(this);
    Edit_Ozel_Grup_Baslik_Adi->setObjectName(QStringLiteral("Edit_Ozel_Grup_Baslik_Adi"));
    Edit_Ozel_Grup_Baslik_Adi->setMaxLength(30);
    Edit_Ozel_Grup_Baslik_Adi->setText(title);
    Label_Grup_Adi->setBuddy(Edit_Ozel_Grup_Baslik_Adi);
    // Btn_Ok is no auto default button, so Enter in the title has to click it here. Key is emptied
    // in both cases, so neither Enter nor Escape stays behind as a character for the edit.
    Edit_Ozel_Grup_Baslik_Adi->OnKeyPress = [this](QObject*, QChar& Key) {
        if (Key == QChar(13)) {
            Key = QChar();
            Btn_Ok->click();
        } else if (Key == QChar(27)) {
            Key = QChar();
        }
    };

    TTarnGrid* g = Grid_Grup_Listesi = new TTarnGrid(this);
    g->setObjectName(QStringLiteral("Grid_Grup_Listesi"));
    // Row 0 is the caption row, so two rows mean one empty data row. Btn_DeleteClick keeps the
    // same minimum.
    g->SetRowCount(2);
    g->GridCaptions().ColCaptions().SetWidth(12);
    g->Loaded();
    g->AddCol(true, QStringLiteral("Grup Listesi"), 0xFFFFFF, 240, talLeftCenter, false, nullptr);
    g->GridColumns()[colGroupName].Properties.CellProperties.SetDataType(cdtText);
    g->AddControls();
    g->Set_Editable(true, colGroupName);
    g->SetRowSelectColors(rscDefault);
    // Caption column, name column, the frame on both sides and 4 pixels to spare: with a frame of
    // 1 that is 12 + 240 + 2 + 4 = 258.
    g->setMinimumSize(12 + 240 + 2 * g->frameWidth() + 4, 220);
    // An editor opens only in a row that has an entry, since a name typed elsewhere would have no
    // place to go.
    g->OnGridShowControl = [this](QObject*, QWidget*, int, int Row, bool& Show) { Show = Entry_Of(Row) != nullptr; };
    g->OnGridChanged = [this](QObject*, QWidget*, int, int Row, QString& Value) {
        Grid_Grup_ListesiGridChanged(Row, Value);
    };
    g->OnGridChangedApply = [this](QObject*, int Row) { Grid_Grup_ListesiGridChangedApply(Row); };
    g->OnDblClick = [this](QObject*) { Grid_Grup_ListesiDblClick(); };
    Departmanlar.Fill_Control({Grup_No}, *g);

    Btn_Add = TBaseMenuForm::Speed_Button(this, "Btn_Add", QStringLiteral("Ekle"), QStyle::SP_FileDialogNewFolder);
    Btn_Delete = TBaseMenuForm::Speed_Button(this, "Btn_Delete", QStringLiteral("Sil"), QStyle::SP_TrashIcon);
    connect(Btn_Add, &QToolButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_Delete, &QToolButton::clicked, this, [this] { Btn_DeleteClick(); });

    Btn_Ok = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    // Enter belongs to the title edit and the grid's editor
    Btn_Ok->setAutoDefault(false);
    // accept ends in done, so OK also closes an open cell editor and stores its entry.
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* title_row = new QHBoxLayout;
    title_row->addWidget(Label_Grup_Adi);
    title_row->addWidget(Edit_Ozel_Grup_Baslik_Adi, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Btn_Add);
    buttons->addWidget(Btn_Delete);
    buttons->addStretch(1);
    auto* list_row = new QHBoxLayout;
    list_row->addWidget(g, 1);
    list_row->addLayout(buttons);
    auto* ok_row = new QHBoxLayout;
    ok_row->addStretch(1);
    ok_row->addWidget(Btn_Ok);
    auto* all = new QVBoxLayout(this);
    all->addLayout(title_row);
    all->addLayout(list_row, 1);
    all->addLayout(ok_row);
    Fix_Client_Size(0, 0);
}

// Null for a row without an entry. The grid only refers to the entry; FDepartmanlar adds and
// deletes it.
TDepartmanlar::TOzelGrup* TFormOzelGruplar::Entry_Of(int Row) const
{
    return Grid_Grup_Listesi->RowObjectAs<TDepartmanlar::TOzelGrup>(Row);
}

void TFormOzelGruplar::showEvent(QShowEvent* Event)
{
    TPickerDialog::showEvent(Event);
    Edit_Ozel_Grup_Baslik_Adi->setFocus(Qt::OtherFocusReason);
}

void TFormOzelGruplar::Btn_AddClick()
{
    TTarnGrid* g = Grid_Grup_Listesi;
    // a name being typed goes into its entry first
    g->setFocus(Qt::OtherFocusReason);
    // Pending events run now, so that an editor losing the focus can hand over its text before the
    // last row is judged below. One that is still open afterwards is closed by hand.
    QCoreApplication::processEvents();
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());

    // An empty last row is taken again, with the entry it has when that one is not
    // stored yet; a stored one keeps its row.
    int row = g->RowCount() - 1;
    TDepartmanlar::TOzelGrup* entry = Entry_Of(row);
    // An entry with Code 7 whose name was blanked counts as stored, so a new row is added; a blank
    // row whose entry has Code 0 is used again.
    if (!tarnStr::Trim(g->Cells(colGroupName, row)).isEmpty() || (entry && entry->Code >= 1)) {
        row = g->AddRow(nullptr, false);
        entry = nullptr;
    }
    if (!entry) {
        // Only the model gets the entry here. It is stored by Grid_Grup_ListesiGridChangedApply
        // once it has a name.
        entry = FDepartmanlar.Gruplar.Add();
        entry->Grup_Turu = uint8_t(FGrup_No);
        g->SetRowObject(row, entry);
    }
    g->SetColRow(colGroupName, row);
    g->setFocus(Qt::OtherFocusReason);
}

void TFormOzelGruplar::Btn_DeleteClick()
{
    TTarnGrid* g = Grid_Grup_Listesi;
    // The open editor belongs to the row that would go, so deleting has to wait until it is
    // closed.
    if (g->CellEditing()) {
        TMessageSink::Current().Beep(0);
        return;
    }
    const int row = g->Row();
    if (TDepartmanlar::TOzelGrup* entry = Entry_Of(row)) {
        // what was typed into the row goes with it
        g->Set_Changed(false);
        FDepartmanlar.Delete_Ozel_Grup(entry);
        // The row lets go of the deleted entry before the grid changes its rows, as Entry_Of would
        // still hand it out otherwise.
        g->SetRowObject(row, nullptr);
    }
    // With 3 rows, the caption and two entries, the row is removed; with 2 it is the last data row
    // and is only cleared.
    if (g->RowCount() > 2)
        g->DeleteRow(row, false);
    else
        g->FastClear();
}

void TFormOzelGruplar::Grid_Grup_ListesiDblClick()
{
    TTarnGrid* g = Grid_Grup_Listesi;
    if (!Entry_Of(g->Row()) || g->CellEditing())
        return;
    g->Set_Editable(true, g->Col());
    g->ShowColumnControl();
}

void TFormOzelGruplar::Grid_Grup_ListesiGridChanged(int Row, const QString& Value)
{
    // The text is kept as typed; trimming serves only the checks for an empty name.
    if (TDepartmanlar::TOzelGrup* entry = Entry_Of(Row))
        entry->Grup_Adi = Value;
}

void TFormOzelGruplar::Grid_Grup_ListesiGridChangedApply(int Row)
{
    // The mark goes first: done looks at CellChanged and would store the same row a second time.
    Grid_Grup_Listesi->Set_Changed(false);
    TDepartmanlar::TOzelGrup* entry = Entry_Of(Row);
    // a new entry is written once it has a name
    if (!entry || (entry->Code < 1 && tarnStr::Trim(entry->Grup_Adi).isEmpty()))
        return;
    // Stays false when saving throws, so an exception and a refused save end in the same message.
    bool saved = false;
    try {
        saved = FDepartmanlar.Save_Ozel_Grup(*entry);
    } catch (const std::exception&) {
        // told below; the grid must stay usable
    }
    // the name stays in its row and entry, stored again with its next edit
    if (!saved)
        tarnMesaj::Kaydedilemedi(this);
}

// Runs for OK and Cancel alike: a changed entry is stored either way, and only the title depends
// on the result.
void TFormOzelGruplar::done(int Result)
{
    TTarnGrid* g = Grid_Grup_Listesi;
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());
    if (g->CellChanged())
        Grid_Grup_ListesiGridChangedApply(g->Row());
    TPickerDialog::done(Result);
}

bool TFormOzelGruplar::Ozel_Grup_Duzenle(TMainClass& Main, QWidget* Owner, int N)
{
    if (N < 0 || N > 3)
        return false;
    TDepartmanlar& groups = Main.Departmanlar();
    bool confirmed = false;
    {
        // The form lives in a block of its own and is gone before the entries are loaded again,
        // because its rows point at the entries held until then.
        TFormOzelGruplar form(groups, N, Owner);
        confirmed = TModalRunner::Execute(form) == QDialog::Accepted;
        if (confirmed) {
            const QString title = tarnStr::Trim(form.Edit_Ozel_Grup_Baslik_Adi->text());
            // An empty title for N = 2 becomes "Özel Grup3", as the number shown counts from 1.
            groups.Basliklar[size_t(N)] = title.isEmpty() ? QStringLiteral("Özel Grup") + QString::number(N + 1) : title;
        }
    }
    if (!confirmed)
        return false;
    // The titles are saved before the entries are read; if saving throws, the reading is skipped.
    // The result stays true, as it tells that OK was chosen.
    try {
        groups.Save_Basliklar();
        groups.Load_Ozel_Gruplar();
    } catch (const Exception&) {
        // the caller reloads its rows from what the model holds
    }
    return true;
}
