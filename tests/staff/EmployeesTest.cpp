/*
 * Tests the rules for employees directly on the database, without a window: which number is
 * proposed, when a number is taken, what forbids a deletion, what a removal takes along, and how
 * commissions are staged. Records are inserted first, the function under test is called, and its
 * result or the committed records are compared. CommissionStage holds a working copy that is
 * loaded, edited in memory and written by store().
 */
#include "StaffDatabase.h"

#include "staff/CommissionStage.h"
#include "staff/Employees.h"

namespace {

using EmployeeBookkeeping = StaffDatabase;

// Inserts a record of T that names the employee in `field`.
template <class T> std::function<void(dbReference<Employee>)> naming(dbReference<Employee> T::*field)
{
    // Captures the member pointer by value, so the returned function stays usable after naming()
    // has returned. One template thus serves each record type and also the second employee fields.
    return [field](dbReference<Employee> employee) {
        T record;
        record.*field = employee;
        insert(record);
    };
}

// Only numbers made up of digits alone count, and they are compared by value: of "E01", "7" and
// "003" the largest is 7, so 8 is proposed. Blanks, signs, letters and decimal points disqualify a
// number, and with none left the proposal is 1. The 19-digit number does not count either, so 20
// leads to 21.
TEST_F(EmployeeBookkeeping, ProposesOneMoreThanTheLargestWholeNumber)
{
    struct Case {
        std::vector<const char*> ids;
        const char* proposed;
    };
    const Case cases[] = {
        { {}, "1" },
        { { "9", "10" }, "11" },
        { { "E01" }, "1" },
        { { "E01", "7", "003" }, "8" },
        { { "12a", " 5", "-4", "1.5" }, "1" },
        { { "1234567890123456789", "20" }, "21" },
    };
    for (const Case& c : cases) {
        // Empties the table before each case, since numbers left from the previous one would raise
        // the proposal.
        dbCursor<Employee> all(dbCursorForUpdate);
        all.select();
        all.removeAllSelected();
        for (const char* id : c.ids)
            addEmployee({ .id = id });
        EXPECT_EQ(nextEmployeeNumber(), c.proposed)
            << c.ids.size() << " ids, first " << (c.ids.empty() ? "" : c.ids[0]);
    }
}

// The comparison is exact, in case as well as in blanks. The optional second argument names the
// employee being edited, whose own record is left out of the search: E01 is free for e01 itself
// but taken for e02.
TEST_F(EmployeeBookkeeping, NumberTakenByAnotherEmployeeExactly)
{
    const auto e01 = addEmployee({ .id = "E01" });
    const auto e02 = addEmployee({ .id = "E02" });
    EXPECT_TRUE(employeeNumberTaken("E01"));
    EXPECT_FALSE(employeeNumberTaken("e01"));
    EXPECT_FALSE(employeeNumberTaken("E01 "));
    EXPECT_FALSE(employeeNumberTaken("E01", e01)) << "its own number";
    EXPECT_TRUE(employeeNumberTaken("E01", e02));
}

// An employee may be named by several kinds of record but gets only one refusal, so the order of
// the checks decides which. Being named as second employee counts like being the first, and an
// empty text means that the deletion is allowed.
TEST_F(EmployeeBookkeeping, DeleteRefusalsInTheirOrder)
{
    const char* served = "員工有提供服務記錄, 不能刪除.";
    const char* sold = "員工有單次消費記錄, 不能刪除.";
    const char* packages = "員工有購買套票記錄, 不能刪除.";
    const char* products = "員工有貨品銷售記錄, 不能刪除.";
    using Naming = std::function<void(dbReference<Employee>)>;
    struct Case {
        const char* what;
        Naming name;
        const char* refusal;
    };
    const Naming use = naming(&PackageUse::employee);
    const Naming sale = naming(&Sale::employee);
    const Naming buy = naming(&PackageBuy::employee);
    const Naming productSale = naming(&ProductSale::employee);
    const Case cases[] = {
        { "package use", use, served },
        { "single sale", sale, sold },
        { "package purchase", buy, packages },
        { "product sale", productSale, products },
        { "second employee of a package purchase", naming(&PackageBuy::employee2), packages },
        { "second employee of a product sale", naming(&ProductSale::employee2), products },
        { "a sale and a package use",
            [&](dbReference<Employee> e) {
                // The sale is inserted before the package use, yet the refusal names the service,
                // so the kind of record decides and not the order of insertion. The next case does
                // the same for product sales and package purchases.
                sale(e);
                use(e);
            },
            served },
        { "a product sale and a package purchase",
            [&](dbReference<Employee> e) {
                productSale(e);
                buy(e);
            },
            packages },
        { "another employee's sale", [&](dbReference<Employee>) { sale(addEmployee({ .id = "X" })); }, "" },
    };
    for (const Case& c : cases) {
        const auto employee = addEmployee({ .id = "E" });
        c.name(employee);
        EXPECT_EQ(employeeDeleteRefusal(employee), QString::fromUtf8(c.refusal)) << c.what;
        // Drops the employee and the records of this case. Nothing was committed, so the next case
        // starts without them.
        mainDatabase.rollback();
    }
}

// The leaving employee has two commissions for the same category and both must go, while those of
// the other employee stay. Both appointments are kept.
TEST_F(EmployeeBookkeeping, RemovingAnEmployeeTakesItsCommissionsAndFreesItsAppointments)
{
    const auto leaving = addEmployee({ .id = "1" });
    const auto staying = addEmployee({ .id = "2" });
    const auto face = addCategory("面部");
    addCommission(leaving, face, 0.1);
    addCommission(staying, face, 0.2);
    addCommission(leaving, face, 12.5);
    for (auto employee : { leaving, staying }) {
        Appointment appointment;
        appointment.employee = employee;
        insert(appointment);
    }

    removeEmployee(leaving);
    mainDatabase.commit();

    EXPECT_EQ(countOf<Employee>(), 1);
    EXPECT_EQ(
        committedCommissions(), (std::vector<StoredCommission> { { staying.getOid(), face.getOid(), 0.2 } }));
    std::vector<oid_t> booked;
    for (const Appointment& a : allRecords<Appointment>())
        booked.push_back(a.employee.getOid());
    // The first appointment now has a null reference, whose oid is 0. The second still names its
    // employee.
    EXPECT_EQ(booked, (std::vector<oid_t> { 0, staying.getOid() }));
}

// Traces the stage step by step. It loads face 0.1 and body 0.2; removing row 0 moves body to row
// 0, where its rate becomes 0.25; then face is added anew with 3, and the import appends nails 5
// from the other employee without clearing what is there.
TEST_F(EmployeeBookkeeping, StagedCommissionsAreWrittenOnlyWhenStored)
{
    const auto employee = addEmployee({ .id = "1" });
    const auto other = addEmployee({ .id = "2" });
    const auto face = addCategory("面部");
    const auto body = addCategory("身體");
    const auto nails = addCategory("美甲");
    addCommission(employee, face, 0.1);
    addCommission(employee, body, 0.2);
    addCommission(other, nails, 5);

    CommissionStage stage;
    stage.load(employee);
    ASSERT_EQ(stage.rows().size(), 2u);
    EXPECT_EQ(stage.rows()[1].categoryName, "身體");
    EXPECT_TRUE(stage.lists("面部"));
    EXPECT_FALSE(stage.lists("美甲"));

    stage.remove(0);
    stage.change(0, 0.25);
    stage.add(face, "面部", 3);
    stage.importFrom(other);
    // These are still the three commissions inserted at the start, as the edits so far exist only
    // in the stage.
    EXPECT_EQ(committedCommissions().size(), 3u) << "nothing written while staged";

    stage.store(employee);
    mainDatabase.commit();
    // The changed body row keeps its place before the other employee's record, while the added and
    // imported rows follow after it. The old face row with 0.1 is gone.
    const std::vector<StoredCommission> expected = {
        { employee.getOid(), body.getOid(), 0.25 },
        { other.getOid(), nails.getOid(), 5 },
        { employee.getOid(), face.getOid(), 3 },
        { employee.getOid(), nails.getOid(), 5 },
    };
    EXPECT_EQ(committedCommissions(), expected);

    // Storing an emptied stage deletes all commissions of this employee and leaves the other
    // employee's untouched.
    CommissionStage emptied;
    emptied.load(employee);
    emptied.clear();
    emptied.store(employee);
    mainDatabase.commit();
    EXPECT_EQ(
        committedCommissions(), (std::vector<StoredCommission> { { other.getOid(), nails.getOid(), 5 } }));
}

} // namespace
