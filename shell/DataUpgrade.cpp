#include "shell/DataUpgrade.h"

#include "data/Dates.h"
#include "data/Records.h"
#include "sales/ReceiptSetupDefaults.h"

#include <QString>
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

// Latest dates by member, written back to the members in one pass.
using MemberDates = std::unordered_map<oid_t, dbDateTime>;

void raiseDate(MemberDates& dates, dbReference<Member> member, dbDateTime date)
{
    auto found = dates.find(member.getOid());
    // A record of a non-member, or of a member removed since, changes no member.
    if (found != dates.end() && found->second < date)
        found->second = date;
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

// The last visit of every member: the latest of its join date and the dates of its sales,
// product sales, package purchases and package uses as owner.
void step34()
{
    MemberDates visits;
    visitEvery<Member>([&visits](const Member& member, dbReference<Member> ref) {
        visits[ref.getOid()] = member.applyDate;
    });
    visitEvery<ProductSale>(
        [&visits](const ProductSale& sale, auto) { raiseDate(visits, sale.member, sale.transDate); });
    visitEvery<Sale>([&visits](const Sale& sale, auto) { raiseDate(visits, sale.member, sale.transDate); });
    visitEvery<PackageBuy>(
        [&visits](const PackageBuy& buy, auto) { raiseDate(visits, buy.member, buy.transDate); });
    visitEvery<PackageUse>(
        [&visits](const PackageUse& use, auto) { raiseDate(visits, use.member, use.transDate); });
    updateEvery<Member>([&visits](Member& member, dbReference<Member> ref) {
        member.visitDate = visits[ref.getOid()];
        return true;
    });
}

// The latest package expiry of every member, or 1 January 2001 without packages.
void step35()
{
    MemberDates expiries;
    const dbDateTime noPackage = makeDbDateTime(2001, 1, 1);
    visitEvery<Member>([&](const Member&, dbReference<Member> ref) { expiries[ref.getOid()] = noPackage; });
    visitEvery<PackageBuy>(
        [&expiries](const PackageBuy& buy, auto) { raiseDate(expiries, buy.member, buy.expireDate); });
    updateEvery<Member>([&expiries](Member& member, dbReference<Member> ref) {
        member.pbExpireDate = expiries[ref.getOid()];
        return true;
    });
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
        begin(34);
        step34();
    }
    if (storedBelow(35)) {
        begin(35);
        step35();
    }
}
