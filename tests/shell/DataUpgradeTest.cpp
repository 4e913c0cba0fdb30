#include "ShellDatabase.h"

#include "data/Dates.h"
#include "data/SingleRow.h"
#include "shell/DataUpgrade.h"
#include "shell/Startup.h"
#include "support/FileContents.h"
#include "support/StatementWatch.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const dbDateTime joined = makeDbDateTime(2010, 1, 1);
const dbDateTime lastUse = makeDbDateTime(2017, 2, 1);
const dbDateTime expiry = makeDbDateTime(2030, 1, 1);

// One database of every kind of record the steps touch, stored at a given data version.
struct OldData {
    dbReference<Member> member, withoutPackages, removedMember;
    dbReference<ProductSale> oldSale, saleOfRemoved, nonMemberSale;
    dbReference<Appointment> appointmentOfRemoved, nonMemberAppointment;
    dbReference<PurchaseOrder> cancelled, kept;
    dbReference<PurchaseItem> cancelledItem, keptItem;
    dbReference<Product> product;

    explicit OldData(int version)
    {
        AboutConfig about;
        about.version = int2(version);
        insert(about);

        Member m;
        m.id = "A001";
        m.english = "chan tai man";
        m.hkid = "a123456(7)";
        m.applyDate = joined;
        member = insert(m);
        m.id = "A002";
        withoutPackages = insert(m);
        m.id = "A003";
        removedMember = insert(m);
        dbDatabase::current()->removeRecord(dbDescriptorOf<Member>(), removedMember.getOid());

        Employee e;
        e.permission = 0x7;
        insert(e);
        Discount d;
        insert(d);
        for (int type : { 0, 6, 8, 11 }) {
            ColWidth w;
            w.type = int1(type);
            w.width = 50;
            insert(w);
        }
        POSReceiptSetup setup;
        setup.autoPrint = true;
        setup.dec_len = 2;
        insert(setup);

        Product p;
        p.purchasePrice = 12.5;
        product = insert(p);
        ProductSale s;
        s.member = member;
        s.product = product;
        s.quantity = 2;
        s.price = 50;
        s.transDate = makeDbDateTime(2015, 3, 1);
        oldSale = insert(s);
        s.member = removedMember;
        s.transDate = makeDbDateTime(2019, 1, 1);
        saleOfRemoved = insert(s);
        s.member.setNull();
        nonMemberSale = insert(s);

        Sale single;
        single.member = member;
        single.transDate = makeDbDateTime(2016, 5, 1);
        insert(single);
        Sale nonMember;
        nonMember.transDate = makeDbDateTime(2020, 5, 1);
        insert(nonMember);
        PackageBuy buy;
        buy.member = member;
        buy.transDate = makeDbDateTime(2014, 1, 1);
        buy.expireDate = expiry;
        insert(buy);
        PackageUse use;
        use.member = member;
        use.transDate = lastUse;
        insert(use);
        Package offer;
        offer.day = 90;
        insert(offer);

        PurchaseItem item;
        cancelledItem = insert(item);
        keptItem = insert(item);
        PurchaseOrder order;
        order.cancel = true;
        order.purchaseItems = { cancelledItem };
        cancelled = insert(order);
        order.cancel = false;
        order.purchaseItems = { keptItem };
        kept = insert(order);

        Appointment a;
        a.member = removedMember;
        appointmentOfRemoved = insert(a);
        a.member.setNull();
        nonMemberAppointment = insert(a);
    }
};

// A shop stored at data version 34: members who joined on days of their own (the first on none),
// with last visits and package expiries as an earlier program left them, and single sales, product
// sales, package purchases and package uses at random dates, also of non-members and of members
// removed since. `expected` is what the upgrade is to make of every member's dates, worked out
// here as the records are made.
struct Version34Shop {
    struct Dates {
        dbDateTime visit;
        dbDateTime expiry;
        bool operator==(const Dates&) const = default;
    };
    std::map<oid_t, Dates> expected;

    Version34Shop(int memberCount, int recordCount)
    {
        std::mt19937 random(34);
        const dbDateTime noPackage = makeDbDateTime(2001, 1, 1);
        // Days from 1995 to 2024, so that some purchases expire before 1 January 2001.
        auto someDay = [&random] {
            return dbDateTime(makeDbDateTime(1995, 1, 1).stamp + int64_t(random() % 10950) * 86400);
        };
        AboutConfig about;
        about.version = 34;
        insert(about);
        std::vector<dbReference<Member>> members;
        for (int n = 0; n < memberCount; ++n) {
            const std::string id = "M" + std::to_string(n);
            Member member;
            member.id = id.c_str();
            member.applyDate = n == 0 ? dbDateTime() : someDay();
            member.visitDate = someDay();
            member.pbExpireDate = someDay();
            members.push_back(insert(member));
            expected[members.back().getOid()] = { member.applyDate, noPackage };
        }
        for (int n = 0; n < memberCount; n += 10) {
            dbDatabase::current()->removeRecord(dbDescriptorOf<Member>(), members[n].getOid());
            expected.erase(members[n].getOid());
        }
        auto someMember = [&] {
            const size_t n = random() % (members.size() + 1);
            return n < members.size() ? members[n] : dbReference<Member>();
        };
        for (int n = 0; n < recordCount; ++n) {
            const dbReference<Member> member = someMember();
            const dbDateTime date = someDay();
            dbDateTime expiry;
            auto add = [&](auto record) {
                record.member = member;
                record.transDate = date;
                insert(record);
            };
            if (n % 4 == 0) {
                add(Sale {});
            } else if (n % 4 == 1) {
                add(ProductSale {});
            } else if (n % 4 == 2) {
                PackageBuy buy;
                buy.expireDate = expiry = someDay();
                add(buy);
            } else {
                add(PackageUse {});
            }
            auto found = expected.find(member.getOid());
            if (found != expected.end()) {
                found->second.visit = std::max(found->second.visit, date);
                found->second.expiry = std::max(found->second.expiry, expiry);
            }
        }
    }
};

// Every member's last visit and package expiry as stored.
std::map<oid_t, Version34Shop::Dates> storedMemberDates()
{
    std::map<oid_t, Version34Shop::Dates> stored;
    dbCursor<Member> members;
    if (members.select() > 0) {
        do
            stored[members.currentOid()] = { members->visitDate, members->pbExpireDate };
        while (members.gotoNext());
    }
    return stored;
}

// Every row of every table of the open database, each as a line of its table's name and its
// values, in order.
std::vector<std::string> everyRow()
{
    std::vector<std::string> lines;
    for (const dbRow& table : mainDatabase.selectRows("SELECT name FROM sqlite_schema WHERE type='table'")) {
        const std::string name = table.text(0);
        for (const dbRow& row : mainDatabase.selectRows(("SELECT * FROM \"" + name + "\"").c_str())) {
            std::string line = name;
            for (int column = 0; column < row.size(); ++column) {
                const dbValue& value = row.value(column);
                if (const double* real = std::get_if<double>(&value)) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.17g", *real);
                    line += std::string("|") + text;
                } else {
                    line += (row.isNull(column) ? "|null" : "|'" + row.text(column) + "'");
                }
            }
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

template <class T> bool exists(dbReference<T> ref)
{
    return dbDatabase::current()->exists(dbDescriptorOf<T>(), ref.getOid());
}

bool hasColumnWidths(int type)
{
    dbCursor<ColWidth> widths;
    dbQuery query;
    query = "type=", type;
    return widths.select(query) > 0;
}

void upgrade()
{
    KesraCursor<AboutConfig> about(dbCursorForUpdate);
    ASSERT_EQ(about.select(), 1);
    upgradeData(about);
}

// The steps a stored version runs: steps 22 to 33 each when the version is below it, step 21
// only from version 1, steps 34 and 35 both when it is below 35.
struct UpgradeCase {
    int stored;
    int firstStep; // 0: none
};

// How a failure names the case.
void PrintTo(const UpgradeCase& c, std::ostream* out)
{
    *out << "stored version " << c.stored << ", first step " << c.firstStep;
}

class DataUpgrade : public ShellDatabase, public ::testing::WithParamInterface<UpgradeCase> {
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        ASSERT_TRUE(mainDatabase.open("Orvalis"));
    }
};

} // namespace

TEST_P(DataUpgrade, RunsTheStepsItsStoredVersionCallsFor)
{
    const UpgradeCase c = GetParam();
    OldData data(c.stored);
    auto ran = [&c](int step) { return c.firstStep != 0 && c.firstStep <= step; };
    const int changesBefore = sqlite3_total_changes(mainDatabase.handle());

    upgrade();

    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, std::max(c.stored, currentDataVersion));
    if (!ran(35)) {
        EXPECT_EQ(sqlite3_total_changes(mainDatabase.handle()), changesBefore) << "nothing may change";
        return;
    }
    // 21: the payment methods of a new database
    std::vector<std::string> methods;
    forEachRecord<Payment>([&methods](const Payment& payment) {
        EXPECT_EQ(payment.fixed, 0);
        EXPECT_EQ(payment.ratio, 0.0);
        methods.push_back(payment.method);
    });
    const std::vector<std::string> newMethods { "現金", "EPS", "VISA" };
    EXPECT_EQ(methods, ran(21) ? newMethods : std::vector<std::string>());
    // 22: a sale of one product gets that product as its only item; no second receipt layout
    dbCursor<ProductSale> sales;
    ASSERT_NE(sales.at(data.oldSale), nullptr);
    EXPECT_EQ(sales->items.length(), ran(22) ? 1u : 0u);
    EXPECT_EQ(sales->product.isNull(), ran(22));
    EXPECT_EQ(sales->receive, ran(22) ? 50.0 : 0.0);
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    if (ran(22)) {
        dbCursor<ProductSaleItem> item;
        ASSERT_NE(item.at(sales->items[0]), nullptr);
        EXPECT_EQ(item->product, data.product);
        EXPECT_EQ(item->quantity, 2);
        EXPECT_EQ(item->price, 50.0);
        EXPECT_EQ(item->sale, data.oldSale);
        EXPECT_EQ(item->cost, ran(30) ? 12.5 : 0.0);
    }
    // 23 and 24: employees' rights and roles, discounts from the non-member price
    Employee employee = allRecords<Employee>().at(0);
    EXPECT_EQ(employee.permission, ran(23) ? 0xFFFF : 0x7);
    EXPECT_EQ(employee.buyPackage && employee.usePackage && employee.sale && employee.saleProduct, ran(24));
    EXPECT_FALSE(employee.appointment);
    EXPECT_EQ(allRecords<Discount>().at(0).originalPrice, ran(24));
    // 25 and 28: stored widths of lists whose columns changed
    EXPECT_TRUE(hasColumnWidths(0));
    EXPECT_EQ(hasColumnWidths(8), !ran(25));
    EXPECT_EQ(hasColumnWidths(6), !ran(28));
    EXPECT_EQ(hasColumnWidths(11), !ran(28));
    // 26: automatic printing as a count
    EXPECT_EQ(allRecords<POSReceiptSetup>().at(0).autoPrintCount, ran(26) ? 1 : 0);
    // 27: upper-case English names and identity numbers
    dbCursor<Member> members;
    ASSERT_NE(members.at(data.member), nullptr);
    EXPECT_STREQ(members->english, ran(27) ? "CHAN TAI MAN" : "chan tai man");
    EXPECT_STREQ(members->hkid, ran(27) ? "A123456(7)" : "a123456(7)");
    // 29: the average cost starts from the purchase price
    EXPECT_EQ(allRecords<Product>().at(0).averagePrice, ran(29) ? 12.5 : 0.0);
    // 31: device settings, package validity, cancelled orders go with their items
    EXPECT_EQ(countOf<SystemConfig>(), ran(31) ? 1 : 0);
    EXPECT_EQ(allRecords<Package>().at(0).day, ran(31) ? 365 : 90);
    EXPECT_EQ(exists(data.cancelled), !ran(31));
    EXPECT_EQ(exists(data.cancelledItem), !ran(31));
    EXPECT_TRUE(exists(data.kept));
    EXPECT_TRUE(exists(data.keptItem));
    // 32 and 33: records of removed members go, non-members' stay
    EXPECT_EQ(exists(data.appointmentOfRemoved), !ran(32));
    EXPECT_TRUE(exists(data.nonMemberAppointment));
    EXPECT_EQ(exists(data.saleOfRemoved), !ran(33));
    EXPECT_TRUE(exists(data.nonMemberSale));
    // 34 and 35: last visit and latest package expiry
    EXPECT_EQ(members->visitDate, lastUse);
    EXPECT_EQ(members->pbExpireDate, expiry);
    ASSERT_NE(members.at(data.withoutPackages), nullptr);
    EXPECT_EQ(members->visitDate, joined);
    EXPECT_EQ(members->pbExpireDate, makeDbDateTime(2001, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(StoredVersions, DataUpgrade,
    ::testing::Values(UpgradeCase { 1, 21 }, UpgradeCase { 2, 22 }, UpgradeCase { 20, 22 },
        UpgradeCase { 21, 22 }, UpgradeCase { 25, 26 }, UpgradeCase { 32, 33 }, UpgradeCase { 34, 34 },
        UpgradeCase { 35, 0 }, UpgradeCase { 40, 0 }),
    [](const auto& info) { return "Version" + std::to_string(info.param.stored); });

TEST_F(ShellDatabase, UpgradeOfANewDatabaseLeavesTheStartingRows)
{
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    AboutConfig about;
    insert(about);
    upgrade();
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 35);
    EXPECT_EQ(countOf<Payment>(), 3);
    EXPECT_EQ(countOf<POSReceiptSetup>(), 1);
    std::vector<SystemConfig> config = allRecords<SystemConfig>();
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].drawer, 0);
    EXPECT_EQ(config[0].display, 0);
}

TEST_F(ShellDatabase, UpgradeIsLostTogetherOnRollback)
{
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    {
        OldData data(2);
    }
    mainDatabase.commit();
    upgrade();
    mainDatabase.rollback();
    EXPECT_EQ(allRecords<AboutConfig>().at(0).version, 2);
    EXPECT_EQ(countOf<SystemConfig>(), 0);
    EXPECT_EQ(allRecords<Employee>().at(0).permission, 0x7);
}

// Killed at any moment after its upgrade has begun, a first start leaves the data as they were
// stored: the next start upgrades them again, to what a start that was not killed makes of them,
// which gives every member its last visit and package expiry.
TEST_F(ShellDatabase, AnUpgradeKilledAnywhereIsRedoneAtTheNextStart)
{
    ASSERT_TRUE(mainDatabase.open("Orvalis"));
    const Version34Shop shop(1000, 20000);
    mainDatabase.commit();
    mainDatabase.close();
    const QString database = folder.file("Orvalis.kes");
    ASSERT_FALSE(QFile::exists(database + "-wal"));
    const QByteArray stored = readFileBytes(database);

    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
    mainDatabase.commit();
    const auto took
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    EXPECT_TRUE(storedMemberDates() == shop.expected);
    const std::vector<std::string> upgraded = everyRow();
    mainDatabase.close();

    std::mt19937 random(35);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QFile::remove(database + "-wal");
        ASSERT_TRUE(writeFileBytes(database, stored));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child tells when the upgrade writes its first row, and when the start has committed.
            close(pipeFds[0]);
            StatementWatch watch;
            watch.onWrite = [toldTo = pipeFds[1], told = false](
                                const char*) mutable { told = told || write(toldTo, "u", 1) == 1; };
            if (startDatabase(mainDatabase) != DatabaseStart::Ready)
                _exit(3);
            mainDatabase.commit();
            _exit(write(pipeFds[1], "c", 1) == 1 ? 0 : 4);
        }
        close(pipeFds[1]);
        char told = 0;
        ASSERT_EQ(read(pipeFds[0], &told, 1), 1) << "no upgrade began";
        usleep(useconds_t(random() % uint64_t(took.count() + 1)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        interrupted += read(pipeFds[0], &told, 1) == 1 ? 0 : 1;
        close(pipeFds[0]);

        ASSERT_EQ(startDatabase(mainDatabase), DatabaseStart::Ready);
        mainDatabase.commit();
        EXPECT_TRUE(everyRow() == upgraded);
        mainDatabase.close();
    }
    EXPECT_GT(interrupted, 0) << "every upgrade ended before it was killed";
}
