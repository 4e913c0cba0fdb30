#include "reports/MemberReports.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "data/Numbers.h"
#include "data/TypedNumbers.h"

namespace {

QString text(const dbRow& row, int column)
{
    return QString::fromStdString(row.text(column));
}

} // namespace

std::optional<int64_t> typedBirthMonth(const QString& typed)
{
    return typedInteger(typed, 0, 12);
}

std::optional<int64_t> typedBirthYear(const QString& typed)
{
    return typedInteger(typed, 0, 2200);
}

dbDateTime validityCutOff(dbDateTime toDate)
{
    const QDate day = toDateTime(toDate).date();
    QDate yearBefore(day.year() - 1, day.month(), day.day());
    if (!yearBefore.isValid())
        yearBefore = QDate(day.year() - 1, 3, 1);
    return toDbDateTime(QDateTime(yearBefore, QTime(0, 0)));
}

QString memberFilterDescription(const MemberFilter& filter, const QString& toDateText)
{
    QString description;
    auto part = [&description](const QString& words) {
        description += (description.isEmpty() ? QString() : QStringLiteral("   ")) + words;
    };
    if (!filter.month.trimmed().isEmpty())
        description += QStringLiteral("出生月份 ") + filter.month;
    if (!filter.year.trimmed().isEmpty())
        part(QStringLiteral("出生年份 ") + filter.year);
    if (filter.vipOnly)
        part(QStringLiteral("VIP 會員"));
    if (filter.sex >= 0)
        part(QStringLiteral("性別: ") + filter.sexText);
    if (filter.validOnly)
        description += QStringLiteral(" 有效: ") + toDateText;
    return description;
}

QList<QStringList> memberReport(const MemberFilter& filter, dbDateTime toDate)
{
    dbQuery query;
    query
        = "SELECT m.id, m.english, m.chinese, m.address1, m.address2, m.address3, m.birthYear, m.birthMonth, "
          "m.birthDay, m.mark - coalesce(used.points, 0), m.applyDate FROM Member m LEFT JOIN "
          "(SELECT u.member, total(d.markUse) AS points FROM DiscountUse u JOIN Discount d ON "
          "d._oid=u.discount "
          "GROUP BY u.member) used ON used.member=m._oid WHERE 1";
    if (filter.validOnly)
        query.append("AND m.renewDate>").bind(validityCutOff(toDate).stamp);
    if (!filter.month.trimmed().isEmpty())
        query.append("AND m.birthMonth=").bind(typedBirthMonth(filter.month).value_or(-1));
    if (!filter.year.trimmed().isEmpty())
        query.append("AND m.birthYear=").bind(typedBirthYear(filter.year).value_or(-1));
    if (filter.vipOnly)
        query.append("AND m.vip=1");
    if (filter.sex >= 0)
        query.append("AND m.sex=").bind(int64_t(filter.sex));
    if (filter.joinedInRange) {
        query.append("AND m.applyDate>=").bind(filter.joinedFrom.stamp);
        query.append("AND m.applyDate<=").bind(filter.joinedTo.stamp);
    }
    query.append(filter.validOnly ? "ORDER BY m.id" : "ORDER BY m._oid");
    QList<QStringList> rows;
    for (const dbRow& row : mainDatabase.selectRows(query))
        rows.append(QStringList { text(row, 0), text(row, 1), text(row, 2), text(row, 3), text(row, 4),
            text(row, 5), QString::number(row.integer(6)), QString::number(row.integer(7)),
            QString::number(row.integer(8)), formatDecimals(row.real(9), 0),
            ymdText(dbDateTime(row.integer(10))) });
    return rows;
}

int64_t refreshMemberPackageSummary()
{
    const dbDateTime noExpiry = makeDbDateTime(2001, 1, 1);
    dbQuery update;
    update = "UPDATE Member SET pbExpireDate=summary.expiry, priceLeft=summary.amount FROM "
             "(SELECT m._oid AS member, max(",
    noExpiry, ", coalesce(max(b.expireDate),", noExpiry,
    ")) AS expiry, total(b.priceLeft) AS amount FROM Member m LEFT JOIN PackageBuy b ON b.member=m._oid "
    "GROUP BY m._oid) AS summary WHERE Member._oid=summary.member AND "
    "(Member.pbExpireDate<>summary.expiry OR Member.priceLeft<>summary.amount)";
    return mainDatabase.executeWrite(update);
}

QList<QStringList> absenceReport(dbDateTime from, dbDateTime to, dbDateTime today)
{
    const int64_t dayStart = toDbDateTime(QDateTime(toDateTime(today).date(), QTime(0, 0))).stamp;
    dbQuery query;
    query = "SELECT id, english, chinese, address1, address2, address3, mobile || ' ' || homeTel, birthYear, "
            "birthMonth, birthDay, mark, visitDate, pbExpireDate, priceLeft FROM Member WHERE visitDate<",
    from, "OR visitDate>", to, "ORDER BY visitDate";
    QList<QStringList> rows;
    for (const dbRow& row : mainDatabase.selectRows(query)) {
        const int64_t visit = row.integer(11);
        const QString days = visit == -1 ? QString() : QString::number((dayStart - visit) / 86400 + 1);
        rows.append(QStringList { text(row, 0), text(row, 1), text(row, 2), text(row, 3), text(row, 4),
            text(row, 5), text(row, 6), QString::number(row.integer(7)), QString::number(row.integer(8)),
            QString::number(row.integer(9)), formatDecimals(row.real(10), 0), ymdText(dbDateTime(visit)),
            days, ymdText(dbDateTime(row.integer(12))), formatDecimals(row.real(13)) });
    }
    return rows;
}
