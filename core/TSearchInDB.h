#pragma once
// The model container's search holder: one query, released with the holder.

#include "core/TADOQuery.h"
#include "core/tarnDB.h"

#include <memory>

class TSearchInDB
{
public:
    TSearchInDB() = default;
    ~TSearchInDB() { tarnDB::DestroyDataSet(Query); }
    TSearchInDB(const TSearchInDB&) = delete;
    TSearchInDB& operator=(const TSearchInDB&) = delete;

    std::unique_ptr<TADOQuery> Query;
};
