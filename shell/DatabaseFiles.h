#pragma once

#include <string>

// What the start-up finds in the database file of the data folder and the log beside it (its
// "-wal" file), looked at before the database is opened and without writing to either.
struct DatabaseFiles {
    enum Verdict {
        Usable, // missing or empty (a new database), or the program's with a log of its own or none
        ForeignFile, // tables that are not the program's, of this or any earlier data version
        ForeignLog, // a log that is not the database's: SQLite would replay it into the file
        Unreadable, // not a database file, or its first pages are damaged
    };
    Verdict verdict = Usable;
    // The log holds transactions that were never moved into the file: the last run ended without
    // closing the database.
    bool logLeftBehind = false;
};

// A log belongs to its database when replaying it leaves the program's tables, and when it fits
// what the file tells of itself: the same page size, no fewer pages than the file (the program
// never shrinks a database), and first-page change counters that begin at most one above the
// file's and reach it (a connection writes the counter it read plus one; the file holds the last
// first page moved into it). The shop's own later log over an older copy put back by hand begins
// above the copy's counter; another database's log ends below the file's counter or size.
DatabaseFiles inspectDatabaseFiles(const std::string& file);
