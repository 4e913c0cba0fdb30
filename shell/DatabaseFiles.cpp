#include "shell/DatabaseFiles.h"

#include "backup/ProgramSchema.h"
#include "data/DatabaseCheck.h"
#include "data/SettingRecords.h"
#include "data/WriteAheadLog.h"

#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

enum class Schema { Program, Newer, Foreign, Unreadable };

// Whether the tables that a connection reads are the program's, of this or an earlier version, or
// of a later one; closes the connection.
Schema schemaOf(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    const bool readable = db
        && sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    Schema schema = !readable                          ? Schema::Unreadable
        : !hasProgramSchema(db, SchemaExtent::Earlier) ? Schema::Foreign
        : storedDataVersion(db) > currentDataVersion   ? Schema::Newer
                                                       : Schema::Program;
    sqlite3_close(db);
    return schema;
}

bool fitsFile(const WriteAheadLog& log, const DatabaseHeader& header, int64_t fileSize)
{
    const int64_t pageSize = log.pageSize;
    if (log.pageSize != header.pageSize || log.pageBeyondSize || log.pagesAfterReplay * pageSize < fileSize)
        return false;
    if (log.highestSizeBeforeFirstPage != 0
        && (log.lowestSizeBeforeFirstPage != log.highestSizeBeforeFirstPage
            || log.highestSizeBeforeFirstPage * pageSize > fileSize))
        return false;
    const uint64_t counter = header.changeCounter;
    return !log.lowestCounter || (*log.lowestCounter <= counter + 1 && *log.highestCounter >= counter);
}

// Whether the log holds every page that the file lacks of the size the log leaves. A checkpoint
// copies the log's pages into the file in the order of their numbers; one cut short after it wrote
// page 1, which holds the new size, leaves a file that claims more pages than it has until the log
// completes it. SQLite never writes the page that holds the lock bytes at 1 GiB.
bool completesFile(const WriteAheadLog& log, int64_t fileSize)
{
    const uint32_t lockBytePage = uint32_t(0x40000000 / log.pageSize) + 1;
    for (auto page = uint32_t(fileSize / log.pageSize) + 1; page <= log.pagesAfterReplay; ++page)
        if (page != lockBytePage && !log.holds(page))
            return false;
    return true;
}

} // namespace

DatabaseFiles inspectDatabaseFiles(const std::string& file)
{
    DatabaseFiles found;
    // SQLite keeps the log and the journal beside the file that a symbolic link names.
    std::error_code ec;
    const std::filesystem::path named = std::filesystem::canonical(file, ec);
    const std::string base = ec ? file : named.string();
    const FileAtPath files[] = { lookAtFile(file), lookAtFile(base + "-wal"), lookAtFile(base + "-journal") };
    for (DatabaseFiles::Which which :
        { DatabaseFiles::DatabaseFile, DatabaseFiles::LogFile, DatabaseFiles::JournalFile })
        if (files[which] == FileAtPath::NotAFile) {
            found.verdict = DatabaseFiles::NotAFile;
            found.notAFile = which;
            return found;
        }
    for (FileAtPath each : files)
        if (each == FileAtPath::NotReadable) {
            found.verdict = DatabaseFiles::NoRights;
            return found;
        }

    const WriteAheadLog log = readWriteAheadLog(base + "-wal");
    found.logLeftBehind = log.committedFrames > 0;
    struct stat facts { };
    if (stat(file.c_str(), &facts) != 0 || facts.st_size == 0) {
        // SQLite would delete a log beside an empty file: it is no log of a database of the program.
        if (found.logLeftBehind)
            found.verdict = DatabaseFiles::ForeignLog;
        return found;
    }
    const std::optional<DatabaseHeader> header = readDatabaseHeader(file);
    const Schema alone = header ? schemaOf(openFileAlone(file)) : Schema::Unreadable;
    // A file that does not read alone is judged with its log only when the log completes it: it
    // was cut short while its log was moved into it.
    const bool cutShort = alone == Schema::Unreadable && header && found.logLeftBehind
        && log.pageSize == header->pageSize && completesFile(log, facts.st_size);
    if (alone == Schema::Foreign || (alone == Schema::Unreadable && !cutShort)) {
        found.verdict = alone == Schema::Foreign ? DatabaseFiles::ForeignFile : DatabaseFiles::Unreadable;
        return found;
    }
    if (!found.logLeftBehind) {
        if (alone == Schema::Newer)
            found.verdict = DatabaseFiles::NewerVersion;
        return found;
    }
    // The version is read with the log, which may have changed it: before anything could move the
    // log into the file.
    const Schema withLog
        = fitsFile(log, *header, facts.st_size) ? schemaOf(openFileWithLog(file)) : Schema::Foreign;
    if (withLog == Schema::Newer)
        found.verdict = DatabaseFiles::NewerVersion;
    else if (withLog != Schema::Program)
        found.verdict = cutShort ? DatabaseFiles::Unreadable : DatabaseFiles::ForeignLog;
    return found;
}
