#pragma once
// The database settings dialog: the kind of database (server or file), its connection
// settings, connection tests and creation of the server database; and the start-up loop
// that shows it until a connection opens.

#include "core/TTarnDialog.h"
#include "core/TVeritabani.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TSelectDirectory;

class TFormSQLConfig : public TTarnDialog
{
public:
    explicit TFormSQLConfig(QWidget* Parent = nullptr);

    TVeritabani* DBObject = nullptr;
    bool Changed = false;

    // Shows the dialog until the database object connects; False when cancelled.
    static bool AskSettingsUntilConnected(TVeritabani& Database);
    // How the loop shows the dialog modally (tests answer in its place).
    static std::function<int(TFormSQLConfig&)>& ModalRunner();

    // Opens a connection of its own with the settings for the kind (0 server, 1 file).
    static bool TestConnection(const TVeritabani::TDBInfo& Info, uint8_t Kind);
    // Creates the server database of the name with the station's whole schema. Raises
    // EDatabaseError with the server's message; False when the server cannot be reached.
    static bool CreateServerDatabase(const TVeritabani::TDBInfo& Info, const QString& Name);

    void ShowSettings();
    void SaveFields();
    void CreateSQLServerDatabase();

    QRadioButton* Radio_Access;
    QRadioButton* Radio_MSSQL;
    QStackedWidget* Panel_Veritabani_Secimi;
    QLineEdit* Edit_SQL_Server_Name;
    QComboBox* Combo_Auth;
    QLineEdit* Edit_SQL_UserName;
    QLineEdit* Edit_SQL_Pass;
    QLineEdit* Edit_SQL_Database_Name;
    QLineEdit* Edit_SQL_Table_Name;
    QPushButton* Btn_Baglantiyi_Sina_SQL;
    QPushButton* Btn_Create_DB;
    QCheckBox* Check_SQL_Disable;
    QLineEdit* Edit_Access_Database;
    QLineEdit* Edit_Access_Password;
    QPushButton* Btn_Access_DB_Select;
    QPushButton* Btn_Baglantiyi_Sina_Access;
    QCheckBox* Check_Access_Disable;
    QCheckBox* Check_Text_Disable;
    QLineEdit* Edit_Text_Dosya_Adi;
    QLineEdit* Edit_Text_Klasoru;
    QPushButton* Btn_Text_Dosya;
    QCheckBox* Check_Text_Otomatik_Dosya;
    QLineEdit* Edit_Log_Dosya_Adi;
    QLineEdit* Edit_Log_Klasoru;
    QPushButton* Btn_Log_Dosyasi;
    QCheckBox* Check_Log_Otomatik_Dosya;
    QCheckBox* Check_Report_Enable;
    QPushButton* Btn_Text_Cikis;
    QPushButton* Btn_Iptal;

    TSelectDirectory* SD;
    // The database file chooser; tests answer in its place. Empty: nothing chosen.
    std::function<QString(const QString& Start)> SelectDatabaseFile;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc closes the dialog only when the caller offers cancelling.
    bool EscapeCloses() const override;

private:
    void Combo_AuthSelect();
    void Radio_AccessClick();
    void PlacePanels();
    void Sizing();
    void Btn_Baglantiyi_Sina(uint8_t Kind);
    void SelectFolderInto(QLineEdit* Edit);

    QWidget* Panel_SQL_Server;
    QWidget* Panel_Access;
};
