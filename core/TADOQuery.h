#pragma once
// A query on the calling thread's connection of the database object. The SQL text has
// named markers (":Name"); parameters are bound by position in marker order.

#include "core/Types.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TVeritabani;

enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

// One value of the current row, with the dataset field's conversions.
class TField
{
public:
    TField() = default;
    explicit TField(const QVariant& value) : FValue(value) {}

    const QVariant& Value() const { return FValue; }
    bool IsNull() const { return FValue.isNull(); }
    QString AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const { return AsLargeInt() != 0; }
    TDateTime AsDateTime() const;
    TBytes AsBytes() const;

private:
    QVariant FValue;
};

class TADOQuery
{
public:
    struct TParameter
    {
        QString Name;
        QVariant Value;
    };

    // The SQL text as lines, joined by line breaks.
    class TSQLLines
    {
    public:
        void Add(const QString& line) { FLines << line; }
        void Clear() { FLines.clear(); }
        QString Text() const { return FLines.join('\n'); }
        void SetText(const QString& text) { FLines = text.isEmpty() ? QStringList() : QStringList{text}; }
        int Count() const { return int(FLines.size()); }

    private:
        QStringList FLines;
    };

    explicit TADOQuery(TVeritabani* database);
    virtual ~TADOQuery();
    TADOQuery(const TADOQuery&) = delete;
    TADOQuery& operator=(const TADOQuery&) = delete;

    TSQLLines SQL;
    std::vector<TParameter> Parameters;
    TCursorType CursorType = ctUnspecified;

    void Open();
    void Close();
    // Runs a statement that returns no rows; the number of rows it affected.
    int ExecSQL();
    bool Active() const { return FActive; }
    void SetActive(bool active);

    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    void First();
    void Next();
    // -1 when the engine cannot tell without reading every row of a forward-only cursor.
    int64_t RecordCount();
    bool IsEmpty() const { return FActive && FEof && FBof; }
    int RowsAffected() const { return FRowsAffected; }

    // Raises EDatabaseError for a field the result does not have.
    TField FieldByName(const QString& name) const { return TField(FieldValue(name)); }
    QVariant FieldValue(const QString& name) const;
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    QStringList FieldNames() const;

    TVeritabani* Database() const { return FDatabase; }

protected:
    int FieldIndex(const QString& name) const;
    QVariant ValueAt(int index) const { return FQuery ? FQuery->value(index) : QVariant(); }

private:
    void Execute(bool selecting);
    void Prepare(const QSqlDatabase& db);

    TVeritabani* FDatabase;
    std::unique_ptr<QSqlQuery> FQuery;
    QString FConnectionName;
    int FConnectionGeneration = -1;
    QString FPreparedText;
    std::vector<QVariant> FBound;
    bool FActive = false;
    bool FEof = true;
    bool FBof = true;
    bool FAtFirst = true;
    int64_t FRecordCount = -1;
    int FRowsAffected = 0;
    mutable QHash<QString, int> FFieldIndex;
};
