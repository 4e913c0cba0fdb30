#include "staff/TAppointMainForm.h"

#include "controls/DatePicker.h"
#include "controls/ModalResult.h"
#include "controls/XiButton.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/dbCursor.h"
#include "staff/AppointmentGrid.h"
#include "staff/TAppointEmployeeForm.h"
#include "staff/TAppointSettingForm.h"
#include "staff/TAppointmentListForm.h"
#include "ui/ActionGuard.h"
#include "ui_TAppointMainForm.h"

#include <QLocale>
#include <QSignalBlocker>

TAppointMainForm::TAppointMainForm(QWidget* owner)
    : TAppointBaseForm(owner)
    , ui(std::make_unique<Ui::TAppointMainForm>())
{
    ui->setupUi(this);
    setUpBook(*ui);
    const std::pair<TXiButton*, QAction*> buttons[] = {
        { ui->searchActionButton, ui->searchAction },
        { ui->employeeButton, ui->employeeAction },
        { ui->settingButton, ui->settingAction },
    };
    for (auto [button, bound] : buttons)
        button->setAction(bound);
    const std::pair<QAction*, void (TAppointMainForm::*)()> handlers[] = {
        { ui->searchAction, &TAppointMainForm::searchActionExecute },
        { ui->employeeAction, &TAppointMainForm::employeeActionExecute },
        { ui->settingAction, &TAppointMainForm::settingActionExecute },
    };
    for (auto [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guarded(this, [this, handler] { (this->*handler)(); }));
    connect(ui->showAllButton, &QAbstractButton::clicked, this, &TAppointMainForm::showAllButtonClick);
    ui->grid->setColumnsResizable(true);
    runAction(this, [this] {
        bookSetting();
        refresh();
    });
}

TAppointMainForm::~TAppointMainForm() = default;

TXiButton* TAppointMainForm::showAllButton() const
{
    return ui->showAllButton;
}

void TAppointMainForm::buildGrid()
{
    const std::map<int, int> widths = storedBookWidths();
    QList<BookColumn> columns;
    for (const BookEmployee& employee : bookEmployees()) {
        BookColumn& column = columns.emplace_back();
        column.titles = QStringList { employee.name };
        column.employee = employee.ref;
        if (const auto stored = widths.find(int(columns.size())); stored != widths.end())
            column.width = stored->second;
    }
    showBook({ .cornerTitles = { QStringLiteral("時間\\員工") },
        .columns = columns,
        .printHeading = "日期: " + QLocale::system().toString(bookDate(), QLocale::ShortFormat) });
}

void TAppointMainForm::searchActionExecute()
{
    TAppointmentListForm list(this);
    if (list.exec() != mrOk)
        return;
    const dbReference<Appointment> chosen(list.chosenId());
    dbCursor<Appointment> appointment;
    if (!appointment.at(chosen))
        return;
    {
        const QSignalBlocker quiet(ui->transDate);
        ui->transDate->setDate(BookSlots(bookSetting()).bookDayOf(appointment->transDate));
    }
    buildGrid();
    int slot = 0, column = 0;
    if (ui->grid->findAppointment(chosen.getOid(), slot, column))
        ui->grid->selectCell(slot, column);
}

void TAppointMainForm::employeeActionExecute()
{
    {
        TAppointEmployeeForm week(this);
        week.exec();
    }
    refresh();
}

void TAppointMainForm::settingActionExecute()
{
    {
        TAppointSettingForm setting(this);
        setting.exec();
    }
    buildGrid();
}

void TAppointMainForm::showAllButtonClick()
{
    for (int column = 0; column < ui->grid->columnCount(); ++column)
        ui->grid->setWidthOf(column, 70);
}

void TAppointMainForm::done(int result)
{
    runAction(this, [this] {
        QList<int> widths;
        for (int column = 0; column < ui->grid->columnCount(); ++column)
            widths << ui->grid->widthOf(column);
        storeBookWidths(widths);
        mainDatabase.commit();
    });
    QDialog::done(result);
}
