#include "shell/Startup.h"

#include "backup/TBackupForm.h"
#include "backup/TemporaryFiles.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "devices/PosDevices.h"
#include "shell/DataUpgrade.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether SQLite reads the file as it stands (without its log, taking no lock and writing nothing)
// as a database whose every page is sound.
bool readsAsSoundDatabase(const std::string& path)
{
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(c >> 4) & 0xF];
            uri += hex[c & 0xF];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool sound
        = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW
        && std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return sound;
}

// Why the database of the data folder could not be opened: a folder or file that cannot be
// written (no right, or no room: a sound file that would not open), or a file that SQLite does
// not read as a sound database.
DatabaseStart openFailure(const KesraDatabase& db)
{
    if (db.rootPath.empty())
        return DatabaseStart::OpenFailed; // a data folder refused before it was taken
    const std::string file = db.databaseFile();
    struct stat facts { };
    if (access(db.rootPath.c_str(), W_OK | X_OK) != 0 || stat(file.c_str(), &facts) != 0
        || access(file.c_str(), R_OK | W_OK) != 0)
        return DatabaseStart::NotWritable;
    return readsAsSoundDatabase(file) ? DatabaseStart::NotWritable : DatabaseStart::Damaged;
}

} // namespace

QString startFailedMessage(DatabaseStart start)
{
    const char* cause = nullptr;
    switch (start) {
    case DatabaseStart::Ready:
        return {};
    case DatabaseStart::InUse:
        return databaseInUseMessage;
    case DatabaseStart::NewerVersion:
        cause = newerDatabaseCause;
        break;
    case DatabaseStart::Damaged:
        cause = damagedDatabaseCause;
        break;
    case DatabaseStart::NotWritable:
        cause = unwritableDatabaseCause;
        break;
    case DatabaseStart::OpenFailed:
        break;
    }
    QString message = databaseOpenFailedMessage;
    if (cause)
        message += "\n" + QString(cause);
    return message;
}

DatabaseStart startDatabase(KesraDatabase& db)
{
    if (!db.open(programDatabaseName)) {
        const DatabaseStart failure = openFailure(db);
        db.close();
        return failure;
    }
    if (db.userCount() > 1) {
        db.close();
        return DatabaseStart::InUse;
    }
    removeLeftoverTemporaryFiles(db.rootPath);
    try {
        KesraCursor<AboutConfig> about(dbCursorForUpdate);
        selectSingleRow(about, AboutConfig {});
        // Records written by a later program may mean what this one cannot tell: leave them alone.
        if (about->version > currentDataVersion) {
            db.rollback();
            db.close();
            return DatabaseStart::NewerVersion;
        }
        companyName = QString::fromUtf8(about->regName);
        upgradeData(about);
        loadProgramSettings();
    } catch (const dbException& error) {
        // A file cut short or with damaged pages may open and fail only when its records are read.
        const int code = error.getErrCode() & 0xFF;
        const bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
        const bool unwritable = code == SQLITE_READONLY || code == SQLITE_FULL || code == SQLITE_CANTOPEN;
        if (!damaged && !unwritable)
            throw;
        db.close();
        return damaged ? DatabaseStart::Damaged : DatabaseStart::NotWritable;
    }
    return DatabaseStart::Ready;
}

void loadProgramSettings()
{
    dbCursor<POSReceiptSetup> receipt;
    if (receipt.select() > 0)
        decimalPlaces = receipt->dec_len;
    dbCursor<SystemConfig> config;
    if (config.select() > 0) {
        drawerPort = config->drawer;
        displayPort = config->display;
    }
}

void runStartupDailyBackup(QWidget* owner)
{
    TBackupForm backupForm(owner);
    backupForm.runDailyBackup();
}
