/*
 * Builds a two-tab dialog in code and fills it from its own copy of a zone each time it is shown.
 * The number and text boxes are filled by showEvent and are not written back here, while the
 * colour and font buttons change the zone copy at once. Row numbers 0 to 3 tie everything
 * together: Captions, Defaults, the three widget arrays and Item() must keep the same order.
 */
#include "sync/TFormCapacityForm.h"

#include "controls/TDialogParts.h"
#include "controls/TNumberEdit.h"
#include "core/tarnStr.h"
#include "platform/TColor.h"
#include "platform/TScreens.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char16_t* const Captions[4] = {u"Kapasite", u"İçeride", u"Girebilir", u"Mesaj"};
// Texts put in place of blank ones by showEvent. They differ from Captions in rows 1 to 3, so the
// two tables cannot be merged.
const char16_t* const Defaults[4] = {u"Kapasite", u"Dolu", u"Boş", u"HOŞ GELDİNİZ"};

} // namespace

TFormCapacityForm::TFormCapacityForm(QWidget* Parent) : TTarnDialog(Parent), FZone(std::make_unique<TZone>())
{
    setWindowTitle(QStringLiteral("Kapasite Ayarları"));
    setFixedSize(520, 330);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));

    PageControl = new QTabWidget;
    auto* numbers = new QWidget;
    auto* settings = new QWidget;
    PageControl->addTab(numbers, QStringLiteral("Sayılar     "));
    PageControl->addTab(settings, QStringLiteral("Ayarlar     "));

    Edit_Capacity = new TNumberEdit;
    Edit_Inside = new TNumberEdit;
    Edit_Monitor_IP = new QLineEdit;
    Combo_Monitor = new QComboBox;
    auto* nl = new QGridLayout(numbers);
    nl->addWidget(new QLabel(QStringLiteral("Kapasite")), 0, 0);
    nl->addWidget(Edit_Capacity, 0, 1);
    nl->addWidget(new QLabel(QStringLiteral("İçeride")), 1, 0);
    nl->addWidget(Edit_Inside, 1, 1);
    Label_Monitor_IP = new QLabel(QStringLiteral("Monitör IP"));
    nl->addWidget(Label_Monitor_IP, 2, 0);
    nl->addWidget(Edit_Monitor_IP, 2, 1);
    nl->addWidget(Combo_Monitor, 3, 1);
    nl->setRowStretch(4, 1);
    nl->setColumnStretch(1, 1);

    auto* sl = new QGridLayout(settings);
    for (int i = 0; i < 4; ++i) {
        Edit_Texts[i] = new QLineEdit;
        Btn_Colors[i] = new QPushButton(QStringLiteral("Renk"));
        Btn_Fonts[i] = new QPushButton(QStringLiteral("Font"));
        Btn_Colors[i]->setAutoDefault(false);
        Btn_Fonts[i]->setAutoDefault(false);
        sl->addWidget(new QLabel(QString::fromUtf16(Captions[i])), i, 0);
        sl->addWidget(Edit_Texts[i], i, 1);
        sl->addWidget(Btn_Colors[i], i, 2);
        sl->addWidget(Btn_Fonts[i], i, 3);
        // i is captured by value because the loop is over when the click comes. The chosen colour
        // goes straight into the zone copy, so it is there for the caller without being read from
        // a box; a cancelled colour dialog gives an invalid colour and changes nothing.
        connect(Btn_Colors[i], &QPushButton::clicked, this, [this, i] {
            TZoneItem* item = Item(i);
            const QColor c = QColorDialog::getColor(ColorToQColor(item->Font.Color), this);
            if (c.isValid())
                item->Font.Color = QColorToColor(c);
        });
        connect(Btn_Fonts[i], &QPushButton::clicked, this, [this, i] {
            TZoneItem* item = Item(i);
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, item->Font.ToQFont(), this);
            if (ok)
                item->Font.AssignQFont(f);
        });
    }
    sl->setRowStretch(4, 1);
    sl->setColumnStretch(1, 1);

    auto* buttons = TDialogParts::Ok_Cancel_Row(nullptr, Btn_Tamam, Btn_Iptal);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl);
    main->addLayout(buttons);
    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { accept(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });

    // index is both the position in the combo and the data stored with the entry. The primary
    // screen is preselected; if none is marked primary, entry 0 is. The second screen in the list,
    // when not primary, reads "2. Monitör" and carries 1.
    int index = 0, primary = 0;
    for (const TScreens::TScreen& s : TScreens::List()) {
        const QString name = s.Primary ? QStringLiteral("Birincil Monitör") : QStringLiteral("%1. Monitör").arg(index + 1);
        Combo_Monitor->addItem(name + QStringLiteral(" (%1 x %2)").arg(s.Geometry.width()).arg(s.Geometry.height()), index);
        if (s.Primary)
            primary = index;
        ++index;
    }
    Combo_Monitor->setCurrentIndex(primary);
}

TFormCapacityForm::~TFormCapacityForm() = default;

TFormCapacityForm::TZoneItem* TFormCapacityForm::Item(int Index)
{
    // Index is not checked and must be 0 to 3.
    TZoneItem* items[4] = {&FZone->Capacity_Item, &FZone->Full_Item, &FZone->Free_Item, &FZone->Welcome_Item};
    return items[Index];
}

void TFormCapacityForm::showEvent(QShowEvent* Event)
{
    Edit_Capacity->SetValue(FZone->Capacity_Item.Value);
    Edit_Inside->SetValue(FZone->Full_Item.Value);
    Edit_Monitor_IP->setText(FZone->Monitor_IP);
    // A Monitor_No outside the list, such as 2 with two screens, leaves the present selection
    // alone.
    if (Combo_Monitor->count() > 0 && FZone->Monitor_No >= 0 && FZone->Monitor_No < Combo_Monitor->count())
        Combo_Monitor->setCurrentIndex(FZone->Monitor_No);
    for (int i = 0; i < 4; ++i) {
        TZoneItem* item = Item(i);
        // The default is written into the zone as well as the box, so the zone copy no longer
        // holds a blank text after the dialog was shown.
        if (tarnStr::Bosluk_At(item->Text).isEmpty())
            item->Text = QString::fromUtf16(Defaults[i]);
        Edit_Texts[i]->setText(item->Text);
    }
    // The monitor choice is filled in but kept out of sight, so its boxes still hold the zone's
    // values for code that reads them.
    Label_Monitor_IP->hide();
    Edit_Monitor_IP->hide();
    Combo_Monitor->hide();
    TTarnDialog::showEvent(Event);
}
