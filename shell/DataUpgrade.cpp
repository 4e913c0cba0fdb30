#include "shell/DataUpgrade.h"

#include "data/Dates.h"
#include "data/Records.h"
#include "sales/ReceiptSetupDefaults.h"

#include <QString>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Visits every record of T with an update cursor; a record for which `change` returns true is
// written back at once.
template <class T, class Change> void updateEvery(Change change)
{
    dbCursor<T> cursor(dbCursorForUpdate);
    if (cursor.select() == 0)
        return;
    do {
        if (change(*cursor.get(), cursor.currentId()))
            cursor.update();
    } while (cursor.gotoNext());
}

template <class T, class Visit> void visitEvery(Visit visit)
{
    dbCursor<T> cursor;
    if (cursor.select() == 0)
        return;
    do
        visit(*cursor.get(), cursor.currentId());
    while (cursor.gotoNext());
}

template <class T> bool recordExists(dbReference<T> ref)
{
    return dbDatabase::current()->exists(dbDescriptorOf<T>(), ref.getOid());
}

template <class T> void removeRecords(const std::vector<dbReference<T>>& refs)
{
    for (dbReference<T> ref : refs)
        dbDatabase::current()->removeRecord(dbDescriptorOf<T>(), ref.getOid());
}

void removeColumnWidths(int type)
{
    dbCursor<ColWidth> widths(dbCursorForUpdate);
    dbQuery query;
    query = "type=", type;
    if (widths.select(query) > 0)
        widths.removeAllSelected();
}

void step21()
{
    for (const char* method : { "現金", "EPS", "VISA" }) {
        Payment payment;
        payment.method = method;
        insert(payment);
    }
}

// A product sale of the single-product era becomes a sale with one item.
void step22()
{
    updateEvery<ProductSale>([](ProductSale& sale, dbReference<ProductSale> ref) {
        ProductSaleItem item;
        item.product = sale.product;
        item.quantity = sale.quantity;
        item.price = sale.price;
        item.sale = ref;
        insert(item);
        sale.product.setNull();
        sale.receive = sale.price;
        return true;
    });
    insertDefaultReceiptSetup();
}

void step23()
{
    updateEvery<Employee>([](Employee& employee, auto) {
        employee.permission = 0xFFFF;
        return true;
    });
}

void step24()
{
    updateEvery<Employee>([](Employee& employee, auto) {
        employee.buyPackage = employee.usePackage = employee.sale = employee.saleProduct = true;
        return true;
    });
    updateEvery<Discount>([](Discount& discount, auto) {
        discount.originalPrice = true;
        return true;
    });
}

void step26()
{
    updateEvery<POSReceiptSetup>([](POSReceiptSetup& setup, auto) {
        setup.autoPrintCount = setup.autoPrint ? 1 : 0;
        return true;
    });
}

void step27()
{
    KesraBuffer texts;
    updateEvery<Member>([&texts](Member& member, auto) {
        texts.reset();
        member.english = texts.add(QString::fromUtf8(member.english).toUpper().toUtf8().constData());
        member.hkid = texts.add(QString::fromUtf8(member.hkid).toUpper().toUtf8().constData());
        return true;
    });
}

void step29()
{
    updateEvery<Product>([](Product& product, auto) {
        product.averagePrice = product.purchasePrice;
        return true;
    });
}

void step30()
{
    dbCursor<Product> products;
    updateEvery<ProductSaleItem>([&products](ProductSaleItem& item, auto) {
        // An item whose product is gone keeps its cost rather than stopping every start-up.
        const Product* product = products.at(item.product);
        if (!product)
            return false;
        item.cost = product->purchasePrice;
        return true;
    });
}

void step31()
{
    SystemConfig config;
    insert(config);
    updateEvery<Package>([](Package& package, auto) {
        package.day = 365;
        return true;
    });
    dbCursor<PurchaseOrder> cancelled(dbCursorForUpdate);
    dbQuery query;
    query = "cancel=", true;
    if (cancelled.select(query) == 0)
        return;
    do
        removeRecords(std::vector(cancelled->purchaseItems.begin(), cancelled->purchaseItems.end()));
    while (cancelled.gotoNext());
    cancelled.removeAllSelected();
}

// Records of a member removed since go; records without a member (non-members) stay.
template <class T> void removeRecordsOfRemovedMembers()
{
    std::vector<dbReference<T>> orphans;
    visitEvery<T>([&orphans](const T& record, dbReference<T> ref) {
        if (!record.member.isNull() && !recordExists(record.member))
            orphans.push_back(ref);
    });
    removeRecords(orphans);
}

// The last visit of every member, the latest of its join date and the dates of its sales, product
// sales, package purchases and package uses as owner; and its latest package expiry, or 1 January
// 2001 without packages. The steps of data versions 34 and 35 read the same records: one pass over
// each table serves both, and each member is written once.
void step34and35()
{
    struct Dates {
        int64_t visit;
        int64_t expiry;
    };
    const int64_t noPackage = makeDbDateTime(2001, 1, 1).stamp;
    dbDatabase& db = dbCurrentDatabase();
    // In identifier order, the order in which they are written back.
    std::vector<std::pair<oid_t, Dates>> members;
    std::unordered_map<oid_t, size_t> memberAt;
    db.forEachRow("SELECT _oid, applyDate FROM Member ORDER BY _oid", [&](const dbRow& row) {
        memberAt.emplace(row.integer(0), members.size());
        members.push_back({ row.integer(0), { row.integer(1), noPackage } });
    });
    auto raise = [&](const dbRow& row) {
        const auto found = memberAt.find(row.integer(0));
        // A record of a non-member, or of a member removed since, changes no member.
        if (found == memberAt.end())
            return;
        Dates& dates = members[found->second].second;
        dates.visit = std::max(dates.visit, row.integer(1));
        if (row.size() > 2) // a package purchase's expiry
            dates.expiry = std::max(dates.expiry, row.integer(2));
    };
    for (const char* records : { "SELECT member, transDate FROM ProductSale",
             "SELECT member, transDate FROM Sale", "SELECT member, transDate, expireDate FROM PackageBuy",
             "SELECT member, transDate FROM PackageUse" })
        db.forEachRow(records, raise);
    dbQuery write;
    for (const auto& [member, dates] : members) {
        write = "UPDATE Member SET visitDate=", dates.visit, ",pbExpireDate=", dates.expiry,
        "WHERE _oid=", member;
        db.executeWrite(write);
    }
}

} // namespace

void upgradeData(KesraCursor<AboutConfig>& about)
{
    auto begin = [&about](int version) {
        about->version = int2(version);
        about.update();
    };
    auto storedBelow = [&about](int version) { return about->version < version; };

    if (about->version == 1) {
        begin(21);
        step21();
    }
    if (storedBelow(22)) {
        begin(22);
        step22();
    }
    if (storedBelow(23)) {
        begin(23);
        step23();
    }
    if (storedBelow(24)) {
        begin(24);
        step24();
    }
    if (storedBelow(25)) {
        begin(25);
        removeColumnWidths(8); // the package-offer list
    }
    if (storedBelow(26)) {
        begin(26);
        step26();
    }
    if (storedBelow(27)) {
        begin(27);
        step27();
    }
    if (storedBelow(28)) {
        begin(28);
        removeColumnWidths(6); // the member list
        removeColumnWidths(11); // the product list
    }
    if (storedBelow(29)) {
        begin(29);
        step29();
    }
    if (storedBelow(30)) {
        begin(30);
        step30();
    }
    if (storedBelow(31)) {
        begin(31);
        step31();
    }
    if (storedBelow(32)) {
        begin(32);
        removeRecordsOfRemovedMembers<Appointment>();
    }
    if (storedBelow(33)) {
        begin(33);
        removeRecordsOfRemovedMembers<ProductSale>();
    }
    if (storedBelow(35)) {
        begin(35);
        step34and35();
    }
}
