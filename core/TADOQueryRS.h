#pragma once
// A query for bulk reads: values are read by name straight from the current row of the
// result, and one value object is reused for every FieldByName call.

#include "core/TADOQuery.h"

class TADOQueryRS;

// One value read by TADOQueryRS::FieldByName; Null when created.
class TADORecordsetField
{
public:
    TADORecordsetField() = default;

    QString AsString() const;
    TDateTime AsDateTime() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    TBytes AsBytes() const;

    const QVariant& Value() const { return FValue; }

private:
    friend class TADOQueryRS;
    QVariant FValue;
};

// Row walking and typed reads by field name on a query's result.
class TADORecordset
{
public:
    explicit TADORecordset(TADOQuery* query) : FDataSet(query) {}
    void Set_DataSet(TADOQuery* query) { FDataSet = query; }

    bool Bof() const { return FDataSet->Bof(); }
    bool Eof() const { return FDataSet->Eof(); }
    void First();
    void Next();

    // Any error (an unknown field included) gives an empty text.
    QString AsString(const QString& fieldName) const;
    // A Null value raises, as does an unknown field.
    TDateTime AsDateTime(const QString& fieldName) const;
    int32_t AsInteger(const QString& fieldName) const;
    int64_t AsLargeInt(const QString& fieldName) const;

private:
    TADOQuery* FDataSet;
};

class TADOQueryRS : public TADOQuery
{
public:
    explicit TADOQueryRS(TVeritabani* database);

    // Every call fills and returns the same object: take its value before the next call.
    // Raises EDatabaseError for a field the result does not have.
    TADORecordsetField& FieldByName(const QString& fieldName);
    // For reading many rows: the position of a field of the open result (names compare
    // without case), looked up once. Raises EDatabaseError as FieldByName does.
    int FieldNo(const QString& fieldName) const;
    // FieldByName by the position FieldNo gave; a position outside the result reads Null.
    TADORecordsetField& Fields(int index)
    {
        FRSF.FValue = ValueAt(index);
        return FRSF;
    }

    void First()
    {
        if (!Bof())
            TADOQuery::First();
    }
    void Next()
    {
        if (!Eof())
            TADOQuery::Next();
    }

    TADORecordset& RS() { return FRS; }

private:
    TADORecordsetField FRSF;
    TADORecordset FRS;
};
