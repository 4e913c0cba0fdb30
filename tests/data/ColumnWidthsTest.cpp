/*
 * Checks how the column widths of a grid are kept in the database and put back. Rows are keyed by
 * a grid type and a column number. Restoring fills in rows for columns that have none, while
 * storing only updates rows that exist, so a grid has to be restored once before its widths can be
 * saved.
 */
#include "RecordDatabase.h"

#include "data/ColumnWidths.h"
#include "data/Records.h"

#include <map>

namespace {

void storeRows(int type, const std::map<int, int>& widths)
{
    for (auto [col, width] : widths) {
        ColWidth row;
        row.type = int1(type);
        row.col = int1(col);
        row.width = int2(width);
        insert(row);
    }
}

} // namespace

using ColumnWidths = RecordDatabase;

TEST_F(ColumnWidths, RestoreAppliesStoredRowsThatFitTheGrid)
{
    struct Case {
        const char* name;
        std::map<int, int> stored;
        QList<int> expected;
        std::map<int, int> storedAfter;
    };
    const QList<int> designed = { 1, 80, 200 };
    const Case cases[] = {
        { "first opening stores the designed widths", {}, designed, { { 0, 1 }, { 1, 80 }, { 2, 200 } } },
        { "every column stored", { { 0, 5 }, { 1, 90 }, { 2, 300 } }, { 5, 90, 300 },
            { { 0, 5 }, { 1, 90 }, { 2, 300 } } },
        { "too few rows: the missing column gets a row", { { 1, 90 } }, { 1, 90, 200 },
            { { 0, 1 }, { 1, 90 }, { 2, 200 } } },
        { "too many rows: a column beyond the grid is ignored",
            { { 0, 5 }, { 1, 90 }, { 2, 300 }, { 5, 70 } }, { 5, 90, 300 },
            { { 0, 5 }, { 1, 90 }, { 2, 300 }, { 5, 70 } } },
    };
    int type = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a type of its own, 4 to 7, because the rows of earlier cases stay in the
        // database.
        ++type;
        storeRows(type, c.stored);
        storeRows(type + 100, { { 0, 999 } }); // another grid's rows stay apart
        EXPECT_EQ(restoreColumnWidths(type, designed), c.expected);
        EXPECT_EQ(storedColumnWidths(type), c.storedAfter);
    }
}

TEST_F(ColumnWidths, StoreWritesTheStoredColumnsOnly)
{
    EXPECT_EQ(storeColumnWidths(6, { 1, 120 }), 0);
    EXPECT_TRUE(storedColumnWidths(6).empty());

    storeRows(6, { { 0, 1 }, { 1, 80 }, { 5, 70 } });
    storeRows(7, { { 1, 80 } });
    // Columns 0 and 1 have both a row and a new width, hence 2. Column 2 has no row and gets none;
    // column 5 has no new width and keeps 70.
    EXPECT_EQ(storeColumnWidths(6, { 2, 120, 300 }), 2);
    EXPECT_EQ(storedColumnWidths(6), (std::map<int, int> { { 0, 2 }, { 1, 120 }, { 5, 70 } }));
    EXPECT_EQ(storedColumnWidths(7), (std::map<int, int> { { 1, 80 } }));
}

TEST_F(ColumnWidths, WidenedColumnOpensWideAfterCommit)
{
    restoreColumnWidths(0, { 1, 80, 200 });
    storeColumnWidths(0, { 1, 150, 200 });
    db.commit();
    ASSERT_TRUE(reopen());
    // The designed width passed again is 80, so 150 can only come from the reopened database.
    EXPECT_EQ(restoreColumnWidths(0, { 1, 80, 200 }), (QList<int> { 1, 150, 200 }));
}
