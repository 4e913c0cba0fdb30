#include "BackupTest.h"
#include "data/Big5.h"

#include <cstring>
#include <sqlite3.h>

namespace {

// Runs SQL on a database file of its own.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    registerBig5Collation(db);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

} // namespace

TEST_F(BackupTest, RestoreBringsBackTheDataOfTheBackup)
{
    addProbe("甲", 1);
    addProbe("乙", 2);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    addProbe("丙", 3);
    db.commit();
    EXPECT_EQ(probeNames().size(), 3u);

    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis0.ovb")));
    EXPECT_FALSE(db.isOpen());
    // Nothing is left beside the restored file: no temporary file, no log of the old database.
    EXPECT_EQ(dataFolderFiles(), (QStringList { "Orvalis.kes", "Orvalis.lock" }));
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), (std::vector<std::string> { "甲", "乙" }));
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(BackupTest, ArchiveEntryIsNamedAfterTheDatabaseFile)
{
    addProbe("a");
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("x.ovb")), BackupOutcome::Written);
    std::vector<std::string> names;
    TBackupFile reader;
    events.attach(reader);
    reader.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
        names.push_back(name);
        doRestore = false;
    };
    ASSERT_TRUE(reader.Restore(archivePath("x.ovb"), std::string()));
    EXPECT_EQ(names, std::vector<std::string> { db.databaseFile() });
    // The backup committed the pending insert first.
    db.rollback();
    EXPECT_EQ(probeNames(), std::vector<std::string> { "a" });
}

TEST_F(BackupTest, RestoreOfADamagedArchiveLeavesTheLiveDatabase)
{
    for (int i = 0; i < 300; ++i)
        addProbe("probe " + std::to_string(i), i);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("good.ovb")), BackupOutcome::Written);
    const QByteArray good = readFileBytes(archives.file("good.ovb"));
    addProbe("after");
    db.commit();
    db.close();
    const QByteArray liveBefore = readFileBytes(data.file("Orvalis.kes"));
    ASSERT_TRUE(db.open("Orvalis"));
    const QStringList filesBefore = dataFolderFiles();

    // An SQLite file without the program's tables, and a file that is no database at all.
    QString foreign = archives.file("foreign.kes");
    sqlite3* other = nullptr;
    sqlite3_open(foreign.toUtf8().constData(), &other);
    sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QString text = archives.file("text.kes");
    writeFileBytes(text, QByteArray(5000, 'z'));
    TBackupFile writer;
    events.attach(writer);
    ASSERT_TRUE(
        writer.BackupEntries({ { db.databaseFile(), foreign.toStdString() } }, archivePath("foreign.ovb")));
    ASSERT_TRUE(writer.BackupEntries({ { db.databaseFile(), text.toStdString() } }, archivePath("text.ovb")));
    ASSERT_TRUE(
        writer.BackupEntries({ { "/elsewhere/Other.kes", text.toStdString() } }, archivePath("none.ovb")));

    // The archive reader refuses the damaged archives (3: unreadable archive, 1: the database
    // entry cannot be decoded, 6: a block fails to inflate); the database checks the others.
    struct Case {
        std::string what;
        QByteArray bytes;
        int error;
    };
    std::vector<Case> cases;
    for (int length : { 0, 10, 40, int(good.size()) - 4 })
        cases.push_back({ "truncated to " + std::to_string(length), good.left(length), 3 });
    cases.push_back({ "truncated in the database", good.left(good.size() / 3), 1 });
    // A flipped bit inside a block's deflate data can leave the inflated chunk as it was (a bit of
    // the code table of unused codes); one in the block's checksum always damages it. The blocks
    // follow the segment's magic, each after its length.
    std::vector<int> checksums;
    for (int at = int(good.indexOf(QByteArray("EC2", 4))) + 4;;) {
        int32_t length = 0;
        std::memcpy(&length, good.constData() + at, 4);
        if (length == 0)
            break;
        at += 4 + std::abs(length);
        if (length > 0) // a block stored uncompressed has no checksum
            checksums.push_back(at - 1);
    }
    ASSERT_GE(checksums.size(), 3u);
    for (int at : { checksums.front(), checksums[checksums.size() / 2], checksums.back() }) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        cases.push_back({ "bit flipped at " + std::to_string(at), flipped, 6 });
    }
    cases.push_back({ "foreign database", readFileBytes(archives.file("foreign.ovb")), 0 });
    cases.push_back({ "not a database", readFileBytes(archives.file("text.ovb")), 0 });
    cases.push_back({ "no database entry", readFileBytes(archives.file("none.ovb")), 0 });

    for (const Case& c : cases) {
        writeFileBytes(archives.file("damaged.ovb"), c.bytes);
        EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("damaged.ovb"))) << c.what;
        EXPECT_EQ(archive.ErrorCode(), c.error) << c.what;
        EXPECT_TRUE(db.isOpen()) << c.what;
        EXPECT_EQ(dataFolderFiles(), filesBefore) << c.what;
    }
    EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("missing.ovb")));
    EXPECT_EQ(probeNames().size(), 301u);
    db.close();
    EXPECT_EQ(readFileBytes(data.file("Orvalis.kes")), liveBefore);
}

TEST_F(BackupTest, RestoreWritesOnlyTheDatabaseEntry)
{
    addProbe("kept");
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("plain.ovb")), BackupOutcome::Written);
    // The database file out of the archive, archived again beside another file.
    TBackupFile reader;
    events.attach(reader);
    ASSERT_TRUE(reader.Restore(archivePath("plain.ovb"), archives.str()));
    QString note = archives.file("note.txt");
    writeFileBytes(note, "not for the data folder");
    TBackupFile writer;
    events.attach(writer);
    ASSERT_TRUE(
        writer.BackupEntries({ { data.file("note.txt").toStdString(), note.toStdString() },
                                 { "/somewhere/Orvalis.kes", archives.file("Orvalis.kes").toStdString() } },
            archivePath("mixed.ovb")));
    addProbe("dropped");
    db.commit();
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("mixed.ovb")));
    EXPECT_EQ(dataFolderFiles(), (QStringList { "Orvalis.kes", "Orvalis.lock" }));
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "kept" });
}

TEST_F(BackupTest, MultiVolumeBackupRestores)
{
    for (int i = 0; i < 2000; ++i)
        addProbe("member " + std::to_string(i * 7919 % 10007), i);
    db.commit();
    archive.MaxSize = 20000;
    ASSERT_EQ(archiveDatabase(db, archive, archivePath("v.ovb")), BackupOutcome::Written);
    ASSERT_GE(events.disksAsked.size(), 1u);
    ASSERT_TRUE(QFileInfo::exists(archives.file("v.002")));
    addProbe("later");
    db.commit();

    // Without a handler of the caller's, each volume is taken when its file is there.
    archive.OnNeedDisk = nullptr;
    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("v.ovb")));
    EXPECT_FALSE(archive.OnNeedDisk);
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames().size(), 2000u);
}

// A restore takes only a database whose every table and index is the program's own, defined as
// the program defines it: a clause of another's could delete or refuse records behind the
// program's back. One of an earlier data version may lack what later versions add.
TEST_F(BackupTest, RestoreTakesOnlyTheProgramsOwnDefinitions)
{
    for (int i = 0; i < 20; ++i)
        addProbe("probe " + std::to_string(i), i);
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("good.ovb")), BackupOutcome::Written);
    TBackupFile reader;
    ASSERT_TRUE(reader.Restore(archivePath("good.ovb"), archives.str()));
    const QByteArray good = readFileBytes(archives.file("Orvalis.kes"));
    addProbe("after");
    db.commit();
    const std::map<QString, QByteArray> before = folderContents(data.path());

    // The program's definition of the probe table, and the same table made anew with one part of
    // it changed.
    const std::string columns = R"("name" TEXT COLLATE BIG5 NOT NULL DEFAULT '', )"
                                R"("amount" INTEGER NOT NULL DEFAULT 0)";
    auto probeTable = [&](const std::string& from, const std::string& to) {
        std::string definition = columns;
        const size_t at = definition.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            definition.replace(at, from.size(), to);
        return R"(DROP TABLE BackupProbe; CREATE TABLE "BackupProbe" (_oid INTEGER PRIMARY KEY AUTOINCREMENT, )"
            + definition + R"(); CREATE INDEX "idx_BackupProbe_name" ON "BackupProbe" ("name");)";
    };
    const std::string earlier = "UPDATE AboutConfig SET version = 30;";
    struct Case {
        const char* what;
        std::string sql;
        bool restores;
    } cases[] = {
        { "the program's definition made anew", probeTable("", "") + "/* made anew */", true },
        { "conflict clause", probeTable("DEFAULT ''", "DEFAULT '' UNIQUE ON CONFLICT REPLACE"), false },
        { "NOT NULL conflict clause",
            probeTable("NOT NULL DEFAULT 0", "NOT NULL ON CONFLICT IGNORE DEFAULT 0"), false },
        { "CHECK", probeTable("DEFAULT 0", "DEFAULT 0 CHECK (amount < 100)"), false },
        { "default", probeTable("DEFAULT 0", "DEFAULT 7"), false },
        { "collation", probeTable("COLLATE BIG5", "COLLATE NOCASE"), false },
        { "column type", probeTable("\"amount\" INTEGER", "\"amount\" TEXT"), false },
        { "keyword quoted as a name", probeTable("NOT NULL DEFAULT 0", "\"NOT\" \"NULL\" DEFAULT 0"), false },
        { "generated column", probeTable("DEFAULT 0", "DEFAULT 0, \"twice\" INTEGER AS (amount * 2)"),
            false },
        { "extra column", probeTable("DEFAULT 0", "DEFAULT 0, \"note\" TEXT NOT NULL DEFAULT ''"), false },
        { "missing column of the current version", "ALTER TABLE BackupProbe DROP COLUMN amount", false },
        { "missing table of the current version", "DROP TABLE BackupProbe", false },
        // An archive of the release before an index was added: every start makes the index.
        { "missing index of the current version", "DROP INDEX idx_BackupProbe_name", true },
        { "extra index", "CREATE INDEX byAmount ON BackupProbe(amount)", false },
        { "index of the program defined otherwise",
            "DROP INDEX idx_BackupProbe_name; CREATE UNIQUE INDEX idx_BackupProbe_name ON BackupProbe(name)",
            false },
        { "trigger",
            "CREATE TRIGGER wipe AFTER INSERT ON BackupProbe BEGIN DELETE FROM BackupProbe WHERE _oid <> "
            "new._oid; "
            "END",
            false },
        { "view", "CREATE VIEW probes AS SELECT name FROM BackupProbe", false },
        { "unknown table", "CREATE TABLE Extra(x)", false },
        { "virtual table", "CREATE VIRTUAL TABLE boxes USING rtree(id, x0, x1)", false },
        // SQLite's own statistics beside exactly the program's tables: opening the database drops them.
        { "statistics", "ANALYZE", true },
        { "newer data version", "UPDATE AboutConfig SET version = 36", false },
        { "no data version", "DELETE FROM AboutConfig", false },
        { "earlier version without a later column and table",
            earlier + "ALTER TABLE BackupProbe DROP COLUMN amount; DROP TABLE ColWidth", true },
        { "earlier version with a conflict clause",
            earlier + probeTable("DEFAULT ''", "DEFAULT '' UNIQUE ON CONFLICT REPLACE"), false },
        { "earlier version with a link table lacking a column",
            earlier + "DROP INDEX idx_Package_services_ref; ALTER TABLE Package_services DROP COLUMN _ref",
            false },
        { "earlier version with an extra column",
            earlier + probeTable("DEFAULT 0", "DEFAULT 0, \"note\" TEXT NOT NULL DEFAULT ''"), false },
    };
    for (const Case& c : cases) {
        writeFileBytes(archives.file("Orvalis.kes"), good);
        runSql(archives.file("Orvalis.kes"), c.sql.c_str());
        EXPECT_EQ(isUsableDatabaseFile(archives.file("Orvalis.kes").toStdString()), c.restores) << c.what;
        if (c.restores)
            continue;
        TBackupFile writer;
        ASSERT_TRUE(
            writer.BackupEntries({ { db.databaseFile(), archives.file("Orvalis.kes").toStdString() } },
                archivePath("crafted.ovb")));
        EXPECT_FALSE(restoreDatabaseFrom(db, archive, archivePath("crafted.ovb"))) << c.what;
        EXPECT_TRUE(db.isOpen()) << c.what;
        EXPECT_EQ(folderContents(data.path()), before) << c.what;
    }
    addProbe("still one of many");
    db.commit();
    EXPECT_EQ(probeNames().size(), 22u);
}

TEST_F(BackupTest, RestoreThroughASymbolicLinkReplacesTheFileItNames)
{
    db.close();
    TempFolder elsewhere;
    ASSERT_TRUE(QFile::rename(data.file("Orvalis.kes"), elsewhere.file("shop.kes")));
    QFile::remove(data.file("Orvalis.kes-wal"));
    ASSERT_TRUE(QFile::link(elsewhere.file("shop.kes"), data.file("Orvalis.kes")));
    ASSERT_EQ(chmod(elsewhere.file("shop.kes").toUtf8().constData(), 0640), 0);
    ASSERT_TRUE(db.open("Orvalis"));
    addProbe("backed up");
    db.commit();
    ASSERT_EQ(backupDatabaseTo(db, archive, archivePath("Orvalis0.ovb")), BackupOutcome::Written);
    addProbe("after the backup");
    db.commit();

    ASSERT_TRUE(restoreDatabaseFrom(db, archive, archivePath("Orvalis0.ovb")));
    EXPECT_TRUE(QFileInfo(data.file("Orvalis.kes")).isSymLink());
    EXPECT_EQ(fileMode(elsewhere.file("shop.kes")), 0640u)
        << "a restore keeps the mode of the file it replaces";
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "shop.kes" });
    ASSERT_TRUE(db.open("Orvalis"));
    EXPECT_EQ(probeNames(), std::vector<std::string> { "backed up" });
}
