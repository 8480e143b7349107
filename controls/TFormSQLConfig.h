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

    QRadioButton* Radio_Access = nullptr;
    QRadioButton* Radio_MSSQL = nullptr;
    QStackedWidget* Panel_Veritabani_Secimi = nullptr;
    QLineEdit* Edit_SQL_Server_Name = nullptr;
    QComboBox* Combo_Auth = nullptr;
    QLineEdit* Edit_SQL_UserName = nullptr;
    QLineEdit* Edit_SQL_Pass = nullptr;
    QLineEdit* Edit_SQL_Database_Name = nullptr;
    QLineEdit* Edit_SQL_Table_Name = nullptr;
    QPushButton* Btn_Baglantiyi_Sina_SQL = nullptr;
    QPushButton* Btn_Create_DB = nullptr;
    QCheckBox* Check_SQL_Disable = nullptr;
    QLineEdit* Edit_Access_Database = nullptr;
    QLineEdit* Edit_Access_Password = nullptr;
    QPushButton* Btn_Access_DB_Select = nullptr;
    QPushButton* Btn_Baglantiyi_Sina_Access = nullptr;
    QCheckBox* Check_Access_Disable = nullptr;
    QCheckBox* Check_Text_Disable = nullptr;
    QLineEdit* Edit_Text_Dosya_Adi = nullptr;
    QLineEdit* Edit_Text_Klasoru = nullptr;
    QPushButton* Btn_Text_Dosya = nullptr;
    QCheckBox* Check_Text_Otomatik_Dosya = nullptr;
    QLineEdit* Edit_Log_Dosya_Adi = nullptr;
    QLineEdit* Edit_Log_Klasoru = nullptr;
    QPushButton* Btn_Log_Dosyasi = nullptr;
    QCheckBox* Check_Log_Otomatik_Dosya = nullptr;
    QCheckBox* Check_Report_Enable = nullptr;
    QPushButton* Btn_Text_Cikis = nullptr;
    QPushButton* Btn_Iptal = nullptr;

    TSelectDirectory* SD = nullptr;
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

    QWidget* Panel_SQL_Server = nullptr;
    QWidget* Panel_Access = nullptr;
};
