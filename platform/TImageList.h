#pragma once
// A list of equal-sized pictures addressed by index, as the original's image lists.
// Pictures of another size are scaled to the list's size when added.
#include <QPainter>
#include <QPixmap>
#include <vector>

class TImageList {
public:
    TImageList(int AWidth = 16, int AHeight = 16) : FWidth(AWidth), FHeight(AHeight) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }

    int Add(const QPixmap& Image)
    {
        FImages.push_back(Image.size() == QSize(FWidth, FHeight)
                              ? Image
                              : Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return Count() - 1;
    }
    void Clear() { FImages.clear(); }
    // A null picture for an index outside the list.
    QPixmap Get(int Index) const
    {
        return Index >= 0 && Index < Count() ? FImages[size_t(Index)] : QPixmap();
    }
    void Draw(QPainter& Canvas, int X, int Y, int Index) const
    {
        if (Index >= 0 && Index < Count())
            Canvas.drawPixmap(X, Y, FImages[size_t(Index)]);
    }

private:
    int FWidth, FHeight;
    std::vector<QPixmap> FImages;
};
