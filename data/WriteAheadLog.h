#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the write-ahead log beside a database (its "-wal" file) would give the database when SQLite
// opens it, read from the log's bytes as SQLite's recovery reads them: a header with the page size,
// two salts and a checksum, then frames of one page each, valid while they carry the header's salts
// and the running checksum, and replayed up to the last valid frame that ends a transaction.
struct WriteAheadLog {
    // Frames that SQLite would replay; 0 for a missing, empty or unreadable log, which it ignores.
    int committedFrames = 0;
    uint32_t pageSize = 0;
    // The database's size in pages after the last replayed transaction.
    uint32_t pagesAfterReplay = 0;
    // The change counters (header bytes 24-27) of the first page in the replayed frames, lowest and
    // highest; none when no replayed frame holds the first page. A connection writes the counter it
    // read with the first page plus one, so the counters of one database only grow.
    std::optional<uint32_t> lowestCounter;
    std::optional<uint32_t> highestCounter;
};

WriteAheadLog readWriteAheadLog(const std::string& path);

// The page size and change counter from the header of a database file; none when the file does not
// begin with an SQLite header.
struct DatabaseHeader {
    uint32_t pageSize = 0;
    uint32_t changeCounter = 0;
};
std::optional<DatabaseHeader> readDatabaseHeader(const std::string& path);
