#pragma once

#include "data/dbQuery.h"
#include "data/dbTable.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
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

// One database file, used by one thread. A transaction begins at the first access after a commit
// or rollback; reads see its own uncommitted writes; commit and rollback cover all since the last.
class dbDatabase {
public:
    dbDatabase() = default;
    virtual ~dbDatabase();
    dbDatabase(const dbDatabase&) = delete;
    dbDatabase& operator=(const dbDatabase&) = delete;

    // Opens (creating when missing) the database file and gives it a table for every registered
    // record type, adding columns that an older file lacks. False when the file cannot be opened.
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

    // The engine's work for cursors; every call runs inside the current transaction.
    void ensureTable(const dbTableDescriptor& table);
    std::vector<oid_t> selectIds(const dbTableDescriptor& table, const dbQuery* condition);
    bool fetch(const dbTableDescriptor& table, oid_t oid, void* record, dbTextStore& texts);
    oid_t insertRecord(const dbTableDescriptor& table, void* record);
    // Update and remove raise dbException when the record no longer exists.
    void updateRecord(const dbTableDescriptor& table, oid_t oid, void* record);
    void removeRecord(const dbTableDescriptor& table, oid_t oid);
    bool exists(const dbTableDescriptor& table, oid_t oid);
    // Runs SQL that returns no rows (schema work of later versions, pragmas).
    void execute(const std::string& sql);

    // A prepared statement kept for reuse, reset and with its bindings cleared.
    sqlite3_stmt* statement(const std::string& sql);
    // Steps a statement; true while it yields a row. Raises dbException on error.
    bool step(sqlite3_stmt* stmt);
    void check(int rc, const char* what);

private:
    void begin(const char* how = "BEGIN");
    void createTable(const dbTableDescriptor& table);
    void requireRecord(const dbTableDescriptor& table, oid_t oid);
    void removeExisting(const dbTableDescriptor& table, oid_t oid);
    void writeArrays(const dbTableDescriptor& table, oid_t oid, const void* record, bool replace);
    void appendToOwner(const dbFieldDescriptor& field, oid_t owner, oid_t child);
    void removeFromOwner(const dbFieldDescriptor& field, oid_t owner, oid_t child);
    void bindValues(sqlite3_stmt* stmt, const dbQuery& query);

    sqlite3* db = nullptr;
    std::string path;
    // This layer began the transaction the engine has, or had until the engine rolled it back.
    bool transactionBegun = false;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    std::set<std::string> knownTables;
};

// Inserts a record into its table in the current database and returns its reference.
template <class T> dbReference<T> insert(T& record)
{
    dbDatabase* db = dbDatabase::current();
    if (!db || !db->isOpen())
        throw dbException(0, "database not open");
    return dbReference<T>(db->insertRecord(dbDescriptorOf<T>(), &record));
}
