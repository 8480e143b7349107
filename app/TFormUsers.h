#pragma once
// The operator accounts window (administrators only): every account in a grid, its name,
// a new password, its rights in six groups and its door rights in the door tree. The
// account of a row is stored whenever the operator leaves the row, saves or closes.

#include "core/TTarnDialog.h"
#include "model/TDoors.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TProgramUser;
class TTarnGrid;
class TTarnTreeView;

class TFormUsers : public TTarnDialog
{
public:
    // The input dialog that asks the name of a new account and its password, twice.
    class TInputForm : public TTarnDialog
    {
    public:
        TInputForm(const QString& Caption, const QString& Prompt, QWidget* Parent = nullptr);
        QLabel* Label_Prompt = nullptr;
        QLineEdit* Edit_Value = nullptr;
        QLineEdit* Edit_Password = nullptr;
        QLineEdit* Edit_Password_Again = nullptr;
        QPushButton* Btn_Tamam = nullptr;
        QPushButton* Btn_Iptal = nullptr;
        // What keeps the typed entries from being taken, as the warning text; empty takes
        // them. Focus: the edit to correct. Refused, the dialog stays open with the name.
        std::function<QString(QLineEdit*& Focus)> Problem;

    protected:
        void done(int Result) override;
    };

    // Operator: the logged-in operator, holder of the account list.
    TFormUsers(TProgramUser& Operator, TDoors& Doors, QWidget* Parent = nullptr);
    ~TFormUsers() override;

    QToolButton* Btn_Add = nullptr;
    QToolButton* Btn_Save = nullptr;
    QToolButton* Btn_Del = nullptr;
    QToolButton* Btn_Close = nullptr;
    TTarnGrid* Grid_Users = nullptr;
    QLabel* StatusBar_Panel = nullptr;
    QTabWidget* Pages = nullptr;
    QLineEdit* Edit_User_Name = nullptr;
    QLineEdit* Edit_User_Password = nullptr;
    QWidget* Panel_Ziyaretciler = nullptr;
    QCheckBox *Check_DBSettings, *Check_Select_DB, *Check_Backup, *Check_Recovery, *Check_Bakim, *Check_Delete_Logs;
    QCheckBox *Check_Tanimlamalar, *Check_Cihaz_Tanimlari, *Check_Kapi_Degisiklik, *Check_Gecis_Grubu_Degisiklik;
    QCheckBox *Check_Personeller, *Check_Personeller_Degisiklik;
    QCheckBox *Check_Monitor, *Check_Monitor_Izleyebilir, *Check_Monitor_Gonderebilir, *Check_Monitor_Kayit_Cekebilir,
        *Check_Monitor_Kapi_Acabilir;
    QCheckBox *Check_Raporlar, *Check_Raporlar_Export;
    QCheckBox *Check_Ziyaretciler, *Check_Ziyaretciler_Degisiklik, *Check_Ziyaretci_Raporlari;
    TTarnTreeView* Tree_Door_List = nullptr;

    static constexpr int MaxNameLength = 15;
    static constexpr int MaxPasswordLength = 15;

    // Each takes a grid row; a row above the data rows means the current row.
    TProgramUser* Selected_User(int Row) const;
    void User_To_Form(int Row);
    bool Form_To_User(int Row);
    void Update_Check_States(int Row);
    bool Save_If_Changed(int Row);
    void Show_Count();
    // The name and the password (typed twice) of a new account; False when cancelled.
    bool Ask_User_Name(QString& Name, QString& Password, QString& Again);

    void Btn_AddClick();
    void Btn_SaveClick();
    void Btn_DelClick();
    void Grid_UsersGridSelectRow(int OldRow, int NowRow);
    // Every rights check box: the account takes the boxes, the groups are enabled anew.
    void Check_MouseUp();
    // A press on the door tree: on an expand button it selects the node, on a picture
    // it turns the selected node's mark over with everything below it.
    void Tree_Door_ListHitTests(int X, int Y, unsigned HitTest);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int Result) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct TSwitch;
    const std::vector<TSwitch>& Switches() const;
    int Row_Of(int Row) const;
    void Number_Rows();
    void Restore_Name(int Row, TProgramUser* User);

    TProgramUser& FOperator;
    TDoors& FDoors;
    std::unique_ptr<TDoors::TDoorList> FDoorList;
    std::unique_ptr<std::vector<TSwitch>> FSwitches;
    bool FRowChangeAttached = true;
    bool FClosing = false;
};
