/*
 * Exercises message boxes, window-centring arithmetic, parent-chain lookups and the wait cursor.
 * The message tests create a TRecordingSink first, call tarnMesaj::Mesaj, and then read back the
 * beeps and messages the sink collected. Those lists keep what earlier calls added, so a test that
 * calls repeatedly either clears them or makes a new sink. The tarnEkran tests feed plain numbers
 * where the rounding matters and build real widgets where position, ownership or cursor state
 * matters.
 */
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

TEST(tarnMesaj, OwnedBoxBeepsItsStyleAndGoesToTheOwnersWindow)
{
    TRecordingSink sink;
    TTestWindow w;
    // The window is the button's Qt parent and deletes it. Mesaj gets the button, yet the recorded
    // owner must be the window around it.
    auto* button = new QPushButton(&w);
    for (unsigned style : {16u, 48u, 64u}) {
        sink.Beeps.clear();
        sink.Messages.clear();
        tarnMesaj::Mesaj(button, QStringLiteral("Kayıt silinemedi"), QStringLiteral("Uyarı"), style);
        ASSERT_EQ(sink.Beeps, std::vector<unsigned>{style});
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, QStringLiteral("Kayıt silinemedi"));
        EXPECT_EQ(sink.Messages[0].Caption, QStringLiteral("Uyarı"));
        EXPECT_EQ(sink.Messages[0].Style, style);
        EXPECT_EQ(sink.Messages[0].Owner, &w);
    }
    // Beeps stays uncleared because nothing below reads it. A number is accepted as the text, and
    // without a control the owner stays null.
    sink.Messages.clear();
    tarnMesaj::Mesaj(nullptr, 42, QStringLiteral("Bilgi"), 64);
    EXPECT_EQ(sink.Messages[0].Text, QStringLiteral("42"));
    EXPECT_EQ(sink.Messages[0].Owner, nullptr);
}

TEST(tarnMesaj, PlainBoxBeepsButShowsNoIconAndTheApplicationTitle)
{
    TRecordingSink sink;
    // The separator is kept between calls, so it is set here instead of relying on what an earlier
    // test left; 2.5 then reads "2,5".
    tarnMath::SetOndalik_Ayiraci(QChar(','));
    tarnMesaj::Mesaj(2.5, 48);
    EXPECT_EQ(sink.Beeps, std::vector<unsigned>{48});
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, QStringLiteral("2,5"));
    // The 48 reaches only the beep: the box itself carries the plain MB_OK style and so no icon.
    EXPECT_EQ(sink.Messages[0].Style, MB_OK);
    EXPECT_EQ(sink.Messages[0].Caption, QGuiApplication::applicationDisplayName());
}

TEST(tarnMesaj, ValuesAreJoinedBySeparatorOrInPairs)
{
    struct Case {
        std::initializer_list<tarnMesaj::TDeger> Values;
        QChar Sep;
        QString Shown;
    };
    // A '|' does not appear in the text: it switches to pairs, two values run together and then a
    // carriage return. Four values therefore end in a return, while the odd third value of "AB\rC"
    // stands last without one.
    const Case cases[] = {
        {{"A", "B", "C"}, ';', "A;B;C"},
        {{"A", "B", "C"}, '|', QStringLiteral("AB\rC")},
        {{"A", "B", "C", "D"}, '|', QStringLiteral("AB\rCD\r")},
        {{"Kapı", 3}, ' ', QStringLiteral("Kapı 3")},
        {{}, ';', ""},
        {{"A", ""}, ';', "A;"},  // only the one trailing separator goes
    };
    for (const Case& c : cases) {
        // A new sink for each case keeps Messages[0] the message of that case.
        TRecordingSink sink;
        tarnMesaj::Mesaj(c.Values, c.Sep, mtWarning);
        // With a dialog type instead of a style number there is no beep; mtWarning picks both the
        // caption and the icon.
        EXPECT_TRUE(sink.Beeps.empty());
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, c.Shown);
        EXPECT_EQ(sink.Messages[0].Caption, QStringLiteral("Uyarı"));
        EXPECT_EQ(sink.Messages[0].Style, MB_ICONWARNING);
    }
}

TEST(tarnEkran, CentringRulesTruncateAndRoundHalvesToEven)
{
    // (1024 - 300 + 1) div 2 = 362; (768 - 40 + 1 - 201) / 2 = 264
    EXPECT_EQ(tarnEkran::Ortala_Pozisyonu(1024, 768, 40, 300, 201), QPoint(362, 264));
    // 264.5 goes to 264, 265.5 to 266
    EXPECT_EQ(tarnEkran::Ortala_Pozisyonu(1024, 768, 40, 300, 200).y(), 264);
    // A task bar of 38 gives (768 - 38 + 1 - 200) / 2 = 265.5, the half that must go up to an even
    // number.
    EXPECT_EQ(tarnEkran::Ortala_Pozisyonu(1024, 768, 38, 300, 200).y(), 266);
    // no task bar: full height; a form higher than the screen goes above it
    EXPECT_EQ(tarnEkran::Ortala_Pozisyonu(800, 600, 0, 100, 1001).y(), -200);
    // The monitor's left edge, 1920, has to be added, or the form would land on the screen beside
    // it. Vertically the middle of the free height is (1024 - 40) / 2 = 492, less half the form,
    // 100.
    EXPECT_EQ(tarnEkran::Ortala_Monitor(QRect(1920, 0, 1280, 1024), 40, 301, 201), QPoint(1920 + 640 - 150, 492 - 100));
}

TEST(tarnEkran, FormsAreCentredOnTheScreen)
{
    QWidget form;
    form.resize(200, 100);
    QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_NE(s, nullptr);
    tarnEkran::Form_Ortala(nullptr, &form, true);
    const QRect g = QGuiApplication::screens().first()->geometry();
    EXPECT_EQ(form.pos(), QPoint(g.left() + g.width() / 2 - 100, g.top() + g.height() / 2 - 50));
    tarnEkran::Form_Pozisyonu(&form);
    // The extra pixel matters on an odd width: at 801 this gives 602 / 2 = 301, where the formula
    // for Form_Ortala above gives 400 - 100 = 300.
    EXPECT_EQ(form.x(), (s->geometry().width() - 200 + 1) / 2);
}

TEST(tarnEkran, ParentFormAndOriginFollowTheParentChain)
{
    TTestWindow w;
    auto* outer = new QWidget(&w);
    outer->move(10, 20);
    auto* inner = new QWidget(outer);
    inner->move(3, 4);
    EXPECT_EQ(tarnEkran::GetParentForm(inner, false), &w);
    EXPECT_EQ(tarnEkran::GetParentForm(&w, false), &w);
    EXPECT_EQ(tarnEkran::GetParentForm(nullptr, false), nullptr);
    // The offsets add up along the chain: 3 + 10 and 4 + 20.
    EXPECT_EQ(tarnEkran::ParentOrigin(inner), QPoint(13, 24));
    EXPECT_EQ(tarnEkran::ParentOrigin(nullptr), QPoint(0, 0));
    QWidget loose;
    loose.move(5, 6);
    auto* child = new QWidget(&loose);
    child->move(1, 2);
    // The position of a top-level window is not part of the sum, so the (5, 6) of loose must not
    // show up.
    EXPECT_EQ(tarnEkran::ParentOrigin(child), QPoint(1, 2));
}

TEST(tarnEkran, HourglassHasNoNestingAndWindowSearchNeedsAName)
{
    tarnEkran::Kum_Saati();
    // The second call is deliberate. Qt stacks override cursors, so pushing twice would leave one
    // behind after the single Normal_Imlec below.
    tarnEkran::Kum_Saati();
    EXPECT_EQ(tarnEkran::Ekran_Imleci(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    tarnEkran::Normal_Imlec();
    EXPECT_EQ(tarnEkran::Ekran_Imleci(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Starts with non-zero values so that the reset to an empty rectangle after a failed search is
    // visible.
    QRect r(1, 2, 3, 4);
    EXPECT_EQ(tarnEkran::Nesne_Pozisyonu_Bul(nullptr, nullptr, r), nullptr);
    EXPECT_EQ(r, QRect(0, 0, 0, 0));
    TTestWindow w;
    w.setWindowTitle(QStringLiteral("Kapı Listesi"));
    w.show();
    EXPECT_EQ(tarnEkran::Nesne_Pozisyonu_Bul(nullptr, u"Kapı Listesi", r), &w);
    EXPECT_EQ(r, w.frameGeometry());
    EXPECT_EQ(tarnEkran::Nesne_Pozisyonu_Bul(u"Shell_TrayWnd", nullptr, r), nullptr);
}
