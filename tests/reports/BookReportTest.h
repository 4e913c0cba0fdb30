#pragma once

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/SalesRecords.h"
#include "data/dbCursor.h"
#include "support/DatabaseWindowTest.h"
#include "support/RecordBuilders.h"

// The database of the time-usage, takings-book and purchase-report tests. The records they read
// (support/RecordBuilders.h) are each committed. Dates are local, in March 2025 unless a month is
// given.
class BookReportTest : public DatabaseWindowTest {
protected:
    static dbDateTime at(int day, int hour = 12, int minute = 0, int month = 3)
    {
        return makeDbDateTime(2025, month, day, hour, minute);
    }

    template <class T> static void removeRecord(dbReference<T> ref)
    {
        dbCursor<T> cursor(dbCursorForUpdate);
        ASSERT_TRUE(cursor.at(ref));
        cursor.remove();
        mainDatabase.commit();
    }

    const records::CommitEach commitEach;
};
