#include "data/dbDatabase.h"

#include "data/Big5.h"
#include "data/dbCursor.h"
#include "data/dbTableStatements.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sqlite3.h>
#include <strings.h>

namespace {

dbDatabase* currentDatabase = nullptr;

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
// The record's texts and bytes stay in place while its statement runs; the statement's bindings are
// cleared when its use ends.
void bindText(sqlite3_stmt* s, int i, const char* v)
{
    sqlite3_bind_text(s, i, v ? v : "", -1, SQLITE_STATIC);
}
void bindBlob(sqlite3_stmt* s, int i, const void* data, size_t size)
{
    sqlite3_bind_blob64(s, i, size ? data : "", size, SQLITE_STATIC);
}
int64_t columnInt(sqlite3_stmt* s, int c)
{
    return sqlite3_column_int64(s, c);
}
double columnReal(sqlite3_stmt* s, int c)
{
    return sqlite3_column_double(s, c);
}
const char* columnText(sqlite3_stmt* s, int c, size_t& size)
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    size = size_t(sqlite3_column_bytes(s, c));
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

dbStatementUse::~dbStatementUse()
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void dbTextStore::Arena::clear()
{
    block = 0;
    used = 0;
}

char* dbTextStore::Arena::allocate(size_t size)
{
    while (block < blocks.size() && used + size > sizes[block]) {
        ++block;
        used = 0;
    }
    if (block == blocks.size()) {
        size_t capacity = std::max<size_t>(size, sizes.empty() ? 512 : sizes.back() * 2);
        blocks.push_back(std::make_unique<char[]>(capacity));
        sizes.push_back(capacity);
        used = 0;
    }
    char* place = blocks[block].get() + used;
    used += size;
    return place;
}

const char* dbTextStore::add(const char* text, size_t size)
{
    char* copy = fetching.allocate(size + 1);
    std::memcpy(copy, text, size);
    copy[size] = '\0';
    return copy;
}

void dbTextStore::begin()
{
    fetching.clear();
}

void dbTextStore::keep()
{
    std::swap(kept, fetching);
}

dbTableStatements::dbTableStatements(const dbTableDescriptor& table)
    : table(table)
    , quotedName(dbQuoted(table.name))
{
    for (const auto& f : table.fields) {
        if (f->isArrayTable()) {
            arrays.push_back(f.get());
            arrayStatements.push_back({ dbQuoted(table.arrayTable(*f)) });
            continue;
        }
        columns.push_back(f.get());
        if (f->kind == dbFieldDescriptor::Reference && !f->inverse.empty()) {
            inverses.push_back(f.get());
            inverseStatements.push_back({ dbQuoted(f->refTable + "_" + f->inverse) });
        }
    }
}

int64_t dbRow::integer(int column) const
{
    const dbValue& v = values.at(column);
    if (auto i = std::get_if<int64_t>(&v))
        return *i;
    if (auto d = std::get_if<double>(&v))
        return int64_t(*d);
    if (auto t = std::get_if<std::string>(&v))
        return std::strtoll(t->c_str(), nullptr, 10);
    return 0;
}

double dbRow::real(int column) const
{
    const dbValue& v = values.at(column);
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto i = std::get_if<int64_t>(&v))
        return double(*i);
    if (auto t = std::get_if<std::string>(&v))
        return std::strtod(t->c_str(), nullptr);
    return 0;
}

std::string dbRow::text(int column) const
{
    const dbValue& v = values.at(column);
    if (auto t = std::get_if<std::string>(&v))
        return *t;
    if (auto i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    return {};
}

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

namespace {

std::string columnDefinition(const dbFieldDescriptor& field)
{
    return dbQuoted(field.name) + " " + field.sqlType() + " NOT NULL DEFAULT " + field.sqlDefault();
}

} // namespace

std::vector<std::string> dbSchemaStatements(const dbTableDescriptor& table)
{
    std::string create
        = "CREATE TABLE IF NOT EXISTS " + dbQuoted(table.name) + " (_oid INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& f : table.fields)
        if (!f->isArrayTable())
            create += ", " + columnDefinition(*f);
    std::vector<std::string> statements { create + ")" };
    for (const auto& f : table.fields) {
        if (f->isArrayTable()) {
            std::string link = dbQuoted(table.arrayTable(*f));
            statements.push_back("CREATE TABLE IF NOT EXISTS " + link
                + " (_owner INTEGER NOT NULL, _pos INTEGER NOT NULL, _ref INTEGER NOT NULL,"
                  " PRIMARY KEY (_owner, _pos)) WITHOUT ROWID");
            statements.push_back("CREATE INDEX IF NOT EXISTS "
                + dbQuoted("idx_" + table.arrayTable(*f) + "_ref") + " ON " + link + " (_ref)");
        } else if (f->flags & (INDEXED | HASHED)) {
            statements.push_back("CREATE INDEX IF NOT EXISTS " + dbQuoted("idx_" + table.name + "_" + f->name)
                + " ON " + dbQuoted(table.name) + " (" + dbQuoted(f->name) + ")");
        }
    }
    for (const auto& columns : table.indexes) {
        std::string name = "idx_" + table.name;
        std::string list;
        for (const std::string& column : columns) {
            name += "_" + column;
            list += (list.empty() ? "" : ",") + dbQuoted(column);
        }
        statements.push_back("CREATE INDEX IF NOT EXISTS " + dbQuoted(name) + " ON " + dbQuoted(table.name)
            + " (" + list + ")");
    }
    return statements;
}

void dbDatabase::createTable(const dbTableDescriptor& table)
{
    const std::vector<std::string> statements = dbSchemaStatements(table);
    run(statements.front());

    // Columns that an older file lacks are added before the indexes on them; stored columns are
    // never dropped.
    std::set<std::string> columns;
    sqlite3_stmt* info = nullptr;
    check(sqlite3_prepare_v2(
              db, ("PRAGMA table_info(" + dbQuoted(table.name) + ")").c_str(), -1, &info, nullptr),
        "table_info");
    while (sqlite3_step(info) == SQLITE_ROW)
        columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    sqlite3_finalize(info);
    for (const auto& f : table.fields)
        if (!f->isArrayTable() && !columns.count(f->name))
            run("ALTER TABLE " + dbQuoted(table.name) + " ADD COLUMN " + columnDefinition(*f));
    for (size_t i = 1; i < statements.size(); ++i)
        run(statements[i]);
}

namespace {

// Binds a condition's values to the first parameters of a statement; a statement with fewer
// parameters (a count without the order's) takes the first ones.
void bindValues(sqlite3_stmt* stmt, const std::vector<dbValue>& values)
{
    const int count = std::min(int(values.size()), sqlite3_bind_parameter_count(stmt));
    for (int index = 1; index <= count; ++index) {
        const dbValue& value = values[index - 1];
        if (auto i = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(stmt, index, *i);
        else if (auto d = std::get_if<double>(&value))
            sqlite3_bind_double(stmt, index, *d);
        else if (auto t = std::get_if<std::string>(&value))
            sqlite3_bind_text64(stmt, index, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8);
        else
            sqlite3_bind_null(stmt, index);
    }
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A condition text split into its test and its "order by" clause (either may be empty), at the last
// "order by" outside parentheses and quotes.
std::pair<std::string, std::string> splitCondition(const std::string& text)
{
    size_t split = std::string::npos;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (i == 0 || !isWordCharacter(text[i - 1]))
            && strncasecmp(text.c_str() + i, "order", 5) == 0) {
            size_t j = i + 5;
            size_t spaces = j;
            while (spaces < text.size() && std::isspace(static_cast<unsigned char>(text[spaces])))
                ++spaces;
            if (spaces > j && strncasecmp(text.c_str() + spaces, "by", 2) == 0
                && (spaces + 2 == text.size() || !isWordCharacter(text[spaces + 2])))
                split = i;
        }
    }
    auto trimmed = [](std::string s) {
        const size_t first = s.find_first_not_of(" \t\n");
        if (first == std::string::npos)
            return std::string();
        return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
    };
    if (split == std::string::npos)
        return { trimmed(text), {} };
    return { trimmed(text.substr(0, split)), trimmed(text.substr(split)) };
}

} // namespace

const dbSelection& dbDatabase::selection(const dbTableDescriptor& table, const dbQuery* condition)
{
    dbTableStatements& statements = statementsOf(table);
    static const std::string wholeTable = "\n";
    const std::string& text = condition ? condition->text() : wholeTable;
    auto found = statements.selections.find(text);
    if (found != statements.selections.end())
        return found->second;

    auto [test, order] = splitCondition(condition ? text : std::string());
    std::string from = " FROM " + dbQuoted(table.name) + (test.empty() ? "" : " WHERE " + test);
    if (order.empty() && test.empty())
        order = "ORDER BY _oid";
    const std::string ids = "SELECT _oid" + from + (order.empty() ? "" : " " + order) + " LIMIT ? OFFSET ?";
    dbSelection selection;
    selection.ids = prepare(ids);
    selection.count = prepare("SELECT count(*)" + from);
    // A condition that no index answers, or an order that no index gives, has the engine look at
    // every record: then all identifiers are read in that one pass.
    sqlite3_stmt* plan = nullptr;
    check(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + ids).c_str(), -1, &plan, nullptr), ids.c_str());
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        if ((!test.empty() && detail.rfind("SCAN ", 0) == 0)
            || detail.find("TEMP B-TREE") != std::string::npos)
            selection.scans = true;
    }
    sqlite3_finalize(plan);
    return statements.selections.emplace(text, selection).first->second;
}

int64_t dbDatabase::countSelected(const dbSelection& selection, const std::vector<dbValue>& values)
{
    begin();
    dbStatementUse use(selection.count);
    bindValues(selection.count, values);
    return step(selection.count) ? sqlite3_column_int64(selection.count, 0) : 0;
}

void dbDatabase::readSelected(const dbSelection& selection, const std::vector<dbValue>& values,
    int64_t offset, int64_t limit, std::vector<oid_t>& ids)
{
    begin();
    sqlite3_stmt* stmt = selection.ids;
    dbStatementUse use(stmt);
    bindValues(stmt, values);
    const int parameters = sqlite3_bind_parameter_count(stmt);
    sqlite3_bind_int64(stmt, parameters - 1, limit);
    sqlite3_bind_int64(stmt, parameters, offset);
    while (step(stmt))
        ids.push_back(sqlite3_column_int64(stmt, 0));
}

bool dbDatabase::exists(const dbTableDescriptor& table, const dbQuery& condition)
{
    dbTableStatements& statements = statementsOf(table);
    sqlite3_stmt*& stmt = statements.conditions[condition.text()];
    if (!stmt) {
        const std::string test = splitCondition(condition.text()).first;
        stmt = prepare(
            "SELECT 1 FROM " + statements.quotedName + (test.empty() ? "" : " WHERE " + test) + " LIMIT 1");
    }
    dbStatementUse use(stmt);
    bindValues(stmt, condition.values());
    return step(stmt);
}

std::vector<dbRow> dbDatabase::selectRows(const dbQuery& select)
{
    sqlite3_stmt* stmt = statement(select.text());
    if (!sqlite3_stmt_readonly(stmt))
        throw dbException(SQLITE_READONLY, "not a read-only statement: " + select.text());
    dbStatementUse use(stmt);
    bindValues(stmt, select.values());
    std::vector<dbRow> rows;
    const int columns = sqlite3_column_count(stmt);
    while (step(stmt)) {
        dbRow& row = rows.emplace_back();
        row.values.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.values.emplace_back(int64_t(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                row.values.emplace_back(std::monostate());
                break;
            default:
                row.values.emplace_back(
                    std::string(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, c)),
                        size_t(sqlite3_column_bytes(stmt, c))));
            }
        }
    }
    return rows;
}

int64_t dbDatabase::executeWrite(const dbQuery& write)
{
    beforeChange();
    sqlite3_stmt* stmt = statement(write.text());
    dbStatementUse use(stmt);
    bindValues(stmt, write.values());
    while (step(stmt)) { }
    return sqlite3_changes64(db);
}

dbRow dbDatabase::selectRow(const dbQuery& select)
{
    std::vector<dbRow> rows = selectRows(select);
    return rows.empty() ? dbRow() : std::move(rows.front());
}
