#include "BusyYears.h"

#include "data/Dates.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/DataUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace BusyYears {

namespace {

    const char* const surnames[][2]
        = { { "陳", "CHAN" }, { "李", "LEE" }, { "張", "CHEUNG" }, { "黃", "WONG" }, { "何", "HO" },
              { "林", "LAM" }, { "吳", "NG" }, { "劉", "LAU" }, { "梁", "LEUNG" }, { "鄭", "CHENG" },
              { "楊", "YEUNG" }, { "蔡", "CHOI" }, { "許", "HUI" }, { "謝", "TSE" }, { "麥", "MAK" },
              { "鍾", "CHUNG" }, { "馮", "FUNG" }, { "曾", "TSANG" }, { "郭", "KWOK" }, { "羅", "LAW" } };
    const char* const given[][2] = { { "大", "TAI" }, { "文", "MAN" }, { "小", "SIU" }, { "明", "MING" },
        { "嘉", "KA" }, { "欣", "YAN" }, { "美", "MEI" }, { "玲", "LING" }, { "志", "CHI" }, { "偉", "WAI" },
        { "家", "KA" }, { "豪", "HO" }, { "詠", "WING" }, { "詩", "SZE" }, { "子", "TSZ" }, { "晴", "CHING" },
        { "俊", "CHUN" }, { "傑", "KIT" }, { "淑", "SHUK" }, { "芬", "FUN" }, { "麗", "LAI" },
        { "華", "WAH" }, { "秀", "SAU" }, { "英", "YING" }, { "峯", "FUNG" }, { "婷", "TING" },
        { "穎", "WING" }, { "慧", "WAI" } };
    const char* const westernNames[] = { "MARY", "JOYCE", "CHERRY", "KELLY", "PEGGY", "WINNIE", "IVY",
        "CANDY", "JENNY", "ANGEL", "FIONA", "GRACE" };

    constexpr int64_t day = 86400;
    constexpr int64_t tenYears = 3653 * day;

    std::string marker(const std::string& folder)
    {
        return folder + "/complete";
    }

    // An identity card number with its check digit: one letter, six digits, the check in brackets.
    std::string hkid(std::mt19937& random)
    {
        char letter = char('A' + random() % 26);
        int digits = int(random() % 1000000);
        char text[16];
        std::snprintf(text, sizeof text, "%c%06d", letter, digits);
        int sum = 8 * 36 + 7 * (letter - 'A' + 10);
        for (int i = 0; i < 6; ++i)
            sum += (6 - i) * (text[1 + i] - '0');
        const int check = (11 - sum % 11) % 11;
        return std::string(text) + "(" + (check == 10 ? std::string("A") : std::to_string(check)) + ")";
    }

    std::string telephone(std::mt19937& random, const char* firsts)
    {
        const size_t count = std::strlen(firsts);
        char text[16];
        std::snprintf(text, sizeof text, "%c%07d", firsts[random() % count], int(random() % 10000000));
        return text;
    }

    // The members of an earlier era have numbers of series of their own, which no number of the
    // newest era contains, so that a number search finds the same members at every size.
    std::string olderMemberNumber(int era, int n)
    {
        static const char series[] = { 'H', 'K', 'M', 'N' };
        char text[16];
        const int eraBase = (era - 1) * members;
        if (n % 50 == 49)
            std::snprintf(text, sizeof text, "Y%06d", eraBase + n);
        else
            std::snprintf(text, sizeof text, "%c%05d", series[n % 4], (eraBase + n) / 4);
        return text;
    }

    // Texts of records built in a loop live until the record is inserted (a deque keeps them in place).
    struct Texts {
        std::deque<std::string> held;
        const char* operator()(std::string text)
        {
            held.push_back(std::move(text));
            return held.back().c_str();
        }
    };

    // The reference records every era of the shop shares.
    struct ReferenceData {
        std::vector<dbReference<Employee>> employees;
        std::vector<dbReference<Service>> services;
        std::vector<dbReference<Payment>> payments;
        std::vector<dbReference<Product>> products;
        std::vector<dbReference<Discount>> discounts;
        std::vector<dbReference<Beauty>> beauties;

        void add()
        {
            AboutConfig about;
            about.version = currentDataVersion;
            about.regName = "美容中心";
            insert(about);
            const char* categoryNames[]
                = { "面部護理", "身體按摩", "脫毛", "美甲", "纖體", "眼部護理", "頭皮護理", "其他" };
            std::vector<dbReference<ServiceCategory>> categories;
            for (const char* name : categoryNames) {
                ServiceCategory c;
                c.name = name;
                categories.push_back(insert(c));
            }
            Texts t;
            for (int i = 0; i < 40; ++i) {
                Service s;
                s.category = categories[i % categories.size()];
                s.minute = int2(30 + 15 * (i % 5));
                s.price = 380 + 40 * i;
                s.id = t("S" + std::to_string(100 + i));
                services.push_back(insert(s));
            }
            for (const char* method : { "現金", "信用卡", "八達通", "支票", "轉數快" }) {
                Payment p;
                p.method = method;
                p.ratio = 1.5;
                payments.push_back(insert(p));
            }
            for (int i = 0; i < 20; ++i) {
                Employee e;
                e.id = t("E" + std::to_string(10 + i));
                e.name = t(std::string(surnames[i % 20][0]) + given[i % 28][0] + given[(i * 7) % 28][0]);
                employees.push_back(insert(e));
            }
            for (int i = 0; i < 200; ++i) {
                Product p;
                p.id = t("P" + std::to_string(10000 + i));
                p.name = t("護膚品 " + std::to_string(i));
                p.salePrice = 100 + i * 5;
                p.memberPrice = 90 + i * 5;
                p.averagePrice = 50 + i * 2;
                p.quantity = 1000;
                products.push_back(insert(p));
            }
            for (int i = 0; i < 6; ++i) {
                Discount d;
                d.name = t("優惠 " + std::to_string(i));
                d.ratio = int1(10 + i * 5);
                discounts.push_back(insert(d));
            }
            for (int i = 0; i < 10; ++i) {
                Beauty b;
                b.name = t("美容品 " + std::to_string(i));
                beauties.push_back(insert(b));
            }
        }
    };

    // Ten years of the shop's records: era 0 the newest ten years, which end on `today`; era e the
    // ten years before era e - 1, with members of their own who come no more after their era.
    struct Builder {
        Builder(const ReferenceData& shared, int era, int64_t today)
            : random(uint32_t(20260101 + era))
            , today(today)
            , now(today - era * tenYears)
            , start(now - tenYears)
            , era(era)
            , employees(shared.employees)
            , services(shared.services)
            , payments(shared.payments)
            , products(shared.products)
            , discounts(shared.discounts)
            , beauties(shared.beauties)
        {
        }

        std::mt19937 random;
        const int64_t today;
        const int64_t now; // the end of the era
        const int64_t start;
        const int era;
        // Invoice numbers of earlier eras lie above those of the newest, which are those of size 1.
        int invoiceBase() const { return era * 10000000; }
        std::string number(int n) const { return era == 0 ? memberNumber(n) : olderMemberNumber(era, n); }
        std::vector<dbReference<Member>> members;
        std::vector<int64_t> joined;
        const std::vector<dbReference<Employee>>& employees;
        const std::vector<dbReference<Service>>& services;
        const std::vector<dbReference<Payment>>& payments;
        const std::vector<dbReference<Product>>& products;
        const std::vector<dbReference<Discount>>& discounts;
        const std::vector<dbReference<Beauty>>& beauties;
        struct Bought {
            dbReference<PackageBuy> ref;
            int member;
            int64_t date;
            std::string id;
        };
        std::vector<Bought> bought;

        int pick(size_t count) { return int(random() % count); }
        // Busy members come back often: a skewed choice of member.
        int someMember()
        {
            std::uniform_real_distribution<double> u(0, 1);
            return int(double(members.size()) * u(random) * u(random) * 0.7
                + double(random() % members.size()) * 0.3);
        }
        int64_t dateAfter(int64_t from)
        {
            return from + int64_t(random() % uint64_t(std::max<int64_t>(now - from, 1)));
        }

        void addMembers()
        {
            for (int n = 0; n < BusyYears::members; ++n) {
                Texts t;
                Member m;
                const int surname = pick(20), first = pick(28), second = pick(28);
                m.id = t(number(n));
                m.chinese = t(std::string(surnames[surname][0]) + given[first][0] + given[second][0]);
                m.english = t(random() % 5 == 0
                        ? std::string(westernNames[pick(12)]) + " " + surnames[surname][1]
                        : std::string(surnames[surname][1]) + " " + given[first][1] + " " + given[second][1]);
                m.sex = int1(random() % 10 < 8);
                m.birthDay = int1(1 + pick(28));
                m.birthMonth = int1(1 + pick(12));
                m.birthYear = int2(1950 + pick(55));
                m.hkid = t(hkid(random));
                m.mobile = t(telephone(random, "5679"));
                if (random() % 3 == 0)
                    m.homeTel = t(telephone(random, "23"));
                if (random() % 4 == 0)
                    m.officeTel = t(telephone(random, "23"));
                m.address1 = t("九龍旺角彌敦道 " + std::to_string(1 + pick(700)) + " 號");
                m.email = t("member" + std::to_string(n) + "@example.com");
                // Members join over the years; number order follows the joining order.
                const int64_t applied = start + tenYears * n / BusyYears::members;
                m.applyDate = dbDateTime(applied);
                m.visitDate = dbDateTime(dateAfter(applied));
                m.vip = random() % 10 == 0;
                m.mark = double(pick(5000));
                members.push_back(insert(m));
                joined.push_back(applied);
            }
        }

        void addPackages()
        {
            std::vector<int> perMember(members.size(), 0);
            for (int i = 0; i < packageBuys; ++i) {
                Texts t;
                const int member = someMember();
                PackageBuy p;
                p.member = members[member];
                const int64_t date = dateAfter(joined[member]);
                p.transDate = dbDateTime(date);
                p.id = t(std::to_string(++perMember[member]));
                p.service = services[pick(services.size())];
                p.description = t("療程套票 " + std::to_string(6 + pick(20)) + " 次");
                p.price = 2000 + 500 * pick(16);
                const bool timed = random() % 3 == 0;
                p.minute = int2(timed ? 600 : 0);
                p.expireDate = dbDateTime(date + 365 * day);
                p.payment = payments[pick(payments.size())];
                // Packages of the last year are partly used; older ones mostly used up.
                const bool recent = today - date < 365 * day;
                p.priceLeft = recent || random() % 20 == 0 ? p.price * double(pick(100)) / 100 : 0;
                p.minuteLeft = int2(timed && recent ? pick(600) : 0);
                p.priceValue = p.priceLeft;
                p.invoiceNo = invoiceBase() + i + 1;
                p.receive = p.price;
                p.employee = employees[pick(employees.size())];
                bought.push_back({ insert(p), member, date, p.id });
            }
        }

        void addUses()
        {
            for (int i = 0; i < packageUses; ++i) {
                Texts t;
                const Bought& b = bought[pick(bought.size())];
                PackageUse u;
                u.employee = employees[pick(employees.size())];
                // Uses of the newest years that would come after today are dated today; those of an
                // earlier era stay inside it.
                const int64_t after = era == 0 ? 400 * day : std::clamp<int64_t>(now - b.date, 1, 400 * day);
                u.transDate = dbDateTime(std::min(now, b.date + int64_t(random() % uint64_t(after))));
                u.id = b.id.c_str();
                u.price = 300 + 20 * pick(20);
                u.minute = int2(60);
                u.member = members[b.member];
                u.user = t(number(b.member));
                u.service = services[pick(services.size())];
                u.priceValue = u.price;
                insert(u);
            }
        }

        void addSales()
        {
            for (int i = 0; i < sales; ++i) {
                Sale s;
                const int member = someMember();
                s.member = members[member];
                s.transDate = dbDateTime(dateAfter(joined[member]));
                s.description = "單次療程";
                s.price = 300 + 20 * pick(40);
                s.payment = payments[pick(payments.size())];
                s.service = services[pick(services.size())];
                s.minute = 60;
                s.employee = employees[pick(employees.size())];
                s.invoiceNo = invoiceBase() + i + 1;
                s.receive = s.price;
                insert(s);
            }
            for (int i = 0; i < productSales; ++i) {
                const int member = someMember();
                ProductSale s;
                s.member = members[member];
                s.transDate = dbDateTime(dateAfter(joined[member]));
                s.payment = payments[pick(payments.size())];
                s.employee = employees[pick(employees.size())];
                s.invoiceNo = invoiceBase() + i + 1;
                const int lines = 1 + int(random() % 3 == 0);
                for (int l = 0; l < lines; ++l) {
                    ProductSaleItem item;
                    item.product = products[pick(products.size())];
                    item.quantity = 1 + pick(3);
                    item.price = 100 + 10 * pick(50);
                    item.cost = item.price / 2;
                    s.items.append(insert(item));
                    s.quantity += item.quantity;
                    s.price += item.price * item.quantity;
                }
                s.receive = s.price;
                insert(s);
            }
            for (int i = 0; i < discountUses; ++i) {
                const int member = someMember();
                DiscountUse d;
                d.member = members[member];
                d.transDate = dbDateTime(dateAfter(joined[member]));
                d.description = "會員優惠";
                d.discount = discounts[pick(discounts.size())];
                insert(d);
            }
            for (int i = 0; i < beautyUses; ++i) {
                const int member = someMember();
                BeautyUse b;
                b.member = members[member];
                b.beauty = beauties[pick(beauties.size())];
                b.transDate = dbDateTime(dateAfter(joined[member]));
                b.complete = random() % 2 == 0;
                insert(b);
            }
        }
    };

} // namespace

std::string cacheFolder()
{
    const QByteArray chosen = qgetenv("ORVALIS_BENCH_CACHE");
    return chosen.isEmpty() ? std::string("/tmp/orvalis-bench") : chosen.toStdString();
}

std::string memberNumber(int n)
{
    // Four series of numbers, as a shop keeps them; a few walk-in customers numbered "Z...".
    static const char series[] = { 'A', 'B', 'C', 'V' };
    char text[16];
    if (n % 50 == 49)
        std::snprintf(text, sizeof text, "Z%05d", n);
    else
        std::snprintf(text, sizeof text, "%c%05d", series[n % 4], n / 4);
    return text;
}

int size()
{
    const int chosen = qEnvironmentVariableIntValue("ORVALIS_BENCH_SIZE");
    return chosen > 1 ? chosen : 1;
}

int memberCount()
{
    return members * size();
}

oid_t newestOid(int perEra, int n)
{
    return oid_t(int64_t(size() - 1) * perEra + n + 1);
}

namespace {

    std::string folderOfSize(const std::string& cache, int shopSize)
    {
        return cache + "/busy-years-" + std::to_string(shopSize);
    }

    // When the newest ten years of the data of size 1 end: its first member joined ten years before.
    int64_t endOfSizeOne(const std::string& cache)
    {
        const std::string file = "file:" + dataFolderOfSize(cache, 1) + "/Orvalis.kes?immutable=1";
        sqlite3* db = nullptr;
        sqlite3_stmt* first = nullptr;
        int64_t joined = 0;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(
                   db, "SELECT applyDate FROM Member ORDER BY _oid LIMIT 1", -1, &first, nullptr)
                == SQLITE_OK
            && sqlite3_step(first) == SQLITE_ROW)
            joined = sqlite3_column_int64(first, 0);
        sqlite3_finalize(first);
        sqlite3_close(db);
        if (joined == 0) {
            std::fprintf(stderr, "cannot read the first member of %s\n", file.c_str());
            std::exit(1);
        }
        return joined + tenYears;
    }

    // The shop of `shopSize` times ten years ending on `today`: the reference records, the earlier
    // eras oldest first, then the newest ten years, so that identifiers follow the time order.
    void makeShop(const std::string& folder, int shopSize, int64_t today)
    {
        KesraDatabase db;
        db.rootPath = folder;
        if (!db.open("Orvalis")) {
            std::fprintf(stderr, "cannot open %s\n", folder.c_str());
            std::exit(1);
        }
        ReferenceData shared;
        shared.add();
        for (int era = shopSize - 1; era >= 0; --era) {
            Builder builder(shared, era, today);
            builder.addMembers();
            builder.addPackages();
            builder.addUses();
            builder.addSales();
            db.commit();
        }
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
        db.close();
    }

} // namespace

std::string dataFolderOfSize(const std::string& cache, int shopSize)
{
    const std::string folder = folderOfSize(cache, shopSize);
    if (QFile::exists(QString::fromStdString(marker(folder))))
        return folder;
    const int64_t today = shopSize == 1 ? dbDateTime::current().stamp : endOfSizeOne(cache);
    // Made beside and renamed into place, so that benchmarks started together never read half of it.
    const std::string making = folder + ".making-" + std::to_string(QCoreApplication::applicationPid());
    QDir(QString::fromStdString(making)).removeRecursively();
    QDir().mkpath(QString::fromStdString(making));
    const auto began = std::chrono::steady_clock::now();
    std::fprintf(stderr, "Making %d busy years in %s ...\n", 10 * shopSize, making.c_str());
    makeShop(making, shopSize, today);
    QFile done(QString::fromStdString(marker(making)));
    done.open(QIODevice::WriteOnly);
    done.close();
    // A folder left incomplete by an interrupted run gives way; one made meanwhile by another run stays.
    if (!QFile::exists(QString::fromStdString(marker(folder))))
        QDir(QString::fromStdString(folder)).removeRecursively();
    if (!QDir().rename(QString::fromStdString(making), QString::fromStdString(folder)))
        QDir(QString::fromStdString(making)).removeRecursively();
    std::fprintf(stderr, "... made in %.1f s\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return folder;
}

std::string dataFolder(const std::string& cache)
{
    return dataFolderOfSize(cache, size());
}

void copyTo(const std::string& folder)
{
    const QString from = QString::fromStdString(dataFolder() + "/Orvalis.kes");
    const QString to = QString::fromStdString(folder + "/Orvalis.kes");
    QFile::remove(to);
    QFile::copy(from, to);
}

dbDateTime newestOf(KesraDatabase& db, const char* table)
{
    dbQuery newest;
    newest = (std::string("SELECT max(transDate) FROM ") + table).c_str();
    return dbDateTime(db.selectRow(newest).integer(0));
}

void readOnce(KesraDatabase& db, std::initializer_list<const char*> statements)
{
    for (const char* statement : statements) {
        dbQuery everything;
        everything = statement;
        db.selectRow(everything);
    }
}

Copy::Copy(CopyData copyData)
{
    copyData(folder());
}

namespace {

    // Sets the time zone and Qt's platform before the application reads them.
    int& withoutScreen(int& argc)
    {
        setenv("TZ", "Asia/Hong_Kong", 0);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

} // namespace

Session::Session(int& argc, char** argv, CopyData copyData)
    : application(withoutScreen(argc), argv)
    , copy(copyData)
{
    mainDatabase.rootPath = copy.folder();
    std::printf("%d busy years (size %d)\n", 10 * size(), size());
}

Session::~Session()
{
    mainDatabase.close();
}

bool Session::open() const
{
    if (mainDatabase.open("Orvalis"))
        return true;
    std::fprintf(stderr, "cannot open the database in %s\n", copy.folder().c_str());
    return false;
}

} // namespace BusyYears
