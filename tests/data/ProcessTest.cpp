/*
 * Checks the database across processes: how open copies are counted, which file systems are
 * refused, and whether commits outlast a killed writer. Child processes open the same database
 * name as the fixture and report through a return value or a pipe. The file system cases use only
 * fixed numbers and a mount table text, so they need no real mounts.
 */
#include "TestRecords.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>

using ProcessTest = DatabaseTest;

TEST_F(ProcessTest, SecondCopyIsToldAndFirstKeepsWorking)
{
    addPerson("first", 1);
    db.commit();
    // The lambda's result comes back from the child; 100 marks a failed open and cannot be
    // mistaken for the small counts expected here.
    int users = runInChildProcess([] {
        KesraDatabase second;
        if (!second.open("Orvalis"))
            return 100;
        int count = second.userCount();
        second.close();
        return count;
    });
    // The parent's open copy and the child's make two.
    EXPECT_EQ(users, 2);
    addPerson("still", 2);
    db.commit();
    dbCursor<TestPerson> cursor;
    EXPECT_EQ(cursor.select(), 2);

    // A closed copy no longer counts, so the later child finds only itself.
    db.close();
    EXPECT_EQ(runInChildProcess([] {
        KesraDatabase later;
        return later.open("Orvalis") ? later.userCount() : 100;
    }),
        1);
}

TEST(FileSystemTest, NetworkAndOpticalFileSystemsAreRefused)
{
    struct Case {
        long type;
        bool refused;
    } cases[] = {
        { 0xEF53, false }, // ext4
        { 0x01021994, false }, // tmpfs
        { 0x9123683E, false }, // btrfs
        { 0x4d44, false }, // vfat (removable disks)
        { 0x6969, true }, // NFS
        { long(0xFF534D42), true }, // CIFS
        { 0x517B, true }, // SMB
        { 0x9660, true }, // ISO 9660
        { 0x15013346, true }, // UDF
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRefusedFileSystem(c.type), c.refused) << std::hex << c.type;
}

TEST(FileSystemTest, NetworkFileSystemsThroughFuseAreToldByTheMountTable)
{
    // Mounts as the kernel lists them; a FUSE file system names itself after "fuse.".
    const std::string mountTable
        = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "45 22 0:44 / /home/shop/nas rw,nosuid,nodev,relatime shared:30 - fuse.sshfs shop@nas:/data "
          "rw,user_id=1000\n"
          "46 22 0:45 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:31 - fuse.gvfsd-fuse gvfsd-fuse "
          "rw\n"
          "47 22 8:17 / /media/shop/USB\\040DISK rw,nosuid,nodev,relatime shared:32 - fuseblk /dev/sdb1 rw\n"
          "48 22 0:46 / /run/user/1000/kio-fuse-x rw,relatime - fuse.kio-fuse kio-fuse rw\n"
          "49 22 0:47 / /home/shop/smb rw,relatime - fuse.smbnetfs smbnetfs rw\n"
          "50 22 0:48 / /home/shop/vault rw,relatime master:7 - fuse.gocryptfs /home/shop/.vault rw\n";
    // The device number is the third field of a mount line. The type must be found after the lone
    // "-", because the fields before it vary: 0:44 has "shared:30" there and 0:46 has none. A
    // device that is not listed gives an empty type and is not refused.
    struct Case {
        unsigned major, minor;
        const char* type;
        bool refused;
    } cases[] = {
        { 0, 44, "fuse.sshfs", true },
        { 0, 45, "fuse.gvfsd-fuse", true },
        { 0, 46, "fuse.kio-fuse", true },
        { 0, 47, "fuse.smbnetfs", true },
        { 8, 17, "fuseblk", false }, // a removable NTFS disk
        { 0, 48, "fuse.gocryptfs", false }, // a local encrypted folder
        { 0, 99, "", false },
    };
    // All FUSE mounts share this number, so only the type name can tell a network mount from a
    // local one.
    const long fuse = 0x65735546;
    for (const Case& c : cases) {
        const std::string type = mountedFileSystemType(mountTable, c.major, c.minor);
        EXPECT_EQ(type, c.type) << c.major << ":" << c.minor;
        EXPECT_EQ(isRefusedFileSystem(fuse, type), c.refused) << type;
    }
    EXPECT_EQ(mountedFileSystemType(mountTable, 8, 1), "ext4");
    EXPECT_FALSE(isRefusedFileSystem(0xEF53, "ext4"));
}

// A committed transaction survives the process being killed at any point: the file opens, passes
// its integrity check and holds every transaction that was reported committed.
TEST_F(ProcessTest, CommittedTransactionsSurviveKill)
{
    // An SQLite connection must not be carried across fork, so the parent closes its own before
    // the first child starts.
    db.close();
    // A fixed seed repeats the same counts on each run, though the exact moment of the kill still
    // varies.
    std::mt19937 random(12345);
    std::set<int> reported;
    for (int round = 0; round < 6; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            KesraDatabase child;
            // Leaving by _exit skips the exit handlers and test state inherited from the parent.
            if (!child.open("Orvalis"))
                _exit(3);
            for (int i = 0;; ++i) {
                // Keys differ between rounds as long as one round stays below a million: the fifth
                // key of round 2 is 2000004.
                int key = round * 1000000 + i;
                TestPerson p;
                p.age = key;
                p.name = "crash test";
                insert(p);
                TestOrder order;
                order.total = key;
                insert(order);
                // Both inserts belong to one transaction, and the key is written only after the
                // commit returns, so a key in the pipe stands for a finished commit.
                child.commit();
                if (write(pipeFds[1], &key, sizeof key) != sizeof key)
                    _exit(4);
            }
        }
        // If the parent kept its own write end open, the reads after the kill would never see the
        // end of the pipe and would block.
        close(pipeFds[1]);
        // Between 20 and 219 keys are read before the kill, so it comes at different depths.
        int wanted = 20 + int(random() % 200);
        int key = 0, count = 0;
        while (count < wanted && read(pipeFds[0], &key, sizeof key) == sizeof key) {
            reported.insert(key);
            ++count;
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Keys still waiting in the pipe were committed too, so they must also be found later.
        while (read(pipeFds[0], &key, sizeof key) == sizeof key)
            reported.insert(key);
        close(pipeFds[0]);
        // Keys drained after the kill are not in count, so a child that left by itself too soon
        // shows up here.
        ASSERT_GE(count, wanted) << "child ended early";
    }

    ASSERT_TRUE(db.open("Orvalis"));
    sqlite3_stmt* check = db.statement("PRAGMA integrity_check");
    ASSERT_TRUE(db.step(check));
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    // The statement was not stepped to its end; resetting it ends its read.
    sqlite3_reset(check);

    std::set<int> stored;
    dbCursor<TestPerson> people;
    for (int i = 0, n = people.select(); i < n; ++i, people.next())
        stored.insert(people->age);
    // Checked in one direction only: the child may die after a commit but before writing its key,
    // so extra stored keys are allowed.
    for (int key : reported)
        EXPECT_TRUE(stored.count(key)) << key;
    dbCursor<TestOrder> orders;
    EXPECT_EQ(orders.select(), people.select()); // each transaction whole or not at all
}
