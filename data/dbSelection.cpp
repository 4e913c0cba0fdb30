// Statements built from condition texts and queries: the selections of cursors, existence checks,
// sums and counts, and set-based writes, every value bound.
#include "data/dbDatabase.h"
#include "data/dbTableStatements.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>
#include <strings.h>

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

// The clauses of a selection of a table by a condition text: FROM, WHERE (empty without a test),
// and the ORDER BY, the condition's own or the stored order when it selects the whole table.
struct SelectionClauses {
    std::string from;
    std::string where;
    std::string order;
    bool tested;
};

SelectionClauses selectionClauses(const std::string& quotedName, const std::string& condition)
{
    auto [test, order] = splitCondition(condition);
    if (order.empty() && test.empty())
        order = "ORDER BY _oid";
    return { " FROM " + quotedName, test.empty() ? "" : " WHERE " + test, order.empty() ? "" : " " + order,
        !test.empty() };
}

// The field `name` of `table` that a referred path names at one of its steps: a reference on the
// way (`last` false) or a stored column at its end. Raises dbException for any other name, so that
// no name of a path reaches a statement unchecked.
const dbFieldDescriptor& referredField(
    const dbTableDescriptor& table, const std::string& name, bool last, const std::string& path)
{
    const dbFieldDescriptor* field = table.find(name);
    if (!field || field->isArrayTable() || (!last && field->kind != dbFieldDescriptor::Reference))
        throw dbException(0,
            "the referred path " + path + " names " + name + ", which is no "
                + (last ? "column" : "reference") + " of " + table.name);
    return *field;
}

// The statement of a listing (dbDatabase::readRecords): the table's stored columns, then the
// texts of the referred paths. Each record that a path prefix leads to is joined once, as a
// subquery that shows only columns named "_referred<join>_<column>", so that the column names of
// the condition still name the listed table's own. Every name of a path is checked against the
// tables' descriptions and quoted; the aliases are numbers.
std::string listingStatement(
    const dbTableStatements& table, const std::string& condition, const dbReferredPaths& referred)
{
    struct Join {
        std::string prefix; // the reference fields that lead to the record, each followed by "."
        std::string table;
        std::string on; // the value of the reference that designates the record
        std::vector<std::string> shown; // the columns its subquery shows
    };
    std::vector<Join> joins;
    std::string columns;
    for (const std::string& path : referred) {
        std::vector<std::string> names;
        for (size_t start = 0, dot = 0; dot != std::string::npos; start = dot + 1) {
            dot = path.find('.', start);
            names.push_back(path.substr(start, dot == std::string::npos ? dot : dot - start));
        }
        const dbTableDescriptor* from = &table.table;
        if (names.size() == 1)
            referredField(*from, names.front(), true, path);
        std::string value = table.quotedName + "." + dbQuoted(names.front()), prefix;
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            from = dbTableDescriptor::lookup(referredField(*from, names[i], false, path).refTable);
            if (!from)
                throw dbException(0, "no record on the way of " + path);
            const std::string& column = referredField(*from, names[i + 1], i + 2 == names.size(), path).name;
            prefix += names[i] + ".";
            auto join
                = std::find_if(joins.begin(), joins.end(), [&](const Join& j) { return j.prefix == prefix; });
            if (join == joins.end())
                join = joins.insert(joins.end(), { prefix, from->name, value, {} });
            auto shown = std::find(join->shown.begin(), join->shown.end(), column);
            if (shown == join->shown.end())
                shown = join->shown.insert(join->shown.end(), column);
            const std::string alias = "_referred" + std::to_string(join - joins.begin());
            value = alias + "." + alias + "_" + std::to_string(shown - join->shown.begin());
        }
        columns += "," + value;
    }
    std::string joined;
    for (size_t j = 0; j < joins.size(); ++j) {
        const std::string alias = "_referred" + std::to_string(j);
        joined += " LEFT JOIN (SELECT _oid AS " + alias;
        for (size_t c = 0; c < joins[j].shown.size(); ++c)
            joined += "," + dbQuoted(joins[j].shown[c]) + " AS " + alias + "_" + std::to_string(c);
        joined += " FROM " + dbQuoted(joins[j].table) + ") AS " + alias + " ON " + alias + "." + alias + "="
            + joins[j].on;
    }
    const SelectionClauses clauses = selectionClauses(table.quotedName, condition);
    return "SELECT " + table.quotedName + "._oid" + (table.columns.empty() ? "" : "," + dbColumnNames(table))
        + columns + clauses.from + joined + clauses.where + clauses.order;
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

    const SelectionClauses clauses
        = selectionClauses(statements.quotedName, condition ? text : std::string());
    const std::string ids
        = "SELECT _oid" + clauses.from + clauses.where + clauses.order + " LIMIT ? OFFSET ?";
    dbSelection selection;
    selection.ids = prepare(ids);
    selection.count = prepare("SELECT count(*)" + clauses.from + clauses.where);
    // A condition that no index answers, or an order that no index gives, has the engine look at
    // every record: then all identifiers are read in that one pass.
    forEachRowOnce("EXPLAIN QUERY PLAN " + ids, ids.c_str(), [&](sqlite3_stmt* plan) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        if ((clauses.tested && detail.rfind("SCAN ", 0) == 0)
            || detail.find("TEMP B-TREE") != std::string::npos)
            selection.scans = true;
    });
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

dbReferredTexts::dbReferredTexts(dbReferredPaths paths)
    : paths(std::move(paths))
    , texts(this->paths.size())
{
}

const std::optional<QString>& dbReferredTexts::found(std::string_view path) const
{
    const auto named = std::find(paths.cbegin(), paths.cend(), path);
    if (named == paths.cend())
        throw dbException(0, "the listing reads no referred path " + std::string(path));
    return texts[named - paths.cbegin()];
}

int64_t dbDatabase::readRecords(const dbTableDescriptor& table, const dbQuery& condition,
    const dbReferredPaths& referred, void* record, dbTextStore& texts,
    const std::function<void(oid_t, const dbReferredTexts&)>& visit)
{
    return readListing(
        statementsOf(table), condition.text(), condition.values(), referred, record, texts, visit);
}

int64_t dbDatabase::readRecordsUpTo(const dbTableDescriptor& table, const dbQuery& condition,
    const dbReferredPaths& referred, int64_t most, const std::function<bool()>& readMore, void* record,
    dbTextStore& texts, const std::function<void(oid_t, const dbReferredTexts&)>& visit)
{
    dbTableStatements& statements = statementsOf(table);
    const auto [test, order] = splitCondition(condition.text());
    dbTableStatements::FirstLook& first = statements.firstLooks[condition.text()];
    if (!first.look) {
        const std::string limited = "SELECT _oid FROM " + statements.quotedName
            + (test.empty() ? "" : " WHERE " + test) + " LIMIT ?";
        // A test that scans a table or a whole index to decide (the members of a number part) is
        // not run twice: the listing follows the identifiers found. One that an index search answers
        // is searched again by the listing, which then reads in the order of the index, unsorted.
        forEachRowOnce("EXPLAIN QUERY PLAN " + limited, limited.c_str(), [&](sqlite3_stmt* plan) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
            if (detail.rfind("SCAN ", 0) == 0)
                first.byIds = true;
        });
        first.look = prepare("SELECT count(*), "
            + std::string(first.byIds ? "json_group_array(_oid)" : "NULL") + " FROM (" + limited + ")");
    }
    int64_t found = 0;
    std::string ids;
    size_t testValues = 0;
    {
        dbStatementUse use(first.look);
        bindValues(first.look, condition.values());
        const int limit = sqlite3_bind_parameter_count(first.look);
        testValues = size_t(limit - 1);
        sqlite3_bind_int64(first.look, limit, most + 1);
        if (step(first.look)) {
            found = sqlite3_column_int64(first.look, 0);
            if (first.byIds)
                ids.assign(reinterpret_cast<const char*>(sqlite3_column_text(first.look, 1)),
                    size_t(sqlite3_column_bytes(first.look, 1)));
        }
    }
    if (found == 0 || (found > most && !readMore()))
        return 0;
    if (found > most || !first.byIds)
        return readListing(statements, condition.text(), condition.values(), referred, record, texts, visit);
    // The records found, by their identifiers, in the condition's order (whose values, if any, follow
    // the identifiers).
    std::vector<dbValue> values { std::move(ids) };
    const std::vector<dbValue>& given = condition.values();
    values.insert(
        values.end(), given.begin() + std::ptrdiff_t(std::min(testValues, given.size())), given.end());
    const std::string byIds = statements.quotedName + "._oid IN (SELECT value FROM json_each(?)) "
        + (order.empty() ? "ORDER BY " + statements.quotedName + "._oid" : order);
    return readListing(statements, byIds, values, referred, record, texts, visit);
}

int64_t dbDatabase::readListing(dbTableStatements& statements, const std::string& condition,
    const std::vector<dbValue>& values, const dbReferredPaths& referred, void* record, dbTextStore& texts,
    const std::function<void(oid_t, const dbReferredTexts&)>& visit)
{
    std::string key = condition;
    for (const std::string& path : referred)
        key += "\n" + path;
    sqlite3_stmt*& stmt = statements.listings[key];
    if (!stmt)
        stmt = prepare(listingStatement(statements, condition, referred));
    dbStatementUse use(stmt);
    bindValues(stmt, values);
    const int firstReferred = 1 + int(statements.columns.size());
    dbReferredTexts found(referred);
    int64_t read = 0;
    while (step(stmt)) {
        readColumns(statements, stmt, 1, record, texts);
        for (int i = 0; i < int(found.texts.size()); ++i) {
            const int column = firstReferred + i;
            if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
                found.texts[i].reset();
            else
                found.texts[i]
                    = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                        sqlite3_column_bytes(stmt, column));
        }
        ++read;
        visit(oid_t(sqlite3_column_int64(stmt, 0)), found);
    }
    return read;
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

sqlite3_stmt* dbDatabase::readStatement(const dbQuery& select)
{
    sqlite3_stmt* stmt = statement(select.text());
    if (!sqlite3_stmt_readonly(stmt))
        throw dbException(SQLITE_READONLY, "not a read-only statement: " + select.text());
    bindValues(stmt, select.values());
    return stmt;
}

void dbDatabase::readRow(sqlite3_stmt* stmt, dbRow& row)
{
    const int columns = sqlite3_column_count(stmt);
    row.values.reserve(size_t(columns));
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
            row.values.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, c)),
                size_t(sqlite3_column_bytes(stmt, c))));
        }
    }
}

std::vector<dbRow> dbDatabase::selectRows(const dbQuery& select)
{
    sqlite3_stmt* stmt = readStatement(select);
    dbStatementUse use(stmt);
    std::vector<dbRow> rows;
    while (step(stmt))
        readRow(stmt, rows.emplace_back());
    return rows;
}

int64_t dbDatabase::forEachRow(const dbQuery& select, const std::function<void(const dbRow&)>& visit)
{
    sqlite3_stmt* stmt = readStatement(select);
    dbStatementUse use(stmt);
    dbRow row;
    int64_t visited = 0;
    while (step(stmt)) {
        row.values.clear();
        readRow(stmt, row);
        visit(row);
        ++visited;
    }
    return visited;
}

dbRow dbDatabase::selectRow(const dbQuery& select)
{
    sqlite3_stmt* stmt = readStatement(select);
    dbStatementUse use(stmt);
    dbRow row;
    if (step(stmt))
        readRow(stmt, row);
    return row;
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
