/*
 * Lets the user choose a printer, a page range and a number of copies, then applies the choice to
 * the pages of a report control. Printing_Settings runs it: it sets PreviewMode, passes the
 * control and a settings record to SetReportControl, and executes the dialog modally. The radio
 * buttons decide which inputs are enabled. OK turns the inputs into page visibilities and writes
 * the choice into that same record, from which a later opening starts. SetReportControl has to
 * come before OK can be handled, since the OK path dereferences the record it stores.
 */
#include "report_engine/TFormPrinterReportSettings.h"

#include "core/TModalRunner.h"
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "report_engine/TFormPreview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

// Swallows a key that yields one printable character other than 0 to 9. Keys without text, such as
// the arrows, and control codes below 32 go on to QLineEdit. Pasted text is not checked here, so
// Digits_Number has to cope with other characters.
void TDigitEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString text = Event->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && !(text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TPrinterReportControl::Printing_Settings(bool _PreviewMode, POldSettings Old_Settings)
{
    auto* form = new TFormPrinterReportSettings(qobject_cast<QWidget*>(parent()));
    // Must be set before SetReportControl, which reads PreviewMode to decide which controls to
    // enable and whether to force a page range.
    form->PreviewMode = _PreviewMode;
    // OldSettings stands in when the caller passes no record, so the dialog gets something to read
    // from and write to either way.
    form->SetReportControl(this, Old_Settings ? Old_Settings : &OldSettings);
    TModalRunner::Execute(*form);
    tarnEkran::Form_Free(form);
}

// Works on the digits alone, so "1a2" gives 12 and "-5" gives 5.
int32_t TFormPrinterReportSettings::Digits_Number(const QString& Text, int32_t Empty)
{
    const QString digits = tarnMath::Rakamlari_Al(Text);
    if (digits.isEmpty())
        return Empty;
    int64_t value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        // Tested after each digit so that the 64-bit value cannot overflow however long the text
        // is: "3000000000" passes the limit at its tenth digit and comes back as 2147483647.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return int32_t(value);
}

TFormPrinterReportSettings::TFormPrinterReportSettings(QWidget* Parent) : TTarnDialog(Parent)
{
    setWindowTitle(QStringLiteral("Yazdırma Ayarları"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    auto* g1 = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Varsayılan Yazıcı:"), GroupBox1);
    Combo_Yazicilar = new QComboBox(GroupBox1);
    Combo_Yazicilar->setMinimumWidth(220);
    g1->addWidget(Label1);
    g1->addWidget(Combo_Yazicilar, 1);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Yazdırma Aralığı"), this);
    auto* g2 = new QGridLayout(GroupBox2);
    Radio_Tumu = new QRadioButton(QStringLiteral("Tümü"), GroupBox2);
    Radio_Tumu->setChecked(true);
    Radio_Sayfa = new QRadioButton(QStringLiteral("Sayfa"), GroupBox2);
    Radio_Sayfa->setEnabled(false);
    Radio_Secim = new QRadioButton(QStringLiteral("Seçim"), GroupBox2);
    Radio_Secim->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("İlk:"), GroupBox2);
    Edit_Ilk_No = new TDigitEdit(QStringLiteral("1"), GroupBox2);
    Label3 = new QLabel(QStringLiteral("Son:"), GroupBox2);
    Edit_Son_No = new TDigitEdit(QStringLiteral("1"), GroupBox2);
    CheckList_Sayfalar = new QListWidget(GroupBox2);
    CheckList_Sayfalar->setMinimumHeight(120);
    Label5 = new QLabel(QStringLiteral("Kopya Sayısı:"), GroupBox2);
    Edit_Kopya = new TDigitEdit(QStringLiteral("1"), GroupBox2);
    for (auto* e : {Edit_Ilk_No, Edit_Son_No, Edit_Kopya})
        e->setFixedWidth(70);
    g2->addWidget(Radio_Tumu, 0, 0, 1, 4);
    g2->addWidget(Radio_Sayfa, 1, 0);
    g2->addWidget(Label2, 1, 1);
    g2->addWidget(Edit_Ilk_No, 1, 2);
    g2->addWidget(Label3, 1, 3);
    g2->addWidget(Edit_Son_No, 1, 4);
    g2->addWidget(Radio_Secim, 2, 0);
    g2->addWidget(CheckList_Sayfalar, 3, 0, 1, 5);
    g2->addWidget(Label5, 4, 0, 1, 2);
    g2->addWidget(Edit_Kopya, 4, 2);
    layout->addWidget(GroupBox2);

    auto* buttons = new QHBoxLayout;
    BtnTamam = new QPushButton(QStringLiteral("Tamam"), this);
    BtnTamam->setDefault(true);
    BtnIptal = new QPushButton(QStringLiteral("İptal"), this);
    buttons->addStretch();
    buttons->addWidget(BtnTamam);
    buttons->addWidget(BtnIptal);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal comes from the user's clicks and not from setChecked, which is why
    // SetReportControl calls the matching handler itself after checking a button.
    connect(Radio_Tumu, &QRadioButton::clicked, this, [this] { Radio_TumuClick(); });
    connect(Radio_Sayfa, &QRadioButton::clicked, this, [this] { Radio_SayfaClick(); });
    connect(Radio_Secim, &QRadioButton::clicked, this, [this] { Radio_SecimClick(); });
    connect(BtnTamam, &QPushButton::clicked, this, [this] { BtnTamamClick(); });
    connect(BtnIptal, &QPushButton::clicked, this, [this] { reject(); });
}

// Brings the inputs in line with PreviewMode, the page count and the remembered choice.
// OldSettings must not be null and must outlive the dialog, because only the pointer is kept and
// OK writes through it.
void TFormPrinterReportSettings::SetReportControl(TPrinterReportControl* PrinterRptControl,
                                                  POldSettings OldSettings)
{
    tarnEkran::Kum_Saati();
    FRpt = PrinterRptControl;
    FOldSetttings = OldSettings;
    Radio_Tumu->setEnabled(PreviewMode);
    Radio_Sayfa->setEnabled(!PreviewMode);
    Edit_Ilk_No->setEnabled(!PreviewMode);
    Edit_Son_No->setEnabled(!PreviewMode);
    Radio_Secim->setEnabled(false);
    Label2->setEnabled(false);
    Label3->setEnabled(false);
    CheckList_Sayfalar->setEnabled(false);
    // A reference to the caller's record, so the assignment to Secili below changes it at once,
    // even if the dialog is cancelled later.
    TOldSettings& s = *FOldSetttings;
    Edit_Kopya->setText(QString::number(s.Kopya >= 1 ? s.Kopya : 1));
    if (!PreviewMode) {
        s.Secili = 1;
        Radio_Sayfa->setChecked(true);
    }
    const int pages = FRpt ? FRpt->Lines.PageCount() : 0;
    // With fewer than two pages there is nothing to select from, so "Seçim" stays disabled and
    // only the numbers are filled in: 1 to 1 in preview, the remembered range otherwise.
    if (pages < 2) {
        Edit_Ilk_No->setText(PreviewMode ? QStringLiteral("1") : QString::number(s.Ilk));
        Edit_Son_No->setText(PreviewMode ? QStringLiteral("1") : QString::number(s.Son));
    } else {
        Radio_Sayfa->setEnabled(true);
        Radio_Secim->setEnabled(true);
        // A negative Secili means no choice is remembered yet. The dialog then offers all pages
        // and shows the full span, for example 1 to 5 for five pages. Otherwise 0 stands for all,
        // 1 for the range and 2 for the ticked pages, the same codes that OK records.
        if (s.Secili < 0) {
            Edit_Ilk_No->setText(QStringLiteral("1"));
            Edit_Son_No->setText(QString::number(pages));
            Radio_Tumu->setChecked(true);
            Radio_TumuClick();
        } else {
            Edit_Ilk_No->setText(QString::number(s.Ilk));
            Edit_Son_No->setText(QString::number(s.Son));
            if (s.Secili == 0) {
                Radio_Tumu->setChecked(true);
                Radio_TumuClick();
            } else if (s.Secili == 1) {
                Radio_Sayfa->setChecked(true);
                Radio_SayfaClick();
            } else if (s.Secili == 2) {
                Radio_Secim->setChecked(true);
                Radio_SecimClick();
            }
        }
    }
    tarnEkran::Normal_Imlec();
}

void TFormPrinterReportSettings::showEvent(QShowEvent* Event)
{
    TTarnDialog::showEvent(Event);
    // A dialog can receive several show events. Filling the printer list again would throw away
    // the printer the user has picked, so the work is done on the first one only.
    if (FShown)
        return;
    FShown = true;
    tarnEkran::Form_Pozisyonu(this);
    int current = -1;
    Combo_Yazicilar->clear();
    Combo_Yazicilar->addItems(TRptPrinter::Printers(current));
    Combo_Yazicilar->setCurrentIndex(current);
    // Remembered so that OK can tell whether the user moved to another printer.
    FAktifYazici = current;
    Fill_Pages(true);
}

// Rebuilds the list from the pages' present visibility, so ticks not yet applied are lost. Row i
// has to stay page i, because OK looks up the ticks by that position.
void TFormPrinterReportSettings::Fill_Pages(bool SelectFirst)
{
    CheckList_Sayfalar->clear();
    if (!FRpt)
        return;
    for (int i = 0; i < FRpt->Lines.PageCount(); ++i) {
        const TPage page = FRpt->Lines.Get_Pages(i);
        auto* item = new QListWidgetItem(Page_List_Text(page.Page_Name, i + 1), CheckList_Sayfalar);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(page.Visible ? Qt::Checked : Qt::Unchecked);
    }
    if (SelectFirst && CheckList_Sayfalar->count() > 1)
        CheckList_Sayfalar->setCurrentRow(0);
}

void TFormPrinterReportSettings::Radio_TumuClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Edit_Ilk_No, Edit_Son_No, CheckList_Sayfalar})
        w->setEnabled(false);
}

void TFormPrinterReportSettings::Radio_SayfaClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Edit_Ilk_No, Edit_Son_No})
        w->setEnabled(true);
    CheckList_Sayfalar->setEnabled(false);
}

// Going back to this choice refills the list, which resets the ticks to what the pages hold.
void TFormPrinterReportSettings::Radio_SecimClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Edit_Ilk_No, Edit_Son_No})
        w->setEnabled(false);
    CheckList_Sayfalar->setEnabled(true);
    Fill_Pages(true);
}

// Switches the printer if needed, records the choice, then sets each page's visibility. The record
// is written before the range is checked, so it changes even when the pages do not.
void TFormPrinterReportSettings::Yazdirilacak_Sayfalari_Belirle()
{
    // An index of -1 means no printer is selected, and an unchanged index needs no switch.
    if (Combo_Yazicilar->currentIndex() != FAktifYazici && Combo_Yazicilar->currentIndex() >= 0) {
        tarnEkran::Kum_Saati();
        TRptPrinter::Choose(Combo_Yazicilar->currentText());
        tarnEkran::Normal_Imlec();
    }
    int32_t first = Digits_Number(Edit_Ilk_No->text(), 0);
    int32_t last = Digits_Number(Edit_Son_No->text(), 0);
    // A range typed backwards is accepted: 7 to 3 becomes 3 to 7. An empty field counts as 0 and
    // so ends up in first.
    if (first > last)
        std::swap(first, last);
    const int pages = FRpt ? FRpt->Lines.PageCount() : 0;
    TOldSettings& s = *FOldSetttings;
    if (Radio_Tumu->isChecked()) {
        s.Secili = 0;
        first = 1;
        last = pages;
    } else if (Radio_Sayfa->isChecked())
        s.Secili = 1;
    else if (Radio_Secim->isChecked())
        s.Secili = 2;
    s.Ilk = first;
    s.Son = last;
    // A bound of 0 ends the work here with the visibilities untouched. That covers an empty field,
    // and also "Tümü" on a report without pages, where last is 0.
    if (first < 1 || last < 1 || !FRpt)
        return;
    // The typed numbers start at 1 and the page index at 0, hence i + 1. The range 2 to 3 shows
    // indexes 1 and 2, and an end beyond the last page simply shows everything from first on.
    for (int i = 0; i < pages; ++i) {
        bool visible = true;
        if (Radio_Sayfa->isChecked())
            visible = i + 1 >= first && i + 1 <= last;
        else if (Radio_Secim->isChecked()) {
            const QListWidgetItem* item = CheckList_Sayfalar->item(i);
            visible = item && item->checkState() == Qt::Checked;
        }
        FRpt->Lines.SetPageVisible(i, visible);
    }
}

void TFormPrinterReportSettings::BtnTamamClick()
{
    Yazdirilacak_Sayfalari_Belirle();
    // Both an empty field and a typed 0 become one copy.
    FOldSetttings->Kopya = std::max(Digits_Number(Edit_Kopya->text(), 1), 1);
    accept();
}
