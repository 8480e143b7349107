/*
 * Runs SQL text with named markers through a Qt query, walks the rows as a dataset does and
 * converts single values by type. Open and ExecSQL both go through Execute, which finds the
 * markers, puts the dialect's own markers in their place, prepares if needed, binds the values by
 * index and, for Open, fetches the first row at once. The prepared query and the cache of field
 * positions outlive Close; Prepare replaces the one and empties the other. The row and field
 * methods depend on the state Open leaves, so they come after it.
 */
#include "core/TADOQuery.h"

#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Place of one marker in the SQL text: ":Ad" at offset 10 gives Pos 10, Len 3 and Name "Ad".
struct TMarker
{
    qsizetype Pos;
    qsizetype Len; // with the colon
    QString Name;
};

bool identStart(QChar c) { return c.isLetter() || c == '_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Named markers outside quoted texts, quoted names and comments; "::" casts are no markers.
std::vector<TMarker> parseMarkers(const QString& sql)
{
    std::vector<TMarker> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    // A doubled quote is a quote character inside the text, so 'it''s :x' stays
                    // one literal and yields no marker.
                    if (i + 1 < n && sql[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps over the closing quote; after an unclosed one i becomes n + 1, which still
            // ends the loop.
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == ':') {
            if (i + 1 < n && sql[i + 1] == ':') {
                i += 2;
                continue;
            }
            // A colon right behind a letter, digit or underscore is plain text, so 12:30 and a:b
            // give no marker.
            const bool afterIdent = i > 0 && identChar(sql[i - 1]);
            if (!afterIdent && i + 1 < n && identStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && identChar(sql[j]))
                    ++j;
                out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
                i = j;
                continue;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// Converts by the stored type only. False means text, another type or a number outside int64;
// callers then try textToInt64.
bool toInt64(const QVariant& v, int64_t& out)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        out = v.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            return false;
        out = int64_t(u);
        return true;
    }
    case QMetaType::Bool:
        out = v.toBool() ? -1 : 0; // a variant True is -1 as a number
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // The limit is 2^63, which a double holds exactly while the int64 maximum does not. Hence
        // >= above, but only < below, where -2^63 still fits; casting anything beyond would be
        // undefined.
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            return false;
        out = int64_t(std::nearbyint(d)); // rounds half to even, as the variant conversion does
        return true;
    }
    default:
        return false;
    }
}

// Takes whole numbers only: " 42 " gives 42, while "2.5" fails and the integer getters then return
// 0.
bool textToInt64(const QVariant& v, int64_t& out)
{
    bool ok = false;
    const qlonglong r = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        out = r;
    return ok;
}

} // namespace

QString TField::AsString() const
{
    if (FValue.isNull())
        return {};
    switch (FValue.typeId()) {
    case QMetaType::QByteArray:
        return Ansi::Decode(FValue.toByteArray());
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 reads as
        // "0.3".
        return QString::number(FValue.toDouble(), 'g', 15);
    default:
        return FValue.toString();
    }
}

int32_t TField::AsInteger() const
{
    int64_t v = 0;
    // A value outside 32 bits gives 0 instead of being cut down, so 2147483648 reads as 0.
    if ((toInt64(FValue, v) || textToInt64(FValue, v)) && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max())
        return int32_t(v);
    return 0;
}

int64_t TField::AsLargeInt() const
{
    int64_t v = 0;
    if (toInt64(FValue, v) || textToInt64(FValue, v))
        return v;
    return 0;
}

// Null reads as 0, but text that is no number raises, unlike the integer getters, which return 0
// for it.
double TField::AsFloat() const
{
    if (FValue.isNull())
        return 0;
    bool ok = false;
    const double d = FValue.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(FValue.toString()));
    return d;
}

TDateTime TField::AsDateTime() const
{
    if (FValue.isNull())
        return 0;
    const int t = FValue.typeId();
    if (t == QMetaType::QDateTime || t == QMetaType::QDate)
        return TDBDialect::BindValue(FValue).toDouble();
    // Numbers are tried before ISO text, so the text "2024" becomes day number 2024, not a year.
    bool ok = false;
    const double d = FValue.toDouble(&ok);
    if (ok)
        return d;
    const QDateTime dt = QDateTime::fromString(FValue.toString(), Qt::ISODateWithMs);
    if (dt.isValid())
        return TDBDialect::BindValue(dt).toDouble();
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Date)")
                            .arg(QString::fromLatin1(FValue.typeName())));
}

TBytes TField::AsBytes() const
{
    if (FValue.isNull())
        return {};
    // Text goes back through the Ansi encoding, the reverse of what AsString does with bytes.
    if (FValue.typeId() == QMetaType::QString)
        return Ansi::Encode(FValue.toString());
    const QByteArray b = FValue.toByteArray();
    return TBytes(b.begin(), b.end());
}

TADOQuery::TADOQuery(TVeritabani* database) : FDatabase(database) {}

TADOQuery::~TADOQuery() = default;

void TADOQuery::Open()
{
    Execute(true);
}

// Setting true on an already open query runs the statement again, since Open does not look at
// FActive.
void TADOQuery::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TADOQuery::Close()
{
    // Ends the result but keeps FQuery, so the same statement can be opened again without a new
    // prepare.
    if (FQuery && FActive)
        FQuery->finish();
    FActive = false;
    FEof = true;
    FBof = true;
    FRecordCount = -1;
}

int TADOQuery::ExecSQL()
{
    Execute(false);
    return FRowsAffected;
}

void TADOQuery::Prepare(const QSqlDatabase& db)
{
    FQuery = std::make_unique<QSqlQuery>(db);
    FConnectionName = db.connectionName();
    // A statement prepared once and opened again keeps its columns, and their places.
    FFieldIndex.clear();
}

// Any earlier result is closed first, even when the run then fails, so after an exception the
// query is inactive.
void TADOQuery::Execute(bool selecting)
{
    Close();
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    QSqlDatabase db = FDatabase->Connection();
    const TDBDialect dialect = FDatabase->Dialect();

    const QString text = SQL.Text();
    const std::vector<TMarker> markers = parseMarkers(text);
    std::vector<QVariant> values(markers.size());
    // With equal counts the names are not looked at. Otherwise each marker looks up its name: :a,
    // :b, :a with parameters a and b takes a, b, a.
    if (Parameters.size() == markers.size()) {
        for (size_t i = 0; i < markers.size(); ++i)
            values[i] = Parameters[i].Value;
    } else {
        // A marker that stands more than once may be given once by its name.
        for (size_t i = 0; i < markers.size(); ++i) {
            auto it = std::find_if(Parameters.begin(), Parameters.end(), [&](const TParameter& p) {
                return p.Name.compare(markers[i].Name, Qt::CaseInsensitive) == 0;
            });
            if (it == Parameters.end())
                throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(markers[i].Name));
            values[i] = it->Value;
        }
    }

    QString sql = text;
    // Goes from the last marker to the first, because a replacement of another length would shift
    // the Pos of every marker behind it.
    for (qsizetype k = qsizetype(markers.size()) - 1; k >= 0; --k)
        sql.replace(markers[size_t(k)].Pos, markers[size_t(k)].Len, dialect.Marker(values[size_t(k)]));

    const bool forwardOnly = !selecting || CursorType == ctOpenForwardOnly;
    // The cursor kind is part of the key, as forward-only has to be set before the statement is
    // prepared. The same SQL opened with another cursor kind is therefore prepared anew.
    const QString key = (forwardOnly ? QStringLiteral("F") : QStringLiteral("S")) + sql;
    if (!FQuery || FConnectionName != db.connectionName() || FPreparedText != key) {
        Prepare(db);
        FQuery->setForwardOnly(forwardOnly);
        // Emptied before prepare, so a failed prepare is not mistaken for a usable statement next
        // time. SQL without markers leaves it empty and so gets a new query on each run.
        FPreparedText.clear();
        if (!markers.empty()) {
            if (!FQuery->prepare(sql))
                throw EDatabaseError(FQuery->lastError().text());
            FPreparedText = key;
        }
    }

    bool ok;
    if (markers.empty()) {
        ok = FQuery->exec(sql);
    } else {
        for (size_t i = 0; i < values.size(); ++i)
            FQuery->bindValue(int(i), TDBDialect::BindValue(values[i]));
        ok = FQuery->exec();
    }
    if (!ok) {
        // The message is copied first because the error goes away with the query; the next run
        // then starts from a new one.
        const QString message = FQuery->lastError().text();
        FQuery.reset();
        FPreparedText.clear();
        throw EDatabaseError(message);
    }

    if (selecting) {
        FActive = true;
        FBof = true;
        FAtFirst = true;
        FEof = !FQuery->next();
        FRowsAffected = 0;
    } else {
        // Read before finish, which releases the statement but leaves it prepared for the next
        // ExecSQL.
        FRowsAffected = FQuery->numRowsAffected();
        FQuery->finish();
    }
}

void TADOQuery::First()
{
    if (!FActive)
        return;
    // Such a cursor cannot go back, so the statement runs again unless it still stands on its
    // first row; the rows may have changed since.
    if (FQuery->isForwardOnly()) {
        if (!FAtFirst)
            Open(); // a forward-only cursor reads its rows again
        FBof = true;
        return;
    }
    FEof = !FQuery->first();
    FBof = true;
    FAtFirst = true;
}

void TADOQuery::Next()
{
    if (!FActive || FEof)
        return;
    // Cleared even when no further row comes, so a result walked to its end has Eof without Bof
    // and does not count as empty.
    FBof = false;
    FAtFirst = false;
    if (!FQuery->next())
        FEof = true;
}

int64_t TADOQuery::RecordCount()
{
    if (!FActive)
        return 0;
    if (FRecordCount >= 0)
        return FRecordCount;
    if (FQuery->driver() && FQuery->driver()->hasFeature(QSqlDriver::QuerySize)) {
        FRecordCount = FQuery->size();
    } else if (FBof && FEof) {
        FRecordCount = 0;
    } else if (!FQuery->isForwardOnly()) {
        // Counts by jumping to the last row and back: from position 2 of 10 rows, last gives 9,
        // the count is 10 and seek returns to 2. A negative position here means the walk had
        // already passed the end.
        const int at = FQuery->at();
        FQuery->last();
        FRecordCount = FQuery->at() + 1;
        if (at >= 0)
            FQuery->seek(at);
        else
            FQuery->next(); // back past the last row
    }
    return FRecordCount;
}

// Misses are cached as -1 too. The cache key is case-sensitive, so "ID" and "id" take two entries
// with the same position. A closed query gives -1 for every name, which FieldValue reports as a
// field not found.
int TADOQuery::FieldIndex(const QString& name) const
{
    if (!FActive)
        return -1;
    const auto it = FFieldIndex.constFind(name);
    if (it != FFieldIndex.constEnd())
        return it.value();
    const int index = FQuery->record().indexOf(name); // case-insensitive
    FFieldIndex.insert(name, index);
    return index;
}

QVariant TADOQuery::FieldValue(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return FQuery->value(index);
}

QStringList TADOQuery::FieldNames() const
{
    QStringList out;
    if (!FActive)
        return out;
    const QSqlRecord r = FQuery->record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}
