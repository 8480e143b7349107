#pragma once
// Statement chores the tree managers share: rows written from a list of column values,
// code lists formatted from integers, and numbers handed out for the panels.

#include "core/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <utility>
#include <vector>

class TVeritabani;

class TModelSQL
{
public:
    TModelSQL() = delete;

    // Column names (program constants, never outside text) with their bound values.
    class TColumnValues
    {
    public:
        void Add(const QString& Column, const QVariant& Value) { Items.emplace_back(Column, Value); }
        std::vector<std::pair<QString, QVariant>> Items;
    };

    static QVariant Blob(const TBytes& Bytes);
    // Rows inserted / changed.
    static int Insert(TVeritabani& Database, const QString& Table, const TColumnValues& Values);
    // Inserts the row under a new Code (made first, put in front of the columns); the
    // code when a row was inserted, else 0.
    static int64_t Insert_New(TVeritabani& Database, const QString& Table, const TColumnValues& Values);
    // Runs the statement of these lines with its markers bound in order; the rows it changed.
    static int Exec(TVeritabani& Database, const QStringList& Lines,
                    const std::vector<std::pair<QString, QVariant>>& Params);
    // The number a "SELECT COUNT(*) ..." of these lines reads, its markers bound in order.
    static int64_t Count(TVeritabani& Database, const QStringList& Lines,
                         const std::vector<std::pair<QString, QVariant>>& Params);
    static int Update(TVeritabani& Database, const QString& Table, const TColumnValues& Values,
                      const QString& Key_Column, int64_t Key);
    // "5,7,9": decimal codes joined by ","; only ever made from integers.
    static QString Code_List(const std::vector<int64_t>& Codes);
    // Pieces of a comma text that read as whole numbers; the rest is dropped.
    static std::vector<int64_t> Parse_Codes(const QString& Text);
    // Code_List of each run of at most Per_List codes, in order; none for no codes.
    static std::vector<QString> Code_Lists(const std::vector<int64_t>& Codes, size_t Per_List);

    // The largest value of the column + 1 (1 for an empty table), reckoned in 64 bits;
    // past Max_Value the lowest value from 1 that no row holds, read in one query;
    // Max_Value + 1 when every value up to Max_Value is taken.
    static int64_t New_Number(TVeritabani& Database, const QString& Table, const QString& Column,
                              int64_t Max_Value);
};
