#include "data/DatabaseCheck.h"

#include "data/Big5.h"
#include "data/dbTableStatements.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace {

std::string fileUri(const std::string& path, const char* parameters)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += hex[(c >> 4) & 0xF];
            uri += hex[c & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?" + parameters;
}

sqlite3* openReader(const std::string& uri, int flags, const char* setup)
{
    sqlite3* db = nullptr;
    // A file from outside: its schema may run no code of its own, and nothing writes through it.
    const bool opened
        = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
        && registerBig5Collation(db) == SQLITE_OK
        && sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!opened) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

std::string textOf(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The rows of a statement that is not kept; false when it fails.
template <class Visit> int forEachRow(sqlite3* db, const std::string& sql, Visit visit)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            visit(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

DatabaseHealth healthOf(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? DatabaseHealth::Damaged
                                                                 : DatabaseHealth::NotChecked;
}

uint64_t mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
}

uint64_t hashBytes(uint64_t hash, const unsigned char* bytes, size_t size)
{
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        hash = mix(hash ^ word);
    }
    uint64_t rest = 0;
    if (size > at)
        std::memcpy(&rest, bytes + at, size - at);
    return mix(hash ^ rest ^ (uint64_t(size) << 56));
}

// A hash of one value. Equal values hash alike whatever their storage: a whole number read as a
// real (a REAL column stores it as an integer) counts as that integer.
uint64_t valueHash(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return mix(uint64_t(sqlite3_column_int64(stmt, column)) ^ 0x1);
    case SQLITE_FLOAT: {
        const double real = sqlite3_column_double(stmt, column);
        if (real >= -9.2e18 && real <= 9.2e18 && std::trunc(real) == real)
            return mix(uint64_t(int64_t(real)) ^ 0x1);
        uint64_t bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        return mix(bits ^ 0x2);
    }
    case SQLITE_TEXT:
        return hashBytes(0x3, sqlite3_column_text(stmt, column), size_t(sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return hashBytes(0x4, static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column)),
            size_t(sqlite3_column_bytes(stmt, column)));
    default:
        return 0x5;
    }
}

// The digest of an entry from the hashes of its values, in their order.
uint64_t entryDigest(const std::vector<uint64_t>& hashes, const std::vector<int>& columns)
{
    uint64_t digest = 0;
    for (int column : columns)
        digest = mix(digest ^ hashes[size_t(column)]);
    return digest;
}

// The entries an index holds, summed up: their number and the sum of their digests, in which the
// order of the rows does not count.
struct Entries {
    int64_t count = 0;
    uint64_t digestSum = 0;
    bool operator==(const Entries&) const = default;
};

// An index on columns of a table, by the names of every column its entries hold: its key and then
// what finds the row ("rowid", or the key of a table without rowid).
struct IndexDefinition {
    std::string name;
    std::vector<std::string> columns;
};

// The indexes of a table whose entries can be compared with its rows; an index on expressions or on
// part of a table is left to the quick check (the program makes none).
int comparableIndexes(
    sqlite3* db, const std::string& table, bool withoutRowid, std::vector<IndexDefinition>& indexes)
{
    std::vector<IndexDefinition> found;
    int rc = forEachRow(db,
        "SELECT name FROM pragma_index_list(" + dbQuoted(table) + ") WHERE partial=0"
            + (withoutRowid ? " AND origin<>'pk'" : ""),
        [&](sqlite3_stmt* stmt) {
            found.push_back({ textOf(stmt, 0), {} });
        });
    for (IndexDefinition& index : found) {
        bool onColumns = true;
        if (rc == SQLITE_OK)
            rc = forEachRow(db, "SELECT cid, name FROM pragma_index_xinfo(" + dbQuoted(index.name) + ")",
                [&](sqlite3_stmt* stmt) {
                    const int column = sqlite3_column_int(stmt, 0);
                    onColumns = onColumns && column != -2;
                    index.columns.push_back(column == -1 ? "rowid" : dbQuoted(textOf(stmt, 1)));
                });
        if (onColumns && !index.columns.empty())
            indexes.push_back(std::move(index));
    }
    return rc;
}

std::string columnList(const std::vector<std::string>& columns)
{
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + column;
    return list;
}

// Whether reading `select` takes every value from the index alone.
bool readsIndexAlone(sqlite3* db, const std::string& select)
{
    bool covering = false;
    forEachRow(db, "EXPLAIN QUERY PLAN " + select, [&](sqlite3_stmt* stmt) {
        covering = covering || textOf(stmt, 3).find("COVERING INDEX") != std::string::npos;
    });
    return covering;
}

// Compares every comparable index of `table` with its rows: one pass over the table for all its
// indexes, then one over each index.
int compareIndexes(sqlite3* db, const std::string& table, bool withoutRowid, bool& agree)
{
    std::vector<IndexDefinition> indexes;
    int rc = comparableIndexes(db, table, withoutRowid, indexes);
    if (rc != SQLITE_OK || indexes.empty())
        return rc;

    std::vector<std::string> columns;
    std::vector<std::vector<int>> positions(indexes.size());
    std::map<std::string, int> positionOf;
    for (size_t i = 0; i < indexes.size(); ++i)
        for (const std::string& column : indexes[i].columns) {
            auto [at, added] = positionOf.emplace(column, int(columns.size()));
            if (added)
                columns.push_back(column);
            positions[i].push_back(at->second);
        }
    std::vector<Entries> fromTable(indexes.size());
    std::vector<uint64_t> hashes(columns.size());
    rc = forEachRow(db, "SELECT " + columnList(columns) + " FROM " + dbQuoted(table) + " NOT INDEXED",
        [&](sqlite3_stmt* stmt) {
            for (size_t c = 0; c < columns.size(); ++c)
                hashes[c] = valueHash(stmt, int(c));
            for (size_t i = 0; i < indexes.size(); ++i) {
                ++fromTable[i].count;
                fromTable[i].digestSum += entryDigest(hashes, positions[i]);
            }
        });
    for (size_t i = 0; i < indexes.size() && rc == SQLITE_OK && agree; ++i) {
        std::vector<int> all(indexes[i].columns.size());
        for (size_t c = 0; c < all.size(); ++c)
            all[c] = int(c);
        const std::string select = "SELECT " + columnList(indexes[i].columns) + " FROM " + dbQuoted(table)
            + " INDEXED BY " + dbQuoted(indexes[i].name);
        if (!readsIndexAlone(db, select))
            continue;
        Entries fromIndex;
        rc = forEachRow(db, select, [&](sqlite3_stmt* stmt) {
            for (size_t c = 0; c < all.size(); ++c)
                hashes[c] = valueHash(stmt, int(c));
            ++fromIndex.count;
            fromIndex.digestSum += entryDigest(hashes, all);
        });
        agree = fromIndex == fromTable[i];
    }
    return rc;
}

} // namespace

sqlite3* openFileAlone(const std::string& path)
{
    return openReader(fileUri(path, "immutable=1"), SQLITE_OPEN_READONLY, "");
}

sqlite3* openFileWithLog(const std::string& path)
{
    // A connection that holds the file alone keeps the log's index in its own memory rather than
    // in a "-shm" file; the locking of "unix-none" is no locking at all, and query_only keeps it
    // from writing: the log is read but never emptied into the file.
    return openReader(fileUri(path, "vfs=unix-none"), SQLITE_OPEN_READWRITE,
        "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1");
}

DatabaseHealth checkDatabase(sqlite3* db)
{
    if (!db)
        return DatabaseHealth::NotChecked;
    std::string verdict;
    int rc = forEachRow(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* stmt) { verdict = textOf(stmt, 0); });
    if (rc != SQLITE_OK)
        return healthOf(rc);
    if (verdict != "ok")
        return DatabaseHealth::Damaged;

    struct Table {
        std::string name;
        bool withoutRowid;
    };
    std::vector<Table> tables;
    rc = forEachRow(db,
        "SELECT name, wr FROM pragma_table_list WHERE schema='main' AND type='table'"
        " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
        [&](sqlite3_stmt* stmt) {
            tables.push_back({ textOf(stmt, 0), sqlite3_column_int(stmt, 1) != 0 });
        });
    bool agree = true;
    for (size_t i = 0; i < tables.size() && rc == SQLITE_OK && agree; ++i)
        rc = compareIndexes(db, tables[i].name, tables[i].withoutRowid, agree);
    if (rc != SQLITE_OK)
        return healthOf(rc);
    return agree ? DatabaseHealth::Sound : DatabaseHealth::Damaged;
}
