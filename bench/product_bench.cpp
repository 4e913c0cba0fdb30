// The product list through its window, unfiltered and searched by name, over 2,000 products, and the
// member report of the best-selling product, on ten busy years (a copy in a temporary data folder,
// its products brought to 2,000 with categories and units); each beside plain SQLite running the
// same query on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "ListComparison.h"
#include "PlainStatement.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberReportForm.h"
#include "stock/Products.h"
#include "stock/TProductListForm.h"

#include <QLineEdit>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int productCount = 2000;
constexpr int runs = 21;
const QString searchedName = QStringLiteral("精華");

const char* const series[]
    = { "保濕", "美白", "抗皺", "修護", "控油", "舒緩", "緊緻", "亮白", "淨化", "滋潤" };
const char* const kinds[] = { "精華", "面霜", "面膜", "潔面乳", "爽膚水", "眼霜", "身體乳", "防曬" };
const char* const categoryNames[]
    = { "面部護理", "身體護理", "眼部護理", "頭髮護理", "防曬", "彩妝", "香薰", "纖體", "手足護理", "男士",
          "禮品", "其他", "套裝", "精油", "面膜", "美甲", "脫毛", "保健", "工具", "試用裝" };
const char* const unitNames[] = { "支", "盒", "瓶", "樽", "包", "片", "套", "罐", "件", "個" };

// Gives the products of the data categories and units and adds products up to productCount.
void addProducts()
{
    std::vector<dbReference<ProductCategory>> categories;
    for (const char* name : categoryNames)
        categories.push_back(addNamed<ProductCategory>(QString::fromUtf8(name)));
    std::vector<dbReference<ProductUnit>> units;
    for (const char* name : unitNames)
        units.push_back(addNamed<ProductUnit>(QString::fromUtf8(name)));
    std::mt19937 random(20260102);
    int made = 0;
    {
        dbCursor<Product> products(dbCursorForUpdate);
        if (products.select() > 0)
            do {
                products->category = categories[made % categories.size()];
                products->unit = units[made % units.size()];
                products.update();
                ++made;
            } while (products.gotoNext());
    }
    for (; made < productCount; ++made) {
        const std::string id = "Q" + std::to_string(10000 + (made * 7919) % 90000);
        const std::string name = std::string(series[made % 10]) + kinds[(made / 10) % 8] + " "
            + std::to_string(30 + made % 200) + "ml";
        Product product;
        product.id = id.c_str();
        product.name = name.c_str();
        product.category = categories[made % categories.size()];
        product.unit = units[made % units.size()];
        product.purchasePrice = 40 + made % 300;
        product.averagePrice = product.purchasePrice * 1.02;
        product.salePrice = product.purchasePrice * 2.5;
        product.memberPrice = product.purchasePrice * 2.2;
        product.quantity = int(random() % 200);
        insert(product);
    }
    mainDatabase.commit();
}

dbReference<Product> bestSeller()
{
    dbQuery query;
    query = "SELECT product FROM ProductSaleItem GROUP BY product ORDER BY count(DISTINCT sale) DESC LIMIT 1";
    return dbReference<Product>(mainDatabase.selectRow(query).integer(0));
}

// The rows the product list shows, with the names of category and unit.
const std::string productRows
    = "SELECT p._oid, p.id, c.name, p.name, u.name, p.averagePrice, p.salePrice, p.quantity FROM Product p "
      "LEFT JOIN ProductCategory c ON c._oid=p.category LEFT JOIN ProductUnit u ON u._oid=p.unit ";

void productList(TProductListForm& list, const QString& name, Plain& plain, const std::string& what)
{
    list.findChild<QLineEdit*>("name")->setText(name);
    compareListReading(
        runs, what,
        [&list] {
            list.refreshList();
            return list.grid->rowCount() - 1;
        },
        plain);
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    if (!session.open())
        return 1;
    addProducts();
    sqlite3* db = mainDatabase.handle();

    {
        TProductListForm list;
        Plain all(db, productRows + "ORDER BY p.id");
        productList(list, QString(), all, "product list, unfiltered");
        Plain named(db, productRows + "WHERE instr(p.name, ?1)>0 ORDER BY p.id");
        const QByteArray name = searchedName.toUtf8();
        sqlite3_bind_text(*named, 1, name.constData(), -1, SQLITE_STATIC);
        productList(list, searchedName, named, "product list, name contains \"精華\"");
    }

    const dbReference<Product> product = bestSeller();
    Plain buyers(db,
        "SELECT _oid, id, english, chinese, homeTel, officeTel, mobile FROM Member WHERE _oid IN "
        "(SELECT member FROM ProductSale WHERE _oid IN (SELECT sale FROM ProductSaleItem WHERE product=?1)) "
        "ORDER BY id");
    int shown = 0, read = 0;
    const auto [program, plainMs] = Comparison::medianMsInTurn(
        runs,
        [&](int) {
            TMemberReportForm report(
                nullptr, QStringLiteral("貨品 '護膚品' 會員報表."), productBuyers(product));
            shown = report.grid->rowCount() - 1;
        },
        [&](int) {
            sqlite3_bind_int64(*buyers, 1, product.getOid());
            read = buyers.readAll();
        });
    Comparison::print("buyers report of the best seller (" + std::to_string(shown) + " / "
            + std::to_string(read) + " members)",
        program, plainMs);
    Comparison::printAlone("  goal for the buyers report", program, 200);
    return 0;
}
