#include "backup/Backup.h"

#include "backup/ProgramSchema.h"
#include "backup/TemporaryFiles.h"

#include "data/DatabaseCheck.h"

#include "data/Big5.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/TypedNumbers.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

dbDateTime todayAtMidnight()
{
    dbDateTime today = dbDateTime::current();
    setTimeOfDay(today, QStringLiteral("00:00"));
    return today;
}

std::string trimmed(const char* text)
{
    return trimText(QString::fromUtf8(text)).toStdString();
}

std::function<int64_t(const std::string&)>& freeSpaceProbe()
{
    static std::function<int64_t(const std::string&)> probe;
    return probe;
}

// The bytes a user may still write on the file system holding `folder`; -1 when unknown.
int64_t freeSpace(const std::string& folder)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    struct statvfs facts { };
    if (statvfs(folder.c_str(), &facts) != 0)
        return -1;
    unsigned long long available = static_cast<unsigned long long>(facts.f_bavail) * facts.f_frsize;
    return available > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : int64_t(available);
}

bool isFolder(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}

// Removes an SQLite file with the side files a connection may have left beside it.
void removeDatabaseFile(const std::string& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        std::remove((path + suffix).c_str());
}

// The database file, read through the connection's own handle of it: closing a second handle of
// the file would drop the locks the connection holds on it.
class DatabaseFileReader : public QIODevice {
public:
    explicit DatabaseFileReader(sqlite3* db)
    {
        sqlite3_int64 bytes = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods || file->pMethods->xFileSize(file, &bytes) != SQLITE_OK)
            file = nullptr;
        fileSize = bytes;
    }
    bool open() { return file && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 size() const override { return fileSize; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, fileSize - pos());
        if (count <= 0)
            return 0;
        return file->pMethods->xRead(file, data, int(count), pos()) == SQLITE_OK ? count : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    sqlite3_file* file = nullptr;
    qint64 fileSize = 0;
};

// Moves every committed page from the log into the database file and empties the log.
bool checkpointFully(sqlite3* db)
{
    int logFrames = 0, checkpointed = 0;
    return sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed)
        == SQLITE_OK
        && logFrames == checkpointed;
}

// The same file: the same path once links and ".." are resolved, or the same inode.
bool isSameFile(const std::string& one, const std::string& other)
{
    auto resolved = [](const std::string& path) {
        std::error_code ec;
        fs::path full = fs::weakly_canonical(fs::absolute(path), ec);
        return ec ? fs::absolute(path).lexically_normal() : full;
    };
    if (resolved(one) == resolved(other))
        return true;
    struct stat oneFacts { };
    struct stat otherFacts { };
    return stat(one.c_str(), &oneFacts) == 0 && stat(other.c_str(), &otherFacts) == 0
        && oneFacts.st_dev == otherFacts.st_dev && oneFacts.st_ino == otherFacts.st_ino;
}

bool hasSqliteHeader(const std::string& path)
{
    static const char header[16] = "SQLite format 3";
    char bytes[16] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool complete = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    return complete && std::memcmp(bytes, header, sizeof bytes) == 0;
}

// The cause that the system's error number of a failed file operation in `folder` names; a
// folder that cannot be written only when `writing` was the operation.
ArchiveFailure failureOf(int systemError, const std::string& folder, bool writing)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return { ArchiveFailure::DiskFull, folder };
    case EACCES:
    case EPERM:
    case EROFS:
        return writing ? ArchiveFailure { ArchiveFailure::FolderNotWritable, folder } : ArchiveFailure {};
    default:
        return {};
    }
}

void tell(ArchiveFailure* why, ArchiveFailure failure)
{
    if (why)
        *why = std::move(failure);
}

QString folderText(const ArchiveFailure& why)
{
    return QString::fromStdString(why.folder);
}

QString causeText(const ArchiveFailure& why)
{
    switch (why.cause) {
    case ArchiveFailure::DiskFull:
        return QString("「%1」所在的磁碟已滿.").arg(folderText(why));
    case ArchiveFailure::FolderNotWritable:
        return QString("資料夾「%1」不能寫入.").arg(folderText(why));
    case ArchiveFailure::ArchiveUnusable:
        return QStringLiteral("備份檔案已損壞, 或不是本程式的備份.");
    case ArchiveFailure::Unknown:
        break;
    }
    return {};
}

QString withComponentText(QString message, const QString& componentText)
{
    if (!componentText.isEmpty())
        message += "\n" + componentText;
    return message;
}

} // namespace

QString databaseDamagedMessage()
{
    return QStringLiteral("資料庫已損壞, 不能備份. 現有的備份檔案保留不變. ") + restoreLastGoodCopy;
}

QString damagedDatabaseWarning()
{
    return QStringLiteral("資料庫已損壞! ") + restoreLastGoodCopy;
}

QString backupFailureText(const ArchiveFailure& why, const QString& componentText)
{
    const QString cause = causeText(why);
    return withComponentText(
        backupFailedMessage + (cause.isEmpty() ? QString() : " " + cause), componentText);
}

QString restoreFailureText(const ArchiveFailure& why, const QString& componentText)
{
    const QString cause = causeText(why);
    return withComponentText(
        cause.isEmpty() ? QString(restoreFailedMessage) : "修復失敗. " + cause + " 請重新執行程式.",
        componentText);
}

QString trimText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

BackupRecord newBackupSettings(const std::string& rootPath)
{
    BackupRecord settings;
    settings.lastBackupDate = todayAtMidnight();
    if (rootPath.size() >= 2 && rootPath.compare(rootPath.size() - 2, 2, "db") == 0)
        settings.totalBackup = 3;
    return settings;
}

std::string dailyBackupName(const std::string& dbName, int copy)
{
    return dbName + std::to_string(copy) + ".ovb";
}

std::string exitBackupName(const std::string& dbName, int copy)
{
    return dbName + std::to_string(copy) + "T.ovb";
}

namespace {

// The copy number to write now; the counter moves on to the next one, round over the copies kept.
int advanceCopyCounter(BackupRecord& settings)
{
    int copy = settings.lastBackup;
    int copies = settings.totalBackup > 0 ? settings.totalBackup : 1; // a damaged count must not divide by 0
    settings.lastBackup = int1((copy + 1) % copies);
    return copy;
}

} // namespace

std::optional<std::string> takeDailyBackup(BackupRecord& settings, const std::string& dbName)
{
    if (!settings.everyday)
        return std::nullopt;
    dbDateTime day = settings.lastBackupDate;
    QString backupTime = timeOfDayText(day);
    dbDateTime today = todayAtMidnight();
    // Setting a time of day on "no date" would give today: such a row was never backed up.
    if (day.isValid() && setTimeOfDay(day, QStringLiteral("00:00")) && day == today)
        return std::nullopt;
    settings.lastBackupDate = today;
    setTimeOfDay(settings.lastBackupDate, backupTime);
    settings.isEveryTime = false;
    return dailyBackupName(dbName, advanceCopyCounter(settings));
}

std::optional<std::string> takeExitBackup(BackupRecord& settings, const std::string& dbName)
{
    if (!settings.everytime)
        return std::nullopt;
    settings.isEveryTime = true;
    return exitBackupName(dbName, advanceCopyCounter(settings));
}

std::vector<std::string> backupFolders(const BackupRecord& settings, const std::string& rootPath)
{
    std::vector<std::string> folders;
    for (auto [used, path] : { std::pair { settings.backupPath, trimmed(settings.path) },
             std::pair { settings.backupPath2, trimmed(settings.path2) } })
        if (used && !path.empty() && isFolder(path))
            folders.push_back(path);
    if (folders.empty())
        folders.push_back(rootPath);
    return folders;
}

int32_t volumeLimit(const std::string& path)
{
    int64_t available = freeSpace(fs::absolute(fs::path(path)).parent_path().string());
    if (available < 0)
        return 0;
    if (available > INT32_MAX)
        return INT32_MAX;
    return int32_t(available - 1024);
}

void setFreeSpaceProbeForTesting(std::function<int64_t(const std::string& folder)> probe)
{
    freeSpaceProbe() = std::move(probe);
}

std::optional<int64_t> typedHour(const QString& text)
{
    // From the field's lowest: the box shows a stored interval below 0 as it is, and the window
    // must close with it (only hourly backups need one above 0).
    return typedInteger(text, std::numeric_limits<int1>::min(), std::numeric_limits<int64_t>::max());
}

std::optional<BackupSettingsProblem> checkBackupSettings(const BackupSettingsInput& input)
{
    auto folderMissing = [](const QString& path) { return !QFileInfo(path).isDir(); };
    if (input.backupPath && folderMissing(input.path))
        return BackupSettingsProblem { input.path + "資料夾不存在.", BackupSettingsProblem::Path };
    if (input.backupPath2 && folderMissing(input.path2))
        return BackupSettingsProblem { input.path2 + "資料夾不存在.", BackupSettingsProblem::Path2 };
    if (input.backupPath && input.backupPath2 && input.path == input.path2)
        return BackupSettingsProblem { "兩個備份位置不能相同." };
    if (input.totalBackup > 127)
        return BackupSettingsProblem { "保留數目必須小過128." };
    const std::optional<int64_t> hour = typedHour(input.hour);
    if (!hour)
        return BackupSettingsProblem { "數值錯誤." };
    if (*hour > 127)
        return BackupSettingsProblem { "每小時必須小過128." };
    if (input.everyhour && !input.everytime)
        return BackupSettingsProblem { "如選擇每小時, 必須選擇每次離開" };
    if (input.everyhour && *hour <= 0)
        return BackupSettingsProblem { "每小時必須輸入-127." };
    return std::nullopt;
}

bool isDatabaseFile(const KesraDatabase& db, const std::string& path)
{
    std::error_code ec;
    const std::string live = db.databaseFile();
    const std::string linked = fs::canonical(live, ec).string();
    std::vector<std::string> files { db.lockFile() };
    for (const std::string& base : { live, linked })
        for (const char* suffix : { "", "-wal", "-shm", "-journal" })
            if (!base.empty())
                files.push_back(base + suffix);
    return std::any_of(
        files.begin(), files.end(), [&](const std::string& file) { return isSameFile(file, path); });
}

BackupOutcome archiveDatabase(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why)
{
    tell(why, {});
    if (!db.isOpen() || !db.handle() || isDatabaseFile(db, archivePath))
        return BackupOutcome::Failed;
    // It reads the log as it was, which the checkpoint below would move into the file.
    db.finishCheck(true);
    db.commit();
    db.touchFile();
    // The file alone then holds the database. Only a checkpoint writes to it, and none runs while
    // the exclusive transaction is open: no commit ends it before the caller's after the backup.
    if (!checkpointFully(db.handle())) {
        const int error = sqlite3_errcode(db.handle()) & 0xFF;
        // A log whose pages do not fit the file: the database is damaged, as a check would find.
        if (error == SQLITE_CORRUPT || error == SQLITE_NOTADB) {
            db.recordCheck(false);
            return BackupOutcome::DatabaseDamaged;
        }
        if (error == SQLITE_FULL)
            tell(why, { ArchiveFailure::DiskFull, db.rootPath });
        return BackupOutcome::Failed;
    }
    db.lock();
    const bool sound = checkDatabase(db.handle()) == DatabaseHealth::Sound;
    db.recordCheck(sound);
    if (!sound)
        return BackupOutcome::DatabaseDamaged;
    const std::string folder = fs::absolute(archivePath).parent_path().string();
    removeLeftoverTemporaryFiles(folder);
    DatabaseFileReader file(db.handle());
    if (!file.open())
        return BackupOutcome::Failed;
    if (archive.BackupEntries({ { db.databaseFile(), db.databaseFile(), &file } }, archivePath))
        return BackupOutcome::Written;
    tell(why, failureOf(archive.SystemError(), folder, archive.ErrorCode() == 4));
    return BackupOutcome::Failed;
}

BackupOutcome backupDatabaseTo(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why)
{
    archive.MaxSize = INT32_MAX;
    return archiveDatabase(db, archive, archivePath, why);
}

bool isUsableDatabaseFile(const std::string& path)
{
    if (!hasSqliteHeader(path))
        return false;
    // Read as it stands, without locks, and without running code of its schema's own.
    sqlite3* db = openFileAlone(path);
    bool usable = db && hasProgramSchema(db, SchemaExtent::Earlier);
    // A database of an earlier data version is brought up to date by the next start; one of a
    // later version holds what this program cannot tell.
    const int version = usable ? storedDataVersion(db) : 0;
    usable = usable && version >= 1 && version <= currentDataVersion
        && (version < currentDataVersion || hasProgramSchema(db, SchemaExtent::Complete));
    sqlite3_close(db);
    // Every core may take a part of the check: nothing else runs meanwhile.
    return usable
        && checkDatabaseFile(path, int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)))
        == DatabaseHealth::Sound;
}

bool restoreDatabaseFrom(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why)
{
    tell(why, {});
    if (!db.isOpen() || !db.handle() || !QFileInfo::exists(QString::fromStdString(archivePath)))
        return false;
    const std::string live = db.databaseFile();
    // Through a symbolic link the database is the file the link names: that file is replaced.
    std::error_code ec;
    const std::string target = fs::canonical(live, ec).string();
    struct stat liveFacts { };
    if (ec || stat(target.c_str(), &liveFacts) != 0)
        return false;
    const std::string entryName = fs::path(live).filename().string();
    const std::string folder = fs::path(target).parent_path().string();
    // The temporary file stays open, and so locked as in use, until it took the live file's place.
    std::string unpacked;
    const int fd = createTemporaryFileFor(target, unpacked);
    if (fd < 0) {
        tell(why, failureOf(errno, folder, true));
        return false;
    }
    auto dropUnpacked = [&] {
        removeDatabaseFile(unpacked);
        ::close(fd);
        return false;
    };

    // Only the database entry is written, and only into the temporary file.
    bool found = false;
    TBackupFile::TRestoreFileEvent callerRestoreFile = archive.OnRestoreFile;
    TBackupFile::TNeedDiskEvent callerNeedDisk = archive.OnNeedDisk;
    archive.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
        doRestore = !found && fs::path(name).filename() == entryName;
        if (doRestore) {
            found = true;
            name = unpacked;
        }
    };
    if (!archive.OnNeedDisk)
        archive.OnNeedDisk = [&](TBackupFile&, uint16_t volume, bool& go) {
            go = QFileInfo::exists(QString::fromStdString(TBackupFile::VolumeName(archivePath, volume)));
        };
    bool restored = archive.Restore(archivePath, folder);
    archive.OnRestoreFile = callerRestoreFile;
    archive.OnNeedDisk = callerNeedDisk;
    if (!restored) {
        // Writing the unpacked file is the only thing that fails for a reason of the system's
        // (error 1); anything else in a restore that was not stopped is the archive's fault.
        if (archive.ErrorCode() == 1 && archive.SystemError() != 0)
            tell(why, failureOf(archive.SystemError(), folder, true));
        else if (archive.ErrorCode() != 0)
            tell(why, { ArchiveFailure::ArchiveUnusable, {} });
        return dropUnpacked();
    }
    if (!found) {
        tell(why, { ArchiveFailure::ArchiveUnusable, {} });
        return dropUnpacked();
    }
    // It takes the live file's mode, so that every account that could open the database still can,
    // and goes to the disk while it is checked.
    errno = 0;
    if (fchmod(fd, liveFacts.st_mode & 07777) != 0) {
        tell(why, failureOf(errno, folder, true));
        return dropUnpacked();
    }
    int syncError = 0;
    std::thread sync([fd, &syncError] {
        errno = 0;
        syncError = syncFile(fd) ? 0 : (errno != 0 ? errno : EIO);
    });
    const bool usable = isUsableDatabaseFile(unpacked);
    sync.join();
    if (!usable) {
        tell(why, { ArchiveFailure::ArchiveUnusable, {} });
        return dropUnpacked();
    }
    if (syncError != 0) {
        tell(why, failureOf(syncError, folder, true));
        return dropUnpacked();
    }

    // A log of the old database must not be replayed into the new one.
    db.close();
    for (const std::string& base : { live, target }) {
        std::remove((base + "-wal").c_str());
        std::remove((base + "-shm").c_str());
    }
    errno = 0;
    if (!replaceFile(unpacked, target)) {
        tell(why, failureOf(errno, folder, true));
        return dropUnpacked();
    }
    ::close(fd);
    return true;
}
