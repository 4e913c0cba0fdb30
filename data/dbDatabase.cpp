#include "data/dbDatabase.h"

#include "data/Big5.h"
#include "data/dbCursor.h"
#include "data/dbTableStatements.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

dbDatabase* currentDatabase = nullptr;

} // namespace

dbDatabase::dbDatabase() = default;

dbDatabase::~dbDatabase()
{
    close();
}

dbDatabase* dbDatabase::current()
{
    return currentDatabase;
}

dbDatabase& dbCurrentDatabase()
{
    if (!currentDatabase || !currentDatabase->isOpen())
        throw dbException(0, "database not open");
    return *currentDatabase;
}

void dbDatabase::check(int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw dbException(rc, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

bool dbDatabase::openFile(const std::string& filePath)
{
    if (db)
        return true;
    int rc = sqlite3_open_v2(
        filePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    path = filePath;
    try {
        check(registerBig5Collation(db), "collation");
        sqlite3_extended_result_codes(db, 1);
        // One process holds the file; a committed transaction is on disk before commit returns.
        run("PRAGMA locking_mode=EXCLUSIVE");
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA cache_size=-32768");
        run("PRAGMA foreign_keys=OFF");
        begin();
        for (const dbTableDescriptor* table : dbTableDescriptor::registry())
            ensureTable(*table);
        // SQLite's statistics (left by a hand-run ANALYZE or a tool's PRAGMA optimize) would change
        // the plans of the program's statements, which are chosen for the data without them.
        std::vector<std::string> statistics;
        forEachRowOnce("SELECT name FROM sqlite_schema WHERE type='table' AND name LIKE 'sqlite\\_stat%' "
                       "ESCAPE '\\'",
            "statistics", [&](sqlite3_stmt* stmt) {
                statistics.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            });
        for (const std::string& table : statistics)
            run("DROP TABLE " + dbQuoted(table));
        commit();
        // A connection keeps the statistics it loaded with the schema: a new one plans without them.
        if (!statistics.empty()) {
            close();
            return openFile(filePath);
        }
    } catch (const dbException&) {
        close();
        return false;
    }
    currentDatabase = this;
    return true;
}

void dbDatabase::close()
{
    if (!db)
        return;
    // Cursors still reading by window keep what they have read.
    for (dbAnyCursor* cursor : watchers)
        cursor->detach();
    watchers.clear();
    for (sqlite3_stmt* stmt : prepared)
        sqlite3_finalize(stmt);
    prepared.clear();
    statements.clear();
    tables.clear();
    tablesOfTransaction.clear();
    if (inTransaction())
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    transactionBegun = false;
    sqlite3_close_v2(db);
    db = nullptr;
    if (currentDatabase == this)
        currentDatabase = nullptr;
}

void dbDatabase::run(const std::string& sql)
{
    if (!db)
        throw dbException(0, "database not open");
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw dbException(rc, sql + ": " + text);
    }
}

void dbDatabase::execute(const std::string& sql)
{
    beforeChange();
    run(sql);
}

void dbDatabase::beforeChange()
{
    while (!watchers.empty()) {
        dbAnyCursor* cursor = watchers.back();
        watchers.pop_back();
        cursor->readWholeSelection();
    }
}

void dbDatabase::watch(dbAnyCursor* cursor)
{
    if (std::find(watchers.begin(), watchers.end(), cursor) == watchers.end())
        watchers.push_back(cursor);
}

void dbDatabase::unwatch(dbAnyCursor* cursor)
{
    watchers.erase(std::remove(watchers.begin(), watchers.end(), cursor), watchers.end());
}

bool dbDatabase::inTransaction() const
{
    return db && !sqlite3_get_autocommit(db);
}

void dbDatabase::forgetTablesOfTransaction()
{
    for (dbTableStatements* table : tablesOfTransaction)
        table->ensured = false;
    tablesOfTransaction.clear();
}

void dbDatabase::begin(const char* how)
{
    if (!db)
        throw dbException(0, "database not open");
    if (inTransaction())
        return;
    // The engine ends a transaction on its own after a failed commit or an I/O or disk-full error,
    // by rolling it back: a table created in it is gone again.
    if (transactionBegun)
        forgetTablesOfTransaction();
    transactionBegun = false;
    run(how);
    transactionBegun = true;
}

void dbDatabase::commit()
{
    if (!inTransaction())
        return;
    for (sqlite3_stmt* stmt : prepared)
        sqlite3_reset(stmt);
    run("COMMIT");
    transactionBegun = false;
    tablesOfTransaction.clear();
}

void dbDatabase::rollback()
{
    if (!inTransaction())
        return;
    beforeChange();
    for (sqlite3_stmt* stmt : prepared)
        sqlite3_reset(stmt);
    transactionBegun = false;
    forgetTablesOfTransaction();
    run("ROLLBACK");
}

void dbDatabase::lock()
{
    begin("BEGIN EXCLUSIVE");
}

sqlite3_stmt* dbDatabase::prepare(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
        sql.c_str());
    prepared.push_back(stmt);
    return stmt;
}

sqlite3_stmt* dbDatabase::statement(const std::string& sql)
{
    begin();
    auto found = statements.find(sql);
    if (found != statements.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* stmt = prepare(sql);
    statements.emplace(sql, stmt);
    return stmt;
}

void dbDatabase::forEachRowOnce(
    const std::string& sql, const char* what, const std::function<void(sqlite3_stmt*)>& visit)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), what);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        visit(stmt);
    sqlite3_finalize(stmt);
}

dbStatementUse::~dbStatementUse()
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

bool dbDatabase::step(sqlite3_stmt* stmt)
{
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    std::string message = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    throw dbException(rc, message);
}

dbTableStatements& dbDatabase::statementsOf(const dbTableDescriptor& table)
{
    begin();
    auto found = tables.find(&table);
    if (found == tables.end())
        found = tables.emplace(&table, std::make_unique<dbTableStatements>(table)).first;
    dbTableStatements& statements = *found->second;
    if (!statements.ensured) {
        createTable(table);
        statements.ensured = true;
        tablesOfTransaction.push_back(&statements);
    }
    return statements;
}

void dbDatabase::ensureTable(const dbTableDescriptor& table)
{
    statementsOf(table);
}
