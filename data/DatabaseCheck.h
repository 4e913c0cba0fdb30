#pragma once

#include <string>

struct sqlite3;

// Connections that read a database file without changing it or any file beside it. Both take no
// lock, so they read while another connection holds the file, and both know the collation "BIG5".
// Null when the file cannot be opened.
//
// The file as it stands, without its log: SQLite's "immutable" reading.
sqlite3* openFileAlone(const std::string& path);
// The file with the transactions of its log (the "-wal" file, which must exist), as a connection of
// the program would see them: replayed in memory, never checkpointed into the file, no "-shm" file
// made. Closing a connection drops the locks that the process holds on its files, so one opened
// while the program's own connection holds the database stays open until that one closed.
sqlite3* openFileWithLog(const std::string& path);

// What a check of a database found.
enum class DatabaseHealth {
    Sound,
    Damaged, // a damaged page, or an index whose entries are not its table's
    NotChecked, // interrupted, or the file could not be read
};

// SQLite's quick check of every page (the structure of each table and index, the records on each
// page, NOT NULL and CHECK constraints), and then whether every index on columns holds exactly one
// entry, with the same values, for each row of its table: the quick check does not compare an index
// with its table, and an index with a wrong key finds no record where one exists.
DatabaseHealth checkDatabase(sqlite3* db);

// The same check of a database file that nothing writes meanwhile, read by up to `readers`
// connections at once, each its own (openFileAlone): the quick check on one while the others
// compare each table's rows and each of its indexes, a pass each. The first damage or failure
// stops the others.
DatabaseHealth checkDatabaseFile(const std::string& path, int readers);
