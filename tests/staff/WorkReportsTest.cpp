#include "WorkReportFixture.h"

#include "data/Numbers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <map>

namespace {

using WorkReports = WorkReportFixture;

using Rows = QList<QStringList>;

TEST_F(WorkReports, MinutesAndVisitsPerCategory)
{
    const auto a = addService(addCategory("A"));
    const auto b = addService(addCategory("B"));
    const auto c = addService(addCategory("C"));
    const auto d = addService(addCategory("D"), 1);
    addCategory("E unused");
    const auto amy = addNamed("1", "Amy");
    const auto ben = addNamed("2", "Ben");
    addUse(amy, a, 90);
    addSale(amy, b, 45);
    addUse(amy, c, 120);
    addSale(amy, d, 3);
    addUse(ben, a, 45);
    addSale(ben, a, 30);
    addUse(ben, d, 1);
    addSale(ben, d, 1);

    const WorkReport report = minutesAndVisitsReport(from, to);
    EXPECT_EQ(titles(report), QStringList({ "員工編號", "員工名稱", "A", "B", "C", "D", "總數" }));
    EXPECT_EQ(report.rows,
        Rows({ { "1", "Amy", "1小時30分", "45分", "2小時", "3次", "3次4小時15分" },
            { "2", "Ben", "1小時15分", "", "", "2次", "2次1小時15分" },
            { "總數:", "", "2小時45分", "45分", "2小時", "5次", "5次5小時30分" } }));
}

TEST_F(WorkReports, VisitsAreNeverShownAsMinutes)
{
    const auto face = addService(addCategory("Face"));
    const auto amy = addNamed("1", "Amy");
    const auto ben = addNamed("2", "Ben");
    addUse(amy, face, 60);
    addSale(ben, face, 2);
    EXPECT_EQ(minutesAndVisitsReport(from, to).rows,
        Rows({ { "1", "Amy", "1小時", "1小時" }, { "2", "Ben", "2次", "2次" },
            { "總數:", "", "2次1小時", "2次1小時" } }));
}

TEST_F(WorkReports, CategoryReportsRangeAndRecordsWithoutService)
{
    const auto face = addService(addCategory("Face"));
    const auto amy = addNamed("1", "Amy");
    const auto ben = addNamed("2", "Ben");

    // Nothing in the range: the header and the total row only.
    addUse(amy, face, 30, 100, dbDateTime(to.stamp + 1));
    addSale(amy, face, 30, 100, dbDateTime(from.stamp - 1));
    for (const WorkReport& report : { minutesAndVisitsReport(from, to), amountsReport(from, to) }) {
        EXPECT_EQ(titles(report), QStringList({ "員工編號", "員工名稱", "總數" }));
        EXPECT_EQ(report.rows, Rows({ { "總數:", "", "" } }));
    }

    // A record at the first and one at the last moment count; one without a service gives a row.
    addUse(amy, face, 30, 100, from);
    addSale(amy, face, 15, 50.5, to);
    addUse(ben, {}, 30, 80);
    EXPECT_EQ(minutesAndVisitsReport(from, to).rows,
        Rows({ { "1", "Amy", "45分", "45分" }, { "2", "Ben", "", "" }, { "總數:", "", "45分", "45分" } }));
    EXPECT_EQ(amountsReport(from, to).rows,
        Rows({ { "1", "Amy", "150.50", "150.50" }, { "2", "Ben", "", "" },
            { "總數:", "", "150.50", "150.50" } }));
}

TEST_F(WorkReports, AmountsPerCategoryIgnoreFreeRecords)
{
    const auto hair = addService(addCategory("Hair"));
    const auto face = addService(addCategory("Face"));
    // Ordered by name in the shop's order, the last one included in the totals.
    const auto chan = addNamed("9", "陳");
    const auto amy = addNamed("1", "Amy");
    const auto free = addNamed("5", "Bob");
    addUse(chan, hair, 60, 300);
    addSale(chan, face, 60, 120.25);
    addUse(amy, face, 30, 200);
    addSale(free, hair, 60, 0);
    addUse(free, {}, 30, 0);

    const WorkReport report = amountsReport(from, to);
    EXPECT_EQ(titles(report), QStringList({ "員工編號", "員工名稱", "Face", "Hair", "總數" }));
    EXPECT_EQ(report.rows,
        Rows({ { "1", "Amy", "200.00", "", "200.00" }, { "9", "陳", "120.25", "300.00", "420.25" },
            { "總數:", "", "320.25", "300.00", "620.25" } }));
}

TEST_F(WorkReports, ServiceCommissionByFixedAmountOrRate)
{
    struct Case {
        const char* name;
        double rate;
        int serviceMinute;
        double servicePrice;
        bool isSale;
        int minute;
        double price;
        const char* value;
        const char* commission;
    };
    const Case cases[] = {
        { "fixed amount in proportion to the minutes", 12.5, 60, 0, false, 90, 0, "90.00", "18.75" },
        { "fixed amount per visit, service of 1", 12.5, 1, 0, true, 3, 0, "3.00", "12.50" },
        { "fixed amount per visit, service of 0", 12.5, 0, 0, false, 3, 0, "3.00", "12.50" },
        { "a rate of exactly 1 is a fixed amount", 1, 1, 0, true, 3, 500, "3.00", "1.00" },
        { "0.99 is a rate of the price", 0.99, 60, 0, false, 30, 500, "30.00", "495.00" },
        { "a sale of price 0 takes the service's", 0.45, 60, 200, true, 60, 0, "60.00", "90.00" },
        { "a use takes its own price", 0.45, 60, 200, false, 60, 0, "60.00", "" },
        { "a use's price", 0.45, 60, 200, false, 60, 100, "60.00", "45.00" },
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto category = addCategory(QString("C%1").arg(n).toUtf8().constData());
        const auto service = addService(category, c.serviceMinute, c.servicePrice);
        const auto employee = addNamed("1", QString("E%1").arg(n++).toUtf8().constData());
        addCommission(employee, category, c.rate);
        const dbDateTime when = march(n);
        (c.isSale ? addSale : addUse)(employee, service, c.minute, c.price, when);
        const WorkReport report = serviceCommissionReport(when, when);
        EXPECT_EQ(report.refusal, "") << c.name;
        const QString name = QString("C%1").arg(n - 1);
        EXPECT_EQ(
            titles(report), QStringList({ "員工編號", "員工名稱", name + "分/次", name + "佣金", "總數" }))
            << c.name;
        ASSERT_EQ(report.rows.size(), 1) << c.name;
        EXPECT_EQ(report.rows[0].mid(2), QStringList({ c.value, c.commission, c.commission })) << c.name;
    }
}

TEST_F(WorkReports, ServiceCommissionColumnsAndRows)
{
    const auto face = addCategory("Face");
    const auto hair = addCategory("Hair");
    addCategory("Nails");
    const auto facial = addService(face, 60);
    const auto cut = addService(hair, 30, 200);
    const auto amy = addNamed("1", "Amy");
    const auto ben = addNamed("2", "Ben");
    addCommission(amy, face, 10);
    addCommission(amy, face, 99); // only the first row counts
    addCommission(amy, hair, 0.1);
    addUse(amy, facial, 120);
    addSale(amy, cut, 30, 0);
    addUse(amy, cut, 30, 150);
    addUse(ben, {}, 30, 150);

    const WorkReport report = serviceCommissionReport(from, to);
    EXPECT_EQ(report.refusal, "");
    EXPECT_EQ(titles(report),
        QStringList({ "員工編號", "員工名稱", "Face分/次", "Face佣金", "Hair分/次", "Hair佣金", "總數" }));
    EXPECT_EQ(report.columns[2].width, 0) << "the grid's default width";
    EXPECT_EQ(report.columns[3].width, 100);
    EXPECT_EQ(report.rows,
        Rows({ { "1", "Amy", "120.00", "20.00", "60.00", "35.00", "55.00" },
            { "2", "Ben", "", "", "", "", "" } }));
}

TEST_F(WorkReports, ServiceCommissionRefusedWithoutRate)
{
    const auto face = addCategory("Face");
    const auto hair = addCategory("Hair");
    const auto facial = addService(face);
    const auto cut = addService(hair);
    const auto body = addService(addCategory("Body"));
    const auto amy = addNamed("A1", "Amy");
    const auto ben = addNamed("B1", "Ben");
    addCommission(ben, face, 0.1);
    addCommission(amy, face, 0.1);
    // Amy, first by name, lacks Body and Hair; her uses are met before her sales; Ben lacks Hair.
    addSale(amy, body, 30, 0, march(2));
    addUse(amy, facial, 30, 0, march(3));
    addUse(amy, cut, 30, 0, march(4));
    addUse(ben, cut, 30);

    const WorkReport report = serviceCommissionReport(from, to);
    EXPECT_EQ(report.refusal, "找不到服務類別 'Hair' 員工 'A1 Amy' 的佣金設定.");
    EXPECT_EQ(titles(report), QStringList({ "員工編號", "員工名稱" }));
    EXPECT_TRUE(report.rows.empty());
}

TEST_F(WorkReports, SalesCommissionSharesSales)
{
    const auto amy = addNamed("1", "Amy", 0.1, 0.2);
    const auto ben = addNamed("2", "Ben", 0.1, 0);
    const auto cat = addNamed("3", "Cat", 0.5, 0.5);
    addNamed("4", "Dan", 0.5, 0.5);
    records::productSale(
        { .employee = amy, .employee2 = ben, .transDate = march(10), .price = 1000, .invoiceNo = 1 });
    records::productSale(
        { .employee = cat, .employee2 = cat, .transDate = march(10), .price = 300, .invoiceNo = 1 });
    records::productSale(
        { .employee = {}, .employee2 = ben, .transDate = march(10), .price = 40, .invoiceNo = 1 });
    records::packageBuy({ .transDate = march(10), .price = 2000, .employee = amy, .invoiceNo = 1 });
    records::packageBuy(
        { .transDate = march(10), .price = 600, .employee = ben, .employee2 = amy, .invoiceNo = 1 });
    records::productSale(
        { .employee = amy, .transDate = march(31, 23, 59, 1), .price = 999, .invoiceNo = 1 });

    const WorkReport report = salesCommissionReport(from, to);
    EXPECT_EQ(titles(report),
        QStringList({ "員工編號", "員工名稱", "貨品次數", "貨品金額", "貨品佣金", "套票次數", "套票金額",
            "套票佣金" }));
    EXPECT_EQ(report.rows,
        Rows({ { "1", "Amy", "1", "500.00", "50.00", "2", "2300.00", "460.00" },
            { "2", "Ben", "2", "540.00", "54.00", "1", "300.00", "0" },
            { "3", "Cat", "2", "300.00", "150.00", "0", "0", "0" },
            { "總數", "3", "5", "1340.00", "254.00", "3", "2600.00", "460.00" } }));

    EXPECT_TRUE(salesCommissionReport(march(20), march(21)).rows.empty()) << "no total row alone";
}

TEST_F(WorkReports, ProductSalesLineByLine)
{
    const auto creams = records::named<ProductCategory>("Creams");
    const auto cream = records::product({ .id = "P1", .name = "Day cream", .category = creams });
    const auto mask = records::product({ .id = "P2", .name = "Mask" });
    const auto amy = addNamed("1", "Amy", 0.1);
    const auto ben = addNamed("2", "Ben", 0.2);
    addNamed("3", "Cat", 0.2);
    // A sale-level discount: the lines show 2 x 100 + 1 x 50, the total the sale's 200.
    records::productSale({ .employee = amy,
        .transDate = march(5),
        .price = 200,
        .quantity = 3,
        .items = { { cream, 2, 100 }, { mask, 1, 50 } },
        .invoiceNo = 7 });
    records::productSale({ .employee = ben,
        .employee2 = amy,
        .transDate = march(1),
        .price = 60,
        .quantity = 3,
        .items = { { mask, 3, 20 } },
        .invoiceNo = 8 });
    records::productSale(
        { .employee = amy, .transDate = march(6), .price = 30, .quantity = 0, .invoiceNo = 9 });

    const WorkReport report = productSalesReport(from, to);
    EXPECT_EQ(titles(report),
        QStringList(
            { "日期", "銷售編號", "貨品編號", "貨品類別", "貨品名稱", "銷售數量", "銷售金額", "銷售佣金" }));
    EXPECT_EQ(report.rows,
        Rows({ { "員工: ", "1", "Amy", "", "", "", "", "" },
            { "05/03", "7", "P1", "Creams", "Day cream", "2", "200.00", "20.00" },
            { "05/03", "7", "P2", "", "Mask", "1", "50.00", "5.00" },
            { "01/03", "8", "P2", "", "Mask", "3", "30.00", "3.00" },
            { "總數", "", "", "", "", "6", "260.00", "26.00" }, { "", "", "", "", "", "", "", "" },
            { "員工: ", "2", "Ben", "", "", "", "", "" },
            { "01/03", "8", "P2", "", "Mask", "3", "30.00", "6.00" },
            { "總數", "", "", "", "", "3", "30.00", "6.00" }, { "", "", "", "", "", "", "", "" } }));

    EXPECT_TRUE(productSalesReport(march(20), march(21)).rows.empty());
}

TEST_F(WorkReports, SameEmployeeInBothSlotsIsListedTwice)
{
    const auto amy = addNamed("1", "Amy", 0.1);
    const auto mask = records::product({ .id = "P2", .name = "Mask" });
    records::productSale({ .employee = amy,
        .employee2 = amy,
        .transDate = march(10),
        .price = 100,
        .quantity = 1,
        .items = { { mask, 1, 100 } },
        .invoiceNo = 1 });
    const WorkReport report = productSalesReport(from, to);
    ASSERT_EQ(report.rows.size(), 5);
    EXPECT_EQ(report.rows[1], report.rows[2]);
    EXPECT_EQ(report.rows[3], QStringList({ "總數", "", "", "", "", "2", "100.00", "10.00" }));
}

TEST_F(WorkReports, PackageSalesLineByLine)
{
    const auto face = addCategory("Face");
    const auto morning = records::named<ServicePeriod>("Morning");
    const auto facial = addService(face, 60, 0, "F01", morning);
    const auto amy = addNamed("1", "Amy", 0, 0.1);
    const auto ben = addNamed("2", "Ben", 0, 0.5);
    records::packageBuy(
        { .service = facial, .transDate = march(1), .price = 1000, .employee = amy, .invoiceNo = 3 });
    records::packageBuy(
        { .transDate = march(2), .price = 500, .employee = amy, .employee2 = ben, .invoiceNo = 4 });

    const WorkReport report = packageSalesReport(from, to);
    EXPECT_EQ(titles(report),
        QStringList({ "日期", "銷售編號", "服務編號", "服務類別", "服務時段", "銷售金額", "銷售佣金" }));
    EXPECT_EQ(report.rows,
        Rows({ { "員工: ", "1", "Amy", "", "", "", "" },
            { "01/03", "3", "F01", "Face", "Morning", "1000.00", "100.00" },
            { "02/03", "4", "", "現金", "", "250.00", "25.00" },
            { "總數", "", "", "", "", "1250.00", "125.00" }, { "", "", "", "", "", "", "" },
            { "員工: ", "2", "Ben", "", "", "", "" }, { "02/03", "4", "", "現金", "", "250.00", "125.00" },
            { "總數", "", "", "", "", "250.00", "125.00" }, { "", "", "", "", "", "", "" } }));

    EXPECT_TRUE(packageSalesReport(march(20), march(21)).rows.empty());
}

TEST_F(WorkReports, DayMonthText)
{
    EXPECT_EQ(dayMonthText(makeDbDateTime(2026, 3, 1, 0, 0)), "01/03");
    EXPECT_EQ(dayMonthText(makeDbDateTime(2026, 12, 25, 23, 59)), "25/12");
}

// Reads a minutes-and-visits cell back: visits and minutes.
std::pair<int64_t, int64_t> servedOf(const QString& text)
{
    static const QRegularExpression parts("^(?:(\\d+)次)?(?:(\\d+)小時)?(?:(\\d+)分)?$");
    const QRegularExpressionMatch m = parts.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return { m.captured(1).toLongLong(), m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong() };
}

TEST_F(WorkReports, RandomRecordsAddUpToPlainSums)
{
    QRandomGenerator random(20261217);
    std::vector<dbReference<ServiceCategory>> categories;
    std::vector<dbReference<Service>> services;
    for (const char* name : { "Face", "Hair", "Nails", "Body" }) {
        categories.push_back(addCategory(name));
        services.push_back(addService(categories.back(), 60, 100));
        services.push_back(addService(categories.back(), 1, 80));
    }
    std::vector<dbReference<Employee>> employees;
    for (int i = 0; i < 6; ++i)
        employees.push_back(
            addNamed(QByteArray::number(i).constData(), QByteArray(1, char('F' - i)).constData()));
    auto anyEmployee = [&] { return employees[random.bounded(int(employees.size()))]; };
    auto maybeEmployee = [&] { return random.bounded(3) == 0 ? dbReference<Employee>() : anyEmployee(); };
    for (int i = 0; i < 150; ++i) {
        const dbDateTime when(march(1, 0, 0).stamp + random.bounded(40 * 86400) - 5 * 86400);
        const auto service = random.bounded(8) == 0 ? dbReference<Service>()
                                                    : services[random.bounded(int(services.size()))];
        const int minute = random.bounded(2) ? random.bounded(1, 5) : 15 * random.bounded(1, 9);
        const double price = random.bounded(4) == 0 ? 0 : random.bounded(1, 100000) / 100.0;
        (random.bounded(2) ? addUse : addSale)(anyEmployee(), service, minute, price, when);
        records::productSale({ .employee = maybeEmployee(),
            .employee2 = maybeEmployee(),
            .transDate = when,
            .price = price,
            .invoiceNo = 1 });
        records::packageBuy({ .transDate = when,
            .price = price * 3,
            .employee = maybeEmployee(),
            .employee2 = maybeEmployee(),
            .invoiceNo = 1 });
    }

    const WorkReport minutes = minutesAndVisitsReport(from, to);
    const WorkReport amounts = amountsReport(from, to);
    for (const auto& category : categories) {
        dbQuery q;
        q = "SELECT sum(r.minute), sum(r.price) FROM (SELECT service, minute, price FROM PackageUse WHERE "
            "transDate>=",
        from, "AND transDate<=", to,
        "UNION ALL SELECT service, minute, price FROM Sale WHERE transDate>=", from, "AND transDate<=", to,
        ") r JOIN Service s ON s._oid=r.service WHERE s.category=", category;
        const dbRow plain = mainDatabase.selectRow(q);
        dbCursor<ServiceCategory> c;
        const QString name = QString::fromUtf8(c.at(category)->name);
        const int mcol = titles(minutes).indexOf(name);
        const int acol = titles(amounts).indexOf(name);
        ASSERT_GT(mcol, 1);
        ASSERT_GT(acol, 1);
        int64_t served = 0;
        double amount = 0;
        for (qsizetype r = 0; r + 1 < minutes.rows.size(); ++r) {
            const auto [visits, mins] = servedOf(minutes.rows[r][mcol]);
            served += visits + mins;
        }
        for (qsizetype r = 0; r + 1 < amounts.rows.size(); ++r)
            amount += parseRealText(amounts.rows[r][acol]);
        EXPECT_EQ(served, plain.integer(0)) << name.toStdString();
        EXPECT_NEAR(amount, plain.real(1), 0.01) << name.toStdString();
        const auto [visits, mins] = servedOf(minutes.rows.back()[mcol]);
        EXPECT_EQ(visits + mins, plain.integer(0)) << "total row " << name.toStdString();
        EXPECT_NEAR(parseRealText(amounts.rows.back()[acol]), plain.real(1), 0.01) << "total row";
    }

    const WorkReport sales = salesCommissionReport(from, to);
    dbQuery q;
    q = "SELECT (SELECT sum(price) FROM ProductSale WHERE (employee<>0 OR employee2<>0) AND transDate>=",
    from, "AND transDate<=", to,
    "), (SELECT sum(price) FROM PackageBuy WHERE (employee<>0 OR employee2<>0) AND transDate>=", from,
    "AND transDate<=", to, ")";
    const dbRow plain = mainDatabase.selectRow(q);
    ASSERT_GT(sales.rows.size(), 1);
    EXPECT_NEAR(parseRealText(sales.rows.back()[3]), plain.real(0), 0.01 * sales.rows.size());
    EXPECT_NEAR(parseRealText(sales.rows.back()[6]), plain.real(1), 0.01 * sales.rows.size());
}

} // namespace
