#pragma once

#include "backup/BackupArchive.h"
#include "data/Records.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class KesraDatabase;

// The settings of a new BackupRecord row: daily backups, 7 copies (3 when the data folder's name
// ends in "db"), and today as the day of the last daily backup, so that none runs on the first day.
BackupRecord newBackupSettings(const std::string& rootPath);

// The text without leading and trailing spaces and control characters.
QString trimText(const QString& text);

// "Orvalis3.ovb" and "Orvalis3T.ovb": the daily and on-exit copies number `copy`.
std::string dailyBackupName(const std::string& dbName, int copy);
std::string exitBackupName(const std::string& dbName, int copy);

// When the daily backup is due (enabled, and not yet made today by the program clock; a row
// without a date counts as due), marks it made today, advances the copy counter and returns the copy's file
// name; otherwise nothing and the settings stay as they are. The caller stores and commits the changed
// settings first.
std::optional<std::string> takeDailyBackup(BackupRecord& settings, const std::string& dbName);
// The same for the on-exit backup, due whenever it is enabled.
std::optional<std::string> takeExitBackup(BackupRecord& settings, const std::string& dbName);

// The folders an automatic copy goes to: each enabled, filled-in location whose folder exists,
// or the data folder when there is none.
std::vector<std::string> backupFolders(const BackupRecord& settings, const std::string& rootPath);

// The largest archive volume that fits on the file system holding `path`: its free bytes less
// 1024, at most 2147483647; 0 (no limit) when the free space cannot be told.
int32_t volumeLimit(const std::string& path);
// Tests stand in for the free bytes of the file system holding a folder (-1: unknown); an empty
// probe measures the file system again.
void setFreeSpaceProbeForTesting(std::function<int64_t(const std::string& folder)> probe);

// What the backup window holds when it closes, as typed.
struct BackupSettingsInput {
    bool everytime = false;
    bool backupPath = false;
    QString path;
    bool backupPath2 = false;
    QString path2;
    int totalBackup = 7;
    bool everyhour = false;
    QString hour;
};

// The first failing check of the backup settings: its message and the field that gets the focus.
struct BackupSettingsProblem {
    enum Field { None, Path, Path2 };
    QString message;
    Field focus = None;
};
// The checks stop at the first that fails, in this order: a ticked location's folder missing, the
// two locations the same, more than 127 copies, an hour that is not a whole number from -128, an
// hour above 127, hourly backups without on-exit ones, hourly backups every 0 hours or fewer.
std::optional<BackupSettingsProblem> checkBackupSettings(const BackupSettingsInput& input);
// The typed hourly interval: a whole number from -128 (digits, a leading "-" for one below 0);
// nothing for anything else.
std::optional<int64_t> typedHour(const QString& text);

// True when `path` is a file of the open database that no archive may take the place of: the
// database file, its -wal, -shm or -journal file or its lock file, named directly, through a
// symbolic link or "..", or by another hard link.
bool isDatabaseFile(const KesraDatabase& db, const std::string& path);
// What became of a backup of the database.
enum class BackupOutcome {
    Written,
    Failed, // nothing written, or a part that failed and was removed again
    DatabaseDamaged, // checkDatabase found it damaged, or its log does not fit it: nothing archived
};

// Why a backup or a restore failed, as far as it can be told.
struct ArchiveFailure {
    enum Cause {
        Unknown, // nothing to name: a declined disk prompt, or an error the system gave no reason for
        DiskFull, // no room on the disk holding `folder`
        FolderNotWritable, // `folder` cannot be written
        ArchiveUnusable, // the archive is damaged, or holds no database of this program
    };
    Cause cause = Unknown;
    std::string folder;
};

// Archives the open database into `archivePath`, under the database file's own path. Ends a check
// running behind the program (KesraDatabase::startCheck), commits the open transaction, moves every
// committed page into the database file and archives that file itself inside an exclusive
// transaction, which the caller commits when the archive is done. Nothing may write to the
// database meanwhile. A database that checkDatabase finds damaged is never archived, and a path
// that isDatabaseFile accepts is refused; either way nothing is touched. The check's outcome is
// recorded on `db`. Before writing it removes the leftover temporary files of killed backups in
// the archive's folder. The archive's volume limit, title and events are the caller's. On failure,
// `why` (when given) tells the cause.
BackupOutcome archiveDatabase(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why = nullptr);
// A copy of the automatic backups: one volume of any size, taking the place of a file of that
// name once it is complete.
BackupOutcome backupDatabaseTo(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why = nullptr);

// Replaces the database file (through a symbolic link, the file it names) with the archive's
// database entry. The entry is unpacked into a temporary file beside it and checked (whole archive
// read, every block complete, isUsableDatabaseFile) before the database is closed and the file,
// given the live file's mode, takes the live file's place in one rename. True on success, with the
// database closed; on failure the live file is untouched, and `why` (when given) tells the cause.
bool restoreDatabaseFrom(
    KesraDatabase& db, TBackupFile& archive, const std::string& archivePath, ArchiveFailure* why = nullptr);

// True when `path` is an SQLite database of this program that the next start can work on: a data
// version from 1 to this program's, the program's own schema (hasProgramSchema; complete at this
// program's data version, at an earlier one without what later versions add), and sound by
// checkDatabase (every page, and every index against its table).
bool isUsableDatabaseFile(const std::string& path);

// The messages of backup and restore.
inline const char* const backupDoneMessage = "備份完成.";
inline const char* const backupFailedMessage = "備份失敗.";
// What to do about a damaged database.
inline const char* const restoreLastGoodCopy
    = "請在「設定」按「資料庫備份」, 再按「執行修復」, 選擇最後一份完好的備份檔案, 以取代已損壞的資料庫.";
// "資料庫已損壞, 不能備份. 現有的備份檔案保留不變." and what to do.
QString databaseDamagedMessage();
// The warning when a check of the open database finds it damaged: what to do.
QString damagedDatabaseWarning();
// backupFailedMessage, or restoreFailedMessage, with the cause in between; the archive
// component's text of the error, when it reported one, on a second line.
QString backupFailureText(const ArchiveFailure& why, const QString& componentText);
QString restoreFailureText(const ArchiveFailure& why, const QString& componentText);
inline const char* const backupOverDatabaseMessage = "備份檔案不能取代資料庫檔案.";
inline const char* const restoreDoneMessage = "修復完成. 請重新執行程式.";
inline const char* const restoreFailedMessage = "修復失敗. 請重新執行程式.";
