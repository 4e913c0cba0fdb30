/*
 * Checks searching, deleting, numbering and importing members against records in the test
 * database, and the birth date and age rules on plain values. Members go in uncommitted, the
 * function under test runs on them, and the outcome is read back through a cursor. Table-driven
 * tests either share one set of records, let records pile up on purpose, or roll back between
 * cases, so a case added to a table must fit the scheme of its test.
 */
#include "members/Members.h"

#include "members/MemberSearch.h"

#include "MemberTest.h"
#include "support/StoredRecords.h"

#include <functional>

namespace {

using MemberBook = MemberTest;

// Returns the numbers in the order the query yields them, so comparing the lists also checks the
// sorting. The cursor is read only after select reports a match, because an empty selection has no
// current record.
QStringList numbersFound(const MemberSearchTexts& search)
{
    QStringList numbers;
    dbCursor<Member> members;
    if (members.select(memberSearchQuery(search)) > 0) {
        do
            numbers << QString::fromUtf8(members->id);
        while (members.gotoNext());
    }
    return numbers;
}

TEST_F(MemberBook, SearchConditions)
{
    // B120/16 goes in first although it sorts third, so insertion order cannot pass for order by
    // number.
    addMember({ .id = "B120/16", .english = "Chan Tai Man", .chinese = "陳大文", .hkid = "K129988(3)" });
    addMember({ .id = "A012/17",
        .english = "LEE",
        .chinese = "李大文",
        .hkid = "XK123456(7)",
        .officeTel = "23456789" });
    addMember({ .id = "A001/17", .english = "WONG%", .hkid = "K1_9988(3)", .mobile = "61234567" });
    addMember({ .id = "C100/17", .english = "WONGA", .homeTel = "21234567" });
    struct Case {
        const char* what;
        MemberSearchTexts search;
        QStringList found;
    };
    // The members are chosen so that a wrong match shows. "K12" as a prefix must miss XK123456(7),
    // which only contains it. If % or _ worked as wildcards, "G%" would also find WONGA and "K1_"
    // would also find K129988(3). For "A" with "234", C100/17 has a matching telephone but no A in
    // its number, so it stays out.
    const Case cases[] = {
        { "nothing typed: everyone by number", {}, { "A001/17", "A012/17", "B120/16", "C100/17" } },
        { "number contains", { .id = "12" }, { "A012/17", "B120/16" } },
        { "HKID prefix", { .hkid = "K12", .hkidPrefix = true }, { "B120/16" } },
        { "HKID contains", { .hkid = "K12" }, { "A012/17", "B120/16" } },
        { "English name of any case", { .english = "CHAN" }, { "B120/16" } },
        { "Chinese name contains", { .chinese = "大文" }, { "A012/17", "B120/16" } },
        { "% matches itself", { .english = "G%" }, { "A001/17" } },
        { "_ matches itself", { .hkid = "K1_", .hkidPrefix = true }, { "A001/17" } },
        { "any telephone", { .tel = "1234567" }, { "A001/17", "C100/17" } },
        { "all terms must hold", { .id = "A", .tel = "234" }, { "A001/17", "A012/17" } },
        { "no match", { .id = "Z" }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbersFound(c.search), c.found) << c.what;
}

// Records pile up from step to step, so after the third step the member has a beauty use, a
// package purchase and a package use, and the message must name the package use. This pins the
// order of the checks as well as their texts.
TEST_F(MemberBook, DeleteIsRefusedByTheFirstKindOfRecordTheMemberHas)
{
    // Each step gives the member one more kind of record, from the last checked to the first.
    const dbReference<Member> member = addMember({ .id = "A001/17" });
    const std::pair<std::function<void()>, const char*> steps[] = {
        { [&] {
             BeautyUse use;
             use.member = member;
             insert(use);
         },
            "會員有美容貨品記錄, 不能刪除." },
        { [&] {
             PackageBuy buy;
             buy.member = member;
             insert(buy);
         },
            "會員有購買套票記錄, 不能刪除." },
        { [&] {
             PackageUse use;
             use.member = member;
             insert(use);
         },
            "會員有使用套票記錄, 不能刪除." },
        { [&] {
             ProductSale sale;
             sale.member = member;
             insert(sale);
         },
            "會員有貨品銷售記錄, 不能刪除." },
        { [&] {
             Sale sale;
             sale.member = member;
             insert(sale);
         },
            "會員有銷售記錄, 不能刪除." },
        { [&] {
             DiscountUse use;
             use.member = member;
             insert(use);
         },
            "會員有享用優惠記錄, 不能刪除." },
    };
    // An appointment alone does not block a delete, so it is there from the start to show that a
    // refused delete leaves the appointments alone too.
    Appointment appointment;
    appointment.member = member;
    insert(appointment);
    for (const auto& [add, refusal] : steps) {
        add();
        EXPECT_EQ(deleteMember(member), refusal);
        EXPECT_EQ(countOf<Member>(), 1) << refusal;
        EXPECT_EQ(countOf<Appointment>(), 1) << refusal;
    }
}

TEST_F(MemberBook, AMemberWithAppointmentsOnlyGoesWithThem)
{
    const dbReference<Member> leaving = addMember({ .id = "A001/17" });
    const dbReference<Member> staying = addMember({ .id = "A002/17" });
    // The leaving member is listed twice, so a delete that removed just the first appointment
    // would leave two records instead of one.
    for (dbReference<Member> member : { leaving, leaving, staying }) {
        Appointment appointment;
        appointment.member = member;
        insert(appointment);
    }
    EXPECT_EQ(deleteMember(leaving), "");
    EXPECT_EQ(memberNumberExists("A001/17"), false);
    const std::vector<Appointment> left = allRecords<Appointment>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].member, staying);
}

TEST_F(MemberBook, NumberProposals)
{
    struct Case {
        const char* what;
        QStringList stored;
        QString prefix;
        QString proposal;
    };
    // Builds A001/17 to A041/17, the running number padded to three digits with zeros.
    QStringList series;
    for (int i = 1; i <= 41; ++i)
        series << QStringLiteral("A%1/17").arg(i, 3, 10, QLatin1Char('0'));
    // The proposal is the highest running number of that prefix and year plus one, padded to at
    // least three digits. In the first case B900/17 has another prefix and A500/16 another year,
    // so 41 is the highest and A042/17 follows. A999/17 against A1000/17 needs a comparison as
    // numbers, since as text A999 is the greater. With "_" as a wildcard, B005/17 would count and
    // give _006/17 instead of _001/17.
    const Case cases[] = {
        { "the next of the year's series", series + QStringList { "B900/17", "A500/16" }, "A", "A042/17" },
        { "another year's numbers only", { "A123/16" }, "A", "A001/17" },
        { "past three digits", { "A999/17" }, "A", "A1000/17" },
        { "counted as numbers", { "A999/17", "A1000/17" }, "A", "A1001/17" },
        { "leading zeros", { "A0999/17", "A998/17" }, "A", "A1000/17" },
        { "running numbers that are not decimal are passed over", { "A12X/17", "A9 9/17", "A007/17" }, "A",
            "A008/17" },
        { "nothing decimal left", { "AXYZ/17", "A/17" }, "A", "A001/17" },
        { "the prefix is matched as typed", { "B005/17", "A%05/17" }, "_", "_001/17" },
        { "a wildcard prefix of its own", { "%005/17", "B006/17" }, "%", "%006/17" },
        { "the year is matched at the end", { "A005/17X", "A006/1" }, "A", "A001/17" },
    };
    for (const Case& c : cases) {
        for (const QString& number : c.stored)
            addMember({ .id = number.toStdString() });
        EXPECT_EQ(proposeMemberNumber(c.prefix, 2017), c.proposal) << c.what;
        // Drops this case's uncommitted members. Without it the A041/17 of the first case would
        // still be there when the second expects A001/17.
        mainDatabase.rollback();
    }
}

TEST_F(MemberBook, ImportedRowsTakeTheImportDefaultsAndRefuseATakenNumber)
{
    // A December start makes the renewal date cross into the next year.
    const dbDateTime start = makeDbDateTime(2017, 12, 14, 10, 30);
    const Member defaults = importedMemberDefaults(start);
    EXPECT_EQ(defaults.applyDate, start);
    EXPECT_EQ(defaults.upgradeDate, start);
    EXPECT_EQ(defaults.renewDate, makeDbDateTime(2018, 1, 1)) << "December gives January of the next year";
    EXPECT_EQ(defaults.pbExpireDate, makeDbDateTime(2001, 1, 1)) << "the record's own default";

    // The order of the cells is fixed: number, English name, Chinese name, HKID, sex, email, three
    // address lines, then home, office and mobile telephone. The remark and company have no cell
    // and stay blank.
    const QStringList cells { "A001/17", "CHAN TAI MAN", "陳大文", "K123456(7)", "男", "chan@example.com",
        "Flat A", "1 Road", "Kowloon", "21234567", "31234567", "91234567" };
    EXPECT_EQ(importMemberRow(cells, defaults), "");
    EXPECT_EQ(importMemberRow({ "A002/17", "", "", "", "女" }, defaults), "")
        << "short rows are blank at the end";
    // The number was taken by the first row, so this one must be refused and leave two members
    // stored.
    EXPECT_EQ(importMemberRow({ "A001/17", "OTHER" }, defaults), "會員編號 'A001/17' 己存在, 不能輸入.");

    const std::vector<Member> members = allRecords<Member>();
    ASSERT_EQ(members.size(), 2u);
    // 男 is stored as 0 and 女 as 1.
    EXPECT_EQ(members[0].sex, 0);
    EXPECT_EQ(members[1].sex, 1);
    EXPECT_EQ(members[0].applyDate, start);
    EXPECT_EQ(members[0].renewDate, makeDbDateTime(2018, 1, 1));
    EXPECT_EQ(members[0].visitDate, dbDateTime()) << "no visit yet";
    QStringList texts;
    // The fields are char pointers, so they are turned into QStrings while their record is being
    // visited. The isEmpty test limits this to the first member.
    forEachRecord<Member>([&texts](const Member& m) {
        if (texts.isEmpty())
            for (const char* text : { m.id, m.english, m.chinese, m.hkid, m.email, m.address1, m.address2,
                     m.address3, m.homeTel, m.officeTel, m.mobile, m.remark, m.company })
                texts << QString::fromUtf8(text);
    });
    EXPECT_EQ(texts,
        (QStringList { "A001/17", "CHAN TAI MAN", "陳大文", "K123456(7)", "chan@example.com", "Flat A",
            "1 Road", "Kowloon", "21234567", "31234567", "91234567", "", "" }));
}

TEST_F(MemberBook, BirthDatesAndAges)
{
    struct DateCase {
        std::optional<int> day, month, year;
        bool valid;
    };
    // A missing part is not checked, and the rest is judged by what could be true: 29 February
    // without a year passes because some year has it, while 31 February fails in any year. Years 0
    // and 40000 show that the year has limits even when given alone.
    const DateCase dates[] = {
        { {}, {}, {}, true },
        { 29, 2, {}, true },
        { 29, 2, 1985, false },
        { 29, 2, 1984, true },
        { 31, 2, {}, false },
        { 31, 4, 1990, false },
        { 0, 1, 1990, false },
        { 1, 13, {}, false },
        { {}, {}, 0, false },
        { {}, {}, 40000, false },
        { 15, {}, 1985, true },
    };
    for (const DateCase& c : dates)
        EXPECT_EQ(isValidBirthDate(c.day, c.month, c.year), c.valid)
            << c.day.value_or(-1) << "/" << c.month.value_or(-1) << "/" << c.year.value_or(-1);

    const dbDateTime now = makeDbDateTime(2017, 6, 15, 12, 0);
    struct AgeCase {
        int year, month, day;
        std::optional<int> age;
    };
    // A month and day of 0 mean that just the year is known, and the age is then the difference of
    // the years, 2017 - 1985 = 32. With a full date the birthday itself counts: born on 15 June
    // gives 32 on 15 June 2017, born on the 16th still 31. An impossible date such as 30 February
    // gives no age.
    const AgeCase ages[] = {
        { 1985, 0, 0, 32 },
        { 1985, 6, 16, 31 },
        { 1985, 6, 15, 32 },
        { 1950, 1, 1, 67 },
        { 2017, 1, 1, 0 },
        { 1985, 2, 30, std::nullopt },
    };
    for (const AgeCase& c : ages)
        EXPECT_EQ(ageAt(c.year, c.month, c.day, now), c.age) << c.year << "-" << c.month << "-" << c.day;
}

} // namespace
