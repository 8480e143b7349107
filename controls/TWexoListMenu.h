/*
 * Declares a menu widget together with the settings and item lists it owns. The owner fills
 * MenuItems() or sets caption lines and calls Loaded, adjusts Menu_Settings(), and answers through
 * the three callbacks. Settings setters fire OnSize, which the menu binds to its repaint, while
 * items are plain data whose changes show at the next paint. Height is a separate matter: it
 * changes through SetSize, which runs when called or when auto size is on and the captions or the
 * flag are set.
 */
#pragma once
// Vertical list of equal-height gradient items with an image, a caption and small
// toggle buttons of their own. A press asks the owner whether the selection may
// change, selects the item and reports the choice. Painted through an off-screen
// page so it never flickers.
#include "core/TList.h"
#include "core/tarnGradient.h"
#include "platform/Events.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QStringList>
#include <QWidget>

class TImageList;

// Not copyable, because a copy would carry OnSize along and notify the wrong menu; Assign is the
// way to transfer values.
class TMenuSettings {
public:
    TMenuSettings() = default;
    TMenuSettings(const TMenuSettings&) = delete;
    TMenuSettings& operator=(const TMenuSettings&) = delete;

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int V) { Set(FItemHeight, V); }
    int Satirlar_Arasi_Bosluk() const { return FSatirlar_Arasi_Bosluk; }
    void SetSatirlar_Arasi_Bosluk(int V) { Set(FSatirlar_Arasi_Bosluk, V); }
    TColor Begin_MouseEnter_Color() const { return FBegin_MouseEnter_Color; }
    void SetBegin_MouseEnter_Color(TColor V) { Set(FBegin_MouseEnter_Color, V); }
    TColor End_MouseEnter_Color() const { return FEnd_MouseEnter_Color; }
    void SetEnd_MouseEnter_Color(TColor V) { Set(FEnd_MouseEnter_Color, V); }
    TColor Begin_Default_Color() const { return FBegin_Default_Color; }
    void SetBegin_Default_Color(TColor V) { Set(FBegin_Default_Color, V); }
    TColor End_Default_Color() const { return FEnd_Default_Color; }
    void SetEnd_Default_Color(TColor V) { Set(FEnd_Default_Color, V); }
    TColor Begin_MouseDown_Color() const { return FBegin_MouseDown_Color; }
    void SetBegin_MouseDown_Color(TColor V) { Set(FBegin_MouseDown_Color, V); }
    TColor End_MouseDown_Color() const { return FEnd_MouseDown_Color; }
    void SetEnd_MouseDown_Color(TColor V) { Set(FEnd_MouseDown_Color, V); }
    TColor Begin_Selected_Color() const { return FBegin_Selected_Color; }
    void SetBegin_Selected_Color(TColor V) { Set(FBegin_Selected_Color, V); }
    TColor End_Selected_Color() const { return FEnd_Selected_Color; }
    void SetEnd_Selected_Color(TColor V) { Set(FEnd_Selected_Color, V); }
    TGradientDrawType DrawType() const { return FDrawType; }
    void SetDrawType(TGradientDrawType V) { Set(FDrawType, V); }
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor V) { Set(FPenColor, V); }
    // SelectedFont and the flag below are plain fields: writing them fires no OnSize, so a visible
    // change needs a repaint from elsewhere.
    TFont SelectedFont;
    // True: a press on an item button also selects the item and runs the action, before the
    // button's own OnClick at the release.
    bool CallMenuActionBeforeImageButtonClick = true;
    // Fired with the settings as Sender by every setter.
    TNotifyEvent OnSize;

    // Copies the item height, the spacing and the MouseEnter, Default and Selected
    // colours, without notification.
    void Assign(const TMenuSettings& Source);

private:
    int FItemHeight = 36;
    int FSatirlar_Arasi_Bosluk = 3;
    TColor FBegin_MouseEnter_Color = 0xDCFFFF, FEnd_MouseEnter_Color = 0x63C4F8;
    TColor FBegin_Default_Color = 0xFCE1CB, FEnd_Default_Color = 0xE2A982;
    TColor FBegin_MouseDown_Color = 0x1D9AEF, FEnd_MouseDown_Color = 0x94E6FB;
    // The selected gradient is the pressed one with its ends swapped, so pressing the item appears
    // to turn it over.
    TColor FBegin_Selected_Color = 0x94E6FB, FEnd_Selected_Color = 0x1D9AEF;
    TGradientDrawType FDrawType = gdtHorizontal;
    TColor FPenColor = clNavy;

    // Stores and notifies even when the value is unchanged. The handler receives a null Sender, so
    // it must know its settings by other means, as the menu's lambda does through its capture.
    template <class T>
    void Set(T& Field, T Value)
    {
        Field = Value;
        if (OnSize)
            OnSize(nullptr);
    }
};

class TWexoListMenu : public QWidget {
public:
    using TEventMenuAction = std::function<void(QObject* Sender, int Menu_Index)>;
    using TEventMenuChaning = std::function<void(QObject* Sender, int Menu_Index, bool& Change)>;
    using TEventMenuButtonClick = std::function<void(QObject* Sender, int Menu_Index, int Button_Index)>;

    enum TListMenuItemButtonStatus { mibsNone, mibsPressed };

    struct TListMenuItemButton {
        QRect Rect;  // in item coordinates
        // One image index per state: Down is drawn for mibsPressed, Up for mibsNone.
        int DownImageIndex = -1;
        int UpImageIndex = -1;
        TEventMenuButtonClick OnClick;
        // Flipped by each click, so the button stays down until it is clicked again.
        TListMenuItemButtonStatus Status = mibsNone;
    };
    using TListMenuItemButtons = TList<TListMenuItemButton>;

    class TListMenuItem {
    public:
        QString Caption;
        int ImageIndex = -1;
        void* ItemObject = nullptr;  // the owner's; never freed here
        TListMenuItemButtons& Buttons() { return FButtons; }
        const TListMenuItemButtons& Buttons() const { return FButtons; }

    private:
        TListMenuItemButtons FButtons;
    };

    // Knows its menu so that clearing the items can also clear the caption lines. Both Add forms
    // hide the base one, which they call, to set the image index.
    class TListMenuItems : public TList<TListMenuItem> {
    public:
        explicit TListMenuItems(TWexoListMenu* AMenu) : FMenu(AMenu) {}
        TListMenuItem* Add();
        TListMenuItem* Add(const QString& Caption, void* ItemObject);
        // Frees every item and empties the menu's caption lines.
        void Clear() override;

    private:
        TWexoListMenu* FMenu;
    };

    explicit TWexoListMenu(QWidget* AOwner = nullptr);
    ~TWexoListMenu() override;

    // Appends one item per caption line and repaints (the end of loading from a form).
    void Loaded();

    // Changing items through this reference neither repaints nor resizes. Bracket larger changes
    // with BeginUpdate and EndUpdate, and call SetSize if the height should follow.
    TListMenuItems& MenuItems() { return *FMenuItems; }
    TMenuSettings& Menu_Settings() { return *FMenu_Ozellikleri; }
    void SetMenu_Settings(const TMenuSettings& Value);
    const QStringList& Menu_Captions() const { return FMenu_Basliklari; }
    void SetMenu_Captions(const QStringList& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    const TImageList* Images() const { return FImages; }
    void SetImages(const TImageList* Value);
    int ImageIndexStarted() const { return FImageIndexStarted; }
    void SetImageIndexStarted(int Value);
    int SelectIndex() const { return FSelectIndex; }
    void SetSelectIndex(int Value);
    bool MenuAutoSize() const { return FMenuAutoSize; }
    void SetMenuAutoSize(bool Value);
    // While true, Repaint requests are dropped and paintEvent draws nothing. It is a plain flag
    // without a counter, so one EndUpdate ends several BeginUpdate calls.
    bool NoDraw = false;
    // The item under the mouse (-1 none) and whether the selected one shows pressed.
    int ActiveIndex() const { return FActiveIndex; }
    bool ActiveSelectIndex() const { return FActiveSelectIndex; }

    void BeginUpdate() { NoDraw = true; }
    void EndUpdate();
    int Get_Top(int Menu_Index) const;
    int Get_Bottom(int Menu_Index) const;
    QRect Get_Item_Info(int Menu_Index) const;
    int Get_Active_Index(int X, int Y) const;
    int Get_Button_Index(int Menu_Index, int X, int Y) const;
    void SetSize();
    // Paints the whole menu into an image of its size (what the screen shows).
    QImage PaintPage() const;

    TEventMenuAction OnMenuAction;
    TEventMenuChaning OnMenuChaning;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QStringList FMenu_Basliklari;
    TMenuSettings* FMenu_Ozellikleri;
    // True while OnMenuAction runs; moves and presses are ignored until it returns or throws.
    bool FMenuActionAktif = false;
    // Set by mouse moves and reset on leave; a press and its release act on this item.
    int FActiveIndex = -1;
    int FSelectIndex = -1;
    // Chooses the MouseDown colours over the Selected ones for the selected item.
    bool FActiveSelectIndex = false;
    // Set by a press that selects, cleared by the release or by leaving; it stops hover tracking
    // in between.
    bool FMouseBasili = false;
    // Not owned: the list must outlive its use here.
    const TImageList* FImages = nullptr;
    // Marks that the next press belongs to a double click and is to be swallowed once.
    bool FDblClicked = false;
    bool FMenuAutoSize = false;
    TListMenuItems* FMenuItems;
    // Added to each item's ImageIndex when painting, so menus can share one image list and start
    // at different places in it.
    int FImageIndexStarted = 0;
    TColor FColor = clWhite;
    TFont FFont;

    void Repaint();
    void SelectionSteps();
    void MouseMoveTo(int X, int Y);
    void PaintItem(QPainter& Row, int Index, int Width) const;
};
