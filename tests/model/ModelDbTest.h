#pragma once
// Database tests of the model managers: DbFixture with short reads and writes that
// look behind the managers' backs.

#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "model/TDoors.h"
#include "model/TPersoneller.h"
#include "tests/support/DbFixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

class ModelDbTest : public DbFixture
{
protected:
    // The first column of the first row; -1 when there is none.
    int64_t Scalar(const QString& Sql) { return Value(Sql).AsLargeInt(); }
    QString Text(const QString& Sql) { return Value(Sql).AsString(); }

    void Exec(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }

    // Writes to Tables held off by Holder's connection of this thread while Station's
    // waits only a moment for them, as with a writer that holds on past the wait: the
    // file's write lock against its busy time-out, the server's table locks against its
    // lock time-out. Station's stores to them fail meanwhile; let go, all is as before.
    class THeld_Write_Lock
    {
    public:
        THeld_Write_Lock(TVeritabani& Holder, TVeritabani& Station, const QStringList& Tables)
            : FHolder(Holder), FStation(Station), FSqlite(Station.Dialect().Engine() == TDBDialect::deSQLite)
        {
            QSqlQuery wait(FStation.Connection());
            EXPECT_TRUE(wait.exec(FSqlite ? "PRAGMA busy_timeout" : "SHOW lock_timeout") && wait.next());
            FWait = wait.value(0).toString();
            Run(FStation, FSqlite ? "PRAGMA busy_timeout = 20" : "SET lock_timeout = 20");
            if (FSqlite) {
                Run(FHolder, "BEGIN IMMEDIATE");
            } else {
                Run(FHolder, "BEGIN");
                Run(FHolder, "LOCK TABLE " + Tables.join(", ") + " IN EXCLUSIVE MODE");
            }
        }
        ~THeld_Write_Lock()
        {
            Run(FHolder, "ROLLBACK");
            Run(FStation, FSqlite ? "PRAGMA busy_timeout = " + FWait : "SET lock_timeout = '" + FWait + "'");
        }
        THeld_Write_Lock(const THeld_Write_Lock&) = delete;
        THeld_Write_Lock& operator=(const THeld_Write_Lock&) = delete;

    private:
        static void Run(TVeritabani& Database, const QString& Sql)
        {
            QSqlQuery q(Database.Connection());
            EXPECT_TRUE(q.exec(Sql)) << Sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        TVeritabani& FHolder;
        TVeritabani& FStation;
        const bool FSqlite;
        QString FWait;
    };

    // A node of the door tree, stored.
    static TDoors::TDoor* Add_Door(TDoors& Doors, TDoors::TDoor* Parent, uint8_t Type, const QString& Name,
                                   int64_t Device = 0, int Reader = 1)
    {
        TDoors::TDoor* n = nullptr;
        Doors.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        EXPECT_TRUE(Doors.Save_Door(n)) << Name.toStdString();
        return n;
    }

    // A node of the person tree, stored; a person's name gives its Ad and Soyad. More sets
    // further fields before the save.
    static TPersoneller::TPersonel* Add_Person(TPersoneller& Persons, TPersoneller::TPersonel* Parent, uint8_t Type,
                                               const QString& Name,
                                               const std::function<void(TPersoneller::TPersonel&)>& More = {})
    {
        TPersoneller::TPersonel* n = nullptr;
        Persons.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        if (Type == TPersoneller::gtPerson) {
            n->Ad = Name.section(' ', 0, 0);
            n->Soyad = Name.section(' ', 1);
        }
        if (More)
            More(*n);
        EXPECT_TRUE(Persons.Save_Person(n, true)) << Name.toStdString();
        return n;
    }

    // A node of the access-group tree, stored; More sets further fields before the save.
    static TAccessGroups::TAccessGroup* Add_Access_Node(TAccessGroups& Groups, TAccessGroups::TAccessGroup* Parent,
                                                        uint8_t Type, const QString& Name,
                                                        const std::function<void(TAccessGroups::TAccessGroup&)>& More = {})
    {
        TAccessGroups::TAccessGroup* n = nullptr;
        Groups.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Info.Display_Name = Name;
        if (More)
            More(*n);
        EXPECT_TRUE(Groups.Save_Group(n)) << Name.toStdString();
        return n;
    }

private:
    TField Value(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->Open();
        const TField v = q->Eof() ? TField(QVariant(qlonglong(-1))) : q->FieldByName(q->FieldNames().first());
        tarnDB::DestroyDataSet(q);
        return v;
    }
};
