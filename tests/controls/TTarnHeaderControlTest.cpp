#include "controls/TTarnHeaderControl.h"
#include "controls/TWexoListView.h"
#include "tests/support/TTestWindow.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct HeaderFixture : ::testing::Test {
    TTestWindow Window{QSize(500, 300)};
    TTarnHeaderControl* Header = new TTarnHeaderControl(&Window);
    TWexoListView* List = new TWexoListView(&Window);
    QList<THeaderSection*> Resized;

    void SetUp() override
    {
        Header->setGeometry(0, 0, 500, 40);
        for (int w : {60, 90, 100, 40})
            Header->Sections().Add()->SetWidth(w);
        List->setGeometry(0, 40, 500, 200);
        List->SetShowColumnHeaders(false);
        List->SetColumns({{"R.No", 50}, {"Okuyucu Adı", 80}, {"Durum", 120}});
        Header->SetListView(List);
        Header->OnSectionResize = [this](QObject*, THeaderSection* S) { Resized << S; };
        Header->Loaded();
        ASSERT_TRUE(Window.ShowActive());
    }
    // Drags the right edge of a section by Dx pixels, as the operator would.
    void DragEdge(int Section, int Dx)
    {
        const QPoint from(Header->Sections()[Section]->Right(), 10);
        const QPoint to = from + QPoint(Dx, 0);
        QTest::mousePress(Header, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Header->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Header, &move);
        QTest::mouseRelease(Header, Qt::LeftButton, {}, to);
    }
    std::vector<int> Widths() const
    {
        std::vector<int> w;
        for (const TListColumn& c : List->Columns())
            w.push_back(c.Width);
        return w;
    }
};
}  // namespace

TEST_F(HeaderFixture, DraggingASectionEdgeSizesTheBoundListsColumns)
{
    DragEdge(1, 30);
    EXPECT_EQ(Header->Sections()[1]->Width(), 120);
    // the first shown column ends a pixel short; the fourth section has no column
    EXPECT_EQ(Widths(), (std::vector<int>{59, 120, 100}));
    EXPECT_EQ(List->Columns()[1].Caption, "Okuyucu Adı");
    ASSERT_FALSE(Resized.isEmpty());
    EXPECT_EQ(Resized.back(), Header->Sections()[1]);
    ASSERT_NE(Header->RefreshTimer(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Header->RefreshTimer()->isActive(); }));

    // A section dragged shut hides its column; the next shown one takes the pixel.
    DragEdge(0, -80);
    EXPECT_EQ(Header->Sections()[0]->Width(), 0);
    EXPECT_EQ(Widths(), (std::vector<int>{0, 119, 100}));

    // Without a bound list only the section changes.
    Header->SetListView(nullptr);
    DragEdge(2, 10);
    EXPECT_EQ(Header->Sections()[2]->Width(), 110);
    EXPECT_EQ(Widths(), (std::vector<int>{0, 119, 100}));
}

TEST_F(HeaderFixture, SectionsPaintTheGradientSeparatorAndBrokenCaption)
{
    auto inkRows = [](const QImage& img, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    Header->Sections()[0]->Text = QStringLiteral("R.No");
    Header->Sections()[1]->Text = QStringLiteral("Okuyucu|Adı");
    const QImage img = TTestWindow::Grab(Header);
    EXPECT_EQ(img.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_NEAR(qRed(img.pixel(3, 39)), 0xD6, 3);
    EXPECT_EQ(img.pixel(59, 5), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixel(149, 5), qRgb(0xC0, 0xC0, 0xC0));
    // One line sits in the middle band; the broken caption reaches above and below it.
    EXPECT_EQ(inkRows(img, 0, 58, 0, 13), 0);
    EXPECT_EQ(inkRows(img, 0, 58, 27, 40), 0);
    EXPECT_GT(inkRows(img, 61, 148, 0, 13), 0);
    EXPECT_GT(inkRows(img, 61, 148, 27, 40), 0);
}
