#pragma once

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

// A prepared statement of the plain-SQLite side of a comparison, kept and reused like the
// program's own; a statement that does not prepare ends the benchmark.
class Plain {
public:
    Plain(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Plain() { sqlite3_finalize(stmt); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    sqlite3_stmt* operator*() const { return stmt; }
    bool row() { return sqlite3_step(stmt) == SQLITE_ROW; }
    void done()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

private:
    sqlite3_stmt* stmt = nullptr;
};
