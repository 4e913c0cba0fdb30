#include "data/DatabaseCheck.h"

#include "data/Big5.h"
#include "data/dbTableStatements.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>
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

// The comparable indexes of a table, and every column they hold once, in the order of a pass over
// the table's rows.
struct TableIndexes {
    std::string table;
    bool withoutRowid = false;
    std::vector<IndexDefinition> indexes;
    std::vector<std::string> columns;
    // For each index, the places of its columns in `columns`.
    std::vector<std::vector<int>> positions;
};

// The tables of the database whose indexes can be compared with their rows.
int tablesToCompare(sqlite3* db, std::vector<TableIndexes>& tables)
{
    struct Table {
        std::string name;
        bool withoutRowid;
    };
    std::vector<Table> found;
    int rc = forEachRow(db,
        "SELECT name, wr FROM pragma_table_list WHERE schema='main' AND type='table'"
        " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
        [&](sqlite3_stmt* stmt) {
            found.push_back({ textOf(stmt, 0), sqlite3_column_int(stmt, 1) != 0 });
        });
    for (size_t i = 0; i < found.size() && rc == SQLITE_OK; ++i) {
        TableIndexes table { found[i].name, found[i].withoutRowid, {}, {}, {} };
        rc = comparableIndexes(db, table.table, found[i].withoutRowid, table.indexes);
        if (table.indexes.empty())
            continue;
        std::map<std::string, int> positionOf;
        for (const IndexDefinition& index : table.indexes) {
            table.positions.emplace_back();
            for (const std::string& column : index.columns) {
                auto [at, added] = positionOf.emplace(column, int(table.columns.size()));
                if (added)
                    table.columns.push_back(column);
                table.positions.back().push_back(at->second);
            }
        }
        tables.push_back(std::move(table));
    }
    return rc;
}

// The rows of a table whose rowids lie from `first` to `last`.
struct RowRange {
    int64_t first;
    int64_t last;
};

// One pass over the table's rows (those of `rows` only, when given): the entries each of its
// indexes must hold for them; none unless the pass ran to its end.
int entriesFromTable(sqlite3* db, const TableIndexes& table, std::optional<RowRange> rows,
    std::optional<std::vector<Entries>>& entries)
{
    std::vector<Entries> found(table.indexes.size());
    std::vector<uint64_t> hashes(table.columns.size());
    std::string select
        = "SELECT " + columnList(table.columns) + " FROM " + dbQuoted(table.table) + " NOT INDEXED";
    if (rows)
        select
            += " WHERE rowid BETWEEN " + std::to_string(rows->first) + " AND " + std::to_string(rows->last);
    const int rc = forEachRow(db, select, [&](sqlite3_stmt* stmt) {
        for (size_t c = 0; c < hashes.size(); ++c)
            hashes[c] = valueHash(stmt, int(c));
        for (size_t i = 0; i < found.size(); ++i) {
            ++found[i].count;
            found[i].digestSum += entryDigest(hashes, table.positions[i]);
        }
    });
    if (rc == SQLITE_OK)
        entries = std::move(found);
    return rc;
}

// The rowid ranges that split a table's rows into parts of `rowsEach` rowids, from the lowest rowid
// to the highest; one part, all rows, for a table without rowids or with few.
std::vector<std::optional<RowRange>> tableParts(sqlite3* db, const TableIndexes& table, uint64_t rowsEach)
{
    int64_t lowest = 0, highest = 0;
    bool rowids = false;
    if (!table.withoutRowid)
        forEachRow(
            db, "SELECT min(rowid), max(rowid) FROM " + dbQuoted(table.table), [&](sqlite3_stmt* stmt) {
                rowids = sqlite3_column_type(stmt, 0) != SQLITE_NULL;
                lowest = sqlite3_column_int64(stmt, 0);
                highest = sqlite3_column_int64(stmt, 1);
            });
    if (!rowids || uint64_t(highest) - uint64_t(lowest) < rowsEach)
        return { std::nullopt };
    std::vector<std::optional<RowRange>> parts;
    for (int64_t first = lowest;; first = parts.back()->last + 1) {
        const int64_t last
            = uint64_t(highest) - uint64_t(first) < rowsEach ? highest : int64_t(first + rowsEach - 1);
        parts.push_back(RowRange { first, last });
        if (last == highest)
            return parts;
    }
}

// One pass over index `i` of the table alone: the entries it holds; none unless the pass ran to its
// end, and none when SQLite would not read the index alone (an index the quick check alone covers).
int entriesFromIndex(sqlite3* db, const TableIndexes& table, size_t i, std::optional<Entries>& entries)
{
    const IndexDefinition& index = table.indexes[i];
    const std::string select = "SELECT " + columnList(index.columns) + " FROM " + dbQuoted(table.table)
        + " INDEXED BY " + dbQuoted(index.name);
    entries.reset();
    if (!readsIndexAlone(db, select))
        return SQLITE_OK;
    std::vector<int> all(index.columns.size());
    for (size_t c = 0; c < all.size(); ++c)
        all[c] = int(c);
    std::vector<uint64_t> hashes(all.size());
    Entries found;
    const int rc = forEachRow(db, select, [&](sqlite3_stmt* stmt) {
        for (size_t c = 0; c < hashes.size(); ++c)
            hashes[c] = valueHash(stmt, int(c));
        ++found.count;
        found.digestSum += entryDigest(hashes, all);
    });
    if (rc == SQLITE_OK)
        entries = found;
    return rc;
}

// SQLite's quick check; `sound` tells what it found when it ran to its end.
int quickCheck(sqlite3* db, bool& sound)
{
    std::string verdict;
    const int rc
        = forEachRow(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* stmt) { verdict = textOf(stmt, 0); });
    sound = verdict == "ok";
    return rc;
}

// What the parts of a check found: the quick check's verdict, the entries each table's rows call
// for, and those each index holds (each only once its pass ran to its end).
struct Findings {
    bool quickSound = false;
    std::vector<std::optional<std::vector<Entries>>> fromTables;
    std::vector<std::vector<std::optional<Entries>>> fromIndexes;

    explicit Findings(const std::vector<TableIndexes>& tables)
        : fromTables(tables.size())
        , fromIndexes(tables.size())
    {
        for (size_t t = 0; t < tables.size(); ++t)
            fromIndexes[t].resize(tables[t].indexes.size());
    }
    // Every index read alone holds exactly the entries of its table's rows, as far as both passes
    // ran.
    bool indexesAgree() const
    {
        for (size_t t = 0; t < fromTables.size(); ++t)
            for (size_t i = 0; i < fromIndexes[t].size(); ++i)
                if (fromTables[t] && fromIndexes[t][i] && *fromIndexes[t][i] != (*fromTables[t])[i])
                    return false;
        return true;
    }
};

int stopWhenAsked(void* stop)
{
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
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
    std::vector<TableIndexes> tables;
    int rc = tablesToCompare(db, tables);
    Findings found(tables);
    if (rc == SQLITE_OK)
        rc = quickCheck(db, found.quickSound);
    for (size_t t = 0; t < tables.size() && rc == SQLITE_OK && found.quickSound && found.indexesAgree();
         ++t) {
        rc = entriesFromTable(db, tables[t], std::nullopt, found.fromTables[t]);
        for (size_t i = 0; i < tables[t].indexes.size() && rc == SQLITE_OK; ++i)
            rc = entriesFromIndex(db, tables[t], i, found.fromIndexes[t][i]);
    }
    if (rc != SQLITE_OK)
        return healthOf(rc);
    return found.quickSound && found.indexesAgree() ? DatabaseHealth::Sound : DatabaseHealth::Damaged;
}

DatabaseHealth checkDatabaseFile(const std::string& path, int readers)
{
    sqlite3* first = openFileAlone(path);
    if (!first)
        return DatabaseHealth::NotChecked;
    std::vector<TableIndexes> tables;
    const int listed = tablesToCompare(first, tables);
    if (listed != SQLITE_OK) {
        sqlite3_close(first);
        return healthOf(listed);
    }
    // The quick check, the longest part, first; then each table's rows, then each index. What the
    // parts find is kept under a lock, so that each reader can tell whether the indexes agree so far.
    Findings found(tables);
    std::mutex findingsLock;
    std::vector<std::function<int(sqlite3*)>> parts;
    parts.push_back([&](sqlite3* db) {
        bool sound = false;
        const int rc = quickCheck(db, sound);
        std::lock_guard lock(findingsLock);
        found.quickSound = sound;
        return rc;
    });
    // A large table's rows are read in parts of their own, whose entries add up.
    std::vector<std::vector<Entries>> sums(tables.size());
    std::vector<size_t> partsLeft(tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        sums[t].resize(tables[t].indexes.size());
        const std::vector<std::optional<RowRange>> ranges = tableParts(first, tables[t], 65536);
        partsLeft[t] = ranges.size();
        for (const std::optional<RowRange>& rows : ranges)
            parts.push_back([&, t, rows](sqlite3* db) {
                std::optional<std::vector<Entries>> entries;
                const int rc = entriesFromTable(db, tables[t], rows, entries);
                std::lock_guard lock(findingsLock);
                if (entries) {
                    for (size_t i = 0; i < entries->size(); ++i) {
                        sums[t][i].count += (*entries)[i].count;
                        sums[t][i].digestSum += (*entries)[i].digestSum;
                    }
                    if (--partsLeft[t] == 0)
                        found.fromTables[t] = sums[t];
                }
                return rc;
            });
    }
    for (size_t t = 0; t < tables.size(); ++t)
        for (size_t i = 0; i < tables[t].indexes.size(); ++i)
            parts.push_back([&, t, i](sqlite3* db) {
                std::optional<Entries> entries;
                const int rc = entriesFromIndex(db, tables[t], i, entries);
                std::lock_guard lock(findingsLock);
                found.fromIndexes[t][i] = entries;
                return rc;
            });

    // Each reader takes the next part that none has taken; the first failure or damage stops all.
    // A part not run keeps the error it was given.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> stop { false };
    std::vector<int> results(parts.size(), SQLITE_INTERRUPT);
    auto read = [&](sqlite3* db) {
        if (!db) {
            stop = true;
            return;
        }
        sqlite3_progress_handler(db, 1000, stopWhenAsked, &stop);
        for (size_t part = next++; part < parts.size() && !stop; part = next++) {
            const int rc = parts[part](db);
            std::lock_guard lock(findingsLock);
            results[part] = rc;
            if (rc != SQLITE_OK || (part == 0 && !found.quickSound) || !found.indexesAgree())
                stop = true;
        }
        sqlite3_close(db);
    };
    std::vector<std::thread> others;
    for (int reader = 1; reader < std::min(readers, int(parts.size())); ++reader)
        others.emplace_back([&] { read(openFileAlone(path)); });
    read(first);
    for (std::thread& other : others)
        other.join();

    // Damage found is damage, whatever the parts that it stopped say.
    const bool quickRan = results.front() == SQLITE_OK;
    if ((quickRan && !found.quickSound) || !found.indexesAgree()
        || std::any_of(results.begin(), results.end(),
            [](int result) { return healthOf(result) == DatabaseHealth::Damaged; }))
        return DatabaseHealth::Damaged;
    return std::all_of(results.begin(), results.end(), [](int result) { return result == SQLITE_OK; })
        ? DatabaseHealth::Sound
        : DatabaseHealth::NotChecked;
}
