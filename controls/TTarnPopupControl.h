#pragma once
// A borderless panel that drops down below its owner control, inside the owner's
// window or as a window of its own on the desktop.
#include "platform/Events.h"

#include <QFrame>
#include <QPointer>

enum TTarnPopupParent { ppDesktopWindow, ppParentForm };

class TTarnPopupControl : public QFrame {
public:
    explicit TTarnPopupControl(QWidget* AOwner = nullptr);
    ~TTarnPopupControl() override;

    bool ShowPopup() const { return FShow; }
    TTarnPopupParent ParentForm() const { return FParentForm; }
    void SetParentForm(TTarnPopupParent Value) { FParentForm = Value; }
    QWidget* OwnerControl() const { return FOwnerControl; }
    // Pixels kept free at the right edge of the space the panel drops into.
    int MarginRight = 3;

    void Set_Owner(QWidget* AOwner) { FOwnerControl = AOwner; }
    void Popup(bool Hide);
    void Popup();
    void Popup(int X, int Y);
    // Focuses the first child control.
    void SetFocus();
    // A child control has the focus.
    bool Focused() const;

    // The focus left the panel and its children.
    TNotifyEvent OnExit;

private:
    bool FShow = false;
    QPointer<QWidget> FOwnerControl;
    TTarnPopupParent FParentForm = ppParentForm;
    QMetaObject::Connection FFocusWatch;
};
