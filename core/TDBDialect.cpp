/*
 * Puts into SQL what differs between SQLite and PostgreSQL, so that one schema description serves
 * both engines. The base tables and the upgrade steps are built once as data, and the methods turn
 * them into statements for the engine at hand, as lists to be run in the order given. Values go
 * through a pair of methods that must agree: one converts the value to be bound, the other picks
 * the placeholder for its type. SQLite lacks the Turkish text rules, so a collation and a LIKE of
 * its own, both built on ICU, have to be registered on each connection before its text columns can
 * be compared. PostgreSQL gets the same rules from a domain type and operators created in the
 * database.
 */
#include "core/TDBDialect.h"

#include "core/tarnZaman.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unicode/ucasemap.h>
#include <unicode/ucol.h>

namespace {

using C = TDBDialect::TColumn;
using I = TDBDialect::TIndex;
constexpr auto Id = TDBDialect::ctIdentity;
constexpr auto I64 = TDBDialect::ctInt64;
constexpr auto I32 = TDBDialect::ctInt32;
constexpr auto Txt = TDBDialect::ctText;
constexpr auto Bin = TDBDialect::ctBinary;
constexpr auto Dt = TDBDialect::ctDateTime;

// Index names are shared by the whole schema in both engines, so the table name is part of it:
// Users gives Unique_Users_Code. Code may be NULL, and both engines let several NULLs stand in a
// unique index.
I codeIndex(const QString& table) { return {"Unique_" + table + "_Code", "Code", true}; }

// The schema as it stands before the first upgrade step. A column that a step adds must not be
// listed here too, or the ALTER TABLE of that step would meet a column that already exists.
std::vector<TDBDialect::TTable> buildTables()
{
    std::vector<TDBDialect::TTable> t;
    t.push_back({"Users",
                 {{"Id", Id}, {"Code", I64}, {"Deleted", I32}, {"User_Type", I32}, {"User_Name", Txt},
                  {"User_Password", Txt}, {"User_Info", Bin}},
                 {codeIndex("Users")}});
    t.push_back({"Devices",
                 {{"Id", Id}, {"Code", I64}, {"Deleted", I32}, {"Device_Name", Txt}, {"IP_Addr", Txt},
                  {"Port", I32}, {"Device_Num", I32}, {"Device_Id", I64}, {"Device_Model", I32},
                  {"Device_Version", Txt}, {"Device_Serial_No", Txt}, {"Reader_Count", I32},
                  {"Relay_Count", I32}, {"Log_Rollback_Count", I64}, {"Commands", I64}, {"Status", I32},
                  {"Description", Txt}, {"Device_Sensors", I32}, {"Index_Device_Name", Txt},
                  {"Index_IP_Addr", Txt}, {"Device_Info", Bin}},
                 {codeIndex("Devices")}});
    // Door_Info comes with the upgrade steps.
    t.push_back({"Doors",
                 {{"Id", Id}, {"Code", I64}, {"Code_Devices", I64}, {"Code_Parent", I64},
                  {"Code_Parent_Group", I64}, {"Code_Linked_Door", I64}, {"Deleted", I32}, {"Item_No", I32},
                  {"Group_Type", I32}, {"Door_Group_Id", I32}, {"Door_Group_Limit", I32},
                  {"Door_Group_AccessCount", I32}, {"Display_Name", Txt}, {"Direction", I32},
                  {"Device_IP", Txt}, {"Device_Name", Txt}, {"Reader_Name", Txt}, {"Reader_Num", I32},
                  {"Relay_Count", I32}, {"Linked_Door_Name", Txt}, {"Linked_Door_Group_Id", I32},
                  {"Description", Txt}, {"Door_Sensors", I32}, {"Door_Opening_Times", Bin},
                  {"Index_Display_Name", Txt}},
                 {codeIndex("Doors"), {"Index_Doors_Code_Parent", "Code_Parent", false},
                  {"Index_Doors_Code_Devices", "Code_Devices, Reader_Num", false}}});
    // Access_Days comes with the upgrade steps.
    t.push_back({"Access_Groups",
                 {{"Id", Id}, {"Code", I64}, {"Code_Devices", I64}, {"Code_Doors", I64}, {"Code_Parent", I64},
                  {"Code_Parent_Group", I64}, {"Deleted", I32}, {"Item_No", I32}, {"Group_Type", I32},
                  {"Reader_Num", I32}, {"Relay_Count", I32}, {"Access_Group_Code", I32},
                  {"Display_Name", Txt}, {"Door_Using_Type", I32}, {"Door_Name", Txt},
                  {"Daily_Access_Number", I32}, {"Time_Limited", I32}, {"LifeTime_Begin", I32},
                  {"LifeTime_End", I32}, {"LifeTime_Access_Number", I32}, {"Using_Relays", I32},
                  {"Index_Display_Name", Txt}, {"Time_Zones", Bin}, {"Daily_Time_Zones", Bin}},
                 {codeIndex("Access_Groups"), {"Index_Access_Groups_Code_Parent", "Code_Parent", false}}});
    t.push_back({"Persons",
                 {{"Id", Id}, {"Code", I64}, {"Code_Person_Images", I64}, {"Code_Access_Groups", I64},
                  {"Code_Organizasyon", I64}, {"Code_Ozel_Grup1", I64}, {"Code_Ozel_Grup2", I64},
                  {"Code_Ozel_Grup3", I64}, {"Code_Ozel_Grup4", I64}, {"Code_Parent_Organizasyon", I64},
                  {"Code_Parent", I64}, {"Deleted", I32}, {"Item_No", I32}, {"Group_Type", I32},
                  {"Display_Name", Txt}, {"Kayit_Tarihi", Dt}, {"Organizasyon_Text", Txt},
                  {"Ozel_Grup1_Text", Txt}, {"Ozel_Grup2_Text", Txt}, {"Ozel_Grup3_Text", Txt},
                  {"Ozel_Grup4_Text", Txt}, {"Sicil_No", I64}, {"Kimlik_No", I64}, {"Ad", Txt},
                  {"Soyad", Txt}, {"Cinsiyet", I32}, {"Sifre", I64}, {"Kart_No1", I64}, {"Kart_No2", I64},
                  {"EPosta", Txt}, {"Telefon1", Txt}, {"Telefon2", Txt}, {"Kontor", I32}, {"Yasakla", I32},
                  {"Index_Ad_Soyad", Txt}, {"Access_Doors", Bin}},
                 // the log writer finds the person of every passage by these
                 {codeIndex("Persons"), {"Index_Persons_Code_Parent", "Code_Parent", false},
                  {"Index_Persons_Sicil_No", "Sicil_No", false}, {"Index_Persons_Kart_No1", "Kart_No1", false},
                  {"Index_Persons_Kart_No2", "Kart_No2", false}}});
    // Resim_Big comes with the upgrade steps.
    t.push_back({"Cars",
                 {{"Id", Id}, {"Code", I64}, {"Code_Persons", I64}, {"Code_Persons_User", I64},
                  {"Kisi_Adi", Txt}, {"Sicil_No", I64}, {"Plaka_No", Txt}, {"Kart_No", I64},
                  {"Kapasite", I32}, {"Marka_Model", Txt}, {"Renk", Txt}, {"Yakit_Turu", I32},
                  {"Aciklama", Txt}, {"Resim", Bin}},
                 {codeIndex("Cars"), {"Index_Cars_Code_Persons", "Code_Persons", false}}});
    // Person_Big_Picture comes with the upgrade steps.
    t.push_back({"Person_Images",
                 {{"Id", Id}, {"Code", I64}, {"Code_Persons", I64}, {"Person_Picture", Bin}},
                 {codeIndex("Person_Images"), {"Index_Person_Images_Code_Persons", "Code_Persons", false}}});
    t.push_back({"Ozel_Gruplar",
                 {{"Id", Id}, {"Code", I64}, {"Grup_Adi", Txt}, {"Grup_Turu", I32}},
                 {codeIndex("Ozel_Gruplar")}});
    // No Code column here, hence no unique index on it; the rows are known by Id alone.
    t.push_back({"Ozel_Grup_Basliklari",
                 {{"Id", Id}, {"Ozel_Grup1_Baslik", Txt}, {"Ozel_Grup2_Baslik", Txt},
                  {"Ozel_Grup3_Baslik", Txt}, {"Ozel_Grup4_Baslik", Txt}},
                 {}});
    // The special-group columns come with the upgrade steps.
    t.push_back({"Logs",
                 {{"Id", Id}, {"Code_Devices", I64}, {"Code_Persons", I64}, {"Code_Doors", I64},
                  {"Code_Doors_Group", I64}, {"Code_Cars", I64}, {"Reader_Num", I32}, {"Direction", I32},
                  {"Card_Id", I64}, {"Registration_Number", I64}, {"Log_Time", Dt}, {"Log_Hour", Dt},
                  {"Event", I32}, {"Person_Name_Car", Txt}, {"Person_Name", Txt}, {"Door_Name", Txt},
                  {"Door_Group_Name", Txt}, {"Plaka_No", Txt}, {"Group_Type", I32}, {"Indeks", I64},
                  {"IndeksT", I64}, {"IndeksS", I64}, {"Indeks_Now", I64}},
                 {{"Index_Logs_Indeks", "Indeks, Id", false},
                  {"Index_Logs_Code_Persons", "Code_Persons, Indeks", false},
                  {"Index_Logs_Code_Doors", "Code_Doors, Indeks", false},
                  {"Index_Logs_Code_Devices", "Code_Devices, Indeks", false}}});
    return t;
}

// The steps form a chain: each starts at the version where the one before it ends, from 10000 to
// 10800, and a new one belongs at the end. Inside a part the order of the statements counts. The
// doubled log rows, for instance, are deleted before the unique index is made, because creating
// that index fails while two rows share a key.
std::vector<TDBDialect::TUpgradeStep> buildSteps()
{
    std::vector<TDBDialect::TUpgradeStep> s;
    s.push_back({10000, 10100,
                 {{"Person_Images", "Person_Big_Picture", {{"Person_Big_Picture", Bin}}, {}},
                  {"Cars", "Resim_Big", {{"Resim_Big", Bin}}, {}}}});
    // Filled by the loops below: four code columns, four text columns, then one index for each
    // code column. The indexes stand in the list of later statements because they name columns
    // that the same part adds.
    TDBDialect::TUpgradePart logs{"Logs", "Code_Ozel_Grup1", {}, {}};
    for (int i = 1; i <= 4; ++i)
        logs.AddColumns.push_back({QString("Code_Ozel_Grup%1").arg(i), I64});
    for (int i = 1; i <= 4; ++i)
        logs.AddColumns.push_back({QString("Ozel_Grup%1_Text").arg(i), Txt});
    // arg() replaces every %1 in the text, so i = 2 gives "CREATE INDEX Index_Code_Ozel_Grup2 ON
    // Logs(Code_Ozel_Grup2)".
    for (int i = 1; i <= 4; ++i)
        logs.After << QString("CREATE INDEX Index_Code_Ozel_Grup%1 ON Logs(Code_Ozel_Grup%1)").arg(i);
    s.push_back({10100, 10200, {logs}});
    // Columns are added as nullable, so after this step rows of other group types hold NULL in
    // Access_Days, not 255.
    s.push_back({10200, 10300,
                 {{"Access_Groups", "Access_Days", {{"Access_Days", I32}},
                   {"UPDATE Access_Groups SET Access_Days = 255 WHERE Group_Type = 3"}}}});
    s.push_back({10300, 10400, {{"Doors", "Door_Info", {{"Door_Info", Bin}}, {}}}});
    s.push_back({10400, 10500, {}, true});
    // A panel record is stored once: what the panel sent is the key. Of rows stored twice
    // before, the first stays.
    s.push_back({10500, 10600,
                 {{"Logs", "", {},
                   {QString("DELETE FROM Logs WHERE Id NOT IN (SELECT MIN(Id) FROM Logs GROUP BY %1)")
                        .arg(QLatin1String(TDBDialect::LogRecordKey())),
                    QString("CREATE UNIQUE INDEX Unique_Logs_Record ON Logs(%1)")
                        .arg(QLatin1String(TDBDialect::LogRecordKey()))}}}});
    // The log writer finds a passage's person by PIN too: without this index every
    // record read the whole person table.
    s.push_back({10600, 10700, {{"Persons", "", {}, {"CREATE INDEX Index_Persons_Sifre ON Persons (Sifre)"}}}});
    // The log writer once left the texts of a passage that matched nothing NULL; reports
    // compare and join them as texts.
    TDBDialect::TUpgradePart logTexts{"Logs", "", {}, {}};
    // These five columns belong to the base table, so this part needs no guard column. Running the
    // updates again changes nothing, as no NULL is left to find.
    for (const char* c : {"Person_Name_Car", "Person_Name", "Door_Name", "Door_Group_Name", "Plaka_No"})
        logTexts.After << QString("UPDATE Logs SET %1 = '' WHERE %1 IS NULL").arg(QLatin1String(c));
    // A database stamped past the special groups without their columns keeps going.
    TDBDialect::TUpgradePart groupTexts{"Logs", "", {}, {}, "Ozel_Grup1_Text"};
    for (int i = 1; i <= 4; ++i)
        groupTexts.After << QString("UPDATE Logs SET Ozel_Grup%1_Text = '' WHERE Ozel_Grup%1_Text IS NULL").arg(i);
    // Two parts, not one: the base texts are updated in any case, while the group texts depend on
    // a column that may be absent.
    s.push_back({10700, 10800, {logTexts, groupTexts}});
    return s;
}

// The collation: trailing blanks dropped, then ICU's Turkish comparison over the UTF-8
// bytes as they are stored (the server compares with the same rules).
int collate(void* collator, int lenA, const void* a, int lenB, const void* b)
{
    // SQLite passes pointers with byte lengths and no terminating zero, so the lengths alone mark
    // the ends. After the two loops "Ali  " and "Ali" have the same length and compare as equal,
    // also inside a unique index.
    const auto* pa = static_cast<const char*>(a);
    const auto* pb = static_cast<const char*>(b);
    while (lenA > 0 && pa[lenA - 1] == ' ')
        --lenA;
    while (lenB > 0 && pb[lenB - 1] == ' ')
        --lenB;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(static_cast<const UCollator*>(collator), pa, lenA, pb, lenB, &status);
    if (U_FAILURE(status)) {
        // If ICU reports an error there must still be an order, as SQLite has no way to take a
        // failure from a collation. The common length is compared byte by byte, and on a tie the
        // shorter text comes first: "ab" against "abc" compares two bytes, finds them equal and
        // returns -1.
        const int c = std::memcmp(pa, pb, size_t(std::min(lenA, lenB)));
        return c != 0 ? (c < 0 ? -1 : 1) : (lenA < lenB ? -1 : (lenA > lenB ? 1 : 0));
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// Has the signature SQLite expects of a destructor; it runs when the connection closes or the
// collation is replaced.
void closeCollator(void* collator) { ucol_close(static_cast<UCollator*>(collator)); }

void closeCaseMap(void* map) { ucasemap_close(static_cast<UCaseMap*>(map)); }

// Lower case by the Turkish rules, UTF-8 to UTF-8, as the server's lower() does.
bool lowerUtf8(const UCaseMap* map, const char* text, int len, std::string& out)
{
    // Lower-casing can lengthen the text: "I" is one byte and the Turkish "ı" two. The 16 spare
    // bytes cover short texts without a second pass. Twenty times "I" gets a buffer of 36 bytes
    // but needs 40, and so takes the branch below.
    out.resize(size_t(len) + 16);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map, out.data(), int32_t(out.size()), text, len, &status);
    // On overflow ICU still returns the full length needed, so the second call fits exactly. The
    // status has to be reset first, since ICU functions return at once when they are handed a
    // failed one. The missing room for a terminating zero only gives a warning, which U_FAILURE
    // does not count.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(size_t(n));
        status = U_ZERO_ERROR;
        n = ucasemap_utf8ToLower(map, out.data(), n, text, len, &status);
    }
    if (U_FAILURE(status))
        return false;
    out.resize(size_t(n));
    return true;
}

// Bytes of the UTF-8 character at i (a stray byte counts as one character).
size_t charLength(std::string_view s, size_t i)
{
    // The lead byte tells the length: "ş" starts with 0xC5 and gives 2. The result is cut to what
    // is left of the text, so a sequence broken off at the end cannot carry the caller past it.
    // The index i must lie inside the text.
    const auto b = uint8_t(s[i]);
    const size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// LIKE over lower-cased UTF-8: '%' any run, '_' one character, the escape makes the
// next character literal. The last '%' takes one more character on each mismatch, so
// the match is linear in practice and never recursive.
bool likeMatch(std::string_view p, std::string_view s, std::string_view esc, bool& badPattern)
{
    constexpr size_t none = std::string_view::npos;
    // pi and si are the places reached in the pattern and the value. starP is the place just after
    // the last '%' and starS the place in the value where the run taken by that '%' ends for now.
    // si never passes the end of the value, which keeps the substr calls below within range.
    size_t pi = 0, si = 0, starP = none, starS = 0;
    for (;;) {
        if (pi == p.size()) {
            // With the pattern used up but some value left over, control falls through to the
            // retry at the end of the loop, where the last '%' may take more.
            if (si == s.size())
                return true;
        } else if (!esc.empty() && p.substr(pi, esc.size()) == esc) {
            // The escape is looked for before the wildcards, so an escape character that is itself
            // '%' or '_' loses its wildcard meaning. An escape with nothing after it has no
            // character to make literal and is reported through badPattern.
            const size_t at = pi + esc.size();
            if (at >= p.size()) {
                badPattern = true;
                return false;
            }
            const std::string_view literal = p.substr(at, charLength(p, at));
            if (s.substr(si, literal.size()) == literal) {
                pi = at + literal.size();
                si += literal.size();
                continue;
            }
        } else if (p[pi] == '%') {
            // A later '%' replaces the one before it. That loses no match, because the part
            // between the two has already been matched as early as possible. At first the run is
            // empty, so "%" also matches an empty value.
            starP = ++pi;
            starS = si;
            continue;
        } else if (p[pi] == '_') {
            if (si < s.size()) {
                ++pi;
                // Moves on by a whole UTF-8 character, so '_' matches "ş" although it is two bytes
                // long.
                si += charLength(s, si);
                continue;
            }
        } else {
            const std::string_view literal = p.substr(pi, charLength(p, pi));
            if (s.substr(si, literal.size()) == literal) {
                pi += literal.size();
                si += literal.size();
                continue;
            }
        }
        // A mismatch is final if there was no '%' or if its run already reaches the end of the
        // value. Otherwise the run grows by one character and matching resumes just after the '%'.
        // With "%ab" on "aab", "a" matches at 0 and "b" fails at 1; starS becomes 1, and "ab" then
        // matches from there to the end.
        if (starP == none || starS >= s.size())
            return false;
        starS += charLength(s, starS);
        si = starS;
        pi = starP;
    }
}

std::string_view valueText(sqlite3_value* v)
{
    // The text is asked for before the byte count, because the first call may convert the value
    // and so change its length; the braces guarantee this order. The view points into SQLite's
    // memory and must not outlive the function call.
    return {reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))};
}

void deleteString(void* p) { delete static_cast<std::string*>(p); }

// like(pattern, value [, escape]); without an ESCAPE clause the backslash escapes, as on
// the server.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // NULL in any argument gives NULL, as standard LIKE does, so a WHERE clause drops the row for
    // both LIKE and NOT LIKE.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const auto* map = static_cast<const UCaseMap*>(sqlite3_user_data(ctx));
    const auto lower = [&](std::string_view text, std::string& out) {
        return lowerUtf8(map, text.data(), int(text.size()), out);
    };
    // The pattern is usually the same for every row: lower-cased once per statement.
    std::string pattern;
    // SQLite turns "X LIKE Y" into like(Y, X), so argument 0 is the pattern. What is kept for it
    // lasts only while that argument stays constant, and SQLite may drop it earlier; then it is
    // simply computed again.
    if (const auto* kept = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 0))) {
        pattern = *kept;
    } else {
        if (!lower(valueText(argv[0]), pattern))
            return sqlite3_result_error(ctx, "LIKE pattern is not valid text", -1);
        // SQLite owns the new string from here on and may free it even during this call, so the
        // matching below works on the local copy.
        sqlite3_set_auxdata(ctx, 0, new std::string(pattern), deleteString);
    }
    std::string esc = "\\";
    if (argc == 3) {
        const std::string_view e = valueText(argv[2]);
        // The test for empty comes first because charLength reads the first byte. The escape is
        // lower-cased like the pattern; otherwise ESCAPE 'X' would be searched for in a pattern
        // where it has become 'x'.
        if (e.empty() || charLength(e, 0) != e.size() || !lower(e, esc))
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    }
    // Kept between calls so that its memory is reused from row to row; one per thread, since
    // connections may run on several threads at once. lowerUtf8 sets its size anew each time.
    thread_local std::string value;
    if (!lower(valueText(argv[1]), value))
        return sqlite3_result_error(ctx, "LIKE value is not valid text", -1);
    bool badPattern = false;
    const bool match = likeMatch(pattern, value, esc, badPattern);
    if (badPattern)
        return sqlite3_result_error(ctx, "LIKE pattern must not end with escape character", -1);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

} // namespace

QString TDBDialect::DriverName() const
{
    return FEngine == dePostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

// Whatever is not the SQLite driver counts as PostgreSQL, including a connection object without a
// valid driver.
TDBDialect::TEngine TDBDialect::EngineOf(const QSqlDatabase& Db)
{
    return Db.driverName() == TDBDialect(deSQLite).DriverName() ? deSQLite : dePostgreSQL;
}

// SQLite's plain BEGIN takes no lock until the first access, and a transaction that has read may
// then be refused when it wants to write. IMMEDIATE claims the write lock at the start, so a
// conflict shows up here before any work is done.
QString TDBDialect::BeginWrite() const
{
    return FEngine == deSQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// Built on the first call and kept until the program ends, so references into it stay valid; C++
// makes the first call safe between threads.
const std::vector<TDBDialect::TTable>& TDBDialect::Tables()
{
    static const std::vector<TTable> tables = buildTables();
    return tables;
}

const std::vector<TDBDialect::TUpgradeStep>& TDBDialect::UpgradeSteps()
{
    static const std::vector<TUpgradeStep> steps = buildSteps();
    return steps;
}

// SQLite's INTEGER holds up to 64 bits, so both integer types map to it, while PostgreSQL needs
// BIGINT for the wide one. SQLite accepts AUTOINCREMENT only on exactly INTEGER PRIMARY KEY; with
// it the Id of a deleted row is not given out again.
QString TDBDialect::TypeName(TColumnType type) const
{
    const bool pg = FEngine == dePostgreSQL;
    switch (type) {
    case ctIdentity:
        return pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    case ctInt64:
        return pg ? "BIGINT" : "INTEGER";
    case ctInt32:
        return "INTEGER";
    case ctText:
        return pg ? QString(PostgreSQLTextType()) : QString("TEXT COLLATE ") + SQLiteCollation();
    case ctBinary:
        return pg ? "BYTEA" : "BLOB";
    case ctDateTime:
        // Days since 30 Dec 1899, as the station counts dates: exact and ordered on both engines.
        return pg ? "DOUBLE PRECISION" : "REAL";
    }
    return {};
}

QString TDBDialect::ColumnDefinition(const TColumn& column) const
{
    // The identity column is the primary key, which rules out NULL, so the word is left off there.
    // {"Code", ctInt64} becomes "Code BIGINT NULL" on PostgreSQL and "Code INTEGER NULL" on
    // SQLite.
    return column.Name + " " + TypeName(column.Type) + (column.Type == ctIdentity ? "" : " NULL");
}

QStringList TDBDialect::SchemaPrelude() const
{
    if (FEngine != dePostgreSQL)
        return {};
    // Equality, ordering and indexes come from the non-deterministic collation. The
    // server refuses LIKE under it, so the text type has its own LIKE: both sides
    // lower-cased by the same Turkish rules, then matched as plain characters. The
    // second form takes a pattern that is an expression (concatenation, ESCAPE).
    const QString type = PostgreSQLTextType();
    const QString collation = "portavo_tr";
    struct
    {
        // PostgreSQL reads LIKE as the operator ~~ and NOT LIKE as !~~, so defining these two for
        // the domain is what makes the plain keywords work on it.
        QString Function, Operator, Negator;
    } const likes[] = {{"portavo_like", "~~", "!~~"}, {"portavo_not_like", "!~~", "~~"}};
    QString body;
    // Two operators with two right-hand types each give four functions and four operators. The
    // first pass names !~~ as negator before it exists; PostgreSQL keeps a placeholder that the
    // second pass fills in.
    for (const auto& like : likes) {
        for (const QString& right : {type, QString("text")}) {
            // The built-in operator is called by its pg_catalog name so that the function does not
            // end up calling itself. The COLLATE "C" on both sides gives it a deterministic
            // collation, which it requires. STRICT returns NULL for a NULL argument, as
            // likeFunction does on SQLite.
            body += QString("CREATE FUNCTION %1(%2, %3) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                            "AS 'SELECT lower($1::text COLLATE %4) COLLATE \"C\" OPERATOR(pg_catalog.%5) "
                            "lower($2::text COLLATE %4) COLLATE \"C\"';\n")
                        .arg(like.Function, type, right, collation, like.Operator);
            body += QString("CREATE OPERATOR %1 (LEFTARG = %2, RIGHTARG = %3, FUNCTION = %4, NEGATOR = %5);\n")
                        .arg(like.Operator, type, right, like.Function, like.Negator);
        }
    }
    // One block that looks before it makes anything, so a current database is not
    // touched (and no notices come back) on every upgrade step.
    return {"DO $portavo$ BEGIN IF to_regtype('" + type + "') IS NULL THEN\n" +
            QString("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = '%2', deterministic = false);\n")
                .arg(collation, QString(TurkishCollationLocale())) +
            "CREATE DOMAIN " + type + " AS text COLLATE " + collation + ";\n" + body + "END IF; END $portavo$"};
}

QStringList TDBDialect::CreateTable(const TTable& table) const
{
    // The table statement comes first, since the indexes need the table. Users yields two
    // statements, the second being "CREATE UNIQUE INDEX Unique_Users_Code ON Users (Code)".
    QStringList cols;
    for (const TColumn& c : table.Columns)
        cols << ColumnDefinition(c);
    QStringList out{"CREATE TABLE " + table.Name + " (" + cols.join(", ") + ")"};
    for (const TIndex& ix : table.Indexes)
        out << QString("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.Unique ? "UNIQUE " : "", ix.Name, table.Name, ix.Columns);
    return out;
}

// DB_Info is not among Tables(), so a loop over those does not create it; it needs this call of
// its own.
QStringList TDBDialect::CreateVersionTable() const
{
    return {"CREATE TABLE DB_Info (" + ColumnDefinition({"Id", ctIdentity}) + ", " +
            ColumnDefinition({"Version", ctInt64}) + ")"};
}

QStringList TDBDialect::AddColumns(const QString& table, const std::vector<TColumn>& columns) const
{
    QStringList out;
    // An ALTER TABLE without any action would be a syntax error, so no columns means no statement.
    // The eight special-group columns of Logs give one statement on PostgreSQL and eight on
    // SQLite.
    if (columns.empty())
        return out;
    if (FEngine == dePostgreSQL) {
        QStringList adds;
        for (const TColumn& c : columns)
            adds << "ADD COLUMN " + ColumnDefinition(c);
        out << "ALTER TABLE " + table + " " + adds.join(", ");
    } else {
        // SQLite adds one column per statement.
        for (const TColumn& c : columns)
            out << "ALTER TABLE " + table + " ADD COLUMN " + ColumnDefinition(c);
    }
    return out;
}

// Collects the text columns of the base tables and of the upgrade steps under one entry per table,
// in the order the tables are first met. Logs ends up with nine: five from the base and four from
// the special groups.
std::vector<std::pair<QString, QStringList>> TDBDialect::TextColumns()
{
    std::vector<std::pair<QString, QStringList>> out;
    const auto add = [&](const QString& table, const std::vector<TColumn>& columns) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& t) { return t.first == table; });
        if (it == out.end())
            it = out.insert(out.end(), {table, {}});
        for (const TColumn& c : columns)
            if (c.Type == ctText)
                it->second << c.Name;
    };
    for (const TTable& t : Tables())
        add(t.Name, t.Columns);
    for (const TUpgradeStep& step : UpgradeSteps())
        for (const TUpgradePart& part : step.Parts)
            add(part.Table, part.AddColumns);
    // Person_Images, for example, holds only numbers and pictures, so its list stays empty and the
    // entry is dropped.
    std::erase_if(out, [](const auto& t) { return t.second.isEmpty(); });
    return out;
}

QStringList TDBDialect::ConvertTextColumns(const std::function<QStringList(const QString& table)>& FieldNames) const
{
    // The file's columns keep their collation's name; its indexes are rebuilt under
    // the new rules.
    if (FEngine == deSQLite)
        return {QString("REINDEX ") + SQLiteCollation()};
    QStringList out;
    for (const auto& [table, columns] : TextColumns()) {
        // Only columns the database really has are altered, because a database may not have been
        // through all steps and one unknown column would fail the whole statement. Case is
        // ignored, as PostgreSQL folds unquoted names to lower case. One statement per table lets
        // the server handle all its columns together.
        const QStringList present = FieldNames(table);
        QStringList alters;
        for (const QString& c : columns)
            if (present.contains(c, Qt::CaseInsensitive))
                alters << "ALTER COLUMN " + c + " TYPE " + PostgreSQLTextType();
        if (!alters.isEmpty())
            out << "ALTER TABLE " + table + " " + alters.join(", ");
    }
    return out;
}

QStringList TDBDialect::ConnectionSetup() const
{
    // WAL lets readers go on while one connection writes, and the file remembers that mode. The
    // synchronous setting belongs to the connection, so it has to be given again on each new one.
    // With NORMAL a power failure may undo the last commits but does not damage the file.
    if (FEngine == deSQLite)
        return {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"};
    return {};
}

QString TDBDialect::Marker(const QVariant& value) const
{
    // PostgreSQL has to settle a type for each placeholder, and the casts state it outright. The
    // groups mirror BindValue: what it turns into a 64-bit integer gets BIGINT, and what it turns
    // into a double, dates included, gets DOUBLE PRECISION. A type added to one switch belongs in
    // the other too.
    if (FEngine != dePostgreSQL || value.isNull())
        return QStringLiteral("?");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return QStringLiteral("CAST(? AS BIGINT)");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    default:
        return QStringLiteral("?");
    }
}

QVariant TDBDialect::BindValue(const QVariant& value)
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QString: {
        QString s = value.toString();
        qsizetype n = s.size();
        // Only blanks are cut, not tabs or line breaks: "Ali  " is bound as "Ali", and a text of
        // nothing but blanks as an empty text, not as NULL.
        while (n > 0 && s[n - 1] == ' ')
            --n;
        s.truncate(n);
        return s;
    }
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    // The largest value, 18446744073709551615, is bound as -1, so such numbers sort below zero in
    // the database and must be cast back to unsigned after reading.
    case QMetaType::ULongLong:
        // card numbers above the signed range keep their bits
        return qlonglong(value.toULongLong());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A plain date becomes the start of that day first, so it is bound as a number of days
        // without a fraction.
        return tarnZaman::FromQDateTime(value.toDateTime());
    }
    default:
        return value;
    }
}

// The number goes in as given. A negative one means no limit to SQLite but is an error to
// PostgreSQL.
QString TDBDialect::Limit(qint64 rows) const
{
    return QStringLiteral("LIMIT %1").arg(rows);
}

QString TDBDialect::ShareLock() const
{
    // To be appended to a SELECT, hence the leading blank. SQLite has no row locks and no such
    // clause, so nothing is added there.
    return FEngine == dePostgreSQL ? QStringLiteral(" FOR SHARE") : QString();
}

QString TDBDialect::OrderTerm(const QString& Column, bool Descending)
{
    // Left to themselves the engines disagree: SQLite takes NULL as the smallest value, PostgreSQL
    // as the largest. Spelling it out makes NULL the smallest on both, first when ascending and
    // last when descending. The column name is inserted unchanged.
    return Column + (Descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
}

bool TDBDialect::IsIdentifier(const QString& name)
{
    // Plain ASCII letters, digits and underscores, not starting with a digit: "Code_Parent"
    // passes, while "1Code", "Code Parent" and an empty name do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Has to run on each new connection before it touches a text column, since the columns name this
// collation and SQLite refuses to compare by one it does not know. After a false return the
// connection may hold only part of the functions.
bool TDBDialect::RegisterSQLiteFunctions(void* sqliteHandle)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db)
        return false;
    // Each connection has its own ICU objects; SQLite frees them with the connection.
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(TurkishCollationLocale(), &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return false;
    }
    // (a failed registration leaves the collator to us)
    if (sqlite3_create_collation_v2(db, SQLiteCollation(), SQLITE_UTF8, collator, collate, closeCollator) !=
        SQLITE_OK) {
        ucol_close(collator);
        return false;
    }
    // SQLite treats LIKE with and without ESCAPE as two functions, so both are replaced. Each gets
    // its own case map, because each registration frees the one it was given; a shared map would
    // be freed twice.
    for (int args : {2, 3}) {
        status = U_ZERO_ERROR;
        UCaseMap* map = ucasemap_open(TurkishCaseLocale(), 0, &status);
        if (U_FAILURE(status)) {
            ucasemap_close(map);
            return false;
        }
        // (a failed registration frees the map itself)
        if (sqlite3_create_function_v2(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, map, likeFunction,
                                       nullptr, nullptr, closeCaseMap) != SQLITE_OK)
            return false;
    }
    return true;
}
