#include "BackupArchiveTest.h"

#include <QBuffer>

#include <zlib.h>

// The file list is loaded whole into memory: a list past its bound is an unreadable archive.
TEST_F(BackupArchiveTest, FileListIsReadUpToItsBound)
{
    QByteArray lines;
    while (lines.size() < TBackupFile::ChunkSize)
        lines += "/d/a.txt\t1=5\r\n";
    lines.truncate(TBackupFile::ChunkSize);
    QByteArray block(TBackupFile::ChunkSize, '\0');
    uLongf size = uLongf(block.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(block.data()), &size,
                  reinterpret_cast<const Bytef*>(lines.constData()), uLong(lines.size()), 9),
        Z_OK);
    block.truncate(qsizetype(size));
    const int blocksInBound = TBackupFile::MaxFileListSize / TBackupFile::ChunkSize;
    for (int blocks : { blocksInBound, blocksInBound + 1 }) {
        ArchiveBytes bytes;
        bytes.header(0, 0).text("FILE:LIST").int32(0).raw(QByteArray("EC2", 4));
        for (int i = 0; i < blocks; ++i)
            bytes.text(block);
        bytes.int32(0).end();
        events.errors.clear();
        std::vector<std::string> list;
        EXPECT_EQ(archive.GetArchiveTitle(archiveFrom(bytes).toStdString(), &list), "Backup Kesra");
        if (blocks == blocksInBound) {
            EXPECT_TRUE(events.errors.empty());
            EXPECT_EQ(list.front(), "/d/a.txt\t1=5");
        } else {
            EXPECT_EQ(events.errors, std::vector<int> { 5 });
            EXPECT_TRUE(list.empty());
        }
    }
}

TEST_F(BackupArchiveTest, RestoreModes)
{
    // The archived file is dated 2026-03-14 15:09:26.
    QString source = work.file("a.txt");
    writeFileBytes(source, "archived");
    setFileTime(source, 2026, 3, 14, 15, 9, 26);
    ASSERT_TRUE(backUp("/d/a.txt", source, work.file("m.ovb")));

    enum Target { Missing, Older, Same, Newer };
    struct Case {
        TRestoreMode mode;
        Target target;
        bool restored;
    } cases[] = {
        { rmAll, Missing, true },
        { rmAll, Newer, true },
        { rmNoOverwrite, Missing, true },
        { rmNoOverwrite, Older, false },
        { rmNewer, Missing, true },
        { rmNewer, Older, true },
        { rmNewer, Same, false },
        { rmNewer, Newer, false },
        { rmExisting, Missing, false },
        { rmExisting, Older, true },
        { rmExistingNewer, Missing, false },
        { rmExistingNewer, Older, true },
        { rmExistingNewer, Newer, false },
    };
    for (const Case& c : cases) {
        TempFolder folder;
        QString target = folder.file("a.txt");
        if (c.target != Missing) {
            writeFileBytes(target, "present");
            int second = c.target == Older ? 24 : c.target == Same ? 26 : 28;
            setFileTime(target, 2026, 3, 14, 15, 9, second);
        }
        archive.RestoreMode = c.mode;
        EXPECT_TRUE(restoreInto(work.file("m.ovb"), folder.path()));
        QByteArray expected = c.restored ? "archived" : c.target == Missing ? "" : "present";
        EXPECT_EQ(readFileBytes(target), expected) << "mode " << c.mode << " target " << c.target;
    }
}

TEST_F(BackupArchiveTest, PassingOverAFileStillRestoresTheNext)
{
    QString a = work.file("a.bin"), b = work.file("b.txt");
    writeFileBytes(a, noise(40000));
    writeFileBytes(b, "second");
    ASSERT_TRUE(archive.BackupEntries({ { "/d/a.bin", a.toStdString() }, { "/d/b.txt", b.toStdString() } },
        work.file("p.ovb").toStdString()));
    writeFileBytes(out.file("a.bin"), "keep me");
    archive.RestoreMode = rmNoOverwrite;
    ASSERT_TRUE(restoreInto(work.file("p.ovb"), out.path()));
    EXPECT_EQ(readFileBytes(out.file("a.bin")), "keep me");
    EXPECT_EQ(readFileBytes(out.file("b.txt")), "second");
    EXPECT_EQ(archive.FilesDone(), 1);
}

TEST_F(BackupArchiveTest, EventsMayRenameOrRefuseAFile)
{
    QString a = work.file("a.txt"), b = work.file("b.txt");
    writeFileBytes(a, "alpha");
    writeFileBytes(b, "beta");
    ASSERT_TRUE(archive.BackupEntries({ { "/d/a.txt", a.toStdString() }, { "/d/b.txt", b.toStdString() } },
        work.file("e.ovb").toStdString()));
    std::vector<std::string> restored;
    archive.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
        doRestore = name.ends_with("a.txt");
        name = out.file("renamed.txt").toStdString();
    };
    archive.OnFileRestored = [&](TBackupFile&, std::string& name, QFile& file) {
        restored.push_back(name);
        EXPECT_TRUE(file.isOpen());
    };
    ASSERT_TRUE(restoreInto(work.file("e.ovb"), out.path()));
    EXPECT_EQ(restored, std::vector<std::string> { out.file("renamed.txt").toStdString() });
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList { "renamed.txt" });
    EXPECT_EQ(readFileBytes(out.file("renamed.txt")), "alpha");
}

TEST_F(BackupArchiveTest, StreamsRoundTripAndStopEndsTheWork)
{
    QString source = work.file("s.bin");
    writeFileBytes(source, QByteArray(50000, 'x') + noise(30000));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    archive.MaxSize = 20000;
    std::vector<int> percents;
    archive.OnProgress
        = [&](TBackupFile&, const std::string&, int percent, bool&) { percents.push_back(percent); };
    ASSERT_TRUE(archive.BackupToStream({ source.toStdString() }, &stream));
    EXPECT_EQ(archive.MaxSize, 0);
    EXPECT_TRUE(events.disksAsked.empty());
    EXPECT_EQ(percents, (std::vector<int> { 0, 20, 41, 61, 82, 100, 100 }));
    EXPECT_GT(archive.CompressionRate(), 30);

    stream.seek(0);
    percents.clear();
    ASSERT_TRUE(archive.RestoreFromStream(&stream, out.path().toStdString()));
    EXPECT_EQ(readFileBytes(out.file("s.bin")), readFileBytes(source));
    EXPECT_EQ(percents.back(), 100);

    // Stopping from the progress event ends the restore after the current block.
    stream.seek(0);
    archive.OnProgress = [&](TBackupFile& sender, const std::string& name, int, bool&) {
        if (!name.empty())
            sender.Stop();
    };
    EXPECT_FALSE(archive.RestoreFromStream(&stream, out.path().toStdString()));
    EXPECT_TRUE(events.errors.empty());
    EXPECT_FALSE(archive.Busy());
}

TEST_F(BackupArchiveTest, MissingArchiveFailsQuietly)
{
    EXPECT_FALSE(restoreInto(work.file("none.ovb"), out.path()));
    EXPECT_EQ(archive.GetArchiveTitle(work.file("none.ovb").toStdString()), "");
    EXPECT_TRUE(events.errors.empty());
    EXPECT_FALSE(archive.RestoreFromStream(nullptr, out.path().toStdString()));
    EXPECT_FALSE(archive.BackupToStream({}, nullptr));
}

TEST_F(BackupArchiveTest, DamagedArchivesAreErrors)
{
    const QByteArray zlibHello = QByteArray::fromHex("7801f348cdc9c90700058c01f5");
    QByteArray badChecksum = zlibHello;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);
    struct Case {
        const char* what;
        ArchiveBytes bytes;
        int error;
    } cases[] = {
        { "wrong segment magic", ArchiveBytes().header().text("/d/a").int32(0).raw("EC3").int32(0).end(), 1 },
        { "wrong magic passed over",
            ArchiveBytes().header().text("FILE:LIST").int32(0).raw("XXXX").int32(0).end(), 5 },
        { "block above a chunk",
            ArchiveBytes().header().text("/d/a").int32(0).raw(QByteArray("EC2", 4)).int32(16385), 1 },
        { "block below minus a chunk",
            ArchiveBytes().header().text("/d/a").int32(0).raw(QByteArray("EC2", 4)).int32(INT32_MIN), 1 },
        { "bad checksum",
            ArchiveBytes()
                .header()
                .text("/d/a")
                .int32(0)
                .raw(QByteArray("EC2", 4))
                .text(zlibHello.left(9) + badChecksum.mid(9))
                .int32(0)
                .end(),
            6 },
        { "bytes after the stream",
            ArchiveBytes()
                .header()
                .text("/d/a")
                .int32(0)
                .raw(QByteArray("EC2", 4))
                .text(zlibHello + "x")
                .int32(0)
                .end(),
            6 },
        { "name too long", ArchiveBytes().header().int32(TBackupFile::MaxNameLength + 1), 5 },
        { "zero byte in a name", ArchiveBytes().header().storedEntry(QByteArray("/d/a\0b", 6), "abc").end(),
            5 },
        { "negative title length", ArchiveBytes().int32(-5), 3 },
        { "no end mark", ArchiveBytes().header().storedEntry("/d/a", "abc"), 3 },
        { "volume out of order", ArchiveBytes().header().text("NEXT:DISK003"), 5 },
        { "volume not a number", ArchiveBytes().header().text("NEXT:DISK0x2"), 5 },
        { "next volume of a stream", ArchiveBytes().header().storedEntry("/d/a", "abc").text("NEXT:DISK002"),
            3 },
    };
    for (const Case& c : cases) {
        events.errors.clear();
        QBuffer stream;
        stream.setData(c.bytes.bytes);
        stream.open(QIODevice::ReadOnly);
        EXPECT_FALSE(archive.RestoreFromStream(&stream, out.path().toStdString())) << c.what;
        EXPECT_EQ(events.errors, std::vector<int> { c.error }) << c.what;
    }
}

TEST_F(BackupArchiveTest, TruncatedAndBitFlippedArchivesNeverCrash)
{
    QString a = work.file("a.bin"), b = work.file("b.txt");
    writeFileBytes(a, QByteArray(30000, 'q') + noise(20000));
    writeFileBytes(b, "tail");
    archive.SaveFileID = true;
    ASSERT_TRUE(archive.BackupEntries({ { "/d/a.bin", a.toStdString() }, { "/d/b.txt", b.toStdString() } },
        work.file("g.ovb").toStdString()));
    const QByteArray good = readFileBytes(work.file("g.ovb"));
    for (int length = 0; length < good.size(); length += length < 200 ? 1 : 97) {
        QBuffer stream;
        stream.setData(good.left(length));
        stream.open(QIODevice::ReadOnly);
        EXPECT_FALSE(archive.RestoreFromStream(&stream, out.path().toStdString())) << length;
        stream.seek(0);
        archive.GetArchiveTitleFromStream(&stream);
    }
    uint32_t seed = 7;
    for (int flip = 0; flip < 400; ++flip) {
        seed = seed * 1664525u + 1013904223u;
        QByteArray damaged = good;
        int at = int(seed % uint32_t(damaged.size()));
        damaged[at] = char(damaged[at] ^ (1 << (seed >> 29)));
        QBuffer stream;
        stream.setData(damaged);
        stream.open(QIODevice::ReadOnly);
        archive.RestoreFromStream(&stream, out.path().toStdString());
        std::vector<std::string> list;
        stream.seek(0);
        archive.GetArchiveTitleFromStream(&stream, &list);
    }
    // Whatever the damage, nothing lands outside the target folder.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(BackupArchiveTest, EntryNamesStayInsideTheTargetFolder)
{
    TempFolder outside;
    QString escape = outside.path() + "/../" + QFileInfo(outside.path()).fileName() + "/evil.txt";

    // Without full paths only the bare file name is used.
    ASSERT_TRUE(restoreInto(
        archiveFrom(ArchiveBytes().header().storedEntry(escape.toUtf8(), "x").end()), out.path()));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList { "evil.txt" });
    EXPECT_FALSE(QFileInfo::exists(outside.file("evil.txt")));

    struct Case {
        const char* what;
        QByteArray name;
        bool fullPath;
        QString folder;
    } cases[] = {
        { "dot-dot below the folder", "/a/../../" + escape.toUtf8(), true, out.path() },
        { "dot-dot with a drive", "C:\\..\\..\\evil.txt", true, out.path() },
        { "dot-dot without a folder", escape.toUtf8(), false, QString() },
        { "relative without a folder", "evil.txt", false, QString() },
        { "bare dot-dot", "..", false, out.path() },
    };
    for (const Case& c : cases) {
        events.errors.clear();
        archive.RestoreFullPath = c.fullPath;
        EXPECT_FALSE(
            restoreInto(archiveFrom(ArchiveBytes().header().storedEntry(c.name, "x").end()), c.folder))
            << c.what;
        EXPECT_EQ(events.errors, std::vector<int> { 1 }) << c.what;
        EXPECT_FALSE(QFileInfo::exists(outside.file("evil.txt"))) << c.what;
    }

    // A full path below the folder keeps its folders.
    archive.RestoreFullPath = true;
    ASSERT_TRUE(restoreInto(
        archiveFrom(ArchiveBytes().header().storedEntry("/srv/data/x.txt", "y").end()), out.path()));
    EXPECT_EQ(readFileBytes(out.file("srv/data/x.txt")), "y");
}

TEST_F(BackupArchiveTest, DosDateTimes)
{
    int64_t seconds = localTime(2026, 3, 14, 15, 9, 26);
    EXPECT_EQ(TBackupFile::FromDosDateTime(0x5C6E792D), seconds);
    EXPECT_EQ(TBackupFile::ToDosDateTime(seconds), 0x5C6E792D);
    EXPECT_EQ(TBackupFile::ToDosDateTime(seconds + 1), 0x5C6E792D); // two-second steps
    // Before 1980 there are no DOS dates; impossible dates read as none.
    EXPECT_EQ(TBackupFile::ToDosDateTime(0), 0x00210000);
    EXPECT_EQ(TBackupFile::FromDosDateTime(0x00210000),
        TBackupFile::FromDosDateTime(TBackupFile::ToDosDateTime(-5)));
    EXPECT_EQ(TBackupFile::FromDosDateTime(0), -1); // month 0
    EXPECT_EQ(TBackupFile::FromDosDateTime(int32_t((46u << 9 | 2u << 5 | 30u) << 16)), -1); // 30 February
}

TEST_F(BackupArchiveTest, ErrorTexts)
{
    EXPECT_STREQ(TBackupFile::ErrorText(1), "Cannot read file");
    EXPECT_STREQ(TBackupFile::ErrorText(4), "Cannot write to archive");
    EXPECT_STREQ(TBackupFile::ErrorText(7), "Cannot create temporary file to save the file IDs");
    EXPECT_EQ(archive.Version(), "5.10");
    archive.setBackupMode(bmIncremental);
    EXPECT_TRUE(archive.SetArchiveFlag);
}
