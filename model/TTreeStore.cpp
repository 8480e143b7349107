/*
 * Runs the statements behind a model tree's stored order and its subtree deletion, where failure
 * comes back as false rather than as an exception.
 */
#include "model/TTreeStore.h"

void TTreeStore::Save_Item_No(TVeritabani& Database, const QString& Table, int64_t Code, int32_t Item_No)
{
    TModelSQL::Exec(Database, {"UPDATE " + Table + " SET", "Item_No = :Item_No", "WHERE Code = :Code;"},
                    {{"Item_No", Item_No}, {"Code", qlonglong(Code)}});
}

bool TTreeStore::Delete_Codes(TVeritabani& Database, const std::vector<int64_t>& Codes, const QStringList& Statements)
{
    const QString list = TModelSQL::Code_List(Codes);
    try {
        Database.InTransaction([&] {
            // A throwing statement ends the loop, so the later ones do not run.
            for (const QString& statement : Statements)
                TModelSQL::Exec(Database, {statement.arg(list)}, {});
        });
        return true;
    } catch (...) {
        return false;
    }
}
