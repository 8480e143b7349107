#pragma once
// What the small dialogs share: the gradient title strip over a list, the list of the
// 51 log events with check boxes, and the bottom row of "Tamam" and "İptal".
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;
class TGradPanel;
class TWexoListView;

class TDialogParts {
public:
    TDialogParts() = delete;

    static TGradPanel* Title_Strip(QWidget* Parent, const QString& Text);
    // Check box, "Sıra No", "Log Açıklaması"; the rows are the caller's.
    static TWexoListView* Event_List();
    // Left (may be null) at the left edge; "Tamam" is the default button.
    static QHBoxLayout* Ok_Cancel_Row(QWidget* Left, QPushButton*& Btn_Tamam, QPushButton*& Btn_Iptal);
};
