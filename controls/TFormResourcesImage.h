#pragma once
// The shared picture lists of the windows: never shown, made once at start-up before
// the windows that draw from it. The pictures are drawn here in code.
//
// ImageList_20x24 holds the door and access-group tree pictures (one numbering for
// both, so an entry's door kinds match the door tree's); ImageList_40x24 the person
// tree pictures (kind on the left, membership mark on the right).
#include "core/TGraphic.h"

#include <QObject>

class TFormResourcesImage : public QObject
{
public:
    explicit TFormResourcesImage(QObject* AOwner = nullptr);
    ~TFormResourcesImage() override;
    TFormResourcesImage(const TFormResourcesImage&) = delete;
    TFormResourcesImage& operator=(const TFormResourcesImage&) = delete;

    TImageList ImageList_Search_16x16{16, 16};
    TImageList ImageList_ListMenu_20x24{20, 24};
    TImageList ImageList_MainMenu_24x24{24, 24};
    TImageList ImageList_20x24{20, 24};
    TImageList ImageList_40x24{40, 24};
    // No pictures: lists and grids take their row height from it.
    TImageList ImageList_1x18{1, 18};

    // The one alive (the last made); null while there is none.
    static TFormResourcesImage* Current();
    // The one alive, or one made now and owned by the application, for windows made
    // outside the start-up (a dialog under test).
    static TFormResourcesImage& Shared();
};
