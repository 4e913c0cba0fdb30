/*
 * Checks how serviceHoursByDay spreads the minutes of uses and sales over a table of 31 days by
 * opening hour. Chosen cases fix the edges: early and late starts, the ends of the range, two
 * months in one row, and the category filter. A random run then compares the table with a simple
 * hour-by-hour walk, and its sum with the plain minutes in the database.
 */
#include "reports/TimeUsage.h"
#include "BookReportTest.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>

namespace {

class TimeUsage : public BookReportTest {
protected:
    // The empty default stands for no filter, so records without a service count as well.
    static ServiceHourTable marchHours(dbReference<ServiceCategory> category = {})
    {
        return serviceHoursByDay(at(1, 0, 0), makeDbDateTime(2025, 3, 31, 23, 59, 59), category);
    }
};

// Each record on a day of its own; the day's row holds exactly the expected hours.
TEST_F(TimeUsage, EachServiceFillsTheHoursItCoversFromTenToTheLastColumn)
{
    // The cases alternate between uses and sales, as both tables feed the same result. Each has
    // its own day, so one query after all inserts can serve them all.
    struct Case {
        const char* what;
        int day, hour, minute, minutes;
        bool sale;
        std::vector<std::pair<int, double>> hours; // column 0 = 10-11
    };
    const std::vector<Case> cases = {
        { "09:30 + 90 counts from 10:00", 2, 9, 30, 90, false, { { 0, 1.0 }, { 1, 0.5 } } },
        { "10:45 + 30 spans two hours", 3, 10, 45, 30, true, { { 0, 0.25 }, { 1, 0.25 } } },
        { "21:30 + 120 stays in 21-22", 4, 21, 30, 120, false, { { 11, 2.0 } } },
        { "23:00 + 60 falls into 21-22", 5, 23, 0, 60, true, { { 11, 1.0 } } },
        { "a use of 3 counts 3 minutes", 6, 12, 0, 3, false, { { 2, 0.05 } } },
        { "20:10 + 200 runs on past midnight in its own day", 7, 20, 10, 200, false,
            { { 10, 50 / 60.0 }, { 11, 150 / 60.0 } } },
        { "no minutes adds nothing", 8, 12, 0, 0, true, {} },
    };
    for (const Case& c : cases) {
        if (c.sale)
            records::sale({ .transDate = at(c.day, c.hour, c.minute), .minute = c.minutes });
        else
            records::packageUse({ .transDate = at(c.day, c.hour, c.minute), .minute = c.minutes });
    }

    const ServiceHourTable table = marchHours();
    for (const Case& c : cases) {
        // Starts out as zeros, so an hour that spills into a column not named in the case fails
        // too.
        OpeningHourShares expected {};
        for (auto [column, hours] : c.hours)
            expected[column] = hours;
        for (int column = 0; column < openingHourCount; ++column)
            EXPECT_NEAR(table[c.day - 1][column], expected[column], 1e-9) << c.what << ", column " << column;
    }
}

TEST_F(TimeUsage, DaysOfTwoMonthsAddIntoOneRowAndTheRangeIncludesBothEnds)
{
    records::packageUse({ .transDate = at(5, 11, 0, 3), .minute = 60 });
    records::sale({ .transDate = at(5, 11, 0, 4), .minute = 30 });
    records::packageUse({ .transDate = at(6, 11, 0, 4), .minute = 60 }); // one second after the range
    // Stamps count seconds, so this ends at 10:59:59 on 6 April. The first use starts exactly at
    // the lower end and must count: with the sale of 5 April, day 5 gets 1 + 0.5 = 1.5.
    const ServiceHourTable table
        = serviceHoursByDay(at(5, 11, 0, 3), dbDateTime(at(6, 10, 59, 4).stamp + 59), {});
    EXPECT_DOUBLE_EQ(table[4][1], 1.5);
    EXPECT_DOUBLE_EQ(table[5][1], 0);
}

TEST_F(TimeUsage, AChosenCategoryLeavesOutOtherServicesAndRecordsWithoutOne)
{
    const dbReference<ServiceCategory> face = records::category("面部");
    const dbReference<Service> facial = records::service(face, {}, "");
    const dbReference<Service> massage = records::service(records::category("按摩"), {}, "");
    records::packageUse({ .service = facial, .transDate = at(10, 10), .minute = 60 });
    records::sale({ .service = massage, .transDate = at(10, 10), .minute = 30 });
    records::packageUse({ .transDate = at(10, 10), .minute = 6 });

    EXPECT_DOUBLE_EQ(marchHours(face)[9][0], 1.0);
    // All three records fall in the same hour: 60 + 30 + 6 = 96 minutes, or 1.6 hours.
    EXPECT_DOUBLE_EQ(marchHours()[9][0], 1.6);
}

// The Part's walk through a record's minutes, hour by hour, as the reference for the formula.
void spreadStepByStep(ServiceHourTable& table, const QDateTime& start, int minutes)
{
    int h = start.time().hour(), m = start.time().minute(), left = minutes;
    // An early start is moved to 10:00 with its full length; the minutes before opening are not
    // cut off.
    if (h < 10) {
        h = 10;
        m = 0;
    }
    // Zero or negative minutes don't enter the loop and add nothing.
    while (left > 0) {
        // Past the last column each further hour goes into 21-22 again. For 21:30 + 120 that cell
        // gets 0.5, then 1, then 0.5, which makes 2.0.
        if (h > 21) {
            h = 21;
            m = 0;
        }
        double& cell = table[start.date().day() - 1][h - 10];
        if (60 - m >= left) {
            cell += left / 60.0;
            break;
        }
        cell += (60 - m) / 60.0;
        left -= 60 - m;
        m = 0;
        ++h;
    }
}

TEST_F(TimeUsage, ARandomMonthMatchesTheHourByHourWalkAndThePlainSumOfMinutes)
{
    QRandomGenerator random(34);
    ServiceHourTable walked {};
    const dbDateTime from = at(1, 0, 0), to = makeDbDateTime(2025, 4, 30, 23, 59, 59);
    for (int i = 0; i < 600; ++i) {
        // Covers 63 days, the 61 of March and April and one more on either side, so some records
        // may fall outside the range.
        const dbDateTime when(from.stamp - 86400 + random.bounded(qint64(63 * 86400)));
        // Runs from -10 to 399, to include lengths that must count for nothing and long ones that
        // run past closing.
        const int minutes = int(random.bounded(-10, 400));
        if (i % 2)
            records::packageUse({ .transDate = when, .minute = minutes });
        else
            records::sale({ .transDate = when, .minute = minutes });
        // The walk knows nothing of the range, so records outside it are held back here, with both
        // ends included.
        if (when >= from && when <= to)
            spreadStepByStep(walked, toDateTime(when), minutes);
    }

    const ServiceHourTable table = serviceHoursByDay(from, to, {});
    double sum = 0;
    for (int day = 0; day < 31; ++day)
        for (int column = 0; column < openingHourCount; ++column) {
            EXPECT_NEAR(table[day][column], walked[day][column], 1e-9)
                << "day " << day + 1 << " column " << column;
            sum += table[day][column];
        }
    // A check that does not depend on the walk: however minutes are spread, none may be lost or
    // doubled. Lengths below 1 are left out, as they add no hours.
    dbQuery plain = "SELECT total(minute) / 60.0 FROM (SELECT minute, transDate FROM PackageUse UNION ALL"
                    " SELECT minute, transDate FROM Sale) WHERE minute > 0 AND transDate BETWEEN";
    plain, from, "AND", to;
    EXPECT_NEAR(sum, mainDatabase.selectRow(plain).real(0), 1e-6);
}

} // namespace
