#pragma once
// Search field: grey placeholder while empty and unfocused, a search button that
// turns into a cancel button while focused, and a search request a short time after
// the last change, with its results in a drop-down panel. While that panel is shown
// the box takes Esc itself (it closes the panel), so its window stays open.
#include "controls/TTarnPopupControl.h"
#include "platform/Events.h"
#include "platform/TColor.h"
#include "platform/TEscapeKeyUser.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class QToolButton;
class TImageList;

class TTarnSearchBox : public QLineEdit, public TEscapeKeyUser {
public:
    using TTarnSearchBoxInvokeSearch = std::function<void(QObject* Sender, const QString& Search_Value)>;

    explicit TTarnSearchBox(QWidget* AOwner = nullptr);
    ~TTarnSearchBox() override;

    TTarnPopupControl* SearchDropDownMenu() const { return FSearchPopup; }
    void SetSearchDropDownMenu(TTarnPopupControl* Value);
    int SearchPopup_Height = 100;
    int SearchPopup_Width;
    int SearchDefault_ImageIndex() const { return FSearchDefaultImageIndex; }
    void SetSearchDefault_ImageIndex(int Value);
    int SearchCancel_ImageIndex() const { return FSearchCancelImageIndex; }
    void SetSearchCancel_ImageIndex(int Value);
    QString SearchText = QStringLiteral("<Aranan kelimeyi giriniz>");
    int SearchInterval() const { return FSearchInterval; }
    void SetSearchInterval(int Value);
    // Pictures of the right button; without them the box draws its own.
    void SetImages(const TImageList* Value);

    void Apply_Settings();
    void Popup(bool Hide);
    // The text is the placeholder (letter case and blanks aside) or empty.
    bool ShowsPlaceholder() const;
    // Image the right button shows now (normal state) and its pressed image.
    int RightButtonImageIndex() const { return FButtonImage; }
    int RightButtonPressedImageIndex() const { return FButtonImage + 1; }
    TColor FontColor() const { return FFontColor; }
    const QTimer& SearchTimer() const { return FTimer; }
    QToolButton* RightButton() const { return FButton; }
    bool EscapeKeyInUse() const override { return FSearchPopup && FSearchPopup->ShowPopup(); }

    TNotifyEvent OnRightButtonClick, OnSearchCancel, OnSearchFind, OnChange, OnEnter, OnExit;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TTarnSearchBoxInvokeSearch OnInvokeSearch;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<TTarnPopupControl> FSearchPopup;
    int FSearchDefaultImageIndex = 0;
    int FSearchCancelImageIndex = 2;
    int FSearchInterval = 500;
    int FButtonImage = 0;
    TColor FFontColor = 0xC0C0C0;
    QTimer FTimer;
    QToolButton* FButton;
    const TImageList* FImages = nullptr;
    bool FChangeHooked = true;
    bool FFocusByMouse = false;
    int FImageBeforeFocus = 0;
    int FImageAtPress = -1;

    void SearchStep();
    void Clear_Search();
    void TextChanged();
    void RightButtonClicked();
    void SetFontColor(TColor C);
    void SetTextQuiet(const QString& S);
    void UpdateButton();
    bool IsPlaceholder(const QString& S) const;
};
