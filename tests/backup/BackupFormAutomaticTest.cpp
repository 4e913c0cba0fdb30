#include "ArchiveTestSupport.h"
#include "BackupFormTest.h"

#include <QLabel>
#include <QProgressBar>

TEST_F(BackupFormTest, DailyAndExitBackupsRotateOverTheCopiesKept)
{
    TempFolder one, two;
    const std::string pathOne = one.str(), pathTwo = two.str();
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.lastBackup = 5;
        row.totalBackup = 3;
        row.lastBackupDate = makeDbDateTime(2024, 5, 31, 18, 45);
        row.backupPath = row.backupPath2 = true;
        row.path = pathOne.c_str();
        row.path2 = pathTwo.c_str();
    });
    // The start-up's changes wait for the backup routine's commit.
    {
        Member pending;
        pending.id = "P001";
        insert(pending);
    }
    TBackupForm().runDailyBackup();
    EXPECT_FALSE(mainDatabase.inTransaction());
    mainDatabase.rollback();
    EXPECT_EQ(memberIds(), QStringList { "P001" });
    EXPECT_EQ(filesIn(one), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(filesIn(data), QStringList());
    StoredSettings settings = stored();
    EXPECT_EQ(settings.row.lastBackup, 0);
    EXPECT_FALSE(settings.row.isEveryTime);
    EXPECT_EQ(settings.row.lastBackupDate, makeDbDateTime(2024, 6, 1, 18, 45));

    // Not due again the same day: nothing written, nothing changed.
    TBackupForm().runDailyBackup();
    EXPECT_EQ(filesIn(one), QStringList { "Orvalis5.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 0);

    // The on-exit backup shows the window with its notice while it writes.
    bool shownWhileWriting = false;
    {
        TBackupForm exitForm;
        TBackupFile::TProgressEvent showProgress = exitForm.BackupFile1.OnProgress;
        exitForm.BackupFile1.OnProgress
            = [&](TBackupFile& sender, const std::string& name, int percent, bool& go) {
                  shownWhileWriting = exitForm.isVisible()
                      && exitForm.findChild<QLabel*>("autoBackupPanel")->isVisible()
                      && exitForm.findChild<QProgressBar*>("ProgressBar1")->isVisible();
                  showProgress(sender, name, percent, go);
              };
        exitForm.runExitBackup();
    }
    EXPECT_TRUE(shownWhileWriting);
    EXPECT_TRUE(stored().row.isEveryTime);
    setCurrentTimeForTesting(makeDbDateTime(2024, 6, 2, 9).stamp);
    TBackupForm().runDailyBackup();
    TBackupForm().runExitBackup();
    EXPECT_EQ(
        filesIn(one), (QStringList { "Orvalis0T.ovb", "Orvalis1.ovb", "Orvalis2T.ovb", "Orvalis5.ovb" }));
    EXPECT_EQ(filesIn(two), filesIn(one));
    EXPECT_EQ(stored().row.lastBackup, 0);
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 2, 18, 45));

    // Each copy holds the database as of its backup.
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(one.file("Orvalis2T.ovb").toStdString(), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
}

TEST_F(BackupFormTest, AutomaticCopiesFallBackToTheDataFolderAndReportFailedCopies)
{
    TempFolder one, two;
    const std::string pathOne = one.str(), pathTwo = two.str(), missing = one.str() + "/gone";
    storeSettings([&](BackupRecord& row) {
        row.everytime = true;
        row.lastBackupDate = dbDateTime(); // no date: due
        row.backupPath = true;
        row.path = missing.c_str();
    });
    TBackupForm().runDailyBackup();
    EXPECT_EQ(filesIn(data), QStringList { "Orvalis0.ovb" });
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1));

    // A copy that cannot be written is reported, the other location still gets its copy, and the
    // data folder none.
    {
        dbCursor<BackupRecord> cursor(dbCursorForUpdate);
        cursor.select();
        cursor->path = pathOne.c_str();
        cursor->backupPath2 = true;
        cursor->path2 = pathTwo.c_str();
        cursor.update();
        mainDatabase.commit();
    }
    QDir(one.path()).mkpath("Orvalis1T.ovb/taken");
    // The archive component's error comes below the window's message, in no box of its own.
    dialogs.info("備份失敗.\nCannot write to archive");
    TBackupForm().runExitBackup();
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis1T.ovb" });
    EXPECT_EQ(filesIn(data), QStringList { "Orvalis0.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 2);

    // Both backups switched off: nothing written, and still a commit.
    {
        dbCursor<BackupRecord> cursor(dbCursorForUpdate);
        cursor.select();
        cursor->everytime = false;
        cursor->everyday = false;
        cursor->lastBackupDate = makeDbDateTime(2024, 1, 1);
        cursor.update();
    }
    TBackupForm off;
    off.runDailyBackup();
    off.runExitBackup();
    EXPECT_FALSE(mainDatabase.inTransaction());
    EXPECT_EQ(filesIn(two), QStringList { "Orvalis1T.ovb" });
    EXPECT_EQ(stored().row.lastBackup, 2);
}

// A check that found damage never keeps a sound database from its automatic copies: each copy
// checks the database again, and a sound one is archived.
TEST_F(BackupFormTest, AFoundDamageKeepsASoundDatabaseFromNoCopy)
{
    storeSettings([](BackupRecord& row) {
        row.everytime = true;
        row.lastBackupDate = makeDbDateTime(2024, 5, 31);
    });
    addMembers(50);
    mainDatabase.recordCheck(false);
    TBackupForm().runDailyBackup();
    TBackupForm().runExitBackup();
    EXPECT_EQ(filesIn(data), (QStringList { "Orvalis0.ovb", "Orvalis1T.ovb" }));
    EXPECT_FALSE(mainDatabase.foundDamaged());
    EXPECT_EQ(stored().row.lastBackupDate, makeDbDateTime(2024, 6, 1));
}
