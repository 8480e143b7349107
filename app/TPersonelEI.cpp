/*
 * Imports persons and vehicles from a file, one line at a time. Import_Execute offers the field
 * titles and starts the import component, which hands each line back through OnImport. The line's
 * fields are matched by title and gathered in a TPersonIE, whose Dolu bits remember which ones
 * held a value. A line with a vehicle group is stored as a vehicle, any other as a person, who is
 * updated when one of the cards already has an owner. The counters collect the outcome of the
 * lines for the closing message.
 */
#include "app/TPersonelEI.h"

#include "controls/TExportImport.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

using TNode = TPersoneller::TPersonel;

constexpr int Ad_Uzunlugu = 30;

// The order is fixed: the position of a title, after the four special group titles, is the field
// number that Alan_Uygula switches on. A title moved here without its al constant would send its
// values to another field.
const std::array<QString, TPersonelEI::Alan_Sayisi - 4> Sabit_Basliklar = {
    QStringLiteral("Araç Grubu"),  QStringLiteral("Araç Plakası"),        QStringLiteral("Araç Kart No"),
    QStringLiteral("Araç Kart No (Hex)"), QStringLiteral("Aracı Kullanan Kişi"), QStringLiteral("Park Kapasitesi"),
    QStringLiteral("Marka-Model"), QStringLiteral("Renk"),                QStringLiteral("Yakıt Türü"),
    QStringLiteral("Açıklama"),    QStringLiteral("Ad"),                  QStringLiteral("Soyad"),
    QStringLiteral("Ad-Soyad"),    QStringLiteral("Şifre"),               QStringLiteral("EPosta"),
    QStringLiteral("Kart No (Hex)"), QStringLiteral("Kart No"),           QStringLiteral("Kart No2"),
    QStringLiteral("Kart No2 (Hex)"), QStringLiteral("Telefon1"),         QStringLiteral("Telefon2")};

int64_t sayi(const QString& Deger) { return tarnMath::Str_Int(Deger, 0); }
// Plain hexadecimal digits; a "0x" or "$" of the file's own is no number.
int64_t onaltilik(const QString& Deger) { return tarnMath::Str_Int(QStringLiteral("$") + Deger, 0); }
int64_t negatifsiz(int64_t N) { return N < 0 ? 0 : N; }

// Cuts the name to 30 characters first, then capitalises it.
QString isim(const QString& Deger) { return tarnStr::Bas_Harfleri_Buyut(Deger.left(Ad_Uzunlugu)); }

bool bos(const QString& S) { return tarnStr::Trim(S).isEmpty(); }

// Special group I (0..3) of a node.
template <class N>
auto& ozelGrupText(N& Node, int I)
{
    return I == 0 ? Node.Ozel_Grup1_Text : I == 1 ? Node.Ozel_Grup2_Text : I == 2 ? Node.Ozel_Grup3_Text : Node.Ozel_Grup4_Text;
}

template <class N>
auto& ozelGrupCode(N& Node, int I)
{
    return I == 0 ? Node.Code_Ozel_Grup1 : I == 1 ? Node.Code_Ozel_Grup2 : I == 2 ? Node.Code_Ozel_Grup3 : Node.Code_Ozel_Grup4;
}

// The first keyword the lower-case value holds gives the fuel type, none gives 0.
uint8_t yakitTuru(const QString& Deger)
{
    // The order decides when a value holds several keywords: "Benzin + LPG" contains both "benz"
    // and "lpg" and gives 1, because "benz" is tried first. Two spellings may share a number, as
    // "hibr" and "hybr" do.
    static const std::array<std::pair<const char*, uint8_t>, 8> anahtarlar = {
        {{"benz", 1}, {"moto", 2}, {"lpg", 3}, {"bio", 4}, {"hibr", 5}, {"hybr", 5}, {"elekt", 6}, {"elect", 6}}};
    const QString s = tarnStr::Kucuk_Harfe_Cevir_Ingilizce(Deger);
    for (const auto& [anahtar, deger] : anahtarlar)
        if (s.contains(QLatin1String(anahtar)))
            return deger;
    return 0;
}

} // namespace

// Copies onto a stored person only what the line filled in, so an empty or absent column doesn't
// wipe stored data. A line with just a card number and Telefon1 leaves name, password and e-mail
// as they were. Fields that two columns can fill, such as the name or a card, are taken when
// either column held a value.
void TPersonelEI::TPersonIE::Uzerine_Yaz(TNode& K) const
{
    for (int i = 0; i < 4; ++i)
        if (Dolu[size_t(alOzel_Grup1 + i)]) {
            ozelGrupText(K, i) = ozelGrupText(*this, i);
            ozelGrupCode(K, i) = ozelGrupCode(*this, i);
        }
    if (Dolu[alAd] || Dolu[alAd_Soyad])
        K.Ad = Ad;
    if (Dolu[alSoyad] || Dolu[alAd_Soyad])
        K.Soyad = Soyad;
    if (Dolu[alSifre])
        K.Sifre = Sifre;
    if (Dolu[alEPosta])
        K.EPosta = EPosta;
    if (Dolu[alKart_No] || Dolu[alKart_No_Hex])
        K.Kart_No1 = Kart_No1;
    if (Dolu[alKart_No2] || Dolu[alKart_No2_Hex])
        K.Kart_No2 = Kart_No2;
    if (Dolu[alTelefon1])
        K.Telefon1 = Telefon1;
    if (Dolu[alTelefon2])
        K.Telefon2 = Telefon2;
}

TPersonelEI::TPersonelEI(TMainClass& Main, QWidget* Owner)
    : FMain(Main), FOwner(Owner), FExport_Import(new TExportImport(Owner))
{
    // The first four titles come from the department settings and are read once, here; titles
    // renamed later are not seen by this object.
    for (int i = 0; i < 4; ++i)
        FBasliklar[size_t(i)] = Main.Departmanlar().Baslik(i);
    std::copy(Sabit_Basliklar.begin(), Sabit_Basliklar.end(), FBasliklar.begin() + 4);
    // The titles are folded just as Alan_Uygula folds the file's titles. Both must stay the same,
    // or no field would be found.
    for (size_t i = 0; i < FBasliklar.size(); ++i)
        FKucuk_Basliklar[i] = tarnStr::Trim(tarnStr::Kucuk_Harfe_Cevir_Ingilizce(FBasliklar[i]));
    FExport_Import->OnImport = [this](QObject*, TImportRowData& Satir, bool&) { Satir_Aktar(Satir); };
}

TPersonelEI::~TPersonelEI()
{
    // The owner window may have taken the component with it already.
    delete FExport_Import.data();
}

void TPersonelEI::Import_Execute()
{
    QStringList fields;
    for (int i = 0; i < Alan_Sayisi; ++i) {
        // A "-" entry goes in before the vehicle titles and another before the person titles, so
        // the offered list is two entries longer than FBasliklar.
        if (i == alArac_Grubu || i == alAd)
            fields << QStringLiteral("-");
        fields << FBasliklar[size_t(i)];
    }
    FExport_Import->Fields = fields;
    FExport_Import->SelectedFields = fields;
    // The object can import more than once, so the counts of an earlier run are cleared first.
    FAktarilamayan = 0;
    FAktarilan = 0;
    FGuncellenen = 0;
    FArac_Aktarilan = 0;
    FExport_Import->Import_Execute();
    if (FAktarilan + FGuncellenen + FArac_Aktarilan + FAktarilamayan == 0)
        return;  // closed before any line was read
    QString text = QString::number(FAktarilan) + QStringLiteral(" kişi aktarıldı, ") + QString::number(FGuncellenen) +
                   QStringLiteral(" kişi güncellendi");
    if (FArac_Aktarilan > 0)
        text += QStringLiteral(", ") + QString::number(FArac_Aktarilan) + QStringLiteral(" araç aktarıldı");
    text += QStringLiteral(".");
    // One failed line is enough to turn the message into a warning. With 3 new, 1 updated and 2
    // failed it reads "3 kişi aktarıldı, 1 kişi güncellendi." and below it "2 satır aktarılamadı."
    if (FAktarilamayan > 0) {
        text += QStringLiteral("\r") + QString::number(FAktarilamayan) + QStringLiteral(" satır aktarılamadı.");
        tarnMesaj::Mesaj(FOwner, text, QStringLiteral("Uyarı"), MB_ICONWARNING);
    } else {
        tarnMesaj::Mesaj(FOwner, text, QStringLiteral("Bilgi"), MB_ICONINFORMATION);
    }
}

// Counts only the failures, whether the line was refused or threw; successes are counted where the
// record is stored.
void TPersonelEI::Satir_Aktar(TImportRowData& Satir)
{
    bool kaydedildi = false;
    // A line that fails leaves the rest of the file to go on.
    try {
        kaydedildi = Satiri_Kaydet(Satir);
    } catch (const std::exception&) {
        kaydedildi = false;
    }
    if (!kaydedildi)
        ++FAktarilamayan;
}

void TPersonelEI::Ozel_Grup_Uygula(TPersonIE& Kayit, int N, const QString& Deger)
{
    ozelGrupText(Kayit, N) = Deger;
    // Code 0 stands until a group is found or stored, so a failed store leaves the text without a
    // group.
    ozelGrupCode(Kayit, N) = 0;
    // An empty value names no special group.
    if (Deger.isEmpty())
        return;
    TDepartmanlar& d = FMain.Departmanlar();
    const int i = d.Find_Ozel_Grup(Deger, uint8_t(N));
    if (i >= 0) {
        ozelGrupCode(Kayit, N) = d.Gruplar[i]->Code;
        return;
    }
    auto grup = std::make_unique<TDepartmanlar::TOzelGrup>();
    grup->Grup_Turu = uint8_t(N);
    grup->Grup_Adi = tarnStr::Bas_Harfleri_Buyut(Deger);
    // Only a stored entry joins the list, so a failed store is tried again by the next line.
    if (!d.Save_Ozel_Grup(*grup))
        return;
    // The code must be read before release(), which leaves grup empty. From then on the list holds
    // the entry.
    ozelGrupCode(Kayit, N) = grup->Code;
    d.Gruplar.Add(grup.release());
}

void TPersonelEI::Alan_Uygula(TPersonIE& K, const TImportData& Alan)
{
    const QString ad = tarnStr::Trim(tarnStr::Kucuk_Harfe_Cevir_Ingilizce(Alan.Alan_Adi));
    if (ad.isEmpty())
        return;
    const auto bulunan = std::find(FKucuk_Basliklar.begin(), FKucuk_Basliklar.end(), ad);
    // A column with an unknown title is skipped and doesn't make the line fail.
    if (bulunan == FKucuk_Basliklar.end())
        return;
    const int alan = int(bulunan - FKucuk_Basliklar.begin());
    const QString v = tarnStr::Trim(Alan.Veri);
    // The later of two fields of one title wins, empty or not.
    K.Dolu.set(size_t(alan), !v.isEmpty());
    TPersoneller::TAracBilgisi& a = K.Arac;
    switch (alan) {
    case alOzel_Grup1:
    case alOzel_Grup2:
    case alOzel_Grup3:
    case alOzel_Grup4:
        Ozel_Grup_Uygula(K, alan - alOzel_Grup1, v);
        break;
    case alArac_Grubu: K.Arac_Grubu = v; break;
    case alArac_Plakasi: a.Plaka_No = v; break;
    case alArac_Kart_No: a.Kart_No = negatifsiz(sayi(v)); break;
    // Decimal and hexadecimal columns fill the same number, the later one in the line winning:
    // "1F" here equals "31" in the decimal column. Negative numbers become 0, which counts as no
    // card.
    case alArac_Kart_No_Hex: a.Kart_No = negatifsiz(onaltilik(v)); break;
    case alAraci_Kullanan: a.Kisi_Adi = tarnStr::Bas_Harfleri_Buyut(v); break;
    case alPark_Kapasitesi: {
        const int64_t n = sayi(v);
        // A capacity outside 32 bits becomes 0 instead of wrapping: 3000000000 is above 2147483647
        // and gives 0.
        a.Kapasite = n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max() ? 0 : int32_t(n);
        break;
    }
    case alMarka_Model: a.Marka_Model = v; break;
    case alRenk: a.Renk = v; break;
    case alYakit_Turu: a.Yakit_Turu = yakitTuru(v); break;
    case alAciklama: a.Aciklama = v; break;
    case alAd: K.Ad = isim(v); break;
    case alSoyad: K.Soyad = isim(v); break;
    // Fills both name fields, replacing what earlier Ad and Soyad columns of the line gave; each
    // part is cut to length on its own.
    case alAd_Soyad: {
        QString ad_, soyad;
        tarnStr::Isim_Parcala(v, ad_, soyad, false);
        K.Ad = isim(ad_);
        K.Soyad = isim(soyad);
        break;
    }
    case alSifre: K.Sifre = std::max<int64_t>(sayi(v), 0); break;
    case alEPosta: K.EPosta = v; break;
    case alKart_No_Hex: K.Kart_No1 = negatifsiz(onaltilik(v)); break;
    case alKart_No: K.Kart_No1 = negatifsiz(sayi(v)); break;
    case alKart_No2: K.Kart_No2 = negatifsiz(sayi(v)); break;
    case alKart_No2_Hex: K.Kart_No2 = negatifsiz(onaltilik(v)); break;
    case alTelefon1: K.Telefon1 = v; break;
    case alTelefon2: K.Telefon2 = v; break;
    default: break;
    }
}

// Places a node at the chosen import target. It serves new records and updated persons alike, so a
// person found by card moves there too; a vehicle group that already exists stays where it is.
void TPersonelEI::Hedefe_Koy(TNode& Node) const
{
    Node.Code_Parent_Organizasyon = Code_Parent_Organizasyon;
    Node.Code_Parent = Code_Parent;
    Node.Organizasyon_Text = Organizasyon_Text;
}

bool TPersonelEI::Satiri_Kaydet(TImportRowData& Satir)
{
    TPersonIE kayit;
    for (int i = 0; i < Satir.Count(); ++i)
        if (const TImportData* alan = Satir.Get_Cols(i))
            Alan_Uygula(kayit, *alan);
    // The choice waits until all columns are read, since the group column may stand anywhere in
    // the line.
    if (!kayit.Arac_Grubu.isEmpty())
        return Arac_Kaydet(kayit);
    TNode node;
    node.Assign(kayit);
    Hedefe_Koy(node);
    return Kisi_Kaydet(kayit, node);
}

// Finds the vehicle group by name or creates it, then adds the line's vehicle to it. The group
// comes first because the vehicle needs its code. A full group or a card already in use refuses
// the vehicle.
bool TPersonelEI::Arac_Kaydet(TPersonIE& K)
{
    TPersoneller& p = FMain.Personeller();
    int64_t grup = p.Find_By_Display_Name(K.Arac_Grubu, TPersoneller::gtVehicleGroup);
    if (grup < 1) {
        // The group carries no person fields of the line, only its name and special groups.
        TNode g;
        Hedefe_Koy(g);
        g.Display_Name = K.Arac_Grubu;
        g.Group_Type = TPersoneller::gtVehicleGroup;
        for (int i = 0; i < 4; ++i) {
            ozelGrupCode(g, i) = ozelGrupCode(K, i);
            ozelGrupText(g, i) = ozelGrupText(K, i);
        }
        if (!p.Save_Person(&g, false))
            return false;
        grup = g.Code;
    }
    TPersoneller::TAracBilgisi& a = K.Arac;
    bool u1 = false, u2 = false;
    // A card that is not above 0 reads as in use: a vehicle needs its own card.
    if (grup < 1 || p.Car_Count(grup) >= TPersoneller::Max_Cars ||
        p.Check_Card_Numbers(grup, 0, a.Kart_No, 0, u1, u2))
        return false;
    a.Code_Persons = grup;
    // Without a named driver the group itself stands as the user, by name and code.
    if (bos(a.Kisi_Adi)) {
        a.Kisi_Adi = K.Arac_Grubu;
        a.Code_Persons_User = grup;
    }
    if (!p.Insert_Car(&a))
        return false;
    ++FArac_Aktarilan;
    return true;
}

// Reads one person by code into a new node that the caller owns; null when there is no such record
// or it is marked deleted.
std::unique_ptr<TNode> TPersonelEI::Kayitli_Kisi(int64_t Code)
{
    auto q = FMain.Database().CreateQueryRS(ctOpenForwardOnly);
    q->SQL.Add(QStringLiteral("SELECT * FROM Persons WHERE (Deleted = 0) AND (Code = :Code);"));
    tarnDB::AddParam(q, QStringLiteral("Code"), qlonglong(Code), true);
    std::unique_ptr<TNode> n;
    try {
        q->Open();
        if (!q->Eof()) {
            n = std::make_unique<TNode>();
            FMain.Personeller().Read_Person(n.get(), *q, nullptr);
        }
    } catch (...) {
        // The query is destroyed on both ways out, and the error goes on to Satir_Aktar, which
        // counts the line as failed.
        tarnDB::DestroyDataSet(q);
        throw;
    }
    tarnDB::DestroyDataSet(q);
    return n;
}

// Stores the line as a new person, or updates the one who owns a card of the line. A line with
// neither a name nor a card is refused.
bool TPersonelEI::Kisi_Kaydet(TPersonIE& K, TNode& Node)
{
    const bool isimsiz = bos(K.Ad) && bos(K.Soyad);
    if (isimsiz && K.Kart_No1 < 1 && K.Kart_No2 < 1)
        return false;

    // The owner lookup stops at a missing first card or two equal ones: ask about each
    // card of the line once, the first one that is there leading.
    const int64_t kart1 = K.Kart_No1 > 0 ? K.Kart_No1 : K.Kart_No2;
    // Cards 50 and 70 are asked as 50 and 70, cards 50 and 50 as 50 and 0, cards 0 and 70 as 70
    // and 0.
    const int64_t kart2 = K.Kart_No1 > 0 && K.Kart_No2 != K.Kart_No1 ? K.Kart_No2 : 0;
    TPersoneller& p = FMain.Personeller();
    bool u1 = false, u2 = false;
    int64_t sahip = 0;
    p.Find_Card_Owner(0, 0, kart1, kart2, u1, u2, sahip);

    std::unique_ptr<TNode> kayitli;
    TNode* n = &Node;
    if (sahip > 0) {
        kayitli = Kayitli_Kisi(sahip);
        // Only a person is updated: a vehicle group or a folder keeps what it holds.
        if (!kayitli || kayitli->Group_Type != TPersoneller::gtPerson)
            return false;
        K.Uzerine_Yaz(*kayitli);
        Hedefe_Koy(*kayitli);
        // n only borrows the node; kayitli is declared outside this block so that it lives until
        // the save.
        n = kayitli.get();
    } else if (isimsiz) {
        // A new person without a name is named after the first card present: cards 0 and 70 give
        // the name "70". An updated person keeps the stored name instead.
        n->Ad = QString::number(K.Kart_No1 > 0 ? K.Kart_No1 : K.Kart_No2);
        n->Soyad.clear();
    }
    // Built only now, when the final name is known, be it from the line, the stored record or the
    // card.
    n->Display_Name = n->Ad + QStringLiteral(" ") + n->Soyad;
    n->Group_Type = TPersoneller::gtPerson;
    if (!p.Save_Person(n, false))
        return false;
    // kayitli is set only on the update path, so it tells which counter to raise.
    ++(kayitli ? FGuncellenen : FAktarilan);
    return true;
}
