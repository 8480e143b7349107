/*
 * Joins two queries in memory: persons first, then their passages. Personelleri_Yukle empties the
 * list and fills it together with an index sorted by code; Loglari_Bagla looks persons up in that
 * index and appends passages to them, so it has to run second. The list shares one text pool with
 * its persons, and passages hold numbers into that pool, which mean nothing in another one.
 */
#include "reports/TReportPersonInputOutput.h"

#include "core/Exception.h"
#include "core/TADOQueryRS.h"
#include "core/tarnStr.h"

TPassageTexts::TId TPassageTexts::Id(const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    const auto it = FIds.constFind(Text);
    if (it != FIds.cend())
        return it.value();
    // The number is the slot the text is about to take, so it is read before push_back. Slot 0 is
    // filled by the constructor: the first new text gets 1, the next 2. Growing the vector can
    // invalidate references returned by Text.
    const TId id = TId(FTexts.size());
    FIds.insert(Text, id);
    FTexts.push_back(Text);
    return id;
}

TReportPerson::TPersonLog* TReportPerson::TPersonLogs::Add_Log(int64_t Indeks)
{
    if (Indeks < 0)
        return nullptr;
    TPersonLog* log = Add();
    log->Indeks = Indeks;
    return log;
}

const QString& TReportPerson::TPersonLogs::Text(TPassageTexts::TId Id) const
{
    static const QString empty;
    return FTexts ? FTexts->Text(Id) : empty;
}

TPassageTexts::TId TReportPerson::TPersonLogs::Text_Id(const QString& Text)
{
    // A pool given later by Share_Texts would replace this one and leave numbers already stored
    // pointing at other texts.
    if (!FTexts)
        FTexts = std::make_shared<TPassageTexts>();
    return FTexts->Id(Text);
}

size_t TReportPerson::TPersonLogs::check(int64_t Index) const
{
    // Tested while still signed, since a negative index cast to size_t would become a huge one.
    if (Index < 0 || Index >= int64_t(FItems.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return size_t(Index);
}

// Compares with both ends before halving the range, so codes that arrive in ascending order are
// appended without a search. With codes 10, 20, 30, 40 and Code 25, index 1 holds 20 and moves low
// to 2; index 2 holds 30 and moves high to 1; the range is empty and Position is 2, in front of
// 30.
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
            // Takes the lower middle; a range of one needs its own case because 1 / 2 - 1 would
            // step below low.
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
    // Find_Position answers 2 for such codes as well, which would append them at the end and break
    // the ascending order.
    if (Code <= 0)
        return nullptr;
    int64_t position;
    const uint8_t found = Find_Position(Code, position);
    // Person is dropped here: of two persons with code 7 both stay in the list, but the passages
    // go to the first.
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

TReportPerson* TReportPersonInputOutput::Add()
{
    TReportPerson* person = TList<TReportPerson>::Add();
    person->Logs.Share_Texts(FTexts);
    return person;
}

TReportPerson* TReportPersonInputOutput::Add_Person(int64_t Code)
{
    TReportPerson* person = Add();
    person->Code = Code;
    // A person with a code below 1 stays in the list without an index entry and so gets no
    // passages. The index keeps its own copy of the code, so changing Code later does not move the
    // entry.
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
    // Until this runs the index still points at the persons just cleared, so no lookup may come in
    // between.
    Index_List.Clear();
    FTexts = std::make_shared<TPassageTexts>();
}

void TReportPersonInputOutput::Personelleri_Yukle(TADOQueryRS& Q)
{
    Clear();
    if (Q.Eof())
        return;
    // Fields by position, looked up once.
    const int code = Q.FieldNo("Code"), organisation = Q.FieldNo("Code_Parent_Organizasyon"),
              name = Q.FieldNo("Display_Name"), organisationText = Q.FieldNo("Organizasyon_Text"),
              group1 = Q.FieldNo("Ozel_Grup1_Text"), group2 = Q.FieldNo("Ozel_Grup2_Text"),
              group3 = Q.FieldNo("Ozel_Grup3_Text"), group4 = Q.FieldNo("Ozel_Grup4_Text"),
              card1 = Q.FieldNo("Kart_No1"), card2 = Q.FieldNo("Kart_No2"), phone1 = Q.FieldNo("Telefon1"),
              phone2 = Q.FieldNo("Telefon2");
    for (; !Q.Eof(); Q.Next()) {
        TReportPerson* p = Add_Person(Q.Fields(code).AsLargeInt());
        p->Code_Parent_Organizasyon = Q.Fields(organisation).AsLargeInt();
        p->Display_Name = Q.Fields(name).AsString();
        p->Organizasyon_Text = Q.Fields(organisationText).AsString();
        p->Ozel_Grup1_Text = Q.Fields(group1).AsString();
        p->Ozel_Grup2_Text = Q.Fields(group2).AsString();
        p->Ozel_Grup3_Text = Q.Fields(group3).AsString();
        p->Ozel_Grup4_Text = Q.Fields(group4).AsString();
        p->Kart_No1 = Q.Fields(card1).AsLargeInt();
        p->Kart_No2 = Q.Fields(card2).AsLargeInt();
        p->Telefon1 = Q.Fields(phone1).AsString();
        p->Telefon2 = Q.Fields(phone2).AsString();
        p->Total_Seconds = 0;
    }
}

void TReportPersonInputOutput::Loglari_Bagla(TADOQueryRS& Q)
{
    if (Q.Eof())
        return;
    const int code = Q.FieldNo("Code_Persons"), indeks = Q.FieldNo("Indeks"), direction = Q.FieldNo("Direction"),
              zone = Q.FieldNo("Door_Group_Name"), plate = Q.FieldNo("Plaka_No"), card = Q.FieldNo("Card_Id");
    TReportPerson* current = nullptr;
    // Neighbouring passages mostly share their zone and plate texts: looked up once.
    QString lastZone, lastPlate;
    TPassageTexts::TId lastZoneId = 0, lastPlateId = 0;
    for (; !Q.Eof(); Q.Next()) {
        const int64_t person = Q.Fields(code).AsLargeInt();
        // Rows out of person order would still reach the right person, at the price of a new
        // lookup and a Pack at each change. A person not found leaves current null, so the next
        // row looks again.
        if (!current || current->Code != person) {
            // the rows come person by person: the one before has all its passages
            if (current)
                current->Logs.Pack();
            current = Find_Person(person);
        }
        if (!current)
            continue;
        // A passage before the year 2000 has no place on the time line.
        TReportPerson::TPersonLog* log = current->Logs.Add_Log(Q.Fields(indeks).AsLargeInt());
        if (!log)
            continue;
        // Keeps the low byte: 258 is stored as 2.
        log->Direction = uint8_t(Q.Fields(direction).AsInteger() & 0xFF);
        const QString zoneText = tarnStr::Trim(Q.Fields(zone).AsString());
        // The remembered number holds across persons too, as they share the list's pool. An empty
        // first text equals the initial lastZone and keeps number 0.
        if (zoneText != lastZone) {
            lastZone = zoneText;
            lastZoneId = FTexts->Id(zoneText);
        }
        log->Door_Group_Name = lastZoneId;
        const QString plateText = tarnStr::Trim(Q.Fields(plate).AsString());
        if (plateText != lastPlate) {
            lastPlate = plateText;
            lastPlateId = FTexts->Id(plateText);
        }
        log->Plaka_No = lastPlateId;
        log->Card_Id = Q.Fields(card).AsLargeInt();
        Has_Logs = true;
    }
    // The last person has no following row to trigger the Pack above.
    if (current)
        current->Logs.Pack();
}
