/*
 * Adds parameters to a query and tests whether a table exists, trimming the names it is given
 * before use.
 */
#include "core/tarnDB.h"

#include "core/TVeritabani.h"
#include "core/tarnStr.h"

void tarnDB::AddParam(TADOQuery* Proc, const QString& Prm_Name, const QVariant& Prm_Value,
                      bool Parametreleri_Sil_Sonra_Ekle)
{
    if (Parametreleri_Sil_Sonra_Ekle)
        Proc->Parameters.clear();
    // The name is not looked up first, so adding one twice without clearing leaves two entries.
    Proc->Parameters.push_back({tarnStr::Trim(Prm_Name), Prm_Value});
}

bool tarnDB::ExistsTable(const QSqlDatabase& Connection, const QString& Table_Name)
{
    const QString name = tarnStr::Trim(Table_Name);
    const QStringList tables = Connection.tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool tarnDB::ExistsTable(TVeritabani& Database, const QString& Table_Name)
{
    return ExistsTable(Database.Connection(), Table_Name);
}
