#include "reports/TReportPersonInputOutput.h"

#include "core/TADOQueryRS.h"
#include "core/tarnStr.h"

TReportPerson::TPersonLog* TReportPerson::TPersonLogs::Add_Log(int64_t Indeks)
{
    if (Indeks < 0)
        return nullptr;
    TPersonLog* log = Add();
    log->Indeks = Indeks;
    return log;
}

uint8_t TReportPersonInputOutput::TPersonIndexList::Find_Position(int64_t Code, int64_t& Position) const
{
    Position = -1;
    if (Code <= 0 || Count() == 0)
        return 2;
    const int64_t first = Get_Item(0)->Code;
    if (first >= Code) {
        Position = 0;
        return first == Code ? 0 : 1;
    }
    const int64_t last = Get_Item(Count() - 1)->Code;
    if (last > Code) {
        int64_t low = 0;
        int64_t high = Count() - 1;
        for (;;) {
            const int64_t n = high - low + 1;
            const int64_t m = n == 1 ? low : low + n / 2 - 1;
            const int64_t at = Get_Item(m)->Code;
            if (at == Code) {
                Position = m;
                return 0;
            }
            if (Code < at) {
                high = m - 1;
                if (low > high) {
                    Position = m;
                    return 1;
                }
            } else {
                low = m + 1;
                if (low > high) {
                    Position = low;
                    return 1;
                }
            }
        }
    }
    if (last == Code) {
        Position = Count() - 1;
        return 0;
    }
    return 2;
}

TReportPersonInputOutput::TPersonIndex* TReportPersonInputOutput::TPersonIndexList::Add_Index(TReportPerson* Person,
                                                                                               int64_t Code)
{
    if (Code <= 0)
        return nullptr;
    int64_t position;
    const uint8_t found = Find_Position(Code, position);
    if (found == 0)
        return Get_Item(position);
    auto* entry = new TPersonIndex;
    entry->Code = Code;
    entry->Person = Person;
    if (found == 1)
        Insert(position, entry);
    else
        TList<TPersonIndex>::Add(entry);
    return entry;
}

TReportPerson* TReportPersonInputOutput::Add_Person(int64_t Code)
{
    TReportPerson* person = Add();
    person->Code = Code;
    Index_List.Add_Index(person, Code);
    return person;
}

TReportPerson* TReportPersonInputOutput::Find_Person(int64_t Code) const
{
    int64_t position;
    if (Index_List.Find_Position(Code, position) != 0)
        return nullptr;
    return Index_List.Get_Item(position)->Person;
}

void TReportPersonInputOutput::Clear()
{
    TList<TReportPerson>::Clear();
    Index_List.Clear();
}

void TReportPersonInputOutput::Personelleri_Yukle(TADOQueryRS& Q)
{
    Clear();
    for (; !Q.Eof(); Q.Next()) {
        TReportPerson* p = Add_Person(Q.FieldByName("Code").AsLargeInt());
        p->Code_Parent_Organizasyon = Q.FieldByName("Code_Parent_Organizasyon").AsLargeInt();
        p->Display_Name = Q.FieldByName("Display_Name").AsString();
        p->Organizasyon_Text = Q.FieldByName("Organizasyon_Text").AsString();
        p->Ozel_Grup1_Text = Q.FieldByName("Ozel_Grup1_Text").AsString();
        p->Ozel_Grup2_Text = Q.FieldByName("Ozel_Grup2_Text").AsString();
        p->Ozel_Grup3_Text = Q.FieldByName("Ozel_Grup3_Text").AsString();
        p->Ozel_Grup4_Text = Q.FieldByName("Ozel_Grup4_Text").AsString();
        p->Kart_No1 = Q.FieldByName("Kart_No1").AsLargeInt();
        p->Kart_No2 = Q.FieldByName("Kart_No2").AsLargeInt();
        p->Telefon1 = Q.FieldByName("Telefon1").AsString();
        p->Telefon2 = Q.FieldByName("Telefon2").AsString();
        p->Total_Seconds = 0;
    }
}

void TReportPersonInputOutput::Loglari_Bagla(TADOQueryRS& Q)
{
    TReportPerson* current = nullptr;
    for (; !Q.Eof(); Q.Next()) {
        const int64_t code = Q.FieldByName("Code_Persons").AsLargeInt();
        if (!current || current->Code != code)
            current = Find_Person(code);
        if (!current)
            continue;
        // A passage before the year 2000 has no place on the time line.
        TReportPerson::TPersonLog* log = current->Logs.Add_Log(Q.FieldByName("Indeks").AsLargeInt());
        if (!log)
            continue;
        log->Direction = uint8_t(Q.FieldByName("Direction").AsInteger() & 0xFF);
        log->Door_Group_Name = tarnStr::Trim(Q.FieldByName("Door_Group_Name").AsString());
        log->Plaka_No = tarnStr::Trim(Q.FieldByName("Plaka_No").AsString());
        log->Card_Id = Q.FieldByName("Card_Id").AsLargeInt();
        Has_Logs = true;
    }
}
