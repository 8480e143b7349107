#pragma once
// Runs database tests on both engines (see DbTestDatabase). Without the PostgreSQL
// server variables the PostgreSQL variant fails, unless PORTAVO_TEST_PG_SKIP=1.
//
//   class MyTest : public DbFixture {};
//   TEST_P(MyTest, Works) { auto q = DB().CreateQuery(...); }
//   PORTAVO_DB_TEST_SUITE(MyTest);

#include "tests/support/DbTestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

class DbFixture : public ::testing::TestWithParam<TDBDialect::TEngine>
{
protected:
    void SetUp() override
    {
        Test = std::make_unique<DbTestDatabase>(GetParam());
        if (!Test->Ready()) {
            if (Test->Skip())
                GTEST_SKIP() << Test->Problem();
            FAIL() << Test->Problem();
        }
    }

    void TearDown() override
    {
        FDb.reset();
        Test.reset();
    }

    bool IsPostgres() const { return GetParam() == TDBDialect::dePostgreSQL; }

    // The database object of the test, connected on first use.
    TVeritabani& DB()
    {
        if (!FDb) {
            FDb = std::make_unique<TVeritabani>(Test->Info);
            EXPECT_TRUE(FDb->Connected()) << "the test database did not open";
        }
        return *FDb;
    }

    void CloseDB() { FDb.reset(); }

    std::unique_ptr<DbTestDatabase> Test;

private:
    std::unique_ptr<TVeritabani> FDb;
};

inline std::string DbEngineName(const ::testing::TestParamInfo<TDBDialect::TEngine>& info)
{
    return info.param == TDBDialect::deSQLite ? "SQLite" : "PostgreSQL";
}

#define PORTAVO_DB_TEST_SUITE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                            \
                             ::testing::Values(TDBDialect::deSQLite, TDBDialect::dePostgreSQL), DbEngineName)
