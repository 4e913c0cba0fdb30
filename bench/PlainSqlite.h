#pragma once

#include "data/KesraDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

// Plain SQLite beside the program, on the same file and connection (mainDatabase).

inline sqlite3_stmt* prepared(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(mainDatabase.handle(), sql.c_str(), -1, &statement, nullptr);
    return statement;
}

// Steps through every row, reading each column as text as a window would, and resets the
// statement for the next run. Returns the rows read.
inline int readRows(sqlite3_stmt* statement)
{
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(statement); ++col)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, col));
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}
