// The member report of the most used service and of one of median use, and the service list of
// 300 services, on ten busy years (a copy in a temporary data folder, given the services the list
// needs), each timed from its query to the filled grid beside plain SQLite reading the same rows
// on the same connection.
#include "BusyYears.h"
#include "Comparison.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberReportForm.h"
#include "packages/TServiceListForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int listedServices = 300;

// A prepared statement of the plain side, kept as the program keeps its own.
class PlainStatement {
public:
    explicit PlainStatement(const char* sql)
    {
        sqlite3_prepare_v2(mainDatabase.handle(), sql, -1, &stmt, nullptr);
    }
    ~PlainStatement() { sqlite3_finalize(stmt); }
    PlainStatement(const PlainStatement&) = delete;
    PlainStatement& operator=(const PlainStatement&) = delete;

    // Every row, each column as text (the first parameter, if any, bound to `parameter`).
    std::vector<std::vector<std::string>> rows(sqlite3_int64 parameter = 0)
    {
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
    sqlite3_stmt* stmt = nullptr;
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

// Services with periods added until the salon has `listedServices` of them; the new ones have no use.
void addServices()
{
    std::vector<dbReference<ServicePeriod>> periods;
    for (const char* name : { "日間", "夜間", "假日" }) {
        ServicePeriod period;
        period.name = name;
        periods.push_back(insert(period));
    }
    std::vector<dbReference<ServiceCategory>> categories;
    {
        dbCursor<ServiceCategory> category;
        if (category.select() > 0) {
            do
                categories.push_back(category.currentId());
            while (category.gotoNext());
        }
    }
    dbCursor<Service> services;
    std::deque<std::string> ids;
    for (int i = services.select(); i < listedServices; ++i) {
        Service service;
        service.category = categories[size_t(i) % categories.size()];
        service.period = periods[size_t(i) % periods.size()];
        service.id = ids.emplace_back(std::to_string(1001 + i)).c_str();
        service.minute = int2(30 + 15 * (i % 5));
        service.price = 380 + 0.5 * i;
        insert(service);
    }
    mainDatabase.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BusyYears::dataFolder();
    QTemporaryDir folder;
    BusyYears::copyTo(folder.path().toStdString());
    mainDatabase.rootPath = folder.path().toStdString();
    mainDatabase.open("Orvalis");
    addServices();
    {
        PlainStatement byUse(servicesByUse);
        PlainStatement reportRows(membersOfService);
        const auto ranked = byUse.rows();
        struct Report {
            std::string what;
            sqlite3_int64 service;
        };
        const Report reports[] = {
            { "member report: most used service", std::stoll(ranked.front()[0]) },
            { "member report: service of median use", std::stoll(ranked[ranked.size() / 2][0]) },
        };
        for (const Report& report : reports) {
            // As the service dialog's "會員報表" opens it.
            dbQuery serviceIs;
            serviceIs = "service=", dbReference<Service>(report.service);
            const dbQuery members = TMemberReportForm::membersWith<Sale, PackageUse, PackageBuy>(serviceIs);
            int programRows = 0;
            size_t plainRows = 0;
            const auto [program, plain] = Comparison::medianMsInTurn(
                11,
                [&](int) {
                    TMemberReportForm window(nullptr, QStringLiteral("服務編號: '1001' 會員報表."), members);
                    programRows = window.grid->rowCount() - 1;
                },
                [&](int) { plainRows = reportRows.rows(report.service).size(); });
            std::printf("%s: %d members (plain SQLite %zu)\n", report.what.c_str(), programRows, plainRows);
            Comparison::print(report.what, program, plain);
            Comparison::printAlone(report.what + " (goal)", program, 200);
        }

        PlainStatement listRows(serviceRows);
        TServiceListForm list;
        std::printf("service list: %d services\n", list.grid->rowCount() - 1);
        const auto [refreshed, plainList] = Comparison::medianMsInTurn(
            31, [&](int) { list.refreshList(); }, [&](int) { listRows.rows(); });
        Comparison::print("service list: refresh", refreshed, plainList);
        Comparison::printAlone("service list: refresh (goal)", refreshed, 50);
        const auto [opened, plainOpen] = Comparison::medianMsInTurn(
            31, [](int) { TServiceListForm window; }, [&](int) { listRows.rows(); });
        Comparison::print("service list: window opened", opened, plainOpen);
        Comparison::printAlone("service list: window opened (goal)", opened, 50);
        mainDatabase.rollback();
    }
    mainDatabase.close();
    return 0;
}
