/*
 * Checks the writing side of the record layer: what inserts, updates and removals leave in the
 * tables, and how arrays of records follow them. Data goes in through insert, addPerson or a
 * cursor opened with dbCursorForUpdate, and is mostly checked after a new selection or at(), which
 * reads the stored state instead of the record just edited. Writes wait in one transaction on the
 * shared db; commit fixes the state a later rollback returns to, which dump turns into text for
 * comparison.
 */
#include "TestRecords.h"

#include <functional>
#include <sqlite3.h>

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
                const unsigned char* text = sqlite3_column_text(stmt, i);
                out += "|" + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            out += "\n";
        }
        // Resetting ends the read and rewinds the statement, so it can be stepped again from its
        // first row.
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
    // Needs sixteen bits with its sign, as the age below needs thirty-two, so a value stored or
    // read too narrowly comes back as another number.
    p.middle = -30000;
    p.age = 2000000000;
    p.score = 131072.37;
    p.vip = true;
    p.born = dbDateTime(4102444800); // beyond 2038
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
    auto c = addPerson("c", 3);
    EXPECT_GT(c.getOid(), b.getOid());
    EXPECT_EQ(cursor.select(), 2);
    // Works on the selection made by the line above, a and c, and so empties the table. d must
    // still get a number above c's, although counting on from the highest number in use would
    // start again at 1.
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
            // Only the last element differs and the length stays three, so comparing lengths would
            // miss this change.
            p.photo = { 1, 2, 4 };
        },
        [](TestPerson& p) { p.photo = {}; },
        [](TestPerson& p) { p.tags = {}; },
    };
    int step = 0;
    for (const auto& change : changes) {
        // Marks failures with the position in the list, counted from 0; 5 is the change of age.
        SCOPED_TRACE(step++);
        dbCursor<TestPerson> cursor(dbCursorForUpdate);
        ASSERT_NE(cursor.at(ref), nullptr);
        // Copied into a string, since the change below may edit the cursor's record in place.
        const std::string beforeName = cursor->name;
        change(*cursor.get());
        const TestPerson expected = *cursor.get();
        const std::string expectedName = expected.name;
        cursor.update();

        dbCursor<TestPerson> reader;
        dbQuery byName;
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
        // When the name did not change, the former name is the current one and is rightly found.
        // Otherwise a hit would mean that the old value or its index entry outlived the update.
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
    EXPECT_THROW(cursor.select("no_such_column=1"), dbException);
    // Four kinds of write are pending here: a new person, a changed age, an order and its line.
    // One rollback has to undo them all, although the last call failed.
    db.rollback();
    EXPECT_EQ(dump(db), before);

    // Reads see the transaction's own writes.
    addPerson("visible", 3);
    EXPECT_EQ(cursor.select("age=3"), 1);
    db.rollback();
    // The cursor runs its query again and must not answer from the selection it held before the
    // rollback.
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
        // This reference alone puts the line into the order's array; the test never appends to the
        // array, yet expects the three lines there in insertion order.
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
    orders->total = 10;
    orders.update();
    // Selecting again makes the next checks read the stored array instead of the cursor's earlier
    // copy.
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
    // Stored as b, c, a, while the tags were inserted as c, a, b. Sorting by identifier or by name
    // on the way would give another sequence.
    p.tags.append(tags[2]);
    p.tags.append(tags[0]);
    p.tags.append(tags[1]);
    auto ref = insert(p);

    dbCursor<TestPerson> cursor(dbCursorForUpdate);
    ASSERT_NE(cursor.at(ref), nullptr);
    EXPECT_EQ(cursor->tags, p.tags);
    // Leaves tags 0 and 1, which must read back at positions 0 and 1 after the update.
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
    const dbArray<dbReference<TestLine>> firstLines = orders->lines;

    // Listed in the second order's array by an update: the line leaves the first order.
    ASSERT_NE(orders.at(second), nullptr);
    orders->lines.append(firstLines[0]);
    orders.update();
    // Listed in a new order's array at its insert: the other line leaves too.
    TestOrder third;
    third.lines.append(firstLines[1]);
    // The insert stores the order and also takes over the listed line, whose own order field still
    // names the first order at this point.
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
            EXPECT_EQ(lines->order, order);
        }
    }

    // Removing the old owner leaves the lines that now belong to others.
    ASSERT_NE(orders.at(first), nullptr);
    // The first order's array is empty by now, so its removal takes no line along. The second
    // order owns one line, which goes with it and leaves one.
    orders.remove();
    EXPECT_EQ(lines.select(), 2);
    ASSERT_NE(orders.at(second), nullptr);
    orders.remove();
    EXPECT_EQ(lines.select(), 1);
}

// Runs `act` on a cursor that still holds the record `ref` after another cursor removed it.
template <class T, class Act> void afterRemoval(dbReference<T> ref, Act act)
{
    dbCursor<T> stale(dbCursorForUpdate);
    // A failed ASSERT returns from this function without running act, so the EXPECT_THROW around
    // the call then fails too.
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
    // Committed so that each rollback below returns to this state and not to empty tables.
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
                    // The changed order makes this update concern the arrays of two orders as well
                    // as the line's own row; the missing row must be noticed on that path too.
                    stale->order = otherRef;
                    stale.update();
                });
            } },
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.act(), dbException) << c.what;
        // Brings back the record that act removed before it raised. Without this the second case
        // could not load the person the first one removed.
        db.rollback();
        EXPECT_EQ(dump(db), before) << c.what;
    }
}
