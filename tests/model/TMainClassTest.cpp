/*
 * Checks the main object of the program: its settings written to and read from the settings file,
 * the Excel object it holds, and a start without a database, along with the helpers for texts,
 * event classes and the splash window. Tests that create the object set PORTAVO_HOME to a
 * temporary folder where the fixture has not done so. They also use state shared by the whole
 * process, namely MainClass and the two static hooks, which have to be put back before a test
 * ends.
 */
#include "core/TIniFileEx.h"
#include "model/TFormAcilisFormu.h"
#include "model/TMainClass.h"
#include "tests/support/DbFixture.h"

#include <QDir>
#include <QTemporaryDir>

class TMainClassTest : public DbFixture
{
};

TEST_P(TMainClassTest, SettingsRoundTripAndStoredForms)
{
    // Declared before the main object, so the folder is removed after it.
    QTemporaryDir home; // the SQLite fixture has its own station folder; give the server one too
    if (IsPostgres())
        qputenv("PORTAVO_HOME", home.path().toUtf8());
    auto m = TMainClass::Create(&Test->Info);
    ASSERT_TRUE(m);
    ASSERT_NE(m->Logs().Log_List(), nullptr); // the log writer is part of the container
    EXPECT_EQ(m->Settings, TMainClass::TSettings());
    m->Settings.prm1 = 200;
    m->Settings.prm2 = true;
    m->Settings.prm5 = " /tmp/yok.png ";
    m->Settings.prm6 = true;
    m->Settings.prm7 = 8080;
    m->Settings.prm8 = " anahtar-uzun ";
    m->Settings.prm9 = true;
    m->Save_Settings();
    const TIniFileEx ini(TGlobals::SettingsFileName());
    // Reads the stored form directly, before any load. It has 32 characters and is not the key as
    // typed.
    const QString first = ini.ReadHex("SettingsPrg", "prm8", "");
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(ini.ReadInteger("SettingsPrg", "prm7", 0), 8080);

    m->Load_Settings();
    TMainClass::TSettings expected;
    expected.prm1 = 200;
    expected.prm2 = true;
    expected.prm5 = "/tmp/yok.png";
    expected.prm6 = true;
    expected.prm7 = 8080;
    // The blanks are cut before the eight characters are counted: " anahtar-uzun " becomes
    // "anahtar-uzun" and then "anahtar-".
    expected.prm8 = "anahtar-"; // the first eight characters count
    expected.prm9 = true;
    EXPECT_EQ(m->Settings, expected);
    // the logo path names no file
    EXPECT_TRUE(m->Load_Logo().isEmpty());

    // a second save of the same key writes another value that reads the same
    m->Save_Settings();
    EXPECT_NE(ini.ReadHex("SettingsPrg", "prm8", ""), first);
    m->Load_Settings();
    EXPECT_EQ(m->Settings.prm8, "anahtar-");

    TIniFileEx w(TGlobals::SettingsFileName());
    // The flag is stored as text and read as a number: any number but 0 would be true, as 7 is
    // here, and a word counts as 0.
    for (const auto& [text, value] : {std::pair<QString, bool>{"7", true}, {"0", false}, {"abc", false}}) {
        w.WriteHex("SettingsPrg", "prm2", text);
        m->Load_Settings();
        EXPECT_EQ(m->Settings.prm2, value) << text.toStdString();
    }
    m->Settings.prm8 = "";
    m->Save_Settings();
    m->Load_Settings();
    EXPECT_EQ(m->Settings.prm8, "");
}

namespace {
int FreedExcels = 0;
// Only the address of this variable is used, as a pointer that the test never follows. The deleter
// counts its calls and frees nothing.
int ExcelStandIn = 0;
} // namespace

TEST_P(TMainClassTest, ExportSheetGetsTheWholeTitleAndIsHeldUntilTheEnd)
{
    QTemporaryDir home;
    if (IsPostgres())
        qputenv("PORTAVO_HOME", home.path().toUtf8());
    auto m = TMainClass::Create(&Test->Info);
    ASSERT_TRUE(m);
    // The static Tools functions take no object, so the global has to point to this one.
    MainClass = m.get();
    QStringList names;
    TMainClass::Excel_Sheet_Opener() = [&](TMainClass::TExcelHolder& Held, const QString& Name) {
        names << Name;
        // The holder is filled on the first call alone, so the second sheet reuses the same object
        // and it is freed once.
        if (!Held)
            Held = TMainClass::TExcelHolder(reinterpret_cast<TExcel*>(&ExcelStandIn), [](TExcel*) { ++FreedExcels; });
    };
    // Excel allows 31 characters in a sheet name, but the hook must receive the full title.
    const QString title = QString::fromUtf8("Personel Bazında Ayrıntılı Geçiş Raporu"); // 39 characters
    TMainClass::Tools::Excel_Sayfasi_Ac(title);
    TMainClass::Tools::Excel_Sayfasi_Ac("Kısa");
    EXPECT_EQ(names, (QStringList{title, "Kısa"}));
    EXPECT_EQ(m->Excel(), reinterpret_cast<TExcel*>(&ExcelStandIn));

    FreedExcels = 0;
    m.reset();
    MainClass = nullptr;
    EXPECT_EQ(FreedExcels, 1);
    // The hook captures the local list of names by reference and must not outlive this test. With
    // no hook set, opening a sheet throws.
    TMainClass::Excel_Sheet_Opener() = nullptr;
    EXPECT_THROW(TMainClass::Tools::Excel_Sayfasi_Ac("x"), Exception);
}

TEST(TMainClassStart, UnopenedDatabaseEndsUnlessTheSettingsDialogMendsIt)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    TVeritabani::TDBInfo info;
    info.DB_Type = 1;
    info.Access_File = home.path() + "/nowhere/missing.sqlite"; // a configured file that is missing
    TVeritabani::ApplyDefaults(info);

    int asked = 0;
    // Answers like a user who gives up. Create then returns nothing after asking once, and it does
    // the same below with no hook to ask.
    TMainClass::AskSettingsUntilConnected() = [&](TVeritabani&) {
        ++asked;
        return false;
    };
    EXPECT_FALSE(TMainClass::Create(&info));
    EXPECT_EQ(asked, 1);
    TMainClass::AskSettingsUntilConnected() = nullptr;
    EXPECT_FALSE(TMainClass::Create(&info));
}

TEST(TMainClassTools, TextsAndEventClasses)
{
    // Blanks go, letters become lower case and the result is cut to 10: "alivelicanx" loses its
    // last letter. With true as the third argument a short text is filled up on the left instead,
    // so "Ab" at length 5 gives "000ab".
    EXPECT_EQ(TMainClass::Tools::Index_Text("  Ali  VELI Can X", 10, false, ' '), "alivelican");
    EXPECT_EQ(TMainClass::Tools::Index_Text(" Ab C ", 10, false, ' '), "abc");
    EXPECT_EQ(TMainClass::Tools::Index_Text("Ab", 5, true, '0'), "000ab");
    EXPECT_EQ(TMainClass::Search_Text(" Kapı A\t1 "), "kapia1");
    EXPECT_EQ(TMainClass::Tools::Izin_Verilen_Olaylar(), "0,1,2,10,11,21,38,39,40,41,42,43,49,50");
    for (int e = 0; e < 64; ++e) {
        const uint8_t E = uint8_t(e);
        const bool reader = e <= 21 || e == 28 || (e >= 32 && e <= 47) || e == 49 || e == 50;
        EXPECT_EQ(TMainClass::Tools::Is_Reader_Event(E), reader) << e;
        // With true, the device events are exactly those from 0 to 50 that are not reader events.
        // With false, door events join in, so 15 or 28, for example, is in both classes.
        const bool dev = (e >= 22 && e <= 27) || (e >= 29 && e <= 31) || e == 48;
        EXPECT_EQ(TMainClass::Tools::Is_Device_Event(E, true), dev) << e;
        const bool devOrDoor = e == 15 || e == 17 || (e >= 19 && e <= 31) || (e >= 44 && e <= 48);
        EXPECT_EQ(TMainClass::Tools::Is_Device_Event(E, false), devOrDoor) << e;
    }
}

TEST(TMainClassTools, SplashStepsAndRefusesToClose)
{
    TMainClass::Tools::Step_Splash(); // nothing to step
    TMainClass::Tools::Show_Splash(26);
    TFormAcilisFormu* s = TMainClass::Tools::Splash();
    ASSERT_TRUE(s);
    for (int i = 0; i < 30; ++i)
        TMainClass::Tools::Step_Splash();
    // Thirty steps on a range of 26 stop at the end.
    EXPECT_EQ(s->Position(), 26);
    // The window refuses an ordinary close, so Close_Splash is the way to remove it. Calling that
    // twice does no harm.
    EXPECT_FALSE(s->close());
    EXPECT_TRUE(s->isVisible());
    TMainClass::Tools::Close_Splash();
    EXPECT_EQ(TMainClass::Tools::Splash(), nullptr);
    TMainClass::Tools::Close_Splash();
}

// TEST_P bodies run only for the parameters that a suite is instantiated with, so without this
// line they would not run.
PORTAVO_DB_TEST_SUITE(TMainClassTest);
