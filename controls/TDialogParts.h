#pragma once
// What the small dialogs share: the gradient title strip over a list, the list of the
// 51 log events with check boxes, the bottom row of "Tamam" and "İptal", and time boxes
// that take typed digits where they are clicked.
#include <QString>

class QDateTimeEdit;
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
    // A click selects the section under the mouse, so digits typed next replace it
    // (a caret left inside a full section drops them).
    static void Type_On_Click(QDateTimeEdit* Box);
};
