#include "ui/DatedListFilter.h"

#include "controls/ALEdit.h"
#include "controls/DatePicker.h"
#include "data/Dates.h"
#include "ui/ActionGuard.h"

#include <QAbstractButton>

void DatedListFilter::setUp(
    QWidget* list, QAbstractButton* search, const std::function<void()>& refresh) const
{
    const QDate today = toDateTime(dbDateTime::current()).date();
    fromDate->setDateTime(QDateTime(today, QTime(0, 0)));
    dbDateTime dayEnd = toDbDateTime(QDateTime(today, QTime(0, 0)));
    setTimeOfDay(dayEnd, QStringLiteral("23:59"));
    toDate->setDateTime(toDateTime(dayEnd));
    member->SetCharCase(ecUpperCase);
    QObject::connect(search, &QAbstractButton::clicked, list, guarded(list, refresh));
    guardedOnEnter(list, member, refresh);
}

dbQuery DatedListFilter::condition(const char* numberOrder) const
{
    dbQuery query;
    const std::string number = member->text().toStdString();
    if (number.empty()) {
        query = "transDate>=", toDbDateTime(fromDate->dateTime()),
        "and transDate<=", toDbDateTime(toDate->dateTime()), "order by transDate desc, _oid desc";
    } else {
        dbQuery numberHolds;
        numberHolds.contains("id", number);
        query.through("member", "Member", numberHolds).append("order by").append(numberOrder);
    }
    return query;
}
