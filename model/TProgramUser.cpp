/*
 * Keeps user accounts in the Users table and answers which doors the logged-in account may use.
 * Login checks the typed name and password against the stored rows, or has a first administrator
 * created when there is none; Read_Row then loads the matching row into the object itself. The
 * same class serves as an entry of FUsers, which Load_Users fills and Fill_Grid shows. Rights
 * travel as a byte record, packed by To_Bytes when saving and unpacked by From_Bytes for
 * operators, and the door methods read the door list from it.
 */
#include "model/TProgramUser.h"
#include "model/TPasswordRule.h"

#include "controls/TTarnGrid.h"
#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/TFIFOBytes.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TFormAdminCreate.h"
#include "model/TFormPasswordInput.h"
#include "model/TModalRunner.h"
#include "platform/TMessageSink.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <sodium.h>

namespace {

// Written at the head of the record and again at the head of each block. From_Bytes turns away
// lower numbers, so raising this would make records already stored with 100 unreadable.
constexpr int32_t UserFormatNumber = 100;

// Field pointers of each stored block in stored order; group 8 is written apart.
struct TBlock
{
    std::vector<bool TProgramUser::TUserInfo::*> Switches;
};

// One table drives To_Bytes, From_Bytes and Set_All, so writing and reading cannot drift apart.
// The order is the stored format: swapping Backup and Recovery here would swap those two rights in
// the records already saved. The empty second entry must stay, since both byte methods recognise
// the array group by index 1.
const std::vector<TBlock>& Blocks()
{
    using U = TProgramUser::TUserInfo;
    static const std::vector<TBlock> blocks = {
        {{&U::DBSettings, &U::Select_DB, &U::Backup, &U::Recovery, &U::Bakim, &U::Delete_Logs}},
        {{}}, // group 2: array members, handled apart
        {{&U::Tanimlamalar, &U::Cihaz_Tanimlari, &U::Kapi_Degisiklik, &U::Gecis_Grubu_Degisiklik}},
        {{&U::Personeller, &U::Personeller_Degisiklik}},
        {{&U::Ziyaretciler, &U::Ziyaretciler_Degisiklik, &U::Ziyaretci_Raporlari}},
        {{&U::Monitor, &U::Monitor_Izleyebilir, &U::Monitor_Gonderebilir, &U::Monitor_Kayit_Cekebilir,
          &U::Monitor_Kapi_Acabilir}},
        {{&U::Raporlar, &U::Raporlar_Export}},
    };
    return blocks;
}

// Group 2 is stored in the order first, third, second, fourth.
constexpr int Group2Order[4] = {0, 2, 1, 3};

bool SodiumReady()
{
    // sodium_init returns 0 on success, 1 when already initialised and -1 on failure. The static
    // runs it once, and a failure is kept for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString Invalid_Login_Text() { return QStringLiteral("Geçersiz kullanıcı adı veya şifre!"); }

} // namespace

// Each block is packed in its own buffer and added as one byte string, which lets the reader skip
// a block without knowing its fields. The seven blocks of the table come first, then the doors.
TBytes TProgramUser::TUserInfo::To_Bytes() const
{
    TFIFOBytes All;
    All.AddInt32(UserFormatNumber);
    for (size_t g = 0; g < Blocks().size(); ++g) {
        TFIFOBytes B;
        B.AddInt32(UserFormatNumber);
        if (g == 1) {
            for (int i : Group2Order)
                B.AddBool(Group2[i]);
        } else {
            for (auto sw : Blocks()[g].Switches)
                B.AddBool(this->*sw);
        }
        All.AddBytes(B.ToBytes());
    }
    TFIFOBytes B;
    B.AddInt32(UserFormatNumber);
    B.AddBool(Doors.All_Doors);
    B.AddString(Doors.Door_Codes);
    All.AddBytes(B.ToBytes());
    return All.ToBytes();
}

// Whatever cannot be read keeps its present value, so the caller must set the starting rights
// first, as Read_Row does. A value under 4 bytes cannot even hold the format number.
void TProgramUser::TUserInfo::From_Bytes(const TBytes& Value)
{
    if (Value.size() < 4)
        return;
    TFIFOBytes All;
    All.WriteBuffer(Value);
    if (All.GetInt32() < UserFormatNumber)
        return;
    // Takes the next block off All before judging it, so after a refused block the following one
    // is still read from its own start. False means an empty block or a format number below 100.
    auto openBlock = [&All](TFIFOBytes& B) {
        const TBytes bytes = All.GetBytes();
        if (bytes.empty())
            return false;
        B.WriteBuffer(bytes);
        return B.GetInt32() >= UserFormatNumber;
    };
    for (size_t g = 0; g < Blocks().size(); ++g) {
        TFIFOBytes B;
        if (!openBlock(B))
            continue;
        if (g == 1) {
            for (int i : Group2Order)
                Group2[i] = B.GetBool(false);
        } else {
            for (auto sw : Blocks()[g].Switches)
                this->*sw = B.GetBool(false);
        }
    }
    // The doors block comes last, so it is read after the loop has taken all seven table blocks
    // off All.
    TFIFOBytes B;
    if (openBlock(B)) {
        Doors.All_Doors = B.GetBool(false);
        Doors.Door_Codes = B.GetString();
    }
}

// Compares text, not numbers: the list "3, 07" has "3" and "07" but not "7", whereas Door_Numbers
// reads 7 from it. Code itself is not trimmed.
bool TProgramUser::TUserInfo::Has_Door(const QString& Code) const
{
    const QString codes = tarnStr::Trim(Doors.Door_Codes);
    if (codes.isEmpty())
        return false;
    for (const QString& piece : codes.split(','))
        if (tarnStr::Trim(piece) == Code)
            return true;
    return false;
}

namespace {

// The whole numbers of a door list, each once, in list order; other entries name no door.
std::vector<int64_t> Door_Numbers(const QString& Codes)
{
    std::vector<int64_t> out;
    for (const QString& piece : Codes.split(',')) {
        bool ok = false;
        const qlonglong v = tarnStr::Trim(piece).toLongLong(&ok);
        // For "7, x,07,3" the result is 7, 3: "x" does not parse and "07" repeats the 7. An empty
        // list splits into one empty piece, which does not parse either, and gives no numbers.
        if (ok && std::find(out.begin(), out.end(), int64_t(v)) == out.end())
            out.push_back(v);
    }
    return out;
}

} // namespace

bool TProgramUser::No_Doors() const
{
    // A list with text but no whole number in it, such as "x,", counts as no doors too.
    return !Is_Admin() && Door_Numbers(FUserInfo->Doors.Door_Codes).empty();
}

bool TProgramUser::Door_Allowed(int64_t Code_Doors) const
{
    if (Is_Admin())
        return true;
    const std::vector<int64_t> doors = Door_Numbers(FUserInfo->Doors.Door_Codes);
    if (doors.empty())
        return false;
    // A code below 1 stands for no particular door and passes once the operator has at least one.
    // With "4,7", code 7 passes, 5 is refused and 0 passes.
    return Code_Doors < 1 || std::find(doors.begin(), doors.end(), Code_Doors) != doors.end();
}

QString TProgramUser::Door_Tree_Codes() const
{
    if (Is_Admin())
        return QString();
    const QString list = Door_Code_List();
    // An operator without doors gets a lone comma, so that the result differs from the empty
    // string an administrator gets.
    return list.isEmpty() ? QStringLiteral(",") : list;
}

// Rebuilt from the parsed numbers, so it holds no spaces, stray text or repeats. Empty means
// either an administrator or an operator with no doors; Door_Tree_Codes tells the two apart.
QString TProgramUser::Door_Code_List() const
{
    if (Is_Admin())
        return QString();
    QStringList out;
    for (int64_t code : Door_Numbers(FUserInfo->Doors.Door_Codes))
        out << QString::number(code);
    return out.join(',');
}

void TProgramUser::TUserInfo::Set_All(bool Value)
{
    for (const auto& block : Blocks())
        for (auto sw : block.Switches)
            this->*sw = Value;
    for (bool& b : Group2)
        b = Value;
    Doors.All_Doors = Value;
    // The list is emptied for true as well, so granting everything this way still names no single
    // door.
    Doors.Door_Codes.clear();
}

TProgramUser::TProgramUser(TVeritabani* Database)
    : FDatabase(Database), FUserInfo(new TUserInfo), FUsers(new TProgramUsers)
{
}

TProgramUser::~TProgramUser()
{
    delete FUsers;
    delete FUserInfo;
}

// The result carries its own random salt and cost settings, so hashing one password twice gives
// two different strings. A stored hash can therefore be checked with Verify_Password but not by
// comparing strings. Raises if hashing is unavailable or memory runs out.
QString TProgramUser::Encode_Password(const QString& Password)
{
    if (!SodiumReady())
        throw Exception(QStringLiteral("Password hashing is not available"));
    const QByteArray plain = Password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), size_t(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("Password hashing ran out of memory"));
    // libsodium ends the hash with a zero byte and uses ASCII only, so Latin-1 loses nothing.
    return QString::fromLatin1(hash);
}

// An empty stored hash matches no password, so an account without one cannot log in.
bool TProgramUser::Verify_Password(const QString& Password, const QString& Hash)
{
    if (!SodiumReady() || Hash.isEmpty())
        return false;
    const QByteArray plain = Password.toUtf8();
    const QByteArray stored = Hash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), size_t(plain.size())) == 0;
}

// Overwrites the whole account from the query's current row. The rights are reset first, so
// nothing of a previously loaded account remains; for type 0 the stored rights are not read at
// all.
void TProgramUser::Read_Row(TADOQuery& Q)
{
    Id = Q.FieldByName("Id").AsLargeInt();
    Code = Q.FieldByName("Code").AsLargeInt();
    Deleted = Q.FieldByName("Deleted").AsInteger();
    User_Type = uint8_t(Q.FieldByName("User_Type").AsInteger());
    User_Name = tarnStr::Trim(Q.FieldByName("User_Name").AsString());
    User_Password.clear();
    Password_Hash = tarnStr::Trim(Q.FieldByName("User_Password").AsString());
    *FUserInfo = TUserInfo();
    if (User_Type != 0) {
        // An operator's rights fail closed: what the record does not grant is refused.
        FUserInfo->Set_All(false);
        // Must follow Set_All(false): a short or refused record leaves fields untouched, and they
        // then stay refused.
        FUserInfo->From_Bytes(Q.FieldByName("User_Info").AsBytes());
    }
}

void TProgramUser::Load_Users()
{
    FUsers->Clear();
    auto q = FDatabase->CreateQuery("SELECT * FROM Users ORDER BY User_Type, User_Name", false, ctOpenForwardOnly);
    q->Open();
    while (!q->Eof()) {
        auto* u = new TProgramUser(FDatabase);
        // Added before it is read, so the list already holds the account if reading the row
        // raises.
        FUsers->Add(u);
        u->Read_Row(*q);
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
}

// Rows are given the account pointers of FUsers, so the grid has to be filled again after
// Load_Users replaces the list.
void TProgramUser::Fill_Grid(TTarnGrid* Grid)
{
    if (!Grid)
        return;
    Grid->FastClear();
    for (int i = 0; i < FUsers->Count(); ++i) {
        TProgramUser* u = FUsers->Items(i);
        const int row = Grid->AddRow(u, true);
        Grid->SetCells(1, row, u->User_Name);
    }
}

bool TProgramUser::Check_Login(const QString& Name, const QString& Password)
{
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Users");
    q->SQL.Add("WHERE User_Name = :User_Name");
    tarnDB::AddParam(q, "User_Name", Name, true);
    q->Open();
    bool found = false;
    while (!found && !q->Eof()) {
        // Several rows may share a name; the first whose hash fits wins. The password is checked
        // before Read_Row, so a failed login leaves this object as it was.
        if (Verify_Password(Password, tarnStr::Trim(q->FieldByName("User_Password").AsString()))) {
            Read_Row(*q);
            found = true;
        }
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
    return found;
}

bool TProgramUser::User_Name_Exists(const QString& Name)
{
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Users");
    q->SQL.Add("WHERE User_Name = :User_Name");
    tarnDB::AddParam(q, "User_Name", Name, true);
    q->Open();
    const bool result = !q->Eof();
    tarnDB::DestroyDataSet(q);
    return result;
}

bool TProgramUser::Admin_Exists()
{
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT COUNT(*) AS Rec_Count FROM Users");
    q->SQL.Add("WHERE User_Type = 0");
    q->Open();
    // COUNT gives one row even for an empty table, so no Eof test is needed.
    const bool result = q->FieldByName("Rec_Count").AsLargeInt() > 0;
    tarnDB::DestroyDataSet(q);
    return result;
}

bool TProgramUser::Save_User(TProgramUser& Account)
{
    // A newly typed password replaces the hash; the plain text is not kept.
    if (!Account.User_Password.isEmpty()) {
        // Hashing comes before the plain text is cleared: if it raises, the typed password is
        // still there for another try.
        Account.Password_Hash = Encode_Password(Account.User_Password);
        Account.User_Password.clear();
    }
    const TBytes info = Account.UserInfo().To_Bytes();
    const QByteArray infoBytes(reinterpret_cast<const char*>(info.data()), qsizetype(info.size()));
    // The code drawn and the row stored in one transaction: no other writer takes the
    // code in between. The account takes it only once it is stored, so a failed store
    // leaves a new account new, to be stored again.
    int64_t code = Account.Code;
    bool result = false;
    FDatabase->InTransaction([&] {
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        // A code below 1 marks an account not yet stored, which is inserted under a new code; any
        // other is updated in place.
        if (code < 1) {
            code = FDatabase->NewCode("Users", false, "Code");
            q->SQL.Add("INSERT INTO Users");
            q->SQL.Add("(Code, Deleted, User_Type, User_Name, User_Password, User_Info)");
            q->SQL.Add("VALUES (:Code, :Deleted, :User_Type, :User_Name, :User_Password, :User_Info)");
            tarnDB::AddParam(q, "Code", qlonglong(code), true);
            tarnDB::AddParam(q, "Deleted", Account.Deleted, false);
            tarnDB::AddParam(q, "User_Type", int(Account.User_Type), false);
            tarnDB::AddParam(q, "User_Name", Account.User_Name, false);
            tarnDB::AddParam(q, "User_Password", Account.Password_Hash, false);
            tarnDB::AddParam(q, "User_Info", infoBytes, false);
        } else {
            q->SQL.Add("UPDATE Users");
            q->SQL.Add("SET ");
            q->SQL.Add("Deleted = :Deleted,");
            q->SQL.Add("User_Type = :User_Type,");
            q->SQL.Add("User_Name = :User_Name,");
            q->SQL.Add("User_Password = :User_Password,");
            q->SQL.Add("User_Info = :User_Info");
            q->SQL.Add("WHERE Code = :Code;");
            tarnDB::AddParam(q, "Deleted", Account.Deleted, true);
            tarnDB::AddParam(q, "User_Type", int(Account.User_Type), false);
            tarnDB::AddParam(q, "User_Name", Account.User_Name, false);
            tarnDB::AddParam(q, "User_Password", Account.Password_Hash, false);
            tarnDB::AddParam(q, "User_Info", infoBytes, false);
            tarnDB::AddParam(q, "Code", qlonglong(code), false);
        }
        // An update whose code is no longer in the table changes no row and so reports failure.
        result = q->ExecSQL() > 0;
        tarnDB::DestroyDataSet(q);
    });
    if (result)
        Account.Code = code;
    return result;
}

void TProgramUser::Delete_User(TProgramUser* Account)
{
    // Accepts only an entry of this object's own FUsers; null or a foreign account changes
    // nothing.
    if (!Account || FUsers->IndexOf(Account) < 0)
        return;
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("DELETE FROM Users");
    q->SQL.Add("WHERE Code = :Code;");
    tarnDB::AddParam(q, "Code", qlonglong(Account->Code), true);
    q->ExecSQL();
    tarnDB::DestroyDataSet(q);
    // Comes after the statement, which needs Account->Code, and leaves the list whole if the
    // statement raises. Callers should not use the pointer afterwards.
    FUsers->Delete(FUsers->IndexOf(Account));
}

bool TProgramUser::Create_Admin(const QString& Name, const QString& Password)
{
    // Only while no administrator exists: this is no way around the login.
    if (tarnStr::Trim(Name).isEmpty() || Password.isEmpty() || Admin_Exists())
        return false;
    TProgramUser admin(FDatabase);
    admin.User_Type = 0;
    admin.User_Name = tarnStr::Trim(Name);
    admin.User_Password = Password;
    if (!Save_User(admin))
        return false;
    // Logs this object in as the new administrator by reading back the stored row. The parameter
    // is used because Save_User has cleared admin.User_Password.
    return Check_Login(admin.User_Name, Password);
}

bool TProgramUser::Create_Admin_Dialog()
{
    // One window for every try, so what was typed stays; only the passwords go.
    TFormAdminCreate form;
    for (;;) {
        if (TModalRunner::Execute(form) != QDialog::Accepted)
            return false;
        const QString name = tarnStr::Trim(form.Edit_Kullanici_Adi->text());
        // Trimmed just as in Login. The two must agree, or a password typed with outer spaces
        // would be hashed in one form and checked in another.
        const QString password = tarnStr::Trim(form.Edit_Sifre->text());
        // The window refuses such an entry itself; checked again for an entry it did not see.
        QString problem = form.Entry_Problem();
        if (problem.isEmpty()) {
            if (Create_Admin(name, password))
                return true;
            problem = QStringLiteral("Yönetici hesabı oluşturulamadı!");
        }
        TMessageSink::Current().Beep(MB_ICONWARNING);
        TMessageSink::Current().Message(&form, problem, QStringLiteral("Uyarı"), MB_ICONWARNING);
        form.Clear_Passwords();
    }
}

bool TProgramUser::Login()
{
    // With no administrator the creation window replaces the login, and success there counts as
    // being logged in.
    if (!Admin_Exists())
        return Create_Admin_Dialog();
    bool result = false;
    TFormPasswordInput form;
    if (TModalRunner::Execute(form) != QDialog::Accepted)
        return false;
    const QString name = tarnStr::Trim(form.Edit_Kullanici_Adi->text());
    const QString password = tarnStr::Trim(form.Edit_Sifre->text());
    // An empty name or password skips the query but ends in the same message as a wrong one.
    // Cancelling the window has already returned without any message.
    if (!name.isEmpty() && !password.isEmpty())
        result = Check_Login(name, password);
    if (!result) {
        TMessageSink::Current().Beep(MB_ICONWARNING);
        TMessageSink::Current().Message(nullptr, Invalid_Login_Text(), QStringLiteral("Uyarı"), MB_ICONWARNING);
    }
    return result;
}

// Returns the text to show, or an empty string when the entry is acceptable. Length is tested
// first, so a short password that also differs from its repeat is reported as short.
QString Password_Problem(const QString& Password, const QString& Again)
{
    if (Password.size() < TProgramUser::MinPasswordLength)
        return QStringLiteral("Şifre en az %1 karakter olmalı!").arg(TProgramUser::MinPasswordLength);
    if (Password != Again)
        return QStringLiteral("Şifreler aynı değil!");
    return QString();
}
