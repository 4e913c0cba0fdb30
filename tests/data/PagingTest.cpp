#include "TestRecords.h"

#include <algorithm>
#include <random>
#include <sqlite3.h>

namespace {

constexpr int peopleCount = 1000;

// The identifiers a full selection gives, read in one statement on the raw connection.
std::vector<oid_t> fullSelection(dbDatabase& db, const std::string& sql, const std::string& value = {})
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
    if (!value.empty())
        sqlite3_bind_text(stmt, 1, value.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<oid_t> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return ids;
}

} // namespace

class PagingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Names in an order unlike the insertion order, some of them alike.
        std::mt19937 random(12);
        std::vector<std::string> names;
        for (int i = 0; i < peopleCount; ++i)
            names.push_back((i % 3 ? "陳" : "") + std::to_string(random() % 700));
        for (int i = 0; i < peopleCount; ++i)
            addPerson(names[i].c_str(), i);
        db.commit();
    }

    struct Selection {
        const char* name;
        std::function<int(KesraCursor<TestPerson>&)> select;
        std::string sql;
        std::string value;
    };

    std::vector<Selection> selections()
    {
        return {
            { "whole table", [](auto& c) { return c.select(); }, "SELECT _oid FROM TestPerson ORDER BY _oid",
                {} },
            { "indexed order", [](auto& c) { return c.select("order by name"); },
                "SELECT _oid FROM TestPerson ORDER BY name", {} },
            { "indexed range",
                [](auto& c) {
                    dbQuery q;
                    q = "name>=", "3", "order by name";
                    return c.select(q);
                },
                "SELECT _oid FROM TestPerson WHERE name>=?1 ORDER BY name", "3" },
            { "contains",
                [](auto& c) {
                    dbQuery q;
                    q.contains("name", "1").append("order by name");
                    return c.select(q);
                },
                "SELECT _oid FROM TestPerson WHERE instr(name,?1)>0 ORDER BY name", "1" },
        };
    }
};

TEST_F(PagingTest, RowsEqualTheFullSelection)
{
    for (const Selection& s : selections()) {
        SCOPED_TRACE(s.name);
        const std::vector<oid_t> expected = fullSelection(db, s.sql, s.value);
        const int n = int(expected.size());
        ASSERT_GT(n, 300);
        KesraCursor<TestPerson> cursor;
        ASSERT_EQ(s.select(cursor), n);
        EXPECT_EQ(cursor.getNumberOfRecords(), n);

        // First, middle and last pages, out of order, and the rows around a window's edge.
        for (int row : { n - 1, 0, n / 2, 127, 128, 129, 1, n - 100 }) {
            ASSERT_NE(cursor.at(row), nullptr) << row;
            EXPECT_EQ(cursor.currentOid(), expected[row]) << row;
            EXPECT_EQ(cursor.currentRow(), row);
        }
        // Past the end.
        EXPECT_EQ(cursor.at(n), nullptr);
        EXPECT_EQ(cursor.at(n + 500), nullptr);

        // A page of 100 as the main window reads it, then walks to the end and back.
        ASSERT_NE(cursor.at(n / 2), nullptr);
        for (int row = n / 2 + 1; row < n; ++row) {
            ASSERT_NE(cursor.next(), nullptr) << row;
            ASSERT_EQ(cursor.currentOid(), expected[row]) << row;
        }
        EXPECT_EQ(cursor.next(), nullptr);
        EXPECT_EQ(cursor.currentRow(), n - 1);
        for (int row = n - 2; row >= 0; --row) {
            ASSERT_TRUE(cursor.gotoPrev()) << row;
            ASSERT_EQ(cursor.currentOid(), expected[row]) << row;
        }

        ASSERT_NE(cursor.locate(dbReference<TestPerson>(expected[n - 3])), nullptr);
        EXPECT_EQ(cursor.currentRow(), n - 3);
        ASSERT_NE(cursor.last(), nullptr);
        EXPECT_EQ(cursor.currentOid(), expected.back());
    }
}

TEST_F(PagingTest, SelectionStaysAsSelectedWhenRecordsChangeLater)
{
    for (const Selection& s : selections()) {
        SCOPED_TRACE(s.name);
        const std::vector<oid_t> expected = fullSelection(db, s.sql, s.value);
        const int n = int(expected.size());
        KesraCursor<TestPerson> reader;
        ASSERT_EQ(s.select(reader), n);
        ASSERT_NE(reader.at(5), nullptr);

        // A record that sorts first is added, and a record far down is removed, after the select.
        addPerson("0", -1);
        dbCursor<TestPerson> writer(dbCursorForUpdate);
        ASSERT_NE(writer.at(dbReference<TestPerson>(expected[n - 50])), nullptr);
        writer.remove();

        // Rows before the removed one are as selected; the added record is not in the selection.
        ASSERT_NE(reader.at(n - 60), nullptr);
        EXPECT_EQ(reader.currentOid(), expected[n - 60]);
        ASSERT_NE(reader.at(0), nullptr);
        EXPECT_EQ(reader.currentOid(), expected[0]);
        // The walk passes over the removed record and the count follows.
        ASSERT_NE(reader.at(n - 51), nullptr);
        ASSERT_NE(reader.next(), nullptr);
        EXPECT_EQ(reader.currentOid(), expected[n - 49]);
        EXPECT_EQ(reader.getNumberOfRecords(), n - 1);

        // A rollback changes the data too: a selection made before it keeps what it selected.
        const std::vector<oid_t> changed = fullSelection(db, s.sql, s.value);
        KesraCursor<TestPerson> again;
        ASSERT_EQ(s.select(again), int(changed.size()));
        db.rollback();
        EXPECT_EQ(fullSelection(db, s.sql, s.value), expected);
        const int middle = int(changed.size()) / 2;
        ASSERT_NE(again.at(middle), nullptr);
        EXPECT_EQ(again.currentOid(), changed[middle]);
    }
}

TEST_F(PagingTest, UpdateCursorRemovesFromADeepPage)
{
    const std::vector<oid_t> expected = fullSelection(db, "SELECT _oid FROM TestPerson ORDER BY name");
    KesraCursor<TestPerson> cursor(dbCursorForUpdate);
    ASSERT_EQ(cursor.select("order by name"), peopleCount);
    ASSERT_NE(cursor.at(700), nullptr);
    cursor.remove();
    EXPECT_EQ(cursor.currentOid(), expected[701]);
    EXPECT_EQ(cursor.currentRow(), 700);
    EXPECT_EQ(cursor.getNumberOfRecords(), peopleCount - 1);
    ASSERT_NE(cursor.at(699), nullptr);
    EXPECT_EQ(cursor.currentOid(), expected[699]);
    db.rollback();
}
