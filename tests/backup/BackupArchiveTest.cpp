#include "backup/BackupArchive.h"

#include "ArchiveTestSupport.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zlib.h>

class BackupArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.BackupTitle = "Backup Kesra";
        events.attach(archive);
    }

    // Archives `source` under the entry name `name`.
    bool backUp(const std::string& name, const QString& source, const QString& archiveName)
    {
        return archive.BackupEntries({ { name, source.toStdString() } }, archiveName.toStdString());
    }
    bool restoreInto(const QString& archiveName, const QString& folder)
    {
        return archive.Restore(archiveName.toStdString(), folder.toStdString());
    }
    QString archiveFrom(const ArchiveBytes& bytes)
    {
        QString path = work.file("made.ovb");
        writeFileBytes(path, bytes.bytes);
        return path;
    }

    TempFolder work;
    TempFolder out;
    TBackupFile archive;
    ArchiveEvents events;
};

TEST_F(BackupArchiveTest, GoldenBytesOfATinyFileAtLevelsNoneAndFastest)
{
    // 14 March 2026 15:09:26 local time: DOS date 0x5C6E, time 0x792D.
    const QByteArray storedStream = QByteArray::fromHex("7801010500faff48656c6c6f058c01f5");
    const QByteArray fastStream = QByteArray::fromHex("7801f348cdc9c90700058c01f5");
    struct Case {
        TCompressionLevel level;
        QByteArray stream;
    } cases[] = { { clNone, storedStream }, { clFastest, fastStream } };
    for (const Case& c : cases) {
        QString source = work.file("a.txt");
        writeFileBytes(source, "Hello");
        setFileTime(source, 2026, 3, 14, 15, 9, 26);
        archive.CompressionLevel = c.level;
        ASSERT_TRUE(backUp("/data/a.txt", source, work.file("t.ovb")));

        ArchiveBytes expected;
        expected.header(5, 1).text("/data/a.txt").int32(0x5C6E792D).raw(QByteArray("EC2", 4));
        expected.int32(int32_t(c.stream.size())).raw(c.stream).int32(0).end();
        EXPECT_EQ(readFileBytes(work.file("t.ovb")).toHex(), expected.bytes.toHex()) << c.level;

        ASSERT_TRUE(restoreInto(work.file("t.ovb"), out.path()));
        EXPECT_EQ(readFileBytes(out.file("a.txt")), "Hello");
        EXPECT_EQ(fileTime(out.file("a.txt")), fileTime(source));
        EXPECT_EQ(archive.FilesDone(), 1);
    }
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(BackupArchiveTest, ZeroLengthFileIsOneEmptySegmentAndRestoresWithItsDate)
{
    QString source = work.file("empty.kes");
    writeFileBytes(source, "");
    setFileTime(source, 2025, 12, 31, 23, 59, 58);
    ASSERT_TRUE(backUp("/data/empty.kes", source, work.file("e.ovb")));

    ArchiveBytes expected;
    expected.header(0, 1).text("/data/empty.kes").int32(TBackupFile::FileDosDate(source.toStdString()));
    expected.raw(QByteArray("EC2", 4)).int32(0).end();
    EXPECT_EQ(readFileBytes(work.file("e.ovb")).toHex(), expected.bytes.toHex());

    ASSERT_TRUE(restoreInto(work.file("e.ovb"), out.path()));
    EXPECT_TRUE(QFileInfo::exists(out.file("empty.kes")));
    EXPECT_EQ(QFileInfo(out.file("empty.kes")).size(), 0);
    EXPECT_EQ(fileTime(out.file("empty.kes")), fileTime(source));
}

// Reads the block lengths of the first segment of the only entry of an archive.
static std::vector<int32_t> blockLengths(const QByteArray& bytes, int entryOffset)
{
    std::vector<int32_t> lengths;
    int pos = entryOffset;
    auto int32At = [&](int at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return int32_t(v);
    };
    int nameLength = int32At(pos);
    pos += 4 + nameLength + 4 + 4; // name, date, magic
    for (int32_t n = int32At(pos); n != 0; n = int32At(pos)) {
        lengths.push_back(n);
        pos += 4 + std::abs(n);
    }
    return lengths;
}

TEST_F(BackupArchiveTest, ChunksThatDoNotShrinkAreStoredRaw)
{
    const int entryOffset = 4 + 12 + 8;
    struct Case {
        TCompressionLevel level;
        QByteArray data;
        std::vector<int32_t> expected; // 0 stands for "some compressed length"
    } cases[] = {
        // A short last chunk fits into a chunk even when deflate grows it.
        { clFastest, noise(20000), { -16384, 0 } },
        { clNone, QByteArray(16384 + 10, 'a'), { -16384, 0 } },
        { clMax, QByteArray(16384, 'a'), { 0 } },
    };
    for (const Case& c : cases) {
        QString source = work.file("data.bin");
        writeFileBytes(source, c.data);
        archive.CompressionLevel = c.level;
        ASSERT_TRUE(backUp("/d", source, work.file("r.ovb")));
        std::vector<int32_t> lengths = blockLengths(readFileBytes(work.file("r.ovb")), entryOffset);
        ASSERT_EQ(lengths.size(), c.expected.size()) << c.level;
        for (size_t i = 0; i < lengths.size(); ++i) {
            if (c.expected[i] == 0)
                EXPECT_GT(lengths[i], 0);
            else
                EXPECT_EQ(lengths[i], c.expected[i]);
        }
        ASSERT_TRUE(restoreInto(work.file("r.ovb"), out.path()));
        EXPECT_EQ(readFileBytes(out.file("d")), c.data);
    }
}

TEST_F(BackupArchiveTest, VolumesSplitBeforeMaxSizeAndRestoreAcrossVolumes)
{
    QString source = work.file("big.kes");
    QByteArray data = noise(7 * 16384 - 100);
    writeFileBytes(source, data);
    QString second = work.file("small.txt");
    writeFileBytes(second, "after the split");
    archive.MaxSize = 40000;
    ASSERT_TRUE(archive.BackupEntries(
        { { "/data/big.kes", source.toStdString() }, { "/data/small.txt", second.toStdString() } },
        work.file("v.ovb").toStdString()));
    EXPECT_EQ(events.disksAsked, (std::vector<int> { 2, 3, 4 }));
    for (QString name : { "v.ovb", "v.002", "v.003", "v.004" }) {
        ASSERT_TRUE(QFileInfo::exists(work.file(name))) << name.toStdString();
        EXPECT_LE(QFileInfo(work.file(name)).size(), archive.MaxSize) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(work.file("v.005")));
    QByteArray volume1 = readFileBytes(work.file("v.ovb"));
    EXPECT_TRUE(volume1.endsWith(ArchiveBytes().int32(0).text("NEXT:DISK002").bytes));
    EXPECT_TRUE(readFileBytes(work.file("v.002")).startsWith(QByteArray("EC2", 4)));

    events.disksAsked.clear();
    ASSERT_TRUE(restoreInto(work.file("v.ovb"), out.path()));
    EXPECT_EQ(events.disksAsked, (std::vector<int> { 2, 3, 4 }));
    EXPECT_EQ(readFileBytes(out.file("big.kes")), data);
    EXPECT_EQ(readFileBytes(out.file("small.txt")), "after the split");
    EXPECT_EQ(fileTime(out.file("big.kes")) / 2, fileTime(source) / 2);
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(BackupArchiveTest, DecliningTheNextDiskStopsWithoutEndMarkOrMessage)
{
    QString source = work.file("big.kes");
    writeFileBytes(source, noise(5 * 16384));
    archive.MaxSize = 40000;
    events.answerDisk = false;
    EXPECT_FALSE(backUp("/big.kes", source, work.file("x.ovb")));
    EXPECT_EQ(events.disksAsked, std::vector<int> { 2 });
    EXPECT_TRUE(events.errors.empty());
    // The first volume was complete when the next disk was asked for; nothing of the second.
    EXPECT_TRUE(readFileBytes(work.file("x.ovb")).endsWith(ArchiveBytes().text("NEXT:DISK002").bytes));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "big.kes", "x.ovb" }));

    // Restoring what the stopped backup left ends where the second volume is missing.
    EXPECT_FALSE(restoreInto(work.file("x.ovb"), out.path()));
}

// A volume without room for one block would be followed by another as empty: the backup fails
// instead of asking for disk after disk, and leaves no volume of its own behind.
TEST_F(BackupArchiveTest, AVolumeWithoutRoomForABlockFailsTheBackup)
{
    QString source = work.file("big.kes");
    writeFileBytes(source, noise(5 * 16384));
    struct Case {
        const char* what;
        int32_t firstVolume;
        int32_t nextVolume; // the limit measured on the disk put in for volume 2
        std::vector<int> disksAsked;
    } cases[] = {
        { "first volume", 1000, 0, {} },
        { "no room at all", -5000, 0, {} },
        { "second volume", 40000, 1000, { 2 } },
    };
    for (const Case& c : cases) {
        writeFileBytes(work.file("x.ovb"), "an older archive");
        QFile::remove(work.file("x.002"));
        events = ArchiveEvents();
        events.attach(archive);
        archive.MaxSize = c.firstVolume;
        archive.OnNeedDisk = [&](TBackupFile& sender, uint16_t disk, bool& go) {
            events.disksAsked.push_back(disk);
            sender.MaxSize = c.nextVolume;
            go = true;
        };
        EXPECT_FALSE(backUp("/big.kes", source, work.file("x.ovb"))) << c.what;
        EXPECT_EQ(events.errors, std::vector<int> { 4 }) << c.what;
        EXPECT_EQ(events.disksAsked, c.disksAsked) << c.what;
        EXPECT_EQ(
            QDir(work.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "big.kes", "x.ovb" }))
            << c.what;
        if (c.disksAsked.empty()) {
            EXPECT_EQ(readFileBytes(work.file("x.ovb")), "an older archive") << c.what;
        }
    }
}

TEST_F(BackupArchiveTest, VolumeNames)
{
    EXPECT_EQ(TBackupFile::VolumeName("/b/X.ovb", 2), "/b/X.002");
    EXPECT_EQ(TBackupFile::VolumeName("/b/X.002", 13), "/b/X.013");
    EXPECT_EQ(TBackupFile::VolumeName("/b.d/X", 2), "/b.d/X.002");
    EXPECT_EQ(TBackupFile::VolumeName("X.tar.ovb", 999), "X.tar.999");
}

TEST_F(BackupArchiveTest, FileListEntryIsListedButNeverRestored)
{
    QString a = work.file("a.txt"), b = work.file("b.txt");
    writeFileBytes(a, "alpha");
    writeFileBytes(b, "beta!");
    archive.SaveFileID = true;
    ASSERT_TRUE(archive.BackupEntries({ { "/d/a.txt", a.toStdString() }, { "/d/b.txt", b.toStdString() } },
        work.file("f.ovb").toStdString()));

    std::string lines = "/d/a.txt\t" + std::to_string(TBackupFile::FileDosDate(a.toStdString()))
        + "=5\r\n/d/b.txt\t" + std::to_string(TBackupFile::FileDosDate(b.toStdString())) + "=5";
    QByteArray bytes = readFileBytes(work.file("f.ovb"));
    ArchiveBytes header;
    header.header(int32_t(10 + lines.size()), 2).text("FILE:LIST");
    EXPECT_TRUE(bytes.startsWith(header.bytes));

    TBackupFile reader;
    std::vector<std::string> list;
    EXPECT_EQ(reader.GetArchiveTitle(work.file("f.ovb").toStdString(), &list), "Backup Kesra");
    EXPECT_EQ(reader.FileCount(), 2);
    EXPECT_EQ(reader.TotalBytes(), int64_t(10 + lines.size()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0] + "\r\n" + list[1], lines);

    ASSERT_TRUE(restoreInto(work.file("f.ovb"), out.path()));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), (QStringList { "a.txt", "b.txt" }));
    EXPECT_EQ(archive.FilesDone(), 2);
}

// Chunks are deflated on several threads: the archive holds the bytes that one thread deflating
// chunk after chunk writes, file after file.
TEST_F(BackupArchiveTest, ChunksDeflatedInParallelGiveTheBytesOfOneThread)
{
    QByteArray first;
    for (int i = 0; first.size() < 3 * 1024 * 1024; ++i)
        first += i % 7 == 3 ? noise(20000, uint32_t(i))
                            : QByteArray("會員 ") + QByteArray::number(i * 7919) + " 套票\n";
    const QByteArray second = QByteArray(100000, '\0') + noise(5000);
    writeFileBytes(work.file("first.kes"), first);
    writeFileBytes(work.file("second.kes"), second);
    ASSERT_TRUE(archive.BackupEntries({ { "/d/first.kes", work.file("first.kes").toStdString() },
                                          { "/d/second.kes", work.file("second.kes").toStdString() } },
        work.file("p.ovb").toStdString()));

    ArchiveBytes expected;
    expected.header(int32_t(first.size() + second.size()), 2);
    for (auto [name, data] : { std::pair { "first.kes", first }, std::pair { "second.kes", second } }) {
        expected.text(QByteArray("/d/") + name)
            .int32(TBackupFile::FileDosDate(work.file(name).toStdString()))
            .raw(QByteArray("EC2", 4));
        for (qsizetype at = 0; at < data.size(); at += TBackupFile::ChunkSize) {
            const QByteArray chunk = data.mid(at, TBackupFile::ChunkSize);
            QByteArray packed(TBackupFile::ChunkSize, '\0');
            uLongf size = uLongf(packed.size());
            if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                    reinterpret_cast<const Bytef*>(chunk.constData()), uLong(chunk.size()), 1)
                == Z_OK)
                expected.text(packed.left(qsizetype(size)));
            else
                expected.int32(-int32_t(chunk.size())).raw(chunk);
        }
        expected.int32(0);
    }
    expected.end();
    const QByteArray written = readFileBytes(work.file("p.ovb"));
    EXPECT_EQ(written.size(), expected.bytes.size());
    EXPECT_TRUE(written == expected.bytes);
}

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

TEST_F(BackupArchiveTest, MasksCollectSubfoldersFirstAndLeaveOutTheArchive)
{
    QDir(work.path()).mkpath("tree/sub");
    writeFileBytes(work.file("tree/top.kes"), "top");
    writeFileBytes(work.file("tree/other.txt"), "not matched");
    writeFileBytes(work.file("tree/sub/low.kes"), "low");
    QString archiveName = work.file("tree/self.kes");
    writeFileBytes(archiveName, "old archive");

    std::vector<std::string> names;
    archive.OnRestoreFile = [&](TBackupFile&, std::string& name, int32_t, bool& doRestore) {
        names.push_back(name);
        doRestore = false;
    };
    ASSERT_TRUE(
        archive.Backup({ (work.path() + "/tree/*.kes /s").toStdString() }, archiveName.toStdString()));
    EXPECT_EQ(archive.FilesDone(), 2);
    ASSERT_TRUE(restoreInto(archiveName, QString()));
    EXPECT_EQ(names,
        (std::vector<std::string> {
            work.file("tree/sub/low.kes").toStdString(), work.file("tree/top.kes").toStdString() }));

    // A "/s" inside a path is part of the path; a plain mask takes no subfolders.
    QFile::remove(archiveName);
    names.clear();
    ASSERT_TRUE(archive.Backup(
        { (work.path() + "/tree/sub/low.kes").toStdString(), (work.path() + "/tree/*.kes").toStdString() },
        work.file("two.ovb").toStdString()));
    ASSERT_TRUE(restoreInto(work.file("two.ovb"), out.path()));
    EXPECT_EQ(names,
        (std::vector<std::string> { out.file("low.kes").toStdString(), out.file("top.kes").toStdString() }));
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
