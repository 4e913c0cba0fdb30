#pragma once

#include "data/dbQuery.h"
#include "data/dbTable.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// Every error of the database engine. The action guard of the windows catches it and rolls back.
class dbException : public std::runtime_error {
public:
    dbException(int code, const std::string& message)
        : std::runtime_error(message)
        , code(code)
    {
    }
    int getErrCode() const { return code; }

private:
    int code;
};

class dbAnyCursor;
struct dbTableStatements;

// The texts that a listing reads beside each record, as joins would, each named by a path of
// reference fields from the listed record to a column of the record they lead to: "member.id" is
// the number of the record's member, "service.category.name" the name of its service's category.
// Every name of a path must be a field of the table described at that point (dbException
// otherwise): a misspelt path fails when the listing is first read.
using dbReferredPaths = std::vector<std::string>;

// The referred texts of one listed record, each read by its path, so that the order in which a
// listing names its paths matters to nobody.
class dbReferredTexts {
public:
    explicit dbReferredTexts(dbReferredPaths paths);

    // The text `path` leads to; none where a reference on the way designates no record. A path
    // the listing does not read raises dbException.
    const std::optional<QString>& found(std::string_view path) const;
    // The same text, empty where there is none.
    QString text(std::string_view path) const { return found(path).value_or(QString()); }

private:
    friend class dbDatabase;

    dbReferredPaths paths;
    // texts[i] is what paths[i] leads to.
    std::vector<std::optional<QString>> texts;
};

// A selection statement kept for a table and a condition text: the identifiers of the records that
// satisfy the condition, in its order, read by window, and their count.
struct dbSelection {
    sqlite3_stmt* ids = nullptr; // ... LIMIT ? OFFSET ?, the condition's values bound first
    sqlite3_stmt* count = nullptr;
    // The engine tests the condition on every record or sorts them: one pass reads all identifiers,
    // which serves the count and every row at once.
    bool scans = false;
};

// One row of a statement's result, column by column. NULL (a sum over no rows) reads as 0 or "".
class dbRow {
public:
    int size() const { return int(values.size()); }
    bool isNull(int column) const { return std::holds_alternative<std::monostate>(values.at(column)); }
    int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    const dbValue& value(int column) const { return values.at(column); }

private:
    friend class dbDatabase;
    std::vector<dbValue> values;
};

// One database file, used by one thread. A transaction begins at the first access after a commit
// or rollback; reads see its own uncommitted writes; commit and rollback cover all since the last.
class dbDatabase {
public:
    dbDatabase();
    virtual ~dbDatabase();
    dbDatabase(const dbDatabase&) = delete;
    dbDatabase& operator=(const dbDatabase&) = delete;

    // Opens (creating when missing) the database file and gives it a table for every registered
    // record type, adding columns and indexes that an older file lacks. False when the file cannot
    // be opened.
    bool openFile(const std::string& path);
    bool isOpen() const { return db != nullptr; }
    void commit();
    void rollback();
    // Begins a transaction that holds the file exclusively.
    void lock();
    void close();
    // Whether a transaction is open, as the engine itself tells it.
    bool inTransaction() const;

    // The database that cursors and insert use when none is named: the last one opened.
    static dbDatabase* current();

    sqlite3* handle() const { return db; }
    const std::string& filePath() const { return path; }

    // The engine's work for records; every call runs inside the current transaction and uses
    // statements prepared once per table and kind.
    void ensureTable(const dbTableDescriptor& table);
    bool fetch(const dbTableDescriptor& table, oid_t oid, void* record, dbTextStore& texts);
    oid_t insertRecord(const dbTableDescriptor& table, void* record);
    // Update and remove raise dbException when the record no longer exists.
    void updateRecord(const dbTableDescriptor& table, oid_t oid, void* record);
    void removeRecord(const dbTableDescriptor& table, oid_t oid);
    bool exists(const dbTableDescriptor& table, oid_t oid);
    // Whether some record of `table` satisfies `condition` (an "order by" in it is ignored). Reads
    // no column of the records: the "has" marks of lists and the "still in use" refusals of deletes.
    bool exists(const dbTableDescriptor& table, const dbQuery& condition);

    // Runs a read-only statement built with dbQuery, every value bound, and returns its rows: the
    // entry for sums and counts computed by the engine, for example
    //   q = "SELECT member, sum(priceLeft) FROM PackageBuy WHERE expireDate>", now, "GROUP BY member";
    // The statement is kept for its text. Raises dbException for a statement that would write.
    std::vector<dbRow> selectRows(const dbQuery& select);
    // The first row of selectRows (an aggregate always has one); an empty row when there is none.
    dbRow selectRow(const dbQuery& select);
    // Runs the same kind of statement and hands its rows to `visit` one at a time, keeping none: a
    // pass over a whole table that needs a few of its columns. visit changes nothing and ends no
    // transaction. Returns how many rows were visited.
    int64_t forEachRow(const dbQuery& select, const std::function<void(const dbRow&)>& visit);

    // Runs SQL that returns no rows (schema work of later versions, pragmas).
    void execute(const std::string& sql);
    // Runs one set-based write built with dbQuery, every value bound (an UPDATE of many records
    // at once); returns the number of rows it changed. Open cursors keep what they selected.
    int64_t executeWrite(const dbQuery& statement);

    // A statement kept for reuse, reset and with its bindings cleared, for reading. Writes go
    // through records or execute(), which keep open selections as they were selected.
    sqlite3_stmt* statement(const std::string& sql);
    // Steps a statement; true while it yields a row. Raises dbException on error.
    bool step(sqlite3_stmt* stmt);
    void check(int rc, const char* what);

    // Reads every record of `table` that `condition` selects (an empty one: the whole table in
    // stored order), in its order, with one kept statement: each record's stored columns into
    // `record`, its texts into `texts`, and the texts of the `referred` paths, then visit(oid, those
    // texts).
    // Reference arrays are not read. For a listing that reads each selected record once: visit
    // reads other records at will but changes nothing and ends no transaction. Returns how many
    // were read.
    int64_t readRecords(const dbTableDescriptor& table, const dbQuery& condition,
        const dbReferredPaths& referred, void* record, dbTextStore& texts,
        const std::function<void(oid_t, const dbReferredTexts&)>& visit);
    // readRecords for a listing that asks before it reads more than `most` (> 0) records. A first look
    // counts at most most + 1 of them without reading any (from the index that answers the condition
    // where one does), as cheaply as a count. A large answer: readMore() is asked before any record is
    // read, and true reads them all as readRecords does, false none. A small one is read once, in the
    // condition's order (or stored order): where the condition's test scans a table to decide (the
    // members of a number part), by the identifiers the first look handed on, sorted, so that the
    // order should be total (ties come in no fixed order); else by the condition again, which its
    // index answers. Returns how many were read.
    int64_t readRecordsUpTo(const dbTableDescriptor& table, const dbQuery& condition,
        const dbReferredPaths& referred, int64_t most, const std::function<bool()>& readMore, void* record,
        dbTextStore& texts, const std::function<void(oid_t, const dbReferredTexts&)>& visit);

    // Selections of cursors: the kept statements of a condition (null: the whole table in stored
    // order), the count, and `limit` identifiers (-1: all) from row `offset` on.
    const dbSelection& selection(const dbTableDescriptor& table, const dbQuery* condition);
    int64_t countSelected(const dbSelection& selection, const std::vector<dbValue>& values);
    void readSelected(const dbSelection& selection, const std::vector<dbValue>& values, int64_t offset,
        int64_t limit, std::vector<oid_t>& ids);
    // A cursor that reads its selection by window asks to read the rest before anything changes
    // the data (a write, a rollback), so that it keeps the records as they were when selected.
    void watch(dbAnyCursor* cursor);
    void unwatch(dbAnyCursor* cursor);

private:
    void begin(const char* how = "BEGIN");
    void run(const std::string& sql);
    void beforeChange();
    sqlite3_stmt* prepare(const std::string& sql);
    // Runs a statement that is not kept (a pragma, a query plan) and hands each of its rows to
    // `visit`; `what` names it in an error.
    void forEachRowOnce(
        const std::string& sql, const char* what, const std::function<void(sqlite3_stmt*)>& visit);
    dbTableStatements& statementsOf(const dbTableDescriptor& table);
    void createTable(const dbTableDescriptor& table);
    void requireRecord(dbTableStatements& table, oid_t oid);
    void removeExisting(dbTableStatements& table, oid_t oid);
    sqlite3_stmt* fetchStatement(dbTableStatements& table);
    // The kept statement of a read-only query, its values bound; and the columns of its current row.
    sqlite3_stmt* readStatement(const dbQuery& select);
    static void readRow(sqlite3_stmt* stmt, dbRow& row);
    // readRecords by a condition text and its values.
    int64_t readListing(dbTableStatements& statements, const std::string& condition,
        const std::vector<dbValue>& values, const dbReferredPaths& referred, void* record, dbTextStore& texts,
        const std::function<void(oid_t, const dbReferredTexts&)>& visit);
    // Reads the table's stored columns, from column `first` of the statement's row on, into `record`.
    void readColumns(
        dbTableStatements& table, sqlite3_stmt* stmt, int first, void* record, dbTextStore& texts);
    std::vector<oid_t> linkedRefs(dbTableStatements& table, size_t array, oid_t oid);
    void writeArrays(dbTableStatements& table, oid_t oid, const void* record, bool replace);
    oid_t ownerOf(dbTableStatements& table, size_t inverse, oid_t oid);
    void appendToOwner(dbTableStatements& table, size_t inverse, oid_t owner, oid_t child);
    void removeFromOwner(dbTableStatements& table, size_t inverse, oid_t owner, oid_t child);
    void forgetTablesOfTransaction();

    sqlite3* db = nullptr;
    std::string path;
    // This layer began the transaction the engine has, or had until the engine rolled it back.
    bool transactionBegun = false;
    // Every prepared statement, finalized at close.
    std::vector<sqlite3_stmt*> prepared;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    std::unordered_map<const dbTableDescriptor*, std::unique_ptr<dbTableStatements>> tables;
    // Tables created or altered in the current transaction: a rollback takes them back.
    std::vector<dbTableStatements*> tablesOfTransaction;
    std::vector<dbAnyCursor*> watchers;
};

// The statements that give a new database file the table of a record type as the program defines
// it: the table, the link tables of its arrays and its indexes, each "IF NOT EXISTS".
std::vector<std::string> dbSchemaStatements(const dbTableDescriptor& table);

// The current database, open; raises dbException otherwise.
dbDatabase& dbCurrentDatabase();

// Inserts a record into its table in the current database and returns its reference.
template <class T> dbReference<T> insert(T& record)
{
    return dbReference<T>(dbCurrentDatabase().insertRecord(dbDescriptorOf<T>(), &record));
}

// Reads every record of type T in the current database that `query` selects, in one pass
// (dbDatabase::readRecords): visit(const T&, dbReference<T>, const dbReferredTexts&) for each, the
// record without its reference arrays, with the texts of the `referred` paths. Returns how many were
// read.
template <class T, class Visit>
int64_t forEachRecord(const dbQuery& query, const dbReferredPaths& referred, Visit visit)
{
    T record {};
    dbTextStore texts;
    return dbCurrentDatabase().readRecords(
        dbDescriptorOf<T>(), query, referred, &record, texts, [&](oid_t oid, const dbReferredTexts& found) {
            visit(static_cast<const T&>(record), dbReference<T>(oid), found);
        });
}

// forEachRecord for a listing that asks before it reads more than `most` (> 0) records
// (dbDatabase::readRecordsUpTo): readMore() is asked, before any record is read, when `query` selects
// more; false reads none. A small answer is read once, in the query's order, which should be total.
template <class T, class Visit>
int64_t forEachRecordUpTo(const dbQuery& query, const dbReferredPaths& referred, int64_t most,
    const std::function<bool()>& readMore, Visit visit)
{
    T record {};
    dbTextStore texts;
    return dbCurrentDatabase().readRecordsUpTo(dbDescriptorOf<T>(), query, referred, most, readMore, &record,
        texts, [&](oid_t oid, const dbReferredTexts& found) {
            visit(static_cast<const T&>(record), dbReference<T>(oid), found);
        });
}

// Whether some record of type T in the current database satisfies `condition` (values bound, as for
// a cursor's select); reads no column of the records. For example:
//   q = "member=", member, "and (priceLeft>0 or minuteLeft>0) and expireDate>", now;
//   bool usable = recordExists<PackageBuy>(q);
template <class T> bool recordExists(const dbQuery& condition)
{
    return dbCurrentDatabase().exists(dbDescriptorOf<T>(), condition);
}
