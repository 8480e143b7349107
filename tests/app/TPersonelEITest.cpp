/*
 * Tests of an import that turns file lines into person and vehicle rows, run against a database
 * and judged by what is stored there. SetUp seeds a small tree, and Driver makes an importer aimed
 * at the target folder. A test feeds that importer either through Line, which calls the row
 * handler directly, or through Import_File, which writes a CSV file and works the import dialog on
 * it. Persons, Person and Cars then read the rows back, so the checks rest on stored data and not
 * on the nodes in memory. The importer takes the special group titles and the target when it is
 * made, so a test that changes the titles first must make a new one.
 */
#include "app/TPersonelEI.h"
#include "controls/TExportImport.h"
#include "controls/TFormImport.h"
#include "controls/TOpenDialog.h"
#include "controls/TWexoListView.h"
#include "core/TGraphic.h"
#include "core/tarnStr.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <utility>
#include <vector>

namespace {

using TNode = TPersoneller::TPersonel;
using TFields = std::vector<std::pair<QString, QString>>;

// Above what 32 bits hold.
constexpr int64_t Import_Big_Card = (int64_t(1) << 32) + 7;

} // namespace

// Organisation "Merkez" with folders "Eski" (Ayşe Kaya: access group, door list, PIN,
// picture, phones, special group 1; a passage of her in Logs) and "İthal", the import's
// target; vehicle group "Servis" below "Eski" carrying a card of its own.
class TPersonelEITest : public TStationFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the database, MainClass and the tree used below come from
        // it.
        TStationFixture::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own function; without this
        // check the seeding would run on a station that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        TDepartmanlar& d = MainClass->Departmanlar();
        d.Basliklar = {"Bölüm", "Birim", "Vardiya", "Ekip"};
        // Saved ahead of the persons, because its Code goes into the seeded person and into the
        // log row below.
        Muhasebe = std::make_unique<TDepartmanlar::TOzelGrup>();
        Muhasebe->Grup_Adi = "Muhasebe";
        ASSERT_TRUE(d.Save_Ozel_Grup(*Muhasebe));
        d.Load_Ozel_Gruplar();

        Org = Add(nullptr, TPersoneller::gtOrganizasyon, "Merkez");
        Eski = Add(Org, TPersoneller::gtFolder, "Eski");
        Hedef = Add(Org, TPersoneller::gtFolder, "İthal");
        Ayse = Add(Eski, TPersoneller::gtPerson, "Ayşe Kaya", [&](TNode& n) {
            n.Ad = "Ayşe";
            n.Soyad = "Kaya";
            // The two cards are 4294967303 and 4294967304. Cut to 32 bits they would become 7 and
            // 8, so a lookup or a column that narrowed them would lose this person.
            n.Kart_No1 = Import_Big_Card;
            n.Kart_No2 = Import_Big_Card + 1;
            n.Sifre = 4321;
            // Access group, door list and picture code have no title among the import fields. The
            // update tests look for these same values again to see that an import leaves them
            // alone.
            n.Code_Access_Groups = 17;
            n.Access_Door_List.Add()->Code = 900;
            n.Code_Person_Images = 55;
            n.Telefon1 = "555 11 22";
            n.EPosta = "ayse@ornek.com";
            n.Code_Ozel_Grup1 = Muhasebe->Code;
            n.Ozel_Grup1_Text = "Muhasebe";
        });
        TBitmap picture(8, 8);
        picture.Canvas().fill(Qt::green);
        // Needs the Code that Add's save has given the person. The update test later expects
        // exactly one picture row for it.
        ASSERT_TRUE(MainClass->Personeller().Save_Person_Pictures(&picture, &picture, Ayse->Code));
        // The log row carries its own copy of the name and of the group text, so the update test
        // can see that a rename reaches the log while the group text stays.
        Exec(QString("INSERT INTO Logs (Code_Persons, Person_Name, Code_Ozel_Grup1, Ozel_Grup1_Text) "
                     "VALUES (%1, 'Ayşe Kaya', %2, 'Muhasebe')")
                 .arg(Ayse->Code)
                 .arg(Muhasebe->Code));
        // Its card 880 belongs to a node that is not a person, which lets a later test try to
        // claim that card with a person line.
        Servis = Add(Eski, TPersoneller::gtVehicleGroup, "Servis", [](TNode& n) { n.Kart_No1 = 880; });
        // Comes last: the driver reads the titles set above and the codes of the organisation and
        // the target folder.
        EI = Driver();
    }

    // The driver was built on *MainClass, so it is released here and not left to the member's own
    // destruction, which comes only after TearDown.
    void Before_Teardown() override { EI.reset(); }

    // Makes a node through the tree, fills it and stores it. Type, name and whatever More sets
    // must be in place before Save_Person, since that call writes the row. A failed save is
    // reported without stopping, as a function that returns a value cannot use ASSERT. The pointer
    // is the tree's own node and nothing here deletes it.
    TNode* Add(TNode* Parent, uint8_t Type, const QString& Name, const std::function<void(TNode&)>& More = {})
    {
        TNode* n = nullptr;
        MainClass->Personeller().Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        if (More)
            More(*n);
        EXPECT_TRUE(MainClass->Personeller().Save_Person(n, true)) << Name.toStdString();
        return n;
    }

    // A driver for "İthal", as the persons page makes it.
    std::unique_ptr<TPersonelEI> Driver()
    {
        auto ei = std::make_unique<TPersonelEI>(*MainClass);
        // The tests compare Code_Parent and Code_Parent_Organizasyon of the imported rows with
        // these two codes.
        ei->Code_Parent_Organizasyon = Org->Code;
        ei->Organizasyon_Text = "Merkez";
        ei->Code_Parent = Hedef->Code;
        return ei;
    }

    // One file line through the component's row handler, each field linked to its name.
    void Line(const TFields& Fields)
    {
        TImportRowData row;
        // A field's link is its position in the line. An empty name gives -1, a column linked to
        // nothing, whose text the import must ignore.
        for (size_t i = 0; i < Fields.size(); ++i)
            row.Ekle(Fields[i].first.isEmpty() ? -1 : int(i), Fields[i].first, Fields[i].second);
        bool cancel = false;
        // A line that cannot be imported does not ask for a stop: it is counted in Aktarilamayan
        // and the import goes on. That is why cancel must stay false here for the refused lines
        // too.
        EI->Export_Import().OnImport(&EI->Export_Import(), row, cancel);
        EXPECT_FALSE(cancel);
    }

    // The stored rows of Persons matching a condition, read as the tree reads them.
    std::vector<std::unique_ptr<TNode>> Persons(const QString& Where)
    {
        std::vector<std::unique_ptr<TNode>> rows;
        auto q = DB().CreateQueryRS("SELECT * FROM Persons WHERE Deleted = 0 AND " + Where + " ORDER BY Code", false,
                                    ctOpenForwardOnly);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            // A fresh node for every row, apart from the tree, so that a value changed in memory
            // but never stored shows up as a difference.
            rows.push_back(std::make_unique<TNode>());
            MainClass->Personeller().Read_Person(rows.back().get(), *q, nullptr);
        }
        // The data set is not owned by a smart pointer, so it has to be given back here; an early
        // return placed above would leave it open.
        tarnDB::DestroyDataSet(q);
        return rows;
    }

    // For conditions that must match exactly one row. Any other number is reported as a failure,
    // and with no row at all a blank node comes back, so callers can use the result without a null
    // check.
    std::unique_ptr<TNode> Person(const QString& Where)
    {
        auto rows = Persons(Where);
        EXPECT_EQ(rows.size(), 1u) << Where.toStdString();
        return rows.empty() ? std::make_unique<TNode>() : std::move(rows.front());
    }

    // The vehicles of a group, by plate.
    std::vector<QStringList> Cars(int64_t Group)
    {
        std::vector<QStringList> cars;
        // The column order is part of the contract: VehicleLines compares whole lists in this
        // order, and the fuel test takes the plate from position 0 and the fuel from position 7.
        // Ordering by Code lets the result be compared with a list built up line by line.
        auto q = DB().CreateQuery(QString("SELECT Plaka_No, Kart_No, Kisi_Adi, Code_Persons_User, Kapasite, "
                                          "Marka_Model, Renk, Yakit_Turu, Aciklama FROM Cars WHERE Code_Persons = %1 "
                                          "ORDER BY Code")
                                      .arg(Group),
                                  false, ctOpenForwardOnly);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            QStringList c;
            for (const QString& f : q->FieldNames())
                c << q->FieldByName(f).AsString();
            cars.push_back(c);
        }
        tarnDB::DestroyDataSet(q);
        return cars;
    }

    // The whole import as the operator runs it: the file picked, its titles linked by
    // name, "Devam >>" pressed.
    void Import_File(const QString& Name, const QByteArray& Bytes, const QString& Png = {})
    {
        const QString path = Dir.filePath(Name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        // Closed before the dialog opens, so that all the bytes are on disk when the import reads
        // them.
        f.close();
        // Import_Execute blocks while its dialog is open; the second function is run on that
        // dialog and does the operator's part.
        DriveModal<TFormImport>([&] { EI->Import_Execute(); },
                                [&](TFormImport& d) {
                                    // Set before the click below, because the click opens the file
                                    // dialog and does not return until that is closed.
                                    d.OD->OnShow = [path](QFileDialog& fd) {
                                        // The choice is put off until the file dialog's own event
                                        // loop runs. With the dialog as context, the call is
                                        // dropped if the dialog is gone by then.
                                        QTimer::singleShot(0, &fd, [&fd, path] {
                                            fd.selectFile(path);
                                            // accept() is protected in QFileDialog but public in
                                            // QDialog. The cast only gets past the access check;
                                            // the call is virtual and still runs QFileDialog's
                                            // version.
                                            static_cast<QDialog&>(fd).accept();
                                        });
                                    };
                                    QTest::mouseClick(d.Btn_Arastir, Qt::LeftButton);
                                    // Taken between choosing the file and starting the import, so
                                    // the picture shows the dialog with the file's titles loaded.
                                    if (!Png.isEmpty()) {
                                        EXPECT_FALSE(TTestWindow::SavePng(&d, Png).isEmpty());
                                    }
                                    QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
                                });
    }

    // Removed together with its files when the fixture goes.
    QTemporaryDir Dir;
    std::unique_ptr<TDepartmanlar::TOzelGrup> Muhasebe;
    std::unique_ptr<TPersonelEI> EI;
    // Nodes as they were seeded. Their codes find the rows again; the imported values are read
    // from the database.
    TNode *Org = nullptr, *Eski = nullptr, *Hedef = nullptr, *Ayse = nullptr, *Servis = nullptr;
};

// Renaming a title after the driver was made must change nothing in what it offers. The file has
// 24 titles, and its last one is the new name, which therefore finds no field to link to.
TEST_P(TPersonelEITest, OffersItsFieldsWithTheSpecialGroupTitlesOfItsCreation)
{
    MainClass->Departmanlar().Basliklar[0] = "Sonradan";
    EXPECT_EQ(EI->Basliklar()[0], "Bölüm");
    // Twelve semicolons put the one value into column 12, "Ad". The line ends there, so the
    // columns after it have no text at all.
    const QString file = "Bölüm;Ekip;Araç Grubu;Araç Plakası;Araç Kart No;Araç Kart No (Hex);Aracı Kullanan Kişi;"
                         "Park Kapasitesi;Marka-Model;Renk;Yakıt Türü;Açıklama;Ad;Soyad;Ad-Soyad;Şifre;EPosta;"
                         "Kart No (Hex);Kart No;Kart No2;Kart No2 (Hex);Telefon1;Telefon2;Sonradan\r\n"
                         ";;;;;;;;;;;;Veli\r\n";
    // The three bytes are the UTF-8 byte order mark, which tells the encoding of the Turkish
    // titles.
    Import_File("basliklar.csv", file.toUtf8().prepend("\xEF\xBB\xBF"));
    // The two "-" entries stand between the special groups, the vehicle fields and the person
    // fields, and they are members of the list like the others.
    const QStringList offered = {"Bölüm", "Birim", "Vardiya", "Ekip", "-", "Araç Grubu", "Araç Plakası",
                                 "Araç Kart No", "Araç Kart No (Hex)", "Aracı Kullanan Kişi", "Park Kapasitesi",
                                 "Marka-Model", "Renk", "Yakıt Türü", "Açıklama", "-", "Ad", "Soyad", "Ad-Soyad",
                                 "Şifre", "EPosta", "Kart No (Hex)", "Kart No", "Kart No2", "Kart No2 (Hex)",
                                 "Telefon1", "Telefon2"};
    EXPECT_EQ(EI->Export_Import().Fields, offered);
    EXPECT_EQ(EI->Export_Import().SelectedFields, offered);
    // every title but the renamed one linked by name
    const QStringList& links = EI->Export_Import().Linked_Fields;
    // One entry for each title in the file. A linked one reads "column->field", where the number
    // is the column in the file: "Telefon2" is column 22 there but entry 26 of the offered fields.
    // An unlinked one keeps its bare title.
    ASSERT_EQ(links.size(), 24);
    EXPECT_EQ(links[0], "0->Bölüm");
    EXPECT_EQ(links[22], "22->Telefon2");
    EXPECT_EQ(links[23], "Sonradan");
    EXPECT_EQ(Person("Ad = 'Veli'")->Code_Parent, Hedef->Code);
    // The unlinked column did not make the line fail.
    EXPECT_EQ(EI->Aktarilamayan(), 0);
}

TEST_P(TPersonelEITest, UnnamedSpecialGroupsAreOfferedByTheTitlesThePagesShow)
{
    // as a fresh database loads them: no titles stored
    MainClass->Departmanlar().Basliklar = {"", "", "  ", "Ekip"};
    // The driver from SetUp already holds the older titles, so the emptied ones need a new driver.
    EI = Driver();
    const QString file = "Özel Grup1;Ad\r\nMuhasebe;Veli\r\n";
    Import_File("varsayilan.csv", file.toUtf8().prepend("\xEF\xBB\xBF"), "TFormImport_OzelGrup");
    const QStringList titles = {"Özel Grup1", "Özel Grup2", "Özel Grup3", "Ekip"};
    // A title of blanks counts as missing, just like an empty one; the fourth title is set and is
    // offered as it stands. The numbered titles also work for linking, as the file's first column
    // shows.
    EXPECT_EQ(EI->Export_Import().Fields.mid(0, 4), titles);
    const QStringList& links = EI->Export_Import().Linked_Fields;
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0], "0->Özel Grup1");
}

// Runs single lines through the row handler and compares the stored person. The persons of earlier
// cases stay in the database, so each case needs an Ad of its own for Person to find exactly one
// row.
TEST_P(TPersonelEITest, PersonFieldsOfALine)
{
    struct TCase
    {
        const char* What;
        TFields Fields;
        QString Ad; // the stored person's Ad; empty: no person stored
        QString Soyad;
        int64_t Sifre, Kart1, Kart2;
        QString EPosta, Telefon2;
    };
    // A line with a card and no name takes the card number as its name, and without an e-mail "@"
    // is stored. Names are trimmed before the cut: 10 letters, a blank, 10 letters, a blank and 8
    // letters make 30, which ends the third word at "uvwxyzab". Capitals follow Turkish rules, so
    // "IŞIK" becomes "Işık". A full name is split at its last word. Blanks inside numbers are
    // dropped, and cards or PINs below zero are stored as 0.
    const TCase cases[] = {
        {"card only", {{"Kart No", "123"}}, "123", "", 0, 123, 0, "@", ""},
        {"second card only", {{"Kart No2", " 77 "}}, "77", "", 0, 0, 77, "@", ""},
        {"negative cards", {{"Ad", "eksi"}, {"Kart No", "-9"}, {"Kart No2 (Hex)", "FFFFFFFFFFFFFFFF"}},
         "Eksi", "", 0, 0, 0, "@", ""},
        {"large cards",
         {{"Ad", "büyük"}, {"Kart No", "4 294 967 301"}, {"Kart No2 (Hex)", "10000000A"}},
         "Büyük", "", 0, 4294967301, 0x10000000A, "@", ""},
        {"names cut to 30, then capitalised",
         {{"Ad", "  abcdefghij klmnopqrst uvwxyzabcdEFGH "}, {"Soyad", "IŞIK"}},
         "Abcdefghij Klmnopqrst Uvwxyzab", "Işık", 0, 0, 0, "@", ""},
        {"full name split", {{"ad-soyad", "mehmet ali YILDIZ"}}, "Mehmet Ali", "Yıldız", 0, 0, 0, "@", ""},
        {"PIN not above 0", {{"Ad", "Pin"}, {"ŞİFRE", "-5"}}, "Pin", "", 0, 0, 0, "@", ""},
        {"PIN with blanks", {{"Ad", "Pin2"}, {" şifre ", "1 234"}}, "Pin2", "", 1234, 0, 0, "@", ""},
        {"later field wins, unknown and unlinked ignored",
         {{"Ad", "Önce"}, {"", "Bağsız"}, {"Bilinmeyen", "x"}, {"Ad", "sonra"}, {"EPosta", " a@b.c "},
          {"Telefon2", "0212"}},
         "Sonra", "", 0, 0, 0, "a@b.c", "0212"},
        {"no name, no card", {{"Kart No", "-3"}, {"Soyad", "  "}, {"Telefon1", "1"}}, "", "", 0, 0, 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The counter runs on over the driver's whole life, so each case is measured against its
        // value before the line.
        const int before = EI->Aktarilamayan();
        const auto rows = int(Persons("Code_Parent = " + QString::number(Hedef->Code)).size());
        Line(c.Fields);
        if (c.Ad.isEmpty()) {
            EXPECT_EQ(EI->Aktarilamayan(), before + 1);
            // A refused line must leave no half-made row in the target folder either.
            EXPECT_EQ(int(Persons("Code_Parent = " + QString::number(Hedef->Code)).size()), rows);
            continue;
        }
        EXPECT_EQ(EI->Aktarilamayan(), before);
        const auto p = Person("Ad = '" + c.Ad + "'");
        EXPECT_EQ(p->Soyad, c.Soyad);
        // Without a surname the joined name would end in a blank; the stored one must not.
        EXPECT_EQ(p->Display_Name, tarnStr::Trim(c.Ad + " " + c.Soyad));
        EXPECT_EQ(p->Group_Type, TPersoneller::gtPerson);
        EXPECT_EQ(p->Sifre, c.Sifre);
        EXPECT_EQ(p->Kart_No1, c.Kart1);
        EXPECT_EQ(p->Kart_No2, c.Kart2);
        EXPECT_EQ(p->EPosta, c.EPosta);
        EXPECT_EQ(p->Telefon2, c.Telefon2);
        EXPECT_EQ(p->Code_Parent, Hedef->Code);
        EXPECT_EQ(p->Code_Parent_Organizasyon, Org->Code);
        EXPECT_EQ(p->Organizasyon_Text, "Merkez");
    }
}

// The cases build on each other: the first line creates the group "Filo", the next ones find it,
// and the last is refused because its card 9001 was given to the first vehicle. Reordering them
// changes the results.
TEST_P(TPersonelEITest, VehicleLines)
{
    struct TCase
    {
        const char* What;
        TFields Fields;
        QStringList Car; // plate, card, user, user code ("G": the group's), capacity, model, colour, fuel,
                         // note; empty: no vehicle added
    };
    // A line with "Araç Grubu" is a vehicle line, and its person fields go unused. Without a user
    // the vehicle gets the group's name as the line spells it, "FİLO", and the group's code; a
    // named user gets code 0. Hexadecimal FF is card 255, and a capacity of 99999999999, too large
    // for 32 bits, is stored as 0.
    const TCase cases[] = {
        {"every vehicle field, person fields unused",
         {{"Araç Grubu", " Filo "}, {"Araç Plakası", "34 ABC 1"}, {"Araç Kart No", "9001"},
          {"Aracı Kullanan Kişi", "ahmet YILMAZ"}, {"Park Kapasitesi", "3"}, {"Marka-Model", "Fiat Doblo"},
          {"Renk", "Beyaz"}, {"Yakıt Türü", "Benzinli"}, {"Açıklama", "Gece"}, {"Ad", "Kimse"}, {"Kart No", "9100"}},
         {"34 ABC 1", "9001", "Ahmet Yılmaz", "0", "3", "Fiat Doblo", "Beyaz", "1", "Gece"}},
        {"the group found whatever the case, the group's name as user",
         {{"Araç Grubu", "FİLO"}, {"Araç Plakası", "P2"}, {"Araç Kart No (Hex)", "FF"},
          {"Park Kapasitesi", "99999999999"}},
         {"P2", "255", "FİLO", "G", "0", "", "", "0", ""}},
        {"a card above 32 bits", {{"Araç Grubu", "Filo"}, {"Araç Plakası", "P3"}, {"Araç Kart No", "4294967310"}},
         {"P3", "4294967310", "Filo", "G", "0", "", "", "0", ""}},
        {"no card", {{"Araç Grubu", "Filo"}, {"Araç Plakası", "P4"}, {"Araç Kart No", "-4"}}, {}},
        {"a person's card", {{"Araç Grubu", "Filo"}, {"Araç Kart No", QString::number(Import_Big_Card + 1)}}, {}},
        {"another vehicle's card", {{"Araç Grubu", "Filo"}, {"Araç Kart No", "9001"}}, {}},
    };
    // Grows with each accepted line and is compared as a whole after every line, so a refused line
    // must also leave the earlier vehicles untouched.
    std::vector<QStringList> expected;
    int failed = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Line(c.Fields);
        const auto group = Person("Group_Type = 3 AND Display_Name = 'Filo'");
        if (c.Car.isEmpty()) {
            ++failed;
        } else {
            QStringList car = c.Car;
            // The group's code is known only once the first line has created it. The pattern is
            // anchored, so "G" is replaced while the note "Gece" keeps its first letter.
            car.replaceInStrings(QRegularExpression("^G$"), QString::number(group->Code));
            expected.push_back(car);
        }
        EXPECT_EQ(EI->Aktarilamayan(), failed);
        EXPECT_EQ(Cars(group->Code), expected);
    }
    // made once, in the target, with nothing of the lines' persons
    const auto group = Person("Display_Name = 'Filo'");
    // Person accepts a single row only, so this also shows that the spelling "FİLO" made no second
    // group.
    EXPECT_EQ(group->Code_Parent, Hedef->Code);
    EXPECT_EQ(group->Organizasyon_Text, "Merkez");
    EXPECT_EQ(group->Kart_No1, 0);
    EXPECT_TRUE(Persons("Ad = 'Kimse' OR Kart_No1 = 9100").empty());

    // a group elsewhere in the tree takes the vehicle and stays as it is
    Line({{"Araç Grubu", "Servis"}, {"Araç Kart No", "9500"}, {"Bölüm", "Muhasebe"}});
    EXPECT_EQ(Cars(Servis->Code).size(), 1u);
    const auto servis = Person("Code = " + QString::number(Servis->Code));
    EXPECT_EQ(servis->Code_Parent, Eski->Code);
    // The line carried a special group, but a group that already exists does not take it over.
    EXPECT_EQ(servis->Code_Ozel_Grup1, 0);
}

// A card already stored turns a line into an update of its owner. What the line fills is replaced,
// the person moves to the target folder, and everything else must survive.
TEST_P(TPersonelEITest, ALineWithAStoredPersonsCardUpdatesOnlyWhatTheFileFills)
{
    // Found by code, because the import changes the name and the folder.
    const QString ayse = "Code = " + QString::number(Ayse->Code);
    // "Telefon1" comes twice, first "999" and then empty. The later one counts and an empty field
    // changes nothing, so the stored number stays and "999" is never written.
    Line({{"Telefon1", "999"}, {"Kart No", QString::number(Import_Big_Card)}, {"Ad", "ayşe"}, {"Soyad", "demir"},
          {"Telefon1", ""}, {"Bölüm", " "}, {"EPosta", "yeni@ornek.com"}});
    auto p = Person(ayse);
    EXPECT_EQ(p->Display_Name, "Ayşe Demir");
    EXPECT_EQ(p->Code_Parent, Hedef->Code);
    EXPECT_EQ(p->Code_Parent_Organizasyon, Org->Code);
    EXPECT_EQ(p->EPosta, "yeni@ornek.com");
    // what the line left empty (the later of two fields too) or did not carry stays
    EXPECT_EQ(p->Telefon1, "555 11 22");
    EXPECT_EQ(p->Code_Ozel_Grup1, Muhasebe->Code);
    EXPECT_EQ(p->Code_Access_Groups, 17);
    ASSERT_EQ(p->Access_Door_List.Count(), 1);
    EXPECT_EQ(p->Access_Door_List[0]->Code, 900);
    EXPECT_EQ(p->Sifre, 4321);
    EXPECT_EQ(p->Code_Person_Images, 55);
    EXPECT_EQ(p->Kart_No2, Import_Big_Card + 1);
    EXPECT_EQ(p->Sicil_No, Ayse->Sicil_No);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Person_Images WHERE Code_Persons = " + QString::number(Ayse->Code)), 1);
    EXPECT_EQ(Text("SELECT Person_Name FROM Logs"), "Ayşe Demir");
    EXPECT_EQ(Text("SELECT Ozel_Grup1_Text FROM Logs"), "Muhasebe");

    // found by the second card alone; a line without names keeps the stored ones
    Line({{"Kart No2", QString::number(Import_Big_Card + 1)}, {"Telefon2", "0216"}});
    p = Person(ayse);
    EXPECT_EQ(p->Display_Name, "Ayşe Demir");
    EXPECT_EQ(p->Telefon2, "0216");
    EXPECT_EQ(EI->Aktarilamayan(), 0);
    // Both cards are still on one row: the two lines updated the person and did not add another.
    EXPECT_EQ(Persons("Kart_No1 = " + QString::number(Import_Big_Card) + " OR Kart_No2 = " + QString::number(Import_Big_Card + 1))
                  .size(),
              1u);

    // a vehicle group holding the card is not turned into a person
    Line({{"Kart No", "880"}, {"Ad", "Araç"}});
    // The line is refused and counted, since card 880 belongs to the vehicle group's own node.
    EXPECT_EQ(EI->Aktarilamayan(), 1);
    const auto servis = Person("Code = " + QString::number(Servis->Code));
    EXPECT_EQ(servis->Group_Type, TPersoneller::gtVehicleGroup);
    EXPECT_EQ(servis->Display_Name, "Servis");

    // a card only a vehicle holds names no owner: a new person
    TPersoneller::TAracBilgisi car;
    // Unlike card 880, this one sits on a vehicle in Cars and not on a node in Persons, so a
    // person line may use it and the count of failures stays at 1.
    car.Code_Persons = Servis->Code;
    car.Kart_No = 7000;
    ASSERT_TRUE(MainClass->Personeller().Insert_Car(&car));
    Line({{"Kart No", "7000"}, {"Ad", "yeni"}});
    EXPECT_EQ(Person("Ad = 'Yeni'")->Code_Parent, Hedef->Code);
    EXPECT_EQ(EI->Aktarilamayan(), 1);
}

// Takes whole files through the dialog and checks both the stored rows and the closing message.
// The cases share one database and run in order.
TEST_P(TPersonelEITest, FilesImportedThroughTheDialog)
{
    const QString big = QString::number(Import_Big_Card);
    struct TCase
    {
        const char* What;
        QString File;
        // Runs after the import, so what it looks up is the state the file left behind.
        std::function<void()> Check;
        QString Message;  // what the operator is told once the file is read
        QString Png = {};
    };
    // The texts worth knowing: hexadecimal "1A" is card 26, while "0x1A" is not accepted and
    // leaves card 0 on a person who is stored all the same. A fuel is recognised by a word in its
    // text whatever the case, so "Dizel Motorin" gives 2 and "ELEKTRİK" gives 6; "Gas" matches
    // nothing and gives 0.
    const TCase cases[] = {
        {"a card-only line", "Kart No\r\n123\r\n",
         [&] {
             const auto p = Person("Kart_No1 = 123");
             EXPECT_EQ(p->Ad, "123");
             EXPECT_EQ(p->Soyad, "");
             EXPECT_EQ(p->Display_Name, "123");
         },
         "1 kişi aktarıldı, 0 kişi güncellendi."},
        {"a stored person's line", "Ad;Soyad;Kart No\r\nAyşe;Demir;" + big + "\r\n",
         [&] {
             const auto p = Person("Kart_No1 = " + big);
             EXPECT_EQ(p->Code, Ayse->Code);
             EXPECT_EQ(p->Display_Name, "Ayşe Demir");
             EXPECT_EQ(p->Code_Parent, Hedef->Code);
             EXPECT_EQ(p->Code_Access_Groups, 17);
             EXPECT_EQ(p->Access_Door_List.Count(), 1);
             EXPECT_EQ(p->Sifre, 4321);
             EXPECT_EQ(p->Code_Person_Images, 55);
         },
         "0 kişi aktarıldı, 1 kişi güncellendi."},
        {"hexadecimal cards", "Ad;Kart No (Hex)\r\nOnaltı;1A\r\nSıfır;0x1A\r\n",
         [&] {
             EXPECT_EQ(Person("Ad = 'Onaltı'")->Kart_No1, 26);
             EXPECT_EQ(Person("Ad = 'Sıfır'")->Kart_No1, 0);
         },
         "2 kişi aktarıldı, 0 kişi güncellendi."},
        {"fuel keywords",
         "Araç Grubu;Araç Plakası;Araç Kart No;Yakıt Türü\r\nYakıt;D1;9101;Dizel Motorin\r\n"
         "Yakıt;D2;9102;Hybrid\r\nYakıt;D3;9103;Gas\r\nYakıt;D4;9104;ELEKTRİK\r\n",
         [&] {
             const auto cars = Cars(Person("Display_Name = 'Yakıt'")->Code);
             QStringList fuels;
             for (const QStringList& c : cars)
                 fuels << c[0] + "=" + c[7];
             EXPECT_EQ(fuels, QStringList({"D1=2", "D2=5", "D3=0", "D4=6"}));
         },
         "0 kişi aktarıldı, 0 kişi güncellendi, 4 araç aktarıldı.",
         "TPersonelEI_Import"},
        {"six vehicles of one new group",
         "Araç Grubu;Araç Kart No\r\nServis Araçları;9201\r\nServis Araçları;9202\r\nServis Araçları;9203\r\n"
         "Servis Araçları;9204\r\nServis Araçları;9205\r\nServis Araçları;9206\r\n",
         [&] {
             const auto groups = Persons("Display_Name = 'Servis Araçları'");
             ASSERT_EQ(groups.size(), 1u);
             // The file has six lines for this group; five become vehicles and the sixth is the
             // failed line of the message.
             EXPECT_EQ(Cars(groups[0]->Code).size(), 5u);
         },
         "0 kişi aktarıldı, 0 kişi güncellendi, 5 araç aktarıldı.\r1 satır aktarılamadı."},
        {"special groups", "Birim;Ad;Bölüm\r\n;Özel;yeni bölüm\r\n ;İkinci; YENİ BÖLÜM \r\n;Üçüncü;muhasebe\r\n",
         [&] {
             const TDepartmanlar& d = MainClass->Departmanlar();
             const int i = d.Find_Ozel_Grup("Yeni Bölüm", 0);
             ASSERT_GE(i, 0);
             EXPECT_EQ(d.Gruplar[i]->Grup_Adi, "Yeni Bölüm");
             // The seeded group and the new one: the two spellings of the new name met in one
             // group, and "muhasebe" found the existing one.
             EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Ozel_Gruplar WHERE Grup_Turu = 0"), 2);
             // The blank "Birim" fields, empty or a single space, create no group.
             EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Ozel_Gruplar WHERE Grup_Turu = 1"), 0);
             const auto p = Person("Ad = 'Özel'");
             EXPECT_EQ(p->Code_Ozel_Grup1, d.Gruplar[i]->Code);
             // The person keeps the text as the file wrote it, while the group itself got the
             // capitalised name.
             EXPECT_EQ(p->Ozel_Grup1_Text, "yeni bölüm");
             EXPECT_EQ(p->Code_Ozel_Grup2, 0);
             EXPECT_EQ(Person("Ad = 'İkinci'")->Code_Ozel_Grup1, d.Gruplar[i]->Code);
             EXPECT_EQ(Person("Ad = 'Üçüncü'")->Code_Ozel_Grup1, Muhasebe->Code);
         },
         "3 kişi aktarıldı, 0 kişi güncellendi."},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new sink for each case, so exactly one message is expected in it.
        TRecordingSink sink;
        // With a new driver the counts in the message are those of this file alone.
        EI = Driver();
        Import_File(QString("dosya%1.csv").arg(++n), "\xEF\xBB\xBF" + c.File.toUtf8(), c.Png);
        // A fatal check inside ends only that function; the message checks below still run.
        c.Check();
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, c.Message);
        // A single failed line turns the closing message from information into a warning.
        const bool failed = c.Message.contains("aktarılamadı");
        EXPECT_EQ(sink.Messages[0].Caption, failed ? "Uyarı" : "Bilgi");
        EXPECT_EQ(sink.Messages[0].Style, failed ? MB_ICONWARNING : MB_ICONINFORMATION);
    }
}

PORTAVO_DB_TEST_SUITE(TPersonelEITest);
