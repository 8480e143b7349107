/*
 * Builds SQL statements for the model classes and runs them on the database they pass in. Table
 * and column names become part of the statement text, after an identifier check in Insert, Update
 * and New_Number, while values travel as bound parameters. Each call makes its own query, reads
 * what it needs and destroys the query before returning, so nothing is kept between calls. Code
 * lists are turned to text and back here, and New_Number finds a number for a new row.
 */
#include "model/TModelSQL.h"

#include "core/Exception.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"

#include <QByteArray>
#include <algorithm>
#include <memory>
#include <QStringList>

namespace {

void checkNames(const QString& Table, const QString& Column)
{
    // Names cannot be bound as parameters and are joined into the statement, so anything but a
    // plain identifier is refused by an exception before a query is made.
    if (!TDBDialect::IsIdentifier(Table) || !TDBDialect::IsIdentifier(Column))
        throw EDatabaseError(QStringLiteral("Invalid table or field name"));
}

// The statement of these lines with its markers bound in order.
std::unique_ptr<TADOQuery> statement(TVeritabani& Database, const QStringList& Lines,
                                     const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = Database.CreateQuery(ctOpenForwardOnly);
    for (const QString& l : Lines)
        q->SQL.Add(l);
    // Parameters are added in the order given, which must be the order of the markers in Lines.
    for (const auto& [name, value] : Params)
        tarnDB::AddParam(q, name, value, false);
    return q;
}

} // namespace

QVariant TModelSQL::Blob(const TBytes& Bytes)
{
    // This QByteArray constructor copies the bytes, so the value stays good after Bytes is gone.
    return QByteArray(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size()));
}

int TModelSQL::Insert(TVeritabani& Database, const QString& Table, const TColumnValues& Values)
{
    QStringList names, markers;
    for (const auto& [name, value] : Values.Items) {
        checkNames(Table, name);
        names << name;
        markers << ":" + name;
    }
    auto q = Database.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("INSERT INTO " + Table);
    q->SQL.Add("(" + names.join(", ") + ")");
    q->SQL.Add("VALUES (" + markers.join(", ") + ");");
    // Same order as the markers built above, so each value meets its own column.
    for (const auto& [name, value] : Values.Items)
        tarnDB::AddParam(q, name, value, false);
    const int rows = q->ExecSQL();
    tarnDB::DestroyDataSet(q);
    return rows;
}

int64_t TModelSQL::Insert_New(TVeritabani& Database, const QString& Table, const TColumnValues& Values)
{
    const int64_t code = Database.NewCode(Table, false, "Code");
    TColumnValues v;
    // Values must not hold a Code of its own, or the column would appear twice in the statement.
    v.Add("Code", qlonglong(code));
    v.Items.insert(v.Items.end(), Values.Items.begin(), Values.Items.end());
    return Insert(Database, Table, v) > 0 ? code : 0;
}

int TModelSQL::Exec(TVeritabani& Database, const QStringList& Lines,
                    const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = statement(Database, Lines, Params);
    const int rows = q->ExecSQL();
    tarnDB::DestroyDataSet(q);
    return rows;
}

int64_t TModelSQL::Count(TVeritabani& Database, const QStringList& Lines,
                         const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = statement(Database, Lines, Params);
    q->Open();
    // The field is taken by position because the caller's COUNT may have any alias or none. A
    // result without rows counts as 0.
    const int64_t count = q->Eof() ? 0 : q->FieldByName(q->FieldNames().first()).AsLargeInt();
    tarnDB::DestroyDataSet(q);
    return count;
}

int TModelSQL::Update(TVeritabani& Database, const QString& Table, const TColumnValues& Values,
                      const QString& Key_Column, int64_t Key)
{
    checkNames(Table, Key_Column);
    QStringList sets;
    for (const auto& [name, value] : Values.Items) {
        checkNames(Table, name);
        sets << name + " = :" + name;
    }
    auto q = Database.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("UPDATE " + Table + " SET");
    q->SQL.Add(sets.join(",\n"));
    q->SQL.Add("WHERE " + Key_Column + " = :" + Key_Column + ";");
    for (const auto& [name, value] : Values.Items)
        tarnDB::AddParam(q, name, value, false);
    // The key is bound last because its marker stands last, in the WHERE line. Its marker carries
    // the column's name, so Values should not contain Key_Column as well.
    tarnDB::AddParam(q, Key_Column, qlonglong(Key), false);
    const int rows = q->ExecSQL();
    tarnDB::DestroyDataSet(q);
    return rows;
}

QString TModelSQL::Code_List(const std::vector<int64_t>& Codes)
{
    // No codes give an empty text, so a caller that puts it inside IN (...) has to handle that
    // case first. Code_Lists gives no list at all then.
    QStringList s;
    s.reserve(qsizetype(Codes.size()));
    for (int64_t c : Codes)
        s << QString::number(c);
    return s.join(',');
}

std::vector<QString> TModelSQL::Code_Lists(const std::vector<int64_t>& Codes, size_t Per_List)
{
    std::vector<QString> lists;
    // A Per_List of 0 is taken as 1; with a step of 0 the loop would never move on.
    const size_t step = std::max<size_t>(Per_List, 1);
    for (size_t from = 0; from < Codes.size(); from += step) {
        const auto first = Codes.begin() + ptrdiff_t(from);
        // The last list takes what is left: codes 1 to 5 with two per list give "1,2", "3,4" and
        // "5".
        lists.push_back(Code_List(std::vector<int64_t>(first, first + ptrdiff_t(std::min(step, Codes.size() - from)))));
    }
    return lists;
}

std::vector<int64_t> TModelSQL::Parse_Codes(const QString& Text)
{
    std::vector<int64_t> codes;
    for (const QString& piece : Text.split(',')) {
        const QString p = tarnStr::Trim(piece);
        bool ok = false;
        const qlonglong v = p.toLongLong(&ok);
        // "5, x,7" gives 5 and 7. Empty pieces and numbers too large for 64 bits fail the
        // conversion and are dropped as well.
        if (ok)
            codes.push_back(v);
    }
    return codes;
}

int64_t TModelSQL::New_Number(TVeritabani& Database, const QString& Table, const QString& Column,
                              int64_t Max_Value)
{
    checkNames(Table, Column);
    auto q = Database.CreateQuery("SELECT MAX(" + Column + ") AS Max_Value FROM " + Table + ";", false,
                                  ctOpenForwardOnly);
    q->Open();
    const TField max = q->FieldByName("Max_Value");
    // NULL means the table has no values, and a negative maximum is also lifted to 1. Gaps are
    // left alone while there is room: 1, 2 and 9 give 10.
    const int64_t candidate = max.IsNull() ? 1 : std::max<int64_t>(max.AsLargeInt() + 1, 1);
    tarnDB::DestroyDataSet(q);
    // The number is only read, not reserved: it counts as taken once the caller has stored a row
    // with it.
    if (candidate <= Max_Value)
        return candidate;
    // Every number is walked once in order; the first gap from 1 is the lowest free one.
    auto r = Database.CreateQueryRS(ctOpenForwardOnly);
    r->SQL.Add("SELECT DISTINCT " + Column + " AS Taken FROM " + Table);
    r->SQL.Add("WHERE " + Column + " >= 1 AND " + Column + " <= :Max_Value");
    r->SQL.Add("ORDER BY Taken;");
    tarnDB::AddParam(r, "Max_Value", qlonglong(Max_Value), true);
    r->Open();
    int64_t next = 1;
    while (!r->Eof() && next <= Max_Value) {
        const int64_t taken = r->FieldByName("Taken").AsLargeInt();
        // With Max_Value 255 and 1, 2, 4 and 255 taken, next goes to 2, then 3, and the 4 ends the
        // walk with 3 free. This relies on the ascending order and on leaving out values below 1.
        if (taken > next)
            break;
        next = taken + 1;
        r->Next();
    }
    tarnDB::DestroyDataSet(r);
    return next;
}
