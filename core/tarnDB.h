#pragma once
// The query chores every caller uses: adding a parameter, testing for a table, releasing a query.

#include "core/TADOQuery.h"
#include "core/TADOQueryRS.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class TVeritabani;

class tarnDB
{
public:
    // With the flag set, every parameter of the query is removed first.
    static void AddParam(TADOQuery* Proc, const QString& Prm_Name, const QVariant& Prm_Value,
                         bool Parametreleri_Sil_Sonra_Ekle);
    static void AddParam(const std::unique_ptr<TADOQuery>& Proc, const QString& Prm_Name, const QVariant& Prm_Value,
                         bool Parametreleri_Sil_Sonra_Ekle)
    {
        AddParam(Proc.get(), Prm_Name, Prm_Value, Parametreleri_Sil_Sonra_Ekle);
    }
    static void AddParam(const std::unique_ptr<TADOQueryRS>& Proc, const QString& Prm_Name,
                         const QVariant& Prm_Value, bool Parametreleri_Sil_Sonra_Ekle)
    {
        AddParam(Proc.get(), Prm_Name, Prm_Value, Parametreleri_Sil_Sonra_Ekle);
    }

    // Case-insensitive, on the trimmed name; system tables are not listed.
    static bool ExistsTable(const QSqlDatabase& Connection, const QString& Table_Name);
    static bool ExistsTable(TVeritabani& Database, const QString& Table_Name);

    // Closes (errors ignored) and frees the query; a null pointer is left alone. Never raises.
    template <class Q>
    static void DestroyDataSet(std::unique_ptr<Q>& AQ) noexcept
    {
        if (!AQ)
            return;
        try {
            AQ->Close();
        } catch (...) {
        }
        AQ.reset();
    }
};
