#pragma once

#include "data/dbDatabase.h"

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

// The statements of one table, each prepared on its first use and kept while the database is open,
// so that no statement text is built or looked up on a per-record path.
struct dbTableStatements {
    explicit dbTableStatements(const dbTableDescriptor& table);

    const dbTableDescriptor& table;
    std::string quotedName;
    std::vector<const dbFieldDescriptor*> columns; // stored in the table's own columns, in order
    std::vector<const dbFieldDescriptor*> arrays; // reference arrays, each in its link table
    std::vector<const dbFieldDescriptor*> inverses; // references listed in their owner's array
    bool ensured = false; // the table exists with every column and index

    sqlite3_stmt* fetch = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* exists = nullptr;

    struct ArrayStatements {
        std::string link; // the link table, quoted
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* clear = nullptr;
        sqlite3_stmt* add = nullptr;
        sqlite3_stmt* leaveOthers = nullptr; // an owned record leaves every other owner's array
        sqlite3_stmt* setOwner = nullptr; // the owned record's reference to its owner
    };
    std::vector<ArrayStatements> arrayStatements; // by arrays

    struct InverseStatements {
        std::string link; // the owner's link table, quoted
        sqlite3_stmt* owner = nullptr; // the stored reference
        sqlite3_stmt* listed = nullptr;
        sqlite3_stmt* append = nullptr;
        sqlite3_stmt* drop = nullptr;
    };
    std::vector<InverseStatements> inverseStatements; // by inverses

    // Updates by the columns they write, each marked '1' in order.
    std::unordered_map<std::string, sqlite3_stmt*> updates;
    // Selections by condition text ("\n" for the whole table).
    std::unordered_map<std::string, dbSelection> selections;
    // Existence checks by condition text.
    std::unordered_map<std::string, sqlite3_stmt*> conditions;
    // Reads of every selected record's columns, by condition text.
    std::unordered_map<std::string, sqlite3_stmt*> listings;
    // The first looks of listings that ask before many records (dbDatabase::readRecordsUpTo), by
    // condition text.
    struct FirstLook {
        sqlite3_stmt* look = nullptr; // how many, up to a limit, and their identifiers when byIds
        bool byIds = false; // the test scans to decide: the listing follows the identifiers found
    };
    std::unordered_map<std::string, FirstLook> firstLooks;
};

// Resets a kept statement and clears its bindings when the work with it ends, so that it holds no
// read position and no pointer into a record.
class dbStatementUse {
public:
    explicit dbStatementUse(sqlite3_stmt* stmt)
        : stmt(stmt)
    {
    }
    ~dbStatementUse();
    dbStatementUse(const dbStatementUse&) = delete;
    dbStatementUse& operator=(const dbStatementUse&) = delete;

private:
    sqlite3_stmt* stmt;
};

inline std::string dbQuoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// The table's stored columns, quoted and separated by commas.
std::string dbColumnNames(const dbTableStatements& table);
