/*
 * Checks what queries find, in which order, and how much they read on the way. Conditions are put
 * together from pieces of text and bound values, can be nested through references and arrays, and
 * then go to a cursor, a listing, an existence check or a read of plain rows. The records are
 * people, the orders that refer to them and the lines that refer to orders. Most expectations name
 * the whole answer, so they hold only while the tables contain just the records a test inserts
 * itself.
 */
#include "TestRecords.h"

#include "data/Big5.h"

#include <functional>
#include <sqlite3.h>

TEST_F(DatabaseTest, QueryValuesAreNeverSql)
{
    // The names come in near pairs: if % or _ acted as a wildcard, or case were ignored, a
    // condition would also find the neighbour. Their ages are 1 to 7 in this order, which the
    // conditions on age count on.
    const char* names[] = { "O'Brien", "100%", "a_b", "ab", "x'); DROP TABLE TestPerson; --", "Abc", "abc" };
    int age = 0;
    for (const char* name : names)
        addPerson(name, ++age);

    // Each case builds its query in a function because the pieces are joined by the comma
    // operator. Assignment binds tighter than the comma, so q takes the first text and the rest
    // are added in turn, alternating value and text: in "name=", "O'Brien", "order by age" the
    // second piece is a value and the third is query text again.
    struct Case {
        const char* label;
        std::function<void(dbQuery&)> build;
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
        // The cursor already stands on the first record after select(), so the loop reads before
        // it moves on.
        for (int i = 0; i < n; ++i, cursor.next())
            got.push_back(cursor->name);
        EXPECT_EQ(got, c.expected) << c.label << ": " << q.text();
        // No value may reach the query text: a quote there would mean one had been pasted in as a
        // literal.
        EXPECT_EQ(q.text().find('\''), std::string::npos) << c.label;
    }
}

TEST_F(DatabaseTest, ConditionsThroughReferencesAndArrays)
{
    auto ann = addPerson("Ann", 30);
    auto bob = addPerson("Bob", 40);
    // The order goes in first, since its lines need its reference. A line only names its order;
    // nothing is added to the order's own lines here, yet the conditions below find them by that
    // name.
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
    // Finds the orders whose person meets the inner condition, so both of Bob's.
    through.through("person", "TestPerson", byName).append("order by _oid");
    EXPECT_EQ(select(through), (std::vector { o2, o3 }));

    dbQuery cream;
    cream = "product=", "cream";
    dbQuery exists;
    // Finds the orders with at least one line that meets the inner condition. Each order comes
    // once.
    exists.exists("TestOrder", "lines", cream).append("order by _oid");
    EXPECT_EQ(select(exists), (std::vector { o1, o2 }));

    // Uses the same two inner conditions again, so nesting a query must leave it usable. Only o2
    // passes both: o1 belongs to Ann and o3 has no cream.
    dbQuery both;
    both.exists("TestOrder", "lines", cream).append("and").through("person", "TestPerson", byName);
    EXPECT_EQ(select(both), (std::vector { o2 }));
}

// A listing reads each selected record in the condition's order with the texts that paths of
// references lead to; a reference on the way to no record, or to one removed, gives none. The
// condition's column names stay the listed table's own, though the joined tables have columns of
// the same names.
TEST_F(DatabaseTest, AListingReadsEachRecordWithTheTextsItRefersTo)
{
    auto addOrder = [](dbReference<TestPerson> who, double total) {
        TestOrder order;
        order.person = who;
        order.total = total;
        return insert(order);
    };
    auto addLine = [](dbReference<TestOrder> order, int quantity) {
        TestLine line;
        line.order = order;
        line.quantity = quantity;
        return insert(line);
    };
    // Cid is removed again below, after an order has come to refer to him, which leaves that order
    // with a reference to no record.
    const auto cid = addPerson("Cid", 50);
    addLine(addOrder(addPerson("Ann", 30), 10), 0);
    // The four kept lines cover the ways a path can break: l2 has an order without a person, l3 is
    // complete, l4 leads to the removed person and l5 has no order at all.
    const auto l2 = addLine(addOrder({}, 20), 2);
    const auto l3 = addLine(addOrder(addPerson("Bob", 40), 30), 3);
    const auto l4 = addLine(addOrder(cid, 40), 4);
    const auto l5 = addLine({}, 5);
    dbCursor<TestPerson> gone(dbCursorForUpdate);
    gone.at(cid);
    gone.remove();

    dbQuery query;
    // Leaves out the line with quantity 0 and lists the others from the newest back, l5 to l2.
    query = "quantity>", 1, "order by _oid desc";
    struct Row {
        dbReference<TestLine> ref;
        int quantity;
        // An absent value stands for a path that led to no record. In l4 the total is still found,
        // because only the step from the order to the person fails.
        std::optional<QString> name, total, age;
        bool operator==(const Row&) const = default;
    };
    const std::optional<QString> none;
    const std::vector<Row> expected { { l5, 5, none, none, none },
        { l4, 4, none, QStringLiteral("40.0"), none },
        { l3, 3, QStringLiteral("Bob"), QStringLiteral("30.0"), QStringLiteral("40") },
        { l2, 2, none, QStringLiteral("20.0"), none } };
    // The texts are read by their paths, in whatever order the listing names them.
    const dbReferredPaths paths { "order.person.name", "order.total", "order.person.age" };
    // Runs the listing with the paths forwards and backwards, so a text handed out by position
    // instead of by path would show up.
    for (const dbReferredPaths& order : { paths, dbReferredPaths(paths.rbegin(), paths.rend()) }) {
        std::vector<Row> rows;
        const int64_t read = forEachRecord<TestLine>(query, order,
            [&](const TestLine& line, dbReference<TestLine> ref, const dbReferredTexts& referred) {
                rows.push_back({ ref, line.quantity, referred.found("order.person.name"),
                    referred.found("order.total"), referred.found("order.person.age") });
                EXPECT_THROW(referred.found("order.person.score"), dbException) << "not read";
            });
        EXPECT_EQ(read, 4);
        EXPECT_EQ(rows, expected);
    }
}

// A listing that asks before it reads more than `most` records reads a small answer once, in the
// condition's order, whether an index answers the condition (read through it again) or its test scans
// another table (read by the identifiers found, the order's own values bound after them); above
// `most` it asks before it reads any record, and No reads none.
TEST_F(DatabaseTest, AListingThatAsksReadsASmallAnswerOnceAndNothingBeforeItsAnswer)
{
    const auto ann = addPerson("Ann", 30);
    const auto bob = addPerson("Bob", 40);
    std::vector<dbReference<TestOrder>> orders;
    // Only the third order, with total 8, is Bob's. Ann's have totals 5, 3 and 3, and the equal
    // ones let the second sort key decide.
    for (double total : { 5.0, 3.0, 8.0, 3.0 }) {
        TestOrder order;
        order.person = total == 8 ? bob : ann;
        order.total = total;
        orders.push_back(insert(order));
    }
    dbQuery byIndex;
    byIndex = "person=", ann, "order by total desc, _oid";
    // The names are tested through a function that counts its calls: a small answer tests each
    // person once, the count and the read sharing it.
    int tested = 0;
    // The function hands its argument back unchanged and adds one to the counter. The connection
    // keeps the counter's address, so the variable has to outlive every query that calls the
    // function.
    sqlite3_create_function(
        db.handle(), "tested", 1, SQLITE_UTF8, &tested,
        [](sqlite3_context* context, int, sqlite3_value** args) {
            ++*static_cast<int*>(sqlite3_user_data(context));
            sqlite3_result_value(context, args[0]);
        },
        nullptr, nullptr);
    dbQuery named;
    named = "tested(name)=", "Ann";
    dbQuery scanning;
    // Sorts by the distance from 6: totals 5, 3 and 3 are 1, 3 and 3 away, so the farthest come
    // first and the expected order is orders 1, 3, 0. The 6 is bound as a value after the values
    // of the condition.
    scanning.through("person", "TestPerson", named).append("order by abs(total-").bind(int64_t(6));
    scanning.append(") desc, _oid");
    struct Case {
        const char* name;
        // A reference, not a copy: the check further down recognises the scanning query by its
        // address.
        const dbQuery& query;
        std::vector<dbReference<TestOrder>> expected;
    };
    const Case cases[] = { { "by the index", byIndex, { orders[0], orders[1], orders[3] } },
        { "by the identifiers found", scanning, { orders[1], orders[3], orders[0] } } };
    for (const Case& c : cases) {
        // The answer has three records. A limit of 3 is not exceeded and asks nothing; a limit of
        // 2 does ask, and is tried with both answers.
        for (int most : { 3, 2 })
            for (bool yes : { false, true }) {
                SCOPED_TRACE(
                    std::string(c.name) + ", most " + std::to_string(most) + ", yes " + std::to_string(yes));
                std::vector<std::string> events;
                // The counter goes back to 0 for each run, or the counts would add up across the
                // limits and answers.
                tested = 0;
                const int64_t read = forEachRecordUpTo<TestOrder>(
                    c.query, { "person.name" }, most,
                    [&] {
                        events.push_back("asked");
                        return yes;
                    },
                    [&](const TestOrder&, dbReference<TestOrder> ref, const dbReferredTexts& referred) {
                        EXPECT_EQ(referred.text("person.name"), "Ann");
                        events.push_back(std::to_string(ref.getOid()));
                    });
                // Question and reads share one list of events, so the comparison also proves that
                // the question comes before the first record.
                std::vector<std::string> expected;
                if (most < 3)
                    expected.push_back("asked");
                if (most == 3 || yes)
                    for (dbReference<TestOrder> ref : c.expected)
                        expected.push_back(std::to_string(ref.getOid()));
                EXPECT_EQ(events, expected);
                // A No gives 0, though three records match.
                EXPECT_EQ(read, most == 3 || yes ? 3 : 0);
                if (&c.query == &scanning) {
                    // Two people make two tests in one pass. Only Yes above the limit needs a
                    // second pass, giving 4; No stops after the first.
                    EXPECT_EQ(tested, most == 2 && yes ? 4 : 2) << "each person tested once, twice after Yes";
                }
            }
    }
    // No person has this name, so the answer is empty and even the limit of 1 must not lead to a
    // question.
    dbQuery cid;
    cid = "name=", "Cid";
    dbQuery nobody;
    nobody.through("person", "TestPerson", cid).append("order by _oid");
    EXPECT_EQ(forEachRecordUpTo<TestOrder>(
                  nobody, {}, 1,
                  [] {
                      ADD_FAILURE() << "asked";
                      return true;
                  },
                  [](const TestOrder&, dbReference<TestOrder>, const dbReferredTexts&) { ADD_FAILURE(); }),
        0)
        << "nothing found: nothing asked or read";
}

// Every name of a referred path is a field of its table, a reference on the way and a stored column
// at the end: a wrong path fails before anything is read, whatever text it holds.
TEST_F(DatabaseTest, AWrongReferredPathIsRefused)
{
    TestLine line;
    // There has to be a record to visit: with an empty table the flag would stay false even if a
    // wrong path were accepted.
    insert(line);
    // Besides misspelt and empty names, the list has text that would be valid SQL if pasted into a
    // column list, steps through something that is not a reference, and an array where a single
    // record is needed.
    for (const char* path : { "order.person.nmae", "order.person,total", "order.total AS x, quantity",
             "order.person.tags", "order.lines.product", "quantity.name", "nosuch", "", "order..total" }) {
        bool visited = false;
        EXPECT_THROW(
            forEachRecord<TestLine>(dbQuery(), { "order.total", path },
                [&](const TestLine&, dbReference<TestLine>, const dbReferredTexts&) { visited = true; }),
            dbException)
            << path;
        EXPECT_FALSE(visited) << path;
    }
}

TEST_F(DatabaseTest, TextsOrderByBig5)
{
    // Big5 puts 一 乙 丁 七 in this order (A440..A443); Unicode order would be 一 丁 七 乙.
    for (const char* name : { "七", "丁", "乙", "一", "B", "a" })
        addPerson(name, 1);
    dbCursor<TestPerson> cursor;
    // ASCII letters come before the Chinese ones and sort by byte, so B (0x42) precedes a (0x61).
    int n = cursor.select("order by name");
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i, cursor.next())
        got.push_back(cursor->name);
    EXPECT_EQ(got, (std::vector<std::string> { "B", "a", "一", "乙", "丁", "七" }));
    // The lengths count bytes, and each of these characters takes three in UTF-8.
    EXPECT_LT(big5Compare("a", 1, "一", 3), 0);
    EXPECT_EQ(big5Compare("乙", 3, "乙", 3), 0);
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
    // The ages are 30 and 40: above 35 there is one person, above 40 none. The last value would
    // match everyone if it were read as SQL, but as a bound value it is just a name nobody has.
    const Case cases[] = {
        { "age>", int64_t(35), true },
        { "age>", int64_t(40), false },
        { "name=", std::string("O'Brien"), true },
        { "name=", std::string("x' or 1=1 or name='"), false },
    };
    for (const Case& c : cases) {
        dbQuery q;
        // The ordering plays no part in whether a record exists, but a query that carries one must
        // still work here.
        q.append(c.text).bind(c.value).append("order by name");
        EXPECT_EQ(recordExists<TestPerson>(q), c.found) << c.text;
    }
    // A query with no condition asks whether the table has any record at all.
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
    // All three people pass the bound limit of 5, so a gives two rows with a sum of 30 and b gives
    // one with 5.
    perName = "SELECT name, count(*), sum(age) FROM TestPerson WHERE age>=", 5, "GROUP BY name ORDER BY name";
    std::vector<dbRow> rows = db.selectRows(perName);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(0), "a");
    EXPECT_EQ(rows[0].integer(1), 2);
    // The same column can be read as a real or, as below, as an integer.
    EXPECT_EQ(rows[0].real(2), 30.0);
    EXPECT_EQ(rows[1].text(0), "b");
    EXPECT_EQ(rows[1].integer(2), 5);
    // Handed over one at a time, the same rows in the same order.
    std::vector<std::string> visited;
    // The return value is the number of rows handed to the function.
    EXPECT_EQ(db.forEachRow(perName,
                  [&visited](const dbRow& row) {
                      visited.push_back(row.text(0) + " " + std::to_string(row.integer(1)) + " "
                          + std::to_string(row.integer(2)));
                  }),
        2);
    EXPECT_EQ(visited, (std::vector<std::string> { "a 2 30", "b 1 5" }));

    // A sum over no rows is NULL, read as 0.
    dbQuery none;
    none = "SELECT sum(score), count(*) FROM TestPerson WHERE name=", "nobody";
    // Without GROUP BY an aggregate query gives one row even when nothing matches, so there is a
    // row to read.
    dbRow row = db.selectRow(none);
    ASSERT_EQ(row.size(), 2);
    EXPECT_TRUE(row.isNull(0));
    EXPECT_EQ(row.real(0), 0.0);
    EXPECT_EQ(row.integer(1), 0);

    // Only reads: a statement that writes is refused and changes nothing.
    dbQuery write;
    // Every age is above 0, so this statement would empty the table if it ran. The count of 3 at
    // the end shows that neither call let it through.
    write = "DELETE FROM TestPerson WHERE age>", 0;
    EXPECT_THROW(db.selectRows(write), dbException);
    EXPECT_THROW(db.forEachRow(write, [](const dbRow&) {}), dbException);
    dbQuery count;
    count = "SELECT count(*) FROM TestPerson";
    EXPECT_EQ(db.selectRow(count).integer(0), 3);
}
