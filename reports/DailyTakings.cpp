#include "reports/DailyTakings.h"

#include "data/Dates.h"
#include "data/KesraDatabase.h"
#include "reports/LocalDays.h"

#include <QDate>
#include <QHash>

DailyTakings dailyTakings(dbDateTime from, dbDateTime to)
{
    DailyTakings book;
    book.methods = paymentMethods();
    QHash<oid_t, int> column;
    for (int i = 0; i < book.methods.size(); ++i)
        column.insert(book.methods[i].ref.getOid(), i);
    for (std::vector<double>& day : book.byMethod)
        day.assign(size_t(book.methods.size()), 0.0);

    const std::string head = "SELECT " + localSecondsSql("transDate")
        + " / 86400 AS day, payment, sum(price) FROM ("
        + "SELECT transDate, payment, price FROM PackageBuy WHERE transDate BETWEEN";
    // Each table is read by its date index: "+packageBuy" keeps the test for sales not paid from a
    // package out of the index search (nearly every sale holds 0 there).
    dbQuery q(head.c_str());
    q, from, "AND", to, "UNION ALL SELECT transDate, payment, price FROM ProductSale WHERE transDate BETWEEN",
        from, "AND", to,
        "AND +packageBuy = 0 UNION ALL SELECT transDate, payment, price FROM Sale WHERE transDate BETWEEN",
        from, "AND", to, ") GROUP BY day, payment";

    for (const dbRow& row : mainDatabase.selectRows(q)) {
        const int day = dayOfMonthOfLocalDay(row.integer(0)) - 1;
        const double amount = row.real(2);
        book.total[day] += amount;
        const auto method = column.constFind(oid_t(row.integer(1)));
        if (method != column.constEnd())
            book.byMethod[day][size_t(*method)] += amount;
    }
    return book;
}

MonthRange monthOf(dbDateTime day)
{
    const QDate date = toDateTime(day).date();
    const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
    return { makeDbDateTime(date.year(), date.month(), 1),
        dbDateTime(makeDbDateTime(next.year(), next.month(), 1).stamp - 1) };
}
