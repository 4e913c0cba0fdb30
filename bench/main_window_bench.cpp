// Start-up of the main window to its first search, and every kind of member search through the
// window itself, on ten busy years (a copy in a temporary data folder). The start-up on a day the
// database was checked, at the day's first start (with the check behind the window, and that
// check to its end beside plain SQLite's integrity check, which finds the same damage) and after
// a run that was killed (its log read before the database is opened).
#include "BusyYears.h"
#include "Comparison.h"
#include "controls/ALEdit.h"
#include "data/Big5.h"
#include "data/KesraDatabase.h"
#include "data/Records.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A main window after its start-up; the database stays open until it is released.
std::unique_ptr<TMainForm> startedMainWindow()
{
    auto form = std::make_unique<TMainForm>();
    form->show();
    while (!mainDatabase.isOpen())
        QApplication::processEvents();
    return form;
}

double msSince(std::chrono::steady_clock::time_point began)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

// Waits for the check behind the main window to end; false when it found the database damaged.
bool waitForTheCheck()
{
    while (!mainDatabase.checkedSinceOpen())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !mainDatabase.foundDamaged();
}

// Makes the next start the first of a day: no check recorded in the lock file.
void forgetTodaysCheck()
{
    const std::string lock = mainDatabase.lockFile();
    mainDatabase.close();
    truncate(lock.c_str(), 0);
}

// Plain SQLite's integrity check of the database file, with a cache that holds it.
void plainIntegrityCheck(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerBig5Collation(db);
    sqlite3_exec(db, "PRAGMA cache_size=-400000", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) != SQLITE_ROW || std::strcmp((const char*)sqlite3_column_text(stmt, 0), "ok") != 0)
        std::fprintf(stderr, "integrity_check did not say ok\n");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);
    const std::string file = session.data().filePath("Orvalis.kes").toStdString();

    // A day on which the database was checked already.
    std::unique_ptr<TMainForm> form = startedMainWindow();
    waitForTheCheck();
    const double startUp = Comparison::medianMs(5, [&](int) {
        form.reset();
        mainDatabase.close();
        form = startedMainWindow();
    });
    Comparison::printAlone("start-up to the first search, checked today", startUp, 500);

    // The first start of a day: the window does not wait for the check.
    std::vector<double> firstStarts;
    for (int run = 0; run < 5; ++run) {
        form.reset();
        forgetTodaysCheck();
        const auto began = std::chrono::steady_clock::now();
        form = startedMainWindow();
        firstStarts.push_back(msSince(began));
    }
    const double firstStart = Comparison::median(firstStarts);
    Comparison::printAlone("start-up to the first search, the day's first (check behind)", firstStart, 500);
    auto [check, plainCheck] = Comparison::medianMsInTurn(
        3,
        [&](int) {
            form.reset();
            forgetTodaysCheck();
            const auto began = std::chrono::steady_clock::now();
            form = startedMainWindow();
            if (!waitForTheCheck())
                std::fprintf(stderr, "the check found damage\n");
            std::printf("  (check ended %.0f ms after the start)\n", msSince(began));
        },
        [&](int) {
            form.reset();
            mainDatabase.close();
            plainIntegrityCheck(file);
        });
    Comparison::print("the day's first start to the check's end", check, plainCheck, 1.0);

    // After a killed run: its log is read before the database is opened.
    form.reset();
    mainDatabase.close();
    mainDatabase.open(programDatabaseName);
    for (int i = 0; i < 2000; ++i) {
        const std::string id = "K" + std::to_string(i);
        Member member;
        member.id = id.c_str();
        insert(member);
        if (i % 100 == 99)
            mainDatabase.commit();
    }
    const std::string crashed = session.data().filePath("crashed").toStdString();
    for (const char* suffix : { "", "-wal" })
        QFile::copy(QString::fromStdString(file + suffix), QString::fromStdString(crashed + suffix));
    std::printf("log left by the killed run: %.1f MB\n",
        double(QFile(QString::fromStdString(crashed + "-wal")).size()) / 1e6);
    mainDatabase.close();
    std::vector<double> afterKills;
    for (int run = 0; run < 3; ++run) {
        form.reset();
        mainDatabase.close();
        for (const char* suffix : { "", "-wal" }) {
            QFile::remove(QString::fromStdString(file + suffix));
            QFile::copy(QString::fromStdString(crashed + suffix), QString::fromStdString(file + suffix));
        }
        const auto began = std::chrono::steady_clock::now();
        form = startedMainWindow();
        afterKills.push_back(msSince(began));
        waitForTheCheck();
    }
    Comparison::printAlone(
        "start-up to the first search after a killed run", Comparison::median(afterKills), 500);

    struct Search {
        const char* name;
        TALEdit* field;
        const char* text;
        int pageOffset;
    };
    const Search searches[] = {
        { "all members, page 1", nullptr, "", 0 },
        { "all members, page 251", nullptr, "", 25000 },
        { "all members, last page", nullptr, "", (BusyYears::memberCount() - 1) / 100 * 100 },
        { "number contains \"A012\"", form->id(), "A012", 0 },
        { "English name contains \"CHAN\"", form->english(), "CHAN", 0 },
        { "English name contains \"WING\"", form->english(), "WING", 0 },
        { "Chinese name contains \"陳\"", form->chinese(), "陳", 0 },
        { "Chinese name contains \"小明\"", form->chinese(), "小明", 0 },
        { "HKID contains \"A12\"", form->hkid(), "A12", 0 },
        { "telephone contains \"9123\"", form->tel(), "9123", 0 },
        { "telephone contains \"2\" (most members)", form->tel(), "2", 0 },
    };
    for (const Search& search : searches) {
        for (TALEdit* field : { form->id(), form->hkid(), form->english(), form->chinese(), form->tel() })
            field->clear();
        if (search.field)
            search.field->setText(QString::fromUtf8(search.text));
        const double ms = Comparison::medianMs(21, [&](int) {
            form->pageOffset = search.pageOffset;
            form->searchMembers();
        });
        Comparison::printAlone(std::string("search: ") + search.name, ms, 20);
    }
    form.reset();
    return 0;
}
