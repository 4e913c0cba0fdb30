#include "shell/Startup.h"

#include "backup/TBackupForm.h"
#include "backup/TemporaryFiles.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "devices/PosDevices.h"
#include "shell/DataUpgrade.h"

DatabaseStart startDatabase(KesraDatabase& db)
{
    if (!db.open(programDatabaseName))
        return DatabaseStart::OpenFailed;
    if (db.userCount() > 1) {
        db.close();
        return DatabaseStart::InUse;
    }
    // Only the copy that holds the folder may clear it: another's files may still be in use.
    removeLeftoverTemporaryFiles(db.rootPath, db.dbName);
    KesraCursor<AboutConfig> about(dbCursorForUpdate);
    selectSingleRow(about, AboutConfig {});
    // Records written by a later program may mean what this one cannot tell: leave them alone.
    if (about->version > currentDataVersion) {
        db.rollback();
        db.close();
        return DatabaseStart::OpenFailed;
    }
    companyName = QString::fromUtf8(about->regName);
    upgradeData(about);
    loadProgramSettings();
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
