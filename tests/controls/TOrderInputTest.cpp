/*
 * Tests a captioned input that wraps a line edit: how caption and edit share the area, where a
 * click leaves the caret, which events are passed on, and how length limits and time shapes
 * behave. The fixture puts the input beside a second line edit, which gives the focus somewhere
 * else to go, so that entering and leaving can be provoked. Showing the window completes loading,
 * and the input acts differently before and after it, so the order of setup and Show matters in
 * these tests.
 */
#include "controls/TOrderInput.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "tests/support/TTestWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct InputFixture : ::testing::Test {
    TTestWindow Window{QSize(400, 300)};
    // Window is declared first because both widgets take it as parent while they are constructed;
    // it also deletes them.
    TOrderInput* Input = new TOrderInput(&Window);
    QLineEdit* Other = new QLineEdit(&Window);

    void SetUp() override
    {
        // The separator belongs to tarnMath, not to the input, so it is set before each test
        // whatever an earlier one left.
        tarnMath::SetOndalik_Ayiraci(u',');
        Input->setGeometry(10, 10, 170, 40);
        Other->setGeometry(10, 200, 100, 24);
    }
    // Shown and painted once, so the caption has finished loading.
    void Show()
    {
        // ASSERT_TRUE leaves only this helper; after a failure here the calling test goes on.
        ASSERT_TRUE(Window.ShowActive());
        TTestWindow::Grab(Input);
    }
    // Measured from the caption's own font, so the expected sizes hold for whatever font the
    // machine supplies.
    QFontMetrics Metrics() const { return QFontMetrics(Input->Caption().Font().ToQFont()); }
};
}  // namespace

TEST_F(InputFixture, LabelAndEditShareTheAreaByTheCaptionsMeasure)
{
    struct Case {
        bool Visible;
        TEditAlign Align;
    };
    for (const Case c : {Case{false, aTop}, Case{true, aLeft}, Case{true, aTop}}) {
        SCOPED_TRACE(testing::Message() << c.Visible << " " << c.Align);
        // A new window for each case, because the caption has to be set up before loading, which
        // happens once per input.
        TTestWindow window;
        auto* input = new TOrderInput(&window);
        input->setGeometry(10, 10, 170, 40);
        // set while loading: stored only, laid out when shown
        input->Caption().SetText(QStringLiteral("Kart Numarası"));
        input->Caption().SetAlign(c.Align);
        input->Caption().SetVisible(c.Visible);
        ASSERT_TRUE(window.ShowActive());
        const QFontMetrics fm(input->Caption().Font().ToQFont());
        const int w = fm.horizontalAdvance(QStringLiteral("Kart Numarası"));
        // The strip above the edit is one pixel higher than the font: a font height of 15 gives 16
        // and leaves 24 of the 40 pixels to the edit.
        const int h = fm.height() + 1;
        if (!c.Visible) {
            // A hidden caption has no label object at all, so Label() must be checked for null
            // before use.
            EXPECT_EQ(input->Label(), nullptr);
            EXPECT_EQ(input->Edit()->geometry(), QRect(0, 0, 170, 40));
            continue;
        }
        ASSERT_NE(input->Label(), nullptr);
        EXPECT_EQ(input->Caption().Width(), w);
        EXPECT_EQ(input->Label()->text(), QStringLiteral("Kart Numarası"));
        if (c.Align == aLeft) {
            EXPECT_EQ(input->Edit()->geometry(), QRect(w, 0, 170 - w, 40));
            // Centres the label in the height of 40, one pixel lower. With a font height of 15, 20
            // - 7.5 = 12.5 rounds to the even 12, and the top is 13.
            const int top = int(std::nearbyint(20.0 - fm.height() / 2.0)) + 1;
            EXPECT_EQ(input->Label()->geometry(), QRect(0, top, w, fm.height()));
        } else {
            EXPECT_EQ(input->Label()->pos(), QPoint(0, 0));
            EXPECT_EQ(input->Edit()->geometry(), QRect(0, h, 170, 40 - h));
        }
    }
}

TEST_F(InputFixture, CaptionChangesAfterLoadingGrowTheInputAroundTheEdit)
{
    for (TEditAlign align : {aLeft, aTop}) {
        SCOPED_TRACE(align);
        // Both passes share one input, so each starts from a hidden caption and the plain size.
        Input->Caption().SetVisible(false);
        Input->Caption().SetAlign(align);
        Input->setGeometry(10, 10, 170, 40);
        Show();
        ASSERT_EQ(Input->Edit()->geometry(), QRect(0, 0, 170, 40));

        // The input is loaded now, so the caption adds to the outer size and the edit keeps its
        // 170x40. Before loading the caption takes its room out of the edit instead.
        Input->Caption().SetVisible(true);
        const int w = Metrics().horizontalAdvance(Input->Caption().Text());
        const int h = Metrics().height() + 1;
        if (align == aLeft) {
            EXPECT_EQ(Input->size(), QSize(170 + w, 40));
            EXPECT_EQ(Input->Edit()->geometry(), QRect(w, 0, 170, 40));
            // a longer text widens it again
            Input->Caption().SetText(QStringLiteral("Plaka Numarası"));
            const int w2 = Metrics().horizontalAdvance(QStringLiteral("Plaka Numarası"));
            // The new width replaces the old one and is not added to it: with w = 60 and w2 = 90
            // the input is 260 wide, not 320.
            EXPECT_EQ(Input->size(), QSize(170 + w2, 40));
            EXPECT_EQ(Input->Edit()->geometry(), QRect(w2, 0, 170, 40));
        } else {
            EXPECT_EQ(Input->size(), QSize(170, 40 + h));
            EXPECT_EQ(Input->Edit()->geometry(), QRect(0, h, 170, 40));
        }

        // Hiding gives back just the room that was added, so showing and hiding do not make the
        // input creep.
        Input->Caption().SetVisible(false);
        EXPECT_EQ(Input->Label(), nullptr);
        EXPECT_EQ(Input->size(), QSize(170, 40));
        EXPECT_EQ(Input->Edit()->geometry(), QRect(0, 0, 170, 40));
        Input->Caption().SetText(QStringLiteral("Başlık"));
    }
}

TEST_F(InputFixture, AClickIntoANumberLeavesTheCaretAtTheEnd)
{
    for (TEditFormat format : {efNumber, efNone}) {
        SCOPED_TRACE(format);
        Input->EditType().InputFormat = format;
        Input->SetText(QStringLiteral("12345"));
        Show();
        // The focus is moved away first, so that the click is what enters the edit. Without format
        // the same click near the left border puts the caret at 0.
        ASSERT_TRUE(TTestWindow::Focus(Other));
        QTest::mouseClick(Input->Edit(), Qt::LeftButton, {}, QPoint(4, Input->Edit()->height() / 2));
        EXPECT_TRUE(Input->Edit()->hasFocus());
        if (format == efNumber) {
            // Compared with the size of the text and not with 5, since a number may carry padding.
            EXPECT_EQ(Input->Edit()->cursorPosition(), Input->Text().size());
        } else {
            EXPECT_EQ(Input->Edit()->cursorPosition(), 0);
        }
    }
}

TEST_F(InputFixture, EventsReachTheInputOnceLoadedWithTheInputAsSender)
{
    Input->EditType().InputFormat = efNumber;
    QList<QObject*> senders;
    QStringList texts;
    Input->OnChange = [&](QObject* Sender) {
        senders << Sender;
        texts << tarnStr::Trim(Input->Text());
    };
    Input->SetText(QStringLiteral("0012"));
    EXPECT_TRUE(senders.isEmpty());  // not loaded: nothing forwarded

    Input->Loaded();
    Input->SetText(QStringLiteral("0034"));
    ASSERT_FALSE(senders.isEmpty());
    // The inner edit is where the change happens, but handlers get the input as sender.
    EXPECT_EQ(senders.back(), Input);
    EXPECT_EQ(texts.back(), QStringLiteral("34"));  // after the edit normalised it

    QList<QObject*> entered;
    Input->OnEnter = [&](QObject* Sender) { entered << Sender; };
    Input->OnKeyPress = [&](QObject*, QChar& Key) {
        if (Key == u'9')
            Key = QChar();  // handlers see keys first and may drop them
    };
    Show();
    ASSERT_TRUE(TTestWindow::Focus(Input->Edit()));
    EXPECT_EQ(entered, QList<QObject*>{Input});
    QTest::keyClicks(Input->Edit(), QStringLiteral("95"));
    // The 9 was blanked by the handler, so only the 5 lands behind 34.
    EXPECT_EQ(tarnStr::Trim(Input->Text()), QStringLiteral("345"));
}

TEST_F(InputFixture, LengthInputLimitsTypedFreeTextOnly)
{
    Input->EditType().LengthInput = 5;
    EXPECT_EQ(Input->MaxLength(), 5);
    Show();
    ASSERT_TRUE(TTestWindow::Focus(Input->Edit()));
    QTest::keyClicks(Input->Edit(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(Input->Text(), QStringLiteral("abcde"));
    Input->Edit()->setSelection(1, 2);
    QTest::keyClicks(Input->Edit(), QStringLiteral("XYZ"));
    // X replaces the selected "bc" and gives "aXde", Y fills the fifth place, and Z finds no room.
    EXPECT_EQ(Input->Text(), QStringLiteral("aXYde"));

    // A program's text is never cut.
    Input->SetText(QStringLiteral("0123456789"));
    EXPECT_EQ(Input->Text(), QStringLiteral("0123456789"));

    // A number padded to the edit's width still takes its digits.
    Input->EditType().InputFormat = efNumber;
    Input->EditType().LengthInput = 3;
    Input->SetText(QString());
    // The edit already has the focus, so it must leave and come back for the entry under the
    // number format to run.
    ASSERT_TRUE(TTestWindow::Focus(Other));
    ASSERT_TRUE(TTestWindow::Focus(Input->Edit()));
    QTest::keyClicks(Input->Edit(), QStringLiteral("12"));
    EXPECT_EQ(tarnStr::Trim(Input->Text()), QStringLiteral("12"));
}

TEST_F(InputFixture, TimeIsWrittenInTheShapeOfTheMaskAndSurvivesEntry)
{
    struct Case {
        TEditFormat Format;
        QString Text;
        TDateTime Read;
    };
    // Day zero of TDateTime is 30.12.1899, so this value is a pure time.
    const TDateTime t = tarnZaman::EncodeDateTime(1899, 12, 30, 9, 5, 30, 250);
    const Case cases[] = {
        {efTimeHrMinSecSl, "09:05:30:25", t},
        {efTimeHrMinSec, "09:05:30", tarnZaman::EncodeDateTime(1899, 12, 30, 9, 5, 30)},
        {efTimeHrMin, "09:05", tarnZaman::EncodeDateTime(1899, 12, 30, 9, 5, 0)},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Input->EditType().InputFormat = c.Format;
        Input->SetTime(t);
        EXPECT_EQ(Input->Text(), c.Text);
        // What the shape does not show is lost on reading: 250 ms come back from ":25" in the
        // longest shape, while "09:05" gives 9:05:00.
        EXPECT_EQ(Input->Time(), c.Read);
        ASSERT_TRUE(TTestWindow::Focus(Input->Edit()));
        ASSERT_TRUE(TTestWindow::Focus(Other));
        // Entering and leaving without typing must not reformat the text.
        EXPECT_EQ(Input->Text(), c.Text);
    }
}
