/*
 * Exercises the record layer against a real SQLite file: records are inserted, read or changed
 * through a dbCursor, searched with conditions built in a dbQuery, and checked by what a later
 * read returns. The tests share the fixture's db, and writes stay pending in its transaction until
 * db.commit or db.rollback. Tests of undone work compare dump texts taken before and after, and
 * tests of durability close the database and open it again. Row counts and expected lists hold
 * only if a test starts with empty tables.
 */
#include "TestRecords.h"

#include "data/Big5.h"

#include <QFileInfo>
#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Every row of the test tables as text, to compare whole database states.
std::string dump(dbDatabase& db)
{
    std::string out;
    for (const char* table :
        { "TestPerson", "TestTag", "TestOrder", "TestLine", "TestPerson_tags", "TestOrder_lines" }) {
        sqlite3_stmt* stmt = db.statement(std::string("SELECT * FROM \"") + table + "\"");
        while (db.step(stmt)) {
            out += table;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // SQLite returns a null pointer for SQL NULL, and a std::string must not be built
                // from one.
                const unsigned char* text = sqlite3_column_text(stmt, i);
                out += "|" + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            out += "\n";
        }
        sqlite3_reset(stmt);
    }
    return out;
}

} // namespace

TEST_F(DatabaseTest, EveryFieldKindRoundTrips)
{
    TestTag tag;
    tag.name = "tag";
    dbReference<TestTag> tagRef = insert(tag);

    TestPerson p;
    p.name = "陳大文 O'Neil";
    p.small = -100;
    p.middle = -30000;
    p.age = 2000000000;
    p.score = 131072.37;
    p.vip = true;
    p.born = dbDateTime(4102444800); // beyond 2038
    // Zeros at both ends show whether the bytes are cut like zero-terminated text, and -1 whether
    // the sign is kept.
    p.photo = dbArray<int1>({ 0, -1, 127, 0 });
    p.tags.append(tagRef);
    dbReference<TestPerson> ref = insert(p);
    db.commit();

    dbCursor<TestPerson> cursor;
    ASSERT_NE(cursor.at(ref), nullptr);
    EXPECT_STREQ(cursor->name, "陳大文 O'Neil");
    EXPECT_EQ(cursor->small, -100);
    EXPECT_EQ(cursor->middle, -30000);
    EXPECT_EQ(cursor->age, 2000000000);
    EXPECT_DOUBLE_EQ(cursor->score, 131072.37);
    EXPECT_TRUE(cursor->vip);
    EXPECT_EQ(cursor->born.stamp, 4102444800);
    EXPECT_EQ(cursor->photo, dbArray<int1>({ 0, -1, 127, 0 }));
    ASSERT_EQ(cursor->tags.length(), 1u);
    EXPECT_EQ(cursor->tags[0], tagRef);
    EXPECT_EQ(cursor.currentId(), ref);

    // A default record reads back with no date and null references.
    dbReference<TestOrder> orderRef = insert(*std::make_unique<TestOrder>());
    dbCursor<TestOrder> orders;
    ASSERT_NE(orders.at(orderRef), nullptr);
    EXPECT_TRUE(orders->person.isNull());
}

TEST_F(DatabaseTest, UpdateRemoveAndIdentifiersNeverReused)
{
    addPerson("a", 1);
    auto b = addPerson("b", 2);
    db.commit();

    dbCursor<TestPerson> cursor(dbCursorForUpdate);
    ASSERT_EQ(cursor.select("age=2"), 1);
    cursor->age = 20;
    cursor.update();
    EXPECT_EQ(cursor.select("age=20"), 1);
    EXPECT_EQ(cursor.currentId(), b);

    cursor.remove();
    EXPECT_EQ(cursor.get(), nullptr);
    // b had the highest number when it was removed. SQLite's plain choice, the highest number in
    // use plus one, would hand out b's number again here, so a greater number for c shows that
    // removed ones are remembered.
    auto c = addPerson("c", 3);
    EXPECT_GT(c.getOid(), b.getOid());
    EXPECT_EQ(cursor.select(), 2);
    cursor.removeAllSelected();
    EXPECT_EQ(cursor.select(), 0);
    auto d = addPerson("d", 4);
    EXPECT_GT(d.getOid(), c.getOid());

    dbCursor<TestPerson> readOnly;
    readOnly.select();
    EXPECT_THROW(readOnly.update(), dbException);
}

// An update writes the fields that differ from the stored record: each kind of field changed alone
// reads back with every other field as it was, and the indexed name is found by its new value.
TEST_F(DatabaseTest, UpdateOfSomeFieldsKeepsTheOthers)
{
    TestTag newTag;
    auto tag = insert(newTag);
    TestPerson original;
    original.name = "a name longer than a short text";
    original.small = 1;
    original.middle = 2;
    original.age = 3;
    original.score = 4.25;
    original.born = dbDateTime(1700000000);
    original.photo = { 1, 2, 3 };
    original.tags = { tag };
    const auto ref = insert(original);
    // The changes add up, since each round loads the record as the previous one left it: photo
    // goes from 1, 2, 3 to 1, 2, 4 and then to no elements. The first entry changes nothing and
    // covers an update without differences.
    const std::function<void(TestPerson&)> changes[] = {
        [](TestPerson&) {},
        [](TestPerson& p) { p.name = ""; },
        [](TestPerson& p) { p.name = "陳大文"; },
        [](TestPerson& p) { p.small = -1; },
        [](TestPerson& p) { p.middle = 30000; },
        [](TestPerson& p) { p.age = 0; },
        [](TestPerson& p) { p.score = -0.5; },
        [](TestPerson& p) { p.vip = true; },
        [](TestPerson& p) { p.born = dbDateTime(); },
        [](TestPerson& p) {
            p.photo = { 1, 2, 4 };
        },
        [](TestPerson& p) { p.photo = {}; },
        [](TestPerson& p) { p.tags = {}; },
    };
    int step = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(step++);
        dbCursor<TestPerson> cursor(dbCursorForUpdate);
        ASSERT_NE(cursor.at(ref), nullptr);
        const std::string beforeName = cursor->name;
        change(*cursor.get());
        // Taken before update(), so the expected values do not depend on what the update does to
        // the cursor's record.
        const TestPerson expected = *cursor.get();
        const std::string expectedName = expected.name;
        cursor.update();

        dbCursor<TestPerson> reader;
        dbQuery byName;
        // Assignment binds tighter than the comma: the query first takes the condition text, then
        // dbQuery's own comma operator adds the name as a value.
        byName = "name=", expectedName;
        ASSERT_EQ(reader.select(byName), 1);
        EXPECT_EQ(reader->name, expectedName);
        EXPECT_EQ(reader->small, expected.small);
        EXPECT_EQ(reader->middle, expected.middle);
        EXPECT_EQ(reader->age, expected.age);
        EXPECT_EQ(reader->score, expected.score);
        EXPECT_EQ(reader->vip, expected.vip);
        EXPECT_EQ(reader->born, expected.born);
        EXPECT_EQ(reader->photo, expected.photo);
        EXPECT_EQ(reader->tags, expected.tags);
        if (beforeName != expectedName) {
            byName = "name=", beforeName;
            EXPECT_EQ(reader.select(byName), 0);
        }
    }
}

TEST_F(DatabaseTest, CommitAndRollback)
{
    addPerson("kept", 1);
    db.commit();
    std::string before = dump(db);

    // A multi-step change that fails half way and is rolled back leaves nothing behind.
    addPerson("new", 2);
    dbCursor<TestPerson> cursor(dbCursorForUpdate);
    cursor.select();
    cursor->age = 99;
    cursor.update();
    TestOrder order;
    dbReference<TestOrder> orderRef = insert(order);
    TestLine line;
    line.order = orderRef;
    insert(line);
    // SQLite rejects the unknown column after several writes are already pending. The rollback
    // must then undo all of them together: the new person, the changed age, the order and its
    // line.
    EXPECT_THROW(cursor.select("no_such_column=1"), dbException);
    db.rollback();
    EXPECT_EQ(dump(db), before);

    // Reads see the transaction's own writes.
    addPerson("visible", 3);
    EXPECT_EQ(cursor.select("age=3"), 1);
    db.rollback();
    EXPECT_EQ(cursor.select("age=3"), 0);

    // A committed change survives closing and reopening; an uncommitted one does not.
    addPerson("durable", 4);
    db.commit();
    addPerson("lost", 5);
    db.close();
    ASSERT_TRUE(db.open("Orvalis"));
    dbCursor<TestPerson> again;
    EXPECT_EQ(again.select("age=4"), 1);
    EXPECT_EQ(again.select("age=5"), 0);
}

TEST_F(DatabaseTest, OwnedArrayFollowsItsRecords)
{
    TestOrder order;
    dbReference<TestOrder> orderRef = insert(order);
    std::vector<dbReference<TestLine>> lines;
    for (int i = 0; i < 3; ++i) {
        TestLine line;
        // Setting the line's order is the only link made here. Nothing appends to the order's own
        // array, yet the reads below expect the lines in it, in insertion order.
        line.order = orderRef;
        line.quantity = i;
        lines.push_back(insert(line));
    }
    dbCursor<TestOrder> orders(dbCursorForUpdate);
    ASSERT_EQ(orders.select(), 1);
    ASSERT_EQ(orders->lines.length(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(orders->lines[i], lines[i]);

    // Updating the owner from a copy taken before a new line keeps that line.
    TestLine late;
    late.order = orderRef;
    dbReference<TestLine> lateRef = insert(late);
    // The cursor still holds an array of three while four lines are stored. Its update must save
    // the total without taking the missing fourth as a removal.
    orders->total = 10;
    orders.update();
    orders.select();
    ASSERT_EQ(orders->lines.length(), 4u);
    EXPECT_EQ(orders->lines[3], lateRef);

    // Removing a line takes it out of the array; removing the order removes its lines.
    dbCursor<TestLine> lineCursor(dbCursorForUpdate);
    ASSERT_NE(lineCursor.at(lines[1]), nullptr);
    lineCursor.remove();
    orders.select();
    ASSERT_EQ(orders->lines.length(), 3u);
    EXPECT_EQ(orders->lines[1], lines[2]);

    orders.remove();
    EXPECT_EQ(lineCursor.select(), 0);
    db.commit();
}

TEST_F(DatabaseTest, ReferenceArrayKeepsOrder)
{
    std::vector<dbReference<TestTag>> tags;
    for (const char* name : { "c", "a", "b" }) {
        TestTag tag;
        tag.name = name;
        tags.push_back(insert(tag));
    }
    TestPerson p;
    // The order b, c, a matches neither the insertion order c, a, b nor the alphabet, so an array
    // sorted by identifier or by name would fail the comparison.
    p.tags.append(tags[2]);
    p.tags.append(tags[0]);
    p.tags.append(tags[1]);
    auto ref = insert(p);

    dbCursor<TestPerson> cursor(dbCursorForUpdate);
    ASSERT_NE(cursor.at(ref), nullptr);
    EXPECT_EQ(cursor->tags, p.tags);
    cursor->tags.remove(0);
    cursor.update();
    ASSERT_NE(cursor.at(ref), nullptr);
    ASSERT_EQ(cursor->tags.length(), 2u);
    EXPECT_EQ(cursor->tags[0], tags[0]);

    // Not owned: removing the person leaves the tags.
    cursor.remove();
    dbCursor<TestTag> tagCursor;
    EXPECT_EQ(tagCursor.select(), 3);
}

TEST_F(DatabaseTest, QueryValuesAreNeverSql)
{
    // Ages count from 1 in this order, so ordering by age gives the list's own order. The names
    // include near pairs: a_b beside ab shows whether an underscore acts as a wildcard, as it does
    // in LIKE, and Abc beside abc whether case is ignored.
    const char* names[] = { "O'Brien", "100%", "a_b", "ab", "x'); DROP TABLE TestPerson; --", "Abc", "abc" };
    int age = 0;
    for (const char* name : names)
        addPerson(name, ++age);

    struct Case {
        const char* label;
        std::function<void(dbQuery&)> build;
        // Names in the order they must come back. For ages above 5 in descending order these are
        // abc (7) and then Abc (6). The value with the zero byte expects nothing: cut short at
        // that byte it would be ab, which is in the table.
        std::vector<std::string> expected;
    } cases[] = {
        { "equality with quote", [](dbQuery& q) { q = "name=", "O'Brien", "order by age"; }, { "O'Brien" } },
        { "injection text", [](dbQuery& q) { q = "name=", "x'); DROP TABLE TestPerson; --"; },
            { "x'); DROP TABLE TestPerson; --" } },
        { "contains %", [](dbQuery& q) { q.contains("name", "%"); }, { "100%" } },
        { "contains _", [](dbQuery& q) { q.contains("name", "_").append("order by age"); }, { "a_b" } },
        { "contains is case-sensitive", [](dbQuery& q) { q.contains("name", "bc").append("order by age"); },
            { "Abc", "abc" } },
        { "contains Br", [](dbQuery& q) { q.contains("name", "Br"); }, { "O'Brien" } },
        { "starts with a_", [](dbQuery& q) { q.startsWith("name", "a_"); }, { "a_b" } },
        { "starts with A", [](dbQuery& q) { q.startsWith("name", "A"); }, { "Abc" } },
        { "starts with empty", [](dbQuery& q) { q.startsWith("name", "").append("and age<3"); },
            { "O'Brien", "100%" } },
        { "numbers and booleans", [](dbQuery& q) { q = "age>", 5, "and vip=", false, "order by age desc"; },
            { "abc", "Abc" } },
        { "value with a NUL byte is bound whole", [](dbQuery& q) { q = "name=", std::string("ab\0zz", 5); },
            {} },
    };
    for (const Case& c : cases) {
        dbQuery q;
        c.build(q);
        dbCursor<TestPerson> cursor;
        int n = cursor.select(q);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i, cursor.next())
            got.push_back(cursor->name);
        EXPECT_EQ(got, c.expected) << c.label << ": " << q.text();
        // No quote in the SQL text, even for O'Brien, shows that the values travel as bound
        // parameters and not as literals.
        EXPECT_EQ(q.text().find('\''), std::string::npos) << c.label;
    }
}

TEST_F(DatabaseTest, ConditionsThroughReferencesAndArrays)
{
    auto ann = addPerson("Ann", 30);
    auto bob = addPerson("Bob", 40);
    // The order goes in first because its lines need its reference. The calls below give o1 for
    // Ann with soap and cream, o2 for Bob with cream, and o3 for Bob with oil.
    auto makeOrder = [](dbReference<TestPerson> who, std::initializer_list<const char*> products) {
        TestOrder order;
        order.person = who;
        auto ref = insert(order);
        for (const char* product : products) {
            TestLine line;
            line.order = ref;
            line.product = product;
            insert(line);
        }
        return ref;
    };
    auto o1 = makeOrder(ann, { "soap", "cream" });
    auto o2 = makeOrder(bob, { "cream" });
    auto o3 = makeOrder(bob, { "oil" });

    auto select = [](const dbQuery& q) {
        dbCursor<TestOrder> cursor;
        std::vector<dbReference<TestOrder>> got;
        for (int i = 0, n = cursor.select(q); i < n; ++i, cursor.next())
            got.push_back(cursor.currentId());
        return got;
    };

    dbQuery byName;
    byName = "name=", "Bob";
    dbQuery through;
    through.through("person", "TestPerson", byName).append("order by _oid");
    EXPECT_EQ(select(through), (std::vector { o2, o3 }));

    dbQuery cream;
    cream = "product=", "cream";
    dbQuery exists;
    // o1 qualifies through its second line, so one matching element anywhere in the array is
    // enough, and the order is listed once.
    exists.exists("TestOrder", "lines", cream).append("order by _oid");
    EXPECT_EQ(select(exists), (std::vector { o1, o2 }));

    dbQuery both;
    // Each half carries a bound value, cream and then Bob, which must stay in step with the text
    // as the parts are joined. Only o2 passes both, since o1 is Ann's and o3 has only oil, so no
    // ordering is needed.
    both.exists("TestOrder", "lines", cream).append("and").through("person", "TestPerson", byName);
    EXPECT_EQ(select(both), (std::vector { o2 }));
}

TEST_F(DatabaseTest, TextsOrderByBig5)
{
    // Big5 puts 一 乙 丁 七 in this order (A440..A443); Unicode order would be 一 丁 七 乙.
    for (const char* name : { "七", "丁", "乙", "一", "B", "a" })
        addPerson(name, 1);
    dbCursor<TestPerson> cursor;
    int n = cursor.select("order by name");
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i, cursor.next())
        got.push_back(cursor->name);
    // B comes before a because ASCII compares by code, 0x42 before 0x61, without folding case.
    // Both precede the Chinese characters, whose Big5 lead bytes lie above ASCII.
    EXPECT_EQ(got, (std::vector<std::string> { "B", "a", "一", "乙", "丁", "七" }));
    EXPECT_LT(big5Compare("a", 1, "一", 3), 0);
    EXPECT_EQ(big5Compare("乙", 3, "乙", 3), 0);
}

TEST_F(DatabaseTest, OlderFileGainsColumnsAndKeepsUnknownOnes)
{
    // The database must let go of the file before it is replaced by one written through SQLite
    // directly.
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

TEST_F(DatabaseTest, OwnedRecordListedByAnotherOwnerMovesThere)
{
    auto makeOrder = [](int lineCount) {
        TestOrder order;
        dbReference<TestOrder> ref = insert(order);
        for (int i = 0; i < lineCount; ++i) {
            TestLine line;
            line.order = ref;
            insert(line);
        }
        return ref;
    };
    dbReference<TestOrder> first = makeOrder(2);
    dbReference<TestOrder> second = makeOrder(0);
    dbCursor<TestOrder> orders(dbCursorForUpdate);
    ASSERT_NE(orders.at(first), nullptr);
    // Copied because loading another order replaces the cursor's record, and with it the array.
    const dbArray<dbReference<TestLine>> firstLines = orders->lines;

    // Listed in the second order's array by an update: the line leaves the first order.
    ASSERT_NE(orders.at(second), nullptr);
    orders->lines.append(firstLines[0]);
    orders.update();
    // Listed in a new order's array at its insert: the other line leaves too.
    TestOrder third;
    third.lines.append(firstLines[1]);
    dbReference<TestOrder> thirdRef = insert(third);

    dbCursor<TestLine> lines;
    const std::pair<dbReference<TestOrder>, dbArray<dbReference<TestLine>>> expected[] = {
        { first, {} },
        { second, { firstLines[0] } },
        { thirdRef, { firstLines[1] } },
    };
    for (const auto& [order, owned] : expected) {
        ASSERT_NE(orders.at(order), nullptr);
        EXPECT_EQ(orders->lines, owned) << order.getOid();
        for (const auto& line : owned) {
            ASSERT_NE(lines.at(line), nullptr);
            // Both sides of the link must agree. The test changed only the arrays, so the line's
            // own order must have been rewritten to follow them.
            EXPECT_EQ(lines->order, order);
        }
    }

    // Removing the old owner leaves the lines that now belong to others.
    ASSERT_NE(orders.at(first), nullptr);
    orders.remove();
    // The first order owns nothing by now, so both lines stay. Removing the second then takes its
    // one line with it and leaves the third order's.
    EXPECT_EQ(lines.select(), 2);
    ASSERT_NE(orders.at(second), nullptr);
    orders.remove();
    EXPECT_EQ(lines.select(), 1);
}

// Runs `act` on a cursor that still holds the record `ref` after another cursor removed it.
template <class T, class Act> void afterRemoval(dbReference<T> ref, Act act)
{
    // Must load the record before the other cursor removes it; afterwards at() would find nothing.
    dbCursor<T> stale(dbCursorForUpdate);
    ASSERT_NE(stale.at(ref), nullptr);
    dbCursor<T> remover(dbCursorForUpdate);
    ASSERT_NE(remover.at(ref), nullptr);
    remover.remove();
    act(stale);
}

TEST_F(DatabaseTest, UpdateAndRemoveOfAGoneRecordRaise)
{
    TestOrder order;
    dbReference<TestOrder> orderRef = insert(order);
    TestOrder other;
    dbReference<TestOrder> otherRef = insert(other);
    TestLine line;
    line.order = orderRef;
    dbReference<TestLine> lineRef = insert(line);
    dbReference<TestPerson> personRef = addPerson("gone", 1);
    db.commit();
    const std::string before = dump(db);

    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        { "update of a person",
            [&] {
                afterRemoval(personRef, [](auto& stale) {
                    stale->age = 2;
                    stale.update();
                });
            } },
        { "remove of a person", [&] { afterRemoval(personRef, [](auto& stale) { stale.remove(); }); } },
        { "update of an owned line moved to another order",
            [&] {
                afterRemoval(lineRef, [&](auto& stale) {
                    stale->order = otherRef;
                    stale.update();
                });
            } },
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.act(), dbException) << c.what;
        // The removal inside act succeeded and is still pending when the exception arrives.
        // Rolling it back restores the record, which the next case may need: the second uses the
        // same person as the first.
        db.rollback();
        EXPECT_EQ(dump(db), before) << c.what;
    }
}

// While it lives, no file of this process may grow past `limit` bytes, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it
        // leaves the write to fail with an error that SQLite can report.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit goes down. An unprivileged process could not raise a lowered hard
        // limit again.
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal regains its old handling, so a write in between
        // cannot end the process.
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
        // The limit lies 4096 bytes above the largest existing file, so files may keep their
        // present size, while the commit must write a name of 1000000 bytes. With a largest file
        // of 20480 bytes the limit would be 24576.
        qint64 largest = 0;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            largest = std::max(largest, QFileInfo(folder.file(name)).size());
        // Lives until the lambda ends, so the commit runs under the limit and later writes do not.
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

TEST_F(DatabaseTest, ExistenceCheckTestsTheConditionWithBoundValues)
{
    addPerson("O'Brien", 30);
    addPerson("陳大文", 40);
    struct Case {
        const char* text;
        dbValue value;
        bool found;
    };
    // The stored ages are 30 and 40, so above 35 one person matches and above 40 none does, as the
    // comparison is strict. The last name, pasted into the SQL text, would make the condition true
    // for each row; as a bound value it equals no name.
    const Case cases[] = {
        { "age>", int64_t(35), true },
        { "age>", int64_t(40), false },
        { "name=", std::string("O'Brien"), true },
        { "name=", std::string("x' or 1=1 or name='"), false },
    };
    for (const Case& c : cases) {
        dbQuery q;
        q.append(c.text).bind(c.value).append("order by name");
        EXPECT_EQ(recordExists<TestPerson>(q), c.found) << c.text;
    }
    dbQuery everyone;
    EXPECT_TRUE(recordExists<TestPerson>(everyone));
    EXPECT_FALSE(recordExists<TestTag>(everyone));
}

TEST_F(DatabaseTest, RowsOfSumsAndCounts)
{
    addPerson("a", 10);
    addPerson("a", 20);
    addPerson("b", 5);
    dbQuery perName;
    // Here the query is a full statement, and text follows the value. The rows named a add up to
    // 10 + 20 = 30; b has 5, which >= still admits.
    perName = "SELECT name, count(*), sum(age) FROM TestPerson WHERE age>=", 5, "GROUP BY name ORDER BY name";
    std::vector<dbRow> rows = db.selectRows(perName);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(0), "a");
    EXPECT_EQ(rows[0].integer(1), 2);
    EXPECT_EQ(rows[0].real(2), 30.0);
    EXPECT_EQ(rows[1].text(0), "b");
    EXPECT_EQ(rows[1].integer(2), 5);

    // A sum over no rows is NULL, read as 0.
    dbQuery none;
    none = "SELECT sum(score), count(*) FROM TestPerson WHERE name=", "nobody";
    // An aggregate without GROUP BY returns one row even when no record matches, so there is a row
    // to read.
    dbRow row = db.selectRow(none);
    ASSERT_EQ(row.size(), 2);
    EXPECT_TRUE(row.isNull(0));
    EXPECT_EQ(row.real(0), 0.0);
    EXPECT_EQ(row.integer(1), 0);

    // Only reads: a statement that writes is refused and changes nothing.
    dbQuery write;
    // All three ages are above 0, so the statement would empty the table if it ran; the count of 3
    // below shows it did not.
    write = "DELETE FROM TestPerson WHERE age>", 0;
    EXPECT_THROW(db.selectRows(write), dbException);
    dbQuery count;
    count = "SELECT count(*) FROM TestPerson";
    EXPECT_EQ(db.selectRow(count).integer(0), 3);
}
