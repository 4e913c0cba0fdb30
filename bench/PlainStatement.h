#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <vector>

// A prepared statement of a benchmark's plain SQLite side, kept and reused as the program keeps its
// own; a statement that does not prepare ends the benchmark.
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
    // A text column of the current row.
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
            sqlite3_column_bytes(stmt, column));
    }
    // Steps through every row, copying each column's text as a window filling its grid would, then
    // resets the statement keeping its bindings for the next run; the rows read.
    int readAll()
    {
        int rows = 0;
        while (row()) {
            kept.resize(size_t(sqlite3_column_count(stmt)));
            for (int c = 0; c < int(kept.size()); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                kept[c].assign(text ? text : "", size_t(sqlite3_column_bytes(stmt, c)));
            }
            ++rows;
        }
        sqlite3_reset(stmt);
        return rows;
    }

private:
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> kept;
};
