#pragma once
// Operator accounts of table Users: one account, and on the container's instance the
// logged-in operator with the list of all accounts. Passwords are kept only as argon2id
// hashes; a login finds the account by name and verifies the hash.

#include "core/TList.h"
#include "core/Types.h"

#include <QString>
#include <cstdint>

class TTarnGrid;
class TVeritabani;

class TProgramUser
{
public:
    // The operator's rights. Every switch defaults to True (a new account, an administrator).
    class TUserInfo
    {
    public:
        struct TDoors
        {
            bool All_Doors = true;
            QString Door_Codes; // decimal codes joined by "," without blanks
            bool operator==(const TDoors&) const = default;
        };

        // group 1
        bool DBSettings = true, Select_DB = true, Backup = true, Recovery = true, Bakim = true, Delete_Logs = true;
        // group 2: stored and read back only
        bool Group2[4] = {true, true, true, true};
        // group 3
        bool Tanimlamalar = true, Cihaz_Tanimlari = true, Kapi_Degisiklik = true, Gecis_Grubu_Degisiklik = true;
        // group 4
        bool Personeller = true, Personeller_Degisiklik = true;
        // group 5
        bool Ziyaretciler = true, Ziyaretciler_Degisiklik = true, Ziyaretci_Raporlari = true;
        // group 6
        bool Monitor = true, Monitor_Izleyebilir = true, Monitor_Gonderebilir = true, Monitor_Kayit_Cekebilir = true,
             Monitor_Kapi_Acabilir = true;
        // group 7
        bool Raporlar = true, Raporlar_Export = true;
        // group 8
        TDoors Doors;

        TBytes To_Bytes() const;
        // Groups missing, empty or of an older format keep their current values.
        void From_Bytes(const TBytes& Value);
        bool Has_Door(const QString& Code) const;
        // Every switch to Value; the door list emptied.
        void Set_All(bool Value);

        bool operator==(const TUserInfo&) const = default;
    };

    using TProgramUsers = TList<TProgramUser>;

    explicit TProgramUser(TVeritabani* Database = nullptr);
    ~TProgramUser();
    TProgramUser(const TProgramUser&) = delete;
    TProgramUser& operator=(const TProgramUser&) = delete;

    int64_t Id = 0;
    int64_t Code = 0;
    int32_t Deleted = 0;
    uint8_t User_Type = 1;
    QString User_Name;
    // A new password typed for this account; stored as a hash by Save_User, then dropped.
    QString User_Password;
    // The stored argon2id hash of the password.
    QString Password_Hash;

    TUserInfo& UserInfo() { return *FUserInfo; }
    const TUserInfo& UserInfo() const { return *FUserInfo; }
    TProgramUsers& Users() { return *FUsers; }
    TVeritabani* Database() const { return FDatabase; }

    static QString Encode_Password(const QString& Password);
    static bool Verify_Password(const QString& Password, const QString& Hash);

    void Load_Users();
    // One grid row per account, carrying it, with the name in column 1.
    void Fill_Grid(TTarnGrid* Grid);
    // Finds the account by name (case and trailing blanks ignored) and checks the
    // password against its hash; on a match this object becomes that account.
    bool Check_Login(const QString& Name, const QString& Password);
    bool User_Name_Exists(const QString& Name);
    // Whether Users holds an administrator.
    bool Admin_Exists();
    bool Save_User(TProgramUser& Account);
    bool Save() { return Save_User(*this); }
    bool Is_Admin() const { return User_Type == 0; }
    // Door rights, the same wherever passages are filtered by door: an administrator sees
    // every door; another operator only the doors of his list, and none when it names none.
    bool No_Doors() const;
    // Whether a passage through that door may be shown; a row without a door (below 1)
    // is shown to every operator who has doors.
    bool Door_Allowed(int64_t Code_Doors) const;
    // The list as TDoors::Load_Doors takes it: empty for every door, else the codes
    // (a list of no numbers loads no door).
    QString Door_Tree_Codes() const;
    // The door codes an operator's list names, for a statement; empty for an administrator
    // (every door) and for an operator without doors (see No_Doors).
    QString Door_Code_List() const;
    // The shortest password an operator account takes.
    static constexpr int MinPasswordLength = 8;
    void Delete_User(TProgramUser* Account);
    // The login dialog; the first start offers the creation of the administrator.
    bool Login();
    // The one-time creation of the administrator; this object becomes it.
    bool Create_Admin(const QString& Name, const QString& Password);

private:
    void Read_Row(class TADOQuery& Q);
    bool Create_Admin_Dialog();

    TVeritabani* FDatabase;
    TUserInfo* FUserInfo;
    TProgramUsers* FUsers;
};
