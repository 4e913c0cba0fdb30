#include "staff/TAppointSettingForm.h"

#include "controls/ALEdit.h"
#include "controls/XiButton.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "data/SingleRow.h"
#include "staff/AppointmentBook.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui_TAppointSettingForm.h"

#include <QGuiApplication>
#include <QScreen>

TAppointSettingForm::TAppointSettingForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TAppointSettingForm>())
{
    ui->setupUi(this);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->helpButton->setAction(ui->helpAction);
    ui->exitButton->setAction(ui->exitAction);
    connect(ui->helpAction, &QAction::triggered, this, &TAppointSettingForm::helpActionExecute);
    connect(ui->exitAction, &QAction::triggered, this, &TAppointSettingForm::exitActionExecute);

    SettingTexts shown { QStringLiteral("09:00"), QStringLiteral("20:00"), QStringLiteral("60") };
    runAction(this, [&shown] {
        dbCursor<Setting> row;
        if (row.select() > 0)
            shown = settingTexts(*row.get());
    });
    ui->fromTime->setText(shown.fromTime);
    ui->toTime->setText(shown.toTime);
    ui->minute->setText(shown.minute);
}

TAppointSettingForm::~TAppointSettingForm() = default;

TALEdit* TAppointSettingForm::fromTime() const
{
    return ui->fromTime;
}
TALEdit* TAppointSettingForm::toTime() const
{
    return ui->toTime;
}
TALEdit* TAppointSettingForm::minute() const
{
    return ui->minute;
}

bool TAppointSettingForm::readSetting(Setting& setting) const
{
    return readSettingTexts({ ui->fromTime->text(), ui->toTime->text(), ui->minute->text() }, setting);
}

bool TAppointSettingForm::saveSetting()
{
    Setting typed;
    SettingText wrong = SettingText::minute;
    if (!readSettingTexts({ ui->fromTime->text(), ui->toTime->text(), ui->minute->text() }, typed, &wrong)) {
        infoBox(QStringLiteral("數值錯誤."), this);
        TALEdit* box = wrong == SettingText::fromTime ? ui->fromTime
            : wrong == SettingText::toTime            ? ui->toTime
                                                      : ui->minute;
        box->selectAll();
        box->setFocus();
        return false;
    }
    // A database error has been shown and rolled back; the window closes all the same.
    runAction(this, [&typed] {
        dbCursor<Setting> row(dbCursorForUpdate);
        Setting* stored = selectSingleRow(row, typed);
        *stored = typed;
        row.update();
        mainDatabase.commit();
    });
    return true;
}

void TAppointSettingForm::done(int result)
{
    if (saveSetting())
        QDialog::done(result);
}

void TAppointSettingForm::helpActionExecute()
{
    openHelpPage(HelpPage::appointment);
}

void TAppointSettingForm::exitActionExecute()
{
    reject();
}
