#include "RecordDatabase.h"

#include "data/KesraCursor.h"
#include "data/Records.h"
#include "data/SingleRow.h"

using SingleRow = RecordDatabase;

TEST_F(SingleRow, EmptyTableGetsItsDefaultsOnce)
{
    dbCursor<BackupRecord> cursor;
    BackupRecord* row = selectSingleRow(cursor);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->totalBackup, 7);
    EXPECT_TRUE(row->everyday);

    BackupRecord other;
    other.totalBackup = 3;
    KesraCursor<BackupRecord> again(dbCursorForUpdate);
    EXPECT_EQ(selectSingleRow(again, other)->totalBackup, 7);
    EXPECT_EQ(again.getNumberOfRecords(), 1);
}

TEST_F(SingleRow, DesignedDefaultsAreInsertedAndTheFirstRowServes)
{
    SystemConfig designed;
    designed.drawer = 3;
    dbCursor<SystemConfig> cursor(dbCursorForUpdate);
    EXPECT_EQ(selectSingleRow(cursor, designed)->drawer, 3);

    SystemConfig later;
    later.drawer = 9;
    insert(later);
    EXPECT_EQ(selectSingleRow(cursor)->drawer, 3);
    EXPECT_EQ(cursor.getNumberOfRecords(), 2);
}
