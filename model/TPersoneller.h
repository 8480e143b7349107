#pragma once
// The person tree of table Persons: organisations, folders, persons and vehicle groups,
// the vehicles of a group (table Cars), the pictures of persons and vehicles, and the
// persons turned into a panel's user list.

#include "core/TDefaultDateTime.h"
#include "core/TList.h"
#include "core/Types.h"
#include "model/TAccessGroups.h"
#include "panel/TPDeviceLib.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TADOQueryRS;
class TBitmap;
class TGraphic;
class TStringList;
class TTarnTreeView;
class TTreeNode;
class TTreeNodes;
class TVeritabani;

class TPersoneller
{
public:
    // Node kinds; any kind when empty.
    using TGroupTypes = std::set<uint8_t>;
    enum : uint8_t { gtOrganizasyon = 0, gtFolder = 1, gtPerson = 2, gtVehicleGroup = 3 };

    // At most this many vehicles of a group are loaded and sent to the panels.
    static constexpr int Max_Cars = 5;

    // One vehicle of a vehicle group, a row of Cars.
    class TAracBilgisi
    {
    public:
        TAracBilgisi() = default;
        TAracBilgisi(const TAracBilgisi&) = delete;
        TAracBilgisi& operator=(const TAracBilgisi&) = delete;

        int64_t Code = 0; // below 1: not stored yet
        int64_t Code_Persons = 0;
        int64_t Code_Persons_User = 0;
        QString Kisi_Adi;
        int64_t Sicil_No = 0;
        QString Plaka_No;
        int64_t Kart_No = 0;
        int32_t Kapasite = 0;
        QString Marka_Model;
        QString Renk;
        uint8_t Yakit_Turu = 0;
        QString Aciklama;

        void Assign(const TAracBilgisi& Source);
    };

    class TAracListesi : public TList<TAracBilgisi>
    {
    public:
        void Assign(const TAracListesi& Source);
        // Index of the first vehicle with the card; -1 when none.
        int64_t Find_Card(int64_t Card) const;
    };

    class TPersonel
    {
    public:
        class TPersonelListesi : public TList<TPersonel>
        {
        public:
            ~TPersonelListesi() override { Clear(); }
            void Clear() override
            {
                TList<TPersonel>::Clear();
                Person_Count = 0;
                Vehicle_Group_Count = 0;
            }
            int32_t Person_Count = 0;
            int32_t Vehicle_Group_Count = 0;
        };

        TPersonel() = default;
        TPersonel(const TPersonel&) = delete;
        TPersonel& operator=(const TPersonel&) = delete;

        int64_t Id = 0;
        int64_t Code = 0; // below 1: not stored yet
        int64_t Code_Person_Images = 0;
        int64_t Code_Access_Groups = 0;
        int64_t Code_Organizasyon = 0;
        int64_t Code_Ozel_Grup1 = 0;
        int64_t Code_Ozel_Grup2 = 0;
        int64_t Code_Ozel_Grup3 = 0;
        int64_t Code_Ozel_Grup4 = 0;
        int64_t Code_Parent_Organizasyon = 0;
        int64_t Code_Parent = 0;
        int32_t Deleted = 0;
        int32_t Item_No = 0;
        uint8_t Group_Type = gtOrganizasyon;
        QString Display_Name;
        TDateTime Kayit_Tarihi = TDefaultDateTime::DefaultDate();
        QString Organizasyon_Text;
        QString Ozel_Grup1_Text;
        QString Ozel_Grup2_Text;
        QString Ozel_Grup3_Text;
        QString Ozel_Grup4_Text;
        int64_t Sicil_No = 0;
        int64_t Kimlik_No = 0;
        QString Ad;
        QString Soyad;
        uint8_t Cinsiyet = 0;
        // The reader PIN: the panels take it as a card number, so it stays as typed.
        int64_t Sifre = 0;
        int64_t Kart_No1 = 0;
        int64_t Kart_No2 = 0;
        QString EPosta = QStringLiteral("@");
        QString Telefon1;
        QString Telefon2;
        int32_t Kontor = 0;
        uint8_t Yasakla = 0;
        TAccessGroups::TAccessGroupDoorList Access_Door_List;
        TAracListesi Cars;
        bool Modified = false;
        TPersonelListesi Children;
        TPersonel* Parent = nullptr;
        TTreeNode* Tree_Node = nullptr;

        // Every field, the door list, the cars and the children's counters; not the children.
        void Assign(const TPersonel& Source);
    };

    using TPersonelListesi = TPersonel::TPersonelListesi;
    using TOnRenumber = std::function<void(TPersonel* Node, bool Move)>;
    using TOnCopied = std::function<void(TPersonel* Source, TPersonel* Node, bool Move)>;

    explicit TPersoneller(TVeritabani* Database);
    ~TPersoneller();
    TPersoneller(const TPersoneller&) = delete;
    TPersoneller& operator=(const TPersoneller&) = delete;

    TPersonelListesi Root;

    // ---- the tree
    void Load_Tree(TPersonelListesi* List, int64_t Parent_Code);
    // Fills Node from the current row; the vehicles of a vehicle group through Cars_Query
    // (the prepared cars query of the load), none without it.
    void Read_Person(TPersonel* Node, TADOQueryRS& Query, TADOQueryRS* Cars_Query);
    int32_t Add_Node(TPersonel* Parent, TPersonel*& Node, TPersonelListesi* List);
    bool Remove_Node(TPersonel* Node, bool Lower_Counts);
    static TPersonel* Organization_Of(TPersonel* Node);
    bool Save_Person(TPersonel* Node, bool Set_Organization);
    void Save_Item_No(const TPersonel* Node);
    bool Delete_Nodes(TPersonel* Node);
    // The code lists of the deletes: the node's own code, then at most 1000 codes below it.
    static std::vector<QString> Delete_Code_Lists(int64_t Code, const std::vector<int64_t>& Below);
    TPersonel* Move_Node(TPersonel* Source, TPersonel* Target, uint8_t Mode, const TOnRenumber& On_Renumber,
                         const TOnCopied& On_Copied, bool Move);
    static void Get_Node_List(const TPersonelListesi* Source, TPersonelListesi* Target, const TGroupTypes& Types,
                              int64_t Parent_Code);
    static void Get_Node_Names(const TPersonelListesi* Source, TStringList* Strings, const TGroupTypes& Types,
                               int64_t Parent_Code);

    // ---- the tree in views (tree-view nodes carry person-tree nodes as data)

    // The plain picture of a kind: organisation 0, folder 3, person 11, vehicle group 12,
    // any other 0.
    static void Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type);
    // 70 for a person that cannot pass (no access group, or neither card), 71 for a
    // vehicle group without an access group, else the plain picture.
    static void Set_Person_Node_Image(TTreeNode* Tree_Node, const TPersonel* Node);
    // Adds List (null: the tree) to the view, not clearing it: the nodes of Kinds (every
    // kind when empty), each list under the view's last organisation or folder (the last
    // node or the nearest of them above it). Branches left out still have their nodes
    // added. With Access_Group_Code -1 the plain pictures; else persons and vehicle
    // groups show whether they are in that group (5) or not (4).
    void Fill_Tree(TTarnTreeView* Tree, const TGroupTypes& Kinds, TPersonelListesi* List, int64_t Access_Group_Code);
    // The names with their nodes of Kinds (none for an empty set), appended; or copies
    // (every kind for an empty set).
    void Fill_List(TStringList* Target, const TGroupTypes& Kinds, TPersonelListesi* List);
    void Fill_List(TPersonelListesi* Target, const TGroupTypes& Kinds, TPersonelListesi* List);
    // Pictures by membership of the group; persons and vehicle groups of another group
    // are disabled.
    static void Mark_Access_Group_Members(const TTreeNodes& Tree_Nodes, int64_t Access_Group_Code);
    // Gives the clicked node and, for a branch, all below it the access group; a code
    // below 1 takes it away. The rows of the persons and vehicle groups are written
    // first, in one transaction, then the nodes change; False, nothing changed, when
    // the write fails.
    bool Set_Access_Group_Of_Branch(const TTreeNodes& Tree_Nodes, TTreeNode* Clicked, bool Give,
                                    int64_t Access_Group_Code);

    // ---- door lists, cards, lookups
    bool Update_Group_Access_Doors(int64_t Access_Group_Code);
    void Load_Access_Doors(TPersonelListesi* List);
    bool Check_Card_Numbers(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2, bool& Card1_Used,
                            bool& Card2_Used);
    // As Check_Card_Numbers; Owner_Code is the person holding a card, 0 when only a
    // vehicle holds it.
    bool Find_Card_Owner(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2, bool& Card1_Used,
                         bool& Card2_Used, int64_t& Owner_Code);
    int64_t Find_By_Display_Name(const QString& Name, uint8_t Group_Type);
    int64_t Access_Group_Of_Person(int64_t Person_Code);

    // ---- vehicles
    bool Insert_Car(TAracBilgisi* Car);
    bool Update_Car(TAracBilgisi* Car);
    bool Delete_Car(TAracBilgisi* Car);
    int32_t Car_Count(int64_t Vehicle_Group_Code);

    // ---- pictures; the loads make both bitmaps in every case
    bool Load_Person_Pictures(int64_t Person_Code, std::unique_ptr<TBitmap>& Small, std::unique_ptr<TBitmap>& Big,
                              bool With_Big);
    bool Save_Person_Pictures(const TGraphic* Small, const TGraphic* Big, int64_t Person_Code);
    bool Delete_Person_Pictures(int64_t Person_Code);
    bool Load_Car_Pictures(int64_t Car_Code, std::unique_ptr<TBitmap>& Small, std::unique_ptr<TBitmap>& Big,
                           bool With_Big);
    bool Save_Car_Pictures(const TGraphic* Small, const TGraphic* Big, int64_t Car_Code);
    bool Clear_Car_Picture(int64_t Car_Code);

    // ---- panel users; reads the database only (through the calling thread's connection)
    // and nodes of its own, so a device worker may call it.
    // A door entry that cannot be turned into reader rights is left out, the rest of the
    // list is made; the names of the persons it belonged to go into Skipped, each once.
    void Build_Device_Users(const TAccessGroups::TAccessGroupList* Groups, TPDeviceLib::TUserLib::TUsers* Users,
                            bool Disable_Unlisted_Readers, uint8_t Deleted, QStringList* Skipped = nullptr);
    static void Person_To_Device_User(const TPersonel& Node, int64_t Card,
                                      const TAccessGroups::TAccessGroupList* Groups,
                                      TPDeviceLib::TUserLib::TUsers* Users, bool Disable_Unlisted_Readers,
                                      QStringList* Skipped = nullptr);
    // A membership limit (minutes from 1 Jan of year 0) as a date the panel can hold:
    // within 1 Jan 2000 .. 31 Dec 2099 23:59; the empty date (not after 1 Jan 1900) is
    // no limit, the earliest date for a begin and the latest for an end.
    static TDateTime Panel_Lifetime(int32_t Minutes, bool End);

private:
    // Windows of a door entry's single-day list that reach the panel.
    static constexpr int Day_Periods_Used = 5;
    // The reader rights of one door entry of the node's access group; may raise.
    static void Door_Entry_To_Reader(const TPersonel& Node, const TAccessGroups::TAccessGroup& Door,
                                     TPDeviceLib::TUserLib::TUserReader& Reader);

    bool Insert_Person(TPersonel* Node, bool Set_Organization);
    bool Update_Person(TPersonel* Node, bool Set_Organization);
    void Read_Cars(TPersonel* Node, TADOQueryRS& Cars_Query);
    bool Card_Check(int64_t Person_Code, int64_t Car_Code, int64_t Card1, int64_t Card2, bool& Card1_Used,
                    bool& Card2_Used, int64_t& Owner_Code);

    TVeritabani* FDatabase;
};
