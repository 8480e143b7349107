/*
 * Turns Devices rows into TDevice objects and back, and keeps the door, access-group and log rows
 * that point at a panel in step with it. A store fills the readers' work groups first, then writes
 * the row and the reader names in one transaction, and updates the object last. Full updates and
 * the small column saves share one routine that builds a prepared UPDATE. A rename changes the
 * stored settings first and the listed device afterwards. The clipboard methods copy settings
 * between devices in memory and touch no table.
 */
#include "model/TDevicesMan.h"

#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/TMainThread.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

QVariant BytesValue(const TBytes& b)
{
    // This QByteArray constructor copies the bytes, so the value stays good after a temporary such
    // as the result of Device_Info_Bytes is gone.
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Every column a store writes besides Code, in statement order.
std::vector<std::pair<const char*, QVariant>> DeviceValues(const TDevice& d, int32_t deleted)
{
    // Commands is loaded by Load_Devices but is absent here, so a store leaves that column as it
    // is. The two Index_ values are computed from the current name and address at each store;
    // Load_Devices sorts by them, so they must be written together with their sources. 64-bit
    // fields are cast to qlonglong because int64_t can be a plain long, which QVariant's
    // constructors do not take unambiguously.
    return {{"Deleted", deleted},
            {"Device_Name", d.Device_Name},
            {"IP_Addr", d.IP_Addr},
            {"Port", d.Port},
            {"Device_Num", d.Device_Num},
            {"Device_Id", qlonglong(d.Device_Id)},
            {"Device_Model", int(d.Device_Model)},
            {"Device_Version", d.Device_Version},
            {"Device_Serial_No", d.Device_Serial_No},
            {"Reader_Count", int(d.FReader_Count)},
            {"Relay_Count", d.FRelay_Count},
            {"Log_Rollback_Count", qlonglong(d.Log_Rollback_Count)},
            {"Status", int(d.Status)},
            {"Description", d.Description},
            {"Device_Sensors", d.Device_Sensors},
            {"Index_Device_Name", d.Name_Index()},
            {"Index_IP_Addr", d.IP_Index()},
            {"Device_Info", BytesValue(d.Device_Info_Bytes())}};
}

// Adds the values by name. The flag marks the first parameter of a statement and drops to false
// after one value; a caller that has already added a parameter passes false from the start.
void AddDeviceParams(const std::unique_ptr<TADOQuery>& q, const TDevice& d, int32_t deleted, bool first)
{
    for (const auto& [name, value] : DeviceValues(d, deleted)) {
        tarnDB::AddParam(q, name, value, first);
        first = false;
    }
}

// An update of a device row's columns, kept prepared on the connection: the page saves
// every panel of a batch and its state through it. The rows it changed.
int UpdateDeviceRow(TVeritabani& Database, const std::vector<std::pair<const char*, QVariant>>& Columns, int64_t Code)
{
    const TDBDialect dialect = Database.Dialect();
    // Held as a QVariant because the dialect picks a marker from the value, just as it does for
    // the columns.
    const QVariant code = qlonglong(Code);
    QString sql = QStringLiteral("UPDATE Devices SET ");
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        // Column names go into the text as they are, so they must be literals from the code;
        // values enter through markers alone. Status and Description, for example, give "Status =
        // m, Description = m WHERE Code = m", with m for a marker.
        sql += QLatin1String(Columns[i].first) + QStringLiteral(" = ") + dialect.Marker(Columns[i].second);
    }
    sql += QStringLiteral(" WHERE Code = ") + dialect.Marker(code);
    const std::shared_ptr<QSqlQuery> q = Database.Prepared(sql);
    // Binding is by position and must follow the order of the markers: two columns take positions
    // 0 and 1, and the code takes position 2.
    for (size_t i = 0; i < Columns.size(); ++i)
        q->bindValue(int(i), TDBDialect::BindValue(Columns[i].second));
    q->bindValue(int(Columns.size()), TDBDialect::BindValue(code));
    if (!q->exec())
        throw EDatabaseError(q->lastError().text());
    // Read before finish ends the result. Qt gives -1 when the count is unknown, which callers
    // testing for more than 0 treat as no row changed.
    const int rows = q->numRowsAffected();
    // The statement outlives this call on the connection, so its result is released here and the
    // next execution starts fresh.
    q->finish();
    return rows;
}

// Thrown inside a deletion's transaction to roll back the steps already run.
struct TStepFailed
{
};

} // namespace

// The list is emptied before Source is read, so Source must be another list: copying a list onto
// itself would leave it empty.
void TDeviceList::Assign(const TDeviceList& Source)
{
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        Add()->Assign(*Source[i]);
}

// Fills just the settings of the clipboard's own TDevice, readers included; its model, name and
// address are not taken over. The model test passes for every code at present, because
// Is_Panel_Device returns true.
void TCopyMan::Copy_Device_Info(const TDevice& ADevice)
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Device.Device_Info.Assign(ADevice.Device_Info);
}

// Nothing records whether a copy came first: a paste before the first copy writes the clipboard's
// initial settings into the device.
void TCopyMan::Paste_Device_Info(TDevice& ADevice) const
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        ADevice.Device_Info.Assign(Device.Device_Info);
}

void TCopyMan::Copy_Local_Sensors(const TDevice& ADevice)
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Local_Sensors.Assign(ADevice.Device_Info.Panel_Info.Local_Sensors);
}

void TCopyMan::Paste_Local_Sensors(TDevice& ADevice) const
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        ADevice.Device_Info.Panel_Info.Local_Sensors.Assign(Local_Sensors);
}

// ADevice serves for the model test alone; the settings come from AReader.
void TCopyMan::Copy_Reader(const TDevice& ADevice, const TPDeviceLib::TReader& AReader)
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Reader.Assign(AReader);
}

void TCopyMan::Paste_Reader(const TDevice& ADevice, TPDeviceLib::TReader& AReader) const
{
    if (!TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        return;
    // Number and name are taken before Assign overwrites the reader and are put back after it.
    // Save_Reader_Texts finds door and access-group rows by Reader_Num and writes the reader's
    // name into them, so a pasted number would send the texts to another reader's rows.
    const TPDeviceLib::TReaderPortNum number = AReader.Reader_Num;
    const QString name = AReader.Name();
    AReader.Assign(Reader);
    AReader.Reader_Num = number;
    AReader.Set_Reader_Name(name);
}

void TCopyMan::Copy_Reader_Sensors(const TDevice& ADevice, const TPDeviceLib::TReader::TReaderSensors& Sensors)
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Reader_Sensors.Assign(Sensors);
}

void TCopyMan::Paste_Reader_Sensors(const TDevice& ADevice, TPDeviceLib::TReader::TReaderSensors& Sensors) const
{
    if (TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Sensors.Assign(Reader_Sensors);
}

void TCopyMan::Copy_Relays(TDevice& ADevice, uint8_t Day)
{
    // The week list counts from 0, so day 1 is entry 0 and day 7 is entry 6. The range is tested
    // before the index is used; day 0 would otherwise give -1.
    if (Day >= 1 && Day <= 7 && TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        Relays.Assign(*ADevice.Device_Info.Panel_Info.Relays_Week_List[Day - 1]);
}

void TCopyMan::Cut_Relays(TDevice& ADevice, uint8_t Day)
{
    if (Day < 1 || Day > 7 || !TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        return;
    // The copy must come before the clearing, which empties the very object it is taken from.
    Copy_Relays(ADevice, Day);
    ADevice.Device_Info.Panel_Info.Relays_Week_List[Day - 1]->Clear_Relays();
}

void TCopyMan::Paste_Relays(TDevice& ADevice, uint8_t Day)
{
    if (Day >= 1 && Day <= 7 && TDeviceInfo::Is_Panel_Device(ADevice.Device_Model))
        ADevice.Device_Info.Panel_Info.Relays_Week_List[Day - 1]->Assign(Relays);
}

void TCopyMan::Grid_Key_Down(TTarnGrid& Grid, uint16_t& Key, TShiftState Shift)
{
    if (!(Shift & ssCtrl))
        return;
    if (Key == 'C') {
        Copy_Text(Grid.ActiveCellValue());
    } else if (Key == 'V') {
        Grid.SetActiveCellValue(Paste_Text());
        // With 5 rows, numbered 0 to 4, row 2 moves to 3 and row 4 wraps to 1; row 0 is not a
        // target. Repeated Ctrl+V thus fills a column downwards with the same text.
        const int row = Grid.Row() >= Grid.RowCount() - 1 ? 1 : Grid.Row() + 1;
        Grid.SetColRow(Grid.Col(), row);
    }
}

TDevicesMan::TDevicesMan(TVeritabani* Database) : FDatabase(Database) {}

// Searches the own Devices, not a list handed to Load_Devices. The result points to the listed
// object itself, so it must not be kept across a reload, which clears the list. Unsaved devices
// share code 0, and a search for 0 returns the first of them.
TDevice* TDevicesMan::Find_Device(int64_t Code) const
{
    for (int i = 0; i < Devices.Count(); ++i)
        if (Devices[i]->Code == Code)
            return Devices[i];
    return nullptr;
}

void TDevicesMan::Load_Devices(TDeviceList* List, int Deleted)
{
    TDeviceList& list = List ? *List : Devices;
    // Cleared before the query runs, so if the query throws, the list stays empty and pointers
    // taken from it earlier are no longer usable.
    list.Clear();
    auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT * FROM Devices WHERE Deleted = :Deleted ORDER BY Index_IP_Addr, Index_Device_Name");
    tarnDB::AddParam(q, "Deleted", Deleted, true);
    q->Open();
    while (!q->Eof()) {
        TDevice* d = list.Add();
        d->Id = q->FieldByName("Id").AsLargeInt();
        d->Code = q->FieldByName("Code").AsLargeInt();
        d->Deleted = q->FieldByName("Deleted").AsInteger();
        d->Device_Name = tarnStr::Trim(q->FieldByName("Device_Name").AsString());
        d->IP_Addr = tarnStr::Trim(q->FieldByName("IP_Addr").AsString());
        d->Port = q->FieldByName("Port").AsInteger();
        d->Device_Num = q->FieldByName("Device_Num").AsInteger();
        d->Device_Id = q->FieldByName("Device_Id").AsLargeInt();
        // The model has to be read before Device_Info below, because From_Bytes takes it to
        // interpret the stored bytes.
        d->Device_Model = uint8_t(q->FieldByName("Device_Model").AsInteger());
        d->Device_Version = tarnStr::Trim(q->FieldByName("Device_Version").AsString());
        d->Device_Serial_No = tarnStr::Trim(q->FieldByName("Device_Serial_No").AsString());
        // The counts come from their own columns and are not derived from the model, so a row
        // keeps the counts it was stored with. The Last_ fields start equal to them.
        d->FReader_Count = uint8_t(q->FieldByName("Reader_Count").AsInteger());
        d->FRelay_Count = q->FieldByName("Relay_Count").AsInteger();
        d->Last_Reader_Count = d->FReader_Count;
        d->Last_Relay_Count = d->FRelay_Count;
        d->Log_Rollback_Count = q->FieldByName("Log_Rollback_Count").AsLargeInt();
        d->Commands = TDevice::Commands_Of_Int(q->FieldByName("Commands").AsLargeInt());
        d->Status = uint8_t(q->FieldByName("Status").AsInteger());
        d->Description = tarnStr::Trim(q->FieldByName("Description").AsString());
        d->Device_Sensors = q->FieldByName("Device_Sensors").AsInteger();
        d->Device_Info.From_Bytes(d->Device_Model, q->FieldByName("Device_Info").AsBytes());
        q->Next();
    }
    tarnDB::DestroyDataSet(q);
}

bool TDevicesMan::Save_Device(TDevice& Device, const TDeviceDoors* Groups)
{
    // Done before DeviceValues turns the settings into bytes, and outside the transaction: without
    // Groups a worker may have to wait for the main thread, and no transaction is open during that
    // wait.
    if (Groups)
        Set_Reader_Work_Groups(Device, *Groups);
    else
        Set_Reader_Work_Groups(Device);
    bool result = false;
    // The new code and id are kept in locals, so a rollback or an exception leaves an unsaved
    // device with the code it had and a later attempt inserts again.
    int64_t code = Device.Code;
    int64_t id = Device.Id;
    FDatabase->InTransaction([&] {
        if (Device.Code > 0) {
            // An update keeps the device's own Deleted value, while the insert below writes 0
            // whatever the field holds.
            result = UpdateDeviceRow(*FDatabase, DeviceValues(Device, Device.Deleted), code) > 0;
        } else {
            auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
            code = FDatabase->NewCode("Devices", false, "Code");
            q->SQL.Add("INSERT INTO Devices");
            q->SQL.Add("(Code, Deleted, Device_Name, IP_Addr, Port, Device_Num, Device_Id, Device_Model, "
                       "Device_Version, Device_Serial_No, Reader_Count, Relay_Count,");
            q->SQL.Add("Log_Rollback_Count, Status, Description, Device_Sensors, Index_Device_Name, "
                       "Index_IP_Addr, Device_Info)");
            q->SQL.Add("VALUES(:Code, :Deleted, :Device_Name, :IP_Addr, :Port, :Device_Num, :Device_Id, "
                       ":Device_Model, :Device_Version, :Device_Serial_No, :Reader_Count, :Relay_Count,");
            q->SQL.Add(":Log_Rollback_Count, :Status, :Description, :Device_Sensors, :Index_Device_Name, "
                       ":Index_IP_Addr, :Device_Info)");
            // Code is the first parameter, which is why AddDeviceParams is told that its values
            // are not.
            tarnDB::AddParam(q, "Code", qlonglong(code), true);
            AddDeviceParams(q, Device, 0, false);
            result = q->ExecSQL() > 0;
            if (result)
                id = FDatabase->IdOfCode("Devices", code);
            tarnDB::DestroyDataSet(q);
        }
        // Inside the same transaction, so a failure here undoes the device row too. The local code
        // is passed because Device.Code of a new device is not set yet.
        if (result)
            Save_Reader_Texts(Device, code);
    });
    // The record changes only once everything has held.
    if (result) {
        Device.Code = code;
        Device.Id = id;
        Device.Changed = false;
    }
    return result;
}

namespace {

// The panel settings stored in a device's row; false when there is no row.
bool storedDeviceInfo(TVeritabani& Database, int64_t Code, uint8_t& Model, TDeviceInfo& Info)
{
    // Model and Info stay untouched when there is no row, so callers must test the result before
    // using them.
    auto q = Database.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("SELECT Device_Model, Device_Info FROM Devices WHERE Code = :Code;");
    tarnDB::AddParam(q, "Code", qlonglong(Code), true);
    q->Open();
    const bool found = !q->Eof();
    if (found) {
        Model = uint8_t(q->FieldByName("Device_Model").AsInteger());
        Info.From_Bytes(Model, q->FieldByName("Device_Info").AsBytes());
    }
    tarnDB::DestroyDataSet(q);
    return found;
}

bool readerNumber(int32_t Reader_Num, const TPDeviceLib::TReaders& Readers)
{
    // Reader numbers count from 1; 0 and anything above the count are refused before a number is
    // used for a lookup.
    return Reader_Num >= 1 && Reader_Num <= Readers.Count();
}

} // namespace

// Works on the settings read from the row, not on those of the listed device, so edits in the
// listed device that are not saved yet do not reach the table through a rename.
bool TDevicesMan::Rename_Reader(int64_t Device_Code, int32_t Reader_Num, const QString& Name)
{
    if (Device_Code <= 0)
        return false;
    bool found = false;
    FDatabase->InTransaction([&] {
        uint8_t model = 0;
        TDeviceInfo info;
        if (!storedDeviceInfo(*FDatabase, Device_Code, model, info) || !readerNumber(Reader_Num, info.Panel_Info.Readers))
            return;
        // Set before the names are compared, so renaming a reader to the name it already has
        // reports success without a write.
        found = true;
        TPDeviceLib::TReader& reader = *info.Panel_Info.Readers.Reader(Reader_Num);
        const QString before = reader.Name();
        reader.Set_Reader_Name(Name);
        // Compares what the reader holds after the call instead of the text passed in, so the test
        // still holds if the setter stores the text in another form.
        if (reader.Name() == before)
            return;
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("UPDATE Devices SET");
        q->SQL.Add("Device_Info = :Device_Info");
        q->SQL.Add("WHERE Code = :Code;");
        tarnDB::AddParam(q, "Device_Info", BytesValue(info.To_Bytes(model)), true);
        tarnDB::AddParam(q, "Code", qlonglong(Device_Code), false);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    });
    if (!found)
        return false;
    // Reached only after the transaction has ended without an exception. The device need not be
    // listed, and the listed copy may differ from the stored one, so the reader number is tested
    // again.
    if (TDevice* d = Find_Device(Device_Code); d && readerNumber(Reader_Num, d->Device_Info.Panel_Info.Readers))
        d->Device_Info.Panel_Info.Readers.Reader(Reader_Num)->Set_Reader_Name(Name);
    return true;
}

void TDevicesMan::Load_Reader_Names(TDevice& Device)
{
    if (Device.Code <= 0)
        return;
    uint8_t model = 0;
    TDeviceInfo stored;
    if (!storedDeviceInfo(*FDatabase, Device.Code, model, stored))
        return;
    TPDeviceLib::TReaders& readers = Device.Device_Info.Panel_Info.Readers;
    const TPDeviceLib::TReaders& names = stored.Panel_Info.Readers;
    // Runs to the shorter of the two reader lists. Names alone are taken over; the other settings
    // in Device stay, and without a stored row nothing changes.
    for (int n = 1; n <= readers.Count() && n <= names.Count(); ++n)
        readers.Reader(n)->Set_Reader_Name(names.Reader(n)->Name());
}

void TDevicesMan::Save_Reader_Texts(const TDevice& Device, int64_t Code)
{
    // Only readers that have rows get their statements: most of the sixteen have none,
    // and a statement per reader and table was most of a device's save.
    // Kept prepared on the connection: a batch of the devices page asks once per panel.
    const QVariant code = qlonglong(Code);
    const QString marker = FDatabase->Dialect().Marker(code);
    // Returns the reader numbers that occur for this device in one table. Table becomes part of
    // the statement text, so it must be a literal as in the two calls below.
    const auto readersWithRows = [&](const QString& Table) {
        std::vector<int64_t> nums;
        const std::shared_ptr<QSqlQuery> q =
            FDatabase->Prepared("SELECT DISTINCT Reader_Num FROM " + Table + " WHERE Code_Devices = " + marker);
        q->bindValue(0, TDBDialect::BindValue(code));
        if (!q->exec())
            throw EDatabaseError(q->lastError().text());
        while (q->next())
            nums.push_back(q->value(0).toLongLong());
        // Ends the read once the rows are collected, so the kept statement holds no open result
        // while the updates run.
        q->finish();
        return nums;
    };
    const auto has = [](const std::vector<int64_t>& Nums, int64_t Num) {
        return std::find(Nums.begin(), Nums.end(), Num) != Nums.end();
    };
    // One query per table decides which updates are needed. A panel with doors on readers 1 and 2
    // and an access group on reader 1 takes two queries and three updates, where updating blindly
    // would take 32.
    const std::vector<int64_t> doorReaders = readersWithRows("Doors");
    const std::vector<int64_t> groupReaders = readersWithRows("Access_Groups");
    auto doors = FDatabase->CreateQuery(ctOpenForwardOnly);
    doors->SQL.Add("UPDATE Doors SET");
    doors->SQL.Add("Device_IP = :Device_IP,");
    doors->SQL.Add("Device_Name = :Device_Name,");
    doors->SQL.Add("Reader_Name = :Reader_Name,");
    doors->SQL.Add("Display_Name = :Display_Name,");
    doors->SQL.Add("Relay_Count = :Relay_Count,");
    doors->SQL.Add("Index_Display_Name = :Index_Display_Name");
    doors->SQL.Add("WHERE (Code_Devices = :Code_Devices AND Reader_Num = :Reader_Num);");
    auto groups = FDatabase->CreateQuery(ctOpenForwardOnly);
    groups->SQL.Add("UPDATE Access_Groups SET");
    groups->SQL.Add("Relay_Count = :Relay_Count,");
    groups->SQL.Add("Display_Name = :Display_Name,");
    groups->SQL.Add("Door_Name = :Door_Name");
    groups->SQL.Add("WHERE (Code_Devices = :Code_Devices AND Reader_Num = :Reader_Num);");
    // All 16 readers, whatever the device's reader count.
    const TPDeviceLib::TReaders& readers = Device.Device_Info.Panel_Info.Readers;
    for (int i = 0; i < readers.Count(); ++i) {
        const TPDeviceLib::TReader& r = *readers[i];
        // Rows are matched by the number the reader carries, not by its place in the list.
        if (has(doorReaders, r.Reader_Num)) {
            // The same query object runs once per matching reader, so the first parameter is
            // flagged again to begin a new set.
            tarnDB::AddParam(doors, "Device_IP", Device.IP_Addr, true);
            tarnDB::AddParam(doors, "Device_Name", Device.Device_Name, false);
            tarnDB::AddParam(doors, "Reader_Name", r.Name(), false);
            // The reader's name also becomes the door's display name, and the index text is
            // rebuilt from the same name so that the two stay in step.
            tarnDB::AddParam(doors, "Display_Name", r.Name(), false);
            tarnDB::AddParam(doors, "Relay_Count", Device.Relay_Count(), false);
            tarnDB::AddParam(doors, "Index_Display_Name", TMainClass::Tools::Index_Text(r.Name(), 30, false, ' '),
                             false);
            tarnDB::AddParam(doors, "Code_Devices", qlonglong(Code), false);
            tarnDB::AddParam(doors, "Reader_Num", r.Reader_Num, false);
            doors->ExecSQL();
        }
        // Tested apart from the doors, because a reader can have rows in one table and none in the
        // other.
        if (has(groupReaders, r.Reader_Num)) {
            tarnDB::AddParam(groups, "Relay_Count", Device.Relay_Count(), true);
            tarnDB::AddParam(groups, "Display_Name", r.Name(), false);
            tarnDB::AddParam(groups, "Door_Name", r.Name(), false);
            tarnDB::AddParam(groups, "Code_Devices", qlonglong(Code), false);
            tarnDB::AddParam(groups, "Reader_Num", r.Reader_Num, false);
            groups->ExecSQL();
        }
    }
    tarnDB::DestroyDataSet(doors);
    tarnDB::DestroyDataSet(groups);
}

// Works on the tables alone: the object in Devices stays listed until the caller removes it or
// reloads. A database error on the device row reaches the caller as an exception, while one in a
// later step gives false.
bool TDevicesMan::Delete_Device(int64_t Code)
{
    if (Code <= 0)
        return false;
    // Runs one step; all but the device row's turn a database error into a failed deletion.
    using TParams = std::vector<std::pair<QString, QVariant>>;
    const auto step = [&](const QStringList& Lines, const TParams& Params, bool Device_Row) {
        auto q = FDatabase->CreateQuery(ctOpenForwardOnly);
        for (const QString& l : Lines)
            q->SQL.Add(l);
        for (size_t i = 0; i < Params.size(); ++i)
            tarnDB::AddParam(q, Params[i].first, Params[i].second, i == 0);
        int rows = 0;
        try {
            rows = q->ExecSQL();
        } catch (...) {
            if (Device_Row)
                throw;
            // Replaces the database's own error, whose text is lost here; the caller learns just
            // that the deletion failed.
            throw TStepFailed();
        }
        tarnDB::DestroyDataSet(q);
        // A missing device row ends the deletion. In the other steps no rows is normal, since a
        // panel may have no logs, doors or access groups.
        if (rows < 1 && Device_Row)
            throw TStepFailed();
    };
    const TParams byDevice{{"Code_Devices", qlonglong(Code)}};
    // The catch stands outside InTransaction, so the exception passes through it and rolls the
    // steps back before it becomes false.
    try {
        FDatabase->InTransaction([&] {
            // The device row first: the log writer stores a passage only for a device row it
            // finds, so once this row is taken no batch can add passages that the next step
            // would miss.
            step({"DELETE FROM Devices", "WHERE Code = :Code;"}, {{"Code", qlonglong(Code)}}, true);
            step({"DELETE FROM Logs", "WHERE Code_Devices = :Code_Devices;"}, byDevice, false);
            // Access groups and doors survive the deletion: their link to the panel is zeroed and
            // they can be bound to another one. Logs are removed outright.
            step({"UPDATE Access_Groups SET", "Code_Devices = 0, Reader_Num = 0, Relay_Count = 0",
                  "WHERE Code_Devices = :Code_Devices;"},
                 byDevice, false);
            step({"UPDATE Doors SET", "Code_Devices = 0,", "Device_IP = :Device_IP,", "Device_Name = :Device_Name,",
                  "Reader_Name = :Reader_Name,", "Reader_Num = 0,", "Relay_Count = 0",
                  "WHERE Code_Devices = :Code_Devices;"},
                 // empty texts, not NULL (a null QString binds as NULL)
                 {{"Device_IP", QStringLiteral("")}, {"Device_Name", QStringLiteral("")},
                  {"Reader_Name", QStringLiteral("")},
                  {"Code_Devices", qlonglong(Code)}},
                 false);
        });
    } catch (const TStepFailed&) {
        return false;
    }
    return true;
}

int64_t TDevicesMan::Log_Count(int64_t Code)
{
    return TModelSQL::Count(*FDatabase, {"SELECT COUNT(*) AS Rec_Count FROM Logs", "WHERE Code_Devices = :Code_Devices"},
                            {{"Code_Devices", qlonglong(Code)}});
}

void TDevicesMan::Set_Reader_Work_Groups(TDevice& Device)
{
    // An unsaved device searches for code 1, which no stored device has.
    const int64_t code = Device.Code == 0 ? 1 : Device.Code;
    // Stays empty when no door tree is plugged in, and the call at the end then clears the work
    // groups of all readers.
    TDeviceDoors groups;
    if (Get_Device_Doors) {
        // The door tree belongs to the main thread: a worker gets copies made there.
        if (TMainThread::IsCurrent())
            groups = Get_Device_Doors(code);
        else
            TMainThread::Synchronize([&] { groups = Get_Device_Doors(code); });
    }
    Set_Reader_Work_Groups(Device, groups);
}

void TDevicesMan::Set_Reader_Work_Groups(TDevice& Device, const TDeviceDoors& Groups)
{
    TPDeviceLib::TReaders& readers = Device.Device_Info.Panel_Info.Readers;
    // Cleared first, so a reader whose door has left its group does not keep the old ids.
    for (int i = 0; i < readers.Count(); ++i)
        readers[i]->Work_Group.Clear();
    for (const TReaderDoorGroup& g : Groups)
        for (const TReaderDoor& door : g.Doors) {
            // A reader number outside the panel's 16 names no reader.
            if (door.Reader_Num < 1 || door.Reader_Num > readers.Count())
                continue;
            // A group 7 with a door on reader 3 linked to group 12 gives entry 2 of the list
            // Group_Id 7 and Parent_Group_Id 12. If two doors name the same reader, the later one
            // wins.
            TPDeviceLib::TReader::TReaderWorkGroup& w = readers[door.Reader_Num - 1]->Work_Group;
            w.Group_Id = g.Door_Group_Id;
            w.Parent_Group_Id = door.Linked_Door_Group_Id;
        }
}

// Writes just the given columns and leaves Changed alone, so other edits in the device remain
// marked as unsaved.
bool TDevicesMan::Save_Columns(const TDevice& Device, const std::vector<std::pair<const char*, QVariant>>& Columns)
{
    if (Device.Code <= 0)
        return false;
    return UpdateDeviceRow(*FDatabase, Columns, Device.Code) > 0;
}

bool TDevicesMan::Save_Status(const TDevice& Device)
{
    // The same columns in the same order give the same statement text on each call, which lets the
    // prepared statement be used again.
    return Save_Columns(Device, {{"Status", int(Device.Status)}, {"Description", Device.Description}});
}

bool TDevicesMan::Save_Log_Rollback_Count(const TDevice& Device)
{
    return Save_Columns(Device, {{"Log_Rollback_Count", qlonglong(Device.Log_Rollback_Count)}});
}

bool TDevicesMan::Save_Device_Sensors(const TDevice& Device)
{
    return Save_Columns(Device, {{"Device_Sensors", Device.Device_Sensors}});
}

void TDevicesMan::Fill_Control(QObject* Control, TDeviceList* List)
{
    const TDeviceList& list = List ? *List : Devices;
    // The control's real class decides the layout; a null Control fails both casts and nothing
    // happens.
    if (auto* grid = dynamic_cast<TTarnGrid*>(Control)) {
        grid->BeginUpdate(true);
        grid->Clear(false, 0);
        grid->SetRowCount(2);
        // A grid with more than 3 columns gets columns 1 to 9 filled, so it should have 10; a
        // smaller one gets the name and the address.
        const bool wide = grid->ColCount() > 3;
        for (int i = 0; i < list.Count(); ++i) {
            TDevice* d = list[i];
            // The row carries a bare pointer to the device, so the control has to be filled again
            // after the list is cleared or reloaded.
            const int row = grid->AddRow(d, true);
            grid->SetCells(1, row, d->Device_Name);
            grid->SetCells(2, row, d->IP_Addr);
            if (!wide)
                continue;
            grid->SetCells(3, row, QString::number(d->Port));
            grid->SetCells(4, row, TDevice::Model_Name(d->Device_Model));
            grid->SetCells(5, row, TDevice::Reader_Count_Text(d->FReader_Count));
            grid->SetCells(6, row, QString::number(d->FRelay_Count));
            grid->SetCells(7, row, d->Device_Version);
            grid->SetCells(8, row, QString::number(d->Log_Rollback_Count));
            grid->SetCells(9, row, d->Description);
        }
        grid->EndUpdate(true);
    } else if (auto* view = dynamic_cast<TWexoListView*>(Control)) {
        // Repainting is held off while the items are built and must be switched on again at the
        // end, or the view would stay frozen.
        view->setUpdatesEnabled(false);
        view->Clear();
        for (int i = 0; i < list.Count(); ++i) {
            TDevice* d = list[i];
            TListItem* item = view->Add();
            item->Data = d;
            // A tick stands for Skip, so a checked item is a device marked to be skipped.
            item->SetChecked(d->Skip);
            // The last two texts start empty, which gives each item five sub-items from the
            // beginning.
            item->SubItems = {d->IP_Addr, d->Device_Name, TDevice::Model_Name(d->Device_Model), QString(), QString()};
        }
        view->setUpdatesEnabled(true);
    }
}
