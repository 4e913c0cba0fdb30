#include "members/TMemberForm.h"

#include "controls/DatePicker.h"
#include "controls/EnterKey.h"
#include "controls/ModalResult.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"
#include "members/Members.h"
#include "platform/ShellOpen.h"
#include "ui/ActionGuard.h"
#include "ui/Dialogs.h"
#include "ui/HelpPages.h"
#include "ui/WindowPlacement.h"
#include "ui_TMemberForm.h"

#include <QLineEdit>

namespace {

// A picker shows a record's "no date" as an empty field at its earliest moment, which no stored
// date has.
void setUpDatePicker(TDatePicker* picker)
{
    picker->setSpecialValueText(QStringLiteral(" "));
}

void showDate(TDatePicker* picker, dbDateTime date)
{
    picker->setDateTime(date.isValid() ? toDateTime(date) : picker->minimumDateTime());
}

dbDateTime readDate(const TDatePicker* picker)
{
    return picker->dateTime() == picker->minimumDateTime() ? dbDateTime() : toDbDateTime(picker->dateTime());
}

// Points run both ways (a reversed sale takes its points back), up to the points of the highest
// amount at the highest rate.
constexpr double pointsHighest = amountHighest * percentHighest;

// The whole number typed in a birth-date field; nothing for an empty one. Throws ConversionError.
std::optional<int> typedBirthPart(const TALEdit* field)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<int64_t> number = typedInteger(text, 0, 9999);
    if (!number)
        throw ConversionError(text);
    return int(*number);
}

std::optional<double> typedPoints(const TALEdit* field)
{
    return typedDecimal(field->text(), -pointsHighest, pointsHighest);
}

double readPoints(const TALEdit* field)
{
    const std::optional<double> points = typedPoints(field);
    if (!points)
        throw ConversionError(field->text());
    return *points;
}

QString numberText(int number)
{
    return number == 0 ? QString() : QString::number(number);
}

} // namespace

TMemberForm::TMemberForm(QWidget* owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TMemberForm>())
{
    ui->setupUi(this);
    maximiseOnSmallScreen(this);
    ui->uSave->setAction(ui->saveAction);
    ui->uCancel->setAction(ui->cancelAction);
    ui->helpButton->setAction(ui->helpAction);
    connect(ui->saveAction, &QAction::triggered, this, &TMemberForm::saveActionExecute);
    connect(ui->cancelAction, &QAction::triggered, this, &TMemberForm::cancelActionExecute);
    connect(ui->helpAction, &QAction::triggered, this, guarded(this, [this] { helpActionExecute(); }));
    connect(ui->mailButton, &QAbstractButton::clicked, this, &TMemberForm::mailButtonClick);
    connect(ui->vip, &QAbstractButton::toggled, this, &TMemberForm::vipClick);

    for (TALEdit* upper : { ui->id, ui->english, ui->hkid })
        upper->SetCharCase(ecUpperCase);
    ui->id->setOnKeyPress([this](QChar& key) { idKeyPress(key); });
    ui->birthYear->setOnKeyPress([this](QChar& key) { birthDayKeyPress(key); });
    // Enter moves on from the choices as it does from the text fields.
    enterMovesOn({ ui->sex, ui->applyDate });
    if (QLineEdit* dateText = ui->applyDate->findChild<QLineEdit*>())
        enterMovesOn({ dateText });

    const dbDateTime now = dbDateTime::current();
    for (TDatePicker* picker : { ui->applyDate, ui->upgradeDate, ui->renewDate, ui->visitDate })
        setUpDatePicker(picker);
    ui->sex->setCurrentIndex(1);
    showDate(ui->applyDate, now);
    showDate(ui->visitDate, now);
    showDate(ui->upgradeDate, now);
    showDate(ui->renewDate, firstOfNextMonth(now));
    ui->id->setFocus();
}

TMemberForm::~TMemberForm() = default;

TALEdit* TMemberForm::id() const
{
    return ui->id;
}
TALEdit* TMemberForm::email() const
{
    return ui->email;
}

void TMemberForm::showMember(const Member& member)
{
    ui->id->setText(QString::fromUtf8(member.id));
    ui->chinese->setText(QString::fromUtf8(member.chinese));
    ui->english->setText(QString::fromUtf8(member.english));
    ui->hkid->setText(QString::fromUtf8(member.hkid));
    ui->sex->setCurrentIndex(member.sex == 0 ? 0 : 1);
    ui->birthDay->setText(numberText(member.birthDay));
    ui->birthMonth->setText(numberText(member.birthMonth));
    ui->birthYear->setText(numberText(member.birthYear));
    ui->email->setText(QString::fromUtf8(member.email));
    ui->address1->setText(QString::fromUtf8(member.address1));
    ui->address2->setText(QString::fromUtf8(member.address2));
    ui->address3->setText(QString::fromUtf8(member.address3));
    ui->homeTel->setText(QString::fromUtf8(member.homeTel));
    ui->officeTel->setText(QString::fromUtf8(member.officeTel));
    ui->mobile->setText(QString::fromUtf8(member.mobile));
    showDate(ui->applyDate, member.applyDate);
    ui->company->setText(QString::fromUtf8(member.company));
    ui->remark->setPlainText(QString::fromUtf8(member.remark));
    ui->mark->setText(formatMoney(member.mark));
    ui->halfYearMark->setText(formatMoney(member.halfYearMark));
    ui->vip->setChecked(member.vip);
    showDate(ui->upgradeDate, member.upgradeDate);
    showDate(ui->renewDate, member.renewDate);
    showDate(ui->visitDate, member.visitDate);
    ui->halfYearPanel->setVisible(!member.vip);

    // 1900 was the year of members whose birth year was not known.
    if (member.birthYear == 0 || member.birthYear == 1900)
        ui->age->clear();
    else
        showAge(member.birthYear, member.birthMonth, member.birthDay);
}

void TMemberForm::readMember(Member& member)
{
    const double mark = readPoints(ui->mark);
    const double halfYearMark = readPoints(ui->halfYearMark);
    auto text = [this](const QLineEdit* field) { return texts.add(field->text().toUtf8().constData()); };
    member.id = text(ui->id);
    member.chinese = text(ui->chinese);
    member.english = text(ui->english);
    member.hkid = text(ui->hkid);
    member.email = text(ui->email);
    member.address1 = text(ui->address1);
    member.address2 = text(ui->address2);
    member.address3 = text(ui->address3);
    member.homeTel = text(ui->homeTel);
    member.officeTel = text(ui->officeTel);
    member.mobile = text(ui->mobile);
    member.company = text(ui->company);
    member.remark = texts.add(ui->remark->toPlainText().toUtf8().constData());
    member.sex = int1(ui->sex->currentIndex());
    member.birthDay = int1(typedBirthPart(ui->birthDay).value_or(0));
    member.birthMonth = int1(typedBirthPart(ui->birthMonth).value_or(0));
    member.birthYear = int2(typedBirthPart(ui->birthYear).value_or(0));
    member.applyDate = readDate(ui->applyDate);
    member.upgradeDate = readDate(ui->upgradeDate);
    member.renewDate = readDate(ui->renewDate);
    member.visitDate = readDate(ui->visitDate);
    member.vip = ui->vip->isChecked();
    member.halfYearMark = halfYearMark;
    member.mark = mark;
}

bool TMemberForm::checkDuplicates(const Member* changed)
{
    const QString number = ui->id->text();
    if ((!changed || number != QString::fromUtf8(changed->id)) && memberNumberExists(number)) {
        infoBox(QStringLiteral("會員編號已存在"), this);
        return false;
    }
    const QString address = ui->email->text();
    if (address.isEmpty() || (changed && address == QString::fromUtf8(changed->email))
        || !memberEmailExists(address))
        return true;
    return confirmBox(
        changed ? QStringLiteral("會員電郵已存在, 更改嗎?") : QStringLiteral("會員電郵已存在, 加入嗎?"),
        this);
}

void TMemberForm::saveActionExecute()
{
    bool valid = false;
    try {
        valid = isValidBirthDate(
            typedBirthPart(ui->birthDay), typedBirthPart(ui->birthMonth), typedBirthPart(ui->birthYear));
    } catch (const ConversionError&) {
    }
    if (!valid) {
        infoBox(QStringLiteral("出生日期錯誤."), this);
        return;
    }
    for (TALEdit* points : { ui->mark, ui->halfYearMark }) {
        if (!typedPoints(points)) {
            infoBox(QStringLiteral("數值錯誤."), this);
            points->selectAll();
            points->setFocus();
            return;
        }
    }
    done(mrOk);
}

void TMemberForm::cancelActionExecute()
{
    done(mrCancel);
}

void TMemberForm::helpActionExecute()
{
    openHelpPage(HelpPage::member);
}

void TMemberForm::mailButtonClick()
{
    const QString address = ui->email->text();
    if (address.contains(u'@'))
        openEmailAddress(address);
}

void TMemberForm::vipClick()
{
    ui->halfYearPanel->setVisible(!ui->vip->isChecked());
}

void TMemberForm::idKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    runAction(this, [this] {
        const QString typed = ui->id->text();
        if (typed.size() == 1) {
            const int year = toDateTime(dbDateTime::current()).date().year();
            ui->id->setText(proposeMemberNumber(typed, year));
        }
    });
    focusNextChild();
}

void TMemberForm::birthDayKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    key = QChar();
    if (ui->birthYear->text().trimmed().isEmpty()) {
        ui->age->clear();
        focusNextChild();
        return;
    }
    try {
        const int year = *typedBirthPart(ui->birthYear);
        const int month = typedBirthPart(ui->birthMonth).value_or(1);
        const int day = typedBirthPart(ui->birthDay).value_or(1);
        if (ageAt(year, month, day, dbDateTime::current()))
            showAge(year, month, day);
        else
            infoBox(QStringLiteral("出生日期錯誤."), this);
    } catch (const ConversionError&) {
        infoBox(QStringLiteral("出生日期錯誤."), this);
    }
    focusNextChild();
}

void TMemberForm::showAge(int year, int month, int day)
{
    if (const std::optional<int> age = ageAt(year, month, day, dbDateTime::current())) {
        ui->age->setText(QString::number(*age));
        return;
    }
    infoBox(QStringLiteral("錯誤出生日期."), this);
    ui->age->setText(QStringLiteral("錯誤"));
}
