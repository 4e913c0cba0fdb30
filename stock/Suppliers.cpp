#include "stock/Suppliers.h"

#include "data/Records.h"
#include "data/TypedNumbers.h"
#include "data/dbCursor.h"

#include <string>

namespace {

template <class Kind> void removeRecord(dbReference<Kind> ref)
{
    dbCursor<Kind> record(dbCursorForUpdate);
    if (record.at(ref))
        record.remove();
}

template <class User, class Kind> bool usedBy(const char* field, dbReference<Kind> ref)
{
    const std::string condition = std::string(field) + "=";
    dbQuery query;
    query = condition.c_str(), ref;
    return recordExists<User>(query);
}

} // namespace

QString proposedSupplierNumber(dbReference<SupplierCategory> category)
{
    if (category.isNull())
        return {};
    dbCursor<SupplierCategory> record;
    if (!record.at(category))
        return {};
    return QString::fromUtf8(record->initString) + QString::number(record->count);
}

bool supplierNumberTaken(const QString& id)
{
    dbQuery query;
    query = "id=", id;
    return recordExists<Supplier>(query);
}

dbReference<Supplier> insertSupplier(Supplier supplier)
{
    const dbReference<Supplier> ref = insert(supplier);
    dbCursor<SupplierCategory> category(dbCursorForUpdate);
    // The running number stops at the highest that fits; the number it proposes then is taken.
    if (category.at(supplier.category) && category->count < int4Highest) {
        ++category->count;
        category.update();
    }
    return ref;
}

QString deleteSupplier(dbReference<Supplier> supplier)
{
    if (usedBy<PurchaseOrder>("supplier", supplier))
        return QStringLiteral("有這供應商採購記錄, 不能刪除.");
    removeRecord(supplier);
    return {};
}

template <class Kind> bool categoryNameTaken(const QString& name, dbReference<Kind> self)
{
    dbQuery query;
    query = "name=", name;
    if (!self.isNull())
        query, "and _oid<>", self;
    return recordExists<Kind>(query);
}

template bool categoryNameTaken<SupplierCategory>(const QString&, dbReference<SupplierCategory>);
template bool categoryNameTaken<PurchaseOrderCategory>(const QString&, dbReference<PurchaseOrderCategory>);

QString deleteSupplierCategory(dbReference<SupplierCategory> category)
{
    if (usedBy<Supplier>("category", category))
        return QStringLiteral("還有供應商使用這類別, 不能刪除.");
    removeRecord(category);
    return {};
}

QString deletePurchaseOrderCategory(dbReference<PurchaseOrderCategory> category)
{
    // The two refusals read the other way round from their users; the shop knows them so.
    if (usedBy<PurchaseOrder>("category", category))
        return QStringLiteral("還有採購貨品使用這類別, 不能刪除.");
    if (usedBy<Supplier>("poCategory", category))
        return QStringLiteral("還有採購訂單使用這類別, 不能刪除.");
    removeRecord(category);
    return {};
}
