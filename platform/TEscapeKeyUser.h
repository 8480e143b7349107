#pragma once
// A control that may still need Esc (and Enter) for itself: an open cell editor, a shown
// result popup, a dropped-down list. Windows ask their controls through this before they
// close, so they never need to know the control classes.
class TEscapeKeyUser {
public:
    virtual ~TEscapeKeyUser() = default;
    // True while the control takes Esc itself; the window then stays open.
    virtual bool EscapeKeyInUse() const = 0;
};
