#include "data/dbDatabase.h"

#include "data/Big5.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <strings.h>

namespace {

dbDatabase* currentDatabase = nullptr;

// Resets a kept statement when the work with it ends, so that it holds no read position.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt)
        : stmt(stmt)
    {
    }
    ~StatementUse() { sqlite3_reset(stmt); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt;
};

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

namespace dbDetail {

void bindInt(sqlite3_stmt* s, int i, int64_t v)
{
    sqlite3_bind_int64(s, i, v);
}
void bindReal(sqlite3_stmt* s, int i, double v)
{
    sqlite3_bind_double(s, i, v);
}
void bindText(sqlite3_stmt* s, int i, const char* v)
{
    sqlite3_bind_text(s, i, v ? v : "", -1, SQLITE_TRANSIENT);
}
void bindBlob(sqlite3_stmt* s, int i, const void* data, size_t size)
{
    sqlite3_bind_blob64(s, i, size ? data : "", size, SQLITE_TRANSIENT);
}
int64_t columnInt(sqlite3_stmt* s, int c)
{
    return sqlite3_column_int64(s, c);
}
double columnReal(sqlite3_stmt* s, int c)
{
    return sqlite3_column_double(s, c);
}
const char* columnText(sqlite3_stmt* s, int c)
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return text ? text : "";
}
const void* columnBlob(sqlite3_stmt* s, int c, size_t& size)
{
    const void* data = sqlite3_column_blob(s, c);
    size = size_t(sqlite3_column_bytes(s, c));
    return data;
}

} // namespace dbDetail

const char* dbFieldDescriptor::sqlType() const
{
    switch (kind) {
    case Real:
        return "REAL";
    case Text:
        return "TEXT COLLATE BIG5";
    case Bytes:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

const char* dbFieldDescriptor::sqlDefault() const
{
    switch (kind) {
    case Real:
        return "0.0";
    case Text:
        return "''";
    case Bytes:
        return "x''";
    case Date:
        return "-1";
    default:
        return "0";
    }
}

const dbFieldDescriptor* dbTableDescriptor::find(const std::string& field) const
{
    for (const auto& f : fields)
        if (f->name == field)
            return f.get();
    return nullptr;
}

std::vector<const dbTableDescriptor*>& dbTableDescriptor::registry()
{
    static std::vector<const dbTableDescriptor*> tables;
    return tables;
}

const dbTableDescriptor* dbTableDescriptor::lookup(const std::string& name)
{
    for (const dbTableDescriptor* table : registry())
        if (table->name == name)
            return table;
    return nullptr;
}

dbDatabase::~dbDatabase()
{
    close();
}

dbDatabase* dbDatabase::current()
{
    return currentDatabase;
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
        execute("PRAGMA locking_mode=EXCLUSIVE");
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=FULL");
        execute("PRAGMA cache_size=-32768");
        execute("PRAGMA foreign_keys=OFF");
        begin();
        for (const dbTableDescriptor* table : dbTableDescriptor::registry())
            ensureTable(*table);
        commit();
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
    for (auto& [sql, stmt] : statements)
        sqlite3_finalize(stmt);
    statements.clear();
    if (inTransaction())
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    transactionBegun = false;
    sqlite3_close_v2(db);
    db = nullptr;
    knownTables.clear();
    if (currentDatabase == this)
        currentDatabase = nullptr;
}

void dbDatabase::execute(const std::string& sql)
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

bool dbDatabase::inTransaction() const
{
    return db && !sqlite3_get_autocommit(db);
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
        knownTables.clear();
    transactionBegun = false;
    execute(how);
    transactionBegun = true;
}

void dbDatabase::commit()
{
    if (!inTransaction())
        return;
    for (auto& [sql, stmt] : statements)
        sqlite3_reset(stmt);
    execute("COMMIT");
    transactionBegun = false;
}

void dbDatabase::rollback()
{
    if (!inTransaction())
        return;
    for (auto& [sql, stmt] : statements)
        sqlite3_reset(stmt);
    transactionBegun = false;
    knownTables.clear(); // a table created in the transaction is gone again
    execute("ROLLBACK");
}

void dbDatabase::lock()
{
    begin("BEGIN EXCLUSIVE");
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
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
        sql.c_str());
    statements.emplace(sql, stmt);
    return stmt;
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

void dbDatabase::ensureTable(const dbTableDescriptor& table)
{
    if (knownTables.count(table.name))
        return;
    begin();
    createTable(table);
    knownTables.insert(table.name);
}

void dbDatabase::createTable(const dbTableDescriptor& table)
{
    std::string create
        = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (_oid INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& f : table.fields)
        if (!f->isArrayTable())
            create += std::string(", ") + quoted(f->name) + " " + f->sqlType() + " NOT NULL DEFAULT "
                + f->sqlDefault();
    execute(create + ")");

    // Columns that an older file lacks are added; stored columns are never dropped.
    std::set<std::string> columns;
    sqlite3_stmt* info = nullptr;
    check(
        sqlite3_prepare_v2(db, ("PRAGMA table_info(" + quoted(table.name) + ")").c_str(), -1, &info, nullptr),
        "table_info");
    while (sqlite3_step(info) == SQLITE_ROW)
        columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    sqlite3_finalize(info);
    for (const auto& f : table.fields) {
        if (f->isArrayTable()) {
            std::string link = quoted(table.arrayTable(*f));
            execute("CREATE TABLE IF NOT EXISTS " + link
                + " (_owner INTEGER NOT NULL, _pos INTEGER NOT NULL, _ref INTEGER NOT NULL,"
                  " PRIMARY KEY (_owner, _pos)) WITHOUT ROWID");
            execute("CREATE INDEX IF NOT EXISTS " + quoted("idx_" + table.arrayTable(*f) + "_ref") + " ON "
                + link + " (_ref)");
            continue;
        }
        if (!columns.count(f->name))
            execute("ALTER TABLE " + quoted(table.name) + " ADD COLUMN " + quoted(f->name) + " "
                + f->sqlType() + " NOT NULL DEFAULT " + f->sqlDefault());
        if (f->flags & (INDEXED | HASHED))
            execute("CREATE INDEX IF NOT EXISTS " + quoted("idx_" + table.name + "_" + f->name) + " ON "
                + quoted(table.name) + " (" + quoted(f->name) + ")");
    }
    for (const auto& columns : table.indexes) {
        std::string name = "idx_" + table.name;
        std::string list;
        for (const std::string& column : columns) {
            name += "_" + column;
            list += (list.empty() ? "" : ",") + quoted(column);
        }
        execute(
            "CREATE INDEX IF NOT EXISTS " + quoted(name) + " ON " + quoted(table.name) + " (" + list + ")");
    }
}

void dbDatabase::bindValues(sqlite3_stmt* stmt, const dbQuery& query)
{
    int index = 1;
    for (const dbValue& value : query.values()) {
        if (auto i = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(stmt, index, *i);
        else if (auto d = std::get_if<double>(&value))
            sqlite3_bind_double(stmt, index, *d);
        else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        ++index;
    }
}

std::vector<oid_t> dbDatabase::selectIds(const dbTableDescriptor& table, const dbQuery* condition)
{
    ensureTable(table);
    std::string sql = "SELECT _oid FROM " + quoted(table.name);
    std::string text = condition ? condition->text() : std::string();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        sql += " ORDER BY _oid";
    else if (strncasecmp(text.c_str() + start, "order by", 8) == 0)
        sql += " " + text;
    else
        sql += " WHERE " + text;
    sqlite3_stmt* stmt = statement(sql);
    StatementUse use(stmt);
    if (condition)
        bindValues(stmt, *condition);
    std::vector<oid_t> ids;
    while (step(stmt))
        ids.push_back(sqlite3_column_int64(stmt, 0));
    return ids;
}

namespace {

std::string columnList(const dbTableDescriptor& table)
{
    std::string list;
    for (const auto& f : table.fields)
        if (!f->isArrayTable())
            list += (list.empty() ? "" : ",") + quoted(f->name);
    return list;
}

} // namespace

bool dbDatabase::fetch(const dbTableDescriptor& table, oid_t oid, void* record, dbTextStore& texts)
{
    ensureTable(table);
    {
        sqlite3_stmt* stmt
            = statement("SELECT " + columnList(table) + " FROM " + quoted(table.name) + " WHERE _oid=?");
        StatementUse use(stmt);
        sqlite3_bind_int64(stmt, 1, oid);
        // A record that is gone leaves the buffer, and the texts it points to, as they were.
        if (!step(stmt))
            return false;
        dbTextStore fetched;
        int column = 0;
        for (const auto& f : table.fields)
            if (!f->isArrayTable())
                f->fetch(stmt, column++, record, fetched);
        texts.swap(fetched);
    }
    for (const auto& f : table.fields) {
        if (!f->isArrayTable())
            continue;
        sqlite3_stmt* stmt
            = statement("SELECT _ref FROM " + quoted(table.arrayTable(*f)) + " WHERE _owner=? ORDER BY _pos");
        StatementUse use(stmt);
        sqlite3_bind_int64(stmt, 1, oid);
        std::vector<oid_t> refs;
        while (step(stmt))
            refs.push_back(sqlite3_column_int64(stmt, 0));
        f->setRefs(record, refs);
    }
    return true;
}

bool dbDatabase::exists(const dbTableDescriptor& table, oid_t oid)
{
    if (oid <= 0)
        return false;
    ensureTable(table);
    sqlite3_stmt* stmt = statement("SELECT 1 FROM " + quoted(table.name) + " WHERE _oid=?");
    StatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, oid);
    return step(stmt);
}

oid_t dbDatabase::insertRecord(const dbTableDescriptor& table, void* record)
{
    ensureTable(table);
    std::string columns = columnList(table);
    std::string sql;
    int count = 0;
    for (const auto& f : table.fields)
        if (!f->isArrayTable())
            ++count;
    if (count == 0) {
        sql = "INSERT INTO " + quoted(table.name) + " DEFAULT VALUES";
    } else {
        std::string marks;
        for (int i = 0; i < count; ++i)
            marks += i ? ",?" : "?";
        sql = "INSERT INTO " + quoted(table.name) + " (" + columns + ") VALUES (" + marks + ")";
    }
    sqlite3_stmt* stmt = statement(sql);
    {
        StatementUse use(stmt);
        int index = 1;
        for (const auto& f : table.fields)
            if (!f->isArrayTable())
                f->bind(stmt, index++, record);
        step(stmt);
    }
    oid_t oid = sqlite3_last_insert_rowid(db);
    writeArrays(table, oid, record, false);
    for (const auto& f : table.fields)
        if (f->kind == dbFieldDescriptor::Reference && !f->inverse.empty() && f->getRef(record) != 0)
            appendToOwner(*f, f->getRef(record), oid);
    return oid;
}

void dbDatabase::requireRecord(const dbTableDescriptor& table, oid_t oid)
{
    if (!exists(table, oid))
        throw dbException(0, "record no longer exists: " + table.name + " " + std::to_string(oid));
}

void dbDatabase::updateRecord(const dbTableDescriptor& table, oid_t oid, void* record)
{
    requireRecord(table, oid);
    // A record that moves to another owner leaves the old owner's array and joins the new one.
    for (const auto& f : table.fields) {
        if (f->kind != dbFieldDescriptor::Reference || f->inverse.empty())
            continue;
        sqlite3_stmt* stmt
            = statement("SELECT " + quoted(f->name) + " FROM " + quoted(table.name) + " WHERE _oid=?");
        oid_t before = 0;
        {
            StatementUse use(stmt);
            sqlite3_bind_int64(stmt, 1, oid);
            if (step(stmt))
                before = sqlite3_column_int64(stmt, 0);
        }
        oid_t after = f->getRef(record);
        if (before != after) {
            if (before)
                removeFromOwner(*f, before, oid);
            if (after)
                appendToOwner(*f, after, oid);
        }
    }
    std::string assignments;
    for (const auto& f : table.fields)
        if (!f->isArrayTable())
            assignments += (assignments.empty() ? "" : ",") + quoted(f->name) + "=?";
    if (!assignments.empty()) {
        sqlite3_stmt* stmt
            = statement("UPDATE " + quoted(table.name) + " SET " + assignments + " WHERE _oid=?");
        StatementUse use(stmt);
        int index = 1;
        for (const auto& f : table.fields)
            if (!f->isArrayTable())
                f->bind(stmt, index++, record);
        sqlite3_bind_int64(stmt, index, oid);
        step(stmt);
    }
    writeArrays(table, oid, record, true);
}

void dbDatabase::writeArrays(const dbTableDescriptor& table, oid_t oid, const void* record, bool replace)
{
    for (const auto& f : table.fields) {
        if (!f->isArrayTable())
            continue;
        std::string link = quoted(table.arrayTable(*f));
        std::vector<oid_t> refs = f->getRefs(record);
        if (replace) {
            if (f->flags & OWNER) {
                // The owned records are kept by their own reference to the owner: one that is
                // linked but missing from a stale copy of the array is kept, not dropped.
                sqlite3_stmt* stmt = statement("SELECT _ref FROM " + link + " WHERE _owner=? ORDER BY _pos");
                StatementUse use(stmt);
                sqlite3_bind_int64(stmt, 1, oid);
                while (step(stmt)) {
                    oid_t child = sqlite3_column_int64(stmt, 0);
                    if (std::find(refs.begin(), refs.end(), child) == refs.end())
                        refs.push_back(child);
                }
            }
            sqlite3_stmt* stmt = statement("DELETE FROM " + link + " WHERE _owner=?");
            StatementUse use(stmt);
            sqlite3_bind_int64(stmt, 1, oid);
            step(stmt);
        }
        sqlite3_stmt* stmt = statement("INSERT INTO " + link + " (_owner,_pos,_ref) VALUES (?,?,?)");
        for (size_t i = 0; i < refs.size(); ++i) {
            StatementUse use(stmt);
            sqlite3_bind_int64(stmt, 1, oid);
            sqlite3_bind_int64(stmt, 2, int64_t(i));
            sqlite3_bind_int64(stmt, 3, refs[i]);
            step(stmt);
        }
        if ((f->flags & OWNER) && !f->inverse.empty()) {
            // A record has one owner: listed here, it leaves any other owner's array.
            sqlite3_stmt* leave = statement("DELETE FROM " + link + " WHERE _ref=? AND _owner<>?");
            sqlite3_stmt* set = statement(
                "UPDATE " + quoted(f->refTable) + " SET " + quoted(f->inverse) + "=? WHERE _oid=?");
            for (oid_t child : refs) {
                {
                    StatementUse use(leave);
                    sqlite3_bind_int64(leave, 1, child);
                    sqlite3_bind_int64(leave, 2, oid);
                    step(leave);
                }
                StatementUse use(set);
                sqlite3_bind_int64(set, 1, oid);
                sqlite3_bind_int64(set, 2, child);
                step(set);
            }
        }
    }
}

void dbDatabase::appendToOwner(const dbFieldDescriptor& field, oid_t owner, oid_t child)
{
    std::string link = quoted(field.refTable + "_" + field.inverse);
    {
        sqlite3_stmt* stmt = statement("SELECT 1 FROM " + link + " WHERE _owner=? AND _ref=?");
        StatementUse use(stmt);
        sqlite3_bind_int64(stmt, 1, owner);
        sqlite3_bind_int64(stmt, 2, child);
        if (step(stmt))
            return;
    }
    sqlite3_stmt* stmt = statement("INSERT INTO " + link
        + " (_owner,_pos,_ref) SELECT ?1, coalesce(max(_pos)+1,0), ?2 FROM " + link + " WHERE _owner=?1");
    StatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, owner);
    sqlite3_bind_int64(stmt, 2, child);
    step(stmt);
}

void dbDatabase::removeFromOwner(const dbFieldDescriptor& field, oid_t owner, oid_t child)
{
    sqlite3_stmt* stmt = statement(
        "DELETE FROM " + quoted(field.refTable + "_" + field.inverse) + " WHERE _owner=? AND _ref=?");
    StatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, owner);
    sqlite3_bind_int64(stmt, 2, child);
    step(stmt);
}

void dbDatabase::removeRecord(const dbTableDescriptor& table, oid_t oid)
{
    requireRecord(table, oid);
    removeExisting(table, oid);
}

void dbDatabase::removeExisting(const dbTableDescriptor& table, oid_t oid)
{
    for (const auto& f : table.fields) {
        if (f->isArrayTable()) {
            std::string link = quoted(table.arrayTable(*f));
            if (f->flags & OWNER) {
                const dbTableDescriptor* childTable = dbTableDescriptor::lookup(f->refTable);
                std::vector<oid_t> children;
                {
                    sqlite3_stmt* stmt = statement("SELECT _ref FROM " + link + " WHERE _owner=?");
                    StatementUse use(stmt);
                    sqlite3_bind_int64(stmt, 1, oid);
                    while (step(stmt))
                        children.push_back(sqlite3_column_int64(stmt, 0));
                }
                if (childTable)
                    for (oid_t child : children)
                        if (exists(*childTable, child))
                            removeExisting(*childTable, child);
            }
            sqlite3_stmt* stmt = statement("DELETE FROM " + link + " WHERE _owner=?");
            StatementUse use(stmt);
            sqlite3_bind_int64(stmt, 1, oid);
            step(stmt);
        } else if (f->kind == dbFieldDescriptor::Reference && !f->inverse.empty()) {
            sqlite3_stmt* stmt
                = statement("SELECT " + quoted(f->name) + " FROM " + quoted(table.name) + " WHERE _oid=?");
            oid_t owner = 0;
            {
                StatementUse use(stmt);
                sqlite3_bind_int64(stmt, 1, oid);
                if (step(stmt))
                    owner = sqlite3_column_int64(stmt, 0);
            }
            if (owner)
                removeFromOwner(*f, owner, oid);
        }
    }
    sqlite3_stmt* stmt = statement("DELETE FROM " + quoted(table.name) + " WHERE _oid=?");
    StatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, oid);
    step(stmt);
}
