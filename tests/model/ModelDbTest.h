#pragma once
// Database tests of the model managers: DbFixture with short reads and writes that
// look behind the managers' backs.

#include "core/tarnDB.h"
#include "model/TDoors.h"
#include "tests/support/DbFixture.h"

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
