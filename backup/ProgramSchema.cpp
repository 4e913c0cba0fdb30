#include "backup/ProgramSchema.h"

#include "data/Big5.h"
#include "data/Records.h"
#include "data/dbDatabase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One token of SQL text as SQLite reads it. Names and keywords are kept in upper case (SQLite
// compares them without regard to case) and remember whether they were quoted, since a quoted
// keyword is a name; literals keep their text; spaces and comments are dropped.
struct Token {
    enum Kind { Word, QuotedName, String, Blob, Number, Symbol };
    Kind kind;
    std::string text;
    bool operator==(const Token&) const = default;
};
using Tokens = std::vector<Token>;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes SQLite takes into a name: ASCII letters and digits, "_", "$" and every byte of a
// multi-byte character.
bool isNameByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return isDigit(c) || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_' || c == '$'
        || u >= 0x80;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The length of the number at `at` as SQLite's tokenizer reads it; 0 when a name character
// follows it, which SQLite refuses.
size_t numberLength(const std::string& sql, size_t at)
{
    const size_t n = sql.size();
    size_t end = at;
    auto digits = [&](auto accepts) {
        while (end < n && accepts(sql[end]))
            ++end;
    };
    if (sql[at] == '0' && at + 2 < n && (sql[at + 1] == 'x' || sql[at + 1] == 'X')
        && isHexDigit(sql[at + 2])) {
        end = at + 2;
        digits(isHexDigit);
    } else {
        digits(isDigit);
        if (end < n && sql[end] == '.') {
            ++end;
            digits(isDigit);
        }
        if (end < n && (sql[end] == 'e' || sql[end] == 'E')) {
            size_t exponent = end + 1;
            if (exponent < n && (sql[exponent] == '+' || sql[exponent] == '-'))
                ++exponent;
            if (exponent < n && isDigit(sql[exponent])) {
                end = exponent;
                digits(isDigit);
            }
        }
    }
    return end < n && isNameByte(sql[end]) ? 0 : end - at;
}

// The tokens of SQL text; nothing when SQLite would find a token it cannot read, or a parameter,
// which a stored definition never holds.
std::optional<Tokens> tokenize(const std::string& sql)
{
    static const char* const symbols[] = { "->>", "->", "||", "<=", "<>", "<<", ">=", ">>", "==", "!=", "-",
        "(", ")", ";", "+", "*", "/", "%", "=", "<", ">", ",", "&", "~", "|", "." };
    Tokens tokens;
    const size_t n = sql.size();
    size_t at = 0;
    while (at < n) {
        const char c = sql[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
            ++at;
        } else if (sql.compare(at, 2, "--") == 0) {
            at = std::min(sql.find('\n', at), n);
        } else if (sql.compare(at, 2, "/*") == 0) {
            const size_t end = sql.find("*/", at + 2);
            at = end == std::string::npos ? n : end + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::string text;
            size_t end = at + 1;
            for (;; ++end) {
                if (end >= n)
                    return std::nullopt;
                if (sql[end] == close) {
                    if (close != ']' && end + 1 < n && sql[end + 1] == close) {
                        text += close;
                        ++end;
                        continue;
                    }
                    break;
                }
                text += sql[end];
            }
            tokens.push_back(
                c == '\'' ? Token { Token::String, text } : Token { Token::QuotedName, upper(text) });
            at = end + 1;
        } else if ((c == 'x' || c == 'X') && at + 1 < n && sql[at + 1] == '\'') {
            const size_t end = sql.find('\'', at + 2);
            if (end == std::string::npos || (end - at) % 2 != 0)
                return std::nullopt;
            for (size_t digit = at + 2; digit < end; ++digit)
                if (!isHexDigit(sql[digit]))
                    return std::nullopt;
            tokens.push_back({ Token::Blob, upper(sql.substr(at + 2, end - at - 2)) });
            at = end + 1;
        } else if (isDigit(c) || (c == '.' && at + 1 < n && isDigit(sql[at + 1]))) {
            const size_t length = numberLength(sql, at);
            if (length == 0)
                return std::nullopt;
            tokens.push_back({ Token::Number, sql.substr(at, length) });
            at += length;
        } else if (c == '?' || c == ':' || c == '@' || c == '#' || c == '$') {
            return std::nullopt;
        } else if (isNameByte(c)) {
            size_t end = at;
            while (end < n && isNameByte(sql[end]))
                ++end;
            tokens.push_back({ Token::Word, upper(sql.substr(at, end - at)) });
            at = end;
        } else {
            const char* const* symbol = std::find_if(std::begin(symbols), std::end(symbols),
                [&](const char* s) { return sql.compare(at, std::strlen(s), s) == 0; });
            if (symbol == std::end(symbols))
                return std::nullopt;
            tokens.push_back({ Token::Symbol, *symbol });
            at += std::strlen(*symbol);
        }
    }
    return tokens;
}

bool isSymbol(const Token& token, const char* symbol)
{
    return token.kind == Token::Symbol && token.text == symbol;
}

// A CREATE TABLE statement cut into its parts: "CREATE TABLE name", each column's definition by
// the column's name, the table constraints in order, and what follows the closing parenthesis.
struct TableDefinition {
    Tokens head;
    std::map<std::string, Tokens> columns;
    std::vector<Tokens> constraints;
    Tokens tail;
};

bool addTableItem(TableDefinition& table, Tokens item)
{
    static const std::set<std::string> constraintWords
        = { "CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN" };
    if (item.empty())
        return false;
    if (item[0].kind == Token::Word && constraintWords.count(item[0].text)) {
        table.constraints.push_back(std::move(item));
        return true;
    }
    const std::string name = item[0].text;
    return table.columns.emplace(name, std::move(item)).second;
}

std::optional<TableDefinition> parseTable(const std::string& sql)
{
    std::optional<Tokens> tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;
    auto open = std::find_if(tokens->begin(), tokens->end(), [](const Token& t) { return isSymbol(t, "("); });
    if (open == tokens->end())
        return std::nullopt;
    TableDefinition table;
    table.head.assign(tokens->begin(), open);
    Tokens item;
    int depth = 0;
    for (auto at = open + 1; at != tokens->end(); ++at) {
        if (depth == 0 && isSymbol(*at, ")")) {
            if (!addTableItem(table, std::move(item)))
                return std::nullopt;
            table.tail.assign(at + 1, tokens->end());
            return table;
        }
        if (depth == 0 && isSymbol(*at, ",")) {
            if (!addTableItem(table, std::move(item)))
                return std::nullopt;
            item.clear();
            continue;
        }
        depth += isSymbol(*at, "(") ? 1 : isSymbol(*at, ")") ? -1 : 0;
        item.push_back(*at);
    }
    return std::nullopt;
}

std::string columnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

struct SchemaObject {
    std::string type;
    std::string name;
    std::string table;
    std::optional<std::string> sql; // none for an index SQLite makes for a constraint
};

// The schema objects of a database by their names in upper case; nothing when it cannot be read.
std::optional<std::map<std::string, SchemaObject>> schemaObjects(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    std::map<std::string, SchemaObject> objects;
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        SchemaObject object { columnText(stmt, 0), columnText(stmt, 1), columnText(stmt, 2), std::nullopt };
        if (sqlite3_column_type(stmt, 3) != SQLITE_NULL)
            object.sql = columnText(stmt, 3);
        objects[upper(object.name)] = std::move(object);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return objects;
}

// SQLite's own reading of a table's columns, by name in upper case: declared type, NOT NULL,
// default, place in the key and hidden or generated.
using ColumnFacts = std::tuple<std::string, int, std::optional<std::string>, int, int>;

std::optional<std::map<std::string, ColumnFacts>> columnFacts(sqlite3* db, const std::string& table)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)", -1, &stmt,
            nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_bind_text(stmt, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    std::map<std::string, ColumnFacts> columns;
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::optional<std::string> defaultValue;
        if (sqlite3_column_type(stmt, 3) != SQLITE_NULL)
            defaultValue = columnText(stmt, 3);
        columns[upper(columnText(stmt, 0))] = { upper(columnText(stmt, 1)), sqlite3_column_int(stmt, 2),
            defaultValue, sqlite3_column_int(stmt, 4), sqlite3_column_int(stmt, 5) };
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return columns;
}

// A database in memory holding the program's schema as a new database file gets it.
class ProgramSchemaDatabase {
public:
    ProgramSchemaDatabase()
    {
        registerRecordTypes();
        made = sqlite3_open(":memory:", &db) == SQLITE_OK && registerBig5Collation(db) == SQLITE_OK;
        for (const dbTableDescriptor* table : dbTableDescriptor::registry()) {
            recordTables.insert(upper(table->name));
            for (const std::string& statement : dbSchemaStatements(*table))
                made = made && sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~ProgramSchemaDatabase() { sqlite3_close(db); }
    ProgramSchemaDatabase(const ProgramSchemaDatabase&) = delete;
    ProgramSchemaDatabase& operator=(const ProgramSchemaDatabase&) = delete;

    sqlite3* handle() const { return made ? db : nullptr; }
    // Whether the start-up adds the columns that a table of this name lacks: it does so for the
    // tables of record types, not for the link tables of their arrays or SQLite's own.
    bool addsMissingColumns(const std::string& table) const { return recordTables.count(upper(table)) > 0; }

private:
    sqlite3* db = nullptr;
    bool made = false;
    std::set<std::string> recordTables;
};

// Whether `table` is defined as the program defines `programTable`, column by column; with
// columnsMayBeMissing it may lack columns outside the table's key.
bool sameTable(sqlite3* db, const SchemaObject& table, sqlite3* program, const SchemaObject& programTable,
    bool columnsMayBeMissing)
{
    if (!table.sql || !programTable.sql)
        return false;
    std::optional<TableDefinition> have = parseTable(*table.sql);
    std::optional<TableDefinition> want = parseTable(*programTable.sql);
    if (!have || !want || have->head != want->head || have->tail != want->tail
        || have->constraints != want->constraints)
        return false;
    for (const auto& [name, definition] : have->columns) {
        auto wanted = want->columns.find(name);
        if (wanted == want->columns.end() || wanted->second != definition)
            return false;
    }
    if (!columnsMayBeMissing && have->columns.size() != want->columns.size())
        return false;

    // SQLite reads the same columns with the same facts, and the key is whole.
    std::optional<std::map<std::string, ColumnFacts>> haveFacts = columnFacts(db, table.name);
    std::optional<std::map<std::string, ColumnFacts>> wantFacts = columnFacts(program, programTable.name);
    if (!haveFacts || !wantFacts || haveFacts->size() != have->columns.size())
        return false;
    for (const auto& [name, facts] : *haveFacts) {
        auto wanted = wantFacts->find(name);
        if (!have->columns.count(name) || wanted == wantFacts->end() || wanted->second != facts)
            return false;
    }
    for (const auto& [name, facts] : *wantFacts)
        if (std::get<3>(facts) > 0 && !haveFacts->count(name))
            return false;
    return true;
}

// SQLite's statistics tables as ANALYZE makes them (sqlite_stat2 and sqlite_stat3 by versions and
// builds of the past): SQLite's own, not foreign. Opening the database drops them.
bool isStatisticsTable(const SchemaObject& object)
{
    static const std::map<std::string, std::string> definitions = {
        { "SQLITE_STAT1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)" },
        { "SQLITE_STAT2", "CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)" },
        { "SQLITE_STAT3", "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)" },
        { "SQLITE_STAT4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)" },
    };
    const auto found = definitions.find(upper(object.name));
    return object.type == "table" && found != definitions.end() && object.sql
        && tokenize(*object.sql) == tokenize(found->second);
}

bool sameIndex(const SchemaObject& index, const SchemaObject& programIndex)
{
    if (!index.sql || !programIndex.sql)
        return !index.sql && !programIndex.sql;
    std::optional<Tokens> have = tokenize(*index.sql);
    return have && have == tokenize(*programIndex.sql);
}

} // namespace

bool hasProgramSchema(sqlite3* db, SchemaExtent extent)
{
    ProgramSchemaDatabase program;
    if (!program.handle())
        return false;
    std::optional<std::map<std::string, SchemaObject>> wanted = schemaObjects(program.handle());
    std::optional<std::map<std::string, SchemaObject>> objects = schemaObjects(db);
    if (!wanted || !objects)
        return false;
    for (const auto& [name, object] : *objects) {
        if (isStatisticsTable(object))
            continue;
        auto found = wanted->find(name);
        if (found == wanted->end() || found->second.type != object.type
            || upper(found->second.table) != upper(object.table))
            return false;
        const bool same = object.type == "table" ? sameTable(db, object, program.handle(), found->second,
                              extent == SchemaExtent::Earlier && program.addsMissingColumns(object.name))
                                                 : object.type == "index" && sameIndex(object, found->second);
        if (!same)
            return false;
    }
    // Every start makes the indexes a database lacks, so an archive made before an index was
    // added still restores; its tables must all be there.
    const auto tables = [](const std::map<std::string, SchemaObject>& all) {
        return std::count_if(all.begin(), all.end(),
            [](const auto& each) { return each.second.type == "table" && !isStatisticsTable(each.second); });
    };
    return extent == SchemaExtent::Earlier || tables(*objects) == tables(*wanted);
}

int storedDataVersion(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "SELECT version FROM AboutConfig ORDER BY _oid LIMIT 1", -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}
