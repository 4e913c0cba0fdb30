#pragma once

#include "data/CompanyName.h"

#include <QString>

class KesraDatabase;

// The database name; its file is "Orvalis.kes" in the data folder.
inline const char* const programDatabaseName = "Orvalis";

inline const char* const databaseOpenFailedMessage = "資料庫開啟錯誤.";
inline const char* const databaseInUseMessage = "資料庫不能同時開啟.";
// The causes shown on the line below databaseOpenFailedMessage.
inline const char* const newerDatabaseCause = "資料庫由較新版本的程式寫入, 請使用新版本的程式開啟.";
inline const char* const damagedDatabaseCause = "資料庫檔案已損壞, 或不是本程式的資料庫.";
inline const char* const unwritableDatabaseCause = "資料夾或資料庫檔案不能讀取或寫入 (請檢查權限及磁碟空間).";
// %1: the database file's name, its lock file's name.
inline const char* const foreignDatabaseCause
    = "%1 不是本程式的資料庫, 檔案未作任何更改. 請把它移到別處後再執行程式.";
inline const char* const foreignLogCause
    = "資料庫旁的記錄檔 %1-wal 不屬於這個資料庫, 所有檔案都未作任何更改. 請把記錄檔移到別處後再執行程式.";
// %1: the name of what stands in the place of the database file, its log or its journal.
inline const char* const notAFileCause
    = "%1 不是一般的檔案 (例如是具名管道、裝置或資料夾), 所有檔案都未作任何更改. 請把它移到別處後再執行程式.";
inline const char* const lockNotMadeCause
    = "不能建立鎖定檔 %1: 資料夾中已有同名的項目 (例如資料夾), 請把它移到別處後再執行程式.";

enum class DatabaseStart {
    Ready, // open, upgraded and its settings loaded; nothing committed yet
    InUse, // another running copy holds the data folder: "資料庫不能同時開啟."
    // Not opened (or closed again), with "資料庫開啟錯誤." and the cause:
    NewerVersion, // written by a newer version of the program, left untouched
    Damaged, // a damaged file, or none of this program's databases
    NotWritable, // the data folder or the database file cannot be read or written (rights, a full disk)
    ForeignDatabase, // a database whose tables are not the program's, left untouched
    ForeignLog, // a log beside the database that is not its own: both left untouched
    // No regular file in the place of the database file, its log or its journal: all left untouched.
    DatabaseNotAFile,
    LogNotAFile,
    JournalNotAFile,
    LockNotMade, // something in the place of the lock file that is no file
    OpenFailed, // refused for another reason (a data folder on a network or optical drive)
};

// The message that a start-up which did not reach Ready shows.
QString startFailedMessage(DatabaseStart start);

// The start-up's work on the database: opens it in the data folder (the working directory unless
// db.rootPath is set), refuses a folder another copy holds, refuses files that are not the
// program's or of a newer data version than this program's before anything is written to them
// (inspectDatabaseFiles), removes the temporary files that a crash of a backup or restore left in
// the folder, gives a new database its AboutConfig row {version 1, no name}, sets companyName,
// runs the data upgrade (under a wait cursor, when the stored data version calls for one) and
// loads the program-wide settings. The changes stay uncommitted. After anything but Ready the
// database is closed. `checkDue`, when given, tells whether the database is to be checked: at the
// first start of a day, and after a run that ended without closing the database.
DatabaseStart startDatabase(KesraDatabase& db, bool* checkDue = nullptr);

// Sets decimalPlaces from POSReceiptSetup.dec_len and drawerPort and displayPort from
// SystemConfig, each only when its row exists.
void loadProgramSettings();

class QWidget;

// Checks the open database on a thread of its own (KesraDatabase::startCheck, with no transaction
// open), so that the window `owner` takes input meanwhile; a damaged database gets
// damagedDatabaseWarning once, over it. The window ends the check when it goes.
void checkDatabaseBehind(QWidget* owner);

// The start-up's once-a-day automatic backup on a backup window owned by `owner`, created unseen
// and destroyed after; it ends with a commit whether or not a backup was due, which makes the
// start-up's changes durable.
void runStartupDailyBackup(QWidget* owner);
