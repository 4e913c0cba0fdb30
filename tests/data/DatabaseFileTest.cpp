#include "TestRecords.h"

#include <QFileInfo>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

TEST_F(DatabaseTest, OlderFileGainsColumnsAndKeepsUnknownOnes)
{
    db.close();
    QString file = folder.file("Orvalis.kes");
    QFile::remove(file);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                  "CREATE TABLE TestTag (_oid INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, retired INTEGER);"
                  "INSERT INTO TestTag (name, retired) VALUES ('old', 7);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    ASSERT_TRUE(db.open("Orvalis"));
    dbCursor<TestTag> tags;
    ASSERT_EQ(tags.select(), 1);
    EXPECT_STREQ(tags->name, "old");
    // The column no record describes is still there.
    EXPECT_NO_THROW(db.execute("SELECT retired FROM TestTag"));
    dbCursor<TestPerson> people;
    EXPECT_EQ(people.select(), 0); // a table the old file lacked
}

// While it lives, no file of this process may grow past `limit` bytes, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(DatabaseTest, TransactionStateFollowsTheEngineAfterAFailedCommit)
{
    addPerson("committed", 1);
    db.commit();

    // The commit cannot write its log: the engine rolls the transaction back.
    auto failedCommit = [&] {
        addPerson(std::string(1000000, 'x').c_str(), 2);
        ASSERT_TRUE(db.inTransaction());
        qint64 largest = 0;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            largest = std::max(largest, QFileInfo(folder.file(name)).size());
        FileSizeLimit full(rlim_t(largest + 4096));
        EXPECT_THROW(db.commit(), dbException);
        EXPECT_FALSE(db.inTransaction());
    };

    failedCommit();
    // A later write outside any action opens a transaction of its own and commits nothing.
    addPerson("later, never committed", 3);
    EXPECT_TRUE(db.inTransaction());
    db.close();
    ASSERT_TRUE(db.open("Orvalis"));
    dbCursor<TestPerson> people;
    ASSERT_EQ(people.select(), 1);
    EXPECT_STREQ(people->name, "committed");

    // The action guard's rollback after such a failure has nothing left to undo.
    failedCommit();
    EXPECT_NO_THROW(db.rollback());
    addPerson("after the guard", 4);
    db.commit();
    EXPECT_EQ(people.select(), 2);
}
