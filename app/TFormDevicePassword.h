#pragma once
// The dialog "Şifre Girişi": the current and new password of the panels and the card
// key they get, each behind its own check box, packed for the initialise command.

#include "core/Types.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWexoHexEdit;

class TFormDevicePassword : public QDialog
{
public:
    explicit TFormDevicePassword(QWidget* Parent = nullptr);

    // Check box, then (when checked) the two passwords as 8-byte numbers; check box,
    // then (when checked) the 6 key bytes.
    TBytes Get_Pack() const;

    QCheckBox* Check_Device_Password;
    QLabel* Label_Old_Device_Password;
    QLineEdit* Edit_Old_Device_Password;
    QLabel* Label_New_Device_Password;
    QLineEdit* Edit_Device_Password;
    QLabel* Label_Device_Password;
    QCheckBox* Check_Default_Key;
    QLabel* Label_Key;
    TWexoHexEdit* Edit_Default_Key;
    QLabel* Label_Default_Key;
    QPushButton* Btn_Ok;
    QPushButton* Btn_Cancel;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void Check_Click();
};
