/*
 * Checks how a menu form lends its content to a host window: placing the form moves its panel into
 * the host and stores a callback, after which showing, hiding and change reports act through those
 * two. The tests also call these methods before placing and on a form that has no panel.
 */
#include "controls/TBaseMenuForm.h"
#include "tests/support/TTestWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class Page : public TBaseMenuForm {
public:
    int Prepared = 0;
    std::vector<uint16_t> Keys;
    void Form_Hazirla() override { ++Prepared; }
    void Form_KeyDown(uint16_t& Key, TShiftState) override { Keys.push_back(Key); }
};

// One call of the change callback, with the fields in the order of its arguments.
struct Note {
    QObject* Sender;
    uint16_t Flags;
    QObject* Data;
};
}

TEST(TBaseMenuForm, PanelMovesIntoTheHostShowsHidesAndRaisesChanges)
{
    TTestWindow host;
    auto* hostPanel = new QWidget(&host);
    hostPanel->setGeometry(0, 0, 400, 300);
    Page page;
    auto* label = new QLabel(&page);
    // QLabel derives from QFrame, so a plain cast would accept it. Being created first, it would
    // win if the search did not tell the two apart.
    label->setObjectName("panel_form");  // a label is no panel
    auto* content = new QFrame(&page);
    // The name matches despite its case and outer blanks. The later frame matches too, but stays
    // with the page.
    content->setObjectName(" Panel_Form ");
    auto* second = new QFrame(&page);
    second->setObjectName("PANEL_FORM");
    auto* edit = new QLineEdit(content);
    std::vector<Note> notes;

    page.Degisiklik_Bildir(&page, 0x0001, nullptr);  // nothing stored yet: nothing happens
    page.Form_Yerlestir(hostPanel, [&](QObject* s, uint16_t f, QObject* d) { notes.push_back({s, f, d}); });
    page.Form_Hazirla();
    // Hidden explicitly before the host is shown, so showing the host must not bring the panel up.
    page.Form_Gizle();
    ASSERT_EQ(page.PagePanel(), content);
    EXPECT_EQ(content->parentWidget(), hostPanel);
    EXPECT_EQ(second->parentWidget(), &page);
    EXPECT_EQ(page.Prepared, 1);
    ASSERT_TRUE(host.ShowActive());
    EXPECT_FALSE(content->isVisible());

    page.Form_Goster();
    EXPECT_TRUE(content->isVisible());
    ASSERT_TRUE(TTestWindow::Focus(edit));
    page.Form_Gizle();
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(edit->hasFocus());

    QObject data;
    page.Degisiklik_Bildir(&page, 0x0200, &data);
    // Exactly one note also proves that the call made before placing was not kept and delivered
    // later.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Sender, &page);
    EXPECT_EQ(notes[0].Flags, 0x0200);
    EXPECT_EQ(notes[0].Data, &data);
}

TEST(TBaseMenuForm, PageWithoutPanelIsPlacedEmpty)
{
    TTestWindow host;
    Page page;
    // A frame without the expected name does not count as a panel, so the calls below run with
    // neither a panel nor a callback.
    new QFrame(&page);
    page.Form_Yerlestir(&host, {});
    EXPECT_EQ(page.PagePanel(), nullptr);
    page.Form_Goster();
    page.Form_Gizle();
    page.Degisiklik_Bildir(&page, 1, nullptr);
}
