// The tables of the record types: made in a new file, and given in an older file the columns and
// indexes it lacks.
#include "data/dbDatabase.h"
#include "data/dbTableStatements.h"

#include <set>
#include <sqlite3.h>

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
    forEachRowOnce("PRAGMA table_info(" + dbQuoted(table.name) + ")", "table_info", [&](sqlite3_stmt* info) {
        columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    });
    for (const auto& f : table.fields)
        if (!f->isArrayTable() && !columns.count(f->name))
            run("ALTER TABLE " + dbQuoted(table.name) + " ADD COLUMN " + columnDefinition(*f));
    for (size_t i = 1; i < statements.size(); ++i)
        run(statements[i]);
}
