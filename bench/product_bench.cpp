// The product list unfiltered and searched by name through the window, over 2,000 products, and the
// member report of the best-selling product over ten busy years (50,000 members, 200,000 product
// sales); each beside plain SQLite running the same query on the same file.
//
// The data are made once through the database layer and kept in the benchmark cache folder
// ($ORVALIS_BENCH_CACHE, else /tmp/orvalis-bench); each run works on a copy. Only the tables these
// queries read are filled: members, product categories and units, products, product sales and
// their items.
#include "PlainSqlite.h"

#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberReportForm.h"
#include "stock/Products.h"
#include "stock/TProductListForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int memberCount = 50000;
constexpr int productCount = 2000;
constexpr int productSaleCount = 200000;
constexpr int64_t tenYears = 3653 * 86400LL;
const QString searchedName = QStringLiteral("精華");

const char* const series[]
    = { "保濕", "美白", "抗皺", "修護", "控油", "舒緩", "緊緻", "亮白", "淨化", "滋潤" };
const char* const kinds[] = { "精華", "面霜", "面膜", "潔面乳", "爽膚水", "眼霜", "身體乳", "防曬" };
const char* const categoryNames[]
    = { "面部護理", "身體護理", "眼部護理", "頭髮護理", "防曬", "彩妝", "香薰", "纖體", "手足護理", "男士",
          "禮品", "其他", "套裝", "精油", "面膜", "美甲", "脫毛", "保健", "工具", "試用裝" };
const char* const unitNames[] = { "支", "盒", "瓶", "樽", "包", "片", "套", "罐", "件", "個" };
const char* const surnames[] = { "陳", "李", "張", "黃", "何", "林", "吳", "劉", "梁", "鄭" };
const char* const englishSurnames[]
    = { "CHAN", "LEE", "CHEUNG", "WONG", "HO", "LAM", "NG", "LAU", "LEUNG", "CHENG" };

// The member number of the n-th member: four series and a few walk-in customers.
std::string memberNumber(int n)
{
    static const char prefixes[] = { 'A', 'B', 'C', 'V' };
    char text[16];
    if (n % 50 == 49)
        std::snprintf(text, sizeof text, "Z%05d", n);
    else
        std::snprintf(text, sizeof text, "%c%05d", prefixes[n % 4], n / 4);
    return text;
}

void makeData(const std::string& folder)
{
    mainDatabase.rootPath = folder;
    if (!mainDatabase.open("Orvalis")) {
        std::fprintf(stderr, "cannot open %s\n", folder.c_str());
        std::exit(1);
    }
    std::mt19937 random(20260101);
    std::uniform_real_distribution<double> unit(0, 1);
    const int64_t now = dbDateTime::current().stamp;

    std::vector<dbReference<Member>> members;
    for (int n = 0; n < memberCount; ++n) {
        const std::string id = memberNumber(n);
        const std::string chinese = std::string(surnames[n % 10]) + "小" + surnames[(n / 10) % 10];
        const std::string english = std::string(englishSurnames[n % 10]) + " SIU MING";
        const std::string mobile = std::to_string(91000000 + n);
        Member member;
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        member.english = english.c_str();
        member.mobile = mobile.c_str();
        member.homeTel = n % 3 == 0 ? "23456789" : "";
        members.push_back(insert(member));
    }
    std::vector<dbReference<ProductCategory>> categories;
    for (const char* name : categoryNames)
        categories.push_back(addNamed<ProductCategory>(QString::fromUtf8(name)));
    std::vector<dbReference<ProductUnit>> units;
    for (const char* name : unitNames)
        units.push_back(addNamed<ProductUnit>(QString::fromUtf8(name)));
    std::vector<dbReference<Product>> products;
    for (int i = 0; i < productCount; ++i) {
        const std::string id = "P" + std::to_string(10000 + (i * 7919) % 90000);
        const std::string name
            = std::string(series[i % 10]) + kinds[(i / 10) % 8] + " " + std::to_string(30 + i % 200) + "ml";
        Product product;
        product.id = id.c_str();
        product.name = name.c_str();
        product.category = categories[i % categories.size()];
        product.unit = units[i % units.size()];
        product.purchasePrice = 40 + i % 300;
        product.averagePrice = product.purchasePrice * 1.02;
        product.salePrice = product.purchasePrice * 2.5;
        product.memberPrice = product.purchasePrice * 2.2;
        product.quantity = int(random() % 200);
        products.push_back(insert(product));
    }
    for (int i = 0; i < productSaleCount; ++i) {
        // Busy members come back often; a few products sell far more than the rest.
        const int member
            = int(memberCount * unit(random) * unit(random) * 0.7 + (random() % memberCount) * 0.3);
        ProductSale sale;
        sale.member = members[member];
        sale.transDate = dbDateTime(now - tenYears + int64_t(random() % uint64_t(tenYears)));
        sale.invoiceNo = i + 1;
        const int lines = 1 + int(random() % 3 == 0);
        for (int line = 0; line < lines; ++line) {
            const double u = unit(random);
            ProductSaleItem item;
            item.product = products[int(productCount * u * u)];
            item.quantity = 1 + int(random() % 3);
            item.price = 100 + 10 * int(random() % 50);
            item.cost = item.price / 2;
            sale.items.append(insert(item));
            sale.quantity += item.quantity;
            sale.price += item.price * item.quantity;
        }
        sale.receive = sale.price;
        insert(sale);
    }
    mainDatabase.commit();
    mainDatabase.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    mainDatabase.close();
}

// The folder that holds the made data; made when missing or left incomplete.
std::string cachedData()
{
    const QByteArray chosen = qgetenv("ORVALIS_BENCH_CACHE");
    const std::string cache = chosen.isEmpty() ? std::string("/tmp/orvalis-bench") : chosen.toStdString();
    const std::string folder = cache + "/products-1";
    const QString complete = QString::fromStdString(folder + "/complete");
    if (QFile::exists(complete))
        return folder;
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    std::fprintf(stderr, "Making the product data in %s ...\n", folder.c_str());
    const auto began = std::chrono::steady_clock::now();
    makeData(folder);
    QFile marker(complete);
    marker.open(QIODevice::WriteOnly);
    std::fprintf(stderr, "... made in %.1f s\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return folder;
}

struct DataFolder {
    QTemporaryDir folder;
    dbReference<Product> bestSeller;

    DataFolder()
    {
        const std::string made = cachedData();
        QFile::copy(QString::fromStdString(made + "/Orvalis.kes"), folder.filePath("Orvalis.kes"));
        mainDatabase.rootPath = folder.path().toStdString();
        mainDatabase.open("Orvalis");
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mainDatabase.handle(),
            "SELECT product FROM ProductSaleItem GROUP BY product ORDER BY count(DISTINCT sale) DESC LIMIT 1",
            -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            bestSeller = dbReference<Product>(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
};

DataFolder& data()
{
    static DataFolder folder;
    return folder;
}

void ProductListUnfiltered(benchmark::State& state)
{
    data();
    TProductListForm list;
    for (auto _ : state)
        list.refreshList();
    state.counters["rows"] = list.grid->rowCount() - 1;
}
BENCHMARK(ProductListUnfiltered)->Unit(benchmark::kMillisecond);

void ProductListNameSearch(benchmark::State& state)
{
    data();
    TProductListForm list;
    list.findChild<QLineEdit*>("name")->setText(searchedName);
    for (auto _ : state)
        list.refreshList();
    state.counters["rows"] = list.grid->rowCount() - 1;
}
BENCHMARK(ProductListNameSearch)->Unit(benchmark::kMillisecond);

void BuyersReportOfTheBestSeller(benchmark::State& state)
{
    const dbReference<Product> product = data().bestSeller;
    int rows = 0;
    for (auto _ : state) {
        TMemberReportForm report(nullptr, QStringLiteral("貨品 '精華' 會員報表."), productBuyers(product));
        rows = report.grid->rowCount() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BuyersReportOfTheBestSeller)->Unit(benchmark::kMillisecond);

// Plain SQLite on the same file and connection: the rows the windows show, read column by column.
const char* const productRows
    = "SELECT p._oid, p.id, c.name, p.name, u.name, p.averagePrice, p.salePrice, p.quantity FROM Product p "
      "LEFT JOIN ProductCategory c ON c._oid=p.category LEFT JOIN ProductUnit u ON u._oid=p.unit ";

void PlainSqliteProductList(benchmark::State& state)
{
    data();
    sqlite3_stmt* statement = prepared(std::string(productRows) + "ORDER BY p.id");
    int rows = 0;
    for (auto _ : state)
        rows = readRows(statement);
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}
BENCHMARK(PlainSqliteProductList)->Unit(benchmark::kMillisecond);

void PlainSqliteProductNameSearch(benchmark::State& state)
{
    data();
    sqlite3_stmt* statement = prepared(std::string(productRows) + "WHERE instr(p.name, ?1)>0 ORDER BY p.id");
    const QByteArray name = searchedName.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_STATIC);
    int rows = 0;
    for (auto _ : state)
        rows = readRows(statement);
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}
BENCHMARK(PlainSqliteProductNameSearch)->Unit(benchmark::kMillisecond);

void PlainSqliteBuyersOfTheBestSeller(benchmark::State& state)
{
    const dbReference<Product> product = data().bestSeller;
    sqlite3_stmt* statement = prepared(
        "SELECT _oid, id, english, chinese, homeTel, officeTel, mobile FROM Member WHERE _oid IN "
        "(SELECT member FROM ProductSale WHERE _oid IN (SELECT sale FROM ProductSaleItem WHERE product=?1)) "
        "ORDER BY id");
    sqlite3_bind_int64(statement, 1, product.getOid());
    int rows = 0;
    for (auto _ : state)
        rows = readRows(statement);
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}
BENCHMARK(PlainSqliteBuyersOfTheBestSeller)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mainDatabase.close();
    return 0;
}
