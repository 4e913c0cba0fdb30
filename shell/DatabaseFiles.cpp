#include "shell/DatabaseFiles.h"

#include "backup/ProgramSchema.h"
#include "data/DatabaseCheck.h"
#include "data/WriteAheadLog.h"

#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

enum class Schema { Program, Foreign, Unreadable };

// Whether the tables that a connection reads are the program's, of this or an earlier version.
Schema schemaOf(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    const bool readable = db
        && sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    Schema schema = !readable                         ? Schema::Unreadable
        : hasProgramSchema(db, SchemaExtent::Earlier) ? Schema::Program
                                                      : Schema::Foreign;
    sqlite3_close(db);
    return schema;
}

bool fitsFile(const WriteAheadLog& log, const DatabaseHeader& header, int64_t fileSize)
{
    if (log.pageSize != header.pageSize || int64_t(log.pagesAfterReplay) * log.pageSize < fileSize)
        return false;
    const uint64_t counter = header.changeCounter;
    return !log.lowestCounter || (*log.lowestCounter <= counter + 1 && *log.highestCounter >= counter);
}

} // namespace

DatabaseFiles inspectDatabaseFiles(const std::string& file)
{
    DatabaseFiles found;
    // SQLite keeps the log beside the file that a symbolic link names.
    std::error_code ec;
    const std::filesystem::path named = std::filesystem::canonical(file, ec);
    const WriteAheadLog log = readWriteAheadLog((ec ? file : named.string()) + "-wal");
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
    if (alone != Schema::Program) {
        found.verdict = alone == Schema::Foreign ? DatabaseFiles::ForeignFile : DatabaseFiles::Unreadable;
        return found;
    }
    if (found.logLeftBehind
        && (!fitsFile(log, *header, facts.st_size) || schemaOf(openFileWithLog(file)) != Schema::Program))
        found.verdict = DatabaseFiles::ForeignLog;
    return found;
}
