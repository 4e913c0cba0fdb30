#include "staff/TEmployeeForm.h"

#include "controls/ModalResult.h"
#include "data/PasswordDigest.h"
#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"
#include "staff/EmployeeRights.h"
#include "staff/Employees.h"
#include "staff/TEmployeeListForm.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/FigureBoxes.h"
#include "ui/HelpPages.h"
#include "ui/TListForm.h"
#include "ui_TEmployeeForm.h"

#include <QListWidget>
#include <algorithm>

namespace {

// What the password box shows while an employee's stored password is left as it is.
const QString storedPasswordMark = QStringLiteral("********");
const QString ratePrompt = QStringLiteral("請輸入服務佣金比例: ");

// A sales commission rate is a share of the amount, from 0 to 1.
constexpr double salesRateHighest = 1;

// A service rate: below 1 a share of the amount, from 1 a fixed amount per service.
std::optional<double> typedServiceRate(const QString& text)
{
    return typedRate(text, amountHighest);
}

} // namespace

TEmployeeForm::TEmployeeForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TEmployeeForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->saveButton->setAction(ui->saveAction);
    ui->cancelButton->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TEmployeeForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TEmployeeForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, &TEmployeeForm::helpActionExecute);
    connect(
        ui->addCommission, &QAbstractButton::clicked, this, guarded(this, [this] { addCommissionClick(); }));
    connect(ui->editCommission, &QAbstractButton::clicked, this,
        guarded(this, [this] { editCommissionClick(); }));
    connect(ui->deleteCommission, &QAbstractButton::clicked, this,
        guarded(this, [this] { deleteCommissionClick(); }));
    connect(
        ui->importButton, &QAbstractButton::clicked, this, guarded(this, [this] { importButtonClick(); }));
    connect(ui->commissionGrid, &StringGrid::cellDoubleClicked, this,
        guarded(this, [this] { editCommissionClick(); }));

    ui->password->SetPasswordChar(QLatin1Char('*'));
    connect(ui->password, &QLineEdit::textEdited, this, [this] { passwordEdited = true; });

    for (const PermissionRight& right : permissionRights) {
        auto* item = new QListWidgetItem(QString::fromUtf8(right.caption), ui->permission);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    for (QCheckBox* flag : { ui->buyPackage, ui->usePackage, ui->sale, ui->saleProduct, ui->appointment })
        flag->setChecked(true);

    StringGrid* grid = ui->commissionGrid;
    grid->setColCount(3);
    grid->setRowHeight(21);
    const std::pair<const char*, int> columns[]
        = { { "ID", 1 }, { "服務類別", 250 }, { "服務佣金比率", 150 } };
    for (int col = 0; col < 3; ++col) {
        grid->setCell(col, 0, QString::fromUtf8(columns[col].first));
        grid->setColWidth(col, columns[col].second);
    }
    ui->id->setFocus();
}

TEmployeeForm::~TEmployeeForm() = default;

TALEdit* TEmployeeForm::id() const
{
    return ui->id;
}
TALEdit* TEmployeeForm::name() const
{
    return ui->name;
}
TALEdit* TEmployeeForm::hkid() const
{
    return ui->hkid;
}
TALEdit* TEmployeeForm::telephone() const
{
    return ui->telephone;
}
QPlainTextEdit* TEmployeeForm::address() const
{
    return ui->address;
}
QPlainTextEdit* TEmployeeForm::remark() const
{
    return ui->remark;
}
TALEdit* TEmployeeForm::password() const
{
    return ui->password;
}
TALEdit* TEmployeeForm::commission() const
{
    return ui->commission;
}
TALEdit* TEmployeeForm::packageCommission() const
{
    return ui->packageCommission;
}
QListWidget* TEmployeeForm::permission() const
{
    return ui->permission;
}
QCheckBox* TEmployeeForm::buyPackage() const
{
    return ui->buyPackage;
}
QCheckBox* TEmployeeForm::usePackage() const
{
    return ui->usePackage;
}
QCheckBox* TEmployeeForm::sale() const
{
    return ui->sale;
}
QCheckBox* TEmployeeForm::saleProduct() const
{
    return ui->saleProduct;
}
QCheckBox* TEmployeeForm::appointment() const
{
    return ui->appointment;
}
StringGrid* TEmployeeForm::commissionGrid() const
{
    return ui->commissionGrid;
}
const std::vector<StagedCommission>& TEmployeeForm::commissionRows() const
{
    return commissions.rows();
}

void TEmployeeForm::showEmployee(const Employee& employee)
{
    ui->id->setText(QString::fromUtf8(employee.id));
    ui->name->setText(QString::fromUtf8(employee.name));
    ui->hkid->setText(QString::fromUtf8(employee.hkid));
    ui->telephone->setText(QString::fromUtf8(employee.telephone));
    ui->address->setPlainText(QString::fromUtf8(employee.address));
    ui->remark->setPlainText(QString::fromUtf8(employee.remark));
    storedDigest = employee.password;
    passwordEdited = false;
    ui->password->setText(storedDigest.empty() ? QString() : storedPasswordMark);
    showRate(ui->commission, employee.commission);
    showRate(ui->packageCommission, employee.packageCommission);
    for (int i = 0; i < permissionCount; ++i)
        ui->permission->item(i)->setCheckState(
            (employee.permission & permissionBits[i]) != 0 ? Qt::Checked : Qt::Unchecked);
    ui->buyPackage->setChecked(employee.buyPackage);
    ui->usePackage->setChecked(employee.usePackage);
    ui->sale->setChecked(employee.sale);
    ui->saleProduct->setChecked(employee.saleProduct);
    ui->appointment->setChecked(employee.appointment);
    commissions.load(employeeRef);
    listCommissions();
}

void TEmployeeForm::readEmployee(Employee& employee)
{
    auto text = [this](const QString& typed) { return texts.add(typed.toUtf8().constData()); };
    employee.id = text(ui->id->text());
    employee.name = text(ui->name->text());
    employee.hkid = text(ui->hkid->text());
    employee.telephone = text(ui->telephone->text());
    employee.address = text(ui->address->toPlainText());
    employee.remark = text(ui->remark->toPlainText());
    employee.commission = rateIn(ui->commission, salesRateHighest).value_or(0);
    employee.packageCommission = rateIn(ui->packageCommission, salesRateHighest).value_or(0);
    if (!passwordEdited)
        employee.password = texts.add(storedDigest.c_str());
    else
        employee.password = texts.add(passwordDigest(ui->password->text().toStdString()).c_str());
    employee.permission = 0;
    for (int i = 0; i < permissionCount; ++i)
        if (ui->permission->item(i)->checkState() == Qt::Checked)
            employee.permission |= permissionBits[i];
    employee.buyPackage = ui->buyPackage->isChecked();
    employee.usePackage = ui->usePackage->isChecked();
    employee.sale = ui->sale->isChecked();
    employee.saleProduct = ui->saleProduct->isChecked();
    employee.appointment = ui->appointment->isChecked();
}

void TEmployeeForm::storeCommissions(dbReference<Employee> employee) const
{
    commissions.store(employee);
}

void TEmployeeForm::saveActionExecute()
{
    if (ui->id->text().isEmpty()) {
        infoBox(QStringLiteral("請輸入員工編號."), this);
        return;
    }
    for (TALEdit* box : { ui->packageCommission, ui->commission }) {
        if (!rateIn(box, salesRateHighest)) {
            infoBox(QStringLiteral("銷售套票佣金設定錯誤."), this);
            box->selectAll();
            box->setFocus();
            return;
        }
    }
    done(mrOk);
}

void TEmployeeForm::cancelActionExecute()
{
    done(mrCancel);
}

void TEmployeeForm::helpActionExecute()
{
    openHelpPage(HelpPage::employee);
}

void TEmployeeForm::listCommissions()
{
    StringGrid* grid = ui->commissionGrid;
    const std::vector<StagedCommission>& rows = commissions.rows();
    grid->clearRows();
    grid->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < int(rows.size()); ++i) {
        const StagedCommission& row = rows[i];
        grid->setCell(0, i + 1, row.stored ? QString::number(row.stored) : QString());
        grid->setCell(1, i + 1, row.categoryName);
        grid->setCell(2, i + 1, rateBoxText(row.price));
    }
}

// Asks for a service rate, starting with `text`; nothing after a cancel or a refusal told to the
// user (a negative rate, or a text that is no plain number up to the highest amount).
std::optional<double> TEmployeeForm::askRate(QString text)
{
    if (!askText(ratePrompt, text, this))
        return std::nullopt;
    const std::optional<double> rate = typedServiceRate(text);
    if (!rate) {
        const bool negative = typedDecimal(text, -amountHighest, 0).has_value();
        infoBox(negative ? QStringLiteral("佣金不能負數.") : QStringLiteral("數值錯誤."), this);
    }
    return rate;
}

void TEmployeeForm::addCommissionClick()
{
    TListForm list(this);
    StringGrid* grid = list.grid();
    grid->setColCount(2);
    grid->setCell(1, 0, QStringLiteral("服務類別"));
    grid->setColWidth(1, 200);
    dbCursor<ServiceCategory> categories;
    const int count = categories.select();
    if (count == 0)
        return;
    grid->setRowCount(count + 1);
    int listed = 1;
    do {
        grid->setCell(0, listed, QString::number(categories.currentOid()));
        grid->setCell(1, listed, QString::fromUtf8(categories->name));
        ++listed;
    } while (categories.gotoNext());
    if (list.exec() != mrOk)
        return;

    QList<int> chosen = grid->selectedRows();
    chosen.removeIf([](int row) { return row < 1; });
    std::sort(chosen.begin(), chosen.end());
    if (chosen.isEmpty())
        return;
    for (int row : chosen) {
        if (commissions.lists(grid->cells(1, row))) {
            infoBox("類別 '" + grid->cells(1, row) + "' 的佣金設定已存在.", this);
            return;
        }
    }
    const std::optional<double> rate = askRate(QString());
    if (!rate)
        return;
    for (int row : chosen)
        commissions.add(
            dbReference<ServiceCategory>(grid->cells(0, row).toLongLong()), grid->cells(1, row), *rate);
    listCommissions();
}

void TEmployeeForm::editCommissionClick()
{
    const int row = ui->commissionGrid->selection().top;
    if (row < 1)
        return;
    const QString shown = ui->commissionGrid->cells(2, row);
    const std::optional<double> rate = askRate(shown);
    // The rate's text taken back unchanged keeps the stored rate, also a finer one than it shows.
    if (!rate || rateBoxText(*rate) == shown)
        return;
    commissions.change(row - 1, *rate);
    ui->commissionGrid->setCell(2, row, rateBoxText(*rate));
}

void TEmployeeForm::deleteCommissionClick()
{
    const int row = ui->commissionGrid->selection().top;
    if (row < 1)
        return;
    if (!confirmBox("刪除服務類別 '" + ui->commissionGrid->cells(1, row) + "' 的佣金設定嗎?", this))
        return;
    commissions.remove(row - 1);
    listCommissions();
}

void TEmployeeForm::importButtonClick()
{
    if (!commissions.rows().empty()) {
        if (!confirmBox(QStringLiteral("匯入員工佣金會取消以上的佣金設定, 繼續嗎?"), this))
            return;
        commissions.clear();
        listCommissions();
    }
    const dbReference<Employee> other = pickEmployee(this, RoleFilter::any);
    if (other.isNull())
        return;
    commissions.importFrom(other);
    listCommissions();
}
