#include "core/TDBDialect.h"

#include "core/tarnZaman.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

using C = TDBDialect::TColumn;
using I = TDBDialect::TIndex;
constexpr auto Id = TDBDialect::ctIdentity;
constexpr auto I64 = TDBDialect::ctInt64;
constexpr auto I32 = TDBDialect::ctInt32;
constexpr auto Txt = TDBDialect::ctText;
constexpr auto Bin = TDBDialect::ctBinary;
constexpr auto Dt = TDBDialect::ctDateTime;

I codeIndex(const QString& table) { return {"Unique_" + table + "_Code", "Code", true}; }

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

std::vector<TDBDialect::TUpgradeStep> buildSteps()
{
    std::vector<TDBDialect::TUpgradeStep> s;
    s.push_back({10000, 10100,
                 {{"Person_Images", "Person_Big_Picture", {{"Person_Big_Picture", Bin}}, {}},
                  {"Cars", "Resim_Big", {{"Resim_Big", Bin}}, {}}}});
    TDBDialect::TUpgradePart logs{"Logs", "Code_Ozel_Grup1", {}, {}};
    for (int i = 1; i <= 4; ++i)
        logs.AddColumns.push_back({QString("Code_Ozel_Grup%1").arg(i), I64});
    for (int i = 1; i <= 4; ++i)
        logs.AddColumns.push_back({QString("Ozel_Grup%1_Text").arg(i), Txt});
    for (int i = 1; i <= 4; ++i)
        logs.After << QString("CREATE INDEX Index_Code_Ozel_Grup%1 ON Logs(Code_Ozel_Grup%1)").arg(i);
    s.push_back({10100, 10200, {logs}});
    s.push_back({10200, 10300,
                 {{"Access_Groups", "Access_Days", {{"Access_Days", I32}},
                   {"UPDATE Access_Groups SET Access_Days = 255 WHERE Group_Type = 3"}}}});
    s.push_back({10300, 10400, {{"Doors", "Door_Info", {{"Door_Info", Bin}}, {}}}});
    return s;
}

// Unicode-wide case folding with trailing blanks dropped: what the collation compares.
QString foldForCompare(const char* data, int len)
{
    while (len > 0 && data[len - 1] == ' ')
        --len;
    return QString::fromUtf8(data, len).toCaseFolded();
}

int collate(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString fa = foldForCompare(static_cast<const char*>(a), lenA);
    const QString fb = foldForCompare(static_cast<const char*>(b), lenB);
    const int c = QString::compare(fa, fb, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// LIKE with '%' and '_' over case-folded text, optional escape character.
bool likeMatch(const QString& p, qsizetype pi, const QString& s, qsizetype si, QChar esc)
{
    while (pi < p.size()) {
        const QChar c = p[pi];
        if (c == '%') {
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeMatch(p, pi, s, k, esc))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (c == '_') {
            ++pi;
            ++si;
            continue;
        }
        QChar lit = c;
        if (!esc.isNull() && c == esc && pi + 1 < p.size())
            lit = p[++pi];
        if (lit != s[si])
            return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
            .toCaseFolded();
    };
    const QString pattern = text(argv[0]);
    const QString value = text(argv[1]);
    QChar esc;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = text(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        esc = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(pattern, 0, value, 0, esc) ? 1 : 0);
}

} // namespace

QString TDBDialect::DriverName() const
{
    return FEngine == dePostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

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
        return pg ? "CITEXT" : QString("TEXT COLLATE ") + SQLiteCollation();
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
    return column.Name + " " + TypeName(column.Type) + (column.Type == ctIdentity ? "" : " NULL");
}

QStringList TDBDialect::SchemaPrelude() const
{
    if (FEngine == dePostgreSQL)
        return {"CREATE EXTENSION IF NOT EXISTS citext"};
    return {};
}

QStringList TDBDialect::CreateTable(const TTable& table) const
{
    QStringList cols;
    for (const TColumn& c : table.Columns)
        cols << ColumnDefinition(c);
    QStringList out{"CREATE TABLE " + table.Name + " (" + cols.join(", ") + ")"};
    for (const TIndex& ix : table.Indexes)
        out << QString("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.Unique ? "UNIQUE " : "", ix.Name, table.Name, ix.Columns);
    return out;
}

QStringList TDBDialect::CreateVersionTable() const
{
    return {"CREATE TABLE DB_Info (" + ColumnDefinition({"Id", ctIdentity}) + ", " +
            ColumnDefinition({"Version", ctInt64}) + ")"};
}

QStringList TDBDialect::AddColumns(const QString& table, const std::vector<TColumn>& columns) const
{
    QStringList out;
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

QStringList TDBDialect::ConnectionSetup() const
{
    if (FEngine == deSQLite)
        return {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"};
    return {};
}

QString TDBDialect::Marker(const QVariant& value) const
{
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
        while (n > 0 && s[n - 1] == ' ')
            --n;
        s.truncate(n);
        return s;
    }
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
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
        return tarnZaman::FromQDateTime(value.toDateTime());
    }
    default:
        return value;
    }
}

QString TDBDialect::Limit(qint64 rows) const
{
    return QStringLiteral("LIMIT %1").arg(rows);
}

bool TDBDialect::IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool TDBDialect::RegisterSQLiteFunctions(void* sqliteHandle)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db)
        return false;
    if (sqlite3_create_collation(db, SQLiteCollation(), SQLITE_UTF8, nullptr, collate) != SQLITE_OK)
        return false;
    for (int args : {2, 3})
        if (sqlite3_create_function(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction,
                                    nullptr, nullptr) != SQLITE_OK)
            return false;
    return true;
}
