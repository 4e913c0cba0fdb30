// The member report of the most used service and of one of median use, and the service list of
// 300 services, on ten busy years (a copy in a temporary data folder, given the services the list
// needs), each timed from its query to the filled grid beside plain SQLite reading the same rows
// on the same connection. Then the service import of 10,000, 20,000 and 100,000 sheet rows, beside
// plain SQLite doing the same lookups and inserts, and the reading of a 100,000-row sheet through
// the spreadsheet program that comes before it.
#include "BusyYears.h"
#include "Comparison.h"
#include "PlainStatement.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "members/TMemberReportForm.h"
#include "packages/Services.h"
#include "packages/TServiceListForm.h"
#include "platform/CsvText.h"
#include "ui/TKesExcel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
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

// A sheet of the service import held in memory: row 1 the captions, then `rows` services of 20
// categories and 3 periods, numbered I000001 and on.
void fillServiceSheet(TKesExcel& sheet, int rows)
{
    const QStringList captions { "服務", "時段", "編號", "時間", "價錢" };
    for (int column = 1; column <= 5; ++column)
        sheet.setCell(column, 1, captions[column - 1]);
    for (int i = 0; i < rows; ++i) {
        const int row = i + 2;
        sheet.setCell(1, row, QStringLiteral("匯入類別%1").arg(i % 20));
        sheet.setCell(2, row, QStringLiteral("匯入時段%1").arg(i % 3));
        sheet.setCell(3, row, QStringLiteral("I%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        sheet.setCell(4, row, QString::number(30 + 15 * (i % 5)));
        sheet.setCell(5, row, QStringLiteral("%1.5").arg(380 + i % 100));
    }
}

// The import's own work on each row (the service list's import hands every row to importServiceRow)
// and plain SQLite's: the number looked up, the category and period found or inserted, the service
// inserted. Both read the same cells and roll back, so that every run starts from the same data.
void compareServiceImport(int rows)
{
    TKesExcel sheet { QString() };
    fillServiceSheet(sheet, rows);
    auto cell = [&sheet](int column, int row) { return sheet.getCellText(column, row).value_or(QString()); };
    sqlite3* db = mainDatabase.handle();
    Plain idTaken(db, "SELECT 1 FROM Service WHERE id=?1 LIMIT 1");
    Plain categoryNamed(db, "SELECT _oid FROM ServiceCategory WHERE name=?1 LIMIT 1");
    Plain periodNamed(db, "SELECT _oid FROM ServicePeriod WHERE name=?1 LIMIT 1");
    Plain newCategory(db, "INSERT INTO ServiceCategory (name) VALUES (?1)");
    Plain newPeriod(db, "INSERT INTO ServicePeriod (name) VALUES (?1)");
    Plain newService(
        db, "INSERT INTO Service (category, period, minute, price, id) VALUES (?1, ?2, ?3, ?4, ?5)");
    auto bindText = [](Plain& statement, const QByteArray& text) {
        sqlite3_bind_text(*statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    auto named = [&](Plain& find, Plain& add, const QByteArray& name) {
        bindText(find, name);
        sqlite3_int64 ref = find.row() ? sqlite3_column_int64(*find, 0) : 0;
        find.done();
        if (ref == 0) {
            bindText(add, name);
            add.row();
            add.done();
            ref = sqlite3_last_insert_rowid(mainDatabase.handle());
        }
        return ref;
    };
    int refused = 0;
    const auto [program, plain] = Comparison::medianMsInTurn(
        rows > 50000 ? 3 : 5,
        [&](int) {
            for (int row = 2; row <= rows + 1; ++row)
                refused += !importServiceRow({ .row = row,
                                                 .category = cell(1, row),
                                                 .period = cell(2, row),
                                                 .id = cell(3, row),
                                                 .minute = cell(4, row),
                                                 .price = cell(5, row) })
                                .isEmpty();
            mainDatabase.rollback();
        },
        [&](int) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int row = 2; row <= rows + 1; ++row) {
                const QByteArray id = cell(3, row).toUtf8();
                bindText(idTaken, id);
                const bool taken = idTaken.row();
                idTaken.done();
                bool whole = false;
                const int minute = cell(4, row).toShort(&whole);
                const double price = std::strtod(cell(5, row).toUtf8().constData(), nullptr);
                if (taken || !whole) {
                    ++refused;
                    continue;
                }
                const sqlite3_int64 category = named(categoryNamed, newCategory, cell(1, row).toUtf8());
                const sqlite3_int64 period = named(periodNamed, newPeriod, cell(2, row).toUtf8());
                sqlite3_bind_int64(*newService, 1, category);
                sqlite3_bind_int64(*newService, 2, period);
                sqlite3_bind_int(*newService, 3, minute);
                sqlite3_bind_double(*newService, 4, price);
                sqlite3_bind_text(*newService, 5, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                newService.row();
                newService.done();
            }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        });
    if (refused > 0)
        std::printf("  %d rows refused\n", refused);
    const std::string what = "service import, " + std::to_string(rows) + " rows";
    Comparison::print(what, program, plain);
}

// The 100,000 rows written as a .csv file and read back as the import opens its file.
void readServiceSheet(int rows)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("services.csv"));
    {
        TKesExcel sheet { QString() };
        fillServiceSheet(sheet, rows);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (int row = 1; row <= rows + 1; ++row) {
            QStringList fields;
            for (int column = 1; column <= 5; ++column)
                fields << sheet.getCellText(column, row).value_or(QString());
            file.write(csvLine(fields).toUtf8() + "\r\n");
        }
    }
    std::optional<QString> last;
    const double ms = Comparison::medianMs(1, [&](int) {
        TKesExcel opened(path);
        last = opened.getCellText(3, rows + 1);
    });
    std::printf("reading %d rows of a .csv file through LibreOffice: %.0f ms (last number %s)\n", rows, ms,
        qPrintable(last.value_or(QStringLiteral("none"))));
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
    for (int rows : { 10000, 20000, 100000 })
        compareServiceImport(rows);
    readServiceSheet(100000);
    mainDatabase.close();
    return 0;
}
