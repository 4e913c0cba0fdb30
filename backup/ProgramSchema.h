#pragma once

struct sqlite3;

// How much of the program's schema a database must hold.
enum class SchemaExtent {
    // Every table and column that this program makes; indexes may be missing, as every start
    // makes them.
    Complete,
    // A database of an earlier data version: tables, columns and indexes that later versions add
    // may be missing, as the start-up adds them; not a column of a table's key, nor one of the
    // link tables of arrays.
    Earlier,
};

// True when every table and index of `db` is one that the program makes, defined exactly as the
// program defines it (names, column types, NOT NULL and conflict clauses, defaults, collations,
// keys, CHECK and generated columns), and the database holds nothing else: no other table,
// column, index, trigger or view, only SQLite's own statistics tables (made by ANALYZE, which
// opening the database drops). Definitions are compared token by token, so spacing, comments
// and the case of keywords do not matter, and SQLite's own reading of every column must agree.
bool hasProgramSchema(sqlite3* db, SchemaExtent extent);

// The data version of a database's AboutConfig row; 0 when it has none or it cannot be read.
int storedDataVersion(sqlite3* db);
