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

// Both forms of selection: a whole table and a condition with ordering.
static const char* const selectionForms[] = { "", "age>=0 order by age" };

static int selectPeople(KesraCursor<TestPerson>& cursor, const char* condition)
{
    return *condition ? cursor.select(condition) : cursor.select();
}

TEST_F(CursorTest, RecordRemovedByAnotherCursorIsSkipped)
{
    // Names longer than a short-string buffer, so that a freed text would show.
    const std::string names[] = { "the first person with a long name", "the second person with a long name",
        "the third person with a long name", "the fourth person with a long name" };
    std::vector<dbReference<TestPerson>> refs;
    for (int i = 0; i < 4; ++i)
        refs.push_back(addPerson(names[i].c_str(), i));
    db.commit();

    for (const char* form : selectionForms) {
        SCOPED_TRACE(form);
        KesraCursor<TestPerson> reader;
        KesraCursor<TestPerson> located;
        ASSERT_EQ(selectPeople(reader, form), 4);
        ASSERT_EQ(selectPeople(located, form), 4);

        dbCursor<TestPerson> writer(dbCursorForUpdate);
        for (int removed : { 1, 3 }) {
            ASSERT_NE(writer.at(refs[removed]), nullptr);
            writer.remove();
        }

        // The walk goes past the removed row; the rows count the records still there.
        ASSERT_NE(reader.next(), nullptr);
        EXPECT_EQ(reader->name, names[2]);
        EXPECT_EQ(reader.currentRow(), 1);
        // Nothing after it: the cursor keeps the record it had, texts intact.
        EXPECT_EQ(reader.next(), nullptr);
        ASSERT_NE(reader.get(), nullptr);
        EXPECT_EQ(reader.get()->name, names[2]);
        EXPECT_EQ(reader->age, 2);
        EXPECT_EQ(reader.currentRow(), 1);

        ASSERT_NE(located.locate(refs[2]), nullptr);
        EXPECT_EQ(located->name, names[2]);
        EXPECT_EQ(located.currentRow(), 1);
        EXPECT_EQ(located.locate(refs[3]), nullptr);

        db.rollback();
    }
}

TEST_F(CursorTest, RowStaysInStepAfterReferenceAndRemoval)
{
    auto refs = addPeople(5);
    db.commit();
    for (const char* form : selectionForms) {
        SCOPED_TRACE(form);
        KesraCursor<TestPerson> cursor(dbCursorForUpdate);
        ASSERT_EQ(selectPeople(cursor, form), 5);

        ASSERT_NE(cursor.at(refs[3]), nullptr);
        EXPECT_EQ(cursor.currentRow(), 3);
        ASSERT_NE(cursor.at(refs[1]), nullptr);
        EXPECT_EQ(cursor.currentRow(), 1);
        ASSERT_NE(cursor.next(), nullptr);
        EXPECT_EQ(cursor->age, 2);
        EXPECT_EQ(cursor.currentRow(), 2);

        // Removing the last row makes the one before it current.
        ASSERT_NE(cursor.last(), nullptr);
        cursor.remove();
        EXPECT_EQ(cursor->age, 3);
        EXPECT_EQ(cursor.currentRow(), 3);
        // Removing a middle row makes the next one current, at the same row.
        ASSERT_NE(cursor.at(1), nullptr);
        cursor.remove();
        EXPECT_EQ(cursor->age, 2);
        EXPECT_EQ(cursor.currentRow(), 1);
        ASSERT_NE(cursor.next(), nullptr);
        EXPECT_EQ(cursor->age, 3);
        EXPECT_EQ(cursor.currentRow(), 2);

        db.rollback();
    }
}
