#pragma once
// Controls the management pages build alike: grids with captions of several lines, trees
// with the shared pictures, gradient tree headers and captioned panels.

#include "platform/TColor.h"

#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QToolButton;
class QWidget;
class TGradPanel;
class TImageList;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;
class TTarnTreeView;

class TPageParts
{
public:
    // The end colour of the person tree's headers.
    static constexpr TColor Person_Header_Color = 13150327; // $C8A877

    // A row-select grid with one column per caption ("|" breaks a caption's lines); the
    // caption row holds the most lines a caption has.
    static TTarnGrid* Make_Grid(QWidget* Parent, const char* Name, const QStringList& Captions, int Width);
    // The grid keeps filling its width as it is resized, but never cuts a caption: a
    // narrow grid scrolls instead.
    static void Keep_Captions_Whole(TTarnGrid* Grid);
    // Once: the columns fill the grid's width, each at least as wide as its caption lines.
    static void Fit_Columns(TTarnGrid* Grid);
    static TTarnTreeView* Make_Tree(QWidget* Parent, const char* Name, const TImageList* Images);
    // A header of a tree: a gradient caption in bold, 26 pixels high.
    static TGradPanel* Make_Header(QWidget* Parent, const char* Name, const QString& Caption, TColor End_Color);
    // A small flat button of a tree header, never taking the focus.
    static QToolButton* Make_Header_Button(QWidget* Parent, const char* Name, const QString& Hint);
    // Inside under a bold caption line; Inside is moved into the new panel.
    static QWidget* Captioned(QWidget* Parent, const char* Name, const QString& Caption, QWidget* Inside);
    // A page's search box in its top bar: searching 100 ms after typing, with a wide popup.
    static TTarnSearchBox* Make_Search_Box(QWidget* Parent);
    // The hidden results popup of a search box: a list in a fixed-pitch font (the names are
    // padded to one width) over the count label.
    static void Make_Search_Popup(QWidget* Parent, TTarnSearchBox* Box, TTarnPopupControl*& Popup, QListWidget*& List,
                                  QLabel*& Count);
};
