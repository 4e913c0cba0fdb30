#include "StaffDatabase.h"

#include "controls/ALEdit.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "platform/StringGrid.h"
#include "staff/TEmployeeForm.h"
#include "staff/TEmployeeListForm.h"
#include "support/HostileNumbers.h"
#include "ui/TListForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

using EmployeeForm = StaffDatabase;

QList<bool> ticked(const QListWidget& list)
{
    QList<bool> items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->checkState() == Qt::Checked);
    return items;
}

QList<QCheckBox*> roleFlags(const TEmployeeForm& form)
{
    return { form.buyPackage(), form.usePackage(), form.sale(), form.saleProduct(), form.appointment() };
}

// The category and rate columns of the commission grid.
QList<QStringList> listedRates(const StringGrid& grid)
{
    QList<QStringList> rows;
    for (int row = 1; row < grid.rowCount(); ++row)
        rows.append({ grid.cells(1, row), grid.cells(2, row) });
    return rows;
}

// Picks the rows of the pick list that show these names (Ctrl for every further one), then "選擇".
std::shared_ptr<ModalHandle> pickCategories(const QStringList& names)
{
    return onNextModal<TListForm>([names](TListForm* list) {
        StringGrid& grid = *list->grid();
        bool first = true;
        for (int row = 1; row < grid.rowCount(); ++row) {
            if (!names.contains(grid.cells(1, row)))
                continue;
            ui::clickCell(grid, 1, row, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        list->selectButtonClick();
    });
}

TEST_F(EmployeeForm, ANewEmployeeStartsWithEveryRightAndRole)
{
    TEmployeeForm form;
    EXPECT_EQ(form.windowTitle(), "員工表格");
    QStringList captions;
    for (int i = 0; i < form.permission()->count(); ++i)
        captions.append(form.permission()->item(i)->text());
    EXPECT_EQ(captions,
        (QStringList { "會員", "服務", "員工", "貨品", "套票贈送", "購買套票", "使用套票", "單次消費",
            "銷售貨品", "享用優惠", "美容貨品", "優惠", "付款方式", "報表", "資料庫備份", "供應商",
            "採購管理", "列印設定", "系統設定" }));
    EXPECT_EQ(ticked(*form.permission()), QList<bool>(19, true));
    for (QCheckBox* flag : roleFlags(form))
        EXPECT_TRUE(flag->isChecked()) << flag->text().toStdString();
    EXPECT_EQ(form.commission()->text(), "0");
    EXPECT_EQ(form.packageCommission()->text(), "0");
    EXPECT_EQ(form.commissionGrid()->rowCount(), 1);

    form.id()->setText("1");
    Employee employee;
    form.readEmployee(employee);
    EXPECT_EQ(employee.permission, allPermissions);
    EXPECT_TRUE(employee.buyPackage && employee.usePackage && employee.sale && employee.saleProduct
        && employee.appointment);
    EXPECT_STREQ(employee.password, "") << "no password typed";
}

TEST_F(EmployeeForm, SaveChecksTheNumberAndBothSalesRates)
{
    const QString wrongRate = "銷售套票佣金設定錯誤.";
    struct Case {
        const char* id;
        const char* commission;
        const char* packageCommission;
        QString message; // "" and saved
        bool saved;
    };
    const Case cases[] = {
        { "1", "0", "0", "", true },
        { "1", "1", "1", "", true },
        { "1", "0.45", " 0.3 ", "", true },
        { "", "0", "0", "請輸入員工編號.", false },
        { " ", "0", "0", "", true },
        { "1", "1.0001", "0", wrongRate, false },
        { "1", "0", "1.0001", wrongRate, false },
        { "1", "-0.01", "0", wrongRate, false },
        { "1", "abc", "0", wrongRate, false },
        { "1", "0", "", wrongRate, false },
        { "1", "2", "x", wrongRate, false },
    };
    for (const Case& c : cases) {
        TEmployeeForm form;
        form.id()->setText(c.id);
        form.commission()->setText(c.commission);
        form.packageCommission()->setText(c.packageCommission);
        if (!c.message.isEmpty())
            dialogs.info(c.message);
        form.saveActionExecute();
        EXPECT_EQ(form.result() == mrOk, c.saved)
            << c.id << " " << c.commission << " " << c.packageCommission;
    }
    EXPECT_EQ(dialogs.said().size(), 7);
}

TEST_F(EmployeeForm, SalesRatesArePlainSharesFromZeroToOne)
{
    std::unique_ptr<TEmployeeForm> form;
    for (const char* box : { "commission", "packageCommission" })
        expectHostileTextsRefused(dialogs, { box, "銷售套票佣金設定錯誤.", true },
            { .window =
                    [&] {
                        form = std::make_unique<TEmployeeForm>();
                        form->id()->setText("1");
                        return form.get();
                    },
                .save = [&] { form->saveActionExecute(); },
                .nothingDone = [&] { EXPECT_NE(form->result(), mrOk) << "the list stores nothing"; } });
}

TEST_F(EmployeeForm, AServiceRateIsAPlainNumberUpToTheHighestAmount)
{
    addCategory("面部");
    TEmployeeForm form;
    QStringList typedRates = hostileNumberTexts;
    typedRates.removeAll("");
    for (const QString& typed : typedRates) {
        SCOPED_TRACE(typed.toStdString());
        auto picked = pickCategories({ "面部" });
        dialogs.text(typed);
        dialogs.info(typed == "-1" ? "佣金不能負數." : "數值錯誤.");
        form.addCommissionClick();
        EXPECT_TRUE(picked->done);
        EXPECT_EQ(form.commissionGrid()->rowCount(), 1) << "nothing added";
    }
    auto picked = pickCategories({ "面部" });
    dialogs.text("50.0");
    form.addCommissionClick();
    EXPECT_EQ(listedRates(*form.commissionGrid()), (QList<QStringList> { { "面部", "50" } }));

    form.commissionGrid()->selectRow(1);
    for (const char* typed : { "1e1", "12,5", "1e307" }) {
        dialogs.text(typed);
        dialogs.info("數值錯誤.");
        form.editCommissionClick();
    }
    EXPECT_EQ(listedRates(*form.commissionGrid()), (QList<QStringList> { { "面部", "50" } })) << "unchanged";
    ASSERT_EQ(form.commissionRows().size(), 1u);
    EXPECT_DOUBLE_EQ(form.commissionRows()[0].price, 50);
}

// Rates are shown with at most four decimals and never an exponent; a stored rate finer than that
// opens and saves unchanged.
TEST_F(EmployeeForm, AStoredRateFinerThanItsBoxOpensAndSavesUnchanged)
{
    const dbReference<ServiceCategory> face = addCategory("面部");
    const dbReference<Employee> stored
        = addEmployee({ .id = "E1", .commission = 0.00005, .packageCommission = 0.125 });
    addCommission(stored, face, 0.00005);
    TEmployeeForm form;
    form.employeeRef = stored;
    form.showEmployee(*dbCursor<Employee>().at(stored));
    EXPECT_EQ(form.commission()->text(), "0.0001");
    EXPECT_EQ(form.packageCommission()->text(), "0.125");
    EXPECT_EQ(form.commissionGrid()->cells(2, 1), "0.0001");
    form.commissionGrid()->selectRow(1);
    dialogs.text("0.0001");
    form.editCommissionClick();
    ASSERT_EQ(form.commissionRows().size(), 1u);
    EXPECT_EQ(form.commissionRows()[0].price, 0.00005) << "the rate taken back as shown";
    form.saveActionExecute();
    EXPECT_EQ(form.result(), mrOk);
    Employee read;
    form.readEmployee(read);
    EXPECT_EQ(read.commission, 0.00005);
    EXPECT_EQ(read.packageCommission, 0.125);

    form.commission()->setText("0.00005");
    dialogs.info("銷售套票佣金設定錯誤.");
    form.saveActionExecute();
    dialogs.text("0.00005");
    dialogs.info("數值錯誤.");
    form.editCommissionClick();
}

TEST_F(EmployeeForm, RightsShowTheNineteenBitsAndSaveOnlyThem)
{
    struct Case {
        int4 stored;
        QList<int> unticked; // then unticked before saving
        int4 saved;
    };
    const Case cases[] = {
        { int4(0xFFFFFFFF), {}, allPermissions },
        { 0x5, {}, 0x5 },
        { 0xFFFF, { 0, 15 }, 0x7FFE },
        { 0, {}, 0 },
    };
    for (const Case& c : cases) {
        Employee stored;
        stored.id = "1";
        stored.permission = c.stored;
        TEmployeeForm form;
        form.showEmployee(stored);
        for (int i = 0; i < permissionCount; ++i)
            EXPECT_EQ(ticked(*form.permission())[i], (c.stored & (1 << i)) != 0) << c.stored << " item " << i;
        for (int i : c.unticked)
            form.permission()->item(i)->setCheckState(Qt::Unchecked);
        Employee saved;
        form.readEmployee(saved);
        EXPECT_EQ(saved.permission, c.saved) << c.stored;
    }
}

TEST_F(EmployeeForm, ThePasswordBoxNeverShowsTheStoredDigest)
{
    const std::string digest = passwordDigest("old");
    struct Case {
        const char* what;
        std::string stored; // digest
        std::function<void(TALEdit*)> edit;
        std::function<void(const char*)> check;
    };
    const Case cases[] = {
        { "unchanged", digest, [](TALEdit*) {}, [&](const char* saved) { EXPECT_EQ(saved, digest); } },
        { "a new password", digest, [](TALEdit* box) { ui::typeText(box, "new"); },
            [](const char* saved) {
                EXPECT_TRUE(passwordMatches(saved, "new"));
                EXPECT_FALSE(passwordMatches(saved, "old"));
            } },
        { "emptied", digest,
            [](TALEdit* box) {
                box->setFocus();
                ui::pressKey(box, Qt::Key_A, Qt::ControlModifier);
                ui::pressKey(box, Qt::Key_Backspace);
            },
            [](const char* saved) { EXPECT_STREQ(saved, ""); } },
        { "none stored, none typed", "", [](TALEdit*) {},
            [](const char* saved) { EXPECT_STREQ(saved, ""); } },
        { "none stored, one typed", "", [](TALEdit* box) { ui::typeText(box, "pw"); },
            [](const char* saved) { EXPECT_TRUE(passwordMatches(saved, "pw")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Employee stored;
        stored.id = "1";
        stored.password = c.stored.c_str();
        TEmployeeForm form;
        form.showEmployee(stored);
        ui::showWindow(&form);
        EXPECT_EQ(form.password()->text().isEmpty(), c.stored.empty()) << "shows whether one is stored";
        EXPECT_FALSE(form.password()->text().contains("$argon2"));
        EXPECT_EQ(form.password()->echoMode(), QLineEdit::Password);
        c.edit(form.password());
        Employee saved;
        form.readEmployee(saved);
        c.check(saved.password);
    }
}

TEST_F(EmployeeForm, ServiceRatesAreAddedChangedAndRemovedInTheDialog)
{
    addCategory("面部");
    addCategory("身體");
    addCategory("美甲");
    TEmployeeForm form;
    ui::showWindow(&form);

    auto picked = pickCategories({ "面部", "美甲" });
    dialogs.text("0.45", "請輸入服務佣金比例: ");
    form.addCommissionClick();
    EXPECT_TRUE(picked->done);
    EXPECT_EQ(
        listedRates(*form.commissionGrid()), (QList<QStringList> { { "面部", "0.45" }, { "美甲", "0.45" } }));

    picked = pickCategories({ "身體", "美甲", "面部" });
    dialogs.info("類別 '面部' 的佣金設定已存在.");
    form.addCommissionClick();
    EXPECT_EQ(form.commissionGrid()->rowCount(), 3) << "none of them added";

    picked = pickCategories({ "身體" });
    dialogs.text("-1");
    dialogs.info("佣金不能負數.");
    form.addCommissionClick();
    picked = pickCategories({ "身體" });
    dialogs.text("abc");
    dialogs.info("數值錯誤.");
    QTest::mouseClick(form.findChild<TXiButton*>("addCommission"), Qt::LeftButton);
    picked = pickCategories({ "身體" });
    dialogs.text("0");
    form.addCommissionClick();
    EXPECT_EQ(listedRates(*form.commissionGrid()),
        (QList<QStringList> { { "面部", "0.45" }, { "美甲", "0.45" }, { "身體", "0" } }));

    form.commissionGrid()->selectRow(2);
    dialogs.text("12.5", "請輸入服務佣金比例: ");
    ui::doubleClickCell(*form.commissionGrid(), 1, 2);
    dialogs.text("-3");
    dialogs.info("佣金不能負數.");
    form.editCommissionClick();
    dialogs.text("x");
    dialogs.info("數值錯誤.");
    QTest::mouseClick(form.findChild<TXiButton*>("editCommission"), Qt::LeftButton);
    EXPECT_EQ(form.commissionGrid()->cells(2, 2), "12.5");

    dialogs.confirm(false, "刪除服務類別 '美甲' 的佣金設定嗎?");
    form.deleteCommissionClick();
    dialogs.confirm(true, "刪除服務類別 '美甲' 的佣金設定嗎?");
    form.deleteCommissionClick();
    EXPECT_EQ(
        listedRates(*form.commissionGrid()), (QList<QStringList> { { "面部", "0.45" }, { "身體", "0" } }));
    EXPECT_TRUE(committedCommissions().empty()) << "the dialog writes nothing";
}

TEST_F(EmployeeForm, WithoutCategoriesAddingDoesNothing)
{
    TEmployeeForm form;
    NoOtherModal nothingOpens;
    form.addCommissionClick();
    EXPECT_EQ(form.commissionGrid()->rowCount(), 1);
}

TEST_F(EmployeeForm, ImportWithAnEmptyGridAsksNothingAndOffersEveryEmployee)
{
    const auto face = addCategory("面部");
    const auto body = addCategory("身體");
    addEmployee({ .id = "1", .sale = true });
    const auto other = addEmployee({ .id = "2" });
    addCommission(other, face, 0.3);
    addCommission(other, body, 20);

    TEmployeeForm form;
    auto picker = onNextModal<TEmployeeListForm>([](TEmployeeListForm* list) {
        EXPECT_TRUE(list->isPicker());
        EXPECT_EQ(list->grid->rowCount(), 3) << "whatever the role flags";
        ui::clickCell(*list->grid, 1, 2);
    });
    form.importButtonClick();
    EXPECT_TRUE(picker->done);
    EXPECT_EQ(
        listedRates(*form.commissionGrid()), (QList<QStringList> { { "面部", "0.3" }, { "身體", "20" } }));
    EXPECT_TRUE(dialogs.said().isEmpty());
}

} // namespace
