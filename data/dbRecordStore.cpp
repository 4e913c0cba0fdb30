// Reading and writing records through the statements kept for their table.
#include "data/dbDatabase.h"
#include "data/dbTableStatements.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

void bindColumns(const dbTableStatements& table, sqlite3_stmt* stmt, const void* record)
{
    int index = 1;
    for (const dbFieldDescriptor* f : table.columns)
        f->bind(stmt, index++, record);
}

// Runs a kept statement with its parameters bound to `ids` in order; true when it yields a row.
template <class... Ids> bool stepWith(dbDatabase& database, sqlite3_stmt* stmt, Ids... ids)
{
    dbStatementUse use(stmt);
    int index = 0;
    (sqlite3_bind_int64(stmt, ++index, ids), ...);
    return database.step(stmt);
}

} // namespace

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

bool dbDatabase::fetch(const dbTableDescriptor& descriptor, oid_t oid, void* record, dbTextStore& texts)
{
    dbTableStatements& table = statementsOf(descriptor);
    sqlite3_stmt* stored = fetchStatement(table);
    {
        dbStatementUse use(stored);
        sqlite3_bind_int64(stored, 1, oid);
        // A record that is gone leaves the buffer, and the texts it points to, as they were.
        if (!step(stored))
            return false;
        readColumns(table, stored, 0, record, texts);
    }
    for (size_t i = 0; i < table.arrays.size(); ++i)
        table.arrays[i]->setRefs(record, linkedRefs(table, i, oid));
    return true;
}

void dbDatabase::readColumns(
    dbTableStatements& table, sqlite3_stmt* stmt, int first, void* record, dbTextStore& texts)
{
    texts.begin();
    int column = first;
    for (const dbFieldDescriptor* f : table.columns)
        f->fetch(stmt, column++, record, texts);
    texts.keep();
}

std::string dbColumnNames(const dbTableStatements& table)
{
    std::string list;
    for (const dbFieldDescriptor* f : table.columns)
        list += (list.empty() ? "" : ",") + dbQuoted(f->name);
    return list;
}

sqlite3_stmt* dbDatabase::fetchStatement(dbTableStatements& table)
{
    if (!table.fetch)
        table.fetch = prepare("SELECT " + (table.columns.empty() ? std::string("1") : dbColumnNames(table))
            + " FROM " + table.quotedName + " WHERE _oid=?");
    return table.fetch;
}

std::vector<oid_t> dbDatabase::linkedRefs(dbTableStatements& table, size_t array, oid_t oid)
{
    auto& statements = table.arrayStatements[array];
    if (!statements.read)
        statements.read = prepare("SELECT _ref FROM " + statements.link + " WHERE _owner=? ORDER BY _pos");
    dbStatementUse use(statements.read);
    sqlite3_bind_int64(statements.read, 1, oid);
    std::vector<oid_t> refs;
    while (step(statements.read))
        refs.push_back(sqlite3_column_int64(statements.read, 0));
    return refs;
}

bool dbDatabase::exists(const dbTableDescriptor& descriptor, oid_t oid)
{
    if (oid <= 0)
        return false;
    dbTableStatements& table = statementsOf(descriptor);
    if (!table.exists)
        table.exists = prepare("SELECT 1 FROM " + table.quotedName + " WHERE _oid=?");
    return stepWith(*this, table.exists, oid);
}

oid_t dbDatabase::insertRecord(const dbTableDescriptor& descriptor, void* record)
{
    beforeChange();
    dbTableStatements& table = statementsOf(descriptor);
    if (!table.insert) {
        if (table.columns.empty()) {
            table.insert = prepare("INSERT INTO " + table.quotedName + " DEFAULT VALUES");
        } else {
            std::string marks;
            for (size_t i = 0; i < table.columns.size(); ++i)
                marks += i ? ",?" : "?";
            table.insert = prepare(
                "INSERT INTO " + table.quotedName + " (" + dbColumnNames(table) + ") VALUES (" + marks + ")");
        }
    }
    {
        dbStatementUse use(table.insert);
        bindColumns(table, table.insert, record);
        step(table.insert);
    }
    oid_t oid = sqlite3_last_insert_rowid(db);
    if (!table.arrays.empty())
        writeArrays(table, oid, record, false);
    for (size_t i = 0; i < table.inverses.size(); ++i)
        if (oid_t owner = table.inverses[i]->getRef(record))
            appendToOwner(table, i, owner, oid);
    return oid;
}

void dbDatabase::requireRecord(dbTableStatements& table, oid_t oid)
{
    if (!exists(table.table, oid))
        throw dbException(0, "record no longer exists: " + table.table.name + " " + std::to_string(oid));
}

void dbDatabase::updateRecord(const dbTableDescriptor& descriptor, oid_t oid, void* record)
{
    beforeChange();
    dbTableStatements& table = statementsOf(descriptor);
    // Only the columns whose stored value differs are written, so that the indexes over the others
    // are left alone and a commit writes less. Reading the stored row also tells a record that is gone.
    std::string changed(table.columns.size(), '0');
    bool anyChanged = false;
    {
        sqlite3_stmt* stored = fetchStatement(table);
        dbStatementUse use(stored);
        sqlite3_bind_int64(stored, 1, oid);
        if (!step(stored))
            throw dbException(0, "record no longer exists: " + table.table.name + " " + std::to_string(oid));
        for (size_t i = 0; i < table.columns.size(); ++i) {
            if (!table.columns[i]->holds(stored, int(i), record)) {
                changed[i] = '1';
                anyChanged = true;
            }
        }
    }
    // A record that moves to another owner leaves the old owner's array and joins the new one.
    for (size_t i = 0; i < table.inverses.size(); ++i) {
        const oid_t before = ownerOf(table, i, oid);
        const oid_t after = table.inverses[i]->getRef(record);
        if (before != after) {
            if (before)
                removeFromOwner(table, i, before, oid);
            if (after)
                appendToOwner(table, i, after, oid);
        }
    }
    if (anyChanged) {
        sqlite3_stmt*& update = table.updates[changed];
        if (!update) {
            std::string assignments;
            for (size_t i = 0; i < table.columns.size(); ++i)
                if (changed[i] == '1')
                    assignments += (assignments.empty() ? "" : ",") + dbQuoted(table.columns[i]->name) + "=?";
            update = prepare("UPDATE " + table.quotedName + " SET " + assignments + " WHERE _oid=?");
        }
        dbStatementUse use(update);
        int index = 1;
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (changed[i] == '1')
                table.columns[i]->bind(update, index++, record);
        sqlite3_bind_int64(update, index, oid);
        step(update);
    }
    if (!table.arrays.empty())
        writeArrays(table, oid, record, true);
}

void dbDatabase::writeArrays(dbTableStatements& table, oid_t oid, const void* record, bool replace)
{
    for (size_t a = 0; a < table.arrays.size(); ++a) {
        const dbFieldDescriptor& f = *table.arrays[a];
        auto& array = table.arrayStatements[a];
        std::vector<oid_t> refs = f.getRefs(record);
        if (replace) {
            if (f.flags & OWNER) {
                // The owned records are kept by their own reference to the owner: one that is
                // linked but missing from a stale copy of the array is kept, not dropped.
                for (oid_t child : linkedRefs(table, a, oid))
                    if (std::find(refs.begin(), refs.end(), child) == refs.end())
                        refs.push_back(child);
            }
            if (!array.clear)
                array.clear = prepare("DELETE FROM " + array.link + " WHERE _owner=?");
            stepWith(*this, array.clear, oid);
        }
        if (!array.add)
            array.add = prepare("INSERT INTO " + array.link + " (_owner,_pos,_ref) VALUES (?,?,?)");
        for (size_t i = 0; i < refs.size(); ++i)
            stepWith(*this, array.add, oid, int64_t(i), refs[i]);
        if ((f.flags & OWNER) && !f.inverse.empty()) {
            // A record has one owner: listed here, it leaves any other owner's array.
            if (!array.leaveOthers)
                array.leaveOthers = prepare("DELETE FROM " + array.link + " WHERE _ref=? AND _owner<>?");
            if (!array.setOwner)
                array.setOwner = prepare(
                    "UPDATE " + dbQuoted(f.refTable) + " SET " + dbQuoted(f.inverse) + "=? WHERE _oid=?");
            for (oid_t child : refs) {
                stepWith(*this, array.leaveOthers, child, oid);
                stepWith(*this, array.setOwner, oid, child);
            }
        }
    }
}

oid_t dbDatabase::ownerOf(dbTableStatements& table, size_t inverse, oid_t oid)
{
    auto& statements = table.inverseStatements[inverse];
    if (!statements.owner)
        statements.owner = prepare("SELECT " + dbQuoted(table.inverses[inverse]->name) + " FROM "
            + table.quotedName + " WHERE _oid=?");
    dbStatementUse use(statements.owner);
    sqlite3_bind_int64(statements.owner, 1, oid);
    return step(statements.owner) ? sqlite3_column_int64(statements.owner, 0) : 0;
}

void dbDatabase::appendToOwner(dbTableStatements& table, size_t inverse, oid_t owner, oid_t child)
{
    auto& statements = table.inverseStatements[inverse];
    if (!statements.listed)
        statements.listed = prepare("SELECT 1 FROM " + statements.link + " WHERE _owner=? AND _ref=?");
    if (stepWith(*this, statements.listed, owner, child))
        return;
    if (!statements.append)
        statements.append = prepare("INSERT INTO " + statements.link
            + " (_owner,_pos,_ref) SELECT ?1, coalesce(max(_pos)+1,0), ?2 FROM " + statements.link
            + " WHERE _owner=?1");
    stepWith(*this, statements.append, owner, child);
}

void dbDatabase::removeFromOwner(dbTableStatements& table, size_t inverse, oid_t owner, oid_t child)
{
    auto& statements = table.inverseStatements[inverse];
    if (!statements.drop)
        statements.drop = prepare("DELETE FROM " + statements.link + " WHERE _owner=? AND _ref=?");
    stepWith(*this, statements.drop, owner, child);
}

void dbDatabase::removeRecord(const dbTableDescriptor& descriptor, oid_t oid)
{
    beforeChange();
    dbTableStatements& table = statementsOf(descriptor);
    requireRecord(table, oid);
    removeExisting(table, oid);
}

void dbDatabase::removeExisting(dbTableStatements& table, oid_t oid)
{
    for (size_t a = 0; a < table.arrays.size(); ++a) {
        const dbFieldDescriptor& f = *table.arrays[a];
        auto& array = table.arrayStatements[a];
        if (f.flags & OWNER) {
            const std::vector<oid_t> children = linkedRefs(table, a, oid);
            if (const dbTableDescriptor* childTable = dbTableDescriptor::lookup(f.refTable)) {
                dbTableStatements& child = statementsOf(*childTable);
                for (oid_t each : children)
                    if (exists(*childTable, each))
                        removeExisting(child, each);
            }
        }
        if (!array.clear)
            array.clear = prepare("DELETE FROM " + array.link + " WHERE _owner=?");
        stepWith(*this, array.clear, oid);
    }
    for (size_t i = 0; i < table.inverses.size(); ++i)
        if (oid_t owner = ownerOf(table, i, oid))
            removeFromOwner(table, i, owner, oid);
    if (!table.remove)
        table.remove = prepare("DELETE FROM " + table.quotedName + " WHERE _oid=?");
    stepWith(*this, table.remove, oid);
}
