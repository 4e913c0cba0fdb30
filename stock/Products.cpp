#include "stock/Products.h"

#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"

#include <optional>
#include <string>

namespace {

// What tells a category from a unit: the product field that names it and the refusal of its delete.
template <class Kind> struct KindOf;
template <> struct KindOf<ProductCategory> {
    static constexpr const char* productField = "category";
    static constexpr const char* inUse = "還有貨品使用這類別, 不能刪除.";
};
template <> struct KindOf<ProductUnit> {
    static constexpr const char* productField = "unit";
    static constexpr const char* inUse = "還有貨品使用這單位, 不能刪除.";
};

// A sheet shows its numbers grouped in thousands.
std::optional<double> sheetPrice(const QString& cell)
{
    return typedUnitPrice(cell, Grouping::Thousands);
}

std::optional<int64_t> sheetStock(const QString& cell)
{
    return typedInteger(cell, 0, int4Highest, Grouping::Thousands);
}

} // namespace

bool productNumberTaken(const QString& id)
{
    dbQuery query;
    query = "id=", id;
    return recordExists<Product>(query);
}

QString deleteProduct(dbReference<Product> product)
{
    dbQuery query;
    query = "product=", product;
    if (recordExists<ProductSaleItem>(query))
        return QStringLiteral("這銷售有使用這貨品, 不能刪除.");
    dbCursor<Product> record(dbCursorForUpdate);
    if (record.at(product))
        record.remove();
    return {};
}

template <class Kind> QList<NamedRecord<Kind>> namedRecords()
{
    QList<NamedRecord<Kind>> found;
    dbCursor<Kind> records;
    if (records.select() > 0)
        do
            found.append({ records.currentId(), QString::fromUtf8(records->name) });
        while (records.gotoNext());
    return found;
}

template <class Kind> bool nameTaken(const QString& name)
{
    dbQuery query;
    query = "name=", name;
    return recordExists<Kind>(query);
}

template <class Kind> dbReference<Kind> addNamed(const QString& name)
{
    const QByteArray text = name.toUtf8();
    Kind record;
    record.name = text.constData();
    return insert(record);
}

template <class Kind> void renameNamed(dbReference<Kind> ref, const QString& name)
{
    const QByteArray text = name.toUtf8();
    dbCursor<Kind> record(dbCursorForUpdate);
    if (!record.at(ref))
        throw dbException(0, "要更改的資料已不存在.");
    record->name = text.constData();
    record.update();
}

template <class Kind> dbReference<Kind> namedOrAdded(const QString& name)
{
    dbQuery query;
    query = "name=", name;
    dbCursor<Kind> records;
    if (records.select(query) > 0)
        return records.currentId();
    return addNamed<Kind>(name);
}

template <class Kind> QString deleteNamed(dbReference<Kind> ref)
{
    const std::string field = std::string(KindOf<Kind>::productField) + "=";
    dbQuery query;
    query = field.c_str(), ref;
    if (recordExists<Product>(query))
        return QString::fromUtf8(KindOf<Kind>::inUse);
    dbCursor<Kind> record(dbCursorForUpdate);
    if (record.at(ref))
        record.remove();
    return {};
}

template QList<NamedRecord<ProductCategory>> namedRecords<ProductCategory>();
template QList<NamedRecord<ProductUnit>> namedRecords<ProductUnit>();
template bool nameTaken<ProductCategory>(const QString&);
template bool nameTaken<ProductUnit>(const QString&);
template dbReference<ProductCategory> addNamed<ProductCategory>(const QString&);
template dbReference<ProductUnit> addNamed<ProductUnit>(const QString&);
template void renameNamed<ProductCategory>(dbReference<ProductCategory>, const QString&);
template void renameNamed<ProductUnit>(dbReference<ProductUnit>, const QString&);
template dbReference<ProductCategory> namedOrAdded<ProductCategory>(const QString&);
template dbReference<ProductUnit> namedOrAdded<ProductUnit>(const QString&);
template QString deleteNamed<ProductCategory>(dbReference<ProductCategory>);
template QString deleteNamed<ProductUnit>(dbReference<ProductUnit>);

double stockValue(const Product& product)
{
    return product.quantity * product.averagePrice;
}

void ProductTotals::add(const Product& product)
{
    ++products;
    quantity += product.quantity;
    amount += stockValue(product);
}

QString importProductRow(const QStringList& cells, int sheetRow)
{
    auto cell
        = [&cells](int column) { return column <= cells.size() ? cells[column - 1].trimmed() : QString(); };
    const QString number = cell(1);
    if (productNumberTaken(number))
        return "貨品編號 '" + number + "' 己存在, 不能輸入.";
    const std::optional<double> purchasePrice = sheetPrice(cell(5));
    const std::optional<double> salePrice = sheetPrice(cell(6));
    const std::optional<int64_t> quantity = sheetStock(cell(7));
    if (!purchasePrice || !salePrice || !quantity)
        return QStringLiteral("第%1行數值錯誤, 不能輸入.").arg(sheetRow);

    const QByteArray id = number.toUtf8();
    const QByteArray name = cell(3).toUtf8();
    Product product;
    product.id = id.constData();
    product.category = namedOrAdded<ProductCategory>(cell(2));
    product.name = name.constData();
    product.unit = namedOrAdded<ProductUnit>(cell(4));
    product.purchasePrice = *purchasePrice;
    product.salePrice = *salePrice;
    product.memberPrice = *salePrice;
    product.packagePrice = *salePrice;
    product.quantity = int4(*quantity);
    product.averagePrice = *purchasePrice;
    insert(product);
    return {};
}

dbQuery productBuyers(dbReference<Product> product)
{
    // Through the items' own sale reference, which the sales' item arrays keep in step: the
    // product's items are found by its index, and only their sales are read.
    dbQuery query;
    query = "_oid IN (SELECT member FROM \"ProductSale\" WHERE _oid IN (SELECT sale FROM "
            "\"ProductSaleItem\" WHERE product=",
    product, "))";
    return query;
}
