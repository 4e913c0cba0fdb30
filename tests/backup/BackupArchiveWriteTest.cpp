/*
 * Checks the archive's byte layout, its splitting into volumes, the choice of files and the way
 * back through a restore. Several tests build the expected bytes on their own and compare them
 * with the written file, so a mistake shared by backup and restore still shows. An entry is a
 * name, a DOS date, a magic and length-prefixed blocks closed by a zero length. Rounds of a loop
 * share one archive object and its folders, so each round must set its own state.
 */
#include "BackupArchiveTest.h"

#include <zlib.h>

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
        // DOS times count in steps of two seconds, so an even second lets the restored time equal
        // the source: 15 << 11 | 9 << 5 | 26 / 2 = 0x792D.
        setFileTime(source, 2026, 3, 14, 15, 9, 26);
        archive.CompressionLevel = c.level;
        ASSERT_TRUE(backUp("/data/a.txt", source, work.file("t.ovb")));

        ArchiveBytes expected;
        expected.header(5, 1).text("/data/a.txt").int32(0x5C6E792D).raw(QByteArray("EC2", 4));
        // The length is positive, marking a compressed block, although both streams (16 and 13
        // bytes) are longer than the 5 bytes of input.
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
        // Lengths are little-endian, so the top byte is taken first; the uint8_t cast prevents
        // sign extension.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return int32_t(v);
    };
    int nameLength = int32At(pos);
    // For the entry "/d" at offset 24 this gives 24 + 4 + 2 + 4 + 4 = 38, the first block length.
    pos += 4 + nameLength + 4 + 4; // name, date, magic
    // A negative length marks a raw block, so its absolute value is the number of bytes to skip.
    // Only a zero length ends the walk, so the segment must be complete in `bytes`.
    for (int32_t n = int32At(pos); n != 0; n = int32At(pos)) {
        lengths.push_back(n);
        pos += 4 + std::abs(n);
    }
    return lengths;
}

TEST_F(BackupArchiveTest, ChunksThatDoNotShrinkAreStoredRaw)
{
    const int entryOffset = 4 + 12 + 8;
    // Noise of 20000 bytes gives a full chunk that cannot shrink, stored as -16384, and a rest of
    // 3616 bytes. At clNone the framing alone pushes a full chunk past 16384, while the 10-byte
    // rest still fits. Exactly 16384 bytes give one block with no empty one after it.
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
    // Seven chunks, the last 100 bytes short. A raw full chunk takes 4 + 16384 = 16388 bytes, so a
    // 40000-byte volume holds two (32776) but not three (49164). That makes four volumes, with
    // chunk 7 and the small file in the last.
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
    // A split closes the running segment with a zero length before naming the next disk; the next
    // volume goes on with a new magic, without title or entry name.
    EXPECT_TRUE(volume1.endsWith(ArchiveBytes().int32(0).text("NEXT:DISK002").bytes));
    EXPECT_TRUE(readFileBytes(work.file("v.002")).startsWith(QByteArray("EC2", 4)));

    events.disksAsked.clear();
    ASSERT_TRUE(restoreInto(work.file("v.ovb"), out.path()));
    EXPECT_EQ(events.disksAsked, (std::vector<int> { 2, 3, 4 }));
    EXPECT_EQ(readFileBytes(out.file("big.kes")), data);
    EXPECT_EQ(readFileBytes(out.file("small.txt")), "after the split");
    // This source keeps its real write time, whose second may be odd. Halving both sides drops the
    // second that DOS time cannot hold: 27 and 26 both give 13.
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
    // A raw chunk needs 16388 bytes, so a limit of 1000 has no room for one. A negative limit also
    // counts as no room, not as unlimited.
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
        // Shows whether a failure in the first volume leaves the existing file untouched. The
        // content is compared only if no disk was asked for, since by then volume 1 is complete.
        writeFileBytes(work.file("x.ovb"), "an older archive");
        QFile::remove(work.file("x.002"));
        events = ArchiveEvents();
        events.attach(archive);
        archive.MaxSize = c.firstVolume;
        // Set after attach so that this handler answers, not the recorder's. The limit it sets
        // must apply to volume 2 at once; with 40000 still in force, the five chunks would need
        // disk 3 as well.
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

// Only the extension of the last path part is replaced, by the number padded to three digits; a
// dot in a folder name does not count.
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
    // The list is the first entry. Its size is part of the byte total, next to 5 + 5 for the
    // files, but it is left out of the file count of 2.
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
    // At least 3 MiB makes 192 chunks or more. Noise runs are longer than a chunk and differ in
    // their seed, so chunks written in the wrong order would change the bytes.
    for (int i = 0; first.size() < 3 * 1024 * 1024; ++i)
        first += i % 7 == 3 ? noise(20000, uint32_t(i))
                            : QByteArray("會員 ") + QByteArray::number(i * 7919) + " 套票\n";
    const QByteArray second = QByteArray(100000, '\0') + noise(5000);
    writeFileBytes(work.file("first.kes"), first);
    writeFileBytes(work.file("second.kes"), second);
    // The compression level stays at its default, which must match the zlib level 1 used for the
    // expected bytes below.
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
            // Goes in as the capacity and comes back as the used length. The buffer is one chunk
            // long, so compress2 fails on a larger result and the chunk is expected raw, with a
            // negative length.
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

TEST_F(BackupArchiveTest, MasksCollectSubfoldersFirstAndLeaveOutTheArchive)
{
    QDir(work.path()).mkpath("tree/sub");
    writeFileBytes(work.file("tree/top.kes"), "top");
    writeFileBytes(work.file("tree/other.txt"), "not matched");
    writeFileBytes(work.file("tree/sub/low.kes"), "low");
    QString archiveName = work.file("tree/self.kes");
    // The target already exists and matches the mask, so only leaving it out on purpose gives the
    // count of 2 below.
    writeFileBytes(archiveName, "old archive");

    std::vector<std::string> names;
    // Declining each file turns the restore into a listing: names are collected in archive order
    // and nothing is written over the sources.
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
    // The next target is two.ovb, so self.kes would no longer be left out as the archive and would
    // match the plain mask if it still existed.
    names.clear();
    ASSERT_TRUE(archive.Backup(
        { (work.path() + "/tree/sub/low.kes").toStdString(), (work.path() + "/tree/*.kes").toStdString() },
        work.file("two.ovb").toStdString()));
    // The handler set above is still active. Given a target folder, it receives the path each file
    // would be written to, and low.kes has lost its "sub" folder there.
    ASSERT_TRUE(restoreInto(work.file("two.ovb"), out.path()));
    EXPECT_EQ(names,
        (std::vector<std::string> { out.file("low.kes").toStdString(), out.file("top.kes").toStdString() }));
}
