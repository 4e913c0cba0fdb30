#include "TestRecords.h"

class CursorTest : public DatabaseTest {
protected:
    std::vector<dbReference<TestPerson>> addPeople(int count)
    {
        std::vector<dbReference<TestPerson>> refs;
        for (int i = 0; i < count; ++i)
            refs.push_back(addPerson("p", i));
        return refs;
    }
};

TEST_F(CursorTest, EmptySelections)
{
    KesraCursor<TestPerson> cursor;
    EXPECT_EQ(cursor.select(), 0);
    EXPECT_EQ(cursor.at(0), nullptr);
    EXPECT_EQ(cursor.last(), nullptr);
    EXPECT_EQ(cursor.get(), nullptr);
    EXPECT_THROW(cursor.operator->(), dbException);
    EXPECT_EQ(cursor.locate(dbReference<TestPerson>(1)), nullptr);
    EXPECT_EQ(cursor.currentRow(), -1);
}

TEST_F(CursorTest, RowsOfAConditionSelection)
{
    auto refs = addPeople(3000);
    KesraCursor<TestPerson> cursor;
    ASSERT_EQ(cursor.select("age>=0 order by age"), 3000);
    ASSERT_NE(cursor.at(2500), nullptr);
    EXPECT_EQ(cursor->age, 2500);
    EXPECT_EQ(cursor.currentRow(), 2500);
    ASSERT_NE(cursor.next(), nullptr);
    EXPECT_EQ(cursor->age, 2501);
    EXPECT_EQ(cursor.currentRow(), 2501);

    EXPECT_EQ(cursor.at(3000), nullptr);
    EXPECT_EQ(cursor.at(-1), nullptr);

    ASSERT_NE(cursor.locate(refs[1234]), nullptr);
    EXPECT_EQ(cursor.currentRow(), 1234);
    ASSERT_NE(cursor.last(), nullptr);
    EXPECT_EQ(cursor.currentRow(), 2999);
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_EQ(cursor->age, 2999); // stays on the last record
    EXPECT_EQ(cursor.currentRow(), 2999);
}

TEST_F(CursorTest, RowsOfAWholeTable)
{
    addPeople(10);
    KesraCursor<TestPerson> cursor;
    ASSERT_EQ(cursor.select(), 10);
    ASSERT_NE(cursor.at(5), nullptr);
    EXPECT_EQ(cursor->age, 5);
    ASSERT_NE(cursor.at(2), nullptr);
    EXPECT_EQ(cursor->age, 2);
    EXPECT_EQ(cursor.currentRow(), 2);
    // Past the end of a whole table the cursor is left on the last record.
    EXPECT_EQ(cursor.at(12), nullptr);
    EXPECT_EQ(cursor->age, 9);
    EXPECT_EQ(cursor.currentRow(), 9);
}

TEST_F(CursorTest, ReferencesToMissingRecords)
{
    auto refs = addPeople(3);
    KesraCursor<TestPerson> cursor(dbCursorForUpdate);
    cursor.select("age<2");
    EXPECT_EQ(cursor.at(dbReference<TestPerson>()), nullptr);
    EXPECT_EQ(cursor.locate(refs[2]), nullptr); // not in this selection
    EXPECT_EQ(cursor.currentRow(), -1);

    ASSERT_NE(cursor.at(refs[2]), nullptr); // at(ref) reaches any live record
    EXPECT_EQ(cursor->age, 2);
    EXPECT_EQ(cursor.getNumberOfRecords(), 2); // and leaves the selection as it was
    EXPECT_EQ(cursor.next(), nullptr);
    cursor.remove();
    EXPECT_EQ(cursor.getNumberOfRecords(), 2);
    EXPECT_EQ(cursor.get(), nullptr);
    ASSERT_NE(cursor.at(1), nullptr);
    EXPECT_EQ(cursor->age, 1);
    EXPECT_EQ(cursor.at(refs[2]), nullptr);
    KesraCursor<TestPerson> fresh;
    fresh.select();
    EXPECT_EQ(fresh.at(refs[2]), nullptr);
    ASSERT_NE(fresh.at(refs[0]), nullptr);
    EXPECT_EQ(fresh.currentRow(), 0); // at(ref) leaves the row as it was
}
