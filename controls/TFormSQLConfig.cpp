/*
 * Lets the operator choose between a PostgreSQL server and an SQLite file, edit the connection
 * settings, test them and, after a failed server test, create the database. The dialog works on
 * the object DBObject points to: ShowSettings copies its DBInfo into the widgets, and SaveFields
 * copies the widgets back and stores them, both on closing and before a test. DBObject must
 * therefore be set before ShowSettings is called. Trial connections live in TTempConnection, apart
 * from that object's own connection. AskSettingsUntilConnected repeats the dialog until a connect
 * succeeds or the operator cancels.
 */
#include "controls/TFormSQLConfig.h"

#include "controls/TSelectDirectory.h"
#include "core/Exception.h"
#include "core/TDBDialect.h"
#include "core/TGlobals.h"
#include "core/tarnStr.h"
#include "platform/TMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QString kConnected = QStringLiteral("Veritabanı ile bağlantı kuruldu...");
const QString kNotConnected = QStringLiteral("Veritabanı ile bağlantı kurulamadı!");

void message(const QString& text)
{
    TMessageSink::Current().Message(nullptr, text, QStringLiteral("Uyarı"), MB_ICONWARNING);
}

void information(const QString& text)
{
    TMessageSink::Current().Message(nullptr, text, QStringLiteral("Bilgi"), MB_ICONINFORMATION);
}

// Returns an edit without a parent; the caller has to put it in a layout or give it a parent,
// which then owns it.
QLineEdit* edit(int maxLength = 32767, bool password = false)
{
    auto* e = new QLineEdit;
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// A connection of its own, outside the database object, removed when it goes.
class TTempConnection
{
public:
    // Qt keeps connections in a table by name, and adding a name twice replaces the earlier
    // connection. A fresh UUID in each name keeps trial connections from touching one another or
    // the connections of the program.
    TTempConnection() : FName("portavo_cfg_" + QUuid::createUuid().toString(QUuid::Id128)) {}
    ~TTempConnection()
    {
        // The handle must be let go before removeDatabase, which otherwise warns that the
        // connection is still in use. For the same reason, queries made on it have to be gone
        // before this object is.
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
    // Reports failure through the handle and not by throwing: on each early return the connection
    // is simply not open, so callers check isOpen(). The reference points into this object and is
    // valid only as long as it lives. The database argument counts for kind 0 only, since the
    // other kind takes its file from info.
    QSqlDatabase& Open(const TVeritabani::TDBInfo& info, uint8_t kind, const QString& database)
    {
        FDb = QSqlDatabase::addDatabase(kind == 0 ? "QPSQL" : "QSQLITE", FName);
        if (kind == 0) {
            if (!TVeritabani::ApplyServerSettings(FDb, info, database))
                return FDb;
        } else {
            // A test must not leave a new empty file behind.
            const QString file = QFileInfo(info.Access_File.trimmed()).absoluteFilePath();
            // SQLite creates a missing file when it opens it, so the check has to come before
            // open(). A folder or an empty path fails it too.
            if (!QFileInfo(file).isFile())
                return FDb;
            FDb.setDatabaseName(file);
        }
        FDb.open();
        return FDb;
    }

private:
    QString FName;
    QSqlDatabase FDb;
};

} // namespace

TFormSQLConfig::TFormSQLConfig(QWidget* Parent) : TTarnDialog(Parent)
{
    setWindowTitle(QStringLiteral("Veritabanı Ayarları"));
    // CustomizeWindowHint with only the title hint asks for a title bar without a close button, so
    // the dialog is meant to end through its own buttons, or Escape where EscapeCloses allows it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* main = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    Radio_Access = new QRadioButton(QStringLiteral(" SQLite Veritabanı"));
    Radio_MSSQL = new QRadioButton(QStringLiteral(" PostgreSQL Sunucusu"));
    // Both radio buttons become children of the dialog through the layout, which is what makes
    // them exclude each other.
    Radio_Access->setChecked(true);
    choice->addWidget(Radio_Access);
    choice->addWidget(Radio_MSSQL);
    main->addLayout(choice);
    Panel_Veritabani_Secimi = new QStackedWidget;
    main->addWidget(Panel_Veritabani_Secimi);

    Panel_SQL_Server = new QWidget;
    {
        auto* box = new QGroupBox(QStringLiteral("PostgreSQL Bağlantı Ayarları"));
        auto* f = new QFormLayout(box);
        f->addRow(QStringLiteral("Server Name"), Edit_SQL_Server_Name = edit(64));
        Edit_SQL_Server_Name->setPlaceholderText(QStringLiteral("sunucu ya da sunucu:port"));
        Edit_SQL_Server_Name->setToolTip(
            QStringLiteral("Sunucunun adı ya da adresi; varsayılan olmayan port için sunucu:port (ör. localhost:5432)"));
        Combo_Auth = new QComboBox;
        Combo_Auth->addItems({QStringLiteral("İşletim Sistemi Kimliği"), QStringLiteral("PostgreSQL Kimliği")});
        f->addRow(QStringLiteral("Authentication"), Combo_Auth);
        f->addRow(QStringLiteral("Login"), Edit_SQL_UserName = edit(64));
        f->addRow(QStringLiteral("Password"), Edit_SQL_Pass = edit(30, true));
        // These two edits go into no layout. They only carry their values from ShowSettings to
        // SaveFields, and the loop below gives them a parent.
        Edit_SQL_Database_Name = edit(64);
        Edit_SQL_Table_Name = edit(64);
        Btn_Baglantiyi_Sina_SQL = new QPushButton(QStringLiteral("Bağlantıyı Sına"));
        Btn_Create_DB = new QPushButton(QStringLiteral("Veritabanı Oluştur"));
        Check_SQL_Disable = new QCheckBox(QStringLiteral(" SQL`e Aktarım Devredışı"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Btn_Baglantiyi_Sina_SQL);
        buttons->addWidget(Btn_Create_DB);
        f->addRow(buttons);
        auto* l = new QVBoxLayout(Panel_SQL_Server);
        l->addWidget(box);
        l->addStretch();
    }
    Panel_Access = new QWidget;
    {
        auto* box = new QGroupBox(QStringLiteral("SQLite Veritabanı Ayarları"));
        auto* f = new QFormLayout(box);
        f->addRow(QStringLiteral("Database"), Edit_Access_Database = edit());
        f->addRow(QStringLiteral("Password"), Edit_Access_Password = edit(32767, true));
        Btn_Access_DB_Select = new QPushButton(QStringLiteral("Veritabanı Seç"));
        Btn_Baglantiyi_Sina_Access = new QPushButton(QStringLiteral("Bağlantıyı Sına"));
        Check_Access_Disable = new QCheckBox(QStringLiteral("  SQLite`a Aktarım Devredışı"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Btn_Access_DB_Select);
        buttons->addWidget(Btn_Baglantiyi_Sina_Access);
        f->addRow(buttons);
        auto* l = new QVBoxLayout(Panel_Access);
        l->addWidget(box);
        l->addStretch();
    }
    // The stack shows the page added first until PlacePanels chooses one, so a DB_Type other than
    // 0 or 1 leaves the server page in front.
    Panel_Veritabani_Secimi->addWidget(Panel_SQL_Server);
    Panel_Veritabani_Secimi->addWidget(Panel_Access);

    // The text-export and report settings have no visible page; they pass through.
    Check_Text_Disable = new QCheckBox(QStringLiteral(" Text Dosyasına  Aktarım Devredışı"), this);
    Edit_Text_Dosya_Adi = new QLineEdit(this);
    Edit_Text_Klasoru = new QLineEdit(this);
    Btn_Text_Dosya = new QPushButton(QStringLiteral("Klasör Seç"), this);
    Check_Text_Otomatik_Dosya = new QCheckBox(QStringLiteral(" Dosya adı Gün/Ay/Yıl formatında olsun."), this);
    Edit_Log_Dosya_Adi = new QLineEdit(this);
    Edit_Log_Klasoru = new QLineEdit(this);
    Btn_Log_Dosyasi = new QPushButton(QStringLiteral("Klasör Seç"), this);
    Check_Log_Otomatik_Dosya = new QCheckBox(QStringLiteral(" Dosya adı Gün/Ay/Yıl formatında olsun."), this);
    Check_Report_Enable = new QCheckBox(QStringLiteral(" Raporlama Devredışı"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{Check_Text_Disable, Edit_Text_Dosya_Adi, Edit_Text_Klasoru,
                                                       Btn_Text_Dosya, Check_Text_Otomatik_Dosya, Edit_Log_Dosya_Adi,
                                                       Edit_Log_Klasoru, Btn_Log_Dosyasi,
                                                       Check_Log_Otomatik_Dosya, Check_Report_Enable,
                                                       Edit_SQL_Database_Name, Edit_SQL_Table_Name, Check_SQL_Disable,
                                                       Check_Access_Disable, Btn_Create_DB}) {
        // the ones outside every layout still belong to the dialog
        if (!w->parent())
            w->setParent(this);
        // An explicit hide is needed, because showing the dialog also shows each child that was
        // not hidden itself. Btn_Create_DB is in the list although it has a place in the layout:
        // it appears only after a failed server test.
        w->hide();
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"));
    Btn_Text_Cikis = new QPushButton(QStringLiteral("Tamam"));
    Btn_Text_Cikis->setAutoDefault(false);
    // Enter presses this button. Switching autoDefault off on the cancel button keeps it from
    // becoming the default when it has the focus.
    Btn_Text_Cikis->setDefault(true);
    Btn_Iptal->setAutoDefault(false);
    bottom->addWidget(Btn_Iptal);
    bottom->addWidget(Btn_Text_Cikis);
    // Hidden unless the caller shows it, as AskSettingsUntilConnected does; EscapeCloses follows
    // the same state.
    Btn_Iptal->hide();
    main->addLayout(bottom);

    SD = new TSelectDirectory(this);
    SD->Title = QStringLiteral("Bir Klasör Seçiniz");
    // The button calls the chooser through this member at click time, so it can be exchanged
    // without touching the handler. The dialog starts in the folder of the current file, and an
    // empty result means nothing was chosen.
    SelectDatabaseFile = [this](const QString& start) {
        return TSelectDirectory::OpenFileName(this, QStringLiteral("SQLite Veritabanı Seçiniz"), QFileInfo(start).absolutePath(),
                                              QStringLiteral("SQLite Veritabanı Dosyası (*.sqlite *.db)"));
    };

    // clicked is emitted by the operator's action and not by setChecked, so ShowSettings can set
    // the radio buttons without running the handler and writing to DBInfo.
    connect(Radio_Access, &QRadioButton::clicked, this, [this] { Radio_AccessClick(); });
    connect(Radio_MSSQL, &QRadioButton::clicked, this, [this] { Radio_AccessClick(); });
    connect(Combo_Auth, qOverload<int>(&QComboBox::activated), this, [this] { Combo_AuthSelect(); });
    // textEdited, unlike textChanged, stays quiet when the program sets the text, so filling the
    // form does not count as a change.
    for (QLineEdit* e : {Edit_SQL_Server_Name, Edit_SQL_UserName, Edit_SQL_Pass, Edit_Access_Database, Edit_Access_Password})
        connect(e, &QLineEdit::textEdited, this, [this] { Changed = true; });
    connect(Btn_Baglantiyi_Sina_SQL, &QPushButton::clicked, this, [this] { Btn_Baglantiyi_Sina(0); });
    connect(Btn_Baglantiyi_Sina_Access, &QPushButton::clicked, this, [this] { Btn_Baglantiyi_Sina(1); });
    connect(Btn_Create_DB, &QPushButton::clicked, this, [this] { CreateSQLServerDatabase(); });
    connect(Btn_Access_DB_Select, &QPushButton::clicked, this, [this] {
        const QString file = SelectDatabaseFile(Edit_Access_Database->text());
        if (!file.isEmpty()) {
            Edit_Access_Database->setText(file);
            // setText does not emit textEdited, so the flag is set by hand.
            Changed = true;
        }
    });
    connect(Btn_Text_Dosya, &QPushButton::clicked, this, [this] { SelectFolderInto(Edit_Text_Klasoru); });
    connect(Btn_Log_Dosyasi, &QPushButton::clicked, this, [this] { SelectFolderInto(Edit_Log_Klasoru); });
    connect(Btn_Text_Cikis, &QPushButton::clicked, this, [this] { accept(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormSQLConfig::ShowSettings()
{
    const auto& I = DBObject->DBInfo;
    // Any other type leaves the radio button as it was, which is the SQLite one in a new dialog.
    if (I.DB_Type == 0)
        Radio_MSSQL->setChecked(true);
    else if (I.DB_Type == 1)
        Radio_Access->setChecked(true);
    Combo_Auth->setCurrentIndex(I.SQL_Authentication ? 1 : 0);
    Edit_SQL_Server_Name->setText(I.Server_Name);
    Edit_SQL_UserName->setText(I.User_Name);
    Edit_SQL_Pass->setText(I.Password);
    Edit_SQL_Database_Name->setText(I.Database_Name);
    Edit_SQL_Table_Name->setText(I.Table_Name);
    Edit_Access_Database->setText(I.Access_File);
    Edit_Access_Password->setText(I.Access_Password);
    Edit_Text_Dosya_Adi->setText(I.Text_File);
    Edit_Text_Klasoru->setText(I.Text_Folder);
    Edit_Log_Dosya_Adi->setText(I.Report_File);
    Edit_Log_Klasoru->setText(I.Report_Folder);
    Check_Log_Otomatik_Dosya->setChecked(I.Report_File_Dated);
    Check_Text_Otomatik_Dosya->setChecked(I.Text_File_Dated);
    // The check boxes say "disabled" while the stored flags say "enabled", so the value is turned
    // round here and turned back in SaveFields. Change both places together.
    Check_SQL_Disable->setChecked(!I.SQL_Export);
    Check_Access_Disable->setChecked(!I.Access_Export);
    Check_Text_Disable->setChecked(!I.Text_Export);
    Check_Report_Enable->setChecked(!I.Reporting);
    // Setting the index by code does not emit activated, so the edits are enabled or disabled by a
    // direct call. It also sets Changed, which showEvent clears again once the dialog appears.
    Combo_AuthSelect();
    PlacePanels();
}

void TFormSQLConfig::Combo_AuthSelect()
{
    // Index 0 is the operating system's identity, which needs no login or password, so both edits
    // are greyed out. Their text stays and is still saved.
    const bool sql = Combo_Auth->currentIndex() != 0;
    Edit_SQL_UserName->setEnabled(sql);
    Edit_SQL_Pass->setEnabled(sql);
    Changed = true;
}

void TFormSQLConfig::Radio_AccessClick()
{
    Changed = true;
    // The choice goes into DBInfo at once because PlacePanels and Sizing read the type from there
    // and not from the radio buttons. It is not stored permanently until SaveFields runs.
    if (Radio_Access->isChecked())
        DBObject->DBInfo.DB_Type = 1;
    else if (Radio_MSSQL->isChecked())
        DBObject->DBInfo.DB_Type = 0;
    PlacePanels();
}

void TFormSQLConfig::PlacePanels()
{
    if (DBObject->DBInfo.DB_Type == 0)
        Panel_Veritabani_Secimi->setCurrentWidget(Panel_SQL_Server);
    else if (DBObject->DBInfo.DB_Type == 1)
        Panel_Veritabani_Secimi->setCurrentWidget(Panel_Access);
    Sizing();
}

void TFormSQLConfig::Sizing()
{
    // Without a DBObject the kind becomes 2, which matches neither size, so the dialog can be
    // shown and centred without settings.
    const uint8_t kind = DBObject ? DBObject->DBInfo.DB_Type : 2;
    if (kind == 0)
        setFixedSize(414, 401);
    else if (kind == 1)
        setFixedSize(618, 307);
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centres on the free area of the screen that holds the parent window, or of the primary
        // screen if there is no parent. The size must be fixed first: at 414 x 401 the corner lies
        // 207 left of and 200 above the centre.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TFormSQLConfig::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Sizing();
    // Filling the form has raised the flag through Combo_AuthSelect; from here on it stands for
    // changes made while the dialog is open.
    Changed = false;
}

// Copies the whole form into DBInfo, stores it and loads it back. The hidden fields are written as
// well, so ShowSettings has to run first or their stored values would be replaced by empty ones.
void TFormSQLConfig::SaveFields()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto& I = DBObject->DBInfo;
        if (Radio_Access->isChecked())
            I.DB_Type = 1;
        else if (Radio_MSSQL->isChecked())
            I.DB_Type = 0;
        // Mirrors ShowSettings, which selects entry 1 for server authentication; the order of the
        // combo box entries must not change without both places.
        I.SQL_Authentication = Combo_Auth->currentIndex() == 1;
        I.Server_Name = tarnStr::Trim(Edit_SQL_Server_Name->text());
        I.User_Name = tarnStr::Trim(Edit_SQL_UserName->text());
        I.Password = tarnStr::Trim(Edit_SQL_Pass->text());
        I.Database_Name = tarnStr::Trim(Edit_SQL_Database_Name->text());
        I.Table_Name = tarnStr::Trim(Edit_SQL_Table_Name->text());
        I.Access_File = tarnStr::Trim(Edit_Access_Database->text());
        I.Access_Password = tarnStr::Trim(Edit_Access_Password->text());
        I.Text_File = tarnStr::Trim(Edit_Text_Dosya_Adi->text());
        I.Text_Folder = tarnStr::Trim(Edit_Text_Klasoru->text());
        I.Report_File = tarnStr::Trim(Edit_Log_Dosya_Adi->text());
        I.Report_Folder = tarnStr::Trim(Edit_Log_Klasoru->text());
        I.Report_File_Dated = Check_Log_Otomatik_Dosya->isChecked();
        I.Text_File_Dated = Check_Text_Otomatik_Dosya->isChecked();
        I.SQL_Export = !Check_SQL_Disable->isChecked();
        I.Reporting = !Check_Report_Enable->isChecked();
        I.Access_Export = !Check_Access_Disable->isChecked();
        I.Text_Export = !Check_Text_Disable->isChecked();
        DBObject->SaveSettings();
        DBObject->LoadSettings();
    } catch (...) {
        // Override cursors form a stack, so each set needs its own restore. The error goes on to
        // the caller once the cursor is back.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// Saves whatever the result code is, so leaving with the cancel button stores the fields as well.
// If saving throws, the base call is not reached and the dialog stays open.
void TFormSQLConfig::done(int r)
{
    SaveFields();
    QDialog::done(r);
}

bool TFormSQLConfig::EscapeCloses() const
{
    // isHidden tells whether the button itself was hidden, whereas isVisible would also be false
    // while the dialog is not on screen yet.
    return !Btn_Iptal->isHidden();
}

void TFormSQLConfig::SelectFolderInto(QLineEdit* Edit)
{
    SD->SelDir = Edit->text();
    // A cancelled choice leaves the edit as it was.
    if (SD->Execute(this))
        Edit->setText(tarnStr::Slash_Ekle(SD->SelDir));
}

bool TFormSQLConfig::TestConnection(const TVeritabani::TDBInfo& Info, uint8_t Kind)
{
    TTempConnection c;
    // isOpen() is read while c still exists; the trial connection is closed and removed on return,
    // whatever the outcome.
    const bool ok = c.Open(Info, Kind, Info.Database_Name.trimmed()).isOpen();
    return ok;
}

void TFormSQLConfig::Btn_Baglantiyi_Sina(uint8_t Kind)
{
    // The test reads DBInfo and not the widgets, so the typed values are saved first. They stay
    // stored even if the test then fails.
    SaveFields();
    const bool ok = TestConnection(DBObject->DBInfo, Kind);
    if (ok)
        information(kConnected);
    else
        message(kNotConnected);
    // Creating a database is offered for the server only, and the button stays visible after a
    // later successful test.
    if (!ok && Kind == 0)
        Btn_Create_DB->show();
    DBObject->LoadSettings();
}

// Returns false only when the server cannot be reached; a refused CREATE DATABASE, or a new
// database that does not open, throws EDatabaseError. The caller shows a different message for
// each case.
bool TFormSQLConfig::CreateServerDatabase(const TVeritabani::TDBInfo& Info, const QString& Name)
{
    {
        TTempConnection admin;
        // CREATE DATABASE has to be sent from an existing database, so the trial connection goes
        // to the server's standard "postgres" one.
        QSqlDatabase& db = admin.Open(Info, 0, QStringLiteral("postgres"));
        if (!db.isOpen())
            return false;
        QString quoted = Name;
        // An identifier cannot be bound as a parameter, so it is put in double quotes with inner
        // quotes doubled: a"b becomes "a""b". Quoting also keeps capitals, so Portavo is not
        // folded to lower case.
        quoted.replace('"', QStringLiteral("\"\""));
        // Declared after admin, so it is destroyed before it, and the connection has no query left
        // when it is removed. The enclosing block ends both before the new database is opened.
        QSqlQuery q(db);
        if (!q.exec("CREATE DATABASE \"" + quoted + "\""))
            throw EDatabaseError(q.lastError().text());
    }
    // The schema comes from the same code every connect uses.
    TVeritabani::TDBInfo target = Info;
    target.DB_Type = 0;
    target.Database_Name = Name;
    // A separate object works on a copy of the settings, so the caller's Info keeps its own
    // database name. It lives only until the return.
    TVeritabani created(target);
    if (!created.Connected())
        throw EDatabaseError(QStringLiteral("Database '%1' could not be opened").arg(Name));
    return true;
}

void TFormSQLConfig::CreateSQLServerDatabase()
{
    // The server places its own files: no folder is asked for.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // False means the server was not reached; the two handlers below report errors raised
        // after that point.
        if (!CreateServerDatabase(DBObject->DBInfo, QStringLiteral("Portavo")))
            message(QStringLiteral("PostgreSQL Sunucusu ile bağlantı kurulamadı..."));
    } catch (const Exception& e) {
        message(QStringLiteral("Veritabanı oluşturalamadı!\r\r") + e.Message());
    } catch (const std::exception& e) {
        message(QStringLiteral("Veritabanı oluşturalamadı!\r\r") + QString::fromLocal8Bit(e.what()));
    }
    QApplication::restoreOverrideCursor();
    // Reads the stored settings again after success and failure alike.
    DBObject->LoadSettings();
}

// Returns the runner by reference so that it can be replaced, for instance by a function that
// fills in the form and returns a result without opening a window. The default runs the dialog
// modally. AskSettingsUntilConnected goes on only when the result is QDialog::Accepted.
std::function<int(TFormSQLConfig&)>& TFormSQLConfig::ModalRunner()
{
    static std::function<int(TFormSQLConfig&)> runner = [](TFormSQLConfig& f) { return f.exec(); };
    return runner;
}

// Returns true once Database is connected and false when the operator cancels. Each round builds a
// new dialog from the current DBInfo, so after a failed connect the operator finds the values
// entered last.
bool TFormSQLConfig::AskSettingsUntilConnected(TVeritabani& Database)
{
    bool result = false;
    while (!result) {
        {
            // The inner block destroys the dialog before the connect below begins.
            TFormSQLConfig form;
            form.DBObject = &Database;
            form.Btn_Iptal->show();
            // Needs DBObject, which is why that is set first, and must come before the dialog
            // runs, as closing it writes all the fields back.
            form.ShowSettings();
            if (ModalRunner()(form) != QDialog::Accepted)
                return false;
        }
        // A connect of its own kind: the schema is created and upgraded as at start-up.
        Database.Connect();
        if (!Database.Connected())
            message(kNotConnected);
        result = Database.Connected();
    }
    return result;
}
