// The member report of the most used service and of one of median use, and the service list, on
// ten busy years of a salon (50,000 members, 150,000 package purchases, 500,000 package uses,
// 300,000 single sales over 300 services), each timed from its query to the filled grid beside
// plain SQLite reading the same rows from the same file. Run by hand:
// build/bench/services_bench [data folder to keep].
#include "data/Big5.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberReportForm.h"
#include "packages/TServiceListForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The data these benchmarks run on, made once per run in a temporary folder.
namespace TenBusyYears {

    constexpr int members = 50000;
    constexpr int packageBuys = 150000;
    constexpr int packageUses = 500000;
    constexpr int sales = 300000;
    constexpr int services = 300;
    // The share of purchases, uses and sales that go to the first service, the salon's favourite.
    constexpr double favouriteShare = 0.1;

    struct Builder {
        std::mt19937 random { 20260101 };
        std::deque<std::string> texts;
        std::vector<dbReference<Member>> memberRefs;
        std::vector<dbReference<Service>> serviceRefs;

        const char* keep(std::string text)
        {
            texts.push_back(std::move(text));
            return texts.back().c_str();
        }
        // Busy members come back often.
        dbReference<Member> someMember()
        {
            std::uniform_real_distribution<double> u(0, 1);
            const double skewed = u(random) * u(random) * 0.7 + u(random) * 0.3;
            return memberRefs[size_t(skewed * double(memberRefs.size())) % memberRefs.size()];
        }
        dbReference<Service> someService()
        {
            std::uniform_real_distribution<double> u(0, 1);
            if (u(random) < favouriteShare)
                return serviceRefs.front();
            return serviceRefs[random() % serviceRefs.size()];
        }

        void make()
        {
            const char* categoryNames[]
                = { "面部護理", "身體按摩", "脫毛", "美甲", "纖體", "眼部護理", "頭皮護理", "其他" };
            std::vector<dbReference<ServiceCategory>> categories;
            for (const char* name : categoryNames) {
                ServiceCategory category;
                category.name = name;
                categories.push_back(insert(category));
            }
            std::vector<dbReference<ServicePeriod>> periods;
            for (const char* name : { "日間", "夜間", "假日" }) {
                ServicePeriod period;
                period.name = name;
                periods.push_back(insert(period));
            }
            for (int i = 0; i < services; ++i) {
                Service service;
                service.category = categories[size_t(i) % categories.size()];
                service.period = periods[size_t(i) % periods.size()];
                service.id = keep(std::to_string(1001 + i));
                service.minute = int2(30 + 15 * (i % 5));
                service.price = 380 + 0.5 * i;
                serviceRefs.push_back(insert(service));
            }
            for (int i = 0; i < members; ++i) {
                Member member;
                member.id = keep("A" + std::to_string(100000 + i));
                member.english = keep("CHAN TAI MAN " + std::to_string(i));
                member.chinese = "陳大文";
                member.homeTel = keep(std::to_string(23000000 + i));
                member.officeTel = keep(std::to_string(31000000 + i));
                member.mobile = keep(std::to_string(91000000 + i));
                memberRefs.push_back(insert(member));
                texts.clear();
            }
            mainDatabase.commit();
            for (int i = 0; i < packageBuys; ++i) {
                PackageBuy buy;
                buy.member = someMember();
                buy.service = someService();
                buy.id = keep(std::to_string(i));
                buy.price = 3800;
                buy.minute = 600;
                insert(buy);
                texts.clear();
            }
            for (int i = 0; i < packageUses; ++i) {
                PackageUse use;
                use.member = someMember();
                use.service = someService();
                use.minute = 60;
                use.price = 380;
                insert(use);
            }
            for (int i = 0; i < sales; ++i) {
                Sale sale;
                sale.member = someMember();
                sale.service = someService();
                sale.price = 420;
                insert(sale);
            }
            mainDatabase.commit();
        }
    };

    // Makes the data in `folder` (its Orvalis.kes), leaving the database closed.
    void makeIn(const std::string& folder)
    {
        mainDatabase.rootPath = folder;
        mainDatabase.open("Orvalis");
        Builder().make();
        mainDatabase.close();
    }

} // namespace TenBusyYears

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const char* what, double programMs, double plainMs, double goalMs)
{
    std::printf("%-58s %9.2f ms   plain SQLite %8.2f ms   ratio %5.2f   goal < %.0f ms: %s\n", what,
        programMs, plainMs, programMs / plainMs, goalMs, programMs < goalMs ? "met" : "MISSED");
}

// A connection of its own to the data file, set up as the program sets up its own.
class PlainDatabase {
public:
    explicit PlainDatabase(const std::string& file)
    {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        registerBig5Collation(db);
        sqlite3_exec(
            db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    }
    ~PlainDatabase()
    {
        for (sqlite3_stmt* stmt : statements)
            sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // Every row of a kept statement, each column as text.
    std::vector<std::vector<std::string>> rows(size_t which, const char* sql, std::int64_t parameter = 0)
    {
        if (statements.size() <= which)
            statements.resize(which + 1, nullptr);
        sqlite3_stmt*& stmt = statements[which];
        if (!stmt)
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_reset(stmt);
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_int64(stmt, 1, parameter);
        std::vector<std::vector<std::string>> result;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string>& row = result.emplace_back();
            for (int col = 0; col < columns; ++col) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                row.emplace_back(text ? text : "");
            }
        }
        return result;
    }

private:
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};

const char* const membersOfService
    = "SELECT _oid, id, english, chinese, homeTel, officeTel, mobile FROM Member WHERE _oid IN "
      "(SELECT member FROM Sale WHERE service=?1 UNION SELECT member FROM PackageUse WHERE service=?1 "
      "UNION SELECT member FROM PackageBuy WHERE service=?1) ORDER BY id";
const char* const serviceRows
    = "SELECT s._oid, c.name, p.name, s.id, s.minute, s.price FROM Service s "
      "LEFT JOIN ServiceCategory c ON c._oid=s.category LEFT JOIN ServicePeriod p ON p._oid=s.period "
      "ORDER BY s._oid";
// The services by how often they were sold, bought as a package or used, most used first.
const char* const servicesByUse
    = "SELECT service FROM (SELECT service FROM Sale UNION ALL SELECT service FROM PackageUse "
      "UNION ALL SELECT service FROM PackageBuy) GROUP BY service ORDER BY count(*) DESC";

struct ReportFigures {
    const char* what;
    std::int64_t service = 0;
    double plainMs = 0;
    size_t plainRows = 0;
    double programMs = 0;
    size_t programRows = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A folder given on the command line keeps the data for later runs.
    QTemporaryDir temporary;
    const std::string path = argc > 1 ? argv[1] : temporary.path().toStdString();
    if (!QFileInfo::exists(QString::fromStdString(path + "/Orvalis.kes"))) {
        std::printf("making ten busy years in %s ...\n", path.c_str());
        TenBusyYears::makeIn(path);
    }

    // The favourite service, and one of ordinary use (the median of the 300).
    ReportFigures reports[] = { { "member report of the most used service (query to grid)" },
        { "member report of a service of median use (query to grid)" } };
    double plainListMs = 0;
    {
        PlainDatabase plain(path + "/Orvalis.kes");
        const auto byUse = plain.rows(0, servicesByUse);
        reports[0].service = std::stoll(byUse.front()[0]);
        reports[1].service = std::stoll(byUse[byUse.size() / 2][0]);
        for (ReportFigures& report : reports) {
            report.plainRows = plain.rows(1, membersOfService, report.service).size();
            report.plainMs = medianMs(11, [&] { plain.rows(1, membersOfService, report.service); });
        }
        plainListMs = medianMs(31, [&] { plain.rows(2, serviceRows); });
    }

    mainDatabase.rootPath = path;
    mainDatabase.open("Orvalis");
    for (ReportFigures& report : reports) {
        // As the service dialog's "會員報表" opens it.
        dbQuery serviceIs;
        serviceIs = "service=", dbReference<Service>(report.service);
        const dbQuery members = TMemberReportForm::membersWith<Sale, PackageUse, PackageBuy>(serviceIs);
        report.programMs = medianMs(11, [&] {
            TMemberReportForm window(nullptr, QStringLiteral("服務編號: '1001' 會員報表."), members);
            report.programRows = size_t(window.grid->rowCount() - 1);
        });
    }
    TServiceListForm list;
    const double openListMs = medianMs(31, [] { TServiceListForm opened; });
    const double refreshListMs = medianMs(31, [&] { list.refreshList(); });
    mainDatabase.close();

    for (const ReportFigures& report : reports) {
        std::printf(
            "%s: %zu members (plain SQLite %zu)\n", report.what, report.programRows, report.plainRows);
        print(report.what, report.programMs, report.plainMs, 200);
    }
    std::printf("services listed: %d\n", list.grid->rowCount() - 1);
    print("service list refresh, 300 services (query to grid)", refreshListMs, plainListMs, 50);
    print("service list opened, 300 services (window, filters, grid)", openListMs, plainListMs, 50);
    return 0;
}
