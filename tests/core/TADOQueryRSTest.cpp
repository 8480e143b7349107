/*
 * Checks how query results are walked and how field values convert, first on bare values without a
 * database, then on rows read through the fixture's connection. Values go in through AddParam and
 * come back by two routes, FieldByName and RS(), which differ on unknown names and on Null dates.
 * FieldByName returns a reference to one shared object per query, so a value must be read before
 * the next lookup replaces it.
 */
#include "core/Exception.h"
#include "core/TADOQueryRS.h"
#include "core/tarnDB.h"
#include "tests/support/DbFixture.h"

TEST(TADORecordsetField, ConversionsOfTextsNumbersAndNull)
{
    struct Case
    {
        // Integer and Large differ where the value needs more than 32 bits: 1 << 40 reads as 0
        // through AsInteger but whole through AsLargeInt.
        QVariant Value;
        int32_t Integer;
        int64_t Large;
        QString Text;
    } cases[] = {
        {QVariant("12"), 12, 12, "12"},
        {QVariant("x"), 0, 0, "x"},
        {QVariant(), 0, 0, ""},
        {QVariant(qlonglong(1) << 40), 0, qlonglong(1) << 40, "1099511627776"},
        {QVariant(-7), -7, -7, "-7"},
    };
    for (const Case& c : cases) {
        const TField f(c.Value);
        EXPECT_EQ(f.AsInteger(), c.Integer) << c.Value.toString().toStdString();
        EXPECT_EQ(f.AsLargeInt(), c.Large);
        EXPECT_EQ(f.AsString(), c.Text);
    }
    EXPECT_EQ(TField(QVariant()).AsDateTime(), 0);
    EXPECT_THROW(TField(QVariant("not a date")).AsDateTime(), EConvertError);
    // Dates count days from 1899-12-30 with the time as a fraction, so noon on 1 January 2000 is
    // 36526 + 0.5.
    EXPECT_EQ(TField(QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0)))).AsDateTime(), 36526.5);
}

class RecordsetTest : public DbFixture
{
};

TEST_P(RecordsetTest, WalksRowsAndReadsByName)
{
    TVeritabani& db = DB();
    auto ins = db.CreateQuery("INSERT INTO Cars (Code, Plaka_No, Kapasite, Resim) VALUES (:C, :P, :K, :R)", false,
                              ctOpenForwardOnly);
    // The length is given because the first byte is zero; without it the array would be built
    // empty.
    const QByteArray picture("\x00\x01\xFF\x00jpeg", 8);
    for (int i = 1; i <= 3; ++i) {
        // The true flag drops the previous row's parameters; the three calls after it add to the
        // new list.
        tarnDB::AddParam(ins, "C", i, true);
        tarnDB::AddParam(ins, "P", QString("34 ABC %1").arg(i), false);
        tarnDB::AddParam(ins, "K", i == 2 ? QVariant() : QVariant(i * 10), false);
        tarnDB::AddParam(ins, "R", picture, false);
        ins->ExecSQL();
    }
    for (TCursorType cursor : {ctOpenForwardOnly, ctKeyset}) {
        auto q = db.CreateQueryRS("SELECT * FROM Cars ORDER BY Code", true, cursor);
        EXPECT_TRUE(q->Bof());
        // the same object every time, holding the last value read
        TADORecordsetField& a = q->FieldByName("Plaka_No");
        TADORecordsetField& b = q->FieldByName("Code");
        EXPECT_EQ(&a, &b);
        // Looking up Code moved the shared object on, so a now yields the code "1" and not the
        // plate.
        EXPECT_EQ(a.AsString(), "1");
        std::vector<int32_t> capacities;
        while (!q->Eof()) {
            capacities.push_back(q->RS().AsInteger("Kapasite"));
            EXPECT_EQ(q->RS().AsString("Plaka_No"), QString("34 ABC %1").arg(q->RS().AsLargeInt("Code")));
            const TBytes bytes = q->FieldByName("Resim").AsBytes();
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), picture);
            q->Next();
        }
        // Row 2 was inserted with a Null capacity, which AsInteger reads as 0.
        EXPECT_EQ(capacities, (std::vector<int32_t>{10, 0, 30}));
        EXPECT_FALSE(q->Bof());
        q->Next(); // past the end: nothing happens
        EXPECT_TRUE(q->Eof());
        q->First();
        EXPECT_TRUE(q->Bof());
        EXPECT_EQ(q->FieldByName("Code").AsInteger(), 1);
        if (cursor == ctKeyset) {
            EXPECT_EQ(q->RecordCount(), 3);
        }
        EXPECT_EQ(q->RS().AsString("No_Such_Field"), "");
        EXPECT_THROW(q->FieldByName("No_Such_Field"), EDatabaseError);
        // by position, looked up once whatever the letter case
        const int plate = q->FieldNo("PLAKA_NO");
        EXPECT_EQ(q->Fields(plate).AsString(), "34 ABC 1");
        EXPECT_EQ(&q->Fields(plate), &a);
        EXPECT_THROW(q->FieldNo("No_Such_Field"), EDatabaseError);
        EXPECT_THROW(q->RS().AsDateTime("Marka_Model"), EConvertError); // Null
        EXPECT_EQ(q->FieldByName("Marka_Model").AsDateTime(), 0);
    }
}

TEST_P(RecordsetTest, EmptyResultIsBothBofAndEof)
{
    auto q = DB().CreateQueryRS("SELECT * FROM Logs", true, ctOpenForwardOnly);
    EXPECT_TRUE(q->Bof());
    EXPECT_TRUE(q->Eof());
    q->First();
    q->RS().Next();
    EXPECT_TRUE(q->Eof());
    std::unique_ptr<TADOQueryRS> none;
    // A pointer that is already empty is accepted; one that holds a query is null afterwards.
    tarnDB::DestroyDataSet(none);
    EXPECT_EQ(none, nullptr);
    tarnDB::DestroyDataSet(q);
    EXPECT_EQ(q, nullptr);
}

TEST_P(RecordsetTest, AddParamWithTheFlagStartsOver)
{
    auto q = DB().CreateQuery(ctOpenForwardOnly);
    tarnDB::AddParam(q, " A ", 1, false);
    tarnDB::AddParam(q, "B", 2, false);
    tarnDB::AddParam(q, "C", 3, true);
    ASSERT_EQ(q->Parameters.size(), 1u);
    EXPECT_EQ(q->Parameters[0].Name, "C");
    q->SQL.Add("SELECT :C AS V");
    q->Open();
    EXPECT_EQ(q->FieldByName("V").AsInteger(), 3);
    EXPECT_TRUE(tarnDB::ExistsTable(DB(), "db_info"));
    // A name one letter short must not match, so the lookup has to compare the whole table name.
    EXPECT_FALSE(tarnDB::ExistsTable(DB(), "db_inf"));
}

PORTAVO_DB_TEST_SUITE(RecordsetTest);
