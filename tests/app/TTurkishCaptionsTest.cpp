// What the operator reads on the devices page and the panel settings window: the named
// captions as a table read from the windows, and no English word on any page the
// operator is shown.
#include "app/TFormMain.h"
#include "controls/TMyComboBox.h"
#include "model/TDoors.h"
#include "panel/TPanelDeviceInfo.h"
#include "tests/app/TPanelDeviceFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

// Runs on the device fixture, which supplies the page, the settings panel and the device list. The
// helper gathers displayed texts from a widget tree, so the test can search whole pages for
// leftover words instead of naming each control.
class TTurkishCaptionsTest : public TPanelDeviceFixture
{
protected:
    // Every text a shown control of W carries: captions, tab titles, list entries, grid cells.
    static QStringList Texts(QWidget* W)
    {
        QStringList out;
        // isVisibleTo asks whether the label would show if W were shown, so the result does not
        // depend on W being on screen itself.
        for (QLabel* l : W->findChildren<QLabel*>())
            if (l->isVisibleTo(W))
                out << l->text();
        for (QAbstractButton* b : W->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(W))
                out << b->text() << b->toolTip();
        for (QGroupBox* g : W->findChildren<QGroupBox*>())
            if (g->isVisibleTo(W))
                out << g->title();
        // Titles of hidden tabs are left out, in line with the page loop in the test, which skips
        // those tabs too.
        for (QTabWidget* t : W->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    out << t->tabText(i);
        // Combo entries are gathered without opening the list, and without the visibility test
        // used above; grid cells below are treated the same way.
        for (QComboBox* c : W->findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        for (TTarnGrid* g : W->findChildren<TTarnGrid*>())
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c)
                    out << g->Cells(c, r);
        return out;
    }
};

TEST_P(TTurkishCaptionsTest, TheReaderAndSensorPagesSpeakTurkish)
{
    // Two readers are given so that the reader list has rows to show; the name returns in the
    // expected door text further down.
    Seed_Device(QStringLiteral("Ana Giriş Paneli"), QStringLiteral("10.0.0.9"), 5000,
                [](TDevice& D) { D.FReader_Count = 2; });
    Open();
    Select(QStringLiteral("Ana Giriş Paneli"));

    // the settings body stands in the devices page once embedded
    QString baudLabel;
    // Both trees are searched because the label may sit under either parent after embedding. If
    // none matches, baudLabel stays empty and the "serial speed" row fails.
    for (QLabel* l : Page->PagePanel()->findChildren<QLabel*>() + Panel->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Baud")))
            baudLabel = l->text();
    TDoors::TDoor door;
    // The door points at the seeded device by code and name. With reader number 1, Reader_Text has
    // to give "(Ana Giriş Paneli |  1.Okuyucu)", with two blanks after the bar.
    door.Code_Devices = List()[0]->Code;
    door.Device_Name = List()[0]->Device_Name;
    door.Reader_Num = 1;
    QString readerText;
    TDoors::Reader_Text(&door, readerText);

    struct TRow
    {
        const char* Where;
        QString Shown;
        QString Expected;
    };
    // The texts are read while the table is built, before the loop below switches tabs. The
    // interlock boxes count from 0 while their captions count from 1, so box 15 reads "
    // Okuyucu-16", leading blank included.
    const TRow rows[] = {
        {"reader list, row 1", Panel->Grid_Readers->Cells(1, 1), QStringLiteral("Okuyucu-1")},
        {"interlock box 1", Panel->Check_Interlock_Reader_Relay[0]->text(), QStringLiteral(" Okuyucu-1")},
        {"interlock box 16", Panel->Check_Interlock_Reader_Relay[15]->text(), QStringLiteral(" Okuyucu-16")},
        {"local sensors, row 4", Panel->Grid_Local_Sensors->GridCaptions().ColCaptions().Captions().value(4),
         QStringLiteral("Sabotaj Anahtarı")},
        {"tamper task 1", TPanelDeviceInfo::Tamper_Sensor_Task_ToString(TPDeviceLib::tswmTamperSwitch),
         QStringLiteral("Sabotaj Anahtarı")},
        {"serial speed", baudLabel, QStringLiteral("Baud Hızı")},
        {"door's reader", readerText, QStringLiteral("(Ana Giriş Paneli |  1.Okuyucu)")},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(r.Shown, r.Expected) << r.Where;
    // The reverse of the "tamper task 1" row: the translated caption must still map back to the
    // same enum value.
    EXPECT_EQ(TPanelDeviceInfo::Tamper_Sensor_Task_FromString(QStringLiteral("Sabotaj Anahtarı")),
              TPDeviceLib::tswmTamperSwitch);

    // every page the operator is shown, the devices page above them
    static const QRegularExpression english(
        QStringLiteral("\\b(Reader|Tamper|Switch|Baudrate|Folder|Device|Sensor|Relay)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QTabWidget* pages = Panel->PageControl;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        // The page is made current and pending events are run before reading, so texts filled in
        // on showing are already there.
        pages->setCurrentIndex(i);
        TTestWindow::Pump();
        // The pattern takes whole words in any letter case: "Reader-1" would be caught, since the
        // hyphen ends the word, while "Okuyucu-1" passes.
        for (const QString& t : Texts(pages->widget(i)))
            EXPECT_FALSE(english.match(t).hasMatch()) << pages->tabText(i).toStdString() << ": " << t.toStdString();
    }
    for (const QString& t : Texts(Page->PagePanel()))
        EXPECT_FALSE(english.match(t).hasMatch()) << t.toStdString();
    // Brings the reader page back to the front for the picture, as the loop ended on the last
    // visible tab.
    pages->setCurrentWidget(Panel->TabSheet_Readers);
    TTestWindow::SavePng(Form.get(), "TurkishCaptions_Readers");
}

PORTAVO_DB_TEST_SUITE(TTurkishCaptionsTest);
