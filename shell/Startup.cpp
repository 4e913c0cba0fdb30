#include "shell/Startup.h"

#include "backup/Backup.h"
#include "backup/TBackupForm.h"
#include "backup/TemporaryFiles.h"
#include "data/DatabaseCheck.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "devices/PosDevices.h"
#include "platform/WaitCursor.h"
#include "shell/DataUpgrade.h"
#include "shell/DatabaseFiles.h"
#include "ui/Dialogs.h"

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether SQLite reads the file as it stands, with the log a run left behind (taking no lock and
// writing nothing), as a database whose every page is sound.
bool readsAsSoundDatabase(const std::string& path, bool logLeftBehind)
{
    sqlite3* db = logLeftBehind ? openFileWithLog(path) : openFileAlone(path);
    const bool sound = checkDatabase(db) == DatabaseHealth::Sound;
    sqlite3_close(db);
    return sound;
}

// Why the database of the data folder could not be opened: a folder or file that cannot be
// written (no right, or no room: a sound file that would not open), or a file that SQLite does
// not read as a sound database.
DatabaseStart openFailure(const KesraDatabase& db, const DatabaseFiles& files)
{
    if (db.rootPath.empty())
        return DatabaseStart::OpenFailed; // a data folder refused before it was taken
    const std::string file = db.databaseFile();
    struct stat facts { };
    if (access(db.rootPath.c_str(), W_OK | X_OK) != 0 || stat(file.c_str(), &facts) != 0
        || access(file.c_str(), R_OK | W_OK) != 0)
        return DatabaseStart::NotWritable;
    return readsAsSoundDatabase(file, files.logLeftBehind) ? DatabaseStart::NotWritable
                                                           : DatabaseStart::Damaged;
}

// The refusal for a data folder whose lock file cannot be made: a folder that cannot be written,
// or something in the lock file's place.
DatabaseStart lockFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ENOSPC:
    case EDQUOT:
        return DatabaseStart::NotWritable;
    default:
        return DatabaseStart::LockNotMade;
    }
}

DatabaseStart refusalOf(const DatabaseFiles& files)
{
    switch (files.verdict) {
    case DatabaseFiles::ForeignFile:
        return DatabaseStart::ForeignDatabase;
    case DatabaseFiles::ForeignLog:
        return DatabaseStart::ForeignLog;
    case DatabaseFiles::Unreadable:
        return DatabaseStart::Damaged;
    case DatabaseFiles::NoRights:
        return DatabaseStart::NotWritable;
    case DatabaseFiles::NewerVersion:
        return DatabaseStart::NewerVersion;
    case DatabaseFiles::NotAFile:
        return files.notAFile == DatabaseFiles::DatabaseFile ? DatabaseStart::DatabaseNotAFile
            : files.notAFile == DatabaseFiles::LogFile       ? DatabaseStart::LogNotAFile
                                                             : DatabaseStart::JournalNotAFile;
    case DatabaseFiles::Usable:
        break;
    }
    return DatabaseStart::Ready;
}

} // namespace

QString startFailedMessage(DatabaseStart start)
{
    const QString databaseFile = QString(programDatabaseName) + ".kes";
    QString cause;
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
    case DatabaseStart::ForeignDatabase:
        cause = QString(foreignDatabaseCause).arg(databaseFile);
        break;
    case DatabaseStart::ForeignLog:
        cause = QString(foreignLogCause).arg(databaseFile);
        break;
    case DatabaseStart::DatabaseNotAFile:
        cause = QString(notAFileCause).arg(databaseFile);
        break;
    case DatabaseStart::LogNotAFile:
        cause = QString(notAFileCause).arg(databaseFile + "-wal");
        break;
    case DatabaseStart::JournalNotAFile:
        cause = QString(notAFileCause).arg(databaseFile + "-journal");
        break;
    case DatabaseStart::LockNotMade:
        cause = QString(lockNotMadeCause).arg(QString(programDatabaseName) + ".lock");
        break;
    case DatabaseStart::OpenFailed:
        break;
    }
    QString message = databaseOpenFailedMessage;
    if (!cause.isEmpty())
        message += "\n" + cause;
    return message;
}

DatabaseStart startDatabase(KesraDatabase& db, bool* checkDue)
{
    DatabaseStart refusal = DatabaseStart::Ready;
    DatabaseFiles files;
    switch (db.hold(programDatabaseName)) {
    case KesraDatabase::Hold::InUse:
        refusal = DatabaseStart::InUse;
        break;
    case KesraDatabase::Hold::RefusedFolder:
        refusal = DatabaseStart::OpenFailed;
        break;
    case KesraDatabase::Hold::NoLock:
        refusal = lockFailure(db.lockError());
        break;
    case KesraDatabase::Hold::Held:
        // An open database is the program's already; reading its files beside its connection
        // could only take the connection's locks away.
        if (!db.handle()) {
            files = inspectDatabaseFiles(db.databaseFile());
            refusal = refusalOf(files);
        }
        if (refusal == DatabaseStart::Ready && !db.openHeldFile())
            refusal = openFailure(db, files);
        break;
    }
    if (refusal != DatabaseStart::Ready) {
        db.close();
        return refusal;
    }
    if (checkDue)
        *checkDue = files.logLeftBehind || !db.checkedToday();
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
        if (about->version < currentDataVersion) {
            // An upgrade of a large shop takes seconds before the main window shows anything.
            const WaitCursor upgrading;
            upgradeData(about);
        }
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

void checkDatabaseBehind(QWidget* owner)
{
    // The window ends the check before it goes: the check never calls into a window that is gone.
    mainDatabase.startCheck([owner] {
        QMetaObject::invokeMethod(
            owner,
            [owner] {
                if (mainDatabase.finishCheck(false) == false)
                    warningBox(damagedDatabaseWarning(), owner);
            },
            Qt::QueuedConnection);
    });
}

void runStartupDailyBackup(QWidget* owner)
{
    TBackupForm backupForm(owner);
    backupForm.runDailyBackup();
}
