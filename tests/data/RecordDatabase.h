#pragma once

#include "data/KesraDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// A database with every record type, opened in a fresh data folder for one test.
class RecordDatabase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(reopen()); }

    bool reopen()
    {
        db.close();
        db.rootPath = folder.str();
        return db.open("Orvalis");
    }

    sqlite3* handle() const { return db.handle(); }

    TempFolder folder;
    KesraDatabase db;
};

// One statement on the raw connection, for looking at what the layer stored.
class Sql {
public:
    Sql(sqlite3* db, const std::string& text) { sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr); }
    ~Sql() { sqlite3_finalize(stmt); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    bool row() { return sqlite3_step(stmt) == SQLITE_ROW; }
    std::string text(int column) const
    {
        auto value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return value ? value : "";
    }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt, column); }

    sqlite3_stmt* stmt = nullptr;
};
