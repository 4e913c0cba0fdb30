#include "RecordDatabase.h"
#include "support/SqliteStatistics.h"

#include "data/Dates.h"
#include "data/Records.h"
#include "data/dbCursor.h"

#include <cstring>
#include <map>
#include <new>
#include <set>
#include <sstream>

namespace {

template <class... T, class F> void forEachRecordType(RecordTypeList<T...>, F&& f)
{
    (f.template operator()<T>(), ...);
}

// Every table with its fields in stored order; a reference array (marked *) is a link table.
struct TableSchema {
    const char* table;
    const char* fields;
};

const TableSchema expectedSchema[] = {
    { "Member",
        "id english chinese sex birthDay birthMonth birthYear hkid address1 address2 address3 homeTel "
        "officeTel mobile email applyDate company remark upgradeDate renewDate vip halfYearMark mark "
        "visitDate pbExpireDate priceLeft" },
    { "ServiceCategory", "name" },
    { "ServicePeriod", "name" },
    { "Service", "category period minute price id" },
    { "Package", "count countFree price priceFree description *services day" },
    { "PackageBuy",
        "member transDate id service description isShare shareUser1 shareUser2 price priceFree minute "
        "minuteFree expireDate payment paymentCost priceLeft minuteLeft priceValue refNo remark discount "
        "discountUse markRate invoiceNo receive employee employee2" },
    { "PackageUse", "employee transDate id price minute member user remark service priceValue" },
    { "Discount",
        "name company condition startDate endDate remark fixed ratio markUse oneOnly originalPrice "
        "fixedPrice" },
    { "DiscountUse", "member transDate description discount" },
    { "Beauty", "name" },
    { "BeautyUse", "member beauty transDate complete" },
    { "Sale",
        "member transDate description price payment paymentCost service minute refNo discount employee "
        "invoiceNo discountUse markRate receive" },
    { "ProductSale",
        "member transDate quantity price payment paymentCost product refNo discount user packageBuy "
        "priceValue discountUse markRate invoiceNo *items receive employee employee2" },
    { "ProductSaleItem", "product quantity price sale cost" },
    { "Payment", "method fixed ratio" },
    { "ProductCategory", "name" },
    { "ProductUnit", "name" },
    { "Product",
        "id category name purchasePrice unit salePrice memberPrice packagePrice quantity averagePrice" },
    { "PurchaseOrderCategory", "name payMethod cash" },
    { "PurchaseOrder", "id transDate supplier *purchaseItems remark category cancel" },
    { "PurchaseItem", "quantity price product ordered" },
    { "SupplierCategory", "name initString count" },
    { "Supplier",
        "id name address1 address2 address3 address4 person telephone fax email website remark removed "
        "category poCategory" },
    { "Employee",
        "id name hkid telephone address remark commission packageCommission password permission buyPackage "
        "usePackage sale saleProduct appointment" },
    { "Commission", "employee category price" },
    { "Appointment", "transDate member employee remark" },
    { "Setting", "fromTime toTime minute" },
    { "POSReceiptSetup",
        "chinese english foot pageWidth chineseLeft chineseTop chineseColor chineseFont englishLeft "
        "englishTop englishColor englishFont footColor footFont tableColor tableFont idWidth productWidth "
        "quantityWidth priceWidth tableLeft tableTop title titleLeft titleTop titleColor titleFont "
        "tableHeight footLeft charCount printer autoPrint dec_len autoPrintCount a4" },
    { "POReceiptSetup",
        "chinese english address foot pageWidth pageHeight chineseLeft chineseTop chineseColor chineseFont "
        "englishLeft englishTop englishColor englishFont addressLeft addressTop addressColor addressFont "
        "footLeft footTop footColor footFont tableLeft tableTop tableColor tableFont row image imageLeft "
        "imageTop titleLeft titleTop titleColor titleFont title tableHeight printer type signLeft signTop "
        "signColor signFont sign" },
    { "PrintSetup", "header footer font printer" },
    { "PrintPreviewSetup", "pageSize pageHeight pageWidth" },
    { "SystemConfig", "drawer display" },
    { "BackupRecord",
        "lastBackupDate everytime everyday lastBackup totalBackup path path2 backupPath backupPath2 "
        "everyhour hour isEveryTime" },
    { "AboutConfig", "regName version" },
    { "ColWidth", "type col width" },
    { "KesraException", "transDate command errBuf errMsg" },
};

std::vector<std::string> words(const char* text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Whether field fa of record a and field fb of record b hold the same value and storage type.
bool sameValue(
    sqlite3* db, const dbFieldDescriptor& fa, const void* a, const dbFieldDescriptor& fb, const void* b)
{
    Sql q(db, "SELECT ?1 IS ?2 AND typeof(?1)=typeof(?2)");
    fa.bind(q.stmt, 1, a);
    fb.bind(q.stmt, 2, b);
    return q.row() && q.integer(0) == 1;
}

// Whether field f holds the same value in records a and b.
bool sameValue(sqlite3* db, const dbFieldDescriptor& f, const void* a, const void* b)
{
    if (f.isArrayTable())
        return f.getRefs(a) == f.getRefs(b);
    return sameValue(db, f, a, f, b);
}

// Gives every field of `record` a value of its kind that differs from `defaults` and from every
// other field, and checks that the field holds it: reals need all 8 bytes to keep their cents.
void setEveryField(
    sqlite3* db, const dbTableDescriptor& table, void* record, const void* defaults, dbTextStore& texts)
{
    int64_t i = 0;
    for (const auto& f : table.fields) {
        ++i;
        if (f->isArrayTable()) {
            f->setRefs(record, { i + 3, i + 1, i + 2 });
            continue;
        }
        Sql q(db, f->kind == dbFieldDescriptor::Boolean ? "SELECT NOT ?1" : "SELECT ?1");
        std::string text = "值-" + f->name;
        const int1 bytes[] = { 0, -1, int1(i) };
        switch (f->kind) {
        case dbFieldDescriptor::Boolean:
            f->bind(q.stmt, 1, defaults);
            break;
        case dbFieldDescriptor::Real:
            sqlite3_bind_double(q.stmt, 1, 131072.01 + double(i));
            break;
        case dbFieldDescriptor::Text:
            sqlite3_bind_text(q.stmt, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            break;
        case dbFieldDescriptor::Bytes:
            sqlite3_bind_blob(q.stmt, 1, bytes, sizeof bytes, SQLITE_TRANSIENT);
            break;
        case dbFieldDescriptor::Date:
            sqlite3_bind_int64(q.stmt, 1, 1700000000 + i);
            break;
        case dbFieldDescriptor::Reference:
            sqlite3_bind_int64(q.stmt, 1, 1000 + i);
            break;
        default:
            sqlite3_bind_int64(q.stmt, 1, 10 + i);
        }
        ASSERT_TRUE(q.row());
        f->fetch(q.stmt, 0, record, texts);
        Sql held(db, "SELECT ?1 IS ?2");
        f->bind(held.stmt, 1, record);
        sqlite3_bind_value(held.stmt, 2, sqlite3_column_value(q.stmt, 0));
        EXPECT_TRUE(held.row() && held.integer(0) == 1) << f->name << " cannot hold " << q.text(0);
    }
}

template <class T> void expectRoundTrip(sqlite3* db)
{
    SCOPED_TRACE(T::dbTableName);
    const dbTableDescriptor& table = dbDescriptorOf<T>();
    T defaults;
    T record;
    dbTextStore texts;
    setEveryField(db, table, &record, &defaults, texts);
    for (const auto& f : table.fields)
        EXPECT_FALSE(sameValue(db, *f, &record, &defaults)) << f->name << " was left at its default";
    // Each field was given its own value: two that still agree are stored in one member.
    for (const auto& f : table.fields) {
        for (const auto& g : table.fields) {
            if (f != g && !f->isArrayTable() && !g->isArrayTable() && f->kind != dbFieldDescriptor::Boolean) {
                EXPECT_FALSE(sameValue(db, *f, &record, *g, &record)) << f->name << " and " << g->name;
            }
        }
    }

    dbReference<T> ref = insert(record);
    dbCursor<T> cursor;
    T* stored = cursor.at(ref);
    ASSERT_NE(stored, nullptr);
    for (const auto& f : table.fields)
        EXPECT_TRUE(sameValue(db, *f, &record, stored)) << f->name;
}

// The default of a field by its kind: texts "", numbers 0, dates -1, arrays empty.
bool hasDefault(sqlite3* db, const dbFieldDescriptor& f, const void* record,
    const std::map<std::string, int64_t>& special, const std::string& key)
{
    if (f.isArrayTable())
        return f.getRefs(record).empty();
    Sql q(db, "SELECT ?1 IS ?2");
    f.bind(q.stmt, 1, record);
    if (auto found = special.find(key); found != special.end())
        sqlite3_bind_int64(q.stmt, 2, found->second);
    else if (f.kind == dbFieldDescriptor::Text)
        sqlite3_bind_text(q.stmt, 2, "", 0, SQLITE_STATIC);
    else if (f.kind == dbFieldDescriptor::Bytes)
        sqlite3_bind_zeroblob(q.stmt, 2, 0);
    else
        sqlite3_bind_int64(q.stmt, 2, f.kind == dbFieldDescriptor::Date ? -1 : 0);
    return q.row() && q.integer(0) == 1;
}

std::set<std::vector<std::string>> indexesOf(sqlite3* db, const std::string& table)
{
    std::set<std::vector<std::string>> indexes;
    Sql list(db, "SELECT name FROM pragma_index_list(?1)");
    sqlite3_bind_text(list.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (list.row()) {
        Sql info(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        std::string index = list.text(0);
        sqlite3_bind_text(info.stmt, 1, index.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> columns;
        while (info.row())
            columns.push_back(info.text(0));
        indexes.insert(columns);
    }
    return indexes;
}

} // namespace

using RecordSchema = RecordDatabase;

TEST_F(RecordSchema, EmptyFolderGetsEveryTableWithItsFieldsInOrder)
{
    ASSERT_EQ(AllRecordTypes::size, std::size(expectedSchema));
    // The program registers exactly these tables; the Test* tables are this test program's own,
    // registered when one of its database tests runs first.
    std::set<std::string> registered;
    for (const dbTableDescriptor* table : dbTableDescriptor::registry())
        if (!table->name.starts_with("Test"))
            registered.insert(table->name);
    std::set<std::string> expectedTables;
    for (const TableSchema& schema : expectedSchema)
        expectedTables.insert(schema.table);
    EXPECT_EQ(registered, expectedTables);
    for (const TableSchema& schema : expectedSchema) {
        SCOPED_TRACE(schema.table);
        std::vector<std::string> columns;
        Sql info(
            handle(), std::string("SELECT name FROM pragma_table_info('") + schema.table + "') ORDER BY cid");
        while (info.row())
            if (info.text(0) != "_oid")
                columns.push_back(info.text(0));
        std::vector<std::string> expectedColumns;
        for (const std::string& field : words(schema.fields)) {
            if (field[0] != '*') {
                expectedColumns.push_back(field);
                continue;
            }
            Sql link(handle(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
            std::string name = std::string(schema.table) + "_" + field.substr(1);
            sqlite3_bind_text(link.stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_TRUE(link.row());
            EXPECT_EQ(link.integer(0), 1) << name;
        }
        EXPECT_EQ(columns, expectedColumns);
    }
    EXPECT_TRUE(reopen()) << "a second open of the same file";
}

TEST_F(RecordSchema, EveryFieldOfEveryRecordTypeReadsBackAsStored)
{
    forEachRecordType(AllRecordTypes {}, [&]<class T>() { expectRoundTrip<T>(handle()); });
}

TEST_F(RecordSchema, DefaultConstructedRecordsHaveNoUnsetField)
{
    setCurrentTimeForTesting(makeDbDateTime(2026, 5, 4, 15, 30).stamp);
    const std::map<std::string, int64_t> special = {
        { "Member.pbExpireDate", makeDbDateTime(2001, 1, 1).stamp },
        { "Discount.startDate", 0 },
        { "Discount.endDate", 0 },
        // The appointment book runs from 09:00 to 20:00 of the day the row is made.
        { "Setting.fromTime", makeDbDateTime(2026, 5, 4, 9, 0).stamp },
        { "Setting.toTime", makeDbDateTime(2026, 5, 4, 20, 0).stamp },
        { "Setting.minute", 60 },
        { "BackupRecord.everyday", 1 },
        { "BackupRecord.totalBackup", 7 },
        { "BackupRecord.hour", 1 },
        { "AboutConfig.version", 1 },
    };
    forEachRecordType(AllRecordTypes {}, [&]<class T>() {
        SCOPED_TRACE(T::dbTableName);
        // Default-initialised over garbage: a field without an initialiser keeps the garbage.
        alignas(T) unsigned char memory[sizeof(T)];
        std::memset(memory, 0x5A, sizeof memory);
        T* record = new (memory) T;
        for (const auto& f : dbDescriptorOf<T>().fields)
            EXPECT_TRUE(
                hasDefault(handle(), *f, record, special, std::string(T::dbTableName) + "." + f->name))
                << f->name;

        dbReference<T> ref = insert(*record);
        dbCursor<T> cursor;
        T* stored = cursor.at(ref);
        ASSERT_NE(stored, nullptr);
        for (const auto& f : dbDescriptorOf<T>().fields)
            EXPECT_TRUE(sameValue(handle(), *f, record, stored)) << f->name;
        record->~T();
    });
    setCurrentTimeForTesting(-1);
}

TEST_F(RecordSchema, SaleQuantitiesHoldMoreThanAByte)
{
    ProductSale sale;
    sale.quantity = 200; // two lines of 100
    dbReference<ProductSale> saleRef = insert(sale);
    ProductSaleItem item;
    item.quantity = 300;
    item.sale = saleRef;
    dbReference<ProductSaleItem> itemRef = insert(item);

    dbCursor<ProductSale> sales;
    dbCursor<ProductSaleItem> items;
    EXPECT_EQ(sales.at(saleRef)->quantity, 200);
    EXPECT_EQ(items.at(itemRef)->quantity, 300);
}

TEST_F(RecordSchema, ProductSaleOwnsItsItemsInOrder)
{
    ProductSale sale;
    ProductSale other;
    dbReference<ProductSale> saleRef = insert(sale);
    dbReference<ProductSale> otherRef = insert(other);
    std::vector<dbReference<ProductSaleItem>> lines;
    for (int quantity : { 3, 1, 2 }) {
        ProductSaleItem item;
        item.quantity = quantity;
        item.sale = saleRef;
        lines.push_back(insert(item));
    }
    ProductSaleItem otherItem;
    otherItem.sale = otherRef;
    dbReference<ProductSaleItem> otherLine = insert(otherItem);

    dbCursor<ProductSale> sales(dbCursorForUpdate);
    ASSERT_NE(sales.at(saleRef), nullptr);
    EXPECT_EQ(sales->items, (dbArray<dbReference<ProductSaleItem>> { lines[0], lines[1], lines[2] }));

    dbCursor<ProductSaleItem> items(dbCursorForUpdate);
    ASSERT_NE(items.at(lines[1]), nullptr);
    items.remove();
    ASSERT_NE(sales.at(saleRef), nullptr);
    EXPECT_EQ(sales->items, (dbArray<dbReference<ProductSaleItem>> { lines[0], lines[2] }));

    sales.remove();
    EXPECT_EQ(items.select(), 1);
    EXPECT_EQ(items.currentId(), otherLine);
}

TEST_F(RecordSchema, ReferenceArraysKeepTheirOrderAndOwnNothing)
{
    std::vector<dbReference<ServiceCategory>> categories;
    for (const char* name : { "面部", "身體", "美甲" }) {
        ServiceCategory category;
        category.name = name;
        categories.push_back(insert(category));
    }
    Package offer;
    offer.services = { categories[2], categories[0], categories[1] };
    dbReference<Package> offerRef = insert(offer);
    Package forAll;
    dbReference<Package> forAllRef = insert(forAll);

    dbCursor<Package> packages;
    EXPECT_EQ(packages.at(offerRef)->services, offer.services);
    EXPECT_TRUE(packages.at(forAllRef)->services.empty());

    PurchaseItem first;
    PurchaseItem second;
    PurchaseOrder order;
    order.purchaseItems = { insert(second), insert(first) };
    dbReference<PurchaseOrder> orderRef = insert(order);
    dbCursor<PurchaseOrder> orders(dbCursorForUpdate);
    ASSERT_NE(orders.at(orderRef), nullptr);
    EXPECT_EQ(orders->purchaseItems, order.purchaseItems);
    orders.remove();
    EXPECT_EQ(dbCursor<PurchaseItem>().select(), 2);
}

TEST_F(RecordSchema, ComparedColumnsAreIndexed)
{
    const std::pair<const char*, std::vector<std::string>> named[] = {
        { "Member", { "id" } },
        { "PurchaseOrder", { "id" } },
        { "PurchaseOrder", { "transDate" } },
        { "Supplier", { "id" } },
        { "Appointment", { "transDate" } },
        { "PackageBuy", { "member", "id" } },
        { "PackageBuy", { "service", "member" } },
        { "PackageUse", { "service", "member" } },
        { "Sale", { "service", "member" } },
        { "ColWidth", { "type", "col" } },
    };
    for (const auto& [table, columns] : named)
        EXPECT_TRUE(indexesOf(handle(), table).count(columns)) << table << " " << columns.front();

    const std::set<std::string> compared = { "member", "service", "employee", "employee2", "packageBuy",
        "discountUse", "discount", "product", "sale", "category" };
    for (const dbTableDescriptor* table : dbTableDescriptor::registry()) {
        auto indexes = indexesOf(handle(), table->name);
        for (const auto& f : table->fields) {
            if (f->kind == dbFieldDescriptor::Reference && compared.count(f->name)) {
                // An index that begins with the column serves a search by it.
                bool searchable = std::any_of(indexes.begin(), indexes.end(),
                    [&](const std::vector<std::string>& columns) { return columns.front() == f->name; });
                EXPECT_TRUE(searchable) << table->name << "." << f->name;
            }
        }
    }

    Sql plan(handle(), "EXPLAIN QUERY PLAN SELECT _oid FROM PackageBuy WHERE member=?1 AND id=?2");
    ASSERT_TRUE(plan.row());
    EXPECT_NE(plan.text(3).find("idx_PackageBuy_member_id"), std::string::npos) << plan.text(3);
}

TEST_F(RecordSchema, FontFieldsKeepTheFontDescription)
{
    const QString description = "Noto Sans CJK TC,12,-1,5,700,1,0,0,0,0,0,0,0,0,0,1,粗體";
    POSReceiptSetup setup;
    setup.titleFont = fontBytes(description);
    dbReference<POSReceiptSetup> ref = insert(setup);
    dbCursor<POSReceiptSetup> cursor;
    EXPECT_EQ(fontDescription(cursor.at(ref)->titleFont), description);
    EXPECT_EQ(fontDescription(cursor->chineseFont), QString());
}

// The searches of lists and reports and the sums over large tables use an index, and a file
// without one gets it when it is opened.
TEST_F(RecordSchema, SearchesAndSumsUseTheirIndexes)
{
    struct Case {
        std::string sql;
        std::string plan; // part of the plan's detail
    };
    std::vector<Case> cases;
    for (const char* table :
        { "Sale", "ProductSale", "PackageBuy", "PackageUse", "DiscountUse", "BeautyUse" })
        cases.push_back({ std::string("SELECT _oid FROM ") + table
                + " WHERE transDate>=?1 AND transDate<?2 ORDER BY transDate",
            std::string("INDEX idx_") + table + "_transDate (transDate>? AND transDate<?)" });
    const std::string activePackages
        = "USING COVERING INDEX idx_PackageBuy_member_expireDate_priceLeft_minuteLeft";
    cases.push_back({ "SELECT 1 FROM PackageBuy WHERE member=?1 AND (priceLeft>0 OR minuteLeft>0) AND "
                      "expireDate>?2 LIMIT 1",
        activePackages + " (member=? AND expireDate>?)" });
    cases.push_back({ "SELECT sum(priceLeft) FROM PackageBuy", activePackages });
    cases.push_back(
        { "SELECT max(invoiceNo) FROM PackageBuy", "USING COVERING INDEX idx_PackageBuy_invoiceNo" });
    cases.push_back(
        { "SELECT _oid FROM Member ORDER BY id LIMIT ?1 OFFSET ?2", "USING COVERING INDEX idx_Member_id" });
    // The member search's "contains" terms are tested on the index, in number order.
    cases.push_back({ "SELECT _oid FROM Member WHERE instr(upper(english),?1)>0 AND (instr(mobile,?2)>0 OR "
                      "instr(homeTel,?2)>0 OR instr(officeTel,?2)>0) ORDER BY id LIMIT ?3 OFFSET ?4",
        "USING COVERING INDEX idx_Member_id_english_chinese_hkid_mobile_homeTel_officeTel" });

    cases.push_back({ "SELECT max(invoiceNo) FROM Sale", "USING COVERING INDEX idx_Sale_invoiceNo" });
    // A product typed or scanned by its number, at the counter and into a purchase order.
    cases.push_back({ "SELECT _oid FROM Product WHERE id=?1", "USING COVERING INDEX idx_Product_id (id=?)" });
    // The refusals to delete a supplier or an order category look for one user of it.
    for (const char* use :
        { "PurchaseOrder WHERE supplier", "PurchaseOrder WHERE category", "Supplier WHERE poCategory" }) {
        const std::string sql = use;
        const std::string table = sql.substr(0, sql.find(' '));
        const std::string field = sql.substr(sql.rfind(' ') + 1);
        cases.push_back({ "SELECT 1 FROM " + sql + "=?1 LIMIT 1",
            "USING COVERING INDEX idx_" + table + "_" + field + " (" + field + "=?)" });
    }
    cases.push_back(
        { "SELECT max(invoiceNo) FROM ProductSale", "USING COVERING INDEX idx_ProductSale_invoiceNo" });
    // The service import looks every row's service number, category and period up.
    for (const auto& [table, field] : { std::pair { "Service", "id" },
             std::pair { "ServiceCategory", "name" }, std::pair { "ServicePeriod", "name" } })
        cases.push_back({ std::string("SELECT 1 FROM ") + table + " WHERE " + field + "=?1 LIMIT 1",
            std::string("USING COVERING INDEX idx_") + table + "_" + field + " (" + field + "=?)" });
    // One employee's week reads that employee's appointments of the week, not of every year.
    cases.push_back({ "SELECT _oid FROM Appointment WHERE transDate>=?1 AND transDate<=?2 AND employee=?3 "
                      "ORDER BY transDate, _oid",
        "INDEX idx_Appointment_employee_transDate (employee=? AND transDate>? AND transDate<?)" });
    // The packages shared with a member: each share column through its own index.
    cases.push_back({ "SELECT _oid FROM PackageBuy WHERE (minuteLeft>0 OR priceLeft>0) AND (shareUser1=?1 OR "
                      "shareUser2=?1)",
        "USING INDEX idx_PackageBuy_shareUser2 (shareUser2=?)" });

    auto planOf = [&](const std::string& sql) {
        std::string plan;
        Sql explain(handle(), "EXPLAIN QUERY PLAN " + sql);
        while (explain.row())
            plan += explain.text(3) + "\n";
        return plan;
    };
    auto checkPlans = [&] {
        for (const Case& c : cases) {
            const std::string plan = planOf(c.sql);
            EXPECT_NE(plan.find(c.plan), std::string::npos) << c.sql << "\n" << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << c.sql << "\n" << plan;
        }
    };
    checkPlans();

    EXPECT_FALSE(Sql(handle(), "DROP INDEX idx_Sale_transDate").row());
    db.commit();
    ASSERT_TRUE(reopen());
    EXPECT_NE(planOf(cases.front().sql).find(cases.front().plan), std::string::npos);

    // The same plans on a file that holds SQLite's statistics of the ten busy years.
    db.close();
    putBusyYearsStatistics(db.databaseFile());
    ASSERT_TRUE(reopen());
    SCOPED_TRACE("with SQLite's statistics");
    checkPlans();
}
