#include "BackupTest.h"
#include "SmallDisk.h"
#include "backup/TemporaryFiles.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(BackupTest, TheDatabaseFilesAreRefusedAsTargets)
{
    addProbe("kept", 1);
    db.commit();
    QDir(data.path()).mkdir("sub");
    QFile::link(data.file("Orvalis.kes"), archives.file("link.ovb"));
    ASSERT_EQ(link(db.databaseFile().c_str(), archivePath("hard.ovb").c_str()), 0);
    const std::string live = db.databaseFile();
    const std::string targets[] = { live, live + "-wal", live + "-shm", db.lockFile(),
        archivePath("link.ovb"), archivePath("hard.ovb"), data.str() + "/sub/../Orvalis.kes",
        data.str() + "/sub/../Orvalis.lock" };
    const std::map<QString, QByteArray> before = folderContents(data.path());
    for (const std::string& target : targets) {
        EXPECT_TRUE(isDatabaseFile(db, target)) << target;
        EXPECT_EQ(backupDatabaseTo(db, archive, target), BackupOutcome::Failed) << target;
        EXPECT_EQ(folderContents(data.path()), before) << target;
    }
    EXPECT_TRUE(QFileInfo(archives.file("link.ovb")).isSymLink());
    EXPECT_FALSE(isDatabaseFile(db, data.str() + "/Orvalis0.ovb"));
    EXPECT_FALSE(isDatabaseFile(db, live + ".ovb"));
    db.close();
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "kept" });
}

// The archive is read from the database file itself: a backup needs no room in the data folder.
TEST_F(BackupTest, BackupNeedsNoRoomInTheDataFolder)
{
    SmallDisk small(8 << 20);
    if (!small.mounted())
        GTEST_SKIP() << small.whyNot();
    db.close();
    QDir::setCurrent(small.path());
    db.rootPath.clear();
    ASSERT_TRUE(openNewDatabase());
    for (int i = 0; i < 2000; ++i)
        addProbe(noise(100, uint32_t(i)).toHex().toStdString(), i);
    db.commit();
    db.close(); // the log goes into the database file
    ASSERT_TRUE(db.open("Orvalis"));
    small.fillUntilFree(QFileInfo(small.file("Orvalis.kes")).size() / 2);
    const QStringList before = QDir(small.path()).entryList(QDir::Files | QDir::Hidden);

    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), before);
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(archivePath("Orvalis0.ovb"), archives.str()));
    EXPECT_TRUE(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()));
    db.close();
    QDir::setCurrent(data.path());
}

// A backup killed at any point leaves the archive of its name as it was or complete, never
// missing or cut short, and its temporary files are the start-up's to remove.
TEST_F(BackupTest, KilledBackupsNeverLeaveThePreviousArchiveUnreadable)
{
    for (int i = 0; i < 4000; ++i)
        addProbe(noise(120, uint32_t(i)).toHex().toStdString(), i);
    db.commit();
    const std::string path = db.rootPath + "/Orvalis0.ovb";
    ASSERT_EQ(backupDatabaseTo(db, archive, path), BackupOutcome::Written);
    db.close();

    std::mt19937 random(2024);
    int killedWhileWriting = 0;
    for (int round = 0; round < 12; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            KesraDatabase child;
            TBackupFile writer;
            writer.OnProgress = [&](TBackupFile&, const std::string&, int, bool&) {
                if (write(pipeFds[1], "p", 1) != 1)
                    _exit(4);
            };
            if (!child.open("Orvalis"))
                _exit(3);
            for (;;) {
                BackupProbe probe;
                probe.name = "one more";
                insert(probe);
                child.commit();
                if (backupDatabaseTo(child, writer, path) != BackupOutcome::Written)
                    _exit(5);
            }
        }
        close(pipeFds[1]);
        // Killed after one of the events of the first backups, at a random moment after it.
        const int wanted = 1 + int(random() % 400);
        int seen = 0;
        char event = 0;
        while (seen < wanted && read(pipeFds[0], &event, 1) == 1)
            ++seen;
        usleep(useconds_t(random() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        ASSERT_EQ(seen, wanted) << "the child ended early with " << status;
        killedWhileWriting += !QDir(data.path())
                                   .entryList({ ".orvalis-tmp-Orvalis0.ovb.*" }, QDir::Files | QDir::Hidden)
                                   .isEmpty();

        TempFolder unpacked;
        TBackupFile reader;
        events.attach(reader);
        ASSERT_TRUE(reader.Restore(path, unpacked.str())) << "round " << round;
        EXPECT_TRUE(isUsableDatabaseFile(unpacked.file("Orvalis.kes").toStdString())) << "round " << round;
    }

    EXPECT_GT(killedWhileWriting, 0) << "no kill came while an archive was written";
    removeLeftoverTemporaryFiles(db.rootPath);
    QStringList left = dataFolderFiles();
    left.removeAll("Orvalis.kes-wal");
    EXPECT_EQ(left, (QStringList { "Orvalis.kes", "Orvalis.lock", "Orvalis0.ovb" }));
    ASSERT_TRUE(db.open("Orvalis"));
}

TEST_F(BackupTest, FilesTheProgramCreatesAreTheOwnersOnly)
{
    db.close();
    for (const QString& name : dataFolderFiles())
        QFile::remove(data.file(name));
    const mode_t previousMask = umask(0);
    ASSERT_TRUE(openNewDatabase());
    addProbe("private");
    db.commit();
    QStringList temporaryModes;
    archive.OnProgress = [&](TBackupFile&, const std::string& name, int, bool&) {
        for (const QString& file :
            QDir(data.path()).entryList({ ".orvalis-tmp-*" }, QDir::Files | QDir::Hidden))
            if (!name.empty())
                temporaryModes.append(QString::number(fileMode(data.file(file)), 8));
    };
    const bool backedUp
        = backupDatabaseTo(db, archive, db.rootPath + "/Orvalis0.ovb") == BackupOutcome::Written
        && backupDatabaseTo(db, archive, archivePath("Orvalis1.ovb")) == BackupOutcome::Written;
    umask(previousMask);
    ASSERT_TRUE(backedUp);
    db.commit();

    for (const QString& file : { data.file("Orvalis.kes"), data.file("Orvalis.kes-wal"),
             data.file("Orvalis.lock"), data.file("Orvalis0.ovb"), archives.file("Orvalis1.ovb") })
        EXPECT_EQ(fileMode(file), 0600u) << file.toStdString();
    EXPECT_FALSE(temporaryModes.isEmpty());
    EXPECT_EQ(temporaryModes.filter("600").size(), temporaryModes.size());

    // A shop that let its group read the database keeps that after a restore.
    chmod(db.databaseFile().c_str(), 0640);
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis1.ovb")));
    EXPECT_EQ(fileMode(data.file("Orvalis.kes")), 0640u);
    ASSERT_TRUE(db.open("Orvalis"));
}
