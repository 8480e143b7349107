/*
 * Keeps the titles and entries of the special groups in step with the database and offers the
 * entries to windows. The load methods fill Basliklar and Gruplar, which the lookups, control
 * fillers and Baslik then read without touching the database. Saving or deleting an entry changes
 * its own table and the copies in Persons and Logs inside one transaction. The fillers hand out
 * pointers to the objects in Gruplar, and the checked-code methods turn such pointers into a text
 * list of codes and back, so controls depend on Gruplar staying as it was when they were filled.
 */
#include "model/TDepartmanlar.h"

#include "controls/TListItems.h"
#include "controls/TTarnGrid.h"
#include "controls/TTreeNodes.h"
#include "core/TStringList.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"

// The four titles set here hold until Load_Basliklar overwrites them all. The database pointer is
// only kept, not owned, so the database must outlive this object.
TDepartmanlar::TDepartmanlar(TVeritabani* Database)
    : Basliklar{QStringLiteral("Özel Grup1"), QStringLiteral("Özel Grup2"), QStringLiteral("Özel Grup3"),
                QStringLiteral("Özel Grup4")},
      FDatabase(Database)
{
}

void TDepartmanlar::Load_Basliklar()
{
    auto q = FDatabase->CreateQuery("SELECT * FROM Ozel_Grup_Basliklari", false, ctOpenForwardOnly);
    q->Open();
    // Only the first row counts. With no row at all, each title becomes empty, and Baslik then
    // supplies the default.
    for (int i = 0; i < 4; ++i)
        Basliklar[size_t(i)] =
            q->Eof() ? QString() : tarnStr::Trim(q->FieldByName(QString("Ozel_Grup%1_Baslik").arg(i + 1)).AsString());
    tarnDB::DestroyDataSet(q);
}

bool TDepartmanlar::Save_Basliklar()
{
    // Whether a row exists decides between UPDATE and INSERT, so the first save in an empty table
    // creates the row and later saves reuse it.
    auto count = FDatabase->CreateQuery("SELECT COUNT(*) AS RecCount FROM Ozel_Grup_Basliklari", false,
                                        ctOpenForwardOnly);
    count->Open();
    const bool exists = count->FieldByName("RecCount").AsLargeInt() >= 1;
    tarnDB::DestroyDataSet(count);

    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    if (exists) {
        // Every row gets the titles.
        q->SQL.Add("UPDATE Ozel_Grup_Basliklari SET");
        q->SQL.Add("Ozel_Grup1_Baslik = :Ozel_Grup1_Baslik,");
        q->SQL.Add("Ozel_Grup2_Baslik = :Ozel_Grup2_Baslik,");
        q->SQL.Add("Ozel_Grup3_Baslik = :Ozel_Grup3_Baslik,");
        q->SQL.Add("Ozel_Grup4_Baslik = :Ozel_Grup4_Baslik");
    } else {
        q->SQL.Add("INSERT INTO Ozel_Grup_Basliklari");
        q->SQL.Add("(Ozel_Grup1_Baslik, Ozel_Grup2_Baslik, Ozel_Grup3_Baslik, Ozel_Grup4_Baslik)");
        q->SQL.Add("VALUES (:Ozel_Grup1_Baslik, :Ozel_Grup2_Baslik, :Ozel_Grup3_Baslik, :Ozel_Grup4_Baslik)");
    }
    // The parameter names are built from the index, so i = 0 fills Ozel_Grup1_Baslik. They must
    // match the names written out in both statements above.
    for (int i = 0; i < 4; ++i)
        tarnDB::AddParam(q, QString("Ozel_Grup%1_Baslik").arg(i + 1), Basliklar[size_t(i)], i == 0);
    const bool result = q->ExecSQL() > 0;
    tarnDB::DestroyDataSet(q);
    return result;
}

void TDepartmanlar::Load_Ozel_Gruplar()
{
    // Reloading replaces the entry objects, so controls filled earlier must be filled again before
    // their object pointers are used.
    Gruplar.Clear();
    auto q = FDatabase->CreateQuery("SELECT * FROM Ozel_Gruplar ORDER BY Grup_Adi", false, ctOpenForwardOnly);
    q->Open();
    while (!q->Eof()) {
        TOzelGrup* g = Gruplar.Add();
        g->Code = q->FieldByName("Code").AsLargeInt();
        g->Grup_Adi = tarnStr::Trim(q->FieldByName("Grup_Adi").AsString());
        g->Grup_Turu = uint8_t(q->FieldByName("Grup_Turu").AsInteger());
        // An entry without a usable name gets one made from its code, such as "Grup-12" for code
        // 12. This changes only the object in memory; the row keeps its name until the entry is
        // saved.
        if (tarnStr::Bosluk_At(g->Grup_Adi).isEmpty())
            g->Grup_Adi = "Grup-" + QString::number(g->Code);
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
}

// Kinds count from 0 but the columns from 1: kind 1 gives Ozel_Grup2_Text and Code_Ozel_Grup2. On
// false both output strings are left untouched.
bool TDepartmanlar::Kind_Columns(uint8_t Kind, QString& Text_Column, QString& Code_Column)
{
    if (Kind > 3)
        return false;
    Text_Column = QString("Ozel_Grup%1_Text").arg(Kind + 1);
    Code_Column = QString("Code_Ozel_Grup%1").arg(Kind + 1);
    return true;
}

// Persons and Logs hold their own copy of the entry's name beside its code, which is why both need
// an update here. The callers run this inside their transaction. A kind outside 0..3 has no
// columns, so nothing is written.
void TDepartmanlar::Rewrite_Entry(const TOzelGrup& Grup, bool Remove)
{
    QString text, code;
    if (!Kind_Columns(Grup.Grup_Turu, text, code))
        return;
    for (const char* table : {"Persons", "Logs"}) {
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        q->SQL.Add(QString("UPDATE %1 SET").arg(table));
        if (Remove) {
            q->SQL.Add(text + " = '', " + code + " = 0");
            // Rows are found by code, not by name, so they are still matched after the name has
            // changed.
            q->SQL.Add("WHERE " + code + " = :Code_Ozel_Grup;");
            tarnDB::AddParam(q, "Code_Ozel_Grup", qlonglong(Grup.Code), true);
        } else {
            q->SQL.Add(text + " = :Ozel_Grup_Text");
            q->SQL.Add("WHERE " + code + " = :Code_Ozel_Grup;");
            tarnDB::AddParam(q, "Ozel_Grup_Text", Grup.Grup_Adi, true);
            tarnDB::AddParam(q, "Code_Ozel_Grup", qlonglong(Grup.Code), false);
        }
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }
}

bool TDepartmanlar::Save_Ozel_Grup(TOzelGrup& Grup)
{
    bool result = false;
    // The new code is held in a local and reaches Grup only after the transaction call has
    // returned with a row written. Until then a new entry still counts as not stored.
    int64_t code = Grup.Code;
    FDatabase->InTransaction([&] {
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        if (Grup.Code >= 1) {
            q->SQL.Add("UPDATE Ozel_Gruplar SET");
            q->SQL.Add("Grup_Adi = :Grup_Adi, Grup_Turu = :Grup_Turu");
            q->SQL.Add("WHERE Code = :Code;");
            tarnDB::AddParam(q, "Grup_Adi", Grup.Grup_Adi, true);
            tarnDB::AddParam(q, "Grup_Turu", int(Grup.Grup_Turu), false);
            tarnDB::AddParam(q, "Code", qlonglong(Grup.Code), false);
            result = q->ExecSQL() > 0;
            tarnDB::DestroyDataSet(q);
            // The copies are rewritten only when the entry's own row was updated; a code that is
            // no longer in the table leaves Persons and Logs alone.
            if (result)
                Rewrite_Entry(Grup, false);
        } else {
            code = FDatabase->NewCode("Ozel_Gruplar", false, "Code");
            q->SQL.Add("INSERT INTO Ozel_Gruplar");
            q->SQL.Add("(Code, Grup_Adi, Grup_Turu)");
            q->SQL.Add("VALUES (:Code, :Grup_Adi, :Grup_Turu);");
            tarnDB::AddParam(q, "Code", qlonglong(code), true);
            tarnDB::AddParam(q, "Grup_Adi", Grup.Grup_Adi, false);
            tarnDB::AddParam(q, "Grup_Turu", int(Grup.Grup_Turu), false);
            result = q->ExecSQL() > 0;
            tarnDB::DestroyDataSet(q);
        }
    });
    if (result)
        Grup.Code = code;
    return result;
}

// A null entry is ignored. Grup is read all through the transaction, so taking it out of Gruplar,
// which frees it, has to come last.
void TDepartmanlar::Delete_Ozel_Grup(TOzelGrup* Grup)
{
    if (!Grup)
        return;
    FDatabase->InTransaction([&] {
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("DELETE FROM Ozel_Gruplar");
        q->SQL.Add("WHERE Code = :Code;");
        tarnDB::AddParam(q, "Code", qlonglong(Grup->Code), true);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
        // Whatever the delete removed, nobody keeps the entry.
        Rewrite_Entry(*Grup, true);
    });
    // An entry that is not in Gruplar gives a negative index and is left to the caller.
    const int64_t i = Gruplar.IndexOf(Grup);
    if (i >= 0)
        Gruplar.Delete(i);
}

// Both names go through the same Search_Text, so they compare in one reduced form. If several
// entries match, the first in list order is returned.
int TDepartmanlar::Find_Ozel_Grup(const QString& Name, uint8_t Kind) const
{
    const QString sought = TMainClass::Search_Text(Name);
    for (int i = 0; i < Gruplar.Count(); ++i) {
        const TOzelGrup* g = Gruplar[i];
        if (g->Grup_Turu == Kind && TMainClass::Search_Text(g->Grup_Adi) == sought)
            return i;
    }
    return -1;
}

void TDepartmanlar::Fill_Control(TKinds Kinds, TTarnGrid& Grid) const
{
    Grid.SetRowCount(2);
    Grid.Clear(false, 0);
    for (int i = 0; i < Gruplar.Count(); ++i) {
        TOzelGrup* g = Gruplar[i];
        if (!Kinds.Contains(g->Grup_Turu))
            continue;
        const int row = Grid.AddRow(g, true);
        Grid.SetCells(1, row, g->Grup_Adi);
    }
}

// Because of the empty first line and the skipped kinds, a line number is not an index into
// Gruplar; use the line's object to reach the entry.
void TDepartmanlar::Fill_Control(TKinds Kinds, TStringList& Strings) const
{
    Strings.Clear();
    Strings.Add(QString());
    for (int i = 0; i < Gruplar.Count(); ++i)
        if (Kinds.Contains(Gruplar[i]->Grup_Turu))
            Strings.AddObject(Gruplar[i]->Grup_Adi, Gruplar[i]);
}

void TDepartmanlar::Fill_Control(TKinds Kinds, TListItems& Items) const
{
    Items.Clear();
    for (int i = 0; i < Gruplar.Count(); ++i) {
        TOzelGrup* g = Gruplar[i];
        if (!Kinds.Contains(g->Grup_Turu))
            continue;
        TListItem* item = Items.Add();
        item->SubItems = {g->Grup_Adi};
        // Get_Checked_Codes and Set_Checked_Codes cast Data back to TOzelGrup without a check, so
        // nothing else may be stored there.
        item->Data = g;
    }
}

// Each entry is added with a null parent. The update bracket must be closed on every way out of
// this method.
void TDepartmanlar::Fill_Control(TKinds Kinds, TTreeNodes& Nodes) const
{
    Nodes.BeginUpdate();
    Nodes.Clear();
    for (int i = 0; i < Gruplar.Count(); ++i)
        if (Kinds.Contains(Gruplar[i]->Grup_Turu))
            Nodes.AddObject(nullptr, Gruplar[i]->Grup_Adi, Gruplar[i]);
    Nodes.EndUpdate();
}

// Checked entries with codes 3 and 12 give "3,12", in item order. No checked entry gives an empty
// text.
QString TDepartmanlar::Get_Checked_Codes(const TListItems& Items)
{
    QStringList codes;
    for (int i = 0; i < Items.Count(); ++i) {
        const TListItem* item = Items[i];
        if (item->Checked() && item->Data)
            codes << QString::number(static_cast<const TOzelGrup*>(item->Data)->Code);
    }
    return codes.join(',');
}

void TDepartmanlar::Set_Checked_Codes(TListItems& Items, const QString& Codes)
{
    // All marks are cleared first, so the given list replaces the earlier choice instead of adding
    // to it. A code that no item carries has no effect.
    for (int i = 0; i < Items.Count(); ++i)
        Items[i]->SetChecked(false);
    for (const QString& part : Codes.split(',')) {
        const int64_t code = tarnMath::Str_Int(part, 0);
        for (int i = 0; i < Items.Count(); ++i) {
            TListItem* item = Items[i];
            if (item->Data && static_cast<const TOzelGrup*>(item->Data)->Code == code) {
                item->SetChecked(true);
                break;
            }
        }
    }
}

// A blank title for N = 1 gives "Özel Grup2". An N outside 0..3 gives an empty text, not a default
// title.
QString TDepartmanlar::Baslik(int N) const
{
    if (N < 0 || N > 3)
        return QString();
    const QString title = tarnStr::Trim(Basliklar[size_t(N)]);
    return title.isEmpty() ? QStringLiteral("Özel Grup") + QString::number(N + 1) : title;
}
