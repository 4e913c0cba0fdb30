#pragma once

#include <string>

// What the start-up finds in the database file of the data folder and the files SQLite keeps beside
// it (its log, the "-wal" file, and a rollback journal), looked at before the database is opened,
// without writing to any of them and without opening anything that could make it wait.
struct DatabaseFiles {
    enum Verdict {
        Usable, // missing or empty (a new database), or the program's with a log of its own or none
        ForeignFile, // tables that are not the program's, of this or any earlier data version
        ForeignLog, // a log that is not the database's: SQLite would replay it into the file
        Unreadable, // not a database file, or its first pages are damaged
        NoRights, // the file or its log may not be read by this account
        NotAFile, // something that is no regular file (a FIFO, a device, a folder): `notAFile` names it
        NewerVersion, // the program's, of a later data version than this program's
    };
    Verdict verdict = Usable;
    // The log holds transactions that were never moved into the file: the last run ended without
    // closing the database.
    bool logLeftBehind = false;
    // For NotAFile: which of the database file, its log and its journal it is.
    enum Which { DatabaseFile, LogFile, JournalFile } notAFile = DatabaseFile;
};

// A log belongs to its database when replaying it leaves the program's tables, and when it fits
// what the file tells of itself. Its page size is the file's. A transaction changes the database's
// size only by writing page 1, where the size is kept, and the program never shrinks a database: so
// the transactions before the log's first frame of page 1 leave the size the file had when the log
// began, at most the file's size now (a checkpoint cut short may have written later pages into the
// file), no transaction holds a page beyond the size it leaves, and the last leaves no fewer pages
// than the file has. A log without page 1 (bookings that do not grow the file) thus leaves exactly
// the file's size. Page 1's change counters begin at most one above the file's and reach it (a
// connection writes the counter it read plus one; the file holds the last first page moved into
// it). Another database's log ends below the file's counter or size, leaves another size, or holds
// pages at numbers this file does not have; the shop's own later log over an older copy put back by
// hand begins above the copy's counter or beyond its size. A log without page 1 of a database of
// exactly this file's size cannot be told by its frames.
//
// A file that claims more pages than it has (a checkpoint cut short after it wrote page 1) is judged
// with its log when the log holds every page it lacks, as SQLite reads the two; without such a log
// it is Unreadable.
DatabaseFiles inspectDatabaseFiles(const std::string& file);
