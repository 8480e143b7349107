/*
 * These tests pin down the picture lists that TFormResourcesImage carries and how the tree view
 * draws from them. Pictures have no names, only numbers, so the checks ask whether a number holds
 * enough drawn pixels, whether two numbers that must be told apart really differ, and whether a
 * gap stays empty. The two index tables feed both the drawn-pixel checks and the sheet saved for
 * viewing. One test follows the single current instance through creation and deletion, and the
 * last reads pixels back from a shown tree.
 */
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnTreeView.h"
#include "tests/support/TTestWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Pixels that are drawn (not fully transparent).
int Drawn(const QImage& Image)
{
    // The comparison gives 0 or 1 and is evaluated before the addition, so n grows by one per
    // visible pixel, however faint it is.
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qAlpha(Image.pixel(x, y)) > 0;
    return n;
}

// Numbers missing here, such as 12 or 18, are not checked by the loops. An entry must stay below
// the count asserted for its list: 91 is the highest and that list holds 92.
const std::vector<int> Door_Pictures = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16,
                                        17, 19, 20, 24, 28, 40, 41, 42, 48, 49, 82, 87, 91};
const std::vector<int> Person_Pictures = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 70, 71};

} // namespace

TEST(TFormResourcesImage, ListsHaveTheirSizesAndTheTreePictures)
{
    TFormResourcesImage r;
    // Holds pointers, so the lists are read in place and r has to outlive this table.
    const std::vector<std::tuple<const TImageList*, int, int>> sizes = {
        {&r.ImageList_Search_16x16, 16, 16}, {&r.ImageList_ListMenu_20x24, 20, 24}, {&r.ImageList_MainMenu_24x24, 24, 24},
        {&r.ImageList_20x24, 20, 24},        {&r.ImageList_40x24, 40, 24},          {&r.ImageList_1x18, 1, 18}};
    for (const auto& [list, w, h] : sizes) {
        EXPECT_EQ(list->Width, w);
        EXPECT_EQ(list->Height, h);
    }
    // These counts are asserted, not merely expected, because the loops below index up to 91 and
    // 71 and would reach past a shorter list.
    ASSERT_EQ(r.ImageList_20x24.Count(), 92);
    ASSERT_EQ(r.ImageList_40x24.Count(), 72);
    for (int i : Door_Pictures)
        EXPECT_GT(Drawn(r.ImageList_20x24.Get(i)), 40) << "door picture " << i;
    for (int i : Person_Pictures)
        EXPECT_GT(Drawn(r.ImageList_40x24.Get(i)), 40) << "person picture " << i;
    // the devices grid's panel states: reached, and every other state
    ASSERT_EQ(r.ImageList_Search_16x16.Count(), 21);
    // A 16x16 picture has 256 pixels, so more than 40 drawn ones rules out an empty place or a few
    // stray dots.
    EXPECT_GT(Drawn(r.ImageList_Search_16x16.Get(19)), 40);
    EXPECT_GT(Drawn(r.ImageList_Search_16x16.Get(20)), 40);
    EXPECT_NE(r.ImageList_Search_16x16.Get(19), r.ImageList_Search_16x16.Get(20));
    // the tree expand buttons: expanded and collapsed
    EXPECT_GT(Drawn(r.ImageList_Search_16x16.Get(10)), 40);
    EXPECT_NE(r.ImageList_Search_16x16.Get(10), r.ImageList_Search_16x16.Get(11));
    // the places between keep their numbers, empty
    EXPECT_EQ(Drawn(r.ImageList_20x24.Get(50)), 0);
    EXPECT_EQ(Drawn(r.ImageList_40x24.Get(10)), 0);
}

TEST(TFormResourcesImage, PicturesOfDifferentMeaningDiffer)
{
    TFormResourcesImage r;
    // door kinds and directions, ticked and unticked, bound and unbound; entry door uses
    const std::vector<std::pair<int, int>> doors = {{6, 7},  {6, 8},  {7, 8},  {16, 17}, {0, 13}, {1, 14},
                                                    {3, 15}, {6, 87}, {6, 24}, {5, 9},   {2, 10}, {0, 1}};
    // Only inequality is tested. Two pictures that changed places would still pass; two numbers
    // filled with the same picture would not.
    for (const auto& [a, b] : doors)
        EXPECT_NE(r.ImageList_20x24.Get(a), r.ImageList_20x24.Get(b)) << a << " and " << b;
    // person kinds and their marks
    const std::vector<std::pair<int, int>> persons = {{11, 70}, {12, 71}, {4, 5}, {5, 6}, {4, 6},
                                                      {7, 8},   {8, 9},   {0, 1}, {2, 3}, {11, 12}};
    for (const auto& [a, b] : persons)
        EXPECT_NE(r.ImageList_40x24.Get(a), r.ImageList_40x24.Get(b)) << a << " and " << b;
}

TEST(TFormResourcesImage, CurrentIsTheOneAliveAndSharedMakesOne)
{
    {
        // The block ends this instance's life, so that the check after it sees Current() fall back
        // to null. While it lives, Shared() has to return it and not make a second one.
        TFormResourcesImage r;
        EXPECT_EQ(TFormResourcesImage::Current(), &r);
        EXPECT_EQ(&TFormResourcesImage::Shared(), &r);
    }
    EXPECT_EQ(TFormResourcesImage::Current(), nullptr);
    TFormResourcesImage& shared = TFormResourcesImage::Shared();
    EXPECT_EQ(shared.parent(), QCoreApplication::instance());
    EXPECT_EQ(TFormResourcesImage::Current(), &shared);
    // Deleting by hand is allowed although the application is the parent, since a QObject takes
    // itself off its parent's child list. It also leaves no current instance behind for the tests
    // that follow.
    delete &shared;
    EXPECT_EQ(TFormResourcesImage::Current(), nullptr);
}

// Every tree picture on one sheet, numbered, for people to look at.
TEST(TFormResourcesImage, SheetOfTreePictures)
{
    TFormResourcesImage r;
    QPixmap sheet(640, 120);
    sheet.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter p(&sheet);
        QFont f = p.font();
        f.setPixelSize(9);
        p.setFont(f);
        int x = 4;
        for (int i : Door_Pictures) {
            r.ImageList_20x24.Draw(p, x, 4, i);
            // The number's box is 24 wide and starts 2 pixels left of the 20 wide picture, which
            // centres it below the picture.
            p.drawText(QRect(x - 2, 30, 24, 12), Qt::AlignCenter, QString::number(i));
            x += 27;
        }
        x = 4;
        for (int i : Person_Pictures) {
            r.ImageList_40x24.Draw(p, x, 70, i);
            p.drawText(QRect(x, 96, 40, 12), Qt::AlignCenter, QString::number(i));
            // A person picture is 40 wide, so a step of 44 leaves a gap of 4. The fourteenth
            // starts at 4 + 13 * 44 = 576 and ends inside the 640 wide sheet.
            x += 44;
        }
    }
    TTestWindow window(QSize(640, 120));
    auto* label = new QLabel(&window);
    label->setPixmap(sheet);
    label->resize(sheet.size());
    ASSERT_TRUE(window.ShowActive());
    EXPECT_FALSE(TTestWindow::SavePng(&window, "TFormResourcesImage_TreePictures").isEmpty());
}

TEST(TTreeNodeTest, DisabledNodesAreGreyAndExpandedImageShows)
{
    TFormResourcesImage r;
    TTestWindow window(QSize(200, 80));
    auto* tree = new TTarnTreeView(&window);
    tree->resize(200, 80);
    tree->SetImages(&r.ImageList_20x24);
    TTreeNode* a = tree->AddObject(nullptr, "Açık", nullptr);
    TTreeNode* b = tree->AddObject(a, "Kapalı", nullptr);
    TTreeNode* e = tree->AddObject(a, "Açık", nullptr);
    // The two indexes must name pictures of different colours, otherwise the search for blue below
    // could not tell which one was drawn.
    a->ImageIndex = 3;
    a->ExpandedImageIndex = 0;
    b->ImageIndex = 6;
    a->Expand(false);
    b->SetEnabled(false);
    ASSERT_TRUE(window.ShowActive());
    EXPECT_FALSE(b->Enabled());
    // One grab, taken after all states are set, serves both the picture check and the text checks.
    const QImage shot = TTestWindow::Grab(tree->viewport());
    // the expanded node shows its expanded picture: the plan's blue, not the folder's yellow
    const QRect row = tree->NodeRect(a);
    bool blue = false;
    // Columns 19 to 38 are the 20 columns of a top level node's picture, which follows one indent
    // of 19.
    for (int y = row.top(); y < row.bottom(); ++y)
        for (int x = 19; x < 39; ++x)
            blue = blue || shot.pixelColor(x, y) == QColor(205, 225, 250);
    EXPECT_TRUE(blue);
    // the darkest pixel of a node's text: black for an enabled node, grey for a disabled one
    auto darkest = [&](TTreeNode* n) {
        const QRect r = tree->NodeRect(n);
        int v = 255;
        // Skips the indents, the 20 wide picture and a gap of 2. For a level 1 node this gives 2 *
        // 19 + 22 = 60, so the scan covers columns 60 to 119.
        const int left = (n->Level() + 1) * 19 + 22;
        for (int y = r.top(); y < r.bottom(); ++y)
            for (int x = left; x < left + 60; ++x)
                v = std::min(v, shot.pixelColor(x, y).value());
        return v;
    };
    // Nodes e and b are siblings on the same level, so only the enabled state separates them. The
    // space between 60 and 90 keeps a small change in text rendering from deciding the result.
    EXPECT_LT(darkest(e), 60);
    EXPECT_GT(darkest(b), 90);
    // copies take both
    TTreeNode* c = tree->CopyTo(b, a, naAddChild);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Enabled());
    // Changed from 0 just before copying, so the copy has to carry the node's present value.
    a->ExpandedImageIndex = 5;
    TTreeNode* d = tree->CopyTo(a, nullptr, naAdd);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ExpandedImageIndex, 5);
}
