/*
 * Drives the employee list window with actions, key presses and clicks, then checks the grid's
 * contents against what the database holds. Modal windows are handled by callbacks: onNextModal or
 * onEmployeeDialog is told beforehand what to do with the next window, and the handle it returns
 * reports through `done` that this happened. Message boxes are announced the same way with
 * dialogs.info, dialogs.confirm and dialogs.text. Such preparation has to come before the step
 * that opens the window, because that step returns only after the window has closed. A callback
 * that opens a further dialog prepares it itself.
 */
#include "StaffDatabase.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/ColumnWidths.h"
#include "platform/StringGrid.h"
#include "staff/Employees.h"
#include "staff/TEmployeeForm.h"
#include "staff/TEmployeeListForm.h"
#include "ui/TListForm.h"

#include <QAction>
#include <QTest>

namespace {

class EmployeeList : public StaffDatabase {
protected:
    // Skips row 0, which holds the column titles, and reads column 1, since column 0 holds the
    // record's oid. An empty list has a rowCount() of 1 and gives an empty result.
    static QStringList listedNumbers(const StringGrid& grid)
    {
        QStringList numbers;
        for (int row = 1; row < grid.rowCount(); ++row)
            numbers << grid.cells(1, row);
        return numbers;
    }

    // Looks the employee up by a query of its own instead of the grid, so the oid shown or stored
    // by the window can be checked against an independent source. The result is 0 if no employee
    // has the number.
    static oid_t employeeNumbered(const char* id)
    {
        dbCursor<Employee> employees;
        dbQuery query;
        // Assignment binds tighter than the comma, so the query text is set first and `id` is then
        // handed over through the query's own comma operator.
        query = "id=", id;
        return employees.select(query) > 0 ? employees.currentOid() : 0;
    }

    // Shows the employee dialog's next opening to `drive`, which saves or cancels it.
    static std::shared_ptr<ModalHandle> onEmployeeDialog(std::function<void(TEmployeeForm*)> drive)
    {
        return onNextModal<TEmployeeForm>(std::move(drive));
    }

    // "儲存 F4" and "取消 Esc" (their keys are tested on their own: a window shown after a nested
    // dialog need not be the active one yet).
    static void save(TEmployeeForm* dialog) { dialog->saveActionExecute(); }
    static void cancel(TEmployeeForm* dialog) { dialog->cancelActionExecute(); }
};

// Construction sets the title, the header row and the column widths, and showing the window reads
// the employees. Employee 2 is added between the two steps and must still be listed. The oid
// column is only 1 wide, as it is there for the code and not for the reader.
TEST_F(EmployeeList, FilledWhenShownWithItsColumns)
{
    addEmployee({ .id = "1", .name = "陳美玲", .telephone = "2345 6789" });
    TEmployeeListForm list;
    EXPECT_EQ(list.windowTitle(), "員工列表");
    EXPECT_EQ(ui::gridRow(*list.grid, 0), (QStringList { "ID", "編號", "名稱", "電話" }));
    EXPECT_EQ(list.grid->columnWidths(), (QList<int> { 1, 60, 300, 200 }));
    EXPECT_EQ(list.grid->rowCount(), 1) << "not filled before it is shown";
    EXPECT_EQ(list.roleFilter, 0);

    addEmployee({ .id = "2" });
    ui::showWindow(&list);
    EXPECT_EQ(ui::gridRows(*list.grid),
        (QList<QStringList> { { QString::number(employeeNumbered("1")), "1", "陳美玲", "2345 6789" },
            { QString::number(employeeNumbered("2")), "2", "", "" } }));
}

// One window stays open for all the cases, and each sets the role filter, number and name before
// pressing Enter in the name box. The conditions must hold together: in the last case number 3
// exists and so does an Amy, but nobody is both, so the list is empty.
TEST_F(EmployeeList, SearchByNumberNameAndRole)
{
    addEmployee({ .id = "E01", .name = "Amy Wong", .sale = true });
    addEmployee({ .id = "e01", .name = "amy" });
    addEmployee({ .id = "3", .name = "Bob_%", .buyPackage = true, .sale = true });
    addEmployee({ .id = "4", .name = "Bobby", .usePackage = true, .saleProduct = true });
    struct Case {
        const char* typedId; // typed into the number box, which makes letters capitals
        const char* name;
        uint8_t roleFilter;
        QStringList listed;
    };
    // A number must match as a whole and a name in any part, both with regard to case. Typing
    // "e01" gives "E01" and finds only that employee, the blanks around " 3 " do not count, and
    // "amy" does not find "Amy Wong". An employee with several roles is found under each: number 3
    // appears for buyPackage and for sale. The filter value 5 lists everybody, just as
    // RoleFilter::any does.
    const Case cases[] = {
        { "", "", RoleFilter::any, { "E01", "e01", "3", "4" } },
        { "e01", "", RoleFilter::any, { "E01" } },
        { " 3 ", "", RoleFilter::any, { "3" } },
        { "", "amy", RoleFilter::any, { "e01" } },
        { "", "Bob", RoleFilter::any, { "3", "4" } },
        { "", "%", RoleFilter::any, { "3" } },
        { "", "b_", RoleFilter::any, { "3" } }, // not "Bobby": "_" is no wildcard
        { "", "_", RoleFilter::any, { "3" } },
        { "", "", RoleFilter::buyPackage, { "3" } },
        { "", "", RoleFilter::usePackage, { "4" } },
        { "", "", RoleFilter::sale, { "E01", "3" } },
        { "", "", RoleFilter::saleProduct, { "4" } },
        { "", "", 5, { "E01", "e01", "3", "4" } },
        { "", "Bob", RoleFilter::sale, { "3" } },
        { "3", "Amy", RoleFilter::any, {} },
    };
    TEmployeeListForm list;
    ui::showWindow(&list);
    for (const Case& c : cases) {
        // The search that Enter starts below reads this field, so it has to be set before the key
        // press.
        list.roleFilter = c.roleFilter;
        list.id()->clear();
        ui::typeText(list.id(), c.typedId);
        list.name()->setText(c.name);
        ui::pressKey(list.name(), Qt::Key_Return);
        EXPECT_EQ(listedNumbers(*list.grid), c.listed)
            << c.typedId << "|" << c.name << "|" << int(c.roleFilter);
    }
    // The last case left the role filter at any and "Amy" in the name box. The name has to be
    // cleared, or number 4 would find nobody.
    list.id()->setText("4");
    list.name()->clear();
    ui::pressKey(list.id(), Qt::Key_Return);
    EXPECT_EQ(listedNumbers(*list.grid), QStringList { "4" }) << "Enter in the number box";
    // With number, name and role all open, the button must bring back all four employees.
    list.id()->clear();
    QTest::mouseClick(list.searchButton(), Qt::LeftButton);
    EXPECT_EQ(listedNumbers(*list.grid).size(), 4) << "尋找";
}

// With 9 and 10 stored the proposal is 11: numbers are compared by value, since as text "9" would
// be the largest and 10 would be proposed again. Saving a taken number shows a message and reopens
// the dialog with its entries kept, and only the second save stores the employee.
TEST_F(EmployeeList, InsertProposesTheNextNumberAndRefusesATakenOne)
{
    addEmployee({ .id = "9" });
    addEmployee({ .id = "10" });
    const auto face = addCategory("面部");
    TEmployeeListForm list;
    ui::showWindow(&list);

    // Declared out here because the first dialog's callback assigns it while it runs and the check
    // comes after both dialogs have closed. It stays null if the first callback never gets that
    // far, which is why the assertion tests the pointer before `done`.
    std::shared_ptr<ModalHandle> again;
    auto first = onEmployeeDialog([&](TEmployeeForm* dialog) {
        EXPECT_EQ(dialog->id()->text(), "11");
        dialog->id()->setText("10");
        dialog->name()->setText("新同事");
        // The click on the add button opens the category list and asks for the rate before it
        // returns, so both answers are prepared first. Cell 1, 1 is the first category below the
        // titles.
        auto picked = onNextModal<TListForm>([](TListForm* categories) {
            ui::clickCell(*categories->grid(), 1, 1);
            categories->selectButtonClick();
        });
        dialogs.text("0.2");
        dialog->addCommissionClick();
        dialogs.info("編號已存在");
        save(dialog);
        // The same dialog comes back once this one has returned.
        again = onEmployeeDialog([](TEmployeeForm* shownAgain) {
            EXPECT_EQ(shownAgain->name()->text(), "新同事") << "the typed data stays";
            // Two rows are the titles and the one commission added before the refusal, so the
            // staged rows survive the reopening too.
            EXPECT_EQ(shownAgain->commissionGrid()->rowCount(), 2);
            shownAgain->id()->setText("12");
            save(shownAgain);
        });
    });
    list.insertAction->trigger();
    ASSERT_TRUE(first->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(listedNumbers(*list.grid), (QStringList { "9", "10", "12" }));

    const oid_t added = employeeNumbered("12");
    EXPECT_NE(added, 0) << "committed";
    // The commission was entered before the employee had been saved, yet it must be stored under
    // the new employee's oid.
    EXPECT_EQ(committedCommissions(), (std::vector<StoredCommission> { { added, face.getOid(), 0.2 } }));
}

// An empty table proposes number 1. The commission is entered while the dialog is open and must
// disappear with it, so neither an employee nor a commission may be found afterwards.
TEST_F(EmployeeList, ACancelledNewEmployeeLeavesNoCommission)
{
    addCategory("面部");
    TEmployeeListForm list;
    auto cancelled = onEmployeeDialog([this](TEmployeeForm* dialog) {
        EXPECT_EQ(dialog->id()->text(), "1");
        auto picked = onNextModal<TListForm>([](TListForm* categories) {
            ui::clickCell(*categories->grid(), 1, 1);
            categories->selectButtonClick();
        });
        dialogs.text("5");
        dialog->addCommissionClick();
        cancel(dialog);
    });
    list.insertAction->trigger();
    EXPECT_TRUE(cancelled->done);
    EXPECT_TRUE(committedCommissions().empty());
    EXPECT_EQ(countOf<Employee>(), 0);
}

// The commissions in the dialog are a working copy of the stored ones. Emptying the grid must
// change nothing in the database after Cancel and must remove the stored rows after a save.
// Comparing with `before` shows that both rates are untouched, not merely that two rows are left.
TEST_F(EmployeeList, UpdateWritesTheRowAndTheCommissionsOnlyWhenSaved)
{
    const auto face = addCategory("面部");
    const auto body = addCategory("身體");
    const auto amy = addEmployee({ .id = "1", .name = "Amy", .telephone = "111" });
    addEmployee({ .id = "2", .name = "Bob" });
    addCommission(amy, face, 0.1);
    addCommission(amy, body, 0.2);
    const std::vector<StoredCommission> before = committedCommissions();
    TEmployeeListForm list;
    ui::showWindow(&list);

    // Cancel after emptying the grid by an import whose picker is cancelled.
    auto cancelled = onEmployeeDialog([this](TEmployeeForm* dialog) {
        // The titles and Amy's two commissions make three rows. After the confirmed import only
        // the titles are left, although Esc closed the picker without an employee: the
        // confirmation alone gives up the old rows.
        EXPECT_EQ(dialog->commissionGrid()->rowCount(), 3);
        dialogs.confirm(true, "匯入員工佣金會取消以上的佣金設定, 繼續嗎?");
        auto picker = onNextModal<TEmployeeListForm>(
            [](TEmployeeListForm* picking) { ui::pressShortcut(picking, QKeySequence(Qt::Key_Escape)); });
        dialog->importButtonClick();
        EXPECT_TRUE(picker->done);
        EXPECT_EQ(dialog->commissionGrid()->rowCount(), 1);
        cancel(dialog);
    });
    list.grid->selectRow(1);
    list.updateAction->trigger();
    EXPECT_TRUE(cancelled->done);
    EXPECT_EQ(committedCommissions(), before) << "Cancel keeps the stored rows";

    // A number taken by another employee, then a saved change with the grid emptied the same way.
    std::shared_ptr<ModalHandle> again;
    // Number 2 belongs to Bob, so this save is refused and the dialog opens again. The telephone
    // number is typed only in this first opening, and finding 999 in the grid at the end shows
    // that it was carried over.
    auto saved = onEmployeeDialog([&](TEmployeeForm* dialog) {
        dialog->id()->setText("2");
        dialog->telephone()->setText("999");
        dialogs.info("編號已存在");
        save(dialog);
        again = onEmployeeDialog([this](TEmployeeForm* shownAgain) {
            shownAgain->id()->setText("A1");
            dialogs.confirm(true, "匯入員工佣金會取消以上的佣金設定, 繼續嗎?");
            auto picker = onNextModal<TEmployeeListForm>(
                [](TEmployeeListForm* picking) { ui::pressShortcut(picking, QKeySequence(Qt::Key_Escape)); });
            shownAgain->importButtonClick();
            save(shownAgain);
        });
    });
    // A double click on a row opens the same dialog as the update action.
    ui::doubleClickCell(*list.grid, 1, 1);
    ASSERT_TRUE(saved->done);
    ASSERT_TRUE(again && again->done);
    EXPECT_EQ(
        ui::gridRow(*list.grid, 1), (QStringList { QString::number(amy.getOid()), "A1", "Amy", "999" }));
    EXPECT_TRUE(committedCommissions().empty()) << "OK removes the rows the grid no longer lists";
    dbCursor<Employee> stored;
    ASSERT_NE(stored.at(amy), nullptr);
    EXPECT_STREQ(stored->id, "A1");

    // Keeping its own number is no clash.
    auto unchanged = onEmployeeDialog(
        [](TEmployeeForm* dialog) { ui::pressShortcut(dialog, QKeySequence(Qt::Key_F4)); });
    list.updateAction->trigger();
    EXPECT_TRUE(unchanged->done);
}

// Employee 1 is named only as the second employee of a product sale, which is enough to block the
// deletion. Employee 2 is named only by an appointment, which does not block it: the appointment
// stays and loses its employee.
TEST_F(EmployeeList, DeleteRefusesAnEmployeeOfASaleAndTakesOnlyAnAppointmentsEmployee)
{
    const auto seller = addEmployee({ .id = "1" });
    const auto booked = addEmployee({ .id = "2" });
    const auto face = addCategory("面部");
    addCommission(seller, face, 0.1);
    addCommission(booked, face, 0.2);
    ProductSale sale;
    sale.employee2 = seller;
    insert(sale);
    Appointment appointment;
    appointment.employee = booked;
    insert(appointment);
    mainDatabase.commit();
    TEmployeeListForm list;
    ui::showWindow(&list);

    list.grid->selectRow(1);
    // Both boxes appear for employee 1: the question, answered with yes, and then the refusal.
    dialogs.confirm(true, "刪除員工編號 '1' 嗎?");
    dialogs.info("員工有貨品銷售記錄, 不能刪除.");
    list.deleteAction->trigger();

    list.grid->selectRow(2);
    dialogs.confirm(false, "刪除員工編號 '2' 嗎?");
    list.deleteAction->trigger();
    // Two remaining employees cover both attempts so far, the refused one and the one answered
    // with no.
    EXPECT_EQ(countOf<Employee>(), 2);

    // Row 2 is still selected, so the same employee is asked about again, this time with yes. Its
    // commission must go with it, while the one of employee 1 stays.
    dialogs.confirm(true, "刪除員工編號 '2' 嗎?");
    list.deleteAction->trigger();
    EXPECT_EQ(listedNumbers(*list.grid), QStringList { "1" });
    EXPECT_EQ(
        committedCommissions(), (std::vector<StoredCommission> { { seller.getOid(), face.getOid(), 0.1 } }));
    EXPECT_TRUE(allRecords<Appointment>().at(0).employee.isNull());
}

// With its action panel hidden the window serves as a picker: it lists only employees of the
// wanted role, and neither its actions nor their function keys may do anything. Esc closes it with
// mrCancel.
TEST_F(EmployeeList, PickerLeavesItsActionsInertAndEscStoresNoWidths)
{
    addEmployee({ .id = "1", .sale = true });
    addEmployee({ .id = "2" });
    addEmployee({ .id = "3", .sale = true });
    TEmployeeListForm list;
    list.roleFilter = RoleFilter::sale;
    list.actionPanel->hide();
    auto shown = onNextModal<TEmployeeListForm>([](TEmployeeListForm* picker) {
        // Has to live until the end of the callback, so that it also covers the wait after the
        // actions and keys.
        NoOtherModal nothingOpens(picker);
        EXPECT_EQ(listedNumbers(*picker->grid), (QStringList { "1", "3" }));
        for (QAction* action : { picker->insertAction, picker->updateAction, picker->deleteAction,
                 picker->exportAction, picker->printAction })
            action->trigger();
        for (Qt::Key key : { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F11 })
            ui::pressShortcut(picker, QKeySequence(key));
        // Lets the event loop run for 50 ms, so a window opened by a delayed event would still
        // appear while the guard is watching.
        QTest::qWait(50);
        // Gives the picker a changed width that it could store. Without this, finding no stored
        // widths would prove little.
        picker->grid->setColWidth(2, 123);
        ui::pressShortcut(picker, QKeySequence(Qt::Key_Escape));
    });
    EXPECT_EQ(list.exec(), mrCancel);
    EXPECT_TRUE(shown->done);
    EXPECT_EQ(countOf<Employee>(), 3);
    // Discards anything not yet committed, so the check that follows sees only widths that were
    // really stored.
    mainDatabase.rollback();
    EXPECT_TRUE(storedColumnWidths(TEmployeeListForm::widthType).empty());
}

// A single click on an employee picks it and closes the window, and closing with Esc gives a null
// reference.
TEST_F(EmployeeList, PickEmployeeGivesTheClickedEmployeeOrNone)
{
    addEmployee({ .id = "1", .saleProduct = true });
    const auto second = addEmployee({ .id = "2", .saleProduct = true });
    auto clicked = onNextModal<TEmployeeListForm>(
        [](TEmployeeListForm* picker) { ui::clickCell(*picker->grid, 2, 2); });
    EXPECT_EQ(pickEmployee(nullptr, RoleFilter::saleProduct), second);
    EXPECT_TRUE(clicked->done);

    auto nobody = onNextModal<TEmployeeListForm>([](TEmployeeListForm* picker) {
        EXPECT_EQ(picker->grid->rowCount(), 1) << "no employee may serve single sales";
        // Row 0 holds the titles and is the only row here. Clicking it must neither pick anything
        // nor close the window.
        ui::clickCell(*picker->grid, 1, 0);
        EXPECT_TRUE(picker->isVisible());
        ui::pressShortcut(picker, QKeySequence(Qt::Key_Escape));
    });
    EXPECT_TRUE(pickEmployee(nullptr, RoleFilter::sale).isNull());
    EXPECT_TRUE(nobody->done);
}

} // namespace
