/*
 * Gives typed reads by field name or position on top of TADOQuery, handing the conversions to
 * TField. TADOQueryRS copies a value into its one reused field object, while TADORecordset reads
 * from the query it points to and moves that query's own cursor, so both share one current row.
 */
#include "core/TADOQueryRS.h"

#include "core/Exception.h"

QString TADORecordsetField::AsString() const
{
    // Swallows every exception, so a failed conversion looks the same as an empty text.
    try {
        return TField(FValue).AsString();
    } catch (...) {
        return {};
    }
}

TDateTime TADORecordsetField::AsDateTime() const
{
    return TField(FValue).AsDateTime();
}

int32_t TADORecordsetField::AsInteger() const
{
    return TField(FValue).AsInteger();
}

int64_t TADORecordsetField::AsLargeInt() const
{
    return TField(FValue).AsLargeInt();
}

TBytes TADORecordsetField::AsBytes() const
{
    return TField(FValue).AsBytes();
}

void TADORecordset::First()
{
    if (!FDataSet->Bof())
        FDataSet->First();
}

void TADORecordset::Next()
{
    if (!FDataSet->Eof())
        FDataSet->Next();
}

QString TADORecordset::AsString(const QString& fieldName) const
{
    try {
        return TField(FDataSet->FieldValue(fieldName)).AsString();
    } catch (...) {
        return {};
    }
}

TDateTime TADORecordset::AsDateTime(const QString& fieldName) const
{
    const QVariant v = FDataSet->FieldValue(fieldName);
    // Checked here because TField would turn Null into 0; TADORecordsetField::AsDateTime has no
    // such check and returns 0.
    if (v.isNull())
        throw EConvertError(QStringLiteral("Could not convert variant of type (Null) into type (Date)"));
    return TField(v).AsDateTime();
}

int32_t TADORecordset::AsInteger(const QString& fieldName) const
{
    return TField(FDataSet->FieldValue(fieldName)).AsInteger();
}

int64_t TADORecordset::AsLargeInt(const QString& fieldName) const
{
    return TField(FDataSet->FieldValue(fieldName)).AsLargeInt();
}

TADOQueryRS::TADOQueryRS(TVeritabani* database) : TADOQuery(database), FRS(this) {}

TADORecordsetField& TADOQueryRS::FieldByName(const QString& fieldName)
{
    // If FieldValue raises, FRSF keeps the value of the previous read.
    FRSF.FValue = FieldValue(fieldName);
    return FRSF;
}

int TADOQueryRS::FieldNo(const QString& fieldName) const
{
    // Also -1 while the query is closed, so positions are asked for after Open.
    const int index = FieldIndex(fieldName);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return index;
}
