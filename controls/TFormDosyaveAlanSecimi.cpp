/*
 * Lets the operator pick fields and a target file, then has them exported. showEvent fills the
 * left list from Export_Import.Fields, and Secilenleri_Tasi moves entries between the two lists.
 * Btn_TamamClick copies the right list to SelectedFields, calls Init and then the OnExport
 * handler, and calls SaveToFile only if that handler sets its flag. FCalisiyor is set for the
 * length of the run and turns a second click away.
 */
#include "controls/TFormDosyaveAlanSecimi.h"

#include "controls/TCsvDialogParts.h"
#include "controls/TExportImport.h"
#include "controls/TOpenDialog.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/TGlobals.h"
#include "core/tarnStr.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// Auto-default is off so that Enter does not move fields, and the fixed width keeps the four
// buttons equal whether they show one sign or two.
QPushButton* moveButton(const QString& Caption, const QString& Hint)
{
    auto* b = new QPushButton(Caption);
    b->setToolTip(Hint);
    b->setAutoDefault(false);
    b->setFixedWidth(40);
    return b;
}
} // namespace

TFormDosyaveAlanSecimi::TFormDosyaveAlanSecimi(TExportImport& AExport_Import, QWidget* Parent)
    : TTarnDialog(Parent), Export_Import(AExport_Import)
{
    setWindowTitle(QStringLiteral("Aktarılacak Alanların Seçimi"));

    GroupBox_Alanlar = new QGroupBox(QStringLiteral("Aktarılacak Alanları Seçiniz"));
    ListBox_Alanlar = new QListWidget;
    ListBox_Secilmis_Alanlar = new QListWidget;
    for (QListWidget* l : {ListBox_Alanlar, ListBox_Secilmis_Alanlar}) {
        // Several entries can be selected with Ctrl or Shift; Secilenleri_Tasi moves them all in
        // one call.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setFixedSize(220, 280);
    }
    Btn_Aktar = moveButton(QStringLiteral(">"), QStringLiteral("Seçili Olanları Aktar"));
    Btn_Tumunu_Aktar = moveButton(QStringLiteral(">>"), QStringLiteral("Tümünü Aktar"));
    Btn_Geri_Al = moveButton(QStringLiteral("<"), QStringLiteral("Seçili Olanları Geri Al"));
    Btn_Tumunu_Geri_Al = moveButton(QStringLiteral("<<"), QStringLiteral("Tümünü Geri Al"));
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {Btn_Aktar, Btn_Tumunu_Aktar, Btn_Geri_Al, Btn_Tumunu_Geri_Al})
        moves->addWidget(b);
    moves->addStretch();
    auto* group = new QGridLayout(GroupBox_Alanlar);
    group->addWidget(new QLabel(QStringLiteral("Alan Listesi")), 0, 0);
    group->addWidget(new QLabel(QStringLiteral("Seçilmiş Alanlar Listesi")), 0, 2);
    group->addWidget(ListBox_Alanlar, 1, 0);
    group->addLayout(moves, 1, 1);
    group->addWidget(ListBox_Secilmis_Alanlar, 1, 2);

    Edit_Dosya = new QLineEdit;
    Btn_Arastir = new QPushButton(QStringLiteral("Dosya Seç"));
    Btn_Arastir->setAutoDefault(false);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Dosya:")));
    file->addWidget(Edit_Dosya, 1);
    file->addWidget(Btn_Arastir);

    // Gosterge, Btn_Tamam and Btn_Iptal are still null before this call sets them, so it must come
    // before the connections below.
    QHBoxLayout* bottom = TCsvDialogParts::Alt_Satir(Gosterge, Btn_Tamam, QStringLiteral("Aktar"), Btn_Iptal);

    auto* l = new QVBoxLayout(this);
    l->addWidget(GroupBox_Alanlar);
    l->addLayout(file);
    l->addLayout(bottom);
    l->setSizeConstraint(QLayout::SetFixedSize);

    SD = new TSaveDialog(this);
    SD->DefaultExt = TCsvDialogParts::DefaultExt();
    SD->Filter = TCsvDialogParts::Filter();
    SD->InitialDir = TGlobals::ExportsFolder();

    connect(Btn_Aktar, &QPushButton::clicked, this, [this] { Secilenleri_Tasi(ListBox_Alanlar, ListBox_Secilmis_Alanlar); });
    connect(Btn_Tumunu_Aktar, &QPushButton::clicked, this, [this] {
        ListBox_Alanlar->selectAll();
        Secilenleri_Tasi(ListBox_Alanlar, ListBox_Secilmis_Alanlar);
    });
    connect(Btn_Geri_Al, &QPushButton::clicked, this, [this] { Secilenleri_Tasi(ListBox_Secilmis_Alanlar, ListBox_Alanlar); });
    connect(Btn_Tumunu_Geri_Al, &QPushButton::clicked, this, [this] {
        ListBox_Secilmis_Alanlar->selectAll();
        Secilenleri_Tasi(ListBox_Secilmis_Alanlar, ListBox_Alanlar);
    });
    // Moves the current selection, which after a plain double click is just the clicked entry.
    connect(ListBox_Alanlar, &QListWidget::itemDoubleClicked, this,
            [this] { Secilenleri_Tasi(ListBox_Alanlar, ListBox_Secilmis_Alanlar); });
    connect(ListBox_Secilmis_Alanlar, &QListWidget::itemDoubleClicked, this,
            [this] { Secilenleri_Tasi(ListBox_Secilmis_Alanlar, ListBox_Alanlar); });
    connect(Btn_Arastir, &QPushButton::clicked, this, [this] { Btn_ArastirClick(); });
    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { Btn_TamamClick(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormDosyaveAlanSecimi::showEvent(QShowEvent* e)
{
    TTarnDialog::showEvent(e);
    tarnEkran::Form_Pozisyonu(this);
    ListBox_Alanlar->clear();
    // Fields is read here and not in the constructor, so the owner may fill it at any time before
    // the dialog is shown.
    ListBox_Alanlar->addItems(Export_Import.Fields);
}

void TFormDosyaveAlanSecimi::Secilenleri_Tasi(QListWidget* Kaynak, QListWidget* Hedef)
{
    // takeItem shortens Kaynak, so i stays where it is after a move and advances only past an
    // unselected entry. With A, B and C listed and A and B selected, i is 0 for both moves and
    // then steps past C.
    for (int i = 0; i < Kaynak->count();) {
        QListWidgetItem* item = Kaynak->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        Hedef->addItem(Kaynak->takeItem(i));
        // The item now belongs to Hedef. It is left unselected so that a later move back takes
        // only what the operator picks there.
        item->setSelected(false);
    }
}

void TFormDosyaveAlanSecimi::Btn_ArastirClick()
{
    SD->FileName = Edit_Dosya->text();
    if (SD->Execute(this))
        Edit_Dosya->setText(SD->FileName);
}

void TFormDosyaveAlanSecimi::Btn_TamamClick()
{
    if (FCalisiyor)
        return;
    if (tarnStr::Trim(Edit_Dosya->text()).isEmpty()) {
        tarnMesaj::Mesaj(this, QStringLiteral("Lütfen, aktarılacak dosyayı seçiniz."), QStringLiteral("Uyarı"),
                         MB_ICONWARNING);
        return;
    }
    if (ListBox_Secilmis_Alanlar->count() == 0) {
        tarnMesaj::Mesaj(this, QStringLiteral("Lütfen, aktarılacak alanları seçiniz."), QStringLiteral("Uyarı"),
                         MB_ICONWARNING);
        return;
    }
    QStringList chosen;
    for (int i = 0; i < ListBox_Secilmis_Alanlar->count(); ++i)
        chosen << ListBox_Secilmis_Alanlar->item(i)->text();
    // Set before Init and the handler, so that both find the new choice in place.
    Export_Import.SelectedFields = chosen;
    Export_Import.Init();
    // Starts as true because nothing to save is not a failure: without a handler, or when it
    // leaves kaydet false, no file is written and the dialog is still accepted.
    bool kaydedildi = true;
    if (Export_Import.OnExport) {
        FCalisiyor = true;
        ListBox_Secilmis_Alanlar->setEnabled(false);
        // Runs however the block is left, also by an exception. It is over before the failure
        // message below, so the operator gets that with the normal cursor and a usable list.
        const auto restore = qScopeGuard([this] {
            ListBox_Secilmis_Alanlar->setEnabled(true);
            tarnEkran::Normal_Imlec();
            FCalisiyor = false;
        });
        tarnEkran::Kum_Saati();
        bool kaydet = false;
        Export_Import.OnExport(&Export_Import, Gosterge, kaydet);
        if (kaydet)
            kaydedildi = Export_Import.SaveToFile(Edit_Dosya->text());
    }
    if (!kaydedildi) {
        // The operator keeps the dialog and can pick another file.
        tarnMesaj::Mesaj(this, QStringLiteral("Dosya kaydedilemedi!\r") + Edit_Dosya->text(), QStringLiteral("Uyarı"),
                         MB_ICONWARNING);
        return;
    }
    accept();
}
