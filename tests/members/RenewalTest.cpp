/*
 * Checks when a membership falls due for renewal, what storing a renewal changes, and what the
 * renewal dialog shows. The due rule is tested on plain dates, the other two on a stored member
 * with the clock fixed at 15 May 2024 10:00. The dialog and the storing are separate steps: saving
 * in the form leaves the record as it was, and storeRenewal does the writing.
 */
#include "members/MemberTest.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "members/Renewal.h"
#include "members/TRenewForm.h"
#include "support/StoredRecords.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

// The renewal date has an hour, so that a case can show the hour being ignored.
struct DueCase {
    const char* name;
    int renewYear, renewMonth, renewDay, renewHour;
    int nowYear, nowMonth, nowDay, nowHour, nowMinute;
    bool due;
};

class RenewalDueTest : public ::testing::TestWithParam<DueCase> { };

TEST_P(RenewalDueTest, FallsDueAtMidnightOfTheSameDayAYearLater)
{
    const DueCase& c = GetParam();
    const dbDateTime renewDate = makeDbDateTime(c.renewYear, c.renewMonth, c.renewDay, c.renewHour);
    const dbDateTime now = makeDbDateTime(c.nowYear, c.nowMonth, c.nowDay, c.nowHour, c.nowMinute);
    EXPECT_EQ(renewalDue(renewDate, now), c.due);
}

// The due moment is midnight of the same day one year on. A renewal at 18:00 on 1 March 2023 is
// therefore due on 1 March 2024 at 08:00, before a full year has passed. 29 February 2024 has no
// match in 2025 and rolls to 1 March, so 28 February 2025 is still too early.
INSTANTIATE_TEST_SUITE_P(Days, RenewalDueTest,
    ::testing::Values(DueCase { "DayBefore", 2023, 3, 1, 0, 2024, 2, 28, 23, 59, false },
        DueCase { "OnTheDay", 2023, 3, 1, 0, 2024, 3, 1, 0, 0, true },
        DueCase { "DayAfter", 2023, 3, 1, 0, 2024, 3, 2, 9, 0, true },
        DueCase { "RenewedLateInTheDayIsDueFromMidnight", 2023, 3, 1, 18, 2024, 3, 1, 8, 0, true },
        DueCase { "LeapDayBeforeTheFirstOfMarch", 2024, 2, 29, 0, 2025, 2, 28, 12, 0, false },
        DueCase { "LeapDayOnTheFirstOfMarch", 2024, 2, 29, 0, 2025, 3, 1, 0, 0, true },
        DueCase { "RenewedThisYear", 2024, 1, 15, 0, 2024, 6, 1, 12, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenewalDue, DueDateOfALeapDayIsTheFirstOfMarchAndNoDateIsDue)
{
    EXPECT_EQ(renewalDueDate(makeDbDateTime(2024, 2, 29, 15)), makeDbDateTime(2025, 3, 1));
    EXPECT_FALSE(renewalDueDate(dbDateTime()).isValid());
    // A member without a renewal date has no due date, yet counts as due.
    EXPECT_TRUE(renewalDue(dbDateTime(), makeDbDateTime(2024, 6, 1)));
}

class RenewalTest : public MemberTest {
protected:
    void SetUp() override
    {
        // The base class prepares the database first, and this test's own clock is set after it,
        // so that it is the one that holds.
        MemberTest::SetUp();
        now = makeDbDateTime(2024, 5, 15, 10, 0);
        setCurrentTimeForTesting(now.stamp);
    }
    // Commits the member, so the tests start from stored data. The number is the same in every
    // call, so tests must tell members apart by the returned reference.
    dbReference<Member> addStoredMember(bool vip, dbDateTime upgradeDate)
    {
        Member m;
        m.id = "A001";
        m.vip = vip;
        m.upgradeDate = upgradeDate;
        m.renewDate = makeDbDateTime(2023, 5, 1);
        m.mark = 1234.5;
        m.remark = "熟客";
        const dbReference<Member> ref = insert(m);
        mainDatabase.commit();
        return ref;
    }
    dbDateTime now;
};

TEST_F(RenewalTest, StoringSetsTheUpgradeDateOnlyForANewVip)
{
    const dbDateTime earlier = makeDbDateTime(2020, 1, 1);
    const dbDateTime next = makeDbDateTime(2024, 6, 1);
    struct Case {
        bool wasVip, vip;
        dbDateTime upgradeDate;
    };
    // The upgrade date moves to now in the one case where vip goes from false to true. Staying a
    // VIP, ceasing to be one and not being one leave the earlier date. The renewal date is stored
    // in all four.
    for (const Case c : { Case { false, true, now }, Case { true, true, earlier }, Case { true, false, earlier },
             Case { false, false, earlier } }) {
        const dbReference<Member> member = addStoredMember(c.wasVip, earlier);
        storeRenewal(member, c.vip, next, now);
        const Member stored = storedRecord(member);
        EXPECT_EQ(stored.vip, c.vip);
        EXPECT_EQ(stored.upgradeDate, c.upgradeDate) << c.wasVip << c.vip;
        EXPECT_EQ(stored.renewDate, next);
    }
}

TEST_F(RenewalTest, DialogShowsTheMemberWithTheLastYearsPointsAndWritesNothing)
{
    const dbReference<Member> member = addStoredMember(true, dbDateTime());
    // With a rate of 1, the points of a sale equal its price.
    auto sale = [&](dbDateTime when, double price) {
        Sale s;
        s.member = member;
        s.transDate = when;
        s.price = price;
        s.markRate = 1;
        insert(s);
    };
    sale(makeDbDateTime(2023, 5, 16), 100); // the first day of the year counted
    sale(makeDbDateTime(2023, 5, 15, 23, 59), 1000); // the day before it
    sale(makeDbDateTime(2024, 5, 15), 20); // today at midnight
    sale(makeDbDateTime(2024, 5, 15, 9, 0), 3000); // later today
    mainDatabase.commit();

    TRenewForm form;
    form.prepareRenewal(member);
    EXPECT_EQ(form.windowTitle(), "會員贖會表格");
    EXPECT_EQ(form.member()->text(), "A001");
    // The mark is the stored one. The sales were inserted without earning, so they do not change
    // it.
    EXPECT_EQ(form.mark()->text(), "1234.5");
    // 100 + 20 = 120. The sale of 1000 falls a minute before the year begins and the one of 3000
    // after today's midnight, so either would show at once in the sum.
    EXPECT_EQ(form.totalMark()->text(), "120");
    EXPECT_EQ(form.remark()->toPlainText(), "熟客");
    EXPECT_EQ(toDbDateTime(form.renewDate()->dateTime()), makeDbDateTime(2023, 5, 1));
    EXPECT_FALSE(form.vip()->isChecked()) << "unticked even for a VIP member";
    // The first day of the month after the current one, not a year after the old renewal date.
    EXPECT_EQ(form.newRenewDate(), makeDbDateTime(2024, 6, 1));
    form.vip()->setChecked(false);
    // Saving with VIP unticked must leave both the VIP flag and the renewal date in the database
    // untouched.
    form.saveActionExecute();
    const Member stored = storedRecord(member);
    EXPECT_TRUE(stored.vip);
    EXPECT_EQ(stored.renewDate, makeDbDateTime(2023, 5, 1));
}

TEST_F(RenewalTest, NewRenewalDateInDecemberIsTheFirstOfJanuary)
{
    // Set before the form is built, so it holds whenever the form reads the clock. Month 13 has to
    // become January 2025.
    setCurrentTimeForTesting(makeDbDateTime(2024, 12, 20, 15).stamp);
    TRenewForm form;
    EXPECT_EQ(form.newRenewDate(), makeDbDateTime(2025, 1, 1));
}

} // namespace
