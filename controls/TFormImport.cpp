/*
 * Previews a separated text file, links its columns to the owner's fields and imports it line by
 * line. Dosya_Yukle reads the file into FSatirlar and rebuilds the titles and Linked_Fields, which
 * holds one entry for each column. Sutun_Sec and Sutun_Bagla change a link after a click on a
 * header. Btn_TamamClick runs Ice_Aktar, which hands each line with its links to the OnImport
 * handler. Closing the dialog meanwhile only sets FDur and FBekleyen_Sonuc; the real close follows
 * when the import has ended.
 */
#include "controls/TFormImport.h"

#include "controls/TCsvDialogParts.h"
#include "controls/TExportImport.h"
#include "controls/TOpenDialog.h"
#include "controls/TWexoListView.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/TGlobals.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QHash>
#include <QSet>

namespace {

// Titles and field names match in upper case by the Turkish rules, blanks ignored.
QString karsilastirma(const QString& S)
{
    return tarnStr::Bosluk_At(tarnStr::Buyuk_Harfe_Cevir(S));
}

// Writes a link as text with the zero-based column first: column 2 and the name Ad give "2->Ad".
// Sutun_ve_Alan_Adi_Al takes such an entry apart again.
QString baglanti(int Column, const QString& Alan_Adi)
{
    return QString::number(Column) + QStringLiteral("->") + Alan_Adi;
}

// Longest time the import goes without letting window messages through.
constexpr int64_t kOlayAraligi = 50;

} // namespace

TFormImport::TFormImport(TExportImport& AExport_Import, QWidget* Parent) : TTarnDialog(Parent), Export_Import(AExport_Import)
{
    setWindowTitle(QStringLiteral("İçe Aktar"));

    Panel_Main = new QWidget;
    Edit_Dosya = new QLineEdit;
    Btn_Arastir = new QPushButton(QStringLiteral("Dosya Seç"));
    Btn_Arastir->setAutoDefault(false);
    Combo_Separator = new QComboBox;
    // The separator may also be typed and be longer than one character; NoInsert keeps typed ones
    // out of the list.
    Combo_Separator->setEditable(true);
    Combo_Separator->setInsertPolicy(QComboBox::NoInsert);
    Combo_Separator->lineEdit()->setMaxLength(128);
    Combo_Separator->addItems({";", ",", "/", "?", "&", "=", "|"});
    Combo_Separator->setCurrentIndex(0);
    Combo_Separator->setMinimumWidth(80);
    Check_Ilk_Satir_Basliklari_Icerir = new QCheckBox(QStringLiteral(" İlk satır başlıkları içerir"));
    Check_Ilk_Satir_Basliklari_Icerir->setChecked(true);
    ListeView_Bakis = new TWexoListView;
    ListeView_Bakis->Editing = false;
    ListeView_Bakis->setFixedSize(680, 300);
    TCsvDialogParts::Yerini_Koru(ListeView_Bakis);
    Label_Aciklama = new QLabel(QStringLiteral("* Lütfen, sütun başlıklarına tıklayarak alanları eşleştiriniz."));
    TCsvDialogParts::Yerini_Koru(Label_Aciklama);
    Label_Aciklama->hide();

    auto* top = new QGridLayout(Panel_Main);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Dosya")), 0, 0);
    auto* file = new QHBoxLayout;
    file->addWidget(Edit_Dosya, 1);
    file->addWidget(Btn_Arastir);
    top->addLayout(file, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Ayıraç")), 1, 0);
    auto* separator = new QHBoxLayout;
    separator->addWidget(Combo_Separator);
    separator->addSpacing(12);
    separator->addWidget(Check_Ilk_Satir_Basliklari_Icerir);
    separator->addStretch();
    top->addLayout(separator, 1, 1);
    top->addWidget(ListeView_Bakis, 2, 0, 1, 2);
    top->addWidget(Label_Aciklama, 3, 0, 1, 2);

    QHBoxLayout* bottom = TCsvDialogParts::Alt_Satir(Gosterge, Btn_Tamam, QStringLiteral("Devam >>"), Btn_Iptal);
    // Stays disabled until Dosya_Yukle has put at least one row in the preview.
    Btn_Tamam->setEnabled(false);

    auto* l = new QVBoxLayout(this);
    l->addWidget(Panel_Main);
    l->addLayout(bottom);
    l->setSizeConstraint(QLayout::SetFixedSize);

    OD = new TOpenDialog(this);
    OD->DefaultExt = TCsvDialogParts::DefaultExt();
    OD->Filter = TCsvDialogParts::Filter();
    OD->InitialDir = TGlobals::ExportsFolder();
    Popup_Cols = new QMenu(this);

    connect(Btn_Arastir, &QPushButton::clicked, this, [this] { Btn_ArastirClick(); });
    Edit_Dosya->installEventFilter(this);
    connect(Edit_Dosya, &QLineEdit::editingFinished, this, [this] {
        // Typed names only; leaving the box unchanged keeps the links made.
        if (!Edit_Dosya->isModified())
            return;
        // Reset before loading, so that another editingFinished for the same text does not load
        // the file again.
        Edit_Dosya->setModified(false);
        Dosya_Yukle();
    });
    // Fires for each typed character as well as for a choice from the list. Every load rebuilds
    // the links, since another separator can give other columns. The connection comes after the
    // first setCurrentIndex, so building the dialog loads nothing.
    connect(Combo_Separator, &QComboBox::editTextChanged, this, [this] { Dosya_Yukle(); });
    connect(Check_Ilk_Satir_Basliklari_Icerir, &QCheckBox::toggled, this, [this] { Dosya_Yukle(); });
    ListeView_Bakis->OnColumnClick = [this](QObject*, int Column) { Sutun_Sec(Column); };
    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { Btn_TamamClick(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormImport::showEvent(QShowEvent* e)
{
    TTarnDialog::showEvent(e);
    tarnEkran::Form_Pozisyonu(this);
}

// Enter in the file box loads the typed file for its preview and links; it never presses
// "Devam >>", which would import before the columns were seen.
bool TFormImport::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Edit_Dosya && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The swallowed key never reaches the line edit, so editingFinished does not fire for
            // it and the load has to be done here.
            if (Edit_Dosya->isModified()) {
                Edit_Dosya->setModified(false);
                Dosya_Yukle();
            }
            return true;
        }
    }
    return TTarnDialog::eventFilter(Watched, Event);
}

void TFormImport::Btn_ArastirClick()
{
    OD->FileName = Edit_Dosya->text();
    if (!OD->Execute(this))
        return;
    // setText clears the modified flag, so editingFinished will not load this file; the explicit
    // call does.
    Edit_Dosya->setText(OD->FileName);
    Dosya_Yukle();
}

void TFormImport::Dosya_Yukle()
{
    Export_Import.Separator = Combo_Separator->currentText();
    // Read into a local list first, so that a failed read also leaves FSatirlar, the titles and
    // the links of the previous file in place.
    QStringList lines;
    // A file that is not there (or cannot be read) leaves the preview as it was.
    if (!QFileInfo(Edit_Dosya->text()).isFile() || !TExportImport::Dosyadan_Oku(Edit_Dosya->text(), lines))
        return;
    ListeView_Bakis->hide();
    QCoreApplication::processEvents();
    // Shows the list again on every way out, including the early return for an empty file.
    const auto shown = qScopeGuard([this] { ListeView_Bakis->show(); });
    ListeView_Bakis->Clear();
    ListeView_Bakis->SetColumns({});
    FSatirlar = lines;
    FBasliklar.clear();
    FSecilen_Sutun = -1;
    Export_Import.Linked_Fields.clear();
    if (FSatirlar.isEmpty()) {
        Label_Aciklama->hide();
        Btn_Tamam->setEnabled(false);
        return;
    }

    const bool basliklar = Check_Ilk_Satir_Basliklari_Icerir->isChecked();
    Export_Import.Satiri_Sutun_Yap(FSatirlar.constFirst(), FBasliklar);
    if (basliklar) {
        FSatirlar.removeFirst();
    } else {
        // Without a title line the first line only gives the number of columns and stays in
        // FSatirlar as data. Three columns are titled "Başlık1", "Başlık2" and "Başlık3".
        const qsizetype n = FBasliklar.size();
        FBasliklar.clear();
        for (qsizetype i = 1; i <= n; ++i)
            FBasliklar << QStringLiteral("Başlık") + QString::number(i);
    }
    // A title never reads as a link by itself, even one that looks like "1->Ad".
    for (const QString& t : FBasliklar)
        Export_Import.Linked_Fields << (t.contains(QStringLiteral("->")) ? QString() : t);
    if (basliklar) {
        // The link names the field as the owner spells it, so that the row handler,
        // which compares names more strictly, knows a title such as "KARTNO".
        QHash<QString, QString> alanlar;
        // An entry "-" is a separator for the column menu, not a field. If two names match each
        // other, the first one is kept.
        for (const QString& f : Export_Import.SelectedFields)
            if (f != QStringLiteral("-") && !alanlar.contains(karsilastirma(f)))
                alanlar.insert(karsilastirma(f), f);
        // With a title "KARTNO" in column 2 and a field "KartNo", both give the same key and entry
        // 2 becomes "2->KartNo". A title that matches no field keeps its plain text and so stays
        // unlinked.
        for (qsizetype i = 0; i < FBasliklar.size(); ++i) {
            const auto alan = alanlar.constFind(karsilastirma(FBasliklar[i]));
            if (alan != alanlar.constEnd() && !tarnStr::Trim(*alan).isEmpty())
                Export_Import.Linked_Fields[i] = baglanti(int(i), *alan);
        }
    }

    std::vector<TListColumn> columns;
    int width = 0;
    for (const QString& t : FBasliklar) {
        // At least 100 wide, or the title's length in characters if that is more: a title of 120
        // characters gives 120.
        columns.push_back({t, std::max<int>(100, int(t.size())), taLeftJustify});
        width += columns.back().Width;
    }
    ListeView_Bakis->SetColumns(std::move(columns));
    // Columns that fit the list leave room for one more row. At the fixed width of 680 the limit
    // is 675: six columns of 100 show up to 11 lines, seven show up to 10.
    const qsizetype shownLines = std::min<qsizetype>(width < ListeView_Bakis->width() - 5 ? 11 : 10, FSatirlar.size());
    QStringList fields;
    for (qsizetype i = 0; i < shownLines; ++i) {
        Export_Import.Satiri_Sutun_Yap(FSatirlar[i], fields);
        if (fields.isEmpty())
            continue;
        TListItem* item = ListeView_Bakis->Add();
        // The first field becomes the caption and the others the sub items: a, b, c gives caption
        // a and sub items b, c.
        item->Caption = fields.takeFirst();
        item->SubItems = fields;
    }
    // Judged by the rows shown, so a file with nothing but its title line leaves the button
    // disabled.
    const bool rows = ListeView_Bakis->Items().Count() > 0;
    Label_Aciklama->setVisible(rows);
    Btn_Tamam->setEnabled(rows);
}

void TFormImport::Sutun_Sec(int Column)
{
    if (FAktariliyor || ListeView_Bakis->Items().Count() == 0 || Column < 0 ||
        Column >= int(ListeView_Bakis->Columns().size()))
        return;
    // popup returns at once and the actions run later, so the column is kept in a member for them
    // to read.
    FSecilen_Sutun = Column;
    Popup_Cols->clear();
    Popup_Cols->addAction(QStringLiteral("İptal"), this, [this] { Sutun_Bagla(FSecilen_Sutun, QString()); });
    Popup_Cols->addSeparator();
    // Collects the fields already linked, this column's own included. They are left out of the
    // menu, so a field must be released with "İptal" before it can be given to another column.
    QSet<QString> bagli;
    int sutun;
    QString alan;
    for (int i = 0; i < Export_Import.Linked_Fields.size(); ++i)
        if (Export_Import.Sutun_ve_Alan_Adi_Al(i, sutun, alan))
            bagli.insert(karsilastirma(alan));
    for (const QString& f : Export_Import.SelectedFields) {
        if (f == QStringLiteral("-")) {
            Popup_Cols->addSeparator();
            continue;
        }
        if (bagli.contains(karsilastirma(f)))
            continue;
        // Qt takes a single "&" in a menu text as a shortcut mark, so it is doubled for display:
        // "A&B" is passed as "A&&B". The action still links the unchanged name f.
        QString caption = f;
        Popup_Cols->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")), this,
                              [this, f] { Sutun_Bagla(FSecilen_Sutun, f); });
    }
    Popup_Cols->popup(QCursor::pos());
}

void TFormImport::Sutun_Bagla(int Column, const QString& Alan_Adi)
{
    // The menu may act after a reload, which sets FSecilen_Sutun to -1; the click then changes
    // nothing.
    if (Column < 0 || Column >= int(ListeView_Bakis->Columns().size()) || Column >= Export_Import.Linked_Fields.size())
        return;
    // Header and link change together. An empty Alan_Adi, as "İptal" sends, clears both.
    ListeView_Bakis->Columns()[size_t(Column)].Caption = Alan_Adi;
    // The caption was changed in place through Columns(), so the repaint is asked for here.
    ListeView_Bakis->viewport()->update();
    Export_Import.Linked_Fields[Column] = Alan_Adi.isEmpty() ? QString() : baglanti(Column, Alan_Adi);
}

void TFormImport::Btn_TamamClick()
{
    // Ice_Aktar lets window messages through, so this can be called again before the first call is
    // over.
    if (FAktariliyor)
        return;
    if (!QFileInfo(Edit_Dosya->text()).isFile()) {
        tarnMesaj::Mesaj(this, QStringLiteral("Lütfen, verilerin alınacağı geçerli bir dosya seçiniz!   "),
                         QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    if (ListeView_Bakis->Items().Count() == 0) {
        tarnMesaj::Mesaj(this, QStringLiteral("Dosya boş!   "), QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    if (Export_Import.OnImport) {
        // Set here and not left to Ice_Aktar, so that it also covers OnImportCompleted. Btn_Iptal
        // lies outside the disabled panel and stays usable to stop the import.
        FAktariliyor = true;
        Panel_Main->setEnabled(false);
        Btn_Tamam->setEnabled(false);
        // Must be over before done is called below, because done only records its result while
        // FAktariliyor is set.
        const auto restore = qScopeGuard([this] {
            Panel_Main->setEnabled(true);
            Btn_Tamam->setEnabled(true);
            FAktariliyor = false;
            tarnEkran::Normal_Imlec();
        });
        tarnEkran::Kum_Saati();
        Ice_Aktar();
        // Called after a cancelled import too, then following OnImportCancel.
        if (Export_Import.OnImportCompleted)
            Export_Import.OnImportCompleted(&Export_Import);
    }
    // "İptal" pressed while the import ran closes the dialog now.
    const int sonuc = FBekleyen_Sonuc >= 0 ? FBekleyen_Sonuc : int(Accepted);
    // -1 means that no close is waiting; 0 cannot serve, being the code of Rejected. The reset
    // keeps an old result from closing a later run.
    FBekleyen_Sonuc = -1;
    done(sonuc);
}

void TFormImport::Ice_Aktar()
{
    // True when called directly and not through Btn_TamamClick. Only then is the flag cleared at
    // the end; otherwise the caller's guard does it.
    const bool disarida = !FAktariliyor;
    FAktariliyor = true;
    const auto restore = qScopeGuard([this, disarida] {
        Gosterge->hide();
        if (disarida)
            FAktariliyor = false;
    });
    Export_Import.Separator = Combo_Separator->currentText();
    // done sets this at every close, so a request left from an earlier one must not stop the new
    // run.
    FDur = false;
    Gosterge->setRange(0, int(FSatirlar.size()));
    Gosterge->setValue(0);
    Gosterge->show();

    // Nothing can change the links while the import runs: read them once.
    const int bagSayisi = int(Export_Import.Linked_Fields.size());
    std::vector<std::pair<int, QString>> baglar(static_cast<size_t>(bagSayisi));
    for (int j = 0; j < bagSayisi; ++j)
        Export_Import.Sutun_ve_Alan_Adi_Al(j, baglar[size_t(j)].first, baglar[size_t(j)].second);
    const QString bagsiz;

    TImportRowData satir;
    QStringList alanlar;
    // Set one interval back so that the first line already lets events run and the bar appears at
    // once.
    int64_t sonGecis = tarnZaman::MonotonicMSec() - kOlayAraligi;
    // The bar is set where it can be seen: as events run and when the loop ends (its
    // text is formatted anew on every change).
    qsizetype i = 0;
    // i lives outside the loop so that the guard can read it after a break. After all of 100 lines
    // i is 100 and min holds the bar at 100; after a stop at i = 4 it shows 5. Being declared
    // later, this guard runs before the one that hides the bar.
    const auto gosterge = qScopeGuard([&] { Gosterge->setValue(int(std::min(i + 1, FSatirlar.size()))); });
    for (; i < FSatirlar.size(); ++i) {
        if (tarnZaman::MonotonicMSec() - sonGecis >= kOlayAraligi) {
            Gosterge->setValue(int(i + 1));
            // Lets the bar move and "İptal" be pressed.
            QCoreApplication::processEvents();
            // Read again after the events, so the time they took does not count towards the next
            // interval.
            sonGecis = tarnZaman::MonotonicMSec();
        }
        Export_Import.Satiri_Sutun_Yap(FSatirlar[i], alanlar);
        for (qsizetype j = 0; j < alanlar.size(); ++j) {
            // A field past the first line's columns has no link.
            if (j < bagSayisi)
                satir.Ekle(baglar[size_t(j)].first, baglar[size_t(j)].second, alanlar[j]);
            else
                satir.Ekle(-1, bagsiz, alanlar[j]);
        }
        if (Export_Import.OnImport) {
            // A close requested while events ran reaches the handler as cancel already true. The
            // handler is still called for this line and can also set cancel itself.
            bool cancel = FDur;
            Export_Import.OnImport(&Export_Import, satir, cancel);
            if (cancel) {
                if (Export_Import.OnImportCancel)
                    Export_Import.OnImportCancel(&Export_Import);
                break;
            }
        }
        // The same object serves every line, so the fields of this one must go before the next is
        // added.
        satir.Clear_Data();
    }
}

// QDialog's accept and reject both end here, so "İptal" and Esc are caught as well. During an
// import the result is only noted, FDur stops the loop at the next line, and Btn_TamamClick calls
// done again once FAktariliyor is cleared.
void TFormImport::done(int Result)
{
    FDur = true;
    if (FAktariliyor) {
        FBekleyen_Sonuc = Result;
        return;
    }
    TTarnDialog::done(Result);
}
