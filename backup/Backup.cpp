#include "backup/Backup.h"

#include "data/Big5.h"
#include "data/Dates.h"
#include "data/KesraDatabase.h"

#include <QFileInfo>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// A new empty file in `folder` whose name begins with `prefix`; empty when it cannot be made.
std::string makeTemporaryFile(const std::string& folder, const std::string& prefix)
{
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    ::close(fd);
    return pattern;
}

// Removes an SQLite file with the side files a connection may have left beside it.
void removeDatabaseFile(const std::string& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        std::remove((path + suffix).c_str());
}

bool syncPath(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Copies the committed state of `source` page by page into a new database file. The copy comes
// from the connection itself, which holds the database exclusively, so it sees every commit.
bool snapshotDatabase(sqlite3* source, const std::string& target)
{
    sqlite3* copy = nullptr;
    bool copied = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK
        && sqlite3_exec(copy,
               "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
               nullptr, nullptr)
            == SQLITE_OK;
    if (copied) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    }
    sqlite3_close_v2(copy);
    return copied;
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

std::set<std::string> tableNames(sqlite3* db)
{
    std::set<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &stmt, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return names;
}

bool passesIntegrityCheck(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW
        && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0
        && sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace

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
    bool isNumber = false;
    int hour = input.hour.trimmed().toInt(&isNumber);
    if (!isNumber)
        return BackupSettingsProblem { "數值錯誤." };
    if (hour > 127)
        return BackupSettingsProblem { "每小時必須小過128." };
    if (input.everyhour && !input.everytime)
        return BackupSettingsProblem { "如選擇每小時, 必須選擇每次離開" };
    if (input.everyhour && hour <= 0)
        return BackupSettingsProblem { "每小時必須輸入-127." };
    return std::nullopt;
}

bool archiveDatabase(KesraDatabase& db, TBackupFile& archive, const std::string& archivePath)
{
    if (!db.isOpen() || !db.handle())
        return false;
    db.commit();
    db.touchFile();
    std::string snapshot = makeTemporaryFile(db.rootPath, "." + db.dbName + ".backup-");
    if (snapshot.empty())
        return false;
    bool archived = snapshotDatabase(db.handle(), snapshot)
        && archive.BackupEntries({ { db.databaseFile(), snapshot } }, archivePath);
    removeDatabaseFile(snapshot);
    return archived;
}

bool backupDatabaseTo(KesraDatabase& db, TBackupFile& archive, const std::string& archivePath)
{
    archive.MaxSize = INT32_MAX;
    std::remove(archivePath.c_str());
    return archiveDatabase(db, archive, archivePath);
}

bool isUsableDatabaseFile(const std::string& path)
{
    if (!hasSqliteHeader(path))
        return false;
    sqlite3* db = nullptr;
    bool usable = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && registerBig5Collation(db) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
        && passesIntegrityCheck(db);
    if (usable) {
        std::set<std::string> names = tableNames(db);
        for (const dbTableDescriptor* table : dbTableDescriptor::registry()) {
            usable = usable && names.count(table->name);
            for (const auto& field : table->fields)
                if (field->isArrayTable())
                    usable = usable && names.count(table->arrayTable(*field));
        }
    }
    sqlite3_close_v2(db);
    return usable;
}

bool restoreDatabaseFrom(KesraDatabase& db, TBackupFile& archive, const std::string& archivePath)
{
    if (!db.isOpen() || !db.handle() || !QFileInfo::exists(QString::fromStdString(archivePath)))
        return false;
    const std::string live = db.databaseFile();
    const std::string entryName = fs::path(live).filename().string();
    const std::string unpacked = makeTemporaryFile(db.rootPath, "." + entryName + ".restore-");
    if (unpacked.empty())
        return false;

    // Only the database entry is written, and only into the temporary file.
    bool found = false;
    int32_t archivedDate = 0;
    TBackupFile::TRestoreFileEvent callerRestoreFile = archive.OnRestoreFile;
    TBackupFile::TNeedDiskEvent callerNeedDisk = archive.OnNeedDisk;
    archive.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t date, bool& doRestore) {
        doRestore = !found && fs::path(name).filename() == entryName;
        if (doRestore) {
            found = true;
            archivedDate = date;
            name = unpacked;
        }
    };
    if (!archive.OnNeedDisk)
        archive.OnNeedDisk = [&](TBackupFile&, uint16_t volume, bool& go) {
            go = QFileInfo::exists(QString::fromStdString(TBackupFile::VolumeName(archivePath, volume)));
        };
    bool restored = archive.Restore(archivePath, db.rootPath);
    archive.OnRestoreFile = callerRestoreFile;
    archive.OnNeedDisk = callerNeedDisk;

    restored = restored && found && isUsableDatabaseFile(unpacked) && syncPath(unpacked, O_RDONLY);
    if (!restored) {
        removeDatabaseFile(unpacked);
        return false;
    }
    // Opening it for the check may have touched the file: it keeps the archived date.
    if (int64_t seconds = TBackupFile::FromDosDateTime(archivedDate); seconds >= 0) {
        timespec times[2] = { { 0, UTIME_OMIT }, { time_t(seconds), 0 } };
        utimensat(AT_FDCWD, unpacked.c_str(), times, 0);
    }

    // A log of the old database must not be replayed into the new one.
    db.close();
    std::remove((live + "-wal").c_str());
    std::remove((live + "-shm").c_str());
    if (std::rename(unpacked.c_str(), live.c_str()) != 0) {
        removeDatabaseFile(unpacked);
        return false;
    }
    syncPath(db.rootPath, O_RDONLY | O_DIRECTORY);
    return true;
}
